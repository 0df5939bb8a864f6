#pragma once

// "Fixed Annuity Commission Report": the annuity deposits on which the chosen agent is owed
// commission (or override) as of a commission date, each with its commission, and the totals.
// Process gathers the deposits into the run's work table, thins them by age and payment month and
// lets the user untick single deposits; View previews and Print prints the report, drawn by the
// report kit.
//
//   TfmACommRpt report(ctx, mainWindow);   // modal, from the main window's "&Annuity" item
//   report.exec();

#include "reports/annuitycommission.h"
#include "reports/commissionselect.h"
#include "reports/commissionwindow.h"

namespace report {
class Report;
}

class TfmACommRpt : public CommissionReportWindow
{
    Q_OBJECT
public:
    explicit TfmACommRpt(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmACommRpt() override;

    reports::AnnuityCommissionCriteria criteria() const;

    // Where View sends its pages (the preview); Print uses ReportOutput (the printer).
    report::PrintOptions ViewOutput;

    // The sums of the last report's totals line.
    reports::AnnuityTotals LastTotals;

    // The report itself, drawn from the work table onto `r`.
    void PrintReport(report::Report &r);

protected:
    void ProcessBtnClick() override;
    void ViewBtnClick() override;
    void PrintBtnClick() override;

private:
    void ShowSelectDialog();
    void runReport(const report::PrintOptions &options);
};

// "Select Commissions" over the annuity commission report's work table.
class TfmACommRptSelect : public CommissionSelectDialog
{
    Q_OBJECT
public:
    explicit TfmACommRptSelect(TfmACommRpt &report);
};

extern TfmACommRpt *fmACommRpt;

// Opens the report modally on the context's connections (the "&Annuity" commission report item).
void ShowAnnuityCommissionReport(AppContext &ctx, QWidget *parent);
