/*
 * Draws the stored prices of chosen funds as lines on one chart, and prints the chart or saves it
 * as a bitmap. Adding a fund reads its prices for the chosen dates and hands a new line series to
 * the chart, which is the only record of what is shown: fitting the axes, placing the legend and
 * finding a clicked line all read the series back from it. After a line is added or removed the
 * axes are fitted first and the legend is placed second. Dates become milliseconds since the epoch
 * on the horizontal axis. Settings are restored at the end of construction and stored when the
 * dialog finishes.
 */
#include "reportcenter/frmfundcompare.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "platform/report/report.h"
#include "platform/ui/columnshares.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/savefolder.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

// How far from a line a click still hits it, in pixels: a thin line is hard to hit exactly.
constexpr double kClickReach = 5;

// The chart view of the comparison: dragging over the plot zooms into the dragged rectangle, a
// right click shows every line whole again (`unzoom`), and a click that does not drag goes to
// `clicked` instead of zooming into nothing.
class FundChartView : public QChartView
{
public:
    FundChartView(QChart *chart, std::function<void(const QPoint &)> clicked, std::function<void()> unzoom)
        : QChartView(chart), m_clicked(std::move(clicked)), m_unzoom(std::move(unzoom))
    {
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The press is remembered for the release to compare with; the base class still gets the
        // event, because it starts the rubber band.
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
        QChartView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The sideways and vertical movement are added up: with a drag distance of 10, a press at
        // (100,100) released at (103,104) moved 3 + 4 = 7 and is a click, while 8 + 8 = 16 is a
        // drag and goes on to the base class to zoom.
        if (event->button() == Qt::LeftButton && m_pressedAt
            && (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
            // Forgotten before the callback runs, since that may open a question box and the press
            // must not still count as pending by then.
            m_pressedAt.reset();
            // No zoom for a click: the rubber band that began with the press goes away unused.
            if (rubberBand() != QChartView::NoRubberBand)
                for (QObject *child : viewport()->children())
                    if (auto *band = qobject_cast<QWidget *>(child); band && band->inherits("QRubberBand"))
                        band->hide();
            event->accept();
            m_clicked(event->position().toPoint());
            return;
        }
        // Any other release ends the press too, so a later release cannot be measured against an
        // old position.
        m_pressedAt.reset();
        if (event->button() == Qt::RightButton) {
            // The view's own step out halves the zoom; one click back to the whole picture is
            // what a reader comparing funds wants.
            event->accept();
            m_unzoom();
            return;
        }
        QChartView::mouseReleaseEvent(event);
    }

private:
    std::function<void(const QPoint &)> m_clicked;
    std::function<void()> m_unzoom;
    std::optional<QPoint> m_pressedAt;
};

// Projects p onto the line through a and b, and clamps the result to the segment so that a point
// beyond an end is measured to that end. With a = (0,0), b = (10,0) and p = (13,4), t is 130/100,
// clamped to 1, and the distance to (10,0) is 5. When a and b are the same point t is 0, which
// avoids a division by zero and gives the plain distance to a.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// The first moment of the day in local time. Points and the axis range for an empty chart both go
// through here, so a price sits exactly on its day.
QDateTime dayOf(const QDate &date)
{
    return date.startOfDay();
}

} // namespace

// The order by date matters to the chart, which joins points in the order they are appended. A
// range whose start lies after its end matches no row and gives an empty list, like a fund without
// prices.
QList<FundPrice> FundPriceHistory(db::Database &clientData, const QString &cusip, const QString &fundCode,
                                  const QDate &from, const QDate &to)
{
    // Both days of the range count: a one-day range shows that day's price.
    db::Query q(clientData, QStringLiteral("SELECT PriceDate, Nav FROM VYKSPHST WHERE CUSIP = :P1 AND FundCode = :P2 "
                                           "AND PriceDate >= :P3 AND PriceDate <= :P4 ORDER BY PriceDate"));
    q.setParams({{QStringLiteral("P1"), cusip}, {QStringLiteral("P2"), fundCode}, {QStringLiteral("P3"), from},
                 {QStringLiteral("P4"), to}});
    QList<FundPrice> prices;
    q.forEachRow([&] {
        prices << FundPrice{q.field(VYKSPHST::PriceDate).asDate(), q.field(VYKSPHST::Nav).asFloat()};
    });
    return prices;
}

QString FundSeriesTitle(const QString &cusip, const QString &fundCode)
{
    return cusip + QLatin1Char('(') + fundCode + QLatin1Char(')');
}

// The order of the steps matters: the date fields must exist before buildChart so that the empty
// axes can show their range, the chart before its view, and all controls and connections before
// the stored settings are applied.
TfrmFundCompare::TfrmFundCompare(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmFundCompare"));
    setWindowTitle(QStringLiteral("Fund Performance Comparison"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // The default printer, in the chosen orientation, straight away.
    PrintOutput.title = QStringLiteral("Performance History");
    PrintOutput.destination = report::Destination::Printer;
    PrintOutput.showSetupDialog = false;
    PrintOutput.parent = this;

    auto *outer = new QHBoxLayout(this);
    auto *controls = new QVBoxLayout;
    outer->addLayout(controls, 0);

    auto *funds = new QGroupBox(QStringLiteral("Stocks/Mutual Funds"));
    auto *fundsLayout = new QVBoxLayout(funds);
    txtSearch = new QLineEdit;
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("Search by CUSIP"));
    fundsLayout->addWidget(txtSearch);
    prodGrid = new QTableView;
    prodGrid->setObjectName(QStringLiteral("prodGrid"));
    prodGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    prodGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    prodGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    prodGrid->verticalHeader()->hide();
    prodGrid->setMinimumHeight(fontMetrics().lineSpacing() * 10);
    fundsLayout->addWidget(prodGrid, 1);
    cmdAddToGraph = new QPushButton(QStringLiteral("&Add to Graph >>"));
    fundsLayout->addWidget(cmdAddToGraph, 0, Qt::AlignRight);
    controls->addWidget(funds, 1);

    auto *range = new QGroupBox(QStringLiteral("Transaction Range (Between)"));
    auto *rangeLayout = new QGridLayout(range);
    // Makes one captioned date field in the given row, starting at today. Its display format is
    // also the format in which the date is stored and read back.
    const auto dateBox = [&](const QString &caption, int row) {
        auto *edit = new QDateEdit;
        edit->setDisplayFormat(os::shortDateFormat());
        edit->setCalendarPopup(true);
        edit->setDate(os::today());
        auto *label = new QLabel(caption);
        label->setBuddy(edit);
        rangeLayout->addWidget(label, row, 0);
        rangeLayout->addWidget(edit, row, 1);
        return edit;
    };
    startDate = dateBox(QStringLiteral("Start Date"), 0);
    startDate->setObjectName(QStringLiteral("startDate"));
    endDate = dateBox(QStringLiteral("End Date"), 1);
    endDate->setObjectName(QStringLiteral("endDate"));
    controls->addWidget(range);

    auto *looks = new QHBoxLayout;
    auto *legend = new QGroupBox(QStringLiteral("Legend"));
    auto *legendLayout = new QVBoxLayout(legend);
    chkLegend = new QCheckBox(QStringLiteral("Display Legend"));
    chkLegend->setChecked(true);
    legendLayout->addWidget(chkLegend);
    looks->addWidget(legend);
    auto *depth = new QGroupBox(QStringLiteral("2D - 3D"));
    auto *depthLayout = new QVBoxLayout(depth);
    ScrollBar1 = new QScrollBar(Qt::Horizontal);
    ScrollBar1->setRange(1, 99);
    // Set before the signal is connected, so ScrollBar1Change does not run yet; it is called once
    // at the end of the constructor.
    ScrollBar1->setValue(m_depth);
    ScrollBar1->setMinimumWidth(fontMetrics().averageCharWidth() * 16);
    depthLayout->addWidget(ScrollBar1);
    looks->addWidget(depth, 1);
    controls->addLayout(looks);

    auto *printTo = new QGroupBox(QStringLiteral("Print To"));
    auto *printLayout = new QGridLayout(printTo);
    cboPOptions = new QComboBox;
    cboPOptions->addItems({QStringLiteral("Landscape"), QStringLiteral("Portrait")});
    cmdPrint = new QPushButton(QStringLiteral("&Printer"));
    cmdSaveBMP = new QPushButton(QStringLiteral("&Bitmap"));
    printLayout->addWidget(cboPOptions, 0, 0);
    printLayout->addWidget(cmdPrint, 0, 1);
    printLayout->addWidget(cmdSaveBMP, 1, 1);
    controls->addWidget(printTo);

    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close"));
    controls->addWidget(cmdClose, 0, Qt::AlignRight);

    buildChart();
    // The view reports where a click landed; a click that hits no line does nothing. A right click
    // refits the axes to the data, which undoes any zoom.
    chartView = new FundChartView(cChart, [this](const QPoint &pos) {
        if (QLineSeries *s = seriesAt(pos))
            cChartClickSeries(s);
    }, [this] { fitAxes(); });
    chartView->setObjectName(QStringLiteral("cChart"));
    chartView->setMinimumSize(420, 320);
    outer->addWidget(chartView, 1);

    connect(txtSearch, &QLineEdit::textChanged, this, [this] { txtSearchChange(); });
    connect(cmdAddToGraph, &QPushButton::clicked, this, [this] { cmdAddToGraphClick(); });
    connect(chkLegend, &QCheckBox::toggled, this, [this] { chkLegendClick(); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdSaveBMP, &QPushButton::clicked, this, [this] { cmdSaveBMPClick(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // The fund list.
    m_prodQuery = std::make_unique<db::Query>(ctx.dbPELK);
    m_prodModel = new db::DataSetModel(m_prodQuery.get(), this);
    connect(m_prodModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    m_prodModel->setColumns({{CUSIP::CUSIP, QStringLiteral("CUSIP")}, {CUSIP::FundCode, QStringLiteral("Fund Code")}});
    m_prodModel->attachView(prodGrid);
    ui::keepColumnShares(prodGrid, {36, 36});
    // A failure to open the list is shown but does not stop the window from being made; the list
    // just stays empty.
    try {
        m_prodQuery->setSql(QStringLiteral("SELECT * FROM CUSIP ORDER BY Cusip, Fundcode"));
        m_prodQuery->open();
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    // Nothing can be added when the list failed to open or holds no fund.
    cmdAddToGraph->setEnabled(m_prodQuery->isActive() && !m_prodQuery->isEmpty());

    cboPOptions->setCurrentIndex(0);
    resize(fontMetrics().averageCharWidth() * 150, fontMetrics().lineSpacing() * 34);
    restoreSettings();
    // A check box and a scroll bar signal only when their value changes. A stored value equal to
    // the present one would leave the chart untouched, so both handlers are run once by hand.
    chkLegendClick();
    ScrollBar1Change();
}

// Defined here because the header only declares db::Query, and the unique_ptr needs the complete
// type to delete it.
TfrmFundCompare::~TfrmFundCompare() = default;

void TfrmFundCompare::showModal(AppContext &ctx, QWidget *owner)
{
    std::unique_ptr<TfrmFundCompare> window;
    {
        // The hourglass lives only in this block, so the normal cursor is back before exec starts
        // waiting for the user.
        ui::WaitCursor hourglass;
        window = std::make_unique<TfrmFundCompare>(ctx, owner);
    }
    window->exec();
}

void TfrmFundCompare::buildChart()
{
    cChart = new QChart;
    cChart->setTitle(QStringLiteral("Performance History"));
    cChart->setBackgroundBrush(Qt::white);
    cChart->setBackgroundRoundness(0);
    // A clear back wall: the plot area shows the chart's white.
    cChart->setPlotAreaBackgroundVisible(false);
    cChart->setAnimationOptions(QChart::NoAnimation);

    QLegend *legend = cChart->legend();
    legend->setAlignment(Qt::AlignRight);
    legend->setBackgroundVisible(true);
    legend->setBrush(Qt::white);
    legend->setPen(QPen(Qt::black));
    // A box as big as its entries beside the plot, not a band down the whole chart: the legend
    // is placed by hand whenever the plot moves.
    legend->detachFromChart();
    // This also covers resizing the window, where no other code would move the detached legend
    // along with the plot.
    connect(cChart, &QChart::plotAreaChanged, this, [this] { placeLegend(); });
    auto *shadow = new QGraphicsDropShadowEffect;
    shadow->setOffset(5, 5);
    shadow->setBlurRadius(0);
    shadow->setColor(Qt::gray);
    legend->setGraphicsEffect(shadow);

    // Taken before any room for the legend is added. placeLegend starts from this value each time;
    // adding to the current margin instead would make it grow with every call.
    m_baseRightMargin = cChart->margins().right();
    m_dateAxis = new QDateTimeAxis;
    m_dateAxis->setFormat(os::shortDateFormat());
    m_dateAxis->setTickCount(6);
    // Whole dates side by side would not fit under the ticks.
    m_dateAxis->setLabelsAngle(-45);
    m_dateAxis->setTruncateLabels(false);
    m_navAxis = new QValueAxis;
    m_navAxis->setLabelFormat(QStringLiteral("%.2f"));
    cChart->addAxis(m_dateAxis, Qt::AlignBottom);
    cChart->addAxis(m_navAxis, Qt::AlignLeft);
    fitAxes();
}

// Works in two steps: first the right margin is set so that the plot leaves room, then the legend
// is put beside the plot. A hidden legend or a chart without lines asks for no room, which gives
// the plot its full width back.
void TfrmFundCompare::placeLegend()
{
    QLegend *legend = cChart->legend();
    constexpr double gap = 12;
    const QSizeF wanted = legend->isVisible() && !fundSeries().isEmpty()
                              ? legend->effectiveSizeHint(Qt::PreferredSize)
                              : QSizeF(0, 0);
    // Room for the legend on the right, kept as the plot's right margin.
    const int right = wanted.isEmpty() ? 0 : int(std::ceil(wanted.width() + gap));
    // With a legend 110.4 wide and a gap of 12, the room is 122.4 rounded up to 123; a base margin
    // of 20 then makes a right margin of 143.
    QMargins margins = cChart->margins();
    // Changing the margins moves the plot, which signals plotAreaChanged and brings control back
    // here. The comparison ends that circle: the next pass finds the margin already right.
    if (margins.right() != right + m_baseRightMargin) {
        margins.setRight(right + m_baseRightMargin);
        cChart->setMargins(margins);
    }
    if (wanted.isEmpty())
        return;
    const QRectF plot = cChart->plotArea();
    // A legend with many entries is held to the height of the plot.
    const QSizeF size(wanted.width(), std::min(wanted.height(), plot.height()));
    legend->setGeometry(QRectF(QPointF(plot.right() + gap, plot.top()), size));
    legend->update();
}

// Collected from the chart on each call, so there is no second list to keep in step when a series
// is added or removed.
QList<QLineSeries *> TfrmFundCompare::fundSeries() const
{
    QList<QLineSeries *> out;
    for (QAbstractSeries *s : cChart->series())
        if (auto *line = qobject_cast<QLineSeries *>(s))
            out << line;
    return out;
}

// Sets both axes to take in all the lines, whatever dates are now in the fields; the fields count
// only while the chart is empty. Any zoom is lost, because the ranges are set anew.
void TfrmFundCompare::fitAxes()
{
    // The limits start crossed, the smallest at the highest number and the largest at the lowest,
    // so that the first point replaces all four. They are still crossed afterwards only if there
    // was no point.
    double firstX = std::numeric_limits<double>::max(), lastX = std::numeric_limits<double>::lowest();
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (QLineSeries *s : fundSeries())
        for (const QPointF &p : s->points()) {
            firstX = std::min(firstX, p.x());
            lastX = std::max(lastX, p.x());
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    if (firstX > lastX) {
        // No line yet: the range the user has chosen, values from 0 to 1.
        const QDate from = std::min(startDate ? startDate->date() : os::today(), endDate ? endDate->date() : os::today());
        // The smaller date goes first even when the user has set the end before the start.
        const QDate to = std::max(startDate ? startDate->date() : os::today(), endDate ? endDate->date() : os::today());
        // A range of one day is widened to the next day, since an axis needs some length.
        m_dateAxis->setRange(dayOf(from), dayOf(to == from ? to.addDays(1) : to));
        m_navAxis->setRange(0, 1);
        return;
    }
    // A single day or a flat price still gets room around it.
    QDateTime first = QDateTime::fromMSecsSinceEpoch(qint64(firstX));
    QDateTime last = QDateTime::fromMSecsSinceEpoch(qint64(lastX));
    // If the only day is 10 March, the axis runs from 9 to 11 March.
    if (first == last) {
        first = first.addDays(-1);
        last = last.addDays(1);
    }
    m_dateAxis->setRange(first, last);
    // Prices from 10 to 12 get 5 percent of their span, 0.1, on both sides: 9.9 to 12.1. A flat
    // price has no span, so 5 percent of the price is used, but at least 0.5: a flat 20 gives 19
    // to 21, a flat 4 gives 3.5 to 4.5. The rounding below may move these ends again.
    const double margin = high > low ? (high - low) * 0.05 : std::max(std::abs(high) * 0.05, 0.5);
    m_navAxis->setRange(low - margin, high + margin);
    // Ticks at round prices.
    m_navAxis->applyNiceNumbers();
}

void TfrmFundCompare::txtSearchChange()
{
    const QString text = txtSearch->text();
    // Each CUSIP begins with an empty text, so without this check clearing the box could move the
    // selection.
    if (text.isEmpty() || !m_prodQuery->isActive())
        return;
    db::LocateOptions o;
    o.partialKey = true;
    o.caseInsensitive = true;
    // No CUSIP beginning so leaves the list where it is.
    m_prodQuery->locate(CUSIP::CUSIP, text, o);
}

// The dates are read at the moment of the click, and changing them later does not alter lines
// already drawn. Lines on one chart can therefore cover different periods. Adding a fund twice
// gives two lines with the same title.
void TfrmFundCompare::cmdAddToGraphClick()
{
    if (!m_prodQuery->isActive() || m_prodQuery->isEmpty())
        return;
    const QString cusip = m_prodQuery->field(CUSIP::CUSIP).asString();
    const QString fundCode = m_prodQuery->field(CUSIP::FundCode).asString();
    QList<FundPrice> prices;
    {
        // Ends with this block, before the message about missing prices can appear.
        ui::WaitCursor hourglass;
        try {
            prices = FundPriceHistory(m_ctx.dbPELK, cusip, fundCode, startDate->date(), endDate->date());
        } catch (const std::exception &e) {
            ui::showError(QString::fromUtf8(e.what()), this);
            return;
        }
    }
    // Leaving before a series is made keeps an empty entry out of the legend.
    if (prices.isEmpty()) {
        ui::showInformation(QStringLiteral("No price history data available for this fund. No data will be added."), this);
        return;
    }
    auto *series = new QLineSeries;
    series->setName(FundSeriesTitle(cusip, fundCode));
    for (const FundPrice &p : prices)
        series->append(double(dayOf(p.date).toMSecsSinceEpoch()), p.nav);
    // The chart gives a new series the first colour no other series is using.
    cChart->addSeries(series);
    // A series can be attached to an axis only once it belongs to the chart, so this has to follow
    // addSeries. Without the axes the line would not follow the dates and prices shown.
    series->attachAxis(m_dateAxis);
    series->attachAxis(m_navAxis);
    // Read back after addSeries, when the chart has given the line its colour; changing just the
    // width of this pen keeps that colour.
    QPen pen = series->pen();
    pen.setWidthF(2);
    series->setPen(pen);
    fitAxes();
    placeLegend();
}

QLineSeries *TfrmFundCompare::seriesAt(const QPoint &pos) const
{
    // The click is taken from the view through the scene into the chart's coordinates, the same
    // ones mapToPosition gives for the prices, so distances come out in pixels at any zoom.
    const QPointF at = cChart->mapFromScene(chartView->mapToScene(pos));
    QLineSeries *best = nullptr;
    double bestDistance = kClickReach;
    for (QLineSeries *s : fundSeries()) {
        const QList<QPointF> points = s->points();
        for (int i = 0; i < points.size(); ++i) {
            const QPointF a = cChart->mapToPosition(points.at(i), s);
            // The last point is paired with itself, so a line with a single price can still be
            // hit.
            const QPointF b = i + 1 < points.size() ? cChart->mapToPosition(points.at(i + 1), s) : a;
            const double d = distanceToSegment(at, a, b);
            if (d <= bestDistance) {
                bestDistance = d;
                best = s;
            }
        }
    }
    return best;
}

void TfrmFundCompare::cChartClickSeries(QLineSeries *series)
{
    // The list is searched by pointer alone, so a series that has left the chart is turned away
    // without being touched.
    if (!series || !fundSeries().contains(series))
        return;
    if (!ui::askYesNo(QStringLiteral("Delete this series?"), this))
        return;
    // removeSeries hands the ownership back to the caller, so the series has to be deleted here.
    // The axes then shrink to the remaining lines, or return to the chosen dates when none is
    // left.
    cChart->removeSeries(series);
    delete series;
    fitAxes();
    placeLegend();
}

void TfrmFundCompare::chkLegendClick()
{
    cChart->legend()->setVisible(chkLegend->isChecked());
    placeLegend();
}

void TfrmFundCompare::ScrollBar1Change()
{
    // Kept and stored, but the chart library draws flat: the depth changes nothing on screen.
    m_depth = ScrollBar1->value();
}

void TfrmFundCompare::cmdPrintClick()
{
    // A copy, so the orientation chosen for this print does not alter PrintOutput.
    report::PrintOptions o = PrintOutput;
    o.orientation = cboPOptions->currentText() == QLatin1String("Portrait") ? QPageLayout::Portrait : QPageLayout::Landscape;
    try {
        report::PrintJob job(o);
        job.run([this](report::Report &r) {
            // The chart fills the page inside its margins, laid out anew for that size.
            r.chart(QRectF(QPointF(r.leftMargin(), r.topMargin()), QPointF(r.marginRight(), r.marginBottom())), cChart);
        });
        // Reached only when the job has run without an exception; after a failure the document of
        // the previous print stays.
        LastDocument = job.document();
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
    }
}

void TfrmFundCompare::cmdSaveBMPClick()
{
    QFileDialog dlg(this, QStringLiteral("Save Graph to Bitmap"), ui::saveDialogFolder(),
                    QStringLiteral("Bitmap (*.bmp)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("bmp"));
    dlg.selectFile(QStringLiteral("mygraph"));
    // Cancelling leaves the remembered folder as it was. Once a name is chosen the folder is
    // remembered, even if writing the file then fails.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString fileName = dlg.selectedFiles().first();
    ui::rememberSaveFolder(fileName);
    SaveGraph(fileName);
}

bool TfrmFundCompare::SaveGraph(const QString &fileName)
{
    // Takes the view as it stands on screen, with its present size and zoom, whereas printing lays
    // the chart out for the page. The conversion drops any transparency.
    const QImage picture = chartView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The format is given explicitly, so the file holds a bitmap whatever extension the user
    // typed.
    QImageWriter writer(fileName, "bmp");
    if (!writer.write(picture)) {
        ui::showError(QStringLiteral("The graph could not be saved to %1: %2").arg(fileName, writer.errorString()), this);
        return false;
    }
    return true;
}

void TfrmFundCompare::restoreSettings()
{
    // Without a storage the defaults stay, and saveSettings later writes nothing.
    m_storage = ui::attachPlacement(this, QStringLiteral("FundCompareWindow"));
    if (!m_storage)
        return;
    m_storage->activate();
    chkLegend->setChecked(m_storage->readBool(QStringLiteral("chkLegend.Checked"), chkLegend->isChecked()));
    // A stored date that is no date (or none) leaves today.
    for (QDateEdit *edit : {startDate, endDate}) {
        // The key is built from the object name, for example "startDate.Text", so renaming the
        // field would lose the stored date. The text is read in the current display format; if
        // that has changed since it was stored, the text may not parse.
        const QString text = m_storage->readString(edit->objectName() + QStringLiteral(".Text"));
        const QDate date = QDate::fromString(text, edit->displayFormat());
        if (date.isValid())
            edit->setDate(date);
    }
    // The scroll bar keeps a stored value within its range of 1 to 99.
    ScrollBar1->setValue(m_storage->readInteger(QStringLiteral("ScrollBar1.Position"), ScrollBar1->value()));
    fitAxes();
}

// Writes under the same keys that restoreSettings reads; the two must be changed together.
void TfrmFundCompare::saveSettings()
{
    if (!m_storage)
        return;
    m_storage->writeBool(QStringLiteral("chkLegend.Checked"), chkLegend->isChecked());
    for (QDateEdit *edit : {startDate, endDate})
        m_storage->writeString(edit->objectName() + QStringLiteral(".Text"), edit->text());
    m_storage->writeInteger(QStringLiteral("ScrollBar1.Position"), ScrollBar1->value());
}

void TfrmFundCompare::done(int result)
{
    // Every way out (Close, Escape, the close box) keeps the settings.
    saveSettings();
    // Done while the window is still open, as QDialog::done hides it and ends exec, after which
    // showModal frees the window.
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}

} // namespace reportcenter
