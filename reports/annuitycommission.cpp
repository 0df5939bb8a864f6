/*
 * Works out an agent's commissions on annuity deposits by way of a temporary work table.
 * BuildAnnuityWorkTable fills it with one SQL join, ThinAnnuityWorkTable then deletes the rows
 * that fail the year and due-month tests, and ReadAnnuityWorkTable returns what is left in report
 * order. The remaining functions turn a row into its rate, commission and printed cells without
 * touching the database. The same criteria should go to each step, since the commission date and
 * report type decide both which rows stay and which rate they get.
 */
#include "reports/annuitycommission.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/report/picture.h"
#include "reports/commissionrules.h"
#include "reports/worktable.h"

namespace reports {

namespace {

const QString kWork = QString::fromLatin1(AnnuityWorkTable);

QList<WorkColumn> workColumns()
{
    // Takes one part of the deposit date as a number: "2024-03-07" gives tm 3, td 7 and ty 2024,
    // the cast dropping the leading zeros.
    const auto part = [](const char *format) {
        return QStringLiteral("CAST(strftime('%1', a.DepositDate) AS INTEGER)").arg(QString::fromLatin1(format));
    };
    QList<WorkColumn> columns = {
        {QStringLiteral("IncludeIt"), QStringLiteral("VARCHAR(1)"), QStringLiteral("' '")},
        {QStringLiteral("tm"), QStringLiteral("SMALLINT"), part("%m")},
        {QStringLiteral("td"), QStringLiteral("SMALLINT"), part("%d")},
        {QStringLiteral("ty"), QStringLiteral("SMALLINT"), part("%Y")},
    };
    const QList<WorkColumn> person = CatalogueColumns(QStringLiteral("LCLIENT"), QStringLiteral("c"));
    const QList<WorkColumn> deposit = CatalogueColumns(QStringLiteral("ADEPOSIT"), QStringLiteral("a"));
    const QList<WorkColumn> split = CatalogueColumns(QStringLiteral("ACOMM"), QStringLiteral("d"));
    const auto take = [&](const QList<WorkColumn> &from, const char *name) {
        for (const WorkColumn &c : from)
            if (c.name == QLatin1String(name))
                columns.append(c);
    };
    take(person, "SearchName");
    take(split, "Agent");
    take(split, "Split");
    for (const char *name : {"DepositDate", "Mode", "Amount", "Rate", "ClientID", "DependentID", "SequenceNo"})
        take(deposit, name);
    columns += CatalogueColumns(QStringLiteral("ANNUITY"), QStringLiteral("b"));
    take(person, "ClientID");
    take(person, "DependentID");
    columns += split;
    // Must come after the last column is added: ClientID, for one, arrives from the deposit, the
    // contract, the person and the split, and a table cannot hold one column name twice.
    NumberRepeatedNames(columns);
    return columns;
}

QString money(db::Currency value)
{
    return report::formatCurrency(QString::fromLatin1(AnnuityMoneyPattern), value);
}

} // namespace

qint64 BuildAnnuityWorkTable(db::Database &db, const AnnuityCommissionCriteria &criteria)
{
    QVariantMap params {{QStringLiteral("Agent"), criteria.agent},
                        {QStringLiteral("CommissionDate"), criteria.commissionDate.toString(Qt::ISODate)}};
    // The tests on b drop deposits without an active contract, so the LEFT JOIN keeps no unmatched
    // row. ACOMM is matched by contract, not by deposit: each deposit appears once for every ACOMM
    // row of this agent on its contract.
    QString sql = QStringLiteral(
        "FROM ADEPOSIT a LEFT JOIN ANNUITY b ON b.ClientID = a.ClientID AND b.DependentID = a.DependentID "
        "AND b.SequenceNo = a.SequenceNo "
        "JOIN LCLIENT c ON c.ClientID = a.ClientID AND c.DependentID = a.DependentID "
        "JOIN ACOMM d ON d.ClientID = a.ClientID AND d.DependentID = a.DependentID AND d.SequenceNo = a.SequenceNo "
        "WHERE a.DepositDate IS NOT NULL AND a.DepositDate <> '' AND a.DepositDate <= :CommissionDate "
        "AND b.ClientID IS NOT NULL AND b.Status = 'A' AND d.Agent = :Agent");
    if (!criteria.companies.isEmpty()) {
        sql += QStringLiteral(" AND b.Company IN (%1)").arg(BindList(QStringLiteral("Company"), criteria.companies, params));
    }
    if (criteria.reportType == CommissionReportType::Override)
        sql += QStringLiteral(" AND d.Override = 1");
    sql += QStringLiteral(" ORDER BY a.DepositDate, a.Mode");
    return MakeWorkTable(db, kWork, workColumns(), sql, params);
}

// includeAll lifts just the due-month test; a deposit outside the year range is refused either
// way.
bool KeepAnnuityRow(const AnnuityCommissionRow &row, const AnnuityCommissionCriteria &criteria)
{
    const int days = WholeDaysBetween(row.DepositDate, criteria.commissionDate);
    if (!InYearRange(criteria.yearRange, days))
        return false;
    return criteria.includeAll
           || IsDepositDueInMonth(row.Mode, row.DepositDate.month(), criteria.commissionDate.month());
}

qint64 ThinAnnuityWorkTable(db::Database &db, const AnnuityCommissionCriteria &criteria, const std::function<void()> &serve)
{
    QList<qint64> refused;
    // The rows are read into a list first and the refused ones deleted after the loop, so no
    // delete runs while the table is being read. serve is called for kept and refused rows alike.
    for (const AnnuityCommissionRow &row : ReadAnnuityWorkTable(db, false)) {
        if (!KeepAnnuityRow(row, criteria))
            refused << row.RowNo;
        if (serve)
            serve();
    }
    DeleteWorkRows(db, kWork, refused);
    return WorkRowCount(db, kWork);
}

QList<AnnuityCommissionRow> ReadAnnuityWorkTable(db::Database &db, bool reportOrder)
{
    // Report order keeps the rows of an agent, company and product type together by date, with
    // rowid settling ties so that the order is repeatable.
    const QString order = reportOrder ? QStringLiteral("Agent, Company, ProductType, DepositDate, rowid")
                                      : QStringLiteral("rowid");
    db::Query q(db, QStringLiteral("SELECT rowid AS RowNo, * FROM temp.%1 ORDER BY %2").arg(kWork, order));
    q.open();
    QList<AnnuityCommissionRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        AnnuityCommissionRow r;
        r.RowNo = q.field(QStringLiteral("RowNo")).asInteger();
        r.DepositDate = q.field(QStringLiteral("DepositDate")).asDate();
        r.SearchName = q.field(QStringLiteral("SearchName")).asString();
        r.Number = q.field(QStringLiteral("Number")).asString();
        r.Company = q.field(QStringLiteral("Company")).asString();
        r.ProductType = q.field(QStringLiteral("ProductType")).asString();
        r.Agent = q.field(QStringLiteral("Agent")).asString();
        r.Mode = q.field(QStringLiteral("Mode")).asString();
        r.Amount = q.field(QStringLiteral("Amount")).asCurrency();
        r.Split = q.field(QStringLiteral("Split")).asFloat();
        r.C = ReadYearRates(q, QStringLiteral("C_y"));
        r.Or = ReadYearRates(q, QStringLiteral("Or_y"));
        r.PaidDate = q.field(QStringLiteral("PaidDate")).asDate();
        rows << r;
    }
    return rows;
}

// The deposit's age at the commission date, not today, gives the policy year, and RateIndex turns
// that year into a position in the override or the normal rates.
double AnnuityRate(const AnnuityCommissionRow &row, const AnnuityCommissionCriteria &criteria)
{
    const int year = PolicyYear(WholeDaysBetween(row.DepositDate, criteria.commissionDate));
    const YearRates &rates = criteria.reportType == CommissionReportType::Override ? row.Or : row.C;
    return rates[size_t(RateIndex(year))];
}

db::Currency AnnuityCommission(const AnnuityCommissionRow &row, const AnnuityCommissionCriteria &criteria)
{
    // Percents are held as whole numbers scaled by Currency::Scale, so 100 * Scale below stands
    // for 100 percent. A deposit of 1,000.00 at rate 5 and split 50 pays 25.00; with a split of
    // 100 or 120 it pays 50.00.
    const qint64 rate = PercentUnits(AnnuityRate(row, criteria));
    const qint64 split = PercentUnits(row.Split);
    // A split of the whole share or more pays the full rate, never more.
    if (split >= 100 * db::Currency::Scale)
        return PercentsOf(row.Amount, {rate});
    return PercentsOf(row.Amount, {rate, split});
}

QStringList AnnuityCommissionCells(const AnnuityCommissionRow &row, const AnnuityCommissionCriteria &criteria)
{
    return {report::shortDate(row.DepositDate),
            row.SearchName,
            row.Number,
            row.Company,
            money(row.Amount),
            PercentText(RatePattern, PercentUnits(row.Split)) + QStringLiteral(" - ")
                + PercentText(RatePattern, PercentUnits(AnnuityRate(row, criteria))),
            row.Mode,
            money(AnnuityCommission(row, criteria))};
}

QStringList AnnuityTotalsCells(const AnnuityTotals &totals)
{
    // Eight cells in the order of AnnuityCommissionCells, the blanks keeping the deposit sum under
    // the amounts and the total under the commissions.
    return {QStringLiteral("TOTALS: %1").arg(totals.Count),
            QString(),
            QString(),
            QString(),
            report::formatCurrency(QStringLiteral("#,###,###,###.00####"), totals.TotalDeposits),
            QString(),
            QString(),
            money(totals.Total)};
}

} // namespace reports
