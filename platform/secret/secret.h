#pragma once

// Per-user protection of secrets the program must keep and later send on (mail and fund-data
// passwords): AES-256-GCM under a per-user key. The key is kept in the desktop's secret service
// (through QtKeychain: the Secret Service of GNOME and others, or KWallet); only where no such
// service runs (a headless machine) does it live in a file of the user's own, readable by that
// user alone. A key found in that file while a service runs is moved into the service. A
// protected value copied to another account or machine cannot be read there, and one that was
// altered is refused rather than misread.

#include <optional>

#include <QByteArray>
#include <QString>

namespace secret {

// Where a key can be kept apart from files.
class KeyStore
{
public:
    enum class Read { Found, NotFound, Unavailable };
    virtual ~KeyStore() = default;
    // The stored key into `key`; Unavailable when no service answers.
    virtual Read read(QByteArray &key) = 0;
    // True when the service has stored `key`.
    virtual bool write(const QByteArray &key) = 0;
};

// The key file in use: the one set by setKeyFile, else "<program name>/user.key" in the user's data
// folder.
QString keyFile();
// Uses `path` as the key file, and the file alone unless a store is set too (tests); empty: the
// default again.
void setKeyFile(const QString &path);
// Uses `store` (not owned) in place of the desktop's secret service (tests); nullptr: the
// service again (or the file alone while setKeyFile names one).
void setKeyStore(KeyStore *store);
// The desktop's secret service, for the program's key; synchronous (an event loop runs while the
// service answers, which may ask the user to unlock it).
KeyStore &desktopKeyStore();

// `plain` in protected form; the key file is made on first use. nullopt when no key can be made
// or read (the folder cannot be written, or the file is not the user's own).
std::optional<QByteArray> protect(const QByteArray &plain);

// The plain bytes of a protected value; nullopt when there is no key, the value was made under
// another key, or it was altered.
std::optional<QByteArray> unprotect(const QByteArray &blob);

} // namespace secret
