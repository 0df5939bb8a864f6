// A second user of a client-data file for the client-number tests: takes client numbers with
// GetNextClientID and records each in TAKEN, whose unique key refuses a number given out twice.
//   clients_test_peer <file> <worker> <count>
// Exits 0 when all its numbers are taken and recorded, 1 with the error on stderr otherwise.

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

#include "clients/tests/numbertaker.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: clients_test_peer <file> <worker> <count>\n");
        return 2;
    }
    try {
        clienttest::takeClientNumbers(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    } catch (const db::Error &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
