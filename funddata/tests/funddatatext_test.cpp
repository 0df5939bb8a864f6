// The text conversions of the fund-data files, each over a table of its edge cases.

#include <gtest/gtest.h>

#include "funddata/funddatatext.h"

TEST(FundDataText, DatesAreSafeOnShortOrMalformedInput)
{
    // The digits are only rearranged, with no calendar check, so eight zeros pass. Anything after
    // the eighth character is ignored, and full-width digits are refused although Unicode counts
    // them as digits.
    struct
    {
        QString in, out;
    } cases[] = {
        {"20240131", "01/31/2024"}, {"20240131XYZ", "01/31/2024"}, {"2024013", ""}, {"", ""},
        {"2024-1-31", ""},          {"abcdefgh", ""},              {"00000000", "00/00/0000"},
        {QString::fromUtf8("２０２４０１３１"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(YmdToMdy(c.in), c.out);
    }
}

TEST(FundDataText, ImpliedDecimalNumbers)
{
    // Here digits is both the power of ten to divide by and the decimals shown: "0001234567" with
    // 2 gives 12345.67. The exponent case divides 123450 to 1234.5, which four significant digits
    // round to 1.235E+03.
    struct
    {
        const char *name;
        QString in;
        int precision, digits;
        FloatFormat format;
        QString out;
    } cases[] = {
        {"fixed, two implied", "0001234567", 15, 2, FloatFormat::Fixed, "12345.67"},
        {"number groups thousands", "0001234567", 15, 2, FloatFormat::Number, "12,345.67"},
        {"negative", "-500", 15, 2, FloatFormat::Fixed, "-5.00"},
        {"blanks around", "  42 ", 15, 3, FloatFormat::Fixed, "0.042"},
        {"no implied digits", "1234567", 15, 0, FloatFormat::Fixed, "1234567"},
        {"negative digit count divides by one", "12", 15, -2, FloatFormat::Fixed, "12"},
        {"half rounds away from zero", "0.125", 15, 0, FloatFormat::Fixed, "0"},
        {"general drops zeros", "1500", 15, 2, FloatFormat::General, "15"},
        {"currency", "-123456", 15, 2, FloatFormat::Currency, "($1,234.56)"},
        {"exponent", "123450", 4, 2, FloatFormat::Exponent, "1.235E+03"},
        {"not a number", "12A4", 15, 2, FloatFormat::Fixed, ""},
        {"empty", "", 15, 2, FloatFormat::Fixed, ""},
        {"zero keeps no sign", "-0", 15, 2, FloatFormat::Fixed, "0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImpliedDecimalText(c.in, c.precision, c.digits, c.format), c.out);
    }
    EXPECT_EQ(formatFloat(0.125, FloatFormat::Fixed, 15, 2), "0.13");
    // 2.675 is stored slightly below its decimal value, so rounding the binary number would give
    // 2.67; the result must follow the decimal digits.
    EXPECT_EQ(formatFloat(2.675, FloatFormat::Fixed, 15, 2), "2.68");
    EXPECT_EQ(formatFloat(999.995, FloatFormat::Number, 15, 2), "1,000.00");
    EXPECT_EQ(formatFloat(1e20, FloatFormat::General, 15, 0), "1E20");
    // General format keeps plain notation down to 0.00001 and switches to an exponent for the
    // value ten times smaller.
    EXPECT_EQ(formatFloat(0.00001234, FloatFormat::General, 15, 0), "0.00001234");
    EXPECT_EQ(formatFloat(0.000001234, FloatFormat::General, 15, 0), "1.234E-6");
}

TEST(FundDataText, NameLineSplitsFirstWordInitialAndRest)
{
    // A single letter is an initial only when more text follows, so "JOHN Q" puts Q in the rest.
    // One word alone is all rest, with no first name. In the long case the rest stops after 28
    // characters, which with the seven of "MARY A " makes 35.
    struct
    {
        QString in, first, mi, rest;
    } cases[] = {
        {"JOHN Q PUBLIC", "JOHN", "Q", "PUBLIC"},
        {"JOHN PUBLIC", "JOHN", "", "PUBLIC"},
        {"JOHN Q", "JOHN", "", "Q"},
        {"JOHN  PUBLIC", "JOHN", "", "PUBLIC"},
        {"CHER", "", "", "CHER"},
        {"", "", "", ""},
        {"MARY A SMITH JONES TRUSTEE OF THE SMITH FAMILY TRUST", "MARY", "A", "SMITH JONES TRUSTEE OF THE S"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        const FundDataName n = SplitFundDataName(c.in);
        EXPECT_EQ(n.First, c.first);
        EXPECT_EQ(n.MI, c.mi);
        EXPECT_EQ(n.Rest, c.rest);
    }
}
