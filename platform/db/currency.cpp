/*
 * Does exact money arithmetic on a 64-bit count of ten-thousandths. Operations that could pass
 * that range work in 128-bit integers, drop surplus digits through roundDiv and narrow the result
 * through checked, which throws rather than wraps. Doubles become decimal digits first, so that
 * binary noise does not decide a half-way case. Text parsing does its own digit-by-digit rounding
 * and reports bad or oversized input as an empty optional, while the arithmetic throws.
 */
#include "platform/db/currency.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace db {

namespace {

using Wide = __int128;

constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();

qint64 checked(Wide v)
{
    if (v > Max || v < Min)
        throw std::overflow_error("Currency value out of range");
    return static_cast<qint64>(v);
}

// Wide holds powers up to 10^38, so callers must bound n before calling.
Wide pow10(int n)
{
    Wide r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// num / den rounded half away from zero: the rounding rule.
Wide roundDiv(Wide num, Wide den)
{
    if (den == 0)
        throw std::domain_error("Currency division by zero");
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Division truncates toward zero and the remainder takes the sign of num, hence the separate
    // sign handling. For -25 / 10, q is -2 and r becomes 5; 2 * 5 reaches 10, so q moves away from
    // zero to -3.
    Wide q = num / den;
    Wide r = num % den;
    if (r < 0)
        r = -r;
    if (2 * r >= den)
        q += (num < 0) ? -1 : 1;
    return q;
}

// A double as the decimal it prints as with 15 significant digits: digits * 10^exponent.
struct Decimal
{
    Wide digits; // signed
    int exponent;
};

// Needs a finite value, because the text of an infinity has no exponent to read. 0.1 prints as
// 1.00000000000000e-01, giving digits 10^14 and exponent -1 - 14 = -15. Skipping non-digits drops
// the decimal separator, whatever the locale makes it.
Decimal decimalOf(double value)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value); // d.dddddddddddddde+XX
    bool negative = false;
    const char *p = buf;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    Wide digits = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    return {negative ? -digits : digits, std::atoi(p + 1) - 14};
}

// The exact ten-thousandths of a double taken as its 15-significant-digit decimal text.
qint64 unitsOfDouble(double value)
{
    if (!std::isfinite(value))
        throw std::domain_error("Currency value is not a number");
    const long double scaled = static_cast<long double>(value) * Currency::Scale;
    // The limit lies just under 2^63, so the cast on the fast path below cannot overflow.
    if (std::fabs(scaled) >= 9.2e18L)
        throw std::overflow_error("Currency value out of range");
    // Fast path: values that came out of the database (stored as units / 10000) sit within a hair
    // of a whole number of units.
    const long double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) < 1e-6L)
        return static_cast<qint64>(nearest);

    const Decimal d = decimalOf(value);
    // units = value * 10^4.
    const int shift = d.exponent + Currency::Decimals;
    Wide units;
    // The range test above keeps a positive shift small. Below -30, fewer than 16 digits are
    // divided by at least 10^31, which rounds to zero, and pow10 stays within Wide. 1.00005 has
    // digits 100005000000000 and shift -10, so 10000.5 rounds to 10001 units.
    if (shift >= 0)
        units = d.digits * pow10(shift);
    else if (shift < -30)
        units = 0;
    else
        units = roundDiv(d.digits, pow10(-shift));
    return checked(units);
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A comma goes where the digits left form whole groups of three: 1234567 gets them before
        // indexes 1 and 4. The input must carry no sign, which would be counted as a digit.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

} // namespace

Currency Currency::fromWhole(qint64 whole)
{
    return Currency(checked(Wide(whole) * Scale));
}

Currency Currency::fromDouble(double value)
{
    return Currency(unitsOfDouble(value));
}

std::optional<Currency> Currency::parse(QStringView text)
{
    QStringView s = text.trimmed();
    bool negative = false;
    if (s.size() >= 2 && s.front() == QLatin1Char('(') && s.back() == QLatin1Char(')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    // Runs before and after the dollar sign, so both "-$5" and "$-5" are read. It fails on a minus
    // when the amount is already negative, whether from parentheses or an earlier minus.
    auto takeSign = [&] {
        if (!s.isEmpty() && (s.front() == QLatin1Char('-') || s.front() == QLatin1Char('+'))) {
            if (s.front() == QLatin1Char('-')) {
                if (negative)
                    return false; // "(-5)"
                negative = true;
            }
            s = s.mid(1).trimmed();
        }
        return true;
    };
    if (!takeSign())
        return std::nullopt;
    if (!s.isEmpty() && s.front() == QLatin1Char('$')) {
        s = s.mid(1).trimmed();
        if (!takeSign())
            return std::nullopt;
    }
    if (s.isEmpty())
        return std::nullopt;

    Wide whole = 0;
    int i = 0;
    int digitsInGroup = 0;
    int groups = 0;
    bool sawComma = false;
    bool anyDigit = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            whole = whole * 10 + (c.unicode() - '0');
            // Checked at each digit, so that an endless run of digits can never overflow Wide.
            if (whole > Wide(Max))
                return std::nullopt;
            ++digitsInGroup;
            anyDigit = true;
        } else if (c == QLatin1Char(',')) {
            // Thousands separators must stand between groups of three digits.
            if (digitsInGroup == 0 || (groups == 0 && digitsInGroup > 3) || (groups > 0 && digitsInGroup != 3))
                return std::nullopt;
            sawComma = true;
            ++groups;
            digitsInGroup = 0;
        } else {
            break;
        }
    }
    // The loop checks a group only when a comma follows it, so the last group is checked here:
    // "1,23" is refused.
    if (sawComma && digitsInGroup != 3)
        return std::nullopt;

    Wide fraction = 0; // the first four decimals
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        for (; i < s.size(); ++i) {
            const QChar c = s[i];
            if (!(c.isDigit() && c.unicode() < 128))
                break;
            anyDigit = true;
            if (fractionDigits < Decimals) {
                fraction = fraction * 10 + (c.unicode() - '0');
                ++fractionDigits;
            } else if (fractionDigits == Decimals) {
                // The fifth decimal alone settles the rounding; later ones are only checked to be
                // digits. This works on the magnitude, so "-0.00005" becomes 1 unit and then -1,
                // away from zero.
                roundUp = c.unicode() >= '5'; // half or more of a unit: away from zero
                ++fractionDigits;
            }
        }
    }
    // Refuses trailing characters and a lone "."; "5." and ".5" both pass.
    if (i != s.size() || !anyDigit)
        return std::nullopt;
    // Pads to four decimals: "12.5" has fraction 5, which becomes 5000.
    for (int k = std::min(fractionDigits, int(Decimals)); k < Decimals; ++k)
        fraction *= 10;
    Wide units = whole * Scale + fraction + (roundUp ? 1 : 0);
    if (negative)
        units = -units;
    // Tested after the sign is applied, because the lowest value has a magnitude one above Max.
    if (units > Wide(Max) || units < Wide(Min))
        return std::nullopt;
    return Currency(static_cast<qint64>(units));
}

double Currency::toDouble() const
{
    return static_cast<double>(m_units) / Scale;
}

QString Currency::toString() const
{
    const Wide u = m_units;
    // Negated in 128 bits, since the magnitude of the lowest value does not fit in qint64.
    const Wide a = u < 0 ? -u : u;
    QString text = QString::number(static_cast<qulonglong>(a / Scale));
    qint64 frac = static_cast<qint64>(a % Scale);
    if (frac != 0) {
        // Leading zeros are restored before trailing ones go: 50 becomes "0050", then "005".
        QString f = QString::number(frac).rightJustified(Decimals, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return u < 0 ? QLatin1Char('-') + text : text;
}

QString Currency::format(int decimals, bool thousandsSeparators) const
{
    decimals = std::clamp(decimals, 0, int(Decimals));
    const Wide step = pow10(Decimals - decimals);
    // Rounding before splitting lets a carry reach the whole part: 1.9999 to 2 decimals is 19999 /
    // 100 = 200, shown as "2.00". The sign also comes from the rounded value, so -0.001 shows as
    // "0.00" and not "-0.00".
    const Wide r = roundDiv(Wide(m_units), step); // in units of 10^-decimals
    const Wide a = r < 0 ? -r : r;
    const Wide unit = pow10(decimals);
    QString whole = QString::number(static_cast<qulonglong>(a / unit));
    if (thousandsSeparators)
        whole = groupThousands(whole);
    QString text = whole;
    if (decimals > 0)
        text += QLatin1Char('.')
            + QString::number(static_cast<qulonglong>(a % unit)).rightJustified(decimals, QLatin1Char('0'));
    return r < 0 ? QLatin1Char('-') + text : text;
}

Currency Currency::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, int(Decimals));
    const Wide step = pow10(Decimals - decimals);
    // Rounding up near the limit can leave the range, so this can throw.
    return Currency(checked(roundDiv(Wide(m_units), step) * step));
}

// Throws for the lowest value, which has no positive counterpart.
Currency Currency::abs() const
{
    return m_units < 0 ? -*this : *this;
}

Currency Currency::operator-() const
{
    return Currency(checked(-Wide(m_units)));
}

Currency &Currency::operator+=(Currency other)
{
    // The check runs before the assignment, so an overflow leaves the amount unchanged.
    m_units = checked(Wide(m_units) + other.m_units);
    return *this;
}

Currency &Currency::operator-=(Currency other)
{
    m_units = checked(Wide(m_units) - other.m_units);
    return *this;
}

Currency operator*(Currency a, qint64 factor)
{
    return Currency(checked(Wide(a.m_units) * factor));
}

Currency operator*(Currency a, double factor)
{
    // The factor is taken as the decimal it prints as, so that 0.1 is 0.1 and not
    // 0.1000000000000000055; only the product is rounded.
    if (!std::isfinite(factor))
        throw std::domain_error("Currency factor is not a number");
    const Decimal d = decimalOf(factor);
    // At most about 9.2e18 times a 15-digit number, which stays below 10^34 and fits Wide. For 25
    // units times 0.1, 25 * 10^14 over 10^15 is 2.5, rounded to 3 units.
    const Wide product = Wide(a.m_units) * d.digits;
    const int shift = d.exponent;
    if (shift >= 0) {
        const Wide magnitude = product < 0 ? -product : product;
        if (product != 0 && (shift > 18 || magnitude > Wide(Max) / pow10(shift)))
            throw std::overflow_error("Currency value out of range");
        return Currency(checked(product * pow10(shift)));
    }
    // A product below 10^34 divided by more than 10^36 rounds to zero, and the test keeps pow10
    // within Wide.
    if (-shift > 36)
        return Currency();
    return Currency(checked(roundDiv(product, pow10(-shift))));
}

Currency operator*(Currency a, Currency b)
{
    // Both operands carry the factor Scale, so one is divided out: 2.5 * 1.5 is 25000 * 15000 /
    // 10000 = 37500 units, or 3.75.
    return Currency(checked(roundDiv(Wide(a.m_units) * b.m_units, Currency::Scale)));
}

Currency operator/(Currency a, qint64 divisor)
{
    // roundDiv itself throws on a zero divisor; checked catches the lowest value divided by -1.
    return Currency(checked(roundDiv(Wide(a.m_units), divisor)));
}

Currency operator/(Currency a, double divisor)
{
    if (divisor == 0.0)
        throw std::domain_error("Currency division by zero");
    if (!std::isfinite(divisor))
        throw std::domain_error("Currency divisor is not a number");
    // The quotient goes back through fromDouble, which applies the decimal rounding and the range
    // check.
    return Currency::fromDouble(static_cast<double>(static_cast<long double>(a.m_units) / divisor / Currency::Scale));
}

double operator/(Currency a, Currency b)
{
    if (b.m_units == 0)
        throw std::domain_error("Currency division by zero");
    // The scales cancel out, so the ratio of the unit counts is the ratio of the amounts, not
    // rounded to four decimals.
    return static_cast<double>(a.m_units) / static_cast<double>(b.m_units);
}

} // namespace db
