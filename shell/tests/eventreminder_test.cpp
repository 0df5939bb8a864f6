// The event reminder: the activities due around now, across midnight too, in the status bar.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "shell/eventreminder.h"
#include "shell/fmtablecreate.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

QDateTime at(int day, int h, int m)
{
    return QDateTime(QDate(2024, 3, day), QTime(h, m));
}

class ReminderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbPELK.create(dir.file("data.abs"), 8192);
        CreateClientDataTables(dbPELK);
        dbPELK.execute(R"(INSERT INTO LCLIENT (ClientID, DependentID, SearchName, PreferredPhone)
                          VALUES (1, 0, 'Smith, John', '555-0101'), (2, 0, 'Jones, Mary', '555-0202'))");
        window.setStatusBar(new QStatusBar);
        enabled = new QAction("Enabled", &window);
        audible = new QAction("&Enable Audible Notification", &window);
        timer = new QTimer(&window);
        timer->setInterval(1000);
    }

    // An incomplete activity of `client` whose reminder is at `when`.
    void activity(int client, const QDateTime &when, const QString &description, const QString &user = "ann",
                  int status = 0, bool remind = true)
    {
        // Date and time of the reminder go into separate columns, so a span across midnight cannot
        // be found by comparing times alone. The activity's own time is set to the same value.
        dbPELK.execute(
            "INSERT INTO ACTIVITY (ClientID, DependentID, AType, ATime, Description, Remind, RemindDate, RemindTime, "
            "Status, UserName) VALUES (:C, 0, 1, :T, :D, :R, :RD, :RT, :S, :U)",
            {{"C", client}, {"T", when.time()}, {"D", description}, {"R", remind}, {"RD", when.date()},
             {"RT", when.time()}, {"S", status}, {"U", user}});
    }

    std::unique_ptr<TEventReminder> reminder(const QString &user = QString())
    {
        EventReminderContext c;
        c.statusBar = window.statusBar();
        c.timer = timer;
        c.dbPELK = &dbPELK;
        c.loginUser = [user] { return user; };
        c.userIni = [this] { return &ini; };
        c.enabledItem = enabled;
        c.audibleItem = audible;
        c.beep = [this] { ++beeps; };
        auto r = std::make_unique<TEventReminder>(c);
        // Done here for each reminder, so every test begins with the item checked.
        enabled->setChecked(true);
        return r;
    }

    // The descriptions the reminder found, in its order.
    QStringList found(TEventReminder &r)
    {
        QStringList out;
        // This walks the reminder's own query and leaves it at the end, no longer on the row it
        // stood at before.
        db::Query *q = r.QueryReminder();
        for (q->first(); !q->eof(); q->next())
            out << q->field("Description").asString();
        return out;
    }

    // Declared first and so removed last, after the database and the ini file that live in it.
    testsupport::TempDir dir;
    db::Database dbPELK{"dbPELK"};
    config::IniFile ini{dir.file("PELKW.INI")};
    QMainWindow window;
    // The two items and the timer are children of the window, which deletes them.
    QAction *enabled;
    QAction *audible;
    QTimer *timer;
    int beeps = 0;
};

} // namespace

TEST_F(ReminderTest, WindowAroundMidnightFindsBothDays)
{
    activity(1, at(10, 22, 20), "today before the window");
    activity(1, at(10, 22, 40), "today in the window");
    activity(1, at(10, 23, 45), "due at 23:45");
    activity(1, at(11, 0, 15), "tomorrow just after midnight");
    activity(1, at(11, 0, 40), "tomorrow after the window");
    activity(1, at(11, 1, 10), "tomorrow at 01:10");
    activity(1, at(10, 23, 50), "completed", "ann", 1);
    activity(1, at(10, 23, 50), "no reminder", "ann", 0, false);
    // The cases bracket the span on both sides: 50 minutes away is found, 70 minutes away is not.
    // At 23:30 that takes in 22:40 but neither 22:20 nor 00:40; at 00:20 it takes in 01:10.
    struct Case
    {
        const char *name;
        QDateTime now;
        QStringList expected;
    } cases[] = {
        {"23:30", at(10, 23, 30),
         {"today in the window", "due at 23:45", "tomorrow just after midnight"}},
        {"00:20 the next day", at(11, 0, 20),
         {"due at 23:45", "tomorrow just after midnight", "tomorrow after the window", "tomorrow at 01:10"}},
        {"noon", at(10, 12, 0), {}},
    };
    // One reminder serves all cases, so the bar shown for the first two has to disappear again at
    // noon.
    auto r = reminder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so each case gets its own time.
        os::FixedClock clock(c.now);
        r->CheckEventReminders();
        EXPECT_EQ(found(*r), c.expected);
        EXPECT_EQ(window.statusBar()->isVisibleTo(&window), !c.expected.isEmpty());
    }
}

TEST_F(ReminderTest, LoggedInUserSeesOnlyTheirOwnReminders)
{
    os::FixedClock clock(at(10, 9, 0));
    activity(1, at(10, 9, 10), "ann's call", "ann");
    activity(2, at(10, 9, 20), "bob's visit", "bob");
    // Without a login name nothing is filtered and both users' activities are found.
    auto anyone = reminder();
    anyone->CheckEventReminders();
    EXPECT_EQ(found(*anyone), (QStringList{"ann's call", "bob's visit"}));
    auto ann = reminder("ann");
    ann->CheckEventReminders();
    EXPECT_EQ(found(*ann), QStringList{"ann's call"});
}

TEST_F(ReminderTest, StatusBarShowsEachReminderInTurn)
{
    os::FixedClock clock(at(10, 23, 30));
    activity(1, at(10, 23, 45), "Review annuity");
    activity(2, at(11, 0, 5), "Birthday call");
    auto r = reminder();
    window.show();
    timer->start();
    audible->setChecked(true);
    r->CheckEventReminders();

    EXPECT_TRUE(window.statusBar()->isVisible());
    EXPECT_TRUE(timer->isActive());
    // One beep for the check as a whole, though two events are due.
    EXPECT_EQ(beeps, 1);
    const auto panels = [&] {
        QStringList out;
        for (int i = 0; i < TEventReminder::PanelCount; ++i)
            out << r->Panel(i)->text();
        return out;
    };
    // The panels show the earliest event first, with its time on the 12-hour clock: 23:45 becomes
    // 11:45 pm, and 00:05 below becomes 12:05 am.
    EXPECT_EQ(panels(), (QStringList{"Meeting", "11:45 pm", "Smith, John", "555-0101", "Review annuity"}));
    EXPECT_EQ(window.statusBar()->toolTip(), "2 Events Pending");
    EXPECT_EQ(r->Panel(0)->width(), 80);
    EXPECT_EQ(r->Panel(4)->width(), 300);

    // Releasing the left button is what moves on to the next event, so a release alone is sent
    // straight to the status bar.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(3, 3), window.statusBar()->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.statusBar(), &click);
    EXPECT_EQ(r->Panel(4)->text(), "Birthday call");
    EXPECT_EQ(r->Panel(1)->text(), "12:05 am");
    QApplication::sendEvent(window.statusBar(), &click);
    // After the second of two events the display goes round to the first again.
    EXPECT_EQ(r->Panel(4)->text(), "Review annuity");

    // "&Hide" until the next tick that finds rows.
    r->Hide1->trigger();
    EXPECT_FALSE(window.statusBar()->isVisible());
    // The audible item is still checked, so this check brings the second beep.
    r->CheckEventReminders();   // the next tick
    EXPECT_TRUE(window.statusBar()->isVisible());
    audible->setChecked(false);
    r->Refresh1->trigger();
    // Still two: the refresh after unchecking the item is silent.
    EXPECT_EQ(beeps, 2);
}

TEST_F(ReminderTest, TurningTheReminderOffAndOn)
{
    os::FixedClock clock(at(10, 9, 0));
    activity(1, at(10, 9, 5), "Call back");
    auto r = reminder();
    window.show();
    timer->start();
    r->CheckEventReminders();
    ASSERT_TRUE(window.statusBar()->isVisible());

    // trigger() flips the check mark first; the handler called next goes by the mark's new state.
    // The fixture does not connect the two, so both steps are made here.
    enabled->trigger();   // the user unchecks "Enabled"
    r->EnableEventReminder1Click();
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(window.statusBar()->isVisible());
    // A refresh of a reminder that is off leaves it off.
    r->Refresh1->trigger();
    EXPECT_FALSE(timer->isActive());

    enabled->trigger();
    r->EnableEventReminder1Click();
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_TRUE(timer->isActive());
    // The start-up never read the setting in this run: the timer keeps its first interval.
    EXPECT_EQ(timer->interval(), 1000);
}

TEST_F(ReminderTest, RefreshIntervalFromTheUser)
{
    testsupport::ScriptedMessages msgs;
    auto r = reminder();
    // The cases build on each other, as timer and ini file are kept between them. After "45" is
    // stored, the two invalid entries set the timer to 30 seconds but leave 45000 in the file;
    // "20" then replaces both, and cancelling keeps them.
    struct Case
    {
        const char *name;
        std::optional<QString> typed;
        bool running;
        int interval;
        int stored;           // -1: nothing written
        QString message;
    } cases[] = {
        {"seconds", QString("45"), true, 45000, 45000, ""},
        {"letters", QString("abc"), true, 30000, 45000, "Invalid Value, default value used"},
        {"zero would never pause", QString("0"), false, 30000, 45000, "Invalid Value, default value used"},
        {"stopped stays stopped", QString("20"), false, 20000, 20000, ""},
        {"cancelled", std::nullopt, true, 20000, 20000, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        // Sets the state the timer must still have afterwards: a new interval neither starts nor
        // stops it.
        c.running ? timer->start() : timer->stop();
        msgs.answerNextInput(c.typed);
        r->ChangeRefreshInterval1Click();
        ASSERT_EQ(msgs.inputsShown().size(), 1);
        EXPECT_EQ(msgs.inputsShown()[0].caption, "Set Reminder Refresh Interval");
        EXPECT_EQ(msgs.inputsShown()[0].prompt, "Interval in seconds:");
        EXPECT_EQ(timer->interval(), c.interval);
        EXPECT_EQ(timer->isActive(), c.running);
        EXPECT_EQ(ini.readInteger("Defaults", "ReminderInterval", -1), c.stored);
        EXPECT_EQ(msgs.lastText(), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
        }
    }
    // The box offers the interval in whole seconds.
    msgs.clear();
    msgs.answerNextInput(std::nullopt);
    r->ChangeRefreshInterval1Click();
    // The timer counts in milliseconds, so the 20000 left by the last case is offered as 20.
    EXPECT_EQ(msgs.inputsShown()[0].value, "20");
}
