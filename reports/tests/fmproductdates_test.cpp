/*
 * Drives the product dates window through its own widgets against a test database and checks
 * captions, button states, message texts and the lines of reports kept in memory. The flow under
 * test is a set of choices, then Process, then one of the four result buttons, which are expected
 * to be enabled or disabled together. The database is built before the window, because the window
 * is constructed on its context. Answers to dialogs and prompts are registered before the click or
 * signal that opens them, since that call comes back only once the dialog is done.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "correspondence/fmdaterange.h"
#include "correspondence/fmlabelposition.h"
#include "platform/os/clock.h"
#include "reports/fmproductdates.h"
#include "reports/tests/productdatesdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using reportstest::isoDate;

namespace {

// Locals die in reverse order, so a test must declare its database before its Window: the window
// was constructed on that database's context.
struct Window
{
    explicit Window(reportstest::ProductDatesData &db, int tag = 0) : w(db.ctx)
    {
        // All three outputs go to memory with no setup or status dialog, so a click on a result
        // button needs no user and leaves a document that lastJob() can hand to the checks.
        for (report::PrintOptions *o : {&w.PrintOutput, &w.ViewOutput, &w.LabelOutput}) {
            o->showSetupDialog = false;
            o->showStatus = false;
            o->destination = report::Destination::Memory;
        }
        // The tag goes in before show(), so the window already knows its report type when it
        // appears.
        w.Tag = tag;
        w.show();
    }

    // The View button stands for all four. The other three are compared with it by EXPECT, so a
    // mismatch fails the test but the caller still gets the View state.
    bool resultReady() const
    {
        const bool view = w.ViewBtn->isEnabled();
        for (QPushButton *b : {w.PrintBtn, w.LabelsBtn, w.TransferBtn})
            EXPECT_EQ(b->isEnabled(), view) << b->text().toStdString();
        return view;
    }

    // Every line of the last report's pages.
    QStringList view()
    {
        // click() does nothing on a disabled button. Without a result the lines would come from
        // whatever job lastJob() still holds, or the list would be empty, and callers that take
        // last() need at least one line.
        w.ViewBtn->click();
        QStringList lines;
        if (w.lastJob())
            for (const report::Page &page : w.lastJob()->document().pages)
                lines << page.lines();
        return lines;
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the calling test
    // goes on without the selection.
    void select(QListWidget *list, const QString &text)
    {
        const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        items.first()->setSelected(true);
    }

    QStringList items(const QComboBox *box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    TfmProductDates w;
};

} // namespace

// Opens one window per tag and compares it with a table row. Tags 0 to 3 start on policies with
// different report types; tags 4 to 7 keep the Product Dates caption and change the product kind
// instead.
TEST(ProductDatesWindow, TheMenuItemsTagPresetsReportTypeKindAndChoices)
{
    reportstest::ProductDatesData db;
    // Two companies and two agents: the company count at the end of this test depends on them.
    db.addLookups({"Acme", "Best"}, {"Kim", "Ray"});
    struct Case
    {
        int tag;
        const char *caption;
        const char *kind;
        const char *dateKind;
        // Checked with isEnabled(), unlike the two flags below, which are checked with
        // isVisible().
        bool accountTypes;
        bool agents;
        bool commission;
        // The count includes the "All" entry, so 11 means ten real statuses and 5 means four.
        int statuses;
    };
    const Case cases[] = {
        {0, " Product Dates", "Policy", "Issue", false, false, false, 11},
        {1, " Agent Production", "Policy", "Issue", false, true, true, 11},
        {2, " Company", "Policy", "Issue", false, false, false, 11},
        {3, " Insurance Plans", "Policy", "Issue", false, false, false, 11},
        {4, " Product Dates", "Annuity", "Transaction", true, false, false, 5},
        {5, " Product Dates", "Stock/Fund", "Transaction", true, false, false, 5},
        {6, " Product Dates", "Variable Annuity", "Account Open", true, false, false, 5},
        {7, " Product Dates", "Variable Life", "Issue Date", false, false, false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        Window win(db, c.tag);
        EXPECT_EQ(win.w.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(win.w.FileType->currentText(), QString::fromLatin1(c.kind));
        EXPECT_EQ(win.w.QueryDates->currentText(), QString::fromLatin1(c.dateKind));
        EXPECT_EQ(win.w.IraTypeList->isEnabled(), c.accountTypes);
        // isVisible() is true only when the parents are shown too, so this check relies on the
        // constructor having called show().
        EXPECT_EQ(win.w.AgentList->isVisible(), c.agents);
        EXPECT_EQ(win.w.AgentAllBtn->isVisible(), c.agents);
        EXPECT_EQ(win.w.CheckBoxUseComAgent->isVisible(), c.commission);
        EXPECT_EQ(win.w.StatusList->count(), c.statuses);
        EXPECT_EQ(win.w.StatusList->currentText(), QStringLiteral("All"));
        EXPECT_EQ(win.w.DateRange->currentText(), QStringLiteral("All"));
        // Whatever the tag presets, there is no result until Process has run.
        EXPECT_FALSE(win.resultReady());
    }
    // The whole coded list of account types, from "Not An IRA" to the 529 plan.
    Window win(db, 4);
    const QStringList types = win.items(win.w.IraTypeList);
    // An ASSERT, because at(1) and last() below need a filled list. The 23 entries include the one
    // at index 0, ahead of "Not An IRA".
    ASSERT_EQ(types.size(), 23);
    EXPECT_EQ(types.at(1), QStringLiteral("Not An IRA"));
    EXPECT_EQ(types.last(), QStringLiteral("529 Plan"));
    EXPECT_EQ(win.items(win.w.DateRange).mid(0, 2), (QStringList {"All", "January"}));
    // "From/Thru" has to stay the last entry: the date range test finds it as count() - 1.
    EXPECT_EQ(win.items(win.w.DateRange).last(), QStringLiteral("From/Thru"));
    EXPECT_EQ(win.w.CompanyList->count(), 2);
    EXPECT_TRUE(win.w.CompanyList->selectedItems().isEmpty()) << "none selected means all";
}

TEST(ProductDatesWindow, ResultButtonsWaitForAProcessThatFoundRows)
{
    reportstest::ProductDatesData db;
    testsupport::ScriptedMessages msgs;
    Window win(db, 0);
    win.w.ProcessBtn->click();
    EXPECT_TRUE(win.resultReady());
    // A Process that finds rows is silent; only failures and empty results bring up a message.
    EXPECT_EQ(msgs.count(), 0);

    // Tags and ages only thin the rows that print: the result stays.
    win.w.IncludeTag->setText(QStringLiteral("VIP"));
    EXPECT_TRUE(win.resultReady());
    EXPECT_EQ(win.view().last(), QStringLiteral("TOTALS: 2 $1,500.00"));
    // So does the date kind: the headings and the date column follow it.
    win.w.QueryDates->setCurrentIndex(0);
    EXPECT_TRUE(win.resultReady());
    const QStringList byApplication = win.view();
    // The heading joins kind, caption and date kind with " - ". The caption starts with a blank of
    // its own, hence the two blanks before "Product Dates".
    EXPECT_TRUE(byApplication.contains(QStringLiteral("Policy -  Product Dates - Application")));
    EXPECT_TRUE(byApplication.contains(QStringLiteral("Ann Q Lee 1/10/2023 2/28/2023 Term T10 100 Acme $1,000.00 555-0101")))
        << byApplication.join('\n').toStdString();

    // A change of report type, kind or commission tables waits for the next Process.
    win.w.ReportType.items.at(2)->click();
    EXPECT_EQ(win.w.windowTitle(), QStringLiteral(" Company"));
    EXPECT_FALSE(win.resultReady());
    win.w.ProcessBtn->click();
    EXPECT_TRUE(win.resultReady());
    win.w.FileType->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test sends it by hand to reach the window's handler.
    emit win.w.FileType->activated(1);
    EXPECT_FALSE(win.resultReady());
    // The date kind follows the new product kind: it no longer has the "Application" chosen above.
    EXPECT_EQ(win.w.QueryDates->currentText(), QStringLiteral("Transaction"));

    // Nobody carries the tag: nothing found.
    win.w.IncludeTag->setText(QStringLiteral("NOBODY"));
    win.w.ProcessBtn->click();
    EXPECT_FALSE(win.resultReady());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("No Records Found"));
}

// Tag 3 opens on policies, so the kind has to be switched before Process can refuse it. The
// refusal comes first and the usual message for an empty result follows it, and the buttons stay
// off.
TEST(ProductDatesWindow, InsurancePlansAreForPoliciesOnly)
{
    reportstest::ProductDatesData db;
    testsupport::ScriptedMessages msgs;
    Window win(db, 3);
    win.w.FileType->setCurrentIndex(1);
    emit win.w.FileType->activated(1);
    win.w.ProcessBtn->click();
    EXPECT_EQ(msgs.texts(), (QStringList {"Only POLICY can be used with Insurance Plans Report", "No Records Found"}));
    EXPECT_FALSE(win.resultReady());
}

TEST(ProductDatesWindow, ADatabaseErrorIsShownAndNothingIsFound)
{
    reportstest::ProductDatesData db;
    testsupport::ScriptedMessages msgs;
    Window win(db, 1);
    // With the box checked, Process needs the PCOMM table, and agents are grouped by the field
    // "Agent".
    win.w.CheckBoxUseComAgent->click();
    EXPECT_EQ(win.w.AgentGroupField, QStringLiteral("Agent"));
    // Dropped after the window is up and before Process, so that the query is what fails and not
    // the opening of the window.
    db.pelk().execute(QStringLiteral("DROP TABLE PCOMM"));
    win.w.ProcessBtn->click();
    // The database error comes first and names the table, then the message for an empty result.
    // ASSERT keeps first() from running on an empty list.
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_TRUE(msgs.texts().first().contains(QStringLiteral("PCOMM"))) << msgs.texts().first().toStdString();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("No Records Found"));
    EXPECT_FALSE(win.resultReady());
}

TEST(ProductDatesWindow, AgentProductionWithCommissionTablesListsEachAgentsShare)
{
    // Declared first, so the time stays fixed until the window and the database below are gone.
    os::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    reportstest::ProductDatesData db;
    db.addLookups({"Acme", "Best"}, {"Kim", "Ray"});
    testsupport::ScriptedMessages msgs;
    Window win(db, 1);
    win.w.CheckBoxUseComAgent->click();
    // The "All" button selects every agent and then clears them again.
    win.w.AgentAllBtn->click();
    EXPECT_EQ(win.w.AgentList->selectedItems().size(), 2);
    EXPECT_EQ(win.w.AgentAllBtn->text(), QStringLiteral("None"));
    win.w.AgentAllBtn->click();
    EXPECT_TRUE(win.w.AgentList->selectedItems().isEmpty());
    EXPECT_EQ(win.w.AgentAllBtn->text(), QStringLiteral("All"));
    // With one agent selected the report holds that agent's rows only, which the totals below
    // depend on.
    win.select(win.w.AgentList, QStringLiteral("Ray"));

    // Sort fields offered with their prefixes, in alphabetical order; Add moves one across.
    ASSERT_GT(win.w.FieldList->count(), 0);
    EXPECT_EQ(win.w.FieldList->item(0)->text(), QStringLiteral("A.Agent"));
    const QList<QListWidgetItem *> number = win.w.FieldList->findItems(QStringLiteral("B.Number"), Qt::MatchExactly);
    ASSERT_EQ(number.size(), 1);
    // Add works on the current item, so finding the field is not enough.
    win.w.FieldList->setCurrentItem(number.first());
    win.w.AddBtn->click();
    EXPECT_EQ(win.w.SortFieldList->count(), 1);
    // A field that moved across is gone from the offered list, so it cannot be picked a second
    // time.
    EXPECT_TRUE(win.w.FieldList->findItems(QStringLiteral("B.Number"), Qt::MatchExactly).isEmpty());

    win.w.ProcessBtn->click();
    ASSERT_TRUE(win.resultReady()) << msgs.texts().join('|').toStdString();
    const QStringList lines = win.view();
    EXPECT_EQ(win.w.lastJob()->options().title, QStringLiteral("Policy Report"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Policy -  Agent Production - Issue")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Sort Order: B.Number")));
    // One agent means one group, so the group's totals and the grand totals are the same: 2 rows,
    // $650.50 and $1,200.00.
    EXPECT_TRUE(lines.contains(QStringLiteral("Ray TOTALS: 2 $650.50 $1,200.00")));
    EXPECT_EQ(lines.last(), QStringLiteral("TOTALS: 2 $650.50 $1,200.00"));
    // contains() compares whole lines: this looks for a line that is just the name, not for the
    // name inside a row.
    EXPECT_FALSE(lines.contains(QStringLiteral("Kim")));

    // The hidden agent list narrows no other report.
    win.w.ReportType.items.at(0)->click();
    EXPECT_FALSE(win.w.AgentList->isVisible());
    win.w.ProcessBtn->click();
    // Four rows against two above, although the test never cleared the agent selection.
    EXPECT_EQ(win.view().last(), QStringLiteral("TOTALS: 4 $1,750.50"));
}

TEST(ProductDatesWindow, FromThruTakesTheDialogsDatesAndCancelGoesBack)
{
    reportstest::ProductDatesData db;
    testsupport::ScriptedMessages msgs;
    Window win(db, 0);
    const int fromThru = win.w.DateRange->count() - 1;
    // Registered before activated() is emitted, because the dialog opens inside that signal and
    // waits there for OK.
    testsupport::whenModal<TfmDateRange>([](TfmDateRange *d) {
        d->FromDate->setDate(isoDate("2022-06-15"));
        d->ThruDate->setDate(isoDate("2023-02-28"));
        d->OKBtn->click();
    });
    win.w.DateRange->setCurrentIndex(fromThru);
    emit win.w.DateRange->activated(fromThru);
    EXPECT_EQ(win.w.FromDate, isoDate("2022-06-15"));
    EXPECT_EQ(win.w.ThruDate, isoDate("2023-02-28"));
    win.w.ProcessBtn->click();
    ASSERT_TRUE(win.resultReady());
    EXPECT_EQ(win.view().last(), QStringLiteral("TOTALS: 2 $1,250.50")) << "both end dates are in";

    // A month, then a cancelled range: the month stays chosen.
    win.w.DateRange->setCurrentIndex(2);
    emit win.w.DateRange->activated(2);
    testsupport::whenModal<TfmDateRange>([](TfmDateRange *d) { d->CancelBtn->click(); });
    win.w.DateRange->setCurrentIndex(fromThru);
    emit win.w.DateRange->activated(fromThru);
    // The combo box already stood on "From/Thru" when the dialog opened, so after Cancel the
    // window itself has to put the month back.
    EXPECT_EQ(win.w.DateRange->currentText(), QStringLiteral("February"));
    win.w.ProcessBtn->click();
    // $1,500.00 and not the $1,250.50 of the earlier range: the dates taken from the first dialog
    // no longer count.
    EXPECT_EQ(win.view().last(), QStringLiteral("TOTALS: 2 $1,500.00"));
}

TEST(ProductDatesWindow, LabelsOnePerProductRow)
{
    reportstest::ProductDatesData db;
    testsupport::ScriptedMessages msgs;
    Window win(db, 0);
    win.w.ProcessBtn->click();
    ASSERT_TRUE(win.resultReady());
    // The label position dialog is accepted as it opens, so printing starts at its default
    // position.
    testsupport::whenModal<TfmLabelPosition>([](TfmLabelPosition *d) { d->accept(); });
    win.w.LabelsBtn->click();
    ASSERT_NE(win.w.lastJob(), nullptr);
    EXPECT_EQ(win.w.lastJob()->options().title, QStringLiteral("Quorvin Labels"));
    ASSERT_GE(win.w.lastJob()->document().pageCount(), 1);
    // Only the first page is read, so the counts below hold as long as the labels fit on it.
    const QStringList lines = win.w.lastJob()->document().pages.at(0).lines();
    // Joined into one text so that count() finds a name wherever it stands in a label line.
    const QString all = lines.join('\n');
    // Ann owns two listed policies: two labels, each with her company since she wants it on mail.
    EXPECT_EQ(all.count(QStringLiteral("Ann Q Lee")), 2) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("Lee Co")), 2) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("Cy Adams")), 1);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join('|').toStdString();
}

TEST(ProductDatesWindow, TransferCopiesEachProductRowsOwnerWithTheClientsCompany)
{
    reportstest::ProductDatesData db;
    // Transfer writes into the mass mailing database, which the test has to create first.
    db.ctx.dbMM.create(db.dir.file(QStringLiteral("mm.abs")), 4096);
    testsupport::ScriptedMessages msgs;
    Window win(db, 0);
    win.w.IncludeTag->setText(QStringLiteral("VIP"));
    win.w.ProcessBtn->click();
    ASSERT_TRUE(win.resultReady());
    // The answer becomes the name of the list, and the query below reads it as a table of that
    // name.
    msgs.answerNextInput(QStringLiteral("Owners"));
    win.w.TransferBtn->click();
    // Copying does not use up the result: the button can be pressed again.
    EXPECT_TRUE(win.w.TransferBtn->isEnabled());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("2 record(s) copied to the mass mailing list \"Owners\"."));

    // Ann owns both policies that pass: two records of her, with her company, not the products'.
    db::Query q(db.ctx.dbMM, QStringLiteral("SELECT FirstName, Company, Comments FROM Owners ORDER BY ClientID"));
    q.open();
    QStringList records;
    for (q.first(); !q.eof(); q.next())
        records << QStringLiteral("%1|%2|%3").arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString());
    // Rows are copied one for one, so an owner with two products appears twice. The two records
    // are equal, so their order under the same ClientID does not matter.
    EXPECT_EQ(records, (QStringList {"Ann|Lee Co|ID:1,0", "Ann|Lee Co|ID:1,0"}));
}
