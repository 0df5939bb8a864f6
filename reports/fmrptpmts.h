#pragma once

// "Commission Audit Report": the policies of the chosen companies whose premium fell due in one
// month but for which no payment, or more than one, was recorded, so that the agent can check the
// companies' commission statements. OK collects them into an audit table for the run and prints
// them with the report kit; the table goes when the run ends.
//
//   TfmRptPmts audit(ctx, mainWindow);   // modal, from the main window's "C&ommission Audit"
//   audit.exec();

#include <memory>

#include <QDialog>

#include "platform/report/printjob.h"
#include "reports/commissionaudit.h"

class AppContext;
class QCheckBox;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace report {
class Report;
}

class TfmRptPmts : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRptPmts(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmRptPmts() override;

    QSpinBox *Month = nullptr;                // 1 to 12, the current month
    QSpinBox *Year = nullptr;                 // 1960 to next year, the current year
    QListWidget *CompanyList = nullptr;       // "&Select Companies"
    QCheckBox *PageBreakOnCompany = nullptr;  // "Page Break Between Companies"
    QPushButton *OkBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    // Where the report goes; the kit's setup dialog asks first unless a test turns it off.
    report::PrintOptions ReportOutput;
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }

    reports::AuditCriteria criteria() const;
    void OkBtnClick();
    // The audit table drawn onto `r`.
    void PrintReport(report::Report &r, const QList<reports::AuditRow> &rows);

private:
    AppContext &m_ctx;
    std::unique_ptr<report::PrintJob> m_lastJob;
    void CompanyListChange();
};

// Opens the audit modally on the context's connections (the "C&ommission Audit" item).
void ShowCommissionAudit(AppContext &ctx, QWidget *parent);
