// The figures of the portfolio performance statement: which deposit rows count as contributions,
// withdrawals and dividends at the edges of the period, which balance rows give the two ends, when a
// holding is a money-market fund, the three ways of working out a percent change and their "N/A"
// cases, the totals and the printed texts.

#include <gtest/gtest.h>

#include "reportcenter/portfolioperformance.h"
#include "reportcenter/tests/rctesting.h"

using namespace reportcenter::performance;
using db::Currency;

namespace {

// These tests feed hand-made deposit, balance, price and holding rows to the performance
// calculations and compare the results with figures worked out by hand. Small helpers build a
// plain valid row, and a test then changes just the field it is about. Single amounts are tested
// first, then the percent methods, then the holding line that chooses between them, then the
// totals and texts. The last test instead inserts records into a test database and must do so
// before the read functions are called, whose rows then take the same path to a finished line.
// Amounts are written as decimal text so that expected values are exact, and the text must parse,
// because the result is dereferenced at once.
Currency money(const char *text) { return *Currency::parse(QString::fromLatin1(text)); }

// Both days belong to the period, so cases on First and Last probe its edges and First.addDays(-1)
// and Last.addDays(1) lie just outside.
const Period Year2024{QDate(2024, 1, 1), QDate(2024, 12, 31)};
// First and Last are copied from Year2024 during start-up, which works because objects in one
// source file are initialised in the order they are written. Keep them below it.
const QDate First = Year2024.start;
const QDate Last = Year2024.end;
const QDate Mid(2024, 6, 15);

// A plain purchase of `shares` at `price` on `date`.
DepositRow deal(QDate date, const char *shares, const char *price, const char *txType = "100")
{
    // Dividend, type code, cost basis and initial contribution fields are left at their defaults.
    // Tests rely on that: a dividend amount that is present, even zero, stops the row from being a
    // contribution.
    DepositRow d;
    d.TxType = QString::fromLatin1(txType);
    d.DepositDate = date;
    d.Shares = money(shares);
    d.InitialSharePrice = money(price);
    return d;
}

StockRow fund(const char *number = "A1", bool isVyk = false)
{
    StockRow s;
    s.IClass = QStringLiteral("Growth");
    s.Number = QString::fromLatin1(number);
    s.CUSIP = QStringLiteral("123456789");
    s.FundCode = QStringLiteral("F1");
    s.IsVyk = isVyk;
    // The allocation checks depend on this value: 1000 out of the total of 4000 passed to
    // HoldingLine gives 25%.
    s.CurrentValue = money("1000");
    return s;
}

BalanceRow balance(const StockRow &s, QDate date, std::optional<Currency> value)
{
    // The three identifying fields are copied from the holding so that the row matches it. To make
    // a row that belongs elsewhere, change one of them afterwards.
    return BalanceRow{s.Number, s.CUSIP, s.FundCode, date, value};
}

} // namespace

TEST(PortfolioDeposits, EachAmountCountsOnlyTheRowsItsRuleNames)
{
    struct Case
    {
        const char *name;
        DepositRow row;
        const char *contributions;
        const char *withdrawals;
    };
    // The optional type is cleared rather than set to an empty text, which stands for a NULL in
    // the record.
    DepositRow noType = deal(Mid, "10", "5");
    noType.TxType.reset();
    DepositRow dividend = deal(Mid, "10", "5");
    dividend.DividendAmt = money("0"); // present, even though zero
    // This is a sale inside the period, 10 shares at 5, that would count as a withdrawal of 50 if
    // the capital gain amount did not exclude it.
    DepositRow capitalGain = deal(Mid, "-10", "5");
    capitalGain.DividendCGAmt = money("3");
    DepositRow noPrice = deal(Mid, "10", "5");
    noPrice.InitialSharePrice.reset();
    DepositRow noDate = deal(Mid, "10", "5");
    noDate.DepositDate.reset();
    // The edges differ by direction: a purchase on the first or last day counts, a sale on those
    // days does not. Type 900 bars a row from contributions only, so its sale of 4 shares at 2.5
    // is still a withdrawal of 10, reported as a positive number. The product of shares and price
    // keeps its four decimals, as 3.3333 times 3 giving 9.9999 shows.
    const Case cases[] = {
        {"purchase inside", deal(Mid, "10", "5.5"), "55", "0"},
        {"purchase on the first day", deal(First, "10", "5"), "50", "0"},
        {"purchase on the last day", deal(Last, "10", "5"), "50", "0"},
        {"purchase the day before", deal(First.addDays(-1), "10", "5"), "0", "0"},
        {"purchase the day after", deal(Last.addDays(1), "10", "5"), "0", "0"},
        {"900 row is never a contribution", deal(Mid, "10", "5", "900"), "0", "0"},
        {"row without a type", noType, "0", "0"},
        {"dividend row", dividend, "0", "0"},
        {"capital gain sale", capitalGain, "0", "0"},
        {"row without a price", noPrice, "0", "0"},
        {"row without a date", noDate, "0", "0"},
        {"sale inside, positive", deal(Mid, "-4", "2.5"), "0", "10"},
        {"900 sale still a withdrawal", deal(Mid, "-4", "2.5", "900"), "0", "10"},
        {"sale on the first day", deal(First, "-4", "2.5"), "0", "0"},
        {"sale on the last day", deal(Last, "-4", "2.5"), "0", "0"},
        {"zero shares", deal(Mid, "0", "5"), "0", "0"},
        {"fractions stay exact", deal(Mid, "3.3333", "3"), "9.9999", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A list of one row isolates the rule, and running both functions on it also catches a row
        // that is counted on the wrong side.
        const std::vector<DepositRow> rows{c.row};
        EXPECT_EQ(GetTotalContributions(rows, Year2024), money(c.contributions));
        EXPECT_EQ(GetTotalWithdrawls(rows, Year2024), money(c.withdrawals));
    }
}

TEST(PortfolioDeposits, CostBasisTakesEveryRowAndDividendsOnlyTheTypeZeroRowsOfThePeriod)
{
    // Cost basis ignores dates, so this row from three years earlier and the one after the period
    // both count: 50 + 5.25 = 55.25. A row without a basis adds nothing.
    DepositRow old = deal(First.addYears(-3), "10", "5");
    old.CostBasis = money("50");
    DepositRow later = deal(Last.addDays(5), "1", "5");
    later.CostBasis = money("5.25");
    DepositRow noBasis = deal(Mid, "1", "5");
    // The dividend amount sits in InitialContribution, while shares times price is 1 in these
    // rows, so a sum built from the wrong fields would not reach the expected figure.
    auto div = [](QDate date, const char *amount, const char *code) {
        DepositRow d = deal(date, "1", "1");
        d.InitialContribution = money(amount);
        d.DTypeCode = QString::fromLatin1(code);
        return d;
    };
    DepositRow divNoAmount = div(Mid, "0", "0");
    divNoAmount.InitialContribution.reset();
    const std::vector<DepositRow> rows{old,
                                       later,
                                       noBasis,
                                       div(First, "1.10", "0"),
                                       div(Last, "2.20", "0"),
                                       div(Last.addDays(1), "40", "0"),
                                       div(Mid, "80", "1"),
                                       divNoAmount};
    EXPECT_EQ(GetCostBasis(rows), money("55.25"));
    EXPECT_EQ(GetCostBasis({}), Currency());
    // Only 1.10 on the first day and 2.20 on the last day count. The 40 is a day late, the 80 has
    // type code 1, and the row without an amount adds nothing.
    EXPECT_EQ(GetDividends(rows, Year2024), money("3.30"));
}

TEST(PortfolioBalances, TheEarliestAndLatestRowOfTheHoldingInThePeriodGiveTheEnds)
{
    const StockRow s = fund();
    StockRow other = fund("B2");
    // Number and CUSIP equal those of the holding and only the fund code differs, so matching on
    // the account number alone would let the 999 in.
    BalanceRow sameNumberOtherFund = balance(s, Mid, money("999"));
    sameNumberOtherFund.FundCode = QStringLiteral("F2");
    struct Case
    {
        const char *name;
        std::vector<BalanceRow> rows;
        std::optional<Currency> start;
        std::optional<Currency> end;
    };
    // The row is chosen by date first and its value judged afterwards. With 0 on the first day and
    // 200 on the last, the start is missing; it does not move on to the 200. A NULL at the end
    // behaves the same way and does not fall back to the earlier 100.
    const Case cases[] = {
        {"rows on both boundary days",
         {balance(s, First.addDays(-1), money("1")), balance(s, First, money("100")), balance(s, Mid, money("150")),
          balance(s, Last, money("200")), balance(s, Last.addDays(1), money("7"))},
         money("100"),
         money("200")},
        {"rows out of order are taken by date",
         {balance(s, Last, money("200")), balance(s, First, money("100"))},
         money("100"),
         money("200")},
        {"no row in the period", {balance(s, First.addDays(-1), money("1"))}, std::nullopt, std::nullopt},
        {"one row gives both ends", {balance(s, Mid, money("150"))}, money("150"), money("150")},
        {"a zero balance counts as missing",
         {balance(s, First, money("0")), balance(s, Last, money("200"))},
         std::nullopt,
         money("200")},
        {"a NULL balance counts as missing",
         {balance(s, First, money("100")), balance(s, Last, std::nullopt)},
         money("100"),
         std::nullopt},
        {"other holdings are ignored",
         {balance(other, First, money("5")), sameNumberOtherFund, balance(s, Mid, money("150"))},
         money("150"),
         money("150")},
        {"an invalid date is skipped", {balance(s, QDate(), money("5")), balance(s, Mid, money("150"))}, money("150"), money("150")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetStartBalance(c.rows, s, Year2024), c.start);
        EXPECT_EQ(GetEndBalance(c.rows, s, Year2024), c.end);
    }
}

TEST(PortfolioMoneyMarket, OnlyAFundWhosePeriodDepositsAllCostOneIsMoneyMarket)
{
    // A missing price must not pass as 1, so this one row is enough to stop the fund from being a
    // money-market fund.
    DepositRow noPrice = deal(Mid, "5", "1");
    noPrice.InitialSharePrice.reset();
    struct Case
    {
        const char *name;
        std::vector<DepositRow> rows;
        bool moneyMarket;
    };
    // The price test is exact, since 1.0001 already fails it, and a sale at 1 does not spoil it.
    // An empty period gives false: without that rule, "no price differs from 1" would be true of a
    // holding with no deposits.
    const Case cases[] = {
        {"all at 1.00", {deal(First, "100", "1"), deal(Last, "-5", "1")}, true},
        {"one at 1.0001", {deal(First, "100", "1"), deal(Mid, "5", "1.0001")}, false},
        {"other prices only outside the period", {deal(Mid, "100", "1"), deal(Last.addDays(1), "5", "12")}, true},
        {"no deposit in the period", {deal(Last.addDays(1), "5", "1")}, false},
        {"no deposit at all", {}, false},
        {"a row without a price", {deal(Mid, "100", "1"), noPrice}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsMMarket(c.rows, Year2024), c.moneyMarket);
    }
}

TEST(PortfolioPercentChange, EachMethodAndItsNoValueCases)
{
    const StockRow vyk = fund("A1", true);
    // Prices are tied to the holding by CUSIP and fund code, without an account number.
    auto price = [&](QDate d, std::optional<Currency> nav) { return PriceRow{vyk.CUSIP, vyk.FundCode, d, nav}; };
    struct PriceCase
    {
        const char *name;
        std::vector<PriceRow> prices;
        const char *text;
    };
    // The price method is (end - start) / start: 10 to 12.5 gives 2.5 / 10 = 25%, and 8 to 7 gives
    // -12.5%. Both prices must be dated exactly on the end days of the period; a price one day off
    // is not used instead. A start price of zero gives no value, as it would be the divisor.
    const PriceCase priceCases[] = {
        {"rise", {price(First, money("10")), price(Last, money("12.5"))}, "25.0000%"},
        {"fall in parentheses", {price(First, money("8")), price(Last, money("7"))}, "(12.5000%)"},
        {"no price on the start day, one the day after", {price(First.addDays(1), money("10")), price(Last, money("12"))}, "N/A"},
        {"no price on the end day", {price(First, money("10")), price(Last.addDays(-1), money("12"))}, "N/A"},
        {"zero start price", {price(First, money("0")), price(Last, money("12"))}, "N/A"},
        {"unchanged price is a real 0", {price(First, money("10")), price(Last, money("10"))}, "0.0000%"},
    };
    for (const PriceCase &c : priceCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PercentChangeText(GetROR(c.prices, vyk, Year2024)), QString::fromLatin1(c.text));
    }

    struct BalanceCase
    {
        const char *name;
        std::optional<Currency> start, end;
        const char *contributions, *withdrawals, *text;
    };
    // A missing balance gives no value, and so does a zero divisor, here 100 - 100. In the
    // half-place cases 0.0001 / 200 is 0.00005%, which rounds away from zero on both sides to
    // 0.0001% and (0.0001%).
    const BalanceCase balanceCases[] = {
        // (1300 - 1000 - 200 + 100) / (1000 + 200) = 16.6667 %
        {"flows taken out of the gain", money("1000"), money("1300"), "200", "100", "16.6667%"},
        {"missing start", std::nullopt, money("1300"), "0", "0", "N/A"},
        {"missing end", money("1000"), std::nullopt, "0", "0", "N/A"},
        {"zero divisor", money("100"), money("50"), "-100", "0", "N/A"},
        // A real -200 % is printed as a figure, not taken for a missing one.
        {"exactly -200 %", money("100"), money("-100"), "0", "0", "(200.0000%)"},
        {"repeating decimals rounded once", money("3"), money("4"), "0", "0", "33.3333%"},
        {"half a last place rounds up", money("200"), money("200.0001"), "0", "0", "0.0001%"},
        {"half a last place below zero", money("200"), money("199.9999"), "0", "0", "(0.0001%)"},
    };
    for (const BalanceCase &c : balanceCases) {
        SCOPED_TRACE(c.name);
        // Comparing the printed text checks the figure, the rounding to four decimals and the
        // parentheses for negatives in one go.
        EXPECT_EQ(PercentChangeText(GetRORNVYK(c.start, c.end, money(c.contributions), money(c.withdrawals))),
                  QString::fromLatin1(c.text));
    }
}

TEST(PortfolioPercentChange, DividendYieldOfAMoneyMarketFund)
{
    // InitialContribution is not set here. The expected yield takes the dividend as shares times
    // price, so 20 shares at 1 are a dividend of 20.
    auto dividend = [](QDate d, const char *shares) {
        DepositRow r = deal(d, shares, "1");
        r.DTypeCode = QStringLiteral("0");
        return r;
    };
    struct Case
    {
        const char *name;
        std::optional<Currency> start;
        std::vector<DepositRow> rows;
        const char *text;
    };
    // The dividend belongs to the divisor as well as the numerator, and a missing start balance
    // counts as zero: 5 / (0 + 100 + 5) = 4.7619%. A divisor of zero or below, such as 10 - 20 =
    // -10, gives N/A. The 999 dated after the period changes nothing.
    const Case cases[] = {
        // 20 / (1000 + 180 + 20) = 1.6667 %
        {"dividends over start and every period amount", money("1000"),
         {deal(First, "200", "1"), deal(Mid, "-20", "1"), dividend(Last, "20"), dividend(Last.addDays(1), "999")},
         "1.6667%"},
        {"no start balance", std::nullopt, {deal(First, "100", "1"), dividend(Mid, "5")}, "4.7619%"},
        {"base of zero", std::nullopt, {deal(First, "100", "1"), deal(Mid, "-100", "1")}, "N/A"},
        {"base below zero", money("10"), {deal(Mid, "-20", "1")}, "N/A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PercentChangeText(GetROR2(c.rows, c.start, Year2024)), QString::fromLatin1(c.text));
    }
}

TEST(PortfolioHoldingLine, TheModeAndTheFundKindChooseTheMethod)
{
    const std::vector<BalanceRow> noHistory;
    // The gain is 1300 - 1000 - 200 = 100 for an ordinary fund and the dividends, 10, for a
    // money-market one. The percents are (11 - 10) / 10 by price, 100 / 1200 by balance, and 10 /
    // (1000 + 200 + 10) by dividend yield. For a money-market fund the yield is expected whichever
    // of the two modes is given.
    struct Case
    {
        const char *name;
        bool isVyk;
        bool moneyMarket;
        PercentMode mode;
        const char *gain;
        const char *percent;
    };
    // History 1000 -> 1300 with a 200 purchase and, for the money-market case, a 10 dividend.
    // Prices 10 -> 11.
    const Case cases[] = {
        {"fund-data holding, auto: price method", true, false, PercentMode::AutoSelect, "100", "10.0000%"},
        {"fund-data holding, balance history", true, false, PercentMode::UseBalanceHistory, "100", "8.3333%"},
        {"other holding, auto: balance method", false, false, PercentMode::AutoSelect, "100", "8.3333%"},
        {"money market, auto: dividend yield", true, true, PercentMode::AutoSelect, "10", "0.8264%"},
        {"money market, balance history: dividend yield", false, true, PercentMode::UseBalanceHistory, "10", "0.8264%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StockRow s = fund("A1", c.isVyk);
        const std::vector<BalanceRow> history{balance(s, First, money("1000")), balance(s, Last, money("1300"))};
        const std::vector<PriceRow> prices{{s.CUSIP, s.FundCode, First, money("10")}, {s.CUSIP, s.FundCode, Last, money("11")}};
        // The price alone decides the fund kind. The share count below changes with it, 200 at 1
        // or 100 at 2, so that contributions are 200 in both cases.
        const char *price = c.moneyMarket ? "1" : "2";
        // The dividend amount keeps this row out of the contributions. The 10 appears both as
        // InitialContribution, which the gain uses, and as 10 shares at 1, which the yield uses,
        // so keep the two equal.
        DepositRow dividend = deal(Mid, "10", price, "200");
        dividend.DividendAmt = money("10");
        dividend.DTypeCode = QStringLiteral("0");
        dividend.InitialContribution = money("10");
        std::vector<DepositRow> deposits{deal(Mid, c.moneyMarket ? "200" : "100", price)};
        if (c.moneyMarket)
            deposits.push_back(dividend);
        const HoldingFigures f = HoldingLine({s, deposits, history, prices}, money("4000"), Year2024, c.mode);
        EXPECT_EQ(f.moneyMarket, c.moneyMarket);
        EXPECT_EQ(f.contributions, money("200"));
        EXPECT_EQ(f.gain, money(c.gain));
        EXPECT_EQ(PercentChangeText(f.percentChange), QString::fromLatin1(c.percent));
        EXPECT_EQ(AllocationText(f.allocation), QStringLiteral("25%"));
    }
}

TEST(PortfolioHoldingLine, AHoldingWithoutHistoryShowsNAAndTheFlowsAsItsGain)
{
    const StockRow s = fund();
    // A row exists in the period but holds no balance, so both ends are missing although the
    // history is not empty.
    const std::vector<BalanceRow> history{balance(s, Mid, std::nullopt)};
    const std::vector<DepositRow> deposits{deal(Mid, "10", "5"), deal(Mid.addDays(1), "-2", "5")};
    const HoldingFigures f = HoldingLine({s, deposits, history, {}}, money("1000"), Year2024, PercentMode::AutoSelect);
    EXPECT_EQ(BalanceText(f.beginning), QStringLiteral("N/A"));
    EXPECT_EQ(BalanceText(f.ending), QStringLiteral("N/A"));
    // For the gain the missing balances count as zero, leaving 0 - 0 - 50 + 10 = -40. The percent
    // gets no such substitute and stays N/A.
    EXPECT_EQ(MoneyText(f.gain), QStringLiteral("($40.00)"));
    EXPECT_EQ(PercentChangeText(f.percentChange), QStringLiteral("N/A"));
}

TEST(PortfolioTotals, GrandGainLeavesOutDividendsAndTheReturnHasItsNACases)
{
    // A money-market line whose printed gain is its dividends, and an ordinary line.
    HoldingFigures mm;
    // Flows and cost basis are left unset, so the totals of those come from the ordinary line
    // alone, such as the cost basis of 900.
    mm.moneyMarket = true;
    mm.beginning = money("500");
    mm.ending = money("510");
    mm.gain = money("10");
    HoldingFigures plain;
    plain.contributions = money("100");
    plain.withdrawals = money("50");
    plain.costBasis = money("900");
    plain.beginning = money("1000");
    plain.ending = money("1100");
    plain.gain = money("50");
    Totals growth;
    growth.add(mm);
    growth.add(plain);
    Totals grand;
    // Totals can be added to totals as well as holding lines, so class totals roll up into a grand
    // total.
    grand.add(growth);
    // This is the sum of the gains of the lines, 10 + 50, whereas PortfolioGain works from the
    // totals of balances and flows. The two agree for these figures.
    EXPECT_EQ(grand.gain, money("60"));
    EXPECT_EQ(grand.costBasis, money("900"));
    // 1610 - 1500 - 100 + 50 = 60; 60 / 1600 = 3.75 %
    EXPECT_EQ(PortfolioGain(grand), money("60"));
    EXPECT_EQ(PercentChangeText(PortfolioReturn(grand)), QStringLiteral("3.7500%"));

    struct Case
    {
        const char *name;
        const char *beginning, *ending, *contributions;
        const char *text;
    };
    // A beginning total of zero gives N/A even though contributions of 400 would make a usable
    // divisor. A return of exactly zero, 1100 - 1000 - 100, is also N/A here, unlike a single
    // holding with an unchanged price, which prints 0.0000%.
    const Case cases[] = {
        {"beginning total of zero", "0", "500", "400", "N/A"},
        {"a return of exactly zero", "1000", "1100", "100", "N/A"},
        {"zero divisor", "100", "50", "-100", "N/A"},
        {"a loss", "1000", "900", "0", "(10.0000%)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Totals t;
        t.beginning = money(c.beginning);
        t.ending = money(c.ending);
        t.contributions = money(c.contributions);
        EXPECT_EQ(PercentChangeText(PortfolioReturn(t)), QString::fromLatin1(c.text));
    }
}

TEST(PortfolioPerson, FundsCountEveryHoldingWhileUnclassedOnesOnlyWarn)
{
    auto row = [](const char *cls, const char *number, const char *value) {
        StockRow s = fund(number);
        s.IClass = QString::fromLatin1(cls);
        s.CurrentValue = money(value);
        return s;
    };
    // The holding without a class still counts in the total, 100 + 50 + 25.5 + 1 = 176.5. The
    // class list drops the empty class and the repeated Value, and comes out alphabetical, not in
    // the order of the rows.
    const PersonFunds p = CalcTotalFunds(QStringLiteral("Doe, Jane"), {row("Value", "1", "100"), row("", "2", "50"),
                                                                       row("Growth", "3", "25.5"), row("Value", "4", "1")});
    EXPECT_EQ(p.TotalFunds, money("176.5"));
    EXPECT_EQ(p.classes, (QStringList{QStringLiteral("Growth"), QStringLiteral("Value")}));
    EXPECT_EQ(p.warnings, QStringList{QStringLiteral("Investment class unassigned for Doe, Jane Account Number: 2\n")});

    const PersonFunds none = CalcTotalFunds(QStringLiteral("X"), {row("", "1", "10"), row("", "2", "10")});
    EXPECT_TRUE(none.classes.isEmpty());
    // Warnings are raised per holding and not merged per person.
    EXPECT_EQ(none.warnings.size(), 2);
}

TEST(PortfolioTexts, PatternsOfTheStatement)
{
    struct AllocationCase
    {
        const char *name;
        const char *value, *total, *text;
    };
    // 1234.5 of 5000 is 24.69%, printed as 25%. A share that is not zero but rounds to zero keeps
    // its percent sign without a digit, while an exact zero or a total of zero gives an empty
    // text.
    const AllocationCase allocations[] = {
        {"whole percent", "1234.5", "5000", "25%"},
        {"half a percent rounds up", "5", "1000", "1%"},
        {"below half a percent is a bare sign", "4.9999", "1000", "%"},
        {"exactly zero prints nothing", "0", "1000", ""},
        {"no funds prints nothing", "10", "0", ""},
    };
    for (const AllocationCase &c : allocations) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllocationText(Allocation(money(c.value), money(c.total))), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(MoneyText(money("1234567.891")), QStringLiteral("$1,234,567.89"));
    EXPECT_EQ(MoneyText(money("-12.5")), QStringLiteral("($12.50)"));
    EXPECT_EQ(MoneyText(Currency()), QStringLiteral("$0.00"));
    EXPECT_EQ(BalanceText(std::nullopt), QStringLiteral("N/A"));
    // Month comes before day, without leading zeros.
    EXPECT_EQ(PurchaseDateText(QDate(2024, 3, 5)), QStringLiteral("3/5/2024"));
    EXPECT_EQ(PurchaseDateText(QDate()), QStringLiteral("none"));
}

TEST(PortfolioRows, AStatementLineFromARealClientDataFile)
{
    rctest::Databases dbs;
    auto add = [&](const char *table, const QVariantMap &v) { dbs.addRow(dbs.ctx.dbPELK, QString::fromLatin1(table), v); };
    const QVariant null;
    // This holding goes in first and has the lower sequence number, yet it is expected second
    // after reading, because the rows come back ordered by class.
    add("STOCK", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 2}, {"IClass", "Value"}, {"Number", "A1"},
                  {"CUSIP", "123456789"}, {"FundCode", "F1"}, {"IsVyk", true}, {"ProductType", "Fund A"},
                  {"TxDate", QDate(2020, 2, 3)}, {"CurrentValue", QVariant::fromValue(money("750"))}});
    add("STOCK", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 3}, {"IClass", "Growth"}, {"Number", "B2"},
                  {"CurrentValue", QVariant::fromValue(money("250"))}});
    // The same client with another DependentID is a different person, so this row must not be
    // among the two holdings read.
    add("STOCK", {{"ClientID", 7}, {"DependentID", 1}, {"SequenceNo", 1}, {"IClass", "Other person"}});
    // The date is stored as three separate numbers, so the table can hold a day that does not
    // exist, such as 30 February, and the reader has to drop it.
    auto history = [&](int fileType, int y, int m, int d, QVariant balance) {
        add("PRBALHST", {{"FileType", fileType}, {"Number", "A1"}, {"CUSIP", "123456789"}, {"FundCode", "F1"},
                         {"YearNo", y}, {"MonthNo", m}, {"DayNo", d}, {"Balance", balance}});
    };
    history(3, 2023, 12, 31, QVariant::fromValue(money("1")));   // the year before
    // The later balance is inserted first on purpose of the check below that the rows come back in
    // date order.
    history(3, 2024, 12, 31, QVariant::fromValue(money("1300")));
    history(3, 2024, 1, 1, QVariant::fromValue(money("1000")));
    history(3, 2024, 2, 30, QVariant::fromValue(money("5")));    // no such day
    history(2, 2024, 6, 1, QVariant::fromValue(money("9")));     // another kind of product
    history(3, 2025, 1, 1, QVariant::fromValue(money("9")));     // the year after
    auto deposit = [&](int seq, QDate date, QVariant type, double shares, double price, QVariant dividend) {
        // The static counter keeps its value between calls, giving the inserted deposits different
        // UniqueID values.
        static int id = 0;
        add("SDEPOSIT", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", seq}, {"UniqueID", ++id},
                         {"DepositDate", date}, {"TxType", type}, {"Shares", shares}, {"InitialSharePrice", price},
                         {"DividendAmt", dividend}, {"CostBasis", QVariant::fromValue(money("100"))}});
    };
    // Prices of 16 and 5 keep this holding from being taken for a money-market fund, which would
    // switch the method and the gain.
    deposit(2, Mid, "100", 12.5, 16.0, null);      // 200
    deposit(2, Mid.addDays(1), null, 1, 5, null); // no type: no contribution
    deposit(2, Mid.addDays(2), "100", 2, 5, 0.0); // a distribution, though of 0
    deposit(3, Mid, "100", 1000, 1, null);        // another holding
    add("VYKSPHST", {{"CUSIP", "123456789"}, {"FundCode", "F1"}, {"PriceDate", First}, {"Nav", 10.0}});
    add("VYKSPHST", {{"CUSIP", "123456789"}, {"FundCode", "F1"}, {"PriceDate", Last}, {"Nav", 10.8}});
    // A price in the middle of the year that is far from the others would show at once if it
    // entered the percent change.
    add("VYKSPHST", {{"CUSIP", "123456789"}, {"FundCode", "F1"}, {"PriceDate", Mid}, {"Nav", 99.0}});

    const std::vector<StockRow> stocks = ReadStocks(dbs.ctx.dbPELK, 7, 0);
    // The test stops here on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(stocks.size(), 2u);
    EXPECT_EQ(stocks[0].IClass, QStringLiteral("Growth"));
    // This is a reference into the vector, so stocks must stay unchanged for the rest of the test.
    const StockRow &a = stocks[1];
    EXPECT_EQ(a.SequenceNo, 2);
    EXPECT_TRUE(a.IsVyk);
    EXPECT_EQ(PurchaseDateText(a.TxDate), QStringLiteral("2/3/2020"));

    const std::vector<BalanceRow> balances = ReadBalanceHistory(dbs.ctx.dbPELK, Year2024);
    ASSERT_EQ(balances.size(), 2u);
    EXPECT_EQ(balances[0].balDate, First);
    const std::vector<DepositRow> deposits = ReadDeposits(dbs.ctx.dbPELK, a);
    ASSERT_EQ(deposits.size(), 3u);
    // Three deposits at 100 each: the untyped row and the distribution are no contributions, but
    // their cost basis counts.
    EXPECT_EQ(GetCostBasis(deposits), money("300"));
    const std::vector<PriceRow> prices = ReadPrices(dbs.ctx.dbPELK, a, Year2024);

    // The holdings are worth 750 and 250, so the total is 1000 and this one makes up 75%.
    const PersonFunds funds = CalcTotalFunds(QStringLiteral("Doe"), stocks);
    // The mode may change only the percent. Allocation, flows, balances and the gain of 1300 -
    // 1000 - 200 = 100 must come out the same in both passes.
    for (PercentMode mode : {PercentMode::AutoSelect, PercentMode::UseBalanceHistory}) {
        const HoldingFigures f = HoldingLine({a, deposits, balances, prices}, funds.TotalFunds, Year2024, mode);
        EXPECT_EQ(AllocationText(f.allocation), QStringLiteral("75%"));
        EXPECT_EQ(MoneyText(f.contributions), QStringLiteral("$200.00"));
        EXPECT_EQ(BalanceText(f.beginning), QStringLiteral("$1,000.00"));
        EXPECT_EQ(BalanceText(f.ending), QStringLiteral("$1,300.00"));
        EXPECT_EQ(MoneyText(f.gain), QStringLiteral("$100.00"));
        // The price method uses the prices of the two days only; the balance method 100 / 1200.
        EXPECT_EQ(PercentChangeText(f.percentChange),
                  mode == PercentMode::AutoSelect ? QStringLiteral("8.0000%") : QStringLiteral("8.3333%"));
    }
}
