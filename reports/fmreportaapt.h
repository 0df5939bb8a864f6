#pragma once

// "Agent Appointments Report": the appointments of the persons chosen in a grid of every person,
// filtered by companies, product types and status, printed through the report setup.

#include <memory>

#include <QList>
#include <QWidget>

#include "platform/report/printjob.h"

class AppContext;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTableView;

namespace db {
class DataSetModel;
class Query;
}

class TfmReportAapt : public QWidget
{
    Q_OBJECT
public:
    explicit TfmReportAapt(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmReportAapt() override;

    QTableView *ClientList = nullptr;       // every person by search name; Ctrl-click chooses several
    db::Query *DBpersons = nullptr;
    db::DataSetModel *PersonModel = nullptr;
    QLineEdit *EditSearch = nullptr;        // "&Search"
    QPushButton *SelectAllBtn = nullptr, *DeselectAllBtn = nullptr;
    QListWidget *CompanyListBox = nullptr;  // "Select C&ompanies"
    QListWidget *ProductListBox = nullptr;  // "Select P&roducts"
    QComboBox *StatusList = nullptr;        // "S&tatus"
    QPushButton *BitBtn1 = nullptr;         // "&Print Report"
    QPushButton *BitBtn2 = nullptr;         // close
    QSplitter *GridSplitter = nullptr, *ListSplitter = nullptr;

    report::PrintOptions ReportOutput;
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }
    int ReportTotal = 0; // of the last report

    void EditSearchChange();
    void BitBtn1Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_ctx;
    std::unique_ptr<report::PrintJob> m_lastJob;
};

// The open window; nullptr while none is open.
extern TfmReportAapt *fmReportAapt;
