/*
 * Prints the product dates reports into memory and compares the text of the pages with lines
 * worked out from the fixture rows. printOf fills in the choices and their display texts, print
 * runs the statement and the print job, and Printed keeps the pages and the grand sums for the
 * checks. Lines are compared as plain text in page order, so the last one is the grand totals
 * line. Some tests also compare the right edges of text items, to show that totals stand under
 * their columns.
 */
#include <gtest/gtest.h>

#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/printjob.h"
#include "reports/productdatesreport.h"
#include "reports/tests/productdatesdata.h"
#include "shell/schema/codedvalues.h"

using namespace reports;
using reportstest::isoDate;

namespace {

using R = ProductDatesReport;
using K = ProductDatesKind;

// The printed pages of one report over the fixture, with its grand totals.
struct Printed
{
    report::Document doc;
    // Filled by PrintProductDatesReport through a reference, so the grand sums can be checked
    // apart from their printed form.
    ProductDatesSums sums;

    // Joins the lines of the pages in page order, which is why last() gives the line that ends the
    // report.
    QStringList lines() const
    {
        QStringList all;
        for (const report::Page &page : doc.pages)
            all << page.lines();
        return all;
    }
    // The line that holds `text`; empty when none does.
    QString lineWith(const QString &text) const
    {
        // A partial match is enough and the first hit wins; the layout cases use this to look for
        // parts of a line.
        for (const QString &line : lines())
            if (line.contains(text))
                return line;
        return {};
    }
    // Gives the first item in page order. An amount that stands both in a row and in the totals is
    // therefore found in the row.
    const report::TextItem *find(const QString &text) const
    {
        for (const report::Page &page : doc.pages)
            if (const report::TextItem *item = page.find(text))
                return item;
        return nullptr;
    }
};

// A negative dateKind means the kind's preset. The choice goes into the options as a number and
// into dateKindText as words, and the two have to agree, since the SQL uses one and the page
// header the other.
ProductDatesPrint printOf(R report, K kind, int dateKind = -1)
{
    ProductDatesPrint p;
    p.options.report = report;
    p.options.kind = kind;
    const ProductKindInfo &info = ProductKindOf(kind);
    p.options.dateKind = dateKind >= 0 ? dateKind : info.presetDateKind;
    p.agencyName = QStringLiteral("Lee Agency");
    p.kindText = info.item;
    // Picked by the enum's number, so the texts must stay in the order of ProductDatesReport.
    // Their leading blank is why the page header reads "Policy -  Product Dates" with two spaces.
    p.reportTypeText = QStringList {" Product Dates", " Agent Production", " Company", " Insurance Plans"}.at(int(report));
    p.dateKindText = info.dateKinds.at(p.options.dateKind).item;
    p.iraTypeChars = schema::IraTypeChars();
    p.iraTypeStrings = schema::IraTypeStrings();
    return p;
}

// Takes the same steps as the fixture's run, but hands the open query to the report, which applies
// the filter itself and adds up the totals.
Printed print(reportstest::ProductDatesData &db, const ProductDatesPrint &p)
{
    const ProductDatesStatement st = BuildProductDatesStatement(p.options);
    db::Query q(db.pelk());
    q.setSql(st.sql);
    q.setParams(st.params);
    q.open();
    report::PrintOptions o;
    // Memory keeps the pages as a document that can be read back, so no printer or file is
    // involved.
    o.destination = report::Destination::Memory;
    o.showStatus = false;
    // Orientation and margins decide how many rows fit on a page, and with that where the pages
    // break.
    o.orientation = QPageLayout::Landscape;
    o.topMargin = 0.5;
    o.leftMargin = o.rightMargin = o.bottomMargin = 0.25;
    o.title = ProductDatesJobTitle(p.options.kind);
    report::PrintJob job(o);
    Printed out;
    // The lambda captures by reference, so the query, the choices and `out` have to stay alive
    // until run returns. The sums are filled during this call, and the document is fetched after
    // it.
    job.run([&](report::Report &r) { PrintProductDatesReport(r, q, db.pelk(), p, out.sums); });
    out.doc = job.document();
    return out;
}

} // namespace

TEST(ProductDatesReport, EachLayoutPrintsItsHeadingsRowsAndTotals)
{
    // The page header prints the current date, so the clock is held still for a repeatable page.
    os::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    reportstest::ProductDatesData db;
    struct Case
    {
        const char *what;
        R report;
        K kind;
        int dateKind;
        QStringList has;      // lines (or parts of lines) the pages hold
        // Compared as a whole line, unlike the parts in `has`.
        QString totals;       // the grand totals line
    };
    // Totals are checked against sums done by hand. Stocks by trade date add the stored values,
    // 1250 + 999 = 2249, while the stock company list adds price times shares, 12.5 x 100 + 10 x 0
    // = 1250. The variable life totals add the annual amount of 600, which stands on the second
    // line of the row, and not the modal 50 on the first.
    const QList<Case> cases = {
        {"policies by issue date", R::ProductDates, K::Policy, 1,
         {"Smo", "Insured Date Type Plan Ker Number Company Premium Phone",
          "Ann Q Lee 2/28/2023 Term T10 N 100 Acme $1,000.00 555-0101"},
         "TOTALS: 4 $1,750.50"},
        {"policies by application date", R::ProductDates, K::Policy, 0,
         {"Application Issue Product Policy Annual Preferred", "Ann Q Lee 1/10/2023 2/28/2023 Term T10 100 Acme"},
         "TOTALS: 4 $1,750.50"},
        {"policies by requested date", R::ProductDates, K::Policy, 2, {"Req. Eff. Issue"}, "TOTALS: 4 $1,750.50"},
        // The company list titles its last column by the date kind; Issue prints the application date.
        {"policy company list, issue date kind", R::Company, K::Policy, 1,
         {"Product Annual Policy Date Application", "Acme Term T10 $1,000.00 Ann Q Lee 100 2/28/2023 1/10/2023"},
         "TOTALS: 4 $1,750.50"},
        {"policy company list, requested date kind", R::Company, K::Policy, 2, {"Date X Req"}, "TOTALS: 4 $1,750.50"},
        // A group client is insured under its company.
        {"insurance plans", R::InsurancePlans, K::Policy, 1,
         {"Face Monthly", "Term T10 Acme $1,000.00 Ann Q Lee $250,000 $ $ 1/10/2023 2/28/2023", "Term T20 Best $.00 Brown Group"},
         "TOTALS: 4 $1,750.50"},
        {"annuities", R::ProductDates, K::Annuity, 0,
         {"Annuitant Date Date Type Number Contribution Value As of Company",
          "Ann Q Lee 5/5/2020 Fixed A-1 $10,000.25 $10,500.00 Acme"},
         "TOTALS: 2 $10,000.25"},
        {"annuity company list", R::Company, K::Annuity, 0, {"X/Eff", "Acme Fixed A-1 $10,000.25 Ann Q Lee 5/5/2020"},
         "TOTALS: 2 $10,000.25"},
        // The stock without deposits holds no shares.
        {"stocks", R::ProductDates, K::StockFund, 0,
         {"Shareholder/ Trade Date/ Company/ Account #/ Total Shares/ Current",
          "Ann Q Lee 1/3/2022 Fundco S-1 100.0000 $1,250.00", "Ann Lee Not An IRA Growth 111-22-3333 $12.50",
          "Cy Adams Fundco S-2 .0000 $999.00"},
         "TOTALS: 2 100.00 $2,249.00"},
        // Rows and totals print the holding's value, price times shares.
        {"stock company list", R::Company, K::StockFund, 0,
         {"Fundco Kim S-1 Ann Q Lee Not An IRA 100.0000 $1,250.00", "Fundco Kim S-2 Cy Adams .0000 $.00"},
         "TOTALS: 2 100.00 $1,250.00"},
        {"variable annuities", R::ProductDates, K::VariableAnnuity, 0,
         {"Ann Q Lee 9/9/2019 Varico V-1 $100.00 12.7500 $255.50", "Ann Lee Roth VA 111-22-3333 Monthly"},
         "TOTALS: 1 12.75 $255.50"},
        {"variable annuity company list", R::Company, K::VariableAnnuity, 0,
         {"Varico Ray V-1 Ann Q Lee Roth 12.7500 $255.50"}, "TOTALS: 1 12.75 $255.50"},
        // One row prints, and the totals count it.
        {"variable life", R::ProductDates, K::VariableLife, 0,
         {"Brown Group 4/4/2018 Lifeco L-1 $50.00 $100,000.00 $700.00", "Di Brown 40 VUL $600.00"},
         "TOTALS: 1 $600.00 $100,000.00 $700.00"},
        {"variable life company list", R::Company, K::VariableLife, 0,
         {"Lifeco Kim L-1 Brown Group $50.00 $100,000.00 $700.00"}, "TOTALS: 1 $600.00 $100,000.00 $700.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The date kind is always given in this table, so the preset is not used.
        const Printed out = print(db, printOf(c.report, c.kind, c.dateKind));
        const QStringList lines = out.lines();
        // Where the parts stand in the report does not matter here, just that some line holds each
        // of them.
        for (const QString &part : c.has)
            EXPECT_FALSE(out.lineWith(part).isEmpty()) << part.toStdString() << "\n" << lines.join('\n').toStdString();
        // Nothing may be printed after the grand totals.
        EXPECT_EQ(lines.last(), c.totals) << lines.join('\n').toStdString();
    }
}

TEST(ProductDatesReport, PageHeaderNamesAgencyTitleChoicesAndSortOrder)
{
    os::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    reportstest::ProductDatesData db;
    ProductDatesPrint p = printOf(R::ProductDates, K::Policy);
    // The header repeats the sort fields as they were chosen, so SequenceNo appears without the P.
    // prefix it gets in the SQL.
    p.options.sortFields = {QStringLiteral("C.LastName"), QStringLiteral("SequenceNo")};
    const QStringList lines = print(db, p).lines();
    // Fatal, because the checks below index the first four lines.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("June 1, 2024 Lee Agency Page 1"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Policy Report"));
    // Joined from the kind, the report type with its leading blank, and the date kind, which for
    // policies is preset to Issue.
    EXPECT_EQ(lines.at(2), QStringLiteral("Policy -  Product Dates - Issue"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Sort Order: C.LastName,SequenceNo"));
}

// Amounts are set flush right, so the right edges are compared and not the left ones, which move
// with the length of the text.
TEST(ProductDatesReport, TotalsStandUnderTheColumnsTheyAddUp)
{
    reportstest::ProductDatesData db;
    const Printed out = print(db, printOf(R::ProductDates, K::Annuity));
    const report::TextItem *heading = out.find(QStringLiteral("Contribution"));
    // This is Ann's own row, the first place the amount appears. It proves that the amount was
    // printed; the item of the totals line is looked for below.
    const report::TextItem *total = out.find(QStringLiteral("$10,000.25"));
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(total, nullptr);
    const QString last = out.lines().last();
    // Makes sure the report ends with the totals, so that the last page is the right one to
    // search.
    ASSERT_TRUE(last.startsWith(QStringLiteral("TOTALS")));
    // The last "$10,000.25" on the pages is the total's; both end at the column's right edge.
    const report::Page &page = out.doc.pages.last();
    // Stays at -1 when the amount is not on the last page, and the comparison with the heading
    // then fails.
    double totalRight = -1;
    // Runs on without a break so that the last match wins. With one annuity of that amount, the
    // row matches first and the totals line after it.
    for (const report::TextItem &t : page.texts())
        if (t.text == QLatin1String("$10,000.25"))
            totalRight = t.right();
    EXPECT_NEAR(totalRight, heading->right(), 1e-6);
}

// A split policy is listed under each of its agents with the whole premium on the row, while the
// agent's total counts just the share. Kim gets 60 percent of 1000 = 600; Ray gets 40 percent of
// 1000 plus all of 250.50 = 650.50. Together they make 1250.50, so the premium is not counted
// twice.
TEST(ProductDatesReport, AgentProductionGroupsByAgentWithTheAgentsShareOfSplitPremiums)
{
    os::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    reportstest::ProductDatesData db;
    ProductDatesPrint p = printOf(R::AgentProduction, K::Policy);
    p.options.useCommissionTables = true;
    const Printed out = print(db, p);
    const QStringList lines = out.lines();
    const QString text = lines.join('\n');
    // Kim has 60 % of Ann's $1,000 policy; Ray 40 % of it and all of Cy's $250.50 one.
    const QStringList expected = {
        "Kim",
        "Split % Company Type Insured Plan ST Date Premium Value",
        "60% Acme Term Ann Q Lee T10 A 2/28/2023 $1,000.00",
        "Kim TOTALS: 1 $600.00 $.00",
        "Ray",
        "100% Acme Whole Cy Adams W2 A 6/15/2022 $250.50 $1,200.00",
        "40% Acme Term Ann Q Lee T10 A 2/28/2023 $1,000.00",
        "Ray TOTALS: 2 $650.50 $1,200.00",
        "TOTALS: 3 $1,250.50 $1,200.00",
    };
    // Each search starts behind the last hit, so the expected lines must come in this order,
    // though other lines may stand between them.
    qsizetype at = 0;
    for (const QString &line : expected) {
        const qsizetype found = lines.indexOf(line, at);
        EXPECT_GE(found, 0) << line.toStdString() << "\n" << text.toStdString();
        // After a miss the position stays where it was, so the remaining lines are still checked
        // and reported.
        if (found >= 0)
            at = found + 1;
    }
    // Counts commission rows and not policies: Ann's policy is counted once for Kim and once for
    // Ray.
    EXPECT_EQ(out.sums.rows, 3);
    EXPECT_EQ(out.sums.premium, reportstest::money("1250.50")) << "the grand sum holds the whole premiums";

    // Each agent's totals stand under the columns of the grand totals.
    const report::Page &page = out.doc.pages.last();
    // Collects the premium amounts of the two agent totals and the grand total. The $1,000.00 of
    // the rows is left out on purpose, as only totals are compared with each other.
    QList<double> premiumRights;
    for (const report::TextItem &t : page.texts())
        if (t.text == QLatin1String("$600.00") || t.text == QLatin1String("$650.50") || t.text == QLatin1String("$1,250.50"))
            premiumRights << t.right();
    // Fatal, as the positions are read by index. It also requires that each of the three amounts
    // stands exactly once on the last page.
    ASSERT_EQ(premiumRights.size(), 3);
    EXPECT_DOUBLE_EQ(premiumRights.at(0), premiumRights.at(1));
    EXPECT_DOUBLE_EQ(premiumRights.at(0), premiumRights.at(2));
}

// Without commission rows the whole premium goes to the product's agent. Kim has Ann/1 with 1000
// and Di/1 with none, so two policies and $1,000.00; Ray has 500 + 250.50 = 750.50.
TEST(ProductDatesReport, AgentProductionOfEveryKindTotalsEachAgent)
{
    os::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    reportstest::ProductDatesData db;
    struct Case
    {
        const char *what;
        K kind;
        bool commission;
        QStringList lines;
    };
    // For stocks both holdings belong to Kim, so her totals equal the grand totals. With
    // commission rows asked for, the fixture has none for stocks, and a report without any agent
    // group still ends with a totals line of zeros.
    const QList<Case> cases = {
        // Without commission rows the product's own agent groups it; Di's policy has no issue date.
        {"policies by their agent", K::Policy, false,
         {"Kim", "Best Term Brown Group T20 A", "Kim TOTALS: 2 $1,000.00 $.00", "Ray TOTALS: 2 $750.50 $1,200.00",
          "TOTALS: 4 $1,750.50 $1,200.00"}},
        {"annuities", K::Annuity, false,
         {"Acme Fixed A-1 Ann Q Lee 5/5/2020 3.5% $10,000.25 $10,500.00", "Kim TOTALS: 1 $10,000.25 $10,500.00",
          "Ray TOTALS: 1 $.00 $.00", "TOTALS: 2 $10,000.25 $10,500.00"}},
        {"stocks", K::StockFund, false,
         {"Company Shareholder Trade Date Pr/Share Total Shares Current Value As of",
          "Fundco Ann Q Lee 1/3/2022 $12.50 100.00 $1,250.00", "Kim TOTALS: 2 100.00 $2,249.00",
          "TOTALS: 2 100.00 $2,249.00"}},
        // Stock commission rows leave the price out; there are none in the fixture.
        {"stock commission rows", K::StockFund, true,
         {"TOTALS: 0 .00 $.00"}},
        {"variable annuities", K::VariableAnnuity, false,
         {"Company/ Account #/ Insured/ Acct.Type Total", "Varico V-1 Ann Q Lee Roth 12.75 $255.50", "Ray TOTALS: 1 12.75 $255.50"}},
        {"variable life", K::VariableLife, false,
         {"Lifeco L-1 Brown Group $50.00 $100,000.00 $700.00", "Kim TOTALS: 1 $600.00 $100,000.00 $700.00",
          "TOTALS: 1 $600.00 $100,000.00 $700.00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProductDatesPrint p = printOf(R::AgentProduction, c.kind);
        p.options.useCommissionTables = c.commission;
        const QStringList lines = print(db, p).lines();
        // Here contains is called on the list, so a whole line has to match and not just a part of
        // it.
        for (const QString &line : c.lines)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join('\n').toStdString();
    }
}

TEST(ProductDatesReport, RowsKeepTogetherAndHeadingsRepeatOnEveryPage)
{
    reportstest::ProductDatesData db;
    // Adds 59 stocks to Ann's one, which makes 60 rows with an owner line, and 61 rows with Cy's
    // stock. The new ones have no deposits and no value, so the totals stay at 100 shares and
    // $2,249.00.
    for (int seq = 2; seq <= 60; ++seq)
        db.product("STOCK", 1, 0, seq, {{"Company", "Fundco"}, {"Number", QStringLiteral("S-%1").arg(seq)},
                                        {"Owner", "Ann Lee"}, {"TxDate", isoDate("2021-01-01")}});
    const Printed out = print(db, printOf(R::ProductDates, K::StockFund));
    // With three pages or more there are at least two page breaks at which a row could be torn
    // apart.
    ASSERT_GE(out.doc.pageCount(), 3);
    int owners = 0;
    for (const report::Page &page : out.doc.pages) {
        const QStringList lines = page.lines();
        EXPECT_TRUE(lines.contains(QStringLiteral("Owner IRA Type Product Type Soc. Sec. # Price/Share Value As Of")));
        // A row's second line (its owner) is always on the page of its first line.
        EXPECT_FALSE(lines.last().startsWith(QStringLiteral("Ann Q Lee"))) << "a row's first line ends a page";
        // The first line of a row begins with "Ann Q Lee" and the second with the owner, "Ann
        // Lee", so this counts second lines only. Cy's stock has no owner and is not counted.
        for (const QString &line : lines)
            owners += line.startsWith(QStringLiteral("Ann Lee")) ? 1 : 0;
    }
    // One owner line for each of Ann's stocks, so none was lost or printed twice at a page break.
    EXPECT_EQ(owners, 60);
    EXPECT_EQ(out.lines().last(), QStringLiteral("TOTALS: 61 100.00 $2,249.00"));
}

TEST(ProductDatesReport, OnlyRowsThatPassTheFilterArePrintedAndCounted)
{
    reportstest::ProductDatesData db;
    ProductDatesPrint p = printOf(R::ProductDates, K::Policy);
    // Ann is the one owner tagged VIP. Her policies carry 1000 and 500, so the totals must show
    // two rows and $1,500.00, and not the four rows that the statement returns.
    p.options.filter.includeTag = QStringLiteral("VIP");
    const Printed out = print(db, p);
    EXPECT_EQ(out.lines().last(), QStringLiteral("TOTALS: 2 $1,500.00"));
    // Nobody has this tag, so every row is dropped after the fetch and the report still has to
    // finish with its totals.
    p.options.filter.includeTag = QStringLiteral("NOBODY");
    EXPECT_EQ(print(db, p).lines().last(), QStringLiteral("TOTALS: 0 $.00")) << "headings and an empty total";
}

// Walks through the clients of the Acme policies and compares the insured name and the mailing
// label line by line. The clients differ in what is filled in: company, alternate address, or no
// name at all.
TEST(ProductDatesTexts, InsuredNameAndLabelLines)
{
    reportstest::ProductDatesData db;
    // A client who wants mail at the alternate address, with its dependent, who does not get it.
    db.person(7, 0, "Gus", "Hale", {{"MI", "T"}, {"Company", "Hale Inc"}, {"ReportCompany", true},
                                    {"PrintAltAddress", true}, {"Address1", "1 Main St"}, {"City", "Salem"},
                                    {"Aaddress1", "PO Box 9"}, {"Acity", "Eugene"}, {"Astate", "OR"},
                                    {"AzipCode", "97401"}, {"AplusFour", "1234"}});
    db.person(7, 1, "Hal", "Hale", {{"Address1", "1 Main St"}, {"City", "Salem"}, {"State", "OR"}, {"ZipCode", "97301"}});
    // The flag is set on the dependent too, and the label must still show Hal's own street
    // address: it counts for the client but not for a dependent.
    db.pelk().execute(QStringLiteral("UPDATE LCLIENT SET PrintAltAddress = 1 WHERE ClientID = 7 AND DependentID = 1"));
    // Without a first and last name the insured falls back to the company, while the name line of
    // the label stays empty.
    db.person(8, 0, "", "", {{"Company", "Nameless Co"}});
    for (const int client : {7, 8})
        db.policy(client, 0, 1, {{"Company", "Acme"}});
    db.policy(7, 1, 1, {{"Company", "Acme"}});

    ProductDatesOptions o;
    // Leaves out the Best policies, so Ann appears once and Di not at all.
    o.companies = {QStringLiteral("Acme")};
    // The rows are matched with `expected` by position, so the order has to be fixed: clients 1,
    // 2, 7 with its dependent, then 8.
    o.sortFields = {QStringLiteral("ClientID"), QStringLiteral("DependentID")};
    const ProductDatesStatement st = BuildProductDatesStatement(o);
    db::Query q(db.pelk());
    q.setSql(st.sql);
    q.setParams(st.params);
    q.open();
    struct Expected
    {
        const char *insured;
        QStringList label;
    };
    // City, state and zip code are joined by two blanks each, so a client without an address still
    // gets a last line of four blanks. Empty company and street lines are left out, and the four
    // extra zip digits follow a hyphen.
    const QList<Expected> expected = {
        {"Ann Q Lee", {"Ann Q Lee", "Lee Co", "1 Elm St", "Salem  OR  97301"}},
        {"Cy Adams", {"Cy Adams", "    "}},
        {"Gus T Hale", {"Gus T Hale", "Hale Inc", "PO Box 9", "Eugene  OR  97401-1234"}},
        {"Hal Hale", {"Hal Hale", "1 Main St", "Salem  OR  97301"}},
        {"Nameless Co", {"", "    "}},
    };
    int i = 0;
    // Stops at the shorter of the two, so expected.at(i) stays in range.
    for (q.first(); !q.eof() && i < expected.size(); q.next(), ++i) {
        SCOPED_TRACE(expected.at(i).insured);
        EXPECT_EQ(FormatInsuredName(q), QString::fromLatin1(expected.at(i).insured));
        EXPECT_EQ(ProductDatesLabelLines(q), expected.at(i).label);
    }
    // Fails when the query gave fewer rows than there are expectations.
    EXPECT_EQ(i, expected.size());
}
