#pragma once

// The letter, label and envelope queues (LETTERQ, LABELQ, ENVELOPQ): items waiting under a batch
// date to be printed. An item is pending while DatePrinted is empty; printing stamps it with the
// time of printing and never removes it.
//
// Several users print from one queue. An item is claimed before it is drawn: one update sets its
// DatePrinted only where it is still empty, and only the user whose update changed the row prints
// it. A run whose output never went out (cancelled, failed) gives its claims back.
//
//   QueueRun run(dbPELK, QueueKind::Labels);
//   for (const QueueItem &item : ReadQueue(dbPELK, QueueKind::Labels, true))
//       if (run.claim(item)) draw(item);
//   if (!printed) run.releaseAll();

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace db {
class Database;
}

enum class QueueKind { Letters, Labels, Envelopes };

// The queue's table and its sequence column (LABELQ spells it UniqueId).
QString queueTableName(QueueKind kind);
QString queueIdField(QueueKind kind);

struct QueueItem
{
    QDate DateToPrint;
    qint64 UniqueID = 0;
    int ClientID = 0;
    int DependentID = 0;
    QString LetterName;      // letters only
    QDateTime DatePrinted;   // invalid while pending
    QString PersonName;      // "Client Name" / "Client/Contact Name"

    bool pending() const { return !DatePrinted.isValid(); }
};

// Batch dates from `from` through `thru`, both included. Made by orderedRange, whatever order the
// user typed the two dates in.
struct DateRange
{
    QDate from;
    QDate thru;
    bool contains(const QDate &d) const { return d >= from && d <= thru; }
};
DateRange orderedRange(const QDate &a, const QDate &b);

// How a queue shows its person: "Unknown" when the row is not found, the company when last and
// first name are both empty, otherwise "Last, First MI"; at most 40 characters.
QString QueuePersonName(bool found, const QString &last, const QString &first, const QString &mi,
                        const QString &company);

// The items of the queue in batch-date order (and within a date, in the order of queueing), with
// their persons' names: letters and envelopes from CLIENT or DEPEND, labels from LCLIENT.
// `pendingOnly`: printed items left out. Database errors reach the caller.
QList<QueueItem> ReadQueue(db::Database &db, QueueKind kind, bool pendingOnly,
                           const std::optional<DateRange> &range = std::nullopt);

void SetQueueBatchDate(db::Database &db, QueueKind kind, const QueueItem &item, const QDate &date);
void DeleteQueueItem(db::Database &db, QueueKind kind, const QueueItem &item);

// The claims of one print run; each claimed item gets the time of its claim as its time of printing.
class QueueRun
{
public:
    QueueRun(db::Database &db, QueueKind kind);

    // Marks the item printed when it is still pending; true when this run took it (and so must
    // print it), false when it was printed, claimed by another user, moved or deleted meanwhile.
    bool claim(const QueueItem &item);
    // Makes a claimed item pending again (its letter could not be printed).
    void release(const QueueItem &item);
    // Gives back every claim of the run: nothing of it reached the printer.
    void releaseAll();

    const QList<QueueItem> &claimed() const { return m_claimed; }

private:
    db::Database &m_db;
    QueueKind m_kind;
    QList<QueueItem> m_claimed;
};
