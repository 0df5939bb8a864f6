#pragma once

// The value rules of a stock or fund holding, written once for every caller: the stock editor and
// its transaction dialogs, the global updates of prices and distributions, and the fund-data
// imports. A holding is worth its current share price times the shares it holds; the share total
// counts purchases and sales always and a declared distribution only when it was reinvested
// (CountsInStockTotals). Where a Part says a value is 0 "when it cannot be computed", the divisor
// is tested before dividing.
//
//   StockValues v = ...the holding's row...;
//   const double shares = products::StockShareTotal(dbPELK, key);
//   products::ApplyDeposit(v, depositDate, sharePrice, shares);   // "Update the Current Value ...?" Yes

#include <optional>

#include <QDate>
#include <QHash>
#include <QString>

#include "platform/db/currency.h"
#include "products/core/productrules.h"

namespace db {
class Database;
}

namespace products {

// An empty date is earlier than every date: a holding that never had a price date takes the first
// one it is given.
bool IsLaterDate(const QDate &date, const QDate &than);

// ---- the share total -------------------------------------------------------------------------

// A stock or fund holding among all of them: its person and its SequenceNo.
struct HoldingNumber
{
    int ClientID = 0;
    int DependentID = 0;
    int Seq = 0;

    friend bool operator==(const HoldingNumber &, const HoldingNumber &) = default;
};
inline size_t qHash(const HoldingNumber &h, size_t seed = 0) noexcept
{
    return qHashMulti(seed, h.ClientID, h.DependentID, h.Seq);
}

// The totals of one holding over its SDEPOSIT rows, counted by CountsInStockTotals; with a valid
// `before`, only the rows dated earlier than it (the shares held on the eve of a distribution).
StockTotals ReadStockTotals(db::Database &dbPELK, const ProductKey &holding, const QDate &before = {});
double StockShareTotal(db::Database &dbPELK, const ProductKey &holding, const QDate &before = {});

// The totals of every holding of a company and product type (the names exactly as stored), read in
// one pass over their transactions, by the holding's person and SequenceNo; a holding without
// transactions has no entry. For work over many holdings, where a read per holding would cost
// more than the work itself.
QHash<HoldingNumber, StockTotals> ReadStockTotalsOf(db::Database &dbPELK, const QString &company,
                                                    const QString &productType);

// ---- transactions ----------------------------------------------------------------------------

// The shares a trade amount buys at a share price (a redemption's negative amount gives negative
// shares); 0 when the price is 0.
double DepositShares(db::Currency tradeAmount, double sharePrice);

// A declared dividend or capital gain of `amountPerShare` on `shareBalance` shares: the shares the
// money buys at `price` (0 when the price is 0), and the money reinvested (0 when it is paid out).
double DistributionShares(double amountPerShare, double shareBalance, double price);
db::Currency DistributionContribution(double amountPerShare, double shareBalance, bool reinvest);

// What the transaction list shows of a distribution: its amount per share (a capital gain's when
// it has one, else a dividend's), and "Yes" or "No" for its reinvestment (RICG for a capital gain,
// RID for a dividend); an empty text for a row that is no distribution.
double DistributionAmount(double dividendAmt, double gainAmt);
QString ReinvestedText(double dividendAmt, double gainAmt, bool rid, bool ricg);

// ---- the holding's stored values -------------------------------------------------------------

struct StockValues
{
    double CurrentPrice = 0;
    QDate CPAsOf;
    QDate AsOf;
    db::Currency CurrentValue;
};

// A purchase or redemption was stored and the user asked for the values to follow: a trade newer
// than the price date (or a holding without a price) sets the price and its date; a trade newer
// than the value date moves that date; the value becomes the balance at the price in force.
void ApplyDeposit(StockValues &values, const QDate &tradeDate, double sharePrice, double totalShares);

// A distribution was stored: the value becomes the balance, and a distribution newer than the value
// date moves that date.
void ApplyDistribution(StockValues &values, const QDate &distributionDate, double totalShares);

// A transaction was deleted (or the value is asked for anew): the value becomes the balance.
void ApplyBalance(StockValues &values, double totalShares);

// ---- saving a holding ------------------------------------------------------------------------

// The key by which a holding's balance history and the fund-data import find it.
struct HoldingKey
{
    QString Number;
    QString Cusip;
    QString FundCode;

    bool hasFund() const { return !Cusip.isEmpty() && !FundCode.isEmpty(); }
    friend bool operator==(const HoldingKey &, const HoldingKey &) = default;
};

// The holdings other than `self` that carry `key` (Number, CUSIP and fund code alike), among
// every person's.
qint64 CountOtherHoldings(db::Database &dbPELK, const HoldingKey &key, const ProductKey &self);

enum class StockSaveOutcome {
    Accept,       // the editor closes with OK
    NeedsNumber,  // "An account number must be entered"
    Duplicate,    // "Duplicate Account Key(s) Entered"
};

struct StockSaveDecision
{
    StockSaveOutcome outcome = StockSaveOutcome::Accept;
    // For a new holding: the "Mutual Fund" flag it is saved with (nullopt: left as it is)...
    std::optional<bool> MutualFund;
    // ...and whether it is no longer kept by the fund-data import.
    bool ClearVyk = false;
    // The balance history moves from the old key to the new one.
    bool CarryHistory = false;
};

// What Save does with a holding being edited: `isNew` for a holding not stored before,
// `keyChanged` when its number, CUSIP or fund code were changed since it was opened, `symbol` its
// quote symbol. Counts in `dbPELK`; changes nothing.
StockSaveDecision CheckStockSave(db::Database &dbPELK, bool isNew, bool keyChanged, const HoldingKey &key,
                                 const QString &symbol, const ProductKey &self);

// Moves the balance history of the product (its kind, person key and `from` key) to the `to` key,
// in one statement. Returns the rows moved.
qint64 CarryBalanceHistory(db::Database &dbPELK, const ProductKey &product, const HoldingKey &from, const HoldingKey &to);

} // namespace products
