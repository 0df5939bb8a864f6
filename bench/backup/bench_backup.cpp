// First, real data: one tar of this system's shared libraries (about 200 MB, made by the benchmark;
// PELK_BENCH_LIBS_MB sets another size), backed up by the engine at levels 1, 9 and 0 against
// pigz -1, pigz -9 and cat followed by sync of the same file. Engine and reference take turns run
// by run (three pairs at levels 1 and 9, seven at level 0), so that a change in the load of the
// machine touches both sides of a pair alike; a ratio is the median of the pairs' ratios:
//
//   engine level 1 / pigz -1      engine level 9 / pigz -9      engine level 0 / (cat + sync)
//
// Then about 500 MB of mixed synthetic files (database-like pages, text, files that are already
// compressed, many small documents) by the backup engine, against the usual tools on the same files
// in the same run:
//
//   backup at level 1 and 9   engine  vs  tar | gzip -N  and  tar | pigz -N
//   backup without compression engine  vs  tar
//   restore                   engine  vs  pigz -d | tar -x
//
// The engine flushes its archive to disk before it reports a backup done (a removable disk may be
// taken out next), so every reference archive is flushed too (sync on the file). The goal is the
// throughput of pigz on this machine's cores. PELK_BENCH_BACKUP_MB sets another size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include <sys/stat.h>
#include <string>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "backup/ubackpro.h"

namespace {

struct Corpus
{
    QTemporaryDir root;
    QString src;
    qint64 bytes = 0;
    int files = 0;
};

Corpus *g_corpus = nullptr;
std::map<std::string, double> g_seconds;  // name -> best wall time

// The real-data case: one tar file of shared libraries.
struct LibraryTar
{
    QTemporaryDir root;
    QString tar;
    qint64 bytes = 0;
    int files = 0;
};
LibraryTar *g_libs = nullptr;
std::map<std::string, std::vector<double>> g_libSeconds;  // name -> wall time of every run

quint64 g_state = 0x9E3779B97F4A7C15ull;
quint64 nextRandom()
{
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

void writeFile(Corpus &c, const QString &relative, const QByteArray &bytes)
{
    const QString path = c.src + "/" + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
    c.bytes += bytes.size();
    ++c.files;
}

QByteArray randomBytes(qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    auto *p = reinterpret_cast<quint64 *>(b.data());
    for (qint64 i = 0; i < n / 8; ++i)
        p[i] = nextRandom();
    return b;
}

const char *const kNames[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Miller", "Davis", "Garcia",
                              "Rodriguez", "Wilson", "Martinez", "Anderson", "Taylor", "Thomas", "Moore"};
const char *const kCities[] = {"Springfield", "Riverside", "Franklin", "Greenville", "Bristol", "Clinton", "Salem"};

// Pages of 4 KB holding fixed-width rows with some free space, as an embedded database keeps them.
QByteArray databaseBytes(qint64 n)
{
    QByteArray b;
    b.reserve(n);
    while (b.size() < n) {
        QByteArray page(4096, '\0');
        int at = 16;
        const int rows = 20 + int(nextRandom() % 12);
        for (int r = 0; r < rows && at + 120 < 4096; ++r) {
            const quint64 x = nextRandom();
            const QByteArray row = QByteArray::number(qulonglong(x % 100000)) + '\x01' + kNames[x % 15] + '\x01'
                                   + kCities[(x >> 8) % 7] + '\x01' + QByteArray::number(double(x % 1000000) / 100, 'f', 2)
                                   + '\x01' + QByteArray::number(qulonglong(1990 + x % 35)) + "-0"
                                   + QByteArray::number(qulonglong(1 + x % 9)) + "-1" + QByteArray::number(qulonglong(x % 10));
            std::memcpy(page.data() + at, row.constData(), size_t(qMin<qsizetype>(row.size(), 110)));
            at += 120;
        }
        b += page;
    }
    b.truncate(n);
    return b;
}

QByteArray textBytes(qint64 n)
{
    QByteArray b;
    b.reserve(n + 200);
    while (b.size() < n) {
        const quint64 x = nextRandom();
        b += "Client " + QByteArray::number(qulonglong(x % 50000)) + ", " + kNames[x % 15] + ", " + kCities[(x >> 9) % 7]
             + ": policy " + QByteArray::number(qulonglong((x >> 20) % 9000000)) + " premium "
             + QByteArray::number(double((x >> 30) % 500000) / 100, 'f', 2) + "\r\n";
    }
    b.truncate(n);
    return b;
}

void makeCorpus(Corpus &c, qint64 totalMb)
{
    c.src = c.root.path() + "/src";
    const qint64 total = totalMb * 1024 * 1024;
    const qint64 db = total * 40 / 100, text = total * 20 / 100, packed = total * 30 / 100, small = total * 10 / 100;
    for (int i = 0; i * 25LL * 1024 * 1024 < db; ++i)
        writeFile(c, QStringLiteral("Data/client%1.abs").arg(i), databaseBytes(qMin<qint64>(25LL * 1024 * 1024, db - i * 25LL * 1024 * 1024)));
    for (int i = 0; i * 8LL * 1024 * 1024 < text; ++i)
        writeFile(c, QStringLiteral("Import/positions%1.txt").arg(i), textBytes(qMin<qint64>(8LL * 1024 * 1024, text - i * 8LL * 1024 * 1024)));
    for (int i = 0; i * 10LL * 1024 * 1024 < packed; ++i)
        writeFile(c, QStringLiteral("Scans/scan%1.pdf").arg(i), randomBytes(qMin<qint64>(10LL * 1024 * 1024, packed - i * 10LL * 1024 * 1024)));
    qint64 done = 0;
    for (int i = 0; done < small; ++i) {
        const qint64 n = 2048 + qint64(nextRandom() % (96 * 1024));
        writeFile(c, QStringLiteral("Documents/f%1/letter%2.rtf").arg(i % 20).arg(i),
                  i % 3 == 0 ? randomBytes(n) : textBytes(n));
        done += n;
    }
}

void runShell(const QString &command);

// Every measurement starts with nothing left to write back from the one before.
std::chrono::steady_clock::time_point startClock()
{
    runShell(QStringLiteral("sync"));
    return std::chrono::steady_clock::now();
}

double seconds(const std::chrono::steady_clock::time_point &start)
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

void runShell(const QString &command)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(command), p.readAllStandardError().constData());
        std::abort();
    }
}

QString quoted(const QString &path)
{
    return "'" + QString(path).replace("'", "'\\''") + "'";
}

backup::TCompressData modeOf(int level);

// The shared libraries of the system, in a fixed order, until `totalMb` are taken; links and
// further names of one file (hard links) are left out, so that every file is taken once.
void makeLibraryTar(LibraryTar &libs, qint64 totalMb)
{
    QStringList chosen;
    std::set<std::pair<dev_t, ino_t>> seen;
    const qint64 limit = totalMb * 1024 * 1024;
    for (const QString &folder : {QStringLiteral("/usr/lib/x86_64-linux-gnu"), QStringLiteral("/usr/lib"), QStringLiteral("/lib")}) {
        QStringList found;
        QDirIterator it(folder, {QStringLiteral("*.so"), QStringLiteral("*.so.*")}, QDir::Files | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        for (const QString &f : found) {
            if (libs.bytes >= limit)
                break;
            const QFileInfo info(f);
            struct stat st;
            if (!info.isReadable() || ::stat(QFile::encodeName(f).constData(), &st) != 0
                || !seen.insert({st.st_dev, st.st_ino}).second)
                continue;
            chosen << info.canonicalFilePath();
            libs.bytes += info.size();
            ++libs.files;
        }
    }
    const QString list = libs.root.path() + "/files.txt";
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(chosen.join('\n').toLocal8Bit() + '\n') < 0)
        std::abort();
    listFile.close();
    libs.tar = libs.root.path() + "/libs.tar";
    runShell("tar -cf " + quoted(libs.tar) + " -T " + quoted(list) + " 2>/dev/null || test -s " + quoted(libs.tar));
    libs.bytes = QFileInfo(libs.tar).size();
}

void recordLibs(benchmark::State &state, const std::string &name, double secs)
{
    state.SetIterationTime(secs);
    g_libSeconds[name].push_back(secs);
}

void BM_LibsEngineBackup(benchmark::State &state)
{
    const int level = int(state.range(0));
    for (auto _ : state) {
        backup::TUBackPro engine;
        engine.IncludeNames = {g_libs->tar};
        engine.BackupDestination = g_libs->root.path() + "/out";
        engine.ArchiveBaseName = "libs.bak";
        engine.ArchiveFlagFile = g_libs->root.path() + "/flags.txt";
        engine.CompressData = modeOf(level);
        engine.KeepArchiveFlags = true;
        // The reference writes a new file each run (its copy is removed after the run, off the
        // clock); so does the engine. Replacing the previous run's archive would put the kernel's
        // freeing of the old archive on the engine's side of the ratio alone.
        QFile::remove(engine.BackupDestination + "/" + engine.ArchiveBaseName);
        const auto start = startClock();
        if (engine.Backup() != 0)
            std::abort();
        recordLibs(state, "engine " + std::to_string(level), seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * g_libs->bytes);
}

// pigz at a level, or cat for level 0; the copy is flushed to disk as the engine's archive is.
void BM_LibsTool(benchmark::State &state)
{
    const int level = int(state.range(0));
    const QString out = g_libs->root.path() + "/out/libs.ref";
    QDir().mkpath(g_libs->root.path() + "/out");
    const QString command = (level == 0 ? "cat " + quoted(g_libs->tar)
                                        : "pigz -" + QString::number(level) + " -c " + quoted(g_libs->tar))
                            + " > " + quoted(out) + " && sync " + quoted(out);
    for (auto _ : state) {
        const auto start = startClock();
        runShell(command);
        recordLibs(state, (level == 0 ? std::string("cat+sync") : "pigz -" + std::to_string(level)), seconds(start));
    }
    QFile::remove(out);
    state.SetBytesProcessed(state.iterations() * g_libs->bytes);
}

backup::TCompressData modeOf(int level)
{
    return level == 0 ? backup::CDM_NoCompression : level == 1 ? backup::CDM_QuickCompression : backup::CDM_MaxCompression;
}

void configure(backup::TUBackPro &engine, int level, bool encrypt)
{
    engine.IncludeNames = {g_corpus->src + "/*.* /S"};
    engine.BackupDestination = g_corpus->root.path() + "/out";
    engine.ArchiveBaseName = "bench.bak";
    engine.ArchiveFlagFile = g_corpus->root.path() + "/flags.txt";
    engine.CompressData = modeOf(level);
    engine.EncryptData = encrypt;
    engine.EncryptKey = encrypt ? "benchmark key 2024" : "";
    engine.KeepArchiveFlags = true;
}

void BM_EngineBackup(benchmark::State &state)
{
    const int level = int(state.range(0));
    const bool encrypt = state.range(1) != 0;
    for (auto _ : state) {
        backup::TUBackPro engine;
        configure(engine, level, encrypt);
        const auto start = startClock();
        if (engine.Backup() != 0)
            std::abort();
        record(state, "engine backup " + std::to_string(level) + (encrypt ? " encrypted" : ""), seconds(start));
        state.counters["ratio"] = double(g_corpus->bytes) / double(QFileInfo(engine.BackupDestination + "/bench.bak").size());
    }
    state.SetBytesProcessed(state.iterations() * g_corpus->bytes);
}

void BM_EngineRestore(benchmark::State &state)
{
    const int level = int(state.range(0));
    {
        backup::TUBackPro engine;
        configure(engine, level, false);
        if (engine.Backup() != 0)
            std::abort();
    }
    for (auto _ : state) {
        QDir(g_corpus->root.path() + "/restored").removeRecursively();
        backup::TUBackPro engine;
        configure(engine, level, false);
        engine.RedirectRestore = true;
        engine.RestoreTo = g_corpus->root.path() + "/restored";
        engine.RecurseSubDir = true;
        engine.IncludeNames = {"*.*"};
        const auto start = startClock();
        if (engine.Restore() != 0)
            std::abort();
        runShell("sync");
        record(state, "engine restore " + std::to_string(level), seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * g_corpus->bytes);
}

// tar piped into a compressor; level 0 is tar alone.
void BM_ToolBackup(benchmark::State &state, const char *tool)
{
    const int level = int(state.range(0));
    const QString out = g_corpus->root.path() + "/out/bench.tgz";
    QDir().mkpath(g_corpus->root.path() + "/out");
    const QString tar = "tar -C " + quoted(g_corpus->src) + " -cf - .";
    const QString command = (level == 0 ? tar + " > " + quoted(out)
                                        : tar + " | " + tool + " -" + QString::number(level) + " > " + quoted(out))
                            + " && sync " + quoted(out);
    for (auto _ : state) {
        const auto start = startClock();
        runShell(command);
        record(state, std::string(level == 0 ? "tar" : tool) + " backup " + std::to_string(level), seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * g_corpus->bytes);
}

void BM_TarPigzRestore(benchmark::State &state)
{
    const int level = int(state.range(0));
    const QString out = g_corpus->root.path() + "/out/bench.tgz";
    runShell("tar -C " + quoted(g_corpus->src) + " -cf - . | pigz -" + QString::number(level) + " > " + quoted(out));
    for (auto _ : state) {
        const QString target = g_corpus->root.path() + "/restored";
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        const auto start = startClock();
        runShell("pigz -dc " + quoted(out) + " | tar -C " + quoted(target) + " -xf - && sync");
        record(state, "tar+pigz restore " + std::to_string(level), seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * g_corpus->bytes);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void reportLibs()
{
    if (g_libSeconds.empty())
        return;
    const double mb = double(g_libs->bytes) / (1024.0 * 1024.0);
    auto rate = [&](const std::string &name) {
        const double s = median(g_libSeconds[name]);
        return s > 0 ? mb / s : 0.0;
    };
    // Run i of the engine and run i of the reference were measured one after the other.
    auto ratio = [&](const std::string &engine, const std::string &reference) {
        const std::vector<double> &e = g_libSeconds[engine], &r = g_libSeconds[reference];
        std::vector<double> pairs;
        for (size_t i = 0; i < std::min(e.size(), r.size()); ++i)
            pairs.push_back(e[i] > 0 ? r[i] / e[i] : 0.0);
        return median(pairs);
    };
    std::printf("\nReal data: tar of %d shared libraries, %.0f MB. Rates in MB/s (median); ratio = engine / reference,\n"
                "the median of the ratios of runs made one after the other.\n",
                g_libs->files, mb);
    for (int level : {1, 9}) {
        const std::string engine = "engine " + std::to_string(level), pigz = "pigz -" + std::to_string(level);
        std::printf("real data level %d: engine %8.1f   pigz -%d %8.1f   ratio %.2f (goal >= 1.00)\n", level, rate(engine),
                    level, rate(pigz), ratio(engine, pigz));
    }
    std::printf("real data level 0: engine %8.1f   cat+sync %8.1f   ratio %.2f (goal >= 0.80)\n", rate("engine 0"),
                rate("cat+sync"), ratio("engine 0", "cat+sync"));
}

void report()
{
    if (g_seconds.empty())
        return;
    const double mb = double(g_corpus->bytes) / (1024.0 * 1024.0);
    auto rate = [&](const std::string &name) {
        const auto it = g_seconds.find(name);
        return it == g_seconds.end() ? 0.0 : mb / it->second;
    };
    std::printf("\n%d files, %.0f MB. Rates in MB/s (best run); ratio = engine / reference.\n", g_corpus->files, mb);
    for (int level : {1, 9}) {
        const std::string l = std::to_string(level);
        const double engine = rate("engine backup " + l), gzip = rate("gzip backup " + l), pigz = rate("pigz backup " + l);
        std::printf("backup level %d: engine %8.1f   gzip %8.1f (%.2fx)   pigz %8.1f (%.2fx)   encrypted engine %8.1f\n",
                    level, engine, gzip, gzip > 0 ? engine / gzip : 0.0, pigz, pigz > 0 ? engine / pigz : 0.0,
                    rate("engine backup " + l + " encrypted"));
    }
    const double stored = rate("engine backup 0"), tar = rate("tar backup 0");
    std::printf("backup stored:  engine %8.1f   tar  %8.1f (%.2fx)\n", stored, tar, tar > 0 ? stored / tar : 0.0);
    for (int level : {1, 9}) {
        const std::string l = std::to_string(level);
        const double engine = rate("engine restore " + l), ref = rate("tar+pigz restore " + l);
        std::printf("restore level %d: engine %8.1f   tar+pigz %8.1f (%.2fx)\n", level, engine, ref,
                    ref > 0 ? engine / ref : 0.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qint64 totalMb = 500;
    if (const char *env = std::getenv("PELK_BENCH_BACKUP_MB"))
        totalMb = std::max(1LL, std::atoll(env));
    qint64 libsMb = 200;
    if (const char *env = std::getenv("PELK_BENCH_LIBS_MB"))
        libsMb = std::max(1LL, std::atoll(env));
    LibraryTar libs;
    g_libs = &libs;
    std::fprintf(stderr, "making a tar of %lld MB of shared libraries...\n", static_cast<long long>(libsMb));
    makeLibraryTar(libs, libsMb);
    Corpus corpus;
    g_corpus = &corpus;
    std::fprintf(stderr, "making %lld MB of files...\n", static_cast<long long>(totalMb));
    makeCorpus(corpus, totalMb);

    auto backupArgs = [](benchmark::internal::Benchmark *b) {
        b->Args({0, 0})->Args({1, 0})->Args({9, 0})->Args({1, 1})->Args({9, 1});
        b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
    };
    auto levels = [](benchmark::internal::Benchmark *b) {
        b->Arg(1)->Arg(9)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
    };
    // Engine and reference alternate run by run, so that a change in the machine's load touches
    // both sides of a ratio alike.
    for (int level : {1, 9, 0}) {
        for (int run = 0; run < (level == 0 ? 7 : 3); ++run) {
            benchmark::RegisterBenchmark("RealDataEngineBackup", BM_LibsEngineBackup)->Arg(level)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
            benchmark::RegisterBenchmark(level == 0 ? "RealDataCatSync" : "RealDataPigz", BM_LibsTool)->Arg(level)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }
    benchmark::RegisterBenchmark("EngineBackup", BM_EngineBackup)->Apply(backupArgs);
    benchmark::RegisterBenchmark("GzipBackup", BM_ToolBackup, "gzip")->Apply(levels);
    benchmark::RegisterBenchmark("PigzBackup", BM_ToolBackup, "pigz")->Apply(levels);
    benchmark::RegisterBenchmark("TarBackup", BM_ToolBackup, "tar")->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);
    benchmark::RegisterBenchmark("EngineRestore", BM_EngineRestore)->Apply(levels);
    benchmark::RegisterBenchmark("TarPigzRestore", BM_TarPigzRestore)->Apply(levels);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportLibs();
    report();
    return 0;
}
