/*
 * Pins down the calculation rules behind the commission reports, using plain values and no
 * database. Tables of cases cover the months in which policies and deposits fall due, the policy
 * year and the rate column it selects, percentages of money, and the names printed for people. The
 * functions are called directly, so a failure here points at a rule and not at stored data or
 * printing.
 */
#include <gtest/gtest.h>

#include "reports/commissionrules.h"

using namespace reports;

TEST(CommissionRules, PaymentMonthsOfEachPolicyMode)
{
    struct Case
    {
        const char *mode;
        int m;
        QList<int> due;
    };
    const QList<int> every {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Months are counted from the starting month in steps set by the mode and wrap after December:
    // Semi-Annual from 9 gives 9 and 3. Modes paid more often than monthly are simply due every
    // month.
    const Case cases[] = {
        {"Quarterly", 11, {2, 5, 8, 11}},   // November, February, May, August
        {"Quarterly", 2, {2, 5, 8, 11}},
        {"Semi-Annual", 9, {3, 9}},
        {"Bi-Monthly", 12, {2, 4, 6, 8, 10, 12}},
        {"Annual", 3, {3}},
        {"Lump Sum", 6, {6}},
        {"Monthly", 3, every},
        {"Weekly", 3, every},
        {"Bi-Weekly", 3, every},
        {"Bank Draft", 3, every},
        {"Other", 3, every},
        {"Payroll Deduct.", 3, every},
        {"", 3, {}},
        {"monthly", 3, {}},     // the texts are compared exactly
        {"Single Deposit", 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " from " << c.m);
        for (int M = 1; M <= 12; ++M)
            EXPECT_EQ(IsPolicyDueInMonth(QString::fromLatin1(c.mode), c.m, M), c.due.contains(M)) << "month " << M;
    }
}

// Deposits have their own list of modes: Weekly is never due here although it is for policies,
// while Single Deposit is due once a year here and never for policies.
TEST(CommissionRules, PaymentMonthsOfEachDepositMode)
{
    struct Case
    {
        const char *mode;
        int m;
        QList<int> due;
    };
    const QList<int> every {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {"Monthly", 6, every},    {"Bank Draft", 6, every},   {"Quarterly", 11, {2, 5, 8, 11}},
        {"Semi-Annual", 6, {6, 12}}, {"Annual", 6, {6}},      {"Single Deposit", 6, {6}},
        {"Withdrawal", 6, {}},    {"Weekly", 6, {}},          {"", 6, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " from " << c.m);
        for (int M = 1; M <= 12; ++M)
            EXPECT_EQ(IsDepositDueInMonth(QString::fromLatin1(c.mode), c.m, M), c.due.contains(M)) << "month " << M;
    }
}

// Years are counted as 365 days each, and the last day still belongs to the year it closes: 365 is
// year 1, 366 is year 2, 730 is still year 2. Years 1 to 10 have a rate column each; 11 and above
// share C_y10plus.
TEST(CommissionRules, PolicyYearTakesItsAnniversaryIntoTheYearItEnds)
{
    const struct
    {
        int days;
        int year;
        bool firstYear;
        const char *column;
    } cases[] = {
        {0, 1, true, "C_y1"},      {364, 1, true, "C_y1"},    {365, 1, true, "C_y1"},
        {366, 2, false, "C_y2"},   {730, 2, false, "C_y2"},   {731, 3, false, "C_y3"},
        {3650, 10, false, "C_y10"}, {3651, 11, false, "C_y10plus"}, {9000, 25, false, "C_y10plus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(PolicyYear(c.days), c.year);
        EXPECT_EQ(IsFirstYear(c.days), c.firstYear);
        EXPECT_EQ(RateColumn(QStringLiteral("C_y"), PolicyYear(c.days)), QString::fromLatin1(c.column));
    }
    EXPECT_EQ(WholeDaysBetween(QDate(2023, 6, 15), QDate(2024, 6, 15)), 366);   // a leap day between
    // A missing date counts as zero days, which the table above places in the first year.
    EXPECT_EQ(WholeDaysBetween(QDate(), QDate(2024, 6, 15)), 0);
}

// The factors and the payment count are multiplied in full before the single rounding to four
// decimals. The advance case below shows the difference: rounding after each step would give
// 7.4993, then 5.6245, and 67.4940 for twelve payments instead of 67.4933.
TEST(CommissionRules, PercentsOfMoneyAreRoundedOnceNotPerStep)
{
    const auto money = [](const char *text) { return *db::Currency::parse(QString::fromLatin1(text)); };
    // 123.45 x 3.3333 % x 50 % = 2.057479425: one rounding gives 2.0575.
    EXPECT_EQ(PercentsOf(money("123.45"), {PercentUnits(3.3333), PercentUnits(50)}), money("2.0575"));
    // 1,000,000 x 33.3333 % x 33.3333 % = 111110.888889.
    EXPECT_EQ(PercentsOf(money("1000000"), {PercentUnits(33.3333), PercentUnits(33.3333)}), money("111110.8889"));
    // Exactly half a ten-thousandth goes away from zero, the Currency rule.
    EXPECT_EQ(PercentsOf(money("0.0001"), {PercentUnits(50)}), money("0.0001"));
    EXPECT_EQ(PercentsOf(money("-0.0001"), {PercentUnits(50)}), money("-0.0001"));
    // Twelve payments of an advance: 12 x 99.99 x 7.5 % x 75 % = 67.49325.
    EXPECT_EQ(PercentsOf(money("99.99"), {PercentUnits(7.5), PercentUnits(75)}, 12), money("67.4933"));
    // A stored float percent counts as the decimal it prints as.
    EXPECT_EQ(PercentUnits(0.1 + 0.2), 3000);
    // The amount itself can be parsed, and four times 100 % leaves it unchanged, but 52 payments
    // of it exceed the range, which must raise an error and not return a wrong amount.
    EXPECT_THROW(PercentsOf(money("900000000000000"), {PercentUnits(100), PercentUnits(100), PercentUnits(100),
                                                       PercentUnits(100)}, 52),
                 std::overflow_error);
}

// The company name is used when the group flag is set or when all name parts are empty. Otherwise
// the non-empty parts are joined by single spaces, and the result is cut to the given length, here
// 29 characters.
TEST(CommissionRules, PersonNamesOfTheReports)
{
    const struct
    {
        ReportPerson p;
        const char *name;
    } cases[] = {
        {{false, "Ann", "", "Lee", "Acme"}, "Ann Lee"},
        {{false, "Ann", "B", "Lee", ""}, "Ann B Lee"},
        {{false, "", "", "Lee", ""}, "Lee"},
        {{false, "", "", "", "Acme Corp"}, "Acme Corp"},
        {{true, "Ann", "", "Lee", "Acme Group"}, "Acme Group"},
        {{false, "Maximiliana", "Q", "Featherstonehaugh-Abernathy", ""}, "Maximiliana Q Featherstonehau"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportPersonName(c.p, 29), QString::fromLatin1(c.name));
}
