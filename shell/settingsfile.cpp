#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "platform/config/inifile.h"
#include "platform/ui/messages.h"

void MaskWithStars(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void ReportSettingsNotSaved(const config::IniFile &ini, QWidget *parent)
{
    ui::showError(QStringLiteral("The settings could not be saved to \"%1\".").arg(QDir::toNativeSeparators(ini.fileName())),
                  parent);
}

bool WriteNewUserIni(const QString &path)
{
    static const char *const sections[] = {"Databases", "Directories",     "Dialer Settings", "Reports",  "Labels",
                                           "Envelopes", "WordProcessing", "Conversion",      "Local Prefixes", "Defaults"};
    QByteArray bytes;
    for (const char *s : sections)
        bytes += QByteArray("[") + s + "]\r\n\r\n";
    // On a new machine the default folder does not exist yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // NewOnly: a file that appeared in the meantime is someone's configuration, not ours to replace.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    if (!ok)
        f.remove();
    return ok;
}
