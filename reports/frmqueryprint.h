#pragma once

// "Print/View Report": the query tool's result printed as a simple table in a layout of the
// user's own. The columns are checked, ordered, sized and titled here; the title (on the first
// page only), three fonts, the orientation, the left margin, the number of lines that must be left
// for a page to go on, and the date-and-time footer. Everything is the tool's QueryPrintSettings:
// read when the window opens and written back when it closes, so a query file saved later keeps
// it.
//
//   TfrmQueryPrint dlg(tool.QueryPrintSettings, *tool.query, &tool);
//   dlg.exec();

#include <QDialog>

#include "platform/report/printjob.h"
#include "reports/queryfile.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace db {
class DataSet;
}

class TfrmQueryPrint : public QDialog
{
    Q_OBJECT
public:
    TfrmQueryPrint(reports::QueryPrintSettings &settings, db::DataSet &result, QWidget *parent = nullptr);
    ~TfrmQueryPrint() override;

    QListWidget *lstColumns = nullptr;       // "Available Columns", checked: printed
    QPushButton *cmdCheckAll = nullptr, *cmdUnCheckAll = nullptr;
    QLabel *lblColSize = nullptr;            // the selected column's width
    QPushButton *cmdModifyColumn = nullptr;
    QPushButton *cmdMoveUp = nullptr, *cmdMoveDown = nullptr;
    QLineEdit *EditTitle = nullptr;          // the selected column's heading
    QPlainTextEdit *txtTitle = nullptr;      // "Report Title"
    QCheckBox *chkPrintDateTime = nullptr;   // "Print Date and Time"
    QListWidget *lstFonts = nullptr;         // "Report Title", "Report Header", "Report Body"
    QPushButton *cmdFont = nullptr;
    QSpinBox *spinLinesLeft = nullptr;       // "Lines Left for New Page"
    QComboBox *cboOrientation = nullptr;     // "Portrait", "Landscape"
    QDoubleSpinBox *txtLeftMargin = nullptr; // "Left Margin at", inches
    QPushButton *cmdPrint = nullptr, *cmdClose = nullptr;

    // Where the report goes: the setup dialog offers printer or preview unless a test turns it off.
    report::PrintOptions ReportOutput;
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }

    void cmdModifyColumnClick();
    void cmdMoveUpClick();
    void cmdMoveDownClick();
    void cmdCheckAllClick();
    void cmdUnCheckAllClick();
    void cmdFontClick();
    void cmdPrintClick();

    // The report itself, on a report the caller made.
    void PrintReport(report::Report &r);

    // Picks the font of a section; the standard font dialog unless a test puts its own.
    std::function<std::optional<QFont>(const QFont &initial)> ChooseFont;

protected:
    void done(int result) override;

private:
    void lstColumnsClick();
    void EditTitleExit();
    void swapColumns(int from, int to);
    void StoreChecks();
    void StoreFields();
    void SetTabs(report::Report &r) const;
    void PrintTitle(report::Report &r);
    void PrintHeader(report::Report &r);
    void PrintFooter(report::Report &r);
    double centre() const;

    reports::QueryPrintSettings &m_settings;
    db::DataSet &m_result;
    std::unique_ptr<report::PrintJob> m_lastJob;
    int m_titleRow = -1; // the column whose heading EditTitle shows
};

// The query tool's Print: the window over the tool's result, modal.
void ShowQueryPrint(reports::QueryPrintSettings &settings, db::DataSet &result, QWidget *parent);
