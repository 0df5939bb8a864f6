/*
 * Reads the texts back out of a page's item list and draws that list on any painter. Positions
 * stay in inches until paintPage multiplies them by the device's resolution, so one page serves
 * devices of different resolutions. writePdf sets up a margin-free PDF page of the document's
 * paper size and calls paintPage for each page in turn, leaving out the preview-only items.
 */
#include "platform/report/document.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/os/programname.h"

namespace report {

QList<TextItem> Page::texts() const
{
    QList<TextItem> out;
    for (const Item &item : items)
        if (const TextItem *t = item.text())
            out << *t;
    return out;
}

// The map's ascending keys give the top-to-bottom order. Baselines at 1.2341 and 1.2344 inches
// both round to 1234 and join one line. Preview-only items and empty texts are left out.
QStringList Page::lines() const
{
    // Group by baseline (to a thousandth of an inch) so that cells of one printed line join.
    std::map<long, QList<const TextItem *>> rows;
    // Iterates by reference because the rows keep pointers into the items; a copied item would
    // leave them dangling.
    for (const Item &item : items)
        if (const TextItem *t = item.text())
            if (!item.screenOnly && !t->text.isEmpty())
                rows[std::lround(t->pos.y() * 1000)] << t;
    QStringList out;
    for (auto &[y, row] : rows) {
        // A stable sort keeps texts that start at the same x in their item order.
        std::stable_sort(row.begin(), row.end(),
                         [](const TextItem *a, const TextItem *b) { return a->pos.x() < b->pos.x(); });
        QStringList parts;
        for (const TextItem *t : row)
            parts << t->text;
        out << parts.join(QLatin1Char(' '));
    }
    return out;
}

// Unlike lines(), this also sees preview-only items. The pointer leads into the page's own list
// and holds only until that list changes. An empty search text with `partial` matches the first
// text item.
const TextItem *Page::find(const QString &text, bool partial) const
{
    for (const Item &item : items)
        if (const TextItem *t = item.text())
            if (partial ? t->text.contains(text) : t->text == text)
                return t;
    return nullptr;
}

namespace {

QPointF toDevice(const QPointF &p, double dpiX, double dpiY)
{
    return {p.x() * dpiX, p.y() * dpiY};
}

QRectF toDevice(const QRectF &r, double dpiX, double dpiY)
{
    return {r.x() * dpiX, r.y() * dpiY, r.width() * dpiX, r.height() * dpiY};
}

} // namespace

void paintPage(QPainter &painter, const Page &page, double dpiX, double dpiY, bool screen)
{
    for (const Item &item : page.items) {
        if (item.screenOnly && !screen)
            continue;
        // Saved and restored around each item so that one item's clip, pen, render hint or scaling
        // doesn't reach the next.
        painter.save();
        if (const TextItem *t = item.text()) {
            // The font is set in points, which the painter converts by its device's own resolution
            // and not by dpiX. The two have to agree for text to keep its measured width.
            painter.setFont(toQFont(t->font));
            painter.setPen(t->font.color);
            if (!t->clip.isEmpty())
                painter.setClipRect(toDevice(t->clip, dpiX, dpiY));
            painter.drawText(toDevice(t->pos, dpiX, dpiY), t->text);
        } else if (const LineItem *l = item.line()) {
            QPen pen(l->color);
            // At least one pixel wide: 0.01 inch is 7.2 pixels at 720 dpi, but would be only 0.72
            // at 72 dpi.
            pen.setWidthF(std::max(1.0, l->width * dpiX));
            painter.setPen(pen);
            painter.drawLine(toDevice(l->from, dpiX, dpiY), toDevice(l->to, dpiX, dpiY));
        } else if (const RectItem *r = item.rect()) {
            const QRectF box = toDevice(r->rect, dpiX, dpiY);
            if (r->fill.isValid())
                painter.fillRect(box, r->fill);
            if (r->borders != NoBorder) {
                QPen pen(r->penColor);
                pen.setWidthF(std::max(1.0, r->penWidth * dpiX));
                painter.setPen(pen);
                if (r->borders & BorderLeft)
                    painter.drawLine(box.topLeft(), box.bottomLeft());
                if (r->borders & BorderTop)
                    painter.drawLine(box.topLeft(), box.topRight());
                if (r->borders & BorderRight)
                    painter.drawLine(box.topRight(), box.bottomRight());
                if (r->borders & BorderBottom)
                    painter.drawLine(box.bottomLeft(), box.bottomRight());
            }
        } else if (const auto *img = std::get_if<ImageItem>(&item.data)) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(toDevice(img->rect, dpiX, dpiY), img->image);
        } else if (const auto *pic = std::get_if<PictureItem>(&item.data)) {
            const QRectF target = toDevice(pic->rect, dpiX, dpiY);
            const QRectF source = pic->source;
            if (source.width() > 0 && source.height() > 0) {
                // These transforms act on the picture's coordinates in reverse order: the source's
                // top-left corner moves to zero, the size is stretched to the target, and the
                // result moves to the target's place. A source 200 wide in a target 2160 wide is
                // enlarged 10.8 times.
                painter.translate(target.topLeft());
                painter.scale(target.width() / source.width(), target.height() / source.height());
                painter.translate(-source.topLeft());
                // A picture plays itself back enlarged by the device's resolution over the one it
                // was recorded at; the page has placed it in inches already, so that enlargement
                // is taken back out (else a chart printed at 600 dpi runs far off the page).
                if (const QPaintDevice *device = painter.device(); device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
                    painter.scale(double(pic->picture.logicalDpiX()) / device->logicalDpiX(),
                                  double(pic->picture.logicalDpiY()) / device->logicalDpiY());
                // For a picture recorded at 96 dpi and played back at 720 dpi, the factor just
                // applied is 96/720, or about 0.133.
                painter.drawPicture(QPointF(0, 0), pic->picture);
            }
        }
        painter.restore();
    }
}

bool writePdf(const Document &document, QIODevice *device, const std::function<bool(int)> &beforePage)
{
    QPdfWriter writer(device);
    writer.setResolution(kPdfDpi);
    writer.setTitle(document.title);
    writer.setCreator(os::programName());
    const QSizeF paper = document.paperSize;
    const bool landscape = paper.width() > paper.height();
    // The page size is given upright and the layout's orientation turns it: paper of 11 by 8.5
    // inches becomes 8.5 by 11 plus Landscape. Square paper counts as portrait.
    const QSizeF portrait = landscape ? paper.transposed() : paper;
    writer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Inch), landscape ? QPageLayout::Landscape
                                                                                     : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < document.pageCount(); ++i) {
        // A refusal stops before this page is painted, but what the writer has already sent to the
        // device is not taken back.
        if (beforePage && !beforePage(i + 1)) {
            painter.end();
            return false;
        }
        // The painter starts on a first page of its own, so a break is needed only from the second
        // page on.
        if (i > 0)
            writer.newPage();
        paintPage(painter, document.pages.at(i), kPdfDpi, kPdfDpi, false);
    }
    // An empty report still makes a valid file of one blank page.
    return painter.end();
}

} // namespace report
