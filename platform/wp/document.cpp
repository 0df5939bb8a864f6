/*
 * Holds the document operations that QTextDocument does not offer by itself. Page setup, subject
 * and comment are kept as dynamic properties of the document, while borders, hidden text and list
 * starts are custom properties of its formats. Qt's copying does not carry the dynamic properties
 * along, so copyContents and copyDocument transfer them separately, then prepare the target for
 * merge fields and copy the merge display. Word counting works on the result of plainText.
 */
#include "platform/wp/document.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QVariant>

#include "platform/wp/mergefield.h"

namespace wp {

namespace {

constexpr const char *PageProperty = "pelkPageSetup";
constexpr const char *SubjectProperty = "pelkSubject";
constexpr const char *CommentProperty = "pelkComment";

// The smallest page we lay out: an inch of text in either direction.
constexpr int MinimumTextTwips = TwipsPerInch;
// Largest paper a reader accepts; beyond it a file's page size is taken as damaged.
constexpr int MaximumPaperTwips = 31680 * 2;   // 44 inches

} // namespace

int inchesToTwips(double inches)
{
    // A typed 0.7 inch is 1008 twips, though 0.7 * 1440 comes out a hair below 1008 in binary:
    // a product that is a whole number but for that error counts as the whole number.
    constexpr double Limit = 1 << 24; // far beyond any page, and safe to convert
    // Clamped before any conversion, because turning a double outside the range of int into an int
    // is undefined.
    const double twips = std::clamp(inches * TwipsPerInch, -Limit, Limit);
    const double whole = std::round(twips);
    if (std::abs(twips - whole) < 1e-6)
        return int(whole);
    // Real fractions are cut off: 0.33333 inch is 479.9952 twips and gives 479.
    return int(std::trunc(twips));
}

// Goes negative when the margins exceed the paper; sanitized() relies on that to notice them.
int PageSetup::printableWidth() const
{
    return paperWidth - leftMargin - rightMargin;
}

int PageSetup::printableHeight() const
{
    return paperHeight - topMargin - bottomMargin;
}

PageSetup PageSetup::sanitized() const
{
    PageSetup s = *this;
    // A size outside the limits is replaced, not moved to the nearest limit: a width of 1000 twips
    // is under two inches and becomes 12240.
    auto clampPaper = [](int v, int fallback) { return v < 2 * MinimumTextTwips || v > MaximumPaperTwips ? fallback : v; };
    s.paperWidth = clampPaper(s.paperWidth, 12240);
    s.paperHeight = clampPaper(s.paperHeight, 15840);
    for (int *m : {&s.leftMargin, &s.rightMargin, &s.topMargin, &s.bottomMargin})
        *m = std::clamp(*m, 0, MaximumPaperTwips);
    if (s.printableWidth() < MinimumTextTwips) {
        // Half of what remains after an inch of text is the most either margin may take. On 12240
        // paper with margins of 6000 each, only 240 is left; room is 5400, so both shrink to 5400
        // and the text gets 1440. A margin already below room keeps its value.
        const int room = std::max(0, (s.paperWidth - MinimumTextTwips) / 2);
        s.leftMargin = std::min(s.leftMargin, room);
        s.rightMargin = std::min(s.rightMargin, room);
    }
    if (s.printableHeight() < MinimumTextTwips) {
        const int room = std::max(0, (s.paperHeight - MinimumTextTwips) / 2);
        s.topMargin = std::min(s.topMargin, room);
        s.bottomMargin = std::min(s.bottomMargin, room);
    }
    return s;
}

QList<int> PageSetup::toNumbers() const
{
    // The order is a contract with fromNumbers(), which reads the seven values back by position.
    return {paperWidth, paperHeight, leftMargin, rightMargin, topMargin, bottomMargin, pageNumbersInFooter ? 1 : 0};
}

std::optional<PageSetup> PageSetup::fromNumbers(const QList<int> &n)
{
    // Only the count is checked here; the values are taken as they come, and sanitized() is what
    // brings them into range.
    if (n.size() != 7)
        return std::nullopt;
    PageSetup s;
    s.paperWidth = n[0];
    s.paperHeight = n[1];
    s.leftMargin = n[2];
    s.rightMargin = n[3];
    s.topMargin = n[4];
    s.bottomMargin = n[5];
    s.pageNumbersInFooter = n[6] != 0;
    return s;
}

PageSetup pageSetup(const QTextDocument &doc)
{
    QList<int> numbers;
    for (const QVariant &v : doc.property(PageProperty).toList())
        numbers.append(v.toInt());
    // A document without the property gives an empty list, which fromNumbers() refuses, so the
    // default page setup is returned.
    return PageSetup::fromNumbers(numbers).value_or(PageSetup{});
}

void setPageSetup(QTextDocument &doc, const PageSetup &s)
{
    QVariantList numbers;
    for (int n : s.toNumbers())
        numbers.append(n);
    doc.setProperty(PageProperty, numbers);
}

DocumentInfo documentInfo(const QTextDocument &doc)
{
    DocumentInfo info;
    // Qt has a metadata entry for the title but none for subject and comment, hence the two
    // dynamic properties.
    info.title = doc.metaInformation(QTextDocument::DocumentTitle);
    info.subject = doc.property(SubjectProperty).toString();
    info.comment = doc.property(CommentProperty).toString();
    return info;
}

void setDocumentInfo(QTextDocument &doc, const DocumentInfo &info)
{
    doc.setMetaInformation(QTextDocument::DocumentTitle, info.title);
    doc.setProperty(SubjectProperty, info.subject);
    doc.setProperty(CommentProperty, info.comment);
}

std::optional<ParagraphBorder> paragraphBorder(const QTextBlockFormat &format)
{
    // A missing property reads as 0, so a format that never had a border and one with the explicit
    // 0 from setParagraphBorder() both give none.
    const int width = format.intProperty(BorderWidthProperty);
    if (width <= 0)
        return std::nullopt;
    ParagraphBorder border;
    border.widthTwips = width;
    const QColor color = format.colorProperty(BorderColorProperty);
    border.color = color.isValid() ? color : QColor(Qt::black);
    return border;
}

void setParagraphBorder(QTextBlockFormat &format, const std::optional<ParagraphBorder> &border)
{
    if (!border || border->widthTwips <= 0) {
        // Explicitly none, so that merging this format into paragraphs takes their border away.
        format.setProperty(BorderWidthProperty, 0);
        format.clearProperty(BorderColorProperty);
        return;
    }
    // The upper limit of 200 twips is 10 points.
    format.setProperty(BorderWidthProperty, std::clamp(border->widthTwips, 1, 200));
    format.setProperty(BorderColorProperty, border->color);
}

bool isHidden(const QTextCharFormat &format)
{
    return format.boolProperty(HiddenTextProperty);
}

bool isEmbeddedPictureName(const QString &name)
{
    return name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

QString embeddedPictureName(const QByteArray &bytes, const QByteArray &mimeType)
{
    return QStringLiteral("data:") + QString::fromLatin1(mimeType) + QStringLiteral(";base64,")
           + QString::fromLatin1(bytes.toBase64());
}

bool decodeEmbeddedPictureName(const QString &name, QByteArray &bytes, QByteArray &mimeType)
{
    if (!isEmbeddedPictureName(name))
        return false;
    const qsizetype comma = name.indexOf(u',');
    if (comma < 0)
        return false;
    // For "data:image/png;base64,AAAA" the comma is at 21, so the head is the 16 characters
    // "image/png;base64"; dropping the last 7 leaves "image/png".
    const QString head = name.mid(5, comma - 5);
    if (!head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return false;
    mimeType = head.left(head.size() - 7).toLatin1().toLower();
    bytes = QByteArray::fromBase64(QStringView(name).mid(comma + 1).toLatin1());
    // Data that decodes to nothing counts as failure, though both output arguments have been
    // overwritten by then.
    return !bytes.isEmpty();
}

void prepareDocument(QTextDocument &doc)
{
    detail::registerMergeFieldHandler(doc);
}

namespace {

// The formats of an empty document's one paragraph. Qt's own copy of an empty document takes
// the paragraph's list reference along into the copy, where it names nothing, and crashes; the
// list is made anew instead.
void copyEmptyParagraph(const QTextDocument &source, QTextDocument &target)
{
    const QTextBlock from = source.begin();
    QTextBlockFormat bf = from.blockFormat();
    bf.clearProperty(QTextFormat::ObjectIndex);
    QTextCursor cursor(&target);
    cursor.setBlockFormat(bf);
    cursor.setBlockCharFormat(from.charFormat());
    // createList makes a list owned by the target and puts the cursor's paragraph into it.
    if (const QTextList *list = from.textList())
        cursor.createList(list->format());
}

} // namespace

void copyContents(const QTextDocument &source, QTextDocument &target)
{
    // Undo is off during the copy so that its steps cannot be undone one by one; the caller's
    // setting comes back at the end.
    const bool undo = target.isUndoRedoEnabled();
    target.setUndoRedoEnabled(false);
    target.clear();
    target.setDefaultFont(source.defaultFont());
    target.rootFrame()->setFrameFormat(source.rootFrame()->frameFormat());
    if (source.isEmpty()) {
        copyEmptyParagraph(source, target);
    } else {
        QTextCursor cursor(&target);
        cursor.insertFragment(QTextDocumentFragment(&source));
        // insertFragment merges the first paragraph into the target's empty one, whose format
        // then wins: give it the source's (a list it belongs to came along with the fragment).
        QTextBlockFormat bf = source.begin().blockFormat();
        QTextCursor first(&target);
        // The object index numbers lists within one document, so the source's number would be
        // wrong here. The target's own is kept, or none if the paragraph is in no list.
        bf.setProperty(QTextFormat::ObjectIndex, first.blockFormat().property(QTextFormat::ObjectIndex));
        if (!first.blockFormat().hasProperty(QTextFormat::ObjectIndex))
            bf.clearProperty(QTextFormat::ObjectIndex);
        first.setBlockFormat(bf);
    }
    setPageSetup(target, pageSetup(source));
    setDocumentInfo(target, documentInfo(source));
    prepareDocument(target);
    detail::copyMergeDisplay(source, target);
    target.setUndoRedoEnabled(undo);
    // Comes last, since the steps above change the document and would mark it modified.
    target.setModified(false);
}

int listStart(const QTextListFormat &format)
{
    return format.hasProperty(ListStartProperty) ? format.intProperty(ListStartProperty) : 1;
}

void setListStart(QTextListFormat &format, int start)
{
    // A start of 1 is stored by leaving the property out, which listStart() reads as 1. A format
    // set back to 1 thus equals one that never had a start.
    if (start == 1)
        format.clearProperty(ListStartProperty);
    else
        format.setProperty(ListStartProperty, start);
}

std::unique_ptr<QTextDocument> copyDocument(const QTextDocument &doc)
{
    std::unique_ptr<QTextDocument> copy;
    if (doc.isEmpty()) {
        copy = std::make_unique<QTextDocument>();
        copy->setUndoRedoEnabled(false);
        copy->setDefaultFont(doc.defaultFont());
        copy->rootFrame()->setFrameFormat(doc.rootFrame()->frameFormat());
        copy->setMetaInformation(QTextDocument::DocumentTitle, doc.metaInformation(QTextDocument::DocumentTitle));
        copyEmptyParagraph(doc, *copy);
        copy->setUndoRedoEnabled(true);
    } else {
        // clone() returns a document without a parent, which the unique_ptr takes over.
        copy.reset(doc.clone());
    }
    setPageSetup(*copy, pageSetup(doc));
    setDocumentInfo(*copy, documentInfo(doc));
    prepareDocument(*copy);
    detail::copyMergeDisplay(doc, *copy);
    copy->setModified(false);
    return copy;
}

QString plainText(const QTextDocument &doc)
{
    QString out;
    bool firstBlock = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // The line feed goes before each paragraph but the first, so three paragraphs give two
        // line feeds and none at the end.
        if (!firstBlock)
            out += u'\n';
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            // A merge field is held as an object replacement character, so its shown text must go
            // in before the remaining ones, such as pictures, are removed; the other way round the
            // fields would vanish.
            if (isMergeField(format))
                text.replace(QChar::ObjectReplacementCharacter, shownFieldText(doc, mergeFieldOf(format)));
            text.remove(QChar::ObjectReplacementCharacter);
            text.replace(QChar::LineSeparator, u'\n');
            text.replace(QChar::Nbsp, u' ');
            out += text;
        }
    }
    out.replace(u'\r', u'\n');
    return out;
}

int wordCount(const QTextDocument &doc)
{
    // Apostrophes and hyphens belong to the word, so "It's well-known - yes" gives four matches,
    // of which the lone hyphen is dropped below and three are counted.
    static const QRegularExpression word(QStringLiteral("[\\w'’-]+"), QRegularExpression::UseUnicodePropertiesOption);
    int count = 0;
    const QString text = plainText(doc);
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // A dash or apostrophe alone is punctuation, not a word.
        const QString w = m.captured();
        if (std::any_of(w.begin(), w.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            ++count;
    }
    return count;
}

QTextCharFormat defaultCharFormat(const QString &family, double pointSize)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(pointSize);
    return f;
}

} // namespace wp
