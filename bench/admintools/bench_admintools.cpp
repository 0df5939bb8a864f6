// The rebuild of the linear client table LCLIENT against the raw engine API on the same rows in
// the same run, on a plain and on an encrypted file:
//
//   rebuild  RebuildLinearClientTable: LCLIENT emptied and refilled from CLIENT and DEPEND in one
//            transaction, with its gauge
//   raw      the same in the raw API: DELETE, then every CLIENT and DEPEND row read with a
//            prepared SELECT and written with a prepared INSERT, bound value by value, in one
//            transaction
//
// Both sides work on copies of one file (page size 8192, the same page cache, the same key) of
// PELK_BENCH_REBUILD_ROWS persons (default 200000: three clients for every dependent), whose
// LCLIENT already holds a row per person, as it does when the rebuild is run for real.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Times two ways of refilling the same table and prints how they compare. main sets the person
// count and the temporary folder, then registers BM_Rebuild per side and key. A run gets a fresh
// copy of a source file that is built on first need, times one rebuild on it and passes the
// seconds to record. That keeps the best time per label in g_seconds, which printRatios reads once
// the runs are over. The define has to stand before the sqlite3 header, which declares sqlite3_key
// only when it is set.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "platform/db/currency.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "shell/fmtablecreate.h"
#include "shell/core/linearclientmap.h"
#include "shell/core/linearclientrebuild.h"

namespace {

// Set in main before a benchmark runs. The source files are filled to this count and BM_Rebuild
// checks its rows against it, so it must not change in between.
int g_persons = 200000;
QTemporaryDir *g_dir = nullptr;
std::map<std::string, double> g_seconds; // best wall time per benchmark name

const char *const Key = "bench key 1234";
constexpr int PageSize = 8192;

QString keyOf(bool encrypted)
{
    return encrypted ? QString::fromLatin1(Key) : QString();
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void record(benchmark::State &state, const std::string &name, double secs)
{
    state.SetIterationTime(secs);
    auto it = g_seconds.find(name);
    if (it == g_seconds.end() || secs < it->second)
        g_seconds[name] = secs;
}

// The persons: every fourth one a dependent of the client before it.
void fillPersons(db::Database &d)
{
    static const char *const lasts[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller",
                                        "Davis", "Rodriguez", "Martinez", "Hernandez", "Lopez", "Gonzalez"};
    db::Transaction tx(d);
    // Persons 0, 1 and 2 become clients 1, 2 and 3; person 3 is dependent 1 of client 3; person 4
    // is client 4. Clients carry DependentID 0.
    int client = 0, dependent = 0;
    for (int i = 0; i < g_persons; ++i) {
        const bool isDependent = i % 4 == 3;
        if (!isDependent) {
            ++client;
            dependent = 0;
        } else {
            ++dependent;
        }
        // Values come from i alone, so the plain and the encrypted source hold the same rows.
        // Person 3 gets name 21 % 13 = 8 and number 23757 % 5000 = 3757: "Rodriguez3757". As 7
        // shares no factor with 13, the names are all used in turn.
        const QString last = QString::fromLatin1(lasts[(i * 7) % 13]) + QString::number((i * 7919) % 5000);
        const QString first = QStringLiteral("First%1").arg(i % 977);
        QVariantMap v{{"ClientID", client},
                      {"DependentID", dependent},
                      {"LastName", last},
                      {"FirstName", first},
                      {"Company", QStringLiteral("Company %1").arg(i % 1200)},
                      {"Address1", QStringLiteral("%1 Main Street").arg(i % 9000)},
                      {"City", QStringLiteral("City %1").arg(i % 311)},
                      {"State", "TX"},
                      {"ZipCode", QStringLiteral("%1").arg(70000 + i % 9999, 5, 10, QLatin1Char('0'))},
                      {"Home", QStringLiteral("512-555-%1").arg(i % 10000, 4, 10, QLatin1Char('0'))},
                      {"Email", QStringLiteral("person%1@example.com").arg(i)},
                      {"DOB", QDate(1940, 1, 1).addDays((i * 37) % 25000).toString(Qt::ISODate)},
                      {"SearchName", last + QStringLiteral(", ") + first},
                      {"Tag", "GOLD,VIP"},
                      {"Status", "A"},
                      {"GrossIncome", QVariant::fromValue(db::Currency::fromWhole(i % 200000) + *db::Currency::parse(u"0.25"))},
                      {"LastChanged", "2024-05-06 07:08:09"}};
        if (isDependent) {
            v.insert("Relationship", "Child");
            v.insert("Profile", "Family");
        } else {
            v.insert("PrintAltAddress", i % 2);
        }
        // Column names and placeholders are built in one pass over the map, so they stay paired
        // although the map sorts its keys. The placeholders are named after the keys of v, which
        // is passed along with the statement.
        QStringList cols, params;
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            cols << it.key();
            params << QLatin1Char(':') + it.key();
        }
        d.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(isDependent ? QStringLiteral("DEPEND") : QStringLiteral("CLIENT"), cols.join(','), params.join(',')),
                  v);
    }
    tx.commit();
}

// The file both sides start from, made once per key.
QString sourceFile(bool encrypted)
{
    const QString file = g_dir->filePath(encrypted ? QStringLiteral("source-encrypted.abs") : QStringLiteral("source-plain.abs"));
    if (!QFile::exists(file)) {
        // The database object ends with this block, before the caller copies the file. The first
        // call for a key is slow, but it comes from workCopy, outside the measured time.
        db::Database d;
        d.create(file, PageSize, keyOf(encrypted));
        CreateClientDataTables(d);
        fillPersons(d);
        RebuildLinearClientTable(d);
    }
    return file;
}

QString workCopy(const std::string &name, bool encrypted)
{
    // A benchmark name holds slashes, which would point into subfolders;
    // "lclient-rebuild/raw/plain" becomes "lclient-rebuild-raw-plain.abs".
    const QString file = g_dir->filePath(QString::fromStdString(name).replace(QLatin1Char('/'), QLatin1Char('-')) + ".abs");
    // QFile::copy does not overwrite, so the file of the previous repetition has to go first. A
    // journal left beside it could be rolled back into the new copy.
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
    QFile::copy(sourceFile(encrypted), file);
    return file;
}

// ---- raw engine

void rawExec(sqlite3 *h, const QString &sql)
{
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), sqlite3_errmsg(h));
        std::abort();
    }
}

sqlite3 *rawOpen(const QString &file, bool encrypted)
{
    sqlite3 *h = nullptr;
    // Without the create flag a missing file is an error here, not a new empty database.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), sqlite3_errmsg(h));
        std::abort();
    }
    if (encrypted) {
        // The key comes first, then the page size, both before a statement reads the file: the
        // first read already decrypts with them, and the size must be the one the file was created
        // with.
        sqlite3_key(h, Key, int(std::strlen(Key)));
        rawExec(h, QStringLiteral("PRAGMA cipher_page_size = %1").arg(PageSize));
    }
    // A negative cache_size counts KiB instead of pages; the number is the one the Database class
    // uses.
    rawExec(h, QStringLiteral("PRAGMA cache_size = -%1").arg(db::Database::CacheSizeKiB));
    return h;
}

// Copies every row of `source` into LCLIENT value by value, with the same columns the rebuild
// copies and the same fixed values.
qint64 rawCopy(sqlite3 *h, const QString &source, bool dependent)
{
    const LinearClientMapping &mapping = LinearClientMappingFor(dependent);
    QStringList sourceColumns;
    {
        // Column 1 of a table_info row is the column's name.
        sqlite3_stmt *info = nullptr;
        sqlite3_prepare_v2(h, QStringLiteral("PRAGMA table_info(%1)").arg(source).toUtf8().constData(), -1, &info, nullptr);
        while (sqlite3_step(info) == SQLITE_ROW)
            sourceColumns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
        sqlite3_finalize(info);
    }
    QStringList copied, into;
    // The mapping may name columns this source table lacks; selecting one would make the prepare
    // fail.
    for (const QString &c : mapping.copied)
        if (sourceColumns.contains(c))
            copied << c;
    // The copied columns come first in both lists, so the n-th question mark belongs to the n-th
    // selected column. Fixed values follow as literals: two copied columns and a fixed true give
    // VALUES (?,?,1).
    into = copied;
    QStringList marks;
    for (int i = 0; i < into.size(); ++i)
        marks << QStringLiteral("?");
    for (auto it = mapping.fixed.cbegin(); it != mapping.fixed.cend(); ++it) {
        into << it.key();
        // A bool is written as 1 or 0, since QVariant would give "true" or "false". Other values
        // go in unquoted, so their text must stand as an SQL expression.
        marks << (it.value().typeId() == QMetaType::Bool ? QString::number(it.value().toBool() ? 1 : 0) : it.value().toString());
    }
    sqlite3_stmt *select = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(h, QStringLiteral("SELECT %1 FROM %2").arg(copied.join(','), source).toUtf8().constData(), -1, &select,
                       nullptr);
    sqlite3_prepare_v2(h, QStringLiteral("INSERT INTO LCLIENT (%1) VALUES (%2)").arg(into.join(','), marks.join(','))
                              .toUtf8().constData(),
                       -1, &insert, nullptr);
    qint64 rows = 0;
    const int n = int(copied.size());
    while (sqlite3_step(select) == SQLITE_ROW) {
        // Result columns count from 0, parameters from 1. The bind takes its own copy, so the
        // value need not outlive the select's row.
        for (int i = 0; i < n; ++i)
            sqlite3_bind_value(insert, i + 1, sqlite3_column_value(select, i));
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(h));
            std::abort();
        }
        // A statement that has been stepped refuses new bindings until it is reset. The old
        // bindings survive the reset, but the next row overwrites them all.
        sqlite3_reset(insert);
        ++rows;
    }
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    return rows;
}

// Opening, keying and closing fall inside the measured time, as they do in programRebuild, where
// the database object ends on return.
qint64 rawRebuild(const QString &file, bool encrypted)
{
    sqlite3 *h = rawOpen(file, encrypted);
    rawExec(h, QStringLiteral("BEGIN IMMEDIATE"));
    rawExec(h, QStringLiteral("DELETE FROM LCLIENT"));
    const qint64 rows = rawCopy(h, QStringLiteral("CLIENT"), false) + rawCopy(h, QStringLiteral("DEPEND"), true);
    rawExec(h, QStringLiteral("COMMIT"));
    sqlite3_close(h);
    return rows;
}

// ---- the program's rebuild

qint64 programRebuild(const QString &file, bool encrypted)
{
    db::Database d;
    d.open(file, keyOf(encrypted), PageSize);
    int gauge = 0;
    // The callback is passed so that the cost of reporting progress is measured too; DoNotOptimize
    // keeps the stored value from being optimized away.
    const LinearClientRebuildResult r = RebuildLinearClientTable(d, [&gauge](int p) { gauge = p; });
    benchmark::DoNotOptimize(gauge);
    // Failed rows are listed in the result. A run that left rows out would have done less work, so
    // its time is not used.
    if (!r.failures.isEmpty()) {
        std::fprintf(stderr, "rebuild failed rows: %s\n", qPrintable(r.failures.first()));
        std::abort();
    }
    return r.clients + r.dependents;
}

// The one source of the names: registration, the keys of g_seconds and the work files depend on
// it, and printRatios finds a time only under the same text.
std::string label(const char *side, bool encrypted)
{
    return std::string("lclient-rebuild/") + side + (encrypted ? "/encrypted" : "/plain");
}

void BM_Rebuild(benchmark::State &state, bool program, bool encrypted)
{
    const std::string name = label(program ? "program" : "raw", encrypted);
    qint64 rows = 0;
    for (auto _ : state) {
        // The copy is made before the clock starts, so neither it nor the building of the source
        // file counts.
        const QString file = workCopy(name, encrypted);
        const auto start = std::chrono::steady_clock::now();
        rows = program ? programRebuild(file, encrypted) : rawRebuild(file, encrypted);
        record(state, name, seconds(start));
    }
    // Both sides must have written a row per person, otherwise their times would not compare.
    if (rows != g_persons) {
        std::fprintf(stderr, "%s copied %lld rows of %d\n", name.c_str(), rows, g_persons);
        std::abort();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void printRatios()
{
    std::printf("\n%d persons. Rates in rows/s (best run); ratio = raw time / rebuild time (1.00 = as fast as the raw "
                "API).\n",
                g_persons);
    for (bool encrypted : {false, true}) {
        const double program = g_seconds[label("program", encrypted)];
        const double raw = g_seconds[label("raw", encrypted)];
        // A benchmark left out by a command line filter has no entry, and the lookup yields 0; the
        // pair is skipped, which also avoids dividing by zero.
        if (program <= 0 || raw <= 0)
            continue;
        // With 200000 persons, 2.0 s for the program and 1.5 s raw print 100000 and 133333 rows/s
        // and a ratio of 0.75; below 1 the program is the slower side.
        std::printf("rebuild %-10s program %10.0f   raw %10.0f   ratio %.2f\n", encrypted ? "encrypted" : "plain",
                    g_persons / program, g_persons / raw, raw / program);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Fewer than 1000 persons are raised to 1000, and so is text that is not a number, which atoi
    // turns into 0.
    if (const char *rows = std::getenv("PELK_BENCH_REBUILD_ROWS"))
        g_persons = std::max(1000, std::atoi(rows));
    // The folder and the databases in it are deleted when main returns; g_dir points to this local
    // object and is valid only until then.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pelk-bench-admintools-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    g_dir = &dir;
    // A single iteration per repetition gives three runs, each on a new copy. Manual time makes
    // the library report the seconds handed to record instead of its own clock, which would
    // include the copying.
    for (bool encrypted : {false, true})
        for (bool program : {false, true})
            benchmark::RegisterBenchmark(label(program ? "program" : "raw", encrypted).c_str(), BM_Rebuild, program,
                                         encrypted)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
