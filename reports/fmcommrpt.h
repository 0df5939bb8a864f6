#pragma once

// "Policy Commission Report": what commission (or override) the chosen agent is owed on the
// policies that carry the agent's commission records, as of a commission date. Process gathers
// the records into the run's work table, thins them by age, company and payment month and lets the
// user untick single policies; View shows the lines in the report view and Print prints them, both
// laid out by the report definition "CRPC" (commission) or "CRPO" (override).
//
//   TfmCommRpt report(ctx, mainWindow);   // modal, from the main window's "&Policy" item
//   report.exec();

#include "reports/commissionselect.h"
#include "reports/commissionwindow.h"
#include "reports/policycommission.h"

class TfmRptView;

class TfmCommRpt : public CommissionReportWindow
{
    Q_OBJECT
public:
    explicit TfmCommRpt(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmCommRpt() override;

    RadioGroup QueryDates;   // "Application", "Issue"

    // The criteria as the controls hold them now.
    reports::PolicyCommissionCriteria criteria() const;
    // The column of the query date: "AppDate" or "IssueDate".
    QString QueryDateField;

    // The lines of the last view or print, with their total.
    db::Currency Total;
    // The title of the view and the second header line of the print: report type, query date,
    // year range and agent.
    QString reportTitle() const;

protected:
    void ProcessBtnClick() override;
    void ViewBtnClick() override;
    void PrintBtnClick() override;

private:
    void SetQueryDateField();
    void ShowSelectDialog();
    // Every line of the report in order, the totals line last; Total is their sum.
    QList<QStringList> reportLines();
};

// "Select Commissions" over the policy commission report's work table.
class TfmCommRptSelect : public CommissionSelectDialog
{
    Q_OBJECT
public:
    explicit TfmCommRptSelect(TfmCommRpt &report);
};

extern TfmCommRpt *fmCommRpt;

// Opens the report modally on the context's connections (the "&Policy" commission report item).
void ShowPolicyCommissionReport(AppContext &ctx, QWidget *parent);
