#pragma once

// The page a report is printed on, seen from the report's code: a cursor in inches, fonts,
// tab stops, rules, boxes, pictures and charts, page breaks with header and footer callbacks.
//
// Positions are inches from the paper's top-left corner. `yPos()` is the baseline of the
// current line; `newLine()` moves it down by the line height of the current font. A page starts
// with its first baseline one ascent below the top margin, so that text printed before any
// `newLine()` sits inside the margin; choosing another font before anything is printed on a page
// moves that first baseline to suit the new font.
//
// A `Report` is made by a `PrintJob` (printjob.h), which decides where the pages go.

#include <functional>
#include <map>
#include <memory>

#include <QList>
#include <QString>

#include "platform/report/document.h"
#include "platform/report/fonts.h"
#include "platform/report/status.h"

class QChart;
class QImage;

namespace report {

enum class Align { Left, Center, Right };

// Thrown out of the report's code when the user cancelled; the print job catches it.
struct Cancelled
{
};

struct TabStop
{
    double pos = 0;              // left edge of the column (inches from the paper's left edge)
    Align align = Align::Left;
    double width = 0;            // 0: the text aligns on `pos` and is never cut
    double margin = 0;           // kept free inside each side of the column
    int borders = NoBorder;      // lines drawn around the cell (Border flags)
    QColor shade;                // cell background; invalid: none
    bool cut = true;             // cut a text that does not fit the width less both margins
};

// Where the produced output goes; the print job chooses it. Pages or HTML.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void beginPage(int number) = 0;
    virtual void endPage() = 0;
    // A drawn item (text, rule, box, picture).
    virtual void add(Item item) = 0;
    // Text printed into a tab stop (`tab` set) or at a position on the current line; the text
    // item has already been added through `add` when the sink draws positioned items.
    virtual void cell(const TextItem &text, const TabStop *tab, Align align) { Q_UNUSED(text); Q_UNUSED(tab); Q_UNUSED(align); }
    virtual void lineBreak() {}
    virtual void raw(const QString &text) { Q_UNUSED(text); }
    // Whether positioned items are wanted (pages) or only cells (HTML).
    virtual bool drawsItems() const { return true; }
};

struct PageSetup
{
    QSizeF paperSize {8.5, 11};     // inches, in the page's orientation
    QRectF printableArea;           // inches from the paper's corner; empty: the whole paper
    double dpiX = 600;              // pixels per inch of the output device
    double dpiY = 600;
    double leftMargin = 0.5;
    double topMargin = 0.5;
    double rightMargin = 0.5;
    double bottomMargin = 0.5;
};

class Report
{
public:
    Report(const PageSetup &setup, Sink &sink, StatusObserver &status);
    ~Report();

    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // --- page ---------------------------------------------------------------------------
    double pageWidth() const { return m_setup.paperSize.width(); }
    double pageHeight() const { return m_setup.paperSize.height(); }
    double leftMargin() const { return m_setup.leftMargin; }
    double topMargin() const { return m_setup.topMargin; }
    double rightMargin() const { return m_setup.rightMargin; }
    double bottomMargin() const { return m_setup.bottomMargin; }
    void setMargins(double left, double top, double right, double bottom);
    void setLeftMargin(double inches) { m_setup.leftMargin = inches; }
    void setTopMargin(double inches) { m_setup.topMargin = inches; }
    void setRightMargin(double inches) { m_setup.rightMargin = inches; }
    void setBottomMargin(double inches) { m_setup.bottomMargin = inches; }
    double marginRight() const { return pageWidth() - rightMargin(); }   // x of the right margin
    double marginBottom() const { return pageHeight() - bottomMargin(); } // y of the bottom margin
    QRectF printableArea() const;

    // Device pixels, for layouts given in printer pixels (measured from the printable area's
    // top-left corner, as a printer canvas counts them).
    double dpiX() const { return m_setup.dpiX; }
    double dpiY() const { return m_setup.dpiY; }
    int pageWidthPx() const;      // the printable area in pixels
    int pageHeightPx() const;
    double xFromPx(double px) const { return printableArea().x() + px / dpiX(); }
    double yFromPx(double px) const { return printableArea().y() + px / dpiY(); }

    int pageNumber() const { return m_page; }
    bool isHtml() const { return !m_sink.drawsItems(); }

    // Header and footer, run for every page: the header when the page starts, the footer before
    // it ends (also for the last page). Neither breaks pages while it prints. A header set while
    // nothing is printed yet on the current page prints on it at once.
    void setPageHeader(std::function<void(Report &)> header);
    void setPageFooter(std::function<void(Report &)> footer) { m_footer = std::move(footer); }
    // An extra header run after the page header on every new page while it is set (a section
    // heading that repeats); returns an id for removing it.
    int addContinuationHeader(std::function<void(Report &)> header);
    void removeContinuationHeader(int id);

    // Ends the current page (footer) and starts the next (header). Asks the status observer
    // whether to cancel first.
    void newPage();
    // When fewer than `lines` lines of the current font are left, a new page; true when it
    // started one.
    bool ensureLines(int lines);
    // Lines of the current font left on the page, the current line included.
    int linesLeft() const;
    // Lines of the current font between the top and bottom margins.
    int linesPerPage() const;
    // Whether `newLine()` starts a new page by itself when the next line would cross the bottom
    // margin (on by default; off for footers that run into the margin).
    void setAutoPageBreak(bool on) { m_autoBreak = on; }
    bool autoPageBreak() const { return m_autoBreak; }

    // --- fonts --------------------------------------------------------------------------
    // Name and size; bold, italic, underline and strike-out go off and the colour to black.
    void setFont(const QString &name, double size);
    void setFontSize(double size);
    void setFontName(const QString &name);
    // The whole font.
    void setFontSpec(const FontSpec &spec);
    const FontSpec &font() const { return m_font; }
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikeOut(bool on);
    void setColor(const QColor &color);
    void saveFont(int slot);
    bool restoreFont(int slot);      // false when nothing is saved there
    const TextMetrics &metrics() const { return *m_metrics; }
    double lineHeight() const { return m_metrics->lineSpacing(); }
    double textWidth(const QString &text) const { return m_metrics->width(text); }
    QString fitText(const QString &text, double width) const { return m_metrics->fit(text, width); }

    // --- cursor -------------------------------------------------------------------------
    double xPos() const { return m_x; }
    double yPos() const { return m_y; }
    void setXPos(double x) { m_x = x; }
    void setYPos(double y);
    void gotoXY(double x, double y);
    double lineTop() const { return m_y - m_metrics->ascent(); }
    double lineBottom() const { return lineTop() + lineHeight(); }
    // The first line of the page (at the top margin) and the left margin.
    void home();
    void newLine();
    void newLines(int count);
    // Back to the left margin and the first tab stop, on the same line.
    void carriageReturn();

    // --- tabs ---------------------------------------------------------------------------
    void clearTabs();                       // the current tab stops
    void clearAllTabs();                    // and every saved tab set
    void setTab(const TabStop &tab);
    void setTab(double pos, Align align, double width = 0, double margin = 0, int borders = NoBorder,
                const QColor &shade = {});
    const QList<TabStop> &tabs() const { return m_tabs; }
    void saveTabs(int slot);
    bool restoreTabs(int slot);             // false when nothing is saved there
    // Prints `text` into the next tab stop (an empty text leaves the column blank and moves on).
    void printTab(const QString &text);
    void tab() { printTab(QString()); }
    // Prints a text whose tab characters each move to the next tab stop; the text before the
    // first tab character prints at the current position.
    void printTabbed(const QString &text);
    int tabIndex() const { return m_tabIndex; }
    // The tab stop's text area (its box less both margins).
    static double tabInnerLeft(const TabStop &tab) { return tab.pos + tab.margin; }
    static double tabInnerWidth(const TabStop &tab) { return std::max(0.0, tab.width - 2 * tab.margin); }

    // --- text on the current line -------------------------------------------------------
    void print(const QString &text);                       // at xPos, which moves past it
    void printLeft(const QString &text, double x);
    void printCenter(const QString &text, double x);
    void printRight(const QString &text, double x);
    void printAligned(const QString &text, double x, Align align);
    // Aligned inside [left, left + width]; cut to the width when `cut`.
    void printInBox(const QString &text, double left, double width, Align align, bool cut = true);
    // Text anywhere: `x` per `align`, `top` the top of the text; clipped to `clip` unless empty.
    void textAt(const QString &text, double x, double top, Align align = Align::Left, const QRectF &clip = {});

    // --- drawing ------------------------------------------------------------------------
    void setPenWidth(double inches) { m_penWidth = inches; }
    double penWidth() const { return m_penWidth; }
    void setPenColor(const QColor &color) { m_penColor = color; }
    void line(double x1, double y1, double x2, double y2);
    void rule(double x1, double x2, double y) { line(x1, y, x2, y); }
    void doubleRule(double x1, double x2, double y, double gap = 0.03);
    void box(const QRectF &rect, int borders = BorderAll, const QColor &fill = {});
    // An outline shown in the preview and never printed (label cells).
    void previewBox(const QRectF &rect);
    void image(const QRectF &rect, const QImage &image);
    void picture(const QRectF &rect, const QPicture &picture, bool screenOnly = false);
    // Draws the chart into `rect` (inches) as vectors.
    void chart(const QRectF &rect, QChart *chart);
    // Text that goes unchanged into an HTML output; ignored on pages.
    void raw(const QString &html);

    // --- status and cancel ----------------------------------------------------------------
    StatusObserver &status() { return *m_status; }
    // Lets the user interface work and stops the report (throws Cancelled) when the user
    // cancelled. Call it between rows.
    void checkCancelled();

    // Used by the print job.
    void begin();
    void finish();
    bool started() const { return m_page > 0; }

private:
    PageSetup m_setup;
    Sink &m_sink;
    StatusObserver *m_status;
    FontSpec m_font;
    const TextMetrics *m_metrics = nullptr;   // shared, cached per font
    std::map<int, FontSpec> m_savedFonts;
    QList<TabStop> m_tabs;
    std::map<int, QList<TabStop>> m_savedTabs;
    int m_tabIndex = 0;
    double m_x = 0;
    double m_y = 0;
    bool m_atHome = false;          // nothing printed or moved on this page yet
    bool m_inFurniture = false;     // header or footer running
    bool m_autoBreak = true;
    int m_page = 0;
    double m_penWidth = 0.01;
    QColor m_penColor = Qt::black;
    std::function<void(Report &)> m_header;
    std::function<void(Report &)> m_footer;
    std::map<int, std::function<void(Report &)>> m_continuation;
    int m_nextContinuation = 1;
    QString m_generatingText;

    void applyFont(const FontSpec &spec);
    void startPage();
    void endPage();
    void touch() { m_atHome = false; }
    // `width` < 0: measured here.
    TextItem makeText(const QString &text, double left, double baseline, const QRectF &clip = {}, double width = -1) const;
    void emitText(const TextItem &item, const TabStop *tab, Align align);
    friend class PrintJob;
};

} // namespace report
