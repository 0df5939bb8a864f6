#include <QChart>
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
    EXPECT_TRUE(text.contains(QStringLiteral("Investment Class Allocation")));
}
