// The CSV import of 100,000 prospects into a mass-mailing list: rows per second through the whole
// run (the data file read by its schema, every mapping applied, each row stored in its own
// savepoint), against the engine's own prepared insert of the same values into the same layout of
// table in the same kind of file (the reference), so the ratio shows what the import adds.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "correspondence/csvimport.h"
#include "correspondence/massmaillists.h"
#include "platform/db/database.h"

namespace {

constexpr int kRows = 100'000;

// Builds the input once in a temporary folder: a schema, a field mapping and the data. The three
// files share the base name prospects, and only the path of the CSV is kept, which is all that
// LoadImport is given. The folder and everything in it, the databases of both benchmarks included,
// is deleted when dir is destroyed.
struct Files
{
    QTemporaryDir dir;
    QString data;
    Files()
    {
        const auto write = [this](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return f.fileName();
        };
        // The last number of each field line is the sum of the widths before it: 0, 25, 25+15=40,
        // 40+25=65, 65+10=75. A changed width therefore shifts the last number of every later
        // line.
        write(QStringLiteral("prospects.SCH"), "[PROSPECTS]\r\nField1=Last,CHAR,25,0,0\r\nField2=First,CHAR,15,0,25\r\n"
                                               "Field3=City,CHAR,25,0,40\r\nField4=Zip,CHAR,10,0,65\r\n"
                                               "Field5=Born,DATE,0,0,75\r\n");
        // The left side names the list's column and the right side the schema's field. Zip feeds
        // two columns, ZipCode and Tag, so six columns are filled from five fields.
        write(QStringLiteral("prospects.MAP"), "LastName=Last\r\nFirstName=First\r\nCity=City\r\n"
                                               "ZipCode=Zip,99999XXXXX\r\nDOB=Born\r\nTag=Zip,$PROSPECT\r\n");
        QByteArray text = "Last,First,City,Zip,Born\r\n";
        // The city holds a comma and must stay quoted, or each row would split into six fields.
        // Row 100 starts Last100,First100,"Springfield, 0",10100-1234. The zip's first part runs
        // from 10000 to 99998, so it has five digits on every row.
        for (int i = 0; i < kRows; ++i)
            text += QStringLiteral("Last%1,First%1,\"Springfield, %2\",%3-1234,%4/%5/19%6\r\n")
                        .arg(i).arg(i % 50).arg(10000 + i % 89999).arg(1 + i % 28).arg(1 + i % 12).arg(10 + i % 89)
                        .toLatin1();
        data = write(QStringLiteral("prospects.csv"), text);
    }
};

Files &files()
{
    // Built on the first call and shared by both benchmarks, which also put their databases in its
    // folder.
    static Files f;
    return f;
}

void BM_CsvImportIntoList(benchmark::State &state)
{
    // Numbers the database files, so that each iteration creates a new one.
    int run = 0;
    for (auto _ : state) {
        db::Database mm(QStringLiteral("bench_mm"));
        mm.create(files().dir.filePath(QStringLiteral("mm%1.abs").arg(run++)), 8192);
        CreateMassMailTable(mm, QStringLiteral("Prospects"));
        const ImportJob job = LoadImport(files().data, ImportKind::List);
        const ImportResult r = ImportMassMailList(mm, QStringLiteral("Prospects"), job);
        // A run that lost rows would look faster than it is, so it is reported as an error instead
        // of a rate.
        if (r.imported != kRows)
            state.SkipWithError("not every row was imported");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CsvImportIntoList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ReferenceRawInsert(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        const QString path = files().dir.filePath(QStringLiteral("raw%1.abs").arg(run++));
        {
            // The inner scope ends the Database object before the raw handle opens the same file.
            // Only the creation of the table goes through the layer here.
            db::Database mm(QStringLiteral("bench_raw"));
            mm.create(path, 8192);
            CreateMassMailTable(mm, QStringLiteral("Prospects"));
        }
        sqlite3 *h = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &h);
        // Without an explicit transaction SQLite would commit after each insert, and the commits
        // would dominate the time.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO Prospects (LastName, FirstName, City, ZipCode, DOB, Tag) VALUES (?,?,?,?,?,?)", -1,
                           &st, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const std::string last = "Last" + std::to_string(i), first = "First" + std::to_string(i),
                              city = "Springfield, " + std::to_string(i % 50), zip = std::to_string(10000 + i % 89999);
            // Bindings outlive sqlite3_reset, while these strings end with each turn of the loop,
            // so SQLite is told to take copies. The two literals below live as long as the program
            // and need none.
            sqlite3_bind_text(st, 1, last.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, first.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, city.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, zip.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, "1960-12-31", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, "PROSPECT", -1, SQLITE_STATIC);
            sqlite3_step(st);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(st);
        }
        // sqlite3_close refuses to close a connection that still has an unfinalized statement.
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ReferenceRawInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
