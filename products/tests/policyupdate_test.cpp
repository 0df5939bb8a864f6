// Premium payments of policies: every client's policies by number with their insured, a new payment
// proposing the last date entered and the modal premium, the annual premium worked out on leaving
// the mode, the premium settings saved even when the payment fails, payments changed and deleted,
// and the way in from the main window.

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/datasetmodel.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "products/fmpolicyupdate.h"
#include "products/fmpolicyupdateedit.h"
#include "products/insuredgrid.h"
#include "products/tests/productdata.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Selecting first makes "100" replace the old amount instead of being added to it. The focus stays
// in the edit afterwards, so a test that needs the edit to be left must move the focus itself.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Runs the premium window on a small set of policies. Tests choose a policy through EditNumber,
// register the steps for the payment dialog, click a button that opens it, and then read the
// tables directly.
class PolicyUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The persons cover each way an insured is named: a client with a middle initial, a
        // dependent, and a client that has a company name but no person's name.
        data.addPerson(1, 0, "Adams Al", {{"MI", "B"}});
        data.addPerson(2, 0, "Baker Bo");
        data.addPerson(2, 1, "Baker Kid");
        data.addRow("CLIENT", {{"ClientID", 3}, {"Company", "Acme Inc"}});
        // Policies are added out of number order, P-20 before P-10, so a sorted list cannot be the
        // mere order of insertion.
        data.addProduct("POLICY", 1, 0, 1,
                        {{"Number", "P-20"}, {"ModalPremium", 50}, {"Mode", "Monthly"}, {"AnnualPremium", 600},
                         {"IssueDate", QDate(2015, 6, 1)}, {"Company", "Zenith"}});
        data.addProduct("POLICY", 2, 1, 1, {{"Number", "P-10"}, {"ModalPremium", 25}});
        // Client 2 has no dependent 7, and further down client 9 does not exist at all; both
        // policies must still be listed.
        data.addProduct("POLICY", 2, 7, 1, {{"Number", "P-30"}});
        data.addProduct("POLICY", 3, 0, 1, {{"Number", "P-40"}});
        data.addProduct("POLICY", 9, 0, 1, {{"Number", "P-50"}});
    }
    void TearDown() override { delete window; }

    // Rows a test wants in the window from the start are added before this call; later changes to
    // a table need a refresh. The window is made active because the tests check and move the
    // keyboard focus.
    TfmPolicyUpdate &open()
    {
        window = new TfmPolicyUpdate(data.ctx());
        window->show();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        return *window;
    }
    // Every payment gets the key 1/0/1, even one for P-10, which belongs to 2/1/1; the tests tell
    // payments apart by number. The default entry time of 08:00 differs from the clock's 10:00, so
    // it does not collide with a payment entered through the dialog.
    void payment(const char *number, const QDate &received, double amount, const QTime &entered = QTime(8, 0))
    {
        data.addRow("PPAY", {{"Number", number}, {"DateRecv", received}, {"DateEntered", QDateTime(received, entered)},
                             {"Amount", amount}, {"ClientID", 1}, {"DependentID", 0}, {"SequenceNo", 1}});
    }
    static QStringList column(QAbstractItemModel *model, int c)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data().toString();
        return out;
    }
    QVariant value(const QString &sql) { return data.db().scalar(sql); }

    // Supplies both the received date proposed at first, 3/15/2026, and the entry time of 10:00
    // stored with new payments.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
    TfmPolicyUpdate *window = nullptr;
};

} // namespace

TEST_F(PolicyUpdate, ListsEveryPolicyByNumberWithItsInsured)
{
    TfmPolicyUpdate &w = open();
    EXPECT_EQ(column(w.PolicyModel, 0), (QStringList{"P-10", "P-20", "P-30", "P-40", "P-50"}));
    // A dependent from DEPEND, a client from CLIENT, a company by its name, missing persons unknown.
    EXPECT_EQ(column(w.PolicyModel, 1), (QStringList{"Baker, Kid ", "Adams, Al B", "Unknown", "Acme Inc", "Unknown"}));
    EXPECT_EQ(w.PolicyModel->headerData(4, Qt::Horizontal).toString(), "Plan Name");
    // The window starts ready for typing a number: the payments are hidden, and Edit waits until
    // the payments grid has the focus.
    EXPECT_TRUE(w.PanelPayments->isHidden());
    EXPECT_FALSE(w.EditBtn->isEnabled());
    EXPECT_EQ(w.EditNumber, QApplication::focusWidget());

    // The typed text moves to the first number that is not below it: P-21 lies between P-20 and
    // P-30 and lands on P-30. Text beyond the last number, such as Q, stays on the last one, P-50.
    const struct
    {
        const char *typed;
        const char *expected;
    } cases[] = {{"P-2", "P-20"}, {"P-21", "P-30"}, {"Q", "P-50"}, {"A", "P-10"}};
    for (const auto &c : cases) {
        w.EditNumber->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(w.DBpolicy.field("Number").asString(), c.expected) << c.typed;
    }
}

TEST_F(PolicyUpdate, TwoPaymentsInARowTheSecondProposesTheFirstsDate)
{
    TfmPolicyUpdate &w = open();
    w.EditNumber->setText("P-20");
    testsupport::whenModal<TfmPolicyUpdateEdit>([&](TfmPolicyUpdateEdit *d) {
        EXPECT_EQ(d->windowTitle(), "Policy Update");
        EXPECT_EQ(d->Heading->text(), "P-20 - Adams, Al B");
        EXPECT_EQ(d->Issued->text(), "06/01/2015");
        // Nothing has been entered in this window yet, so the date is today's by the fixed clock,
        // and the amount is the policy's modal premium of 50.
        EXPECT_EQ(d->DateReceived->date(), QDate(2026, 3, 15));
        EXPECT_EQ(d->PaymentAmount->text(), "50.00");
        // Lump Sum is missing from the modes here, although the policy editor offers it.
        EXPECT_EQ(d->Mode->findText("Lump Sum"), -1);
        d->DateReceived->setDate(QDate(2026, 3, 2));
        d->OkBtn->click();
    });
    w.OkBtn->click();
    // OK empties the number for the next policy and remembers the date as it was changed in the
    // dialog, not as it was proposed.
    EXPECT_TRUE(w.EditNumber->text().isEmpty());
    EXPECT_EQ(w.LastPaymentDate, QDate(2026, 3, 2));

    w.EditNumber->setText("P-10");
    // Filled inside the dialog steps and compared after they end, when the dialog is closed.
    QDate proposed;
    testsupport::whenModal<TfmPolicyUpdateEdit>([&](TfmPolicyUpdateEdit *d) {
        proposed = d->DateReceived->date();
        // The amount may be typed with a dollar sign and thousands separator; it is stored as
        // 1025.5 in place of the proposed premium of 25.
        d->PaymentAmount->setText("$1,025.50");
        d->OkBtn->click();
    });
    // Enter in the account edit is "&OK": number, Enter, amount, Enter.
    QTest::keyClick(w.EditNumber, Qt::Key_Return);
    EXPECT_EQ(proposed, QDate(2026, 3, 2));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM PPAY").toInt(), 2);
    EXPECT_EQ(value("SELECT Amount FROM PPAY WHERE Number = 'P-20'").toDouble(), 50.0);
    EXPECT_EQ(value("SELECT Amount FROM PPAY WHERE Number = 'P-10'").toDouble(), 1025.5);
    // The payment takes the key 2/1/1 of its policy, and its other numeric columns hold 0 rather
    // than null, which would turn the whole joined text into null. DateRecv is the proposed day,
    // while DateEntered comes from the clock.
    EXPECT_EQ(value("SELECT ClientID || '/' || DependentID || '/' || SequenceNo || '/' || GroupID || '/' || Posted || '/' "
                    "|| Extra1 || '/' || Extra2 || '/' || DateRecv || '/' || DateEntered FROM PPAY WHERE Number = 'P-10'")
                  .toString(),
              "2/1/1/0/0/0/0/2026-03-02/2026-03-15 10:00:00");
}

TEST_F(PolicyUpdate, LeavingTheModeWorksOutTheAnnualPremiumAndOkSavesIt)
{
    TfmPolicyUpdate &w = open();
    w.EditNumber->setText("P-20");
    // Changes the row behind the open table, so the refresh is needed before the dialog can work
    // with the additional 10.
    data.db().execute("UPDATE POLICY SET AddlSum = 10 WHERE Number = 'P-20'");
    w.DBpolicy.refresh();
    testsupport::whenModal<TfmPolicyUpdateEdit>([&](TfmPolicyUpdateEdit *d) {
        // Leaving a control is noticed through focus events, which need the dialog to be the
        // active window.
        QApplication::setActiveWindow(d);
        type(d->ModalPremium, "100");
        d->Mode->setFocus();
        d->Mode->setCurrentIndex(d->Mode->findText("Quarterly"));
        emit d->Mode->activated(d->Mode->currentIndex());
        // Choosing a mode changes nothing yet; the old 600 stands until the focus leaves the combo
        // box. Then (100 + 10) x 4 = 440 is set.
        EXPECT_EQ(w.DBpolicy.field("AnnualPremium").asCurrency(), db::Currency::fromWhole(600));
        d->CurrentValue->setFocus();
        EXPECT_EQ(w.DBpolicy.field("AnnualPremium").asCurrency(), db::Currency::fromWhole(440));
        d->OkBtn->click();
    });
    w.OkBtn->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    EXPECT_EQ(value("SELECT AnnualPremium FROM POLICY WHERE Number = 'P-20'").toDouble(), 440.0);
    EXPECT_EQ(value("SELECT Mode FROM POLICY WHERE Number = 'P-20'").toString(), "Quarterly");
    // The payment keeps the 50 proposed when the dialog opened; raising the modal premium to 100
    // does not change it.
    EXPECT_EQ(value("SELECT Amount FROM PPAY WHERE Number = 'P-20'").toDouble(), 50.0);
}

TEST_F(PolicyUpdate, APremiumChangeIsSavedEvenWhenThePaymentFailsAndCancelDropsIt)
{
    // A payment of that day entered at this very time: the new one's key is taken.
    payment("P-20", QDate(2026, 3, 15), 50, QTime(10, 0));
    TfmPolicyUpdate &w = open();
    w.EditNumber->setText("P-20");
    testsupport::whenModal<TfmPolicyUpdateEdit>([&](TfmPolicyUpdateEdit *d) {
        type(d->CurrentValue, "12345");
        d->OkBtn->click();
    });
    w.OkBtn->click();
    // The duplicate key is reported once, and the policy row is saved all the same: the payment
    // and the premium settings do not stand or fall together.
    EXPECT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().contains("UNIQUE")) << messages.lastText().toStdString();
    EXPECT_EQ(value("SELECT CurrentValue FROM POLICY WHERE Number = 'P-20'").toDouble(), 12345.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PPAY").toInt(), 1);
    // The date is remembered even though its payment was refused, and the policy must not be left
    // in edit state.
    EXPECT_EQ(w.LastPaymentDate, QDate(2026, 3, 15));
    EXPECT_FALSE(w.DBpolicy.isEditing());

    w.EditNumber->setText("P-20");
    testsupport::whenModal<TfmPolicyUpdateEdit>([&](TfmPolicyUpdateEdit *d) {
        type(d->CurrentValue, "1");
        // Moves the focus out of the current value before Cancel, so the typed 1 is a finished
        // change that Cancel has to take back. The stored value stays at 12345.
        d->DateReceived->setFocus();
        d->CancelBtn->click();
    });
    w.OkBtn->click();
    EXPECT_EQ(value("SELECT CurrentValue FROM POLICY WHERE Number = 'P-20'").toDouble(), 12345.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PPAY").toInt(), 1);
    EXPECT_FALSE(w.DBpolicy.isEditing());
}

TEST_F(PolicyUpdate, ThePaymentsPanelChangesAndDeletesTheChosenPayment)
{
    // The P-10 payment shares its day with the second one of P-20, so changing or deleting by date
    // alone would hit the wrong row.
    payment("P-20", QDate(2026, 1, 1), 50);
    payment("P-20", QDate(2026, 2, 1), 60);
    payment("P-10", QDate(2026, 2, 1), 99);
    TfmPolicyUpdate &w = open();
    w.EditNumber->setText("P-20");
    // Showing the payments moves the focus into their grid, and that is what enables Edit and
    // Delete.
    w.ShowDeposits->setChecked(true);
    EXPECT_TRUE(w.PanelPayments->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w.DBGridPayments);
    EXPECT_TRUE(w.EditBtn->isEnabled());
    EXPECT_TRUE(w.DeleteBtn->isEnabled());
    EXPECT_EQ(column(w.PaymentModel, 0), (QStringList{"1/1/2026", "2/1/2026"}));
    EXPECT_EQ(column(w.PaymentModel, 1), (QStringList{"$50.00", "$60.00"}));

    // Selecting the second row must move DBppay with it, since Edit works on the current record.
    // The test stops here if it has not moved.
    w.DBGridPayments->setCurrentIndex(w.PaymentModel->index(1, 0));
    ASSERT_EQ(w.DBppay.field("Amount").asCurrency(), db::Currency::fromWhole(60));
    testsupport::whenModal<TfmPolicyUpdateEdit>([&](TfmPolicyUpdateEdit *d) {
        EXPECT_EQ(d->DateReceived->date(), QDate(2026, 2, 1));
        EXPECT_EQ(d->PaymentAmount->text(), "60.00");
        d->PaymentAmount->setText("65");
        d->OkBtn->click();
    });
    w.EditBtn->click();
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    // Still two payments: an edit changes the row in place and does not add another.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PPAY WHERE Number = 'P-20'").toInt(), 2);
    EXPECT_EQ(value("SELECT Amount FROM PPAY WHERE DateRecv = '2026-01-01'").toDouble(), 50.0);
    EXPECT_EQ(value("SELECT Amount FROM PPAY WHERE Number = 'P-20' AND DateRecv = '2026-02-01'").toDouble(), 65.0);
    // The focus went back to the account edit: the payment buttons wait for the grid.
    EXPECT_FALSE(w.EditBtn->isEnabled());

    // The dialog has been the active window since, so the main one is activated again. Without the
    // focus in the grid Delete stays disabled, and click() on a disabled button does nothing.
    QApplication::setActiveWindow(&w);
    w.DBGridPayments->setFocus();
    messages.answerNext(ui::MsgButton::Yes);
    w.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete Selected\r\rAre You Sure?");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PPAY").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PPAY WHERE Number = 'P-10'").toInt(), 1);
}

TEST_F(PolicyUpdate, EditWithoutPaymentsIsIgnored)
{
    TfmPolicyUpdate &w = open();
    w.EditNumber->setText("P-40");
    QList<int> tags;
    // These steps wait for the first dialog to open. Had PaymentClick(2) opened one, its tag would
    // be recorded ahead of the 1.
    testsupport::whenModal<TfmPolicyUpdateEdit>([&](TfmPolicyUpdateEdit *d) {
        tags << d->Tag;
        d->CancelBtn->click();
    });
    // Both handlers are called directly, because their buttons are disabled without payments and a
    // click would never reach the code. Neither may open a dialog nor ask a question.
    w.PaymentClick(2);
    w.DeleteBtnClick();
    // The one dialog that opens is the new payment's.
    w.EditNumber->setText("P-40");
    w.OkBtn->click();
    EXPECT_EQ(tags, QList<int>{1});
    EXPECT_EQ(messages.count(), 0);
}

TEST(PolicyUpdateFromMainWindow, TheMenuItemOpensTheWindow)
{
    // Declared before the main window, so it is destroyed after it.
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TfmMain> main = producttest::startProductsMainWindow(m);
    // Triggering a disabled action does nothing, so the test stops here rather than fail later on
    // an empty title.
    ASSERT_TRUE(main->CommissionPremium1->isEnabled());
    QString title;
    testsupport::whenModal<TfmPolicyUpdate>([&](TfmPolicyUpdate *w) {
        title = w->windowTitle();
        w->CloseBtn->click();
    });
    main->CommissionPremium1->trigger();
    EXPECT_EQ(title, "Policy Commission/Premium Update");
}
