#include "funddata/accesspassword.h"

#include "funddata/passworddlg.h"
#include "funddata/vyksettings.h"
#include "platform/config/inifile.h"
#include "platform/secret/passwordhash.h"
#include "platform/ui/messages.h"
#include "shell/core/storedpassword.h"

namespace funddata {

QString hashAccessPassword(const QString &password)
{
    return secret::hashPassword(password);
}

bool isAccessPasswordHash(const QString &stored)
{
    return secret::isPasswordHash(stored);
}

bool verifyAccessPassword(const QString &password, const QString &stored)
{
    return secret::verifyPassword(password, stored);
}

bool VykAccessPassword::isSet() const
{
    const QString stored = m_ini.readString(kVykSection, kKeyPassword);
    if (stored.isEmpty() || isAccessPasswordHash(stored))
        return !stored.isEmpty();
    // An older form that holds the empty text guards nothing; one that cannot be read here (it
    // was protected for another user) cannot be typed right either, so the user sets a new one.
    return !ReadStoredPassword(m_ini, kVykSection, kKeyPassword).isEmpty();
}

bool VykAccessPassword::check(const QString &typed)
{
    const QString stored = m_ini.readString(kVykSection, kKeyPassword);
    if (isAccessPasswordHash(stored)) {
        if (!verifyAccessPassword(typed, stored))
            return false;
        // A hash of fewer rounds than a new one gets is made anew while the password is at hand.
        if (secret::isPasswordHashOutdated(stored))
            set(typed);
        return true;
    }
    // An older form holds the password itself, recoverably; once it is typed right it gives way
    // to a hash.
    const QString plain = ReadStoredPassword(m_ini, kVykSection, kKeyPassword);
    if (plain.isEmpty() || typed != plain)
        return false;
    set(typed);
    return true;
}

bool VykAccessPassword::set(const QString &password)
{
    if (password.isEmpty())
        return m_ini.writeString(kVykSection, kKeyPassword, QString());
    const QString hash = hashAccessPassword(password);
    return !hash.isEmpty() && m_ini.writeString(kVykSection, kKeyPassword, hash);
}

bool RunVykAccessCheck(config::IniFile &ini, QWidget *parent)
{
    VykAccessPassword access(ini);
    if (access.isSet()) {
        TPasswordDlg dialog(parent);
        dialog.checkPassword = [&access](const QString &typed) { return access.check(typed); };
        return dialog.exec() == QDialog::Accepted;
    }
    QString password;
    if (!ui::inputQuery(QStringLiteral("Set Password"), QStringLiteral("Password"), password, parent, true))
        return false;
    if (!access.set(password))
        ui::showError(QStringLiteral("The password could not be saved in %1").arg(ini.fileName()), parent);
    return true;
}

} // namespace funddata
