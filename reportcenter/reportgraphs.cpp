/*
 * Draws class shares as a flat chart on a report page and converts the graph's options between a
 * record and lines of text. For printing, a chart object is made for one call, filled with points,
 * given the series and background the options ask for, and then placed below the cursor. Points go
 * into up to four parallel series, of which at most one stays in the chart once a switch is done;
 * the others, with their axes, are held outside it and must be freed separately. Each added point
 * or clearing refits the hidden axes, so the series can be switched later without refilling them.
 */
#include "reportcenter/reportgraphs.h"

#include <optional>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QLinearGradient>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadialGradient>
#include <QValueAxis>

#include "platform/report/report.h"

namespace reportcenter {

namespace {

// These codes are both written to the stored text and matched when it is read back, so changing
// one makes settings already stored lose their direction.
const char *directionCode(int direction)
{
    switch (direction) {
    case GradientFromBottom:
        return "tb";
    case GradientFromLeft:
        return "lr";
    case GradientFromCenter:
        return "fc";
    case GradientFromBottomLeft:
        return "bl";
    default:
        return "";
    }
}

// The reader compares with exactly "True"; any other spelling reads back as false.
QString trueFalse(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The percentage of a class as the statement wrote it ("12.50"); nullopt when it is no number.
std::optional<double> decimalOf(const QString &text)
{
    bool ok = false;
    // The C locale keeps the decimal point a point whatever the user's regional settings are.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The gradient runs from the start colour at the place the direction names to the end colour,
// over whatever rectangle the background is painted into.
QBrush gradientBrush(const TGraphOptions &o)
{
    const QColor start = ColorFromValue(o.GradientStart);
    const QColor end = ColorFromValue(o.GradientEnd);
    if (o.GradientDirection == GradientFromCenter) {
        // The circle is centred in the unit square. Its radius is just over half the diagonal
        // (0.7071), so the end colour is reached only at the corners.
        QRadialGradient g(0.5, 0.5, 0.71);
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        g.setColorAt(0, start);
        g.setColorAt(1, end);
        return QBrush(g);
    }
    QLinearGradient g;
    // Coordinates run from 0 to 1 across the painted rectangle, with y growing downwards: (0, 1)
    // is the bottom left corner whatever the size.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    switch (o.GradientDirection) {
    case GradientFromLeft:
        g.setStart(0, 0.5);
        g.setFinalStop(1, 0.5);
        break;
    case GradientFromBottomLeft:
        g.setStart(0, 1);
        g.setFinalStop(1, 0);
        break;
    // Serves the bottom direction and also any number that names no direction.
    default:
        g.setStart(0.5, 1);
        g.setFinalStop(0.5, 0);
        break;
    }
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    return QBrush(g);
}

} // namespace

QColor ColorFromValue(int value)
{
    // Values outside the RGB range are the old program's system colours; white serves for all.
    if (value < 0 || value > 0xFFFFFF)
        return Qt::white;
    // The lowest byte is red, the reverse of the usual RRGGBB order: 16711680 is 0xFF0000, which
    // gives red 0, green 0 and blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Undoes ColorFromValue for values from 0 to 0xFFFFFF. Transparency is not kept.
int ColorValue(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// The lines stand in stored order, so the second is the perspective (0) and the third the
// elevation (315).
QStringList DefaultGraphOptionLines()
{
    return {QStringLiteral("1"),        QStringLiteral("0"),        QStringLiteral("315"),
            QStringLiteral("0"),        QStringLiteral("16777215"), QStringLiteral("16777215"),
            QStringLiteral("16777215"), QStringLiteral("bl"),       QStringLiteral("False")};
}

// The position of a line is its only identity: 0 to 6 are numbers, 7 the direction code, 8 and 9
// the two switches. A change of order has to be made in StringsToGraphOptions and
// DefaultGraphOptionLines as well.
void GraphOptionsToStrings(const TGraphOptions &o, QStringList &lines)
{
    // Perspective comes before elevation here, unlike in the record: stored settings depend on it.
    lines = {QString::number(o.ChartType),     QString::number(o.Perspective),   QString::number(o.Elevation),
             QString::number(o.Tilt),          QString::number(o.BackColor),     QString::number(o.GradientStart),
             QString::number(o.GradientEnd),   QString::fromLatin1(directionCode(o.GradientDirection)),
             trueFalse(o.UseGradient),         trueFalse(o.View3D)};
}

bool StringsToGraphOptions(const QStringList &lines, TGraphOptions &options, QString *error)
{
    if (lines.size() < 9) {
        if (error)
            *error = QStringLiteral("The graph options have %1 lines instead of at least 9.").arg(lines.size());
        return false;
    }
    // All seven numbers are parsed before anything is assigned, so a bad line cannot leave the
    // options half read. The line number in the message counts from 0.
    int numbers[7] = {};
    for (int i = 0; i < 7; ++i) {
        bool ok = false;
        numbers[i] = lines.at(i).trimmed().toInt(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("Line %1 of the graph options, \"%2\", is not a whole number.").arg(i).arg(lines.at(i));
            return false;
        }
    }
    // Starting from the caller's options lets an unknown direction code or a missing tenth line
    // keep the value already there.
    TGraphOptions o = options;
    o.ChartType = numbers[0];
    o.Perspective = numbers[1];
    o.Elevation = numbers[2];
    o.Tilt = numbers[3];
    o.BackColor = numbers[4];
    o.GradientStart = numbers[5];
    o.GradientEnd = numbers[6];
    // The match is exact, without trimming. The empty code written for an unknown direction fits
    // none of the four.
    for (int d : {GradientFromBottom, GradientFromLeft, GradientFromCenter, GradientFromBottomLeft})
        if (lines.at(7) == QLatin1String(directionCode(d)))
            o.GradientDirection = d;
    o.UseGradient = lines.at(8) == QLatin1String("True");
    if (lines.size() > 9)
        o.View3D = lines.at(9) == QLatin1String("True");
    options = o;
    return true;
}

QColor SliceColor(int index)
{
    static const Qt::GlobalColor palette[10] = {Qt::blue,     Qt::red,       Qt::darkCyan,  Qt::yellow,   Qt::darkGreen,
                                                Qt::darkRed,  Qt::darkBlue,  Qt::cyan,      Qt::darkYellow, Qt::darkMagenta};
    if (index < 0 || index >= 100)
        return Qt::black;
    // The named colours as the palette means them: green, maroon, navy, olive, purple and teal
    // are the half-intensity ones (128), which Qt's dark colours are.
    return QColor(palette[index % 10]);
}

TfrmGraphCreate::TfrmGraphCreate()
{
    chart = new QChart;
    chart->setTitle(QStringLiteral("Investment Class Allocation"));
    QFont title(QStringLiteral("Arial"));
    title.setPointSizeF(11);
    title.setBold(true);
    chart->setTitleFont(title);
    chart->setTitleBrush(Qt::black);
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundBrush(Qt::white);
    chart->setDropShadowEnabled(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->resize(DesignWidth, DesignHeight);

    Series1 = new QPieSeries;
    Series1->setPieSize(0.6);
    Series3 = new QLineSeries;
    Series3->setPointsVisible(false);
    Series4 = new QBarSeries;
    Series4->setLabelsVisible(true);
    Series5 = new QHorizontalBarSeries;
    Series5->setLabelsVisible(false);
    // Line and bar series are drawn only against axes; these are hidden, ranged to the points.
    // Only the series shown is in the chart, with its axes: series of other kinds beside it
    // would share its plot and shift it.
    auto axes = [this](QAbstractSeries *s, Qt::Orientation pointsAlong) {
        auto *along = new QValueAxis;
        auto *values = new QValueAxis;
        for (QValueAxis *axis : {along, values})
            axis->setVisible(false);
        m_alongAxes << along;
        m_valueAxes << values;
        m_seriesAxes[s] = {{along, pointsAlong == Qt::Horizontal ? Qt::AlignBottom : Qt::AlignLeft},
                           {values, pointsAlong == Qt::Horizontal ? Qt::AlignLeft : Qt::AlignBottom}};
    };
    // The order line, bar, horizontal bar fixes the indexes 0, 1 and 2 that fitAxes uses, and all
    // three calls must come before it.
    axes(Series3, Qt::Horizontal);
    axes(Series4, Qt::Horizontal);
    axes(Series5, Qt::Vertical);
    Series4->setBarWidth(0.8);
    Series5->setBarWidth(0.8);
    fitAxes();
    show(Series1);
}

// Given nullptr, no series matches and the chart ends up empty. Asking for the series already
// shown changes nothing.
void TfrmGraphCreate::show(QAbstractSeries *active)
{
    for (QAbstractSeries *s : series()) {
        const bool inChart = chart->series().contains(s);
        if (s == active && !inChart) {
            chart->addSeries(s);
            for (const auto &[axis, alignment] : m_seriesAxes.value(s)) {
                // An axis must belong to the chart before a series in that chart can be attached
                // to it.
                chart->addAxis(axis, alignment);
                s->attachAxis(axis);
            }
        } else if (s != active && inChart) {
            // Removing an axis or series hands its ownership back to the caller, which is why the
            // destructor looks for those outside the chart.
            for (const auto &[axis, alignment] : m_seriesAxes.value(s))
                chart->removeAxis(axis);
            chart->removeSeries(s);
        }
        s->setVisible(s == active);
    }
}

void TfrmGraphCreate::fitAxes()
{
    // Starting both ends at 0 keeps the zero line in range, so bars grow from it even when all
    // values lie on one side.
    double low = 0, high = 0;
    for (const QPointF &p : Series3->points()) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    for (const QBarSet *set : Series4->barSets())
        for (int i = 0; i < set->count(); ++i) {
            low = std::min(low, set->at(i));
            high = std::max(high, set->at(i));
        }
    // Without points, or with only zeros, the range would have no length; it becomes 0 to 1, and 0
    // to 1.1 after the margin below. Shares of 12.5 and 40 give 0 to 44.
    if (high <= low)
        high = low + 1;
    // Room beyond the longest bar for its value.
    high += (high - low) * 0.1;
    for (QValueAxis *axis : m_valueAxes)
        axis->setRange(low, high);
    // Line points lie at x = 0, 1, 2 and so on, so four points need 0 to 3. The minimum of 1 keeps
    // a width for one point or none.
    m_alongAxes[0]->setRange(0, std::max(1, m_points - 1));
    // Every bar set holds a single value, so all bars form one group centred on 0.
    m_alongAxes[1]->setRange(-0.5, 0.5);
    m_alongAxes[2]->setRange(-0.5, 0.5);
}

// The chart is consulted here even after releaseChart, so it must still exist at this moment.
TfrmGraphCreate::~TfrmGraphCreate()
{
    // Series and axes outside the chart are ours; those in it go with the chart.
    const QList<QAbstractSeries *> inChart = chart->series();
    const QList<QAbstractAxis *> axesInChart = chart->axes();
    for (QAbstractSeries *s : series())
        if (!inChart.contains(s))
            delete s;
    for (QList<QValueAxis *> *list : {&m_alongAxes, &m_valueAxes})
        for (QValueAxis *axis : *list)
            if (!axesInChart.contains(axis))
                delete axis;
    if (m_ownsChart)
        delete chart;
}

QChart *TfrmGraphCreate::releaseChart()
{
    // Only the chart itself changes hands; series and axes outside it are still freed here, unless
    // show has moved them in by then.
    m_ownsChart = false;
    return chart;
}

// Both show and the destructor walk this list; a series missing from it would be neither switched
// nor freed when outside the chart.
QList<QAbstractSeries *> TfrmGraphCreate::series() const
{
    return {Series1, Series3, Series4, Series5};
}

QAbstractSeries *TfrmGraphCreate::seriesOfType(int chartType) const
{
    switch (chartType) {
    case PieChart:
        return Series1;
    case LineChart:
        return Series3;
    case BarChart:
        return Series4;
    case HorizontalBarChart:
        return Series5;
    default:
        return nullptr;
    }
}

// The count takes series in chart order: 2 fills the pie and the line but no bars.
void TfrmGraphCreate::addPoint(const QString &label, double value, const QColor &color, int seriesCount)
{
    if (seriesCount >= 1) {
        QPieSlice *slice = Series1->append(label, value);
        slice->setColor(color);
        slice->setLabelVisible(true);
        slice->setLabelColor(Qt::black);
    }
    // The number of points so far is the x position, so the counter may only rise after this.
    if (seriesCount >= 2)
        Series3->append(m_points, value);
    // A bar series colours by set, so each point is a set of its own: one colour per bar.
    auto bar = [&](QAbstractBarSeries *s) {
        auto *set = new QBarSet(label);
        set->append(value);
        set->setColor(color);
        set->setBorderColor(color.darker(130));
        set->setLabelColor(Qt::black);
        s->append(set);
    };
    if (seriesCount >= 3)
        bar(Series4);
    if (seriesCount >= 4)
        bar(Series5);
    ++m_points;
    fitAxes();
}

void TfrmGraphCreate::clear()
{
    Series1->clear();
    Series3->clear();
    Series4->clear();
    Series5->clear();
    // Puts the next line point back at x = 0.
    m_points = 0;
    fitAxes();
}

void FillChartSeries(const QStringList &labels, const QStringList &values, TfrmGraphCreate &graph, int seriesCount)
{
    // A missing line in the values counts 0 but still adds a point, so positions keep matching the
    // labels.
    for (int i = 0; i < labels.size(); ++i)
        graph.addPoint(labels.at(i), decimalOf(values.value(i)).value_or(0), SliceColor(i), seriesCount);
}

void ApplyGraphOptions(TfrmGraphCreate &graph, const TGraphOptions &options)
{
    // An unknown type gives nullptr: no series and no legend, though the background is still
    // applied.
    QAbstractSeries *active = graph.seriesOfType(options.ChartType);
    graph.show(active);
    // Bars carry no names of their own, so the bar charts name their colours in a legend.
    const bool bars = active && (active == graph.Series4 || active == graph.Series5);
    graph.chart->legend()->setVisible(bars);
    if (bars) {
        graph.chart->legend()->setLabelColor(Qt::black);
        graph.chart->legend()->setAlignment(Qt::AlignRight);
    }
    graph.chart->setBackgroundBrush(options.UseGradient ? gradientBrush(options) : QBrush(ColorFromValue(options.BackColor)));
}

QString GraphClassLabel(const QString &className, const QString &percent)
{
    if (className == OtherAssetsMarker)
        return QStringLiteral("Other Assets (") + percent + QStringLiteral("%)");
    return className + QStringLiteral("(") + percent + QStringLiteral("%)");
}

void AddAllocationPoints(TfrmGraphCreate &graph, const QStringList &classNames, const QStringList &classPercents)
{
    for (int i = 0; i < classNames.size(); ++i) {
        const QString percent = classPercents.value(i).trimmed();
        const std::optional<double> share = decimalOf(percent);
        // The negated test also drops negative shares and NaN.
        if (!share || !(*share > 0))
            continue;
        // The colour follows the class's position, not the number of points drawn: shares of
        // 50.00, 0.00 and 25.00 give a blue and a teal slice, with red left out.
        graph.addPoint(GraphClassLabel(classNames.at(i), percent), *share, SliceColor(i));
    }
}

void PrintGraph(report::Report &r, const TGraphOptions &options, const QStringList &classNames,
                const QStringList &classPercents, const std::function<void(report::Report &)> &pageBreak)
{
    constexpr double lowestTop = 5.75;
    constexpr double left = 1.0;
    constexpr double width = 6.5;
    // Without a pageBreak function the graph is placed where the cursor stands, however low.
    if (r.yPos() > lowestTop && pageBreak)
        pageBreak(r);
    r.newLines(2);

    TfrmGraphCreate graph;
    AddAllocationPoints(graph, classNames, classPercents);
    // The series are chosen after the points are in, so that a bar chart's legend shows them.
    ApplyGraphOptions(graph, options);
    // 300 × 6.5 / 480 gives a height of 4.0625 in. Started at the 5.75 in limit, the graph ends
    // 9.8125 in down the page, plus the two new lines above it.
    const double height = TfrmGraphCreate::DesignHeight * width / TfrmGraphCreate::DesignWidth;
    const QRectF rect(left, r.yPos(), width, height);
    r.chart(rect, graph.chart);
    // What prints next goes below the graph, not over it.
    r.setYPos(rect.bottom());
    r.newLine();
}

} // namespace reportcenter
