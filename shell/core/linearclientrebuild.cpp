/*
 * Refills LCLIENT from CLIENT and then DEPEND inside one outer transaction. For each source,
 * copyStatement turns the column mapping into a single INSERT ... SELECT over a row id range, and
 * copyRows runs it range by range in ascending order. When a range is refused, the same statement
 * is run again with ranges of one row, so that only the rows at fault end up in the failure list.
 * A busy database is not treated as a refused row: it leaves both loops as an exception, before
 * the outer commit.
 */
#include "shell/core/linearclientrebuild.h"

#include <limits>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/fieldtype.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "shell/core/linearclientmap.h"

namespace {

// Rows copied by one statement; a chunk that fails is copied again row by row to find the rows
// at fault.
constexpr int ChunkRows = 2000;

// The flag picks the column mapping and the wording of failure messages, so it has to agree with
// the table.
struct Source
{
    QString table;       // CLIENT or DEPEND
    bool dependent = false;
};

// The INSERT ... SELECT that copies one source table's rows into LCLIENT, for rows whose row id
// lies in (:From, :Upto]. Columns come from the shared mapping, taken only where both tables have
// them; a text wider in the source than in LCLIENT is cut to the LCLIENT width, as a single row's
// copy would cut it.
struct CopyStatement
{
    QString sql;
    QVariantMap fixed; // the bound values of the fixed columns
};

CopyStatement copyStatement(db::Database &db, const Source &source)
{
    // Keyed by lower-case name, so that the mapping, LCLIENT and the source table may differ in
    // the case of a column name.
    QHash<QString, db::FieldDef> target, from;
    for (const db::ColumnInfo &c : db.columns(QStringLiteral("LCLIENT")))
        target.insert(c.name.toLower(), db::fieldDefOf(c.name, c.declaredType));
    for (const db::ColumnInfo &c : db.columns(source.table))
        from.insert(c.name.toLower(), db::fieldDefOf(c.name, c.declaredType));

    const LinearClientMapping &mapping = LinearClientMappingFor(source.dependent);
    // Both lists must grow together, since the n-th value is stored in the n-th column.
    QStringList into, values;
    CopyStatement out;
    for (const QString &name : mapping.copied) {
        const auto t = target.constFind(name.toLower());
        const auto f = from.constFind(name.toLower());
        if (t == target.constEnd() || f == from.constEnd())
            continue;
        const QString column = db::quoteIdentifier(t->name);
        QString value = db::quoteIdentifier(f->name);
        // A source column of width 40 going into an LCLIENT width of 30 becomes substr(column, 1,
        // 30). A source that is not text is cut as well, whatever its width.
        if (t->type == db::FieldType::Text && t->width > 0 && (f->type != db::FieldType::Text || f->width > t->width))
            value = QStringLiteral("substr(%1, 1, %2)").arg(value).arg(t->width);
        into << column;
        values << value;
    }
    int n = 0;
    for (auto it = mapping.fixed.cbegin(); it != mapping.fixed.cend(); ++it) {
        const auto t = target.constFind(it.key().toLower());
        if (t == target.constEnd())
            continue;
        // The parameters are named Fixed1, Fixed2 and so on, which keeps them apart from From and
        // Upto in the same statement.
        const QString param = QStringLiteral("Fixed%1").arg(++n);
        into << db::quoteIdentifier(t->name);
        values << QLatin1Char(':') + param;
        out.fixed.insert(param, db::toStorage(*t, it.value()));
    }
    out.sql = QStringLiteral("INSERT INTO \"LCLIENT\" (%1) SELECT %2 FROM %3 WHERE rowid > :From AND rowid <= :Upto")
                  .arg(into.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                       db::quoteIdentifier(db.checkedTableName(source.table)));
    return out;
}

QString personName(db::Database &db, const Source &source, qint64 rowid)
{
    const QString table = db::quoteIdentifier(db.checkedTableName(source.table));
    const QVariantMap id{{QStringLiteral("Row"), rowid}};
    const QString clientId = db.scalar(QStringLiteral("SELECT ClientID FROM %1 WHERE rowid = :Row").arg(table), id).toString();
    if (!source.dependent)
        return QStringLiteral("Client %1").arg(clientId);
    const QString dependentId =
        db.scalar(QStringLiteral("SELECT DependentID FROM %1 WHERE rowid = :Row").arg(table), id).toString();
    return QStringLiteral("Dependent %1-%2").arg(clientId, dependentId);
}

// Copies every row of `source`; returns the rows copied.
qint64 copyRows(db::Database &db, const Source &source, QStringList &failures, const std::function<void(int)> &gauge)
{
    const CopyStatement copy = copyStatement(db, source);
    const QString table = db::quoteIdentifier(db.checkedTableName(source.table));
    const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    // Finds the last row id of the next 2000 existing rows, so gaps in the numbering do not make
    // chunks smaller. With row ids 1 to 1500 and 9001 to 10000, the first chunk ends at 9500.
    const QString chunkEnd = QStringLiteral("SELECT max(rowid) FROM (SELECT rowid FROM %1 WHERE rowid > :From ORDER BY "
                                            "rowid LIMIT %2)")
                                 .arg(table)
                                 .arg(ChunkRows);
    const QString rowsOf = QStringLiteral("SELECT rowid FROM %1 WHERE rowid > :From AND rowid <= :Upto ORDER BY rowid").arg(table);

    if (gauge)
        gauge(0);
    qint64 done = 0, copied = 0;
    // Row ids can be negative, so starting from 0 would leave such rows out.
    qint64 from = std::numeric_limits<qint64>::min();
    for (;;) {
        const QVariant upto = db.scalar(chunkEnd, {{QStringLiteral("From"), from}});
        // max() over no rows is null: the table is empty or its last row has been passed.
        if (upto.isNull())
            break;
        QVariantMap params = copy.fixed;
        params.insert(QStringLiteral("From"), from);
        params.insert(QStringLiteral("Upto"), upto);
        const qint64 inChunk =
            db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid > :From AND rowid <= :Upto").arg(table), params)
                .toLongLong();
        db::Transaction chunk(db);
        try {
            copied += db.execute(copy.sql, params);
            chunk.commit();
        } catch (const db::BusyError &) {
            // Caught ahead of db::Error, so that a lock held elsewhere ends the rebuild instead of
            // being reported as the fault of a row.
            throw;
        } catch (const db::Error &) {
            chunk.rollback();
            // One row at a time: each row keeps its own success or failure.
            db::Query rows(db, rowsOf);
            rows.setParams(params);
            rows.open();
            // The row ids are collected and the query closed before the inserts start, so no read
            // is open while single rows are committed or rolled back.
            std::vector<qint64> ids;
            for (; !rows.eof(); rows.next())
                ids.push_back(rows.field(0).asLargeInt());
            rows.close();
            for (qint64 rowid : ids) {
                QVariantMap one = copy.fixed;
                // The range is open at its lower end: for row id 57, From 56 and Upto 57 select
                // just that row.
                one.insert(QStringLiteral("From"), rowid - 1);
                one.insert(QStringLiteral("Upto"), rowid);
                db::Transaction row(db);
                try {
                    copied += db.execute(copy.sql, one);
                    row.commit();
                } catch (const db::BusyError &) {
                    throw;
                } catch (const db::Error &e) {
                    row.rollback();
                    failures << QStringLiteral("%1: %2").arg(personName(db, source, rowid), e.message());
                }
            }
        }
        // Counts the rows read, including refused ones, so that failures do not keep the gauge
        // from reaching 100.
        done += inChunk;
        from = upto.toLongLong();
        // With 5000 rows the gauge is told 40, 80 and 100 after the three chunks.
        if (gauge)
            gauge(total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100);
    }
    // An empty table never gets as far as the gauge call in the loop, so its 100 is sent here.
    if (gauge && done == 0)
        gauge(100);
    return copied;
}

} // namespace

LinearClientRebuildResult RebuildLinearClientTable(db::Database &dbPELK, const std::function<void(int)> &gauge)
{
    LinearClientRebuildResult result;
    db::Transaction tx(dbPELK);
    dbPELK.execute(QStringLiteral("DELETE FROM \"LCLIENT\""));
    result.clients = copyRows(dbPELK, {QStringLiteral("CLIENT"), false}, result.failures, gauge);
    result.dependents = copyRows(dbPELK, {QStringLiteral("DEPEND"), true}, result.failures, gauge);
    // Reached even when rows were refused: their messages are in the result, and the rows that
    // could be copied are kept.
    tx.commit();
    return result;
}
