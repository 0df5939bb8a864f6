#pragma once

// The date/time pattern language of merge fields, the date/time picker and the date stamps:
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

#include <QDateTime>
#include <QLocale>
#include <QString>

QString FormatDateTimePattern(const QString &pattern, const QDateTime &value, const QLocale &locale = QLocale());
