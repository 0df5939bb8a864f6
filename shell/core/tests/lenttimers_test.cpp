// Lent timers: each borrowing window runs its own handler, only while it is the active window.

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include "shell/core/lenttimers.h"

namespace {

// A window together with the timer it borrowed and a count of that timer's ticks. The handler
// captures this, so a Borrower must stay in place for as long as its timer can fire. It does not
// delete the window: each test hands that to an MDI area or a unique_ptr.
struct Borrower
{
    QWidget *window = new QWidget;
    QTimer *timer = nullptr;
    int ticks = 0;
    explicit Borrower(LentTimer kind)
    {
        timer = BorrowTimer(window, kind, [this] { ++ticks; });
    }
};

// Lets timers fire for a while.
void spin()
{
    // 60 ms is room for several ticks of a timer set to 5 ms, but for none of one left at an
    // interval of a second or more.
    QEventLoop loop;
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(LentTimers, IntervalsOfTheTable)
{
    struct Case
    {
        LentTimer kind;
        int interval;
        const char *name;
    } cases[] = {
        {LentTimer::ClientNotesSB, 1000, "ClientNotesSBTimer"},
        {LentTimer::ActCalendarRefresh, 300000, "ActCalendarRefreshTimer"},
        {LentTimer::ActivityReminder, 10000, "ActivityReminderTimer"},
        {LentTimer::QWTimer1, 1000, "QWTimer1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LentTimerInterval(c.kind), c.interval);
        EXPECT_EQ(LentTimerName(c.kind), c.name);
        // A fresh window for each case; it is destroyed at the end of the pass, before the next
        // kind is borrowed.
        QWidget w;
        QTimer *t = BorrowTimer(&w, c.kind, [] {});
        EXPECT_EQ(t->interval(), c.interval);
        EXPECT_FALSE(t->isActive());   // lent disabled
    }
}

TEST(LentTimers, ChildWindowsSharingAKindEachRunTheirOwnHandler)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.show();
    // Made active by hand, so the checks below do not wait for the window system to do it.
    QApplication::setActiveWindow(&main);

    // Activity notes and underwriting notes borrow the same kind of timer.
    Borrower notes(LentTimer::ActNotesSB), underwriting(LentTimer::ActNotesSB);
    // The area wraps the widget in a sub-window and takes ownership, so the widget goes when its
    // sub-window does.
    QMdiSubWindow *first = area->addSubWindow(notes.window);
    QMdiSubWindow *second = area->addSubWindow(underwriting.window);
    first->show();
    second->show();
    // The kind is shared but the timer is not; otherwise stopping one window's timer would stop
    // the other's.
    EXPECT_NE(notes.timer, underwriting.timer);

    area->setActiveSubWindow(first);
    EXPECT_TRUE(notes.timer->isActive());
    EXPECT_FALSE(underwriting.timer->isActive());
    // Shortened only after the lent interval has been set by BorrowTimer, so that ticks fall
    // within spin().
    notes.timer->setInterval(5);
    underwriting.timer->setInterval(5);
    spin();
    EXPECT_GT(notes.ticks, 0);
    EXPECT_EQ(underwriting.ticks, 0);

    area->setActiveSubWindow(second);
    EXPECT_FALSE(notes.timer->isActive());
    EXPECT_TRUE(underwriting.timer->isActive());
    // The count so far is kept because the first window has already ticked: what matters is that
    // it stops growing, not that it is zero.
    const int notesTicks = notes.ticks;
    spin();
    EXPECT_EQ(notes.ticks, notesTicks);
    EXPECT_GT(underwriting.ticks, 0);

    // Closing the window stops its timer, which goes with it.
    QPointer<QTimer> gone = underwriting.timer;
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->close();
    // WA_DeleteOnClose only posts the deletion. No event loop runs at this point, so the deferred
    // delete is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST(LentTimers, WindowOfItsOwnRunsWhileItHasTheFocus)
{
    Borrower reminder(LentTimer::ActivityReminder);
    // Declared after the Borrower and so destroyed before it: the window is gone while the counter
    // its handler writes to still exists.
    std::unique_ptr<QWidget> owner(reminder.window);
    QWidget other;
    reminder.window->show();
    other.show();
    QApplication::setActiveWindow(reminder.window);
    EXPECT_TRUE(reminder.timer->isActive());
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(reminder.timer->isActive());
    QApplication::setActiveWindow(reminder.window);
    EXPECT_TRUE(reminder.timer->isActive());
    // Hiding has to stop the timer as well, not just the loss of activation tested above.
    reminder.window->hide();
    EXPECT_FALSE(reminder.timer->isActive());
}

TEST(LentTimers, CloseThatIsRefusedKeepsTheTimerRunning)
{
    // A window that asks before closing and stays open keeps its clock.
    class Asking : public QWidget
    {
    protected:
        // Ignoring the event makes close() leave the window open, so a timer stopped at the mere
        // request to close would fail the checks below.
        void closeEvent(QCloseEvent *e) override { e->ignore(); }
    } window;
    QTimer *timer = BorrowTimer(&window, LentTimer::ActNotesSB, [] {});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(timer->isActive());
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(timer->isActive());
    // Hiding sends no close event, so the refusal above does not apply and the timer stops.
    window.hide();
    EXPECT_FALSE(timer->isActive());
}

