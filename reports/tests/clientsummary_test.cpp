/*
 * Checks the client summary report at three levels: the small text helpers, the functions that
 * read and sum products from the database, and the finished print-out of the window. Household
 * fills the database, and everyone() gives the SummaryQuery that the Read functions take.
 * SummaryWindow opens the form on the same data, selects members, clicks Print and returns the
 * text of the PDF, in which form feeds part the pages. Two tests print to memory instead, to
 * measure positions. The Household must be built before the SummaryWindow and outlive it, since
 * the form is built on its ctx.
 */
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/report/printjob.h"
#include "reports/clientsummary.h"
#include "reports/fmclientsummary.h"
#include "reports/reportconventions.h"
#include "reports/tests/commissiondata.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reports;
using reportstest::money;

namespace {

// Builds a row from column names and values. A name given twice keeps the later value.
QVariantMap v(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap m;
    for (const auto &[k, value] : values)
        m.insert(QString::fromLatin1(k), value);
    return m;
}

QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A household with one active product of every kind: Ann Lee (the client), her son Carl (born on
// the zero date) and her wife Dora; and another client whose products must never show.
struct Household : reportstest::CommissionData
{
    // The sums expected further down are worked out from these rows, so a changed amount or an
    // added row has to be followed through the section totals and the grand total.
    Household()
    {
        ctx.IraTypeChars = {QString(), QStringLiteral("I"), QStringLiteral("R")};
        ctx.IraTypeStrings = {QString(), QStringLiteral("IRA"), QStringLiteral("Roth IRA")};
        addPerson(1, 0, QStringLiteral("Ann"), QStringLiteral("Lee"),
                  v({{"Status", "A"}, {"DOB", d("1960-05-10")}, {"TaxId", "123456789"}, {"Home", "555-0101"},
                     {"PreferredPhone", "555-0101"}, {"PreferredPhoneName", "Home"}, {"Address1", "1 Main St"},
                     {"City", "Springfield"}, {"State", "IL"}, {"ZipCode", "62701"}, {"PlusFour", "1234"},
                     {"Aaddress1", "PO Box 9"}, {"AzipCode", "62702"}}));
        addPerson(1, 1, QStringLiteral("Carl"), QStringLiteral("Lee"),
                  v({{"Status", "A"}, {"MI", "J"}, {"Relationship", "Son"}, {"DOB", d("1899-12-30")}}));
        addPerson(1, 2, QStringLiteral("Dora"), QStringLiteral("Lee"),
                  v({{"Status", "A"}, {"Relationship", "Wife"}, {"DOB", d("1962-03-01")}}));
        addPerson(2, 0, QStringLiteral("Zed"), QStringLiteral("Other"), v({{"Status", "A"}}));

        product("POLICY", 1, 0, 1,
                v({{"Number", "P-1"}, {"Company", "Acme Life"}, {"ProductType", "Whole Life"},
                   {"ModalPremium", "100.50"}, {"AddlSum", "20"}, {"CurrentValue", "5000.25"},
                   {"ProjectedValue65", "12000"}, {"FaceAmount", 250000}, {"IssueDate", d("2010-04-01")}}));
        product("POLICY", 1, 2, 1,
                v({{"Number", "P-2"}, {"Company", "Zenith"}, {"ModalPremium", "50"}, {"CurrentValue", "1000"},
                   {"FaceAmount", 10000}}));
        // This value of 999 and the 777 of the next row would show up in the policy total of
        // 6,000.25 if status or client were not checked.
        product("POLICY", 1, 0, 2, v({{"Number", "P-GONE"}, {"CurrentValue", "999"}}), "I");
        product("POLICY", 2, 0, 1, v({{"Number", "P-OTHER"}, {"CurrentValue", "777"}}));

        // The stored CurrentValue of 1500 does not follow from the deposits below: 92 shares at
        // 12.50 would make 1150. The gap lets a test tell a stored value from a computed one.
        product("STOCK", 1, 0, 1,
                v({{"Number", "S-1"}, {"FundCode", "F7"}, {"Company", "Fundco"}, {"CurrentPrice", 12.5},
                   {"CurrentValue", "1500"}, {"IRAType", "I"}, {"IRAQStatus", true}}));
        // Over the five rows the shares come to 100 + 2 - 10 + 0 = 92, with the 4 of the cash
        // capital gain left out. The cost basis is 1000 + 25 - 100 = 925: the sale lowers it by
        // its own CostBasis of 100, not by the 125 of its contribution.
        deposit(1, d("2024-01-10"), v({{"Shares", 100}, {"InitialContribution", "1000"}, {"InitialSharePrice", 10},
                                       {"CostBasis", "1000"}}));
        deposit(2, d("2024-03-15"), v({{"Declared", true}, {"RID", true}, {"DividendAmt", 0.25}, {"Shares", 2},
                                       {"InitialSharePrice", 12.5}, {"InitialContribution", "25"}, {"CostBasis", "25"}}));
        // A capital gain paid out in cash: declared, not reinvested, so its shares do not count.
        deposit(3, d("2024-06-15"), v({{"Declared", true}, {"DividendCGAmt", 0.5}, {"Shares", 4}}));
        deposit(4, d("2024-09-01"), v({{"Shares", -10}, {"InitialContribution", "-125"}, {"InitialSharePrice", 12.5},
                                       {"CostBasis", "-100"}}));
        deposit(5, d("2024-10-01"), v({{"TxType", "EX"}, {"Shares", 0}}));
        addRow(QStringLiteral("RECCODE"), v({{"RecordCode", "EX"}, {"Description", "Exchange"}}));

        // The annuity carries two different amounts: 20,000 as its stored value, and deposits of
        // 10,000 and 5,000.50 that make a balance of 15,000.50.
        product("ANNUITY", 1, 0, 1,
                v({{"Number", "A-1"}, {"Company", "Fixed Co"}, {"CurrentValue", "20000"}, {"CurrentRate", 3.25}}));
        addRow(QStringLiteral("ADEPOSIT"), v({{"ClientID", 1}, {"DependentID", 0}, {"SequenceNo", 1}, {"UniqueID", 1},
                                              {"DepositDate", d("2024-02-01")}, {"Amount", "10000"}, {"Mode", "Initial"}}));
        addRow(QStringLiteral("ADEPOSIT"), v({{"ClientID", 1}, {"DependentID", 0}, {"SequenceNo", 1}, {"UniqueID", 2},
                                              {"DepositDate", d("2024-08-01")}, {"Amount", "5000.50"},
                                              {"Mode", "Additional"}}));

        // The product number ties sub-accounts and transactions to the product, and the CUSIP and
        // FundCode values match a transaction to its sub-account. The owner is Carl, so the
        // product drops out when Ann or Dora alone is selected.
        product("VANN", 1, 1, 1, v({{"Number", "VA-1"}, {"Company", "Var Co"}, {"IRAQStatus", true}}));
        addRow(QStringLiteral("VANNSA"), v({{"Number", "VA-1"}, {"CUSIP", "C1"}, {"FundCode", "F1"},
                                            {"CurrentValue", "3000.10"}, {"UnitBalance", 120}, {"UnitValue", 25.0008}}));
        // A sub-account at a fixed rate, with no units. Its stored 1000 counts beside the 3000.10
        // of the other one.
        addRow(QStringLiteral("VANNSA"), v({{"Number", "VA-1"}, {"CUSIP", "C2"}, {"FundCode", "F2"},
                                            {"FixedAcct", true}, {"FixedRate", 4.5}, {"CurrentValue", "1000"}}));
        addRow(QStringLiteral("VANNTX"), v({{"Number", "VA-1"}, {"CUSIP", "C1"}, {"FundCode", "F1"}, {"UniqueID", 1},
                                            {"TxDate", d("2024-01-05")}, {"TxType", "BUY"}, {"Description", "Purchase"},
                                            {"Amount", "2500"}, {"Units", 100}, {"UnitPrice", 25}}));
        addRow(QStringLiteral("VANNTX"), v({{"Number", "VA-1"}, {"CUSIP", "C2"}, {"FundCode", "F2"}, {"UniqueID", 2},
                                            {"TxDate", d("2024-02-05")}, {"Amount", "1000"}}));

        product("VLIFE", 1, 0, 1, v({{"Number", "VL-1"}, {"Company", "Life Co"}, {"IssueAge", 40}}));
        addRow(QStringLiteral("VLIFESA"), v({{"Number", "VL-1"}, {"CUSIP", "C3"}, {"FundCode", "F3"},
                                             {"CurrentValue", "800"}}));
        addRow(QStringLiteral("VLIFETX"), v({{"Number", "VL-1"}, {"CUSIP", "C3"}, {"FundCode", "F3"}, {"UniqueID", 1},
                                             {"TxDate", d("2024-04-01")}, {"Amount", "300"}}));

        // A liability whose value is below zero lowers the totals but prints blank.
        product("OASSETS", 1, 0, 1, v({{"AssetType", "Car Loan"}, {"AmountOwed", "5000"}, {"CurrentValue", "-2000"}}));
        product("OASSETS", 1, 0, 2, v({{"AssetType", "House"}, {"CurrentValue", "300000"}}));
    }

    // The map is passed by value, so the caller's copy stays as it was. The inserts replace a
    // ClientID, DependentID, SequenceNo or Status given in it, so the arguments win.
    void product(const char *table, int client, int dependent, int seq, QVariantMap values, const char *status = "A")
    {
        values.insert(QStringLiteral("ClientID"), client);
        values.insert(QStringLiteral("DependentID"), dependent);
        values.insert(QStringLiteral("SequenceNo"), seq);
        values.insert(QStringLiteral("Status"), QString::fromLatin1(status));
        addRow(QString::fromLatin1(table), values);
    }

    // Adds a transaction to Ann's one stock, the product with client 1, dependent 0 and sequence
    // 1. The caller picks the UniqueID; the constructor has used 1 to 5, so later rows take other
    // numbers.
    void deposit(int unique, const QDate &date, QVariantMap values)
    {
        values.insert(QStringLiteral("ClientID"), 1);
        values.insert(QStringLiteral("DependentID"), 0);
        values.insert(QStringLiteral("SequenceNo"), 1);
        values.insert(QStringLiteral("UniqueID"), unique);
        values.insert(QStringLiteral("DepositDate"), date);
        addRow(QStringLiteral("SDEPOSIT"), values);
    }

    // The lambda holds a pointer to this Household, so the query must not be used after the
    // Household is gone. The date range and the sort stay at their defaults, and a test changes
    // them in the copy it receives.
    SummaryQuery everyone() const
    {
        SummaryQuery q;
        q.ClientID = 1;
        q.Selected = {{1, 0}, {1, 1}, {1, 2}};
        q.IraTypeText = [this](const QString &code) { return ctx.IraTypeText(code); };
        return q;
    }
};

// Sets the two key fields and leaves the rest at their defaults, which is enough to match a row
// against a MemberKey.
PersonRow person(int dependent)
{
    PersonRow p;
    p.ClientID = 1;
    p.DependentID = dependent;
    return p;
}

} // namespace

TEST(ReportConventions, ClientBlockShowsADependentOnlyWhenItAloneIsSelected)
{
    // The rows run 0, 1, 2, so a row's position equals its DependentID and the expected numbers
    // read the same either way.
    const QList<PersonRow> rows {person(0), person(1), person(2)};
    struct Case
    {
        const char *name;
        QList<MemberKey> selected;
        std::optional<int> shown;
    };
    // Once two members are selected the client is shown, whether or not the client is one of them.
    // The order of the selection does not matter: dependent 2 listed before the client still gives
    // 0.
    const Case cases[] = {
        {"the client alone", {{1, 0}}, 0},
        {"one dependent alone", {{1, 2}}, 2},
        {"the client and a dependent", {{1, 2}, {1, 0}}, 0},
        {"two dependents", {{1, 2}, {1, 1}}, 0},
        {"nobody", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClientBlockPerson(rows, c.selected), c.shown);
    }
    // A household whose client row is missing still shows the one dependent chosen.
    EXPECT_EQ(ClientBlockPerson({person(1), person(2)}, {{1, 2}, {1, 1}}), 0);
}

TEST(ReportConventions, TextsOfEmptyAndZeroValues)
{
    // An amount below one dollar has no zero before the point.
    EXPECT_EQ(moneyText(db::Currency()), QStringLiteral("$.00"));
    EXPECT_EQ(moneyText(money("0.5")), QStringLiteral("$.50"));
    // A half cent rounds away from zero, so 67.125 becomes 67.13. The minus goes before the dollar
    // sign.
    EXPECT_EQ(moneyText(money("-1234567.125")), QStringLiteral("-$1,234,567.13"));
    EXPECT_EQ(wholeDollarText(money("250000")), QStringLiteral("$250,000"));
    EXPECT_EQ(rateText(3.25), QStringLiteral("3.25%"));
    // The id is split after its second digit. An empty one leaves just the hyphen.
    EXPECT_EQ(TaxIdText(QStringLiteral("123456789")), QStringLiteral("12-3456789"));
    EXPECT_EQ(TaxIdText(QString()), QStringLiteral("-"));
    // The zero date stands for no date, so the texts made from it are empty and do not show a day
    // in 1899.
    EXPECT_EQ(slashDateText(QDate(1899, 12, 30)), QString());
    EXPECT_EQ(slashDateText(QDate(2024, 3, 5)), QStringLiteral("03/05/2024"));
    EXPECT_EQ(BirthdateAgeText(QDate(1899, 12, 30)), QString());
    // From here on today is May 9, 2024, one day before the birthday below, so 63 years are
    // completed and not 64. Unlike slashDateText, BirthdateAgeText does not pad the month with a
    // zero.
    os::FixedClock clock(QDateTime(QDate(2024, 5, 9), QTime(12, 0)));
    EXPECT_EQ(BirthdateAgeText(QDate(1960, 5, 10)), QStringLiteral("5/10/1960  (63)"));
    // A person's name wins over the company, and a missing middle initial leaves no double space.
    // The company is used when the name parts are empty.
    EXPECT_EQ(OwnerName(QStringLiteral("Ann"), QString(), QStringLiteral("Lee"), QStringLiteral("Co")),
              QStringLiteral("Ann Lee"));
    EXPECT_EQ(OwnerName(QStringLiteral("Carl"), QStringLiteral("J"), QStringLiteral("Lee"), QString()),
              QStringLiteral("Carl J Lee"));
    EXPECT_EQ(OwnerName(QString(), QString(), QString(), QStringLiteral("Lee Group")), QStringLiteral("Lee Group"));
}

TEST(ClientSummary, StockTransactionTypeTexts)
{
    const QHash<QString, QString> codes {{QStringLiteral("EX"), QStringLiteral("Exchange")}};
    struct Case
    {
        const char *name;
        const char *txType;
        double shares;
        bool declared;
        double dividend;
        const char *text;
    };
    // The cases fix which rule comes first. A code found in the table decides, even with shares
    // below zero. Next, negative shares mean a sale, also on a declared row. A declared row still
    // undecided is a dividend when DividendAmt is above zero and a capital gain when it is zero;
    // the rest is a purchase. For example, ZZ is not in the table, so with -1 share it ends as
    // Sale.
    const Case cases[] = {
        {"a known code wins", "EX", -5, true, 1, "EX-Exchange"},
        {"a dividend", "", 3, true, 0.25, "Div.Distr."},
        {"a capital gain", "", 3, true, 0, "CG Distr."},
        {"a distribution of no shares", "ZZ", 0, true, 0, "CG Distr."},
        {"a purchase", "", 10, false, 0, "Purchase"},
        {"nothing bought", "", 0, false, 0, "Purchase"},
        {"an unknown code selling", "ZZ", -1, false, 0, "Sale"},
        {"a declared row selling", "", -1, true, 0.5, "Sale"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StockTx tx;
        tx.TxType = QString::fromLatin1(c.txType);
        tx.Shares = c.shares;
        tx.Declared = c.declared;
        tx.DividendAmt = c.dividend;
        EXPECT_EQ(StockTxTypeText(tx, codes), QString::fromLatin1(c.text));
    }
}

TEST(ClientSummary, SumsOfAHouseholdWithOneProductOfEveryKind)
{
    Household h;
    const SummaryQuery q = h.everyone();

    const QList<PolicyLine> policies = ReadPolicies(h.pelk(), q);
    ASSERT_EQ(policies.size(), 2);   // neither the inactive policy nor the other client's
    // ModalPremium plus AddlSum: 100.50 + 20. With the 50 of Dora's policy the section comes to
    // 170.50.
    EXPECT_EQ(policies.at(0).PremiumShown(), money("120.50"));
    PolicySectionTotals pt;
    for (const PolicyLine &p : policies)
        pt.add(p);
    EXPECT_EQ(pt.Premium, money("170.50"));
    EXPECT_EQ(pt.Value, money("6000.25"));
    EXPECT_EQ(pt.Face, 260000);

    const QList<StockLine> stocks = ReadStocks(h.pelk(), q);
    // Stops the test before at(0), which must not be called on an empty list.
    ASSERT_EQ(stocks.size(), 1);
    EXPECT_EQ(stocks.at(0).Transactions.size(), 5);
    EXPECT_DOUBLE_EQ(stocks.at(0).Totals.TotalShares, 92);   // the cash capital gain adds none
    EXPECT_EQ(stocks.at(0).Totals.TotalCostBasis, money("925"));
    EXPECT_EQ(stocks.at(0).IraText, QStringLiteral("Q-IRA"));

    const QList<AnnuityLine> annuities = ReadAnnuities(h.pelk(), q);
    ASSERT_EQ(annuities.size(), 1);
    EXPECT_EQ(annuities.at(0).Totals.Balance, money("15000.50"));

    const QList<VariableLine> vanns = ReadVariableProducts(h.pelk(), q, products::ProductKind::VariableAnnuity);
    ASSERT_EQ(vanns.size(), 1);
    // The owner's name comes from Carl's person row, with his middle initial. The amounts below
    // are sums over both sub-accounts: 2500 + 1000 in transactions and 3000.10 + 1000 in value.
    EXPECT_EQ(vanns.at(0).OwnerName, QStringLiteral("Carl J Lee"));
    EXPECT_EQ(vanns.at(0).Transactions.Amount, money("3500"));
    EXPECT_EQ(vanns.at(0).Balance.CurrentValue, money("4000.10"));
    ASSERT_EQ(vanns.at(0).SubAccounts.size(), 2);
    EXPECT_EQ(vanns.at(0).SubAccounts.at(0).Transactions.size(), 1);
    EXPECT_EQ(vanns.at(0).SubAccounts.at(1).Transactions.size(), 1);

    const QList<VariableLine> vlifes = ReadVariableProducts(h.pelk(), q, products::ProductKind::VariableLife);
    ASSERT_EQ(vlifes.size(), 1);
    EXPECT_EQ(vlifes.at(0).Transactions.Amount, money("300"));
    EXPECT_EQ(vlifes.at(0).Balance.CurrentValue, money("800"));

    OtherAssetSectionTotals ot;
    for (const OtherAssetLine &a : ReadOtherAssets(h.pelk(), q))
        ot.add(a);
    // The car loan fills Loans from AmountOwed, and its negative value counts in Value as well:
    // 300,000 - 2,000 = 298,000.
    EXPECT_EQ(ot.Loans, money("5000"));
    EXPECT_EQ(ot.Value, money("298000"));
}

TEST(ClientSummary, DateRangeLimitsTheTransactionSumsButNotTheStoredValues)
{
    Household h;
    SummaryQuery q = h.everyone();
    // The range holds the stock rows of March 15 and June 15. The second is the cash capital gain,
    // so 2 shares and a cost of 25 remain. The annuity deposits of February 1 and August 1 both
    // lie outside, which leaves a balance of zero.
    q.DateRange = true;
    q.From = d("2024-03-01");
    q.Thru = d("2024-06-30");
    const QList<StockLine> stocks = ReadStocks(h.pelk(), q);
    ASSERT_EQ(stocks.size(), 1);
    EXPECT_EQ(stocks.at(0).Transactions.size(), 2);
    EXPECT_DOUBLE_EQ(stocks.at(0).Totals.TotalShares, 2);
    EXPECT_EQ(stocks.at(0).Totals.TotalCostBasis, money("25"));
    EXPECT_EQ(stocks.at(0).CurrentValue, money("1500"));
    EXPECT_EQ(ReadAnnuities(h.pelk(), q).at(0).Totals.Balance, db::Currency());
    EXPECT_EQ(ReadVariableProducts(h.pelk(), q, products::ProductKind::VariableLife).at(0).Transactions.Amount,
              money("300"));
    // This balance comes from the values stored with the sub-accounts, so it stays whole although
    // both transactions are dated before March.
    EXPECT_EQ(ReadVariableProducts(h.pelk(), q, products::ProductKind::VariableAnnuity).at(0).Balance.CurrentValue,
              money("4000.10"));

    // Only a Thru date: everything up to it.
    q.From = QDate();
    // An invalid From sets no lower limit. The deposit of February 1 now counts, while August 1 is
    // still past June 30.
    EXPECT_EQ(ReadAnnuities(h.pelk(), q).at(0).Totals.Balance, money("10000"));
}

TEST(ClientSummary, ProductsOfMembersNotSelectedAreLeftOut)
{
    Household h;
    SummaryQuery q = h.everyone();
    // The stock is Ann's and the variable annuity is Carl's, so both of those lists must come back
    // empty.
    q.Selected = {{1, 2}};   // Dora alone
    const QList<PolicyLine> policies = ReadPolicies(h.pelk(), q);
    ASSERT_EQ(policies.size(), 1);
    EXPECT_EQ(policies.at(0).Number, QStringLiteral("P-2"));
    EXPECT_TRUE(ReadStocks(h.pelk(), q).isEmpty());
    EXPECT_TRUE(ReadVariableProducts(h.pelk(), q, products::ProductKind::VariableAnnuity).isEmpty());
}

namespace {

struct SummaryWindow
{
    // The setup and status dialogs are off so that a click on Print runs through without a user.
    // The PDF goes into the Household's own directory.
    explicit SummaryWindow(Household &h) : w(h.ctx)
    {
        w.ClientID = 1;
        w.ReportOutput.showSetupDialog = false;
        w.ReportOutput.showStatus = false;
        w.ReportOutput.destination = report::Destination::File;
        w.ReportOutput.fileName = h.dir.file(QStringLiteral("summary.pdf"));
        w.show();
    }

    // Items are found by the key they carry and not by their place in the list, so the list's
    // order does not matter. Clearing first makes a second call replace the earlier selection.
    void select(QList<int> dependents)
    {
        w.MemberList->clearSelection();
        for (int i = 0; i < w.MemberList->count(); ++i)
            if (dependents.contains(memberKeyOf(w.MemberList->item(i)).DependentID))
                w.MemberList->item(i)->setSelected(true);
    }

    // The file is read as soon as click() returns, so the form has to finish the report within the
    // click. A second print uses the same file name.
    QString print()
    {
        w.PrintBtn->click();
        return reportstest::pdfText(w.ReportOutput.fileName);
    }

    TfmClientSummary w;
};

} // namespace

TEST(ClientSummaryWindow, PrintsTheWholeHouseholdWithItsGrandTotal)
{
    // The date in the page header and Ann's age of 64 both depend on this day.
    os::FixedClock clock(QDateTime(QDate(2024, 11, 20), QTime(9, 0)));
    Household h;
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    EXPECT_EQ(sw.w.windowTitle(), QStringLiteral("Client Summary"));
    ASSERT_EQ(sw.w.MemberList->count(), 3);
    EXPECT_TRUE(sw.w.MemberList->selectedItems().isEmpty());

    // Nothing is selected yet, so this click must end in a message and start no job. The message
    // count is still 1 after the real print below, which shows that printing raised no message of
    // its own.
    sw.w.PrintBtn->click();
    EXPECT_EQ(msgs.texts(), QStringList {QStringLiteral("Select one or more members first")});
    EXPECT_EQ(sw.w.lastJob(), nullptr);

    sw.select({0, 1, 2});
    const QString text = sw.print();
    EXPECT_EQ(msgs.count(), 1) << msgs.texts().join(QLatin1Char('|')).toStdString();
    // The grand total adds six sections: 6,000.25 + 1,500 + 20,000 + 4,000.10 + 800 + 298,000 =
    // 330,300.35. The fixed annuity enters with its stored value, not with the 15,000.50 printed
    // as its balance. The ZIP code is that of the main address, because PrintAltAddress is not
    // set.
    for (const char *expected :
         {"November 20, 2024", "Client Summary", "Page 1", "CLIENT NAME:", "Ann Lee", "TAX ID:", "12-3456789",
          "5/10/1960", "(64)", "62701-1234", "555-0101 (H)", "Family Members", "Carl J Lee", "Son", "Dora Lee",
          "03/01/1962", "Policies", "$120.50", "$250,000", "TOTALS:", "$170.50", "$6,000.25", "Stocks/Mutual Funds",
          "Q-IRA", "92.00", "$925.00", "EX-Exchange", "Div.Distr.", "CG Distr.", "Sale", "Purchase", "S/F TOTAL:",
          "Fixed Annuity", "$15,000.50", "Initial", "Variable Annuity", "C1-F1", "VA TOTAL:", "$4,000.10", "VA-1 Q",
          "Variable Life", "VL TOTAL:", "$800.00", "Other Assets/Liabilities", "A/L TOTALS:", "$5,000.00",
          "$298,000.00", "GRAND TOTAL:", "$330,300.35", "The accuracy of all figures"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    // Carl was born on the zero date: no birthdate and no age.
    EXPECT_FALSE(text.contains(QStringLiteral("12/30/1899")));
    EXPECT_FALSE(text.contains(QStringLiteral("P-OTHER")));
    EXPECT_FALSE(text.contains(QStringLiteral("P-GONE")));
    // The negative liability prints blank.
    EXPECT_FALSE(text.contains(QStringLiteral("-$2,000.00")));
}

TEST(ClientSummaryWindow, OneDependentAloneIsTheBlockPersonAndOnlyHerProductsCount)
{
    Household h;
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    sw.select({2});
    // Turns the client details off, so the HOME PHONE: label must be gone from the text.
    sw.w.IncludeClient->setChecked(false);
    const QString text = sw.print();
    EXPECT_TRUE(text.contains(QStringLiteral("Dora Lee")));
    EXPECT_FALSE(text.contains(QStringLiteral("HOME PHONE:")));
    EXPECT_TRUE(text.contains(QStringLiteral("P-2")));
    EXPECT_FALSE(text.contains(QStringLiteral("P-1")));
    // The family section lists every active dependent, selected or not.
    EXPECT_TRUE(text.contains(QStringLiteral("Carl J Lee")));
    // This is the value of P-2, the one product Dora owns.
    EXPECT_TRUE(text.contains(QStringLiteral("$1,000.00")));
}

TEST(ClientSummaryWindow, GrandTotalPrintsAlsoWhenNoSectionIsChosen)
{
    Household h;
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    sw.select({0});
    // Clearing the options must also bring the controls that depend on them into line: the
    // account-and-fund box, the date panel and the notice text.
    sw.w.DeselectAllBtnClick();
    EXPECT_FALSE(sw.w.PrintAcctPlusFund->isEnabled());
    EXPECT_TRUE(sw.w.PanelFromThru->isHidden());
    EXPECT_FALSE(sw.w.Memo1->isEnabled());
    const QString text = sw.print();
    EXPECT_TRUE(text.contains(QStringLiteral("GRAND TOTAL:"))) << text.toStdString();
    // Ann does have products, yet the total is zero: a section that is not chosen adds nothing to
    // it.
    EXPECT_TRUE(text.contains(QStringLiteral("$.00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Policies")));
    EXPECT_FALSE(text.contains(QStringLiteral("The accuracy")));
}

TEST(ClientSummaryWindow, HeadingsRepeatAfterPageBreaksInsideTransactions)
{
    // The added rows take UniqueID 100 to 189 and dates from January 1 to March 31, 2023, which
    // keeps them apart from the fixture's rows of 2024.
    Household h;
    // Enough transactions to run the stock over several pages.
    for (int i = 0; i < 90; ++i)
        h.deposit(100 + i, QDate(2023, 1, 1).addDays(i),
                  v({{"Shares", 1}, {"InitialContribution", "10"}, {"InitialSharePrice", 10}, {"CostBasis", "10"}}));
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    sw.select({0});
    // A form feed separates the pages, so index 0 is page 1 and index i is page i + 1.
    const QStringList pages = sw.print().split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 3);
    int continued = 0;
    for (int i = 1; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QString &page = pages.at(i);
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1").arg(i + 1)));
        EXPECT_TRUE(page.contains(QStringLiteral("Client Summary")));
        // The fixture's own stock rows are dated 2024, so /2023 marks a page that holds some of
        // the added ones.
        if (page.contains(QStringLiteral("01/01/2023")) || page.contains(QStringLiteral("/2023"))) {
            // A page that goes on with the stock's transactions starts with its headings again.
            EXPECT_TRUE(page.contains(QStringLiteral("Stocks/Mutual Funds")));
            EXPECT_TRUE(page.contains(QStringLiteral("Tx Date")));
            EXPECT_TRUE(page.contains(QStringLiteral("Type-Description")));
            ++continued;
        }
    }
    // Without this count the test would also pass if no later page held a transaction, because the
    // heading checks would not have run.
    EXPECT_GE(continued, 1);
}

TEST(ClientSummaryWindow, OptionsAreRememberedBetweenShowings)
{
    Household h;
    testsupport::ScriptedMessages msgs;
    {
        // The first window lives in its own block, so it is closed and destroyed before the second
        // one is built and reads the options.
        SummaryWindow sw(h);
        sw.w.IncludePolicy->setChecked(false);
        // click() emits clicked() as a user's click does, while setChecked() does not. The form
        // has to react here for PrintAcctPlusFund to follow.
        sw.w.IncludeStock->click();   // off: the account-and-fund box goes dark
        sw.w.DateEditFrom->setText(QStringLiteral("01/01/2024"));
        sw.w.SELeftMargin->setValue(0.25);
        sw.w.IncludeClient->setChecked(false);
        sw.w.Memo1->setPlainText(QStringLiteral("Line one\nLine two"));
        sw.w.close();
    }
    SummaryWindow again(h);
    EXPECT_FALSE(again.w.IncludePolicy->isChecked());
    EXPECT_FALSE(again.w.IncludeStock->isChecked());
    EXPECT_FALSE(again.w.PrintAcctPlusFund->isEnabled());
    EXPECT_EQ(again.w.DateEditFrom->text(), QStringLiteral("01/01/2024"));
    EXPECT_DOUBLE_EQ(again.w.SELeftMargin->value(), 0.25);
    EXPECT_TRUE(again.w.IncludeClient->isChecked());   // not kept
    EXPECT_EQ(again.w.Memo1->toPlainText(), QStringLiteral("Line one\nLine two"));
}

TEST(ClientSummaryWindow, PageShiftMovesTheColumnsButNotTheHeaderTitlesOrNotice)
{
    Household h;
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    sw.select({0});
    // Printing to memory keeps the pages as items with positions, which the extracted PDF text
    // does not offer.
    sw.w.ReportOutput.destination = report::Destination::Memory;
    // Prints and measures in one step, so the two calls differ by the margin alone. By index the
    // result holds the client label, Ann Lee, the Policies title, the header title, the page
    // number and P-1. A text that is not found gives -1.
    const auto positions = [&sw] {
        sw.w.PrintBtn->click();
        const report::Page &page = sw.w.lastJob()->document().pages.at(0);
        const auto left = [&page](const char *text) {
            const report::TextItem *item = page.find(QString::fromLatin1(text));
            return item ? item->left() : -1.0;
        };
        // Measured at its right edge: the label is right-aligned, so its left edge would also
        // depend on the width of the text.
        const report::TextItem *label = page.find(QStringLiteral("CLIENT NAME:"));
        return QList<double> {label ? label->right() : -1.0, left("Ann Lee"), left("Policies"),
                              left("Client Summary"), left("Page 1"), left("P-1")};
    };
    const QList<double> before = positions();
    // The column texts must move by exactly this value, which relies on the window starting with
    // no shift.
    sw.w.SELeftMargin->setValue(1.0);
    const QList<double> after = positions();
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NEAR(after.at(0) - before.at(0), 1.0, 1e-6);   // right-aligned label
    EXPECT_NEAR(after.at(1) - before.at(1), 1.0, 1e-6);
    EXPECT_NEAR(after.at(5) - before.at(5), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(after.at(2), before.at(2));           // centred section title
    EXPECT_DOUBLE_EQ(after.at(3), before.at(3));           // page header
    EXPECT_DOUBLE_EQ(after.at(4), before.at(4));
    // The notice starts at the left margin whatever the shift.
    const report::Document &doc = sw.w.lastJob()->document();
    // The notice follows the grand total, so it is looked for on the last page. The shift is still
    // 1.0 at this point.
    const report::TextItem *notice = doc.pages.last().find(QStringLiteral("The accuracy"), true);
    ASSERT_NE(notice, nullptr);
    EXPECT_DOUBLE_EQ(notice->left(), 0.5);
}

TEST(ClientSummaryWindow, GroupClientListsEmployeesWithTheirEmploymentDate)
{
    Household h;
    // Dora is the one person with dependent number 2, so the statement needs no ClientID.
    h.pelk().execute(QStringLiteral("UPDATE LCLIENT SET EmployDate = '2015-06-01' WHERE DependentID = 2"));
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    // Makes the member list one of employees: the title changes from Family Members to Employees
    // and the employment date is printed.
    sw.w.EnableGroup = true;
    sw.select({0});
    sw.w.DeselectAllBtnClick();
    // With the product sections off, names can come from the client block and the employee list
    // alone. That gives the count of one for Ann Lee its meaning: the block prints her and the
    // list does not.
    sw.w.IncludeDependents->setChecked(true);
    const QString text = sw.print();
    EXPECT_TRUE(text.contains(QStringLiteral("Employees"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Family Members")));
    EXPECT_TRUE(text.contains(QStringLiteral("Employment Date")));
    EXPECT_TRUE(text.contains(QStringLiteral("06/01/2015")));
    // By name: Carl before Dora, the client's own row not among them.
    EXPECT_LT(text.indexOf(QStringLiteral("Carl J Lee")), text.indexOf(QStringLiteral("Dora Lee")));
    EXPECT_EQ(text.count(QStringLiteral("Ann Lee")), 1);
}

TEST(ClientSummaryWindow, AccountAndFundRunOnUncutAtTheEdge)
{
    Household h;
    // The fixture holds a single stock row, so no WHERE is needed. The long number makes the
    // joined text wider than its column.
    h.pelk().execute(QStringLiteral("UPDATE STOCK SET Number = 'ACCOUNT-1234567890', FundCode = 'FUND777'"));
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    sw.select({0});
    sw.w.ReportOutput.destination = report::Destination::Memory;
    EXPECT_FALSE(sw.w.PrintAcctPlusFund->isEnabled());
    // IncludeStock starts checked, so two clicks leave it checked again, but the second one makes
    // the form enable PrintAcctPlusFund.
    sw.w.IncludeStock->click();
    sw.w.IncludeStock->click();
    ASSERT_TRUE(sw.w.PrintAcctPlusFund->isEnabled());
    sw.w.PrintAcctPlusFund->setChecked(true);
    sw.w.SELeftMargin->setValue(0.5);
    sw.w.PrintBtn->click();
    // Keeps the first match over the pages and stays null if there is none, which the assertion
    // stops on before item is used.
    const report::TextItem *item = nullptr;
    for (const report::Page &page : sw.w.lastJob()->document().pages)
        if (!item)
            item = page.find(QStringLiteral("ACCOUNT-1234567890 - FUND777"));
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->left(), 0.55);   // not moved by the shift
    EXPECT_GT(item->right(), 0.55 + 1.4);   // wider than the first column, and not cut
}

TEST(ClientSummaryWindow, VariableLifeTransactionsGoOnWithTheirHeadingsOnANewPage)
{
    // The added rows carry the number, CUSIP and FundCode of the fixture's sub-account, so they
    // are listed under it. Their UniqueID starts at 10, clear of the 1 already there.
    Household h;
    for (int i = 0; i < 80; ++i)
        h.addRow(QStringLiteral("VLIFETX"),
                 v({{"Number", "VL-1"}, {"CUSIP", "C3"}, {"FundCode", "F3"}, {"UniqueID", 10 + i},
                    {"TxDate", QDate(2022, 1, 1).addDays(i)}, {"TxType", "PRM"}, {"Description", "Premium"},
                    {"Amount", "10"}}));
    // A variable annuity without sub-accounts: no sub-account heading, a balance of zero.
    h.product("VANN", 1, 0, 2, v({{"Number", "VA-EMPTY"}, {"Company", "Empty Co"}}));
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    sw.select({0});
    sw.w.DeselectAllBtnClick();
    sw.w.IncludeVanns->setChecked(true);
    sw.w.IncludeVlifes->setChecked(true);
    // Turns the transaction lines on again after DeselectAllBtnClick; the PRM-Premium texts below
    // appear in them.
    sw.w.IncludeDeposits->click();
    const QString text = sw.print();
    // The text before the Variable Life title holds the annuity section. Selecting Ann alone
    // leaves Carl's VA-1 out, so VA-EMPTY is the one variable annuity, and the absent fund heading
    // and the zero total are both due to it.
    const QString annuities = text.left(text.indexOf(QStringLiteral("Variable Life")));
    EXPECT_TRUE(annuities.contains(QStringLiteral("VA-EMPTY"))) << text.toStdString();
    EXPECT_FALSE(annuities.contains(QStringLiteral("CUSIP-Fund No.")));
    EXPECT_TRUE(annuities.contains(QStringLiteral("VA TOTAL: $.00")));
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    int continued = 0;
    for (int i = 1; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // A page without these transactions has no headings to repeat. The counter makes sure that
        // at least one page was checked.
        if (!pages.at(i).contains(QStringLiteral("PRM-Premium")))
            continue;
        EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Variable Life")));
        EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Type-Description")));
        ++continued;
    }
    EXPECT_GE(continued, 1);
}

TEST(ClientSummary, ProductSortOrdersTheRows)
{
    Household h;
    // Carl (dependent 1) is renamed Zack, so that name order and member order differ.
    h.pelk().execute(QStringLiteral("UPDATE LCLIENT SET FirstName = 'Zack' WHERE ClientID = 1 AND DependentID = 1"));
    h.product("POLICY", 1, 1, 1, v({{"Number", "P-ZACK"}, {"Company", "Aardvark Life"}}));
    h.product("POLICY", 1, 0, 3, v({{"Number", "P-ANN-NEW"}, {"Company", "Acme Life"}, {"IssueDate", d("2020-01-01")}}));
    // The default order follows the dependent number: Ann 0, Zack 1, Dora 2. By name Dora comes
    // before Zack, and by company Aardvark comes before Acme and Zenith. Ann's two Acme policies
    // tie in all three orders, and the later issue date then comes first: P-ANN-NEW of 2020 before
    // P-1 of 2010.
    const struct
    {
        ProductSort sort;
        QStringList numbers;
    } cases[] = {
        {ProductSort::Default, {"P-ANN-NEW", "P-1", "P-ZACK", "P-2"}},
        {ProductSort::LastFirstName, {"P-ANN-NEW", "P-1", "P-2", "P-ZACK"}},
        {ProductSort::CompanyDate, {"P-ZACK", "P-ANN-NEW", "P-1", "P-2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.sort));
        SummaryQuery q = h.everyone();
        q.Sort = c.sort;
        QStringList numbers;
        for (const PolicyLine &p : ReadPolicies(h.pelk(), q))
            numbers << p.Number;
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(ClientSummaryWindow, ClientBlockPrintsTheAlternateAddressWhenAskedTo)
{
    Household h;
    // The fixture already holds both addresses for Ann; the flag set here decides which of them
    // prints.
    h.pelk().execute(QStringLiteral("UPDATE LCLIENT SET PrintAltAddress = 1, OfficeExt = '12', Office = '555-0199' "
                                    "WHERE ClientID = 1 AND DependentID = 0"));
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    sw.select({0});
    sw.w.DeselectAllBtnClick();
    const QString text = sw.print();
    EXPECT_TRUE(text.contains(QStringLiteral("ADDRESS 1: PO Box 9"))) << text.toStdString();
    // The 1234 of the main address must not be joined to the alternate ZIP code. The space after
    // 62702 in the expected text rules out a hyphen.
    EXPECT_TRUE(text.contains(QStringLiteral("ZIP CODE: 62702 "))) << text.toStdString();   // no extension
    EXPECT_FALSE(text.contains(QStringLiteral("1 Main St")));
    EXPECT_TRUE(text.contains(QStringLiteral("555-0199 x.12")));
}

TEST(ClientSummaryWindow, NoticeLongerThanTheRoomLeftStartsOnANewPage)
{
    Household h;
    testsupport::ScriptedMessages msgs;
    SummaryWindow sw(h);
    sw.select({0});
    sw.w.DeselectAllBtnClick();
    // DeselectAllBtnClick has turned the notice off, so this click turns it on again.
    sw.w.PrintNotice->click();
    QStringList notice;
    // Thirty lines are more than fit below the grand total. Exactly two pages must result, because
    // the notice moves as a whole and is not split.
    for (int i = 1; i <= 30; ++i)
        notice << QStringLiteral("Notice line %1").arg(i);
    sw.w.Memo1->setPlainText(notice.join(QLatin1Char('\n')));
    const QStringList pages = sw.print().split(QLatin1Char('\f'));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("GRAND TOTAL:")));
    EXPECT_FALSE(pages.at(0).contains(QStringLiteral("Notice line 1")));
    EXPECT_TRUE(pages.at(1).contains(QRegularExpression(QStringLiteral("Notice line 1\\b"))));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Notice line 30")));

    // A short notice stays with the grand total.
    sw.w.Memo1->setPlainText(QStringLiteral("Short notice"));
    const QString text = sw.print();
    // No form feed means that the report is a single page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Short notice")));
}
