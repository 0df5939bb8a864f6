// The client screen's commands that open windows of their own: the move under another client, the
// reports, the letters, labels and envelopes, the global tag update and the export to the forms
// program.

#include <QAction>
#include <QFileInfo>
#include <QTabWidget>

#include "clients/fmclient.h"
#include "clients/fmclientlookup.h"
#include "clients/fmclientmove.h"
#include "clients/fmtagupdate.h"
#include "clients/laserappexport.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/ui/messages.h"

// Runs show and then brings back the client and, if it was changed, the sort order. With
// primaryOrder the clients stand in ClientID order while show runs. It must not return before its
// window is finished and must not throw, or the restoring comes too early or not at all.
void TfmClient::keepingClientRow(bool primaryOrder, const std::function<void()> &show)
{
    int clientId = 0;
    try {
        // Read before anything moves the cursor. If it fails, show is not run, since there would
        // be no row to come back to.
        clientId = DBclient.field(CLIENT::ClientID).asInteger();
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    // Saved before SortByClick puts another order in its place.
    const int sortTag = m_sortTag;
    if (primaryOrder)
        SortByClick(SortByClientID);
    show();
    // The window may have moved the cursor, or written rows the screen has not read yet.
    try {
        // Locating comes last, because rereading the rows and changing their order can each move
        // the cursor away from the client.
        DBclient.refresh();
        if (primaryOrder)
            SortByClick(sortTag);
        LocateClient(clientId);
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmClient::QuickWriteClick()
{
    // OpenQuickWrite is a callable set from elsewhere; while it is empty the command quietly does
    // nothing.
    if (!OpenQuickWrite || !clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    keepingClientRow(true, [this] { OpenQuickWrite(m_ctx, *this); });
}

// Shares the member list with EnvelopesClick, where the last argument is 1 instead of 0. It is
// called directly, so row and order stay as the list leaves them.
void TfmClient::LabelsClick()
{
    if (!OpenMemberList || !clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    OpenMemberList(m_ctx, *this, 0);
}

void TfmClient::EnvelopesClick()
{
    if (!OpenMemberList || !clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    keepingClientRow(true, [this] { OpenMemberList(m_ctx, *this, 1); });
}

void TfmClient::ClientSummaryClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    // An unset callable gets a message here, and only after the tests above, so the user sees it
    // just when a client is open and not being edited.
    if (!OpenSummary) {
        ui::showInformation(QStringLiteral("The client summary is not available yet."), this);
        return;
    }
    // False leaves the present sort order alone; the row is still found again afterwards.
    keepingClientRow(false, [this] { OpenSummary(m_ctx, *this); });
}

void TfmClient::GroupReportsClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    if (!OpenGroupReports) {
        ui::showInformation(QStringLiteral("The group reports are not available yet."), this);
        return;
    }
    OpenGroupReports(m_ctx, *this);
}

void TfmClient::TagUpdateClick()
{
    // An empty client table is no obstacle here, unlike in the neighbouring commands, as no field
    // of the current client is read.
    if (!clientOpen() || DBclient.isEditing())
        return;
    {
        // The inner block destroys the dialog before the tables are reread.
        TfmTagUpdate dlg(m_ctx.dbPELK, this);
        dlg.exec();
    }
    // The tags on screen are those of the rows as they are now.
    try {
        DBclient.refresh();
        if (DBdepend.isActive())
            DBdepend.refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // Runs even after a failed refresh, so the list of dependents is rebuilt in either case.
    RefreshDependentList();
}

void TfmClient::MoveToDependentClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    // Both IDs are copied before the picker opens, so the move acts on the client that was current
    // when the command was chosen.
    int clientId = 0, dependentId = 0;
    try {
        clientId = DBclient.field(CLIENT::ClientID).asInteger();
        dependentId = DBclient.field(CLIENT::DependentID).asInteger();
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    TfmClientLookup picker(m_ctx, this);
    // Offers only rows with DependentID 0 and leaves out the current client. With client 120 on
    // screen, 120 is not offered, so it cannot be moved under itself.
    picker.Restriction = {QStringLiteral("DependentID = 0 AND ClientID <> :Current"),
                          {{QStringLiteral("Current"), clientId}}};
    if (picker.exec() != QDialog::Accepted)
        return;
    if (!ui::askYesNo(QStringLiteral("You are about to move the currently selected client\rto a dependent/employee of "
                                     "another client.  All products,\rnotes, images, etc.. will also be moved.\r\rAre "
                                     "You Sure?"),
                      this, QString(), ui::MsgButton::No))
        return;
    // Copied out of the dialog before the block destroys it; the screen needs the outcome
    // afterwards to choose its row.
    bool moved = false;
    {
        TfmClientMove move(m_ctx.dbPELK, this);
        move.Tag = 0;
        move.TargetClientID = picker.ClientID;
        move.TargetDependentID = picker.DependentID;
        move.SourceClientID = clientId;
        move.SourceDependentID = dependentId;
        move.exec();
        moved = move.Moved;
    }
    // The moved client is gone from the clients; the screen goes to the one it now belongs to.
    try {
        DBclient.refresh();
        // Moving client 120 under client 45 ends on 45, as 120 no longer stands among the clients.
        // When no move took place, the screen returns to 120.
        LocateClient(moved ? picker.ClientID : clientId);
        DBdepend.refresh();
        refreshClientList();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    RefreshDependentList();
}

void TfmClient::ExportToLaserAppClick()
{
    if (LaserAppProgram.isEmpty() || !clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    int clientId = 0;
    try {
        clientId = DBclient.field(CLIENT::ClientID).asInteger();
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    // Only the folder of the export path is passed on, made absolute and without the file name:
    // "/data/out/a.txt" gives "/data/out".
    ExportClientToLaserApp(m_ctx.dbPELK, clientId, QFileInfo(ExportFilePath()).absolutePath(), LaserAppProgram, this);
}
