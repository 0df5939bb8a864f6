// The main window's initialisation: System database, login, data databases, start-up panel,
// exit, and the change of configuration.

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/secret/passwordhash.h"
#include "shell/fmexitprogram.h"
#include "shell/fmlogindlg.h"
#include "shell/fmmain.h"
#include "shell/fmuserconfigedit.h"
#include "shell/fmuseriniselect.h"
#include "shell/schema/catalogue.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

using namespace shelltest;

namespace {

// Drives the main window from program start to exit on a simulated Machine, which supplies the
// program folder, the home folder and the INI files. A test first writes a System database and a
// user configuration, then calls start, which waits for the start-up panel, or startRunning, which
// also presses its OK. Login, exit and configuration dialogs are modal, so the object that answers
// them is created before the call that opens them, while msgs records the message boxes. Outcomes
// are read from the window, its connections and the files on disk. The last two tests exercise the
// list of user configurations without a window.
const QByteArray kStandardIni = "[Databases]\r\nData=C:\\QUORVIN7\\Data\\client.abs\r\n"
                                "MassMail=C:\\QUORVIN7\\Data\\mm.abs\r\nVykDB=C:\\QUORVIN7\\Vyk\\vyk.abs\r\n";

// Tool windows that record when they are opened and closed.
class FakeWindows
{
public:
    // Replaces the window factory behind a menu item with one that makes a plain widget and notes
    // its name. The callbacks hold this object's address and still fire while the main window is
    // being destroyed, so a FakeWindows must be declared before the main window it is wired to.
    void wire(TfmMain &main, QAction *item, const QString &name)
    {
        main.setToolWindowCommand(item, [this, name](int) {
            auto *w = new QWidget;
            w->setWindowTitle(name);
            opened << name;
            QObject::connect(w, &QObject::destroyed, [this, name] { closed << name; });
            return w;
        });
    }
    QStringList opened;
    // Filled when a widget is destroyed, not when it is closed, so it lags until pending deletions
    // have run.
    QStringList closed;
};

// Holds the simulated machine and the message recorder. Being members, they outlive the main
// window, which each test keeps as a local variable.
class Initialisation : public ::testing::Test
{
protected:
    void SetUp() override { m.method(0); }

    QString systemFile() const { return m.program() + "/Quorvin System.abs"; }
    // Maps the C:\QUORVIN7 paths of the configuration to the simulated home folder:
    // C:\QUORVIN7\Data\client.abs is found at Data/client.abs, given here with forward slashes.
    QString dataFile(const QString &relative) const { return m.home() + "/QUORVIN7/" + relative; }

    // Starts the program and waits until the start-up panel shows or the program ended.
    std::unique_ptr<TfmMain> start()
    {
        auto main = m.start();
        main->resize(900, 600);
        main->show();
        TfmMain *p = main.get();
        // Ends on either outcome and drops the result of the wait, so a caller has to check
        // StartupPanel itself to know whether the start succeeded.
        waitUntil([p] { return p->StartupPanel->isVisible() || !p->isVisible(); });
        return main;
    }
    // Starts and presses the start-up panel's OK.
    std::unique_ptr<TfmMain> startRunning()
    {
        auto main = start();
        // If the start failed the panel is hidden and nothing is pressed; the returned window is
        // then not running, which the caller must expect.
        if (main->StartupPanel->isVisible())
            main->StartupOKBtn->click();
        return main;
    }

    Machine m;
    testsupport::ScriptedMessages msgs;
};

} // namespace

// Follows a first start with no data files at all: the four files appear without any message, but
// only the fund data file receives tables. It then checks which commands are locked before and
// after the panel's OK.
TEST_F(Initialisation, FirstStartCreatesTheDataFilesAndFundDataTablesOnlyInTheFundDataFile)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible()) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(msgs.count(), 0);

    const QStringList fundTables = schema::tableNames(schema::DatabaseId::FundData);
    EXPECT_EQ(fundTables.size(), 7);
    QStringList made = tablesOf(dataFile("Vyk/vyk.abs"));
    // Both lists are sorted because the order in which a file reports its tables is not part of
    // the check.
    made.sort(Qt::CaseInsensitive);
    QStringList expected = fundTables;
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(made, expected);
    EXPECT_TRUE(tablesOf(dataFile("Data/client.abs")).isEmpty());
    EXPECT_TRUE(tablesOf(dataFile("Data/mm.abs")).isEmpty());
    EXPECT_TRUE(tablesOf(dataFile("Data/Quorvin Shared.abs")).isEmpty());

    // The Shared file beside the client data, remembered in the configuration.
    config::IniFile ini(main->UserIniPath);
    EXPECT_EQ(ini.readString("Databases", "Shared"), "C:\\QUORVIN7\\Data\\Quorvin Shared.abs");

    // The client and mass-mailing files use pages of 8192 bytes, the fund data and shared files
    // 16384. The key in this System database is empty, so none of the files is encrypted.
    struct
    {
        DatabaseConnection *c;
        QString file;
        int pageSize;
    } connections[] = {{&main->dbPELK, "Data/client.abs", 8192},
                       {&main->dbMM, "Data/mm.abs", 8192},
                       {&main->dbVYK, "Vyk/vyk.abs", 16384},
                       {&main->dbShared, "Data/Quorvin Shared.abs", 16384}};
    for (const auto &c : connections) {
        SCOPED_TRACE(c.c->alias().toStdString());
        EXPECT_TRUE(c.c->connected());
        EXPECT_EQ(c.c->fileName(), dataFile(c.file));
        EXPECT_EQ(c.c->pageSize(), c.pageSize);
        EXPECT_FALSE(c.c->isEncrypted());
    }
    EXPECT_TRUE(main->dbSYS.connected());
    EXPECT_EQ(db::Database::byName("dbPELK"), &main->dbPELK);

    // Until the panel's OK nothing can be used.
    EXPECT_FALSE(main->File1->menuAction()->isEnabled());
    EXPECT_FALSE(main->Exit1->isEnabled());
    EXPECT_FALSE(main->ToolPanel->isVisible());
    // The agency name is already loaded at this point but joins the caption only after OK.
    EXPECT_EQ(main->windowTitle(), "Quorvin");
    EXPECT_EQ(main->DBagentName(), "Main Street Agency");

    main->StartupOKBtn->click();
    EXPECT_FALSE(main->StartupPanel->isVisible());
    EXPECT_EQ(main->windowTitle(), "Quorvin - Main Street Agency");
    EXPECT_TRUE(main->File1->menuAction()->isEnabled());
    EXPECT_TRUE(main->Exit1->isEnabled());
    EXPECT_TRUE(main->ExitSBtn->isEnabled());
    EXPECT_TRUE(main->ToolPanel->isVisible());
    EXPECT_TRUE(main->IsRunning());
    EXPECT_FALSE(main->DBsystema->isActive());
    EXPECT_TRUE(main->DBagent->isActive());
}

TEST_F(Initialisation, CopyRunningFromAUsbDriveSaysSoInTheCaption)
{
    // Must be set before the start, which decides then where to look for the configuration.
    m.usb = true;
    makeSystemDatabase(systemFile());
    // The portable copy keeps its configuration and data beside the program.
    m.dir.write("program/PELKW.INI", "[Databases]\r\nData=Data\\client.abs\r\nMassMail=Data\\mm.abs\r\n"
                                     "VykDB=Data\\vyk.abs\r\n");
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible()) << msgs.texts().join(" | ").toStdString();
    EXPECT_TRUE(main->FlashDriveMode);
    EXPECT_EQ(main->windowTitle(), "Quorvin - Flash Drive Edition");
    // The relative entry Data\client.abs is resolved against the program folder, not the home
    // folder.
    EXPECT_TRUE(QFileInfo::exists(m.program() + "/Data/client.abs"));
    main->StartupOKBtn->click();
    EXPECT_EQ(main->windowTitle(), "Quorvin - Flash Drive Edition - Main Street Agency");
}

// Uses the real System database file in place of a generated one, so a change to the shipped file
// that breaks the start shows up here.
TEST_F(Initialisation, ShippedSystemDatabaseBesideTheProgramTakesTheProgramToRunning)
{
    // As an installation leaves it: the System database beside the program, no STARTUP.INI, and a
    // user configuration that names the data files.
    ASSERT_TRUE(QFile::copy(PELK_SHIPPED_SYSTEM_DB, systemFile()));
    m.userIni(kStandardIni);
    auto main = startRunning();
    ASSERT_TRUE(main->IsRunning()) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(msgs.count(), 0);
    // With no System entry in the configuration the folder of the program is used.
    EXPECT_EQ(main->SystemDir, m.program());
    EXPECT_FALSE(main->LoginRequired);
    EXPECT_TRUE(main->EncryptionKey.isEmpty());
    EXPECT_TRUE(main->File1->menuAction()->isEnabled());
    EXPECT_TRUE(main->ToolPanel->isVisible());
    for (DatabaseConnection *c : {&main->dbSYS, &main->dbPELK, &main->dbMM, &main->dbVYK, &main->dbShared})
        EXPECT_TRUE(c->connected()) << c->alias().toStdString();
}

// An existing fund data file with one unrelated table must come out with exactly that table. The
// fund tables belong only in a file that the start itself creates.
TEST_F(Initialisation, ExistingFundDataFileIsNeverChanged)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    QDir().mkpath(dataFile("Vyk"));
    {
        // The inner scope closes this connection before the program opens the same file.
        db::Database vyk;
        vyk.create(dataFile("Vyk/vyk.abs"), 16384);
        vyk.execute("CREATE TABLE OWN (A INTEGER)");
    }
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible());
    EXPECT_EQ(tablesOf(dataFile("Vyk/vyk.abs")), QStringList{"OWN"});
}

// The key comes from the System database, which is opened first, so that the data files can be
// created encrypted instead of being converted later.
TEST_F(Initialisation, DataFilesAreCreatedUnderTheEncryptionKeyFromTheStart)
{
    SystemDatabaseSpec spec;
    spec.key1 = "d4ta-key";
    makeSystemDatabase(systemFile(), spec);
    m.userIni(kStandardIni);
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible()) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(main->EncryptionKey, "d4ta-key");
    for (const QString file : {"Data/client.abs", "Data/mm.abs", "Vyk/vyk.abs", "Data/Quorvin Shared.abs"}) {
        SCOPED_TRACE(file.toStdString());
        db::Database plain;
        // Opening without a key has to fail and opening with it has to succeed; either check alone
        // would also pass for a damaged or an unencrypted file.
        EXPECT_THROW(plain.open(dataFile(file)), db::Error);
        EXPECT_NO_THROW(tablesOf(dataFile(file), "d4ta-key"));
    }
    // The fund tables are made in an encrypted file as well, the same seven as without a key.
    EXPECT_EQ(tablesOf(dataFile("Vyk/vyk.abs"), "d4ta-key").size(), 7);
}

TEST_F(Initialisation, SystemDatabaseWithoutKeyTableGetsOneWithOneEmptyRow)
{
    SystemDatabaseSpec spec;
    // Leaves out the table that holds the key, as in a System database that has yet to get one.
    spec.withSystemAE = false;
    makeSystemDatabase(systemFile(), spec);
    m.userIni(kStandardIni);
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible()) << msgs.texts().join(" | ").toStdString();
    EXPECT_TRUE(main->EncryptionKey.isEmpty());
    db::Database sys;
    sys.open(systemFile(), "kvz41739");
    // One row with an empty Key1, so the key counts as empty and the data files stay unencrypted.
    EXPECT_EQ(sys.scalar("SELECT count(*) FROM SYSTEMAE").toInt(), 1);
    EXPECT_TRUE(sys.scalar("SELECT Key1 FROM SYSTEMAE").toString().isEmpty());
}

// A System database that has its password but no tables is filled in at the start. The new user
// table is empty, so no login is asked for, and the new agent table is empty, so there is no
// agency name.
TEST_F(Initialisation, SystemDatabaseWithoutItsTablesGetsThemEmptyAndStartsWithoutLogin)
{
    {
        db::Database sys;
        sys.create(systemFile(), 8192, "kvz41739");
    }
    m.userIni(kStandardIni);
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible()) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_FALSE(main->LoginRequired);
    EXPECT_TRUE(main->DBagentName().isEmpty());
    main->StartupOKBtn->click();
    EXPECT_TRUE(main->IsRunning());
    // The program lets go of its connections before the test opens the System database by itself.
    main->CloseDatabases();
    const QStringList tables = tablesOf(systemFile(), "kvz41739");
    // Checks only that these five exist; further tables would not fail the test.
    for (const char *name : {"SYSTEMA", "SYSTEMAE", "AGENT", "LABELS", "ENVELOPE"})
        EXPECT_TRUE(tables.contains(name)) << name;
}

// Each case breaks a different step of the start: finding the System database, opening it, reading
// the two file names, opening the client data. The program has to show one error, close without
// the exit question and leave the later steps undone.
TEST_F(Initialisation, AFailedStepEndsTheProgramWithItsMessageAndNoQuestion)
{
    struct Case
    {
        const char *name;
        bool systemDatabase;
        QByteArray startupIni;
        QByteArray userIni;
        QString foreignKeyFile;  // a data file made beforehand under another key
        // An empty string matches every text, so those cases check only that there is exactly one
        // box and that it is an error.
        QString messageStart;
        // Files or folders belonging to steps after the failure. Without a client file name even
        // the Data folder must be absent, while without a mass-mailing name it is the Vyk folder
        // that proves the stop.
        QStringList filesNotMade;
    };
    const Case cases[] = {
        {"missing System database", false, "", kStandardIni, "", "The System database was not found:\r",
         {"Data/client.abs"}},
        {"wrong System database password", true, "[System]\r\nSystemDbPassword=wrong123\r\n", kStandardIni, "", "",
         {"Data/client.abs"}},
        {"no client data file named", true, "",
         "[Databases]\r\nMassMail=C:\\QUORVIN7\\Data\\mm.abs\r\nVykDB=C:\\QUORVIN7\\Vyk\\vyk.abs\r\n", "",
         "No client data database file is named in the user configuration file:\r", {"Data/mm.abs", "Data"}},
        {"no mass-mailing file named", true, "",
         "[Databases]\r\nData=C:\\QUORVIN7\\Data\\client.abs\r\nVykDB=C:\\QUORVIN7\\Vyk\\vyk.abs\r\n", "",
         "No mass mailing database file is named in the user configuration file:\r", {"Vyk"}},
        {"data file under another key", true, "", kStandardIni, "Data/client.abs", "", {"Data/mm.abs"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so files made by one cannot satisfy or spoil the next.
        // The fixture's start is not used because it works on the fixture's own machine.
        Machine machine;
        machine.method(0);
        if (c.systemDatabase) {
            SystemDatabaseSpec spec;
            spec.key1 = "d4ta-key";
            makeSystemDatabase(machine.program() + "/Quorvin System.abs", spec);
        }
        if (!c.startupIni.isEmpty())
            machine.startupIni(c.startupIni);
        machine.userIni(c.userIni);
        if (!c.foreignKeyFile.isEmpty()) {
            QDir().mkpath(machine.home() + "/QUORVIN7/Data");
            db::Database other;
            // The System database carries a different key, so the program finds this file but
            // cannot open it.
            other.create(machine.home() + "/QUORVIN7/" + c.foreignKeyFile, 8192, "someone-else");
        }
        // Created before the start so that it records the boxes of this case alone.
        testsupport::ScriptedMessages messages;
        auto main = machine.start();
        main->show();
        TfmMain *p = main.get();
        // The wait itself is checked here, since the window must close without anybody pressing a
        // button.
        EXPECT_TRUE(waitUntil([p] { return !p->isVisible(); }));
        // Exactly one box: the failure is reported once and no further step adds its own message.
        ASSERT_EQ(messages.count(), 1) << messages.texts().join(" | ").toStdString();
        EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
        EXPECT_TRUE(messages.lastText().startsWith(c.messageStart)) << messages.lastText().toStdString();
        EXPECT_FALSE(main->StartupPanel->isVisible());
        EXPECT_FALSE(main->IsRunning());
        for (const QString &f : c.filesNotMade)
            EXPECT_FALSE(QFileInfo::exists(machine.home() + "/QUORVIN7/" + f)) << f.toStdString();
        // Closed on the way out.
        EXPECT_FALSE(main->dbSYS.connected());
        EXPECT_FALSE(main->dbPELK.connected());
    }
}

// ---- login --------------------------------------------------------------------------------------

namespace {

struct LoginAttempt
{
    QString user;
    QString password;
};

// Answers the login dialog with the attempts in turn, recording what each left behind.
class LoginAnswers
{
public:
    explicit LoginAnswers(QList<LoginAttempt> attempts, bool cancelAtEnd = true)
        : answer([this, attempts, cancelAtEnd](TfmLoginDlg &dlg) {
              // Read before the first attempt, so these three show what the dialog presented by
              // itself.
              presetUser = dlg.UserNameEdit->text();
              // hasFocus needs an active window, which a test run may not have; focusWidget names
              // the field that would get the focus.
              passwordHasFocus = dlg.PasswordEdit->hasFocus() || dlg.focusWidget() == dlg.PasswordEdit;
              caption = dlg.windowTitle();
              for (const LoginAttempt &a : attempts) {
                  dlg.UserNameEdit->setText(a.user);
                  dlg.PasswordEdit->setText(a.password);
                  dlg.OKBtn->click();
                  // One entry per attempt made: true when it was refused and the dialog stayed,
                  // false when it was accepted.
                  stillOpen << dlg.isVisible();
                  // Attempts after a successful one are not typed in.
                  if (!dlg.isVisible())
                      return;
              }
              // Cancelling after the last refused attempt ends the dialog's modal loop, which
              // would otherwise keep the test waiting.
              if (cancelAtEnd)
                  dlg.CancelBtn->click();
          })
    {
    }
    QString presetUser;
    bool passwordHasFocus = false;
    QString caption;
    QList<bool> stillOpen;
    // Declared last, so the fields the handler writes to exist before it is installed and are
    // still there when it is removed.
    ModalAnswer<TfmLoginDlg> answer;
};

// Reads the stored password over a connection of its own, straight from the file, so the result
// does not depend on what the program has in memory.
QString storedPassword(const QString &systemFile, const QString &user)
{
    db::Database sys;
    sys.open(systemFile, "kvz41739");
    return sys.scalar("SELECT Password FROM SYSTEMA WHERE UserLogin = :U", {{"U", user}}).toString();
}

} // namespace

TEST_F(Initialisation, LoginCancelEndsTheProgramWithoutAQuestion)
{
    SystemDatabaseSpec spec;
    spec.users = {{"Admin", "10", "pw1"}};
    makeSystemDatabase(systemFile(), spec);
    m.userIni(kStandardIni);
    // With no attempts in the list the dialog is cancelled as soon as it shows.
    LoginAnswers login({});
    auto main = start();
    EXPECT_EQ(login.answer.shown, 1);
    EXPECT_EQ(login.caption, "Authentication");
    EXPECT_TRUE(login.passwordHasFocus);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_TRUE(main->LoginUser.isEmpty());
    // The exit dialog may not have been created at all, so the pointer is tested first.
    EXPECT_FALSE(fmExitProgram && fmExitProgram->isVisible());
    // The data databases were never reached.
    EXPECT_FALSE(QFileInfo::exists(dataFile("Data/client.abs")));
}

TEST_F(Initialisation, WrongPasswordOrNameIsRefusedAndTheDialogStaysForAnotherTry)
{
    SystemDatabaseSpec spec;
    spec.users = {{"Admin", "10", "pw1"}, {"clerk", "200", secret::hashPassword("Typed-2")}};
    makeSystemDatabase(systemFile(), spec);
    m.userIni(kStandardIni);
    // In turn: password in the wrong case, name in the wrong case, unknown name, wrong case
    // against a hashed password, and the right pair. The first four give one message each, with
    // the same text whether name or password was wrong.
    LoginAnswers login({{"Admin", "PW1"}, {"admin", "pw1"}, {"nobody", "pw1"}, {"clerk", "typed-2"}, {"clerk", "Typed-2"}});
    auto main = start();
    EXPECT_EQ(login.stillOpen, (QList<bool>{true, true, true, true, false}));
    EXPECT_EQ(msgs.texts(), QStringList(4, "Invalid Username or Password"));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    ASSERT_TRUE(main->StartupPanel->isVisible());
    EXPECT_EQ(main->LoginUser, "clerk");
    // The level is kept twice, as the stored text and as a number.
    EXPECT_EQ(main->LoginLevelText, "200");
    EXPECT_EQ(main->LoginLevel, 200);
    EXPECT_TRUE(main->LoginRequired);
}

// A login is the only moment at which the typed password is at hand, so an outdated form is
// replaced then. The test logs in twice for each older form: the first login must rewrite the
// stored value, the second must leave it alone.
TEST_F(Initialisation, OlderStoredPasswordIsReplacedByANewHashAfterOneGoodLogin)
{
    const std::pair<const char *, QString> olderForms[] = {
        {"plain", QStringLiteral("pw1")},
        {"hash of fewer rounds", secret::hashPassword("pw1", 200000)},
    };
    for (const auto &[name, older] : olderForms) {
        SCOPED_TRACE(name);
        // The second round needs a new System database; the one left by the first already holds a
        // new hash.
        QFile::remove(systemFile());
        SystemDatabaseSpec spec;
        spec.users = {{"Admin", "10", older}, {"Other", "10", "pw2"}};
        makeSystemDatabase(systemFile(), spec);
        m.userIni(kStandardIni);
        {
            // The inner scope ends the program and removes this answer before the file is read and
            // the second login begins.
            LoginAnswers login(QList<LoginAttempt>{{"Admin", "pw1"}});
            auto main = start();
            ASSERT_TRUE(main->StartupPanel->isVisible());
            EXPECT_EQ(main->LoginUser, "Admin");
            EXPECT_EQ(main->LoginLevel, 10);
        }
        const QString stored = storedPassword(systemFile(), "Admin");
        EXPECT_TRUE(secret::isPasswordHash(stored)) << stored.toStdString();
        EXPECT_FALSE(secret::isPasswordHashOutdated(stored)) << stored.toStdString();
        EXPECT_TRUE(secret::verifyPassword("pw1", stored));
        // Only the user who logged in.
        EXPECT_EQ(storedPassword(systemFile(), "Other"), "pw2");

        // The same password still opens the door, and the name of the last user is offered.
        LoginAnswers again(QList<LoginAttempt>{{"Admin", "pw1"}});
        auto main = start();
        EXPECT_EQ(again.presetUser, "Admin");
        EXPECT_EQ(main->LoginUser, "Admin");
        // A current hash is not written again, so the stored text is the same after the second
        // login.
        EXPECT_EQ(storedPassword(systemFile(), "Admin"), stored);
    }
}

// The text 10a is not read as 10: a level that is not entirely a number becomes 999, which is
// refused. The tool button and the menu command are both tried, hence two messages.
TEST_F(Initialisation, LevelThatIsNoNumberCountsAs999AndIsRefusedTheProductScreens)
{
    SystemDatabaseSpec spec;
    spec.users = {{"Temp", "10a", "x"}};
    makeSystemDatabase(systemFile(), spec);
    m.userIni(kStandardIni);
    LoginAnswers login(QList<LoginAttempt>{{"Temp", "x"}});
    FakeWindows windows;
    auto main = start();
    // The item is wired after the start, as it needs the window, and before OK, so that no real
    // window can open.
    windows.wire(*main, main->Products1, "Products");
    main->StartupOKBtn->click();
    EXPECT_EQ(main->LoginLevel, 999);
    main->ProductSBtn->click();
    main->Products1Click();
    EXPECT_EQ(msgs.texts(), QStringList(2, "Insufficient Rights to view this information"));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(windows.opened.isEmpty());
    EXPECT_TRUE(main->MdiArea->subWindowList().isEmpty());
}

TEST_F(Initialisation, WithoutLoginTheProductScreensOpenWhateverTheLevel)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    FakeWindows windows;
    auto main = start();
    windows.wire(*main, main->Products1, "Products");
    main->StartupOKBtn->click();
    // A level that is refused with a login has no effect here, because LoginRequired is false.
    main->LoginLevel = 500;
    main->Products1Click();
    EXPECT_EQ(windows.opened, QStringList{"Products"});
    EXPECT_EQ(msgs.count(), 0);
}

// A smaller number means more rights. With a Tag of 5 the level 10 user is refused in spite of the
// right password, and with a Tag of 1 the level 1 user passes.
TEST_F(Initialisation, LoginDialogTagIsTheHighestLevelThatMayPass)
{
    SystemDatabaseSpec spec;
    spec.users = {{"Admin", "10", "pw1"}, {"Administrator", "1", "root"}};
    makeSystemDatabase(systemFile(), spec);
    m.userIni(kStandardIni);
    LoginAnswers login(QList<LoginAttempt>{{"Admin", "pw1"}});
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible());
    EXPECT_EQ(main->LoginUser, "Admin");
    // The login made at the start is wiped so that anything the dialogs below leave behind can be
    // seen.
    main->LoginUser.clear();
    main->LoginLevelText.clear();
    main->LoginLevel = 0;

    {
        TfmLoginDlg dlg(*main, main.get());
        dlg.Tag = 5;
        // Shown without its own event loop, which lets the test call OKBtnClick directly and look
        // at its result.
        dlg.show();
        dlg.UserNameEdit->setText("Admin");
        dlg.PasswordEdit->setText("pw1");
        EXPECT_FALSE(dlg.OKBtnClick());
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(msgs.lastText(), "Insufficient Rights To Access This Feature");
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
        // A login refused by level makes nobody logged in.
        EXPECT_TRUE(main->LoginUser.isEmpty());
        EXPECT_TRUE(main->LoginLevelText.isEmpty());
        EXPECT_EQ(main->LoginLevel, 0);
        dlg.reject();
    }
    {
        TfmLoginDlg dlg(*main, main.get());
        dlg.Tag = 1;
        dlg.show();
        // With this Tag the name is filled in and locked, so only the password is typed.
        EXPECT_EQ(dlg.UserNameEdit->text(), "Administrator");
        EXPECT_FALSE(dlg.UserNameEdit->isEnabled());
        dlg.PasswordEdit->setText("root");
        EXPECT_TRUE(dlg.OKBtnClick());
        EXPECT_EQ(main->LoginUser, "Administrator");
        EXPECT_EQ(main->LoginLevel, 1);
    }
}

TEST_F(Initialisation, EmptyUserTableAsksForNoLogin)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    // Would cancel a login dialog and so end the program; that it was shown 0 times proves no
    // dialog came up.
    LoginAnswers login({});
    auto main = start();
    EXPECT_EQ(login.answer.shown, 0);
    EXPECT_TRUE(main->StartupPanel->isVisible());
    EXPECT_FALSE(main->LoginRequired);
    EXPECT_TRUE(main->LoginUser.isEmpty());
}

// ---- start-up panel -----------------------------------------------------------------------------

TEST_F(Initialisation, AutoStartOpensTheMarkedWindowsInTheirOrderAndStartsTheReminder)
{
    makeSystemDatabase(systemFile());
    // The values 1, True and true switch a window on, 0 and False leave it off, and so does a
    // missing section, as for word processing and the product windows.
    m.userIni(kStandardIni + "[Defaults]\r\nReminderInterval=45000\r\n"
                             "[ClientWindow]\r\nAutoStart=1\r\n[MassMailingWindow]\r\nAutoStart=True\r\n"
                             "[ContactManagerWindow]\r\nAutoStart=true\r\n[AgentNotesWindow]\r\nAutoStart=0\r\n"
                             "[QuickDialWindow]\r\nAutoStart=False\r\n");
    FakeWindows windows;
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible());
    const std::pair<QAction *, QString> items[] = {
        {main->MassMailingEdit1, "MassMailing"}, {main->QuickDial1, "QuickDial"},
        {main->WordProcessing1, "WordProcessing"}, {main->AgentNotes1, "AgentNotes"},
        {main->ProductTracking1, "ProductTracking"}, {main->Products1, "Products"},
        {main->ClientsEdit, "Client"}, {main->ContactManager2, "Calendar"}};
    // Every window that could open by itself is wired, so an unexpected one would show up in the
    // list.
    for (const auto &[item, name] : items)
        windows.wire(*main, item, name);
    EXPECT_FALSE(main->DisableAutoStart->isChecked());
    main->StartupOKBtn->click();
    // The order is the program's own: the configuration lists the client window first, yet mass
    // mailing opens before it.
    EXPECT_EQ(windows.opened, (QStringList{"MassMailing", "Client", "Calendar"}));
    // Opened as if clicked: their commands are disabled while they are open.
    EXPECT_FALSE(main->ClientsEdit->isEnabled());
    EXPECT_FALSE(main->ClientSBtn->isEnabled());
    EXPECT_FALSE(main->MassMailingEdit1->isEnabled());
    EXPECT_TRUE(main->QuickDial1->isEnabled());
    EXPECT_TRUE(main->EventReminderTimer->isActive());
    // Taken from ReminderInterval in the configuration, in milliseconds.
    EXPECT_EQ(main->EventReminderTimer->interval(), 45000);
}

// The tick on the panel overrides AutoStart=1 in the configuration and also holds back the
// reminder timer, but the program itself runs as usual.
TEST_F(Initialisation, DisabledAutoStartOpensNothingAndLeavesTheReminderStopped)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni + "[ClientWindow]\r\nAutoStart=1\r\n");
    FakeWindows windows;
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible());
    windows.wire(*main, main->ClientsEdit, "Client");
    main->DisableAutoStart->setChecked(true);
    main->StartupOKBtn->click();
    EXPECT_TRUE(windows.opened.isEmpty());
    EXPECT_FALSE(main->EventReminderTimer->isActive());
    EXPECT_TRUE(main->IsRunning());
    EXPECT_TRUE(main->ClientsEdit->isEnabled());
}

TEST_F(Initialisation, StartupPanelCancelEndsWithoutAQuestion)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    // Would answer No and keep the window open, so an unwanted question fails the test in two
    // places.
    ModalAnswer<TfmExitProgram> exitQuestion([](TfmExitProgram &dlg) { dlg.btnNo->click(); });
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible());
    main->StartupCancelBtn->click();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(exitQuestion.shown, 0);
    EXPECT_FALSE(main->dbPELK.connected());
}

TEST_F(Initialisation, StartupPanelStaysCentredInTheMainWindow)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    auto main = start();
    ASSERT_TRUE(main->StartupPanel->isVisible());
    // One size is the one from start, the other wider and lower, so both directions have to be
    // centred again after a resize.
    for (const QSize size : {QSize(900, 600), QSize(1200, 500)}) {
        main->resize(size);
        // Lets the resize reach the panel before its position is read.
        QApplication::processEvents();
        const QRect area = main->StartupPanel->parentWidget()->rect();
        // One pixel of play, because QRect::center rounds down when a width or height is even.
        EXPECT_LE(std::abs(main->StartupPanel->geometry().center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(main->StartupPanel->geometry().center().y() - area.center().y()), 1);
    }
}

// ---- exit -----------------------------------------------------------------------------------------

TEST_F(Initialisation, ExitAsksUntilDontAskMeAgainIsTicked)
{
    // Three ways to leave are used in turn: the menu item, the tool button and closing the window.
    // The answer No keeps everything open, Yes with the tick closes and stores the choice, and the
    // next run closes without asking.
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    {
        auto main = startRunning();
        {
            // "&No" keeps the program running.
            ModalAnswer<TfmExitProgram> no([](TfmExitProgram &dlg) { dlg.btnNo->click(); });
            main->Exit1->trigger();
            EXPECT_EQ(no.shown, 1);
        }
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(main->dbPELK.connected());
        // The state of the check box is stored even when the answer was No.
        EXPECT_EQ(config::IniFile(main->UserIniPath).readString("ExitProgramWindow", "cbExitProgram_Checked"), "False");

        ModalAnswer<TfmExitProgram> yes([](TfmExitProgram &dlg) {
            EXPECT_EQ(dlg.lblQuestion->text(), "Exit Program Selected. Are you sure?");
            EXPECT_EQ(dlg.cbExitProgram->text(), "Don't ask me again");
            EXPECT_FALSE(dlg.cbExitProgram->isChecked());
            dlg.cbExitProgram->setChecked(true);
            dlg.btnYes->click();
        });
        main->ExitSBtn->click();
        EXPECT_EQ(yes.shown, 1);
        EXPECT_FALSE(main->isVisible());
        EXPECT_FALSE(main->dbPELK.connected());
        EXPECT_FALSE(main->dbSYS.connected());
    }
    // Read from the file in the home folder, since the window and its configuration object are
    // gone by now.
    EXPECT_EQ(config::IniFile(dataFile("PELKW.INI")).readString("ExitProgramWindow", "cbExitProgram_Checked"), "True");
    // Answers No if it is asked, which would leave the window open and fail the last check as
    // well.
    ModalAnswer<TfmExitProgram> never([](TfmExitProgram &dlg) { dlg.btnNo->click(); });
    auto main = startRunning();
    main->close();
    EXPECT_EQ(never.shown, 0);
    EXPECT_FALSE(main->isVisible());
}

// Unlike AutoStart, which also takes true and 1, this entry is compared with the exact spelling
// True. Any other spelling would make the question return, so the value written by the dialog must
// keep that form.
TEST_F(Initialisation, OnlyTrueInThatSpellingSkipsTheExitQuestion)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni + "[ExitProgramWindow]\r\ncbExitProgram_Checked=true\r\n");
    ModalAnswer<TfmExitProgram> no([](TfmExitProgram &dlg) { dlg.btnNo->click(); });
    auto main = startRunning();
    main->close();
    EXPECT_EQ(no.shown, 1);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(Initialisation, ExitClosesTheChildWindowsNewestFirst)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni + "[ExitProgramWindow]\r\ncbExitProgram_Checked=True\r\n");
    FakeWindows windows;
    auto main = startRunning();
    windows.wire(*main, main->ClientsEdit, "Client");
    windows.wire(*main, main->ReportCenter1, "ReportCenter");
    windows.wire(*main, main->AgentNotes1, "Notes");
    // Opened as Client, Notes, ReportCenter, which differs from the order of wiring, so the result
    // can only follow from the order of opening.
    main->ClientsEditClick();
    main->AgentNotes1Click();
    main->ReportCenter1Click();
    main->close();
    EXPECT_FALSE(main->isVisible());
    // Widgets closed here are deleted later by an event, and no event loop runs at this point.
    // Without sending those events the list of closed windows could still be incomplete.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows.closed, (QStringList{"ReportCenter", "Notes", "Client"}));
}

// One child that ignores its close event has to stop the whole exit. The data connection is still
// open afterwards, which shows that the children are asked before the databases are closed.
TEST_F(Initialisation, ChildWindowThatRefusesToCloseKeepsTheProgramRunning)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni + "[ExitProgramWindow]\r\ncbExitProgram_Checked=True\r\n");
    // A window with unsaved changes that it will not drop.
    class Stubborn : public QWidget
    {
    protected:
        void closeEvent(QCloseEvent *e) override { e->ignore(); }
    };
    auto main = startRunning();
    main->setToolWindowCommand(main->ClientsEdit, [](int) { return new Stubborn; });
    main->ClientsEditClick();
    main->close();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->dbPELK.connected());
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
}

// ---- change of configuration -----------------------------------------------------------------------

namespace {

// A second configuration with its own System folder and all four data files, Shared included. The
// folder C:\OtherSys is not made here: a test that leaves it out gets a configuration whose System
// database is missing.
const QByteArray kOtherIni = "[Directories]\r\nSystem=C:\\OtherSys\r\n[Databases]\r\nData=C:\\Other\\client.abs\r\n"
                             "MassMail=C:\\Other\\mm.abs\r\nVykDB=C:\\Other\\vyk.abs\r\nShared=C:\\Other\\sh.abs\r\n";

// Picks the configuration on `row` in "Select User Setup".
ModalAnswer<TfmUserIniSelect> *selectRow(int row, QStringList *lines = nullptr)
{
    // The caller owns the returned object and must keep it until the dialog has been answered. The
    // row counts from 0, which is the default User entry, so row 1 is User1. The texts are copied
    // to lines before the choice is made, while the dialog is still open.
    return new ModalAnswer<TfmUserIniSelect>([row, lines](TfmUserIniSelect &dlg) {
        if (lines)
            for (int i = 0; i < dlg.lbConfigs->count(); ++i)
                *lines << dlg.lbConfigs->item(i)->text();
        dlg.lbConfigs->setCurrentRow(row);
        dlg.OKBtn->click();
    });
}

} // namespace

// Both System databases exist here, so the change succeeds. Every path, the key, the caption and
// the configuration object have to come from the second set, and no value of the first may remain.
TEST_F(Initialisation, ChangeOfConfigurationReopensEveryConnectionFromTheNewFile)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    m.startupIni("[Directories]\r\nUser1=C:\\Other\\PELKW.INI\r\n[Descriptions]\r\nUser=Main office\r\nUser1=Branch\r\n");
    m.dir.write("home/Other/PELKW.INI", kOtherIni);
    QDir().mkpath(m.home() + "/OtherSys");
    SystemDatabaseSpec other;
    other.agentName = "Branch Agency";
    other.key1 = "branch-key";
    // The branch has a key while the first System database has none, so a key carried over would
    // show in EncryptionKey and in isEncrypted.
    makeSystemDatabase(m.home() + "/OtherSys/Quorvin System.abs", other);

    auto main = startRunning();
    ASSERT_TRUE(main->IsRunning());
    QStringList lines;
    std::unique_ptr<ModalAnswer<TfmUserIniSelect>> answer(selectRow(1, &lines));
    main->ChangeDatabase1->trigger();
    EXPECT_EQ(lines, (QStringList{"User = Main office", "User1 = Branch"}));
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(" | ").toStdString();
    // C:\Other is mapped to the folder Other in the simulated home, as with the other paths of the
    // drive.
    EXPECT_EQ(main->UserIniPath, m.home() + "/Other/PELKW.INI");
    EXPECT_EQ(main->SystemDir, m.home() + "/OtherSys");
    EXPECT_EQ(main->dbSYS.fileName(), m.home() + "/OtherSys/Quorvin System.abs");
    EXPECT_EQ(main->EncryptionKey, "branch-key");
    EXPECT_EQ(main->dbPELK.fileName(), m.home() + "/Other/client.abs");
    EXPECT_EQ(main->dbShared.fileName(), m.home() + "/Other/sh.abs");
    for (DatabaseConnection *c : {&main->dbSYS, &main->dbPELK, &main->dbMM, &main->dbVYK, &main->dbShared})
        EXPECT_TRUE(c->connected()) << c->alias().toStdString();
    // The client file did not exist before the change; it is created under the branch key.
    EXPECT_TRUE(main->dbPELK.isEncrypted());
    EXPECT_EQ(main->windowTitle(), "Quorvin - Branch Agency");
    EXPECT_EQ(main->UserIni->fileName(), main->UserIniPath);
    EXPECT_TRUE(main->IsRunning());
}

// The chosen configuration points to a System folder without a database. Two boxes follow, first
// the reason and then the notice of the return, and the program goes on with the configuration,
// System folder and data files it had before.
TEST_F(Initialisation, ConfigurationWhoseSystemDatabaseIsMissingFallsBackToTheDefault)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    m.startupIni("[Directories]\r\nUser1=C:\\Other\\PELKW.INI\r\n[Descriptions]\r\nUser1=Branch\r\n");
    m.dir.write("home/Other/PELKW.INI", kOtherIni);
    auto main = startRunning();
    std::unique_ptr<ModalAnswer<TfmUserIniSelect>> answer(selectRow(1));
    main->ChangeDatabase1Click();
    ASSERT_EQ(msgs.count(), 2) << msgs.texts().join(" | ").toStdString();
    EXPECT_TRUE(msgs.texts().at(0).startsWith("The System database was not found:\r"));
    EXPECT_EQ(msgs.lastText(), "User Setup Reverted Back To Last Good Setup");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Information);
    EXPECT_EQ(main->UserIniPath, dataFile("PELKW.INI"));
    EXPECT_EQ(main->SystemDir, m.program());
    EXPECT_EQ(main->dbPELK.fileName(), dataFile("Data/client.abs"));
    EXPECT_TRUE(main->dbPELK.connected());
    EXPECT_TRUE(main->dbSYS.connected());
    EXPECT_TRUE(main->isVisible());
}

// A login holds for one System database. Changing to a configuration on the same one keeps it,
// changing to another with users asks again, and one without users leaves nobody logged in.
TEST_F(Initialisation, LoginOfOneSystemDatabaseDoesNotCarryOverToAnother)
{
    SystemDatabaseSpec home;
    home.users = {{"Admin", "10", "pw1"}};
    makeSystemDatabase(systemFile(), home);
    m.userIni(kStandardIni);
    // Same: another configuration on the same System database. Branch: its own System database
    // with its own users. Plain: a System database without users.
    m.startupIni("[Directories]\r\nUser1=C:\\Same\\PELKW.INI\r\nUser2=C:\\Branch\\PELKW.INI\r\n"
                 "User3=C:\\Plain\\PELKW.INI\r\n"
                 "[Descriptions]\r\nUser=Main\r\nUser1=Same\r\nUser2=Branch\r\nUser3=Plain\r\n");
    for (const char *name : {"Same", "Branch", "Plain"}) {
        const QString folder = QString("home/%1").arg(name);
        // Without a System entry the Same configuration stays on the System database beside the
        // program. Comparing with a QByteArray compares the characters; two plain literals would
        // be compared by address.
        const QByteArray system = name == QByteArray("Same") ? QByteArray()
                                                             : "[Directories]\r\nSystem=C:\\" + QByteArray(name) + "Sys\r\n";
        m.dir.write(folder + "/PELKW.INI",
                    system + "[Databases]\r\nData=C:\\" + name + "\\client.abs\r\nMassMail=C:\\" + name
                        + "\\mm.abs\r\nVykDB=C:\\" + name + "\\vyk.abs\r\n");
    }
    QDir().mkpath(m.home() + "/BranchSys");
    QDir().mkpath(m.home() + "/PlainSys");
    SystemDatabaseSpec branch;
    branch.users = {{"Clerk", "200", "pw2"}};
    makeSystemDatabase(m.home() + "/BranchSys/Quorvin System.abs", branch);
    makeSystemDatabase(m.home() + "/PlainSys/Quorvin System.abs");

    // Held by pointer so that each step below can put a new one in its place.
    std::unique_ptr<LoginAnswers> login = std::make_unique<LoginAnswers>(QList<LoginAttempt>{{"Admin", "pw1"}});
    auto main = startRunning();
    ASSERT_EQ(main->LoginUser, "Admin");
    ASSERT_EQ(login->answer.shown, 1);

    struct Step
    {
        const char *name;
        int row;
        QList<LoginAttempt> attempts; // answers to the login dialog, when it shows
        int loginsShown;
        QString user;
        int level;
    };
    // The steps build on each other, each starting in the configuration chosen by the one before.
    // In the second, Admin is refused because the branch has no such user, and Clerk gets in; both
    // attempts happen in one dialog, so it counts as shown once.
    const Step steps[] = {
        {"same System database: the login stands", 1, {}, 0, "Admin", 10},
        {"another one with users: its users are asked for", 2, {{"Admin", "pw1"}, {"Clerk", "pw2"}}, 1, "Clerk", 200},
        {"one without users: nobody is logged in", 3, {}, 0, "", 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        msgs.clear();
        login = std::make_unique<LoginAnswers>(step.attempts);
        std::unique_ptr<ModalAnswer<TfmUserIniSelect>> answer(selectRow(step.row));
        main->ChangeDatabase1Click();
        EXPECT_EQ(login->answer.shown, step.loginsShown);
        EXPECT_EQ(main->LoginUser, step.user);
        EXPECT_EQ(main->LoginLevel, step.level);
        EXPECT_TRUE(main->IsRunning());
    }
    // Back to the first System database, whose login is cancelled: the program ends as at start.
    login = std::make_unique<LoginAnswers>(QList<LoginAttempt>{});
    // Answers No when asked, so the program could not close if the cancelled login led to the exit
    // question.
    ModalAnswer<TfmExitProgram> exitQuestion([](TfmExitProgram &dlg) { dlg.btnNo->click(); });
    // Row 0 is the first configuration. Admin was logged in there before, but that login was lost
    // on the way and is asked for again.
    std::unique_ptr<ModalAnswer<TfmUserIniSelect>> answer(selectRow(0));
    main->ChangeDatabase1Click();
    EXPECT_EQ(login->answer.shown, 1);
    TfmMain *p = main.get();
    // The window may close only after the command has returned, so the test waits for it.
    EXPECT_TRUE(waitUntil([p] { return !p->isVisible(); }));
    EXPECT_EQ(exitQuestion.shown, 0);
}

TEST_F(Initialisation, ConfigurationWithoutAFileInStartupIniSaysSoAndStaysOnTheDefault)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    // Described, but its [Directories] entry was removed by hand.
    m.startupIni("[Descriptions]\r\nUser1=Branch\r\n");
    // The start needs no entry for the default configuration, so it succeeds, and User1 is listed
    // because it has a description.
    auto main = startRunning();
    std::unique_ptr<ModalAnswer<TfmUserIniSelect>> answer(selectRow(1));
    main->ChangeDatabase1Click();
    ASSERT_EQ(msgs.count(), 2) << msgs.texts().join(" | ").toStdString();
    // The message names the entry that has no path, which tells this case from a System database
    // that cannot be found.
    EXPECT_TRUE(msgs.texts().at(0).startsWith("No configuration file is named for User1 in ")) << msgs.texts().at(0).toStdString();
    EXPECT_EQ(msgs.lastText(), "User Setup Reverted Back To Last Good Setup");
    // No path was found for User1, so the configuration in use is still the one from the start.
    EXPECT_EQ(main->UserIniPath, dataFile("PELKW.INI"));
    EXPECT_TRUE(main->dbPELK.connected());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(Initialisation, WhenNeitherConfigurationOpensTheProgramSaysSoAndCloses)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    m.startupIni("[Directories]\r\nUser1=C:\\Other\\PELKW.INI\r\n[Descriptions]\r\nUser1=Branch\r\n");
    m.dir.write("home/Other/PELKW.INI", kOtherIni);
    auto main = startRunning();
    // The installed System database went away while the program ran.
    QFile::remove(systemFile());
    std::unique_ptr<ModalAnswer<TfmUserIniSelect>> answer(selectRow(1));
    ModalAnswer<TfmExitProgram> exitQuestion([](TfmExitProgram &dlg) { dlg.btnNo->click(); });
    main->ChangeDatabase1Click();
    TfmMain *p = main.get();
    EXPECT_TRUE(waitUntil([p] { return !p->isVisible(); }));
    EXPECT_EQ(exitQuestion.shown, 0);
    // Only the last box is checked; the messages about the single failures come before it.
    EXPECT_EQ(msgs.lastText(), "Neither the chosen user setup nor the last good setup can be opened.\r"
                               "The program will close.");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
}

// User2 has a file but no description, which ends the list after User1 and makes 2 the first free
// number. Once it is described the list runs on, so User3, hidden until then, appears as well.
TEST_F(Initialisation, NewConfigurationIsAddedUnderTheFirstFreeNumber)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    m.startupIni("[Directories]\r\nUser=C:\\QUORVIN7\r\nUser1=C:\\A\\PELKW.INI\r\nUser2=C:\\B\\PELKW.INI\r\n"
                 "[Descriptions]\r\nUser1=First\r\nUser3=Third\r\n");
    auto main = startRunning();
    QStringList before, after;
    QString startText;
    // Installed before the handler for the list, whose click on New opens this dialog and waits
    // for it.
    ModalAnswer<TfmUserConfigEdit> edit([&startText](TfmUserConfigEdit &dlg) {
        startText = dlg.FileNameEdit->text();
        EXPECT_EQ(dlg.windowTitle(), "New User Configuration");
        dlg.DescriptionEdit->setText("Home office");
        dlg.FileNameEdit->setText("C:\\Home\\office");
        dlg.OKBtn->click();
    });
    ModalAnswer<TfmUserIniSelect> select([&](TfmUserIniSelect &dlg) {
        for (int i = 0; i < dlg.lbConfigs->count(); ++i)
            before << dlg.lbConfigs->item(i)->text();
        // Returns when the nested dialog has been answered, so the lines read next are the updated
        // ones.
        dlg.NewBtn->click();
        for (int i = 0; i < dlg.lbConfigs->count(); ++i)
            after << dlg.lbConfigs->item(i)->text();
        // Adding a configuration does not select it.
        EXPECT_EQ(dlg.lbConfigs->currentRow(), 0);
        dlg.CancelBtn->click();
    });
    main->ChangeDatabase1Click();
    EXPECT_EQ(startText, "C:\\QUORVIN7");
    EXPECT_EQ(before, (QStringList{"User = ", "User1 = First"}));
    // User2 had no description: its number is the first free one and is taken over.
    EXPECT_EQ(after, (QStringList{"User = ", "User1 = First", "User2 = Home office", "User3 = Third"}));
    config::IniFile startup(m.program() + "/STARTUP.INI");
    // The name was typed without an extension, and INI is added to it.
    EXPECT_EQ(startup.readString("Directories", "User2"), "C:\\Home\\office.INI");
    // The new file has the empty sections of a new configuration.
    EXPECT_TRUE(config::IniFile(m.home() + "/Home/office.INI").sectionExists("Databases"));
    // Cancel changed nothing.
    EXPECT_EQ(main->UserIniPath, dataFile("PELKW.INI"));
}

// The folder that would hold the new file cannot be made, because a file of that name stands in
// its place. The user gets one error, and neither the list nor STARTUP.INI gains an entry.
TEST_F(Initialisation, NewConfigurationWhoseFileCannotBeMadeIsNotAdded)
{
    makeSystemDatabase(systemFile());
    m.userIni(kStandardIni);
    m.startupIni("[Descriptions]\r\nUser1=First\r\n[Directories]\r\nUser1=C:\\A\\PELKW.INI\r\n");
    // A file where the folder of the new configuration would have to be.
    m.dir.write("home/Blocked", "not a folder");
    auto main = startRunning();
    QStringList after;
    ModalAnswer<TfmUserConfigEdit> edit([](TfmUserConfigEdit &dlg) {
        dlg.DescriptionEdit->setText("Lost");
        dlg.FileNameEdit->setText("C:\\Blocked\\PELKW.INI");
        dlg.OKBtn->click();
    });
    ModalAnswer<TfmUserIniSelect> select([&after](TfmUserIniSelect &dlg) {
        dlg.NewBtn->click();
        for (int i = 0; i < dlg.lbConfigs->count(); ++i)
            after << dlg.lbConfigs->item(i)->text();
        dlg.CancelBtn->click();
    });
    main->ChangeDatabase1Click();
    ASSERT_EQ(msgs.count(), 1) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(msgs.lastText().startsWith("The configuration file could not be created:\r")) << msgs.lastText().toStdString();
    EXPECT_EQ(after, (QStringList{"User = ", "User1 = First"}));
    config::IniFile startup(m.program() + "/STARTUP.INI");
    // Both halves of an entry are checked, since a path without a description would not show in
    // the list.
    EXPECT_TRUE(startup.readString("Directories", "User2").isEmpty());
    EXPECT_TRUE(startup.readString("Descriptions", "User2").isEmpty());
}

// The list begins with User, even when nothing is described, and then counts up from User1 until a
// description is missing or empty. With User2 removed, User3 is therefore not reached.
TEST(UserConfigurations, ListEndsAtTheFirstMissingDescription)
{
    testsupport::TempDir dir;
    struct Case
    {
        const char *name;
        QByteArray startup;
        QStringList lines;
    };
    const Case cases[] = {
        {"no file", "", {"User = "}},
        {"three with the second removed", "[Descriptions]\r\nUser=Main\r\nUser1=A\r\nUser3=C\r\n", {"User = Main", "User1 = A"}},
        {"empty description", "[Descriptions]\r\nUser1=\r\nUser2=B\r\n", {"User = "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.write(QString("%1.INI").arg(c.name), c.startup);
        EXPECT_EQ(UserConfigLines(config::IniFile(file)), c.lines);
    }
    // The name ends at the first separator, so a description may itself contain an equals sign.
    EXPECT_EQ(UserConfigName("User12 = Some = thing"), "User12");
}

// Shows how the free number follows from the descriptions alone. The first call gets number 1 with
// an empty description and so stays out of the list; the next call gets 1 again and replaces it,
// and only the third gets 2.
TEST(UserConfigurations, ConfigurationWithEmptyDescriptionIsOverwrittenByTheNextNew)
{
    testsupport::TempDir dir;
    config::IniFile startup(dir.file("STARTUP.INI"));
    EXPECT_EQ(AddUserConfig(startup, "", dir.file("a/PELKW.INI")), 1);
    EXPECT_EQ(UserConfigLines(startup), QStringList{"User = "});
    EXPECT_EQ(AddUserConfig(startup, "B", dir.file("b/PELKW.INI")), 1);
    EXPECT_EQ(UserConfigLines(startup), (QStringList{"User = ", "User1 = B"}));
    // The path is converted back to a local one before comparing, because the stored form can
    // differ from the one passed in.
    EXPECT_EQ(os::toLocalPath(startup.readString("Directories", "User1")), dir.file("b/PELKW.INI"));
    // An existing file is taken as it is.
    dir.write("c.ini", "[Databases]\r\nData=x\r\n");
    EXPECT_EQ(AddUserConfig(startup, "C", dir.file("c.ini")), 2);
    // The file already existed, so its contents must be unchanged, without the empty sections a
    // new file would get.
    EXPECT_EQ(dir.read("c.ini"), QByteArray("[Databases]\r\nData=x\r\n"));
}
