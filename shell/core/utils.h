#pragma once

// Small routines without state that many windows share: text trimming and filling, path
// splitting, date arithmetic for ages and reminders, rounding and comma-list tests.
//
// A "blank" is any character with a code of 32 or less. A comma list is a text whose items are
// separated by commas; items are not trimmed, there is no quoting, and empty items are dropped.
// A zero date (the day before 31 December 1899, as the stored data knows it) and a null QDate
// are the same "no date".

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// n copies of `c`; n above 255 counts as 255, n <= 0 gives the empty text.
QString StrOfChar(QChar c, int n);
// Blanks removed at the end.
QString TrimRightStr(const QString &text);
// Blanks removed at both ends.
QString TrimStr(const QString &text);

struct FilePathParts
{
    QString folder;     // before the last separator (empty when there is none)
    QString name;       // after it, up to the first "." that follows it
    QString extension;  // after that "." (empty when there is none)
};
// Splits at the last "\" (or "/": local paths have those). "a.tar.gz" has the name "a" and the
// extension "tar.gz".
FilePathParts SplitFilePath(const QString &path);

// Each "0" at the start becomes a blank, then TrimStr ("00120" gives "120", "000" the empty
// text); a text that starts with a blank keeps its zeros.
QString StripLeadingZeros(const QString &text);
// Every "0" at the end is removed, then TrimStr ("1.500" gives "1.5", "100" gives "1"); a text
// that ends with a blank keeps its zeros.
QString StripTrailingZeros(const QString &text);

// Completed years from `date` to today; 0 when the date's year is this year or later (or there
// is no date).
int AgeInYears(const QDate &date);
// The leap years among the years from a's to b's, both included; 0 unless a's year is before b's.
int LeapYearsBetween(const QDate &a, const QDate &b);
// The days of b - a less LeapYearsBetween(a, b).
int DaysBetweenNoLeap(const QDate &a, const QDate &b);
// DaysBetweenNoLeap(a, b) / 365; 0 when either date is the zero date.
double YearsBetween(const QDate &a, const QDate &b);
// t + n minutes; the zero date-time (a null QDateTime) when t is before 30 December 1899 or null.
QDateTime AddMinutes(int n, const QDateTime &t);

// Int(x * f + 0.5) / f with f = 10^n (f = 1 when n <= 0, n counts up to 9) and Int cutting
// toward zero: 2.25 gives 2.3 and -1.25 gives -1.2 with one place. Not for money, which is
// rounded by its own type.
double RoundDecimals(int n, double x);

struct PersonName
{
    QString LastName;
    QString FirstName;
    QString MI;
    QString Company;
};
// The name a list shows for a person or a company (see the rules in utils.cpp).
QString FormatDisplayName(const PersonName &p);

// The folder of the program file, without a final separator.
QString GetProgramFolder();

QStringList CommaTextToList(const QString &commaList);
// True when a has no item; false when b has none; else whether every item of a is one of b's
// (letter case ignored).
bool AllInCommaList(const QString &a, const QString &b);
// True when a has no item; false when b has none; else whether some item of a is one of b's.
bool AnyInCommaList(const QString &a, const QString &b);

// The text of an IRA or plan type: the entry of `strings` at the position of `code` in `chars`
// (letter case ignored); "error" for a code not in the list. The main window's IraTypeText
// passes its own lists.
QString IraTypeText(const QString &code, const QStringList &chars, const QStringList &strings);
