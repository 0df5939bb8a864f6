// Global updates across clients: a rate for the annuities of a company and product type, a price
// for its holdings with their values following, a dividend or capital gain posted into each
// holding, the investment class of a company's products, and unit values of one fund; runs that
// are cancelled or fail leave every product whole; and the ways in from the main window.

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "products/core/globalupdate.h"
#include "products/fmglobalupdate.h"
#include "products/fmglobalupdatecfq.h"
#include "products/fmglobalupdateviewdata.h"
#include "products/fmiclassupdate.h"
#include "products/tests/productdata.h"
#include "products/valueedit.h"
#include "shell/core/fmprogress.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

using products::DistributionType;
using products::GlobalRunResult;
using products::GlobalTarget;

// Fills a test database with holdings, transactions and contracts, starts an update by calling the
// products functions directly or by pressing a dialog's buttons, and reads the tables back with
// SQL. The GlobalUpdate fixture owns the database, and its helpers write rows with defaults that a
// test overrides column by column; GlobalUpdateWindow adds a dialog over the same data. Failures
// are provoked by temporary triggers that refuse one client's row, and cancels by a progress
// callback or the progress window. Message boxes are answered by a scripted service, which has to
// exist before the button that raises them is pressed. Most amounts rest on the default price of
// 10.0 and on PriceDate.
const QDate PriceDate(2026, 3, 10);
// Only the rate and price updates take a time, and it shows up in their history rows.
// Distributions and unit values are given a date alone.
const QTime At(9, 30, 0);
// The default company and type written by holding(), so a run aimed at Acme reaches each holding
// whose test did not override one of the two.
const GlobalTarget Acme{"Acme Funds", "Mutual Fund"};

// Each test gets a fresh fixture, so client numbers can start at 1 again. The helpers assume one
// holding per client: the client number alone identifies it in the queries.
class GlobalUpdate : public ::testing::Test
{
protected:
    // A holding of Acme's mutual funds for client `c` (its own person), with the given columns.
    void holding(int c, const QVariantMap &more = {})
    {
        // The defaults make a holding that each kind of update can reach: a price above zero,
        // active status, and "0" in both option columns, which means dividends and capital gains
        // are reinvested. A test then spells out only the column that matters to it.
        QVariantMap row{{"Company", Acme.Company}, {"ProductType", Acme.ProductType}, {"CurrentPrice", 10.0},
                        {"Status", "A"},           {"DDO", "0"},                      {"CGDO", "0"}};
        // insert() replaces the value of a key that is already there, so an entry in `more` wins
        // over the default; a key without a default is simply added.
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        data.addProduct("STOCK", c, 0, 1, row);
    }
    void deposit(int c, const QDate &date, double shares, const QVariantMap &more = {})
    {
        // Client, dependent 0 and sequence 1 are the same three values holding() hands to
        // addProduct, which ties the transaction to that client's holding. Change them in one
        // helper only and the holdings would appear to have no transactions.
        QVariantMap row{{"ClientID", c}, {"DependentID", 0}, {"SequenceNo", 1}, {"DepositDate", date}, {"Shares", shares}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        // Declared, RID, RICG and TxType are not set here. A plain deposit therefore counts as
        // ordinary shares, and a test can find the row posted by a run through its TxType.
        data.addRow("SDEPOSIT", row);
    }
    QVariant value(const QString &sql) { return data.db().scalar(sql); }
    // Reads one column of the client's only holding. The column name goes into the SQL text as it
    // is, so it must be a literal from the test and not a value.
    QVariant stock(int c, const char *column)
    {
        return value(QStringLiteral("SELECT %1 FROM STOCK WHERE ClientID = %2").arg(QLatin1String(column)).arg(c));
    }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    // Every column of every holding and transaction, to compare before and after a run.
    QString snapshot()
    {
        QStringList out;
        for (const char *sql : {"SELECT * FROM STOCK ORDER BY ClientID", "SELECT * FROM SDEPOSIT ORDER BY ClientID, UniqueID",
                                "SELECT * FROM ANNUITY ORDER BY ClientID", "SELECT * FROM SPHIST", "SELECT * FROM ARHIST",
                                "SELECT * FROM VANNSA ORDER BY Number"}) {
            db::Query q(data.db(), QString::fromLatin1(sql));
            q.open();
            for (q.first(); !q.eof(); q.next())
                for (int i = 0; i < q.fieldCount(); ++i)
                    out << q.field(i).asString();
        }
        return out.join(QLatin1Char('|'));
    }

    // Five days after PriceDate, so the dates passed to the updates can be told apart from the
    // current day. Declared ahead of `data`, it is constructed before the database and destroyed
    // after it.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
};

// ---- distributions ---------------------------------------------------------------------------

struct DistributionCase
{
    const char *name;
    DistributionType type;
    double perShare;
    const char *option; // DDO or CGDO of the holding
    // Kept as text because it is compared with the currency's own toString(), so the amount has to
    // match exactly and not just within floating-point tolerance.
    const char *amount;
    double shares;
    QVariant costBasis;
    const char *txType;
    const char *description;
    // Set for a reinvested dividend and a reinvested capital gain respectively. Both stay false
    // for a payout, and that is how later share counts recognise a distribution that bought
    // nothing.
    bool rid, ricg;
};

// Each case works from 100 earning shares at 0.5 each, which gives 50; at a price of 10 that buys
// 5 shares. A negative rate takes 5 shares away under another transaction type, and a payout
// records the 50 with no shares and no cost basis.
TEST_F(GlobalUpdate, DistributionsPostTheRowTheHoldingsOptionAndTheAmountsSignAskFor)
{
    const DistributionCase cases[] = {
        {"reinvested dividend", DistributionType::Dividend, 0.5, "0", "50", 5, 50.0, "064", "Global Update Dividend", true, false},
        {"negative dividend", DistributionType::Dividend, -0.5, "0", "-50", -5, -50.0, "065", "Global Update Dividend", true, false},
        {"dividend paid out", DistributionType::Dividend, 0.5, "1", "50", 0, QVariant(), "098",
         "Global Update Dividend not reinvested", false, false},
        {"reinvested capital gain", DistributionType::CapitalGain, 0.5, "0", "50", 5, 50.0, "069", "Global Update Capital Gain",
         false, true},
        {"negative capital gain", DistributionType::CapitalGain, -0.5, "0", "-50", -5, -50.0, "068",
         "Global Update Capital Gain", false, true},
        {"capital gain paid out", DistributionType::CapitalGain, 0.5, "1", "50", 0, QVariant(), "098",
         "Global Update CG not reinvested", false, false},
    };
    int c = 0;
    for (const DistributionCase &k : cases) {
        SCOPED_TRACE(k.name);
        ++c;
        const bool gain = k.type == DistributionType::CapitalGain;
        // All cases share one database, so each gets a company of its own; otherwise a later run
        // would also post into the holdings of the earlier cases and Updated would not be 1. Only
        // the option for the distribution under test is overridden, the other keeps its default
        // "0".
        holding(c, {{gain ? "CGDO" : "DDO", k.option}, {"Company", QStringLiteral("Case %1").arg(c)}});
        // 100 shares bought before the distribution date, 50 after it: only the 100 earn.
        deposit(c, PriceDate.addDays(-30), 100, {{"TxType", "001"}});
        deposit(c, PriceDate.addDays(5), 50, {{"TxType", "001"}});
        const GlobalRunResult r = products::PostDistributions(data.db(), {QStringLiteral("Case %1").arg(c), Acme.ProductType},
                                                              k.type, k.perShare, PriceDate);
        EXPECT_EQ(r.Updated, 1);
        EXPECT_EQ(r.Failed, 0);
        db::Query q(data.db(), QStringLiteral("SELECT * FROM SDEPOSIT WHERE ClientID = %1 AND DepositDate = '2026-03-10'").arg(c));
        q.open();
        // Has to be an ASSERT: without exactly one posted row the field checks below would read
        // nothing or the wrong row. The two deposits lie 30 days before and 5 days after the date,
        // so the query cannot pick them up.
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.field("InitialContribution").asCurrency().toString(), k.amount);
        EXPECT_DOUBLE_EQ(q.field("Shares").asFloat(), k.shares);
        EXPECT_DOUBLE_EQ(q.field("InitialSharePrice").asFloat(), 10.0);
        EXPECT_EQ(q.field("CostBasis").isNull(), k.costBasis.isNull());
        if (!k.costBasis.isNull()) {
            EXPECT_DOUBLE_EQ(q.field("CostBasis").asFloat(), k.costBasis.toDouble());
        }
        EXPECT_EQ(q.field("TxType").asString(), k.txType);
        EXPECT_EQ(q.field("Description").asString(), k.description);
        EXPECT_TRUE(q.field("Declared").asBoolean());
        EXPECT_EQ(q.field("RID").asBoolean(), k.rid);
        EXPECT_EQ(q.field("RICG").asBoolean(), k.ricg);
        // The rate per share is stored in one of two columns according to the distribution type,
        // and the other column must read as zero.
        EXPECT_DOUBLE_EQ(q.field("DividendAmt").asFloat(), gain ? 0.0 : k.perShare);
        EXPECT_DOUBLE_EQ(q.field("DividendCGAmt").asFloat(), gain ? k.perShare : 0.0);
        // The value follows the share total at the holding's price: a paid-out distribution bought
        // nothing.
        EXPECT_DOUBLE_EQ(stock(c, "CurrentValue").toDouble(), (150 + k.shares) * 10);
    }
}

// At 1.0 per share the posted amount equals the number of shares that earned: 100 + 20 from the
// day itself + 4 reinvested = 124. Counting the 8 of the payout would give 132, and leaving out
// the day's own purchase would give 104.
TEST_F(GlobalUpdate, DistributionSharesCountTheDaysOwnTransactionsAndNoPaidOutDistribution)
{
    holding(1);
    deposit(1, PriceDate.addDays(-30), 100);
    deposit(1, PriceDate, 20);
    // An earlier distribution paid out in cash holds no shares of the holding.
    deposit(1, PriceDate.addDays(-10), 8, {{"Declared", true}, {"RID", false}, {"RICG", false}});
    // One reinvested does.
    deposit(1, PriceDate.addDays(-9), 4, {{"Declared", true}, {"RID", true}});
    products::PostDistributions(data.db(), Acme, DistributionType::Dividend, 1.0, PriceDate);
    // The deposits carry no TxType, so '064' singles out the row the run has just posted.
    EXPECT_EQ(value("SELECT InitialContribution FROM SDEPOSIT WHERE TxType = '064'").toDouble(), 124.0);
}

// Each holding from 2 to 7 breaks one condition and meets the others, so a condition that stops
// being checked shows up as an extra posting. Holding 5 is left out of the deposit loop on
// purpose, and holding 7 gets its own deposit one day after the distribution date.
TEST_F(GlobalUpdate, DistributionsSkipHoldingsWithoutAPriceKeptByTheImportOrWithoutTransactions)
{
    holding(1);                              // posted
    holding(2, {{"CurrentPrice", 0.0}});     // no price
    holding(3, {{"CurrentPrice", -1.0}});    // no price either
    holding(4, {{"IsVyk", true}});           // kept by the fund-data import
    holding(5);                              // no transactions
    holding(6, {{"Company", "acme funds"}}); // another company: the names match exactly
    holding(7);                              // transactions after the date only: nothing to pay
    for (int c : {1, 2, 3, 4, 6})
        deposit(c, PriceDate.addDays(-1), 10);
    deposit(7, PriceDate.addDays(1), 10);
    const GlobalRunResult r = products::PostDistributions(data.db(), Acme, DistributionType::Dividend, 1.0, PriceDate);
    EXPECT_EQ(r.Updated, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT WHERE DepositDate = '2026-03-10'"), 1);
    // count() returns a client number here, not a number of rows. The check means something only
    // because the line above has established that there is a single row: it must belong to client
    // 1.
    EXPECT_EQ(count("SELECT ClientID FROM SDEPOSIT WHERE DepositDate = '2026-03-10'"), 1);
    EXPECT_TRUE(count("SELECT COUNT(*) FROM SPHIST") == 0) << "distributions write no history";
}

// Distributions are undone holding by holding: an error in one is reported and counted, and the
// run goes on. A price run behaves differently, as one database error there ends the run and takes
// back all of it.
TEST_F(GlobalUpdate, AHoldingThatFailsIsLeftWholeAndTheOthersArePosted)
{
    for (int c = 1; c <= 3; ++c) {
        holding(c);
        deposit(c, PriceDate.addDays(-1), 10);
    }
    // The engine refuses the value of holding 2 after its distribution row went in.
    data.db().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF CurrentValue ON STOCK WHEN NEW.ClientID = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'holding 2 is locked'); END");
    QList<int> failed;
    QString message;
    // The empty argument is the progress callback, which this run does without. The last one is
    // called once for each holding that fails, with its key and the database error.
    const GlobalRunResult r = products::PostDistributions(
        data.db(), Acme, DistributionType::Dividend, 1.0, PriceDate, {},
        [&](const products::ProductKey &key, const db::Error &e) {
            failed << key.ClientID;
            message = e.message();
        });
    EXPECT_EQ(r.Updated, 2);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(failed, QList<int>{2});
    EXPECT_TRUE(message.contains("holding 2 is locked"));
    // Holding 2 keeps only its original deposit. Holdings 1 and 3 have two rows each, the deposit
    // and the posted dividend, which makes the 4 below.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT WHERE ClientID = 2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT WHERE ClientID IN (1, 3)"), 4);
}

// ---- rates and prices ------------------------------------------------------------------------

TEST_F(GlobalUpdate, APriceSetsThePriceAndItsDateAndTheValueOfTheShareTotal)
{
    holding(1, {{"CurrentValue", 77.0}});
    deposit(1, PriceDate.addDays(-20), 6);
    deposit(1, PriceDate.addDays(20), 4); // every transaction counts for the value, whatever its date
    deposit(1, PriceDate.addDays(-5), 3, {{"Declared", true}}); // but a distribution paid out holds no shares
    holding(2, {{"CurrentValue", 77.0}}); // without transactions: its value stays
    holding(3, {{"ProductType", "Stock"}, {"CurrentValue", 5.0}});
    deposit(3, PriceDate, 1);
    const GlobalRunResult r = products::UpdateStockPrices(data.db(), Acme, 12.5, PriceDate, At);
    EXPECT_EQ(r.Updated, 2);
    EXPECT_DOUBLE_EQ(stock(1, "CurrentPrice").toDouble(), 12.5);
    EXPECT_EQ(stock(1, "CPAsOf").toString(), "2026-03-10");
    EXPECT_DOUBLE_EQ(stock(1, "CurrentValue").toDouble(), 125.0);
    EXPECT_EQ(stock(1, "AsOf").toString(), "2026-03-10");
    EXPECT_DOUBLE_EQ(stock(2, "CurrentPrice").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(stock(2, "CurrentValue").toDouble(), 77.0);
    EXPECT_DOUBLE_EQ(stock(3, "CurrentPrice").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(stock(3, "CurrentValue").toDouble(), 5.0);
    // In SQLite joining text with a null gives null, so this comparison also shows that none of
    // the columns is null: StockName is stored as an empty string, seen here as the empty
    // brackets.
    EXPECT_EQ(value("SELECT PriceChangeDate || ' ' || PriceChangeTime || ' ' || ProductType || ' [' || StockName || '] ' || "
                    "Company || ' ' || Price FROM SPHIST")
                  .toString().toStdString(),
              "2026-03-10 09:30:00 Mutual Fund [] Acme Funds 12.5");
}

// The price and its date are always set, but AsOf moves only forward. With an update dated the
// 10th, holding 1 stays at the 12th while holdings 2 and 3 go to the 10th; the dividend dated the
// 11th then moves holding 2 on and leaves holding 1 alone.
TEST_F(GlobalUpdate, TheValueDateNeverMovesBack)
{
    holding(1, {{"AsOf", QDate(2026, 3, 12)}});
    holding(2, {{"AsOf", QDate(2026, 3, 1)}});
    holding(3); // none yet: any date is later
    // The deposits are needed for both steps: a price run leaves the value of a holding without
    // transactions as it is, and a distribution skips such a holding. They are dated well before
    // either update so that their shares earn.
    for (int c = 1; c <= 3; ++c)
        deposit(c, QDate(2025, 1, 1), 1);
    products::UpdateStockPrices(data.db(), Acme, 11, PriceDate, At);
    EXPECT_EQ(stock(1, "AsOf").toString(), "2026-03-12");
    EXPECT_EQ(stock(2, "AsOf").toString(), "2026-03-10");
    EXPECT_EQ(stock(3, "AsOf").toString(), "2026-03-10");
    // A distribution dated earlier than the value date leaves it too.
    products::PostDistributions(data.db(), Acme, DistributionType::Dividend, 1, QDate(2026, 3, 11));
    EXPECT_EQ(stock(1, "AsOf").toString(), "2026-03-12");
    EXPECT_EQ(stock(2, "AsOf").toString(), "2026-03-11");
}

// The history records the rate that was entered, not the annuities it reached, so the run for
// "Nobody" updates 0 products and still adds a row. Both runs use the same product type, date and
// time, which would make the two rows collide if the time were not moved on by one second.
TEST_F(GlobalUpdate, ARateUpdateWritesItsHistoryRowAlsoWhenNoAnnuityMatches)
{
    data.addProduct("ANNUITY", 1, 0, 1, {{"Company", "Zenith"}, {"ProductType", "Fixed"}, {"CurrentRate", 3.0}});
    data.addProduct("ANNUITY", 2, 0, 1, {{"Company", "Zenith"}, {"ProductType", "Indexed"}, {"CurrentRate", 3.0}});
    GlobalRunResult r = products::UpdateAnnuityRates(data.db(), {"Zenith", "Fixed"}, 4.25, PriceDate, At);
    EXPECT_EQ(r.Updated, 1);
    EXPECT_DOUBLE_EQ(value("SELECT CurrentRate FROM ANNUITY WHERE ClientID = 1").toDouble(), 4.25);
    EXPECT_DOUBLE_EQ(value("SELECT CurrentRate FROM ANNUITY WHERE ClientID = 2").toDouble(), 3.0);
    r = products::UpdateAnnuityRates(data.db(), {"Nobody", "Fixed"}, 5, PriceDate, At);
    EXPECT_EQ(r.Updated, 0);
    // Both rows of the same product type within one second are kept: the second takes the next one.
    EXPECT_EQ(value("SELECT group_concat(PriceChangeTime || ' ' || Company || ' ' || Rate, ', ') FROM "
                    "(SELECT * FROM ARHIST ORDER BY PriceChangeTime)")
                  .toString().toStdString(),
              "09:30:00 Zenith 4.25, 09:30:01 Nobody 5.0");
}

// Covers the two ways a whole run is taken back: the callback asks for it, which returns a result
// with Cancelled set and Updated at 0, or the database refuses a row, which throws.
TEST_F(GlobalUpdate, ACancelledOrFailedRunLeavesEveryProductAsItWas)
{
    for (int c = 1; c <= 5; ++c) {
        holding(c, {{"CurrentValue", 1.0}});
        deposit(c, PriceDate.addDays(-1), 10);
        // The annuities carry the same company and type as the holdings, so the rate run also has
        // five products to work through and does not end before the callback can stop it.
        data.addProduct("ANNUITY", c, 0, 1, {{"Company", Acme.Company}, {"ProductType", Acme.ProductType}});
    }
    const QString before = snapshot();
    // The callback returns true to go on and false to cancel. With n = 3 it agrees at 1 and 2 done
    // and refuses at 3, when part of the five products has been handled and there is something to
    // undo. `n` is captured by value because the returned function outlives this call.
    auto stopAfter = [](qint64 n) { return [n](qint64 done, qint64) { return done < n; }; };
    struct Run
    {
        const char *name;
        std::function<GlobalRunResult(const products::RunProgress &)> run;
    };
    const Run runs[] = {
        {"rates", [&](auto &p) { return products::UpdateAnnuityRates(data.db(), Acme, 9, PriceDate, At, p); }},
        {"prices", [&](auto &p) { return products::UpdateStockPrices(data.db(), Acme, 9, PriceDate, At, p); }},
        {"dividends",
         [&](auto &p) { return products::PostDistributions(data.db(), Acme, DistributionType::Dividend, 1, PriceDate, p); }},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        const GlobalRunResult r = run.run(stopAfter(3));
        EXPECT_TRUE(r.Cancelled);
        EXPECT_EQ(r.Updated, 0);
        EXPECT_EQ(snapshot(), before);
        // A transaction left open would let the next run in the loop start inside it, and the
        // snapshot alone would not show that, since the same connection sees its own uncommitted
        // state.
        EXPECT_FALSE(data.db().inTransaction());
    }
    // A database error ends a price run the same way: no holding keeps its new price beside its
    // old value, and no history row tells of a price that was not set.
    data.db().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON STOCK WHEN NEW.ClientID = 4 "
                      "BEGIN SELECT RAISE(ABORT, 'holding 4 is locked'); END");
    EXPECT_THROW(products::UpdateStockPrices(data.db(), Acme, 9, PriceDate, At), db::Error);
    EXPECT_EQ(snapshot(), before);
}

// ---- investment classes and unit values -------------------------------------------------------

TEST_F(GlobalUpdate, AnInvestmentClassIsSetByCompanyAndTypeAndOnSubAccountsByTypeAlone)
{
    data.addProduct("ANNUITY", 1, 0, 1, {{"Company", "Zenith"}, {"ProductType", "Fixed"}});
    data.addProduct("ANNUITY", 2, 0, 1, {{"Company", "Other"}, {"ProductType", "Fixed"}});
    data.addProduct("STOCK", 1, 0, 1, {{"Company", "Zenith"}, {"ProductType", "Fixed"}});
    data.addRow("VANNSA", {{"Number", "V1"}, {"CUSIP", "A"}, {"FundCode", "1"}, {"ProductType", "Fixed"}});
    data.addRow("VANNSA", {{"Number", "V2"}, {"CUSIP", "A"}, {"FundCode", "1"}, {"ProductType", "Growth"}});
    EXPECT_EQ(products::UpdateInvestmentClass(data.db(), products::ClassCategory::Annuity, "Income", {"Zenith", "Fixed"}), 1);
    // Without IFNULL the joined text of an unset row would be null and group_concat would drop it;
    // the '-' keeps the row visible as untouched.
    EXPECT_EQ(value("SELECT group_concat(ClientID || IFNULL(IClass, '-')) FROM ANNUITY").toString(), "1Income,2-");
    EXPECT_TRUE(stock(1, "IClass").isNull());
    EXPECT_EQ(products::UpdateInvestmentClass(data.db(), products::ClassCategory::VariableAnnuity, "Bonds",
                                              {"Anyone", "Fixed"}),
              1);
    EXPECT_EQ(value("SELECT group_concat(Number || IFNULL(IClass, '-')) FROM VANNSA").toString(), "V1Bonds,V2-");
}

// Goes through three categories, each with its own test of which rows qualify. For stocks,
// holdings 1 and 2 match while 3 is kept by the import, 4 is inactive and 5 belongs to another
// fund; holding 1 ends at 4 * 2.5 = 10.
TEST_F(GlobalUpdate, UnitValuesReachActiveHoldingsAndSubAccountsOfTheFund)
{
    // Stocks: by CUSIP and fund number, whatever the case the import wrote them in.
    holding(1, {{"CUSIP", "ABC123456"}, {"FundCode", "77"}, {"QSymbol", "ABCX"}, {"CurrentValue", 1.0}});
    deposit(1, QDate(2025, 1, 1), 4);
    holding(2, {{"CUSIP", "abc123456"}, {"FundCode", "77"}});
    holding(3, {{"CUSIP", "ABC123456"}, {"FundCode", "77"}, {"IsVyk", true}});
    holding(4, {{"CUSIP", "ABC123456"}, {"FundCode", "77"}, {"Status", "I"}});
    holding(5, {{"CUSIP", "ABC123456"}, {"FundCode", "78"}});
    // The leading false selects by CUSIP and fund number, which then have to match together. With
    // true, only the symbol in the last place is used.
    products::FundSelection byCusip{false, "ABC123456", "77", {}};
    GlobalRunResult r = products::UpdateUnitValues(data.db(), products::FundCategory::Stock, byCusip, 2.5, PriceDate);
    EXPECT_EQ(r.Updated, 2);
    EXPECT_EQ(value("SELECT group_concat(ClientID || ':' || CurrentPrice) FROM STOCK").toString(), "1:2.5,2:2.5,3:10.0,4:10.0,5:10.0");
    EXPECT_DOUBLE_EQ(stock(1, "CurrentValue").toDouble(), 10.0);
    EXPECT_EQ(stock(1, "CPAsOf").toString(), "2026-03-10");

    // Variable annuities: the contract must be active and not kept by the import; a sub-account
    // holding units is worth them at the new value, one without keeps its value.
    data.addProduct("VANN", 1, 0, 1, {{"Number", "VA1"}, {"Status", "A"}});
    data.addProduct("VANN", 2, 0, 1, {{"Number", "VA2"}, {"Status", "A"}, {"IsVyk", true}});
    data.addProduct("VANN", 3, 0, 1, {{"Number", "VA3"}, {"Status", "A"}});
    data.addProduct("VANN", 4, 0, 1, {{"Number", "VA4"}, {"Status", "I"}});
    // Writes a sub-account with values the updates never set, a unit value of 1.0 and a value of
    // 9.0, so an untouched row is recognisable. 9.0 deliberately differs from units times unit
    // value: a row recalculated by mistake would not stay at 9.
    auto sa = [&](const char *table, const char *number, double units, const QVariantMap &more = {}) {
        QVariantMap row{{"Number", number}, {"CUSIP", "FND000001"}, {"FundCode", "5"}, {"UnitBalance", units},
                        {"UnitValue", 1.0},  {"CurrentValue", 9.0},     {"AsOf", QDate(2026, 3, 1)}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        data.addRow(table, row);
    };
    sa("VANNSA", "VA1", 8, {{"QSymbol", "FNDX"}});
    sa("VANNSA", "VA2", 8);
    sa("VANNSA", "VA3", 0);
    sa("VANNSA", "VA4", 8);
    sa("VANNSA", "VA9", 8); // no contract
    // This first run moves VA1's AsOf from the 1st to the 10th of March and sets its value to 8 *
    // 1.25 = 10. The next run, dated in February, builds on that state, so the order of the two
    // matters.
    r = products::UpdateUnitValues(data.db(), products::FundCategory::VariableAnnuity, {true, {}, {}, "FNDX"}, 1.25, PriceDate);
    EXPECT_EQ(r.Updated, 1) << "by symbol only VA1 carries it";
    r = products::UpdateUnitValues(data.db(), products::FundCategory::VariableAnnuity, {false, "FND000001", "5", {}}, 1.5,
                                   QDate(2026, 2, 1));
    EXPECT_EQ(r.Updated, 2);
    // VA1 ends at 8 * 1.5 = 12. Its UVAsOf follows the February date of the second run, while AsOf
    // stays at March 10 because the value date does not go back. VA3 has no units, so it takes the
    // unit value and its date but keeps value and AsOf.
    EXPECT_EQ(value("SELECT group_concat(Number || ':' || UnitValue || ':' || CurrentValue || ':' || IFNULL(UVAsOf, '') || ':' "
                    "|| AsOf, ' ') FROM (SELECT * FROM VANNSA ORDER BY Number)")
                  .toString().toStdString(),
              "VA1:1.5:12:2026-02-01:2026-03-10 VA2:1.0:9::2026-03-01 VA3:1.5:9:2026-02-01:2026-03-01 "
              "VA4:1.0:9::2026-03-01 VA9:1.0:9::2026-03-01");

    // Variable life: the contract's status alone counts.
    data.addProduct("VLIFE", 1, 0, 1, {{"Number", "VL1"}, {"Status", "A"}});
    sa("VLIFESA", "VL1", 2);
    // byCusip still names the stock fund, which VL1 does not hold, so nothing may be updated. The
    // second call names the right fund and gives 2 * 3 = 6.
    r = products::UpdateUnitValues(data.db(), products::FundCategory::VariableLife, byCusip, 3, PriceDate);
    EXPECT_EQ(r.Updated, 0);
    r = products::UpdateUnitValues(data.db(), products::FundCategory::VariableLife, {false, "FND000001", "5", {}}, 3, PriceDate);
    EXPECT_EQ(r.Updated, 1);
    EXPECT_DOUBLE_EQ(value("SELECT CurrentValue FROM VLIFESA").toDouble(), 6.0);
}

// Unit values are written row by row: the refused holding is counted and keeps 10.0, and the run
// goes on to holding 3. The same kind of trigger makes UpdateStockPrices throw and undo
// everything.
TEST_F(GlobalUpdate, AUnitValueThatCannotBeWrittenCountsAsFailedAndTheOthersAreWritten)
{
    for (int c = 1; c <= 3; ++c)
        holding(c, {{"CUSIP", "ABC123456"}, {"FundCode", "77"}});
    data.db().execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON STOCK WHEN NEW.ClientID = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const GlobalRunResult r = products::UpdateUnitValues(data.db(), products::FundCategory::Stock,
                                                         {false, "ABC123456", "77", {}}, 4, PriceDate);
    EXPECT_EQ(r.Updated, 2);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(products::RunSummaryText(r), "2 Update\r1 Failed");
    EXPECT_EQ(value("SELECT group_concat(CurrentPrice) FROM STOCK").toString(), "4.0,10.0,4.0");
}

// ---- the windows ------------------------------------------------------------------------------

// Answers message boxes like ScriptedMessages, and lets a test act while a box is up (the run is
// still going when a holding's error is shown).
class MessagesWithHook final : public ui::MessageService
{
public:
    MessagesWithHook() { ui::setMessageService(this); }
    ~MessagesWithHook() override { ui::setMessageService(nullptr); }
    ui::MsgButton show(const ui::MessageRequest &request) override
    {
        // The text is recorded before the hook runs, so a hook that causes further boxes leaves
        // the texts in the order the boxes opened. The hook is called synchronously, inside
        // whatever code asked for the box.
        texts << request.text;
        if (onShow)
            onShow(request.text);
        // Agrees to questions such as "Continue ?" and acknowledges boxes that offer no Yes, so a
        // run gets started and its error boxes do not stop it.
        return request.buttons.contains(ui::MsgButton::Yes) ? ui::MsgButton::Yes : ui::MsgButton::Ok;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }

    QStringList texts;
    std::function<void(const QString &)> onShow;
};

// Adds the lists the dialog offers and three holdings of 10 shares each. The window belongs to
// this derived class, so it is destroyed before the database it works on.
class GlobalUpdateWindow : public GlobalUpdate
{
protected:
    void SetUp() override
    {
        // Zenith goes in first on purpose: Acme Funds can then only be at the top of the company
        // list if the list is sorted.
        data.addRow("COMPANY", {{"Name", "Zenith"}});
        data.addRow("COMPANY", {{"Name", Acme.Company}});
        data.addRow("PTYPE", {{"Name", Acme.ProductType}});
        for (int c = 1; c <= 3; ++c) {
            holding(c);
            deposit(c, PriceDate.addDays(-1), 10);
        }
    }
    // Opens a dialog filled in for Acme, so a test can press OK straight away. Each call replaces
    // the previous window, which leaves a reference from an earlier call dangling. Tag has to be
    // set before show(), as it decides what kind of update the dialog performs.
    TfmGlobalUpdate &open(int tag)
    {
        window = std::make_unique<TfmGlobalUpdate>(data.ctx());
        window->Tag = tag;
        window->show();
        // Qt delivers focus changes only within the active window, and the rate field is
        // reformatted when it loses the focus. The events are processed so that the window is
        // really shown before a test uses it.
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        window->CompanyList->setCurrentText(Acme.Company);
        window->Rate->setText("0.5");
        window->DividendDate->setDate(PriceDate);
        return *window;
    }
    std::unique_ptr<TfmGlobalUpdate> window;
};

TEST_F(GlobalUpdateWindow, TheTagSetsTheCaptionsAndTheDistributionTypeShowsForDividendsOnly)
{
    struct
    {
        int tag;
        const char *title, *value, *date;
        bool type;
    } const tags[] = {{1, "Global Update - Interest Rates", "&Interest Rate", "Rate Date", false},
                      {2, "Global Update - Price Per Share", "&Price/Share", "Price Date", false},
                      {3, "Global Update - Dividends/Capital Gains", "&Distribution Amount", "Distribution Date", true}};
    for (const auto &t : tags) {
        SCOPED_TRACE(t.tag);
        TfmGlobalUpdate &w = open(t.tag);
        EXPECT_EQ(w.windowTitle(), t.title);
        EXPECT_EQ(w.RateEditLabel->text(), t.value);
        EXPECT_EQ(w.DateLabel->text(), t.date);
        EXPECT_EQ(w.UpdateType->isVisible(), t.type);
        EXPECT_TRUE(w.DividendBtn->isChecked());
        EXPECT_EQ(w.CompanyList->count(), 2);
        EXPECT_EQ(w.CompanyList->itemText(0), "Acme Funds") << "sorted by name";
        // The text is set while the field has the focus, and moving the focus to Close triggers
        // the formatting: thousands separators, four decimals, and a percent sign for rates or a
        // dollar sign for prices and distributions.
        w.Rate->setFocus();
        w.Rate->setText("1234.5");
        w.CloseBtn->setFocus();
        EXPECT_EQ(w.Rate->text(), t.tag == 1 ? "%1,234.5000" : "$1,234.5000");
    }
}

TEST_F(GlobalUpdateWindow, OKPostsTheDistributionAndTellsTheCounts)
{
    testsupport::ScriptedMessages msgs;
    TfmGlobalUpdate &w = open(3);
    w.CapitalGainsBtn->setChecked(true);
    w.OKBtn->click();
    // The question comes first and the summary last. The three holdings are posted at 0.5 per
    // share as capital gains, which doubles the SDEPOSIT rows from 3 to 6.
    EXPECT_EQ(msgs.texts(), QStringList({"Continue ?", "3 Update\r0 Failed"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT WHERE TxType = '069' AND DividendCGAmt = 0.5"), 3);
    EXPECT_TRUE(w.isVisible()) << "the dialog stays open for the next update";
    // No answers Yes: nothing happens.
    msgs.clear();
    msgs.answerNext(ui::MsgButton::No);
    w.OKBtn->click();
    EXPECT_EQ(msgs.texts(), QStringList({"Continue ?"}));
    // Still the 3 deposits and the 3 postings of the first run; a second run would have made it 9.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SDEPOSIT"), 6);
    // Nothing chosen to update.
    msgs.clear();
    w.ProductList->setCurrentIndex(-1);
    w.OKBtn->click();
    // The selection is checked only after the question was answered with Yes, so both texts
    // appear, in this order.
    EXPECT_EQ(msgs.texts(), QStringList({"Continue ?", "No Product Selected"}));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
}

TEST_F(GlobalUpdateWindow, OKDuringARunStartsNoSecondRunAndACancelMidwayChangesNothing)
{
    // The deposits of SetUp are already in the table, so the trigger hits only the row the run
    // wants to insert for client 2.
    data.db().execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON SDEPOSIT WHEN NEW.ClientID = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'holding 2 is locked'); END");
    MessagesWithHook msgs;
    TfmGlobalUpdate &w = open(3);
    // Holding 2's error is shown while the run goes on: the user presses OK again, then asks the
    // progress window to cancel.
    bool pressedDuringRun = false;
    // Runs inside the error box of holding 2, so the update is halted halfway. The other boxes,
    // such as the opening question and the closing message, are passed over by the text check.
    msgs.onShow = [&](const QString &text) {
        if (!text.contains("holding 2 is locked"))
            return;
        EXPECT_TRUE(w.running());
        EXPECT_FALSE(w.OKBtn->isEnabled());
        // Calls the handler directly because click() on a disabled button does nothing. This way
        // the handler's own guard is tested, not just the disabled button.
        w.OKBtnClick();
        // Closing must have no effect during a run either: the window is expected to be visible
        // still after the run has ended.
        w.close();
        pressedDuringRun = true;
        TfmProgress *progress = w.findChild<TfmProgress *>();
        // ASSERT returns from the lambda only, not from the test. The flag is set before it, so a
        // missing progress window is reported as just that and not as a hook that never ran.
        ASSERT_TRUE(progress);
        progress->RequestCancel();
    };
    const QString before = snapshot();
    w.OKBtn->click();
    EXPECT_TRUE(pressedDuringRun);
    // A second run would have asked again, so a single question shows that the repeated OK went
    // nowhere.
    EXPECT_EQ(msgs.texts.count("Continue ?"), 1) << msgs.texts.join(" / ").toStdString();
    EXPECT_EQ(msgs.texts.last(), "The update was cancelled. Nothing was changed.");
    EXPECT_EQ(snapshot(), before) << "holding 1 was posted before the cancel and is back as it was";
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.OKBtn->isEnabled());
}

// Needs no fixture data: it starts the whole main window and checks that each menu item is
// connected to its dialog. The title reveals the tag the dialog was given, as it depends on it.
TEST(GlobalUpdateFromMainWindow, TheMenuItemsOpenTheDialogsWithTheirTags)
{
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TfmMain> main = producttest::startProductsMainWindow(m);
    struct
    {
        QAction *item;
        const char *title;
    } const items[] = {{main->InterestRates1, "Global Update - Interest Rates"},
                       {main->PriceShare1, "Global Update - Price Per Share"},
                       {main->Dividends1, "Global Update - Dividends/Capital Gains"}};
    for (const auto &i : items) {
        ASSERT_TRUE(i.item->isEnabled());
        QString title;
        // Has to be set up before trigger(), which returns only when the modal dialog has closed.
        // The handler closes it, and the title is copied out because the dialog is gone
        // afterwards.
        testsupport::whenModal<TfmGlobalUpdate>([&](TfmGlobalUpdate *w) {
            title = w->windowTitle();
            w->CloseBtn->click();
        });
        i.item->trigger();
        EXPECT_EQ(title, i.title);
    }
    QString title;
    testsupport::whenModal<TfmGlobalUpdateCFQ>([&](TfmGlobalUpdateCFQ *w) {
        title = w->windowTitle();
        w->CloseBtn->click();
    });
    main->GlobalUpdateByCusip->trigger();
    // `title` is reused for the next dialog. Since the expected titles differ, a dialog that did
    // not open would leave the old text behind and fail the comparison.
    EXPECT_EQ(title, "Global Update By Cusip,Fund # or Quotron Symbol");
    testsupport::whenModal<TfmIClassUpdate>([&](TfmIClassUpdate *w) {
        title = w->windowTitle();
        w->CloseBtn->click();
    });
    main->InvestmentClasses1->trigger();
    EXPECT_EQ(title, "Global Update - Investment Class");
}

// The checks come in a fixed order, first the category, then the three lists, so each press of
// Update reaches the next message. Only with everything chosen does the dialog ask for
// confirmation and write.
TEST_F(GlobalUpdate, TheClassDialogSetsTheClassOnlyOnceEachListWasChosen)
{
    data.addRow("ICLASS", {{"Name", "Growth"}});
    data.addRow("ICLASS", {{"Name", "Income"}});
    data.addRow("COMPANY", {{"Name", "Zenith"}});
    data.addRow("PTYPE", {{"Name", "Fixed"}});
    data.addProduct("ANNUITY", 1, 0, 1, {{"Company", "Zenith"}, {"ProductType", "Fixed"}});
    testsupport::ScriptedMessages msgs;
    TfmIClassUpdate w(data.ctx());
    w.show();
    QApplication::processEvents();
    w.UpdateBtn->click();
    EXPECT_EQ(msgs.lastText(), "No product category selected");
    w.Categories->button(0)->setChecked(true);
    w.UpdateBtn->click();
    EXPECT_EQ(msgs.lastText(), "Select an Investment Class, Product Type AND Company First");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Plain);
    w.IClassList->setCurrentRow(1);
    // A real mouse click at the centre of the item, sent to the viewport because visualItemRect
    // uses its coordinates. The item needs a laid-out position, hence the show() and
    // processEvents() above.
    QTest::mouseClick(w.ProductTypeList->viewport(), Qt::LeftButton, {},
                      w.ProductTypeList->visualItemRect(w.ProductTypeList->item(0)).center());
    QTest::mouseClick(w.CompanyList->viewport(), Qt::LeftButton, {},
                      w.CompanyList->visualItemRect(w.CompanyList->item(0)).center());
    msgs.clear();
    w.UpdateBtn->click();
    // The confirmation is the only box; the number of updated products goes to the label in the
    // dialog.
    EXPECT_EQ(msgs.texts(), QStringList({"Update Selected.\rAre You Sure?"}));
    EXPECT_EQ(value("SELECT IClass FROM ANNUITY").toString(), "Income");
    EXPECT_EQ(w.ResultLabel->text(), "1 Updated");
}

// The steps build on each other in one dialog, so their order matters. OK is enabled only while
// the fund is identified, either by a CUSIP found in the table or by a symbol.
TEST_F(GlobalUpdate, TheFundDialogFollowsTheCategoryAndTheWayTheFundIsNamed)
{
    data.addRow("CUSIP", {{"CUSIP", "ABC123456"}, {"FundCode", "77"}, {"FundName", "Growth Fund"}, {"MgmtName", "Acme Advisers"}});
    testsupport::ScriptedMessages msgs;
    TfmGlobalUpdateCFQ w(data.ctx());
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.StocksBtn->isChecked());
    EXPECT_TRUE(w.ByCusipBtn->isChecked());
    EXPECT_FALSE(w.QuotronEdit->isEnabled());
    EXPECT_FALSE(w.FundEdit->isEnabled());
    EXPECT_FALSE(w.OkBtn->isEnabled());
    EXPECT_EQ(w.FundNameLabel->text(), "None Selected");
    EXPECT_EQ(w.UnitValueEdit->decimals(), 4);

    // Five characters match no CUSIP and are reported as invalid, while an empty field has its own
    // message. The complete CUSIP fills in the fund number and names from the table, and clearing
    // it must empty the fund number again so that no old one stays behind.
    w.CusipEdit->setEditText("ABC12");
    EXPECT_EQ(w.FundNameLabel->text(), "Invalid CUSIP");
    EXPECT_FALSE(w.OkBtn->isEnabled());
    w.CusipEdit->setEditText("ABC123456");
    EXPECT_EQ(w.FundEdit->text(), "77");
    EXPECT_EQ(w.FundNameLabel->text(), "Growth Fund\nAcme Advisers");
    EXPECT_TRUE(w.OkBtn->isEnabled());
    w.CusipEdit->setEditText("");
    EXPECT_EQ(w.FundNameLabel->text(), "No CUSIP Entered");
    EXPECT_TRUE(w.FundEdit->text().isEmpty());
    EXPECT_FALSE(w.OkBtn->isEnabled());

    w.VannBtn->setChecked(true);
    EXPECT_EQ(w.UnitValueEdit->decimals(), 6);
    EXPECT_EQ(w.UnitValueEdit->displayFormat(), "$,0.000000");
    w.BySymbolBtn->setChecked(true);
    // Variable annuities can be chosen by symbol, so switching the way of naming the fund leaves
    // the category alone. Only the combination with variable life is ruled out below.
    EXPECT_TRUE(w.VannBtn->isChecked());
    EXPECT_TRUE(w.QuotronEdit->isEnabled());
    EXPECT_FALSE(w.CusipEdit->isEnabled());
    w.QuotronEdit->setText("ABCX");
    EXPECT_TRUE(w.OkBtn->isEnabled());
    // Variable life sub-accounts carry no symbol: each choice moves the other.
    w.VlifeBtn->setChecked(true);
    EXPECT_TRUE(w.ByCusipBtn->isChecked());
    EXPECT_EQ(w.UnitValueEdit->decimals(), 6);
    w.BySymbolBtn->setChecked(true);
    // Asking for a symbol while variable life is selected goes back to stocks, and the number of
    // decimals follows from 6 to 4.
    EXPECT_TRUE(w.StocksBtn->isChecked());
    EXPECT_EQ(w.UnitValueEdit->decimals(), 4);

    // OK is still enabled at this point because the symbol ABCX was entered earlier; on a disabled
    // button the click would do nothing and no message would appear.
    w.UnitValueEdit->setText("0");
    w.OkBtn->click();
    EXPECT_EQ(msgs.lastText(), "Unit Value Cannot Be 0");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
}

// The preview takes the place of a question: cancelling it changes nothing and shows no box. It
// lists the matching holdings, including S-2, which the import keeps; the update itself leaves S-2
// out, so two rows are shown and one is updated.
TEST_F(GlobalUpdate, TheFundDialogShowsTheRowsFirstAndUpdatesThemOnlyAfterItsOK)
{
    data.addRow("CUSIP", {{"CUSIP", "ABC123456"}, {"FundCode", "77"}, {"FundName", "Growth Fund"}});
    holding(1, {{"CUSIP", "ABC123456"}, {"FundCode", "77"}, {"Number", "S-1"}});
    holding(2, {{"CUSIP", "ABC123456"}, {"FundCode", "77"}, {"Number", "S-2"}, {"IsVyk", true}});
    holding(3, {{"CUSIP", "XYZ"}, {"FundCode", "77"}, {"Number", "S-3"}});
    testsupport::ScriptedMessages msgs;
    TfmGlobalUpdateCFQ w(data.ctx());
    w.show();
    QApplication::processEvents();
    w.CusipEdit->setEditText("ABC123456");
    w.AsofEdit->setDate(PriceDate);
    w.UnitValueEdit->setText("12.5");
    QStringList shown;
    QString title;
    // Only arms the handler; the preview opens later, when OK is pressed, so this must be called
    // before each click. `ok` is captured by value because the call has returned by then, while
    // the other names refer to variables of the test.
    auto preview = [&](bool ok) {
        testsupport::whenModal<TfmGlobalUpdateViewData>([&, ok](TfmGlobalUpdateViewData *p) {
            title = p->windowTitle();
            shown.clear();
            for (int r = 0; r < p->Grid->model()->rowCount(); ++r)
                shown << p->Grid->model()->index(r, 0).data().toString();
            (ok ? p->OkBtn : p->CancelBtn)->click();
        });
    };
    preview(false);
    w.OkBtn->click();
    EXPECT_EQ(title, "Global Update - List of products to be updated");
    EXPECT_EQ(shown, QStringList({"S-1", "S-2"}));
    EXPECT_DOUBLE_EQ(stock(1, "CurrentPrice").toDouble(), 10.0);
    EXPECT_EQ(msgs.count(), 0);

    preview(true);
    w.OkBtn->click();
    // The holding left out because of the import counts neither as updated nor as failed.
    EXPECT_EQ(msgs.texts(), QStringList({"1 Update\r0 Failed"}));
    EXPECT_DOUBLE_EQ(stock(1, "CurrentPrice").toDouble(), 12.5);
    EXPECT_EQ(stock(1, "CPAsOf").toString(), "2026-03-10");
    EXPECT_DOUBLE_EQ(stock(2, "CurrentPrice").toDouble(), 10.0) << "kept by the fund-data import";
    EXPECT_TRUE(w.isVisible());
}

} // namespace
