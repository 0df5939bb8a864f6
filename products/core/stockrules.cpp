/*
 * Computes what a stock or fund holding is worth and decides how an edited holding may be saved.
 * The share total is read from the SDEPOSIT rows, and the Apply functions then turn it into a
 * value on a StockValues the caller holds; they store nothing themselves. CheckStockSave likewise
 * only returns a decision, and when that says CarryHistory, CarryBalanceHistory is the statement
 * that moves the PRBALHST rows to the new key.
 */
#include "products/core/stockrules.h"

#include <QVariantMap>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

namespace products {

bool IsLaterDate(const QDate &date, const QDate &than)
{
    // An empty date is never later, not even than another empty one, so a transaction without a
    // date cannot move a stored date. Equal dates are not later either.
    if (!date.isValid())
        return false;
    return !than.isValid() || date > than;
}

namespace {

// The columns of a transaction that the totals count, read from `q` after `first` columns.
StockDeposit depositOf(db::Query &q, int first)
{
    // Columns are taken by position: both SELECT lists must keep Shares, InitialContribution,
    // Declared, RID, RICG and CostBasis together in this order. ReadStockTotals starts them at 0,
    // ReadStockTotalsOf at 3, after the holding's key.
    StockDeposit d;
    d.Shares = q.field(first).asFloat();
    d.InitialContribution = q.field(first + 1).asCurrency();
    d.Declared = q.field(first + 2).asBoolean();
    d.RID = q.field(first + 3).asBoolean();
    d.RICG = q.field(first + 4).asBoolean();
    d.CostBasis = q.field(first + 5).asCurrency();
    return d;
}

} // namespace

StockTotals ReadStockTotals(db::Database &db, const ProductKey &holding, const QDate &before)
{
    QString sql = QStringLiteral("SELECT Shares, InitialContribution, Declared, RID, RICG, CostBasis FROM SDEPOSIT "
                                 "WHERE ClientID = :ClientID AND DependentID = :DependentID AND SequenceNo = :SequenceNo");
    // The comparison is strict, so shares bought on the day of `before` are left out, and so are
    // rows whose DepositDate is NULL. The parameter is bound below under the same test, since
    // :Before exists only when this clause was added.
    if (before.isValid())
        sql += QStringLiteral(" AND DepositDate < :Before");
    db::Query q(db);
    q.setSql(sql);
    q.setParam(QStringLiteral("ClientID"), holding.ClientID);
    q.setParam(QStringLiteral("DependentID"), holding.DependentID);
    q.setParam(QStringLiteral("SequenceNo"), holding.Seq);
    if (before.isValid())
        q.setParam(QStringLiteral("Before"), before);
    q.open();
    StockTotals totals;
    for (q.first(); !q.eof(); q.next())
        totals.add(depositOf(q, 0));
    return totals;
}

QHash<HoldingNumber, StockTotals> ReadStockTotalsOf(db::Database &db, const QString &company, const QString &productType)
{
    db::Query q(db, QStringLiteral("SELECT d.ClientID, d.DependentID, d.SequenceNo, d.Shares, d.InitialContribution, "
                                   "d.Declared, d.RID, d.RICG, d.CostBasis FROM STOCK s JOIN SDEPOSIT d ON d.ClientID = s.ClientID "
                                   "AND d.DependentID = s.DependentID AND d.SequenceNo = s.SequenceNo "
                                   "WHERE s.Company = :Company AND s.ProductType = :ProductType"));
    q.setParam(QStringLiteral("Company"), company);
    q.setParam(QStringLiteral("ProductType"), productType);
    QHash<HoldingNumber, StockTotals> out;
    q.forEachRow([&] {
        // The first row of a holding creates its entry with zero totals, and later rows add to it,
        // so the rows of one holding need not come together.
        out[{q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger()}].add(depositOf(q, 3));
    });
    return out;
}

double StockShareTotal(db::Database &db, const ProductKey &holding, const QDate &before)
{
    return ReadStockTotals(db, holding, before).TotalShares;
}

double DepositShares(db::Currency tradeAmount, double sharePrice)
{
    if (sharePrice == 0)
        return 0;
    // A trade of 250.00 at 12.50 gives 20 shares, and -250.00 gives -20. The quotient is not
    // rounded here.
    return tradeAmount.toDouble() / sharePrice;
}

double DistributionShares(double amountPerShare, double shareBalance, double price)
{
    if (price == 0)
        return 0;
    // A dividend of 0.50 on 100 shares is 50.00, which buys 2 shares at a price of 25.
    return amountPerShare * shareBalance / price;
}

db::Currency DistributionContribution(double amountPerShare, double shareBalance, bool reinvest)
{
    return reinvest ? db::Currency::fromDouble(amountPerShare * shareBalance) : db::Currency();
}

double DistributionAmount(double dividendAmt, double gainAmt)
{
    // A row that carries both amounts is shown as a capital gain; ReinvestedText tests the gain
    // first too, so that both columns speak of the same distribution.
    return gainAmt != 0 ? gainAmt : dividendAmt;
}

QString ReinvestedText(double dividendAmt, double gainAmt, bool rid, bool ricg)
{
    if (gainAmt != 0)
        return ricg ? QStringLiteral("Yes") : QStringLiteral("No");
    if (dividendAmt != 0)
        return rid ? QStringLiteral("Yes") : QStringLiteral("No");
    return {};
}

void ApplyDeposit(StockValues &v, const QDate &tradeDate, double sharePrice, double totalShares)
{
    // The price and the value have separate dates, because an older trade may still change the
    // share total without changing the price. With a price of 10 dated 10 March, a trade of 5
    // March at 12 leaves the price at 10, and 100 shares are worth 1000.
    if (IsLaterDate(tradeDate, v.CPAsOf) || v.CurrentPrice == 0) {
        v.CurrentPrice = sharePrice;
        v.CPAsOf = tradeDate;
    }
    if (IsLaterDate(tradeDate, v.AsOf))
        v.AsOf = tradeDate;
    // Must come last: the balance uses CurrentPrice, which may just have been replaced.
    // `totalShares` has to include the stored trade already.
    ApplyBalance(v, totalShares);
}

void ApplyDistribution(StockValues &v, const QDate &distributionDate, double totalShares)
{
    // A distribution brings no new price, so the balance is taken at the one already stored, and
    // CPAsOf stays as it is.
    ApplyBalance(v, totalShares);
    if (IsLaterDate(distributionDate, v.AsOf))
        v.AsOf = distributionDate;
}

void ApplyBalance(StockValues &v, double totalShares)
{
    v.CurrentValue = StockBalance(v.CurrentPrice, totalShares);
}

qint64 CountOtherHoldings(db::Database &db, const HoldingKey &key, const ProductKey &self)
{
    // A column stored as NULL compares like an empty text. The holding itself is left out by
    // person and SequenceNo, so saving it under its own key does not count as a duplicate.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM STOCK WHERE IFNULL(Number, '') = :Number AND IFNULL(CUSIP, '') = :Cusip AND "
                               "IFNULL(FundCode, '') = :FundCode AND NOT (ClientID = :ClientID AND DependentID = :DependentID "
                               "AND SequenceNo = :SequenceNo)"),
                {{QStringLiteral("Number"), key.Number},
                 {QStringLiteral("Cusip"), key.Cusip},
                 {QStringLiteral("FundCode"), key.FundCode},
                 {QStringLiteral("ClientID"), self.ClientID},
                 {QStringLiteral("DependentID"), self.DependentID},
                 {QStringLiteral("SequenceNo"), self.Seq}})
        .toLongLong();
}

StockSaveDecision CheckStockSave(db::Database &db, bool isNew, bool keyChanged, const HoldingKey &key,
                                 const QString &symbol, const ProductKey &self)
{
    StockSaveDecision d;
    if (isNew) {
        if (key.Number.isEmpty()) {
            d.outcome = StockSaveOutcome::NeedsNumber;
            return d;
        }
        // Without both CUSIP and fund code there is no fund key to compare, so no duplicate search
        // is made. If the symbol is empty as well, MutualFund stays unset.
        if (!key.hasFund()) {
            // A holding known by its symbol alone is no fund the import keeps.
            if (!symbol.isEmpty()) {
                d.MutualFund = false;
                d.ClearVyk = true;
            }
            return d;
        }
        if (CountOtherHoldings(db, key, self) > 0) {
            d.outcome = StockSaveOutcome::Duplicate;
            return d;
        }
        d.MutualFund = true;
        return d;
    }
    // An edited holding whose key is unchanged, or whose new key lacks the CUSIP or fund code, is
    // accepted with no history to move.
    if (!keyChanged || !key.hasFund())
        return d;
    // Balance history is kept by the key, not by the person: two holdings under one key would
    // share it.
    if (CountOtherHoldings(db, key, self) > 0) {
        d.outcome = StockSaveOutcome::Duplicate;
        return d;
    }
    // Only asks for the move; the caller needs the key from before the edit to carry it out.
    d.CarryHistory = true;
    return d;
}

qint64 CarryBalanceHistory(db::Database &db, const ProductKey &product, const HoldingKey &from, const HoldingKey &to)
{
    // The same three columns are both filtered and set, hence the separate Old and New parameters.
    // History of this product stored under some other key stays where it is, and 0 is returned
    // when no row carries the `from` key.
    return db.execute(
        QStringLiteral("UPDATE PRBALHST SET Number = :NewNumber, CUSIP = :NewCusip, FundCode = :NewFundCode "
                       "WHERE FileType = :FileType AND ClientID = :ClientID AND DependentID = :DependentID AND "
                       "SequenceNo = :SequenceNo AND IFNULL(Number, '') = :OldNumber AND IFNULL(CUSIP, '') = :OldCusip AND "
                       "IFNULL(FundCode, '') = :OldFundCode"),
        {{QStringLiteral("NewNumber"), to.Number},
         {QStringLiteral("NewCusip"), to.Cusip},
         {QStringLiteral("NewFundCode"), to.FundCode},
         {QStringLiteral("FileType"), int(product.kind)},
         {QStringLiteral("ClientID"), product.ClientID},
         {QStringLiteral("DependentID"), product.DependentID},
         {QStringLiteral("SequenceNo"), product.Seq},
         {QStringLiteral("OldNumber"), from.Number},
         {QStringLiteral("OldCusip"), from.Cusip},
         {QStringLiteral("OldFundCode"), from.FundCode}});
}

} // namespace products
