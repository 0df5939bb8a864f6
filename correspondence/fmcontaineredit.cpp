/*
 * Edits one row of a table that belongs to the caller, using the table's own edit state as the
 * transaction. Showing the dialog puts the table into insert or edit and fills the fields from the
 * row. OK writes the fields back and posts, and every other way out passes through done(), which
 * cancels an edit still open. The table and mode must therefore be set before the dialog is shown.
 */
#include "correspondence/fmcontaineredit.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/schema/codedvalues.h"

TfmContainerEdit::TfmContainerEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmContainerEdit"));
    EditDescription = new QLineEdit(this);
    EditDescription->setObjectName(QStringLiteral("EditDescription"));
    EditKeyWords = new QLineEdit(this);
    EditKeyWords->setObjectName(QStringLiteral("EditKeyWords"));
    TimeStamp = new QLabel(this);
    TimeStamp->setObjectName(QStringLiteral("TimeStamp"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), EditDescription);
    form->addRow(QStringLiteral("Key Words"), EditKeyWords);
    form->addRow(QStringLiteral("Time Stamp"), TimeStamp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    // Drops whatever the helper connected from OK to this dialog, so that a click runs OKBtnClick
    // alone and a refused post can keep the dialog open.
    disconnect(OKBtn, nullptr, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, &TfmContainerEdit::OKBtnClick);
    EditDescription->setMinimumWidth(EditDescription->fontMetrics().averageCharWidth() * 50);
    if (auto *placement = ui::attachPlacement(this, QStringLiteral("PdfScanWindow")))
        placement->activate();
}

void TfmContainerEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; a second insert or edit would disturb the row already
    // being worked on.
    if (m_started || !DScimage)
        return;
    m_started = true;
    try {
        if (Mode == AddMode) {
            setWindowTitle(QStringLiteral("Image Container Add"));
            DScimage->insert();
        } else {
            setWindowTitle(QStringLiteral("Image Container Edit"));
            DScimage->edit();
        }
        // Read only after insert() or edit(), so that a new row shows the values its defaults have
        // just given it.
        EditDescription->setText(DScimage->field(CIMAGE::ImageDesc).asString());
        EditKeyWords->setText(DScimage->field(CIMAGE::KeyWords).asString());
        TimeStamp->setText(DScimage->field(CIMAGE::ImageDate).asDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP")));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        reject();
    }
}

void TfmContainerEdit::OKBtnClick()
{
    // With no table or no open edit there is nothing to store, so OK counts as Cancel.
    if (!DScimage || !DScimage->isEditing()) {
        reject();
        return;
    }
    try {
        DScimage->field(CIMAGE::ImageDesc).setString(EditDescription->text());
        DScimage->field(CIMAGE::KeyWords).setString(EditKeyWords->text());
        // Written on every OK, so an edited row becomes a PDF container whatever type it had
        // before.
        DScimage->field(CIMAGE::ImageType).setInteger(int(schema::ImageFormat::Pdf));
        DScimage->post();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        EditDescription->setFocus();
        // The edit stays open after a failed post; the user can correct the text and press OK
        // again, or leave and have done() cancel it.
        return;
    }
    accept();
}

void TfmContainerEdit::done(int result)
{
    // Every way out but a stored OK leaves the table as it was.
    if (DScimage && DScimage->isEditing()) {
        // A failing cancel is passed over so that the dialog still closes.
        try {
            DScimage->cancel();
        } catch (const db::Error &) {
        }
    }
    QDialog::done(result);
}

void EditImageContainer(db::DataSet &containers, int mode, QWidget *parent)
{
    TfmContainerEdit dlg(parent);
    dlg.DScimage = &containers;
    dlg.Mode = mode;
    dlg.exec();
}
