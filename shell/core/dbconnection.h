#pragma once

// One of the main window's five named database connections (dbSYS, dbPELK, dbMM, dbVYK,
// dbShared). It is a db::Database, so every window opens its tables and queries on it directly:
//
//   db::Table DBclient(fmMain->dbPELK, "CLIENT");
//   db::Query q(fmMain->dbSYS, "SELECT Name FROM BROKERS");
//
// Beside the open file it remembers the file and the password it is meant to open, so that it can
// be disconnected and connected again as at start-up: setConnected(false) closes every table and
// query on it; setConnected(true) opens the file again with its password and throws db::Error
// when it cannot (tables closed by the disconnection stay closed).

#include <QString>

#include "platform/db/database.h"
#include "shell/schema/connections.h"

class DatabaseConnection : public db::Database
{
public:
    explicit DatabaseConnection(schema::DatabaseId database);

    const schema::ConnectionDef &definition() const { return *m_def; }
    // The alias ("dbPELK") and the main window's component name ("DB1").
    QString alias() const { return m_def->alias; }
    QString componentName() const { return m_def->component; }

    // The file the connection opens (a local path) and its password (empty: not encrypted).
    // Changing either does not touch an open connection; it takes effect at the next connect.
    QString databaseFileName() const { return m_file; }
    void setDatabaseFileName(const QString &file) { m_file = file; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    bool connected() const { return isOpen(); }
    // Opens or closes the connection. Connecting an open connection does nothing.
    void setConnected(bool connected);

    // Makes the file with the connection's page size and password and leaves it connected. An
    // existing file is an error (db::Error): a file is never replaced.
    void createDatabase();

private:
    const schema::ConnectionDef *m_def;
    QString m_file;
    QString m_password;
};
