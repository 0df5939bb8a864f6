#pragma once

// The client export to the outside forms-filling program: the current client, the client's
// spouse and the other dependents written into the program's XML interchange layout, then the
// program started on that file. Nothing is read back and the program is not waited for.
//
// The program is a Windows program; here the user names the command that starts it in the user
// configuration file, [LaserApp] Program (for instance a Windows-program loader followed by the
// program's path). The command is split into a program and its arguments as a shell would quote
// them, but it is started directly, never through a shell; the file's path is its last argument.
//
//   const QString program = LaserAppProgramSetting(ctx.UserIni.get());  // empty: not set up
//   ExportClientToLaserApp(ctx.dbPELK, clientId, folder, program, this);

#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

namespace config {
class IniFile;
}
namespace db {
class Database;
}

// The export file, in the user's private folder.
inline constexpr const char *LaserAppFileName = "temp.~ls";

// The command set up to start the forms program; empty when there is none.
QString LaserAppProgramSetting(const config::IniFile *userIni);

// The export file's lines for client `clientId`, ended by CR LF. A query the database refuses
// leaves its values empty and its message in `errors`.
QByteArray BuildLaserAppData(db::Database &dbPELK, int clientId, QStringList *errors = nullptr);

// Splits `command` into program and arguments and starts it, detached, with `file` as its last
// argument and `workingFolder` as its working folder; false when it could not be started.
bool StartLaserApp(const QString &command, const QString &file, const QString &workingFolder);

// The export: writes the export file into `folder` (readable by the user alone, replacing an older
// one) and starts `program` with it. Every failure is told to the user in a message box.
void ExportClientToLaserApp(db::Database &dbPELK, int clientId, const QString &folder, const QString &program,
                            QWidget *parent);
