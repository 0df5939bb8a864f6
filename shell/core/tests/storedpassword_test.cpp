#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/secret/secret.h"
#include "shell/core/storedpassword.h"
#include "testsupport/support/tempdir.h"

namespace {

QString codes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int c : list)
        b.append(char(c));
    return QString::fromLatin1(b);  // the three codes below are the same in Windows-1252
}

class StoredPassword : public ::testing::Test
{
protected:
    void SetUp() override { secret::setKeyFile(dir.file("key/user.key")); }
    void TearDown() override { secret::setKeyFile({}); }
    testsupport::TempDir dir;
};

} // namespace

TEST(Scramble, OldFormRoundTripsForPlainText)
{
    EXPECT_EQ(ScrambleText("abc"), codes({193, 195, 197}));
    EXPECT_EQ(UnscrambleText(codes({193, 195, 197})), "abc");
    QString ascii;
    for (int c = 1; c <= 127; ++c)
        ascii += QChar(c);
    EXPECT_EQ(UnscrambleText(ScrambleText(ascii)), ascii);
    // Code 128 (the euro sign in Windows-1252) comes back too; 129 and up do not.
    EXPECT_EQ(UnscrambleText(ScrambleText(QString::fromUtf8("€"))), QString::fromUtf8("€"));
}

TEST_F(StoredPassword, OldScrambledValueIsReadAndGoesProtectedOnNextSave)
{
    // An old file: the scrambled bytes of "s3cret" in Windows-1252.
    QByteArray old = "[SMTP]\r\nPassword=";
    for (char c : QByteArray("s3cret"))
        old.append(char((2 * static_cast<unsigned char>(c) - 1) & 0xFF));
    old += "\r\n";
    config::IniFile ini(dir.write("PELKW.INI", old));
    EXPECT_EQ(ReadStoredPassword(ini, "SMTP", "Password"), "s3cret");

    ASSERT_TRUE(WriteStoredPassword(ini, "SMTP", "Password", ReadStoredPassword(ini, "SMTP", "Password")));
    const QString stored = ini.readString("SMTP", "Password");
    EXPECT_TRUE(stored.startsWith("@P1:")) << stored.toStdString();
    EXPECT_FALSE(dir.read("PELKW.INI").contains("s3cret"));
    EXPECT_EQ(ReadStoredPassword(ini, "SMTP", "Password"), "s3cret");
}

TEST_F(StoredPassword, ProtectedValueRoundTripsAnyText)
{
    config::IniFile ini(dir.file("PELKW.INI"));
    for (const QString &pw : {QString("p@ss=word;[x]"), QString::fromUtf8("Ωμέγα"), QString()}) {
        SCOPED_TRACE(pw.toStdString());
        ASSERT_TRUE(WriteStoredPassword(ini, "VYK", "ArchivePassword", pw));
        EXPECT_EQ(ReadStoredPassword(ini, "VYK", "ArchivePassword"), pw);
    }
}

TEST_F(StoredPassword, MissingKeyOrForeignValueReadsEmpty)
{
    config::IniFile ini(dir.file("PELKW.INI"));
    bool unreadable = true;
    EXPECT_EQ(ReadStoredPassword(ini, "VYK", "Password", &unreadable), "");
    EXPECT_FALSE(unreadable) << "a missing password is simply not set";
    ASSERT_TRUE(WriteStoredPassword(ini, "VYK", "Password", "secret"));
    EXPECT_EQ(ReadStoredPassword(ini, "VYK", "Password", &unreadable), "secret");
    EXPECT_FALSE(unreadable);
    // Another user's key (or another machine) cannot read it, and nothing half-decoded comes out;
    // the caller learns that it is there but unreadable.
    secret::setKeyFile(dir.file("other/user.key"));
    EXPECT_EQ(ReadStoredPassword(ini, "VYK", "Password", &unreadable), "");
    EXPECT_TRUE(unreadable);
    // A damaged value is not taken for an old scrambled one.
    ini.writeString("VYK", "Password", "@P1:not base64!");
    EXPECT_EQ(ReadStoredPassword(ini, "VYK", "Password", &unreadable), "");
    EXPECT_TRUE(unreadable);
}

TEST_F(StoredPassword, NoKeyMeansNothingWrittenInTheClear)
{
    config::IniFile ini(dir.write("PELKW.INI", "[VYK]\r\nPassword=old\r\n"));
    dir.write("plainfile", "x");
    secret::setKeyFile(dir.file("plainfile/user.key"));
    EXPECT_FALSE(WriteStoredPassword(ini, "VYK", "Password", "new-secret"));
    EXPECT_EQ(ini.readString("VYK", "Password"), "old");
}
