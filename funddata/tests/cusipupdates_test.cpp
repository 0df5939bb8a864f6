// The bulk repairs of fund identification: the company and product type filled from the CUSIP
// table, the CUSIP + fund replacement across holdings, sub-accounts and their transactions, and
// the CUSIP given to one company's holdings of one product type; each all or nothing, and the
// three windows as the user works them from the download manager's Tools menu.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "funddata/cusipupdates.h"
#include "funddata/fmcoptupdate.h"
#include "funddata/fmglobalupdatecusipfund.h"
#include "funddata/fmstockfundcusipupdate.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "products/fmcusipedit.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/modal.h"

#include "funddata/tests/vykfixture.h"

using namespace funddata;

namespace {

// Rows carrying this text in Company or ProductType are the ones the placeholder mode is to fill.
const QString NF = kCusipNotFound;

// Each test works on a fresh database holding just the tables named in the constructor. The
// helpers write rows by plain SQL, so a test's starting state never depends on the repair
// functions it checks.
class CusipRepairs : public vyktest::VykFixture
{
protected:
    CusipRepairs()
    {
        ctx.dbPELK.create(dir.file("pelk.abs"), 4096);
        // PRBALHST is here although no repair should change it: the replacement test puts a
        // matching row in it to prove that.
        for (const char *table : {"STOCK", "VANN", "VANNSA", "VANNTX", "VLIFE", "VLIFESA", "VLIFETX", "PRBALHST",
                                  "COMPANY", "PTYPE", "CUSIP"})
            pelk().createTable(*schema::findTable(schema::DatabaseId::ClientData, QLatin1String(table)));
        // The five values feed different fields. The management name becomes Company, the fund
        // name becomes ProductType in STOCK and the sub-accounts, and the product code becomes
        // ProductType of a VANN or VLIFE contract.
        fund("111111111", "0000001", "ALPHA FUNDS", "ALPHA GROWTH", "ALPHA VA");
        fund("222222222", "0000002", "BETA FUNDS", "BETA INCOME", "BETA VL");
    }

    db::Database &pelk() { return ctx.dbPELK; }
    void fund(const QString &cusip, const QString &code, const QString &mgmt, const QString &name, const QString &prod)
    {
        pelk().execute("INSERT INTO CUSIP (CUSIP, FundCode, MgmtName, FundName, ProdCode) VALUES (:C, :F, :M, :N, :P)",
                       {{"C", cusip}, {"F", code}, {"M", mgmt}, {"N", name}, {"P", prod}});
    }
    // All holdings share client 1 and dependent 0, so the sequence number alone tells them apart;
    // the queries below rely on that.
    void stock(int seq, const QString &number, const QString &cusip, const QString &code, const QString &company,
               const QString &type)
    {
        pelk().execute("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode, Company, "
                       "ProductType) VALUES (1, 0, :S, :N, :C, :F, :Co, :T)",
                       {{"S", seq}, {"N", number}, {"C", cusip}, {"F", code}, {"Co", company}, {"T", type}});
    }
    // The table name goes in through arg because SQL cannot bind a table name as a parameter; the
    // values are bound. Contracts carry no CUSIP of their own, so their company and type must be
    // found through their sub-accounts.
    void contract(const QString &table, int seq, const QString &number, const QString &company, const QString &type)
    {
        pelk().execute(QString("INSERT INTO %1 (ClientID, DependentID, SequenceNo, Number, Company, ProductType) "
                               "VALUES (1, 0, :S, :N, :Co, :T)")
                           .arg(table),
                       {{"S", seq}, {"N", number}, {"Co", company}, {"T", type}});
    }
    // A sub-account has no client key here. Its Number is what ties it to a contract, and the same
    // Number may exist among both annuities and life policies.
    void sub(const QString &table, const QString &number, const QString &cusip, const QString &code, const QString &type)
    {
        pelk().execute(QString("INSERT INTO %1 (Number, CUSIP, FundCode, ProductType) VALUES (:N, :C, :F, :T)").arg(table),
                       {{"N", number}, {"C", cusip}, {"F", code}, {"T", type}});
    }
    void tx(const QString &table, const QString &number, const QString &cusip, const QString &code, int id)
    {
        pelk().execute(QString("INSERT INTO %1 (Number, CUSIP, FundCode, TxDate, UniqueID) VALUES (:N, :C, :F, "
                               "'2024-01-02', :U)")
                           .arg(table),
                       {{"N", number}, {"C", cusip}, {"F", code}, {"U", id}});
    }
    // Returns text, so a count is compared with "1" and not 1. A NULL joined with || makes the
    // whole expression NULL, which arrives as an empty string; queries that may meet NULL
    // therefore use COALESCE.
    QString value(const QString &sql, const QVariantMap &params = {})
    {
        return pelk().scalar(sql, params).toString();
    }
    // Sorted, so the order in which a run adds names does not matter. A name entered twice would
    // appear twice and fail the comparison.
    QStringList names(const QString &table)
    {
        QStringList out;
        db::Query q(pelk(), QString("SELECT Name FROM %1 ORDER BY Name").arg(table));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field("Name").asString();
        return out;
    }
    // Company and product type of a STOCK holding, as "company|type".
    QString holding(int seq)
    {
        // Each part has its own COALESCE; otherwise one missing field would blank the other as
        // well. A holding with neither gives "|".
        return value("SELECT COALESCE(Company, '') || '|' || COALESCE(ProductType, '') FROM STOCK WHERE SequenceNo = :S",
                     {{"S", seq}});
    }
    // Makes chosen rows unwritable. The condition is raw SQL and may look at the old row; "1"
    // refuses every row. RAISE(ABORT) undoes only the failing statement and leaves the transaction
    // open, so taking back earlier rows is up to the function under test. The name is built from
    // the table, as in refuse_VANNSA, so a table can have one such trigger at a time; it is
    // returned for dropping.
    QString refuseUpdates(const QString &table, const QString &when)
    {
        const QString name = "refuse_" + table;
        pelk().execute(QString("CREATE TRIGGER %1 BEFORE UPDATE ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, 'row is "
                               "locked'); END")
                           .arg(name, table, when));
        return name;
    }
};

// ---- company and product type ----------------------------------------------------------------

TEST_F(CusipRepairs, PlaceholderModeFillsOnlyPlaceholdersOfHoldingsWhoseCusipIsKnown)
{
    // Rows 1 and 5 are identical on purpose: both must be filled, yet each name may enter the
    // lists only once.
    stock(1, "S1", "111111111", "0000001", NF, NF);
    stock(2, "S2", "999999999", "0000009", NF, NF);          // still missing from the table
    // Only one field holds the placeholder, which shows that fields are judged singly and not by
    // the row.
    stock(3, "S3", "111111111", "0000001", "OWN CO", NF);
    stock(4, "S4", "111111111", "0000001", "", "");          // empty is no placeholder
    stock(5, "S5", "111111111", "0000001", NF, NF);

    // Starts at -1 so that a run which never sets the count cannot pass by chance.
    qint64 changed = -1;
    EXPECT_EQ(UpdateCompanyProductType(pelk(), {.notFoundOnly = true, .unassignedOnly = true}, {}, &changed),
              BulkRunResult::Done);
    EXPECT_EQ(holding(1), "ALPHA FUNDS|ALPHA GROWTH");
    EXPECT_EQ(holding(2), NF + "|" + NF);
    EXPECT_EQ(holding(3), "OWN CO|ALPHA GROWTH");
    EXPECT_EQ(holding(4), "|");
    EXPECT_EQ(holding(5), "ALPHA FUNDS|ALPHA GROWTH");
    // Rows are counted, not fields: holdings 1 and 5 change in two fields and holding 3 in one,
    // which makes 3 and not 5.
    EXPECT_EQ(changed, 3);
    // OWN CO is absent because the lists receive only names the run itself wrote into a row.
    EXPECT_EQ(names("COMPANY"), QStringList{"ALPHA FUNDS"});
    EXPECT_EQ(names("PTYPE"), QStringList{"ALPHA GROWTH"});
}

TEST_F(CusipRepairs, SubAccountsFillTheirOwnContractNeverTheOtherKindsWithTheSameNumber)
{
    // Two contracts of different kinds share the number C100, but only the life policy has a
    // sub-account. A lookup by number alone would fill the annuity from the life policy's fund.
    contract("VANN", 1, "C100", NF, NF);
    contract("VLIFE", 1, "C100", NF, NF);
    sub("VLIFESA", "C100", "222222222", "0000002", NF);
    // Only the company is a placeholder here, so the type the contract already has must survive.
    contract("VANN", 2, "C200", NF, "KEPT TYPE");
    sub("VANNSA", "C200", "111111111", "0000001", NF);

    // The default options act as the placeholder mode, the one mode in which contracts are filled.
    ASSERT_EQ(UpdateCompanyProductType(pelk(), {}), BulkRunResult::Done);
    EXPECT_EQ(value("SELECT ProductType FROM VLIFESA WHERE Number = 'C100'"), "BETA INCOME");
    // The same fund gives its sub-account the fund name BETA INCOME but its contract the product
    // code BETA VL.
    EXPECT_EQ(value("SELECT Company || '|' || ProductType FROM VLIFE WHERE Number = 'C100'"), "BETA FUNDS|BETA VL");
    EXPECT_EQ(value("SELECT Company || '|' || ProductType FROM VANN WHERE Number = 'C100'"), NF + "|" + NF);
    EXPECT_EQ(value("SELECT ProductType FROM VANNSA WHERE Number = 'C200'"), "ALPHA GROWTH");
    EXPECT_EQ(value("SELECT Company || '|' || ProductType FROM VANN WHERE Number = 'C200'"), "ALPHA FUNDS|KEPT TYPE");
    EXPECT_EQ(names("COMPANY"), (QStringList{"ALPHA FUNDS", "BETA FUNDS"}));
    // ALPHA VA is missing because contract C200 kept its own type, so that product code was never
    // written anywhere.
    EXPECT_EQ(names("PTYPE"), (QStringList{"ALPHA GROWTH", "BETA INCOME", "BETA VL"}));
}

TEST_F(CusipRepairs, AllRowsModeFillsEmptyFieldsOrEveryField)
{
    // The two cases differ only where a field was already filled: kept when unassignedOnly is set,
    // overwritten when it is not. Empty fields come out the same in both.
    struct Case
    {
        bool unassignedOnly;
        QString stockWithCompany, stockWithout, subWithType, subWithout;
    } cases[] = {
        {true, "OWN CO|ALPHA GROWTH", "ALPHA FUNDS|ALPHA GROWTH", "OWN TYPE", "BETA INCOME"},
        {false, "ALPHA FUNDS|ALPHA GROWTH", "ALPHA FUNDS|ALPHA GROWTH", "BETA INCOME", "BETA INCOME"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unassignedOnly);
        // The rows of the previous case must go first, or the same numbers would exist twice and
        // the single-value queries could read an old row.
        pelk().execute("DELETE FROM STOCK; DELETE FROM VANNSA; DELETE FROM VANN");
        stock(1, "S1", "111111111", "0000001", "OWN CO", "");
        stock(2, "S2", "111111111", "0000001", "", "");
        sub("VANNSA", "A1", "222222222", "0000002", "OWN TYPE");
        sub("VANNSA", "A2", "222222222", "0000002", "");
        // Shares its number with a sub-account whose CUSIP is known, so the contract could be
        // filled; staying empty shows the mode leaves it alone.
        contract("VANN", 1, "A1", "", "");

        ASSERT_EQ(UpdateCompanyProductType(pelk(), {.notFoundOnly = false, .unassignedOnly = c.unassignedOnly}),
                  BulkRunResult::Done);
        EXPECT_EQ(holding(1), c.stockWithCompany);
        EXPECT_EQ(holding(2), c.stockWithout);
        EXPECT_EQ(value("SELECT ProductType FROM VANNSA WHERE Number = 'A1'"), c.subWithType);
        EXPECT_EQ(value("SELECT ProductType FROM VANNSA WHERE Number = 'A2'"), c.subWithout);
        // Contracts are changed only in the placeholder mode.
        EXPECT_EQ(value("SELECT COALESCE(Company, '') FROM VANN WHERE Number = 'A1'"), "");
    }
}

TEST_F(CusipRepairs, CancelOrAFailedHoldingChangesNothingAFailedSubAccountOnlyItself)
{
    stock(1, "S1", "111111111", "0000001", NF, NF);
    stock(2, "S2", "111111111", "0000001", NF, NF);
    sub("VANNSA", "A1", "111111111", "0000001", NF);
    sub("VANNSA", "A2", "111111111", "0000001", NF);

    // Cancelled during the second pass: the first pass is taken back too.
    BulkRunHooks hooks;
    // Serves as the log and as the counter that triggers the cancellation.
    QStringList seen;
    hooks.showRow = [&](const QString &pass, qint64 row, qint64 rows, const QString &number) {
        // Calls with row 0 stand for no record and are left out, so the size of the list is the
        // number of records shown.
        if (row > 0)
            seen << QString("%1 %2/%3 %4").arg(pass).arg(row).arg(rows).arg(number);
    };
    // Turns true once the third record has been shown. The run has to ask again before the fourth,
    // so A2 must not appear in the list.
    hooks.cancelled = [&] { return seen.size() == 3; };
    EXPECT_EQ(UpdateCompanyProductType(pelk(), {}, hooks), BulkRunResult::Cancelled);
    EXPECT_EQ(seen, (QStringList{"Stock/Mutual Fund 1/2 S1", "Stock/Mutual Fund 2/2 S2", "Variable Annuity 1/2 A1"}));
    EXPECT_EQ(holding(1), NF + "|" + NF);
    EXPECT_EQ(value("SELECT ProductType FROM VANNSA WHERE Number = 'A1'"), NF);
    // The names added to the lists belong to the same transaction as the holdings and disappear
    // with them.
    EXPECT_TRUE(names("COMPANY").isEmpty());

    // A sub-account that cannot be written is reported; the rest is done.
    const QString trigger = refuseUpdates("VANNSA", "old.Number = 'A1'");
    QStringList failures;
    // The old hooks must be dropped: seen still has three entries, so the cancelled hook would
    // stop this run as well.
    hooks = {};
    hooks.rowFailed = [&](const QString &m) { failures << m; };
    EXPECT_EQ(UpdateCompanyProductType(pelk(), {}, hooks), BulkRunResult::Done);
    ASSERT_EQ(failures.size(), 1);
    // The report has to carry the database's own message, here the text raised by the trigger.
    EXPECT_TRUE(failures.first().contains("row is locked")) << failures.first().toStdString();
    EXPECT_EQ(value("SELECT ProductType FROM VANNSA WHERE Number = 'A1'"), NF);
    EXPECT_EQ(value("SELECT ProductType FROM VANNSA WHERE Number = 'A2'"), "ALPHA GROWTH");
    EXPECT_EQ(holding(1), "ALPHA FUNDS|ALPHA GROWTH");
    // Dropped before the reset below, which has to write A1 again.
    pelk().execute("DROP TRIGGER " + trigger);

    // A holding that cannot be written ends the run with nothing changed.
    pelk().execute("UPDATE STOCK SET Company = :P, ProductType = :P; UPDATE VANNSA SET ProductType = :P", {{"P", NF}});
    // S1 comes before S2 in the pass, as the log above shows, so S1 has been written when S2
    // fails. Finding its placeholder again proves the rollback.
    refuseUpdates("STOCK", "old.Number = 'S2'");
    // Unlike a sub-account, a holding that fails is not handed to a hook but thrown to the caller.
    EXPECT_THROW(UpdateCompanyProductType(pelk(), {}), db::Error);
    EXPECT_EQ(holding(1), NF + "|" + NF);
    // A transaction left open by the exception would swallow the caller's next changes.
    EXPECT_FALSE(pelk().inTransaction());
}

// ---- CUSIP + fund replacement -----------------------------------------------------------------

TEST_F(CusipRepairs, ReplacementReachesHoldingsSubAccountsAndTransactionsOnly)
{
    // Each table that should change gets one row with the old pair, so the total must come to
    // exactly 5.
    stock(1, "S1", "111111111", "0000001", "X", "Y");
    stock(2, "S2", "111111111", "0000003", "X", "Y");   // same CUSIP, other fund: not the pair
    sub("VANNSA", "A1", "111111111", "0000001", "T");
    tx("VANNTX", "A1", "111111111", "0000001", 1);
    sub("VLIFESA", "L1", "111111111", "0000001", "T");
    tx("VLIFETX", "L1", "111111111", "0000001", 1);
    // Holds the old pair too, but this table is not part of the replacement.
    pelk().execute("INSERT INTO PRBALHST (ClientID, DependentID, SequenceNo, FileType, CUSIP, FundCode) "
                   "VALUES (1, 0, 1, 3, '111111111', '0000001')");

    BulkRunHooks hooks;
    QStringList tables;
    // The hook is called once per table here, so the names collected can be compared with
    // CusipReplaceTables, order included.
    hooks.showRow = [&](const QString &table, qint64, qint64, const QString &) { tables << table; };
    qint64 changed = 0;
    ASSERT_EQ(ReplaceCusipFund(pelk(), {"111111111", "0000001"}, {"333333333", "0000007"}, hooks, &changed),
              BulkRunResult::Done);
    EXPECT_EQ(tables, CusipReplaceTables());
    EXPECT_EQ(changed, 5);
    for (const char *table : {"VANNSA", "VANNTX", "VLIFESA", "VLIFETX"})
        EXPECT_EQ(value(QString("SELECT CUSIP || '-' || FundCode FROM %1").arg(table)), "333333333-0000007") << table;
    EXPECT_EQ(value("SELECT CUSIP || '-' || FundCode FROM STOCK WHERE SequenceNo = 1"), "333333333-0000007");
    EXPECT_EQ(value("SELECT CUSIP || '-' || FundCode FROM STOCK WHERE SequenceNo = 2"), "111111111-0000003");
    EXPECT_EQ(value("SELECT CUSIP || '-' || FundCode FROM PRBALHST"), "111111111-0000001");
    // The CUSIP table describes funds and not who holds them, so its entry for the old pair stays.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CUSIP WHERE CUSIP = '111111111'"), "1");

    // The empty pair is a pair like any other, whether stored empty or missing.
    pelk().execute("UPDATE STOCK SET CUSIP = NULL, FundCode = '' WHERE SequenceNo = 2");
    // The holding now has a NULL CUSIP and an empty fund code. It must match a pair of two empty
    // strings, which a plain SQL comparison would miss, as NULL equals nothing.
    ASSERT_EQ(ReplaceCusipFund(pelk(), {"", ""}, {"444444444", "0000004"}), BulkRunResult::Done);
    EXPECT_EQ(value("SELECT CUSIP || '-' || FundCode FROM STOCK WHERE SequenceNo = 2"), "444444444-0000004");
}

TEST_F(CusipRepairs, AFailedOrCancelledReplacementLeavesEveryTableAsItWas)
{
    stock(1, "S1", "111111111", "0000001", "X", "Y");
    sub("VANNSA", "A1", "111111111", "0000001", "T");
    sub("VLIFESA", "L1", "111111111", "0000001", "T");
    // Joins the nine digits from each of three tables, so an untouched database gives 27 ones and
    // a change in any of them shows.
    const auto pairs = [&] {
        return value("SELECT CUSIP FROM STOCK") + value("SELECT CUSIP FROM VANNSA") + value("SELECT CUSIP FROM VLIFESA");
    };

    // The condition "1" refuses every VLIFESA row, so whatever other tables had already received
    // must be taken back.
    const QString trigger = refuseUpdates("VLIFESA", "1");
    EXPECT_THROW(ReplaceCusipFund(pelk(), {"111111111", "0000001"}, {"333333333", "0000007"}), db::Error);
    EXPECT_EQ(pairs(), "111111111111111111111111111");
    pelk().execute("DROP TRIGGER " + trigger);

    BulkRunHooks hooks;
    int steps = 0;
    hooks.showRow = [&](const QString &, qint64, qint64, const QString &) { ++steps; };
    // Cancels once the third table has been announced, with tables already handled before it and
    // others still to come.
    hooks.cancelled = [&] { return steps == 3; };
    EXPECT_EQ(ReplaceCusipFund(pelk(), {"111111111", "0000001"}, {"333333333", "0000007"}, hooks),
              BulkRunResult::Cancelled);
    EXPECT_EQ(pairs(), "111111111111111111111111111");
    EXPECT_FALSE(pelk().inTransaction());
}

// ---- CUSIP assignment to one company's holdings --------------------------------------------------

TEST_F(CusipRepairs, AssignmentReachesOnlyTheChosenCompanyAndTypeAndSetsTheTypeWhenAsked)
{
    // One holding matches company and type, one only the company and one only the type, so a
    // condition that tests just one of them changes too many rows.
    stock(1, "S1", "", "", "ACME", "GROWTH");
    stock(2, "S2", "", "", "ACME", "INCOME");
    stock(3, "S3", "", "", "OTHER", "GROWTH");

    // Without a new product type, neither the holding's type nor the PTYPE list may change.
    StockCusipAssignment a{.company = "ACME", .productType = "GROWTH", .cusip = "111111111", .fundCode = "0000001",
                           .quoteSymbol = "ALPGX", .newProductType = std::nullopt};
    EXPECT_EQ(AssignStockCusip(pelk(), a), 1);
    EXPECT_EQ(value("SELECT CUSIP || '-' || FundCode || '-' || QSymbol || '-' || ProductType FROM STOCK WHERE "
                    "SequenceNo = 1"),
              "111111111-0000001-ALPGX-GROWTH");
    EXPECT_EQ(value("SELECT COALESCE(CUSIP, '') FROM STOCK WHERE SequenceNo = 2"), "");
    EXPECT_EQ(value("SELECT COALESCE(CUSIP, '') FROM STOCK WHERE SequenceNo = 3"), "");
    EXPECT_TRUE(names("PTYPE").isEmpty());

    // A fund name longer than a product type is cut alike in the holdings and in the list.
    a.productType = "INCOME";
    a.newProductType = "A FUND NAME LONGER THAN ANY PRODUCT TYPE CAN HOLD";
    // The assignment now aims at the INCOME holding; again exactly one row matches.
    EXPECT_EQ(AssignStockCusip(pelk(), a), 1);
    const QString stored = value("SELECT ProductType FROM STOCK WHERE SequenceNo = 2");
    // The first 25 characters are "A FUND NAME LONGER THAN A".
    EXPECT_EQ(stored, a.newProductType->left(25));
    // If the list kept the full name, the type stored in the holding would match no entry in it.
    EXPECT_EQ(names("PTYPE"), QStringList{stored});
}

TEST_F(CusipRepairs, TickerComesFromTheCusipListFile)
{
    // The CUSIP is the fourth field, the fund code the sixth and the ticker the tenth. The second
    // line ends in a comma, so that fund is listed without a ticker.
    dir.write("cusip.csv", "ALPHA FUNDS,123,45,111111111,EQUITY,0000001,ALPHA GROWTH,ALPHA VA,MF,ALPGX\r\n"
                           "BETA FUNDS,678,90,222222222,BOND,0000002,BETA INCOME,BETA VL,MF,\r\n");
    const QString list = dir.file("cusip.csv");
    EXPECT_EQ(TickerOfCusip(list, "111111111", "0000001"), "ALPGX");
    EXPECT_EQ(TickerOfCusip(list, "222222222", "0000002"), "");
    // Both values occur in the file but on different lines. The pair has to match within one line.
    EXPECT_EQ(TickerOfCusip(list, "111111111", "0000002"), "");
    // A missing file gives an empty ticker and no error, the same answer as for a fund without
    // one.
    EXPECT_EQ(TickerOfCusip(dir.file("missing.csv"), "111111111", "0000001"), "");
}

// ---- the windows -----------------------------------------------------------------------------

TEST_F(CusipRepairs, CompanyUpdateDialogOptionsRunAndCloseWithTheirSign)
{
    stock(1, "S1", "111111111", "0000001", NF, NF);
    TfmCOPTUpdate dialog(ctx);
    EXPECT_EQ(dialog.windowTitle(), "Company Name/Product Type Update");
    EXPECT_EQ(dialog.NotFoundOnly->text(), "Update Only \"Vyk-CUSIP Not Found\"");
    EXPECT_EQ(dialog.UnassignedOnly->text(), "Update Only \"<Unassigned>\"");
    EXPECT_EQ(dialog.TableName->text(), "Click OK To Begin Updating");
    // While the placeholder option is on, the second box is held checked and locked; the steps
    // below release it, clear it and check that it is forced back.
    EXPECT_TRUE(dialog.NotFoundOnly->isChecked());
    EXPECT_TRUE(dialog.UnassignedOnly->isChecked());
    EXPECT_FALSE(dialog.UnassignedOnly->isEnabled());
    dialog.NotFoundOnly->setChecked(false);
    EXPECT_TRUE(dialog.UnassignedOnly->isEnabled());
    dialog.UnassignedOnly->setChecked(false);
    dialog.NotFoundOnly->setChecked(true);
    EXPECT_TRUE(dialog.UnassignedOnly->isChecked());
    EXPECT_FALSE(dialog.UnassignedOnly->isEnabled());

    dialog.show();
    // The run finishes inside the click, so its results can be read on the next line.
    dialog.OKBtn->click();
    EXPECT_EQ(holding(1), "ALPHA FUNDS|ALPHA GROWTH");
    // The label keeps the name of the last pass, which is announced although there is no life
    // policy to work on.
    EXPECT_EQ(dialog.TableName->text(), "Variable Life");
    EXPECT_EQ(messages.lastText(), "Update complete: 1 record(s) changed.");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(CusipRepairs, GlobalUpdateDialogTakesPairsFromThePickerAndAsksFirst)
{
    stock(1, "S1", "111111111", "0000001", "X", "Y");
    TfmGlobalUpdateCusipFund dialog(ctx);
    EXPECT_EQ(dialog.windowTitle(), "CUSIP + Fund # Global Update");
    // The fund number can only come from the picker, while the CUSIP may also be typed, up to nine
    // characters.
    EXPECT_TRUE(dialog.FromFund->isReadOnly());
    EXPECT_EQ(dialog.FromCusip->maxLength(), 9);

    // The picker starts on the group's pair and hands back the row chosen.
    QString startedOn;
    // Has to be set up before the click: the picker is modal, so the click returns only after it
    // has been closed.
    testsupport::whenModal<TfmCusipEdit>([&](TfmCusipEdit *picker) {
        startedOn = picker->Cusip;
        picker->DBcusip->findKey({"111111111", "0000001"});
        picker->SelectBtn->click();
    });
    // An incomplete CUSIP is handed to the picker as typed and then replaced by the full pair of
    // the chosen row.
    dialog.FromCusip->setText("1111");
    dialog.FromPickBtn->click();
    EXPECT_EQ(startedOn, "1111");
    EXPECT_EQ(dialog.FromCusip->text(), "111111111");
    EXPECT_EQ(dialog.FromFund->text(), "0000001");
    testsupport::whenModal<TfmCusipEdit>([](TfmCusipEdit *picker) {
        picker->DBcusip->findKey({"222222222", "0000002"});
        picker->SelectBtn->click();
    });
    dialog.ToPickBtn->click();
    EXPECT_EQ(dialog.ToCusip->text(), "222222222");

    // The answer applies to the next question only, so the second click below goes ahead.
    messages.answerNext(ui::MsgButton::No);
    dialog.UpdateBtn->click();
    // value(0) gives an empty string when no message came, so the check fails cleanly without
    // reading past the list.
    EXPECT_EQ(messages.texts().value(0), "About to perform global update.\r\rAre You Sure?");
    EXPECT_EQ(value("SELECT CUSIP FROM STOCK"), "111111111");

    dialog.UpdateBtn->click();
    EXPECT_EQ(value("SELECT CUSIP || '-' || FundCode FROM STOCK"), "222222222-0000002");
    EXPECT_EQ(messages.lastText(), "Update complete: 1 record(s) changed.");
}

TEST_F(CusipRepairs, AssignmentWindowWantsBothListsClickedAndFillsNameAndSymbol)
{
    // The CUSIP table of this fixture is given no symbol, so BETIX can only come from this file.
    dir.write("cusip.csv", "BETA FUNDS,678,90,222222222,BOND,0000002,BETA INCOME,BETA VL,MF,BETIX\r\n");
    stock(1, "S1", "", "", "ACME", "GROWTH");
    TfmStockFundCusipUpdate window(ctx);
    EXPECT_EQ(window.windowTitle(), "CUSIP/Fund Code Update To Stocks/Funds");

    // Empty lists, then lists that were never clicked.
    window.UpdateBtn->click();
    EXPECT_EQ(messages.lastText(), "No Companies To Choose From");
    pelk().execute("INSERT INTO COMPANY (Name) VALUES ('ACME'); INSERT INTO PTYPE (Name) VALUES ('GROWTH')");
    // A second window is needed because the first was built while both lists were still empty.
    TfmStockFundCusipUpdate filled(ctx);
    filled.show();
    // Setting the current row highlights an entry without sending itemClicked. The window goes by
    // the clicks, so it still refuses.
    filled.Companies->setCurrentRow(0);
    filled.ProductTypes->setCurrentRow(0);
    filled.UpdateBtn->click();
    EXPECT_EQ(messages.lastText(), "Select A Product Type AND Company First");

    testsupport::whenModal<TfmCusipEdit>([](TfmCusipEdit *picker) {
        picker->DBcusip->findKey({"222222222", "0000002"});
        picker->SelectBtn->click();
    });
    filled.PickBtn->click();
    EXPECT_EQ(filled.FundCode->text(), "0000002");
    EXPECT_EQ(filled.FundName->text(), "BETA INCOME");
    EXPECT_EQ(filled.QSymbol->text(), "BETIX");

    // Sends by hand the signal a mouse click would cause, once for each list.
    for (QListWidget *list : {filled.Companies, filled.ProductTypes})
        emit list->itemClicked(list->item(0));
    // With this box checked the fund name also becomes the holding's product type, so the type
    // turns from GROWTH into BETA INCOME.
    filled.SetProductType->setChecked(true);
    messages.answerNext(ui::MsgButton::No);
    filled.UpdateBtn->click();
    EXPECT_EQ(value("SELECT COALESCE(CUSIP, '') FROM STOCK"), "");
    filled.UpdateBtn->click();
    EXPECT_EQ(messages.lastText(), "Update complete: 1 holding(s) changed.");
    EXPECT_EQ(value("SELECT CUSIP || '-' || FundCode || '-' || QSymbol || '-' || ProductType FROM STOCK"),
              "222222222-0000002-BETIX-BETA INCOME");
    // GROWTH stays in the list although no holding uses it any longer.
    EXPECT_EQ(names("PTYPE"), (QStringList{"BETA INCOME", "GROWTH"}));
    EXPECT_EQ(filled.ProductTypes->count(), 2);
    // The refreshed list has BETA INCOME in the first row, where GROWTH used to be. The selection
    // must therefore follow the name and not the row number.
    EXPECT_EQ(filled.ProductTypes->currentItem()->text(), "GROWTH");
}

TEST_F(CusipRepairs, TheManagersToolsMenuOpensTheThreeWindows)
{
    auto *manager = new TfmVykMain(ctx);
    ASSERT_TRUE(manager->OpenTables());
    // Pairs each menu action with the title of the window it must open.
    struct Item
    {
        QAction *action;
        QString title;
    } items[] = {{manager->CusipAssignment1, "CUSIP/Fund Code Update To Stocks/Funds"},
                 {manager->UpdateCompany1, "Company Name/Product Type Update"},
                 {manager->CusipGlobalUpdate1, "CUSIP + Fund # Global Update"}};
    for (const Item &item : items) {
        // Declared inside the loop, so an action that opens nothing leaves it empty and cannot
        // pass with the title of the window before.
        QString shown;
        // Accepts any dialog and lets the title tell which one it was. Rejecting it ends the modal
        // loop so that trigger can return.
        testsupport::whenModal<QDialog>([&](QDialog *d) {
            shown = d->windowTitle();
            d->reject();
        });
        item.action->trigger();
        EXPECT_EQ(shown, item.title);
    }
    manager->close();
}

} // namespace
