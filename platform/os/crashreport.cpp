/*
 * Writes crash and error reports as text files and later hands over the crash reports not yet
 * shown. installCrashReport must run first: it makes the folder and prepares byte copies of its
 * path and of the program's name, because onFatalSignal may not allocate. The signal handler and
 * onTerminate then both go through openReport and writeBacktrace on a bare descriptor.
 * writeExceptionReport works in ordinary code with a QFile and names its files error-*, so
 * takeNewCrashReports, which looks for crash-*, does not pick them up.
 */
#include "platform/os/crashreport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/os/clock.h"
#include "platform/os/privatefiles.h"
#include "platform/os/programname.h"

namespace os {

namespace {

QString g_folder;
// The folder as bytes, made before any crash: a signal handler may not allocate.
char g_folderBytes[4096] = {0};
// The program's name, copied at installation: the signal handler may not make a QString.
char g_programName[256] = {0};
std::terminate_handler g_previousTerminate = nullptr;

// A signal added here needs a case in signalName too, or its report just says "signal".
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Async-signal-safe text building.
void append(char *buf, size_t size, const char *text)
{
    // The buffer must already hold a terminated string, since its end is searched for here. Text
    // that does not fit is cut, and the terminator still gets its place.
    const size_t len = strlen(buf);
    size_t i = 0;
    while (text[i] && len + i + 1 < size) {
        buf[len + i] = text[i];
        ++i;
    }
    buf[len + i] = 0;
}

void appendNumber(char *buf, size_t size, long long v)
{
    char digits[24];
    int n = 0;
    const bool neg = v < 0;
    // Negating in unsigned arithmetic also works for the lowest long long, whose positive value
    // the signed type cannot hold.
    unsigned long long u = neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // The digits come out lowest first: 305 gives 5, 0, 3, and the loop below turns them round.
    // Testing at the end lets 0 still give one digit.
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u && n < 22);
    char out[26];
    int k = 0;
    if (neg)
        out[k++] = '-';
    while (n)
        out[k++] = digits[--n];
    out[k] = 0;
    append(buf, size, out);
}

void writeText(int fd, const char *text)
{
    size_t len = strlen(text);
    // write() may take only part of the text, so the loop goes on with the rest. An error ends it
    // quietly and leaves a shorter report.
    while (len > 0) {
        const ssize_t n = ::write(fd, text, len);
        if (n <= 0)
            return;
        text += n;
        len -= size_t(n);
    }
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "signal";
    }
}

// Opens a new report file "crash-<seconds>-<pid>[-n].txt"; -1 when none can be made.
int openReport()
{
    // Empty until installCrashReport has copied a path that fits the buffer.
    if (!g_folderBytes[0])
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char path[4200] = {0};
        append(path, sizeof path, g_folderBytes);
        append(path, sizeof path, "/crash-");
        appendNumber(path, sizeof path, static_cast<long long>(::time(nullptr)));
        append(path, sizeof path, "-");
        appendNumber(path, sizeof path, ::getpid());
        if (attempt) {
            append(path, sizeof path, "-");
            appendNumber(path, sizeof path, attempt);
        }
        append(path, sizeof path, ".txt");
        // O_EXCL refuses a name that exists, so an earlier report is not overwritten; only then is
        // the next suffix tried. Another error, such as a missing folder, would not go away with a
        // new name and ends the search.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void writeBacktrace(int fd)
{
    // Deeper stacks are cut at 64 frames. backtrace_symbols_fd writes straight to the descriptor,
    // where backtrace_symbols would call malloc.
    void *frames[64];
    const int n = ::backtrace(frames, 64);
    writeText(fd, "Backtrace:\n");
    ::backtrace_symbols_fd(frames, n, fd);
}

void onFatalSignal(int sig)
{
    const int fd = openReport();
    if (fd >= 0) {
        writeText(fd, g_programName);
        writeText(fd, " ended on a fatal signal: ");
        writeText(fd, signalName(sig));
        // With ten-digit numbers the text takes 10 + 10 + 28 + 10 + 1 = 59 characters, so it fits
        // with its terminator.
        char line[64] = {0};
        append(line, sizeof line, "\nProcess: ");
        appendNumber(line, sizeof line, ::getpid());
        append(line, sizeof line, "\nTime (seconds since 1970): ");
        appendNumber(line, sizeof line, static_cast<long long>(::time(nullptr)));
        append(line, sizeof line, "\n");
        writeText(fd, line);
        writeBacktrace(fd);
        ::close(fd);
    }
    // Let the system end the process as the signal asks (core file, exit status).
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void onTerminate()
{
    QString what = QStringLiteral("an exception that was not caught");
    // The pointer is null when std::terminate was reached without an active exception; the text
    // above then stands. Rethrowing is how the type and message are got back from the pointer.
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            what = QStringLiteral("exception: ") + QString::fromLocal8Bit(ex.what());
        } catch (...) {
            what = QStringLiteral("an exception of unknown type");
        }
    }
    const int fd = openReport();
    if (fd >= 0) {
        const QByteArray head = programName().toLocal8Bit() + " ended on " + what.toLocal8Bit() + "\nTime: "
                                + QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + "\n";
        writeText(fd, head.constData());
        writeBacktrace(fd);
        ::close(fd);
    }
    // The abort below must not write a second report.
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

QString crashReportFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + programName() + QStringLiteral("/crash");
}

void installCrashReport(const QString &folder)
{
    // Set before crashReportFolder() is called, which returns this folder, or the default when it
    // is empty.
    g_folder = folder;
    const QString dir = crashReportFolder();
    makePrivateFolder(dir);
    const QByteArray bytes = QFile::encodeName(dir);
    // A path too long for the buffer is not copied at all, as a cut one would name another folder.
    // The extra byte is the terminating zero.
    if (size_t(bytes.size()) < sizeof g_folderBytes - 1)
        memcpy(g_folderBytes, bytes.constData(), size_t(bytes.size()) + 1);
    const QByteArray name = programName().toLocal8Bit();
    if (size_t(name.size()) < sizeof g_programName - 1)
        memcpy(g_programName, name.constData(), size_t(name.size()) + 1);
    // backtrace() loads its unwinder on first use, which is not safe inside a signal handler.
    void *warm[1];
    ::backtrace(warm, 1);

    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESETHAND restores the default action on entry, so the same signal raised again inside
    // the handler ends the process instead of looping. SA_NODEFER leaves the signal unblocked, so
    // the raise() at the handler's end acts at once.
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
    g_previousTerminate = std::set_terminate(onTerminate);
}

QString writeExceptionReport(const QString &what)
{
    const QString dir = crashReportFolder();
    makePrivateFolder(dir);
    const QString stamp = os::now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // Two reports in the same millisecond get different names, because NewOnly fails on an
    // existing file. Other open errors are retried as well, so a folder that cannot be written to
    // gives the empty text after 100 tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QStringLiteral("%1/error-%2%3.txt")
                                 .arg(dir, stamp, attempt ? QStringLiteral("-%1").arg(attempt) : QString());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            continue;
        f.write(programName().toLocal8Bit() + " caught an error and went on: " + what.toLocal8Bit() + "\nTime: "
                + os::now().toString(Qt::ISODate).toLatin1() + "\n");
        // The text is still in QFile's buffer, while writeBacktrace writes to the descriptor
        // directly. Without the flush the backtrace would come before the heading.
        f.flush();
        writeBacktrace(f.handle());
        f.close();
        return path;
    }
    return {};
}

QStringList takeNewCrashReports()
{
    const QDir dir(crashReportFolder());
    QStringList out;
    // QDir::Time sorts the newest first, and Reversed turns that round.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Time | QDir::Reversed);
    if (files.isEmpty())
        return out;
    dir.mkpath(QStringLiteral("shown"));
    for (const QFileInfo &fi : files) {
        const QString target = dir.filePath(QStringLiteral("shown/") + fi.fileName());
        // QFile::rename does not replace an existing file. A report that cannot be moved is left
        // out of the result and is found again at the next call.
        QFile::remove(target);
        if (QFile::rename(fi.filePath(), target))
            out << target;
    }
    return out;
}

} // namespace os
