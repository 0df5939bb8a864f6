#pragma once

// The indexes of a file made by an earlier version of the program, brought to the catalogue's
// definitions. A file keeps its tables and columns as they are; an index is only a faster road to
// the same rows, so one whose fields, letter case or uniqueness differ from its definition (the
// person name indexes before they ignored letter case) is made anew from the definition, and the
// windows then read through it instead of asking the engine to sort.

#include <QStringList>

#include "shell/schema/catalogue.h"

namespace db {
class Database;
}

namespace schema {

// The engine's names ("CLIENT.ByName") of the indexes of `database`'s tables in the open file
// that differ from their definitions. Indexes the file lacks, and tables it lacks, are not
// counted: those are the "Create Tables" tool's to make.
QStringList outdatedIndexes(db::Database &db, DatabaseId database);

// Makes the outdated indexes anew, all or none, under the write lock, looking again once the
// lock is held so that of two users opening the file at once only the first does the work. Says
// in the program's log which indexes of which file were made anew. Returns their names (empty
// when none was outdated, or when the file is open read-only). Throws db::Error (db::BusyError
// when another user holds the file longer than the busy time-out); the file is then unchanged.
QStringList updateOutdatedIndexes(db::Database &db, DatabaseId database);

// Makes the frozen-rows guards (locked notes) of `database`'s tables that the open file lacks, or
// holds under an earlier rule; returns the names of the tables that got them. Nothing is done on
// a file open read-only. Throws db::Error; the file is then unchanged.
QStringList installFrozenRowGuards(db::Database &db, DatabaseId database);

} // namespace schema
