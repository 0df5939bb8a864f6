#include "products/core/productformat.h"

#include <cmath>
#include <cstdio>

#include <QHash>
#include <QLocale>

#include "platform/os/datetimeformat.h"

namespace products {

namespace {

struct Picture
{
    QString prefix;         // literal text before the first digit placeholder
    QString suffix;         // literal text after the last one (and any between them)
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

Picture parsePicture(const QString &picture)
{
    Picture p;
    bool seenDigit = false;
    bool afterPoint = false;
    bool seenZeroBeforePoint = false;
    int integerPlaces = 0; // placeholders from the first "0" before the point on
    QString pending;       // literals since the last placeholder
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int close = picture.indexOf(c, i + 1);
            const QString text = picture.mid(i + 1, close < 0 ? -1 : close - i - 1);
            (seenDigit ? pending : p.prefix) += text;
            i = close < 0 ? int(picture.size()) : close;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenDigit = true;
            p.suffix += pending; // text between placeholders goes after the number
            pending.clear();
            if (afterPoint) {
                ++p.maxDecimals;
                if (c == QLatin1Char('0'))
                    p.minDecimals = p.maxDecimals;
            } else {
                if (c == QLatin1Char('0'))
                    seenZeroBeforePoint = true;
                if (seenZeroBeforePoint)
                    ++integerPlaces;
            }
            continue;
        }
        if (c == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            seenDigit = true;
            continue;
        }
        if (c == QLatin1Char(',') && !afterPoint) {
            p.thousands = true;
            continue;
        }
        (seenDigit ? pending : p.prefix) += c;
    }
    p.suffix += pending;
    p.minIntegerDigits = integerPlaces;
    return p;
}

// Digits of an unsigned decimal number and the place of its point: "12345" with point 2 is 123.45.
struct Decimal
{
    QString digits;
    int point = 0; // digits before the point (may be <= 0 or > digits.size())
};

// `d` rounded half away from zero to `decimals` places, as integer digits and decimal digits.
void roundDecimal(Decimal d, int decimals, QString &integer, QString &fraction)
{
    // Pad so that every needed place exists.
    if (d.point < 1) {
        d.digits.prepend(QString(1 - d.point, QLatin1Char('0')));
        d.point = 1;
    }
    const int wanted = d.point + decimals;
    if (d.digits.size() < wanted)
        d.digits.append(QString(wanted - d.digits.size(), QLatin1Char('0')));
    const bool up = d.digits.size() > wanted && d.digits.at(wanted) >= QLatin1Char('5');
    QString kept = d.digits.left(wanted);
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9')) {
            kept[i] = QLatin1Char('0');
            --i;
        }
        if (i >= 0) {
            kept[i] = QChar(kept.at(i).unicode() + 1);
        } else {
            kept.prepend(QLatin1Char('1'));
            ++d.point;
        }
    }
    integer = kept.left(d.point);
    fraction = kept.mid(d.point);
    int lead = 0;
    while (lead < integer.size() && integer.at(lead) == QLatin1Char('0'))
        ++lead;
    integer = integer.mid(lead);
}

// The list formats thousands of numbers with a handful of pictures: each is read once.
const Picture &pictureOf(const QString &picture)
{
    static QHash<QString, Picture> parsed;
    auto it = parsed.constFind(picture);
    if (it == parsed.constEnd())
        it = parsed.insert(picture, parsePicture(picture));
    return *it;
}

QString formatDecimal(const QString &picture, const Decimal &value, bool negative)
{
    const Picture &p = pictureOf(picture);
    QString integer;
    QString fraction;
    roundDecimal(value, p.maxDecimals, integer, fraction);
    bool zero = integer.isEmpty();
    for (QChar c : std::as_const(fraction))
        zero = zero && c == QLatin1Char('0');
    while (fraction.size() > p.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integer.size() < p.minIntegerDigits)
        integer.prepend(QString(p.minIntegerDigits - integer.size(), QLatin1Char('0')));
    if (p.thousands)
        for (int i = int(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(i, QLatin1Char(','));
    QString text = p.prefix + integer;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    text += p.suffix;
    if (negative && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

QString FormatNumber(const QString &picture, double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The 15 significant digits a double stands for: "d.dddddddddddddde+XX".
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QString text = QString::fromLatin1(buffer);
    const int e = int(text.indexOf(QLatin1Char('e')));
    Decimal d;
    d.digits = text.left(e).remove(QLatin1Char('.'));
    d.point = text.mid(e + 1).toInt() + 1;
    return formatDecimal(picture, d, value < 0);
}

QString FormatNumber(const QString &picture, db::Currency value)
{
    const qint64 units = value.units();
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    Decimal d;
    d.digits = QString::number(magnitude).rightJustified(db::Currency::Decimals + 1, QLatin1Char('0'));
    d.point = int(d.digits.size()) - db::Currency::Decimals;
    return formatDecimal(picture, d, units < 0);
}

QString ListDateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString ShortDateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    // The system's pattern is worked out once per locale, not once per date.
    static QString localeName;
    static QString format;
    const QLocale locale;
    if (format.isEmpty() || locale.name() != localeName) {
        localeName = locale.name();
        format = os::shortDateFormat(locale);
    }
    return locale.toString(date, format);
}

QString MoneyFieldText(db::Currency value)
{
    return (value < db::Currency() ? QStringLiteral("-$") : QStringLiteral("$")) + value.abs().format(2);
}

} // namespace products
