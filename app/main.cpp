#include "platform/os/crashreport.h"
#include "platform/ui/application.h"
#include "shell/fmmain.h"
#include "shell/program.h"

int main(int argc, char **argv)
{
    // First, so that a crash anywhere in start-up leaves a report.
    os::installCrashReport();
    ui::Application app(argc, argv);
    return RunProgram(StartupEnvironment{});
}
