/*
 * Reads the print queues and changes their rows, building each statement from the queue kind's
 * table and sequence column. A row is addressed by its batch date and sequence number together, so
 * an item read earlier stays usable only while its date is unchanged. A print run claims items
 * through a conditional update, remembers the stamp it wrote, and can later clear just that stamp
 * to make the items pending again.
 */
#include "correspondence/printqueue.h"

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"

namespace {

// Printed items carry a date and time; an empty text is as pending as a null.
const QString PendingTest = QStringLiteral("(q.DatePrinted IS NULL OR q.DatePrinted = '')");

// The queue's key as the statements below name it: the batch date with the sequence number.
QVariantMap keyOf(const QueueItem &item)
{
    return {{QStringLiteral("DateToPrint"), item.DateToPrint}, {QStringLiteral("UniqueID"), item.UniqueID}};
}

// Goes into the WHERE of the updates and the delete, with keyOf supplying both values; for labels
// it reads DateToPrint = :DateToPrint AND UniqueId = :UniqueID.
QString keyTest(QueueKind kind)
{
    return QStringLiteral("DateToPrint = :DateToPrint AND %1 = :UniqueID").arg(queueIdField(kind));
}

// The statement that reads a queue with the name columns of its persons. Letters and envelopes
// find a client in CLIENT and a dependent in DEPEND; labels find both in LCLIENT.
QString queueSql(QueueKind kind)
{
    const QString id = queueIdField(kind);
    // The labels and envelopes queries select an empty text here, so every kind returns the same
    // columns and ReadQueue needs no cases.
    const QString letter = kind == QueueKind::Letters ? QStringLiteral("q.LetterName") : QStringLiteral("''");
    // The left join keeps an item whose person is gone; Found is then 0 and the name columns are
    // null.
    if (kind == QueueKind::Labels)
        return QStringLiteral("SELECT q.DateToPrint, q.%1 AS SeqNo, q.ClientID, q.DependentID, %2 AS LetterName, q.DatePrinted, "
                              "p.ClientID IS NOT NULL AS Found, p.LastName, p.FirstName, p.MI, p.Company "
                              "FROM LABELQ q LEFT JOIN LCLIENT p ON p.ClientID = q.ClientID AND p.DependentID = q.DependentID ")
            .arg(id, letter);
    // Each join tests DependentID itself, so at most one of c and d is filled for an item, and the
    // CASE columns take the name from the side that was searched. Item 7, 0 looks only in CLIENT,
    // item 7, 2 only in DEPEND.
    return QStringLiteral("SELECT q.DateToPrint, q.%1 AS SeqNo, q.ClientID, q.DependentID, %2 AS LetterName, q.DatePrinted, "
                          "CASE WHEN q.DependentID <> 0 THEN d.ClientID IS NOT NULL ELSE c.ClientID IS NOT NULL END AS Found, "
                          "CASE WHEN q.DependentID <> 0 THEN d.LastName ELSE c.LastName END AS LastName, "
                          "CASE WHEN q.DependentID <> 0 THEN d.FirstName ELSE c.FirstName END AS FirstName, "
                          "CASE WHEN q.DependentID <> 0 THEN d.MI ELSE c.MI END AS MI, "
                          "CASE WHEN q.DependentID <> 0 THEN d.Company ELSE c.Company END AS Company "
                          "FROM %3 q "
                          "LEFT JOIN CLIENT c ON q.DependentID = 0 AND c.ClientID = q.ClientID "
                          "LEFT JOIN DEPEND d ON q.DependentID <> 0 AND d.ClientID = q.ClientID AND d.DependentID = q.DependentID ")
        .arg(id, letter, queueTableName(kind));
}

} // namespace

QString queueTableName(QueueKind kind)
{
    switch (kind) {
    case QueueKind::Letters:
        return QStringLiteral("LETTERQ");
    case QueueKind::Labels:
        return QStringLiteral("LABELQ");
    case QueueKind::Envelopes:
        break;
    }
    return QStringLiteral("ENVELOPQ");
}

QString queueIdField(QueueKind kind)
{
    return kind == QueueKind::Labels ? LABELQ::UniqueId : LETTERQ::UniqueID;
}

DateRange orderedRange(const QDate &a, const QDate &b)
{
    // Typed the wrong way round, a range still means the days between the two dates.
    return b < a ? DateRange{b, a} : DateRange{a, b};
}

// Cole, Ann and B give "Cole, Ann B". One of the two names is enough to avoid the company: Ann
// alone gives ", Ann " with a blank at the end.
QString QueuePersonName(bool found, const QString &last, const QString &first, const QString &mi, const QString &company)
{
    if (!found)
        return QStringLiteral("Unknown");
    const QString name = last.isEmpty() && first.isEmpty() ? company : QStringLiteral("%1, %2 %3").arg(last, first, mi);
    return name.left(40);
}

// Both conditions are optional and are joined with AND. PendingTest brings its own parentheses,
// without which its OR would let null-dated items past the date range.
QList<QueueItem> ReadQueue(db::Database &db, QueueKind kind, bool pendingOnly, const std::optional<DateRange> &range)
{
    QStringList where;
    db::Query q(db);
    if (pendingOnly)
        where << PendingTest;
    if (range) {
        where << QStringLiteral("q.DateToPrint BETWEEN :From AND :Thru");
        q.setParams({{QStringLiteral("From"), range->from}, {QStringLiteral("Thru"), range->thru}});
    }
    QString sql = queueSql(kind);
    if (!where.isEmpty())
        sql += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    // The sequence number settles the order within one batch date, so items come out as they were
    // queued.
    sql += QStringLiteral("ORDER BY q.DateToPrint, q.%1").arg(queueIdField(kind));
    q.setSql(sql);
    q.open();
    QList<QueueItem> items;
    for (q.first(); !q.eof(); q.next()) {
        QueueItem item;
        item.DateToPrint = q.field(QStringLiteral("DateToPrint")).asDate();
        item.UniqueID = q.field(QStringLiteral("SeqNo")).asInteger();
        item.ClientID = int(q.field(QStringLiteral("ClientID")).asInteger());
        item.DependentID = int(q.field(QStringLiteral("DependentID")).asInteger());
        item.LetterName = q.field(QStringLiteral("LetterName")).asString();
        // A null leaves DatePrinted invalid, which is what pending() tests.
        if (!q.field(QStringLiteral("DatePrinted")).isNull())
            item.DatePrinted = q.field(QStringLiteral("DatePrinted")).asDateTime();
        item.PersonName = QueuePersonName(q.field(QStringLiteral("Found")).asInteger() != 0,
                                          q.field(QStringLiteral("LastName")).asString(),
                                          q.field(QStringLiteral("FirstName")).asString(),
                                          q.field(QStringLiteral("MI")).asString(),
                                          q.field(QStringLiteral("Company")).asString());
        items << item;
    }
    return items;
}

// The old date finds the row and NewDate replaces it, so the two need separate parameter names.
// Afterwards the item passed in still holds the old date and no longer matches the row; read the
// queue again before using it further.
void SetQueueBatchDate(db::Database &db, QueueKind kind, const QueueItem &item, const QDate &date)
{
    QVariantMap params = keyOf(item);
    params.insert(QStringLiteral("NewDate"), date);
    db.execute(QStringLiteral("UPDATE %1 SET DateToPrint = :NewDate WHERE %2").arg(queueTableName(kind), keyTest(kind)), params);
}

void DeleteQueueItem(db::Database &db, QueueKind kind, const QueueItem &item)
{
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(queueTableName(kind), keyTest(kind)), keyOf(item));
}

QueueRun::QueueRun(db::Database &db, QueueKind kind) : m_db(db), m_kind(kind) {}

// Must come before the item is drawn, and the item is drawn only on true. The pending test sits
// inside the UPDATE rather than in a SELECT before it, since another user could claim the item
// between two statements.
bool QueueRun::claim(const QueueItem &item)
{
    // The stored form keeps whole seconds; a release looks for the stamp as it was stored.
    QDateTime now = os::now();
    // Building the time from hour, minute and second drops the milliseconds: 10:15:30.482 becomes
    // 10:15:30.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    QVariantMap params = keyOf(item);
    params.insert(QStringLiteral("Now"), now);
    // One statement decides: of two users claiming the same item, the second finds it printed.
    const qint64 changed = m_db.execute(QStringLiteral("UPDATE %1 SET DatePrinted = :Now WHERE %2 AND "
                                                       "(DatePrinted IS NULL OR DatePrinted = '')")
                                            .arg(queueTableName(m_kind), keyTest(m_kind)),
                                        params);
    // No changed row means that the key is gone or the item is no longer pending, and nothing is
    // remembered for release.
    if (changed != 1)
        return false;
    // The remembered copy carries this run's stamp; the caller's item keeps its old DatePrinted.
    QueueItem taken = item;
    taken.DatePrinted = now;
    m_claimed << taken;
    return true;
}

// An item this run has not claimed is passed over without touching the database.
void QueueRun::release(const QueueItem &item)
{
    for (qsizetype i = 0; i < m_claimed.size(); ++i) {
        const QueueItem &taken = m_claimed.at(i);
        if (taken.DateToPrint != item.DateToPrint || taken.UniqueID != item.UniqueID)
            continue;
        QVariantMap params = keyOf(taken);
        // Comparing with the stamp limits the update to a row that still carries this claim's
        // time, so one stamped at another time since then keeps it.
        params.insert(QStringLiteral("Stamp"), taken.DatePrinted);
        m_db.execute(QStringLiteral("UPDATE %1 SET DatePrinted = NULL WHERE %2 AND DatePrinted = :Stamp")
                         .arg(queueTableName(m_kind), keyTest(m_kind)),
                     params);
        // The claim is forgotten only after the update has succeeded; if the update throws, it
        // stays in the list and can be released again. The item may be a reference into this very
        // list, as it is from releaseAll, so it must not be read after this removal.
        m_claimed.removeAt(i);
        return;
    }
}

void QueueRun::releaseAll()
{
    // Each pass removes the first claim, which is how the loop ends. A database error leaves the
    // loop with the remaining claims still held.
    while (!m_claimed.isEmpty())
        release(m_claimed.constFirst());
}
