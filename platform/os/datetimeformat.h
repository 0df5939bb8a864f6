#pragma once

// Dates and times written with the system's date/time patterns, the one pattern language of
// merge fields, date stamps, the date picker and printed reports:
//
//   d dd            day of month without / with leading zero
//   ddd dddd        short / long day name of the locale
//   ddddd dddddd    the whole date in the locale's short / long date format
//   m mm            month without / with leading zero; right after an hour, minutes
//   mmm mmmm        short / long month name
//   yy yyyy         two-digit / four-digit year
//   h hh            hour without / with leading zero; 12-hour clock when the pattern holds an
//                   am/pm specifier
//   n nn, s ss      minute, second without / with leading zero
//   t tt            the time in the locale's short / long time format
//   c               the date in the short date format, a blank, the time in the long time format
//   am/pm           "am" or "pm" in the letter case written in the pattern
//   a/p             "a" or "p", likewise
//   ampm            the locale's morning or afternoon designator
//   / :             the locale's date and time separators
// Text in double or single quotes is copied without the quotes; every other character as it is.
//
//   formatDateTime("mmmm d, yyyy", QDateTime(QDate(2024, 3, 5), QTime(14, 7)))  -> "March 5, 2024"
//   formatDateTime("h:nnam/pm", ...)                                            -> "2:07pm"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace os {

// An invalid date-time gives the empty text.
QString formatDateTime(const QString &pattern, const QDateTime &value, const QLocale &locale = QLocale());

// The locale's short date format (Qt's format syntax) with a four-digit year: a birth date or a
// policy date written "7/4/60" could be of two centuries.
QString shortDateFormat(const QLocale &locale = QLocale());
// A date in that format; an invalid date gives the empty text.
QString shortDateText(const QDate &date, const QLocale &locale = QLocale());

} // namespace os
