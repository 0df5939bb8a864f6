/*
 * Lays out a report as positioned items, in inches from the paper's corner, and hands them to a
 * sink. A cursor holds the x position and the baseline of the current line; the print methods
 * place text there or at a tab stop and move it on, and newLine() starts the next page when the
 * new line no longer fits. Each page runs header, continuation headers, body and footer, with a
 * flag that keeps header and footer from breaking the page. Cancelling is noticed at page breaks
 * and in checkCancelled(), which throws `Cancelled` through the caller's code.
 */
#include "platform/report/report.h"

#include <cmath>

#include <QApplication>
#include <QChart>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QPainter>
#include <QPicture>

namespace report {

namespace {
// Absorbs rounding in the line counts: 0.6 / 0.2 comes out just below 3 in floating point and
// would be floored to 2 without it.
constexpr double kEps = 1e-6;

// Metrics objects are costly to make; reports switch between a handful of fonts.
const TextMetrics &cachedMetrics(const FontSpec &spec)
{
    // Never destroyed: font metrics must not outlive the application's font database at exit.
    static auto &cache = *new std::map<QString, std::unique_ptr<TextMetrics>>;
    // Holds only what affects measuring, so Arial 10 bold gives "arial|10|b-" whatever its color
    // or underline.
    const QString key = spec.name.toLower() + QLatin1Char('|') + QString::number(spec.size) + QLatin1Char('|')
                        + QLatin1Char(spec.bold ? 'b' : '-') + QLatin1Char(spec.italic ? 'i' : '-');
    auto it = cache.find(key);
    if (it == cache.end()) {
        FontSpec plain;
        plain.name = spec.name;
        plain.size = spec.size;
        plain.bold = spec.bold;
        plain.italic = spec.italic;
        it = cache.emplace(key, std::make_unique<TextMetrics>(plain)).first;
    }
    // The object sits behind a unique_ptr that is never erased, so the pointer a Report keeps in
    // m_metrics stays valid as the cache grows.
    return *it->second;
}
} // namespace

Report::Report(const PageSetup &setup, Sink &sink, StatusObserver &status)
    : m_setup(setup), m_sink(sink), m_status(&status)
{
    m_metrics = &cachedMetrics(m_font);
    m_x = m_setup.leftMargin;
    // The cursor's y is a baseline, so the first line's top touches the margin only after adding
    // the ascent.
    m_y = m_setup.topMargin + m_metrics->ascent();
    m_generatingText = QStringLiteral("Generating page %p");
}

Report::~Report() = default;

// The cursor stays where it is; home() places it again when the next page starts.
void Report::setMargins(double left, double top, double right, double bottom)
{
    m_setup.leftMargin = left;
    m_setup.topMargin = top;
    m_setup.rightMargin = right;
    m_setup.bottomMargin = bottom;
}

QRectF Report::printableArea() const
{
    if (m_setup.printableArea.isEmpty())
        return QRectF(QPointF(0, 0), m_setup.paperSize);
    return m_setup.printableArea;
}

int Report::pageWidthPx() const
{
    // The fraction is cut off, not rounded, so the result never exceeds the printable width.
    return int(printableArea().width() * dpiX());
}

int Report::pageHeightPx() const
{
    return int(printableArea().height() * dpiY());
}

void Report::setPageHeader(std::function<void(Report &)> header)
{
    m_header = std::move(header);
    // A header set after the page was begun but before anything was printed still goes on this
    // page; otherwise it first appears on the next one.
    if (m_header && m_page > 0 && m_atHome && !m_inFurniture) {
        m_inFurniture = true;
        // Clears the flag even if the header throws; left set, it would suppress every later page
        // break.
        struct Reset { bool &flag; ~Reset() { flag = false; } } reset {m_inFurniture};
        m_header(*this);
    }
}

int Report::addContinuationHeader(std::function<void(Report &)> header)
{
    const int id = m_nextContinuation++;
    m_continuation.emplace(id, std::move(header));
    return id;
}

void Report::removeContinuationHeader(int id)
{
    m_continuation.erase(id);
}

void Report::begin()
{
    m_page = 0;
    startPage();
}

void Report::finish()
{
    // Without a begun page there is nothing to close, and no footer is printed.
    if (m_page > 0)
        endPage();
}

void Report::startPage()
{
    ++m_page;
    m_sink.beginPage(m_page);
    QString text = m_generatingText;
    m_status->kitStatus(text.replace(QLatin1String("%p"), QString::number(m_page)), m_page);
    // The cursor must be at the top before the headers run, and the body continues from where they
    // leave it. A font they set stays in force too.
    home();
    if (m_header || !m_continuation.empty()) {
        m_inFurniture = true;
        struct Reset { bool &flag; ~Reset() { flag = false; } } reset {m_inFurniture};
        if (m_header)
            m_header(*this);
        // Copies: a continuation header may remove itself while it runs.
        const auto continuation = m_continuation;
        // A header removed by another one during this loop still runs on this page, because the
        // copy holds it.
        for (const auto &[id, header] : continuation)
            header(*this);
    }
}

void Report::endPage()
{
    if (m_footer) {
        m_inFurniture = true;
        struct Reset { bool &flag; ~Reset() { flag = false; } } reset {m_inFurniture};
        m_footer(*this);
    }
    m_sink.endPage();
}

void Report::newPage()
{
    if (m_inFurniture)
        return;   // a header or footer never breaks the page it prints on
    // Tested before the footer, so a cancelled report throws with the old page still open.
    checkCancelled();
    endPage();
    startPage();
}

// Keeps a block of lines together by breaking before it. It breaks at most once, so a block longer
// than a page still runs over; the result tells whether a new page was started.
bool Report::ensureLines(int lines)
{
    if (m_inFurniture || linesLeft() >= lines)
        return false;
    newPage();
    return true;
}

int Report::linesLeft() const
{
    const double room = marginBottom() - lineTop();
    // Counts whole lines from the top of the current one at the present font, and gives 0 once the
    // cursor is past the bottom margin.
    return std::max(0, int(std::floor(room / lineHeight() + kEps)));
}

int Report::linesPerPage() const
{
    const double room = marginBottom() - topMargin();
    return std::max(0, int(std::floor(room / lineHeight() + kEps)));
}

void Report::applyFont(const FontSpec &spec)
{
    m_font = spec;
    m_metrics = &cachedMetrics(spec);
    // While nothing is printed yet, the baseline follows the new font so that the line's top stays
    // at the margin: with a 0.5 margin and the ascent growing from 0.10 to 0.15, y goes from 0.60
    // to 0.65. Later in the page the baseline stays, so fonts mixed on a line share it.
    if (m_atHome)
        m_y = topMargin() + m_metrics->ascent();
}

void Report::setFont(const QString &name, double size)
{
    FontSpec spec;
    spec.name = name;
    spec.size = size;
    applyFont(spec);
}

void Report::setFontSize(double size)
{
    FontSpec spec = m_font;
    spec.size = size;
    applyFont(spec);
}

void Report::setFontName(const QString &name)
{
    FontSpec spec = m_font;
    spec.name = name;
    applyFont(spec);
}

void Report::setFontSpec(const FontSpec &spec)
{
    applyFont(spec);
}

void Report::setBold(bool on)
{
    FontSpec spec = m_font;
    spec.bold = on;
    applyFont(spec);
}

void Report::setItalic(bool on)
{
    FontSpec spec = m_font;
    spec.italic = on;
    applyFont(spec);
}

void Report::setUnderline(bool on)
{
    // Underline, strike-out and color don't change the measurements, so these setters skip
    // applyFont() and its metrics lookup.
    m_font.underline = on;
}

void Report::setStrikeOut(bool on)
{
    m_font.strikeOut = on;
}

void Report::setColor(const QColor &color)
{
    m_font.color = color;
}

void Report::saveFont(int slot)
{
    m_savedFonts[slot] = m_font;
}

bool Report::restoreFont(int slot)
{
    auto it = m_savedFonts.find(slot);
    // An unknown slot leaves the current font alone. A saved one stays stored and can be restored
    // again.
    if (it == m_savedFonts.end())
        return false;
    applyFont(it->second);
    return true;
}

// Takes a baseline, not the top of the line; textAt() is the one that takes a top.
void Report::setYPos(double y)
{
    m_y = y;
    touch();
}

void Report::gotoXY(double x, double y)
{
    m_x = x;
    setYPos(y);
}

void Report::home()
{
    m_x = leftMargin();
    m_y = topMargin() + m_metrics->ascent();
    m_tabIndex = 0;
    m_atHome = true;
}

void Report::newLine()
{
    m_sink.lineBreak();
    // Advances by the height of the font in force now, so a size change just before the call
    // alters the spacing.
    m_y += lineHeight();
    m_x = leftMargin();
    m_tabIndex = 0;
    touch();
    // The check concerns the line just begun, so ending the last line that fits already opens the
    // next page. That break can throw `Cancelled`.
    if (m_autoBreak && !m_inFurniture && lineBottom() > marginBottom() + kEps)
        newPage();
}

void Report::newLines(int count)
{
    for (int i = 0; i < count; ++i)
        newLine();
}

// Returns to the left margin on the same baseline without telling the sink of a line break, so
// further text prints over the same line.
void Report::carriageReturn()
{
    m_x = leftMargin();
    m_tabIndex = 0;
}

void Report::clearTabs()
{
    m_tabs.clear();
    m_tabIndex = 0;
}

void Report::clearAllTabs()
{
    clearTabs();
    m_savedTabs.clear();
}

void Report::setTab(const TabStop &tab)
{
    // Stops are used in the order they were set, not sorted by position.
    m_tabs << tab;
}

void Report::setTab(double pos, Align align, double width, double margin, int borders, const QColor &shade)
{
    TabStop t;
    t.pos = pos;
    t.align = align;
    t.width = width;
    t.margin = margin;
    t.borders = borders;
    t.shade = shade;
    setTab(t);
}

void Report::saveTabs(int slot)
{
    m_savedTabs[slot] = m_tabs;
}

bool Report::restoreTabs(int slot)
{
    auto it = m_savedTabs.find(slot);
    if (it == m_savedTabs.end())
        return false;
    m_tabs = it->second;
    // The next printTab() starts at the first restored stop, even in the middle of a line.
    m_tabIndex = 0;
    return true;
}

TextItem Report::makeText(const QString &text, double left, double baseline, const QRectF &clip, double width) const
{
    TextItem item;
    item.text = text;
    item.font = m_font;
    item.pos = QPointF(left, baseline);
    // A negative width means it is not yet known and is measured here; callers that already
    // measured pass theirs.
    item.width = width >= 0 ? width : m_metrics->width(text);
    item.ascent = m_metrics->ascent();
    item.descent = m_metrics->descent();
    item.clip = clip;
    return item;
}

void Report::emitText(const TextItem &item, const TabStop *tab, Align align)
{
    if (m_sink.drawsItems() && !item.text.isEmpty())
        m_sink.add(Item {item, false});
    // The sink hears of the cell even when the text is empty and no item was added, so an empty
    // column is still reported.
    m_sink.cell(item, tab, align);
    touch();
}

void Report::printTab(const QString &text)
{
    if (m_tabIndex >= m_tabs.size()) {
        // No tab stop left: the text goes on where the cursor is rather than being lost.
        ++m_tabIndex;
        print(text);
        return;
    }
    // The sink receives the address of this local copy, which is valid only during the call.
    const TabStop tab = m_tabs.at(m_tabIndex++);
    // The cell's rectangle goes to the sink ahead of the text, so that a shade added later cannot
    // cover it. A stop without a width has no cell to draw.
    if (m_sink.drawsItems() && (tab.shade.isValid() || tab.borders != NoBorder) && tab.width > 0) {
        RectItem r;
        r.rect = QRectF(tab.pos, lineTop(), tab.width, lineHeight());
        r.fill = tab.shade;
        r.borders = tab.borders;
        r.penWidth = m_penWidth;
        r.penColor = m_penColor;
        m_sink.add(Item {r, false});
    }
    double w = 0;
    // fit() returns the text shortened to the inner width and stores its width in w; uncut text is
    // measured separately below.
    const QString shown = tab.width > 0 && tab.cut ? m_metrics->fit(text, tabInnerWidth(tab), &w) : text;
    if (!(tab.width > 0 && tab.cut))
        w = m_metrics->width(shown);
    double left = tab.pos;
    if (tab.width > 0) {
        switch (tab.align) {
        case Align::Left: left = tabInnerLeft(tab); break;
        case Align::Center: left = tab.pos + tab.width / 2 - w / 2; break;
        // For a stop at 2.0 with width 1.0 and margin 0.05, a text 0.4 wide starts at 2.55.
        // Centering ignores the margin and would start at 2.3.
        case Align::Right: left = tab.pos + tab.width - tab.margin - w; break;
        }
        // The cursor moves to the cell's right edge however short the text is; without a width it
        // moves to the end of the text.
        m_x = tab.pos + tab.width;
    } else {
        switch (tab.align) {
        case Align::Left: left = tab.pos; break;
        case Align::Center: left = tab.pos - w / 2; break;
        case Align::Right: left = tab.pos - w; break;
        }
        m_x = left + w;
    }
    emitText(makeText(shown, left, m_y, {}, w), &tab, tab.align);
}

// Text before the first tab prints at the cursor and each later part takes one stop. "a\t\tb" puts
// b at the second stop, and the empty part still draws the first stop's shade and borders.
void Report::printTabbed(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('\t'));
    if (!parts.first().isEmpty())
        print(parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        printTab(parts.at(i));
}

void Report::print(const QString &text)
{
    const TextItem item = makeText(text, m_x, m_y);
    m_x += item.width;
    emitText(item, nullptr, Align::Left);
}

void Report::printAligned(const QString &text, double x, Align align)
{
    const double w = m_metrics->width(text);
    double left = x;
    if (align == Align::Center)
        left = x - w / 2;
    else if (align == Align::Right)
        left = x - w;
    emitText(makeText(text, left, m_y, {}, w), nullptr, align);
    m_x = left + w;
}

void Report::printLeft(const QString &text, double x)
{
    printAligned(text, x, Align::Left);
}

void Report::printCenter(const QString &text, double x)
{
    printAligned(text, x, Align::Center);
}

void Report::printRight(const QString &text, double x)
{
    printAligned(text, x, Align::Right);
}

void Report::printInBox(const QString &text, double left, double width, Align align, bool cut)
{
    // A temporary stop tells the sink about position, width and alignment. Unlike printTab(), the
    // text is fitted to the full width with no margin.
    TabStop box;
    box.pos = left;
    box.width = width;
    box.align = align;
    box.cut = cut;
    double w = 0;
    const QString shown = (cut && width > 0) ? m_metrics->fit(text, width, &w) : text;
    if (!(cut && width > 0))
        w = m_metrics->width(shown);
    double x = left;
    if (width > 0) {
        if (align == Align::Center)
            x = left + width / 2 - w / 2;
        else if (align == Align::Right)
            x = left + width - w;
    } else if (align == Align::Center) {
        x = left - w / 2;
    } else if (align == Align::Right) {
        x = left - w;
    }
    emitText(makeText(shown, x, m_y, {}, w), &box, align);
    // With left 1.0 and width 2.0 the cursor ends at 3.0; without a width it ends where the text
    // does.
    m_x = width > 0 ? left + width : x + w;
}

void Report::textAt(const QString &text, double x, double top, Align align, const QRectF &clip)
{
    const double w = m_metrics->width(text);
    double left = x;
    if (align == Align::Center)
        left = x - w / 2;
    else if (align == Align::Right)
        left = x - w;
    // Converts the top into a baseline. The cursor's position is left alone, so text can be placed
    // anywhere without disturbing the running line.
    emitText(makeText(text, left, top + m_metrics->ascent(), clip, w), nullptr, align);
}

void Report::line(double x1, double y1, double x2, double y2)
{
    if (!m_sink.drawsItems())
        return;
    LineItem l;
    l.from = QPointF(x1, y1);
    l.to = QPointF(x2, y2);
    l.width = m_penWidth;
    l.color = m_penColor;
    m_sink.add(Item {l, false});
    touch();
}

void Report::doubleRule(double x1, double x2, double y, double gap)
{
    rule(x1, x2, y);
    rule(x1, x2, y + gap);
}

void Report::box(const QRectF &rect, int borders, const QColor &fill)
{
    if (!m_sink.drawsItems())
        return;
    RectItem r;
    r.rect = rect;
    r.fill = fill;
    r.borders = borders;
    r.penWidth = m_penWidth;
    r.penColor = m_penColor;
    m_sink.add(Item {r, false});
    touch();
}

void Report::previewBox(const QRectF &rect)
{
    if (!m_sink.drawsItems())
        return;
    RectItem r;
    r.rect = rect;
    r.borders = BorderAll;
    r.penWidth = 0.005;
    r.penColor = Qt::gray;
    // The flag marks the item as screen only, the same one picture() fills from its parameter.
    // There is no touch() here, unlike in box().
    m_sink.add(Item {r, true});
}

void Report::image(const QRectF &rect, const QImage &img)
{
    if (!m_sink.drawsItems() || img.isNull())
        return;
    m_sink.add(Item {ImageItem {rect, img}, false});
    touch();
}

void Report::picture(const QRectF &rect, const QPicture &pic, bool screenOnly)
{
    if (!m_sink.drawsItems())
        return;
    PictureItem p;
    p.rect = rect;
    p.picture = pic;
    p.source = pic.boundingRect();
    m_sink.add(Item {p, screenOnly});
    touch();
}

void Report::chart(const QRectF &rect, QChart *chart)
{
    if (!m_sink.drawsItems() || !chart || rect.isEmpty())
        return;
    // The chart is laid out at screen resolution for the rectangle's size and recorded as
    // vectors, which the page then scales into the rectangle.
    const QSizeF size(rect.width() * 96, rect.height() * 96);
    QGraphicsScene scratch;
    QGraphicsScene *scene = chart->scene();
    const QSizeF oldSize = chart->size();
    const QPointF oldPos = chart->pos();
    if (!scene) {
        // Rendering needs a scene, so a chart without one is lent to a temporary scene.
        scratch.addItem(chart);
        scene = &scratch;
    }
    chart->setPos(0, 0);
    chart->resize(size);
    QPicture pic;
    {
        // The inner block ends the painter, which completes the recording before the picture is
        // copied.
        QPainter painter(&pic);
        painter.setRenderHint(QPainter::Antialiasing);
        scene->render(&painter, QRectF(QPointF(0, 0), size), QRectF(chart->scenePos(), size));
    }
    // A scene deletes the items it still holds when it is destroyed, so the caller's chart has to
    // be taken out first.
    if (scene == &scratch)
        scratch.removeItem(chart);
    chart->resize(oldSize);
    chart->setPos(oldPos);
    PictureItem p;
    p.rect = rect;
    p.picture = pic;
    // Uses the laid-out size rather than the bounds of what was drawn, so empty edges of the chart
    // keep their share of the rectangle.
    p.source = QRectF(QPointF(0, 0), size);
    m_sink.add(Item {p, false});
    touch();
}

void Report::raw(const QString &html)
{
    m_sink.raw(html);
}

void Report::checkCancelled()
{
    // Let the status window paint and its Cancel button be pressed, without spending the
    // report's time on event handling for every row.
    static QElapsedTimer sinceEvents;
    // The timer is static and so shared by all reports: events are handled at most about every 25
    // ms, while the cancel request is tested on each call.
    if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 25) {
        QApplication::processEvents();
        sinceEvents.restart();
    }
    if (m_status->cancelRequested())
        throw Cancelled {};
}

} // namespace report
