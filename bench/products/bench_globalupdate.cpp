// A global price update over 100,000 holdings of one company and product type, each with three
// transactions (one of them a distribution paid out, which the share total leaves out), in a book
// that holds as many holdings of other companies. Goal: within 3x of the reference measured in the
// same run, the engine's own UPDATE of the same rows through its C interface: one statement that
// sets the price, its date, the value from the summed shares of each holding's counted transactions
// and the value date, in one transaction. The ratio shows what the program adds: the rows read
// through the dataset layer, the share total of the product rules per holding, money as Currency,
// the progress calls between holdings and the history row.

#include <cstdio>
#include <map>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "products/core/globalupdate.h"
#include "shell/schema/catalogue.h"

namespace {

constexpr int kHoldings = 100'000;
constexpr double kGoalRatio = 3.0;

class BookFile
{
public:
    static BookFile &instance()
    {
        static BookFile file;
        return file;
    }
    db::Database &db() { return m_db; }

private:
    BookFile()
    {
        QElapsedTimer timer;
        timer.start();
        m_db.create(m_dir.filePath(QStringLiteral("book.abs")), 8192);
        for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
            m_db.createTable(t);
        db::Transaction tx(m_db);
        for (int c = 1; c <= 2 * kHoldings; ++c) {
            // Every other holding belongs to the company the update is for.
            const bool ours = c % 2 == 0;
            m_db.execute("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, Company, ProductType, Status, "
                         "CurrentPrice, CurrentValue, AsOf) VALUES (:c, 0, 1, :n, :co, 'Mutual Fund', 'A', 10, 0, "
                         "'2026-01-31')",
                         {{"c", c}, {"n", QStringLiteral("S-%1").arg(c)}, {"co", ours ? "Acme Funds" : "Zenith Funds"}});
            for (int d = 0; d < 3; ++d)
                m_db.execute("INSERT INTO SDEPOSIT (ClientID, DependentID, SequenceNo, DepositDate, UniqueID, Shares, "
                             "InitialContribution, Declared, RID, RICG) VALUES (:c, 0, 1, :d, :u, :sh, 100, :dec, 0, 0)",
                             {{"c", c}, {"d", QStringLiteral("2025-0%1-01").arg(d + 1)}, {"u", d + 1},
                              {"sh", 10.25 + d}, {"dec", d == 2 ? 1 : 0}});
        }
        tx.commit();
        std::printf("made %d holdings with their transactions in %.1f s\n", 2 * kHoldings, double(timer.elapsed()) / 1000.0);
    }

    QTemporaryDir m_dir;
    db::Database m_db;
};

std::map<std::string, double> &lastTimes()
{
    static std::map<std::string, double> times;
    return times;
}
const char *const kUpdate = "global price update of 100,000 holdings";
const char *const kReference = "engine's own UPDATE of the same rows (reference)";

void BM_GlobalPriceUpdate(benchmark::State &state)
{
    db::Database &db = BookFile::instance().db();
    QElapsedTimer timer;
    double total = 0;
    int runs = 0;
    qint64 updated = 0;
    double price = 11;
    for (auto _ : state) {
        price += 0.01;
        timer.start();
        const products::GlobalRunResult r = products::UpdateStockPrices(
            db, {QStringLiteral("Acme Funds"), QStringLiteral("Mutual Fund")}, price, QDate(2026, 3, 10),
            QTime(9, 0).addSecs(runs), [](qint64, qint64) { return true; });
        total += double(timer.nsecsElapsed()) / 1e6;
        updated = r.Updated;
        ++runs;
    }
    if (updated != kHoldings)
        state.SkipWithError("not every holding was updated");
    lastTimes()[kUpdate] = total / runs;
}
BENCHMARK(BM_GlobalPriceUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Reference(benchmark::State &state)
{
    sqlite3 *handle = BookFile::instance().db().handle();
    const char *sql =
        "UPDATE STOCK SET CurrentPrice = ?1, CPAsOf = ?2, "
        "CurrentValue = round(?1 * (SELECT total(Shares) FROM SDEPOSIT d WHERE d.ClientID = STOCK.ClientID AND "
        "d.DependentID = STOCK.DependentID AND d.SequenceNo = STOCK.SequenceNo AND "
        "(IFNULL(d.Declared, 0) = 0 OR d.RID = 1 OR d.RICG = 1)), 4), "
        "AsOf = CASE WHEN AsOf IS NULL OR AsOf < ?2 THEN ?2 ELSE AsOf END "
        "WHERE Company = ?3 AND ProductType = ?4";
    QElapsedTimer timer;
    double total = 0;
    int runs = 0;
    double price = 12;
    for (auto _ : state) {
        price += 0.01;
        timer.start();
        sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(handle, sql, -1, &st, nullptr);
        sqlite3_bind_double(st, 1, price);
        sqlite3_bind_text(st, 2, "2026-03-10", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, "Acme Funds", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, "Mutual Fund", -1, SQLITE_STATIC);
        sqlite3_step(st);
        const int changed = sqlite3_changes(handle);
        sqlite3_finalize(st);
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
        if (changed != kHoldings)
            state.SkipWithError("the reference did not change every holding");
    }
    lastTimes()[kReference] = total / runs;
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto &times = lastTimes();
    if (times.count(kUpdate) && times.count(kReference) && times[kReference] > 0) {
        const double ratio = times[kUpdate] / times[kReference];
        std::printf("%s: %.1f ms, %.2fx the reference (%.1f ms; goal: within %.0fx) %s\n", kUpdate, times[kUpdate], ratio,
                    times[kReference], kGoalRatio, ratio <= kGoalRatio ? "met" : "MISSED");
    }
    return 0;
}
