/*
 * Builds the line graphs of the balance history and shows or prints them. MonthEndGraph,
 * YearEndGraph and PreviewGraph turn totals into a LineGraph, a plain description with labels,
 * values and axis bounds, and TfrmLineCreate::show puts such a description on a chart.
 * PrintLineGraph uses a temporary TfrmLineCreate for the report page, while the dialog
 * TfrmLineOpts keeps one for its preview and hands the chart to a view. The dialog's choices reach
 * the shared LineGraphDepth and LineGraphColor when OK is clicked.
 */
#include "reportcenter/ytdgraph.h"

#include <algorithm>

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QColorDialog>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QValueAxis>
#include <QVBoxLayout>

#include "platform/report/report.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/reportgraphs.h"

namespace reportcenter {

namespace {

using db::Currency;

// The printed frame and the chart's own size both come from these values, which keeps their
// proportions equal at 2 to 1.
constexpr double kGraphLeft = 0.5;
constexpr double kGraphWidth = 7;
constexpr double kGraphHeight = 3.5;

// The colour value of the preview's left wall, light yellow.
constexpr int kLeftWallColor = 8454143;

// Labels and values must grow together, because show() places value i over label i. The exact
// amount becomes a double here, for drawing only.
void addPoint(LineGraph &g, const QString &label, Currency value)
{
    g.labels << label;
    g.values << value.toDouble();
}

} // namespace

LineGraph MonthEndGraph(const QList<Currency> &monthTotals, int reportYear, int reportMonth, const QDate &today,
                        Currency reportTotal)
{
    LineGraph g;
    g.title = QStringLiteral("Month End Balance History for ") + QString::number(reportYear);
    const bool currentYear = reportYear == today.year();
    double largest = 0;
    for (int month = 1; month <= 12; ++month) {
        const Currency total = monthTotals.value(month - 1);
        // In the current year the report month takes reportTotal instead of its history balance,
        // and it gets a point even when that is 0. Other months appear only with a total above 0,
        // so the points close up: totals for January and March alone stand side by side.
        if (currentYear && month == reportMonth)
            addPoint(g, MonthName(month), reportTotal);
        else if (total > Currency())
            addPoint(g, MonthName(month), total);
        else
            continue;
        // A skipped month has already left through continue, so at least one value exists when
        // last() is called.
        largest = std::max(largest, g.values.last());
    }
    // The axis never ends below DesignMax; a larger balance raises it to that balance.
    g.axisMax = std::max(TfrmLineCreate::DesignMax, largest);
    return g;
}

LineGraph YearEndGraph(int from, int to, const QList<Currency> &yearTotals)
{
    LineGraph g;
    g.title = QStringLiteral("Year End Balances for: ") + QString::number(from) + QStringLiteral(" - ") + QString::number(to);
    // Unlike the month graph, every year gets a point. A total missing at the end of the list
    // counts as 0, and a range that ends before it starts has no points.
    for (int year = from; year <= to; ++year)
        addPoint(g, QString::number(year), yearTotals.value(year - from));
    return g;
}

LineGraph PreviewGraph(const QList<Currency> &monthTotals)
{
    LineGraph g;
    g.title = QStringLiteral("Line Graph Preview");
    for (int month = 1; month <= 12; ++month)
        if (monthTotals.value(month - 1) > Currency())
            addPoint(g, MonthName(month), monthTotals.value(month - 1));
    return g;
}

QStringList MonthTotalTexts(const QList<Currency> &totals)
{
    QStringList texts;
    for (const Currency &c : totals)
        texts << c.toString();
    return texts;
}

QList<Currency> MonthTotalsFromTexts(const QStringList &texts)
{
    QList<Currency> totals;
    // A text that does not parse becomes 0 instead of being dropped, because the position in the
    // list is the month.
    for (const QString &t : texts)
        totals << Currency::parse(t).value_or(Currency());
    return totals;
}

TfrmLineCreate::TfrmLineCreate()
{
    Chart = new QChart;
    Chart->setTitle(QStringLiteral("Month End Balance History"));
    QFont title(QStringLiteral("Arial"));
    title.setPointSizeF(11);
    title.setBold(true);
    Chart->setTitleFont(title);
    Chart->setTitleBrush(Qt::black);
    Chart->legend()->hide();
    Chart->setBackgroundRoundness(0);
    Chart->setBackgroundBrush(Qt::white);
    Chart->setBackgroundPen(Qt::NoPen);
    Chart->setPlotAreaBackgroundVisible(false);
    Chart->setDropShadowEnabled(false);
    Chart->setAnimationOptions(QChart::NoAnimation);
    // This makes 672 by 336, so the chart has a size of its own before a view or a page takes it.
    Chart->resize(kGraphWidth * 96, kGraphHeight * 96);

    Series1 = new QLineSeries;
    Series1->setPointsVisible(false);
    Series1->setPointLabelsVisible(false);
    Series1->setColor(Qt::red);
    Chart->addSeries(Series1);
    BottomAxis = new QBarCategoryAxis;
    LeftAxis = new QValueAxis;
    LeftAxis->setLabelFormat(QStringLiteral("%.0f"));
    // Series and axes must belong to the chart before attachAxis can join them. The chart then
    // owns all three, so deleting it is enough.
    Chart->addAxis(BottomAxis, Qt::AlignBottom);
    Chart->addAxis(LeftAxis, Qt::AlignLeft);
    Series1->attachAxis(BottomAxis);
    Series1->attachAxis(LeftAxis);
    LeftAxis->setRange(0, DesignMax);
}

TfrmLineCreate::~TfrmLineCreate()
{
    if (m_ownsChart)
        delete Chart;
}

// After this call the receiver must delete the chart. The Chart pointer stays usable here, so
// show() still works as long as the receiver keeps the chart alive.
QChart *TfrmLineCreate::releaseChart()
{
    m_ownsChart = false;
    return Chart;
}

void TfrmLineCreate::show(const LineGraph &graph)
{
    Chart->setTitle(graph.title);
    // Old points and categories are removed first, so show() can be called again on the same
    // chart.
    Series1->clear();
    BottomAxis->clear();
    BottomAxis->append(graph.labels);
    // A category axis centres its i-th label on x = i, so the index serves as the x value.
    for (int i = 0; i < graph.values.size(); ++i)
        Series1->append(i, graph.values.at(i));
    QPen pen = Series1->pen();
    pen.setColor(graph.color);
    pen.setWidthF(2);
    Series1->setPen(pen);
    Chart3DPercent = graph.depth;

    // A free bound follows the points; a fixed one stands, and a free lower bound that would meet
    // it starts from 0 so that the line still has room. Without points the axis keeps its design.
    if (graph.values.isEmpty()) {
        LeftAxis->setRange(graph.axisMin.value_or(0), graph.axisMax.value_or(DesignMax));
        return;
    }
    const double low = *std::min_element(graph.values.begin(), graph.values.end());
    const double high = *std::max_element(graph.values.begin(), graph.values.end());
    const double top = graph.axisMax.value_or(high);
    double bottom = graph.axisMin.value_or(low);
    // With a single point of 500 and free bounds, low and top are both 500, and the axis runs from
    // 0 to 500. With a single point of -20 the bottom becomes -21.
    if (!graph.axisMin && bottom >= top)
        bottom = std::min(0.0, top - 1);
    // A fixed lower bound can lie at or above the top: 100 against a highest value of 80 gives 100
    // to 101, so the range is never empty or reversed.
    LeftAxis->setRange(bottom, top > bottom ? top : bottom + 1);
    // Rounding to nice numbers may move both ends, so it is left out as soon as one bound is
    // fixed.
    if (!graph.axisMin && !graph.axisMax)
        LeftAxis->applyNiceNumbers();
}

void PrintLineGraph(report::Report &r, const LineGraph &graph, double top)
{
    TfrmLineCreate chart;
    chart.show(graph);
    // The chart lays itself out when events run; the page is drawn before they would.
    QGraphicsScene scene;
    // The scene takes ownership of the chart until removeItem below gives it back. The scene is
    // destroyed before `chart`, so without that removal the chart would be deleted twice.
    scene.addItem(chart.Chart);
    if (QGraphicsLayout *layout = chart.Chart->layout())
        layout->activate();
    r.chart(QRectF(kGraphLeft, top, kGraphWidth, kGraphHeight), chart.Chart);
    scene.removeItem(chart.Chart);
}

TfrmLineOpts::TfrmLineOpts(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Graph Options"));
    // The colour is changed in this copy, so Cancel leaves LineGraphColor as it was.
    m_pending = LineGraphColor;

    // The chart view becomes the owner, while Preview goes on drawing on the same chart.
    QChart *chart = Preview.releaseChart();
    chart->setBackgroundBrush(QColor(Qt::lightGray));
    chart->setPlotAreaBackgroundBrush(ColorFromValue(kLeftWallColor));
    chart->setPlotAreaBackgroundVisible(true);
    oChart = new QChartView(chart, this);
    oChart->setRenderHint(QPainter::Antialiasing);
    oChart->setMinimumSize(420, 260);

    auto *depthGroup = new QGroupBox(QStringLiteral("3d Adjust"), this);
    zBar = new QScrollBar(Qt::Horizontal, depthGroup);
    zBar->setRange(1, 90);
    zBar->setSingleStep(1);
    zBar->setPageStep(10);
    auto *depthValue = new QLabel(depthGroup);
    depthValue->setMinimumWidth(depthValue->fontMetrics().horizontalAdvance(QStringLiteral("000 %")));
    depthValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *depthLayout = new QHBoxLayout(depthGroup);
    depthLayout->addWidget(zBar, 1);
    depthLayout->addWidget(depthValue);
    connect(zBar, &QScrollBar::valueChanged, depthValue, [depthValue](int v) { depthValue->setText(QStringLiteral("%1 %").arg(v)); });

    auto *colorGroup = new QGroupBox(QStringLiteral("Line Color"), this);
    cmdSelectColor = new QPushButton(QStringLiteral("&Select Color"), colorGroup);
    auto *colorLayout = new QHBoxLayout(colorGroup);
    colorLayout->addWidget(cmdSelectColor);
    colorLayout->addStretch(1);
    dlgColor = new QColorDialog(this);
    dlgColor->setOption(QColorDialog::DontUseNativeDialog);

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);

    auto *settings = new QHBoxLayout;
    settings->addWidget(depthGroup, 1);
    settings->addWidget(colorGroup);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(oChart, 1);
    layout->addLayout(settings);
    layout->addLayout(buttons);

    zBar->setValue(LineGraphDepth);
    // setValue sends no signal when the bar already stands at that value, for example at 1, the
    // start of its range, so the label is filled here as well.
    depthValue->setText(QStringLiteral("%1 %").arg(zBar->value()));
    BuildGraph();

    // Connected after the first BuildGraph, so setting the starting value does not call
    // zBarChange.
    connect(zBar, &QScrollBar::valueChanged, this, &TfrmLineOpts::zBarChange);
    connect(cmdSelectColor, &QPushButton::clicked, this, &TfrmLineOpts::cmdSelectColorClick);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmLineOpts::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmLineOpts::cmdCancelClick);
}

TfrmLineOpts::~TfrmLineOpts() = default;

// Rebuilds the preview from the shared month totals with the pending colour and the depth now on
// the bar, so zBar must exist and hold its value first.
void TfrmLineOpts::BuildGraph()
{
    LineGraph g = PreviewGraph(MonthTotalsFromTexts(LineGraphMonthTotals));
    g.color = m_pending;
    g.depth = zBar->value();
    Preview.show(g);
}

void TfrmLineOpts::zBarChange(int depth)
{
    // Only the depth is taken over; points and colour stay as BuildGraph last set them.
    Preview.Chart3DPercent = depth;
}

void TfrmLineOpts::cmdSelectColorClick()
{
    dlgColor->setCurrentColor(m_pending);
    // A cancelled colour dialog keeps the pending colour, and the preview needs no rebuild.
    if (dlgColor->exec() != QDialog::Accepted)
        return;
    m_pending = dlgColor->selectedColor();
    BuildGraph();
}

void TfrmLineOpts::cmdOKClick()
{
    // The settings are stored before accept() closes the dialog, so they are in place when exec()
    // returns to the caller.
    LineGraphDepth = zBar->value();
    LineGraphColor = m_pending;
    accept();
}

void TfrmLineOpts::cmdCancelClick()
{
    reject();
}

} // namespace reportcenter
