// The variable life statement: each policy worth the sum of its sub-accounts, the policies total,
// a long sub-account list going on page by page, and the message for an empty selection.

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "reportcenter/tests/holdingsfixture.h"
#include "reportcenter/vlifeupdate.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;
using rctest::allLines;
using rctest::printed;

namespace {

// Policies and sub-accounts share no key but the policy number: a sub-account belongs to the
// policy whose Number it repeats, so both calls must be given the same text.
struct VlifeFixture : rctest::HoldingsFixture
{
    // The key fields are inserted after the copy of the caller's values and so win over any of the
    // same name. The dependent is fixed at 0, which is why the tests select persons as {client,
    // 0}.
    void addPolicy(int client, int seq, const QVariantMap &more)
    {
        QVariantMap v = more;
        v.insert("ClientID", client);
        v.insert("DependentID", 0);
        v.insert("SequenceNo", seq);
        addRow(ctx.dbPELK, "VLIFE", v);
    }
    void addSub(const QString &number, const QString &name, double allocation, double units, double unitValue,
                const QString &value)
    {
        // The counter is static, so it runs on through every fixture of the process. Each
        // sub-account gets a CUSIP of its own, but its value depends on the tests run before and
        // must not be expected anywhere.
        static int fund = 0;
        addRow(ctx.dbPELK, "VLIFESA",
               {{"Number", number}, {"CUSIP", QString::number(++fund)}, {"FundCode", "F"}, {"ProductType", name},
                {"Allocation", allocation}, {"UnitBalance", units}, {"UnitValue", unitValue}, {"CurrentValue", value}});
    }
};

struct Window
{
    explicit Window(VlifeFixture &f) : w(f.ctx, nullptr) { rctest::HoldingsFixture::toMemory(w); }
    // Selects exactly the given persons, clicks the print button and returns the lines of all
    // pages as one list, page after page.
    QStringList print(const QList<PersonKey> &persons)
    {
        rctest::HoldingsFixture::select(w, persons);
        w.cmdPrint->click();
        return allLines(printed(w));
    }
    TfrmVLifeUpdate w;
};

// These lines close every page, so tests compare them with the last three lines of a page or of
// the whole statement.
const QStringList kDisclaimer{"Figures are not an official statement", "Ask your agent", "03/09/2026"};

} // namespace

TEST(VlifeUpdate, EachPolicyIsWorthItsSubAccountsAndThePoliciesTotalTheirSum)
{
    VlifeFixture f;
    f.addPolicy(7, 1, {{"Number", "VL-1"}, {"Company", "Northwind Life"}, {"ProductType", "Survivor VUL"},
                       {"AnnualAmount", "1200"}, {"DeathBenefit", "250000"}, {"SVAsOf", QDate(2026, 2, 3)}});
    // The stored current value is what counts, not units times unit value: 1234.5678 units at 80
    // would be 98,765.42, yet the line shows $1,000.00. With the 234.5 of the bonds the policy is
    // worth $1,234.50.
    f.addSub("VL-1", "Equity", 33.3, 1234.5678, 80, "1000");
    f.addSub("VL-1", "Bonds", 66.7, 10, 23.45, "234.5");
    f.addPolicy(7, 2, {{"Number", "VL-2"}, {"Company", "Acme"}, {"ProductType", "Term VUL"}, {"AnnualAmount", "0"},
                       {"DeathBenefit", "1000000"}});
    Window win(f);
    const QStringList lines = win.print({{7, 0}});
    ASSERT_EQ(printed(win.w).pageCount(), 1);
    const QStringList expected = QStringList{
        "Variable Life Update",
        "Mary Q. Lane",
        "5 Elm Rd",
        "Bath, ME 04530",
        "Agent / Representative",
        "Harbor Securities Sam Agent",
        "Ann Reyes 207-555-0199",
        "1 Dock St",
        "Portland, ME 04101",
        "207-555-0100",
        "Current account values for Account # VL-1 as of 02/03/2026",
        "Company Product Type Annual Premium Death Benefit Policy Value",
        "Northwind Life Survivor VUL $1,200.00 $250,000.00 $1,234.50",
        "Sub Account Summary",
        "Premium Allocation Units Unit Value Current Value",
        "Equity 33% 1,234.57 $80.00 $1,000.00",
        "Bonds 67% 10.00 $23.45 $234.50",
        "100% 1,244.57 $1,234.50",
        // No valuation date, no sub-accounts: a policy worth nothing.
        "Current account values for Account # VL-2",
        "Company Product Type Annual Premium Death Benefit Policy Value",
        "Acme Term VUL $0.00 $1,000,000.00 $0.00",
        "Sub Account Summary",
        "Premium Allocation Units Unit Value Current Value",
        "% 0.00 $0.00",
        "Policies Total: $1,234.50"} + kDisclaimer;
    EXPECT_EQ(lines, expected);
    rctest::shootFirstPage(win.w.lastJob(), "vlife-statement");

    const report::Page &page = printed(win.w).pages.first();
    // The policy value and the current values end on 7.5 in; the agent's block is navy.
    EXPECT_NEAR(page.find("$1,000.00")->right(), 7.5, 0.01);
    EXPECT_NEAR(page.find("Policies Total: $1,234.50")->left(), 0.75, 0.01);
    EXPECT_EQ(page.find("Sam Agent")->font.color, QColor(0, 0, 128));
    EXPECT_EQ(page.find("Harbor Securities")->font.color, QColor(0, 0, 128));
}

TEST(VlifeUpdate, APersonWithoutPoliciesGetsAStatementOfNothing)
{
    VlifeFixture f;
    Window win(f);
    const QStringList lines = win.print({{9, 0}});
    // Taking four lines from the end checks the total and the disclaimer without depending on this
    // person's name and address lines.
    EXPECT_EQ(lines.mid(lines.size() - 4), QStringList{"Policies Total: $0.00"} + kDisclaimer);
    EXPECT_FALSE(lines.join('\n').contains("Account #"));
}

TEST(VlifeUpdate, ALongSubAccountListGoesOnAfterTheDisclaimerWithoutItsHeadsAgain)
{
    VlifeFixture f;
    f.addPolicy(9, 1, {{"Number", "BIG"}});
    // 130 rows of 0.5 percent, one unit and 1.25 each add up to 65%, 130.00 units and $162.50, so
    // a row lost or counted twice at a page break changes the totals.
    for (int i = 1; i <= 130; ++i)
        f.addSub("BIG", QString("Fund %1").arg(i), 0.5, 1, 1, "1.25");
    Window win(f);
    const QStringList lines = win.print({{9, 0}});
    const report::Document &doc = printed(win.w);
    ASSERT_GE(doc.pageCount(), 3);
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const QStringList pageLines = doc.pages.at(p).lines();
        EXPECT_EQ(pageLines.mid(pageLines.size() - 3), kDisclaimer);
        EXPECT_LE(rctest::lowestText(doc.pages.at(p)), 10.5 + 1e-6);
        // A later page has to open with a fund row. A repeated head, or a last page holding
        // nothing but totals, would fail here.
        if (p > 0) {
            EXPECT_TRUE(pageLines.first().startsWith("Fund ")) << pageLines.first().toStdString();
        }
    }
    EXPECT_EQ(lines.count("Sub Account Summary"), 1);
    // The digits and the space after them match the printed fund rows alone, and the size shows
    // that each was printed once.
    EXPECT_EQ(lines.filter(QRegularExpression("^Fund \\d+ ")).size(), 130);
    EXPECT_TRUE(lines.contains("65% 130.00 $162.50"));
    EXPECT_TRUE(lines.contains("Policies Total: $162.50"));
}

TEST(VlifeUpdate, AnEmptySelectionAsksForAClientAndPrintsNothing)
{
    VlifeFixture f;
    testsupport::ScriptedMessages messages;
    Window win(f);
    win.w.cmdDeselectAll->click();
    win.w.cmdPrint->click();
    EXPECT_EQ(printed(win.w).pageCount(), 0);
    EXPECT_EQ(messages.lastText(), "Please select at least one client to report on");
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Information);
}
