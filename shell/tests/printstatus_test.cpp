// The report status window: its operations, and the window every report of the kit gets.

#include <limits>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/report/printjob.h"
#include "shell/frmprintstatus.h"

namespace {

// Checks the status window by itself, the arithmetic of its gauge, and the windows that print jobs
// open once UsePrintStatusWindows has been given an owner. The job tests print to memory and look
// at the window from inside the report function, through frmPrintStatus, because it is closed
// again when run() returns. A StatusWindows object has to be created before the job and outlive
// it, since its destructor takes the windows out of use again.
report::PrintOptions memoryJob(const QString &title)
{
    report::PrintOptions o;
    o.destination = report::Destination::Memory;
    o.title = title;
    return o;
}

// Installs the program's status windows for one test, owned by a stand-in main window.
struct StatusWindows
{
    QWidget owner;
    StatusWindows()
    {
        // Not held in a variable: the owner widget is its parent and deletes it. The tests reach
        // it through frmPrintStatus.
        new TfrmPrintStatus(&owner);
        UsePrintStatusWindows(&owner);
    }
    // The body of a destructor runs before the members are destroyed, so the owner is withdrawn
    // while it still exists.
    ~StatusWindows() { UsePrintStatusWindows(nullptr); }
};

} // namespace

TEST(PrintStatusWindow, OperationsTakeEffectAtOnce)
{
    TfrmPrintStatus w;
    EXPECT_EQ(w.windowTitle(), "Report Status");
    EXPECT_EQ(w.lblPageGen->text(), "Generating Page: 1");
    EXPECT_EQ(w.GaugeMax(), 400000000);
    EXPECT_EQ(w.cmdCancel->text(), "Cancel");

    w.SetGaugeMin(0);
    w.SetGaugeMax(10);
    w.StepGauge(1);
    w.StepGauge(4);
    // StepGauge adds to the position, so 1 and 4 give 5. The bar itself counts in thousandths of
    // the range: 5 of 10 is 500. SetGaugeProgress below sets the position outright.
    EXPECT_EQ(w.GaugePosition(), 5);
    EXPECT_EQ(w.proGauge->value(), 500);
    w.SetGaugeProgress(10);
    EXPECT_EQ(w.proGauge->value(), w.proGauge->maximum());

    w.SetInfoText("Printing stock transactions...");
    EXPECT_EQ(w.lblAdditionalInfo->text(), "Printing stock transactions...");
    w.NextPage();
    w.NextPage();
    EXPECT_EQ(w.lblPageGen->text(), "Generating Page: 3");
    // Sets the number that NextPage counts on from, so the next page is 8 and not 4.
    w.ShowPageNumber(7);
    w.NextPage();
    EXPECT_EQ(w.lblPageGen->text(), "Generating Page: 8");

    // A child of a hidden window is never visible, so without this the check on the gauge would
    // pass whatever HideGauge does.
    w.show();
    w.HideGauge();
    EXPECT_FALSE(w.proGauge->isVisible());
}

TEST(PrintStatusWindow, MaximumOfAnEmptyTableKeepsThePreviousMaximum)
{
    TfrmPrintStatus w;
    struct Case
    {
        const char *name;
        qint64 max;
        qint64 expected;
    } cases[] = {{"rows", 25, 25}, {"empty table", 0, 25}, {"rows - 1 of an empty table", -1, 25}, {"more rows", 40, 40}};
    // One window serves all cases, so their order matters: 0 and -1 are ignored and leave the 25
    // of the first case, until 40 replaces it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w.SetGaugeMin(0);
        w.SetGaugeMax(c.max);
        EXPECT_EQ(w.GaugeMax(), c.expected);
    }
}

TEST(PrintStatusWindow, BarShowsAnyCountInProportion)
{
    struct Case
    {
        const char *name;
        qint64 min, max, pos;
        int thousandths;
    } cases[] = {
        {"half of ten rows", 0, 10, 5, 500},
        {"before the start", 10, 20, 5, 0},
        {"past the end", 0, 10, 15, 1000},
        {"counts near the 64-bit limit", 0, std::numeric_limits<qint64>::max() - 1, std::numeric_limits<qint64>::max() / 2,
         500},
        {"empty range", 5, 5, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        report::StatusGauge g;
        g.min = c.min;
        g.setMax(c.max);
        g.pos = c.pos;
        // The share is (pos - min) of (max - min), times 1000, held between 0 and 1000: 5 of 10
        // gives 500, and 15 of 10 gives 1000. Near the 64-bit limit a plain multiplication by 1000
        // would overflow, and the range 5 to 5 must not lead to a division by zero.
        EXPECT_EQ(g.thousandths(), c.thousandths);
    }
}

TEST(PrintStatusWindow, AnimationRunsFromStartToStop)
{
    TfrmPrintStatus w;
    w.StartAnimation();
    EXPECT_TRUE(w.AnimationRunning());
    const int first = w.AnimationFrame();
    QEventLoop loop;
    // Timers fire only while an event loop runs. Two intervals and 100 ms leave room for at least
    // one change of frame.
    QTimer::singleShot(TfrmPrintStatus::AnimationIntervalMs * 2 + 100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_NE(w.AnimationFrame(), first);
    w.StopAnimation();
    EXPECT_FALSE(w.AnimationRunning());
}

TEST(PrintStatusWindow, CancelButtonSetsTheFlagAndClosesTheWindow)
{
    TfrmPrintStatus w;
    w.show();
    w.cmdCancel->click();
    EXPECT_TRUE(w.Cancelled());
    EXPECT_TRUE(w.cancelRequested());
    EXPECT_FALSE(w.isVisible());
}

TEST(PrintStatusWindow, EachReportGetsItsOwnWindowStartingAtPageOne)
{
    StatusWindows windows;
    TfrmPrintStatus *first = frmPrintStatus;
    ASSERT_NE(first, nullptr);

    TfrmPrintStatus *seen[2] = {nullptr, nullptr};
    QString startPage[2];
    for (int run = 0; run < 2; ++run) {
        report::PrintJob job(memoryJob(QStringLiteral("Report %1").arg(run)));
        const report::JobResult result = job.run([&](report::Report &r) {
            // Noted while the job runs, to compare afterwards: the window must be the one the
            // variable still names, and a different one for each run.
            seen[run] = frmPrintStatus;
            startPage[run] = frmPrintStatus->lblPageGen->text();
            EXPECT_TRUE(frmPrintStatus->isVisible());
            EXPECT_TRUE(frmPrintStatus->AnimationRunning());
            r.status().setInfoText("Printing clients...");
            r.status().setGaugeMin(0);
            r.status().setGaugeMax(3);
            for (int row = 0; row < 3; ++row) {
                r.print(QStringLiteral("row %1").arg(row));
                r.status().stepGauge(1);
                r.newPage();
            }
            EXPECT_EQ(frmPrintStatus->GaugePosition(), 3);
            EXPECT_EQ(frmPrintStatus->lblAdditionalInfo->text(), "Printing clients...");
            // The window starts at page 1, and the three newPage() calls in the loop bring it to
            // 4.
            EXPECT_EQ(frmPrintStatus->lblPageGen->text(), "Generating Page: 4");
        });
        EXPECT_EQ(result, report::JobResult::Done);
        // Between reports the variable still names the last report's window, closed.
        ASSERT_EQ(frmPrintStatus, seen[run]);
        EXPECT_FALSE(frmPrintStatus->isVisible());
        EXPECT_FALSE(frmPrintStatus->AnimationRunning());
        EXPECT_EQ(frmPrintStatus->parent(), &windows.owner);
    }
    EXPECT_NE(seen[0], first);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(startPage[0], "Generating Page: 1");
    EXPECT_EQ(startPage[1], "Generating Page: 1");
}

TEST(PrintStatusWindow, CancelStopsTheReportAndDiscardsIt)
{
    StatusWindows windows;
    report::PrintJob job(memoryJob(QStringLiteral("Long Report")));
    int rows = 0;
    const report::JobResult result = job.run([&](report::Report &r) {
        for (int row = 0; row < 1000; ++row) {
            if (row == 5)
                frmPrintStatus->cmdCancel->click();
            r.print(QStringLiteral("row %1").arg(row));
            r.newLine();
            // Once the button has been clicked, this call ends the report function. That happens
            // at row 5, before the count goes up, so only rows 0 to 4 are counted and the result
            // is 5.
            r.checkCancelled();
            ++rows;
        }
    });
    EXPECT_EQ(result, report::JobResult::Cancelled);
    EXPECT_EQ(rows, 5);
    // The rows printed before the cancel are thrown away as well, so the document has no page at
    // all.
    EXPECT_EQ(job.document().pageCount(), 0);
}
