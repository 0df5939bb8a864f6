/*
 * Edits one UNDERW row through controls bound to DBunderw. The constructor opens the tables and
 * builds the panel, but the row is chosen only at the first show, because EditMode and Key are set
 * after construction. startItem puts the table into edit or insert state, SaveBtnClick posts the
 * row and reject cancels it. EditItem runs this whole course for an existing item.
 */
#include "products/fmproducttrackingedit.h"

#include <tuple>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "fieldnames/system.h"
#include "platform/db/errors.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

TfmProductTrackingEdit::TfmProductTrackingEdit(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      DBunderw(ctx.dbPELK, QStringLiteral("UNDERW")),
      qUWTypes(ctx.dbPELK, QStringLiteral("SELECT TypeID, TypeName FROM UWTYPES ORDER BY TypeID")),
      qUsers(ctx.dbSYS, QStringLiteral("SELECT UserLogin FROM SYSTEMA ORDER BY UserLogin")),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmProductTrackingEdit"));
    setWindowTitle(QStringLiteral("Product Tracking Information"));
    auto *layout = new QVBoxLayout(this);
    try {
        DBunderw.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBunderw.open();
        qUWTypes.open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }

    Panel = new ui::FormPanel(&DBunderw, 1, this);
    // Counts the rows placed, since the user row is optional: finish() gets 5 without it and 6
    // with it.
    int row = 0;
    db_uwtype = Panel->bound(new ui::DBLookupComboBox(Panel), UNDERW::UWType);
    db_uwtype->setLookup(&qUWTypes, UWTYPES::TypeID, {UWTYPES::TypeID, UWTYPES::TypeName});
    Panel->put(row++, 0, QStringLiteral("Tracking Type"), {db_uwtype});
    db_description = Panel->addEdit(row++, 0, {QStringLiteral("Description"), UNDERW::Description});
    db_startdate = Panel->addDate(row++, 0, QStringLiteral("Start Date"), UNDERW::StartDate);
    db_statusdate = Panel->addDate(row++, 0, QStringLiteral("Status Date"), UNDERW::StatusDate);
    db_completedate = Panel->addDate(row++, 0, QStringLiteral("Complete Date"), UNDERW::CompleteDate);
    // The user responsible is chosen only where there are users to log in as.
    if (!ctx.LoginUser.isEmpty()) {
        try {
            qUsers.open();
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
        // With no login name, db_username and UserNameLabel stay null, so code that uses them must
        // check first.
        db_username = Panel->bound(new ui::DBLookupComboBox(Panel), UNDERW::UserName);
        db_username->setLookup(&qUsers, SYSTEMA::UserLogin, {SYSTEMA::UserLogin});
        UserNameLabel = Panel->newLabel(QStringLiteral("User Name"));
        Panel->put(row++, 0, UserNameLabel, {db_username});
    }
    Panel->finish(row);
    layout->addWidget(Panel);
    std::tie(SaveBtn, CancelBtn) =
        ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"), ui::FootAlignment::Centre);
    // Removes the button's existing links to the dialog; otherwise a click could close it before
    // the row is posted.
    disconnect(SaveBtn, nullptr, this, nullptr);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmProductTrackingEdit::SaveBtnClick);
    resize(440, sizeHint().height());
}

TfmProductTrackingEdit::~TfmProductTrackingEdit() = default;

void TfmProductTrackingEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes each time the dialog is shown, but the item must be started once only, or
    // a second show would begin it anew.
    if (m_started)
        return;
    m_started = true;
    startItem();
}

void TfmProductTrackingEdit::startItem()
{
    try {
        // The constructor only reports a failed open, so the table may be closed here. Throwing
        // leads to the same handler as the other failures.
        if (!DBunderw.isActive())
            throw db::Error(QStringLiteral("The tracking items cannot be read"));
        if (EditMode == 2) {
            if (!DBunderw.findKey(Key.values()))
                throw db::Error(QStringLiteral("The tracking item does not exist any more"));
            DBunderw.edit();
        } else {
            DBunderw.insert();
            // A new row takes the four product fields from Key. Its type is not taken over and is
            // left to the Tracking Type box.
            DBunderw.field(UNDERW::ClientID).setInteger(Key.clientId);
            DBunderw.field(UNDERW::DependentID).setInteger(Key.dependentId);
            DBunderw.field(UNDERW::SequenceNo).setInteger(Key.sequenceNo);
            DBunderw.field(UNDERW::FileType).setInteger(Key.fileType);
        }
    } catch (const db::Error &e) {
        // The dialog stays open without a row to edit, so only leaving it remains possible.
        SaveBtn->setEnabled(false);
        ui::showError(e.message(), this);
    }
}

void TfmProductTrackingEdit::SaveBtnClick()
{
    // Values still held in the controls must reach the row before it is posted; if that fails, the
    // dialog stays open and nothing is stored.
    if (!DBunderw.isEditing() || !ui::commitDataControls(this, &DBunderw))
        return;
    try {
        DBunderw.post();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    accept();
}

// Escape and the window's close button end up here as well as Cancel, so a pending edit or insert
// is dropped on each of these ways out.
void TfmProductTrackingEdit::reject()
{
    if (DBunderw.isEditing())
        DBunderw.cancel();
    QDialog::reject();
}

std::optional<QString> TfmProductTrackingEdit::EditItem(AppContext &ctx, const products::TrackingItemKey &key,
                                                         QWidget *parent)
{
    TfmProductTrackingEdit dialog(ctx, parent);
    dialog.EditMode = 2;
    dialog.Key = key;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The type is part of the item's key and can be changed in the dialog, so it is read back from
    // the posted row. An item opened as type A and saved as B returns B, which the caller needs to
    // find it again.
    return dialog.DBunderw.isActive() ? dialog.DBunderw.field(UNDERW::UWType).asString() : key.uwType;
}
