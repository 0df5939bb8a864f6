#pragma once

// Table: a cursor over one table of a connection, in the order of a named index.
//
//   db::Table DBclient(fmMain->dbPELK, "CLIENT");      // or Database::byName("dbPELK")
//   DBclient.setIndexName("ByName");                   // "" or idxPrimaryKey, By...
//   DBclient.open();
//   DBclient.findNearest({"Smi"});                     // first row at or after the key
//   if (DBclient.findKey({clientId})) { ... }          // on the index fields, in order
//
//   DBdepend.setIndexName("idxPrimaryKey");
//   DBdepend.setMaster(&DBclient, {"ClientID"});       // master-detail link
//   DBdepend.open();
//
//   DBppay.setRange({c, d, s}, {c, d, s});             // rows of one product, on the index fields
//   DBppay.setFilter("FileType = :k", {{"k", kind}});
//
//   DBclient.edit();
//   DBclient.field("LastName").setString(text);        // cut to VARCHAR(25)
//   DBclient.post();                                   // RecordChangedError when another user
//                                                      // changed the row since it was read
//   DBclient.insert();  ...  DBclient.post();          // AUTOINC fields left empty are numbered
//
// The table is read in pages in the order of its index (one short statement per page, no lock
// held between calls), so that a table of any size opens at once, scrolls from end to end, and
// other users keep writing meanwhile. Blob fields are read when first asked for.
//
// Changing the order (setIndexName, setIndexFieldNames, sortBy) keeps the cursor on its row and
// cancels a range; a range needs an order with fields.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/filter.h"

namespace db::detail {
class Statement;
}

namespace db {

class Table : public DataSet
{
    Q_OBJECT

public:
    explicit Table(Database &db, const QString &tableName = QString(), QObject *parent = nullptr);
    ~Table() override;

    void setTableName(const QString &name); // closes the table
    QString tableName() const { return m_tableName; }
    bool exists() const;

    // The order: an index by the name the schema gives it ("idxPrimaryKey", "ByName"), or empty
    // for the order in which rows were added. An unknown index throws InvalidValueError.
    void setIndexName(const QString &index);
    QString indexName() const { return m_indexName; }
    // The order by fields of one's choosing (ascending), in place of an index.
    void setIndexFieldNames(const QStringList &fields);
    // The fields of the order in force.
    QStringList indexFieldNames() const;
    QList<IndexInfo> indexes() const;

    void sortBy(const QList<SortField> &fields) override;
    QList<SortField> sortFields() const override { return m_sort; }

    // Keys on the fields of the order in force (all of them or the first ones), converted to
    // their fields' types (InvalidValueError when a value cannot be one: "abc" for an integer).
    bool findKey(const QVariantList &values);      // exact; the cursor stays when there is none
    void findNearest(const QVariantList &values);  // the first row at or after; else the last row

    // Only the rows whose key (on the first fields of the order) lies from `start` to `end`
    // inclusive. A null in `start` (or `end`) leaves that end open from its field on.
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();
    bool hasRange() const { return m_hasRange; }

    // Deletes every row of the table (not only the range or filter).
    void emptyTable();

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
    bool unchangedSinceRead(const Row &row) override;
    void loadValue(Row &row, int field) override;
    std::optional<Row> readLocate(const QList<int> &fields, const QVariantList &stored, LocateOptions options) override;
    bool samePlace(const Row &a, const Row &b) const override;
    void writeInsert(Row &row, const QVector<bool> &assigned) override;
    void writeUpdate(const Row &original, Row &changed, const QVector<bool> &modified) override;
    void writeDelete(const Row &original) override;
    void applyFilter(const QString &expression, const QVariantMap &params, FilterOptions options) override;
    void applyLink(const QStringList &detailFields, const std::optional<QVariantList> &values) override;
    QString displayName() const override;

private:
    struct OrderPart
    {
        int field = -1;        // -1: the row id
        bool descending = false;
        bool caseInsensitive = false;
    };

    std::vector<OrderPart> orderFor(const QList<FieldDef> &fields) const;
    void reorder();
    QString columnSql(int field) const;
    QString partSql(const OrderPart &part) const;
    QString orderBy(bool reversed) const;
    detail::SqlCondition baseCondition() const;
    std::vector<Row> select(const detail::SqlCondition &where, bool reversed, int limit, qint64 offset = 0);
    std::vector<Row> readSegments(const std::vector<detail::SqlCondition> &segments, bool reversed, int limit);
    std::vector<detail::SqlCondition> seek(const Row &row, bool backward) const;
    QVariantList keyValues(const QVariantList &values, const QString &what) const;
    Row rowFrom(const detail::Statement &st, quint64 stamp) const;
    detail::SqlCondition whereTheRowIs(const Row &original) const;
    QString rowCheckSql(const Row &original) const;
    QVariantList rowCheckValues(const Row &original) const;
    [[noreturn]] void rowConflict(qint64 id);

    QString m_tableName;
    QString m_indexName;
    QStringList m_indexFieldNames;
    QList<SortField> m_sort;

    // Known while open.
    QString m_name;        // as the schema spells it
    QString m_quotedName;
    QString m_rowid;       // the engine's row id under a name no column takes
    QString m_selectList;
    QList<int> m_lazy;     // blob fields
    QList<IndexInfo> m_indexes;
    std::vector<OrderPart> m_order;

    detail::SqlCondition m_filter;
    detail::SqlCondition m_range;
    bool m_hasRange = false;
    detail::SqlCondition m_link;
    QHash<QByteArray, QByteArray> m_insertSql; // by the fields assigned
    QHash<QByteArray, QByteArray> m_updateSql; // by the fields set and the fields compared
    QByteArray m_lastUpdateShape, m_lastUpdateSql; // a loop of edits posts one shape row after row
    // The re-read of one row, and the filter, range and link it was made for.
    QByteArray m_rowSql;
    QString m_rowSqlFor[3];
};

} // namespace db
