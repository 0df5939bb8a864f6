#include "clients/fmclient.h"
#include "platform/os/crashreport.h"
#include "platform/ui/application.h"
#include "reports/reportswiring.h"
#include "shell/admintools.h"
#include "shell/fmmain.h"
#include "shell/program.h"
#include "shell/settingswindows.h"
#include "shell/sharedwindows.h"

int main(int argc, char **argv)
{
    // First, so that a crash anywhere in start-up leaves a report.
    os::installCrashReport();
    ui::Application app(argc, argv);
    // Each subsystem that opens windows from the main window's menu adds its wiring here
    // (see TfmMain::setCommand and setToolWindowCommand in shell/fmmain.h).
    // One entry per line, so that subsystems adding theirs do not collide.
    const QList<CommandWiring> wiring = {
        WireSharedWindows,
        WireAdminTools,
        WireClientScreen,
        WireReports,
        WireSettingsWindows,
    };
    return RunProgram(StartupEnvironment{}, wiring);
}
