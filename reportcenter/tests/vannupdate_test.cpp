// The variable annuity statement: which persons get a statement, what each statement says and
// where its pages break.

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "reportcenter/tests/holdingsfixture.h"
#include "reportcenter/vannupdate.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;
using rctest::allLines;
using rctest::printed;

namespace {

// Adds annuity accounts and their sub-accounts to the shared holdings. An account and its
// sub-accounts are tied together only by Number, so both calls must be given the same one.
struct VannFixture : rctest::HoldingsFixture
{
    // The key columns are inserted last and win over any given in "more".
    void addAccount(int client, int dependent, int seq, const QVariantMap &more)
    {
        QVariantMap v = more;
        v.insert("ClientID", client);
        v.insert("DependentID", dependent);
        v.insert("SequenceNo", seq);
        addRow(ctx.dbPELK, "VANN", v);
    }
    // The value is passed as text, so the decimals reach the row as written. Without asOf the
    // sub-account has no unit-value date.
    void addSub(const QString &number, const QString &name, double allocation, double units, double unitValue,
                const QString &value, const QVariant &asOf = {})
    {
        // Static, so the CUSIP differs for every sub-account added in the process, even where
        // Number and FundCode are equal.
        static int fund = 0;
        addRow(ctx.dbPELK, "VANNSA",
               {{"Number", number}, {"CUSIP", QString::number(++fund)}, {"FundCode", "F"}, {"ProductType", name},
                {"Allocation", allocation}, {"UnitBalance", units}, {"UnitValue", unitValue}, {"CurrentValue", value},
                {"UVAsOf", asOf}});
    }
    // Mary's two accounts: one with two sub-accounts worth $1,234.50, one with none and an IRA
    // type the table does not know.
    void maryAccounts()
    {
        // CurrentSV is a decoy that must not be printed: the account is worth the sum of its
        // sub-accounts.
        addAccount(7, 0, 1, {{"Number", "VA-100"}, {"Company", "Northwind Life"}, {"ProductType", "Growth Plus"},
                             {"IRAType", "4"}, {"AcctOpen", QDate(2019, 5, 2)}, {"Bene", "John Lane"},
                             {"CurrentSV", "99999"}});
        addSub("VA-100", "Equity Index", 33.3, 12.5, 80, "1000", QDate(2026, 2, 27));
        // Dated a day after the first sub-account, to show which of the two dates the heading
        // takes. The many decimals of the units show the rounding to six places.
        addSub("VA-100", "Bond Fund", 66.7, 10.123456789, 23.16, "234.5", QDate(2026, 2, 28));
        addAccount(7, 0, 2, {{"Number", "VA-200"}, {"Company", "Acme"}, {"ProductType", "Income"}, {"IRAType", "Z"}});
    }
};

// The form with its output kept in memory. It uses the fixture's ctx, so the fixture has to be
// declared before it.
struct Window
{
    explicit Window(VannFixture &f) : w(f.ctx, nullptr) { rctest::HoldingsFixture::toMemory(w); }
    QStringList print(const QList<PersonKey> &persons)
    {
        rctest::HoldingsFixture::select(w, persons);
        w.cmdPrint->click();
        return allLines(printed(w));
    }
    TfrmVannUpdate w;
};

// The last three lines of every page; the date is the day of printing.
const QStringList kDisclaimer{"Figures are not an official statement", "Ask your agent", "03/09/2026"};

} // namespace

TEST(VannUpdate, OnlyPersonsWhoseTagsPassGetAStatementEachOnItsOwnPage)
{
    VannFixture f;
    const QList<PersonKey> everyone{{7, 0}, {7, 1}, {9, 0}};
    // Tim gets in by "vip" and Carl by "gold", yet both survive the exclusion of "VIP,gold", which
    // removes Mary alone: having one of the excluded tags is not enough to be left out. A tag that
    // nobody has, used as "include", leaves no statement at all.
    const struct
    {
        const char *include, *exclude;
        QStringList names;
    } cases[] = {
        {"", "", {"Mary Q. Lane", "Tim Lane", "Carl Moss"}},
        {"gold", "", {"Mary Q. Lane", "Carl Moss"}},
        {"", "VIP,gold", {"Tim Lane", "Carl Moss"}},
        {"vip", "GOLD", {"Tim Lane"}},
        {"nobody", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.include << " / " << c.exclude);
        Window win(f);
        win.w.txtInclude->setText(c.include);
        win.w.txtExclude->setText(c.exclude);
        win.print(everyone);
        const report::Document &doc = printed(win.w);
        // The names are read by page index below, so the counts have to agree first.
        ASSERT_EQ(doc.pageCount(), c.names.size());
        for (int i = 0; i < doc.pageCount(); ++i) {
            // Without accounts: the header, the broker block, the bare total and the disclaimer.
            const QStringList lines = doc.pages.at(i).lines();
            EXPECT_EQ(lines.value(1), c.names.at(i));
            // A total of zero prints as the bare dollar sign.
            EXPECT_TRUE(lines.contains("Accounts total: $"));
            EXPECT_EQ(lines.mid(lines.size() - 3), kDisclaimer);
        }
    }
}

TEST(VannUpdate, StatementListsEachAccountWithItsSubAccountsAndTotals)
{
    VannFixture f;
    f.maryAccounts();
    // Someone else's account is not Mary's.
    f.addAccount(9, 0, 1, {{"Number", "VA-900"}, {"Company", "Other"}});
    // A value that would change the grand total if accounts were mixed up between persons.
    f.addSub("VA-900", "Not Mine", 100, 1, 1, "555");
    Window win(f);
    const QStringList lines = win.print({{7, 0}});
    ASSERT_EQ(printed(win.w).pageCount(), 1);
    // Text on the left and right of one height comes as one line, such as the firm with the
    // agent's name. The first summary adds up to 33.3 + 66.7 = 100% and 12.5 + 10.123456789 =
    // 22.623457 units. The account without sub-accounts keeps its headings and prints an empty
    // summary, "% 0.00 $".
    const QStringList expected = QStringList{
        "Variable Annuity Update",
        "Mary Q. Lane",
        "5 Elm Rd",
        "Bath, ME 04530",
        "Agent / Representative",
        "Harbor Securities Sam Agent",
        "Ann Reyes 207-555-0199",
        "1 Dock St",
        "Portland, ME 04101",
        "207-555-0100",
        "Current account values for Account# VA-100 as of 2/27/2026",
        "Company Product Type IRA Class Issue Date Beneficiary",
        "Northwind Life Growth Plus Roth 5/2/2019 John Lane",
        "Sub account summary Premium Unit Current",
        "Allocation Units Value Value",
        "Equity Index 33% 12.500000 $80.00 $1,000.00",
        "Bond Fund 67% 10.123457 $23.16 $234.50",
        "100% 22.623457 $1,234.5",
        "Current account values for Account# VA-200",
        "Company Product Type IRA Class Issue Date Beneficiary",
        "Acme Income error",
        "Sub account summary Premium Unit Current",
        "Allocation Units Value Value",
        "% 0.00 $",
        "Accounts total: $1,234.5"} + kDisclaimer;
    EXPECT_EQ(lines, expected);
    rctest::shootFirstPage(win.w.lastJob(), "vann-statement");

    const report::Page &page = printed(win.w).pages.first();
    // The title centred on 4 in, the agent's column ending at 7.5 in, no rule under the title.
    const report::TextItem *title = page.find("Variable Annuity Update");
    // 4 in is the middle between 0.5 and 7.5 in, not the middle of the 8.5 in wide page.
    EXPECT_NEAR((title->left() + title->right()) / 2, 4.0, 0.01);
    EXPECT_NEAR(page.find("Sam Agent")->right(), 7.5, 0.01);
    // Values in their cells: the current values end at 7.5 in, the sub-account names start at 1 in.
    EXPECT_NEAR(page.find("$1,000.00")->right(), 7.5, 0.01);
    EXPECT_NEAR(page.find("Equity Index")->left(), 1.0, 0.01);
    EXPECT_NEAR(page.find("Roth")->left(), 4.5, 0.01);
    // Two rules across the page under the account headings, and three under each summary.
    int across = 0, totals = 0;
    for (const report::Item &item : page.items)
        if (const report::LineItem *l = item.line()) {
            // A rule from edge to edge belongs to an account heading; any other line is counted
            // with the totals, which gives three for each of the two summaries.
            if (l->from.x() == 0 && l->to.x() == 8.5)
                ++across;
            else
                ++totals;
        }
    EXPECT_EQ(across, 2);
    EXPECT_EQ(totals, 6);
    // The disclaimer stays three lines above the foot.
    const report::TextItem *date = page.find("03/09/2026");
    // The baseline must lie more than two and a half text heights above the 10.5 in limit.
    EXPECT_LT(date->baseline(), 10.5 - 2.5 * date->ascent);
}

TEST(VannUpdate, MoneyTotalsPrintWithoutForcedDecimals)
{
    // The totals' pattern: thousands, at most two decimals, nothing for a zero.
    const struct
    {
        // Given as text, as the sub-account stores it. The cases show that trailing zeros go
        // (1,234.5), that a value below one has no leading zero ($.05) and that a third decimal is
        // rounded (12.345 gives 12.35).
        const char *value;
        const char *total;
    } cases[] = {{"0", "$"}, {"1234.5", "$1,234.5"}, {"1000", "$1,000"}, {"0.05", "$.05"}, {"1234567.891", "$1,234,567.89"},
                 {"12.345", "$12.35"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // A new fixture for each value, so N1 has a single sub-account and both totals equal its
        // value.
        VannFixture f;
        f.addAccount(9, 0, 1, {{"Number", "N1"}});
        f.addSub("N1", "Only", 100, 1, 1, c.value);
        Window win(f);
        const QStringList lines = win.print({{9, 0}});
        EXPECT_TRUE(lines.contains(QString("Accounts total: ") + c.total)) << lines.join('\n').toStdString();
        // The summary's total follows the same pattern as the grand total; the units beside it
        // keep at least two decimals.
        EXPECT_TRUE(lines.contains(QString("100% 1.00 ") + c.total)) << lines.join('\n').toStdString();
    }
}

TEST(VannUpdate, ALongIraClassIsCutToItsColumnAndTheDateIsThatOfTheFirstSubAccount)
{
    VannFixture f;
    f.addAccount(9, 0, 1, {{"Number", "N1"}, {"IRAType", "E"}});
    f.addSub("N1", "First", 50, 1, 1, "1");
    // This one has a date, but the heading must not fall back on it when the first has none.
    f.addSub("N1", "Second", 50, 1, 1, "1", QDate(2026, 1, 5));
    Window win(f);
    const QStringList lines = win.print({{9, 0}});
    // The first sub-account has no unit-value date: the heading has none either.
    EXPECT_TRUE(lines.contains("Current account values for Account# N1"));
    const report::TextItem *ira = printed(win.w).pages.first().find("401k", true);
    ASSERT_TRUE(ira);
    EXPECT_NE(ira->text, "401k Profit Sharing ER Forfeiture");
    // The cut text is a plain beginning of the full one, with no dots added.
    EXPECT_TRUE(QString("401k Profit Sharing ER Forfeiture").startsWith(ira->text));
    EXPECT_LE(ira->width, 1.0);
}

TEST(VannUpdate, ASummaryThatNoLongerFitsMovesToTheNextPageBelowItsAccountHeading)
{
    // A first account long enough to bring the second one near the foot of the page: somewhere in
    // these lengths the second account's heading stays on the first page and its summary moves.
    bool movedSeen = false;
    // The exact length at which the summary moves depends on line heights, so a range of lengths
    // is tried instead of one fixed number.
    for (int first = 30; first <= 52; first += 2) {
        SCOPED_TRACE(first);
        VannFixture f;
        f.addAccount(9, 0, 1, {{"Number", "LONG"}});
        for (int i = 1; i <= first; ++i)
            f.addSub("LONG", QString("Fund %1").arg(i), 1, 1, 1, "1");
        f.addAccount(9, 0, 2, {{"Number", "SHORT"}});
        // Eight sub-accounts of 1%, one unit and $1 give the totals line "8% 8.00 $8". The first
        // account has at least 30, so its totals can't be taken for this line.
        for (int i = 1; i <= 8; ++i)
            f.addSub("SHORT", QString("Short %1").arg(i), 1, 1, 1, "1");
        Window win(f);
        win.print({{9, 0}});
        const report::Document &doc = printed(win.w);
        // -1 stands for "not found yet".
        int headingPage = -1, summaryPage = -1;
        QList<int> shortRowPages;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const report::Page &page = doc.pages.at(p);
            const QStringList lines = page.lines();
            // Every page ends with the disclaimer above the bottom margin.
            EXPECT_EQ(lines.mid(lines.size() - 3), kDisclaimer);
            EXPECT_LE(rctest::lowestText(page), 10.5 + 1e-6);
            if (page.contains("Account# SHORT"))
                headingPage = p;
            for (const QString &line : lines) {
                if (line.startsWith("Short "))
                    shortRowPages << p;
                if (line == "8% 8.00 $8")
                    summaryPage = p;
            }
        }
        // Must hold before first() and last() are used, as both need a list that is not empty.
        ASSERT_EQ(shortRowPages.size(), 8);
        // The summary is never split: its rows and totals share one page.
        EXPECT_EQ(shortRowPages.first(), shortRowPages.last());
        EXPECT_EQ(summaryPage, shortRowPages.first());
        EXPECT_LE(headingPage, summaryPage);
        // Remembers that the heading stayed behind on an earlier page at least once.
        if (headingPage < summaryPage)
            movedSeen = true;
        // Every sub-account is worth $1, so the total equals their number: with 30 in the first
        // account it is $38.
        EXPECT_TRUE(allLines(doc).contains("Accounts total: $" + QString::number(first + 8)));
    }
    // Without this the loop could pass although no length ever caused a move.
    EXPECT_TRUE(movedSeen);
}

// A summary is kept whole only while it fits on a page; this one can't and has to be split. Its
// totals cover all pages: 150 x 0.5 = 75%, 150 units and 150 x $2 = $300.
TEST(VannUpdate, ASummaryLongerThanAPageGoesOnPageByPageWithTheDisclaimerOnEach)
{
    VannFixture f;
    f.addAccount(9, 0, 1, {{"Number", "HUGE"}});
    for (int i = 1; i <= 150; ++i)
        f.addSub("HUGE", QString("Fund %1").arg(i), 0.5, 1, 1, "2");
    Window win(f);
    const QStringList lines = win.print({{9, 0}});
    const report::Document &doc = printed(win.w);
    ASSERT_GE(doc.pageCount(), 3);
    for (const report::Page &page : doc.pages) {
        EXPECT_EQ(page.lines().mid(page.lines().size() - 3), kDisclaimer);
        EXPECT_LE(rctest::lowestText(page), 10.5 + 1e-6);
    }
    // Counts each row by its name and number, so none may vanish or come twice at a break.
    EXPECT_EQ(lines.filter(QRegularExpression("^Fund \\d+ ")).size(), 150);
    EXPECT_TRUE(lines.contains("75% 150.00 $300"));
    EXPECT_TRUE(lines.contains("Accounts total: $300"));
}

TEST(VannUpdate, NothingIsPrintedAndNothingSaidWhenNoPersonIsSelected)
{
    VannFixture f;
    testsupport::ScriptedMessages messages;
    Window win(f);
    // Selecting everyone first makes sure that the next click has a selection to clear.
    win.w.cmdSelectAll->click();
    win.w.cmdDeselectAll->click();
    win.w.cmdPrint->click();
    EXPECT_EQ(printed(win.w).pageCount(), 0);
    EXPECT_EQ(messages.count(), 0);
}

