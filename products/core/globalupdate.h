#pragma once

// The global updates: many products of every client changed at once. A new interest rate for the
// annuities of one company and product type, a new share price for its stocks and funds (each
// holding's value following), a dividend or capital gain posted into each such holding, the
// investment class of a company's products, and a new unit value for every holding or variable
// sub-account of one fund.
//
// A run is one write transaction. A cancel, or a database error that ends the run, leaves every
// product as it was: no holding keeps a new price beside its old value, and a distribution run
// that was stopped half-way can simply be run again without posting twice into the holdings it
// had reached. Where one product may fail on its own (a distribution, a unit value), its changes
// are undone by a savepoint of their own, it is counted as failed and the run goes on.
//
//   const products::GlobalRunResult r = products::UpdateStockPrices(
//       dbPELK, {company, productType}, 12.5, priceDate, QTime::currentTime(),
//       [&](qint64 done, qint64 total) { progress.setProgress(done, total); return !progress.CancelRequested(); });
//
// Every value comes from the product rules: a holding's shares from the one share total
// (stockrules.h), a sub-account's value from the variable rules (variablerules.h).

#include <functional>

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include "platform/db/currency.h"
#include "products/core/productrules.h"

namespace db {
class Database;
class Error;
}

namespace products {

// The products a run works on: those whose Company and ProductType are exactly these texts
// (letter case counts), cut to the columns' widths.
struct GlobalTarget
{
    QString Company;
    QString ProductType;
};

// Told between products how many are done of how many; false stops the run (nothing changes).
using RunProgress = std::function<bool(qint64 done, qint64 total)>;

struct GlobalRunResult
{
    qint64 Updated = 0;     // products changed
    qint64 Failed = 0;      // products left as they were because of a database error of their own
    bool Cancelled = false; // the user stopped the run: nothing was changed
};

// The text that closes a run: "3 Update", a line break, "0 Failed".
QString RunSummaryText(const GlobalRunResult &result);

// ---- rates and prices --------------------------------------------------------------------------

// Every matching annuity gets the rate; an ARHIST row records it (also when no annuity matched).
GlobalRunResult UpdateAnnuityRates(db::Database &dbPELK, const GlobalTarget &target, double rate, const QDate &date,
                                   const QTime &time, const RunProgress &progress = {});

// Every matching holding gets the price and its date, and a holding with transactions the value
// of its share total at the new price; its value date moves to `date` only when that is later.
// An SPHIST row records the price (also when no holding matched).
GlobalRunResult UpdateStockPrices(db::Database &dbPELK, const GlobalTarget &target, double price, const QDate &date,
                                  const QTime &time, const RunProgress &progress = {});

// ---- distributions ---------------------------------------------------------------------------

enum class DistributionType { Dividend, CapitalGain };

// The SDEPOSIT row a global distribution posts into one holding.
struct DistributionPosting
{
    db::Currency Amount;     // InitialContribution: the distribution's money
    double Shares = 0;       // what it buys at the price (0 when paid out)
    bool Reinvested = false; // a paid-out row sets no CostBasis and counts in no share total
    QString TxType;
    QString Description;
};

// The row for a distribution of `amount` money into a holding whose option for the type (DDO for
// a dividend, CGDO for a capital gain) is `option` ("1": paid out), at the holding's `price`.
DistributionPosting DistributionPostingFor(DistributionType type, const QString &option, db::Currency amount,
                                           double price);

// The money a distribution of `perShare` brings a holding on `date`: the per-share amount times
// the shares held on that day (transactions dated on or before it, counted by the share total).
db::Currency DistributionAmountOn(db::Database &dbPELK, const ProductKey &holding, double perShare, const QDate &date);

// Posts the distribution into every matching holding that has a price above 0, is not kept by the
// fund-data import and has transactions, and whose amount is not 0; the holding's value follows.
// A holding that fails is told to `onError` and left as it was; the walk goes on.
GlobalRunResult PostDistributions(db::Database &dbPELK, const GlobalTarget &target, DistributionType type,
                                  double perShare, const QDate &date, const RunProgress &progress = {},
                                  const std::function<void(const ProductKey &, const db::Error &)> &onError = {});

// ---- investment classes --------------------------------------------------------------------

enum class ClassCategory { Annuity, Stock, VariableAnnuity, VariableLife };

// Sets the class of the category's products of the company and product type in one statement; the
// sub-accounts of variable contracts are chosen by their product type alone. Returns the rows set.
qint64 UpdateInvestmentClass(db::Database &dbPELK, ClassCategory category, const QString &investmentClass,
                             const GlobalTarget &target);

// ---- unit values of one fund -------------------------------------------------------------------

enum class FundCategory { Stock, VariableAnnuity, VariableLife };

// The fund: a CUSIP with its fund number, or a quote symbol (stocks and variable annuities).
struct FundSelection
{
    bool BySymbol = false;
    QString Cusip;
    QString FundCode;
    QString Symbol;
};

// The SQL of the rows of the category that the fund names, with its bound values: the preview
// shows them, the update walks them. `columns` are the columns to read.
struct FundRows
{
    QString Sql;
    QVariantMap Params;
};
FundRows SelectFundRows(FundCategory category, const FundSelection &fund, const QStringList &columns);

// A new unit value for every row of the fund: an active stock holding not kept by the fund-data
// import gets it as its price (its value following as for a price update); an active variable contract's
// sub-account (for annuities, a contract not kept by the import) gets it as its unit value, and a
// variable one holding units is worth them at it (ApplyUnitValue). Other rows are left alone.
GlobalRunResult UpdateUnitValues(db::Database &dbPELK, FundCategory category, const FundSelection &fund,
                                 double unitValue, const QDate &asOf, const RunProgress &progress = {});

} // namespace products
