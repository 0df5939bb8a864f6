// Password hashes: what is stored can verify the password and nothing else.

#include <gtest/gtest.h>

#include "platform/secret/passwordhash.h"

TEST(PasswordHash, StoredFormVerifiesOnlyItsOwnPassword)
{
    const QString stored = secret::hashPassword("Correct Horse");
    ASSERT_TRUE(secret::isPasswordHash(stored));
    // The count is written out here, so a change of kPasswordHashIterations has to be made in this
    // line too.
    EXPECT_TRUE(stored.startsWith("$pbkdf2-sha256$600000$"));
    EXPECT_FALSE(secret::isPasswordHashOutdated(stored));
    EXPECT_FALSE(stored.contains("Correct Horse"));
    EXPECT_TRUE(secret::verifyPassword("Correct Horse", stored));
    // Differences in letter case, a trailing space, an empty text and a mere beginning must each
    // be refused.
    for (const char *other : {"correct horse", "Correct Horse ", "", "Correct"})
        EXPECT_FALSE(secret::verifyPassword(other, stored)) << other;
    // A fresh salt each time: the same password never gives the same stored value.
    const QString again = secret::hashPassword("Correct Horse");
    EXPECT_NE(again, stored);
    EXPECT_TRUE(secret::verifyPassword("Correct Horse", again));
    // Passwords beyond Latin-1.
    const QString euro = secret::hashPassword(QString::fromUtf8("pr\xc3\xbc" "f\xe2\x82\xac"));
    // The literal is in two pieces because the f would otherwise be read as a further digit of the
    // hex escape before it.
    EXPECT_TRUE(secret::verifyPassword(QString::fromUtf8("pr\xc3\xbc" "f\xe2\x82\xac"), euro));
}

TEST(PasswordHash, MalformedValuesNeverMatch)
{
    const QString good = secret::hashPassword("pw");
    // The leading dollar sign makes parts[0] empty, so parts[3] is the salt and parts[4] the hash.
    const QStringList parts = good.split('$');
    // The counts 0 and 99999999 fall outside the accepted 1 to 10,000,000, "AAAA" decodes to three
    // bytes where a hash has 32, and the appended "$extra" makes six parts instead of five.
    const QString cases[] = {
        "",
        "pw",
        "$pbkdf2-sha256$",
        "$pbkdf2-sha256$x$AAAA$AAAA",
        "$pbkdf2-sha256$0$" + parts[3] + "$" + parts[4],
        "$pbkdf2-sha256$99999999$" + parts[3] + "$" + parts[4],
        "$pbkdf2-sha256$200000$$" + parts[4],
        "$pbkdf2-sha256$200000$" + parts[3] + "$AAAA",
        "$pbkdf2-sha1$200000$" + parts[3] + "$" + parts[4],
        good + "$extra",
    };
    for (const QString &c : cases)
        EXPECT_FALSE(secret::verifyPassword("pw", c)) << c.toStdString();
    EXPECT_FALSE(secret::isPasswordHash("pw"));
    // The scheme alone is not enough: the dollar sign after it belongs to the prefix.
    EXPECT_FALSE(secret::isPasswordHash("$pbkdf2-sha256"));
}

TEST(PasswordHash, HashesOfFewerRoundsStillVerifyAndAreOutdated)
{
    const QString old = secret::hashPassword("pw", 200000);
    ASSERT_TRUE(old.startsWith("$pbkdf2-sha256$200000$"));
    EXPECT_TRUE(secret::verifyPassword("pw", old));
    EXPECT_TRUE(secret::isPasswordHashOutdated(old));
    // The last value has the right prefix but no readable count, so it is not called outdated.
    for (const QString &notOutdated : {QStringLiteral("pw"), QString(), QStringLiteral("$pbkdf2-sha256$x$AAAA$AAAA")})
        EXPECT_FALSE(secret::isPasswordHashOutdated(notOutdated)) << notOutdated.toStdString();
}
