#include <QStandardPaths>

#include <gtest/gtest.h>

#include "testsupport/support/tempdir.h"

// The test main must keep every test away from the user's real home and settings.
TEST(TestEnvironment, HomeAndSettingsArePrivate)
{
    const QString home = QDir::homePath();
    EXPECT_TRUE(home.contains("pelk-test-home-")) << home.toStdString();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "offscreen");
}

TEST(TempDir, WritesAndReadsNestedFiles)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.write("a/b/c.txt", "hello");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(dir.read("a/b/c.txt"), QByteArray("hello"));
}
