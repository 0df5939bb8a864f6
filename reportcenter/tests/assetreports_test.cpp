// The asset reports: the six work tables built for a client and the chosen dependents (the grand
// total over all kinds, texts cut to their columns, IRA names, variable contracts worth their
// sub-accounts), the printed report in its three styles read back page by page, and the window
// as the agent uses it from the Report Center.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/currency.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/printjob.h"
#include "platform/report/report.h"
#include "reportcenter/assetreportdata.h"
#include "reportcenter/assetreportlayout.h"
#include "reportcenter/assetreports.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/tests/rctesting.h"
#include "testsupport/support/screenshot.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;
using db::Currency;

namespace {

// The parse result is dereferenced unchecked, so the text must be a well-formed amount such as
// "42000.18".
Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// Takes yyyy-MM-dd. Any other form gives an invalid date, which subAccount() leaves out of the
// row.
QDate day(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// One household: client 10 (Mary Lane) with dependents 1 (Tim) and 2 (Ann), and a second client
// 11 whose products must never appear. Each person holds one product of every kind.
struct Household : rctest::Databases
{
    // Seeds two databases: the broker goes into dbSYS, while the agent, the people and their
    // products go into dbPELK. Tests add further rows on top, so sequence number 1 of each product
    // kind is already taken for every person.
    Household()
    {
        // A fixed clock makes the printed dates predictable: "March 9, 2026" in the page header
        // and "03/09/2026" on the last page.
        os::setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(10, 0)); });
        // A global that contentOf() copies into the report. The destructor empties it again.
        DisclaimerLines = {QStringLiteral("Past performance is no guarantee."), QStringLiteral("Values are estimates.")};
        addRow(ctx.dbSYS, "BROKERS",
               {{"Number", "1"}, {"Name", "Harbor Securities"}, {"Contact", "Ann Reyes"}, {"Address1", "1 Dock St"},
                {"City", "Portland"}, {"State", "ME"}, {"ZipCode", "04101"}, {"Phone1", "207-555-0100"}});
        // The name has to equal AgentName in client 10's row, because contentOf() looks the agent
        // up by that text.
        addRow(ctx.dbPELK, "COMAGENT", {{"Name", "Sam Agent"}, {"Phone1", "207-555-0199"}});
        addPerson(10, 0, "Lane Mary",
                  {{"FirstName", "Mary"}, {"MI", "Q"}, {"LastName", "Lane"}, {"Address1", "5 Elm Rd"},
                   {"City", "Bath"}, {"State", "ME"}, {"ZipCode", "04530"}, {"AgentName", "Sam Agent"}});
        // Tim fills every column of the dependents block and Ann has just a relationship, so one
        // report shows both a full and a nearly empty line.
        addPerson(10, 1, "Lane Tim", {{"Relationship", "Son"}, {"SSN", "123-45-6789"}, {"PreferredPhone", "207-555-0111"},
                                      {"PreferredPhoneName", "Home"}, {"DOB", day("2001-04-02")}});
        addPerson(10, 2, "Lane Ann", {{"Relationship", "Daughter"}});
        addPerson(11, 0, "Moss Carl", {});
        // Values per person: the client's end in 1, Tim's in 2, Ann's in 4, Carl's in 8 cents.
        const struct
        {
            int client, dependent;
            const char *cents;
        } persons[] = {{10, 0, ".01"}, {10, 1, ".02"}, {10, 2, ".04"}, {11, 0, ".08"}};
        // The cents are distinct powers of two, so the cents of a sum tell whose products went
        // into it: .03 is Mary and Tim, .05 is Mary and Ann, and anything from .08 up has Carl in
        // it.
        for (const auto &p : persons) {
            const QString tag = QStringLiteral("%1-%2").arg(p.client).arg(p.dependent);
            // Joins whole units and the person's cents as text, so value(1000) for Tim is
            // "1000.02" with no floating-point rounding on the way.
            const auto value = [&](int whole) { return QString::number(whole) + QLatin1String(p.cents); };
            product("STOCK", p.client, p.dependent, 1, {{"Number", "S-" + tag}, {"Company", "Fundco"},
                                                        {"ProductType", "Growth Fund"}, {"Owner", "Owner " + tag},
                                                        {"CurrentValue", value(1000)}, {"AsOf", day("2026-02-27")},
                                                        {"TxDate", day("2020-01-15")}, {"IRAType", "4"}});
            product("ANNUITY", p.client, p.dependent, 1, {{"Number", "A-" + tag}, {"Company", "Lifeco"},
                                                          {"ProductType", "Fixed Five"}, {"CurrentValue", value(2000)},
                                                          {"TxDate", day("2019-06-01")}});
            product("POLICY", p.client, p.dependent, 1, {{"Number", "P-" + tag}, {"Company", "Lifeco"},
                                                         {"ProductType", "Term Life"}, {"Owner", "Mary Lane"},
                                                         {"CurrentValue", value(3000)}, {"IssueDate", day("2015-03-03")}});
            // CurrentSV is a decoy. The contract is expected to be worth its sub-accounts, so
            // 99999 showing up in a sum means the wrong column was read.
            product("VANN", p.client, p.dependent, 1, {{"Number", "VA-" + tag}, {"Company", "Varico"},
                                                       {"ProductType", "Var Plus"}, {"AcctOpen", day("2018-08-08")},
                                                       {"CurrentSV", "99999"}, {"IRAType", "1"}});
            // Sub-accounts hang on the contract number alone, with no client or dependent in the
            // row. The tag in the number keeps each person's sub-accounts apart.
            subAccount("VANNSA", "VA-" + tag, "C1", value(4000), day("2026-02-26"));
            product("VLIFE", p.client, p.dependent, 1, {{"Number", "VL-" + tag}, {"Company", "Varico"},
                                                        {"ProductType", "Var Life"}, {"IssueDate", day("2017-07-07")}});
            subAccount("VLIFESA", "VL-" + tag, "C1", value(5000), day("2026-02-25"));
            // Other assets have a bank, an asset type and an ownership in place of company,
            // product type and owner, and no "as of" date, so their printed lines end with the
            // value.
            product("OASSETS", p.client, p.dependent, 1, {{"Number", "O-" + tag}, {"AssetType", "Real Estate"},
                                                          {"Ownership", "Joint"}, {"BankName", "Casco Bank"},
                                                          {"CurrentValue", value(6000)}, {"DateAcquired", day("2010-10-10")}});
        }
    }
    // The clock and the disclaimer outlive the fixture, so both are reset here to keep one test
    // from leaking into the next.
    ~Household()
    {
        os::setClock({});
        DisclaimerLines.clear();
    }

    // Takes the values by copy and adds the key columns to them. insert() replaces an existing
    // key, so a ClientID, DependentID, SequenceNo or Status passed in the map is overwritten. The
    // status is "A" for every product.
    void product(const char *table, int client, int dependent, int seq, QVariantMap values)
    {
        values.insert(QStringLiteral("ClientID"), client);
        values.insert(QStringLiteral("DependentID"), dependent);
        values.insert(QStringLiteral("SequenceNo"), seq);
        values.insert(QStringLiteral("Status"), QStringLiteral("A"));
        addRow(ctx.dbPELK, QString::fromLatin1(table), values);
    }
    // Adds one sub-account to the contract with this number. Tests give each sub-account of a
    // contract its own CUSIP, since the fund code is the same for all of them.
    void subAccount(const char *table, const QString &number, const char *cusip, const QVariant &value, const QDate &asOf)
    {
        QVariantMap v{{"Number", number}, {"CUSIP", QString::fromLatin1(cusip)}, {"FundCode", "F"}, {"CurrentValue", value}};
        // An invalid date leaves the column out of the row altogether, which is how a test makes a
        // sub-account without a date.
        if (asOf.isValid())
            v.insert(QStringLiteral("AsOf"), asOf);
        addRow(ctx.dbPELK, QString::fromLatin1(table), v);
    }

    // Fills the six work tables on the dbPELK connection for client 10 and returns their sums.
    // column() and ReadWorkRows() see the state of the latest build, so this has to run first and
    // again after any product is added.
    AssetTotals build(const QList<int> &dependents = {})
    {
        return BuildReportData(ctx.dbPELK, 10, dependents, &TfrmMain::IraTypeText);
    }
    // One text per work row of the kind, in the order ReadWorkRows() gives them. It reads what the
    // last build() left and does not build by itself.
    QStringList column(AssetKind kind, const std::function<QString(const AssetRow &)> &of)
    {
        QStringList out;
        for (const AssetRow &r : ReadWorkRows(ctx.dbPELK, kind))
            out << of(r);
        return out;
    }
};

// Renders the report into memory.
report::Document render(const AssetReportContent &content)
{
    // Memory output needs no printer and keeps the pages as text items with positions, which is
    // what the layout tests measure.
    report::PrintOptions o;
    o.destination = report::Destination::Memory;
    o.showStatus = false;
    // The orientation follows the style, and the paper size comes out accordingly: 8.5 x 11 for
    // Combined Asset, 11 x 8.5 for Detailed Investment.
    o.orientation = assetStyleOrientation(content.style);
    report::PrintJob job(o);
    job.run([&](report::Report &r) { PrintAssetReport(r, content); });
    // The picture is named by the style's number, so tests that render the same style share one
    // name.
    rctest::shootFirstPage(&job, QStringLiteral("asset-report-%1").arg(int(content.style)));
    return job.document();
}

// What the window would print for client 10 and `dependents`, read from the work tables.
AssetReportContent contentOf(Household &h, AssetReportStyle style, const QList<int> &dependents = {})
{
    AssetReportContent c;
    c.style = style;
    // Has to come before the rows are read, because the build is what fills the work tables.
    c.totals = h.build(dependents);
    // Rows are stored at the index of their kind, so a test can replace one section through
    // c.rows[size_t(kind)].
    for (AssetKind kind : AllAssetKinds)
        c.rows[size_t(kind)] = ReadWorkRows(h.ctx.dbPELK, kind);
    // Dependent 0 is the client's own record. The agent lookup on the next line needs the
    // AgentName read here.
    c.client = readPerson(h.ctx.dbPELK, 10, 0);
    c.agent = readAgent(h.ctx.dbPELK, c.client.AgentName);
    c.broker = readBroker(h.ctx.dbSYS);
    // The count is taken from the list as passed, separately from the dependents' records read on
    // the next line.
    c.selectedDependents = int(dependents.size());
    c.dependents = readAssetDependents(h.ctx.dbPELK, 10, dependents);
    // The callback below holds a reference to the household's database and is called during
    // printing, so the Household must outlive the content.
    db::Database &clientData = h.ctx.dbPELK;
    c.invested = [&clientData](AssetKind kind, const AssetRow &row) { return InvestedAmount(clientData, kind, row); };
    c.disclaimer = DisclaimerLines;
    c.today = os::today();
    return c;
}

// Each of `expected` is a whole line of `lines`.
void expectLines(const QStringList &lines, std::initializer_list<const char *> expected)
{
    // Compares complete lines, so a missing or an extra cell fails. The order of the lines and
    // their distance from each other are not checked.
    for (const char *line : expected)
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
}

// Joins the pages in print order. Texts that stand side by side on a page read back as one line
// with a space between them, and an empty cell leaves no gap.
QStringList allLines(const report::Document &doc)
{
    QStringList out;
    for (const report::Page &p : doc.pages)
        out += p.lines();
    return out;
}

// The left edge of the first text on a page equal to `text`; -1 when there is none.
double leftOf(const report::Page &page, const QString &text)
{
    // A missing text yields -1, which lies off the page, so the position check fails with a
    // readable number instead of dereferencing null.
    const report::TextItem *t = page.find(text);
    return t ? t->left() : -1;
}

// The counterpart of leftOf() for the right edge, used for right-aligned columns, with the same -1
// for a missing text.
double rightOf(const report::Page &page, const QString &text)
{
    const report::TextItem *t = page.find(text);
    return t ? t->right() : -1;
}


} // namespace

// ---- the work tables and the sums ----------------------------------------------------------------

TEST(AssetReportData, GrandTotalCoversAllSixKindsOfTheClientAndTheChosenDependentsOnly)
{
    // The cases share one household, so each build must also replace the rows of the case before
    // it.
    Household h;
    const struct
    {
        const char *name;
        QList<int> dependents;
        // "Ann chosen twice" expects .01 + .04 = .05 and two persons: a dependent listed twice
        // counts once.
        const char *cents; // each kind's subtotal ends in these cents
        int persons;
    } cases[] = {
        {"client alone", {}, ".01", 1},
        {"with Tim", {1}, ".03", 2},
        {"with Tim and Ann", {1, 2}, ".07", 3},
        {"Ann chosen twice", {2, 2}, ".05", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AssetTotals t = h.build(c.dependents);
        Currency expectedGrand;
        for (AssetKind kind : AllAssetKinds) {
            // Works because the kinds are numbered from 0 in the order of the seeded amounts, 1000
            // for stocks up to 6000 for other assets. For kind 1 with Tim: 1000 * 2 * 2 = 4000,
            // and with the cents ".03" that makes 4000.03.
            const int whole = 1000 * (int(kind) + 1) * c.persons;
            const Currency expected = money(QByteArray(QByteArray::number(whole) + c.cents).constData());
            EXPECT_EQ(t.subtotal(kind), expected) << assetKindDef(kind).workTable;
            // The row count catches a product listed twice, or one listed with a value of zero,
            // which the sums alone could miss.
            EXPECT_EQ(ReadWorkRows(h.ctx.dbPELK, kind).size(), c.persons) << assetKindDef(kind).workTable;
            expectedGrand += expected;
        }
        // The stock subtotal of the client alone is 1000.01; six kinds: 21000.06 for one person.
        EXPECT_EQ(t.grandTotal, expectedGrand);
    }
    // Never another client's products.
    for (AssetKind kind : AllAssetKinds)
        for (const AssetRow &r : ReadWorkRows(h.ctx.dbPELK, kind))
            EXPECT_EQ(r.ClientId, 10);
}

// Building is repeatable: each run starts from empty work tables. If rows were appended, the
// second total would be 84000.36 instead of 42000.18.
TEST(AssetReportData, PrintingTwiceRebuildsInsteadOfAdding)
{
    Household h;
    const AssetTotals first = h.build({1});
    const AssetTotals second = h.build({1});
    EXPECT_EQ(first.grandTotal, second.grandTotal);
    // Two persons with 21000 each, plus six kinds at .03: 42000.18.
    EXPECT_EQ(first.grandTotal, money("42000.18"));
    EXPECT_EQ(ReadWorkRows(h.ctx.dbPELK, AssetKind::Stocks).size(), 2);
    // And a build without Tim leaves none of his rows behind.
    h.build();
    EXPECT_EQ(h.column(AssetKind::Policies, [](const AssetRow &r) { return r.Number; }), QStringList{"P-10-0"});
}

TEST(AssetReportData, VariableContractIsWorthItsSubAccountsAsOfTheLastOfThem)
{
    Household h;
    // A second and third sub-account on the client's annuity: the last in key order has no date.
    h.subAccount("VANNSA", "VA-10-0", "C2", "250.5", day("2026-03-01"));
    // The invalid date makes C3 a sub-account without "as of". Being the last one, it leaves the
    // contract's date empty although C1 and C2 have dates.
    h.subAccount("VANNSA", "VA-10-0", "C3", "0.49", QDate());
    // A contract without sub-accounts, and two more variable life policies.
    h.product("VANN", 10, 0, 2, {{"Number", "VA-EMPTY"}, {"CurrentSV", "777"}});
    h.product("VLIFE", 10, 0, 2, {{"Number", "VL-2"}});
    // Both sub-accounts are dated, so VL-2 takes 2026-02-28 from C2, the last in key order, and is
    // worth 100.10 + 200.20 = 300.30.
    h.subAccount("VLIFESA", "VL-2", "C1", "100.10", day("2026-01-31"));
    h.subAccount("VLIFESA", "VL-2", "C2", "200.20", day("2026-02-28"));
    // A third contract with a single sub-account shows that sums and dates do not carry over from
    // one contract to the next.
    h.product("VLIFE", 10, 0, 3, {{"Number", "VL-3"}});
    h.subAccount("VLIFESA", "VL-3", "C1", "3.33", day("2026-01-02"));

    const AssetTotals t = h.build();
    const QList<AssetRow> vann = ReadWorkRows(h.ctx.dbPELK, AssetKind::VariableAnnuities);
    ASSERT_EQ(vann.size(), 2);
    // Rows are told apart by their number, so the test does not depend on the order in which they
    // are read.
    for (const AssetRow &r : vann) {
        SCOPED_TRACE(r.Number.toStdString());
        if (r.Number == "VA-10-0") {
            EXPECT_EQ(r.CurrentValue, money("4251.00"));   // 4000.01 + 250.5 + 0.49, never CurrentSV
            EXPECT_FALSE(r.AsOf.isValid());                 // the last sub-account has no date
        } else {
            // Without sub-accounts the value is zero. The 777 in CurrentSV is not used as a
            // fallback.
            EXPECT_EQ(r.CurrentValue, Currency());
            EXPECT_FALSE(r.AsOf.isValid());
        }
    }
    EXPECT_EQ(t.subtotal(AssetKind::VariableAnnuities), money("4251.00"));

    const QList<AssetRow> vlife = ReadWorkRows(h.ctx.dbPELK, AssetKind::VariableLife);
    ASSERT_EQ(vlife.size(), 3);
    // Keyed by contract number for the same reason: the checks below should not rely on row order.
    QMap<QString, AssetRow> byNumber;
    for (const AssetRow &r : vlife)
        byNumber.insert(r.Number, r);
    EXPECT_EQ(byNumber["VL-2"].CurrentValue, money("300.30"));
    EXPECT_EQ(byNumber["VL-2"].AsOf, day("2026-02-28"));
    EXPECT_EQ(byNumber["VL-3"].AsOf, day("2026-01-02"));
    // 5000.01 from the seeded contract, 300.30 from VL-2 and 3.33 from VL-3.
    EXPECT_EQ(t.subtotal(AssetKind::VariableLife), money("5303.64"));
    // Adds up to 21554.68. Three kinds keep their seeded .01 and the two variable kinds bring
    // their new sums.
    EXPECT_EQ(t.grandTotal, money("1000.01") + money("2000.01") + money("3000.01") + money("4251.00") + money("5303.64")
                                + money("6000.01"));
}

TEST(AssetReportData, TextsAreCutToTheWorkColumnsWidth)
{
    Household h;
    const QString forty = QStringLiteral("Forty characters of the owner, exactly..");
    // Guards the premise: the text must be exactly 40 characters long to fill the 40-character
    // columns and overrun those of 20 and 30.
    ASSERT_EQ(forty.size(), 40);
    // Code "E" is chosen for its long name, which has to be cut like any other text.
    h.product("STOCK", 10, 0, 2, {{"Number", "S-LONG"}, {"Owner", forty}, {"Company", forty}, {"IRAType", "E"}});
    h.product("POLICY", 10, 0, 2, {{"Number", "P-LONG"}, {"Beneficiary", forty}, {"Owner", forty}});
    h.product("OASSETS", 10, 0, 2, {{"Number", "O-LONG"}, {"Ownership", forty}, {"BankName", forty}});
    h.build();

    // Finds a work row by number. When there is none it returns an empty row, so the comparisons
    // below fail on empty texts.
    const auto row = [&](AssetKind kind, const QString &number) {
        for (const AssetRow &r : ReadWorkRows(h.ctx.dbPELK, kind))
            if (r.Number == number)
                return r;
        return AssetRow();
    };
    const AssetRow stock = row(AssetKind::Stocks, "S-LONG");
    EXPECT_EQ(stock.Owner, forty.left(30));
    EXPECT_EQ(stock.Company, forty);                                  // a 40-character column
    EXPECT_EQ(stock.IRAType, QStringLiteral("401k Profit Sharing ER Forfeit"));   // the name, cut to 30
    const AssetRow policy = row(AssetKind::Policies, "P-LONG");
    // The beneficiary column is narrower than the owner column: the same 40 characters keep 20
    // here and 30 on the next line.
    EXPECT_EQ(policy.Beneficiary, forty.left(20));
    EXPECT_EQ(policy.Owner, forty.left(30));
    const AssetRow other = row(AssetKind::OtherAssets, "O-LONG");
    EXPECT_EQ(other.Ownership, forty.left(30));
    EXPECT_EQ(other.BankName, forty);
}

TEST(AssetReportData, IraCodesBecomeTheReportCentersNames)
{
    Household h;
    // Covers no code, a digit, a letter and an unknown code. An empty code stays empty, while an
    // unknown one becomes the text "error" instead of being dropped.
    const struct
    {
        const char *code;
        const char *name;
    } cases[] = {{"", ""}, {"0", "Not An IRA"}, {"4", "Roth"}, {"b", "TSA - 403(b)"}, {"Z", "error"}};
    // Starting at 10 gives the products the sequence numbers 11 to 15, clear of the seeded annuity
    // with number 1.
    int seq = 10;
    for (const auto &c : cases) {
        ++seq;
        h.product("ANNUITY", 10, 0, seq, {{"Number", QStringLiteral("IRA-%1").arg(seq)}, {"IRAType", c.code}});
    }
    h.build();
    QMap<QString, QString> names;
    for (const AssetRow &r : ReadWorkRows(h.ctx.dbPELK, AssetKind::FixedAnnuities))
        names.insert(r.Number, r.IRAType);
    // Restarts the count so that the second loop meets the same numbers in the same order: the
    // first case is IRA-11 in both.
    seq = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(names.value(QStringLiteral("IRA-%1").arg(++seq)), QString::fromLatin1(c.name));
    }
    // Variable annuities carry it too; policies have none.
    EXPECT_EQ(h.column(AssetKind::VariableAnnuities, [](const AssetRow &r) { return r.IRAType; }), QStringList{"Traditional"});
    // A single entry is expected because the build was for the client alone, who holds one stock
    // with code "4".
    EXPECT_EQ(h.column(AssetKind::Stocks, [](const AssetRow &r) { return r.IRAType; }), QStringList{"Roth"});
}

TEST(AssetReportData, WorkTablesAreTheConnectionsOwnAndGoWhenDropped)
{
    Household h;
    h.build();
    for (AssetKind kind : AllAssetKinds)
        EXPECT_TRUE(WorkTableExists(h.ctx.dbPELK, kind)) << assetKindDef(kind).workTable;
    // Nothing lands in the shared file: another connection to it sees no such table.
    db::Database other;
    // Opens the same file a second time, since what is tested here is the border between two
    // connections to one database.
    other.open(h.dir.file(QStringLiteral("client.abs")));
    // sqlite_master lists what is stored in the file itself. Tables private to a connection are
    // not in it, so the count is 0 even while the first connection has all six.
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                          "('STEMP','ATEMP','PTEMP','VATEMP','VLTEMP','OATEMP')"))
                  .toInt(),
              0);
    // Its own build does not meet ours.
    BuildReportData(other, 11, {}, &TfrmMain::IraTypeText);
    // The other connection has just built tables of the same names for client 11. If they were
    // shared, S-11-0 would show up here.
    EXPECT_EQ(h.column(AssetKind::Stocks, [](const AssetRow &r) { return r.Number; }), QStringList{"S-10-0"});
    DropWorkTables(h.ctx.dbPELK);
    for (AssetKind kind : AllAssetKinds)
        EXPECT_FALSE(WorkTableExists(h.ctx.dbPELK, kind));
}

TEST(AssetReportData, InvestedAmountsAreWhatWentIn)
{
    Household h;
    // Stock: two purchases and a dividend paid out in cash, which bought nothing.
    for (const auto &[amount, declared] : {std::pair{"500", false}, {"250.25", false}, {"40", true}})
        h.addRow(h.ctx.dbPELK, "SDEPOSIT",
                 {{"ClientID", 10}, {"DependentID", 0}, {"SequenceNo", 1}, {"DepositDate", day("2020-01-15")},
                  {"InitialContribution", amount}, {"Shares", 10}, {"Declared", declared}});
    // Deposit rows are tied to a product by client, dependent and sequence number, so these belong
    // to the client's seeded annuity.
    h.addRow(h.ctx.dbPELK, "ADEPOSIT", {{"ClientID", 10}, {"DependentID", 0}, {"SequenceNo", 1},
                                        {"DepositDate", day("2019-06-01")}, {"Amount", "1500"}});
    // A negative amount is money taken out and lowers the sum: 1500 - 100 = 1400.
    h.addRow(h.ctx.dbPELK, "ADEPOSIT", {{"ClientID", 10}, {"DependentID", 0}, {"SequenceNo", 1},
                                        {"DepositDate", day("2019-07-01")}, {"Amount", "-100"}});
    // Transactions of variable contracts are tied by contract number and sub-account. CUSIP and
    // fund code match the seeded sub-account C1.
    h.addRow(h.ctx.dbPELK, "VANNTX", {{"Number", "VA-10-0"}, {"CUSIP", "C1"}, {"FundCode", "F"},
                                      {"TxDate", day("2018-08-08")}, {"Amount", "3000"}, {"Units", 30}});
    h.addRow(h.ctx.dbPELK, "VLIFETX", {{"Number", "VL-10-0"}, {"CUSIP", "C1"}, {"FundCode", "F"},
                                       {"TxDate", day("2017-07-07")}, {"Amount", "1200"}, {"Units", 12}});
    h.build();
    // value(0) gives an empty row when the list is empty, so a kind without rows shows up as a
    // wrong amount and not as a crash.
    const auto first = [&](AssetKind kind) { return ReadWorkRows(h.ctx.dbPELK, kind).value(0); };
    // The stock counts 500 + 250.25 = 750.25. With the dividend marked as declared it would be
    // 790.25. Policies and other assets have no invested amount and give zero.
    const struct
    {
        AssetKind kind;
        const char *invested;
    } cases[] = {{AssetKind::Stocks, "750.25"},         {AssetKind::FixedAnnuities, "1400"},
                 {AssetKind::VariableAnnuities, "3000"}, {AssetKind::VariableLife, "1200"},
                 {AssetKind::Policies, "0"},            {AssetKind::OtherAssets, "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(assetKindDef(c.kind).workTable);
        EXPECT_EQ(InvestedAmount(h.ctx.dbPELK, c.kind, first(c.kind)), money(c.invested));
    }
}

// ---- the printed report --------------------------------------------------------------------------

TEST(AssetReportLayout, MoneyPrintsWithDollarSignAndNoLeadingZero)
{
    // The minus sign stands before the dollar sign, thousands are grouped, and amounts are rounded
    // to cents: .891 becomes .89 and 0.005 becomes .01.
    const struct
    {
        const char *value;
        const char *text;
    } cases[] = {{"0", "$.00"}, {"1234.5", "$1,234.50"}, {"1234567.891", "$1,234,567.89"}, {"0.005", "$.01"},
                 {"-12.5", "-$12.50"}};
    for (const auto &c : cases)
        EXPECT_EQ(AssetMoneyText(money(c.value)), QString::fromLatin1(c.text)) << c.value;
}

TEST(AssetReportLayout, CombinedAssetPrintsTheFrameAndEveryTickedSection)
{
    Household h;
    const report::Document doc = render(contentOf(h, AssetReportStyle::CombinedAsset));
    // An assertion rather than an expectation, because taking the first page of an empty list
    // would crash the test.
    ASSERT_GE(doc.pageCount(), 1);
    EXPECT_EQ(doc.paperSize, QSizeF(8.5, 11));
    const report::Page &first = doc.pages.first();
    // The page header: date, style, page number, on one line.
    EXPECT_NEAR(leftOf(first, "March 9, 2026"), 0.5, 0.01);
    const report::TextItem *title = first.find("Combined Asset");
    ASSERT_TRUE(title);
    // The title is centred on the paper: half of 8.5 is 4.25.
    EXPECT_NEAR((title->left() + title->right()) / 2, 4.25, 0.01);
    // The page number ends at the right margin: 8.5 less 0.5.
    EXPECT_NEAR(rightOf(first, "Page 1"), 8.0, 0.01);
    EXPECT_GE(title->top(), 1.0 - 0.01);
    // The client block, the broker and the agent.
    const QStringList lines = allLines(doc);
    // The broker and agent blocks stand next to each other, so their lines read back joined, such
    // as "Harbor Securities Sam Agent".
    expectLines(lines, {"Client ID: 10", "Mary Q. Lane", "5 Elm Rd", "Bath, ME 04530", "Broker: Agent Name:",
                        "Harbor Securities Sam Agent", "Ann Reyes 207-555-0199", "1 Dock St", "Portland ME 04101",
                        "207-555-0100"});
    // No dependents chosen: no dependents block and no DID column.
    EXPECT_FALSE(lines.join('\n').contains("DID"));
    EXPECT_FALSE(lines.join('\n').contains("Dependent Name"));
    // Each section in print order with its subtotal.
    QStringList order;
    // A section heading is recognised as a line in capitals that ends with a colon. "Broker: Agent
    // Name:" fails the first test and the total line, which ends with an amount, fails the second.
    for (const QString &line : lines)
        if (line.endsWith(':') && line == line.toUpper())
            order << line;
    EXPECT_EQ(order, QStringList({"MUTUAL FUNDS:", "FIXED ANNUITIES:", "POLICIES:", "VARIABLE ANNUITIES:",
                                  "VARIABLE LIFE:", "OTHER ASSETS:"}));
    // Empty cells vanish from the line: the variable annuity has no owner, and the other asset has
    // no date. The total is 1000 + 2000 + 3000 + 4000 + 5000 + 6000, plus six times .01.
    expectLines(lines, {"Company Product Type Owner Value As Of",
                        "Asset Type Owner Value As Of",
                        "Fundco Growth Fund Owner 10-0 $1,000.01 2/27/2026",
                        "Varico Var Plus $4,000.01 2/26/2026",
                        "Real Estate Joint $6,000.01",
                        "Mutual Fund Subtotal: $1,000.01",
                        "Other Assets Subtotal: $6,000.01",
                        "TOTAL ASSETS:     $21,000.06"});
    // The value column ends at 7.3, the "as of" at 8.0.
    EXPECT_NEAR(rightOf(first, "$1,000.01"), 7.3, 0.01);
    EXPECT_NEAR(rightOf(first, "2/27/2026"), 8.0, 0.01);
    // The disclaimer closes the last page, above the bottom margin.
    const report::Page &last = doc.pages.last();
    EXPECT_TRUE(last.contains("Values are estimates."));
    EXPECT_TRUE(last.contains("03/09/2026"));
    // The lowest text may reach down to the bottom margin: 11 less 0.75 is 10.25.
    EXPECT_LE(rctest::lowestText(last), 11 - 0.75 + 0.01);
}

TEST(AssetReportLayout, DependentsAddTheirBlockAndTheDidColumn)
{
    Household h;
    const report::Document doc = render(contentOf(h, AssetReportStyle::CombinedAsset, {1, 2}));
    const QStringList lines = allLines(doc);
    // "(H)" comes from Tim's preferred phone name "Home". Ann has no SSN, phone or birth date, so
    // her line ends after the relationship.
    expectLines(lines, {"DID Dependent Name Relationship SSN Phone BIRTHDATE",
                        "1 Lane Tim Son 123-45-6789 (H) 207-555-0111 4/2/2001",
                        "2 Lane Ann Daughter",
                        "DID Company Product Type Owner Value As Of"});
    // The client's holding shows 0, each dependent's its own number.
    expectLines(lines, {"0 Fundco Growth Fund Owner 10-0 $1,000.01 2/27/2026",
                        "1 Fundco Growth Fund Owner 10-1 $1,000.02 2/27/2026",
                        "2 Fundco Growth Fund Owner 10-2 $1,000.04 2/27/2026",
                        "TOTAL ASSETS:     $63,000.42"});
}

TEST(AssetReportLayout, RegistrationOptionShowsIraNamesOnlyWhereProductsHaveThem)
{
    Household h;
    // An unknown IRA code on a second stock, which has neither product type nor date, so its line
    // holds just company, registration and value.
    h.product("STOCK", 10, 0, 2, {{"Number", "S-BAD"}, {"Company", "Badco"}, {"IRAType", "Z"}, {"CurrentValue", "1"}});
    AssetReportContent c = contentOf(h, AssetReportStyle::CombinedAsset);
    // The option changes the printing alone: the work rows carry both owner and IRA name, so it
    // can be set after the content was read.
    c.printOption = AssetPrintOption::Registration;
    const QStringList lines = allLines(render(c));
    expectLines(lines, {"Company Product Type Registration Value As Of",
                        "Fundco Growth Fund Roth $1,000.01 2/27/2026",
                        "Badco error $1.00",
                        "Varico Var Plus Traditional $4,000.01 2/26/2026"});
    // Policies and variable life keep the owner.
    expectLines(lines, {"Company Product Type Owner Value As Of",
                        "Lifeco Term Life Mary Lane $3,000.01"});
}

TEST(AssetReportLayout, DetailedInvestmentIsLandscapeWithAccountOwnerAndPurchaseDate)
{
    Household h;
    // Runs the same checks without and with a dependent, because the DID column shifts the first
    // column and adds a prefix to headings and rows.
    for (const QList<int> &dependents : {QList<int>{}, QList<int>{1}}) {
        SCOPED_TRACE(dependents.size());
        const report::Document doc = render(contentOf(h, AssetReportStyle::DetailedInvestment, dependents));
        EXPECT_EQ(doc.paperSize, QSizeF(11, 8.5));
        const report::Page &first = doc.pages.first();
        EXPECT_NEAR(rightOf(first, "Page 1"), 10.5, 0.01);
        // Empty without dependents, so one set of expected headings serves both rounds.
        const QString did = dependents.isEmpty() ? QString() : QStringLiteral("DID ");
        const QStringList lines = allLines(doc);
        EXPECT_TRUE(lines.contains(did + "Company Account # Product Type Owner Purchased Value As Of"));
        // Other assets have headings of their own, with the bank in place of the company.
        EXPECT_TRUE(lines.contains(did + "Bank Name Account # Asset Type Owner Purchased Value As Of"));
        EXPECT_TRUE(lines.contains((dependents.isEmpty() ? "" : "0 ")
                                   + QStringLiteral("Casco Bank O-10-0 Real Estate Joint 10/10/2010 $6,000.01")));
        // Without a DID column the first column starts at the margin.
        EXPECT_NEAR(leftOf(first, "Fundco"), dependents.isEmpty() ? 0.5 : 0.9, 0.01);
        // Right-hand columns stay where they are whether or not there is a DID column; 9.5 is
        // expected in both rounds.
        EXPECT_NEAR(rightOf(first, "$1,000.01"), 9.5, 0.01);
        const report::TextItem *label = first.find("Mutual Fund Subtotal:");
        ASSERT_TRUE(label);
        // The subtotal label ends an inch to the left of the value column's right edge, so the
        // amount fits between 8.5 and 9.5.
        EXPECT_NEAR(label->right(), 8.5, 0.01);
    }
}

TEST(AssetReportLayout, InvestmentPerformanceShowsInvestedAndGain)
{
    Household h;
    // More was paid in than the contract is worth now: 4000.01 - 4500 gives the loss of -$499.99
    // checked below.
    h.addRow(h.ctx.dbPELK, "VANNTX", {{"Number", "VA-10-0"}, {"CUSIP", "C1"}, {"FundCode", "F"},
                                      {"TxDate", day("2018-08-08")}, {"Amount", "4500"}, {"Units", 30}});
    const QStringList lines = allLines(render(contentOf(h, AssetReportStyle::InvestmentPerformance)));
    // The second heading belongs to other assets and has no "Invested Amount", though it keeps the
    // gain column.
    expectLines(lines, {"Company Account # Invested Amount Purchased Value As Of Gain/Loss",
                        "Asset Type Account # Purchased Value As Of Gain/Loss"});
    // A stock without deposits: nothing invested, its whole value gained.
    EXPECT_TRUE(lines.contains("Fundco S-10-0 $.00 1/15/2020 $1,000.01 2/27/2026 $1,000.01"));
    // A loss keeps its sign.
    EXPECT_TRUE(lines.contains("Varico VA-10-0 $4,500.00 8/8/2018 $4,000.01 2/26/2026 -$499.99"));
    // Policies and other assets: no invested amount and a gain of $.00.
    expectLines(lines, {"Lifeco P-10-0 3/3/2015 $3,000.01 $.00",
                        "Real Estate O-10-0 10/10/2010 $6,000.01 $.00"});
}

TEST(AssetReportLayout, UntickedKindsLeaveTheirSectionsButNotTheTotal)
{
    Household h;
    AssetReportContent c = contentOf(h, AssetReportStyle::CombinedAsset);
    // One flag per kind. They decide which sections print, while the sums in c.totals stay
    // untouched.
    c.printed.fill(false);
    c.printed[size_t(AssetKind::Policies)] = true;
    QStringList lines = allLines(render(c));
    EXPECT_TRUE(lines.contains("POLICIES:"));
    EXPECT_FALSE(lines.contains("MUTUAL FUNDS:"));
    // The full amount, although just the policies with 3000.01 are printed: the total is taken
    // from the build and not added up from the sections.
    EXPECT_TRUE(lines.contains("TOTAL ASSETS:     $21,000.06"));
    // Nothing ticked: still the client, the total and the disclaimer.
    c.printed.fill(false);
    lines = allLines(render(c));
    expectLines(lines, {"Client ID: 10",
                        "TOTAL ASSETS:     $21,000.06",
                        "Values are estimates."});
    // A section's subtotal goes with it, so with nothing ticked no subtotal line may remain.
    EXPECT_FALSE(lines.join('\n').contains("Subtotal"));
}

TEST(AssetReportLayout, EmptyKindPrintsItsHeadingAndZeroSubtotal)
{
    Household h;
    AssetReportContent c = contentOf(h, AssetReportStyle::CombinedAsset);
    // Rows and subtotal are held separately, so both have to be emptied to stand for a client
    // without this kind.
    c.rows[size_t(AssetKind::FixedAnnuities)].clear();
    c.totals.subtotals[size_t(AssetKind::FixedAnnuities)] = Currency();
    const QStringList lines = allLines(render(c));
    const int at = int(lines.indexOf("FIXED ANNUITIES:"));
    // Stops here when the heading is missing, since the lines after it are read by index.
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.at(at + 1), "Company Product Type Owner Value As Of");
    EXPECT_EQ(lines.at(at + 2), "Fixed Annuities Subtotal: $.00");
}

TEST(AssetReportLayout, CellsAreCutToTheirBoxValuesNever)
{
    Household h;
    AssetReportContent c = contentOf(h, AssetReportStyle::CombinedAsset);
    // Starts from a seeded row, so just the two fields under test differ from an ordinary line.
    AssetRow wide = c.rows[size_t(AssetKind::Stocks)].first();
    wide.Company = QStringLiteral("Consolidated Intercontinental Mutual Fund Company");
    wide.CurrentValue = money("123456789012.34");
    c.rows[size_t(AssetKind::Stocks)] = {wide};
    const report::Document doc = render(c);
    const report::Page &page = doc.pages.first();
    // Searches by the beginning of the text, because how many characters fit depends on the font's
    // measurements.
    const report::TextItem *company = page.find("Consolidated", true);
    ASSERT_TRUE(company);
    EXPECT_LT(company->text.size(), wide.Company.size());
    // The cut takes characters off the end and puts nothing in their place: what is printed is
    // still the start of the name.
    EXPECT_TRUE(wide.Company.startsWith(company->text));
    // The company box begins at 0.9 and is 1.7 wide, so the text must end by 2.6.
    EXPECT_LE(company->right(), 0.9 + 1.7 + 0.001);
    // An amount with digits missing would be a wrong amount, so it has to appear in full however
    // wide it is.
    EXPECT_TRUE(page.find("$123,456,789,012.34"));
}

TEST(AssetReportLayout, LongSectionGoesOnUnderARepeatedHeadingAndTheDisclaimerStaysOnThePage)
{
    Household h;
    AssetReportContent c = contentOf(h, AssetReportStyle::DetailedInvestment);
    QList<AssetRow> many;
    for (int i = 0; i < 80; ++i) {
        AssetRow r = c.rows[size_t(AssetKind::Stocks)].first();
        // Padded to three digits, the numbers run from S-000 to S-079. All of them contain "S-0",
        // which the checks below search for.
        r.Number = QStringLiteral("S-%1").arg(i, 3, 10, QLatin1Char('0'));
        many << r;
    }
    c.rows[size_t(AssetKind::Stocks)] = many;
    const report::Document doc = render(c);
    // At least three pages are needed for the section to go on across more than one page break.
    ASSERT_GE(doc.pageCount(), 3);
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const report::Page &page = doc.pages.at(p);
        const QStringList lines = page.lines();
        EXPECT_TRUE(lines.first().contains(QStringLiteral("Page %1").arg(p + 1)));
        // Landscape paper is 8.5 high, so text has to end by 7.75 on each page, the last one with
        // its disclaimer included.
        EXPECT_LE(rctest::lowestText(page), 8.5 - 0.75 + 0.01);
        // Applies to the pages on which the section continues. The first page has the client block
        // above the heading.
        if (p > 0 && page.contains("S-0"))
            EXPECT_EQ(lines.at(1), "MUTUAL FUNDS:");   // the section's heading, right under the page header
    }
    // Every row printed once.
    int rows = 0;
    // The space before "S-0" holds because the account number follows the company on the line.
    // Each matching line counts once, so a row repeated or lost at a page break changes the 80.
    for (const QString &line : allLines(doc))
        rows += line.contains(" S-0") ? 1 : 0;
    EXPECT_EQ(rows, 80);
    EXPECT_TRUE(doc.pages.last().contains("Values are estimates."));
}

// ---- the window ----------------------------------------------------------------------------------

namespace {

// The Report Center over the household, with the asset reports window opened from its menu.
struct OpenWindow : Household
{
    // The household is seeded by the base constructor before this body runs, so the databases are
    // filled when the main window is made.
    OpenWindow()
    {
        rc = std::make_unique<TfrmMain>(ctx);
        DisclaimerLines = {QStringLiteral("Values are estimates.")};
        rc->AssetReports1->trigger();
        // Null when the window did not open or is of another type. A constructor cannot stop the
        // test, so each test asserts on the pointer before using it.
        window = qobject_cast<TfrmAssetRpts *>(rc->reportWindow(ReportId::AssetReports));
        if (window) {
            // With memory output and neither setup dialog nor status window, a click on Print runs
            // to its end without waiting for a user.
            window->ReportOutput.destination = report::Destination::Memory;
            window->ReportOutput.showSetupDialog = false;
            window->ReportOutput.showStatus = false;
        }
    }
    // Takes the windows down while the databases and the message script still exist, then runs the
    // pending deferred deletes, so that no window is left to outlive the household.
    ~OpenWindow()
    {
        rc.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Makes the client of `clientId` current in the list.
    void chooseClient(int clientId)
    {
        // Goes through the grid's model and reads the client number from column 0 as its edit
        // value, so the way the number is displayed does not matter.
        QAbstractItemModel *m = window->ClientGrid->model();
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->index(row, 0).data(Qt::EditRole).toInt() == clientId) {
                window->ClientGrid->setCurrentIndex(m->index(row, 0));
                return;
            }
        // Reached when no row matched. Without it, the test would go on with whichever client was
        // current before.
        ADD_FAILURE() << "no client " << clientId;
    }
    void chooseDependent(int dependentId)
    {
        // Select without Clear adds the row to those already chosen, so several calls build up a
        // selection. Rows extends it over the full width of the grid.
        QAbstractItemModel *m = window->dependentGrid->model();
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->index(row, 0).data(Qt::EditRole).toInt() == dependentId)
                window->dependentGrid->selectionModel()->select(m->index(row, 0), QItemSelectionModel::Select
                                                                                      | QItemSelectionModel::Rows);
    }
    QStringList dependentNames() const
    {
        // Column 1 holds the name. The order is that of the grid, which the tests compare.
        QStringList out;
        QAbstractItemModel *m = window->dependentGrid->model();
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->index(row, 1).data().toString();
        return out;
    }
    QStringList printedLines() const
    {
        // There is no job before the first print or after a failed one, and then the list is
        // empty.
        return window->lastJob() ? allLines(window->lastJob()->document()) : QStringList();
    }

    // Declared before rc, so it is in place when the windows are created and is destroyed after
    // them; messages shown while they close are still caught.
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TfrmMain> rc;
    // Not owned here. The window is deleted after it is closed, so a test that reopens it must ask
    // the main window for the new one.
    TfrmAssetRpts *window = nullptr;
};

} // namespace

TEST(AssetReportsWindow, OpensFromTheReportCenterOnceAndDropsItsWorkTablesWhenClosed)
{
    OpenWindow w;
    ASSERT_TRUE(w.window);
    EXPECT_EQ(w.window->windowTitle(), "Asset Reports");
    // The menu item is disabled while the window is open, which keeps a second one from being
    // opened.
    EXPECT_FALSE(w.rc->AssetReports1->isEnabled());
    auto *panel = w.window->StatusBar1->findChild<QLabel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(), "Asset Reports [Quorvin Software]");
    w.window->show();
    testsupport::shoot(*w.window, QStringLiteral("asset-reports"));
    EXPECT_EQ(w.window->CBReportStyle->currentText(), "Combined Asset");
    EXPECT_EQ(w.window->CBReportStyle->count(), 3);
    w.chooseClient(10);
    w.window->cmdPrint->click();
    // The work tables stay after printing and are dropped with the window, so this check is what
    // gives the one at the end its meaning.
    EXPECT_TRUE(WorkTableExists(w.ctx.dbPELK, AssetKind::Stocks));
    w.window->cmdClose->click();
    // Closing merely schedules the deletion. Without running it here, the window would still be
    // there when the checks below look for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w.rc->reportWindow(ReportId::AssetReports));
    EXPECT_TRUE(w.rc->AssetReports1->isEnabled());
    for (AssetKind kind : AllAssetKinds)
        EXPECT_FALSE(WorkTableExists(w.ctx.dbPELK, kind));
}

TEST(AssetReportsWindow, DependentsFollowTheClientAndOnlyTheChosenOnesArePrinted)
{
    OpenWindow w;
    ASSERT_TRUE(w.window);
    w.chooseClient(11);
    EXPECT_EQ(w.dependentNames(), QStringList());
    w.chooseClient(10);
    // Sorted by name and not by number: Ann is dependent 2 and comes before Tim, who is 1.
    EXPECT_EQ(w.dependentNames(), QStringList({"Lane Ann", "Lane Tim"}));

    w.chooseDependent(1);
    EXPECT_EQ(w.window->selectedDependents(), QList<int>{1});
    // Index 1 is Detailed Investment, recognised below by its landscape paper.
    w.window->CBReportStyle->setCurrentIndex(1);
    w.window->cmdPrint->click();
    ASSERT_TRUE(w.window->lastJob());
    EXPECT_EQ(w.window->lastJob()->document().paperSize, QSizeF(11, 8.5));
    QStringList lines = w.printedLines();
    EXPECT_TRUE(lines.contains("1 Lane Tim Son 123-45-6789 (H) 207-555-0111 4/2/2001"));
    EXPECT_FALSE(lines.join('\n').contains("Lane Ann"));
    EXPECT_TRUE(lines.contains("TOTAL ASSETS:     $42,000.18"));
    // The window keeps the sums of its last print, and they must agree with the printed total.
    EXPECT_EQ(w.window->totals().grandTotal, money("42000.18"));

    w.window->cmdSelectAll->click();
    EXPECT_EQ(w.window->selectedDependents().size(), 2);
    // Printing again after clearing the choice shows that Tim's rows from the earlier print are
    // gone from both the dependents block and the total.
    w.window->cmdNoDependents->click();
    w.window->cmdPrint->click();
    lines = w.printedLines();
    EXPECT_FALSE(lines.join('\n').contains("Dependent Name"));
    EXPECT_TRUE(lines.contains("TOTAL ASSETS:     $21,000.06"));
    // Another client's list of dependents starts with none chosen.
    w.window->cmdSelectAll->click();
    // Leaving the client and coming back fills the dependents list anew, and the earlier choice of
    // both must not survive that.
    w.chooseClient(11);
    w.chooseClient(10);
    EXPECT_TRUE(w.window->selectedDependents().isEmpty());
}

TEST(AssetReportsWindow, KindsAndOptionGoIntoThePrintAndTheKindsAreKept)
{
    OpenWindow w;
    ASSERT_TRUE(w.window);
    for (AssetKind kind : AllAssetKinds)
        EXPECT_TRUE(w.window->kindBox(kind)->isChecked());
    w.chooseClient(10);
    w.window->cbPolicy->setChecked(false);
    w.window->cbOassets->setChecked(false);
    w.window->rbRegistration->setChecked(true);
    w.window->cmdPrint->click();
    const QStringList lines = w.printedLines();
    // Portrait paper, because the style was left at its first entry, Combined Asset.
    EXPECT_EQ(w.window->lastJob()->document().paperSize, QSizeF(8.5, 11));
    EXPECT_FALSE(lines.contains("POLICIES:"));
    EXPECT_FALSE(lines.contains("OTHER ASSETS:"));
    // "Roth" stands where the owner would be, which shows the option reached the print. The total
    // still includes the two kinds that were unticked.
    expectLines(lines, {"Fundco Growth Fund Roth $1,000.01 2/27/2026",
                        "TOTAL ASSETS:     $21,000.06"});
    w.window->close();
    // The old window has to be gone before the menu item is triggered again, so that what is
    // checked next is a new window and not the old one with its boxes still set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w.rc->AssetReports1->trigger();
    auto *again = qobject_cast<TfrmAssetRpts *>(w.rc->reportWindow(ReportId::AssetReports));
    ASSERT_TRUE(again);
    // Both the unticked and a ticked box are checked, so neither "all on" nor "all off" would pass
    // as remembered.
    EXPECT_FALSE(again->cbPolicy->isChecked());
    EXPECT_FALSE(again->cbOassets->isChecked());
    EXPECT_TRUE(again->cbStock->isChecked());
    // The option is not kept.
    EXPECT_TRUE(again->rbOwner->isChecked());
}

TEST(AssetReportsWindow, TheDependentsListKeepsItsWidth)
{
    OpenWindow w;
    ASSERT_TRUE(w.window);
    w.window->resize(900, 500);
    w.window->show();
    // Lets the pending layout run, since the splitter has no meaningful sizes before that.
    QApplication::processEvents();
    auto *splitter = w.window->findChild<QSplitter *>();
    ASSERT_TRUE(splitter);
    // The two panes together. The sizes set below add up to the same width, so the splitter has
    // nothing to redistribute.
    const int whole = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({whole - 250, 250});
    QApplication::processEvents();
    // Measures what the splitter granted instead of assuming 250, because minimum sizes may shift
    // it.
    const int kept = w.window->dependentGroup->width();
    w.window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w.rc->AssetReports1->trigger();
    auto *again = qobject_cast<TfrmAssetRpts *>(w.rc->reportWindow(ReportId::AssetReports));
    ASSERT_TRUE(again);
    again->show();
    QApplication::processEvents();
    // Two pixels of tolerance allow for rounding when the layout is done again.
    EXPECT_NEAR(again->dependentGroup->width(), kept, 2);
}

TEST(AssetReportsWindow, QuickSearchFindsByNameOrNumber)
{
    OpenWindow w;
    ASSERT_TRUE(w.window);
    // Added while the window is already open, and still expected to be found by the search below.
    w.addPerson(1614, 0, "Zimmer Zoe", {});
    w.window->chkClientID->click();
    EXPECT_EQ(w.window->ClientGrid->model()->index(0, 0).data(Qt::EditRole).toInt(), 10);
    // The number is matched by its beginning: "16" leads to 1614.
    QTest::keyClicks(w.window->txtSearch, "16");
    EXPECT_EQ(w.window->currentClientId(), 1614);
    // Only digits make a number: a letter takes back the digit before it.
    QTest::keyClicks(w.window->txtSearch, "x");
    // "16" followed by "x" leaves "1": the letter is refused and the last digit goes with it. The
    // next keystroke therefore makes "11".
    EXPECT_EQ(w.window->txtSearch->text(), "1");
    QTest::keyClicks(w.window->txtSearch, "1");
    EXPECT_EQ(w.window->currentClientId(), 11);
    // Changing the search mode empties the field, so a number is not taken for a name.
    w.window->chkName->click();
    EXPECT_TRUE(w.window->txtSearch->text().isEmpty());
    // The search ignores case and matches the start of the name: "mo" finds "Moss Carl".
    w.window->txtSearch->setText("mo");
    EXPECT_EQ(w.window->currentClientId(), 11);
    // A search without a match leaves the current client where it was.
    w.window->txtSearch->setText("nobody");
    EXPECT_EQ(w.window->currentClientId(), 11);
}

TEST(AssetReportsWindow, WithoutTheBrokerDealersThereIsNoWindowAndTheItemStaysEnabled)
{
    Household h;
    // Dropped before the main window is made. The single message expected below shows that the
    // trouble is reported once, when the reports window is asked for.
    h.ctx.dbSYS.execute(QStringLiteral("DROP TABLE BROKERS"));
    // Created before the main window, so the message is caught here instead of opening a box that
    // would block the test.
    testsupport::ScriptedMessages messages;
    TfrmMain rc(h.ctx);
    rc.AssetReports1->trigger();
    EXPECT_FALSE(rc.reportWindow(ReportId::AssetReports));
    EXPECT_TRUE(rc.AssetReports1->isEnabled());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().contains("BROKERS", Qt::CaseInsensitive)) << messages.lastText().toStdString();
}

TEST(AssetReportsWindow, ADatabaseErrorWhileBuildingIsShownAndNothingPrints)
{
    OpenWindow w;
    ASSERT_TRUE(w.window);
    w.chooseClient(10);
    // This first print succeeds and leaves a job behind, so the missing job further down can only
    // come from the failed print having cleared it.
    w.window->cmdPrint->click();
    ASSERT_TRUE(w.window->lastJob());
    // Removes one of the tables the build reads from, so the next print fails before there is
    // anything to put on a page.
    w.ctx.dbPELK.execute(QStringLiteral("DROP TABLE OASSETS"));
    w.window->cmdPrint->click();
    EXPECT_FALSE(w.window->lastJob());
    ASSERT_EQ(w.messages.count(), 1);
    EXPECT_TRUE(w.messages.lastText().contains("OASSETS")) << w.messages.lastText().toStdString();
    // A wait cursor set for the build must be taken back on the error path as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w.window->isVisible() || !w.window->isHidden());
    // The error ends the print and not the window: it is still the one registered with the main
    // window.
    EXPECT_EQ(w.rc->reportWindow(ReportId::AssetReports), w.window);
}
