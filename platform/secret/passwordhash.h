#pragma once

// One-way hashes of passwords that are only ever checked, never sent on (the users of the System
// database, the download manager's access password): PBKDF2-SHA256 with a random salt, written as
//
//   "$pbkdf2-sha256$<iterations>$<salt>$<hash>"      salt and hash in base 64
//
// so that whoever reads the stored value learns nothing they could type.

#include <QString>

namespace secret {

// The stored form of `password`; empty when no random salt could be had.
QString hashPassword(const QString &password);
// True when `stored` is in the form above (whatever its numbers).
bool isPasswordHash(const QString &stored);
// True when `password` is the one `stored` was made of (exactly, letter case included). A value
// that is not a well-formed hash never matches.
bool verifyPassword(const QString &password, const QString &stored);

} // namespace secret
