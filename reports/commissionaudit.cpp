/*
 * Finds the policies whose premium was due in a given month but whose recorded payments number
 * anything other than one, and keeps them in a temporary table. CollectAuditRows rebuilds that
 * table, walks the policies of the chosen companies, tests each for being due and looks up its
 * payments of the month before writing rows. ReadAuditRows then returns them sorted, and
 * DropAuditTable removes the table. The table is the only state the three share, so they must run
 * on the same connection, with collecting before reading.
 */
#include "reports/commissionaudit.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "reports/commissionrules.h"
#include "reports/worktable.h"

namespace reports {

namespace {

// Table names cannot be bound as parameters, so this one is placed in the SQL text with arg().
const QString kAudit = QString::fromLatin1(AuditTable);

QVariant moneyValue(const db::Currency &value)
{
    // Bound as its exact decimal text; the CURRENCY column keeps it as a number.
    return value.toString();
}

// An invalid date becomes a null QVariant and so is stored as NULL; a valid one is written as
// year-month-day text, such as 2024-06-05.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

// The insured as the audit names it, from the person's CLIENT or DEPEND row.
QString insuredName(db::DataSet &q)
{
    // DependentID 0 means the client in person, whose columns carry the alias prefix C; any other
    // number selects the DEPEND columns with prefix D. The prefix must agree with the join
    // conditions in CollectAuditRows.
    const QString prefix = q.field(QStringLiteral("DependentID")).asInteger() == 0 ? QStringLiteral("C")
                                                                                   : QStringLiteral("D");
    // The joins match on ClientID, so a null CID or DID can only mean that the LEFT JOIN found no
    // person row. The policy is still listed, with this text in place of the name.
    if (q.field(prefix + QStringLiteral("ID")).isNull())
        return QStringLiteral("ERROR: Insured Not Found");
    ReportPerson p;
    p.EnableGroup = q.field(prefix + QStringLiteral("Group")).asBoolean();
    p.FirstName = q.field(prefix + QStringLiteral("First")).asString();
    p.MI = q.field(prefix + QStringLiteral("MI")).asString();
    p.LastName = q.field(prefix + QStringLiteral("Last")).asString();
    p.Company = q.field(prefix + QStringLiteral("Company")).asString();
    return ReportPersonName(p, 40);
}

} // namespace

// Only the year and month of issue count, not the day. A Quarterly policy issued 2024-03-15 is not
// due in February 2024, but is due in June 2024, since its cycle from month 3 is 3, 6, 9, 12.
bool IsDueInMonth(const QString &mode, const QDate &issued, int Y, int M)
{
    // An invalid QDate reports year 0 and month 0, which would pass the comparison below and make
    // a Monthly policy count as due.
    if (!issued.isValid())
        return false;
    const int iy = issued.year();
    const int im = issued.month();
    if (Y < iy || (Y == iy && M < im))
        return false;
    // From the issue month on, the year no longer matters: the cycle repeats every twelve months.
    return IsPolicyDueInMonth(mode, im, M);
}

// Runs one outer query over the policies and reopens one inner query for the payments of each due
// policy. The table stays behind for ReadAuditRows; the caller drops it when finished.
int CollectAuditRows(db::Database &db, const AuditCriteria &criteria, const std::function<void()> &serve,
                     const std::function<void(const QString &)> &rowFailed)
{
    // CREATE has no IF NOT EXISTS, so a table left by an earlier run on this connection would make
    // it fail.
    DropAuditTable(db);
    db.execute(QStringLiteral("CREATE TEMP TABLE %1 (Company VARCHAR(40), Number VARCHAR(20), rid INTEGER, "
                              "Insured VARCHAR(40), Mode VARCHAR(15), ModalPremium CURRENCY, AnnualPremium CURRENCY, "
                              "IssueDate DATE, ClientID INTEGER, DependentID SMALLINT, GroupID SMALLINT, SeqNo SMALLINT, "
                              "DateRecv DATE, Amount CURRENCY)")
                   .arg(kAudit));
    // This test comes after CREATE so that ReadAuditRows finds an empty table, not a missing one,
    // when no company was chosen.
    if (criteria.companies.isEmpty())
        return 0;

    QVariantMap params;
    const QString companies = BindList(QStringLiteral("Company"), criteria.companies, params);
    // The two person joins exclude each other through DependentID, so a policy never takes its
    // name from both. They are LEFT joins so that a policy without a person row stays in the
    // audit. COALESCE counts a NULL Cancelled as not cancelled.
    db::Query policies(db, QStringLiteral(
        "SELECT P.ClientID, P.DependentID, P.SequenceNo, P.Number, P.Company, P.Mode, P.ModalPremium, "
        "P.AnnualPremium, P.IssueDate, "
        "C.ClientID AS CID, C.EnableGroup AS CGroup, C.FirstName AS CFirst, C.MI AS CMI, C.LastName AS CLast, "
        "C.Company AS CCompany, "
        "D.ClientID AS DID, D.EnableGroup AS DGroup, D.FirstName AS DFirst, D.MI AS DMI, D.LastName AS DLast, "
        "D.Company AS DCompany "
        "FROM POLICY P "
        "LEFT JOIN CLIENT C ON P.DependentID = 0 AND C.ClientID = P.ClientID "
        "LEFT JOIN DEPEND D ON P.DependentID <> 0 AND D.ClientID = P.ClientID AND D.DependentID = P.DependentID "
        "WHERE P.IssueDate IS NOT NULL AND P.IssueDate <> '' AND COALESCE(P.Cancelled, 0) = 0 "
        "AND P.Company IN (%1) ORDER BY P.Company, P.Number").arg(companies));
    policies.setParams(params);
    policies.open();

    const QDate first(criteria.Year, criteria.Month, 1);
    // Stepping one month on and one day back finds the month's length, leap years included:
    // 2024-02-01 gives 2024-03-01 and then 2024-02-29. Both ends are inclusive in the payment
    // query.
    const QDate last = first.addMonths(1).addDays(-1);
    db::Query payments(db, QStringLiteral("SELECT DateRecv, Amount FROM PPAY WHERE Number = :Number "
                                          "AND ClientID = :ClientID AND DependentID = :DependentID "
                                          "AND SequenceNo = :SequenceNo AND DateRecv >= :First AND DateRecv <= :Last "
                                          "ORDER BY DateRecv, DateEntered"));
    // Each placeholder needs a key of the same name in the row map below. GroupID is the
    // exception: it is always written as 0, and ReadAuditRows does not read it.
    const QString insert = QStringLiteral("INSERT INTO temp.%1 (Company, Number, rid, Insured, Mode, ModalPremium, "
                                          "AnnualPremium, IssueDate, ClientID, DependentID, GroupID, SeqNo, DateRecv, "
                                          "Amount) VALUES (:Company, :Number, :rid, :Insured, :Mode, :ModalPremium, "
                                          ":AnnualPremium, :IssueDate, :ClientID, :DependentID, 0, :SeqNo, :DateRecv, "
                                          ":Amount)")
                               .arg(kAudit);
    // Numbers the rows across the whole run, not per policy, and advances only after a successful
    // insert.
    int rid = 1;
    int written = 0;
    for (policies.first(); !policies.eof(); policies.next()) {
        const QString mode = policies.field(QStringLiteral("Mode")).asString();
        const QDate issued = policies.field(QStringLiteral("IssueDate")).asDate();
        // The due test needs the mode's cycle, so it is made here and not in the SQL; policies
        // that are not due cost no payment query.
        if (IsDueInMonth(mode, issued, criteria.Year, criteria.Month)) {
            const QString number = policies.field(QStringLiteral("Number")).asString();
            // The query object is reused, so the previous policy's result is closed before new
            // parameters are set.
            payments.close();
            payments.setParams({{QStringLiteral("Number"), number},
                                {QStringLiteral("ClientID"), policies.field(QStringLiteral("ClientID")).asInteger()},
                                {QStringLiteral("DependentID"), policies.field(QStringLiteral("DependentID")).asInteger()},
                                {QStringLiteral("SequenceNo"), policies.field(QStringLiteral("SequenceNo")).asInteger()},
                                {QStringLiteral("First"), first.toString(Qt::ISODate)},
                                {QStringLiteral("Last"), last.toString(Qt::ISODate)}});
            payments.open();
            const qint64 paid = payments.recordCount();
            // One payment is the expected case and writes nothing. None gives one row, and three
            // payments give three rows.
            if (paid != 1) {
                QVariantMap row {
                    {QStringLiteral("Company"), policies.field(QStringLiteral("Company")).asString()},
                    {QStringLiteral("Insured"), insuredName(policies)},
                    {QStringLiteral("Mode"), mode},
                    {QStringLiteral("ModalPremium"), moneyValue(policies.field(QStringLiteral("ModalPremium")).asCurrency())},
                    {QStringLiteral("AnnualPremium"), moneyValue(policies.field(QStringLiteral("AnnualPremium")).asCurrency())},
                    {QStringLiteral("IssueDate"), dateValue(issued)},
                    {QStringLiteral("ClientID"), policies.field(QStringLiteral("ClientID")).asInteger()},
                    {QStringLiteral("DependentID"), policies.field(QStringLiteral("DependentID")).asInteger()},
                    {QStringLiteral("SeqNo"), policies.field(QStringLiteral("SequenceNo")).asInteger()},
                };
                // Works on row, rid and written by reference. Each call overwrites the four keys
                // that differ between payments and leaves the policy's own values as they were.
                const auto add = [&](const QVariant &dateRecv, const QVariant &amount) {
                    row.insert(QStringLiteral("rid"), rid);
                    // A policy without a number gets a substitute built from the row number, such
                    // as "NO POL # 7", so two payments of one such policy show different texts.
                    // The payment query above still used the empty number.
                    row.insert(QStringLiteral("Number"),
                               number.isEmpty() ? QStringLiteral("NO POL # %1").arg(rid).left(20) : number);
                    row.insert(QStringLiteral("DateRecv"), dateRecv);
                    row.insert(QStringLiteral("Amount"), amount);
                    try {
                        db.execute(insert, row);
                    } catch (const db::Error &e) {
                        // Without a handler the same exception is passed on and ends the run.
                        if (!rowFailed)
                            throw;
                        rowFailed(e.message());
                        // Leaving before the increments lets the next row take the same rid, so a
                        // failed row leaves no gap and is not counted.
                        return;
                    }
                    ++rid;
                    ++written;
                };
                // Null date and amount mark a missing payment. The loop below then has nothing to
                // visit.
                if (paid == 0)
                    add(QVariant(), QVariant());
                for (payments.first(); !payments.eof(); payments.next())
                    add(dateValue(payments.field(QStringLiteral("DateRecv")).asDate()),
                        moneyValue(payments.field(QStringLiteral("Amount")).asCurrency()));
            }
        }
        // Called for policies that are not due or are paid once as well, so the caller hears from
        // a long run even when nothing is written. Calling an empty std::function would throw,
        // hence the test.
        if (serve)
            serve();
    }
    return written;
}

// Needs the table made by CollectAuditRows on this connection; without it the query fails and the
// error goes to the caller.
QList<AuditRow> ReadAuditRows(db::Database &db)
{
    // Number sorts as text, so "NO POL # 10" comes before "NO POL # 9". The rid keeps several
    // payments of one policy in the order they were collected, by date received.
    db::Query q(db, QStringLiteral("SELECT * FROM temp.%1 ORDER BY Company, Number, rid").arg(kAudit));
    q.open();
    QList<AuditRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        AuditRow r;
        r.Company = q.field(QStringLiteral("Company")).asString();
        r.Number = q.field(QStringLiteral("Number")).asString();
        r.rid = q.field(QStringLiteral("rid")).asInteger();
        r.Insured = q.field(QStringLiteral("Insured")).asString();
        r.Mode = q.field(QStringLiteral("Mode")).asString();
        r.ModalPremium = q.field(QStringLiteral("ModalPremium")).asCurrency();
        r.AnnualPremium = q.field(QStringLiteral("AnnualPremium")).asCurrency();
        r.IssueDate = q.field(QStringLiteral("IssueDate")).asDate();
        r.ClientID = q.field(QStringLiteral("ClientID")).asInteger();
        r.DependentID = q.field(QStringLiteral("DependentID")).asInteger();
        r.SeqNo = q.field(QStringLiteral("SeqNo")).asInteger();
        r.DateRecv = q.field(QStringLiteral("DateRecv")).asDate();
        r.Amount = q.field(QStringLiteral("Amount")).asCurrency();
        rows << r;
    }
    return rows;
}

// Serves both as the caller's clean-up and as the first step of CollectAuditRows.
void DropAuditTable(db::Database &db)
{
    DropWorkTable(db, kAudit);
}

} // namespace reports
