#pragma once

// The balance line graphs of the year to date statement: the month-end and the year-end graph as
// plain values (title, points, left-axis bounds, colour, depth), the chart that draws them
// (TfrmLineCreate, never shown) and the "Graph Options" dialog (TfrmLineOpts) that sets the line
// colour and the 3-D depth of both and previews them.
//
// The depth is kept and edited so that the setting means what the user chose, but the charts are
// drawn flat: the chart library draws no 3-D.

#include <optional>

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"

class QBarCategoryAxis;
class QChart;
class QChartView;
class QColorDialog;
class QLineSeries;
class QPushButton;
class QScrollBar;
class QValueAxis;

namespace report {
class Report;
}

namespace reportcenter {

struct LineGraph
{
    QString title;
    QStringList labels;
    QList<double> values;
    // Fixed bounds of the left axis; nullopt: worked out from the points.
    std::optional<double> axisMin;
    std::optional<double> axisMax;
    QColor color = Qt::red;
    int depth = 15;               // percent; kept, drawn flat
};

// The month-end graph of the report year: every month whose total is above 0, by name. In the
// current calendar year the report month is always a point and carries `reportTotal`. The left
// axis reaches up to 568 at least, and to the largest point above that.
LineGraph MonthEndGraph(const QList<db::Currency> &monthTotals, int reportYear, int reportMonth, const QDate &today,
                        db::Currency reportTotal);
// The year-end graph: one point per year From .. To, zeros included; both axis bounds free.
LineGraph YearEndGraph(int from, int to, const QList<db::Currency> &yearTotals);
// The preview of "Graph Options": every month total above 0, by month name.
LineGraph PreviewGraph(const QList<db::Currency> &monthTotals);

// The twelve month totals as LineGraphMonthTotals keeps them (exact decimal texts) and back; a
// text that is no amount reads as 0.
QStringList MonthTotalTexts(const QList<db::Currency> &totals);
QList<db::Currency> MonthTotalsFromTexts(const QStringList &texts);

// The hidden chart the report draws its line graphs on: one red line series without point
// marks, white, no legend, titled "Month End Balance History", the left axis fixed at 0 .. 568.
class TfrmLineCreate
{
public:
    TfrmLineCreate();
    ~TfrmLineCreate();
    TfrmLineCreate(const TfrmLineCreate &) = delete;
    TfrmLineCreate &operator=(const TfrmLineCreate &) = delete;

    // Hands the chart to a view, which then owns it and must outlive this object.
    QChart *releaseChart();

    QChart *Chart = nullptr;
    QLineSeries *Series1 = nullptr;
    QBarCategoryAxis *BottomAxis = nullptr;
    QValueAxis *LeftAxis = nullptr;
    int Chart3DPercent = 15;

    // Shows `graph`: its title, points, colour, depth and axis bounds.
    void show(const LineGraph &graph);

    static constexpr double DesignMax = 568;

private:
    bool m_ownsChart = true;
};

// Draws `graph` into the rectangle 7 by 3.5 inches from (0.5 in, top). The cursor stays.
void PrintLineGraph(report::Report &r, const LineGraph &graph, double top);

// "Graph Options": the line colour and the 3-D depth of the year to date graphs, with a preview
// of the month totals in LineGraphMonthTotals. "OK" stores both in LineGraphColor and
// LineGraphDepth; "Cancel" (and Escape) changes nothing.
class TfrmLineOpts : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLineOpts(QWidget *owner = nullptr);
    ~TfrmLineOpts() override;

    QChartView *oChart = nullptr;
    QScrollBar *zBar = nullptr;
    QPushButton *cmdSelectColor = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QColorDialog *dlgColor = nullptr;
    TfrmLineCreate Preview;

    // The colour the line will have after "OK".
    QColor pendingColor() const { return m_pending; }
    // Redraws the preview in the pending colour at the scroll bar's depth.
    void BuildGraph();
    void zBarChange(int depth);
    void cmdSelectColorClick();
    void cmdOKClick();
    void cmdCancelClick();

private:
    QColor m_pending;
};

} // namespace reportcenter
