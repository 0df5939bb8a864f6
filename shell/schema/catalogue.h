#pragma once

// The schema catalogue: every table of every database the program keeps, described once. The
// CREATE TABLE text, the field types of the dataset layer and the administration tools' checks
// all come from here.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/schema.h"

namespace schema {

// The databases behind the five named connections (see connections.h).
enum class DatabaseId {
    ClientData, // dbPELK
    MassMail,   // dbMM: one table per mailing list, named by the user (MassMailListTable)
    System,     // dbSYS
    FundData,   // dbVYK
    Shared,     // dbShared: no table of its own yet
};

// The room SYSTEMA.Password has for a salted password hash (see the SYSTEMA definition).
inline constexpr int SystemaPasswordWidth = 128;

// A note (CNOTE) is locked when its rich text keeps the document comment "L": this is how the
// stored text holds it (see platform/wp/storage.h). The file refuses to change or delete such a
// row, with LockedNoteMessage.
inline constexpr const char *LockedNoteMark = "<meta name=\"pelk-comment\" content=\"L\" />";
inline constexpr const char *LockedNoteMessage = "Record Locked";

// The tables of a database, in the order in which they are created.
const QList<db::TableDef> &tables(DatabaseId database);
QStringList tableNames(DatabaseId database);

// The table of that name (case-insensitive) in the database; nullptr when it has none.
const db::TableDef *findTable(DatabaseId database, const QString &name);
// The table of that name in any database; `where` receives its database. Table names are unique
// across the catalogue.
const db::TableDef *findTable(const QString &name, DatabaseId *where = nullptr);

// Create Tables makes the client-data tables in these groups, in this order; its progress gauge
// moves on after each group.
QList<QStringList> createTablesGroups();

// The System tables that come with the installed System database, in creation order. BROKERS is
// catalogued too but made by its own window on first use.
QStringList shippedSystemTableNames();

// The layout of one mass-mailing list table, under the list's name.
db::TableDef MassMailListTable(const QString &listName);

// The statements that make a table come from the dataset layer (db::createStatements), which
// knows how the engine stores index names and numbers AUTOINC columns.

// The statement that gives a new CLIENTID table its one counter row (0, 0, 0, 0, 0).
QString clientIdSeedSql();

// The sources of the lists above (one per database's source file).
QList<QList<db::TableDef>> clientDataTableGroups();
QList<db::TableDef> systemTableList();
QList<db::TableDef> fundDataTableList();

} // namespace schema
