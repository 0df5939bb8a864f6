/*
 * Checks which activity reminders count as due at a given moment and how the reminder window
 * presents them. Two plain functions are tested first, one giving the span of time around now and
 * one the contact text. The window tests then store ACTIVITY rows, fix the clock and open the
 * window, which fills its grid and announces the first row in a status bar panel. The clock must
 * be fixed before the window opens, because showing it already reads the list.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "clients/activityrules.h"
#include "clients/fmreminder.h"
#include "clients/tests/clientdata.h"
#include "platform/os/clock.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// The default day, 5 March 2024, is the same day that addReminder() writes, so a clock set with
// at(h, m) sees those rows as today's.
QDateTime at(int h, int m, int d = 5)
{
    return QDateTime(QDate(2024, 3, d), QTime(h, m));
}

// The span runs from now minus the minutes to now plus the minutes, with the end stretched to
// second 59 so that the last minute counts in full. It has to be clipped because QTime wraps at
// midnight: 23:50 plus 15 minutes would become 00:05, before the start. For 500 minutes, or 8 h 20
// min, noon gives 3:40 to 20:20:59.
TEST(ReminderBounds, WindowAroundNowClippedToToday)
{
    const struct
    {
        const char *name;
        QDateTime now;
        int minutes;
        QTime from;
        QTime to;
    } cases[] = {
        {"mid-morning", at(10, 0), 15, QTime(9, 45), QTime(10, 15, 59)},
        {"seconds drop to the minute", QDateTime(QDate(2024, 3, 5), QTime(10, 0, 40)), 15, QTime(9, 45), QTime(10, 15, 59)},
        {"late evening stops at 23:59", at(23, 50), 15, QTime(23, 35), QTime(23, 59, 59)},
        {"just after midnight starts at 00:00", at(0, 5), 15, QTime(0, 0), QTime(0, 20, 59)},
        {"a day-long window", at(12, 0), 500, QTime(3, 40), QTime(20, 20, 59)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DueReminderBounds b = DueReminderBoundsAt(c.now, c.minutes);
        EXPECT_EQ(b.date, c.now.date());
        EXPECT_EQ(b.from, c.from);
        EXPECT_EQ(b.to, c.to);
    }
}

TEST(ReminderBounds, ContactText)
{
    // An empty middle initial still leaves its separating blank, hence two blanks here. The
    // company stands in only when there is no name, and the result is cut to 40 characters.
    EXPECT_EQ(ReminderContact("Ann", "", "Lee", "X"), "Ann  Lee");
    EXPECT_EQ(ReminderContact("Ann", "Q", "Lee", ""), "Ann Q Lee");
    EXPECT_EQ(ReminderContact("", "", "", "Acme"), "Acme");
    EXPECT_EQ(ReminderContact(QString(40, 'a'), "", "Lee", "").size(), 40);
}

class ReminderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The expected times, such as "09:55 AM", depend on the default locale, so it is set
        // explicitly.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        data.addPerson({40, 0}, "Moore", "Eve", {{"PreferredPhone", "781-555-0199"}});
        data.addPerson({40, 2}, "Moore", "Finn");
        panel = new QLabel(&bar);
        // A fixed width sets both minimum and maximum to 80. The tests use this to see the panel
        // widened for an announcement and put back on close.
        panel->setFixedWidth(80);
        bar.addWidget(panel);
        bar.hide();
    }

    // Stores a reminder that is due by default: open, wanted and dated 5 March. The activity
    // itself starts 600 seconds after the reminder, so a reminder at 9:45 is listed as 09:55 AM.
    // Values in more replace the defaults with the same key.
    void addReminder(const QTime &remind, const QString &description, const QVariantMap &more = {})
    {
        QVariantMap v{{"ClientID", 40},           {"DependentID", 0},       {"ADate", QDate(2024, 3, 5)},
                      {"ATime", remind.addSecs(600)}, {"Description", description}, {"Status", 0},
                      {"Remind", true},           {"RemindDate", QDate(2024, 3, 5)}, {"RemindTime", remind},
                      {"AType", 0},               {"Duration", 30},         {"LeadTime", 0}};
        v.insert(more);
        data.addRow("ACTIVITY", v);
    }

    // Sets a span of 15 minutes before showing the window. Each test closes the window it gets and
    // leaves the pointer alone afterwards.
    TfmReminder *open()
    {
        auto *w = new TfmReminder(data.ctx(), {&bar, panel});
        w->SpinEdit1->setValue(15);
        w->show();
        return w;
    }

    // Joins contact and activity time of each grid row, so one comparison checks contents and
    // order.
    QStringList listed(TfmReminder *w)
    {
        QStringList out;
        for (int r = 0; r < w->Grid->rowCount(); ++r)
            out << w->Grid->item(r, 4)->text() + "|" + w->Grid->item(r, 2)->text();
        return out;
    }

    clienttest::ClientData data;
    testsupport::ScriptedMessages msgs;
    QStatusBar bar;
    QLabel *panel = nullptr;
};

// At 10:00 the span is 9:45 to 10:15:59, so both edge reminders are in while 9:40 and 10:16 are
// out. Finished, unwanted and next-day reminders are dropped as well. Client 99 does not exist,
// yet its reminder is listed with an empty contact. Rows come in time order, not in the order they
// were added.
TEST_F(ReminderTest, ListsTheDueRemindersAndAnnouncesTheFirst)
{
    os::FixedClock clock(at(10, 0));
    addReminder(QTime(9, 40), "Too early");
    addReminder(QTime(9, 45), "Prepare papers");
    addReminder(QTime(10, 15), "Call Eve");
    addReminder(QTime(10, 16), "Not yet");
    addReminder(QTime(10, 0), "Done already", {{"Status", 1}});
    addReminder(QTime(10, 0), "Not wanted", {{"Remind", false}});
    addReminder(QTime(10, 0), "Tomorrow", {{"RemindDate", QDate(2024, 3, 6)}});
    addReminder(QTime(10, 5), "Finn's", {{"DependentID", 2}});
    addReminder(QTime(10, 6), "Gone", {{"ClientID", 99}});

    TfmReminder *w = open();
    EXPECT_EQ(listed(w), QStringList({"Eve  Moore|09:55 AM", "Finn  Moore|10:15 AM", "|10:16 AM", "Eve  Moore|10:25 AM"}));
    EXPECT_EQ(w->Grid->item(0, 5)->text(), "781-555-0199");
    EXPECT_EQ(w->Grid->item(0, 0)->text(), "Call");
    EXPECT_EQ(w->Grid->item(0, 6)->text(), "10 Min.");
    EXPECT_EQ(w->DescriptionLabel->text(), "Prepare papers");
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(panel->text(), "Call - Eve  Moore - Prepare papers");
    // The narrow panel is widened to show the whole announcement.
    EXPECT_GE(panel->minimumWidth(), panel->fontMetrics().horizontalAdvance(panel->text()));
    EXPECT_TRUE(w->ActivityReminderTimer->isActive());
    EXPECT_EQ(w->ActivityReminderTimer->interval(), 10000);

    // A minute later the 10:16 reminder comes into the window and the 9:45 one leaves it.
    clock.set(at(10, 1));
    // Called directly instead of waiting ten seconds for the timer. The span is now 9:46 to
    // 10:16:59, and the announcement moves on to the new first row.
    w->RefreshReminders();
    EXPECT_EQ(listed(w), QStringList({"Finn  Moore|10:15 AM", "|10:16 AM", "Eve  Moore|10:25 AM", "Eve  Moore|10:26 AM"}));
    EXPECT_EQ(panel->text(), "Call - Finn  Moore - Finn's");

    w->close();
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(panel->maximumWidth(), 80);
}

// A login name limits the list to that user's reminders; with the name cleared, both users' rows
// appear. The window is opened again after the change so that it reads the list anew.
TEST_F(ReminderTest, OtherUsersRemindersStayOutWhileSomeoneIsLoggedIn)
{
    os::FixedClock clock(at(10, 0));
    addReminder(QTime(10, 0), "Mine", {{"UserName", "carol"}});
    addReminder(QTime(10, 1), "Dave's", {{"UserName", "dave"}});
    data.ctx().LoginUser = "carol";
    TfmReminder *w = open();
    EXPECT_EQ(w->Grid->rowCount(), 1);
    EXPECT_EQ(w->DescriptionLabel->text(), "Mine");
    w->close();

    data.ctx().LoginUser.clear();
    w = open();
    EXPECT_EQ(w->Grid->rowCount(), 2);
    w->close();
}

TEST_F(ReminderTest, DisabledTheTimerStaysOffAndNothingDueHidesTheBar)
{
    os::FixedClock clock(at(23, 50));
    TfmReminder *w = open();
    EXPECT_EQ(w->Grid->rowCount(), 0);
    EXPECT_TRUE(bar.isHidden());

    w->DisableCheck->click();
    EXPECT_FALSE(w->ActivityReminderTimer->isActive());
    EXPECT_FALSE(w->RefreshBtn->isEnabled());
    // Changing the window of minutes still reads the list, and the timer stays off.
    addReminder(QTime(23, 59), "Last call");
    // A spin box signals only a real change, so the value must differ from the 15 set by open().
    w->SpinEdit1->setValue(30);
    EXPECT_EQ(w->Grid->rowCount(), 1);
    EXPECT_FALSE(w->ActivityReminderTimer->isActive());
    EXPECT_FALSE(bar.isHidden());
    w->close();

    // The choice is kept for the next time.
    w = open();
    EXPECT_TRUE(w->DisableCheck->isChecked());
    EXPECT_FALSE(w->ActivityReminderTimer->isActive());
    w->DisableCheck->click();
    EXPECT_TRUE(w->ActivityReminderTimer->isActive());
    w->close();
}

} // namespace
