// The progress window: a cancel asked for by double-click reaches a loop that polls between rows.

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QProgressBar>

#include <gtest/gtest.h>

#include "shell/core/fmprogress.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Queues the click instead of delivering it, so it waits until something processes events. The
// event is allocated with new because postEvent takes ownership of it.
void postDoubleClick(QWidget *w)
{
    const QPointF at(2, 2);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
}

// A loop of `rows` rows as the callers write it; returns the rows done before it stopped. At row
// `doubleClickAt` the user double-clicks the text, and that row polls until the window says the
// question was answered: only CancelRequested lets the window see the click.
int runRows(TfmProgress &progress, int rows, int doubleClickAt)
{
    int answered = 0;
    QObject::connect(&progress, &TfmProgress::CancelAnswered, [&answered] { ++answered; });
    int done = 0;
    for (int i = 0; i < rows; ++i) {
        // Polled once at the top of each row, before the row counts as done.
        bool cancel = progress.CancelRequested();
        if (i == doubleClickAt) {
            postDoubleClick(progress.StatusLabel);
            // Bounds the wait: a click that is never answered fails the check below after ten
            // seconds instead of hanging the test.
            QDeadlineTimer deadline(10'000);
            while (answered == 0 && !deadline.hasExpired())
                cancel = progress.CancelRequested();
            EXPECT_EQ(answered, 1) << "the double-click was never answered";
        }
        // Tested before the count goes up, so the row at which the cancel arrives is not included.
        // With the click at row 3, rows 0, 1 and 2 are done and the result is 3.
        if (cancel)
            break;
        ++done;
        progress.setProgress(done, rows);
    }
    return done;
}

} // namespace

TEST(ProgressWindow, DoubleClickAnsweredYesStopsTheLoopBetweenRows)
{
    testsupport::ScriptedMessages msgs;
    // The answer is queued before the loop starts, since the question comes up inside
    // CancelRequested with nobody there to reply.
    msgs.answerNext(ui::MsgButton::Yes);
    TfmProgress progress;
    progress.start(QStringLiteral("Creating Tables"));
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.statusText(), "Creating Tables");
    EXPECT_EQ(progress.position(), 0);

    EXPECT_EQ(runRows(progress, 10, 3), 3);
    EXPECT_TRUE(progress.Cancelled());
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), "Cancel Running Process?");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Confirmation);
    EXPECT_EQ(msgs.shown().last().buttons, (QList<ui::MsgButton>{ui::MsgButton::Yes, ui::MsgButton::No}));
}

TEST(ProgressWindow, DoubleClickAnsweredNoLeavesTheWorkRunning)
{
    testsupport::ScriptedMessages msgs;
    msgs.answerNext(ui::MsgButton::No);
    TfmProgress progress;
    progress.start(QStringLiteral("Creating Tables"));
    // All 6 rows finish although row 2 asked the question. The last call is setProgress(6, 6),
    // which puts the position at 100, the upper end when start is given no limits.
    EXPECT_EQ(runRows(progress, 6, 2), 6);
    EXPECT_FALSE(progress.Cancelled());
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(progress.position(), 100);
}

// The position is the done share of the range given to start, held within that range. Here the
// range is 0 to 500, so 50 of 100 gives 250, and 11 of 10 would give 550 but stays at 500. A total
// of zero must give the lower limit and not divide by it.
TEST(ProgressWindow, PositionFollowsTheCallersLimitsAndNeverLeavesThem)
{
    TfmProgress progress;
    progress.start(QStringLiteral("Updating Zip Codes"), 0, 500);
    struct Case
    {
        const char *name;
        // 64-bit counts, because the last case uses values beyond the range of a 32-bit integer.
        qint64 done, total;
        int expected;
    } cases[] = {
        {"half", 50, 100, 250},
        {"nothing to do", 0, 0, 0},
        {"overshoot by a row", 11, 10, 500},
        {"huge counts", 3'000'000'000LL, 6'000'000'000LL, 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        progress.setProgress(c.done, c.total);
        EXPECT_EQ(progress.position(), c.expected);
    }
    progress.setPosition(900);
    EXPECT_EQ(progress.position(), 500);
    // step adds to the current position where setPosition replaces it: 10 + 5 = 15.
    progress.setPosition(10);
    progress.step(5);
    EXPECT_EQ(progress.position(), 15);
}

TEST(ProgressWindow, EscapeDoesNotCloseTheWindowUnderTheLoop)
{
    TfmProgress progress;
    progress.start(QStringLiteral("Creating Tables"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once and does not take ownership, so the event can live on the
    // stack and its effect can be checked on the next line.
    QApplication::sendEvent(&progress, &escape);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(progress.Cancelled());
}
