/*
 * Checks label printing from the style record to the finished sheet. Style rows become a sheet
 * geometry, a dialog supplies the starting cell, and a print run fills the cells with members,
 * repeated by the number of copies. The fixture supplies twelve people, a current style and a job
 * that prints without setup or status windows. Results are read from the job's document in memory
 * and, for one run, from the PDF it wrote. Answers to the dialog have to be queued before the call
 * that opens it, because that call blocks until the dialog closes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSpinBox>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>

#include "correspondence/fmlabelposition.h"
#include "correspondence/labelsheet.h"
#include "correspondence/memberlabels.h"
#include "correspondence/tests/correspondencetesting.h"
#include "shell/core/printstyles.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// The outlines the preview shows around each label of a page, in printing order.
QList<QRectF> cellsOf(const report::Page &page)
{
    QList<QRectF> cells;
    for (const report::Item &item : page.items)
        if (item.screenOnly && item.rect())
            cells << item.rect()->rect;
    return cells;
}

// Answers the start-position question with (row, column), or cancels it when row is 0.
void answerStartPosition(int row, int column)
{
    // Row and column are captured by value, since the handler runs after this function has
    // returned, when the dialog opens.
    testsupport::whenModal<TfmLabelPosition>([row, column](TfmLabelPosition *d) {
        if (row == 0) {
            d->reject();
            return;
        }
        d->StartRow->setValue(row);
        d->StartColumn->setValue(column);
        d->accept();
    });
}

class LabelRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Names that sort in the order they are added, each its own city.
        for (int i = 1; i <= 12; ++i)
            ws.addPerson(10 + i, 0, {{"FirstName", QStringLiteral("Member%1").arg(i, 2, 10, QLatin1Char('0'))},
                                     {"LastName", "Label"}, {"Address1", QStringLiteral("%1 Oak St").arg(i)},
                                     {"City", "Akron"}, {"State", "OH"}, {"ZipCode", "44301"}});
        persons.open();
        // The print run takes its style from this setting, so it has to be written before a test
        // prints.
        ws.ctx.UserIni->writeString("Labels", "CurrentStyle", "5160");
    }

    // Gives the keys of the first count people. Above 12 the keys would name people that SetUp did
    // not add.
    QList<MemberKey> members(int count) const
    {
        QList<MemberKey> keys;
        for (int i = 1; i <= count; ++i)
            keys << MemberKey{10 + i, 0};
        return keys;
    }

    // Starts from the label report's own options and turns off both windows, so the start-position
    // question is the only dialog a test has to answer. Tests that need no PDF change the
    // destination to Memory afterwards.
    report::PrintJob pdfJob()
    {
        report::PrintOptions o = LabelReportOptions(nullptr);
        o.showSetupDialog = false;
        o.showStatus = false;
        o.destination = report::Destination::File;
        o.fileName = pdfFile;
        return report::PrintJob(o);
    }

    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
    // Declared after the workstation, because it is built on that workstation's database and has
    // to be destroyed before it.
    db::Table persons{ws.ctx.dbPELK, QStringLiteral("LCLIENT")};
    QString pdfFile = ws.dir.file(QStringLiteral("labels.pdf"));
};

} // namespace

TEST(LabelSheet, TakesItsGeometryFromTheStyle)
{
    corrtest::Workstation ws;
    const TLabelStyle laser(ws.ctx.dbSYS, QStringLiteral("5160"));
    ASSERT_TRUE(laser.Found);
    const report::LabelSheet s = LabelSheetOf(laser, 2, 3, 11);
    EXPECT_EQ(s.across, 3);
    EXPECT_EQ(s.down, 10);
    EXPECT_EQ(s.startRow, 2);
    EXPECT_EQ(s.startColumn, 3);
    EXPECT_NEAR(s.horizPitch, 2.75, 1e-6);
    // Rows and columns count from 1, so column 3 lies two pitches past the left margin: 0.1875 +
    // 5.5 = 5.6875. Row 2 lies one label height below the top margin: 0.5 + 1.0 = 1.5.
    EXPECT_NEAR(s.cellRect(2, 3).left(), 0.1875 + 2 * 2.75, 1e-6);
    EXPECT_NEAR(s.cellRect(2, 3).top(), 1.5, 1e-6);

    // A pin-fed strip without a count: as many labels as fit the page; no pitch across: the width.
    const TLabelStyle pinFed(ws.ctx.dbSYS, QStringLiteral("4013"));
    ASSERT_TRUE(pinFed.Found);
    const report::LabelSheet strip = LabelSheetOf(pinFed, -1, -1, 11);
    EXPECT_EQ(strip.down, 11); // 11 / 0.9375, truncated
    EXPECT_NEAR(strip.horizPitch, 3.5, 1e-6);
    // A start of -1, -1, which a cancelled question returns, means the first cell, index 0.
    EXPECT_EQ(strip.firstCell(), 0);
}

TEST(LabelSheet, StartPositionEntriesFollowTheStyle)
{
    corrtest::Workstation ws;
    const TLabelStyle pinFed(ws.ctx.dbSYS, QStringLiteral("4013")); // one across, pin-fed
    // Both start as true, so the checks below pass only if the handler ran and found the entries
    // disabled.
    bool rowEnabled = true, columnEnabled = true;
    testsupport::whenModal<TfmLabelPosition>([&](TfmLabelPosition *d) {
        rowEnabled = d->StartRow->isEnabled();
        columnEnabled = d->StartColumn->isEnabled();
        d->accept();
    });
    const LabelStart start = AskStartPosition(pinFed, nullptr);
    EXPECT_FALSE(rowEnabled);
    EXPECT_FALSE(columnEnabled);
    // Accepting with disabled entries gives 1, 1, while cancelling below gives -1, -1; callers can
    // tell the two apart.
    EXPECT_EQ(start.row, 1);
    EXPECT_EQ(start.column, 1);

    const TLabelStyle laser(ws.ctx.dbSYS, QStringLiteral("5160"));
    answerStartPosition(0, 0);
    const LabelStart cancelled = AskStartPosition(laser, nullptr);
    EXPECT_EQ(cancelled.row, -1);
    EXPECT_EQ(cancelled.column, -1);
}

TEST_F(LabelRun, CellsFromTheStartPositionOnPageOneThenFromTheCornerOnPageTwo)
{
    // 12 members x 2 copies = 24 labels from row 3, column 2: 23 on the first sheet, 1 on the next.
    report::PrintJob job = pdfJob();
    answerStartPosition(3, 2);
    ASSERT_EQ(PrintLabelReport(ws.ctx, nullptr, job, memberLabelPrinter(persons, members(12), 2)), report::JobResult::Done);
    const report::Document &doc = job.document();
    ASSERT_EQ(doc.pageCount(), 2);
    const QList<QRectF> first = cellsOf(doc.pages.at(0));
    const QList<QRectF> second = cellsOf(doc.pages.at(1));
    // Row 3, column 2 has two full rows of three and one more cell before it, so 7 of the 30 cells
    // are skipped and 23 remain.
    ASSERT_EQ(first.size(), 23);
    ASSERT_EQ(second.size(), 1);
    const QRectF row3col2(0.1875 + 2.75, 0.5 + 2 * 1.0, 2.625, 1.0);
    const QRectF row10col3(0.1875 + 2 * 2.75, 0.5 + 9 * 1.0, 2.625, 1.0);
    const QRectF row1col1(0.1875, 0.5, 2.625, 1.0);
    // Positions are sums of fractions, so each side is compared within a small tolerance instead
    // of for equality.
    auto near = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.left() - b.left()) < 1e-4 && std::abs(a.top() - b.top()) < 1e-4 &&
               std::abs(a.width() - b.width()) < 1e-4 && std::abs(a.height() - b.height()) < 1e-4;
    };
    EXPECT_TRUE(near(first.first(), row3col2)) << first.first().left() << "," << first.first().top();
    EXPECT_TRUE(near(first.last(), row10col3));
    EXPECT_TRUE(near(second.first(), row1col1));

    // The PDF: the first label's name 0.1 inch inside its cell, the last one's at the next sheet's corner.
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(pdfFile), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 2);
    const QRectF firstName = corrtest::pdfTextRect(pdf, 0, QStringLiteral("Member01 Label"));
    // Row 3, column 2 starts at 2.9375 across and 2.5 down, so the name is expected near 3.0375
    // and 2.6.
    EXPECT_NEAR(firstName.left(), row3col2.left() + 0.1, 0.03);
    EXPECT_NEAR(firstName.top(), row3col2.top() + 0.1, 0.05);
    const QRectF lastName = corrtest::pdfTextRect(pdf, 1, QStringLiteral("Member12 Label"));
    EXPECT_NEAR(lastName.left(), row1col1.left() + 0.1, 0.03);
    EXPECT_NEAR(lastName.top(), row1col1.top() + 0.1, 0.05);
    EXPECT_TRUE(pdf.getAllText(0).text().simplified().contains(QStringLiteral("Akron OH 44301")));
}

TEST_F(LabelRun, EachMemberGetsItsCopiesInListOrder)
{
    report::PrintJob job = pdfJob();
    job.options().destination = report::Destination::Memory;
    answerStartPosition(0, 0); // cancelled: from the first cell
    // The keys are given in reverse, so the expected names show that the caller's order is kept,
    // not the name order, and that a member's copies stay together.
    const QList<MemberKey> two = {MemberKey{12, 0}, MemberKey{11, 0}};
    ASSERT_EQ(PrintLabelReport(ws.ctx, nullptr, job, memberLabelPrinter(persons, two, 3)), report::JobResult::Done);
    QStringList names;
    for (const report::TextItem &t : job.document().pages.at(0).texts())
        if (t.text.startsWith(QLatin1String("Member")))
            names << t.text;
    EXPECT_EQ(names, QStringList({"Member02 Label", "Member02 Label", "Member02 Label", "Member01 Label",
                                  "Member01 Label", "Member01 Label"}));
    EXPECT_EQ(cellsOf(job.document().pages.at(0)).size(), 6);
}

TEST_F(LabelRun, NoCopiesPrintNoLabels)
{
    report::PrintJob job = pdfJob();
    job.options().destination = report::Destination::Memory;
    answerStartPosition(1, 1);
    ASSERT_EQ(PrintLabelReport(ws.ctx, nullptr, job, memberLabelPrinter(persons, members(2), 0)), report::JobResult::Done);
    // Holds both for a document without pages and for one whose pages carry no label outlines.
    for (const report::Page &page : job.document().pages)
        EXPECT_TRUE(cellsOf(page).isEmpty());
}

TEST_F(LabelRun, StyleMissingFromTheSystemDatabaseIsReportedAndNothingPrints)
{
    ws.ctx.UserIni->writeString("Labels", "CurrentStyle", "9999");
    report::PrintJob job = pdfJob();
    // No answer to the start-position question is queued, so the missing style has to end the run
    // before that dialog opens.
    EXPECT_EQ(PrintLabelReport(ws.ctx, nullptr, job, memberLabelPrinter(persons, members(2), 1)), report::JobResult::SetupCancelled);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("\"9999\"")));
    EXPECT_FALSE(QFile::exists(pdfFile));
}
