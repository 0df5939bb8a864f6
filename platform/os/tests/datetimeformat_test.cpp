// The date/time pattern language of merge fields, date stamps and printed reports.

#include <QLocale>

#include <gtest/gtest.h>

#include "platform/os/datetimeformat.h"

namespace {

using os::formatDateTime;

const QLocale us(QLocale::English, QLocale::UnitedStates);
// Month, day, minute and second are different single digits, so a mixed-up field or a missing
// leading zero shows; hour 14 tells the 24-hour clock from the 12-hour one.
const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));

// A pattern and the text it must give for `afternoon` in the `us` locale.
struct PatternCase
{
    const char *pattern;
    const char *text;
};

class DateTimePattern : public testing::TestWithParam<PatternCase>
{
};

TEST_P(DateTimePattern, FormatsAsTheLanguageSays)
{
    EXPECT_EQ(formatDateTime(QString::fromUtf8(GetParam().pattern), afternoon, us).toStdString(), GetParam().text);
}

// "m" and "mm" mean the month, except right after an hour, where they mean minutes: "hh:mm" gives
// "14:07" but "mm/dd/yyyy" gives "03/05/2024". An am/pm marker turns hours that stand before it to
// the 12-hour clock, and "am/pm" or "a/p" keeps the letter case of the pattern. Quoted text and
// unknown letters are copied as they are.
const PatternCase patternCases[] = {
    {"m/d/yyyy", "3/5/2024"},
    {"mm/dd/yyyy", "03/05/2024"},
    {"mmm d, yyyy", "Mar 5, 2024"},
    {"mmmm d, yyyy", "March 5, 2024"},
    {"h:nam/pm", "2:7pm"},
    {"h:na/p\t", "2:7p\t"},
    {"h:nnam/pm", "2:07pm"},
    {"h:nna/p", "2:07p"},
    {"hh:nnam/pm", "02:07pm"},
    {"hh:nna/p", "02:07p"},
    {"h:nnampm", "2:07PM"},
    {"AM/PM", "PM"},
    {"A/P", "P"},
    {"h", "14"},
    {"hh:mm", "14:07"},
    {"h:m:s", "14:7:9"},
    {"h mm", "14 07"},
    {"n", "7"},
    {"nn", "07"},
    {"s", "9"},
    {"ss", "09"},
    {"d", "5"},
    {"dd", "05"},
    {"ddd", "Tue"},
    {"dddd", "Tuesday"},
    {"m", "3"},
    {"mm", "03"},
    {"mmm", "Mar"},
    {"mmmm", "March"},
    {"yy", "24"},
    {"yyyy", "2024"},
    {"dd-mmm-yyyy", "05-Mar-2024"},
    {"mmmm, yy", "March, 24"},
    {"dddd, mmmm d, yyyy", "Tuesday, March 5, 2024"},
    {"mm/dd/yyyy - h:nnam/pm", "03/05/2024 - 2:07pm"},
    {"mmddyyyy.hh:nn:ss ", "03052024.14:07:09 "},
    {"yyyy-mm-dd hh:mma/p", "2024-03-05 02:07p"},
    {"'d' \"mmm\" d", "d mmm 5"},
    {"x y! 5", "x 24! 5"},
};

// Each row runs as a test of its own, named by its position, so a row put in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Patterns, DateTimePattern, testing::ValuesIn(patternCases));

TEST(DateTimePatternLocale, WholeDateAndTimeComeFromTheLocale)
{
    // Taken from the locale, so the test checks that "dddddd" passes the long date on, not how it
    // is worded.
    const QString longDate = us.toString(afternoon.date(), QLocale::LongFormat);
    // The short date writes the year with four digits.
    EXPECT_EQ(formatDateTime("ddddd", afternoon, us), "3/5/2024");
    EXPECT_EQ(formatDateTime("dddddd", afternoon, us), longDate);
    EXPECT_EQ(formatDateTime("t", afternoon, us), "2:07 PM");
    EXPECT_EQ(formatDateTime("tt", afternoon, us), "2:07:09 PM");
    // "c" joins what "ddddd" and "tt" give, with a blank between them.
    EXPECT_EQ(formatDateTime("c", afternoon, us), "3/5/2024 2:07:09 PM");
    EXPECT_EQ(formatDateTime("ampm", QDateTime(QDate(2024, 1, 1), QTime(9, 0)), us), "AM");
    // A German date separator and names.
    const QLocale de(QLocale::German, QLocale::Germany);
    // The slash stands for the locale's own date separator, here a dot.
    EXPECT_EQ(formatDateTime("d/m/yyyy mmmm", afternoon, de), "5.3.2024 März");
}

TEST(DateTimePatternClock, TwelveHourClockAtMidnightAndNoon)
{
    // Hours 0 and 12 both show as 12; without a marker midnight stays "00".
    EXPECT_EQ(formatDateTime("h:nn am/pm", QDateTime(QDate(2024, 1, 1), QTime(0, 5)), us), "12:05 am");
    EXPECT_EQ(formatDateTime("h:nn am/pm", QDateTime(QDate(2024, 1, 1), QTime(12, 5)), us), "12:05 pm");
    EXPECT_EQ(formatDateTime("hh", QDateTime(QDate(2024, 1, 1), QTime(0, 5)), us), "00");
    // Quoted am/pm text does not turn the clock.
    EXPECT_EQ(formatDateTime("h 'am/pm'", afternoon, us), "14 am/pm");
}

TEST(DateTimePatternEdges, MinutesOnlyRightAfterAnHourAndNothingForNoDate)
{
    // The last letter specifier decides: after the year, "mm" is the month again.
    EXPECT_EQ(formatDateTime("hh yyyy mm", afternoon, us), "14 2024 03");
    // The first "mm" follows the hour and gives minute 07; the second follows the seconds and
    // gives month 03.
    EXPECT_EQ(formatDateTime("hh:mm:ss mm/dd", afternoon, us), "14:07:09 03/05");
    EXPECT_EQ(formatDateTime("h:mm ampm", afternoon, us), "2:07 PM");
    // Each half of the marker keeps its own spelling: 9:00 takes "AM" from the left, 14:07 takes
    // "pm" from the right.
    EXPECT_EQ(formatDateTime("AM/pm", QDateTime(QDate(2024, 1, 1), QTime(9, 0)), us), "AM");
    EXPECT_EQ(formatDateTime("AM/pm", afternoon, us), "pm");
    // An invalid date gives no text at all, not even the slashes.
    EXPECT_EQ(formatDateTime("mm/dd/yyyy", QDateTime(), us), "");
}

TEST(ShortDateFormat, YearsAlwaysHaveFourDigits)
{
    struct Case
    {
        QLocale locale;
        QDate date;
        const char *text;
    } cases[] = {
        {us, QDate(1960, 7, 4), "7/4/1960"},
        {QLocale(QLocale::German, QLocale::Germany), QDate(1960, 7, 4), "04.07.1960"},
        {QLocale(QLocale::Swedish, QLocale::Sweden), QDate(1960, 7, 4), "1960-07-04"},
        {us, QDate(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(os::shortDateText(c.date, c.locale).toStdString(), c.text);
        // Five letters would mean that a year of four digits had been widened once more.
        EXPECT_FALSE(os::shortDateFormat(c.locale).contains("yyyyy"));
    }
}

} // namespace
