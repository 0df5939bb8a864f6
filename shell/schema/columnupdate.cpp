/*
 * Finds text columns that an open SQLite file declares narrower than the catalogue does, and
 * rebuilds the tables that hold them. findNarrow compares file and catalogue and returns, for each
 * affected table, the narrow columns together with a full set of column declarations.
 * narrowColumns only turns that result into names, while widenNarrowColumns passes each entry to
 * widen inside one transaction. The declarations must keep the file's own column order, because
 * widen copies rows by position.
 */
#include "shell/schema/columnupdate.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include "platform/db/database.h"
#include "platform/db/fieldtype.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

Q_LOGGING_CATEGORY(lcSchemaColumns, "pelk.schema.columns")

namespace schema {

namespace {

struct NarrowTable
{
    QString table;
    QStringList columns;            // the narrow ones
    QStringList declarations;       // every column of the file, widened where narrow
};

QList<NarrowTable> findNarrow(db::Database &db, DatabaseId database)
{
    QList<NarrowTable> out;
    for (const db::TableDef &def : tables(database)) {
        if (!db.tableExists(def.name))
            continue;
        NarrowTable t{def.name, {}, {}};
        for (const db::ColumnInfo &have : db.columns(def.name)) {
            QString type = have.declaredType;
            const db::ColumnDef *want = def.column(have.name);
            int haveWidth = 0, wantWidth = 0;
            // A width of 0 is taken as no limit. A file column of 9 is narrow against a catalogue
            // width of 10 or 0; one of 10 against 9, or one of 0 against anything, is left alone.
            if (want && db::fieldTypeOf(have.declaredType, &haveWidth) == db::FieldType::Text
                && db::fieldTypeOf(want->type, &wantWidth) == db::FieldType::Text && haveWidth > 0
                && (wantWidth == 0 || haveWidth < wantWidth)) {
                type = want->type;
                t.columns << have.name;
            }
            // Columns that are wide enough, or that the catalogue doesn't know, go in with the
            // file's own type, so the rebuilt table has a place for every value of the old one.
            t.declarations << db::quoteIdentifier(have.name) + QLatin1Char(' ') + type;
        }
        if (!t.columns.isEmpty())
            out << t;
    }
    return out;
}

QStringList statementsOf(db::Database &db, const QString &table, const QString &type)
{
    // SQLite stores no SQL text for the indexes it makes itself for constraints; those rows are
    // skipped because there is nothing to run again.
    db::Query q(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = :Type AND tbl_name = :Table "
                                   "AND sql IS NOT NULL ORDER BY rowid"));
    q.setParams({{QStringLiteral("Type"), type}, {QStringLiteral("Table"), table}});
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

void widen(db::Database &db, const NarrowTable &t)
{
    // The engine cannot change a column's declaration in place: the rows move into a table of
    // the new declaration, which then takes the old one's name, indexes and triggers.
    const QStringList indexes = statementsOf(db, t.table, QStringLiteral("index"));
    // Both lists must be read before the DROP TABLE below, since SQLite removes a table's indexes
    // and triggers along with it.
    const QStringList triggers = statementsOf(db, t.table, QStringLiteral("trigger"));
    const QString quoted = db::quoteIdentifier(t.table);
    const QString widened = db::quoteIdentifier(t.table + QStringLiteral(".widened"));
    db.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(widened, t.declarations.join(QStringLiteral(", "))));
    // SELECT * matches columns by position, not by name, which is why the declarations follow the
    // order of the file.
    db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(widened, quoted));
    db.execute(QStringLiteral("DROP TABLE %1").arg(quoted));
    db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(widened, quoted));
    // Run last, because the stored statements name the table by its original name, which the new
    // table bears only after the rename.
    for (const QString &sql : indexes + triggers)
        db.execute(sql);
}

} // namespace

QStringList narrowColumns(db::Database &db, DatabaseId database)
{
    QStringList names;
    for (const NarrowTable &t : findNarrow(db, database))
        for (const QString &c : t.columns)
            names << t.table + QLatin1Char('.') + c;
    return names;
}

QStringList widenNarrowColumns(db::Database &db, DatabaseId database)
{
    if (db.isReadOnly() || db.isInMemory() || findNarrow(db, database).isEmpty())
        return {};
    db::Transaction tx(db);
    QStringList names;
    // The list is worked out once, before the first table is rebuilt, so the loop doesn't read a
    // schema that it is changing.
    for (const NarrowTable &t : findNarrow(db, database)) {
        widen(db, t);
        for (const QString &c : t.columns)
            names << t.table + QLatin1Char('.') + c;
    }
    tx.commit();
    // The list can be empty in spite of the check at the top, when another user widened the file
    // before this transaction began.
    if (!names.isEmpty())
        qCInfo(lcSchemaColumns).noquote() << QStringLiteral("Columns of \"%1\" widened to their current definitions: %2")
                                                 .arg(QDir::toNativeSeparators(QFileInfo(db.fileName()).absoluteFilePath()),
                                                      names.join(QStringLiteral(", ")));
    return names;
}

} // namespace schema
