/*
 * Checks the conversion of stored Windows paths to local ones and back, the joining of paths, the
 * program folder and the lookup of mount points. The drive-letter root and the program folder are
 * settings of the whole process, so a test that changes one must put it back before the next test
 * runs. The mount tests use a table written for them as well as the real one.
 */
#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/os/mounts.h"
#include "platform/os/paths.h"
#include "testsupport/support/tempdir.h"

namespace {

// Points drive letters at a fresh folder for one test.
class DriveRoot
{
public:
    explicit DriveRoot(const QString &root) { os::setDriveLetterRoot(root); }
    // Resetting in the destructor also covers a test that returns early on a failed ASSERT;
    // DriveLettersMeanHomeUnlessSet needs the root unset.
    ~DriveRoot() { os::setDriveLetterRoot({}); }
};

} // namespace

TEST(WindowsPaths, StoredPathsBecomeLocalPaths)
{
    testsupport::TempDir dir;
    const QString root = dir.path();
    // Declared after `dir`, so the root is reset before the folder object is destroyed.
    DriveRoot drive(root);
    // Any drive letter, and a single leading backslash, leads to the same root, so "C:\Q" and
    // "D:\Q" would be one folder. The base is used for relative paths alone, and blanks around the
    // path are dropped.
    struct
    {
        const char *name;
        QString stored;
        QString base;
        QString expected;
    } cases[] = {
        {"default folder under C:", "C:\\QUORVIN7\\PELKW.INI", {}, root + "/QUORVIN7/PELKW.INI"},
        {"lower-case drive, final backslash", "c:\\QUORVIN7\\", {}, root + "/QUORVIN7"},
        {"drive root", "C:\\", {}, root},
        {"another drive letter", "D:\\Users\\jdoe", {}, root + "/Users/jdoe"},
        {"root of the current drive", "\\QUORVIN7", {}, root + "/QUORVIN7"},
        {"relative stays relative", "data\\clients.abs", {}, "data/clients.abs"},
        {"relative with base", "data\\clients.abs", "/opt/q", "/opt/q/data/clients.abs"},
        {"local path kept", "/srv/quorvin/", {}, "/srv/quorvin"},
        {"share not mounted", "\\\\server\\share\\q", {}, "//server/share/q"},
        {"blanks around", "  C:\\Q  ", {}, root + "/Q"},
        {"empty", "", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os::toLocalPath(c.stored, c.base), c.expected);
    }
}

TEST(WindowsPaths, ExistingFilesAreFoundWhateverTheirLetterCase)
{
    testsupport::TempDir dir;
    DriveRoot drive(dir.path());
    // The folder and the file both differ in case from the path asked for, so the match must
    // succeed at each level.
    dir.write("Quorvin7/pelkw.ini", "x");
    EXPECT_EQ(os::toLocalPath("C:\\QUORVIN7\\PELKW.INI"), dir.path() + "/Quorvin7/pelkw.ini");
    // A file not there yet keeps its spelling below the folder that matched.
    EXPECT_EQ(os::toLocalPath("C:\\QUORVIN7\\New\\A.INI"), dir.path() + "/Quorvin7/New/A.INI");
}

TEST(WindowsPaths, LocalPathsGoBackToStoredForm)
{
    testsupport::TempDir dir;
    DriveRoot drive(dir.path());
    struct
    {
        QString local;
        QString stored;
    } cases[] = {
        {dir.path() + "/QUORVIN7/PELKW.INI", "C:\\QUORVIN7\\PELKW.INI"},
        {dir.path(), "C:\\"},
        {"/srv/quorvin", "/srv/quorvin"},
        {"data/x.abs", "data\\x.abs"},
        {"C:\\ALREADY", "C:\\ALREADY"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.local.toStdString());
        EXPECT_EQ(os::toStoredPath(c.local), c.stored);
        // Both sides go through toLocalPath because a row may start in the stored form already:
        // "C:\ALREADY" is compared by the local path it leads to.
        EXPECT_EQ(os::toLocalPath(os::toStoredPath(c.local)), os::toLocalPath(c.local));
    }
    // A folder that merely starts like the root is not under it.
    EXPECT_EQ(os::toStoredPath(dir.path() + "x/a"), dir.path() + "x/a");
}

TEST(WindowsPaths, DriveLettersMeanHomeUnlessSet)
{
    EXPECT_EQ(os::driveLetterRoot(), os::homeFolder());
    EXPECT_EQ(os::toLocalPath("C:\\QUORVIN7"), os::homeFolder() + "/QUORVIN7");
}

TEST(WindowsPaths, JoinUsesOneSeparator)
{
    // Only the slash counts as a separator here: a backslash inside a name is kept, as in "a/b\c".
    // One slash remains whichever side brought it, and an empty part adds none.
    struct
    {
        QString folder, name, expected;
    } cases[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"}, {"/", "b", "/b"},
        {"", "b", "b"},      {"/a", "", "/a"},     {"a", "b\\c", "a/b\\c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.folder + "|" + c.name).toStdString());
        EXPECT_EQ(os::joinPath(c.folder, c.name), c.expected);
    }
    EXPECT_EQ(os::withoutTrailingSeparator("/a/b//"), "/a/b");
    EXPECT_EQ(os::withoutTrailingSeparator("/"), "/");
    // The final backslash is not a local separator, so it stays.
    EXPECT_EQ(os::withoutTrailingSeparator("C:\\"), "C:\\");
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessSet)
{
    EXPECT_EQ(os::programFolder(), QCoreApplication::applicationDirPath());
    os::setProgramFolder("/opt/quorvin/");
    EXPECT_EQ(os::programFolder(), "/opt/quorvin");
    // Without this, tests that run later in the same process would still see "/opt/quorvin".
    os::setProgramFolder({});
    EXPECT_EQ(os::programFolder(), QCoreApplication::applicationDirPath());
}

TEST(Mounts, PathBelongsToTheLongestMountPointThatHoldsIt)
{
    testsupport::TempDir dir;
    // The blank matters: the mount table writes it as "\040", and the lookup must decode it to
    // find the path.
    const QString stick = dir.path() + "/my stick";
    QDir().mkpath(stick + "/QUORVIN7");
    // This name begins with the whole of "my stick", so comparing plain text without regard to
    // folder borders would place it on the stick.
    QDir().mkpath(dir.path() + "/my stickers");
    QString escaped = stick;
    escaped.replace(" ", "\\040");
    // The rows have one, none and two optional fields before the "-", so the type and the source
    // have no fixed column and must be counted from that mark.
    const QString info = dir.write(
        "mountinfo",
        ("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
         "40 22 0:35 / /proc rw - proc proc rw\n"
         "95 22 8:17 / " + escaped + " rw,nosuid shared:50 master:3 - vfat /dev/sdb1 rw\n")
            .toUtf8());
    // The file is never made; the table alone decides. Both "/" and the stick hold this path, and
    // the longer mount point wins.
    const auto onStick = os::mountEntryOf(stick + "/QUORVIN7/STARTUP.INI", info);
    ASSERT_TRUE(onStick);
    EXPECT_EQ(onStick->mountPoint, stick);
    EXPECT_EQ(onStick->source, "/dev/sdb1");
    EXPECT_EQ(onStick->fsType, "vfat");
    EXPECT_EQ(onStick->major, 8u);
    EXPECT_EQ(onStick->minor, 17u);
    const auto beside = os::mountEntryOf(dir.path() + "/my stickers/x", info);
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->mountPoint, "/");
}

TEST(Mounts, RealMountTableKnowsProc)
{
    EXPECT_EQ(os::mountPointOf("/proc/self/status"), "/proc");
    // A path that does not exist yet is answered by the closest folder above it that does.
    EXPECT_FALSE(os::mountPointOf(QDir::homePath() + "/not/there/yet").isEmpty());
}
