/*
 * Checks the policy commission report at three levels: the line builders on a row in memory, the
 * work table functions on a database, and the window with its pick list, view and print. Records
 * in POLICY and PCOMM go through BuildPolicyWorkTable into the work table COMMRPT,
 * ThinPolicyWorkTable cuts that down by the criteria, and ReadPolicyWorkTable returns the rows
 * from which lines are built. Build has to come before thin or read. The window tests run the same
 * path through Process and then view or print the result. Dates are counted back from one fixed
 * commission date.
 */
#include <gtest/gtest.h>

#include "platform/db/currency.h"
#include "platform/db/query.h"
#include "reports/commissionrules.h"
#include "reports/policycommission.h"
#include "reports/tests/commissiondata.h"
#include "reports/worktable.h"

using namespace reports;

namespace {

using reportstest::money;

// The leap day of 2024 matters when counting back: 366 days earlier is 15 June 2023, and 365 days
// earlier is 16 June 2023. The month matters too, since annual policies are due only in their own
// month.
const QDate kCommissionDate(2024, 6, 15);

// A monthly policy of $100.00 with the agent's whole share and a different rate for every year,
// so that each line shows which year's rate it took.
PolicyCommissionRow basePolicy()
{
    PolicyCommissionRow r;
    r.ProductType = QStringLiteral("Term");
    r.Company = QStringLiteral("Acme Life");
    r.Name = QStringLiteral("Ann Lee");
    r.Number = QStringLiteral("P-1");
    r.PlanName = QStringLiteral("T20");
    r.Agent = QStringLiteral("Bob");
    r.Mode = QStringLiteral("Monthly");
    r.ModalPremium = money("100");
    r.Split = 100;
    // Slot 0 is the first year, slot 9 the tenth and slot 10 the 10plus column. Only C differs in
    // every slot; Ls, Or and OrLs repeat a rate in the middle years, so a case placed there cannot
    // tell one such year from the next.
    r.C = {50, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    r.Ls = {4, 3.5, 3, 3, 3, 3, 3, 3, 3, 3, 0.25};
    r.Or = {5, 2, 2, 2, 2, 2, 2, 2, 2, 1.5, 0.5};
    r.OrLs = {1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.125};
    // The additional sum has its own first-year rates, 20 for the commission and 3 for the
    // override. A later commission line takes its rate from C and a later override line from Or.
    r.AddlSumPct = 20;
    r.OrAddlSum_y1 = 3;
    r.Annualize = false;
    r.AdvanceRate = 75;
    return r;
}

struct LineCase
{
    const char *name;
    int days;                                     // policy date this many days before the commission date
    // Applied to a fresh basePolicy(), so changes do not carry over from case to case; null leaves
    // the base as it is.
    std::function<void(PolicyCommissionRow &)> change;
    QList<QStringList> lines;                     // the cells after the first five (commission) or seven (override)
    // The sum of the line values, not of the amounts as shown: a line showing $2.06 can count as
    // 2.0575.
    const char *total;
};

QDate policyDate(int days)
{
    return kCommissionDate.addDays(-days);
}

// Runs one case through the override or the commission builder and compares each cell, then the
// sum. An ASSERT that fails in here ends this call only, so the caller's loop goes on to the next
// case.
void checkLines(const LineCase &c, bool override)
{
    SCOPED_TRACE(c.name);
    PolicyCommissionRow row = basePolicy();
    if (c.change)
        c.change(row);
    const QDate date = policyDate(c.days);
    const QList<ReportLine> lines = override ? BuildOverrideLine(row, date, kCommissionDate)
                                             : BuildCommissionLine(row, date, kCommissionDate);
    const int lead = override ? 7 : 5;
    // Must hold before the loop, which indexes c.lines by the position in lines.
    ASSERT_EQ(lines.size(), c.lines.size());
    db::Currency total;
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        const QStringList &cells = lines.at(i).cells;
        ASSERT_EQ(cells.size(), override ? 11 : 12);
        if (i == 0) {
            // The lead cells are rebuilt from the row after the change, so a case does not have to
            // list them.
            QStringList first {row.ProductType, row.Company, date.toString(QStringLiteral("M/d/yyyy")), row.Name, row.Number};
            if (override)
                first << row.PlanName << row.Agent;
            EXPECT_EQ(cells.mid(0, lead), first);
        } else {
            // A sub-line has its label, indented by two blanks, in the first cell and leaves the
            // other lead cells empty, so the policy's details appear once.
            EXPECT_TRUE(cells.at(0).startsWith(QStringLiteral("  "))) << cells.at(0).toStdString();
            EXPECT_EQ(cells.mid(1, lead - 1), QStringList(lead - 1, QString()));
        }
        const QStringList expected = c.lines.at(i);
        if (i > 0) {
            EXPECT_EQ(cells.at(0), expected.at(0));
            EXPECT_EQ(cells.mid(lead), expected.mid(1));
        } else {
            EXPECT_EQ(cells.mid(lead), expected);
        }
        // The value is added up, not the text, which would bring in the rounding to the cent.
        total += lines.at(i).value;
    }
    EXPECT_EQ(total, money(c.total));
}

} // namespace

// The year boundaries fit (days - 1) / 365 + 1 in whole numbers: 365 days give year 1, 366 give
// year 2, 3650 give year 10 and 3651 give year 11.
TEST(PolicyCommissionLines, RatesByYearSplitsAdvancesAndSubLinesCellByCell)
{
    const auto annualize = [](PolicyCommissionRow &r) { r.Annualize = true; };
    // An advance is the commission times the payments in a year times the advance rate: 100 x 50%
    // = 50, and 50 x 12 x 75% = 450. With a split, the quarterly case gives 25 x 4 x 75% = 75. The
    // exact money case is 123.45 x 3.3333% x 50%, kept as 2.0575 and shown as $2.06. Additional
    // sums are advanced like the premium, 10 x 12 x 75% = 90, but lump sums and flat amounts are
    // not.
    const LineCase cases[] = {
        {"364 days: first year, first-year rate, annualized", 364, annualize,
         {{"$100.00", "Monthly", "50%", "$50.00", "Yes", "75%", "$450.00"}}, "450"},
        {"365 days: still the first year and its rate", 365, annualize,
         {{"$100.00", "Monthly", "50%", "$50.00", "Yes", "75%", "$450.00"}}, "450"},
        {"366 days: the second year's rate, renewal, never annualized", 366, annualize,
         {{"$100.00", "Monthly", "10% R", "$10.00", "No", "", "$10.00"}}, "10"},
        {"year 10", 3650, nullptr, {{"$100.00", "Monthly", "2% R", "$2.00", "No", "", "$2.00"}}, "2"},
        {"year 11 takes the 10plus column", 3651, nullptr,
         {{"$100.00", "Monthly", "1% R", "$1.00", "No", "", "$1.00"}}, "1"},
        {"split 50: marked and halved", 366, [](PolicyCommissionRow &r) { r.Split = 50; },
         {{"$100.00 S", "Monthly", "10% R", "$5.00", "No", "", "$5.00"}}, "5"},
        {"split 100 is not marked", 10, [](PolicyCommissionRow &r) { r.Split = 100; },
         {{"$100.00", "Monthly", "50%", "$50.00", "No", "", "$50.00"}}, "50"},
        {"weekly advance: 52 payments", 100, [](PolicyCommissionRow &r) { r.Annualize = true; r.Mode = QStringLiteral("Weekly"); },
         {{"$100.00", "Weekly", "50%", "$50.00", "Yes", "75%", "$1,950.00"}}, "1950"},
        {"quarterly advance with a split", 100,
         [](PolicyCommissionRow &r) { r.Annualize = true; r.Mode = QStringLiteral("Quarterly"); r.Split = 50; },
         {{"$100.00 S", "Quarterly", "50%", "$25.00", "Yes", "75%", "$75.00"}}, "75"},
        {"bank draft advance: 12 payments", 100, [](PolicyCommissionRow &r) { r.Annualize = true; r.Mode = QStringLiteral("Bank Draft"); },
         {{"$100.00", "Bank Draft", "50%", "$50.00", "Yes", "75%", "$450.00"}}, "450"},
        {"a mode without a count is not annualized", 100,
         [](PolicyCommissionRow &r) { r.Annualize = true; r.Mode = QStringLiteral("Other"); },
         {{"$100.00", "Other", "50%", "$50.00", "No", "", "$50.00"}}, "50"},
        {"exact money: rounded once, shown to the cent", 10,
         [](PolicyCommissionRow &r) { r.ModalPremium = money("123.45"); r.C[0] = 3.3333; r.Split = 50; },
         {{"$123.45 S", "Monthly", "3.3333%", "$2.06", "No", "", "$2.06"}}, "2.0575"},
        {"additional sum, lump sum and flat amount in the first year", 364,
         [](PolicyCommissionRow &r) { r.Annualize = true; r.AddlSum = money("50"); r.LumpSum = money("1000"); r.FlatRate = money("25"); },
         {{"$100.00", "Monthly", "50%", "$50.00", "Yes", "75%", "$450.00"},
          {"  Additional Sum", "$50.00", "", "20%", "$10.00", "Yes", "75%", "$90.00"},
          {"  Lump Sum", "$1,000.00", "", "4%", "$40.00", "No", "", "$40.00"},
          {"  Flat Amount", "", "", "", "$25.00", "", "", "$25.00"}},
         "605"},
        {"after year 10 the additional sum takes the 10plus rate; the flat amount no split", 4000,
         [](PolicyCommissionRow &r) { r.AddlSum = money("50"); r.LumpSum = money("1000"); r.FlatRate = money("25"); r.Split = 50; },
         {{"$100.00 S", "Monthly", "1% R", "$.50", "No", "", "$.50"},
          {"  Additional Sum", "$50.00 S", "", "1% R", "$.25", "No", "", "$.25"},
          {"  Lump Sum", "$1,000.00 S", "", ".25% R", "$1.25", "No", "", "$1.25"},
          {"  Flat Amount", "", "", "", "$25.00", "", "", "$25.00"}},
         "27"},
    };
    for (const LineCase &c : cases)
        checkLines(c, false);
}

// Method C takes the override rate from the commission, and the other methods tested take it from
// the premium. Override lines have 11 cells with no advance columns, and a flat rate on the policy
// adds no line to them.
TEST(PolicyCommissionLines, OverridesOnTheCommissionOrOnThePremium)
{
    const auto onCommission = [](PolicyCommissionRow &r) { r.OverrideMethod = QStringLiteral("C"); };
    // On the premium, 100 x 5% = 5; on the commission, 100 x 50% x 5% = 2.50. The split counts
    // once either way: 100 x 10% x 50% x 2% = 0.10 with C, and 100 x 2% x 50% = 1 without it. In
    // the last case the lump sum gives 1000 x 3.5% x 0.5% = 0.175, which shows as $.18 while the
    // total keeps 0.175.
    const LineCase cases[] = {
        {"empty method: on the premium", 364, nullptr, {{"$100.00", "Monthly", "5%", "$5.00"}}, "5"},
        {"a method other than C: on the premium", 364, [](PolicyCommissionRow &r) { r.OverrideMethod = QStringLiteral("P"); },
         {{"$100.00", "Monthly", "5%", "$5.00"}}, "5"},
        {"C: on the commission", 364, onCommission, {{"$100.00", "Monthly", "5%", "$2.50"}}, "2.5"},
        {"C with a split in the second year", 366,
         [](PolicyCommissionRow &r) { r.OverrideMethod = QStringLiteral("C"); r.Split = 50; },
         {{"$100.00 S", "Monthly", "2% R", "$.10"}}, "0.1"},
        {"premium with a split", 366, [](PolicyCommissionRow &r) { r.Split = 50; },
         {{"$100.00 S", "Monthly", "2% R", "$1.00"}}, "1"},
        {"year 11 takes the 10plus column", 3651, nullptr, {{"$100.00", "Monthly", ".5% R", "$.50"}}, "0.5"},
        {"first-year sub-lines on the premium; never a flat line", 100,
         [](PolicyCommissionRow &r) { r.AddlSum = money("50"); r.LumpSum = money("1000"); r.FlatRate = money("25"); },
         {{"$100.00", "Monthly", "5%", "$5.00"},
          {"  Additional Sum", "$50.00", "", "3%", "$1.50"},
          {"  Lump Sum", "$1,000.00", "", "1%", "$10.00"}},
         "16.5"},
        {"sub-lines on the commission in the second year", 400,
         [](PolicyCommissionRow &r) { r.OverrideMethod = QStringLiteral("C"); r.AddlSum = money("50"); r.LumpSum = money("1000"); },
         {{"$100.00", "Monthly", "2% R", "$.20"},
          {"  Additional Sum", "$50.00", "", "2% R", "$.20"},
          {"  Lump Sum", "$1,000.00", "", ".5% R", "$.18"}},
         "0.575"},
    };
    for (const LineCase &c : cases)
        checkLines(c, true);
}

TEST(PolicyCommissionLines, TotalsLineCountsPoliciesAndShowsTheTotalInTheMoneyColumn)
{
    // The count goes into the first cell and the money into the last, which is cell 11 for a
    // commission report and cell 10 for an override report, so the total stands under the column
    // it sums.
    const QStringList commission = BuildTotalsLine(CommissionReportType::Commission, 3, money("1234.5"));
    ASSERT_EQ(commission.size(), 12);
    EXPECT_EQ(commission.at(0), QStringLiteral("TOTALS: 3"));
    EXPECT_EQ(commission.mid(1, 10), QStringList(10, QString()));
    EXPECT_EQ(commission.at(11), QStringLiteral("$1,234.50"));
    // With no policies the line is still complete. Amounts below a dollar are written without a
    // leading zero, here $.00.
    const QStringList override = BuildTotalsLine(CommissionReportType::Override, 0, db::Currency());
    ASSERT_EQ(override.size(), 11);
    EXPECT_EQ(override.at(0), QStringLiteral("TOTALS: 0"));
    EXPECT_EQ(override.at(10), QStringLiteral("$.00"));
}

namespace {

// The book of one agent, Bob, as of 15 June 2024, and a record of another agent.
struct PolicyBook : reportstest::CommissionData
{
    // Bob's P1, P2, P3, P4 and P9 are the five rows a build by issue date takes. P5, P6, P7, P8
    // and P10 each break one condition of the query, so a condition that stops working shows up as
    // an extra number in the lists below.
    PolicyBook()
    {
        addLookups({QStringLiteral("Acme Life"), QStringLiteral("Other Co"), QStringLiteral("Zenith")},
                   {QStringLiteral("Bob"), QStringLiteral("Sue")});
        addPerson(1, 0, QStringLiteral("Ann"), QStringLiteral("Lee"));
        // With EnableGroup set, the report has to name the company instead of Dan Lee.
        addPerson(2, 0, QStringLiteral("Dan"), QStringLiteral("Lee"),
                  {{QStringLiteral("EnableGroup"), true}, {QStringLiteral("Company"), QStringLiteral("Lee Family Group")}});
        addPerson(3, 0, QStringLiteral("Eve"), QStringLiteral("Lee"));
        addPerson(3, 1, QStringLiteral("Carl"), QStringLiteral("Lee"), {{QStringLiteral("MI"), QStringLiteral("J")}});
        //       person  seq  number company        mode       issued                      flags
        policy(1, 0, 1, "P1", "Acme Life", "Monthly", kCommissionDate.addDays(-100));
        // The one record with an override, so the one left in an override report. It is also a day
        // into its second year and due in June, which makes it the renewal case.
        policy(2, 0, 1, "P2", "Acme Life", "Annual", kCommissionDate.addDays(-366), {{"Override", true}});
        // Annual and issued in March, so a June run keeps it only when all policies are included.
        policy(3, 1, 1, "P3", "Zenith", "Annual", QDate(2024, 3, 1));
        policy(9, 0, 1, "P4", "Zenith", "Monthly", kCommissionDate.addDays(-365));   // nobody in LCLIENT
        policy(1, 0, 2, "P5", "Acme Life", "Monthly", kCommissionDate.addDays(-50), {}, {{"Cancelled", true}});
        policy(1, 0, 3, "P6", "Acme Life", "Monthly", kCommissionDate.addDays(-50), {}, {{"Commission", false}});
        policy(1, 0, 4, "P7", "Acme Life", "Monthly", kCommissionDate);                // not before the date
        policy(1, 0, 5, "P8", "Acme Life", "Monthly", kCommissionDate.addDays(-50), {}, {}, QStringLiteral("Sue"));
        // The query takes this policy, but thinning drops it unless Other Co is selected.
        policy(1, 0, 6, "P9", "Other Co", "Monthly", kCommissionDate.addDays(-10));
        // Without an issue date this policy is found only when the application date is the one
        // asked for.
        policy(1, 0, 7, "P10", "Acme Life", "Monthly", QDate(), {}, {{"AppDate", kCommissionDate.addDays(-20)}});
    }

    // Writes one POLICY and one PCOMM row under the same client, dependent and sequence number,
    // the key that ties them together. Entries in more go to POLICY and entries in commission go
    // to PCOMM; a flag put into the wrong map ends up in the wrong table.
    void policy(int client, int dependent, int seq, const char *number, const char *company, const char *mode,
                const QDate &issued, const QVariantMap &commission = {}, const QVariantMap &more = {},
                const QString &agent = QStringLiteral("Bob"))
    {
        QVariantMap p = more;
        p.insert(QStringLiteral("ClientID"), client);
        p.insert(QStringLiteral("DependentID"), dependent);
        p.insert(QStringLiteral("SequenceNo"), seq);
        p.insert(QStringLiteral("Number"), QString::fromLatin1(number));
        p.insert(QStringLiteral("Company"), QString::fromLatin1(company));
        p.insert(QStringLiteral("ProductType"), QStringLiteral("Term"));
        p.insert(QStringLiteral("Mode"), QString::fromLatin1(mode));
        p.insert(QStringLiteral("ModalPremium"), QVariant::fromValue(money("100")));
        p.insert(QStringLiteral("AnnualPremium"), QVariant::fromValue(money("1200")));
        // An invalid date leaves the column out of the row altogether, which is what P10 relies
        // on.
        if (issued.isValid())
            p.insert(QStringLiteral("IssueDate"), issued);
        // Commission and Cancelled are defaults, so an entry the caller passed stays. The other
        // columns set here overwrite the caller's.
        if (!p.contains(QStringLiteral("Commission")))
            p.insert(QStringLiteral("Commission"), true);
        if (!p.contains(QStringLiteral("Cancelled")))
            p.insert(QStringLiteral("Cancelled"), false);
        addRow(QStringLiteral("POLICY"), p);
        QVariantMap c = commission;
        c.insert(QStringLiteral("ClientID"), client);
        c.insert(QStringLiteral("DependentID"), dependent);
        c.insert(QStringLiteral("SequenceNo"), seq);
        c.insert(QStringLiteral("Agent"), agent);
        c.insert(QStringLiteral("Split"), 100.0);
        // Rates are given for the first two years only. A policy older than that would need more
        // columns here before its amount could be checked.
        c.insert(QStringLiteral("C_y1"), 50.0);
        c.insert(QStringLiteral("C_y2"), 10.0);
        addRow(QStringLiteral("PCOMM"), c);
    }
};

// Other Co is left out on purpose, so that thinning by company has something to drop. Criteria not
// set here keep their defaults, and the tests change them one at a time.
PolicyCommissionCriteria bobsCriteria()
{
    PolicyCommissionCriteria c;
    c.commissionDate = kCommissionDate;
    c.agent = QStringLiteral("Bob");
    c.companies = {QStringLiteral("Acme Life"), QStringLiteral("Zenith")};
    return c;
}

// Keeps the order of the rows, so comparing the result checks the sort order as well as the
// selection.
QStringList numbers(const QList<PolicyCommissionRow> &rows)
{
    QStringList out;
    for (const PolicyCommissionRow &r : rows)
        out << r.Number;
    return out;
}

} // namespace

TEST(PolicyCommissionWorkTable, QueryTakesTheAgentsCommissionedPoliciesDatedBeforeTheCommissionDate)
{
    PolicyBook book;
    const PolicyCommissionCriteria c = bobsCriteria();
    // Sorted by company and then by date, the rows are P2 of June 2023 and P1 of March 2024 for
    // Acme Life, P9 for Other Co, then P4 of June 2023 and P3 of March 2024 for Zenith.
    EXPECT_EQ(BuildPolicyWorkTable(book.pelk(), c), 5);
    // Table order is the query's: agent, company, product type, query date.
    EXPECT_EQ(numbers(ReadPolicyWorkTable(book.pelk(), c, false)),
              (QStringList {"P2", "P1", "P9", "P4", "P3"}));
    // Thinning returns the number of rows left. P9 goes because its company is not selected and P3
    // because it is an annual policy of March and not due in June.
    EXPECT_EQ(ThinPolicyWorkTable(book.pelk(), c), 3);
    const QList<PolicyCommissionRow> rows = ReadPolicyWorkTable(book.pelk(), c, true);
    ASSERT_EQ(numbers(rows), (QStringList {"P2", "P1", "P4"}));
    // The three ways a name is formed: the company for a group, first and last name for a person,
    // and the two key numbers when LCLIENT has no such client.
    EXPECT_EQ(rows.at(0).Name, QStringLiteral("Lee Family Group"));
    EXPECT_EQ(rows.at(1).Name, QStringLiteral("Ann Lee"));
    EXPECT_EQ(rows.at(2).Name, QStringLiteral("Invalid: 9-0"));
    EXPECT_EQ(rows.at(1).ModalPremium, money("100"));
    EXPECT_EQ(rows.at(1).C[0], 50);
    EXPECT_EQ(rows.at(1).IssueDate, kCommissionDate.addDays(-100));

    // The work table has the columns of the records and their policies, money kept as money.
    db::Query q(book.pelk(), QStringLiteral("SELECT * FROM temp.COMMRPT"));
    // The temp prefix addresses the work table of this connection, so the query has to run on the
    // connection that built it.
    q.open();
    QStringList names;
    for (const db::FieldDef &f : q.fieldDefs())
        names << f.name;
    // These two checks fix the outer columns by position; the ones after them only ask whether a
    // column is there.
    EXPECT_EQ(names.first(), QStringLiteral("IncludeIt"));
    EXPECT_EQ(names.last(), QStringLiteral("Commission"));
    for (const char *name : {"ClientID_1", "C_y10plus", "Ls_y10plus", "OrLs_y10plus", "OrAddlSum_y1", "FlatRate", "PlanName"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(names.contains(QStringLiteral("AgentNo")));
    // Reads the amount from the record the query stands on after open(), as money and not as a
    // floating-point number.
    EXPECT_EQ(q.field(QStringLiteral("ModalPremium")).asCurrency(), money("100"));
}

TEST(PolicyCommissionWorkTable, ThinningByYearRangeCompaniesPaymentMonthAndReportType)
{
    struct Case
    {
        const char *name;
        std::function<void(PolicyCommissionCriteria &)> change;
        QStringList left;
    };
    // Each list names the policies left, in table order. In the March case P3 is due and P2, an
    // annual policy of June, is not; P1 of 7 March still lies before the 20th. The first-year case
    // keeps P4 at 365 days and drops P2 at 366. Monthly policies are due in either month.
    const Case cases[] = {
        {"all, due this month", nullptr, {"P2", "P1", "P4"}},
        {"first year keeps 365 days", [](PolicyCommissionCriteria &c) { c.yearRange = YearRange::FirstYear; }, {"P1", "P4"}},
        {"renewal", [](PolicyCommissionCriteria &c) { c.yearRange = YearRange::Renewal; }, {"P2"}},
        {"include all skips the month", [](PolicyCommissionCriteria &c) { c.includeAll = true; }, {"P2", "P1", "P4", "P3"}},
        {"an annual policy in its month", [](PolicyCommissionCriteria &c) { c.commissionDate = QDate(2024, 3, 20); c.includeAll = false; },
         {"P1", "P4", "P3"}},
        {"no company selected drops every row", [](PolicyCommissionCriteria &c) { c.companies.clear(); }, {}},
        {"one company", [](PolicyCommissionCriteria &c) { c.companies = {QStringLiteral("Other Co")}; }, {"P9"}},
        {"application date", [](PolicyCommissionCriteria &c) { c.queryDate = QueryDateKind::Application; }, {"P10"}},
        {"override report: records with an override only", [](PolicyCommissionCriteria &c) { c.reportType = CommissionReportType::Override; },
         {"P2"}},
    };
    // One book serves all cases, so each build has to replace the rows of the run before it.
    PolicyBook book;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The criteria are complete before the build, because the commission date and the kind of
        // date already act in the query and not only in the thinning.
        PolicyCommissionCriteria c = bobsCriteria();
        if (k.change)
            k.change(c);
        BuildPolicyWorkTable(book.pelk(), c);
        ThinPolicyWorkTable(book.pelk(), c);
        EXPECT_EQ(numbers(ReadPolicyWorkTable(book.pelk(), c, true)), k.left);
    }
}

TEST(PolicyCommissionWorkTable, TwoUsersRunningAtOnceKeepTheirOwnWorkTables)
{
    PolicyBook book;
    // A second connection to the same client file plays the second user. A temporary table belongs
    // to the connection that made it, and that is what keeps the runs apart although both use the
    // name COMMRPT.
    db::Database second(QStringLiteral("second"));
    second.open(book.clientFile);
    PolicyCommissionCriteria bob = bobsCriteria();
    PolicyCommissionCriteria sue = bobsCriteria();
    sue.agent = QStringLiteral("Sue");
    EXPECT_EQ(BuildPolicyWorkTable(book.pelk(), bob), 5);
    // The builds overlap on purpose: Sue's comes between Bob's build and his thinning and must
    // change neither. P8 is her only policy.
    EXPECT_EQ(BuildPolicyWorkTable(second, sue), 1);
    EXPECT_EQ(ThinPolicyWorkTable(book.pelk(), bob), 3);
    EXPECT_EQ(numbers(ReadPolicyWorkTable(second, sue, true)), (QStringList {"P8"}));
    EXPECT_EQ(WorkRowCount(book.pelk(), QStringLiteral("COMMRPT")), 3);
    // Nothing of either run is in the shared file.
    EXPECT_FALSE(book.pelk().tableNames().contains(QStringLiteral("COMMRPT"), Qt::CaseInsensitive));
    // Dropping the table on one connection must leave the other user's table of the same name in
    // place.
    DropWorkTable(second, QStringLiteral("COMMRPT"));
    EXPECT_FALSE(WorkTableExists(second, QStringLiteral("COMMRPT")));
    EXPECT_TRUE(WorkTableExists(book.pelk(), QStringLiteral("COMMRPT")));
}

// ---- the window ---------------------------------------------------------------------------------

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "correspondence/printabortdlg.h"
#include "platform/os/clock.h"
#include "reports/fmcommrpt.h"
#include "reports/fmrptview.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Sets the state of each item and not just the named ones, so an earlier selection is cleared. A
// name that is not in the list is passed over without an error, so a misspelt one simply selects
// nothing.
void selectCompanies(TfmCommRpt &w, const QStringList &names)
{
    for (int i = 0; i < w.CompanyList->count(); ++i)
        w.CompanyList->item(i)->setSelected(names.contains(w.CompanyList->item(i)->text()));
}


} // namespace

TEST(PolicyCommissionWindow, UntickedPoliciesLeaveTheRunAndViewAndPrintShowWhatIsLeft)
{
    // The clock is fixed before the window is made, because the window takes its initial
    // commission date from it.
    os::FixedClock clock(QDateTime(kCommissionDate, QTime(10, 0)));
    PolicyBook book;
    testsupport::ScriptedMessages msgs;
    TfmCommRpt w(book.ctx);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Policy Commission Report"));
    EXPECT_EQ(w.CommissionDateEdit->date(), kCommissionDate);
    EXPECT_EQ(w.AgentList->currentText(), QStringLiteral("Bob"));
    EXPECT_EQ(w.CompanyList->count(), 3);
    // Nothing can be viewed or printed until Process has filled the work table.
    EXPECT_FALSE(w.ViewBtn->isEnabled());
    EXPECT_FALSE(w.PrintBtn->isEnabled());
    selectCompanies(w, {QStringLiteral("Acme Life"), QStringLiteral("Zenith")});

    QStringList offered;
    QString agentLabel;
    // The handler has to be set up before the click below: Process opens the pick list as a modal
    // dialog, and the click does not return until it is closed. The results go into variables
    // outside, to be checked afterwards.
    testsupport::whenModal<TfmCommRptSelect>([&](TfmCommRptSelect *dlg) {
        agentLabel = dlg->AgentSelected->text();
        for (int row = 0; row < dlg->SelectList->rowCount(); ++row) {
            offered << dlg->SelectList->item(row, 1)->text();
            EXPECT_TRUE(dlg->isMarked(row));
        }
        EXPECT_EQ(dlg->SelectList->item(1, 3)->text(), QStringLiteral("$100.00"));
        EXPECT_EQ(dlg->SelectList->item(1, 4)->text(), QStringLiteral("$1,200.00"));
        // Row 2 is P4, whose client is not in LCLIENT. Each row starts out marked, so one toggle
        // takes it out of the run.
        dlg->SelectList->setCurrentCell(2, 1);
        dlg->ToggleBtn->click();   // the policy of nobody known
        EXPECT_FALSE(dlg->isMarked(2));
        // Closing the dialog ends its modal loop and lets Process go on. Without this the click on
        // Process would not return.
        dlg->CloseBtn->click();
    });
    w.ProcessBtn->click();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(offered, (QStringList {"Lee Family Group", "Ann Lee", "Invalid: 9-0"}));
    EXPECT_EQ(agentLabel, QStringLiteral("6/15/2024 - Bob"));
    // The unmarked policy has left the work table, so view and print work from the same two rows.
    EXPECT_EQ(reports::WorkRowCount(book.pelk(), QStringLiteral("COMMRPT")), 2);
    EXPECT_TRUE(w.ViewBtn->isEnabled());
    EXPECT_TRUE(w.PrintBtn->isEnabled());

    // The view: the lines from row 2, an empty row, the totals.
    QList<QStringList> shown;
    QString title;
    // Set up before the click on ViewBtn for the same reason as the pick list. The cells are
    // copied because the checks run after the view has closed.
    testsupport::whenModal<TfmRptView>([&](TfmRptView *view) {
        title = view->ReportTitle->text();
        for (int row = 2; row < view->ResultList->rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < view->ResultList->columnCount(); ++c)
                cells << view->ShownText(row, c);
            shown << cells;
        }
        view->CloseBtn->click();
    });
    w.ViewBtn->click();
    EXPECT_EQ(title, QStringLiteral("Commission - Issue - All - Bob\nJune 15, 2024"));
    // Two policy lines, the empty row and the totals make four. ASSERT, since the checks below
    // index into the list.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.at(0), (QStringList {"Term", "Acme Life", "6/15/2023", "Lee Family Group", "P2", "$100.00", "Annual",
                                         "10% R", "$10.00", "No", "", "$10.00"}));
    EXPECT_EQ(shown.at(1), (QStringList {"Term", "Acme Life", "3/7/2024", "Ann Lee", "P1", "$100.00", "Monthly", "50%",
                                         "$50.00", "No", "", "$50.00"}));
    EXPECT_EQ(shown.at(2), QStringList(12, QString()));
    EXPECT_EQ(shown.at(3).first(), QStringLiteral("TOTALS: 2"));
    // P2 brings 100 x 10% = 10 as a renewal and P1 brings 100 x 50% = 50 in its first year.
    EXPECT_EQ(shown.at(3).last(), QStringLiteral("$60.00"));
    EXPECT_EQ(w.Total, money("60"));

    // Printed to a PDF file through the definition.
    const QString pdf = book.dir.file(QStringLiteral("commission.pdf"));
    // Both dialogs are off so that the click on PrintBtn runs through to the finished file with no
    // one to answer.
    w.ReportOutput.showSetupDialog = false;
    w.ReportOutput.showStatus = false;
    w.ReportOutput.destination = report::Destination::File;
    w.ReportOutput.fileFormat = report::FileFormat::Pdf;
    w.ReportOutput.fileName = pdf;
    w.PrintBtn->click();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
    const QString text = reportstest::pdfText(pdf);
    for (const char *expected : {"Commission - Issue - All - Bob", "Commission Date: June 15, 2024", "CRPC",
                                 "Lee Family Group", "10% R", "$50.00", "TOTALS: 2", "$60.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Invalid: 9-0")));
    // Stops the test before the next line dereferences a null job.
    ASSERT_TRUE(w.lastJob());
    EXPECT_EQ(w.lastJob()->document().pages.size(), 1);

    // A changed criterion waits for the next Process; Include All does not count.
    w.IncludeAll->setChecked(true);
    EXPECT_TRUE(w.ViewBtn->isEnabled());
    // The work table still holds the rows for the old date, so both buttons go off until Process
    // has run for the new one.
    w.CommissionDateEdit->setDate(kCommissionDate.addDays(1));
    EXPECT_FALSE(w.ViewBtn->isEnabled());
    EXPECT_FALSE(w.PrintBtn->isEnabled());

    // Leaving the window has to remove its work table, as the connection stays open after it.
    w.CancelBtn->click();
    EXPECT_FALSE(reports::WorkTableExists(book.pelk(), QStringLiteral("COMMRPT")));
}

TEST(PolicyCommissionWindow, NothingFoundIsSaidAndNoCompanyLeavesOnlyTheTotals)
{
    os::FixedClock clock(QDateTime(kCommissionDate, QTime(10, 0)));
    PolicyBook book;
    testsupport::ScriptedMessages msgs;
    TfmCommRpt w(book.ctx);
    // No policy in the book is dated before this day, so the query finds nothing. That ends the
    // run with a message, before a pick list is offered.
    w.CommissionDateEdit->setDate(QDate(2000, 1, 1));
    w.ProcessBtn->click();
    EXPECT_EQ(msgs.texts(), QStringList {QStringLiteral("No Commissions Found")});
    EXPECT_FALSE(w.ViewBtn->isEnabled());

    // Rows found but every company unselected: the pick list is empty, the report only totals.
    msgs.clear();
    w.CommissionDateEdit->setDate(kCommissionDate);
    // The second item is the override report. No company has been selected in this window, so the
    // query finds rows and thinning then removes them all; that case has to go on without the
    // message.
    w.ReportType.setItemIndex(1);
    int offered = -1;
    testsupport::whenModal<TfmCommRptSelect>([&](TfmCommRptSelect *dlg) {
        offered = dlg->SelectList->rowCount();
        dlg->CloseBtn->click();
    });
    w.ProcessBtn->click();
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(msgs.count(), 0);
    // ASSERT, because clicking a disabled button does nothing and the view would not open.
    ASSERT_TRUE(w.ViewBtn->isEnabled());
    QList<QStringList> shown;
    testsupport::whenModal<TfmRptView>([&](TfmRptView *view) {
        EXPECT_EQ(view->ResultList->columnCount(), 11);   // the override definition
        // Column 0 holds the label and column 10 the total, the first and last of the 11 override
        // columns. With no policy lines only the empty row and the totals remain.
        for (int row = 2; row < view->ResultList->rowCount(); ++row)
            shown << QStringList {view->ShownText(row, 0), view->ShownText(row, 10)};
        view->CloseBtn->click();
    });
    w.ViewBtn->click();
    EXPECT_EQ(shown, (QList<QStringList> {{"", ""}, {"TOTALS: 0", "$.00"}}));
}

TEST(PolicyCommissionWindow, CancellingThePrintDiscardsTheJobWithoutTotals)
{
    os::FixedClock clock(QDateTime(kCommissionDate, QTime(10, 0)));
    PolicyBook book;
    testsupport::ScriptedMessages msgs;
    TfmCommRpt w(book.ctx);
    selectCompanies(w, {QStringLiteral("Acme Life"), QStringLiteral("Zenith")});
    // Closes the pick list at once and leaves every policy marked, so there are rows to print.
    testsupport::whenModal<TfmCommRptSelect>([](TfmCommRptSelect *dlg) { dlg->CloseBtn->click(); });
    w.ProcessBtn->click();
    ASSERT_TRUE(w.PrintBtn->isEnabled());

    const QString pdf = book.dir.file(QStringLiteral("cancelled.pdf"));
    // Unlike in the view and print test, showStatus is left alone here, because the status window
    // is where Cancel gets pressed.
    w.ReportOutput.showSetupDialog = false;
    w.ReportOutput.destination = report::Destination::File;
    w.ReportOutput.fileName = pdf;
    // The user presses Cancel on the "Commission Report" window while the first rows print.
    QString shownText;
    // A timer at interval 0 fires each time events are processed, so it gets its turn while the
    // click on PrintBtn is still running and the test itself cannot act.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *abort = qobject_cast<TPrintAbortDlg *>(top); abort && abort->isVisible()) {
                // The text is read before the click, while the window is known to be there. The
                // timer then stops, so Cancel is pressed once.
                shownText = abort->text();
                abort->CancelBtn->click();
                cancel.stop();
            }
    });
    // Started before the print, since the click on PrintBtn returns only after the job has ended.
    cancel.start(0);
    w.PrintBtn->click();
    // Also proves that the window was found: if it had not appeared, the text would still be empty
    // and the missing PDF would show nothing about cancelling.
    EXPECT_EQ(shownText, QStringLiteral("Commission Report\nCommission Date: June 15, 2024"));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // Cancelling is the user's own choice, so it must not be reported as an error.
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}
