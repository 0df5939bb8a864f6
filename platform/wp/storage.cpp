/*
 * Converts documents to and from the stored string, and reads, writes, inserts and exports files.
 * The stored form is Qt's HTML plus "pelk-" meta entries in the head, which carry what Qt's HTML
 * loses: page setup, document info and per-paragraph extras. toStorage() turns merge fields into
 * anchors, fills certain empty paragraphs and then records the extras; setHtmlWithExtras() undoes
 * this in reverse, so the two must change together. Reading goes by content, RTF first, then HTML,
 * then plain text, except that loadFile() takes a file as plain text when told to.
 */
#include "platform/wp/storage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include "platform/os/text1252.h"
#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/rtfcommon.h"
#include "platform/wp/rtfreader.h"
#include "platform/wp/rtfwriter.h"

namespace wp {

namespace {

const QString FieldScheme = QStringLiteral("pelk-field:");
// Larger files are refused rather than read into memory whole.
constexpr qint64 MaxFileBytes = 256ll * 1024 * 1024;

QString htmlAttribute(const QString &s)
{
    return s.toHtmlEscaped();
}

// Field 3 named "Last Name", underlined and without a colour, becomes
// "pelk-field:3/Last%20Name;u1;c0". Percent-encoding keeps any slash or semicolon of the name out
// of the way of parseFieldHref(), which splits on them. The two flags record the field's own
// looks, since an HTML reader underlines and colours every link.
QString fieldHref(const MergeField &field, const QTextCharFormat &format)
{
    QString href = FieldScheme + QString::number(field.number) + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(field.name));
    href += QStringLiteral(";u") + (format.fontUnderline() ? u'1' : u'0');
    href += QStringLiteral(";c") + (format.hasProperty(QTextFormat::ForegroundBrush) ? u'1' : u'0');
    return href;
}

struct ParsedHref
{
    MergeField field;
    bool underline = false;
    bool colored = false;
};

// Returns nullopt for ordinary links, which then stay links, and for a field without a slash or a
// readable number. Flags that are absent count as off, and unknown ones are passed over.
std::optional<ParsedHref> parseFieldHref(const QString &href)
{
    if (!href.startsWith(FieldScheme))
        return std::nullopt;
    const QStringList parts = href.mid(FieldScheme.size()).split(u';');
    const QString head = parts.value(0);
    const qsizetype slash = head.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    ParsedHref out;
    out.field.number = head.left(slash).toInt(&ok);
    if (!ok)
        return std::nullopt;
    out.field.name = QUrl::fromPercentEncoding(head.mid(slash + 1).toLatin1());
    for (const QString &flag : parts.mid(1)) {
        if (flag == QLatin1String("u1"))
            out.underline = true;
        else if (flag == QLatin1String("c1"))
            out.colored = true;
    }
    return out;
}

// Fields become labelled anchors in a copy about to be written as HTML.
void fieldsToAnchors(QTextDocument &doc)
{
    const QList<MergeFieldAt> fields = mergeFieldPositions(doc);
    QTextCursor cursor(&doc);
    // Goes from the last field to the first: a label is usually longer than the single character
    // it replaces, so the positions still to come must lie before the edit.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat f = plainFormatOf(cursor.charFormat());
        // Taken before the anchor properties are set, so the flags describe the field's own
        // format.
        const QString href = fieldHref(it->field, f);
        f.setAnchor(true);
        f.setAnchorHref(href);
        cursor.insertText(mergeFieldLabel(it->field), f);
    }
}

// The reverse, after reading.
void anchorsToFields(QTextDocument &doc)
{
    struct Found
    {
        int position;
        int length;
        ParsedHref href;
        QTextCharFormat format;
    };
    // The anchors are gathered first and replaced afterwards, because inserting text would change
    // the fragments being walked through.
    QList<Found> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            if (!f.isAnchor())
                continue;
            if (auto href = parseFieldHref(f.anchorHref()))
                found.append(Found{fr.position(), fr.length(), *href, f});
        }
    }
    QTextCursor cursor(&doc);
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        QTextCharFormat f = it->format;
        f.setAnchor(false);
        f.clearProperty(QTextFormat::IsAnchor);
        f.clearProperty(QTextFormat::AnchorHref);
        f.clearProperty(QTextFormat::AnchorName);
        // Takes away the underline, and below it the colour, that the HTML reader gave the anchor,
        // unless the flags say the field had them itself.
        if (!it->href.underline) {
            f.clearProperty(QTextFormat::FontUnderline);
            f.clearProperty(QTextFormat::TextUnderlineStyle);
        }
        if (!it->href.colored)
            f.clearForeground();
        const int labelLength = int(mergeFieldLabel(it->href.field).size());
        // Equal fields standing side by side come back as one fragment, as their formats are the
        // same. With a label of 10 characters a fragment of 20 therefore stands for two fields. A
        // fragment shorter than its label still gives one.
        const int count = std::max(1, labelLength > 0 ? it->length / labelLength : 1);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(QString(count, QChar::ObjectReplacementCharacter), mergeFieldFormat(it->href.field, f));
    }
}

// Qt's HTML writer leaves out an empty paragraph that follows the start or the end of a table or
// a cell. After a table its reader makes that paragraph again; at the start of a cell that holds
// more paragraphs it does not. Those get a stand-in character in the copy being written, which
// the reading takes away.
constexpr char16_t EmptyParagraphStandIn = 0x200b;

QSet<int> fillEmptyParagraphsOpeningCells(QTextDocument &doc)
{
    QSet<int> filled;
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Length 1 means the paragraph holds nothing but its separator. The paragraph at position
        // 0 has no character before it to look at.
        if (block.length() != 1 || block.position() == 0)
            continue;
        if (doc.characterAt(block.position() - 1).unicode() != 0xfdd0)     // the start mark of a frame or cell
            continue;
        cursor.setPosition(block.position());
        cursor.insertText(QString(QChar(EmptyParagraphStandIn)), block.charFormat());
        // The numbers stay valid during the loop, since inserting a character adds no paragraph.
        filled.insert(block.blockNumber());
    }
    return filled;
}

// Tab stops and hidden text of each paragraph, named through the paragraph's user state.
QJsonArray blockExtras(QTextDocument &doc, const QSet<int> &standIns)
{
    // Each paragraph with something to record gets one row here, and its user state holds the
    // index of that row. Qt writes the state into the HTML with the paragraph, which is how
    // applyBlockExtras() finds the row again. Character ranges are kept as offset and length from
    // the start of their paragraph, so they do not depend on the text before it.
    QJsonArray rows;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QJsonObject row;
        if (standIns.contains(block.blockNumber()))
            row.insert(QStringLiteral("standIn"), true);
        QJsonArray tabs;
        // Tab positions are stored in twips, not layout units; a left tab half an inch in is [720,
        // 0].
        for (const QTextOption::Tab &t : block.blockFormat().tabPositions())
            tabs.append(QJsonArray{layoutToTwips(t.position), int(t.type)});
        if (!tabs.isEmpty())
            row.insert(QStringLiteral("tabs"), tabs);
        if (const auto border = paragraphBorder(block.blockFormat()))
            row.insert(QStringLiteral("border"), QJsonArray{border->widthTwips, border->color.name()});
        // HTML lists of Qt always count from 1.
        if (const QTextList *list = block.textList(); list && list->itemNumber(block) == 0 && listStart(list->format()) != 1)
            row.insert(QStringLiteral("listStart"), listStart(list->format()));
        QJsonArray hidden;
        QJsonArray backgrounds;
        QJsonArray plainLinks;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            if (isHidden(f))
                hidden.append(QJsonArray{fr.position() - block.position(), fr.length()});
            // HTML readers underline and colour every link: say which were written without.
            if (f.isAnchor() && !f.anchorHref().startsWith(FieldScheme) && (!f.fontUnderline() || !f.hasProperty(QTextFormat::ForegroundBrush)))
                plainLinks.append(QJsonArray{fr.position() - block.position(), fr.length(), f.fontUnderline(),
                                             f.hasProperty(QTextFormat::ForegroundBrush)});
            if (f.hasProperty(QTextFormat::BackgroundBrush))
                backgrounds.append(QJsonArray{fr.position() - block.position(), fr.length(), f.background().color().name()});
        }
        if (!hidden.isEmpty())
            row.insert(QStringLiteral("hidden"), hidden);
        if (!plainLinks.isEmpty())
            row.insert(QStringLiteral("plainLinks"), plainLinks);
        // HTML readers give a shaded paragraph's background to its text as well: say which text
        // really has one.
        if (block.blockFormat().hasProperty(QTextFormat::BackgroundBrush))
            row.insert(QStringLiteral("textBackground"), backgrounds);
        // HTML readers put an empty paragraph between a table and the paragraph after it.
        if (QTextCursor(block).currentTable() == nullptr && block.previous().isValid()
            && QTextCursor(block.previous()).currentTable() != nullptr)
            row.insert(QStringLiteral("afterTable"), true);
        if (row.isEmpty()) {
            // -1 is what applyBlockExtras() takes as no row; it also wipes any state the paragraph
            // had for another purpose.
            block.setUserState(-1);
            continue;
        }
        // Set before the row is appended, so the size is the index the row is about to get.
        block.setUserState(int(rows.size()));
        rows.append(row);
    }
    return rows;
}

void applyBlockExtras(QTextDocument &doc, const QJsonArray &rows)
{
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int state = block.userState();
        if (state < 0)
            continue;
        block.setUserState(-1);
        // A state with no row behind it, as in HTML without our entries, is cleared and otherwise
        // ignored.
        if (state >= rows.size())
            continue;
        const QJsonObject row = rows[state].toObject();
        const QJsonArray tabs = row.value(QStringLiteral("tabs")).toArray();
        if (!tabs.isEmpty()) {
            QList<QTextOption::Tab> list;
            for (const QJsonValue &v : tabs) {
                const QJsonArray t = v.toArray();
                // The delimiter itself is not stored, so a delimiter tab comes back with a full
                // stop.
                const auto type = QTextOption::TabType(std::clamp(t.at(1).toInt(), 0, 3));
                list.append(QTextOption::Tab(twipsToLayout(std::clamp(t.at(0).toInt(), 0, 63360)), type,
                                             type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
            }
            QTextBlockFormat bf = block.blockFormat();
            bf.setTabPositions(list);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(bf);
        }
        if (row.contains(QStringLiteral("textBackground"))) {
            cursor.setPosition(block.position());
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QTextCursor fr(&doc);
                fr.setPosition(it.fragment().position());
                fr.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
                QTextCharFormat f = it.fragment().charFormat();
                // Merging a format cannot remove a property, so the background is cleared in a
                // copy of the format that then replaces the old one.
                f.clearBackground();
                fr.setCharFormat(f);
            }
            for (const QJsonValue &v : row.value(QStringLiteral("textBackground")).toArray()) {
                const QJsonArray r = v.toArray();
                // The range is kept inside the paragraph, without its separator. In a paragraph of
                // 10 characters, length() is 11 and an entry with offset 4 and length 20 covers
                // characters 4 to 10.
                const int from = block.position() + std::clamp(r.at(0).toInt(), 0, block.length() - 1);
                const int to = std::min(from + std::max(0, r.at(1).toInt()), block.position() + block.length() - 1);
                const QColor color(r.at(2).toString());
                if (to <= from || !color.isValid())
                    continue;
                QTextCharFormat bg;
                bg.setBackground(color);
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                cursor.mergeCharFormat(bg);
            }
        }
        if (row.value(QStringLiteral("afterTable")).toBool()) {
            // Drop the empty paragraph the reader put before this one, keeping this one's formats.
            const QTextBlock previous = block.previous();
            // Deletes only a paragraph that is really empty, lies outside any table and directly
            // follows one, so HTML whose reader added none keeps its text.
            if (previous.isValid() && previous.length() == 1 && previous.previous().isValid()
                && QTextCursor(previous.previous()).currentTable() != nullptr && QTextCursor(previous).currentTable() == nullptr) {
                const QTextBlockFormat bf = block.blockFormat();
                const QTextCharFormat cf = block.charFormat();
                QTextCursor join(&doc);
                join.setPosition(previous.position());
                // Removing the separator of the empty paragraph joins this one to it, and the
                // joined paragraph would keep the empty one's formats; that is why they were saved
                // above.
                join.deleteChar();
                join.setBlockFormat(bf);
                join.setBlockCharFormat(cf);
                // The old handle may no longer name a paragraph after the join, and both the steps
                // below and the loop go on from it.
                block = join.block();
            }
        }
        if (QTextList *list = block.textList(); list && row.contains(QStringLiteral("listStart"))) {
            QTextListFormat lf = list->format();
            setListStart(lf, std::clamp(row.value(QStringLiteral("listStart")).toInt(), 0, 32767));
            // The format belongs to the list as a whole, so setting it through the first item
            // renumbers the other items too.
            list->setFormat(lf);
        }
        const QJsonArray border = row.value(QStringLiteral("border")).toArray();
        if (border.size() == 2) {
            ParagraphBorder b;
            b.widthTwips = std::clamp(border.at(0).toInt(), 1, 200);
            const QColor color(border.at(1).toString());
            // An unreadable colour leaves the default of ParagraphBorder in place.
            if (color.isValid())
                b.color = color;
            QTextBlockFormat bf = block.blockFormat();
            setParagraphBorder(bf, b);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(bf);
        }
        for (const QJsonValue &v : row.value(QStringLiteral("hidden")).toArray()) {
            const QJsonArray r = v.toArray();
            const int from = block.position() + std::clamp(r.at(0).toInt(), 0, block.length() - 1);
            const int to = std::min(from + std::max(0, r.at(1).toInt()), block.position() + block.length() - 1);
            if (to <= from)
                continue;
            QTextCharFormat hidden;
            // Merged rather than set, so the text keeps its font, colour and other properties.
            hidden.setProperty(HiddenTextProperty, true);
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(hidden);
        }
        for (const QJsonValue &v : row.value(QStringLiteral("plainLinks")).toArray()) {
            const QJsonArray r = v.toArray();
            const int from = block.position() + std::clamp(r.at(0).toInt(), 0, block.length() - 1);
            const int to = std::min(from + std::max(0, r.at(1).toInt()), block.position() + block.length() - 1);
            // The parts are collected before any is changed, since setting a format can join or
            // split the fragments under the iterator.
            QList<std::tuple<int, int, QTextCharFormat>> parts;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                // Cuts the fragment to the recorded range: for a range of 5 to 15 and a fragment
                // of 10 to 20 only 10 to 15 is changed.
                const int a = std::max(from, fr.position());
                const int b = std::min(to, fr.position() + fr.length());
                if (b <= a || !fr.charFormat().isAnchor())
                    continue;
                QTextCharFormat f = fr.charFormat();
                if (!r.at(2).toBool()) {
                    f.clearProperty(QTextFormat::FontUnderline);
                    f.clearProperty(QTextFormat::TextUnderlineStyle);
                }
                if (!r.at(3).toBool())
                    f.clearForeground();
                parts.append({a, b, f});
            }
            for (const auto &[a, b, f] : parts) {
                cursor.setPosition(a);
                cursor.setPosition(b, QTextCursor::KeepAnchor);
                cursor.setCharFormat(f);
            }
        }
        if (row.value(QStringLiteral("standIn")).toBool() && block.text() == QString(QChar(EmptyParagraphStandIn))) {
            cursor.setPosition(block.position());
            cursor.deleteChar();
        }
    }
}

QString metaEntry(const QString &name, const QString &content)
{
    return QStringLiteral("<meta name=\"") + name + QStringLiteral("\" content=\"") + htmlAttribute(content) + QStringLiteral("\" />");
}

QString unescapeAttribute(QString s)
{
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // The ampersand must come last: "&amp;lt;" stands for the text "&lt;", and replacing it first
    // would turn that into "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

bool looksLikeHtml(const QString &value)
{
    // Leading white space is skipped for the two usual openings; otherwise Qt's own guess on the
    // first 4096 characters decides.
    const QString start = value.left(1024).trimmed();
    return start.startsWith(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive) || start.startsWith(QLatin1String("<html"), Qt::CaseInsensitive)
           || Qt::mightBeRichText(value.left(4096));
}

// Our entries of the head of a stored HTML text.
QHash<QString, QString> headEntries(const QString &html)
{
    QHash<QString, QString> metas;
    // Only the part before the end of the head is searched, so text in the body that looks like an
    // entry is not taken for one. Without a head the result is empty.
    const qsizetype headEnd = html.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
    if (headEnd > 0) {
        // The value may run to the next quote because metaEntry() escapes the quotes inside it. If
        // a name occurs twice, the later entry wins.
        static const QRegularExpression meta(QStringLiteral("<meta\\s+name=\"(pelk-[a-z]+)\"\\s+content=\"([^\"]*)\""));
        auto it = meta.globalMatch(QStringView(html).left(headEnd));
        while (it.hasNext()) {
            const auto m = it.next();
            metas.insert(m.captured(1), unescapeAttribute(m.captured(2)));
        }
    }
    return metas;
}

// Qt lays a table in a cell out again for every layout of the cell, so the time a document
// takes to show, print or copy doubles with every level of tables inside tables. Tables deeper
// than this are read as the paragraphs of their cells.
constexpr int MaxTableNesting = 4;

void collectTooDeepTables(QTextFrame *frame, int depth, QList<QTextTable *> &out)
{
    for (QTextFrame *child : frame->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(child);
        // Only tables add to the depth; other frames pass it on unchanged. With five tables one
        // inside the other, the fifth reaches 5 and is collected.
        const int d = depth + (table ? 1 : 0);
        // Does not look inside a collected table: flattening it takes in the tables within it as
        // well, so the collected ones never overlap.
        if (table && d > MaxTableNesting)
            out.append(table);
        else
            collectTooDeepTables(child, d, out);
    }
}

// Replaces tables nested too deep by their cells' paragraphs, formats kept; `doc` has no layout,
// so the work costs no more than the text is long. False when no table is too deep.
bool flattenTooDeepTables(QTextDocument &doc)
{
    QList<QTextTable *> tables;
    collectTooDeepTables(doc.rootFrame(), 0, tables);
    struct Run
    {
        QString text;
        QTextCharFormat format;
    };
    struct Paragraph
    {
        QTextBlockFormat format;
        QTextCharFormat mark;
        int userState;
        QList<Run> runs;
    };
    // From the last to the first, so that the places of those before stay as they are.
    std::sort(tables.begin(), tables.end(), [](QTextTable *a, QTextTable *b) { return a->firstPosition() > b->firstPosition(); });
    for (QTextTable *table : tables) {
        QList<Paragraph> paragraphs;
        const int last = table->lastPosition();
        QTextBlock b = doc.findBlock(table->firstPosition());
        // User states are saved and set again throughout, because applyBlockExtras() later finds
        // each paragraph's row by them.
        const int beforeState = b.previous().userState();
        for (; b.isValid() && b.position() <= last; b = b.next()) {
            QTextBlockFormat bf = b.blockFormat();
            bf.clearProperty(QTextFormat::ObjectIndex);   // a list of the table's: not carried over
            Paragraph p{bf, b.charFormat(), b.userState(), {}};
            for (auto it = b.begin(); !it.atEnd(); ++it)
                p.runs.append(Run{it.fragment().text(), it.fragment().charFormat()});
            paragraphs.append(std::move(p));
        }
        // The paragraph after a table (Qt always has one there).
        const Paragraph after{b.blockFormat(), b.charFormat(), b.userState(), {}};
        // Taking the table out joins the paragraphs before and after it; they are parted again
        // around the cells' paragraphs.
        QTextCursor cursor(&doc);
        // firstPosition() lies just after the table's opening mark and lastPosition() just before
        // its closing one. One position more on either side takes in both marks, and so the table
        // itself.
        cursor.setPosition(table->firstPosition() - 1);
        cursor.setPosition(last + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.block().setUserState(beforeState);
        for (const Paragraph &p : paragraphs) {
            cursor.insertBlock(p.format, p.mark);
            cursor.block().setUserState(p.userState);
            for (const Run &r : p.runs)
                cursor.insertText(r.text, r.format);
        }
        // Parts the text that followed the table from the last cell paragraph again, with the
        // formats and state it had.
        cursor.insertBlock(after.format, after.mark);
        cursor.block().setUserState(after.userState);
    }
    return !tables.isEmpty();
}

void setHtmlWithExtras(QTextDocument &doc, const QString &html)
{
    // Taken from the original text, as the HTML that a flattened document writes no longer has
    // these entries.
    const QHash<QString, QString> metas = headEntries(html);
    // Read first where nothing is laid out; what reaches `doc` has tables of a bounded depth.
    QTextDocument parsed;
    parsed.setUndoRedoEnabled(false);
    parsed.setHtml(html);
    if (flattenTooDeepTables(parsed))
        doc.setHtml(parsed.toHtml());
    else
        doc.setHtml(html);
    // The extras go first: anchorsToFields() shrinks each label to a single character, after which
    // the stored offsets would point to the wrong text. Without a "pelk-blocks" entry the array is
    // empty and this pass only clears the user states.
    applyBlockExtras(doc, QJsonDocument::fromJson(metas.value(QStringLiteral("pelk-blocks")).toUtf8()).array());
    anchorsToFields(doc);

    QList<int> numbers;
    for (const QString &n : metas.value(QStringLiteral("pelk-page")).split(u','))
        numbers.append(n.toInt());
    // Numbers that fromNumbers() does not accept give the default page.
    setPageSetup(doc, PageSetup::fromNumbers(numbers).value_or(PageSetup{}).sanitized());
    DocumentInfo info;
    // HTML from another program has no title entry of ours, so its ordinary title is used.
    info.title = metas.contains(QStringLiteral("pelk-title")) ? metas.value(QStringLiteral("pelk-title"))
                                                                : doc.metaInformation(QTextDocument::DocumentTitle);
    info.subject = metas.value(QStringLiteral("pelk-subject"));
    info.comment = metas.value(QStringLiteral("pelk-comment"));
    setDocumentInfo(doc, info);
}

// The whole file, or nullopt with `error` filled.
std::optional<QByteArray> readWholeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Checked before reading; a file of exactly 268435456 bytes is still accepted.
    if (file.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("The file is too large.");
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

// Gets title, subject and comment of a stored text without loading it into an editor. RTF has to
// be read into a scratch document for this, while for HTML the head entries are enough. Empty and
// plain text give empty info.
DocumentInfo storedDocumentInfo(const QString &value)
{
    if (value.isEmpty())
        return {};
    if (looksLikeRtf(value.left(64).toLatin1())) {
        QTextDocument doc;
        readRtf(value.toLatin1(), doc);
        return documentInfo(doc);
    }
    if (!looksLikeHtml(value))
        return {};
    const QHash<QString, QString> metas = headEntries(value);
    DocumentInfo info;
    info.title = metas.value(QStringLiteral("pelk-title"));
    info.subject = metas.value(QStringLiteral("pelk-subject"));
    info.comment = metas.value(QStringLiteral("pelk-comment"));
    return info;
}

QString toStorage(const QTextDocument &doc)
{
    // A copy without a layout (copyDocument prepares one for showing merge fields): laying out
    // tables inside tables costs far more than writing them.
    std::unique_ptr<QTextDocument> copy = doc.isEmpty() ? copyDocument(doc) : std::unique_ptr<QTextDocument>(doc.clone());
    copy->setUndoRedoEnabled(false);
    // Must come before the extras are recorded, so that offsets count the labels as they will
    // stand in the HTML.
    fieldsToAnchors(*copy);
    const QJsonArray extras = blockExtras(*copy, fillEmptyParagraphsOpeningCells(*copy));
    // The title is written by us: the HTML writer would put it in unescaped.
    copy->setMetaInformation(QTextDocument::DocumentTitle, QString());
    QString html = copy->toHtml();

    // Read from the document itself, as the title in the copy has just been emptied.
    const PageSetup page = pageSetup(doc);
    const DocumentInfo info = documentInfo(doc);
    QStringList numbers;
    for (int n : page.toNumbers())
        numbers << QString::number(n);
    QString head = metaEntry(QStringLiteral("pelk-page"), numbers.join(u','));
    // The title is written twice: as an ordinary HTML title for other programs, and as our own
    // entry, which setHtmlWithExtras() prefers.
    if (!info.title.isEmpty())
        head += QStringLiteral("<title>") + info.title.toHtmlEscaped() + QStringLiteral("</title>")
                + metaEntry(QStringLiteral("pelk-title"), info.title);
    if (!info.subject.isEmpty())
        head += metaEntry(QStringLiteral("pelk-subject"), info.subject);
    if (!info.comment.isEmpty())
        head += metaEntry(QStringLiteral("pelk-comment"), info.comment);
    if (!extras.isEmpty())
        head += metaEntry(QStringLiteral("pelk-blocks"), QString::fromUtf8(QJsonDocument(extras).toJson(QJsonDocument::Compact)));
    const qsizetype at = html.indexOf(QLatin1String("<head>"));
    // 6 is the length of "<head>", so our entries become the first things in the head.
    if (at >= 0)
        html.insert(at + 6, head);
    return html;
}

void fromStorage(QTextDocument &doc, const QString &value)
{
    // Loading is not an edit to be undone. Switching undo off also drops the history of the
    // earlier text; the caller's setting is put back at the end.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    prepareDocument(doc);
    if (value.isEmpty()) {
        doc.clear();
        // Sets the defaults outright, so that a document used again does not keep the page and
        // info of its earlier text.
        setPageSetup(doc, PageSetup{});
        setDocumentInfo(doc, DocumentInfo{});
    } else if (looksLikeRtf(value.left(64).toLatin1())) {
        // RTF is 7-bit text; anything else in it was not written by an RTF writer.
        readRtf(value.toLatin1(), doc);
    } else if (looksLikeHtml(value)) {
        setHtmlWithExtras(doc, value);
    } else {
        doc.setPlainText(value);
        setPageSetup(doc, PageSetup{});
        setDocumentInfo(doc, DocumentInfo{});
    }
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
}

FileFormat formatForFileName(const QString &path)
{
    // The ending is compared without regard to case, so "Letter.HTM" is HTML. Other endings, or
    // none, mean RTF.
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".txt")))
        return FileFormat::PlainText;
    if (lower.endsWith(QLatin1String(".htm")) || lower.endsWith(QLatin1String(".html")))
        return FileFormat::Html;
    return FileFormat::Rtf;
}

QString decodeTextFile(const QByteArray &bytes)
{
    // A byte order mark outweighs whatever encoding the text claims for itself.
    if (os::hasUtf8Bom(bytes))
        return os::decodeExternalText(bytes);
    // An HTML file may say its own encoding (ours are UTF-8); without a word it is like any other.
    if (bytes.left(2048).toLower().contains("charset")) {
        if (const auto encoding = QStringConverter::encodingForHtml(bytes)) {
            // Only a declared UTF-8 is followed here; another declared encoding goes the same way
            // as a file that names none.
            if (*encoding == QStringConverter::Utf8)
                return QString::fromUtf8(bytes);
        }
    }
    return os::decodeExternalText(bytes);
}

bool saveFile(const QTextDocument &doc, const QString &path, FileFormat format, QString *error)
{
    QByteArray bytes;
    switch (format) {
    case FileFormat::Rtf:
        bytes = writeRtf(doc);
        break;
    case FileFormat::Html:
        bytes = toStorage(doc).toUtf8();
        break;
    case FileFormat::PlainText: {
        QString text = plainText(doc);
        // Plain text gets Windows line ends and a UTF-8 mark, by which decodeTextFile() knows the
        // encoding when the file is read again.
        text.replace(u'\n', QLatin1String("\r\n"));
        bytes = "\xEF\xBB\xBF" + text.toUtf8();
        break;
    }
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed save
    // leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool loadFile(QTextDocument &doc, const QString &path, FileFormat format, QString *error)
{
    // Read before the document is touched, so a file that cannot be read leaves its text
    // unchanged.
    const std::optional<QByteArray> read = readWholeFile(path, error);
    if (!read)
        return false;
    const QByteArray &bytes = *read;
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    prepareDocument(doc);
    // Apart from plain text, the format is only a hint and the content decides: RTF in a file
    // named .html is read as RTF.
    if (format != FileFormat::PlainText && looksLikeRtf(bytes)) {
        readRtf(bytes, doc);
    } else {
        const QString text = decodeTextFile(bytes);
        if (format != FileFormat::PlainText && looksLikeHtml(text)) {
            setHtmlWithExtras(doc, text);
        } else {
            doc.setPlainText(text);
            setPageSetup(doc, PageSetup{});
            setDocumentInfo(doc, DocumentInfo{});
        }
    }
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
    return true;
}

bool insertFile(QTextCursor &cursor, const QString &path, QString *error)
{
    const std::optional<QByteArray> read = readWholeFile(path, error);
    if (!read)
        return false;
    const QByteArray &bytes = *read;
    if (looksLikeRtf(bytes))
        return insertRtf(bytes, cursor);
    const QString text = decodeTextFile(bytes);
    if (looksLikeHtml(text)) {
        // Going through a scratch document lets in only the content; the page setup and info of
        // the file stay out of the receiving document.
        QTextDocument scratch;
        setHtmlWithExtras(scratch, text);
        cursor.insertFragment(QTextDocumentFragment(&scratch));
    } else {
        QString t = text;
        // The pairs are replaced first, otherwise "\r\n" would end up as two line breaks.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(u'\r', u'\n');
        const QStringList lines = t.split(u'\n');
        cursor.beginEditBlock();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // A new paragraph comes only between lines, so the first line continues the paragraph
            // at the cursor and a file of one line adds none.
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(rtf::cleanText(lines[i]));
        }
        cursor.endEditBlock();
    }
    return true;
}

// Writes HTML for use elsewhere: merge fields become the text they show, hidden text is dropped
// and none of our head entries are added, so the result is not a substitute for toStorage().
QString exportHtml(const QTextDocument &doc)
{
    std::unique_ptr<QTextDocument> copy = copyDocument(doc);
    copy->setUndoRedoEnabled(false);
    const QTextDocument &source = doc;
    // Done before hidden text is looked up, because the replaced fields change the positions
    // behind them.
    replaceMergeFields(*copy, [&source](const MergeField &f) { return shownFieldText(source, f); });
    // Hidden text is for the writer's eyes only.
    QTextCursor cursor(copy.get());
    QList<std::pair<int, int>> hidden;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (isHidden(it.fragment().charFormat()))
                hidden.append({it.fragment().position(), it.fragment().length()});
    // Removed from the end backwards, so the positions noted for earlier pieces stay right.
    for (auto it = hidden.crbegin(); it != hidden.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return copy->toHtml();
}

} // namespace wp
