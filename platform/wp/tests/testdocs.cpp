/*
 * Builds sample rich-text documents in code, one small builder function per case, all kept in a
 * single table of name and function. A builder starts by formatting the block its cursor stands
 * in, so it expects an empty document with the cursor in the first paragraph. From there it
 * appends runs, blocks, lists, tables or pictures through the cursor, with wp helpers for what
 * Qt's own formats lack. startDocument gives a document the matching default font and prepares it,
 * and pngBytes supplies picture data without a file on disk.
 */
#include "testdocs.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"

namespace wptest {

namespace {

// The default size equals the 10 that startDocument gives the document font, so a case that wants
// a size to stand out passes another one.
QTextCharFormat arial(double size = 10)
{
    return wp::defaultCharFormat("Arial", size);
}

// Left alignment is set explicitly too: a block format with the property present does not compare
// equal to a default-constructed one, although both lay out alike.
QTextBlockFormat para(Qt::Alignment align = Qt::AlignLeft)
{
    QTextBlockFormat bf;
    bf.setAlignment(align);
    return bf;
}

} // namespace

// The buffer writes straight into `bytes`, which is complete once save returns. A zero width or
// height makes a null image, nothing is written and the result is empty.
QByteArray pngBytes(int w, int h, QColor color)
{
    // RGB32 has no alpha channel, so the picture is opaque whatever alpha `color` carries.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void startDocument(QTextDocument &doc)
{
    doc.setDefaultFont(QFont("Arial", 10));
    wp::prepareDocument(doc);
}

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. The builders capture nothing and can run again on other documents.
const std::vector<DocumentCase> &documentCases()
{
    static const std::vector<DocumentCase> cases = {
    {"CharacterFormats", [](QTextDocument &, QTextCursor &c) {
         // Formats the paragraph that an empty document already has. insertBlock here would leave
         // an extra empty paragraph at the top.
         c.setBlockFormat(para());
         QTextCharFormat f = arial(12);
         c.insertText("plain ", f);
         // A copy of `f`, so this run differs from the one before in weight alone and both stay at
         // size 12.
         QTextCharFormat b = f;
         b.setFontWeight(QFont::Bold);
         c.insertText("bold ", b);
         QTextCharFormat i = arial(9);
         i.setFontItalic(true);
         i.setFontUnderline(true);
         c.insertText("italic underlined ", i);
         // 14.5 shows whether fractional sizes survive: kept as a whole number it would come back
         // as 14 or 15.
         QTextCharFormat s = wp::defaultCharFormat("Times New Roman", 14.5);
         s.setFontStrikeOut(true);
         s.setForeground(QColor(0x80, 0, 0));
         s.setBackground(QColor(Qt::yellow));
         c.insertText("struck coloured ", s);
         QTextCharFormat sup = arial();
         // The superscript and subscript runs touch and share font and size, so vertical alignment
         // is all that keeps them apart.
         sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
         c.insertText("sup", sup);
         QTextCharFormat sub = arial();
         sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
         c.insertText("sub", sub);
         QTextCharFormat hidden = arial();
         hidden.setProperty(wp::HiddenTextProperty, true);
         // The leading space belongs to the hidden run, so it is hidden along with the word.
         c.insertText(" hidden", hidden);
     }},
    {"ParagraphFormats", [](QTextDocument &, QTextCursor &c) {
         QTextBlockFormat bf = para(Qt::AlignHCenter);
         // A twip is 1/1440 inch, so the left margin is half an inch and the right a quarter. The
         // spacing below, 120 and 240 twips, is 6 and 12 points.
         bf.setLeftMargin(wp::twipsToLayout(720));
         bf.setRightMargin(wp::twipsToLayout(360));
         // A negative indent makes a hanging first line: it starts at 720 - 240 = 480 twips, the
         // following lines at 720.
         bf.setTextIndent(wp::twipsToLayout(-240));
         bf.setTopMargin(wp::twipsToLayout(120));
         bf.setBottomMargin(wp::twipsToLayout(240));
         c.setBlockFormat(bf);
         c.insertText("centred and indented", arial());
         QTextBlockFormat r = para(Qt::AlignRight);
         // Proportional height is a percentage, so 150 is passed as it is. The fixed and minimum
         // heights below are lengths and need converting from twips.
         r.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
         // Passing a whole block format replaces the previous one. insertBlock without arguments
         // would carry the centred paragraph's margins and indent over to this one.
         c.insertBlock(r, arial());
         c.insertText("right, one and a half lines", arial());
         QTextBlockFormat j = para(Qt::AlignJustify);
         j.setLineHeight(wp::twipsToLayout(300), QTextBlockFormat::FixedHeight);
         j.setBackground(QColor(0xcc, 0xee, 0xff));
         c.insertBlock(j, arial());
         c.insertText("justified, exactly 15 points, shaded", arial());
         QTextBlockFormat m = para();
         m.setLineHeight(wp::twipsToLayout(480), QTextBlockFormat::MinimumHeight);
         m.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
         c.insertBlock(m, arial());
         c.insertText("at least 24 points, on a new page", arial());
     }},
    {"TabStops", [](QTextDocument &, QTextCursor &c) {
         QTextBlockFormat bf = para();
         // The stops stand at 0.5, 2, 4 and 5 inches, one of each kind that Qt has.
         bf.setTabPositions({QTextOption::Tab(wp::twipsToLayout(720), QTextOption::LeftTab),
                             QTextOption::Tab(wp::twipsToLayout(2880), QTextOption::CenterTab),
                             QTextOption::Tab(wp::twipsToLayout(5760), QTextOption::RightTab),
                             QTextOption::Tab(wp::twipsToLayout(7200), QTextOption::DelimiterTab, QChar('.'))});
         c.setBlockFormat(bf);
         // Four tab characters use the four stops in turn. The last stop lines up on its
         // delimiter, so the point of "1.5" falls at 7200 twips.
         c.insertText("a\tb\tc\td\t1.5", arial());
     }},
    {"Lists", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         c.insertText("before", arial());
         const QTextListFormat::Style styles[] = {QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare,
                                                  QTextListFormat::ListDecimal, QTextListFormat::ListLowerAlpha,
                                                  QTextListFormat::ListUpperAlpha, QTextListFormat::ListLowerRoman,
                                                  QTextListFormat::ListUpperRoman};
         // Each round makes a separate list of two items, followed by a paragraph outside it, so
         // that neighbouring lists cannot run together.
         for (auto style : styles) {
             c.insertBlock(para(), arial());
             QTextListFormat lf;
             lf.setStyle(style);
             lf.setIndent(1);
             QTextList *list = c.createList(lf);
             // Qt numbers its list styles downwards from -1, so the first list reads "first of -1"
             // and the last "first of -8".
             c.insertText(QString("first of %1").arg(int(style)), arial());
             c.insertBlock(para(), arial());
             // para() carries no list membership, so the new block has to be added by hand. The
             // "between" paragraph stays outside for the same reason.
             list->add(c.block());
             c.insertText("second", arial());
             c.insertBlock(para(), arial());
             c.insertText("between", arial());
         }
         c.insertBlock(para(), arial());
         QTextListFormat deep;
         deep.setStyle(QTextListFormat::ListDisc);
         // Indent 2 with no enclosing list at indent 1 before it: the level has to come from the
         // format, not from nesting.
         deep.setIndent(2);
         c.createList(deep);
         c.insertText("second level", arial());
     }},
    {"Tables", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         c.insertText("above", arial());
         QTextTableFormat tf;
         tf.setBorder(1);
         tf.setCellPadding(wp::twipsToLayout(108));
         tf.setCellSpacing(0);
         tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, wp::twipsToLayout(1440)),
                                       QTextLength(QTextLength::FixedLength, wp::twipsToLayout(2880)),
                                       QTextLength(QTextLength::FixedLength, wp::twipsToLayout(720))});
         // The block that holds the cursor stays in front of the table, so an empty paragraph
         // separates "above" from it.
         c.insertBlock(para(), arial());
         // insertTable moves `c` into the first cell, which is why the cells and the text below
         // get cursors of their own.
         QTextTable *t = c.insertTable(2, 3, tf);
         for (int r = 0; r < 2; ++r)
             for (int col = 0; col < 3; ++col) {
                 QTextCursor cell = t->cellAt(r, col).firstCursorPosition();
                 cell.setBlockFormat(para(col == 2 ? Qt::AlignRight : Qt::AlignLeft));
                 cell.insertText(QString("r%1c%2").arg(r).arg(col), arial());
                 // One cell in the middle of the last row gets two paragraphs, so the end of a
                 // paragraph and the end of a cell must be told apart.
                 if (r == 1 && col == 1) {
                     cell.insertBlock(para(), arial());
                     cell.insertText("second line", arial());
                 }
             }
         // This position is still inside the last cell. One block further on is the paragraph that
         // follows the table.
         QTextCursor after = t->lastCursorPosition();
         after.movePosition(QTextCursor::NextBlock);
         after.setBlockFormat(para());
         after.insertText("below", arial());
     }},
    {"TableWithoutBorders", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         c.insertText("x", arial());
         QTextTableFormat tf;
         // A new table format has a border of 1 and an outset style, so both the width and the
         // style are cleared.
         tf.setBorder(0);
         tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
         c.insertBlock(para(), arial());
         QTextTable *t = c.insertTable(1, 2, tf);
         // No column widths are set and the cell paragraphs get no block format, so this table
         // also covers the defaults that "Tables" overrides.
         t->cellAt(0, 0).firstCursorPosition().insertText("a", arial());
         t->cellAt(0, 1).firstCursorPosition().insertText("b", arial());
     }},
    {"Pictures", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         c.insertText("embedded: ", arial());
         QTextImageFormat img;
         // The PNG data goes into the image's name, and the builder registers no resource with the
         // document.
         img.setName(wp::embeddedPictureName(pngBytes(8, 4, Qt::red), "image/png"));
         // Shown at 1 by 0.5 inch, the same 2:1 shape as the 8 by 4 pixels. The linked picture is
         // taller than wide, so swapped sides would show.
         img.setWidth(wp::twipsToLayout(1440));
         img.setHeight(wp::twipsToLayout(720));
         c.insertImage(img);
         c.insertText(" linked: ", arial());
         QTextImageFormat linked;
         // The spaces, quotes and backslash test quoting of the name. The builder only stores the
         // name and opens no file.
         linked.setName(R"(/home/agent/My "Pictures"\logo.png)");
         linked.setWidth(wp::twipsToLayout(300));
         linked.setHeight(wp::twipsToLayout(600));
         c.insertImage(linked);
     }},
    {"MergeFields", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         // insertMergeField takes no format argument, so the cursor's format is set beforehand.
         c.setCharFormat(arial(11));
         wp::insertMergeField(c, {1, "AutoAddress"});
         c.insertBlock(para(), arial(11));
         c.insertText("Dear ", arial(11));
         QTextCharFormat bold = arial(11);
         bold.setFontWeight(QFont::Bold);
         c.setCharFormat(bold);
         wp::insertMergeField(c, {5, "Greeting"});
         // The same field twice with nothing between: the two must remain two fields and not merge
         // into one run.
         wp::insertMergeField(c, {5, "Greeting"});
         c.insertText(",", arial(11));
         // Goes back from bold to the regular weight before the next fields.
         c.setCharFormat(arial(11));
         // The names from here on hold a colon, slash, tab, quotes, backslash and braces,
         // characters that a text encoding of the field may use itself.
         wp::insertMergeField(c, {42, "h:na/p\t"});
         wp::insertMergeField(c, {0, R"(Odd "quoted" \ name {x})"});
         wp::insertMergeField(c, {70, "yyyy"});
         // A name that holds a line break keeps a label of one line.
         wp::insertMergeField(c, {71, QString("two") + QChar::LineSeparator + "lines"});
         c.insertText(".", arial(11));
     }},
    {"UnicodeAndSpecialCharacters", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         // Mixes accented Latin, Cyrillic and Chinese with an emoji, which takes two UTF-16 units,
         // a no-break space, and a backslash and braces that a writer may have to escape.
         c.insertText(QString::fromUtf8("Café € “quoted” — ñ; Привет; 漢字; 😀; a\u00a0b; back\\slash {braces}"), arial());
         // The line separator breaks the line within one paragraph. A "\n" given to insertText
         // would start a new block.
         c.insertText(QString("line") + QChar::LineSeparator + "break", arial());
     }},
    {"EmptyParagraphsAtTheEnds", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         // An empty paragraph has no run to hold a font, so its size lives in the block's
         // character format. The sizes 14, 10 and 8 differ so that one borrowed from a neighbour
         // shows.
         c.setBlockCharFormat(arial(14));
         c.insertBlock(para(), arial(14));
         c.insertText("middle", arial());
         c.insertBlock(para(), arial(8));
     }},
    {"ParagraphBorders", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         c.insertText("plain", arial());
         QTextBlockFormat boxed = para();
         wp::setParagraphBorder(boxed, wp::ParagraphBorder{30, QColor(Qt::blue)});
         c.insertBlock(boxed, arial());
         c.insertText("boxed one", arial());
         // Two adjacent paragraphs share one border format, yet must come back as two bordered
         // paragraphs between plain ones.
         c.insertBlock(boxed, arial());
         c.insertText("boxed two", arial());
         c.insertBlock(para(), arial());
         c.insertText("after", arial());
     }},
    {"EmptyDocument", [](QTextDocument &, QTextCursor &c) { c.setBlockFormat(para()); c.setBlockCharFormat(arial()); }},
    {"EmptyParagraphsAroundAndInsideTables", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         c.setBlockCharFormat(arial());
         // Makes a second empty paragraph, so two of them stand before the table.
         c.insertBlock(para(), arial());
         QTextTableFormat tf;
         tf.setBorder(1);
         tf.setCellPadding(wp::twipsToLayout(108));
         tf.setCellSpacing(0);
         tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, wp::twipsToLayout(1440)),
                                       QTextLength(QTextLength::FixedLength, wp::twipsToLayout(1440))});
         QTextTable *t = c.insertTable(1, 2, tf);
         // An empty paragraph first in a cell and one last in a cell.
         QTextCursor first = t->cellAt(0, 0).firstCursorPosition();
         first.setBlockFormat(para());
         first.setBlockCharFormat(arial());
         first.insertBlock(para(), arial());
         first.insertText("under an empty line", arial());
         QTextCursor second = t->cellAt(0, 1).firstCursorPosition();
         second.setBlockFormat(para());
         second.insertText("over an empty line", arial());
         // Leaves the cell ending in an empty paragraph, which is easily mistaken for the end of
         // the cell itself.
         second.insertBlock(para(), arial());
         // Two empty paragraphs between this table and the next, one after the last.
         QTextCursor after = t->lastCursorPosition();
         after.movePosition(QTextCursor::NextBlock);
         after.setBlockFormat(para());
         after.setBlockCharFormat(arial());
         after.insertBlock(para(), arial());
         QTextTable *t2 = after.insertTable(1, 1, tf);
         t2->cellAt(0, 0).firstCursorPosition().insertText("x", arial());
         QTextCursor end = t2->lastCursorPosition();
         end.movePosition(QTextCursor::NextBlock);
         end.setBlockFormat(para());
         end.setBlockCharFormat(arial());
     }},
    {"ControlCharactersInText", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         // Backspace, form feed, substitute and file separator, each after a word that hints at
         // it. XML 1.0 text, for one, cannot hold these characters.
         c.insertText(QString("back") + QChar(0x08) + "feed" + QChar(0x0c) + "sub" + QChar(0x1a) + "fs" + QChar(0x1c) + "end", arial());
     }},
    {"ListsThatStartElsewhere", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         QTextListFormat lf;
         lf.setStyle(QTextListFormat::ListDecimal);
         lf.setIndent(1);
         // The start is set before createList, which takes the format as it is then. The items so
         // count 10 and 11, and the Roman list further down begins at IV.
         wp::setListStart(lf, 10);
         QTextList *list = c.createList(lf);
         c.insertText("tenth", arial());
         c.insertBlock(para(), arial());
         list->add(c.block());
         c.insertText("eleventh", arial());
         c.insertBlock(para(), arial());
         // QTextList::remove also adds the list's indent to the block, so this paragraph is
         // indented by 1, unlike "between" in the "Lists" case.
         list->remove(c.block());
         c.insertText("between", arial());
         c.insertBlock(para(), arial());
         QTextListFormat roman;
         roman.setStyle(QTextListFormat::ListUpperRoman);
         roman.setIndent(1);
         wp::setListStart(roman, 4);
         c.createList(roman);
         c.insertText("fourth", arial());
     }},
    {"Hyperlinks", [](QTextDocument &, QTextCursor &c) {
         c.setBlockFormat(para());
         c.insertText("see ", arial());
         QTextCharFormat link = arial();
         link.setAnchor(true);
         // The ampersand, equals sign and quotes in the target need care wherever it is written
         // inside markup or a quoted string.
         link.setAnchorHref("http://example.com/a?b=1&c=\"d\"");
         link.setFontUnderline(true);
         link.setForeground(QColor(Qt::blue));
         c.insertText("the site", link);
         // Copies the link format, so both runs share one target and differ in weight only: one
         // link over two runs.
         QTextCharFormat bold = link;
         bold.setFontWeight(QFont::Bold);
         c.insertText(" in bold", bold);
         c.insertText(", ", arial());
         // A link without underline or colour: it must be recognised by its anchor, not by its
         // looks.
         QTextCharFormat plain = arial();
         plain.setAnchor(true);
         plain.setAnchorHref("#place");
         c.insertText("a place", plain);
         c.insertText(" and ", arial());
         QTextCharFormat file = arial(12);
         file.setAnchor(true);
         file.setAnchorHref("file:///home/agent/My Files/a.pdf");
         file.setFontUnderline(true);
         c.insertText("a file", file);
     }},
    };
    return cases;
}

} // namespace wptest
