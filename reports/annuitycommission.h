#pragma once

// The fixed annuity commission report without its window: the work table ACOMMRPT of one run (the
// deposits of active annuities that carry the chosen agent's commission records), its thinning by
// age and payment month, and the figures of each printed row.
//
//   AnnuityCommissionCriteria c;  c.agent = "Bob"; c.commissionDate = ...;
//   if (BuildAnnuityWorkTable(dbPELK, c) > 0 && ThinAnnuityWorkTable(dbPELK, c) > 0)
//       for (const AnnuityCommissionRow &row : ReadAnnuityWorkTable(dbPELK, true))
//           print(AnnuityCommissionCells(row, c));

#include <functional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"
#include "reports/policycommission.h"

namespace db {
class Database;
}

namespace reports {

inline constexpr const char *AnnuityWorkTable = "ACOMMRPT";

struct AnnuityCommissionCriteria
{
    QDate commissionDate;
    CommissionReportType reportType = CommissionReportType::Commission;
    YearRange yearRange = YearRange::All;
    QStringList companies;     // none selected: every company
    QString agent;
    bool includeAll = false;   // no payment-month test
};

// One deposit of the work table with its annuity and commission record.
struct AnnuityCommissionRow
{
    qint64 RowNo = 0;
    QDate DepositDate;
    QString SearchName;
    QString Number;
    QString Company;
    QString ProductType;
    QString Agent;
    QString Mode;
    db::Currency Amount;
    double Split = 0;
    YearRates C {};
    YearRates Or {};
    QDate PaidDate;
};

// Makes ACOMMRPT anew: deposits made on or before the commission date into active annuities
// ("A") with a commission record of the agent (for the override report, one with an override), of
// the selected companies when any is selected, in the order of the deposit date, then the mode.
// Returns its rows. Database errors propagate.
qint64 BuildAnnuityWorkTable(db::Database &db, const AnnuityCommissionCriteria &criteria);
// Whether a deposit stays: its age fits the year range and (unless Include All) its mode makes a
// payment in the commission month.
bool KeepAnnuityRow(const AnnuityCommissionRow &row, const AnnuityCommissionCriteria &criteria);
qint64 ThinAnnuityWorkTable(db::Database &db, const AnnuityCommissionCriteria &criteria,
                            const std::function<void()> &serve = {});
// The rows in table order, or in the report's order (agent, company, product type, deposit date).
QList<AnnuityCommissionRow> ReadAnnuityWorkTable(db::Database &db, bool reportOrder);

// The rate of the deposit's year in percent: C_y or Or_y by the report type, "10plus" after year 10.
double AnnuityRate(const AnnuityCommissionRow &row, const AnnuityCommissionCriteria &criteria);
// rate × amount, and of that the split when the split is below the whole share.
db::Currency AnnuityCommission(const AnnuityCommissionRow &row, const AnnuityCommissionCriteria &criteria);

// The cells of a printed row: deposit date, name, account number, company, amount, "split% - rate%",
// mode, commission.
QStringList AnnuityCommissionCells(const AnnuityCommissionRow &row, const AnnuityCommissionCriteria &criteria);

// The running sums of the totals line.
struct AnnuityTotals
{
    int Count = 0;
    db::Currency TotalDeposits;
    db::Currency Total;
};
// The totals line's cells in the same columns: "TOTALS: n", the deposits, the commissions.
QStringList AnnuityTotalsCells(const AnnuityTotals &totals);

} // namespace reports
