/*
 * Picks the move routine by Tag, turns a refusal or a database error into a message, and sets
 * Moved only when neither happened.
 */
#include "clients/fmclientmove.h"

#include "platform/db/errors.h"
#include "platform/ui/messages.h"

TfmClientMove::TfmClientMove(db::Database &db, QWidget *parent)
    : PersonWorkWindow(QStringLiteral("Moving Client Data...Do Not Interrupt!"), parent), m_db(db)
{
}

void TfmClientMove::runWork()
{
    try {
        if (Tag == 0) {
            int dependent = 0;
            if (MoveClientToDependent(m_db, SourceClientID, TargetClientID, progress(), &dependent)
                == MoveResult::SourceHasDependents) {
                ui::showWarning(QStringLiteral("Cannot move a client with existing dependents/employees"), this);
                return;
            }
            // Written after the refusal check, so a refused move leaves TargetDependentID as the
            // caller set it.
            TargetDependentID = dependent;
        } else {
            TargetClientID = MoveDependentToClient(m_db, {SourceClientID, SourceDependentID}, progress());
            TargetDependentID = 0;
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    // Reached only without a refusal or a db::Error, as both return early.
    Moved = true;
    ui::showInformation(QStringLiteral("Move Completed Successfully"), this);
}
