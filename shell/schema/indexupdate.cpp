/*
 * Compares the indexes of an open file with the catalogue's definitions and makes those that
 * differ anew. findOutdated pairs each differing index with the CREATE statement that replaces it;
 * outdatedIndexes reports the names, and updateOutdatedIndexes drops and creates them in one
 * transaction. installFrozenRowGuards is separate work on the same catalogue tables and leaves the
 * comparison of each guard to the database layer.
 */
#include "shell/schema/indexupdate.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include "platform/db/database.h"
#include "platform/db/fieldtype.h"
#include "platform/db/transaction.h"

Q_LOGGING_CATEGORY(lcSchemaIndexes, "pelk.schema.indexes")

namespace schema {

namespace {

struct Outdated
{
    QString storedName;
    QString createSql;
};

// Whether the file's index is what `def` describes on `table`.
bool matches(const db::IndexInfo &have, const db::IndexDef &def, const db::TableDef &table)
{
    // A primary index counts as unique here, so a definition marked only as primary still expects
    // a unique index in the file.
    if (have.fields.size() != def.fields.size() || have.unique != (def.unique || def.primary))
        return false;
    for (int i = 0; i < def.fields.size(); ++i) {
        // Fields are compared position by position, so the same fields in another order don't
        // match. Definitions are taken as ascending throughout: one descending field makes the
        // index outdated.
        if (have.fields[i].compare(def.fields[i], Qt::CaseInsensitive) != 0 || have.descending.value(i))
            return false;
        const db::ColumnDef *column = table.column(def.fields[i]);
        const db::FieldType type = column ? db::fieldTypeOf(column->type) : db::FieldType::Unknown;
        // Ignoring letter case is expected only of text and memo fields. In a case-insensitive
        // index on a name and a number, the number must be stored without it, or the index would
        // count as outdated.
        const bool wantNoCase = def.caseInsensitive && (type == db::FieldType::Text || type == db::FieldType::Memo);
        if (have.caseInsensitive.value(i) != wantNoCase)
            return false;
    }
    return true;
}

QList<Outdated> findOutdated(db::Database &db, DatabaseId database)
{
    QList<Outdated> out;
    for (const db::TableDef &table : tables(database)) {
        if (table.indexes.isEmpty() || !db.tableExists(table.name))
            continue;
        const QList<db::IndexInfo> present = db.indexes(table.name);
        const QStringList statements = db::createStatements(table);
        for (const db::IndexDef &def : table.indexes) {
            const QString stored = db::storedIndexName(table.name, def.name);
            for (const db::IndexInfo &have : present) {
                // Only an index under the layer's own name can be dropped and made again (a
                // primary key constraint of a file made elsewhere cannot).
                if (have.storedName.compare(stored, Qt::CaseInsensitive) != 0 || matches(have, def, table))
                    continue;
                // The closing quote and the ON after it tie the search to the whole name, so
                // CLIENT.ByName doesn't also pick the statement for CLIENT.ByNameAndDate.
                const QString marker = db::quoteIdentifier(stored) + QStringLiteral(" ON ");
                for (const QString &sql : statements)
                    if (sql.startsWith(QStringLiteral("CREATE")) && sql.contains(marker))
                        out.append({have.storedName, sql});
            }
        }
    }
    return out;
}

} // namespace

QStringList outdatedIndexes(db::Database &db, DatabaseId database)
{
    QStringList names;
    for (const Outdated &o : findOutdated(db, database))
        names << o.storedName;
    return names;
}

QStringList updateOutdatedIndexes(db::Database &db, DatabaseId database)
{
    if (db.isReadOnly() || db.isInMemory() || findOutdated(db, database).isEmpty())
        return {};
    db::Transaction tx(db);
    // Looked up afresh inside the transaction and kept whole, so the drops below don't alter the
    // list being walked. It may be empty if another user did the work first.
    const QList<Outdated> outdated = findOutdated(db, database);
    QStringList names;
    for (const Outdated &o : outdated) {
        // The old index has to go first, since the new one takes the same name.
        db.execute(QStringLiteral("DROP INDEX %1").arg(db::quoteIdentifier(o.storedName)));
        db.execute(o.createSql);
        names << o.storedName;
    }
    tx.commit();
    if (!names.isEmpty())
        qCInfo(lcSchemaIndexes).noquote() << QStringLiteral("Indexes of \"%1\" made anew to their current definitions: %2")
                                                 .arg(QDir::toNativeSeparators(QFileInfo(db.fileName()).absoluteFilePath()),
                                                      names.join(QStringLiteral(", ")));
    return names;
}

QStringList installFrozenRowGuards(db::Database &db, DatabaseId database)
{
    if (db.isReadOnly())
        return {};
    QStringList made;
    // Tables without a frozen-rows rule are passed over, and a table is named only when
    // installFrozenRows reports true. Unlike the index update, this also runs on an in-memory
    // database.
    for (const db::TableDef &table : tables(database))
        if (table.frozenRows.isSet() && db.installFrozenRows(table))
            made << table.name;
    return made;
}

} // namespace schema
