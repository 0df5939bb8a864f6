// The figures of the year to date statement: month-end and year-end balances out of a balance
// history, the month before a report month, the months that have not ended, the rows and columns
// of the year-end table, the holdings' lines and the two line graphs.

#include <gtest/gtest.h>

#include "platform/report/report.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/tests/rctesting.h"
#include "reportcenter/tests/ytdholdings.h"
#include "reportcenter/ytdfigures.h"
#include "reportcenter/ytdgraph.h"

using namespace reportcenter;
using namespace reportcenter::ytd;
using db::Currency;
using rctest::Holdings;

namespace {

Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

QString texts(const QList<Currency> &values)
{
    QStringList t;
    for (const Currency &c : values)
        t << c.toString();
    return t.join(QLatin1Char(' '));
}

} // namespace

TEST(YtdFigures, MonthEndAndYearEndTakeEachSubAccountsLastBalance)
{
    const std::vector<HistoryRow> rows = {
        {"A", 2025, 3, 10, money("100")},  {"A", 2025, 3, 28, money("120.5")}, {"B", 2025, 3, 31, money("30")},
        {"B", 2025, 3, 2, money("999")},   {"A", 2025, 11, 30, money("140")},  {"A", 2025, 12, 5, money("150")},
        {"B", 2025, 10, 31, money("40")},  {"B", 2025, 9, 30, money("35")},    {"A", 2024, 12, 31, money("90")},
        {"C", 2024, 12, 31, money("0.0001")},
    };
    const struct
    {
        int year, month;
        const char *monthEnd;
    } months[] = {{2025, 3, "150.5"}, {2025, 12, "150"}, {2025, 4, "0"}, {2024, 12, "90.0001"}, {2026, 3, "0"}};
    for (const auto &c : months) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        EXPECT_EQ(MonthEndBalance(rows, c.year, c.month), money(c.monthEnd));
    }
    // A ends in December, B in October: each sub-account's own last row counts.
    EXPECT_EQ(YearEndBalance(rows, 2025), money("190"));
    EXPECT_EQ(YearEndBalance(rows, 2024), money("90.0001"));
    EXPECT_EQ(YearEndBalance(rows, 2023), Currency());
}

TEST(YtdFigures, JanuarysPreviousMonthIsDecemberOfTheYearBefore)
{
    const struct
    {
        int year, month;
        YearMonth previous;
    } cases[] = {{2026, 1, {2025, 12}}, {2026, 2, {2026, 1}}, {2026, 12, {2026, 11}}, {2000, 1, {1999, 12}}};
    for (const auto &c : cases)
        EXPECT_EQ(PreviousMonth(c.year, c.month), c.previous) << c.year << "-" << c.month;
}

TEST(YtdFigures, InTheCurrentYearTheReportMonthAndLaterOnesHaveNotEnded)
{
    const QDate today(2026, 6, 15);
    const struct
    {
        int reportYear, reportMonth, month;
        bool ended;
    } cases[] = {{2026, 6, 5, true},   {2026, 6, 6, false}, {2026, 6, 12, false}, {2026, 3, 3, false},
                 {2026, 3, 2, true},   {2025, 6, 6, true},  {2025, 6, 12, true},  {2027, 1, 12, true}};
    for (const auto &c : cases)
        EXPECT_EQ(MonthHasEnded(c.reportYear, c.reportMonth, c.month, today), c.ended)
            << c.reportYear << "-" << c.reportMonth << " month " << c.month;
}

TEST(YtdFigures, YearEndTableRows)
{
    const struct
    {
        int from, to;
        QList<QList<int>> rows;
    } cases[] = {
        {2000, 2008, {{2000, 2001, 2002, 2003, 2004}, {2005, 2006, 2007, 2008}}},
        {2000, 2013, {{2000, 2001, 2002, 2003, 2004}, {2005, 2006, 2007, 2008, 2009}, {2010, 2011, 2012, 2013}}},
        {2010, 2010, {{2010}}},
        {2000, 2001, {{2000}, {2001}}},
        {2000, 2003, {{2000, 2001, 2002}, {2003}}},
        {2000, 2005, {{2000, 2001, 2002, 2003, 2004}, {2005}}},
        {2000, 2010, {{2000, 2001, 2002, 2003, 2004}, {2005, 2006, 2007, 2008, 2009}, {2010}}},
        {2008, 2000, {{2008}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(YearRows(c.from, c.to), c.rows) << c.from << " - " << c.to;
}

TEST(YtdFigures, YearEndColumnsLeftOfTheMiddleAreLeftAlignedAndRightOfItRightAligned)
{
    using report::Align;
    struct Col
    {
        double pos;
        Align align;
        double width;
    };
    const struct
    {
        int count;
        QList<Col> cols;
    } cases[] = {
        {1, {{4, Align::Center, 0}}},
        {2, {{0.5, Align::Left, 4}, {4.5, Align::Right, 3}}},
        {3, {{0.5, Align::Left, 0}, {4, Align::Center, 0}, {7.5, Align::Right, 0}}},
        {4, {{0.5, Align::Left, 2}, {2.5, Align::Left, 2}, {4.5, Align::Right, 1}, {6.5, Align::Right, 1}}},
        {5, {{0.5, Align::Left, 1.6}, {2.1, Align::Left, 1.6}, {3.7, Align::Left, 1.6}, {5.3, Align::Right, 0.6},
             {6.9, Align::Right, 0.6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        const QList<report::TabStop> tabs = YearHistoryTabs(c.count);
        ASSERT_EQ(tabs.size(), c.cols.size());
        for (int i = 0; i < tabs.size(); ++i) {
            EXPECT_NEAR(tabs[i].pos, c.cols[i].pos, 1e-9) << i;
            EXPECT_EQ(tabs[i].align, c.cols[i].align) << i;
            EXPECT_NEAR(tabs[i].width, c.cols[i].width, 1e-9) << i;
        }
        // Every right-aligned column ends at 7.5 inches or before.
        for (const report::TabStop &t : tabs) {
            if (t.align == Align::Right && t.width > 0) {
                EXPECT_LE(t.pos + t.width, 7.5 + 1e-9);
            }
        }
    }
}

TEST(YtdFigures, HoldingsLinesOfEachKind)
{
    Holdings h;
    const PersonRef person{10, 0};
    const auto funds = ReadProducts(h.ctx.dbPELK, Kind::MutualFunds, person, {"1", "2"});
    ASSERT_EQ(funds.size(), 2u);
    EXPECT_EQ(funds[0].Company, "Atlas Funds");
    EXPECT_EQ(funds[0].units, money("11.625"));
    EXPECT_EQ(funds[0].value, money("1500.25"));
    EXPECT_EQ(funds[0].asOf, QDate(2025, 3, 31));
    EXPECT_EQ(funds[1].units, Currency());
    // Only the chosen keys, only the person's rows.
    const auto one = ReadProducts(h.ctx.dbPELK, Kind::MutualFunds, person, {"2"});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Number, "F-200");
    EXPECT_TRUE(ReadProducts(h.ctx.dbPELK, Kind::MutualFunds, person, {}).empty());
    // A key that tries to be SQL is only a value that matches nothing.
    EXPECT_TRUE(ReadProducts(h.ctx.dbPELK, Kind::FixedAnnuities, person, {"x' OR '1'='1"}).empty());

    // A variable annuity is worth its sub-accounts; its date is the last sub-account's.
    const auto vann = ReadProducts(h.ctx.dbPELK, Kind::VariableAnnuities, person, {"1"});
    ASSERT_EQ(vann.size(), 1u);
    EXPECT_EQ(vann[0].units, money("120.75"));
    EXPECT_EQ(vann[0].value, money("1250.50"));
    EXPECT_EQ(vann[0].asOf, QDate(2025, 5, 31));

    // Fixed annuities are chosen by their number.
    const auto fixed = ReadProducts(h.ctx.dbPELK, Kind::FixedAnnuities, person, {"FA-9"});
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_EQ(fixed[0].value, money("5000"));
    EXPECT_TRUE(ReadProducts(h.ctx.dbPELK, Kind::FixedAnnuities, person, {"4"}).empty());

    // A policy without sub-accounts is worth nothing and has no date.
    const auto life = ReadProducts(h.ctx.dbPELK, Kind::VariableLife, person, {"2"});
    ASSERT_EQ(life.size(), 1u);
    EXPECT_EQ(life[0].value, Currency());
    EXPECT_FALSE(life[0].asOf.isValid());
    EXPECT_EQ(AsOfText(life[0].asOf), "N/A");
}

TEST(YtdFigures, BalancesFromTheHistoryFixture)
{
    Holdings h;
    const QDate today(2026, 7, 1);
    {
        const Balances b(h.ctx.dbPELK, Kind::MutualFunds, {10, 0}, 2025, 3, today);
        EXPECT_EQ(b.GetMonthBalance(3, "1"), money("950.50"));
        // The rows of another account number still belong to the fund by its key.
        EXPECT_EQ(b.GetMonthBalance(2, "1"), money("885"));
        EXPECT_EQ(texts(b.MonthTotals({"1", "2"})), "0 885 1350.5 0 0 0 0 0 0 0 0 1200");
        const auto funds = ReadProducts(h.ctx.dbPELK, Kind::MutualFunds, {10, 0}, {"1", "2"});
        // The previous month matches the account number too; December of the year before.
        EXPECT_EQ(b.GetLastMonthBalance(funds[0]), money("880"));
        EXPECT_EQ(b.GetLastYearBalance(funds[0]), money("700"));
        EXPECT_EQ(b.GetLastMonthBalance(funds[1]), Currency());
        EXPECT_EQ(b.GetYearBalance(2025, {"1", "2"}), money("1605"));
        EXPECT_EQ(b.GetYearBalance(2024, {"1", "2"}), money("1000"));
        EXPECT_EQ(b.GetYearBalance(2023, {"1", "2"}), Currency());
    }
    {
        // January: the previous month is December of the year before.
        const Balances b(h.ctx.dbPELK, Kind::MutualFunds, {10, 0}, 2025, 1, today);
        const auto funds = ReadProducts(h.ctx.dbPELK, Kind::MutualFunds, {10, 0}, {"1"});
        EXPECT_EQ(b.GetLastMonthBalance(funds[0]), money("700"));
    }
    {
        const Balances b(h.ctx.dbPELK, Kind::VariableAnnuities, {10, 0}, 2025, 3, today);
        // Both sub-accounts' last rows, and the contract's rows of any kind.
        EXPECT_EQ(b.GetMonthBalance(3, "1"), money("815"));
        const auto vann = ReadProducts(h.ctx.dbPELK, Kind::VariableAnnuities, {10, 0}, {"1"});
        EXPECT_EQ(b.GetLastMonthBalance(vann[0]), money("590"));
        EXPECT_EQ(b.GetLastYearBalance(vann[0]), money("500"));
        // Year ends are found by kind, person and sequence number: the stray row is not one.
        EXPECT_EQ(b.GetYearBalance(2025, {"1"}), money("810"));
    }
    {
        // Fixed annuities have no history.
        const Balances b(h.ctx.dbPELK, Kind::FixedAnnuities, {10, 0}, 2025, 3, today);
        EXPECT_EQ(texts(b.MonthTotals({"FA-9"})), "0 0 0 0 0 0 0 0 0 0 0 0");
        EXPECT_EQ(b.GetYearBalance(2025, {"FA-9"}), Currency());
    }
}

TEST(YtdFigures, InTheCurrentYearTheReportMonthAndLaterMonthsAreZero)
{
    Holdings h;
    // Today is in 2025 and the report is for March 2025: February has ended, March has not.
    const Balances b(h.ctx.dbPELK, Kind::MutualFunds, {10, 0}, 2025, 3, QDate(2025, 12, 20));
    EXPECT_EQ(texts(b.MonthTotals({"1", "2"})), "0 885 0 0 0 0 0 0 0 0 0 0");
    // An earlier report month of the same year shows the months before it only.
    const Balances april(h.ctx.dbPELK, Kind::MutualFunds, {10, 0}, 2025, 4, QDate(2025, 12, 20));
    EXPECT_EQ(texts(april.MonthTotals({"1", "2"})), "0 885 1350.5 0 0 0 0 0 0 0 0 0");
}

TEST(YtdFigures, Texts)
{
    EXPECT_EQ(MoneyText(money("1234.565")), "$1,234.57");
    EXPECT_EQ(MoneyText(money("-5")), "-$5.00");
    EXPECT_EQ(ChangeText(money("-1234.5")), "($1,234.50)");
    EXPECT_EQ(ChangeText(money("0")), "$0.00");
    EXPECT_EQ(UnitsText(money("1234.56789")), "1,234.5679");
    EXPECT_EQ(UnitsText(money("0.5"), 2), "0.50");
    EXPECT_EQ(YearTotalText(money("0.01")), "$0.01");
    EXPECT_EQ(YearTotalText(Currency()), "Not Available");
    EXPECT_EQ(YearTotalText(money("-3")), "Not Available");
    EXPECT_EQ(AsOfText(QDate(2025, 3, 4)), "03/04/2025");
}

TEST(YtdGraphs, MonthEndGraphPointsAndItsLeftAxis)
{
    QList<Currency> totals(12);
    totals[0] = money("100");
    totals[1] = money("0");
    totals[2] = money("300");
    totals[8] = money("900");
    // An earlier year: every month above 0, whatever the report month.
    LineGraph g = MonthEndGraph(totals, 2024, 2, QDate(2026, 5, 1), money("5000"));
    EXPECT_EQ(g.title, "Month End Balance History for 2024");
    EXPECT_EQ(g.labels, (QStringList{"January", "March", "September"}));
    EXPECT_EQ(g.values, (QList<double>{100, 300, 900}));
    EXPECT_EQ(g.axisMax, 900);
    EXPECT_FALSE(g.axisMin);

    // The current year: the report month is a point with the list's total, even when its own
    // month-end total is 0, and lifts the axis.
    totals[8] = Currency();
    g = MonthEndGraph(totals, 2026, 2, QDate(2026, 5, 1), money("2500.5"));
    EXPECT_EQ(g.labels, (QStringList{"January", "February", "March"}));
    EXPECT_EQ(g.values, (QList<double>{100, 2500.5, 300}));
    EXPECT_EQ(g.axisMax, 2500.5);

    // Small values: the axis still reaches 568.
    g = MonthEndGraph(QList<Currency>(12), 2026, 4, QDate(2026, 4, 1), money("10"));
    EXPECT_EQ(g.labels, QStringList{"April"});
    EXPECT_EQ(g.axisMax, 568);
}

TEST(YtdGraphs, YearEndGraphHasEveryYearAndThePreviewOnlyMonthsAboveZero)
{
    const LineGraph g = YearEndGraph(2021, 2024, {money("10"), Currency(), money("30")});
    EXPECT_EQ(g.title, "Year End Balances for: 2021 - 2024");
    EXPECT_EQ(g.labels, (QStringList{"2021", "2022", "2023", "2024"}));
    EXPECT_EQ(g.values, (QList<double>{10, 0, 30, 0}));
    EXPECT_FALSE(g.axisMax);

    QList<Currency> totals(12);
    EXPECT_TRUE(PreviewGraph(totals).labels.isEmpty());
    totals[11] = money("-4");
    totals[5] = money("12.34");
    const LineGraph p = PreviewGraph(MonthTotalsFromTexts(MonthTotalTexts(totals)));
    EXPECT_EQ(p.labels, QStringList{"June"});
    EXPECT_EQ(p.values, QList<double>{12.34});
}
