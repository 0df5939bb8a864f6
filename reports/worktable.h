#pragma once

// The work tables of the commission reports: a TEMP table of the user's own connection, made
// afresh by each run from a query over the client-data tables, thinned and picked row by row, and
// dropped when the report's window closes. Being the connection's own, a work table never meets
// another user's run (nor another run of the same user in another program), whatever its name.
//
//   QList<WorkColumn> columns = {{"IncludeIt", "VARCHAR(1)", "' '"}};
//   columns += CatalogueColumns("PCOMM", "A");
//   MakeWorkTable(dbPELK, "COMMRPT", columns, "FROM PCOMM A WHERE A.Agent = :Agent", {{"Agent", agent}});
//   ... DeleteWorkRows(dbPELK, "COMMRPT", unticked);
//   DropWorkTable(dbPELK, "COMMRPT");
//
// Column types are those the schema declares, so that the rows read back as money, dates and
// flags. Every value the user chose reaches the statements as a bound parameter.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "reports/commissionrules.h"

namespace db {
class Database;
class DataSet;
}

namespace reports {

struct WorkColumn
{
    QString name;        // the work table's column
    QString type;        // as declared ("CURRENCY", "VARCHAR(40)")
    QString expression;  // what the query selects into it
};

// Every column of a client-data table in its own order (all but `except`), selected through
// `alias`.
QList<WorkColumn> CatalogueColumns(const QString &table, const QString &alias, const QStringList &except = {});
// A name that repeats an earlier one gets "_1", "_2", ... (the second ClientID is ClientID_1).
void NumberRepeatedNames(QList<WorkColumn> &columns);

// Drops a work table left from an earlier run, makes it anew with `columns` and fills it with
// "INSERT ... SELECT <expressions> <fromWhereOrder>"; returns the rows it holds.
qint64 MakeWorkTable(db::Database &db, const QString &name, const QList<WorkColumn> &columns,
                     const QString &fromWhereOrder, const QVariantMap &params = {});
bool WorkTableExists(db::Database &db, const QString &name);
void DropWorkTable(db::Database &db, const QString &name);
// Removes rows by their row numbers (rowid).
void DeleteWorkRows(db::Database &db, const QString &name, const QList<qint64> &rowNos);
qint64 WorkRowCount(db::Database &db, const QString &name);

// The eleven rates of a family ("C_y", "Or_y", ...) of the current row.
YearRates ReadYearRates(db::DataSet &row, const QString &prefix);
// ":Name0, :Name1, ..." for an IN list, each value bound in `params`.
QString BindList(const QString &name, const QStringList &values, QVariantMap &params);

} // namespace reports
