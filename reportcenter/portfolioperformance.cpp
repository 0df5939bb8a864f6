/*
 * Works out performance figures for holdings over a period and formats them for print. The Read
 * functions fetch plain rows from the client database; the calculations use only the rows they are
 * given and keep no shared state. CalcTotalFunds gives the sum that HoldingLine needs for
 * allocations, HoldingLine gathers the figures of one holding, Totals adds them up, and the
 * portfolio gain and return are worked out afresh from the grand totals. A missing value travels
 * as an empty optional, which the text functions print as "N/A" or as a blank.
 */
#include "reportcenter/portfolioperformance.h"

#include <algorithm>

#include "platform/db/query.h"
#include "platform/report/picture.h"

namespace reportcenter::performance {

namespace {

using db::Currency;

// Balance rows are read without client or sequence number, so account number, CUSIP and fund code
// together identify the holding. The number alone would mix the funds of one account.
bool sameHolding(const BalanceRow &r, const StockRow &h)
{
    return r.Number == h.Number && r.CUSIP == h.CUSIP && r.FundCode == h.FundCode;
}

// A deposit without a date lies in no period.
bool inPeriod(const DepositRow &d, const Period &p) { return d.DepositDate && p.contains(*d.DepositDate); }

// Both distribution amounts missing: a reinvested dividend or capital gain is neither money put
// in nor money taken out.
bool notDistribution(const DepositRow &d) { return !d.DividendAmt && !d.DividendCGAmt; }

// Shares × price as SQL works it out: missing when either is missing.
std::optional<Currency> amount(const DepositRow &d)
{
    if (!d.Shares || !d.InitialSharePrice)
        return std::nullopt;
    return *d.Shares * *d.InitialSharePrice;
}

// The two amounts are kept undivided, so rounding happens once, in Percent::units. Only a zero
// whole is refused here; a negative one passes.
std::optional<Percent> ratio(Currency part, Currency whole)
{
    if (whole.isZero())
        return std::nullopt;
    return Percent{part, whole};
}

// A stored balance of zero is treated like a missing one, so it prints as "N/A" and yields no rate
// of return.
std::optional<Currency> nonZero(const std::optional<Currency> &v)
{
    if (!v || v->isZero())
        return std::nullopt;
    return v;
}

// The rows of the holding in the period, in the order they were read (ascending dates).
std::vector<const BalanceRow *> periodRows(const std::vector<BalanceRow> &history, const StockRow &h, const Period &p)
{
    // The pointers refer into `history`, which must stay unchanged while they are in use.
    std::vector<const BalanceRow *> rows;
    for (const BalanceRow &r : history)
        if (sameHolding(r, h) && p.contains(r.balDate))
            rows.push_back(&r);
    // A stable sort keeps the stored order among rows of one day.
    std::stable_sort(rows.begin(), rows.end(), [](const BalanceRow *a, const BalanceRow *b) { return a->balDate < b->balDate; });
    return rows;
}

// The first row matching the holding and the day decides, even if its price is missing; later rows
// are not tried.
std::optional<Currency> navOn(const std::vector<PriceRow> &prices, const StockRow &h, const QDate &date)
{
    for (const PriceRow &r : prices)
        if (r.CUSIP == h.CUSIP && r.FundCode == h.FundCode && r.PriceDate == date)
            return r.Nav;
    return std::nullopt;
}

// Keeps NULL apart from zero, which the calculations need: a missing dividend amount marks an
// ordinary deposit, while a stored zero does not.
std::optional<Currency> currencyOrNone(const db::Field &f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asCurrency();
}

std::optional<QString> textOrNone(const db::Field &f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asString();
}

} // namespace

// The percentage as an integer with `decimals` implied places. For 2/3 and 0 decimals, 200 / 3 is
// 66 remainder 2, and 2 * 2 >= 3 rounds it up to 67. The whole must not be zero; the functions
// here that build a Percent check that first.
qint64 Percent::units(int decimals) const
{
    qint64 scale = 100; // a ratio of 1 is 100 %
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // At four decimals the scale is 1,000,000, and a large amount times that can overflow 64 bits.
    __int128 num = static_cast<__int128>(part.units()) * scale;
    __int128 den = whole.units();
    // Moves the sign to the numerator, then works on magnitudes, since the remainder test below
    // holds only for non-negative numbers. So -1/8 becomes 100 / 8 = 12 remainder 4, rounds to 13
    // and returns as -13.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    if (negative)
        num = -num;
    __int128 q = num / den;
    if ((num % den) * 2 >= den) // half away from zero
        ++q;
    return static_cast<qint64>(negative ? -q : q);
}

// A holding without an investment class still counts in the total but adds a warning line. The
// class list holds each class once, sorted.
PersonFunds CalcTotalFunds(const QString &searchName, const std::vector<StockRow> &stocks)
{
    PersonFunds out;
    for (const StockRow &s : stocks) {
        out.TotalFunds += s.CurrentValue;
        if (s.IClass.isEmpty())
            out.warnings << QStringLiteral("Investment class unassigned for ") + searchName
                                + QStringLiteral(" Account Number: ") + s.Number + QLatin1Char('\n');
        else if (!out.classes.contains(s.IClass))
            out.classes << s.IClass;
    }
    out.classes.sort();
    return out;
}

std::optional<Percent> Allocation(Currency currentValue, Currency totalFunds)
{
    // A zero or negative total gives no meaningful share, so the allocation stays empty and prints
    // as a blank.
    if (totalFunds <= Currency())
        return std::nullopt;
    return Percent{currentValue, totalFunds};
}

// The balance of the earliest row inside the period, not the last one before it. If that row's
// balance is missing or zero the result is empty; later rows are not tried.
std::optional<Currency> GetStartBalance(const std::vector<BalanceRow> &history, const StockRow &holding, const Period &p)
{
    const auto rows = periodRows(history, holding, p);
    return rows.empty() ? std::nullopt : nonZero(rows.front()->Balance);
}

// The same rule applied to the latest row. With a single row in the period, start and end are the
// same balance.
std::optional<Currency> GetEndBalance(const std::vector<BalanceRow> &history, const StockRow &holding, const Period &p)
{
    const auto rows = periodRows(history, holding, p);
    return rows.empty() ? std::nullopt : nonZero(rows.back()->Balance);
}

// Adds shares × price for rows with positive shares, leaving out type "900": 10 shares at 25 add
// 250. A row lacking a price adds nothing.
Currency GetTotalContributions(const std::vector<DepositRow> &deposits, const Period &p)
{
    Currency sum;
    for (const DepositRow &d : deposits) {
        // A row without a transaction type is not a contribution (the SQL test on it fails).
        if (!d.TxType || *d.TxType == QLatin1String("900") || !d.Shares || *d.Shares <= Currency())
            continue;
        // A dividend amount stored as zero still makes the row a distribution, as only missing
        // amounts pass.
        if (inPeriod(d, p) && notDistribution(d))
            if (auto a = amount(d))
                sum += *a;
    }
    return sum;
}

// Withdrawals are the rows with negative shares, whatever their transaction type. Their dates are
// tested with strictlyContains, where contributions use contains.
Currency GetTotalWithdrawls(const std::vector<DepositRow> &deposits, const Period &p)
{
    Currency sum;
    for (const DepositRow &d : deposits) {
        if (!d.Shares || *d.Shares >= Currency() || !d.DepositDate || !p.strictlyContains(*d.DepositDate))
            continue;
        if (notDistribution(d))
            if (auto a = amount(d))
                sum += *a;
    }
    // The sum is negative, so it is turned round: -4 shares at 25 add -100 and are reported as
    // 100. The gain formulas rely on this sign when they add withdrawals back.
    return -sum;
}

// Takes no period: the cost basis covers all the deposits passed in.
Currency GetCostBasis(const std::vector<DepositRow> &deposits)
{
    Currency sum;
    for (const DepositRow &d : deposits)
        if (d.CostBasis)
            sum += *d.CostBasis;
    return sum;
}

// Sums InitialContribution rather than shares × price. A row with no type code does not equal "0"
// and is left out.
Currency GetDividends(const std::vector<DepositRow> &deposits, const Period &p)
{
    Currency sum;
    for (const DepositRow &d : deposits)
        if (d.DTypeCode == QStringLiteral("0") && inPeriod(d, p) && d.InitialContribution)
            sum += *d.InitialContribution;
    return sum;
}

// True when the period has at least one deposit row and each is priced at exactly 1. A missing
// price compares unequal and so gives false. HoldingLine chooses its formulas by this result.
bool IsMMarket(const std::vector<DepositRow> &deposits, const Period &p)
{
    bool any = false;
    for (const DepositRow &d : deposits) {
        if (!inPeriod(d, p))
            continue;
        any = true;
        if (d.InitialSharePrice != Currency::fromWhole(1))
            return false;
    }
    return any;
}

std::optional<Percent> GetROR(const std::vector<PriceRow> &prices, const StockRow &holding, const Period &p)
{
    // Prices on exactly the two days: a nearer day's price would measure another period.
    const auto startNav = navOn(prices, holding, p.start);
    const auto endNav = navOn(prices, holding, p.end);
    if (!startNav || !endNav)
        return std::nullopt;
    // A price going from 20 to 22 gives 2/20, or 10 %. A start price of zero gives no result.
    return ratio(*endNav - *startNav, *startNav);
}

std::optional<Percent> GetRORNVYK(std::optional<Currency> start, std::optional<Currency> end, Currency contributions,
                                  Currency withdrawals)
{
    // Also guards the dereferences of start and end below.
    if (!nonZero(start) || !nonZero(end))
        return std::nullopt;
    // Start 1000, end 1300, contributions 200 and withdrawals 50 give 150 / 1200, or 12.5 %. New
    // money is taken out of the gain and added to the base.
    return ratio(*end - *start - contributions + withdrawals, *start + contributions);
}

// Dividends as a share of the start balance plus all deposit amounts in the period. Withdrawals
// have negative shares and lower the base, while the dividends themselves raise it: start 990 and
// one dividend of 10 give 10 / 1000, or 1 %.
std::optional<Percent> GetROR2(const std::vector<DepositRow> &deposits, std::optional<Currency> start, const Period &p)
{
    Currency base = start.value_or(Currency());
    Currency dividends;
    for (const DepositRow &d : deposits) {
        if (!inPeriod(d, p))
            continue;
        if (auto a = amount(d)) {
            base += *a;
            if (d.DTypeCode == QStringLiteral("0"))
                dividends += *a;
        }
    }
    if (base <= Currency())
        return std::nullopt;
    return Percent{dividends, base};
}

// Contributions, withdrawals, balances and the money market test come first because the gain and
// percentage below are built from them.
HoldingFigures HoldingLine(const HoldingInput &in, Currency totalFunds, const Period &p, PercentMode mode)
{
    HoldingFigures f;
    f.allocation = Allocation(in.holding.CurrentValue, totalFunds);
    f.contributions = GetTotalContributions(in.deposits, p);
    f.withdrawals = GetTotalWithdrawls(in.deposits, p);
    f.costBasis = GetCostBasis(in.deposits);
    f.beginning = GetStartBalance(in.history, in.holding, p);
    f.ending = GetEndBalance(in.history, in.holding, p);
    f.moneyMarket = IsMMarket(in.deposits, p);
    if (f.moneyMarket) {
        // With deposits priced at 1, the gain is taken from the dividends instead of the change in
        // balance.
        f.gain = GetDividends(in.deposits, p);
        f.percentChange = GetROR2(in.deposits, f.beginning, p);
    } else {
        // A missing balance counts as zero here, though the balance-based percentage stays empty:
        // no beginning, ending 500 and contributions 450 give a gain of 50 beside "N/A".
        f.gain = f.ending.value_or(Currency()) - f.beginning.value_or(Currency()) - f.contributions + f.withdrawals;
        // The return by share price needs both AutoSelect and a holding marked IsVyk; otherwise
        // the balances decide.
        if (mode == PercentMode::AutoSelect && in.holding.IsVyk)
            f.percentChange = GetROR(in.prices, in.holding, p);
        else
            f.percentChange = GetRORNVYK(f.beginning, f.ending, f.contributions, f.withdrawals);
    }
    return f;
}

// Missing balances add zero. Percentages are not summed, since rates on different bases do not add
// up; PortfolioReturn works from the totals instead.
void Totals::add(const HoldingFigures &h)
{
    contributions += h.contributions;
    withdrawals += h.withdrawals;
    costBasis += h.costBasis;
    beginning += h.beginning.value_or(Currency());
    ending += h.ending.value_or(Currency());
    gain += h.gain;
}

void Totals::add(const Totals &t)
{
    contributions += t.contributions;
    withdrawals += t.withdrawals;
    costBasis += t.costBasis;
    beginning += t.beginning;
    ending += t.ending;
    gain += t.gain;
}

// Can differ from the summed `gain` field, because money market holdings enter that field with
// their dividends rather than their change in balance.
Currency PortfolioGain(const Totals &grand)
{
    return grand.ending - grand.beginning - grand.contributions + grand.withdrawals;
}

std::optional<Percent> PortfolioReturn(const Totals &grand)
{
    if (grand.beginning.isZero())
        return std::nullopt;
    // The base can still be zero when contributions cancel the beginning balance; ratio then
    // returns nothing. A return of zero is also dropped below, so an unchanged portfolio has no
    // figure.
    auto r = ratio(PortfolioGain(grand), grand.beginning + grand.contributions);
    if (r && r->isZero())
        return std::nullopt;
    return r;
}

std::vector<StockRow> ReadStocks(db::Database &clientData, int clientId, int dependentId)
{
    // Sorting by class first keeps the holdings of one class together; rowid fixes their order
    // within it.
    db::Query q(clientData, QStringLiteral("SELECT ClientID, DependentID, SequenceNo, ProductType, TxDate, IClass, Number, "
                                           "CUSIP, FundCode, IsVyk, CurrentValue FROM STOCK "
                                           "WHERE ClientID = :C AND DependentID = :D ORDER BY IClass, rowid"));
    q.setParam(QStringLiteral("C"), clientId);
    q.setParam(QStringLiteral("D"), dependentId);
    std::vector<StockRow> rows;
    q.forEachRow([&] {
        StockRow s;
        s.ClientID = q.field(QStringLiteral("ClientID")).asInteger();
        s.DependentID = q.field(QStringLiteral("DependentID")).asInteger();
        s.SequenceNo = q.field(QStringLiteral("SequenceNo")).asInteger();
        s.ProductType = q.field(QStringLiteral("ProductType")).asString();
        s.TxDate = q.field(QStringLiteral("TxDate")).asDate();
        s.IClass = q.field(QStringLiteral("IClass")).asString();
        s.Number = q.field(QStringLiteral("Number")).asString();
        s.CUSIP = q.field(QStringLiteral("CUSIP")).asString();
        s.FundCode = q.field(QStringLiteral("FundCode")).asString();
        s.IsVyk = q.field(QStringLiteral("IsVyk")).asBoolean();
        s.CurrentValue = q.field(QStringLiteral("CurrentValue")).asCurrency();
        rows.push_back(s);
    });
    return rows;
}

std::vector<BalanceRow> ReadBalanceHistory(db::Database &clientData, const Period &p)
{
    // Reads whole years for all accounts; periodRows later narrows the rows to the holding and the
    // exact dates. A period from March 2003 to June 2004 loads all of 2003 and 2004.
    db::Query q(clientData, QStringLiteral("SELECT Number, CUSIP, FundCode, YearNo, MonthNo, DayNo, Balance FROM PRBALHST "
                                           "WHERE FileType = 3 AND YearNo >= :Y1 AND YearNo <= :Y2 "
                                           "ORDER BY YearNo, MonthNo, DayNo"));
    q.setParam(QStringLiteral("Y1"), p.start.year());
    q.setParam(QStringLiteral("Y2"), p.end.year());
    std::vector<BalanceRow> rows;
    q.forEachRow([&] {
        const QDate date(q.field(QStringLiteral("YearNo")).asInteger(), q.field(QStringLiteral("MonthNo")).asInteger(),
                         q.field(QStringLiteral("DayNo")).asInteger());
        // Parts that form no real date, such as 31 February, drop the row; the return leaves only
        // this row's callback.
        if (!date.isValid())
            return;
        rows.push_back(BalanceRow{q.field(QStringLiteral("Number")).asString(), q.field(QStringLiteral("CUSIP")).asString(),
                                  q.field(QStringLiteral("FundCode")).asString(), date,
                                  currencyOrNone(q.field(QStringLiteral("Balance")))});
    });
    return rows;
}

std::vector<DepositRow> ReadDeposits(db::Database &clientData, const StockRow &holding)
{
    // No date filter, because GetCostBasis needs the deposits of all dates. No ordering either, as
    // the calculations do not depend on it.
    db::Query q(clientData, QStringLiteral("SELECT TxType, DepositDate, Shares, InitialSharePrice, DividendAmt, DividendCGAmt, "
                                           "CostBasis, InitialContribution, DTypeCode FROM SDEPOSIT "
                                           "WHERE ClientID = :C AND DependentID = :D AND SequenceNo = :S"));
    q.setParam(QStringLiteral("C"), holding.ClientID);
    q.setParam(QStringLiteral("D"), holding.DependentID);
    q.setParam(QStringLiteral("S"), holding.SequenceNo);
    std::vector<DepositRow> rows;
    q.forEachRow([&] {
        DepositRow d;
        d.TxType = textOrNone(q.field(QStringLiteral("TxType")));
        // Left empty for NULL, which keeps the row out of the dated sums but not out of the cost
        // basis.
        if (!q.field(QStringLiteral("DepositDate")).isNull())
            d.DepositDate = q.field(QStringLiteral("DepositDate")).asDate();
        d.Shares = currencyOrNone(q.field(QStringLiteral("Shares")));
        d.InitialSharePrice = currencyOrNone(q.field(QStringLiteral("InitialSharePrice")));
        d.DividendAmt = currencyOrNone(q.field(QStringLiteral("DividendAmt")));
        d.DividendCGAmt = currencyOrNone(q.field(QStringLiteral("DividendCGAmt")));
        d.CostBasis = currencyOrNone(q.field(QStringLiteral("CostBasis")));
        d.InitialContribution = currencyOrNone(q.field(QStringLiteral("InitialContribution")));
        d.DTypeCode = textOrNone(q.field(QStringLiteral("DTypeCode")));
        rows.push_back(d);
    });
    return rows;
}

std::vector<PriceRow> ReadPrices(db::Database &clientData, const StockRow &holding, const Period &p)
{
    // Only the two end days are fetched, since GetROR accepts no other price.
    db::Query q(clientData, QStringLiteral("SELECT PriceDate, Nav FROM VYKSPHST WHERE CUSIP = :Cusip AND FundCode = :Fund "
                                           "AND (PriceDate = :D1 OR PriceDate = :D2)"));
    q.setParam(QStringLiteral("Cusip"), holding.CUSIP);
    q.setParam(QStringLiteral("Fund"), holding.FundCode);
    q.setParam(QStringLiteral("D1"), p.start);
    q.setParam(QStringLiteral("D2"), p.end);
    std::vector<PriceRow> rows;
    q.forEachRow([&] {
        // The query returns only date and price, so the key navOn compares is filled in from the
        // holding.
        rows.push_back(PriceRow{holding.CUSIP, holding.FundCode, q.field(QStringLiteral("PriceDate")).asDate(),
                                currencyOrNone(q.field(QStringLiteral("Nav")))});
    });
    return rows;
}

QString MoneyText(Currency value) { return report::formatCurrency(QString::fromLatin1(MoneyPattern), value); }

QString BalanceText(const std::optional<Currency> &value)
{
    return value ? MoneyText(*value) : QStringLiteral("N/A");
}

QString AllocationText(const std::optional<Percent> &allocation)
{
    if (!allocation || allocation->isZero())
        return {};
    // Rounded to a whole percent: 1/8 is 12.5 and prints from 13.
    return report::formatDecimal(QString::fromLatin1(AllocationPattern), allocation->units(0), 0);
}

QString PercentChangeText(const std::optional<Percent> &percent)
{
    if (!percent)
        return QStringLiteral("N/A");
    // units(4) carries four implied decimals, so 12.5 % arrives as 125000; the 4 passed to
    // formatDecimal must match it.
    return report::formatDecimal(QString::fromLatin1(PercentChangePattern), percent->units(4), 4);
}

QString PurchaseDateText(const QDate &txDate)
{
    return txDate.isValid() ? report::formatDate(QStringLiteral("m/d/yyyy"), txDate) : QStringLiteral("none");
}

} // namespace reportcenter::performance
