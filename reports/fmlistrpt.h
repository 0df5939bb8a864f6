#pragma once

// "Client List Reports": picks persons of the linear client table (status, dependents, companies,
// groups, agents, birth or anniversary month, ages, tags, sort) and prints them as a one-line or
// two-line client list, a birthdate or a wedding anniversary list, as address labels, or copies
// them into a new mass-mailing list. The main window shows it modally; its Tag picks the style
// it starts with (0 the one-line list, 2 birthdates).
//
//   TfmListRpt dlg(ctx, this);
//   dlg.Tag = 2;
//   dlg.exec();

#include <memory>

#include <QDialog>
#include <QList>
#include <QString>

#include "platform/db/query.h"
#include "platform/report/printjob.h"
#include "reports/clientlist.h"
#include "reports/commissionwindow.h"

class AppContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;

namespace ui {
class FormStorage;
}

class TfmListRpt : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 2500;

    explicit TfmListRpt(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmListRpt() override;

    // Set by the opener before showing: the report style to start with.
    int Tag = 0;

    // ---- controls ----
    RadioGroup ReportStyle;   // "Single Line", "Double Line", "Birthdate", "Anniversary"
    QTabWidget *Notebook = nullptr;   // "&1 Main Query", "&3 Preview Results"
    QComboBox *StatusList = nullptr;  // "Active", "Inactive"
    QCheckBox *InsuredOnly = nullptr, *GroupOnly = nullptr, *ExcludeDependents = nullptr, *CompaniesOnly = nullptr,
              *CumulativeTags = nullptr, *UseTitles = nullptr;
    QLineEdit *IncludeTag = nullptr, *ExcludeTag = nullptr;
    QListWidget *AgentGrid = nullptr;      // the agents; several may be chosen
    QListWidget *FieldList = nullptr;      // "A&vailable Sort Fields"
    QListWidget *SortFieldList = nullptr;  // "Sort Fields Used"
    QGroupBox *DatePanel = nullptr;        // shown for birthdates and anniversaries
    QLabel *DateRangeLabel = nullptr;      // "&Birthdate Range" / "&Anniversary Range"
    QComboBox *DateRange = nullptr;        // "All", "January" .. "December"
    QLineEdit *ageFrom = nullptr, *ageThru = nullptr;
    QTableWidget *ResultGrid = nullptr;    // the result's persons on the results page
    QLabel *TotalPanel = nullptr;          // "Total: n"
    QPushButton *ProcessBtn = nullptr, *ViewBtn = nullptr, *PrintBtn = nullptr, *LabelsBtn = nullptr,
                *TransferBtn = nullptr, *SetupBtn = nullptr, *HelpBtn = nullptr, *CloseBtn = nullptr;

    // The date column the chosen style lists by; empty for the plain lists.
    QString DateField;
    // Rows printed by the last report.
    int RowCount = 0;

    // Where Print, View and Labels send their pages; Print and Labels ask first through the kit's
    // setup dialog unless a caller (a test) decides.
    report::PrintOptions PrintOutput;
    report::PrintOptions ViewOutput;
    report::PrintOptions LabelOutput;
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }

    // The result of the last Process and its rows that pass the filter as it stands now.
    db::Query qResultSet;
    QList<qint64> passingRecords();

    // The options as the controls hold them now.
    reports::ClientListOptions options() const;

    // ---- commands ----
    void ProcessBtnClick();
    void ViewBtnClick();
    void PrintBtnClick();
    void LabelsBtnClick();
    void TransferBtnClick();
    void ReportStyleClick();
    // Builds and opens the statement of the options; whether a row passes the filter.
    bool BuildClientListQuery();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void setResultButtons(bool enabled);
    void printTo(report::PrintOptions options);
    void fillResultsPage();
    void restoreSizes();
    void saveSizes();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    QSplitter *m_styleSplit = nullptr;  // the style group's width
    QSplitter *m_sortSplit = nullptr;   // the sort lists' panel width
    QSplitter *m_sortLists = nullptr;   // the used sort fields' height
    std::unique_ptr<report::PrintJob> m_lastJob;
    bool m_shown = false;
    // A command is running: it lets window messages run between rows, and a second command (or
    // closing the window) must not pull the result from under it.
    bool m_busy = false;
};

// Opens the window with the style `tag` (the main window's "Client Lis&t" and "&Birthdates").
void ShowClientListReports(AppContext &ctx, QWidget *parent, int tag);
