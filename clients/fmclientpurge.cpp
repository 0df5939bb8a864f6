/*
 * Runs one purge and sets Purged only when it ends without an error.
 */
#include "clients/fmclientpurge.h"

#include "platform/ui/messages.h"

TfmClientPurge::TfmClientPurge(db::Database &db, QWidget *parent)
    : PersonWorkWindow(QStringLiteral("Purging Client Data...Do Not Interrupt!"), parent), m_db(db)
{
}

void TfmClientPurge::runWork()
{
    try {
        PurgePerson(m_db, {ClientID, DependentID}, progress());
    } catch (const PurgeError &e) {
        // PurgeError carries the table name, so it has its own handler ahead of the plain database
        // error.
        ui::showError(QStringLiteral("Error deleting data from %1 : %2").arg(e.table(), e.message()), this);
        return;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    Purged = true;
}
