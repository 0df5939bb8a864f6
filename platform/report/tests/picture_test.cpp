/*
 * Holds number, currency and date picture patterns to the exact text they must give. Each test
 * walks a table of pattern, input and expected text, and a trace names the row that failed.
 * Doubles, scaled integers and parsed currency amounts enter through different functions but must
 * round alike: 2.675 becomes 2.68 by all three routes.
 */
#include <gtest/gtest.h>

#include "platform/report/picture.h"

using namespace report;

TEST(PictureFormat, NumbersAsTheReportsPrintThem)
{
    struct Case
    {
        const char *pattern;
        double value;
        const char *expected;
    };
    // 2.675 and 1.005 are stored as doubles slightly below their decimal value, so rounding the
    // stored value as it is would give 2.67 and 1.00. The rounding rows fail if the formatter does
    // that.
    const Case cases[] = {
        // Money: dollar sign, thousands, two decimals, no digit before the point below one.
        {"\"$\"##,###,###,###.00", 1234.5, "$1,234.50"},
        {"\"$\"##,###,###,###.00", 0.5, "$.50"},
        {"\"$\"##,###,###,###.00", 0, "$.00"},
        {"\"$\"##,###,###,###.00", 1234567.891, "$1,234,567.89"},
        {"\"$\"##,###,###,###.00", -1200, "-$1,200.00"},
        {"\"$\"###,###.00", 1200, "$1,200.00"},
        {"$##,###,###,###.00", 99.999, "$100.00"},
        // Whole dollars: zero prints the sign alone.
        {"\"$\"##,###,###,###", 0, "$"},
        {"\"$\"##,###,###,###", 250000.49, "$250,000"},
        {"\"$\"##,###,###,###", 250000.5, "$250,001"},
        // Price: two to four decimals.
        {"\"$\"##,###,###,###.00##", 12.5, "$12.50"},
        {"\"$\"##,###,###,###.00##", 12.34567, "$12.3457"},
        // Shares: four to six decimals.
        {"##,###,###,###.0000##", 0.25, ".2500"},
        {"##,###,###,###.0000##", 1234.1234567, "1,234.123457"},
        {"##,###,###,###.0000##", 0, ".0000"},
        // Rates: up to four decimals, the point left out when none follows.
        {"###.####\"%\"", 50, "50%"},
        {"###.####\"%\"", 0.25, ".25%"},
        {"###.####\"%\"", 0, "%"},
        {"###.####\"%\" R", 3.5, "3.5% R"},
        {"###.####%", 7.125, "7.125%"},
        {"##\"%\"", 45.5, "46%"},
        // Rounding is half away from zero on the decimal that was meant.
        {"0.00", 2.675, "2.68"},
        {"0.00", -2.675, "-2.68"},
        {"0.00", 1.005, "1.01"},
        {"0.00", -0.001, "0.00"},
        // Negative sections print without a minus sign.
        {"0.0000;(0.0000)", -12.5, "(12.5000)"},
        {"0.0000;(0.0000)", 12.5, "12.5000"},
        {"\"$\"#,##0.00;(\"$\"#,##0.00)", -1234.5, "($1,234.50)"},
        {"\"$\"0.00;(\"$\"0.00)", -1234.5, "($1234.50)"},
        {"\"$\"0.00;(\"$\"0.00)", 1234.5, "$1234.50"},
        // A zero section.
        {"#,##0.00;(#,##0.00);\"nil\"", 0, "nil"},
        // Plain digit patterns.
        {"###0.0000", -10, "-10.0000"},
        {"#,##0.0000", 1234567.5, "1,234,567.5000"},
        {"\"$\"#,##0.00", 0, "$0.00"},
        {"\"$\"0.00 ", 5, "$5.00 "},
        {"#", 0, ""},
        {"000-00-0000", 123456789, "123-45-6789"},
    };
    for (const Case &c : cases) {
        // The trace shows six decimals only, so 1234.1234567 appears as 1234.123457; the formatter
        // still gets the full double.
        SCOPED_TRACE(std::string(c.pattern) + " with " + std::to_string(c.value));
        // One side is a std::string, so characters are compared; two const char pointers would be
        // compared by address.
        EXPECT_EQ(formatNumber(QString::fromLatin1(c.pattern), c.value).toStdString(), c.expected);
    }
}

TEST(PictureFormat, ExactDecimalsOfMoneyRoundWithoutBinaryError)
{
    struct Case
    {
        qint64 units;   // ten-thousandths
        const char *expected;
    };
    // 49 units are 0.0049, just under half a cent, and 50 are exactly half, which pins the
    // rounding boundary. The smallest qint64 has no positive counterpart, so taking its absolute
    // value in the same type would overflow; it stands for -922,337,203,685,477.5808.
    const Case cases[] = {
        {26750, "$2.68"},         // 2.675
        {-26750, "-$2.68"},
        {10050, "$1.01"},
        {49, "$.00"},
        {50, "$.01"},
        {std::numeric_limits<qint64>::min(), "-$922,337,203,685,477.58"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        // The pattern has eleven digit places before the point, yet all fifteen digits of the
        // largest amount must print.
        EXPECT_EQ(formatDecimal(QStringLiteral("\"$\"##,###,###,###.00"), c.units, 4).toStdString(), c.expected);
    }
}

TEST(PictureFormat, MoneyOfTheProgramPrintsExactly)
{
    struct Case
    {
        const char *pattern;
        // Given as text so that the amount reaches Currency without passing through a double.
        const char *amount;
        const char *expected;
    };
    const Case cases[] = {
        {"\"$\"###,###.00", "1200", "$1,200.00"},
        {"\"$\"##,###,###,###.00", "0", "$.00"},
        {"\"$\"##,###,###,###.00", "2.675", "$2.68"},
        {"\"$\"##,###,###,###", "0", "$"},
        {"\"$\"#,##0.00;(\"$\"#,##0.00)", "-1234.5", "($1,234.50)"},
        {"\"$\"#,##0.00", "-125", "-$125.00"},
        // Beyond what a double holds to the cent.
        {"\"$\"##,###,###,###,###,###.00", "90071992547409.93", "$90,071,992,547,409.93"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " with " + c.amount);
        const std::optional<db::Currency> amount = db::Currency::parse(QString::fromLatin1(c.amount));
        // Must come before the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(amount);
        EXPECT_EQ(formatCurrency(QString::fromLatin1(c.pattern), *amount).toStdString(), c.expected);
    }
}

TEST(PictureFormat, DatesAsTheReportsPrintThem)
{
    // One-digit month, day, minute and second reveal missing zero padding, and an hour after noon
    // tells 14 from 2.
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case
    {
        const char *pattern;
        const char *expected;
    };
    // Here "mm" means the month, except right after an hour, where it means minutes: "h:mm" gives
    // 2:07, not 2:03. An am/pm marker also switches the hour before it to the 12-hour clock.
    const Case cases[] = {
        {"mmmm d, yyyy", "March 5, 2024"},
        {"mm/dd/yyyy", "03/05/2024"},
        {"m/d/yyyy", "3/5/2024"},
        {"yyyy/mm/dd", "2024/03/05"},
        {"dddd, mmm d", "Tuesday, Mar 5"},
        {"ddd yy", "Tue 24"},
        {"hh:nn:ss", "14:07:09"},
        {"h:mm am/pm", "2:07 pm"},
        {"h:mm AM/PM", "2:07 PM"},
        {"h:mm ampm", "2:07 PM"},
        {"mmm d, yyyy h:nna/p", "Mar 5, 2024 2:07p"},
        {"\"Printed\" mm/dd", "Printed 03/05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(QString::fromLatin1(c.pattern), at).toStdString(), c.expected);
    }
    EXPECT_EQ(formatDate(QStringLiteral("mmmm d, yyyy"), QDate(2023, 12, 31)), QStringLiteral("December 31, 2023"));
    // An invalid date gives empty text, not a pattern filled with zeros.
    EXPECT_EQ(formatDate(QStringLiteral("mm/dd/yyyy"), QDate()), QString());
    EXPECT_EQ(shortDate(QDate(2024, 11, 9)), QStringLiteral("11/9/2024"));
}
