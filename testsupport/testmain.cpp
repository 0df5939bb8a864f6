// Main of every test executable: Qt runs offscreen and HOME, the configuration folders and the
// settings store point into a private temporary folder, so no test reads or writes the user's files
// or secrets.

#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
