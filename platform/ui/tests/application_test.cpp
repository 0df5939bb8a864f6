/*
 * These tests cover three services that act on the whole program: the nesting wait cursor, the
 * hint delays, and the guard that turns an exception from a handler into a message and a report
 * file. What they change belongs to the process, not to one test: the override cursor, the style's
 * hints, the signal and terminate handlers. The last test therefore puts the handlers back before
 * it ends.
 */
#include <csignal>
#include <exception>
#include <stdexcept>

#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/os/crashreport.h"
#include "platform/ui/application.h"
#include "platform/ui/hints.h"
#include "platform/ui/waitcursor.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

TEST(WaitCursor, NestsAndRestoresAfterAnException)
{
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        ui::WaitCursor outer;
        {
            // Override cursors stack in Qt, so the end of the inner scope takes off one entry and
            // the outer one still shows.
            ui::WaitCursor inner;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        throw std::runtime_error("fail");
    } catch (const std::exception &) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(HintDelays, AreProgramWide)
{
    ui::setHintDelays(200, 2500);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);
    EXPECT_EQ(ui::hintHidePause(), 2500);
    // Set a second time to show that later values replace the first ones.
    ui::setHintDelays(350, 4000);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 350);
}

TEST(ApplicationObject, ExceptionFromAnEventIsShownRecordedAndTheProgramGoesOn)
{
    testsupport::TempDir dir;
    os::installCrashReport(dir.path());
    testsupport::ScriptedMessages msgs;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("Table is locked"); });
    // The button's click handler runs inside the guard as it would inside the event loop.
    const bool result = ui::Application::runGuarded([&] {
        button.click();
        return true;
    });
    // The throw skips the body's "return true"; false tells the caller that the guard caught
    // something.
    EXPECT_FALSE(result);
    EXPECT_EQ(msgs.lastText(), "Table is locked");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(QDir(dir.path()).entryList({"error-*.txt"}).size(), 1);
    // Not a crash: nothing for the next start to report.
    EXPECT_TRUE(os::takeNewCrashReports().isEmpty());
    // These handlers outlive the test, and changed ones would act on whichever tests run next in
    // the process.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, SIG_DFL);
    std::set_terminate(nullptr);
}
