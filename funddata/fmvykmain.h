#pragma once

// "Quorvin Software - Vyk Download Manager": the fund-data workbench. It lists the tracked files
// (VYKTRAK with the company of FUNDID) under the user's filters and order, and from there starts
// the download, deletes staged files, clears import marks and opens the setup and the small
// windows. It owns the received-file log and the staged-record query that the subsystem's other
// windows use through fmVykMain.
//
// The main window's "&Vyk Tidepost Manager" item opens it through Open(), which runs the access
// check first and opens nothing when the check or the tables fail.

#include <memory>

#include <QList>
#include <QString>
#include <QWidget>

#include "funddata/importengine.h"
#include "funddata/trackedfiles.h"
#include "platform/report/printjob.h"

class AppContext;
class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QTableView;

namespace db {
class DataSetModel;
class Query;
class Table;
}
namespace ui {
class FormStorage;
class GridLooks;
}

namespace funddata {

class ImportEngine;

class TfmVykMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfmVykMain(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmVykMain() override;

    // The access check, then the window with its tables open and its view built; nullptr (after
    // the message) when the check is cancelled or the tables cannot be opened.
    static TfmVykMain *Open(AppContext &ctx, QWidget *parent = nullptr);

    // Opens the fund-data tables; false after "Error Opening Tables".
    bool OpenTables();
    // Rebuilds the import-log view from the filter panel.
    void BuildImportLogQuery();
    // Records a received archive in the received-file log.
    void LogReceivedFile(const QString &key);
    // The staged records of the current import-log row, in sequence order; only those never
    // imported when `pendingOnly`. The detail view and the import read them from qVykData().
    void OpenStagedRecords(bool pendingOnly);

    AppContext &context() const { return m_ctx; }
    db::Query &qImportLog() const { return *m_importLog; }
    db::Query &qVykData() const { return *m_vykData; }
    db::Table &DBftplog() const { return *m_ftplog; }
    // The library of the download component, registered with the system on first use.
    QString ComponentLibrary;

    // Columns of the grid.
    enum Column { ProcessDateColumn, FileTypeColumn, DataTypeColumn, FileNameColumn, CompanyColumn, ImportDateColumn,
                  ImportTimeColumn, ErrorsColumn, ReqNoColumn };

    // The key of an import-log row (0-based, in the view's order).
    TrackedFileKey keyOfRow(int row) const;
    // The selected rows of the grid, in the order they were selected.
    QList<int> selectedRowsInSelectionOrder() const;
    // The same in the order of the view.
    QList<int> selectedRowsInViewOrder() const;

    // ---- controls ---------------------------------------------------------------------------
    QMenuBar *MainMenu = nullptr;
    QAction *DownloadFiles1 = nullptr;      // "&Download Files"
    QAction *OpenArchiveFolder1 = nullptr;  // "Open &Archive Folder"
    QAction *CusipAssignment1 = nullptr;    // "Mutual Fund CUSIP Assignment"
    QAction *UpdateCusipTable1 = nullptr;   // "&Update CUSIP Table (cusip.txt)"
    QAction *UpdateCompany1 = nullptr;      // "Update Company/Product Type"
    QAction *CusipGlobalUpdate1 = nullptr;  // "CUSIP + Fund # &Global Update"
    QAction *EnableAutomaticAdjustments = nullptr; // "Enable Automatic Adjustments", checkable
    QAction *Close1 = nullptr;              // "&Close"
    QAction *Setup1 = nullptr;              // "&Setup"
    QAction *FTPLog1 = nullptr;             // "&FTP Log"
    QAction *ImportLog1 = nullptr;          // "&Import Log"
    QAction *FundIDTable1 = nullptr;        // "&View/Edit Fund ID Table"
    QAction *About1 = nullptr;              // "&About"

    QComboBox *SortBy = nullptr;            // "Sort &By"
    QComboBox *Company = nullptr;           // "<All>" and the companies of FUNDID
    QCheckBox *PendingOnly = nullptr;       // "&Pending Only"
    QCheckBox *HideErrors = nullptr;        // "&Hide Files With Errors"
    QLineEdit *DateFrom = nullptr;          // "Fr&om", a date as the date edits take it
    QLineEdit *DateThru = nullptr;          // "&Thru"
    QListWidget *FileTypes = nullptr;       // the file-type check list
    QPushButton *SelectAllTypesBtn = nullptr;
    QPushButton *DeselectAllTypesBtn = nullptr;

    QTableView *DBGrid1 = nullptr;
    ui::GridLooks *GridLooks = nullptr;
    QAction *Import2 = nullptr;             // grid pop-up "&Import"
    QAction *SelectAll1 = nullptr;
    QAction *DeselectAll1 = nullptr;
    QAction *ClearImportDate1 = nullptr;    // "Clear Import Date/Time"
    QAction *Refresh1 = nullptr;

    QPushButton *DownloadBtn = nullptr;
    QPushButton *ImportBtn = nullptr;
    QPushButton *ReportsBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QPushButton *ArchiveBtn = nullptr;
    QPushButton *SetupBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    // ---- commands -----------------------------------------------------------------------------
    void DownloadBtnClick();
    void ImportBtnClick();
    void DeleteBtnClick();
    void ClearImportDateClick();
    void SetupBtnClick();
    void CloseBtnClick();
    void FTPLogClick();
    void ImportLogClick();
    void AboutClick();
    void DetailClick();
    void EnableAutomaticAdjustmentsClick();
    void UpdateCusipTableClick();
    void FundIDTableClick();
    // The record report of the current row.
    void ReportsBtnClick();
    void ArchiveBtnClick();
    // The scanning report of an import run's error rows.
    void PrintScanningReport(const QList<ImportLogRow> &rows);

    // Where the reports go: the setup dialog lets the user choose printer, preview or file.
    report::PrintOptions ReportOutput;
    // The last report printed (its pages stay readable).
    const report::PrintJob *lastReport() const { return m_lastReport.get(); }
    void CusipAssignmentClick();     // "Mutual Fund CUSIP Assignment"
    void UpdateCompanyClick();       // "Update Company/Product Type"
    void CusipGlobalUpdateClick();   // "CUSIP + Fund # &Global Update"

    // The file-type check list as the filter reads it (entry i is internal type i + 1).
    QList<bool> checkedFileTypes() const;
    void applyFileTypeFilter();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildFilterPanel(QBoxLayout *layout);
    void fillCompanies();
    void rebuildWhenShown();
    void saveChoices();
    void installImporters(ImportEngine &engine);

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    db::Query *m_importLog = nullptr;
    db::Query *m_vykData = nullptr;
    db::Table *m_ftplog = nullptr;
    db::DataSetModel *m_model = nullptr;
    class SelectionOrder *m_selectionOrder = nullptr;
    bool m_tablesOpen = false;
    std::unique_ptr<report::PrintJob> m_lastReport;
};

// The open download manager; null while there is none.
extern TfmVykMain *fmVykMain;

} // namespace funddata
