// Main of every test executable: Qt runs offscreen and HOME, the configuration folders and the
// settings store point into a private temporary folder, so no test reads or writes the user's files.

#include <cstdlib>

#include <QApplication>
#include <QDir>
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

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("PelkTest");
    QCoreApplication::setApplicationName("pelkw7-test");
    QStandardPaths::setTestModeEnabled(true);

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
