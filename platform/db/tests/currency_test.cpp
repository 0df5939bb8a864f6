/*
 * Checks that money is kept as a whole number of ten-thousandths in a 64-bit integer and that no
 * step loses a digit unnoticed. Text and doubles are turned into units, then rounded, combined and
 * printed, and the results are compared as integers. Where digits must be dropped, a half goes
 * away from zero on both sides. Malformed text gives an empty optional, while overflow and
 * division by zero throw.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/db/currency.h"

using db::Currency;

namespace {

// Units are ten-thousandths, so units(12345) is 1.2345. Building amounts this way keeps parsing
// and double conversion out of the tests of rounding and arithmetic.
Currency units(qint64 u)
{
    return Currency::fromUnits(u);
}

} // namespace

TEST(Currency, ParsesMoneyTextAndRefusesMalformedText)
{
    struct Case
    {
        const char *text;
        std::optional<qint64> units;
    };
    // The sign may stand before or after the dollar sign, and parentheses also mean negative:
    // "(12.50)" is -12.5, or -125000 units. Parentheses around a minus sign are refused.
    const Case cases[] = {
        {"0", 0},
        {"12", 120000},
        {"12.5", 125000},
        {"-12.3456", -123456},
        {"+3.1", 31000},
        {" 1,234.56 ", 12345600},
        {"$1,234,567.89", 12345678900},
        {"-$5", -50000},
        {"$-5", -50000},
        {"(12.50)", -125000},
        {".5", 5000},
        {"1.00005", 10001},   // the fifth decimal rounds half away from zero
        {"-1.00005", -10001},
        {"1.00004999", 10000},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1,23", std::nullopt},    // thousands groups have three digits
        {"12,345,67", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12a", std::nullopt},
        {"(-5)", std::nullopt},
        {"-", std::nullopt},
        {"99999999999999999999", std::nullopt}, // out of range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Currency::parse(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, because the comparison below would otherwise read an empty
        // optional.
        ASSERT_EQ(parsed.has_value(), c.units.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->units(), *c.units);
        }
    }
}

TEST(Currency, RoundsHalfAwayFromZeroEverywhere)
{
    // fromDouble takes the double as the decimal it prints as.
    EXPECT_EQ(Currency::fromDouble(0.00005).units(), 1);
    EXPECT_EQ(Currency::fromDouble(-0.00005).units(), -1);
    EXPECT_EQ(Currency::fromDouble(1.00005).units(), 10001);
    EXPECT_EQ(Currency::fromDouble(2.675).units(), 26750);
    // The sum prints as 0.30000000000000004; the stray digits lie far beyond the fourth decimal
    // and drop out, leaving 3000.
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).units(), 3000);
    EXPECT_EQ(Currency::fromDouble(1e-9).units(), 0);

    struct Case
    {
        qint64 units;
        int decimals;
        qint64 expected;
        const char *formatted;
    };
    const Case cases[] = {
        {25000, 0, 30000, "3"},        // 2.5 -> 3
        {-25000, 0, -30000, "-3"},     // -2.5 -> -3
        {24999, 0, 20000, "2"},
        {12345, 2, 12300, "1.23"},
        {12350, 2, 12400, "1.24"},     // 1.235 -> 1.24
        {-12350, 2, -12400, "-1.24"},
        {12349, 3, 12350, "1.235"},
        {5, 3, 10, "0.001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(units(c.units).rounded(c.decimals).units(), c.expected);
        // Printing must round as rounded() does, or a shown amount would differ from the stored
        // one.
        EXPECT_EQ(units(c.units).format(c.decimals, false), QString::fromUtf8(c.formatted));
    }
    EXPECT_EQ(units(12345678912345).format(2), QStringLiteral("1,234,567,891.23"));
    // -0.9999 carries over into the whole part and keeps its sign, since the result is not zero.
    EXPECT_EQ(units(-9999).format(2), QStringLiteral("-1.00"));
    EXPECT_EQ(units(-49).format(2), QStringLiteral("0.00")); // rounds to zero: no minus sign
}

TEST(Currency, ArithmeticIsExactAndRoundsOnlyWhereDigitsAreDropped)
{
    // A thousand dimes are exactly a hundred dollars (a double sum drifts).
    Currency total;
    for (int i = 0; i < 1000; ++i)
        total += Currency::fromDouble(0.1);
    EXPECT_EQ(total, Currency::fromWhole(100));

    EXPECT_EQ((units(100000) / qint64(3)).units(), 33333);   // 10 / 3 = 3.3333
    EXPECT_EQ((units(200000) / qint64(3)).units(), 66667);   // 20 / 3 = 6.66666.. -> 6.6667
    EXPECT_EQ((units(-200000) / qint64(3)).units(), -66667);
    EXPECT_EQ((units(15) / qint64(2)).units(), 8);           // 0.00075 -> 0.0008
    EXPECT_EQ((units(123456) * 0.1).units(), 12346);         // 1.23456 -> 1.2346 (half away)
    EXPECT_EQ((units(10000) * 0.07).units(), 700);           // 0.07 is 0.07, not 0.07000000000000001
    // Both factors carry the scale of 10000, so the product is divided by it once: 125000 * 30000
    // / 10000 = 375000.
    EXPECT_EQ((units(125000) * units(30000)).units(), 375000); // 12.5 shares at 3.00
    EXPECT_EQ((units(10001) * units(5000)).units(), 5001);    // 0.50005 -> 0.5001
    // Money divided by money is a plain ratio, returned as a double.
    EXPECT_DOUBLE_EQ(units(25000) / units(100000), 0.25);
    EXPECT_EQ(Currency::parse(u"19.99")->toString(), QStringLiteral("19.99"));
    EXPECT_EQ(units(-1).toString(), QStringLiteral("-0.0001"));
    EXPECT_EQ(units(120000).toString(), QStringLiteral("12"));
    EXPECT_LT(units(-1), units(0));
}

TEST(Currency, RefusesOverflowAndNonNumbers)
{
    const Currency big = Currency::fromUnits(std::numeric_limits<qint64>::max());
    EXPECT_THROW(big + units(1), std::overflow_error);
    EXPECT_THROW(big * qint64(2), std::overflow_error);
    // The lowest 64-bit integer has no positive counterpart, so negating it overflows.
    EXPECT_THROW(-Currency::fromUnits(std::numeric_limits<qint64>::min()), std::overflow_error);
    EXPECT_THROW(Currency::fromDouble(1e300), std::overflow_error);
    EXPECT_THROW(units(10000) * 1e20, std::overflow_error);
    // A huge factor is no error in itself; only a result that does not fit is.
    EXPECT_EQ((units(0) * 1e20).units(), 0);
    EXPECT_THROW(Currency::fromDouble(std::nan("")), std::domain_error);
    EXPECT_THROW(units(1) / qint64(0), std::domain_error);
    EXPECT_THROW(units(1) / units(0), std::domain_error);
}
