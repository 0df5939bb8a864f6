// The annuity editor as a user works in it from the Control Center: deposits that may update the
// annuity's value, indexed allocations that never pass 100 percent, and the tabs a new or a fixed
// annuity cannot open; and the value rule of a deposit on its own.

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "products/core/productrules.h"
#include "products/fmannuityedit.h"
#include "products/fmproducte1.h"
#include "products/tests/productdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using products::ProductKind;

namespace {

// Selecting the old text first makes the keys replace it. Key events are used instead of setText
// so that the edit reacts as it does to a user.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

db::Currency money(qint64 whole)
{
    return db::Currency::fromWhole(whole);
}

} // namespace

// Runs ValueAfterDeposit over a table of annuity, deposit and expected annuity, with no window or
// database involved. The date and the rate are expected to move together: both come from the
// deposit or both stay.
TEST(AnnuityDepositRule, WhatAnAcceptedDepositDoesToTheAnnuity)
{
    using products::AnnuityValue;
    // `none` is a default QDate, which is invalid and stands for a date that was not entered.
    const QDate asOf(2025, 6, 30), before(2025, 1, 15), after(2025, 9, 1), none;
    struct Case
    {
        const char *name;
        AnnuityValue annuity;
        products::AnnuityDeposit deposit;
        AnnuityValue expected;
    };
    // The second and third cases differ in the annuity's rate: with 0.0 the earlier deposit still
    // brings its 4.5 and its date, with 3.0 it adds its 1000 and nothing else. The two
    // withdrawals, 500 and -500, both end at 4500, so the mode decides the direction and not the
    // sign typed.
    const Case cases[] = {
        {"dated after the as-of: its rate and date come with it",
         {asOf, 3.0, money(5000)}, {after, money(1000), "Single Deposit", 4.5}, {after, 4.5, money(6000)}},
        {"dated before, the annuity has no rate yet: rate and date all the same",
         {asOf, 0.0, money(5000)}, {before, money(1000), "Monthly", 4.5}, {before, 4.5, money(6000)}},
        {"dated before, the annuity has its rate: the value alone",
         {asOf, 3.0, money(5000)}, {before, money(1000), "Annual", 4.5}, {asOf, 3.0, money(6000)}},
        {"a withdrawal lowers the value",
         {asOf, 3.0, money(5000)}, {before, money(500), "Withdrawal", 3.0}, {asOf, 3.0, money(4500)}},
        {"a withdrawal typed as a negative amount lowers it too",
         {asOf, 3.0, money(5000)}, {before, money(-500), "Withdrawal", 3.0}, {asOf, 3.0, money(4500)}},
        {"a deposit without a date is the earliest: never later than the as-of",
         {asOf, 3.0, money(5000)}, {none, money(100), "Single Deposit", 9.0}, {asOf, 3.0, money(5100)}},
        {"an annuity without an as-of: any dated deposit is later",
         {none, 3.0, money(5000)}, {before, money(100), "Single Deposit", 9.0}, {before, 9.0, money(5100)}},
        {"neither has a date: not later",
         {none, 3.0, money(5000)}, {none, money(100), "Single Deposit", 9.0}, {none, 3.0, money(5100)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AnnuityValue got = products::ValueAfterDeposit(c.annuity, c.deposit);
        EXPECT_EQ(got.AsOf, c.expected.AsOf);
        EXPECT_EQ(got.CurrentRate, c.expected.CurrentRate);
        EXPECT_EQ(got.CurrentValue, c.expected.CurrentValue);
    }
    // The result is a sign, as in a sort: a missing date equals another missing one and comes
    // before any real one, even one in 1900.
    EXPECT_EQ(products::CompareDates(QDate(), QDate()), 0);
    EXPECT_EQ(products::CompareDates(QDate(), QDate(1900, 1, 1)), -1);
    EXPECT_EQ(products::CompareDates(QDate(2000, 1, 2), QDate(2000, 1, 1)), 1);
}

namespace {

// Opens the real product window on a prepared database and drives its dialogs by script. The
// members are built in the order declared and destroyed in reverse, so the clock is there before
// the data and outlives it.
class AnnuityEdit : public ::testing::Test
{
protected:
    // Annuity 1 has SubType "1", which opens the indexed tab, and annuity 2 has "0", which keeps
    // it closed. The one stored deposit equals annuity 1's value of 5000, so the deposit total and
    // the value start out alike.
    void SetUp() override
    {
        data.addPerson(7, 0, QStringLiteral("Baker Ann"));
        data.addProduct("ANNUITY", 7, 0, 1,
                        {{"Number", "IA-1"}, {"SubType", "1"}, {"Status", "A"}, {"CurrentRate", 3.0},
                         {"CurrentValue", 5000}, {"AsOf", QDate(2025, 6, 30)}});
        data.addProduct("ANNUITY", 7, 0, 2, {{"Number", "FA-2"}, {"SubType", "0"}, {"Status", "A"}});
        data.addProduct("ADEPOSIT", 7, 0, 1, {{"DepositDate", QDate(2024, 1, 1)}, {"Amount", 5000}, {"Mode", "Single Deposit"}});
    }
    // Frees the window that open made. This runs before the fixture's members are destroyed, so
    // the database still exists while the window goes.
    void TearDown() override { delete fmProductE1; }

    // ClientID must be set before LoadProducts, and the products must be loaded before one can be
    // selected. The caller gets a reference and must not delete the window; TearDown does.
    TfmProductE1 &open(int seq)
    {
        auto *w = new TfmProductE1(data.ctx());
        w->ClientID = 7;
        w->LoadProducts();
        w->show();
        QApplication::processEvents();
        w->SelectProduct(seq, ProductKind::Annuity);
        return *w;
    }
    // Adds to annuity 1. The tests call it before open, so the rows are stored by the time the
    // editor comes up.
    void allocate(const QString &name, double pct)
    {
        data.addProduct("AIXALLOC", 7, 0, 1, {{"AllocationName", name}, {"AllocationPct", pct}});
    }
    // Reads annuity 1 back from the database, so a test sees what was stored and not what a
    // control shows. The column name goes into the SQL as it is, so pass a plain identifier.
    QVariant annuity(const char *column)
    {
        return data.db().scalar(QStringLiteral("SELECT %1 FROM ANNUITY WHERE ClientID = 7 AND SequenceNo = 1").arg(column));
    }
    qint64 count(const QString &sql) { return data.db().scalar(sql).toLongLong(); }

    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

} // namespace

// The deposit of 09/01/2025 is later than the annuity's as-of of 06/30/2025. Answered with Yes, it
// therefore brings its rate and date along and raises the value from 5000 to 6000.
TEST_F(AnnuityEdit, ADepositAnsweredYesUpdatesTheValueAndLocksCancel)
{
    TfmProductE1 &w = open(1);
    messages.answerNext(ui::MsgButton::Yes); // "Update the Current Value?"
    // The handler must be in place before OpenBtn is clicked, since that click opens the modal
    // dialog and the lines after it run once the dialog has closed. The deposit dialog inside is
    // handled the same way.
    testsupport::whenModal<TfmAnnuityEdit>([&](TfmAnnuityEdit *e) {
        EXPECT_EQ(e->windowTitle(), "Annuity Information - Baker Ann");
        EXPECT_EQ(e->DepositTotal->text(), "$5,000.00");
        e->TNannuity->setCurrentIndex(TfmAnnuityEdit::pgDeposits);
        testsupport::whenModal<TfmAdepositEdit>([](TfmAdepositEdit *d) {
            EXPECT_EQ(d->windowTitle(), "AddDeposit");
            // A new deposit offers the annuity's own rate but leaves the date for the user to
            // enter.
            EXPECT_EQ(d->db_rate->text(), "3");
            EXPECT_EQ(d->db_depositdate->text(), "");
            type(d->db_depositdate, "09/01/2025");
            type(d->db_amount, "1000");
            type(d->db_rate, "4.5");
            d->db_mode->setCurrentIndex(d->db_mode->findText("Single Deposit"));
            // QComboBox does not emit activated when the index is set from code, so the test sends
            // the signal a user's choice would cause.
            emit d->db_mode->activated(d->db_mode->currentIndex());
            d->OKBtn->click();
        });
        e->AddDepositBtn->click();
        EXPECT_TRUE(e->ListChanged);
        EXPECT_FALSE(e->CancelBtn->isEnabled());
        EXPECT_EQ(e->DepositTotal->text(), "$6,000.00");
        // reject is virtual, so the call through QDialog still reaches the editor's own handling;
        // it is what the Escape key leads to.
        static_cast<QDialog *>(e)->reject(); // the window closes only through Save now
        EXPECT_TRUE(e->isVisible());
        e->OKBtn->click();
    });
    w.OpenBtn->click();
    EXPECT_EQ(messages.texts(), QStringList({"Update the Current Value?"}));
    EXPECT_EQ(annuity("CurrentRate").toDouble(), 4.5);
    EXPECT_EQ(annuity("AsOf").toString(), "2025-09-01");
    EXPECT_EQ(annuity("CurrentValue").toDouble(), 6000);
    // The seeded deposit and the new one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ADEPOSIT WHERE ClientID = 7 AND SequenceNo = 1"), 2);
}

// The answers are used in the order of the deposits: No for the 200, Yes for the 750. The value
// goes from 5000 to 4250, where 4450 would mean that the refused 200 had been added too.
TEST_F(AnnuityEdit, ADepositAnsweredNoIsStoredAloneAndAWithdrawalLowersTheValue)
{
    TfmProductE1 &w = open(1);
    messages.answerNext(ui::MsgButton::No);
    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmAnnuityEdit>([&](TfmAnnuityEdit *e) {
        e->TNannuity->setCurrentIndex(TfmAnnuityEdit::pgDeposits);
        auto deposit = [&](const QString &mode, const QString &amount) {
            testsupport::whenModal<TfmAdepositEdit>([mode, amount](TfmAdepositEdit *d) {
                // Earlier than the as-of of 06/30/2025 while the annuity has a rate, so rate and
                // as-of are expected unchanged below.
                type(d->db_depositdate, "01/15/2025");
                type(d->db_amount, amount);
                d->db_mode->setCurrentIndex(d->db_mode->findText(mode));
                emit d->db_mode->activated(d->db_mode->currentIndex());
                d->OKBtn->click();
            });
            e->AddDepositBtn->click();
        };
        deposit("Monthly", "200");
        deposit("Withdrawal", "750");
        e->OKBtn->click();
    });
    w.OpenBtn->click();
    EXPECT_EQ(annuity("CurrentValue").toDouble(), 4250);
    EXPECT_EQ(annuity("CurrentRate").toDouble(), 3.0);
    EXPECT_EQ(annuity("AsOf").toString(), "2025-06-30");
    // One seeded and two added: the answer decides about the value, not about storing the deposit.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ADEPOSIT WHERE ClientID = 7 AND SequenceNo = 1"), 3);
    EXPECT_EQ(w.currentProduct()->Number, "IA-1");
}

TEST_F(AnnuityEdit, AllocationsNeverPassAHundredPercent)
{
    allocate("S&P 500", 60);
    allocate("Fixed", 30);
    TfmProductE1 &w = open(1);
    messages.answerNext(ui::MsgButton::Yes); // "Discard Changes?"
    testsupport::whenModal<TfmAnnuityEdit>([&](TfmAnnuityEdit *e) {
        ASSERT_TRUE(e->TNannuity->isTabEnabled(TfmAnnuityEdit::pgIndexed));
        e->TNannuity->setCurrentIndex(TfmAnnuityEdit::pgIndexed);
        EXPECT_EQ(e->LabelAllocationTotal->text(), "90%");
        // The total is red while it is short of 100 and black once it is reached.
        EXPECT_EQ(e->LabelAllocationTotal->palette().color(QPalette::WindowText), QColor(Qt::red));

        // Add offers the 10 left; 11 is refused and the dialog stays.
        testsupport::whenModal<TfmAIXAllocEdit>([&](TfmAIXAllocEdit *d) {
            EXPECT_EQ(d->windowTitle(), "Indexed Annuity Allocation");
            EXPECT_EQ(d->db_allocationpct->text(), "10");
            type(d->db_allocationpct, "11");
            d->OKBtn->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_TRUE(messages.lastText().contains("The allowed range is 0 to 10")) << messages.lastText().toStdString();
            type(d->db_allocationpct, "10");
            // Sets the name in the record behind the dialog instead of going through a control.
            e->DBaixalloc->field("AllocationName").setString("Bonds");
            d->OKBtn->click();
        });
        e->AddAllocationBtn->click();
        EXPECT_EQ(e->LabelAllocationTotal->text(), "100%");
        EXPECT_EQ(e->LabelAllocationTotal->palette().color(QPalette::WindowText), QColor(Qt::black));

        // Forgets the refusal of 11, so that the list compared below holds the next message alone.
        messages.clear();
        e->AddAllocationBtn->click();
        EXPECT_EQ(messages.texts(), QStringList({"Allocations Already 100 Percent!"}));

        // Deleting goes at once; then editing the 30 takes at most 40.
        ASSERT_TRUE(e->DBaixalloc->locate("AllocationName", "Bonds"));
        e->DeleteAllocationBtn->click();
        EXPECT_EQ(e->LabelAllocationTotal->text(), "90%");
        ASSERT_TRUE(e->DBaixalloc->locate("AllocationName", "Fixed"));
        // The row's own 30 does not count against it: the other row has 60, so the limit is 100 -
        // 60 = 40. Hence 41 is refused and 40 brings the total to 100.
        testsupport::whenModal<TfmAIXAllocEdit>([&](TfmAIXAllocEdit *d) {
            type(d->db_allocationpct, "41");
            d->OKBtn->click();
            EXPECT_TRUE(d->isVisible());
            type(d->db_allocationpct, "40");
            d->OKBtn->click();
        });
        messages.clear();
        e->EditAllocationBtn->click();
        EXPECT_EQ(e->LabelAllocationTotal->text(), "100%");
        e->CancelBtn->click();
    });
    w.OpenBtn->click();
    // Cancel does not take the allocations back: Bonds stays deleted and Fixed keeps its 40.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AIXALLOC"), 2);
    EXPECT_EQ(count("SELECT AllocationPct FROM AIXALLOC WHERE AllocationName = 'Fixed'"), 40);
    // A name typed on Edit joins the list of descriptions.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AIXDESC WHERE Description = 'Fixed'"), 1);
}

TEST_F(AnnuityEdit, SixtyAndFortyLeaveNoRoomForMore)
{
    allocate("S&P 500", 60);
    allocate("Fixed", 40);
    TfmProductE1 &w = open(1);
    testsupport::whenModal<TfmAnnuityEdit>([&](TfmAnnuityEdit *e) {
        e->TNannuity->setCurrentIndex(TfmAnnuityEdit::pgIndexed);
        EXPECT_EQ(e->LabelAllocationTotal->text(), "100%");
        EXPECT_EQ(e->LabelAllocationTotal->palette().color(QPalette::WindowText), QColor(Qt::black));
        // No handler is set for an allocation dialog, because the click is answered by a message
        // instead.
        e->AddAllocationBtn->click();
        EXPECT_EQ(messages.lastText(), "Allocations Already 100 Percent!");
        e->CancelBtn->click(); // nothing changed: no question
    });
    w.OpenBtn->click();
    // The one message is the refusal above; a question from Cancel would make it two.
    EXPECT_EQ(messages.count(), 1);
}

// Covers a stored fixed annuity first, then a new one, which stays closed to three tabs even as an
// indexed annuity. Both are cancelled, and the database must be as it was.
TEST_F(AnnuityEdit, FixedAndNewAnnuitiesCannotOpenTheirIndexedOrStoredTabs)
{
    TfmProductE1 &w = open(2);
    testsupport::whenModal<TfmAnnuityEdit>([&](TfmAnnuityEdit *e) {
        EXPECT_EQ(e->EditMode, 2);
        EXPECT_FALSE(e->TNannuity->isTabEnabled(TfmAnnuityEdit::pgIndexed));
        EXPECT_TRUE(e->TNannuity->isTabEnabled(TfmAnnuityEdit::pgDeposits));
        // Turned into an indexed annuity, the tab opens.
        e->db_subtype->setCurrentIndex(e->db_subtype->findText("Indexed Annuity"));
        emit e->db_subtype->activated(e->db_subtype->currentIndex());
        EXPECT_TRUE(e->TNannuity->isTabEnabled(TfmAnnuityEdit::pgIndexed));
        messages.answerNext(ui::MsgButton::Yes);
        e->CancelBtn->click();
    });
    w.OpenBtn->click();
    EXPECT_EQ(messages.texts(), QStringList({"Discard Changes?"}));
    EXPECT_EQ(data.db().scalar("SELECT SubType FROM ANNUITY WHERE SequenceNo = 2").toString(), "0");

    const qint64 before = count("SELECT COUNT(*) FROM ANNUITY");
    messages.clear();
    testsupport::whenModal<TfmAnnuityEdit>([&](TfmAnnuityEdit *e) {
        EXPECT_EQ(e->EditMode, 3);
        EXPECT_FALSE(e->CommissionBtn->isEnabled());
        e->db_subtype->setCurrentIndex(e->db_subtype->findText("Indexed Annuity"));
        emit e->db_subtype->activated(e->db_subtype->currentIndex());
        // Choosing the indexed type opened the tab for the stored annuity above; for one not yet
        // saved it does not.
        for (int page : {TfmAnnuityEdit::pgIndexed, TfmAnnuityEdit::pgDeposits, TfmAnnuityEdit::pgContainers})
            EXPECT_FALSE(e->TNannuity->isTabEnabled(page)) << page;
        // Called directly because the tab for allocations is closed. It answers with a message,
        // the first in the list compared at the end.
        e->AddAllocationClick();
        e->OwnerBtn->click();
        EXPECT_EQ(e->db_owner->text(), "Baker Ann");
        messages.answerNext(ui::MsgButton::Yes);
        e->CancelBtn->click();
    });
    // The entry is found by its data value, not its text, and triggered after the handler is set
    // because it opens the editor.
    for (QAction *a : w.NewMenu->actions())
        if (a->data().toInt() == 2)
            a->trigger();
    EXPECT_EQ(messages.texts(), QStringList({"New Allocations Not, save changes and reopen.", "Discard Changes?"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ANNUITY"), before);
}
