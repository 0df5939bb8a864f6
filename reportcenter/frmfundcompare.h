#pragma once

// "Fund Performance Comparison": the price history of any number of funds as lines on one chart,
// so that their performance over a period can be compared. A line is added per click of
// "&Add to Graph >>" for the fund chosen in the list, deleted by clicking it, and the chart is
// printed or saved as a bitmap. Nothing is written to the database.

#include <QDialog>
#include <memory>

#include <QList>
#include <QString>

#include "platform/report/document.h"
#include "platform/report/printjob.h"

class AppContext;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeAxis;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QScrollBar;
class QTableView;
class QValueAxis;

namespace db {
class Database;
class DataSetModel;
class Query;
} // namespace db

namespace ui {
class FormStorage;
}

namespace reportcenter {

// A fund's net asset value on a day (VYKSPHST).
struct FundPrice
{
    QDate date;
    double nav = 0;
};

// The prices of one fund from `from` to `to`, both days included, in date order.
QList<FundPrice> FundPriceHistory(db::Database &clientData, const QString &cusip, const QString &fundCode,
                                  const QDate &from, const QDate &to);

// The title of a fund's line: its CUSIP, then its fund code in parentheses ("123456789(F1)").
QString FundSeriesTitle(const QString &cusip, const QString &fundCode);

class TfrmFundCompare : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFundCompare(AppContext &ctx, QWidget *parent = nullptr);
    ~TfrmFundCompare() override;

    // Makes the window under the hourglass, shows it modally over `owner` and frees it.
    static void showModal(AppContext &ctx, QWidget *owner);

    // "Stocks/Mutual Funds"
    QLineEdit *txtSearch = nullptr;
    QTableView *prodGrid = nullptr;
    QPushButton *cmdAddToGraph = nullptr;
    // "Transaction Range (Between)"
    QDateEdit *startDate = nullptr, *endDate = nullptr;
    // "Legend", "2D - 3D"
    QCheckBox *chkLegend = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    // "Print To"
    QComboBox *cboPOptions = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdSaveBMP = nullptr;
    QPushButton *cmdClose = nullptr;

    QChartView *chartView = nullptr;
    QChart *cChart = nullptr;

    // Where "&Printer" prints: the default printer, in the orientation chosen, without asking.
    report::PrintOptions PrintOutput;
    // The pages of the last print (tests read them).
    report::Document LastDocument;

    // The fund lines on the chart, in the order they were added.
    QList<QLineSeries *> fundSeries() const;
    // The chart's 3-D depth in percent (follows the "2D - 3D" scroll bar; the chart is drawn flat).
    int chartDepth() const { return m_depth; }
    // The line under `pos` (in the chart view's coordinates), the nearest within a few pixels;
    // nullptr when none is that close.
    QLineSeries *seriesAt(const QPoint &pos) const;

    void txtSearchChange();
    void cmdAddToGraphClick();
    void cChartClickSeries(QLineSeries *series);
    void chkLegendClick();
    void ScrollBar1Change();
    void cmdPrintClick();
    void cmdSaveBMPClick();
    // Writes the chart as a bitmap to `fileName`; false (after telling the user) when it cannot.
    bool SaveGraph(const QString &fileName);

    void done(int result) override;

private:
    AppContext &m_ctx;
    std::unique_ptr<db::Query> m_prodQuery;
    db::DataSetModel *m_prodModel = nullptr;
    QDateTimeAxis *m_dateAxis = nullptr;
    QValueAxis *m_navAxis = nullptr;
    ui::FormStorage *m_storage = nullptr;
    int m_depth = 15;
    int m_baseRightMargin = 0;

    void buildChart();
    void fitAxes();
    void placeLegend();
    void restoreSettings();
    void saveSettings();
};

} // namespace reportcenter
