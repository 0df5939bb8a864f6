/*
 * Places pie charts in one-page reports and checks both results of the same job: the page recorded
 * in its document and the PDF file it wrote. The first test looks at the recorded item and the
 * PDF's text, the second at the colour of pixels after the page is rendered at two resolutions.
 */
#include <QChart>
#include <QImage>
#include <QPainter>
#include <QPieSeries>
#include <QtPdf/QPdfDocument>

#include <gtest/gtest.h>

#include "platform/report/printjob.h"
#include "platform/report/tests/reporttesting.h"
#include "testsupport/support/tempdir.h"

using namespace report;

TEST(ReportCharts, ChartIsDrawnIntoItsRectangleAsVectors)
{
    testsupport::TempDir dir;
    QChart chart;
    auto *pie = new QPieSeries;
    pie->append(QStringLiteral("Growth (60%)"), 60);
    pie->append(QStringLiteral("Income (40%)"), 40);
    // The chart takes ownership of the series here, so the test must not delete it.
    chart.addSeries(pie);
    chart.setTitle(QStringLiteral("Investment Class Allocation"));

    PrintOptions o = reporttest::memoryOptions();
    o.destination = Destination::File;
    o.fileName = dir.file(QStringLiteral("chart.pdf"));
    PrintJob job(o);
    const QRectF rect(1.0, 2.0, 6.5, 4.0);
    ASSERT_EQ(job.run([&](Report &r) { r.chart(rect, &chart); }), JobResult::Done);

    const Page &page = job.document().pages.at(0);
    ASSERT_EQ(page.items.size(), 1);
    const auto *picture = std::get_if<PictureItem>(&page.items.first().data);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rect, rect);
    EXPECT_FALSE(picture->picture.isNull());
    // The chart is left as it was, outside any scene of ours.
    EXPECT_EQ(chart.scene(), nullptr);

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(o.fileName), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    // The title can be extracted only if it was written to the PDF as text; a chart drawn as a
    // bitmap would fail here.
    EXPECT_TRUE(text.contains(QStringLiteral("Investment Class Allocation")));
}

TEST(ReportCharts, AChartKeepsToItsRectangleInAPdfAndOnAPrinterPage)
{
    // The page is recorded at screen resolution and played back at the device's: a chart that
    // is not brought back to its rectangle runs far off the page at 600 or 720 dpi.
    testsupport::TempDir dir;
    QChart chart;
    chart.setBackgroundBrush(Qt::white);
    auto *pie = new QPieSeries;
    pie->append(QStringLiteral("All"), 1)->setColor(Qt::blue);
    // A single slice at full size makes a solid disc as large as the plot area allows, so the
    // middle of the rectangle is sure to be blue.
    pie->setPieSize(1.0);
    chart.addSeries(pie);
    chart.legend()->hide();

    PrintOptions o = reporttest::memoryOptions();
    o.destination = Destination::File;
    o.fileName = dir.file(QStringLiteral("chart.pdf"));
    PrintJob job(o);
    const QRectF rect(2.0, 2.0, 4.0, 3.0);
    ASSERT_EQ(job.run([&](Report &r) { r.chart(rect, &chart); }), JobResult::Done);

    // Turns inches on an 8.5 by 11 page into a pixel of whatever size the image has: 4.0 inches
    // across 850 pixels is column 400. The colour limits leave room for small rendering
    // differences.
    auto blueAt = [](const QImage &page, double xInches, double yInches) {
        const QColor c = page.pixelColor(int(xInches * page.width() / 8.5), int(yInches * page.height() / 11));
        return c.blue() > 200 && c.red() < 80 && c.green() < 80;
    };
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(o.fileName), QPdfDocument::Error::None);
    const QImage fromPdf = pdf.render(0, QSize(850, 1100));
    QImage onPrinter(int(8.5 * 600), 11 * 600, QImage::Format_RGB32);
    onPrinter.setDotsPerMeterX(int(600 / 0.0254));
    onPrinter.setDotsPerMeterY(int(600 / 0.0254));
    onPrinter.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&onPrinter);
        paintPage(painter, job.document().pages.at(0), 600, 600, false);
    }
    // The casts give both pointers one type; the list could not be deduced from a const and a
    // non-const pointer.
    for (const QImage *page : {static_cast<const QImage *>(&fromPdf), static_cast<const QImage *>(&onPrinter)}) {
        SCOPED_TRACE(page == &fromPdf ? "pdf" : "printer");
        // The rectangle covers 2 to 6 inches across and 2 to 5 down. The first point is its
        // centre, the next lies an inch to its right and the last an inch below it, where an
        // unscaled chart would show.
        EXPECT_TRUE(blueAt(*page, 4.0, 3.5));
        EXPECT_FALSE(blueAt(*page, 7.0, 3.5));
        EXPECT_FALSE(blueAt(*page, 4.0, 6.0));
    }
}
