#include "app/wiring/clientswiring.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabWidget>

#include "clients/fmagentnotes.h"
#include "clients/fmcalendar.h"
#include "clients/fmclient.h"
#include "clients/fmdialersetup.h"
#include "clients/fmquickdial.h"
#include "clients/fmreminder.h"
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
            if (!fmClient)
                main.runCommand(main.ClientsEdit);
            if (!fmClient)
                return;
            fmClient->LocateClient(clientId);
            if (dependentId > 0) {
                fmClient->Notebook->setCurrentIndex(TfmClient::pgDependents);
                fmClient->DBdepend.locate(DEPEND::DependentID, dependentId);
            } else {
                fmClient->Notebook->setCurrentIndex(TfmClient::pgGeneral);
            }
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
