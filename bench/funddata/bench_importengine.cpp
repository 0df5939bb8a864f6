// The import engine's own cost per record (reading the staged record, handing it to its
// importer, marking it imported, the savepoints and the batch commits) on a file of 100,000
// staged records, with an importer that finds the record's holding and writes nothing else.
//
// Reference, measured in the same run: the one-row UPDATE that marks a record, alone, for every
// record, in transactions of the engine's batch size. The engine stays within a small multiple of
// that.
//
// Growth: the same file is imported against a book of 1,000 holdings and of 100,000 holdings.
// Every look-up is an index search, whose own cost grows with the depth of the index and with
// the share of the book that no longer fits the page cache; the same look-ups are timed alone,
// straight on the engine, for both books, so that the engine's own part (its time less the
// look-ups') can be compared between the books. The last tenth of the file costs what the first
// tenth costs (the records are read a chunk at a time after the last one read, never by an
// offset).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "funddata/funddatafile.h"
#include "funddata/importengine.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"

namespace {

// PELK_IMPORT_RECORDS sets another size for a quick look.
const int kRecords = qEnvironmentVariableIntValue("PELK_IMPORT_RECORDS") > 0 ? qEnvironmentVariableIntValue("PELK_IMPORT_RECORDS") : 100'000;
constexpr int kPageSize = 4096;

struct TimingHost : funddata::ImportHost
{
    void showFileType(const QString &) override {}
    void showRecordsProcessed(qint64 count) override
    {
        if (count == kRecords / 10)
            firstTenth = clock.nsecsElapsed();
        if (count == kRecords - kRecords / 10)
            lastTenthStart = clock.nsecsElapsed();
    }
    bool cancelRequested() override { return false; }
    bool confirmOverwrite() override { return true; }
    void showError(const QString &text) override { errors << text; }
    void showWarning(const QString &text) override { errors << text; }

    QElapsedTimer clock;
    qint64 firstTenth = 0, lastTenthStart = 0;
    QStringList errors;
};

QString account(int i)
{
    return QStringLiteral("ACC%1").arg(i, 9, 10, QLatin1Char('0'));
}

void makeDatabases(const QString &folder, int book, db::Database &pelk, db::Database &vyk)
{
    vyk.create(folder + "/vyk.abs", kPageSize);
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::FundData))
        vyk.createTable(t);
    pelk.create(folder + "/pelk.abs", kPageSize);
    pelk.createTable(*schema::findTable(schema::DatabaseId::ClientData, "STOCK"));
    {
        db::Transaction tx(pelk);
        for (int i = 0; i < book; ++i)
            pelk.execute("INSERT INTO STOCK (Number, CUSIP, FundCode) VALUES (:N, :C, :F)",
                         {{"N", account(i)}, {"C", "12345678X"}, {"F", "0000001"}});
        tx.commit();
    }
    vyk.execute("INSERT INTO VYKTRAK (FileName, FileType, ReqNo, BadRecords, SysMgmtCode) "
                "VALUES ('B0001', 1, '0000001', 0, '12345')");
    db::Transaction tx(vyk);
    for (int i = 0; i < kRecords; ++i)
        vyk.execute("INSERT INTO vykdata (FileName, FileType, ReqNo, SequenceNo, StatusID, Rec1, Rec2) "
                    "VALUES ('B0001', 1, '0000001', :N, 0, :L1, :L2)",
                    {{"N", i + 1}, {"L1", account(i % 1000).leftJustified(160)}, {"L2", QString(160, ' ')}});
    tx.commit();
}

struct RunResult
{
    double seconds = 0;
    double firstTenth = 0, lastTenth = 0;
    bool complete = false;
};

RunResult importOnce(int book)
{
    QTemporaryDir dir;
    db::Database pelk, vyk;
    makeDatabases(dir.path(), book, pelk, vyk);
    TimingHost host;
    funddata::ImportEngine engine(pelk, vyk, host, {});
    int found = 0;
    engine.setImporter(funddata::ftAcctPosition, [&found, book](funddata::ImportEngine &e) {
        // Accounts spread over the whole book, so that a large book is really searched.
        const int n = (e.SequenceNo * 7919) % book;
        if (e.FindHolding(account(n), "12345678x", "0000001"))
            ++found;
        return funddata::RecordOutcome::Imported;
    });
    host.clock.start();
    engine.ImportFiles({{"B0001", 1, "0000001"}});
    RunResult r;
    const qint64 total = host.clock.nsecsElapsed();
    r.seconds = total / 1e9;
    r.firstTenth = host.firstTenth / 1e9;
    r.lastTenth = (total - host.lastTenthStart) / 1e9;
    r.complete = found == kRecords && host.errors.isEmpty()
                 && vyk.scalar("SELECT COUNT(*) FROM vykdata WHERE ImportDate IS NULL").toInt() == 0;
    return r;
}

// The importer's look-ups alone, with the same statement, on a book of `book` holdings.
double rawLookupSeconds(int book)
{
    QTemporaryDir dir;
    db::Database pelk, vyk;
    makeDatabases(dir.path(), book, pelk, vyk);
    db::Query q(pelk, QStringLiteral("SELECT * FROM STOCK WHERE Number = :Number AND +CUSIP = :Cusip COLLATE NOCASE "
                                     "AND +FundCode = :FundCode COLLATE NOCASE LIMIT 1"));
    int found = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= kRecords; ++i) {
        q.close();
        q.setParam(QStringLiteral("Number"), account((i * 7919) % book));
        q.setParam(QStringLiteral("Cusip"), QStringLiteral("12345678x"));
        q.setParam(QStringLiteral("FundCode"), QStringLiteral("0000001"));
        q.open();
        found += q.isEmpty() ? 0 : 1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    return found == kRecords ? seconds : -1;
}

double rawMarkSeconds(int batch)
{
    QTemporaryDir dir;
    db::Database pelk, vyk;
    makeDatabases(dir.path(), 1, pelk, vyk);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRecords; i += batch) {
        db::Transaction tx(vyk);
        for (int k = i; k < std::min(kRecords, i + batch); ++k)
            vyk.execute("UPDATE vykdata SET ImportDate = :D, ImportTime = :T WHERE FileName = 'B0001' "
                        "AND FileType = 1 AND ReqNo = '0000001' AND SequenceNo = :N",
                        {{"D", "2024-02-01"}, {"T", "10:00:00"}, {"N", k + 1}});
        tx.commit();
    }
    return clock.nsecsElapsed() / 1e9;
}

void BM_ImportHundredThousandRecords(benchmark::State &state)
{
    for (auto _ : state) {
        const double raw = rawMarkSeconds(200);
        const RunResult small = importOnce(1'000);
        const RunResult large = importOnce(100'000);
        const double lookupSmall = rawLookupSeconds(1'000);
        const double lookupLarge = rawLookupSeconds(100'000);
        if (!small.complete || !large.complete || lookupSmall < 0 || lookupLarge < 0)
            state.SkipWithError("not every record was imported");
        state.counters["raw_mark_us_per_record"] = raw * 1e6 / kRecords;
        state.counters["engine_us_per_record_book_1k"] = small.seconds * 1e6 / kRecords;
        state.counters["engine_us_per_record_book_100k"] = large.seconds * 1e6 / kRecords;
        state.counters["slowdown_vs_raw_mark"] = small.seconds / raw;
        state.counters["book_100k_vs_1k"] = large.seconds / small.seconds;
        state.counters["lookup_alone_us_book_1k"] = lookupSmall * 1e6 / kRecords;
        state.counters["lookup_alone_us_book_100k"] = lookupLarge * 1e6 / kRecords;
        state.counters["engine_less_lookup_100k_vs_1k"] = (large.seconds - lookupLarge) / (small.seconds - lookupSmall);
        state.counters["last_tenth_vs_first"] = large.lastTenth / large.firstTenth;
    }
}
BENCHMARK(BM_ImportHundredThousandRecords)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
