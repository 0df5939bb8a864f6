/*
 * Keeps merge fields as inline text objects of a QTextDocument, paints them as a name label or as
 * a value, and can turn them into ordinary text. One handler object per document, a child found by
 * its object name, holds the names-or-values switch and the value texts; the layout calls it to
 * measure and to paint. setShowMergeValues and fillMergeValues change that state and then force a
 * new layout. The handler has to be registered with the layout before fields can be drawn, which
 * insertMergeField sees to itself. Replacing fields does not use the stored values: it asks the
 * handler function passed in.
 */
#include "platform/wp/mergefield.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include "platform/wp/document.h"

namespace wp {

namespace {

// The separator 0x1f keeps number and name apart: without it, number 1 with name "2x" and number
// 12 with name "x" would both give "12x".
QString valueKey(const MergeField &field)
{
    return QString::number(field.number) + QChar(0x1f) + field.name;
}

// The pair \r\n is folded first so that it counts as one break: "a\r\nb\nc" gives a, b, c. An
// empty text still gives one empty line, so a field without a value is zero wide but keeps the
// height of a line.
QStringList shownLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(u'\n', u'\r');
    t.replace(QChar::LineSeparator, u'\r');
    QStringList lines = t.split(u'\r');
    for (QString &line : lines)
        line.replace(u'\t', u' ');
    return lines;
}

// One per document: draws the fields and keeps what they show.
class MergeFieldHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // The object name is what handlerOf searches for, and the document as parent deletes the
    // handler along with itself.
    explicit MergeFieldHandler(QTextDocument *doc) : QObject(doc) { setObjectName(QStringLiteral("pelkMergeFields")); }

    bool showValues = false;
    // Keyed by valueKey; filled by fillMergeValues and emptied when names are shown again.
    QHash<QString, QString> values;

    // With values on, a field that has no entry shows as empty text, not as its label.
    QString shown(const MergeField &field) const
    {
        if (!showValues)
            return mergeFieldLabel(field);
        return values.value(valueKey(field));
    }

    // Properties the format leaves unset come from the document's default font. Measuring and
    // painting both go through here, so they agree on the font.
    QFont fieldFont(QTextDocument *doc, const QTextFormat &format) const
    {
        return format.toCharFormat().font().resolve(doc->defaultFont());
    }

    // The widest line gives the width. The height is one line spacing for each line but the last,
    // plus ascent and descent: with spacing 16, ascent 12 and descent 3, three lines take 2 * 16 +
    // 15 = 47.
    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) override
    {
        const QFont font = fieldFont(doc, format);
        QPaintDevice *device = doc->documentLayout()->paintDevice();
        const QFontMetricsF fm = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
        const QStringList lines = shownLines(shown(mergeFieldOf(format)));
        qreal width = 0;
        for (const QString &line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        return QSizeF(width, fm.lineSpacing() * (lines.size() - 1) + fm.ascent() + fm.descent());
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int, const QTextFormat &format) override
    {
        const QTextCharFormat charFormat = format.toCharFormat();
        const QFont font = fieldFont(doc, format);
        const QStringList lines = shownLines(shown(mergeFieldOf(format)));
        painter->save();
        // The layout may measure on another device than the painter's (zoom, printing): draw in
        // the layout's units.
        QPaintDevice *layoutDevice = doc->documentLayout()->paintDevice();
        // With a layout at 96 dpi and a painter at 300, the scale is 0.32: the font comes out at
        // 300 dpi size and is shrunk to layout units. The rectangle is already in layout units, so
        // its sides are divided by the scale before filling.
        const qreal scale = layoutDevice && painter->device()
                                ? qreal(layoutDevice->logicalDpiY()) / painter->device()->logicalDpiY()
                                : 1.0;
        painter->translate(rect.topLeft());
        painter->scale(scale, scale);
        const QFontMetricsF fm(font, painter->device());
        // The grey ground marks a field that shows its name; a background from the format is
        // painted over it.
        if (!showValues)
            painter->fillRect(QRectF(0, 0, rect.width() / scale, rect.height() / scale), QColor(0xe4, 0xe4, 0xe4));
        if (charFormat.background().style() != Qt::NoBrush)
            painter->fillRect(QRectF(0, 0, rect.width() / scale, rect.height() / scale), charFormat.background());
        painter->setFont(font);
        const QBrush fg = charFormat.foreground();
        painter->setPen(fg.style() != Qt::NoBrush ? fg.color() : QColor(Qt::black));
        qreal baseline = fm.ascent();
        for (const QString &line : lines) {
            painter->drawText(QPointF(0, baseline), line);
            baseline += fm.lineSpacing();
        }
        painter->restore();
    }
};

MergeFieldHandler *handlerOf(const QTextDocument &doc)
{
    return doc.findChild<MergeFieldHandler *>(QStringLiteral("pelkMergeFields"), Qt::FindDirectChildrenOnly);
}

// Creating the handler does not make it known to the layout; registerMergeFieldHandler does that.
MergeFieldHandler *ensureHandler(QTextDocument &doc)
{
    if (MergeFieldHandler *h = handlerOf(doc))
        return h;
    return new MergeFieldHandler(&doc);
}

// The layout stores the size of inline objects, so a repaint alone would draw the new texts into
// the old widths.
void relayout(QTextDocument &doc)
{
    doc.markContentsDirty(0, doc.characterCount());
}

} // namespace

// Undoes mergeFieldFormat: the object type, the number and name, and the baseline alignment set
// there are cleared, so text inserted with the result is not taken for a field. Other formats come
// back unchanged.
QTextCharFormat plainFormatOf(const QTextCharFormat &format)
{
    if (!isMergeField(format))
        return format;
    QTextCharFormat f = format;
    f.setObjectType(QTextFormat::NoObject);
    f.clearProperty(QTextFormat::ObjectType);
    f.clearProperty(FieldNumberProperty);
    f.clearProperty(FieldNameProperty);
    f.clearProperty(QTextFormat::TextVerticalAlignment);
    return f;
}

bool isMergeField(const QTextFormat &format)
{
    return format.objectType() == MergeFieldObjectType;
}

MergeField mergeFieldOf(const QTextFormat &format)
{
    if (!isMergeField(format))
        return {};
    return MergeField{format.intProperty(FieldNumberProperty), format.stringProperty(FieldNameProperty)};
}

// Object, image and link properties of the base are left out, as are the number and name of
// another field, so a field inserted beside one of these takes over just the remaining formatting.
QTextCharFormat mergeFieldFormat(const MergeField &field, const QTextCharFormat &base)
{
    // Built afresh in one order, so that equal fields get equal formats (and one fragment).
    static const QSet<int> dropped = {QTextFormat::ObjectIndex, QTextFormat::ObjectType, QTextFormat::ImageName,
                                      QTextFormat::ImageWidth, QTextFormat::ImageHeight, QTextFormat::IsAnchor,
                                      QTextFormat::AnchorHref, QTextFormat::AnchorName, QTextFormat::TextVerticalAlignment,
                                      FieldNumberProperty, FieldNameProperty};
    QTextCharFormat f;
    const QMap<int, QVariant> props = base.properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        if (!dropped.contains(it.key()))
            f.setProperty(it.key(), it.value());
    f.setObjectType(MergeFieldObjectType);
    f.setProperty(FieldNumberProperty, field.number);
    f.setProperty(FieldNameProperty, field.name);
    // By default an inline object stands with its bottom edge on the baseline, which would lift
    // the field's text above the words beside it.
    f.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    return f;
}

void insertMergeField(QTextCursor &cursor, const MergeField &field)
{
    if (QTextDocument *doc = cursor.document())
        detail::registerMergeFieldHandler(*doc);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), mergeFieldFormat(field, cursor.charFormat()));
}

// Equal fields side by side share one fragment, so its characters are looked at one by one: a
// fragment at position 10 holding two object characters gives positions 10 and 11.
QList<MergeFieldAt> mergeFieldPositions(const QTextDocument &doc)
{
    QList<MergeFieldAt> out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!isMergeField(fragment.charFormat()))
                continue;
            // Only the object characters are fields: text typed next to a field may carry its format.
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size(); ++i)
                if (text[i] == QChar::ObjectReplacementCharacter)
                    out.append(MergeFieldAt{fragment.position() + int(i), mergeFieldOf(fragment.charFormat())});
        }
    }
    return out;
}

QList<MergeField> mergeFields(const QTextDocument &doc)
{
    QList<MergeField> out;
    for (const MergeFieldAt &at : mergeFieldPositions(doc))
        out.append(at.field);
    return out;
}

QString mergeFieldLabel(const MergeField &field)
{
    // A label is one line: a break in it would split the field's text into paragraphs or lines
    // wherever the label is written out (stored notes, files).
    QString name = field.name;
    for (QChar &ch : name)
        if (ch.unicode() < 0x20 || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
            ch = u' ';
    return QStringLiteral("«") + name.trimmed() + QStringLiteral("»");
}

// Turning values on does not fetch them; fields stay blank until fillMergeValues has run. An
// unchanged state returns early and saves the layout work.
void setShowMergeValues(QTextDocument &doc, bool showValues)
{
    MergeFieldHandler *h = ensureHandler(doc);
    if (h->showValues == showValues)
        return;
    h->showValues = showValues;
    if (!showValues)
        h->values.clear();
    relayout(doc);
}

bool showsMergeValues(const QTextDocument &doc)
{
    const MergeFieldHandler *h = handlerOf(doc);
    return h && h->showValues;
}

// Leaves the names-or-values switch alone. An empty handler just drops the old values.
void fillMergeValues(QTextDocument &doc, const MergeTextHandler &handler)
{
    MergeFieldHandler *h = ensureHandler(doc);
    h->values.clear();
    if (handler) {
        for (const MergeField &field : mergeFields(doc)) {
            const QString key = valueKey(field);
            // Tests for the key and not for a text, so a field whose value is empty is not asked
            // for again.
            if (!h->values.contains(key))
                h->values.insert(key, handler(field));
        }
    }
    relayout(doc);
}

QString shownFieldText(const QTextDocument &doc, const MergeField &field)
{
    if (const MergeFieldHandler *h = handlerOf(doc))
        return h->shown(field);
    return mergeFieldLabel(field);
}

// The edit block makes all replacements one undo step. The handler is called once per distinct
// field, from the end of the text towards its start, so it must not count on text order.
void replaceMergeFields(QTextDocument &doc, const MergeTextHandler &handler)
{
    QList<MergeFieldAt> fields = mergeFieldPositions(doc);
    QHash<QString, QString> texts;
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Last first, so that replacing one leaves the positions of the others as they were.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + 1, QTextCursor::KeepAnchor);
        // The cursor's format is that of the character before its position, here the field itself.
        // It has to be read before the field is removed.
        const QTextCharFormat fieldFormat = cursor.charFormat();
        const QString key = valueKey(it->field);
        if (!texts.contains(key))
            texts.insert(key, handler ? handler(it->field) : QString());
        QString text = texts.value(key);
        // The pair goes first, so it gives one line break and not two. Line separators keep the
        // text in the field's paragraph, where a plain \n would start a new one.
        text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        text.replace(u'\r', QChar::LineSeparator);
        text.replace(u'\n', QChar::LineSeparator);
        text.remove(QChar::ObjectReplacementCharacter);
        cursor.removeSelectedText();
        if (!text.isEmpty())
            cursor.insertText(text, plainFormatOf(fieldFormat));
    }
    cursor.endEditBlock();
}

std::unique_ptr<QTextDocument> mergedCopy(const QTextDocument &doc, const MergeTextHandler &handler)
{
    std::unique_ptr<QTextDocument> copy = copyDocument(doc);
    // The copy needs no history of the replacements, which also mark it as modified; that mark is
    // taken back below.
    copy->setUndoRedoEnabled(false);
    replaceMergeFields(*copy, handler);
    copy->setModified(false);
    return copy;
}

namespace detail {
void registerMergeFieldHandler(QTextDocument &doc)
{
    MergeFieldHandler *h = ensureHandler(doc);
    doc.documentLayout()->registerHandler(MergeFieldObjectType, h);
}
// A source without a handler counts as showing names. No new layout is forced here, so call this
// before the target is laid out.
void copyMergeDisplay(const QTextDocument &source, QTextDocument &target)
{
    MergeFieldHandler *to = ensureHandler(target);
    if (const MergeFieldHandler *from = handlerOf(source)) {
        to->showValues = from->showValues;
        to->values = from->values;
    } else {
        to->showValues = false;
        to->values.clear();
    }
}

} // namespace detail

} // namespace wp

#include "mergefield.moc"
