/*
 * Holds the fixed table of database connections and the small rules that derive file paths and the
 * System password setting from it. connection and findConnection search the list that connections
 * builds, by id or by alias, and hand out references into it. The path and password functions work
 * on their arguments and constants alone and touch no file.
 */
#include "shell/schema/connections.h"

#include <QDir>

#ifndef PELK_SYSTEM_DB_PASSWORD_DEFAULT
#error "The build passes the System database password setting's default (PELK_SYSTEM_DB_PASSWORD)."
#endif

namespace schema {

// The list is built on the first call and lives until the program ends, so references and pointers
// into it stay valid. Entries are positional: a new ConnectionDef member must be added at the same
// place in each row.
const QList<ConnectionDef> &connections()
{
    static const QList<ConnectionDef> all = {
        {DatabaseId::System, "dbSYS", "SYSDB", {}, {}, SystemDatabaseFileName, 8, 8192, false,
         ConnectionPassword::SystemDbPassword, false},
        {DatabaseId::ClientData, "dbPELK", "DB1", "Databases", "Data", {}, 25, 8192, true,
         ConnectionPassword::EncryptionKey, false},
        {DatabaseId::MassMail, "dbMM", "MMDB", "Databases", "MassMail", {}, 8, 8192, true,
         ConnectionPassword::EncryptionKey, false},
        {DatabaseId::FundData, "dbVYK", "VYKDB", "Databases", "VykDB", {}, 5, 16384, true,
         ConnectionPassword::EncryptionKey, true},
        {DatabaseId::Shared, "dbShared", "SHDB", "Databases", "Shared", SharedDatabaseFileName, 5, 16384, true,
         ConnectionPassword::EncryptionKey, false},
    };
    return all;
}

const ConnectionDef &connection(DatabaseId database)
{
    for (const ConnectionDef &c : connections())
        if (c.database == database)
            return c;
    return connections().first(); // unreachable: every DatabaseId has a connection
}

const ConnectionDef *findConnection(const QString &alias)
{
    for (const ConnectionDef &c : connections())
        if (c.alias.compare(alias, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The same order as connections() without the System database; a data database added there has to
// be added here too.
QList<DatabaseId> dataDatabasesInOpenOrder()
{
    return {DatabaseId::ClientData, DatabaseId::MassMail, DatabaseId::FundData, DatabaseId::Shared};
}

QString systemDatabasePath(const QString &systemDir)
{
    return QDir(systemDir).filePath(QString::fromLatin1(SystemDatabaseFileName));
}

QString sharedDatabaseFallbackPath(const QString &dataFile)
{
    // lastIndexOf gives -1 when a separator is absent, so the larger result is the last separator
    // of either kind. For C:\Data\x.abs the cut is 7 and the first 8 characters, C:\Data\, are
    // kept; a bare file name gives -1, hence an empty folder part.
    const qsizetype cut = std::max(dataFile.lastIndexOf(QLatin1Char('/')), dataFile.lastIndexOf(QLatin1Char('\\')));
    return dataFile.left(cut + 1) + QString::fromLatin1(SharedDatabaseFileName);
}

QString defaultSystemDbPassword()
{
    return QStringLiteral(PELK_SYSTEM_DB_PASSWORD_DEFAULT);
}

QString SystemDbPasswordSetting(const QString &storedValue)
{
    return storedValue.isEmpty() ? defaultSystemDbPassword() : storedValue;
}

} // namespace schema
