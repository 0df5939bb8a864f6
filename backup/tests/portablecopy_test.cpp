// The portable copy made on a folder standing for a USB drive, refreshed, and its databases
// copied back; the piecewise file copy under it.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "backup/filecopy.h"
#include "backup/fmflashdriverestore.h"
#include "backup/fmflashdrivesetup.h"
#include "platform/config/inifile.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

using backup::TfmFlashDriveRestore;
using backup::TfmFlashDriveSetup;

// Sets up a complete small installation and an empty folder that plays the USB drive, then runs
// the setup and restore windows between them. Both windows get their settings, drive list and
// connection switch from one shared context. Setup copies programs, databases and folders to the
// drive and rewrites the paths there; restore brings only databases back. The tests compare files
// on both sides, the text in Memo1 and the log files. The last test exercises the file copy by
// itself.
class PortableCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write("inst/pelkw7", "program");
        dir.write("inst/Cusip.CSV", "cusips");
        dir.write("inst/USERDCT.TXT", "words");
        dir.write("inst/Quorvin System.abs", "system db");
        dir.write("inst/STARTUP.INI", "[Directories]\r\nUser=.\r\n");
        // Each database holds its own name as content, so a file copied to the wrong place would
        // show.
        for (const char *db : {"client.abs", "mail.abs", "vyk.abs", "shared.abs"})
            dir.write(QStringLiteral("inst/Data/") + db, QByteArray("installed ") + db);
        dir.write("inst/Docs/letter.doc", "letter");
        dir.write("inst/Docs/old/deep.doc", "deep");
        dir.write("inst/Vyk/Work/w.txt", "work");
        QDir().mkpath(dir.file("inst/Backups"));
        QDir().mkpath(dir.file("inst/Query"));
        QDir().mkpath(dir.file("inst/Vyk/Zip"));
        QDir().mkpath(dir.file("inst/Vyk/Log"));
        QDir().mkpath(dir.file("stick"));
        const QString d = dir.file("inst/Data/");
        // The paths are absolute here, which gives the setup something to turn into relative ones
        // on the drive. [Email] has no path and should come through unchanged.
        dir.write("inst/PELKW.INI", ("[Databases]\r\nData=" + d + "client.abs\r\nMassMail=" + d + "mail.abs\r\nVykDB=" + d
                                     + "vyk.abs\r\nShared=" + d + "shared.abs\r\n[Directories]\r\nDocument=" + dir.file("inst/Docs")
                                     + "\r\nDataBackup=" + dir.file("inst/Backups") + "\r\nQueryTool=" + dir.file("inst/Query")
                                     + "\r\nPrivate=" + dir.file("inst/Private") + "\r\n[VYK]\r\nWork=" + dir.file("inst/Vyk/Work")
                                     + "\r\nZip=" + dir.file("inst/Vyk/Zip") + "\r\nLog=" + dir.file("inst/Vyk/Log")
                                     + "\r\n[Email]\r\nServer=mail.example.net\r\n")
                                        .toUtf8());
        // Opened after the file has been written, so that it holds these settings.
        ini = std::make_unique<config::IniFile>(dir.file("inst/PELKW.INI"));
        // The context gets a plain pointer while the fixture keeps ownership, so ini has to live
        // as long as any window using the context.
        context.userIni = ini.get();
        context.programFolder = dir.file("inst");
        // Reads drives at the moment of the call, so a test can change the list after SetUp and
        // before it builds a window.
        context.listDrives = [this] { return drives; };
        context.setConnected = [this](bool on) { connections << on; };
        drives = {dir.file("stick")};
    }

    // Setup places everything in a quorvin7 folder on the drive, and this gives a path inside it.
    QString onStick(const QString &relative) const { return dir.file("stick/quorvin7/" + relative); }

    testsupport::TempDir dir;
    testsupport::ScriptedMessages msgs;
    std::unique_ptr<config::IniFile> ini;
    backup::PortableCopyContext context;
    QStringList drives;
    QList<bool> connections;
};

TEST_F(PortableCopyTest, SetupMakesARunReadyCopyWithRelativePaths)
{
    TfmFlashDriveSetup w(context);
    EXPECT_TRUE(w.btnCreate->isEnabled());
    w.btnCreateClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(msgs.lastText().startsWith("Flash Drive Creation Completed Successfully")) << w.Memo1->toPlainText().toStdString();
    for (const char *folder : {"Data", "Shared", "Document", "DataBackup", "QueryTool", "Private", "rcpriv", "vykpriv", "VYKWork",
                               "VYKZip", "VYKLog"})
        EXPECT_TRUE(QFileInfo(onStick(folder)).isDir()) << folder;
    EXPECT_EQ(dir.read("stick/quorvin7/pelkw7"), QByteArray("program"));
    EXPECT_FALSE(QFile::exists(onStick("Cusip.CSV"))) << "skipped whatever the case of its name";
    EXPECT_EQ(dir.read("stick/quorvin7/Quorvin System.abs"), QByteArray("system db"));
    EXPECT_EQ(dir.read("stick/quorvin7/Data/client.abs"), QByteArray("installed client.abs"));
    EXPECT_EQ(dir.read("stick/quorvin7/Data/shared.abs"), QByteArray("installed shared.abs"));
    EXPECT_EQ(dir.read("stick/quorvin7/Document/letter.doc"), QByteArray("letter"));
    EXPECT_FALSE(QFile::exists(onStick("Document/old/deep.doc"))) << "folder copies take no subfolders";
    EXPECT_EQ(dir.read("stick/quorvin7/VYKWork/w.txt"), QByteArray("work"));

    // Read afresh from the drive, since the setup changed that copy and not the settings held in
    // ini.
    const config::IniFile user(onStick("PELKW.INI"));
    // The path is relative to the program's folder, so the copy keeps working when the drive gets
    // another letter. It is written in lower case although the folder was made as Data.
    EXPECT_EQ(user.readString("Databases", "Data"), ".\\data\\client.abs");
    EXPECT_EQ(user.readString("Databases", "VykDB"), ".\\data\\vyk.abs");
    EXPECT_EQ(user.readString("Directories", "Document"), ".\\document");
    EXPECT_EQ(user.readString("Directories", "RCenterPrivate"), ".\\rcpriv");
    EXPECT_EQ(user.readString("VYK", "Zip"), ".\\vykzip");
    EXPECT_EQ(user.readString("Email", "Server"), "mail.example.net") << "other keys stay as copied";
    EXPECT_EQ(config::IniFile(onStick("STARTUP.INI")).readString("Directories", "User"), ".\\");
    EXPECT_EQ(ini->readString("Databases", "Data"), dir.file("inst/Data/") + "client.abs") << "the installation's own file is untouched";
    // Closed once before copying and opened once after it.
    EXPECT_EQ(connections, QList<bool>({false, true}));
    const QString log = QString::fromUtf8(dir.read("inst/flash drive setup log.txt"));
    EXPECT_TRUE(log.contains("Flash Drive Creation Completed Successfully"));
    // The log is kept with the installation, not on the drive, and it includes the line about
    // reconnecting, so it covers the run beyond the copying itself.
    EXPECT_TRUE(log.contains("Reconnecting Database"));
}

TEST_F(PortableCopyTest, SecondRunSkipsProgramFilesButRefreshesDatabases)
{
    {
        // The inner block destroys the first window, so the second run starts from the files
        // alone.
        TfmFlashDriveSetup first(context);
        first.btnCreateClick();
    }
    // Both sources change, but only one change may arrive: the program file is already on the
    // drive and is skipped, while the database is copied over the old one.
    dir.write("inst/pelkw7", "newer program");
    dir.write("inst/Data/client.abs", "newer rows");
    TfmFlashDriveSetup w(context);
    w.btnCreateClick();
    const QString memo = w.Memo1->toPlainText();
    EXPECT_TRUE(memo.contains(QDir::toNativeSeparators(onStick("pelkw7")) + " already exists, skipped"));
    EXPECT_EQ(dir.read("stick/quorvin7/pelkw7"), QByteArray("program"));
    EXPECT_EQ(dir.read("stick/quorvin7/Data/client.abs"), QByteArray("newer rows"));
}

TEST_F(PortableCopyTest, MissingFolderStructureIsMadeAfterSayingSo)
{
    TfmFlashDriveSetup w(context);
    // The folders are not asked for, yet the drive has none. The setup says so, ticks the box
    // itself and carries on, so even the log folder exists in the end.
    w.cbFolders->setChecked(false);
    w.btnCreateClick();
    EXPECT_EQ(msgs.texts().value(0), "No folder structure on flash drive");
    EXPECT_TRUE(w.cbFolders->isChecked());
    EXPECT_TRUE(QFileInfo(onStick("VYKLog")).isDir());
}

TEST_F(PortableCopyTest, InvalidProgramFolderWritesNothingAndStaysOpen)
{
    TfmFlashDriveSetup w(context);
    // An existing folder that does not hold the program, so the refusal cannot be put down to a
    // missing path.
    w.deQuorvinFolder->setText(dir.file("stick"));
    w.btnCreateClick();
    EXPECT_TRUE(w.Memo1->toPlainText().endsWith("Invalid QUORVIN Program Folder\nFlash Drive Creation Aborted"));
    // The empty relative path stands for the quorvin7 folder itself: not even that may have been
    // created.
    EXPECT_FALSE(QFile::exists(onStick("")));
    // 0 is also the value of a dialog that has not been finished, so the enabled button below
    // shows that the user can try again.
    EXPECT_EQ(w.result(), 0);
    EXPECT_TRUE(w.btnCreate->isEnabled());
}

TEST_F(PortableCopyTest, NoUsbDriveMeansNoRun)
{
    // Emptied before the windows are built, because they fill their drive lists in their
    // constructors.
    drives.clear();
    TfmFlashDriveSetup setup(context);
    TfmFlashDriveRestore restore(context);
    EXPECT_EQ(setup.cbUSBDrives->currentText(), "no valid flash drives");
    EXPECT_FALSE(setup.btnCreate->isEnabled());
    EXPECT_FALSE(restore.cbUSBDrives->isEnabled());
    EXPECT_FALSE(restore.btnRestore->isEnabled());
}

TEST_F(PortableCopyTest, RestoreCopiesTheSticksDatabasesOverTheInstalledOnes)
{
    {
        TfmFlashDriveSetup setup(context);
        setup.btnCreateClick();
    }
    // The setup run left its own entries in both records, which would spoil the checks on the
    // restore.
    connections.clear();
    msgs.clear();
    dir.write("stick/quorvin7/Data/client.abs", "rows from the road");
    // Takes away one optional database, so that the restore has to pass over it. The installed
    // mail.abs must keep its content, and the run still counts as a success.
    QFile::remove(onStick("Data/mail.abs"));

    TfmFlashDriveRestore w(context);
    // Queued ahead of the click, because the question is put while btnRestoreClick is running.
    msgs.answerNext(ui::MsgButton::Yes);
    w.btnRestoreClick();
    EXPECT_EQ(msgs.shown().value(0).text, "This process cannot be undone.\r\rAre you sure?");
    EXPECT_EQ(dir.read("inst/Data/client.abs"), QByteArray("rows from the road"));
    EXPECT_EQ(dir.read("inst/Data/mail.abs"), QByteArray("installed mail.abs"));
    const QString memo = w.Memo1->toPlainText();
    EXPECT_FALSE(memo.contains("mail.abs")) << "a missing mass-mailing database is passed over";
    EXPECT_TRUE(memo.contains("QUORVIN Database Restoration Completed Successfully")) << memo.toStdString();
    EXPECT_EQ(connections, QList<bool>({false, true}));
    EXPECT_TRUE(QFile::exists(dir.file("inst/flash drive restore log.txt")));
    EXPECT_EQ(w.result(), QDialog::Accepted);

    // Without the client-data database on the stick the run says so and does not claim success.
    QFile::remove(onStick("Data/client.abs"));
    TfmFlashDriveRestore again(context);
    msgs.answerNext(ui::MsgButton::Yes);
    again.btnRestoreClick();
    EXPECT_TRUE(again.Memo1->toPlainText().contains("Error Copying " + QDir::toNativeSeparators(onStick("Data/client.abs"))));
    EXPECT_TRUE(again.Memo1->toPlainText().contains("Completed With Errors"));
    // The failed copy must leave the installed database alone, so it still holds the rows from the
    // first restore.
    EXPECT_EQ(dir.read("inst/Data/client.abs"), QByteArray("rows from the road"));
}

TEST_F(PortableCopyTest, RestoreAnsweredNoCopiesNothingAndReopensTheConnections)
{
    {
        // Setup is needed first, so that the drive holds a copy that a restore could have taken.
        TfmFlashDriveSetup setup(context);
        setup.btnCreateClick();
    }
    connections.clear();
    dir.write("stick/quorvin7/Data/client.abs", "rows from the road");
    TfmFlashDriveRestore w(context);
    msgs.answerNext(ui::MsgButton::No);
    w.btnRestoreClick();
    EXPECT_EQ(dir.read("inst/Data/client.abs"), QByteArray("installed client.abs"));
    EXPECT_FALSE(QFile::exists(dir.file("inst/flash drive restore log.txt")));
    // The connections are already closed when the question is put, so the answer No has to open
    // them again.
    EXPECT_EQ(connections, QList<bool>({false, true}));
    EXPECT_TRUE(w.btnRestore->isEnabled());
}

TEST(FileCopy, CancelledCopyLeavesTheEarlierFileAndEmptyFilesCopy)
{
    testsupport::TempDir dir;
    const QString source = dir.write("big.bin", QByteArray(100000, 'b'));
    // An earlier file at the target lets the test see whether a cancelled copy damages it.
    const QString target = dir.write("out/big.bin", "the earlier copy");
    backup::TFileCopy copy;
    copy.FileSource = source;
    copy.FileDestination = target;
    int pieces = 0;
    copy.onPiece = [&pieces](backup::TFileProg &progress) {
        // The source must take at least three pieces to copy. With a piece size that moved 100000
        // bytes in fewer, the click would never come and Execute would return true.
        if (++pieces == 3)
            progress.CancelBtn->click();
    };
    EXPECT_FALSE(copy.Execute());
    EXPECT_EQ(dir.read("out/big.bin"), QByteArray("the earlier copy"));
    // Hidden files are counted too, so a leftover under a hidden temporary name would be noticed.
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no partial file left behind";

    // Without the hook nothing presses Cancel, and the same object must be able to run again after
    // a cancelled copy.
    copy.onPiece = {};
    EXPECT_TRUE(copy.Execute());
    EXPECT_EQ(dir.read("out/big.bin"), QByteArray(100000, 'b'));

    // Starts at a value outside the gauge's range, so the 0 expected below shows that the hook ran
    // even though an empty file has nothing to copy.
    int gauge = -1;
    copy.FileSource = dir.write("empty.txt", "");
    copy.FileDestination = dir.file("out/empty.txt");
    copy.onPiece = [&gauge](backup::TFileProg &progress) { gauge = progress.Gauge->value(); };
    EXPECT_TRUE(copy.Execute());
    EXPECT_TRUE(QFile::exists(dir.file("out/empty.txt")));
    EXPECT_EQ(gauge, 0);

    copy.FileSource = dir.file("missing.txt");
    // A source that cannot be opened throws. A return of false is what a cancelled copy gives, so
    // callers can tell the two apart.
    EXPECT_THROW(copy.Execute(), backup::FileCopyError);
}

} // namespace
