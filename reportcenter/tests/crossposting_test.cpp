/*
 * Checks the cross posting list by working its window and reading both the printed text and the
 * HTML. A test chooses a rep, picks product types and companies in the two grids, sets one kind of
 * holding and then looks for account numbers. The window keeps its choices from one print to the
 * next, so the steps of a test build on each other and their order matters.
 */
#include <QRadioButton>

#include <gtest/gtest.h>

#include "reportcenter/crossposting.h"
#include "reportcenter/tests/blotterdata.h"

using namespace reportcenter;
using namespace blottertest;

namespace {

using CrossPostWindow = BlotterWindowOn<TfrmCrossPost>;

TEST(CrossPosting, ListsOneKindForTheChosenProductTypesAndCompanies)
{
    CrossPostWindow t;
    t.chooseRep(QStringLiteral("Rep A"));
    // Picking nothing in the grids lists nothing, not everything: the headings print, but no kind
    // and no account.
    const QString none = t.printed();
    EXPECT_TRUE(none.contains(QStringLiteral("Cross Posting Report")));
    EXPECT_TRUE(none.contains(QStringLiteral("Date Client/Owner SSN Account Company Product Type")));
    EXPECT_FALSE(none.contains(QStringLiteral("Stocks / Mutual Funds")));
    EXPECT_FALSE(none.contains(QStringLiteral("S-1")));

    // "Fundco" picked in the grid also matches the holding whose company is written "FUNDCO".
    t.select(t.window.prodGrid, {QStringLiteral("Growth")});
    t.select(t.window.companyGrid, {QStringLiteral("Fundco")});
    const QString stocks = t.printed();
    // The spaces around the number keep a longer account, such as S-10, from being counted.
    EXPECT_EQ(stocks.count(QStringLiteral(" S-1 ")), 2) << stocks.toStdString();
    EXPECT_EQ(stocks.count(QStringLiteral(" S-3 ")), 1);
    EXPECT_FALSE(stocks.contains(QStringLiteral("VA-1")));

    t.window.chkVann->setChecked(true);
    // Growth is still picked in the product grid, so only the kind and the company change.
    t.select(t.window.companyGrid, {QStringLiteral("Lifeco")});
    const QString annuities = t.printed();
    EXPECT_TRUE(annuities.contains(QStringLiteral("VA-1")));
    EXPECT_FALSE(annuities.contains(QStringLiteral("S-1")));
}

TEST(CrossPosting, VariableKindsTestTheAgentTheSameWayOnPaperAndInHtml)
{
    CrossPostWindow t;
    // Zed's own agent is Rep B; both of his contracts name Rep A.
    t.contract(QStringLiteral("VANN"), 3, 0, 3, QStringLiteral("VA-2"), QStringLiteral("Lifeco"), QStringLiteral("Bond"),
               QStringLiteral("Rep A"), QStringLiteral("Income"));
    // The second annuity gets a transaction of its own, as VA-2 is the account looked for below.
    t.transaction(QStringLiteral("VANN"), QStringLiteral("VA-2"), d("2024-04-02"), 1, 10, "10");
    t.chooseRep(QStringLiteral("Rep A"));
    t.select(t.window.prodGrid, {QStringLiteral("Income")});
    t.select(t.window.companyGrid, {QStringLiteral("Lifeco")});

    const struct
    {
        const char *name;
        // The cases hold the buttons of this window, so they must not outlive it.
        QRadioButton *kind;
        const char *account;
        bool listed;
    } cases[] = {
        {"a variable annuity needs the contract's agent alone", t.window.chkVann, "VA-2", true},
        {"variable life needs the person's own agent as well", t.window.chkVLife, "VL-1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.kind->setChecked(true);
        EXPECT_EQ(t.printed().contains(QString::fromLatin1(c.account)), c.listed);
        // The same answer is expected from both outputs, so a rule changed for one of them alone
        // fails here.
        EXPECT_EQ(t.html().contains(QString::fromLatin1(c.account)), c.listed);
    }
}

} // namespace
