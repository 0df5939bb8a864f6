#pragma once

// Opening a database file that a user picks (the table viewer, the query tool): under a connection
// of the window's own, with whichever of the program's keys the file was made under.

#include <QString>
#include <QStringList>

class AppContext;

namespace db {
class Database;
}

// Opens `fileName` on `db`, trying each of `keys` in turn (an empty key: a file without
// encryption); a keyed file of unknown page size tries the sizes the program creates. Throws the
// last failure when none opens it.
void OpenDatabaseFile(db::Database &db, const QString &fileName, const QStringList &keys);

// The keys the program knows: none, the data databases' key and the System database password.
QStringList KnownDatabaseKeys(const AppContext &ctx);

// The client-data file named by [Databases] "Data" of the user configuration, as a local path;
// empty without a user configuration.
QString ConfiguredDataFile(const AppContext &ctx);
