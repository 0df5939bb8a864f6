// Helper program of the dataset layer's multi-user tests: a second user of a database file.
//   db_test_peer <edit|counter> <file> <key or -> <worker name> <count>
//   db_test_peer execute <file> <key or -> <SQL>
// Exits 0 when all its work is done, 1 with the error on stderr otherwise.

#include <cstdio>
#include <cstdlib>

#include <QString>

#include "platform/db/tests/peerwork.h"

int main(int argc, char **argv)
{
    if (argc == 5 && QString::fromLocal8Bit(argv[1]) == QLatin1String("execute")) {
        try {
            db::Database d;
            const QString key = QString::fromLocal8Bit(argv[3]);
            d.open(QString::fromLocal8Bit(argv[2]), key == QLatin1String("-") ? QString() : key);
            d.execute(QString::fromLocal8Bit(argv[4]));
        } catch (const db::Error &e) {
            std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    if (argc != 6) {
        std::fprintf(stderr, "usage: db_test_peer <edit|counter> <file> <key|-> <worker> <count>\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const QString key = QString::fromLocal8Bit(argv[3]) == QLatin1String("-") ? QString() : QString::fromLocal8Bit(argv[3]);
    const QString worker = QString::fromLocal8Bit(argv[4]);
    const int count = std::atoi(argv[5]);
    try {
        if (mode == QLatin1String("edit"))
            dbpeer::takeNumbersByEdit(file, key, worker, count);
        else
            dbpeer::takeNumbersByCounter(file, key, worker, count);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
