#pragma once

// Upkeep of the linear client table LCLIENT: one row per client and per dependent with the person
// columns of both, which lists, lookups and reports read. Every save or delete of a CLIENT or
// DEPEND row is mirrored here, one person at a time; the administration tool rebuilds the whole
// table when the two have drifted apart.

#include <QString>

namespace db {
class DataSet;
class Database;
class Table;
}

enum LinearClientMode {
    lcInsert = 0, // after a new person row has been posted
    lcUpdate = 1, // after an existing person row has been posted
    lcDelete = 2, // when a person row is about to be deleted or has been purged
};

// Mirrors the current row of `source` (a CLIENT or DEPEND dataset, positioned on the person) into
// LCLIENT on the source's own connection. An update of a person whose mirror row is missing, and
// a delete of one already gone, change nothing. A database error is shown to the user with
// "Please Run The Manual Linear Client Update" and goes no further: the person row itself is
// already saved, only the mirror is out of step until the rebuild.
void UpdateLinearClient(db::DataSet &source, int mode);

// The same without the message: a database error goes to the caller. For work that runs inside a
// transaction of its own and must undo everything when the mirror cannot follow.
void MirrorLinearClient(db::DataSet &source, int mode);
// The same through the caller's LCLIENT table (open on the source's connection in its primary
// order), for bulk work that mirrors person after person without opening the table each time.
void MirrorLinearClient(db::DataSet &source, int mode, db::Table &mirror);

// The text UpdateLinearClient shows after the engine's message.
inline constexpr const char *LinearClientUpdateHint = "Please Run The Manual Linear Client Update";
