/*
 * Prints report definitions to an in-memory document at 600 pixels per inch and checks where each
 * text lands. A TReportDef reads its layout from a System database, sets up the PrintJob it is
 * given when it is constructed, and then writes headers and data lines into that job. The tests
 * therefore construct the definition first, call begin(), print, and read the document after
 * end(), or call abort() where only the page measures matter. Expected positions are worked out in
 * pixels from the definition's own CharWidth and LineHeight, then compared in inches.
 */
#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/printjob.h"
#include "reports/reportdef.h"
#include "reports/tests/reportstesting.h"

using namespace report;

namespace {

PrintOptions memoryAt600()
{
    PrintOptions o;
    o.destination = Destination::Memory;
    o.showStatus = false;
    o.resolution = 600;
    return o;
}

// Pixel positions of the definition, in inches.
double in(int px)
{
    // The divisor is a double so that the fraction survives: 300 gives 0.5, where integer division
    // would give 0.
    return px / 600.0;
}

// In inches. One pixel is about 0.0017 inch, so a shift of a single pixel still fails.
constexpr double kTol = 1e-6;

} // namespace

TEST(ReportDef, CellsFollowTheirColumnsAlignmentAndUnknownLettersPrintNothing)
{
    // Fixes the date the header prints, so it must exist before PrintHeader() runs.
    os::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    reportstest::SystemDb sys;
    sys.addTestDefinition();
    PrintJob printer(memoryAt600());
    {
        TReportDef def(nullptr, QStringLiteral("TEST"), *sys.db, printer);
        def.Title1 = QStringLiteral("Quorvin Agency");
        def.Title2 = QStringLiteral("Commission - Issue - All - Bob");
        printer.begin();
        def.PrintHeader();
        const int cw = def.CharWidth;
        // A column takes its width plus one character of gap: the 10-wide first column moves the
        // next one on by 11 characters, the 8-wide second by 9. The 300 is the left margin.
        const int x1 = 300, x2 = x1 + 11 * cw, x3 = x2 + 9 * cw;
        // Taken after the header and before any data, because Y is then the top of the first data
        // line and printing moves it on.
        const int lineY = def.Y;
        // Five values for four columns: the fourth column has an empty data letter and the fifth
        // value has no column at all.
        def.PrintLine({QStringLiteral("Smith"), QStringLiteral("Annual"), QStringLiteral("$1,200.00"), QStringLiteral("ZZ"),
                       QStringLiteral("dropped")});
        def.PrintLine({QStringLiteral("Jones")});
        ASSERT_TRUE(printer.end());

        const Page &page = printer.document().pages.at(0);
        // The page header.
        ASSERT_TRUE(page.find(QStringLiteral("March 5, 2024")));
        EXPECT_NEAR(page.find(QStringLiteral("March 5, 2024"))->left(), 0.5, kTol);
        EXPECT_NEAR(page.find(QStringLiteral("March 5, 2024"))->top(), 0.5, kTol);
        EXPECT_TRUE(page.find(QStringLiteral("March 5, 2024"))->font.bold);
        // The id goes one line of the bold title font below the date.
        const int titleLine = qRound(TextMetrics(FontSpec {QStringLiteral("Arial"), 12, true}).height() * 600);
        EXPECT_NEAR(page.find(QStringLiteral("TEST"))->top(), in(300 + titleLine), kTol);
        // The middle of the text must fall on the middle of the page, 8.5 / 2 = 4.25 inches.
        EXPECT_NEAR((page.find(QStringLiteral("Quorvin Agency"))->left() + page.find(QStringLiteral("Quorvin Agency"))->right()) / 2,
                    4.25, kTol);
        // The page width less the right margin: 8.5 - 0.5 = 8.0 inches.
        EXPECT_NEAR(page.find(QStringLiteral("Page 1"))->right(), 8.0, kTol);
        EXPECT_TRUE(page.find(QStringLiteral("Commission - Issue - All - Bob")));
        // Headings follow their own letters; the column lettered "X" has no heading.
        EXPECT_NEAR(page.find(QStringLiteral("Client"))->left(), in(x1), kTol);
        EXPECT_NEAR(page.find(QStringLiteral("Amount"))->right(), in(x3 + 12 * cw), kTol);
        EXPECT_FALSE(page.find(QStringLiteral("Code")));
        // Data cells.
        const TextItem *smith = page.find(QStringLiteral("Smith"));
        const TextItem *annual = page.find(QStringLiteral("Annual"));
        const TextItem *amount = page.find(QStringLiteral("$1,200.00"));
        // Stops the test here if a cell is absent, since the checks below dereference all three
        // pointers.
        ASSERT_TRUE(smith && annual && amount);
        EXPECT_NEAR(smith->left(), in(x1), kTol);
        EXPECT_NEAR(smith->top(), in(lineY), kTol);
        // The centre of the 8-character column, 4 characters in from x2; the gap after the column
        // does not count.
        EXPECT_NEAR((annual->left() + annual->right()) / 2, in(x2 + 8 * cw / 2), kTol);
        EXPECT_NEAR(amount->right(), in(x3 + 12 * cw), kTol);
        EXPECT_FALSE(page.find(QStringLiteral("ZZ")));        // empty data letter
        EXPECT_FALSE(page.find(QStringLiteral("dropped")));   // beyond the last column
        // Each cell is clipped to its column.
        EXPECT_NEAR(smith->clip.left(), in(x1), kTol);
        // The clip is the 10 characters of the column without the gap, so an overlong text cannot
        // reach the next column.
        EXPECT_NEAR(smith->clip.width(), in(10 * cw), kTol);
        // A shorter line leaves the other columns blank.
        EXPECT_NEAR(page.find(QStringLiteral("Jones"))->top(), in(lineY + def.LineHeight), kTol);
    }
    // The inner block has destroyed the definition by now, and the job's title must be empty once
    // it is gone.
    EXPECT_TRUE(printer.options().title.isEmpty());
}

TEST(ReportDef, FullPageStartsANewOneWithTheWholeHeaderAndHeadings)
{
    struct Case
    {
        const char *name;
        QString title3;
        int headerLines;   // lines the header takes before the first data line
    };
    const Case cases[] = {
        {"two titles", QString(), 6},
        {"a third title takes one line more", QStringLiteral("Commission Date: March 5, 2024"), 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reportstest::SystemDb sys;
        sys.addTestDefinition();
        PrintJob printer(memoryAt600());
        // Declared after the printer it refers to, so it is destroyed first, while the printer
        // still exists.
        TReportDef def(nullptr, QStringLiteral("TEST"), *sys.db, printer);
        def.Title3 = c.title3;
        printer.begin();
        def.PrintHeader();
        // Arial 10 at 600 pixels per inch: a cell 93 pixels high; 6000 pixels between the margins.
        EXPECT_EQ(def.LineHeight, 93);
        // An 11 inch page has 6600 pixels; less two margins of 300 that leaves 6000, and 6000 / 93
        // rounds down to 64 lines.
        EXPECT_EQ(def.LinesPerPage, 6000 / 93);
        // LineNo counts from 1 and names the next line to print, so a 6-line header leaves it at
        // 7.
        EXPECT_EQ(def.LineNo, c.headerLines + 1);
        const int perPage = def.LinesPerPage - c.headerLines;
        // Enough to fill two pages and start a third. With 6 header lines a page holds 64 - 6 = 58
        // rows, so 119 rows split into 58, 58 and 3; with 7 it holds 57, and 117 rows split into
        // 57, 57 and 3.
        const int lines = 2 * perPage + 3;
        for (int i = 1; i <= lines; ++i)
            def.PrintLine({QStringLiteral("Row %1").arg(i)});
        ASSERT_TRUE(printer.end());
        const Document &doc = printer.document();
        ASSERT_EQ(doc.pageCount(), 3);
        const int expected[] = {perPage, perPage, 3};
        int first = 1;
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(p + 1);
            const Page &page = doc.pages.at(p);
            EXPECT_TRUE(page.find(QStringLiteral("Page %1").arg(p + 1)));
            EXPECT_TRUE(page.find(QStringLiteral("Client")));
            EXPECT_TRUE(page.find(QStringLiteral("Amount")));
            int rows = 0;
            for (const TextItem &t : page.texts())
                rows += t.text.startsWith(QStringLiteral("Row ")) ? 1 : 0;
            EXPECT_EQ(rows, expected[p]);
            // The first data line of every page sits right below the headings: the title lines
            // step by the title font, the two heading lines and their rule by the body font.
            const TextItem *firstRow = page.find(QStringLiteral("Row %1").arg(first));
            ASSERT_TRUE(firstRow);
            const int titleLine = qRound(TextMetrics(FontSpec {QStringLiteral("Arial"), 12, true}).height() * 600);
            // Three of the header lines use the body height, 3 * 93 = 279 pixels; the other 3, or
            // 4 with a third title, use the title height.
            EXPECT_NEAR(firstRow->top(), in(300 + (c.headerLines - 3) * titleLine + 3 * 93), kTol);
            // Moves on to the number of the next page's first row: 1, then 59, then 117 in the
            // first case.
            first += rows;
        }
    }
}

TEST(ReportDef, LandscapeDefinitionReachesThePrinterBeforeTheDocumentStarts)
{
    reportstest::SystemDb sys;
    PrintOptions o = memoryAt600();
    // Set explicitly, so that Landscape below can only have come from the definition.
    o.orientation = QPageLayout::Portrait;
    PrintJob printer(o);
    {
        TReportDef def(nullptr, QStringLiteral("CRPC"), *sys.db, printer);
        EXPECT_EQ(printer.options().orientation, QPageLayout::Landscape);
        // Constructing the definition also names the job, before begin() is called.
        EXPECT_EQ(printer.options().title, QStringLiteral("QUORVIN : CRPC : Policy Commission Report"));
        // The page capacity is that of the landscape page.
        EXPECT_EQ(def.LinesPerPage, (5100 - 300 - 300) / def.LineHeight);
        Report &r = printer.begin();
        EXPECT_EQ(r.pageWidthPx(), 11 * 600);
        printer.abort();
    }
    EXPECT_TRUE(printer.options().title.isEmpty());
}

TEST(ReportDef, ShippedDefinitionsFitTheirPage)
{
    // Every shipped definition's columns, at the body font's width while printing, lie within the
    // margins of its page: a column past the right margin is cut off on paper.
    reportstest::SystemDb sys;
    struct Case { const char *id; int columns; } cases[] = {{"CRPC", 12}, {"CRPO", 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        PrintJob printer(memoryAt600());
        TReportDef def(nullptr, QString::fromLatin1(c.id), *sys.db, printer);
        Report &r = printer.begin();
        def.PrintHeader();
        db::Query q(*sys.db);
        // Adds one character of gap to each column, the same step the printing uses. The gap after
        // the last column is counted too, which makes the check one character stricter than the
        // printed text needs.
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N, SUM(ColumnWidth + 1) AS W FROM REPORT1 WHERE ReportID = :Id"));
        q.setParam(QStringLiteral("Id"), QString::fromLatin1(c.id));
        q.open();
        // Also catches an id without rows, for which the width sum would be null and the margin
        // check would prove nothing.
        EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), c.columns);
        const int right = 300 + q.field(QStringLiteral("W")).asInteger() * def.CharWidth;
        EXPECT_LE(right, r.pageWidthPx() - 300);
        printer.abort();
    }
}

TEST(ReportDef, UnknownIdIsAnErrorNotAnEmptyPage)
{
    reportstest::SystemDb sys;
    PrintJob printer(memoryAt600());
    try {
        TReportDef def(nullptr, QStringLiteral("NONE"), *sys.db, printer);
        // Reached only if the constructor did not throw.
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid report id"));
    }
    db::Database closed;
    // The id is one that ships, so the closed connection is what must cause the error.
    EXPECT_THROW(TReportDef(nullptr, QStringLiteral("CRPC"), closed, printer), db::Error);
}
