#pragma once

// E-mailing a report: the report prints itself once more as HTML into report.html in the user's
// private folder, and the "Email To" dialog sends it as an attachment. The sender, the server and
// its user come from email.ini in the program folder, which every user of the installation
// shares; the password of that user is the one thing kept apart, protected in each user's own
// configuration file.
//
// Mail goes over STARTTLS whenever the server offers it (or over TLS from the first byte on port
// 465), with the server's certificate checked, and a login only over a protected connection. A
// report that carries tax ids goes over a protected connection or not at all, unless the
// settings say the user accepts sending it unprotected.
//
//   // a report's e-mail button
//   ReportEmailJob job{ReportPrivateDir, ReportProgramDir, ctx.UserIni.get(), true, printOptions};
//   EmailReport(this, job, EmailAttachmentList, [&](report::Report &r) { printBody(r); });

#include <functional>

#include <QString>
#include <QStringList>

#include "platform/report/printjob.h"

class QWidget;

namespace config {
class IniFile;
}

namespace reportcenter {

// [Settings] of email.ini. Port and the permission for tax ids are written only when they differ
// from their defaults, so a file made with the defaults holds just the three keys.
struct EmailSettings
{
    QString Address;                      // the sender of every report e-mail
    QString HostName;                     // the SMTP server
    QString UserName;                     // its user; empty: no login
    int Port = 25;                        // 465: TLS from the first byte
    bool SendTaxIdsUnprotected = false;   // reports with tax ids may go without protection
};

// <program folder>/email.ini
QString EmailIniPath(const QString &programDir);
EmailSettings ReadEmailSettings(const QString &iniPath);
// False when the file could not be written.
bool WriteEmailSettings(const QString &iniPath, const EmailSettings &settings);

// The SMTP user's password in the user configuration file (protected for that user). Empty when
// none is kept; `unreadable` tells a value kept protected for another account or machine.
QString ReadEmailPassword(const config::IniFile *userIni, bool *unreadable = nullptr);
// An empty password removes the kept one. False when it could not be kept.
bool WriteEmailPassword(config::IniFile *userIni, const QString &password);

// The name of the report file in the private folder.
inline const QString ReportFileName = QStringLiteral("report.html");

struct ReportEmailJob
{
    QString privateDir;                   // where report.html is written
    QString programDir;                   // where email.ini is
    config::IniFile *userIni = nullptr;   // the user configuration file (the password)
    bool carriesTaxIds = false;           // the report names clients by their tax ids
    report::PrintOptions options;         // the report's page; destination and file are set here
};

// Steps of a report's e-mail button after its own checks: writes report.html (readable by the
// user alone) through `body`, makes it the first and only entry of `attachments`, shows the
// "Email To" dialog and removes the file when the dialog closes. False when the report could
// not be written (the reason was shown) or was cancelled.
bool EmailReport(QWidget *parent, const ReportEmailJob &job, QStringList &attachments,
                 const std::function<void(report::Report &)> &body);

} // namespace reportcenter
