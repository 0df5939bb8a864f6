// The registration import on a day's new-account file of 100,000 records into a book of 200,000
// persons (160,000 clients with a holding each, 40,000 dependents), through the import engine as
// the download manager runs it: the staged records read, each record's holding or owner found,
// clients, holdings, notes, agents and LCLIENT rows written, every record marked imported.
//
// The file mixes what a day brings: new accounts of unknown owners (new clients), new accounts of
// known clients and dependents (found by tax identifier), registrations of holdings already in the
// book (the owner completed), and known accounts with another fund (a second holding).
//
// Reference, measured in the same run: the same number of records written with plain SQL (one
// client, one holding and one note inserted per record, in transactions of the engine's batch
// size). Growth: the records per second of the last tenth of the file against the first tenth;
// a look-up that scanned the book or the rows the import adds would make the last tenth slower.

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "funddata/funddatafile.h"
#include "funddata/importengine.h"
#include "funddata/registrationimport.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/funddata/funddatabuilder.h"

namespace {

// PELK_IMPORT_RECORDS sets another size for a quick look; the book keeps its proportion.
const int kRecords = qEnvironmentVariableIntValue("PELK_IMPORT_RECORDS") > 0 ? qEnvironmentVariableIntValue("PELK_IMPORT_RECORDS") : 100'000;
const int kClients = kRecords * 16 / 10;
const int kDependents = kRecords * 4 / 10;
constexpr int kFunds = 1000;
constexpr int kAgents = 500;
constexpr int kPageSize = 4096;

// Seconds of processor time the process has used: the import's own work, without the waits
// for the disk that other programs on the machine lengthen or shorten.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TimingHost : funddata::ImportHost
{
    void showFileType(const QString &) override {}
    void showRecordsProcessed(qint64 count) override
    {
        if (count == kRecords / 10) {
            firstTenth = clock.nsecsElapsed();
            firstTenthCpu = cpuSeconds() - cpuStart;
        }
        if (count == kRecords - kRecords / 10) {
            lastTenthStart = clock.nsecsElapsed();
            lastTenthStartCpu = cpuSeconds();
        }
    }
    bool cancelRequested() override { return false; }
    bool confirmOverwrite() override { return true; }
    void showError(const QString &text) override { errors << text; }
    void showWarning(const QString &text) override { errors << text; }

    QElapsedTimer clock;
    qint64 firstTenth = 0, lastTenthStart = 0;
    double cpuStart = 0, firstTenthCpu = 0, lastTenthStartCpu = 0;
    QStringList errors;
};

QString digits(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}
QString ssnOf(int person)
{
    const QString d = digits(100'000'000 + person, 9);
    return d.left(3) + '-' + d.mid(3, 2) + '-' + d.mid(5);
}
QString cusipOf(int fund)
{
    return digits(500'000'000 + fund, 9);
}
QString accountOf(int n)
{
    return digits(n, 12);
}

// A deterministic spread over the book.
quint32 scramble(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

void makeBook(db::Database &pelk)
{
    for (const char *table : {"CLIENTID", "CLIENT", "DEPEND", "LCLIENT", "CNOTE", "STOCK", "VANN", "VANNSA",
                              "COMPANY", "PTYPE", "COMAGENT", "CUSIP", "ZIPCODE"})
        pelk.createTable(*schema::findTable(schema::DatabaseId::ClientData, QLatin1String(table)));
    db::Transaction tx(pelk);
    pelk.execute(schema::clientIdSeedSql());
    pelk.execute("UPDATE CLIENTID SET LastClientID = :N", {{"N", kClients}});
    for (int f = 0; f < kFunds; ++f)
        pelk.execute("INSERT INTO CUSIP (CUSIP, FundCode, MgmtName, Type, FundName, ProdCode) VALUES (:C, '0000001', :M, "
                     "'EQUITY', :F, 'PC')",
                     {{"C", cusipOf(f)}, {"M", QStringLiteral("COMPANY %1").arg(f % 50)}, {"F", QStringLiteral("FUND %1").arg(f)}});
    for (int z = 0; z < 1000; ++z)
        pelk.execute("INSERT INTO ZIPCODE (ZipCode, City, State) VALUES (:Z, 'CITY', 'TX')", {{"Z", digits(75000 + z, 5)}});
    for (int c = 1; c <= kClients; ++c) {
        const QVariantMap p{{"C", c}, {"S", ssnOf(c)}, {"L", QStringLiteral("LAST%1").arg(c)}};
        pelk.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName, FirstName, SSN) VALUES (:C, 0, :L, 'FIRST', :S)", p);
        pelk.execute("INSERT INTO LCLIENT (ClientID, DependentID, LastName, FirstName, SSN) VALUES (:C, 0, :L, 'FIRST', :S)", p);
        pelk.execute("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode) VALUES "
                     "(:C, 0, 1, :N, :U, '0000001')",
                     {{"C", c}, {"N", accountOf(c)}, {"U", cusipOf(c % kFunds)}});
        pelk.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc, NoteText) VALUES (:C, 0, 'Vyk Registration1', 'x')",
                     {{"C", c}});
    }
    for (int d = 0; d < kDependents; ++d) {
        const int person = kClients + 1 + d;
        const QVariantMap p{{"C", 1 + d * 4}, {"S", ssnOf(person)}};
        pelk.execute("INSERT INTO DEPEND (ClientID, DependentID, LastName, SSN) VALUES (:C, 1, 'DEP', :S)", p);
        pelk.execute("INSERT INTO LCLIENT (ClientID, DependentID, LastName, SSN) VALUES (:C, 1, 'DEP', :S)", p);
    }
    tx.commit();
}

// Record i of the day's file.
QStringList recordLines(int i)
{
    testsupport::RegistrationSpec s;
    const quint32 r = scramble(quint32(i) + 17);
    const int kind = int(r % 10);
    const int fund = int(scramble(r) % kFunds);
    s.cusip = cusipOf(fund);
    s.zipCode = digits(75000 + int(r % 1000), 5);
    s.agentNo = digits(9000 + int(r % kAgents), 9);
    s.agentName = QStringLiteral("AGENT %1").arg(r % kAgents);
    s.registrationLines = {QStringLiteral("OWNER %1 SMITH").arg(i), "1 MAIN ST", "DALLAS TX"};
    const int known = 1 + int(scramble(r + 1) % quint32(kClients));
    if (kind < 4) { // a new account of an unknown owner
        s.accountNo = digits(900'000'000LL + i, 20);
        s.taxId = digits(700'000'000LL + i, 9);
    } else if (kind < 6) { // a new account of a known client
        s.accountNo = digits(900'000'000LL + i, 20);
        s.taxId = ssnOf(known).remove('-');
    } else if (kind < 7) { // a new account of a known dependent
        s.accountNo = digits(900'000'000LL + i, 20);
        s.taxId = ssnOf(kClients + 1 + int(r % quint32(kDependents))).remove('-');
    } else if (kind < 9) { // a holding the book has: the owner is completed
        s.accountNo = digits(known, 20);
        s.cusip = cusipOf(known % kFunds);
        s.taxId = ssnOf(known).remove('-');
    } else { // a known account with another fund
        s.accountNo = digits(known, 20);
        s.cusip = cusipOf((known + 1) % kFunds);
        s.taxId = ssnOf(known).remove('-');
    }
    return testsupport::registrationLines(s);
}

void stageFile(db::Database &vyk)
{
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::FundData))
        vyk.createTable(t);
    testsupport::HeaderSpec header;
    header.typeName = testsupport::kNewAcctActivity;
    vyk.execute("INSERT INTO VYKTRAK (FileName, FileType, ReqNo, BadRecords, SysMgmtCode, RecordType, Header) "
                "VALUES ('N0001', 3, '0000001', 0, '12345', 0, :H)",
                {{"H", testsupport::headerLine(header)}});
    db::Transaction tx(vyk);
    for (int i = 0; i < kRecords; ++i) {
        const QStringList lines = recordLines(i);
        vyk.execute("INSERT INTO vykdata (FileName, FileType, ReqNo, SequenceNo, StatusID, Rec1, Rec2, Rec3) "
                    "VALUES ('N0001', 3, '0000001', :N, 0, :A, :B, :C)",
                    {{"N", i + 1}, {"A", lines[0]}, {"B", lines[1]}, {"C", lines[2]}});
    }
    tx.commit();
}

struct RunResult
{
    double seconds = 0;
    double firstTenth = 0, lastTenth = 0;
    double cpuSeconds = 0, firstTenthCpu = 0, lastTenthCpu = 0;
    bool complete = false;
    QString failure;
};

// The book and the staged file, made once and copied for each run.
struct Files
{
    QTemporaryDir dir;
    QString book, staged;

    Files() : book(dir.path() + "/book.abs"), staged(dir.path() + "/staged.abs")
    {
        db::Database pelk, vyk;
        pelk.create(book, kPageSize);
        makeBook(pelk);
        vyk.create(staged, kPageSize);
        stageFile(vyk);
    }
    QString copy(const QString &from, const QString &name) const
    {
        const QString to = dir.path() + "/" + name;
        QFile::remove(to);
        QFile::copy(from, to);
        return to;
    }
};

RunResult importOnce(const Files &files)
{
    db::Database pelk, vyk;
    pelk.open(files.copy(files.book, "pelk.abs"));
    vyk.open(files.copy(files.staged, "vyk.abs"));

    TimingHost host;
    funddata::ImportEngine engine(pelk, vyk, host, {});
    funddata::RegistrationImporter registrations(pelk);
    engine.setImporter(funddata::ftNewAcctActivity,
                       [&](funddata::ImportEngine &e) { return registrations.ImportRegistration(e); });
    host.cpuStart = cpuSeconds();
    host.clock.start();
    engine.ImportFiles({{"N0001", funddata::ftNewAcctActivity, "0000001"}});
    RunResult r;
    const qint64 total = host.clock.nsecsElapsed();
    const double cpuEnd = cpuSeconds();
    r.seconds = total / 1e9;
    r.firstTenth = host.firstTenth / 1e9;
    r.lastTenth = (total - host.lastTenthStart) / 1e9;
    r.cpuSeconds = cpuEnd - host.cpuStart;
    r.firstTenthCpu = host.firstTenthCpu;
    r.lastTenthCpu = cpuEnd - host.lastTenthStartCpu;
    const int pending = vyk.scalar("SELECT COUNT(*) FROM vykdata WHERE ImportDate IS NULL").toInt();
    r.complete = pending == 0 && host.errors.isEmpty() && engine.IMPLOG.isEmpty();
    if (!r.complete)
        r.failure = QStringLiteral("%1 pending, %2 log rows, first: %3 %4")
                        .arg(pending)
                        .arg(engine.IMPLOG.size())
                        .arg(engine.IMPLOG.value(1).errmsg, host.errors.value(0));
    return r;
}

double rawInsertSeconds(const Files &files, int batch)
{
    db::Database pelk;
    pelk.open(files.copy(files.book, "raw.abs"));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRecords; i += batch) {
        db::Transaction tx(pelk);
        for (int k = i; k < std::min(kRecords, i + batch); ++k) {
            const int c = kClients + 1 + k;
            pelk.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName, FirstName, SSN) VALUES (:C, 0, 'L', 'F', :S)",
                         {{"C", c}, {"S", ssnOf(c)}});
            pelk.execute("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode) VALUES "
                         "(:C, 0, 1, :N, :U, '0000001')",
                         {{"C", c}, {"N", accountOf(c)}, {"U", cusipOf(k % kFunds)}});
            pelk.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc, NoteText) VALUES (:C, 0, 'N', 'x')", {{"C", c}});
        }
        tx.commit();
    }
    return clock.nsecsElapsed() / 1e9;
}

void BM_RegistrationImport(benchmark::State &state)
{
    for (auto _ : state) {
        const Files files;
        const double raw = rawInsertSeconds(files, 200);
        const RunResult run = importOnce(files);
        if (!run.complete)
            state.SkipWithError(run.failure.toStdString().c_str());
        state.counters["records_per_second"] = kRecords / run.seconds;
        state.counters["first_tenth_records_per_second"] = (kRecords / 10) / run.firstTenth;
        state.counters["last_tenth_records_per_second"] = (kRecords / 10) / run.lastTenth;
        state.counters["last_tenth_vs_first_time"] = run.lastTenth / run.firstTenth;
        // Processor time alone: a look-up that scans shows here even when the disk is busy.
        state.counters["cpu_us_per_record"] = run.cpuSeconds * 1e6 / kRecords;
        state.counters["last_tenth_vs_first_cpu"] = run.lastTenthCpu / run.firstTenthCpu;
        state.counters["raw_insert_us_per_record"] = raw * 1e6 / kRecords;
        state.counters["import_vs_raw_insert"] = run.seconds / raw;
    }
}
BENCHMARK(BM_RegistrationImport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
