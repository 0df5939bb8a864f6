/*
 * Checks the commission audit from its due-month rule up to the printed report. A fixture fills a
 * client database with policies and payments arranged around June 2024, chosen so that they are
 * listed or skipped for different reasons. The tests run CollectAuditRows, which fills a work
 * table through the given connection, read it with ReadAuditRows and remove it with
 * DropAuditTable, in that order. The window test drives the audit through TfmRptPmts and reads the
 * resulting PDF back as text. Because the fixture is shared, a policy or payment added to it can
 * change the expected rows, rids and counts of several tests.
 */
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "reports/commissionaudit.h"
#include "reports/fmrptpmts.h"
#include "reports/tests/commissiondata.h"
#include "reports/worktable.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reports;

// A month is due when it is not before the issue month and belongs to the months the mode yields,
// counted from that issue month. All twelve months are compared for each case, so a month wrongly
// reported as due fails just as a missing one does.
TEST(CommissionAudit, PolicyIsExaminedFromItsIssueMonthInTheMonthsOfItsMode)
{
    struct Case
    {
        const char *mode;
        QDate issued;
        int year;
        QList<int> due;
    };
    const QList<int> every {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Quarterly from November runs 11, 2, 5, 8, so the sequence wraps round the year end. Lump Sum
    // issued in July 2020 is still due in July 2024, just as a yearly mode would be. The day of
    // issue does not matter: a policy issued on March 31 is due in March. An empty or unlisted
    // mode yields no month.
    const Case cases[] = {
        {"Quarterly", QDate(2023, 2, 10), 2022, {}},                  // before its issue year
        {"Quarterly", QDate(2023, 2, 10), 2023, {2, 5, 8, 11}},
        {"Quarterly", QDate(2023, 2, 10), 2025, {2, 5, 8, 11}},
        {"Quarterly", QDate(2023, 11, 1), 2024, {2, 5, 8, 11}},
        {"Monthly", QDate(2024, 3, 31), 2024, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},   // not before its issue month
        {"Lump Sum", QDate(2020, 7, 1), 2024, {7}},
        {"Annual", QDate(2020, 7, 1), 2020, {7}},
        {"Payroll Deduct.", QDate(2020, 7, 1), 2021, every},
        {"", QDate(2020, 7, 1), 2021, {}},
        {"Single Premium", QDate(2020, 7, 1), 2021, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " issued " << c.issued.toString(Qt::ISODate).toStdString() << " in "
                                        << c.year);
        for (int M = 1; M <= 12; ++M)
            EXPECT_EQ(IsDueInMonth(QString::fromLatin1(c.mode), c.issued, c.year, M), c.due.contains(M)) << "month " << M;
    }
}

namespace {

using reportstest::money;

// Policies of two companies, audited for June 2024.
struct AuditBook : reportstest::CommissionData
{
    AuditBook()
    {
        // The window test selects companies by list position, 0 for Acme Life and 2 for Zenith, so
        // a name added here can shift those positions.
        addLookups({QStringLiteral("Acme Life"), QStringLiteral("Other Co"), QStringLiteral("Zenith")}, {});
        addPerson(1, 0, QStringLiteral("Ann"), QStringLiteral("Lee"));
        addPerson(1, 1, QStringLiteral("Carl"), QStringLiteral("Lee"), {{QStringLiteral("MI"), QStringLiteral("J")}});
        // With EnableGroup set, the expected rows name this insured Lee Group, not Dan Lee.
        addPerson(2, 0, QStringLiteral("Dan"), QStringLiteral("Lee"),
                  {{QStringLiteral("EnableGroup"), true}, {QStringLiteral("Company"), QStringLiteral("Lee Group")}});
        policy(1, 0, 1, "M0", "Acme Life", "Monthly");                     // no payment: listed once
        policy(1, 0, 2, "M1", "Acme Life", "Monthly");                     // one payment: not listed
        pay(1, 0, 2, "M1", "2024-06-03", "100");
        policy(1, 1, 1, "M2", "Acme Life", "Monthly");                     // two payments: listed twice
        pay(1, 1, 1, "M2", "2024-06-03", "100");
        pay(1, 1, 1, "M2", "2024-06-20", "100.5");
        pay(1, 1, 1, "M2", "2024-07-01", "100");                           // another month
        policy(2, 0, 1, "", "Acme Life", "Monthly");                       // no number
        // Shares its number with client 3's paid policy. Matching payments by number alone would
        // credit that payment here and lose the row.
        policy(2, 0, 2, "SAME", "Zenith", "Monthly");                      // no payment of its own
        policy(3, 0, 1, "SAME", "Zenith", "Monthly");                      // another client's, paid; nobody known
        pay(3, 0, 1, "SAME", "2024-06-05", "80");
        // Steps of three months from March give 3, 6, 9, 12, and from January 1, 4, 7, 10; only
        // the first set contains June.
        policy(1, 0, 3, "Q1", "Zenith", "Quarterly", QDate(2024, 3, 1));   // due in June
        policy(1, 0, 4, "Q2", "Zenith", "Quarterly", QDate(2024, 1, 1));   // not due in June
        policy(1, 0, 5, "LATE", "Acme Life", "Monthly", QDate(2024, 7, 1)); // not issued yet
        policy(1, 0, 6, "GONE", "Acme Life", "Monthly", QDate(2020, 1, 1), true);
        policy(1, 0, 7, "OTH", "Other Co", "Monthly");
    }

    // The defaults describe a policy issued well before June 2024 and not cancelled, so a call
    // states only what departs from that. No person is added or checked, which lets a test create
    // a policy whose insured cannot be found.
    void policy(int client, int dependent, int seq, const char *number, const char *company, const char *mode,
                const QDate &issued = QDate(2020, 1, 15), bool cancelled = false)
    {
        addRow(QStringLiteral("POLICY"), {{QStringLiteral("ClientID"), client}, {QStringLiteral("DependentID"), dependent},
                                          {QStringLiteral("SequenceNo"), seq}, {QStringLiteral("Number"), number},
                                          {QStringLiteral("Company"), company}, {QStringLiteral("Mode"), mode},
                                          {QStringLiteral("ModalPremium"), QVariant::fromValue(money("100"))},
                                          {QStringLiteral("AnnualPremium"), QVariant::fromValue(money("1200"))},
                                          {QStringLiteral("IssueDate"), issued}, {QStringLiteral("Cancelled"), cancelled}});
    }

    // DateEntered is fixed in July 2024, so a June payment is found only if the audit goes by
    // DateRecv. The date must be ISO text such as 2024-06-03, since QDate turns other text into an
    // invalid date.
    void pay(int client, int dependent, int seq, const char *number, const char *date, const char *amount)
    {
        addRow(QStringLiteral("PPAY"), {{QStringLiteral("ClientID"), client}, {QStringLiteral("DependentID"), dependent},
                                        {QStringLiteral("SequenceNo"), seq}, {QStringLiteral("GroupID"), 0},
                                        {QStringLiteral("Number"), number},
                                        {QStringLiteral("DateRecv"), QDate::fromString(QString::fromLatin1(date), Qt::ISODate)},
                                        {QStringLiteral("DateEntered"), QDateTime(QDate(2024, 7, 2), QTime(9, 0))},
                                        {QStringLiteral("Amount"), QVariant::fromValue(money(amount))}});
    }
};

// Turns each row into one line of text so that a whole audit compares as a list. The amount is
// left out when there is no valid receipt date, so an unpaid policy reads "Acme Life|M0|Ann
// Lee|||2". The number at the end is the rid, filled in by a second arg call because it is not a
// string.
QStringList describe(const QList<AuditRow> &rows)
{
    QStringList out;
    for (const AuditRow &r : rows)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(r.Company, r.Number, r.Insured, r.DateRecv.toString(Qt::ISODate),
                        r.DateRecv.isValid() ? r.Amount.toString() : QString())
                   .arg(r.rid);
    return out;
}

} // namespace

TEST(CommissionAudit, DuePoliciesWithNoneOrMoreThanOnePaymentAreListed)
{
    AuditBook book;
    const int written = CollectAuditRows(book.pelk(), {2024, 6, {QStringLiteral("Acme Life"), QStringLiteral("Zenith")}});
    const QList<AuditRow> rows = ReadAuditRows(book.pelk());
    EXPECT_EQ(written, rows.size());
    // Rows come back by company and then by the number shown. The blank number is shown as "NO POL
    // # 1" and sorts after M2, yet its rid is 1, so reading order and rid order differ. M2 appears
    // once for each of its two June payments; its July payment is ignored.
    EXPECT_EQ(describe(rows), (QStringList {
                                  "Acme Life|M0|Ann Lee|||2",
                                  "Acme Life|M2|Carl J Lee|2024-06-03|100|3",
                                  "Acme Life|M2|Carl J Lee|2024-06-20|100.5|4",
                                  "Acme Life|NO POL # 1|Lee Group|||1",
                                  "Zenith|Q1|Ann Lee|||5",
                                  "Zenith|SAME|Lee Group|||6",
                              }));
    // Stops the test here if nothing was read, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().ModalPremium, money("100"));
    EXPECT_EQ(rows.first().AnnualPremium, money("1200"));
    EXPECT_EQ(rows.first().Mode, QStringLiteral("Monthly"));
    EXPECT_EQ(rows.first().IssueDate, QDate(2020, 1, 15));
    // Another client's policy of the same number has its own payment and is not listed; nor is
    // a policy whose insured is unknown but paid. With no company nothing is audited.
    EXPECT_EQ(CollectAuditRows(book.pelk(), {2024, 6, {}}), 0);
    DropAuditTable(book.pelk());
    EXPECT_FALSE(WorkTableExists(book.pelk(), QStringLiteral("PCA1")));
}

// Client 9 has no person record, and the unpaid policy must still be listed, with an error text in
// place of the name.
TEST(CommissionAudit, InsuredNotFoundIsNamedSo)
{
    AuditBook book;
    book.policy(9, 0, 1, "NOBODY", "Other Co", "Monthly");
    CollectAuditRows(book.pelk(), {2024, 6, {QStringLiteral("Other Co")}});
    EXPECT_EQ(describe(ReadAuditRows(book.pelk())),
              (QStringList {"Other Co|NOBODY|ERROR: Insured Not Found|||1", "Other Co|OTH|Ann Lee|||2"}));
}

// Two connections to one client file audit different companies while the clock stands still, so
// time cannot tell their tables apart. Neither audit may overwrite the other's rows, and dropping
// one table must leave the other readable.
TEST(CommissionAudit, TwoUsersAuditingAtTheSameMinuteKeepTheirOwnTables)
{
    os::FixedClock clock(QDateTime(QDate(2024, 7, 2), QTime(14, 7)));
    AuditBook book;
    db::Database second(QStringLiteral("second"));
    second.open(book.clientFile);
    CollectAuditRows(book.pelk(), {2024, 6, {QStringLiteral("Acme Life")}});
    CollectAuditRows(second, {2024, 6, {QStringLiteral("Zenith")}});
    // Acme Life gives M0, M2 twice and the policy without a number; Zenith gives Q1 and SAME.
    EXPECT_EQ(ReadAuditRows(book.pelk()).size(), 4);
    EXPECT_EQ(ReadAuditRows(second).size(), 2);
    DropAuditTable(second);
    EXPECT_EQ(ReadAuditRows(book.pelk()).size(), 4);
}

TEST(CommissionAuditWindow, OkPrintsTheAuditByCompanyAndDropsItsTable)
{
    // Set before the window is built, because the window starts on the clock's month and year and
    // allows one year beyond it.
    os::FixedClock clock(QDateTime(QDate(2024, 7, 2), QTime(14, 7)));
    AuditBook book;
    testsupport::ScriptedMessages msgs;
    TfmRptPmts w(book.ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Commission Audit Report"));
    EXPECT_EQ(w.Month->value(), 7);
    EXPECT_EQ(w.Year->value(), 2024);
    EXPECT_EQ(w.Year->maximum(), 2025);
    EXPECT_FALSE(w.OkBtn->isEnabled());
    w.Month->setValue(6);
    w.CompanyList->item(0)->setSelected(true);   // Acme Life
    w.CompanyList->item(2)->setSelected(true);   // Zenith
    EXPECT_TRUE(w.OkBtn->isEnabled());

    const QString pdf = book.dir.file(QStringLiteral("audit.pdf"));
    // Without the setup and status dialogs the click runs through to the file with nobody there to
    // answer them.
    w.ReportOutput.showSetupDialog = false;
    w.ReportOutput.showStatus = false;
    w.ReportOutput.destination = report::Destination::File;
    w.ReportOutput.fileName = pdf;
    w.OkBtn->click();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
    QString text = reportstest::pdfText(pdf);
    for (const char *expected : {"July 2, 2024", "Commission Statement Audit Report", "Page 1", "June 2024", "Modal",
                                 "Received", "Acme Life", "Zenith", "M0", "Ann Lee", "Carl J Lee", "6/20/2024", "$100.50",
                                 "NO POL # 1", "$1,200.00", "1/15/2020"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\f')), 0);   // one page
    EXPECT_FALSE(WorkTableExists(book.pelk(), QStringLiteral("PCA1")));
    EXPECT_TRUE(w.OkBtn->isEnabled());
    EXPECT_TRUE(w.CloseBtn->isEnabled());

    // Each company on a page of its own, with the headings again.
    w.PageBreakOnCompany->setChecked(true);
    // Prints to the same file name again, so the text has to be read anew before the pages are
    // checked.
    w.OkBtn->click();
    text = reportstest::pdfText(pdf);
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Acme Life")));
    EXPECT_FALSE(pages.at(0).contains(QStringLiteral("Zenith")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Zenith")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Premium")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Page 2")));

    // Nothing to list is said, and nothing is printed.
    w.Month->setValue(6);
    // The earliest policy in the book was issued in 2020, so none is due in June 2019. Comparing
    // the whole message list also proves that the second print raised no message.
    w.Year->setValue(2019);
    w.OkBtn->click();
    EXPECT_EQ(msgs.texts(), QStringList {QStringLiteral("Every due policy of the selected companies has exactly one "
                                                        "payment in June 2019.")});
}
