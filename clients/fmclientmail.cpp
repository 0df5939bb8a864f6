// The client screen's e-mail commands: the program's own mail, kept as notes ("Send Mail...",
// "Use &Quorvin Mail"), and a new mail in the desktop's mail program ("Send Email",
// "Use &Default Mail Client").

#include "clients/fmclient.h"

#include <QTabWidget>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/ui/messages.h"
#include "shell/core/webpages.h"

bool TfmClient::locateChosenDependent()
{
    const int clientId = DBclient.field(CLIENT::ClientID).asInteger();
    const int dependentId = QueryDepend.field(DEPEND::DependentID).asInteger();
    return DBdepend.isActive() && DBdepend.findKey({clientId, dependentId});
}

std::optional<QString> TfmClient::personEmail(bool *dependent)
{
    const int page = Notebook->currentIndex();
    // The documents tab names no person to write to.
    if (page == pgImages)
        return std::nullopt;
    QString address;
    bool ofDependent = false;
    try {
        if (page != pgDependents) {
            address = DBclient.field(CLIENT::Email).asString();
        } else if (!dependentListEmpty()) {
            if (!locateChosenDependent()) {
                ui::showWarning(QStringLiteral("Unable to locate dependent record"), this);
                return std::nullopt;
            }
            address = DBdepend.field(DEPEND::Email).asString();
            ofDependent = true;
        }
    } catch (const db::Error &e) {
        showError(e.message());
        return std::nullopt;
    }
    if (address.trimmed().isEmpty()) {
        ui::showWarning(QStringLiteral("No E-Mail Address"), this);
        return std::nullopt;
    }
    if (dependent)
        *dependent = ofDependent;
    return address.trimmed();
}

void TfmClient::SendMailClick()
{
    if (!SendMailSavedAsNotes || !clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    bool dependent = false;
    const std::optional<QString> address = personEmail(&dependent);
    if (!address)
        return;
    SendMailSavedAsNotes(m_ctx, this, *address, dependent);
    // The notes of a sent mail show at once.
    try {
        if (DBcnote.isActive())
            DBcnote.refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmClient::SendDefaultMailClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    const std::optional<QString> address = personEmail();
    if (!address)
        return;
    // The address comes from the record as typed: anything in it that a mail program would read
    // as more than one recipient (a subject, copies, attachments) is refused, not passed on.
    const QUrl url = MailtoUrl(*address);
    if (!url.isValid()) {
        ui::showWarning(QStringLiteral("Invalid E-Mail Address"), this);
        return;
    }
    if (OpenUrl)
        OpenUrl(url);
}
