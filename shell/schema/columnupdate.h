#pragma once

// Text columns of a file made by an earlier version, brought to the width the catalogue gives
// them now. The dataset layer cuts every text to its column's declared width, so a column that
// was widened in the catalogue (the employer identifier NN-NNNNNNN needs ten characters where
// nine were declared) would go on cutting values in an older file until the file is widened too.
// Nothing is ever narrowed: a wider column in the file stays as it is.

#include <QStringList>

#include "shell/schema/catalogue.h"

namespace db {
class Database;
}

namespace schema {

// "TABLE.Column" of each text column of `database`'s tables that the open file declares narrower
// than the catalogue does. Tables and columns the file lacks are not counted.
QStringList narrowColumns(db::Database &db, DatabaseId database);

// Widens the narrow columns, all or none, under the write lock, looking again once the lock is
// held (of two users opening the file at once only the first does the work). A table is copied
// whole into a new one of the wider declaration and takes the old one's place with its indexes
// and triggers; rows, values and index names stay as they were. Says in the program's log which
// columns of which file were widened. Returns them (empty when none was narrow, or when the file
// is open read-only). Throws db::Error (db::BusyError when another user holds the file longer
// than the busy time-out); the file is then unchanged.
QStringList widenNarrowColumns(db::Database &db, DatabaseId database);

} // namespace schema
