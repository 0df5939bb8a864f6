// The viewer's own changes: what it shows, what it hands back, and its changed flag.

#include <gtest/gtest.h>

#include "platform/pdf/pageops.h"
#include "platform/pdf/pdfviewer.h"
#include "testsupport/pdfpages/pdfpages.h"

using testsupport::pdfOfPages;
using testsupport::pdfPageTexts;

// The steps build on one viewer, so their order matters: each index below refers to the page order
// that the step before it left behind.
TEST(PdfViewer, ChangesRaiseTheFlagAndLoadingResetsIt)
{
    pdf::Viewer viewer;
    viewer.resize(600, 800);
    viewer.show();
    // A failed load ends the test here, because the later steps need the three pages A1 to A3.
    ASSERT_TRUE(viewer.load(pdfOfPages(QStringLiteral("A"), 3)));
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_EQ(viewer.currentPage(), 0);
    EXPECT_FALSE(viewer.isChanged());

    viewer.showPage(2);
    EXPECT_TRUE(viewer.movePage(2, 0));
    EXPECT_TRUE(viewer.isChanged());
    EXPECT_EQ(pdfPageTexts(viewer.document()), QStringList({"A3", "A1", "A2"}));
    EXPECT_EQ(viewer.currentPage(), 0);  // the moved page stays the one shown

    // After the move, page 1 is A1 and page 2 is A2, so the deletion below leaves A3 and A1.
    EXPECT_TRUE(viewer.setRotation(1, 90));
    EXPECT_EQ(viewer.rotation(1), 90);
    EXPECT_TRUE(viewer.deletePage(2));
    EXPECT_EQ(pdfPageTexts(viewer.document()), QStringList({"A3", "A1"}));
    // Index 5 lies past the two pages left and must be refused.
    EXPECT_FALSE(viewer.deletePage(5));

    viewer.setZoomPercent(150);
    EXPECT_EQ(viewer.zoomPercent(), 150);
    // The page needs less than 150 percent to fit the window, so a zoom left unchanged would fail
    // the upper bound.
    viewer.fitPage();
    EXPECT_GT(viewer.zoomPercent(), 10);
    EXPECT_LT(viewer.zoomPercent(), 150);

    EXPECT_TRUE(viewer.load(pdfOfPages(QStringLiteral("B"), 1)));
    EXPECT_FALSE(viewer.isChanged());
    EXPECT_TRUE(viewer.deletePage(0));
    EXPECT_EQ(viewer.pageCount(), 0);
    EXPECT_TRUE(viewer.document().isEmpty());  // no pages: no document
    EXPECT_EQ(viewer.currentPage(), -1);
}

TEST(PdfViewer, AnUnreadableDocumentLeavesItEmptyAndAReadOnlyViewerChangesNothing)
{
    pdf::Viewer viewer;
    EXPECT_FALSE(viewer.load(QByteArray("this is not a PDF")));
    EXPECT_EQ(viewer.pageCount(), 0);
    EXPECT_TRUE(viewer.document().isEmpty());

    viewer.setReadOnly(true);
    const QByteArray doc = pdfOfPages(QStringLiteral("A"), 2);
    ASSERT_TRUE(viewer.load(doc));
    EXPECT_FALSE(viewer.deletePage(0));
    EXPECT_FALSE(viewer.setRotation(0, 90));
    // Compares whole bytes, so even a rewrite with the same page texts would fail.
    EXPECT_EQ(viewer.document(), doc);
    EXPECT_FALSE(viewer.isChanged());
}
