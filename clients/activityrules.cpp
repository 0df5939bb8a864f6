/*
 * Works out activity times, reminder moments, overlaps and date ranges, and builds the SQL of the
 * activity windows, without keeping state between calls. Unusable times and texts come back as
 * null values or 0. The Prepare functions only set a query's text and parameters and leave running
 * it to the caller, while ScheduledActivitiesOn and MoveActivitiesToNewDay run theirs. The
 * calendar's list and the move both take their WHERE from calendarConditions, so a filter means
 * the same to both. A user condition and its parameter hang on the same test and must stay paired.
 */
#include "clients/activityrules.h"

#include <exception>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "shell/core/utils.h"

QDateTime NextQuarterHour(const QDateTime &now)
{
    // Only the hour and the minute count. 10:07 gives 0 + 15, so 10:15; an exact 10:15 gives 15 +
    // 15 and moves on to 10:30.
    const QTime t = now.time();
    const QDateTime hourStart(now.date(), QTime(t.hour(), 0));
    // QDateTime carries the day over, so 23:45 and later give 00:00 of the next day instead of a
    // time before the moment it was asked at.
    return hourStart.addSecs(qint64((t.minute() / 15) * 15 + 15) * 60);
}

LeadTimeOffset LeadTimeOffsetOf(int code)
{
    // The code is the index, so the order of the entries is fixed by the codes already stored.
    // Each entry fills either minutes or days, and ReminderMoment picks its arithmetic by days ==
    // 0.
    static constexpr LeadTimeOffset Offsets[LeadTimeCount] = {
        {10, 0}, {15, 0}, {30, 0}, {60, 0}, {120, 0}, {240, 0}, {480, 0}, {720, 0},
        {0, 1},  {0, 7},  {0, 14}, {0, 30}, {0, 60},  {0, 90},
    };
    // An unknown code gives no offset at all, which puts the reminder at the start of the activity
    // itself.
    if (code < 0 || code >= LeadTimeCount)
        return {};
    return Offsets[code];
}

QDate ZeroReminderDate()
{
    return QDate(1899, 12, 30);
}

QDateTime ReminderMoment(const QDateTime &start, int leadCode)
{
    if (!start.isValid())
        return {};
    const LeadTimeOffset offset = LeadTimeOffsetOf(leadCode);
    // Days are taken off the calendar date, so the clock time stays: code 9 turns March 10, 9:00
    // into March 3, 9:00. Minutes may cross midnight: code 3 turns 00:30 into 23:30 of the day
    // before.
    const QDateTime moment = offset.days == 0 ? AddMinutes(-offset.minutes, start) : start.addDays(-offset.days);
    // A moment before the zero date-time is no moment at all.
    if (!moment.isValid() || moment.date() < ZeroReminderDate())
        return {};
    return moment;
}

int DurationFromText(const QString &text)
{
    QString digits;
    // Blanks and control characters go wherever they stand, so "4 5" reads as 45.
    for (const QChar c : text)
        if (c.unicode() > 32)
            digits += c;
    bool ok = false;
    const int minutes = digits.toInt(&ok);
    // A number too large for an int fails the conversion and gives 0, while 1200 converts and is
    // cut to 999 below.
    if (!ok || minutes < 0)
        return 0;
    return std::min(minutes, 999);
}

int RoundDurationDown(int minutes)
{
    // The remainder of a negative number is negative in C++, so -7 would become -5; the test keeps
    // such values at 0.
    return minutes < 0 ? 0 : minutes - minutes % 5;
}

bool ActivityConflicts(const QDateTime &start, int duration, const QList<ScheduledActivity> &others, qint64 ownId)
{
    if (!start.isValid())
        return false;
    const QDateTime end = start.addSecs(qint64(std::max(duration, 0)) * 60);
    for (const ScheduledActivity &other : others) {
        // A negative `ownId` stands for an activity that has no row yet, and then nothing is left
        // out of the comparison.
        if (ownId >= 0 && other.uniqueId == ownId)
            continue;
        if (!other.start.isValid())
            continue;
        const QDateTime otherEnd = other.start.addSecs(qint64(std::max(other.duration, 0)) * 60);
        // Needed for durations of 0: two such activities at 10:00 both end at 10:00, and the
        // interval test below finds no overlap between them.
        if (start == other.start)
            return true;
        // Open intervals: an activity may begin the minute the one before it ends.
        if (start < otherEnd && other.start < end)
            return true;
    }
    return false;
}

QList<ScheduledActivity> ScheduledActivitiesOn(db::Database &dbPELK, const QDate &date, const QString &user)
{
    QString sql = QStringLiteral("SELECT UniqueID, ADate, ATime, Duration FROM ACTIVITY "
                                 "WHERE ADate = :ADate AND (NotUsed1 IS NULL OR NotUsed1 = 0)");
    if (!user.isEmpty())
        sql += QStringLiteral(" AND UserName = :UserName");
    sql += QStringLiteral(" ORDER BY ADate, ATime");
    db::Query q(dbPELK, sql);
    q.setParam(QStringLiteral("ADate"), date);
    if (!user.isEmpty())
        q.setParam(QStringLiteral("UserName"), user);
    q.open();
    QList<ScheduledActivity> rows;
    for (q.first(); !q.eof(); q.next()) {
        // A row may lack a time without being marked timeless; it has no moment to compare, so it
        // is left out here.
        if (q.field(ACTIVITY::ATime).isNull())
            continue;
        rows.append({q.field(ACTIVITY::UniqueID).asLargeInt(),
                     QDateTime(q.field(ACTIVITY::ADate).asDate(), q.field(ACTIVITY::ATime).asTime()),
                     q.field(ACTIVITY::Duration).asInteger()});
    }
    return rows;
}

QStringList TimePickerEntries()
{
    QStringList entries;
    entries.reserve(TimePickerEntryCount);
    QTime t(5, 0);
    // The last step is 228 * 5 minutes = 19 hours after 5:00, where QTime wraps to 00:00 and gives
    // the closing "12:00 am".
    for (int i = 0; i < TimePickerEntryCount; ++i) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1; the am or pm is taken from the
        // 24-hour value.
        const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        entries << QStringLiteral("%1:%2 %3")
                       .arg(hour12, 2, 10, QLatin1Char('0'))
                       .arg(t.minute(), 2, 10, QLatin1Char('0'))
                       .arg(t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
        t = t.addSecs(5 * 60);
    }
    return entries;
}

QTime TimePickerEntryTime(const QString &entry)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    bool hourOk = false;
    bool minuteOk = false;
    int hour = entry.left(colon).trimmed().toInt(&hourOk);
    const int minute = entry.mid(colon + 1, 2).toInt(&minuteOk);
    // The hour is on the 12-hour clock, so "13:00" is refused. A minute above 59 passes here but
    // makes the QTime at the end invalid.
    if (!hourOk || !minuteOk || hour < 0 || hour > 12)
        return {};
    // One letter decides: "05:05 pm" becomes 17:05, and so does "05:05p". "12:30 pm" meets neither
    // branch and stays 12:30; without a letter the hour stands as typed.
    const QString rest = entry.mid(colon + 3).toLower();
    if (rest.contains(QLatin1Char('p')) && hour < 12)
        hour += 12;
    else if (rest.contains(QLatin1Char('a')) && hour == 12)
        hour = 0; // "12:00 am" is midnight, not noon
    return QTime(hour, minute);
}

QString ContainsPattern(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        // The backslash is the escape character, so one in the text needs escaping too, or it
        // would swallow the character after it. "50%" becomes "%50\%%"; an empty text gives "%%",
        // which matches every description that is not null.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString ActivityStatusColorName(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("navy");
    case 1:
        return QStringLiteral("teal");
    case 2:
        return QStringLiteral("blue");
    default:
        return QStringLiteral("black");
    }
}

QString FailureText(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for another kind of exception instead of
    // throwing, and what() is used then.
    if (const auto *dbError = dynamic_cast<const db::Error *>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}

DueReminderBounds DueReminderBoundsAt(const QDateTime &now, int minutes)
{
    const QDate today = now.date();
    const QDateTime from = now.addSecs(-qint64(minutes) * 60);
    const QDateTime to = now.addSecs(qint64(minutes) * 60);
    DueReminderBounds b;
    b.date = today;
    // The dates are compared because times alone wrap at midnight: at 23:50 with 15 minutes the
    // end is 00:05, which lies before the start 23:35 and would match nothing. It becomes 23:59:59
    // instead. Within the day, 10:07:42 gives 09:52:00 to 10:22:59.
    b.from = from.date() < today ? QTime(0, 0) : QTime(from.time().hour(), from.time().minute());
    b.to = to.date() > today ? QTime(23, 59, 59) : QTime(to.time().hour(), to.time().minute(), 59);
    return b;
}

void PrepareDueReminderQuery(db::Query &query, const QString &loginUser, const DueReminderBounds &bounds)
{
    // DependentID 0 marks the client's own activity and selects the table that the name comes
    // from. The outer joins keep a reminder whose person is gone; an inner join would drop it
    // silently.
    QString sql = QStringLiteral(
        "SELECT A.UniqueID, A.AType, A.ADate, A.ATime, A.Duration, A.Description, A.LeadTime, A.Priority, "
        "A.Status, A.Remind, A.RemindDate, A.RemindTime, A.ClientID, A.DependentID, A.UserName, A.Notes, "
        "CASE WHEN A.DependentID = 0 THEN C.FirstName ELSE D.FirstName END AS PFirstName, "
        "CASE WHEN A.DependentID = 0 THEN C.MI ELSE D.MI END AS PMI, "
        "CASE WHEN A.DependentID = 0 THEN C.LastName ELSE D.LastName END AS PLastName, "
        "CASE WHEN A.DependentID = 0 THEN C.Company ELSE D.Company END AS PCompany, "
        "CASE WHEN A.DependentID = 0 THEN C.PreferredPhone ELSE D.PreferredPhone END AS PPhone "
        "FROM ACTIVITY A LEFT JOIN CLIENT C ON C.ClientID = A.ClientID "
        "LEFT JOIN DEPEND D ON D.ClientID = A.ClientID AND D.DependentID = A.DependentID "
        "WHERE A.Remind = 1 AND A.Status = 0 AND A.RemindDate = :Today "
        "AND A.RemindTime >= :FromTime AND A.RemindTime <= :ToTime");
    if (!loginUser.isEmpty())
        sql += QStringLiteral(" AND A.UserName = :UserName");
    sql += QStringLiteral(" ORDER BY A.Remind, A.Status, A.RemindDate, A.RemindTime");
    query.setSql(sql);
    query.setParam(QStringLiteral("Today"), bounds.date);
    query.setParam(QStringLiteral("FromTime"), bounds.from);
    query.setParam(QStringLiteral("ToTime"), bounds.to);
    if (!loginUser.isEmpty())
        query.setParam(QStringLiteral("UserName"), loginUser);
}

QString ReminderContact(const QString &first, const QString &mi, const QString &last, const QString &company)
{
    // The initial does not count as a name: with only `mi` filled the company is shown.
    if (first.isEmpty() && last.isEmpty())
        return company.left(40);
    // All three parts go in with one arg call, so a "%2" inside a name is not taken for a place
    // marker.
    return QStringLiteral("%1 %2 %3").arg(first, mi, last).left(40);
}

CalendarRange CalendarRangeFor(int rangeIndex, const QDate &current)
{
    switch (rangeIndex) {
    case crDay:
        return {current, current};
    case crWeek: {
        // Sunday is 7 % 7 = 0 and stays where it is; a Wednesday goes back 3 days.
        const QDate sunday = current.addDays(-(current.dayOfWeek() % 7)); // Qt: Monday 1 .. Sunday 7
        return {sunday, sunday.addDays(6)};
    }
    case crMonth:
        return {QDate(current.year(), current.month(), 1), QDate(current.year(), current.month(), current.daysInMonth())};
    case crYear:
        return {QDate(current.year(), 1, 1), QDate(current.year(), 12, 31)};
    case crFuture:
        // Today belongs to this view, and crPast ends yesterday, so the two do not overlap. For a
        // day in 2024 this one runs to the end of 2124 and the past begins with 2004.
        return {current, QDate(current.year() + 100, 12, 31)};
    case crPast:
        return {QDate(current.year() - 20, 1, 1), current.addDays(-1)};
    default:
        // crAll and any unknown index land here; the null dates are what all() tests for.
        return {};
    }
}

namespace {

// The conditions of the calendar's filter on ACTIVITY (alias A), with their parameters.
QString calendarConditions(const CalendarFilter &f, QVariantMap &params, bool incompleteAlways)
{
    // The range below adds a condition in either branch, so the joined text is never empty and may
    // follow WHERE directly.
    QStringList where;
    if (!f.user.isEmpty()) {
        where << QStringLiteral("A.UserName = :UserName");
        params.insert(QStringLiteral("UserName"), f.user);
    }
    if (f.incompleteOnly || incompleteAlways)
        where << QStringLiteral("A.Status = 0");
    const CalendarRange range = CalendarRangeFor(f.rangeIndex, f.current);
    // Even the view of everything leaves out activities without a date.
    if (range.all()) {
        where << QStringLiteral("A.ADate IS NOT NULL");
    } else {
        where << QStringLiteral("A.ADate >= :FromDate AND A.ADate <= :ToDate");
        params.insert(QStringLiteral("FromDate"), range.from);
        params.insert(QStringLiteral("ToDate"), range.to);
    }
    auto inList = [&](const QString &column, const QList<int> &codes, const QString &prefix) {
        // An empty IN list is not standard SQL, and here it means that nothing is restricted.
        if (codes.isEmpty())
            return;
        QStringList names;
        for (int i = 0; i < codes.size(); ++i) {
            // Each code gets a parameter of its own: types {2, 5} give "A.AType IN (:Type0,
            // :Type1)". The prefix keeps the two lists apart in the shared map.
            const QString name = prefix + QString::number(i);
            names << QLatin1Char(':') + name;
            params.insert(name, codes[i]);
        }
        where << column + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    inList(QStringLiteral("A.AType"), f.types, QStringLiteral("Type"));
    inList(QStringLiteral("A.Priority"), f.priorities, QStringLiteral("Priority"));
    return where.join(QStringLiteral(" AND "));
}

} // namespace

void PrepareCalendarQuery(db::Query &query, const CalendarFilter &filter)
{
    QVariantMap params;
    // The conditions name their columns with the alias A, so the statement around them has to give
    // ACTIVITY that alias.
    const QString where = calendarConditions(filter, params, false);
    QString sql = QStringLiteral(
        "SELECT A.UniqueID, A.ADate, A.ATime, A.ClientID, A.DependentID, A.GroupID, A.AType, A.Description, "
        "A.Duration, A.LeadTime, A.Priority, A.Remind, A.UserName, A.Status, A.NotUsed1, A.LastChanged, A.Notes, "
        "B.SearchName, B.LastName, B.FirstName, B.MI, B.Company, B.PreferredPhone, B.PreferredPhoneName, "
        "B.Office, B.OfficeExt, B.Home, B.Address1, B.Address2 "
        "FROM ACTIVITY A LEFT JOIN LCLIENT B ON B.ClientID = A.ClientID AND B.DependentID = A.DependentID WHERE ") +
                  where;
    sql += filter.user.isEmpty() ? QStringLiteral(" ORDER BY A.ADate, A.ATime, A.Status, A.AType, A.Priority")
                                 : QStringLiteral(" ORDER BY A.UserName, A.ADate, A.ATime, A.Status, A.AType, A.Priority");
    query.setSql(sql);
    query.setParams(params);
}

qint64 MoveActivitiesToNewDay(db::Database &dbPELK, const CalendarFilter &filter, const QDate &newDate, const QDateTime &now)
{
    QVariantMap params;
    // The last argument limits the move to status 0 even when the filter also shows completed
    // activities.
    const QString where = calendarConditions(filter, params, true);
    // These share the map with the conditions' parameters, so their names must differ from
    // UserName, FromDate, ToDate and the numbered ones.
    params.insert(QStringLiteral("NewDate"), newDate);
    params.insert(QStringLiteral("Now"), now);
    // The alias keeps the conditions the list uses word for word.
    db::Query q(dbPELK, QStringLiteral("UPDATE ACTIVITY SET ADate = :NewDate, LastChanged = :Now, NotUsed1 = 1 "
                                       "WHERE UniqueID IN (SELECT A.UniqueID FROM ACTIVITY A WHERE ") +
                            where + QLatin1Char(')'));
    q.setParams(params);
    return q.execute();
}

CalendarPhones CalendarPhoneTexts(const QString &preferredName, const QString &preferred, const QString &home,
                                  const QString &office, const QString &officeExt)
{
    // The preferred number is then the office number itself, so the second text can show the home
    // number; the extension follows after two blanks.
    if (preferredName == QLatin1String("Office"))
        return {QStringLiteral("O:") + preferred + QStringLiteral("  ") + officeExt, QStringLiteral("H:") + home};
    if (preferredName == QLatin1String("Home"))
        return {QStringLiteral("H:") + preferred, QStringLiteral("O:") + office + QStringLiteral("  ") + officeExt};
    // A preferred number of another kind is shown without a letter in front.
    return {preferred, QStringLiteral("H:") + home};
}

void PrepareActivitySearch(db::Query &query, const QString &text, const QString &user)
{
    // HasNotes is the number that ActivityGridModel::rowHasNotes accepts in place of the text;
    // unlike the text test there, it does not trim blanks. The ESCAPE character has to match the
    // one ContainsPattern puts in.
    QString sql = QStringLiteral(
        "SELECT A.*, A.ClientID AS LClientID, A.DependentID AS LDependentID, "
        "COALESCE(B.SearchName, CASE WHEN A.DependentID = 0 THEN C.SearchName ELSE D.SearchName END) AS SearchName, "
        "CASE WHEN A.Notes IS NULL OR A.Notes = '' THEN 0 ELSE 1 END AS HasNotes "
        "FROM ACTIVITY A LEFT JOIN LCLIENT B ON B.ClientID = A.ClientID AND B.DependentID = A.DependentID "
        "LEFT JOIN CLIENT C ON C.ClientID = A.ClientID "
        "LEFT JOIN DEPEND D ON D.ClientID = A.ClientID AND D.DependentID = A.DependentID "
        "WHERE A.Description LIKE :Pattern ESCAPE '\\'");
    if (!user.isEmpty())
        sql += QStringLiteral(" AND A.UserName = :UserName");
    sql += QStringLiteral(" ORDER BY A.ADate, A.ATime");
    query.setSql(sql);
    query.setParam(QStringLiteral("Pattern"), ContainsPattern(text));
    if (!user.isEmpty())
        query.setParam(QStringLiteral("UserName"), user);
}
