// Finding persons among 200,000 (150,000 clients and 50,000 dependents, all in LCLIENT), and
// client numbers taken by two processes at once.
//
// Searches: the sound-alike search by name and by company (CLIENT then DEPEND on their code
// indexes) and the client picker's quick search over the persons of LCLIENT in name order. Goal:
// each search answers in under 20 ms. The reference in the same run is the engine's own query of
// the same sound-alike rows through its C interface, so the ratio shows what the program adds.
//
// Client numbers: this program runs a second copy of itself; both take 1,000 numbers with
// GetNextClientID at the same time. No number may be given twice and none skipped.
//
// The client screen in name order: what its opening reads of CLIENT (the first row, a few rows
// on, a find by name and the last row) in a file made by this program, whose ByName index ignores
// letter case; in an older file whose index minds case, opened read-only, where the screen asks
// for the order by fields; and in that older file after its first opening with write access has
// made its indexes anew (goal: within 2x of the new file). The reference is the engine's own
// queries of the same rows in name order.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <random>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "clients/personkeys.h"
#include "clients/personsearch.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/indexupdate.h"

namespace {

constexpr int kClients = 150'000;
constexpr int kDependents = 50'000;
constexpr int kNumbersPerProcess = 1000;
constexpr double kGoalMs = 20.0;
const char *const kReference = "engine's own query of the name search's rows (reference)";

const char *const kSyllables[] = {"sm", "ith", "jo", "nes", "ba", "ker", "mil", "ler", "wil", "son", "da", "vis",
                                  "gar", "cia", "ro", "dri", "guez", "mar", "tin", "lee", "an", "der", "tay", "lor",
                                  "tho", "mas", "her", "nan", "dez", "moo", "re", "kow", "al", "ski", "o", "brien"};
const char *const kFirstNames[] = {"James", "Mary", "John", "Patricia", "Robert", "Jennifer", "Michael", "Linda",
                                   "William", "Elizabeth", "David", "Barbara", "Richard", "Susan", "Joseph", "Jessica"};
const char *const kCompanyWords[] = {"Acme", "Global", "United", "First", "Pacific", "Summit", "Pioneer", "Liberty",
                                     "Heritage", "Keystone", "Atlas", "Beacon", "Crown", "Delta", "Eagle", "Frontier"};

QString capitalised(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// A file of persons, made once for every benchmark of the run.
class PersonFile
{
public:
    static PersonFile &instance()
    {
        static PersonFile file;
        return file;
    }
    QString path() const { return m_dir.filePath("persons.abs"); }
    db::Database &db() { return m_db; }

private:
    PersonFile()
    {
        QElapsedTimer timer;
        timer.start();
        m_db.create(path(), 8192);
        for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
            m_db.createTable(t);
        m_db.execute(schema::clientIdSeedSql());
        std::mt19937 random(20240601);
        auto pick = [&random](auto &list) { return QString::fromLatin1(list[random() % std::size(list)]); };
        auto surname = [&] {
            QString s = pick(kSyllables) + pick(kSyllables);
            if (random() % 3 == 0)
                s += pick(kSyllables);
            return capitalised(s);
        };
        const QString insert = QStringLiteral(
            "INSERT INTO %1 (ClientID, DependentID, LastName, FirstName, MI, Company, NameMetaCode, CompanyMetaCode, "
            "SearchName, PreferredPhone, SSN, City, State) VALUES (:c, :d, :last, :first, :mi, :company, :nameCode, "
            ":companyCode, :search, :phone, :ssn, 'Springfield', 'IL')");
        db::Transaction tx(m_db);
        auto add = [&](const QString &table, int client, int dependent) {
            const QString last = surname();
            const QString first = pick(kFirstNames);
            const QString mi(QChar('A' + int(random() % 26)));
            const QString company = random() % 4 == 0 ? pick(kCompanyWords) + QLatin1Char(' ') + pick(kCompanyWords) : QString();
            m_db.execute(insert.arg(table), {{"c", client},
                                             {"d", dependent},
                                             {"last", last},
                                             {"first", first},
                                             {"mi", mi},
                                             {"company", company},
                                             {"nameCode", SoundexCode(last)},
                                             {"companyCode", SoundexCode(company)},
                                             {"search", last + ' ' + first + ' ' + mi},
                                             {"phone", QStringLiteral("555-%1").arg(random() % 10000, 4, 10, QLatin1Char('0'))},
                                             {"ssn", QStringLiteral("%1-%2-%3").arg(random() % 900 + 100).arg(random() % 90 + 10).arg(random() % 9000 + 1000)}});
        };
        for (int c = 1; c <= kClients; ++c)
            add(QStringLiteral("CLIENT"), c, 0);
        for (int i = 0; i < kDependents; ++i)
            add(QStringLiteral("DEPEND"), 1 + i * (kClients / kDependents), 1);
        // The linear table holds every person, as the rebuild makes it.
        const QString columns = QStringLiteral("ClientID, DependentID, LastName, FirstName, MI, Company, NameMetaCode, "
                                               "CompanyMetaCode, SearchName, PreferredPhone, SSN, City, State");
        m_db.execute(QStringLiteral("INSERT INTO LCLIENT (%1) SELECT %1 FROM CLIENT").arg(columns));
        m_db.execute(QStringLiteral("INSERT INTO LCLIENT (%1) SELECT %1 FROM DEPEND").arg(columns));
        m_db.execute("UPDATE CLIENTID SET LastClientID = :n", {{"n", kClients}});
        tx.commit();
        std::printf("made %d persons in %.1f s\n", kClients + kDependents, double(timer.elapsed()) / 1000.0);
    }

    QTemporaryDir m_dir;
    db::Database m_db;
};

// The last time of each search, printed once all benchmarks have run.
std::map<std::string, double> &lastTimes()
{
    static std::map<std::string, double> times;
    return times;
}

void timeSearches(benchmark::State &state, const std::function<size_t()> &search, const char *what)
{
    size_t found = 0;
    qint64 nanos = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        found = search();
        nanos += t.nsecsElapsed();
        ++runs;
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows_found"] = double(found);
    state.counters["ms_per_search"] = double(nanos) / 1e6 / double(std::max<qint64>(runs, 1));
    lastTimes()[what] = state.counters["ms_per_search"];
}

void BM_SoundexSearchByName(benchmark::State &state)
{
    db::Database &db = PersonFile::instance().db();
    timeSearches(state, [&] { return SoundexSearch(db, QStringLiteral("Smyth"), SoundexSearchBy::Name).size(); },
                 "sound-alike search by name");
}
BENCHMARK(BM_SoundexSearchByName)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoundexSearchByCompany(benchmark::State &state)
{
    db::Database &db = PersonFile::instance().db();
    timeSearches(state, [&] { return SoundexSearch(db, QStringLiteral("Pacific Summit"), SoundexSearchBy::Company).size(); },
                 "sound-alike search by company");
}
BENCHMARK(BM_SoundexSearchByCompany)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same rows of both tables read through the engine's C interface.
void BM_SoundexReferenceRawQuery(benchmark::State &state)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(QFile::encodeName(PersonFile::instance().path()).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const std::string code = SoundexCode(QStringLiteral("Smyth")).toStdString();
    timeSearches(
        state,
        [&] {
            size_t rows = 0;
            for (const char *sql : {"SELECT LastName, FirstName, MI, ClientID, DependentID FROM CLIENT WHERE NameMetaCode = ?",
                                    "SELECT LastName, FirstName, MI, ClientID, DependentID FROM DEPEND WHERE NameMetaCode = ?"}) {
                sqlite3_stmt *st = nullptr;
                sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
                sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_STATIC);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
                    ++rows;
                }
                sqlite3_finalize(st);
            }
            return rows;
        },
        kReference);
    sqlite3_close(h);
}
BENCHMARK(BM_SoundexReferenceRawQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picker's list of every person in name order: made once when the picker opens.
void BM_LookupListLoad(benchmark::State &state)
{
    db::Database &db = PersonFile::instance().db();
    ClientLookupList list;
    for (auto _ : state) {
        list.load(db, LookupOrder::Name);
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["persons"] = list.size();
}
BENCHMARK(BM_LookupListLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Each letter typed into the picker's search box: the first person whose name starts so. The
// texts run from a hit near the top to one that matches nothing (the whole list is read).
void BM_LookupQuickSearch(benchmark::State &state)
{
    db::Database &db = PersonFile::instance().db();
    static ClientLookupList list;
    if (list.size() == 0)
        list.load(db, LookupOrder::Name);
    const QStringList typed = {"s", "sm", "smi", "smith", "smithjo", "w", "wil", "zzz"};
    int next = 0;
    timeSearches(state, [&] { return size_t(std::max(0, list.find(typed[next++ % typed.size()]))); },
                 "picker quick search by name");
}
BENCHMARK(BM_LookupQuickSearch)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- the client screen's name order -------------------------------------------------------

// A copy of the person file whose person name indexes mind letter case, as in a file made before
// the indexes ignored it. As made, it is opened read-only (its indexes stay); after its first
// opening with write access, as the program opens its client-data file, the indexes are made anew.
class OlderPersonFile
{
public:
    static OlderPersonFile &asMade()
    {
        static OlderPersonFile file(false);
        return file;
    }
    static OlderPersonFile &afterFirstOpen()
    {
        static OlderPersonFile file(true);
        return file;
    }
    db::Database &db() { return m_db; }
    double firstOpenMs() const { return m_firstOpenMs; }

private:
    explicit OlderPersonFile(bool openForWriting)
    {
        PersonFile &current = PersonFile::instance();
        const QString path = m_dir.filePath("older.abs");
        if (!QFile::copy(current.path(), path))
            throw db::Error(QStringLiteral("cannot copy the person file"));
        {
            db::Database older;
            older.open(path);
            for (const char *table : {"CLIENT", "DEPEND"}) {
                older.execute(QStringLiteral(R"(DROP INDEX "%1.ByName")").arg(table));
                older.execute(QStringLiteral(R"(CREATE INDEX "%1.ByName" ON "%1" ("LastName", "FirstName", "MI"))").arg(table));
            }
        }
        QElapsedTimer timer;
        timer.start();
        if (openForWriting) {
            m_db.open(path);
            schema::updateOutdatedIndexes(m_db, schema::DatabaseId::ClientData);
        } else {
            m_db.open(path, QString(), 0, db::Database::Access::ReadOnly);
        }
        m_firstOpenMs = double(timer.nsecsElapsed()) / 1e6;
    }

    QTemporaryDir m_dir;
    db::Database m_db;
    double m_firstOpenMs = 0;
};

std::map<std::string, double> &nameOrderTimes()
{
    static std::map<std::string, double> times;
    return times;
}
const char *const kNameOrderNew = "client screen in name order, file made by this program";
const char *const kNameOrderOlder = "client screen in name order, older file opened read-only (index minds case)";
const char *const kNameOrderUpdated = "client screen in name order, older file after its first open";
const char *const kNameOrderReference = "engine's own queries of the same rows in name order (reference)";

// As the client screen decides: the name index when it ignores letter case, else the order by
// fields.
bool nameIndexIgnoresCase(db::Database &db)
{
    for (const db::IndexInfo &index : db.indexes(QStringLiteral("CLIENT")))
        if (index.name == QLatin1String("ByName"))
            return !index.caseInsensitive.isEmpty() && !index.caseInsensitive.contains(false);
    return false;
}

// What the screen does in name order.
void openInNameOrder(benchmark::State &state, db::Database &db, const char *what)
{
    const bool indexIgnoresCase = nameIndexIgnoresCase(db);
    qint64 nanos = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        db::Table clients(db, QStringLiteral("CLIENT"));
        if (indexIgnoresCase)
            clients.setIndexName(QStringLiteral("ByName"));
        else
            clients.sortBy({{QStringLiteral("LastName"), false, true},
                            {QStringLiteral("FirstName"), false, true},
                            {QStringLiteral("MI"), false, true}});
        clients.open();
        clients.first();
        for (int i = 0; i < 20; ++i)
            clients.next();
        clients.findNearest({QStringLiteral("Smi")});
        clients.last();
        benchmark::DoNotOptimize(clients.field(QStringLiteral("ClientID")).asInteger());
        nanos += t.nsecsElapsed();
        ++runs;
    }
    nameOrderTimes()[what] = double(nanos) / 1e6 / double(std::max<qint64>(runs, 1));
    state.counters["ms_per_opening"] = nameOrderTimes()[what];
}

void BM_NameOrderNewFile(benchmark::State &state)
{
    openInNameOrder(state, PersonFile::instance().db(), kNameOrderNew);
}
BENCHMARK(BM_NameOrderNewFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NameOrderOlderFile(benchmark::State &state)
{
    openInNameOrder(state, OlderPersonFile::asMade().db(), kNameOrderOlder);
}
BENCHMARK(BM_NameOrderOlderFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NameOrderOlderFileAfterFirstOpen(benchmark::State &state)
{
    openInNameOrder(state, OlderPersonFile::afterFirstOpen().db(), kNameOrderUpdated);
    state.counters["first_open_ms"] = OlderPersonFile::afterFirstOpen().firstOpenMs();
}
BENCHMARK(BM_NameOrderOlderFileAfterFirstOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NameOrderReferenceRawQuery(benchmark::State &state)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(PersonFile::instance().path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    qint64 nanos = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The same reads: the first rows, the nearest row of a name, the last row.
        const char *const reads[] = {
            "SELECT * FROM CLIENT ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, MI COLLATE NOCASE, "
            "rowid LIMIT 21",
            "SELECT * FROM CLIENT WHERE LastName >= 'Smi' COLLATE NOCASE ORDER BY LastName COLLATE NOCASE, "
            "FirstName COLLATE NOCASE, MI COLLATE NOCASE, rowid LIMIT 1",
            "SELECT * FROM CLIENT ORDER BY LastName COLLATE NOCASE DESC, FirstName COLLATE NOCASE DESC, "
            "MI COLLATE NOCASE DESC, rowid DESC LIMIT 1",
        };
        for (const char *sql : reads) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(raw, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
            sqlite3_finalize(st);
        }
        nanos += t.nsecsElapsed();
        ++runs;
    }
    sqlite3_close(raw);
    nameOrderTimes()[kNameOrderReference] = double(nanos) / 1e6 / double(std::max<qint64>(runs, 1));
}
BENCHMARK(BM_NameOrderReferenceRawQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- client numbers from two processes ------------------------------------------------------

QList<int> takeNumbers(const QString &file, int count)
{
    db::Database d;
    d.open(file);
    QList<int> taken;
    for (int i = 0; i < count; ++i)
        taken << GetNextClientID(d);
    return taken;
}

void BM_ClientNumbersTwoProcesses(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString file = dir.filePath("numbers.abs");
        {
            db::Database d;
            d.create(file, 8192);
            d.createTable(*schema::findTable(schema::DatabaseId::ClientData, "CLIENTID"));
            d.execute(schema::clientIdSeedSql());
        }
        QElapsedTimer timer;
        timer.start();
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(),
                    {"--take-client-numbers", file, QString::number(kNumbersPerProcess)});
        other.waitForStarted();
        QList<int> all = takeNumbers(file, kNumbersPerProcess);
        other.waitForFinished(-1);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        for (const QByteArray &line : other.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                all << line.toInt();
        std::sort(all.begin(), all.end());
        const bool unique = std::adjacent_find(all.begin(), all.end()) == all.end();
        const bool complete = all.size() == 2 * kNumbersPerProcess && all.first() == 1 && all.last() == 2 * kNumbersPerProcess;
        if (other.exitCode() != 0 || !unique || !complete)
            state.SkipWithError("a number was given twice, skipped, or the second process failed");
        state.counters["numbers_per_s"] = double(all.size()) / seconds;
        std::printf("two processes took %lld client numbers in %.2f s: %s\n", qlonglong(all.size()), seconds,
                    unique && complete ? "each number once, none skipped" : "NUMBERS GIVEN TWICE OR SKIPPED");
    }
}
BENCHMARK(BM_ClientNumbersTwoProcesses)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The second process of the client-number benchmark.
    if (argc == 4 && std::strcmp(argv[1], "--take-client-numbers") == 0) {
        try {
            for (int n : takeNumbers(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3])))
                std::printf("%d\n", n);
        } catch (const db::Error &e) {
            std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double reference = lastTimes().count(kReference) ? lastTimes()[kReference] : 0;
    for (const auto &[what, ms] : lastTimes()) {
        if (what == kReference) {
            std::printf("%s: %.2f ms\n", what.c_str(), ms);
            continue;
        }
        std::printf("%s: %.2f ms per search (goal: under %.0f ms) %s", what.c_str(), ms, kGoalMs,
                    ms < kGoalMs ? "met" : "MISSED");
        if (what == "sound-alike search by name" && reference > 0)
            std::printf(", %.2fx the reference", ms / reference);
        std::printf("\n");
    }
    auto &order = nameOrderTimes();
    if (order.count(kNameOrderNew) && order.count(kNameOrderOlder) && order.count(kNameOrderReference)) {
        const double raw = order[kNameOrderReference];
        std::printf("%s: %.3f ms\n", kNameOrderReference, raw);
        for (const char *what : {kNameOrderNew, kNameOrderOlder, kNameOrderUpdated})
            if (order.count(what))
                std::printf("%s: %.2f ms per opening, %.1fx the reference\n", what, order[what],
                            raw > 0 ? order[what] / raw : 0.0);
        std::printf("the case-insensitive name index opens the screen %.1fx faster than the order by fields\n",
                    order[kNameOrderNew] > 0 ? order[kNameOrderOlder] / order[kNameOrderNew] : 0.0);
    }
    if (order.count(kNameOrderNew) && order.count(kNameOrderUpdated) && order[kNameOrderUpdated] > 0) {
        const double ratio = order[kNameOrderNew] / order[kNameOrderUpdated];
        std::printf("older file after its first open (indexes made anew in %.0f ms) / new file, name order: "
                    "ratio %.2f (new file time / older file time; goal: within 2x, %s)\n",
                    OlderPersonFile::afterFirstOpen().firstOpenMs(), ratio, ratio >= 0.5 ? "met" : "NOT MET");
    }
    return 0;
}
