/*
 * Runs the policy commission report from a dialog that turns its controls into one criteria value
 * and hands it to the work table functions. Process fills and thins the work table, then opens the
 * selection dialog over it; View and Print read that table again with the criteria as they stand
 * at that moment. Both outputs build their lines row by row, add the line values into Total and
 * finish with a totals line. The three commands catch exceptions around their table work and show
 * them as messages.
 */
#include "reports/fmcommrpt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "correspondence/printabortdlg.h"
#include "platform/db/errors.h"
#include "platform/report/picture.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/commissionrules.h"
#include "reports/fmrptview.h"
#include "reports/reportdef.h"
#include "reports/worktable.h"
#include "shell/core/appcontext.h"

using namespace reports;

// Set by ShowPolicyCommissionReport while its window is open; a report constructed directly does
// not appear here.
TfmCommRpt *fmCommRpt = nullptr;

namespace {

const QString kNoneFound = QStringLiteral("No Commissions Found");

QString longDate(const QDate &date)
{
    return report::formatDate(QStringLiteral("mmmm d, yyyy"), date);
}

} // namespace

TfmCommRpt::TfmCommRpt(AppContext &ctx, QWidget *parent)
    : CommissionReportWindow(ctx,
                             {QStringLiteral("Policy Commission Report"), QStringLiteral("All"),
                              QStringLiteral("Include All"),
                              QStringLiteral("Checked: every policy, whatever its payment month. Unchecked: only "
                                             "policies with a payment due in the month of the commission date"),
                              true},
                             QString::fromLatin1(PolicyWorkTable), parent)
{
    // The query date sits between the report type and the year range.
    QueryDates = makeRadioGroup(this, QStringLiteral("&Query Date"), {QStringLiteral("Application"), QStringLiteral("Issue")}, 1);
    // Inserting at the index of the year range box pushes that box down, so the query dates land
    // just above it.
    criteriaColumn()->insertWidget(criteriaColumn()->indexOf(YearRange.box), QueryDates.box);
    // A change of choice toggles two buttons, one off and one on; reacting to the one switched on
    // reports the change once.
    connect(QueryDates.buttons, &QButtonGroup::idToggled, this, [this](int, bool on) { if (on) criteriaChanged(); });
    SetQueryDateField();
}

TfmCommRpt::~TfmCommRpt()
{
    // Another report may own the global pointer, so it is cleared only when it points to this
    // window.
    if (fmCommRpt == this)
        fmCommRpt = nullptr;
}

PolicyCommissionCriteria TfmCommRpt::criteria() const
{
    PolicyCommissionCriteria c;
    c.commissionDate = commissionDate();
    // Index 1 is Override; any other index, including -1 for no choice, counts as Commission.
    c.reportType = ReportType.itemIndex() == 1 ? CommissionReportType::Override : CommissionReportType::Commission;
    c.queryDate = QueryDates.itemIndex() == 0 ? QueryDateKind::Application : QueryDateKind::Issue;
    // The button order must match the order of the enum values. The reports:: prefix is needed
    // because the member YearRange hides the type of that name.
    c.yearRange = reports::YearRange(std::max(0, YearRange.itemIndex()));
    c.companies = selectedCompanies();
    c.agent = AgentList->currentText();
    c.includeAll = IncludeAll->isChecked();
    return c;
}

void TfmCommRpt::SetQueryDateField()
{
    QueryDateField = reports::QueryDateField(criteria().queryDate);
}

QString TfmCommRpt::reportTitle() const
{
    return QStringLiteral("%1 - %2 - %3 - %4")
        .arg(ReportType.itemText(), QueryDates.itemText(), YearRange.itemText(), AgentList->currentText());
}

// Rebuilds the work table. A failure is treated as zero rows, so View and Print cannot stay
// enabled over a half-built table.
void TfmCommRpt::ProcessBtnClick()
{
    SetQueryDateField();
    takeCommissionDate();
    const PolicyCommissionCriteria c = criteria();
    qint64 found = 0;
    try {
        ui::WaitCursor wait;
        found = BuildPolicyWorkTable(m_db, c);
        if (found > 0)
            ThinPolicyWorkTable(m_db, c, [] { QApplication::processEvents(); });
    } catch (const std::exception &e) {
        // Database errors carry their own message text; other exceptions supply only what().
        const auto *dbError = dynamic_cast<const db::Error *>(&e);
        ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), this);
        found = 0;
    }
    if (found == 0) {
        setResultReady(false);
        ui::showInformation(kNoneFound, this);
        return;
    }
    // The user makes the selection first; the result is marked ready once that dialog has closed.
    ShowSelectDialog();
    setResultReady(true);
}

void TfmCommRpt::ShowSelectDialog()
{
    TfmCommRptSelect dlg(*this);
    dlg.exec();
}

QList<QStringList> TfmCommRpt::reportLines()
{
    const PolicyCommissionCriteria c = criteria();
    Total = db::Currency();
    QList<QStringList> lines;
    // The true here asks for a different reading than the selection dialog, which passes false
    // over the same table.
    const QList<PolicyCommissionRow> rows = ReadPolicyWorkTable(m_db, c, true);
    for (const PolicyCommissionRow &row : rows)
        for (const ReportLine &line : PolicyReportLines(row, c)) {
            lines << line.cells;
            Total += line.value;
        }
    // The totals line gets the number of policy rows, not of printed lines: one policy with two
    // lines counts once. It also means the list is never empty.
    lines << BuildTotalsLine(c.reportType, int(rows.size()), Total);
    return lines;
}

void TfmCommRpt::ViewBtnClick()
{
    const PolicyCommissionCriteria c = criteria();
    QList<QStringList> lines;
    try {
        lines = reportLines();
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const db::Error *>(&e);
        ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), this);
        return;
    }
    TfmRptView view(m_ctx, this);
    // The global points to a view on the stack, so it has to be reset before this method returns.
    fmRptView = &view;
    view.ReportTitle->setText(reportTitle() + QLatin1Char('\n') + longDate(c.commissionDate));
    if (view.LoadReportLayout(ReportDefinitionID(c.reportType))) {
        // The report's lines from row 2, an empty row, then the totals.
        view.ResultList->setRowCount(2 + int(lines.size()) + 1);
        // Rows 0 and 1 stay free of report lines. With three lines and a total, the lines fill
        // rows 2 to 4, row 5 stays empty and the total goes to row 6, which makes the seven rows
        // reserved above.
        int row = 2;
        for (int i = 0; i + 1 < lines.size(); ++i)
            view.AddRow(lines.at(i), row++);
        view.AddRow(lines.last(), row + 1);
        view.exec();
    }
    fmRptView = nullptr;
}

void TfmCommRpt::PrintBtnClick()
{
    const PolicyCommissionCriteria c = criteria();
    // The previous job is replaced before the setup is asked, so a cancelled setup leaves a job
    // without pages.
    m_lastJob = std::make_unique<report::PrintJob>(ReportOutput);
    report::PrintJob &job = *m_lastJob;
    if (ReportOutput.showSetupDialog && !job.setup())
        return;
    // The setup was already offered above; the job must not offer it a second time.
    job.options().showSetupDialog = false;
    try {
        const PolicyCommissionCriteria criteria = c;
        Total = db::Currency();
        const QList<PolicyCommissionRow> rows = ReadPolicyWorkTable(m_db, criteria, true);
        TReportDef def(this, ReportDefinitionID(criteria.reportType), m_ctx.dbSYS, job);
        def.Title1 = m_ctx.DBagentName();
        def.Title2 = reportTitle();
        def.Title3 = QStringLiteral("Commission Date: ") + longDate(criteria.commissionDate);
        TPrintAbortDlg abortDlg(this);
        abortDlg.setText(QStringLiteral("Commission Report\n") + def.Title3);
        job.options().status = &abortDlg;
        job.options().showStatus = true;
        abortDlg.show();
        job.begin();
        def.PrintHeader();
        bool cancelled = false;
        try {
            for (const PolicyCommissionRow &row : rows) {
                for (const ReportLine &line : PolicyReportLines(row, criteria)) {
                    def.PrintLine(line.cells);
                    Total += line.value;
                }
                // Lets the abort dialog receive its click. The flag is tested after each policy,
                // so a policy's lines are not split by this check.
                QApplication::processEvents();
                if (abortDlg.Aborted) {
                    cancelled = true;
                    break;
                }
            }
            if (!cancelled) {
                def.SkipLines(1);
                def.PrintLine(BuildTotalsLine(criteria.reportType, int(rows.size()), Total));
            }
        } catch (const report::Cancelled &) {
            // A cancel raised from within the report ends like the abort button: no totals line,
            // no error message.
            cancelled = true;
        }
        abortDlg.hide();
        // The abort dialog dies at the end of this block, so the job must let go of it first.
        job.options().status = nullptr;
        if (cancelled)
            job.abort();
        else
            job.end();
    } catch (const std::exception &e) {
        job.options().status = nullptr;
        // An error can come before begin(), when there is no print run to abort.
        if (job.isPrinting())
            job.abort();
        const auto *dbError = dynamic_cast<const db::Error *>(&e);
        ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), this);
    }
}

TfmCommRptSelect::TfmCommRptSelect(TfmCommRpt &report)
    : CommissionSelectDialog(report.clientData(), QString::fromLatin1(PolicyWorkTable),
                             {QStringLiteral("Name"), QStringLiteral("Policy\nNumber"), QStringLiteral("Modal\nPremium"),
                              QStringLiteral("Annual\nPremium"), QStringLiteral("Mode"), QStringLiteral("Company\nPaid")},
                             {3, 4, 6}, &report)
{
    // Reads the criteria from the window behind it, so the heading and rows match what Process has
    // just used.
    const PolicyCommissionCriteria c = report.criteria();
    AgentSelected->setText(QStringLiteral("%1 - %2").arg(report.CommissionDateEdit->text(), c.agent));
    const QString pattern = QString::fromLatin1(AnnuityMoneyPattern);
    for (const PolicyCommissionRow &row : ReadPolicyWorkTable(report.clientData(), c, false))
        addRow(row.RowNo, {row.Name, row.Number, report::formatCurrency(pattern, row.ModalPremium),
                           report::formatCurrency(pattern, row.AnnualPremium), row.Mode, report::shortDate(row.PaidDate)});
}

void ShowPolicyCommissionReport(AppContext &ctx, QWidget *parent)
{
    // The window exists only for this call; exec() returns once the user closes it.
    fmCommRpt = new TfmCommRpt(ctx, parent);
    fmCommRpt->exec();
    delete fmCommRpt;
    fmCommRpt = nullptr;
}
