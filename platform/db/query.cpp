/*
 * Runs the SQL of a Query as a command, row by row, or as an open dataset whose rows are held in
 * memory. Opening only prepares the statement to learn the fields; doOpen(), a filter or a link
 * marks the rows dirty, and the next read goes through ensureLoaded() to load(). Rows stay in the
 * order the engine gave them, with their index as id, while m_order and its inverse m_posOf carry
 * the sorted view. The paging methods turn an id or offset into a position and let slice() copy
 * the rows out.
 */
#include "platform/db/query.h"

#include <algorithm>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/statement.h"

namespace db {

namespace {

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The engine's order of stored values: null, numbers, text, bytes.
int rank(const QVariant &v)
{
    if (isNullValue(v))
        return 0;
    // Statement::column() yields LongLong, Double, QString or QByteArray for a value that is not
    // null, so the default branch stands for bytes. Rank decides before value: the number 5 sorts
    // before the text "1".
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return 1;
    case QMetaType::QString:
        return 2;
    default:
        return 3;
    }
}

// Only the sign of the result counts: the text branch passes on whatever QString::compare()
// returns, not just -1, 0 or 1.
int compareStored(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1:
        // Integers are compared as integers because a double is exact only up to 2^53:
        // 9007199254740992 and 9007199254740993 would come out equal. A mixed pair such as 2 and
        // 2.5 is compared as doubles.
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
        return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
    case 2:
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    default: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

} // namespace

Query::Query(Database &db, const QString &sql, QObject *parent) : DataSet(db, parent), m_sql(sql)
{
    setReadOnly(true);
}

Query::~Query()
{
    // Closed here and not left to the base class: once this destructor has ended, virtual calls no
    // longer reach Query's overrides. The hook is cleared first so that it does not run on a
    // half-destroyed object.
    if (isActive()) {
        beforeClose = nullptr;
        close();
    }
}

QString Query::displayName() const
{
    return QStringLiteral("The query");
}

void Query::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    // The sort names fields of the old text, so it goes with it. Parameter values stay and can
    // serve the new SQL.
    m_sort.clear();
}

// The map tells keys apart by case, hence the scan. After "Email", a call with ":email" overwrites
// the same entry, which keeps its first spelling.
void Query::setParam(const QString &name, const QVariant &value)
{
    QString key = name;
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    for (auto it = m_params.begin(); it != m_params.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    }
    m_params.insert(key, value);
}

void Query::setParams(const QVariantMap &params)
{
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        setParam(it.key(), it.value());
}

QVariant Query::param(const QString &name) const
{
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

// Values are converted at each run, on a copy, so params() still returns them as they were given.
QVariantMap Query::storedParams() const
{
    QVariantMap stored;
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        stored.insert(it.key(), toStorage(it.value()));
    return stored;
}

qint64 Query::execute()
{
    m_rowsAffected = database().execute(m_sql, storedParams());
    return m_rowsAffected;
}

void Query::forEachRow(const std::function<void()> &each)
{
    // Filter, link and sort take effect in load(), which this path bypasses; without the check
    // their rows would come out unfiltered or unordered.
    if (!filter().isEmpty() || master() || !m_sort.isEmpty())
        throw Error(QStringLiteral("A query read row by row takes its SQL and parameters alone, without filter, "
                                   "master or sort."));
    std::optional<detail::Statement> st;
    streamRows(
        [&](Row &row) {
            // Prepared and bound on the first call only. The id starts at -1 so that the first row
            // gets 0, the same numbering load() uses.
            if (!st) {
                st.emplace(database(), baseSql());
                st->requireNamedParameters();
                st->bindNamed(storedParams());
                row.id = -1;
            }
            if (!st->step())
                return false;
            ++row.id;
            for (int c = 0; c < row.values.size(); ++c)
                row.values[c] = st->column(c);
            return true;
        },
        each);
}

QString Query::baseSql() const
{
    // Trailing semicolons must go because load() may put the text inside parentheses. "SELECT 1 ;
    // ;" loses one semicolon per turn and ends as "SELECT 1".
    QString sql = m_sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    return sql;
}

QList<FieldDef> Query::doOpen()
{
    if (baseSql().isEmpty())
        throw Error(QStringLiteral("The query has no SQL."));
    m_filter = {};
    m_linked = false;
    m_linkValues.reset();
    m_linkParams.clear();
    m_rows.clear();
    m_dirty = true; // read on first use, once the fields (and a sort on them) are known
    QList<FieldDef> fields;
    // Prepared but not stepped: column names and declared types are known without running the
    // query, so parameters may still be unset at this point.
    detail::Statement st(database(), baseSql());
    // The engine compiles just the first statement of a text; without this check a second one
    // would be dropped silently.
    if (!st.tail().trimmed().isEmpty())
        throw Error(QStringLiteral("A query that is opened must hold one SELECT statement."));
    if (st.columnCount() == 0)
        throw Error(QStringLiteral("The SQL of the query returns no rows; run it with execute()."));
    for (int i = 0; i < st.columnCount(); ++i)
        fields << fieldDefOf(st.columnName(i), st.columnDeclaredType(i));
    return fields;
}

void Query::doClose()
{
    m_rows.clear();
    m_order.clear();
    m_posOf.clear();
    m_filter = {};
    m_dirty = true;
}

void Query::load()
{
    m_rows.clear();
    m_dirty = false;
    const QString base = baseSql();
    QVariantMap stored = storedParams();
    if (m_linked) {
        if (!m_linkValues) {
            // m_order and m_posOf must shrink along with m_rows, or they would go on pointing at
            // rows that are gone.
            reorder();
            return; // no master row: no rows
        }
        // The map is a copy, so a link value replaces a parameter under the same key for this run
        // and leaves m_params alone.
        for (int i = 0; i < m_linkParams.size(); ++i)
            stored.insert(m_linkParams[i], m_linkValues->at(i));
    }
    // Wrapping the query lets the filter name its result columns, aliases included, without
    // touching a WHERE or GROUP BY of its own.
    QString sql = base;
    if (!m_filter.isEmpty())
        sql = QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(base, m_filter.sql);

    detail::Statement st(database(), sql);
    if (!st.tail().trimmed().isEmpty())
        throw Error(QStringLiteral("A query that is opened must hold one SELECT statement."));
    if (st.columnCount() == 0)
        throw Error(QStringLiteral("The SQL of the query returns no rows; run it with execute()."));
    // Only the filter may bring "?" places, so their number must equal its binds. With :A and :B
    // in the base and two filter values, places 1 and 2 are named and 3 and 4 take the binds in
    // order; a "?" in the base would shift them and is refused here.
    if (st.unnamedParameterCount() != m_filter.binds.size())
        throw InvalidValueError(QStringLiteral("Parameters must be named (:Name), not \"?\"."));
    st.bindNamed(stored);
    // The filter's own values fill the unnamed places, which follow the named ones.
    int next = 0;
    const int count = sqlite3_bind_parameter_count(st.handle());
    for (int i = 1; i <= count; ++i)
        if (!sqlite3_bind_parameter_name(st.handle(), i))
            st.bind(i, m_filter.binds.at(next++));
    const int columns = st.columnCount();
    qint64 n = 0;
    while (st.step()) {
        Row row;
        row.id = n++;
        row.values.resize(columns);
        for (int c = 0; c < columns; ++c)
            row.values[c] = st.column(c);
        m_rows.push_back(std::move(row));
    }
    reorder();
}

void Query::ensureLoaded()
{
    if (m_dirty)
        load();
}

// Rebuilds the sorted view from m_rows without reading the file again; row ids do not change.
void Query::reorder()
{
    m_order.resize(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_order[i] = qint64(i);
    if (!m_sort.isEmpty()) {
        QList<std::pair<int, SortField>> keys;
        for (const SortField &s : std::as_const(m_sort)) {
            // The sort outlives a close and reopen, so a name that is no longer among the fields
            // is passed over.
            const int f = fieldIndex(s.name);
            if (f >= 0)
                keys << std::pair{f, s};
        }
        // A stable sort keeps rows with equal keys in the order of the SQL, in descending sorts
        // too.
        std::stable_sort(m_order.begin(), m_order.end(), [&](qint64 a, qint64 b) {
            for (const auto &[f, s] : keys) {
                int c = compareStored(m_rows[size_t(a)].values[f], m_rows[size_t(b)].values[f], s.caseInsensitive);
                if (c != 0)
                    return s.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // m_posOf inverts m_order: an order of [2, 0, 1] gives positions [1, 2, 0], so row 2 is found
    // at position 0.
    m_posOf.assign(m_rows.size(), 0);
    for (size_t p = 0; p < m_order.size(); ++p)
        m_posOf[size_t(m_order[p])] = qint64(p);
}

// Copies positions from..to-1, clamped to the rows there are, so callers may pass ranges that
// overrun. With 10 rows, readLast(20) asks for -10..10 and gets 0..10; a range past the end gives
// an empty list.
std::vector<Row> Query::slice(qint64 from, qint64 to) const
{
    from = std::clamp<qint64>(from, 0, qint64(m_order.size()));
    to = std::clamp<qint64>(to, from, qint64(m_order.size()));
    std::vector<Row> out;
    out.reserve(size_t(to - from));
    for (qint64 p = from; p < to; ++p)
        out.push_back(m_rows[size_t(m_order[size_t(p)])]);
    return out;
}

std::vector<Row> Query::readFirst(int count)
{
    ensureLoaded();
    return slice(0, count);
}

std::vector<Row> Query::readLast(int count)
{
    ensureLoaded();
    const qint64 n = qint64(m_order.size());
    return slice(n - count, n);
}

std::vector<Row> Query::readAfter(const Row &row, int count)
{
    ensureLoaded();
    // An id outside the loaded rows has no position and yields nothing.
    if (row.id < 0 || row.id >= qint64(m_posOf.size()))
        return {};
    const qint64 p = m_posOf[size_t(row.id)] + 1;
    return slice(p, p + count);
}

std::vector<Row> Query::readBefore(const Row &row, int count)
{
    ensureLoaded();
    if (row.id < 0 || row.id >= qint64(m_posOf.size()))
        return {};
    const qint64 p = m_posOf[size_t(row.id)];
    return slice(p - count, p);
}

std::vector<Row> Query::readAt(qint64 offset, int count)
{
    ensureLoaded();
    return slice(offset, offset + count);
}

qint64 Query::readCount()
{
    ensureLoaded();
    return qint64(m_order.size());
}

qint64 Query::readCountBefore(const Row &row)
{
    ensureLoaded();
    if (row.id < 0 || row.id >= qint64(m_posOf.size()))
        return 0;
    // Positions count from 0, so a row's position is also the number of rows before it.
    return m_posOf[size_t(row.id)];
}

std::optional<Row> Query::readRow(qint64 id)
{
    ensureLoaded();
    if (id < 0 || id >= qint64(m_rows.size()))
        return std::nullopt;
    return m_rows[size_t(id)];
}

void Query::applyFilter(const QString &expression, const QVariantMap &params, FilterOptions options)
{
    const QList<FieldDef> fields = fieldDefs();
    // If compileFilter() throws, the assignment does not happen and the previous filter and rows
    // stay in force.
    m_filter = detail::compileFilter(expression, params, options, fields,
                                     [&fields](int i) { return quoteIdentifier(fields[i].name); });
    m_dirty = true;
}

void Query::applyLink(const QStringList &detailFields, const std::optional<QVariantList> &values)
{
    // The detail fields serve as parameter names here. Missing values mean the master has no row,
    // which load() answers with an empty result.
    m_linked = !detailFields.isEmpty();
    m_linkParams = detailFields;
    m_linkValues = values;
    m_dirty = true;
}

void Query::sortBy(const QList<SortField> &fields)
{
    requireBrowse();
    // All names are checked before m_sort changes, so a bad one leaves the old sort in place.
    for (const SortField &s : fields)
        if (fieldIndex(s.name) < 0)
            throw InvalidValueError(QStringLiteral("The query has no field named \"%1\".").arg(s.name));
    m_sort = fields;
    ensureLoaded();
    const Row *current = currentRowPtr();
    // The id is kept across the reorder because it names the row itself, while its position may
    // change; the cursor then returns to the same row.
    const qint64 id = current ? current->id : -1;
    reorder();
    positionOn(id >= 0 ? readRow(id) : std::nullopt);
    notifyRowsChanged();
    notifyScrolled();
}

} // namespace db
