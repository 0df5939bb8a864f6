/*
 * Turns raw field texts into display texts: dates are rearranged, names are split, and numbers are
 * formatted from their decimal digits. A number goes from double to Decimal through toDecimal(),
 * is rounded there to the precision and, for the fixed formats, a second time to the decimals, and
 * is then laid out by fixedText() or in exponent form. Rounding on decimal digits makes a written
 * half round as a half, which binary arithmetic would not ensure.
 */
#include "funddata/funddatatext.h"

#include <algorithm>
#include <cmath>

#include <QLocale>

#include "shell/core/utils.h"

namespace {

// A number as decimal digits: value = 0.digits x 10^exponent (digits without leading zeros).
struct Decimal
{
    bool negative = false;
    QString digits;  // empty for zero
    int exponent = 0;

    // Keeps `n` significant digits, a half rounding away from zero.
    void roundTo(int n)
    {
        if (n >= digits.size())
            return;
        // The cut lies left of the first digit's neighbour place, so nothing can round up: 0.004
        // to 1 decimal has exponent -2, n = -1, and becomes zero.
        if (n < 0) {
            digits.clear();
            return;
        }
        const bool up = digits.at(n) >= QLatin1Char('5');
        digits.truncate(n);
        if (up) {
            int i = n - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            // The carry ran through every kept digit: 9.96 to 2 digits goes from "99" to "00",
            // then "100" with the exponent raised from 1 to 2, which is 10. With n = 0 the same
            // branch turns 0.5 into 1.
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++exponent;
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            }
        }
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.isEmpty())
            exponent = 0;
    }

    // Rounds to `places` decimals.
    void roundToPlaces(int places) { roundTo(exponent + places); }

    // Positions outside the stored digits count as zero, which supplies the zeros after the point
    // in 0.005 (exponent -2) as well as trailing padding.
    QString digit(int i) const { return i >= 0 && i < digits.size() ? QString(digits.at(i)) : QStringLiteral("0"); }
};

Decimal toDecimal(double v)
{
    Decimal d;
    d.negative = std::signbit(v) && v != 0;
    if (v == 0)
        return d;
    // The shortest text that reads back as `v`: what a person wrote, not the binary expansion.
    const QString e = QString::number(std::fabs(v), 'e', QLocale::FloatingPointShortest);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    QString mantissa = e.left(at);
    mantissa.remove(QLatin1Char('.'));
    d.digits = mantissa;
    // The text has one digit before its point, while Decimal has none, hence the 1: 12.34 reads
    // "1.234e+01" and gives digits "1234" with exponent 2.
    d.exponent = e.mid(at + 1).toInt() + 1;
    while (d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    return d;
}

QString groupThousands(const QString &integer)
{
    QString out;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A comma goes wherever a multiple of three digits remains, so 1234567 gives "1,234,567";
        // the input must carry no sign.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += integer.at(i);
    }
    return out;
}

// Digits of d before and after the point with `places` decimals (d already rounded).
QString fixedText(const Decimal &d, int places, bool thousands)
{
    QString integer;
    for (int i = 0; i < d.exponent; ++i)
        integer += d.digit(i);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    if (thousands)
        integer = groupThousands(integer);
    QString fraction;
    for (int i = 0; i < places; ++i)
        fraction += d.digit(d.exponent + i);
    return places > 0 ? integer + QLatin1Char('.') + fraction : integer;
}

QString exponentText(int exp, int minDigits, bool plusSign)
{
    QString digits = QString::number(std::abs(exp));
    while (digits.size() < minDigits)
        digits.prepend(QLatin1Char('0'));
    const QString sign = exp < 0 ? QStringLiteral("-") : (plusSign ? QStringLiteral("+") : QString());
    return QLatin1Char('E') + sign + digits;
}

} // namespace

QString YmdToMdy(const QString &ymd)
{
    if (ymd.size() < 8)
        return {};
    for (int i = 0; i < 8; ++i) {
        // isDigit() also accepts digits of other scripts, which the second test rejects. The
        // calendar is not checked: "20241399" gives "13/99/2024".
        if (!ymd.at(i).isDigit() || ymd.at(i).unicode() > '9')
            return {};
    }
    return ymd.mid(4, 2) + QLatin1Char('/') + ymd.mid(6, 2) + QLatin1Char('/') + ymd.left(4);
}

QString formatFloat(double value, FloatFormat format, int precision, int digits)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    precision = std::clamp(precision, 1, 18);
    Decimal d = toDecimal(value);
    d.roundTo(precision);
    const QString minus = d.negative && !d.digits.isEmpty() ? QStringLiteral("-") : QString();

    auto scientific = [&](int minExpDigits, bool plusSign, bool keepAllDigits) {
        QString mantissa = d.digit(0);
        QString rest;
        const int count = keepAllDigits ? precision : int(d.digits.size());
        for (int i = 1; i < count; ++i)
            rest += d.digit(i);
        if (!rest.isEmpty())
            mantissa += QLatin1Char('.') + rest;
        // The exponent drops by one because the mantissa shows one digit before the point; zero
        // gets exponent 0.
        const int exp = d.digits.isEmpty() ? 0 : d.exponent - 1;
        return minus + mantissa + exponentText(exp, minExpDigits, plusSign);
    };

    switch (format) {
    case FloatFormat::Exponent:
        return scientific(std::clamp(digits, 0, 4), true, true);
    case FloatFormat::General: {
        if (d.digits.isEmpty())
            return QStringLiteral("0");
        // Small values stay plain down to 0.00001 (exponent -4); 0.000001 has exponent -5 and is
        // written as 1E-6 when `digits` is at most 1.
        if (d.exponent > precision || d.exponent < -4)
            return scientific(std::clamp(digits, 0, 4), false, false);
        const int places = std::max(0, int(d.digits.size()) - d.exponent);
        return minus + fixedText(d, places, false);
    }
    case FloatFormat::Fixed:
    case FloatFormat::Number:
    case FloatFormat::Currency: {
        // More integer digits than the precision would need made-up zeros, so 12345 with precision
        // 3 becomes "1.23E+4".
        if (d.exponent > precision)
            return scientific(0, true, true);
        const int places = std::clamp(digits, 0, 18);
        d.roundToPlaces(places);
        // The sign is decided again after the second rounding, so that -0.004 with 2 decimals
        // gives "0.00" and not "-0.00".
        const bool neg = d.negative && !d.digits.isEmpty();
        const QString text = fixedText(d, places, format != FloatFormat::Fixed);
        if (format == FloatFormat::Currency)
            return neg ? QStringLiteral("($") + text + QLatin1Char(')') : QLatin1Char('$') + text;
        return (neg ? QStringLiteral("-") : QString()) + text;
    }
    }
    return {};
}

QString ImpliedDecimalText(const QString &numberText, int precision, int digits, FloatFormat format)
{
    const QString t = numberText.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (t.isEmpty() || !ok || !std::isfinite(v))
        return {};
    // `digits` serves both as the implied decimals and as the format's digits: "1234567" with 4,
    // precision 18 and Fixed gives "123.4567".
    const double divisor = digits <= 0 ? 1.0 : std::pow(10.0, std::min(digits, 18));
    return formatFloat(v / divisor, format, precision, digits);
}

FundDataName SplitFundDataName(const QString &name)
{
    FundDataName out;
    const QString s = name.left(35);
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    if (space < 0) {
        out.Rest = TrimStr(s);
        return out;
    }
    out.First = TrimStr(s.left(space));
    QString rest = s.mid(space + 1);
    // "JOHN Q PUBLIC" leaves "Q PUBLIC", whose blank at index 1 marks Q as the initial. A lone
    // last letter, as in "JOHN Q", has no blank after it and stays in Rest.
    if (rest.indexOf(QLatin1Char(' ')) == 1) {
        out.MI = rest.left(1);
        rest = rest.mid(2);
    }
    out.Rest = TrimStr(rest);
    return out;
}
