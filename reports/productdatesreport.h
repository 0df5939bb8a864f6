#pragma once

// The printed product dates reports and their labels: one column layout per report type and
// product kind, printed row by row over the open result of the window's statement (only rows that
// pass its row filter), with page header, column headings repeated on every page, rows kept
// together, totals, and for the agent production report one group per agent with its own totals.
//
//   ProductDatesPrint p;
//   p.options = window's options;  p.agencyName = ctx.DBagentName();
//   ProductDatesSums sums;
//   job.run([&](report::Report &r) { PrintProductDatesReport(r, result, dbPELK, p, sums); });

#include <QString>
#include <QStringList>

#include "platform/db/currency.h"
#include "reports/productdates.h"

namespace db {
class DataSet;
class Database;
} // namespace db
namespace report {
class Report;
}

namespace reports {

// What the report adds up, for all rows or for one agent.
struct ProductDatesSums
{
    int rows = 0;
    db::Currency premium;        // AnnualPremium (the agent's share of it on commission rows)
    db::Currency contributions;  // the annuity's deposits
    db::Currency value;          // CurrentValue as stored
    db::Currency holdingValue;   // a stock's price times its shares
    db::Currency subValue;       // the variable contract's sub-account values
    db::Currency annualAmount;
    db::Currency currentDB;
    double shares = 0;
    double units = 0;
};

struct ProductDatesPrint
{
    ProductDatesOptions options;
    QString agencyName;
    // The texts of the header's second line, as the window shows them (the report type item
    // begins with a blank).
    QString kindText, reportTypeText, dateKindText;
    // IRA and plan type codes and texts read by position (AppContext::IraTypeChars/Strings).
    QStringList iraTypeChars, iraTypeStrings;
};

// The job title of a kind: "Policy Report", "Fixed Annuity Report", ...
QString ProductDatesJobTitle(ProductDatesKind kind);

// Prints the report of `p` over the rows of `rows` that pass the row filter. `sums` is zeroed
// first and holds the grand totals afterwards. Reads the detail sums from `clientData`.
void PrintProductDatesReport(report::Report &r, db::DataSet &rows, db::Database &clientData,
                             const ProductDatesPrint &p, ProductDatesSums &sums);

// ---- a row's texts -------------------------------------------------------------------------------

// The insured (or owner, annuitant) name of a row: a group client's company; else "First MI Last"
// cut to 45 characters, or the client's company when the person has no name.
QString FormatInsuredName(db::DataSet &row);
// The lines of the row's address label: the name, the client's company when the person wants it
// on mail, the address the person wants mail at (a dependent always the main one), the city line.
QStringList ProductDatesLabelLines(db::DataSet &row);

// ---- detail sums of one row (0 over no detail rows) ------------------------------------------------

// The deposits of an annuity (ADEPOSIT.Amount).
db::Currency SumProductDetail(db::Database &clientData, int clientId, int dependentId, int seq);
// The shares a stock or fund holding holds (its transactions as the holding counts them).
double SumHoldingShares(db::Database &clientData, int clientId, int dependentId, int seq);
// The units and values of a variable contract's sub-accounts (VANNSA or VLIFESA by the account
// number).
double SumSubAccountUnits(db::Database &clientData, ProductDatesKind kind, const QString &number);
db::Currency SumSubAccountValues(db::Database &clientData, ProductDatesKind kind, const QString &number);

} // namespace reports
