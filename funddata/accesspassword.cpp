#include "funddata/accesspassword.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "funddata/passworddlg.h"
#include "funddata/vyksettings.h"
#include "platform/config/inifile.h"
#include "platform/ui/messages.h"
#include "shell/storedpassword.h"

namespace funddata {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 200000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray bytes = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

} // namespace

QString hashAccessPassword(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return {};
    const QByteArray hash = derive(password, salt, kIterations);
    if (hash.isEmpty())
        return {};
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isAccessPasswordHash(const QString &stored)
{
    return stored.startsWith(u'$' + kScheme + u'$');
}

bool verifyAccessPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    // "", scheme, iterations, salt, hash
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[2].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[4].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    return actual.size() == expected.size() && CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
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
    if (isAccessPasswordHash(stored))
        return verifyAccessPassword(typed, stored);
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
