/*
 * Routes Qt's events through one try block, so that an exception from a handler ends as a report
 * and an error box instead of unwinding through Qt's event loop, which Qt does not support.
 */
#include "platform/ui/application.h"

#include <exception>

#include "platform/os/crashreport.h"
#include "platform/ui/messages.h"

namespace ui {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return runGuarded([&] { return QApplication::notify(receiver, event); });
}

bool Application::runGuarded(const std::function<bool()> &handler)
{
    try {
        return handler();
    } catch (const std::exception &e) {
        reportCaughtException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportCaughtException(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

void reportCaughtException(const QString &what)
{
    // Written before the box is shown, so the record does not depend on the box.
    os::writeExceptionReport(what);
    showError(what);
}

} // namespace ui
