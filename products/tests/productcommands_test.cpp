// The changes the Control Center makes to products: new numbers per person and table, the cascade
// of a delete and the re-keying of a move (each whole or not at all), the deposits moved between
// holdings, and the annual amount from a modal amount.

#include <ostream>

#include <QDate>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "products/core/productcommands.h"
#include "products/tests/productdata.h"

using namespace products;
using schema::ProductKind;

namespace {

// The text must be a valid amount: the parsed result is dereferenced without a check.
db::Currency money(const char *text)
{
    return *db::Currency::parse(QString::fromLatin1(text));
}

// Calls the product commands on a fresh database for each test and checks the tables by counting
// rows; no window is involved.
class ProductCommands : public ::testing::Test
{
protected:
    qint64 count(const QString &sql, const QVariantMap &params = {})
    {
        return data.db().scalar(sql, params).toLongLong();
    }
    // The rows of `table` that carry the key (and the FileType, where given).
    qint64 rowsOf(const QString &table, int c, int d, int s, int fileType = -1)
    {
        // A table name cannot be bound as an SQL parameter, so it is put into the text, while the
        // key values are bound.
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ClientID = :c AND DependentID = :d AND SequenceNo = :s")
                          .arg(table);
        QVariantMap p{{"c", c}, {"d", d}, {"s", s}};
        // Left at -1 for tables told apart by key alone, such as ACOMM or the product tables. In
        // tables shared by all kinds the FileType is needed, because a policy and an annuity may
        // have the same key.
        if (fileType >= 0) {
            sql += " AND FileType = :f";
            p.insert("f", fileType);
        }
        return count(sql, p);
    }
    // One row in each table that hangs on the product by key and kind.
    void addHangers(ProductKind kind, int c, int d, int s, const QString &number)
    {
        const QVariantMap key{{"ClientID", c}, {"DependentID", d}, {"SequenceNo", s}};
        // Works on a copy of the row's own columns and adds the three key columns to it, so each
        // row below lists just what is particular to its table.
        auto with = [&](QVariantMap more) {
            more.insert(key);
            return more;
        };
        data.addRow("PRBALHST", with({{"FileType", int(kind)}, {"Number", number}, {"YearNo", 2024}, {"MonthNo", 1},
                                      {"DayNo", 1}}));
        // The kind doubles as the minute of entry, 09:01 for a policy and 09:02 for an annuity, so
        // receipts under the same key differ in time as well.
        data.addRow("PCRD", with({{"FileType", int(kind)}, {"DateRecv", QDate(2024, 1, 1)},
                                  {"DateEntered", QDateTime(QDate(2024, 1, 1), QTime(9, int(kind)))}, {"Number", number}}));
        data.addRow("UNDERW", with({{"FileType", int(kind)}, {"UWType", "MED"}}));
        // Images count kinds in their own way: the tests below find a policy's under 2, an
        // annuity's under 3 and a stock's under 4, where FileType has 1, 2 and 3.
        data.addRow("CIMAGE", with({{"FileType", int(schema::imageKindOf(kind))}, {"ImageDesc", number}}));
    }

    producttest::ProductData data;
};

} // namespace

TEST_F(ProductCommands, NewNumbersAreTheHighestPlusOnePerPersonAndTable)
{
    EXPECT_EQ(AddProductRow(data.db(), ProductKind::Stock, 1, 0, QDate(2026, 3, 1)), 1);
    // Together with the first row the numbers are 1, 2 and 5. The next is 6: the highest plus one,
    // with the gap at 3 and 4 left alone.
    for (int s : {2, 5})
        data.addProduct("STOCK", 1, 0, s);
    EXPECT_EQ(AddProductRow(data.db(), ProductKind::Stock, 1, 0, QDate(2026, 3, 1)), 6);
    // Another table and another person start at 1 of their own.
    EXPECT_EQ(AddProductRow(data.db(), ProductKind::Policy, 1, 0, QDate(2026, 3, 1)), 1);
    EXPECT_EQ(AddProductRow(data.db(), ProductKind::Stock, 1, 1, QDate(2026, 3, 1)), 1);

    // The new row holds its key and the defaults of its kind.
    db::Query q(data.db(), "SELECT Status, Mode, IRAType, DDO, CGDO, IRA, IsVyk FROM STOCK WHERE ClientID = 1 "
                           "AND DependentID = 0 AND SequenceNo = 6");
    q.open();
    // Stops the test before fields are read from an empty result.
    ASSERT_FALSE(q.isEmpty());
    EXPECT_EQ(q.field("Status").asString(), "A");
    EXPECT_EQ(q.field("Mode").asString(), "Monthly");
    EXPECT_EQ(q.field("IRAType").asString(), "0");
    EXPECT_EQ(q.field("DDO").asString(), "0");
    EXPECT_TRUE(q.field("IRA").asBoolean());
    EXPECT_FALSE(q.field("IsVyk").asBoolean());
    // The date passed in goes to a column that depends on the kind: DateAcquired for other assets,
    // ContactDate for an agent appointment.
    AddProductRow(data.db(), ProductKind::OtherAssets, 1, 0, QDate(2026, 3, 1));
    EXPECT_EQ(data.db().scalar("SELECT DateAcquired FROM OASSETS").toString(), "2026-03-01");
    AddProductRow(data.db(), ProductKind::AgentAppointment, 1, 0, QDate(2026, 3, 1));
    EXPECT_EQ(data.db().scalar("SELECT ContactDate FROM AGENTAPP").toString(), "2026-03-01");
}

TEST_F(ProductCommands, APolicyAndAnAnnuitySharingASequenceNumberKeepTheirOwnRows)
{
    // Both products have the key 1/0/1, so in the shared tables just the FileType separates their
    // rows.
    data.addProduct("POLICY", 1, 0, 1, {{"Number", "P-1"}});
    data.addProduct("ANNUITY", 1, 0, 1, {{"Number", "A-1"}});
    addHangers(ProductKind::Policy, 1, 0, 1, "P-1");
    addHangers(ProductKind::Annuity, 1, 0, 1, "A-1");
    data.addProduct("PCOMM", 1, 0, 1, {{"Agent", "Jane"}});
    data.addProduct("ACOMM", 1, 0, 1, {{"Agent", "Jane"}});
    data.addProduct("ADEPOSIT", 1, 0, 1, {{"DepositDate", QDate(2020, 1, 1)}, {"Amount", 100}});
    data.addProduct("AIXALLOC", 1, 0, 1, {{"AllocationName", "S&P"}});
    data.addRow("PPAY", {{"Number", "P-1"}, {"DateRecv", QDate(2024, 1, 1)},
                         {"DateEntered", QDateTime(QDate(2024, 1, 1), QTime(9, 0))}, {"ClientID", 1},
                         {"DependentID", 0}, {"SequenceNo", 1}});

    // The annuity moves to person 2 (who has one annuity already): its rows go with it.
    data.addProduct("ANNUITY", 2, 0, 1, {{"Number", "B-1"}});
    // Person 2 already has annuity 1, so the moved one is renumbered to 2, the value returned.
    // Keeping sequence 1 would have mixed its rows with those of the annuity already there.
    EXPECT_EQ(MoveProduct(data.db(), {1, 0, ProductKind::Annuity, 1}, 2, 0), 2);
    // These tables belong to annuities alone, so the key is enough to find their rows.
    for (const char *t : {"ACOMM", "ADEPOSIT", "AIXALLOC"}) {
        // Names the table in a failure message, which would otherwise give just the line inside
        // the loop.
        SCOPED_TRACE(t);
        EXPECT_EQ(rowsOf(t, 1, 0, 1), 0);
        EXPECT_EQ(rowsOf(t, 2, 0, 2), 1);
    }
    for (const char *t : {"PRBALHST", "PCRD", "UNDERW"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(rowsOf(t, 2, 0, 2, 2), 1);
        EXPECT_EQ(rowsOf(t, 1, 0, 1, 1), 1); // the policy's stay
    }
    // The annuity's image moved under image kind 3, and the policy's is still at the old key under
    // 2.
    EXPECT_EQ(rowsOf("CIMAGE", 2, 0, 2, 3), 1);
    EXPECT_EQ(rowsOf("CIMAGE", 1, 0, 1, 2), 1);
    EXPECT_EQ(rowsOf("ANNUITY", 2, 0, 2), 1);
    EXPECT_EQ(rowsOf("POLICY", 1, 0, 1), 1);

    // Deleting the policy takes its rows and leaves the moved annuity's.
    DeleteProduct(data.db(), {1, 0, ProductKind::Policy, 1});
    EXPECT_EQ(rowsOf("POLICY", 1, 0, 1), 0);
    EXPECT_EQ(rowsOf("PCOMM", 1, 0, 1), 0);
    for (const char *t : {"PRBALHST", "PCRD", "UNDERW"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(rowsOf(t, 1, 0, 1, 1), 0);
        EXPECT_EQ(rowsOf(t, 2, 0, 2, 2), 1);
    }
    EXPECT_EQ(rowsOf("CIMAGE", 1, 0, 1, 2), 0);
    EXPECT_EQ(rowsOf("CIMAGE", 2, 0, 2, 3), 1);
    // Premium payments are kept by policy number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PPAY"), 1);
}

TEST_F(ProductCommands, MovingAPolicyCarriesItsPremiumPaymentsAndAMissingProductChangesNothing)
{
    data.addProduct("POLICY", 1, 0, 3, {{"Number", "P-3"}});
    data.addRow("PPAY", {{"Number", "P-3"}, {"DateRecv", QDate(2024, 1, 1)},
                         {"DateEntered", QDateTime(QDate(2024, 1, 1), QTime(9, 0))}, {"ClientID", 1},
                         {"DependentID", 0}, {"SequenceNo", 3}});
    // Client 4's dependent 1 has no policy yet, so sequence 3 becomes 1, and the payment takes
    // over the whole new key.
    EXPECT_EQ(MoveProduct(data.db(), {1, 0, ProductKind::Policy, 3}, 4, 1), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PPAY WHERE ClientID = 4 AND DependentID = 1 AND SequenceNo = 1"), 1);
    // The same move again finds no policy under the old key. It returns no number and must not
    // create a row at the target.
    EXPECT_EQ(MoveProduct(data.db(), {1, 0, ProductKind::Policy, 3}, 4, 1), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM POLICY"), 1);
}

TEST_F(ProductCommands, AVariableAnnuityTakesItsSubAccountsOnlyWhenNoOtherProductCarriesTheNumber)
{
    // Sub-accounts hang on the contract number, not on the key. The cases are a number used by two
    // contracts, one used by a single contract, and an empty one.
    data.addProduct("VANN", 1, 0, 1, {{"Number", "SHARED"}});
    data.addProduct("VANN", 2, 0, 1, {{"Number", "SHARED"}});
    data.addProduct("VANN", 1, 0, 2, {{"Number", "OWN"}});
    data.addProduct("VANN", 1, 0, 3, {{"Number", ""}});
    for (const char *number : {"SHARED", "OWN", ""}) {
        data.addRow("VANNSA", {{"Number", number}, {"CUSIP", "X"}, {"FundCode", "1"}});
        data.addRow("VANNTX", {{"Number", number}, {"CUSIP", "X"}, {"FundCode", "1"}, {"TxDate", QDate(2020, 1, 1)}});
    }
    // Adds up both tables, which hold one row each per number: 2 means nothing was deleted, 0
    // means both are gone.
    auto subAccounts = [&](const char *number) {
        return count("SELECT COUNT(*) FROM VANNSA WHERE Number = :n", {{"n", number}})
             + count("SELECT COUNT(*) FROM VANNTX WHERE Number = :n", {{"n", number}});
    };
    DeleteProduct(data.db(), {1, 0, ProductKind::VariableAnnuity, 1});
    EXPECT_EQ(subAccounts("SHARED"), 2); // person 2's contract still carries the number
    // No other contract has an empty number, so a check for other users of the number would not by
    // itself keep these rows.
    DeleteProduct(data.db(), {1, 0, ProductKind::VariableAnnuity, 3});
    EXPECT_EQ(subAccounts(""), 2);       // an empty number names no account
    DeleteProduct(data.db(), {1, 0, ProductKind::VariableAnnuity, 2});
    EXPECT_EQ(subAccounts("OWN"), 0);
    // Three of the four contracts were deleted; the one left is person 2's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM VANN"), 1);
    // A move leaves the sub-accounts with their number.
    EXPECT_EQ(MoveProduct(data.db(), {2, 0, ProductKind::VariableAnnuity, 1}, 3, 0), 1);
    EXPECT_EQ(subAccounts("SHARED"), 2);
}

TEST_F(ProductCommands, AFailingDeleteLeavesEverythingInPlace)
{
    data.addProduct("STOCK", 1, 0, 1, {{"Number", "S-1"}});
    data.addProduct("SDEPOSIT", 1, 0, 1, {{"DepositDate", QDate(2020, 1, 1)}, {"Shares", 5.0}});
    addHangers(ProductKind::Stock, 1, 0, 1, "S-1");
    // The last statement (the product row itself) fails: the deposits deleted before it come back.
    data.db().execute("DROP TABLE STOCK");
    EXPECT_THROW(DeleteProduct(data.db(), {1, 0, ProductKind::Stock, 1}), db::Error);
    EXPECT_EQ(rowsOf("SDEPOSIT", 1, 0, 1), 1);
    // A stock has FileType 3 in the shared tables, but image kind 4.
    EXPECT_EQ(rowsOf("PCRD", 1, 0, 1, 3), 1);
    EXPECT_EQ(rowsOf("CIMAGE", 1, 0, 1, 4), 1);
}

TEST_F(ProductCommands, DepositsMoveToAnotherHoldingWithTheirValues)
{
    // Holding 1 has two deposits. The one of holding 2 shares its date with the second of them,
    // and must stay when the others move.
    data.addProduct("SDEPOSIT", 1, 0, 1, {{"DepositDate", QDate(2020, 1, 1)}, {"Shares", 5.0}, {"InitialContribution", 50}});
    data.addProduct("SDEPOSIT", 1, 0, 1, {{"DepositDate", QDate(2021, 1, 1)}, {"Shares", 2.0}});
    data.addProduct("SDEPOSIT", 1, 0, 2, {{"DepositDate", QDate(2021, 1, 1)}, {"Shares", 9.0}});
    // The result is the number of deposits moved. No STOCK row exists for either holding in this
    // test, so the command has to work on the deposits alone.
    EXPECT_EQ(MoveDeposits(data.db(), {1, 0, ProductKind::Stock, 1}, {3, 0, ProductKind::Stock, 4}), 2);
    EXPECT_EQ(rowsOf("SDEPOSIT", 1, 0, 1), 0);
    EXPECT_EQ(rowsOf("SDEPOSIT", 3, 0, 4), 2);
    EXPECT_EQ(rowsOf("SDEPOSIT", 1, 0, 2), 1);
    // A column other than the key and the date proves that the rest of the row came along.
    EXPECT_EQ(data.db().scalar("SELECT InitialContribution FROM SDEPOSIT WHERE DepositDate = '2020-01-01'").toDouble(), 50);
}

TEST(PaymentsPerYear, EveryModeCountsAsTheAnnualAmountDoesAndOtherHasNoCount)
{
    // Bi-Monthly means every second month, 6 a year, not twice a month. The names must match
    // exactly: "monthly" in lower case has no count, just like "Other" and an empty mode.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"Bank Draft", 12}, {"Monthly", 12},     {"Payroll Deduct.", 12}, {"Weekly", 52},
        {"Bi-Weekly", 26},  {"Bi-Monthly", 6},   {"Quarterly", 4},        {"Semi-Annual", 2},
        {"Annual", 1},      {"Lump Sum", 1},     {"Other", std::nullopt}, {"", std::nullopt},
        {"monthly", std::nullopt},
    };
    for (const auto &[mode, times] : cases) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(PaymentsPerYear(QString::fromLatin1(mode)), times);
    }
}

TEST(AnnualFromModal, EveryModeLumpSumOtherAndNoModalAmount)
{
    // Amounts are kept as text and parsed by money(), so none of them passes through a binary
    // fraction. An empty annual means that no amount may be worked out.
    struct Case
    {
        const char *mode;
        const char *modal;
        const char *additional;
        std::optional<const char *> annual;
    };
    // The annual amount is (modal + additional) x payments per year: Bi-Monthly gives (100 + 1) x
    // 6 = 606. A lump sum leaves out the additional amount and stays at 100. Without a modal
    // amount above zero there is no result, even with an additional 10.
    const Case cases[] = {
        {"Bank Draft", "100", "10", "1320"},     {"Monthly", "100", "10", "1320"},
        {"Payroll Deduct.", "100", "10", "1320"}, {"Weekly", "100", "0", "5200"},
        {"Bi-Weekly", "100", "0", "2600"},        {"Bi-Monthly", "100", "1", "606"},
        {"Quarterly", "100", "1", "404"},         {"Semi-Annual", "100.5", "0", "201"},
        {"Annual", "100", "10", "110"},           {"Lump Sum", "100", "10", "100"},
        {"Other", "100", "10", std::nullopt},     {"", "100", "0", std::nullopt},
        {"monthly", "100", "0", std::nullopt},    {"Monthly", "0", "10", std::nullopt},
        {"Monthly", "-5", "0", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.modal << " + " << c.additional);
        const std::optional<db::Currency> annual = AnnualFromModal(c.mode, money(c.modal), money(c.additional));
        // Compares first whether there is a result at all and stops on a difference, so the
        // comparison below dereferences both sides only when both hold a value.
        ASSERT_EQ(annual.has_value(), c.annual.has_value());
        if (annual)
            EXPECT_EQ(*annual, money(*c.annual));
    }
}
