// Writes the System database that the installation ships, from the schema catalogue and the data
// files of shell/schema/systemdata. The build runs it; see shell/schema/CMakeLists.txt.
//
//   pelk_makesystemdb --output <file> --data <folder> --password <password>

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "platform/db/errors.h"
#include "shell/schema/systemdata.h"
#include "shell/schema/systemdatabase.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString output;
    QString data;
    QString password;
    bool havePassword = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--output"))
            output = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--data"))
            data = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--password")) {
            password = args.at(i + 1);
            havePassword = true;
        } else {
            std::fprintf(stderr, "pelk_makesystemdb: unknown option %s\n", qPrintable(args.at(i)));
            return 2;
        }
    }
    // An unencrypted System database would hold the users' password hashes in the clear.
    if (output.isEmpty() || data.isEmpty() || !havePassword || password.isEmpty() || args.size() % 2 == 0) {
        std::fprintf(stderr, "usage: pelk_makesystemdb --output <file> --data <folder> --password <password>\n");
        return 2;
    }

    try {
        schema::writeSystemDatabase(output, password, data);
    } catch (const schema::SystemDataError &e) {
        std::fprintf(stderr, "pelk_makesystemdb: %s\n", e.what());
        return 1;
    } catch (const db::Error &e) {
        std::fprintf(stderr, "pelk_makesystemdb: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
