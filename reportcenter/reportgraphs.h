#pragma once

// The allocation graph of the asset allocation statements: its options (kept by each window as
// ten lines of text in its stored settings), the palette every Report Center graph shares, the
// chart with its four series (pie, line, bar, horizontal bar) and the printing of the graph into
// a statement page.
//
// The options carry a 3-D view with elevation, perspective and tilt. They are kept and edited so
// that a stored setting survives, but the charts are drawn flat: the chart library draws no 3-D.

#include <functional>

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QChart;
class QAbstractSeries;
class QPieSeries;
class QValueAxis;
class QLineSeries;
class QBarSeries;
class QHorizontalBarSeries;

namespace report {
class Report;
}

namespace reportcenter {

// Chart types, as stored.
enum GraphChartType { PieChart = 1, LineChart = 2, BarChart = 3, HorizontalBarChart = 4 };

// Gradient directions, as stored. The name says where the start colour is.
enum GraphGradientDirection { GradientFromBottom = 0, GradientFromLeft = 2, GradientFromCenter = 4, GradientFromBottomLeft = 6 };

struct TGraphOptions
{
    int ChartType = PieChart;
    int Elevation = 315;
    int Perspective = 0;
    int Tilt = 0;
    int BackColor = 16777215;       // colour value: red in the lowest byte, then green, then blue
    bool UseGradient = false;
    int GradientStart = 16777215;
    int GradientEnd = 16777215;
    int GradientDirection = GradientFromBottomLeft;
    bool View3D = false;

    bool operator==(const TGraphOptions &other) const = default;
};

// The stored colour value of a colour and back (red in the lowest byte: 255 is red, 16711680 blue).
QColor ColorFromValue(int value);
int ColorValue(const QColor &color);

// The nine lines a new window starts with (no 3-D line, so the 3-D view keeps its value).
QStringList DefaultGraphOptionLines();

// Replaces `lines` by the ten lines of the text form. An unknown gradient direction writes an
// empty direction line.
void GraphOptionsToStrings(const TGraphOptions &options, QStringList &lines);
// Reads the text form into `options`. A list of fewer than nine lines, or a line 0 to 6 that is
// not a whole number, leaves `options` untouched and returns false with the reason in `error`:
// a damaged stored setting must not keep a window from opening or printing.
bool StringsToGraphOptions(const QStringList &lines, TGraphOptions &options, QString *error = nullptr);

// The palette by item index: blue, red, teal, yellow, green, maroon, navy, aqua, olive, purple;
// 10 to 99 repeat it, anything else is black.
QColor SliceColor(int index);

// The class name given to other assets in the work table; the graph names it "Other Assets".
inline const QString OtherAssetsMarker = QStringLiteral("{{//OTHER ASSETTS\\\\}}");

// The chart of a Report Center graph with its four series: `Series1` pie, `Series3` line,
// `Series4` bar, `Series5` horizontal bar. White, no axes, no frame, titled
// "Investment Class Allocation". It draws without ever being shown.
class TfrmGraphCreate
{
public:
    TfrmGraphCreate();
    ~TfrmGraphCreate();
    TfrmGraphCreate(const TfrmGraphCreate &) = delete;
    TfrmGraphCreate &operator=(const TfrmGraphCreate &) = delete;

    // Hands the chart to a view, which then owns it; this object keeps using it, so the view must
    // outlive it.
    QChart *releaseChart();

    QChart *chart = nullptr;
    QPieSeries *Series1 = nullptr;
    QLineSeries *Series3 = nullptr;
    QBarSeries *Series4 = nullptr;
    QHorizontalBarSeries *Series5 = nullptr;

    // The series in chart order (pie, line, bar, horizontal bar).
    QList<QAbstractSeries *> series() const;
    // Adds one point (label, value, colour) to the first `seriesCount` series.
    void addPoint(const QString &label, double value, const QColor &color, int seriesCount = 4);
    // Removes every point of every series.
    void clear();
    // The series of the chart type, nullptr for another type.
    QAbstractSeries *seriesOfType(int chartType) const;
    // Puts `series` alone in the chart (nullptr: none).
    void show(QAbstractSeries *series);
    // Points added so far.
    int pointCount() const { return m_points; }
    // The chart's design size in pixels; the printed graph keeps its proportions.
    static constexpr double DesignWidth = 480;
    static constexpr double DesignHeight = 300;

private:
    bool m_ownsChart = true;
    int m_points = 0;
    QList<QValueAxis *> m_alongAxes;   // where the points lie: line, bar, horizontal bar
    QList<QValueAxis *> m_valueAxes;   // the values, in the same order
    QHash<QAbstractSeries *, QList<std::pair<QValueAxis *, Qt::Alignment>>> m_seriesAxes;
    void fitAxes();
};

// For every line i of `labels`, a point to each of the first `seriesCount` series of `graph`:
// the value of line i of `values` (a decimal number; one that is not a number counts 0), the
// label of line i and the colour SliceColor(i).
void FillChartSeries(const QStringList &labels, const QStringList &values, TfrmGraphCreate &graph, int seriesCount = 4);

// Shows the series of the options' chart type (none for an unknown type) and applies the
// background (colour, or the gradient when on). The 3-D values are kept by the caller only.
void ApplyGraphOptions(TfrmGraphCreate &graph, const TGraphOptions &options);

// Prints the allocation graph below the current line: `classNames` and `classPercents` are the
// statement's classes in print order with their shares ("12.50"). A class of 0 % (or a share
// that is not a number) gets no slice, and every class keeps the colour of its position. Below
// 5.75 in from the top of the page, `pageBreak` ends the page first (the disclaimer at the foot
// and a new page). The graph is 6.5 in wide from 1 in; the cursor ends below it.
void PrintGraph(report::Report &r, const TGraphOptions &options, const QStringList &classNames,
                const QStringList &classPercents, const std::function<void(report::Report &)> &pageBreak);

// The classes of a statement as points of the graph, as PrintGraph draws them.
void AddAllocationPoints(TfrmGraphCreate &graph, const QStringList &classNames, const QStringList &classPercents);

// The label of a class in the printed graph: "Growth(12.50%)", "Other Assets (3.00%)".
QString GraphClassLabel(const QString &className, const QString &percent);

} // namespace reportcenter
