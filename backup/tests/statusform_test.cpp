// The status window running real jobs through the engine: progress figures, prompts, abort, log.

#include <atomic>
#include <thread>

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include "backup/statusform.h"
#include "backup/ubacklib.h"
#include "backup/tests/enginefixture.h"
#include "platform/db/database.h"
#include "testsupport/support/scriptedmessages.h"

using backup::BackupJob;
using backup::RunKind;
using backup::TStatusForm;
using ui::MsgButton;

namespace {

TEST(StatusFigures, TimeSpeedBytesAndCompressionAsShown)
{
    struct Case
    {
        const char *what;
        RunKind kind;
        qint32 percent;
        qint64 total, read, written, elapsedMs;
        const char *timeRemaining, *speed, *bytesRemaining, *compression;
    };
    // The quarter row, traced: 25 % took 30 s, so the other 75 % takes 90 s. 1000 bytes in half a
    // minute is 2000/min, 4000 - 1000 = 3000 bytes is 2.9 k, and 1000 read to 500 written is
    // 1:2.0. With no percent yet the time stays at one hour. Restore takes speed and remainder
    // from the written bytes. A remainder below zero shows as 0, and at 100 % it is 0 even though
    // 1000 bytes were not counted.
    const Case cases[] = {
        {"nothing done yet", RunKind::Backup, 0, 1000, 0, 0, 0, "01:00:00", "0/min", "1000", "1:0.0"},
        {"no percent after a while", RunKind::Backup, 0, 1000, 0, 0, 5000, "01:00:00", "0/min", "1000", "1:0.0"},
        {"a quarter in 30 s", RunKind::Backup, 25, 4000, 1000, 500, 30000, "00:01:30", "2000/min", "2.9 k", "1:2.0"},
        {"restore counts written bytes", RunKind::Restore, 50, 4000, 100, 2000, 60000, "00:01:00", "2000/min", "2000", "1:0.1"},
        {"more done than total", RunKind::Backup, 90, 1000, 1500, 1000, 1000, "00:00:00", "87.9 k/min", "0", "1:1.5"},
        {"finished", RunKind::Verify, 100, 4000, 3000, 3000, 1000, "00:00:00", "175.8 k/min", "0", "1:1.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        backup::TExtBackupStatistic s;
        s.PercentDone = c.percent;
        s.TotalBytes = c.total;
        s.BytesRead = c.read;
        s.BytesWritten = c.written;
        const backup::StatusFigures f = backup::statusFigures(s, c.kind, c.elapsedMs);
        EXPECT_EQ(f.timeRemaining, QString::fromLatin1(c.timeRemaining));
        EXPECT_EQ(f.speed, QString::fromLatin1(c.speed));
        EXPECT_EQ(f.bytesRemaining, QString::fromLatin1(c.bytesRemaining));
        EXPECT_EQ(f.compression, QString::fromLatin1(c.compression));
        EXPECT_EQ(f.percent, QString::number(c.percent) + QLatin1Char('%'));
    }
    // 3723000 ms is 3600 + 120 + 3 seconds.
    EXPECT_EQ(backup::spanText(3723000), QStringLiteral("01:02:03"));
}

TEST(StatusFigures, ResultTextsAndSegmentSize)
{
    EXPECT_EQ(backup::BackupErrorText(14), QStringLiteral("Password used must be at least 8 characters long"));
    EXPECT_EQ(backup::BackupErrorText(12), QStringLiteral("Abortion by the calling application / user."));
    // A code without a text of its own falls back to a general sentence that carries the number.
    EXPECT_EQ(backup::BackupErrorText(42), QStringLiteral("Other error (Error code 42)."));
    // The segment size is typed in units of 1024 bytes. Text that is not a number gives 0, the
    // same as an empty field.
    EXPECT_EQ(backup::segmentBytes(QStringLiteral("1440")), 1440 * 1024);
    EXPECT_EQ(backup::segmentBytes(QStringLiteral("abc")), 0);
    EXPECT_EQ(backup::segmentBytes(QStringLiteral("")), 0);
}

// Builds jobs on folders of the fixture and runs them in a real TStatusForm, with the message
// boxes answered by msgs, so no test waits for a person.
class StatusFormTest : public backuptest::EngineFixture
{
protected:
    // A plain backup without log, encryption or erasing, so each test switches on just what it is
    // about. The source files are not made here: a test creates them under data first. The data
    // folder for logs is only named, not created.
    BackupJob backupJob()
    {
        BackupJob job;
        job.kind = RunKind::Backup;
        job.location = path(QStringLiteral("out"));
        job.baseName = QStringLiteral("My Backup");
        // The mask takes in subfolders too, which is how data/sub/b.txt gets into the set in the
        // first test.
        job.includes = {path(QStringLiteral("data")) + QStringLiteral("/*.* /S")};
        job.programFolder = path(QStringLiteral("prog"));
        job.dataFolder = path(QStringLiteral("userdata"));
        job.archiveFlagFile = path(QStringLiteral("flags.txt"));
        QDir().mkpath(job.programFolder);
        return job;
    }
    // Runs the job in its window as the wizard does and returns the window (closed).
    std::unique_ptr<TStatusForm> run(const BackupJob &job)
    {
        // The form is held by pointer so that it can be handed back to the test, which reads its
        // labels, buttons and result after the run.
        auto form = std::make_unique<TStatusForm>(job);
        QTimer::singleShot(0, form.get(), [f = form.get()] {
            if (f->RunFinished)
                f->AbortButton->click();
        });
        form->show();
        // The job needs a running event loop, which a test lacks, so events are pumped in slices
        // of up to 20 ms until the form reports the end. A job that never finished would hang
        // here.
        while (!form->RunFinished)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return form;
    }
    // Records the messages shown and supplies the replies. answerNext() queues the reply for the
    // next prompt. Without one the disk prompt gets an answer that lets the job go on.
    testsupport::ScriptedMessages msgs;
};

TEST_F(StatusFormTest, BackupAsksForDiskOneWritesTheSetThenRestoresAndVerifiesIt)
{
    makeFile(QStringLiteral("data/a.txt"), QByteArray(5000, 'a'));
    makeFile(QStringLiteral("data/sub/b.txt"), QByteArray("bee"));
    BackupJob job = backupJob();
    job.backupCreateLog = true;

    auto form = run(job);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Backup Status"));
    // On failure the recorded messages are printed, as they hold the reason the window gave.
    // ASSERT stops here because the later steps need a finished set.
    ASSERT_EQ(form->RunResult, 0) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(msgs.shown().first().text, QStringLiteral("Please insert disk 1."));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Backup has completed."));
    EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("Backup has completed."));
    EXPECT_EQ(form->AbortButton->text(), QStringLiteral("Close"));
    EXPECT_EQ(form->PercentLabel->text(), QStringLiteral("100%"));
    EXPECT_TRUE(exists(QStringLiteral("out/My Backup.001")));
    // The log went to the program folder, named after the job and its start.
    EXPECT_FALSE(form->ViewLogButton->isHidden());
    // Only the fixed parts of the name are checked, since the middle holds the time of the run.
    EXPECT_TRUE(form->UBackup.LogFileName.startsWith(path(QStringLiteral("prog/Backup "))));
    EXPECT_TRUE(form->UBackup.LogFileName.endsWith(QStringLiteral(".LOG")));

    BackupJob restore = backupJob();
    restore.kind = RunKind::Restore;
    restore.setPath = path(QStringLiteral("out/My Backup.001"));
    // Files are selected by their full original path, not by their name within the set.
    restore.restoreSelection = {path(QStringLiteral("data/sub/b.txt"))};
    restore.restoreTo = path(QStringLiteral("back"));
    QDir().mkpath(restore.restoreTo);
    // Clearing first makes lastText() speak of the coming run alone.
    msgs.clear();
    auto restored = run(restore);
    EXPECT_EQ(restored->RunResult, 0) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Restore has completed."));
    EXPECT_TRUE(restored->ViewLogButton->isHidden()); // no log asked for

    // Only the kind changes: set, selection and target folder stay as they were for the restore,
    // whose output is in place by now.
    BackupJob verify = restore;
    verify.kind = RunKind::Verify;
    msgs.clear();
    auto verified = run(verify);
    EXPECT_EQ(verified->RunResult, 0) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Verify has completed."));
}

TEST_F(StatusFormTest, CancelAtTheDiskPromptAbortsWithTheEnginesText)
{
    makeFile(QStringLiteral("data/a.txt"), QByteArray("x"));
    // The disk prompt is the first message of a run, so the queued Cancel goes to it. The job then
    // ends with 12, the code whose text BackupErrorText() gives as an abort by the user, and no
    // set file is left.
    msgs.answerNext(MsgButton::Cancel);
    auto form = run(backupJob());
    EXPECT_EQ(form->RunResult, 12);
    EXPECT_TRUE(form->AbortRequested);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Backup has been aborted.\r\rAbortion by the calling application / user."));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_FALSE(exists(QStringLiteral("out/My Backup.001")));
}

TEST_F(StatusFormTest, ShortPasswordAndDottedBaseNameEndTheJobWithTheirTexts)
{
    makeFile(QStringLiteral("data/a.txt"), QByteArray("x"));
    BackupJob job = backupJob();
    // The password has five characters where eight are the minimum. The run is refused with the
    // text of code 14.
    job.useEncryption = true;
    job.backupPassword = QStringLiteral("short");
    auto form = run(job);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Backup has been aborted.\r\rPassword used must be at least 8 characters long"));

    // A fresh job drops the short password, which would otherwise end this run as well. What is
    // left to object to is the dot in the base name.
    job = backupJob();
    job.baseName = QStringLiteral("My.Backup");
    msgs.clear();
    form = run(job);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Backup has been aborted.\r\rError due to illegal values of parameters."));
}

TEST_F(StatusFormTest, DecliningToEraseTheTargetTurnsTheOptionOff)
{
    makeFile(QStringLiteral("data/a.txt"), QByteArray("x"));
    makeFile(QStringLiteral("out/keep.txt"), QByteArray("keep"));
    BackupJob job = backupJob();
    job.eraseTarget = true;
    // This No answers the erase question, which comes before the disk prompt. The prompts after it
    // get the default reply.
    msgs.answerNext(MsgButton::No);
    auto form = run(job);
    EXPECT_TRUE(msgs.texts().first().startsWith(QStringLiteral("You have selected to \"Erase Target Directory\".")));
    EXPECT_EQ(msgs.texts().at(1), QStringLiteral("Erase Target Directory Option Turned Off"));
    // The form keeps the refusal in a flag, so its caller can learn that the option no longer
    // holds. The file already in the target must survive.
    EXPECT_TRUE(form->EraseTargetTurnedOff);
    EXPECT_TRUE(exists(QStringLiteral("out/keep.txt")));
}

TEST_F(StatusFormTest, AbortAnsweredNoRunsOnAndYesStopsAtTheNextEvent)
{
    // Random data stored without compression keeps its size, which gives the engine real blocks to
    // report.
    makeFile(QStringLiteral("data/a.txt"), backuptest::randomBytes(400000, 7));
    BackupJob job = backupJob();
    job.compression = 0;
    TStatusForm form(job);
    int blocks = 0;
    // The form's own handler is kept and called first, so its display goes on working while the
    // test listens in.
    const auto next = form.UBackup.OnNextBlock;
    // The hook goes in before show(), ahead of the first block. It holds blocks and next by
    // reference, so the run has to end within this scope, which the loop below sees to.
    form.UBackup.OnNextBlock = [&](const QString &name, qint64 done, qint64 total) {
        next(name, done, total);
        // Both answers are tried within the first block only. Each click returns after its
        // question is answered, so the flag can be checked at once: No leaves it false, Yes sets
        // it. Later blocks just pass through.
        if (++blocks == 1) {
            msgs.answerNext(MsgButton::No);
            form.AbortButton->click();
            EXPECT_FALSE(form.AbortRequested);
            msgs.answerNext(MsgButton::Yes);
            form.AbortButton->click();
            EXPECT_TRUE(form.AbortRequested);
            EXPECT_EQ(form.StatusBar->currentMessage(), QStringLiteral("Aborting..."));
        }
    };
    form.show();
    while (!form.RunFinished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("Backup has been aborted.")));
}

TEST_F(StatusFormTest, LogGoesToTheUsersDataFolderWhenTheProgramFolderCannotBeWritten)
{
    BackupJob job = backupJob();
    job.kind = RunKind::Restore;
    // A fixed time makes the whole name predictable: month, day, year, then the time with dashes,
    // as colons are not allowed in Windows file names.
    const QDateTime at(QDate(2026, 2, 1), QTime(9, 3, 7));
    EXPECT_EQ(backup::logFileNameFor(job, at), QDir(job.programFolder).filePath(QStringLiteral("Restore 02-01-2026 09-03-07.LOG")));
    // A program folder that is not a writable folder (root writes anywhere, so no mode bits here).
    job.programFolder = makeFile(QStringLiteral("program-file"), QByteArray("x")) + QStringLiteral("/bin");
    job.kind = RunKind::Backup;
    EXPECT_EQ(backup::logFileNameFor(job, at), QDir(job.dataFolder).filePath(QStringLiteral("Backup 02-01-2026 09-03-07.LOG")));
    // backupJob() only names this folder, so it has to exist by the time the log name is returned.
    EXPECT_TRUE(QFileInfo(job.dataFolder).isDir());
}

TEST_F(StatusFormTest, ViewLogShowsTheLogAndDeleteLogRemovesIt)
{
    const QString log = makeFile(QStringLiteral("prog/Backup.LOG"), QByteArray("line one\nline two\n"));
    backup::TViewLogForm view(log, nullptr);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("View Log"));
    EXPECT_TRUE(view.LogView->toPlainText().contains(QStringLiteral("line two")));
    // One click removes the file and disables the button, so there is no second delete of a file
    // already gone.
    view.DeleteLogButton->click();
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_FALSE(view.DeleteLogButton->isEnabled());
}

TEST_F(StatusFormTest, OpenDatabaseWrittenDuringTheBackupRestoresWhole)
{
    const QString file = path(QStringLiteral("data/client.db"));
    QDir().mkpath(path(QStringLiteral("data")));
    const QString key = QStringLiteral("client-key-1");
    {
        // The inner block closes this connection before the writer thread opens its own.
        db::Database d;
        d.create(file, 4096, key);
        d.execute(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Body TEXT)"));
        // One transaction around the 300 inserts saves a commit for each row.
        d.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 300; ++i)
            d.execute(QStringLiteral("INSERT INTO T (Body) VALUES (:B)"), {{QStringLiteral("B"), QString(500, QChar(u'a' + i % 26))}});
        d.execute(QStringLiteral("COMMIT"));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // Keeps changing the database on a connection of its own while the backup reads it. The two
    // atomics are all it shares with the test thread.
    std::thread writer([&] {
        db::Database w;
        w.open(file, key);
        // Waits up to five seconds for a lock held by someone else instead of failing at once.
        w.setBusyTimeout(5000);
        while (!stop) {
            // Each round adds a row and rewrites every seventh, so changes are spread over the
            // file and a plain copy could mix old and new pages. Rows are never deleted, which is
            // why the restored count can't fall below 300.
            w.execute(QStringLiteral("BEGIN; INSERT INTO T (Body) VALUES (randomblob(3000)); "
                                     "UPDATE T SET Body = randomblob(200) WHERE Id % 7 = 0; COMMIT"));
            ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Five finished rounds prove that the writer is at work before the backup starts.
    while (written < 5)
        std::this_thread::yield();

    BackupJob job = backupJob();
    job.includes = {file};
    // Naming the file here with its key tells the engine that it is an open database, to be saved
    // from a snapshot copy.
    job.openDatabases = {{file, key}};
    auto form = run(job);
    // The writer is stopped and joined before the first ASSERT. A failing ASSERT leaves the
    // function, and destroying a thread that is still joinable ends the whole program.
    stop = true;
    writer.join();
    ASSERT_EQ(form->RunResult, 0) << msgs.texts().join(u'|').toStdString();
    EXPECT_TRUE(QDir(backup::GetTempFolder()).entryList({QStringLiteral("snapshot-*-client.db")}).isEmpty()); // copies removed

    BackupJob restore = backupJob();
    restore.kind = RunKind::Restore;
    restore.setPath = path(QStringLiteral("out/My Backup.001"));
    restore.restoreSelection = {file};
    restore.restoreTo = path(QStringLiteral("back"));
    QDir().mkpath(restore.restoreTo);
    form.reset();
    auto restored = run(restore);
    ASSERT_EQ(restored->RunResult, 0) << msgs.texts().join(u'|').toStdString();
    QStringList found;
    // The restore may recreate folders below the target, so the file is searched for at any depth,
    // and exactly one must turn up.
    for (QDirIterator it(restore.restoreTo, {QStringLiteral("client.db")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << it.next();
    ASSERT_EQ(found.size(), 1);
    db::Database copy;
    copy.open(found.first(), key);
    // SQLite answers with the single word ok only when it finds no damage, so a torn copy would
    // show here.
    EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_GE(copy.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 300);
}

} // namespace
