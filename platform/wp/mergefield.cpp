#include "platform/wp/mergefield.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include "platform/wp/document.h"

namespace wp {

namespace {

QString valueKey(const MergeField &field)
{
    return QString::number(field.number) + QChar(0x1f) + field.name;
}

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
    explicit MergeFieldHandler(QTextDocument *doc) : QObject(doc) { setObjectName(QStringLiteral("pelkMergeFields")); }

    bool showValues = false;
    QHash<QString, QString> values;

    QString shown(const MergeField &field) const
    {
        if (!showValues)
            return mergeFieldLabel(field);
        return values.value(valueKey(field));
    }

    QFont fieldFont(QTextDocument *doc, const QTextFormat &format) const
    {
        return format.toCharFormat().font().resolve(doc->defaultFont());
    }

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
        const qreal scale = layoutDevice && painter->device()
                                ? qreal(layoutDevice->logicalDpiY()) / painter->device()->logicalDpiY()
                                : 1.0;
        painter->translate(rect.topLeft());
        painter->scale(scale, scale);
        const QFontMetricsF fm(font, painter->device());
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

MergeFieldHandler *ensureHandler(QTextDocument &doc)
{
    if (MergeFieldHandler *h = handlerOf(doc))
        return h;
    return new MergeFieldHandler(&doc);
}

void relayout(QTextDocument &doc)
{
    doc.markContentsDirty(0, doc.characterCount());
}

} // namespace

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

QTextCharFormat mergeFieldFormat(const MergeField &field, const QTextCharFormat &base)
{
    QTextCharFormat f = base;
    f.clearProperty(QTextFormat::ObjectIndex);
    f.clearProperty(QTextFormat::ImageName);
    f.clearProperty(QTextFormat::ImageWidth);
    f.clearProperty(QTextFormat::ImageHeight);
    f.clearProperty(QTextFormat::IsAnchor);
    f.clearProperty(QTextFormat::AnchorHref);
    f.setObjectType(MergeFieldObjectType);
    f.setProperty(FieldNumberProperty, field.number);
    f.setProperty(FieldNameProperty, field.name);
    f.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    return f;
}

void insertMergeField(QTextCursor &cursor, const MergeField &field)
{
    if (QTextDocument *doc = cursor.document())
        detail::registerMergeFieldHandler(*doc);
    QTextCharFormat base = cursor.charFormat();
    if (isMergeField(base)) {
        // Typing right after a field must not give the next field the field's own properties.
        base.clearProperty(FieldNumberProperty);
        base.clearProperty(FieldNameProperty);
        base.setObjectType(QTextFormat::NoObject);
    }
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), mergeFieldFormat(field, base));
}

QList<MergeField> mergeFields(const QTextDocument &doc)
{
    QList<MergeField> out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (isMergeField(fragment.charFormat())) {
                for (int i = 0; i < fragment.length(); ++i)
                    out.append(mergeFieldOf(fragment.charFormat()));
            }
        }
    }
    return out;
}

QString mergeFieldLabel(const MergeField &field)
{
    QString name = field.name;
    name.replace(u'\t', u' ');
    return QStringLiteral("«") + name.trimmed() + QStringLiteral("»");
}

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

void fillMergeValues(QTextDocument &doc, const MergeTextHandler &handler)
{
    MergeFieldHandler *h = ensureHandler(doc);
    h->values.clear();
    if (handler) {
        for (const MergeField &field : mergeFields(doc)) {
            const QString key = valueKey(field);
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

void replaceMergeFields(QTextDocument &doc, const MergeTextHandler &handler)
{
    // Positions of the fields, last first, so that replacing one leaves the others in place.
    QList<int> positions;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (isMergeField(fragment.charFormat()))
                for (int i = 0; i < fragment.length(); ++i)
                    positions.prepend(fragment.position() + i);
        }
    }
    QHash<QString, QString> texts;
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (int pos : positions) {
        cursor.setPosition(pos);
        cursor.setPosition(pos + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat fieldFormat = cursor.charFormat();
        const MergeField field = mergeFieldOf(fieldFormat);
        const QString key = valueKey(field);
        if (!texts.contains(key))
            texts.insert(key, handler ? handler(field) : QString());
        QString text = texts.value(key);
        text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        text.replace(u'\r', QChar::LineSeparator);
        text.replace(u'\n', QChar::LineSeparator);
        text.remove(QChar::ObjectReplacementCharacter);
        QTextCharFormat textFormat = fieldFormat;
        textFormat.setObjectType(QTextFormat::NoObject);
        textFormat.clearProperty(FieldNumberProperty);
        textFormat.clearProperty(FieldNameProperty);
        textFormat.clearProperty(QTextFormat::TextVerticalAlignment);
        if (fieldFormat.verticalAlignment() == QTextCharFormat::AlignSuperScript
            || fieldFormat.verticalAlignment() == QTextCharFormat::AlignSubScript)
            textFormat.setVerticalAlignment(fieldFormat.verticalAlignment());
        cursor.removeSelectedText();
        if (!text.isEmpty())
            cursor.insertText(text, textFormat);
    }
    cursor.endEditBlock();
}

std::unique_ptr<QTextDocument> mergedCopy(const QTextDocument &doc, const MergeTextHandler &handler)
{
    std::unique_ptr<QTextDocument> copy = copyDocument(doc);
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
} // namespace detail

} // namespace wp

#include "mergefield.moc"
