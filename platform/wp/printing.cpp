/*
 * Prints documents to a printer or into a PDF, laying them out at one fixed resolution so that
 * page breaks do not depend on the output device. A job works on a copy from printCopy, in which
 * fields have become text and hidden text is gone; paginate gives the copy its page size and
 * margins, and paintPage scales a page to the output. The page functions expect such a paginated
 * document. printDocument and printToPdf do a whole job in one call, while DocumentPrintJob runs
 * several documents into one job until end.
 */
#include "platform/wp/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"

namespace wp {

namespace {

// Answers questions about its measurements and nothing else: without a paint engine it cannot be
// painted on. A layout that has it as paint device measures its fonts at LayoutDpi.
class FixedDpiDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return int(LayoutDpi);
        case PdmWidth:
        case PdmHeight:
            return 10000;
        // Fits the size in pixels: 10000 / 96 * 25.4 is about 2646 mm.
        case PdmWidthMM:
        case PdmHeightMM:
            return 2646;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        // Qt expects the pixel ratio times its fixed scale factor here; with a ratio of 1 that is
        // the factor itself.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

double pageHeightPx(const QTextDocument &doc)
{
    return doc.pageSize().height();
}

} // namespace

// Layouts keep just the pointer, so the device is static and outlives the documents that use it.
QPaintDevice *layoutDevice()
{
    static FixedDpiDevice device;
    return &device;
}

// The page size is the full sheet and the margins sit on the root frame, which Qt applies to every
// page. Page n therefore starts at n times the page height, and paintPage and pageOfPosition build
// on that.
void paginate(QTextDocument &doc, const PageSetup &setup)
{
    const PageSetup s = setup.sanitized();
    doc.documentLayout()->setPaintDevice(layoutDevice());
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setLeftMargin(twipsToLayout(s.leftMargin));
    root.setRightMargin(twipsToLayout(s.rightMargin));
    root.setTopMargin(twipsToLayout(s.topMargin));
    root.setBottomMargin(twipsToLayout(s.bottomMargin));
    root.setPadding(0);
    root.setBorder(0);
    doc.rootFrame()->setFrameFormat(root);
    doc.setPageSize(QSizeF(twipsToLayout(s.paperWidth), twipsToLayout(s.paperHeight)));
}

std::unique_ptr<QTextDocument> printCopy(const QTextDocument &doc)
{
    std::unique_ptr<QTextDocument> copy = copyDocument(doc);
    copy->setUndoRedoEnabled(false);
    const QTextDocument &source = doc;
    // The text is asked of the source, whose handler holds the names-or-values state, so the print
    // shows what the fields show there. Fields are replaced before hidden text is sought: the new
    // text keeps the field's formatting, so a hidden field is removed as well.
    replaceMergeFields(*copy, [&source](const MergeField &f) { return shownFieldText(source, f); });
    // Collected first, because removing text would upset the walk through the fragments. Removal
    // then runs from the end: with hidden text at 5 and 20, taking out 20 first leaves 5 where it
    // was.
    QList<std::pair<int, int>> hidden;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (isHidden(it.fragment().charFormat()))
                hidden.append({it.fragment().position(), it.fragment().length()});
    QTextCursor cursor(copy.get());
    for (auto it = hidden.crbegin(); it != hidden.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    paginate(*copy, pageSetup(doc));
    return copy;
}

int pageCount(const QTextDocument &paginated)
{
    return std::max(1, paginated.pageCount());
}

// Counts pages from 1 and goes by the middle of the text line: at a page height of 1056, y = 1500
// gives int(1.42) + 1 = 2. A position outside the text is moved to its nearest block, and without
// a valid line the top of the block decides.
int pageOfPosition(const QTextDocument &paginated, int position)
{
    const double height = pageHeightPx(paginated);
    if (height <= 0)
        return 1;
    const QTextBlock block = paginated.findBlock(std::clamp(position, 0, std::max(0, paginated.characterCount() - 1)));
    if (!block.isValid())
        return 1;
    const QRectF rect = paginated.documentLayout()->blockBoundingRect(block);
    double y = rect.top();
    if (const QTextLayout *layout = block.layout()) {
        const QTextLine line = layout->lineForTextPosition(position - block.position());
        if (line.isValid())
            y += line.y() + line.height() / 2;
    }
    return std::max(1, int(y / height) + 1);
}

// "2, 5-7" gives {2,2} and {5,7}, in the order typed and with repeats kept. One bad part, such as
// "7-5" or a page 0, refuses the whole list, and so does an empty text; to print all pages, pass
// an empty list to the print functions instead. Six digits at most keep the numbers within int.
std::optional<PageRanges> parsePageList(const QString &text)
{
    static const QRegularExpression item(QStringLiteral("^\\s*(\\d{1,6})\\s*(?:-\\s*(\\d{1,6})\\s*)?$"));
    PageRanges out;
    const QStringList parts = text.split(u',');
    for (const QString &part : parts) {
        const auto m = item.match(part);
        if (!m.hasMatch())
            return std::nullopt;
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        if (from < 1 || to < from)
            return std::nullopt;
        out.append({from, to});
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// Works in the coordinates of the whole document and draws the boxes that touch `clip`. A box that
// runs over a page end is drawn for both pages, and the painter's own clipping cuts it.
void drawParagraphBorders(QPainter &painter, const QTextDocument &doc, const QRectF &clip)
{
    // Consecutive paragraphs with one border share one box.
    std::optional<ParagraphBorder> current;
    QRectF box;
    auto flush = [&] {
        if (current && box.intersects(clip)) {
            QPen pen(current->color);
            pen.setWidthF(std::max(0.5, twipsToLayout(current->widthTwips)));
            painter.save();
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(-2, -1, 2, 1));
            painter.restore();
        }
        current.reset();
    };
    const QTextFrame *lastFrame = nullptr;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const std::optional<ParagraphBorder> border = paragraphBorder(block.blockFormat());
        const QTextFrame *frame = QTextCursor(block).currentFrame();
        const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
        // A change of frame also ends the box, so equal borders inside and outside a table are not
        // joined.
        if (border && current && *border == *current && frame == lastFrame) {
            box = box.united(rect);
        } else {
            flush();
            if (border) {
                current = border;
                box = rect;
            }
        }
        lastFrame = frame;
    }
    // No paragraph follows to close the last box.
    flush();
}

// `page` counts from 0. The scale comes first, so the shift is in layout units: at a height of
// 1056, page 2 moves up by 2112, and at 300 dpi over a layout of 96 everything grows by 3.125.
void paintPage(QPainter &painter, QTextDocument &paginated, int page, double dpi)
{
    const QSizeF pageSize = paginated.pageSize();
    const double scale = dpi / LayoutDpi;
    painter.save();
    painter.scale(scale, scale);
    painter.translate(0, -page * pageSize.height());
    const QRectF clip(0, page * pageSize.height(), pageSize.width(), pageSize.height());
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    // Text without a colour of its own takes this one; the palette of a dark desktop could
    // otherwise print it light.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    paginated.documentLayout()->draw(&painter, ctx);
    drawParagraphBorders(painter, paginated, clip);
    painter.restore();

    if (pageSetup(paginated).pageNumbersInFooter) {
        const PageSetup s = pageSetup(paginated).sanitized();
        painter.save();
        painter.scale(scale, scale);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(10);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double bottom = twipsToLayout(s.paperHeight);
        // Outside the shifted state above, so the origin is the sheet's corner again. The strip is
        // the bottom margin, from the same sanitized setup that paginate uses, so the number stays
        // clear of the text.
        const QRectF footer(0, bottom - twipsToLayout(s.bottomMargin), twipsToLayout(s.paperWidth), twipsToLayout(s.bottomMargin));
        painter.drawText(footer, Qt::AlignCenter, QString::number(page + 1));
        painter.restore();
    }
}

namespace {

// Ranges count from 1 and are cut at the last page: of three pages, 2-5 prints 2 and 3. Copies
// come out as whole sets, 1 2 1 2 and not 1 1 2 2. False means that painting could not begin on
// the device.
bool printPages(QTextDocument &copy, QPagedPaintDevice &device, double dpi, const PrintOptions &options)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int count = pageCount(copy);
    QList<int> pages;
    if (options.pages.isEmpty()) {
        for (int p = 0; p < count; ++p)
            pages.append(p);
    } else {
        for (const auto &[from, to] : options.pages)
            for (int p = from; p <= std::min(to, count); ++p)
                pages.append(p - 1);
    }
    bool first = true;
    for (int copyNo = 0; copyNo < std::max(1, options.copies); ++copyNo) {
        for (int p : pages) {
            // Beginning to paint opens the first page, so a break goes before every page but that
            // one.
            if (!first)
                device.newPage();
            first = false;
            paintPage(painter, copy, p, dpi);
        }
    }
    painter.end();
    return true;
}

// QPageSize takes the upright size and the orientation turns it, so a sheet of 11 x 8.5 goes in as
// 8.5 x 11 with Landscape. The margins are zero because the laid-out page already contains them.
QPageLayout pageLayoutOf(const PageSetup &s)
{
    const PageSetup p = s.sanitized();
    const bool landscape = p.landscape();
    const QSizeF portrait(std::min(p.paperWidth, p.paperHeight) / double(TwipsPerInch),
                          std::max(p.paperWidth, p.paperHeight) / double(TwipsPerInch));
    return QPageLayout(QPageSize(portrait, QPageSize::Inch), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

bool printDocument(const QTextDocument &doc, QPrinter &printer, const PrintOptions &options, QString *error)
{
    std::unique_ptr<QTextDocument> copy = printCopy(doc);
    // Puts the origin at the paper's edge, where the laid-out page begins. The page layout must be
    // set before painting starts to hold for the first page.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(pageSetup(doc)));
    if (!options.title.isEmpty())
        printer.setDocName(options.title);
    // Copies are printed here, page after page, so every kind of printer gives the same result.
    printer.setCopyCount(1);
    if (!printPages(*copy, printer, printer.resolution(), options)) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    return true;
}

// The printer is not opened until the first add, and it must outlive the job.
DocumentPrintJob::DocumentPrintJob(QPrinter &printer, const QString &title) : m_printer(printer)
{
    m_printer.setFullPage(true);
    m_printer.setCopyCount(1);
    if (!title.isEmpty())
        m_printer.setDocName(title);
}

DocumentPrintJob::~DocumentPrintJob()
{
    end();
}

// Documents follow one another in one print job, each with its own paper. The first layout has to
// be set before the painter begins, the later ones before the page break. m_pages runs on across
// documents, so a break also separates the last page of one from the first of the next.
bool DocumentPrintJob::add(const QTextDocument &doc, int copies)
{
    std::unique_ptr<QTextDocument> copy = printCopy(doc);
    const QPageLayout layout = pageLayoutOf(pageSetup(doc));
    if (!m_painter) {
        m_printer.setPageLayout(layout);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(&m_printer)) {
            // Without this reset, a later add would take the failed painter for a running one.
            m_painter.reset();
            return false;
        }
    } else {
        // Takes effect with the next page.
        m_printer.setPageLayout(layout);
    }
    const int count = pageCount(*copy);
    for (int c = 0; c < std::max(1, copies); ++c) {
        for (int p = 0; p < count; ++p) {
            if (m_pages > 0)
                m_printer.newPage();
            paintPage(*m_painter, *copy, p, m_printer.resolution());
            ++m_pages;
        }
    }
    return true;
}

// Ending the painter finishes the job. A second call finds no painter and does nothing, so the
// destructor can call it after the owner has.
void DocumentPrintJob::end()
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

bool printToPdf(const QTextDocument &doc, const QString &path, const PrintOptions &options, QString *error)
{
    std::unique_ptr<QTextDocument> copy = printCopy(doc);
    QPdfWriter writer(path);
    // Sets how finely the output is drawn, not where pages break; that was settled at LayoutDpi in
    // printCopy.
    writer.setResolution(300);
    writer.setPageLayout(pageLayoutOf(pageSetup(doc)));
    if (!options.title.isEmpty())
        writer.setTitle(options.title);
    if (!printPages(*copy, writer, writer.resolution(), options)) {
        if (error)
            *error = QStringLiteral("The file could not be written: ") + path;
        return false;
    }
    return true;
}

namespace {
// A static inside the function exists from the first call on, whichever caller comes first. It
// stays empty until a chooser is set.
PrinterChooser &installedChooser()
{
    static PrinterChooser chooser;
    return chooser;
}
} // namespace

// Setting an empty function brings the print dialog back.
void setPrinterChooser(PrinterChooser chooser)
{
    installedChooser() = std::move(chooser);
}

// An installed chooser takes the place of the dialog, and its answer is passed on as it is.
// Otherwise false means that the dialog was cancelled.
bool choosePrinter(QPrinter &printer, QWidget *parent)
{
    if (installedChooser())
        return installedChooser()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace wp
