// The product core without windows: the list's number texts, the rules of each kind's totals and
// texts, the list built from a person holding one product of every kind, its orders, and the
// detail balloon's text of each kind.

#include <ostream>

#include <QDate>

#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "products/core/detailtext.h"
#include "products/core/productformat.h"
#include "products/core/productlist.h"
#include "products/core/productlistbuilder.h"
#include "products/core/productrules.h"
#include "products/tests/productdata.h"

// Checks texts, totals and orders of the product core against literal values, using a fresh
// database where a list has to be built. Rows written to the database go through BuildProductList,
// and the resulting rows are compared field by field or passed on with their table fields to
// DetailText. Rules and number pictures are tried directly, without a database. This overload
// makes a failed comparison print a QString as readable quoted text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace products;

namespace {

// Builds an amount from its decimal text, so the expected value never passes through a double. The
// result of parse is used unchecked, so the text has to be a valid number.
db::Currency money(const char *text)
{
    return *db::Currency::parse(QString::fromLatin1(text));
}

} // namespace

TEST(ProductFormat, PicturesWriteTheTextsOfTheList)
{
    struct Case
    {
        const char *name;
        const char *picture;
        double value;
        const char *expected;
    };
    // Rounding comes first and the sign after it: -42.125 becomes 42.13 with the minus before the
    // dollar, while -0.001 becomes 0.00 and loses its minus. Optional digits vanish when they are
    // zero, so a rate of 4 shows no point and a rate of 0 leaves the per cent sign alone.
    const Case cases[] = {
        {"money with separators", MoneyFormat, 1234567.891, "$1,234,567.89"},
        {"money below one has no integer digit", MoneyFormat, 0.5, "$.50"},
        {"zero money", MoneyFormat, 0, "$.00"},
        {"negative money: sign before the dollar", MoneyFormat, -42.125, "-$42.13"},
        {"half a cent rounds away from zero", MoneyFormat, 0.125, "$.13"},
        {"negative that rounds to zero has no sign", MoneyFormat, -0.001, "$.00"},
        {"price keeps up to four decimals", PriceFormat, 12.34567, "$12.3457"},
        {"price keeps at least two", PriceFormat, 12.5, "$12.50"},
        {"shares", SharesFormat, 1234.5, "1,234.50"},
        {"units keep six decimals", UnitsFormat, 8.1234567, "8.123457"},
        {"rate with a per cent sign", RateFormat, 3.25, "3.25%"},
        {"whole rate has no point", RateFormat, 4, "4%"},
        {"zero rate is the sign alone", RateFormat, 0, "%"},
        {"carry into a new digit", MoneyFormat, 999.999, "$1,000.00"},
        {"face amount without decimals", FaceAmountFormat, 250000, "$250,000"},
        {"forced integer digit", "0.00", 0.5, "0.50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatNumber(QString::fromLatin1(c.picture), c.value), QString::fromLatin1(c.expected));
    }
}

TEST(ProductFormat, MoneyIsWrittenFromItsExactValue)
{
    // A double cannot hold this value exactly and might fall just under the half cent. The
    // currency type holds it exactly, so .345 rounds up to .35.
    EXPECT_EQ(FormatNumber(QString::fromLatin1(MoneyFormat), money("123456789012.345")), "$123,456,789,012.35");
    // Half a cent rounds away from zero to one cent, so unlike -0.001 this amount keeps its sign.
    EXPECT_EQ(FormatNumber(QString::fromLatin1(MoneyFormat), money("-0.005")), "-$.01");
    EXPECT_EQ(FormatNumber(QString::fromLatin1(ValueFormat), money("0")), "$.00");
    EXPECT_EQ(ListDateText(QDate(2024, 3, 5)), "03/05/2024");
    // An invalid date stands for a date not set and gives an empty text.
    EXPECT_EQ(ListDateText(QDate()), "");
}

TEST(ProductRules, StockTotalsCountADeclaredDistributionOnlyWhenReinvested)
{
    struct Case
    {
        bool declared, rid, ricg, counts;
    };
    // All eight combinations of the three flags. An entry counts unless it is declared and neither
    // RID nor RICG is set, so {true, false, false} is the only one left out.
    const Case matrix[] = {
        {false, false, false, true}, {false, true, false, true}, {false, false, true, true}, {false, true, true, true},
        {true, false, false, false}, {true, true, false, true},  {true, false, true, true},  {true, true, true, true},
    };
    for (const Case &c : matrix) {
        SCOPED_TRACE(testing::Message() << "Declared " << c.declared << " RID " << c.rid << " RICG " << c.ricg);
        StockTotals t;
        // One entry goes into fresh totals, so the result is either the whole entry or nothing.
        // 10.5 can be held exactly in a double, which allows the plain comparison.
        t.add({10.5, money("100"), c.declared, c.rid, c.ricg});
        EXPECT_EQ(t.TotalShares, c.counts ? 10.5 : 0.0);
        // Shares and money follow the same rule; an entry never counts for one of them alone.
        EXPECT_EQ(t.TotalContributions, c.counts ? money("100") : db::Currency());
    }
}

TEST(ProductRules, KindTextsAndCodes)
{
    // A blank code reads as an indexed annuity, just like 1; the fixed label needs an explicit 0.
    EXPECT_EQ(AnnuityLabel(""), "IA");
    EXPECT_EQ(AnnuityLabel("1"), "IA");
    EXPECT_EQ(AnnuityLabel("0"), "FA");
    EXPECT_EQ(StatusText("A"), "Active");
    EXPECT_EQ(StatusText("P"), "Inactive");
    // A status that was never filled in counts as inactive, not as active.
    EXPECT_EQ(StatusText(""), "Inactive");
    EXPECT_EQ(ProductIraText("4"), "Roth");
    EXPECT_EQ(ProductIraText("K"), "Joint");
    EXPECT_EQ(ProductIraText("0"), "Non-Qualified");
    // The Control Center has never listed the 529 plan.
    EXPECT_EQ(ProductIraText("L"), "");
    EXPECT_EQ(ProductIraText(""), "");
    EXPECT_EQ(ProductIraText("Z"), "");
    EXPECT_EQ(IRAStrings().size(), 21);
    EXPECT_EQ(AgentAppNumber("12345", "TX"), "12345-TX");
    // Without a state the hyphen is left out too.
    EXPECT_EQ(AgentAppNumber("12345", ""), "12345");
    // An empty input mask still holds its blanks and hyphens. It has to count as no number at all,
    // so that the second one is used.
    EXPECT_EQ(PersonStatusSsn("   -  -    ", "98-7654321"), "98-7654321");
    EXPECT_EQ(PersonStatusSsn("", "98-7654321"), "98-7654321");
    EXPECT_EQ(PersonStatusSsn("123-45-6789", "98-7654321"), "123-45-6789");
    EXPECT_EQ(PersonStatusId(7, 0, 0), "7-0-0");
}

TEST(ProductRules, StockBalanceIsPriceTimesSharesInMoney)
{
    EXPECT_EQ(StockBalance(12.5, 110), money("1375"));
    // 10.12345 * 3 = 30.37035, which rounds to 30.3704 at the four decimals kept for money. The
    // balance is not cut to cents here; that happens when it is written as text.
    EXPECT_EQ(StockBalance(10.12345, 3), money("30.3704"));
    EXPECT_EQ(StockBalance(0, 110), db::Currency());
}

TEST(ProductListBuilder, APersonWithEveryKindGivesTheseRowsExactly)
{
    producttest::ProductData data;
    producttest::addFixturePerson(data);
    const std::vector<ProductRow> rows = BuildProductList(data.db(), producttest::FixtureClient, 0);

    // Holds the texts as the list shows them, so formatting is checked together with the values. A
    // star and an empty text are different results and must not be swapped.
    struct Expected
    {
        int typ, seq;
        const char *label, *number, *sdate, *units, *company, *type, *value;
        QDate asOf;
        const char *status, *ira, *sfBalance, *icBalance, *unitPrice;
        double shares;
    };
    // Builders' order: stocks, variable annuities, variable life, annuities, policies, other
    // assets, agent appointments.
    const Expected expected[] = {
        {3, 1, "SF", "S-100", "01/15/2020", "110.00", "Vanguard", "Mutual Fund", "$1,000.00", QDate(2024, 6, 30),
         "Active", "Roth", "$1,375.00", "$1,125.00", "$12.50", 110},
        {4, 1, "VA", "VA-1", "03/01/2019", "12.50", "Jackson", "Variable Annuity", "$750.25", QDate(2024, 5, 31),
         "Inactive", "Traditional", "*", "$600.00", "", 12.5},
        {5, 2, "VL", "VL-9", "07/04/2018", "1.25", "Pacific", "VUL", "$.00", QDate(), "Active", "", "*", "$75.50", "",
         1.25},
        {2, 1, "FA", "FA-1", "09/09/2017", "3.25%", "Allianz", "Fixed", "$1,500.25", QDate(2024, 1, 31), "Active", "",
         "*", "$1,500.25", "3.25%", 0},
        {2, 2, "IA", "IA-2", "", "%", "Allianz", "Indexed", "$.00", QDate(), "Inactive", "", "*", "$.00", "%", 0},
        {1, 1, "PO", "P-1", "02/03/2015", "*", "Acme Life", "Whole Life", "$2,500.50", QDate(2023, 12, 31), "Active",
         "", "*", "*", "", 0},
        {10, 1, "AL", "H-1", "05/05/2010", "*", "Joint", "Home", "$350,000.00", QDate(2024, 3, 1), "Active", "", "*",
         "*", "", 0},
        {11, 1, "AA", "12345-TX", "08/01/2012", "*", "Acme Life", "Life", "$.00", QDate(), "Active", "", "*", "*", "",
         0},
        {11, 2, "AA", "12345", "", "*", "Zenith", "", "$.00", QDate(), "Inactive", "", "*", "*", "", 0},
    };
    // Stops the test when the counts differ, because the loop uses one index for both arrays.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ProductRow &r = rows[i];
        const Expected &e = expected[i];
        SCOPED_TRACE(e.number);
        EXPECT_EQ(r.ID, producttest::FixtureClient);
        EXPECT_EQ(r.Dep, 0);
        EXPECT_EQ(r.Typ, e.typ);
        EXPECT_EQ(r.Seq, e.seq);
        EXPECT_EQ(r.LMLabel, e.label);
        EXPECT_EQ(r.Number, e.number);
        EXPECT_EQ(r.SDate, e.sdate);
        EXPECT_EQ(r.TotalUnits, e.units);
        EXPECT_EQ(r.Company, e.company);
        EXPECT_EQ(r.ProductType, e.type);
        // The row keeps the current value as an amount, so its text has to be taken from the
        // model's cell.
        EXPECT_EQ(ProductListModel::cellText(r, ProductListModel::colValue), e.value);
        // The expected date goes through the same function as the list's, so the test does not
        // depend on one short date format. Appointments have no such date and show a star.
        EXPECT_EQ(r.AsOf, e.typ == 11 ? QStringLiteral("*") : ShortDateText(e.asOf));
        EXPECT_EQ(r.Status, e.status);
        EXPECT_EQ(r.IRAType, e.ira);
        EXPECT_EQ(r.SFBalance, e.sfBalance);
        EXPECT_EQ(r.ICBalance, e.icBalance);
        EXPECT_EQ(r.UnitPrice, e.unitPrice);
        EXPECT_DOUBLE_EQ(r.TotalShares, e.shares);
    }
    EXPECT_EQ(rows[0].Cusip, "922908363");
    EXPECT_EQ(rows[0].FundCode, "0040");
    EXPECT_EQ(rows[0].QSymbol, "VFIAX");
    // The balance is kept as an amount beside its text, and both have to agree.
    EXPECT_EQ(rows[0].SFBalanceFloat, money("1375"));

    // The dependent's list holds the dependent's products alone.
    const std::vector<ProductRow> dependent = BuildProductList(data.db(), producttest::FixtureClient, 1);
    // Stops here on a wrong count, since the next check reads the first row.
    ASSERT_EQ(dependent.size(), 1u);
    EXPECT_EQ(dependent[0].Number, "DEP-1");
    // A person without products, or one who does not exist, gives an empty list and no error.
    EXPECT_TRUE(BuildProductList(data.db(), 99, 0).empty());
}

TEST(ProductListBuilder, SubAccountsBelongToTheAccountNumberNotThePerson)
{
    producttest::ProductData data;
    // Two persons hold contracts with the same account number: both show the same sub-accounts.
    data.addProduct("VANN", 1, 0, 1, {{"Number", "SHARED"}});
    data.addProduct("VANN", 2, 0, 1, {{"Number", "SHARED"}});
    data.addRow("VANNSA", {{"Number", "SHARED"}, {"CUSIP", "X"}, {"FundCode", "1"}, {"CurrentValue", 10}});
    // Has the same CUSIP and fund code as the row above and differs in the account number. If the
    // number were ignored, the value would be 10 + 99 = 109.
    data.addRow("VANNSA", {{"Number", "OTHER"}, {"CUSIP", "X"}, {"FundCode", "1"}, {"CurrentValue", 99}});
    // The sub-account is stored once, so the second pass shows that the first person's list did
    // not use it up.
    for (int person : {1, 2}) {
        const std::vector<ProductRow> rows = BuildProductList(data.db(), person, 0);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].CurrentValue, money("10"));
    }
}

TEST(ProductListBuilder, RelationsListTheOtherPersonsOfTheHousehold)
{
    producttest::ProductData data;
    producttest::addFixturePerson(data);
    // A second dependent is needed so that a dependent's list can show both the main person and a
    // sibling.
    data.addPerson(producttest::FixtureClient, 2, "Baker Amy", {{"PreferredPhone", "555-100-4000"}});

    // Puts the key and the text of each related person in one line, so that a single comparison
    // covers who is listed, in which order and how.
    auto texts = [&](int dependentId) {
        QStringList out;
        for (const RelatedPerson &p : RelatedPersons(data.db(), producttest::FixtureClient, dependentId))
            out << QStringLiteral("%1-%2 %3").arg(p.ClientID).arg(p.DependentID).arg(p.text);
        return out;
    };
    // The person looked at is left out of the list: 7-0 is missing here and 7-1 in the next check.
    EXPECT_EQ(texts(0), QStringList({"7-1 Baker Tom - 555-100-3000", "7-2 Baker Amy - 555-100-4000"}));
    // Seen from a dependent, the main person comes first and stands in brackets.
    EXPECT_EQ(texts(1), QStringList({"7-0 [Baker Ann] - 555-100-2000", "7-2 Baker Amy - 555-100-4000"}));
}

TEST(ProductList, FiveOrdersIgnoreLetterCaseAndKeepInputOrderForEqualKeys)
{
    // All rows get the same client, so that the other keys decide the orders.
    auto row = [](int typ, int seq, const char *number, const char *company, const char *type, const char *sdate) {
        ProductRow r;
        r.ID = 1;
        r.Typ = typ;
        r.Seq = seq;
        r.Number = QString::fromLatin1(number);
        r.Company = QString::fromLatin1(company);
        r.ProductType = QString::fromLatin1(type);
        r.SDate = QString::fromLatin1(sdate);
        return r;
    };
    ProductList list;
    // The four rows repeat the same letters in different case and share company names, so a
    // comparison that minds case or shuffles equal rows gives a different result.
    list.setRows({row(3, 2, "b-2", "zeta", "x", "01/01/2020"), row(1, 1, "A-9", "Acme", "b", ""),
                  row(3, 1, "B-1", "acme", "A", ""), row(1, 2, "a-1", "ACME", "a", "")});
    // Reads the rows by position in the present order, so the same helper serves each order.
    auto numbers = [&] {
        QStringList out;
        for (int p = 0; p < list.size(); ++p)
            out << list.at(p).Number;
        return out.join(' ');
    };
    EXPECT_EQ(numbers(), "b-2 A-9 B-1 a-1");
    list.setOrder(ProductOrder::ByID);
    // For one person Seq comes before Typ: both rows with Seq 1 lead, policy before stock, and
    // then both with Seq 2.
    EXPECT_EQ(numbers(), "A-9 B-1 a-1 b-2");
    list.setOrder(ProductOrder::ByTyp);
    // The kind number leads, so both policies stand before both stocks. Within the policies a-1
    // comes first although its Seq is higher.
    EXPECT_EQ(numbers(), "a-1 A-9 B-1 b-2");
    list.setOrder(ProductOrder::ByNumber);
    // With case minded, the capitals A-9 and B-1 would come before a-1.
    EXPECT_EQ(numbers(), "a-1 A-9 B-1 b-2");
    list.setOrder(ProductOrder::ByCompany);
    // Three companies are equal apart from case, so the product type decides: A and a come before
    // b. B-1 and a-1 are still equal after that and keep their input order.
    EXPECT_EQ(numbers(), "B-1 a-1 A-9 b-2");
    list.setOrder(ProductOrder::InputOrder);
    // Sorting does not disturb the rows themselves, so the first order can be had back.
    EXPECT_EQ(numbers(), "b-2 A-9 B-1 a-1");

    // Finding a product and the nearest one in key order, seen from another order.
    list.setOrder(ProductOrder::ByCompany);
    // The position returned is one in the present order, so it can go straight to at, even though
    // the search goes by key and not by company.
    EXPECT_EQ(list.at(list.find(1, schema::ProductKind::Stock)).Number, "B-1");
    EXPECT_EQ(list.find(5, schema::ProductKind::Stock), -1);
    // The key exists, so the nearest row is the row itself. Its parts are client, dependent, kind
    // and sequence number.
    EXPECT_EQ(list.at(list.findNearest({1, 0, schema::ProductKind::Stock, 2})).Number, "b-2");
    EXPECT_EQ(list.at(list.findNearest({1, 0, schema::ProductKind::Policy, 2})).Number, "a-1");
    // Client 5 lies beyond all rows, so the last one in key order is returned.
    EXPECT_EQ(list.at(list.findNearest({5, 0, schema::ProductKind::Policy, 1})).Number, "b-2");
    // With no rows there is nothing near, and -1 says so.
    EXPECT_EQ(ProductList().findNearest({1, 0, schema::ProductKind::Policy, 1}), -1);

    EXPECT_EQ(productOrderFromName("ByTyp"), ProductOrder::ByTyp);
    // An empty name, as when no order was stored, falls back to the input order.
    EXPECT_EQ(productOrderFromName(""), ProductOrder::InputOrder);
    EXPECT_EQ(productOrderName(ProductOrder::ByCompany), "ByCompany");
}

TEST(DetailText, EachKindShowsItsLinesWithTheirLabels)
{
    producttest::ProductData data;
    producttest::addFixturePerson(data);
    const int c = producttest::FixtureClient;
    // Fills the optional lines of the policy and clears ReqDate, whose line must then be missing
    // from the text.
    data.db().execute("UPDATE POLICY SET AgentName = 'Jane Agent', Beneficiary = 'Kids', "
                      "AppDate = '2015-01-10', ReqDate = NULL WHERE Number = 'P-1'");
    // The cap rate of 0 has to leave its line out, and the current rate of 9 must not show,
    // because an indexed annuity lists its index rates instead.
    data.addProduct("ANNUITY", c, 0, 3,
                    {{"SubType", "1"}, {"IRAType", "4"}, {"IRAQStatus", true}, {"Owner", "Ann"}, {"IndexPartRate", 80.0},
                     {"IndexCapRate", 0.0}, {"Year1Bonus", 5.5}, {"CurrentRate", 9.0}});
    // The maturity date makes the bank and loan lines appear; the fixture's own other asset has
    // none and shows its status alone.
    data.addProduct("OASSETS", c, 0, 2,
                    {{"MaturityDate", QDate(2030, 1, 1)}, {"BankName", "First Bank"}, {"ModalAmount", 100},
                     {"Mode", "Monthly"}, {"AmountOwed", 5000}, {"TermLength", 30}, {"InterestRate", 6.5}});
    data.addProduct("VLIFE", c, 0, 3,
                    {{"Owner", "Ann"}, {"CoOwner", "Tom"}, {"Bene2", "Amy"}, {"Mode", "Annual"},
                     {"ModalAmount", 1200}, {"AnnualAmount", 1200}});
    data.addProduct("AGENTAPP", c, 0, 3, {{"ContactDate", QDate(2020, 2, 2)}, {"Bene1", "Ann"}});

    // Built after the changes above, because the rows are copies and would not follow later ones.
    const std::vector<ProductRow> rows = BuildProductList(data.db(), c, 0);
    // Takes the row from the list and the remaining fields from the product's own table, since
    // DetailText needs both.
    auto detail = [&](int typ, int seq) {
        for (const ProductRow &r : rows)
            if (r.Typ == typ && r.Seq == seq) {
                db::Table t(data.db(), schema::productTableName(ProductKind(typ)));
                // The key is compared with the fields of the current index, so the primary key has
                // to be chosen before findKey is called with client, dependent and sequence
                // number.
                t.setIndexName("idxPrimaryKey");
                t.open();
                EXPECT_TRUE(t.findKey({r.ID, r.Dep, r.Seq}));
                const QVariantMap fields = ProductFields(t);
                return DetailText(r, &fields);
            }
        // Reports a wrong kind or number in the case table by name; the empty text returned then
        // fails the comparison as well.
        ADD_FAILURE() << "no product " << typ << "/" << seq;
        return QString();
    };
    // Expected dates use the same formatter as the text under test, so the cases hold for whatever
    // short date format applies.
    auto d = [](int y, int m, int day) { return ShortDateText(QDate(y, m, day)); };

    struct Case
    {
        const char *name;
        int typ, seq;
        QString expected;
    };
    // Products added without a status show as Inactive. Labels are compared letter for letter,
    // including uneven blanks such as those in the modal line, so tidying a label changes the
    // result.
    const Case cases[] = {
        {"policy: dates only when set, amounts always", 1, 1,
         "Active\nPlan: WL-100\nAgent: Jane Agent\nBene: Kids\nApp. Date: " + d(2015, 1, 10) + "\nIssue Date: "
             + d(2015, 2, 3) + "\nFace Amount: $250,000\nMode: Monthly\nModal: $125.50\nAnnual: $1,506.00\nC. Value: "
             "$2,500.50"},
        {"fixed annuity: the current rate, no IRA text for the 529 plan", 2, 1, "Active\nCurrent Rate: 3.25%"},
        {"indexed annuity: rates above 0, qualified IRA", 2, 3,
         "Inactive\nRoth (Q)\nOwner: Ann\nParticipation Rate: 80%\nFirst Year Bonus: 5.5%"},
        {"stock: its own qualified flag, price and balance", 3, 1,
         "Active\nRoth (Q)\nAgent: Jane Agent\nOwner: Ann Baker\nCUSIP: 922908363\nFund # 0040\nQ. Symbol: VFIAX\n"
         "NAV/As of: $12.50 - "
             + d(2024, 6, 28) + "\nNAV * Shares: $1,375.00"},
        {"variable annuity: the transaction total", 4, 1, "Inactive\nTraditional\nTx Total: $600.00"},
        {"variable life: the co-owner reads as an owner", 5, 3,
         "Inactive\nOwner: Ann\nOwner: Tom\nBene 2: Amy\nMode: Annual\nModal  $: $1,200.00\nAnnual $: $1,200.00\n"
         "Tx Total: $.00"},
        {"other asset with a maturity date and no beneficiary", 10, 2,
         "Inactive\nMaturity Date: " + d(2030, 1, 1)
             + "\nBank Name: First Bank\nModal Amount: $100.00\nMode: Monthly\nLoan Balance: $5,000.00\nTerm Length: 30\n"
               "Interest Rate : 6.5%"},
        {"other asset without a maturity date", 10, 1, "Active"},
        {"agent appointment", 11, 3, "Inactive\nContact Date: " + d(2020, 2, 2) + "\nBeneficiary 1: Ann"},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        // Each case looks its product up again and opens its table anew, so no case depends on
        // where an earlier one left a table.
        EXPECT_EQ(detail(cs.typ, cs.seq), cs.expected);
    }

    // A product missing from its table (deleted by another user) shows its status alone.
    EXPECT_EQ(DetailText(rows[0], nullptr), "Active");
}
