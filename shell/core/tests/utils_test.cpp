// The shared helper routines, each over a table of its edge cases.

#include <cmath>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "shell/schema/codedvalues.h"
#include "shell/core/utils.h"

// Each row's input goes separately through the four routines, so a column shows one routine's
// result and not a chain of them.
TEST(TextHelpers, FillTrimAndStripZeros)
{
    // The length is capped at 255, so a request for 300 gives 255 characters; zero and negative
    // counts give the empty text instead of failing.
    EXPECT_EQ(StrOfChar(' ', 300), QString(255, ' '));
    EXPECT_EQ(StrOfChar('-', 3), "---");
    EXPECT_EQ(StrOfChar('x', 0), "");
    EXPECT_EQ(StrOfChar('x', -5), "");

    // Both zero strippers end with a trim. "00120" loses its two leading zeros in one column and
    // its last zero in the other. In " 0012" the first character is a blank, so the zeros are not
    // at the start and only the blank goes. "100" shrinks to "1", because the routine looks at the
    // text and not at the number's size.
    struct
    {
        const char *name;
        QString in;
        QString trimRight, trim, leadingZeros, trailingZeros;
    } cases[] = {
        {"plain", "abc", "abc", "abc", "abc", "abc"},
        {"control characters are blanks", QString("\t a b\x01\r\n"), QString("\t a b"), "a b", "a b", "a b"},
        {"leading zeros", "00120", "00120", "00120", "120", "0012"},
        {"zeros only", "000", "000", "000", "", ""},
        {"decimal zeros", "1.500", "1.500", "1.500", "1.500", "1.5"},
        {"hundred", "100", "100", "100", "100", "1"},
        {"starts with a blank keeps its leading zeros", " 0012", " 0012", "0012", "0012", "0012"},
        {"ends with a blank keeps its trailing zeros", "1.50 ", "1.50", "1.50", "1.50", "1.50"},
        {"empty", "", "", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrimRightStr(c.in), c.trimRight);
        EXPECT_EQ(TrimStr(c.in), c.trim);
        EXPECT_EQ(StripLeadingZeros(c.in), c.leadingZeros);
        EXPECT_EQ(StripTrailingZeros(c.in), c.trailingZeros);
    }
}

TEST(PathHelpers, SplitFilePathAtLastSeparatorAndFirstDotAfterIt)
{
    // The dot is searched only after the last separator, so the one in "my.data" stays in the
    // folder and "list" has no extension. A path that ends with a separator has a folder but an
    // empty name.
    struct
    {
        QString path, folder, name, extension;
    } cases[] = {
        {"C:\\data\\list.csv", "C:\\data", "list", "csv"},
        {"C:\\my.data\\list", "C:\\my.data", "list", ""},
        {"readme", "", "readme", ""},
        {"a.tar.gz", "", "a", "tar.gz"},
        {"C:\\data\\", "C:\\data", "", ""},
        {"/home/q/Quorvin Shared.abs", "/home/q", "Quorvin Shared", "abs"},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FilePathParts p = SplitFilePath(c.path);
        EXPECT_EQ(p.folder, c.folder);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.extension, c.extension);
    }
    EXPECT_EQ(GetProgramFolder(), QCoreApplication::applicationDirPath());
}

TEST(DateHelpers, AgeCountsOnlyCompletedYears)
{
    // AgeInYears takes today from os::today(), so the clock is held at 15 June 2024; the expected
    // ages are true for that day only.
    os::FixedClock clock(QDateTime(QDate(2024, 6, 15), QTime(9, 0)));
    struct
    {
        const char *name;
        QDate born;
        int age;
    } cases[] = {
        {"birthday today", QDate(1990, 6, 15), 34},
        {"birthday tomorrow", QDate(1990, 6, 16), 33},
        {"birthday yesterday", QDate(1990, 6, 14), 34},
        {"later month", QDate(1990, 7, 1), 33},
        {"born this year", QDate(2024, 1, 1), 0},
        {"future", QDate(2030, 1, 1), 0},
        {"leap day, before its day in a common year", QDate(2000, 2, 29), 24},
        {"no date", QDate(), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgeInYears(c.born), c.age);
    }
}

TEST(DateHelpers, YearsBetweenLeavesOutLeapDays)
{
    // The leap years 2000, 2004 and 2008 are counted. Reversed dates, or two dates in the same
    // year, count none, even when that year is 2004.
    EXPECT_EQ(LeapYearsBetween(QDate(2000, 1, 1), QDate(2010, 1, 1)), 3);
    EXPECT_EQ(LeapYearsBetween(QDate(2010, 1, 1), QDate(2000, 1, 1)), 0);
    EXPECT_EQ(LeapYearsBetween(QDate(2004, 1, 1), QDate(2004, 12, 31)), 0);
    // The calendar distance is 3653 days; less the 3 leap years it is 3650, which makes exactly 10
    // years of 365 days below.
    EXPECT_EQ(DaysBetweenNoLeap(QDate(2000, 1, 1), QDate(2010, 1, 1)), 3650);
    EXPECT_DOUBLE_EQ(YearsBetween(QDate(2000, 1, 1), QDate(2010, 1, 1)), 10.0);
    EXPECT_DOUBLE_EQ(YearsBetween(QDate(), QDate(2010, 1, 1)), 0.0);
    // The stored zero date, 30 December 1899, counts as no date just like the null QDate above, so
    // the result is 0 and not a century.
    EXPECT_DOUBLE_EQ(YearsBetween(QDate(2000, 1, 1), QDate(1899, 12, 30)), 0.0);
    // Within one year nothing is taken off, leap or not.
    EXPECT_EQ(DaysBetweenNoLeap(QDate(2024, 1, 1), QDate(2024, 12, 31)), 365);
}

TEST(DateHelpers, AddMinutesIsExactAndRefusesDatesBeforeZero)
{
    const QDateTime t(QDate(2024, 12, 31), QTime(23, 50));
    // The sum crosses midnight and the year's end together; the next line goes back 1440 minutes
    // and lands on the same time a day earlier.
    EXPECT_EQ(AddMinutes(15, t), QDateTime(QDate(2025, 1, 1), QTime(0, 5)));
    EXPECT_EQ(AddMinutes(-60 * 24, t), QDateTime(QDate(2024, 12, 30), QTime(23, 50)));
    EXPECT_EQ(AddMinutes(10, QDateTime(QDate(1899, 12, 29), QTime(12, 0))), QDateTime());
    EXPECT_EQ(AddMinutes(10, QDateTime()), QDateTime());
}

TEST(NumberHelpers, RoundDecimalsAddsTheHalfThenCutsTowardZero)
{
    // The half is added for negative values too: -2.5 + 0.5 = -2.0, so -2.5 rounds up to -2.
    // Places are held to 0 to 9, so -3 works as 0 (7.6 gives 8) and 12 works as 9.
    struct
    {
        int places;
        double x, expected;
    } cases[] = {
        {1, 2.25, 2.3},   {1, -1.25, -1.2}, {2, 3.14159, 3.14}, {0, 2.5, 3.0},   {0, -2.5, -2.0},
        {-3, 7.6, 8.0},   {9, 0.1234567894, 0.123456789},      {12, 1.5, 1.5}, {2, -0.004, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.places) + " " + std::to_string(c.x));
        EXPECT_DOUBLE_EQ(RoundDecimals(c.places, c.x), c.expected);
    }
}

TEST(NameHelpers, DisplayNameRules)
{
    // The fields stand in the order last name, first name, initial, company. The company shows
    // only when both names are empty, so a lone first name gives the empty text although a company
    // is set. An initial without a first name leaves a blank in front, as in " Q Doe".
    struct
    {
        const char *name;
        PersonName p;
        QString expected;
    } cases[] = {
        {"company only", {"", "", "", "Acme Inc"}, "Acme Inc"},
        {"first name without last", {"", "John", "Q", "Acme"}, ""},
        {"with middle initial", {"Doe", "John", "Q", ""}, "John Q Doe"},
        {"last name only", {"Doe", "", "", "Acme"}, "Doe"},
        {"first and last", {"Doe", "John", "", ""}, "John Doe"},
        {"initial without first name", {"Doe", "", "Q", ""}, " Q Doe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDisplayName(c.p), c.expected);
    }
}

TEST(CommaLists, ItemsAndMembershipIgnoringCase)
{
    // The empty items go, but the blank before "c" stays part of its item.
    EXPECT_EQ(CommaTextToList("a,,b, c,"), (QStringList{"a", "b", " c"}));
    EXPECT_TRUE(CommaTextToList("").isEmpty());
    // An empty first list matches whatever the second holds, even nothing, since it is tested
    // first. "a,z" against "A,b" tells the two tests apart: "a" is found and "z" is not.
    struct
    {
        const char *a, *b;
        bool all, any;
    } cases[] = {
        {"A,B", "b,a,c", true, true},
        {"", "x", true, true},
        {"a", "", false, false},
        {"", "", true, true},
        {"a,z", "A,b", false, true},
        {"x,y", "a,b", false, false},
        {" a", "a", false, false},  // items are not trimmed
        {",,a,", "a", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " in " + c.b);
        EXPECT_EQ(AllInCommaList(c.a, c.b), c.all);
        EXPECT_EQ(AnyInCommaList(c.a, c.b), c.any);
    }
}

TEST(IraTypes, TextOfEachCode)
{
    const QStringList chars = schema::IraTypeChars();
    const QStringList strings = schema::IraTypeStrings();
    EXPECT_EQ(IraTypeText("L", chars, strings), "529 Plan");
    EXPECT_EQ(IraTypeText("l", chars, strings), "529 Plan");
    EXPECT_EQ(IraTypeText("0", chars, strings), "Not An IRA");
    EXPECT_EQ(IraTypeText("", chars, strings), "");
    EXPECT_EQ(IraTypeText("M", chars, strings), "error");
    // The whole code is compared with each entry, so a longer code does not match by its first
    // letter.
    EXPECT_EQ(IraTypeText("AB", chars, strings), "error");
}
