/*
 * Turns a QTextDocument into plain text that tests can compare. The walk starts at the root frame
 * and goes down through child frames and table cells; each paragraph becomes one line holding its
 * block properties and then its runs with their character properties. All levels append to one
 * string list in document order, with the indent growing by depth. Paragraph properties at their
 * default are left out, which keeps the lines short and makes a difference stand out.
 */
#include "docdump.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"

namespace wptest {

namespace {

// Lengths are printed in twips and not in layout units, so half an inch reads 720.
QString num(double v)
{
    return QString::number(wp::layoutToTwips(v));
}

// Gives a run's format in a fixed order, such as {Arial,12,b,i}. Family and size fall back to the
// document's default font, so a run that names the default and one that leaves it unset read the
// same.
QString charDump(const QTextCharFormat &f, const QTextDocument &doc)
{
    QStringList p;
    QStringList fam = f.fontFamilies().toStringList();
    p << (fam.isEmpty() ? doc.defaultFont().family() : fam.first());
    // fontPointSize is 0 when the format sets no size.
    p << QString::number(f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF());
    if (f.fontWeight() >= QFont::DemiBold)
        p << "b";
    if (f.fontItalic())
        p << "i";
    if (f.fontUnderline())
        p << "u";
    if (f.fontStrikeOut())
        p << "s";
    if (wp::isHidden(f))
        p << "hidden";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p << "sup";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p << "sub";
    // Asks whether the colour is set, not what it is: explicit black gives fg=#000000, while a run
    // without a colour gives nothing.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        p << "fg=" + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        p << "bg=" + f.background().color().name();
    if (f.isAnchor())
        p << "href=" + f.anchorHref();
    return "{" + p.join(',') + "}";
}

void blockDump(const QTextBlock &block, const QTextDocument &doc, QStringList &out, const QString &indent)
{
    const QTextBlockFormat bf = block.blockFormat();
    QStringList p;
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    p << (a & Qt::AlignHCenter ? "C" : a & Qt::AlignJustify ? "J" : a & Qt::AlignRight ? "R" : "L");
    if (bf.leftMargin() != 0)
        p << "li=" + num(bf.leftMargin());
    if (bf.rightMargin() != 0)
        p << "ri=" + num(bf.rightMargin());
    if (bf.textIndent() != 0)
        p << "fi=" + num(bf.textIndent());
    if (bf.topMargin() != 0)
        p << "sb=" + num(bf.topMargin());
    if (bf.bottomMargin() != 0)
        p << "sa=" + num(bf.bottomMargin());
    // A proportional height is a percentage and is printed as it stands; the other types are
    // lengths and go through num. Double spacing gives lh=1/200, a fixed 14 points lh=2/280.
    if (bf.lineHeightType() != QTextBlockFormat::SingleHeight)
        p << QString("lh=%1/%2").arg(bf.lineHeightType()).arg(bf.lineHeightType() == QTextBlockFormat::ProportionalHeight ? QString::number(bf.lineHeight()) : num(bf.lineHeight()));
    // The type is the number of the Qt enum, so a decimal tab at half an inch reads tab=720/3.
    for (const auto &t : bf.tabPositions())
        p << QString("tab=%1/%2").arg(num(t.position)).arg(int(t.type));
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        p << "pagebreak";
    if (bf.hasProperty(QTextFormat::BackgroundBrush))
        p << "shade=" + bf.background().color().name();
    if (const auto border = wp::paragraphBorder(bf))
        p << QString("border=%1/%2").arg(border->widthTwips).arg(border->color.name());
    // The start number is written only when it is not 1, so ordinary lists stay short.
    if (QTextList *l = block.textList())
        p << QString("list=%1/%2").arg(int(l->format().style())).arg(l->format().indent())
                 + (wp::listStart(l->format()) != 1 ? QString("/start=%1").arg(wp::listStart(l->format())) : QString());
    QString line = indent + "P[" + p.join(' ') + "]";
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        const QTextCharFormat f = fr.charFormat();
        if (wp::isMergeField(f)) {
            const wp::MergeField m = wp::mergeFieldOf(f);
            // Qt joins neighbouring characters of equal format into one fragment. A field takes
            // one character, so the fragment's length is the number of equal fields in a row, and
            // each is written out.
            for (int i = 0; i < fr.length(); ++i)
                line += QString(" <field %1 '%2'>").arg(m.number).arg(QString(m.name).replace('\t', "\\t")) + charDump(f, doc);
        } else if (f.isImageFormat()) {
            const QTextImageFormat img = f.toImageFormat();
            // Equal pictures side by side share a fragment too. An embedded picture is written
            // without its internal name, so the dump does not depend on how it was named.
            for (int i = 0; i < fr.length(); ++i)
                line += QString(" <img %1 %2x%3>").arg(wp::isEmbeddedPictureName(img.name()) ? QString("embedded") : img.name())
                        .arg(num(img.width())).arg(num(img.height()));
        } else {
            QString t = fr.text();
            // Tabs and line breaks inside the paragraph are escaped to stay visible and to keep
            // the paragraph on one line.
            t.replace('\t', "\\t").replace(QChar::LineSeparator, "\\n");
            line += " \"" + t + "\"" + charDump(f, doc);
        }
    }
    out << line;
}

void frameDump(QTextFrame *frame, const QTextDocument &doc, QStringList &out, const QString &indent)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *t = qobject_cast<QTextTable *>(child)) {
                // The border is reduced to 1 or 0, so its width does not matter in a comparison.
                out << indent + QString("T[%1x%2 border=%3]").arg(t->rows()).arg(t->columns()).arg(t->format().border() > 0);
                for (int r = 0; r < t->rows(); ++r)
                    for (int c = 0; c < t->columns(); ++c) {
                        out << indent + QString(" cell %1,%2").arg(r).arg(c);
                        // For a cell that spans several places, cellAt returns the same cell at
                        // each of them, so its text appears once for every place covered.
                        const QTextTableCell cell = t->cellAt(r, c);
                        for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                            if (ci.currentBlock().isValid())
                                blockDump(ci.currentBlock(), doc, out, indent + "  ");
                    }
            } else {
                out << indent + "F[";
                frameDump(child, doc, out, indent + "  ");
                out << indent + "]";
            }
        } else {
            blockDump(it.currentBlock(), doc, out, indent);
        }
    }
}

} // namespace

QString dumpDocument(const QTextDocument &doc)
{
    QStringList out;
    frameDump(doc.rootFrame(), doc, out, QString());
    return out.join('\n');
}

} // namespace wptest
