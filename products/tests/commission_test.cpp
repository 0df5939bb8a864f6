// Commission splits as a user keeps them: the list of one product's splits, the split editors
// with their percent limits, and the library of templates both ways.

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/datacontrols.h"
#include "products/core/commissionrules.h"
#include "products/fmcommedit.h"
#include "products/fmcommlist.h"
#include "products/fmproducte1.h"
#include "products/fmstock.h"
#include "products/tests/productdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using products::ProductKind;

namespace {

// The old text is selected so that the keys replace it: "60" typed over "100" must give 60, not a
// mix of both.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Drives the commission list and its editors on a prepared database with scripted answers.
// Policies 1 and 2 let a test show that a split stays with its own product, and annuity 1 shares
// the numbers (7, 0, 1) with policy 1 but keeps its splits in another table.
class Commission : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.addPerson(7, 0, QStringLiteral("Baker Ann"));
        data.addProduct("POLICY", 7, 0, 1, {{"Number", "P-1"}});
        data.addProduct("POLICY", 7, 0, 2, {{"Number", "P-2"}});
        data.addProduct("ANNUITY", 7, 0, 1, {{"Number", "A-1"}});
        data.addRow("COMAGENT", {{"Name", "Smith"}, {"AgentNo", "S-1"}});
        data.addRow("COMAGENT", {{"Name", "Jones"}, {"AgentNo", "J-9"}});
    }

    // The list of `kind`'s splits of product (7, 0, seq), shown; the test drives it.
    std::unique_ptr<TfmCommList> list(int tag, int seq)
    {
        // The tag picks the kind: in these tests 1 works on PCOMM, 2 on ACOMM and 3 on SCOMM. Tag
        // and product key are set before the window is shown. The caller owns the list, and as a
        // local of the test it is gone before the fixture's database.
        auto l = std::make_unique<TfmCommList>(data.ctx());
        l->setTag(tag);
        l->ClientID = 7;
        l->DependentID = 0;
        l->SequenceNo = seq;
        l->show();
        QApplication::processEvents();
        return l;
    }
    // Also serves to read a single whole number, such as a Split, when the query gives one value.
    qint64 count(const QString &sql) { return data.db().scalar(sql).toLongLong(); }

    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

} // namespace

// The list is opened for policy 2, and the stored row must carry that key although the editor is
// never told it by the test.
TEST_F(Commission, ANewSplitBelongsToTheListsProductWithTheWholeShare)
{
    auto l = list(1, 2);
    EXPECT_EQ(l->windowTitle(), "Policy Commission List");
    messages.answerNext(ui::MsgButton::No); // "Save To Library?"
    // Set before AddBtn is clicked, since the click opens the modal editor and the checks after it
    // run once the editor has closed.
    testsupport::whenModal<TfmPcommEdit>([&](TfmPcommEdit *e) {
        EXPECT_EQ(e->windowTitle(), "Policy Commission Information");
        EXPECT_EQ(e->Notebook->count(), 3);
        EXPECT_EQ(e->db_split->text(), "100");
        EXPECT_EQ(e->db_agent->currentText(), "<Unassigned>");
        e->db_agent->setCurrentIndex(e->db_agent->findText("Smith"));
        // Setting the index from code does not emit activated, so the signal of a user's choice is
        // sent by hand.
        emit e->db_agent->activated(e->db_agent->currentIndex());
        type(e->db_split, "60");
        // The edits come in year order: the first of "C_y" is stored in C_y1, the last of "Ls_y"
        // in Ls_y10plus, as the query below shows.
        type(e->yearEdits("C_y").first(), "55");
        type(e->yearEdits("Ls_y").last(), "2.5");
        e->OKBtn->click();
    });
    l->AddBtn->click();
    EXPECT_EQ(messages.texts(), QStringList({"Save To Library?"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMM WHERE ClientID = 7 AND DependentID = 0 AND SequenceNo = 2 "
                    "AND Agent = 'Smith' AND Split = 60 AND C_y1 = 55 AND Ls_y10plus = 2.5"),
              1);
    // Without the filter, so a second row under another key would show up here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMM"), 1);
    EXPECT_EQ(l->Grid->model()->rowCount(), 1);
    EXPECT_EQ(l->Grid->model()->headerData(2, Qt::Horizontal).toString(), "Split %");
    EXPECT_EQ(l->Grid->model()->index(0, 2).data().toString(), "60%");
}

// Nothing is typed, yet a new split still asks on Cancel. The two answers are used in order: No
// keeps the editor open, Yes closes it and no row remains.
TEST_F(Commission, CancellingANewSplitAsksEvenUntouchedAndLeavesNoRow)
{
    auto l = list(2, 1);
    messages.answerNext(ui::MsgButton::No);
    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmAcommEdit>([&](TfmAcommEdit *e) {
        EXPECT_EQ(e->Notebook->count(), 2);
        e->CancelBtn->click(); // No: stays
        EXPECT_TRUE(e->isVisible());
        e->CancelBtn->click();
    });
    l->AddBtn->click();
    EXPECT_EQ(messages.texts(), QStringList({"Discard Changes?", "Discard Changes?"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACOMM"), 0);
    EXPECT_EQ(l->Grid->model()->rowCount(), 0);
}

// An agent may have one split per product. Smith already has 50 on policy 1, so another for him
// there must fail, while Jones can be added although he has one on policy 2.
TEST_F(Commission, ASecondSplitOfOneAgentIsRefusedAndNotStored)
{
    data.addRow("PCOMM", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 1}, {"Agent", "Smith"}, {"Split", 50}});
    // The same agent on another product is no clash.
    data.addRow("PCOMM", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 2}, {"Agent", "Jones"}, {"Split", 50}});
    auto l = list(1, 1);
    messages.answerNext(ui::MsgButton::No);
    testsupport::whenModal<TfmPcommEdit>([&](TfmPcommEdit *e) {
        // Writes the agent into the record itself, without the combo box.
        e->split().field("Agent").setString("Smith");
        type(e->db_split, "25");
        e->OKBtn->click();
    });
    l->AddBtn->click();
    // The library question and then the error.
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMM WHERE SequenceNo = 1"), 1);
    // Still 50: the refused 25 has not overwritten the stored split.
    EXPECT_EQ(count("SELECT Split FROM PCOMM WHERE SequenceNo = 1"), 50);

    messages.answerNext(ui::MsgButton::No);
    testsupport::whenModal<TfmPcommEdit>([&](TfmPcommEdit *e) {
        e->split().field("Agent").setString("Jones");
        e->OKBtn->click();
    });
    l->AddBtn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMM WHERE SequenceNo = 1"), 2);
}

// Tries values on both sides of the limits through the stock editor, then checks the limits on the
// table's fields directly.
TEST_F(Commission, PercentsOutsideNoughtToAHundredAreRefusedAtSave)
{
    auto l = list(3, 1);
    struct Case
    {
        const char *name;
        const char *typed;
        bool taken;
    };
    // 0 and 100 are themselves allowed; -1 and 150 lie just or well beyond them.
    const Case cases[] = {{"150", "150", false}, {"-1", "-1", false}, {"100", "100", true}, {"0", "0", true}};
    // Gives each case an agent of its own, "Agent 1" and so on, so that the rule of one split per
    // agent cannot be what refuses a save.
    int agent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        messages.answerNext(ui::MsgButton::No); // "Save To Library?", when it comes
        bool closedAtSave = false;
        testsupport::whenModal<TfmScommEdit>([&](TfmScommEdit *e) {
            e->split().field("Agent").setString(QStringLiteral("Agent %1").arg(++agent));
            // Index 3 is the fourth year, stored in Or_y4.
            type(e->yearEdits("Or_y")[3], QString::fromLatin1(c.typed));
            e->OKBtn->click();
            // Read before Cancel can close the editor, since afterwards a refused save would look
            // like an accepted one.
            closedAtSave = !e->isVisible();
            // A refused save leaves the modal editor open, so it has to be closed here for the
            // AddBtn click to return.
            if (!closedAtSave) {
                messages.answerNext(ui::MsgButton::Yes);
                e->CancelBtn->click();
            }
        });
        l->AddBtn->click();
        EXPECT_EQ(closedAtSave, c.taken);
        if (!c.taken) {
            EXPECT_TRUE(messages.texts().first().contains("The allowed range is 0 to 100"))
                << messages.texts().join('|').toStdString();
        }
        // The typed values differ from case to case, so a row stored by an earlier case is not
        // counted again.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCOMM WHERE Or_y4 = %1").arg(c.typed)), c.taken ? 1 : 0);
    }
    // The split and the rates of every kind are percents; the flat commission is money.
    db::Table pcomm(data.db(), "PCOMM");
    pcomm.open();
    // Puts the limits on the fields, after which the assignment itself throws, before any post.
    // The fields tried include first, middle and last years, and 100.5 shows that a fraction above
    // 100 is refused too.
    products::LimitCommissionPercents(pcomm);
    pcomm.insert();
    for (const char *field : {"Split", "C_y1", "Ls_y10plus", "OrLs_y3", "AddlSumPct", "AdvanceRate", "OrAddlSum_y1"}) {
        SCOPED_TRACE(field);
        EXPECT_THROW(pcomm.field(field).setFloat(100.5), db::InvalidValueError);
    }
    pcomm.field("FlatRate").setFloat(250);
    // Drops the row being inserted, which was needed just to assign to its fields.
    pcomm.cancel();
}

// Follows one annuity split into the library and out again to another annuity. The seeded row
// mixes numbers, texts, a date and flags, so that each type of column makes the trip.
TEST_F(Commission, ATemplateCarriesEveryColumnButItsNameBothWays)
{
    data.addRow("ACOMM", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 1}, {"Agent", "Smith"}, {"AgentNo", "S-1"},
                          {"Split", 40}, {"C_y1", 5}, {"C_y10plus", 1.25}, {"Bonus", 2}, {"Paid", true},
                          {"PaidDate", QDate(2025, 6, 1)}, {"Override", true}, {"OverrideMethod", "C"},
                          {"Or_y2", 0.5}});
    auto l = list(2, 1);
    // Saved to the library under a name; a second template of the same name is refused, while
    // the split is still saved.
    messages.answerNext(ui::MsgButton::Yes);
    // The name for the template, asked for after the Yes.
    messages.answerNextInput(QStringLiteral("Smith Standard"));
    // Nothing is changed in the editor, yet OK still offers the library.
    testsupport::whenModal<TfmAcommEdit>([&](TfmAcommEdit *e) { e->OKBtn->click(); });
    l->EditBtn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACOMML WHERE Description = 'Smith Standard' AND Agent = 'Smith' "
                    "AND AgentNo = 'S-1' AND Split = 40 AND C_y1 = 5 AND C_y10plus = 1.25 AND Bonus = 2 "
                    "AND Paid = 1 AND PaidDate = '2025-06-01' AND Override = 1 AND OverrideMethod = 'C' AND Or_y2 = 0.5"),
              1);
    messages.clear();
    messages.answerNext(ui::MsgButton::Yes);
    messages.answerNextInput(QStringLiteral("Smith Standard"));
    testsupport::whenModal<TfmAcommEdit>([&](TfmAcommEdit *e) {
        type(e->db_split, "45");
        e->OKBtn->click();
    });
    l->EditBtn->click();
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    // The template keeps its 40 and the split takes the 45: the refused name stops the library
    // copy alone.
    EXPECT_EQ(count("SELECT Split FROM ACOMML"), 40);
    EXPECT_EQ(count("SELECT Split FROM ACOMM"), 45);

    // The template fills a new split of another annuity whole.
    data.addProduct("ANNUITY", 7, 0, 2, {{"Number", "A-2"}});
    // Opened for annuity 2, whose number the new split must keep while its other values come from
    // the template.
    auto other = list(2, 2);
    messages.answerNext(ui::MsgButton::No);
    testsupport::whenModal<TfmAcommEdit>([&](TfmAcommEdit *e) {
        testsupport::whenModal<TfmCommLibList>([](TfmCommLibList *lib) {
            EXPECT_EQ(lib->TemplateList->count(), 1);
            EXPECT_EQ(lib->TemplateList->currentItem()->text(), "Smith Standard");
            lib->OKBtn->click();
        });
        e->LibraryBtn->click();
        EXPECT_EQ(e->db_agentno->text(), "S-1");
        EXPECT_TRUE(e->db_paid->isChecked());
        e->OKBtn->click();
    });
    other->AddBtn->click();
    // Split is 40, the template's figure; 45 would mean that the values came from the first
    // annuity's split instead.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ACOMM WHERE SequenceNo = 2 AND Agent = 'Smith' AND AgentNo = 'S-1' "
                    "AND Split = 40 AND C_y10plus = 1.25 AND Bonus = 2 AND Paid = 1 AND PaidDate = '2025-06-01' "
                    "AND OverrideMethod = 'C' AND Or_y2 = 0.5"),
              1);
}

// With the library emptied, OK in its list must act as a cancel and leave the new split as it was
// offered.
TEST_F(Commission, DeletingTheLastTemplateLeavesNothingToUse)
{
    data.addRow("PCOMML", {{"Description", "Only"}, {"Agent", "Jones"}, {"Split", 10}});
    auto l = list(1, 1);
    // Used in this order: the first by the library list, the second by the split editor when it is
    // cancelled.
    messages.answerNext(ui::MsgButton::Yes); // "Delete selected, are you sure?"
    messages.answerNext(ui::MsgButton::Yes); // "Discard Changes?"
    testsupport::whenModal<TfmPcommEdit>([&](TfmPcommEdit *e) {
        testsupport::whenModal<TfmCommLibList>([](TfmCommLibList *lib) {
            EXPECT_EQ(lib->windowTitle(), "Commission Library List");
            lib->DeleteBtn->click();
            EXPECT_EQ(lib->TemplateList->count(), 0);
            lib->OKBtn->click();
            EXPECT_EQ(lib->result(), QDialog::Rejected);
        });
        e->LibraryBtn->click();
        // An empty agent and 100 are the values a new split starts with; the template would have
        // given Jones and 10.
        EXPECT_EQ(e->split().field("Agent").asString(), "");
        EXPECT_EQ(e->split().field("Split").asFloat(), 100);
        e->CancelBtn->click();
    });
    l->AddBtn->click();
    EXPECT_EQ(messages.texts(), QStringList({"Delete selected, are you sure?", "Discard Changes?"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMML"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMM"), 0);
}

// Smith has a split on both policies, so deleting the one on policy 1 shows whether the delete
// keeps to the list's product.
TEST_F(Commission, DeleteAsksAndEditWithoutChangesClosesAtOnce)
{
    data.addRow("PCOMM", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 1}, {"Agent", "Smith"}, {"Split", 50}});
    data.addRow("PCOMM", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 2}, {"Agent", "Smith"}, {"Split", 50}});
    auto l = list(1, 1);
    // An existing split opened and left unchanged closes without a question, unlike a new one.
    testsupport::whenModal<TfmPcommEdit>([&](TfmPcommEdit *e) { e->CancelBtn->click(); });
    l->EditBtn->click();
    EXPECT_EQ(messages.count(), 0);
    messages.answerNext(ui::MsgButton::No);
    l->DeleteBtn->click();
    // Answered with No, the delete leaves both rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMM"), 2);
    messages.answerNext(ui::MsgButton::Yes);
    l->DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete selected, are you sure ?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMM WHERE SequenceNo = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCOMM WHERE SequenceNo = 2"), 1);
    // With no split left, Edit and Delete do nothing.
    l->EditBtn->click();
    l->DeleteBtn->click();
    // Still the two delete questions from before; the last two clicks raised no message and opened
    // no editor.
    EXPECT_EQ(messages.count(), 2);
}

TEST_F(Commission, TheStockEditorsCommissionOpensTheHoldingsSplits)
{
    data.addProduct("STOCK", 7, 0, 3, {{"Number", "S-3"}});
    auto *w = new TfmProductE1(data.ctx());
    w->ClientID = 7;
    w->LoadProducts();
    w->show();
    QApplication::processEvents();
    w->SelectProduct(3, ProductKind::Stock);
    // Set by the innermost handler. Without it the test would pass even if the commission list
    // never opened, as its checks would not run.
    bool listed = false;
    testsupport::whenModal<TfmStock>([&](TfmStock *e) {
        testsupport::whenModal<TfmCommList>([&](TfmCommList *l) {
            EXPECT_EQ(l->windowTitle(), "Stock/Fund Commission List");
            // Compared as one tuple, so a failure shows the tag and the product key together.
            EXPECT_EQ(std::tuple(l->tag(), l->ClientID, l->DependentID, l->SequenceNo), std::tuple(3, 7, 0, 3));
            listed = true;
            l->CloseBtn->click();
        });
        e->CommissionBtn->click();
        messages.answerNext(ui::MsgButton::Yes);
        e->CancelBtn->click();
    });
    w->OpenBtn->click();
    EXPECT_TRUE(listed);
    // The window is owned by no one else here and must go before the fixture's database does.
    delete w;
}
