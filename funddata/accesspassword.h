#pragma once

// The access password of the download manager. It guards a window and is never sent anywhere,
// so only a salted hash of it is kept ([VYK] Password): whoever reads the configuration file
// learns nothing they could type. Values kept by earlier versions (the scrambled or the
// protected form of the password itself) are still accepted, and replaced by a hash the first
// time they are typed right.

#include <QString>

class QWidget;

namespace config {
class IniFile;
}

namespace funddata {

// "$pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in base 64.
QString hashAccessPassword(const QString &password);
bool isAccessPasswordHash(const QString &stored);
// True when `password` is the one the hash was made of (exactly, letter case included).
bool verifyAccessPassword(const QString &password, const QString &stored);

// The stored access password ([VYK] Password) and what to do with a typed one.
class VykAccessPassword
{
public:
    explicit VykAccessPassword(config::IniFile &ini) : m_ini(ini) {}

    // True when a password is set (the stored value is not empty).
    bool isSet() const;
    // True when `typed` is the password; an accepted password stored in an older form (or as a
    // hash of fewer rounds) is replaced by a new hash.
    bool check(const QString &typed);
    // Stores the hash of `password`; an empty password stores the empty value (no password).
    bool set(const QString &password);

private:
    config::IniFile &m_ini;
};

// The check the download manager runs each time it is shown: asks for the password when one is
// set, or for a new one when none is. True when the manager may go on, false when it closes.
bool RunVykAccessCheck(config::IniFile &ini, QWidget *parent = nullptr);

} // namespace funddata
