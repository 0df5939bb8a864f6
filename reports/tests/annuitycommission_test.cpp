/*
 * Checks the fixed annuity commission report from the arithmetic up to the printed pages. The
 * first tests compute rate, split and commission for single deposits without a database. The work
 * table test then follows the order the report needs: build the table from the deposits, thin it
 * by age and payment month, read it. The window tests go through the same steps with the Process
 * button, drop a deposit in the selection dialog, and print, preview and cancel. A fixed clock
 * supplies the window's commission date, because both the age of a deposit and its due month
 * depend on that date.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/report/picture.h"
#include "reports/annuitycommission.h"
#include "reports/fmacommrpt.h"
#include "reports/tests/commissiondata.h"
#include "reports/worktable.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reports;

namespace {

using reportstest::money;

// The deposit dates of the fixture below are set around this day. The range from June 15, 2023
// contains February 29, 2024 and so has 366 days, just enough for year 2; another date here would
// change which deposits are first year, renewal or due.
const QDate kCommissionDate(2024, 6, 15);

// A deposit with eleven rates in each list: indexes 0 to 9 for years 1 to 10 and index 10 for
// anything older. The first and the last rate differ from their neighbours, so an index that is
// off by one at either end gives a wrong amount.
AnnuityCommissionRow baseDeposit()
{
    AnnuityCommissionRow r;
    r.SearchName = QStringLiteral("Lee Ann");
    r.Number = QStringLiteral("A-1");
    r.Company = QStringLiteral("Acme Life");
    r.Mode = QStringLiteral("Monthly");
    r.Amount = money("10000");
    r.Split = 100;
    r.C = {5, 1, 1, 1, 1, 1, 1, 1, 1, 0.75, 0.25};
    r.Or = {1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.1};
    return r;
}

} // namespace

// Years are counted in blocks of 365 days, with the last day still inside its block: 365 days is
// year 1, 366 is year 2, 3650 is year 10 and 3651 falls to the last rate. The commission is amount
// x rate x split, with the split counted as at most 100. A split of 150 on $10,000 at 5% thus pays
// $500, although the cell still shows 150%.
TEST(AnnuityCommissionRows, RateOfTheDepositsYearSplitAndCommissionCellByCell)
{
    struct Case
    {
        const char *name;
        int days;
        std::function<void(AnnuityCommissionRow &, AnnuityCommissionCriteria &)> change;
        const char *splitAndRate;
        const char *commission;
    };
    const Case cases[] = {
        {"made on the commission date: year 1", 0, nullptr, "100% - 5%", "$500.00"},
        {"365 days: still year 1", 365, nullptr, "100% - 5%", "$500.00"},
        {"366 days: year 2", 366, nullptr, "100% - 1%", "$100.00"},
        {"year 10", 3650, nullptr, "100% - .75%", "$75.00"},
        {"older than ten years: 10plus", 3651, nullptr, "100% - .25%", "$25.00"},
        {"split 150 pays the full rate, not more", 10, [](AnnuityCommissionRow &r, AnnuityCommissionCriteria &) { r.Split = 150; },
         "150% - 5%", "$500.00"},
        {"split 50 pays half", 10, [](AnnuityCommissionRow &r, AnnuityCommissionCriteria &) { r.Split = 50; },
         "50% - 5%", "$250.00"},
        {"exact: 33.3333 % split of 5 % of 123.45", 10,
         [](AnnuityCommissionRow &r, AnnuityCommissionCriteria &) { r.Split = 33.3333; r.Amount = money("123.45"); },
         "33.3333% - 5%", "$2.06"},
        {"override rate", 10,
         [](AnnuityCommissionRow &, AnnuityCommissionCriteria &c) { c.reportType = CommissionReportType::Override; },
         "100% - 1%", "$100.00"},
        {"override after ten years", 4000,
         [](AnnuityCommissionRow &, AnnuityCommissionCriteria &c) { c.reportType = CommissionReportType::Override; },
         "100% - .1%", "$10.00"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        AnnuityCommissionRow row = baseDeposit();
        AnnuityCommissionCriteria c;
        c.commissionDate = kCommissionDate;
        row.DepositDate = kCommissionDate.addDays(-k.days);
        // Runs after the base values and dates are set, so a case can override them. A case with
        // nullptr holds an empty std::function, which would throw if called.
        if (k.change)
            k.change(row, c);
        const QStringList cells = AnnuityCommissionCells(row, c);
        // The expected date and amount are taken from the row after the case has changed it, so
        // only the split with its rate and the commission have to be spelled out per case.
        EXPECT_EQ(cells, (QStringList {row.DepositDate.toString(QStringLiteral("M/d/yyyy")), "Lee Ann", "A-1", "Acme Life",
                                       report::formatCurrency(QStringLiteral("\"$\"##,###,###,###.00"), row.Amount),
                                       QString::fromLatin1(k.splitAndRate), "Monthly", QString::fromLatin1(k.commission)}));
    }
    // The cell in the table above shows this commission as $2.06. Here the value itself is
    // compared, which keeps four decimals, so a rounding to cents inside the calculation would be
    // noticed.
    AnnuityCommissionRow exact = baseDeposit();
    exact.DepositDate = kCommissionDate;
    exact.Split = 33.3333;
    exact.Amount = money("123.45");
    AnnuityCommissionCriteria c;
    c.commissionDate = kCommissionDate;
    // 123.45 x 5 % x 33.3333 % = 2.0574979..., rounded once.
    EXPECT_EQ(AnnuityCommission(exact, c), money("2.0575"));
}

// The deposits are printed without a dollar sign and the commissions with one. The half cent in
// 750.125 goes up to $750.13.
TEST(AnnuityCommissionRows, TotalsLineSumsDepositsAndCommissions)
{
    const QStringList cells = AnnuityTotalsCells({3, money("15000.5"), money("750.125")});
    EXPECT_EQ(cells, (QStringList {"TOTALS: 3", "", "", "", "15,000.50", "", "", "$750.13"}));
}

namespace {

// One client with three annuities of agent Bob, each there for a reason: A-1 has deposits on both
// sides of every age and month limit, A-2 is inactive and its deposit must never be listed, and
// Z-3 is the one with the override mark.
struct AnnuityBook : reportstest::CommissionData
{
    AnnuityBook()
    {
        addLookups({QStringLiteral("Acme Life"), QStringLiteral("Zenith")}, {QStringLiteral("Bob"), QStringLiteral("Sue")});
        addPerson(1, 0, QStringLiteral("Ann"), QStringLiteral("Lee"));
        annuity(1, "A-1", "Acme Life", "A", false);
        annuity(2, "A-2", "Acme Life", "I", false);   // inactive
        annuity(3, "Z-3", "Zenith", "A", true);
        deposit(1, "2024-01-10", "Monthly", "1000");
        deposit(1, "2023-06-15", "Annual", "5000");       // 366 days: renewal, due in June
        deposit(1, "2024-03-01", "Annual", "2000");       // due in March only
        deposit(1, "2024-05-01", "Withdrawal", "-300");   // never due
        deposit(1, "2024-06-16", "Monthly", "400");       // after the commission date
        deposit(1, "2024-06-15", "Monthly", "100");       // on it
        deposit(2, "2024-02-01", "Monthly", "700");
        deposit(3, "2020-06-01", "Single Deposit", "9000");
    }

    // Writes the annuity and its commission record under the same client, dependent and sequence
    // number, which is what ties them together. Only the rates for years 1, 2 and 5 are filled,
    // the years in which the listed deposits fall on June 15, 2024; a deposit of another age needs
    // its rate added here.
    void annuity(int seq, const char *number, const char *company, const char *status, bool override)
    {
        addRow(QStringLiteral("ANNUITY"), {{QStringLiteral("ClientID"), 1}, {QStringLiteral("DependentID"), 0},
                                           {QStringLiteral("SequenceNo"), seq}, {QStringLiteral("Number"), number},
                                           {QStringLiteral("Company"), company}, {QStringLiteral("ProductType"), "Fixed"},
                                           {QStringLiteral("Status"), status}});
        addRow(QStringLiteral("ACOMM"), {{QStringLiteral("ClientID"), 1}, {QStringLiteral("DependentID"), 0},
                                         {QStringLiteral("SequenceNo"), seq}, {QStringLiteral("Agent"), "Bob"},
                                         {QStringLiteral("Split"), 100.0}, {QStringLiteral("C_y1"), 5.0},
                                         {QStringLiteral("C_y2"), 1.0}, {QStringLiteral("C_y5"), 1.0},
                                         {QStringLiteral("Or_y1"), 1.0},
                                         {QStringLiteral("Override"), override}});
    }

    // Ties a deposit to its annuity by the sequence number alone, since client and dependent are
    // fixed. The amount is stored as a currency value, not as a double.
    void deposit(int seq, const char *date, const char *mode, const char *amount)
    {
        addRow(QStringLiteral("ADEPOSIT"), {{QStringLiteral("ClientID"), 1}, {QStringLiteral("DependentID"), 0},
                                            {QStringLiteral("SequenceNo"), seq},
                                            {QStringLiteral("DepositDate"), QDate::fromString(QString::fromLatin1(date), Qt::ISODate)},
                                            {QStringLiteral("Mode"), mode},
                                            {QStringLiteral("Amount"), QVariant::fromValue(money(amount))}});
    }
};

QStringList depositsOf(const QList<AnnuityCommissionRow> &rows)
{
    QStringList out;
    for (const AnnuityCommissionRow &r : rows)
        out << r.Number + QLatin1Char(' ') + r.DepositDate.toString(Qt::ISODate);
    return out;
}

} // namespace

TEST(AnnuityCommissionWorkTable, DepositsOfActiveAnnuitiesThinnedByAgeAndPaymentMonth)
{
    struct Case
    {
        const char *name;
        std::function<void(AnnuityCommissionCriteria &)> change;
        QStringList left;
    };
    // The monthly deposit of January is due in every month, while an annual one is due only in the
    // month it was made, so the one of March is missing in June. Including all brings back March
    // and the withdrawal, but not the deposit made after the commission date or the one of the
    // inactive annuity.
    const Case cases[] = {
        {"all, due this month", nullptr, {"A-1 2023-06-15", "A-1 2024-01-10", "A-1 2024-06-15", "Z-3 2020-06-01"}},
        {"first year", [](AnnuityCommissionCriteria &c) { c.yearRange = YearRange::FirstYear; },
         {"A-1 2024-01-10", "A-1 2024-06-15"}},
        {"renewal", [](AnnuityCommissionCriteria &c) { c.yearRange = YearRange::Renewal; },
         {"A-1 2023-06-15", "Z-3 2020-06-01"}},
        {"include all: withdrawals and other months too", [](AnnuityCommissionCriteria &c) { c.includeAll = true; },
         {"A-1 2023-06-15", "A-1 2024-01-10", "A-1 2024-03-01", "A-1 2024-05-01", "A-1 2024-06-15", "Z-3 2020-06-01"}},
        {"one company", [](AnnuityCommissionCriteria &c) { c.companies = {QStringLiteral("Zenith")}; }, {"Z-3 2020-06-01"}},
        {"override records only", [](AnnuityCommissionCriteria &c) { c.reportType = CommissionReportType::Override; },
         {"Z-3 2020-06-01"}},
        {"another agent", [](AnnuityCommissionCriteria &c) { c.agent = QStringLiteral("Sue"); }, {}},
    };
    AnnuityBook book;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        AnnuityCommissionCriteria c;
        c.commissionDate = kCommissionDate;
        c.agent = QStringLiteral("Bob");
        if (k.change)
            k.change(c);
        // The cases share one book, so building has to start the table anew each time; rows left
        // from the case before would show up in the exact comparison. Thinning works on the built
        // table and therefore comes second.
        BuildAnnuityWorkTable(book.pelk(), c);
        ThinAnnuityWorkTable(book.pelk(), c);
        EXPECT_EQ(depositsOf(ReadAnnuityWorkTable(book.pelk(), true)), k.left);
    }
}

TEST(AnnuityCommissionWindow, PickedDepositsPrintWithTheirCommissionsAndTotals)
{
    // Set before the window is created, so that it starts with June 15, 2024 as its commission
    // date.
    os::FixedClock clock(QDateTime(kCommissionDate, QTime(9, 0)));
    AnnuityBook book;
    testsupport::ScriptedMessages msgs;
    TfmACommRpt w(book.ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fixed Annuity Commission Report"));
    EXPECT_EQ(w.AllBtn->text(), QStringLiteral("A&ll"));
    EXPECT_EQ(w.HelpBtn, nullptr);

    QStringList offered;
    // The handler has to be in place before the click on Process, because that click does not
    // return until the selection dialog is closed.
    testsupport::whenModal<TfmACommRptSelect>([&](TfmACommRptSelect *dlg) {
        for (int row = 0; row < dlg->SelectList->rowCount(); ++row)
            offered << dlg->SelectList->item(row, 3)->text() + QLatin1Char(' ') + dlg->SelectList->item(row, 4)->text();
        // Row 3 is the last of the four offered, since they are listed by deposit date. Toggling
        // takes it out, which leaves three rows in the work table.
        dlg->SelectList->setCurrentCell(3, 1);   // the deposit made on the commission date
        dlg->ToggleBtn->click();
        dlg->CloseBtn->click();
    });
    w.ProcessBtn->click();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
    // In the order of the deposit dates.
    EXPECT_EQ(offered, (QStringList {"6/1/2020 $9,000.00", "6/15/2023 $5,000.00", "1/10/2024 $1,000.00", "6/15/2024 $100.00"}));
    EXPECT_EQ(WorkRowCount(book.pelk(), QStringLiteral("ACOMMRPT")), 3);
    ASSERT_TRUE(w.PrintBtn->isEnabled());

    const QString pdf = book.dir.file(QStringLiteral("annuity.pdf"));
    w.ReportOutput.showSetupDialog = false;
    w.ReportOutput.showStatus = false;
    w.ReportOutput.destination = report::Destination::File;
    w.ReportOutput.fileFormat = report::FileFormat::Pdf;
    w.ReportOutput.fileName = pdf;
    w.PrintBtn->click();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
    const QString text = reportstest::pdfText(pdf);
    // The three commissions are 5000 x 1% = 50 in year 2, 1000 x 5% = 50 in year 1 and 9000 x 1% =
    // 90 in year 5, together 190 on deposits of 15,000.
    for (const char *expected : {"Annuity Commission Report", "June 15, 2024", "Comm. Date: 6/15/2024 Type: Commission Agent: Bob",
                                 "Deposit", "Split %/", "Comm. %", "Account #", "Lee Ann", "A-1", "Z-3",
                                 "$5,000.00", "100% - 1%", "$50.00",       // renewal: year 2
                                 "$1,000.00", "100% - 5%",                 // first year
                                 "$9,000.00", "Single Deposit", "$90.00",  // year 5
                                 "TOTALS: 3", "15,000.00", "$190.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    // The amount of the deposit that was toggled off in the dialog.
    EXPECT_FALSE(text.contains(QStringLiteral("$100.00")));
    EXPECT_EQ(w.LastTotals.Count, 3);
    EXPECT_EQ(w.LastTotals.TotalDeposits, money("15000"));
    EXPECT_EQ(w.LastTotals.Total, money("190"));

    // View previews the same pages.
    w.ViewOutput.showSetupDialog = false;
    w.ViewOutput.showStatus = false;
    w.ViewOutput.destination = report::Destination::Memory;
    w.ViewBtn->click();
    ASSERT_TRUE(w.lastJob());
    ASSERT_EQ(w.lastJob()->document().pages.size(), 1);
    // The page holds its texts as they were laid out, with two spaces between the parts of the
    // criteria line; the text taken from the PDF is compared with single spaces.
    const report::Page &page = w.lastJob()->document().pages.at(0);
    EXPECT_TRUE(page.find(QStringLiteral("TOTALS: 3")));
    EXPECT_TRUE(page.find(QStringLiteral("Comm. Date: 6/15/2024  Type: Commission  Agent: Bob")));

    // Cancel removes the work table, which had to survive both Print and View because they read
    // the same rows.
    w.CancelBtn->click();
    EXPECT_FALSE(WorkTableExists(book.pelk(), QStringLiteral("ACOMMRPT")));
}

TEST(AnnuityCommissionWindow, NothingLeftAfterThinningIsSaid)
{
    // On April 15, 2024 the only deposit of an active annuity old enough for a renewal is the one
    // of Z-3 from June 2020. June is not the month of the commission date, so thinning takes it
    // out too and the table ends up empty.
    os::FixedClock clock(QDateTime(QDate(2024, 4, 15), QTime(9, 0)));
    AnnuityBook book;
    testsupport::ScriptedMessages msgs;
    TfmACommRpt w(book.ctx);
    w.YearRange.setItemIndex(1);   // renewal: the annual of June 2023 is not due in April
    w.ProcessBtn->click();
    EXPECT_EQ(msgs.texts(), QStringList {QStringLiteral("No Commissions Found")});
    EXPECT_FALSE(w.ViewBtn->isEnabled());
}
