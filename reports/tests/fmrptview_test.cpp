/*
 * Checks the report view window: loading a layout by definition id, placing rows in the grid and
 * reporting what does not fit. The layout has to be loaded before rows are added, as it sets the
 * columns, alignments and fonts. The caller sets the row count and passes grid row numbers, with
 * rows 0 and 1 taken by the headings. A failed load leaves a window that closes instead of
 * showing.
 */
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "reports/fmrptview.h"
#include "reports/tests/reportstesting.h"
#include "testsupport/support/scriptedmessages.h"

TEST(ReportView, GridShowsTheLinesAsTheDefinitionAlignsThem)
{
    // The window prints today's date, so the clock is fixed to get "March 5, 2024".
    os::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    reportstest::SystemDb sys;
    sys.addTestDefinition();
    testsupport::ScriptedMessages msgs;
    TfmRptView view(sys.ctx);
    view.ReportTitle->setText(QStringLiteral("Commission - Issue - All - Bob"));
    ASSERT_TRUE(view.LoadReportLayout(QStringLiteral("TEST")));
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Report View - TEST"));
    EXPECT_EQ(view.ReportDate->text(), QStringLiteral("March 5, 2024"));
    EXPECT_EQ(view.ReportTitle->font().pointSize(), 12);
    EXPECT_EQ(view.ResultList->font().pointSize(), 10);
    EXPECT_EQ(view.HeaderPanel->height(), view.ReportTitle->sizeHint().height() + 20);

    ASSERT_EQ(view.ResultList->columnCount(), 4);
    EXPECT_EQ(view.Alignments(), (QStringList {QStringLiteral("L"), QStringLiteral("C"), QStringLiteral("R"), QString()}));
    // Pixel widths depend on the fonts of the machine, so the expected widths are worked out from
    // the grid's own font.
    const int avg = QFontMetrics(view.ResultList->font()).averageCharWidth();
    EXPECT_EQ(view.AverageCharWidth(), avg);
    EXPECT_EQ(view.ResultList->columnWidth(0), 11 * avg);
    EXPECT_EQ(view.ResultList->columnWidth(2), 13 * avg);

    const QStringList lines[] = {
        {QStringLiteral("Smith"), QStringLiteral("Annual"), QStringLiteral("$1,200.00"), QStringLiteral("ZZ")},
        {QStringLiteral("Jones")},
    };
    // Two heading rows plus two data rows, so the data starts at row 2.
    view.ResultList->setRowCount(2 + 2);
    view.AddRow(lines[0], 2);
    // A single value for four columns: the remaining cells show nothing, and no message appears.
    view.AddRow(lines[1], 3);
    EXPECT_EQ(msgs.count(), 0);

    struct Cell { int row, column; const char *text; Qt::Alignment alignment; } cells[] = {
        {0, 0, "Client", Qt::AlignLeft},       // the heading rows follow the data alignment
        {1, 1, "Mode", Qt::AlignHCenter},
        {1, 2, "Amount", Qt::AlignRight},
        {1, 3, "", {}},                        // no data letter: no heading either
        {2, 0, "Smith", Qt::AlignLeft},
        {2, 1, "Annual", Qt::AlignHCenter},
        {2, 2, "$1,200.00", Qt::AlignRight},
        {2, 3, "", {}},
        {3, 0, "Jones", Qt::AlignLeft},
        {3, 1, "", Qt::AlignHCenter},
    };
    for (const Cell &c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        Qt::Alignment alignment;
        EXPECT_EQ(view.ShownText(c.row, c.column, &alignment), QString::fromLatin1(c.text));
        // An empty alignment marks a column without a data letter, where only the text is
        // compared.
        if (c.alignment) {
            EXPECT_EQ(alignment, c.alignment);
        }
    }
    // The headings stay in view above the scrolling lines.
    EXPECT_TRUE(view.ResultList->isRowHidden(0));
    EXPECT_TRUE(view.ResultList->isRowHidden(1));
    EXPECT_EQ(view.ResultList->horizontalHeaderItem(0)->text(), QStringLiteral("Client\nName"));
    EXPECT_EQ(view.ResultList->horizontalHeaderItem(3)->text(), QStringLiteral("\n"));
}

TEST(ReportView, RowsOutsideTheGridAreReported)
{
    reportstest::SystemDb sys;
    sys.addTestDefinition();
    testsupport::ScriptedMessages msgs;
    TfmRptView view(sys.ctx);
    ASSERT_TRUE(view.LoadReportLayout(QStringLiteral("TEST")));
    view.ResultList->setRowCount(3);
    // Five values for four columns give one error, and the four that fit are still placed.
    view.AddRow({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}, 2);
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(view.ResultList->item(2, 3)->text(), QStringLiteral("d"));
    // Three rows are numbered 0 to 2, so row 3 is outside the grid.
    view.AddRow({QStringLiteral("x")}, 3);
    EXPECT_EQ(msgs.count(), 2);
}

TEST(ReportView, UnknownDefinitionOrMissingTablesCloseTheWindowWithTheirMessage)
{
    struct Case { const char *name; bool withTables; const char *id; QStringList messages; };
    const Case cases[] = {
        {"unknown id", true, "NONE", {QStringLiteral("Invalid report id")}},
        {"no report tables", false, "CRPC", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reportstest::SystemDb sys;
        // A second context whose database has no report tables, used for the second case only.
        AppContext empty(sys.dir.path());
        empty.dbSYS.create(sys.dir.file(QStringLiteral("empty.abs")), 4096);
        testsupport::ScriptedMessages msgs;
        TfmRptView view(c.withTables ? sys.ctx : empty);
        EXPECT_FALSE(view.LoadReportLayout(QString::fromLatin1(c.id)));
        if (c.withTables) {
            EXPECT_EQ(msgs.texts(), c.messages);
        } else {
            // The failed open is reported when the window is made, then the layout refuses.
            ASSERT_EQ(msgs.count(), 2);
            EXPECT_EQ(msgs.lastText(), QStringLiteral("Unable to open report files"));
        }
        bool shown = false;
        // Bound to the window, so that the timer dies with it when exec() returns at once.
        QTimer::singleShot(50, &view, [&] {
            // Runs only if exec() really shows the window. It then records that and closes the
            // window, so the test fails instead of hanging.
            shown = view.isVisible();
            view.close();
        });
        // After a failed load exec() has to return Rejected by itself, without the window becoming
        // visible.
        EXPECT_EQ(view.exec(), QDialog::Rejected);
        EXPECT_FALSE(shown);
    }
}
