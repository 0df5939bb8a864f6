#pragma once

// The policy commission report without its window: the work table COMMRPT of one run (the
// commission records of one agent joined with their policies), its thinning by age, company and
// payment month, and the lines the report prints for each row, with their arithmetic.
//
//   PolicyCommissionCriteria c;  c.agent = "Bob"; c.commissionDate = ...; c.companies = {...};
//   if (BuildPolicyWorkTable(dbPELK, c) > 0) ThinPolicyWorkTable(dbPELK, c);
//   db::Currency total;
//   for (const PolicyCommissionRow &row : ReadPolicyWorkTable(dbPELK, c, true))
//       for (const ReportLine &line : PolicyReportLines(row, c)) { print(line.cells); total += line.value; }
//
// Every figure of a line comes from its row, the commission date and these rules: the rate is the
// one of the row's policy year (ages above ten years take the "10plus" column), amounts take the
// agent's split, and money is rounded once, to the ten-thousandth, only the printed text going to
// the cent.

#include <array>
#include <functional>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"
#include "reports/commissionrules.h"

namespace db {
class Database;
}

namespace reports {

inline constexpr const char *PolicyWorkTable = "COMMRPT";

enum class CommissionReportType { Commission = 0, Override = 1 };
enum class QueryDateKind { Application = 0, Issue = 1 };

struct PolicyCommissionCriteria
{
    QDate commissionDate;
    CommissionReportType reportType = CommissionReportType::Commission;
    QueryDateKind queryDate = QueryDateKind::Issue;
    YearRange yearRange = YearRange::All;
    QStringList companies;     // the selected companies; none selected reports none
    QString agent;
    bool includeAll = false;   // no payment-month test
};

// "AppDate" or "IssueDate": the one policy date the report's date rules use.
QString QueryDateField(QueryDateKind kind);
// "CRPC" for the commission report, "CRPO" for the override report.
QString ReportDefinitionID(CommissionReportType type);

// One row of the work table.
struct PolicyCommissionRow
{
    qint64 RowNo = 0;          // the work table's row
    int ClientID = 0;
    int DependentID = 0;
    int SequenceNo = 0;
    QString Agent;
    double Split = 0;
    YearRates C {};
    double AddlSumPct = 0;
    bool Annualize = false;
    double AdvanceRate = 0;
    bool Paid = false;
    QDate PaidDate;
    db::Currency FlatRate;
    YearRates Ls {};
    bool Override = false;
    QString OverrideMethod;
    YearRates Or {};
    YearRates OrLs {};
    double OrAddlSum_y1 = 0;
    QString Company;
    QString ProductType;
    QString Number;
    QString PlanName;
    db::Currency ModalPremium;
    db::Currency AnnualPremium;
    db::Currency AddlSum;
    db::Currency LumpSum;
    QString Mode;
    QDate AppDate;
    QDate IssueDate;
    QString Name;              // the person as the report names it
};

// A line of the report: its cell texts and the money it adds to the report's total.
struct ReportLine
{
    QStringList cells;
    db::Currency value;
};

// --- the work table ---------------------------------------------------------------------------

// Makes COMMRPT anew: the chosen agent's commission records of commissioned, not cancelled
// policies whose query date is before the commission date (for the override report, only records
// that carry an override), in the order agent, company, product type, query date. Returns its
// rows. Database errors propagate.
qint64 BuildPolicyWorkTable(db::Database &db, const PolicyCommissionCriteria &criteria);

// Whether a row stays in the report: its age fits the year range, its company is selected, and
// (unless Include All) a payment of its mode falls due in the commission month.
bool KeepPolicyRow(const PolicyCommissionRow &row, const PolicyCommissionCriteria &criteria);
// Deletes the rows KeepPolicyRow refuses; `serve` runs between rows. Returns the rows left.
qint64 ThinPolicyWorkTable(db::Database &db, const PolicyCommissionCriteria &criteria,
                           const std::function<void()> &serve = {});

// The rows in table order, or in the report's order (agent, company, product type, query date).
QList<PolicyCommissionRow> ReadPolicyWorkTable(db::Database &db, const PolicyCommissionCriteria &criteria,
                                               bool reportOrder);

// --- the lines --------------------------------------------------------------------------------

// The row's query date under the criteria.
QDate QueryDateOf(const PolicyCommissionRow &row, QueryDateKind kind);

// How many payments a year a mode makes, for the annualized advance; nullopt for a mode that
// has no fixed count ("Other", an empty or unknown text), which is never annualized.
std::optional<int> PaymentsPerYear(const QString &mode);

// The rates of a line, by policy year.
double CommissionRate(const PolicyCommissionRow &row, int year);           // the policy line
double AdditionalSumRate(const PolicyCommissionRow &row, int year);        // AddlSumPct, "10plus" after year 10
double LumpSumRate(const PolicyCommissionRow &row, int year);
double OverrideRate(const PolicyCommissionRow &row, int year);
double OverrideAdditionalSumRate(const PolicyCommissionRow &row, int year); // OrAddlSum_y1 in year 1
double OverrideLumpSumRate(const PolicyCommissionRow &row, int year);

// The commission lines of a row (12 cells): the policy line, then an additional-sum, a lump-sum
// and a flat-amount line for each of those the row has.
QList<ReportLine> BuildCommissionLine(const PolicyCommissionRow &row, const QDate &queryDate, const QDate &commissionDate);
// The override lines of a row (11 cells): the policy line, then additional-sum and lump-sum lines.
QList<ReportLine> BuildOverrideLine(const PolicyCommissionRow &row, const QDate &queryDate, const QDate &commissionDate);
// The lines of a row for the report type of the criteria.
QList<ReportLine> PolicyReportLines(const PolicyCommissionRow &row, const PolicyCommissionCriteria &criteria);
// "TOTALS: n" with the number of rows (policies) and the total in the report's money column.
QStringList BuildTotalsLine(CommissionReportType type, int rows, db::Currency total);

} // namespace reports
