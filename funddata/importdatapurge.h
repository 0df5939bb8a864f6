#pragma once

// Purging old import data: tracking rows (VYKTRAK) and their staged records (vykdata) of the
// fund-data database, by process date and file type, or all of them. Clients, holdings and
// everything else already imported stay as they are. Plain functions; the purge dialog calls them.

#include <functional>

#include <QDate>

namespace db {
class Database;
}

namespace funddata {

struct PurgeChoice
{
    QDate from, thru; // the process-date range; used only when both are set
    int fileType = 0; // an internal file type 1 to 8; 0: every type
};

// The earliest and latest ProcessDate among the tracking rows that have one; both invalid when
// none has. Throws db::Error.
std::pair<QDate, QDate> processDateSpan(db::Database &dbVYK);

// Called after each step with the steps done and the steps in all.
using PurgeProgress = std::function<void(int done, int total)>;

// Removes the tracking rows that have a process date (within the range when both ends are set, of
// the chosen type when there is one) and exactly the staged records of those files. Everything or
// nothing: a failure leaves the data as it was. Returns the number of tracking rows removed.
// Throws db::Error.
int purgeTrackedFiles(db::Database &dbVYK, const PurgeChoice &choice, const PurgeProgress &progress = {});

// Removes every tracking row and every staged record (of the chosen type when there is one),
// dates or none. Everything or nothing. Returns the number of tracking rows removed. Throws db::Error.
int purgeAllTrackedFiles(db::Database &dbVYK, int fileType, const PurgeProgress &progress = {});

} // namespace funddata
