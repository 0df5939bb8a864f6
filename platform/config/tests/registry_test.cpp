/*
 * Checks config::Registry against store files in temporary folders. Values go in through
 * Windows-style key paths and come back through other spellings or a second Registry on the same
 * file. The failure tests give it a store that cannot be created or parsed, and the mode tests
 * look at the file permissions it leaves. The default store is checked by its path alone and is
 * not opened.
 */
#include <gtest/gtest.h>

#include "platform/config/registry.h"
#include "testsupport/support/filemode.h"
#include "testsupport/support/tempdir.h"

using config::Registry;

TEST(Registry, KeysAndValuesPersistUnderWindowsKeyPaths)
{
    // The inner block destroys the first Registry before the second opens the file, so the later
    // answers come from the store.
    testsupport::TempDir dir;
    {
        Registry reg(dir.file("reg.ini"));
        EXPECT_FALSE(reg.keyExists("Software\\Pelkw7\\Initialize"));
        ASSERT_TRUE(reg.createKey("Software\\Pelkw7\\Initialize"));
        // Nothing was written to this key itself; it exists because it has a sub-key. The new key
        // below it holds only the marker, which valueNames() leaves out.
        EXPECT_TRUE(reg.keyExists("Software\\Pelkw7"));
        EXPECT_TRUE(reg.valueNames("Software\\Pelkw7\\Initialize").isEmpty());
        ASSERT_TRUE(reg.writeInteger("Software\\Pelkw7\\Initialize", "Method", 5));
    }
    Registry reg(dir.file("reg.ini"));
    EXPECT_TRUE(reg.keyExists("SOFTWARE\\pelkw7\\initialize"));
    EXPECT_EQ(reg.readInteger("software\\PELKW7\\Initialize", "method"), 5);
    EXPECT_EQ(reg.valueNames("Software\\Pelkw7\\Initialize"), QStringList{"Method"});
    EXPECT_EQ(reg.subKeys("Software\\Pelkw7"), QStringList{"Initialize"});
    // Writing with another spelling changes the one value, it does not add a second.
    ASSERT_TRUE(reg.writeInteger("software\\pelkw7\\initialize", "METHOD", 2));
    EXPECT_EQ(reg.valueNames("Software\\Pelkw7\\Initialize"), QStringList{"Method"});
    EXPECT_EQ(reg.readInteger("Software\\Pelkw7\\Initialize", "Method"), 2);
}

TEST(Registry, MissingOrNonIntegerValueIsUnreadable)
{
    testsupport::TempDir dir;
    Registry reg(dir.file("reg.ini"));
    // Tests whether the optional holds a value; a stored 0 would count as present.
    EXPECT_FALSE(reg.readInteger("Software\\Pelkw7\\Initialize", "Method"));
    ASSERT_TRUE(reg.writeString("Software\\Pelkw7\\Initialize", "Method", "abc"));
    EXPECT_FALSE(reg.readInteger("Software\\Pelkw7\\Initialize", "Method"));
    EXPECT_EQ(reg.readString("Software\\Pelkw7\\Initialize", "Method"), "abc");
}

TEST(Registry, DeletedValueLeavesKeyAndDeletedKeyTakesItsValues)
{
    testsupport::TempDir dir;
    Registry reg(dir.file("reg.ini"));
    ASSERT_TRUE(reg.writeInteger("Software\\Pelkw7\\MainWindow", "Left", 10));
    // Left was the only value, so deleteValue() puts the marker in its place and the key goes on
    // existing.
    ASSERT_TRUE(reg.deleteValue("Software\\Pelkw7\\MainWindow", "left"));
    EXPECT_FALSE(reg.valueExists("Software\\Pelkw7\\MainWindow", "Left"));
    EXPECT_TRUE(reg.keyExists("Software\\Pelkw7\\MainWindow"));
    ASSERT_TRUE(reg.writeInteger("Software\\Pelkw7\\MainWindow\\Sub", "X", 1));
    // Removing the group takes Sub with it. MainWindow was all that Software/Pelkw7 held, so the
    // marker is written there to keep the parent alive.
    ASSERT_TRUE(reg.deleteKey("Software\\Pelkw7\\MainWindow"));
    EXPECT_FALSE(reg.keyExists("Software\\Pelkw7\\MainWindow\\Sub"));
    EXPECT_TRUE(reg.keyExists("Software\\Pelkw7"));
}

// canWrite() refuses before setValue() is reached, so QSettings has no pending change that the
// later reads could report.
TEST(Registry, StoreThatCannotBeWrittenFailsAndKeepsNothing)
{
    testsupport::TempDir dir;
    dir.write("plainfile", "x");
    Registry reg(dir.file("plainfile/reg.ini"));
    EXPECT_FALSE(reg.createKey("Software\\Pelkw7"));
    EXPECT_FALSE(reg.keyExists("Software\\Pelkw7"));
    EXPECT_FALSE(reg.writeInteger("Software\\Pelkw7\\Initialize", "Method", 1));
    EXPECT_FALSE(reg.readInteger("Software\\Pelkw7\\Initialize", "Method"));
}

TEST(Registry, DefaultStoreLiesInThePrivateConfigFolder)
{
    EXPECT_TRUE(Registry::defaultStoreFile().startsWith(QDir::homePath())) << Registry::defaultStoreFile().toStdString();
    // The folder name comes from os::programName(), so this line also depends on that name.
    EXPECT_TRUE(Registry::defaultStoreFile().endsWith("Pelkw7/registry.ini"));
}

TEST(Registry, NewStoreIsTheUsersAloneAndAnExistingOneKeepsItsMode)
{
    testsupport::UsualUmask umask;
    testsupport::TempDir dir;
    {
        Registry reg(dir.file("Pelkw7/registry.ini"));
        ASSERT_TRUE(reg.writeInteger("Software\\Pelkw7\\Initialize", "Method", 1));
    }
    // The folder is missing at first; canWrite() makes it and an empty store before QSettings
    // writes, which then keeps the mode it finds.
    EXPECT_EQ(testsupport::modeOf(dir.file("Pelkw7")), 0700);
    EXPECT_EQ(testsupport::modeOf(dir.file("Pelkw7/registry.ini")), 0600);

    testsupport::setMode(dir.file("Pelkw7/registry.ini"), 0644);
    Registry reg(dir.file("Pelkw7/registry.ini"));
    ASSERT_TRUE(reg.writeInteger("Software\\Pelkw7\\Initialize", "Method", 2));
    EXPECT_EQ(testsupport::modeOf(dir.file("Pelkw7/registry.ini")), 0644);
}

TEST(Registry, DamagedStoreIsKeptBesideBeforeANewOneIsWritten)
{
    testsupport::TempDir dir;
    // The second header lacks its closing bracket, which QSettings reports as a format error.
    const QByteArray damaged = "[Software\\Pelkw7\\Initialize]\nMethod=3\n[Software\\Pelkw7\nWidth=640\n";
    dir.write("registry.ini", damaged);
    // The first name is taken, so keepDamagedStore() moves on to ".damaged2" and leaves this file
    // alone.
    dir.write("registry.ini.damaged", "kept from an earlier time");
    {
        Registry reg(dir.file("registry.ini"));
        EXPECT_FALSE(reg.isReadable());
        ASSERT_TRUE(reg.writeInteger("Software\\Pelkw7\\MainWindow", "Width", 800));
        EXPECT_TRUE(reg.isReadable());
    }
    // The store was renamed, not rewritten, so its bytes are unchanged.
    EXPECT_EQ(dir.read("registry.ini.damaged2"), damaged);
    EXPECT_EQ(dir.read("registry.ini.damaged"), "kept from an earlier time");
    Registry reg(dir.file("registry.ini"));
    EXPECT_TRUE(reg.isReadable());
    EXPECT_EQ(reg.readInteger("Software\\Pelkw7\\MainWindow", "Width"), 800);
}
