// A second user printing from the same label queue, for the tests of queue items claimed at the
// same time: claims every pending LABELQ item it can and writes the sequence numbers it took to
// standard output, one per line.
//   correspondence_test_peer <client-data file>
// Exits 0 when the run is done, 1 with the error on stderr otherwise.

#include <cstdio>

#include <QCoreApplication>

#include "correspondence/printqueue.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: correspondence_test_peer <file>\n");
        return 2;
    }
    try {
        db::Database db;
        db.open(QString::fromLocal8Bit(argv[1]));
        QueueRun run(db, QueueKind::Labels);
        for (const QueueItem &item : ReadQueue(db, QueueKind::Labels, true))
            if (run.claim(item))
                std::printf("%lld\n", static_cast<long long>(item.UniqueID));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
