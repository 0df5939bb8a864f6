/*
 * Binds main-window items to handlers that each build a dialog on the stack, run it modally with
 * exec() and drop it on return. The result of exec() is ignored, so a dialog has to store its
 * settings itself before it closes.
 */
#include "shell/settingswindows.h"

#include <QAction>

#include "shell/fmabout.h"
#include "shell/fmagentsetup.h"
#include "shell/fmemailsetup.h"
#include "shell/fmenvelopestyles.h"
#include "shell/fmfaxsetup.h"
#include "shell/fminiprintsetup.h"
#include "shell/fmlabelstyles.h"
#include "shell/fmmain.h"
#include "shell/fmstartup.h"

void WireSettingsWindows(TfmMain &main)
{
    // The handlers outlive this call, so they hold the window's address by value; the window must
    // exist whenever one runs.
    TfmMain *m = &main;
    main.setCommand(main.EMailSettings1, [m](int) {
        // UserIni.get() is evaluated at each opening, not at wiring time.
        TfmEmailSetup dlg(m, m->UserIni.get());
        dlg.exec();
    });
    main.setCommand(main.FaxSetup1, [m](int) {
        TfmFaxSetup dlg(m, m->UserIni.get());
        dlg.exec();
    });
    main.setCommand(main.StartupSettings1, [m](int) {
        TfmStartup dlg(m, m->UserIni.get());
        dlg.exec();
    });
    main.setCommand(main.PrintDefaults1, [m](int) {
        TfmIniPrintSetup dlg(m, m->UserIni.get());
        dlg.exec();
    });
    main.setCommand(main.LabelStyles1, [m](int) {
        TfmLabelStyles dlg(m, &m->dbSYS, m->UserIni.get());
        dlg.exec();
    });
    main.setCommand(main.EnvelopeStyles1, [m](int) {
        TfmEnvelopestyles dlg(m, &m->dbSYS, m->UserIni.get());
        dlg.exec();
    });
    main.setCommand(main.About1, [m](int) {
        TfmAbout dlg(m, m->SystemDir);
        dlg.exec();
    });
    // The main window closes its agency record around this command and reads it again after.
    main.setCommand(main.AgentSetup2, [m](int) {
        TfmAgentSetup dlg(*m, m);
        dlg.exec();
    });
}
