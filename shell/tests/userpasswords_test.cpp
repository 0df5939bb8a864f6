// User passwords and levels of the System database.

#include <gtest/gtest.h>

#include "platform/secret/passwordhash.h"
#include "shell/userpasswords.h"

// Runs two tables of cases against the user password check and the reading of user levels. A
// password may be stored as a hash or as plain text, and the check tells a right password that
// should be stored anew from one that is simply right.
TEST(UserPasswords, TypedPasswordAgainstEachStoredForm)
{
    const QString hash = HashUserPassword("Secret1");
    // The same password hashed with 200000 rounds, fewer than HashUserPassword uses, so a match
    // counts as outdated.
    const QString fewerRounds = secret::hashPassword("Secret1", 200000);
    struct Case
    {
        const char *name;
        QString typed;
        QString stored;
        PasswordMatch expected;
    };
    // Upper and lower case and trailing blanks count in both forms. A stored hash typed in as the
    // password is wrong: it must not be compared as if it were plain text.
    const Case cases[] = {
        {"hash, right", "Secret1", hash, PasswordMatch::Right},
        {"hash, other case", "secret1", hash, PasswordMatch::Wrong},
        {"hash typed as the password", hash, hash, PasswordMatch::Wrong},
        {"hash of fewer rounds, right", "Secret1", fewerRounds, PasswordMatch::RightButOutdated},
        {"hash of fewer rounds, wrong", "secret1", fewerRounds, PasswordMatch::Wrong},
        {"plain, right", "Secret1", "Secret1", PasswordMatch::RightButOutdated},
        {"plain, other case", "SECRET1", "Secret1", PasswordMatch::Wrong},
        {"plain, trailing blank", "Secret1 ", "Secret1", PasswordMatch::Wrong},
        {"plain, empty password", "", "", PasswordMatch::RightButOutdated},
        {"plain, empty typed", "", "Secret1", PasswordMatch::Wrong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckUserPassword(c.typed, c.stored), c.expected);
    }
}

TEST(UserPasswords, LevelTextThatIsNoNumberIs999)
{
    // The whole text has to be a number: "10a" gives 999 and not 10. A leading blank is accepted,
    // and -1 comes back as it is.
    const std::pair<const char *, int> cases[] = {{"0", 0}, {"10", 10}, {"99", 99}, {"100", 100}, {"10a", 999},
                                                  {"", 999},  {"abc", 999}, {" 5", 5}, {"-1", -1}};
    for (const auto &[text, level] : cases)
        EXPECT_EQ(UserLevelNumber(text), level) << text;
}
