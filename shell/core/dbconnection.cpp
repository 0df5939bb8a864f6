#include "shell/core/dbconnection.h"

DatabaseConnection::DatabaseConnection(schema::DatabaseId database)
    : db::Database(schema::connection(database).alias), m_def(&schema::connection(database))
{
}

void DatabaseConnection::setConnected(bool connected)
{
    if (!connected) {
        close();
        return;
    }
    if (isOpen())
        return;
    // A keyed file keeps its page size inside its encrypted header; the layer tries the sizes the
    // program makes, its own first.
    open(m_file, m_password);
}

void DatabaseConnection::createDatabase()
{
    create(m_file, m_def->pageSize, m_password);
}
