#pragma once

// Per-user protection of secrets the program must keep and later send on (mail and fund-data
// passwords): AES-256-GCM under a key that lives in a file of the user's own, readable by that
// user alone. A protected value copied to another account or machine cannot be read there, and
// one that was altered is refused rather than misread.

#include <optional>

#include <QByteArray>
#include <QString>

namespace secret {

// The key file in use: the one set by setKeyFile, else "<program name>/user.key" in the user's data
// folder.
QString keyFile();
// Uses `path` as the key file (tests); empty: the default again.
void setKeyFile(const QString &path);

// `plain` in protected form; the key file is made on first use. nullopt when no key can be made
// or read (the folder cannot be written, or the file is not the user's own).
std::optional<QByteArray> protect(const QByteArray &plain);

// The plain bytes of a protected value; nullopt when there is no key, the value was made under
// another key, or it was altered.
std::optional<QByteArray> unprotect(const QByteArray &blob);

} // namespace secret
