// The policy editor as a user works in it from the Control Center, and the renumbering of a
// policy with its premium payments and receipts.

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QLabel>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "products/core/productcommands.h"
#include "clients/noteseditorframe.h"
#include "products/fmcommlist.h"
#include "products/fmpolicyedit.h"
#include "products/fmproducte1.h"
#include "products/tests/productdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using products::ProductKind;

namespace {

// Sends real key events over the selected text, so the new value replaces the old one and the edit
// reacts as it does to a user. setText would skip the textEdited signal.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Each test gets its own database, a fixed clock and scripted answers to message boxes. The tests
// call RenumberPolicy directly or drive the editor through the Control Center window that open()
// creates.
class PolicyEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three products share the number P-1: client 7's policy, client 7's annuity under the
        // same key 7/0/1, and client 8's policy. A renumbering that matched on the number alone,
        // or on the key without the kind, would change rows that the tests expect to stay.
        data.addPerson(7, 0, QStringLiteral("Baker Ann"));
        data.addPerson(8, 0, QStringLiteral("Other Olga"));
        data.addProduct("POLICY", 7, 0, 1, {{"Number", "P-1"}, {"Status", "A"}, {"Mode", "Monthly"}});
        data.addProduct("ANNUITY", 7, 0, 1, {{"Number", "P-1"}});
        // Another client's policy that happens to carry the same number.
        data.addProduct("POLICY", 8, 0, 1, {{"Number", "P-1"}});
        // The client id doubles as the minute of DateEntered, 09:07 and 09:08, so the two payments
        // with the same number and day still differ in their entry time.
        for (int client : {7, 8}) {
            data.addRow("PPAY", {{"Number", "P-1"}, {"DateRecv", QDate(2025, 1, 5)}, {"DateEntered", QDateTime(QDate(2025, 1, 5), QTime(9, client))},
                                 {"ClientID", client}, {"DependentID", 0}, {"SequenceNo", 1}, {"Amount", 100}});
            data.addRow("PCRD", {{"ClientID", client}, {"DependentID", 0}, {"SequenceNo", 1}, {"FileType", 1},
                                 {"Number", "P-1"}, {"DateRecv", QDate(2025, 2, 1)}, {"DateEntered", QDateTime(QDate(2025, 2, 1), QTime(9, 0))}});
        }
        // The annuity's receipt under the same key and number.
        data.addRow("PCRD", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 1}, {"FileType", 2}, {"Number", "P-1"},
                             {"DateRecv", QDate(2025, 3, 1)}, {"DateEntered", QDateTime(QDate(2025, 3, 1), QTime(9, 0))}});
    }
    // Runs before the fixture's members are destroyed, so the window goes while its database still
    // exists. Tests that never call open() rely on the pointer being null, which delete accepts.
    void TearDown() override { delete fmProductE1; }

    TfmProductE1 &open()
    {
        // The window is not kept in the fixture; TearDown reaches it through the global
        // fmProductE1. The client has to be set before LoadProducts.
        auto *w = new TfmProductE1(data.ctx());
        w->ClientID = 7;
        w->LoadProducts();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    qint64 count(const QString &sql) { return data.db().scalar(sql).toLongLong(); }
    // Which rows carry which number: client, table, number.
    QStringList numbers()
    {
        // Gives one line per row, such as "PPAY 7 P-1". Receipts carry their FileType in the tag,
        // so PCRD1 is a policy's receipt and PCRD2 an annuity's. The ORDER BY clauses let tests
        // compare the whole list.
        QStringList out;
        for (const char *sql : {"SELECT 'POLICY', ClientID, Number FROM POLICY ORDER BY ClientID",
                                "SELECT 'PPAY', ClientID, Number FROM PPAY ORDER BY ClientID",
                                "SELECT 'PCRD' || FileType, ClientID, Number FROM PCRD ORDER BY ClientID, FileType"}) {
            db::Query q(data.db());
            q.setSql(QString::fromLatin1(sql));
            q.open();
            for (; !q.eof(); q.next())
                out << QStringLiteral("%1 %2 %3").arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString());
        }
        return out;
    }

    // Declared first, so the time is already fixed when the database and the scripted messages are
    // constructed, and stays so until both are gone.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST_F(PolicyEdit, RenumberingChangesOnlyThisPolicysPaymentsAndReceipts)
{
    db::Table policy(data.db(), "POLICY");
    policy.setIndexName("idxPrimaryKey");
    policy.open();
    ASSERT_TRUE(policy.findKey({7, 0, 1}));
    policy.edit();
    // The policy row itself is written by the callback, which posts the edit begun above.
    // RenumberPolicy takes the key, the old and the new number, and sees to the payments and
    // receipts.
    products::RenumberPolicy(data.db(), {7, 0, ProductKind::Policy, 1}, "P-1", "P-9", [&] {
        policy.field("Number").setString("P-9");
        policy.post();
    });
    // Three of the seven rows change. Client 8's rows and the annuity's receipt PCRD2 keep P-1
    // although they share the number.
    EXPECT_EQ(numbers(), QStringList({"POLICY 7 P-9", "POLICY 8 P-1", "PPAY 7 P-9", "PPAY 8 P-1", "PCRD1 7 P-9",
                                      "PCRD2 7 P-1", "PCRD1 8 P-1"}));
}

TEST_F(PolicyEdit, RenumberingWithNoStoredNumberOrAFailedSaveChangesNothing)
{
    // A policy without a number, and a payment with an empty number under the same key 7/0/2.
    // Matching on the empty number would wrongly give that payment NEW-2.
    data.addProduct("POLICY", 7, 0, 2, {});
    data.addRow("PPAY", {{"Number", ""}, {"DateRecv", QDate(2025, 1, 5)}, {"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 2}});
    const QStringList before = numbers();
    int saved = 0;
    // The save still has to run exactly once: having no old number skips the payments and
    // receipts, not the policy's own save.
    products::RenumberPolicy(data.db(), {7, 0, ProductKind::Policy, 2}, "", "NEW-2", [&] { ++saved; });
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(numbers(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PPAY WHERE Number = ''"), 1);

    // The policy row could not be saved: its payments keep the old number too.
    EXPECT_THROW(products::RenumberPolicy(data.db(), {7, 0, ProductKind::Policy, 1}, "P-1", "P-9",
                                          [] { throw db::Error(QStringLiteral("Record changed by another user")); }),
                 db::Error);
    EXPECT_EQ(numbers(), before);
}

TEST_F(PolicyEdit, TheRenumberingButtonSavesAtOnceAndACancelKeepsIt)
{
    TfmProductE1 &w = open();
    // The sequence number alone is not enough to pick a product, because the annuity of client 7
    // also has sequence 1.
    w.SelectProduct(1, ProductKind::Policy);
    // Answers are scripted in the order the editor will ask: a number refused, a number accepted,
    // then the question on Cancel.
    messages.answerNextInput(QStringLiteral("P-77"));
    messages.answerNext(ui::MsgButton::No); // "Apply changes?"
    messages.answerNextInput(QStringLiteral("P-9"));
    messages.answerNext(ui::MsgButton::Yes);
    messages.answerNext(ui::MsgButton::Yes); // "Discard Changes?"
    // The steps must be registered before OpenBtn is clicked, because that click returns only
    // after the editor has closed.
    testsupport::whenModal<TfmPolicyEdit>([&](TfmPolicyEdit *e) {
        EXPECT_EQ(e->windowTitle(), "Policy Information - Baker Ann");
        // The number of a stored policy is locked and changes only through RenumberBtn, so the
        // focus starts on the application date instead.
        EXPECT_FALSE(e->db_number->isEnabled());
        EXPECT_TRUE(e->CommissionBtn->isEnabled());
        EXPECT_TRUE(e->TNpolicy->isTabEnabled(4));
        EXPECT_EQ(e->focusWidget(), e->db_appdate);
        e->RenumberBtn->click(); // No: nothing
        EXPECT_EQ(e->db_number->text(), "P-1");
        e->RenumberBtn->click();
        EXPECT_EQ(e->db_number->text(), "P-9");
        // The new number is already stored, yet the record is in edit state again, so the user can
        // go on and still choose between OK and Cancel.
        EXPECT_TRUE(e->master()->isEditing());
        EXPECT_TRUE(e->OKBtn->isEnabled());
        e->CancelBtn->click();
    });
    w.OpenBtn->click();
    EXPECT_EQ(messages.inputsShown().size(), 2);
    EXPECT_EQ(messages.inputsShown().first().caption, "Enter New Policy #");
    EXPECT_EQ(messages.inputsShown().first().prompt, "POlicy #");
    EXPECT_EQ(messages.inputsShown().first().value, "P-1");
    EXPECT_EQ(messages.texts(), QStringList({"Apply changes?", "Apply changes?", "Discard Changes?"}));
    // The same rows change as in the direct call of RenumberPolicy, and the discard on Cancel does
    // not bring P-1 back.
    EXPECT_EQ(numbers(), QStringList({"POLICY 7 P-9", "POLICY 8 P-1", "PPAY 7 P-9", "PPAY 8 P-1", "PCRD1 7 P-9",
                                      "PCRD2 7 P-1", "PCRD1 8 P-1"}));
    // The product list has to pick up the new number even though the editor was left with Cancel.
    EXPECT_EQ(w.currentProduct()->Number, "P-9");
}

TEST_F(PolicyEdit, ANewPolicyIsTypedInWithItsAnnualPremiumAndSaved)
{
    TfmProductE1 &w = open();
    testsupport::whenModal<TfmPolicyEdit>([&](TfmPolicyEdit *e) {
        EXPECT_EQ(e->EditMode, 3);
        // Commissions and tab 4 are closed to a policy that is not saved yet, while the number,
        // locked for a stored policy, is open for typing.
        EXPECT_FALSE(e->CommissionBtn->isEnabled());
        EXPECT_FALSE(e->TNpolicy->isTabEnabled(4));
        EXPECT_TRUE(e->db_number->isEnabled());
        EXPECT_EQ(e->focusWidget(), e->db_number);
        EXPECT_EQ(e->db_status->currentText(), "Active");
        type(e->db_number, "NEW-1");
        type(e->db_modalpremium, "100");
        type(e->db_addlsum, "10");
        e->db_mode->setCurrentIndex(e->db_mode->findText("Payroll Deduct."));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // test emits it after each change of mode.
        emit e->db_mode->activated(e->db_mode->currentIndex());
        // (100 + 10) x 12 payments = 1320.
        EXPECT_EQ(e->master()->field("AnnualPremium").asCurrency(), db::Currency::fromWhole(1320));
        // "Other" has no number of payments per year, so the amount worked out before stays at
        // 1320.
        e->db_mode->setCurrentIndex(e->db_mode->findText("Other"));
        emit e->db_mode->activated(e->db_mode->currentIndex());
        EXPECT_EQ(e->master()->field("AnnualPremium").asCurrency(), db::Currency::fromWhole(1320));
        // A lump sum counts once and without the additional 10, so the annual premium drops to
        // 100, the value looked for in the saved row.
        e->db_mode->setCurrentIndex(e->db_mode->findText("Lump Sum"));
        emit e->db_mode->activated(e->db_mode->currentIndex());
        // The page is brought to the front first, since an edit on a hidden page cannot take the
        // focus.
        e->TNpolicy->setCurrentIndex(3);
        type(e->db_currentvalue, "2500");
        e->OKBtn->click();
    });
    // The menu entries carry the product kind as their data; 1 is the policy. The trigger returns
    // only when the editor has been closed with OK.
    for (QAction *a : w.NewMenu->actions())
        if (a->data().toInt() == 1)
            a->trigger();
    // Client 7 already has policy 1, so the new one gets sequence 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM POLICY WHERE ClientID = 7 AND SequenceNo = 2 AND Number = 'NEW-1' "
                    "AND AnnualPremium = 100 AND CurrentValue = 2500"),
              1);
    ASSERT_NE(w.currentProduct(), nullptr);
    EXPECT_EQ(w.currentProduct()->Number, "NEW-1");
}

TEST_F(PolicyEdit, CommissionOpensTheSplitsOfThePolicyBeingEdited)
{
    // A second policy, so that the key 7/0/2 expected in the list cannot come from the first one
    // by chance.
    data.addProduct("POLICY", 7, 0, 2, {{"Number", "P-2"}});
    TfmProductE1 &w = open();
    w.SelectProduct(2, ProductKind::Policy);
    // No field is edited in this test, yet the question comes, so its answer has to be waiting
    // before the editor opens.
    messages.answerNext(ui::MsgButton::Yes); // "Discard Changes?"
    testsupport::whenModal<TfmPolicyEdit>([&](TfmPolicyEdit *e) {
        // The inner steps are registered inside the outer ones, before the click that opens the
        // list on top of the editor.
        testsupport::whenModal<TfmCommList>([](TfmCommList *l) {
            EXPECT_EQ(l->windowTitle(), "Policy Commission List");
            EXPECT_EQ(l->tag(), 1);
            EXPECT_EQ(std::tuple(l->ClientID, l->DependentID, l->SequenceNo), std::tuple(7, 0, 2));
            l->CloseBtn->click();
        });
        e->CommissionBtn->click();
        e->CancelBtn->click();
    });
    w.OpenBtn->click();
    EXPECT_EQ(messages.texts(), QStringList({"Discard Changes?"}));
}

TEST_F(PolicyEdit, EachNotesTabKeepsItsOwnViewAndTicksWhileTheEditorIsActive)
{
    TfmProductE1 &w = open();
    w.SelectProduct(1, ProductKind::Policy);
    testsupport::whenModal<TfmPolicyEdit>([&](TfmPolicyEdit *e) {
        QApplication::setActiveWindow(e);
        // The status bars tick on their own timers, both running while the editor is active.
        for (NotesEditorFrame *notes : {e->WPTRiders, e->WPTComments})
            notes->DatePanel->clear();
        QList<QTimer *> running;
        // findChildren also descends into nested widgets; the check on the parent keeps just the
        // timers owned by the editor itself, one for each notes tab.
        for (QTimer *t : e->findChildren<QTimer *>())
            if (t->isActive() && t->parent() == e)
                running << t;
        ASSERT_EQ(running.size(), 2);
        // Shortens the wait: a running timer restarts with its new interval. qWait then runs the
        // event loop, without which no timer would fire.
        for (QTimer *t : running)
            t->setInterval(1);
        QTest::qWait(30);
        EXPECT_FALSE(e->WPTRiders->DatePanel->text().isEmpty());
        EXPECT_FALSE(e->WPTComments->DatePanel->text().isEmpty());

        // Each tab hides a different part, so settings shared between the tabs would show up as a
        // wrong tick at the second opening.
        e->WPTRiders->RulerHideItem->trigger();
        e->WPTComments->ToolbarHideItem->trigger();
        e->CancelBtn->click();
    });
    w.OpenBtn->click();

    testsupport::whenModal<TfmPolicyEdit>([&](TfmPolicyEdit *e) {
        EXPECT_FALSE(e->WPTRiders->RulerShowItem->isChecked());
        EXPECT_TRUE(e->WPTRiders->ToolbarShowItem->isChecked());
        EXPECT_TRUE(e->WPTComments->RulerShowItem->isChecked());
        EXPECT_FALSE(e->WPTComments->ToolbarShowItem->isChecked());
        // A notes tab of an editor keeps its text with the product: no Save, Cancel or Clear of its own.
        EXPECT_FALSE(e->WPTRiders->SaveWPToolButton->isVisible());
        e->CancelBtn->click();
    });
    w.OpenBtn->click();
}
