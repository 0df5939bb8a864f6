/*
 * Shows a text in a rounded, shadowed balloon window near a given screen point, sized to the text
 * and kept on that screen.
 */
#include "products/detailballoon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace products {

DetailBalloon::DetailBalloon(QWidget *owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DetailBalloon"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide();
}

void DetailBalloon::showText(const QString &text, const QPoint &globalPos)
{
    m_text = text;
    const QRect textRect = fontMetrics().boundingRect(QRect(0, 0, 600, 2000), Qt::TextWordWrap, text);
    // Must mirror paintEvent, which takes Shadow + 1 off for the box and Padding off each side: a
    // text 200 wide gets exactly 200 back.
    resize(textRect.width() + 2 * Padding + Shadow + 1, textRect.height() + 2 * Padding + Shadow + 1);
    QPoint at = globalPos;
    if (const QScreen *screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // The outer max wins, so a balloon wider than the screen keeps its left edge visible. With
        // an area of 0 to 1919 and a width of 300, x 1800 becomes 1619.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() - height())));
    }
    move(at);
    show();
    raise();
    // A balloon already visible at the same size would otherwise keep showing the old text.
    update();
}

void DetailBalloon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, width() - Shadow - 1, height() - Shadow - 1);
    QPainterPath shadow;
    shadow.addRoundedRect(box.translated(Shadow, Shadow), 8, 8);
    p.fillPath(shadow, QColor(0, 0, 0, 70));
    QPainterPath balloon;
    balloon.addRoundedRect(box, 8, 8);
    p.fillPath(balloon, QColor(0xFF, 0xFF, 0xE1));
    p.setPen(QPen(Qt::blue, 1.5));
    p.drawPath(balloon);
    p.setPen(Qt::black);
    p.drawText(box.adjusted(Padding, Padding, -Padding, -Padding), Qt::TextWordWrap, m_text);
}

} // namespace products
