/*
 * Turns numbers, money and dates into text by a picture pattern. A double or a scaled integer
 * first becomes a string of decimal digits with a power of ten, so rounding works on digits and
 * never on binary fractions. The pattern is then cut into sections, each section used is split
 * into tokens and measured, and the digits are rounded to the decimals it allows before being laid
 * into its placeholders. Dates go to the platform's formatter with a fixed locale. The short date
 * pattern is the one piece of changeable state, shared by all callers.
 */
#include "platform/report/picture.h"

#include <cmath>

#include <QList>
#include <QLocale>
#include <QStringList>

#include "platform/os/datetimeformat.h"

namespace report {

namespace {

// A non-negative decimal: digits × 10^exponent.
struct Decimal
{
    QString digits;   // no leading zeros; empty for zero
    int exponent = 0;
};

// The sign is dropped here, so callers pass it on separately. Zero and non-finite values give the
// empty Decimal. For 1234.5 the text is 1.23450000000000e+03.
Decimal fromDouble(double v)
{
    Decimal d;
    v = std::fabs(v);
    if (!(v > 0) || !std::isfinite(v))
        return d;
    // Fifteen significant digits give back the decimal that was meant (2.675, not 2.67499...).
    const QString text = QString::number(v, 'e', 14);   // d.dddddddddddddde±x
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    mantissa.remove(QLatin1Char('.'));
    const int exp10 = text.mid(e + 1).toInt();
    d.digits = mantissa;
    // The mantissa without its point is an integer, so the exponent drops by the digits that stood
    // after the point: 3 - 14 = -11 for 1234.5.
    d.exponent = exp10 - int(mantissa.size() - 1);
    return d;
}

Decimal fromUnits(qint64 units, int scale)
{
    Decimal d;
    // The magnitude as text, so that the lowest 64-bit value has no overflow on negation.
    QString text = QString::number(units);
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    // A zero arrives as "0" rather than empty; scaledRounded strips it, so both sources end up the
    // same.
    d.digits = text;
    d.exponent = -scale;
    return d;
}

// The value × 10^decimals rounded half away from zero, as a digit string without leading zeros.
QString scaledRounded(const Decimal &d, int decimals)
{
    QString digits = d.digits;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return {};
    const int shift = d.exponent + decimals;
    if (shift >= 0)
        return digits + QString(shift, QLatin1Char('0'));
    const int drop = -shift;
    // When more digits are dropped than exist, the value is below a tenth of the last printed unit
    // and rounds to zero. When exactly all are dropped, the first digit still decides: 0.5 at no
    // decimals becomes "1", while 0.05 becomes empty.
    if (drop > digits.size())
        return {};
    const bool up = digits.at(digits.size() - drop).digitValue() >= 5;
    QString kept = digits.left(digits.size() - drop);
    if (up) {
        // The carry runs left through nines and may add a digit: 9.99 at one decimal keeps "99",
        // turns it into "00" and then "100", read as 10.0.
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9')) {
            kept[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            kept.prepend(QLatin1Char('1'));
        else
            kept[i] = QChar(kept.at(i).unicode() + 1);
    }
    while (kept.startsWith(QLatin1Char('0')))
        kept.remove(0, 1);
    return kept;
}

// Splits at semicolons outside quotes. The quotes stay in the text because tokenize still needs
// them to recognise literals. There is at least one section, even for an empty pattern, which
// formatValue relies on when it takes the first.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

struct Token
{
    enum Kind { Digit0, DigitHash, Point, Comma, Literal } kind;
    QString text;
};

QList<Token> tokenize(const QString &section)
{
    QList<Token> tokens;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = section.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as literal text. Setting the index
            // to the closing quote lets the loop's increment step past it.
            const qsizetype stop = end < 0 ? section.size() : end;
            tokens << Token {Token::Literal, section.mid(i + 1, stop - i - 1)};
            i = stop;
        } else if (c == QLatin1Char('0')) {
            tokens << Token {Token::Digit0, {}};
        } else if (c == QLatin1Char('#')) {
            tokens << Token {Token::DigitHash, {}};
        } else if (c == QLatin1Char('.')) {
            tokens << Token {Token::Point, {}};
        } else if (c == QLatin1Char(',')) {
            tokens << Token {Token::Comma, {}};
        } else {
            tokens << Token {Token::Literal, QString(c)};
        }
    }
    return tokens;
}

struct Shape
{
    int intPlaceholders = 0;
    int minInt = 0;           // integer digits that always print
    int maxFrac = 0;
    int minFrac = 0;
    bool thousands = false;
    qsizetype pointIndex = -1;   // index of the first point token
};

// Measures a section before rendering. From the first "0" on, every integer placeholder is forced
// to print, so "#0#" has a minimum of two integer digits. In the fraction the last "0" sets the
// minimum: "0.0#" needs one decimal and allows two. A comma counts only before the point.
Shape shapeOf(const QList<Token> &tokens)
{
    Shape s;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (tokens.at(i).kind == Token::Point) {
            s.pointIndex = i;
            break;
        }
    const qsizetype intEnd = s.pointIndex < 0 ? tokens.size() : s.pointIndex;
    int firstZero = -1;
    for (qsizetype i = 0; i < intEnd; ++i) {
        const Token::Kind k = tokens.at(i).kind;
        if (k == Token::Digit0 || k == Token::DigitHash) {
            if (k == Token::Digit0 && firstZero < 0)
                firstZero = s.intPlaceholders;
            ++s.intPlaceholders;
        } else if (k == Token::Comma) {
            s.thousands = true;
        }
    }
    if (firstZero >= 0)
        s.minInt = s.intPlaceholders - firstZero;
    if (s.pointIndex >= 0) {
        for (qsizetype i = s.pointIndex + 1; i < tokens.size(); ++i) {
            const Token::Kind k = tokens.at(i).kind;
            if (k == Token::Digit0 || k == Token::DigitHash) {
                ++s.maxFrac;
                if (k == Token::Digit0)
                    s.minFrac = s.maxFrac;
            }
        }
    }
    return s;
}

// `scaled` must have been rounded to this shape's maxFrac, since its last maxFrac digits are taken
// as the fraction. With "0.00", the value 0.05 arrives as "5", is padded to "05", and splits into
// no integer digits and "05"; minInt then supplies the leading zero.
QString render(const QList<Token> &tokens, const Shape &s, const QString &scaled)
{
    // Split the rounded digits into the integer and fraction parts.
    QString all = scaled;
    if (all.size() < s.maxFrac)
        all.prepend(QString(s.maxFrac - all.size(), QLatin1Char('0')));
    QString intDigits = all.left(all.size() - s.maxFrac);
    QString fracDigits = all.right(s.maxFrac);
    while (fracDigits.size() > s.minFrac && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    if (intDigits.size() < s.minInt)
        intDigits.prepend(QString(s.minInt - intDigits.size(), QLatin1Char('0')));
    // Without integer placeholders the integer digits still print (before the point).
    const int n = int(intDigits.size());
    const int placeholders = s.intPlaceholders;

    QString out;
    // Positions count from the right, with the units at 0. The separator follows the digit at 3, 6
    // and so on, so grouping depends on the number and not on where the pattern has its commas.
    auto emitDigit = [&](int posFromRight) {
        out += intDigits.at(n - 1 - posFromRight);
        if (s.thousands && posFromRight > 0 && posFromRight % 3 == 0)
            out += QLatin1Char(',');
    };
    const qsizetype intEnd = s.pointIndex < 0 ? tokens.size() : s.pointIndex;
    int k = 0;   // integer placeholder index, from the left
    bool intDone = false;
    for (qsizetype i = 0; i < intEnd; ++i) {
        const Token &t = tokens.at(i);
        if (t.kind == Token::Digit0 || t.kind == Token::DigitHash) {
            const int pos = placeholders - 1 - k;   // digit position this placeholder stands for
            // The first placeholder also takes all digits that have no placeholder of their own,
            // so a large number is never cut. With "#,##0" and 1234567 it stands for position 3
            // and prints "1,234,"; the other three add "567". Later placeholders left of the
            // number's first digit print nothing.
            if (k == 0) {
                for (int p = n - 1; p >= pos && p >= 0; --p)
                    emitDigit(p);
            } else if (pos < n) {
                emitDigit(pos);
            }
            ++k;
            if (k == placeholders)
                intDone = true;
        } else if (t.kind == Token::Literal) {
            out += t.text;
        }
    }
    // A pattern such as ".00" has no integer placeholder, so the integer digits go out here, after
    // any literals that precede the point.
    if (!intDone && placeholders == 0)
        for (int p = n - 1; p >= 0; --p)
            emitDigit(p);
    if (s.pointIndex >= 0) {
        // "###.####%" with 0.25 has its fraction trimmed from "2500" to "25" and gives ".25%"; a
        // whole number loses the point as well.
        if (!fracDigits.isEmpty())
            out += QLatin1Char('.');
        int j = 0;
        for (qsizetype i = s.pointIndex + 1; i < tokens.size(); ++i) {
            const Token &t = tokens.at(i);
            if (t.kind == Token::Digit0 || t.kind == Token::DigitHash) {
                if (j < fracDigits.size())
                    out += fracDigits.at(j);
                ++j;
            } else if (t.kind == Token::Literal) {
                out += t.text;
            }
        }
    }
    return out;
}

// Chooses the section. Whether a value counts as zero is decided after rounding to the first
// section's decimals, so -0.4 with "0;(0.00)" prints "0" and not "(0.40)". An absent or empty
// second or third section falls back to the first.
QString formatValue(const QString &pattern, const Decimal &magnitude, bool negative)
{
    const QStringList sections = splitSections(pattern);
    const QList<Token> positive = tokenize(sections.first());
    const Shape positiveShape = shapeOf(positive);
    const QString positiveScaled = scaledRounded(magnitude, positiveShape.maxFrac);
    const bool zero = positiveScaled.isEmpty();

    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        const QList<Token> t = tokenize(sections.at(2));
        return render(t, shapeOf(t), QString());
    }
    if (negative && !zero && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        const QList<Token> t = tokenize(sections.at(1));
        const Shape s = shapeOf(t);
        // The negative section may allow other decimals than the first, so the magnitude is
        // rounded again from the unrounded digits.
        return render(t, s, scaledRounded(magnitude, s.maxFrac));
    }
    const QString text = render(positive, positiveShape, positiveScaled);
    // A value that rounds to zero has no sign.
    return negative && !zero ? QLatin1Char('-') + text : text;
}

// Reports print English names and US separators whatever the system's language.
const QLocale &reportLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Returns a reference to the single stored pattern, through which setShortDateFormat changes what
// later shortDate calls print.
QString &shortDatePattern()
{
    static QString pattern = QStringLiteral("m/d/yyyy");
    return pattern;
}

} // namespace

QString formatNumber(const QString &pattern, double value)
{
    // Infinity and NaN print as nothing, without even the pattern's literal text.
    if (!std::isfinite(value))
        return QString();
    return formatValue(pattern, fromDouble(value), value < 0);
}

QString formatDecimal(const QString &pattern, qint64 units, int scale)
{
    return formatValue(pattern, fromUnits(units, scale), units < 0);
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    return os::formatDateTime(pattern, value, reportLocale());
}

// An invalid date prints as empty text. A valid one is taken at midnight, so time parts in the
// pattern show that hour.
QString formatDate(const QString &pattern, const QDate &value)
{
    if (!value.isValid())
        return QString();
    return formatDateTime(pattern, QDateTime(value, QTime(0, 0)));
}

QString shortDateFormat()
{
    return shortDatePattern();
}

void setShortDateFormat(const QString &pattern)
{
    // An empty pattern restores the default instead of making dates print blank.
    shortDatePattern() = pattern.isEmpty() ? QStringLiteral("m/d/yyyy") : pattern;
}

QString shortDate(const QDate &date)
{
    return formatDate(shortDatePattern(), date);
}

// The units pass on as an integer: at scale 4, 12345000 units with two decimals drop two digits to
// "123450", which prints as 1234.50.
QString formatCurrency(const QString &pattern, const db::Currency &value)
{
    return formatDecimal(pattern, value.units(), db::Currency::Decimals);
}

} // namespace report
