// The imports of positions, directives, distributions, prices and securities, each driven by
// generated fund-data files that are staged and imported as the download manager does, into a
// real client-data file.

#include <cmath>
#include <functional>
#include <random>

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

#include "funddata/directiveimport.h"
#include "funddata/distributionimport.h"
#include "funddata/funddatafile.h"
#include "funddata/holdingwrites.h"
#include "funddata/importengine.h"
#include "funddata/importers.h"
#include "funddata/priceimport.h"
#include "funddata/registrationimport.h"
#include "funddata/staging.h"
#include "funddata/stagingsink.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "products/core/quantity.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/funddata/funddatabuilder.h"
#include "testsupport/support/tempdir.h"

using namespace funddata;
namespace ts = testsupport;

// Readable QStrings in failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Answers the engine without a user: it is never cancelled and an overwrite is always confirmed.
// Errors and warnings share one list, so a single check for emptiness covers both.
struct CountingHost : ImportHost
{
    void showFileType(const QString &) override {}
    // Keeps the last count reported and adds nothing up, so after a run it holds the engine's
    // final figure.
    void showRecordsProcessed(qint64 count) override { processed = count; }
    bool cancelRequested() override { return false; }
    bool confirmOverwrite() override { return true; }
    void showError(const QString &text) override { errors << text; }
    void showWarning(const QString &text) override { errors << text; }
    qint64 processed = 0;
    QStringList errors;
};

// The defaults describe a fund position file as of 2024-01-31, so an empty pair of braces is
// enough for the commonest import.
struct FileSpec
{
    const char *typeName = ts::kAcctPosition;
    QString fileDate = "20240131";
    bool annuity = false;
    // This is no part of the generated file; import() hands it on to the engine as its switch for
    // automatic adjustments.
    bool adjustments = false;
};

// A client-data file with the holding tables and one CUSIP row, and a fund-data file into which
// generated files are staged (price files are written as archives too) and imported with every
// importer of the program.
class HoldingBook
{
public:
    HoldingBook()
    {
        pelk.create(dir.file("pelk.abs"), 4096);
        // findTable's result is dereferenced at once, so each name here must be in the catalogue.
        // An importer that starts to use a further table needs that table added to this list.
        for (const char *table : {"CLIENTID", "CLIENT", "DEPEND", "LCLIENT", "CNOTE", "STOCK", "SDEPOSIT", "VANN", "VANNSA",
                                  "VANNTX", "PRBALHST", "VYKSPHST", "COMPANY", "PTYPE", "COMAGENT", "CUSIP", "ZIPCODE"})
            pelk.createTable(*schema::findTable(schema::DatabaseId::ClientData, QLatin1String(table)));
        pelk.execute(schema::clientIdSeedSql());
        // An UPDATE changes only rows that are there, so it has to follow the seed statement. The
        // rows written by hand use clients 1 to 4, far below this counter.
        pelk.execute("UPDATE CLIENTID SET LastClientID = 1000");
        // One CUSIP with two funds: 0000001 serves the tests as the unit fund and 0000002 as the
        // fixed account. The FundName, not the ProdCode, is what added sub-accounts are expected
        // to show as their product type.
        pelk.execute("INSERT INTO CUSIP (CUSIP, FundCode, SysID, MgmtCode, MgmtName, Type, FundName, ProdCode) VALUES "
                     "('123456789', '0000001', '123', '45', 'ALPHA FUNDS', 'EQUITY', 'ALPHA GROWTH', 'ALPHA VA'), "
                     "('123456789', '0000002', '123', '45', 'ALPHA FUNDS', 'FIXED', 'ALPHA FIXED', 'ALPHA VA')");
        vyk.create(dir.file("vyk.abs"), 4096);
        schema::CreateFundDataTables(vyk);
        // Price files are written as archives into this folder by import(), so it has to exist
        // before the first of them.
        QDir().mkpath(dir.file("zip"));
    }

    // Stages a generated file of these lines and imports it; the run's IMPLOG.
    QList<ImportLogRow> import(const FileSpec &spec, const QStringList &lines)
    {
        // Each import gets a name of its own, H0001, H0002 and so on, so two files of the same
        // kind and date remain two files. Transaction descriptions begin with this name, which is
        // why tests build expected texts from lastFile.
        lastFile = QStringLiteral("H%1").arg(++m_files, 4, 10, QLatin1Char('0'));
        ts::FundDataFileBuilder file;
        file.group({.typeName = QLatin1String(spec.typeName), .fileDate = spec.fileDate, .annuity = spec.annuity});
        file.records(lines);
        file.trailer();
        QByteArray bytes = file.bytes();
        // importAgain() gives the engine the same folder and password, so all three must be
        // changed together. The archive is named after the staged file, which is how the two
        // belong to each other.
        if (QLatin1String(spec.typeName) == QLatin1String(ts::kPriceRefresher))
            ts::writeFundDataArchive(dir.file("zip"), lastFile + ".ZIP", bytes, "pw");
        // QBuffer works on the array it is pointed at and makes no copy, so bytes must stay alive
        // and unchanged until staging is over.
        QBuffer text(&bytes);
        text.open(QIODevice::ReadOnly);
        StagingOptions options;
        options.keepUiResponsive = false;
        {
            // The inner block ends the sink's life before importAgain() reads the staged rows from
            // the same database.
            FundDataDbSink sink(vyk);
            stageText(&text, lastFile, sink, options);
        }
        // Kept in the book so that a repeated import runs with the setting of the latest import()
        // call, even when an older file is named.
        m_adjustments = spec.adjustments;
        return importAgain(lastFile);
    }
    // Imports a staged file again (its pending records; a price file whole).
    QList<ImportLogRow> importAgain(const QString &fileName)
    {
        // The keys are gathered in full and the query is closed before the engine starts work on
        // the same database. A name that was never staged gives an empty list, and so a run over
        // no files.
        QList<TrackedFileKey> keys;
        db::Query q(vyk, "SELECT FileName, FileType, ReqNo FROM VYKTRAK WHERE FileName = :F");
        q.setParam("F", fileName);
        q.open();
        for (q.first(); !q.eof(); q.next())
            keys << TrackedFileKey{q.field(0).asString(), q.field(1).asInteger(), q.field(2).asString()};
        q.close();
        CountingHost host;
        // Host and engine are new for each run, so nothing is carried over in memory. Whatever a
        // second import knows about the first it has from the two databases.
        ImportEngine engine(pelk, vyk, host, {dir.file("zip"), dir.file("work"), "pw"});
        InstallImporters(engine, pelk);
        engine.EnableAutomaticAdjustments = m_adjustments;
        engine.ImportFiles(keys);
        // A record that cannot be imported is expected in the engine's log and not at the host, so
        // this check holds in the failure tests too.
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
        processed = host.processed;
        return engine.IMPLOG;
    }

    // The rows of a query, each as its values joined by "|" (NULL and empty alike).
    QStringList rows(const QString &sql)
    {
        db::Query q(pelk, sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            // Everything is compared as text, so an expected value must be spelled as the database
            // gives it back: 100.5 and not 100.50. A NULL leaves nothing between its two bars, as
            // in 902||0.0123456789.
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i).storedValue().toString();
            out << values.join('|');
        }
        return out;
    }
    QString value(const QString &sql) { return pelk.scalar(sql).toString(); }
    QStringList pending(const QString &fileName = {})
    {
        QStringList out;
        // A record is pending as long as it has no import date. SequenceNo counts records and not
        // lines: two positions of several lines each are 1 and 2.
        db::Query q(vyk, "SELECT SequenceNo FROM vykdata WHERE FileName = :F AND ImportDate IS NULL ORDER BY SequenceNo");
        q.setParam("F", fileName.isEmpty() ? lastFile : fileName);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    void exec(const QString &sql) { pelk.execute(sql); }

    // A fund holding of account 12345 in the fund 123456789/0000001 (client 1, sequence 1).
    void holding(const QString &columns = {}, const QString &values = {})
    {
        // The two texts go in behind the fixed columns and values and must match in number and
        // order. For example holding("CurrentValue", "500") ends the columns with IsVyk,
        // CurrentValue and the values with 1, 500.
        exec(QStringLiteral("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode, IsVyk%1) "
                            "VALUES (1, 0, 1, '12345', '123456789', '0000001', 1%2)")
                 .arg(columns.isEmpty() ? QString() : ", " + columns, values.isEmpty() ? QString() : ", " + values));
    }
    // The extra text holds Declared, RID and RICG in that order. Its default 0, 1, 1 is an
    // ordinary transaction, while 1, 0, 0 is a distribution paid out, whose shares do not count as
    // held.
    void deposit(const QString &date, const QString &shares, const QString &extra = {})
    {
        exec(QStringLiteral("INSERT INTO SDEPOSIT (ClientID, DependentID, SequenceNo, DepositDate, Shares, "
                            "InitialContribution, Declared, RID, RICG) VALUES (1, 0, 1, '%1', %2, 0, %3)")
                 .arg(date, shares, extra.isEmpty() ? QStringLiteral("0, 1, 1") : extra));
    }
    // A variable annuity contract 777 of client 2 with its sub-accounts.
    void contract() { exec("INSERT INTO VANN (ClientID, DependentID, SequenceNo, Number) VALUES (2, 0, 1, '777')"); }
    void subAccount(const QString &fund, bool fixed, const QString &unitBalance, const QString &unitValue,
                    const QString &value, const QString &asOf)
    {
        // One date fills both UVAsOf and AsOf, as %6 stands twice. The quotes are added with the
        // argument and not written in the statement, because an empty date must arrive as a bare
        // NULL.
        exec(QStringLiteral("INSERT INTO VANNSA (Number, CUSIP, FundCode, FixedAcct, UnitBalance, UnitValue, UVAsOf, "
                            "CurrentValue, AsOf) VALUES ('777', '123456789', '%1', %2, %3, %4, %6, %5, %6)")
                 .arg(fund, fixed ? "1" : "0", unitBalance, unitValue, value,
                      asOf.isEmpty() ? QStringLiteral("NULL") : "'" + asOf + "'"));
    }
    void annuityTx(const QString &fund, const QString &date, const QString &units, const QString &amount)
    {
        // The unit price is 1 whatever the amount, so tests that use these rows should rely on
        // their units, amount and date only.
        exec(QStringLiteral("INSERT INTO VANNTX (Number, CUSIP, FundCode, TxDate, Units, UnitPrice, Amount) "
                            "VALUES ('777', '123456789', '%1', '%2', %3, 1, %4)")
                 .arg(fund, date, units, amount));
    }

    // The database joins the columns itself, so a whole price reads 10.0 here where rows() gives
    // 10. One NULL would turn the entire text into NULL, hence the IFNULLs; value and price have
    // none and must be set. There is no WHERE, so the book should hold a single holding.
    QString stock() { return value("SELECT CurrentValue || '|' || IFNULL(AsOf, '') || '|' || CurrentPrice || '|' || "
                                   "IFNULL(CPAsOf, '') || '|' || IFNULL(InitialPrice, '') FROM STOCK"); }
    QStringList deposits()
    {
        // The order by UniqueID is read by the tests as the order of writing, with an adjustment
        // behind the transactions that it corrects.
        return rows("SELECT DepositDate, TxType, InitialContribution, InitialSharePrice, Shares, CostBasis, RID, RICG, "
                    "Declared, Description FROM SDEPOSIT ORDER BY UniqueID");
    }
    // All columns are taken in table order, so a change to the table's columns changes each
    // expected history line. The lines begin with 3 for a fund and 4 for an annuity.
    QStringList history() { return rows("SELECT * FROM PRBALHST ORDER BY FileType, Number, CUSIP, FundCode, YearNo, MonthNo, DayNo"); }
    QStringList subAccounts()
    {
        return rows("SELECT FundCode, FixedAcct, UnitBalance, UnitValue, UVAsOf, CurrentValue, AsOf FROM VANNSA "
                    "ORDER BY CUSIP, FundCode");
    }
    QStringList transactions()
    {
        // Sorted by fund first, so the last entry is the newest transaction only while the
        // contract has transactions in a single fund.
        return rows("SELECT FundCode, TxDate, TxType, Units, UnitPrice, Amount, CostBasis, Description FROM VANNTX "
                    "ORDER BY FundCode, UniqueID");
    }

    // Declared ahead of the databases on purpose to be kept: members are destroyed in reverse
    // order, so both databases are gone before the folder that holds their files.
    testsupport::TempDir dir;
    db::Database pelk, vyk;
    QString lastFile;
    qint64 processed = 0;

private:
    int m_files = 0;
    bool m_adjustments = false;
};

// File rows are passed over, so an empty result means that no single record was logged, whatever
// the log says about the file as a whole.
QStringList errorMessages(const QList<ImportLogRow> &log)
{
    QStringList out;
    for (const ImportLogRow &row : log)
        if (!row.isFileRow())
            out << row.errmsg;
    return out;
}

struct Case
{
    const char *name = "";
    // Receives a fresh book and does its own checks. Lambdas that capture locals by reference are
    // fine here, because runCases() has finished with them before the calling test goes on.
    std::function<void(HoldingBook &)> run = nullptr;
};

void runCases(const std::vector<Case> &cases)
{
    // Holds the time for all the cases and gives it back at the end. Some cases import files dated
    // 2024-02-29, later than this clock, which shows that as-of dates come from the file and not
    // from today.
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A book for each case keeps rows, client numbers and file names from reaching the next
        // one; the first file is H0001 every time.
        HoldingBook b;
        c.run(b);
    }
}

QStringList position(ts::AccountPositionSpec spec = {})
{
    return ts::accountPositionLines(spec);
}

// Overwrites whatever account the caller gave with 777, the number that contract() writes, and
// writes shares with six decimals. The spec is taken by value, so the caller's own stays as it
// was.
QStringList annuityPosition(ts::AccountPositionSpec spec)
{
    spec.accountNo = "777";
    spec.shareDecimals = 6;
    return ts::accountPositionLines(spec);
}

// Adjustments are on here, unlike in the FileSpec default, because most annuity cases compare
// recorded units with reported ones.
const FileSpec kAnnuityPositions{.typeName = ts::kAcctPosition, .annuity = true, .adjustments = true};

} // namespace

// ---- account positions ------------------------------------------------------------------------

TEST(PositionImport, AFundPositionDatesTheHoldingRecordsItsHistoryAndStartsItsTransactions)
{
    runCases({
        {"a holding without transactions gets its position, its history and one initial balance",
         [](HoldingBook &b) {
             // These two flags return inverted in the initial balance: DDO 0 becomes RID 1 and
             // CGDO 1 becomes RICG 0, the 1|0 in the deposit line below.
             b.holding("DDO, CGDO", "'0', '1'");
             EXPECT_TRUE(errorMessages(b.import({}, position({.totalShares = "100.5", .price = "12.34",
                                                                .balance = "1240.17"})))
                             .isEmpty());
             EXPECT_EQ(b.stock(), "1240.17|2024-01-31|12.34|2024-01-31|12.34");
             // The 1|0|1 after the date is the holding's client, dependent and sequence number;
             // balance, price and shares follow it.
             EXPECT_EQ(b.history(), QStringList{"3|12345|123456789|0000001|2024|1|31|1|0|1|1240.17|12.34|100.5"});
             EXPECT_EQ(b.deposits(), QStringList{"2024-01-31|900|1240.17|12.34|100.5||1|0|0|" + b.lastFile
                                                 + " - Account Position Initial Balance"});
             EXPECT_TRUE(b.pending().isEmpty());
         }},
        {"a fund priced at 1.0000 is worth its shares whatever the balance field says",
         [](HoldingBook &b) {
             b.holding();
             // 250.1234 shares at 1 are worth 250.1234, so the 999.99 must not show up anywhere.
             b.import({}, position({.totalShares = "250.1234", .price = "1", .balance = "999.99"}));
             EXPECT_EQ(b.stock(), "250.1234|2024-01-31|1.0|2024-01-31|1.0");
         }},
        {"a second file of the same date adds no history and takes the value but not the price",
         [](HoldingBook &b) {
             b.holding();
             b.import({}, position({.totalShares = "100", .price = "10", .balance = "1000"}));
             // Value and price follow different rules in a position file. A value of the same date
             // replaces the old one, 1000 by 1100, while a price has to be newer, so 10 stays and
             // 11 is dropped.
             b.import({}, position({.totalShares = "100", .price = "11", .balance = "1100"}));
             EXPECT_EQ(b.stock(), "1100|2024-01-31|10.0|2024-01-31|10.0");
             EXPECT_EQ(b.history().size(), 1);
             EXPECT_EQ(b.deposits().size(), 1) << "the holding has its initial balance already";
         }},
        {"an older position after a newer one adds history but leaves value and price",
         [](HoldingBook &b) {
             b.holding();
             // The newer file goes first. The older one may then change neither value nor price,
             // but its day is missing from the history and is added, which makes two rows.
             b.import({.fileDate = "20240229"}, position({.totalShares = "100", .price = "10", .balance = "1000"}));
             b.import({.fileDate = "20240131"}, position({.totalShares = "90", .price = "9", .balance = "810"}));
             EXPECT_EQ(b.stock(), "1000|2024-02-29|10.0|2024-02-29|10.0");
             EXPECT_EQ(b.history().size(), 2);
         }},
        {"with adjustments off a later position adds no transaction",
         [](HoldingBook &b) {
             b.holding();
             b.import({.fileDate = "20240131"}, position({.totalShares = "100", .price = "10", .balance = "1000"}));
             // 120 shares are reported against 100 recorded. The gap of 20 is left alone without
             // the switch, yet value and date move forward.
             b.import({.fileDate = "20240229"}, position({.totalShares = "120", .price = "10", .balance = "1200"}));
             EXPECT_EQ(b.deposits().size(), 1);
             EXPECT_EQ(b.stock(), "1200|2024-02-29|10.0|2024-02-29|10.0");
         }},
    });
}

TEST(PositionImport, AnAdjustmentMakesTheRecordedSharesMatchThePositionWhenTheyDifferByMoreThanATenThousandth)
{
    struct Row
    {
        const char *name;
        QStringList deposits; // date=shares[=declared,rid,ricg]
        const char *position;
        const char *adjustment; // empty: none
    };
    // The recorded shares are the sum of transactions up to 2024-01-31, less distributions whose
    // RID and RICG are both 0. In the first row 60 + 39.999 = 99.999, which is 0.001 short and
    // more than 0.0001, so one adjustment is due. At 99.9999 the gap is exactly the limit and
    // nothing is written.
    const Row cases[] = {
        {"99.9990 held against 100 adds 0.001", {"2024-01-10=60", "2024-01-20=39.999"}, "100", "0.001"},
        {"exactly 100 adds nothing", {"2024-01-10=60", "2024-01-20=40"}, "100", ""},
        {"a ten-thousandth is no difference", {"2024-01-10=99.9999"}, "100", ""},
        {"more held than reported takes shares off", {"2024-01-10=100.0015"}, "100", "-0.0015"},
        {"a transaction after the as-of date is not counted", {"2024-01-10=99.999", "2024-02-10=50"}, "100", "0.001"},
        {"the as-of date itself counts", {"2024-01-10=60", "2024-01-31=40"}, "100", ""},
        {"a distribution paid out bought no shares", {"2024-01-10=100", "2024-01-15=5=1,0,0"}, "100", ""},
        {"a reinvested distribution did", {"2024-01-10=95", "2024-01-15=5=1,1,0"}, "100", ""},
    };
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    for (const Row &c : cases) {
        SCOPED_TRACE(c.name);
        HoldingBook b;
        b.holding();
        for (const QString &d : c.deposits) {
            // Text such as 2024-01-15=5=1,0,0 gives date, shares and flags. Without a third part
            // an empty string goes on, and deposit() puts in its ordinary flags.
            const QStringList parts = d.split('=');
            b.deposit(parts[0], parts[1], parts.size() > 2 ? parts[2] : QString());
        }
        EXPECT_TRUE(errorMessages(b.import({.adjustments = true},
                                           position({.totalShares = c.position, .price = "12.5", .balance = "1250"})))
                        .isEmpty());
        // Only type 907 is read, since the transactions written by hand are in the same table.
        const QStringList rows = b.rows("SELECT Shares, InitialSharePrice, InitialContribution, CostBasis, TxType, "
                                        "DepositDate, Description FROM SDEPOSIT WHERE TxType = '907'");
        if (QString(c.adjustment).isEmpty()) {
            EXPECT_TRUE(rows.isEmpty()) << rows.join('\n').toStdString();
        } else {
            const double shares = QString(c.adjustment).toDouble();
            // The difference is priced at the position's 12.5, so 0.001 shares come to 0.0125. For
            // -0.0015 the product is -0.01875, and the expected text leaves its rounding to
            // Currency instead of spelling out a figure.
            const QString money = db::Currency::fromDouble(shares * 12.5).toString();
            // The amount appears twice, as contribution and as cost basis. An adjustment has a
            // cost basis, whereas the initial balance of type 900 leaves that column empty.
            EXPECT_EQ(rows, QStringList{QStringLiteral("%1|12.5|%2|%2|907|2024-01-31|%3 - Automatic Shares Adjustment")
                                            .arg(c.adjustment, money, b.lastFile)});
        }
    }
}

TEST(PositionImport, PositionsThatCannotBeMatchedOrReadAreLoggedAndLeaveTheHoldingAsItWas)
{
    runCases({
        {"no holding of the account and fund",
         [](HoldingBook &b) {
             // Neither account has a holding; the second differs by its balance of 0, which earns
             // a message of its own. Both records stay pending, so a later import can still match
             // them.
             const auto log = b.import({}, position({.accountNo = "99"}) + position({.accountNo = "98", .balance = "0"}));
             EXPECT_EQ(errorMessages(log), QStringList({"Product Not Found", "Product Not Found - $0 Position"}));
             EXPECT_EQ(b.pending(), QStringList({"1", "2"}));
             EXPECT_TRUE(b.history().isEmpty());
         }},
        {"a balance that is no number keeps the holding's value",
         [](HoldingBook &b) {
             b.holding("CurrentValue, AsOf, CurrentPrice, CPAsOf", "500, '2024-01-01', 5, '2024-01-01'");
             auto lines = position({.totalShares = "100", .price = "10"});
             // The builder makes well-formed balances, so the field is overwritten afterwards in
             // the finished second line. The replacement fills fifteen characters and leaves the
             // fields around it in place.
             lines[1] = ts::FundLine(lines[1]).put(37, "12X4567890ABCDE");
             EXPECT_EQ(errorMessages(b.import({}, lines)), QStringList{"Invalid Balance"});
             EXPECT_EQ(b.stock(), "500|2024-01-01|5.0|2024-01-01|");
             EXPECT_TRUE(b.history().isEmpty());
             EXPECT_TRUE(b.deposits().isEmpty());
             EXPECT_EQ(b.pending(), QStringList{"1"});
         }},
        {"a price that is no number too",
         [](HoldingBook &b) {
             b.holding("CurrentValue", "500");
             EXPECT_EQ(errorMessages(b.import({}, position({.priceText = "ABC"}))), QStringList{"Invalid Price"});
             EXPECT_EQ(b.value("SELECT CurrentValue FROM STOCK"), "500");
         }},
        {"an account number of zeros matches no holding typed without one",
         [](HoldingBook &b) {
             // The holding has no Number at all. If an account of nothing but zeros counted as
             // empty and empty matched empty, this holding would take a position that is not its
             // own.
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, CUSIP, FundCode) VALUES (1, 0, 1, '123456789', '0000001')");
             EXPECT_EQ(errorMessages(b.import({}, position({.accountNo = "00000000000000000000"}))),
                       QStringList{kNoAccountNumberMessage});
             EXPECT_TRUE(b.deposits().isEmpty());
         }},
    });
}

TEST(PositionImport, AnAnnuityPositionSetsItsSubAccountAndAdjustsItsTransactions)
{
    runCases({
        {"a unit sub-account the contract lacks is added from the CUSIP table and started",
         [](HoldingBook &b) {
             b.contract();
             // The contract exists but has no sub-account yet, so the importer has to look up the
             // fund in the CUSIP table to create one.
             EXPECT_TRUE(errorMessages(b.import(kAnnuityPositions, annuityPosition({.totalShares = "10.123456",
                                                                                    .price = "12.345678",
                                                                                    .balance = "124.98"})))
                             .isEmpty());
             // 10.123456 units at 12.345678 make about 124.9809, so the 124.98 shows that the
             // value comes from the balance field and is not multiplied out.
             EXPECT_EQ(b.subAccounts(), QStringList{"0000001|0|10.123456|12.345678|2024-01-31|124.98|2024-01-31"});
             EXPECT_EQ(b.value("SELECT ProductType FROM VANNSA"), "ALPHA GROWTH");
             EXPECT_EQ(b.transactions(), QStringList{"0000001|2024-01-31|900|10.123456|12.345678|124.98||" + b.lastFile
                                                     + " - Account Position Inital Balance"});
             EXPECT_EQ(b.history(), QStringList{"4|777|123456789|0000001|2024|1|31|2|0|1|124.98|12.345678|10.123456"});
         }},
        {"a fixed account whose transactions sum to 1,000.00 against 1,000.50 gets 0.50 at 1",
         [](HoldingBook &b) {
             b.contract();
             b.subAccount("0000002", true, "1000", "1", "1000", "2024-01-01");
             b.annuityTx("0000002", "2024-01-01", "1000", "1000");
             // A fixed account counts dollars as units at a unit value of 1, so the zero shares
             // and price in the file play no part. 1000.50 reported less 1000 recorded leaves
             // 0.50, written as half a unit at 1, and the unit balance becomes 1000.5.
             b.import(kAnnuityPositions, annuityPosition({.fundCode = "0000002", .totalShares = "0", .price = "0",
                                                         .fixedRate = "3.5", .maturityDate = "20290101",
                                                         .balance = "1000.50", .fixedInterest = true}));
             EXPECT_EQ(b.transactions().last(), "0000002|2024-01-31|907|0.5|1|0.5|0.5|" + b.lastFile
                                                    + " - Automatic Shares Adjustment");
             EXPECT_EQ(b.subAccounts(), QStringList{"0000002|1|1000.5|1|2024-01-31|1000.5|2024-01-31"});
             EXPECT_EQ(b.value("SELECT MaturityDate || ' ' || FixedRate FROM VANNSA"), "2029-01-01 3.5");
         }},
        {"a cent is no difference for a fixed account",
         [](HoldingBook &b) {
             b.contract();
             b.subAccount("0000002", true, "1000", "1", "1000", "2024-01-01");
             b.annuityTx("0000002", "2024-01-01", "1000", "1000");
             // 1000.01 less 1000 is exactly the cent that is let pass; the 0.50 of the case before
             // is beyond it.
             b.import(kAnnuityPositions, annuityPosition({.fundCode = "0000002", .balance = "1000.01",
                                                         .fixedInterest = true}));
             EXPECT_EQ(b.transactions().size(), 1);
         }},
        {"a unit account holding fewer units than reported gets the difference at the unit value",
         [](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "12", "120", "2024-01-01");
             b.annuityTx("0000001", "2024-01-01", "10", "120");
             b.annuityTx("0000001", "2024-03-01", "5", "60"); // after the as-of date: not counted
             // Only the 10 units of January count, so 10.5 - 10 = 0.5 units at 12.5 give 6.25.
             // With the March units included the sum would be 15 and the adjustment would take 4.5
             // away.
             b.import(kAnnuityPositions, annuityPosition({.totalShares = "10.5", .price = "12.5", .balance = "131.25"}));
             EXPECT_EQ(b.transactions().last().section('|', 0, 6), "0000001|2024-01-31|907|0.5|12.5|6.25|6.25");
             EXPECT_EQ(b.subAccounts(), QStringList{"0000001|0|10.5|12.5|2024-01-31|131.25|2024-01-31"});
         }},
        {"an older annuity position leaves units, unit value and value as they are",
         [](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "12", "120", "2024-03-01");
             b.annuityTx("0000001", "2024-01-01", "10", "120");
             // The sub-account is dated 2024-03-01 and the file 2024-01-31, so nothing on it
             // moves, but the history takes the day. Transactions are not looked at in this case.
             b.import(kAnnuityPositions, annuityPosition({.totalShares = "9", .price = "11", .balance = "99"}));
             EXPECT_EQ(b.subAccounts(), QStringList{"0000001|0|10|12|2024-03-01|120|2024-03-01"});
             EXPECT_EQ(b.history().size(), 1);
         }},
        {"an account without a contract is logged",
         [](HoldingBook &b) {
             EXPECT_EQ(errorMessages(b.import(kAnnuityPositions, annuityPosition({}))), QStringList{"Product Not Found"});
             EXPECT_TRUE(b.subAccounts().isEmpty());
         }},
    });
}

// ---- financial directives ---------------------------------------------------------------------

TEST(DirectiveImport, AFundTradeIsATransactionThatMovesTheValueByItsSignedAmount)
{
    struct Row
    {
        const char *name;
        QChar direction;
        const char *deposit; // InitialContribution|Shares
        const char *value;
    };
    // The direction sets the sign of both amount and shares: from 1000, A gives 1500 and S gives
    // 500. With N the 500 is still added, but the shares are recorded as 0.
    const Row cases[] = {
        {"a purchase adds", u'A', "500|20", "1500"},
        {"a redemption takes away", u'S', "-500|-20", "500"},
        {"any other direction adds the amount as written and no shares", u'N', "500|0", "1500"},
    };
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    for (const Row &c : cases) {
        SCOPED_TRACE(c.name);
        HoldingBook b;
        b.holding("CurrentValue, AsOf", "1000, '2024-01-01'");
        EXPECT_TRUE(errorMessages(b.import({.typeName = ts::kFinancialDirect},
                                           ts::financialDirectiveLines({.transactionCode = "PUR", .direction = c.direction,
                                                                        .sharePrice = "25", .amount = "500",
                                                                        .shares = "20", .tradeDate = "20240130"})))
                        .isEmpty());
        EXPECT_EQ(b.rows("SELECT InitialContribution, Shares FROM SDEPOSIT"), QStringList{c.deposit});
        // The cost basis carries the signed amount, so it is taken from the first part of the
        // expected deposit. The flags 1, 1 and 0 are those of an ordinary transaction.
        EXPECT_EQ(b.rows("SELECT DepositDate, TxType, InitialSharePrice, CostBasis, RID, RICG, Declared, Description FROM SDEPOSIT"),
                  QStringList{QStringLiteral("2024-01-30|PUR|25|%1|1|1|0|%2 - Downloaded Financial Directive")
                                  .arg(QString(c.deposit).section('|', 0, 0), b.lastFile)});
        EXPECT_EQ(b.value("SELECT CurrentValue || ' ' || AsOf FROM STOCK"), QString(c.value) + " 2024-01-30");
    }
}

TEST(DirectiveImport, AnnuityTradesMoveTheSubAccountForwardAndNeverBelowNothing)
{
    const FileSpec directives{.typeName = ts::kFinancialDirect, .annuity = true};
    // Sets the contract's account and six share decimals on its own copy of the spec, so the cases
    // name only what differs.
    auto trade = [](ts::FinancialDirectiveSpec s) {
        s.accountNo = "777";
        s.shareDecimals = 6;
        return ts::financialDirectiveLines(s);
    };
    runCases({
        {"a redemption past the unit balance leaves units and value at 0",
         [&](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "12", "120", "2024-01-01");
             // 10 - 15 units and 120 - 180 dollars would both fall below zero and stop at 0. The
             // transaction still records the full -15 and -180. Its type stays PUR, the code in
             // the file, as the sign depends on the direction alone.
             b.import(directives, trade({.direction = u'S', .sharePrice = "12", .amount = "180", .shares = "15"}));
             EXPECT_EQ(b.subAccounts(), QStringList{"0000001|0|0|12|2024-01-30|0|2024-01-30"});
             EXPECT_EQ(b.transactions(), QStringList{"0000001|2024-01-30|PUR|-15|12|-180|-180|" + b.lastFile
                                                     + " - Downloaded Financial Directive"});
         }},
        {"a fund the contract does not hold is added and started from the trade",
         [&](HoldingBook &b) {
             b.contract();
             b.import(directives, trade({.direction = u'A', .sharePrice = "12.5", .amount = "125", .shares = "10"}));
             EXPECT_EQ(b.subAccounts(), QStringList{"0000001|0|10|12.5|2024-01-30|125|2024-01-30"});
             EXPECT_EQ(b.value("SELECT ProductType FROM VANNSA"), "ALPHA GROWTH");
         }},
        {"a fixed-account deposit adds its amount as units at 1",
         [&](HoldingBook &b) {
             b.contract();
             b.subAccount("0000002", true, "1000", "1", "1000", "2024-01-01");
             // Shares and price are 0 in the file, so the amount itself becomes the units: 1000 +
             // 250 = 1250 at 1. Maturity date and rate are taken from the trade as well.
             b.import(directives, trade({.fundCode = "0000002", .maturityDate = "20300101", .direction = u'A',
                                         .sharePrice = "0", .amount = "250", .shares = "0", .fixedRate = "4.25"}));
             EXPECT_EQ(b.subAccounts(), QStringList{"0000002|1|1250|1|2024-01-30|1250|2024-01-30"});
             EXPECT_EQ(b.value("SELECT MaturityDate || ' ' || FixedRate FROM VANNSA"), "2030-01-01 4.25");
             EXPECT_EQ(b.transactions().first().section('|', 0, 5), "0000002|2024-01-30|PUR|250|1|250");
         }},
        {"an older trade adds its units but moves no date and no unit value back",
         [&](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "12", "120", "2024-02-15");
             // The five units count although the trade is older: 10 + 5 = 15. They are valued at
             // the newer unit value that stays, 15 × 12 = 180, and not by adding the amount of 55
             // to 120.
             b.import(directives, trade({.direction = u'A', .sharePrice = "11", .amount = "55", .shares = "5",
                                         .tradeDate = "20240110"}));
             EXPECT_EQ(b.subAccounts(), QStringList{"0000001|0|15|12|2024-02-15|180|2024-02-15"});
         }},
        {"a price of nine zeros is one unit per dollar",
         [&](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "1", "10", "2024-01-01");
             // The price is given as raw text to get exactly nine zeros into the field. It has to
             // be read as 1, since 15 units at 0 would be worth nothing.
             b.import(directives, trade({.direction = u'A', .amount = "5", .shares = "5", .sharePriceText = "000000000"}));
             EXPECT_EQ(b.subAccounts(), QStringList{"0000001|0|15|1|2024-01-30|15|2024-01-30"});
         }},
    });
}

TEST(DirectiveImport, ATradeThatCannotBeReadIsLoggedAndWritesNothing)
{
    runCases({
        {"a fund trade with no valid trade date",
         [](HoldingBook &b) {
             b.holding("CurrentValue", "1000");
             // Month 13 and day 40 make eight digits that look like a date but are none, so a
             // check for digits alone would not be enough.
             EXPECT_EQ(errorMessages(b.import({.typeName = ts::kFinancialDirect},
                                              ts::financialDirectiveLines({.tradeDate = "20241340"}))),
                       QStringList{"Invalid Trade Date"});
             EXPECT_TRUE(b.deposits().isEmpty());
             EXPECT_EQ(b.value("SELECT CurrentValue FROM STOCK"), "1000");
             EXPECT_EQ(b.pending(), QStringList{"1"});
         }},
        {"an annuity trade whose amount is no number",
         [](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "12", "120", "2024-01-01");
             auto lines = ts::financialDirectiveLines({.accountNo = "777", .shareDecimals = 6});
             // Overwrites the amount field of the first line in place. The other fields remain
             // readable, so the test shows that one bad amount keeps back the transaction and the
             // sub-account's balance together.
             lines[0] = ts::FundLine(lines[0]).put(94, "ABCDEFGHIJKLMNO");
             EXPECT_EQ(errorMessages(b.import({.typeName = ts::kFinancialDirect, .annuity = true}, lines)),
                       QStringList{"Invalid Amount"});
             EXPECT_TRUE(b.transactions().isEmpty());
             EXPECT_EQ(b.subAccounts(), QStringList{"0000001|0|10|12|2024-01-01|120|2024-01-01"});
         }},
        {"a fund nobody holds",
         [](HoldingBook &b) {
             EXPECT_EQ(errorMessages(b.import({.typeName = ts::kFinancialDirect}, ts::financialDirectiveLines({}))),
                       QStringList{"Product Not Found"});
         }},
    });
}

// ---- distributions ------------------------------------------------------------------------------

namespace {

// A reinvest code of 0 means that the money bought shares, and 1 that it was paid out; the default
// is reinvested.
QStringList detail(const QString &account, const QString &shares = "1.2345", const QString &amount = "12.65",
                   QChar reinvest = u'0')
{
    return ts::distributionDetailLines({.accountNo = account, .reinvestCode = reinvest, .shares = shares, .amount = amount});
}

const FileSpec kDistributions{.typeName = ts::kDistribution};

} // namespace

TEST(DistributionImport, AHeaderIsMarkedOnlyOnceEveryDetailBehindItIsImported)
{
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    HoldingBook b;
    b.holding("CurrentValue", "100");
    // A second holder of the same fund, so the first header has a matching detail on either side
    // of the one that fails.
    b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode, CurrentValue) "
           "VALUES (3, 0, 1, '333', '123456789', '0000001', 100)");
    // Header 1 with three details (the second account has no holding), header 2 with one.
    QStringList lines{ts::distributionHeaderLine({.distributionType = u'0', .sharePrice = "10"})};
    // The records number header 1, details 2 to 4, header 5 and detail 6. Account 444 is therefore
    // record 3.
    lines += detail("12345") + detail("444") + detail("333");
    lines += ts::distributionHeaderLine({.distributionType = u'1', .sharePrice = "10"});
    lines += detail("12345", "2", "20");
    const auto log = b.import(kDistributions, lines);
    EXPECT_EQ(errorMessages(log), QStringList{"Product Not Found"});
    EXPECT_EQ(b.pending(), QStringList({"1", "3"})) << "the header waits with its missing detail";
    // The failure in the middle does not stop the details behind it: client 3 and the second
    // header's detail are written in the same run.
    EXPECT_EQ(b.rows("SELECT ClientID, TxType FROM SDEPOSIT ORDER BY UniqueID"), QStringList({"1|901", "3|901", "1|902"}));
    EXPECT_EQ(b.processed, 2) << "Records Processed counts the headers";

    b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode) "
           "VALUES (4, 0, 1, '444', '123456789', '0000001')");
    const QString file = b.lastFile;
    // Only records 1 and 3 are still pending, so the repeat adds a single transaction for client
    // 4. The three rows from before must not be written a second time.
    EXPECT_TRUE(errorMessages(b.importAgain(file)).isEmpty());
    EXPECT_TRUE(b.pending(file).isEmpty());
    EXPECT_EQ(b.rows("SELECT ClientID FROM SDEPOSIT ORDER BY UniqueID"), QStringList({"1", "3", "1", "4"}));
}

TEST(DistributionImport, ADetailLeftPendingBehindAnImportedHeaderFindsItsHeaderInTheStagedFile)
{
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    HoldingBook b;
    // There is no holding yet, so the detail fails and keeps its header pending with it.
    b.import(kDistributions, QStringList{ts::distributionHeaderLine({.distributionType = u'1', .sharePrice = "10"})}
                                 + detail("12345", "2", "20"));
    EXPECT_EQ(b.pending(), QStringList({"1", "2"}));
    // The header was marked by an earlier import; only its detail is handed out again.
    b.vyk.execute("UPDATE vykdata SET ImportDate = '2024-02-01', ImportTime = '10:00:00' WHERE SequenceNo = 1");
    b.holding("CurrentValue", "100");
    EXPECT_TRUE(errorMessages(b.importAgain(b.lastFile)).isEmpty());
    EXPECT_TRUE(b.pending().isEmpty());
    // Type 902 and the gain per share are given in the header and not in the detail, so they prove
    // that the header marked as imported was found again.
    EXPECT_EQ(b.rows("SELECT TxType, DividendCGAmt, Shares FROM SDEPOSIT"), QStringList{"902|0.0123456789|2"});
    // Two shares at the header's price of 10 add 20 to the 100.
    EXPECT_EQ(b.value("SELECT CurrentValue FROM STOCK"), "120");
}

TEST(DistributionImport, AHeaderWithADetailThatCannotBeReadStaysPending)
{
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    HoldingBook b;
    b.holding();
    auto bad = detail("12345");
    // The text begins with a valid number on purpose: 12.65 followed by a word must be refused and
    // not read as 12.65.
    bad[0] = ts::FundLine(bad[0]).put(116, "12.65 DOLLARS  ");
    // The good detail is record 2 and the bad one record 3. The good one is imported and marked,
    // while the header waits with the bad one.
    b.import(kDistributions, QStringList{ts::distributionHeaderLine({})} + detail("12345") + bad);
    EXPECT_EQ(b.pending(), QStringList({"1", "3"}));
    EXPECT_EQ(b.deposits().size(), 1);
}

TEST(DistributionImport, EachKindIsItsOwnTransactionAndOnlyReinvestedSharesAddValue)
{
    struct Row
    {
        const char *name;
        QChar kind, reinvest;
        const char *deposit; // TxType|DividendAmt|DividendCGAmt|RID|RICG|CostBasis|DTypeCode|DCode
        const char *value;
    };
    // Kinds 0 to 4 become types 901 to 905. A dividend fills DividendAmt and RID, the gains fill
    // DividendCGAmt and RICG, and a split has no rate but uses RID. Of these rows only reinvested
    // dividends have a cost basis. The value grows by shares times price, 12.3456 × 10 = 123.456,
    // and not by the 12.65 of the amount.
    const Row cases[] = {
        {"a reinvested dividend", u'0', u'0', "901|0.0123456789||1|0|12.65|0|0", "1123.456"},
        {"a dividend paid in cash", u'0', u'1', "901|0.0123456789||0|0||0|1", "1000"},
        {"a short-term gain", u'1', u'0', "902||0.0123456789|0|1||1|0", "1123.456"},
        {"a long-term gain paid out", u'2', u'1', "903||0.0123456789|0|0||2|1", "1000"},
        {"a split", u'3', u'0', "904|||1|0||3|0", "1123.456"},
        {"a 28% gain", u'4', u'0', "905||0.0123456789|0|1||4|0", "1123.456"},
        {"a reinvest code that is no digit counts as reinvested", u'0', u'X', "901|0.0123456789||1|0|12.65|0|X",
         "1123.456"},
    };
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    for (const Row &c : cases) {
        SCOPED_TRACE(c.name);
        HoldingBook b;
        b.holding("CurrentValue, AsOf", "1000, '2024-01-01'");
        b.import(kDistributions, QStringList{ts::distributionHeaderLine({.distributionType = c.kind, .sharePrice = "10"})}
                                     + detail("12345", "12.3456", "12.65", c.reinvest));
        EXPECT_TRUE(b.pending().isEmpty());
        EXPECT_EQ(b.rows("SELECT TxType, DividendAmt, DividendCGAmt, RID, RICG, CostBasis, DTypeCode, DCode FROM SDEPOSIT"),
                  QStringList{c.deposit});
        // These columns are the same for each kind, whether reinvested or paid out, so one
        // expected line serves all the rows. Even a cash payment keeps its shares and amount on
        // record.
        EXPECT_EQ(b.rows("SELECT DepositDate, Declared, DRecDate, DPayDate, InitialSharePrice, Shares, InitialContribution, "
                         "Description FROM SDEPOSIT"),
                  QStringList{"2024-01-20|1|2024-01-15|2024-01-20|10|12.3456|12.65|" + b.lastFile
                              + " - Downloaded Distribution"});
        EXPECT_EQ(b.value("SELECT CurrentValue FROM STOCK"), c.value);
    }
}

TEST(DistributionImport, VariableAnnuityDistributionFilesStayPending)
{
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    HoldingBook b;
    b.holding();
    // The fund holding has the same account and fund, so it would match if the file were treated
    // as a fund distribution.
    b.import({.typeName = ts::kDistribution, .annuity = true}, QStringList{ts::distributionHeaderLine({})} + detail("12345"));
    EXPECT_EQ(b.pending(), QStringList({"1", "2"}));
    EXPECT_TRUE(b.deposits().isEmpty());
}

// ---- prices and securities ----------------------------------------------------------------------

TEST(PriceImport, PricesMoveHoldingsForwardOnlyAndKeepEveryDayOnce)
{
    const FileSpec prices{.typeName = ts::kPriceRefresher};
    runCases({
        {"a price values the shares the holding's transactions hold",
         [&](HoldingBook &b) {
             // InitialPrice is left NULL here, so the first price that arrives fills it; that is
             // the second 12.3456 in the stock line.
             b.holding("CurrentValue, AsOf, CurrentPrice, CPAsOf", "0, '2024-01-01', 9, '2024-01-01'");
             b.deposit("2024-01-02", "10");
             b.deposit("2024-01-03", "2", "1, 0, 0"); // paid out: bought nothing
             EXPECT_TRUE(errorMessages(b.import(prices, {ts::priceLine({.nav = "12.3456"})})).isEmpty());
             // Only the first deposit counts as held, so the value is 10 × 12.3456 = 123.456.
             EXPECT_EQ(b.stock(), "123.456|2024-01-31|12.3456|2024-01-31|12.3456");
             EXPECT_EQ(b.rows("SELECT * FROM VYKSPHST"), QStringList{"123456789|0000001|2024-01-31|12.3456|10.75|0.000123456"});
         }},
        {"a holding priced later keeps its price, the history keeps the day",
         [&](HoldingBook &b) {
             b.holding("CurrentValue, AsOf, CurrentPrice, CPAsOf", "100, '2024-02-15', 10, '2024-02-15'");
             b.deposit("2024-01-02", "10");
             // The holding is dated 2024-02-15 and the price 2024-01-31, so the holding is left
             // alone, down to its empty initial price. The history is kept by day and takes the
             // older date.
             b.import(prices, {ts::priceLine({.priceDate = "20240131", .nav = "12"})});
             EXPECT_EQ(b.stock(), "100|2024-02-15|10.0|2024-02-15|");
             EXPECT_EQ(b.rows("SELECT PriceDate FROM VYKSPHST"), QStringList{"2024-01-31"});
         }},
        {"the same day twice keeps the first history row and sets the price again",
         [&](HoldingBook &b) {
             b.holding();
             b.deposit("2024-01-02", "10");
             b.import(prices, {ts::priceLine({.nav = "12"})});
             // A price file may replace a price of the same date, unlike a position file: 13 takes
             // over and 10 shares become 130. The history and the initial price keep the 12 that
             // came first.
             b.import(prices, {ts::priceLine({.nav = "13"})});
             EXPECT_EQ(b.rows("SELECT Nav FROM VYKSPHST"), QStringList{"12"});
             EXPECT_EQ(b.stock(), "130|2024-01-31|13.0|2024-01-31|12.0");
         }},
        {"a holding without transactions gets the price but keeps its value",
         [&](HoldingBook &b) {
             // Without transactions the shares held are unknown. Multiplying by 0 would wipe out
             // the 55, so value and its date stay and only the price moves.
             b.holding("CurrentValue, AsOf", "55, '2023-12-31'");
             b.import(prices, {ts::priceLine({.nav = "12"})});
             EXPECT_EQ(b.stock(), "55|2023-12-31|12.0|2024-01-31|12.0");
         }},
        {"a fund nobody holds leaves no history",
         [&](HoldingBook &b) {
             b.import(prices, {ts::priceLine({.cusip = "999999999"})});
             EXPECT_TRUE(b.rows("SELECT * FROM VYKSPHST").isEmpty());
         }},
        {"a price that is no number is logged",
         [&](HoldingBook &b) {
             b.holding("CurrentPrice", "9");
             EXPECT_EQ(errorMessages(b.import(prices, {ts::priceLine({.navText = "N/A"})})),
                       QStringList{"Invalid Net Asset Value"});
             EXPECT_EQ(b.value("SELECT CurrentPrice FROM STOCK"), "9");
         }},
        {"the CUSIP's letters in another case find the holding",
         [&](HoldingBook &b) {
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode) "
                    "VALUES (1, 0, 1, '12345', '12345ABC9', '0000001')");
             // The holding was stored with capitals, so the lookup has to ignore case.
             b.import(prices, {ts::priceLine({.cusip = "12345abc9", .nav = "12"})});
             EXPECT_EQ(b.value("SELECT CurrentPrice FROM STOCK"), "12");
         }},
    });
}

TEST(PriceImport, AnnuityPricesValueUnitsAndAFundCodeOfZerosPricesEverySubAccountOfTheCusip)
{
    const FileSpec prices{.typeName = ts::kPriceRefresher, .annuity = true};
    runCases({
        {"the fund code of zeros",
         [&](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "1", "10", "2024-01-01");
             b.subAccount("0000002", false, "20", "1", "20", "2024-01-01");
             // Both sub-accounts take the price: 10 × 0.123456 = 1.23456 is kept as 1.2346, and 20
             // units give 2.4691. The history has one row under the code of zeros and none for the
             // funds themselves.
             b.import(prices, {ts::priceLine({.fundCode = "0000000", .nav = "0.123456", .shareDecimals = 6})});
             EXPECT_EQ(b.subAccounts(), QStringList({"0000001|0|10|0.123456|2024-01-31|1.2346|2024-01-31",
                                                     "0000002|0|20|0.123456|2024-01-31|2.4691|2024-01-31"}));
             EXPECT_EQ(b.rows("SELECT FundCode, Nav FROM VYKSPHST"), QStringList{"0000000|0.123456"});
         }},
        {"a fund code prices its own sub-account alone, forward only",
         [&](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "1", "10", "2024-01-01");
             b.subAccount("0000002", false, "20", "1", "20", "2024-01-01");
             b.import(prices, {ts::priceLine({.fundCode = "0000002", .nav = "2", .shareDecimals = 6})});
             // This price is of 2024-01-15, before the 2024-01-31 just set, so 20 units stay at 2
             // and are worth 40.
             b.import(prices, {ts::priceLine({.fundCode = "0000002", .priceDate = "20240115", .nav = "3",
                                              .shareDecimals = 6})});
             EXPECT_EQ(b.subAccounts(), QStringList({"0000001|0|10|1|2024-01-01|10|2024-01-01",
                                                     "0000002|0|20|2|2024-01-31|40|2024-01-31"}));
         }},
        {"a net asset value that is no number gives way to the unit value",
         [&](HoldingBook &b) {
             b.contract();
             b.subAccount("0000001", false, "10", "1", "10", "2024-01-01");
             // For a fund holding the same text is logged as an invalid price. An annuity line has
             // a unit value to fall back on, and 10 × 1.5 = 15.
             b.import(prices, {ts::priceLine({.shareDecimals = 6, .unitValue = "1.5", .navText = "N/A"})});
             EXPECT_EQ(b.value("SELECT UnitValue || ' ' || CurrentValue FROM VANNSA"), "1.5 15");
         }},
    });
}

TEST(SecurityImport, TickersReachFundHoldingsAndNamesTheProductTypeOfSubAccounts)
{
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    HoldingBook b;
    b.holding("QSymbol", "'OLD'");
    // The second CUSIP belongs to no holding, yet its record is marked as imported like the first.
    // A security nobody holds is no failure, in contrast to a position without a holding.
    b.import({.typeName = ts::kSecurityFile}, {ts::securityLine({.ticker = "GRWAX"}), ts::securityLine({.cusip = "999999999"})});
    EXPECT_EQ(b.value("SELECT QSymbol FROM STOCK"), "GRWAX");
    EXPECT_TRUE(b.pending().isEmpty());

    b.import({.typeName = ts::kSecurityFile}, {ts::securityLine({.ticker = ""})});
    EXPECT_EQ(b.value("SELECT QSymbol FROM STOCK"), "GRWAX") << "a blank ticker erases nothing";

    b.contract();
    b.subAccount("0000001", false, "10", "1", "10", "2024-01-01");
    // The name is cut to 25 characters, and the same cut form goes into PTYPE, so the
    // sub-account's product type and the list of types still agree.
    b.import({.typeName = ts::kSecurityFile, .annuity = true},
             {ts::securityLine({.name = "A VERY LONG SUB-ACCOUNT NAME OF THIRTY-EIGHT"})});
    EXPECT_EQ(b.value("SELECT ProductType FROM VANNSA"), "A VERY LONG SUB-ACCOUNT N");
    EXPECT_EQ(b.rows("SELECT Name FROM PTYPE"), QStringList{"A VERY LONG SUB-ACCOUNT N"});
}

// ---- a day's files, end to end ----------------------------------------------------------------

namespace {

// Decimal text with `decimals` places between `low` and `high` (whole numbers).
QString decimalText(std::mt19937 &random, int low, int high, int decimals)
{
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Draws a whole number of the smallest steps, both ends included, so the text is exact without
    // rounding. With four decimals 123456 becomes 12.3456, and 50007 becomes 5.0007 because the
    // remainder is padded with zeros. The bounds must not be negative, or the remainder would
    // bring a minus sign of its own.
    std::uniform_int_distribution<qint64> pick(qint64(low) * scale, qint64(high) * scale);
    const qint64 n = pick(random);
    return QStringLiteral("%1.%2").arg(n / scale).arg(n % scale, decimals, 10, QLatin1Char('0'));
}

QString money2(double value)
{
    // Amounts go into the generated files in cents, so a product such as 12.3456 is written as
    // 12.35.
    return db::Currency::fromDouble(value).format(2, false);
}

// The figures of one account through the whole test. The files are generated from them and the
// results checked against them, so a change to how one is drawn reaches both sides.
struct FundAccount
{
    QString account, fundCode;
    double s1 = 0, p1 = 0;   // the first position
    QChar direction;         // the trade
    double t = 0, tp = 0;
    double sd = 0;           // the distribution's shares
    bool reinvested = false;
    double adjust = 0;       // the second position's shares beyond the recorded ones

    // The shares that the transactions should add up to before month end. With 100 at first, 5
    // bought and 2 reinvested it is 107; with 5 sold and the distribution paid in cash it is 95.
    double held() const
    {
        return s1 + (direction == u'A' ? t : -t) + (reinvested ? sd : 0);
    }
};

// Annuities have a position and a purchase but no distribution or month-end file, so their units
// are simply u1 + u.
struct AnnuityAccount
{
    QString account;
    double u1 = 0, uv1 = 0;  // the position
    double u = 0, uv2 = 0;   // a purchase
};

} // namespace

TEST(FundDataDay, ASeedsRegistrationsPositionsTradesDistributionsAndPricesLeaveEveryHoldingAsReported)
{
    // Stands after the last file date, 2024-02-29, so no file lies in the future.
    os::FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 30, 0)));
    // The seed fixes the raw numbers, but how a standard library maps them to a range is its own
    // affair. Figures can differ between platforms, so expected values are worked out from the
    // drawn ones and not written down.
    std::mt19937 random(20240131);
    const QString funds[] = {"0000001", "0000002"};
    // A braced list is evaluated from left to right, so the two draws have a fixed order. Adding
    // or moving a draw changes all the figures after it.
    const double nav[] = {decimalText(random, 5, 50, 4).toDouble(), decimalText(random, 5, 50, 4).toDouble()};
    const double annuityNav = decimalText(random, 1, 30, 6).toDouble();

    QList<FundAccount> fundAccounts;
    for (int i = 0; i < 12; ++i) {
        FundAccount a;
        a.account = QString::number(50001 + i);
        a.fundCode = funds[i % 2];
        a.s1 = decimalText(random, 10, 500, 4).toDouble();
        a.p1 = decimalText(random, 5, 50, 4).toDouble();
        // About one account in three sells. A sale is at most 9 shares and the first position at
        // least 10, so no holding goes below zero.
        a.direction = random() % 3 == 0 ? u'S' : u'A';
        a.t = decimalText(random, 1, 9, 4).toDouble();
        a.tp = decimalText(random, 5, 50, 4).toDouble();
        a.sd = decimalText(random, 0, 3, 4).toDouble();
        a.reinvested = random() % 2 == 0;
        // 0 and 0.0001 must lead to no adjustment, the second being exactly on the limit. The
        // other three must lead to one, in either direction.
        const double adjustments[] = {0, 0.0001, 0.0037, -0.0021, 1.5};
        a.adjust = adjustments[random() % 5];
        fundAccounts << a;
    }
    QList<AnnuityAccount> annuityAccounts;
    for (int i = 0; i < 3; ++i) {
        AnnuityAccount a;
        a.account = QString::number(70001 + i);
        a.u1 = decimalText(random, 10, 900, 6).toDouble();
        a.uv1 = decimalText(random, 1, 30, 6).toDouble();
        a.u = decimalText(random, 1, 20, 6).toDouble();
        a.uv2 = decimalText(random, 1, 30, 6).toDouble();
        annuityAccounts << a;
    }
    auto text = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    // A double as the database gives it back: its shortest text.
    auto shortest = [](double v) { return QVariant(v).toString(); };

    HoldingBook b;
    QStringList registrations, annuityRegistrations;
    // Counts on from the funds into the annuities, so no two accounts share a tax number. The
    // checks below look up transactions by client and rely on one holding for each.
    int taxId = 100000001;
    for (const FundAccount &a : fundAccounts)
        registrations += ts::registrationLines({.fundCode = a.fundCode, .accountNo = a.account,
                                                .taxId = QString::number(taxId++)});
    for (const AnnuityAccount &a : annuityAccounts)
        annuityRegistrations += ts::registrationLines({.accountNo = a.account, .taxId = QString::number(taxId++)});
    // Registrations come first, because they create the holdings and contracts that the later
    // files are matched against.
    EXPECT_TRUE(errorMessages(b.import({.typeName = ts::kNewAcctActivity}, registrations)).isEmpty());
    EXPECT_TRUE(errorMessages(b.import({.typeName = ts::kNewAcctActivity, .annuity = true}, annuityRegistrations)).isEmpty());

    QStringList positions, annuityPositions;
    for (const FundAccount &a : fundAccounts)
        positions += ts::accountPositionLines({.fundCode = a.fundCode, .accountNo = a.account, .totalShares = text(a.s1, 4),
                                               .price = text(a.p1, 4), .balance = money2(a.s1 * a.p1)});
    for (const AnnuityAccount &a : annuityAccounts)
        annuityPositions += ts::accountPositionLines({.accountNo = a.account, .totalShares = text(a.u1, 6),
                                                      .price = text(a.uv1, 6), .shareDecimals = 6,
                                                      .balance = money2(a.u1 * a.uv1)});
    // Adjustments are off until month end; the initial balance is written without them.
    EXPECT_TRUE(errorMessages(b.import({.fileDate = "20240131"}, positions)).isEmpty());
    EXPECT_TRUE(errorMessages(b.import({.fileDate = "20240131", .annuity = true}, annuityPositions)).isEmpty());

    QStringList trades, annuityTrades;
    for (const FundAccount &a : fundAccounts)
        trades += ts::financialDirectiveLines({.transactionCode = a.direction == u'A' ? "PUR" : "RED",
                                               .fundCode = a.fundCode, .accountNo = a.account, .direction = a.direction,
                                               .sharePrice = text(a.tp, 4), .amount = money2(a.t * a.tp),
                                               .shares = text(a.t, 4), .tradeDate = "20240205"});
    for (const AnnuityAccount &a : annuityAccounts)
        annuityTrades += ts::financialDirectiveLines({.accountNo = a.account, .direction = u'A', .sharePrice = text(a.uv2, 6),
                                                      .amount = money2(a.u * a.uv2), .shares = text(a.u, 6),
                                                      .shareDecimals = 6, .tradeDate = "20240205"});
    EXPECT_TRUE(errorMessages(b.import({.typeName = ts::kFinancialDirect}, trades)).isEmpty());
    EXPECT_TRUE(errorMessages(b.import({.typeName = ts::kFinancialDirect, .annuity = true}, annuityTrades)).isEmpty());

    QStringList distributions;
    // A detail belongs to the header before it, so the accounts are gathered fund by fund behind
    // their own header.
    for (const QString &fund : funds) {
        distributions += ts::distributionHeaderLine({.reinvestDate = "20240210", .fundCode = fund,
                                                     .distributionType = u'0', .sharePrice = "10"});
        for (const FundAccount &a : fundAccounts)
            if (a.fundCode == fund)
                distributions += ts::distributionDetailLines({.accountNo = a.account,
                                                              .reinvestCode = a.reinvested ? u'0' : u'1',
                                                              .shares = text(a.sd, 4), .amount = money2(a.sd * 10)});
    }
    EXPECT_TRUE(errorMessages(b.import({.typeName = ts::kDistribution}, distributions)).isEmpty());
    EXPECT_TRUE(b.pending().isEmpty());

    // These prices are later than the trades and the distribution and earlier than month end, so
    // the position file of 2024-02-29 may still replace them.
    EXPECT_TRUE(errorMessages(b.import({.typeName = ts::kPriceRefresher},
                                       {ts::priceLine({.fundCode = funds[0], .priceDate = "20240215", .nav = text(nav[0], 4)}),
                                        ts::priceLine({.fundCode = funds[1], .priceDate = "20240215", .nav = text(nav[1], 4)})}))
                    .isEmpty());
    EXPECT_TRUE(errorMessages(b.import({.typeName = ts::kPriceRefresher, .annuity = true},
                                       {ts::priceLine({.priceDate = "20240215", .nav = text(annuityNav, 6),
                                                       .shareDecimals = 6})}))
                    .isEmpty());

    // Month end: the recorded shares meet the reported ones, with adjustments on.
    QStringList monthEnd;
    for (const FundAccount &a : fundAccounts) {
        // Adds the planned difference to the recorded shares, so the import should find exactly
        // that difference again.
        const double reported = a.held() + a.adjust;
        const double price = nav[a.fundCode == funds[0] ? 0 : 1];
        monthEnd += ts::accountPositionLines({.fundCode = a.fundCode, .accountNo = a.account, .totalShares = text(reported, 4),
                                              .price = text(price, 4), .balance = money2(reported * price)});
    }
    EXPECT_TRUE(errorMessages(b.import({.fileDate = "20240229", .adjustments = true}, monthEnd)).isEmpty());

    for (const FundAccount &a : fundAccounts) {
        SCOPED_TRACE(a.account.toStdString());
        const double price = nav[a.fundCode == funds[0] ? 0 : 1];
        const double reported = a.held() + a.adjust;
        const QString where = QStringLiteral(" FROM STOCK WHERE Number = '%1'").arg(a.account);
        // The value comes from the file's balance, which has cents only, so the product is rounded
        // to two places before it is compared.
        EXPECT_EQ(b.value("SELECT CurrentValue" + where), db::Currency::fromDouble(reported * price).rounded(2).toString());
        EXPECT_EQ(b.value("SELECT AsOf || ' ' || CPAsOf" + where), "2024-02-29 2024-02-29");
        EXPECT_DOUBLE_EQ(b.value("SELECT CurrentPrice" + where).toDouble(), price);
        // Trades, prices and the month-end position have all passed since, and the initial price
        // must still be that of the first position.
        EXPECT_DOUBLE_EQ(b.value("SELECT InitialPrice" + where).toDouble(), a.p1);
        // The condition already begins with FROM STOCK, so it completes the inner SELECT that
        // finds the account's client.
        const QString holding = QStringLiteral(" FROM SDEPOSIT WHERE ClientID = (SELECT ClientID%1)").arg(where);
        // A distribution is recorded as 901 even when paid in cash; only its shares are then left
        // out of the count.
        QStringList types{"900", a.direction == u'A' ? "PUR" : "RED", "901"};
        if (std::abs(a.adjust) > 0.0001)
            types << "907";
        EXPECT_EQ(b.rows("SELECT TxType" + holding + " ORDER BY UniqueID"), types);
        if (std::abs(a.adjust) > 0.0001) {
            // Subtracting the sums as doubles leaves a tiny remainder, so this close a match needs
            // the import to have rounded the difference to the file's decimals.
            EXPECT_DOUBLE_EQ(b.value("SELECT Shares" + holding + " AND TxType = '907'").toDouble(), a.adjust);
        }
        // Only position files add to this history. The trade, distribution and price files in
        // between leave no row, so there is one for January and one for February.
        EXPECT_EQ(b.rows(QStringLiteral("SELECT YearNo, MonthNo, DayNo, Balance, UnitValue, Units FROM PRBALHST "
                                        "WHERE Number = '%1' ORDER BY MonthNo")
                             .arg(a.account)),
                  QStringList({QStringLiteral("2024|1|31|%1|%2|%3")
                                   .arg(db::Currency::fromDouble(a.s1 * a.p1).rounded(2).toString(), shortest(a.p1),
                                        shortest(a.s1)),
                               QStringLiteral("2024|2|29|%1|%2|%3")
                                   .arg(db::Currency::fromDouble(reported * price).rounded(2).toString(), shortest(price),
                                        shortest(products::RoundQuantity(reported, 4)))}));
    }
    for (const AnnuityAccount &a : annuityAccounts) {
        SCOPED_TRACE(a.account.toStdString());
        // Rounded to the six decimals in which units are kept, since the sum of two doubles may
        // carry a remainder.
        const double units = products::RoundQuantity(a.u1 + a.u, 6);
        const QString where = QStringLiteral(" FROM VANNSA WHERE Number = '%1'").arg(a.account);
        EXPECT_DOUBLE_EQ(b.value("SELECT UnitBalance" + where).toDouble(), units);
        EXPECT_DOUBLE_EQ(b.value("SELECT UnitValue" + where).toDouble(), annuityNav);
        // The last word here had the price file, so the value is units times price and is not
        // rounded to cents, unlike the fund values that come from a balance.
        EXPECT_EQ(b.value("SELECT CurrentValue" + where), db::Currency::fromDouble(units * annuityNav).toString());
        EXPECT_EQ(b.value("SELECT AsOf || ' ' || UVAsOf" + where), "2024-02-15 2024-02-15");
        EXPECT_EQ(b.rows(QStringLiteral("SELECT TxType, Units FROM VANNTX WHERE Number = '%1' ORDER BY UniqueID").arg(a.account)),
                  QStringList({"900|" + shortest(a.u1), "PUR|" + shortest(a.u)}));
        EXPECT_EQ(b.rows(QStringLiteral("SELECT Balance FROM PRBALHST WHERE Number = '%1'").arg(a.account)),
                  QStringList{db::Currency::fromDouble(a.u1 * a.uv1).rounded(2).toString()});
    }
    // The annuity's fund is priced under the same CUSIP and fund code as the first fund, on the
    // same day: the price history keeps that day once.
    EXPECT_EQ(b.value("SELECT COUNT(*) FROM VYKSPHST"), "2");
}
