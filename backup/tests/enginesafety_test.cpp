// What must never happen to a user's backups and files: a wrong password or a damaged block
// replacing files, an interrupted backup costing the last good archive, an interrupted restore
// leaving copies behind, a damaged directory passing as an empty archive, a quiet rewrite escaping
// the incremental backup, a name stored in a form the format does not know.

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <QDirIterator>
#include <QtEndian>

#include "backup/archiveformat.h"
#include "backup/ubackpro.h"
#include "enginefixture.h"
#include "faultyfiles.h"
#include "platform/os/paths.h"

using namespace backup;
using backuptest::EngineFixture;
using backuptest::FaultyFiles;
using backuptest::randomBytes;

namespace {

quint32 crcOf(const QByteArray &bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// Runs `work` in a child process and kills it with SIGKILL once the child calls the `signal` it is
// given (from inside the engine's events or file layer): what a power cut or a killed program
// leaves behind.
void killMidway(const std::function<void(const std::function<void()> &signal)> &work)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        work([&] {
            const char c = 'k';
            (void)!::write(pipeFds[1], &c, 1);
            for (;;)
                ::pause();
        });
        ::_exit(3);  // the work ended before it signalled: the parent sees no signal
    }
    ::close(pipeFds[1]);
    char c = 0;
    const ssize_t got = ::read(pipeFds[0], &c, 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_EQ(got, 1) << "the child did not reach the middle of its work";
    ASSERT_TRUE(WIFSIGNALED(status));
}

QStringList filesIn(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

class SafetyTest : public EngineFixture
{
protected:
    int backup(const QStringList &relativeMasks, TCompressData compression = CDM_NoCompression,
               const QString &key = {}, const QString &base = QStringLiteral("arch.bak"))
    {
        TUBackPro engine;
        configure(engine, base);
        for (const QString &m : relativeMasks)
            engine.IncludeNames << path(m);
        engine.CompressData = compression;
        engine.EncryptData = !key.isEmpty();
        engine.EncryptKey = key;
        return engine.Backup();
    }
};

} // namespace

// Stored blocks decode to something under any key; the checksum of each file is what tells.
TEST_F(SafetyTest, WrongKeyOrDamageInStoredBlocksReplacesNothing)
{
    const QByteArray noise = randomBytes(70000, 5);
    makeFile("src/a.bin", noise);
    makeFile("src/b.bin", "second file");
    ASSERT_EQ(backup({"src/*.*"}, CDM_NoCompression, "the right key"), 0);
    const QByteArray encrypted = read("out/arch.bak");
    ASSERT_EQ(qFromLittleEndian<quint32>(encrypted.constData() + 263 + 4 + 260), crcOf(noise)) << "the checksum is kept";
    ASSERT_EQ(backup({"src/*.*"}, CDM_NoCompression, {}, "plain.bak"), 0);
    const QByteArray plain = read("out/plain.bak");
    const int firstData = 263 + 4 + 2 * 277 + 10;

    struct Case
    {
        const char *name;
        QByteArray archive;
        const char *key;
        int code;
        const char *logged;  // the line that names the fault
    };
    QByteArray damaged = plain;
    damaged[firstData + 100] = char(damaged[firstData + 100] ^ 0x40);
    const Case cases[] = {
        {"wrong key", encrypted, "the wrong key", 14, "Password provided incorrect or too short"},
        {"damaged data", damaged, "", 9,
         "Error (Data damaged: the file's checksum does not match) occured during restore of C:\\src\\a.bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeFile("src/a.bin", "the user's newer a");
        makeFile("src/b.bin", "the user's newer b");
        m_dir.write("out/test.bak", c.archive);
        TUBackPro engine;
        configure(engine, "test.bak");
        engine.EncryptData = *c.key != 0;
        engine.EncryptKey = QString::fromLatin1(c.key);
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = path("restore.log");
        engine.IncludeNames << "C:\\src\\*.*";
        EXPECT_EQ(engine.Restore(), c.code);
        EXPECT_EQ(read("src/a.bin"), "the user's newer a");
        EXPECT_TRUE(logLines("restore.log").contains(QString::fromLatin1(c.logged))) << logLines("restore.log").join('\n').toStdString();
        EXPECT_EQ(filesIn(path("src")), (QStringList{"a.bin", "b.bin"})) << "no copy is left";

        TUBackPro verifier;
        configure(verifier, "test.bak");
        verifier.EncryptData = *c.key != 0;
        verifier.EncryptKey = QString::fromLatin1(c.key);
        makeFile("src/a.bin", noise);
        makeFile("src/b.bin", "second file");
        EXPECT_EQ(verifier.Verify(), c.code == 14 ? 14 : 98) << "verify names the same fault";
    }

    // An archive without checksums (made before they were kept) restores as it always did.
    QByteArray older = damaged;
    for (int entry = 0; entry < 2; ++entry)
        qToLittleEndian<quint32>(0, older.data() + 263 + 4 + entry * 277 + 260);
    m_dir.write("out/older.bak", older);
    TUBackPro engine;
    configure(engine, "older.bak");
    engine.IncludeNames << "C:\\src\\*.*";
    EXPECT_EQ(engine.Restore(), 0);
    EXPECT_EQ(read("src/a.bin").size(), noise.size());
    EXPECT_EQ(read("src/b.bin"), "second file");

    // The right key restores byte for byte.
    makeFile("src/a.bin", "x");
    m_dir.write("out/test.bak", encrypted);
    TUBackPro right;
    configure(right, "test.bak");
    right.EncryptData = true;
    right.EncryptKey = "the right key";
    right.IncludeNames << "C:\\src\\*.*";
    EXPECT_EQ(right.Restore(), 0);
    EXPECT_EQ(read("src/a.bin"), noise);
}

// Checksums are written into the directory after the data, also when the directory lies in a
// part that is already closed.
TEST_F(SafetyTest, ChecksumsReachTheDirectoryInAnEarlierPart)
{
    std::vector<QByteArray> contents;
    for (int i = 0; i < 400; ++i) {  // a directory of 110,800 bytes: more than the first part
        contents.push_back(randomBytes(300 + i, unsigned(i)));
        makeFile(QStringLiteral("src/f%1.bin").arg(i, 3, 10, QChar(u'0')), contents.back());
    }
    TUBackPro engine;
    configure(engine, "span");
    engine.IncludeNames << path("src/*.*");
    engine.SpanDisks = true;
    engine.MaxSplitSize = 65536;
    engine.OnNextDisk = [](int, TReaction &r) { r = AW_IGNORE; };
    ASSERT_EQ(engine.Backup(), 0);
    ASSERT_TRUE(exists("out/span.004"));
    const QByteArray joined = read("out/span.001") + read("out/span.002") + read("out/span.003") + read("out/span.004");
    for (int i : {0, 200, 399})
        EXPECT_EQ(qFromLittleEndian<quint32>(joined.constData() + 263 + 4 + i * 277 + 260), crcOf(contents[size_t(i)])) << i;
    for (const QString &name : filesIn(path("out")))
        EXPECT_TRUE(name.startsWith("span.0")) << name.toStdString() << ": every part has its final name";
}

// The backup is made under a temporary name and replaces the last good archive only when whole.
TEST_F(SafetyTest, InterruptedBackupLeavesThePreviousArchive)
{
    const QByteArray data = randomBytes(3000000, 21);
    makeFile("src/big.bin", data);
    ASSERT_EQ(backup({"src/big.bin"}), 0);
    const QByteArray good = read("out/arch.bak");
    makeFile("src/big.bin", randomBytes(3000000, 22));

    killMidway([&](const std::function<void()> &signal) {
        TUBackPro engine;
        configure(engine);
        engine.IncludeNames << path("src/big.bin");
        engine.WorkerThreads = 1;
        engine.OnNextBlock = [&](const QString &, qint64 done, qint64) {
            if (done >= 1000000)
                signal();
        };
        engine.Backup();
    });
    EXPECT_EQ(read("out/arch.bak"), good) << "the last good archive is as it was";
    EXPECT_TRUE(exists("out/.arch.bak.pelkbackup")) << "the killed run's piece is under its temporary name";

    // A run that fails (here: cancelled) removes its piece itself; a folder to be emptied is
    // emptied only once the new archive is whole.
    m_dir.write("out/other.bak", "an older archive");
    TUBackPro cancelled;
    configure(cancelled);
    cancelled.IncludeNames << path("src/big.bin");
    cancelled.EraseTargetDir = true;
    cancelled.OnExtStatistic = [](const TExtBackupStatistic &, bool &cancel) { cancel = true; };
    EXPECT_EQ(cancelled.Backup(), 12);
    EXPECT_EQ(read("out/arch.bak"), good);
    EXPECT_EQ(filesIn(path("out")), (QStringList{"arch.bak", "other.bak"})) << "the stale piece was taken over and removed";

    // The old archive still restores; the next whole run replaces it.
    TUBackPro reader;
    configure(reader);
    EXPECT_EQ(reader.Catalog(), 0);
    makeFile("src/big.bin", data);
    cancelled.OnExtStatistic = nullptr;
    ASSERT_EQ(cancelled.Backup(), 0);
    EXPECT_EQ(filesIn(path("out")), QStringList{"arch.bak"});
    reader.IncludeNames << "C:\\src\\big.bin";
    EXPECT_EQ(reader.Restore(), 0);
    EXPECT_EQ(read("src/big.bin"), data);
}

// Parts on removable disks cannot wait for the whole set: the run says that the old set goes.
TEST_F(SafetyTest, SetOnRemovableDisksSaysTheOldSetIsOverwritten)
{
    makeFile("src/a.txt", "data");
    m_dir.write("out/disk.001", "part of an older set");
    QList<TWarningType> warnings;
    QStringList at;
    TUBackPro engine;
    configure(engine, "disk");
    engine.IncludeNames << path("src/a.txt");
    engine.SpanDisks = true;  // no part size: a part ends when its disk is full
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("run.log");
    engine.OnWarning = [&](TWarningType type, const QString &file, TReaction &r) {
        warnings << type;
        at << file;
        r = AW_ABORT;
    };
    EXPECT_EQ(engine.Backup(), 12);
    EXPECT_EQ(warnings, QList<TWarningType>{WT_OverwritingOldSet});
    EXPECT_EQ(at, QStringList{path("out/disk.001")});
    EXPECT_EQ(read("out/disk.001"), "part of an older set") << "an abort answer leaves the disk alone";

    engine.OnWarning = nullptr;
    EXPECT_EQ(engine.Backup(), 0);
    const QStringList log = logLines("run.log");
    EXPECT_TRUE(log.contains("Warnings during backup: 1"));
    EXPECT_TRUE(log.contains("WARNING :" + path("out/disk.001")
                             + " and the parts after it are written over the old backup set of that name disk by disk; the old set cannot be used from now on"));
}

TEST_F(SafetyTest, DamagedFileCountsAndNamelessEntriesAreDamage)
{
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian<quint32>(v, b.data());
        return b;
    };
    makeFile("src/a.txt", "content");
    ASSERT_EQ(backup({"src/a.txt"}), 0);
    const QByteArray sound = read("out/arch.bak");
    QByteArray nameless = sound;
    nameless[263 + 4] = '\0';  // the entry's name length

    const std::pair<const char *, QByteArray> cases[] = {
        {"count 0x80000000", sound.left(263) + le32(0x80000000u) + sound.mid(267)},
        {"count 0xFFFFFFFF", sound.left(263) + le32(0xFFFFFFFFu) + sound.mid(267)},
        {"entry without a name", nameless},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        m_dir.write("out/arch.bak", bytes);
        TUBackPro engine;
        configure(engine);
        EXPECT_EQ(engine.Catalog(), 9);
        EXPECT_TRUE(engine.FileList().empty());
        engine.IncludeNames << "C:\\src\\*.*";
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = path("restore.log");
        EXPECT_EQ(engine.Restore(), 9);
        EXPECT_EQ(logLines("restore.log").last(), "Error during read of a backup archive");
        EXPECT_EQ(engine.Verify(), 9);
    }
}

// The copy a restore decodes into is named after its file: one left by a killed run is replaced by
// the next restore of that file, and no failure leaves one behind.
TEST_F(SafetyTest, InterruptedRestoreLeavesNoCopyAfterTheNextRestore)
{
    const QByteArray data = randomBytes(2000000, 31);
    makeFile("src/big.bin", data);
    makeFile("src/small.txt", "small");
    ASSERT_EQ(backup({"src/*.*"}), 0);
    makeFile("src/big.bin", "the user's own");

    killMidway([&](const std::function<void()> &signal) {
        FaultyFiles files;
        files.beforeWrite = [&](const QString &p, qint64 written) {
            if (p.endsWith(".pelkrestore") && written >= 500000)
                signal();
        };
        TUBackPro engine;
        configure(engine);
        engine.setFileLayer(&files);
        engine.IncludeNames << "C:\\src\\*.*";
        engine.Restore();
    });
    EXPECT_EQ(read("src/big.bin"), "the user's own");
    EXPECT_EQ(filesIn(path("src")), (QStringList{".big.bin.pelkrestore", "big.bin", "small.txt"}));

    // A restore that fails on this file (the archive cut short inside its data) removes the copy.
    const QByteArray archive = read("out/arch.bak");
    m_dir.write("out/cut.bak", archive.left(32768 * 10));
    TUBackPro failing;
    configure(failing, "cut.bak");
    failing.IncludeNames << "C:\\src\\*.*";
    EXPECT_EQ(failing.Restore(), 9);
    EXPECT_EQ(filesIn(path("src")), (QStringList{"big.bin", "small.txt"}));
    EXPECT_EQ(read("src/big.bin"), "the user's own");

    makeFile("src/.big.bin.pelkrestore", "stale copy");
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << "C:\\src\\*.*";
    EXPECT_EQ(engine.Restore(), 0);
    EXPECT_EQ(read("src/big.bin"), data);
    EXPECT_EQ(filesIn(path("src")), (QStringList{"big.bin", "small.txt"}));
}

// A program can put a file's old modification time back; it cannot do that with the change time.
TEST_F(SafetyTest, IncrementalTakesASameSizeRewriteWithItsOldTimePutBack)
{
    const QDateTime written(QDate(2024, 5, 6), QTime(7, 8, 10), Qt::LocalTime);
    const QString file = makeFile("src/a.db", "first version", written);
    makeFile("src/b.db", "untouched", written);
    TUBackPro full;
    configure(full);
    full.IncludeNames << path("src/*.*");
    ASSERT_EQ(full.Backup(), 0);

    const QFileInfo before(file);
    QFile f(file);
    ::usleep(30000);  // the clock that stamps change times moves in steps of a few milliseconds
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write("other version"), 13);
    ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    f.close();
    const QFileInfo after(file);
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(after.lastModified(), before.lastModified());

    TUBackPro incremental;
    configure(incremental);
    incremental.IncludeNames << path("src/*.*");
    incremental.BackupMode = BM_Incremental;
    ASSERT_EQ(incremental.Backup(), 0);
    ASSERT_EQ(incremental.FileList().size(), 1u);
    EXPECT_EQ(incremental.FileList()[0].FileName, "C:\\src\\a.db");
}

// Every stored name is "folder, backslash, name", also for a file outside the drive-letter root,
// and it comes back to the same place.
TEST_F(SafetyTest, PathOutsideTheDriveRootIsStoredWithBackslashes)
{
    os::setDriveLetterRoot(path("home"));
    QDir().mkpath(path("home"));
    const QString file = makeFile("elsewhere/sub/a.txt", "outside");
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << path("elsewhere/*.* /S");
    ASSERT_EQ(engine.Backup(), 0);
    QString expected = file;
    expected.replace(u'/', u'\\');
    ASSERT_EQ(engine.FileList().size(), 1u);
    EXPECT_EQ(engine.FileList()[0].FileName, expected);

    QFile::remove(file);
    TUBackPro reader;
    configure(reader);
    reader.IncludeNames << expected;
    EXPECT_EQ(reader.Restore(), 0);
    EXPECT_EQ(read("elsewhere/sub/a.txt"), "outside") << "back to where it came from";
    EXPECT_EQ(reader.Verify(), 0);

    reader.RedirectRestore = true;
    reader.RestoreTo = path("redirected");
    EXPECT_EQ(reader.Restore(), 0);
    EXPECT_EQ(read("redirected" + file), "outside");
}
