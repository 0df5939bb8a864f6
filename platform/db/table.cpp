#include "platform/db/table.h"

#include <algorithm>
#include <cstring>

#include <QVarLengthArray>

#include "platform/db/errors.h"
#include "platform/db/statement.h"

namespace db {

using detail::SqlCondition;

namespace {

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

SqlCondition cond(const QString &sql, const QVariantList &binds = {})
{
    return SqlCondition{sql, binds};
}

// a AND b (an empty condition is "true").
SqlCondition both(const SqlCondition &a, const SqlCondition &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return cond(QStringLiteral("(%1 AND %2)").arg(a.sql, b.sql), a.binds + b.binds);
}

SqlCondition either(const SqlCondition &a, const SqlCondition &b)
{
    return cond(QStringLiteral("(%1 OR %2)").arg(a.sql, b.sql), a.binds + b.binds);
}

SqlCondition anyOf(const std::vector<SqlCondition> &parts)
{
    if (parts.empty())
        return cond(QStringLiteral("0"));
    SqlCondition out = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        out = either(out, parts[i]);
    return out;
}

// One part of a key comparison: the SQL of the ordered expression and its direction.
struct KeyPart
{
    QString expr;
    bool descending = false;
};

// The engine orders null first in ascending order and last in descending order.
SqlCondition greater(const KeyPart &p, const QVariant &v)
{
    if (isNullValue(v))
        return p.descending ? cond(QStringLiteral("0")) : cond(QStringLiteral("%1 IS NOT NULL").arg(p.expr));
    if (p.descending)
        return cond(QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(p.expr), {v});
    return cond(QStringLiteral("%1 > ?").arg(p.expr), {v});
}

SqlCondition greaterOrEqual(const KeyPart &p, const QVariant &v)
{
    if (isNullValue(v))
        return p.descending ? cond(QStringLiteral("%1 IS NULL").arg(p.expr)) : cond(QStringLiteral("1"));
    if (p.descending)
        return cond(QStringLiteral("(%1 <= ? OR %1 IS NULL)").arg(p.expr), {v});
    return cond(QStringLiteral("%1 >= ?").arg(p.expr), {v});
}

SqlCondition equal(const KeyPart &p, const QVariant &v)
{
    if (isNullValue(v))
        return cond(QStringLiteral("%1 IS NULL").arg(p.expr));
    return cond(QStringLiteral("%1 = ?").arg(p.expr), {v});
}

// Rows after key[i..] on parts[i..] (at or after when inclusive), as one condition.
SqlCondition after(const std::vector<KeyPart> &parts, const QVariantList &key, size_t i, bool inclusive)
{
    if (i + 1 == parts.size())
        return inclusive ? greaterOrEqual(parts[i], key[int(i)]) : greater(parts[i], key[int(i)]);
    return either(greater(parts[i], key[int(i)]), both(equal(parts[i], key[int(i)]), after(parts, key, i + 1, inclusive)));
}

// The same rows as after(parts, key, 0, inclusive), split into conditions that each let the
// engine seek in the index of the order and that follow one another in that order: the null rows
// of the first part are a segment of their own, so that no condition has to skip over them.
std::vector<SqlCondition> afterSegments(const std::vector<KeyPart> &parts, const QVariantList &key, bool inclusive)
{
    const KeyPart &p = parts.front();
    const QVariant &v = key.front();
    const SqlCondition rest = parts.size() > 1 ? after(parts, key, 1, inclusive)
                                               : cond(inclusive ? QStringLiteral("1") : QStringLiteral("0"));
    if (isNullValue(v)) {
        SqlCondition nulls = both(cond(QStringLiteral("%1 IS NULL").arg(p.expr)), rest);
        if (p.descending)
            return {nulls};
        return {nulls, cond(QStringLiteral("%1 IS NOT NULL").arg(p.expr))};
    }
    const QString op = p.descending ? QStringLiteral("<") : QStringLiteral(">");
    SqlCondition nonNull = cond(QStringLiteral("(%1 %2= ? AND (%1 %2 ? OR (%1 = ? AND %3)))").arg(p.expr, op, rest.sql),
                                QVariantList{v, v, v} + rest.binds);
    if (p.descending)
        return {nonNull, cond(QStringLiteral("%1 IS NULL").arg(p.expr))};
    return {nonNull};
}

} // namespace

Table::Table(Database &db, const QString &tableName, QObject *parent) : DataSet(db, parent), m_tableName(tableName)
{
}

Table::~Table()
{
    if (isActive()) {
        beforeClose = nullptr;
        close();
    }
}

QString Table::displayName() const
{
    return QStringLiteral("Table %1").arg(m_tableName);
}

void Table::setTableName(const QString &name)
{
    close();
    m_tableName = name;
    m_hasRange = false;
    m_range = {};
}

bool Table::exists() const
{
    return database().tableExists(m_tableName);
}

QList<IndexInfo> Table::indexes() const
{
    return isActive() ? m_indexes : database().indexes(m_tableName);
}

QStringList Table::indexFieldNames() const
{
    QStringList out;
    if (isActive()) {
        for (const OrderPart &p : m_order)
            out << fieldDef(p.field).name;
        return out;
    }
    if (!m_sort.isEmpty()) {
        for (const SortField &s : m_sort)
            out << s.name;
        return out;
    }
    return m_indexFieldNames;
}

// ---------------------------------------------------------------------------------------------
// Opening and the order

QList<FieldDef> Table::doOpen()
{
    Database &db = database();
    if (m_tableName.trimmed().isEmpty())
        throw Error(QStringLiteral("No table name was given."));
    if (!db.tableExists(m_tableName))
        throw Error(QStringLiteral("Table \"%1\" does not exist.").arg(m_tableName));
    m_name = db.checkedTableName(m_tableName);
    m_quotedName = quoteIdentifier(m_name);

    QList<FieldDef> fields;
    QStringList names;
    for (const ColumnInfo &c : db.columns(m_name)) {
        fields << fieldDefOf(c.name, c.declaredType);
        names << c.name.toLower();
    }
    m_rowid.clear();
    for (const QString &candidate : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
        if (!names.contains(candidate)) {
            m_rowid = candidate;
            break;
        }
    }
    if (m_rowid.isEmpty())
        throw Error(QStringLiteral("Table %1 hides the engine's row id behind its own columns.").arg(m_name));

    m_lazy.clear();
    QStringList select{m_rowid};
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].type == FieldType::Blob) {
            m_lazy << i;
            select << QStringLiteral("NULL");
        } else {
            select << quoteIdentifier(fields[i].name);
        }
    }
    m_selectList = select.join(QStringLiteral(", "));
    m_indexes = db.indexes(m_name);
    m_filter = {};
    m_link = {};
    // The order is resolved against these fields; DataSet::open() has not stored them yet.
    m_order = orderFor(fields);
    if (m_hasRange) {
        // A range set before opening is not kept: it belongs to the order it was set on.
        m_hasRange = false;
        m_range = {};
    }
    return fields;
}

std::vector<Table::OrderPart> Table::orderFor(const QList<FieldDef> &fields) const
{
    auto fieldOf = [&](const QString &name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw InvalidValueError(QStringLiteral("Table %1 has no field named \"%2\".").arg(m_tableName, name));
    };
    std::vector<OrderPart> order;
    if (!m_sort.isEmpty()) {
        for (const SortField &s : std::as_const(m_sort)) {
            const int f = fieldOf(s.name);
            order.push_back({f, s.descending, s.caseInsensitive && fields[f].isText()});
        }
    } else if (!m_indexFieldNames.isEmpty()) {
        for (const QString &name : std::as_const(m_indexFieldNames))
            order.push_back({fieldOf(name), false, false});
    } else if (!m_indexName.isEmpty()) {
        const IndexInfo *found = nullptr;
        for (const IndexInfo &i : std::as_const(m_indexes))
            if (i.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                found = &i;
        if (!found)
            throw InvalidValueError(QStringLiteral("Table %1 has no index named \"%2\".").arg(m_tableName, m_indexName));
        for (int k = 0; k < found->fields.size(); ++k)
            order.push_back({fieldOf(found->fields[k]), found->descending.value(k), found->caseInsensitive.value(k)});
    }
    return order;
}

void Table::doClose()
{
    m_insertSql.clear();
    m_updateSql.clear();
    m_lastUpdateShape.clear();
    m_lastUpdateSql.clear();
    m_rowSql.clear();
    m_order.clear();
    m_indexes.clear();
    m_filter = {};
    m_link = {};
    m_range = {};
    m_hasRange = false;
}

void Table::reorder()
{
    if (!isActive())
        return;
    requireBrowse();
    const Row *current = currentRowPtr();
    const std::optional<Row> keep = current ? std::optional<Row>(*current) : std::nullopt;
    m_order = orderFor(fieldDefs());
    m_hasRange = false;
    m_range = {};
    resetRowCache();
    positionOn(keep ? readRow(keep->id) : std::nullopt);
    notifyRowsChanged();
    notifyScrolled();
}

void Table::setIndexName(const QString &index)
{
    if (isActive()) {
        bool known = index.isEmpty();
        for (const IndexInfo &i : std::as_const(m_indexes))
            known = known || i.name.compare(index, Qt::CaseInsensitive) == 0;
        if (!known)
            throw InvalidValueError(QStringLiteral("Table %1 has no index named \"%2\".").arg(m_name, index));
    }
    m_indexName = index;
    m_indexFieldNames.clear();
    m_sort.clear();
    reorder();
}

void Table::setIndexFieldNames(const QStringList &fields)
{
    if (isActive())
        for (const QString &f : fields)
            if (fieldIndex(f) < 0)
                throw InvalidValueError(QStringLiteral("Table %1 has no field named \"%2\".").arg(m_name, f));
    m_indexFieldNames = fields;
    m_sort.clear();
    reorder();
}

void Table::sortBy(const QList<SortField> &fields)
{
    if (isActive())
        for (const SortField &s : fields)
            if (fieldIndex(s.name) < 0)
                throw InvalidValueError(QStringLiteral("Table %1 has no field named \"%2\".").arg(m_name, s.name));
    m_sort = fields;
    reorder();
}

QString Table::columnSql(int field) const
{
    return quoteIdentifier(fieldDef(field).name);
}

QString Table::partSql(const OrderPart &part) const
{
    if (part.field < 0)
        return m_rowid;
    QString sql = columnSql(part.field);
    if (part.caseInsensitive)
        sql += QStringLiteral(" COLLATE NOCASE");
    return sql;
}

QString Table::orderBy(bool reversed) const
{
    QStringList parts;
    for (const OrderPart &p : m_order)
        parts << partSql(p) + ((p.descending != reversed) ? QStringLiteral(" DESC") : QString());
    parts << m_rowid + (reversed ? QStringLiteral(" DESC") : QString());
    return parts.join(QStringLiteral(", "));
}

SqlCondition Table::baseCondition() const
{
    return both(both(m_filter, m_range), m_link);
}

// ---------------------------------------------------------------------------------------------
// Reading

std::vector<Row> Table::select(const SqlCondition &where, bool reversed, int limit, qint64 offset)
{
    const SqlCondition all = both(baseCondition(), where);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_selectList, m_quotedName);
    if (!all.isEmpty())
        sql += QStringLiteral(" WHERE ") + all.sql;
    sql += QStringLiteral(" ORDER BY ") + orderBy(reversed) + QStringLiteral(" LIMIT ? OFFSET ?");
    // Stamped before they are read: a change that lands in between makes them unknown, never
    // newer than they are.
    const quint64 stamp = database().changeStamp();
    detail::Statement st(database(), sql);
    st.bindAll(all.binds);
    st.bind(all.binds.size() + 1, qint64(limit));
    st.bind(all.binds.size() + 2, offset);
    std::vector<Row> rows;
    rows.reserve(size_t(std::min(limit, 1024)));
    while (st.step())
        rows.push_back(rowFrom(st, stamp));
    return rows;
}

Row Table::rowFrom(const detail::Statement &st, quint64 stamp) const
{
    Row row;
    row.id = st.columnInt64(0);
    const int n = fieldCount() > 0 ? fieldCount() : st.columnCount() - 1;
    row.values.resize(n);
    for (int c = 0; c < n; ++c)
        row.values[c] = st.column(c + 1);
    row.unloaded = m_lazy;
    row.stamp = stamp;
    return row;
}

std::vector<Row> Table::readSegments(const std::vector<SqlCondition> &segments, bool reversed, int limit)
{
    if (segments.size() == 1)
        return select(segments.front(), reversed, limit);
    std::vector<Row> rows;
    for (const SqlCondition &s : segments) {
        if (int(rows.size()) >= limit)
            break;
        std::vector<Row> more = select(s, reversed, limit - int(rows.size()));
        rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return rows;
}

// Conditions for the rows after `row` (before it when backward) in the order, row id included.
std::vector<SqlCondition> Table::seek(const Row &row, bool backward) const
{
    std::vector<KeyPart> parts;
    QVariantList key;
    for (const OrderPart &p : m_order) {
        parts.push_back({partSql(p), p.descending != backward});
        key << row.values.value(p.field);
    }
    parts.push_back({m_rowid, backward});
    key << row.id;
    return afterSegments(parts, key, false);
}

std::vector<Row> Table::readFirst(int count)
{
    return select({}, false, count);
}

std::vector<Row> Table::readLast(int count)
{
    std::vector<Row> rows = select({}, true, count);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<Row> Table::readAfter(const Row &row, int count)
{
    return readSegments(seek(row, false), false, count);
}

std::vector<Row> Table::readBefore(const Row &row, int count)
{
    std::vector<Row> rows = readSegments(seek(row, true), true, count);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<Row> Table::readAt(qint64 offset, int count)
{
    return select({}, false, count, std::max<qint64>(0, offset));
}

qint64 Table::readCount()
{
    const SqlCondition all = baseCondition();
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(m_quotedName);
    if (!all.isEmpty())
        sql += QStringLiteral(" WHERE ") + all.sql;
    detail::Statement st(database(), sql);
    st.bindAll(all.binds);
    st.step();
    return st.columnInt64(0);
}

qint64 Table::readCountBefore(const Row &row)
{
    const SqlCondition all = both(baseCondition(), anyOf(seek(row, true)));
    detail::Statement st(database(), QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_quotedName, all.sql));
    st.bindAll(all.binds);
    st.step();
    return st.columnInt64(0);
}

std::optional<Row> Table::readRow(qint64 id)
{
    // Read for every edit: its text is made once for the filter, range and link in force.
    if (m_rowSql.isEmpty() || m_rowSqlFor[0] != m_filter.sql || m_rowSqlFor[1] != m_range.sql
        || m_rowSqlFor[2] != m_link.sql) {
        const SqlCondition where = both(baseCondition(), cond(m_rowid + QStringLiteral(" = ?")));
        m_rowSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(m_selectList, m_quotedName, where.sql).toUtf8();
        m_rowSqlFor[0] = m_filter.sql;
        m_rowSqlFor[1] = m_range.sql;
        m_rowSqlFor[2] = m_link.sql;
    }
    const quint64 stamp = database().changeStamp();
    detail::Statement st(database(), m_rowSql);
    int next = 1;
    for (const SqlCondition *c : {&m_filter, &m_range, &m_link}) {
        st.bindAll(c->binds, next);
        next += int(c->binds.size());
    }
    st.bind(next, id);
    if (!st.step())
        return std::nullopt;
    return rowFrom(st, stamp);
}

bool Table::unchangedSinceRead(const Row &row)
{
    return database().rowUnchangedSince(m_name, row.id, row.stamp);
}

void Table::loadValue(Row &row, int field)
{
    detail::Statement st(database(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                         .arg(columnSql(field), m_quotedName, m_rowid));
    st.bind(1, row.id);
    row.values[field] = st.step() ? st.column(0) : QVariant();
}

bool Table::samePlace(const Row &a, const Row &b) const
{
    for (const OrderPart &p : m_order) {
        const QVariant &x = a.values.value(p.field);
        const QVariant &y = b.values.value(p.field);
        if (isNullValue(x) != isNullValue(y))
            return false;
        if (!isNullValue(x) && (x.typeId() != y.typeId() || x != y))
            return false;
    }
    return true;
}

std::optional<Row> Table::readLocate(const QList<int> &fields, const QVariantList &stored, LocateOptions options)
{
    SqlCondition where;
    for (int i = 0; i < fields.size(); ++i) {
        const QString col = columnSql(fields[i]);
        const QVariant &v = stored[i];
        SqlCondition c;
        if (isNullValue(v)) {
            c = cond(col + QStringLiteral(" IS NULL"));
        } else if (fieldDef(fields[i]).isText() || fieldDef(fields[i]).type == FieldType::Unknown) {
            const QString text = v.toString();
            if (options.partialKey && options.caseInsensitive)
                c = cond(QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(col), {detail::likePrefixPattern(text)});
            else if (options.partialKey)
                c = cond(QStringLiteral("substr(%1, 1, ?) = ?").arg(col), {qint64(text.size()), text});
            else if (options.caseInsensitive)
                c = cond(QStringLiteral("%1 = ? COLLATE NOCASE").arg(col), {text});
            else
                c = cond(QStringLiteral("%1 = ?").arg(col), {text});
        } else if (options.partialKey) {
            const QString digits = v.toString();
            c = cond(QStringLiteral("substr(CAST(%1 AS TEXT), 1, ?) = ?").arg(col), {qint64(digits.size()), digits});
        } else {
            c = cond(QStringLiteral("%1 = ?").arg(col), {v});
        }
        where = both(where, c);
    }
    std::vector<Row> rows = select(where, false, 1);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

QVariantList Table::keyValues(const QVariantList &values, const QString &what) const
{
    if (m_order.empty())
        throw Error(QStringLiteral("%1 of %2 needs an index.").arg(what, displayName()));
    if (values.isEmpty() || size_t(values.size()) > m_order.size())
        throw InvalidValueError(QStringLiteral("%1 of %2 takes 1 to %3 values.").arg(what, displayName()).arg(m_order.size()));
    QVariantList out;
    for (int i = 0; i < values.size(); ++i)
        out << toStorage(fieldDef(m_order[size_t(i)].field), values[i]);
    return out;
}

bool Table::findKey(const QVariantList &values)
{
    requireBrowse();
    const QVariantList key = keyValues(values, QStringLiteral("A key search"));
    SqlCondition where;
    for (int i = 0; i < key.size(); ++i)
        where = both(where, equal({partSql(m_order[size_t(i)]), false}, key[i]));
    std::vector<Row> rows = select(where, false, 1);
    if (rows.empty())
        return false;
    positionOn(std::move(rows.front()));
    notifyScrolled();
    if (afterScroll)
        afterScroll(*this);
    return true;
}

void Table::findNearest(const QVariantList &values)
{
    requireBrowse();
    const QVariantList key = keyValues(values, QStringLiteral("A key search"));
    std::vector<KeyPart> parts;
    for (int i = 0; i < key.size(); ++i)
        parts.push_back({partSql(m_order[size_t(i)]), m_order[size_t(i)].descending});
    std::vector<Row> rows = readSegments(afterSegments(parts, key, true), false, 1);
    if (rows.empty()) {
        last();
        return;
    }
    positionOn(std::move(rows.front()));
    notifyScrolled();
    if (afterScroll)
        afterScroll(*this);
}

void Table::setRange(const QVariantList &start, const QVariantList &end)
{
    requireBrowse();
    const QVariantList from = start.isEmpty() ? QVariantList() : keyValues(start, QStringLiteral("A range"));
    const QVariantList to = end.isEmpty() ? QVariantList() : keyValues(end, QStringLiteral("A range"));
    if (from.isEmpty() && to.isEmpty())
        throw InvalidValueError(QStringLiteral("A range of %1 needs a start or an end.").arg(displayName()));
    auto prefixParts = [&](int n, bool backward) {
        std::vector<KeyPart> parts;
        for (int i = 0; i < n; ++i)
            parts.push_back({partSql(m_order[size_t(i)]), m_order[size_t(i)].descending != backward});
        return parts;
    };
    // A null leaves the range open from its field on: only the values before it count.
    auto openAtNull = [](QVariantList v) {
        for (int i = 0; i < v.size(); ++i)
            if (isNullValue(v[i])) {
                v = v.mid(0, i);
                break;
            }
        return v;
    };
    SqlCondition range;
    if (from == to && from.size() > 0) {
        // The common case (the rows of one owner): plain equalities, which the index serves.
        for (int i = 0; i < from.size(); ++i)
            range = both(range, equal({partSql(m_order[size_t(i)]), false}, from[i]));
    } else {
        const QVariantList lo = openAtNull(from);
        const QVariantList hi = openAtNull(to);
        const OrderPart &first = m_order.front();
        const QString e = partSql(first);
        // Plain bounds on the first field that the engine can seek by; the exact conditions
        // follow.
        if (!first.descending) {
            if (!lo.isEmpty()) {
                range = both(range, cond(e + QStringLiteral(" >= ?"), {lo[0]}));
                if (!hi.isEmpty())
                    range = both(range, cond(e + QStringLiteral(" <= ?"), {hi[0]}));
            }
        } else if (!hi.isEmpty()) {
            range = both(range, cond(e + QStringLiteral(" >= ?"), {hi[0]}));
            if (!lo.isEmpty())
                range = both(range, cond(e + QStringLiteral(" <= ?"), {lo[0]}));
        }
        if (!lo.isEmpty())
            range = both(range, anyOf(afterSegments(prefixParts(int(lo.size()), false), lo, true)));
        if (!hi.isEmpty())
            range = both(range, anyOf(afterSegments(prefixParts(int(hi.size()), true), hi, true)));
    }
    m_range = range;
    m_hasRange = true;
    reopenAtFirst();
}

void Table::cancelRange()
{
    if (!m_hasRange)
        return;
    requireBrowse();
    m_range = {};
    m_hasRange = false;
    reopenAtFirst();
}

void Table::applyFilter(const QString &expression, const QVariantMap &params, FilterOptions options)
{
    m_filter = detail::compileFilter(expression, params, options, fieldDefs(), [this](int i) { return columnSql(i); });
}

void Table::applyLink(const QStringList &detailFields, const std::optional<QVariantList> &values)
{
    if (detailFields.isEmpty()) {
        m_link = {};
        return;
    }
    if (!values) {
        m_link = cond(QStringLiteral("0")); // no master row: no rows
        return;
    }
    SqlCondition link;
    for (int i = 0; i < detailFields.size(); ++i) {
        const int f = fieldIndex(detailFields[i]);
        if (f < 0)
            throw InvalidValueError(QStringLiteral("%1 has no field named \"%2\".").arg(displayName(), detailFields[i]));
        link = both(link, equal({columnSql(f), false}, values->at(i)));
    }
    m_link = link;
}

// ---------------------------------------------------------------------------------------------
// Writing

void Table::emptyTable()
{
    requireBrowse();
    if (isReadOnly())
        throw Error(QStringLiteral("%1 is read-only.").arg(displayName()));
    detail::Statement(database(), QStringLiteral("DELETE FROM %1").arg(m_quotedName)).run();
    reopenAtFirst();
}

void Table::writeInsert(Row &row, const QVector<bool> &assigned)
{
    // Bulk appends set the same fields row after row: the statement text is made once per shape.
    QByteArray shape(fieldCount(), '0');
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        if (assigned.value(i)) {
            shape[i] = '1';
            values << row.values[i];
        }
    }
    auto it = m_insertSql.constFind(shape);
    if (it == m_insertSql.constEnd()) {
        QStringList cols, marks;
        for (int i = 0; i < fieldCount(); ++i) {
            if (shape[i] == '1') {
                cols << columnSql(i);
                marks << QStringLiteral("?");
            }
        }
        const QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_quotedName)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_quotedName, cols.join(QStringLiteral(", ")),
                                                                     marks.join(QStringLiteral(", ")));
        it = m_insertSql.insert(shape, sql.toUtf8());
    }
    detail::Statement st(database(), *it);
    st.bindAll(values);
    st.run();
    row.id = database().lastInsertRowId();
}

// The row as it was read: every value this program saw must still be there.
QString Table::rowCheckSql(const Row &original) const
{
    QString sql = m_rowid + QStringLiteral(" = ?");
    for (int i = 0; i < original.values.size(); ++i)
        if (!original.unloaded.contains(i))
            sql += QStringLiteral(" AND ") + columnSql(i) + QStringLiteral(" IS ?");
    return sql;
}

QVariantList Table::rowCheckValues(const Row &original) const
{
    QVariantList values;
    values.reserve(original.values.size() + 1);
    values << original.id;
    for (int i = 0; i < original.values.size(); ++i)
        if (!original.unloaded.contains(i))
            values << original.values[i];
    return values;
}

SqlCondition Table::whereTheRowIs(const Row &original) const
{
    return cond(rowCheckSql(original), rowCheckValues(original));
}

void Table::rowConflict(qint64 id)
{
    detail::Statement st(database(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(m_quotedName, m_rowid));
    st.bind(1, id);
    if (st.step())
        throw RecordChangedError(QStringLiteral("The row of %1 was changed by another user since it was read; nothing "
                                                "was saved. Refresh it and make the change again.")
                                     .arg(m_name));
    throw RecordDeletedError(
        QStringLiteral("The row of %1 was deleted by another user since it was read; nothing was saved.").arg(m_name));
}

void Table::writeUpdate(const Row &original, Row &changed, const QVector<bool> &modified)
{
    // The statement's shape: the fields set, and the fields whose value was read (compared).
    // Its text is made once per shape; each row binds its values only, straight from the rows
    // (a loop of edits runs this for every row). A row that this connection's write transaction
    // has held unchanged since it was read is written by its row id alone: no other writer can
    // have touched it, and comparing every value again would only cost time.
    const int n = fieldCount();
    QVarLengthArray<char, 128> shape(2 * n);
    int set = 0;
    for (int i = 0; i < n; ++i)
        set += modified.value(i);
    if (set == 0)
        return;
    const bool held = database().rowHeldUnchanged(m_name, original.id, original.stamp);
    for (int i = 0; i < n; ++i) {
        shape[i] = modified.value(i) ? '1' : '0';
        shape[n + i] = held || original.unloaded.contains(i) ? '0' : '1';
    }
    if (m_lastUpdateShape.size() != shape.size()
        || std::memcmp(m_lastUpdateShape.constData(), shape.constData(), size_t(shape.size())) != 0) {
        const QByteArray key(shape.constData(), shape.size());
        auto it = m_updateSql.constFind(key);
        if (it == m_updateSql.constEnd()) {
            QStringList sets;
            for (int i = 0; i < n; ++i)
                if (shape[i] == '1')
                    sets << columnSql(i) + QStringLiteral(" = ?");
            QString where = m_rowid + QStringLiteral(" = ?");
            for (int i = 0; i < n; ++i)
                if (shape[n + i] == '1')
                    where += QStringLiteral(" AND ") + columnSql(i) + QStringLiteral(" IS ?");
            it = m_updateSql.insert(key, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                             .arg(m_quotedName, sets.join(QStringLiteral(", ")), where)
                                             .toUtf8());
        }
        m_lastUpdateShape = key;
        m_lastUpdateSql = *it;
    }
    const quint64 before = database().changeStamp();
    detail::Statement st(database(), m_lastUpdateSql);
    int next = 1;
    for (int i = 0; i < n; ++i)
        if (shape[i] == '1')
            st.bind(next++, changed.values[i]);
    // The row id, then the values compared, in the WHERE's order.
    st.bind(next++, original.id);
    for (int i = 0; i < original.values.size(); ++i)
        if (shape[n + i] == '1')
            st.bind(next++, original.values[i]);
    if (st.run() == 0) {
        st.reset();
        rowConflict(original.id);
    }
    changed.stamp = database().rowWritten(m_name, original.id, before);
}

void Table::writeDelete(const Row &original)
{
    const SqlCondition where = whereTheRowIs(original);
    detail::Statement st(database(), QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_quotedName, where.sql));
    st.bindAll(where.binds);
    if (st.run() == 0) {
        st.reset();
        rowConflict(original.id);
    }
}

} // namespace db
