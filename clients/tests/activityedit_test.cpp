/*
 * Checks the scheduling rules of an activity as plain functions, then the editor dialog that
 * applies them. The rule tests walk tables of cases. The editor tests share a fixture that opens
 * ACTIVITY, hands that open table to the dialog through DSactivitye, works the widgets, calls
 * SaveBtnClick and reads the stored row back with a query of its own. Each editor test creates its
 * fixed clock before the dialog, because a new activity takes its default start from it. Messages
 * go to a scripted recorder, so a refused save shows up as recorded text plus a dialog that is
 * still visible.
 */
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "clients/activityrules.h"
#include "clients/fmactivityedit.h"
#include "clients/fmtimeget.h"
#include "clients/tests/clientdata.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Local time with zero seconds, so results can be compared for exact equality.
QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// ---- rules ------------------------------------------------------------------------------------

TEST(ActivityRules, NextQuarterHourIncludingMidnight)
{
    // The next quarter is strictly later than `now`: 10:00 gives 10:15, not 10:00. From 23:45 on
    // the result is midnight of the following day, so the date has to move along with the time.
    const struct
    {
        const char *name;
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        {"mid quarter", at(2024, 3, 5, 10, 7), at(2024, 3, 5, 10, 15)},
        {"on a quarter", at(2024, 3, 5, 10, 0), at(2024, 3, 5, 10, 15)},
        {"last quarter of the hour", at(2024, 3, 5, 10, 45), at(2024, 3, 5, 11, 0)},
        {"just before the last quarter of the day", at(2024, 3, 5, 23, 44), at(2024, 3, 5, 23, 45)},
        {"23:45 moves to the next day", at(2024, 3, 5, 23, 45), at(2024, 3, 6, 0, 0)},
        {"23:50 moves to the next day", at(2024, 3, 5, 23, 50), at(2024, 3, 6, 0, 0)},
        {"year end", at(2024, 12, 31, 23, 59), at(2025, 1, 1, 0, 0)},
        {"midnight", at(2024, 3, 5, 0, 0), at(2024, 3, 5, 0, 15)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextQuarterHour(c.now), c.expected);
    }
}

TEST(ActivityRules, ConflictsLeaveBackToBackAndTheRowItselfAlone)
{
    // An activity at 9:00 for 30 minutes, UniqueID 7.
    const QList<ScheduledActivity> day{{7, at(2024, 3, 5, 9, 0), 30}};
    // Spans touch without conflict: 8:30 for 30 minutes ends at 9:00 and is free, while 35 minutes
    // reaches 9:05 and collides. A zero duration still occupies its own start minute, which is why
    // "same start" conflicts although it has no length.
    const struct
    {
        const char *name;
        QDateTime start;
        int duration;
        // The UniqueID to leave out of the check. -1 matches no row here, while 7 is the one row
        // of `day`, so the 9:10 case passes despite lying inside 9:00 to 9:30.
        qint64 ownId;
        bool conflict;
    } cases[] = {
        {"starts when the other ends", at(2024, 3, 5, 9, 30), 0, -1, false},
        {"starts after the other ends", at(2024, 3, 5, 9, 35), 15, -1, false},
        {"starts inside the other", at(2024, 3, 5, 9, 15), 10, -1, true},
        {"same start", at(2024, 3, 5, 9, 0), 0, -1, true},
        {"8:30 for 30 ends when the other starts", at(2024, 3, 5, 8, 30), 30, -1, false},
        {"8:30 for 25 ends before", at(2024, 3, 5, 8, 30), 25, -1, false},
        {"8:30 for 35 runs into it", at(2024, 3, 5, 8, 30), 35, -1, true},
        {"8:30 for two hours covers it", at(2024, 3, 5, 8, 30), 120, -1, true},
        {"the edited row itself", at(2024, 3, 5, 9, 10), 30, 7, false},
        {"another day", at(2024, 3, 6, 9, 0), 30, -1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActivityConflicts(c.start, c.duration, day, c.ownId), c.conflict);
    }
    // Two moments with no duration at the same minute are one too many.
    EXPECT_TRUE(ActivityConflicts(at(2024, 3, 5, 9, 0), 0, {{1, at(2024, 3, 5, 9, 0), 0}}));
}

TEST(ActivityRules, ReminderMomentByLeadTime)
{
    // `lead` is the position in the lead time list, not a number of minutes: 0 stands for 10
    // minutes, 7 for 12 hours, 9 for a week and 13 for 90 days. A moment that falls before
    // 1899-12-30 0:00 comes back as an invalid QDateTime. So 0:05 on that day less 10 minutes has
    // no reminder moment, whereas 0:05 on an ordinary day simply lands at 23:55 the day before.
    const struct
    {
        const char *name;
        QDateTime start;
        int lead;
        QDateTime expected;
    } cases[] = {
        {"10 Min.", at(2024, 3, 15, 9, 0), 0, at(2024, 3, 15, 8, 50)},
        {"10 Min. across midnight", at(2024, 3, 15, 0, 5), 0, at(2024, 3, 14, 23, 55)},
        {"12 Hr.", at(2024, 3, 15, 9, 0), 7, at(2024, 3, 14, 21, 0)},
        {"1 Week", at(2024, 3, 15, 9, 0), 9, at(2024, 3, 8, 9, 0)},
        {"90 Days", at(2024, 3, 15, 9, 0), 13, at(2023, 12, 16, 9, 0)},
        {"before the zero date", at(1899, 12, 30, 0, 5), 0, QDateTime()},
        {"days before the zero date", at(1900, 1, 2, 9, 0), 13, QDateTime()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReminderMoment(c.start, c.lead), c.expected);
    }
}

TEST(ActivityRules, DurationAsTypedAndRounded)
{
    // Blanks are dropped wherever they stand, so " 1 5 " reads as 15. Empty, non-numeric and
    // negative text all give 0, and larger numbers are capped at 999.
    EXPECT_EQ(DurationFromText("62"), 62);
    EXPECT_EQ(DurationFromText(" 1 5 "), 15);
    EXPECT_EQ(DurationFromText(""), 0);
    EXPECT_EQ(DurationFromText("abc"), 0);
    EXPECT_EQ(DurationFromText("-5"), 0);
    EXPECT_EQ(DurationFromText("1200"), 999);
    // Rounding goes down to a multiple of five, never to the nearest one: 4 becomes 0 and 7
    // becomes 5.
    EXPECT_EQ(RoundDurationDown(62), 60);
    EXPECT_EQ(RoundDurationDown(7), 5);
    EXPECT_EQ(RoundDurationDown(4), 0);
}

TEST(ActivityRules, TimePickerEntriesAndTheirTimes)
{
    // The list starts at 5:00 am and advances in steps of five minutes, so an index converts to a
    // time by arithmetic. 11:55 pm is 1135 minutes after 5:00 am, and 1135 / 5 = 227. The hours
    // after midnight follow at the end, from index 228.
    const QStringList entries = TimePickerEntries();
    ASSERT_EQ(entries.size(), TimePickerEntryCount);
    EXPECT_EQ(entries.first(), "05:00 am");
    EXPECT_EQ(entries.at(TimePickerFirstFocus), "08:00 am");
    const int noon = int(entries.indexOf("12:00 pm"));
    ASSERT_GT(noon, 0);
    EXPECT_EQ(entries.at(noon + 1), "12:05 pm");
    // The hour wraps from 12 to 01 while the suffix stays pm; only the step from 11:55 to 12:00
    // changes it.
    EXPECT_EQ(entries.at(entries.indexOf("12:55 pm") + 1), "01:00 pm");
    EXPECT_EQ(entries.at(227), "11:55 pm");
    EXPECT_EQ(entries.at(228), "12:00 am");
    // 12 is the special hour when reading an entry back: 12:00 pm is hour 12 and 12:00 am is hour
    // 0, while other pm hours gain 12.
    EXPECT_EQ(TimePickerEntryTime("12:00 pm"), QTime(12, 0));
    EXPECT_EQ(TimePickerEntryTime("01:00 pm"), QTime(13, 0));
    EXPECT_EQ(TimePickerEntryTime("09:05 am"), QTime(9, 5));
    EXPECT_EQ(TimePickerEntryTime("12:00 am"), QTime(0, 0));
    // Each entry on offer must parse, since the picker turns the chosen text back into a time.
    for (const QString &e : entries)
        EXPECT_TRUE(TimePickerEntryTime(e).isValid()) << e.toStdString();
}

// ---- the editor -------------------------------------------------------------------------------

class ActivityEditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts, such as "10:15 AM", depend on the default locale, so it is pinned
        // before a dialog is built.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        data.addPerson({12, 0}, "Smith", "Anna");
        data.addPerson({12, 1}, "Smith", "Ben");
        // editorOn() looks rows up by UniqueID with findKey, which needs the primary key index to
        // be the active one.
        DBactivity.setIndexName("idxPrimaryKey");
        DBactivity.open();
    }

    // A row as another window would have written it.
    qint64 addActivity(const QDate &date, const QTime &time, int duration, const QVariantMap &more = {})
    {
        // An invalid `time` makes a timeless row: NotUsed1 is true and ATime is left out, so it
        // stays null. The two must agree, as they do in the rows the editor itself writes.
        QVariantMap v{{"ADate", date}, {"ClientID", 12}, {"DependentID", 0}, {"Duration", duration},
                      {"Status", 0},   {"NotUsed1", !time.isValid()}, {"Description", "Review"}};
        if (time.isValid())
            v.insert("ATime", time);
        // Inserted last, so entries of `more` replace the defaults above or add columns such as
        // UserName.
        v.insert(more);
        data.addRow("ACTIVITY", v);
        // Takes the highest UniqueID to be the row just added, which holds as long as ids are
        // handed out in ascending order.
        return data.count("SELECT max(UniqueID) FROM ACTIVITY");
    }

    // The editor for a new activity of client 12 on `date`.
    std::unique_ptr<TfmActivityEdit> newEditor(const QDate &date, int type = 0)
    {
        // Tag 0 makes the dialog add a row, where editorOn() uses 1 to change one. Date, type and
        // table are set before show(). The date passed in is a starting point: late in the evening
        // the dialog moves it to the next day.
        auto dlg = std::make_unique<TfmActivityEdit>(data.ctx());
        dlg->Tag = 0;
        dlg->ContactClientID = 12;
        dlg->DateEdit->setDate(date);
        dlg->setDefaultType(type);
        dlg->DSactivitye = &DBactivity;
        dlg->show();
        return dlg;
    }

    // Opens the editor on an existing row. The dialog works on the current row of the shared
    // DBactivity, so the table has to be positioned first and must not be moved while the dialog
    // is in use.
    std::unique_ptr<TfmActivityEdit> editorOn(qint64 id)
    {
        EXPECT_TRUE(DBactivity.findKey({id}));
        auto dlg = std::make_unique<TfmActivityEdit>(data.ctx());
        dlg->setWindowTitle("Edit Activity");
        dlg->Tag = 1;
        dlg->ContactClientID = DBactivity.field("ClientID").asInteger();
        dlg->DSactivitye = &DBactivity;
        dlg->show();
        return dlg;
    }

    // The stored row of `id` as the reminder and the lists read it.
    QVariantMap row(qint64 id)
    {
        // Reads through a separate query instead of DBactivity, so the result does not depend on
        // the cursor or on an edit pending in the table under test.
        db::Query q(data.db(), "SELECT * FROM ACTIVITY WHERE UniqueID = :Id");
        q.setParam("Id", id);
        q.open();
        QVariantMap m;
        for (int i = 0; i < q.fieldCount(); ++i)
            m.insert(q.fieldDef(i).name, q.field(i).value());
        return m;
    }

    // Declared before DBactivity because members are built in this order and the table needs
    // data.db(); destruction runs the other way, so the table goes first.
    clienttest::ClientData data;
    db::Table DBactivity{data.db(), "ACTIVITY"};
    testsupport::ScriptedMessages msgs;
};

TEST_F(ActivityEditTest, NewActivityStartsAtTheNextQuarterHourAndIsStoredWithItsReminder)
{
    // 10:07 leads to a default start of 10:15, from which the end time and reminder below follow.
    os::FixedClock clock(at(2024, 3, 5, 10, 7));
    auto dlg = newEditor(QDate(2024, 3, 5), 1);
    EXPECT_EQ(dlg->LabelContactName->text(), "Smith Anna ");
    EXPECT_EQ(dlg->TimeEdit->text(), "10:15 AM");
    EXPECT_EQ(dlg->TypeList->currentText(), "Meeting");
    EXPECT_EQ(dlg->PriorityList->currentText(), "Low");
    EXPECT_EQ(dlg->LeadTimeList->currentText(), "10 Min.");
    EXPECT_TRUE(dlg->RemindCheck->isChecked());
    // Without a login there is no user to choose and nobody's name is stored.
    EXPECT_TRUE(dlg->UserList->isHidden());

    dlg->DescriptionList->setEditText("Annual review");
    dlg->DurationEdit->setText("62");
    // setText does not move the focus, so the exit handler that rounds the duration is called
    // directly. 62 becomes 60, and the end is 10:15 plus 60 minutes, 11:15.
    dlg->DurationEditExit();
    EXPECT_EQ(dlg->DurationEdit->text(), "60");
    EXPECT_EQ(dlg->LabelEndTime->text(), "11:15 AM");
    dlg->SaveBtnClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();

    const QVariantMap r = row(data.count("SELECT max(UniqueID) FROM ACTIVITY"));
    EXPECT_EQ(r["ADate"].toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(r["ATime"].toTime(), QTime(10, 15));
    EXPECT_EQ(r["NotUsed1"].toBool(), false);
    EXPECT_EQ(r["AType"].toInt(), 1);
    EXPECT_EQ(r["Description"].toString(), "Annual review");
    EXPECT_EQ(r["Duration"].toInt(), 60);
    EXPECT_EQ(r["Status"].toInt(), 0);
    EXPECT_EQ(r["Remind"].toBool(), true);
    EXPECT_EQ(r["RemindDate"].toDate(), QDate(2024, 3, 5));
    // The default lead of 10 minutes before 10:15.
    EXPECT_EQ(r["RemindTime"].toTime(), QTime(10, 5));
    EXPECT_EQ(r["UserName"].toString(), "");
    EXPECT_EQ(r["LastChanged"].toDateTime(), at(2024, 3, 5, 10, 7));
}

TEST_F(ActivityEditTest, LateInTheEveningANewActivityStartsAtTomorrowsMidnight)
{
    // 23:50 rounds up to midnight. If the date stayed on March 5, the new activity would start
    // almost 24 hours in the past.
    os::FixedClock clock(at(2024, 3, 5, 23, 50));
    auto dlg = newEditor(QDate(2024, 3, 5));
    EXPECT_EQ(dlg->TimeEdit->text(), "12:00 AM");
    EXPECT_EQ(dlg->DateEdit->date(), QDate(2024, 3, 6));
}

TEST_F(ActivityEditTest, OverlappingTimeIsRefusedAndTheDialogStaysOpenWithNothingWritten)
{
    os::FixedClock clock(at(2024, 3, 5, 8, 0));
    addActivity(QDate(2024, 3, 5), QTime(9, 0), 30);
    auto dlg = newEditor(QDate(2024, 3, 5));
    // The day's schedule shows the other activity.
    ASSERT_EQ(dlg->ScheduleGrid->rowCount(), 1);
    EXPECT_EQ(dlg->ScheduleGrid->item(0, 1)->text(), "9:00am - 9:30am");
    EXPECT_EQ(dlg->ScheduleGrid->item(0, 2)->text(), "Anna Smith - Review");

    // 9:15 to 9:25 lies wholly inside the existing 9:00 to 9:30.
    dlg->setStartTime(QTime(9, 15));
    dlg->DurationEdit->setText("10");
    dlg->SaveBtnClick();
    EXPECT_EQ(msgs.lastText(), "An event is already scheduled at this date and time");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(data.count("SELECT count(*) FROM ACTIVITY"), 1);

    // Right after it ends is free; and a timeless activity is never checked.
    dlg->setStartTime(QTime(9, 30));
    dlg->SaveBtnClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(data.count("SELECT count(*) FROM ACTIVITY"), 2);

    auto timeless = newEditor(QDate(2024, 3, 5));
    // 9:00 would collide with the first activity, so the save below succeeds only because the box
    // clears the time and skips the check.
    timeless->setStartTime(QTime(9, 0));
    timeless->TimelessCheck->click();
    EXPECT_FALSE(timeless->RemindCheck->isChecked());
    EXPECT_FALSE(timeless->RemindCheck->isEnabled());
    EXPECT_EQ(timeless->TimeEdit->text(), "");
    timeless->SaveBtnClick();
    EXPECT_EQ(timeless->result(), QDialog::Accepted);
    const QVariantMap r = row(data.count("SELECT max(UniqueID) FROM ACTIVITY"));
    EXPECT_TRUE(r["NotUsed1"].toBool());
    EXPECT_TRUE(r["ATime"].isNull());
    // No reminder: the zero date-time.
    EXPECT_EQ(r["RemindDate"].toDate(), QDate(1899, 12, 30));
    // A missing reminder is stored as a date and time of zero, not as nulls, so readers of these
    // columns cannot test for null.
    EXPECT_EQ(r["RemindTime"].toTime(), QTime(0, 0));
}

TEST_F(ActivityEditTest, AnEditedActivityIsCheckedAgainstOthersButNotItself)
{
    os::FixedClock clock(at(2024, 3, 5, 8, 0));
    const qint64 own = addActivity(QDate(2024, 3, 5), QTime(9, 0), 30);
    addActivity(QDate(2024, 3, 5), QTime(10, 0), 30);
    // A second activity at exactly the same time and length as the edited one: it must still count.
    addActivity(QDate(2024, 3, 5), QTime(11, 0), 30);

    {
        // Moving it by five minutes overlaps only itself.
        auto dlg = editorOn(own);
        EXPECT_EQ(dlg->TimeEdit->text(), "9:00 AM");
        // 9:05 to 9:35 overlaps the row's own stored 9:00 to 9:30, so the check has to leave this
        // row out.
        dlg->setStartTime(QTime(9, 5));
        dlg->SaveBtnClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(row(own)["ATime"].toTime(), QTime(9, 5));
    }
    {
        // Moving it onto 10:15 meets the 10:00 activity.
        auto dlg = editorOn(own);
        // 10:15 to 10:45 runs into 10:00 to 10:30. The stored time stays at the 9:05 saved by the
        // block before.
        dlg->setStartTime(QTime(10, 15));
        dlg->SaveBtnClick();
        EXPECT_EQ(msgs.lastText(), "An event is already scheduled at this date and time");
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(row(own)["ATime"].toTime(), QTime(9, 5));
    }
    {
        // Onto 11:00 for 30, the very values of the third row: that row is not the edited one.
        auto dlg = editorOn(own);
        // Start and length now equal those of another row. An exclusion that compared values would
        // skip that row as well and miss the conflict; only the UniqueID tells them apart.
        dlg->setStartTime(QTime(11, 0));
        dlg->SaveBtnClick();
        EXPECT_TRUE(dlg->isVisible());
    }
    {
        // A row that already overlaps keeps saving when only its description changes.
        const qint64 overlapping = addActivity(QDate(2024, 3, 5), QTime(10, 10), 10);
        auto dlg = editorOn(overlapping);
        dlg->DescriptionList->setEditText("Call back");
        dlg->PriorityList->setCurrentIndex(2);
        // The refusals above left messages behind, and the count below must cover this save alone.
        // The row runs from 10:10 to 10:20, inside the 10:00 activity, yet it saves because its
        // time was not touched.
        msgs.clear();
        dlg->SaveBtnClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(msgs.count(), 0);
        EXPECT_EQ(row(overlapping)["Description"].toString(), "Call back");
        EXPECT_EQ(row(overlapping)["Priority"].toInt(), 2);
        // The editor never changes the status.
        EXPECT_EQ(row(overlapping)["Status"].toInt(), 0);
    }
}

TEST_F(ActivityEditTest, AFailedSaveKeepsTheDialogOpenWithWhatWasTyped)
{
    os::FixedClock clock(at(2024, 3, 5, 8, 0));
    auto dlg = newEditor(QDate(2024, 3, 5));
    dlg->DescriptionList->setEditText("Lunch");
    DBactivity.setReadOnly(true); // the database refuses the row
    dlg->SaveBtnClick();
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->DescriptionList->currentText(), "Lunch");
    // The failed save must also take the table out of its edit state, so that the second attempt
    // starts afresh from what the widgets still hold.
    EXPECT_FALSE(DBactivity.isEditing());
    EXPECT_EQ(data.count("SELECT count(*) FROM ACTIVITY"), 0);

    DBactivity.setReadOnly(false);
    dlg->SaveBtnClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(data.count("SELECT count(*) FROM ACTIVITY WHERE Description = 'Lunch'"), 1);
}

TEST_F(ActivityEditTest, ALoggedInUsersActivitiesAndScheduleAreTheirOwn)
{
    os::FixedClock clock(at(2024, 3, 5, 8, 0));
    testsupport::TempDir sys;
    // The list of users comes from SYSTEMA in the system database, which this test has to create.
    // Logins and LoginUser are in place before the first editor opens.
    data.ctx().dbSYS.create(sys.file("system.abs"), 4096);
    data.ctx().dbSYS.createTable(*schema::findTable(schema::DatabaseId::System, "SYSTEMA"));
    for (const char *login : {"Administrator", "carol", "dave"})
        data.ctx().dbSYS.execute(QStringLiteral("INSERT INTO SYSTEMA (UserLogin) VALUES ('%1')").arg(login));
    data.ctx().LoginUser = "carol";

    addActivity(QDate(2024, 3, 5), QTime(9, 0), 30, {{"UserName", "dave"}});
    // Dated April 1 to keep it out of the March 5 schedules checked below.
    const qint64 admins = addActivity(QDate(2024, 4, 1), QTime(9, 0), 30, {{"UserName", "Administrator"}});

    auto dlg = newEditor(QDate(2024, 3, 5));
    ASSERT_FALSE(dlg->UserList->isHidden());
    EXPECT_EQ(dlg->UserList->count(), 2); // the Administrator is nobody's calendar
    EXPECT_EQ(dlg->UserList->currentText(), "carol");
    // Dave's 9:00 is not on Carol's day and does not stand in her way.
    EXPECT_EQ(dlg->ScheduleGrid->rowCount(), 0);
    dlg->setStartTime(QTime(9, 0));
    dlg->SaveBtnClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(row(data.count("SELECT max(UniqueID) FROM ACTIVITY"))["UserName"].toString(), "carol");

    // Choosing Dave shows his day, and his 9:00 is taken.
    auto forDave = newEditor(QDate(2024, 3, 5));
    // Changing the user reloads the schedule, and the conflict check follows the chosen user: the
    // same 9:00 that Carol could save is refused for Dave.
    forDave->UserList->setCurrentText("dave");
    EXPECT_EQ(forDave->ScheduleGrid->rowCount(), 1);
    forDave->setStartTime(QTime(9, 0));
    forDave->SaveBtnClick();
    EXPECT_TRUE(forDave->isVisible());

    // An activity of a user not in the list, with nobody chosen, goes to the logged-in user.
    auto edit = editorOn(admins);
    // Administrator is not offered in the list, so nothing is selected. Saving then replaces the
    // stored name with the login, which means that editing such a row hands it over to carol.
    EXPECT_EQ(edit->UserList->currentIndex(), -1);
    edit->SaveBtnClick();
    EXPECT_EQ(row(admins)["UserName"].toString(), "carol");
    // The context belongs to the fixture and outlives the local temporary directory, so the
    // database is closed before its folder is removed.
    data.ctx().dbSYS.close();
}

TEST_F(ActivityEditTest, TimePickerGivesTheFirstTimeAndTheDraggedDuration)
{
    os::FixedClock clock(at(2024, 3, 5, 8, 0));
    auto dlg = newEditor(QDate(2024, 3, 5));
    // Registered before TimeEditClick, because that call does not return until the picker is
    // closed.
    testsupport::whenModal<TfmTimeGet>([](TfmTimeGet *picker) {
        EXPECT_EQ(picker->windowTitle(), "Mar 5,2024 - 8:15 am");
        // The list opens with the focus on the 08:00 am entry but nothing selected, so pressing OK
        // at once chooses no time.
        EXPECT_EQ(picker->ListBoxTime->currentRow(), TimePickerFirstFocus);
        EXPECT_TRUE(picker->ListBoxTime->selectedItems().isEmpty());
        const int nine = int(TimePickerEntries().indexOf("09:00 am"));
        // Thirteen entries, 9:00 to 10:00 inclusive. The duration is the distance between first
        // and last, 12 steps of 5 minutes = 60, not the number of entries times five.
        for (int i = nine; i <= nine + 12; ++i)
            picker->ListBoxTime->item(i)->setSelected(true);
        picker->OKBtnClick();
    });
    dlg->TimeEditClick();
    EXPECT_EQ(dlg->startTime(), QTime(9, 0));
    EXPECT_EQ(dlg->TimeEdit->text(), "9:00 am");
    EXPECT_EQ(dlg->DurationEdit->text(), "60");
    EXPECT_EQ(dlg->LabelEndTime->text(), "10:00 AM");

    // One entry: no duration. None: time and duration as they were.
    TfmTimeGet picker(data.ctx());
    // OK with no selection keeps both preset values.
    picker.PickTime = QTime(14, 0);
    picker.PickDuration = 45;
    picker.show();
    picker.OKBtnClick();
    EXPECT_EQ(picker.PickTime, QTime(14, 0));
    EXPECT_EQ(picker.PickDuration, 45);
    // Index 100 lies 500 minutes after 5:00 am, which is 1:20 pm. A single entry has no distance
    // to measure, so the duration drops from 45 to 0.
    picker.ListBoxTime->item(100)->setSelected(true);
    picker.OKBtnClick();
    EXPECT_EQ(picker.PickTime, TimePickerEntryTime(TimePickerEntries().at(100)));
    EXPECT_EQ(picker.PickDuration, 0);
}

TEST_F(ActivityEditTest, LeadTimeHintShowsTheReminderMoment)
{
    os::FixedClock clock(at(2024, 3, 5, 8, 0));
    auto dlg = newEditor(QDate(2024, 3, 15));
    dlg->setStartTime(QTime(9, 0));
    // Seven days before March 15 at 9:00 is March 8 at 9:00. The tooltip and the stored reminder
    // must name the same moment.
    dlg->LeadTimeList->setCurrentIndex(9); // "1 Week"
    EXPECT_EQ(dlg->LeadTimeList->toolTip(), "Mar 8,2024 - 9:00 AM");
    dlg->SaveBtnClick();
    const QVariantMap r = row(data.count("SELECT max(UniqueID) FROM ACTIVITY"));
    EXPECT_EQ(r["RemindDate"].toDate(), QDate(2024, 3, 8));
    EXPECT_EQ(r["RemindTime"].toTime(), QTime(9, 0));
}

} // namespace
