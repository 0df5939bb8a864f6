// The backup operation: selection, modes, archive flags, errors and prompts, the log.

#include <thread>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include "backup/ubackpro.h"
#include "backup/ubacklib.h"
#include "enginefixture.h"
#include "faultyfiles.h"
#include "platform/os/paths.h"
#include "testsupport/support/scriptedmessages.h"

using namespace backup;
using backuptest::EngineFixture;
using backuptest::randomBytes;
using backuptest::FaultyFiles;

namespace {

class BackupTest : public EngineFixture
{
protected:
    QStringList storedNames(const TUBackPro &engine) const
    {
        // Keeps the order of FileList, so comparing with a literal list checks the storing order
        // as well as the names.
        QStringList names;
        for (const TArchiveEntry &e : engine.FileList())
            names << e.FileName;
        return names;
    }
};

} // namespace

TEST_F(BackupTest, MasksRecursionHiddenFilesAndExclusions)
{
    // abb.db is there for the exclusion "*b.db", which has to drop it and keep a.db: the text
    // after the star counts. The file in .hiddendir appears in no expected list, since the
    // recursing cases run with hidden files switched off.
    makeFile("src/a.db", "a");
    makeFile("src/abb.db", "b");
    makeFile("src/notes", "no extension");
    makeFile("src/.secret.db", "hidden");
    makeFile("src/sub/c.db", "c");
    makeFile("src/sub/temp/t.db", "t");
    makeFile("src/.hiddendir/h.db", "h");

    struct Case
    {
        const char *name;
        QStringList includes;
        QStringList excludes;
        bool hidden;
        QStringList expected;
    };
    // The test folder plays the part of drive C:, so src/a.db is expected as C:\src\a.db. Masks
    // may be given in either form, and the expected names are in the Windows form for both.
    const Case cases[] = {
        {"one folder", {"src/*.db"}, {}, false, {"C:\\src\\a.db", "C:\\src\\abb.db"}},
        {"recursion mark", {"src/*.db /S"}, {}, false,
         {"C:\\src\\a.db", "C:\\src\\abb.db", "C:\\src\\sub\\c.db", "C:\\src\\sub\\temp\\t.db"}},
        {"recursion mark in lower case", {"src/*.db /s"}, {}, false,
         {"C:\\src\\a.db", "C:\\src\\abb.db", "C:\\src\\sub\\c.db", "C:\\src\\sub\\temp\\t.db"}},
        {"hidden files", {"src/*.db"}, {}, true, {"C:\\src\\.secret.db", "C:\\src\\a.db", "C:\\src\\abb.db"}},
        {"star dot star takes names without extension", {"src/*.*"}, {}, false,
         {"C:\\src\\a.db", "C:\\src\\abb.db", "C:\\src\\notes"}},
        {"exclusion star b", {"src/*.db"}, {"*b.db"}, false, {"C:\\src\\a.db"}},
        {"exclusion of a folder and below", {"src/*.db /S"}, {"C:\\src\\sub\\*.* /S"}, false,
         {"C:\\src\\a.db", "C:\\src\\abb.db"}},
        {"local exclusion of a folder", {"src/*.db /S"}, {"%/src/sub/temp/*.db /S"}, false,
         {"C:\\src\\a.db", "C:\\src\\abb.db", "C:\\src\\sub\\c.db"}},
        {"a file found by two masks is stored once", {"src/a.db", "src/*.db"}, {}, false,
         {"C:\\src\\a.db", "C:\\src\\abb.db"}},
        {"Windows-style mask", {"C:\\src\\a.db"}, {}, false, {"C:\\src\\a.db"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TUBackPro engine;
        configure(engine);
        // An include that starts with "C:" is passed on as it stands; the others get the test
        // folder in front.
        for (const QString &i : c.includes)
            engine.IncludeNames << (i.startsWith("C:") ? i : path(i));
        // Taken by value because replace changes the string in place. The "%" stands for the test
        // folder, which is not known when the table is written.
        for (QString x : c.excludes)
            engine.ExcludeNames << x.replace("%", m_dir.path());
        engine.BackupHiddenSysFiles = c.hidden;
        engine.KeepArchiveFlags = true;
        ASSERT_EQ(engine.Backup(), 0);
        EXPECT_EQ(storedNames(engine), c.expected);
    }
}

TEST_F(BackupTest, IncrementalAndDifferentialFollowTheArchiveFlags)
{
    makeFile("src/a.txt", "a");
    makeFile("src/b.txt", "b");
    makeFile("src/c.txt", "c");
    // Each call builds a new engine, so what one run passes to the next lies on disk: the source
    // files, the archive and the archive flags. The order of the calls below is therefore part of
    // the test.
    auto run = [&](TBackupMode mode, const QString &log) {
        TUBackPro engine;
        configure(engine);
        engine.IncludeNames << path("src/*.txt");
        engine.BackupMode = mode;
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = path(log);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return a list.
        EXPECT_EQ(engine.Backup(), 0);
        return storedNames(engine);
    };
    EXPECT_EQ(run(BM_Full, "full.log").size(), 3);

    // Nothing changed: no archive, and the summary says so.
    QFile::remove(path("out/arch.bak"));
    // The full run cleared the three flags, so nothing is left to take. The old archive was
    // removed first, as it would otherwise hide whether this run created one.
    EXPECT_TRUE(run(BM_Incremental, "inc0.log").isEmpty());
    EXPECT_FALSE(exists("out/arch.bak"));
    EXPECT_TRUE(logLines("inc0.log").contains("Found 3 files for backup. 3 files were unchanged and remained unsaved"));

    makeFile("src/b.txt", "b changed", QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::LocalTime));
    EXPECT_EQ(run(BM_Differential, "diff1.log"), QStringList{"C:\\src\\b.txt"});
    // A differential backup leaves the flags: the change is taken again.
    EXPECT_EQ(run(BM_Differential, "diff2.log"), QStringList{"C:\\src\\b.txt"});
    makeFile("src/c.txt", "c changed", QDateTime(QDate(2025, 1, 2), QTime(9, 0), Qt::LocalTime));
    // Only c.txt changed since the last run, yet b.txt is taken too: the two differential runs
    // before left its flag set.
    EXPECT_EQ(run(BM_Incremental, "inc1.log"), (QStringList{"C:\\src\\b.txt", "C:\\src\\c.txt"}));
    // An incremental backup clears them.
    EXPECT_TRUE(run(BM_Incremental, "inc2.log").isEmpty());
    EXPECT_TRUE(run(BM_Differential, "diff3.log").isEmpty());

    // A restored file counts as written again.
    TUBackPro restore;
    configure(restore);
    // The last run that stored files was the one logged in inc1.log, with b.txt and c.txt, so
    // b.txt can be restored from its archive.
    restore.IncludeNames << "C:\\src\\b.txt";
    makeFile("src/b.txt", "x", QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime));
    ASSERT_EQ(restore.Restore(), 0);
    EXPECT_EQ(run(BM_Incremental, "inc3.log"), QStringList{"C:\\src\\b.txt"});
}

TEST_F(BackupTest, SpecialModeTakesFilesWrittenOnOrAfterTheDate)
{
    const QDateTime at(QDate(2024, 3, 1), QTime(12, 0, 0), Qt::LocalTime);
    // Two seconds before, exactly at and one day after the limit. Only the first is left out,
    // which makes the comparison inclusive.
    makeFile("src/before.txt", "1", at.addSecs(-2));
    makeFile("src/same.txt", "2", at);
    makeFile("src/after.txt", "3", at.addDays(1));
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << path("src/*.txt");
    engine.BackupMode = BM_Special;
    engine.SpecialBackupDate = at;
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(storedNames(engine), (QStringList{"C:\\src\\after.txt", "C:\\src\\same.txt"}));
}

TEST_F(BackupTest, ParameterFailuresEndTheRunBeforeTheScan)
{
    makeFile("src/a.txt", "a");
    struct Case
    {
        const char *name;
        std::function<void(TUBackPro &)> set;
        int code;
    };
    // Bad settings give code 1, apart from a key that is too short, which gives 14. The spanning
    // case fails because the default archive name has an extension, whereas a spanned set numbers
    // its parts there, as in set.001. The last key has eight characters, long enough by count, so
    // it is the encoding alone that gets it refused.
    const Case cases[] = {
        {"encryption without a key", [](TUBackPro &e) { e.EncryptData = true; }, 1},
        {"nothing to back up", [](TUBackPro &e) { e.IncludeNames.clear(); }, 1},
        {"extension while spanning", [](TUBackPro &e) { e.SpanDisks = true; }, 1},
        {"seven-character key", [](TUBackPro &e) { e.EncryptData = true; e.EncryptKey = "1234567"; }, 14},
        {"key too long for the cipher", [](TUBackPro &e) { e.EncryptData = true; e.EncryptKey = QString(66, u'k'); }, 1},
        {"key outside Windows-1252", [](TUBackPro &e) { e.EncryptData = true; e.EncryptKey = QString::fromUtf8("\u65e5\u672c\u8a9e\u30d1\u30b9\u30ef\u30fc\u30c9"); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TUBackPro engine;
        configure(engine);
        engine.IncludeNames << path("src/a.txt");
        // Runs after the ordinary setup so that a case can undo part of it, such as clearing the
        // include list.
        c.set(engine);
        bool scanned = false;
        // Fires when scanning begins. Together with the missing archive it shows that the settings
        // are checked before the disk is touched for the backup.
        engine.OnStartFileScan = [&](const QString &, TReaction &) { scanned = true; };
        EXPECT_EQ(engine.Backup(), c.code);
        EXPECT_FALSE(scanned);
        EXPECT_FALSE(exists("out/arch.bak"));
    }
}

TEST_F(BackupTest, LogStartsWithTheSummaryThenTheFiles)
{
    // 5 characters times 40000 make 200000 bytes; with the single byte of b.txt that is the 200001
    // the log must report as read.
    makeFile("src/a.txt", QByteArray("text ").repeated(40000));
    makeFile("src/b.txt", "b");
    TUBackPro engine;
    configure(engine);
    // The second mask matches nothing. That costs one warning in the log, while the return code
    // stays 0.
    engine.IncludeNames << path("src/*.txt") << path("src/none/*.txt");
    engine.CompressData = CDM_MaxCompression;
    engine.VerifyDuringBackup = true;
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("logs/backup.log");
    // The engine does not create the folder of the log: with a missing one Backup throws, as the
    // next test shows.
    QDir().mkpath(path("logs"));
    ASSERT_EQ(engine.Backup(), 0);

    const QStringList log = logLines("logs/backup.log");
    ASSERT_GE(log.size(), 14);
    EXPECT_TRUE(log[0].startsWith("Start backup to " + path("out") + "/arch.bak at ")) << log[0].toStdString();
    EXPECT_EQ(log[1], "Full backup performed");
    EXPECT_EQ(log[2], "Verifying files during backup");
    EXPECT_TRUE(log[3].startsWith("Backup ended at "));
    EXPECT_EQ(log[4], "No Errors during backup");
    EXPECT_EQ(log[5], "Warnings during backup: 1");
    EXPECT_EQ(log[6], "Backed up 2 files");
    EXPECT_EQ(log[7], sizeText64(200001) + " read");
    EXPECT_EQ(log[8], sizeText64(engine.Statistic().BytesWritten) + " written");
    // The archive grows in whole units of 32768 bytes, so the count includes the filler and is
    // larger than the data alone.
    EXPECT_EQ(engine.Statistic().BytesWritten % 32768, 0) << "the filler of the last unit counts as written";
    // The decimal mark may be a point or a comma, depending on the locale.
    EXPECT_TRUE(QRegularExpression("^Compression : 1: *[0-9]+[.,][0-9]$").match(log[9]).hasMatch()) << log[9].toStdString();
    EXPECT_TRUE(log[10].startsWith("Backed up at ") && log[10].endsWith(" per Minute"));
    EXPECT_EQ(log[11], "WARNING :" + path("src/none/*.txt") + " was not found");
    EXPECT_EQ(log[12], "File " + path("src/a.txt") + " backed up and verified successfully");
    EXPECT_EQ(log[13], "File " + path("src/b.txt") + " backed up and verified successfully");
    // Verified: everything written up to the last file's end block (the filler comes after).
    EXPECT_GT(engine.Statistic().BytesVerified, 263);
    EXPECT_LE(engine.Statistic().BytesVerified, engine.Statistic().BytesWritten);
    // The summary stands first although its totals are known only at the end. Listing hidden files
    // too makes sure that no helper file from putting the log together stays behind.
    EXPECT_EQ(QDir(path("logs")).entryList(QDir::Files | QDir::Hidden), QStringList{"backup.log"});
}

TEST_F(BackupTest, LogInAMissingFolderIsThrownWithoutACode)
{
    makeFile("src/a.txt", "a");
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << path("src/a.txt");
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("missing/backup.log");
    // The failure leaves Backup as an exception and not as a return value, so callers that write a
    // log have to be ready to catch it.
    EXPECT_THROW(engine.Backup(), EInOutError);
}

// A locked file is tried again a few times, then left out with an error line; the archive stays
// readable and restores it empty.
TEST_F(BackupTest, LockedFileIsRetriedABoundedNumberOfTimesThenSkipped)
{
    makeFile("src/a.txt", "first");
    makeFile("src/locked.txt", "locked");
    makeFile("src/z.txt", "last");
    FaultyFiles faulty;
    // A count of -1 makes the open fail on each attempt, so the run can end only because the
    // engine limits its retries.
    faulty.failOpen("src/locked.txt", -1);
    TUBackPro engine;
    configure(engine);
    engine.setFileLayer(&faulty);
    engine.IncludeNames << path("src/*.txt");
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("b.log");
    // Guards the premise of the test: with no OnCantOpenFile handler set, the default reaction has
    // to be retry, or the count below would mean nothing.
    ASSERT_EQ(engine.HandleOpenError, AW_RETRY);
    ASSERT_EQ(engine.Backup(), 0);
    // The first attempt plus the automatic retries.
    EXPECT_EQ(faulty.openCount("src/locked.txt"), 1 + engine.AutomaticRetries);
    const QStringList log = logLines("b.log");
    EXPECT_TRUE(log.contains("Errors during backup: 1"));
    EXPECT_TRUE(log.contains("ERROR #1: File " + path("src/locked.txt") + " not backed up due to open error"));

    // The incremental run below writes to arch.bak again, so the full archive is moved out of its
    // way and kept for the restore at the end.
    QFile::rename(path("out/arch.bak"), path("out/full.bak"));

    // The flag of the file that was not saved stays set.
    TUBackPro incremental;
    configure(incremental);
    incremental.IncludeNames << path("src/*.txt");
    incremental.BackupMode = BM_Incremental;
    incremental.KeepArchiveFlags = true;
    ASSERT_EQ(incremental.Backup(), 0);
    // This engine has no faulty file layer, so locked.txt opens normally now. It is the only one
    // taken because the full run cleared the flags of the two files it did save.
    ASSERT_EQ(incremental.FileList().size(), 1u);
    EXPECT_EQ(incremental.FileList()[0].FileName, "C:\\src\\locked.txt");

    // Restoring the full backup: the locked file comes back empty, the others whole.
    TUBackPro restore;
    configure(restore, "full.bak");
    restore.RedirectRestore = true;
    // A redirected restore drops the drive letter and keeps the folders: C:\src\a.txt comes back
    // as back/src/a.txt.
    restore.RestoreTo = path("back");
    restore.IncludeNames << "C:\\src\\*.txt";
    ASSERT_EQ(restore.Restore(), 0);
    EXPECT_EQ(read("back/src/a.txt"), "first");
    // The skipped file keeps its entry in the archive, without content, and the entry after it
    // must still be found.
    EXPECT_EQ(read("back/src/locked.txt"), "");
    EXPECT_EQ(read("back/src/z.txt"), "last");
}

TEST_F(BackupTest, OpenAndReadFailuresFollowTheAnswers)
{
    const QByteArray big = randomBytes(100000, 21);
    makeFile("src/a.bin", big);
    struct Case
    {
        const char *name;
        bool readFault;
        TReaction answer;
        int code;
        const char *logLine;  // %1: the file
    };
    // The answer decides the outcome: abort ends the run with 4 for an open error or 5 for a read
    // error, while ignore skips the file and still returns 0. Each case leaves one numbered error
    // line.
    const Case cases[] = {
        {"open abort", false, AW_ABORT, 4, "ERROR #1: Backup aborted due to open error of %1"},
        {"open ignore", false, AW_IGNORE, 0, "ERROR #1: File %1 not backed up due to open error"},
        {"read abort", true, AW_ABORT, 5, "ERROR #1: Backup aborted due to read errors at file %1"},
        {"read ignore", true, AW_IGNORE, 0, "ERROR #1: File %1 not backed up due to read errors"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FaultyFiles faulty;
        if (c.readFault)
            faulty.failReadAt("src/a.bin", 40000);
        else
            faulty.failOpen("src/a.bin", -1);
        TUBackPro engine;
        configure(engine);
        engine.setFileLayer(&faulty);
        engine.IncludeNames << path("src/a.bin");
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = path("b.log");
        int asked = 0;
        // One lambda serves both events, since they share a signature. It checks the file name,
        // counts the question and gives the answer of the case.
        auto answer = [&](const QString &file, TReaction &r) {
            EXPECT_EQ(file, path("src/a.bin"));
            ++asked;
            r = c.answer;
        };
        if (c.readFault)
            engine.OnCantReadFromFile = answer;
        else
            engine.OnCantOpenFile = answer;
        EXPECT_EQ(engine.Backup(), c.code);
        // Neither abort nor ignore may lead to a second question about the same file.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(logLines("b.log").contains(QString::fromLatin1(c.logLine).arg(path("src/a.bin"))))
            << logLines("b.log").join('\n').toStdString();
    }

    // A read error answered with "retry" tries the same place again and goes on.
    FaultyFiles faulty;
    // Offset 40000 lies inside the 100000 bytes, so part of the file has been read when the fault
    // strikes. The last argument limits it to two failures, and the third attempt succeeds.
    faulty.failReadAt("src/a.bin", 40000, 2);
    TUBackPro engine;
    configure(engine);
    engine.setFileLayer(&faulty);
    engine.IncludeNames << path("src/a.bin");
    int retries = 0;
    engine.OnCantReadFromFile = [&](const QString &, TReaction &r) {
        ++retries;
        r = AW_RETRY;
    };
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(retries, 2);
    // With the source gone, the comparison below can only see bytes that came out of the archive.
    QFile::remove(path("src/a.bin"));
    TUBackPro restore;
    configure(restore);
    restore.IncludeNames << "C:\\src\\a.bin";
    ASSERT_EQ(restore.Restore(), 0);
    // Random data makes a wrong resume position visible: a piece read twice or left out after the
    // retry would change the result.
    EXPECT_EQ(read("src/a.bin"), big);
}

TEST_F(BackupTest, EventsComeOnTheCallersThreadInOneThreadOrder)
{
    for (const auto &f : backuptest::sampleTree(31, 200000))
        makeFile(f.relative, f.bytes);
    // Runs the same backup with a given number of worker threads and returns the events and the
    // log lines, both in order, for comparison.
    auto run = [&](int threads) {
        TUBackPro engine;
        configure(engine);
        engine.IncludeNames << path("src/*.* /S");
        engine.CompressData = CDM_QuickCompression;
        engine.WorkerThreads = threads;
        engine.KeepArchiveFlags = true;
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = path("events.log");
        QStringList events;
        const auto caller = std::this_thread::get_id();
        bool offThread = false;
        auto note = [&](const QString &what) {
            // Once true it stays true, so a single event on a foreign thread is enough to fail the
            // run.
            offThread = offThread || std::this_thread::get_id() != caller;
            events << what;
        };
        engine.OnScanNextDir = [&](const QString &d, TReaction &) { note("dir " + d); };
        engine.OnNextBlock = [&](const QString &n, qint64 done, qint64 total) {
            note(QStringLiteral("block %1 %2/%3").arg(n).arg(done).arg(total));
        };
        engine.OnExtStatistic = [&](const TExtBackupStatistic &s, bool &) {
            note(QStringLiteral("stat %1 %2 %3 %4").arg(s.CurrentFile).arg(s.BytesRead).arg(s.BytesWritten).arg(s.PercentDone));
            // Writes to the log from inside a handler, so the place of these lines among the
            // engine's own is compared as well.
            engine.WriteLog("handler line for " + s.CurrentFile);
        };
        EXPECT_EQ(engine.Backup(), 0);
        EXPECT_FALSE(offThread);
        QStringList log = logLines("events.log");
        // Lines containing " at " carry times or speeds, such as the start and end of the backup,
        // and differ from run to run.
        log.erase(std::remove_if(log.begin(), log.end(), [](const QString &l) { return l.contains(" at "); }), log.end());
        return std::pair{events, log};
    };
    const auto single = run(1);
    const auto many = run(6);
    EXPECT_EQ(many.first, single.first);
    EXPECT_EQ(many.second, single.second);
    // Two empty lists would also be equal; this makes sure there was something to compare.
    EXPECT_GT(single.first.size(), 20);
}

TEST_F(BackupTest, CancelFromTheStatisticEventEndsWithCodeTwelve)
{
    makeFile("src/a.txt", "a");
    makeFile("src/b.txt", "b");
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << path("src/*.txt");
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("c.log");
    // Cancels at the first statistic event, before the run can complete.
    engine.OnExtStatistic = [](const TExtBackupStatistic &, bool &cancel) { cancel = true; };
    EXPECT_EQ(engine.Backup(), 12);
    EXPECT_EQ(logLines("c.log").last(), "Backup aborted due to Abortion by the calling application / user");
    // Nothing was marked as backed up.
    TUBackPro incremental;
    configure(incremental);
    incremental.IncludeNames << path("src/*.txt");
    incremental.BackupMode = BM_Incremental;
    ASSERT_EQ(incremental.Backup(), 0);
    // Both files are taken again, so a cancelled run must not have cleared the flag of either one,
    // not even of a file it had already dealt with.
    EXPECT_EQ(incremental.FileList().size(), 2u);
}

// A run that ends while worker threads still code the blocks after it must let them finish
// before their blocks and coders are freed (the sanitizer build catches the use after free).
TEST_F(BackupTest, CancelWhileWorkersStillCodeBlocksEndsCleanly)
{
    makeFile("src/a.txt", "a");
    // Two megabytes of random data with maximum compression and encryption keep the workers busy,
    // while the tiny a.txt gives an early event to cancel from.
    makeFile("src/b.bin", randomBytes(2 * 1024 * 1024, 5));
    for (int threads : {2, 4, 8}) {
        SCOPED_TRACE(threads);
        TUBackPro engine;
        configure(engine);
        engine.IncludeNames << path("src/*.*");
        engine.CompressData = CDM_MaxCompression;
        engine.EncryptData = true;
        engine.EncryptKey = "eight chars";
        engine.WorkerThreads = threads;
        engine.OnExtStatistic = [](const TExtBackupStatistic &, bool &cancel) { cancel = true; };
        EXPECT_EQ(engine.Backup(), 12);
    }
}

TEST_F(BackupTest, BuiltInDiskPromptNamesTheDiskAndTheDestination)
{
    makeFile("src/a.txt", "a");
    testsupport::ScriptedMessages messages;
    // The answer has to be queued before Backup is called, because the prompt appears and is
    // answered inside that call.
    messages.answerNext(ui::MsgButton::Abort);
    TUBackPro engine;
    // A name without an extension, as spanning requires. No OnNextDisk handler is set, so the
    // engine falls back to its own message.
    configure(engine, "set");
    engine.IncludeNames << path("src/a.txt");
    engine.SpanDisks = true;
    engine.AskForFirstDisk = true;
    EXPECT_EQ(engine.Backup(), 12);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), "Please insert the Disk No. 1 into drive " + path("out")
                                       + " and press OK or ABORT to stop processing");
    EXPECT_EQ(messages.shown()[0].buttons, (QList<ui::MsgButton>{ui::MsgButton::Ok, ui::MsgButton::Abort}));
    // The prompt comes before the first part is created, so aborting leaves nothing behind. Its
    // code is 12, the same as for a cancel from an event.
    EXPECT_FALSE(exists("out/set.001"));
}

TEST_F(BackupTest, ArchiveThatCannotBeCreatedIsCodeSeven)
{
    makeFile("src/a.txt", "a");
    // Occupies the name of the destination folder with a plain file, so no archive can be created
    // below it. The source file itself is fine, which sets code 7 apart from the open error code
    // 4.
    m_dir.write("out", "a file where the folder should be");
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << path("src/a.txt");
    EXPECT_EQ(engine.Backup(), 7);
}

TEST_F(BackupTest, EraseTargetEmptiesABackupFolderButRefusesDangerousOnes)
{
    makeFile("src/a.txt", "a");
    m_dir.write("out/old.001", "old part");
    m_dir.write("out/keep/inner.txt", "subfolders stay");
    {
        TUBackPro engine;
        configure(engine, "new");
        engine.IncludeNames << path("src/a.txt");
        engine.EraseTargetDir = true;
        engine.SpanDisks = true;
        // Answers the disk change in code, so the spanned run goes on without showing a message.
        engine.OnNextDisk = [](int, TReaction &r) { r = AW_IGNORE; };
        ASSERT_EQ(engine.Backup(), 0);
        EXPECT_FALSE(exists("out/old.001"));
        EXPECT_TRUE(exists("out/new.001"));
        // Erasing covers the files directly in the folder and does not go into subfolders.
        EXPECT_TRUE(exists("out/keep/inner.txt"));
    }

    m_dir.write("home-file.txt", "must stay");
    m_dir.write("data/client.db", "must stay");
    struct Case
    {
        const char *name;
        QString destination;
        QStringList protectedFolders;
    };
    // Each destination is refused for a reason of its own: the folder that stands for C:\, the
    // home folder, a folder listed in ProtectedFolders, the folder holding the files to save, and
    // the root. The last one is the real root of the machine running the test, so the refusal must
    // come before the first deletion.
    const Case cases[] = {
        {"the drive-letter root", m_dir.path(), {}},
        {"the home folder", os::homeFolder(), {}},
        {"a data folder", path("data"), {path("data")}},
        {"the folder of the files backed up", path("src"), {}},
        {"the root", QStringLiteral("/"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TUBackPro engine;
        configure(engine, "x.bak");
        engine.BackupDestination = c.destination;
        engine.ProtectedFolders = c.protectedFolders;
        engine.IncludeNames << path("src/a.txt");
        engine.EraseTargetDir = true;
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = path("erase.log");
        EXPECT_EQ(engine.Backup(), 1);
        EXPECT_TRUE(exists("home-file.txt"));
        EXPECT_TRUE(exists("data/client.db"));
        EXPECT_TRUE(exists("src/a.txt"));
        const QStringList log = logLines("erase.log");
        // The refusal shares code 1 with other bad settings; the log line is what tells the user
        // that erasing was the cause.
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString &l) { return l.startsWith("Erasing "); }));
    }
}

TEST_F(BackupTest, OwnArchiveAndLogAreNotBackedUp)
{
    makeFile("src/a.txt", "a");
    m_dir.write("src/arch.bak", "an archive of an earlier run");
    TUBackPro engine;
    // Sets up the engine by hand because the destination is the source folder itself. Both
    // arch.bak, which exists before the run, and run.log fall under the *.* mask and have to be
    // left out by the engine.
    engine.ArchiveFlagFile = path("flags.txt");
    engine.BackupDestination = path("src");
    engine.ArchiveBaseName = "arch.bak";
    engine.IncludeNames << path("src/*.*");
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("src/run.log");
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(storedNames(engine), QStringList{"C:\\src\\a.txt"});
}

TEST_F(BackupTest, NameThatCannotBeKeptIsReportedNotCut)
{
    makeFile(QString::fromUtf8("src/\u65e5\u672c.txt"), "a");
    makeFile("src/" + QString(260, u'n') .left(250) + ".txt", "b");
    makeFile("src/ok.txt", "c");
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << path("src/*.*");
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("names.log");
    // Names that cannot be stored count as errors in the log, one for each file, but the run goes
    // on and returns 0.
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(storedNames(engine), QStringList{"C:\\src\\ok.txt"});
    EXPECT_TRUE(logLines("names.log").contains("Errors during backup: 2"));
}

// With RunInBackground the window's own events (a repaint, an Abort button) get their turn
// between files; without it the run keeps the thread to itself.
TEST_F(BackupTest, RunInBackgroundLetsTheEventLoopRunBetweenFiles)
{
    makeFile("src/a.txt", "a");
    for (bool background : {true, false}) {
        SCOPED_TRACE(background);
        bool fired = false;
        // A timer of 0 ms fires only when events are processed, so the flag tells whether the
        // engine gave the event loop a turn.
        QTimer::singleShot(0, [&] { fired = true; });
        TUBackPro engine;
        configure(engine);
        engine.IncludeNames << path("src/a.txt");
        engine.RunInBackground = background;
        bool firedDuringRun = false;
        // Copies the flag at the moment of the event; reading it after the run would not show when
        // the timer fired.
        engine.OnExtStatistic = [&](const TExtBackupStatistic &, bool &) { firedDuringRun = fired; };
        ASSERT_EQ(engine.Backup(), 0);
        EXPECT_EQ(firedDuringRun, background);
        // Without RunInBackground the timer is still pending and holds a reference to the local
        // flag. It has to fire here, before the flag goes out of scope.
        QCoreApplication::processEvents();
    }
}

TEST_F(BackupTest, RelativeMaskStoresTheFullPath)
{
    makeFile("src/a.txt", "a");
    const QString saved = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << "src/*.txt";
    const int rc = engine.Backup();
    // The working folder belongs to the whole process, so it is put back before the result is
    // checked; a failing ASSERT would leave the test early and pass the changed folder on to later
    // tests.
    QDir::setCurrent(saved);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(storedNames(engine), QStringList{"C:\\src\\a.txt"});
}

TEST_F(BackupTest, UnreadableFileIsRetriedABoundedNumberOfTimesThenSkipped)
{
    makeFile("src/bad.bin", randomBytes(100000, 51));
    makeFile("src/good.txt", "good");
    FaultyFiles faulty;
    // With no count given the fault stays, unlike the two-time fault in the test of the answers,
    // so retrying cannot succeed.
    faulty.failReadAt("src/bad.bin", 40000);
    TUBackPro engine;
    configure(engine);
    engine.setFileLayer(&faulty);
    engine.IncludeNames << path("src/*.*");
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("b.log");
    // As with open errors, the default has to be retry for this to test the limit; no handler is
    // set to answer instead.
    ASSERT_EQ(engine.HandleFileReadError, AW_RETRY);
    ASSERT_EQ(engine.Backup(), 0);
    const QStringList log = logLines("b.log");
    EXPECT_TRUE(log.contains("Errors during backup: 1"));
    EXPECT_TRUE(log.contains("ERROR #1: File " + path("src/bad.bin") + " not backed up due to read errors"));
    // bad.bin comes first in the scan, so this line shows that the run went on after giving it up.
    EXPECT_TRUE(log.contains("File " + path("src/good.txt") + " backed up successfully"));
}
