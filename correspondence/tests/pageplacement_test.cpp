// Placing new pages into a container's document, checked by the pages' texts.

#include <gtest/gtest.h>

#include "correspondence/pageplacement.h"
#include "platform/pdf/pageops.h"
#include "testsupport/pdfpages/pdfpages.h"

using testsupport::pdfOfPages;
using testsupport::pdfPageTexts;

// Runs a table of cases through PlacePages and reads the result back as page texts: old pages are
// lettered A, new ones N. The current page counts from 1. Insert puts the new pages before it, and
// Overlay replaces old pages from it onwards, running past the old end if need be.
TEST(PagePlacement, EachModePutsTheNewPagesInTheirPlace)
{
    const struct
    {
        const char *name;
        int oldPages;
        int current;
        int newPages;
        PlacementMode mode;
        // Page texts in order, split at the spaces, so it also gives the page count. Overlaying 3
        // pages on page 4 of 5 keeps A1 to A3 and adds three: 6 pages.
        const char *expected;
    } cases[] = {
        {"append", 3, 2, 2, PlacementMode::Append, "A1 A2 A3 N1 N2"},
        {"insert at 2", 3, 2, 2, PlacementMode::Insert, "A1 N1 N2 A2 A3"},
        {"insert on page 1", 3, 1, 1, PlacementMode::Insert, "N1 A1 A2 A3"},
        {"insert on the last page", 3, 3, 1, PlacementMode::Insert, "A1 A2 N1 A3"},
        {"overlay on page 2 of 5 with 2", 5, 2, 2, PlacementMode::Overlay, "A1 N1 N2 A4 A5"},
        {"overlay on page 4 of 5 with 3", 5, 4, 3, PlacementMode::Overlay, "A1 A2 A3 N1 N2 N3"},
        {"overlay on page 1 with all", 2, 1, 2, PlacementMode::Overlay, "N1 N2"},
        {"overwrite", 4, 3, 2, PlacementMode::Overwrite, "N1 N2"},
        {"append to nothing", 0, 1, 2, PlacementMode::Append, "N1 N2"},
        {"insert into nothing", 0, 1, 2, PlacementMode::Insert, "N1 N2"},
        {"overlay onto nothing", 0, 1, 2, PlacementMode::Overlay, "N1 N2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No old pages means an empty QByteArray, which PlacePages must accept as a container
        // without a document.
        const QByteArray old = c.oldPages > 0 ? pdfOfPages(QStringLiteral("A"), c.oldPages) : QByteArray();
        const QByteArray result = PlacePages(old, c.current, pdfOfPages(QStringLiteral("N"), c.newPages), c.mode);
        const QStringList expected = QString::fromLatin1(c.expected).split(QLatin1Char(' '));
        EXPECT_EQ(pdf::pageCount(result), expected.size());
        EXPECT_EQ(pdfPageTexts(result), expected);
    }
}

TEST(PagePlacement, AnUnreadableNewFileIsRefusedAndTheOldDocumentStays)
{
    const QByteArray old = pdfOfPages(QStringLiteral("A"), 2);
    EXPECT_THROW(PlacePages(old, 1, QByteArray("GIF89a not a pdf"), PlacementMode::Append), pdf::Error);
    EXPECT_EQ(pdfPageTexts(old), QStringList({"A1", "A2"}));
}
