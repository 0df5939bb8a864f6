#include "shell/core/dbconnection.h"

#include <QLoggingCategory>

#include "platform/db/errors.h"
#include "shell/schema/columnupdate.h"
#include "shell/schema/indexupdate.h"

Q_LOGGING_CATEGORY(lcConnections, "pelk.connections")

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
    // A file made by an earlier version may carry indexes of an older definition; with write
    // access they are made anew, once. A file another user holds is opened all the same, and
    // the next opening tries again.
    try {
        schema::updateOutdatedIndexes(*this, m_def->database);
    } catch (const db::Error &e) {
        qCWarning(lcConnections).noquote() << QStringLiteral("The indexes of \"%1\" were left as they are: %2")
                                                  .arg(m_file, e.message());
    }
    // Columns the catalogue has widened since the file was made: until they are widened too,
    // every value written into them would be cut to the old width.
    try {
        schema::widenNarrowColumns(*this, m_def->database);
    } catch (const db::Error &e) {
        qCWarning(lcConnections).noquote() << QStringLiteral("The columns of \"%1\" were left as they are: %2")
                                                  .arg(m_file, e.message());
    }
    // Locked notes of a file made before the file guarded them get their guards now.
    try {
        schema::installFrozenRowGuards(*this, m_def->database);
    } catch (const db::Error &e) {
        qCWarning(lcConnections).noquote() << QStringLiteral("The locked rows of \"%1\" are not yet guarded: %2")
                                                  .arg(m_file, e.message());
    }
}

void DatabaseConnection::createDatabase()
{
    create(m_file, m_def->pageSize, m_password);
}
