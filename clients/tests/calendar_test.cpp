/*
 * Checks the activity calendar from its rules up to its window. The first tests call the range and
 * telephone functions directly, with no database. The next ones add ACTIVITY rows and count or
 * read what a filter, a move or a search makes of them. The last one takes a single window through
 * a whole session, so its steps depend on each other: the status change, the search, the refresh
 * interval and the printout each start from the view the step before left behind.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include "clients/activitygrid.h"
#include "clients/activityrules.h"
#include "clients/fmactivitysearch.h"
#include "clients/fmcalendar.h"
#include "clients/tests/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

// Both ends of a range belong to it, and a week runs from Sunday to Saturday: Wednesday 13 March
// 2024 gives the 10th to the 16th. "All" has null dates at both ends. The future starts on the
// current day and ends with the year a hundred years on, 2124 for 2024. The past starts on 1
// January twenty years back and ends the day before, so the current day is in the future range and
// not in the past one.
TEST(CalendarRules, RangesOfTheSevenViews)
{
    const struct
    {
        const char *name;
        int index;
        QDate current;
        QDate from;
        QDate to;
    } cases[] = {
        {"all", crAll, d(2024, 3, 13), QDate(), QDate()},
        {"day", crDay, d(2024, 3, 13), d(2024, 3, 13), d(2024, 3, 13)},
        {"week of a Wednesday", crWeek, d(2024, 3, 13), d(2024, 3, 10), d(2024, 3, 16)},
        {"week of a Sunday starts that day", crWeek, d(2024, 3, 10), d(2024, 3, 10), d(2024, 3, 16)},
        {"week of a Saturday", crWeek, d(2024, 3, 16), d(2024, 3, 10), d(2024, 3, 16)},
        {"week across the new year", crWeek, d(2024, 12, 31), d(2024, 12, 29), d(2025, 1, 4)},
        {"leap February", crMonth, d(2024, 2, 10), d(2024, 2, 1), d(2024, 2, 29)},
        {"common February", crMonth, d(2023, 2, 10), d(2023, 2, 1), d(2023, 2, 28)},
        {"year", crYear, d(2024, 7, 4), d(2024, 1, 1), d(2024, 12, 31)},
        {"future", crFuture, d(2024, 7, 4), d(2024, 7, 4), d(2124, 12, 31)},
        {"past", crPast, d(2024, 7, 4), d(2004, 1, 1), d(2024, 7, 3)},
    };
    for (const auto &c : cases) {
        // Names the case in a failure message, since the checks below are the same lines for all
        // of them.
        SCOPED_TRACE(c.name);
        const CalendarRange r = CalendarRangeFor(c.index, c.current);
        EXPECT_EQ(r.from, c.from);
        EXPECT_EQ(r.to, c.to);
    }
}

// The arguments are the preferred telephone's name and number, then home, office and the office
// extension. The preferred number is shown and another goes second: with "Office" preferred the
// home number is second, with "Home" the office one. Office numbers get "O:" and the extension
// after two spaces, home numbers "H:". A cellular number is shown without a prefix, with home
// second.
TEST(CalendarRules, TelephoneTextsByPreferredTelephone)
{
    EXPECT_EQ(CalendarPhoneTexts("Office", "555-1", "555-2", "555-1", "12").shown, "O:555-1  12");
    EXPECT_EQ(CalendarPhoneTexts("Office", "555-1", "555-2", "555-1", "12").second, "H:555-2");
    EXPECT_EQ(CalendarPhoneTexts("Home", "555-2", "555-2", "555-1", "12").shown, "H:555-2");
    EXPECT_EQ(CalendarPhoneTexts("Home", "555-2", "555-2", "555-1", "12").second, "O:555-1  12");
    EXPECT_EQ(CalendarPhoneTexts("Cellular", "555-3", "555-2", "", "").shown, "555-3");
    EXPECT_EQ(CalendarPhoneTexts("Cellular", "555-3", "555-2", "", "").second, "H:555-2");
}

class CalendarData : public testing::Test
{
protected:
    void SetUp() override
    {
        // The window test compares dates as text, such as "3/13/2024", which depends on the
        // default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        data.addPerson({50, 0}, "Hall", "Ida", {{"PreferredPhone", "555-0150"}, {"PreferredPhoneName", "Home"}, {"Home", "555-0150"}});
        data.ctx().setRegistry(&registry);
    }

    // Adds one activity at 9:00 with a reminder ten minutes earlier and returns its number. The
    // highest UniqueID is taken as the new row's, which holds as long as numbers grow with each
    // insert.
    qint64 add(const QDate &date, int type, int priority, int status, const QString &user = {}, const QString &description = "Visit",
               int client = 50)
    {
        data.addRow("ACTIVITY", {{"ClientID", client}, {"DependentID", 0}, {"GroupID", 0}, {"ADate", date}, {"ATime", QTime(9, 0)},
                                 {"AType", type}, {"Priority", priority}, {"Status", status}, {"UserName", user},
                                 {"Description", description}, {"NotUsed1", false}, {"Remind", true},
                                 {"RemindDate", date}, {"RemindTime", QTime(8, 50)}});
        return data.count("SELECT max(UniqueID) FROM ACTIVITY");
    }

    // Counts the rows the filter lets through, using the query that PrepareCalendarQuery sets up.
    qint64 listed(const CalendarFilter &f)
    {
        db::Query q(data.db());
        PrepareCalendarQuery(q, f);
        q.open();
        return q.recordCount();
    }

    // The order of these members matters. The registry's file lies in dir, so dir comes first, and
    // data is given a pointer to the registry, so it comes after it and is destroyed before it.
    testsupport::TempDir dir;
    config::Registry registry{dir.file("registry.ini")};
    clienttest::ClientData data;
    testsupport::ScriptedMessages msgs;
};

TEST_F(CalendarData, FiltersBecomeConditionsAndAnEmptyChoiceSetsNone)
{
    add(d(2024, 3, 11), 0, 0, 0);            // Monday, call, low
    add(d(2024, 3, 12), 1, 2, 0);            // meeting, high
    add(d(2024, 3, 13), 2, 3, 1);            // to-do, urgent, completed
    add(d(2024, 3, 20), 0, 1, 0, "carol");   // next week, Carol's
    add(d(2023, 1, 5), 1, 0, 2);             // an old ignored meeting

    // The starting point of all cases: no range, type, priority or user chosen, and completed rows
    // let in, so all five rows are listed.
    CalendarFilter f;
    f.current = d(2024, 3, 13);
    f.incompleteOnly = false;
    // Each count follows from the five rows above. The week of the 13th holds the rows of the
    // 11th, 12th and 13th. The past ends on the 12th and reaches back far enough for the 2023
    // meeting, which makes three. The future starts on the 13th itself and adds the 20th, which
    // makes two. Ticking no type sets no condition and lists all five, as the test's name says.
    const struct
    {
        const char *name;
        std::function<void(CalendarFilter &)> change;
        qint64 rows;
    } cases[] = {
        {"everything", [](CalendarFilter &) {}, 5},
        {"incomplete only", [](CalendarFilter &f) { f.incompleteOnly = true; }, 3},
        {"the week", [](CalendarFilter &f) { f.rangeIndex = crWeek; }, 3},
        {"no type ticked", [](CalendarFilter &f) { f.types = {}; }, 5},
        {"calls only", [](CalendarFilter &f) { f.types = {0}; }, 2},
        {"calls and to-dos", [](CalendarFilter &f) { f.types = {0, 2}; }, 3},
        {"high and urgent", [](CalendarFilter &f) { f.priorities = {2, 3}; }, 2},
        {"Carol's", [](CalendarFilter &f) { f.user = "carol"; }, 1},
        {"past of the week", [](CalendarFilter &f) { f.rangeIndex = crPast; }, 3},
        {"future from Wednesday", [](CalendarFilter &f) { f.rangeIndex = crFuture; }, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy, so one case's change doesn't carry over into the next.
        CalendarFilter g = f;
        c.change(g);
        EXPECT_EQ(listed(g), c.rows);
    }
}

// Five rows, of which the first move may take two. The meeting fails the type filter, the
// completed call the status and the call of the 20th the week, which leaves the first call and
// carol's.
TEST_F(CalendarData, MoveToNewDayMovesTheShownIncompleteOnesAsTimeless)
{
    const qint64 call = add(d(2024, 3, 11), 0, 0, 0);
    const qint64 meeting = add(d(2024, 3, 12), 1, 0, 0);
    const qint64 done = add(d(2024, 3, 12), 0, 0, 1);
    const qint64 nextWeek = add(d(2024, 3, 20), 0, 0, 0);
    const qint64 carols = add(d(2024, 3, 12), 0, 0, 0, "carol");

    CalendarFilter f;
    f.current = d(2024, 3, 13);
    f.rangeIndex = crWeek;
    f.types = {0};
    f.incompleteOnly = false; // the move takes incomplete activities whatever the list shows
    f.user = "";
    // Passed in as the moment of the change; it turns up below in LastChanged.
    const QDateTime now(d(2024, 3, 13), QTime(17, 0));
    EXPECT_EQ(MoveActivitiesToNewDay(data.db(), f, d(2024, 3, 14), now), 2);

    // The column name is put into the text because a parameter can stand only for a value; the id
    // is bound.
    auto row = [&](qint64 id, const char *column) {
        return data.db().scalar(QStringLiteral("SELECT %1 FROM ACTIVITY WHERE UniqueID = :Id").arg(column), {{"Id", id}});
    };
    for (qint64 id : {call, carols}) {
        EXPECT_EQ(row(id, "ADate").toString(), "2024-03-14");
        // NotUsed1 is what marks an activity as timeless. The move sets it and leaves ATime alone.
        EXPECT_EQ(row(id, "NotUsed1").toInt(), 1);
        EXPECT_EQ(row(id, "ATime").toString(), "09:00:00");     // the time stays underneath
        EXPECT_EQ(row(id, "RemindTime").toString(), "08:50:00"); // and so does the reminder
        EXPECT_EQ(row(id, "LastChanged").toString(), "2024-03-13 17:00:00");
    }
    for (qint64 id : {meeting, done, nextWeek})
        EXPECT_EQ(row(id, "NotUsed1").toInt(), 0) << id;

    // In "&All" every incomplete activity that passes the filters moves.
    f.rangeIndex = crAll;
    f.types = {};
    // Four of the five rows are incomplete. The two moved before count again, as they are still
    // incomplete, and the completed call stays out.
    EXPECT_EQ(MoveActivitiesToNewDay(data.db(), f, d(2024, 4, 1), now), 4);
}

// In LIKE, "%" matches any text and "_" any one character. The descriptions come in pairs that
// tell a typed character from a wildcard: "500 off" and "fileXa" may not turn up where "50% off
// renewal" and "file_a" are meant.
TEST_F(CalendarData, SearchTakesPercentAndUnderscoreAsTypedAndFindsPersonsMissingFromTheList)
{
    add(d(2024, 3, 1), 0, 0, 0, {}, "50% off renewal");
    add(d(2024, 3, 2), 0, 0, 0, {}, "500 off");
    add(d(2024, 3, 3), 0, 0, 0, {}, "file_a");
    add(d(2024, 3, 4), 0, 0, 0, {}, "fileXa");
    // A client whose LCLIENT row is missing.
    data.addRow("CLIENT", {{"ClientID", 51}, {"DependentID", 0}, {"LastName", "Ng"}, {"SearchName", "Ng Bo "}});
    add(d(2024, 3, 5), 0, 0, 0, {}, "Renewal for Bo", 51);

    // Gives each hit as description and name, so a person found without an LCLIENT row must still
    // come with a name.
    auto found = [&](const QString &text, const QString &user = {}) {
        db::Query q(data.db());
        PrepareActivitySearch(q, text, user);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field("Description").asString() + "|" + q.field("SearchName").asString();
        return out;
    };
    // As a wildcard, "%" would have listed all five rows.
    EXPECT_EQ(found("%"), QStringList({"50% off renewal|Hall Ida "}));
    EXPECT_EQ(found("_"), QStringList({"file_a|Hall Ida "}));
    // Finds "Renewal" as well as "renewal", so case doesn't matter.
    EXPECT_EQ(found("renewal"), QStringList({"50% off renewal|Hall Ida ", "Renewal for Bo|Ng Bo "}));
    EXPECT_EQ(found("renewal", "carol"), QStringList());
}

TEST_F(CalendarData, WindowShowsItsViewAndKeepsItsChoices)
{
    // Makes 13 March 2024 today for the window, which decides the row it opens on.
    os::FixedClock clock(QDateTime(d(2024, 3, 13), QTime(10, 0)));
    const qint64 today = add(d(2024, 3, 13), 0, 0, 0);
    add(d(2024, 3, 11), 1, 0, 0);
    add(d(2024, 2, 1), 2, 0, 1, {}, "Old and done");

    auto *cal = new TfmCalendar(data.ctx());
    // Without these three settings PrintClick would go through the setup dialog and a printer;
    // here the pages stay in memory to be read.
    cal->PrintSettings.showSetupDialog = false;
    cal->PrintSettings.destination = report::Destination::Memory;
    cal->PrintSettings.showStatus = false;
    cal->show();
    // First start: every incomplete activity of every type and priority, on today's row.
    EXPECT_TRUE(cal->RangeItems[crAll]->isChecked());
    EXPECT_TRUE(cal->IncompleteOnly1->isChecked());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cal->TypeBoxes[i]->isChecked());
    EXPECT_TRUE(cal->TypeBoxes[3]->isHidden());
    EXPECT_EQ(cal->windowTitle(), "Activity Calendar");
    // The third activity is completed and is held back by "&Incomplete Only".
    EXPECT_EQ(cal->Model->rowCount(), 2);
    EXPECT_EQ(cal->currentUniqueId(), today);
    EXPECT_EQ(cal->Model->index(cal->Model->currentRow(), 4).data().toString(), "H:555-0150");
    EXPECT_EQ(cal->Model->index(cal->Model->currentRow(), 1).data().toString(), "3/13/2024");
    EXPECT_TRUE(cal->EditBtn->isEnabled());

    // Completed.
    cal->StatusClick(1);
    EXPECT_EQ(cal->Model->rowCount(), 1);
    EXPECT_EQ(data.db().scalar("SELECT Status FROM ACTIVITY WHERE UniqueID = :Id", {{"Id", today}}).toInt(), 1);

    // The search finds the completed one and lifts "&Incomplete Only" to show it.
    msgs.answerNextInput(QString("old"));
    // The answer and the handler must be in place before SearchClick, which doesn't return until
    // its dialog has closed.
    testsupport::whenModal<TfmActivitySearch>([](TfmActivitySearch *s) {
        EXPECT_EQ(s->Model->rowCount(), 1);
        s->GoToClick();
    });
    cal->SearchClick();
    EXPECT_FALSE(cal->IncompleteOnly1->isChecked());
    // Going to the hit also moves the calendar's date to that of the activity.
    EXPECT_EQ(cal->CurrentDate, d(2024, 2, 1));
    EXPECT_EQ(cal->qActivity.field("Description").asString(), "Old and done");

    // A row deleted by someone else since the last refresh.
    cal->setRange(crDay);
    cal->setCurrentDate(d(2024, 3, 11));
    ASSERT_EQ(cal->Model->rowCount(), 1);
    // Deleted directly in the database, so the window still lists the row when EditClick looks for
    // it.
    data.db().execute("DELETE FROM ACTIVITY WHERE ADate = '2024-03-11'");
    cal->EditClick();
    EXPECT_EQ(msgs.lastText(), "Error: Invalid Unique ID");

    // The refresh interval: seconds stored as milliseconds, at least ten seconds, anything else the default.
    const struct
    {
        const char *typed;
        int interval;
        bool warned;
    } intervals[] = {{"60", 60000, false}, {"3", 10000, false}, {"abc", 300000, true}};
    for (const auto &c : intervals) {
        SCOPED_TRACE(c.typed);
        // Clears the last case's message, so a warning seen below belongs to this entry.
        msgs.clear();
        msgs.answerNextInput(QString(c.typed));
        cal->ChangeRefreshIntervalClick();
        EXPECT_EQ(cal->ActCalendarRefreshTimer->interval(), c.interval);
        EXPECT_EQ(msgs.lastText() == "Invalid Value, default value used", c.warned);
    }
    // The interval kept is the 10000 that "3" was raised to. The refused "abc" set the timer to
    // the default but didn't overwrite the stored value.
    EXPECT_EQ(data.ctx().UserIni ? data.ctx().UserIni->readInteger("Defaults", "ActivityCalendarRefreshInterval", 0) : 10000, 10000);

    // The printout of the current view.
    cal->setRange(crAll);
    cal->PrintClick();
    ASSERT_NE(cal->printedDocument(), nullptr);
    ASSERT_EQ(cal->printedDocument()->pageCount(), 1);
    const report::Page &page = cal->printedDocument()->pages.first();
    EXPECT_TRUE(page.contains("Activity Report"));
    EXPECT_TRUE(page.contains("All"));
    EXPECT_TRUE(page.lines().contains("Type Date Time Duration Contact Name Telephone Address"));
    // This completed activity is printed because the search above lifted "&Incomplete Only" and
    // nothing has set it again.
    EXPECT_TRUE(page.contains("Old and done"));

    // Closing forgets nothing: the next calendar opens on the same view.
    EXPECT_TRUE(ActivityCalendarOpen());
    cal->close();
    // Closing only posts the deletion. Delivering the deferred deletes here runs the destructor,
    // after which the calendar no longer counts as open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ActivityCalendarOpen());
    EXPECT_EQ(fmCalendar, nullptr);
    auto *again = new TfmCalendar(data.ctx());
    EXPECT_TRUE(again->RangeItems[crAll]->isChecked());
    // On a first start this box is checked, so finding it unchecked shows that the choice was kept
    // and not set afresh.
    EXPECT_FALSE(again->IncompleteOnly1->isChecked());
    again->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
