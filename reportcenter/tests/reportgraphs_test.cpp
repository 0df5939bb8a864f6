// The allocation graph: its stored options, the palette, which classes become slices in which
// colour, and where the graph lands on the printed page.

#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QtPdf/QPdfDocument>

#include <gtest/gtest.h>

#include "platform/report/printjob.h"
#include "reportcenter/reportgraphs.h"
#include "reportcenter/tests/rctesting.h"
#include "testsupport/support/screenshot.h"
#include "testsupport/support/tempdir.h"

using namespace reportcenter;

using rctest::picturesOf;

namespace {

// Takes the allocation graph from its stored text to the printed page. Option records pass through
// GraphOptionsToStrings and StringsToGraphOptions as a list of lines addressed by position, and
// the palette tests pin the colours that the slice tests then use as expected values. The chart
// tests fill a TfrmGraphCreate and read the outcome from its series and its background brush. The
// print tests run PrintGraph inside a PrintJob and take the place of the picture from the job's
// document, or the text from a PDF in a temporary folder.
TGraphOptions sampleOptions()
{
    // Elevation, perspective and tilt are 10, 20 and 30, and the three colours differ too, so two
    // lines swapped in writing or reading show up in a comparison.
    TGraphOptions o;
    o.ChartType = BarChart;
    o.Elevation = 10;
    o.Perspective = 20;
    o.Tilt = 30;
    o.BackColor = 255;
    o.UseGradient = true;
    o.GradientStart = 65280;
    o.GradientEnd = 16711680;
    o.GradientDirection = GradientFromLeft;
    o.View3D = true;
    return o;
}

report::PrintOptions memoryJob()
{
    report::PrintOptions o;
    // The pages are read back through job.document(). A test that needs a real file changes the
    // destination and sets fileName on its own copy.
    o.destination = report::Destination::Memory;
    o.showStatus = false;
    o.title = QStringLiteral("Graph");
    return o;
}

} // namespace

TEST(GraphOptionsText, PerspectiveIsWrittenBeforeElevationAndEveryValueReadsBack)
{
    // The list starts with a stale entry: the exact comparison below fails if the writer appends
    // instead of replacing.
    QStringList lines {QStringLiteral("left over")};
    GraphOptionsToStrings(sampleOptions(), lines);
    EXPECT_EQ(lines, QStringList({"3", "20", "10", "30", "255", "65280", "16711680", "lr", "True", "True"}));

    TGraphOptions back;
    ASSERT_TRUE(StringsToGraphOptions(lines, back));
    EXPECT_EQ(back, sampleOptions());
}

TEST(GraphOptionsText, EachDirectionHasItsCodeAndAnUnknownOneWritesAnEmptyLineThatKeepsTheValue)
{
    const struct
    {
        int direction;
        const char *code;
    } cases[] = {{GradientFromBottom, "tb"}, {GradientFromLeft, "lr"}, {GradientFromCenter, "fc"},
                 {GradientFromBottomLeft, "bl"}, {3, ""}, {-1, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.direction);
        TGraphOptions o;
        o.GradientDirection = c.direction;
        QStringList lines;
        GraphOptionsToStrings(o, lines);
        EXPECT_EQ(lines.at(7), QLatin1String(c.code));
        TGraphOptions back;
        // The target starts at GradientFromCenter to show whether reading touched it: "lr" turns
        // it into GradientFromLeft, while the empty line written for 3 leaves it at
        // GradientFromCenter. An empty direction is no damage, so reading still succeeds.
        back.GradientDirection = GradientFromCenter;
        ASSERT_TRUE(StringsToGraphOptions(lines, back));
        EXPECT_EQ(back.GradientDirection, *c.code ? c.direction : int(GradientFromCenter));
    }
}

TEST(GraphOptionsText, TheNineDesignLinesLeaveTheThreeDViewAsItWas)
{
    // Both values are tried, since with one alone a reader that sets a fixed value could pass.
    for (bool view3D : {false, true}) {
        SCOPED_TRACE(view3D);
        TGraphOptions o;
        o.View3D = view3D;
        // A chart type other than the expected PieChart, so that the check below proves the lines
        // were really read.
        o.ChartType = LineChart;
        ASSERT_TRUE(StringsToGraphOptions(DefaultGraphOptionLines(), o));
        EXPECT_EQ(o.View3D, view3D);
        EXPECT_EQ(o.ChartType, PieChart);
        EXPECT_EQ(o.Elevation, 315);
        EXPECT_EQ(o.Perspective, 0);
        EXPECT_EQ(o.BackColor, 16777215);
        EXPECT_EQ(o.GradientDirection, GradientFromBottomLeft);
        EXPECT_FALSE(o.UseGradient);
    }
}

TEST(GraphOptionsText, OnlyTheExactWordsTrueAndKnownCodesCount)
{
    // Each row replaces one line of the text of sampleOptions; the last three columns are what
    // reading must then give.
    const struct
    {
        const char *name;
        int line;
        const char *text;
        bool useGradient;
        bool view3D;
        int direction;
    } cases[] = {
        {"lower-case true", 8, "true", false, true, GradientFromLeft},
        {"blank after True", 8, "True ", false, true, GradientFromLeft},
        {"3-D yes", 9, "Yes", true, false, GradientFromLeft},
        {"upper-case code", 7, "LR", true, true, GradientFromCenter},
        {"unknown code", 7, "xy", true, true, GradientFromCenter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        GraphOptionsToStrings(sampleOptions(), lines);
        lines[c.line] = QString::fromLatin1(c.text);
        TGraphOptions o;
        o.GradientDirection = GradientFromCenter;
        o.View3D = true;
        ASSERT_TRUE(StringsToGraphOptions(lines, o));
        EXPECT_EQ(o.UseGradient, c.useGradient);
        EXPECT_EQ(o.View3D, c.view3D);
        EXPECT_EQ(o.GradientDirection, c.line == 7 ? c.direction : int(GradientFromLeft));
    }
}

TEST(GraphOptionsText, ADamagedListChangesNothingAndSaysWhy)
{
    QStringList good;
    GraphOptionsToStrings(sampleOptions(), good);
    // Eight lines are too few, while the nine design lines are accepted. The damaged rows spoil
    // one number each and leave the lines around it good.
    const struct
    {
        const char *name;
        QStringList lines;
        const char *why;
    } cases[] = {
        {"empty", {}, "0 lines"},
        {"eight lines", good.mid(0, 8), "8 lines"},
        {"word for the chart type", [&] { QStringList l = good; l[0] = "pie"; return l; }(), "Line 0"},
        {"decimal tilt", [&] { QStringList l = good; l[3] = "1.5"; return l; }(), "Line 3"},
        {"empty end colour", [&] { QStringList l = good; l[6] = ""; return l; }(), "Line 6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TGraphOptions o;
        QString why;
        EXPECT_FALSE(StringsToGraphOptions(c.lines, o, &why));
        EXPECT_EQ(o, TGraphOptions());
        // The reason counts lines from 0, like the positions in the list.
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
}

TEST(GraphPalette, TenColoursRepeatUpToNinetyNineAndBlackBeyond)
{
    // From 0 to 99 the last digit picks the colour: 19 gives the colour of 9 and 90 that of 0. At
    // 100 the repetition stops, and -1 is black as well.
    const struct
    {
        int index;
        QRgb rgb;
    } cases[] = {{0, 0x0000FF},  {1, 0xFF0000},  {2, 0x008080},  {3, 0xFFFF00}, {4, 0x008000},
                 {5, 0x800000},  {6, 0x000080},  {7, 0x00FFFF},  {8, 0x808000}, {9, 0x800080},
                 {10, 0x0000FF}, {19, 0x800080}, {90, 0x0000FF}, {99, 0x800080}, {100, 0x000000},
                 {-1, 0x000000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        // QColor ignores the alpha byte of a plain QRgb, so the table can leave it out and still
        // compare equal to an opaque colour.
        EXPECT_EQ(SliceColor(c.index), QColor(c.rgb));
    }
}

TEST(GraphPalette, StoredColourValuesKeepRedInTheLowestByte)
{
    // 255 is 0x0000FF, which would be blue in the usual RGB order and is red here; 16711680 is
    // 0xFF0000 and gives blue.
    EXPECT_EQ(ColorFromValue(255), QColor(Qt::red));
    EXPECT_EQ(ColorFromValue(16711680), QColor(Qt::blue));
    EXPECT_EQ(ColorFromValue(16777215), QColor(Qt::white));
    // Red 0x12 goes to the lowest byte and blue 0x56 to the third, giving 0x563412.
    EXPECT_EQ(ColorValue(QColor(0x12, 0x34, 0x56)), 0x563412);
    // The old program's system colours are negative; they read as white rather than as garbage.
    EXPECT_EQ(ColorFromValue(int(0x80000005)), QColor(Qt::white));
}

TEST(AllocationGraph, AClassOfNoShareGetsNoSliceAndTheNextKeepsTheColourOfItsPosition)
{
    TfrmGraphCreate graph;
    // Five classes go in and three points come out: Income has no share, and the last entry has
    // neither a name nor a positive value.
    AddAllocationPoints(graph, {"Growth", "Income", "Bonds", OtherAssetsMarker, ""},
                        {"60.00", "0.00", "35.00", "5.00", "-1.00"});
    ASSERT_EQ(graph.Series1->count(), 3);
    const QList<QPieSlice *> slices = graph.Series1->slices();
    EXPECT_EQ(slices[0]->label(), "Growth(60.00%)");
    EXPECT_EQ(slices[1]->label(), "Bonds(35.00%)");
    // The marker is replaced by a readable name, with a blank before the bracket that the labels
    // of ordinary classes do not have.
    EXPECT_EQ(slices[2]->label(), "Other Assets (5.00%)");
    EXPECT_EQ(slices[0]->color(), SliceColor(0));
    // Bonds is the second slice but stood at position 2 of the input, counted from 0, so it takes
    // SliceColor(2) and not SliceColor(1).
    EXPECT_EQ(slices[1]->color(), SliceColor(2));
    EXPECT_EQ(slices[2]->color(), SliceColor(3));
    EXPECT_DOUBLE_EQ(slices[1]->value(), 35.0);
    // The same points in every series, so that any chart type shows them.
    EXPECT_EQ(graph.Series3->count(), 3);
    // In the bar series each point is a bar set of its own, which is why colour and label are
    // looked up on the sets.
    ASSERT_EQ(graph.Series4->count(), 3);
    EXPECT_EQ(graph.Series4->barSets()[1]->color(), SliceColor(2));
    EXPECT_EQ(graph.Series5->barSets()[2]->label(), "Other Assets (5.00%)");
}

TEST(AllocationGraph, ChartTypeShowsItsSeriesAloneAndTheBackgroundFollowsTheOptions)
{
    TfrmGraphCreate graph;
    FillChartSeries({"A", "B"}, {"1", "2"}, graph);
    const struct
    {
        int type;
        // The one series that may be visible; null for the types 0 and 5, where none may be.
        QAbstractSeries *shown;
    } cases[] = {{PieChart, graph.Series1}, {LineChart, graph.Series3}, {BarChart, graph.Series4},
                 {HorizontalBarChart, graph.Series5}, {0, nullptr}, {5, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        TGraphOptions o;
        o.ChartType = c.type;
        ApplyGraphOptions(graph, o);
        for (QAbstractSeries *s : graph.series())
            EXPECT_EQ(s->isVisible(), s == c.shown);
    }

    TGraphOptions o;
    o.BackColor = 255;
    ApplyGraphOptions(graph, o);
    EXPECT_EQ(graph.chart->backgroundBrush().color(), QColor(Qt::red));
    o.UseGradient = true;
    o.GradientStart = 65280;
    o.GradientEnd = 16711680;
    o.GradientDirection = GradientFromLeft;
    ApplyGraphOptions(graph, o);
    // gradient() is null for a plain brush, so the pointer is checked before its type is read.
    const QGradient *g = graph.chart->backgroundBrush().gradient();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->type(), QGradient::LinearGradient);
    EXPECT_EQ(g->stops().first().second, QColor(Qt::green));
    EXPECT_EQ(g->stops().last().second, QColor(Qt::blue));
    const auto *linear = static_cast<const QLinearGradient *>(g);
    // From the left means that x grows while y stays the same.
    EXPECT_LT(linear->start().x(), linear->finalStop().x());
    EXPECT_EQ(linear->start().y(), linear->finalStop().y());
    o.GradientDirection = GradientFromCenter;
    ApplyGraphOptions(graph, o);
    EXPECT_EQ(graph.chart->backgroundBrush().gradient()->type(), QGradient::RadialGradient);
}

TEST(AllocationGraph, ValuesThatAreNoNumberCountZeroInTheSeries)
{
    TfrmGraphCreate graph;
    // Three names meet two values: "n/a" and the value lacking for C both count as zero, yet each
    // keeps its point. AddAllocationPoints, by contrast, drops a class of no share.
    FillChartSeries({"A", "B", "C"}, {"12.5", "n/a"}, graph, 2);
    ASSERT_EQ(graph.Series1->count(), 3);
    EXPECT_DOUBLE_EQ(graph.Series1->slices()[0]->value(), 12.5);
    EXPECT_DOUBLE_EQ(graph.Series1->slices()[1]->value(), 0);
    EXPECT_EQ(graph.Series3->count(), 3);
    // Only the first two series were asked for.
    EXPECT_EQ(graph.Series4->count(), 0);
    EXPECT_EQ(graph.Series5->count(), 0);
}

TEST(AllocationGraphPrint, SixAndAHalfInchesWideFromOneInchAndTheCursorEndsBelowIt)
{
    report::PrintJob job(memoryJob());
    int breaks = 0;
    double top = 0, after = 0;
    ASSERT_EQ(job.run([&](report::Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        // 5.75 is the lowest position tried at which the graph stays on the page; the next test
        // starts at 5.76 and gets a new one.
        r.setYPos(5.75);
        const double start = r.yPos();
        PrintGraph(r, TGraphOptions(), {"Growth", "Income"}, {"60.00", "40.00"}, [&](report::Report &) { ++breaks; });
        // The picture is expected two lines below the cursor's position before the call.
        top = start + 2 * r.lineHeight();
        after = r.yPos();
    }), report::JobResult::Done);
    EXPECT_EQ(breaks, 0);
    ASSERT_EQ(job.document().pageCount(), 1);
    const QList<const report::PictureItem *> pictures = picturesOf(job.document().pages[0]);
    ASSERT_EQ(pictures.size(), 1);
    const QRectF rect = pictures[0]->rect;
    EXPECT_DOUBLE_EQ(rect.left(), 1.0);
    EXPECT_DOUBLE_EQ(rect.width(), 6.5);
    EXPECT_NEAR(rect.top(), top, 1e-9);
    // The height follows from the width by the proportions of the form's design size, so the graph
    // is not distorted.
    EXPECT_DOUBLE_EQ(rect.height(), 6.5 * TfrmGraphCreate::DesignHeight / TfrmGraphCreate::DesignWidth);
    EXPECT_GT(after, rect.bottom());
}

TEST(AllocationGraphPrint, BelowFiveAndThreeQuarterInchesThePageEndsFirst)
{
    report::PrintJob job(memoryJob());
    int breaks = 0;
    ASSERT_EQ(job.run([&](report::Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        r.printLeft(QStringLiteral("Total:"), 0.5);
        r.setYPos(5.76);
        // The callback ends the page itself with newPage, which lets the caller put text at the
        // foot of the old page first.
        PrintGraph(r, TGraphOptions(), {"Growth"}, {"100.00"}, [&](report::Report &page) {
            ++breaks;
            page.printLeft(QStringLiteral("disclaimer"), 0.5);
            page.newPage();
        });
    }), report::JobResult::Done);
    EXPECT_EQ(breaks, 1);
    ASSERT_EQ(job.document().pageCount(), 2);
    EXPECT_TRUE(picturesOf(job.document().pages[0]).isEmpty());
    EXPECT_TRUE(job.document().pages[0].contains(QStringLiteral("disclaimer")));
    ASSERT_EQ(picturesOf(job.document().pages[1]).size(), 1);
    // The graph starts near the top of the new page instead of taking the old position 5.76 along.
    EXPECT_LT(picturesOf(job.document().pages[1])[0]->rect.top(), 1.5);
}

TEST(AllocationGraphPrint, ThePrintedGraphNamesItsClassesAndLeavesOutTheEmptyOne)
{
    testsupport::TempDir dir;
    report::PrintOptions o = memoryJob();
    o.destination = report::Destination::File;
    o.fileName = dir.file(QStringLiteral("graph.pdf"));
    report::PrintJob job(o);
    ASSERT_EQ(job.run([&](report::Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        r.printLeft(QStringLiteral("Total:"), 0.5);
        // No page break callback is given, as the cursor is still near the top of the page.
        PrintGraph(r, TGraphOptions(), {"Growth", "Money Market", OtherAssetsMarker}, {"75.00", "0.00", "25.00"}, {});
        r.printLeft(QStringLiteral("After the graph"), 0.5);
    }), report::JobResult::Done);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(o.fileName), QPdfDocument::Error::None);
    // The labels can be found here only if the graph goes into the PDF as text and not as a
    // bitmap.
    const QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Investment Class Allocation"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Growth(75.00%)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Other Assets (25.00%)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Money Market"))) << text.toStdString();
    if (testsupport::shotsWanted())
        pdf.render(0, QSize(850, 1100)).save(qEnvironmentVariable("PELK_SHOTS") + QStringLiteral("/graph-page.png"));
}
