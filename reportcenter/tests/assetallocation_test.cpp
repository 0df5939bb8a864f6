// The asset allocation statements: which holdings they take, the class order and the shares, and
// the printed pages of the single and the combined window read back as text.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "reportcenter/assetallocation.h"
#include "reportcenter/frmassetalloc3.h"
#include "reportcenter/frmgraphopts.h"
#include "reportcenter/frmjointassetalloc.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/reportgraphs.h"
#include "reportcenter/tests/rctesting.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/screenshot.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;
using namespace reportcenter::allocation;
using db::Currency;

// GoogleTest finds this through argument-dependent lookup. QString lives in the global namespace,
// so the function must too; inside the anonymous namespace below it would not be found, and
// failures would not show strings as quoted text.
static void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

Currency money(double v) { return Currency::fromDouble(v); }

// Mary Lane (7/0) with her son Tim (7/1), and Carl Moss (9/0), whose numbers collide with hers.
struct Household : rctest::Databases
{
    Household()
    {
        // The fixed day is what the pages carry at their foot as 03/09/2026; several tests compare
        // that line.
        os::setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(10, 0)); });
        DisclaimerLines = {QStringLiteral("Not an official statement")};
        addRow(ctx.dbSYS, "BROKERS", {{"Number", "1"}, {"Name", "Harbor Securities"}, {"City", "Portland"}});
        addRow(ctx.dbPELK, "COMAGENT", {{"Name", "Sam Agent"}, {"Phone1", "207-555-0199"}});
        addPerson(7, 0, "Lane Mary", {{"FirstName", "Mary"}, {"MI", "Q"}, {"LastName", "Lane"}, {"Address1", "5 Elm Rd"},
                                      {"City", "Bath"}, {"State", "ME"}, {"ZipCode", "04530"}, {"AgentName", "Sam Agent"}});
        addPerson(7, 1, "Lane Tim", {{"FirstName", "Tim"}, {"LastName", "Lane"}});
        addPerson(7, 2, "Lane Ada", {{"FirstName", "Ada"}, {"LastName", "Lane"}});
        addPerson(9, 0, "Moss Carl", {{"FirstName", "Carl"}, {"LastName", "Moss"}});
    }
    ~Household()
    {
        // The clock and the disclaimer are global and outlive the fixture, so both are cleared
        // here lest they reach the next test.
        os::setClock({});
        DisclaimerLines.clear();
    }

    void product(const char *table, int client, int dependent, int seq, const QVariantMap &more)
    {
        QVariantMap v = more;
        // The keys go in after the copy, so they replace entries of the same name in `more`.
        v.insert("ClientID", client);
        v.insert("DependentID", dependent);
        v.insert("SequenceNo", seq);
        addRow(ctx.dbPELK, table, v);
    }
    void subAccount(const char *table, const QString &number, const QString &cusip, const QVariantMap &more)
    {
        // A sub-account row names its account by Number only and holds no person. The person and
        // the company of such a holding have to come from the account's row.
        QVariantMap v = more;
        v.insert("Number", number);
        v.insert("CUSIP", cusip);
        v.insert("FundCode", "F");
        addRow(ctx.dbPELK, table, v);
    }

    // Every case of selection for Mary: kept, left out, and the near misses.
    void maryHoldings()
    {
        product("ANNUITY", 7, 0, 1, {{"Number", "FA-1"}, {"Company", "Acme Life"}, {"ProductType", "Fixed Five"},
                                     {"IClass", "Growth"}, {"CurrentValue", 1000}, {"AsOf", QDate(2026, 1, 5)},
                                     {"Owner", "Mary Lane"}, {"Status", "I"}});
        // A zero value and, in the next row, no value at all: both are expected to be left out.
        product("ANNUITY", 7, 0, 2, {{"Number", "FA-0"}, {"CurrentValue", 0}});
        product("ANNUITY", 7, 0, 3, {{"Number", "FA-N"}});
        product("STOCK", 7, 0, 1, {{"Number", "S-1"}, {"Company", "Fundco"}, {"ProductType", "Income Fund"},
                                   {"IClass", "Income"}, {"CurrentValue", 2000}, {"Status", "A"}});
        // Has no class, so it stays in the selection with an empty one and prints under "Unknown".
        product("STOCK", 7, 0, 2, {{"Number", "S-2"}, {"Company", "Fundco"}, {"ProductType", "Mystery Fund"},
                                   {"CurrentValue", 300}, {"Status", "A"}});
        // A fund with a negative value is left out, unlike the other asset OA-3, which stays with
        // its -50.
        product("STOCK", 7, 0, 3, {{"Number", "S-3"}, {"IClass", "Income"}, {"CurrentValue", -5}, {"Status", "A"}});
        // Inactive, and with neither company nor product type, so its printed row starts at the
        // value.
        product("STOCK", 7, 0, 4, {{"Number", "S-4"}, {"IClass", "Income"}, {"CurrentValue", 70}, {"Status", "I"}});
        // Tim's fund must not show up when only Mary is asked for.
        product("STOCK", 7, 1, 1, {{"Number", "S-T"}, {"IClass", "Income"}, {"CurrentValue", 900}, {"Status", "A"}});
        product("VANN", 7, 0, 1, {{"Number", "VA-1"}, {"Company", "Acme Life"}, {"Status", "A"}});
        subAccount("VANNSA", "VA-1", "C1", {{"ProductType", "Growth Sub"}, {"IClass", "Growth"}, {"CurrentValue", 400}});
        // Dropped for its zero value while its sibling C1 stays: the value rule works on the
        // sub-account, not on the account.
        subAccount("VANNSA", "VA-1", "C2", {{"ProductType", "Empty Sub"}, {"IClass", "Growth"}, {"CurrentValue", 0}});
        product("VANN", 9, 0, 1, {{"Number", "VA-9"}, {"Company", "Other Co"}, {"Status", "A"}});
        subAccount("VANNSA", "VA-9", "C1", {{"ProductType", "Carl Sub"}, {"IClass", "Growth"}, {"CurrentValue", 5000}});
        product("VLIFE", 7, 0, 1, {{"Number", "VL-1"}, {"Company", "Beta Mutual"}, {"Status", "A"}});
        subAccount("VLIFESA", "VL-1", "C1", {{"ProductType", "Life Sub"}, {"IClass", "Balanced"}, {"CurrentValue", 250}});
        // The expected results go by value less amount owed. OA-1 comes to 100 - 150 = -50 and is
        // left out; OA-3 comes to -50 + 100 = 50 and is kept, though it is still listed at -50.
        product("OASSETS", 7, 0, 1, {{"Number", "OA-1"}, {"AssetType", "Boat"}, {"CurrentValue", 100}, {"AmountOwed", 150}});
        // Inactive but expected in every selection that takes other assets, since their status is
        // not looked at.
        product("OASSETS", 7, 0, 2, {{"Number", "OA-2"}, {"AssetType", "Car"}, {"CurrentValue", 100},
                                     {"Ownership", "Joint"}, {"Status", "I"}});
        product("OASSETS", 7, 0, 3, {{"Number", "OA-3"}, {"AssetType", "Land"}, {"CurrentValue", -50}, {"AmountOwed", -100}});
        product("OASSETS", 7, 0, 4, {{"Number", "OA-4"}, {"AssetType", "Nothing"}, {"CurrentValue", 0}});
        // A debt without a value does not make a holding.
        product("OASSETS", 7, 0, 5, {{"Number", "OA-5"}, {"AssetType", "Unvalued"}, {"AmountOwed", 10}});
    }
};

// Writes a holding as "Number:IClass", so that one comparison covers selection, order and class. A
// holding without a class ends in the colon, as in "S-2:".
QStringList numbers(const std::vector<Holding> &holdings)
{
    QStringList out;
    for (const Holding &h : holdings)
        out << h.Number + QLatin1Char(':') + h.IClass;
    return out;
}

} // namespace

// --- selection --------------------------------------------------------------------------------

TEST(AssetAllocationSelection, TakesEveryFamilyInOrderWithTheirRulesWhateverTheStatus)
{
    Household f;
    f.maryHoldings();
    const std::vector<Holding> rows = SelectHoldings(f.ctx.dbPELK, {{7, 0}}, Include{}, Status::Any);
    // The families come in a fixed order: fixed annuities, funds, variable annuities, variable
    // life, other assets. Inside a family the rows keep the order of their sequence numbers.
    EXPECT_EQ(numbers(rows), (QStringList{"FA-1:Fixed Annuities", "S-1:Income", "S-2:", "S-4:Income", "VA-1:Growth",
                                          "VL-1:Balanced", "OA-2:" + OtherAssetsMarker, "OA-3:" + OtherAssetsMarker}));
    // A sub-account carries its account's person and company; other assets have no company.
    const Holding &sub = rows.at(4);
    EXPECT_EQ(sub.ClientID, 7);
    EXPECT_EQ(sub.DependentID, 0);
    EXPECT_EQ(sub.Company, "Acme Life");
    EXPECT_EQ(sub.ProductType, "Growth Sub");
    EXPECT_EQ(sub.CurrentValue, money(400));
    EXPECT_EQ(rows.at(5).Company, "Beta Mutual");
    EXPECT_EQ(rows.at(6).ProductType, "Car");
    // For other assets the Ownership text takes the place of an owner's name.
    EXPECT_EQ(rows.at(6).Owner, "Joint");
    EXPECT_EQ(rows.at(6).Company, "");
    EXPECT_EQ(rows.at(0).AsOf, QDate(2026, 1, 5));
    // The negative land counts in the grand total: the positive values make 4120, less 50 gives
    // 4070.
    EXPECT_EQ(GrandTotal(rows), money(1000 + 2000 + 300 + 70 + 400 + 250 + 100 - 50));
}

TEST(AssetAllocationSelection, IncludeBoxesChooseTheFamilies)
{
    Household f;
    f.maryHoldings();
    // The flags are positional: the first turns on the funds, the second and fourth the variable
    // products, the third and fifth the fixed annuities and other assets. Reordering the members
    // of Include would still compile but change what these rows mean.
    const struct
    {
        const char *name;
        Include include;
        QStringList expected;
    } cases[] = {
        {"funds only", {true, false, false, false, false}, {"S-1:Income", "S-2:", "S-4:Income"}},
        {"variable only", {false, true, false, true, false}, {"VA-1:Growth", "VL-1:Balanced"}},
        {"fixed and other", {false, false, true, false, true},
         {"FA-1:Fixed Annuities", "OA-2:" + OtherAssetsMarker, "OA-3:" + OtherAssetsMarker}},
        {"nothing", {false, false, false, false, false}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(SelectHoldings(f.ctx.dbPELK, {{7, 0}}, c.include, Status::Any)), c.expected);
    }
}

// Compared with the selection of any status, FA-1 and S-4 disappear because of their status I,
// while OA-2 stays in spite of it.
TEST(AssetAllocationSelection, ActiveOnlyLeavesOutInactiveProductsButNotOtherAssets)
{
    Household f;
    f.maryHoldings();
    // An inactive variable annuity takes its sub-accounts with it.
    f.product("VANN", 7, 1, 1, {{"Number", "VA-T"}, {"Company", "Acme Life"}, {"Status", "I"}});
    // The value of 10 would pass by itself, so only the status of the account can keep this row
    // out.
    f.subAccount("VANNSA", "VA-T", "C1", {{"IClass", "Growth"}, {"CurrentValue", 10}});
    // With two persons the rows are still grouped by family first: Tim's S-T follows Mary's funds
    // and comes before her variable annuity.
    const std::vector<Holding> rows = SelectHoldings(f.ctx.dbPELK, {{7, 0}, {7, 1}}, Include{}, Status::ActiveOnly);
    EXPECT_EQ(numbers(rows), (QStringList{"S-1:Income", "S-2:", "S-T:Income", "VA-1:Growth", "VL-1:Balanced",
                                          "OA-2:" + OtherAssetsMarker, "OA-3:" + OtherAssetsMarker}));
    EXPECT_EQ(rows.at(2).DependentID, 1);
}

// --- arithmetic and texts ---------------------------------------------------------------------

TEST(AssetAllocationFigures, ClassesInNameOrderWithOtherAssetsLast)
{
    // The lower-case "growth" shows that the order ignores case, as by character code it would
    // follow "Zeta". "Income" occurs twice and must be listed once; the empty class comes first
    // and the marker of the other assets last.
    std::vector<Holding> rows;
    for (const QString &c : {QStringLiteral("Income"), OtherAssetsMarker, QString(), QStringLiteral("growth"),
                             QStringLiteral("Balanced"), QStringLiteral("Income"), QStringLiteral("Zeta")})
        rows.push_back(Holding{.IClass = c});
    EXPECT_EQ(ClassOrder(rows), (QStringList{"", "Balanced", "growth", "Income", "Zeta", OtherAssetsMarker}));
    EXPECT_EQ(ClassTitle(""), "Unknown");
    EXPECT_EQ(ClassTitle(OtherAssetsMarker), "Other Assets");
    EXPECT_EQ(ClassTitle("Growth"), "Growth");
}

TEST(AssetAllocationFigures, SharesOfTheGrandTotalRoundedOnlyWhenPrinted)
{
    // Half a hundredth of a percent rounds up, 0.005 of 100 printing as 0.01%, and 0.0049 rounds
    // down to 0.00%. A value of zero or less prints the bare "0%", and a grand total of zero or
    // less gives "N/A" whatever the value.
    const struct
    {
        double value, grand;
        const char *text;
    } cases[] = {
        {100, 400, "25.00%"},   {1, 3, "33.33%"},        {2, 3, "66.67%"},  {0.005, 100, "0.01%"},
        {0.0049, 100, "0.00%"}, {0, 100, "0%"},          {-50, 100, "0%"},  {100, 0, "N/A"},
        {100, -50, "N/A"},      {1234567.89, 1234567.89, "100.00%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.grand);
        EXPECT_EQ(HoldingShareText(money(c.value), money(c.grand)), QString::fromLatin1(c.text));
    }
    // Three thirds: each prints 33.33 %, but the class holding all three is exactly 100 %.
    std::vector<Holding> rows(3, Holding{.IClass = "A", .CurrentValue = money(1)});
    rows.push_back(Holding{.IClass = "B", .CurrentValue = money(-1)});
    const Currency grand = GrandTotal(rows);
    EXPECT_EQ(grand, money(2));
    // The share is taken of the total passed in, not of one worked out from the rows: 3 of 3 here,
    // although the rows add up to 2.
    const ClassFigures a = ClassTotals(rows, "A", money(3));
    EXPECT_EQ(ClassShareText(a.share), "100.00%");
    EXPECT_EQ(ClassShareNumber(a.share), "100.00");
    // A class of a negative value alone: nothing in its total, no share of the graph.
    const ClassFigures b = ClassTotals(rows, "B", grand);
    EXPECT_EQ(b.total, Currency());
    EXPECT_EQ(ClassShareText(b.share), "0.00%");
    // A zero total gives a class the share 0.00, where a single holding would print "N/A".
    EXPECT_EQ(ClassShareNumber(ClassTotals(rows, "A", Currency()).share), "0.00");
}

TEST(AssetAllocationFigures, MoneyDatesAndOwnerTexts)
{
    EXPECT_EQ(ValueText(money(1234.5)), "$1,234.50");
    // A holding's value shows a loss in parentheses, a total shows it with a minus sign.
    EXPECT_EQ(ValueText(money(-12)), "($12.00)");
    EXPECT_EQ(TotalText(money(1234567.891)), "$1,234,567.89");
    EXPECT_EQ(TotalText(money(-12)), "-$12.00");
    EXPECT_EQ(TotalText(Currency()), "$0.00");
    // The month has no leading zero but the day does.
    EXPECT_EQ(AsOfText(QDate(2026, 3, 5)), "3/05/2026");
    EXPECT_EQ(AsOfText(QDate(2026, 11, 25)), "11/25/2026");
    EXPECT_EQ(AsOfText(QDate()), "N/A");
    EXPECT_EQ(OwnerName("Mary", "Q", "Lane"), "Mary Q Lane");
    // Empty parts take their blank with them in front of the last name. The blank after a first
    // name stays even when nothing follows, which the next line pins down.
    EXPECT_EQ(OwnerName("", "", "Lane"), "Lane");
    EXPECT_EQ(OwnerName("Mary", "", ""), "Mary ");
}

// --- the single statement -----------------------------------------------------------------------

namespace {

// Keeps the job in memory and turns off the setup dialog and the status display, so a click on
// Print runs through without anyone to answer it. Call it before the first print; the pages are
// then read with printed().
template <class Window>
void printTo(Window &w)
{
    w.ReportOutput.destination = report::Destination::Memory;
    w.ReportOutput.showSetupDialog = false;
    w.ReportOutput.showStatus = false;
}

// Makes the grid's row of this person current.
void choose(StatementWindow &w, int client, int dependent)
{
    // Columns 1 and 2 of the grid hold the client's and the dependent's number; both must match,
    // since a client and the dependents share the first.
    auto *model = w.clientGrid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 1).data(Qt::EditRole).toInt() == client
            && model->index(row, 2).data(Qt::EditRole).toInt() == dependent) {
            w.clientGrid->setCurrentIndex(model->index(row, 0));
            w.clientGrid->selectRow(row);
            return;
        }
    }
    // FAIL leaves only this helper. The calling test goes on with whatever row was current, so its
    // later failures may stem from here.
    FAIL() << "no row for " << client << "/" << dependent;
}

// Before the first print this gives an empty document, so a check of the page count fails instead
// of following a null job. The reference is to the last job's document, so fetch it again after
// another print.
const report::Document &printed(const StatementWindow &w)
{
    static const report::Document none;
    return w.lastJob() ? w.lastJob()->document() : none;
}

// The lines of every page between the broker block and the disclaimer.
QStringList bodyLines(const report::Page &page, const QString &after)
{
    QStringList lines = page.lines();
    const qsizetype start = lines.indexOf(after);
    const qsizetype end = lines.indexOf(QStringLiteral("Not an official statement"));
    return lines.mid(start + 1, (end < 0 ? lines.size() : end) - start - 1);
}

// A printed page as a picture, for a person to look at (see testsupport::shoot).
void shootPage(const report::Page &page, const QString &name)
{
    if (!testsupport::shotsWanted())
        return;
    // 850 by 1100 pixels at 100 dots per inch is a portrait page of 8.5 by 11 inches.
    QImage image(850, 1100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    report::paintPage(painter, page, 100, 100, false);
    painter.end();
    image.save(qEnvironmentVariable("PELK_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Finds the lowest point any letter reaches, in inches from the top of the page: the baseline plus
// the descent. A page without text gives 0.
double lowestText(const report::Page &page)
{
    double lowest = 0;
    for (const report::TextItem &t : page.texts())
        lowest = std::max(lowest, t.baseline() + t.descent);
    return lowest;
}

} // namespace

TEST(AssetAllocationStatement, ClassesRowsTotalsAndTheGrandTotalAsTheReaderSeesThem)
{
    Household f;
    f.maryHoldings();
    TfrmAssetAlloc3 w(f.ctx, nullptr);
    printTo(w);
    w.chkShowGraph->setChecked(false);
    choose(w, 7, 0);
    testsupport::shoot(w, QStringLiteral("asset-allocation"));
    w.cmdPrint->click();
    // An ASSERT because the next line takes the first page, which must exist.
    ASSERT_EQ(printed(w).pageCount(), 1);
    const report::Page &page = printed(w).pages.first();
    const QStringList lines = page.lines();
    // The heading writes the middle initial with a full stop, while the owner column below uses
    // OwnerName's form, "Mary Q Lane".
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Asset Allocation", "Mary Q. Lane", "5 Elm Rd", "Bath, ME 04530"}));
    // Grand total 4070: 1000 + 2000 + 300 + 70 + 400 + 250 + 100 - 50.
    EXPECT_EQ(bodyLines(page, "Portland"),
              (QStringList{"Product Type Current Value As Of Allocation Owner Account #",
                           "Unknown",
                           "Fundco Mystery Fund $300.00 N/A 7.37% Mary Q Lane S-2",
                           "$300.00 7.37%",
                           "Balanced",
                           "Beta Mutual Life Sub $250.00 N/A 6.14% Mary Q Lane VL-1",
                           "$250.00 6.14%",
                           "Fixed Annuities",
                           "Acme Life Fixed Five $1,000.00 1/05/2026 24.57% Mary Lane FA-1",
                           "$1,000.00 24.57%",
                           "Growth",
                           "Acme Life Growth Sub $400.00 N/A 9.83% Mary Q Lane VA-1",
                           "$400.00 9.83%",
                           "Income",
                           "Fundco Income Fund $2,000.00 N/A 49.14% Mary Q Lane S-1",
                           "$70.00 N/A 1.72% Mary Q Lane S-4",
                           "$2,070.00 50.86%",
                           "Other Assets",
                           "Car $100.00 N/A 2.46% Joint OA-2",
                           "Land ($50.00) N/A 0% Mary Q Lane OA-3",
                           "$100.00 2.46%",
                           "Total: $4,070.00 100%"}));
    // The columns: company and product type from 0.5 and 2 in, money, date and share right-aligned
    // at 4.2, 5 and 5.8 in, owner and number from 6 and 7 in.
    EXPECT_NEAR(page.find("Fundco")->left(), 0.5, 0.01);
    // Left edges are checked for the left-aligned columns and right edges for the figures, as only
    // the aligned edge stays put when the text changes its length.
    EXPECT_NEAR(page.find("Income Fund")->left(), 2, 0.01);
    EXPECT_NEAR(page.find("$2,000.00")->right(), 4.2, 0.01);
    EXPECT_NEAR(page.find("1/05/2026")->right(), 5, 0.01);
    EXPECT_NEAR(page.find("49.14%")->right(), 5.8, 0.01);
    EXPECT_NEAR(page.find("Joint")->left(), 6, 0.01);
    EXPECT_NEAR(page.find("OA-2")->left(), 7, 0.01);
    EXPECT_EQ(page.find("Total:")->font.size, 12);
    EXPECT_TRUE(page.find("Total:")->font.bold);
    EXPECT_EQ(lines.last(), "03/09/2026");
    // The graph's lists: every class in print order with its share.
    EXPECT_EQ(w.ClassNames, (QStringList{"", "Balanced", FixedAnnuitiesClass, "Growth", "Income", OtherAssetsMarker}));
    // These add up to 101.23, not 100. The land's -50 lowers the grand total to 4070 but is left
    // out of its class total, so the classes together cover 4120.
    EXPECT_EQ(w.ClassShares, (QStringList{"7.37", "6.14", "24.57", "9.83", "50.86", "2.46"}));
}

namespace {

// Returns the first picture on the page, or null when there is none. The pointer leads into the
// page, so the document has to outlive it.
const report::PictureItem *graphOf(const report::Page &page)
{
    for (const report::Item &item : page.items)
        if (const auto *p = std::get_if<report::PictureItem>(&item.data))
            return p;
    return nullptr;
}

} // namespace

TEST(AssetAllocationStatement, APersonWithoutHoldingsGetsTheHeadingsAZeroTotalOfOneHundredPercentAndAnEmptyGraph)
{
    Household f;
    TfrmAssetAlloc3 w(f.ctx, nullptr);
    printTo(w);
    // Carl's only holdings come from maryHoldings, which is not called here, so he has none.
    choose(w, 9, 0);
    w.cmdPrint->click();
    ASSERT_EQ(printed(w).pageCount(), 1);
    const report::Page &page = printed(w).pages.first();
    const QStringList body = bodyLines(page, "Portland");
    ASSERT_GE(body.size(), 2);
    EXPECT_EQ(body.at(0), "Product Type Current Value As Of Allocation Owner Account #");
    // The total line shows 100% even when there is nothing to divide.
    EXPECT_EQ(body.at(1), "Total: $0.00 100%");
    EXPECT_TRUE(w.ClassNames.isEmpty());
    // The graph is drawn all the same, 6.5 in wide from 1 in, below the total.
    const report::PictureItem *graph = graphOf(page);
    // Stops the test before the null pointer would be used below.
    ASSERT_TRUE(graph);
    EXPECT_NEAR(graph->rect.left(), 1, 1e-9);
    EXPECT_NEAR(graph->rect.width(), 6.5, 1e-9);
    // Positions grow downwards, so a greater top means lower on the page.
    EXPECT_GT(graph->rect.top(), page.find("Total:")->baseline());
}

TEST(AssetAllocationStatement, ADependentIsReportedAlone)
{
    Household f;
    f.maryHoldings();
    TfrmAssetAlloc3 w(f.ctx, nullptr);
    printTo(w);
    w.chkShowGraph->setChecked(false);
    choose(w, 7, 1);
    w.cmdPrint->click();
    ASSERT_EQ(printed(w).pageCount(), 1);
    const report::Page &page = printed(w).pages.first();
    EXPECT_EQ(page.lines().at(1), "Tim Lane");
    // S-T has no company and no product type, so its row starts with the value.
    EXPECT_EQ(bodyLines(page, "Portland"),
              (QStringList{"Product Type Current Value As Of Allocation Owner Account #", "Income",
                           "$900.00 N/A 100.00% Tim Lane S-T", "$900.00 100.00%", "Total: $900.00 100%"}));
}

TEST(AssetAllocationStatement, ALongStatementBreaksWithTheDisclaimerAndTheHeadingsAndTheGraphFitsItsPage)
{
    Household f;
    // Odd and even numbers put 35 funds of $100 into each of two classes, hence the total of
    // $7,000.00 and the two shares of 50.00 checked at the end. No status is set, as the single
    // statement takes any.
    for (int i = 1; i <= 70; ++i)
        f.product("STOCK", 7, 0, i, {{"Number", QString("S-%1").arg(i)}, {"Company", "Fundco"},
                                     {"ProductType", QString("Fund %1").arg(i)}, {"IClass", i % 2 ? "Odd" : "Even"},
                                     {"CurrentValue", 100}});
    TfrmAssetAlloc3 w(f.ctx, nullptr);
    printTo(w);
    choose(w, 7, 0);
    w.cmdPrint->click();
    const report::Document &doc = printed(w);
    ASSERT_GE(doc.pageCount(), 3);
    int rows = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        const report::Page &page = doc.pages.at(i);
        const QStringList lines = page.lines();
        // Must hold for every page, including the one that carries only the graph.
        EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"Not an official statement", "03/09/2026"}));
        EXPECT_LE(lowestText(page), 10.5 + 1e-6);
        // The first page opens with the person's heading and the graph's page has no rows, so only
        // continued pages with funds have to repeat the column heads.
        if (i > 0 && page.contains("Fundco"))
            EXPECT_EQ(lines.first(), "Product Type Current Value As Of Allocation Owner Account #");
        // Counted over all pages, so that a row lost or printed twice at a page break shows up in
        // the sum.
        rows += int(lines.filter(QRegularExpression("^Fundco Fund ")).size());
        if (const report::PictureItem *graph = graphOf(page)) {
            // The graph may stand only on the last page, and there it must end above the
            // disclaimer.
            EXPECT_EQ(i, doc.pageCount() - 1);
            EXPECT_LE(graph->rect.bottom(), page.find("Not an official statement")->top());
        }
    }
    EXPECT_EQ(rows, 70);
    EXPECT_TRUE(graphOf(doc.pages.last()));
    // The total ended low on its page: the graph opens the next one.
    EXPECT_TRUE(doc.pages.at(doc.pageCount() - 2).lines().contains("Total: $7,000.00 100%"));
    // A picture adds nothing to the text lines, which leaves just the foot of the page.
    EXPECT_EQ(doc.pages.last().lines(), (QStringList{"Not an official statement", "03/09/2026"}));
    EXPECT_EQ(w.ClassShares, (QStringList{"50.00", "50.00"}));
}

TEST(AssetAllocationStatement, OpensFromTheReportCenterAndKeepsItsBoxesAndGraphOptions)
{
    Household f;
    f.maryHoldings();
    {
        // The report center and its window live only in this block. The window built after it can
        // know the boxes and the chart only from what was stored.
        TfrmMain rc(f.ctx);
        ASSERT_TRUE(rc.AssetAllocation1->isEnabled());
        rc.AssetAllocation1->trigger();
        auto *w = qobject_cast<TfrmAssetAlloc3 *>(rc.reportWindow(ReportId::AssetAllocation));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Asset Allocation");
        // The menu entry stays disabled while its window is open.
        EXPECT_FALSE(rc.AssetAllocation1->isEnabled());
        for (QCheckBox *b : {w->chkStocks, w->chkVann, w->chkFann, w->chkVLife, w->chkOAssets, w->chkShowGraph})
            EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
        EXPECT_EQ(w->strChart, DefaultGraphOptionLines());

        // Before any print the options show sample points, afterwards the statement's classes.
        QString firstPoint;
        // The script has to be in place before the button is clicked, because the click does not
        // return until the dialog is closed.
        testsupport::whenModal<TfrmGraphOpts>([&](TfrmGraphOpts *d) {
            firstPoint = d->Preview.Series1->slices().value(0)->label();
            d->chkBarChart->click();
            d->cmdOk->click();
        });
        w->cmdGraphModify->click();
        EXPECT_EQ(firstPoint, "Data 0");
        // The first line of strChart holds the chart type, and OK has written the bar chart's
        // there.
        EXPECT_EQ(w->strChart.first(), "3");
        printTo(*w);
        choose(*w, 7, 0);
        w->cmdPrint->click();
        for (int i = 0; i < printed(*w).pageCount(); ++i)
            shootPage(printed(*w).pages.at(i), QStringLiteral("asset-allocation-page%1").arg(i + 1));
        int points = 0;
        testsupport::whenModal<TfrmGraphOpts>([&](TfrmGraphOpts *d) {
            firstPoint = d->Preview.Series1->slices().value(0)->label();
            points = d->Preview.pointCount();
            d->close();
        });
        // This time the script closes the dialog without OK, so the chart type set before must
        // survive.
        w->cmdGraphModify->click();
        EXPECT_EQ(firstPoint, "Unknown");
        // One point for each class of Mary's statement: Unknown, Balanced, Fixed Annuities,
        // Growth, Income and Other Assets.
        EXPECT_EQ(points, 6);
        EXPECT_EQ(w->strChart.first(), "3");

        // Three boxes are cleared, but only the first two are expected to stay so in the next
        // window.
        w->chkStocks->setChecked(false);
        w->chkFann->setChecked(false);
        w->chkOAssets->setChecked(false);
        w->close();
        // The report center may learn of the close only through the event loop. The 50 rounds of
        // up to 10 ms keep the test from hanging if the entry is not enabled again.
        for (int i = 0; i < 50 && !rc.AssetAllocation1->isEnabled(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(rc.AssetAllocation1->isEnabled());
    }
    TfrmAssetAlloc3 again(f.ctx, nullptr);
    EXPECT_FALSE(again.chkStocks->isChecked());
    EXPECT_FALSE(again.chkFann->isChecked());
    EXPECT_TRUE(again.chkVann->isChecked());
    // "Other Assets" is not kept: every window starts with it.
    EXPECT_TRUE(again.chkOAssets->isChecked());
    EXPECT_EQ(again.strChart.first(), "3");
}

// --- the combined statement ---------------------------------------------------------------------

namespace {

// Selects the dependents named, in this order.
void pickDependents(TfrmJointAssetAlloc &w, const QStringList &names)
{
    auto *model = w.dependentGrid->model();
    for (const QString &name : names) {
        bool found = false;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name) {
                // Select without Clear adds the row to those already selected, so the order of the
                // names becomes the order of choosing, on which the heading and the rows depend.
                w.dependentGrid->selectionModel()->select(model->index(row, 0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
                found = true;
            }
        // Leaves only this helper; the test itself goes on with the dependents selected so far.
        ASSERT_TRUE(found) << name.toStdString();
    }
}

QStringList listedDependents(const TfrmJointAssetAlloc &w)
{
    QStringList names;
    for (int row = 0; row < w.dependentGrid->model()->rowCount(); ++row)
        names << w.dependentGrid->model()->index(row, 0).data().toString();
    return names;
}

} // namespace

TEST(CombinedAssetAllocation, PoolsTheActiveHoldingsOfTheClientAndTheDependentsChosenInTheOrderChosen)
{
    Household f;
    f.maryHoldings();
    TfrmJointAssetAlloc w(f.ctx, nullptr);
    printTo(w);
    w.chkShowGraph->setChecked(false);
    choose(w, 7, 0);
    // The list goes by name, which puts Ada, dependent 2, before Tim, dependent 1.
    EXPECT_EQ(listedDependents(w), (QStringList{"Lane Ada", "Lane Tim"}));
    // Chosen against the order of the list on purpose: the heading must name Tim before Ada.
    pickDependents(w, {"Lane Tim", "Lane Ada"});
    testsupport::shoot(w, QStringLiteral("combined-asset-allocation"));
    w.cmdPrint->click();
    ASSERT_EQ(printed(w).pageCount(), 1);
    const report::Page &page = printed(w).pages.first();
    EXPECT_EQ(page.lines().mid(0, 6),
              (QStringList{"Combined Asset Allocation", "Mary Q. Lane", "Tim Lane", "Ada Lane", "5 Elm Rd", "Bath, ME 04530"}));
    // Inactive funds and annuities are left out, inactive other assets are not; Tim's fund is in.
    // Grand total 3900: 2000 + 300 + 900 + 400 + 250 + 100 - 50.
    EXPECT_EQ(bodyLines(page, "Portland"),
              (QStringList{"Product Type Current Value As Of Allocation Owner Account #",
                           "Unknown",
                           "Fundco Mystery Fund $300.00 N/A 7.69% Mary Q Lane S-2",
                           "$300.00 7.69%",
                           "Balanced",
                           "Beta Mutual Life Sub $250.00 N/A 6.41% Mary Q Lane VL-1",
                           "$250.00 6.41%",
                           "Growth",
                           "Acme Life Growth Sub $400.00 N/A 10.26% Mary Q Lane VA-1",
                           "$400.00 10.26%",
                           "Income",
                           "Fundco Income Fund $2,000.00 N/A 51.28% Mary Q Lane S-1",
                           "$900.00 N/A 23.08% Tim Lane S-T",
                           "$2,900.00 74.36%",
                           "Other Assets",
                           "Car $100.00 N/A 2.56% Joint OA-2",
                           "Land ($50.00) N/A 0% Mary Q Lane OA-3",
                           "$100.00 2.56%",
                           "Total: $3,900.00 100%"}));

    // With no dependent chosen: the client alone.
    w.cmdNoDependents->click();
    w.cmdPrint->click();
    // Read afresh, because `page` above belongs to the first print.
    const QStringList alone = printed(w).pages.first().lines();
    EXPECT_EQ(alone.mid(0, 3), (QStringList{"Combined Asset Allocation", "Mary Q. Lane", "5 Elm Rd"}));
    EXPECT_FALSE(alone.contains("$900.00 N/A 23.08% Tim Lane S-T"));
    // Without Tim's 900 the 3900 falls to 3000; Ada has no holdings and changes nothing.
    EXPECT_TRUE(alone.contains("Total: $3,000.00 100%"));
}

TEST(CombinedAssetAllocation, TheDependentsFollowTheClientByMouseKeyboardAndQuickSearch)
{
    Household f;
    // With these two persons the clients are Abbot (5), Lane (7) and Moss (9), the same order by
    // name as by number.
    f.addPerson(9, 1, "Moss Dee", {{"FirstName", "Dee"}, {"LastName", "Moss"}});
    f.addPerson(5, 0, "Abbot Jo", {{"FirstName", "Jo"}, {"LastName", "Abbot"}});
    TfrmJointAssetAlloc w(f.ctx, nullptr);
    w.show();
    // The first client's dependents are there from the start (Abbot has none).
    EXPECT_EQ(w.listedClient(), 5);
    EXPECT_TRUE(listedDependents(w).isEmpty());
    w.clientGrid->setFocus();
    QTest::keyClick(w.clientGrid, Qt::Key_Down);
    EXPECT_EQ(w.listedClient(), 7);
    EXPECT_EQ(listedDependents(w), (QStringList{"Lane Ada", "Lane Tim"}));
    QTest::keyClick(w.clientGrid, Qt::Key_Down);
    EXPECT_EQ(listedDependents(w), (QStringList{"Moss Dee"}));
    QTest::keyClick(w.clientGrid, Qt::Key_Up);
    EXPECT_EQ(listedDependents(w), (QStringList{"Lane Ada", "Lane Tim"}));

    // A choice of dependents belongs to its client: moving away forgets it.
    w.cmdSelectAllDependents->click();
    // The numbers come in the order of the list: Ada is dependent 2 and Tim dependent 1.
    EXPECT_EQ(w.selectedDependents(), (QList<int>{2, 1}));
    // Typing "mo" moves the search to Moss, and with the client the earlier choice must go.
    QTest::keyClicks(w.txtSearch, "mo");
    EXPECT_EQ(w.listedClient(), 9);
    EXPECT_TRUE(w.selectedDependents().isEmpty());
    w.SelectAll1->trigger();
    EXPECT_EQ(w.selectedDependents(), (QList<int>{1}));
    w.cmdNoDependents->click();
    EXPECT_TRUE(w.selectedDependents().isEmpty());

    // A click on a client's cell, and the "Client ID" order.
    const QModelIndex abbot = w.clientGrid->model()->index(0, 0);
    w.clientGrid->setCurrentIndex(abbot);
    // Setting the current cell in code is not a click, so the handler for one is called directly.
    w.clientGridCellClick();
    EXPECT_EQ(w.listedClient(), 5);
    w.chkClientID->click();
    // Sorting the grid anew must not change the client whose dependents are shown.
    EXPECT_EQ(w.listedClient(), 5);
    QTest::keyClick(w.clientGrid, Qt::Key_Down);
    EXPECT_EQ(w.listedClient(), 7);
}

TEST(CombinedAssetAllocation, AClassNeverStartsInTheLastLinesOfAPageAndItsTotalKeepsItsShare)
{
    Household f;
    // The sequence number 1000 stays clear of the 1 to 56 used below, and "Beta" sorts after
    // "Alpha", so this single row always forms the last class.
    f.product("STOCK", 7, 0, 1000, {{"Number", "B-1"}, {"Company", "Fundco"}, {"ProductType", "Beta Fund"},
                                    {"IClass", "Beta"}, {"CurrentValue", 100}, {"Status", "A"}});
    TfrmJointAssetAlloc w(f.ctx, nullptr);
    printTo(w);
    w.chkShowGraph->setChecked(false);
    choose(w, 7, 0);
    // Matches a line that is nothing but an amount, as a class total would be if its share went
    // missing: "$5,600.00" matches, "$5,600.00 98.25%" does not.
    const QRegularExpression totalWithoutShare(QStringLiteral("^\\$[0-9,]+\\.[0-9][0-9]$"));
    int breaksBeforeBeta = 0;
    // Ever more rows in the first class move the second class's heading across the page's foot.
    for (int n = 1; n <= 56; ++n) {
        // The row is added to those of the earlier rounds, so round n prints n Alpha rows and the
        // one Beta row.
        f.product("STOCK", 7, 0, n, {{"Number", QString("A-%1").arg(n)}, {"Company", "Fundco"},
                                     {"ProductType", QString("Alpha %1").arg(n)}, {"IClass", "Alpha"},
                                     {"CurrentValue", 100}, {"Status", "A"}});
        // The first 35 rounds only add rows; printing starts with 36.
        if (n < 36)
            continue;
        SCOPED_TRACE(n);
        w.cmdPrint->click();
        const report::Document &doc = printed(w);
        int rows = 0;
        for (const report::Page &page : doc.pages) {
            const QStringList lines = page.lines();
            EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"Not an official statement", "03/09/2026"}));
            EXPECT_LE(lowestText(page), 10.5 + 1e-6);
            // Alpha and Beta rows both begin with the company, so the count over all pages must
            // come to n + 1.
            rows += int(lines.filter(QRegularExpression("^Fundco ")).size());
            EXPECT_TRUE(lines.filter(totalWithoutShare).isEmpty()) << lines.join('|').toStdString();
            const qsizetype beta = lines.indexOf("Beta");
            if (beta >= 0) {
                // The heading has its first row under it on the same page.
                ASSERT_LT(beta + 1, lines.size());
                EXPECT_TRUE(lines.at(beta + 1).startsWith("Fundco Beta Fund")) << lines.join('|').toStdString();
                // Index 0 means that the heading opens its page, so the break came just before the
                // class.
                if (beta == 0)
                    ++breaksBeforeBeta;
            }
        }
        EXPECT_EQ(rows, n + 1);
    }
    // Somewhere in the sweep the heading did move to the next page.
    EXPECT_GT(breaksBeforeBeta, 0);
}

TEST(CombinedAssetAllocation, OpensFromTheReportCenter)
{
    Household f;
    TfrmMain rc(f.ctx);
    ASSERT_TRUE(rc.JointAssetAllocation1->isEnabled());
    rc.JointAssetAllocation1->trigger();
    auto *w = qobject_cast<TfrmJointAssetAlloc *>(rc.reportWindow(ReportId::JointAssetAllocation));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Combined Asset Allocation");
    // The object name differs from the member's name, so a lookup by name has to use "chkAssets".
    EXPECT_EQ(w->chkOAssets->objectName(), "chkAssets");
    EXPECT_FALSE(rc.JointAssetAllocation1->isEnabled());
}
