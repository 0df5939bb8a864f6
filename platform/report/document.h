#pragma once

// A report as a list of pages, each a list of drawing items positioned in inches from the
// paper's top-left corner. Reports are produced into this list first and only then sent to the
// preview, the printer or a PDF file: a cancelled report therefore leaves nothing behind, and
// tests read the pages directly.

#include <functional>
#include <variant>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "platform/report/fonts.h"

class QIODevice;
class QPainter;

namespace report {

struct TextItem
{
    QString text;
    FontSpec font;
    QPointF pos;           // left end of the baseline
    double width = 0;      // measured width
    double ascent = 0;
    double descent = 0;
    QRectF clip;           // empty: not clipped

    double left() const { return pos.x(); }
    double right() const { return pos.x() + width; }
    double top() const { return pos.y() - ascent; }
    double baseline() const { return pos.y(); }
};

struct LineItem
{
    QPointF from;
    QPointF to;
    double width = 0.01;   // inches
    QColor color = Qt::black;
};

enum Border { NoBorder = 0, BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };

struct RectItem
{
    QRectF rect;
    QColor fill;           // invalid: not filled
    int borders = NoBorder;
    double penWidth = 0.01;
    QColor penColor = Qt::black;
};

struct ImageItem
{
    QRectF rect;
    QImage image;
};

struct PictureItem
{
    QRectF rect;           // where the picture is drawn, stretched
    QPicture picture;
    QRectF source;         // the picture's own bounding rectangle
};

struct Item
{
    std::variant<TextItem, LineItem, RectItem, ImageItem, PictureItem> data;
    bool screenOnly = false;   // shown in the preview, never printed (label outlines)

    const TextItem *text() const { return std::get_if<TextItem>(&data); }
    const LineItem *line() const { return std::get_if<LineItem>(&data); }
    const RectItem *rect() const { return std::get_if<RectItem>(&data); }
};

struct Page
{
    QList<Item> items;

    QList<TextItem> texts() const;
    // The texts of the page in reading order (top to bottom, then left to right), one string
    // per baseline, the pieces of one baseline joined by a blank.
    QStringList lines() const;
    // The first text item equal to `text` (or containing it when `partial`); nullptr when none.
    const TextItem *find(const QString &text, bool partial = false) const;
    bool contains(const QString &text) const { return find(text, true) != nullptr; }
};

struct Document
{
    QString title;
    QSizeF paperSize {8.5, 11};      // inches, in the page's orientation
    QRectF printableArea;            // inches; the whole paper for PDF and preview
    QList<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

// Paints one page. `dpiX`/`dpiY` are the device's pixels per inch; the painter's origin is the
// paper's top-left corner. `screen` also paints the preview-only items.
void paintPage(QPainter &painter, const Page &page, double dpiX, double dpiY, bool screen);

// Writes the document as PDF into `device`. `beforePage` is called with each page number
// (from 1) before it is written; returning false stops and returns false.
bool writePdf(const Document &document, QIODevice *device, const std::function<bool(int)> &beforePage = {});

// The PDF resolution: the reference resolution of the metrics, so that text is drawn at exactly
// the size it was measured at.
constexpr int kPdfDpi = TextMetrics::referenceDpi;

} // namespace report
