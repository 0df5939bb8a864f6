/*
 * Checks a login against the SYSTEMA table and renews old password values on the way. VerifyLogin
 * finds the row, passes the typed and the stored password to CheckUserPassword, and fills the
 * result only after a match. A match reported as outdated leads to one UPDATE with a value from
 * HashUserPassword.
 */
#include "shell/userpasswords.h"

#include "fieldnames/system.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/secret/passwordhash.h"
#include "shell/schema/codedvalues.h"

namespace {

constexpr int kUserWidth = 20;
constexpr int kLevelWidth = 4;

} // namespace

QString HashUserPassword(const QString &password)
{
    return secret::hashPassword(password);
}

PasswordMatch CheckUserPassword(const QString &typed, const QString &stored)
{
    // The form of the stored value picks the comparison. A value that is not a hash can at best be
    // RightButOutdated, which is what gets it replaced after the login.
    if (secret::isPasswordHash(stored)) {
        if (!secret::verifyPassword(typed, stored))
            return PasswordMatch::Wrong;
        return secret::isPasswordHashOutdated(stored) ? PasswordMatch::RightButOutdated : PasswordMatch::Right;
    }
    return typed == stored ? PasswordMatch::RightButOutdated : PasswordMatch::Wrong;
}

int UserLevelNumber(const QString &levelText)
{
    // A level typed with a blank around it is still that level.
    return schema::userLevelOf(levelText.trimmed());
}

LoginCheck VerifyLogin(db::Database &systemDb, const QString &user, const QString &password)
{
    LoginCheck result;
    db::Query q(systemDb, QStringLiteral("SELECT UserLogin, UserLevel, Password FROM SYSTEMA WHERE UserLogin = :User"));
    q.setParam(QStringLiteral("User"), user);
    q.open();
    // The column's collation may ignore letter case; the name must match as typed.
    bool found = false;
    for (q.first(); !q.eof(); q.next()) {
        if (q.field(SYSTEMA::UserLogin).asString() == user) {
            found = true;
            break;
        }
    }
    if (!found)
        return result;
    // Kept in a variable because the UPDATE still needs the old value after the query is closed.
    const QString stored = q.field(SYSTEMA::Password).asString();
    const PasswordMatch match = CheckUserPassword(password, stored);
    if (match == PasswordMatch::Wrong)
        return result;
    // Reached only after a match, so a failed login returns the default result: valid is false and
    // the texts are empty.
    result.valid = true;
    result.user = user.left(kUserWidth);
    result.levelText = q.field(SYSTEMA::UserLevel).asString().left(kLevelWidth);
    // Taken from the cut text, so that both agree: a stored "12345" is read as "1234".
    result.level = UserLevelNumber(result.levelText);
    q.close();
    if (match == PasswordMatch::RightButOutdated) {
        const QString hash = HashUserPassword(password);
        // Only the value that was checked is replaced: a password changed meanwhile stays.
        if (!hash.isEmpty())
            systemDb.execute(QStringLiteral("UPDATE SYSTEMA SET Password = :Hash WHERE UserLogin = :User AND "
                                            "Password = :Old"),
                             {{QStringLiteral("Hash"), hash}, {QStringLiteral("User"), user},
                              {QStringLiteral("Old"), stored}});
    }
    return result;
}
