/*
 * Creates System and fund-data tables from their catalogue definitions and writes the complete
 * System database file. Tables are made inside a db::Transaction that takes effect at commit(), so
 * an exception on the way keeps none of them. writeSystemDatabase reads the seed rows first, then
 * fills a partial file: tables, then rows through insertRow, then close and rename. The key row of
 * CreateSystemAETable goes through insertRow as well.
 */
#include "shell/schema/systemdatabase.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/connections.h"
#include "shell/schema/systemdata.h"

namespace schema {

namespace {

// row.columns and row.values run in parallel and must be equally long. Placeholders are numbered
// by position, so two columns give VALUES (:p0, :p1) and the map holds p0 and p1. A row without
// columns takes DEFAULT VALUES, because an empty column list is not valid SQL.
void insertRow(db::Database &target, const db::TableDef &table, const SeedRow &row)
{
    // Column names come from the catalogue (the data file's names were checked against it) and
    // every value is bound.
    QStringList columns;
    QStringList params;
    QVariantMap values;
    for (qsizetype i = 0; i < row.columns.size(); ++i) {
        const QString param = QStringLiteral("p%1").arg(i);
        columns << db::quoteIdentifier(row.columns.at(i));
        params << QLatin1Char(':') + param;
        values.insert(param, row.values.at(i));
    }
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(db::quoteIdentifier(table.name))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(db::quoteIdentifier(table.name), columns.join(QLatin1String(", ")),
                                       params.join(QLatin1String(", ")));
    target.execute(sql, values);
}

} // namespace

void CreateSystemAETable(db::Database &systemDb)
{
    const db::TableDef &table = *findTable(DatabaseId::System, QStringLiteral("SYSTEMAE"));
    db::Transaction tx(systemDb);
    // createTable returns false when the table already exists, and then no second key row is
    // added.
    if (systemDb.createTable(table)) {
        SeedRow emptyKeys;
        for (const db::ColumnDef &c : table.columns) {
            emptyKeys.columns << c.name;
            emptyKeys.values << QString(QLatin1String(""));
        }
        insertRow(systemDb, table, emptyKeys);
    }
    tx.commit();
}

QStringList installedSystemTableNames()
{
    // SYSTEMAE is not listed: it comes with a key row, which CreateSystemAETable adds, while
    // CreateMissingSystemTables makes empty tables.
    return {QStringLiteral("SYSTEMA"), QStringLiteral("AGENT"), QStringLiteral("LABELS"), QStringLiteral("ENVELOPE")};
}

void CreateMissingSystemTables(db::Database &systemDb)
{
    QList<const db::TableDef *> missing;
    for (const QString &name : installedSystemTableNames())
        if (!systemDb.tableExists(name))
            missing << findTable(DatabaseId::System, name);
    if (missing.isEmpty())
        return;
    db::Transaction tx(systemDb);
    for (const db::TableDef *table : std::as_const(missing))
        systemDb.createTable(*table);
    tx.commit();
}

void CreateFundDataTables(db::Database &fundDataDb)
{
    db::Transaction tx(fundDataDb);
    for (const db::TableDef &table : tables(DatabaseId::FundData)) {
        if (!fundDataDb.createTable(table))
            throw db::Error(QStringLiteral("Table %1 already exists").arg(table.name));
    }
    tx.commit();
}

void writeSystemDatabase(const QString &fileName, const QString &password, const QString &dataFolder)
{
    // Every data file is read and checked before anything is written.
    const QList<SeedTable> seeds = readSystemData(dataFolder);

    const QFileInfo target(fileName);
    if (!QDir().mkpath(target.absolutePath()))
        throw db::Error(QStringLiteral("Cannot make the folder %1").arg(target.absolutePath()));
    const QString partial = target.absoluteFilePath() + QStringLiteral(".partial");
    // A killed run can leave both files behind, and an old journal must not be paired with the new
    // database.
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));

    try {
        db::Database systemDb(QStringLiteral("systemdb-generator"));
        systemDb.create(partial, connection(DatabaseId::System).pageSize, password);
        {
            // The inner block ends this transaction before close(). CreateSystemAETable opens its
            // own transaction within it.
            db::Transaction tx(systemDb);
            for (const QString &name : shippedSystemTableNames()) {
                if (name == QLatin1String("SYSTEMAE"))
                    CreateSystemAETable(systemDb);
                else
                    systemDb.createTable(*findTable(DatabaseId::System, name));
            }
            for (const SeedTable &seed : seeds)
                for (const SeedRow &row : seed.rows)
                    insertRow(systemDb, *seed.table, row);
            tx.commit();
        }
        systemDb.close();
    } catch (...) {
        // Unwinding has destroyed systemDb before this handler runs, so the file is removed after
        // its connection object is gone.
        QFile::remove(partial);
        throw;
    }

    // rename() replaces the old file in one step, so the program never meets half a file.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        // errno is read before QFile::remove, which could overwrite it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        throw db::Error(QStringLiteral("Cannot put %1 in place: %2").arg(target.absoluteFilePath(), why));
    }
}

} // namespace schema
