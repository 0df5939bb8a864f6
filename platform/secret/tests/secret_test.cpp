#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <gtest/gtest.h>

#include "platform/secret/secret.h"
#include "testsupport/support/tempdir.h"

namespace {

class SecretTest : public ::testing::Test
{
protected:
    void SetUp() override { secret::setKeyFile(dir.file("keys/user.key")); }
    void TearDown() override { secret::setKeyFile({}); }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(SecretTest, RoundTripMakesKeyFileForItsOwnerAlone)
{
    const auto blob = secret::protect("hunter2 ünïcode");
    ASSERT_TRUE(blob);
    EXPECT_FALSE(blob->contains("hunter2"));
    EXPECT_EQ(secret::unprotect(*blob), QByteArray("hunter2 ünïcode"));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("keys/user.key")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // The same text protects differently each time (a fresh nonce), so equal passwords do not show.
    EXPECT_NE(*secret::protect("same"), *secret::protect("same"));
}

TEST_F(SecretTest, AlteredOrForeignValueIsRefused)
{
    const QByteArray blob = *secret::protect("secret");
    for (qsizetype i = 0; i < blob.size(); ++i) {
        QByteArray bad = blob;
        bad[i] = char(bad[i] ^ 0x01);
        SCOPED_TRACE(i);
        EXPECT_FALSE(secret::unprotect(bad));
    }
    EXPECT_FALSE(secret::unprotect(blob.left(10)));
    EXPECT_FALSE(secret::unprotect({}));

    // Under another user's key (another key file) the value cannot be read.
    secret::setKeyFile(dir.file("other/user.key"));
    ASSERT_TRUE(secret::protect("x"));
    EXPECT_FALSE(secret::unprotect(blob));
}

TEST_F(SecretTest, MissingKeyIsNotMadeToRead)
{
    const QByteArray blob = *secret::protect("secret");
    QFile::remove(dir.file("keys/user.key"));
    EXPECT_FALSE(secret::unprotect(blob));
    EXPECT_FALSE(QFile::exists(dir.file("keys/user.key")));
}

TEST_F(SecretTest, KeyFileOpenToOthersIsClosedToThem)
{
    const QByteArray blob = *secret::protect("secret");
    const QByteArray path = QFile::encodeName(dir.file("keys/user.key"));
    ASSERT_EQ(::chmod(path.constData(), 0644), 0);
    EXPECT_EQ(secret::unprotect(blob), QByteArray("secret"));
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SecretTest, KeyFileOfAnotherUserOrLinkIsRefused)
{
    const QByteArray blob = *secret::protect("secret");
    const QByteArray path = QFile::encodeName(dir.file("keys/user.key"));
    // A link planted in place of the key file is not followed.
    ASSERT_TRUE(QFile::rename(dir.file("keys/user.key"), dir.file("keys/real.key")));
    ASSERT_TRUE(QFile::link(dir.file("keys/real.key"), dir.file("keys/user.key")));
    EXPECT_FALSE(secret::unprotect(blob));
    EXPECT_FALSE(secret::protect("x"));
    QFile::remove(dir.file("keys/user.key"));
    ASSERT_TRUE(QFile::rename(dir.file("keys/real.key"), dir.file("keys/user.key")));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        EXPECT_FALSE(secret::unprotect(blob));
    }
}

TEST_F(SecretTest, FolderThatCannotBeMadeGivesNoProtection)
{
    dir.write("plainfile", "x");
    secret::setKeyFile(dir.file("plainfile/user.key"));
    EXPECT_FALSE(secret::protect("x"));
}
