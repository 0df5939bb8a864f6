/*
 * Runs generated registration files through staging and import and checks which rows end up in the
 * client-data tables. RegistrationBook holds both databases; its import() builds a file, stages
 * it, runs the engine with a RegistrationImporter and returns the engine's log. The two large
 * tests are tables of cases: runCases gives each case a new book, lets it insert the rows that
 * exist beforehand, imports its records under a fixed clock and then calls its check. The
 * remaining tests make one write fail in the middle of a file and then run that file again, and
 * call the text functions directly without a database.
 */
#include "funddata/registrationimport.h"

#include <functional>

#include <QBuffer>

#include <gtest/gtest.h>

#include "funddata/funddatafile.h"
#include "funddata/stagingsink.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/funddata/funddatabuilder.h"
#include "testsupport/support/tempdir.h"

using namespace funddata;
namespace ts = testsupport;

namespace {

// Answers for the user so that a run never stops to ask: it does not cancel and it agrees to
// overwrite. Errors and warnings go into one list, which import() requires to be empty; a record
// that cannot be imported is reported in the engine's IMPLOG instead.
struct QuietHost : ImportHost
{
    void showFileType(const QString &) override {}
    void showRecordsProcessed(qint64) override {}
    bool cancelRequested() override { return false; }
    bool confirmOverwrite() override { return true; }
    void showError(const QString &text) override { errors << text; }
    void showWarning(const QString &text) override { errors << text; }
    QStringList errors;
};

// A client-data file with the tables a registration touches, the CUSIP row of the fund most
// records name and one ZIP code; and a fund-data file that generated registration files are
// staged into and imported from, as the download manager does.
class RegistrationBook
{
public:
    RegistrationBook()
    {
        pelk.create(dir.file("pelk.abs"), 4096);
        // The tables are made from the application's own schema catalogue, so the cases insert
        // into and read the real columns. A name added here must be in the catalogue, as the
        // result of the lookup is dereferenced at once.
        for (const char *table : {"CLIENTID", "CLIENT", "DEPEND", "LCLIENT", "CNOTE", "STOCK", "VANN", "VANNSA",
                                  "COMPANY", "PTYPE", "COMAGENT", "CUSIP", "ZIPCODE"})
            pelk.createTable(*schema::findTable(schema::DatabaseId::ClientData, QLatin1String(table)));
        pelk.execute(schema::clientIdSeedSql());
        // The first client an import makes therefore gets number 1001, well away from the small
        // numbers that the cases give to their own clients.
        pelk.execute("UPDATE CLIENTID SET LastClientID = 1000");
        // The values differ so that each can be traced to its column. MgmtName becomes the
        // company, FundName the product type of a holding or sub-account, ProdCode the product
        // type of an annuity contract, and Type the FType of a sub-account.
        pelk.execute("INSERT INTO CUSIP (CUSIP, FundCode, SysID, MgmtCode, MgmtName, Type, FundName, ProdCode) VALUES "
                     "('123456789', '0000001', '123', '45', 'ALPHA FUNDS', 'EQUITY', 'ALPHA GROWTH', 'ALPHA VA')");
        // The city differs from the DALLAS in the registration lines, so a client with Addison
        // must have got the place from this table.
        pelk.execute("INSERT INTO ZIPCODE (ZipCode, City, State) VALUES ('75001', 'Addison', 'TX')");
        vyk.create(dir.file("vyk.abs"), 4096);
        schema::CreateFundDataTables(vyk);
    }

    // Stages a generated file of these registrations and imports it; the run's IMPLOG.
    QList<ImportLogRow> import(const QList<ts::RegistrationSpec> &records, bool annuity = false,
                               const char *typeName = ts::kNewAcctActivity)
    {
        // Gives R0001, R0002 and so on, so a second import into the same book is staged under its
        // own file name.
        lastFile = QStringLiteral("R%1").arg(++m_files, 4, 10, QLatin1Char('0'));
        ts::FundDataFileBuilder file;
        // Whether a file is about annuities is set for the whole group, not for a record, so the
        // records of one case are all of the same kind.
        file.group({.typeName = QLatin1String(typeName), .annuity = annuity});
        for (const ts::RegistrationSpec &r : records)
            file.records(ts::registrationLines(r));
        file.trailer();
        // QBuffer works on this array without copying it, so the array must live as long as the
        // buffer.
        QByteArray bytes = file.bytes();
        QBuffer text(&bytes);
        text.open(QIODevice::ReadOnly);
        StagingOptions options;
        options.keepUiResponsive = false;
        {
            // The inner block ends the sink's life before the engine starts to read the records it
            // staged.
            FundDataDbSink sink(vyk);
            stageText(&text, lastFile, sink, options);
        }
        QuietHost host;
        ImportEngine engine(pelk, vyk, host, {});
        RegistrationImporter registrations(pelk);
        const int type = TypeOfHeaderName(QLatin1String(typeName));
        // The lambda holds a reference to registrations, which must stay alive until ImportFiles
        // has returned.
        engine.setImporter(type, [&](ImportEngine &e) { return registrations.ImportRegistration(e); });
        engine.ImportFiles({{lastFile, type, QStringLiteral("0000001")}});
        // This also holds for the cases in which a record is refused or fails: such a record is
        // expected in the returned log and must not reach the host.
        EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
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
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i).storedValue().toString();
            out << values.join('|');
        }
        return out;
    }
    // Six values joined by five bars: a client with nothing but number 1 and an SSN reads
    // "1||||123-45-6789|", where the last bar stands before the empty TaxId.
    QStringList clients() { return rows("SELECT ClientID, LastName, FirstName, MI, SSN, TaxId FROM CLIENT ORDER BY ClientID"); }
    QStringList stocks()
    {
        return rows("SELECT ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode, Company, ProductType "
                    "FROM STOCK ORDER BY ClientID, DependentID, SequenceNo");
    }
    QStringList notes() { return rows("SELECT ClientID, DependentID, NoteDesc FROM CNOTE ORDER BY 1, 2, 3"); }
    // The numbers of the records in the last file that have not been imported, recognised by their
    // empty ImportDate. Numbering starts at 1 and counts registrations, although each one is made
    // up of several lines in the file.
    QStringList pending()
    {
        QStringList out;
        db::Query q(vyk, "SELECT SequenceNo FROM vykdata WHERE FileName = :F AND ImportDate IS NULL ORDER BY SequenceNo");
        q.setParam("F", lastFile);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    QString value(const QString &sql) { return pelk.scalar(sql).toString(); }

    // Adds a client with DependentID 0, the value that sets a client apart from his dependents.
    // The extra text is a single column and its SQL value, quotes included: "SSN='123-45-6789'" is
    // cut at the first equals sign, giving the column list "ClientID, DependentID, SSN" and the
    // values "1, 0, '123-45-6789'". A case that needs more columns writes its own INSERT.
    // LastClientID is not moved by this.
    void client(int id, const QString &extra = {})
    {
        pelk.execute(QStringLiteral("INSERT INTO CLIENT (ClientID, DependentID%1) VALUES (%2, 0%3)")
                         .arg(extra.isEmpty() ? QString() : ", " + extra.section('=', 0, 0),
                              QString::number(id), extra.isEmpty() ? QString() : ", " + extra.section('=', 1)));
    }
    void exec(const QString &sql) { pelk.execute(sql); }

    // Declared before the databases, so it is destroyed after them and the directory goes only
    // when their files are closed.
    testsupport::TempDir dir;
    db::Database pelk, vyk;
    QString lastFile;

private:
    int m_files = 0;
};

// The usual record of these tests: account 12345, CUSIP 123456789, fund 0000001 and the tax
// identifier 123456789, owned by John Q Public. The change runs last, so a case can override any
// of it and names only what it is about.
ts::RegistrationSpec spec(std::function<void(ts::RegistrationSpec &)> change = {})
{
    ts::RegistrationSpec s;
    s.lineCode = u'2';
    s.registrationLines = {"JOHN Q PUBLIC", "123 MAIN ST", "DALLAS TX 75001"};
    if (change)
        change(s);
    return s;
}

// The defaults let a case leave out what it does not need; the fields that it names must keep this
// order. The book step may be missing, but check is called without a test for null, so each case
// must supply one.
struct Case
{
    const char *name = "";
    std::function<void(RegistrationBook &)> book = nullptr;
    QList<ts::RegistrationSpec> records = {};
    bool annuity = false;
    std::function<void(RegistrationBook &, const QList<ImportLogRow> &)> check = nullptr;
};

void runCases(const std::vector<Case> &cases)
{
    // Holds the time for all cases, so the LastChanged columns can be compared as exact text:
    // 2024-02-05 09:30:00.
    os::FixedClock clock(QDateTime(QDate(2024, 2, 5), QTime(9, 30, 0)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new book for each case keeps the cases independent of each other, and new clients
        // start at 1001 again.
        RegistrationBook b;
        if (c.book)
            c.book(b);
        const QList<ImportLogRow> log = b.import(c.records, c.annuity);
        c.check(b, log);
    }
}

// Leaves out the rows that stand for the file as a whole, so the result has only the messages
// about single records.
QStringList errorMessages(const QList<ImportLogRow> &log)
{
    QStringList out;
    for (const ImportLogRow &row : log)
        if (!row.isFileRow())
            out << row.errmsg;
    return out;
}

} // namespace

// Finding the holding or the owner, and what is created: the holding, the contract and its
// sub-account, with the names of the CUSIP table.
TEST(RegistrationImport, HoldingsContractsAndOwnersAreFoundOrMadeAsTheRecordSays)
{
    runCases({
        {.name = "a holding of the account without a fund is filled, not added to",
         .book = [](RegistrationBook &b) {
             b.client(1);
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number) VALUES (1, 0, 1, '12345')");
         },
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &log) {
             EXPECT_TRUE(errorMessages(log).isEmpty());
             // Still one row with its SequenceNo 1: the empty CUSIP, fund, company and product
             // type were filled in place.
             EXPECT_EQ(b.stocks(), QStringList{"1|0|1|12345|123456789|0000001|ALPHA FUNDS|ALPHA GROWTH"});
             // Client 1 has no SSN that could have matched, so he was found as the owner of the
             // holding.
             EXPECT_EQ(b.clients().size(), 1);
             // The company and the product type that went into the holding are also added to their
             // own name tables.
             EXPECT_EQ(b.rows("SELECT Name FROM COMPANY"), QStringList{"ALPHA FUNDS"});
             EXPECT_EQ(b.rows("SELECT Name FROM PTYPE"), QStringList{"ALPHA GROWTH"});
             EXPECT_TRUE(b.pending().isEmpty());
         }},
        {.name = "an account held with another fund gets a second holding with the next number",
         .book = [](RegistrationBook &b) {
             b.client(1);
             // The client holds numbers 1 and 2 under different accounts. The new holding gets 3,
             // so the number counts all of the client's holdings and not those of the account
             // 12345 alone.
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode) VALUES "
                    "(1, 0, 1, '12345', '999999999', '0000009'), (1, 0, 2, '777', '888888888', '0000008')");
         },
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.stocks().size(), 3);
             EXPECT_EQ(b.stocks().value(2), "1|0|3|12345|123456789|0000001|ALPHA FUNDS|ALPHA GROWTH");
             EXPECT_EQ(b.clients().size(), 1);
         }},
        {.name = "tax identifier type 0 always makes a new client, even for a known identifier",
         .book = [](RegistrationBook &b) { b.client(1, "SSN='123-45-6789'"); },
         .records = {spec([](auto &s) { s.taxIdType = u'0'; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &log) {
             EXPECT_TRUE(errorMessages(log).isEmpty());
             // The new client's SSN and TaxId both stay empty although the record carries the
             // digits, and no message is logged for it.
             EXPECT_EQ(b.clients(), (QStringList{"1||||123-45-6789|", "1001|Public|John|Q||"}));
             EXPECT_EQ(b.stocks(), QStringList{"1001|0|1|12345|123456789|0000001|ALPHA FUNDS|ALPHA GROWTH"});
             EXPECT_EQ(b.value("SELECT LastClientID FROM CLIENTID"), "1001");
         }},
        {.name = "type 3 is an employer identifier NN-NNNNNNN, searched in TaxId",
         .book = [](RegistrationBook &b) {
             // Both clients carry the same nine digits, each in the form of his own column. A
             // search in the wrong column would give the holding to client 1.
             b.client(1, "SSN='123-45-6789'");
             b.client(2, "TaxId='12-3456789'");
         },
         .records = {spec([](auto &s) { s.taxIdType = u'3'; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.stocks(), QStringList{"2|0|1|12345|123456789|0000001|ALPHA FUNDS|ALPHA GROWTH"});
             EXPECT_EQ(b.clients().size(), 2);
         }},
        {.name = "type 1 is a social security number NNN-NN-NNNN, searched in SSN",
         .book = [](RegistrationBook &b) {
             // The reverse of the case before: now client 1 has the digits as TaxId, so only a
             // search in SSN finds client 2.
             b.client(1, "TaxId='12-3456789'");
             b.client(2, "SSN='123-45-6789'");
         },
         .records = {spec([](auto &s) { s.taxIdType = u'1'; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.stocks(), QStringList{"2|0|1|12345|123456789|0000001|ALPHA FUNDS|ALPHA GROWTH"});
         }},
        {.name = "a client and a dependent with the same identifier: the client wins",
         .book = [](RegistrationBook &b) {
             // The dependent belongs to client 2, who comes before client 3, so the client does
             // not win merely by the order of the numbers.
             b.client(2);
             b.exec("INSERT INTO DEPEND (ClientID, DependentID, SSN) VALUES (2, 1, '123-45-6789')");
             b.client(3, "SSN='123-45-6789'");
         },
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.stocks(), QStringList{"3|0|1|12345|123456789|0000001|ALPHA FUNDS|ALPHA GROWTH"});
         }},
        {.name = "a dependent alone with the identifier owns the holding and is completed",
         .book = [](RegistrationBook &b) {
             b.client(2, "LastName='Parent'");
             b.exec("INSERT INTO DEPEND (ClientID, DependentID, SSN) VALUES (2, 1, '123-45-6789')");
         },
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // The second value is DependentID 1: the holding belongs to the dependent, not to
             // client 2 himself, and its SequenceNo starts at 1.
             EXPECT_EQ(b.stocks(), QStringList{"2|1|1|12345|123456789|0000001|ALPHA FUNDS|ALPHA GROWTH"});
             EXPECT_EQ(b.rows("SELECT LastName, FirstName, IsVykAcct FROM DEPEND"), QStringList{"Public|John|1"});
             EXPECT_EQ(b.notes(), QStringList{"2|1|Vyk Registration1"});
             // The parent's own row gets nothing from the record, neither a first name nor the
             // SSN.
             EXPECT_EQ(b.clients(), QStringList{"2|Parent||||"});
             EXPECT_TRUE(b.rows("SELECT ClientID FROM LCLIENT").isEmpty());
         }},
        {.name = "a later registration of a holding changes nothing of it; the owner is completed",
         .book = [](RegistrationBook &b) {
             b.client(1, "LastName='Typed'");
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number, CUSIP, FundCode, Company, "
                    "Status, AgentName) VALUES (1, 0, 1, '12345', '123456789', '0000001', 'MyCo', 'A', 'Mine')");
         },
         .records = {spec([](auto &s) {
             // Both values differ from what the holding has, so a write to Status or SWPAccount
             // would show.
             s.accountStatus = u'1';
             s.swp = u'1';
         })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // Even the empty columns ProductType, SWPAccount and IsVyk stay empty. This is the
             // difference from the owner below, whose empty columns are filled while the typed
             // last name stays.
             EXPECT_EQ(b.rows("SELECT Company, ProductType, Status, AgentName, SWPAccount, IsVyk FROM STOCK"),
                       QStringList{"MyCo||A|Mine||"});
             EXPECT_EQ(b.clients(), QStringList{"1|Typed|John|Q|123-45-6789|"});
             EXPECT_EQ(b.notes(), QStringList{"1|0|Vyk Registration1"});
             EXPECT_TRUE(b.rows("SELECT Name FROM COMAGENT").isEmpty()) << "a known holding asks for no agent";
         }},
        {.name = "a fund holding is an IRA box holding whatever its lines, with the lines' IRA type",
         .records = {spec([](auto &s) { s.registrationLines = {"JANE DOE ROTH IRA", "1 ELM ST", "DALLAS TX"}; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // IRA is 1 and IRAType 4, for the ROTH IRA in the first line. The owner is that line
             // as a whole, with the words that are not part of the name.
             EXPECT_EQ(b.rows("SELECT IRA, IRAType, Owner, Status, IsVyk, IRAQStatus, SWPAccount, CGDO, TxDate FROM STOCK"),
                       QStringList{"1|4|JANE DOE ROTH IRA|A|1|0|0|0|2020-01-15"});
         }},
        {.name = "an annuity contract has IRA type 0 whatever its lines, and its sub-account the fund's names",
         .records = {spec([](auto &s) { s.registrationLines = {"JANE DOE ROTH IRA", "1 ELM ST", "DALLAS TX"}; })},
         .annuity = true,
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &log) {
             EXPECT_TRUE(errorMessages(log).isEmpty());
             // The contract takes ALPHA VA, the ProdCode of the CUSIP row, as its product type;
             // the sub-account below takes the FundName, ALPHA GROWTH. Both names therefore end up
             // in PTYPE. IRAType is 0 although the first line says ROTH IRA.
             EXPECT_EQ(b.rows("SELECT ClientID, SequenceNo, Number, IRAType, Company, ProductType, Owner, AcctOpen, "
                              "AgentName, Status, IsVyk FROM VANN"),
                       QStringList{"1001|1|12345|0|ALPHA FUNDS|ALPHA VA|JANE DOE ROTH IRA|2020-01-15|AGENT SMITH|A|1"});
             EXPECT_EQ(b.rows("SELECT Number, CUSIP, FundCode, FType, ProductType, FixedAcct FROM VANNSA"),
                       QStringList{"12345|123456789|0000001|EQUITY|ALPHA GROWTH|"});
             EXPECT_EQ(b.rows("SELECT Name FROM PTYPE ORDER BY Name"), (QStringList{"ALPHA GROWTH", "ALPHA VA"}));
             EXPECT_EQ(b.rows("SELECT Name FROM COMPANY"), QStringList{"ALPHA FUNDS"});
             // An annuity record writes to VANN and VANNSA and leaves STOCK alone.
             EXPECT_TRUE(b.stocks().isEmpty());
             EXPECT_EQ(b.notes(), QStringList{"1001|0|Vyk Registration1"});
         }},
        {.name = "a known contract keeps its owner and company; a new fund adds only its sub-account",
         .book = [](RegistrationBook &b) {
             b.client(4);
             b.exec("INSERT INTO VANN (ClientID, DependentID, SequenceNo, Number, Company) VALUES (4, 0, 2, '12345', 'Theirs')");
             // The sub-account has the record's fund code but another CUSIP, so the fund code
             // alone must not count as a match.
             b.exec("INSERT INTO VANNSA (Number, CUSIP, FundCode) VALUES ('12345', '111111111', '0000001')");
         },
         .records = {spec(), spec()},
         .annuity = true,
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // The company typed by the user stays, and the empty product type is filled.
             EXPECT_EQ(b.rows("SELECT ClientID, SequenceNo, Company, ProductType FROM VANN"),
                       QStringList{"4|2|Theirs|ALPHA VA"});
             // The second, identical record finds the sub-account that the first one added, so
             // there are two rows and not three.
             EXPECT_EQ(b.rows("SELECT CUSIP FROM VANNSA ORDER BY CUSIP"), (QStringList{"111111111", "123456789"}));
             EXPECT_EQ(b.rows("SELECT Name FROM COMPANY"), QStringList{}) << "the contract had its company";
             // The number at the end is the contract's SequenceNo, here 2, and not a count of
             // notes. The second record finds a note for that contract and adds none.
             EXPECT_EQ(b.notes(), QStringList{"4|0|Vyk Registration2"});
         }},
        {.name = "a CUSIP missing from the CUSIP table marks the holding and the sub-account",
         .records = {spec([](auto &s) { s.cusip = "999999999"; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // The holding is still made, with the same marker text as its company and product
             // type.
             EXPECT_EQ(b.stocks(), QStringList{"1001|0|1|12345|999999999|0000001|Vyk-CUSIP Not Found|Vyk-CUSIP Not Found"});
             // The marker must not turn up as a choice among the companies and product types.
             EXPECT_TRUE(b.rows("SELECT Name FROM COMPANY UNION SELECT Name FROM PTYPE").isEmpty());
         }},
        {.name = "a CUSIP missing from the CUSIP table on an annuity file",
         .records = {spec([](auto &s) { s.cusip = "999999999"; })},
         .annuity = true,
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.rows("SELECT ProductType, FType FROM VANNSA"), QStringList{"Vyk-CUSIP Not Found|"});
             // Only the sub-account carries the marker. The contract's own company and product
             // type stay empty.
             EXPECT_EQ(b.rows("SELECT Company, ProductType FROM VANN"), QStringList{"|"});
         }},
        {.name = "a blank tax identifier never matches the blank form of an SSN: a new client, and the log says why",
         .book = [](RegistrationBook &b) { b.client(1, "SSN='   -  -    '"); },
         .records = {spec([](auto &s) { s.taxId = "         "; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &log) {
             // Nine blanks put into the form of an SSN give exactly the text that client 1 has, so
             // a plain comparison would hand him the holding. The message goes to the log although
             // the record is imported.
             EXPECT_EQ(errorMessages(log), QStringList{kNewOwnerNoTaxIdMessage});
             EXPECT_EQ(b.clients(), (QStringList{"1||||   -  -    |", "1001|Public|John|Q||"}));
             EXPECT_TRUE(b.pending().isEmpty()) << "the record itself is imported";
         }},
        {.name = "a tax identifier with a letter in it is none",
         .book = [](RegistrationBook &b) { b.client(1, "SSN='123-45-678A'"); },
         .records = {spec([](auto &s) { s.taxId = "12345678A"; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &log) {
             // In the form of an SSN the identifier would read 123-45-678A and equal that of
             // client 1. The letter rules it out before any search.
             EXPECT_EQ(errorMessages(log), QStringList{kNewOwnerNoTaxIdMessage});
             // The second row, after client 1. The unusable identifier is not stored with the new
             // client either.
             EXPECT_EQ(b.clients().value(1), "1001|Public|John|Q||");
         }},
        {.name = "an account number of zeros names no account: logged, nothing touched, left pending",
         .book = [](RegistrationBook &b) {
             b.client(1);
             // Without its leading zeros the account number is an empty text, which this holding
             // has as its Number. The record must not be taken for a registration of it.
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number) VALUES (1, 0, 1, '')");
         },
         .records = {spec([](auto &s) { s.accountNo = "00000000000000000000"; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &log) {
             EXPECT_EQ(errorMessages(log), QStringList{kNoAccountNumberMessage});
             EXPECT_EQ(b.stocks(), QStringList{"1|0|1|||||"});
             EXPECT_EQ(b.clients().size(), 1);
             // A pending record is taken up again when the file is next run, unlike the record
             // without a tax identifier above, which counts as imported.
             EXPECT_EQ(b.pending(), QStringList{"1"});
         }},
    });
}

// The owner's person row, the note and the agent.
TEST(RegistrationImport, OwnersAreCompletedWithoutLosingWhatTheUserTyped)
{
    runCases({
        {.name = "line code 3 with the name keys in line 1: the name from line 1, Address1 from line 3",
         .records = {spec([](auto &s) {
             s.customerNo = "PUBLIJOHN1";
             s.lineCode = u'3';
             s.registrationLines = {"JOHN Q PUBLIC", "MARY SMITH", "123 MAIN ST", "DALLAS TX 75001"};
         })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.rows("SELECT LastName, FirstName, MI, Address1, CustomerNo FROM CLIENT"),
                       QStringList{"Public|John|Q|123 MAIN ST|PUBLIJOHN1"});
         }},
        {.name = "line code 3 without the keys: the line above the address",
         .records = {spec([](auto &s) {
             s.lineCode = u'3';
             s.registrationLines = {"JOHN Q PUBLIC", "MARY SMITH", "123 MAIN ST"};
         })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.rows("SELECT LastName, FirstName, MI FROM CLIENT"), QStringList{"Smith|Mary|"});
         }},
        {.name = "line code 1: no name line above it, the name is John Q Doe",
         .records = {spec([](auto &s) { s.lineCode = u'1'; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.rows("SELECT LastName, FirstName, MI, Address1, SearchName FROM CLIENT"),
                       QStringList{"Doe|John|Q|JOHN Q PUBLIC|Doe John Q"});
         }},
        {.name = "JOHN Q PUBLIC TTEE FBO is John, Q, Public",
         .records = {spec([](auto &s) {
             s.lineCode = u'2';
             s.registrationLines = {"JOHN Q PUBLIC TTEE FBO", "1 ELM ST"};
         })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.rows("SELECT FirstName, MI, LastName, Address1 FROM CLIENT"), QStringList{"John|Q|Public|1 ELM ST"});
             // The words after the name are dropped for the person only; the holding keeps the
             // line as it came.
             EXPECT_EQ(b.rows("SELECT Owner FROM STOCK"), QStringList{"JOHN Q PUBLIC TTEE FBO"});
         }},
        {.name = "DOE, JANE behind the agent number is the agent JANE DOE, added once",
         .records = {spec([](auto &s) { s.agentName = "DOE, JANE"; }),
                     spec([](auto &s) {
                         s.agentName = "DOE, JANE";
                         // Another fund makes this a second holding. A record of the same holding
                         // would ask for no agent and so would not show that the agent is added
                         // only once.
                         s.fundCode = "0000002";
                     })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // The name is turned round at its comma before it is stored, in the agent's row as
             // well as in the holdings and the client.
             EXPECT_EQ(b.rows("SELECT Name, AgentNo, DealerNo, BranchNo, PrintAltAddress, LastChanged FROM COMAGENT"),
                       QStringList{"JANE DOE|000009876|0000123|000000456|0|2024-02-05 09:30:00"});
             EXPECT_EQ(b.rows("SELECT AgentName FROM STOCK"), (QStringList{"JANE DOE", "JANE DOE"}));
             EXPECT_EQ(b.rows("SELECT AgentName, AgentNo FROM CLIENT"), QStringList{"JANE DOE|000009876"});
         }},
        {.name = "an agent known by the number under another name is not added again",
         .book = [](RegistrationBook &b) { b.exec("INSERT INTO COMAGENT (Name, AgentNo) VALUES ('Smith, A.', '000009876')"); },
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // The agent is recognised by his number 000009876, and his name in COMAGENT stays as
             // it was typed. The holding still takes the name from the file.
             EXPECT_EQ(b.rows("SELECT Name FROM COMAGENT"), QStringList{"Smith, A."});
             EXPECT_EQ(b.rows("SELECT AgentName FROM STOCK"), QStringList{"AGENT SMITH"});
         }},
        {.name = "an agent text holding UNKNOWN gives no agent name and no agent row",
         .records = {spec([](auto &s) { s.agentName = "UNKNOWN BROKER"; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // The record's agent number alone is not enough to make an agent row.
             EXPECT_TRUE(b.rows("SELECT Name FROM COMAGENT").isEmpty());
             EXPECT_EQ(b.rows("SELECT AgentName FROM STOCK"), QStringList{""});
             EXPECT_EQ(b.rows("SELECT AgentName FROM CLIENT"), QStringList{""});
         }},
        {.name = "an existing client keeps a social security number of his own",
         .book = [](RegistrationBook &b) {
             b.client(1, "SSN='987-65-4321'");
             // The holding leads to client 1 by its account number, so the differing SSN of the
             // record is not used to find the owner.
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number) VALUES (1, 0, 1, '12345')");
         },
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.clients(), QStringList{"1|Public|John|Q|987-65-4321|"});
         }},
        {.name = "an existing client whose SSN holds the blank form gets the record's",
         .book = [](RegistrationBook &b) {
             b.client(1, "SSN='   -  -    '");
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number) VALUES (1, 0, 1, '12345')");
         },
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // The blank form counts as empty, so it is filled like an empty column. In the case
             // before, real digits were kept.
             EXPECT_EQ(b.clients(), QStringList{"1|Public|John|Q|123-45-6789|"});
         }},
        {.name = "an employer identifier fills TaxId in its ten characters",
         .records = {spec([](auto &s) { s.taxIdType = u'9'; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // Type 9 is treated like type 3: the digits 123456789 are written as 12-3456789, and
             // SSN stays empty.
             EXPECT_EQ(b.clients(), QStringList{"1001|Public|John|Q||12-3456789"});
             EXPECT_EQ(b.rows("SELECT TaxId FROM LCLIENT"), QStringList{"12-3456789"});
         }},
        {.name = "a second registration of a holding adds no note; another holding of the person adds one",
         .records = {spec(), spec(), spec([](auto &s) { s.fundCode = "0000002"; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // The number in the note is that of the holding. The first two records share holding
             // 1 and so one note; fund 0000002 becomes holding 2 and gets its own.
             EXPECT_EQ(b.notes(), (QStringList{"1001|0|Vyk Registration1", "1001|0|Vyk Registration2"}));
             EXPECT_EQ(b.stocks().size(), 2);
         }},
        {.name = "ROTH IRA is type 4, IRA ROLLOVER 3, SARSEP 8",
         .records = {spec([](auto &s) { s.registrationLines = {"JANE DOE ROTH IRA", "1 ELM ST"}; }),
                     spec([](auto &s) {
                         // Each record has its own account number, so each makes a holding, and
                         // the three IRA types can be read side by side.
                         s.accountNo = "00000000000000012346";
                         s.registrationLines = {"JANE DOE IRA ROLLOVER", "1 ELM ST"};
                     }),
                     spec([](auto &s) {
                         s.accountNo = "00000000000000012347";
                         s.registrationLines = {"JANE DOE SARSEP", "1 ELM ST"};
                     })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.rows("SELECT Number, IRAType FROM STOCK ORDER BY Number"),
                       (QStringList{"12345|4", "12346|3", "12347|8"}));
             EXPECT_EQ(b.clients().size(), 1) << "one owner by the same SSN";
         }},
        {.name = "a ZIP code of four digits and a blank writes no ZIP code",
         .records = {spec([](auto &s) { s.zipCode = "7500 "; })},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // Without a usable ZIP code no city or state is looked up, and the DALLAS TX of the
             // registration lines is not used in their place. PlusFour is still written.
             EXPECT_EQ(b.rows("SELECT ZipCode, City, State, PlusFour FROM CLIENT"), QStringList{"|||1234"});
         }},
        {.name = "a new client: its defaults, the ZIP code's place, its LCLIENT row and its note",
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             EXPECT_EQ(b.rows("SELECT ClientID, DependentID, LastName, FirstName, MI, SearchName, CustomerNo, Address1, "
                              "ZipCode, City, State, PlusFour, SSN, AgentNo, AgentName, NameMetaCode, EnableGroup, Tag, "
                              "PreferredPhoneName, ReportCompany, PrintAltAddress, Status, IsVykAcct, LastChanged "
                              "FROM CLIENT"),
                       QStringList{"1001|0|Public|John|Q|Public John Q|CUST000001|123 MAIN ST|75001|Addison|TX|"
                                   "1234|123-45-6789|000009876|AGENT SMITH|P142|0|Vyk,123|Home|0|0|A|1|"
                                   "2024-02-05 09:30:00"});
             // A new client's values are repeated in LCLIENT, including the city that was looked
             // up by ZIP code.
             EXPECT_EQ(b.rows("SELECT ClientID, DependentID, LastName, SearchName, SSN, Tag, City FROM LCLIENT"),
                       QStringList{"1001|0|Public|Public John Q|123-45-6789|Vyk,123|Addison"});
             // The account number stands without its leading zeros. The empty lines at the end
             // belong to the stored text, so the comparison includes them.
             EXPECT_EQ(b.value("SELECT NoteText FROM CNOTE"),
                       "Account #: 12345\nCUSIP : 123456789\nFund #: 0000001\n\nLine Code: 2\n"
                       "JOHN Q PUBLIC\n123 MAIN ST\nDALLAS TX 75001\n\n\n\n");
             EXPECT_EQ(b.rows("SELECT Name, AgentNo FROM COMAGENT"), QStringList{"AGENT SMITH|000009876"});
         }},
        {.name = "an annuity note names the account and the line code",
         .records = {spec()},
         .annuity = true,
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // Unlike the note of a fund holding, this one has no CUSIP line and no fund line.
             EXPECT_EQ(b.value("SELECT NoteText FROM CNOTE"),
                       "Account #: 12345\n\nLine Code: 2\nJOHN Q PUBLIC\n123 MAIN ST\nDALLAS TX 75001\n\n\n\n");
         }},
        {.name = "an existing client's typed values stay; the empty ones are filled",
         .book = [](RegistrationBook &b) {
             // MI, SearchName, State and ZipCode are left empty on purpose, next to typed values
             // that differ from the record's.
             b.exec("INSERT INTO CLIENT (ClientID, DependentID, LastName, FirstName, Address1, City, CustomerNo, Status) "
                    "VALUES (1, 0, 'Smithers', 'Bob', '1 Elm', 'Plano', 'OLD', 'I')");
             b.exec("INSERT INTO STOCK (ClientID, DependentID, SequenceNo, Number) VALUES (1, 0, 1, '12345')");
         },
         .records = {spec()},
         .check = [](RegistrationBook &b, const QList<ImportLogRow> &) {
             // City stays Plano although the ZIP code's place is Addison, while the empty State is
             // filled with TX. SearchName is built from the kept names and the new initial.
             // CustomerNo is the one typed value here that the record replaces: OLD becomes
             // CUST000001. The empty Tag stays empty, whereas a new client gets one.
             EXPECT_EQ(b.rows("SELECT LastName, FirstName, MI, SearchName, CustomerNo, Address1, ZipCode, City, State, "
                              "Status, Tag, IsVykAcct FROM CLIENT"),
                       QStringList{"Smithers|Bob|Q|Smithers Bob Q|CUST000001|1 Elm|75001|Plano|TX|I||1"});
             EXPECT_TRUE(b.rows("SELECT ClientID FROM LCLIENT").isEmpty()) << "the rebuild brings a found person's in line";
         }},
    });
}

// A record whose write fails leaves nothing of itself; the records around it are imported.
TEST(RegistrationImport, AFailedRecordInTheMiddleLeavesNothingAndTheOthersAreImported)
{
    // The trigger looks for words from a registration line. The note repeats those lines, so it
    // fires for the middle record and not for the others.
    RegistrationBook b;
    // The middle record's note cannot be written: by then its client, its holding and its agent
    // are already written, and must all go again.
    b.exec("CREATE TRIGGER FailNote BEFORE INSERT ON CNOTE WHEN NEW.NoteText LIKE '%FAIL ME%' "
           "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    const QList<ImportLogRow> log = b.import({
        spec([](auto &s) { s.taxId = "111111111"; }),
        spec([](auto &s) {
            // The middle record has its own identifier, account and agent, so anything it left
            // behind would show as a row of its own in the queries below.
            s.taxId = "222222222";
            s.accountNo = "00000000000000022222";
            s.registrationLines = {"FAIL ME", "2 OAK ST", "DALLAS TX"};
            s.agentName = "OTHER AGENT";
            s.agentNo = "000005555";
        }),
        spec([](auto &s) {
            s.taxId = "333333333";
            s.accountNo = "00000000000000033333";
        }),
    });

    ASSERT_EQ(errorMessages(log).size(), 1);
    // Row 0 of the log stands for the file, so the record's error is row 1. It names the holding
    // in the forms used in the tables: the account without leading zeros, the SSN with its
    // hyphens.
    const ImportLogRow error = log.value(1);
    EXPECT_EQ(error.number, "22222");
    EXPECT_EQ(error.cusip, "123456789");
    EXPECT_EQ(error.ssn, "222-22-2222");
    EXPECT_TRUE(error.errmsg.contains("disk I/O error")) << error.errmsg.toStdString();
    // Only record 2 is still without an ImportDate; the records before and after it were
    // committed.
    EXPECT_EQ(b.pending(), QStringList{"2"});

    // The third record's client is 1002, the number that the failed record had taken and given
    // back.
    EXPECT_EQ(b.rows("SELECT ClientID, SSN FROM CLIENT ORDER BY ClientID"), (QStringList{"1001|111-11-1111", "1002|333-33-3333"}));
    EXPECT_EQ(b.rows("SELECT ClientID, SSN FROM LCLIENT ORDER BY ClientID"), (QStringList{"1001|111-11-1111", "1002|333-33-3333"}));
    EXPECT_EQ(b.rows("SELECT ClientID, Number FROM STOCK ORDER BY ClientID"), (QStringList{"1001|12345", "1002|33333"}));
    EXPECT_EQ(b.notes(), (QStringList{"1001|0|Vyk Registration1", "1002|0|Vyk Registration1"}));
    EXPECT_EQ(b.rows("SELECT Name FROM COMAGENT"), QStringList{"AGENT SMITH"});
    EXPECT_EQ(b.value("SELECT LastClientID FROM CLIENTID"), "1002") << "the failed record's number went back";

    // Once the cause is gone the pending record imports on the next run of the file.
    b.exec("DROP TRIGGER FailNote");
    // Uses a new engine on the records that are still staged. import() would not do here, since it
    // stages a new file under another name.
    QuietHost host;
    ImportEngine engine(b.pelk, b.vyk, host, {});
    RegistrationImporter registrations(b.pelk);
    engine.setImporter(ftNewAcctActivity, [&](ImportEngine &e) { return registrations.ImportRegistration(e); });
    engine.ImportFiles({{b.lastFile, ftNewAcctActivity, QStringLiteral("0000001")}});
    // A run without errors leaves the log empty, without even a row for the file.
    EXPECT_TRUE(engine.IMPLOG.isEmpty());
    EXPECT_TRUE(b.pending().isEmpty());
    // The next number after 1002. The owner and agent undone before are now written in full.
    EXPECT_EQ(b.rows("SELECT ClientID, SSN FROM CLIENT WHERE ClientID = 1003"), QStringList{"1003|222-22-2222"});
    EXPECT_EQ(b.rows("SELECT Name FROM COMAGENT ORDER BY Name"), (QStringList{"AGENT SMITH", "OTHER AGENT"}));
}

// The rules of the registration text that the tables above do not reach.
TEST(RegistrationText, NameLinesPlansOwnersAndAgents)
{
    // The line is put into capitals, and everything from the trustee wording on is cut off.
    EXPECT_EQ(CleanNameLine("john q public ttee u/a dtd 1/1/90"), "JOHN Q PUBLIC");
    // A line with nothing but such filler words gives an empty name rather than a wrong one.
    EXPECT_EQ(CleanNameLine("  TR  OF THE  "), "");
    EXPECT_EQ(OwnerNameFromRegistration({"", "", "1 ELM"}, 3, "XX", "YY").LastName, "Doe")
        << "two empty lines above the address yield no name";

    struct PlanCase { QStringList lines; QString code; };
    for (const PlanCase &c : std::vector<PlanCase>{{{"JANE DOE JT WROS"}, "K"},
                                                   {{"JANE DOE ROTH IRA", "403B PLAN"}, "B"},
                                                   {{"jane doe roth ira"}, "0"},
                                                   {{"IRAQ STREET"}, "0"}}) {
        SCOPED_TRACE(c.lines.join(" / ").toStdString());
        EXPECT_EQ(IraTypeFromRegistration(c.lines), c.code);
    }
    // The line with FBO is preferred, though it is the last of the three and the first holds the
    // plain name.
    EXPECT_EQ(OwnerLineFromRegistration({"JANE DOE", "jane doe cust", "FBO JANE DOE"}), "FBO JANE DOE");

    // Builds a third line with nothing but the agent field, put at 112. Its first nine characters
    // are the agent number and the name follows directly.
    auto line3 = [](const QString &agent) { return ts::FundLine("   ").put(112, agent).text(); };
    EXPECT_EQ(AgentNameFromRegistration(line3("000009876DOE, JANE")), "JANE DOE");
    // The first nine characters, 0000098AB, are skipped even though they are not all digits. Of
    // the rest, " 7 SMITH", the stray digit is dropped as well.
    EXPECT_EQ(AgentNameFromRegistration(line3("0000098AB 7 SMITH")), "SMITH");
    EXPECT_EQ(AgentNameFromRegistration(line3("         JOHN SMITH")), "JOHN SMITH");
    // A field that ends after the number has no name, and the result is empty.
    EXPECT_EQ(AgentNameFromRegistration(line3("000001234")), "");
    // The number is the first nine characters with the blanks at the end removed; those in front
    // are kept.
    EXPECT_EQ(AgentNumberFromRegistration(line3("  0012   SMITH")), "  0012");
}
