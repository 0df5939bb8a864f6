// The agent menu's reference lists as their users meet them: the broker-dealer record made on
// first use in the System database, the agents and the companies kept through their navigators
// (a taken name refused, the zip-code fill, the company search, the time of the last change),
// and the menu items that open them.

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "clients/noteseditorframe.h"
#include "platform/db/table.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/dbnavigator.h"
#include "products/fmbrokerlist.h"
#include "products/fmcomagentedit.h"
#include "products/fmcompanyedit.h"
#include "products/tests/productdata.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// Types `text` into `edit` as the user does, then leaves it.
void type(QLineEdit *edit, const QString &text)
{
    // Everything is selected first, so the typed text replaces the old. The keys go through the
    // widget's own key handling, which is what a user's typing does and setText would bypass.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QApplication::processEvents();
}

void leave(QWidget *edit)
{
    // The event is sent straight to the widget and the keyboard focus is not moved, so no other
    // widget is needed to receive it.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    QApplication::processEvents();
}

QString scalar(db::Database &db, const QString &sql)
{
    // The result is text, so counts are compared with "1" and not with 1.
    return db.scalar(sql).toString();
}

// ---- the broker-dealer record ------------------------------------------------------------------

class BrokerList : public ::testing::Test
{
protected:
    // ProductData sets up client data only; the System database is created here without tables, so
    // the window has to make BROKERS itself.
    void SetUp() override { data.ctx().dbSYS.create(dir.file(QStringLiteral("system.abs")), 4096); }
    db::Database &sys() { return data.ctx().dbSYS; }
    // The test owns the window, which therefore goes at the end of the test body, before the
    // fixture's databases.
    std::unique_ptr<TfmBrokerList> shown()
    {
        auto w = std::make_unique<TfmBrokerList>(data.ctx());
        w->show();
        QApplication::processEvents();
        return w;
    }

    testsupport::ScriptedMessages messages;
    testsupport::TempDir dir;
    // Declared after `dir` and so destroyed before it: the context with the connection to
    // system.abs goes first, then the folder object.
    producttest::ProductData data;
};

TEST_F(BrokerList, FirstUseMakesTheTableWithItsIndexAndStartsANewRowThatSaveStores)
{
    ASSERT_FALSE(sys().tableExists("BROKERS"));
    auto w = shown();
    ASSERT_TRUE(sys().tableExists("BROKERS"));
    // The pattern leaves room for a prefix or suffix around "ByName" in the stored index name.
    EXPECT_EQ(scalar(sys(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'BROKERS' "
                            "AND name LIKE '%ByName%'"),
              "1");
    // With no row to show, the window starts an insert with the cursor in the number. Close stays
    // disabled until the row has been saved or cancelled.
    EXPECT_EQ(w->DBbrokers.state(), db::DataSet::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), w->db_number);
    EXPECT_TRUE(w->SaveBtn->isEnabled());
    EXPECT_TRUE(w->CancelBtn->isEnabled());
    EXPECT_FALSE(w->CloseBtn->isEnabled());

    type(w->db_number, "BD-1");
    // Set on the dataset directly; the save must store it together with the typed number.
    w->DBbrokers.field("Name").setString("First Securities");
    w->SaveBtn->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(scalar(sys(), "SELECT Name FROM BROKERS WHERE Number = 'BD-1'"), "First Securities");
    EXPECT_FALSE(w->SaveBtn->isEnabled());
    EXPECT_TRUE(w->CloseBtn->isEnabled());

    // Opened again: the stored row, browsed; typing starts editing.
    w.reset();
    // The first window is gone, so what this one shows was read from the database.
    auto again = shown();
    EXPECT_EQ(again->DBbrokers.state(), db::DataSet::State::Browse);
    EXPECT_EQ(again->db_number->text(), "BD-1");
    type(again->db_url, "agency.example");
    EXPECT_TRUE(again->SaveBtn->isEnabled());
    // Cancel gives back the stored value, which is empty because no URL was saved with BD-1.
    again->CancelBtn->click();
    EXPECT_EQ(again->db_url->text(), "");
    EXPECT_EQ(scalar(sys(), "SELECT COUNT(*) FROM BROKERS"), "1");
}

TEST_F(BrokerList, UrlButtonPutsThePrefixAloneOrInFront)
{
    auto w = shown();
    // The field is still empty, so the prefix stands alone; below, it is put before the text
    // already there.
    w->UrlBtn->click();
    EXPECT_EQ(w->db_url->text(), "http://www.");
    w->DBbrokers.field("URL").setString("agency.example");
    w->UrlBtn->click();
    EXPECT_EQ(w->db_url->text(), "http://www.agency.example");
}

TEST_F(BrokerList, ClosingWithATypedRowSavesItAndARefusedOneKeepsTheWindowOpen)
{
    // The table is made beforehand with Number as a NOT NULL primary key, so a row without a
    // number is certain to be refused by the database.
    sys().execute(R"(CREATE TABLE "BROKERS" ("Number" VARCHAR(20) NOT NULL PRIMARY KEY, "Name" VARCHAR(40),
        "Contact" VARCHAR(40), "Address1" VARCHAR(40), "Address2" VARCHAR(40), "City" VARCHAR(25),
        "State" VARCHAR(2), "ZipCode" VARCHAR(5), "PlusFour" VARCHAR(4), "Phone1" VARCHAR(12), "Ext1" VARCHAR(6),
        "Phone2" VARCHAR(12), "Ext2" VARCHAR(6), "Fax" VARCHAR(12), "Email" VARCHAR(40), "URL" VARCHAR(128)))");
    auto w = shown();
    // No number: the key refuses the row, and the window stays with it.
    w->reject();
    // reject() tries to save the new row first; as that fails, the window must stay with a
    // message, and the input is not lost.
    EXPECT_TRUE(w->isVisible());
    EXPECT_GE(messages.count(), 1);
    type(w->db_number, "BD-9");
    // The same call succeeds now that the row has its key: it saves and then closes.
    w->reject();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(scalar(sys(), "SELECT COUNT(*) FROM BROKERS WHERE Number = 'BD-9'"), "1");
}

TEST_F(BrokerList, ADatabaseThatCannotBeOpenedIsShownAndTheWindowStays)
{
    // Closed before the window is built, so it meets the failure while opening. It must report an
    // error, yet stay open with Save disabled.
    sys().close();
    auto w = shown();
    EXPECT_GE(messages.count(), 1);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->SaveBtn->isEnabled());
}

// ---- agents and companies -------------------------------------------------------------------

class AgentsAndCompanies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The one zip code in the table; the tests use 99999 as a code it does not have.
        data.addRow("ZIPCODE", {{"ZipCode", "12345"}, {"City", "Springfield"}, {"State", "IL"}});
        data.addRow("COMPANY", {{"Name", "Acme Life"}});
        data.addRow("COMPANY", {{"Name", "Mutual Fund Co"}});
        data.addRow("COMPANY", {{"Name", "Zenith Insurance"}});
        data.addRow("COMAGENT", {{"Name", "Baker Bob"}, {"Company", "Acme Life"}});
        // The policy holds the agent's name as plain text, which the renaming test relies on.
        data.addProduct("POLICY", 7, 0, 1, {{"AgentName", "Baker Bob"}});
    }
    // Serves both windows, since each is built from the context alone.
    template <class W>
    std::unique_ptr<W> shown()
    {
        auto w = std::make_unique<W>(data.ctx());
        w->show();
        QApplication::processEvents();
        return w;
    }

    testsupport::ScriptedMessages messages;
    producttest::ProductData data;
};

TEST_F(AgentsAndCompanies, ATakenAgentOrCompanyNameIsRefusedWithTheDatabasesMessage)
{
    auto agents = shown<TfmComAgentEdit>();
    agents->Navigator->click(ui::DBNavigator::Insert);
    type(agents->db_name, "Baker Bob");
    agents->Navigator->click(ui::DBNavigator::Post);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    // A refused post leaves the row in editing, so the user could correct the name; Cancel is
    // needed to drop it.
    EXPECT_TRUE(agents->DBcomagent.isEditing());
    agents->Navigator->click(ui::DBNavigator::Cancel);
    EXPECT_EQ(scalar(data.db(), "SELECT COUNT(*) FROM COMAGENT"), "1");

    // Cleared so that the error expected below cannot be the one the agents' window gave.
    messages.clear();
    auto companies = shown<TfmCompanyEdit>();
    companies->Navigator->click(ui::DBNavigator::Insert);
    type(companies->db_name, "Zenith Insurance");
    companies->Navigator->click(ui::DBNavigator::Post);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    companies->Navigator->click(ui::DBNavigator::Cancel);
    EXPECT_EQ(scalar(data.db(), "SELECT COUNT(*) FROM COMPANY"), "3");
}

TEST_F(AgentsAndCompanies, AChangedZipFillsCityAndStateAndAnUnchangedOneLeavesATypedCity)
{
    auto w = shown<TfmComAgentEdit>();
    // The fixture has a single agent, and the checks below read the current row.
    ASSERT_EQ(w->DBcomagent.field("Name").asString(), "Baker Bob");
    type(w->db_zipcode, "12345");
    leave(w->db_zipcode);
    EXPECT_EQ(w->DBcomagent.field("City").asString(), "Springfield");
    EXPECT_EQ(w->DBcomagent.field("State").asString(), "IL");
    // From here on the zip stays 12345. Entering and leaving the edit again without a change must
    // not look the code up, or "Springfield" would replace the typed city.
    w->DBcomagent.field("City").setString("My Own Town");
    w->db_zipcode->setFocus();
    QApplication::processEvents();
    leave(w->db_zipcode);
    EXPECT_EQ(w->DBcomagent.field("City").asString(), "My Own Town");
    // A code the table does not know changes nothing.
    type(w->db_zipcode, "99999");
    leave(w->db_zipcode);
    EXPECT_EQ(w->DBcomagent.field("City").asString(), "My Own Town");
}

TEST_F(AgentsAndCompanies, AddStartsOnTheGeneralPageAndRenamingLeavesTheProductsAlone)
{
    auto w = shown<TfmComAgentEdit>();
    // Turned to the second page first, so that the return to page 0 is due to the insert.
    w->Notebook->setCurrentIndex(1);
    w->Navigator->button(ui::DBNavigator::Insert)->click();
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    w->Navigator->click(ui::DBNavigator::Cancel);

    type(w->db_name, "Baker Robert");
    w->Navigator->click(ui::DBNavigator::Post);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(scalar(data.db(), "SELECT Name FROM COMAGENT"), "Baker Robert");
    // The policy still has the old name: a rename changes the agent's row alone.
    EXPECT_EQ(scalar(data.db(), "SELECT AgentName FROM POLICY"), "Baker Bob");
}

TEST_F(AgentsAndCompanies, CompanySearchMovesToTheNearestFollowingNameAndAPostStampsTheChange)
{
    auto w = shown<TfmCompanyEdit>();
    EXPECT_EQ(w->db_name->text(), "Acme Life");
    const struct
    {
        const char *typed, *expected;
    } cases[] = {{"M", "Mutual Fund Co"}, {"Mz", "Zenith Insurance"}, {"B", "Mutual Fund Co"}, {"", "Acme Life"}};
    // The search goes to the first name not before the typed text: "Mz" sorts after "Mutual Fund
    // Co" and so reaches "Zenith Insurance", and "B" passes "Acme Life" to reach "Mutual Fund Co".
    // Empty text returns to the first company, which leaves "Acme Life" current for the rest of
    // the test.
    for (const auto &c : cases) {
        w->SearchEdit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(w->db_name->text(), c.expected) << c.typed;
    }

    // The real clock is used here. The second taken off allows for a stored time without
    // fractions: a post at 10:00:00.700 kept as 10:00:00 would otherwise lie before the start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    type(w->db_zipcode, "12345");
    leave(w->db_zipcode);
    w->Navigator->click(ui::DBNavigator::Post);
    // A table object of its own, so the values come from the posted row and not from the window's
    // edit buffer.
    db::Table company(data.db(), "COMPANY");
    company.open();
    ASSERT_TRUE(company.locate(QStringLiteral("Name"), QStringLiteral("Acme Life")));
    EXPECT_EQ(company.field("City").asString(), "Springfield");
    EXPECT_GE(company.field("LastChanged").asDateTime(), before);
}

// ---- the menu items ---------------------------------------------------------------------------

TEST(ReferenceListItems, TheAgentMenuOpensTheThreeWindowsAndTheCompaniesOnlyOnce)
{
    // Declared before the main window and so destroyed after it, as the window's files lie in the
    // machine's folder.
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    auto main = producttest::startProductsMainWindow(m);
    if (!main->dbSYS.connected())
        main->dbSYS.create(m.dir.file("system.abs"), 4096);

    // Set inside the handlers, so a flag stays false both when its window did not open and when it
    // had another title.
    bool broker = false, agents = false;
    testsupport::whenModal<TfmBrokerList>([&](TfmBrokerList *w) {
        broker = w->windowTitle() == "Broker-Dealer Information";
        // The new, empty table puts the window into an insert with Close disabled, so Cancel has
        // to come first.
        w->CancelBtn->click();
        w->CloseBtn->click();
    });
    main->Brokers1->trigger();
    EXPECT_TRUE(broker);
    EXPECT_TRUE(main->dbSYS.tableExists("BROKERS"));

    testsupport::whenModal<TfmComAgentEdit>([&](TfmComAgentEdit *w) {
        agents = w->windowTitle() == "Agent/Representative Information";
        w->CloseBtn->click();
    });
    main->AgentsEdit1->trigger();
    EXPECT_TRUE(agents);

    // Companies opens as a child of the main window and is not modal, so trigger returns at once
    // and no handler is needed.
    main->Companies1->trigger();
    QApplication::processEvents();
    auto companies = [&] {
        int n = 0;
        for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
            n += qobject_cast<TfmCompanyEdit *>(sub->widget()) != nullptr;
        return n;
    };
    EXPECT_EQ(companies(), 1);
    EXPECT_FALSE(main->Companies1->isEnabled());
    // subWindowList returns a list of its own, so closing windows does not disturb the loop.
    for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
        sub->close();
    // The events are run so that the closed window is gone and its menu item enabled again before
    // the checks.
    QApplication::processEvents();
    EXPECT_EQ(companies(), 0);
    EXPECT_TRUE(main->Companies1->isEnabled());
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

} // namespace
