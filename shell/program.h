#pragma once

// The program block: what runs from main() to the end of the message loop.

#include <functional>

#include <QList>
#include <QString>

struct StartupEnvironment;
class TfmMain;

// Registers a subsystem's windows with the main window's menu items (TfmMain::setCommand,
// setToolWindowCommand); run once the main window is created, before it is shown.
using CommandWiring = std::function<void(TfmMain &main)>;

// The product's name: the application's title and the start of the main window's caption.
inline constexpr const char *ProductName = "Quorvin";
// The program's name, which main() gives the application object once; the platform layer names
// its registry root, its stores and its single-instance lock after it (platform/os/programname.h).
inline constexpr const char *ProgramName = "Pelkw7";

// True when another copy of the program holds `name` for this user, or the lock cannot be made;
// otherwise takes it for the rest of the process and returns false.
bool AppAlreadyRunning(const QString &name);

// Refuses a second copy, creates the main window, the report status window and the exit
// confirmation window, wires the subsystems' commands and runs the message loop until the main
// window closes. Returns the process's exit status. Needs the application object.
int RunProgram(const StartupEnvironment &env, const QList<CommandWiring> &wiring = {});
