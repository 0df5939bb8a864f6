#pragma once

// The crash report. A fatal signal or an exception that leaves the program writes a report with
// a backtrace into the report folder; the next start finds it and tells the user where it is.
// Exceptions caught at the top of an event (the program goes on) are written the same way.

#include <QString>
#include <QStringList>

namespace os {

// Installs the handlers for the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and for
// exceptions that reach std::terminate. `folder`: where reports go; empty: the default.
void installCrashReport(const QString &folder = {});

// Where reports go: the folder given to installCrashReport, else "<program name>/crash" in the user's
// data folder.
QString crashReportFolder();

// Writes a report of an exception (`what`) caught while the program goes on; returns its path,
// or an empty text when it could not be written.
QString writeExceptionReport(const QString &what);

// The reports written since they were last taken, oldest first; they are moved to the folder's
// "shown" subfolder, so that each is reported once. Returns their new paths.
QStringList takeNewCrashReports();

} // namespace os
