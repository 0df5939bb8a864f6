/*
 * Trims, splits and compares texts, reckons with dates, rounds numbers and formats names, each
 * result depending on the arguments alone except for the age, which reads today's date, and the
 * program folder. The unnamed namespace holds the rules that several routines share: what a blank
 * is, what counts as no date and how a comma list is split. The zero strippers end in TrimStr, and
 * YearsBetween builds on DaysBetweenNoLeap, which builds on LeapYearsBetween, so a change in a
 * lower one shows in those above it.
 */
#include "shell/core/utils.h"

#include <cmath>

#include "platform/os/clock.h"
#include "platform/os/paths.h"

namespace {

// Covers the space, tabs, line ends and the other control characters below it; a no-break space
// (code 160) is not a blank here.
bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// The zero date of the stored data, and the null QDate, both mean "no date".
const QDate kZeroDate(1899, 12, 30);

// Gives date arithmetic a valid date to work with, since a null QDate has no usable year or day
// distance.
QDate orZero(const QDate &d)
{
    return d.isValid() ? d : kZeroDate;
}

bool isZero(const QDate &d)
{
    return !d.isValid() || d == kZeroDate;
}

QStringList items(const QString &commaList)
{
    return commaList.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Whether every (all) or some (!all) item of a is an item of b; an empty a matches, an empty b
// does not.
bool commaListsMatch(const QString &a, const QString &b, bool all)
{
    const QStringList as = items(a);
    if (as.isEmpty())
        return true;
    const QStringList bs = items(b);
    if (bs.isEmpty())
        return false;
    for (const QString &item : as) {
        // One loop serves both tests by stopping at the first item that settles the answer. For
        // "a,z" in "A,b", all stops at "z", which is missing, and returns false; any stops at "a",
        // which is found, and returns true.
        if (bs.contains(item, Qt::CaseInsensitive) != all)
            return !all;
    }
    return all;
}

} // namespace

QString StrOfChar(QChar c, int n)
{
    return n <= 0 ? QString() : QString(std::min(n, 255), c);
}

QString TrimRightStr(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text.at(end - 1)))
        --end;
    return text.left(end);
}

QString TrimStr(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text.at(start)))
        ++start;
    return TrimRightStr(text.mid(start));
}

FilePathParts SplitFilePath(const QString &path)
{
    FilePathParts p;
    // With no separator both searches give -1, so the file part below starts at 0 and is the whole
    // path.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    p.folder = slash < 0 ? QString() : path.left(slash);
    const QString file = path.mid(slash + 1);
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    p.name = dot < 0 ? file : file.left(dot);
    p.extension = dot < 0 ? QString() : file.mid(dot + 1);
    return p;
}

QString StripLeadingZeros(const QString &text)
{
    QString t = text;
    // Zeros are overwritten, not removed, so positions stay put during the loop; TrimStr then
    // drops them with the other blanks.
    for (qsizetype i = 0; i < t.size() && t.at(i) == QLatin1Char('0'); ++i)
        t[i] = QLatin1Char(' ');
    return TrimStr(t);
}

QString StripTrailingZeros(const QString &text)
{
    QString t = text;
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    return TrimStr(t);
}

int AgeInYears(const QDate &date)
{
    const QDate today = os::today();
    // Past this check the year difference is at least 1, so taking one off below cannot make the
    // age negative.
    if (!date.isValid() || date.year() >= today.year())
        return 0;
    int age = today.year() - date.year();
    if (today.month() < date.month() || (today.month() == date.month() && today.day() < date.day()))
        --age;
    return age;
}

int LeapYearsBetween(const QDate &a, const QDate &b)
{
    const int from = orZero(a).year();
    const int to = orZero(b).year();
    if (from >= to)
        return 0;
    int count = 0;
    for (int y = from; y <= to; ++y) {
        if (QDate::isLeapYear(y))
            ++count;
    }
    return count;
}

int DaysBetweenNoLeap(const QDate &a, const QDate &b)
{
    // When a is after b the day count is negative and no leap years are taken off.
    return int(orZero(a).daysTo(orZero(b))) - LeapYearsBetween(a, b);
}

double YearsBetween(const QDate &a, const QDate &b)
{
    // Without this check a missing date would be reckoned as 30 December 1899 and give a span of
    // many years.
    if (isZero(a) || isZero(b))
        return 0;
    return DaysBetweenNoLeap(a, b) / 365.0;
}

QDateTime AddMinutes(int n, const QDateTime &t)
{
    if (!t.isValid() || t < QDateTime(kZeroDate, QTime(0, 0)))
        return {};
    // The minutes are widened before the multiplication; as an int the product would overflow
    // above 35,791,394 minutes.
    return t.addSecs(qint64(n) * 60);
}

double RoundDecimals(int n, double x)
{
    const int places = std::clamp(n, 0, 9);
    const double f = std::pow(10.0, places);
    return std::trunc(x * f + 0.5) / f;
}

// The order of the checks is the rule: company when both names are empty, nothing when only the
// last name is missing, then the form with the initial, then the last name alone or after the
// first.
QString FormatDisplayName(const PersonName &p)
{
    if (p.LastName.isEmpty() && p.FirstName.isEmpty())
        return p.Company;
    if (p.LastName.isEmpty())
        return {};
    if (!p.MI.isEmpty())
        return p.FirstName + QLatin1Char(' ') + p.MI + QLatin1Char(' ') + p.LastName;
    if (p.FirstName.isEmpty())
        return p.LastName;
    return p.FirstName + QLatin1Char(' ') + p.LastName;
}

QString GetProgramFolder()
{
    return os::programFolder();
}

QStringList CommaTextToList(const QString &commaList)
{
    return items(commaList);
}

bool AllInCommaList(const QString &a, const QString &b)
{
    return commaListsMatch(a, b, true);
}

bool AnyInCommaList(const QString &a, const QString &b)
{
    return commaListsMatch(a, b, false);
}

QString IraTypeText(const QString &code, const QStringList &chars, const QStringList &strings)
{
    // Stops at the end of the shorter list, so lists of unequal length are never read past their
    // end.
    for (qsizetype i = 0; i < chars.size() && i < strings.size(); ++i) {
        if (chars.at(i).compare(code, Qt::CaseInsensitive) == 0)
            return strings.at(i);
    }
    return QStringLiteral("error");
}
