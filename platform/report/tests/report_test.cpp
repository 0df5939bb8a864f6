/*
 * Draws small reports in memory and checks the items on their pages: text positions, fonts, tab
 * columns, page breaks, boxes and lines, measured in inches from the paper's top-left corner. Most
 * tests pass a body to runMemory and search the Document it returns, while questions about the
 * cursor, the font or the tabs are asked inside the body. Expected positions are worked out from
 * known font metrics, so the substitute faces have to be installed. TextMetrics gives the expected
 * widths where a position depends on the text.
 */
#include <cmath>

#include <QLabel>

#include <gtest/gtest.h>

#include "platform/report/printjob.h"
#include "platform/report/report.h"
#include "platform/report/tests/reporttesting.h"

using namespace report;

namespace {

// About a third of a point, which leaves room for rounding in the font metrics. Values the report
// merely passes on are compared to 1e-9 instead.
constexpr double kTol = 0.005;   // inches

// With a width, pos is the left edge of a box and margin is kept free inside both of its sides.
// Width 0 means no box: the text is aligned on pos itself and is not cut.
TabStop stop(double pos, Align align, double width = 0, double margin = 0)
{
    TabStop t;
    t.pos = pos;
    t.align = align;
    t.width = width;
    t.margin = margin;
    return t;
}

// Returns the document by value, because the job ends with this function. find gives pointers into
// a document, so callers keep the result in a local while they use them. EXPECT is needed here, as
// ASSERT works only in functions that return void.
Document runMemory(const std::function<void(Report &)> &body, PrintOptions options = reporttest::memoryOptions())
{
    PrintJob job(options);
    EXPECT_EQ(job.run(body), JobResult::Done);
    return job.document();
}

} // namespace

TEST(ReportFonts, WindowsNamesResolveToTheMetricCompatibleFaces)
{
    // The lower-case row shows that case is ignored, and the last row that a name which is not a
    // Windows one passes through unchanged.
    struct Case { const char *name; const char *family; } cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"MS Sans Serif", "Liberation Sans"},
        {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveFamily(QString::fromLatin1(c.name)), QString::fromLatin1(c.family));
    }
    // The font actually drawn is the installed face, not whatever the font matcher would pick.
    EXPECT_EQ(QFontInfo(toQFont(FontSpec {QStringLiteral("Arial"), 10})).family(), QStringLiteral("Liberation Sans"));
    // The list offers the Windows names, not just the faces that stand in for them.
    EXPECT_TRUE(fontFamilies().contains(QStringLiteral("Arial")));
    EXPECT_TRUE(fontFamilies().contains(QStringLiteral("Times New Roman")));
}

TEST(ReportFonts, SectionFontsHeldByControlsPrintWhole)
{
    // A section's font as a window holds it: a hidden label with its font and text colour.
    QLabel header;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(14);
    f.setItalic(true);
    f.setUnderline(true);
    header.setFont(f);
    QPalette palette = header.palette();
    // The colour is set on the role the label draws its text with, which is where fontSpecOf must
    // look for it.
    palette.setColor(header.foregroundRole(), QColor(0, 0, 128));
    header.setPalette(palette);

    QFont pixels(QStringLiteral("Times New Roman"));
    // Qt reports a point size of -1 for a font sized in pixels, so the size has to be converted:
    // at 96 pixels to the inch, 16 * 72 / 96 = 12 points.
    pixels.setPixelSize(16);
    pixels.setBold(true);
    pixels.setStrikeOut(true);

    // After family and size, the flags of FontSpec run bold, italic, underline, strike-out. The
    // last row passes an invalid colour, which must come out as black.
    struct Case { const char *name; FontSpec spec; FontSpec expected; } cases[] = {
        {"label with a colour", fontSpecOf(header),
         FontSpec {QStringLiteral("Arial"), 14, false, true, true, false, QColor(0, 0, 128)}},
        {"size in pixels", fontSpecOf(pixels),
         FontSpec {QStringLiteral("Times New Roman"), 12, true, false, false, true, QColor(Qt::black)}},
        {"no colour given", fontSpecOf(pixels, QColor()),
         FontSpec {QStringLiteral("Times New Roman"), 12, true, false, false, true, QColor(Qt::black)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spec, c.expected);
    }

    const Document doc = runMemory([&](Report &r) {
        r.setFontSpec(fontSpecOf(header));
        r.print(QStringLiteral("Trade Blotter"));
    });
    const TextItem *title = doc.pages.at(0).find(QStringLiteral("Trade Blotter"));
    ASSERT_TRUE(title);
    // Compares the whole spec, so a style or colour lost between setFontSpec and the page shows up
    // here.
    EXPECT_EQ(title->font, cases[0].expected);
}

TEST(ReportFonts, MetricsAreThoseOfArialWhateverTheDevice)
{
    // Arial's (and Liberation Sans') advance widths: "X" is 1366/2048 em, a digit 1139/2048 em.
    TextMetrics arial10(FontSpec {QStringLiteral("Arial"), 10});
    // This comes to 0.0926 inches. A width rounded to whole pixels at 96 to the inch could be off
    // by up to 0.005, ten times the tolerance.
    EXPECT_NEAR(arial10.width(QStringLiteral("X")), 10.0 / 72 * 1366 / 2048, 0.0005);
    EXPECT_NEAR(arial10.width(QStringLiteral("0123456789")), 10 * 10.0 / 72 * 1139 / 2048, 0.002);
    // Courier New is fixed pitch: 0.6 em per character.
    TextMetrics courier12(FontSpec {QStringLiteral("Courier New"), 12});
    // Ten characters of 0.6 em at 12 points make exactly 1 inch. Testing the narrow "i" and the
    // wide "W" proves that a fixed-pitch face is in use.
    EXPECT_NEAR(courier12.width(QStringLiteral("iiiiiiiiii")), 10 * 12.0 / 72 * 0.6, 0.002);
    EXPECT_NEAR(courier12.width(QStringLiteral("WWWWWWWWWW")), 10 * 12.0 / 72 * 0.6, 0.002);
}

TEST(ReportFonts, FitCutsFromTheEndUntilTheTextFits)
{
    TextMetrics m(FontSpec {QStringLiteral("Arial"), 10});
    const QString text = QStringLiteral("Quorvin Insurance Agency of Ohio");
    const double full = m.width(text);
    // A text exactly as wide as the space is kept whole; the limit itself still counts as fitting.
    EXPECT_EQ(m.fit(text, full), text);
    const QString cut = m.fit(text, full / 2);
    EXPECT_TRUE(text.startsWith(cut));
    EXPECT_LE(m.width(cut), full / 2);
    // One more character would be too wide, so the cut is the longest beginning that fits and not
    // merely a short one.
    EXPECT_GT(m.width(text.left(cut.size() + 1)), full / 2);
    // Not even the first character fits, and the result is empty text.
    EXPECT_EQ(m.fit(text, 0.001), QString());
}

TEST(ReportPages, HeaderPrintsOnEveryPageAndBodyLinesFillEachPage)
{
    // Letter paper with half-inch margins leaves 10 inches; Arial 10 lines are 1.149 em apart
    // (0.1596 in), so 62 lines fit a page. The header takes two of them.
    const int bodyLines = 200;
    const Document doc = runMemory([&](Report &r) {
        r.setPageHeader([](Report &h) {
            // The header uses the body's font and size, so its two lines take exactly the height
            // of two body lines.
            h.setFont(QStringLiteral("Arial"), 10);
            h.printLeft(QStringLiteral("Client List"), h.leftMargin());
            h.printRight(QStringLiteral("Page %1").arg(h.pageNumber()), h.pageWidth() - 0.75);
            h.newLines(2);
        });
        r.setFont(QStringLiteral("Arial"), 10);
        // 10 / 0.1596 is 62.7, and only whole lines count.
        EXPECT_EQ(r.linesPerPage(), 62);
        for (int i = 1; i <= bodyLines; ++i) {
            r.print(QStringLiteral("Row %1").arg(i));
            r.newLine();
        }
    });
    const int perPage = 60;
    // Rounds up: (200 + 59) / 60 = 4 pages, three full ones and a last one with 20 rows.
    ASSERT_EQ(doc.pageCount(), (bodyLines + perPage - 1) / perPage);
    int seen = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        const Page &page = doc.pages.at(p);
        const TextItem *title = page.find(QStringLiteral("Client List"));
        const TextItem *number = page.find(QStringLiteral("Page %1").arg(p + 1));
        ASSERT_TRUE(title);
        ASSERT_TRUE(number);
        EXPECT_NEAR(title->left(), 0.5, kTol);
        EXPECT_NEAR(title->top(), 0.5, kTol);
        EXPECT_NEAR(number->right(), 8.5 - 0.75, kTol);
        int rows = 0;
        for (const TextItem &t : page.texts())
            if (t.text.startsWith(QStringLiteral("Row "))) {
                ++rows;
                // The lower edge of the text, descenders included, has to stay above the bottom
                // margin at 10.5 inches.
                EXPECT_LE(t.top() + t.ascent + t.descent, 11 - 0.5 + kTol) << t.text.toStdString();
            }
        // On page 4, 180 rows have been seen, so min(60, 20) expects 20.
        EXPECT_EQ(rows, std::min(perPage, bodyLines - seen));
        // The first row of a page comes right after the header's two lines.
        const TextItem *first = page.find(QStringLiteral("Row %1").arg(seen + 1));
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->top(), 0.5 + 2 * 0.1596, 0.002);
        // Raised only after the checks above, which need the number of rows on earlier pages: the
        // pages begin with rows 1, 61, 121 and 181.
        seen += rows;
    }
    EXPECT_EQ(seen, bodyLines);
}

TEST(ReportPages, EnsureLinesBreaksOnlyWhenTooFewLinesAreLeft)
{
    runMemory([](Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        EXPECT_EQ(r.linesLeft(), 62);   // the current line counts
        r.newLines(58);
        EXPECT_EQ(r.linesLeft(), 4);
        // Exactly as many lines are left as are asked for, so the page is kept. Asking for a fifth
        // breaks it, and the return value tells whether a break took place.
        EXPECT_FALSE(r.ensureLines(4));
        EXPECT_EQ(r.pageNumber(), 1);
        EXPECT_TRUE(r.ensureLines(5));
        EXPECT_EQ(r.pageNumber(), 2);
        EXPECT_EQ(r.linesLeft(), 62);
    });
}

TEST(ReportPages, NewLineStartsANewPageOnlyWhileAutoBreakIsOn)
{
    const Document doc = runMemory([](Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        r.setAutoPageBreak(false);
        // 70 lines are more than the 62 a page holds, so with breaks on this loop would reach page
        // 2.
        for (int i = 0; i < 70; ++i)
            r.newLine();
        EXPECT_EQ(r.pageNumber(), 1);
        // A footer that runs into the bottom margin prints below it.
        r.print(QStringLiteral("Disclaimer"));
        r.setAutoPageBreak(true);
        // The cursor is already far below the margin, yet just one new page follows.
        r.newLine();
        EXPECT_EQ(r.pageNumber(), 2);
    });
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_GT(doc.pages.at(0).find(QStringLiteral("Disclaimer"))->top(), 10.5);
}

TEST(ReportPages, FooterRunsForEveryPageIncludingTheLast)
{
    const Document doc = runMemory([](Report &r) {
        r.setPageFooter([](Report &f) {
            // marginBottom is the position of the margin's edge, 10.5 on this page, and not the
            // margin's size. setYPos places the baseline there, so the footer's descenders reach
            // into the margin.
            f.setYPos(f.marginBottom());
            f.printCenter(QStringLiteral("End of page %1").arg(f.pageNumber()), f.pageWidth() / 2);
        });
        r.print(QStringLiteral("one"));
        r.newPage();
        // No newPage follows, so the footer of page 2 has to come from the end of the job.
        r.print(QStringLiteral("two"));
    });
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.pages.at(0).find(QStringLiteral("End of page 1")));
    EXPECT_TRUE(doc.pages.at(1).find(QStringLiteral("End of page 2")));
    EXPECT_NEAR(doc.pages.at(1).find(QStringLiteral("End of page 2"))->baseline(), 10.5, kTol);
}

TEST(ReportPages, ContinuationHeaderRepeatsUntilRemoved)
{
    const Document doc = runMemory([](Report &r) {
        // Added while page 1 is open, it first prints on page 2. The id is what removes this one
        // header again.
        const int id = r.addContinuationHeader([](Report &h) {
            h.printLeft(QStringLiteral("Section (continued)"), 0.5);
            h.newLine();
        });
        r.newPage();
        r.newPage();
        // Removed before the break, so page 4 starts without it; pages 2 and 3 keep theirs.
        r.removeContinuationHeader(id);
        r.newPage();
    });
    ASSERT_EQ(doc.pageCount(), 4);
    EXPECT_FALSE(doc.pages.at(0).contains(QStringLiteral("continued")));
    EXPECT_TRUE(doc.pages.at(1).contains(QStringLiteral("continued")));
    EXPECT_TRUE(doc.pages.at(2).contains(QStringLiteral("continued")));
    EXPECT_FALSE(doc.pages.at(3).contains(QStringLiteral("continued")));
}

TEST(ReportCursor, FirstBaselineFollowsTheFontChosenBeforeAnythingPrints)
{
    const Document doc = runMemory([](Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        r.setFont(QStringLiteral("Arial"), 24);   // nothing printed yet: the first line suits 24 points
        r.print(QStringLiteral("Big"));
        r.setFont(QStringLiteral("Arial"), 8);    // printed: the baseline stays
        r.print(QStringLiteral("small"));
    });
    const Page &page = doc.pages.at(0);
    // The top of the 24 point text touches the top margin. Had the first baseline stayed where the
    // 10 point font put it, the text would stick out above.
    EXPECT_NEAR(page.find(QStringLiteral("Big"))->top(), 0.5, kTol);
    // Texts of different sizes on one line share the baseline, and the next one starts where the
    // last one ended.
    EXPECT_NEAR(page.find(QStringLiteral("small"))->baseline(), page.find(QStringLiteral("Big"))->baseline(), 1e-9);
    EXPECT_NEAR(page.find(QStringLiteral("small"))->left(), page.find(QStringLiteral("Big"))->right(), 1e-9);
}

TEST(ReportCursor, MovingBackToAnEarlierPositionPrintsThere)
{
    // A block header printed above rows once it is known that rows exist.
    const Document doc = runMemory([](Report &r) {
        r.newLine();
        // Remembers the line left free for the header, which is filled in later without moving the
        // rows.
        const double headerY = r.yPos();
        r.newLines(2);
        r.print(QStringLiteral("row 1"));
        r.newLine();
        // Saved before going back, as the cursor has to return here or row 2 would land on top of
        // what is already printed.
        const double after = r.yPos();
        r.setYPos(headerY);
        r.printLeft(QStringLiteral("SMITH, JOHN"), 0.5);
        r.setYPos(after);
        r.print(QStringLiteral("row 2"));
    });
    const Page &page = doc.pages.at(0);
    EXPECT_LT(page.find(QStringLiteral("SMITH, JOHN"))->baseline(), page.find(QStringLiteral("row 1"))->baseline());
    EXPECT_GT(page.find(QStringLiteral("row 2"))->baseline(), page.find(QStringLiteral("row 1"))->baseline());
    // lines() goes by position on the page, not by order of printing: the name was printed after
    // row 1 but comes first.
    EXPECT_EQ(page.lines(), (QStringList {QStringLiteral("SMITH, JOHN"), QStringLiteral("row 1"), QStringLiteral("row 2")}));
}

TEST(ReportCursor, SetFontResetsStyleAndColourWhileSavedFontsComeBackWhole)
{
    runMemory([](Report &r) {
        r.setFont(QStringLiteral("Times New Roman"), 12);
        r.setBold(true);
        r.setItalic(true);
        r.setUnderline(true);
        r.setColor(Qt::red);
        r.saveFont(1);
        // The same call that changes the family also clears the style and the colour, so bold or
        // red have to be set after setFont, not before.
        r.setFont(QStringLiteral("Arial"), 9);
        EXPECT_FALSE(r.font().bold);
        EXPECT_FALSE(r.font().italic);
        EXPECT_FALSE(r.font().underline);
        EXPECT_EQ(r.font().color, QColor(Qt::black));
        // Nothing was saved under 2, and the false result says so.
        EXPECT_FALSE(r.restoreFont(2));
        EXPECT_TRUE(r.restoreFont(1));
        const FontSpec expected {QStringLiteral("Times New Roman"), 12, true, true, true, false, QColor(Qt::red)};
        EXPECT_EQ(r.font(), expected);
        // Metrics follow the restored font.
        EXPECT_NEAR(r.lineHeight(), TextMetrics(expected).lineSpacing(), 1e-9);
    });
}

TEST(ReportTabs, TextsLandAtTheirTabByAlignmentAndAreCutToFit)
{
    struct Case
    {
        const char *name;
        TabStop tab;
        const char *text;
        const char *shown;
        double left;     // expected left edge; < 0: expected right edge is -left
    };
    const TextMetrics m(FontSpec {QStringLiteral("Arial"), 10});
    const auto w = [&](const char *t) { return m.width(QString::fromLatin1(t)); };
    // The boxes start at 1.0 and are 1.5 wide, so they end at 2.5. With a margin of 0.05 a left
    // text starts at 1.05, a right text ends at 2.45, and a centred one has its middle at 1.75.
    const Case cases[] = {
        {"left in a box keeps the margin", stop(1.0, Align::Left, 1.5, 0.05), "Smith", "Smith", 1.05},
        {"right in a box ends at the margin", stop(1.0, Align::Right, 1.5, 0.05), "$1,234.50", "$1,234.50", -(2.5 - 0.05)},
        {"centre in a box", stop(1.0, Align::Center, 1.5, 0.05), "Mode", "Mode", 1.75 - w("Mode") / 2},
        {"no width aligns left on the position", stop(2.0, Align::Left), "Company", "Company", 2.0},
        {"no width aligns right on the position", stop(6.0, Align::Right), "12.5000", "12.5000", -6.0},
        {"no width centres on the position", stop(5.5, Align::Center), "Trade Blotter", "Trade Blotter", 5.5 - w("Trade Blotter") / 2},
        {"too long a text is cut to the box less both margins", stop(0.5, Align::Left, 0.6, 0.05), "Washington National",
         nullptr, 0.55},
        {"no width never cuts", stop(0.5, Align::Left), "Washington National Insurance Company", "Washington National Insurance Company", 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Document doc = runMemory([&](Report &r) {
            r.setFont(QStringLiteral("Arial"), 10);
            r.clearTabs();
            r.setTab(c.tab);
            r.printTab(QString::fromLatin1(c.text));
        });
        const QList<TextItem> texts = doc.pages.at(0).texts();
        // Has to hold before first() is called, and also shows that a tab without border or shade
        // adds no other text.
        ASSERT_EQ(texts.size(), 1);
        const TextItem &t = texts.first();
        if (c.shown) {
            EXPECT_EQ(t.text, QString::fromLatin1(c.shown));
        } else {
            // The row with no expected text leaves the cut to the font's metrics. Its box holds
            // 0.6 - 2 * 0.05 = 0.5 inches: the text must be a beginning that fits, and one more
            // character must not.
            EXPECT_TRUE(QString::fromLatin1(c.text).startsWith(t.text));
            EXPECT_LT(t.text.size(), qsizetype(strlen(c.text)));
            EXPECT_LE(t.width, c.tab.width - 2 * c.tab.margin + 1e-9);
            EXPECT_GT(m.width(QString::fromLatin1(c.text).left(t.text.size() + 1)), c.tab.width - 2 * c.tab.margin);
        }
        if (c.left >= 0)
            EXPECT_NEAR(t.left(), c.left, 1e-6);
        else
            EXPECT_NEAR(t.right(), -c.left, 1e-6);
    }
}

TEST(ReportTabs, EmptyValuesLeaveTheirColumnAndLinesRestartAtTheFirstTab)
{
    const Document doc = runMemory([](Report &r) {
        r.setTab(0.5, Align::Left, 1.0);
        r.setTab(2.0, Align::Left, 1.0);
        r.setTab(4.0, Align::Left, 1.0);
        r.printTab(QStringLiteral("a"));
        // Uses up the second column without printing, so "c" goes to the third tab at 4.0 and not
        // to 2.0.
        r.tab();
        r.printTab(QStringLiteral("c"));
        r.newLine();
        r.printTab(QStringLiteral("d"));
        // "d" stands at the first tab and each tab character moves one further, so "f" lands at
        // the third, 4.0.
        r.printTabbed(QStringLiteral("\t\tf"));
    });
    const Page &page = doc.pages.at(0);
    EXPECT_NEAR(page.find(QStringLiteral("c"))->left(), 4.0, 1e-9);
    EXPECT_NEAR(page.find(QStringLiteral("d"))->left(), 0.5, 1e-9);
    EXPECT_NEAR(page.find(QStringLiteral("f"))->left(), 4.0, 1e-9);
    // An empty column leaves no trace in the line's text; just the positions checked above show
    // the gap.
    EXPECT_EQ(page.lines(), (QStringList {QStringLiteral("a c"), QStringLiteral("d f")}));
}

TEST(ReportTabs, SavedTabSetsComeBackAndClearAllForgetsThem)
{
    runMemory([](Report &r) {
        r.setTab(0.5, Align::Left, 1.0);
        r.saveTabs(1);
        // Drops the current tabs but not the saved sets, as the restore below relies on.
        // clearAllTabs drops both.
        r.clearTabs();
        r.setTab(3.0, Align::Right);
        r.saveTabs(2);
        ASSERT_TRUE(r.restoreTabs(1));
        // A size of 1 shows that restoring replaces the current tabs and does not add to them.
        ASSERT_EQ(r.tabs().size(), 1);
        EXPECT_EQ(r.tabs().first().pos, 0.5);
        ASSERT_TRUE(r.restoreTabs(2));
        EXPECT_EQ(r.tabs().first().pos, 3.0);
        r.clearAllTabs();
        EXPECT_FALSE(r.restoreTabs(1));
        EXPECT_TRUE(r.tabs().isEmpty());
    });
}

TEST(ReportTabs, BoxedAndShadedCellsCoverTheLine)
{
    const Document doc = runMemory([](Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        r.setTab(0.5, Align::Center, 1.0, 0.0, BorderAll, QColor(Qt::yellow));
        r.printTab(QStringLiteral("04/01/2024"));
    });
    const Page &page = doc.pages.at(0);
    const RectItem *box = nullptr;
    for (const Item &item : page.items)
        if (item.rect())
            box = item.rect();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->borders, BorderAll);
    EXPECT_EQ(box->fill, QColor(Qt::yellow));
    const TextItem *text = page.find(QStringLiteral("04/01/2024"));
    EXPECT_NEAR(box->rect.left(), 0.5, 1e-9);
    EXPECT_NEAR(box->rect.width(), 1.0, 1e-9);
    // The box has to span the full height of the text, from the top of its ascent down to its
    // descent, with 1e-9 allowed for floating-point error.
    EXPECT_LE(box->rect.top(), text->top() + 1e-9);
    EXPECT_GE(box->rect.bottom(), text->baseline() + text->descent - 1e-9);
    // The shade is drawn first, so that it lies under the text.
    EXPECT_TRUE(page.items.first().rect());
}

TEST(ReportDrawing, RulesAndDoubleRulesAreDrawnWhereAsked)
{
    const Document doc = runMemory([](Report &r) {
        r.setPenWidth(0.02);
        r.rule(0.5, 7.5, 2.0);
        // Takes left, right, the height on the page and the gap between the two strokes.
        r.doubleRule(6.3, 7.3, 3.0, 0.03);
    });
    QList<LineItem> lines;
    for (const Item &item : doc.pages.at(0).items)
        if (item.line())
            lines << *item.line();
    // One stroke from rule and two from doubleRule, listed in the order they were drawn.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).from, QPointF(0.5, 2.0));
    EXPECT_EQ(lines.at(0).to, QPointF(7.5, 2.0));
    EXPECT_EQ(lines.at(0).width, 0.02);
    EXPECT_NEAR(lines.at(2).from.y() - lines.at(1).from.y(), 0.03, 1e-9);
}

TEST(ReportDrawing, PixelPositionsCountFromThePrintableAreaAtTheDeviceResolution)
{
    PrintOptions o = reporttest::memoryOptions();
    // A fixed resolution makes the pixel counts below exact: 11 * 300 = 3300 and 8.5 * 300 = 2550.
    o.resolution = 300;
    o.orientation = QPageLayout::Landscape;
    PrintJob job(o);
    Report &r = job.begin();
    EXPECT_EQ(r.dpiX(), 300);
    EXPECT_EQ(r.pageWidthPx(), 3300);   // landscape letter: 11 inches
    EXPECT_EQ(r.pageHeightPx(), 2550);
    // A plain division by the resolution, about 4.123 inches, with no margin added.
    EXPECT_NEAR(r.xFromPx(1237), 1237.0 / 300, 1e-9);
    // The document was begun only to have a page to measure, so it is dropped without output.
    job.abort();
}
