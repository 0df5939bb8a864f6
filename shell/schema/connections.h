#pragma once

// The five named database connections of the program: where each one's file comes from, the page
// size a new file gets and which password it opens under. The connection objects themselves live
// with the main window; this is what they are made from.

#include <QList>
#include <QString>

#include "shell/schema/catalogue.h"

namespace schema {

// Where a connection's password comes from.
enum class ConnectionPassword {
    SystemDbPassword, // the System database password setting
    EncryptionKey,    // SYSTEMAE.Key1; empty means the file is not encrypted
};

struct ConnectionDef
{
    DatabaseId database;
    QString alias;       // "dbPELK"
    QString component;   // the main window's connection object ("DB1")
    // The PELKW.INI entry that names the file; both empty when the file name is fixed.
    QString iniSection;
    QString iniKey;
    // dbSYS: the fixed file name inside SystemDir. dbShared: the name used beside the client-data
    // file when its entry is empty. Empty for the others, whose entries have no default.
    QString fileName;
    int maxConnections;
    int pageSize;        // of a new file (for dbSYS, of the file the build ships)
    bool createdWhenMissing; // false: a missing file is an error (the System database ships)
    ConnectionPassword password;
    bool createsTablesWhenNew; // a new file gets the tables of its database at once
};

// In the order dbSYS, dbPELK, dbMM, dbVYK, dbShared.
const QList<ConnectionDef> &connections();
const ConnectionDef &connection(DatabaseId database);
// The connection of that alias (case-insensitive); nullptr when there is none.
const ConnectionDef *findConnection(const QString &alias);

// The four data databases in the order they are opened (and encrypted with one key).
QList<DatabaseId> dataDatabasesInOpenOrder();

inline constexpr const char *SystemDatabaseFileName = "Quorvin System.abs";
inline constexpr const char *SharedDatabaseFileName = "Quorvin Shared.abs";

// SystemDir joined with the System database's file name.
QString systemDatabasePath(const QString &systemDir);
// The Shared file used when [Databases] Shared is empty: the folder part of the client-data file
// name, final separator included, followed by "Quorvin Shared.abs". Either separator counts, so a
// configuration written with Windows paths resolves the same way.
QString sharedDatabaseFallbackPath(const QString &dataFile);

// The System database password setting. It lives in STARTUP.INI beside the program (every user's
// copy of the program must open the one System database, so it cannot be protected per user; the
// file's permissions protect it). A missing or empty value means the password the installed file
// was built with.
inline constexpr const char *SystemDbPasswordSection = "System";
inline constexpr const char *SystemDbPasswordKey = "SystemDbPassword";

// The password the build gave the shipped System database (the setting's default).
QString defaultSystemDbPassword();
// The setting's value given the text stored under its key.
QString SystemDbPasswordSetting(const QString &storedValue);

} // namespace schema
