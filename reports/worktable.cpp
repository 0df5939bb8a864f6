/*
 * Builds, thins and drops temporary SQLite tables that hold a report's rows. A caller assembles a
 * column list, usually from the schema catalogue, makes repeated names unique, and passes it on
 * with the rest of a query to create and fill the table. The other functions find the table again
 * by name alone, on the same connection. No state is kept here.
 */
#include "reports/worktable.h"

#include <QApplication>
#include <QSet>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "shell/schema/catalogue.h"

namespace reports {

namespace {

// Work tables live in the connection's own TEMP schema; their names are the program's own.
QString qualified(const QString &name)
{
    return QStringLiteral("temp.") + name;
}

} // namespace

// Throws for a table the catalogue lacks. With alias A, a column Agent is selected as A.Agent;
// names in except match in any letter case.
QList<WorkColumn> CatalogueColumns(const QString &table, const QString &alias, const QStringList &except)
{
    const db::TableDef *def = schema::findTable(schema::DatabaseId::ClientData, table);
    if (!def)
        throw db::Error(QStringLiteral("Table %1 is not part of the client data").arg(table));
    QList<WorkColumn> out;
    for (const db::ColumnDef &c : def->columns) {
        if (except.contains(c.name, Qt::CaseInsensitive))
            continue;
        // An AUTOINC column is a plain number in a copy.
        const QString type = c.type.compare(QLatin1String("AUTOINC"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("INTEGER") : c.type;
        out.append({c.name, type, alias + QLatin1Char('.') + c.name});
    }
    return out;
}

// Compares in lower case because SQLite column names ignore case. ClientID, clientid, ClientID
// become ClientID, clientid_1, ClientID_2: the third tries _1, finds it taken and goes on.
void NumberRepeatedNames(QList<WorkColumn> &columns)
{
    QSet<QString> seen;
    for (WorkColumn &c : columns) {
        const QString base = c.name;
        for (int n = 1; seen.contains(c.name.toLower()); ++n)
            c.name = base + QLatin1Char('_') + QString::number(n);
        seen.insert(c.name.toLower());
    }
}

bool WorkTableExists(db::Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = :Name"),
                     {{QStringLiteral("Name"), name}})
               .toInt() > 0;
}

// The three lists grow in step, so the nth expression fills the nth column. Only params are bound;
// the other strings become part of the SQL text.
qint64 MakeWorkTable(db::Database &db, const QString &name, const QList<WorkColumn> &columns,
                     const QString &fromWhereOrder, const QVariantMap &params)
{
    DropWorkTable(db, name);
    QStringList defs;
    QStringList names;
    QStringList expressions;
    for (const WorkColumn &c : columns) {
        defs << QStringLiteral("\"%1\" %2").arg(c.name, c.type);
        names << QStringLiteral("\"%1\"").arg(c.name);
        expressions << c.expression;
    }
    // Takes the bare name, since TEMP already picks the schema.
    db.execute(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(name, defs.join(QStringLiteral(", "))));
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 %4")
                   .arg(qualified(name), names.join(QStringLiteral(", ")), expressions.join(QStringLiteral(", ")),
                        fromWhereOrder),
               params);
    return WorkRowCount(db, name);
}

void DropWorkTable(db::Database &db, const QString &name)
{
    // The temp prefix matters: without it, when no work table exists, the statement would drop a
    // permanent table of the same name. A closed connection has already lost its temporary tables.
    if (db.isOpen())
        db.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(qualified(name)));
}

void DeleteWorkRows(db::Database &db, const QString &name, const QList<qint64> &rowNos)
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid = :RowNo").arg(qualified(name));
    for (const qint64 rowNo : rowNos) {
        db.execute(sql, {{QStringLiteral("RowNo"), rowNo}});
        // Lets the windows repaint during a long deletion, but also lets other event handlers run
        // between two rows.
        QApplication::processEvents();
    }
}

YearRates ReadYearRates(db::DataSet &row, const QString &prefix)
{
    YearRates rates {};
    // Years count from 1 and the array from 0, so year 11 goes to index 10.
    for (int year = 1; year <= 11; ++year)
        rates[size_t(year - 1)] = row.field(RateColumn(prefix, year)).asFloat();
    return rates;
}

// For Agent and two values this returns ":Agent0, :Agent1". Names used in one statement must not
// collide: Agent with index 10 and Agent1 with index 0 both give Agent10, and the later value
// would replace the earlier.
QString BindList(const QString &name, const QStringList &values, QVariantMap &params)
{
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        const QString key = name + QString::number(i);
        names << QLatin1Char(':') + key;
        params.insert(key, values.at(i));
    }
    return names.join(QStringLiteral(", "));
}

qint64 WorkRowCount(db::Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(qualified(name))).toLongLong();
}

} // namespace reports
