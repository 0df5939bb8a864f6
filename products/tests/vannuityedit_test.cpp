// The variable annuity and variable life editor as a user works it from the Control Center, each
// case run in both configurations: transactions that move their sub-account by the worked cases,
// "Refresh", the sub-account dialog's refusals and its change of fund, renumbering, a new contract,
// and what only one of the two kinds does.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/datasetmodel.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "products/fmcusipedit.h"
#include "products/fmproducte1.h"
#include "products/fmvannuityedit.h"
#include "products/tests/productdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

using schema::ProductKind;

namespace {

// Works the variable contract editor from the Control Center and runs the same test bodies for
// variable annuity and variable life. The parameter selects the tables through t(), and life()
// marks the places where the two kinds differ. Each test starts from contract C-100 with one
// sub-account of 100 units at 12.00, worth 1200. edit() opens the contract and runs the test's
// lambda while the editor is modal, so the lambda has to close the editor itself; stored rows are
// checked by SQL, inside the lambda or after it.
constexpr int Client = 7;
// The contract's sequence number. SelectProduct is given this number and not a position in the
// list.
constexpr int Seq = 5;

class VariableEditor : public ::testing::TestWithParam<ProductKind>
{
protected:
    // The base state for both kinds. Tests add further rows before they open the editor, so that
    // it loads them.
    void SetUp() override
    {
        data.addPerson(Client, 0, QStringLiteral("Baker Ann"));
        data.addProduct(t().contracts, Client, 0, Seq, {{"Number", "C-100"}, {"Mode", "Monthly"}});
        // These two pairs of CUSIP and fund code are the whole list of funds, so a sub-account
        // with another pair counts as unlisted.
        data.addRow("CUSIP", {{"CUSIP", "AAA111111"}, {"FundCode", "01"}, {"FundName", "Growth Fund"}});
        data.addRow("CUSIP", {{"CUSIP", "BBB222222"}, {"FundCode", "02"}, {"FundName", "Income Fund"}});
        // 100 units at 12.00 as of the end of January.
        subAccount("AAA111111", "01", {{"UnitBalance", 100.0}, {"UnitValue", 12.0}, {"CurrentValue", 1200},
                                       {"AsOf", QDate(2026, 1, 31)}, {"UVAsOf", QDate(2026, 1, 31)}});
    }
    // Deletes the Control Center that open() created, before the fixture's database is destroyed.
    void TearDown() override { delete fmProductE1; }

    const products::VariableTables &t() const { return products::VariableTablesOf(GetParam()); }
    bool life() const { return GetParam() == ProductKind::VariableLife; }
    // Takes the extra values by copy and inserts the key columns last, so the arguments win over
    // an entry of the same name.
    void subAccount(const QString &cusip, const QString &fund, QVariantMap more = {}, const QString &number = "C-100")
    {
        more.insert("Number", number);
        more.insert("CUSIP", cusip);
        more.insert("FundCode", fund);
        data.addRow(t().subAccounts, more);
    }
    // The fund code is fixed to 01, the fund of AAA111111. Transactions of other funds are
    // therefore added with addRow directly.
    void tx(const QString &cusip, const QDate &date, double amount, double units, double price)
    {
        data.addRow(t().transactions, {{"Number", "C-100"}, {"CUSIP", cusip}, {"FundCode", "01"}, {"TxDate", date},
                                       {"Amount", amount}, {"Units", units}, {"UnitPrice", price}});
    }
    QVariant value(const QString &sql) { return data.db().scalar(sql); }
    // Joins units, unit value and current value into one string, such as "110.0|12.5|1375", so
    // that one comparison covers the three. A NULL in any of them makes the whole string NULL,
    // which comes back empty.
    QString subAccountValue(const QString &cusip)
    {
        return value(QStringLiteral("SELECT UnitBalance || '|' || UnitValue || '|' || CurrentValue FROM %1 "
                                    "WHERE Number = 'C-100' AND CUSIP = '%2'")
                         .arg(t().subAccounts, cusip))
            .toString();
    }

    // The reference stays valid until TearDown, which deletes the window.
    TfmProductE1 &open()
    {
        auto *w = new TfmProductE1(data.ctx());
        w->ClientID = Client;
        w->LoadProducts();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    // Opens the contract in its editor and runs `work` there.
    void edit(const std::function<void(TfmVAnnuityEdit *)> &work)
    {
        TfmProductE1 &w = open();
        w.SelectProduct(Seq, GetParam());
        // Without this flag a test would pass with no checks made if the editor did not open,
        // since its checks are inside `work`.
        bool shown = false;
        testsupport::whenModal<TfmVAnnuityEdit>([&](TfmVAnnuityEdit *e) {
            shown = true;
            work(e);
        });
        // Returns once the editor has been closed, so the caller can check the stored rows right
        // after edit().
        w.OpenBtn->click();
        EXPECT_TRUE(shown);
    }
    // Finds the menu entry by the product kind stored in its data and not by its caption. Returns
    // null if no entry has that kind.
    QAction *newItem(TfmProductE1 &w)
    {
        for (QAction *a : w.NewMenu->actions())
            if (a->data().toInt() == int(GetParam()))
                return a;
        return nullptr;
    }
    // Selecting the old text first makes the keys replace it. Real key events are used so that the
    // control reacts as it does to a user.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // "&Add" on the transactions page: `amount` at `price` on `date`, units worked out by the button.
    void addTransaction(TfmVAnnuityEdit *e, const QDate &date, const QString &amount, const QString &price,
                        ui::MsgButton update = ui::MsgButton::Yes)
    {
        // Queued before the dialog opens because the question comes up while the dialog is being
        // finished, inside the click on "&Add".
        messages.answerNext(update); // "Update subaccount value?"
        testsupport::whenModal<TfmVannTxEdit>([&](TfmVannTxEdit *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Add Transaction");
            // The date is set in the editor's dataset, which by now stands on the new transaction.
            e->DBtransactions->field("TxDate").setDate(date);
            typeInto(dlg->db_amount, amount);
            typeInto(dlg->db_unitprice, price);
            // Works the units out from amount and price: 125 at 12.5 gives 10. A price of 0, as
            // used for the fixed account, leaves them at 0.
            dlg->UnitsBtnClick();
            dlg->OKBtn->click();
        });
        e->AddTxBtn->click();
    }

    // Later than the transactions the tests enter, and declared before data so that it is in force
    // while data is built.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

INSTANTIATE_TEST_SUITE_P(BothKinds, VariableEditor,
                         ::testing::Values(ProductKind::VariableAnnuity, ProductKind::VariableLife),
                         [](const auto &info) {
                             // The names become part of the test names, so a failure tells which
                             // of the two kinds it belongs to.
                             return info.param == ProductKind::VariableLife ? std::string("Life") : std::string("Annuity");
                         });

} // namespace

TEST_P(VariableEditor, TransactionsMoveTheirSubAccountByTheWorkedCases)
{
    edit([&](TfmVAnnuityEdit *e) {
        // The balance shown is the sum of the sub-accounts, here the single one with 1200.
        EXPECT_EQ(e->AccountBalance->text(), "$1,200.00");
        ASSERT_TRUE(e->Notebook->isTabEnabled(TfmVAnnuityEdit::pgTransactions));
        e->Notebook->setCurrentIndex(TfmVAnnuityEdit::pgTransactions);

        // A later buy brings its price and date: 110 x 12.50.
        addTransaction(e, QDate(2026, 2, 15), "125", "12.5");
        // The buy adds 125 / 12.5 = 10 units to the 100. Its price replaces 12.00 because its date
        // is later than the "as of" date, and the total is worked out anew from both.
        EXPECT_EQ(subAccountValue("AAA111111"), "110.0|12.5|1375");
        EXPECT_EQ(value("SELECT AsOf || ' ' || UVAsOf FROM " + t().subAccounts).toString(), "2026-02-15 2026-02-15");
        EXPECT_FALSE(e->CancelBtn->isEnabled()) << "a stored transaction locks Cancel";
        EXPECT_TRUE(e->ListChanged);
        EXPECT_EQ(e->AccountBalance->text(), "$1,375.00");

        // Put back, then the same buy dated before "as of": the unit value stays, 110 x 12.00.
        data.db().execute("UPDATE " + t().subAccounts + " SET UnitBalance = 100, UnitValue = 12, CurrentValue = 1200, "
                          "AsOf = '2026-01-31', UVAsOf = '2026-01-31'");
        // Deleted behind the dataset's back, so the refresh that follows is needed for the editor
        // to notice.
        data.db().execute("DELETE FROM " + t().transactions);
        e->DBtransactions->refresh();
        addTransaction(e, QDate(2026, 1, 15), "125", "12.5");
        EXPECT_EQ(subAccountValue("AAA111111"), "110.0|12.0|1320");

        // Deleting it with the update takes its units off at its own price: 1320 - 125 = 1195.
        ASSERT_EQ(e->TxModel->rowCount(), 1);
        // Two questions follow one click, and the answers are used up in the order they are
        // queued.
        messages.answerNext(ui::MsgButton::Yes); // "Delete selected, are you sure ?"
        messages.answerNext(ui::MsgButton::Yes); // "Update subaccount value?"
        e->DeleteTxBtn->click();
        // The value drops by the transaction's amount and is not worked out again from units and
        // price, which would give 100 x 12.00 = 1200.
        EXPECT_EQ(subAccountValue("AAA111111"), "100.0|12.0|1195");
        EXPECT_EQ(e->AccountBalance->text(), "$1,195.00");
        EXPECT_EQ(e->TxModel->rowCount(), 0);
        // Looks at the last two messages because the two buys before have left their own.
        EXPECT_EQ(messages.texts().mid(messages.texts().size() - 2),
                  QStringList({"Delete selected, are you sure ?", "Update subaccount value?"}));

        // A stored transaction has already changed the sub-account, so leaving without saving is
        // refused from here on.
        e->close();
        QApplication::processEvents();
        EXPECT_TRUE(e->isVisible()) << "only Save closes the window now";
        e->OKBtn->click();
    });
    ASSERT_NE(fmProductE1->currentProduct(), nullptr);
    // The Control Center's own copy of the product has to carry the new value once the editor is
    // closed.
    EXPECT_EQ(fmProductE1->currentProduct()->CurrentValue, db::Currency::fromWhole(1195));
}

TEST_P(VariableEditor, AFixedAccountMovesByItsAmountsAndRefreshSumsThem)
{
    // Its value of 1000 does not agree with its one earlier transaction of 900. That difference is
    // what shows below whether a value was moved or summed up afresh.
    subAccount("BBB222222", "02", {{"FixedAcct", true}, {"CurrentValue", 1000}, {"AsOf", QDate(2026, 1, 31)}});
    data.addRow(t().transactions, {{"Number", "C-100"}, {"CUSIP", "BBB222222"}, {"FundCode", "02"},
                                   {"TxDate", QDate(2025, 6, 1)}, {"Amount", 900}});
    tx("AAA111111", QDate(2025, 6, 1), 960, 80, 12);
    edit([&](TfmVAnnuityEdit *e) {
        e->Notebook->setCurrentIndex(TfmVAnnuityEdit::pgTransactions);
        // A new transaction goes to the sub-account the cursor is on, so this has to come before
        // the add.
        ASSERT_TRUE(e->DBsubaccounts->locate("CUSIP", "BBB222222"));
        addTransaction(e, QDate(2026, 2, 1), "250", "0");
        // A fixed account has no units: the amount is added to the value, 1000 + 250 = 1250.
        EXPECT_EQ(subAccountValue("BBB222222"), "0.0|0.0|1250");

        messages.answerNext(ui::MsgButton::Yes); // "Recalculate all sub account ...?"
        e->RefreshBtn->click();
        EXPECT_EQ(messages.lastText(),
                  "Recalculate all sub account Unit Balances and Current Values?\r\rAre You Sure?");
        // The fixed account is the sum of its amounts; the variable one its units at its unit value.
        EXPECT_EQ(subAccountValue("BBB222222"), "0.0|0.0|1150");
        // The fixed account became 900 + 250 = 1150, so the 1000 it started with is gone. This one
        // had 100 units but transactions for just 80, hence 80 x 12.00 = 960, and the balance is
        // 1150 + 960 = 2110.
        EXPECT_EQ(subAccountValue("AAA111111"), "80.0|12.0|960");
        EXPECT_EQ(e->AccountBalance->text(), "$2,110.00");
        e->OKBtn->click();
    });
}

TEST_P(VariableEditor, EditingATransactionsUnitsLeavesTheSubAccountUntilRefresh)
{
    // Matches the sub-account exactly, 100 units for 1200, so a refresh before the edit would have
    // changed nothing.
    tx("AAA111111", QDate(2025, 6, 1), 1200, 100, 12);
    edit([&](TfmVAnnuityEdit *e) {
        e->Notebook->setCurrentIndex(TfmVAnnuityEdit::pgTransactions);
        ASSERT_EQ(e->TxModel->rowCount(), 1);
        testsupport::whenModal<TfmVannTxEdit>([&](TfmVannTxEdit *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Edit Transaction");
            // Changes the units alone; amount and price stay as they were.
            typeInto(dlg->db_units, "90");
            dlg->OKBtn->click();
        });
        e->EditTxBtn->click();
        EXPECT_EQ(messages.lastText(), "NOTE: EDIT CHANGES DO NOT UPDATE SUBACCOUNT VALUES\r\rPlease delete and reenter "
                                       "transaction to affect subaccount balance");
        // The edit is stored with the transaction, while the sub-account keeps its old figures.
        EXPECT_EQ(subAccountValue("AAA111111"), "100.0|12.0|1200");
        messages.answerNext(ui::MsgButton::Yes);
        e->RefreshBtn->click();
        // Refresh counts the edited units: 90 x 12.00 = 1080.
        EXPECT_EQ(subAccountValue("AAA111111"), "90.0|12.0|1080");
        e->OKBtn->click();
    });
    EXPECT_EQ(value("SELECT Units FROM " + t().transactions).toDouble(), 90);
}

TEST_P(VariableEditor, ASubAccountWithTransactionsIsNotDeleted)
{
    subAccount("BBB222222", "02");
    tx("AAA111111", QDate(2025, 6, 1), 1200, 100, 12);
    edit([&](TfmVAnnuityEdit *e) {
        ASSERT_TRUE(e->DBsubaccounts->locate("CUSIP", "AAA111111"));
        // The question comes before the check for transactions, so Yes is needed even on the way
        // to the refusal.
        messages.answerNext(ui::MsgButton::Yes);
        e->DeleteSubAccountBtn->click();
        EXPECT_EQ(messages.texts(), QStringList({"Delete Sub-Account Selected.\rAre you sure?",
                                                 "Cannot Delete, Transactions Still Exist"}));
        ASSERT_TRUE(e->DBsubaccounts->locate("CUSIP", "BBB222222"));
        messages.answerNext(ui::MsgButton::Yes);
        e->DeleteSubAccountBtn->click();
        EXPECT_TRUE(e->CancelBtn->isEnabled()) << "sub-accounts are no transactions";
        e->CancelBtn->click();
    });
    // BBB222222 is gone although the editor was left with Cancel: deleting a sub-account takes
    // effect at once and is not undone.
    EXPECT_EQ(value("SELECT group_concat(CUSIP) FROM " + t().subAccounts).toString(), "AAA111111");
}

TEST_P(VariableEditor, ASubAccountNeedsAListedFundAndTakesItsRowsToANewOne)
{
    // A fund the CUSIP list no longer has.
    subAccount("OLD000000", "09", {{"UnitBalance", 5.0}});
    // A transaction and a balance history row of the old fund, which have to follow the
    // sub-account when its fund changes.
    data.addRow(t().transactions, {{"Number", "C-100"}, {"CUSIP", "OLD000000"}, {"FundCode", "09"},
                                   {"TxDate", QDate(2025, 6, 1)}, {"Amount", 50}, {"Units", 5.0}});
    data.addRow("PRBALHST", {{"FileType", int(GetParam())}, {"Number", "C-100"}, {"CUSIP", "OLD000000"},
                             {"FundCode", "09"}, {"YearNo", 2025}, {"MonthNo", 12}, {"DayNo", 31}});
    edit([&](TfmVAnnuityEdit *e) {
        ASSERT_TRUE(e->DBsubaccounts->locate("CUSIP", "OLD000000"));
        testsupport::whenModal<TfmVannEditSA>([&](TfmVannEditSA *dlg) {
            EXPECT_EQ(dlg->windowTitle(), life() ? "Variable Life Sub-Account Information"
                                                 : "Variable Annuity Sub-Account Information");
            // The symbol box exists for the annuity alone, so its pointer is null for variable
            // life.
            EXPECT_EQ(dlg->db_symbol == nullptr, life());
            // The fixed account box is locked for an existing sub-account, whereas the next test
            // can click it on a new one.
            EXPECT_FALSE(dlg->db_fixedacct->isEnabled());
            EXPECT_EQ(dlg->balanceRowEnabled(), life());
            // OLD000000 with 09 is not in the fund list, so OK is refused even though nothing has
            // been edited.
            dlg->OKBtn->click();
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(messages.lastText(), "Invalid Cusip-Fund Combination");

            messages.answerNext(ui::MsgButton::Yes); // "Update Product Type using Fund Name ...?"
            // A dialog inside a dialog: this handler is registered while the outer one is running,
            // just before the button that opens the fund search.
            testsupport::whenModal<TfmCusipEdit>([](TfmCusipEdit *picker) {
                picker->SearchForChange("BBB");
                picker->SelectBtn->click();
            });
            dlg->CusipSearchBtn->click();
            EXPECT_EQ(dlg->db_cusip->text(), "BBB222222");
            dlg->OKBtn->click();
            EXPECT_FALSE(dlg->isVisible()) << messages.lastText().toStdString();
        });
        e->EditSubAccountBtn->click();
        // Moving rows to another fund does not lock Cancel, unlike a stored transaction.
        EXPECT_TRUE(e->CancelBtn->isEnabled());
        e->OKBtn->click();
    });
    // The Yes queued above takes the fund's name as the product type, and the name is also entered
    // once in the PTYPE list.
    EXPECT_EQ(value("SELECT ProductType FROM " + t().subAccounts + " WHERE CUSIP = 'BBB222222'").toString(),
              "Income Fund");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PTYPE WHERE Name = 'Income Fund'").toInt(), 1);
    EXPECT_EQ(value("SELECT CUSIP || '/' || FundCode FROM " + t().transactions + " WHERE Amount = 50").toString(),
              "BBB222222/02");
    EXPECT_EQ(value("SELECT CUSIP || '/' || FundCode FROM PRBALHST").toString(), "BBB222222/02");
}

TEST_P(VariableEditor, AddingASubAccountSwitchesItsRowsForAFixedAccount)
{
    edit([&](TfmVAnnuityEdit *e) {
        testsupport::whenModal<TfmVannEditSA>([&](TfmVannEditSA *dlg) {
            EXPECT_EQ(dlg->RateLabel->text(), "Unit Value");
            // Switches the dialog to a fixed account: the same three rows now ask for rate,
            // maturity and guarantee period.
            dlg->db_fixedacct->click();
            EXPECT_EQ(dlg->RateLabel->text(), "Fixed Rate");
            EXPECT_EQ(dlg->RateDateLabel->text(), "Maturity Date");
            EXPECT_EQ(dlg->BalanceLabel->text(), "Guarantee Period");
            const bool before = dlg->balanceRowEnabled();
            // The double-click is sent to the dialog itself and not to one of its controls. It
            // flips the balance row between enabled and disabled, so the test compares it with the
            // state before.
            QTest::mouseDClick(dlg, Qt::LeftButton, {}, QPoint(2, 2));
            EXPECT_NE(dlg->balanceRowEnabled(), before);
            // Answers the question about taking the fund's name as the product type, this time
            // with No.
            messages.answerNext(ui::MsgButton::No);
            testsupport::whenModal<TfmCusipEdit>([](TfmCusipEdit *picker) {
                picker->SearchForChange("BBB");
                picker->SelectBtn->click();
            });
            dlg->CusipSearchBtn->click();
            typeInto(dlg->db_rate, "3.5");
            dlg->OKBtn->click();
        });
        e->AddSubAccountBtn->click();
        EXPECT_EQ(e->SubAccountModel->rowCount(), 2);
        e->OKBtn->click();
    });
    // The rate typed into the shared box was stored as FixedRate, and UnitValue stayed NULL, which
    // IFNULL turns into a dash so that the joined string is not lost.
    EXPECT_EQ(value("SELECT FixedAcct || '|' || FixedRate || '|' || IFNULL(UnitValue, '-') FROM " + t().subAccounts +
                    " WHERE CUSIP = 'BBB222222'")
                  .toString(),
              "1|3.5|-");
}

TEST_P(VariableEditor, RenumberingMovesTheRowsAtOnceOrIsRefusedAndPutBack)
{
    tx("AAA111111", QDate(2025, 6, 1), 1200, 100, 12);
    data.addRow("PRBALHST", {{"FileType", int(GetParam())}, {"ClientID", Client}, {"DependentID", 0},
                             {"SequenceNo", Seq}, {"Number", "C-100"}, {"CUSIP", "AAA111111"}, {"FundCode", "01"},
                             {"YearNo", 2025}, {"MonthNo", 12}, {"DayNo", 31}});
    // The number belongs to another client, so the check for a free number has to look beyond the
    // client being edited.
    data.addProduct(t().contracts, 9, 0, 1, {{"Number", "TAKEN"}});
    edit([&](TfmVAnnuityEdit *e) {
        typeInto(e->db_number, "TAKEN");
        // Called directly to run the check made on leaving the number box. False means that the
        // number was refused, and the old one is back in the box.
        EXPECT_FALSE(e->NumberExit());
        EXPECT_EQ(messages.lastText(), "Account Number Already In Use");
        EXPECT_EQ(e->db_number->text(), "C-100");
        EXPECT_TRUE(e->CancelBtn->isEnabled());

        typeInto(e->db_number, "C-200");
        EXPECT_TRUE(e->NumberExit());
        // Moved before the contract is saved: the window can now only be saved.
        EXPECT_EQ(value("SELECT COUNT(*) FROM " + t().subAccounts + " WHERE Number = 'C-200'").toInt(), 1);
        EXPECT_EQ(value("SELECT COUNT(*) FROM " + t().transactions + " WHERE Number = 'C-200'").toInt(), 1);
        EXPECT_EQ(value("SELECT Number FROM PRBALHST").toString(), "C-200");
        // Cancelling now would leave the moved rows under a number that the contract itself does
        // not have yet, so Cancel is locked.
        EXPECT_FALSE(e->CancelBtn->isEnabled());
        EXPECT_EQ(e->SubAccountModel->rowCount(), 1) << "the grid follows the new number";
        e->OKBtn->click();
    });
    EXPECT_EQ(value("SELECT Number FROM " + t().contracts + " WHERE ClientID = 7").toString(), "C-200");
}

TEST_P(VariableEditor, ANewContractReachesNeitherTransactionsNorSubAccountsAndNeedsAFreeNumber)
{
    TfmProductE1 &w = open();
    testsupport::whenModal<TfmVAnnuityEdit>([&](TfmVAnnuityEdit *e) {
        // The mode of a contract that is not stored yet. Transactions and sub-accounts stay out of
        // reach in it.
        EXPECT_EQ(e->EditMode, 3);
        EXPECT_FALSE(e->Notebook->isTabEnabled(TfmVAnnuityEdit::pgTransactions));
        // Only the variable life contract opens its documents before it is stored.
        EXPECT_EQ(e->Notebook->isTabEnabled(TfmVAnnuityEdit::pgContainers), life());
        for (QPushButton *b : {e->AddSubAccountBtn, e->EditSubAccountBtn, e->DeleteSubAccountBtn})
            EXPECT_FALSE(b->isEnabled());
        typeInto(e->db_number, "C-100");
        // Here OK itself checks the number: the one in use keeps the window open, and the free one
        // lets it store and close.
        e->OKBtn->click();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(messages.lastText(), "Account Number Already In Use");
        typeInto(e->db_number, "C-101");
        e->OKBtn->click();
        EXPECT_FALSE(e->isVisible());
    });
    // Runs the handler registered above and returns after the editor has closed.
    newItem(w)->trigger();
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + t().contracts + " WHERE Number = 'C-101'").toInt(), 1);
}

TEST_P(VariableEditor, TheAnnualAmountFollowsTheModeByTheKindsRule)
{
    edit([&](TfmVAnnuityEdit *e) {
        db::Table &row = *e->master();
        const struct
        {
            // Monthly takes 12 payments and Quarterly 4. The annuity counts the modal amount
            // alone, 100 x 12 = 1200, while variable life adds the additional sum first, (100 +
            // 25) x 12 = 1500. A lump sum stays at 100 for both kinds, and a modal amount of 0 or
            // an unknown mode leaves the old value.
            const char *mode;
            double modal, additional;
            double annuity, life; // -1: unchanged
        } cases[] = {
            {"Monthly", 100, 25, 1200, 1500},
            {"Lump Sum", 100, 25, 100, 100},
            {"Quarterly", 100, 25, 400, 500},
            {"Monthly", 0, 25, -1, -1},
            {"Other", 100, 25, -1, -1},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.mode);
            // A value that none of the rules produces, so an unchanged amount can be told from a
            // calculated one.
            row.field("AnnualAmount").setCurrency(db::Currency::fromWhole(7));
            row.field("Mode").setString(c.mode);
            row.field("ModalAmount").setFloat(c.modal);
            // Set for variable life only, the kind whose rule uses it.
            if (life())
                row.field("AddlSum").setFloat(c.additional);
            e->ModalAmountExit();
            const double expected = life() ? c.life : c.annuity;
            EXPECT_EQ(row.field("AnnualAmount").asCurrency(), db::Currency::fromDouble(expected < 0 ? 7 : expected));
        }
        e->OKBtn->click();
    });
}

TEST_P(VariableEditor, ATransactionDoubleClickedEditsItOnlyWhereTheKindAllows)
{
    // Declared outside the lambda so that the folder lasts until the editor has closed.
    testsupport::TempDir systemDir;
    tx("AAA111111", QDate(2025, 6, 1), 1200, 100, 12);
    edit([&](TfmVAnnuityEdit *e) {
        e->Notebook->setCurrentIndex(TfmVAnnuityEdit::pgTransactions);
        bool opened = false;
        // Registered once for both double-clicks. For variable life the first one opens nothing,
        // so the handler keeps waiting and serves the second.
        testsupport::whenModal<TfmVannTxEdit>([&](TfmVannTxEdit *dlg) {
            opened = true;
            EXPECT_EQ(dlg->CostBasisBtn == nullptr, life());
            EXPECT_EQ(dlg->db_fundcode->isEnabled(), !life());
            dlg->CancelBtn->click();
        });
        emit e->TxGrid->doubleClicked(e->TxModel->index(0, 0));
        EXPECT_EQ(opened, !life()) << "variable life edits by double-click in support mode alone";
        if (life()) {
            // The support marker file opens it.
            data.ctx().SystemDir = systemDir.path();
            // An empty file is enough. The name is in upper case here, while the tracking types
            // test writes it in lower case, so both spellings have to be recognised.
            QFile marker(systemDir.file("RUVUR.INI"));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
            marker.close();
            emit e->TxGrid->doubleClicked(e->TxModel->index(0, 0));
            EXPECT_TRUE(opened);
        }
        // Opening a transaction and cancelling its dialog stores nothing, so Cancel still closes
        // the editor.
        e->CancelBtn->click();
    });
}
