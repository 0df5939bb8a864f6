/*
 * Selects one agent's commission records into a temporary work table, drops the rows that do not
 * belong in the run, and turns each remaining row into printable lines with their amounts. The
 * order is fixed: build the table, thin it, then read it in report order and pass each row to
 * PolicyReportLines. Thinning and reading share the table and identify its rows by rowid. The
 * query date named in the criteria governs the whole run: it filters and sorts the SQL, decides
 * the policy year and is printed on the line.
 */
#include "reports/policycommission.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/report/picture.h"
#include "products/core/productcommands.h"
#include "reports/commissionrules.h"
#include "reports/worktable.h"

namespace reports {

namespace {

const QString kWork = QString::fromLatin1(PolicyWorkTable);

// The policy columns the work table carries after the commission record's, in this order.
const char *const kPolicyColumns[] = {"Company", "ProductType",   "Number",    "PlanName", "ModalPremium",
                                      "AnnualPremium", "AddlSum", "LumpSum",   "Mode",     "Cancelled",
                                      "AppDate", "ReqDate",       "IssueDate", "Commission"};

// Lays out the work table: a flag column, the commission record's columns, then the policy's keys
// and the listed policy columns. The order matters, because a name that occurs twice keeps its
// plain form only the first time; ClientID therefore reads the commission record's key, and the
// policy's copy gets a number.
QList<WorkColumn> workColumns()
{
    QList<WorkColumn> columns = {{QStringLiteral("IncludeIt"), QStringLiteral("VARCHAR(1)"), QStringLiteral("' '")}};
    columns += CatalogueColumns(QStringLiteral("PCOMM"), QStringLiteral("A"), {QStringLiteral("AgentNo")});
    const QList<WorkColumn> policy = CatalogueColumns(QStringLiteral("POLICY"), QStringLiteral("B"));
    // Searches the catalogue once per wanted name, so the columns come out in the order asked for.
    // A name the catalogue lacks adds nothing and raises no error here.
    const auto take = [&](const QString &name) {
        for (const WorkColumn &c : policy)
            if (c.name == name)
                columns.append(c);
    };
    for (const char *key : {"ClientID", "DependentID", "SequenceNo"})
        take(QString::fromLatin1(key));
    for (const char *name : kPolicyColumns)
        take(QString::fromLatin1(name));
    NumberRepeatedNames(columns);
    return columns;
}

double rateOf(const YearRates &rates, int year)
{
    return rates[size_t(RateIndex(year))];
}

QString money(db::Currency value)
{
    return report::formatCurrency(QString::fromLatin1(PolicyMoneyPattern), value);
}

// One hundred percent in the units PercentUnits returns, so that it can be compared with
// LineBasis::split. A Split of 50 lies below it and gets the mark, a Split of 100 does not.
constexpr qint64 kWholeSplit = 100 * db::Currency::Scale;

// What the lines of one row share.
struct LineBasis
{
    // Held by reference: the basis must not outlive the row it was made from.
    const PolicyCommissionRow &row;
    QDate queryDate;
    int year = 1;
    bool firstYear = true;
    qint64 split = 0;

    LineBasis(const PolicyCommissionRow &r, const QDate &query, const QDate &commissionDate)
        : row(r), queryDate(query)
    {
        const int days = WholeDaysBetween(query, commissionDate);
        year = PolicyYear(days);
        firstYear = IsFirstYear(days);
        split = PercentUnits(r.Split);
    }

    // A split below the agent's whole share is marked beside the premium.
    QString amountText(db::Currency amount) const
    {
        return split < kWholeSplit ? money(amount) + QStringLiteral(" S") : money(amount);
    }
    QString rateText(qint64 rate) const
    {
        return PercentText(firstYear ? RatePattern : RenewalRatePattern, rate);
    }
    // The first cells of a line: the policy's own, or a sub-line's label and blanks.
    QStringList lead(const QString &label, int count) const
    {
        // An empty label stands for the policy's own line. Both branches agree only for counts of
        // 5 and 7: the first fills five cells and adds two for 7, the second pads the label with
        // blanks up to the count.
        if (label.isEmpty()) {
            QStringList cells {row.ProductType, row.Company, report::shortDate(queryDate), row.Name, row.Number};
            if (count == 7)
                cells << row.PlanName << row.Agent;
            return cells;
        }
        QStringList cells {label};
        while (cells.size() < count)
            cells << QString();
        return cells;
    }
};

const QString kAdditionalSum = QStringLiteral("  Additional Sum");
const QString kLumpSum = QStringLiteral("  Lump Sum");
const QString kFlatAmount = QStringLiteral("  Flat Amount");

} // namespace

QString QueryDateField(QueryDateKind kind)
{
    return kind == QueryDateKind::Application ? QStringLiteral("AppDate") : QStringLiteral("IssueDate");
}

QString ReportDefinitionID(CommissionReportType type)
{
    return type == CommissionReportType::Override ? QStringLiteral("CRPO") : QStringLiteral("CRPC");
}

qint64 BuildPolicyWorkTable(db::Database &db, const PolicyCommissionCriteria &criteria)
{
    // The date column is one of two fixed names; every chosen value is bound.
    const QString dateColumn = QStringLiteral("B.") + QueryDateField(criteria.queryDate);
    // Dates are compared as text, which works because ISO dates sort like the calendar. An empty
    // text would sort below every date and pass, hence the separate test for it. The comparison is
    // strict, so a policy dated on the commission date itself stays out, and a missing Cancelled
    // value counts as not cancelled.
    QString sql = QStringLiteral("FROM PCOMM A JOIN POLICY B ON B.ClientID = A.ClientID AND B.DependentID = A.DependentID "
                                 "AND B.SequenceNo = A.SequenceNo "
                                 "WHERE A.Agent = :Agent AND B.Commission = 1 AND COALESCE(B.Cancelled, 0) = 0 "
                                 "AND %1 IS NOT NULL AND %1 <> '' AND %1 < :CommissionDate")
                      .arg(dateColumn);
    if (criteria.reportType == CommissionReportType::Override)
        sql += QStringLiteral(" AND A.Override = 1");
    sql += QStringLiteral(" ORDER BY A.Agent, B.Company, B.ProductType, %1").arg(dateColumn);
    return MakeWorkTable(db, kWork, workColumns(), sql,
                         {{QStringLiteral("Agent"), criteria.agent},
                          {QStringLiteral("CommissionDate"), criteria.commissionDate.toString(Qt::ISODate)}});
}

bool KeepPolicyRow(const PolicyCommissionRow &row, const PolicyCommissionCriteria &criteria)
{
    const QDate date = QueryDateOf(row, criteria.queryDate);
    const int days = WholeDaysBetween(date, criteria.commissionDate);
    if (!InYearRange(criteria.yearRange, days))
        return false;
    if (!criteria.companies.contains(row.Company))
        return false;
    // Include All lifts only this last test; age and company still apply. Only month numbers are
    // passed, so with the same mode a policy of March 2019 and one of March 2021 are judged alike.
    return criteria.includeAll || IsPolicyDueInMonth(row.Mode, date.month(), criteria.commissionDate.month());
}

qint64 ThinPolicyWorkTable(db::Database &db, const PolicyCommissionCriteria &criteria, const std::function<void()> &serve)
{
    // Row numbers are gathered first and deleted in one go at the end, so an exception thrown from
    // `serve` leaves the table as it was.
    QList<qint64> refused;
    for (const PolicyCommissionRow &row : ReadPolicyWorkTable(db, criteria, false)) {
        if (!KeepPolicyRow(row, criteria))
            refused << row.RowNo;
        if (serve)
            serve();
    }
    DeleteWorkRows(db, kWork, refused);
    return WorkRowCount(db, kWork);
}

QList<PolicyCommissionRow> ReadPolicyWorkTable(db::Database &db, const PolicyCommissionCriteria &criteria,
                                               bool reportOrder)
{
    // The rowid at the end settles ties, so that rows with equal keys come out in a fixed order.
    const QString order = reportOrder ? QStringLiteral("W.Agent, W.Company, W.ProductType, W.%1, W.rowid")
                                            .arg(QueryDateField(criteria.queryDate))
                                      : QStringLiteral("W.rowid");
    // The outer join keeps a commission row whose person has no LCLIENT record. The person's
    // columns are renamed because W.* brings its own ClientID and Company, and those two names
    // must go on meaning the work table's.
    db::Query q(db, QStringLiteral("SELECT W.rowid AS RowNo, W.*, L.ClientID AS PersonID, L.EnableGroup AS PersonGroup, "
                                   "L.FirstName AS PersonFirst, L.MI AS PersonMI, L.LastName AS PersonLast, "
                                   "L.Company AS PersonCompany FROM temp.%1 W LEFT JOIN LCLIENT L "
                                   "ON L.ClientID = W.ClientID AND L.DependentID = W.DependentID ORDER BY %2")
                        .arg(kWork, order));
    q.open();
    QList<PolicyCommissionRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        PolicyCommissionRow r;
        r.RowNo = q.field(QStringLiteral("RowNo")).asInteger();
        r.ClientID = q.field(QStringLiteral("ClientID")).asInteger();
        r.DependentID = q.field(QStringLiteral("DependentID")).asInteger();
        r.SequenceNo = q.field(QStringLiteral("SequenceNo")).asInteger();
        r.Agent = q.field(QStringLiteral("Agent")).asString();
        r.Split = q.field(QStringLiteral("Split")).asFloat();
        r.C = ReadYearRates(q, QStringLiteral("C_y"));
        r.AddlSumPct = q.field(QStringLiteral("AddlSumPct")).asFloat();
        r.Annualize = q.field(QStringLiteral("Annualize")).asBoolean();
        r.AdvanceRate = q.field(QStringLiteral("AdvanceRate")).asFloat();
        r.Paid = q.field(QStringLiteral("Paid")).asBoolean();
        r.PaidDate = q.field(QStringLiteral("PaidDate")).asDate();
        // Read as money, not as a percentage: despite its name the value is an amount, and
        // BuildCommissionLine prints it unchanged.
        r.FlatRate = q.field(QStringLiteral("FlatRate")).asCurrency();
        r.Ls = ReadYearRates(q, QStringLiteral("Ls_y"));
        r.Override = q.field(QStringLiteral("Override")).asBoolean();
        r.OverrideMethod = q.field(QStringLiteral("OverrideMethod")).asString();
        r.Or = ReadYearRates(q, QStringLiteral("Or_y"));
        r.OrLs = ReadYearRates(q, QStringLiteral("OrLs_y"));
        r.OrAddlSum_y1 = q.field(QStringLiteral("OrAddlSum_y1")).asFloat();
        r.Company = q.field(QStringLiteral("Company")).asString();
        r.ProductType = q.field(QStringLiteral("ProductType")).asString();
        r.Number = q.field(QStringLiteral("Number")).asString();
        r.PlanName = q.field(QStringLiteral("PlanName")).asString();
        r.ModalPremium = q.field(QStringLiteral("ModalPremium")).asCurrency();
        r.AnnualPremium = q.field(QStringLiteral("AnnualPremium")).asCurrency();
        r.AddlSum = q.field(QStringLiteral("AddlSum")).asCurrency();
        r.LumpSum = q.field(QStringLiteral("LumpSum")).asCurrency();
        r.Mode = q.field(QStringLiteral("Mode")).asString();
        r.AppDate = q.field(QStringLiteral("AppDate")).asDate();
        r.IssueDate = q.field(QStringLiteral("IssueDate")).asDate();
        // PersonID is null only when the join found nobody; client 1042, dependent 0 then prints
        // as "Invalid: 1042-0".
        if (q.field(QStringLiteral("PersonID")).isNull()) {
            r.Name = QStringLiteral("Invalid: %1-%2").arg(r.ClientID).arg(r.DependentID);
        } else {
            ReportPerson p;
            p.EnableGroup = q.field(QStringLiteral("PersonGroup")).asBoolean();
            p.FirstName = q.field(QStringLiteral("PersonFirst")).asString();
            p.MI = q.field(QStringLiteral("PersonMI")).asString();
            p.LastName = q.field(QStringLiteral("PersonLast")).asString();
            p.Company = q.field(QStringLiteral("PersonCompany")).asString();
            r.Name = ReportPersonName(p, 45).left(40);
        }
        rows << r;
    }
    return rows;
}

QDate QueryDateOf(const PolicyCommissionRow &row, QueryDateKind kind)
{
    return kind == QueryDateKind::Application ? row.AppDate : row.IssueDate;
}

std::optional<int> PaymentsPerYear(const QString &mode)
{
    return products::PaymentsPerYear(mode);
}

double CommissionRate(const PolicyCommissionRow &row, int year)
{
    return rateOf(row.C, year);
}

double AdditionalSumRate(const PolicyCommissionRow &row, int year)
{
    return year > 10 ? row.C[10] : row.AddlSumPct;
}

double LumpSumRate(const PolicyCommissionRow &row, int year)
{
    return rateOf(row.Ls, year);
}

double OverrideRate(const PolicyCommissionRow &row, int year)
{
    return rateOf(row.Or, year);
}

// Only the first year has a rate of its own. From year 2 on the additional sum is overridden at
// the policy line's rate for that year.
double OverrideAdditionalSumRate(const PolicyCommissionRow &row, int year)
{
    return year == 1 ? row.OrAddlSum_y1 : rateOf(row.Or, year);
}

double OverrideLumpSumRate(const PolicyCommissionRow &row, int year)
{
    return rateOf(row.OrLs, year);
}

// Each line has 5 leading cells, then amount, mode, rate and commission, then the Yes/No mark, the
// advance rate and the money due, 12 in all. The last cell is `value` printed to the cent, while
// the report's total is summed from the finer figure.
QList<ReportLine> BuildCommissionLine(const PolicyCommissionRow &row, const QDate &queryDate, const QDate &commissionDate)
{
    const LineBasis b(row, queryDate, commissionDate);
    // A mode without a fixed payment count sends the line to the "No" branch even when the record
    // asks for annualizing.
    const std::optional<int> payments = PaymentsPerYear(row.Mode);
    const qint64 advanceRate = PercentUnits(row.AdvanceRate);

    const auto line = [&](const QString &label, db::Currency amount, double ratePercent, bool mayAnnualize) {
        const qint64 rate = PercentUnits(ratePercent);
        const db::Currency commission = PercentsOf(amount, {rate, b.split});
        ReportLine out;
        out.cells = b.lead(label, 5);
        out.cells << b.amountText(amount) << (label.isEmpty() ? row.Mode : QString()) << b.rateText(rate)
                  << money(commission);
        // The advance pays the first year's commission of every payment at once.
        if (row.Annualize && b.firstYear && mayAnnualize && payments) {
            // Worked out from the amount again and not from `commission`, so that rounding happens
            // once. A premium of 100.00 at 50 percent, whole split, 75 percent advance and 12
            // payments gives 100 x 0.5 x 1 x 0.75 x 12 = 450.00.
            out.value = PercentsOf(amount, {rate, b.split, advanceRate}, *payments);
            out.cells << QStringLiteral("Yes") << PercentText(AdvanceRatePattern, advanceRate) << money(out.value);
        } else {
            out.value = commission;
            out.cells << QStringLiteral("No") << QString() << money(commission);
        }
        return out;
    };

    QList<ReportLine> lines {line(QString(), row.ModalPremium, CommissionRate(row, b.year), true)};
    if (row.AddlSum > db::Currency())
        lines << line(kAdditionalSum, row.AddlSum, AdditionalSumRate(row, b.year), true);
    // False keeps a lump sum from being multiplied by the number of payments, even in the first
    // year.
    if (row.LumpSum > db::Currency())
        lines << line(kLumpSum, row.LumpSum, LumpSumRate(row, b.year), false);
    if (row.FlatRate > db::Currency()) {
        // A flat amount is the agent's whole: no rate and no split.
        ReportLine flat;
        flat.cells = b.lead(kFlatAmount, 5);
        // Three blanks, the amount, two blanks and the amount again bring the line to the same 12
        // cells.
        flat.cells << QString() << QString() << QString() << money(row.FlatRate) << QString() << QString()
                   << money(row.FlatRate);
        flat.value = row.FlatRate;
        lines << flat;
    }
    return lines;
}

QList<ReportLine> BuildOverrideLine(const PolicyCommissionRow &row, const QDate &queryDate, const QDate &commissionDate)
{
    const LineBasis b(row, queryDate, commissionDate);
    // Only an exact "C" selects the commission basis; an empty or any other text falls to the
    // premium basis.
    const bool onCommission = row.OverrideMethod == QLatin1String("C");

    // With an amount of 200.00, a 50 percent commission, a 50 percent split and a 10 percent
    // override, the commission basis gives 200 x 0.5 x 0.5 x 0.1 = 5.00 and the premium basis 200
    // x 0.5 x 0.1 = 10.00. The commission percentage counts for the first basis only and is not
    // printed.
    const auto line = [&](const QString &label, db::Currency amount, double commissionPercent, double overridePercent) {
        const qint64 rate = PercentUnits(overridePercent);
        ReportLine out;
        // On the commission: the agent's commission of the amount; otherwise the agent's share of
        // the premium itself.
        out.value = onCommission ? PercentsOf(amount, {PercentUnits(commissionPercent), b.split, rate})
                                 : PercentsOf(amount, {b.split, rate});
        out.cells = b.lead(label, 7);
        out.cells << b.amountText(amount) << (label.isEmpty() ? row.Mode : QString()) << b.rateText(rate)
                  << money(out.value);
        return out;
    };

    QList<ReportLine> lines {line(QString(), row.ModalPremium, CommissionRate(row, b.year), OverrideRate(row, b.year))};
    if (row.AddlSum > db::Currency())
        lines << line(kAdditionalSum, row.AddlSum, AdditionalSumRate(row, b.year), OverrideAdditionalSumRate(row, b.year));
    if (row.LumpSum > db::Currency())
        lines << line(kLumpSum, row.LumpSum, LumpSumRate(row, b.year), OverrideLumpSumRate(row, b.year));
    return lines;
}

QList<ReportLine> PolicyReportLines(const PolicyCommissionRow &row, const PolicyCommissionCriteria &criteria)
{
    const QDate date = QueryDateOf(row, criteria.queryDate);
    return criteria.reportType == CommissionReportType::Override ? BuildOverrideLine(row, date, criteria.commissionDate)
                                                                 : BuildCommissionLine(row, date, criteria.commissionDate);
}

// Pads to the width of the matching line: the label and nine blanks make 10 cells, so the total is
// cell 11 for overrides; commission lines have one cell more and need one more blank.
QStringList BuildTotalsLine(CommissionReportType type, int rows, db::Currency total)
{
    QStringList cells {QStringLiteral("TOTALS: %1").arg(rows)};
    for (int i = 2; i <= 10; ++i)
        cells << QString();
    if (type == CommissionReportType::Override)
        cells << money(total);
    else
        cells << QString() << money(total);
    return cells;
}

} // namespace reports
