// The lookup-list editor: renames that reach every using row (and no other), deletes refused while
// an entry is in use, and the dialog's buttons as a user presses them.

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/config/registry.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmlookupeditfrombtn.h"
#include "shell/fmtablecreate.h"
#include "shell/core/lookuplists.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// Checks the lookup lists at two levels: RenameLookupEntry and LookupEntryUses called directly,
// and the TfmLookupEditFromBtn dialog driven through its buttons. A list is chosen by its number,
// through FindLookupList or the dialog's setTag. Every test works on newly created tables, changes
// them, and compares columns through values() and the dialog's lines through lines(). In the
// dialog tests the replies to input boxes and questions are queued in ScriptedMessages before the
// click, because the click runs the whole action, questions included, before it returns.
const QString kInUse = "ERROR: Cannot Delete. References to this item\rstill exist in related tables";

// GoogleTest builds a new fixture object for each test, so no rows carry over from one test to the
// next.
class LookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctx.setRegistry(&registry);
        // The database has to exist before CreateClientDataTables can add its tables, and the
        // dialogs reach the same connection through ctx.
        dbPELK.create(dir.file("data.abs"), 8192);
        CreateClientDataTables(dbPELK);
    }

    void exec(const QString &sql, const QVariantMap &params = {}) { dbPELK.execute(sql, params); }

    // The values of table.column, sorted.
    QStringList values(const QString &table, const QString &column)
    {
        QStringList out;
        // Table and column names cannot be bound as parameters, so they are put into the text.
        // ORDER BY 1 sorts on the selected column, which makes the expected lists independent of
        // insert order. Repeated values stay repeated.
        db::Query q(dbPELK, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(column, table));
        q.open();
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    // One product row of `table` for person 1 with `column` = `text`.
    void product(const QString &table, int seq, const QString &column, const QString &text)
    {
        // The person is fixed, so a second row in the same table needs another seq, as the POLICY
        // rows 1 to 3 in the company rename test have. The text is bound and keeps a trailing
        // blank.
        exec(QStringLiteral("INSERT INTO %1 (ClientID, DependentID, SequenceNo, %2) VALUES (1, 0, :Seq, :Text)")
                 .arg(table, column),
             {{"Seq", seq}, {"Text", text}});
    }

    QStringList lines(const TfmLookupEditFromBtn &dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.ListBox1->count(); ++i)
            out << dlg.ListBox1->item(i)->text();
        return out;
    }

    void select(TfmLookupEditFromBtn &dlg, const QString &text)
    {
        const auto found = dlg.ListBox1->findItems(text, Qt::MatchExactly);
        // Exactly one line must match, since first() needs an element and a double would make the
        // choice unclear. A failure here returns from this helper only, not from the test.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        dlg.ListBox1->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }

    // The order of these members matters. They are built from top to bottom, so dir must come
    // before the registry and the context that take paths from it, and dbPELK, a reference into
    // ctx, must follow ctx. They are destroyed in reverse, which keeps the folder until the
    // context is gone.
    testsupport::TempDir dir;
    config::Registry registry{dir.file("registry.ini")};
    AppContext ctx{dir.path()};
    DatabaseConnection &dbPELK = ctx.dbPELK;
};

} // namespace

TEST_F(LookupTest, CompanyRenameReachesTheFiveProductTablesAndLeavesOthersAlone)
{
    const QStringList reached = {"POLICY", "ANNUITY", "STOCK", "VANN", "VLIFE"};
    for (const QString &t : reached)
        product(t, 1, "Company", "ACME");
    product("POLICY", 2, "Company", "ACME ");     // a trailing blank is another text
    product("POLICY", 3, "Company", "Other Co");
    // AGENTAPP has a Company column too, but list 1 does not cover it, so its row must keep the
    // old name.
    product("AGENTAPP", 1, "Company", "ACME");
    exec(R"(INSERT INTO COMPANY (Name) VALUES ('ACME'))");

    // True tells that the list entry itself was renamed; when the new name is already an entry,
    // the result is false although the rows move.
    EXPECT_TRUE(RenameLookupEntry(dbPELK, *FindLookupList(1), "ACME", "ACME Corp"));

    for (const QString &t : reached) {
        SCOPED_TRACE(t.toStdString());
        // contains() is used because POLICY holds three rows here; its full content is compared
        // after the loop.
        EXPECT_TRUE(values(t, "Company").contains("ACME Corp"));
        EXPECT_FALSE(values(t, "Company").contains("ACME"));
    }
    EXPECT_EQ(values("POLICY", "Company"), (QStringList{"ACME ", "ACME Corp", "Other Co"}));
    EXPECT_EQ(values("AGENTAPP", "Company"), QStringList{"ACME"});
    EXPECT_EQ(values("COMPANY", "Name"), QStringList{"ACME Corp"});
}

TEST_F(LookupTest, EntryWithATrailingBlankRenamesTheRowsWithoutIt)
{
    product("STOCK", 1, "Company", "ACME");
    exec(R"(INSERT INTO COMPANY (Name) VALUES ('ACME '))");
    // The blank at the end of the entry is ignored when looking for using rows, so "ACME" in STOCK
    // is renamed. It does not work the other way round: in the test above, renaming "ACME" leaves
    // a row with "ACME " alone.
    EXPECT_TRUE(RenameLookupEntry(dbPELK, *FindLookupList(1), "ACME ", "Acme Inc"));
    EXPECT_EQ(values("STOCK", "Company"), QStringList{"Acme Inc"});
    EXPECT_EQ(values("COMPANY", "Name"), QStringList{"Acme Inc"});
}

TEST_F(LookupTest, EveryListRenamesExactlyTheColumnsItNames)
{
    struct Case
    {
        int tag;
        QStringList reached;     // table.column
        QStringList untouched;
    } cases[] = {
        {2, {"POLICY.ProductType", "ANNUITY.ProductType", "STOCK.ProductType", "VANN.ProductType", "VANNSA.ProductType",
             "VLIFE.ProductType", "VLIFESA.ProductType"}, {"AGENTAPP.ProductType"}},
        {3, {"PCOMM.Agent", "ACOMM.Agent", "SCOMM.Agent", "POLICY.AgentName", "ANNUITY.AgentName", "STOCK.AgentName",
             "VANN.AgentName", "VLIFE.AgentName", "CLIENT.AgentName", "DEPEND.AgentName"}, {"LCLIENT.AgentName"}},
        {4, {"ANNUITY.IClass", "STOCK.IClass", "VANNSA.IClass", "VLIFESA.IClass"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        for (const QString &ref : c.reached + c.untouched) {
            // Splits the reference at the dot: "POLICY.ProductType" gives table POLICY and column
            // ProductType.
            const QString table = ref.section('.', 0, 0), column = ref.section('.', 1);
            // The branches differ in the key columns they fill: CLIENT is given a ClientID only,
            // DEPEND and LCLIENT a person, the two SA tables a Number, CUSIP and FundCode, and the
            // rest go through product().
            if (table == "CLIENT")
                exec("INSERT INTO CLIENT (ClientID, AgentName) VALUES (1, 'Old')");
            else if (table == "DEPEND" || table == "LCLIENT")
                exec(QStringLiteral("INSERT INTO %1 (ClientID, DependentID, AgentName) VALUES (1, 1, 'Old')").arg(table));
            else if (table == "VANNSA" || table == "VLIFESA")
                exec(QStringLiteral("INSERT INTO %1 (Number, CUSIP, FundCode, %2) VALUES ('N1', 'C1', 'F1', 'Old')")
                         .arg(table, column));
            else
                product(table, 1, column, "Old");
        }
        const LookupList &list = *FindLookupList(c.tag);
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('Old')").arg(list.table, list.column));

        EXPECT_TRUE(RenameLookupEntry(dbPELK, list, "Old", "New"));
        // Each table got one row, so comparing the whole column with one value also shows that no
        // row was added or lost.
        for (const QString &ref : c.reached) {
            SCOPED_TRACE(ref.toStdString());
            EXPECT_EQ(values(ref.section('.', 0, 0), ref.section('.', 1)), QStringList{"New"});
        }
        for (const QString &ref : c.untouched) {
            SCOPED_TRACE(ref.toStdString());
            EXPECT_EQ(values(ref.section('.', 0, 0), ref.section('.', 1)), QStringList{"Old"});
        }
        // The cases share tables such as POLICY and STOCK and insert the same keys, so the rows
        // must go before the next case. The list tables can stay, because each case fills a
        // different one.
        for (const QString &ref : c.reached + c.untouched)
            exec(QStringLiteral("DELETE FROM %1").arg(ref.section('.', 0, 0)));
    }
}

TEST_F(LookupTest, RenameFailingInALaterTableChangesNoTable)
{
    // The agent's split on product 1 meets a split already held by the new name (its key).
    product("PCOMM", 1, "Agent", "Bob");
    product("POLICY", 1, "AgentName", "Bob");
    // Both agents hold a split on the same product. Turning Bob into Robert would give two rows
    // with the key 1, 0, 1, Robert, so the rename fails in SCOMM.
    exec(R"(INSERT INTO SCOMM (ClientID, DependentID, SequenceNo, Agent) VALUES (1, 0, 1, 'Bob'), (1, 0, 1, 'Robert'))");
    exec(R"(INSERT INTO COMAGENT (Name) VALUES ('Bob'), ('Robert'))");

    // The error reaches the caller, and the tables checked below must still say Bob. The rename
    // thus counts as one unit, and its transaction must be closed when the exception leaves.
    EXPECT_THROW(RenameLookupEntry(dbPELK, *FindLookupList(3), "Bob", "Robert"), db::DuplicateKeyError);
    EXPECT_EQ(values("PCOMM", "Agent"), QStringList{"Bob"});
    EXPECT_EQ(values("POLICY", "AgentName"), QStringList{"Bob"});
    EXPECT_EQ(values("COMAGENT", "Name"), (QStringList{"Bob", "Robert"}));
    EXPECT_FALSE(dbPELK.inTransaction());
}

TEST_F(LookupTest, RenameOntoAnExistingEntryMovesTheRowsAndKeepsBothEntries)
{
    product("POLICY", 1, "Company", "ACME");
    exec(R"(INSERT INTO COMPANY (Name) VALUES ('ACME'), ('ACME Corp'))");
    // The target is already an entry, so the old one cannot take its name. The policy still moves
    // to "ACME Corp", both entries remain, and false reports that the list was not changed.
    EXPECT_FALSE(RenameLookupEntry(dbPELK, *FindLookupList(1), "ACME", "ACME Corp"));
    EXPECT_EQ(values("POLICY", "Company"), QStringList{"ACME Corp"});
    EXPECT_EQ(values("COMPANY", "Name"), (QStringList{"ACME", "ACME Corp"}));
}

TEST_F(LookupTest, InUseTestLooksOnlyWhereTheListSays)
{
    // A rename in list 3 does change CLIENT.AgentName, but a client naming the agent does not
    // count as a use. The columns that are renamed and those that block a delete are two different
    // sets.
    exec("INSERT INTO CLIENT (ClientID, AgentName) VALUES (1, 'Ann')");
    product("ACOMM", 1, "Agent", "Ben");
    product("AGENTAPP", 1, "Company", "ACME");
    exec(R"(INSERT INTO AIXALLOC (ClientID, DependentID, SequenceNo, AllocationName) VALUES (1, 0, 1, 'S&P 500'))");
    exec(R"(INSERT INTO ACTIVITY (ClientID, DependentID, Description) VALUES (1, 0, 'Review'))");
    struct Case
    {
        const char *name;
        int tag;
        QString text;
        bool used;
    } cases[] = {
        {"agent named only by a client", 3, "Ann", false},
        {"agent with a split", 3, "Ben", true},
        {"company of agent appointments only", 1, "ACME", false},
        {"allocation name in use", 11, "S&P 500", true},
        {"activity description in use", 10, "Review", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // LookupEntryUses returns the places where the text was found, so an empty result means
        // the entry is not in use.
        EXPECT_EQ(!LookupEntryUses(dbPELK, *FindLookupList(c.tag), c.text).isEmpty(), c.used);
    }
}

// ---- the dialog ----------------------------------------------------------------------------

TEST_F(LookupTest, DialogShowsTheListOfItsTagInTableOrder)
{
    // Stored out of order on purpose of the check below, which expects the lines sorted: Annuity,
    // Term, Whole Life.
    exec(R"(INSERT INTO PTYPE (Name) VALUES ('Whole Life'), ('Annuity'), ('Term'))");
    struct Case
    {
        // Tag 5 is the case without a caption: the dialog must still open, with an empty title.
        int tag;
        const char *caption;
    } cases[] = {{1, "Company Names"}, {2, "Product Types"}, {3, "Agent Names"}, {4, "Investment Class Descriptions"},
                 {9, "Tags"}, {10, "Activity Descriptions"}, {11, "Allocation Descriptions"}, {5, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        TfmLookupEditFromBtn dlg(ctx);
        dlg.setTag(c.tag);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), c.caption);
    }
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(2);
    dlg.show();
    EXPECT_EQ(lines(dlg), (QStringList{"Annuity", "Term", "Whole Life"}));
    // Nothing has been clicked yet, so the first line must be selected as soon as the dialog is
    // shown.
    EXPECT_EQ(dlg.SelectedItem(), "Annuity");
    // The dialog opens for selecting. The tests that edit show EditBtn themselves before they
    // press it.
    EXPECT_FALSE(dlg.EditBtn->isVisible());
    EXPECT_TRUE(dlg.SelectBtn->isVisible());
    EXPECT_EQ(dlg.SelectBtn->toolTip(), "Close And Select Current Item");
}

TEST_F(LookupTest, AddingATagStoresItInCapitals)
{
    testsupport::ScriptedMessages msgs;
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(9);
    dlg.show();
    // Typed in small letters; both the table and the dialog's line must hold "VIP".
    msgs.answerNextInput(QString("vip"));
    dlg.AddBtn->click();
    EXPECT_EQ(msgs.inputsShown().last().caption, "Add Item");
    EXPECT_EQ(values("TAGS", "Name"), QStringList{"VIP"});
    EXPECT_EQ(lines(dlg), QStringList{"VIP"});
    EXPECT_TRUE(dlg.ItemsChanged);
}

TEST_F(LookupTest, DuplicateAddShowsTheEngineMessageAndAddsNothing)
{
    testsupport::ScriptedMessages msgs;
    exec(R"(INSERT INTO COMPANY (Name) VALUES ('ACME'))");
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(1);
    dlg.show();
    // The name is already in COMPANY, so the insert fails in the database. The user gets one error
    // message, and ItemsChanged stays false because nothing was stored.
    msgs.answerNextInput(QString("ACME"));
    dlg.AddBtn->click();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(lines(dlg), QStringList{"ACME"});
    EXPECT_FALSE(dlg.ItemsChanged);

    // A cancelled or empty input adds nothing either.
    msgs.answerNextInput(std::nullopt);
    dlg.AddBtn->click();
    // An input of blanks only is treated as empty, so no entry made of blanks can get into the
    // list.
    msgs.answerNextInput(QString("   "));
    dlg.AddBtn->click();
    EXPECT_EQ(values("COMPANY", "Name"), QStringList{"ACME"});
    EXPECT_FALSE(dlg.ItemsChanged);
}

TEST_F(LookupTest, EditingACompanyAsksAndRenamesEverywhere)
{
    testsupport::ScriptedMessages msgs;
    product("VANN", 1, "Company", "ACME");
    exec(R"(INSERT INTO COMPANY (Name) VALUES ('ACME'), ('Zeta'))");
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(1);
    // Puts the dialog into its editing form: the select button is hidden and the edit button shown
    // before the dialog itself appears.
    dlg.SelectBtn->hide();
    dlg.EditBtn->show();
    dlg.show();
    select(dlg, "ACME");

    msgs.answerNextInput(QString("ACME Corp"));
    // The edit asks twice, first for the new text and then for consent, so two replies are queued.
    // With No, neither the product row nor ItemsChanged may change, even though a new name was
    // typed.
    msgs.answerNext(ui::MsgButton::No);
    dlg.EditBtn->click();
    EXPECT_EQ(msgs.lastText(), "All Company Names in all related tables will be changed.\r\rAre You Sure?");
    EXPECT_EQ(values("VANN", "Company"), QStringList{"ACME"});
    EXPECT_FALSE(dlg.ItemsChanged);

    msgs.answerNextInput(QString("ACME Corp"));
    msgs.answerNext(ui::MsgButton::Yes);
    dlg.EditBtn->click();
    EXPECT_EQ(msgs.inputsShown().last().caption, "Edit Item");
    // The input box opens with the old name filled in. That it is still "ACME" here also shows
    // that the refused first try left the line as it was.
    EXPECT_EQ(msgs.inputsShown().last().value, "ACME");
    EXPECT_EQ(values("VANN", "Company"), QStringList{"ACME Corp"});
    EXPECT_EQ(lines(dlg), (QStringList{"ACME Corp", "Zeta"}));
    EXPECT_TRUE(dlg.ItemsChanged);
}

TEST_F(LookupTest, EditingATagChangesOnlyTheList)
{
    testsupport::ScriptedMessages msgs;
    // This client uses the tag, but list 9 does not carry a rename into CLIENT, so the row must
    // still read VIP when the entry has become GOLD.
    exec("INSERT INTO CLIENT (ClientID, Tag) VALUES (1, 'VIP')");
    exec(R"(INSERT INTO TAGS (Name) VALUES ('VIP'))");
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(9);
    dlg.EditBtn->show();
    dlg.show();
    select(dlg, "VIP");
    msgs.answerNextInput(QString("gold"));
    dlg.EditBtn->click();
    EXPECT_EQ(msgs.count(), 0);   // no question: nothing else changes
    EXPECT_EQ(values("TAGS", "Name"), QStringList{"GOLD"});
    EXPECT_EQ(values("CLIENT", "Tag"), QStringList{"VIP"});
    EXPECT_EQ(lines(dlg), QStringList{"GOLD"});
    EXPECT_TRUE(dlg.ItemsChanged);
}

TEST_F(LookupTest, DeletingAUsedEntryIsRefusedWithItsMessage)
{
    testsupport::ScriptedMessages msgs;
    product("POLICY", 1, "Company", "ACME");
    exec(R"(INSERT INTO COMPANY (Name) VALUES ('ACME'), ('Unused Co'))");
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(1);
    dlg.show();
    select(dlg, "ACME");
    // The use is found before any question is asked: the refusal is the only message, and no reply
    // had to be queued.
    dlg.DeleteBtn->click();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), kInUse);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Information);
    EXPECT_EQ(values("COMPANY", "Name"), (QStringList{"ACME", "Unused Co"}));

    select(dlg, "Unused Co");
    // An unused entry is deleted only after a Yes. The first round answers No and must leave both
    // entries; the line stays selected, so the second click needs no new select().
    msgs.answerNext(ui::MsgButton::No);
    dlg.DeleteBtn->click();
    EXPECT_EQ(msgs.lastText(), "Delete Selected Item?");
    EXPECT_EQ(values("COMPANY", "Name"), (QStringList{"ACME", "Unused Co"}));
    msgs.answerNext(ui::MsgButton::Yes);
    dlg.DeleteBtn->click();
    EXPECT_EQ(values("COMPANY", "Name"), QStringList{"ACME"});
    EXPECT_EQ(lines(dlg), QStringList{"ACME"});
    EXPECT_TRUE(dlg.ItemsChanged);
}

TEST_F(LookupTest, LineOfAnEntryGoneMeanwhileIsReported)
{
    testsupport::ScriptedMessages msgs;
    exec(R"(INSERT INTO ADESCR (Description) VALUES ('Call'), ('Visit'))");
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(10);
    dlg.show();
    // Removed behind the dialog's back, after its lines were loaded. "Visit" is therefore still
    // shown and can be selected, and the delete has to notice that its row is gone.
    exec(R"(DELETE FROM ADESCR WHERE Description = 'Visit')");   // another user
    select(dlg, "Visit");
    dlg.DeleteBtn->click();
    EXPECT_EQ(msgs.lastText(), "Error Locating Selected Item");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
}

TEST_F(LookupTest, DoubleClickSelectsTheLine)
{
    exec(R"(INSERT INTO ICLASS (Name) VALUES ('Bonds'), ('Equity'))");
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(4);
    dlg.show();
    select(dlg, "Equity");
    // The signal is emitted directly in place of a mouse event, which needs no screen position.
    // The dialog must then close as accepted, with the line still readable through SelectedItem().
    emit dlg.ListBox1->itemDoubleClicked(dlg.ListBox1->currentItem());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedItem(), "Equity");
}

TEST_F(LookupTest, PrintedListHasTheHeaderAndEveryEntry)
{
    // Fixes the date that the page header prints, so the text "January 5, 2024" holds on whatever
    // day the test runs.
    os::FixedClock clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    // The number is padded to two digits, which makes text order equal to number order: "Company
    // 09" comes before "Company 10". First and last line can then be checked as 00 and 79.
    for (int i = 0; i < 80; ++i)
        exec(R"(INSERT INTO COMPANY (Name) VALUES (:N))", {{"N", QStringLiteral("Company %1").arg(i, 2, 10, QChar('0'))}});
    TfmLookupEditFromBtn dlg(ctx);
    dlg.setTag(1);
    dlg.AgencyName = "Harbor Agency";
    // Without the setup dialog and the status window, and with the pages kept in memory, the click
    // prints without waiting for a user or a printer.
    dlg.PrintSettings.showSetupDialog = false;
    dlg.PrintSettings.destination = report::Destination::Memory;
    dlg.PrintSettings.showStatus = false;
    dlg.show();
    dlg.PrintBtn->click();

    const report::Document *doc = dlg.printedDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(doc->pageCount(), 2);
    QStringList all;
    for (int p = 0; p < doc->pageCount(); ++p) {
        SCOPED_TRACE(p);
        const QStringList l = doc->pages[p].lines();
        // Guards the three header lines read by index below.
        ASSERT_GE(l.size(), 3);
        EXPECT_EQ(l[0], QStringLiteral("January 5, 2024 Companies Page %1").arg(p + 1));
        EXPECT_EQ(l[1], "Harbor Agency");
        EXPECT_EQ(l[2], "Name");
        const report::TextItem *title = doc->pages[p].find("Companies");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->font.name, "Arial");
        EXPECT_TRUE(title->font.bold);
        // Collects what follows the header on each page. The total of 80 then shows that no entry
        // is lost or printed twice at a page break.
        all += l.mid(3);
    }
    ASSERT_EQ(all.size(), 80);
    EXPECT_EQ(all.first(), "Company 00");
    EXPECT_EQ(all.last(), "Company 79");
}
