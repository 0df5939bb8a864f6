#pragma once

// Tables that the program makes outside the Create Tables tool: the key row of the System
// database, the fund-data tables of a new fund-data file, and the whole System database file
// that the build ships beside the program.

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace schema {

// Creates SYSTEMAE with its one row of five empty keys when the System database lacks the table;
// a database that has it is left as it is. Table and row are made together or not at all.
void CreateSystemAETable(db::Database &systemDb);

// The tables every System database is meant to bring with it: users, the agency record, label and
// envelope styles.
QStringList installedSystemTableNames();
// Gives a System database that lacks any of those tables the missing ones, empty, with their
// columns and key (all in one transaction); a table that exists is left exactly as it is, and a
// file that has them all is not written to at all (it may be read-only to this user).
void CreateMissingSystemTables(db::Database &systemDb);

// Creates the seven fund-data tables in a new fund-data file, all or none. A table that already
// exists is an error: the tables are made only in a file that was just created.
void CreateFundDataTables(db::Database &fundDataDb);

// Writes the System database the installation ships: every shipped System table, the SYSTEMAE
// key row and the rows of the data files in `dataFolder` (systemdata.h), under `password`. The
// file is made beside `fileName` and renamed into place only when it is complete, so a failed
// run leaves any earlier file untouched. Throws db::Error or SystemDataError.
void writeSystemDatabase(const QString &fileName, const QString &password, const QString &dataFolder);

} // namespace schema
