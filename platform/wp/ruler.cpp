/*
 * Draws a measuring strip that lines up with the editor's text and turns clicks on it into tab
 * stops. origin() and scale() follow the editor's place, zoom and scrolling, and twipsAt() and
 * xAt() build on them, so painting and clicking share one geometry. The tab stops are not kept
 * here: paintEvent() asks the editor for them, and the constructor's connections bring a repaint
 * when the caret, zoom, scroll position or text changes.
 */
#include "platform/wp/ruler.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace wp {

Ruler::Ruler(Editor *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("ruler"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto repaint = [this] { update(); };
    connect(editor, &QTextEdit::cursorPositionChanged, this, repaint);
    connect(editor, &Editor::zoomChanged, this, repaint);
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(editor->document(), &QTextDocument::contentsChanged, this, repaint);
}

QSize Ruler::sizeHint() const
{
    return QSize(200, 24);
}

void Ruler::setUnits(Units units)
{
    m_units = units;
    update();
}

void Ruler::setShowNumbers(bool on)
{
    m_numbers = on;
    update();
}

void Ruler::setTabKind(TabKind kind)
{
    // No repaint, since the chosen kind is not drawn on the ruler.
    m_kind = kind;
}

void Ruler::setCycleKinds(bool on)
{
    m_cycle = on;
}

double Ruler::scale() const
{
    return m_editor->zoom() / 100.0;
}

// Both corners are mapped to the common window, so ruler and editor need not share a parent, only
// a window.
double Ruler::origin() const
{
    // Where the text starts: the editor's frame and the document margin, zoomed and scrolled.
    const QPoint viewport = m_editor->viewport()->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    return viewport.x() + m_editor->document()->documentMargin() * scale() - m_editor->horizontalScrollBar()->value();
}

int Ruler::twipsAt(int x) const
{
    // The 0.5 rounds to the nearest twip instead of cutting off. At 200 % zoom a click 100 pixels
    // right of the origin counts as 50 unzoomed pixels.
    return int((x - origin()) / scale() * TwipsPerInch / LayoutDpi + 0.5);
}

int Ruler::xAt(int twips) const
{
    return int(origin() + twipsToLayout(twips) * scale());
}

void Ruler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().brush(QPalette::Window));
    const int lineTwips = m_editor->pageSetup().sanitized().printableWidth();
    p.fillRect(QRect(QPoint(xAt(0), 2), QPoint(xAt(lineTwips), height() - 3)), palette().brush(QPalette::Base));
    p.setPen(palette().color(QPalette::WindowText));
    QFont small = font();
    small.setPointSizeF(7);
    p.setFont(small);
    // Ticks: eighths of an inch, or half centimetres.
    const double unitTwips = m_units == Units::Inches ? TwipsPerInch : TwipsPerInch / 2.54;
    const int steps = m_units == Units::Inches ? 8 : 2;
    const int count = int(lineTwips / unitTwips * steps) + 1;
    // In inches, tick 12 stands at 12 * 1440 / 8 = 2160 twips, and as 12 % 8 is 4 it gets the half
    // length.
    for (int i = 0; i <= count; ++i) {
        const int x = xAt(int(i * unitTwips / steps));
        const bool major = i % steps == 0;
        // For centimetres steps / 2 is 1, which would make every tick a half one, hence the test
        // of the unit.
        const bool half = m_units == Units::Inches && i % (steps / 2) == 0;
        const int len = major ? 8 : half ? 5 : 3;
        // A number takes the place of its tick; zero keeps a plain tick.
        if (major && m_numbers && i > 0)
            p.drawText(QRect(x - 15, 2, 30, 11), Qt::AlignCenter, QString::number(i / steps));
        else
            p.drawLine(x, height() - 4 - len, x, height() - 4);
    }
    // The tab stops of the caret's paragraph.
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    const int base = height() - 3;
    for (const QTextOption::Tab &t : m_editor->tabStops()) {
        const int x = xAt(int(t.position));
        switch (t.type) {
        case QTextOption::RightTab:
            p.drawLine(x, base - 6, x, base);
            p.drawLine(x - 5, base, x, base);
            break;
        case QTextOption::CenterTab:
            p.drawLine(x, base - 6, x, base);
            p.drawLine(x - 4, base, x + 4, base);
            break;
        case QTextOption::DelimiterTab:
            p.drawLine(x, base - 6, x, base);
            p.drawLine(x - 4, base, x + 4, base);
            p.drawPoint(x + 3, base - 3);
            break;
        default:
            p.drawLine(x, base - 6, x, base);
            p.drawLine(x, base, x + 5, base);
            break;
        }
    }
}

void Ruler::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const int twips = twipsAt(int(e->position().x()));
    // Clicks left of the margin or beyond the printable line set nothing and do not advance the
    // kind.
    if (twips < 0 || twips > m_editor->pageSetup().sanitized().printableWidth())
        return;
    m_editor->addTabStop(twips, m_kind);
    if (m_cycle) {
        static const TabKind order[] = {TabKind::Left, TabKind::Center, TabKind::Right, TabKind::Decimal};
        const auto it = std::find(std::begin(order), std::end(order), m_kind);
        // The kind moves on only after the stop is set: Right, at index 2, gives (2 + 1) % 4 = 3,
        // Decimal, and Decimal wraps round to Left.
        m_kind = order[(std::distance(std::begin(order), it) + 1) % 4];
    }
    update();
}

void Ruler::contextMenuEvent(QContextMenuEvent *e)
{
    if (m_menu)
        m_menu->exec(e->globalPos());
    // Accepted even without a menu, so the event does not travel on to the parent widget.
    e->accept();
}

} // namespace wp
