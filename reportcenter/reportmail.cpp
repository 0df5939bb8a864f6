/*
 * Prints a report to an HTML file in the user's private folder, shows the mail dialog with that
 * file attached and deletes the file afterwards. The mail settings and the password are read and
 * written by separate pairs of functions, since they live in different ini files. EmailReport
 * calls neither pair itself; it passes the program folder and the user's ini file on to the
 * dialog.
 */
#include "reportcenter/reportmail.h"

#include <QDir>
#include <QFile>

#include "platform/config/inifile.h"
#include "platform/os/paths.h"
#include "platform/os/privatefiles.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reportcenter/frmemail.h"
#include "shell/core/storedpassword.h"

namespace reportcenter {

namespace {

const QString Section = QStringLiteral("Settings");
const QString PasswordSection = QStringLiteral("Report Email");
const QString PasswordKey = QStringLiteral("Password");
constexpr int DefaultPort = 25;

} // namespace

QString EmailIniPath(const QString &programDir)
{
    return os::joinPath(programDir, QStringLiteral("email.ini"));
}

EmailSettings ReadEmailSettings(const QString &iniPath)
{
    const config::IniFile ini(iniPath);
    EmailSettings s;
    s.Address = ini.readString(Section, QStringLiteral("Address"));
    s.HostName = ini.readString(Section, QStringLiteral("HostName"));
    s.UserName = ini.readString(Section, QStringLiteral("UserName"));
    const int port = ini.readInteger(Section, QStringLiteral("Port"), DefaultPort);
    // A port outside 1 to 65535 counts as not set: 0, -1 and 70000 all become 25, while 465 is
    // kept.
    s.Port = port > 0 && port <= 65535 ? port : DefaultPort;
    s.SendTaxIdsUnprotected = ini.readBool(Section, QStringLiteral("SendTaxIdsUnprotected"), false);
    return s;
}

// The writes stop at the first failure, and keys written before it keep their new values.
bool WriteEmailSettings(const QString &iniPath, const EmailSettings &s)
{
    config::IniFile ini(iniPath);
    bool ok = ini.writeString(Section, QStringLiteral("Address"), s.Address)
              && ini.writeString(Section, QStringLiteral("HostName"), s.HostName)
              && ini.writeString(Section, QStringLiteral("UserName"), s.UserName);
    if (!ok)
        return false;
    // A default value has to delete its key, not just skip the write. Going from 465 back to 25
    // would otherwise leave Port=465 in the file, and the next read would return it.
    if (s.Port != DefaultPort)
        ok = ini.writeInteger(Section, QStringLiteral("Port"), s.Port);
    else
        ok = ini.deleteKey(Section, QStringLiteral("Port"));
    if (s.SendTaxIdsUnprotected)
        ok = ok && ini.writeBool(Section, QStringLiteral("SendTaxIdsUnprotected"), true);
    else
        ok = ok && ini.deleteKey(Section, QStringLiteral("SendTaxIdsUnprotected"));
    return ok;
}

QString ReadEmailPassword(const config::IniFile *userIni, bool *unreadable)
{
    // Cleared before the null check, so a missing user file gives an empty password that is not
    // reported as unreadable.
    if (unreadable)
        *unreadable = false;
    if (!userIni)
        return {};
    return ReadStoredPassword(*userIni, PasswordSection, PasswordKey, unreadable);
}

bool WriteEmailPassword(config::IniFile *userIni, const QString &password)
{
    // With no file to write to, clearing the password succeeds because nothing is kept, but a real
    // password cannot be kept and gives false.
    if (!userIni)
        return password.isEmpty();
    if (password.isEmpty())
        return userIni->deleteKey(PasswordSection, PasswordKey);
    return WriteStoredPassword(*userIni, PasswordSection, PasswordKey, password);
}

bool EmailReport(QWidget *parent, const ReportEmailJob &job, QStringList &attachments,
                 const std::function<void(report::Report &)> &body)
{
    const QString path = os::joinPath(job.privateDir, ReportFileName);
    {
        // The inner block ends the wait cursor before the dialog opens. The checks below run in
        // order and stop at the first failure, so printing starts only once the new, empty file
        // exists.
        ui::WaitCursor wait;
        // The report names clients (and for the blotters their tax ids): the file is made new for
        // each run, readable by the user alone, before anything is written into it.
        if (job.privateDir.isEmpty() || !os::makePrivateFolder(job.privateDir)
            || (QFile::exists(path) && !QFile::remove(path)) || !os::createPrivateFile(path)) {
            ui::showError(QStringLiteral("The report cannot be written to %1.").arg(os::nameForMessage(path)), parent);
            return false;
        }
        // The job is const, so its options are copied. The caller's page settings stay, while the
        // destination, format, file name and setup dialog are overridden.
        report::PrintOptions options = job.options;
        options.destination = report::Destination::File;
        options.fileFormat = report::FileFormat::Html;
        options.fileName = path;
        options.showSetupDialog = false;
        if (!options.parent)
            options.parent = parent;
        report::PrintJob printJob(options);
        // Any result but Done, a cancelled run included, removes the partly written file and
        // leaves the caller's attachment list as it was.
        if (printJob.run(body) != report::JobResult::Done) {
            QFile::remove(path);
            return false;
        }
        // Set once more after printing, in case writing the report replaced the file created
        // above.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    attachments.clear();
    attachments << path;
    {
        // The dialog is destroyed at the end of this block, before the file it attaches is
        // removed. Its result is not looked at, so true from this function does not mean that mail
        // was sent.
        TfrmEmail dialog(attachments, job.programDir, job.userIni, job.carriesTaxIds, parent);
        dialog.exec();
    }
    // Sent or not, the copy of the report does not stay behind in the folder.
    QFile::remove(path);
    return true;
}

} // namespace reportcenter
