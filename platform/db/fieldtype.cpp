/*
 * Converts field values between the QVariants a caller holds and the forms kept in the database,
 * and maps declared column types to FieldType. fieldDefOf() builds the FieldDef whose type then
 * picks the branch: toStorage() hands a value to the helper for its kind, fromStorage() goes the
 * other way. Writing is strict and throws InvalidValueError, while reading is lenient and falls
 * back to 0, false or null. isUnreadableAs() therefore repeats the reader's parsing to tell such a
 * fallback from a real value. Date and time texts go through the same two parsers in both
 * directions, and the only lasting state is a few constants built on first use.
 */
#include "platform/db/fieldtype.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <QRegularExpression>

#include "platform/db/currency.h"
#include "platform/db/errors.h"

namespace db {

namespace {

// Bounds the value quoted in an error message: 41 characters or more become the first 37 plus
// three dots, so the result never exceeds 40.
QString shortText(const QVariant &v)
{
    QString s = v.toString();
    if (s.size() > 40)
        s = s.left(37) + QStringLiteral("...");
    return s;
}

// Being [[noreturn]], this can end a branch of a converter that has no value to return, as at the
// end of booleanStorage().
[[noreturn]] void invalid(const FieldDef &def, const QVariant &value)
{
    throw InvalidValueError(QStringLiteral("\"%1\" is not a valid value for field %2").arg(shortText(value), def.name));
}

// For values of the right kind but the wrong size, such as 40000 for a SMALLINT; invalid() is for
// those that cannot be read as the type.
[[noreturn]] void outOfRange(const FieldDef &def, const QVariant &value)
{
    throw InvalidValueError(QStringLiteral("%1 is out of range for field %2").arg(shortText(value), def.name));
}

// Bool is left out on purpose of the list: the converters test for it separately and map it to 1
// or 0.
bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isCurrency(const QVariant &v)
{
    return v.typeId() == qMetaTypeId<Currency>();
}

// Cuts text to `width` characters without splitting a surrogate pair.
QString cutToWidth(QString s, int width)
{
    // A width of 0 means no limit, so the text passes whole. Width counts QChars, which makes a
    // character outside the basic plane use up two.
    if (width <= 0 || s.size() <= width)
        return s;
    int n = width;
    // If the last QChar kept is the first half of a pair, it is dropped too: with width 3 and a
    // pair at indexes 2 and 3, two QChars remain.
    if (n > 0 && s[n - 1].isHighSurrogate())
        --n;
    s.truncate(n);
    return s;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. The result is defined only for values
// that fit 64 bits, which integerStorage() checks before it calls.
qint64 roundHalfAway(double d)
{
    return static_cast<qint64>(std::llround(d));
}

// The common text form used by text fields and by the parsing branches of the other converters.
// Types with a stored form of their own are tested first; the rest fall through to QVariant's
// conversion.
QString plainText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QDate)
        return dateToStorage(value.toDate());
    if (value.typeId() == QMetaType::QTime)
        return timeToStorage(value.toTime());
    if (value.typeId() == QMetaType::QDateTime)
        return dateTimeToStorage(value.toDateTime());
    if (isCurrency(value))
        return value.value<Currency>().toString();
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3 and not
    // as 0.30000000000000004.
    if (isFloating(value))
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Brings each accepted type to a qint64 first and checks the range of the field's type once, at
// the end. Blank text gives null; a value of an unlisted type is refused.
QVariant integerStorage(const FieldDef &def, const QVariant &value)
{
    qint64 n = 0;
    if (isIntegral(value)) {
        // An unsigned value above the signed maximum would turn negative in toLongLong() and could
        // then pass the range check, so it is stopped here.
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            outOfRange(def, value);
        n = value.toLongLong();
    } else if (value.typeId() == QMetaType::Bool) {
        n = value.toBool() ? 1 : 0;
    } else if (isFloating(value)) {
        const double d = value.toDouble();
        // The limit lies just under 2^63 (about 9.223e18), so the rounding below cannot overflow.
        // NaN and the infinities have no integer form and are refused as well.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            outOfRange(def, value);
        n = roundHalfAway(d);
    } else if (isCurrency(value)) {
        // Rounding to no decimals first makes the units a multiple of Scale, so the division has
        // no remainder to cut off.
        n = value.value<Currency>().rounded(0).units() / Currency::Scale;
    } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString s = plainText(value).trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        // Text must be a whole number: "12.5" is refused here, although the double 12.5 is
        // accepted above and rounds to 13.
        n = s.toLongLong(&ok);
        if (!ok)
            invalid(def, value);
    } else {
        invalid(def, value);
    }
    // The 32-bit limits are the default and serve Integer and AutoInc; SmallInt and LargeInt
    // replace them.
    qint64 lo = std::numeric_limits<qint32>::min();
    qint64 hi = std::numeric_limits<qint32>::max();
    if (def.type == FieldType::SmallInt) {
        lo = std::numeric_limits<qint16>::min();
        hi = std::numeric_limits<qint16>::max();
    } else if (def.type == FieldType::LargeInt) {
        lo = std::numeric_limits<qint64>::min();
        hi = std::numeric_limits<qint64>::max();
    }
    // The check sees the rounded number: for a SMALLINT 32767.4 becomes 32767 and passes, while
    // 32767.5 becomes 32768 and is refused.
    if (n < lo || n > hi)
        outOfRange(def, value);
    return QVariant(n);
}

// Works like integerStorage() but without a range per type. Integers beyond 2^53 may lose their
// last digits, since the stored form is a double.
QVariant floatStorage(const FieldDef &def, const QVariant &value)
{
    double d = 0;
    if (isIntegral(value) || isFloating(value)) {
        d = value.toDouble();
    } else if (value.typeId() == QMetaType::Bool) {
        d = value.toBool() ? 1 : 0;
    } else if (isCurrency(value)) {
        d = value.value<Currency>().toDouble();
    } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString s = plainText(value).trimmed();
        if (s.isEmpty())
            return QVariant();
        bool ok = false;
        d = s.toDouble(&ok);
        if (!ok)
            invalid(def, value);
    } else {
        invalid(def, value);
    }
    if (!std::isfinite(d))
        invalid(def, value);
    return QVariant(d);
}

// Brings the value to a Currency, whichever type it comes in, and then picks the stored number
// from its units. Blank text gives null.
QVariant currencyStorage(const FieldDef &def, const QVariant &value)
{
    Currency c;
    // The try block spans each of the conversions, so that arithmetic errors thrown by Currency
    // reach the caller as InvalidValueError with the field's name in it.
    try {
        if (isCurrency(value)) {
            c = value.value<Currency>();
        } else if (isIntegral(value)) {
            c = Currency::fromWhole(value.toLongLong());
        } else if (isFloating(value)) {
            c = Currency::fromDouble(value.toDouble());
        } else if (value.typeId() == QMetaType::Bool) {
            c = Currency::fromWhole(value.toBool() ? 1 : 0);
        } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
            const QString s = plainText(value).trimmed();
            if (s.isEmpty())
                return QVariant();
            const auto parsed = Currency::parse(s);
            if (!parsed)
                invalid(def, value);
            c = *parsed;
        } else {
            invalid(def, value);
        }
    } catch (const std::overflow_error &) {
        outOfRange(def, value);
    } catch (const std::domain_error &) {
        invalid(def, value);
    }
    // Whole amounts are kept as integers (the engine would make them so anyway), others as the
    // double nearest to the 4-decimal value, which reads back to the same ten-thousandths.
    if (c.units() % Currency::Scale == 0)
        return QVariant(qint64(c.units() / Currency::Scale));
    // Reached when a fraction remains: 12.5 is 125000 ten-thousandths, not a multiple of Scale,
    // and is stored as the double 12.5, whereas 12 has 120000 and was returned as an integer.
    return QVariant(c.toDouble());
}

// Reads the date at the start of a text and ignores what follows a blank or a T, so a caller that
// needs the time must check that part itself. Month and day may have one digit: "2024-2-5" is read
// like "2024-02-05".
QDate parseDateText(const QString &s)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T].*)?$"));
    const auto m = iso.match(s);
    if (!m.hasMatch())
        return QDate();
    // The pattern checks digits, not the calendar: for "2024-02-30" QDate itself comes out
    // invalid, which callers test with isValid().
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// Takes the whole text or nothing. Seconds are optional, and a fraction after them is accepted but
// dropped: "08:30:15.250" gives 08:30:15.
QTime parseTimeText(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})\\d*)?)?$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return QTime();
    // When the seconds are absent the third capture is empty and toInt() gives 0, so "08:30" is
    // 08:30:00. An hour of 25 makes an invalid QTime.
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// The stored text of a date, a time or a date-time (T) from a value of any of those types or
// from text; an empty or null value gives null.
template <typename T>
QVariant calendarStorage(const FieldDef &def, const QVariant &value)
{
    // Starts out invalid and stays so when a parser fails, which lets the single isValid() check
    // after the branches catch bad text of each kind.
    T v;
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return QVariant();
        if constexpr (std::is_same_v<T, QDate>)
            v = parseDateText(s);
        else if constexpr (std::is_same_v<T, QTime>)
            v = parseTimeText(s);
        else
            v = dateTimeFromStorage(s);
    } else if (value.typeId() == qMetaTypeId<T>()) {
        v = value.value<T>();
        // In Qt 6 a QVariant that holds a null date does not count as null itself, so the check in
        // toStorage() lets it through and it is turned into null here.
        if (v.isNull())
            return QVariant();
    } else if (value.typeId() == QMetaType::QDateTime && !std::is_same_v<T, QDateTime>) {
        // A date-time given to a date or time field contributes just the matching half; the other
        // half is dropped.
        const QDateTime dt = value.toDateTime();
        if (dt.isNull())
            return QVariant();
        if constexpr (std::is_same_v<T, QDate>)
            v = dt.date();
        else if constexpr (std::is_same_v<T, QTime>)
            v = dt.time();
    } else if (value.typeId() == QMetaType::QDate && std::is_same_v<T, QDateTime>) {
        if (value.toDate().isNull())
            return QVariant();
        // The compile-time test repeats the condition of the branch because the assignment would
        // not compile for the other two types.
        if constexpr (std::is_same_v<T, QDateTime>)
            v = QDateTime(value.toDate(), QTime(0, 0));
    } else {
        invalid(def, value);
    }
    if (!v.isValid())
        invalid(def, value);
    if constexpr (std::is_same_v<T, QDate>) {
        // Outside years 1 to 9999 the text would no longer have a plain four-digit year: it would
        // not sort by date ("10000-01-01" comes before "2024-01-01"), and parseDateText() could
        // not read it back.
        if (v.year() < 1 || v.year() > 9999)
            invalid(def, value);
        return dateToStorage(v);
    } else if constexpr (std::is_same_v<T, QTime>) {
        return timeToStorage(v);
    } else {
        if (v.date().year() < 1 || v.date().year() > 9999)
            invalid(def, value);
        return dateTimeToStorage(v);
    }
}

// Gives 1, 0 or null. Text must be one of the listed words in any letter case; unlike the number
// converters, this one refuses byte arrays and Currency.
QVariant booleanStorage(const FieldDef &def, const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return QVariant(qint64(value.toBool() ? 1 : 0));
    // A number counts as true unless it is zero, so -1 and 0.5 are both stored as 1.
    if (isIntegral(value) || isFloating(value))
        return QVariant(qint64(value.toDouble() != 0 ? 1 : 0));
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        if (s.isEmpty())
            return QVariant();
        if (s == u"true" || s == u"t" || s == u"yes" || s == u"y" || s == u"1")
            return QVariant(qint64(1));
        if (s == u"false" || s == u"f" || s == u"no" || s == u"n" || s == u"0")
            return QVariant(qint64(0));
    }
    invalid(def, value);
}

} // namespace

// Boolean is not counted as numeric even though it is stored as 0 or 1.
bool FieldDef::isNumeric() const
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

namespace {

// Between the date and the time of a date-time text.
const QRegularExpression &dateTimeSeparator()
{
    static const QRegularExpression re(QStringLiteral("[ T]"));
    return re;
}

} // namespace

// Tries the sized text types first, since they alone yield a width, and then looks up the first
// word of the declaration.
FieldType fieldTypeOf(const QString &declaredType, int *width)
{
    // Cleared before the first return, so the caller gets 0 for types without a length and not
    // whatever the variable held before.
    if (width)
        *width = 0;
    const QString t = declaredType.trimmed().toUpper();
    if (t.isEmpty())
        return FieldType::Unknown;
    // There is no anchor at the end, so constraints may follow: "VARCHAR(25) NOT NULL" gives Text
    // with width 25.
    static const QRegularExpression sized(QStringLiteral("^(VARCHAR|CHAR|NVARCHAR|NCHAR|CHARACTER)\\s*\\(\\s*(\\d+)\\s*\\)"));
    const auto m = sized.match(t);
    if (m.hasMatch()) {
        if (width)
            *width = m.captured(2).toInt();
        return FieldType::Text;
    }
    // The first word decides ("MEMO TEXT" is a MEMO: see createStatements()). Every dataset that
    // opens types each of its fields here: the patterns are compiled once.
    static const QRegularExpression wordEnd(QStringLiteral("[\\s(]"));
    // A word ends at a blank or an opening parenthesis, so "FLOAT(10)" is looked up as FLOAT and
    // "DOUBLE PRECISION" as DOUBLE.
    const QString word = t.section(wordEnd, 0, 0, QString::SectionSkipEmpty);
    // Text types that reach this point have no readable length and keep width 0, which
    // cutToWidth() takes as unlimited.
    if (word == u"VARCHAR" || word == u"CHAR" || word == u"NVARCHAR" || word == u"STRING")
        return FieldType::Text;
    if (word == u"MEMO" || word == u"TEXT" || word == u"CLOB" || word == u"WIDEMEMO")
        return FieldType::Memo;
    if (word == u"SMALLINT" || word == u"WORD" || word == u"SHORTINT" || word == u"BYTE")
        return FieldType::SmallInt;
    if (word == u"INTEGER" || word == u"INT")
        return FieldType::Integer;
    if (word == u"BIGINT" || word == u"LARGEINT")
        return FieldType::LargeInt;
    if (word == u"AUTOINC" || word == u"AUTOINCREMENT")
        return FieldType::AutoInc;
    if (word == u"FLOAT" || word == u"DOUBLE" || word == u"REAL")
        return FieldType::Float;
    if (word == u"CURRENCY" || word == u"MONEY")
        return FieldType::Currency;
    if (word == u"DATE")
        return FieldType::Date;
    if (word == u"TIME")
        return FieldType::Time;
    if (word == u"DATETIME" || word == u"TIMESTAMP")
        return FieldType::DateTime;
    if (word == u"LOGICAL" || word == u"BOOLEAN" || word == u"BOOL")
        return FieldType::Boolean;
    if (word == u"BLOB" || word == u"GRAPHIC" || word == u"BYTES")
        return FieldType::Blob;
    // Not an error: toStorage() and fromStorage() have a path for Unknown that goes by the value's
    // own type.
    return FieldType::Unknown;
}

// Keeps both texts as given; trimming and upper-casing happen on a copy inside fieldTypeOf(),
// which also fills in the width.
FieldDef fieldDefOf(const QString &name, const QString &declaredType)
{
    FieldDef def;
    def.name = name;
    def.declaredType = declaredType;
    def.type = fieldTypeOf(declaredType, &def.width);
    return def;
}

QVariant toStorage(const FieldDef &def, const QVariant &value)
{
    // Must come before the switch: plainText() would turn a null into empty text, and a text field
    // would then store '' where null was meant.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::Text:
        // Too long a text is cut without an error, and an empty one stays empty text, unlike in
        // the number and date converters where it becomes null.
        return cutToWidth(plainText(value), def.width);
    case FieldType::Memo:
        return plainText(value);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return integerStorage(def, value);
    case FieldType::Float:
        return floatStorage(def, value);
    case FieldType::Currency:
        return currencyStorage(def, value);
    case FieldType::Date:
        return calendarStorage<QDate>(def, value);
    case FieldType::Time:
        return calendarStorage<QTime>(def, value);
    case FieldType::DateTime:
        return calendarStorage<QDateTime>(def, value);
    case FieldType::Boolean:
        return booleanStorage(def, value);
    case FieldType::Blob:
        // Bytes go in untouched; other values are stored as the UTF-8 bytes of their text form.
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        return plainText(value).toUtf8();
    case FieldType::Unknown:
        break;
    }
    // Just Unknown gets here: with no field type to go by, the value's own type decides.
    return toStorage(value);
}

// Goes by the type of the value alone, so there is no width, range or text check. Numbers end up
// as qint64 or double.
QVariant toStorage(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Double:
        return value;
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::Bool:
        return QVariant(qint64(value.toBool() ? 1 : 0));
    case QMetaType::QDate:
        return dateToStorage(value.toDate());
    case QMetaType::QTime:
        return timeToStorage(value.toTime());
    case QMetaType::QDateTime:
        return dateTimeToStorage(value.toDateTime());
    default:
        break;
    }
    if (isIntegral(value))
        return QVariant(value.toLongLong());
    // Uses the same split as currencyStorage(), whole amounts as integers and others as doubles,
    // so a query parameter has the form of the stored column.
    if (isCurrency(value)) {
        const Currency c = value.value<Currency>();
        if (c.units() % Currency::Scale == 0)
            return QVariant(qint64(c.units() / Currency::Scale));
        return QVariant(c.toDouble());
    }
    // Has to stay last, because types handled above convert to text as well: the integer 5 would
    // be stored as "5".
    if (value.canConvert<QString>())
        return value.toString();
    throw InvalidValueError(QStringLiteral("A value of type %1 cannot be stored").arg(QString::fromLatin1(value.typeName())));
}

// Reads what the engine returned and does not throw for bad content, so one odd value cannot stop
// a row from being shown. A caller that must know the difference asks isUnreadableAs().
QVariant fromStorage(const FieldDef &def, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    switch (def.type) {
    case FieldType::Text:
    case FieldType::Memo:
        return plainText(stored);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        if (stored.typeId() == QMetaType::LongLong)
            return stored;
        // An integer column may hold a fraction; it is rounded as on writing, so 2.5 reads as 3.
        if (stored.typeId() == QMetaType::Double)
            return QVariant(roundHalfAway(stored.toDouble()));
        // toLongLong() gives 0 when the text is not a whole number, so "12abc" reads as 0 and not
        // as 12.
        return QVariant(plainText(stored).trimmed().toLongLong());
    case FieldType::Float:
        if (stored.typeId() == QMetaType::QString)
            return QVariant(stored.toString().trimmed().toDouble());
        return QVariant(stored.toDouble());
    case FieldType::Currency: {
        Currency c;
        try {
            if (stored.typeId() == QMetaType::LongLong)
                c = Currency::fromWhole(stored.toLongLong());
            else if (stored.typeId() == QMetaType::Double)
                c = Currency::fromDouble(stored.toDouble());
            else
                c = Currency::parse(plainText(stored)).value_or(Currency());
        } catch (const std::exception &) {
            // An amount Currency cannot hold reads as the default value; isUnreadableAs() makes
            // the same calls and reports it.
            c = Currency();
        }
        return QVariant::fromValue(c);
    }
    case FieldType::Date: {
        const QDate d = dateFromStorage(plainText(stored));
        // An unreadable date becomes a null QVariant, so callers need not test for an invalid
        // QDate inside a valid variant.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        const QTime t = timeFromStorage(plainText(stored));
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime dt = dateTimeFromStorage(plainText(stored));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Boolean:
        if (stored.typeId() == QMetaType::QString) {
            const QString s = stored.toString().trimmed().toLower();
            // These are the true words of booleanStorage(); other text reads as false, whether or
            // not it is one of the false words.
            return QVariant(s == u"true" || s == u"t" || s == u"yes" || s == u"y" || s == u"1");
        }
        return QVariant(stored.toDouble() != 0);
    case FieldType::Blob:
        if (stored.typeId() == QMetaType::QByteArray)
            return stored;
        return plainText(stored).toUtf8();
    case FieldType::Unknown:
        break;
    }
    return stored;
}

// Follows fromStorage() type by type, so a change to what one accepts has to be made in the other.
// Null counts as readable.
bool isUnreadableAs(const FieldDef &def, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return false;
    const bool number = stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Double;
    switch (def.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc: {
        if (number)
            return false;
        bool ok = false;
        // The number itself is thrown away; just the success flag matters.
        plainText(stored).trimmed().toLongLong(&ok);
        return !ok;
    }
    case FieldType::Float: {
        if (number)
            return false;
        bool ok = false;
        plainText(stored).trimmed().toDouble(&ok);
        return !ok;
    }
    case FieldType::Currency:
        // The calls are made for their exceptions alone: a number is unreadable when Currency
        // throws on it, a text when parse() finds no amount.
        try {
            if (stored.typeId() == QMetaType::LongLong)
                Currency::fromWhole(stored.toLongLong());
            else if (stored.typeId() == QMetaType::Double)
                Currency::fromDouble(stored.toDouble());
            else
                return !Currency::parse(plainText(stored)).has_value();
            return false;
        } catch (const std::exception &) {
            return true;
        }
    case FieldType::Date:
        // Numbers go through their text form, so an integer 20240105 in a date column is reported:
        // it lacks the dashes the pattern needs.
        return !dateFromStorage(plainText(stored)).isValid();
    case FieldType::Time:
        return !timeFromStorage(plainText(stored)).isValid();
    case FieldType::DateTime:
        return !dateTimeFromStorage(plainText(stored)).isValid();
    case FieldType::Boolean: {
        if (number)
            return false;
        const QString s = plainText(stored).trimmed().toLower();
        // Holds the true and false words of booleanStorage(). A word added there belongs here too,
        // or its text would be reported as unreadable.
        static const QStringList known{QStringLiteral("true"), QStringLiteral("t"),  QStringLiteral("yes"),
                                       QStringLiteral("y"),    QStringLiteral("1"),  QStringLiteral("false"),
                                       QStringLiteral("f"),    QStringLiteral("no"), QStringLiteral("n"),
                                       QStringLiteral("0")};
        return !known.contains(s);
    }
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::Unknown:
        break;
    }
    return false;
}

// Zero padding makes text order equal date order: "2024-02-05" sorts before "2024-10-01". An
// invalid date gives a null QString.
QString dateToStorage(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString timeToStorage(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// Neither milliseconds nor a time zone are written, so both are lost when the value is read back.
QString dateTimeToStorage(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QDate dateFromStorage(const QString &text)
{
    return parseDateText(text.trimmed());
}

// Tries the whole text as a time first and looks for a date in front of it just when that fails.
QTime timeFromStorage(const QString &text)
{
    const QString s = text.trimmed();
    const QTime t = parseTimeText(s);
    if (t.isValid())
        return t;
    // The time of a date-time text.
    const int sep = s.indexOf(dateTimeSeparator());
    // The part before the separator must be a real date, so "abc 08:30" gives no time. A date
    // alone has no separator and gives an invalid QTime.
    if (sep > 0 && parseDateText(s.left(sep)).isValid())
        return parseTimeText(s.mid(sep + 1).trimmed());
    return QTime();
}

// Parses the two halves separately, since parseDateText() accepts a text whatever follows the
// date.
QDateTime dateTimeFromStorage(const QString &text)
{
    const QString s = text.trimmed();
    const QDate d = parseDateText(s);
    if (!d.isValid())
        return QDateTime();
    const int sep = s.indexOf(dateTimeSeparator());
    if (sep < 0)
        return QDateTime(d, QTime(0, 0));
    const QTime t = parseTimeText(s.mid(sep + 1).trimmed());
    // A bad time spoils the whole value and does not fall back to midnight: "2024-01-05T08:30:15Z"
    // is refused because of its Z.
    if (!t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

} // namespace db
