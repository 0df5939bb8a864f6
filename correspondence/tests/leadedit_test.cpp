// The mass-mailing list editor as a user drives it: lists made, opened and deleted, records typed
// and stored, the tag filter, records turned into new clients, the export, dialling and the web
// pages; then the list tables and the client tables are read.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include "clients/dialerform.h"
#include "clients/fmfindlastname.h"
#include "correspondence/fmdbopen.h"
#include "correspondence/fmleadedit.h"
#include "correspondence/massmaillists.h"
#include "correspondence/massmailrecords.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "platform/ui/datacontrols.h"
#include "shell/core/fmclientphonelist.h"
#include "shell/core/fmlookupeditfrombtn.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// The moment every test here runs at. Ages, change stamps and note titles are derived from it, so
// moving it changes their expected values.
const QDateTime Now(QDate(2026, 3, 15), QTime(9, 30, 0));

// Gives each test its own databases, scripted message answers and a fixed clock. The window under
// test is reached later through the global fmLeadEdit, so a test has one window open at a time and
// closes it with closeWindow() before opening the next.
class LeadEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws.ctx.dbMM.create(ws.dir.file(QStringLiteral("mm.abs")), 8192);
        ws.ctx.UserIni->writeString("Directories", "Document", ws.dir.path());
        // The counter row has to exist, because the tests set the last number with an UPDATE,
        // which changes nothing in an empty table. With 0 here, the first client gets number 1.
        ws.ctx.dbPELK.execute("INSERT INTO CLIENTID (LastClientID) VALUES (0)");
    }
    // Runs before the fixture's fields are destroyed, so the window goes while its databases and
    // clock still exist. After closeWindow() the pointer is already null and nothing is left to
    // do.
    void TearDown() override
    {
        if (fmLeadEdit) {
            // An edit a failed or short test left open is given up first, so the window is not
            // deleted in the middle of it.
            if (fmLeadEdit->DBlist.isActive() && fmLeadEdit->DBlist.isEditing())
                fmLeadEdit->DBlist.cancel();
            delete fmLeadEdit;
        }
    }

    // A result of 0 means the table was made. A failed assertion leaves only this helper, so the
    // test itself carries on.
    void makeList(const QString &name) { ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, name), 0); }
    void addRecord(const QString &list, const QVariantMap &values) { corrtest::Workstation::addRow(ws.ctx.dbMM, list, values); }

    // Shows a window and lets pending events run before a test looks at it. No list is named here:
    // a list remembered from an earlier window may already be open on return. The window is freed
    // by closeWindow() or TearDown().
    TfmLeadEdit &open()
    {
        auto *w = new TfmLeadEdit(ws.ctx);
        // Addresses are collected instead of being handed to a browser, in the order the commands
        // ask for them.
        w->OpenUrl = [this](const QUrl &url) { opened << url; };
        w->resize(1000, 700);
        w->show();
        QApplication::processEvents();
        return *w;
    }
    TfmLeadEdit &openOn(const QString &list)
    {
        TfmLeadEdit &w = open();
        // An expectation, not an assertion: gtest's fatal assertions return without a value, and
        // this function has to return a reference.
        EXPECT_TRUE(w.OpenList(list));
        return w;
    }
    void closeWindow(TfmLeadEdit &w)
    {
        w.close();
        // The window goes away some time after close(), so events are run until the global pointer
        // is null. The caller's reference is dangling from then on.
        ASSERT_TRUE(QTest::qWaitFor([] { return fmLeadEdit == nullptr; }, 10000));
    }

    // Replaces the text by key presses, as a user would, so that the edit reacts as it does to
    // typing and not to a value set by code. An empty text sends no keys and leaves the old value.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Moves the focus on, which makes the edit just typed in run its leaving rules, such as
    // filling the greeting or looking up the zip code.
    static void leave(QWidget *next)
    {
        next->setFocus();
        QApplication::processEvents();
    }
    // Reads the database directly, so a check shows what was stored and not just what the window
    // displays.
    QVariant scalar(db::Database &db, const QString &sql, const QVariantMap &params = {}) { return db.scalar(sql, params); }
    QStringList lastNames(const QString &list)
    {
        db::Query q(ws.ctx.dbMM, QStringLiteral("SELECT LastName FROM %1 ORDER BY ClientID").arg(db::quoteIdentifier(list)));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    // Client numbers rise as clients are added, so this order is the order of creation. Trailing
    // blanks in a search name are kept.
    QStringList clientNames()
    {
        db::Query q(ws.ctx.dbPELK, QStringLiteral("SELECT SearchName FROM CLIENT ORDER BY ClientID"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
    os::FixedClock clock{Now};
    QList<QUrl> opened;
};

} // namespace

// ---- the tag filter --------------------------------------------------------------------------

// The list view's filter (a statement over the table) lets through exactly the records the
// comma-list rule does.
TEST_F(LeadEdit, TagFilterOfTheListViewIsTheCommaListRule)
{
    makeList("Tags");
    // The entries 1000 and AXB are here because a LIKE pattern would take % and _ as wildcards and
    // let them match 10% and A_B. GOLDEN tests that a tag is compared whole, and the lower-case
    // gold that case does not matter.
    const QStringList tags = {"VIP,GOLD", "gold", "GOLDEN", "", "VIP", "SILVER,VIP", "10%", "1000", "A_B", "AXB",
                              "X,,GOLD", "GOLD ,SILVER"};
    for (const QString &t : tags)
        addRecord("Tags", {{"LastName", t.isEmpty() ? QStringLiteral("none") : t}, {"Tag", t}});
    // This record has no tag value at all, as opposed to the empty text stored for the one named
    // none. The filter statement has to treat both as the rule does.
    addRecord("Tags", {{"LastName", "null"}});
    struct Case
    {
        const char *include;
        const char *exclude;
    };
    const Case cases[] = {{"GOLD", ""},  {"", "VIP"},      {"GOLD", "VIP"},    {"10%", ""}, {"A_B", ""},
                          {"VIP,SILVER", ""}, {" ", " "}, {"gold", "silver"}, {"", "GOLD,10%"}, {",", ""}};
    db::Table list(ws.ctx.dbMM, "Tags");
    list.open();
    for (const Case &c : cases) {
        // Names the include and exclude texts in a failure, since one comparison serves all the
        // cases.
        SCOPED_TRACE(std::string(c.include) + " / " + c.exclude);
        QVariantMap params;
        list.setFilter(ListTagFilterExpression(c.include, c.exclude, params), params,
                       {.caseInsensitive = true, .noPartialCompare = true});
        QStringList shown;
        for (list.first(); !list.eof(); list.next())
            shown << list.field("LastName").asString();
        // The expected names are built in the order the records were added, with the untagged one
        // last, so the walk through the table has to return them in that order too.
        QStringList expected;
        for (const QString &t : tags)
            if (PassesListTagFilter(t, c.include, c.exclude))
                expected << (t.isEmpty() ? QStringLiteral("none") : t);
        if (PassesListTagFilter(QString(), c.include, c.exclude))
            expected << "null";
        EXPECT_EQ(shown, expected);
    }
}

TEST(ListTagFilter, AnyIncludedTagLetsARecordInAndAnyExcludedOneKeepsItOut)
{
    EXPECT_TRUE(PassesListTagFilter("VIP,GOLD", "GOLD", ""));
    EXPECT_TRUE(PassesListTagFilter("VIP,GOLD", "SILVER,gold", ""));
    // Tags are compared whole: GOLD is only the beginning of GOLDEN.
    EXPECT_FALSE(PassesListTagFilter("GOLDEN", "GOLD", ""));
    // Exclusion wins: GOLD would let the record in, but VIP keeps it out.
    EXPECT_FALSE(PassesListTagFilter("VIP,GOLD", "GOLD", "VIP"));
    // A record without tags passes when only an exclusion is set, and fails as soon as some tag is
    // asked for.
    EXPECT_TRUE(PassesListTagFilter("", "", "VIP"));
    EXPECT_FALSE(PassesListTagFilter("", "GOLD", ""));
    // An include text of blanks counts as no condition.
    EXPECT_TRUE(PassesListTagFilter("ANY", "  ", ""));
}

// ---- lists -----------------------------------------------------------------------------------

TEST_F(LeadEdit, NewListIsMadeOpenedAndStartsANewRecord)
{
    TfmLeadEdit &w = open();
    EXPECT_EQ(w.windowTitle(), "Mass Mailing Information");
    // The name has to be scripted before the command runs, because the command asks for it at
    // once.
    messages.answerNextInput(QStringLiteral("Prospects 2026"));
    w.New1->trigger();
    ASSERT_TRUE(w.listOpen()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(w.windowTitle(), "Mass Mailing Information - Prospects 2026");
    EXPECT_EQ(w.DBlist.state(), db::DataSet::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), w.eLastName);

    type(w.eLastName, "Abbott");
    type(w.eFirstName, "Ann");
    // Leaving the first name is what fills the greeting that is checked after the save.
    leave(w.eCompany);
    type(w.eCompany, "Acme Tools");
    w.SaveBtn->click();
    EXPECT_FALSE(w.DBlist.isEditing()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(scalar(ws.ctx.dbMM, "SELECT Greeting FROM \"Prospects 2026\"").toString(), "Ann");
    // The codes follow Soundex: Abbott keeps A, its double b gives 1 and its double t gives 3,
    // padded to A130. Acme Tools gives c = 2, m = 5 and T = 3, so A253.
    EXPECT_EQ(scalar(ws.ctx.dbMM, "SELECT NameMetaCode FROM \"Prospects 2026\"").toString(), "A130");
    EXPECT_EQ(scalar(ws.ctx.dbMM, "SELECT CompanyMetaCode FROM \"Prospects 2026\"").toString(), "A253");
    EXPECT_EQ(w.eRecordID->text(), "1");

    w.CloseSBtn->click();
    EXPECT_FALSE(w.listOpen());
    EXPECT_EQ(w.windowTitle(), "Mass Mailing Information");
}

TEST_F(LeadEdit, CommandsOnTheListSayWhatToDoFirstWhileNoneIsOpen)
{
    TfmLeadEdit &w = open();
    for (QPushButton *b : {w.AddBtn, w.DeleteBtn, w.NextBtn, w.FindBtn, w.ClientBtn}) {
        // Each command gives the same text, so the earlier message is cleared first; otherwise a
        // silent button would pass on its predecessor's message.
        messages.clear();
        b->click();
        EXPECT_EQ(messages.lastText(), "Choose File | Open or New From Menu") << b->text().toStdString();
    }
    for (QAction *a : {w.CopyAsNewClients1, w.Import1, w.Export1, w.RouteMap1, w.FindAddress1}) {
        messages.clear();
        a->trigger();
        EXPECT_EQ(messages.lastText(), "Choose File | Open or New From Menu") << a->text().toStdString();
    }
    messages.clear();
    w.Notebook->setCurrentIndex(TfmLeadEdit::pgListView);
    // The change of page is refused and the notebook goes back to the general page.
    EXPECT_EQ(w.Notebook->currentIndex(), TfmLeadEdit::pgGeneral);
    EXPECT_EQ(messages.lastText(), "Choose File | Open or New From Menu");
}

TEST_F(LeadEdit, DeletingTheOpenListClosesItFirst)
{
    makeList("Old Leads");
    makeList("Keep");
    TfmLeadEdit &w = openOn("Old Leads");
    // Picks the list in the dialog that the delete command opens, so it is queued before the
    // command is triggered.
    testsupport::whenModal<TfmDBOpen>([](TfmDBOpen *d) {
        d->FileNameList->setCurrentItem(d->FileNameList->findItems("Old Leads", Qt::MatchExactly).first());
        d->OKBtn->click();
    });
    w.Delete1->trigger();
    // Deleting raises neither an error nor a question once the list has been chosen.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_FALSE(w.listOpen());
    EXPECT_EQ(w.windowTitle(), "Mass Mailing Information");
    EXPECT_EQ(ws.ctx.dbMM.tableNames(), QStringList{"Keep"});
}

TEST_F(LeadEdit, ReopeningTheWindowReopensItsListInTheSameOrder)
{
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Zeta"}, {"ZipCode", "10001"}});
    addRecord("Leads", {{"LastName", "Alpha"}, {"ZipCode", "90001"}});
    {
        TfmLeadEdit &w = openOn("Leads");
        // The two orders disagree on purpose: by zip code Zeta (10001) comes first, by name Alpha
        // does. The record shown first therefore tells which order is in force.
        w.SortByClick(soZipCode);
        w.DBlist.first();
        EXPECT_EQ(w.eLastName->text(), "Zeta");
        closeWindow(w);
    }
    // Nothing is opened by name here; the list and its order come from what the previous window
    // left behind.
    TfmLeadEdit &w = open();
    ASSERT_TRUE(w.listOpen());
    EXPECT_EQ(w.listName(), "Leads");
    EXPECT_EQ(w.sortOrder(), soZipCode);
    EXPECT_TRUE(w.SortMenuItems[soZipCode]->isChecked());
    EXPECT_EQ(w.SortSBtn->text(), "Zip Code");
    EXPECT_EQ(w.eLastName->text(), "Zeta");
    w.SortByClick(soName);
    w.DBlist.first();
    EXPECT_EQ(w.eLastName->text(), "Alpha");
    closeWindow(w);

    // A list dropped meanwhile is not there to reopen.
    ASSERT_EQ(DropMassMailTable(ws.ctx.dbMM, "Leads"), 0);
    // The window still opens without its list and only reports that it could not be reopened.
    TfmLeadEdit &again = open();
    EXPECT_FALSE(again.listOpen());
    EXPECT_EQ(messages.lastText(), "Unable To Open Previous File");
}

// ---- records ---------------------------------------------------------------------------------

TEST_F(LeadEdit, GreetingComesFromTheFirstNameOfANewRecordOnly)
{
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Baker"}, {"FirstName", "Robert"}, {"Greeting", "Bob"}});
    TfmLeadEdit &w = openOn("Leads");
    type(w.eFirstName, "Roberto");
    leave(w.eCompany);
    // The stored greeting stays, although the first name has changed from Robert to Roberto.
    EXPECT_EQ(w.eGreeting->text(), "Bob");
    w.SaveBtn->click();
    w.AddBtn->click();
    type(w.eFirstName, "Carla");
    leave(w.eCompany);
    EXPECT_EQ(w.eGreeting->text(), "Carla");
    // Gives up the unfinished new record; only its greeting was of interest.
    w.CancelBtn->click();
}

TEST_F(LeadEdit, ZipCodeFoundInTheTableSetsCityAndState)
{
    // The only zip code the lookup can find, so 99999 below is an unknown one.
    ws.ctx.dbPELK.execute("INSERT INTO ZIPCODE (ZipCode, City, State) VALUES ('30301', 'Atlanta', 'GA')");
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Cole"}, {"City", "Macon"}, {"State", "GA"}, {"ZipCode", "31201"}});
    TfmLeadEdit &w = openOn("Leads");
    type(w.eZipCode, "99999");
    leave(w.eCity);
    // An unknown code leaves the city as it was instead of clearing it.
    EXPECT_EQ(w.eCity->text(), "Macon");
    type(w.eZipCode, "30301");
    leave(w.eCity);
    EXPECT_EQ(w.eCity->text(), "Atlanta");
    EXPECT_EQ(w.eState->text(), "GA");
    w.SaveBtn->click();
    EXPECT_EQ(scalar(ws.ctx.dbMM, "SELECT City FROM Leads").toString(), "Atlanta");
}

TEST_F(LeadEdit, TagButtonAppendsTheChosenTag)
{
    ws.addRow("TAGS", {{"Name", "GOLD"}});
    ws.addRow("TAGS", {{"Name", "VIP"}});
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Dunn"}, {"Tag", "VIP"}});
    TfmLeadEdit &w = openOn("Leads");
    testsupport::whenModal<TfmLookupEditFromBtn>([](TfmLookupEditFromBtn *d) {
        d->ListBox1->setCurrentItem(d->ListBox1->findItems("GOLD", Qt::MatchExactly).first());
        d->SelectBtn->click();
    });
    w.TagBtn->click();
    // Choosing a tag changes the record only in the window; it reaches the table with the save
    // below.
    EXPECT_TRUE(w.DBlist.isEditing());
    // The new tag goes after a bare comma, the form the tag filter splits.
    EXPECT_EQ(w.eTag->text(), "VIP,GOLD");
    w.SaveBtn->click();
    EXPECT_EQ(scalar(ws.ctx.dbMM, "SELECT Tag FROM Leads").toString(), "VIP,GOLD");
}

TEST_F(LeadEdit, FindGoesToTheNearestRecordOfTheOrderInForce)
{
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Adams"}, {"Company", "Zenith"}, {"ZipCode", "30000"}});
    addRecord("Leads", {{"LastName", "Moore"}, {"Company", "Baxter"}, {"ZipCode", "10000"}});
    addRecord("Leads", {{"LastName", "Young"}, {"Company", "Delta"}, {"ZipCode", "20000"}});
    TfmLeadEdit &w = openOn("Leads");
    w.SortByClick(soCompany);
    messages.answerNextInput(QStringLiteral("c"));
    w.FindBtn->click();
    // By company the order is Baxter, Delta, Zenith. Nothing starts with c, so the search stops at
    // the next one after it, Delta, which is Young's record.
    EXPECT_EQ(w.eLastName->text(), "Young");
    EXPECT_EQ(messages.inputsShown().last().prompt, "Enter Company Name");

    w.SortByClick(soRecordID);
    messages.answerNextInput(QStringLiteral("2"));
    w.FindBtn->click();
    EXPECT_EQ(w.eLastName->text(), "Moore");

    w.SortByClick(soName);
    // In name order the search uses its own dialog instead of the plain prompt. MI falls between
    // Adams and Moore, so Moore is the nearest.
    testsupport::whenModal<TfmFindLastName>([](TfmFindLastName *d) {
        d->EditLastName->setText("MI");
        d->OKBtn->click();
    });
    w.FindBtn->click();
    EXPECT_EQ(w.eLastName->text(), "Moore");
}

TEST_F(LeadEdit, ListViewShowsTheSortColumnsFirstAndSearchesAsTheValueIsTyped)
{
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Adams"}, {"ZipCode", "30000"}, {"DOB", QDate(1960, 3, 15)}});
    addRecord("Leads", {{"LastName", "Moore"}, {"ZipCode", "10000"}});
    TfmLeadEdit &w = openOn("Leads");
    w.SortByClick(soZipCode);
    w.Notebook->setCurrentIndex(TfmLeadEdit::pgListView);
    ASSERT_EQ(w.Notebook->currentIndex(), TfmLeadEdit::pgListView);
    EXPECT_FALSE(w.ButtonBar->isVisible());
    QAbstractItemModel *model = w.ListGrid->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    // The columns of the zip code order come first, followed by the record number.
    EXPECT_EQ(titles.mid(0, 3), (QStringList{"Zip Code", "+Four", "Record ID"}));
    EXPECT_TRUE(titles.contains("Age"));
    EXPECT_FALSE(titles.contains("Comments"));
    // Row 1 in zip code order is Adams (30000), after Moore (10000). Born on 15 March 1960, he
    // turns 66 on the very day the clock shows.
    EXPECT_EQ(model->index(1, titles.indexOf("Age")).data().toString(), "66");

    type(w.SearchValue, "2");
    // The search moves with each key: no zip code starts with 2, so it lands on the next higher
    // one, 30000.
    EXPECT_EQ(w.DBlist.field("LastName").asString(), "Adams");
    w.SortByClick(soRecordID);
    type(w.SearchValue, "x");
    // Record numbers are numeric, so a letter is not kept in the search box.
    EXPECT_TRUE(w.SearchValue->text().isEmpty());

    // Nothing is typed into a record while the list view shows.
    w.Notebook->setCurrentIndex(TfmLeadEdit::pgGeneral);
    type(w.eLastName, "Adamson");
    messages.clear();
    w.Notebook->setCurrentIndex(TfmLeadEdit::pgListView);
    EXPECT_EQ(w.Notebook->currentIndex(), TfmLeadEdit::pgGeneral);
    EXPECT_EQ(messages.lastText(), "Save or Cancel Changes First");
    w.CancelBtn->click();
}

// ---- new clients -----------------------------------------------------------------------------

TEST_F(LeadEdit, RecordBecomesAClientWithItsMirrorRowAndNote)
{
    // The counter holds the last number given out, so the new client has to get 501.
    ws.ctx.dbPELK.execute("UPDATE CLIENTID SET LastClientID = 500");
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Evans"},       {"FirstName", "Eve"},        {"MI", "Q"},
                        {"Title", "Ms."},            {"Greeting", "Evie"},        {"Company", "Evans Co"},
                        {"Address1", "1 Elm St"},    {"Address2", "Suite 2"},     {"City", "Dayton"},
                        {"State", "OH"},             {"ZipCode", "45402"},        {"PlusFour", "1234"},
                        {"PhoneHome", "937-555-0100"}, {"PhoneOffice", "937-555-0101"}, {"PhoneFax", "937-555-0102"},
                        {"Email", "eve@example.com"}, {"DOB", QDate(1970, 5, 6)}, {"SSN", "123-45-6789"},
                        {"Tag", "VIP"},              {"Comments", "<p>Met at the fair</p>"}});
    TfmLeadEdit &w = openOn("Leads");
    messages.answerNext(ui::MsgButton::Yes);
    w.ClientBtn->click();
    EXPECT_EQ(messages.lastText(), "New Client Added: CLIENTID = 501");

    db::Query c(ws.ctx.dbPELK, "SELECT * FROM CLIENT WHERE ClientID = 501");
    c.open();
    ASSERT_FALSE(c.isEmpty());
    // Most values are carried over, some under other column names, such as PhoneHome to Home. The
    // rest are derived: the search name joins last name, first name and initial, the home number
    // becomes the preferred one, and both codes of Evans are E152.
    const std::pair<const char *, const char *> expected[] = {
        {"DependentID", "0"},      {"LastName", "Evans"},        {"FirstName", "Eve"},          {"MI", "Q"},
        {"Title", "Ms."},          {"Greeting", "Evie"},         {"Company", "Evans Co"},       {"Address1", "1 Elm St"},
        {"Address2", "Suite 2"},   {"City", "Dayton"},           {"State", "OH"},               {"ZipCode", "45402"},
        {"PlusFour", "1234"},      {"Home", "937-555-0100"},     {"Office", "937-555-0101"},    {"Fax", "937-555-0102"},
        {"Email", "eve@example.com"}, {"SSN", "123-45-6789"},    {"Tag", "VIP"},                {"PreferredPhone", "937-555-0100"},
        {"PreferredPhoneName", "Home"}, {"SearchName", "Evans Eve Q"}, {"NameMetaCode", "E152"}, {"CompanyMetaCode", "E152"},
        {"Status", "A"},           {"EnableGroup", "0"},         {"ReportCompany", "0"},        {"PrintAltAddress", "0"},
    };
    // The stored values are compared as text, so numbers and texts share one table; the two date
    // columns are checked separately by their own types.
    for (const auto &[field, value] : expected)
        EXPECT_EQ(c.field(field).storedValue().toString(), QString::fromLatin1(value)) << field;
    EXPECT_EQ(c.field("DOB").asDate(), QDate(1970, 5, 6));
    EXPECT_EQ(c.field("LastChanged").asDateTime(), Now);
    // The same person has to be present in the mirror table under the same number, with dependent
    // 0.
    EXPECT_EQ(scalar(ws.ctx.dbPELK, "SELECT LastName FROM LCLIENT WHERE ClientID = 501 AND DependentID = 0").toString(), "Evans");
    EXPECT_EQ(scalar(ws.ctx.dbPELK, "SELECT NoteText FROM CNOTE WHERE ClientID = 501").toString(), "<p>Met at the fair</p>");
    // The note is titled with the time of the copy, formatted by the same function the check uses,
    // so the test does not depend on the date format in force.
    EXPECT_EQ(scalar(ws.ctx.dbPELK, "SELECT NoteDesc FROM CNOTE WHERE ClientID = 501").toString(),
              os::formatDateTime("c", Now));
}

TEST_F(LeadEdit, RecordWithoutLastNameBecomesAClientSearchedByItsCompany)
{
    makeList("Leads");
    addRecord("Leads", {{"Company", "Northwind"}});
    TfmLeadEdit &w = openOn("Leads");
    messages.answerNext(ui::MsgButton::Yes);
    w.ClientBtn->click();
    // Without a last name the company alone forms the search name, without the blanks that the
    // joined form leaves for empty parts.
    EXPECT_EQ(clientNames(), QStringList{"Northwind"});
}

// A client whose mirror row cannot be written is not left half made, and its number is not used up.
TEST_F(LeadEdit, FailedCopyLeavesNoClientBehind)
{
    ws.ctx.dbPELK.execute("UPDATE CLIENTID SET LastClientID = 40");
    // Without this table the mirror row cannot be written. The client row and the raised counter
    // then have to be undone together.
    ws.ctx.dbPELK.execute("DROP TABLE LCLIENT");
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Ford"}});
    TfmLeadEdit &w = openOn("Leads");
    messages.answerNext(ui::MsgButton::Yes);
    w.ClientBtn->click();
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(scalar(ws.ctx.dbPELK, "SELECT COUNT(*) FROM CLIENT").toInt(), 0);
    EXPECT_EQ(scalar(ws.ctx.dbPELK, "SELECT LastClientID FROM CLIENTID").toInt(), 40);
}

TEST_F(LeadEdit, CopyAllCopiesOnlyTheRecordsTheFilterShows)
{
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Gold1"}, {"Tag", "GOLD"}});
    addRecord("Leads", {{"LastName", "Plain"}, {"Tag", "VIP"}});
    addRecord("Leads", {{"LastName", "Gold2"}, {"Tag", "VIP,gold"}});
    TfmLeadEdit &w = openOn("Leads");
    w.SortByClick(soRecordID);
    w.DBlist.last();
    w.Notebook->setCurrentIndex(TfmLeadEdit::pgListView);
    w.IncludeTags->setText("GOLD");
    w.ApplyFilterBtn->click();
    // The filter lets in Gold1 and also Gold2, whose tag is in lower case; the record tagged only
    // VIP drops out.
    EXPECT_EQ(w.ListGrid->model()->rowCount(), 2);
    w.DBlist.last();
    messages.answerNext(ui::MsgButton::Yes);
    w.CopyAllSBtn->click();
    // The two trailing blanks come from joining the last name with an empty first name and an
    // empty initial.
    EXPECT_EQ(clientNames(), (QStringList{"Gold1  ", "Gold2  "}));
    EXPECT_EQ(messages.lastText(), "2 New Clients Added");
    // After the copy the window stands on the record that was current before it.
    EXPECT_EQ(w.DBlist.field("LastName").asString(), "Gold2");

    // Cleared, the filter shows every record again.
    w.IncludeTags->clear();
    w.ApplyFilterBtn->click();
    EXPECT_EQ(w.ListGrid->model()->rowCount(), 3);
}

TEST_F(LeadEdit, ExportWritesTheFilteredRecords)
{
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Keep"}, {"Tag", "GOLD"}});
    addRecord("Leads", {{"LastName", "Drop"}, {"Tag", "GOLD,VIP"}});
    TfmLeadEdit &w = openOn("Leads");
    w.Notebook->setCurrentIndex(TfmLeadEdit::pgListView);
    w.ExcludeTags->setText("VIP");
    w.ApplyFilterBtn->click();
    const QString file = ws.dir.file("leads.csv");
    testsupport::whenModal<QFileDialog>([=](QFileDialog *dlg) {
        dlg->selectFile(file);
        // QFileDialog's accept() is protected, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    // A question asked during the export is answered with No; the answer is scripted before the
    // command starts.
    messages.answerNext(ui::MsgButton::No);
    w.Export1->trigger();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << messages.texts().join("|").toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("Keep"));
    EXPECT_FALSE(text.contains("Drop"));
}

// ---- telephones and web pages ---------------------------------------------------------------

TEST_F(LeadEdit, WebPagesCarryTheRecordsValuesEncoded)
{
    ws.ctx.dbSYS.execute("UPDATE AGENT SET Address = '9 Main St', City = 'Troy', State = 'NY', ZipCode = '12180'");
    makeList("Leads");
    // The address holds characters that matter in a URL: an unencoded & would start a new
    // parameter, and an unencoded # would cut off the rest as a fragment.
    addRecord("Leads", {{"LastName", "Hale"}, {"Address1", "12 Oak & Elm #4"}, {"City", "Salt Lake City"},
                        {"State", "UT"}, {"ZipCode", "84101"}, {"PhoneOffice", "801-555-0199"}});
    TfmLeadEdit &w = openOn("Leads");
    w.RouteMap1->trigger();
    w.AreaMap1->trigger();
    testsupport::whenModal<TfmClientPhoneList>([](TfmClientPhoneList *d) {
        EXPECT_EQ(d->windowTitle(), "Select Phone Number ");
        // Row 1 is the office number, the only one this record has; row 0 is used further down as
        // the empty one.
        d->PhoneGrid->setCurrentCell(1, 0);
        d->OKBtn->click();
    });
    w.FindAddress1->trigger();
    // An assertion, because the lines below index into the collected addresses.
    ASSERT_EQ(opened.size(), 3) << messages.texts().join("|").toStdString();

    const QByteArray route = opened[0].toEncoded();
    // The route starts at the agent's address and ends at the record's. The raw encoded bytes are
    // compared, so a blank has to appear as %20.
    EXPECT_TRUE(route.contains("&strt1=9%20Main%20St&city1=Troy&stnm1=NY&zipc1=12180")) << route.constData();
    EXPECT_TRUE(route.contains("&strt2=12%20Oak%20%26%20Elm%20%234&city2=Salt%20Lake%20City&stnm2=UT&zipc2=84101"))
        << route.constData();
    const QUrlQuery area(opened[1]);
    // The area map has a single place, so the record's address stands where the route has the
    // agent's.
    EXPECT_EQ(area.queryItemValue("strt1", QUrl::FullyDecoded), "12 Oak & Elm #4");
    EXPECT_FALSE(area.hasQueryItem("strt2"));
    // The number 801-555-0199 is split after the area code into 801 and 555-0199.
    EXPECT_TRUE(opened[2].toEncoded().endsWith("?npa=801&telephone=555-0199&btnsubmit.x=28&btnsubmit.y=0"))
        << opened[2].toEncoded().constData();

    // An empty number opens nothing.
    testsupport::whenModal<TfmClientPhoneList>([](TfmClientPhoneList *d) { d->OKBtn->click(); });
    w.FindAddress1->trigger();
    EXPECT_EQ(messages.lastText(), "Invalid Telephone Number");
    // The count is unchanged, so the refused number did not reach OpenUrl.
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(LeadEdit, DialButtonsOfferTheDialStringOfTheirTelephone)
{
    makeList("Leads");
    addRecord("Leads", {{"LastName", "Ives"}, {"PhoneHome", "212-555-0100"}});
    TfmLeadEdit &w = openOn("Leads");
    QString offered;
    testsupport::whenModal<TDialerForm>([&](TDialerForm *d) {
        // The number is copied while the dialog exists; the checks run after it has closed.
        offered = d->EditNumber->text();
        d->reject();
    });
    w.DialHomeBtn->click();
    // The stored 212-555-0100 is offered with the prefix 1- in front.
    EXPECT_EQ(offered, "1-212-555-0100");
    // No office number: nothing to dial, no dialler.
    w.DialOfficeBtn->click();
    // Gives a dialog that was only scheduled the chance to appear before the check that none is
    // open.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
