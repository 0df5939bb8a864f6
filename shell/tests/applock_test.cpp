// "Minimize and &Lock": the restore asks for the login while the program is locked.

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "shell/applock.h"

namespace {

// Wires a TAppLock to a real main window and to flags the test can read and set. The lambdas
// capture this, so the object must stay where it was built. The lock is declared last and so
// destroyed first, while the window and flags it was given still exist.
struct LockedProgram
{
    QMainWindow main;
    bool locked = false;
    bool usersDefined = true;
    QList<bool> answers;     // the login dialog's results, in order
    int logins = 0;
    std::unique_ptr<TAppLock> lock;

    LockedProgram()
    {
        AppLockContext c;
        c.mainWindow = &main;
        c.locked = &locked;
        c.loginTookPlace = [this] { return usersDefined; };
        // Answers are taken from the front; with none left the login counts as refused, so a
        // forgotten answer shows up as a program still locked.
        c.login = [this] {
            ++logins;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        lock = std::make_unique<TAppLock>(c);
        main.show();
    }
    void restore()
    {
        main.showNormal();
        // Lets reactions queued by the window's change of state run before the test looks at the
        // result.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(AppLock, RestoreAsksForTheLoginUntilItSucceeds)
{
    LockedProgram p;
    p.lock->Lock1Click();
    EXPECT_TRUE(p.locked);
    EXPECT_TRUE(p.main.isMinimized());

    p.answers = {false};
    p.restore();
    EXPECT_EQ(p.logins, 1);
    EXPECT_TRUE(p.locked);
    EXPECT_TRUE(p.main.isMinimized());

    p.answers = {true};
    p.restore();
    EXPECT_EQ(p.logins, 2);
    EXPECT_FALSE(p.locked);
    EXPECT_FALSE(p.main.isMinimized());

    // An ordinary minimise and restore asks nothing.
    p.main.showMinimized();
    p.restore();
    EXPECT_EQ(p.logins, 2);
}

TEST(AppLock, WithoutUsersTheLockOnlyMinimises)
{
    LockedProgram p;
    p.usersDefined = false;
    p.lock->Lock1Click();
    EXPECT_TRUE(p.main.isMinimized());
    p.restore();
    // With no users defined the restore must not even ask.
    EXPECT_EQ(p.logins, 0);
    EXPECT_FALSE(p.main.isMinimized());
}

TEST(AppLock, WindowsOfTheirOwnAreHiddenToo)
{
    LockedProgram p;
    QWidget reminderWindow;
    reminderWindow.show();
    p.lock->Lock1Click();
    EXPECT_TRUE(reminderWindow.isMinimized());
}
