// A second user of a client-data file for the client-number tests: takes client numbers with
// GetNextClientID and writes them to standard output, one per line.
//   clients_test_peer <file> <count>
// or adds dependents to a client as the dependent editor does and writes their numbers:
//   clients_test_peer <file> dependents <clientId> <count>
// Exits 0 when all its numbers are taken, 1 with the error on stderr otherwise.

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

#include "clients/tests/numbertaker.h"
#include "platform/db/errors.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[2]) == "dependents") {
        try {
            for (int n : clienttest::addDependents(QString::fromLocal8Bit(argv[1]), std::atoi(argv[3]), std::atoi(argv[4])))
                std::printf("%d\n", n);
        } catch (const db::Error &e) {
            std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: clients_test_peer <file> <count>\n");
        return 2;
    }
    try {
        for (int n : clienttest::takeClientNumbers(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2])))
            std::printf("%d\n", n);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
