// Building the Product Control Center's list for one person who holds 2,000 products, in a book of
// 200,000 persons whose other products share the tables. The person holds every kind: stocks and
// funds with their transactions, variable annuities and variable life policies with sub-accounts and
// transactions, annuities with deposits, policies, other assets and agent appointments. Goal: the
// list is built in under 50 ms. The reference in the same run is the engine's own reading of the
// same rows (the product rows and their detail rows, by the same conditions) through its C
// interface, so the ratio shows what the program adds: the totals, the texts and the formats.

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// This must stand before the SQLCipher header, which declares its keying functions only when the
// macro is set.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "products/core/productlistbuilder.h"
#include "shell/schema/catalogue.h"

namespace {

constexpr int kPersons = 200'000;
// Must lie between 1 and kPersons, so that the client also gets one of the LCLIENT rows the book
// is filled with.
constexpr int kPerson = 4242; // the client whose list is built
constexpr double kGoalMs = 50.0;

// The person's 2,000 products by kind.
constexpr int kStocks = 600, kVanns = 300, kVlifes = 200, kAnnuities = 400, kPolicies = 300, kAssets = 100,
              kAgentApps = 100;
// BM_BuildProductList compares the list's length with a literal 2000, so a change to the counts of
// one kind must be balanced by another, or both places changed.
static_assert(kStocks + kVanns + kVlifes + kAnnuities + kPolicies + kAssets + kAgentApps == 2000);
// Every tenth other person holds a few products too.
constexpr int kOtherHolders = kPersons / 10;

// The test book, held open in one connection that both benchmarks share. The reference therefore
// reads the same file through the same page cache as the list builder, and the ratio between them
// is not distorted by a second, colder connection.
class BookFile
{
public:
    // The book is made on the first call, by whichever benchmark runs first. Both call this ahead
    // of their timed loops, so the filling never counts in a measured time.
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
        // A fixed seed gives the same amounts on each run, as the standard prescribes the
        // generator's sequence. This keeps times comparable between runs.
        std::mt19937 random(20261217);
        // One transaction spans all the inserts. Without it SQLite would commit each of several
        // hundred thousand statements by itself, and making the book would take far longer.
        db::Transaction tx(m_db);
        for (int c = 1; c <= kPersons; ++c)
            m_db.execute(QStringLiteral("INSERT INTO LCLIENT (ClientID, DependentID, SearchName, LastName) "
                                        "VALUES (:c, 0, :n, :n)"),
                         {{"c", c}, {"n", QStringLiteral("Person %1").arg(c, 6, 10, QLatin1Char('0'))}});
        auto holder = [&](int client, int scale) { addProducts(client, scale, random); };
        // The measured person comes first and so draws the first random amounts; changing
        // kOtherHolders leaves that person's data as it was.
        holder(kPerson, 1);
        // Holders are spread over the book in steps of 10 with an offset of 0 to 6: i = 1 gives
        // client 12, i = 6 gives 67, i = 7 gives 71. The offset stays below the step, so no client
        // comes up twice, and the highest, 199,991, is still within kPersons.
        for (int i = 0; i < kOtherHolders; ++i)
            holder(1 + i * (kPersons / kOtherHolders) + (i % 7), 0);
        tx.commit();
        std::printf("made %d persons and their products in %.1f s\n", kPersons, double(timer.elapsed()) / 1000.0);
    }

    // scale 1: the 2,000 products of the person; 0: one product of a few kinds.
    void addProducts(int client, int scale, std::mt19937 &random)
    {
        // Keeps the measured person at exactly 2,000 products should the spread land on that
        // client. With 4242 it does not (i = 423 gives 4234, i = 424 gives 4245), but another
        // kPerson could be hit and would get sequence number 1 a second time.
        if (client == kPerson && scale == 0)
            return;
        // With scale 0 each loop below runs once, which gives the holder one product in each of
        // the seven product tables, with its detail rows.
        auto n = [&](int count) { return scale ? count : 1; };
        // The client number is part of the text, as in S-4242-17, so a product number is not
        // repeated between clients. The sub-account and transaction rows below depend on that.
        auto number = [&](const char *prefix, int seq) {
            return QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix)).arg(client).arg(seq);
        };
        // An amount from 0.00 to 99,999.99 in whole cents.
        auto money = [&] { return double(random() % 10'000'000) / 100.0; };
        for (int s = 1; s <= n(kStocks); ++s) {
            m_db.execute("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, Company, ProductType, Status, "
                         "IRAType, CUSIP, FundCode, QSymbol, CurrentPrice, CurrentValue, TxDate, AsOf) VALUES (:c, 0, "
                         ":s, :n, 'Vanguard', 'Mutual Fund', 'A', '4', '922908363', '0040', 'VFIAX', :p, :v, "
                         "'2020-01-15', '2024-06-30')",
                         {{"c", client}, {"s", s}, {"n", number("S", s)}, {"p", 12.3456}, {"v", money()}});
            // Three transactions per holding with 10.5, 11.5 and 12.5 shares. UniqueID leaves ten
            // places per holding, so s = 5 gives 50, 51 and 52; more than ten transactions would
            // run into the next holding's numbers. The last one is marked Declared, while RID is 1
            // on all three.
            for (int d = 0; d < 3; ++d)
                m_db.execute("INSERT INTO SDEPOSIT (ClientID, DependentID, SequenceNo, DepositDate, UniqueID, Shares, "
                             "InitialContribution, Declared, RID, RICG) VALUES (:c, 0, :s, :d, :u, :sh, :a, :dec, 1, 0)",
                             {{"c", client}, {"s", s}, {"d", QStringLiteral("2021-0%1-01").arg(d + 1)},
                              {"u", s * 10 + d}, {"sh", 10.5 + d}, {"a", money()}, {"dec", d == 2 ? 1 : 0}});
        }
        // Both kinds have the same layout: a main table, and two more whose names add SA and TX.
        // One loop fills them all, putting the table name into the SQL text because SQL cannot
        // bind a name as a parameter.
        for (const char *table : {"VANN", "VLIFE"}) {
            const bool annuity = QLatin1String(table) == QLatin1String("VANN");
            for (int s = 1; s <= n(annuity ? kVanns : kVlifes); ++s) {
                // Kept for the rows below: sub-accounts and transactions carry no ClientID and are
                // tied to their contract by this number alone.
                const QString num = number(table, s);
                m_db.execute(QStringLiteral("INSERT INTO %1 (ClientID, DependentID, SequenceNo, Number, Company, "
                                            "ProductType, Status) VALUES (:c, 0, :s, :n, 'Jackson', 'Variable', 'A')")
                                 .arg(QLatin1String(table)),
                             {{"c", client}, {"s", s}, {"n", num}});
                // Two sub-accounts per contract, each with two transactions. UniqueID runs on
                // across both: s = 3 gives 30 and 31 for FUND0, 32 and 33 for FUND1. For the
                // measured person's 500 contracts that makes 1,000 sub-account and 2,000
                // transaction rows.
                for (int f = 0; f < 2; ++f) {
                    m_db.execute(QStringLiteral("INSERT INTO %1SA (Number, CUSIP, FundCode, CurrentValue, UnitBalance, "
                                                "AsOf) VALUES (:n, :cusip, '1', :v, 12.5, '2024-05-31')")
                                     .arg(QLatin1String(table)),
                                 {{"n", num}, {"cusip", QStringLiteral("FUND%1").arg(f)}, {"v", money()}});
                    for (int t = 0; t < 2; ++t)
                        m_db.execute(QStringLiteral("INSERT INTO %1TX (Number, CUSIP, FundCode, TxDate, UniqueID, "
                                                    "Amount, Units) VALUES (:n, :cusip, '1', :d, :u, :a, 4.25)")
                                         .arg(QLatin1String(table)),
                                     {{"n", num}, {"cusip", QStringLiteral("FUND%1").arg(f)},
                                      {"d", QStringLiteral("2022-0%1-01").arg(t + 1)}, {"u", s * 10 + f * 2 + t},
                                      {"a", money()}});
                }
            }
        }
        for (int s = 1; s <= n(kAnnuities); ++s) {
            // SubType alternates with the sequence number, "0" for odd and "1" for even, so the
            // person's 400 annuities split evenly between the two.
            m_db.execute("INSERT INTO ANNUITY (ClientID, DependentID, SequenceNo, SubType, Number, Company, Status, "
                         "IRAType, CurrentRate, CurrentValue, TxDate, AsOf) VALUES (:c, 0, :s, :t, :n, 'Allianz', 'A', "
                         "'1', 3.25, :v, '2017-09-09', '2024-01-31')",
                         {{"c", client}, {"s", s}, {"t", s % 2 ? "0" : "1"}, {"n", number("A", s)}, {"v", money()}});
            for (int d = 0; d < 2; ++d)
                m_db.execute("INSERT INTO ADEPOSIT (ClientID, DependentID, SequenceNo, DepositDate, UniqueID, Amount) "
                             "VALUES (:c, 0, :s, :d, :u, :a)",
                             {{"c", client}, {"s", s}, {"d", QStringLiteral("2018-0%1-01").arg(d + 1)},
                              {"u", s * 10 + d}, {"a", money()}});
        }
        // Policies, and the assets and appointments after them, have no detail rows; the list
        // needs only their own row.
        for (int s = 1; s <= n(kPolicies); ++s)
            m_db.execute("INSERT INTO POLICY (ClientID, DependentID, SequenceNo, Number, Company, ProductType, Status, "
                         "IssueDate, CurrentValue, AsOf) VALUES (:c, 0, :s, :n, 'Acme Life', 'Whole Life', 'A', "
                         "'2015-02-03', :v, '2023-12-31')",
                         {{"c", client}, {"s", s}, {"n", number("P", s)}, {"v", money()}});
        for (int s = 1; s <= n(kAssets); ++s)
            m_db.execute("INSERT INTO OASSETS (ClientID, DependentID, SequenceNo, Number, Ownership, AssetType, Status, "
                         "DateAcquired, CurrentValue, AsOf) VALUES (:c, 0, :s, :n, 'Joint', 'Home', 'A', '2010-05-05', "
                         ":v, '2024-03-01')",
                         {{"c", client}, {"s", s}, {"n", number("H", s)}, {"v", money()}});
        for (int s = 1; s <= n(kAgentApps); ++s)
            m_db.execute("INSERT INTO AGENTAPP (ClientID, DependentID, SequenceNo, Number, LicenseState, Company, "
                         "ProductType, Status, LicenseDate) VALUES (:c, 0, :s, :n, 'TX', 'Acme Life', 'Life', 'A', "
                         "'2012-08-01')",
                         {{"c", client}, {"s", s}, {"n", number("AA", s)}});
    }

    // The directory is declared before the database, so it is destroyed after it: the file is
    // closed before its directory is removed.
    QTemporaryDir m_dir;
    db::Database m_db;
};

// Carries the mean times in milliseconds from the benchmarks to main, which prints the comparison
// once both have run.
std::map<std::string, double> &lastTimes()
{
    static std::map<std::string, double> times;
    return times;
}
// These texts are the keys of lastTimes, and main prints this one as the label of its result line.
const char *const kList = "building the list of a person with 2,000 products among 200,000 persons";
const char *const kReference = "engine's own reading of the same rows (reference)";

void BM_BuildProductList(benchmark::State &state)
{
    db::Database &db = BookFile::instance().db();
    size_t rows = 0;
    QElapsedTimer timer;
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        timer.start();
        // Only the length is kept. It is checked after the loop, outside the measured time.
        rows = products::BuildProductList(db, kPerson, 0).size();
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
    }
    // A list with products missing would be built faster, so its time would say nothing about the
    // goal.
    if (rows != 2000)
        state.SkipWithError("the list does not hold 2,000 products");
    lastTimes()[kList] = total / runs;
}
BENCHMARK(BM_BuildProductList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Steps through every row of `sql` for the person, reading each column once.
qint64 readAll(sqlite3 *handle, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &st, nullptr);
    sqlite3_bind_int(st, 1, kPerson);
    sqlite3_bind_int(st, 2, 0);
    // The sum has no meaning; it makes the result depend on each value read. Asking for the byte
    // length also makes SQLite turn numbers into text, so the reference bears some conversion cost
    // too.
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            sum += sqlite3_column_bytes(st, i) + sqlite3_column_int64(st, i);
    sqlite3_finalize(st);
    return sum;
}

void BM_Reference(benchmark::State &state)
{
    sqlite3 *handle = BookFile::instance().db().handle();
    // The parameters are numbered, so the same fragment fits a plain query and a subquery alike,
    // and readAll can bind client and dependent the same way for each statement. Where it ends a
    // subquery, the closing bracket is added after it.
    const char *const person = " WHERE ClientID = ?1 AND DependentID = ?2";
    // The texts are put together before the timer starts. For the measured person the statements
    // return 7,600 rows: 2,000 products and 5,600 detail rows. Nothing is summed or grouped in
    // SQL, so the totals remain work that only the list builder does.
    const std::string statements[] = {
        std::string("SELECT SequenceNo, Shares, InitialContribution, Declared, RID, RICG FROM SDEPOSIT") + person,
        std::string("SELECT SequenceNo, Number, TxDate, Company, ProductType, Status, IRAType, CUSIP, FundCode, "
                    "QSymbol, CurrentPrice, CurrentValue, AsOf FROM STOCK") + person + " ORDER BY SequenceNo",
        std::string("SELECT Number, Units, Amount FROM VANNTX WHERE Number IN (SELECT Number FROM VANN") + person + ")",
        std::string("SELECT Number, CurrentValue, UnitBalance, AsOf FROM VANNSA WHERE Number IN (SELECT Number FROM "
                    "VANN") + person + ") ORDER BY Number, CUSIP, FundCode",
        std::string("SELECT SequenceNo, Number, Company, ProductType, Status, AcctOpen, IRAType FROM VANN") + person
            + " ORDER BY SequenceNo",
        std::string("SELECT Number, Units, Amount FROM VLIFETX WHERE Number IN (SELECT Number FROM VLIFE") + person + ")",
        std::string("SELECT Number, CurrentValue, UnitBalance, AsOf FROM VLIFESA WHERE Number IN (SELECT Number FROM "
                    "VLIFE") + person + ") ORDER BY Number, CUSIP, FundCode",
        std::string("SELECT SequenceNo, Number, Company, ProductType, Status, IssueDate FROM VLIFE") + person
            + " ORDER BY SequenceNo",
        std::string("SELECT SequenceNo, Amount FROM ADEPOSIT") + person,
        std::string("SELECT SequenceNo, SubType, Number, TxDate, Company, ProductType, Status, IRAType, CurrentRate, "
                    "CurrentValue, AsOf FROM ANNUITY") + person + " ORDER BY SequenceNo",
        std::string("SELECT SequenceNo, Number, IssueDate, Company, ProductType, Status, CurrentValue, AsOf FROM "
                    "POLICY") + person + " ORDER BY SequenceNo",
        std::string("SELECT SequenceNo, Number, DateAcquired, Ownership, AssetType, Status, CurrentValue, AsOf FROM "
                    "OASSETS") + person + " ORDER BY SequenceNo",
        std::string("SELECT SequenceNo, Number, LicenseState, LicenseDate, Company, ProductType, Status FROM AGENTAPP")
            + person + " ORDER BY SequenceNo",
    };
    QElapsedTimer timer;
    double total = 0;
    int runs = 0;
    qint64 sink = 0;
    for (auto _ : state) {
        // Each pass prepares, steps and finalizes the statements afresh, so the reference includes
        // SQLite's parsing and planning.
        timer.start();
        for (const std::string &sql : statements)
            sink += readAll(handle, sql.c_str());
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
    }
    // Keeps the compiler from dropping the reads because their sum is not used.
    benchmark::DoNotOptimize(sink);
    lastTimes()[kReference] = total / runs;
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto &times = lastTimes();
    // A benchmark filter on the command line can leave out either benchmark. The key is looked up
    // with count first, since operator[] would insert a time of 0 and report it as a goal met.
    if (times.count(kList)) {
        const double ms = times[kList];
        // The line is left open for the ratio, which is added only when the reference has run too.
        // A missed goal shows in this text alone; the exit code stays 0.
        std::printf("%s: %.2f ms (goal: under %.0f ms) %s", kList, ms, kGoalMs, ms < kGoalMs ? "met" : "MISSED");
        if (times.count(kReference) && times[kReference] > 0)
            std::printf(", %.2fx the reference (%.2f ms)", ms / times[kReference], times[kReference]);
        std::printf("\n");
    }
    return 0;
}
