// The agent setup on a running program: agency record, file locations, users, the last client
// number and the key of the data databases.

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/secret/passwordhash.h"
#include "platform/ui/datacontrols.h"
#include "shell/fmagentsetup.h"
#include "shell/fmencryptionprogress.h"
#include "shell/fmlogindlg.h"
#include "shell/fmmain.h"
#include "shell/fmnextclientid.h"
#include "shell/fmuseredit.h"
#include "shell/schema/catalogue.h"
#include "shell/settingswindows.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using namespace shelltest;

namespace {

// The settings start() writes when the user has none. It names three of the four data databases;
// the shared one has no entry and so falls to its default place beside the client data. Paths use
// the drive spelling C:\, which the program maps to the folder that home() returns.
const QByteArray kStandardIni = "[Databases]\r\nData=C:\\QUORVIN7\\Data\\client.abs\r\n"
                                "MassMail=C:\\QUORVIN7\\Data\\mm.abs\r\nVykDB=C:\\QUORVIN7\\Vyk\\vyk.abs\r\n";
// Both keys lie inside the accepted range of 8 to 64 characters (15 and 16 long), so the length
// checks let them pass and a test that uses them reaches the rewrite itself.
const QString kKey = QStringLiteral("first key 12345");
const QString kOtherKey = QStringLiteral("second key 67890");
const QString kLoginPassword = QStringLiteral("login pw");

// Types `text` into an edit as a person does (a data control writes only what is typed).
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->setText(text);
    // QLineEdit::setText emits textChanged but not textEdited, so the signal is sent by hand.
    // Without it a data control would show the new text and still treat its field as untouched.
    emit edit->textEdited(text);
}

// Presses OK; a dialog that stays open is cancelled, so that a failing test does not hang on it.
template <class D>
void pressOk(D *dialog)
{
    // click() runs the OK handler before it returns, so the visibility read next already tells
    // whether the dialog accepted its input.
    dialog->OKBtn->click();
    if (dialog->isVisible())
        dialog->CancelBtn->click();
}

// Each test gets its own Machine, which holds the files of one install, and its own scripted
// answers to message boxes. A test prepares files if it needs special ones, calls start(), and
// then works on a TfmAgentSetup made for that program or opened through the main window's command.
// The files outlive the TfmMain, so a test can destroy it and call start() again to see what the
// next run finds.
class AgentSetup : public ::testing::Test
{
protected:
    void SetUp() override { m.method(0); }

    QString systemFile() const { return m.program() + "/Quorvin System.abs"; }
    QString home(const QString &relative) const { return m.home() + "/QUORVIN7/" + relative; }

    // The program, started and past its start-up panel.
    std::unique_ptr<TfmMain> start(const SystemDatabaseSpec &spec = {})
    {
        // An existing file is kept. That lets a test prepare its own system database before
        // start(), and lets a second start() find what the first run saved. It also means that
        // `spec` has no effect once the file exists.
        if (!QFileInfo::exists(systemFile()))
            makeSystemDatabase(systemFile(), spec);
        // The same rule for the settings: a second start() must read what the first run left, not
        // a fresh standard file.
        if (!QFileInfo::exists(home("PELKW.INI")))
            m.userIni(kStandardIni);
        // With users defined the start-up asks for a login: the first user's, whose stored
        // password is kLoginPassword or its hash.
        std::unique_ptr<ModalAnswer<TfmLoginDlg>> login;
        if (!spec.users.isEmpty()) {
            const QString user = spec.users.first().login;
            // The answer is held outside this block because the login comes up later, inside
            // m.start(); a local object would be gone by then. The user name is captured by value
            // for the same reason.
            login = std::make_unique<ModalAnswer<TfmLoginDlg>>([user](TfmLoginDlg &dlg) {
                dlg.UserNameEdit->setText(user);
                dlg.PasswordEdit->setText(kLoginPassword);
                // OKBtnClick returns false when the login is refused. Rejecting then closes the
                // dialog, so a wrong password in a spec ends the start instead of leaving it
                // waiting for input.
                if (!dlg.OKBtnClick())
                    dlg.reject();
            });
        }
        auto main = m.start();
        WireSettingsWindows(*main);
        main->resize(900, 600);
        main->show();
        TfmMain *p = main.get();
        // The wait ends in two ways: the start-up panel appears, or the main window is hidden
        // because the start was given up. The panel is therefore tested again before its button is
        // clicked.
        waitUntil([p] { return p->StartupPanel->isVisible() || !p->isVisible(); });
        if (main->StartupPanel->isVisible())
            main->StartupOKBtn->click();
        return main;
    }

    // Gives each data database a table of `rows` rows, so that a key change has work to do.
    static void fillDataDatabases(TfmMain &main, int rows)
    {
        // The order of this list matters. fillerUnder() walks the databases in the same order, so
        // position 0 is dbPELK, 1 dbShared, 2 dbMM and 3 dbVYK in each list of counts.
        for (DatabaseConnection *c : {&main.dbPELK, &main.dbShared, &main.dbMM, &main.dbVYK}) {
            // IF NOT EXISTS covers the table and not its rows: a second call on the same files
            // would add `rows` more instead of replacing them.
            c->execute("CREATE TABLE IF NOT EXISTS FILLER (Id INTEGER, Body VARCHAR(250))");
            // One transaction per database, so that all inserts of a file are committed together.
            db::Transaction tx(*c);
            for (int r = 0; r < rows; ++r)
                c->execute("INSERT INTO FILLER (Id, Body) VALUES (:I, :B)",
                           {{"I", r}, {"B", QString("row %1 of %2 ").arg(r).arg(c->alias()).repeated(8)}});
            tx.commit();
        }
    }

    // The rows of FILLER in each data file under `key`; -1 for a file that does not open under it.
    QList<qint64> fillerUnder(TfmMain &main, const QString &key) const
    {
        QList<qint64> counts;
        for (DatabaseConnection *c : {&main.dbPELK, &main.dbShared, &main.dbMM, &main.dbVYK}) {
            // The file is opened through a separate connection, not the program's own, so the
            // count tells under which key the data on disk really is. The try covers the query as
            // well as the open, so a file in which FILLER cannot be read also counts as -1.
            try {
                db::Database d;
                d.open(c->databaseFileName(), key);
                counts << d.scalar("SELECT count(*) FROM FILLER").toLongLong();
            } catch (const db::Error &) {
                // A failed file still takes its place in the list, which keeps the result four
                // long and the positions in step with the databases. After a full change from no
                // key to K, the lists are {n, n, n, n} under K and {-1, -1, -1, -1} under the
                // empty key.
                counts << -1;
            }
        }
        return counts;
    }

    QString storedKey(TfmMain &main) const
    {
        // This is the key as saved in the system database. main.EncryptionKey is the copy in
        // memory, and tests compare both because a change must reach the two of them.
        return main.dbSYS.scalar("SELECT Key1 FROM SYSTEMAE").toString();
    }

    // Answers the questions of the encryption button up to the new key (typed twice).
    void answerKeyQuestions(const QString &currentKey, const QString &newKey)
    {
        // Answers are used in the order they are queued, so this must follow the button's own
        // order: two confirmations, the current key if one is set, the new key, and its repeat.
        // Setting a first key takes two inputs, changing it three, and removing it two, since an
        // empty new key is not asked for again.
        msgs.answerNext(ui::MsgButton::Yes);
        msgs.answerNext(ui::MsgButton::Yes);
        if (!currentKey.isEmpty())
            msgs.answerNextInput(currentKey);
        msgs.answerNextInput(newKey);
        if (!newKey.isEmpty())
            msgs.answerNextInput(newKey);
    }

    // Declared before msgs and therefore destroyed after it. A TfmMain made in a test body is a
    // local there and is gone before either, while its files still exist.
    Machine m;
    testsupport::ScriptedMessages msgs;
};

} // namespace

// ---- Users -------------------------------------------------------------------------------------

TEST_F(AgentSetup, UserManagerAddsAUserWhosePasswordThenLogsInThroughTheLoginDialog)
{
    auto main = start();
    {
        TfmAgentSetup dlg(*main);
        ASSERT_TRUE(dlg.isOpen()) << msgs.texts().join(" | ").toStdString();
        // The handler must be registered before the button call below, because that call runs the
        // dialog modally and returns after it has closed. The handler runs inside it.
        testsupport::whenModal<TfmUserEdit>([](TfmUserEdit *u) {
            EXPECT_EQ(u->windowTitle(), "User Add");
            EXPECT_EQ(u->Password->echoMode(), QLineEdit::Password);
            typeInto(u->UserLogin, "pat");
            typeInto(u->UserName, "Pat Agent");
            typeInto(u->UserLevel, "10");
            typeInto(u->Password, "Tr1cky=pw");
            // One asterisk for each of the nine characters typed.
            EXPECT_EQ(u->Password->displayText(), "*********");
            pressOk(u);
        });
        dlg.AddUserBtnClick();
        EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(" | ").toStdString();
        // The grid shows the user but never the password.
        EXPECT_EQ(dlg.UserGrid->model()->columnCount(), 3);
        dlg.SaveBtnClick();
    }
    const QString stored = main->dbSYS.scalar("SELECT Password FROM SYSTEMA WHERE UserLogin = 'pat'").toString();
    // The column is read directly with SQL, so this checks what was stored and not what a control
    // chooses to show.
    EXPECT_TRUE(secret::isPasswordHash(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains("Tr1cky"));

    TfmLoginDlg wrong(*main, main.get());
    wrong.UserNameEdit->setText("pat");
    // This differs from the real password in the case of its first letter alone, so it would get
    // through if the comparison ignored case.
    wrong.PasswordEdit->setText("tr1cky=pw");
    EXPECT_FALSE(wrong.OKBtnClick());
    EXPECT_EQ(msgs.lastText(), "Invalid Username or Password");

    TfmLoginDlg login(*main, main.get());
    login.UserNameEdit->setText("pat");
    login.PasswordEdit->setText("Tr1cky=pw");
    EXPECT_TRUE(login.OKBtnClick());
    EXPECT_EQ(main->LoginUser, "pat");
    // The level was typed as text in the user dialog and comes back from the login as a number.
    EXPECT_EQ(main->LoginLevel, 10);
}

TEST_F(AgentSetup, EditingAUserWithoutTypingAPasswordKeepsTheStoredOne)
{
    SystemDatabaseSpec spec;
    // start() logs in as the first user, so that one must carry kLoginPassword. The second has a
    // plain stored value, to cover a record whose password was not yet hashed.
    spec.users = {{"Administrator", "0", secret::hashPassword(kLoginPassword)}, {"lee", "50", "oldplain"}};
    auto main = start(spec);
    TfmAgentSetup dlg(*main);
    ASSERT_TRUE(dlg.isOpen());

    // The Administrator's login name cannot be changed.
    ASSERT_TRUE(dlg.DBsystema->findKey({"Administrator"}));
    // EditUserBtnClick works on the current row of DBsystema, which findKey has just set.
    testsupport::whenModal<TfmUserEdit>([](TfmUserEdit *u) {
        EXPECT_EQ(u->windowTitle(), "User Edit");
        EXPECT_FALSE(u->UserLogin->isEnabled());
        // The name is guarded twice: the widget is disabled, and its link to the data is
        // read-only.
        EXPECT_TRUE(u->UserLogin->link()->isReadOnly());
        typeInto(u->UserName, "The Boss");
        pressOk(u);
    });
    dlg.EditUserBtnClick();
    EXPECT_EQ(main->dbSYS.scalar("SELECT UserName FROM SYSTEMA WHERE UserLogin = 'Administrator'").toString(),
              "The Boss");
    // The password box was not touched. If the save stored its empty text, or hashed the stored
    // hash once more, the original password would no longer verify.
    EXPECT_TRUE(secret::verifyPassword(
        kLoginPassword, main->dbSYS.scalar("SELECT Password FROM SYSTEMA WHERE UserLogin = 'Administrator'").toString()));

    // A new password for an older plain one goes in as its hash.
    ASSERT_TRUE(dlg.DBsystema->findKey({"lee"}));
    testsupport::whenModal<TfmUserEdit>([](TfmUserEdit *u) {
        // The lock on the login name applies to the Administrator row; another user's name can be
        // edited.
        EXPECT_TRUE(u->UserLogin->isEnabled());
        typeInto(u->Password, "new pw");
        pressOk(u);
    });
    dlg.EditUserBtnClick();
    const QString lee = main->dbSYS.scalar("SELECT Password FROM SYSTEMA WHERE UserLogin = 'lee'").toString();
    EXPECT_TRUE(secret::verifyPassword("new pw", lee));
}

TEST_F(AgentSetup, LoginNameThatIsTakenKeepsTheUserDialogOpen)
{
    SystemDatabaseSpec spec;
    spec.users = {{"pat", "10", secret::hashPassword(kLoginPassword)}};
    auto main = start(spec);
    TfmAgentSetup dlg(*main);
    bool stayedOpen = false;
    testsupport::whenModal<TfmUserEdit>([&](TfmUserEdit *u) {
        typeInto(u->UserLogin, "pat");
        typeInto(u->Password, "other");
        // pressOk() is not used here because the test has to record whether the dialog is still
        // open before it cancels it.
        u->OKBtn->click();
        stayedOpen = u->isVisible();
        u->CancelBtn->click();
    });
    dlg.AddUserBtnClick();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(main->dbSYS.scalar("SELECT count(*) FROM SYSTEMA").toInt(), 1);
    // The count above rules out a second row. This rules out the other wrong outcome, in which the
    // existing user's password is replaced by the one typed for the refused user.
    EXPECT_TRUE(secret::verifyPassword(kLoginPassword, main->dbSYS.scalar("SELECT Password FROM SYSTEMA").toString()));
    // After Cancel the table must have left its insert state, or the refused row would still be
    // pending in it.
    EXPECT_FALSE(dlg.DBsystema->isEditing());
}

TEST_F(AgentSetup, UserWithoutALoginNameIsRefusedAndTheDialogStaysOpen)
{
    auto main = start();
    TfmAgentSetup dlg(*main);
    // Two ways to give no name: the null string stands for a box in which nothing is typed, the
    // other for a box holding three blanks. Both must be refused with the same message.
    for (const QString &login : {QString(), QString("   ")}) {
        SCOPED_TRACE(login.toStdString());
        msgs.clear();
        bool stayedOpen = false;
        testsupport::whenModal<TfmUserEdit>([&](TfmUserEdit *u) {
            if (!login.isNull())
                typeInto(u->UserLogin, login);
            // A password is given so that the login name is the one thing the dialog can object
            // to.
            typeInto(u->Password, "pw");
            u->OKBtn->click();
            stayedOpen = u->isVisible();
            u->CancelBtn->click();
        });
        dlg.AddUserBtnClick();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(msgs.lastText(), "Enter the user's login name.");
    }
    // No user row: the next start asks nobody for a login.
    EXPECT_EQ(main->dbSYS.scalar("SELECT count(*) FROM SYSTEMA").toInt(), 0);
}

TEST_F(AgentSetup, DeleteAsksAndRemovesTheSelectedUser)
{
    SystemDatabaseSpec spec;
    // amy is first and so the user start() logs in; her password is stored plain, which the login
    // accepts as well as a hash.
    spec.users = {{"amy", "10", kLoginPassword}, {"bob", "10", "y"}};
    auto main = start(spec);
    TfmAgentSetup dlg(*main);
    ASSERT_TRUE(dlg.DBsystema->findKey({"bob"}));
    msgs.answerNext(ui::MsgButton::No);
    dlg.DeleteUserBtnClick();
    EXPECT_EQ(msgs.lastText(), "Delete Selected\r\rAre You Sure?");
    EXPECT_EQ(main->dbSYS.scalar("SELECT count(*) FROM SYSTEMA").toInt(), 2);
    // There is no new findKey: the declined deletion must have left bob selected, so that the same
    // button now removes him and not another user.
    msgs.answerNext(ui::MsgButton::Yes);
    dlg.DeleteUserBtnClick();
    // group_concat joins all remaining names into one string, so a single comparison shows both
    // how many users are left and which.
    EXPECT_EQ(main->dbSYS.scalar("SELECT group_concat(UserLogin) FROM SYSTEMA").toString(), "amy");
}

// ---- Agency record and file locations ----------------------------------------------------------

TEST_F(AgentSetup, SaveStoresTheAgencyAndTheLocationsAndReconnectsTheDatabases)
{
    auto main = start();
    // A client-data file elsewhere, which the connection must follow.
    QDir().mkpath(home("Moved"));
    // Save reconnects to the file it is given, so a real database must exist under the new name
    // before the dialog is used.
    ASSERT_TRUE(QFile::copy(main->dbPELK.databaseFileName(), home("Moved/client2.abs")));

    // Counts the runs of the handler. If the dialog did not open, the checks inside the handler
    // would be skipped in silence; the count turns that into a failure.
    int shown = 0;
    testsupport::whenModal<TfmAgentSetup>([&](TfmAgentSetup *dlg) {
        ++shown;
        EXPECT_EQ(dlg->windowTitle(), "Agent Setup");
        EXPECT_EQ(dlg->AgentName->text(), "Main Street Agency");
        // Shown where the file is on this system, not as the configuration spells it.
        EXPECT_EQ(dlg->locationEdit(TfmAgentSetup::DataFolder)->text(), home("Data/client.abs"));
        EXPECT_EQ(dlg->locationEdit(TfmAgentSetup::UserFolder)->text(), m.home() + "/QUORVIN7");
        EXPECT_EQ(dlg->locationEdit(TfmAgentSetup::DataFolder)->toolTip(),
                  "Folder location and filename for the Main Client Database");
        typeInto(dlg->AgentName, "Pat Agent Insurance");
        typeInto(dlg->AgentCity, "Springfield");
        typeInto(dlg->AgentPlusFour, "1234");
        typeInto(dlg->locationEdit(TfmAgentSetup::DataFolder), "C:\\QUORVIN7\\Moved\\client2.abs");
        typeInto(dlg->locationEdit(TfmAgentSetup::DocumentFolder), "C:\\QUORVIN7\\Docs");
        typeInto(dlg->locationEdit(TfmAgentSetup::QueryToolFolder), "C:\\QUORVIN7\\Queries\\Deep\\Down");
        // This is the folder already shown, typed again so that the edit counts as changed. It is
        // then written to STARTUP.INI, whereas a save with this box left alone writes no such
        // entry.
        typeInto(dlg->locationEdit(TfmAgentSetup::UserFolder), "C:\\QUORVIN7");
        // Two of the typed folders do not exist, Docs and the query tool folder, but one answer is
        // enough because the second is saved without a question. Docs lies directly under an
        // existing folder, so it can be created.
        msgs.answerNext(ui::MsgButton::Yes); // "Document folder does not exist."
        dlg->SaveBtn->click();
    });
    main->runCommand(main->AgentSetup2);
    EXPECT_EQ(shown, 1);
    // The complete list is compared, so an extra message fails the test as much as a wrong one.
    EXPECT_EQ(msgs.texts(), QStringList{"Document folder does not exist.\r\rCreate New Folder?"});
    EXPECT_TRUE(QFileInfo(home("Docs")).isDir());
    EXPECT_FALSE(QFileInfo::exists(home("Queries"))) << "the query tool folder is not checked";

    // The main window's agency record is open again with the new name.
    EXPECT_EQ(main->DBagentName(), "Pat Agent Insurance");
    EXPECT_EQ(main->dbSYS.scalar("SELECT PlusFour FROM AGENT").toString(), "1234");

    config::IniFile user(main->UserIniPath);
    // The settings keep the path as it was typed, in drive spelling. The connection reports the
    // file on this system, so the comparison further down resolves both names to canonical paths
    // first.
    EXPECT_EQ(user.readString("Databases", "Data"), "C:\\QUORVIN7\\Moved\\client2.abs");
    EXPECT_EQ(user.readString("Directories", "Document"), "C:\\QUORVIN7\\Docs");
    EXPECT_EQ(user.readString("Directories", "QueryTool"), "C:\\QUORVIN7\\Queries\\Deep\\Down");
    EXPECT_EQ(config::IniFile(m.program() + "/STARTUP.INI").readString("Directories", "User"), "C:\\QUORVIN7");

    EXPECT_TRUE(main->dbPELK.connected());
    EXPECT_EQ(QFileInfo(main->dbPELK.databaseFileName()).canonicalFilePath(),
              QFileInfo(home("Moved/client2.abs")).canonicalFilePath());
    EXPECT_TRUE(main->dbMM.connected());
}

// A new install, Agent Setup, Save, and the program started again: it opens the same files. A
// location the user left alone is not written, so the settings read with their defaults (the
// user-configuration folder, the shared database beside the client data) keep them.
TEST_F(AgentSetup, SaveOnANewInstallLeavesTheNextStartOnTheSameDataFiles)
{
    auto main = start();
    ASSERT_TRUE(main->dbPELK.connected());
    // The names are copied out as strings now because the connections they come from are destroyed
    // with the first program.
    const QStringList files = {main->dbPELK.databaseFileName(), main->dbMM.databaseFileName(),
                               main->dbVYK.databaseFileName(), main->dbShared.databaseFileName()};
    const QString userIni = main->UserIniPath;
    const QByteArray iniBefore = m.dir.read("home/QUORVIN7/PELKW.INI");
    testsupport::whenModal<TfmAgentSetup>([&](TfmAgentSetup *dlg) {
        EXPECT_EQ(dlg->locationEdit(TfmAgentSetup::SharedFolder)->text(), home("Data/Quorvin Shared.abs"));
        typeInto(dlg->AgentName, "Pat Agent Insurance");
        dlg->SaveBtn->click();
    });
    main->runCommand(main->AgentSetup2);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(" | ").toStdString();
    EXPECT_FALSE(config::IniFile(m.program() + "/STARTUP.INI").valueExists("Directories", "User"));
    // Compared byte for byte: not even an entry that repeats a default may be added to the file.
    EXPECT_EQ(m.dir.read("home/QUORVIN7/PELKW.INI"), iniBefore);
    // Closes the first program and its databases before the second opens them, so that the second
    // run depends on the saved files alone.
    main.reset();

    auto again = start();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(again->UserIniPath, userIni);
    ASSERT_TRUE(again->dbPELK.connected());
    EXPECT_EQ((QStringList{again->dbPELK.databaseFileName(), again->dbMM.databaseFileName(),
                           again->dbVYK.databaseFileName(), again->dbShared.databaseFileName()}),
              files);
    EXPECT_EQ(again->DBagentName(), "Pat Agent Insurance");
}

// Only what the user changes is written; an emptied user-configuration folder takes its default
// again rather than putting the configuration at the root of the drive.
TEST_F(AgentSetup, EmptiedUserFolderGoesBackToItsDefault)
{
    // The entry spells out the default folder. Removing it later therefore leaves the next start
    // on the same PELKW.INI, and that start can be checked against a known path.
    m.startupIni("[Directories]\r\nUser=C:\\QUORVIN7\r\n");
    auto main = start();
    {
        TfmAgentSetup dlg(*main);
        typeInto(dlg.locationEdit(TfmAgentSetup::UserFolder), "");
        typeInto(dlg.locationEdit(TfmAgentSetup::PrivateFolder), home("Data"));
        dlg.SaveBtnClick();
    }
    config::IniFile startup(m.program() + "/STARTUP.INI");
    EXPECT_FALSE(startup.valueExists("Directories", "User"));
    // The folder was typed as a path of this system, home("Data"), and is stored in drive
    // spelling. It already exists, so Save had nothing to ask about.
    EXPECT_EQ(config::IniFile(main->UserIniPath).readString("Directories", "Private"), "C:\\QUORVIN7\\Data");
    EXPECT_FALSE(config::IniFile(main->UserIniPath).valueExists("Directories", "Document"));
    main.reset();
    auto again = start();
    EXPECT_EQ(again->UserIniPath, home("PELKW.INI"));
    EXPECT_TRUE(again->dbPELK.connected());
}

TEST_F(AgentSetup, RefusedSaveCheckKeepsTheDialogOpenAndWritesNothing)
{
    auto main = start();
    const QByteArray iniBefore = m.dir.read("home/QUORVIN7/PELKW.INI");
    struct Case
    {
        const char *name;
        std::function<void(TfmAgentSetup &)> arrange;
        QStringList expected;
    };
    // In the first case the mass-mailing name is set to the client data path of kStandardIni. In
    // the second both are empty, which also counts as the same name. In the third neither New nor
    // New\Private exists, and the folder step does not create a parent, so the user's Yes ends in
    // an error.
    const Case cases[] = {
        {"data and mass mailing the same file",
         [](TfmAgentSetup &d) {
             typeInto(d.locationEdit(TfmAgentSetup::MassMailFolder), "C:\\QUORVIN7\\Data\\client.abs");
         },
         {"Data and Mass Mailing Database names cannot \rbe the same name"}},
        {"data and mass mailing both left empty",
         [](TfmAgentSetup &d) {
             typeInto(d.locationEdit(TfmAgentSetup::DataFolder), "");
             typeInto(d.locationEdit(TfmAgentSetup::MassMailFolder), "");
         },
         {"Data and Mass Mailing Database names cannot \rbe the same name"}},
        {"a folder two levels deep",
         [this](TfmAgentSetup &d) {
             typeInto(d.locationEdit(TfmAgentSetup::PrivateFolder), "C:\\QUORVIN7\\New\\Private");
             msgs.answerNext(ui::MsgButton::Yes);
         },
         {"Private Folder does not exist.\r\rCreate New Folder?", "Error creating new folder"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        // A fresh dialog for each case on the same running program, so one case's typing cannot
        // carry over into the next.
        TfmAgentSetup dlg(*main);
        typeInto(dlg.AgentName, "Changed");
        c.arrange(dlg);
        bool accepted = false;
        // The dialog is never shown here, so its visibility would prove nothing; the accepted
        // signal is what tells that a save went through.
        QObject::connect(&dlg, &QDialog::accepted, [&] { accepted = true; });
        dlg.SaveBtnClick();
        EXPECT_FALSE(accepted);
        EXPECT_EQ(msgs.texts(), c.expected);
        EXPECT_EQ(dlg.AgentName->text(), "Changed");
        EXPECT_EQ(m.dir.read("home/QUORVIN7/PELKW.INI"), iniBefore);
        // The changed name still stands in the edit while the table holds the old one: a refused
        // save must neither post the record nor lose what was typed.
        EXPECT_EQ(main->dbSYS.scalar("SELECT Name FROM AGENT").toString(), "Main Street Agency");
        dlg.CancelBtn->click();
    }
    EXPECT_FALSE(QFileInfo::exists(home("New")));
}

TEST_F(AgentSetup, FolderTheUserDeclinesIsNotMadeAndTheSaveGoesOn)
{
    auto main = start();
    TfmAgentSetup dlg(*main);
    typeInto(dlg.locationEdit(TfmAgentSetup::DataBackupFolder), "C:\\QUORVIN7\\Backups");
    // The placeholder of a terminal server's per-user folder is never checked.
    typeInto(dlg.locationEdit(TfmAgentSetup::UserFolder), "C:\\Users\\%username%");
    msgs.answerNext(ui::MsgButton::No);
    dlg.SaveBtnClick();
    EXPECT_EQ(msgs.texts(), QStringList{"ZIP Backup Folder does not exist.\r\rCreate New Folder?"});
    EXPECT_FALSE(QFileInfo::exists(home("Backups")));
    // Declining stops the folder from being made, not the setting from being stored: the path is
    // saved although nothing exists there.
    EXPECT_EQ(config::IniFile(main->UserIniPath).readString("Directories", "DataBackup"), "C:\\QUORVIN7\\Backups");
    EXPECT_EQ(config::IniFile(m.program() + "/STARTUP.INI").readString("Directories", "User"),
              "C:\\Users\\%username%");
}

TEST_F(AgentSetup, AgencyTableWithoutRowsGetsItsRecordOnSave)
{
    // Made ahead of start(), which then keeps this file. The inner block closes its connection
    // before the program opens the same database.
    makeSystemDatabase(systemFile());
    {
        db::Database sys;
        sys.open(systemFile(), "kvz41739");
        sys.execute("DELETE FROM AGENT");
    }
    auto main = start();
    TfmAgentSetup dlg(*main);
    ASSERT_TRUE(dlg.isOpen());
    // With no agency row to edit, the dialog begins an insert, so that the typed name has a record
    // to go into when Save posts it.
    EXPECT_EQ(dlg.DBagent->state(), db::DataSet::State::Insert);
    typeInto(dlg.AgentName, "First Agency");
    dlg.SaveBtnClick();
    EXPECT_EQ(main->dbSYS.scalar("SELECT group_concat(Name) FROM AGENT").toString(), "First Agency");
}

TEST_F(AgentSetup, CancelDropsTheAgencyChanges)
{
    auto main = start();
    {
        TfmAgentSetup dlg(*main);
        typeInto(dlg.AgentName, "Not Kept");
        dlg.CancelBtn->click();
    }
    // Read with SQL from the table itself, which would show the new name if Cancel had posted the
    // pending edit.
    EXPECT_EQ(main->dbSYS.scalar("SELECT Name FROM AGENT").toString(), "Main Street Agency");
}

TEST_F(AgentSetup, FromAUsbDriveTheDialogOnlyShows)
{
    m.usb = true;
    // $PROGRAM makes the program folder the user-configuration folder as well. That is why
    // PELKW.INI is written there next, with its three databases beside it. All of this must be in
    // place before start() reads it.
    m.startupIni("[Directories]\r\nUser=$PROGRAM\r\n");
    m.dir.write("program/PELKW.INI", "[Databases]\r\nData=" + m.program().toUtf8() + "/client.abs\r\nMassMail="
                                          + m.program().toUtf8() + "/mm.abs\r\nVykDB=" + m.program().toUtf8()
                                          + "/vyk.abs\r\n");
    auto main = start();
    ASSERT_TRUE(main->FlashDriveMode);
    TfmAgentSetup dlg(*main);
    EXPECT_FALSE(dlg.AgentName->isEnabled());
    EXPECT_FALSE(dlg.locationEdit(TfmAgentSetup::DataFolder)->isEnabled());
    for (QPushButton *b : {dlg.AddUserBtn, dlg.EditUserBtn, dlg.DeleteUserBtn, dlg.RestoreFlashDriveBtn,
                           dlg.SetupFlashDriveBtn, dlg.EncryptBtn})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(dlg.SaveBtn->isEnabled());
    EXPECT_TRUE(dlg.CancelBtn->isEnabled());
}

TEST_F(AgentSetup, PortableCopyButtonsSayItIsNotAvailableYet)
{
    auto main = start();
    TfmAgentSetup dlg(*main);
    dlg.SetupFlashDriveBtn->click();
    dlg.RestoreFlashDriveBtn->click();
    EXPECT_EQ(msgs.texts(), QStringList({"The portable copy on a flash drive is not available yet.",
                                         "The portable copy on a flash drive is not available yet."}));
    // The buttons must leave the agency record in its editing state, or changes typed afterwards
    // would have nowhere to go.
    EXPECT_TRUE(dlg.DBagent->isEditing());
}

// ---- Last client number ------------------------------------------------------------------------

TEST_F(AgentSetup, LastClientNumberBelowTheHighestInUseIsRefused)
{
    auto main = start();
    for (const char *t : {"CLIENTID", "CLIENT"})
        main->dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, t));
    // Puts the counter row into CLIENTID. The UPDATE that follows needs it, since an update of an
    // empty table changes nothing.
    main->dbPELK.execute(schema::clientIdSeedSql());
    main->dbPELK.execute("UPDATE CLIENTID SET LastClientID = 57");
    main->dbPELK.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName) VALUES (57, 0, 'Smith')");

    TfmAgentSetup dlg(*main);
    QStringList seen;
    testsupport::whenModal<TfmNextClientID>([&](TfmNextClientID *n) {
        EXPECT_EQ(n->windowTitle(), "Client ID");
        seen << n->LastClientID->text();
        typeInto(n->LastClientID, "40");
        n->OKBtn->click();
        // 40 lies below client 57, so OK must leave the dialog open. The next value, 1000, is
        // above it and is accepted although it skips many numbers.
        seen << (n->isVisible() ? "open" : "closed");
        typeInto(n->LastClientID, "1000");
        pressOk(n);
    });
    // The hidden command: a double-click on the button panel.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // sendEvent delivers the event at once and returns after the dialog it opened has closed, so
    // the event can live on the stack and the results can be checked straight away.
    QApplication::sendEvent(dlg.ButtonPanel, &dbl);
    EXPECT_EQ(seen, QStringList({"57", "open"}));
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().contains("57")) << msgs.lastText().toStdString();
    EXPECT_EQ(main->dbPELK.scalar("SELECT LastClientID FROM CLIENTID").toLongLong(), 1000);
    // The stored value is the last number used, not the next free one: 1000 is saved and the
    // following client gets 1001.
    EXPECT_EQ(main->dbPELK.incrementCounter("CLIENTID", "LastClientID"), 1001);
}

// ---- Encryption key ----------------------------------------------------------------------------

TEST_F(AgentSetup, KeySetChangedAndRemovedThroughTheDialog)
{
    auto main = start();
    fillDataDatabases(*main, 200);
    const QList<qint64> all(4, 200);
    const QList<qint64> none(4, -1);
    TfmAgentSetup dlg(*main);
    EXPECT_EQ(dlg.EncryptBtn->text(), "Encrypt Databases");

    answerKeyQuestions(QString(), kKey);
    dlg.EncryptBtn->click();
    EXPECT_EQ(msgs.texts(), QStringList({"Database Encryption can take a very long time to process\rand you cannot "
                                         "interrupt once it has begun.\r\rAre you sure?",
                                         "Have you made a backup of your databases?\rIf you do not have a backup "
                                         "do NOT proceed.\r\rAre you sure?"}));
    // The size is asserted before the list is indexed, so a dialog that asked nothing ends the
    // test here instead of reading past the end.
    ASSERT_EQ(msgs.inputsShown().size(), 2);
    EXPECT_TRUE(msgs.inputsShown()[0].password) << "the key is typed masked";
    EXPECT_EQ(msgs.inputsShown()[0].caption, "Change Encryption Key");
    EXPECT_EQ(msgs.inputsShown()[0].prompt,
              "Leaving the box empty REMOVES encryption\r\rEnter Encryption Key (max 64 characters):");
    // A key change has to agree in three places: the copy in memory, the system database and the
    // data files. The empty key failing on all four files shows that none was left unencrypted.
    EXPECT_EQ(main->EncryptionKey, kKey);
    EXPECT_EQ(storedKey(*main), kKey);
    EXPECT_EQ(fillerUnder(*main, kKey), all);
    EXPECT_EQ(fillerUnder(*main, QString()), none);
    EXPECT_EQ(dlg.EncryptBtn->text(), "Change Encryption Key");
    for (DatabaseConnection *c : {&main->dbPELK, &main->dbShared, &main->dbMM, &main->dbVYK})
        EXPECT_TRUE(c->connected()) << c->alias().toStdString();
    // connected() alone would not show that the right key is in use; reading rows through the
    // program's own connection does.
    EXPECT_EQ(main->dbPELK.scalar("SELECT count(*) FROM FILLER").toInt(), 200);

    msgs.clear();
    answerKeyQuestions(kKey, kOtherKey);
    dlg.EncryptBtn->click();
    EXPECT_EQ(msgs.texts().first(), "Your databases are already encrypted.\rRemoving encryption will expose your "
                                    "data to security risk.\r\rAre you sure?");
    // With a key already set, the current one is asked for before the new one.
    EXPECT_EQ(msgs.inputsShown().first().caption, "Authorization Required");
    EXPECT_EQ(storedKey(*main), kOtherKey);
    EXPECT_EQ(fillerUnder(*main, kOtherKey), all);
    EXPECT_EQ(fillerUnder(*main, kKey), none);

    msgs.clear();
    // An empty new key removes encryption. The files must then open without a key, and the button
    // takes back its first caption.
    answerKeyQuestions(kOtherKey, QString());
    dlg.EncryptBtn->click();
    EXPECT_EQ(main->EncryptionKey, QString());
    EXPECT_EQ(storedKey(*main), QString());
    EXPECT_EQ(fillerUnder(*main, QString()), all);
    EXPECT_EQ(dlg.EncryptBtn->text(), "Encrypt Databases");
}

TEST_F(AgentSetup, KeyQuestionsRefuseWhatCannotBeUsedAndChangeNothing)
{
    auto main = start();
    fillDataDatabases(*main, 5);
    TfmAgentSetup dlg(*main);

    struct Case
    {
        const char *name;
        // An empty optional cancels the input box, which differs from an empty string: that would
        // be a valid answer and would mean removing the key.
        QList<std::optional<QString>> inputs;
        QStringList errors;
    };
    const QString tooLong(TfmAgentSetup::MaxKeyLength + 1, QChar('k'));
    // A refused key leads to another question, so these cases end with a cancel to get out of the
    // loop. "short7!" has 7 characters, one under the minimum, and tooLong has 65, one over the
    // maximum. In the third case the repeat differs by one added letter.
    const Case cases[] = {
        {"too short, then cancelled", {QString("short7!"), std::nullopt},
         {"Encryption key must be a minimum of 8 characters"}},
        {"longer than the column, then cancelled", {tooLong, std::nullopt},
         {"Encryption key must be a maximum of 64 characters"}},
        {"typed again differently, then cancelled", {kKey, kKey + "x", std::nullopt},
         {"The two keys you entered are not the same."}},
        {"cancelled at once", {std::nullopt}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        msgs.answerNext(ui::MsgButton::Yes);
        msgs.answerNext(ui::MsgButton::Yes);
        for (const auto &i : c.inputs)
            msgs.answerNextInput(i);
        dlg.EncryptBtn->click();
        // Shows that the button asked exactly as far as the case expects: an unused answer would
        // mean it gave up before asking again.
        EXPECT_TRUE(msgs.allAnswersUsed());
        // The first two texts are the confirmations; what follows them are the errors.
        EXPECT_EQ(msgs.texts().mid(2), c.errors);
        EXPECT_EQ(main->EncryptionKey, QString());
        EXPECT_EQ(storedKey(*main), QString());
        EXPECT_EQ(fillerUnder(*main, QString()), QList<qint64>(4, 5));
        EXPECT_TRUE(dlg.SaveBtn->isEnabled());
        EXPECT_TRUE(dlg.EncryptBtn->isEnabled());
    }

    // A 64-character key is not cut.
    const QString longest(TfmAgentSetup::MaxKeyLength, QChar('L'));
    msgs.clear();
    answerKeyQuestions(QString(), longest);
    dlg.EncryptBtn->click();
    EXPECT_EQ(storedKey(*main), longest);
    EXPECT_EQ(fillerUnder(*main, longest), QList<qint64>(4, 5));

    // A wrong current key changes nothing.
    msgs.clear();
    msgs.answerNext(ui::MsgButton::Yes);
    msgs.answerNext(ui::MsgButton::Yes);
    // No new key is queued, because a wrong current key must end the process before that question
    // comes.
    msgs.answerNextInput(QString("not the key at all"));
    dlg.EncryptBtn->click();
    EXPECT_EQ(msgs.lastText(), "You entered an invalid encryption key.  Process Aborted.");
    EXPECT_EQ(storedKey(*main), longest);
    EXPECT_EQ(fillerUnder(*main, longest), QList<qint64>(4, 5));
}

TEST_F(AgentSetup, CancelWhileTheMassMailingFileIsRewrittenLeavesEveryFileUnderTheOldKey)
{
    auto main = start();
    fillDataDatabases(*main, 60);
    // The mass-mailing file, third in line, is large enough to be caught midway.
    {
        db::Transaction tx(main->dbMM);
        // These rows come on top of the 60 from fillDataDatabases(), which gives the 6060 expected
        // below. The longest body is "bulk row 5999 " twelve times, 168 characters, and fits the
        // column of 250.
        for (int r = 0; r < 6000; ++r)
            main->dbMM.execute("INSERT INTO FILLER (Id, Body) VALUES (:I, :B)",
                               {{"I", r}, {"B", QString("bulk row %1 ").arg(r).repeated(12)}});
        tx.commit();
    }
    TfmAgentSetup dlg(*main);
    answerKeyQuestions(QString(), kKey);
    QTimer watcher;
    int cancelledIn = -1;
    // The click on EncryptBtn does not return until the rewrite is over, so the cancel has to come
    // from a timer that fires while the progress window lets events through.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *p = qobject_cast<TfmEncryptionProgress *>(QApplication::activeModalWidget());
        // CurrentFile counts from 0, so 2 is the mass-mailing file. A position above 0 means its
        // rewrite has begun, and the test of cancelledIn keeps later ticks from cancelling again.
        if (p && cancelledIn < 0 && p->CurrentFile == 2 && p->position() > 0) {
            EXPECT_EQ(p->windowTitle(), "Encrypting Databases");
            EXPECT_EQ(p->statusText(), "Encrypting Databases, please wait...");
            cancelledIn = p->CurrentFile;
            p->CancelBtn->click();
        }
    });
    watcher.start(1);
    dlg.EncryptBtn->click();
    watcher.stop();
    // If the rewrite finished between two ticks, the checks below would test an ordinary key
    // change, so the test stops here with its reason.
    ASSERT_EQ(cancelledIn, 2) << "the cancel did not come during the mass-mailing file";
    // The cancelled file and the one after it are reported as failed. The first two had already
    // been rewritten by then and must be turned back, which the counts under the empty key
    // confirm.
    EXPECT_EQ(msgs.texts().mid(2), QStringList({"MM Failed", "VYK Failed", "Encryption failed"}));
    EXPECT_EQ(main->EncryptionKey, QString());
    EXPECT_EQ(storedKey(*main), QString());
    EXPECT_EQ(fillerUnder(*main, QString()), QList<qint64>({60, 60, 6060, 60}));
    EXPECT_EQ(fillerUnder(*main, kKey), QList<qint64>(4, -1));
    EXPECT_EQ(dlg.EncryptBtn->text(), "Encrypt Databases");
    EXPECT_TRUE(main->dbMM.connected());
}

TEST_F(AgentSetup, DataFileOfAnotherPageSizeTakesOneKeyChangeAfterAnother)
{
    // A shared file the program did not make, with a page size of its own.
    QDir().mkpath(home("Data"));
    {
        db::Database d;
        d.create(home("Data/Quorvin Shared.abs"), 4096);
    }
    {
        auto main = start();
        fillDataDatabases(*main, 4);
        TfmAgentSetup dlg(*main);
        // The second round starts from files that the first has just rewritten, so it shows that a
        // rewritten file, too, can take another key.
        for (const auto &[from, to] : {std::pair{QString(), kKey}, {kKey, kOtherKey}}) {
            SCOPED_TRACE(to.toStdString());
            msgs.clear();
            answerKeyQuestions(from, to);
            dlg.EncryptBtn->click();
            // Two messages are the two confirmations; a third would be a failure report.
            EXPECT_EQ(msgs.count(), 2) << msgs.texts().join(" | ").toStdString();
            EXPECT_EQ(storedKey(*main), to);
            EXPECT_EQ(fillerUnder(*main, to), QList<qint64>(4, 4));
        }
        dlg.CancelBtn->click();
    }
    msgs.clear();
    auto again = start();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(" | ").toStdString();
    EXPECT_EQ(again->dbShared.scalar("SELECT count(*) FROM FILLER").toInt(), 4);
}

TEST(EncryptionProgress, EscapeCancelsTheRewriteAndLeavesTheWindowShown)
{
    TfmEncryptionProgress p;
    p.start("Encrypting Databases, please wait...");
    EXPECT_TRUE(p.Progress(10));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape normally rejects a QDialog and hides it. Here it must just record the request,
    // because the rewrite is still running and the window has to stay up until that ends.
    QApplication::sendEvent(&p, &escape);
    EXPECT_TRUE(p.isVisible());
    // The return value tells the caller whether to go on: true before the cancel, false at the
    // next report after it.
    EXPECT_FALSE(p.Progress(40));
    EXPECT_EQ(p.statusText(), "Processing Cancelled by User, please wait...");
}

TEST_F(AgentSetup, NextStartOpensTheDataDatabasesUnderTheChangedKey)
{
    {
        auto main = start();
        fillDataDatabases(*main, 3);
        TfmAgentSetup dlg(*main);
        answerKeyQuestions(QString(), kKey);
        dlg.EncryptBtn->click();
        ASSERT_EQ(storedKey(*main), kKey);
        // Cancel does not undo the key: it was stored when the encryption button finished, not
        // with Save.
        dlg.CancelBtn->click();
    }
    msgs.clear();
    auto again = start();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(" | ").toStdString();
    // The first program is gone, so the key in memory can only have been read back from the system
    // database during this start.
    EXPECT_EQ(again->EncryptionKey, kKey);
    EXPECT_EQ(again->dbVYK.scalar("SELECT count(*) FROM FILLER").toInt(), 3);
}

// ---- Main window items -------------------------------------------------------------------------

TEST_F(AgentSetup, SetupMenuItemsOpenTheirDialogs)
{
    auto main = start();
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(main->SystemDir + "/qvsplash1.jpg", "JPG"));
    const std::pair<QAction *, const char *> items[] = {
        {main->EMailSettings1, "E-Mail Settings"}, {main->FaxSetup1, "Fax Setup"},
        {main->StartupSettings1, "Startup Settings"}, {main->PrintDefaults1, "Print Defaults"},
        {main->LabelStyles1, "Label Styles"},       {main->EnvelopeStyles1, "Envelope Styles"},
        {main->About1, "About"},                   {main->AgentSetup2, "Agent Setup"},
    };
    for (const auto &[item, caption] : items) {
        SCOPED_TRACE(caption);
        EXPECT_TRUE(item->isEnabled());
        QString shown;
        // Answering for the base class QDialog lets one handler serve all eight items. It is made
        // anew in each round and rejects the dialog, so nothing is saved.
        ModalAnswer<QDialog> answer([&](QDialog &d) {
            shown = d.windowTitle();
            d.reject();
        });
        main->runCommand(item);
        // `shown` stays empty if the item opened no dialog, so this check catches that as well as
        // a wrong title.
        EXPECT_EQ(shown, caption);
    }
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(" | ").toStdString();
}
