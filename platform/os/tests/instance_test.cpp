/*
 * Checks that an instance lock, identified by its name and folder together, has one holder at a
 * time, whether the second request comes from the same process or from another. A lock stays held
 * until releaseInstanceLock is called, so the tests release what they take.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/os/instance.h"
#include "testsupport/support/tempdir.h"

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(os::acquireInstanceLock("Pelkw7", dir.path()));
    EXPECT_FALSE(os::acquireInstanceLock("Pelkw7", dir.path()));
    // Another name is another lock.
    EXPECT_TRUE(os::acquireInstanceLock("Other", dir.path()));
    os::releaseInstanceLock("Pelkw7", dir.path());
    EXPECT_TRUE(os::acquireInstanceLock("Pelkw7", dir.path()));
    os::releaseInstanceLock("Pelkw7", dir.path());
    os::releaseInstanceLock("Other", dir.path());
}

TEST(InstanceLock, FolderOpenToOthersIsNotTrusted)
{
    testsupport::TempDir dir;
    const QString shared = dir.file("shared");
    QDir().mkpath(shared);
    // Mode 0707: the owner has full access and so has everyone outside the group, which is enough
    // for the lock to be refused.
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::WriteOther | QFileDevice::ReadOther | QFileDevice::ExeOther);
    EXPECT_FALSE(os::acquireInstanceLock("Pelkw7", shared));
}

TEST(InstanceLock, DefaultFolderIsTheUsersRuntimeFolder)
{
    EXPECT_EQ(os::runtimeFolder(), QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
}

TEST(InstanceLock, SecondProcessOfTheSameUserIsRefused)
{
    testsupport::TempDir dir;
    auto childGetsLock = [&] {
        const pid_t pid = fork();
        // _exit skips destructors, so the child leaves the inherited TempDir to the parent. The
        // codes 10 and 20 keep a child that ends in some other way from counting as one that got
        // the lock.
        if (pid == 0)
            _exit(os::acquireInstanceLock("Pelkw7", dir.path()) ? 10 : 20);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 10;
    };
    ASSERT_TRUE(os::acquireInstanceLock("Pelkw7", dir.path()));
    EXPECT_FALSE(childGetsLock());
    os::releaseInstanceLock("Pelkw7", dir.path());
    EXPECT_TRUE(childGetsLock());
}
