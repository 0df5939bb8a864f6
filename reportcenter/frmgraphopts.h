#pragma once

// The "Graph Options" dialog of the asset allocation statements: chart type, the 3-D values,
// the background colour and gradient, with a preview that follows every change at once.
//
//   QStringList strChart = ...;              // the window's stored lines
//   EditGraphOptions(this, strChart, printed ? &classes : nullptr);

#include <functional>
#include <optional>

#include <QDialog>

#include "reportcenter/reportgraphs.h"

class QCheckBox;
class QChartView;
class QComboBox;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace reportcenter {

class TfrmGraphOpts : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGraphOpts(QWidget *owner = nullptr);
    ~TfrmGraphOpts() override;

    // Six points "Data 0" to "Data 5" of random whole values from 0 to 29.
    void FillSampleData();
    // The statement's classes and values, into the preview.
    void FillSeries(const QStringList &labels, const QStringList &values);
    void LoadOptions(const TGraphOptions &options);
    TGraphOptions StoreOptions() const;
    // The options of the last "&OK"; nullopt when the dialog was closed otherwise.
    const std::optional<TGraphOptions> &accepted() const { return m_accepted; }

    // Asks for the background colour; replaced by tests. Nullopt: the user cancelled.
    std::function<std::optional<QColor>(const QColor &current, QWidget *parent)> ChooseColor;

    QTabWidget *PageControl1 = nullptr;
    QRadioButton *chkPieChart = nullptr;
    QRadioButton *chkLineChart = nullptr;
    QRadioButton *chkBarChart = nullptr;
    QRadioButton *chkHBarChart = nullptr;
    QCheckBox *chk3d = nullptr;
    QScrollBar *scrollElevation = nullptr;
    QScrollBar *scrollPerspective = nullptr;
    QScrollBar *scrollTilt = nullptr;
    QPushButton *cmdFillColor = nullptr;
    QCheckBox *chkUseGradient = nullptr;
    QComboBox *cboStartColor = nullptr;
    QComboBox *cboEndColor = nullptr;
    QComboBox *cboDirection = nullptr;
    QPushButton *cmdOk = nullptr;
    QChartView *chartPreview = nullptr;
    TfrmGraphCreate Preview;

    // The tab pages by position.
    enum { ChartTypePage = 0, Settings3DPage = 1, FillOptionsPage = 2 };

protected:
    void showEvent(QShowEvent *event) override;

private:
    TGraphOptions m_shown;        // what the preview shows (colours, direction, 3-D)
    std::optional<TGraphOptions> m_accepted;
    int m_page = ChartTypePage;
    bool m_turningPage = false;
    QWidget *buildChartTypePage();
    QWidget *build3DPage();
    QWidget *buildFillPage();
    void applyPreview();
    // The chart type of the checked radio button; `otherwise` when none is checked.
    int checkedChartType(int otherwise) const;
    void chartTypeClicked();
    void pageChanging(int index);
    void fillColorClick();
    void gradientChanged();
    void cmdOkClick();
};

// The statement's graph data for the preview: class names and their values.
struct GraphClasses
{
    QStringList labels;
    QStringList values;
};

// The "Graph Options" button of a statement window: reads the options from `strChart` (a
// damaged list starts from the window's design lines), shows the dialog over `window` with
// the statement's classes, or with sample data before the window has printed (`classes`
// null), and writes the options back after "&OK". True when the options were accepted.
bool EditGraphOptions(QWidget *window, QStringList &strChart, const GraphClasses *classes);

} // namespace reportcenter
