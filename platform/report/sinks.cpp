/*
 * Turns a report's output into one of two forms. The document sink stores drawn items page by
 * page. The HTML sink collects the cells of the current line and writes them as one table when the
 * line or page ends, when raw text arrives or when the result is fetched. The collected row is
 * thus shared state that must be flushed before anything else is added to the body.
 */
#include "platform/report/sinks.h"

namespace report {

void DocumentSink::beginPage(int)
{
    m_document.pages.append(Page {});
}

void DocumentSink::add(Item item)
{
    // An item that arrives before any page was begun gets a page of its own, since last() needs a
    // non-empty list.
    if (m_document.pages.isEmpty())
        m_document.pages.append(Page {});
    m_document.pages.last().items.append(std::move(item));
}

// Works character by character, so the ampersands it writes are not escaped again. Quotes are
// replaced too, which lets the result stand inside an attribute.
QString escapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// Negative lengths become 0, as CSS widths cannot be negative; 1.25 gives "1.250in".
QString inches(double v)
{
    return QString::number(std::max(0.0, v), 'f', 3) + QLatin1String("in");
}

// A family name as a CSS string: only characters that cannot end the string or the attribute.
QString cssFamily(const QString &name)
{
    QString clean;
    for (const QChar c : name)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            clean += c;
    return QLatin1Char('\'') + clean + QLatin1Char('\'');
}

// The font's own name comes first and the resolved family second, for a browser that lacks the
// first. An invalid colour prints black.
QString spanStyle(const FontSpec &font)
{
    QString style = QStringLiteral("font-family:%1,%2;font-size:%3pt;color:%4")
                        .arg(cssFamily(font.name), cssFamily(resolveFamily(font.name)))
                        .arg(font.size)
                        .arg(font.color.isValid() ? font.color.name(QColor::HexRgb).toUpper() : QStringLiteral("#000000"));
    if (font.bold)
        style += QLatin1String(";font-weight:bold");
    if (font.italic)
        style += QLatin1String(";font-style:italic");
    // Both decorations go into one declaration, because a second one would replace the first.
    if (font.underline || font.strikeOut) {
        style += QLatin1String(";text-decoration:");
        if (font.underline)
            style += QLatin1String("underline ");
        if (font.strikeOut)
            style += QLatin1String("line-through");
    }
    return style;
}

const char *alignName(Align a)
{
    switch (a) {
    case Align::Center: return "center";
    case Align::Right: return "right";
    default: return "left";
    }
}

// The borders and background of a cell as style declarations, each led by ";".
QString cellFrame(int borders, const QColor &shade)
{
    QString style;
    const struct
    {
        Border border;
        const char *side;
    } sides[] = {{BorderLeft, "left"}, {BorderTop, "top"}, {BorderRight, "right"}, {BorderBottom, "bottom"}};
    for (const auto &s : sides)
        if (borders & s.border)
            style += QStringLiteral(";border-%1:1px solid #000000").arg(QLatin1String(s.side));
    if (shade.isValid())
        style += QStringLiteral(";background-color:%1").arg(shade.name(QColor::HexRgb).toUpper());
    return style;
}

} // namespace

HtmlSink::HtmlSink(const QString &title) : m_title(title) {}

void HtmlSink::beginPage(int number)
{
    // The first page gets no break, which could leave an empty sheet in front when the HTML is
    // printed.
    if (number > 1)
        m_body += QLatin1String("<div style=\"page-break-before:always\"></div>\n");
}

void HtmlSink::endPage()
{
    flushRow(false);
}

void HtmlSink::cell(const TextItem &text, const TabStop *tab, Align align)
{
    Cell c;
    c.text = text.text;
    c.font = text.font;
    c.align = align;
    // A tab stop with a width gives the cell its box; otherwise the cell is just as wide as the
    // text and starts where the text does.
    if (tab && tab->width > 0) {
        c.left = tab->pos;
        c.width = tab->width;
        c.borders = tab->borders;
        c.shade = tab->shade;
    } else {
        c.left = text.pos.x();
        c.width = text.width;
    }
    m_row << c;
}

void HtmlSink::lineBreak()
{
    flushRow(true);
}

void HtmlSink::raw(const QString &text)
{
    // Cells still waiting were printed earlier, so they must go out ahead of the raw text.
    flushRow(false);
    m_body += text;
    m_body += QLatin1Char('\n');
}

void HtmlSink::flushRow(bool lineEnded)
{
    // An empty row counts as a blank line only when a line really ended; the other callers just
    // want leftovers written.
    if (m_row.isEmpty()) {
        if (lineEnded)
            m_body += QLatin1String("<br>\n");
        return;
    }
    m_body += QLatin1String("<table style=\"border-collapse:collapse\" cellspacing=\"0\" cellpadding=\"0\"><tr>");
    // The right edge reached so far, in inches from the paper's left edge. Cells at 0.5 (width 2)
    // and 3.0 (width 1) get gaps of 0.5 each, and it ends at 4.0. Gaps up to 0.005 are dropped as
    // rounding.
    double end = 0;
    for (const Cell &c : std::as_const(m_row)) {
        // A gap before the cell keeps it at its place on the line.
        if (c.left > end + 0.005)
            m_body += QStringLiteral("<td style=\"width:%1\"></td>").arg(inches(c.left - end));
        m_body += QStringLiteral("<td style=\"width:%1;min-width:%1;text-align:%2;vertical-align:top;white-space:nowrap%3\">")
                      .arg(inches(c.width), QLatin1String(alignName(c.align)), cellFrame(c.borders, c.shade));
        if (!c.text.isEmpty())
            m_body += QStringLiteral("<span style=\"%1\">%2</span>").arg(spanStyle(c.font), escapeHtml(c.text));
        m_body += QLatin1String("</td>");
        // A cell that ends inside an earlier one must not pull the edge back, or the next gap
        // would be too wide.
        end = std::max(end, c.left + c.width);
    }
    m_body += QLatin1String("</tr></table>\n");
    m_row.clear();
}

QString HtmlSink::html()
{
    // Writes a last line that was never ended. The row is cleared by this, so a second call does
    // not repeat it.
    flushRow(false);
    // Both texts go in through one arg() call, so a "%2" in the title is not taken for a
    // placeholder.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n%2</body>\n</html>\n")
        .arg(escapeHtml(m_title), m_body);
}

} // namespace report
