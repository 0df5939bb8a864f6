#pragma once

// The bulk repairs of fund identification in the holdings of the client-data database: the
// company and product type filled from the CUSIP table, one CUSIP and fund code replaced by
// another everywhere, and a CUSIP given to every stock and fund holding of one company and
// product type. Plain functions; the three windows of the download manager's Tools menu call them.
//
// Each run is one transaction: it changes everything it set out to change, or, after a failure
// or the user's cancel, nothing at all. A half-done repair would leave holdings that no longer
// match their own transactions or their siblings, with no way to tell which were done.

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace funddata {

// What the fund-data import writes into Company and ProductType when a CUSIP is missing from the
// CUSIP table.
inline const QString kCusipNotFound = QStringLiteral("Vyk-CUSIP Not Found");

// What a run shows and asks between rows.
struct BulkRunHooks
{
    // The pass in progress (its caption), the row's place in it and its account number; a pass
    // is announced as row 0 before its first row.
    std::function<void(const QString &pass, qint64 row, qint64 rows, const QString &number)> showRow;
    // Polled between rows; true ends the run and takes back everything it changed.
    std::function<bool()> cancelled;
    // A row the run could not change (its message); the run goes on without it.
    std::function<void(const QString &message)> rowFailed;
};

enum class BulkRunResult { Done, Cancelled };

// ---- company and product type from the CUSIP table --------------------------------------------

struct CompanyProductTypeOptions
{
    // Only the fields holding kCusipNotFound are filled (and the variable contracts' too).
    bool notFoundOnly = true;
    // With notFoundOnly off: only empty fields are filled.
    bool unassignedOnly = true;
};

// The captions of the three passes, in their order.
inline const QString kStockPass = QStringLiteral("Stock/Mutual Fund");
inline const QString kVariableAnnuityPass = QStringLiteral("Variable Annuity");
inline const QString kVariableLifePass = QStringLiteral("Variable Life");

// Fills Company and ProductType of STOCK holdings and ProductType of VANNSA and VLIFESA
// sub-accounts (with notFoundOnly, also Company and ProductType of their VANN or VLIFE contract)
// from the CUSIP row of each one's CUSIP and fund code; a holding whose pair is not in the table
// is left alone. Every name written is added to COMPANY or PTYPE. A sub-account that cannot be
// written goes to hooks.rowFailed and the pass goes on; a stock holding that cannot be written
// ends the run (db::Error thrown, nothing changed). The rows changed go to `changed` when given.
BulkRunResult UpdateCompanyProductType(db::Database &dbPELK, const CompanyProductTypeOptions &options,
                                       const BulkRunHooks &hooks = {}, qint64 *changed = nullptr);

// ---- one CUSIP and fund code replaced by another ----------------------------------------------

struct CusipFundPair
{
    QString cusip;
    QString fundCode;
};

// The tables the replacement runs through, in its order.
QStringList CusipReplaceTables();

// Sets CUSIP and FundCode to `to` in every row of CusipReplaceTables() that holds `from` (an empty
// value matches an empty or missing one). Returns the rows changed through `changed` when given.
// hooks.showRow names each table as its turn comes. A database error is thrown (nothing changed).
BulkRunResult ReplaceCusipFund(db::Database &dbPELK, const CusipFundPair &from, const CusipFundPair &to,
                               const BulkRunHooks &hooks = {}, qint64 *changed = nullptr);

// ---- a CUSIP given to the holdings of one company and product type ----------------------------

struct StockCusipAssignment
{
    QString company;
    QString productType;
    QString cusip;
    QString fundCode;
    QString quoteSymbol;
    // Set: the holdings' ProductType becomes this text, which is added to PTYPE.
    std::optional<QString> newProductType;
};

// Sets CUSIP, FundCode and QSymbol (and ProductType when asked) of every STOCK holding whose
// Company and ProductType are the chosen ones. Returns the number of holdings changed. Throws
// db::Error (nothing changed).
qint64 AssignStockCusip(db::Database &dbPELK, const StockCusipAssignment &assignment);

// The ticker "cusip.csv" gives the pair (the CUSIP table does not keep it); empty when the file
// or the pair is missing. Letter case is ignored.
QString TickerOfCusip(const QString &cusipListPath, const QString &cusip, const QString &fundCode);

} // namespace funddata
