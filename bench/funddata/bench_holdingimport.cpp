// The position and price imports on a day's files of 100,000 records each, through the import
// engine as the download manager runs them, into a book of 100,000 fund holdings (ten per fund,
// two transactions each).
//
// Positions: every record finds its holding, dates it, writes its balance history and, with
// automatic adjustments on, sums the holding's transactions; a third of them differ and get an
// adjustment. Prices: a price file lists every fund of the service, of which the agent holds a
// tenth: a tenth of the lines move the price and value of the fund's ten holdings, the rest are
// passed by.
//
// Memory: each import runs in a process of its own, once with the file and once with a file of
// twice its size; the peak resident size of the two is compared. An import that held the file
// or what it wrote would grow with the file. The database's page caches (32 MB a connection)
// fill first, with the pages a run touches: a file of 100,000 records touches more than that,
// so from there on the peak must stay where it is.
//
// PELK_IMPORT_RECORDS sets another size for a quick look (the book keeps its size).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "funddata/funddatafile.h"
#include "funddata/importengine.h"
#include "funddata/importers.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/funddata/funddatabuilder.h"

namespace {

const int kRecords = qEnvironmentVariableIntValue("PELK_IMPORT_RECORDS") > 0 ? qEnvironmentVariableIntValue("PELK_IMPORT_RECORDS") : 100'000;
constexpr int kHoldings = 100'000;
constexpr int kHeldFunds = kHoldings / 10;
constexpr int kPageSize = 4096;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct QuietHost : funddata::ImportHost
{
    void showFileType(const QString &) override {}
    void showRecordsProcessed(qint64) override {}
    bool cancelRequested() override { return false; }
    bool confirmOverwrite() override { return true; }
    void showError(const QString &text) override { errors << text; }
    void showWarning(const QString &text) override { errors << text; }
    QStringList errors;
};

QString digits(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}
// Fund f: CUSIP of the fund's family, fund code of its own.
QString cusipOf(int fund)
{
    return digits(500'000'000 + fund / 100, 9);
}
QString fundCodeOf(int fund)
{
    return digits(fund % 100, 7);
}
// As the import reads it from the file's zero-padded field.
QString accountOf(int holding)
{
    return QString::number(holding + 1);
}

void makeBook(const QString &path)
{
    db::Database pelk;
    pelk.create(path, kPageSize);
    for (const char *table : {"CLIENTID", "CLIENT", "DEPEND", "LCLIENT", "CNOTE", "STOCK", "SDEPOSIT", "VANN", "VANNSA",
                              "VANNTX", "PRBALHST", "VYKSPHST", "COMPANY", "PTYPE", "COMAGENT", "CUSIP", "ZIPCODE"})
        pelk.createTable(*schema::findTable(schema::DatabaseId::ClientData, QLatin1String(table)));
    db::Transaction tx(pelk);
    pelk.execute(schema::clientIdSeedSql());
    for (int h = 0; h < kHoldings; ++h) {
        const int fund = h % kHeldFunds;
        pelk.execute("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode, CurrentPrice, CPAsOf, "
                     "AsOf, CurrentValue, InitialPrice, IsVyk) VALUES (:C, 0, 1, :N, :U, :F, 10, '2024-01-01', '2024-01-01', "
                     "1000, 10, 1)",
                     {{"C", h + 1}, {"N", accountOf(h)}, {"U", cusipOf(fund)}, {"F", fundCodeOf(fund)}});
        for (const char *date : {"2023-06-01", "2023-09-01"})
            pelk.execute("INSERT INTO SDEPOSIT (ClientID, DependentID, SequenceNo, DepositDate, Shares, InitialSharePrice, "
                         "InitialContribution, Declared, RID, RICG, TxType) VALUES (:C, 0, 1, :D, 50, 10, 500, 0, 1, 1, 'PUR')",
                         {{"C", h + 1}, {"D", date}});
    }
    tx.commit();
}

QByteArray fileText(const char *typeName, int records)
{
    testsupport::FundDataFileBuilder file;
    file.group({.typeName = QLatin1String(typeName), .fileDate = "20240131"});
    for (int i = 0; i < records; ++i) {
        if (QLatin1String(typeName) == QLatin1String(testsupport::kPriceRefresher)) {
            // A tenth of the lines price a held fund; the others funds nobody holds.
            const int fund = i % 10 == 0 ? (i / 10) % kHeldFunds : kHeldFunds + i;
            file.line(testsupport::priceLine({.cusip = cusipOf(fund), .fundCode = fundCodeOf(fund), .priceDate = "20240131",
                                              .nav = QStringLiteral("10.%1").arg(i % 10000, 4, 10, QLatin1Char('0'))}));
        } else {
            const int h = i % kHoldings;
            const int fund = h % kHeldFunds;
            // Two transactions of 50 shares: a third of the positions report a little more.
            const QString shares = i % 3 == 0 ? QStringLiteral("100.0125") : QStringLiteral("100");
            file.records(testsupport::accountPositionLines({.cusip = cusipOf(fund), .fundCode = fundCodeOf(fund),
                                                            .accountNo = digits(h + 1, 20), .totalShares = shares,
                                                            .price = "10.5", .balance = "1050.13"}));
        }
    }
    file.trailer();
    return file.bytes();
}

// The staged position file or the price archive, with its tracking row, in a fund-data file.
void makeStaged(const QString &path, const QString &zipFolder, bool prices, int records)
{
    db::Database vyk;
    vyk.create(path, kPageSize);
    schema::CreateFundDataTables(vyk);
    const QByteArray text = fileText(prices ? testsupport::kPriceRefresher : testsupport::kAcctPosition, records);
    const QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const int type = prices ? funddata::ftPriceRefresher : funddata::ftAcctPosition;
    vyk.execute("INSERT INTO VYKTRAK (FileName, FileType, ReqNo, BadRecords, SysMgmtCode, RecordType, Header) "
                "VALUES ('B0001', :T, '0000001', 0, '12345', 0, :H)",
                {{"T", type}, {"H", lines.first()}});
    if (prices) {
        QDir().mkpath(zipFolder);
        testsupport::writeFundDataArchive(zipFolder, "B0001.ZIP", text, "pw");
        return;
    }
    db::Transaction tx(vyk);
    for (int i = 0; i < records; ++i)
        vyk.execute("INSERT INTO vykdata (FileName, FileType, ReqNo, SequenceNo, StatusID, Rec1, Rec2) "
                    "VALUES ('B0001', 1, '0000001', :N, 0, :A, :B)",
                    {{"N", i + 1}, {"A", lines.at(1 + 2 * i)}, {"B", lines.at(2 + 2 * i)}});
    tx.commit();
}

// ---- the child: one import in a process of its own ------------------------------------------------

// The peak resident size of this process since it was started (since its exec, unlike the
// getrusage figure, which keeps what the forking parent had).
long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

int runChild(const QString &folder, bool prices)
{
    QFile::remove(folder + "/run.abs");
    QFile::copy(folder + "/../book.abs", folder + "/run.abs");
    db::Database pelk, vyk;
    pelk.open(folder + "/run.abs");
    vyk.open(folder + "/staged.abs");
    QuietHost host;
    funddata::ImportEngine engine(pelk, vyk, host, {folder + "/zip", folder + "/work", "pw"});
    funddata::InstallImporters(engine, pelk);
    engine.EnableAutomaticAdjustments = true;
    const double cpuStart = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    engine.ImportFiles({{"B0001", prices ? funddata::ftPriceRefresher : funddata::ftAcctPosition, "0000001"}});
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    QFile out(folder + "/result.txt");
    out.open(QIODevice::WriteOnly);
    const bool complete = host.errors.isEmpty() && engine.IMPLOG.isEmpty()
                          && (prices || vyk.scalar("SELECT COUNT(*) FROM vykdata WHERE ImportDate IS NULL").toInt() == 0);
    out.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                  .arg(seconds)
                  .arg(cpu)
                  .arg(peakResidentKb())
                  .arg(complete ? 1 : 0)
                  .arg(complete ? QString() : engine.IMPLOG.value(1).errmsg + host.errors.value(0))
                  .toUtf8());
    return 0;
}

struct ChildResult
{
    double seconds = 0, cpu = 0;
    long peakKb = 0;
    bool complete = false;
    QString failure;
};

ChildResult importInChild(const QString &folder, bool prices)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "bench_holdingimport", "--child", folder.toLocal8Bit().constData(),
              prices ? "prices" : "positions", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult r;
    QFile in(folder + "/result.txt");
    if (!in.open(QIODevice::ReadOnly)) {
        r.failure = QStringLiteral("the child left no result (status %1)").arg(status);
        return r;
    }
    const QStringList parts = QString::fromUtf8(in.readAll()).trimmed().split(' ');
    r.seconds = parts.value(0).toDouble();
    r.cpu = parts.value(1).toDouble();
    r.peakKb = parts.value(2).toLong();
    r.complete = parts.value(3) == QLatin1String("1");
    r.failure = parts.mid(4).join(' ');
    return r;
}

struct Files
{
    QTemporaryDir dir;
    Files()
    {
        makeBook(dir.path() + "/book.abs");
        for (const bool prices : {false, true})
            for (const int records : {kRecords, 2 * kRecords}) {
                const QString folder = runFolder(prices, records);
                QDir().mkpath(folder);
                makeStaged(folder + "/staged.abs", folder + "/zip", prices, records);
            }
    }
    QString runFolder(bool prices, int records) const
    {
        return dir.path() + QStringLiteral("/%1-%2").arg(prices ? "prices" : "positions").arg(records);
    }
};

void measure(benchmark::State &state, const Files &files, bool prices)
{
    const ChildResult whole = importInChild(files.runFolder(prices, kRecords), prices);
    const ChildResult twice = importInChild(files.runFolder(prices, 2 * kRecords), prices);
    if (!whole.complete || !twice.complete)
        state.SkipWithError((whole.failure + " " + twice.failure).toStdString().c_str());
    state.counters["records_per_second"] = kRecords / whole.seconds;
    state.counters["cpu_us_per_record"] = whole.cpu * 1e6 / kRecords;
    state.counters["double_file_records_per_second"] = (2 * kRecords) / twice.seconds;
    state.counters["peak_rss_mb"] = whole.peakKb / 1024.0;
    state.counters["double_file_peak_rss_mb"] = twice.peakKb / 1024.0;
    state.counters["peak_rss_double_vs_whole"] = double(twice.peakKb) / double(whole.peakKb);
}

const Files &files()
{
    static const Files f;
    return f;
}

void BM_PositionImport(benchmark::State &state)
{
    for (auto _ : state)
        measure(state, files(), false);
}
BENCHMARK(BM_PositionImport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PriceImport(benchmark::State &state)
{
    for (auto _ : state)
        measure(state, files(), true);
}
BENCHMARK(BM_PriceImport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--child"))
        return runChild(QString::fromLocal8Bit(argv[2]), QLatin1String(argv[3]) == QLatin1String("prices"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
