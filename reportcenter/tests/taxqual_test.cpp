// The tax qualification report: each product's value under "Qualified" or "Non-Qualified", the
// three sections with their totals, grand totals over the sections printed only, the landscape
// page and its breaks, and the "Include" choices kept for the next opening.

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "reportcenter/taxqual.h"
#include "reportcenter/tests/holdingsfixture.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;
using rctest::allLines;
using rctest::printed;

namespace {

// Puts product rows on top of the shared holdings. The form reads them through the same ctx, so
// rows have to be added before the print button is clicked.
struct TaxFixture : rctest::HoldingsFixture
{
    // The key columns are inserted last and so replace any given in "more". DependentID is fixed
    // at 0: the products belong to the client, not to a dependent.
    void addProduct(const char *table, int client, int seq, const QVariantMap &more)
    {
        QVariantMap v = more;
        v.insert("ClientID", client);
        v.insert("DependentID", 0);
        v.insert("SequenceNo", seq);
        addRow(ctx.dbPELK, table, v);
    }
    void addVannSub(const QString &number, const QString &value, const QVariant &unitValueDate)
    {
        // The counter is static, so it runs on through every fixture of the process. Sub-accounts
        // of one annuity share Number and FundCode and differ in their CUSIP; no test may count on
        // a particular CUSIP.
        static int fund = 0;
        addRow(ctx.dbPELK, "VANNSA",
               {{"Number", number}, {"CUSIP", QString::number(++fund)}, {"FundCode", "F"}, {"CurrentValue", value},
                {"UVAsOf", unitValueDate}});
    }
    // Carl's products: two funds, a variable annuity of two sub-accounts and a fixed annuity.
    void carlsProducts()
    {
        // The stored date of 2020 must not show up in the report, which prints the day of printing
        // for funds.
        addProduct("STOCK", 9, 1, {{"Number", "S-1"}, {"Company", "Vanguard"}, {"ProductType", "Index 500"},
                                   {"IRAType", "4"}, {"CurrentValue", "1500.25"}, {"IRAQStatus", true},
                                   {"AsOf", QDate(2020, 1, 1)}});
        // No IRAQStatus is given here; the value is expected under "Non-Qualified", as if the
        // status were false.
        addProduct("STOCK", 9, 2, {{"Number", "S-2"}, {"Company", "Fidelity"}, {"ProductType", "Growth"},
                                   {"IRAType", "0"}, {"CurrentValue", "2000"}});
        // CurrentSV is a decoy: the report must show 300 + 700.5 = 1,000.50 from the sub-accounts
        // and never 77,777.
        addProduct("VANN", 9, 1, {{"Number", "V-1"}, {"Company", "Northwind"}, {"ProductType", "Plus"},
                                  {"IRAType", "1"}, {"IRAQStatus", true}, {"CurrentSV", "77777"}});
        addVannSub("V-1", "300", QDate(2026, 1, 30));
        addVannSub("V-1", "700.5", QDate(2026, 2, 27));
        // "Q" is no known IRA type, and the report prints "error" in its place.
        addProduct("ANNUITY", 9, 1, {{"Number", "A-1"}, {"Company", "Acme"}, {"ProductType", "Fixed 5"},
                                     {"IRAType", "Q"}, {"IRAQStatus", false}, {"CurrentValue", "12345.6"},
                                     {"AsOf", QDate(2025, 12, 31)}});
    }
};

// Holds the form with its output kept in memory. It is built on the fixture's ctx, so the fixture
// must be declared first and outlive it.
struct Window
{
    explicit Window(TaxFixture &f) : w(f.ctx, nullptr) { rctest::HoldingsFixture::toMemory(w); }
    // Selects the persons, clicks the button and returns the lines of all pages as one list. Page
    // limits are lost in it; tests about breaks read the document through printed().
    QStringList print(const QList<PersonKey> &persons)
    {
        rctest::HoldingsFixture::select(w, persons);
        w.cmdPrint->click();
        return allLines(printed(w));
    }
    TfrmTaxQual w;
};

// The last three lines of each page. The date here has leading zeros, while the "As Of" column
// prints the same day as 3/9/2026.
const QStringList kDisclaimer{"Figures are not an official statement", "Ask your agent", "03/09/2026"};
const QString kHeads = "Account # Company Product Type IRA Type Qualified Non-Qualified As Of";

} // namespace

// Grand totals add up the sections: 1,500.25 + 1,000.50 + 0 = 2,500.75 qualified and 2,000 + 0 +
// 12,345.60 = 14,345.60 non-qualified.
TEST(TaxQual, EachSectionSplitsItsValuesAndTotalsThem)
{
    TaxFixture f;
    f.carlsProducts();
    Window win(f);
    const QStringList lines = win.print({{9, 0}});
    ASSERT_EQ(printed(win.w).pageCount(), 1);
    // Carl has neither an address nor an agent: their places stay blank.
    const QStringList body = QStringList{
        "Agent / Representative",
        "Harbor Securities",
        "Ann Reyes",
        "1 Dock St",
        "Portland, ME 04101",
        "207-555-0100",
        "Mutual Funds / Stocks",
        kHeads,
        // A fund's "As Of" is the day of printing, whatever its stored date.
        "S-1 Vanguard Index 500 Roth $1,500.25 3/9/2026",
        "S-2 Fidelity Growth Not An IRA $2,000.00 3/9/2026",
        "$1,500.25 $2,000.00",
        "Variable Annuities",
        kHeads,
        // Worth its sub-accounts, not its own surrender value, dated by the last of them.
        "V-1 Northwind Plus Traditional $1,000.50 2/27/2026",
        "$1,000.50 $0.00",
        "Annuities",
        kHeads,
        "A-1 Acme Fixed 5 error $12,345.60 12/31/2025",
        // The fixed annuities' non-qualified sum has no thousands separator.
        "$0.00 $12345.60",
        "Totals $2,500.75 $14,345.60"} + kDisclaimer;
    // Compares everything below the title and the name, disclaimer included, so an extra, missing
    // or misplaced line fails. Empty cells leave no trace in a line, so the column of a lone value
    // is checked by its right edge further down.
    EXPECT_EQ(lines.mid(2), body);
    rctest::shootFirstPage(win.w.lastJob(), "taxqual-statement");
    EXPECT_EQ(lines.value(0), "Tax Qualification Report");
    EXPECT_EQ(lines.value(1), "Carl Moss");

    const report::Document &doc = printed(win.w);
    EXPECT_EQ(doc.paperSize, QSizeF(11, 8.5));
    const report::Page &page = doc.pages.first();
    const report::TextItem *title = page.find("Tax Qualification Report");
    // The middle of the text is the mean of its edges, and 5.5 in is half of the 11 in page width.
    EXPECT_NEAR((title->left() + title->right()) / 2, 5.5, 0.01);
    EXPECT_NEAR(page.find("Agent / Representative")->right(), 10.25, 0.01);
    // Qualified values end at 8.5 in, non-qualified ones at 9.5 in.
    EXPECT_NEAR(page.find("$1,500.25")->right(), 8.5, 0.01);
    EXPECT_NEAR(page.find("$2,000.00")->right(), 9.5, 0.01);
    // Only the product's own row has this text, because the section total prints the same sum
    // without the separator.
    EXPECT_NEAR(page.find("$12,345.60")->right(), 9.5, 0.01);
    EXPECT_NEAR(page.find("03/09/2026")->right() / 2 + page.find("03/09/2026")->left() / 2, 5.5, 0.01);
}

TEST(TaxQual, GrandTotalsCoverOnlyTheSectionsPrinted)
{
    // Each case sets the three check boxes and gives the totals expected. Without the fixed
    // annuities, for example, 1,500.25 + 1,000.50 = 2,500.75 and 2,000.00 remain; with nothing
    // chosen the totals line is still printed, with zeros.
    const struct
    {
        const char *name;
        bool stocks, vann, annuities;
        const char *totals;
        QStringList titles;
    } cases[] = {
        {"all", true, true, true, "Totals $2,500.75 $14,345.60", {"Mutual Funds / Stocks", "Variable Annuities", "Annuities"}},
        {"fixed annuities only", false, false, true, "Totals $0.00 $12,345.60", {"Annuities"}},
        {"stocks only", true, false, false, "Totals $1,500.25 $2,000.00", {"Mutual Funds / Stocks"}},
        {"no fixed annuities", true, true, false, "Totals $2,500.75 $2,000.00", {"Mutual Funds / Stocks", "Variable Annuities"}},
        {"none", false, false, false, "Totals $0.00 $0.00", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, or Carl's products would be added again and the totals
        // would grow.
        TaxFixture f;
        f.carlsProducts();
        Window win(f);
        win.w.chkStocks->setChecked(c.stocks);
        win.w.chkVann->setChecked(c.vann);
        win.w.chkAnnuities->setChecked(c.annuities);
        const QStringList lines = win.print({{9, 0}});
        // value(0) yields an empty string when there is no such line, so a missing totals line
        // fails the comparison instead of stopping the run.
        EXPECT_EQ(lines.filter("Totals ").value(0), c.totals);
        QStringList titles;
        // contains() on a list compares whole lines, so "Annuities" is not found inside "Variable
        // Annuities".
        for (const char *t : {"Mutual Funds / Stocks", "Variable Annuities", "Annuities"})
            if (lines.contains(t))
                titles << t;
        EXPECT_EQ(titles, c.titles);
    }
}

TEST(TaxQual, ASectionWithoutProductsIsLeftOutAndAnEmptyPersonGetsZeroTotals)
{
    TaxFixture f;
    f.addProduct("ANNUITY", 7, 1, {{"Number", "A-7"}, {"CurrentValue", "50"}, {"IRAQStatus", true}});
    Window win(f);
    win.print({{7, 0}, {9, 0}});
    const report::Document &doc = printed(win.w);
    // Must hold before the pages are taken by index below.
    ASSERT_EQ(doc.pageCount(), 2);
    const QStringList mary = doc.pages.at(0).lines();
    EXPECT_FALSE(mary.contains("Mutual Funds / Stocks"));
    EXPECT_FALSE(mary.contains("Variable Annuities"));
    // Without company, product, IRA type and date the row shrinks to number and value: a missing
    // IRA type prints nothing, not even "error".
    EXPECT_TRUE(mary.contains("A-7 $50.00"));
    EXPECT_TRUE(mary.contains("$50.00 $0.00"));
    EXPECT_TRUE(mary.contains("Totals $50.00 $0.00"));
    const QStringList carl = doc.pages.at(1).lines();
    EXPECT_FALSE(carl.contains(kHeads));
    EXPECT_EQ(carl.mid(carl.size() - 4), QStringList{"Totals $0.00 $0.00"} + kDisclaimer);
}

TEST(TaxQual, LongTextsAreCutToTheirColumnsAndMissingDatesLeaveTheirCellEmpty)
{
    TaxFixture f;
    const QString longName = "Extraordinarily Long Company Name Incorporated";
    f.addProduct("STOCK", 9, 1, {{"Number", "S"}, {"Company", longName}, {"IRAType", "E"}, {"CurrentValue", "1"}});
    f.addProduct("VANN", 9, 1, {{"Number", "V-EMPTY"}, {"IRAType", "0"}});
    f.addProduct("ANNUITY", 9, 1, {{"Number", "A"}, {"IRAType", "E"}, {"CurrentValue", "2"}});
    Window win(f);
    const QStringList lines = win.print({{9, 0}});
    const report::Page &page = printed(win.w).pages.first();
    const report::TextItem *company = page.find("Extraordinarily", true);
    ASSERT_TRUE(company);
    EXPECT_NE(company->text, longName);
    EXPECT_LE(company->width, 2.0);
    // The IRA type is cut to 1.5 in, except in the fixed annuities.
    EXPECT_TRUE(page.find("401k Profit Sharing ER Forfeiture"));
    // The full text of type "E" was found above, in the fixed annuities. The stock row has the
    // same type, so exactly one shortened copy must exist.
    int cut = 0;
    for (const report::TextItem &t : page.texts())
        if (t.text.startsWith("401k") && t.text != "401k Profit Sharing ER Forfeiture")
            ++cut;
    EXPECT_EQ(cut, 1);
    // A variable annuity without sub-accounts is worth nothing and has no date.
    EXPECT_TRUE(lines.contains("V-EMPTY Not An IRA $0.00"));
}

TEST(TaxQual, ALongSectionGoesOnUnderItsHeadingWithTheDisclaimerOnEveryPage)
{
    TaxFixture f;
    // Even numbers are qualified, odd ones not: 35 products of $10 on each side give $350.00
    // twice.
    for (int i = 1; i <= 70; ++i)
        f.addProduct("STOCK", 9, i, {{"Number", QString("S-%1").arg(i)}, {"CurrentValue", "10"}, {"IRAQStatus", i % 2 == 0}});
    Window win(f);
    const QStringList lines = win.print({{9, 0}});
    const report::Document &doc = printed(win.w);
    // With three pages there is at least one that neither begins nor ends the section.
    ASSERT_GE(doc.pageCount(), 3);
    for (const report::Page &page : doc.pages) {
        const QStringList pageLines = page.lines();
        EXPECT_EQ(pageLines.mid(pageLines.size() - 3), kDisclaimer);
        EXPECT_TRUE(pageLines.contains("Mutual Funds / Stocks"));
        // 8.0 in leaves half an inch below the text on the 8.5 in high page; the tiny addition
        // absorbs rounding.
        EXPECT_LE(rctest::lowestText(page), 8.0 + 1e-6);
    }
    // Each product matches once by its number, so 70 means that no row was lost or repeated at a
    // break.
    EXPECT_EQ(lines.filter(QRegularExpression("^S-\\d+ ")).size(), 70);
    EXPECT_TRUE(lines.contains("$350.00 $350.00"));
    EXPECT_TRUE(lines.contains("Totals $350.00 $350.00"));
}

TEST(TaxQual, TheIncludeChoicesAreKeptForTheNextOpening)
{
    TaxFixture f;
    {
        TfrmTaxQual w(f.ctx, nullptr);
        EXPECT_TRUE(w.chkStocks->isChecked());
        EXPECT_TRUE(w.chkVann->isChecked());
        EXPECT_TRUE(w.chkAnnuities->isChecked());
        // Only one of the three is changed, so choices stored under each other's names would show
        // up.
        w.chkVann->setChecked(false);
        w.close();
    }
    TfrmTaxQual again(f.ctx, nullptr);
    EXPECT_TRUE(again.chkStocks->isChecked());
    EXPECT_FALSE(again.chkVann->isChecked());
    EXPECT_TRUE(again.chkAnnuities->isChecked());
}

TEST(TaxQual, AnEmptySelectionPrintsNothingAndSaysNothing)
{
    TaxFixture f;
    testsupport::ScriptedMessages messages;
    Window win(f);
    // Clears the selection explicitly, so the test does not depend on what the form selects when
    // it opens.
    win.w.cmdDeselectAll->click();
    win.w.cmdPrint->click();
    EXPECT_EQ(printed(win.w).pageCount(), 0);
    EXPECT_EQ(messages.count(), 0);
}
