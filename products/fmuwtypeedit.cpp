/*
 * Adds or edits one tracking type through data controls bound to a table the dialog owns. The
 * constructor opens the table and builds the controls, the first show starts the insert or edit,
 * and Save hands the record to products::SaveTrackingType. EditMode and OldTypeID are read at that
 * first show, so they must be set before it. The derived dialog appends rows for optional columns
 * and adjusts their values just before the save.
 */
#include "products/fmuwtypeedit.h"

#include <tuple>

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/messages.h"
#include "products/core/tracking.h"
#include "shell/core/appcontext.h"

namespace {

// The support columns: not among those the program creates, present on some files.
const QString CompanyURL = QStringLiteral("CompanyURL");
const QString ContactPerson = QStringLiteral("ContactPerson");
const QString ContactPhone1 = QStringLiteral("ContactPhone1");

} // namespace

TfmUWTypeEdit::TfmUWTypeEdit(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBuwtypes(ctx.dbPELK, QStringLiteral("UWTYPES")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmUWTypeEdit"));
    setWindowTitle(QStringLiteral("Add Tracking Type"));
    auto *layout = new QVBoxLayout(this);
    try {
        DBuwtypes.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBuwtypes.open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    Panel = new ui::FormPanel(&DBuwtypes, 1, this);
    int row = 0;
    db_typeid = Panel->addEdit(row++, 0, {QStringLiteral("TypeID"), UWTYPES::TypeID, 6});
    db_typename = Panel->addEdit(row++, 0, {QStringLiteral("TypeName"), UWTYPES::TypeName});
    db_statusdays = Panel->addEdit(row++, 0, {QStringLiteral("Status Days"), UWTYPES::StatusDays, 6});
    // Editable, so a name can still be typed when it is not in the list or the list could not be
    // read.
    db_mergedocument = Panel->bound(new ui::DBComboBox(Panel), UWTYPES::MergeDocument);
    db_mergedocument->setEditable(true);
    Panel->put(row++, 0, QStringLiteral("MergeDocument"), {db_mergedocument});
    m_nextRow = row;
    layout->addWidget(Panel);
    std::tie(SaveBtn, CancelBtn) =
        ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"), ui::FootAlignment::Centre);
    // Drops what the helper connected from Save to this dialog, so that a click runs SaveBtnClick
    // alone and a refused save leaves the window open.
    disconnect(SaveBtn, nullptr, this, nullptr);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmUWTypeEdit::SaveBtnClick);

    // The Quick Write letters a type can merge, by name.
    qMergeDocuments = new db::Query(ctx.dbPELK, QStringLiteral("SELECT Name FROM QWRITE ORDER BY Name"), this);
    // Has its own try block: a failed read of QWRITE leaves the list unfilled but does not stop
    // the type from being edited.
    try {
        qMergeDocuments->open();
        QStringList names;
        for (qMergeDocuments->first(); !qMergeDocuments->eof(); qMergeDocuments->next())
            names << qMergeDocuments->field(QWRITE::Name).asString();
        db_mergedocument->setItems(names);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    resize(420, sizeHint().height());
}

TfmUWTypeEdit::~TfmUWTypeEdit() = default;

void TfmUWTypeEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; a second pass would begin another insert or edit over
    // the one in progress.
    if (m_started)
        return;
    m_started = true;
    // Waits until now because a derived constructor may still add rows after the base one has run.
    Panel->finish(m_nextRow);
    if (!DBuwtypes.isActive()) {
        SaveBtn->setEnabled(false);
        return;
    }
    try {
        if (EditMode == 2) {
            setWindowTitle(QStringLiteral("Edit Tracking Type"));
            // The record may have been deleted since the opener read its key; the throw ends in
            // the catch below, which disables Save and shows the message.
            if (!DBuwtypes.findKey({OldTypeID}))
                throw db::Error(QStringLiteral("The tracking type %1 does not exist any more").arg(OldTypeID));
            DBuwtypes.edit();
        } else {
            DBuwtypes.insert();
        }
    } catch (const db::Error &e) {
        SaveBtn->setEnabled(false);
        ui::showError(e.message(), this);
    }
    db_typeid->setFocus();
}

void TfmUWTypeEdit::SaveBtnClick()
{
    // Commits the controls first, so that the checks below see what was typed last.
    if (!DBuwtypes.isEditing() || !ui::commitDataControls(this, &DBuwtypes))
        return;
    // Trimmed for the test only: a TypeID of three spaces counts as empty and is refused.
    if (DBuwtypes.field(UWTYPES::TypeID).asString().trimmed().isEmpty()) {
        ui::showWarning(QStringLiteral("Please enter a TypeID"), this);
        db_typeid->setFocus();
        return;
    }
    try {
        beforeSave();
        // The old key goes along only when editing; adding passes a null string. If this throws,
        // the dialog stays open with the entries.
        products::SaveTrackingType(DBuwtypes, EditMode == 2 ? OldTypeID : QString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    accept();
}

void TfmUWTypeEdit::reject()
{
    // Esc and the window's close button also come through here, so the pending insert or edit is
    // dropped on those paths too.
    if (DBuwtypes.isEditing())
        DBuwtypes.cancel();
    QDialog::reject();
}

TfmUWTypeEditQuorvin::TfmUWTypeEditQuorvin(AppContext &ctx, QWidget *parent) : TfmUWTypeEdit(ctx, parent)
{
    setObjectName(QStringLiteral("fmUWTypeEditQuorvin"));
    // Only the columns the file has: the program never creates them, and a field that is not
    // there must not pass for an empty one.
    int row = nextRow();
    // The row advances only for a column that exists: without ContactPerson, the phone takes the
    // row right after the URL. A missing column leaves its pointer null.
    auto add = [&](const QString &caption, const QString &field, int chars) -> ui::DBEdit * {
        if (DBuwtypes.fieldIndex(field) < 0)
            return nullptr;
        ui::DBEdit *edit = Panel->addEdit(row++, 0, {caption, field, chars});
        edit->setMaxLength(chars);
        return edit;
    };
    db_companyurl = add(QStringLiteral("Company URL"), CompanyURL, 128);
    db_contactperson = add(QStringLiteral("Contact Person"), ContactPerson, 40);
    db_contactphone = add(QStringLiteral("Contact Phone"), ContactPhone1, 12);
    // Passes the advanced row on to the base, whose showEvent finishes the panel from it.
    setNextRow(row);
    resize(width(), sizeHint().height());
}

void TfmUWTypeEditQuorvin::beforeSave()
{
    // Web addresses are kept in lower case.
    if (db_companyurl) {
        db::Field url = DBuwtypes.field(CompanyURL);
        const QString lower = url.asString().toLower();
        // Written only when the case differs, so an address already in lower case is not set
        // again.
        if (url.asString() != lower)
            url.setString(lower);
    }
}
