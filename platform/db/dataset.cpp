/*
 * Keeps a moving window of rows around a cursor, plus a separate buffer for the row being edited
 * or inserted. Field reads and writes go through the buffer while a change is open and through the
 * window otherwise; values pass between typed and stored form on the way. Moves read further pages
 * at the window's edges, and a pending change is posted before the cursor moves. The actual
 * reading and writing is left to the doOpen(), read...() and write...() hooks. Rows that may be
 * out of date are only marked, and ensureCurrent() reads them again on next use. Each change of
 * state, rows or position is also passed on to linked detail datasets, which requery when their
 * link values differ.
 */
#include "platform/db/dataset.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/db/database.h"
#include "platform/db/errors.h"

namespace db {

namespace {

// Rows read at once: a small first page makes opening quick, sequential reading doubles it up to
// the largest page, and the window of rows kept around the cursor is bounded.
constexpr int FirstPage = 64;
constexpr int LargestPage = 1024;
constexpr int LargestWindow = 4096;

// Both an invalid QVariant and a typed but null one count as SQL NULL.
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The key form for names: whatever goes into or is looked up in m_fieldIndex is folded first, so
// "ClientID" and "CLIENTID" meet.
QString folded(const QString &name)
{
    return name.toCaseFolded();
}

// Does not return, so the conversions can end with it instead of a return value. The offending
// text is cut to 40 characters to keep a long memo or blob out of the message.
[[noreturn]] void cannotConvert(const Field &f, const char *to)
{
    throw InvalidValueError(QStringLiteral("\"%1\" of field %2 is not a valid %3 value")
                                .arg(f.asString().left(40), f.name(), QString::fromLatin1(to)));
}

// Equality of two values in stored form. Null equals only null, and a number does not equal text:
// 16 and "16" differ here. Changes made by other users and moved master links are detected with
// it.
bool sameStored(const QVariant &a, const QVariant &b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn;
    const bool aNum = a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Double;
    const bool bNum = b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Double;
    if (aNum && bNum) {
        // Two integers are compared as integers, because a double cannot tell 9007199254740993
        // from 9007199254740992. Only a mixed pair goes through double.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (aNum != bNum)
        return false;
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field

const FieldDef &Field::def() const
{
    return m_ds->m_fields.at(m_index);
}

QVariant Field::storedValue() const
{
    // Not a plain read: currentStored() may read the row again or load a value that was left out
    // when the row was fetched.
    return m_ds->currentStored(m_index);
}

bool Field::isNull() const
{
    return isNullValue(m_ds->currentStored(m_index));
}

QVariant Field::value() const
{
    return fromStorage(def(), m_ds->currentStored(m_index));
}

// Works from both forms of the value: dates and times return their stored text, the other types
// are formatted from the typed value. Null gives a null string, so the caller cannot tell it from
// empty text without isNull().
QString Field::asString() const
{
    const QVariant stored = m_ds->currentStored(m_index);
    if (isNullValue(stored))
        return QString();
    const QVariant typed = fromStorage(def(), stored);
    switch (def().type) {
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        // The stored text itself: unambiguous, and whatever was stored survives a round trip.
        return stored.toString();
    case FieldType::Boolean:
        return typed.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Currency:
        return typed.value<Currency>().toString();
    case FieldType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads as 0.3.
        return QString::number(typed.toDouble(), 'g', 15);
    case FieldType::Blob:
        return QString::fromUtf8(typed.toByteArray());
    default:
        break;
    }
    // The remaining field types are formatted by what the value turned out to be, since a column
    // can hold a value of another type than it declares.
    if (typed.typeId() == QMetaType::Double)
        return QString::number(typed.toDouble(), 'g', 15);
    if (typed.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(typed.toByteArray());
    return typed.toString();
}

// Null and blank text give 0; a value that has no integer meaning throws InvalidValueError instead
// of becoming 0.
qint64 Field::asLargeInt() const
{
    const QVariant typed = value();
    if (isNullValue(typed))
        return 0;
    switch (typed.typeId()) {
    case QMetaType::LongLong:
        return typed.toLongLong();
    case QMetaType::Bool:
        return typed.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double d = typed.toDouble();
        // The limit lies just under the largest qint64 (about 9.223e18), so llround() cannot
        // overflow; infinities and NaN are refused as well.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            cannotConvert(*this, "integer");
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return std::llround(d);
    }
    case QMetaType::QString: {
        const QString s = typed.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        // The whole text must be an integer. The text "12.5" throws, although the number 12.5
        // would give 13.
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            cannotConvert(*this, "integer");
        return n;
    }
    default:
        break;
    }
    // Rounded to a whole amount first, because the integer division alone would cut 2.75 down to
    // 2.
    if (typed.typeId() == qMetaTypeId<Currency>())
        return typed.value<Currency>().rounded(0).units() / Currency::Scale;
    cannotConvert(*this, "integer");
}

int Field::asInteger() const
{
    const qint64 n = asLargeInt();
    // Checked before narrowing; the cast would otherwise turn a large counter value into an
    // unrelated int without notice.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        cannotConvert(*this, "integer");
    return int(n);
}

double Field::asFloat() const
{
    // Follows the rules of asLargeInt(): null and blank text are 0, other text must parse
    // completely or the call throws.
    const QVariant typed = value();
    if (isNullValue(typed))
        return 0;
    switch (typed.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return typed.toDouble();
    case QMetaType::Bool:
        return typed.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString s = typed.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            cannotConvert(*this, "number");
        return d;
    }
    default:
        break;
    }
    if (typed.typeId() == qMetaTypeId<Currency>())
        return typed.value<Currency>().toDouble();
    cannotConvert(*this, "number");
}

Currency Field::asCurrency() const
{
    const QVariant typed = value();
    if (isNullValue(typed))
        return Currency();
    if (typed.typeId() == qMetaTypeId<Currency>())
        return typed.value<Currency>();
    // The Currency conversions may throw on their own, for instance for a value out of range. Such
    // an exception is swallowed so that the caller gets the one InvalidValueError that names the
    // field.
    try {
        switch (typed.typeId()) {
        case QMetaType::LongLong:
            return Currency::fromWhole(typed.toLongLong());
        case QMetaType::Double:
            return Currency::fromDouble(typed.toDouble());
        case QMetaType::Bool:
            return Currency::fromWhole(typed.toBool() ? 1 : 0);
        case QMetaType::QString: {
            const QString s = typed.toString().trimmed();
            if (s.isEmpty())
                return Currency();
            if (const auto c = Currency::parse(s))
                return *c;
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &) {
    }
    cannotConvert(*this, "currency");
}

// A date, a time or a date-time (T) from a field of any of those types or from text.
template <typename T>
T calendarValue(const Field &f, const char *what)
{
    // Tried in turn: the wanted type itself, the matching half of a date-time, a date or time
    // widened to a date-time, then text. Null and blank text give an invalid T, while a date asked
    // for as a time, or the reverse, throws.
    const QVariant typed = f.value();
    if (isNullValue(typed))
        return T();
    if (typed.typeId() == qMetaTypeId<T>())
        return typed.value<T>();
    if (typed.typeId() == QMetaType::QDateTime) {
        if constexpr (std::is_same_v<T, QDate>)
            return typed.toDateTime().date();
        else if constexpr (std::is_same_v<T, QTime>)
            return typed.toDateTime().time();
    }
    if constexpr (std::is_same_v<T, QDateTime>) {
        // A date alone becomes midnight of that day.
        if (typed.typeId() == QMetaType::QDate)
            return QDateTime(typed.toDate(), QTime(0, 0));
        // A time alone needs some day to stand on, so 08:30 becomes 1899-12-30 08:30.
        if (typed.typeId() == QMetaType::QTime)
            return QDateTime(QDate(1899, 12, 30), typed.toTime());
    }
    if (typed.typeId() == QMetaType::QString) {
        const QString s = typed.toString().trimmed();
        if (s.isEmpty())
            return T();
        T v;
        if constexpr (std::is_same_v<T, QDate>)
            v = dateFromStorage(s);
        else if constexpr (std::is_same_v<T, QTime>)
            v = timeFromStorage(s);
        else
            v = dateTimeFromStorage(s);
        // Text that does not parse falls through to the exception, so an invalid result means "no
        // value" and not "bad value".
        if (v.isValid())
            return v;
    }
    cannotConvert(f, what);
}

QDate Field::asDate() const
{
    return calendarValue<QDate>(*this, "date");
}

QTime Field::asTime() const
{
    return calendarValue<QTime>(*this, "time");
}

QDateTime Field::asDateTime() const
{
    return calendarValue<QDateTime>(*this, "date-time");
}

// Numbers are true when not zero. Text is matched against a fixed list of words without regard to
// case; anything else, such as "maybe", throws rather than counting as false.
bool Field::asBoolean() const
{
    const QVariant typed = value();
    if (isNullValue(typed))
        return false;
    switch (typed.typeId()) {
    case QMetaType::Bool:
        return typed.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double:
        return typed.toDouble() != 0;
    case QMetaType::QString: {
        const QString s = typed.toString().trimmed().toLower();
        if (s.isEmpty() || s == u"false" || s == u"f" || s == u"no" || s == u"n" || s == u"0")
            return false;
        if (s == u"true" || s == u"t" || s == u"yes" || s == u"y" || s == u"1")
            return true;
        break;
    }
    default:
        break;
    }
    if (typed.typeId() == qMetaTypeId<Currency>())
        return !typed.value<Currency>().isZero();
    cannotConvert(*this, "boolean");
}

QByteArray Field::asBlob() const
{
    // Bytes come back untouched. A value stored as something else goes through asString(), so a
    // memo yields its text as UTF-8.
    const QVariant stored = m_ds->currentStored(m_index);
    if (isNullValue(stored))
        return QByteArray();
    if (stored.typeId() == QMetaType::QByteArray)
        return stored.toByteArray();
    return asString().toUtf8();
}

// The common path of the setters below: convert to stored form, check the range, then hand the
// result to setStored(). An exception in either of the first two steps leaves the edit buffer as
// it was.
void Field::setValue(const QVariant &value)
{
    const QVariant stored = toStorage(def(), value);
    // Null skips the range check, so a field with a range can still be cleared. The bounds
    // themselves are allowed: with a range of 0 to 100, both 0 and 100 pass.
    if (!m_ds->m_fieldRanges.isEmpty() && !isNullValue(stored)) {
        const auto range = m_ds->m_fieldRanges.constFind(def().name.toCaseFolded());
        if (range != m_ds->m_fieldRanges.constEnd()) {
            const double v = stored.toDouble();
            if (v < range->first || v > range->second)
                throw InvalidValueError(QStringLiteral("%1 is not a valid value for field %2. The allowed range is %3 to %4")
                                            .arg(QString::number(v), def().name, QString::number(range->first),
                                                 QString::number(range->second)));
        }
    }
    m_ds->setStored(m_index, stored);
}

void Field::setString(const QString &value)
{
    setValue(QVariant(value));
}

void Field::setInteger(qint64 value)
{
    setValue(QVariant(value));
}

void Field::setFloat(double value)
{
    setValue(QVariant(value));
}

void Field::setCurrency(Currency value)
{
    setValue(QVariant::fromValue(value));
}

void Field::setDate(const QDate &value)
{
    // An invalid date is stored as null; setTime() and setDateTime() do the same.
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setTime(const QTime &value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setDateTime(const QDateTime &value)
{
    setValue(value.isValid() ? QVariant(value) : QVariant());
}

void Field::setBoolean(bool value)
{
    setValue(QVariant(value));
}

void Field::setBlob(const QByteArray &value)
{
    setValue(QVariant(value));
}

void Field::clear()
{
    setValue(QVariant());
}

// ---------------------------------------------------------------------------------------------
// DataSet: life

DataSet::DataSet(Database &db, QObject *parent) : QObject(parent), m_db(&db)
{
    // Registration lets the database reach this dataset when it closes, rolls back or is
    // destroyed.
    db.registerDataSet(this);
}

DataSet::~DataSet()
{
    // Subclasses close themselves; here only the links are undone (no virtual calls).
    if (m_master)
        m_master->m_details.removeAll(QPointer<DataSet>(this));
    // Details outlive their master. They lose the pointer here but keep their field lists, from
    // which clearMaster() can still tell that a link was in force.
    for (const QPointer<DataSet> &d : std::as_const(m_details))
        if (d)
            d->m_master.clear();
    // The pointer is null when the database went first (databaseDestroyed()), and then there is
    // nothing left to unregister from.
    if (m_db)
        m_db->unregisterDataSet(this);
}

Database &DataSet::database() const
{
    if (!m_db)
        throw Error(QStringLiteral("The database of %1 is gone.").arg(displayName()));
    return *m_db;
}

void DataSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw Error(QStringLiteral("%1 is not open.").arg(displayName()));
}

// Called before the cursor moves or the row set changes. A pending edit or insert is posted; if
// that throws, the move does not take place and the change stays open.
void DataSet::requireBrowse()
{
    requireActive();
    if (isEditing())
        post();
}

void DataSet::checkBrowseMode()
{
    requireBrowse();
}

// Does nothing when already open. The order matters: fields first, then filter and master link,
// then the first page, so that the first rows read already obey both.
void DataSet::open()
{
    if (isActive())
        return;
    if (!database().isOpen())
        throw Error(QStringLiteral("The database of %1 is not open.").arg(displayName()));
    // Stands outside the try block: if doOpen() throws, the state is still Inactive and doClose()
    // is not called.
    takeFields(doOpen());
    // Set directly and without a signal; listeners hear of it from setState() below, once there
    // are rows to show.
    m_state = State::Browse;
    try {
        if (!m_filterText.isEmpty())
            applyFilter(m_filterText, m_filterParams, m_filterOptions);
        if (m_master) {
            m_linkValues = masterValues();
            // Without a usable master row the link gets no values at all, which applyLink()
            // receives as an empty optional.
            applyLink(m_detailFields, m_linkValues);
        }
        resetRowCache();
        fillFirst();
    } catch (...) {
        // No signal is sent for a failed open, since none was sent for its beginning.
        m_state = State::Inactive;
        doClose();
        resetRowCache();
        throw;
    }
    // Runs with the first row in place but before the signals, so what it changes is seen by
    // listeners at their first look.
    if (afterOpen)
        afterOpen(*this);
    setState(State::Browse);
    notifyRowsChanged();
    notifyScrolled();
    fireAfterScroll();
}

void DataSet::takeFields(QList<FieldDef> fields)
{
    m_fields = std::move(fields);
    m_fieldIndex.clear();
    // When two result columns share a name, the first one wins; the second can be reached only by
    // its number.
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fieldIndex.contains(folded(m_fields[i].name)))
            m_fieldIndex.insert(folded(m_fields[i].name), i);
}

// Reads rows through one reused slot, so memory does not grow with the row count. `each` reads the
// current row with field() as usual. No open, close or scroll callbacks and no signals are fired
// by this loop.
void DataSet::streamRows(const std::function<bool(Row &)> &fill, const std::function<void()> &each)
{
    if (isActive())
        throw Error(QStringLiteral("%1 must be closed before its rows are read one at a time.").arg(displayName()));
    if (!database().isOpen())
        throw Error(QStringLiteral("The database of %1 is not open.").arg(displayName()));
    takeFields(doOpen());
    m_state = State::Browse;
    resetRowCache();
    // A window of one row with both ends marked as reached: a step inside `each` finds no
    // neighbour and does not start a page read.
    m_window.resize(1);
    m_window[0].values.resize(fieldCount());
    m_pos = 0;
    m_bof = false;
    m_eof = false;
    m_windowAtStart = true;
    m_windowAtEnd = true;
    const auto finish = [this] {
        // The state is reset before doClose(), so the dataset counts as closed even if doClose()
        // throws.
        m_state = State::Inactive;
        resetRowCache();
        m_bof = true;
        m_eof = true;
        doClose();
    };
    try {
        // `fill` returns false at the end. It has to set the list of unloaded values afresh for
        // each row, because reading one takes it off the list, and the next row would then show
        // the previous row's value.
        while (fill(m_window[0]))
            each();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void DataSet::close()
{
    if (!isActive())
        return;
    // Runs while the dataset is still open, so this is the last chance to post: an edit still
    // pending afterwards is dropped, not written.
    if (beforeClose)
        beforeClose(*this);
    m_buffer = Row();
    m_original = Row();
    m_modified.clear();
    doClose();
    resetRowCache();
    m_fields.clear();
    m_fieldIndex.clear();
    setState(State::Inactive);
    notifyRowsChanged();
    notifyScrolled();
}

// ---------------------------------------------------------------------------------------------
// Fields

int DataSet::fieldIndex(const QString &name) const
{
    // Returns -1 for an unknown name.
    return m_fieldIndex.value(folded(name), -1);
}

Field DataSet::field(const QString &name)
{
    requireActive();
    const int i = fieldIndex(name);
    if (i < 0)
        throw InvalidValueError(QStringLiteral("%1 has no field named \"%2\".").arg(displayName(), name));
    return Field(this, i);
}

Field DataSet::field(int index)
{
    requireActive();
    if (index < 0 || index >= m_fields.size())
        throw InvalidValueError(QStringLiteral("%1 has no field number %2.").arg(displayName()).arg(index));
    return Field(this, index);
}

// The form that does not throw: an unknown name, or a closed dataset, gives an empty Field.
Field DataSet::findField(const QString &name)
{
    const int i = isActive() ? fieldIndex(name) : -1;
    return i < 0 ? Field() : Field(this, i);
}

// The one place from which fields get their value. The reference points into the buffer or the
// window, so it holds only until the next move, post or reread.
const QVariant &DataSet::currentStored(int index)
{
    requireActive();
    if (isEditing()) {
        // Values left out when the row was fetched are loaded on first use. In an edit the
        // original takes the same value, so that buffer and original do not differ in a field
        // nobody changed.
        if (m_buffer.unloaded.contains(index)) {
            loadValue(m_buffer, index);
            m_buffer.unloaded.removeAll(index);
            if (m_state == State::Edit && m_original.unloaded.contains(index)) {
                m_original.values[index] = m_buffer.values[index];
                m_original.unloaded.removeAll(index);
            }
        }
        return m_buffer.values.at(index);
    }
    ensureCurrent();
    // With no current row the fields read as null instead of throwing.
    if (m_pos < 0)
        return m_null;
    Row &row = m_window[size_t(m_pos)];
    if (row.unloaded.contains(index)) {
        loadValue(row, index);
        row.unloaded.removeAll(index);
    }
    return row.values.at(index);
}

void DataSet::setFieldRange(const QString &field, double minimum, double maximum)
{
    // Kept by folded name, apart from the opened fields, so a range can be set before open() and
    // remains after close(). Only values set from now on are checked.
    m_fieldRanges.insert(field.toCaseFolded(), {minimum, maximum});
}

void DataSet::clearFieldRange(const QString &field)
{
    m_fieldRanges.remove(field.toCaseFolded());
}

void DataSet::setStored(int index, const QVariant &stored)
{
    requireActive();
    if (!isEditing())
        throw Error(QStringLiteral("%1 is not in edit or insert state.").arg(displayName()));
    m_buffer.values[index] = stored;
    // A value that was assigned must not be loaded any more; a later read would otherwise replace
    // it with the one from the file.
    m_buffer.unloaded.removeAll(index);
    // Marked even when the new value equals the old one, so such a field is still handed to the
    // write as modified.
    m_modified[index] = true;
    // Not held back like the other signals: while controls are disabled, field changes are dropped
    // and enableControls() does not make up for them.
    if (!controlsDisabled())
        emit fieldChanged(index);
}

// ---------------------------------------------------------------------------------------------
// Navigation

int DataSet::pageSize() const
{
    // Doubles with each page read in sequence: 64, 128, 256, 512, then 1024. The shift stops at 5,
    // so a long run of reads cannot overflow it.
    return std::min(LargestPage, FirstPage << std::min(m_sequentialReads, 5));
}

// Forgets the cached rows and counts but leaves the begin and end flags alone; the callers set
// those.
void DataSet::resetRowCache()
{
    m_window.clear();
    m_pos = -1;
    m_windowAtStart = false;
    m_windowAtEnd = false;
    m_currentStale = false;
    m_recNo.reset();
    m_count.reset();
    m_sequentialReads = 0;
}

void DataSet::fillFirst()
{
    m_window = readFirst(FirstPage);
    m_pos = m_window.empty() ? -1 : 0;
    m_windowAtStart = true;
    // A short page proves that the end was reached. Exactly 64 rows prove nothing, and the next
    // step past them has to ask.
    m_windowAtEnd = int(m_window.size()) < FirstPage;
    m_currentStale = false;
    m_bof = true;
    m_eof = m_window.empty();
    m_recNo = m_window.empty() ? 0 : 1;
    m_sequentialReads = 0;
    // The first page holds the whole dataset, so the count needs no query.
    if (m_windowAtEnd)
        m_count = qint64(m_window.size());
}

// Rows are dropped from the side the cursor is leaving, but not the current row. Going forward
// with 4500 rows and the cursor at index 3000, 404 rows go from the front and the cursor becomes
// index 2596.
void DataSet::trimWindow(Direction keep)
{
    const int excess = int(m_window.size()) - LargestWindow;
    if (excess <= 0)
        return;
    if (keep == Direction::Forward) {
        const int drop = std::min(excess, m_pos);
        m_window.erase(m_window.begin(), m_window.begin() + drop);
        m_pos -= drop;
        // The dropped rows have to be read again if the cursor turns back, so the start no longer
        // counts as reached.
        if (drop > 0)
            m_windowAtStart = false;
    } else {
        const int drop = std::min(excess, int(m_window.size()) - 1 - m_pos);
        m_window.erase(m_window.end() - drop, m_window.end());
        if (drop > 0)
            m_windowAtEnd = false;
    }
}

// Needs a window that is not empty, since it reads on from the first or last row held. Returns
// false when there was nothing further.
bool DataSet::fetchMore(Direction d)
{
    const int want = pageSize();
    if (d == Direction::Forward) {
        std::vector<Row> rows = readAfter(m_window.back(), want);
        if (int(rows.size()) < want)
            m_windowAtEnd = true;
        if (rows.empty())
            return false;
        m_window.insert(m_window.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    } else {
        std::vector<Row> rows = readBefore(m_window.front(), want);
        if (int(rows.size()) < want)
            m_windowAtStart = true;
        if (rows.empty())
            return false;
        // The new rows go in front, so the index moves along with the current row. They must
        // arrive in dataset order, the nearest one last.
        m_pos += int(rows.size());
        m_window.insert(m_window.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    ++m_sequentialReads;
    trimWindow(d);
    return true;
}

// Moves the cursor by one row without telling anyone; the callers notify. A step past either end
// leaves the cursor where it is and sets the flag for that end.
bool DataSet::step(Direction d)
{
    ensureCurrent();
    if (m_window.empty()) {
        m_bof = m_eof = true;
        return false;
    }
    if (d == Direction::Forward) {
        if (m_pos + 1 >= int(m_window.size()) && (m_windowAtEnd || !fetchMore(d))) {
            m_eof = true;
            return false;
        }
        ++m_pos;
        // A known record number is carried along; an unknown one stays unknown until recNo() is
        // asked.
        if (m_recNo)
            ++*m_recNo;
    } else {
        if (m_pos == 0 && (m_windowAtStart || !fetchMore(d))) {
            m_bof = true;
            return false;
        }
        --m_pos;
        if (m_recNo)
            --*m_recNo;
    }
    // Arriving on the outermost row does not set its flag, only the failed step beyond it does. A
    // loop of "while not at the end, next()" therefore also handles the last row.
    m_bof = m_eof = false;
    return true;
}

void DataSet::first()
{
    // Rereads the first page even when the cursor is already there, so it also picks up changed
    // rows.
    requireBrowse();
    fillFirst();
    notifyScrolled();
    fireAfterScroll();
}

void DataSet::last()
{
    requireBrowse();
    m_window = readLast(FirstPage);
    m_pos = int(m_window.size()) - 1;
    m_windowAtEnd = true;
    // Fewer rows than a page means that the window holds the whole dataset; only then is the
    // record number known without a query.
    m_windowAtStart = int(m_window.size()) < FirstPage;
    m_currentStale = false;
    m_eof = true;
    m_bof = m_window.empty();
    m_recNo.reset();
    if (m_windowAtStart)
        m_recNo = qint64(m_window.size());
    m_sequentialReads = 0;
    notifyScrolled();
    fireAfterScroll();
}

bool DataSet::next()
{
    requireBrowse();
    if (!step(Direction::Forward))
        return false;
    notifyScrolled();
    fireAfterScroll();
    return true;
}

bool DataSet::prior()
{
    requireBrowse();
    if (!step(Direction::Backward))
        return false;
    notifyScrolled();
    fireAfterScroll();
    return true;
}

// Notifies once for the whole distance. The result is signed and may fall short: -10 from the
// fourth row moves three rows and returns -3.
qint64 DataSet::moveBy(qint64 distance)
{
    requireBrowse();
    qint64 moved = 0;
    const Direction d = distance >= 0 ? Direction::Forward : Direction::Backward;
    for (qint64 n = std::llabs(distance); n > 0 && step(d); --n)
        ++moved;
    if (moved > 0) {
        notifyScrolled();
        fireAfterScroll();
    }
    return d == Direction::Forward ? moved : -moved;
}

bool DataSet::isEmpty()
{
    requireActive();
    ensureCurrent();
    // A row being inserted counts, so a dataset without stored rows is not empty during insert().
    return m_window.empty() && !isEditing();
}

qint64 DataSet::recordCount()
{
    requireActive();
    ensureCurrent();
    // Kept until a post, delete, refresh or rollback drops it. Rows that other users add meanwhile
    // do not show in it.
    if (!m_count) {
        if (m_windowAtStart && m_windowAtEnd)
            m_count = qint64(m_window.size());
        else
            m_count = readCount();
    }
    return *m_count;
}

qint64 DataSet::recNo()
{
    requireActive();
    ensureCurrent();
    if (m_pos < 0)
        return 0;
    // The cheapest source first: the index in a window that touches the start, then the distance
    // from the end, and last a query. With 500 rows and a window of the last 64, index 60 gives
    // 500 - (64 - 1 - 60) = 497.
    if (!m_recNo) {
        if (m_windowAtStart)
            m_recNo = qint64(m_pos) + 1;
        else if (m_windowAtEnd)
            m_recNo = recordCount() - (qint64(m_window.size()) - 1 - m_pos);
        else
            m_recNo = readCountBefore(m_window[size_t(m_pos)]) + 1;
    }
    return *m_recNo;
}

void DataSet::setRecNo(qint64 target)
{
    requireBrowse();
    const qint64 count = recordCount();
    if (count == 0)
        return;
    // Out-of-range targets go to the nearest end: 0 becomes 1, and 900 of 500 becomes 500.
    target = std::clamp<qint64>(target, 1, count);
    const qint64 current = recNo();
    if (current == target)
        return;
    // Near targets are reached by stepping, which reuses the window. Far ones replace the window
    // by a page read at their zero-based offset, so row 5000 is read at offset 4999.
    if (std::llabs(target - current) <= LargestPage) {
        const Direction d = target > current ? Direction::Forward : Direction::Backward;
        for (qint64 n = std::llabs(target - current); n > 0 && step(d); --n) {
        }
    } else {
        m_window = readAt(target - 1, FirstPage);
        // Rows may have been deleted since they were counted; the cursor then falls back to the
        // first row.
        if (m_window.empty()) {
            fillFirst();
        } else {
            m_pos = 0;
            m_windowAtStart = target == 1;
            m_windowAtEnd = int(m_window.size()) < FirstPage;
            m_currentStale = false;
            m_recNo = target;
            m_sequentialReads = 0;
            m_bof = m_eof = false;
        }
    }
    notifyScrolled();
    fireAfterScroll();
}

// Rebuilds the window around a place. With `row`, that row becomes current; without it, the row
// that follows `after`, or the last one if none follows; with neither, the first. The cached count
// is left alone, so callers that changed the number of rows reset it themselves.
void DataSet::positionOn(const std::optional<Row> &row, const Row *after)
{
    m_currentStale = false;
    m_recNo.reset();
    m_sequentialReads = 0;
    if (row) {
        // Read before the window is cleared, so a failed read does not lose the rows held. One
        // less than a page is asked for, since the row itself fills the first place.
        std::vector<Row> rest = readAfter(*row, FirstPage - 1);
        m_window.clear();
        m_window.reserve(rest.size() + 1);
        m_window.push_back(*row);
        m_window.insert(m_window.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
        m_pos = 0;
        // Nothing is known about the rows before this one, so the first step back has to ask for
        // them.
        m_windowAtStart = false;
        m_windowAtEnd = int(rest.size()) < FirstPage - 1;
        m_bof = m_eof = false;
        return;
    }
    if (after) {
        std::vector<Row> rest = readAfter(*after, FirstPage);
        if (!rest.empty()) {
            m_window = std::move(rest);
            m_pos = 0;
            m_windowAtStart = false;
            m_windowAtEnd = int(m_window.size()) < FirstPage;
            m_bof = m_eof = false;
            return;
        }
        m_window = readLast(FirstPage);
        m_pos = int(m_window.size()) - 1;
        m_windowAtEnd = true;
        m_windowAtStart = int(m_window.size()) < FirstPage;
        m_bof = m_eof = m_window.empty();
        return;
    }
    fillFirst();
}

// Has to run before the window is used wherever it may be stale. Putting the reread off until here
// lets a long run of inserts go without reading each new row back.
void DataSet::ensureCurrent()
{
    if (!m_currentStale)
        return;
    m_currentStale = false;
    if (m_pos < 0 || m_window.empty()) {
        m_rebuildWindow = false;
        fillFirst();
        return;
    }
    // A copy, because positionOn() replaces the window that holds the row.
    const Row old = m_window[size_t(m_pos)];
    std::optional<Row> fresh = readRow(old.id);
    // A row that kept its place is replaced where it stands and its neighbours stay. Otherwise the
    // window is rebuilt around its new place, or around its successor if the row is gone.
    if (fresh && !std::exchange(m_rebuildWindow, false) && samePlace(old, *fresh)) {
        m_window[size_t(m_pos)] = std::move(*fresh);
        return;
    }
    positionOn(fresh, &old);
}

// The pointer is into the window and is void after the next move or reread.
const Row *DataSet::currentRowPtr()
{
    requireActive();
    ensureCurrent();
    return m_pos < 0 ? nullptr : &m_window[size_t(m_pos)];
}

Bookmark DataSet::bookmark()
{
    const Row *row = currentRowPtr();
    // Holds the row's id alone, so it still finds the row after it was edited or moved in the
    // order.
    return row ? Bookmark{row->id} : Bookmark{};
}

bool DataSet::gotoBookmark(const Bookmark &bookmark)
{
    requireBrowse();
    if (!bookmark.isValid())
        return false;
    // Looked up first and moved to only when found: a bookmark of a deleted row returns false and
    // leaves the cursor in place.
    std::optional<Row> row = readRow(bookmark.id);
    if (!row)
        return false;
    positionOn(row);
    notifyScrolled();
    fireAfterScroll();
    return true;
}

bool DataSet::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    return locate(QStringList{field}, QVariantList{value}, options);
}

bool DataSet::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    requireBrowse();
    if (fields.size() != values.size() || fields.isEmpty())
        throw InvalidValueError(QStringLiteral("Locate needs one value per field."));
    QList<int> indexes;
    QVariantList stored;
    for (int i = 0; i < fields.size(); ++i) {
        const int f = fieldIndex(fields[i]);
        if (f < 0)
            throw InvalidValueError(QStringLiteral("%1 has no field named \"%2\".").arg(displayName(), fields[i]));
        indexes << f;
        // A partial key is compared as typed, not cut to the field's width; on a number field it
        // is the start of the number's digits (16 finds 1614).
        if ((m_fields[f].isText() || options.partialKey) && !isNullValue(values[i]))
            stored << values[i].toString();
        else
            stored << toStorage(m_fields[f], values[i]);
    }
    // The search leaves the window untouched, so the cursor stays where it was when nothing
    // matches.
    std::optional<Row> row = readLocate(indexes, stored, options);
    if (!row)
        return false;
    positionOn(row);
    notifyScrolled();
    fireAfterScroll();
    return true;
}

std::optional<Row> DataSet::readLocate(const QList<int> &fields, const QVariantList &stored, LocateOptions options)
{
    // All fields must match. A null that is searched for finds only null, and a value does not
    // match a null field.
    auto matches = [&](const Row &row) {
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant &have = row.values.at(fields[i]);
            const QVariant &want = stored[i];
            if (isNullValue(want)) {
                if (!isNullValue(have))
                    return false;
                continue;
            }
            if (isNullValue(have))
                return false;
            if (m_fields[fields[i]].isText() || want.typeId() == QMetaType::QString) {
                const QString h = have.toString();
                const QString w = want.toString();
                const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // For a partial key on a number field both sides are text by now: "1614" starts
                // with "16".
                if (options.partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                    return false;
            } else if (!sameStored(have, want)) {
                return false;
            }
        }
        return true;
    };
    // Searches from the first row on, whatever the cursor's position, in pages of its own. A page
    // that is not full was the last one.
    std::vector<Row> rows = readFirst(LargestPage);
    while (!rows.empty()) {
        for (const Row &r : rows)
            if (matches(r))
                return r;
        if (int(rows.size()) < LargestPage)
            break;
        rows = readAfter(rows.back(), LargestPage);
    }
    return std::nullopt;
}

bool DataSet::samePlace(const Row &, const Row &) const
{
    // This answer makes post() and ensureCurrent() keep the row at its index in the window instead
    // of looking for a new place.
    return true;
}

bool DataSet::unchangedSinceRead(const Row &)
{
    // This answer makes edit() read the row again each time.
    return false;
}

void DataSet::loadValue(Row &, int)
{
}

void DataSet::writeInsert(Row &, const QVector<bool> &)
{
    throw Error(QStringLiteral("%1 is read-only.").arg(displayName()));
}

void DataSet::writeUpdate(const Row &, Row &, const QVector<bool> &)
{
    throw Error(QStringLiteral("%1 is read-only.").arg(displayName()));
}

void DataSet::writeDelete(const Row &)
{
    throw Error(QStringLiteral("%1 is read-only.").arg(displayName()));
}

void DataSet::refresh()
{
    requireBrowse();
    if (m_pos < 0) {
        resetRowCache();
        fillFirst();
    } else {
        // Copied because positionOn() discards the window. If the row is gone, the cursor goes to
        // the one that followed it.
        const Row current = m_window[size_t(m_pos)];
        m_count.reset();
        positionOn(readRow(current.id), &current);
    }
    notifyRowsChanged();
    notifyScrolled();
}

// For a changed filter or link: the cached rows, count and record number belong to another set of
// rows and cannot be kept.
void DataSet::reopenAtFirst()
{
    resetRowCache();
    fillFirst();
    notifyRowsChanged();
    notifyScrolled();
    fireAfterScroll();
}

// ---------------------------------------------------------------------------------------------
// Filter and master

void DataSet::setFilter(const QString &expression, const QVariantMap &params, FilterOptions options)
{
    // A pending edit is posted while the old filter still applies. On a closed dataset the filter
    // is only remembered, and open() applies it.
    if (isActive())
        requireBrowse();
    const QString text = expression.trimmed();
    if (isActive()) {
        // Compiled first: a bad expression leaves the old filter in force.
        applyFilter(text, params, options);
    }
    m_filterText = text;
    m_filterParams = params;
    m_filterOptions = options;
    if (isActive())
        reopenAtFirst();
}

void DataSet::setMaster(DataSet *master, const QStringList &masterFields, const QStringList &detailFields)
{
    if (master == this)
        throw Error(QStringLiteral("A dataset cannot be its own master."));
    const QStringList details = detailFields.isEmpty() ? masterFields : detailFields;
    if (master && (masterFields.isEmpty() || details.size() != masterFields.size()))
        throw InvalidValueError(QStringLiteral("A master link needs one detail field per master field."));
    if (isActive())
        requireBrowse();
    // The arguments were checked above, so a refused call leaves the old link in force. With a
    // null master this is all that happens, which makes it a way to unlink.
    clearMaster();
    if (!master)
        return;
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = details;
    // Through this list the master's notifications reach the detail.
    master->m_details.append(QPointer<DataSet>(this));
    if (isActive()) {
        m_linkValues = masterValues();
        applyLink(m_detailFields, m_linkValues);
        reopenAtFirst();
    }
}

void DataSet::clearMaster()
{
    if (m_master)
        m_master->m_details.removeAll(QPointer<DataSet>(this));
    // A destroyed master has already cleared the pointer, but its restriction is still applied
    // here. The field list shows that, so the link is lifted in this case too.
    const bool had = !m_master.isNull() || !m_masterFields.isEmpty();
    m_master.clear();
    m_masterFields.clear();
    m_detailFields.clear();
    m_linkValues.reset();
    if (had && isActive()) {
        applyLink({}, std::nullopt);
        reopenAtFirst();
    }
}

// Empty when there is no master row to follow: the master is gone, closed, without rows, or
// inserting a row that is not stored yet.
std::optional<QVariantList> DataSet::masterValues() const
{
    DataSet *master = m_master.data();
    if (!master || !master->isActive() || master->state() == State::Insert)
        return std::nullopt;
    if (master->isEmpty())
        return std::nullopt;
    QVariantList values;
    // Taken in stored form, so that sameStored() can compare them and insert() can copy them into
    // the buffer without conversion.
    for (const QString &name : m_masterFields)
        values << master->field(name).storedValue();
    return values;
}

void DataSet::masterChanged()
{
    if (!isActive())
        return;
    std::optional<QVariantList> values = masterValues();
    // One action of the master can call this several times: post() does so for the state and again
    // for the rows. Unchanged link values end here, which keeps the detail's cursor and saves the
    // query.
    if (values.has_value() == m_linkValues.has_value()) {
        if (!values)
            return;
        bool same = values->size() == m_linkValues->size();
        for (int i = 0; same && i < values->size(); ++i)
            same = sameStored(values->at(i), m_linkValues->at(i));
        if (same)
            return;
    }
    // A pending change in the detail is posted before the link moves on, while its old master's
    // values still apply.
    requireBrowse();
    m_linkValues = values;
    applyLink(m_detailFields, m_linkValues);
    reopenAtFirst();
}

void DataSet::notifyDetails()
{
    // Works on a copy, since a callback may link or unlink details during the loop; the guarded
    // pointers skip those deleted meanwhile.
    const QList<QPointer<DataSet>> details = m_details;
    for (const QPointer<DataSet> &d : details)
        if (d)
            d->masterChanged();
}

// ---------------------------------------------------------------------------------------------
// Row states

void DataSet::setState(State s)
{
    m_state = s;
    if (controlsDisabled())
        m_pendingState = true;
    else
        emit stateChanged();
    // Details follow even while controls are disabled. Only the signals are held back, not the
    // data that depends on the master.
    notifyDetails();
}

void DataSet::notifyRowsChanged()
{
    if (controlsDisabled())
        m_pendingRowsChanged = true;
    else
        emit rowsChanged();
    notifyDetails();
}

void DataSet::notifyScrolled()
{
    if (controlsDisabled())
        m_pendingScrolled = true;
    else
        emit scrolled();
    notifyDetails();
}

void DataSet::fireAfterScroll()
{
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::enableControls()
{
    // Calls nest, and only the last one releases the signals; a call too many is ignored.
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    // However often something happened, one signal is sent. The flag is cleared before sending, so
    // a handler that disables and enables controls again does not repeat it.
    if (std::exchange(m_pendingState, false))
        emit stateChanged();
    if (std::exchange(m_pendingRowsChanged, false))
        emit rowsChanged();
    if (std::exchange(m_pendingScrolled, false))
        emit scrolled();
}

void DataSet::insert()
{
    requireBrowse();
    if (m_readOnly)
        throw Error(QStringLiteral("%1 is read-only.").arg(displayName()));
    if (beforeInsert)
        beforeInsert(*this);
    m_buffer = Row();
    m_buffer.values.resize(m_fields.size());
    m_original = Row();
    // One flag per field; setStored() raises them and the write receives them.
    m_modified.fill(false, m_fields.size());
    // A new detail row starts out belonging to the current master row. The fields are marked as
    // modified so that the write includes them.
    if (m_master && m_linkValues) {
        for (int i = 0; i < m_detailFields.size(); ++i) {
            const int f = fieldIndex(m_detailFields[i]);
            if (f >= 0) {
                m_buffer.values[f] = m_linkValues->at(i);
                m_modified[f] = true;
            }
        }
    }
    // Set early and silently: onNewRecord may then assign defaults, which setStored() refuses
    // outside an edit or insert, and listeners first see the row with its defaults.
    m_state = State::Insert;
    if (onNewRecord) {
        try {
            onNewRecord(*this);
        } catch (...) {
            // A failing callback takes the insert back; the window was not touched, so the former
            // row is current again.
            m_buffer = Row();
            m_modified.clear();
            m_state = State::Browse;
            throw;
        }
    }
    setState(State::Insert);
}

void DataSet::append()
{
    insert();
}

void DataSet::edit()
{
    requireActive();
    // Also returns during an insert, so calling it before setting fields is harmless in either
    // state.
    if (isEditing())
        return;
    if (m_readOnly)
        throw Error(QStringLiteral("%1 is read-only.").arg(displayName()));
    ensureCurrent();
    if (m_pos < 0)
        throw Error(QStringLiteral("%1 has no row to edit.").arg(displayName()));
    // Editing starts from the row as it is now, so that a change another user made before this
    // edit began is kept rather than overwritten. The row is read again unless nothing can have
    // changed it since it was read (loops of edits over many rows); either way post() checks it
    // against the row as it stands.
    if (unchangedSinceRead(m_window[size_t(m_pos)])) {
        beginEdit();
        return;
    }
    const Row current = m_window[size_t(m_pos)];
    std::optional<Row> fresh = readRow(current.id);
    if (!fresh) {
        // Moves to the next row and tells the listeners before throwing, so the deleted row is no
        // longer on show when the error is reported.
        positionOn(std::nullopt, &current);
        notifyRowsChanged();
        notifyScrolled();
        throw RecordDeletedError(
            QStringLiteral("The row of %1 was deleted or changed by another user.").arg(displayName()));
    }
    // Values that were not loaded are left out of the comparison, since nobody has seen them yet.
    bool changed = fresh->values.size() != current.values.size();
    for (int i = 0; !changed && i < current.values.size(); ++i)
        if (!current.unloaded.contains(i) && !sameStored(current.values[i], fresh->values[i]))
            changed = true;
    if (changed) {
        // If the other user's change moved the row in the order, the window is rebuilt around it.
        if (samePlace(current, *fresh))
            m_window[size_t(m_pos)] = *fresh;
        else
            positionOn(fresh);
        notifyScrolled();
    } else {
        // Keep blobs already read.
        for (int i = 0; i < current.values.size(); ++i)
            if (!current.unloaded.contains(i) && fresh->unloaded.contains(i)) {
                fresh->values[i] = current.values[i];
                fresh->unloaded.removeAll(i);
            }
        m_window[size_t(m_pos)] = *fresh;
    }
    beginEdit();
}

void DataSet::beginEdit()
{
    // May throw to refuse the edit; up to here nothing has changed.
    if (beforeEdit)
        beforeEdit(*this);
    // The original stays as it was read, and writeUpdate() gets it beside the buffer.
    m_original = m_window[size_t(m_pos)];
    m_buffer = m_original;
    m_modified.fill(false, m_fields.size()); // keeps its room: a loop of edits allocates nothing here
    setState(State::Edit);
}

bool DataSet::isModified() const
{
    return isEditing() && m_modified.contains(true);
}

bool DataSet::isFieldModified(int index) const
{
    return isEditing() && index >= 0 && index < m_modified.size() && m_modified[index];
}

void DataSet::post()
{
    requireActive();
    if (!isEditing())
        return;
    // The row is still being edited here, so the callback may set fields, or throw to stop the
    // post. If it or the write throws, the dataset stays in its editing state for another try or a
    // cancel().
    if (beforePost)
        beforePost(*this);
    if (m_state == State::Insert) {
        writeInsert(m_buffer, m_modified);
        // Where the new row falls in the order is not known, so it stands alone in the window with
        // both ends open, and steps from it read its neighbours.
        m_window.clear();
        m_window.push_back(std::move(m_buffer));
        m_pos = 0;
        m_windowAtStart = false;
        m_windowAtEnd = false;
        m_bof = m_eof = false;
        m_recNo.reset();
        m_currentStale = true; // read back lazily: bulk appends never pay for it
    } else {
        // An edit that changed nothing writes nothing, but ends with the same signals and
        // callback.
        if (m_modified.contains(true)) {
            writeUpdate(m_original, m_buffer, m_modified);
            if (samePlace(m_original, m_buffer)) {
                // The row stays where it was in the order: what was written is what it holds.
                m_window[size_t(m_pos)] = std::move(m_buffer);
            } else {
                // The window keeps the row as it was, so that ensureCurrent() can find its new
                // place from there.
                m_currentStale = true;
            }
        }
    }
    m_count.reset();
    m_buffer = Row();
    m_original = Row();
    m_modified.clear();
    setState(State::Browse);
    notifyRowsChanged();
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel()
{
    requireActive();
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    // The window still holds the row as it was, so dropping the buffer undoes the change. After a
    // cancelled insert the row that was current before is current again.
    m_buffer = Row();
    m_original = Row();
    m_modified.clear();
    setState(State::Browse);
    notifyScrolled();
    if (afterCancel)
        afterCancel(*this);
}

void DataSet::remove()
{
    requireActive();
    if (m_readOnly)
        throw Error(QStringLiteral("%1 is read-only.").arg(displayName()));
    // A row being inserted is not stored yet, so removing it means giving up the insert.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // The changes are dropped first, and writeDelete() then gets the row from the window, without
    // them.
    if (m_state == State::Edit)
        cancel();
    ensureCurrent();
    if (m_pos < 0)
        throw Error(QStringLiteral("%1 has no row to delete.").arg(displayName()));
    if (beforeDelete)
        beforeDelete(*this);
    // A copy, because its place is still needed once the window is replaced. Deleting the third of
    // five rows leaves the cursor on the former fourth; deleting the fifth leaves it on the
    // fourth.
    const Row victim = m_window[size_t(m_pos)];
    writeDelete(victim);
    m_count.reset();
    positionOn(std::nullopt, &victim);
    if (afterDelete)
        afterDelete(*this);
    notifyRowsChanged();
    notifyScrolled();
    fireAfterScroll();
}

void DataSet::databaseRolledBack()
{
    if (!isActive())
        return;
    // Rows this connection wrote may be gone again: read the window anew on next use.
    m_currentStale = true;
    // Any row in the window may be affected, not only the current one, so ensureCurrent() must not
    // settle for replacing that one.
    m_rebuildWindow = true;
    m_count.reset();
    m_recNo.reset();
    notifyRowsChanged();
}

void DataSet::databaseDestroyed()
{
    // With the pointer gone the destructor skips unregistering and database() throws. No doClose()
    // and no signals here: the connection can no longer be used.
    m_db = nullptr;
    m_state = State::Inactive;
    resetRowCache();
}

} // namespace db
