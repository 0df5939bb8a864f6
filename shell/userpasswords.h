#pragma once

// The users of the System database (table SYSTEMA) and their passwords. SYSTEMA.Password holds a
// salted one-way hash (platform/secret/passwordhash.h); a value that is not in that form is the
// plain password of an older System database, compared as plain text. A plain value, or a hash
// of fewer rounds than a new one gets, is replaced by a new hash after the first login that
// matches it. The user manager sets passwords through
// HashUserPassword, so the two always agree.

#include <QString>

namespace db {
class Database;
}

// The stored form of a user's password; empty when it cannot be made.
QString HashUserPassword(const QString &password);

enum class PasswordMatch {
    Wrong,
    Right,
    RightButOutdated, // right, and stored plain or as a hash of fewer rounds: replace it by a new hash
};
// Compares a typed password with a stored one: by hash, or exactly (letter case included) for an
// older plain value.
PasswordMatch CheckUserPassword(const QString &typed, const QString &stored);

// A user level as a number (lower means more rights); 999 when the text is not a number.
int UserLevelNumber(const QString &levelText);

struct LoginCheck
{
    bool valid = false;
    QString user;       // as typed, at most 20 characters
    QString levelText;  // SYSTEMA.UserLevel, at most 4 characters
    int level = 0;      // UserLevelNumber(levelText)
};
// Looks the user up in SYSTEMA of `systemDb` (the name exactly as typed: "admin" does not find
// "Admin") and checks the password. A password stored in an older form that matches is replaced
// by a new hash.
// Throws db::Error when the table cannot be read.
LoginCheck VerifyLogin(db::Database &systemDb, const QString &user, const QString &password);
