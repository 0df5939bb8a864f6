/*
 * Prints short reports to HTML and looks for fragments of the resulting markup. Most tests go
 * through runHtml, which runs a complete job and returns its page as a string; the last one feeds
 * an HtmlSink directly. The fragments include exact style text, so changing the order of the
 * properties or the way numbers are written breaks them even if a browser would show the same
 * page.
 */
#include <gtest/gtest.h>

#include "platform/report/printjob.h"
#include "platform/report/sinks.h"
#include "platform/report/tests/reporttesting.h"
#include "testsupport/support/tempdir.h"

using namespace report;

namespace {

// Replaces the in-memory destination with an HTML file and runs the body. A failed run is recorded
// without ending the test, so the caller still gets whatever the job holds.
QString runHtml(const QString &file, const std::function<void(Report &)> &body)
{
    PrintOptions o = reporttest::memoryOptions();
    o.destination = Destination::File;
    o.fileFormat = FileFormat::Html;
    o.fileName = file;
    o.title = QStringLiteral("Trade Blotter");
    PrintJob job(o);
    EXPECT_EQ(job.run(body), JobResult::Done);
    return job.html();
}

} // namespace

TEST(ReportHtml, DataTextsAreEscapedAndOnlyRawTextIsMarkup)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("report.html"));
    const QString html = runHtml(file, [](Report &r) {
        r.raw(QStringLiteral("<body bgcolor=beige>"));
        r.setTab(0.0, Align::Left, 2.0);
        r.setTab(2.0, Align::Left, 2.0);
        // The same kind of markup goes in by both routes: raw keeps its angle brackets, while
        // printTab must turn them into entities.
        r.printTab(QStringLiteral("<script>alert(1)</script>"));
        r.printTab(QStringLiteral("Smith & \"Sons\" O'Brien"));
        r.newLine();
    });
    EXPECT_TRUE(html.contains(QStringLiteral("<body bgcolor=beige>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    // Both quote characters are escaped along with the ampersand, as the same escaping has to
    // serve attribute values.
    EXPECT_TRUE(html.contains(QStringLiteral("Smith &amp; &quot;Sons&quot; O&#39;Brien")));
    // The file holds the same text, as UTF-8.
    EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("report.html"))), html);
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Trade Blotter</title>")));
}

TEST(ReportHtml, EachLineIsARowOfTabCellsInTheirFonts)
{
    testsupport::TempDir dir;
    const QString html = runHtml(dir.file(QStringLiteral("r.html")), [](Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        r.setBold(true);
        r.setColor(QColor(0, 128, 128));
        r.setTab(0.0, Align::Left, 0.75);
        r.setTab(0.75, Align::Right, 0.5);
        r.printTab(QStringLiteral("Date"));
        r.printTab(QStringLiteral("Units"));
        r.newLine();
        // This second call ends a line without cells. It must give the single <br> counted below
        // and no table, which leaves two tables for the three lines.
        r.newLine();
        // Setting a font also drops the bold and the colour: the date below is expected in black
        // with no font-weight. The tab stops stay, so the date goes into the first one again.
        r.setFont(QStringLiteral("Arial"), 8);
        r.printTab(QStringLiteral("04/01/2024"));
        r.newLine();
    });
    EXPECT_EQ(html.count(QStringLiteral("<table")), 2);
    EXPECT_EQ(html.count(QStringLiteral("<br>")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("width:0.750in")));
    EXPECT_TRUE(html.contains(QStringLiteral("text-align:right")));
    EXPECT_TRUE(html.contains(QStringLiteral("color:#008080;font-weight:bold\">Date</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-size:8pt;color:#000000\">04/01/2024</span>")));
    // The data line comes after the heading line.
    EXPECT_LT(html.indexOf(QStringLiteral("Units")), html.indexOf(QStringLiteral("04/01/2024")));
}

TEST(ReportHtml, ATabsBordersAndShadeFrameItsCell)
{
    testsupport::TempDir dir;
    const QString html = runHtml(dir.file(QStringLiteral("r.html")), [](Report &r) {
        // This stop has no bottom line, so the only border-bottom in the page comes from the next
        // stop's BorderAll.
        r.setTab(0.0, Align::Center, 1.0, 0, BorderLeft | BorderTop | BorderRight, QColor(255, 255, 191));
        r.setTab(1.0, Align::Left, 1.0, 0, BorderAll);
        r.setTab(2.0, Align::Left, 1.0);
        r.printTab(QStringLiteral("Check #"));
        r.printTab(QStringLiteral("1001"));
        r.printTab(QStringLiteral("plain"));
        r.newLine();
    });
    // The borders follow a fixed order of left, top, right, with the shade last; 255, 255, 191 is
    // written as FFFFBF.
    EXPECT_TRUE(html.contains(QStringLiteral(";border-left:1px solid #000000;border-top:1px solid #000000;"
                                             "border-right:1px solid #000000;background-color:#FFFFBF\">")))
        << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("border-bottom")), 1);
    EXPECT_EQ(html.count(QStringLiteral("background-color")), 1);
    // In the third cell the style ends right after nowrap, which shows that a plain stop adds
    // neither borders nor a background.
    EXPECT_TRUE(html.contains(QStringLiteral("white-space:nowrap\"><span")));
}

TEST(ReportHtml, FontNamesCannotBreakOutOfTheStyle)
{
    HtmlSink sink(QStringLiteral("t"));
    TextItem item;
    item.text = QStringLiteral("x");
    item.font.name = QStringLiteral("Arial'\"><script>");
    // No tab stop is passed, as for a text printed at a position.
    sink.cell(item, nullptr, Align::Left);
    sink.lineBreak();
    const QString html = sink.html();
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    // Quotes and angle brackets are dropped from the name and its letters kept, so
    // Arial'"><script> becomes Arialscript and stays within the quoted style value.
    EXPECT_TRUE(html.contains(QStringLiteral("font-family:'Arialscript'")));
}
