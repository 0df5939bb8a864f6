#pragma once

// "Product Dates": lists the products of one kind with their owners, chosen by a date of the
// product (a month of any year or a range of dates), company, product type, agent, status, account
// type, the owner's age and tags, as a product dates list, an agent production list grouped by
// agent (optionally over the agents of the products' commission rows), a list by company or a list
// of insurance plans; prints it, labels its owners or copies them into a new mass-mailing list.
//
//   TfmProductDates dlg(ctx, mainWindow);
//   dlg.Tag = 5;                 // the Reports menu item: 5 opens the stock and fund product dates
//   dlg.exec();

#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

#include "platform/db/query.h"
#include "platform/report/printjob.h"
#include "reports/commissionwindow.h"
#include "reports/productdatesreport.h"

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfmProductDates : public QDialog
{
    Q_OBJECT
public:
    explicit TfmProductDates(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmProductDates() override;

    // The menu item that opened the window: 0 to 3 the report type for policies, 4 to 7 the
    // product dates list of annuities, stocks and funds, variable annuities and variable life.
    int Tag = 0;

    RadioGroup ReportType;
    QComboBox *FileType = nullptr;        // "P&roduct Category"
    QComboBox *QueryDates = nullptr;      // "&Query Which Date"
    QComboBox *DateRange = nullptr;       // "All", "January" to "December", "From/Thru"
    QComboBox *StatusList = nullptr;
    QComboBox *IraTypeList = nullptr;     // "&Account Type"
    QListWidget *ProductList = nullptr;
    QListWidget *CompanyList = nullptr;
    QLabel *AgentLabel = nullptr;
    QListWidget *AgentList = nullptr;
    QPushButton *AgentAllBtn = nullptr;
    QCheckBox *CheckBoxUseComAgent = nullptr;
    QLineEdit *IncludeTag = nullptr;
    QLineEdit *ExcludeTag = nullptr;
    QCheckBox *CumulativeTags = nullptr;
    QLineEdit *ageFrom = nullptr;
    QLineEdit *ageThru = nullptr;
    QListWidget *FieldList = nullptr;
    QListWidget *SortFieldList = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *RemoveBtn = nullptr;
    QPushButton *ProcessBtn = nullptr, *ViewBtn = nullptr, *PrintBtn = nullptr, *LabelsBtn = nullptr,
                *TransferBtn = nullptr, *SetupBtn = nullptr, *HelpBtn = nullptr, *CloseBtn = nullptr;

    QString ProductTableName, CommissionTableName;
    QString DateColumnName;               // taken when Process runs
    QString AgentGroupField = QStringLiteral("AgentName");
    QDate FromDate, ThruDate;             // the "From/Thru" range; the zero date when none
    QStringList StatusCodes;              // parallel to StatusList
    QStringList IraTypeCodes;             // parallel to IraTypeList

    // The result of the last Process (rows that pass the row filter are the report's).
    db::Query pResultSet;
    // The grand totals of the last report printed.
    reports::ProductDatesSums Sums;

    // Where View, Print and Labels send their pages; Print asks through the kit's setup dialog and
    // Labels asks for its output unless a test turns that off.
    report::PrintOptions ViewOutput;
    report::PrintOptions PrintOutput;
    report::PrintOptions LabelOutput;
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }

    // The choices as the controls hold them now.
    reports::ProductDatesOptions options() const;
    // The record numbers of the result's rows that pass the row filter as it stands now.
    QList<qint64> passingRecords();

    void FillDateKinds();
    void FillSortFields();
    void FillStatusList();
    void FillLookupList(QListWidget *list, const QString &table);
    void SelectDateColumn();
    bool RunProductDatesQuery();
    bool RunAgentProductionQuery();
    bool RunCompanyQuery();
    bool RunInsurancePlansQuery();
    void DisableResultButtons();
    void EnableResultButtons();

    void ProcessBtnClick();
    void ViewBtnClick();
    void PrintBtnClick();
    void LabelsBtnClick();
    void TransferBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    std::unique_ptr<report::PrintJob> m_lastJob;
    bool m_shown = false;
    int m_lastDateRange = 0;

    reports::ProductDatesKind kind() const;
    reports::ProductDatesReport reportType() const;
    bool runQuery();
    void ReportTypeClick();
    void FileTypeChange();
    void UseComAgentClick();
    void AgentAllBtnClick();
    void DateRangeClick();
    void showAgentChoice(bool agentProduction);
    void printTo(const report::PrintOptions &output);
};

// Opens the window modally for the menu item's Tag.
void ShowProductDates(AppContext &ctx, QWidget *parent, int tag);
