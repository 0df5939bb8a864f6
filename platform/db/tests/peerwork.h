#pragma once

// The work that several processes do at once on one database file in the multi-user tests: the
// test process itself and the helper program db_test_peer run the same loops.

#include <QString>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"

namespace dbpeer {

// Takes `count` numbers from the first row of CLIENTID the way a window does it (edit the
// counter row, add one, post; on a conflict with another user cancel and try again) and records
// each number taken in TAKEN, whose unique index refuses a number given out twice.
inline void takeNumbersByEdit(const QString &file, const QString &key, const QString &worker, int count)
{
    db::Database d;
    d.open(file, key);
    db::Table counter(d, "CLIENTID");
    counter.open();
    for (int taken = 0; taken < count;) {
        try {
            counter.first();
            counter.edit();
            const int next = counter.field("LastClientID").asInteger() + 1;
            counter.field("LastClientID").setInteger(next);
            counter.post();
            d.execute("INSERT INTO TAKEN (Number, Worker) VALUES (:n, :w)", {{"n", next}, {"w", worker}});
            ++taken;
        } catch (const db::RecordChangedError &) {
            counter.cancel();
        } catch (const db::BusyError &) {
            counter.cancel();
        }
    }
}

// The same with the atomic counter update.
inline void takeNumbersByCounter(const QString &file, const QString &key, const QString &worker, int count)
{
    db::Database d;
    d.open(file, key);
    for (int i = 0; i < count; ++i) {
        const qint64 next = d.incrementCounter("CLIENTID", "LastClientID");
        d.execute("INSERT INTO TAKEN (Number, Worker) VALUES (:n, :w)", {{"n", next}, {"w", worker}});
    }
}

} // namespace dbpeer
