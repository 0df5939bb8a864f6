/*
 * Lets the user pick a month and companies, collects the policies whose payments do not match one
 * to one, and previews them as a landscape report. The OK handler drives it all: it fills an audit
 * table in the database, reads the rows back into memory, prints them and drops the table again.
 * The selection in the company list decides whether OK is available. PrintReport takes its rows
 * from the handler but reads the month and the page break choice from the controls.
 */
#include "reports/fmrptpmts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/picture.h"
#include "platform/report/report.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/commissionrules.h"
#include "shell/core/appcontext.h"

using namespace reports;

namespace {

QString money(const db::Currency &value)
{
    return report::formatCurrency(QString::fromLatin1(AuditMoneyPattern), value);
}

} // namespace

TfmRptPmts::TfmRptPmts(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Commission Audit Report"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    const QDate today = os::today();
    Month = new QSpinBox(this);
    Month->setRange(1, 12);
    Month->setValue(today.month());
    // The audit may look a year ahead; it has no end year of its own.
    Year = new QSpinBox(this);
    Year->setRange(1960, today.year() + 1);
    Year->setValue(today.year());
    auto *monthLabel = new QLabel(QStringLiteral("&Month"), this);
    monthLabel->setBuddy(Month);
    auto *yearLabel = new QLabel(QStringLiteral("&Year"), this);
    yearLabel->setBuddy(Year);
    grid->addWidget(monthLabel, 0, 0);
    grid->addWidget(Month, 0, 1);
    grid->addWidget(yearLabel, 0, 2);
    grid->addWidget(Year, 0, 3);
    grid->setColumnStretch(4, 1);

    auto *companyLabel = new QLabel(QStringLiteral("&Select Companies"), this);
    CompanyList = new QListWidget(this);
    CompanyList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    companyLabel->setBuddy(CompanyList);
    layout->addWidget(companyLabel);
    layout->addWidget(CompanyList, 1);
    PageBreakOnCompany = new QCheckBox(QStringLiteral("Page Break Between Companies"), this);
    layout->addWidget(PageBreakOnCompany);

    ui::FootRow foot;
    foot.captions = {QStringLiteral("&OK"), QStringLiteral("&Close"), QStringLiteral("&Help")};
    const QList<QPushButton *> buttons = ui::addFootButtons(this, layout, foot);
    OkBtn = buttons.at(0);
    CloseBtn = buttons.at(1);
    HelpBtn = buttons.at(2);
    connect(OkBtn, &QPushButton::clicked, this, &TfmRptPmts::OkBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    connect(CompanyList, &QListWidget::itemSelectionChanged, this, &TfmRptPmts::CompanyListChange);

    ReportOutput.title = QStringLiteral("Commission Statement Audit");
    ReportOutput.orientation = QPageLayout::Landscape;
    ReportOutput.leftMargin = ReportOutput.topMargin = ReportOutput.rightMargin = ReportOutput.bottomMargin = 0.5;
    ReportOutput.showSetupDialog = true;
    ReportOutput.destination = report::Destination::Preview;
    ReportOutput.previewMaximized = true;
    ReportOutput.parent = this;

    // A failed read is shown and the window still opens, with whatever names were added before the
    // failure.
    try {
        db::Query q(m_ctx.dbPELK, QStringLiteral("SELECT Name FROM COMPANY ORDER BY Name"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            CompanyList->addItem(q.field(QStringLiteral("Name")).asString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Filling the list selects nothing and so sends no selection signal; this call sets the first
    // state of OK.
    CompanyListChange();
    resize(420, 420);
}

TfmRptPmts::~TfmRptPmts() = default;

void TfmRptPmts::CompanyListChange()
{
    OkBtn->setEnabled(!CompanyList->selectedItems().isEmpty());
}

// Walks the list from top to bottom, so the companies come in the order shown, by name, and not in
// the order they were clicked.
AuditCriteria TfmRptPmts::criteria() const
{
    AuditCriteria c;
    c.Year = Year->value();
    c.Month = Month->value();
    for (int i = 0; i < CompanyList->count(); ++i)
        if (CompanyList->item(i)->isSelected())
            c.companies << CompanyList->item(i)->text();
    return c;
}

void TfmRptPmts::OkBtnClick()
{
    OkBtn->setEnabled(false);
    CloseBtn->setEnabled(false);
    const AuditCriteria c = criteria();
    db::Database &db = m_ctx.dbPELK;
    QList<AuditRow> rows;
    // Tells a failed collection from one that found nothing: both leave rows empty, but only the
    // second may report that all is in order.
    bool collected = false;
    try {
        // The wait cursor lasts until the end of this try block, so it is gone before the
        // information box or the preview opens.
        ui::WaitCursor wait;
        // The first callback lets the application handle its events during a long collection; the
        // second shows an error text as it is reported.
        CollectAuditRows(db, c, [] { QApplication::processEvents(); },
                         [this](const QString &error) { ui::showError(error, this); });
        rows = ReadAuditRows(db);
        collected = true;
    } catch (const std::exception &) {
        // A failed collection prints nothing; the audit table goes below.
    }
    if (collected) {
        // Only month and year are printed; the day 1 merely completes the date. Month 3 of 2024
        // gives "March 2024".
        const QString month = report::formatDate(QStringLiteral("mmmm yyyy"), QDate(c.Year, c.Month, 1));
        if (rows.isEmpty()) {
            ui::showInformation(QStringLiteral("Every due policy of the selected companies has exactly one payment in %1.")
                                    .arg(month),
                                this);
        } else {
            m_lastJob = std::make_unique<report::PrintJob>(ReportOutput);
            try {
                m_lastJob->run([&](report::Report &r) { PrintReport(r, rows); });
            } catch (const std::exception &e) {
                // Database errors carry their text in message(); other exceptions have only
                // what(), which is read as UTF-8.
                const auto *dbError = dynamic_cast<const db::Error *>(&e);
                ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), this);
            }
        }
    }
    // Runs after success, an empty result and a failure alike. The rows are already in memory, so
    // nothing printed needs the table any more. A database error here is ignored, and the buttons
    // are restored all the same.
    try {
        DropAuditTable(db);
    } catch (const db::Error &) {
    }
    CloseBtn->setEnabled(true);
    // OK is set from the current selection instead of simply being switched on.
    CompanyListChange();
}

void TfmRptPmts::PrintReport(report::Report &r, const QList<AuditRow> &rows)
{
    using report::Align;
    const AuditCriteria c = criteria();
    const QString month = report::formatDate(QStringLiteral("mmmm yyyy"), QDate(c.Year, c.Month, 1));
    r.setPageHeader([month](report::Report &r) {
        r.setFont(QStringLiteral("Arial"), 12);
        r.printLeft(report::formatDate(QStringLiteral("mmmm d, yyyy"), os::today()), 0.5);
        r.printCenter(QStringLiteral("Commission Statement Audit Report"), r.pageWidth() / 2);
        r.printRight(QStringLiteral("Page %1").arg(r.pageNumber()), r.pageWidth() - 0.5);
        r.newLine();
        r.printCenter(month, r.pageWidth() / 2);
        r.newLines(2);
    });

    r.clearTabs();
    // x adds up the widths, so the stops fall at 0.5, 2.1, 4.1, 5.35 and so on. Changing one width
    // moves all columns to its right. The order must match the heading texts and the cells below.
    double x = 0.5;
    for (const auto &[width, align] : std::initializer_list<std::pair<double, Align>> {
             {1.6, Align::Left}, {2.0, Align::Left}, {1.25, Align::Right}, {1.0, Align::Left},
             {1.25, Align::Right}, {0.9, Align::Right}, {0.9, Align::Right}, {1.25, Align::Right}}) {
        // A little room inside each column keeps a right-aligned amount off the next column's text.
        r.setTab(x, align, width, 0.05);
        x += width;
    }
    // Starts with the first row's company, which bodyHeader prints, so the loop does not announce
    // it a second time.
    QString company = rows.isEmpty() ? QString() : rows.first().Company;
    // The company is captured by reference, so a heading repeated on a later page names the
    // company being printed at that moment.
    const auto bodyHeader = [&company](report::Report &r) {
        r.setFont(QStringLiteral("Arial"), 12);
        // The upper heading line skips columns without a second word: three tabs lead to the
        // premium column, where "Modal" stands above "Premium".
        r.printTabbed(QStringLiteral("\t\t\tModal\t\tAnnual\tIssue\tDate"));
        r.newLine();
        r.printTabbed(QStringLiteral("\tNumber\tInsured\tPremium\tMode\tPremium\tDate\tReceived\tAmount"));
        r.setFont(QStringLiteral("Arial"), 10);
        r.newLine();
        r.printLeft(company, 0.4);
        r.newLine();
    };
    bodyHeader(r);
    const int repeat = r.addContinuationHeader(bodyHeader);
    for (const AuditRow &row : rows) {
        // Each row is compared only with the one before it, so the rows must arrive grouped by
        // company; a company that came back later would be announced again.
        if (row.Company != company) {
            // Must be changed before newPage, because the heading printed on the new page reads
            // it.
            company = row.Company;
            if (PageBreakOnCompany->isChecked()) {
                r.newPage();
            } else {
                r.newLine();
                r.printLeft(company, 0.4);
                r.newLine();
            }
        }
        QStringList cells {row.Number, row.Insured, money(row.ModalPremium), row.Mode, money(row.AnnualPremium),
                           report::shortDate(row.IssueDate)};
        // A row without a payment ends after the issue date, leaving the received and amount
        // columns blank instead of showing a zero amount.
        if (row.DateRecv.isValid())
            cells << report::shortDate(row.DateRecv) << money(row.Amount);
        // The leading tab moves to the first column; without it every cell would stand one column
        // too far left.
        r.printTabbed(QLatin1Char('\t') + cells.join(QLatin1Char('\t')));
        r.newLine();
        r.checkCancelled();
    }
    // The heading refers to the local company, so it must not stay registered after this method
    // returns.
    r.removeContinuationHeader(repeat);
}

void ShowCommissionAudit(AppContext &ctx, QWidget *parent)
{
    TfmRptPmts audit(ctx, parent);
    audit.exec();
}
