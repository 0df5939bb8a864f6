// Page operations through qpdf, checked by reading the pages' texts back with Qt PDF.

#include <gtest/gtest.h>

#include "platform/pdf/pageops.h"
#include "testsupport/pdfpages/pdfpages.h"

using testsupport::pdfOfPages;
using testsupport::pdfPageTexts;

namespace {

// Lets the expected page texts be written as a braced list of literals, in page order.
QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << QString::fromLatin1(t);
    return out;
}

} // namespace

// The texts number the pages from 1 while ranges count from 0, so index 2 of the first document
// reads back as A3.
TEST(PdfPageOps, AssembleTakesTheRangesInTheirOrder)
{
    const QByteArray a = pdfOfPages(QStringLiteral("A"), 5);
    const QByteArray b = pdfOfPages(QStringLiteral("B"), 2);
    struct Case
    {
        const char *name;
        QList<pdf::PageRange> ranges;
        QStringList expected;
    };
    // A range written as {a} takes the defaults first = 0 and count = -1, the whole document. An
    // insertion is expressed by splitting a around b: one page of a, all of b, then a from index 1
    // to its end.
    const Case cases[] = {
        {"whole documents one after the other", {{a}, {b}}, texts({"A1", "A2", "A3", "A4", "A5", "B1", "B2"})},
        {"new pages in front of page 2", {{a, 0, 1}, {b}, {a, 1, -1}}, texts({"A1", "B1", "B2", "A2", "A3", "A4", "A5"})},
        {"a middle range alone", {{a, 2, 2}}, texts({"A3", "A4"})},
        {"empty ranges add nothing", {{a, 0, 0}, {b}, {a, 4, 0}}, texts({"B1", "B2"})},
        {"the last page", {{a, 4, 1}}, texts({"A5"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray result = pdf::assemble(c.ranges);
        EXPECT_EQ(pdf::pageCount(result), c.expected.size());
        EXPECT_EQ(pdfPageTexts(result), c.expected);
    }
    // The inputs are left as they were.
    EXPECT_EQ(pdfPageTexts(a), texts({"A1", "A2", "A3", "A4", "A5"}));
}

TEST(PdfPageOps, DeleteAndMoveChangeOnlyThePagesNamed)
{
    const QByteArray a = pdfOfPages(QStringLiteral("A"), 4);
    EXPECT_EQ(pdfPageTexts(pdf::deletePage(a, 0)), texts({"A2", "A3", "A4"}));
    EXPECT_EQ(pdfPageTexts(pdf::deletePage(a, 3)), texts({"A1", "A2", "A3"}));
    // Deleting the only page is allowed and leaves a document of no pages.
    EXPECT_EQ(pdfPageTexts(pdf::deletePage(pdfOfPages(QStringLiteral("A"), 1), 0)), QStringList());
    // Moving 0 to 3 takes the branch that appends; 3 to 0 and 1 to 2 take the one that inserts in
    // front of a page.
    EXPECT_EQ(pdfPageTexts(pdf::movePage(a, 0, 3)), texts({"A2", "A3", "A4", "A1"}));
    EXPECT_EQ(pdfPageTexts(pdf::movePage(a, 3, 0)), texts({"A4", "A1", "A2", "A3"}));
    EXPECT_EQ(pdfPageTexts(pdf::movePage(a, 1, 2)), texts({"A1", "A3", "A2", "A4"}));
    EXPECT_EQ(pdfPageTexts(pdf::movePage(a, 2, 2)), texts({"A1", "A2", "A3", "A4"}));
}

TEST(PdfPageOps, RotationTurnsOnePageAndFourQuarterTurnsComeBack)
{
    QByteArray doc = pdfOfPages(QStringLiteral("A"), 3);
    EXPECT_EQ(pdf::rotation(doc, 1), 0);
    for (int turn = 1; turn <= 4; ++turn) {
        // setRotation is absolute, so each turn adds to the angle read back; the fourth asks for
        // 270 + 90 = 360, which comes back as 0.
        doc = pdf::setRotation(doc, 1, pdf::rotation(doc, 1) + 90);
        EXPECT_EQ(pdf::rotation(doc, 1), (turn * 90) % 360);
        EXPECT_EQ(pdf::rotation(doc, 0), 0);
        EXPECT_EQ(pdf::rotation(doc, 2), 0);
    }
    doc = pdf::setRotation(doc, 2, -90);
    EXPECT_EQ(pdf::rotation(doc, 2), 270);
    // A rotated page keeps its place and its text; a copy into another document keeps its turn.
    EXPECT_EQ(pdfPageTexts(doc), texts({"A1", "A2", "A3"}));
    // The copied page is the only one in the new document, hence index 0.
    EXPECT_EQ(pdf::rotation(pdf::assemble({{doc, 2, 1}}), 0), 270);
}

TEST(PdfPageOps, DamagedDocumentsAndMissingPagesAreRefusedWithAMessage)
{
    const QByteArray a = pdfOfPages(QStringLiteral("A"), 2);
    EXPECT_THROW(pdf::pageCount(QByteArray()), pdf::Error);
    EXPECT_THROW(pdf::pageCount(QByteArray("this is no PDF document at all")), pdf::Error);
    // The first index past the end of two pages, the boundary checkPage has to refuse.
    EXPECT_THROW(pdf::deletePage(a, 2), pdf::Error);
    EXPECT_THROW(pdf::setRotation(a, -1, 90), pdf::Error);
    EXPECT_THROW(pdf::setRotation(a, 0, 45), pdf::Error);
    // first + count = 3 runs past two pages: the range is refused, not cut short.
    EXPECT_THROW(pdf::assemble({{a, 1, 2}}), pdf::Error);
    // Whether the damage shows on opening or on listing the pages, it must arrive as pdf::Error.
    EXPECT_THROW(pdf::assemble({{QByteArray("%PDF-1.4 broken")}}), pdf::Error);
    try {
        pdf::deletePage(a, 5);
    } catch (const pdf::Error &e) {
        // Messages count pages from 1, so index 5 is reported as page 6.
        EXPECT_TRUE(e.message().contains(QStringLiteral("page 6"))) << e.message().toStdString();
    }
}
