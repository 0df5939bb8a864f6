#pragma once

// The rules of activities that the activity editor, the client's activity list, the search and
// the reminder share, as plain functions over plain values and the client-data connection:
// start times, reminder moments, durations, the conflict check, the time picker's entries and the
// queries the windows run.
//
// An activity's moment is its date and its start time; a timeless activity (NotUsed1 true) has
// no start time and takes part in no conflict check.

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace db {
class Database;
class Query;
}

// The start time a new activity is offered: the next quarter hour after `now` (minutes rounded
// down to a multiple of 15, then 15 added). From 23:45 on that is 00:00 of the next day, so the
// result carries its date.
QDateTime NextQuarterHour(const QDateTime &now);

// How far before the activity its reminder falls, by lead-time code (0 "10 Min." to 13
// "90 Days"): minutes for the codes below 8, days from 8 on.
struct LeadTimeOffset
{
    int minutes = 0;
    int days = 0;
};
inline constexpr int LeadTimeCount = 14;
LeadTimeOffset LeadTimeOffsetOf(int code);
// The moment of the reminder of an activity starting at `start`; a null date-time (the zero
// date-time as stored) when it would fall before 30 December 1899 or `start` is null.
QDateTime ReminderMoment(const QDateTime &start, int leadCode);

// The zero date-time that RemindDate and RemindTime hold while no reminder is wanted.
QDate ZeroReminderDate();

// The duration typed into the editor, in whole minutes: blanks ignored, an empty or unreadable
// text 0; kept within 0 to 999.
int DurationFromText(const QString &text);
// Rounded down to a multiple of 5 (7 gives 5).
int RoundDurationDown(int minutes);

// One activity of the day as the conflict check sees it.
struct ScheduledActivity
{
    qint64 uniqueId = -1;
    QDateTime start;
    int duration = 0;
};
// Whether an activity from `start` lasting `duration` minutes overlaps one of `others`. Two
// activities that merely touch (one ends when the next starts) do not; two starting at the same
// moment always do, whatever their durations. `ownId` (an edited activity's UniqueID) is left
// out, so that an activity never conflicts with itself.
bool ActivityConflicts(const QDateTime &start, int duration, const QList<ScheduledActivity> &others,
                       qint64 ownId = -1);
// The activities of `date` that have a start time, of `user` when it is not empty (of every user
// when it is), in the order of their start.
QList<ScheduledActivity> ScheduledActivitiesOn(db::Database &dbPELK, const QDate &date, const QString &user);

// The time picker's entries: 229, five minutes apart from "05:00 am" to "11:55 pm", the last one
// "12:00 am" for midnight.
inline constexpr int TimePickerEntryCount = 229;
inline constexpr int TimePickerFirstFocus = 36; // "08:00 am"
QStringList TimePickerEntries();
// The time of an entry's text: the hour before ":", the two digits after it, 12 added to an
// afternoon hour below 12 and taken from "12:.. am". Invalid for a text that is none.
QTime TimePickerEntryTime(const QString &entry);

// A LIKE pattern for the rows that contain `text` as typed: "%" and "_" in it match themselves
// (escaped with "\", to go with ESCAPE '\').
QString ContainsPattern(const QString &text);

// The colour of an activity's text in the lists: navy (Incomplete), teal (Completed), blue
// (Ignored), black for any other status.
QString ActivityStatusColorName(int status);

// The text of a database or other failure, as the windows show it.
QString FailureText(const std::exception &error);

// ---- due reminders ------------------------------------------------------------------------------

// The reminders the reminder window lists at `now` with a window of `minutes` either side: those
// of today from (now - minutes) to (now + minutes), each bound to the minute and kept within
// today (00:00 to 23:59).
struct DueReminderBounds
{
    QDate date;
    QTime from; // hh:mm:00
    QTime to;   // hh:mm:59, so that the whole last minute counts
};
DueReminderBounds DueReminderBoundsAt(const QDateTime &now, int minutes);

// The due-reminder query: the incomplete activities with a reminder within `bounds`, of
// `loginUser` when one is logged in (every user's when empty), in the order of their reminder,
// with the person's name parts and telephone from CLIENT (a client's activity) or DEPEND (a
// dependent's): PFirstName, PMI, PLastName, PCompany, PPhone (null when the person is gone).
void PrepareDueReminderQuery(db::Query &query, const QString &loginUser, const DueReminderBounds &bounds);

// The contact a reminder names: the company when first and last name are both empty, else first
// name, middle initial and last name with one blank between each (an empty initial leaves two),
// at most 40 characters.
QString ReminderContact(const QString &first, const QString &mi, const QString &last, const QString &company);

// ---- the activity calendar ---------------------------------------------------------------------

// The calendar's seven views, by CurrentRangeIndex.
enum CalendarRangeIndex { crAll = 0, crDay, crWeek, crMonth, crYear, crFuture, crPast, CalendarRangeCount };
// The dates a view covers around `current`; both null for "&All" (every activity with a date).
// Weeks run Sunday to Saturday.
struct CalendarRange
{
    QDate from;
    QDate to;
    bool all() const { return from.isNull(); }
};
CalendarRange CalendarRangeFor(int rangeIndex, const QDate &current);

// What the calendar shows: its view and filters. An empty type or priority list sets no
// condition (every type, every priority); an empty user sets none either.
struct CalendarFilter
{
    int rangeIndex = crAll;
    QDate current;
    bool incompleteOnly = true;
    QList<int> types;
    QList<int> priorities;
    QString user;
};
// The calendar's list: the activities that pass `filter` with their person's columns from
// LCLIENT (an activity whose person is missing from LCLIENT still shows, without them).
void PrepareCalendarQuery(db::Query &query, const CalendarFilter &filter);
// "Move to new day": the incomplete activities that pass the filter's range, user, type and
// priority conditions go to `newDate` as timeless activities, stamped `now`; their times and
// reminders stay. The number moved.
qint64 MoveActivitiesToNewDay(db::Database &dbPELK, const CalendarFilter &filter, const QDate &newDate,
                              const QDateTime &now);

// The two telephone texts of a calendar row, by the person's PreferredPhoneName.
struct CalendarPhones
{
    QString shown;
    QString second;
};
CalendarPhones CalendarPhoneTexts(const QString &preferredName, const QString &preferred, const QString &home,
                                  const QString &office, const QString &officeExt);

// The activity search: activities whose description contains `text` (as typed: "%" and "_" are
// plain characters), of `user` when not empty, by date and time, with the person's SearchName
// from LCLIENT or, for a person missing there, from CLIENT or DEPEND.
void PrepareActivitySearch(db::Query &query, const QString &text, const QString &user);
