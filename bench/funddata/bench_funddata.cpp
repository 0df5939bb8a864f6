// Staging of a generated fund-data file of 1,000,000 account-position records (two lines each,
// about 320 MB) against the raw insert rate of the same rows into the same table in the same run:
// one prepared INSERT, the rows in transactions of the stager's batch size, no reading, no
// lookup. The goal is staging within 3x of that rate.
//
// Memory: the resident size is sampled every 100,000 records while the file stages; its spread
// from the first sample to the last stays small however long the file is (the file is streamed,
// not held).

#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "funddata/funddataarchive.h"
#include "funddata/staging.h"
#include "funddata/stagingsink.h"
#include "platform/db/database.h"
#include "shell/schema/catalogue.h"
#include "testsupport/funddata/funddatabuilder.h"

namespace {

constexpr qint64 kRecords = 1'000'000;
constexpr int kBatchRows = 2000;
constexpr int kPageSize = 4096;

double residentMiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void makeFundDataFile(const QString &path)
{
    db::Database d;
    d.create(path, kPageSize);
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::FundData))
        d.createTable(t);
}

// The same rows the stager writes, inserted with the engine's own interface.
double rawInsertSeconds(const QString &path, const QString &textPath)
{
    makeFundDataFile(path);
    sqlite3 *h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(h, ("PRAGMA cache_size = -" + std::to_string(db::Database::CacheSizeKiB)).c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO vykdata (FileName, FileType, ReqNo, SequenceNo, StatusID, Rec1, Rec2, Rec3) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);

    // The lines are read up front so that only the inserts are timed.
    QFile text(textPath);
    text.open(QIODevice::ReadOnly);
    text.readLine(); // header
    QElapsedTimer timer;
    qint64 elapsed = 0;
    std::vector<QByteArray> batch;
    for (qint64 seq = 1; seq <= kRecords;) {
        batch.clear();
        for (int i = 0; i < 2 * kBatchRows && seq + i / 2 <= kRecords; ++i)
            batch.push_back(text.readLine().chopped(2));
        timer.start();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (size_t i = 0; i + 1 < batch.size(); i += 2, ++seq) {
            sqlite3_bind_text(insert, 1, "A0001", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, 1);
            sqlite3_bind_text(insert, 3, "0000001", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 4, seq);
            sqlite3_bind_int(insert, 5, 0);
            sqlite3_bind_text(insert, 6, batch[i].constData(), int(batch[i].size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, batch[i + 1].constData(), int(batch[i + 1].size()), SQLITE_STATIC);
            sqlite3_bind_null(insert, 8);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        elapsed += timer.nsecsElapsed();
    }
    sqlite3_finalize(insert);
    sqlite3_close(h);
    return double(elapsed) / 1e9;
}

void BM_StageMillionRecords(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString textPath = dir.filePath("1234503.A0001.TXT");
    {
        QFile out(textPath);
        out.open(QIODevice::WriteOnly);
        testsupport::writeGeneratedFile(&out, testsupport::kAcctPosition, kRecords);
    }

    for (auto _ : state) {
        const double raw = rawInsertSeconds(dir.filePath("raw.abs"), textPath);

        makeFundDataFile(dir.filePath("staged.abs"));
        db::Database dbVYK("dbVYK");
        dbVYK.open(dir.filePath("staged.abs"));
        funddata::FundDataDbSink sink(dbVYK, kBatchRows);
        funddata::StagingOptions options = funddata::archiveFolderStagingOptions();
        double firstSample = 0, low = 1e18, high = 0;
        options.showSequence = [&](int seq) {
            if (seq % 100'000 != 0)
                return;
            const double rss = residentMiB();
            if (firstSample == 0)
                firstSample = rss;
            low = std::min(low, rss);
            high = std::max(high, rss);
        };
        QElapsedTimer timer;
        timer.start();
        const funddata::StagingResult result = funddata::stageTextFile(textPath, "A0001", sink, options);
        const double staged = double(timer.nsecsElapsed()) / 1e9;
        if (result.records != kRecords)
            state.SkipWithError("not every record was staged");

        state.counters["raw_rows_per_s"] = double(kRecords) / raw;
        state.counters["staged_rows_per_s"] = double(kRecords) / staged;
        state.counters["slowdown_vs_raw"] = staged / raw;
        state.counters["rss_spread_MiB"] = high - low;
        std::printf("raw insert %.2f s, staging %.2f s: %.2fx the raw time (goal: within 3x); resident size "
                    "%.1f..%.1f MiB while staging\n",
                    raw, staged, staged / raw, low, high);
    }
}
BENCHMARK(BM_StageMillionRecords)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
