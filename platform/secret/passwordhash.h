#pragma once

// One-way hashes of passwords that are only ever checked, never sent on (the users of the System
// database, the download manager's access password): PBKDF2-SHA256 with a random salt, written as
//
//   "$pbkdf2-sha256$<iterations>$<salt>$<hash>"      salt and hash in base 64
//
// so that whoever reads the stored value learns nothing they could type.

#include <QString>

namespace secret {

// The rounds of a new hash. Older values made with fewer still verify, and are made anew with
// this many once their password is typed right (see isPasswordHashOutdated).
inline constexpr int kPasswordHashIterations = 600000;

// The stored form of `password`; empty when no random salt could be had.
QString hashPassword(const QString &password, int iterations = kPasswordHashIterations);
// True when `stored` is in the form above (whatever its numbers).
bool isPasswordHash(const QString &stored);
// True when `stored` is a hash of fewer rounds than a new one gets: the caller that has just
// seen its password typed right stores hashPassword(password) in its place.
bool isPasswordHashOutdated(const QString &stored);
// True when `password` is the one `stored` was made of (exactly, letter case included). A value
// that is not a well-formed hash never matches.
bool verifyPassword(const QString &password, const QString &stored);

} // namespace secret
