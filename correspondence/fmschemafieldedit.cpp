/*
 * Edits the four values of one schema field and leaves storing them to the caller. The caller
 * fills the controls with setValues, runs the dialog and, after OK, reads the name from its
 * control and the rest through typeWord, size and decimals. The chosen type decides whether
 * decimals can be entered.
 */
#include "correspondence/fmschemafieldedit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "correspondence/csvimport.h"
#include "platform/ui/footbuttons.h"

TfmSchemaFieldEdit::TfmSchemaFieldEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSchemaFieldEdit"));
    setWindowTitle(QStringLiteral("Add Field"));
    FieldName = new QLineEdit(this);
    FieldType = new QComboBox(this);
    FieldType->addItems(SchemaTypeWords());
    // addItems selects the first word by itself; -1 undoes that, so a new field starts without a
    // type.
    FieldType->setCurrentIndex(-1);
    FieldSize = new QLineEdit(this);
    FieldDecs = new QLineEdit(this);
    for (QLineEdit *e : {FieldSize, FieldDecs}) {
        // Takes up to two digits and requires none, so either field can stay empty. The underscore
        // marks an unfilled place.
        e->setInputMask(QStringLiteral("00;_"));
        e->setMaximumWidth(fontMetrics().averageCharWidth() * 6);
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), FieldName);
    form->addRow(QStringLiteral("Type"), FieldType);
    form->addRow(QStringLiteral("Length/Size"), FieldSize);
    form->addRow(QStringLiteral("Decimals"), FieldDecs);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(FieldType, &QComboBox::currentIndexChanged, this, &TfmSchemaFieldEdit::typeChanged);
    typeChanged();
    setMinimumWidth(fontMetrics().averageCharWidth() * 40);
}

void TfmSchemaFieldEdit::setValues(const QString &name, const QString &type, const QString &size, const QString &decimals)
{
    FieldName->setText(name);
    // indexOf gives -1 for an unknown word, which clears the selection; " char " is found as CHAR.
    FieldType->setCurrentIndex(int(SchemaTypeWords().indexOf(type.trimmed().toUpper())));
    FieldSize->setText(size.trimmed());
    FieldDecs->setText(decimals.trimmed());
    // The signal comes only when the index changes, so the direct call covers a type equal to the
    // one already selected.
    typeChanged();
}

QString TfmSchemaFieldEdit::typeWord() const { return FieldType->currentText(); }
QString TfmSchemaFieldEdit::size() const { return FieldSize->text().trimmed(); }
QString TfmSchemaFieldEdit::decimals() const { return FieldDecs->text().trimmed(); }

void TfmSchemaFieldEdit::typeChanged()
{
    const SchemaType t = SchemaTypeOf(typeWord());
    // A disabled field keeps its text, and decimals() still returns it.
    FieldDecs->setEnabled(t == SchemaType::Float || t == SchemaType::Number);
}
