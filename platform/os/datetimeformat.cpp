/*
 * Turns a date-time into text in one pass over a pattern, from left to right. formatDateTime takes
 * a run of the same letter at a time, lets its length choose the form, and remembers the last
 * letter so that M after an hour means minutes. The pattern is searched for an am/pm mark
 * beforehand, since the mark usually follows the hour it changes. Whole dates go through
 * shortDateText and so share its four-digit year, while the locale supplies names, separators and
 * time formats.
 */
#include "platform/os/datetimeformat.h"

#include <QRegularExpression>

namespace os {

namespace {

// 7 gives "07"; the 2 is a minimum width, so a longer number is not cut.
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The first character of a format that is not a letter or a quote: the separator it uses.
QString separatorOf(const QString &format, const QString &fallback)
{
    // Blanks are passed over as well: "dd.MM.yyyy" gives ".", but "h 'h' mm" holds no separator
    // outside its quotes and gives the fallback.
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return fallback;
}

bool startsWithAt(const QString &s, qsizetype at, QLatin1String what)
{
    // Near the end of the text mid() returns fewer characters, so the comparison fails without a
    // range check.
    return s.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Whether the pattern asks for a 12-hour clock (quoted text does not count).
bool usesTwelveHourClock(const QString &pattern)
{
    // Null means outside quotes. Only the same kind of quote closes the text, so an apostrophe
    // within double quotes does not end it; an unclosed quote runs to the end, as it does in
    // formatDateTime.
    QChar quote;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (startsWithAt(pattern, i, QLatin1String("am/pm")) || startsWithAt(pattern, i, QLatin1String("a/p"))
            || startsWithAt(pattern, i, QLatin1String("ampm")))
            return true;
    }
    return false;
}

// The locale's time format without a time zone: a time of day in a letter has none.
QString timeText(const QLocale &locale, const QTime &time, QLocale::FormatType type)
{
    QString format = locale.timeFormat(type);
    // Removes a run of "t" standing as a word, with the blanks before it: "HH:mm:ss t" becomes
    // "HH:mm:ss".
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return locale.toString(time, format.trimmed());
}

} // namespace

QString formatDateTime(const QString &pattern, const QDateTime &value, const QLocale &locale)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    const bool twelveHour = usesTwelveHourClock(pattern);
    const QString dateSeparator = separatorOf(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
    const QString timeSeparator = separatorOf(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
    QString out;
    // "m" after an hour means minutes: the last letter specifier decides, whatever stands between.
    QChar lastToken;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    // Length of the run at i, in either letter case, so "MMmm" is one run of four. It reads i by
    // reference, so i may move only after counting.
    auto count = [&](QChar lower) {
        qsizetype j = i;
        while (j < n && pattern[j].toLower() == lower)
            ++j;
        return int(j - i);
    };
    while (i < n) {
        const QChar c = pattern[i];
        QChar token = c.toUpper();
        if (token >= u'A' && token <= u'Z') {
            // In "h:mm" the M follows H and becomes N, minutes. In "h:nn mm" the last letter is N,
            // so "mm" stays the month. Separators and quoted text do not touch lastToken.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
        case u'Y': {
            const int k = count(c.toLower());
            // For 2024, "y" and "yy" give "24"; three or more letters give "2024".
            out += k <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
            i += k;
            break;
        }
        case u'M': {
            const int k = count(u'm');
            switch (k) {
            case 1: out += QString::number(date.month()); break;
            case 2: out += twoDigits(date.month()); break;
            case 3: out += locale.monthName(date.month(), QLocale::ShortFormat); break;
            default: out += locale.monthName(date.month(), QLocale::LongFormat); break;
            }
            i += k;
            break;
        }
        case u'N': {
            // The run may be written with "m" and only have been turned into N above, so the
            // letter actually in the pattern is counted.
            const int k = count(c.toLower());
            out += k == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            i += k;
            break;
        }
        case u'D': {
            const int k = count(u'd');
            // Lengths 1 and 2 are the day's number, 3 and 4 its name, and from 5 on the whole date
            // is written.
            switch (k) {
            case 1: out += QString::number(date.day()); break;
            case 2: out += twoDigits(date.day()); break;
            case 3: out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat); break;
            case 4: out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat); break;
            case 5: out += shortDateText(date, locale); break;
            default: out += locale.toString(date, QLocale::LongFormat); break;
            }
            i += k;
            break;
        }
        case u'H': {
            const int k = count(u'h');
            int hour = time.hour();
            if (twelveHour) {
                // Hour 0 becomes 12, 12 stays 12, and 14 becomes 2.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += k == 1 ? QString::number(hour) : twoDigits(hour);
            i += k;
            break;
        }
        case u'S': {
            const int k = count(u's');
            out += k == 1 ? QString::number(time.second()) : twoDigits(time.second());
            i += k;
            break;
        }
        case u'T': {
            const int k = count(u't');
            out += timeText(locale, time, k == 1 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += k;
            break;
        }
        case u'C':
            out += shortDateText(date, locale) + u' ' + timeText(locale, time, QLocale::LongFormat);
            // A run such as "cc" is skipped as one specifier, so date and time are written once.
            i += count(c.toLower());
            break;
        case u'A':
            // Hours 0 to 11 take the first half of the mark and 12 to 23 the second, so noon is
            // "pm" and midnight "am".
            if (startsWithAt(pattern, i, QLatin1String("am/pm"))) {
                // The two letters as the pattern writes them: "am" from "am/pm", "PM" from "AM/PM".
                out += time.hour() < 12 ? pattern.mid(i, 2) : pattern.mid(i + 3, 2);
                i += 5;
            } else if (startsWithAt(pattern, i, QLatin1String("a/p"))) {
                out += time.hour() < 12 ? pattern.mid(i, 1) : pattern.mid(i + 2, 1);
                i += 3;
            } else if (startsWithAt(pattern, i, QLatin1String("ampm"))) {
                out += time.hour() < 12 ? locale.amText() : locale.pmText();
                i += 4;
            } else {
                // An "a" that begins none of the three marks is ordinary text.
                out += c;
                ++i;
            }
            break;
        case u'/':
            out += dateSeparator;
            ++i;
            break;
        case u':':
            out += timeSeparator;
            ++i;
            break;
        case u'"':
        case u'\'': {
            // For "at" in double quotes at position 0 the closing quote is at 3: two characters
            // are copied and i becomes 4. Without a closing quote the rest of the pattern is
            // copied and i passes n, which ends the loop.
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            break;
        }
        default:
            out += c;
            ++i;
            break;
        }
    }
    return out;
}

QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // "yy" alone (not part of "yyyy") becomes "yyyy".
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    // The checks on both sides leave "yyyy" alone, while "dd.MM.yy" becomes "dd.MM.yyyy".
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QString shortDateText(const QDate &date, const QLocale &locale)
{
    if (!date.isValid())
        return QString();
    return locale.toString(date, shortDateFormat(locale));
}

} // namespace os
