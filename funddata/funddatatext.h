#pragma once

// The text conversions of the fund-data files: dates written as YYYYMMDD, numbers with implied
// decimals in the number formats Windows programs name, and the name lines of account holders.

#include <QString>

// "YYYYMMDD" as "MM/DD/YYYY". A text that does not start with eight digits gives the empty text.
QString YmdToMdy(const QString &ymd);

// The number formats of the fund-data conversions, as Windows programs name them.
enum class FloatFormat { General, Exponent, Fixed, Number, Currency };
// `value` written in `format` with `precision` significant digits and `digits` decimals (for
// Exponent and General: the least number of exponent digits). Halves round away from zero.
QString formatFloat(double value, FloatFormat format, int precision, int digits);
// The number text divided by 10^digits (by 1 when digits <= 0) and written with formatFloat;
// the empty text when the input is not a number.
QString ImpliedDecimalText(const QString &numberText, int precision, int digits, FloatFormat format);

struct FundDataName
{
    QString First;   // the first word
    QString MI;      // the middle initial
    QString Rest;    // what remains
};
// A name line of a fund-data file: only the first 35 characters count; the first word is the
// text before the first blank (empty when there is none); when the next blank after it is the
// second character, the first character is the middle initial; the rest is what remains.
FundDataName SplitFundDataName(const QString &name);
