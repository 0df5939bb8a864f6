#pragma once

// "Agent Book of Business Report": the products of one category carrying the names of the agents
// chosen in the grid, filtered by companies, product types, status and account type, printed
// through the report setup or written to a CSV file.

#include <memory>

#include <QWidget>

#include "platform/report/printjob.h"
#include "reports/commissionwindow.h"

class AppContext;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSplitter;
class QTableView;

namespace db {
class DataSetModel;
class Query;
}

class TfmReportBob : public QWidget
{
    Q_OBJECT
public:
    explicit TfmReportBob(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmReportBob() override;

    QTableView *AgentList = nullptr;        // "Select Agents"
    db::Query *DBagents = nullptr;
    db::DataSetModel *AgentModel = nullptr;
    QPushButton *SelectAllBtn = nullptr, *DeselectAllBtn = nullptr;
    QListWidget *CompanyListBox = nullptr;  // "Select Companies"
    QListWidget *ProductListBox = nullptr;  // "Select Products"
    RadioGroup FileType;                    // "Select Product Category"
    QComboBox *StatusList = nullptr;        // "&Status"
    QComboBox *IraTypeList = nullptr;       // "&Account Type"
    QCheckBox *CBSaveToCSV = nullptr;       // "&Save To CSV File"
    QPushButton *PrintBtn = nullptr, *CloseBtn = nullptr;
    QSplitter *ListSplitter = nullptr;

    report::PrintOptions ReportOutput;
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }
    // Where the CSV file goes; the save dialog asks unless a test gives the name.
    std::function<QString()> ChooseCsvFile;

    // A category was chosen: its status choices, and the account type where it has one.
    void FileTypeClick();
    void PrintBtnClick();
    bool WriteCsv(const QString &fileName);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QStringList selectedAgents() const;
    void setRunning(bool running);

    AppContext &m_ctx;
    std::unique_ptr<report::PrintJob> m_lastJob;
};

// The open window; nullptr while none is open.
extern TfmReportBob *fmReportBob;
