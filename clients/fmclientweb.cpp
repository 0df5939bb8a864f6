// The client screen's "Maps" commands: the client's place and the route from the agency to the
// person on a web map service, and the reverse lookup of one of the person's telephone numbers.

#include "clients/fmclient.h"

#include <QTabWidget>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/ui/messages.h"
#include "shell/core/fmclientphonelist.h"
#include "shell/core/webpages.h"

namespace {

// Reads the four parts from the table's current row, so the caller must have placed the table on
// the right person first. The column names are passed in because CLIENT and DEPEND each bring
// their own.
StreetAddress addressOf(db::Table &person, const QString &street, const QString &city, const QString &state,
                        const QString &zip)
{
    return {person.field(street).asString(), person.field(city).asString(), person.field(state).asString(),
            person.field(zip).asString()};
}

StreetAddress clientAddress(db::Table &client)
{
    return addressOf(client, CLIENT::Address1, CLIENT::City, CLIENT::State, CLIENT::ZipCode);
}

} // namespace

// Common end of the three commands. An invalid address gives a warning; a valid one goes to the
// OpenUrl hook, and nothing happens when that hook is unset.
void TfmClient::openWebPage(const QUrl &url)
{
    if (!url.isValid())
        ui::showWarning(QString::fromLatin1(InvalidWebServiceText), this);
    else if (OpenUrl)
        OpenUrl(url);
}

void TfmClient::AreaMapClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    openWebPage(AreaMapUrl(webServiceHosts(m_ctx.UserIni.get()).mapServer, clientAddress(DBclient)));
}

// Starts from the agency's address. The destination is the client, or on the Dependents tab the
// chosen dependent; it stays empty when the list is empty or the dependent is not found, and the
// page then opens with the start alone.
void TfmClient::RouteMapClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    StreetAddress start;
    std::optional<StreetAddress> destination;
    try {
        start = agencyAddress(m_ctx.dbSYS);
        if (Notebook->currentIndex() != pgDependents) {
            destination = clientAddress(DBclient);
        } else if (!dependentListEmpty()) {
            // A dependent that cannot be found still leaves the agency's place to look at.
            if (locateChosenDependent())
                destination = addressOf(DBdepend, DEPEND::Address1, DEPEND::City, DEPEND::State, DEPEND::ZipCode);
            else
                showError(QStringLiteral("Unable to find dependent"));
        }
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    openWebPage(RouteMapUrl(webServiceHosts(m_ctx.UserIni.get()).mapServer, start, destination));
}

// Fills the phone list from the client or the chosen dependent, lets the user pick a number, and
// looks that one up.
void TfmClient::ReverseLookupClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    struct Phone
    {
        const char *type;
        // A reference, not a copy: it must name a constant that outlives the array.
        const QString &column; // the same name in CLIENT and DEPEND
    };
    const Phone phones[] = {{"Pref. Phone", CLIENT::PreferredPhone}, {"Home", CLIENT::Home},
                            {"Office", CLIENT::Office},              {"Fax", CLIENT::Fax},
                            {"Cellular", CLIENT::Cellular},          {"Pager", CLIENT::Pager},
                            {"Extra 1", CLIENT::Extra1},             {"Extra 2", CLIENT::Extra2}};
    TfmClientPhoneList dlg(this);
    try {
        db::Table *person = &DBclient;
        // Null when there is no dependent or it cannot be found. The list then still gets its
        // eight entries, with empty numbers.
        if (Notebook->currentIndex() == pgDependents)
            person = !dependentListEmpty() && locateChosenDependent() ? &DBdepend : nullptr;
        for (const Phone &p : phones)
            dlg.addPhone(QString::fromLatin1(p.type), person ? person->field(p.column).asString() : QString());
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString number = dlg.PhoneNumber();
    // A phone entry may be blank, so a number of nothing but spaces is turned down too.
    if (number.trimmed().isEmpty()) {
        ui::showWarning(QStringLiteral("Invalid Telephone Number"), this);
        return;
    }
    openWebPage(ReversePhoneUrl(webServiceHosts(m_ctx.UserIni.get()).phoneLookupServer, number));
}
