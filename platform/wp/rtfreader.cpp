/*
 * Reads RTF into a QTextDocument in two passes. Parser walks the bytes once, keeping a stack with
 * one State per open group, and collects paragraphs and table rows as plain blocks beside the
 * font, colour and link tables; Builder then replays those blocks through a text cursor. The split
 * is needed because a paragraph's properties and list are settled at its end, not where its text
 * begins. The parser must have finished before the builder starts, since runs refer to fonts,
 * colours and links by index. Damaged input is read as far as it goes and is not reported as an
 * error.
 */
#include "platform/wp/rtfreader.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/rtfcommon.h"

namespace wp {

namespace {

// Bounds that keep a damaged or hostile file from costing more than a real one would.
constexpr int MaxGroupDepth = 200;
// Each table stops growing at this size; entries after that are dropped and later references to
// them fall back to defaults.
constexpr int MaxTableEntries = 4096;          // fonts, colours, lists
constexpr int MaxTabStops = 64;
constexpr int MaxCellsPerRow = 64;
constexpr int MaxLengthTwips = 31680 * 2;      // 44 inches
constexpr qsizetype MaxPictureBytes = 32 * 1024 * 1024;
constexpr qsizetype MaxInfoChars = 4096;
constexpr qsizetype MaxInstructionChars = 4096;

// Keeps measures in a range where the later sums and conversions, such as a list's indent being
// subtracted, stay far from integer overflow.
int clampTwips(int v)
{
    return std::clamp(v, -MaxLengthTwips, MaxLengthTwips);
}

// Character properties as the file gives them, with fonts and colours still as numbers;
// Builder::charFormat looks them up. The comparison matters: addRun joins neighbouring text runs
// when it says their formats are equal, so a new property has to be a member here to keep runs
// apart.
struct CharProps
{
    int font = -1;          // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int vertical = 0;       // 1 superscript, 2 subscript
    int fg = 0;             // colour table index; 0 is "auto"
    int bg = 0;
    int link = -1;          // index into the link addresses, for the result of a HYPERLINK field
    bool operator==(const CharProps &) const = default;
};

struct TabStop
{
    int twips = 0;
    QTextOption::TabType type = QTextOption::LeftTab;
};

// Paragraph properties in twips (1/1440 inch). \pard puts them all back to these defaults, and the
// values in force at the paragraph mark are the ones that count.
struct ParaProps
{
    int align = 0;          // 0 left, 1 centre, 2 right, 3 justify
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    int sl = 0;
    bool slmult = false;
    QList<TabStop> tabs;
    // Alignment words such as \tqr come before the \tx they belong to, so the type waits here for
    // the next tab stop and then returns to left.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    bool intbl = false;
    bool pageBreakBefore = false;
    int shading = 0;        // colour table index of the paragraph's background
    // Lists: old-style (\pn) or through the list tables (\ls, \ilvl).
    int listStyle = 0;      // QTextListFormat::Style, 0 for none
    int listLevel = 1;
    int listStart = 1;      // the number of a list's first item
    int ls = 0;
    int ilvl = 0;
    // A box around the paragraph.
    int borderWidth = 0;
    int borderColor = 0;
};

struct Picture
{
    QString name;           // data URL or linked file path
    int widthTwips = 0;
    int heightTwips = 0;
};

// A stretch of a paragraph: text, or one merge field or image that stands as a single character.
// Which of text, field and picture is filled depends on kind; cp is set for all three.
struct Run
{
    enum Kind { Text, Field, Image };
    Kind kind = Text;
    QString text;
    CharProps cp;
    MergeField field;
    Picture picture;
};

struct Paragraph
{
    ParaProps pp;
    bool breakBefore = false;   // a \page stood before the paragraph's text
    CharProps mark;         // character format of the paragraph mark
    QList<Run> runs;
};

struct Cell
{
    QList<Paragraph> paras;
};

// cells holds the contents and cellx the right edges of the cells from the row's definition. They
// come from different control words, so their counts may differ, and Builder::table uses the edges
// only when they match the columns.
struct Row
{
    QList<Cell> cells;
    QList<int> cellx;
    bool borders = false;
};

struct Block
{
    bool isTable = false;
    Paragraph para;
    QList<Row> rows;
};

// Where the text of the current group goes. destinationWord sets it on the group's State, nested
// groups inherit it, and closing the group brings the outer one back. Text for a destination
// without a case in appendText is dropped.
enum class Dest {
    Normal,
    Skip,
    FontTable,
    ColorTable,
    Info,
    InfoTitle,
    InfoSubject,
    InfoComment,
    Picture,
    FieldInst,
    FieldNumber,
    FieldPictureSize,
    MergeResult,
    ListTable,
    ListOverrideTable,
    Pn,
    PnText,
    ListText,
    Footer,
};

// What is known of one \field group, gathered from its subgroups until emitField turns it into a
// run. emitted keeps the field from being added twice, as both its result and the end of its group
// can ask for it.
struct FieldRecord
{
    QString instruction;
    QString numberText;
    QString sizeText;
    bool emitted = false;
    bool inFooter = false;
};

// The data of one \pict group. highNibble holds the first of two hexadecimal digits until the
// second comes, or -1 between bytes, so that a line break or control word may stand between the
// two.
struct PictureData
{
    enum Kind { Unknown, Png, Jpeg, Dib, Wmf, Emf, Other };
    Kind kind = Unknown;
    QByteArray bytes;
    int highNibble = -1;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    bool tooLarge = false;
};

// What a group hands down to the groups inside it and what is undone at its closing brace. field
// and picture are indexes into the parser's lists, or -1; the lists grow while groups are open, so
// a pointer into them would not stay valid.
struct State
{
    Dest dest = Dest::Normal;
    CharProps cp;
    ParaProps pp;
    int uc = 1;
    int field = -1;         // the \field group this group belongs to
    int instField = -1;     // the field whose instruction this group's text extends
    int picture = -1;
    bool inFooter = false;
    bool ignorableNext = false;
};

struct FontEntry
{
    QString name;
    int charset = -1;
    int codepage = 0;       // \cpg: the font's own code page, which wins over its character set
};

// Number format and first number for the nine levels of a list, indexed from 0 like \ilvl.
struct ListLevelInfo
{
    int nfc[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int start[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
};

constexpr int MaxListStart = 32767;

// The value of a roman numeral, or 0 when the text is not one.
int romanValue(const QString &text)
{
    int total = 0;
    int previous = 0;
    // Goes from right to left and subtracts a digit smaller than the largest seen so far: "iv"
    // adds 5 and then takes 1, giving 4. The spelling is not checked, so "iix" counts as 8. An
    // empty text gives 0, like one with a foreign letter.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        int v = 0;
        switch (text[i].toLower().unicode()) {
        case u'i': v = 1; break;
        case u'v': v = 5; break;
        case u'x': v = 10; break;
        case u'l': v = 50; break;
        case u'c': v = 100; break;
        case u'd': v = 500; break;
        case u'm': v = 1000; break;
        default: return 0;
        }
        total += v < previous ? -v : v;
        previous = std::max(previous, v);
    }
    return total > 0 && total <= MaxListStart ? total : 0;
}

// The style and number of a list item told by its list text alone ("3.", "b)", "iv."), for a
// paragraph whose list has no definition in the file.
void listFromItemText(const QString &itemText, ParaProps &pp)
{
    // Strips the punctuation around the number, so "(b)" becomes "b" and then a lower-case letter
    // list starting at 2. "iv." becomes "iv", a roman list starting at 4.
    QString t = itemText.trimmed();
    while (!t.isEmpty() && (t.endsWith(u'.') || t.endsWith(u')')))
        t.chop(1);
    if (t.startsWith(u'('))
        t.remove(0, 1);
    // A bullet is the answer unless one of the tests below recognises a number or letter, so an
    // empty or symbol-only item text makes a bulleted list.
    pp.listStyle = QTextListFormat::ListDisc;
    pp.listStart = 1;
    if (t.isEmpty())
        return;
    bool number = false;
    const int n = t.toInt(&number);
    const bool lower = t == t.toLower();
    // A single c, d, l or m is more likely a letter than a roman hundred.
    const int roman = t.size() == 1 && QStringLiteral("cdlmCDLM").contains(t) ? 0 : romanValue(t);
    // The order of the tests settles what could be read two ways: "i" is taken as roman 1, not as
    // the ninth letter, while "c" was kept from being roman above and becomes letter 3.
    if (number && n >= 0) {
        pp.listStyle = QTextListFormat::ListDecimal;
        pp.listStart = std::min(n, MaxListStart);
    } else if (roman > 0) {
        pp.listStyle = lower ? QTextListFormat::ListLowerRoman : QTextListFormat::ListUpperRoman;
        pp.listStart = roman;
    } else if (t.size() == 1 && t[0].isLetter() && t[0].unicode() < 0x80) {
        pp.listStyle = lower ? QTextListFormat::ListLowerAlpha : QTextListFormat::ListUpperAlpha;
        pp.listStart = t[0].toLower().unicode() - u'a' + 1;
    }
}

// The numbering format codes of RTF list levels.
int listStyleForNfc(int nfc)
{
    switch (nfc) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: return QTextListFormat::ListDisc;
    // Format 255 means no number at all; style 0 takes the paragraph out of list handling, whereas
    // an unknown format falls back to decimal.
    case 255: return 0;
    default: return QTextListFormat::ListDecimal;
    }
}

class Parser
{
public:
    // Keeps a reference to the bytes and not a copy, so the array must outlive the parser.
    explicit Parser(const QByteArray &data) : m_data(data) {}

    void run();

    // What run leaves for Builder, from here to defaultFont. Index 0 of colors is the automatic
    // colour, and runs hold font numbers that go through fontIndex, as a file may number its fonts
    // with gaps.
    QList<Block> blocks;
    PageSetup page;
    bool pageSeen = false;
    DocumentInfo info;
    QList<FontEntry> fonts;
    QHash<int, int> fontIndex;      // \fN -> index into fonts
    QList<QColor> colors;           // index 0 is "auto" (invalid colour)
    QStringList links;              // addresses of hyperlinks
    int defaultFont = 0;

private:
    // The innermost group; after the last group closed, the state it had.
    State &top() { return m_stack.empty() ? m_lastState : m_stack.back(); }
    void finishDocument();

    void pushGroup();
    void popGroup();
    void controlWord(const QByteArray &word, bool hasParam, int param);
    void controlSymbol(char c);
    void textByte(char c);
    void appendUnicode(const QString &text);
    void flushBytes();
    void appendText(const QString &text);
    void paragraphText(const QString &text);
    bool destinationWord(const QByteArray &word);
    void endParagraph();
    void pageBreak();
    void endCell();
    void endRow();
    void closeTable();
    Paragraph &paragraph();
    void addRun(Run run);
    void emitField(int fieldIndex, const CharProps &cp);
    void finishPicture(const State &s);
    void finishFontEntry();
    void finishColorEntry();
    void resolveList(ParaProps &pp) const;
    int codepageOf(const CharProps &cp) const;
    // True where text is to be dropped: beyond the depth limit, after the outermost group has
    // closed, or in a destination that is not shown.
    bool inSkippedPart() const { return m_overflow > 0 || m_stack.empty() || m_stack.back().dest == Dest::Skip; }
    bool skipFallback();

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    std::vector<State> m_stack;
    // Lets top() answer after the stack has run empty, with the state the outermost group ended
    // in.
    State m_lastState;
    bool m_finished = false;
    int m_overflow = 0;             // groups opened beyond the depth limit
    // Text bytes wait here because one character can take two or more of them. They belong to
    // m_bytesCodepage, so they must be flushed before a byte of another code page joins them and
    // before anything else is added to the text.
    QByteArray m_bytes;             // text bytes not yet decoded
    int m_bytesCodepage = 1252;
    int m_docCodepage = 1252;
    int m_skipFallback = 0;         // fallback characters still to skip after \u

    // Paragraph and table being built.
    Paragraph m_para;
    bool m_paraStarted = false;
    bool m_pendingPageBreak = false;
    Cell m_cell;
    // m_row collects the finished cells of the current row, while m_rowDef collects the edges and
    // borders the definition words describe. The definition outlives the row, so a row without a
    // \trowd of its own uses the last one.
    Row m_row;
    Row m_rowDef;
    bool m_tableOpen = false;
    // What the border words (\brdrs, \brdrw, ...) describe: a cell's border or a paragraph's.
    enum class BorderTarget { None, Cell, Paragraph };
    BorderTarget m_borderTarget = BorderTarget::None;

    // Destination tables.
    QList<FieldRecord> m_fields;
    QList<PictureData> m_pictures;
    FontEntry m_fontEntry;
    int m_fontNumber = -1;
    bool m_fontPending = false;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    QHash<int, ListLevelInfo> m_lists;      // listid -> level formats
    QHash<int, int> m_overrides;            // ls -> listid
    // The list being read: word processors write its id after its levels, so it is kept until
    // its group closes.
    ListLevelInfo m_listRead;
    // Stack depth of the \list group being read, or -1. It tells the end of that group from the
    // end of the level groups inside it.
    int m_listGroupDepth = -1;
    int m_currentListId = 0;
    int m_currentLevel = -1;
    QString m_listText;                     // the shown number of the paragraph's list item
    int m_overrideListId = 0;
    QString m_pnText;
};

// Splits the bytes into braces, control words, control symbols and text and passes them on.
// Pending text bytes are flushed before a brace or most control words, so they are added under the
// formatting they were read with. Hexadecimal escapes and line breaks do not flush, because the
// two bytes of one character may be written as \'82\'a0 or be split over two lines.
void Parser::run()
{
    const qsizetype n = m_data.size();
    // The depth is held to MaxGroupDepth, so the stack does not reallocate while it is used and
    // references from top() stay valid when a group is pushed.
    m_stack.reserve(MaxGroupDepth + 1);
    while (m_pos < n) {
        const char c = m_data[m_pos];
        if (c == '{') {
            flushBytes();
            pushGroup();
            ++m_pos;
        } else if (c == '}') {
            flushBytes();
            ++m_pos;
            popGroup();
            // Bytes after the outermost closing brace are not part of the document.
            if (m_stack.empty() && m_overflow == 0)
                break;
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= n)
                break;
            const char d = m_data[m_pos];
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                const qsizetype start = m_pos;
                while (m_pos < n && m_pos - start < 32 && ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') || (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z')))
                    ++m_pos;
                const QByteArray word = m_data.mid(start, m_pos - start);
                // A word longer than any real one: skip the rest of its letters.
                while (m_pos < n && ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') || (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z')))
                    ++m_pos;
                bool hasParam = false;
                bool negative = false;
                qint64 value = 0;
                // A minus counts as part of the number only with a digit behind it; otherwise it
                // is text that follows the word.
                if (m_pos < n && m_data[m_pos] == '-' && m_pos + 1 < n && m_data[m_pos + 1] >= '0' && m_data[m_pos + 1] <= '9') {
                    negative = true;
                    ++m_pos;
                }
                while (m_pos < n && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
                    hasParam = true;
                    // Stops adding digits once the value is past the range of int, which a qint64
                    // holds with room to spare. For 99999999999 it stops at 9999999999, and the
                    // line after the loop cuts that to 2147483647; the negative of that also fits
                    // an int.
                    if (value < std::numeric_limits<int>::max())
                        value = value * 10 + (m_data[m_pos] - '0');
                    ++m_pos;
                }
                if (m_pos < n && m_data[m_pos] == ' ')
                    ++m_pos;
                value = std::min<qint64>(value, std::numeric_limits<int>::max());
                const int param = int(negative ? -value : value);
                if (word == "bin") {
                    // Raw bytes follow; they may hold braces and backslashes of their own.
                    flushBytes();
                    // A missing or negative count reads as 0 and one too large is cut to the bytes
                    // that are left, so m_pos cannot run past the end.
                    const qsizetype count = std::clamp<qsizetype>(hasParam ? param : 0, 0, n - m_pos);
                    if (!inSkippedPart() && top().dest == Dest::Picture && top().picture >= 0) {
                        PictureData &pic = m_pictures[top().picture];
                        if (pic.bytes.size() + count > MaxPictureBytes)
                            pic.tooLarge = true;
                        else
                            pic.bytes.append(m_data.constData() + m_pos, count);
                    }
                    // The raw bytes are stepped over even when they are not kept, since a brace
                    // among them would otherwise upset the group depth.
                    m_pos += count;
                    continue;
                }
                if (word != "u")
                    flushBytes();
                if (m_skipFallback > 0 && word != "u") {
                    --m_skipFallback;
                    continue;
                }
                controlWord(word, hasParam, param);
            } else {
                ++m_pos;
                if (d == '\'') {
                    int v = 0;
                    int digits = 0;
                    while (digits < 2 && m_pos < n) {
                        const int h = QChar::fromLatin1(m_data[m_pos]).isDigit() ? m_data[m_pos] - '0'
                                      : (m_data[m_pos] >= 'a' && m_data[m_pos] <= 'f') ? m_data[m_pos] - 'a' + 10
                                      : (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'F') ? m_data[m_pos] - 'A' + 10
                                                                                          : -1;
                        if (h < 0)
                            break;
                        v = v * 16 + h;
                        ++digits;
                        ++m_pos;
                    }
                    if (skipFallback())
                        continue;
                    if (digits > 0)
                        textByte(char(v));
                } else {
                    flushBytes();
                    if (skipFallback())
                        continue;
                    controlSymbol(d);
                }
            }
        } else if (c == '\r' || c == '\n') {
            // Line breaks in the file only wrap the markup; paragraphs come from \par. The pending
            // bytes stay as they are.
            ++m_pos;
        } else {
            ++m_pos;
            if (skipFallback())
                continue;
            // A raw control byte is noise of the file (RTF writers escape the ones they mean).
            textByte(uchar(c) < 0x20 && c != '\t' ? ' ' : c);
        }
    }
    flushBytes();
    // A file cut short: close what is open, so fields and pictures still end.
    m_overflow = 0;
    // Closes the groups through popGroup so that lists, pictures and fields still get their end
    // handling. The last one also calls finishDocument, and m_finished makes the call below do
    // nothing then.
    while (!m_stack.empty())
        popGroup();
    finishDocument();
}

void Parser::finishDocument()
{
    if (m_finished)
        return;
    m_finished = true;
    // Text after the last paragraph mark is a paragraph of its own; a paragraph mark that ends
    // the file does not open another one.
    if ((m_paraStarted && (!m_para.runs.isEmpty() || m_para.breakBefore)) || (blocks.isEmpty() && m_row.cells.isEmpty()))
        endParagraph();
    // Cells without a closing \row still become a row.
    if (!m_row.cells.isEmpty() || !m_cell.paras.isEmpty())
        endRow();
}

// Follows \ls through two tables: the override gives a list id, and the id gives the formats. With
// \ls3 standing for id 77, level 0 of list 77 supplies style and start. \ilvl is kept within 0 to
// 8, so it fits the nine entries. Without a definition the item's own text decides, so callers
// must clear m_listText after this call and not before it.
void Parser::resolveList(ParaProps &pp) const
{
    if (pp.ls == 0)
        return;   // no list, or the older paragraph numbering, which says all itself
    pp.listLevel = pp.ilvl + 1;
    const auto override = m_overrides.constFind(pp.ls);
    const auto list = override != m_overrides.constEnd() ? m_lists.constFind(*override) : m_lists.constEnd();
    if (list != m_lists.constEnd()) {
        pp.listStyle = listStyleForNfc(list->nfc[pp.ilvl]);
        pp.listStart = list->start[pp.ilvl];
    } else {
        listFromItemText(m_listText, pp);
    }
}

bool Parser::skipFallback()
{
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return true;
    }
    return false;
}

// Opens a group with a copy of the outer state, so formatting set inside ends with it while the
// destination, field and picture carry on inward. Groups beyond the depth limit are only counted;
// popGroup counts them off again, which keeps the stored groups matched to their braces.
void Parser::pushGroup()
{
    m_skipFallback = 0;
    if (m_overflow > 0 || int(m_stack.size()) >= MaxGroupDepth) {
        ++m_overflow;
        return;
    }
    if (m_stack.empty()) {
        m_stack.push_back(State{});
        return;
    }
    State s = top();
    // A \* belongs to the next word of its own group and must not leak into a group opened after
    // it.
    s.ignorableNext = false;
    m_stack.push_back(s);
}

// Finishes what the closing group was collecting, then removes it. The group is still on the stack
// during most of this work, because the checks look at its parent one place below the top to see
// whether the destination really ends here or only a nested group does.
void Parser::popGroup()
{
    m_skipFallback = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty())
        return;
    const State closing = top();
    // The text still open is finished while the outermost state is on the stack, since
    // endParagraph takes the last paragraph's properties from it.
    if (m_stack.size() == 1) {
        flushBytes();
        finishDocument();
        m_lastState = closing;
        m_stack.pop_back();
        return;
    }
    switch (closing.dest) {
    case Dest::FontTable:
        if (m_fontPending)
            finishFontEntry();
        break;
    case Dest::ListTable:
        // Level groups inside the list have the same destination but are deeper, so just the \list
        // group stores the list. By then \listid is known. When the table is full, an id already
        // in it can still be replaced.
        if (int(m_stack.size()) == m_listGroupDepth) {
            if (m_lists.size() < MaxTableEntries || m_lists.contains(m_currentListId))
                m_lists.insert(m_currentListId, m_listRead);
            m_listGroupDepth = -1;
        }
        break;
    case Dest::Picture:
        // A group nested in the picture closes with the same destination; the picture is complete
        // when the group outside it is something else.
        if (m_stack.size() < 2 || m_stack[m_stack.size() - 2].dest != Dest::Picture)
            finishPicture(closing);
        break;
    case Dest::Pn:
        if (m_stack.size() >= 2 && m_stack[m_stack.size() - 2].dest != Dest::Pn) {
            // The \pn words changed the properties of their own group, which are about to be lost,
            // so the style, level and start are copied out to the paragraph's group.
            ParaProps &parent = m_stack[m_stack.size() - 2].pp;
            parent.listStyle = closing.pp.listStyle;
            // Old-style bullets tell their shape by the bullet character only.
            if (parent.listStyle == QTextListFormat::ListDisc) {
                const QString bullet = m_pnText.trimmed();
                if (bullet == QLatin1String("o"))
                    parent.listStyle = QTextListFormat::ListCircle;
                else if (bullet == QString(QChar(0xa7)) || bullet == QString(QChar(0x25aa)) || bullet == QString(QChar(0x25a0)))
                    parent.listStyle = QTextListFormat::ListSquare;
            }
            parent.listLevel = closing.pp.listLevel;
            parent.listStart = closing.pp.listStart;
        }
        break;
    default:
        break;
    }
    // The end of a \field group: a field that had no result to stand in still gets its object.
    if (closing.field >= 0 && (m_stack.size() < 2 || m_stack[m_stack.size() - 2].field != closing.field)) {
        FieldRecord &f = m_fields[closing.field];
        const Dest parent = m_stack.size() >= 2 ? m_stack[m_stack.size() - 2].dest : Dest::Skip;
        if (!f.emitted && (parent == Dest::Normal || (parent == Dest::Footer && f.inFooter))) {
            // The group is removed first, so that a paragraph started by the field takes its
            // properties from the surrounding text.
            m_stack.pop_back();
            emitField(closing.field, closing.cp);
            return;
        }
    }
    m_stack.pop_back();
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = m_bytes;
    // Cleared before the text is handed on, so that a further flush on the way finds nothing to
    // add again.
    m_bytes.clear();
    appendText(rtf::decode(bytes, m_bytesCodepage));
}

// The font's own \cpg comes first, then its character set, then the code page of the document.
// Character sets 0 and 1 say nothing definite about the bytes and are left to the document's code
// page, as is a set that codepageForCharset does not know.
int Parser::codepageOf(const CharProps &cp) const
{
    const int f = cp.font >= 0 ? cp.font : defaultFont;
    const auto it = fontIndex.constFind(f);
    if (it != fontIndex.constEnd()) {
        if (fonts[*it].codepage > 0)
            return fonts[*it].codepage;
        const int cs = fonts[*it].charset;
        if (cs >= 0 && cs != 0 && cs != 1) {
            const int cpage = rtf::codepageForCharset(cs);
            if (cpage > 0)
                return cpage;
        }
    }
    return m_docCodepage;
}

// Takes one byte of text, or one hexadecimal digit when the group is a picture. Text bytes are not
// decoded here but collected until flushBytes, so characters of several bytes come out whole.
void Parser::textByte(char c)
{
    if (inSkippedPart())
        return;
    if (top().dest == Dest::Picture) {
        if (top().picture < 0)
            return;
        PictureData &pic = m_pictures[top().picture];
        const char ch = c;
        const int h = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10 : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : -1;
        if (h < 0 || pic.tooLarge)
            return;
        // Two digits make a byte: "4D" keeps 4 and then stores 4 * 16 + 13 = 77. Blanks and other
        // characters between them are ignored.
        if (pic.highNibble < 0) {
            pic.highNibble = h;
        } else {
            if (pic.bytes.size() >= MaxPictureBytes)
                pic.tooLarge = true;
            else
                pic.bytes.append(char(pic.highNibble * 16 + h));
            pic.highNibble = -1;
        }
        return;
    }
    // A font's name is decoded with the code page of the entry being read, as far as it is known,
    // because the font is not in the table yet for codepageOf to find.
    const int codepage = top().dest == Dest::FontTable ? (m_fontEntry.codepage > 0 ? m_fontEntry.codepage
                                                          : m_fontEntry.charset > 1 ? rtf::codepageForCharset(m_fontEntry.charset)
                                                                                    : m_docCodepage)
                                                       : codepageOf(top().cp);
    // Changing to a font of another code page must not mix its bytes with those of the font
    // before.
    if (!m_bytes.isEmpty() && codepage != m_bytesCodepage)
        flushBytes();
    m_bytesCodepage = codepage > 0 ? codepage : 1252;
    m_bytes.append(c);
}

// Pending bytes came earlier in the file, so they are added first to keep the order of the text.
void Parser::appendUnicode(const QString &text)
{
    flushBytes();
    appendText(text);
}

// Hands decoded text to whatever the current destination collects. The size limits are tested
// before appending, so the last piece may take a text a little beyond its limit.
void Parser::appendText(const QString &text)
{
    if (text.isEmpty() || inSkippedPart())
        return;
    State &s = top();
    switch (s.dest) {
    case Dest::Normal:
        paragraphText(text);
        break;
    case Dest::FontTable: {
        for (QChar ch : text) {
            // A semicolon ends an entry, so several fonts may stand in one group. Characters
            // beyond 256 are dropped, but the entry still counts as begun.
            if (ch == u';') {
                finishFontEntry();
            } else {
                if (m_fontEntry.name.size() < 256)
                    m_fontEntry.name += ch;
                m_fontPending = true;
            }
        }
        break;
    }
    // The colour values come through controlWord; of the text just the semicolons matter, each
    // ending one entry.
    case Dest::ColorTable:
        for (QChar ch : text)
            if (ch == u';')
                finishColorEntry();
        break;
    case Dest::InfoTitle:
        if (info.title.size() < MaxInfoChars)
            info.title += text;
        break;
    case Dest::InfoSubject:
        if (info.subject.size() < MaxInfoChars)
            info.subject += text;
        break;
    case Dest::InfoComment:
        if (info.comment.size() < MaxInfoChars)
            info.comment += text;
        break;
    // instField and not field says whose instruction this is. A field nested in an instruction
    // sets its own instField for its group, so its text does not get into the outer instruction.
    case Dest::FieldInst:
        if (s.instField >= 0 && m_fields[s.instField].instruction.size() < MaxInstructionChars)
            m_fields[s.instField].instruction += text;
        break;
    case Dest::FieldNumber:
        if (s.field >= 0 && m_fields[s.field].numberText.size() < 12)
            m_fields[s.field].numberText += text;
        break;
    case Dest::FieldPictureSize:
        if (s.field >= 0 && m_fields[s.field].sizeText.size() < 24)
            m_fields[s.field].sizeText += text;
        break;
    case Dest::MergeResult:
        // The field's result text is what the field stood for; its formatting is the field's.
        if (s.field >= 0 && !m_fields[s.field].emitted && !text.trimmed().isEmpty())
            emitField(s.field, s.cp);
        break;
    case Dest::PnText:
        if (m_pnText.size() < 16)
            m_pnText += text;
        break;
    case Dest::ListText:
        if (m_listText.size() < 32)
            m_listText += text;
        break;
    default:
        break;
    }
}

// Starts a paragraph on first use and hands out the open one after that, so text, fields, images
// and paragraph marks need not know whether one was begun. A page break waiting from the paragraph
// before is taken over here, once.
Paragraph &Parser::paragraph()
{
    if (!m_paraStarted) {
        m_paraStarted = true;
        m_para = Paragraph{};
        m_para.pp = top().pp;
        m_para.breakBefore = m_pendingPageBreak;
        m_pendingPageBreak = false;
    }
    return m_para;
}

void Parser::addRun(Run run)
{
    Paragraph &p = paragraph();
    // Paragraph properties may come after the first text; the last ones before the end count.
    if (run.kind == Run::Text && !p.runs.isEmpty() && p.runs.last().kind == Run::Text && p.runs.last().cp == run.cp) {
        p.runs.last().text += run.text;
        return;
    }
    p.runs.append(std::move(run));
}

void Parser::paragraphText(const QString &text)
{
    Run run;
    run.text = text;
    run.cp = top().cp;
    addRun(std::move(run));
}

// Completes the open paragraph, or an empty one when a \par stands alone, and files it in the
// current cell or as a block. The list is resolved before m_listText is cleared, because that text
// may be the sole hint of the list's style.
void Parser::endParagraph()
{
    Paragraph p = paragraph();
    // The properties in force at the paragraph mark describe the paragraph.
    p.pp = top().pp;
    p.pp.pageBreakBefore = p.pp.pageBreakBefore || p.breakBefore;
    p.mark = top().cp;
    resolveList(p.pp);
    m_paraStarted = false;
    m_para = Paragraph{};
    m_listText.clear();
    if (p.pp.intbl) {
        m_cell.paras.append(std::move(p));
        return;
    }
    // A paragraph outside a table ends the table before it, and unfinished cells must become a row
    // ahead of this paragraph.
    closeTable();
    Block b;
    b.para = std::move(p);
    blocks.append(std::move(b));
}

// Qt breaks pages between blocks, so a \page in the middle of a text splits the paragraph: "a\page
// b\par" gives "a" and then "b" with a break before it.
void Parser::pageBreak()
{
    if (m_paraStarted && !m_para.runs.isEmpty()) {
        endParagraph();
        m_pendingPageBreak = true;
    } else {
        // A page break that starts an empty paragraph belongs to it.
        paragraph().breakBefore = true;
    }
}

// Files the open paragraph in the cell whether or not \intbl was given, then files the cell in the
// row. Cells beyond MaxCellsPerRow are dropped with their contents.
void Parser::endCell()
{
    // \cell ends the cell's last paragraph, empty as it may be ("text\par\cell" is two).
    {
        Paragraph p = paragraph();
        p.pp = top().pp;
        p.mark = top().cp;
        resolveList(p.pp);
        m_paraStarted = false;
        m_para = Paragraph{};
        m_listText.clear();
        m_cell.paras.append(std::move(p));
    }
    if (m_row.cells.size() < MaxCellsPerRow)
        m_row.cells.append(std::move(m_cell));
    m_cell = Cell{};
}

// Moves the collected cells into a table block as one row. It joins the table of the row before as
// long as no paragraph outside the table came between; otherwise it opens a new table block.
void Parser::endRow()
{
    if (!m_cell.paras.isEmpty() || m_paraStarted) {
        // Text after the last cell of a row has no cell to go to: it closes one.
        if (m_paraStarted && !m_para.runs.isEmpty())
            endCell();
        m_paraStarted = false;
        m_cell = Cell{};
    }
    if (m_row.cells.isEmpty())
        return;
    // Copied and not moved, so the definition is still there for a next row that has none of its
    // own.
    m_row.cellx = m_rowDef.cellx;
    m_row.borders = m_rowDef.borders;
    if (!m_tableOpen || blocks.isEmpty() || !blocks.last().isTable) {
        Block b;
        b.isTable = true;
        blocks.append(std::move(b));
        m_tableOpen = true;
    }
    blocks.last().rows.append(std::move(m_row));
    m_row = Row{};
}

void Parser::closeTable()
{
    if (!m_row.cells.isEmpty())
        endRow();
    m_cell = Cell{};
    m_tableOpen = false;
}

// Turns a collected field into a run, at most once. The instruction, number and size must have
// been read by now; whatever comes later for the same field has no effect. Kinds without a branch
// here add nothing, as their result is shown as ordinary text.
void Parser::emitField(int fieldIndex, const CharProps &cp)
{
    FieldRecord &f = m_fields[fieldIndex];
    if (f.emitted)
        return;
    f.emitted = true;
    const rtf::FieldInstruction inst = rtf::parseFieldInstruction(f.instruction);
    // Footer text is not kept; a PAGE field in the footer just switches the page numbers on in the
    // page setup.
    if (f.inFooter) {
        if (inst.kind == rtf::FieldInstruction::Page)
            page.pageNumbersInFooter = true;
        return;
    }
    if (inst.kind == rtf::FieldInstruction::MergeField) {
        Run run;
        run.kind = Run::Field;
        run.cp = cp;
        bool ok = false;
        const int number = f.numberText.trimmed().toInt(&ok);
        run.field = MergeField{ok ? number : 0, inst.argument};
        addRun(std::move(run));
    } else if (inst.kind == rtf::FieldInstruction::IncludePicture && !inst.argument.isEmpty()) {
        Run run;
        run.kind = Run::Image;
        run.cp = cp;
        run.picture.name = inst.argument;
        // Width and height in twips, parted by blanks: " 1440  720 " reads as 1440 and 720. A part
        // that is not a number gives 0, which leaves that side to the image itself.
        const QStringList size = f.sizeText.simplified().split(u' ');
        if (size.size() == 2) {
            run.picture.widthTwips = std::clamp(size[0].toInt(), 0, MaxLengthTwips);
            run.picture.heightTwips = std::clamp(size[1].toInt(), 0, MaxLengthTwips);
        }
        addRun(std::move(run));
    }
}

// Checks that the collected bytes really decode and adds them as an image run holding the data in
// its name. The decoded image also supplies the size in pixels for pictures that state none. It
// must be called while the picture's group is still on the stack, as both the destination and the
// format are taken from the group around it.
void Parser::finishPicture(const State &s)
{
    if (s.picture < 0 || m_stack.size() < 2 || m_stack[m_stack.size() - 2].dest != Dest::Normal)
        return;
    PictureData &pic = m_pictures[s.picture];
    if (pic.tooLarge || pic.bytes.isEmpty())
        return;
    QByteArray bytes;
    QByteArray mime;
    QImage image;
    switch (pic.kind) {
    case PictureData::Png:
    case PictureData::Jpeg:
        // The bytes are kept as they came, not encoded again, so a JPEG loses no quality.
        if (image.loadFromData(pic.bytes, pic.kind == PictureData::Png ? "PNG" : "JPEG")) {
            bytes = pic.bytes;
            mime = pic.kind == PictureData::Png ? "image/png" : "image/jpeg";
        }
        break;
    case PictureData::Dib: {
        // A device-independent bitmap is a BMP file without its 14-byte file header.
        if (pic.bytes.size() >= 40) {
            const quint32 headerSize = quint8(pic.bytes[0]) | quint8(pic.bytes[1]) << 8 | quint8(pic.bytes[2]) << 16 | quint32(quint8(pic.bytes[3])) << 24;
            const quint16 bitCount = quint8(pic.bytes[14]) | quint8(pic.bytes[15]) << 8;
            quint32 colors = quint8(pic.bytes[32]) | quint8(pic.bytes[33]) << 8 | quint8(pic.bytes[34]) << 16 | quint32(quint8(pic.bytes[35])) << 24;
            // A colour count of 0 means the full palette for up to 8 bits per pixel: 8 bits give
            // 256 colours.
            if (colors == 0 && bitCount <= 8)
                colors = 1u << bitCount;
            if (colors > 256)
                colors = 256;
            // Start of the pixels: file header, bitmap header, then four bytes per palette colour.
            // With a 40-byte header and 256 colours that is 14 + 40 + 1024 = 1078; with 24 bits
            // and no palette it is 54.
            const quint64 offset = 14ull + std::min<quint32>(headerSize, 1024) + quint64(colors) * 4;
            QByteArray file("BM");
            const quint32 size = quint32(14 + pic.bytes.size());
            for (int i = 0; i < 4; ++i)
                file.append(char((size >> (8 * i)) & 0xff));
            file.append(4, '\0');
            for (int i = 0; i < 4; ++i)
                file.append(char((offset >> (8 * i)) & 0xff));
            file.append(pic.bytes);
            if (image.loadFromData(file, "BMP")) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                mime = "image/png";
            }
        }
        break;
    }
    default:
        // Metafiles and other kinds Qt cannot draw are left out.
        return;
    }
    if (bytes.isEmpty() || image.isNull())
        return;
    // Size in twips from the stated goal, or from the pixels at 96 to the inch (1440 / 96 = 15
    // twips each), times the scale in percent. 200 pixels without a goal at 50 percent give 3000 *
    // 0.5 = 1500 twips.
    auto goal = [](int goalTwips, int pixels, int scale) {
        double t = goalTwips > 0 ? goalTwips : pixels * 15.0;
        t = t * std::clamp(scale, 1, 1000) / 100.0;
        return int(std::clamp(t, 1.0, double(MaxLengthTwips)));
    };
    Run run;
    run.kind = Run::Image;
    run.cp = m_stack[m_stack.size() - 2].cp;
    run.picture.name = embeddedPictureName(bytes, mime);
    run.picture.widthTwips = goal(pic.goalw, image.width(), pic.scalex);
    run.picture.heightTwips = goal(pic.goalh, image.height(), pic.scaley);
    addRun(std::move(run));
}

void Parser::finishFontEntry()
{
    // No font is named with quotes, backslashes or control characters; in a damaged table they are
    // parts of the markup, and in a family name they would break the stored note's style text.
    QString name;
    for (QChar ch : m_fontEntry.name)
        if (ch.unicode() >= 0x20 && ch != u'\\' && ch != u'"' && ch != u'\'' && ch != u'<' && ch != u'>')
            name += ch;
    name = name.trimmed();
    // The first definition of a font number stands and later ones are ignored. An entry without a
    // number cannot be referred to and is dropped. Either way the fields are cleared below for the
    // next entry.
    if (m_fontNumber >= 0 && fonts.size() < MaxTableEntries && !fontIndex.contains(m_fontNumber)) {
        fontIndex.insert(m_fontNumber, int(fonts.size()));
        fonts.append(FontEntry{name, m_fontEntry.charset, m_fontEntry.codepage});
    }
    m_fontEntry = FontEntry{};
    m_fontNumber = -1;
    m_fontPending = false;
}

// An entry without components is stored too, as an invalid colour, because \cf and the other
// colour words count positions in the table.
void Parser::finishColorEntry()
{
    if (colors.size() < MaxTableEntries)
        colors.append(m_colorSet ? QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255), std::clamp(m_blue, 0, 255)) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

// Handles the words that decide where a group's text goes and returns true when the word was one
// of them. Some count only in the right place, such as title within the info group; elsewhere they
// fall through, and controlWord treats them as unknown.
bool Parser::destinationWord(const QByteArray &word)
{
    State &s = top();
    // Destinations whose text is never shown.
    static const QSet<QByteArray> skipped = {
        "stylesheet", "header", "headerl", "headerr", "headerf", "footnote",
        "annotation", "atnid", "atnauthor", "atndate", "atnref", "atnparent", "xe", "tc", "txe", "rxe", "private",
        "objdata", "objclass", "objname", "objalias", "objsect", "objtime", "datafield", "ftnsep", "ftnsepc", "ftncn",
        "aftnsep", "aftnsepc", "aftncn", "template", "docvar", "userprops", "xmlnstbl", "rsidtbl", "generator",
        "themedata", "colorschememapping", "datastore", "latentstyles", "pgdsctbl", "revtbl", "filetbl",
        "fchars", "lchars", "mmathPr", "wgrffmtfilter", "panose", "falt", "fname", "fontemb", "fontfile",
        "passwordhash", "nonshppict", "shpinst", "shptxt", "dptxbxtext", "do", "bkmkstart", "bkmkend",
        "author", "operator", "keywords", "company", "manager", "category", "comment", "hlinkbase",
        "creatim", "revtim", "printim", "buptim", "version", "vern", "edmins", "nofpages", "nofwords",
        "nofchars", "nofcharsws", "id", "listname", "lfolevel", "leveltext", "levelnumbers", "ud", "mhtmltag",
        "htmltag", "formfield", "ffname", "ffdeftext", "ffformat", "ffhelptext", "ffstattext", "ffentrymcr",
        "ffexitmcr", "fldtype", "factoidname", "oldcprops", "oldpprops", "oldtprops", "oldsprops", "background",
        "pnseclvl", "sp", "sn", "sv", "picprop", "blipuid", "bliptag", "pgp", "upr", "protusertbl", "ebcstart",
        "ebcend", "xform", "docfmt", "mailmerge", "fldrsltinfo",
    };
    if (word == "fonttbl") {
        s.dest = Dest::FontTable;
    } else if (word == "colortbl") {
        s.dest = Dest::ColorTable;
        // A later colour table replaces the earlier one and does not extend it, so indexes count
        // from its start.
        colors.clear();
    } else if (word == "info") {
        s.dest = Dest::Info;
    } else if (word == "title" && s.dest == Dest::Info) {
        s.dest = Dest::InfoTitle;
    } else if (word == "subject" && s.dest == Dest::Info) {
        s.dest = Dest::InfoSubject;
    } else if (word == "doccomm" && s.dest == Dest::Info) {
        s.dest = Dest::InfoComment;
    } else if (word == "pict") {
        if (s.dest == Dest::Normal || s.dest == Dest::Picture) {
            s.dest = Dest::Picture;
            if (m_pictures.size() < 100000) {
                // The index is kept on the group, so hexadecimal digits and \bin data find their
                // picture through it. Beyond the limit it is -1 and the data is ignored.
                s.picture = int(m_pictures.size());
                m_pictures.append(PictureData{});
            } else {
                s.picture = -1;
            }
        } else {
            s.dest = Dest::Skip;
        }
    } else if (word == "shppict" || word == "shp" || word == "shprslt" || word == "object" || word == "result") {
        // Containers: their picture or result is read, their other parts are skipped by name.
    } else if (word == "field") {
        if (m_fields.size() < 100000) {
            s.field = int(m_fields.size());
            FieldRecord f;
            f.inFooter = s.inFooter;
            m_fields.append(f);
        }
    } else if (word == "fldinst") {
        if (s.field >= 0 && (s.dest == Dest::Normal || s.dest == Dest::Footer || s.dest == Dest::FieldInst)) {
            s.dest = Dest::FieldInst;
            s.instField = s.field;
        } else {
            s.dest = Dest::Skip;
        }
    } else if (word == "pelkfieldno") {
        // The number has to come before the field's result, because emitField reads it when the
        // result begins; the same goes for the picture size below.
        s.dest = s.field >= 0 ? Dest::FieldNumber : Dest::Skip;
    } else if (word == "pelkpicsize") {
        s.dest = s.field >= 0 ? Dest::FieldPictureSize : Dest::Skip;
    } else if (word == "fldrslt") {
        if (s.field < 0) {
            s.dest = Dest::Skip;
        } else {
            // Relies on the instruction group having come before the result, as its kind decides
            // what becomes of the result: a merge field waits for the first text to take over its
            // format, a picture is added at once and its result skipped, and a hyperlink's text is
            // read on with the link's index in its format.
            const rtf::FieldInstruction inst = rtf::parseFieldInstruction(m_fields[s.field].instruction);
            if (m_fields[s.field].inFooter) {
                emitField(s.field, s.cp);
                s.dest = Dest::Skip;
            } else if (s.dest != Dest::Normal)
                s.dest = Dest::Skip;
            else if (inst.kind == rtf::FieldInstruction::MergeField)
                s.dest = Dest::MergeResult;
            else if (inst.kind == rtf::FieldInstruction::IncludePicture) {
                emitField(s.field, s.cp);
                s.dest = Dest::Skip;
            } else if (inst.kind == rtf::FieldInstruction::Hyperlink && links.size() < MaxTableEntries * 16) {
                // A hyperlink's result is its text, which keeps the address.
                s.cp.link = int(links.size());
                links.append(inst.argument);
            }
            // Any other field shows its result as plain text.
        }
    } else if (word == "footer" || word == "footerr") {
        // Text in the footer is dropped, but fields there are still read, marked by inFooter, so
        // that a page number can be noticed.
        s.dest = Dest::Footer;
        s.inFooter = true;
    } else if (word == "footerl" || word == "footerf") {
        s.dest = Dest::Skip;
    } else if (word == "listtable") {
        s.dest = Dest::ListTable;
    } else if (word == "listoverridetable") {
        s.dest = Dest::ListOverrideTable;
    } else if (word == "list" && s.dest == Dest::ListTable) {
        m_listRead = ListLevelInfo{};
        // The group's depth, not its destination, identifies it later in popGroup, since the
        // levels inside share the destination.
        m_listGroupDepth = int(m_stack.size());
        m_currentListId = 0;
        m_currentLevel = -1;
    } else if (word == "listtext" || word == "pntext") {
        // The number a writer put in front of the item is collected instead of shown, as Qt draws
        // its own. It serves resolveList when the list is not defined.
        s.dest = s.dest == Dest::Normal ? Dest::ListText : Dest::Skip;
        m_listText.clear();
    } else if (word == "listlevel" && s.dest == Dest::ListTable) {
        ++m_currentLevel;
    } else if (word == "listoverride" && s.dest == Dest::ListOverrideTable) {
        m_overrideListId = 0;
    } else if (word == "pn") {
        if (s.dest == Dest::Normal) {
            s.dest = Dest::Pn;
            // A bullet until a word such as \pndec says otherwise; popGroup may still change its
            // shape from the bullet character.
            s.pp.listStyle = QTextListFormat::ListDisc;
            s.pp.listLevel = s.pp.ilvl + 1;
            m_pnText.clear();
        } else {
            s.dest = Dest::Skip;
        }
    } else if (word == "pntxtb" || word == "pntxta") {
        s.dest = (s.dest == Dest::Pn && word == "pntxtb") ? Dest::PnText : Dest::Skip;
    } else if (skipped.contains(word)) {
        s.dest = Dest::Skip;
    } else {
        return false;
    }
    return true;
}

// Applies one control word in a fixed order: destinations first, then unknown words after \*, then
// the words of the current table, and last the formatting of text. Destinations must come first,
// or a known one written as {\*\shppict would be skipped as unknown.
void Parser::controlWord(const QByteArray &word, bool hasParam, int param)
{
    if (m_overflow > 0 || m_stack.empty())
        return;
    State &s = top();
    const bool ignorable = s.ignorableNext;
    s.ignorableNext = false;
    if (s.dest == Dest::Skip)
        return;
    if (destinationWord(word))
        return;
    if (ignorable) {
        // An ignorable destination we do not know: skip the whole group.
        s.dest = Dest::Skip;
        return;
    }
    // A word without a number counts as 1 here, so \b turns bold on and \b0 turns it off. param
    // itself is 0 in that case, which is what the measures below read.
    const int p = hasParam ? param : 1;
    CharProps &cp = s.cp;
    ParaProps &pp = s.pp;

    switch (s.dest) {
    case Dest::FontTable:
        if (word == "f") {
            // A new \f ends the entry before it even when its semicolon is missing.
            if (m_fontPending || m_fontNumber >= 0)
                finishFontEntry();
            m_fontNumber = param;
            m_fontPending = true;
        } else if (word == "fcharset") {
            m_fontEntry.charset = param;
        } else if (word == "cpg") {
            // An unknown code page is stored as 0, so that the character set decides instead.
            m_fontEntry.codepage = rtf::codepageSupported(param) ? param : 0;
        }
        return;
    case Dest::ColorTable:
        if (word == "red") {
            m_red = param;
            m_colorSet = true;
        } else if (word == "green") {
            m_green = param;
            m_colorSet = true;
        } else if (word == "blue") {
            m_blue = param;
            m_colorSet = true;
        }
        return;
    case Dest::Picture: {
        if (s.picture < 0)
            return;
        PictureData &pic = m_pictures[s.picture];
        if (word == "pngblip")
            pic.kind = PictureData::Png;
        else if (word == "jpegblip")
            pic.kind = PictureData::Jpeg;
        else if (word == "dibitmap")
            pic.kind = PictureData::Dib;
        else if (word == "wmetafile")
            pic.kind = PictureData::Wmf;
        else if (word == "emfblip")
            pic.kind = PictureData::Emf;
        else if (word == "wbitmap" || word == "macpict" || word == "pmmetafile")
            pic.kind = PictureData::Other;
        else if (word == "picw")
            pic.picw = std::clamp(param, 0, 100000);
        else if (word == "pich")
            pic.pich = std::clamp(param, 0, 100000);
        else if (word == "picwgoal")
            pic.goalw = std::clamp(param, 0, MaxLengthTwips);
        else if (word == "pichgoal")
            pic.goalh = std::clamp(param, 0, MaxLengthTwips);
        else if (word == "picscalex")
            pic.scalex = param;
        else if (word == "picscaley")
            pic.scaley = param;
        return;
    }
    case Dest::ListTable:
        // Words before the first \listlevel, or from a tenth level on, fall outside the nine
        // entries and are ignored.
        if (word == "listid")
            m_currentListId = param;
        else if ((word == "levelnfc" || word == "levelnfcn") && m_currentLevel >= 0 && m_currentLevel < 9)
            m_listRead.nfc[m_currentLevel] = param;
        else if (word == "levelstartat" && m_currentLevel >= 0 && m_currentLevel < 9)
            m_listRead.start[m_currentLevel] = std::clamp(param, 0, MaxListStart);
        return;
    case Dest::ListOverrideTable:
        // The id is remembered until \ls gives the number it belongs to, so \listid has to come
        // first within the override.
        if (word == "listid")
            m_overrideListId = param;
        else if (word == "ls" && m_overrides.size() < MaxTableEntries)
            m_overrides.insert(param, m_overrideListId);
        return;
    case Dest::Pn:
        if (word == "pnlvlblt") {
            pp.listStyle = QTextListFormat::ListDisc;
        } else if (word == "pnlvlbody" || word == "pndec") {
            pp.listStyle = QTextListFormat::ListDecimal;
        } else if (word == "pnucltr") {
            pp.listStyle = QTextListFormat::ListUpperAlpha;
        } else if (word == "pnlcltr") {
            pp.listStyle = QTextListFormat::ListLowerAlpha;
        } else if (word == "pnucrm") {
            pp.listStyle = QTextListFormat::ListUpperRoman;
        } else if (word == "pnlcrm") {
            pp.listStyle = QTextListFormat::ListLowerRoman;
        } else if (word == "pnlvlcont") {
            pp.listStyle = 0;
        } else if (word == "pnlvl") {
            pp.listLevel = std::clamp(param, 1, 9);
        } else if (word == "pnstart") {
            pp.listStart = std::clamp(param, 0, MaxListStart);
        }
        return;
    case Dest::Info:
    case Dest::InfoTitle:
    case Dest::InfoSubject:
    case Dest::InfoComment:
    case Dest::FieldNumber:
    case Dest::FieldPictureSize:
    case Dest::PnText:
    case Dest::ListText:
        if (word == "u" && hasParam)
            break;   // Unicode characters are text in these destinations too
        if (word == "uc")
            break;
        return;
    default:
        break;
    }

    // Text destinations: character, paragraph, table and document properties, special characters.
    if (word == "par") {
        if (s.dest == Dest::Normal)
            endParagraph();
        else if (s.dest == Dest::FieldInst || s.dest == Dest::InfoComment)
            appendText(QStringLiteral(" "));
    } else if (word == "pard") {
        // Clears the table and list membership along with the indents, so a paragraph after \pard
        // is outside a table until \intbl is given again.
        pp = ParaProps{};
        if (m_borderTarget == BorderTarget::Paragraph)
            m_borderTarget = BorderTarget::None;
    } else if (word == "plain") {
        // The text of a hyperlink stays linked whatever its format.
        const int link = cp.link;
        cp = CharProps{};
        cp.link = link;
    } else if (word == "sectd") {
    } else if (word == "sect") {
        if (s.dest == Dest::Normal && m_paraStarted && !m_para.runs.isEmpty())
            endParagraph();
    } else if (word == "page") {
        if (s.dest == Dest::Normal)
            pageBreak();
    } else if (word == "pagebb") {
        pp.pageBreakBefore = p != 0;
    } else if (word == "line") {
        appendText(QString(QChar::LineSeparator));
    } else if (word == "tab") {
        appendText(QStringLiteral("\t"));
    } else if (word == "emdash") {
        appendText(QString(QChar(0x2014)));
    } else if (word == "endash") {
        appendText(QString(QChar(0x2013)));
    } else if (word == "bullet") {
        appendText(QString(QChar(0x2022)));
    } else if (word == "lquote") {
        appendText(QString(QChar(0x2018)));
    } else if (word == "rquote") {
        appendText(QString(QChar(0x2019)));
    } else if (word == "ldblquote") {
        appendText(QString(QChar(0x201c)));
    } else if (word == "rdblquote") {
        appendText(QString(QChar(0x201d)));
    } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
        appendText(QStringLiteral(" "));
    } else if (word == "u") {
        if (hasParam) {
            int code = param;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xffff) {
                const QChar ch{char16_t(code)};
                if (ch.unicode() != 0)
                    appendUnicode(QString(ch));
            }
            m_skipFallback = s.uc;
        }
    } else if (word == "uc") {
        // Kept on the group's state, so the count set inside a group ends with it. The limit of 10
        // bounds how much text a wrong number can swallow.
        s.uc = std::clamp(param, 0, 10);
    } else if (word == "ansi") {
        m_docCodepage = 1252;
    } else if (word == "mac") {
        m_docCodepage = 10000;
    } else if (word == "pc") {
        m_docCodepage = 437;
    } else if (word == "pca") {
        m_docCodepage = 850;
    } else if (word == "ansicpg") {
        // An unknown code page leaves the one chosen before, so the text is still decoded with
        // something usable.
        if (rtf::codepageSupported(param))
            m_docCodepage = param;
    } else if (word == "deff") {
        defaultFont = param;
    } else if (word == "f") {
        cp.font = param;
    } else if (word == "fs") {
        // Half-points: 24 is 12 points, also used when the number is missing. The limits allow 1
        // to 1638 points.
        cp.halfPoints = std::clamp(hasParam ? param : 24, 2, 3276);
    } else if (word == "b") {
        cp.bold = p != 0;
    } else if (word == "i") {
        cp.italic = p != 0;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" || word == "uldashd"
               || word == "uldashdd" || word == "ulth" || word == "ulwave" || word == "ulhwave" || word == "ululdbwave"
               || word == "ulthd" || word == "ulthdash" || word == "ulldash" || word == "ulthldash" || word == "ulthdashd"
               || word == "ulthdashdd") {
        cp.underline = p != 0;
    } else if (word == "ulnone") {
        cp.underline = false;
    } else if (word == "strike" || word == "striked") {
        cp.strike = p != 0;
    } else if (word == "v") {
        cp.hidden = p != 0;
    } else if (word == "super") {
        cp.vertical = 1;
    } else if (word == "sub") {
        cp.vertical = 2;
    } else if (word == "nosupersub") {
        cp.vertical = 0;
    } else if (word == "up") {
        // The distance is not kept; any raise shows as superscript, and \dn likewise shows as
        // subscript.
        cp.vertical = p > 0 ? 1 : 0;
    } else if (word == "dn") {
        cp.vertical = p > 0 ? 2 : 0;
    } else if (word == "cf") {
        cp.fg = std::max(0, param);
    } else if (word == "cb" || word == "chcbpat" || word == "highlight") {
        cp.bg = std::max(0, param);
    } else if (word == "ql") {
        pp.align = 0;
    } else if (word == "qc") {
        pp.align = 1;
    } else if (word == "qr") {
        pp.align = 2;
    } else if (word == "qj" || word == "qd") {
        pp.align = 3;
    } else if (word == "li" || word == "lin") {
        pp.li = clampTwips(param);
    } else if (word == "ri" || word == "rin") {
        pp.ri = clampTwips(param);
    } else if (word == "fi") {
        pp.fi = clampTwips(param);
    } else if (word == "sb") {
        pp.sb = std::clamp(param, 0, MaxLengthTwips);
    } else if (word == "sa") {
        pp.sa = std::clamp(param, 0, MaxLengthTwips);
    } else if (word == "sl") {
        pp.sl = clampTwips(param);
    } else if (word == "slmult") {
        pp.slmult = p != 0;
    } else if (word == "tqr") {
        pp.nextTabType = QTextOption::RightTab;
    } else if (word == "tqc") {
        pp.nextTabType = QTextOption::CenterTab;
    } else if (word == "tqdec") {
        pp.nextTabType = QTextOption::DelimiterTab;
    } else if (word == "tx") {
        if (pp.tabs.size() < MaxTabStops)
            pp.tabs.append(TabStop{std::clamp(param, 0, MaxLengthTwips), pp.nextTabType});
        // The type holds for one tab stop only, also when the stop itself was dropped for being
        // too many.
        pp.nextTabType = QTextOption::LeftTab;
    } else if (word == "tb") {
        pp.nextTabType = QTextOption::LeftTab;
    } else if (word == "cbpat") {
        pp.shading = std::max(0, param);
    } else if (word == "ls") {
        // The list's style is taken at the paragraph mark, when the level is known too.
        pp.ls = std::max(0, param);
    } else if (word == "ilvl") {
        // The range 0 to 8 is what lets resolveList index the nine levels without a check of its
        // own.
        pp.ilvl = std::clamp(param, 0, 8);
        pp.listLevel = pp.ilvl + 1;
    } else if (word == "intbl") {
        pp.intbl = true;
    } else if (word == "itap") {
        pp.intbl = param > 0;
    } else if (word == "trowd") {
        // A row's edges and borders are collected anew from here, so cells of the definition
        // before do not add up with the new ones.
        m_rowDef = Row{};
        m_borderTarget = BorderTarget::None;
    } else if (word == "cellx") {
        if (m_rowDef.cellx.size() < MaxCellsPerRow)
            m_rowDef.cellx.append(clampTwips(param));
        // \cellx ends the description of its cell, so border words after it no longer belong to
        // that cell.
        m_borderTarget = BorderTarget::None;
    } else if (word == "clbrdrt" || word == "clbrdrb" || word == "clbrdrl" || word == "clbrdrr") {
        m_borderTarget = BorderTarget::Cell;
    } else if (word == "box" || word == "brdrt" || word == "brdrb" || word == "brdrl" || word == "brdrr") {
        // All sides share one width and colour, so a border named for a single side gives the
        // paragraph a whole box.
        m_borderTarget = BorderTarget::Paragraph;
    } else if (word == "brdrnone" || word == "brdrnil") {
        if (m_borderTarget == BorderTarget::Paragraph)
            pp.borderWidth = 0;
        m_borderTarget = BorderTarget::None;
    } else if (word == "brdrw") {
        // A stated width wins over the standard 15 twips in either order: given after the line
        // style it replaces them, and given before it the width is no longer 0 and is left alone.
        if (m_borderTarget == BorderTarget::Paragraph)
            pp.borderWidth = std::clamp(param, 1, 200);
    } else if (word == "brdrcf") {
        if (m_borderTarget == BorderTarget::Paragraph)
            pp.borderColor = std::max(0, param);
    } else if (word.startsWith("brdr")) {
        // A line style: the border is there.
        if (m_borderTarget == BorderTarget::Cell)
            m_rowDef.borders = true;
        else if (m_borderTarget == BorderTarget::Paragraph && pp.borderWidth == 0)
            pp.borderWidth = 15;
    } else if (word == "cell") {
        if (s.dest == Dest::Normal)
            endCell();
    } else if (word == "nestcell" || word == "nestrow") {
        // Nested tables are flattened: each inner cell or row ends a paragraph within the outer
        // cell.
        if (s.dest == Dest::Normal)
            endParagraph();
    } else if (word == "row") {
        if (s.dest == Dest::Normal)
            endRow();
    } else if (word == "paperw") {
        page.paperWidth = clampTwips(param);
        pageSeen = true;
    } else if (word == "paperh") {
        page.paperHeight = clampTwips(param);
        pageSeen = true;
    } else if (word == "margl") {
        page.leftMargin = clampTwips(param);
    } else if (word == "margr") {
        page.rightMargin = clampTwips(param);
    } else if (word == "margt") {
        page.topMargin = clampTwips(param);
    } else if (word == "margb") {
        page.bottomMargin = clampTwips(param);
    } else if (word == "landscape") {
        // Swaps just when the paper is upright, so a file that already gives the wide size, or
        // repeats the word, is not turned back.
        if (page.paperWidth < page.paperHeight)
            std::swap(page.paperWidth, page.paperHeight);
    }
    // Anything else is a property the editor does not show: ignored.
}

void Parser::controlSymbol(char c)
{
    if (m_overflow > 0 || m_stack.empty())
        return;
    State &s = top();
    switch (c) {
    case '*':
        // Only noted here; controlWord reads it with the next word and skips the group if it does
        // not know that word.
        s.ignorableNext = true;
        return;
    case '\\':
    case '{':
    case '}':
        appendText(QString(QChar::fromLatin1(c)));
        return;
    case '~':
        appendText(QString(QChar::Nbsp));
        return;
    case '_':
        appendText(QString(QChar(0x2011)));
        return;
    case '\r':
    case '\n':
        // A backslash before a line break means the same as \par.
        if (s.dest == Dest::Normal)
            endParagraph();
        return;
    case '\t':
        appendText(QStringLiteral("\t"));
        return;
    default:
        // \- (optional hyphen), \: (index subentry), \| and others: nothing to show.
        return;
    }
}

// ---- building the document ----

class Builder
{
public:
    // Holds references to both: the parser's tables are read throughout, and the caller's cursor
    // moves along with the insertions.
    Builder(const Parser &parser, QTextCursor &cursor) : p(parser), c(cursor) {}

    void build(bool wholeDocument);

private:
    QTextCharFormat charFormat(const CharProps &cp) const;
    QTextBlockFormat blockFormat(const ParaProps &pp) const;
    QColor color(int index) const;
    void paragraph(const Paragraph &para, bool first, bool keepCurrentFormat);
    void runs(const Paragraph &para);
    void table(const Block &block);

    const Parser &p;
    QTextCursor &c;
    // The list the last paragraph went into, with the style and level it was made for, so that the
    // next item can join it. A paragraph without a list, or a table, sets it to null.
    QTextList *m_list = nullptr;
    int m_listStyle = 0;
    int m_listLevel = 0;
};

// An invalid colour stands for automatic and for an index outside the table; callers then leave
// the property unset.
QColor Builder::color(int index) const
{
    if (index <= 0 || index >= p.colors.size())
        return {};
    return p.colors[index];
}

// Builds the complete format from numbers and flags. A font number missing from the table, or a
// font whose name came out empty, falls back to Times New Roman.
QTextCharFormat Builder::charFormat(const CharProps &cp) const
{
    const int f = cp.font >= 0 ? cp.font : p.defaultFont;
    QString family;
    const auto it = p.fontIndex.constFind(f);
    if (it != p.fontIndex.constEnd())
        family = p.fonts[*it].name;
    if (family.isEmpty())
        family = QStringLiteral("Times New Roman");
    QTextCharFormat fmt = defaultCharFormat(family, cp.halfPoints / 2.0);
    if (cp.bold)
        fmt.setFontWeight(QFont::Bold);
    if (cp.italic)
        fmt.setFontItalic(true);
    if (cp.underline)
        fmt.setFontUnderline(true);
    if (cp.strike)
        fmt.setFontStrikeOut(true);
    if (cp.hidden)
        fmt.setProperty(HiddenTextProperty, true);
    if (cp.vertical == 1)
        fmt.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (cp.vertical == 2)
        fmt.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    const QColor fg = color(cp.fg);
    if (fg.isValid())
        fmt.setForeground(fg);
    const QColor bg = color(cp.bg);
    if (bg.isValid())
        fmt.setBackground(bg);
    if (cp.link >= 0 && cp.link < p.links.size()) {
        fmt.setAnchor(true);
        fmt.setAnchorHref(p.links[cp.link]);
    }
    return fmt;
}

// Converts paragraph properties from twips to layout units, leaving out what the file did not set.
QTextBlockFormat Builder::blockFormat(const ParaProps &pp) const
{
    QTextBlockFormat bf;
    switch (pp.align) {
    case 1: bf.setAlignment(Qt::AlignHCenter); break;
    case 2: bf.setAlignment(Qt::AlignRight); break;
    case 3: bf.setAlignment(Qt::AlignJustify); break;
    default: bf.setAlignment(Qt::AlignLeft); break;
    }
    int li = pp.li;
    int fi = pp.fi;
    // Qt adds the list's indent by itself, so it is taken off here to avoid counting it twice. At
    // level 1, \li720\fi-360 leaves a margin of 720 - 600 = 120 twips and a first-line indent of
    // -360 + 360 = 0. A margin that turns out negative becomes 0 below.
    if (pp.listStyle != 0) {
        // The list's own indent carries the bullet; the rest is the paragraph's.
        li -= pp.listLevel * rtf::ListIndentTwips;
        fi += rtf::BulletHangTwips;
    }
    bf.setLeftMargin(twipsToLayout(std::max(0, li)));
    bf.setRightMargin(twipsToLayout(std::max(0, pp.ri)));
    bf.setTextIndent(twipsToLayout(fi));
    bf.setTopMargin(twipsToLayout(pp.sb));
    bf.setBottomMargin(twipsToLayout(pp.sa));
    // The sign and \slmult choose among three meanings: 360 with \slmult is 360 / 240 = 150
    // percent, -360 is exactly 360 twips, and 360 alone is at least that much. 0 leaves the
    // spacing to Qt.
    if (pp.sl != 0) {
        if (pp.slmult && pp.sl > 0)
            bf.setLineHeight(std::clamp(pp.sl * 100.0 / 240.0, 10.0, 1000.0), QTextBlockFormat::ProportionalHeight);
        else if (pp.sl < 0)
            bf.setLineHeight(twipsToLayout(-pp.sl), QTextBlockFormat::FixedHeight);
        else
            bf.setLineHeight(twipsToLayout(pp.sl), QTextBlockFormat::MinimumHeight);
    }
    if (!pp.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const TabStop &t : pp.tabs)
            tabs.append(QTextOption::Tab(twipsToLayout(t.twips), t.type, t.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
        // Put in order of position, as the file may list its stops in another order.
        std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
        bf.setTabPositions(tabs);
    }
    if (pp.pageBreakBefore)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    const QColor shade = color(pp.shading);
    if (shade.isValid())
        bf.setBackground(shade);
    if (pp.borderWidth > 0) {
        ParagraphBorder border;
        border.widthTwips = pp.borderWidth;
        const QColor c = color(pp.borderColor);
        if (c.isValid())
            border.color = c;
        setParagraphBorder(bf, border);
    }
    return bf;
}

// Inserts the runs at the cursor, each with its own format. cleanText removes object characters
// from plain text, so the ones in the document come from the field and image branches and carry a
// matching format.
void Builder::runs(const Paragraph &para)
{
    for (const Run &run : para.runs) {
        const QTextCharFormat fmt = charFormat(run.cp);
        switch (run.kind) {
        case Run::Text:
            c.insertText(rtf::cleanText(run.text), fmt);
            break;
        case Run::Field:
            c.insertText(QString(QChar::ObjectReplacementCharacter), mergeFieldFormat(run.field, fmt));
            break;
        case Run::Image: {
            QTextImageFormat img;
            // The run's format is merged first, so that an image in a hyperlink stays linked; the
            // object type is set after it. A size of 0 is left out, which lets the picture show at
            // its own size.
            img.merge(fmt);
            img.setObjectType(QTextFormat::ImageObject);
            img.setName(run.picture.name);
            if (run.picture.widthTwips > 0)
                img.setWidth(twipsToLayout(run.picture.widthTwips));
            if (run.picture.heightTwips > 0)
                img.setHeight(twipsToLayout(run.picture.heightTwips));
            c.insertImage(img);
            break;
        }
        }
    }
}

// With first the paragraph fills the block the cursor is in; otherwise it opens a new one.
// keepCurrentFormat is for text inserted into an existing paragraph, whose block format and list
// are then left as they are.
void Builder::paragraph(const Paragraph &para, bool first, bool keepCurrentFormat)
{
    const QTextBlockFormat bf = blockFormat(para.pp);
    const QTextCharFormat mark = charFormat(para.mark);
    if (first) {
        if (!keepCurrentFormat) {
            c.setBlockFormat(bf);
            c.setBlockCharFormat(mark);
        }
    } else {
        c.insertBlock(bf, mark);
    }
    if (para.pp.listStyle != 0 && !keepCurrentFormat) {
        // Joins the running list only when style and level agree, so Qt goes on counting;
        // otherwise a new list begins at the paragraph's own start number.
        if (m_list && m_listStyle == para.pp.listStyle && m_listLevel == para.pp.listLevel && !first) {
            m_list->add(c.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::Style(para.pp.listStyle));
            lf.setIndent(para.pp.listLevel);
            setListStart(lf, para.pp.listStart);
            m_list = c.createList(lf);
            m_listStyle = para.pp.listStyle;
            m_listLevel = para.pp.listLevel;
        }
    } else {
        // A new block can find itself in the list of the block before it and must leave it. A
        // first block is not touched, since its list may be that of the text being inserted into.
        if (!first && c.currentList())
            c.currentList()->remove(c.block());
        m_list = nullptr;
    }
    c.setCharFormat(mark);
    runs(para);
}

// Makes a Qt table as wide as the row with the most cells; shorter rows leave their last cells
// empty. Borders and column widths are taken from the first row for the whole table.
void Builder::table(const Block &block)
{
    int columns = 0;
    for (const Row &r : block.rows)
        columns = std::max(columns, int(r.cells.size()));
    if (columns == 0 || block.rows.isEmpty())
        return;
    const Row &first = block.rows.first();
    QTextTableFormat tf;
    tf.setCellPadding(twipsToLayout(rtf::CellPaddingTwips));
    tf.setCellSpacing(0);
    tf.setBorderCollapse(true);
    tf.setBorder(first.borders ? 1 : 0);
    tf.setBorderStyle(first.borders ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    if (first.cellx.size() == columns) {
        QList<QTextLength> widths;
        int left = 0;
        bool ok = true;
        // The edges count from the left, so widths are the differences: 2880 and 5760 give two
        // columns of 2880 twips. Edges that do not grow would give a column without width, and
        // then no widths are set at all.
        for (int x : first.cellx) {
            if (x <= left) {
                ok = false;
                break;
            }
            widths.append(QTextLength(QTextLength::FixedLength, twipsToLayout(x - left)));
            left = x;
        }
        if (ok)
            tf.setColumnWidthConstraints(widths);
    }
    tf.setAlignment(Qt::AlignLeft);
    QTextTable *t = c.insertTable(int(block.rows.size()), columns, tf);
    for (int r = 0; r < block.rows.size(); ++r) {
        const Row &row = block.rows[r];
        for (int col = 0; col < row.cells.size(); ++col) {
            QTextCursor cell = t->cellAt(r, col).firstCursorPosition();
            // Each cell gets a builder with its own cursor and list state, so a list does not run
            // on from one cell into the next and the outer cursor stays put.
            Builder inner(p, cell);
            bool firstPara = true;
            for (const Paragraph &para : row.cells[col].paras) {
                inner.paragraph(para, firstPara, false);
                firstPara = false;
            }
        }
    }
    // Leaves the cursor in the block behind the table, where the rest of the document continues.
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    m_list = nullptr;
}

// Replays the blocks in order. When inserting into a document, the very first paragraph keeps the
// format of the paragraph at the cursor; a paragraph that fills the block after a table gets its
// own format all the same.
void Builder::build(bool wholeDocument)
{
    bool first = true;
    for (const Block &b : p.blocks) {
        if (b.isTable) {
            table(b);
            // The block after a table is the one Qt keeps there; the next paragraph fills it.
            first = true;
            continue;
        }
        paragraph(b.para, first, first && !wholeDocument && &b == &p.blocks.first());
        first = false;
    }
}

} // namespace

bool looksLikeRtf(const QByteArray &data)
{
    qsizetype i = 0;
    // A UTF-8 byte-order mark or blanks before the group are tolerated.
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    // mid gives a shorter or empty array when too little data is left, so short input simply does
    // not match.
    return data.mid(i, 5) == "{\\rtf";
}

// Replaces the whole document. Data that does not begin as RTF returns false and leaves the
// document untouched; after that the result is true, even when the file was cut short.
bool readRtf(const QByteArray &data, QTextDocument &doc)
{
    if (!looksLikeRtf(data))
        return false;
    Parser parser(data);
    parser.run();
    const bool undo = doc.isUndoRedoEnabled();
    // Recording is off while the document is emptied and filled, so loading cannot be undone step
    // by step; the setting found is put back afterwards.
    doc.setUndoRedoEnabled(false);
    doc.clear();
    prepareDocument(doc);
    {
        QTextCursor cursor(&doc);
        cursor.beginEditBlock();
        Builder builder(parser, cursor);
        builder.build(true);
        cursor.endEditBlock();
    }
    PageSetup page = parser.page;
    setPageSetup(doc, page.sanitized());
    DocumentInfo info = parser.info;
    info.title = info.title.trimmed();
    info.subject = info.subject.trimmed();
    info.comment = info.comment.trimmed();
    setDocumentInfo(doc, info);
    doc.setUndoRedoEnabled(undo);
    // Comes last, because the steps before it can mark the document as changed.
    doc.setModified(false);
    return true;
}

// Inserts at the cursor as one undo step, including the removal of the selected text. The page
// setup and document information of the inserted text are read but not applied. A cursor without a
// document, or data that is not RTF, returns false before anything changes.
bool insertRtf(const QByteArray &data, QTextCursor &cursor)
{
    if (!looksLikeRtf(data) || !cursor.document())
        return false;
    Parser parser(data);
    parser.run();
    prepareDocument(*cursor.document());
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    Builder builder(parser, cursor);
    builder.build(false);
    cursor.endEditBlock();
    return true;
}

} // namespace wp
