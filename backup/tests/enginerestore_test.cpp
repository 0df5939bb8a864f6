// Restore, verify, catalog and comment: round trips and what a damaged or hostile archive does.

#include <cstring>

#include <QDirIterator>
#include <QtEndian>

#include "backup/archiveformat.h"
#include "backup/ubackpro.h"
#include "enginefixture.h"
#include "faultyfiles.h"
#include "testsupport/support/scriptedmessages.h"

using namespace backup;
using backuptest::EngineFixture;
using backuptest::FaultyFiles;
using backuptest::randomBytes;

namespace {

// The helpers work in a fixed order: makeTree fills m_tree and writes it to disk, backupTree
// archives what is on disk, a reader prepared by setReader restores it, and expectTree compares
// the result with m_tree. Without makeTree the list is empty and expectTree checks nothing.
class RestoreTest : public EngineFixture
{
protected:
    std::vector<backuptest::TreeFile> m_tree;

    void makeTree(int largeSize = 300000)
    {
        m_tree = backuptest::sampleTree(41, largeSize);
        for (const auto &f : m_tree)
            makeFile(f.relative, f.bytes);
    }

    // An empty key means an unencrypted archive. The key, span and base given here must be given
    // to setReader as well, or the reader looks for a different archive or decodes it differently.
    void backupTree(TCompressData compression, const QString &key, bool span, const QString &base = "set")
    {
        TUBackPro engine;
        configure(engine, base);
        engine.IncludeNames << path("src/*.* /S");
        engine.BackupHiddenSysFiles = true;
        engine.CompressData = compression;
        engine.EncryptData = !key.isEmpty();
        engine.EncryptKey = key;
        engine.SpanDisks = span;
        engine.MaxSplitSize = span ? 100000 : 0;
        // Answering AW_IGNORE lets the backup go on to the next part without anyone changing a
        // disk; the run still has to return 0.
        engine.OnNextDisk = [](int, TReaction &r) { r = AW_IGNORE; };
        engine.Comment = "weekly";
        // A fatal assertion leaves only this helper, not the calling test, so after a failed
        // backup the test goes on and its later checks fail too.
        ASSERT_EQ(engine.Backup(), 0);
    }

    void setReader(TUBackPro &engine, const QString &key, bool span, const QString &base = "set")
    {
        configure(engine, base);
        engine.EncryptData = !key.isEmpty();
        engine.EncryptKey = key;
        engine.SpanDisks = span;
        // A reader has all parts in one folder, so a prompt means that a part was not found.
        // Aborting turns that into an error code the test can see.
        engine.OnNextDisk = [](int, TReaction &r) { r = AW_ABORT; };
    }

    void expectTree(const QString &root)
    {
        for (const auto &f : m_tree) {
            SCOPED_TRACE(f.relative.toStdString());
            // mid(3) cuts "src" but keeps the slash: with root "copy/src/", "src/one.txt" is read
            // from "copy/src//one.txt", where the doubled slash does no harm. This works only
            // because each path in the tree begins with "src".
            EXPECT_EQ(m_dir.read(root + f.relative.mid(3)), f.bytes);
        }
    }

    // Every file below the temporary folder, relative, sorted.
    QStringList allFiles() const
    {
        QStringList files;
        // Without QDir::Hidden the iterator would pass over dot files, and a stray hidden file
        // would go unnoticed.
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_dir.path()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
};

QByteArray le32(quint32 v)
{
    // The byte order is fixed whatever the host uses: 6 becomes 06 00 00 00.
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// An archive written by hand from names and file contents (stored blocks, no compression).
QByteArray handArchive(const QList<std::pair<QString, QByteArray>> &files)
{
    TArchiveHeader header;
    // The layout is the header, a four-byte entry count, all directory entries, and then the
    // contents in the same order as the entries. The second loop must therefore walk the list in
    // the same order as the first.
    QByteArray a = encodeHeader(header) + le32(quint32(files.size()));
    for (const auto &[name, bytes] : files) {
        TArchiveEntry e;
        e.FileName = name;
        e.Size = quint32(bytes.size());
        e.Attributes = faArchive;
        e.Date = 45418.5;
        a += encodeEntry(e);
    }
    for (const auto &[name, bytes] : files) {
        if (!bytes.isEmpty()) {
            char h[BlockHeaderSize];
            // Both sizes are equal because the bytes are stored as they are, and the whole content
            // goes into one block.
            encodeBlockHeader({quint32(bytes.size()), quint32(bytes.size()), 0, 0}, h);
            a += QByteArray(h, BlockHeaderSize) + bytes;
        }
        // A block header of zeros ends each file's data. An empty file consists of this header
        // alone.
        a += QByteArray(BlockHeaderSize, '\0');
    }
    // Pads with zeros to a multiple of 32768. 2000 bytes get 30768 more; a length that is already
    // a multiple gets a full 32768 extra, not none.
    a += QByteArray(32768 - a.size() % 32768, '\0');
    return a;
}

} // namespace

TEST_F(RestoreTest, RoundTripsEveryCodingInOnePartAndInSeveral)
{
    makeTree(2 * 1024 * 1024);
    struct Case
    {
        const char *name;
        TCompressData compression;
        const char *key;
        bool span;
    };
    const Case cases[] = {
        {"plain", CDM_NoCompression, "", false},
        {"quick", CDM_QuickCompression, "", false},
        {"max, encrypted", CDM_MaxCompression, "Secret Key 42", false},
        {"encrypted only, spanned", CDM_NoCompression, "12345678", true},
        {"max, encrypted, spanned", CDM_MaxCompression, "Secret Key 42", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one base name, so parts left by an earlier case could otherwise be
        // picked up by a later one.
        QDir(path("out")).removeRecursively();
        backupTree(c.compression, c.key, c.span);

        TUBackPro verify;
        setReader(verify, c.key, c.span);
        verify.LogFileMode = LFM_CreateNew;
        verify.LogFileName = path("verify.log");
        // Verify compares the archive with the files on disk, so it has to run while src is still
        // in place, before the removal further down.
        EXPECT_EQ(verify.Verify(), 0);
        const QStringList log = logLines("verify.log");
        ASSERT_GE(log.size(), 2);
        EXPECT_TRUE(log[0].startsWith("Verify ended at "));
        // The summary stands at the top of the log, ahead of the line that records the start. The
        // count covers the whole tree, hidden and empty files included.
        EXPECT_EQ(log[1], QStringLiteral("%1 File(s) did verify successfully").arg(m_tree.size()));
        EXPECT_TRUE(log[2].startsWith("Start verification from "));

        TUBackPro redirected;
        setReader(redirected, c.key, c.span);
        redirected.RedirectRestore = true;
        redirected.RestoreTo = path("copy");
        redirected.RecurseSubDir = true;
        // The pattern uses the stored drive path, not the temporary one; RecurseSubDir extends it
        // to the files in src/sub and src/sub/deeper.
        redirected.IncludeNames << "C:\\src\\*.*";
        ASSERT_EQ(redirected.Restore(), 0);
        EXPECT_EQ(redirected.Comment, "weekly");
        // Restore changes the property itself: the folder comes back with a slash at its end.
        EXPECT_EQ(redirected.RestoreTo, path("copy") + "/");
        expectTree("copy/src/");

        // To the original places, after they were lost.
        QDir(path("src")).removeRecursively();
        TUBackPro original;
        setReader(original, c.key, c.span);
        original.IncludeNames << "C:\\src\\*.*";
        original.RecurseSubDir = true;
        ASSERT_EQ(original.Restore(), 0);
        expectTree("src/");
        // Removed so that the next case cannot pass on copies restored by this one. The src folder
        // stays, as the restored files are what the next case backs up.
        QDir(path("copy")).removeRecursively();
    }
}

TEST_F(RestoreTest, RestoreModesAndFlatRestore)
{
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 10), Qt::LocalTime);
    // Both files get the default time, equal to stamp, and with FlatRestore both land on
    // flat/same.txt. The final content therefore shows which of the two entries was written last.
    makeFile("src/a/same.txt", "first");
    makeFile("src/b/same.txt", "second");
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/*.* /S");
    ASSERT_EQ(backupEngine.Backup(), 0);

    struct Case
    {
        const char *name;
        TRestoreMode mode;
        const char *existing;       // content of the target before, or null for none
        QDateTime existingWritten;
        const char *after;          // content afterwards, or null for none
    };
    // In the case with an older target, the file is 60 seconds older than the first entry, so
    // "first" replaces it and brings the stored time along. The second entry has that same time,
    // is not newer, and is skipped. RM_All has no such test, so there "second" wins.
    const Case cases[] = {
        {"all over newer", RM_All, "newer", stamp.addDays(1), "second"},
        {"newer only, missing target", RM_Newer, nullptr, {}, nullptr},
        // The first entry is new and restored; the second is then not newer than it.
        {"newer and new, missing target", RM_NewerAndNew, nullptr, {}, "first"},
        {"newer only, target written the same moment", RM_Newer, "same time", stamp, "same time"},
        {"newer only, older target", RM_Newer, "older", stamp.addSecs(-60), "first"},
        {"newer and new, newer target", RM_NewerAndNew, "newer", stamp.addDays(1), "newer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path("flat")).removeRecursively();
        if (c.existing)
            makeFile("flat/same.txt", c.existing, c.existingWritten);
        TUBackPro engine;
        configure(engine);
        engine.RedirectRestore = true;
        engine.FlatRestore = true;
        engine.RestoreTo = path("flat");
        engine.RestoreMode = c.mode;
        engine.IncludeNames << "C:\\src\\a\\same.txt" << "C:\\src\\b\\same.txt";
        ASSERT_EQ(engine.Restore(), 0);
        if (c.after)
            EXPECT_EQ(read("flat/same.txt"), QByteArray(c.after));
        else
            EXPECT_FALSE(exists("flat/same.txt"));
    }
}

TEST_F(RestoreTest, RestoredFileGetsTheStoredTimeAndAttributes)
{
    const QDateTime written(QDate(2023, 11, 30), QTime(23, 59, 58), Qt::LocalTime);
    makeFile("src/ro.txt", "read only", written);
    // Write permission is taken away only after makeFile, which has to open the file for writing
    // to set its time. The backup then records the missing permission as faReadOnly.
    QFile::setPermissions(path("src/ro.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/ro.txt");
    ASSERT_EQ(backupEngine.Backup(), 0);
    EXPECT_EQ(backupEngine.FileList()[0].Attributes & (faReadOnly | faArchive), faReadOnly | faArchive);

    TUBackPro engine;
    configure(engine);
    engine.RedirectRestore = true;
    engine.RestoreTo = path("r");
    engine.RestoreAttributes = true;
    engine.IncludeNames << "C:\\src\\ro.txt";
    ASSERT_EQ(engine.Restore(), 0);
    // A redirected restore that is not flat keeps the stored folders and drops the drive:
    // C:\src\ro.txt goes to r/src/ro.txt.
    const QFileInfo info(path("r/src/ro.txt"));
    EXPECT_EQ(info.lastModified(), written);
    EXPECT_FALSE(info.permissions() & QFileDevice::WriteOwner);
}

TEST_F(RestoreTest, EmptySelectionWritesNothingAndSucceeds)
{
    makeFile("src/a.txt", "a");
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/a.txt");
    ASSERT_EQ(backupEngine.Backup(), 0);
    // With the source gone, its absence after the run proves that nothing was restored.
    QFile::remove(path("src/a.txt"));

    TUBackPro engine;
    configure(engine);
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("r.log");
    // IncludeNames is left empty, which selects no entry rather than every entry, and this counts
    // as success. The log then holds only its opening lines, a blank line and the closing line.
    ASSERT_EQ(engine.Restore(), 0);
    EXPECT_FALSE(exists("src/a.txt"));
    const QStringList log = logLines("r.log");
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[0].startsWith("Start restore from " + path("out") + " at "));
    EXPECT_EQ(log[1], "Restore to original locations");
    EXPECT_EQ(log[2], "");
    EXPECT_EQ(log[3], "");
    EXPECT_TRUE(log[4].startsWith("Restore ended at "));
}

// Names that climb out of the restore folder are refused and logged; nothing lands outside.
TEST_F(RestoreTest, StoredPathsThatLeaveTheTargetAreRefused)
{
    const QByteArray evil = "#!/bin/sh\necho owned\n";
    m_dir.write("out/arch.bak", handArchive({
                                    {"..\\..\\evil", evil},
                                    {"C:\\..\\..\\evil2", evil},
                                    {"C:\\ok\\..\\..\\evil3", evil},
                                    {"C:\\data\\good.txt", "good"},
                                    {"C:evil4", evil},
                                    {"C:\\x\\a:stream", evil},
                                }));
    // Taken after the archive is written, so the archive itself is part of the expected list and
    // any other new file shows up as a difference.
    const QStringList before = allFiles();
    for (bool redirect : {true, false}) {
        SCOPED_TRACE(redirect ? "redirected" : "original locations");
        TUBackPro engine;
        configure(engine);
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = path("evil.log");
        engine.RedirectRestore = redirect;
        // Set in both passes, but the second has RedirectRestore off and must ignore it: good.txt
        // then goes to data/ directly below the drive root, not below target/.
        engine.RestoreTo = path("target");
        engine.IncludeNames << "*.*";
        engine.RecurseSubDir = true;
        // A refused name makes the run return 9 but does not stop it, so good.txt, which comes
        // after three refused entries, is still restored.
        EXPECT_EQ(engine.Restore(), 9);
        const QStringList log = logLines("evil.log");
        QStringList refused{"..\\..\\evil", "C:\\..\\..\\evil2", "C:\\ok\\..\\..\\evil3", "C:\\x\\a:stream"};
        // A drive-relative name has no original place; below a restore folder it stays inside.
        if (!redirect)
            refused << "C:evil4";
        for (const QString &name : refused)
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &l) {
                return l.startsWith("Error (Stored path refused") && l.endsWith(name);
            })) << name.toStdString();
        QStringList now = allFiles();
        now.removeAll("evil.log");
        QStringList expected = before;
        if (redirect)
            expected << "target/data/good.txt" << "target/evil4";
        else
            expected << "data/good.txt";
        expected.sort();
        EXPECT_EQ(now, expected);
        QDir(path("target")).removeRecursively();
        QDir(path("data")).removeRecursively();
    }
    // allFiles sees only what lies below the temporary folder. From target, "..\..\evil" climbs
    // past that folder into its parent, so the parent is checked separately.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_dir.path()).absolutePath() + "/evil"));
}

TEST_F(RestoreTest, FolderLinkedOutOfTheTargetIsNotFollowed)
{
    makeFile("src/data/a.txt", "a");
    makeFile("src/data/sub/b.txt", "b");
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/data/*.* /S");
    ASSERT_EQ(backupEngine.Backup(), 0);

    QDir().mkpath(path("target/src"));
    QDir().mkpath(path("elsewhere"));
    // The link stands exactly where the restore needs the folder src/data. Following it would put
    // a.txt into elsewhere, and b.txt would also cause elsewhere/sub to be created.
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("target/src/data")));
    TUBackPro engine;
    configure(engine);
    engine.RedirectRestore = true;
    engine.RestoreTo = path("target");
    engine.IncludeNames << "C:\\src\\data\\*.*";
    engine.RecurseSubDir = true;
    EXPECT_EQ(engine.Restore(), 9);
    EXPECT_FALSE(exists("elsewhere/a.txt"));
    EXPECT_FALSE(exists("elsewhere/sub")) << "no folder is made outside the target either";
}

// A block that does not decode leaves the file as it was, and the files after it are restored.
TEST_F(RestoreTest, DamagedBlockKeepsTheOldFile)
{
    makeFile("src/a.txt", QByteArray("client record ").repeated(5000));
    makeFile("src/b.txt", QByteArray("policy record ").repeated(5000));
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/*.txt");
    backupEngine.CompressData = CDM_MaxCompression;
    ASSERT_EQ(backupEngine.Backup(), 0);

    QByteArray archive = read("out/arch.bak");
    // Skips the 263-byte header, the four-byte count and two directory entries of 277 bytes, one
    // for each file: 821. The block's compression flag is 8 bytes further on, at 829, and its data
    // begins at 831. Adding a file to the backup moves all of these.
    const int firstBlock = 263 + 4 + 2 * 277;
    ASSERT_EQ(archive[firstBlock + 8], '\1') << "compressed";
    // Changes one byte 20 bytes into the compressed data. XOR with a nonzero value is certain to
    // alter it, and the block header stays intact, so the failure comes from decoding.
    archive[firstBlock + 10 + 20] = char(archive[firstBlock + 10 + 20] ^ 0x5A);
    m_dir.write("out/arch.bak", archive);
    makeFile("src/a.txt", "the old a");
    makeFile("src/b.txt", "the old b");

    TUBackPro engine;
    configure(engine);
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("r.log");
    engine.IncludeNames << "C:\\src\\*.txt";
    // A stream zlib refuses is not one of the engine's errors: the run ends with code 99 in the log
    // and the caller gets zlib's error.
    EXPECT_THROW(engine.Restore(), EZlibError);
    EXPECT_EQ(read("src/a.txt"), "the old a");
    // The exception ends the run at a.txt, so b.txt is not reached and keeps its old content
    // although its own blocks are undamaged.
    EXPECT_EQ(read("src/b.txt"), "the old b");
    EXPECT_EQ(logLines("r.log").last(), "Other error with no specific reason");
    EXPECT_EQ(QDir(path("src")).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
    EXPECT_THROW(engine.Verify(), EZlibError);
}

TEST_F(RestoreTest, ReplacementThatFailsKeepsTheOldFile)
{
    makeFile("src/a.txt", "new content");
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/a.txt");
    ASSERT_EQ(backupEngine.Backup(), 0);
    makeFile("src/a.txt", "old content");

    // Declared before the engine, which is given only a pointer to it, so that it is destroyed
    // after the engine.
    FaultyFiles faulty;
    faulty.failRename("src/a.txt");
    TUBackPro engine;
    configure(engine);
    engine.setFileLayer(&faulty);
    engine.IncludeNames << "C:\\src\\a.txt";
    EXPECT_EQ(engine.Restore(), 11);
    EXPECT_EQ(read("src/a.txt"), "old content");
    // The exact list shows two things: the old file kept its name, and the temporary file that
    // could not be renamed was removed.
    EXPECT_EQ(QDir(path("src")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
}

TEST_F(RestoreTest, WrongPasswordEndsTheRunBeforeAnyFileIsWritten)
{
    // The first file does not compress, so its blocks are stored: under a wrong key they decrypt
    // to bytes that nothing can tell from data. Only the second file's blocks show the key wrong.
    const QByteArray noise = randomBytes(40000, 11);
    const QByteArray text = QByteArray("aaaa").repeated(1000);
    makeFile("src/0.bin", noise);
    makeFile("src/a.txt", text);
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/*.*");
    backupEngine.CompressData = CDM_QuickCompression;
    backupEngine.EncryptData = true;
    backupEngine.EncryptKey = "the right key";
    ASSERT_EQ(backupEngine.Backup(), 0);
    {
        const QByteArray archive = read("out/arch.bak");
        // The flag sits at 821 + 8 = 829. Zero also confirms the order the test relies on: a.txt
        // compresses well, so a stored first block must belong to 0.bin.
        ASSERT_EQ(archive[263 + 4 + 2 * 277 + 8], '\0') << "the first file's first block is stored";
    }
    // The contents now differ from those in the archive, so any file replaced too early would be
    // noticed.
    makeFile("src/0.bin", "kept too");
    makeFile("src/a.txt", "kept");

    struct Case
    {
        const char *name;
        bool encrypt;
        const char *key;
    };
    const Case cases[] = {
        {"wrong key", true, "the wrong key"},
        {"no key for an encrypted archive", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TUBackPro engine;
        configure(engine);
        engine.EncryptData = c.encrypt;
        engine.EncryptKey = c.key;
        engine.IncludeNames << "C:\\src\\*.*";
        // A wrong key and a missing key end with the same code. By then 0.bin has been decoded to
        // meaningless bytes, and it must not have replaced the file on disk.
        EXPECT_EQ(engine.Restore(), 14);
        EXPECT_EQ(read("src/0.bin"), "kept too");
        EXPECT_EQ(read("src/a.txt"), "kept");
        EXPECT_EQ(QDir(path("src")).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
    }

    // With the right key the held-back file takes its place too, and the log says so in order.
    TUBackPro engine;
    configure(engine);
    engine.EncryptData = true;
    engine.EncryptKey = "the right key";
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("right.log");
    engine.IncludeNames << "C:\\src\\*.*";
    EXPECT_EQ(engine.Restore(), 0);
    EXPECT_EQ(read("src/0.bin"), noise);
    EXPECT_EQ(read("src/a.txt"), text);
    const QStringList log = logLines("right.log");
    ASSERT_GE(log.size(), 5);
    // The first three lines are the start, the target and a blank line. 0.bin has to wait until
    // a.txt proves the key, yet its line still comes first.
    EXPECT_EQ(log[3], "C:\\src\\0.bin successfully restored to " + path("src/0.bin"));
    EXPECT_EQ(log[4], "C:\\src\\a.txt successfully restored to " + path("src/a.txt"));
}

TEST_F(RestoreTest, VerifyReportsMissingAndDifferingFiles)
{
    makeFile("src/same.txt", "same");
    makeFile("src/gone.txt", "gone");
    makeFile("src/changed.txt", "before");
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/*.txt");
    ASSERT_EQ(backupEngine.Backup(), 0);
    QFile::remove(path("src/gone.txt"));
    // "after!" is as long as "before" and makeFile gives it the same time, so only a comparison of
    // the contents can tell them apart.
    makeFile("src/changed.txt", "after!");

    const QString temp = path("tmp");
    QDir().mkpath(temp);
    const QByteArray savedTmp = qgetenv("TMP");
    // Points TMP at an empty folder of the test's own, so that decoded copies left behind by
    // Verify can be found at the end.
    qputenv("TMP", QFile::encodeName(temp));
    TUBackPro engine;
    configure(engine);
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("v.log");
    const int rc = engine.Verify();
    // The variable belongs to the whole process, so it is put back before the first assertion that
    // could leave the test. A null value means it was not set, and it is then removed rather than
    // set to an empty string.
    savedTmp.isNull() ? qunsetenv("TMP") : qputenv("TMP", savedTmp);
    EXPECT_EQ(rc, 98);

    const QStringList log = logLines("v.log");
    ASSERT_GE(log.size(), 6);
    EXPECT_TRUE(log[0].startsWith("Verify ended at "));
    EXPECT_EQ(log[1], "1 File(s) did verify successfully");
    // The two failures are the sum of the reasons below: gone.txt is missing and changed.txt
    // differs.
    EXPECT_EQ(log[2], "2 file(s) did *not* verify successfully due to following reason(s):");
    EXPECT_EQ(log[3], "   1 File(s) were missing on harddisk");
    EXPECT_EQ(log[4], "   1 File(s) differed from original files");
    EXPECT_EQ(log[5], "");
    EXPECT_TRUE(log.contains("C:\\src\\gone.txt file missing or locked during verification"));
    EXPECT_TRUE(log.contains("C:\\src\\changed.txt differs from file on backup"));
    EXPECT_TRUE(log.contains("C:\\src\\same.txt verified ok"));
    EXPECT_EQ(log.last(), "Error during verification of files");
    EXPECT_TRUE(QDir(temp).isEmpty()) << "the decoded copies are gone";
}

TEST_F(RestoreTest, CatalogAndCommentReadTheDirectoryOnly)
{
    makeFile("src/a.txt", "a");
    makeFile("src/b.txt", "b");
    TUBackPro backupEngine;
    configure(backupEngine, "set");
    backupEngine.IncludeNames << path("src/*.txt");
    backupEngine.SpanDisks = true;
    backupEngine.Comment = "Monday";
    backupEngine.EncryptData = true;
    backupEngine.EncryptKey = "key of eight";
    ASSERT_EQ(backupEngine.Backup(), 0);

    TUBackPro engine;
    configure(engine, "set");
    engine.SpanDisks = true;
    // The archive is encrypted, but this engine has no key: the directory and the comment can be
    // read without one.
    ASSERT_EQ(engine.Catalog(), 0);
    ASSERT_EQ(engine.FileList().size(), 2u);
    EXPECT_EQ(engine.FileList()[1].FileName, "C:\\src\\b.txt");
    // The lookup ignores case; the result is the position in FileList, where b.txt is the second
    // entry.
    EXPECT_EQ(engine.IndexOfEntry("c:\\SRC\\B.TXT"), 1);
    QString comment;
    EXPECT_EQ(engine.RetrieveComment(comment), 0);
    EXPECT_EQ(comment, "Monday");
    // RetrieveComment hands the text back through its argument and leaves the engine's own Comment
    // as it was.
    EXPECT_TRUE(engine.Comment.isEmpty());

    TUBackPro noPlace;
    // For the same missing settings, Catalog throws while RetrieveComment returns 1, so callers
    // have to handle both.
    EXPECT_THROW(noPlace.Catalog(), EUB_ParameterError);
    EXPECT_EQ(noPlace.RetrieveComment(comment), 1);

    // The first part missing: the prompt is declined.
    TUBackPro missing;
    configure(missing, "other");
    missing.SpanDisks = true;
    int asked = 0;
    missing.OnNextDisk = [&](int disk, TReaction &r) {
        EXPECT_EQ(disk, 1);
        ++asked;
        r = AW_ABORT;
    };
    EXPECT_EQ(missing.Restore(), 13);
    EXPECT_EQ(missing.Catalog(), 99) << "the catalog leaves a missing medium to code 99";
    // One prompt from Restore and one from Catalog: a declined prompt is not repeated.
    EXPECT_EQ(asked, 2);
}

TEST_F(RestoreTest, ReadingParameterChecks)
{
    struct Case
    {
        const char *name;
        std::function<void(TUBackPro &)> set;
        int restoreCode;
        // A value of -1 means that Verify is not run for the case, because redirecting concerns
        // Restore only.
        int verifyCode;
    };
    const Case cases[] = {
        {"redirect without folder", [](TUBackPro &e) { e.RedirectRestore = true; }, 1, -1},
        {"no archive name", [](TUBackPro &e) { e.ArchiveBaseName.clear(); }, 1, 1},
        {"encrypted without key", [](TUBackPro &e) { e.EncryptData = true; }, 1, 1},
        {"short key", [](TUBackPro &e) { e.EncryptData = true; e.EncryptKey = "short"; }, 14, 14},
        {"extension while spanning", [](TUBackPro &e) { e.SpanDisks = true; e.ArchiveBaseName = "a.b"; }, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TUBackPro engine;
        configure(engine);
        // Runs after configure, so each case breaks one setting of an otherwise usable engine. A
        // missing key is a parameter error with code 1, while a key that is too short gives 14,
        // the code of a wrong password.
        c.set(engine);
        EXPECT_EQ(engine.Restore(), c.restoreCode);
        if (c.verifyCode >= 0) {
            EXPECT_EQ(engine.Verify(), c.verifyCode);
        }
    }
}

TEST_F(RestoreTest, CancelDuringRestoreIsCodeTwelve)
{
    makeFile("src/a.txt", "a");
    makeFile("src/b.txt", "b");
    TUBackPro backupEngine;
    configure(backupEngine);
    backupEngine.IncludeNames << path("src/*.txt");
    ASSERT_EQ(backupEngine.Backup(), 0);
    // Without this the files from the backup would still be there, and their presence would say
    // nothing about what was restored.
    QDir(path("src")).removeRecursively();

    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << "C:\\src\\*.txt";
    // The flag is written on every call and becomes true once one file is done. The cancel takes
    // effect between the files: a.txt is complete and stays, and b.txt is not created.
    engine.OnExtStatistic = [](const TExtBackupStatistic &s, bool &cancel) { cancel = s.FilesDone == 1; };
    EXPECT_EQ(engine.Restore(), 12);
    EXPECT_TRUE(exists("src/a.txt"));
    EXPECT_FALSE(exists("src/b.txt"));
}
