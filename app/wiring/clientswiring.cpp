/*
 * Ties the main window's menu items to the client and correspondence windows. Each function stores
 * a lambda that builds its window only when the command runs and hands it back to the main window;
 * the dialer setup instead runs a modal dialog. The lambdas hold the main window by reference, so
 * it must outlive them. WireCorrespondence also fills the static hooks through which the client
 * screen and the container grid reach the correspondence code.
 */
#include "app/wiring/clientswiring.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabWidget>

#include "clients/containergrid.h"
#include "clients/fmagentnotes.h"
#include "clients/fmcalendar.h"
#include "clients/fmclient.h"
#include "clients/fmdialersetup.h"
#include "clients/fmquickdial.h"
#include "clients/fmreminder.h"
#include "correspondence/correspondencewiring.h"
#include "correspondence/emailnotes.h"
#include "correspondence/fmcontaineredit.h"
#include "correspondence/fmleadedit.h"
#include "correspondence/fmprintqueue.h"
#include "correspondence/fmwordp.h"
#include "correspondence/fmimageedit2.h"
#include "correspondence/fmimageview.h"
#include "correspondence/imagecontainer.h"
#include "fieldnames/clientdata.h"
#include "shell/fmmain.h"

void WireClientScreen(TfmMain &main)
{
    main.setToolWindowCommand(main.ClientsEdit, [&main](int) { return new TfmClient(main); });
}

void WireActivityReminder(TfmMain &main)
{
    main.setToolWindowCommand(main.ActivityReminder1, [&main](int) -> QWidget * {
        return new TfmReminder(main, {main.statusBar(), main.StatusPanel(0)}, &main);
    });
}

void WireActivityCalendar(TfmMain &main)
{
    main.setToolWindowCommand(main.ContactManager2, [&main](int) -> QWidget * {
        auto *calendar = new TfmCalendar(main, &main);
        calendar->GoToClient = [&main](int clientId, int dependentId) {
            // The jump needs the client screen, so a closed one is opened through its own menu
            // command, which WireClientScreen must have set by then. If that yields no screen, the
            // second check drops the jump.
            if (!fmClient)
                main.runCommand(main.ClientsEdit);
            if (!fmClient)
                return;
            fmClient->LocateClient(clientId);
            // A dependent number above 0 selects a dependent, any other the client. For example,
            // (5, 2) finds client 5 and then dependent 2 on the dependents page, while (5, 0)
            // stops at the general page.
            if (dependentId > 0) {
                fmClient->Notebook->setCurrentIndex(TfmClient::pgDependents);
                fmClient->DBdepend.locate(DEPEND::DependentID, dependentId);
            } else {
                fmClient->Notebook->setCurrentIndex(TfmClient::pgGeneral);
            }
            // Inside the MDI area the screen's parent is its sub-window, and that is what has to
            // be activated. With another parent the cast gives null and only raise() is done.
            if (auto *sub = qobject_cast<QMdiSubWindow *>(fmClient->parentWidget()))
                main.MdiArea->setActiveSubWindow(sub);
            fmClient->raise();
        };
        return calendar;
    });
}

void WireAgentNotes(TfmMain &main)
{
    main.setToolWindowCommand(main.AgentNotes1, [&main](int) -> QWidget * { return new TfmAgentNotes(main, &main); });
}

void WireDialerSetup(TfmMain &main)
{
    main.setCommand(main.AutodialSetup1, [&main](int) {
        // Checked when the command runs, not at wiring time, because the dialog takes the settings
        // by reference and cannot be built without them.
        if (!main.UserIni)
            return;
        TfmDialerSetup dlg(*main.UserIni, &main);
        dlg.exec();
    });
}

void WireQuickDial(TfmMain &main)
{
    main.setToolWindowCommand(main.QuickDial1, [&main](int) -> QWidget * { return new TfmQuickDial(main, &main); });
}

void WireCorrespondence(TfmMain &main)
{
    // These hooks are static, so one assignment serves every client screen. The functions behind
    // them capture nothing and do not depend on this main window.
    TfmClient::OpenMemberList = &ShowMemberList;
    TfmClient::OpenQuickWrite = &ShowQuickWrite;
    TfmClient::OpenExport = &ExportClientTable;
    TfmClient::OpenImport = &ImportNewClients;
    TfmClient::OpenImportUtility = &ShowClientImportUtility;
    main.setToolWindowCommand(main.MassMailingEdit1, [&main](int) { return new TfmLeadEdit(main); });
    TfmClient::SelectQuickWriteDocument = &SelectQuickWriteDocument;
    TfmClient::SendNoteAsEmail = &SendNoteAsEmail;
    TfmClient::SendMailSavedAsNotes = &SendMailSavedAsNotes;
    TContainerGrid::EditContainer = [](db::Table &containers, int mode, QWidget *parent) {
        EditImageContainer(containers, mode, parent);
    };
    TContainerGrid::OpenContainer = [](db::Table &containers, QWidget *parent) {
        // The grid does not know which field holds the stored image, so the field name is supplied
        // here.
        OpenImageContainer(containers, CIMAGE::ImageStore, parent);
    };
    ShowDocumentEditor = [&main](db::DataSet &containers, QWidget *parent) { ShowImageEditor(main, containers, parent); };
    // The hook above captures the main window but is itself global. It is emptied when the window
    // is destroyed, so that no later call uses a dangling reference.
    QObject::connect(&main, &QObject::destroyed, [] { ShowDocumentEditor = {}; });
    main.setToolWindowCommand(main.Imaging1, [&main](int) -> QWidget * { return new TfmImageView(main, &main); });
    main.setToolWindowCommand(main.WordProcessing1, [&main](int) { return new TfmWordp(main); });
    // Letters, labels and envelopes share one window class, and only the queue kind passed here
    // tells them apart.
    main.setToolWindowCommand(main.Letters1, [&main](int) { return new TfmPrintQueue(main, QueueKind::Letters); });
    main.setToolWindowCommand(main.Labels1, [&main](int) { return new TfmPrintQueue(main, QueueKind::Labels); });
    main.setToolWindowCommand(main.Envelopes1, [&main](int) { return new TfmPrintQueue(main, QueueKind::Envelopes); });
}
