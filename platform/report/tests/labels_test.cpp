/*
 * Prints numbered labels on a sheet of three columns by ten rows and checks where each one lands.
 * printNumbered drives printLabels through its record callbacks and returns the recorded document;
 * label then finds a text in it, and the tests compare its position with the sheet's own geometry.
 * Rows and columns count from 1, while firstCell gives an index from 0.
 */
#include <gtest/gtest.h>

#include "platform/report/labels.h"
#include "platform/report/printjob.h"
#include "platform/report/tests/reporttesting.h"

using namespace report;

namespace {

// The horizontal pitch exceeds the label width by 0.125, which is the gap between columns; the
// rows touch, as pitch and height are equal. A page holds 30 labels.
LabelSheet avery5160()
{
    LabelSheet s;
    s.across = 3;
    s.down = 10;
    s.topSpacing = 0.5;
    s.leftSpacing = 0.188;
    s.horizPitch = 2.75;
    s.vertPitch = 1.0;
    s.labelWidth = 2.625;
    s.labelHeight = 1.0;
    return s;
}

// Prints `count` labels "Label 1" .. on the sheet; returns the document.
Document printNumbered(const LabelSheet &sheet, int count, const std::function<bool(int)> &accept = {})
{
    PrintJob job(reporttest::memoryOptions());
    int record = 0;
    int printed = 0;
    EXPECT_EQ(job.run([&](Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        LabelPrinter p;
        // The callbacks share `record`: first places it on record 1 and says whether there is one,
        // next moves it on and fails past `count`. The filter and the print callback therefore see
        // the current record without being passed it.
        p.first = [&] { record = 1; return count > 0; };
        p.next = [&] { return ++record <= count; };
        if (accept)
            p.before = [&](Report &) { return accept(record); };
        p.print = [&](Report &rr, const QRectF &area) {
            printLabelLines(rr, area, {QStringLiteral("Label %1").arg(record), QStringLiteral("123 Main St")});
        };
        printed = printLabels(r, sheet, p);
    }), JobResult::Done);
    EXPECT_EQ(printed, accept ? printed : count);
    return job.document();
}

// Gives null when the page lacks the label. The pointer leads into `doc`, so the document must be
// kept while it is used.
const TextItem *label(const Document &doc, int page, int n)
{
    return doc.pages.at(page).find(QStringLiteral("Label %1").arg(n));
}

} // namespace

TEST(LabelSheets, CellsLieAtTheirPitchFromTheSheetCorner)
{
    const LabelSheet sheet = avery5160();
    // Two pitches and one pitch from the corner: 0.188 + 2 * 2.75 = 5.688 across and 0.5 + 1 * 1.0
    // = 1.5 down.
    const QRectF cell = sheet.cellRect(2, 3);
    EXPECT_NEAR(cell.left(), 5.688, 1e-9);
    EXPECT_NEAR(cell.top(), 1.5, 1e-9);
    const Document doc = printNumbered(sheet, 6);
    // Label 6 is row 2, column 3; its text starts 0.1 inch inside the cell.
    const TextItem *six = label(doc, 0, 6);
    ASSERT_TRUE(six);
    EXPECT_NEAR(six->left(), 5.788, 1e-6);
    EXPECT_NEAR(six->top(), 1.6, 1e-6);
    const TextItem *street = nullptr;
    // Every label has the same street line, so the one of label 6 is picked by its left edge and
    // by lying below the name.
    for (const TextItem &t : doc.pages.at(0).texts())
        if (t.text == QStringLiteral("123 Main St") && std::abs(t.left() - 5.788) < 1e-6 && t.top() > 1.6)
            street = &t, (void)street;
    EXPECT_NE(street, nullptr);
}

TEST(LabelSheets, StartPositionLeavesEarlierCellsOfTheFirstPageEmpty)
{
    LabelSheet sheet = avery5160();
    sheet.startRow = 3;
    sheet.startColumn = 2;
    // Starting at row 3, column 2 skips 2 * 3 + 1 = 7 cells. That leaves 23 on the first page, so
    // label 24 opens the second.
    const Document doc = printNumbered(sheet, 30);
    ASSERT_EQ(doc.pageCount(), 2);
    // Seven cells are skipped: the first label sits in row 3, column 2.
    EXPECT_NEAR(label(doc, 0, 1)->left(), sheet.textRect(3, 2).left(), 1e-6);
    EXPECT_NEAR(label(doc, 0, 1)->top(), sheet.textRect(3, 2).top(), 1e-6);
    EXPECT_TRUE(label(doc, 0, 23));
    EXPECT_FALSE(label(doc, 0, 24));
    // The second page starts at row 1, column 1.
    EXPECT_NEAR(label(doc, 1, 24)->left(), sheet.textRect(1, 1).left(), 1e-6);
    EXPECT_NEAR(label(doc, 1, 24)->top(), sheet.textRect(1, 1).top(), 1e-6);
}

TEST(LabelSheets, StartOutsideTheSheetIsBroughtInside)
{
    // The expected index is (row - 1) * 3 + column - 1 after the limits are applied: row 15
    // becomes 10 and gives 27, column 7 becomes 3 and gives 2.
    struct Case { int row, column, expectedCell; } cases[] = {
        {15, 1, 27},   // row 15 of 10: the last row
        {1, 7, 2},     // column 7 of 3: the last column
        {0, 2, 0},     // 0 in either part: the first cell
        {-1, -1, 0},   // the start-position dialog was cancelled
        {2, 2, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        LabelSheet sheet = avery5160();
        sheet.startRow = c.row;
        sheet.startColumn = c.column;
        EXPECT_EQ(sheet.firstCell(), c.expectedCell);
    }
}

TEST(LabelSheets, RejectedRecordsDoNotUseACell)
{
    const Document doc = printNumbered(avery5160(), 6, [](int record) { return record % 2 == 0; });
    EXPECT_FALSE(label(doc, 0, 1));
    // Records 2, 4 and 6 fill the first three cells.
    EXPECT_NEAR(label(doc, 0, 4)->left(), avery5160().textRect(1, 2).left(), 1e-6);
    EXPECT_NEAR(label(doc, 0, 6)->left(), avery5160().textRect(1, 3).left(), 1e-6);
}

TEST(LabelSheets, OutlinesAreForThePreviewOnlyAndLinesStayInsideTheLabel)
{
    const Document doc = printNumbered(avery5160(), 1);
    int outlines = 0;
    // One printed label must bring exactly one rectangle, marked screenOnly so that it stays off
    // paper.
    for (const Item &item : doc.pages.at(0).items)
        if (item.rect()) {
            EXPECT_TRUE(item.screenOnly);
            ++outlines;
        }
    EXPECT_EQ(outlines, 1);

    PrintJob job(reporttest::memoryOptions());
    job.run([](Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        const QRectF area(0.5, 0.5, 1.0, 0.4);   // room for two lines of Arial 10
        printLabelLines(r, area, {QStringLiteral("A very long company name that does not fit"), QStringLiteral("two"),
                                  QStringLiteral("three")});
    });
    // The area ends at 1.5 inches: the long name is cut there instead of running on, and the third
    // line is dropped because it would not fit the height.
    const QList<TextItem> texts = job.document().pages.at(0).texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_LE(texts.at(0).right(), 1.5 + 1e-9);
    EXPECT_EQ(texts.at(1).text, QStringLiteral("two"));
}
