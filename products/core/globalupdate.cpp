/*
 * Changes many products in one run. The rate, price, distribution and unit value runs share one
 * shape: open a transaction, read the chosen rows into a list, change them one by one, ask the
 * progress callback after each, and commit at the end; a cancelled run returns before that commit.
 * A database error ends a rate or price run, while distributions and unit values count it against
 * the one row and go on. Changes to a stock holding's price and value go through
 * writeHoldingValue. The investment class is set by a single UPDATE instead.
 */
#include "products/core/globalupdate.h"

#include <QVariantMap>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "products/core/stockrules.h"
#include "products/core/variablerules.h"
#include "shell/schema/codedvalues.h"

namespace products {

namespace {

// The widths of the columns the target is compared with: a longer choice could never match.
constexpr int CompanyWidth = 40;
constexpr int ProductTypeWidth = 25;

// Tested only by the unit value run; the other runs take a product whatever its status.
const QString ActiveStatus = QStringLiteral("A");

// Used by the selects, the updates and the history rows alike, so that they all work with the same
// cut names.
QVariantMap targetParams(const GlobalTarget &target)
{
    return {{QStringLiteral("Company"), target.Company.left(CompanyWidth)},
            {QStringLiteral("ProductType"), target.ProductType.left(ProductTypeWidth)}};
}

QVariantMap keyParams(const ProductKey &key)
{
    return {{QStringLiteral("ClientID"), key.ClientID},
            {QStringLiteral("DependentID"), key.DependentID},
            {QStringLiteral("SequenceNo"), key.Seq}};
}

// An invalid date goes in as an empty QVariant, that is as null.
QVariant dateParam(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// The condition for exactly one product. Its three placeholders are the ones keyParams fills, so
// the two have to change together.
const QString OfProduct = QStringLiteral("ClientID = :ClientID AND DependentID = :DependentID AND SequenceNo = :SequenceNo");

// One stock or fund holding as a run reads it.
struct HoldingRow
{
    ProductKey key;
    double CurrentPrice = 0;
    // The date of the holding's value. The date of its price is another column, CPAsOf, which is
    // written but not read here.
    QDate AsOf;
    bool IsVyk = false;
    QString Status;
    // DDO decides whether a dividend is reinvested, CGDO whether a capital gain is; see
    // DistributionPostingFor.
    QString DDO;
    QString CGDO;
};

// A row of HoldingColumns.
HoldingRow holdingOf(db::Query &q)
{
    // The fields are read by position. The kind is not among them, since rows of STOCK can only be
    // stock holdings.
    HoldingRow h;
    h.key = {q.field(0).asInteger(), q.field(1).asInteger(), ProductKind::Stock, q.field(2).asInteger()};
    h.CurrentPrice = q.field(3).asFloat();
    h.AsOf = q.field(4).asDate();
    h.IsVyk = q.field(5).asBoolean();
    h.Status = q.field(6).asString();
    h.DDO = q.field(7).asString();
    h.CGDO = q.field(8).asString();
    return h;
}

// The order is a contract with holdingOf: a column put in the middle would shift the positions it
// reads. New ones belong at the end.
const QString HoldingColumns =
    QStringLiteral("ClientID, DependentID, SequenceNo, CurrentPrice, AsOf, IsVyk, Status, DDO, CGDO");

// The holdings of the target in key order.
QList<HoldingRow> targetHoldings(db::Database &db, const GlobalTarget &target)
{
    // The rows are read out completely before a run changes the first one, which also gives the
    // total that the progress callback needs.
    db::Query q(db, QStringLiteral("SELECT %1 FROM STOCK WHERE Company = :Company AND ProductType = :ProductType "
                                   "ORDER BY ClientID, DependentID, SequenceNo")
                        .arg(HoldingColumns));
    q.setParams(targetParams(target));
    QList<HoldingRow> out;
    q.forEachRow([&] { out.append(holdingOf(q)); });
    return out;
}

// The holding's value at `price` from its share `totals`, its value date moved to `valueDate` when
// that is later; with a valid `priceDate` the price and its date are written too. A holding without
// transactions keeps the value it has: there is nothing to count.
void writeHoldingValue(db::Database &db, const HoldingRow &h, double price, const QDate &priceDate,
                       const QDate &valueDate, const StockTotals &totals)
{
    static const QString priceAndValue = QStringLiteral(
        "UPDATE STOCK SET CurrentPrice = :Price, CPAsOf = :PriceDate, CurrentValue = :Value, AsOf = :AsOf WHERE ") + OfProduct;
    static const QString priceAlone =
        QStringLiteral("UPDATE STOCK SET CurrentPrice = :Price, CPAsOf = :PriceDate WHERE ") + OfProduct;
    static const QString valueAlone =
        QStringLiteral("UPDATE STOCK SET CurrentValue = :Value, AsOf = :AsOf WHERE ") + OfProduct;
    // An invalid priceDate means that the price is not new. It then serves only to work out the
    // value, as when a distribution is posted.
    const bool newPrice = priceDate.isValid();
    const bool newValue = totals.Rows > 0;
    if (!newPrice && !newValue)
        return;
    QVariantMap params = keyParams(h.key);
    if (newPrice) {
        params.insert(QStringLiteral("Price"), price);
        params.insert(QStringLiteral("PriceDate"), priceDate);
    }
    if (newValue) {
        // Starts from the holding's own value date, so that the date can only move forward. With a
        // value dated 10 March, a run for 5 March writes the new value but leaves 10 March
        // standing; a run for 12 March moves it.
        StockValues values;
        values.CurrentPrice = price;
        values.AsOf = h.AsOf;
        ApplyBalance(values, totals.TotalShares);
        if (IsLaterDate(valueDate, values.AsOf))
            values.AsOf = valueDate;
        params.insert(QStringLiteral("Value"), QVariant::fromValue(values.CurrentValue));
        params.insert(QStringLiteral("AsOf"), dateParam(values.AsOf));
    }
    // The case of neither a new price nor a new value has returned above, so the last choice is
    // always the value alone. Separate statements keep a run from touching the columns it has
    // nothing new for.
    db.execute(newPrice && newValue ? priceAndValue : newPrice ? priceAlone : valueAlone, params);
}

// Appends the history row of a rate or price change. Its key is the date, the time of day and the
// product type: a second change of the same product type within the same second (another
// company's) takes the next free second instead of failing the whole run.
void appendHistory(db::Database &db, const QString &table, const GlobalTarget &target, const QString &valueColumn,
                   double value, const QDate &date, QTime time)
{
    const QVariantMap t = targetParams(target);
    // Milliseconds are dropped so that the search below compares and steps in whole seconds.
    time = QTime(time.hour(), time.minute(), time.second());
    const QString taken = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PriceChangeDate = :Date AND "
                                         "PriceChangeTime = :Time AND ProductType = :ProductType")
                              .arg(table);
    // The limit is the number of seconds in a day. If 14:30:05 is taken for this product type,
    // 14:30:06 is tried next; after 23:59:59 addSecs() wraps to 00:00:00 while the date stays, so
    // each second of the day is tried once at most.
    for (int tries = 0; tries < 24 * 60 * 60; ++tries) {
        const QVariantMap key = {{QStringLiteral("Date"), date},
                                 {QStringLiteral("Time"), time},
                                 {QStringLiteral("ProductType"), t.value(QStringLiteral("ProductType"))}};
        if (db.scalar(taken, key).toLongLong() == 0)
            break;
        time = time.addSecs(1);
    }
    // Company and ProductType are already in this map, cut to the column widths; the other values
    // join them.
    QVariantMap params = t;
    params.insert(QStringLiteral("Date"), date);
    params.insert(QStringLiteral("Time"), time);
    params.insert(QStringLiteral("Value"), value);
    // SPHIST has one column more, StockName. The column list and the value list must both grow at
    // the same place, just before the company, or the values would land in the wrong columns.
    const bool stock = table == QLatin1String("SPHIST");
    db.execute(QStringLiteral("INSERT INTO %1 (PriceChangeDate, PriceChangeTime, ProductType, %2Company, %3) "
                              "VALUES (:Date, :Time, :ProductType, %4:Company, :Value)")
                   .arg(table, stock ? QStringLiteral("StockName, ") : QString(), valueColumn,
                        stock ? QStringLiteral("'', ") : QString()),
               params);
}

// Asks the caller whether to go on; a run without a progress callback always goes on.
bool goOn(const RunProgress &progress, qint64 done, qint64 total)
{
    // A callback that returns false stops the run.
    return !progress || progress(done, total);
}

GlobalRunResult cancelled()
{
    // A fresh result is returned instead of the run's own, because its counts would speak of
    // changes that were never committed.
    GlobalRunResult r;
    r.Cancelled = true;
    return r;
}

} // namespace

QString RunSummaryText(const GlobalRunResult &result)
{
    // For 12 updated and 1 failed this gives "12 Update" and "1 Failed" with a carriage return
    // between them. Code that splits the text must look for \r, not \n.
    return QStringLiteral("%1 Update\r%2 Failed").arg(result.Updated).arg(result.Failed);
}

// ---- rates and prices ------------------------------------------------------------------------

GlobalRunResult UpdateAnnuityRates(db::Database &db, const GlobalTarget &target, double rate, const QDate &date,
                                   const QTime &time, const RunProgress &progress)
{
    // Covers the updates and the history row together. Nothing in the loop catches an error, so a
    // failing update leaves the function before the commit.
    db::Transaction tx(db);
    // The keys are collected first, and the inner block ends the query before the updates begin.
    QList<ProductKey> keys;
    {
        db::Query q(db, QStringLiteral("SELECT ClientID, DependentID, SequenceNo FROM ANNUITY WHERE Company = :Company "
                                       "AND ProductType = :ProductType ORDER BY ClientID, DependentID, SequenceNo"));
        q.setParams(targetParams(target));
        q.open();
        for (q.first(); !q.eof(); q.next())
            keys.append({q.field(ANNUITY::ClientID).asInteger(), q.field(ANNUITY::DependentID).asInteger(),
                         ProductKind::Annuity, q.field(ANNUITY::SequenceNo).asInteger()});
    }
    GlobalRunResult r;
    const qint64 total = keys.size();
    for (const ProductKey &key : std::as_const(keys)) {
        QVariantMap params = keyParams(key);
        params.insert(QStringLiteral("Rate"), rate);
        db.execute(QStringLiteral("UPDATE ANNUITY SET CurrentRate = :Rate WHERE %1").arg(OfProduct), params);
        ++r.Updated;
        // The question is asked after the last row as well, so a run can still be cancelled when
        // each annuity has been written.
        if (!goOn(progress, r.Updated, total))
            return cancelled();
    }
    // One row per run, not per annuity, and it is written even when no annuity matched the target.
    appendHistory(db, QStringLiteral("ARHIST"), target, QStringLiteral("Rate"), rate, date, time);
    tx.commit();
    return r;
}

GlobalRunResult UpdateStockPrices(db::Database &db, const GlobalTarget &target, double price, const QDate &date,
                                  const QTime &time, const RunProgress &progress)
{
    db::Transaction tx(db);
    const QList<HoldingRow> holdings = targetHoldings(db, target);
    // The share totals of all of them in one read: a read per holding would cost more than its
    // update.
    const QVariantMap t = targetParams(target);
    // Read with the same cut names as targetHoldings, so that both reads choose by the same
    // company and product type.
    const QHash<HoldingNumber, StockTotals> totals =
        ReadStockTotalsOf(db, t.value(QStringLiteral("Company")).toString(), t.value(QStringLiteral("ProductType")).toString());
    GlobalRunResult r;
    const qint64 total = holdings.size();
    for (const HoldingRow &h : holdings) {
        // The date is passed twice, as the date of the price and as the date of the value. A
        // holding missing from the totals gets a default StockTotals; its price is written all the
        // same.
        writeHoldingValue(db, h, price, date, date, totals.value({h.key.ClientID, h.key.DependentID, h.key.Seq}));
        ++r.Updated;
        if (!goOn(progress, r.Updated, total))
            return cancelled();
    }
    appendHistory(db, QStringLiteral("SPHIST"), target, QStringLiteral("Price"), price, date, time);
    tx.commit();
    return r;
}

// ---- distributions ---------------------------------------------------------------------------

DistributionPosting DistributionPostingFor(DistributionType type, const QString &option, db::Currency amount,
                                           double price)
{
    const bool gain = type == DistributionType::CapitalGain;
    DistributionPosting p;
    p.Amount = amount;
    // Only an exact match with DoNotReinvest pays the distribution out. Any other option, one
    // never filled in included, counts as reinvested.
    p.Reinvested = option != QLatin1String(schema::DoNotReinvest.data(), qsizetype(schema::DoNotReinvest.size()));
    if (!p.Reinvested) {
        // A paid-out distribution has the same code for dividends and gains, whatever the sign of
        // the amount; only the description tells them apart. It returns before any shares are
        // worked out.
        p.TxType = QStringLiteral("098");
        p.Description = gain ? QStringLiteral("Global Update CG not reinvested")
                             : QStringLiteral("Global Update Dividend not reinvested");
        return p;
    }
    // The price must be above 0 here. PostDistributions ensures that by passing over holdings
    // without one.
    p.Shares = DepositShares(amount, price);
    // The sign picks the code of the pair: a dividend of 25.00 is posted as 064 and one of -25.00
    // as 065, a gain likewise as 069 or 068.
    const bool negative = amount < db::Currency();
    if (gain) {
        p.TxType = negative ? QStringLiteral("068") : QStringLiteral("069");
        p.Description = QStringLiteral("Global Update Capital Gain");
    } else {
        p.TxType = negative ? QStringLiteral("065") : QStringLiteral("064");
        p.Description = QStringLiteral("Global Update Dividend");
    }
    return p;
}

// For a distribution on 31 March the limit passed on is 1 April, so shares bought on the 31st earn
// it too.
db::Currency DistributionAmountOn(db::Database &db, const ProductKey &holding, double perShare, const QDate &date)
{
    // The share total counts the transactions dated before its limit: the day after the
    // distribution's date takes in those of the day itself.
    const double shares = StockShareTotal(db, holding, date.addDays(1));
    return DistributionContribution(perShare, shares, true);
}

GlobalRunResult PostDistributions(db::Database &db, const GlobalTarget &target, DistributionType type,
                                  double perShare, const QDate &date, const RunProgress &progress,
                                  const std::function<void(const ProductKey &, const db::Error &)> &onError)
{
    const bool gain = type == DistributionType::CapitalGain;
    db::Transaction tx(db);
    const QList<HoldingRow> holdings = targetHoldings(db, target);
    GlobalRunResult r;
    const qint64 total = holdings.size();
    // Counts the holdings looked at, including those passed over, so progress reaches the total
    // even when fewer are updated.
    qint64 done = 0;
    for (const HoldingRow &h : holdings) {
        // A holding without a price cannot reinvest; one kept by the fund-data import gets its
        // distributions from the fund company's own files.
        if (h.CurrentPrice > 0 && !h.IsVyk) {
            try {
                // A transaction inside the run's own. If an error leaves this block, the deposit
                // and the new value of this one holding go together, and the run continues with
                // the next.
                db::Transaction row(db);
                const db::Currency amount = DistributionAmountOn(db, h.key, perShare, date);
                // A holding that earns nothing gets no transaction and is counted neither as
                // updated nor as failed.
                if (!amount.isZero()) {
                    const DistributionPosting p = DistributionPostingFor(type, gain ? h.CGDO : h.DDO, amount, h.CurrentPrice);
                    QVariantMap params = keyParams(h.key);
                    params.insert(QStringLiteral("Date"), date);
                    params.insert(QStringLiteral("Amount"), QVariant::fromValue(p.Amount));
                    params.insert(QStringLiteral("Price"), h.CurrentPrice);
                    params.insert(QStringLiteral("Shares"), p.Shares);
                    // Money paid out buys no shares, so its cost basis stays null.
                    params.insert(QStringLiteral("CostBasis"), p.Reinvested ? QVariant::fromValue(p.Amount) : QVariant());
                    params.insert(QStringLiteral("TxType"), p.TxType);
                    params.insert(QStringLiteral("Description"), p.Description);
                    // The reinvestment flags say what happened to this distribution, as the
                    // holding's own distribution dialog writes them: a paid-out one is left out
                    // of the share total and shows as not reinvested.
                    params.insert(QStringLiteral("RID"), !gain && p.Reinvested);
                    params.insert(QStringLiteral("RICG"), gain && p.Reinvested);
                    // The amount per share goes into the column of its own type, and the other one
                    // is set to 0.
                    params.insert(QStringLiteral("DividendAmt"), gain ? 0.0 : perShare);
                    params.insert(QStringLiteral("DividendCGAmt"), gain ? perShare : 0.0);
                    db.execute(QStringLiteral(
                                   "INSERT INTO SDEPOSIT (ClientID, DependentID, SequenceNo, DepositDate, "
                                   "InitialContribution, InitialSharePrice, Shares, CostBasis, TxType, Description, RID, "
                                   "RICG, Declared, DividendAmt, DividendCGAmt) VALUES (:ClientID, :DependentID, "
                                   ":SequenceNo, :Date, :Amount, :Price, :Shares, :CostBasis, :TxType, :Description, "
                                   ":RID, :RICG, 1, :DividendAmt, :DividendCGAmt)"),
                               params);
                    // Has to follow the insert: the totals are read again so that they include the
                    // deposit just posted. The empty price date leaves the price and its date
                    // alone.
                    writeHoldingValue(db, h, h.CurrentPrice, {}, date, ReadStockTotals(db, h.key));
                    row.commit();
                    // Counted only after the commit, so that a failing commit ends up in the catch
                    // and counts once, as failed.
                    ++r.Updated;
                }
            } catch (const db::Error &e) {
                // Only database errors are held back here; any other exception ends the whole run.
                // The callback is optional and learns which holding failed and why.
                ++r.Failed;
                if (onError)
                    onError(h.key, e);
            }
        }
        if (!goOn(progress, ++done, total))
            return cancelled();
    }
    // Keeps the holdings that went well even if others failed.
    tx.commit();
    return r;
}

// ---- investment classes --------------------------------------------------------------------

qint64 UpdateInvestmentClass(db::Database &db, ClassCategory category, const QString &investmentClass,
                             const GlobalTarget &target)
{
    // This function opens no transaction and asks no progress callback, and it returns what
    // execute reports for its one statement.
    QVariantMap params = targetParams(target);
    params.insert(QStringLiteral("IClass"), investmentClass);
    switch (category) {
    case ClassCategory::Annuity:
        return db.execute(QStringLiteral("UPDATE ANNUITY SET IClass = :IClass WHERE Company = :Company AND "
                                         "ProductType = :ProductType"),
                          params);
    case ClassCategory::Stock:
        return db.execute(QStringLiteral("UPDATE STOCK SET IClass = :IClass WHERE Company = :Company AND "
                                         "ProductType = :ProductType"),
                          params);
    case ClassCategory::VariableAnnuity:
    case ClassCategory::VariableLife:
        // A sub-account carries no company of its own: its product type alone chooses it.
        params.remove(QStringLiteral("Company"));
        // The parameter was removed together with its condition, because this statement has no
        // :Company to bind it to.
        return db.execute(QStringLiteral("UPDATE %1 SET IClass = :IClass WHERE ProductType = :ProductType")
                              .arg(category == ClassCategory::VariableAnnuity ? QStringLiteral("VANNSA")
                                                                              : QStringLiteral("VLIFESA")),
                          params);
    }
    // Reached only by a value outside the four categories.
    return 0;
}

// ---- unit values of one fund -------------------------------------------------------------------

FundRows SelectFundRows(FundCategory category, const FundSelection &fund, const QStringList &columns)
{
    // Only the statement and its parameters are put together here; the caller runs them.
    FundRows out;
    const QString table = category == FundCategory::Stock           ? QStringLiteral("STOCK")
                          : category == FundCategory::VariableAnnuity ? QStringLiteral("VANNSA")
                                                                      : QStringLiteral("VLIFESA");
    const QString order = category == FundCategory::Stock ? QStringLiteral("ClientID, DependentID, SequenceNo")
                                                          : QStringLiteral("Number, CUSIP, FundCode");
    QString where;
    if (fund.BySymbol) {
        // UpdateUnitValues calls this outside its catch for single rows, so the error reaches its
        // caller and is not counted as a failed row.
        if (category == FundCategory::VariableLife)
            throw db::InvalidValueError(QStringLiteral("Variable life sub-accounts carry no quote symbol"));
        where = QStringLiteral("QSymbol = :Symbol");
        out.Params.insert(QStringLiteral("Symbol"), fund.Symbol);
    } else {
        // Fund-data files write CUSIPs in either case; the fund is the same.
        where = QStringLiteral("CUSIP = :Cusip COLLATE NOCASE AND FundCode = :FundCode COLLATE NOCASE");
        out.Params.insert(QStringLiteral("Cusip"), fund.Cusip);
        out.Params.insert(QStringLiteral("FundCode"), fund.FundCode);
    }
    // The column names are pasted into the statement, while the fund's values travel as
    // parameters. `columns` must therefore hold plain column names and never text typed by a user.
    out.Sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                  .arg(columns.join(QStringLiteral(", ")), table, where, order);
    return out;
}

GlobalRunResult UpdateUnitValues(db::Database &db, FundCategory category, const FundSelection &fund, double unitValue,
                                 const QDate &asOf, const RunProgress &progress)
{
    db::Transaction tx(db);
    GlobalRunResult r;
    // Each row changes within a savepoint of its own: a row that fails is left whole and counted.
    auto one = [&](const std::function<void()> &change) {
        try {
            db::Transaction row(db);
            change();
            row.commit();
            ++r.Updated;
        } catch (const db::Error &) {
            // Only the count remains of the error; unlike PostDistributions, this run has no
            // callback to pass it to.
            ++r.Failed;
        }
    };
    // Stock holdings are finished within this branch, commit included. What follows it deals with
    // sub-accounts only.
    if (category == FundCategory::Stock) {
        const FundRows rows = SelectFundRows(category, fund, HoldingColumns.split(QStringLiteral(", ")));
        db::Query q(db, rows.Sql);
        q.setParams(rows.Params);
        q.open();
        QList<HoldingRow> holdings;
        for (q.first(); !q.eof(); q.next())
            holdings.append(holdingOf(q));
        q.close();
        qint64 done = 0;
        for (const HoldingRow &h : std::as_const(holdings)) {
            // A holding that is not active or is kept by the import is passed over without being
            // counted, though it still moves the progress on. The totals are read one by one,
            // since the read used by UpdateStockPrices chooses by company and product type, not by
            // fund.
            if (!h.IsVyk && h.Status == ActiveStatus)
                one([&] { writeHoldingValue(db, h, unitValue, asOf, asOf, ReadStockTotals(db, h.key)); });
            if (!goOn(progress, ++done, holdings.size()))
                return cancelled();
        }
        tx.commit();
        return r;
    }

    const ProductKind kind =
        category == FundCategory::VariableAnnuity ? ProductKind::VariableAnnuity : ProductKind::VariableLife;
    const VariableTables &t = VariableTablesOf(kind);
    const FundRows rows =
        SelectFundRows(category, fund, {QStringLiteral("Number"), QStringLiteral("CUSIP"), QStringLiteral("FundCode")});
    QList<SubAccountKey> keys;
    {
        // The field names of VANNSA serve for VLIFESA too, because the select names the same three
        // columns for both.
        db::Query q(db, rows.Sql);
        q.setParams(rows.Params);
        q.open();
        for (q.first(); !q.eof(); q.next())
            keys.append({q.field(VANNSA::Number).asString(), q.field(VANNSA::CUSIP).asString(),
                         q.field(VANNSA::FundCode).asString()});
    }
    // The contract a sub-account belongs to, by its number: is it active, and (for annuities) not
    // kept by the fund-data import? A sub-account without a contract is nobody's to update.
    db::Query contract(db, QStringLiteral("SELECT %1 FROM %2 WHERE Number = :Number "
                                          "ORDER BY ClientID, DependentID, SequenceNo LIMIT 1")
                               .arg(t.kind == ProductKind::VariableAnnuity ? QStringLiteral("Status, IsVyk")
                                                                           : QStringLiteral("Status"),
                                    t.contracts));
    qint64 done = 0;
    for (const SubAccountKey &key : std::as_const(keys)) {
        // Stays false when the look-up below throws, so the sub-account is counted as failed once
        // and not tried further.
        bool open = false;
        try {
            // One query object serves the whole loop: it gets the next number, is opened, read and
            // closed. Where contracts share a number, the first by key decides.
            contract.setParam(QStringLiteral("Number"), key.Number);
            contract.open();
            // The order of the tests matters. Status is read only if there is a row, and IsVyk
            // only for annuities, as the select for life contracts does not have that column.
            open = !contract.eof() && contract.field(VANN::Status).asString() == ActiveStatus &&
                   (t.kind != ProductKind::VariableAnnuity || !contract.field(VANN::IsVyk).asBoolean());
            contract.close();
        } catch (const db::Error &) {
            ++r.Failed;
        }
        if (open)
            one([&] {
                std::optional<SubAccountValues> sa = ReadSubAccount(db, t, key);
                // The keys were read before the loop, so the row is looked up afresh. The throw is
                // caught inside `one` and turns a missing row into one failure instead of ending
                // the run.
                if (!sa)
                    throw db::Error(QStringLiteral("The sub-account %1 %2 %3 is gone").arg(key.Number, key.Cusip, key.FundCode));
                // Changes only the values in memory; the write after it is what stores them.
                ApplyUnitValue(*sa, unitValue, asOf);
                WriteSubAccount(db, t, key, *sa);
            });
        if (!goOn(progress, ++done, keys.size()))
            return cancelled();
    }
    tx.commit();
    return r;
}

} // namespace products
