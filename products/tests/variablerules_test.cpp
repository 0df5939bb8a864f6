// The value rules of variable annuities and variable life, without windows: a sub-account after a
// transaction is added or deleted with the update, after "Refresh", and the table work (sums,
// renumbering, a sub-account changing its fund) for both kinds of contract.

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "products/core/variablerules.h"
#include "products/tests/productdata.h"

using db::Currency;
using products::SubAccountTx;
using products::SubAccountValues;
using schema::ProductKind;

namespace {

// Wraps Currency::fromDouble so that expected values can be written as plain decimals and compared
// as Currency, not as doubles.
Currency money(double v)
{
    return Currency::fromDouble(v);
}

// 100 units at 12.00 as of the end of January.
SubAccountValues heldVariable()
{
    // The start is consistent in itself: 100 units at 12.00 make the 1200 of CurrentValue, and
    // both dates agree. The cases below rely on that when they multiply or subtract from it.
    SubAccountValues sa;
    sa.UnitBalance = 100;
    sa.UnitValue = 12.00;
    sa.UVAsOf = QDate(2026, 1, 31);
    sa.AsOf = QDate(2026, 1, 31);
    sa.CurrentValue = money(1200);
    return sa;
}

SubAccountValues heldFixed()
{
    SubAccountValues sa;
    // FixedAcct is what makes the rules work on amounts. Units and unit value keep their defaults
    // here, since the 1000 does not come from them.
    sa.FixedAcct = true;
    sa.CurrentValue = money(1000);
    sa.AsOf = QDate(2026, 1, 31);
    return sa;
}

// The amount is worked out from units and price, so the three always agree: 10 units at 12.50 give
// 125.00.
SubAccountTx buy(const QDate &date, double units, double price)
{
    return {date, money(units * price), price, units};
}

} // namespace

TEST(VariableRules, ASubAccountFollowsItsTransactionsByTheWorkedCases)
{
    // The two buys differ only in date: one falls after the 31 January of the held sub-account,
    // the other before it. That alone decides whether the price of 12.50 replaces the unit value
    // of 12.00.
    const SubAccountTx later = buy(QDate(2026, 2, 15), 10, 12.50);
    const SubAccountTx earlier = buy(QDate(2026, 1, 15), 10, 12.50);
    // Each case applies its steps in order to a copy of the start and gives the final state. The
    // later buy revalues everything, 110 x 12.50 = 1375, while the earlier one gives 110 x 12.00 =
    // 1320. Deleting that earlier buy subtracts its own 10 x 12.50 = 125 from 1320, which leaves
    // 1195. The fixed account adds 250 to 1000, and deleting a withdrawal of -300 gives 1300.
    struct Case
    {
        const char *name;
        SubAccountValues start;
        std::vector<std::pair<products::TxChange, SubAccountTx>> steps;
        double units;
        double unitValue;
        Currency value;
        QDate asOf;
    } cases[] = {
        {"a later buy brings its price and date", heldVariable(), {{products::TxChange::Added, later}}, 110, 12.50,
         money(1375), QDate(2026, 2, 15)},
        {"an earlier buy keeps the unit value", heldVariable(), {{products::TxChange::Added, earlier}}, 110, 12.00,
         money(1320), QDate(2026, 1, 31)},
        // Deleting takes the units off at the transaction's own price, not at the unit value.
        {"deleting the earlier buy gives 1195.00, not 1200.00",
         heldVariable(),
         {{products::TxChange::Added, earlier}, {products::TxChange::Deleted, earlier}},
         100, 12.00, money(1195), QDate(2026, 1, 31)},
        {"a sub-account never valued takes the first date", SubAccountValues{}, {{products::TxChange::Added, earlier}},
         10, 12.50, money(125), QDate(2026, 1, 15)},
        {"a fixed account moves by the amount alone", heldFixed(),
         {{products::TxChange::Added, {QDate(2026, 3, 1), money(250), 0, 0}}}, 0, 0, money(1250), QDate(2026, 3, 1)},
        {"a fixed account's withdrawal deleted", heldFixed(),
         {{products::TxChange::Deleted, {QDate(2026, 1, 1), money(-300), 0, 0}}}, 0, 0, money(1300),
         QDate(2026, 1, 31)},
        {"a transaction without a date is never later", heldVariable(),
         {{products::TxChange::Added, buy(QDate(), 1, 20)}}, 101, 12.00, money(1212), QDate(2026, 1, 31)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Working on a copy keeps c.start as it was, because the check of UVAsOf below compares
        // with the starting unit value.
        SubAccountValues sa = c.start;
        for (const auto &[change, tx] : c.steps) {
            if (change == products::TxChange::Added)
                products::ApplyTransactionAdded(sa, tx);
            else
                products::ApplyTransactionDeleted(sa, tx);
        }
        EXPECT_DOUBLE_EQ(sa.UnitBalance, c.units);
        EXPECT_DOUBLE_EQ(sa.UnitValue, c.unitValue);
        // Money must match exactly, whereas units and unit values are doubles and are allowed the
        // small rounding tolerance of EXPECT_DOUBLE_EQ.
        EXPECT_EQ(sa.CurrentValue, c.value);
        EXPECT_EQ(sa.AsOf, c.asOf);
        // The date of the unit value is expected to move only together with the unit value, as
        // when 12.00 becomes 12.50 on 15 February. Fixed accounts have no unit value to date, so
        // they are left out.
        if (!c.start.FixedAcct && c.unitValue != c.start.UnitValue)
            EXPECT_EQ(sa.UVAsOf, c.asOf);
    }
}

TEST(VariableRules, RefreshMakesTheValueOfTheSumsAndLeavesDatesAndUnitValue)
{
    SubAccountValues sa = heldVariable();
    // 1195 is the value left behind by adding and deleting an earlier buy. Refresh does not adjust
    // it but replaces it with 100 units x 12.00 = 1200.
    sa.CurrentValue = money(1195);
    products::ApplyRefresh(sa, {100, money(1200)});
    EXPECT_EQ(sa.CurrentValue, money(1200));
    EXPECT_EQ(sa.AsOf, QDate(2026, 1, 31));
    EXPECT_DOUBLE_EQ(sa.UnitValue, 12.00);

    // For a fixed account the summed amount of 875.50 becomes the value directly. The 7 units in
    // the totals must not overwrite the 3 already stored.
    SubAccountValues fixed = heldFixed();
    fixed.UnitBalance = 3;
    products::ApplyRefresh(fixed, {7, money(875.5)});
    EXPECT_EQ(fixed.CurrentValue, money(875.5));
    EXPECT_DOUBLE_EQ(fixed.UnitBalance, 3) << "a fixed account's units are not its value";

    // Empty totals are a real result, not a reason to skip: the 100 units and the 1200 both go to
    // zero.
    SubAccountValues none = heldVariable();
    products::ApplyRefresh(none, {});
    EXPECT_EQ(none.CurrentValue, Currency());
    EXPECT_DOUBLE_EQ(none.UnitBalance, 0);
}

TEST(VariableRules, UnitsFromAnAmountAreZeroAtAPriceOfZero)
{
    // The units are the amount divided by the price, 125 / 12.5 = 10, and the sign of the amount
    // carries over, so a withdrawal of 50 gives -4. A price of zero returns 0 instead of dividing.
    EXPECT_DOUBLE_EQ(products::UnitsFromAmount(money(125), 12.5), 10);
    EXPECT_DOUBLE_EQ(products::UnitsFromAmount(money(-50), 12.5), -4);
    EXPECT_DOUBLE_EQ(products::UnitsFromAmount(money(125), 0), 0);
}

// ---- on the tables, for both kinds --------------------------------------------------------------

class VariableTablesTest : public ::testing::TestWithParam<ProductKind>
{
protected:
    // The table names depend on the product kind under test, so the tests below take them from
    // here and run the same steps on either set of tables.
    const products::VariableTables &t() const { return products::VariableTablesOf(GetParam()); }
    // Fills in the key columns and leaves the rest to the caller. The map is passed by value, so
    // inserting does not change the caller's, and the key columns win over entries of the same
    // name. The fund code is fixed at 01, which is why the keys in the tests carry it.
    void subAccount(const QString &number, const QString &cusip, QVariantMap more = {})
    {
        more.insert("Number", number);
        more.insert("CUSIP", cusip);
        more.insert("FundCode", "01");
        data.addRow(t().subAccounts, more);
    }
    // Amount, units and price are stored just as given, with no check that they agree. A test can
    // therefore tell a value made from units from one made from amounts.
    void tx(const QString &number, const QString &cusip, const QDate &date, double amount, double units, double price)
    {
        data.addRow(t().transactions, {{"Number", number}, {"CUSIP", cusip}, {"FundCode", "01"}, {"TxDate", date},
                                       {"Amount", amount}, {"Units", units}, {"UnitPrice", price}});
    }
    // Reads the tables by plain SQL, so a check made through it does not depend on the product
    // functions being tested.
    QVariant value(const QString &sql) { return data.db().scalar(sql); }

    // The test framework builds a new fixture object for each test and each kind, so rows added by
    // one test do not come from this member in another.
    producttest::ProductData data;
};

INSTANTIATE_TEST_SUITE_P(BothKinds, VariableTablesTest,
                         ::testing::Values(ProductKind::VariableAnnuity, ProductKind::VariableLife),
                         [](const auto &info) {
                             // The returned word becomes the last part of the test's name, so a
                             // failure shows which kind it belongs to. The names must differ from
                             // each other and hold only letters, digits or underscores.
                             return info.param == ProductKind::VariableLife ? std::string("Life") : std::string("Annuity");
                         });

TEST_P(VariableTablesTest, TheWorkedCasesHoldOnTheTablesAndAMissingSubAccountIsReported)
{
    // The same figures as heldVariable, now stored in a row, so the expected results of the
    // in-memory cases apply here too.
    subAccount("C-1", "AAA", {{"UnitBalance", 100.0}, {"UnitValue", 12.0}, {"CurrentValue", 1200},
                              {"AsOf", QDate(2026, 1, 31)}, {"UVAsOf", QDate(2026, 1, 31)}});
    const products::SubAccountKey key{"C-1", "AAA", "01"};
    const SubAccountTx earlier = buy(QDate(2026, 1, 15), 10, 12.50);
    // A failed update stops the test here, before the reads below dereference the result of
    // ReadSubAccount.
    ASSERT_TRUE(products::ApplyTransactionToSubAccount(data.db(), t(), key, earlier, products::TxChange::Added));
    EXPECT_EQ(products::ReadSubAccount(data.db(), t(), key)->CurrentValue, money(1320));
    // Deleting works on the row as the first call stored it: 1320 less the 125 of the transaction
    // gives 1195, while units return from 110 to 100.
    ASSERT_TRUE(products::ApplyTransactionToSubAccount(data.db(), t(), key, earlier, products::TxChange::Deleted));
    const SubAccountValues after = *products::ReadSubAccount(data.db(), t(), key);
    EXPECT_EQ(after.CurrentValue, money(1195));
    EXPECT_DOUBLE_EQ(after.UnitBalance, 100);
    EXPECT_EQ(after.UVAsOf, QDate(2026, 1, 31));

    // No row has the CUSIP ZZZ, so the call reports false. The count after it shows that no
    // sub-account was created for the stray transaction either.
    EXPECT_FALSE(products::ApplyTransactionToSubAccount(data.db(), t(), {"C-1", "ZZZ", "01"}, earlier,
                                                        products::TxChange::Added));
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + t().subAccounts).toInt(), 1);
}

TEST_P(VariableTablesTest, RefreshRecomputesEverySubAccountOfTheContractOnly)
{
    // The stored values of 5 match no sum of the transactions, so a row that was not recomputed is
    // recognised by still holding 5.
    subAccount("C-1", "AAA", {{"UnitBalance", 1.0}, {"UnitValue", 10.0}, {"CurrentValue", 5}});
    subAccount("C-1", "BBB", {{"FixedAcct", true}, {"CurrentValue", 5}});
    subAccount("C-1", "CCC", {{"UnitBalance", 9.0}, {"UnitValue", 2.0}, {"CurrentValue", 18}});
    subAccount("C-2", "AAA", {{"UnitBalance", 1.0}, {"UnitValue", 10.0}, {"CurrentValue", 5}});
    tx("C-1", "AAA", QDate(2026, 1, 1), 100, 8, 12.5);
    tx("C-1", "AAA", QDate(2026, 2, 1), -20, -1.5, 13.33);
    tx("C-1", "BBB", QDate(2026, 1, 1), 500, 0, 0);
    tx("C-1", "BBB", QDate(2026, 2, 1), 25.25, 0, 0);
    // C-2 has the same CUSIP and fund code as a row of C-1 and transactions that would change its
    // value, so only the contract number keeps it out of the refresh.
    tx("C-2", "AAA", QDate(2026, 1, 1), 999, 99, 1);

    // The negative row is a withdrawal and is simply added with its sign: 8 - 1.5 = 6.5 units and
    // 100 - 20 = 80.
    const products::TxTotals sums = products::SumSubAccountTransactions(data.db(), t(), {"C-1", "AAA", "01"});
    EXPECT_DOUBLE_EQ(sums.Units, 6.5);
    EXPECT_EQ(sums.Amount, money(80));

    // What the sub-account held on a day: the transactions up to and including it.
    const products::TxTotals january = products::SumSubAccountTransactions(data.db(), t(), {"C-1", "AAA", "01"},
                                                                           QDate(2026, 2, 1).addDays(-1));
    EXPECT_DOUBLE_EQ(january.Units, 8);
    EXPECT_EQ(january.Amount, money(100));
    EXPECT_DOUBLE_EQ(
        products::SumSubAccountTransactions(data.db(), t(), {"C-1", "AAA", "01"}, QDate(2026, 2, 1)).Units, 6.5);

    // The count of 3 includes CCC, which has no transactions. AAA becomes 6.5 units x its stored
    // unit value of 10 = 65, not the summed amount of 80, while the fixed BBB becomes 500 + 25.25
    // = 525.25.
    EXPECT_EQ(products::RefreshSubAccounts(data.db(), t(), "C-1"), 3);
    EXPECT_EQ(products::ReadSubAccount(data.db(), t(), {"C-1", "AAA", "01"})->CurrentValue, money(65));
    EXPECT_EQ(products::ReadSubAccount(data.db(), t(), {"C-1", "BBB", "01"})->CurrentValue, money(525.25));
    // Without transactions a sub-account is worth nothing.
    EXPECT_EQ(products::ReadSubAccount(data.db(), t(), {"C-1", "CCC", "01"})->CurrentValue, Currency());
    EXPECT_EQ(products::ReadSubAccount(data.db(), t(), {"C-2", "AAA", "01"})->CurrentValue, money(5));
    // The balance adds the refreshed values of all three sub-accounts: 65 + 525.25 + 0 = 590.25.
    EXPECT_EQ(products::SubAccountBalance(data.db(), t(), "C-1"), money(590.25));
}

TEST_P(VariableTablesTest, RenumberingMovesTheContractsRowsAndOnlyItsOwnHistory)
{
    // The key names the same person, dependent and sequence number as the contract row added next.
    // The history rows are matched on these and on the kind, not on the contract number alone.
    const products::ProductKey contract{7, 0, GetParam(), 1};
    data.addProduct(t().contracts, 7, 0, 1, {{"Number", "OLD"}});
    subAccount("OLD", "AAA");
    tx("OLD", "AAA", QDate(2026, 1, 1), 100, 8, 12.5);
    subAccount("OTHER", "AAA");
    const int kind = int(GetParam());
    // History rows store the kind as a number, 5 for variable life and 4 for the annuity, so this
    // picks the one that is not under test.
    const int otherKind = GetParam() == ProductKind::VariableLife ? 4 : 5;
    // The client number doubles as the day, so the rows of persons 7 and 8 also differ in their
    // date.
    auto history = [&](int fileType, int client, const QString &number) {
        data.addRow("PRBALHST", {{"FileType", fileType}, {"ClientID", client}, {"DependentID", 0}, {"SequenceNo", 1},
                                 {"Number", number}, {"CUSIP", "AAA"}, {"FundCode", "01"}, {"YearNo", 2026},
                                 {"MonthNo", 1}, {"DayNo", client}});
    };
    history(kind, 7, "OLD");
    history(otherKind, 7, "OLD"); // the other variable kind's contract of the same person and number
    history(kind, 8, "OLD");      // another person's

    // The contract itself bears the number OLD but is not counted, so zero means nobody else
    // shares it.
    EXPECT_EQ(products::CountOtherContracts(data.db(), t(), "OLD", contract), 0);
    products::RenumberVariableContract(data.db(), t(), contract, "OLD", "NEW");
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + t().subAccounts + " WHERE Number = 'NEW'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + t().transactions + " WHERE Number = 'NEW'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + t().subAccounts + " WHERE Number = 'OTHER'").toInt(), 1);
    // The inner query sorts the rows, so the joined text can be compared as a whole. Of the three
    // history rows only the one with both the tested kind and client 7 changes to NEW.
    EXPECT_EQ(value("SELECT group_concat(FileType || '/' || ClientID || '/' || Number, ' ') FROM "
                    "(SELECT * FROM PRBALHST ORDER BY FileType, ClientID)")
                  .toString(),
              GetParam() == ProductKind::VariableLife ? "4/7/OLD 5/7/NEW 5/8/OLD" : "4/7/NEW 4/8/OLD 5/7/OLD");

    // A contract with an empty number moves nobody's rows.
    subAccount("", "AAA");
    // A row with a blank number has just been added, so an update that took the empty text as an
    // ordinary number would turn it into X.
    products::RenumberVariableContract(data.db(), t(), contract, "", "X");
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + t().subAccounts + " WHERE Number = 'X'").toInt(), 0);

    data.addProduct(t().contracts, 8, 0, 1, {{"Number", "NEW"}});
    EXPECT_EQ(products::CountOtherContracts(data.db(), t(), "NEW", contract), 1);
}

TEST_P(VariableTablesTest, ASubAccountsNewFundTakesItsTransactionsAndHistoryAlong)
{
    // The sub-account already stands under its new CUSIP while its transactions and history still
    // carry the old one, which is the state the carrying starts from.
    subAccount("C-1", "NEWCUSIP");
    tx("C-1", "AAA", QDate(2026, 1, 1), 100, 8, 12.5);
    // The same fund under another contract; it must stay behind, as the count for C-2 confirms
    // afterwards.
    tx("C-2", "AAA", QDate(2026, 1, 1), 100, 8, 12.5);
    data.addRow("PRBALHST", {{"FileType", int(GetParam())}, {"Number", "C-1"}, {"CUSIP", "AAA"}, {"FundCode", "01"},
                             {"YearNo", 2026}, {"MonthNo", 1}, {"DayNo", 1}});
    EXPECT_EQ(products::CountSubAccountTransactions(data.db(), t(), {"C-1", "AAA", "01"}), 1);
    // The first key says where the rows are now and the second where they go. CUSIP and fund code
    // change together, and the contract number stays the same.
    products::CarrySubAccountFund(data.db(), t(), {"C-1", "AAA", "01"}, {"C-1", "NEWCUSIP", "02"});
    EXPECT_EQ(products::CountSubAccountTransactions(data.db(), t(), {"C-1", "NEWCUSIP", "02"}), 1);
    EXPECT_EQ(products::CountSubAccountTransactions(data.db(), t(), {"C-2", "AAA", "01"}), 1);
    EXPECT_EQ(value("SELECT CUSIP || '/' || FundCode FROM PRBALHST").toString(), "NEWCUSIP/02");
}

TEST_P(VariableTablesTest, AnEmptyPartOfTheKeyMatchesTransactionsWithoutItWhetherNullOrBlank)
{
    // FundCode is left out of this row and is an empty text in the next. In SQL a comparison with
    // an empty text does not match NULL, so both forms need to be covered.
    data.addRow(t().transactions, {{"Number", "C-9"}, {"CUSIP", "AAA"}, {"TxDate", QDate(2026, 1, 1)}, {"Amount", 10}, {"Units", 1.0}});
    data.addRow(t().transactions, {{"Number", "C-9"}, {"CUSIP", "AAA"}, {"FundCode", ""}, {"TxDate", QDate(2026, 1, 2)},
                                   {"Amount", 5}, {"Units", 0.5}});
    tx("C-9", "AAA", QDate(2026, 1, 3), 100, 10, 10);
    // The empty fund code selects just the first two rows, 1.0 + 0.5 units and 10 + 5 in amount.
    // It is not a wildcard, or the 100 of the row with fund code 01 would be included.
    const products::TxTotals sums = products::SumSubAccountTransactions(data.db(), t(), {"C-9", "AAA", ""});
    EXPECT_DOUBLE_EQ(sums.Units, 1.5);
    EXPECT_EQ(sums.Amount, money(15));
    EXPECT_EQ(products::CountSubAccountTransactions(data.db(), t(), {"C-9", "AAA", ""}), 2);
    EXPECT_EQ(products::CountSubAccountTransactions(data.db(), t(), {"C-9", "AAA", "01"}), 1);
}
