/*
 * Prints small documents and checks which text lands on which page. Most go through wp::printToPdf
 * into a temporary folder, and pdfPages reads the file back as one string per page, so that whole
 * page lists can be compared. Where only the layout counts, wp::printCopy gives a laid out
 * document whose pages are counted without a PDF.
 */
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/printing.h"
#include "testdocs.h"
#include "testsupport/support/tempdir.h"

namespace {

// A file that fails to load is recorded by EXPECT, since ASSERT needs a void function, and the
// caller's comparison still runs. simplified() turns line breaks and runs of spaces into single
// spaces, so the line layout of a page does not show in the strings.
QStringList pdfPages(const QString &path)
{
    QPdfDocument pdf;
    EXPECT_EQ(pdf.load(path), QPdfDocument::Error::None);
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i)
        pages << pdf.getAllText(i).text().simplified();
    return pages;
}

// Paragraphs "Line 1" .. "Line n", each forced onto a page of its own after every `perPage`.
void fillPages(QTextDocument &doc, int pages)
{
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    for (int p = 1; p <= pages; ++p) {
        // A new document already has its first block; a break before page 1 as well would leave
        // that block empty in front of it.
        if (p > 1) {
            QTextBlockFormat bf;
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.insertBlock(bf);
        }
        c.insertText(QString("Page text %1").arg(p), wp::defaultCharFormat("Arial", 12));
    }
}

TEST(PageList, ParsesRangesAndRefusesNonsense)
{
    EXPECT_EQ(wp::parsePageList("1,3,5,8-13"), (wp::PageRanges{{1, 1}, {3, 3}, {5, 5}, {8, 13}}));
    EXPECT_EQ(wp::parsePageList(" 1 - 99 "), (wp::PageRanges{{1, 99}}));
    // 9999999 is well formed but too large to be taken, while the 99 above passes without any
    // document to measure it against.
    for (const char *bad : {"", "0", "3-1", "a", "1,,2", "1-", "-2", "1;2", "9999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(wp::parsePageList(bad).has_value());
    }
}

TEST(Printing, PagesCopiesAndPageListsReachThePdf)
{
    testsupport::TempDir dir;
    QTextDocument doc;
    fillPages(doc, 3);

    ASSERT_TRUE(wp::printToPdf(doc, dir.file("all.pdf")));
    const QStringList all = pdfPages(dir.file("all.pdf"));
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1], "Page text 2");

    // Copies come as whole sets, 1 2 3 1 2 3, not as each page twice.
    wp::PrintOptions twice;
    twice.copies = 2;
    EXPECT_EQ(pdfPages([&] { wp::printToPdf(doc, dir.file("twice.pdf"), twice); return dir.file("twice.pdf"); }()),
              (QStringList{"Page text 1", "Page text 2", "Page text 3", "Page text 1", "Page text 2", "Page text 3"}));

    wp::PrintOptions some;
    // Order and repeats are kept and a range is cut at the last page: 3 comes first, then 1-99
    // gives 1, 2, 3.
    some.pages = *wp::parsePageList("3,1-99");
    EXPECT_EQ(pdfPages([&] { wp::printToPdf(doc, dir.file("some.pdf"), some); return dir.file("some.pdf"); }()),
              (QStringList{"Page text 3", "Page text 1", "Page text 2", "Page text 3"}));
}

TEST(Printing, LongTextBreaksIntoPagesOfThePageSetup)
{
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    for (int i = 0; i < 120; ++i)
        c.insertText(QString("Line %1\n").arg(i), wp::defaultCharFormat("Arial", 12));
    wp::PageSetup page;
    wp::setPageSetup(doc, page);
    auto portrait = wp::printCopy(doc);
    // Half an inch, in twentieths of a point. Two half inches gained add about six lines to a
    // page, and 120 lines at about 51 a page still take three, so the bound below allows an equal
    // count.
    page.topMargin = page.bottomMargin = 720;
    wp::setPageSetup(doc, page);
    auto narrowMargins = wp::printCopy(doc);
    // Twelve-point lines: about 45 to an inch-margined letter page.
    EXPECT_EQ(wp::pageCount(*portrait), 3);
    EXPECT_LT(wp::pageCount(*narrowMargins), wp::pageCount(*portrait) + 1);
    // characterCount() includes the closing paragraph separator, so one less is the last position
    // a cursor can take.
    const int last = portrait->characterCount() - 1;
    EXPECT_EQ(wp::pageOfPosition(*portrait, 0), 1);
    EXPECT_EQ(wp::pageOfPosition(*portrait, last), 3);
}

TEST(Printing, HiddenTextIsNotPrintedAndFieldsPrintAsShown)
{
    testsupport::TempDir dir;
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    c.insertText("Dear ");
    wp::insertMergeField(c, {2, "FirstName"});
    QTextCharFormat hidden;
    hidden.setProperty(wp::HiddenTextProperty, true);
    c.insertText(" secret", hidden);
    ASSERT_TRUE(wp::printToPdf(doc, dir.file("names.pdf")));
    EXPECT_EQ(pdfPages(dir.file("names.pdf")), QStringList{QString::fromUtf8("Dear «FirstName»")});

    wp::setShowMergeValues(doc, true);
    wp::fillMergeValues(doc, [](const wp::MergeField &) { return QString("Ann"); });
    ASSERT_TRUE(wp::printToPdf(doc, dir.file("values.pdf")));
    EXPECT_EQ(pdfPages(dir.file("values.pdf")), QStringList{"Dear Ann"});
}

TEST(Printing, PageNumbersInTheFooter)
{
    testsupport::TempDir dir;
    QTextDocument doc;
    fillPages(doc, 2);
    wp::PageSetup page;
    page.pageNumbersInFooter = true;
    wp::setPageSetup(doc, page);
    ASSERT_TRUE(wp::printToPdf(doc, dir.file("numbered.pdf")));
    EXPECT_EQ(pdfPages(dir.file("numbered.pdf")), (QStringList{"Page text 1 1", "Page text 2 2"}));
}

} // namespace
