#include "shell/program.h"

#include <optional>

#include <QApplication>
#include <QDir>

#include "platform/os/crashreport.h"
#include "platform/os/instance.h"
#include "platform/os/programname.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/fmexitprogram.h"
#include "shell/fmmain.h"
#include "shell/frmprintstatus.h"

namespace {

// A report of the last run's crash, told once.
void tellAboutLastCrash()
{
    const QStringList reports = os::takeNewCrashReports();
    if (reports.isEmpty())
        return;
    ui::showWarning(QStringLiteral("%1 ended unexpectedly the last time it ran.\rA report of what happened was saved "
                                   "as:\r%2")
                        .arg(QString::fromLatin1(ProductName), QDir::toNativeSeparators(reports.last())));
}

} // namespace

bool AppAlreadyRunning(const QString &name)
{
    return !os::acquireInstanceLock(name);
}

int RunProgram(const StartupEnvironment &env, const QList<CommandWiring> &wiring)
{
    // The title goes on message boxes; window captions are the windows' own, so it is not made the
    // display name, which Qt would append to every caption.
    ui::setApplicationTitle(QString::fromLatin1(ProductName));
    const QString instance = os::programName();
    if (AppAlreadyRunning(instance)) {
        ui::showInformation(QStringLiteral("%1 is already running.").arg(QString::fromLatin1(ProductName)));
        return 1;
    }
    tellAboutLastCrash();

    std::optional<ui::WaitCursor> hourglass(std::in_place);
    int status = 0;
    {
        TfmMain main(env);
        if (main.EndRequested) {
            status = 1;
        } else {
            new TfrmPrintStatus(&main);
            UsePrintStatusWindows(&main);
            new TfmExitProgram(main, &main);
            for (const CommandWiring &wire : wiring)
                wire(main);
            hourglass.reset();
            main.show();
            status = QApplication::exec();
            UsePrintStatusWindows(nullptr);
        }
    }
    os::releaseInstanceLock(instance);
    return status;
}
