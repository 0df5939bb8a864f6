#pragma once

// The rebuild of the linear client table LCLIENT from CLIENT and DEPEND: the remedy when the
// row-by-row upkeep has failed. The table is emptied and filled again inside one transaction, so
// rows of persons that no longer exist never stay, and other users see either the old table or
// the whole new one. A person row that cannot be copied is reported; the others are kept. Rows
// are copied in chunks of one statement each; a chunk that fails is copied again row by row.

#include <functional>

#include <QStringList>

namespace db {
class Database;
}

struct LinearClientRebuildResult
{
    qint64 clients = 0;     // CLIENT rows copied
    qint64 dependents = 0;  // DEPEND rows copied
    QStringList failures;   // "Client 12: ..." or "Dependent 12-3: ..." for each row not copied
};

// Empties LCLIENT of `dbPELK` and fills it from every CLIENT row and then every DEPEND row, in one
// transaction. `gauge` is told the percentage of the current source table done: from 0 to 100 for
// CLIENT, then again for DEPEND. A database error other than a refused row rolls everything back
// (LCLIENT stays as it was) and is thrown as db::Error.
LinearClientRebuildResult RebuildLinearClientTable(db::Database &dbPELK, const std::function<void(int percent)> &gauge = {});
