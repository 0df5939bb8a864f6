/*
 * Tests the zip reader and writer against real files in a temporary folder that each test makes
 * for itself. Most tests build an archive with ZipWriter, reopen it with ZipReader and check
 * either the extracted bytes or the kind of ArchiveError thrown. The failure tests also look at
 * the disk afterwards, since a refused or broken extraction must leave nothing new behind. One
 * test reads an archive made by the zip command instead.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "platform/archive/ziparchive.h"
#include "testsupport/support/tempdir.h"

using archive::ArchiveError;
using archive::Encryption;
using archive::ErrorKind;
using archive::ZipReader;
using archive::ZipWriter;

namespace {

// Runs `f` and returns the kind of the ArchiveError it throws; fails the test when none is thrown.
template <typename F>
ErrorKind errorKindOf(F &&f)
{
    // Catches ArchiveError only; an exception of another type passes through and fails the test in
    // the framework.
    try {
        f();
    } catch (const ArchiveError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no ArchiveError thrown";
    // Only satisfies the return type: the failure recorded above stands even if a caller expects
    // Unsupported.
    return ErrorKind::Unsupported;
}

// Sets the password before adding members and closes the writer before returning the path, so
// callers get a finished archive. With the password left empty, the tests read the members without
// setting one, although the method defaults to AES.
QString makeArchive(const testsupport::TempDir &dir, const QString &name,
                    const QList<std::pair<QString, QByteArray>> &members, const QByteArray &password = {},
                    Encryption method = Encryption::Aes256)
{
    const QString path = dir.file(name);
    ZipWriter w(path);
    w.setPassword(password, method);
    for (const auto &[entry, data] : members)
        w.addData(entry, data);
    w.close();
    return path;
}

// A file that cannot be opened gives an empty array, so a missing file shows up as a mismatch
// wherever content is expected.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ZipArchive, PasswordProtectedMemberRoundTripsWithEitherEncryption)
{
    testsupport::TempDir dir;
    // The numbered lines come to 173,890 bytes, and as no two are alike, a lost or misplaced block
    // would show in the comparison.
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "RHR line of a fund-data file " + QByteArray::number(i) + "\r\n";

    // The None pass still sets a password on both sides: the member must be listed as not
    // encrypted and read back all the same.
    for (const Encryption method : {Encryption::Aes256, Encryption::Traditional, Encryption::None}) {
        SCOPED_TRACE(int(method));
        const QString path = makeArchive(dir, "A.ZIP", {{"A.TXT", text}}, "s3cret", method);
        ZipReader reader(path);
        reader.setPassword("s3cret");
        reader.open();
        ASSERT_EQ(reader.entries().size(), 1);
        EXPECT_EQ(reader.entries()[0].encrypted, method != Encryption::None);
        EXPECT_EQ(reader.entries()[0].size, text.size());
        QDir().mkpath(dir.file("out"));
        const QString out = reader.extractByBareName("A.TXT", dir.file("out"));
        EXPECT_EQ(readAll(out), text);
    }
}

TEST(ZipArchive, MemberNameMatchesWithoutRegardToCaseAndIsWrittenUnderTheAskedName)
{
    testsupport::TempDir dir;
    const QString path = makeArchive(dir, "a.zip", {{"1234503.a1234.txt", "data"}});
    ZipReader reader(path);
    reader.open();
    const QString out = reader.extractByBareName("1234503.A1234.TXT", dir.path());
    EXPECT_EQ(QFileInfo(out).fileName(), "1234503.A1234.TXT");
    EXPECT_EQ(readAll(out), "data");
}

TEST(ZipArchive, WrongOrMissingPasswordLeavesAnExistingFileUntouched)
{
    testsupport::TempDir dir;
    const QString aes = makeArchive(dir, "aes.zip", {{"X.TXT", QByteArray(10000, 'x')}}, "right");
    const QString trad = makeArchive(dir, "trad.zip", {{"X.TXT", QByteArray(10000, 'x')}}, "right",
                                     Encryption::Traditional);
    // Stands where the extraction would put its result, so an early overwrite would be noticed.
    dir.write("out/X.TXT", "OLD");

    struct Case { const char *name; QString archive; QByteArray password; QList<ErrorKind> expected; };
    const Case cases[] = {
        {"aes wrong", aes, "wrong", {ErrorKind::WrongPassword}},
        {"aes none", aes, {}, {ErrorKind::PasswordNeeded}},
        // The traditional scheme checks one byte of the key: a wrong password slips past it one
        // time in 256 and is then caught by the checksum.
        {"traditional wrong", trad, "wrong", {ErrorKind::WrongPassword, ErrorKind::Corrupt}},
        {"traditional none", trad, {}, {ErrorKind::PasswordNeeded}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZipReader reader(c.archive);
        reader.setPassword(c.password);
        // Opening succeeds even with a wrong or missing password; the error is expected from the
        // extraction.
        reader.open();
        const ErrorKind kind = errorKindOf([&] { reader.extractByBareName("X.TXT", dir.file("out")); });
        EXPECT_TRUE(c.expected.contains(kind)) << int(kind);
        EXPECT_EQ(dir.read("out/X.TXT"), "OLD");
        // One file means just the old X.TXT; a leftover partial file would make it two.
        EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files).size(), 1) << "temporary file left behind";
    }
}

TEST(ZipArchive, MembersOutsideTheFolderOrLinksAreRefusedAndNothingIsWritten)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.file("work"));

    // The first seven cases ask for a plain name and vary the stored member; the last three ask
    // for a name that is itself not a bare file name.
    struct Case { const char *name; QString entry; bool link; QString asked; };
    const Case cases[] = {
        {"parent folder", "../X.TXT", false, "X.TXT"},
        {"deeper parent", "a/../../X.TXT", false, "X.TXT"},
        {"absolute", "/tmp/X.TXT", false, "X.TXT"},
        {"in a folder", "sub/X.TXT", false, "X.TXT"},
        {"backslash folder", "sub\\X.TXT", false, "X.TXT"},
        {"drive path", "C:\\X.TXT", false, "X.TXT"},
        {"symbolic link", "X.TXT", true, "X.TXT"},
        {"asked for a path", "X.TXT", false, "../X.TXT"},
        {"asked for dot-dot", "..", false, ".."},
        {"asked for nothing", "X.TXT", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file("evil.zip");
        {
            // Every case rewrites the same evil.zip, and the block ends the writer's life before
            // the reader opens the file.
            ZipWriter w(path);
            if (c.link)
                w.addSymlink(c.entry, "/etc/passwd");
            else
                w.addData(c.entry, "payload");
            w.close();
        }
        ZipReader reader(path);
        reader.open();
        EXPECT_EQ(errorKindOf([&] { reader.extractByBareName(c.asked, dir.file("work")); }), ErrorKind::UnsafeMember);
        EXPECT_TRUE(QDir(dir.file("work")).isEmpty());
        // This is where "../X.TXT" would land when resolved from the work folder.
        EXPECT_FALSE(QFileInfo::exists(dir.file("X.TXT")));
    }
}

TEST(ZipArchive, SizeBoundRefusesALargerMember)
{
    testsupport::TempDir dir;
    const QString path = makeArchive(dir, "big.zip", {{"BIG.TXT", QByteArray(100000, 'a')}});
    ZipReader reader(path);
    reader.open();
    archive::ExtractLimits limits;
    // The bound is inclusive: 100,000 bytes are refused at 99,999 and accepted at exactly 100,000.
    limits.maxBytes = 99999;
    EXPECT_EQ(errorKindOf([&] { reader.extractByBareName("BIG.TXT", dir.path(), limits); }), ErrorKind::TooLarge);
    EXPECT_FALSE(QFileInfo::exists(dir.file("BIG.TXT")));
    limits.maxBytes = 100000;
    EXPECT_EQ(QFileInfo(reader.extractByBareName("BIG.TXT", dir.path(), limits)).size(), 100000);
}

TEST(ZipArchive, DamagedOrMissingArchivesAreReportedByKind)
{
    testsupport::TempDir dir;
    const QString good = makeArchive(dir, "good.zip", {{"A.TXT", QByteArray(50000, 'z')}});
    QByteArray bytes = readAll(good);
    // A zip file keeps its directory at the end, so the first half alone has lost it; either of
    // two error kinds is accepted for this case.
    dir.write("cut.zip", bytes.left(bytes.size() / 2));
    dir.write("text.zip", "this is no archive at all, just text that is long enough to look");
    dir.write("empty.zip", "");

    struct Case { const char *name; QString path; QList<ErrorKind> expected; };
    const Case cases[] = {
        {"missing", dir.file("none.zip"), {ErrorKind::OpenFailed}},
        {"cut in half", dir.file("cut.zip"), {ErrorKind::NotAnArchive, ErrorKind::Corrupt}},
        {"plain text", dir.file("text.zip"), {ErrorKind::NotAnArchive}},
        {"empty file", dir.file("empty.zip"), {ErrorKind::NotAnArchive}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZipReader reader(c.path);
        const ErrorKind kind = errorKindOf([&] { reader.open(); });
        EXPECT_TRUE(c.expected.contains(kind)) << int(kind);
    }

    ZipReader reader(good);
    reader.open();
    // Written out instead of using errorKindOf because the message is checked too: it must name
    // the member that was not found.
    try {
        reader.extractByBareName("B.TXT", dir.path());
        ADD_FAILURE();
    } catch (const ArchiveError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::MemberNotFound);
        EXPECT_TRUE(e.message().contains("B.TXT"));
    }
}

TEST(ZipArchive, CorruptedMemberDataIsCaughtByItsChecksum)
{
    testsupport::TempDir dir;
    QByteArray text(20000, 'q');
    ZipWriter w(dir.file("c.zip"));
    // Stored without compression, the text appears literally in the file, so the run of letters
    // can be found and one of them changed.
    w.setCompression(archive::Compression::Store);
    w.addData("C.TXT", text);
    w.close();
    QByteArray bytes = readAll(dir.file("c.zip"));
    // The member's header comes before its data, so the run must start after offset 0. Changing
    // the byte 50 places into it hits data, not the header, and leaves the size as it was, so only
    // the checksum can tell.
    const qsizetype at = bytes.indexOf(QByteArray(100, 'q'));
    ASSERT_GT(at, 0);
    bytes[at + 50] = 'X';
    dir.write("c.zip", bytes);

    ZipReader reader(dir.file("c.zip"));
    reader.open();
    EXPECT_EQ(errorKindOf([&] { reader.extractByBareName("C.TXT", dir.path()); }), ErrorKind::Corrupt);
    EXPECT_FALSE(QFileInfo::exists(dir.file("C.TXT")));
}

TEST(ZipArchive, ListingDescribesFoldersLinksAndPlainMembers)
{
    testsupport::TempDir dir;
    ZipWriter w(dir.file("l.zip"));
    w.addDirectory("docs/");
    // The seconds are even because the classic zip time field counts in steps of two; an odd value
    // might not come back equal.
    w.addData("docs/readme.txt", "hello", QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    w.addSymlink("link", "docs/readme.txt");
    w.close();

    ZipReader reader(dir.file("l.zip"));
    reader.open();
    // The checks by index rely on the entries being listed in the order they were added.
    const auto &e = reader.entries();
    ASSERT_EQ(e.size(), 3);
    EXPECT_TRUE(e[0].directory);
    EXPECT_EQ(e[1].fileName(), "readme.txt");
    EXPECT_EQ(e[1].folder(), "docs/");
    EXPECT_EQ(e[1].size, 5);
    EXPECT_EQ(e[1].modified, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    EXPECT_FALSE(e[1].link);
    EXPECT_TRUE(e[2].link);
}

TEST(ZipArchive, WriterCancelledFromItsProgressLeavesNoArchive)
{
    testsupport::TempDir dir;
    dir.write("src.bin", QByteArray(4 << 20, 'b'));
    ZipWriter w(dir.file("out.zip"));
    // libzip reports progress between members, so give it several.
    for (const char *name : {"a.bin", "b.bin", "c.bin"})
        w.addFile(name, dir.file("src.bin"));
    // Returning false asks the writer to stop. With three members of equal size, a report after
    // the first would be about 0.33, past the 0.2 limit.
    w.setProgress([](double done) { return done < 0.2; });
    // The cancellation surfaces from close, so the callback has to be set before it.
    EXPECT_EQ(errorKindOf([&] { w.close(); }), ErrorKind::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(dir.file("out.zip")));
}

TEST(ZipArchive, BareNameRule)
{
    // Backslash and colon are refused on every platform, as they separate folders and drives on
    // Windows. Three dots pass because only one or two dots have a special meaning as a folder.
    struct Case { const char *name; bool bare; };
    const Case cases[] = {{"A.TXT", true}, {"a b.txt", true}, {"", false}, {".", false}, {"..", false},
                          {"a/b", false}, {"a\\b", false}, {"C:x", false}, {"a\nb", false}, {"...", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archive::isBareName(QString::fromUtf8(c.name)), c.bare);
    }
}

TEST(ZipArchive, ArchiveMadeByAnotherToolWithATraditionalPasswordIsRead)
{
    // The zip tool streams its members with data descriptors, as many Windows tools do.
    const QString zipTool = QStandardPaths::findExecutable("zip");
    // A missing zip tool fails the test instead of skipping it, so the gap cannot go unnoticed.
    ASSERT_FALSE(zipTool.isEmpty()) << "scripts/install-deps installs zip";
    testsupport::TempDir dir;
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "APR line " + QByteArray::number(i) + "\r\n";
    dir.write("src/1234503.A0001.TXT", text);
    QProcess zip;
    // Running inside src lets the member be stored under its bare name, while the archive itself
    // goes one folder up.
    zip.setWorkingDirectory(dir.file("src"));
    // -P encrypts with the traditional scheme and -fd forces the data descriptors, which put a
    // member's sizes and checksum after its data.
    zip.start(zipTool, {"-q", "-P", "pw", "-fd", "../1234503.A0001.ZIP", "1234503.A0001.TXT"});
    ASSERT_TRUE(zip.waitForFinished(10000));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();

    ZipReader reader(dir.file("1234503.A0001.ZIP"));
    reader.setPassword("pw");
    reader.open();
    ASSERT_EQ(reader.entries().size(), 1);
    EXPECT_TRUE(reader.entries()[0].encrypted);
    QDir().mkpath(dir.file("work"));
    // Asks in lower case for a member stored in upper case, so matching without regard to case is
    // covered for a foreign archive too.
    EXPECT_EQ(readAll(reader.extractByBareName("1234503.a0001.txt", dir.file("work"))), text);
}
