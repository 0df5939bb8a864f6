/*
 * Runs the annuity commission report on top of the shared commission window. Process turns the
 * controls into criteria, builds the work table, thins it, opens the selection dialog over the
 * remaining rows and then enables View and Print. Those two differ only in the print options they
 * hand to runReport(), which draws through PrintReport(). The work table carries the rows from one
 * step to the next, so Process has to come before either of them.
 */
#include "reports/fmacommrpt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/report/picture.h"
#include "platform/report/report.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/commissionrules.h"
#include "reports/reportwindowparts.h"
#include "reports/worktable.h"
#include "shell/core/appcontext.h"

using namespace reports;

// Set by ShowAnnuityCommissionReport() while its window is open and null otherwise; the window's
// destructor clears it if it still points to that window.
TfmACommRpt *fmACommRpt = nullptr;

namespace {

const QString kTitle = QStringLiteral("Annuity Commission Report");

} // namespace

TfmACommRpt::TfmACommRpt(AppContext &ctx, QWidget *parent)
    : CommissionReportWindow(ctx,
                             {QStringLiteral("Fixed Annuity Commission Report"), QStringLiteral("A&ll"),
                              QStringLiteral("I&nclude All"),
                              QStringLiteral("Checked: ignore the month filter. Unchecked: filter deposits by the "
                                             "month of the commission date"),
                              false},
                             QString::fromLatin1(AnnuityWorkTable), parent)
{
    ProcessBtn->setDefault(true);
    ReportOutput.title = kTitle;
    ReportOutput.orientation = QPageLayout::Landscape;
    ReportOutput.topMargin = 0.5;
    ReportOutput.leftMargin = 0.25;
    ReportOutput.rightMargin = 0.25;
    ReportOutput.bottomMargin = 0.25;
    ReportOutput.generatingText = QStringLiteral("Generating page %p");
    ReportOutput.printingText = QStringLiteral("Printing page %p");
    ReportOutput.previewMaximized = true;
    ReportOutput.destination = report::Destination::Printer;
    // Copied after ReportOutput is complete, so the preview shares its margins, texts and parent
    // and differs in destination alone. Later changes to ReportOutput do not reach it.
    ViewOutput = ReportOutput;
    ViewOutput.destination = report::Destination::Preview;
}

TfmACommRpt::~TfmACommRpt()
{
    if (fmACommRpt == this)
        fmACommRpt = nullptr;
}

AnnuityCommissionCriteria TfmACommRpt::criteria() const
{
    AnnuityCommissionCriteria c;
    c.commissionDate = commissionDate();
    c.reportType = ReportType.itemIndex() == 1 ? CommissionReportType::Override : CommissionReportType::Commission;
    // The cast needs the enum to follow the order of the radio captions: 0 first year, 1 renewal,
    // 2 all. No choice (-1) becomes 0. The reports:: prefix is required because the member
    // YearRange hides the type.
    c.yearRange = reports::YearRange(std::max(0, YearRange.itemIndex()));
    c.companies = selectedCompanies();
    c.agent = AgentList->currentText();
    c.includeAll = IncludeAll->isChecked();
    return c;
}

void TfmACommRpt::ProcessBtnClick()
{
    takeCommissionDate();
    const AnnuityCommissionCriteria c = criteria();
    qint64 left = 0;
    try {
        // The wait cursor object ends with the try block, so it is gone before an error message or
        // the selection dialog appears.
        ui::WaitCursor wait;
        // Thinning is skipped when nothing was gathered, and left stays 0. A failure also resets
        // it to 0, so View and Print stay disabled.
        if (BuildAnnuityWorkTable(m_db, c) > 0)
            left = ThinAnnuityWorkTable(m_db, c, [] { QApplication::processEvents(); });
    } catch (const std::exception &e) {
        showFailure(e, this);
        left = 0;
    }
    if (left == 0) {
        setResultReady(false);
        ui::showInformation(QStringLiteral("No Commissions Found"), this);
        return;
    }
    // The dialog's result is not examined: however it is closed, View and Print become available
    // afterwards.
    ShowSelectDialog();
    setResultReady(true);
}

void TfmACommRpt::ShowSelectDialog()
{
    TfmACommRptSelect dlg(*this);
    dlg.exec();
}

void TfmACommRpt::ViewBtnClick()
{
    runReport(ViewOutput);
}

void TfmACommRpt::PrintBtnClick()
{
    runReport(ReportOutput);
}

void TfmACommRpt::runReport(const report::PrintOptions &options)
{
    m_lastJob = std::make_unique<report::PrintJob>(options);
    try {
        m_lastJob->run([this](report::Report &r) { PrintReport(r); });
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

void TfmACommRpt::PrintReport(report::Report &r)
{
    using report::Align;
    // The criteria are read from the controls again. Changing the date, type, age range, companies
    // or agent disables View and Print, so these still match the rows that Process gathered.
    const AnnuityCommissionCriteria c = criteria();
    const QString dateText = CommissionDateEdit->text();
    const QString type = ReportType.itemText();
    const QString agencyAgent = m_ctx.DBagentName();
    const QList<AnnuityCommissionRow> rows = ReadAnnuityWorkTable(m_db, true);

    // Captured by value, so a header drawn on a later page does not depend on this function's
    // locals. The inner r hides the outer one.
    r.setPageHeader([=](report::Report &r) {
        r.setFont(QStringLiteral("Arial"), 14);
        r.setBold(true);
        r.newLine();
        r.printLeft(report::formatDate(QStringLiteral("mmmm d, yyyy"), os::today()), 0.5);
        r.printCenter(agencyAgent, r.pageWidth() / 2);
        r.printRight(QStringLiteral("Page %1").arg(r.pageNumber()), r.pageWidth() - 0.75);
        r.newLine();
        r.printCenter(kTitle, r.pageWidth() / 2);
        r.newLine();
        r.setFont(QStringLiteral("Arial"), 12);
        r.setBold(true);
        // The three-argument arg() fills the places in one pass, so a "%1" inside an agent's name
        // is not replaced.
        r.printCenter(QStringLiteral("Comm. Date: %1  Type: %2  Agent: %3").arg(dateText, type, c.agent), r.pageWidth() / 2);
        r.newLine();
        r.setBold(false);
        r.newLines(2);
    });

    // Deposit date, name, account, company, amount, split and rate, mode, commission.
    r.clearTabs();
    // Position, alignment and width of eight columns, matching the eight cells printed after a
    // leading tab. The last one starts at 8.6 and is 1.4 wide, ending at 10.0.
    r.setTab(0.5, Align::Left, 0.8);
    r.setTab(1.35, Align::Left, 1.5);
    r.setTab(2.9, Align::Left, 1.1);
    r.setTab(4.05, Align::Left, 1.6);
    r.setTab(5.7, Align::Right, 0.9);
    r.setTab(6.85, Align::Left, 0.8);
    // The mode column reaches to the commission column, so that "Single Deposit" is not cut.
    r.setTab(7.7, Align::Left, 0.9);
    r.setTab(8.6, Align::Right, 1.4);

    const auto headings = [](report::Report &r) {
        r.newLine();
        r.setFont(QStringLiteral("Arial"), 9);
        r.setBold(true);
        r.printTabbed(QStringLiteral("\tDeposit\t\t\t\tDeposit\tSplit %/\t\tCommission"));
        r.newLine();
        r.printTabbed(QStringLiteral("\tDate\tName\tAccount #\tCompany\tAmount\tComm. %\tMode\tAmount"));
        r.newLine();
        r.setBold(false);
    };
    r.ensureLines(2);
    headings(r);
    const int repeat = r.addContinuationHeader(headings);

    AnnuityTotals totals;
    for (const AnnuityCommissionRow &row : rows) {
        r.ensureLines(2);
        r.printTabbed(QLatin1Char('\t') + AnnuityCommissionCells(row, c).join(QLatin1Char('\t')));
        r.newLine();
        totals.TotalDeposits += row.Amount;
        totals.Total += AnnuityCommission(row, c);
        ++totals.Count;
        r.checkCancelled();
    }
    // Removed before the totals, so that a page break there does not repeat the column headings.
    r.removeContinuationHeader(repeat);

    r.setBold(true);
    r.setUnderline(true);
    r.newLine();
    r.printTabbed(QLatin1Char('\t') + AnnuityTotalsCells(totals).join(QLatin1Char('\t')));
    r.setBold(false);
    r.setUnderline(false);
    // Stored last: if drawing throws, LastTotals keeps the sums of the last report that was drawn
    // to its end.
    LastTotals = totals;
}

TfmACommRptSelect::TfmACommRptSelect(TfmACommRpt &report)
    : CommissionSelectDialog(report.clientData(), QString::fromLatin1(AnnuityWorkTable),
                             {QStringLiteral("Name"), QStringLiteral("Policy\nNumber"), QStringLiteral("Deposit\nDate"),
                              QStringLiteral("Deposit\nAmount"), QStringLiteral("Mode"), QStringLiteral("Company\nPaid")},
                             {3, 4, 6}, &report)
{
    AgentSelected->setText(QStringLiteral("%1 - %2").arg(report.CommissionDateEdit->text(), report.AgentList->currentText()));
    const QString pattern = QString::fromLatin1(AnnuityMoneyPattern);
    // The cells must follow the order of the six column titles passed to the base class.
    for (const AnnuityCommissionRow &row : ReadAnnuityWorkTable(report.clientData(), false))
        addRow(row.RowNo, {row.SearchName, row.Number, report::shortDate(row.DepositDate),
                           report::formatCurrency(pattern, row.Amount), row.Mode, report::shortDate(row.PaidDate)});
}

void ShowAnnuityCommissionReport(AppContext &ctx, QWidget *parent)
{
    fmACommRpt = new TfmACommRpt(ctx, parent);
    // If the parent destroys the window during exec(), its destructor nulls the global and the
    // delete below does nothing.
    fmACommRpt->exec();
    delete fmACommRpt;
    fmACommRpt = nullptr;
}
