/*
 * Turns the chosen records of an open result set into a new mass-mailing table. The outer function
 * asks for a table name, creates the table inside a transaction, then moves the result's cursor
 * from record to record and lets the inner function copy the current row. The two transactions
 * nest: the inner one undoes a single failed record so that the run can go on, the outer one keeps
 * or drops the table as a whole. Both functions use the same cursor, which must stand on the right
 * row before a field is read.
 */
#include "reports/masstransfer.h"

#include <QApplication>

#include "clients/personkeys.h"
#include "correspondence/massmaillists.h"
#include "correspondence/printabortdlg.h"
#include "fieldnames/clientdata.h"
#include "fieldnames/massmail.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/reportconventions.h"
#include "shell/core/appcontext.h"

namespace {

// The first page of a result holds the client's own columns; a product row carries the client's
// company under this name beside the product's own.
const QString kClientCompanyOfProduct = QStringLiteral("Company_1");

} // namespace

bool TransferToMassMailing(db::Table &list, db::DataSet &row, int clientId, int dependentId, bool companyFromProduct,
                           QWidget *owner)
{
    const auto text = [&row](const QString &field) { return row.field(field).asString(); };
    // One savepoint per record: a record that fails leaves nothing of itself behind.
    db::Transaction record(list.database());
    try {
        list.append();
        const auto set = [&list](const QString &field, const QString &value) { list.field(field).setString(value); };
        const QString last = text(LCLIENT::LastName);
        set(MassMailList::LastName, last);
        set(MassMailList::FirstName, text(LCLIENT::FirstName));
        set(MassMailList::MI, text(LCLIENT::MI));
        set(MassMailList::NameMetaCode, SoundexCode(last));
        // Without the flag neither the company nor its sound code is written, and both fields keep
        // what append() gave them.
        if (row.field(LCLIENT::ReportCompany).asBoolean()) {
            const QString company = text(companyFromProduct ? kClientCompanyOfProduct : LCLIENT::Company);
            set(MassMailList::Company, company);
            set(MassMailList::CompanyMetaCode, SoundexCode(company));
        }
        // The address the person wants mail at; a dependent always gets the household's.
        const bool alternate = dependentId == 0 && row.field(LCLIENT::PrintAltAddress).asBoolean();
        set(MassMailList::Address1, text(alternate ? LCLIENT::Aaddress1 : LCLIENT::Address1));
        set(MassMailList::Address2, text(alternate ? LCLIENT::Aaddress2 : LCLIENT::Address2));
        set(MassMailList::City, text(alternate ? LCLIENT::Acity : LCLIENT::City));
        set(MassMailList::State, text(alternate ? LCLIENT::Astate : LCLIENT::State));
        set(MassMailList::ZipCode, text(alternate ? LCLIENT::AzipCode : LCLIENT::ZipCode));
        set(MassMailList::PlusFour, text(alternate ? LCLIENT::AplusFour : LCLIENT::PlusFour));
        set(MassMailList::PhoneHome, text(LCLIENT::Home));
        set(MassMailList::PhoneOffice, text(LCLIENT::Office));
        set(MassMailList::PhoneFax, text(LCLIENT::Fax));
        set(MassMailList::Email, text(LCLIENT::Email));
        // A value that counts as no date is left out, so the list's field is not filled with it.
        if (const QDate dob = row.field(LCLIENT::DOB).asDate(); !reports::isNoDate(dob))
            list.field(MassMailList::DOB).setDate(dob);
        set(MassMailList::SSN, text(LCLIENT::SSN));
        set(MassMailList::Tag, text(LCLIENT::Tag));
        set(MassMailList::Greeting, text(LCLIENT::Greeting));
        set(MassMailList::Title, text(LCLIENT::Title));
        set(MassMailList::Comments, QStringLiteral("ID:%1,%2").arg(clientId).arg(dependentId));
        list.post();
        record.commit();
        return false;
    } catch (const db::Error &e) {
        // append() may be the call that failed, and then there is no pending record to cancel.
        if (list.isEditing())
            list.cancel();
        record.rollback();
        ui::showError(e.message(), owner);
        return true;
    }
}

TransferResult TransferResultToMassMailing(AppContext &ctx, QWidget *owner, const QString &captionText,
                                           bool companyFromProduct, db::DataSet &rows, const QList<qint64> &records)
{
    TransferResult result;
    const QString name = AskMassMailTableName(owner);
    if (name.isEmpty())
        return result;

    // The list and its rows are one change: a list cut off half-way would pass for the whole result.
    db::Transaction whole(ctx.dbMM);
    // Leaving here keeps the outcome at NoList, and `whole` is never committed.
    if (CreateMassMailTable(ctx.dbMM, name, owner) != 0)
        return result;
    // The name stays set for a cancelled or failed run too, so a caller has to look at the outcome
    // before opening the list.
    result.listName = name;

    TPrintAbortDlg progress(owner);
    progress.setWindowTitle(QStringLiteral("Mass Mailing Transfer"));
    progress.setText(captionText);
    try {
        db::Table list(ctx.dbMM, name);
        list.open();
        ui::WaitCursor wait;
        progress.show();
        int done = 0;
        for (const qint64 recNo : records) {
            rows.setRecNo(recNo);
            // False means stored, hence the negation. A failed record is passed over and the loop
            // goes on: ten records with one failure end with `done` at 10 and `copied` at 9, and
            // the outcome is still Copied.
            if (!TransferToMassMailing(list, rows, rows.field(LCLIENT::ClientID).asInteger(),
                                       rows.field(LCLIENT::DependentID).asInteger(), companyFromProduct, owner))
                ++result.copied;
            ++done;
            progress.setText(QStringLiteral("%1 - %2 of %3").arg(captionText).arg(done).arg(records.size()));
            // Gives the window a chance to repaint and take a click; the flag is read straight
            // after, so a cancel takes effect between two records and not inside one.
            QApplication::processEvents();
            if (progress.Aborted)
                break;
        }
        list.close();
        progress.hide();
        // Tested again after the loop, so a cancel during the last record also drops the list.
        if (progress.Aborted) {
            whole.rollback();
            result.outcome = TransferOutcome::Cancelled;
            result.copied = 0;
            return result;
        }
        whole.commit();
        result.outcome = TransferOutcome::Copied;
    } catch (const db::Error &e) {
        progress.hide();
        whole.rollback();
        result.outcome = TransferOutcome::Failed;
        result.copied = 0;
        ui::showError(e.message(), owner);
    }
    return result;
}
