// The client screen's own e-mail command ("Send Mail...", "Use &Quorvin Mail").

#include "clients/fmclient.h"

#include <QTabWidget>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/ui/messages.h"

void TfmClient::SendMailClick()
{
    if (!SendMailSavedAsNotes || !clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    // The documents tab names no person to write to.
    if (Notebook->currentIndex() == pgImages)
        return;
    QString address;
    try {
        address = Notebook->currentIndex() == pgDependents && activityDependentID() > 0
                      ? DBdepend.field(DEPEND::Email).asString()
                      : DBclient.field(CLIENT::Email).asString();
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    if (address.trimmed().isEmpty()) {
        ui::showWarning(QStringLiteral("No E-Mail Address"), this);
        return;
    }
    SendMailSavedAsNotes(m_ctx, this, address.trimmed());
    // The notes of a sent mail show at once.
    try {
        if (DBcnote.isActive())
            DBcnote.refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
}
