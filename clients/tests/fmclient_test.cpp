// The client screen driven as a user drives it: typing into its controls, pressing its buttons,
// answering its message boxes; then the CLIENT, DEPEND and LCLIENT tables are read.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/wiring/clientswiring.h"
#include "clients/activitygrid.h"
#include "clients/dialerform.h"
#include "clients/fmactivityedit.h"
#include "clients/fmclient.h"
#include "clients/fmclientactivity.h"
#include "clients/fmclientlist.h"
#include "clients/fmclientsoundex.h"
#include "clients/fmfindlastname.h"
#include "clients/personkeys.h"
#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "shell/core/fmlookupeditfrombtn.h"
#include "shell/fmmain.h"
#include "shell/fmtablecreate.h"
#include "shell/core/utils.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// The moment the fixed clock is set to. Expected values hang on it: LastChanged of a new client is
// 2026-03-15 09:30:00, and a birth date of 1960-06-15 gives 65 years and 9 months, shown as 65.75.
const QDateTime Now(QDate(2026, 3, 15), QTime(9, 30, 0));

// Each test gets its own machine directory, database file and main window. A test acts on the
// screen's controls and then reads the tables by SQL through the main window's connection, so a
// value that reached only the screen is not mistaken for a stored one.
class ClientScreen : public ::testing::Test
{
protected:
    // The order matters: the user's ini file is written before the main window starts, the
    // database file exists before its tables are made, and the tables exist before open() runs the
    // Clients command.
    void SetUp() override
    {
        m.method(0);
        m.userIni("[Databases]\r\n\r\n[Defaults]\r\n");
        main = m.start();
        main->resize(1200, 900);
        main->show();
        // The start-up (System database, login) is not what these tests are about.
        main->SystemInitializationTimer->stop();
        // Qt gives the keyboard focus only within an active window, so the hasFocus() and
        // focusWidget() checks of the tests depend on this.
        QApplication::setActiveWindow(main.get());
        // The directory has to exist before createDatabase() can make the file in it.
        QDir().mkpath(m.dir.file("data"));
        main->dbPELK.setDatabaseFileName(m.dir.file("data/pelk.abs"));
        main->dbPELK.createDatabase();
        CreateClientDataTables(main->dbPELK);
        WireClientScreen(*main);
    }
    void TearDown() override
    {
        // The global fmClient is null again once the window is gone, so a test that closed the
        // screen leaves nothing to do here. Otherwise the screen is deleted now, while the main
        // window and its database still exist.
        if (fmClient) {
            // A test may stop in the middle of an edit. The pending row is dropped before the
            // screen goes, and isActive() is asked first so that only an open table is cancelled.
            if (fmClient->DBclient.isActive() && fmClient->DBclient.isEditing())
                fmClient->DBclient.cancel();
            delete fmClient;
        }
    }

    // Opens the screen from the main window's "&Clients" item.
    TfmClient &open()
    {
        main->runCommand(main->ClientsEdit);
        // EXPECT and not ASSERT, because gtest's ASSERT macros work only in functions that return
        // void.
        EXPECT_NE(fmClient, nullptr);
        QApplication::processEvents();
        // Opening has to be silent. A test that expects a message at opening must run the command
        // itself, as the one with the missing COMAGENT table does.
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
        return *fmClient;
    }

    // Writes a client and its mirror row by plain SQL, past the screen's save rules. Codes such as
    // NameMetaCode and PreferredPhone therefore stay unset unless they are given in more.
    // ClientID, DependentID, LastName and FirstName from the other arguments win over the same
    // keys in more.
    void addClient(int id, const QString &last, const QString &first = {}, const QVariantMap &more = {})
    {
        QVariantMap values = more;
        values["ClientID"] = id;
        values["DependentID"] = 0;
        values["LastName"] = last;
        values["FirstName"] = first;
        // A SearchName given in more is kept; otherwise it is built as the screen does it for a
        // person without a middle initial. "Jones" and "Ted" give "Jones Ted " with one blank at
        // the end, and an empty first name gives two.
        values.insert("SearchName", values.value("SearchName", last + " " + first + " "));
        // Both lists are filled in one walk over the map, so the n-th column name always meets the
        // n-th parameter: "ClientID,DependentID,..." beside ":ClientID,:DependentID,...".
        for (const char *table : {"CLIENT", "LCLIENT"}) {
            QStringList names, params;
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                names << it.key();
                params << ":" + it.key();
            }
            main->dbPELK.execute(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(","), params.join(",")),
                                 values);
        }
    }

    // Sets the last number handed out, not the next one: after setCounter(41) the next client
    // saved becomes 42.
    void setCounter(int last) { main->dbPELK.execute("UPDATE CLIENTID SET LastClientID = :n", {{"n", last}}); }
    int counter() { return main->dbPELK.scalar("SELECT LastClientID FROM CLIENTID").toInt(); }

    // DependentID 0 is the client itself; 1 and up are its dependents. The table and column names
    // are put into the text because SQL parameters can stand for values only.
    QVariant stored(const QString &table, const QString &column, int id, int dep = 0)
    {
        return main->dbPELK.scalar(
            QString("SELECT %1 FROM %2 WHERE ClientID = :c AND DependentID = :d").arg(column, table),
            {{"c", id}, {"d", dep}});
    }
    int rows(const QString &table)
    {
        return main->dbPELK.scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // Every column of one row, as stored.
    QVariantList rowOf(const QString &table, int id)
    {
        // The filter is the ClientID alone and only the row the query opens on is read, so this
        // suits clients that have no dependent rows in LCLIENT.
        db::Query q(main->dbPELK, QString("SELECT * FROM %1 WHERE ClientID = :c").arg(table));
        q.setParam("c", id);
        q.open();
        QVariantList out;
        for (int i = 0; i < q.fieldCount(); ++i)
            out << q.field(i).storedValue();
        return out;
    }

    // The user puts the caret in the control, replaces what it shows and leaves it.
    static void type(QLineEdit *edit, const QString &text)
    {
        // Real key events and not setText(): Qt emits textEdited only for the user's typing, and
        // the per-key rules of a control see each character as it arrives. Selecting everything
        // first makes the typing replace the old text.
        edit->setFocus();
        edit->selectAll();
        // keyClicks() with an empty text would send no key at all and leave the old value
        // standing, so the selection is removed with Delete.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }
    static void leave(QWidget *control, QWidget *next)
    {
        (void)control;
        // Moving the focus to next is what makes the control lose it, so the control must have the
        // focus when this is called. Work a control does on leaving, such as formatting or a
        // lookup, runs from here.
        next->setFocus();
        QApplication::processEvents();
    }
    static void choose(QComboBox *box, const QString &text)
    {
        // findText() gives -1 for an entry that is not in the list. The ASSERT then ends choose()
        // only; the calling test is marked as failed but goes on.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex() from code does not emit activated(), which Qt keeps for a choice by
        // the user, so the signal is sent by hand.
        emit box->activated(index);
    }

    // Read from the control and not from DBclient, so a test sees which client the user has in
    // front of him.
    QString shownName(TfmClient &w) { return w.eLastName->text(); }

    // Members are destroyed from the last to the first. The main window thus goes while the
    // scripted messages and the machine's directory with the database file are still there; keep
    // this order when adding members.
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TfmMain> main;
    os::FixedClock clock{Now};
};

} // namespace

// Follows a new client from the defaults of the insert through typing to the two rows a save
// writes, one in CLIENT and one in LCLIENT.
TEST_F(ClientScreen, NewClientGetsNumberDefaultsCodesSearchNameAndMirrorRow)
{
    setCounter(41);
    TfmClient &w = open();
    // An empty client table opens on a new client.
    ASSERT_EQ(w.DBclient.state(), db::DataSet::State::Insert);
    EXPECT_EQ(w.Notebook->currentIndex(), TfmClient::pgGeneral);
    EXPECT_TRUE(w.SaveBtn->isEnabled());
    EXPECT_EQ(w.cbStatus->currentText(), "Active");
    EXPECT_EQ(w.cbSex->currentText(), "M");
    EXPECT_EQ(w.AgeLabel->text(), "0");

    type(w.eLastName, "Smyth");
    type(w.eFirstName, "Anna");
    // The greeting is looked at only after the caret has left the first name.
    leave(w.eFirstName, w.eMI);
    EXPECT_EQ(w.eGreeting->text(), "Anna") << "the first name of a new client is its greeting";
    type(w.eMI, "q");
    type(w.eCompany, "Acme Tools");
    type(w.eHome, "4045550101");
    type(w.eDOB, "6/15/1960");
    // click() does not move the focus, so the date of birth is still in the focused control at
    // this point. The save has to take over that text too, which the DOB value below proves.
    w.SaveBtn->click();

    ASSERT_EQ(w.DBclient.state(), db::DataSet::State::Browse) << messages.lastText().toStdString();
    EXPECT_EQ(counter(), 42);
    EXPECT_EQ(w.eClientID->text(), "42");
    // The derived values come from what was typed: "Smyth" keeps S and codes m as 5 and t as 3,
    // filled up to S530; "Acme Tools" gives A, then c, m and T as 2, 5 and 3. No preferred
    // telephone was chosen, so the home number is taken, with its dashes put in.
    const QVariantMap expected = {
        {"DependentID", 0},
        {"LastName", "Smyth"},
        {"MI", "Q"},
        {"Greeting", "Anna"},
        {"NameMetaCode", "S530"},
        {"CompanyMetaCode", "A253"},
        {"SearchName", "Smyth Anna Q"},
        {"PreferredPhoneName", "Home"},
        {"PreferredPhone", "404-555-0101"},
        {"Sex", "M"},
        {"Status", "A"},
        {"EnableGroup", 0},
        {"ReportCompany", 0},
        {"PrintAltAddress", 0},
        {"DOB", "1960-06-15"},
        {"LastChanged", "2026-03-15 09:30:00"},
    };
    // Compared as text, so that numbers, dates and strings go through one loop, and against both
    // tables, because the mirror row has to carry the same values.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(stored("CLIENT", it.key(), 42).toString(), it.value().toString());
        EXPECT_EQ(stored("LCLIENT", it.key(), 42).toString(), it.value().toString());
    }
    EXPECT_EQ(rows("LCLIENT"), 1);
    // From June 15, 1960 to March 15, 2026 it is 65 full years and 9 months, and 9/12 is the .75.
    EXPECT_EQ(w.AgeLabel->text(), "65.75");
}

// The client is stored without a name code or preferred number, so the values found afterwards
// must come from the save: "Johnson" codes n, s, n as 5, 2, 5 to J525, and the preferred number is
// taken from Office. LastChanged lies in 2020 while the clock stands in 2026, so a date written
// anew would show.
TEST_F(ClientScreen, EditedClientChangesItsRowAndItsMirrorRow)
{
    addClient(7, "Jones", "Ted", {{"LastChanged", "2020-01-02 03:04:05"}, {"PreferredPhoneName", "Office"},
                                  {"Office", "212-555-0199"}});
    TfmClient &w = open();
    ASSERT_EQ(shownName(w), "Jones");
    type(w.eLastName, "Johnson");
    EXPECT_TRUE(w.SaveBtn->isEnabled());
    EXPECT_FALSE(w.NextBtn->isEnabled()) << "no moving away from a row being edited";
    w.SaveBtn->click();
    ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();

    for (const char *table : {"CLIENT", "LCLIENT"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(stored(table, "LastName", 7).toString(), "Johnson");
        EXPECT_EQ(stored(table, "NameMetaCode", 7).toString(), "J525");
        EXPECT_EQ(stored(table, "SearchName", 7).toString(), "Johnson Ted ");
        EXPECT_EQ(stored(table, "PreferredPhone", 7).toString(), "212-555-0199");
        EXPECT_EQ(stored(table, "LastChanged", 7).toString(), "2020-01-02 03:04:05")
            << "the first-contact date belongs to the first save";
    }
    EXPECT_EQ(rows("LCLIENT"), 1);
}

// The cases run one after another on the same open screen, each adding a client of its own. All
// type the first name "Eva", so a search name without it shows that the company took the place of
// the whole name, not just of the last name.
TEST_F(ClientScreen, SearchNameFollowsTheGroupAndCompanyRules)
{
    struct Case
    {
        const char *name;
        const char *last;
        const char *company;
        bool group;
        const char *searchName;
    };
    const Case cases[] = {
        {"person", "Ruiz", "", false, "Ruiz Eva "},
        {"no last name: the company", "", "Ruiz Farms", false, "Ruiz Farms"},
        {"group with a company: the company", "Ruiz", "Ruiz Farms", true, "Ruiz Farms"},
        {"group without a company: the name", "Ruiz", "", true, "Ruiz Eva "},
    };
    TfmClient &w = open();
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The empty table already opens on an insert, so the first case does not press Add. The
        // later ones do, since the save before them left the table in browse state.
        if (!w.DBclient.isEditing())
            w.AddBtn->click();
        ASSERT_EQ(w.DBclient.state(), db::DataSet::State::Insert);
        type(w.eLastName, c.last);
        type(w.eFirstName, "Eva");
        type(w.eCompany, c.company);
        // A click only toggles the box; it ends up checked because a new client starts with
        // EnableGroup 0.
        if (c.group)
            w.chkEnableGroup->click();
        w.SaveBtn->click();
        ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();
        id = w.DBclient.field("ClientID").asInteger();
        EXPECT_EQ(stored("CLIENT", "SearchName", id).toString(), c.searchName);
        EXPECT_EQ(stored("LCLIENT", "SearchName", id).toString(), c.searchName);
        // The group flag reaches further than the search name: it also sets ReportCompany on
        // saving and changes the caption of the dependents tab.
        if (c.group) {
            EXPECT_EQ(stored("CLIENT", "ReportCompany", id).toInt(), 1) << "a group reports its company";
            EXPECT_EQ(w.Notebook->tabText(TfmClient::pgDependents), "&4 Employees");
        } else {
            EXPECT_EQ(w.Notebook->tabText(TfmClient::pgDependents), "&4 Dependents");
        }
    }
}

// The preferred number is a copy of the telephone its name points to. The test checks the copy at
// three moments: with no name given, right after a name is chosen, and after the number behind the
// name has changed.
TEST_F(ClientScreen, PreferredTelephoneIsTheNamedNumber)
{
    // The two numbers differ, so the stored copy tells which of them was taken.
    addClient(3, "Ames", "Lou", {{"Home", "111-111-1111"}, {"Cellular", "222-222-2222"}, {"PreferredPhoneName", ""}});
    TfmClient &w = open();
    // A preferred name left empty becomes "Home" when saved.
    type(w.eEmail, "lou@example.com");
    // The e-mail typed just before serves only to put the row into edit; the telephone fields
    // themselves are untouched.
    w.SaveBtn->click();
    EXPECT_EQ(stored("CLIENT", "PreferredPhoneName", 3).toString(), "Home");
    EXPECT_EQ(stored("CLIENT", "PreferredPhone", 3).toString(), "111-111-1111");

    // The choice shows its number at once, before any save. The extension field belongs to the
    // office line, so it is hidden for "Cellular", and the label beside it shows the name of the
    // chosen telephone instead of "ext.".
    choose(w.cbPreferredPhoneName, "Cellular");
    EXPECT_EQ(w.ePreferredPhone->text(), "222-222-2222");
    EXPECT_TRUE(w.eOfficeExt->isHidden());
    EXPECT_EQ(w.PhoneExtLabel->text(), "Cellular");
    choose(w.cbPreferredPhoneName, "Office");
    EXPECT_FALSE(w.eOfficeExt->isHidden());
    EXPECT_EQ(w.PhoneExtLabel->text(), "ext.");
    choose(w.cbPreferredPhoneName, "Cellular");
    // The number changed on the More tab after the name was chosen is the one saved.
    w.Notebook->setCurrentIndex(TfmClient::pgMore);
    type(w.eCellular, "3333333333");
    // At this save the name is still "Cellular" but the number behind it is new. The copy must be
    // made while saving; one made when the name was chosen would still be 222-222-2222.
    w.SaveBtn->click();
    ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();
    EXPECT_EQ(stored("CLIENT", "PreferredPhone", 3).toString(), "333-333-3333");
    EXPECT_EQ(stored("LCLIENT", "PreferredPhone", 3).toString(), "333-333-3333");
}

// The numbers and the names run in different orders: by ID it is carter, Adams, baker, and by name
// Adams, baker, carter. The sequence seen thus tells which order is in force.
TEST_F(ClientScreen, NavigationWrapsAroundInTheChosenOrder)
{
    addClient(1, "carter", "Al");
    addClient(2, "Adams", "Bo");
    addClient(3, "baker", "Cy");
    TfmClient &w = open();
    messages.clear();
    // Name order, whatever the letter case.
    w.DBclient.first();
    QStringList seen;
    // Four readings over three rows: the fourth shows the step from the last client back to the
    // first.
    for (int i = 0; i < 4; ++i) {
        seen << shownName(w);
        w.NextBtn->click();
    }
    EXPECT_EQ(seen, (QStringList{"Adams", "baker", "carter", "Adams"}));
    w.TopBtn->click();
    w.PriorBtn->click();
    EXPECT_EQ(shownName(w), "carter") << "prior on the first shows the last";
    w.TopBtn->click();
    EXPECT_EQ(shownName(w), "Adams");
    w.BottomBtn->click();
    EXPECT_EQ(shownName(w), "carter");

    w.SortByClick(SortByClientID);
    // The sort choice stands in two menus, the main one and the popup, and both have to show the
    // same mark.
    EXPECT_TRUE(w.SortMenuItems[SortByClientID]->isChecked());
    EXPECT_TRUE(w.SortPopupItems[SortByClientID]->isChecked());
    EXPECT_FALSE(w.SortMenuItems[SortByName]->isChecked());
    // Goes to the first row, so that the reading does not depend on which client was current when
    // the order changed.
    w.TopBtn->click();
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        seen << shownName(w);
        w.NextBtn->click();
    }
    EXPECT_EQ(seen, (QStringList{"carter", "Adams", "baker"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

// Files made before the name index ignored letter case keep their index; the screen still shows
// and finds names as people read them.
TEST_F(ClientScreen, NameOrderIgnoresLetterCaseInNewAndOlderFiles)
{
    for (const bool olderFile : {false, true}) {
        SCOPED_TRACE(olderFile ? "older file" : "new file");
        // The second round uses the same database, so the rows of the first are removed; otherwise
        // the same client numbers would be inserted twice.
        main->dbPELK.execute("DELETE FROM CLIENT");
        main->dbPELK.execute("DELETE FROM LCLIENT");
        // The index is dropped and made again under the same name on the plain columns, which
        // leaves the screen itself to disregard the letter case.
        if (olderFile) {
            main->dbPELK.execute(R"(DROP INDEX "CLIENT.ByName")");
            main->dbPELK.execute(R"(CREATE INDEX "CLIENT.ByName" ON "CLIENT" ("LastName", "FirstName", "MI"))");
        }
        addClient(1, "carter", "Al");
        addClient(2, "Adams", "Bo");
        addClient(3, "baker", "Cy");
        // Differs from "baker" only in the capital letter, so the first name has to decide between
        // the two: "al" comes before "Cy".
        addClient(4, "Baker", "al");
        TfmClient &w = open();
        w.TopBtn->click();
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            seen << shownName(w) + " " + w.eFirstName->text();
            w.NextBtn->click();
        }
        EXPECT_EQ(seen, (QStringList{"Adams Bo", "Baker al", "baker Cy", "carter Al"}));
        // Set up before the command is triggered, because a modal dialog holds the trigger until
        // it is closed. "BAKER" equals both Bakers when letter case is put aside; "al" lies before
        // "B", so the first row at or after the value is "baker Cy".
        testsupport::whenModal<TfmFindLastName>([](TfmFindLastName *d) {
            d->EditLastName->setText("BAKER");
            d->EditFirstName->setText("B");
            d->OKBtn->click();
        });
        w.Find1->trigger();
        EXPECT_EQ(shownName(w) + " " + w.eFirstName->text(), "baker Cy");
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
        w.CloseBtn->click();
        // The window goes away a little after the click. The next round must not start before
        // fmClient is null, or open() would meet the old screen.
        ASSERT_TRUE(shelltest::waitUntil([] { return fmClient == nullptr; }));
    }
}

// Find asks for the value of the order in force and goes to the first row at or after it. The
// clients are made so that each order gives a different sequence of names.
TEST_F(ClientScreen, FindGoesToTheNearestRowOfTheOrderInForce)
{
    addClient(10, "Lee", "", {{"Company", "Zeta Co"}, {"CustomerNo", "C-100"}});
    addClient(20, "Kim", "", {{"Company", "Alpha Inc"}, {"CustomerNo", "C-200"}});
    addClient(30, "Fox", "", {{"Company", "Mid Corp"}, {"CustomerNo", "C-300"}});
    TfmClient &w = open();

    w.SortByClick(SortByClientID);
    // There is no client 15 among 10, 20 and 30, so the search stops at 20, which is Kim.
    messages.answerNextInput(QString("15"));
    w.Find1->trigger();
    EXPECT_EQ(shownName(w), "Kim");
    ASSERT_FALSE(messages.inputsShown().isEmpty());
    EXPECT_EQ(messages.inputsShown().last().caption, "Find");
    EXPECT_EQ(messages.inputsShown().last().prompt, "Enter Client ID");

    // A text that is no number gives a message and leaves the current client where it is.
    messages.answerNextInput(QString("abc"));
    w.Find1->trigger();
    EXPECT_EQ(shownName(w), "Kim");
    EXPECT_EQ(messages.lastText(), "'abc' is not a valid client ID");

    w.SortByClick(3);
    // By company the order is Alpha Inc, Mid Corp, Zeta Co; "Mi" stops at Mid Corp, the company of
    // Fox.
    messages.answerNextInput(QString("Mi"));
    w.Find1->trigger();
    EXPECT_EQ(shownName(w), "Fox");
    EXPECT_EQ(messages.inputsShown().last().prompt, "Enter Company Name");

    w.SortByClick(1);
    // An empty optional plays the user pressing Cancel in the input box, which is not the same as
    // an empty text.
    messages.answerNextInput(std::nullopt);
    w.Find1->trigger();
    EXPECT_EQ(shownName(w), "Fox") << "a cancelled find stays";
}

// Cancel is tried on an edited client and on a new one. The rows are compared column by column, so
// a change to a field the test does not name would be seen as well.
TEST_F(ClientScreen, CancelLeavesTheTablesAsTheyWere)
{
    addClient(5, "Stone", "Ida", {{"City", "Macon"}});
    setCounter(5);
    TfmClient &w = open();
    // Taken before the first key is typed; the stored values are kept, not the text the controls
    // make of them.
    const QVariantList client = rowOf("CLIENT", 5);
    const QVariantList mirror = rowOf("LCLIENT", 5);

    type(w.eLastName, "Stoner");
    w.chkReportCompany->click();
    type(w.eDOB, "1/1/1970");
    w.CancelBtn->click();
    EXPECT_FALSE(w.DBclient.isEditing());
    EXPECT_EQ(shownName(w), "Stone");
    EXPECT_EQ(w.eDOB->text(), "");

    w.AddBtn->click();
    type(w.eLastName, "Never");
    w.CancelBtn->click();

    EXPECT_EQ(rowOf("CLIENT", 5), client);
    EXPECT_EQ(rowOf("LCLIENT", 5), mirror);
    EXPECT_EQ(rows("CLIENT"), 1);
    EXPECT_EQ(rows("LCLIENT"), 1);
    EXPECT_EQ(counter(), 5) << "a cancelled new client takes no number";
    // With a client left to show, cancelling a new one goes back to it and the window stays open;
    // on an empty table the window closes instead.
    EXPECT_EQ(fmClient, &w);
}

TEST_F(ClientScreen, CancelOfTheFirstClientClosesTheWindow)
{
    open();
    ASSERT_TRUE(fmClient->DBclient.isEditing());
    fmClient->CancelBtn->click();
    // The window is removed in the course of event processing and not within the click, so the
    // test waits for it.
    EXPECT_TRUE(shelltest::waitUntil([this] { return main->MdiArea->subWindowList().isEmpty(); }));
    EXPECT_EQ(fmClient, nullptr);
    EXPECT_EQ(rows("CLIENT"), 0);
}

TEST_F(ClientScreen, FailedSaveSaysWhyAndKeepsWhatWasTyped)
{
    // The shared counter lags behind a client that exists: the first number taken is refused.
    addClient(2, "Taken", "");
    // The next number is 1 + 1 = 2, which client 2 already has, so the insert is refused. The
    // counter stays at 2 and the second Save takes 3.
    setCounter(1);
    TfmClient &w = open();
    w.AddBtn->click();
    type(w.eLastName, "Newman");
    type(w.eCity, "Athens");
    w.SaveBtn->click();
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_FALSE(messages.lastText().isEmpty());
    // The table must still be in insert state: with it the typed values survive, and a second Save
    // is again an insert and not a change to an existing row.
    EXPECT_EQ(w.DBclient.state(), db::DataSet::State::Insert);
    EXPECT_EQ(w.eLastName->text(), "Newman");
    EXPECT_EQ(w.eCity->text(), "Athens");
    EXPECT_EQ(counter(), 2) << "the number taken is not given back";

    // The next Save takes a further number.
    messages.clear();
    w.SaveBtn->click();
    ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();
    EXPECT_EQ(stored("CLIENT", "LastName", 3).toString(), "Newman");
    EXPECT_EQ(stored("LCLIENT", "City", 3).toString(), "Athens");
}

TEST_F(ClientScreen, HalfTypedDateStopsTheSaveAndStaysToBeMended)
{
    addClient(4, "Dunn", "Pat");
    TfmClient &w = open();
    type(w.eLastName, "Dunne");
    w.Notebook->setCurrentIndex(TfmClient::pgMore);
    // February 30 has the form of a date, so it can be typed, but no such day exists. The error
    // comes up at the save, and the last name changed in the same edit is held back with it.
    type(w.eAnniversary, "2/30/1990");
    w.SaveBtn->click();
    EXPECT_EQ(messages.lastText(), "'2/30/1990' is not a valid date");
    EXPECT_TRUE(w.DBclient.isEditing());
    EXPECT_EQ(w.eAnniversary->text(), "2/30/1990");
    EXPECT_EQ(stored("CLIENT", "LastName", 4).toString(), "Dunn");

    type(w.eAnniversary, "3/2/1990");
    w.SaveBtn->click();
    ASSERT_FALSE(w.DBclient.isEditing());
    EXPECT_EQ(stored("CLIENT", "LastName", 4).toString(), "Dunne");
    // Typed as month, day and year and stored as year, month and day: 3/2/1990 is the second of
    // March.
    EXPECT_EQ(stored("LCLIENT", "Anniversary", 4).toString(), "1990-03-02");
}

TEST_F(ClientScreen, SecondUsersSaveMeetsAClearMessageNotASilentOverwrite)
{
    addClient(9, "Gray", "Max", {{"City", "Reno"}, {"Email", "max@example.com"}});
    TfmClient &w = open();
    // The first key puts the row into edit, before the other user's change, so the screen's edit
    // starts from values that are out of date by the time of the save.
    type(w.eCity, "Sparks");

    // Another user changes the same client meanwhile.
    db::Database other;
    // A second connection to the same file plays the other user. It changes a different column
    // from the one typed here, so that both changes can be told apart and both can be kept.
    other.open(main->dbPELK.fileName());
    db::Table theirs(other, "CLIENT");
    theirs.open();
    ASSERT_TRUE(theirs.locate("ClientID", 9));
    theirs.edit();
    theirs.field("Email").setString("max@other.example");
    theirs.post();

    // The first Save writes nothing. It reports the conflict, brings the other user's e-mail onto
    // the screen and keeps the typed city, so the edit now rests on the current row.
    w.SaveBtn->click();
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(messages.lastText().contains("changed by another user")) << messages.lastText().toStdString();
    EXPECT_EQ(stored("CLIENT", "City", 9).toString(), "Reno") << "nothing written over the other user's row";
    EXPECT_EQ(stored("CLIENT", "Email", 9).toString(), "max@other.example");
    EXPECT_TRUE(w.DBclient.isEditing());
    EXPECT_EQ(w.eCity->text(), "Sparks") << "what was typed stays on screen";
    EXPECT_EQ(w.eEmail->text(), "max@other.example") << "the other user's change is shown";

    // Saving again, having been told, stores this user's change and keeps the other's.
    w.SaveBtn->click();
    ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();
    for (const char *table : {"CLIENT", "LCLIENT"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(stored(table, "City", 9).toString(), "Sparks");
    }
    EXPECT_EQ(stored("CLIENT", "Email", 9).toString(), "max@other.example");
}

// Notes, dependents and activities are rows of their own that carry the ClientID, and a new client
// gets its number only when saved. The More tab shows further columns of the client's own row and
// is open from the start.
TEST_F(ClientScreen, NewClientCannotOpenTheTabsOfWhatItDoesNotHaveYet)
{
    TfmClient &w = open();
    ASSERT_EQ(w.DBclient.state(), db::DataSet::State::Insert);
    EXPECT_TRUE(w.Notebook->isTabEnabled(TfmClient::pgMore));
    for (int page : {TfmClient::pgNotes, TfmClient::pgDependents, TfmClient::pgActivity, TfmClient::pgImages})
        EXPECT_FALSE(w.Notebook->isTabEnabled(page)) << page;
    type(w.eLastName, "First");
    w.SaveBtn->click();
    for (int page : {TfmClient::pgNotes, TfmClient::pgDependents, TfmClient::pgActivity, TfmClient::pgImages})
        EXPECT_TRUE(w.Notebook->isTabEnabled(page)) << page;
}

// The caption grows with the tab: the General tab shows none of the client, More adds the name,
// and Notes and Images add the preferred telephone as well.
TEST_F(ClientScreen, CaptionNamesTheClientOnTheOtherTabs)
{
    addClient(8, "Hale", "Kim", {{"MI", "R"}, {"PreferredPhone", "555-000-1111"}});
    TfmClient &w = open();
    EXPECT_EQ(w.windowTitle(), "Client Information");
    w.Notebook->setCurrentIndex(TfmClient::pgMore);
    // The expected name is made with the same function, so this checks what goes into the caption
    // and not how a name is formatted.
    EXPECT_EQ(w.windowTitle(), "Client Information - " + FormatDisplayName({"Hale", "Kim", "R", ""}));
    w.Notebook->setCurrentIndex(TfmClient::pgNotes);
    EXPECT_EQ(w.windowTitle(),
              "Client Information - " + FormatDisplayName({"Hale", "Kim", "R", ""}) + " - 555-000-1111");
    const QString before = w.windowTitle();
    w.Notebook->setCurrentIndex(TfmClient::pgImages);
    EXPECT_EQ(w.windowTitle(), before);
    w.Notebook->setCurrentIndex(TfmClient::pgGeneral);
    EXPECT_EQ(w.windowTitle(), "Client Information");
    EXPECT_EQ(w.ClientNameText(), "Kim R Hale");
}

TEST_F(ClientScreen, DefaultClientIsShownFirstAndFoundAgainInAnyOrder)
{
    addClient(1, "Able", "");
    addClient(2, "Zorn", "");
    addClient(3, "Moss", "");
    // Has to be written before the screen opens, since it decides the client shown first. Client 2
    // is the last by name and not the first by number, so it cannot come up by chance.
    main->UserIni->writeInteger("Defaults", "DefaultID", 2);
    TfmClient &w = open();
    EXPECT_EQ(shownName(w), "Zorn");

    w.SortByClick(SortByClientID);
    w.TopBtn->click();
    w.LocateClient(3);
    w.SetAsDefaultClient1->trigger();
    EXPECT_EQ(main->UserIni->readInteger("Defaults", "DefaultID", 0), 3);
    w.SortByClick(SortByName);
    w.TopBtn->click();
    // A double click on the ID label goes to the default client, which is now 3.
    QTest::mouseDClick(w.IDLabel, Qt::LeftButton);
    EXPECT_EQ(shownName(w), "Moss");
    EXPECT_EQ(w.SortTag(), SortByName) << "going to the default client keeps the order";
    // Tells the order in force: by name Zorn follows Moss, while by number Moss is the last and
    // the next would be Able again.
    w.NextBtn->click();
    EXPECT_EQ(shownName(w), "Zorn");
}

TEST_F(ClientScreen, ClosingWhileEditingIsRefusedUntilSavedOrCancelled)
{
    addClient(6, "Reed", "");
    TfmClient &w = open();
    type(w.eFirstName, "Jo");
    // The close goes to the frame around the screen, as with the button in its title bar, and not
    // to the screen's own Close button.
    auto *frame = qobject_cast<QMdiSubWindow *>(w.parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->close();
    QApplication::processEvents();
    EXPECT_EQ(messages.lastText(), "Save or Cancel Changes First");
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Warning);
    // The refused close leaves the very same screen object with its typed text, not a new one
    // opened in its place.
    ASSERT_EQ(fmClient, &w);
    EXPECT_EQ(w.eFirstName->text(), "Jo");
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);

    w.CancelBtn->click();
    w.CloseBtn->click();
    ASSERT_TRUE(shelltest::waitUntil([this] { return main->MdiArea->subWindowList().isEmpty(); }));
    EXPECT_EQ(fmClient, nullptr);
}

TEST_F(ClientScreen, SortOrderAndPlacementComeBackWithTheWindow)
{
    addClient(1, "Zed", "");
    addClient(2, "Amy", "");
    {
        TfmClient &w = open();
        w.SortByClick(SortByClientID);
        w.CloseBtn->click();
        ASSERT_TRUE(shelltest::waitUntil([] { return fmClient == nullptr; }));
    }
    // Without a default client the screen opens on the first row of its order. By number that is
    // Zed and by name Amy, so the name shown confirms the sort mark.
    main->UserIni->writeInteger("Defaults", "DefaultID", 0);
    TfmClient &w = open();
    EXPECT_EQ(w.SortTag(), SortByClientID);
    EXPECT_TRUE(w.SortMenuItems[SortByClientID]->isChecked());
    EXPECT_EQ(shownName(w), "Zed");
}

// The lookup runs when the caret leaves a zip code and replaces the city and state already there.
// The main address and the one on the More tab each fill their own pair of fields.
TEST_F(ClientScreen, ZipCodeFillsCityAndStateOfBothAddresses)
{
    main->dbPELK.execute("INSERT INTO ZIPCODE (ZipCode, City, State) VALUES ('30301', 'Atlanta', 'GA')");
    addClient(11, "Page", "", {{"City", "Old"}, {"State", "AL"}});
    TfmClient &w = open();
    type(w.eZipCode, "30301");
    leave(w.eZipCode, w.eCounty);
    EXPECT_EQ(w.eCity->text(), "Atlanta");
    EXPECT_EQ(w.eState->text(), "GA");
    w.Notebook->setCurrentIndex(TfmClient::pgMore);
    type(w.eAzipCode, "30301");
    leave(w.eAzipCode, w.eTimeAtAddr);
    EXPECT_EQ(w.eAcity->text(), "Atlanta");
    EXPECT_EQ(w.eAstate->text(), "GA");
    w.SaveBtn->click();
    EXPECT_EQ(stored("LCLIENT", "Acity", 11).toString(), "Atlanta");
}

TEST_F(ClientScreen, ClientsItemOpensOneScreenAndIsDisabledWhileItIsOpen)
{
    main->EnableMenus(true);
    EXPECT_TRUE(main->ClientsEdit->isEnabled());
    open();
    TfmClient *first = fmClient;
    EXPECT_FALSE(main->ClientsEdit->isEnabled());
    EXPECT_FALSE(main->buttonOf(main->ClientsEdit)->isEnabled());
    // The command is run in spite of being disabled; it must neither open a second window nor put
    // another object into fmClient.
    main->runCommand(main->ClientsEdit);
    EXPECT_EQ(fmClient, first);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    fmClient->CancelBtn->click(); // the empty table's new client: the window closes
    ASSERT_TRUE(shelltest::waitUntil([] { return fmClient == nullptr; }));
    // The command comes back once the window is gone, not already when it is told to close.
    EXPECT_TRUE(main->ClientsEdit->isEnabled());
}

// The client import and the dependent editor post through the screen's tables: the defaults and
// save rules must hold for them as for the Save button.
TEST_F(ClientScreen, RowsPostedThroughTheScreensTablesFollowItsRules)
{
    addClient(1, "Vance", "Ruth",
              {{"Home", "301-555-0000"}, {"Fax", "301-555-0009"}, {"Address1", "1 Elm St"}, {"City", "Bowie"},
               {"State", "MD"}, {"ZipCode", "20715"}});
    setCounter(1);
    TfmClient &w = open();

    // As the client import does it.
    w.DBclient.append();
    // The defaults are set by the append itself, before the caller has filled in any field.
    EXPECT_EQ(w.DBclient.field("Status").asString(), "A");
    // This caller takes the number itself: the counter stands at 1, so it gets 2. The post must
    // keep a number that is already there.
    w.DBclient.field("ClientID").setInteger(GetNextClientID(w.DBclientid.database()));
    w.DBclient.field("LastName").setString("Imported");
    w.DBclient.field("Company").setString("Imports Ltd");
    w.DBclient.post();
    const int imported = w.DBclient.field("ClientID").asInteger();
    EXPECT_EQ(imported, 2);
    // I, then m, p and r as 5, 1 and 6. The search name below is made from the last name although
    // a company is given, because the client is not a group; the empty first name leaves two
    // blanks.
    EXPECT_EQ(stored("CLIENT", "NameMetaCode", imported).toString(), "I516");
    EXPECT_EQ(stored("LCLIENT", "SearchName", imported).toString(), "Imported  ");
    EXPECT_EQ(stored("LCLIENT", "PreferredPhoneName", imported).toString(), "Home");

    // A dependent of an ordinary client takes the household's telephone, name and address.
    ASSERT_TRUE(w.LocateClient(1));
    // The new dependent is filled from the client the screen stands on, so LocateClient() has to
    // come first.
    w.DBdepend.insert();
    EXPECT_EQ(w.DBdepend.field("LastName").asString(), "Vance");
    EXPECT_EQ(w.DBdepend.field("Home").asString(), "301-555-0000");
    EXPECT_EQ(w.DBdepend.field("City").asString(), "Bowie");
    EXPECT_EQ(w.DBdepend.field("Profile").asString(), "None");
    w.DBdepend.field("DependentID").setInteger(1);
    w.DBdepend.field("FirstName").setString("Kit");
    w.DBdepend.field("Company").setString("Kit's Kites");
    // A wrong code put in on purpose: the post has to work the code out again from the company
    // name and not trust what the caller wrote.
    w.DBdepend.field("CompanyMetaCode").setString("X999");
    w.DBdepend.post();
    EXPECT_EQ(stored("DEPEND", "CompanyMetaCode", 1, 1).toString(), SoundexCode("Kit's Kites"));
    EXPECT_EQ(stored("DEPEND", "PreferredPhone", 1, 1).toString(), "301-555-0000");
    // A dependent has its own mirror row, told from the client's by the DependentID.
    EXPECT_EQ(stored("LCLIENT", "SearchName", 1, 1).toString(), "Vance Kit ");
    EXPECT_EQ(stored("LCLIENT", "Profile", 1, 1).toString(), "None");

    // An employee of a group client takes the office line and, when the user agrees, the address.
    w.DBclient.edit();
    w.DBclient.field("EnableGroup").setBoolean(true);
    w.DBclient.field("Office").setString("301-555-7777");
    w.DBclient.post();
    // Has to be queued before the insert, because the insert itself asks the question. The office
    // line is copied whatever the answer is; "No" leaves the address empty.
    messages.answerNext(ui::MsgButton::No);
    w.DBdepend.insert();
    EXPECT_EQ(messages.lastText(), "Copy address information?");
    EXPECT_EQ(w.DBdepend.field("PreferredPhoneName").asString(), "Office");
    EXPECT_EQ(w.DBdepend.field("Office").asString(), "301-555-7777");
    EXPECT_EQ(w.DBdepend.field("City").asString(), "");
    // An employee does not share the client's last name, unlike the dependent of an ordinary
    // client above.
    EXPECT_EQ(w.DBdepend.field("LastName").asString(), "");
    // TearDown() cancels only DBclient, so the unfinished dependent is dropped here.
    w.DBdepend.cancel();
}

TEST_F(ClientScreen, ComingBackToTheScreenShowsOtherUsersChanges)
{
    addClient(12, "Nash", "Ola", {{"City", "Troy"}});
    TfmClient &w = open();
    auto *other = new QWidget;
    // Another window has to be active first; only then is there a change of activation that can
    // bring the user back to the screen.
    main->ShowToolWindow(other, nullptr);
    main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(other->parentWidget()));

    db::Database second;
    second.open(main->dbPELK.fileName());
    second.execute("UPDATE CLIENT SET City = 'Utica' WHERE ClientID = 12");
    // The change made through the second connection is not seen by itself. The row is read again
    // only when the screen becomes the active window.
    EXPECT_EQ(w.eCity->text(), "Troy");
    main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w.parentWidget()));
    EXPECT_EQ(w.eCity->text(), "Utica");
}

TEST_F(ClientScreen, ScalingOfBothPanelsIsKeptForTheNextOpening)
{
    addClient(13, "Orr", "");
    {
        TfmClient &w = open();
        // The answer is queued first because the double click opens the input box and waits for
        // it.
        messages.answerNextInput(QString("20"));
        // The point lies in the corner of the panel, and the event goes to the panel itself and
        // not to one of its controls.
        QTest::mouseDClick(w.PanelMore, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(messages.inputsShown().last().caption, "Change Control Scaling");
        EXPECT_EQ(messages.lastText(), "You must close this window and reopen before changes take effect");
        w.CloseBtn->click();
        ASSERT_TRUE(shelltest::waitUntil([this] { return main->MdiArea->subWindowList().isEmpty(); }));
        messages.clear();
    }
    TfmClient &w = open();
    const QFont normal = QApplication::font();
    // One field of each panel is checked, though only one panel was clicked. The limit of 1.1
    // times the normal size leaves room for the rounding of font sizes.
    EXPECT_GT(w.eLastName->font().pointSizeF(), normal.pointSizeF() * 1.1);
    EXPECT_GT(w.eHome->font().pointSizeF(), normal.pointSizeF() * 1.1);
}

TEST_F(ClientScreen, TabsPutTheCaretWhereTheWorkOnThemStarts)
{
    addClient(14, "Park", "");
    TfmClient &w = open();
    w.Notebook->setCurrentIndex(TfmClient::pgMore);
    // The events are run before the focus is looked at, so that a focus change put off until after
    // the tab change has happened too.
    QApplication::processEvents();
    EXPECT_TRUE(w.eHome->hasFocus());
    w.Notebook->setCurrentIndex(TfmClient::pgGeneral);
    QApplication::processEvents();
    EXPECT_TRUE(w.eCustomerNo->hasFocus());
    w.AddBtn->click();
    EXPECT_TRUE(w.eLastName->hasFocus());
    QTest::keyClicks(w.eLastName, "Quinn");
    // The key goes to whatever has the focus, so the check covers the tab order of the controls as
    // the user meets it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.eFirstName) << "the first name follows the last";
}

// Client 2 gets rows in the dependent, mirror and note tables, and it stands between two others,
// so both a row left behind and a row too many would be noticed.
TEST_F(ClientScreen, DeletingAClientPurgesItAndItsMirrorRowsOnly)
{
    addClient(1, "Avery", "Al");
    addClient(2, "Brown", "Bo");
    addClient(3, "Cole", "Cy");
    main->dbPELK.execute("INSERT INTO DEPEND (ClientID, DependentID, LastName) VALUES (2, 1, 'Brown')");
    main->dbPELK.execute("INSERT INTO LCLIENT (ClientID, DependentID, LastName) VALUES (2, 1, 'Brown')");
    main->dbPELK.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc) VALUES (2, 0, 'call back')");
    TfmClient &w = open();
    ASSERT_TRUE(w.LocateClient(2));

    // The first question answered No changes nothing.
    messages.answerNext(ui::MsgButton::No);
    // Only one answer is ready, because "No" to the first question ends the matter before the
    // second is asked.
    w.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete Selected. \r\rAre You Sure?");
    EXPECT_EQ(rows("CLIENT"), 3);

    messages.clear();
    messages.answerNext(ui::MsgButton::Yes);
    messages.answerNext(ui::MsgButton::Yes);
    w.DeleteBtn->click();
    ASSERT_GE(messages.count(), 2);
    // The second question names the client as number, dependent and name, so the user can see
    // which one is about to go; the first question is the same for every client.
    EXPECT_EQ(messages.texts()[1],
              "Delete Selected. \r\rThis will purge all data for ID: 2-0  Name: Brown Bo \r\rAre You Sure?");
    EXPECT_EQ(rows("CLIENT"), 2);
    // Counts all mirror rows of client 2, that is its own and the one of its dependent.
    EXPECT_EQ(main->dbPELK.scalar("SELECT COUNT(*) FROM LCLIENT WHERE ClientID = 2").toInt(), 0);
    EXPECT_EQ(main->dbPELK.scalar("SELECT COUNT(*) FROM LCLIENT WHERE ClientID IN (1, 3)").toInt(), 2)
        << "no other client's mirror row goes with it";
    EXPECT_EQ(rows("CNOTE"), 0);
    EXPECT_EQ(rows("DEPEND"), 0);
    // After the deletion the screen stands on the client that follows in name order.
    EXPECT_EQ(shownName(w), "Cole");
}

TEST_F(ClientScreen, FindInNameOrderAsksForLastFirstAndMiddle)
{
    addClient(1, "smith", "Zoe");
    addClient(2, "Smith", "Al");
    addClient(3, "Smyth", "Bo");
    addClient(4, "Adams", "Cy");
    TfmClient &w = open();
    testsupport::whenModal<TfmFindLastName>([](TfmFindLastName *d) {
        d->EditLastName->setText("SMITH");
        d->EditFirstName->setText("B");
        d->OKBtn->click();
    });
    // The order is Adams Cy, Smith Al, smith Zoe, Smyth Bo. "Al" lies before "B", so the first row
    // at or after SMITH, B is Zoe's. The small "s" in the name shown tells it from Al's row.
    w.Find1->trigger();
    EXPECT_EQ(shownName(w), "smith") << "Smith, then the first name at or after B, letter case aside";
    EXPECT_EQ(w.eFirstName->text(), "Zoe");
}

TEST_F(ClientScreen, SoundAlikeSearchGoesToTheChosenClient)
{
    addClient(1, "Adams", "Al");
    // The code is given by hand because addClient() does not work it out. "Smith" has the same
    // code S530, and that is how the search finds this row.
    addClient(2, "Smyth", "Bo", {{"NameMetaCode", "S530"}});
    TfmClient &w = open();
    ASSERT_EQ(shownName(w), "Adams");
    testsupport::whenModal<TfmClientSoundex>([](TfmClientSoundex *d) {
        d->EditSearch->setText("Smith");
        d->ShowBtnClick();
        d->GoToBtn->click();
    });
    w.PhoneticSearch1->trigger();
    EXPECT_EQ(shownName(w), "Smyth");

    // A result whose client is gone meanwhile.
    testsupport::whenModal<TfmClientSoundex>([this](TfmClientSoundex *d) {
        d->EditSearch->setText("Smith");
        d->ShowBtnClick();
        // The client goes after the search has listed it and before it is chosen, so the dialog
        // still offers a number that no longer leads anywhere.
        main->dbPELK.execute("DELETE FROM CLIENT WHERE ClientID = 2");
        d->GoToBtn->click();
    });
    w.TopBtn->click();
    w.PhoneticSearch1->trigger();
    EXPECT_EQ(messages.lastText(), "Invalid Client ID");
}

// As its hint says, the value is typed and searched from the keyboard: Enter searches and keeps
// the dialog open; Enter on the result then goes to it.
TEST_F(ClientScreen, EnterInSoundAlikeSearchSearchesThenGoesToTheResult)
{
    addClient(1, "Adams", "Al");
    addClient(2, "Smyth", "Bo", {{"NameMetaCode", "S530"}});
    TfmClient &w = open();
    ASSERT_EQ(shownName(w), "Adams");
    // Results are carried out of the dialog in these variables. A count of -1 means that the
    // dialog never came up, which is different from 0 for a search that found nothing.
    int listed = -1;
    bool openAfterSearch = false;
    testsupport::whenModal<TfmClientSoundex>([&](TfmClientSoundex *d) {
        QTest::keyClicks(d->EditSearch, "Smith");
        QTest::keyClick(d->EditSearch, Qt::Key_Return);
        listed = d->ResultList->count();
        openAfterSearch = d->isVisible();
        // If the first Enter closed the dialog there is no second step to try; the expectation
        // after the trigger reports it.
        if (!openAfterSearch)
            return;
        EXPECT_EQ(d->focusWidget(), d->ResultList); // the dialog's own focus, active or not
        QTest::keyClick(d->ResultList, Qt::Key_Return);
        // Makes sure that the modal dialog ends even when Enter on the result did not close it,
        // since the trigger below would otherwise never return.
        if (d->isVisible())
            d->reject();
    });
    w.PhoneticSearch1->trigger();
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(openAfterSearch);
    EXPECT_EQ(shownName(w), "Smyth");
}

TEST_F(ClientScreen, ClientListPositionsTheScreenAndOpensOnce)
{
    addClient(1, "Adams", "Al");
    addClient(2, "Baker", "Bo");
    TfmClient &w = open();
    w.ListBtn->click();
    ASSERT_TRUE(w.ListOpen);
    EXPECT_FALSE(w.ListBtn->isEnabled());
    auto *list = main->findChild<TfmClientList *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 2);
    ASSERT_TRUE(list->OnSelect);
    // Calls what the list calls when a row is chosen, with the client and dependent numbers as the
    // key; dependent 0 is the client itself.
    list->OnSelect({2, 0}, false);
    EXPECT_EQ(shownName(w), "Baker");

    // While the client is being typed into, the list does not move it.
    type(w.eFirstName, "Bob");
    // The list respects the same rule as closing: a row being edited must be saved or cancelled
    // before the screen may leave it.
    list->OnSelect({1, 0}, false);
    EXPECT_EQ(messages.lastText(), "Save or Cancel Changes First");
    EXPECT_EQ(w.eFirstName->text(), "Bob");
    w.CancelBtn->click();

    list->close();
    ASSERT_TRUE(shelltest::waitUntil([this] { return main->MdiArea->subWindowList().size() == 1; }));
    // Closing the list resets the flag and the button together, so the list can be opened again.
    EXPECT_FALSE(w.ListOpen);
    EXPECT_TRUE(w.ListBtn->isEnabled());
}

// The list opens on the client the screen shows, and shows the clients as they are after the
// screen adds or deletes one: a deleted client is never left there to be selected.
TEST_F(ClientScreen, ClientListOpensOnTheCurrentClientAndFollowsAddsAndDeletes)
{
    addClient(1, "Adams", "Al");
    addClient(2, "Baker", "Bo");
    addClient(3, "Cole", "Cy");
    setCounter(3);
    TfmClient &w = open();
    ASSERT_TRUE(w.LocateClient(2));
    w.ListBtn->click();
    auto *list = main->findChild<TfmClientList *>();
    ASSERT_NE(list, nullptr);
    QApplication::processEvents();
    // Reads the names as the grid shows them. The column is looked up by its field name, so the
    // test does not depend on the order of the columns.
    auto listed = [list] {
        QStringList names;
        QAbstractItemModel *model = list->DBGrid1->model();
        const int last = list->columnFields().indexOf("LastName");
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, last).data().toString();
        return names;
    };
    EXPECT_EQ(list->DBclient().field("ClientID").asInteger(), 2);
    // Rows count from 0, so Baker, the second by name, is row 1.
    EXPECT_EQ(list->DBGrid1->currentIndex().row(), 1);

    messages.answerNext(ui::MsgButton::Yes);
    messages.answerNext(ui::MsgButton::Yes);
    w.DeleteBtn->click();
    EXPECT_EQ(listed(), (QStringList{"Adams", "Cole"}));
    // Selecting right after the deletion must find a client that exists; a row left over from
    // Baker would lead to the message checked here.
    list->SelectBtn->click();
    EXPECT_NE(messages.lastText(), "Invalid Client ID");

    w.AddBtn->click();
    type(w.eLastName, "Dunn");
    w.SaveBtn->click();
    ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();
    EXPECT_EQ(listed(), (QStringList{"Adams", "Cole", "Dunn"}));
}

TEST_F(ClientScreen, ClientDeletedByAnotherUserWhileTypedIntoIsNotBroughtBack)
{
    addClient(1, "Ash", "");
    addClient(2, "Birch", "");
    TfmClient &w = open();
    ASSERT_TRUE(w.LocateClient(1));
    // The typing starts the edit, so the row disappears while the screen still holds changes for
    // it.
    type(w.eFirstName, "Ann");
    db::Database other;
    other.open(main->dbPELK.fileName());
    other.execute("DELETE FROM CLIENT WHERE ClientID = 1");

    w.SaveBtn->click();
    EXPECT_TRUE(messages.lastText().contains("deleted by another user")) << messages.lastText().toStdString();
    EXPECT_TRUE(w.DBclient.isEditing());
    EXPECT_EQ(w.eFirstName->text(), "Ann");
    // The one row left is Birch. A count of 2 would mean that the save had inserted the deleted
    // client again.
    EXPECT_EQ(rows("CLIENT"), 1);

    w.CancelBtn->click();
    // There is no row of Ash to go back to, so the cancel has to read the table again and show the
    // neighbour.
    EXPECT_EQ(shownName(w), "Birch");
    EXPECT_EQ(rows("CLIENT"), 1);
}

TEST_F(ClientScreen, KeyboardAloneAddsSavesAndFindsClients)
{
    addClient(1, "Whitfield", "Nora");
    setCounter(1);
    TfmClient &w = open();
    // The shortcuts of the screen count only while the focus is inside it, so a field of the
    // screen is chosen first.
    w.eFirstName->setFocus();
    // Alt+A is also the main menu's "&Agent": the screen's "&Add" comes first while it has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(w.DBclient.state(), db::DataSet::State::Insert);
    ASSERT_TRUE(w.eLastName->hasFocus());
    QTest::keyClicks(w.eLastName, "Baxter");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "Carl");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();
    // The counter stood at 1, so the client added by keyboard is number 2.
    EXPECT_EQ(stored("LCLIENT", "SearchName", 2).toString(), "Baxter Carl ");

    testsupport::whenModal<TfmFindLastName>([](TfmFindLastName *d) {
        // The beginning of a name is enough: Baxter lies before "WHIT", and Whitfield is the first
        // name at or after it.
        d->EditLastName->setText("WHIT");
        d->OKBtn->click();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shownName(w), "Whitfield");
}

// Closing while a client is typed into meets a real "Save or Cancel Changes First" box; the
// program's exit question before it may have left no window active. Afterwards Alt+S saves, as
// before the box, and types no "s" into the field.
TEST_F(ClientScreen, AltLettersPressTheBarsButtonsAfterTheSaveOrCancelBox)
{
    addClient(1, "Whitfield", "Nora");
    TfmClient &w = open();
    type(w.eFirstName, "Norah");
    QApplication::processEvents();
    // Brings about the state described above, with no window of the program active when the box
    // comes up.
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(main->isActiveWindow());

    ui::setMessageService(nullptr); // the real box, answered as a user does
    QString said;
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        said = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    auto *frame = qobject_cast<QMdiSubWindow *>(w.parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->close();
    // The scripted messages are put back as soon as the real box is gone, so that a later message
    // cannot wait for a user.
    ui::setMessageService(&messages);
    EXPECT_EQ(said, "Save or Cancel Changes First");
    // Waits at most 2000 milliseconds for the window to become active again. The outcome is left
    // open here; what counts is that Alt+S works afterwards.
    shelltest::waitUntil([this] { return main->isActiveWindow(); }, 2000);

    // Sent to the field itself: a key not taken as a shortcut could end up there as a letter, and
    // the name stored would then not be "Norah".
    QTest::keyClick(w.eFirstName, Qt::Key_S, Qt::AltModifier);
    EXPECT_FALSE(w.DBclient.isEditing());
    EXPECT_EQ(stored("CLIENT", "FirstName", 1).toString(), "Norah");
}

TEST_F(ClientScreen, ClosingRemovesTheFileLastExportedToTheFormsProgram)
{
    addClient(1, "Lane", "");
    main->UserIni->writeString("Directories", "Private", m.dir.file("private"));
    TfmClient &w = open();
    // The path is made from the private directory of the ini file, which is therefore set before
    // the screen opens.
    EXPECT_EQ(w.ExportFilePath(), m.dir.file("private/temp.~ls"));
    // The test puts the file there itself, so closing removes it by its path, whether or not this
    // screen exported it.
    m.dir.write("private/temp.~ls", "<client/>");
    w.CloseBtn->click();
    ASSERT_TRUE(shelltest::waitUntil([this] { return main->MdiArea->subWindowList().isEmpty(); }));
    EXPECT_FALSE(QFile::exists(m.dir.file("private/temp.~ls")));
}

// The lookup-list editor picks a value for the field beside its button.
static void pickFromLookupList(const QString &entry)
{
    // The entry is captured by value because the dialog opens only after this function has
    // returned. Call it before pressing the button that opens the list.
    testsupport::whenModal<TfmLookupEditFromBtn>([entry](TfmLookupEditFromBtn *d) {
        // Only an exact match is chosen. If there is none, the list keeps its own current row and
        // the caller's check of the field shows the difference.
        const QList<QListWidgetItem *> found = d->ListBox1->findItems(entry, Qt::MatchExactly);
        if (!found.isEmpty())
            d->ListBox1->setCurrentItem(found.first());
        d->SelectBtn->click();
    });
}

TEST_F(ClientScreen, LookupButtonsFillTagsAndAgent)
{
    addClient(15, "Ford", "", {{"Tag", "GOLD"}});
    // The second tag is 37 characters long. Added to "GOLD,VIP" with a comma it would make 8 + 1 +
    // 37 = 46, more than the field takes.
    main->dbPELK.execute("INSERT INTO TAGS (Name) VALUES ('VIP'), ('A123456789012345678901234567890123456')");
    main->dbPELK.execute("INSERT INTO COMAGENT (Name, AgentNo) VALUES ('Ann Agent', 'A1')");
    TfmClient &w = open();
    ASSERT_EQ(w.DBclient.state(), db::DataSet::State::Browse);

    pickFromLookupList("VIP");
    w.TagBtn->click();
    EXPECT_TRUE(w.DBclient.isEditing()) << "a value picked puts the row into edit";
    // A picked tag is added after a comma to those already there; an agent picked further down
    // fills the agent field.
    EXPECT_EQ(w.eTag->text(), "GOLD,VIP");

    // A tag that would not fit whole is not cut off silently.
    pickFromLookupList("A123456789012345678901234567890123456");
    w.TagBtn->click();
    EXPECT_EQ(w.eTag->text(), "GOLD,VIP");
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Warning);

    pickFromLookupList("Ann Agent");
    w.AgentBtn->click();
    EXPECT_EQ(w.cbAgentName->currentText(), "Ann Agent");
    w.SaveBtn->click();
    ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();
    EXPECT_EQ(stored("LCLIENT", "Tag", 15).toString(), "GOLD,VIP");
    EXPECT_EQ(stored("LCLIENT", "AgentName", 15).toString(), "Ann Agent");
    EXPECT_TRUE(w.CompanyBtn->isHidden());
}

TEST_F(ClientScreen, TableMissingFromAnOlderFileIsReportedAndClientsStillWork)
{
    addClient(16, "Gale", "");
    main->dbPELK.execute("DROP TABLE COMAGENT");
    // Run directly and not through open(), which accepts no message while the screen opens.
    main->runCommand(main->ClientsEdit);
    ASSERT_NE(fmClient, nullptr);
    TfmClient &w = *fmClient;
    EXPECT_TRUE(messages.lastText().contains("COMAGENT")) << messages.lastText().toStdString();
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    // The error about one table must not stop the clients from being shown, edited and stored.
    EXPECT_EQ(shownName(w), "Gale");
    type(w.eCity, "Lyon");
    w.SaveBtn->click();
    EXPECT_EQ(stored("LCLIENT", "City", 16).toString(), "Lyon");
}

TEST_F(ClientScreen, EachFieldStoresWhatItsEntryRuleMakesOfTheTyping)
{
    addClient(17, "Moreno", "Luz", {{"PreferredPhoneName", "Office"}});
    TfmClient &w = open();
    // One row for each field: what is typed, what the table then holds, and what the control shows
    // once the caret has left. The last two differ where the screen adds decoration, as with "180"
    // and "180 lbs.".
    struct Case
    {
        const char *column;
        QLineEdit *edit;
        const char *typed;
        const char *stored;
        const char *shown; // once the caret has left
    };
    // "0042" must keep its leading zeros, which a number would lose. The ZIPCODE table has no row
    // for 30301 here, so leaving the zip code does not disturb the state typed before it.
    const Case general[] = {
        {"MI", w.eMI, "q", "Q", "Q"},
        {"State", w.eState, "ga", "GA", "GA"},
        {"ZipCode", w.eZipCode, "30301", "30301", "30301"},
        {"PlusFour", w.ePlusFour, "0042", "0042", "0042"},
        {"SSN", w.eSSN, "123456789", "123-45-6789", "123-45-6789"},
        {"Tag", w.eTag, "vip,gold", "VIP,GOLD", "VIP,GOLD"},
        {"OfficeExt", w.eOfficeExt, "x12", "X12", "X12"},
    };
    // Dashes, feet and inches become part of the stored value, while the dollar sign, the
    // thousands comma and "lbs." are for display only: "$1,234.50" is stored as 1234.5.
    const Case more[] = {
        {"Office", w.eOffice, "4045550101", "404-555-0101", "404-555-0101"},
        {"Astate", w.eAstate, "fl", "FL", "FL"},
        {"AzipCode", w.eAzipCode, "33101", "33101", "33101"},
        {"AplusFour", w.eAplusFour, "0001", "0001", "0001"},
        {"Height", w.eHeight, "511", "5'11\"", "5'11\""},
        {"Weight", w.eWeight, "180", "180", "180 lbs."},
        // Typed key by key: "$", "-" and "1," are numbers on their way, not errors.
        {"GrossIncome", w.eGrossIncome, "$1,234.50", "1234.5", "$1,234.50"},
        {"Anniversary", w.eAnniversary, "6/1/1985", "1985-06-01", "Jun 1, 1985"},
    };
    // The caret has to leave the field before the text is compared, because the display form is
    // made on leaving. On a mismatch the column name tells which case it was.
    auto enter = [&](const Case &c, QWidget *next) {
        type(c.edit, c.typed);
        leave(c.edit, next);
        EXPECT_EQ(c.edit->text(), c.shown) << c.column;
    };
    for (const Case &c : general)
        enter(c, w.eCounty);
    choose(w.cbStatus, "Inactive");
    choose(w.cbSex, "F");
    w.Notebook->setCurrentIndex(TfmClient::pgMore);
    for (const Case &c : more)
        enter(c, w.eOccupation);
    choose(w.cbSmoker, "Smoker");
    w.cbBestCallTime->setFocus();
    w.cbBestCallTime->lineEdit()->selectAll();
    // "Right after the" is 5 + 1 + 5 + 1 + 3 = 15 characters, so everything typed from the next
    // blank on is refused key by key.
    QTest::keyClicks(w.cbBestCallTime->lineEdit(), "Right after the evening news");
    EXPECT_EQ(w.cbBestCallTime->currentText(), "Right after the") << "the column holds 15 characters";
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();

    w.SaveBtn->click();
    ASSERT_FALSE(w.DBclient.isEditing()) << messages.lastText().toStdString();
    // The lists store codes and not their texts: "Inactive" as I, and "Smoker" as 1 in the
    // StateCode column. The preferred number follows the office number typed above, because the
    // client was made with "Office" as its preferred telephone.
    QList<std::pair<QString, QString>> expected = {
        {"Status", "I"}, {"Sex", "F"}, {"StateCode", "1"}, {"BestCallTime", "Right after the"},
        {"PreferredPhone", "404-555-0101"},
    };
    for (const Case &c : general)
        expected.append({QString(c.column), QString(c.stored)});
    for (const Case &c : more)
        expected.append({QString(c.column), QString(c.stored)});
    // All fields were saved at once, so the check also shows that no field disturbed another, in
    // the client row or in its mirror.
    for (const auto &[column, value] : expected) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(stored("CLIENT", column, 17).toString(), value);
        EXPECT_EQ(stored("LCLIENT", column, 17).toString(), value);
    }

    // A negative amount typed sign first.
    type(w.eGrossIncome, "-5");
    leave(w.eGrossIncome, w.eOccupation);
    EXPECT_EQ(w.eGrossIncome->text(), "-$5.00");
    w.SaveBtn->click();
    // The sign and the amount are stored as -5; the dollar sign and the cents exist only on
    // screen.
    EXPECT_EQ(stored("CLIENT", "GrossIncome", 17).toString(), "-5");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

// The screen needs its context only: a test (or a tool) makes one with its own connection and
// configuration file, and no main window exists.
TEST(ClientScreenOnItsOwn, WorksOnAContextWithoutAMainWindow)
{
    // Whatever other tests left behind, this one has no main window.
    const QScopedValueRollback<TfmMain *> noMainWindow(fmMain, nullptr);
    testsupport::TempDir dir;
    testsupport::ScriptedMessages messages;
    os::FixedClock clock{Now};
    // Declared before the context, which only gets a pointer to it, so the registry is destroyed
    // after the context.
    config::Registry registry(dir.file("registry.ini"));
    AppContext ctx(dir.path());
    ctx.setRegistry(&registry);
    ctx.UserIni = std::make_unique<config::IniFile>(dir.file("PELKW.INI"));
    ctx.dbPELK.setDatabaseFileName(dir.file("pelk.abs"));
    ctx.dbPELK.createDatabase();
    CreateClientDataTables(ctx.dbPELK);
    // The helpers of the fixture are not available here, so the client and its mirror row are
    // written directly.
    for (const char *table : {"CLIENT", "LCLIENT"})
        ctx.dbPELK.execute(QString("INSERT INTO %1 (ClientID, DependentID, LastName, FirstName, SearchName) "
                                   "VALUES (7, 0, 'Jones', 'Ted', 'Jones Ted ')")
                               .arg(table));

    auto *w = new TfmClient(ctx);
    // The window deletes itself after closing, so nothing here deletes it, and w must not be used
    // once the close has been carried out.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->eLastName->text(), "Jones");
    w->eLastName->setFocus();
    w->eLastName->selectAll();
    QTest::keyClicks(w->eLastName, "Johnson");
    w->SaveBtn->click();
    EXPECT_FALSE(w->DBclient.isEditing()) << messages.lastText().toStdString();
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT LastName FROM CLIENT WHERE ClientID = 7").toString(), "Johnson");
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT LastName FROM LCLIENT WHERE ClientID = 7").toString(), "Johnson");

    // The client list opens beside it as a window of its own.
    w->ListBtn->click();
    QApplication::processEvents();
    EXPECT_TRUE(w->ListOpen);
    TfmClientList *list = nullptr;
    // With no main window to be a child of, the list has to be found among the top-level windows;
    // the first one of its type is kept.
    for (QWidget *top : QApplication::topLevelWidgets())
        list = list ? list : qobject_cast<TfmClientList *>(top);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    list->close();
    // Qt carries out deleteLater() when control returns to an event loop, and this test runs none.
    // The pending deletions are therefore sent by hand before their effects are checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->ListOpen);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fmClient, nullptr);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

// The activity commands act on the client the screen shows: item 2 has to start a to-do for client
// 5, and the history has to open for that same client.
TEST_F(ClientScreen, ActivityMenuAddsAnActivityAndOpensTheClientsList)
{
    os::FixedClock clock(Now);
    addClient(5, "Baker", "Liz");
    TfmClient &screen = open();
    ASSERT_NE(screen.ActivityMenu, nullptr);
    EXPECT_TRUE(screen.ActivityMenu->isEnabled());
    // No support marker file: no support type.
    EXPECT_FALSE(screen.NewActivityItems[3]->isVisible());

    testsupport::whenModal<TfmActivityEdit>([](TfmActivityEdit *d) {
        // The menu item sets the type beforehand. The list has three types because the support
        // type is left out of it, just as its menu item is hidden.
        EXPECT_EQ(d->TypeList->currentText(), "To-Do");
        EXPECT_EQ(d->TypeList->count(), 3);
        d->DescriptionList->setEditText("Send forms");
        d->SaveBtn->click();
    });
    screen.NewActivityItems[2]->trigger();
    EXPECT_EQ(main->dbPELK.scalar("SELECT count(*) FROM ACTIVITY WHERE ClientID = 5 AND DependentID = 0 AND AType = 2").toInt(), 1);

    testsupport::whenModal<TfmClientActivity>([](TfmClientActivity *list) {
        EXPECT_EQ(list->ClientID, 5);
        EXPECT_EQ(list->DependentID, 0);
        // The one row is the activity saved through the dialog just before.
        EXPECT_EQ(list->Model->rowCount(), 1);
        list->CloseBtn->click();
    });
    screen.ActivityHistory1->trigger();

    // The tool panel's drop-down gives the same commands; none of them while the row is edited.
    ASSERT_NE(screen.ViewActivitySBtn->menu(), nullptr);
    EXPECT_EQ(screen.ViewActivitySBtn->menu()->actions().first()->text(), "&View History");
    // The edit is started on the table and not by typing, so the menu and the button must follow
    // the state of the table itself.
    screen.DBclient.edit();
    QApplication::processEvents();
    EXPECT_FALSE(screen.ActivityMenu->isEnabled());
    EXPECT_FALSE(screen.ViewActivitySBtn->isEnabled());
    screen.DBclient.cancel();
}

TEST_F(ClientScreen, DialPreferredPhoneOffersTheDialStringOfTheClientsTelephone)
{
    addClient(6, "Carr", "Jo", {{"PreferredPhone", "212-555-1234"}});
    // The device is a path in the test's own directory where nothing exists, so opening the port
    // fails on any machine and no real modem is reached.
    main->UserIni->writeString("Dialer Settings", "COM1 Device", m.dir.file("no-modem"));
    TfmClient &screen = open();
    ASSERT_NE(screen.DialPreferredPhone1, nullptr);
    EXPECT_EQ(screen.DialPreferredPhone1->shortcut(), QKeySequence("Ctrl+D"));
    // The number offered is the client's stored preferred telephone with "1-" put before it; the
    // dialog is then cancelled.
    testsupport::whenModal<TDialerForm>([](TDialerForm *d) {
        EXPECT_EQ(d->EditNumber->text(), "1-212-555-1234"); // no area code set: long distance
        d->CancelBtn->click();
    });
    screen.DialSBtn->click();
    EXPECT_EQ(messages.lastText(), "Unable to open COM Port");
}
