// The value rules of a stock or fund holding, without windows: the share total, the shares a
// trade or a distribution buys, how the holding's value fields follow a stored transaction, the
// Save decision over every case, and the balance history rules.

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "products/core/balancehistory.h"
#include "products/core/stockrules.h"
#include "products/tests/productdata.h"

using db::Currency;
using products::HoldingKey;
using products::ProductKey;
using products::StockSaveOutcome;
using schema::ProductKind;

namespace {

// The key most tests here work on: client 7, dependent 0, sequence 1. Rows of client 7 with
// sequence 2, or of client 8, therefore belong to some other holding and must never affect its
// results.
const ProductKey Holding{7, 0, ProductKind::Stock, 1};

// Without the flags a row is a trade, and negative shares are a sale. A distribution sets
// declared, and rid or ricg says whether its dividend or its capital gain was reinvested. The row
// always goes to Holding, so a row for another holding has to be added by hand.
void addTx(producttest::ProductData &d, const QDate &date, double shares, bool declared = false, bool rid = false,
           bool ricg = false)
{
    d.addProduct(QStringLiteral("SDEPOSIT"), Holding.ClientID, Holding.DependentID, Holding.Seq,
                 {{"DepositDate", date}, {"Shares", shares}, {"Declared", declared}, {"RID", rid}, {"RICG", ricg}});
}

} // namespace

TEST(StockRules, TheShareTotalCountsTradesAlwaysAndDistributionsOnlyWhenReinvested)
{
    producttest::ProductData d;
    addTx(d, QDate(2024, 1, 10), 100);                    // purchase
    addTx(d, QDate(2024, 2, 10), -30);                    // sale
    addTx(d, QDate(2024, 3, 10), 4, true, true, false);   // dividend reinvested
    addTx(d, QDate(2024, 4, 10), 2, true, false, true);   // capital gain reinvested
    addTx(d, QDate(2024, 5, 10), 50, true, false, false); // paid out: bought nothing
    // The same client's second holding. If the sum ignored the sequence number, the total below
    // would be 1076.
    d.addProduct(QStringLiteral("SDEPOSIT"), 7, 0, 2, {{"DepositDate", QDate(2024, 1, 1)}, {"Shares", 1000.0}});
    // 100 - 30 + 4 + 2 = 76. The 50 shares of the paid-out row stay out because it is declared
    // with neither reinvestment flag.
    EXPECT_DOUBLE_EQ(products::StockShareTotal(d.db(), Holding), 76);
    // On the eve of a date: the rows of that day do not count yet.
    EXPECT_DOUBLE_EQ(products::StockShareTotal(d.db(), Holding, QDate(2024, 3, 10)), 70);
    // The given date is an exclusive bound: on the day of the first purchase nothing is held yet.
    EXPECT_DOUBLE_EQ(products::StockShareTotal(d.db(), Holding, QDate(2024, 1, 10)), 0);
    // A holding without rows gives a plain 0, so callers can calculate with the result without
    // testing for an empty sum.
    EXPECT_DOUBLE_EQ(products::StockShareTotal(d.db(), {7, 0, ProductKind::Stock, 3}), 0);
}

TEST(StockRules, SharesBoughtAreZeroAtAPriceOfZero)
{
    EXPECT_DOUBLE_EQ(products::DepositShares(Currency::fromWhole(1000), 12.5), 80);
    // The sign of the amount carries through, which is how a sale gets negative shares: -250 /
    // 12.5 = -20.
    EXPECT_DOUBLE_EQ(products::DepositShares(Currency::fromWhole(-250), 12.5), -20);
    // A price of 0 is answered with 0 shares instead of a division, which in floating point would
    // give infinity and spoil every later total.
    EXPECT_DOUBLE_EQ(products::DepositShares(Currency::fromWhole(1000), 0), 0);
    // Rate times shares held, divided by the reinvestment price: 0.5 * 200 / 10 = 10.
    EXPECT_DOUBLE_EQ(products::DistributionShares(0.5, 200, 10), 10);
    EXPECT_DOUBLE_EQ(products::DistributionShares(0.5, 200, 0), 0);
    // The flag says whether the distribution is reinvested. Only then does its money, 0.5 * 200 =
    // 100, count as paid into the holding.
    EXPECT_EQ(products::DistributionContribution(0.5, 200, true), Currency::fromWhole(100));
    EXPECT_EQ(products::DistributionContribution(0.5, 200, false), Currency());
}

TEST(StockRules, TheGridShowsADistributionsAmountAndItsReinvestment)
{
    EXPECT_DOUBLE_EQ(products::DistributionAmount(0.25, 0), 0.25);
    EXPECT_DOUBLE_EQ(products::DistributionAmount(0.25, 0.75), 0.75) << "a capital gain wins";
    EXPECT_EQ(products::ReinvestedText(0.25, 0, true, false), "Yes");
    // Each amount has its own flag, in the order dividend, capital gain. Here only the capital
    // gain flag is set, so the dividend counts as paid out.
    EXPECT_EQ(products::ReinvestedText(0.25, 0, false, true), "No");
    EXPECT_EQ(products::ReinvestedText(0, 0.75, false, true), "Yes");
    // With neither amount there is nothing to describe, so the text stays empty even though both
    // flags are set.
    EXPECT_EQ(products::ReinvestedText(0, 0, true, true), "");
}

TEST(StockRules, AStoredPurchaseMovesTheValueFields)
{
    // The values are listed as price, price date, value date and current value. The price and its
    // date move together, when the trade is later than the price date or the price is 0. The value
    // date moves by its own comparison, and the value is worked out again each time from the price
    // that stands afterwards. In the second case the old price of 10 stays, so 150 shares give
    // 1500 and not 8 * 150 = 1200.
    struct Case
    {
        const char *name;
        products::StockValues before;
        QDate trade;
        double pps;
        double shares;
        products::StockValues after;
    } cases[] = {
        {"a newer trade sets the price and both dates",
         {10, QDate(2024, 1, 31), QDate(2024, 1, 31), {}}, QDate(2024, 3, 1), 12, 100,
         {12, QDate(2024, 3, 1), QDate(2024, 3, 1), Currency::fromWhole(1200)}},
        {"an older trade keeps the price but the value follows the shares",
         {10, QDate(2024, 1, 31), QDate(2024, 1, 31), {}}, QDate(2023, 6, 1), 8, 150,
         {10, QDate(2024, 1, 31), QDate(2024, 1, 31), Currency::fromWhole(1500)}},
        {"a holding without a price takes the trade's, whatever its date",
         {0, QDate(2024, 1, 31), QDate(2024, 1, 31), {}}, QDate(2023, 6, 1), 8, 10,
         {8, QDate(2023, 6, 1), QDate(2024, 1, 31), Currency::fromWhole(80)}},
        {"empty dates are earlier than any trade",
         {5, QDate(), QDate(), {}}, QDate(2020, 1, 2), 6, 10,
         {6, QDate(2020, 1, 2), QDate(2020, 1, 2), Currency::fromWhole(60)}},
        {"a trade on the price date keeps it",
         {5, QDate(2024, 1, 31), QDate(2023, 1, 31), {}}, QDate(2024, 1, 31), 6, 10,
         {5, QDate(2024, 1, 31), QDate(2024, 1, 31), Currency::fromWhole(50)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ApplyDeposit changes its argument in place, so each case works on a copy.
        products::StockValues v = c.before;
        products::ApplyDeposit(v, c.trade, c.pps, c.shares);
        EXPECT_DOUBLE_EQ(v.CurrentPrice, c.after.CurrentPrice);
        EXPECT_EQ(v.CPAsOf, c.after.CPAsOf);
        EXPECT_EQ(v.AsOf, c.after.AsOf);
        EXPECT_EQ(v.CurrentValue, c.after.CurrentValue);
    }
}

TEST(StockRules, DistributionsReinvestedOrNotAndTheBalanceAfterEach)
{
    // 100 shares bought at 10; then a dividend of 0.50 a share reinvested at 10 (5 shares), a
    // capital gain of 1.00 paid out, and a purchase on the capital gain's date.
    producttest::ProductData d;
    addTx(d, QDate(2024, 1, 10), 100);
    // These fields are carried through the whole test. Each step starts from what the one before
    // left, so the order of the steps matters.
    products::StockValues v{10, QDate(2024, 1, 10), QDate(2024, 1, 10), Currency::fromWhole(1000)};

    // The eve's total decides how many shares earn the distribution: 100 here, which gives 0.5 *
    // 100 / 10 = 5 new shares.
    const double onEve = products::StockShareTotal(d.db(), Holding, QDate(2024, 6, 30));
    const double dividendShares = products::DistributionShares(0.5, onEve, 10);
    EXPECT_DOUBLE_EQ(dividendShares, 5);
    addTx(d, QDate(2024, 6, 30), dividendShares, true, true, false);
    // The total is read again after the reinvested row is stored, because the value needs the new
    // shares: 105 * 10 = 1050. Read before, it would have stayed at 1000.
    products::ApplyDistribution(v, QDate(2024, 6, 30), products::StockShareTotal(d.db(), Holding));
    EXPECT_EQ(v.CurrentValue, Currency::fromWhole(1050));
    EXPECT_EQ(v.AsOf, QDate(2024, 6, 30));

    addTx(d, QDate(2024, 12, 15), 20); // bought on the day: not held on the eve
    const double eve = products::StockShareTotal(d.db(), Holding, QDate(2024, 12, 15));
    EXPECT_DOUBLE_EQ(eve, 105);
    // The row does hold 1.0 * 105 / 10 = 10.5 shares, but with neither reinvestment flag the total
    // passes over them.
    addTx(d, QDate(2024, 12, 15), products::DistributionShares(1.0, eve, 10), true, false, false);
    // The total is now 100 + 5 + 20 = 125, worth 1250 at 10. The purchase was never applied to the
    // fields by itself; its shares reach the value through this total.
    products::ApplyDistribution(v, QDate(2024, 12, 15), products::StockShareTotal(d.db(), Holding));
    EXPECT_EQ(v.CurrentValue, Currency::fromWhole(1250)) << "the paid-out gain adds no shares";

    // A distribution at a price of 0 buys nothing and changes nothing.
    addTx(d, QDate(2025, 1, 5), products::DistributionShares(1.0, 125, 0), true, true, false);
    // The date passed is deliberately older than the value date, unlike that of the row just
    // stored. The value is still worked out, and only the date holds its ground.
    products::ApplyDistribution(v, QDate(2024, 1, 1), products::StockShareTotal(d.db(), Holding));
    EXPECT_EQ(v.CurrentValue, Currency::fromWhole(1250));
    EXPECT_EQ(v.AsOf, QDate(2024, 12, 15)) << "an older distribution leaves the value date";
}

TEST(StockRules, TheSaveMatrix)
{
    producttest::ProductData d;
    // Another person's holding with the key N-1 / 922908363 / 0040.
    d.addProduct(QStringLiteral("STOCK"), 8, 0, 1, {{"Number", "N-1"}, {"CUSIP", "922908363"}, {"FundCode", "0040"}});
    // The holding being edited.
    d.addProduct(QStringLiteral("STOCK"), 7, 0, 1, {{"Number", "OWN"}, {"CUSIP", "111111111"}, {"FundCode", "1"}});
    // Equal in all three parts to client 8's row. The other keys vary from it: fresh in the number
    // alone, noFund by an empty fund code.
    const HoldingKey taken{"N-1", "922908363", "0040"};
    const HoldingKey fresh{"N-2", "922908363", "0040"};
    const HoldingKey own{"OWN", "111111111", "1"};
    const HoldingKey noFund{"N-1", "922908363", ""};
    struct Case
    {
        const char *name;
        bool isNew, keyChanged;
        HoldingKey key;
        const char *symbol;
        StockSaveOutcome outcome;
        // Three answers are possible: true, false, or empty when the decision says nothing about
        // the field. Comparing the optionals keeps false and empty apart.
        std::optional<bool> mutualFund;
        // In these cases clearVyk comes only with a new holding that has a symbol but no fund
        // code. The history is carried only for an open holding whose changed key is accepted and
        // has a fund code.
        bool clearVyk, carry;
    } cases[] = {
        {"new, no number", true, false, {"", "922908363", "0040"}, "", StockSaveOutcome::NeedsNumber, {}, false, false},
        {"new, fund known, free", true, false, fresh, "", StockSaveOutcome::Accept, true, false, false},
        {"new, fund known, duplicate", true, false, taken, "", StockSaveOutcome::Duplicate, {}, false, false},
        {"new, no fund, a symbol", true, false, noFund, "VFIAX", StockSaveOutcome::Accept, false, true, false},
        {"new, no fund, no symbol", true, false, noFund, "", StockSaveOutcome::Accept, {}, false, false},
        {"open, key unchanged (a duplicate is not looked for)", false, false, taken, "", StockSaveOutcome::Accept, {},
         false, false},
        {"open, key changed, free", false, true, fresh, "", StockSaveOutcome::Accept, {}, false, true},
        {"open, key changed, duplicate", false, true, taken, "", StockSaveOutcome::Duplicate, {}, false, false},
        {"open, key changed back to its own", false, true, own, "", StockSaveOutcome::Accept, {}, false, true},
        {"open, key changed, no fund", false, true, noFund, "", StockSaveOutcome::Accept, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Holding is passed as the row being saved, so its own stored key is not taken for a
        // duplicate of itself.
        const products::StockSaveDecision r =
            products::CheckStockSave(d.db(), c.isNew, c.keyChanged, c.key, QString::fromLatin1(c.symbol), Holding);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.MutualFund, c.mutualFund);
        EXPECT_EQ(r.ClearVyk, c.clearVyk);
        EXPECT_EQ(r.CarryHistory, c.carry);
    }
}

TEST(StockRules, ARenumberCarriesOnlyThisHoldingsStockHistory)
{
    producttest::ProductData d;
    // Everything but the file type, client, number and day is the same in all rows, so only those
    // can decide which rows move. File type 3 is that of the stock holding.
    auto hist = [&](int fileType, int client, const char *number, int day) {
        d.addRow(QStringLiteral("PRBALHST"), {{"FileType", fileType}, {"Number", number}, {"CUSIP", "922908363"},
                                              {"FundCode", "0040"}, {"YearNo", 2024}, {"MonthNo", 1}, {"DayNo", day},
                                              {"ClientID", client}, {"DependentID", 0}, {"SequenceNo", 1}});
    };
    hist(3, 7, "OLD", 1);
    hist(3, 7, "OLD", 2);
    hist(4, 7, "OLD", 1);   // a variable annuity under the same number
    hist(3, 8, "OTHER", 1); // another person's holding
    // The result is the number of rows changed: the two days of client 7's stock.
    const qint64 moved = products::CarryBalanceHistory(d.db(), Holding, {"OLD", "922908363", "0040"},
                                                       {"NEW", "922908363", "0040"});
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(d.db().scalar("SELECT COUNT(*) FROM PRBALHST WHERE Number = 'NEW' AND FileType = 3").toInt(), 2);
    // The row left under the old number is the annuity's, which shares number, client and sequence
    // and differs in file type.
    EXPECT_EQ(d.db().scalar("SELECT COUNT(*) FROM PRBALHST WHERE Number = 'OLD'").toInt(), 1);
    EXPECT_EQ(d.db().scalar("SELECT COUNT(*) FROM PRBALHST WHERE Number = 'OTHER'").toInt(), 1);
}

TEST(BalanceHistoryRules, DatesAndTheCalculatedBalance)
{
    EXPECT_EQ(products::BalanceDate(2024, 2, 29), QDate(2024, 2, 29));
    // Only the first element names its type, and the braces after it take that type over. The
    // dates fail in turn for a leap day in a common year, months 13 and 0, a 31st of April, and
    // year 0, which QDate does not have.
    for (auto [y, m, dd] : {std::tuple{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 10}, {2024, 4, 31}, {0, 1, 1}}) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(dd).toStdString());
        EXPECT_FALSE(products::BalanceDate(y, m, dd).isValid());
    }
    EXPECT_EQ(products::BalanceFromUnits(100, 12.5), Currency::fromWhole(1250));
    EXPECT_EQ(products::BalanceFromUnits(0, 12.5), Currency());
    // The product overflows a double to infinity, which cannot be turned into money.
    EXPECT_EQ(products::BalanceFromUnits(1e300, 1e300), Currency()) << "no amount of money: 0";
    EXPECT_EQ(products::BalanceHistoryCaption(3, "N-1", "922908363", "0040"), "Balance History - N-1/922908363/0040");
    // Empty parts also drop their slashes, so the caption does not end in "//".
    EXPECT_EQ(products::BalanceHistoryCaption(4, "VA-1", "", ""), "Balance History - VA-1");
}
