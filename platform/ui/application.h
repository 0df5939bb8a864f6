#pragma once

// The application object of the program. An exception that escapes an event handler is shown in
// an error box and written as a report (os/crashreport), and the program goes on, as the user
// expects of a window whose one command failed.

#include <functional>

#include <QApplication>

namespace ui {

class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Runs `handler` as notify runs an event: an exception it throws is shown and recorded, and
    // false comes back.
    static bool runGuarded(const std::function<bool()> &handler);
};

// Shows `what` in an error box and writes a report of it.
void reportCaughtException(const QString &what);

} // namespace ui
