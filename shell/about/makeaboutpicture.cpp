// Draws the picture of the About box (qvsplash1.jpg) and writes it as a JPEG. The build runs it and
// puts the picture beside the program; see shell/CMakeLists.txt.
//
//   pelk_makeaboutpicture <file>
//
// The picture is our own: an umbrella over a rising row of bars, for the insurance and the
// investments an agent keeps. It is drawn from shapes alone, so the build needs no fonts for it.

#include <cstdio>
#include <iterator>

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

constexpr int Width = 400;
constexpr int Height = 250;

void drawSky(QPainter &p)
{
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0.0, QColor(18, 42, 86));
    sky.setColorAt(0.7, QColor(28, 110, 140));
    sky.setColorAt(1.0, QColor(60, 150, 160));
    p.fillRect(0, 0, Width, Height, sky);

    QRadialGradient glow(QPointF(310, 70), 90);
    glow.setColorAt(0.0, QColor(255, 214, 120, 200));
    glow.setColorAt(1.0, QColor(255, 214, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(310, 70), 90, 90);
}

// A row of bars that grows to the right, with the trend drawn over it.
void drawBars(QPainter &p)
{
    const int heights[] = {34, 52, 46, 74, 92, 118};
    const int barWidth = 26;
    const int gap = 12;
    const int left = 122;
    const int base = 214;
    QPolygonF trend;
    for (int i = 0; i < int(std::size(heights)); ++i) {
        const QRectF bar(left + i * (barWidth + gap), base - heights[i], barWidth, heights[i]);
        QLinearGradient shade(bar.topLeft(), bar.topRight());
        shade.setColorAt(0.0, QColor(236, 244, 250));
        shade.setColorAt(1.0, QColor(176, 206, 226));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(bar, 3, 3);
        trend << QPointF(bar.center().x(), bar.top() - 10);
    }
    p.setPen(QPen(QColor(255, 200, 90), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(trend);
    p.setBrush(QColor(255, 200, 90));
    for (const QPointF &point : std::as_const(trend))
        p.drawEllipse(point, 4, 4);

    p.setPen(QPen(QColor(220, 235, 245), 2));
    p.drawLine(QPointF(left - 12, base + 1), QPointF(left + 6 * (barWidth + gap), base + 1));
}

// The umbrella stands at the left, its canopy reaching over the first bars.
void drawUmbrella(QPainter &p)
{
    const QPointF top(92, 62);
    const double radius = 70;
    QPainterPath canopy;
    canopy.moveTo(top.x() - radius, top.y() + 44);
    canopy.cubicTo(top.x() - radius, top.y() - 10, top.x() + radius, top.y() - 10, top.x() + radius, top.y() + 44);
    // The scalloped hem: four shallow arcs back to the start.
    const double scallop = 2 * radius / 4;
    for (int i = 0; i < 4; ++i) {
        const double x = top.x() + radius - i * scallop;
        canopy.quadTo(x - scallop / 2, top.y() + 30, x - scallop, top.y() + 44);
    }
    canopy.closeSubpath();
    QLinearGradient cloth(top.x() - radius, 0, top.x() + radius, 0);
    cloth.setColorAt(0.0, QColor(200, 48, 56));
    cloth.setColorAt(1.0, QColor(236, 96, 72));
    p.setPen(QPen(QColor(120, 20, 30), 1.5));
    p.setBrush(cloth);
    p.drawPath(canopy);

    // The ribs from the tip to the hem.
    p.setPen(QPen(QColor(150, 30, 40), 1.2));
    for (int i = 1; i < 4; ++i) {
        const double x = top.x() + radius - i * scallop;
        p.drawLine(QPointF(top.x(), top.y() + 4), QPointF(x, top.y() + 44));
    }

    // The shaft and its hooked handle.
    p.setPen(QPen(QColor(235, 235, 240), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(top.x(), top.y() - 6), QPointF(top.x(), top.y() + 44));
    p.drawLine(QPointF(top.x(), top.y() + 44), QPointF(top.x(), 196));
    QPainterPath hook;
    hook.moveTo(top.x(), 196);
    hook.arcTo(QRectF(top.x() - 18, 187, 18, 18), 0, -180);
    p.drawPath(hook);
}

} // namespace

int main(int argc, char **argv)
{
    // The application object tells the image writer where its format plugins are.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: pelk_makeaboutpicture <file.jpg>\n");
        return 2;
    }

    QImage picture(Width, Height, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        drawSky(p);
        drawBars(p);
        drawUmbrella(p);
    }
    QImageWriter writer(args.at(1), "jpeg");
    writer.setQuality(90);
    if (!writer.write(picture)) {
        std::fprintf(stderr, "pelk_makeaboutpicture: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
