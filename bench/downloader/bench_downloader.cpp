// Retrieval of a 200 MB file over loopback from the local fund-data service: the component's
// request object against the curl tool fetching the same file in the same run. The goal is at
// least 0.9 of curl's throughput.
//
// The component flushes a retrieved file to disk before it calls it downloaded (the host may
// delete the file on the service next), which curl does not do. So the reference is curl
// followed by the same flush of its file; curl alone is measured too, for the record.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "downloader/download.h"
#include "downloader/requestowner.h"
#include "testsupport/fundservice/fundservice.h"

namespace {

// Times three ways of fetching one generated file: curl, curl plus a flush, and the request
// object. A shared fixture, built on first use, holds the service and the target folder, so every
// round writes to the same local path and must delete the previous copy first. Each benchmark
// leaves its mean seconds in a global, and main turns those into ratios once all benchmarks have
// run.
constexpr qint64 kFileSize = 200LL * 1024 * 1024;

struct BenchOwner : vykhttpdl::RequestOwner
{
    QString hostText, folder;
    QString host() const override { return hostText; }
    QString target() const override { return testsupport::FundService::kTarget; }
    QString client() const override { return "C100"; }
    QString localDirectory() const override { return folder; }
    bool useHttps() const override { return false; }
    bool useProxy() const override { return false; }
    QString requestHeader() const override { return "X-File-Requester: VYKHTTPDL (2.0)"; }
    QString session() const override { return {}; }
    QString userId() const override { return {}; }
    QString password() const override { return {}; }
    void sessionOpened(const QString &) override {}
    void clearCredentials() override {}
    void clearSession() override {}
    bool cancelRequested() const override { return false; }
    bool isAsynchronous() const override { return false; }
    // The benchmark itself only reports "retrieval failed", so the text and code printed here are
    // what tells the cause.
    void PostRequestError(const QString &text, int code) override
    {
        std::fprintf(stderr, "error %d: %s\n", code, qPrintable(text));
    }
    void postProgress(const QString &) override {}
};

struct Fixture
{
    QTemporaryDir folder;
    testsupport::FundService service{testsupport::FundService::Transport::Http, nullptr,
                                     testsupport::FundService::Certificate::Local, false};
    bool ready = false;

    Fixture()
    {
        // Left uninitialized because the loop below overwrites every byte: 209,715,200 bytes are
        // exactly 26,214,400 words of 8.
        QByteArray content(kFileSize, Qt::Uninitialized);
        // The fixed seed gives the same content in every run. It must not be zero, since the
        // shifts and xors would then yield zero forever.
        quint64 x = 88172645463325252ULL;
        auto *words = reinterpret_cast<quint64 *>(content.data());
        for (qint64 i = 0; i < kFileSize / 8; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            words[i] = x;
        }
        service.addFile("C100", "BIG.ZIP", content);
        // With no valid folder the service is not started at all; the benchmarks check this flag
        // and skip.
        ready = folder.isValid() && service.start();
    }
    QString localFile() const { return folder.filePath("BIG.ZIP"); }
};

Fixture &fixture()
{
    // Built once, by whichever benchmark runs first, and before its timed loop, so generating the
    // content is never measured.
    static Fixture f;
    return f;
}

// Zero means the benchmark did not run or gave up early; main then leaves out the ratios that need
// it.
double curlSeconds = 0, curlDurableSeconds = 0, componentSeconds = 0;

bool flushToDisk(const QString &path)
{
    // A read-only descriptor is enough, as fdatasync writes out the file's cached data whichever
    // process wrote it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

void runCurl(benchmark::State &state, bool durable)
{
    Fixture &f = fixture();
    if (!f.ready) {
        state.SkipWithError("service did not start");
        return;
    }
    const QString url = QStringLiteral("http://%1%2?tx=RetrieveFile&cz=C100&event=RetrieveFile&file=BIG.ZIP&offset=0")
                            .arg(f.service.host(), testsupport::FundService::kTarget);
    double total = 0;
    for (auto _ : state) {
        // Done before the clock starts. Without it, a full-size file from an earlier round could
        // pass the size check after a failed fetch.
        QFile::remove(f.localFile());
        const auto start = std::chrono::steady_clock::now();
        // Blocks until curl exits, so the time includes starting the process. The noproxy option
        // keeps proxy settings in the environment from diverting the loopback request.
        const int rc = QProcess::execute("curl", {"-s", "--noproxy", "*", "-A", "VYKHTTPDL", "-H",
                                                  "X-File-Requester: VYKHTTPDL (2.0)", "-o", f.localFile(), url});
        if (durable && !flushToDisk(f.localFile())) {
            state.SkipWithError("flush failed");
            return;
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The exit code is not enough: without its fail option curl returns 0 for an HTTP error
        // page too, which the size reveals.
        if (rc != 0 || QFile(f.localFile()).size() != kFileSize) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(secs);
        total += secs;
    }
    (durable ? curlDurableSeconds : curlSeconds) = total / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_CurlTool(benchmark::State &state)
{
    runCurl(state, false);
}

void BM_CurlToolThenFlush(benchmark::State &state)
{
    runCurl(state, true);
}

void BM_Component(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ready) {
        state.SkipWithError("service did not start");
        return;
    }
    BenchOwner owner;
    owner.hostText = f.service.host();
    owner.folder = f.folder.path();
    double total = 0;
    for (auto _ : state) {
        QFile::remove(f.localFile());
        const auto start = std::chrono::steady_clock::now();
        bool ok;
        {
            // The inner scope destroys the request before the clock is read, so its cleanup counts
            // as well.
            vykhttpdl::CDownload request(owner);
            ok = request.OpenLocalFile("BIG.ZIP") && request.DownloadFile();
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok || QFile(f.localFile()).size() != kFileSize) {
            state.SkipWithError("retrieval failed");
            return;
        }
        state.SetIterationTime(secs);
        total += secs;
    }
    componentSeconds = total / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

BENCHMARK(BM_CurlTool)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlToolThenFlush)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Component)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (curlDurableSeconds > 0 && componentSeconds > 0) {
        // Both sides move the same bytes, so the throughput ratio is the inverse of the times:
        // 0.50 s for curl against 0.55 s gives 0.91.
        const double ratio = curlDurableSeconds / componentSeconds;
        std::printf("component throughput / throughput of curl with the same flush: %.2f (goal: at least 0.90)%s\n",
                    ratio, ratio < 0.9 ? "  BELOW GOAL" : "");
    }
    if (curlSeconds > 0 && componentSeconds > 0)
        std::printf("component throughput / throughput of curl alone: %.2f\n", curlSeconds / componentSeconds);
    return 0;
}
