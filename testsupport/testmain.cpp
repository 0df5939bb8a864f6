// Main of every test executable: Qt runs offscreen and HOME, the configuration folders and the
// settings store point into a private temporary folder, so no test reads or writes the user's files
// or secrets.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A test that waits on a window nobody answers would hold its whole program until CTest's timeout,
// and CTest names no test when it kills one. The watch names the test that has run too long and the
// windows it left open, then ends the program so that the log shows where it stopped.
class StallWatch : public testing::EmptyTestEventListener
{
public:
    explicit StallWatch(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}
    ~StallWatch() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void OnTestStart(const testing::TestInfo &info) override
    {
        std::lock_guard lock(m_mutex);
        m_test = std::string(info.test_suite_name()) + "." + info.name();
        m_started = std::chrono::steady_clock::now();
    }
    void OnTestEnd(const testing::TestInfo &) override
    {
        std::lock_guard lock(m_mutex);
        m_test.clear();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            m_wake.wait_for(lock, std::chrono::seconds(1));
            if (m_quit || m_test.empty() || std::chrono::steady_clock::now() - m_started < m_limit)
                continue;
            std::fprintf(stderr, "\n%s has run for over %lld s and is stopped.\n", m_test.c_str(),
                         static_cast<long long>(m_limit.count()));
            std::fflush(stderr);
            // Runs only if the test waits in an event loop (a modal window's), which is the usual case.
            QMetaObject::invokeMethod(qApp, [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        std::fprintf(stderr, "  open window: %s \"%s\"\n", w->metaObject()->className(),
                                     qPrintable(w->windowTitle()));
                std::fflush(stderr);
            });
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            std::_Exit(3);
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::string m_test;
    std::chrono::steady_clock::time_point m_started;
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QTemporaryDir home(QDir::tempPath() + "/pelk-test-home-XXXXXX");
    if (!home.isValid())
        return 2;
    const QByteArray homePath = home.path().toLocal8Bit();
    setenv("HOME", homePath.constData(), 1);
    setenv("XDG_CONFIG_HOME", (homePath + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (homePath + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (homePath + "/.cache").constData(), 1);
    QDir().mkpath(home.path() + "/.config");
    // The user's runtime folder (single-instance locks) must be private to the user.
    QDir().mkpath(home.path() + "/.runtime");
    QFile::setPermissions(home.path() + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", (homePath + "/.runtime").constData(), 1);
    // No test reaches the user's desktop services (their secret service above all): the session
    // bus is one that does not exist.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + homePath + "/.runtime/no-session-bus").constData(), 1);

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("PelkTest");
    // The program's name as main() gives it: the tests read the registry keys the program writes
    // under it. Their stores lie in the private home folder above.
    QCoreApplication::setApplicationName("Pelkw7");
    QStandardPaths::setTestModeEnabled(true);

    testing::InitGoogleMock(&argc, argv);
    // No single test comes near this even on a slow, busy machine; PELK_TEST_STALL_SECONDS moves it.
    const char *limit = std::getenv("PELK_TEST_STALL_SECONDS");
    auto *watch = new StallWatch(std::chrono::seconds(limit && std::atoi(limit) > 0 ? std::atoi(limit) : 240));
    testing::UnitTest::GetInstance()->listeners().Append(watch); // owned by GoogleTest from here
    return RUN_ALL_TESTS();
}
