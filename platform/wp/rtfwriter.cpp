/*
 * Turns a QTextDocument into the bytes of an RTF file. The body is produced first: the walk goes
 * from the root frame down through child frames, tables, paragraphs and runs of one format,
 * appending to one buffer and entering each font and colour in a list when it is first used. Only
 * then is the header put together, because its font and colour tables must hold what the body
 * refers to by number. Formatting is restated in full for each paragraph and run, so no run relies
 * on what an earlier one left switched on.
 */
#include "platform/wp/rtfwriter.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/rtfcommon.h"

namespace wp {

namespace {

// The number of a list item as a reader that does not number lists itself shows it.
QByteArray itemText(QTextListFormat::Style style, int number)
{
    // Zero and negative numbers have no letter or Roman form, so they are shown as digits in any
    // style.
    if (number <= 0)
        return QByteArray::number(number);
    switch (style) {
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha: {
        QByteArray letters;
        // Letters count without a zero: 26 is "z" and 28 is "ab". For 28, 27 % 26 = 1 gives "b"
        // and 27 / 26 = 1 leaves one more round, which puts "a" in front. Taking 1 off before both
        // operations is what makes this work.
        for (int n = number; n > 0; n = (n - 1) / 26)
            letters.prepend(char('a' + (n - 1) % 26));
        return style == QTextListFormat::ListUpperAlpha ? letters.toUpper() : letters;
    }
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: {
        // Values run from large to small with the subtractive pairs in their places, so taking the
        // largest that fits is enough: 1994 gives m, cm, xc, iv. Reordering the table would break
        // this.
        static const std::pair<int, const char *> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                              {90, "xc"}, {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"},
                                                              {5, "v"}, {4, "iv"}, {1, "i"}};
        QByteArray roman;
        // The cap keeps the result short for huge start numbers; from 3999 on, items all show the
        // same numeral.
        int n = std::min(number, 3999);
        for (const auto &[value, text] : digits)
            for (; n >= value; n -= value)
                roman += text;
        return style == QTextListFormat::ListUpperRoman ? roman.toUpper() : roman;
    }
    default:
        return QByteArray::number(number);
    }
}

// Holds the state of one conversion. The lists and the body grow and are never reset, so an object
// serves for one call of write().
class Writer
{
public:
    explicit Writer(const QTextDocument &doc) : m_doc(doc) {}
    QByteArray write();

private:
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    QString familyOf(const QTextCharFormat &f) const;
    double pointSizeOf(const QTextCharFormat &f) const;
    QByteArray charProps(const QTextCharFormat &f);
    QByteArray paraProps(const QTextBlock &block);
    void frame(QTextFrame *frame);
    void paragraph(const QTextBlock &block, const char *end);
    void fragmentRuns(const QTextBlock &block);
    void picture(const QTextImageFormat &f);
    void table(QTextTable *table);
    void text(const QString &s, QByteArray &out) const;
    // A field's argument (a name, an address): its line breaks are characters of the argument.
    void argument(const QString &s, QByteArray &out) const;

    // A reference, not a copy: the document must outlive the writer.
    const QTextDocument &m_doc;
    QByteArray m_body;
    // A font's position here is its \f number in the body, so entries may be appended but never
    // moved or removed.
    QStringList m_fonts;
    // Numbered from 1 in the body, since entry 0 of the colour table is the empty one that write()
    // puts first.
    QList<QColor> m_colors;
};

// Looks the name up and appends it when new, so asking for a number is also what gets the font
// into the header's table.
int Writer::fontIndex(const QString &family)
{
    const qsizetype i = m_fonts.indexOf(family);
    if (i >= 0)
        return int(i);
    m_fonts.append(family);
    return int(m_fonts.size() - 1);
}

// Compares red, green and blue only, since rgb() leaves alpha out: a translucent colour shares the
// entry of its opaque twin. The result is one more than the list position, so the first colour is
// 1.
int Writer::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb();
    for (qsizetype i = 0; i < m_colors.size(); ++i)
        if (m_colors[i].rgb() == rgb)
            return int(i + 1);
    m_colors.append(color);
    return int(m_colors.size());
}

// Takes the first family of the format's list, as a font table entry names one font; the
// alternatives are not written. A run without a family uses the document's default font.
QString Writer::familyOf(const QTextCharFormat &f) const
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return m_doc.defaultFont().family();
}

// A default font sized in pixels reports a point size of -1, hence the last resort of 12 points.
double Writer::pointSizeOf(const QTextCharFormat &f) const
{
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    const double d = m_doc.defaultFont().pointSizeF();
    return d > 0 ? d : 12;
}

// Builds the complete format of one run. \plain first clears what came before, so only the
// properties that are on need writing. It is not const because fonts and colours are registered on
// the way.
QByteArray Writer::charProps(const QTextCharFormat &f)
{
    QByteArray out = "\\plain\\f" + QByteArray::number(fontIndex(familyOf(f)));
    // \fs counts half points: 10.5 points becomes \fs21.
    out += "\\fs" + QByteArray::number(qRound(pointSizeOf(f) * 2));
    // RTF has bold on or off, so weights from DemiBold up become bold and lighter ones are written
    // as normal.
    if (f.fontWeight() >= QFont::DemiBold)
        out += "\\b";
    if (f.fontItalic())
        out += "\\i";
    if (f.fontUnderline())
        out += "\\ul";
    if (f.fontStrikeOut())
        out += "\\strike";
    if (isHidden(f))
        out += "\\v";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        out += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        out += "\\highlight" + QByteArray::number(colorIndex(f.background().color()));
    // The space ends the last control word and is not shown by a reader. Without it, text starting
    // with a digit would join the number: \fs24 and "5" would read as \fs245.
    out += ' ';
    return out;
}

// Builds the paragraph's properties after a \pard reset, which is why zero indents and spacings
// can be left out. The result may end in a bare control word, so what follows it must start with a
// backslash or a brace.
QByteArray Writer::paraProps(const QTextBlock &block)
{
    const QTextBlockFormat bf = block.blockFormat();
    QByteArray out = "\\pard";
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out += "\\qc";
    else if (a & Qt::AlignJustify)
        out += "\\qj";
    else if (a & (Qt::AlignRight))
        out += "\\qr";
    else
        out += "\\ql";
    int li = layoutToTwips(bf.leftMargin());
    int fi = layoutToTwips(bf.textIndent());
    QTextList *list = block.textList();
    if (list) {
        // Each list level moves the text right by one step, and the negative first-line indent
        // pulls the number or bullet back out to the left of it.
        li += list->format().indent() * rtf::ListIndentTwips;
        fi -= rtf::BulletHangTwips;
    }
    if (li)
        out += "\\li" + QByteArray::number(li);
    if (const int ri = layoutToTwips(bf.rightMargin()))
        out += "\\ri" + QByteArray::number(ri);
    if (fi)
        out += "\\fi" + QByteArray::number(fi);
    if (const int sb = layoutToTwips(bf.topMargin()))
        out += "\\sb" + QByteArray::number(sb);
    if (const int sa = layoutToTwips(bf.bottomMargin()))
        out += "\\sa" + QByteArray::number(sa);
    // \slmult1 makes \sl a multiple in 240ths of a line, so 150 % is written as \sl360. With
    // \slmult0 it is a distance in twips, where a negative value means exactly that height and a
    // positive one means at least that height.
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (bf.lineHeight() != 100)
            out += "\\sl" + QByteArray::number(qRound(bf.lineHeight() * 240 / 100)) + "\\slmult1";
        break;
    case QTextBlockFormat::FixedHeight:
        out += "\\sl-" + QByteArray::number(layoutToTwips(bf.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::MinimumHeight:
        out += "\\sl" + QByteArray::number(layoutToTwips(bf.lineHeight())) + "\\slmult0";
        break;
    default:
        break;
    }
    // The kind of a tab comes before the \tx it applies to. A left tab has no kind word, being the
    // default.
    for (const QTextOption::Tab &tab : bf.tabPositions()) {
        switch (tab.type) {
        case QTextOption::RightTab: out += "\\tqr"; break;
        case QTextOption::CenterTab: out += "\\tqc"; break;
        case QTextOption::DelimiterTab: out += "\\tqdec"; break;
        default: break;
        }
        out += "\\tx" + QByteArray::number(layoutToTwips(tab.position));
    }
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += "\\pagebb";
    if (bf.hasProperty(QTextFormat::BackgroundBrush) && bf.background().style() != Qt::NoBrush)
        out += "\\cbpat" + QByteArray::number(colorIndex(bf.background().color()));
    if (const auto border = paragraphBorder(bf))
        out += "\\box\\brdrs\\brdrw" + QByteArray::number(border->widthTwips) + "\\brdrcf" + QByteArray::number(colorIndex(border->color));
    if (list) {
        const QTextListFormat lf = list->format();
        // The starting values describe a bullet list. A numbered style replaces the level, while
        // the other bullet styles replace the character and its font together, as the code only
        // gives the right shape in that font.
        QByteArray level = "\\pnlvlblt";
        QByteArray bullet = "\\'b7";
        QByteArray font = "Symbol";
        switch (lf.style()) {
        case QTextListFormat::ListDecimal: level = "\\pnlvlbody\\pndec"; break;
        case QTextListFormat::ListLowerAlpha: level = "\\pnlvlbody\\pnlcltr"; break;
        case QTextListFormat::ListUpperAlpha: level = "\\pnlvlbody\\pnucltr"; break;
        case QTextListFormat::ListLowerRoman: level = "\\pnlvlbody\\pnlcrm"; break;
        case QTextListFormat::ListUpperRoman: level = "\\pnlvlbody\\pnucrm"; break;
        case QTextListFormat::ListCircle: bullet = "o"; font = "Courier New"; break;
        case QTextListFormat::ListSquare: bullet = "\\'a7"; font = "Wingdings"; break;
        default: break;
        }
        const QByteArray f = QByteArray::number(fontIndex(QString::fromLatin1(font)));
        // \ilvl counts from 0 and ends at 8: indent 3 gives \ilvl2, and indent 12 is cut to 9 and
        // gives \ilvl8. The first level is the default and is not written.
        if (lf.indent() > 1)
            out += "\\ilvl" + QByteArray::number(std::min(lf.indent(), 9) - 1);
        // The list is written twice over: \pntext is the finished label for readers that do not
        // number lists, \pn the description for those that do. Both must agree, or the two kinds
        // of reader show different lists.
        if (level == "\\pnlvlblt") {
            out += "{\\pntext\\f" + f + ' ' + bullet + "\\tab}";
            out += "{\\*\\pn\\pnlvlblt\\pnf" + f + "\\pnindent0{\\pntxtb " + bullet + "}}";
        } else {
            const int start = listStart(lf);
            // itemNumber() counts from 0, so the start value is simply added: the second item of a
            // list starting at 3 is 1 + 3 = 4.
            out += "{\\pntext " + itemText(lf.style(), list->itemNumber(block) + start) + ".\\tab}";
            out += "{\\*\\pn" + level + "\\pnstart" + QByteArray::number(start) + "\\pnindent0{\\pntxta .}}";
        }
    }
    return out;
}

// Appends the text with everything RTF gives a meaning to escaped. The order of the tests matters:
// tabs and line breaks must be caught before the general control character case, and the
// non-breaking space and hyphen before the code page lookup.
void Writer::text(const QString &s, QByteArray &out) const
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            // The space belongs to the control word and ends it; without it the next letter would
            // become part of the word.
            out += "\\tab ";
        } else if (ch == QChar::LineSeparator || u == u'\n' || u == u'\r' || ch == QChar::ParagraphSeparator) {
            out += "\\line ";
        } else if (ch == QChar::Nbsp) {
            out += "\\~";
        } else if (u == 0x2011) {
            out += "\\_";
        } else if (ch == QChar::ObjectReplacementCharacter) {
            // Objects are written by their own code.
        } else if (u < 0x20) {
            // A control character kept in a note (a form feed, a backspace) is text of the note:
            // written raw it would be dropped by every reader, so it goes as a byte escape.
            out += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
        } else if (u < 0x80) {
            // Plain ASCII goes out as it is, the special characters having been dealt with above.
            out += char(u);
        } else if (const int b = rtf::encode1252(ch); b >= 0) {
            // A negative result means the character has no byte in code page 1252. The escapes fit
            // the \ansicpg1252 in the header, and are always two hex digits.
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

// Quotes the argument first, then sends the pieces between line breaks through text() and writes
// the breaks as byte escapes. text() alone would turn them into \line, a layout command instead of
// part of the argument.
void Writer::argument(const QString &s, QByteArray &out) const
{
    const QString quoted = rtf::quoteFieldArgument(s);
    qsizetype from = 0;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != u'\n' && quoted[i] != u'\r')
            continue;
        text(quoted.mid(from, i - from), out);
        out += quoted[i] == u'\n' ? "\\'0a" : "\\'0d";
        from = i + 1;
    }
    text(quoted.mid(from), out);
}

// Writes a linked picture as a field and an embedded one as hex data. An embedded picture that
// cannot be decoded or loaded is left out, and the text around it goes on.
void Writer::picture(const QTextImageFormat &f)
{
    const QString name = f.name();
    if (!isEmbeddedPictureName(name)) {
        // A linked picture stays linked: the file name, not the picture, is written.
        m_body += "{\\field{\\*\\fldinst INCLUDEPICTURE ";
        argument(name, m_body);
        // In the file this is the field switch \d, its backslash escaped as text; it says that the
        // picture's data is not stored in the document.
        m_body += " \\\\d";
        // The size goes into a destination of our own. The \* in front makes readers that do not
        // know it skip the whole group.
        if (f.hasProperty(QTextFormat::ImageWidth) || f.hasProperty(QTextFormat::ImageHeight))
            m_body += "{\\*\\pelkpicsize " + QByteArray::number(layoutToTwips(f.width())) + ' '
                      + QByteArray::number(layoutToTwips(f.height())) + '}';
        m_body += "}{\\fldrslt }}";
        return;
    }
    QByteArray bytes;
    QByteArray mime;
    if (!decodeEmbeddedPictureName(name, bytes, mime))
        return;
    // Loaded even when the bytes are written unchanged, because the pixel size is needed below.
    QImage image;
    if (!image.loadFromData(bytes))
        return;
    QByteArray kind;
    if (mime == "image/png") {
        kind = "\\pngblip";
    } else if (mime == "image/jpeg" || mime == "image/jpg") {
        kind = "\\jpegblip";
    } else {
        // Other kinds are written as PNG, which every reader of ours and most others draw.
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        kind = "\\pngblip";
    }
    // Without a size in the format, a pixel counts as 15 twips, which is 96 pixels to the inch
    // (1440 / 96): 200 pixels become 3000 twips.
    const int goalW = f.hasProperty(QTextFormat::ImageWidth) ? layoutToTwips(f.width()) : image.width() * 15;
    const int goalH = f.hasProperty(QTextFormat::ImageHeight) ? layoutToTwips(f.height()) : image.height() * 15;
    // The line break at the end is needed: hex digits directly after \pichgoal would be read as
    // part of its number.
    m_body += "{\\pict" + kind + "\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height())
              + "\\picwgoal" + QByteArray::number(goalW) + "\\pichgoal" + QByteArray::number(goalH) + "\n";
    const QByteArray hex = bytes.toHex();
    // Splits the hex into lines of 128 digits, 64 bytes each; readers ignore line breaks inside
    // picture data.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_body += hex.mid(i, 128);
        m_body += '\n';
    }
    m_body += '}';
}

// Writes the block's runs in order, each with its full format in front. Merge fields and pictures
// become fields or picture groups of their own.
void Writer::fragmentRuns(const QTextBlock &block)
{
    // Fragments of one link, whatever their formats, are the result of one HYPERLINK field.
    QString openLink;
    // Called before each run with its address, or an empty one for no link. The same address
    // changes nothing; a different one closes the open field and, unless empty, opens the next.
    auto link = [&](const QString &href) {
        if (href == openLink)
            return;
        if (!openLink.isEmpty())
            m_body += "}}";
        openLink = href;
        if (href.isEmpty())
            return;
        m_body += "{\\field{\\*\\fldinst HYPERLINK ";
        // An address starting with # points inside the document: "#top" is written as the switch
        // \l with the argument "top".
        if (href.startsWith(u'#')) {
            m_body += "\\\\l ";
            argument(href.mid(1), m_body);
        } else {
            argument(href, m_body);
        }
        m_body += "}{\\fldrslt ";
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat f = fragment.charFormat();
        // Merge fields and pictures count as unlinked, so one in the middle of a link closes the
        // field, and the text after it opens a second one with the same address. The call comes
        // before charProps() so that the format lands inside the field's result.
        link(f.isAnchor() && !isMergeField(f) && !f.isImageFormat() ? f.anchorHref() : QString());
        m_body += charProps(f);
        if (isMergeField(f)) {
            const MergeField field = mergeFieldOf(f);
            // Neighbouring fields with equal formats share one fragment, so each object character
            // is written as a field of its own. Other characters in the fragment are kept as text.
            for (QChar ch : fragment.text()) {
                if (ch != QChar::ObjectReplacementCharacter) {
                    text(QString(ch), m_body);
                    continue;
                }
                m_body += "{\\field{\\*\\fldinst MERGEFIELD ";
                argument(field.name, m_body);
                m_body += "{\\*\\pelkfieldno " + QByteArray::number(field.number) + "}}{\\fldrslt ";
                text(mergeFieldLabel(field), m_body);
                m_body += "}}";
            }
        } else if (f.isImageFormat()) {
            // Equal pictures side by side also share a fragment, whose length is then their
            // number.
            for (int i = 0; i < fragment.length(); ++i)
                picture(f.toImageFormat());
        } else {
            text(fragment.text(), m_body);
        }
    }
    // Closes a link that runs to the end of the block, so that its braces are balanced before the
    // paragraph mark.
    link(QString());
}

// Writes one block; `end` is the control word that closes it, \par in running text or \cell for
// the last paragraph of a table cell.
void Writer::paragraph(const QTextBlock &block, const char *end)
{
    m_body += paraProps(block);
    // A block does not know its table, so a cursor placed in it is asked. Without \intbl a reader
    // would take the paragraph out of the row.
    QTextCursor inTable(block);
    if (inTable.currentTable())
        m_body += "\\intbl";
    // Every run starts with a control word, which ends the properties' last one.
    fragmentRuns(block);
    // The paragraph mark carries the block's character format (the height of an empty line).
    m_body += charProps(block.charFormat());
    m_body += end;
    m_body += '\n';
}

// Writes the table row by row, as RTF has no table object: each row first defines its cells and
// their right edges, then gives their contents, and ends with \row. All rows use the same widths,
// so the columns line up.
void Writer::table(QTextTable *table)
{
    const QTextTableFormat tf = table->format();
    const bool borders = tf.border() > 0 && tf.borderStyle() != QTextFrameFormat::BorderStyle_None;
    const int columns = table->columns();
    const PageSetup page = pageSetup(m_doc).sanitized();
    const int available = page.printableWidth();
    // Column widths: fixed ones as they stand, percentages of the line, the rest shared out.
    QList<int> widths(columns, 0);
    const QList<QTextLength> constraints = tf.columnWidthConstraints();
    int used = 0;
    int open = 0;
    for (int c = 0; c < columns; ++c) {
        if (c < constraints.size() && constraints[c].type() == QTextLength::FixedLength)
            widths[c] = layoutToTwips(constraints[c].rawValue());
        else if (c < constraints.size() && constraints[c].type() == QTextLength::PercentageLength)
            widths[c] = int(available * constraints[c].rawValue() / 100);
        else
            ++open;
        // Adds 0 for an open column, so `used` is the space taken by the fixed and percentage
        // ones.
        used += widths[c];
    }
    // With 9000 twips available and one of three columns fixed at 3000, the other two get (9000 -
    // 3000) / 2 = 3000 each. No shared-out column is narrower than 360. The check on `open` avoids
    // a division by zero when a fixed or percentage width came out as 0.
    for (int c = 0; c < columns; ++c)
        if (widths[c] <= 0)
            widths[c] = std::max(360, open > 0 ? (available - used) / open : 360);
    for (int r = 0; r < table->rows(); ++r) {
        m_body += "\\trowd\\trgaph" + QByteArray::number(rtf::CellPaddingTwips) + "\\trleft0";
        int right = 0;
        for (int c = 0; c < columns; ++c) {
            // For a place covered by a merged cell, cellAt() returns the merged cell itself, whose
            // own row or column then differs from r or c. That tells the first place of a span
            // from its continuations.
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                m_body += "\\clmrg";
            else if (cell.columnSpan() > 1)
                m_body += "\\clmgf";
            if (cell.row() != r)
                m_body += "\\clvmrg";
            else if (cell.rowSpan() > 1)
                m_body += "\\clvmgf";
            if (borders)
                m_body += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
            // \cellx is the cell's right edge, not its width: widths of 2000 and 3000 give 2000
            // and 5000.
            right += widths[c];
            m_body += "\\cellx" + QByteArray::number(right);
        }
        m_body += '\n';
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Covered places still need an empty cell, because a row must have as many \cell marks
            // as \cellx definitions. The contents are written once, at the span's first place.
            if (cell.row() != r || cell.column() != c) {
                m_body += "\\pard\\intbl\\cell\n";
                continue;
            }
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                if (it.currentFrame()) {
                    // A table inside a cell: its text is kept as paragraphs of the cell.
                    for (QTextBlock b = it.currentFrame()->firstCursorPosition().block();
                         b.isValid() && b.position() <= it.currentFrame()->lastPosition(); b = b.next())
                        paragraph(b, "\\par");
                    continue;
                }
                // Looks one step ahead, since only the last paragraph may end the cell; an early
                // \cell would push the rest into the next column.
                QTextFrame::iterator next = it;
                ++next;
                paragraph(it.currentBlock(), next.atEnd() ? "\\cell" : "\\par");
            }
        }
        m_body += "\\row\n";
    }
}

// Walks a frame's children in document order. Tables go to table(); any other frame is entered
// recursively and its contents written as ordinary paragraphs, without the frame itself.
void Writer::frame(QTextFrame *frame)
{
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(child))
                table(t);
            else
                this->frame(child);
        } else {
            paragraph(it.currentBlock(), "\\par");
        }
    }
}

QByteArray Writer::write()
{
    // Registered before anything else so that the default font gets number 0, which \deff0 and the
    // footer's \f0 refer to.
    fontIndex(m_doc.defaultFont().family().isEmpty() ? QStringLiteral("Arial") : m_doc.defaultFont().family());
    // Must run before the header is written: it fills the font and colour lists as well as the
    // body.
    frame(m_doc.rootFrame());

    const PageSetup page = pageSetup(m_doc);
    const DocumentInfo info = documentInfo(m_doc);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (m_fonts[i] == QLatin1String("Symbol") ? "2 " : "0 ");
        // Names go through text() too, so a brace or a non-ASCII letter in one cannot upset the
        // table.
        text(m_fonts[i], out);
        out += ";}";
    }
    // The lone semicolon is entry 0, the automatic colour; colorIndex() counts from 1 because of
    // it.
    out += "}\n{\\colortbl;";
    for (const QColor &c : m_colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
    out += "}\n";
    // The group is left out when all three entries are empty, and an empty entry is left out of
    // the group.
    if (!info.title.isEmpty() || !info.subject.isEmpty() || !info.comment.isEmpty()) {
        out += "{\\info";
        const std::pair<const char *, QString> entries[] = {{"title", info.title}, {"subject", info.subject}, {"doccomm", info.comment}};
        for (const auto &[key, value] : entries) {
            if (value.isEmpty())
                continue;
            out += "{\\";
            out += key;
            out += ' ';
            text(value, out);
            out += '}';
        }
        out += "}\n";
    }
    out += "\\paperw" + QByteArray::number(page.paperWidth) + "\\paperh" + QByteArray::number(page.paperHeight)
           + "\\margl" + QByteArray::number(page.leftMargin) + "\\margr" + QByteArray::number(page.rightMargin)
           + "\\margt" + QByteArray::number(page.topMargin) + "\\margb" + QByteArray::number(page.bottomMargin);
    if (page.landscape())
        out += "\\landscape";
    out += "\n";
    // The footer has to come before the body text. The reader works out the PAGE field; the 1 is
    // just its stored result until then.
    if (page.pageNumbersInFooter)
        out += "{\\footer\\pard\\qc\\plain\\f0\\fs20 {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}\n";
    out += m_body;
    out += "}\n";
    return out;
}

} // namespace

// Each call gets a new Writer, so no fonts, colours or text carry over between documents.
QByteArray writeRtf(const QTextDocument &doc)
{
    return Writer(doc).write();
}

} // namespace wp
