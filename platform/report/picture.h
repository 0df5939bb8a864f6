#pragma once

// The picture syntax of printed numbers and dates.
//
// Numbers: "0" a digit that always prints, "#" a digit that prints only where the number has a
// significant digit, "." the decimal point (left out when no decimal digit follows it), a ","
// in the integer part groups the thousands with commas; text in double or single quotes is
// copied, and so is any other character ("$", "%", blanks). The value is rounded half away from
// zero to the decimals the pattern allows; trailing decimals beyond the "0"s are dropped when
// they are zero. Sections separated by ";" format positive, negative (without a minus sign) and
// zero values; with one section a negative value starts with a minus sign. With only "#" digits
// a zero prints nothing but the pattern's other text.
//
//   formatNumber("\"$\"##,###,###,###.00", 1234.5)  -> "$1,234.50"
//   formatNumber("###.####%", 0.25)                  -> ".25%"
//   formatNumber("0.0000;(0.0000)", -12.5)           -> "(12.5000)"
//
// Dates: the program's date/time patterns (platform/os/datetimeformat.h) with English names and
// US separators: "d" "dd" day, "ddd" "dddd" weekday name, "m" "mm" month, "mmm" "mmmm" month
// name, "yy" "yyyy" year, "h" "hh" hour, "n" "nn" minute ("m"/"mm" right after an hour means
// minutes), "s" "ss" second, "am/pm", "a/p" and "ampm" a 12-hour clock; quoted text is copied,
// and so is any other character.
//
//   formatDate("mmmm d, yyyy", QDate(2024, 3, 5))  -> "March 5, 2024"

#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/db/currency.h"

namespace report {

QString formatNumber(const QString &pattern, double value);
// An exact decimal: `units` × 10^-`scale` (money held as ten-thousandths: scale 4).
QString formatDecimal(const QString &pattern, qint64 units, int scale);
// Money as the program holds it, exactly (never through a double).
QString formatCurrency(const QString &pattern, const db::Currency &value);

QString formatDateTime(const QString &pattern, const QDateTime &value);
QString formatDate(const QString &pattern, const QDate &value);

// The short date of the system ("m/d/yyyy" unless the program sets another pattern).
QString shortDate(const QDate &date);
QString shortDateFormat();
void setShortDateFormat(const QString &pattern);

} // namespace report
