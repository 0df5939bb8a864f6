/*
 * Checks the activity list of one person: which rows it shows, where it opens, what its commands
 * do to the ACTIVITY table and how it prints. A fixed clock supplies today's date and time, and
 * three people are set up so that one person's list can be told from those of a dependent and of
 * another client. Changes made in a list reach the calendar through a single refresh callback,
 * which is shared by the whole program and called when the list closes.
 */
#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include "clients/activitygrid.h"
#include "clients/fmactivityedit.h"
#include "clients/fmclientactivity.h"
#include "clients/tests/clientdata.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

class ClientActivityTest : public testing::Test
{
protected:
    // Client 30 has a dependent with the same client number, so only ClientID and DependentID
    // together pick out a person. Client 31 is reported under its company name. The locale fixes
    // how dates and times read in the cells.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        data.addPerson({30, 0}, "Jones", "Carl", {{"MI", "B"}, {"PreferredPhone", "617-555-0101"}});
        data.addPerson({30, 1}, "Jones", "Dana", {{"PreferredPhone", "617-555-0102"}});
        data.addPerson({31, 0}, "Acme", "", {{"Company", "Acme Tools"}, {"ReportCompany", true}});
    }

    // The fixed values are what the tests read back as text: type 0 is "Call", priority 1 "Medium"
    // and duration 15 "15 min".
    void addActivity(int client, int dependent, const QDate &date, const QTime &time, const QString &description,
                     int status = 0)
    {
        data.addRow("ACTIVITY", {{"ClientID", client}, {"DependentID", dependent}, {"GroupID", 0}, {"ADate", date},
                                 {"ATime", time}, {"Description", description}, {"Status", status},
                                 {"AType", 0}, {"Duration", 15}, {"Priority", 1}, {"NotUsed1", false}});
    }

    // The person is set before show(), so the window opens on that person's rows. Printing is sent
    // to memory without dialogs. The caller owns the window, which goes at the end of the caller's
    // scope.
    std::unique_ptr<TfmClientActivity> listOf(int client, int dependent)
    {
        auto list = std::make_unique<TfmClientActivity>(data.ctx());
        list->ClientID = client;
        list->DependentID = dependent;
        list->PrintSettings.showSetupDialog = false;
        list->PrintSettings.destination = report::Destination::Memory;
        list->PrintSettings.showStatus = false;
        list->show();
        return list;
    }

    // Reads the text as displayed, after the model has formatted the value.
    QString cell(TfmClientActivity &list, int row, int column)
    {
        return list.Model->index(row, column).data().toString();
    }

    clienttest::ClientData data;
    testsupport::ScriptedMessages msgs;
};

TEST_F(ClientActivityTest, OpensOnTheNextActivityDueWithTheEarlierOnesAbove)
{
    os::FixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    addActivity(30, 0, QDate(2024, 5, 9), QTime(9, 0), "Yesterday");
    addActivity(30, 0, QDate(2024, 5, 10), QTime(9, 0), "This morning");
    addActivity(30, 0, QDate(2024, 5, 10), QTime(14, 0), "This afternoon");
    addActivity(30, 0, QDate(2024, 6, 1), QTime(9, 0), "Next month");
    // These two fall at 13:00, nearer to noon than Carl's 14:00. If either got into his list, the
    // count and the opening row would both be wrong.
    addActivity(30, 1, QDate(2024, 5, 10), QTime(13, 0), "Dana's");
    addActivity(31, 0, QDate(2024, 5, 10), QTime(13, 0), "Another client's");

    auto list = listOf(30, 0);
    EXPECT_EQ(list->NamePanel->text(), "Carl B Jones - 617-555-0101");
    ASSERT_EQ(list->Model->rowCount(), 4);
    EXPECT_EQ(list->DBactivity.field("Description").asString(), "This afternoon");
    // At noon the activity of 9:00 today is already past. The next one due is that of 14:00, the
    // third of four, with two rows above it.
    EXPECT_EQ(list->Model->currentRow(), 2);
    EXPECT_EQ(cell(*list, 0, 0), "Call");
    EXPECT_EQ(cell(*list, 0, 1), "May 9, 2024");
    EXPECT_EQ(cell(*list, 0, 2), "9:00 AM");
    EXPECT_EQ(cell(*list, 0, 5), "Medium");
    EXPECT_EQ(cell(*list, 0, 9), "Incomplete");
    EXPECT_TRUE(list->EditBtn->isEnabled());

    auto dana = listOf(30, 1);
    EXPECT_EQ(dana->NamePanel->text(), "Dana Jones - 617-555-0102");
    EXPECT_EQ(dana->Model->rowCount(), 1);
    auto acme = listOf(31, 0);
    // The company stands in for the person's name, and the separator stays although there is no
    // telephone.
    EXPECT_EQ(acme->NamePanel->text(), "Acme Tools - ");
}

TEST_F(ClientActivityTest, EditAndNotesFollowWhetherThePersonHasActivities)
{
    os::FixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(8, 0)));
    auto list = listOf(30, 0);
    EXPECT_EQ(list->Model->rowCount(), 0);
    EXPECT_FALSE(list->EditBtn->isEnabled());
    EXPECT_FALSE(list->NotesBtn->isEnabled());

    // Registered before NewClick, which waits for the dialog. The argument 1 is the activity type,
    // which the dialog shows as "Meeting" and the row stores as AType 1.
    testsupport::whenModal<TfmActivityEdit>([](TfmActivityEdit *dlg) {
        EXPECT_EQ(dlg->windowTitle(), "New Activity");
        EXPECT_EQ(dlg->TypeList->currentText(), "Meeting");
        EXPECT_EQ(dlg->DateEdit->date(), QDate(2024, 5, 10));
        dlg->DescriptionList->setEditText("Plan review");
        dlg->SaveBtnClick();
    });
    list->NewClick(1);
    EXPECT_EQ(list->Model->rowCount(), 1);
    EXPECT_TRUE(list->EditBtn->isEnabled());
    EXPECT_TRUE(list->NotesBtn->isEnabled());
    EXPECT_EQ(data.count("SELECT count(*) FROM ACTIVITY WHERE ClientID = 30 AND DependentID = 0 AND AType = 1 "
                         "AND Description = 'Plan review'"),
              1);

    msgs.answerNext(ui::MsgButton::Yes);
    // Status 3 isn't a status to store: it deletes the activity once the question is answered with
    // Yes.
    list->StatusClick(3);
    EXPECT_EQ(msgs.lastText(), "Delete Selected\r\rAre You Sure?\r");
    EXPECT_EQ(list->Model->rowCount(), 0);
    EXPECT_FALSE(list->EditBtn->isEnabled());
    EXPECT_FALSE(list->NotesBtn->isEnabled());
    EXPECT_EQ(data.count("SELECT count(*) FROM ACTIVITY"), 0);
}

// The callback stands in for an open calendar. In the first block none is set, so the status is
// saved and nothing is told.
TEST_F(ClientActivityTest, StatusChangesReachTheCalendarOnlyWhileItIsOpen)
{
    os::FixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(8, 0)));
    addActivity(30, 0, QDate(2024, 5, 10), QTime(9, 0), "Call back");
    int refreshed = 0;
    {
        auto list = listOf(30, 0);
        list->StatusClick(1);
        EXPECT_EQ(data.count("SELECT Status FROM ACTIVITY"), 1);
        EXPECT_EQ(cell(*list, 0, 9), "Completed");
        list->CloseClick();
    }
    EXPECT_EQ(refreshed, 0);

    SetActivityCalendarRefresh([&refreshed] { ++refreshed; });
    {
        auto list = listOf(30, 0);
        list->StatusClick(2);
        EXPECT_EQ(data.count("SELECT Status FROM ACTIVITY"), 2);
        EXPECT_EQ(refreshed, 0); // only when the list closes
        list->CloseClick();
        // One refresh for the whole visit, made on closing.
        EXPECT_EQ(refreshed, 1);
    }
    {
        // Nothing changed: nothing to refresh.
        auto list = listOf(30, 0);
        list->CloseClick();
        EXPECT_EQ(refreshed, 1);
    }
    // The callback holds a reference to the local counter and outlives the test unless it is taken
    // out here.
    SetActivityCalendarRefresh({});
}

TEST_F(ClientActivityTest, PrintoutListsTheWholeRangeUnderBoxedHeadings)
{
    os::FixedClock clock(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    // Visits 1 to 60 fall on 2 March to 30 April 2024, and day % 3 runs through the three
    // statuses. Visit 1 gets status 1 and is therefore printed as "Completed".
    for (int day = 1; day <= 60; ++day)
        addActivity(30, 0, QDate(2024, 3, 1).addDays(day), QTime(9, 0), QStringLiteral("Visit %1").arg(day), day % 3);
    addActivity(31, 0, QDate(2024, 4, 1), QTime(9, 0), "Not Carl's");

    auto list = listOf(30, 0);
    list->Grid->selectRow(30); // the printout ignores the row chosen
    list->PrintClick();
    const report::Document *doc = list->printedDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(doc->pageCount(), 2);
    EXPECT_EQ(doc->title, "Client Activity History");
    EXPECT_GT(doc->paperSize.width(), doc->paperSize.height()); // landscape

    const report::Page &first = doc->pages.first();
    EXPECT_TRUE(first.contains("May 10, 2024"));
    EXPECT_TRUE(first.contains("Client Activity History"));
    EXPECT_TRUE(first.contains("Page 1"));
    EXPECT_TRUE(first.contains("Carl B Jones - 617-555-0101"));
    const QStringList lines = first.lines();
    const int heading = int(lines.indexOf("Type Date Time Duration Priority Status Description"));
    ASSERT_GE(heading, 0);
    // The oldest visit comes directly under the headings, so the printout starts at the beginning
    // of the list.
    EXPECT_EQ(lines.at(heading + 1), "Call Mar 2, 2024 9:00 AM 15 min Medium Completed Visit 1");
    // The headings sit in shaded boxes.
    int shaded = 0;
    for (const report::Item &item : first.items)
        if (const report::RectItem *r = item.rect(); r && r->fill.isValid())
            ++shaded;
    // One filled box for each of the seven headings; rectangles without a fill aren't counted.
    EXPECT_EQ(shaded, 7);

    QStringList all;
    for (const report::Page &page : doc->pages) {
        EXPECT_TRUE(page.lines().contains("Type Date Time Duration Priority Status Description"));
        all += page.lines();
    }
    // Counted over all pages: a visit lost at a page break would give fewer than 60, one printed
    // twice more.
    EXPECT_EQ(all.filter("Visit ").size(), 60);
    EXPECT_TRUE(all.filter("Not Carl's").isEmpty());
    EXPECT_TRUE(doc->pages.last().contains(QStringLiteral("Page %1").arg(doc->pageCount())));
}

} // namespace
