#pragma once

// The work of one user taking client numbers, shared by the tests, their helper program and the
// benchmark: `count` numbers from GetNextClientID, each recorded in TAKEN (Number unique).

#include <QString>

#include "clients/personkeys.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"

namespace clienttest {

inline db::TableDef takenTable()
{
    db::TableDef t;
    t.name = QStringLiteral("TAKEN");
    t.columns = {{"Number", "INTEGER"}, {"Worker", "VARCHAR(20)"}};
    t.indexes = {{"idxPrimaryKey", {"Number"}, true, true}};
    return t;
}

inline void takeClientNumbers(const QString &file, const QString &worker, int count)
{
    db::Database d;
    d.open(file);
    for (int i = 0; i < count; ++i) {
        const int next = GetNextClientID(d);
        // The record is a write of its own: BEGIN IMMEDIATE waits for the other users' locks
        // where a plain statement could meet a lock it may not wait for.
        db::Transaction tx(d);
        d.execute(QStringLiteral("INSERT INTO TAKEN (Number, Worker) VALUES (:n, :w)"),
                  {{QStringLiteral("n"), next}, {QStringLiteral("w"), worker}});
        tx.commit();
    }
}

} // namespace clienttest
