/*
 * Checks the protection of stored secrets against real key files in a temporary folder and against
 * a key service held in memory. The code under test keeps its key file, its store and the key it
 * got from a store in globals, so the fixtures set these before each test and reset them
 * afterwards. Naming a key file also keeps the desktop's own service out of use. Setting a store,
 * even the same one again, drops the remembered key, and the tests use that to act out a new run
 * of the program.
 */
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
    // The "keys" folder does not exist yet; the first protect() has to make it along with the key.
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
    // Flips one bit in each byte in turn. The blob has 35 bytes: one for the version, 12 of nonce,
    // 6 of encrypted text and 16 of tag. A wrong version is refused at once, and any other change
    // makes the tag check fail.
    for (qsizetype i = 0; i < blob.size(); ++i) {
        QByteArray bad = blob;
        bad[i] = char(bad[i] ^ 0x01);
        SCOPED_TRACE(i);
        EXPECT_FALSE(secret::unprotect(bad));
    }
    // Ten bytes are fewer than the 29 that version, nonce and tag take up even for an empty text.
    EXPECT_FALSE(secret::unprotect(blob.left(10)));
    EXPECT_FALSE(secret::unprotect({}));

    // Under another user's key (another key file) the value cannot be read.
    secret::setKeyFile(dir.file("other/user.key"));
    // Makes the second key, so that the refusal below comes from a wrong key and not from a
    // missing one.
    ASSERT_TRUE(secret::protect("x"));
    EXPECT_FALSE(secret::unprotect(blob));
}

TEST_F(SecretTest, MissingKeyIsNotMadeToRead)
{
    const QByteArray blob = *secret::protect("secret");
    QFile::remove(dir.file("keys/user.key"));
    // Reading asks for the key without leave to create one, since a new key could not open an old
    // value anyway.
    EXPECT_FALSE(secret::unprotect(blob));
    EXPECT_FALSE(QFile::exists(dir.file("keys/user.key")));
}

TEST_F(SecretTest, KeyFileOpenToOthersIsClosedToThem)
{
    const QByteArray blob = *secret::protect("secret");
    const QByteArray path = QFile::encodeName(dir.file("keys/user.key"));
    ASSERT_EQ(::chmod(path.constData(), 0644), 0);
    // The value is still read: loadKey narrows the file's mode first and then takes the key from
    // it.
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
    // Protecting must not make a new key either: a link under the key's name counts as a file that
    // is there.
    EXPECT_FALSE(secret::protect("x"));
    QFile::remove(dir.file("keys/user.key"));
    ASSERT_TRUE(QFile::rename(dir.file("keys/real.key"), dir.file("keys/user.key")));
    // Only root can give a file away, so an ordinary run ends before this part. Root could read
    // the file whoever owns it, so the refusal comes from the comparison of owners alone.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        EXPECT_FALSE(secret::unprotect(blob));
    }
}

TEST_F(SecretTest, FolderThatCannotBeMadeGivesNoProtection)
{
    // A plain file stands where the key's folder would have to be, so the folder cannot be made,
    // not even by root.
    dir.write("plainfile", "x");
    secret::setKeyFile(dir.file("plainfile/user.key"));
    EXPECT_FALSE(secret::protect("x"));
}

namespace {

// A secret service of the test's own.
class FakeKeyStore : public secret::KeyStore
{
public:
    Read read(QByteArray &key) override
    {
        // Counts every request, including those that find no service or no key.
        ++reads;
        if (!available)
            return Read::Unavailable;
        if (stored.isEmpty())
            return Read::NotFound;
        key = stored;
        return Read::Found;
    }
    bool write(const QByteArray &key) override
    {
        if (!available || refusesWrites)
            return false;
        stored = key;
        return true;
    }
    bool available = true;
    bool refusesWrites = false;
    QByteArray stored;
    int reads = 0;
};

// Sets a store on top of the key file, and the store then takes precedence while the file remains
// the fallback. TearDown takes the store away first, because the code under test holds only a bare
// pointer to this member.
class SecretServiceTest : public SecretTest
{
protected:
    void SetUp() override
    {
        SecretTest::SetUp();
        secret::setKeyStore(&service);
    }
    void TearDown() override
    {
        secret::setKeyStore(nullptr);
        SecretTest::TearDown();
    }
    QString keyFile() const { return dir.file("keys/user.key"); }
    FakeKeyStore service;
};

} // namespace

TEST_F(SecretServiceTest, KeyLivesInTheServiceAndNoFileIsMade)
{
    const auto blob = secret::protect("hunter2");
    ASSERT_TRUE(blob);
    EXPECT_EQ(service.stored.size(), 32);
    EXPECT_FALSE(QFile::exists(keyFile()));
    EXPECT_EQ(secret::unprotect(*blob), QByteArray("hunter2"));
    // Asked once a run: a service that must be unlocked asks the user once.
    EXPECT_EQ(service.reads, 1);

    // The next run reads it from the service.
    secret::setKeyStore(&service);
    EXPECT_EQ(secret::unprotect(*blob), QByteArray("hunter2"));
    EXPECT_FALSE(QFile::exists(keyFile()));
}

TEST_F(SecretServiceTest, KeyFileOfEarlierRunsMovesIntoTheServiceOnFirstUse)
{
    secret::setKeyStore(nullptr); // the file alone, as on a machine without the service
    const QByteArray blob = *secret::protect("hunter2");
    QFile f(keyFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray fileKey = f.readAll();
    f.close();

    secret::setKeyStore(&service);
    // Reading alone is enough to move the key: the service answers that it has none, and the
    // file's key is handed to it.
    EXPECT_EQ(secret::unprotect(blob), QByteArray("hunter2"));
    EXPECT_EQ(service.stored, fileKey);
    EXPECT_FALSE(QFile::exists(keyFile())) << "the key was copied, not moved";

    // Values protected before and after the move read alike.
    const QByteArray after = *secret::protect("after");
    secret::setKeyStore(&service);
    // With the remembered key dropped and the file gone, the key can now come only from the
    // service.
    EXPECT_EQ(secret::unprotect(blob), QByteArray("hunter2"));
    EXPECT_EQ(secret::unprotect(after), QByteArray("after"));
}

TEST_F(SecretServiceTest, WithoutAServiceTheFileKeepsTheKey)
{
    struct Case
    {
        const char *name;
        bool available, refusesWrites;
    };
    const Case cases[] = {{"no service runs", false, false}, {"the service refuses the key", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(keyFile());
        service = FakeKeyStore();
        service.available = c.available;
        service.refusesWrites = c.refusesWrites;
        // Also clears the note that the service is unavailable, left by the case before. Without
        // this the second case would go straight to the file and never offer the service a key.
        secret::setKeyStore(&service);
        const auto blob = secret::protect("hunter2");
        ASSERT_TRUE(blob);
        EXPECT_TRUE(QFile::exists(keyFile()));
        EXPECT_TRUE(service.stored.isEmpty());
        EXPECT_EQ(secret::unprotect(*blob), QByteArray("hunter2"));
    }
    // An existing file whose key the service will not take stays where it is.
    secret::setKeyStore(&service);
    // The service still refuses writes here, so the key is loaded from the file, offered in vain
    // and used all the same.
    const QByteArray blob = *secret::protect("kept");
    EXPECT_TRUE(QFile::exists(keyFile()));
    EXPECT_EQ(secret::unprotect(blob), QByteArray("kept"));
}

TEST(DesktopKeyStore, NoServiceRunningIsToldApartFromAMissingKey)
{
    // The test main points the session bus nowhere, as on a headless machine.
    QByteArray key;
    // The difference matters to the caller: Unavailable sends it to the key file, while NotFound
    // makes it offer the service a key.
    EXPECT_EQ(secret::desktopKeyStore().read(key), secret::KeyStore::Read::Unavailable);
    EXPECT_FALSE(secret::desktopKeyStore().write(QByteArray(32, 'k')));
}
