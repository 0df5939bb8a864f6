#include "app/wiring/programwiring.h"
#include "platform/os/crashreport.h"
#include "platform/os/privatefiles.h"
#include "platform/ui/application.h"
#include "shell/fmmain.h"
#include "shell/program.h"

int main(int argc, char **argv)
{
    // The name under which the platform layer keeps the program's registry keys, stores and lock.
    QCoreApplication::setApplicationName(QString::fromLatin1(ProgramName));
    // Then, so that a crash anywhere in start-up leaves a report.
    os::installCrashReport();
    // Whatever any part or library makes in the user's folders is closed to other users.
    os::keepNewFilesPrivate();
    ui::Application app(argc, argv);
    return RunProgram(StartupEnvironment{}, ProgramWiring());
}
