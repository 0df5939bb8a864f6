/*
 * Edits the title, comment and subject of an editor's document in a modal dialog.
 * EditDocumentProperties copies the texts into the edits, runs the dialog and writes them back
 * after OK. In every other case the document's texts stay as they were and the result is false.
 */
#include "clients/fmwpprop.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "platform/wp/editor.h"

TfmWPProp::TfmWPProp(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Document Properties"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Title = new QLineEdit(this);
    Title->setObjectName(QStringLiteral("Title"));
    Comment = new QLineEdit(this);
    Comment->setObjectName(QStringLiteral("Comment"));
    Subject = new QLineEdit(this);
    Subject->setObjectName(QStringLiteral("Subject"));
    form->addRow(QStringLiteral("Title"), Title);
    form->addRow(QStringLiteral("Comment"), Comment);
    form->addRow(QStringLiteral("Subject"), Subject);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfmWPProp::EditDocumentProperties(wp::Editor *editor, QWidget *parent)
{
    TfmWPProp dlg(parent);
    const wp::DocumentInfo info = editor->documentInfo();
    dlg.Title->setText(info.title);
    dlg.Comment->setText(info.comment);
    dlg.Subject->setText(info.subject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Asked only after OK, so a cancelled dialog begins no change; a refusal here also returns
    // false.
    if (!editor->beginChange())
        return false;
    // The values go by position: subject comes before comment here, unlike on the form.
    editor->setDocumentInfo({dlg.Title->text(), dlg.Subject->text(), dlg.Comment->text()});
    return true;
}
