// Creating the main window: STARTUP.INI, the deployment method, USB-drive mode and PELKW.INI.

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/config/registry.h"
#include "platform/os/crashreport.h"
#include "platform/os/instance.h"
#include "platform/os/paths.h"
#include "platform/ui/hints.h"
#include "platform/ui/messages.h"
#include "shell/fmexitprogram.h"
#include "shell/fminitializationstartup.h"
#include "shell/fmmain.h"
#include "shell/frmprintstatus.h"
#include "shell/program.h"
#include "shell/settingsfile.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"
#include "testsupport/shell/shelltestsupport.h"

namespace {

using shelltest::Machine;

// Expected on a start that finds no PELKW.INI, even when the file is then made without trouble, so
// this text alone does not mean that the start failed.
const QString kOpenError = "ERROR Opening Application Configuration File (pelkw.ini)";
// Compared byte for byte, so section order, blank lines and CR LF line ends all count. Tests that
// want a start without messages also write it beforehand as a ready-made PELKW.INI.
const QByteArray kNewUserIni = "[Databases]\r\n\r\n[Directories]\r\n\r\n[Dialer Settings]\r\n\r\n[Reports]\r\n\r\n"
                               "[Labels]\r\n\r\n[Envelopes]\r\n\r\n[WordProcessing]\r\n\r\n[Conversion]\r\n\r\n"
                               "[Local Prefixes]\r\n\r\n[Defaults]\r\n\r\n";

// Answers the deployment dialog when it shows: picks `row` and saves, or cancels when row < 0.
class DeploymentAnswer
{
public:
    // Construct it before the main window: the start blocks inside the modal dialog, and only the
    // dialog's own event loop gives the timer a chance to fire.
    explicit DeploymentAnswer(int row) : m_row(row)
    {
        // Capturing this is sound because m_timer is a member: when the object goes, its timer and
        // the connection go with it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }

    // Stays false when no dialog came up, which is how tests prove that nothing was asked. The
    // fields below keep their initial values in that case.
    bool shown = false;
    QString caption;
    QString prompt;
    QStringList items;
    // Starts at -1 so that a preselected first row (0) can be told from a dialog that was never
    // shown.
    int selectedAtShow = -1;
    QString saveText, cancelText;

private:
    // Runs every 5 ms for as long as the object lives, and does nothing until the deployment
    // dialog is the active modal window.
    void poll()
    {
        // With no modal window the argument is null, and qobject_cast of null or of another class
        // gives null, so both cases leave at the check below.
        auto *dlg = qobject_cast<TfmInitializationStartup *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // Everything is copied before a button is clicked, because the click ends the dialog. The
        // item texts are appended, so a test comparing the whole list also shows that one poll was
        // enough.
        shown = true;
        caption = dlg->windowTitle();
        prompt = dlg->lblPrompt->text();
        for (int i = 0; i < dlg->lbMethods->count(); ++i)
            items << dlg->lbMethods->item(i)->text();
        selectedAtShow = dlg->lbMethods->currentRow();
        saveText = dlg->btnSave->text();
        cancelText = dlg->btnCancel->text();
        if (m_row >= 0) {
            dlg->lbMethods->setCurrentRow(m_row);
            dlg->btnSave->click();
        } else {
            dlg->btnCancel->click();
        }
    }

    int m_row;
    QTimer m_timer;
};

} // namespace

// Each row is a start on its own machine with one of two outcomes: the start ends and leaves the
// home folder empty, or a new PELKW.INI stands at the expected path.
TEST(StartupPaths, UserConfigurationFileIsFoundAsTheStartupFileSays)
{
    struct Case
    {
        const char *name;
        int method;            // stored in the registry
        const char *startup;   // STARTUP.INI, or nullptr for none
        bool usb;
        bool inProgram;        // expected path: below the program folder (else the home folder)
        // Left empty in the rows where the start ends, since they never reach the path checks.
        QString relative;      // expected path below that folder
        QStringList messages;
        bool ends;
        // Filled only where %username% was replaced. It keeps the Windows spelling, D:\Users\jdoe,
        // and not the folder that path is mapped to.
        QString statusPanel;
    };
    const Case cases[] = {
        {"no STARTUP.INI", 0, nullptr, false, false, "QUORVIN7/PELKW.INI", {kOpenError}, false, ""},
        {"no STARTUP.INI on a USB drive", 0, nullptr, true, true, "PELKW.INI", {kOpenError}, false, ""},
        {"terminal server with placeholder", 5, "[Directories]\r\nUser=D:\\Users\\%username%\r\n", false, false,
         "Users/jdoe/PELKW.INI", {kOpenError}, false, "D:\\Users\\jdoe"},
        {"placeholder with another method", 2, "[Directories]\r\nUser=D:\\Users\\%username%\r\n", false, false, "",
         {"Invalid Deployment Method Selected"}, true, ""},
        {"placeholder in capitals is not one", 5, "[Directories]\r\nUser=D:\\Users\\%USERNAME%\r\n", false, false,
         "Users/%USERNAME%/PELKW.INI", {kOpenError}, false, ""},
        {"terminal server without placeholder", 5, "[Directories]\r\nUser=C:\\Shared\\\r\n", false, false,
         "Shared/PELKW.INI", {kOpenError}, false, ""},
        {"peer to peer", 1, "[DIRECTORIES]\r\nuser=C:\\Agency\r\n", false, false, "Agency/PELKW.INI", {kOpenError},
         false, ""},
        {"placeholder on a USB drive", 0, "[Directories]\r\nUser=%username%\r\n", true, false, "",
         {"Invalid Deployment Method Selected"}, true, ""},
        {"USB drive with its own folder", 0, "[Directories]\r\nUser=$PROGRAM/Data\r\n", true, true,
         "Data/PELKW.INI", {kOpenError}, false, ""},
        {"relative folder is the program's", 0, "[Directories]\r\nUser=Config\r\n", false, true,
         "Config/PELKW.INI", {kOpenError}, false, ""},
        {"empty value is the root of the drive", 0, "[Directories]\r\nUser=\r\n", false, false, "PELKW.INI",
         {kOpenError}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each row, so that a file made by one row cannot satisfy the next.
        Machine m;
        m.method(c.method);
        m.usb = c.usb;
        // A null pointer means that no file is written at all, which is a different case from a
        // file with an empty User value.
        if (c.startup)
            m.startupIni(c.startup);
        // Has to exist before the start, because the messages come up while the main window is
        // being created.
        testsupport::ScriptedMessages msgs;
        auto main = m.start();
        // The drive is judged by the path of STARTUP.INI, and that path is asked about even in the
        // rows where the file does not exist.
        EXPECT_EQ(m.usbAskedFor, m.program() + "/STARTUP.INI");
        EXPECT_EQ(msgs.texts(), c.messages);
        EXPECT_EQ(main->EndRequested, c.ends);
        EXPECT_EQ(main->FlashDriveMode, c.usb);
        EXPECT_EQ(main->StatusPanel(2)->text(), c.statusPanel);
        if (c.ends) {
            EXPECT_EQ(main->UserIni, nullptr);
            // The whole home folder must be empty: an ended start may not leave even a folder
            // behind.
            EXPECT_TRUE(QDir(m.home()).isEmpty());
            continue;
        }
        const QString expected = (c.inProgram ? m.program() : m.home()) + "/" + c.relative;
        EXPECT_EQ(main->UserIniPath, expected);
        // Asserted because the next line dereferences it. A failure here leaves the whole test, so
        // later rows do not run.
        ASSERT_NE(main->UserIni, nullptr);
        EXPECT_EQ(main->UserIni->fileName(), expected);
        // The read takes a path relative to the temporary folder, so that folder and one slash are
        // cut off. With /tmp/x as the folder, mid(7) turns /tmp/x/home/Shared/PELKW.INI into
        // home/Shared/PELKW.INI.
        EXPECT_EQ(m.dir.read(expected.mid(m.dir.path().size() + 1)), kNewUserIni);
        // STARTUP.INI is read, never made.
        EXPECT_EQ(QFile::exists(m.program() + "/STARTUP.INI"), c.startup != nullptr);
    }
}

TEST(StartupPaths, ExistingConfigurationIsOpenedAsItIs)
{
    Machine m;
    // A stored method keeps the deployment dialog from opening. Without it the start would wait on
    // a dialog that nobody answers.
    m.method(0);
    m.dir.write("home/Quorvin7/pelkw.ini", "[Defaults]\r\nHintPause=350\r\nHintHidePause=4000\r\n");
    testsupport::ScriptedMessages msgs;
    auto main = m.start();
    EXPECT_EQ(msgs.count(), 0);
    // Found whatever the letter case of the copy from Windows.
    EXPECT_EQ(main->UserIniPath, m.home() + "/Quorvin7/pelkw.ini");
    // Both numbers differ from the 200 and 2500 that apply without entries, so they can only have
    // come from the file.
    EXPECT_EQ(ui::hintPause(), 350);
    EXPECT_EQ(ui::hintHidePause(), 4000);
    // The same bytes as before: opening must not add the sections a new file would get.
    EXPECT_EQ(m.dir.read("home/Quorvin7/pelkw.ini"), QByteArray("[Defaults]\r\nHintPause=350\r\nHintHidePause=4000\r\n"));
}

TEST(StartupPaths, NewFileThatCannotBeWrittenIsReportedAndStartupGoesOn)
{
    Machine m;
    m.method(0);
    // A plain file in place of a folder makes creating anything below it fail whatever rights the
    // test runs with, which removing write permission would not do for an administrator.
    m.dir.write("home/blocked", "a file where a folder should be");
    m.startupIni("[Directories]\r\nUser=C:\\blocked\\QUORVIN7\r\n");
    testsupport::ScriptedMessages msgs;
    auto main = m.start();
    // Order matters: first the file is missed, then making it fails.
    EXPECT_EQ(msgs.texts(), (QStringList{kOpenError, "ERROR Creating PELKW.INI"}));
    EXPECT_EQ(msgs.shown().at(1).kind, ui::MsgKind::Warning);
    EXPECT_FALSE(main->EndRequested);
    // The configuration object exists although nothing is on disk. Reads from it yield the
    // defaults checked below, and the system folder falls back to the program folder.
    ASSERT_NE(main->UserIni, nullptr);
    EXPECT_EQ(main->UserIniPath, m.home() + "/blocked/QUORVIN7/PELKW.INI");
    EXPECT_EQ(ui::hintPause(), 200);
    EXPECT_EQ(ui::hintHidePause(), 2500);
    EXPECT_EQ(main->SystemDir, m.program());
}

TEST(StartupPaths, WriteNewUserIniRefusesToReplaceAFile)
{
    testsupport::TempDir dir;
    const QString path = dir.write("PELKW.INI", "[Databases]\r\nData=x\r\n");
    EXPECT_FALSE(WriteNewUserIni(path));
    EXPECT_EQ(dir.read("PELKW.INI"), QByteArray("[Databases]\r\nData=x\r\n"));
    // Neither new nor new/sub exists yet, so the function must make the missing parent folders
    // itself.
    EXPECT_TRUE(WriteNewUserIni(dir.file("new/sub/PELKW.INI")));
    EXPECT_EQ(dir.read("new/sub/PELKW.INI"), kNewUserIni);
}

TEST(StartupContext, SystemFolderPasswordAndClearedFields)
{
    Machine m;
    m.method(3);
    m.startupIni("[Directories]\r\nUser=C:\\Q\r\n[System]\r\nSystemDbPassword=other123\r\n");
    // The trailing backslash is deliberate input: it must be dropped, or the help file's path
    // below would get a doubled separator.
    m.dir.write("home/Q/PELKW.INI", "[Directories]\r\nSystem=C:\\QSYS\\\r\n");
    testsupport::ScriptedMessages msgs;
    auto main = m.start();
    // The global pointer follows the window's life: it is set by the time the start returns and
    // null again once the window is destroyed, as the end of this test checks.
    EXPECT_EQ(fmMain, main.get());
    EXPECT_EQ(main->DeploymentMethod, 3);
    EXPECT_EQ(main->SystemDir, m.home() + "/QSYS");
    EXPECT_EQ(main->HelpFile, m.home() + "/QSYS/PELKW1.HLP");
    EXPECT_EQ(main->SystemDbPassword, "other123");
    EXPECT_TRUE(main->EncryptionKey.isEmpty());
    EXPECT_TRUE(main->LoginUser.isEmpty());
    EXPECT_FALSE(main->LoginRequired);
    EXPECT_FALSE(main->Locked);
    ASSERT_NE(main->MdiArea, nullptr);
    // Asks for an ancestor, not the direct parent, so the area may sit inside further layout
    // widgets.
    EXPECT_TRUE(main->centralWidget()->isAncestorOf(main->MdiArea));
    EXPECT_EQ(main->IraTypeText("L"), "529 Plan");
    // An unknown code gives the text "error", not an empty string.
    EXPECT_EQ(main->IraTypeText("z"), "error");
    main.reset();
    EXPECT_EQ(fmMain, nullptr);
}

TEST(StartupContext, SystemDatabasePasswordHasItsDefault)
{
    Machine m;
    m.method(0);
    testsupport::ScriptedMessages msgs;
    auto main = m.start();
    EXPECT_EQ(main->SystemDbPassword, "kvz41739");
}

TEST(DeploymentMethod, NewWorkstationIsAskedOnceAndTheChoiceKept)
{
    Machine m;
    testsupport::ScriptedMessages msgs;
    {
        // The inner block destroys the first window and this helper before the second start, so
        // that start depends only on what was stored.
        DeploymentAnswer answer(4);
        auto main = m.start();
        // Asserted because the checks below would otherwise compare fields that were never filled.
        ASSERT_TRUE(answer.shown);
        EXPECT_EQ(answer.caption, "Setup");
        EXPECT_EQ(answer.prompt, "Select Your Workstation's Deployment Method");
        EXPECT_EQ(answer.items, (QStringList{"Single User", "Peer To Peer", "Windows Server", "Novell/Netware Server",
                                             "Linux SMB Server", "Windows Terminal Server"}));
        EXPECT_EQ(answer.selectedAtShow, 0);
        EXPECT_EQ(answer.saveText, "&Save");
        EXPECT_EQ(answer.cancelText, "&Cancel");
        EXPECT_EQ(main->DeploymentMethod, 4);
    }
    // The stored number is the zero-based row in the list: row 4, "Linux SMB Server", is kept as
    // 4.
    EXPECT_EQ(m.registry->readInteger("Software\\Pelkw7\\Initialize", "Method"), 4);
    // Would pick row 1 if asked. A wrongly shown dialog would therefore change the method from 4
    // as well as set shown.
    DeploymentAnswer again(1);
    auto main = m.start();
    EXPECT_FALSE(again.shown);
    EXPECT_EQ(main->DeploymentMethod, 4);
    // Only the dialog-free messages of a first start (the new PELKW.INI).
    EXPECT_EQ(msgs.texts(), (QStringList{kOpenError}));
}

TEST(DeploymentMethod, CancelOnNewWorkstationKeepsSingleUserAndDoesNotAskAgain)
{
    Machine m;
    testsupport::ScriptedMessages msgs;
    {
        DeploymentAnswer answer(-1);
        auto main = m.start();
        EXPECT_TRUE(answer.shown);
        EXPECT_EQ(main->DeploymentMethod, 0);
    }
    // Cancel on a workstation without an entry counts as an answer. The second start below, which
    // asks nothing, confirms that it was kept.
    EXPECT_EQ(m.registry->readInteger("Software\\Pelkw7\\Initialize", "Method"), 0);
    DeploymentAnswer again(-1);
    m.start();
    EXPECT_FALSE(again.shown);
}

// Unlike a missing entry, an unusable one is left alone by Cancel: the run uses method 0 and the
// next start asks again. Only Save replaces the entry.
TEST(DeploymentMethod, UnreadableValueAsksEachStartUntilSaved)
{
    struct
    {
        const char *name;
        // Written as text even for the numbers, so that the check after the cancel can compare
        // exactly what was stored.
        QString stored;
    } cases[] = {{"text", "abc"}, {"number outside the list", "9"}, {"negative", "-1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        m.registry->writeString("Software\\Pelkw7\\Initialize", "Method", c.stored);
        testsupport::ScriptedMessages msgs;
        {
            // Must be gone before the second start. Otherwise its timer would still be polling and
            // could cancel the dialog that the other helper is meant to save.
            DeploymentAnswer cancel(-1);
            auto main = m.start();
            EXPECT_TRUE(cancel.shown);
            EXPECT_EQ(main->DeploymentMethod, 0);
        }
        EXPECT_EQ(m.registry->readString("Software\\Pelkw7\\Initialize", "Method"), c.stored);
        DeploymentAnswer save(2);
        auto main = m.start();
        EXPECT_TRUE(save.shown);
        EXPECT_EQ(main->DeploymentMethod, 2);
        EXPECT_EQ(m.registry->readInteger("Software\\Pelkw7\\Initialize", "Method"), 2);
    }
}

TEST(DeploymentMethod, RegistryFaultsAreReportedAndStartupGoesOnAsSingleUser)
{
    struct Case
    {
        const char *name;
        // Makes the store's file and returns its path.
        std::function<QString(Machine &)> store;
        QStringList messages;
    };
    const Case cases[] = {
        {"store that cannot be written",
         [](Machine &m) {
             // The store's path leads through a plain file, so its folder cannot be made and
             // nothing can be written there.
             m.dir.write("plainfile", "x");
             return m.dir.file("plainfile/registry.ini");
         },
         {"Error Creating Application Root Key", kOpenError}},
        // The key is still found, but the store as a whole cannot be read.
        {"store damaged on disk",
         [](Machine &m) {
             // A valid method is stored before the damage, so the 0 expected below shows that a
             // faulty store's value is not used.
             m.method(3);
             QFile store(m.dir.file("registry.ini"));
             // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
             // compile in a lambda returning a QString.
             EXPECT_TRUE(store.open(QIODevice::Append));
             store.write("[Software\\Pelkw7\n");
             store.close();
             return m.dir.file("registry.ini");
         },
         {"Error Opening Initialization Parameters", "Error During Initialization", kOpenError}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        // The store's file is prepared in the argument, before the registry object is constructed
        // on it. The object is declared ahead of the window and so outlives it.
        config::Registry faulty(c.store(m));
        StartupEnvironment e = m.env();
        e.registry = &faulty;
        testsupport::ScriptedMessages msgs;
        // A registry fault is not taken for a new workstation, so this must stay unused. If it
        // were asked, it would save 2 and the method check would fail too.
        DeploymentAnswer answer(2);
        // Constructed directly, so that it takes the environment with the faulty registry.
        TfmMain main(e);
        EXPECT_FALSE(answer.shown);
        EXPECT_EQ(msgs.texts(), c.messages);
        // Leaves out the last message, the missing PELKW.INI, whose kind is not at issue here.
        // With three messages, indexes 0 and 1 are checked.
        for (qsizetype i = 0; i + 1 < msgs.shown().size(); ++i)
            EXPECT_EQ(msgs.shown().at(i).kind, ui::MsgKind::Error);
        EXPECT_EQ(main.DeploymentMethod, 0);
        EXPECT_FALSE(main.EndRequested);
        EXPECT_NE(main.UserIni, nullptr);
    }
}

TEST(PortableMode, RegistryIsNeitherReadNorWrittenAndPlacementGoesToPelkwIni)
{
    Machine m;
    m.usb = true;
    m.method(5);  // some other workstation's answer; a USB copy must not read it
    // Taken after the method is stored, so the later comparison covers that entry as well.
    const QByteArray registryBefore = m.dir.read("registry.ini");
    m.dir.write("program/PELKW.INI", kNewUserIni);
    testsupport::ScriptedMessages msgs;
    DeploymentAnswer answer(1);
    {
        auto main = m.start();
        EXPECT_FALSE(answer.shown);
        EXPECT_TRUE(main->FlashDriveMode);
        EXPECT_EQ(main->DeploymentMethod, 0);
        EXPECT_EQ(main->UserIniPath, m.program() + "/PELKW.INI");
        main->resize(700, 500);
        main->show();
        // Closing is what saves the placement. The block then destroys the window before the file
        // is read back.
        main->close();
    }
    EXPECT_EQ(m.dir.read("registry.ini"), registryBefore);
    // A new object on the same path, so the values are read from what was saved and not from the
    // window's own copy.
    config::IniFile ini(m.program() + "/PELKW.INI");
    EXPECT_EQ(ini.readInteger("MainWindow", "Width", 0), 700);
    EXPECT_EQ(ini.readInteger("MainWindow", "Height", 0), 500);
    // Back in normal mode drive letters mean the home folder again.
    EXPECT_EQ(os::driveLetterRoot(), m.home());
}

TEST(PortableMode, InNormalModePlacementGoesToTheRegistry)
{
    Machine m;
    m.method(0);
    testsupport::ScriptedMessages msgs;
    {
        auto main = m.start();
        main->resize(640, 480);
        main->show();
        main->close();
    }
    EXPECT_EQ(m.registry->readInteger("Software\\Pelkw7\\MainWindow", "Width"), 640);
    // The tool panel's height and the event reminder's check marks go with the placement.
    m.registry->writeInteger("Software\\Pelkw7\\MainWindow", "ToolPanelHeight", 48);
    // Written between two starts, so the second window has to pick both values up while it is
    // being created.
    m.registry->writeInteger("Software\\Pelkw7\\MainWindow", "EventReminderEnabled1_Checked", 0);
    {
        auto main = m.start();
        EXPECT_EQ(main->ToolPanel->height(), 48);
        EXPECT_FALSE(main->EventReminderEnabled1->isChecked());
        // Unticked before the test ticks it, so the 1 read at the end must come from this window's
        // close.
        EXPECT_FALSE(main->EnableAudibleNotification1->isChecked());
        main->EnableAudibleNotification1->setChecked(true);
        main->show();
        main->close();
    }
    EXPECT_EQ(m.registry->readInteger("Software\\Pelkw7\\MainWindow", "EnableAudibleNotification1_Checked"), 1);
    EXPECT_EQ(m.registry->readInteger("Software\\Pelkw7\\MainWindow", "ToolPanelHeight"), 48);
    // The other half of the rule: in normal mode the placement must not also land in PELKW.INI.
    EXPECT_FALSE(config::IniFile(m.home() + "/QUORVIN7/PELKW.INI").sectionExists("MainWindow"));
}

TEST(ProgramBlock, SecondCopyShowsTheMessageAndEndsWithoutAWindow)
{
    Machine m;
    m.method(0);
    testsupport::ScriptedMessages msgs;
    // The test holds the lock in the role of the first copy, so RunProgram finds it taken.
    ASSERT_TRUE(os::acquireInstanceLock("Pelkw7"));
    EXPECT_NE(RunProgram(m.env()), 0);
    // Released by hand, since a lock left behind would make later runs in this process end at
    // once.
    os::releaseInstanceLock("Pelkw7");
    EXPECT_EQ(msgs.texts(), (QStringList{"Quorvin is already running."}));
    EXPECT_EQ(fmMain, nullptr);
    // The lock is tested before any configuration is made, so the refused copy leaves no files.
    EXPECT_TRUE(QDir(m.home()).isEmpty());
}

TEST(ProgramBlock, RunsTheWindowsUntilTheMainWindowCloses)
{
    Machine m;
    m.method(0);
    testsupport::ScriptedMessages msgs;
    bool sawWindows = false;
    // Queued before the run, because RunProgram does not return until the window closes. It is
    // carried out once the program handles events.
    QTimer::singleShot(0, [&] {
        sawWindows = fmMain && fmMain->isVisible() && frmPrintStatus && fmExitProgram
                     && frmPrintStatus->parent() == fmMain && QApplication::overrideCursor() == nullptr;
        // Without this close the event loop would go on and the test would hang.
        fmMain->close();
    });
    EXPECT_EQ(RunProgram(m.env()), 0);
    EXPECT_TRUE(sawWindows);
    EXPECT_EQ(ui::applicationTitle(), "Quorvin");
    EXPECT_EQ(fmMain, nullptr);
    EXPECT_EQ(frmPrintStatus, nullptr);
    // The lock is free again for the next run.
    EXPECT_TRUE(os::acquireInstanceLock("Pelkw7"));
    os::releaseInstanceLock("Pelkw7");
}

TEST(ProgramBlock, InvalidDeploymentMethodEndsBeforeTheLoop)
{
    Machine m;
    m.method(1);
    m.startupIni("[Directories]\r\nUser=C:\\%username%\r\n");
    testsupport::ScriptedMessages msgs;
    // No close is queued here: the run has to return by itself, and entering the event loop would
    // hang the test.
    EXPECT_NE(RunProgram(m.env()), 0);
    EXPECT_EQ(msgs.texts(), (QStringList{"Invalid Deployment Method Selected"}));
    EXPECT_EQ(fmMain, nullptr);
}

TEST(ProgramBlock, LastRunsCrashIsToldOnce)
{
    Machine m;
    m.method(0);
    // A ready configuration file avoids the message about a missing one, so the crash notice is
    // the only message counted.
    m.dir.write("home/QUORVIN7/PELKW.INI", kNewUserIni);
    const QString folder = os::crashReportFolder();
    QDir().mkpath(folder);
    QFile report(folder + "/crash-100-1.txt");
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("pelkw7 ended on a fatal signal\n");
    report.close();
    testsupport::ScriptedMessages msgs;
    QTimer::singleShot(0, [] { fmMain->close(); });
    RunProgram(m.env());
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith("Quorvin ended unexpectedly the last time it ran.\r")) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.lastText().endsWith("crash-100-1.txt"));
    msgs.clear();
    // A single-shot timer fires once, so the second run needs its own to close the window.
    QTimer::singleShot(0, [] { fmMain->close(); });
    RunProgram(m.env());
    // The report was used up by the first run, so the second has nothing to tell.
    EXPECT_EQ(msgs.count(), 0);
}
