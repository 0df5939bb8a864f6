#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/os/crashreport.h"
#include "platform/os/programname.h"
#include "testsupport/support/tempdir.h"

namespace {

// Runs `crash` in a child process with the crash report installed; returns the child's status.
template<typename F>
int inChild(const QString &folder, F crash)
{
    const pid_t pid = fork();
    if (pid == 0) {
        os::installCrashReport(folder);
        // noexcept: an exception must reach std::terminate, not the test framework.
        [&]() noexcept { crash(); }();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

QString onlyReport(const QString &folder)
{
    const QStringList files = QDir(folder).entryList({"crash-*.txt"}, QDir::Files);
    if (files.size() != 1)
        return QString("reports: %1").arg(files.size());
    QFile f(QDir(folder).filePath(files.first()));
    f.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(f.readAll());
}

// Writes to a page that may not be written: a real fault, not one a sanitizer reports first.
[[gnu::noinline]] void writeToProtectedPage()
{
    void *page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int *>(page) = 1;
}

} // namespace

TEST(CrashReport, FatalSignalWritesReportWithBacktraceAndStillEndsTheProcess)
{
    testsupport::TempDir dir;
    const int status = inChild(dir.path(), [] { std::raise(SIGSEGV); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QString report = onlyReport(dir.path());
    EXPECT_TRUE(report.contains("SIGSEGV")) << report.toStdString();
    EXPECT_TRUE(report.contains("Backtrace:\n")) << report.toStdString();
    EXPECT_GT(report.count('\n'), 4) << report.toStdString();
}

TEST(CrashReport, UncaughtExceptionWritesOneReportNamingIt)
{
    testsupport::TempDir dir;
    const int status = inChild(dir.path(), [] { throw std::runtime_error("disk on fire"); });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const QString report = onlyReport(dir.path());
    EXPECT_TRUE(report.contains("exception: disk on fire")) << report.toStdString();
    EXPECT_TRUE(report.contains("Backtrace:")) << report.toStdString();
}

TEST(CrashReport, NewReportsAreTakenOnce)
{
    testsupport::TempDir dir;
    inChild(dir.path(), [] { std::raise(SIGABRT); });
    os::installCrashReport(dir.path());
    const QStringList first = os::takeNewCrashReports();
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(QFile::exists(first.first()));
    EXPECT_TRUE(first.first().contains("/shown/"));
    EXPECT_TRUE(os::takeNewCrashReports().isEmpty());

    const QString caught = os::writeExceptionReport("bad row");
    ASSERT_FALSE(caught.isEmpty());
    QFile f(caught);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("bad row"));
    // A caught error was shown when it happened; it is not reported again at the next start.
    EXPECT_TRUE(os::takeNewCrashReports().isEmpty());
    // Restore the process's own handlers for the tests that follow.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, SIG_DFL);
}

TEST(CrashReport, InvalidMemoryAccessIsReported)
{
    testsupport::TempDir dir;
    const int status = inChild(dir.path(), [] { writeToProtectedPage(); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_TRUE(onlyReport(dir.path()).contains(os::programName() + " ended on a fatal signal"));
}
