// The program's name is given once, to the application object; the places named after it follow.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/os/programname.h"

TEST(ProgramName, RegistryRootFollowsTheApplicationsName)
{
    const QString before = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Othername"));
    EXPECT_EQ(os::programName(), "Othername");
    EXPECT_EQ(os::registryRoot(), "Software\\Othername");
    QCoreApplication::setApplicationName(before);
    EXPECT_EQ(os::registryRoot(), "Software\\" + before);
}
