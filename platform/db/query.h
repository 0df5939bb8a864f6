#pragma once

// Query: SQL text with named parameters, opened as a read-only dataset or executed.
//
//   db::Query q(dbPELK);
//   q.setSql("SELECT ClientID, DependentID, Email FROM LCLIENT WHERE Email = :Email");
//   q.setParam("Email", address);          // always bound, never placed in the SQL text
//   q.open();
//   if (!q.isEmpty()) id = q.field("ClientID").asInteger();
//
//   db::Query upd(dbPELK, "UPDATE CLIENT SET Tag = :New WHERE Tag = :Old");
//   upd.setParams({{"New", newTag}, {"Old", oldTag}});
//   qint64 changed = upd.execute();
//
// Names that come from outside and must stand in the SQL text itself (a table or column the
// user picked) are checked first: Database::checkedTableName(), checkedColumnName(), then
// quoteIdentifier().
//
// An open query holds its rows in memory and no lock on the file (other users are never kept
// waiting by a query a window shows). Its fields are typed from the declared types of the columns
// they come from; expressions (count(*), sums) keep the engine's value. A query is read only:
// change rows with execute() or through a db::Table.
//
// Master-detail: setMaster(master, {"ClientID"}, {"ClientID"}) reruns the query with the
// parameter :ClientID taken from the master's current row whenever the master moves.

#include <QString>
#include <QVariantMap>

#include "platform/db/dataset.h"
#include "platform/db/filter.h"

namespace db {

class Query : public DataSet
{
    Q_OBJECT

public:
    explicit Query(Database &db, const QString &sql = QString(), QObject *parent = nullptr);
    ~Query() override;

    void setSql(const QString &sql); // closes the query
    QString sql() const { return m_sql; }

    // Parameter names without the colon; matched without regard to case.
    void setParam(const QString &name, const QVariant &value);
    void setParams(const QVariantMap &params);
    QVariant param(const QString &name) const;
    QVariantMap params() const { return m_params; }
    void clearParams() { m_params.clear(); }

    // Runs the SQL and calls `each` on every row as the engine steps to it, with the fields on
    // that row. The rows are not kept: an engine that reads many rows once (the totals of a whole
    // book) pays for no copy of them. The query must be closed, without filter, master link or
    // sort, and is closed again at the end; the file's read lock is held until the last row.
    // Fields are read inside `each` only, and `each` must not move the query.
    void forEachRow(const std::function<void()> &each);

    // Runs the SQL (all of its statements) and returns the number of rows changed.
    qint64 execute();
    qint64 rowsAffected() const { return m_rowsAffected; }

    void sortBy(const QList<SortField> &fields) override;
    QList<SortField> sortFields() const override { return m_sort; }

protected:
    QList<FieldDef> doOpen() override;
    void doClose() override;
    std::vector<Row> readFirst(int count) override;
    std::vector<Row> readLast(int count) override;
    std::vector<Row> readAfter(const Row &row, int count) override;
    std::vector<Row> readBefore(const Row &row, int count) override;
    std::vector<Row> readAt(qint64 offset, int count) override;
    qint64 readCount() override;
    qint64 readCountBefore(const Row &row) override;
    std::optional<Row> readRow(qint64 id) override;
    void applyFilter(const QString &expression, const QVariantMap &params, FilterOptions options) override;
    void applyLink(const QStringList &detailFields, const std::optional<QVariantList> &values) override;
    QString displayName() const override;

private:
    void load();
    QVariantMap storedParams() const;
    void ensureLoaded();
    void reorder();
    std::vector<Row> slice(qint64 from, qint64 to) const;
    QString baseSql() const;

    QString m_sql;
    QVariantMap m_params;
    qint64 m_rowsAffected = 0;

    detail::SqlCondition m_filter;
    bool m_linked = false;
    std::optional<QVariantList> m_linkValues;
    QStringList m_linkParams;

    QList<SortField> m_sort;
    std::vector<Row> m_rows;     // in the order of the SQL
    std::vector<qint64> m_order; // positions -> row numbers
    std::vector<qint64> m_posOf; // row numbers -> positions
    bool m_dirty = true;
};

} // namespace db
