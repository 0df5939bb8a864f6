// The Control Center's commands as a user gives them: a new other asset and agent appointment
// through their editors (saved and cancelled), Delete and Move with their questions, the find by
// account number, the deposits moved between holdings, and the editors' own rules.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include "clients/containergrid.h"
#include "clients/fmclientlookup.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formpanel.h"
#include "products/fmassetsedit.h"
#include "products/fmdepositmove.h"
#include "products/fmproducte1.h"
#include "products/fmproductfind.h"
#include "products/fmvannuityedit.h"
#include "products/tests/productdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using schema::ProductKind;

namespace {

// Runs the window's commands against a database filled for each test, then checks the stored rows,
// the current product and the message texts. A modal editor blocks the command that opens it, so a
// test first queues its answers in messages and hands whenModal a callback, and only then triggers
// the command. The callback works in the dialog and has to close it, or the command would not
// return. The window, the row counts and the added products all go through the one data object.
class ProductCommandsWindow : public ::testing::Test
{
protected:
    void SetUp() override { producttest::addFixturePerson(data); }
    // TearDown runs before the fixture's members are destroyed, so the window goes while the
    // database it works on still exists.
    void TearDown() override { delete fmProductE1; }

    // ClientID has to be set before LoadProducts, which builds the list for that person. Events
    // are processed after show so that the window is laid out before a test presses anything. The
    // reference stays usable until TearDown.
    TfmProductE1 &open(int clientId)
    {
        auto *w = new TfmProductE1(data.ctx());
        w->ClientID = clientId;
        w->LoadProducts();
        w->resize(1000, 650);
        w->show();
        QApplication::processEvents();
        return *w;
    }
    // Reads one number straight from the tables, past the window's own list, so a test sees what
    // was really stored. A null result reads as 0.
    qint64 count(const QString &sql) { return data.db().scalar(sql).toLongLong(); }
    // Finds the menu entry by the product kind kept in its data rather than by its caption. An
    // entry without data reads as 0, so it cannot be taken for a real kind such as 4 or 10. Null
    // comes back when no entry has the kind.
    QAction *newItem(TfmProductE1 &w, int kind)
    {
        for (QAction *a : w.NewMenu->actions())
            if (a->data().toInt() == kind)
                return a;
        return nullptr;
    }

    // Declared before data and messages, so it is built first and destroyed last. Default dates of
    // new products therefore come out as 2026-03-15 on every run.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    // Takes the place of the user at message boxes: answers are queued before the question comes
    // up, and the texts shown are kept for the checks.
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST_F(ProductCommandsWindow, ANewOtherAssetIsSavedWithItsAnnualAmountAndSelected)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    testsupport::whenModal<TfmAssetsEdit>([&](TfmAssetsEdit *e) {
        EXPECT_EQ(e->windowTitle(), "Other Assets/Liabilities Information - Baker Ann");
        // A new product opens in mode 3, while an existing one opened with OpenBtn has mode 2.
        EXPECT_EQ(e->EditMode, 3);
        EXPECT_FALSE(e->Notebook->isTabEnabled(2)); // no documents before the product is stored
        EXPECT_EQ(e->db_status->currentText(), "Active");
        EXPECT_EQ(e->db_mode->currentText(), "Monthly");
        db::Table &row = *e->master();
        // The values go into the row itself and not through the controls. No focus leaves the
        // amount field, so ModalAmountExit has to be called by hand to work out the annual amount:
        // 100 every two weeks is 100 * 26 = 2600.
        row.field("Number").setString("CAR-1");
        row.field("ModalAmount").setCurrency(db::Currency::fromWhole(100));
        row.field("Mode").setString("Bi-Weekly");
        e->ModalAmountExit();
        e->OKBtn->click();
    });
    newItem(w, 10)->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM OASSETS WHERE Number = 'CAR-1'"), 1);
    EXPECT_EQ(data.db().scalar("SELECT AnnualAmount FROM OASSETS WHERE Number = 'CAR-1'").toDouble(), 2600);
    // The fixture person already holds other asset 1, so the new one gets the next number, 2.
    EXPECT_EQ(data.db().scalar("SELECT SequenceNo FROM OASSETS WHERE Number = 'CAR-1'").toInt(), 2);
    // The test never enters this date; it comes from the fixed clock.
    EXPECT_EQ(data.db().scalar("SELECT DateAcquired FROM OASSETS WHERE Number = 'CAR-1'").toString(), "2026-03-15");
    ASSERT_NE(w.currentProduct(), nullptr);
    EXPECT_EQ(w.currentProduct()->Number, "CAR-1");
}

TEST_F(ProductCommandsWindow, CancellingANewProductLeavesNoRowAndAsksFirst)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    const qint64 before = count("SELECT COUNT(*) FROM AGENTAPP");
    // The answers are used in the order queued: the first Cancel is refused, the second goes
    // through.
    messages.answerNext(ui::MsgButton::No);
    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmAgentAppEdit>([&](TfmAgentAppEdit *e) {
        EXPECT_FALSE(e->Notebook->isTabEnabled(2));
        e->CancelBtn->click(); // "Discard Changes?" No: stays open
        // Checked inside the same callback, between the two clicks, because after the second one
        // the dialog is gone.
        EXPECT_TRUE(e->isVisible());
        e->CancelBtn->click(); // Yes
    });
    newItem(w, 11)->trigger();
    EXPECT_EQ(messages.texts(), QStringList({"Discard Changes?", "Discard Changes?"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM AGENTAPP"), before);
    // The fixture person holds nine products, so the list has neither gained a line nor lost one.
    EXPECT_EQ(w.DMproduct.size(), 9);
}

TEST_F(ProductCommandsWindow, OpeningAnAppointmentAndCancellingLeavesItAsItWas)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    w.SelectProduct(1, ProductKind::AgentAppointment);
    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmAgentAppEdit>([&](TfmAgentAppEdit *e) {
        EXPECT_EQ(e->EditMode, 2);
        EXPECT_TRUE(e->Notebook->isTabEnabled(2));
        EXPECT_EQ(e->db_number->text(), "12345");
        // Changes the open row so that Cancel has something to throw away; without it the check on
        // the stored number would prove nothing.
        e->master()->field("Number").setString("99999");
        e->CancelBtn->click();
    });
    w.OpenBtn->click();
    // Both fixture appointments have the number 12345 and differ in their state, so a count of 2
    // means that the edited one kept its number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AGENTAPP WHERE Number = '12345'"), 2);
    // The list joins number and state, which is why its text differs from the stored number.
    EXPECT_EQ(w.currentProduct()->Number, "12345-TX");
}

TEST_F(ProductCommandsWindow, ANewVariableContractCancelledLeavesNoRowOfEitherKind)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    // One editor class serves both contract kinds, so the title is what shows that the menu entry
    // passed the right kind on.
    for (const auto &[kind, title] : {std::pair{4, "Variable Annuity Information - Baker Ann"},
                                      std::pair{5, "Variable Life Information - Baker Ann"}}) {
        SCOPED_TRACE(title);
        // The checks sit in a callback, and one that never ran would fail nothing. The flag turns
        // a dialog that did not open into a failure.
        bool shown = false;
        testsupport::whenModal<TfmVAnnuityEdit>([&](TfmVAnnuityEdit *e) {
            shown = true;
            EXPECT_EQ(e->windowTitle(), title);
            EXPECT_EQ(e->EditMode, 3);
            EXPECT_FALSE(e->AddSubAccountBtn->isEnabled());
            e->CancelBtn->click();
        });
        newItem(w, kind)->trigger();
        EXPECT_TRUE(shown);
    }
    // Each table still holds just the contract the fixture gave this person.
    EXPECT_EQ(count("SELECT COUNT(*) FROM VANN WHERE ClientID = 7 AND DependentID = 0"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM VLIFE WHERE ClientID = 7 AND DependentID = 0"), 1);
}

TEST_F(ProductCommandsWindow, DeleteAsksAndTakesTheProductWithItsRows)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    w.SelectProduct(1, ProductKind::Stock);
    messages.answerNext(ui::MsgButton::No);
    w.DeleteBtn->click();
    // After No the stock has to be there still, which also leaves it selected for the second try.
    EXPECT_EQ(count("SELECT COUNT(*) FROM STOCK WHERE ClientID = 7"), 1);
    messages.answerNext(ui::MsgButton::Yes);
    w.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete Selected, Are You Sure?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM STOCK WHERE ClientID = 7"), 0);
    // The deposits are rows of their own table, so deleting the holding has to take them along or
    // they would stay behind without an owner.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT WHERE ClientID = 7"), 0);
    EXPECT_EQ(w.DMproduct.size(), 8);

    // Client 99 has no products. Delete and Move both stop at the empty list, so no callback for
    // the person lookup is set up here.
    auto *empty = new TfmProductE1(data.ctx());
    empty->ClientID = 99;
    empty->LoadProducts();
    messages.answerNext(ui::MsgButton::Yes);
    empty->DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Empty Product List");
    empty->MoveBtn->click();
    EXPECT_EQ(messages.lastText(), "Empty Product List");
    delete empty;
}

TEST_F(ProductCommandsWindow, MoveGivesTheProductToTheChosenPerson)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    w.SelectProduct(1, ProductKind::Policy);
    // The product's own person first: refused.
    testsupport::whenModal<TfmClientLookup>([&](TfmClientLookup *dlg) {
        // Fills in the result fields and accepts, as if the user had picked a person. ClientID and
        // DependentID together name the person: 7 and 0 is the present owner, while 7 and 1
        // further down is a dependent of the same client.
        dlg->ClientID = 7;
        dlg->DependentID = 0;
        dlg->done(QDialog::Accepted);
    });
    w.MoveBtn->click();
    EXPECT_EQ(messages.lastText(), "Same Target Client Selected");

    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmClientLookup>([&](TfmClientLookup *dlg) {
        dlg->ClientID = 7;
        dlg->DependentID = 1;
        dlg->done(QDialog::Accepted);
    });
    w.MoveBtn->click();
    EXPECT_EQ(messages.lastText(), "Are You Sure?");
    // The dependent had policy 1 already: the moved one is number 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM POLICY WHERE ClientID = 7 AND DependentID = 1 AND SequenceNo = 2 "
                    "AND Number = 'P-1'"),
              1);
    // The window stays with the person the product was taken from, whose list goes from nine
    // products to eight.
    EXPECT_EQ(w.DMproduct.size(), 8);
    EXPECT_EQ(w.ClientID, 7);
    EXPECT_EQ(w.DependentID, 0);
}

TEST_F(ProductCommandsWindow, FindByAccountNumberSelectsTheFoundProduct)
{
    // The product belongs to client 8 while the window shows client 7, so a find that works has to
    // change the person as well as the selection.
    data.addProduct("OASSETS", 8, 0, 4, {{"Number", "ZZ-9"}});
    TfmProductE1 &w = open(producttest::FixtureClient);
    testsupport::whenModal<TfmProductFind>([&](TfmProductFind *find) {
        EXPECT_EQ(find->CategoryList->currentText(), "Variable Annuity");
        find->CategoryList->setCurrentIndex(5);
        // The beginning of the number is enough: ZZ finds ZZ-9.
        find->Edit1->setText("ZZ");
        find->OKBtn->click();
    });
    w.FindByAccountNumberClick();
    EXPECT_EQ(w.ClientID, 8);
    ASSERT_NE(w.currentProduct(), nullptr);
    EXPECT_EQ(w.currentProduct()->Number, "ZZ-9");
    // The search must leave the table on its primary key index, whatever order it used to look up
    // the number.
    EXPECT_EQ(w.DBoasset.indexName(), "idxPrimaryKey");

    // The category is kept for the next time.
    testsupport::whenModal<TfmProductFind>([&](TfmProductFind *find) {
        EXPECT_EQ(find->CategoryList->currentIndex(), 5);
        find->CancelBtn->click();
    });
    w.FindByAccountNumberClick();
}

TEST_F(ProductCommandsWindow, MoveDepositsRefusesTheHoldingItselfAndMovesToAnother)
{
    // The target belongs to another client and has sequence number 2, so the moved deposits must
    // change both parts of their key.
    data.addProduct("STOCK", 8, 0, 2, {{"Number", "S-200"}});
    TfmProductE1 &w = open(producttest::FixtureClient);
    w.SelectProduct(1, ProductKind::Stock);
    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmDepositMove>([&](TfmDepositMove *d) {
        d->SearchText->setText("S-100");
        d->OKBtn->click();
    });
    w.MoveDepositsClick();
    EXPECT_EQ(messages.lastText(), "Same Target Product Selected");
    // The refusal comes before anything is written, so all three deposits are still with their
    // holding.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT WHERE ClientID = 7"), 3);

    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmDepositMove>([&](TfmDepositMove *d) {
        d->SearchText->setText("S-200");
        d->OKBtn->click();
    });
    w.MoveDepositsClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT WHERE ClientID = 7"), 0);
    // The deposits now carry the target's client and sequence number, and none was lost on the
    // way: three left and three arrived.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT WHERE ClientID = 8 AND SequenceNo = 2"), 3);
}

TEST_F(ProductCommandsWindow, ContainersOfAProductShowItsOwnAndDeleteAsks)
{
    // Both images have the same person and the same sequence number 1, so FileType alone tells
    // them apart. For an appointment it is 12, although its product kind is 11.
    data.addProduct("CIMAGE", 7, 0, 1, {{"FileType", 12}, {"ImageDesc", "License copy"}});
    data.addProduct("CIMAGE", 7, 0, 1, {{"FileType", 2}, {"ImageDesc", "Policy scan"}});
    TfmProductE1 &w = open(producttest::FixtureClient);
    w.SelectProduct(1, ProductKind::AgentAppointment);
    messages.answerNext(ui::MsgButton::No);
    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmAgentAppEdit>([&](TfmAgentAppEdit *e) {
        db::Table &images = e->Containers->DBcimage();
        EXPECT_EQ(images.recordCount(), 1);
        // The grid shows the type as text, made from the FileType number.
        EXPECT_EQ(e->Containers->Grid->model()->index(0, 0).data().toString(), "Agent Appointment");
        e->Containers->DeleteClick(); // No
        EXPECT_EQ(images.recordCount(), 1);
        e->Containers->DeleteClick(); // Yes
        EXPECT_EQ(images.recordCount(), 0);
        e->OKBtn->click();
    });
    w.OpenBtn->click();
    EXPECT_EQ(messages.texts().first(), "Delete Container Selected\r\rContinue?");
    // The policy's image shares person and sequence number with the deleted one and has to
    // survive.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CIMAGE WHERE FileType = 2"), 1);
    EXPECT_EQ(ContainerTypeText(10), "Other Assets");
    // A number without a text of its own gives ERROR! instead of an empty cell.
    EXPECT_EQ(ContainerTypeText(7), "ERROR!");
}

TEST_F(ProductCommandsWindow, CaptionLettersTakeTheFocusToTheirFields)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    w.SelectProduct(1, ProductKind::OtherAssets);
    // Set when the caption is found. Without it, a changed caption would skip the check and the
    // test would still pass.
    bool checked = false;
    testsupport::whenModal<TfmAssetsEdit>([&](TfmAssetsEdit *e) {
        for (QLabel *label : e->PanelGeneral->findChildren<QLabel *>())
            if (label->text() == "Account &Number") {
                // Qt sends the letter after the ampersand to the label's buddy, so without a buddy
                // the shortcut would do nothing.
                EXPECT_EQ(label->buddy(), e->db_number);
                checked = true;
            }
        e->done(QDialog::Rejected);
    });
    w.OpenBtn->click();
    EXPECT_TRUE(checked);
}

TEST_F(ProductCommandsWindow, TheAppointmentPageScalesByADoubleClickNextTime)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    w.SelectProduct(1, ProductKind::AgentAppointment);
    messages.answerNextInput(QString("10"));
    testsupport::whenModal<TfmAgentAppEdit>([&](TfmAgentAppEdit *e) {
        ASSERT_NE(e->Scaling, nullptr);
        // Calls the handler directly in place of a real double click; it asks for the percentage,
        // and the queued input answers 10.
        e->Scaling->panelDoubleClicked(e->PanelGeneral);
        EXPECT_EQ(e->Scaling->value(e->PanelGeneral), 10);
        e->done(QDialog::Rejected);
    });
    // Queued before OpenBtn is clicked, since that click does not return until the editor has
    // closed.
    messages.answerNext(ui::MsgButton::Yes);
    w.OpenBtn->click();
    EXPECT_TRUE(messages.texts().contains("You must close this window for new scaling to take effect"))
        << messages.texts().join('|').toStdString();
    // Opened again: the page is scaled by 110 %.
    testsupport::whenModal<TfmAgentAppEdit>([&](TfmAgentAppEdit *e) {
        // The stored value is an addition in per cent: 10 gives 1 + 10 / 100 = 1.1. It is applied
        // when the page is built, so the second opening shows it and the first did not.
        EXPECT_DOUBLE_EQ(e->Scaling->appliedFactor(e->PanelGeneral), 1.1);
        e->done(QDialog::Rejected);
    });
    w.OpenBtn->click();
}
