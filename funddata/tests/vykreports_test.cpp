// The download manager's reports: the cells of each record type as a table of cases, and the
// scanning and record reports printed to PDF and read back page by page, as the user starts them
// from the manager.

#include <QFile>

#include "funddata/funddatafile.h"
#include "funddata/vykreports.h"
#include "platform/report/printjob.h"
#include "shell/schema/catalogue.h"
#include "testsupport/funddata/funddatabuilder.h"
#include "testsupport/pdfpages/pdfpages.h"

#include "funddata/tests/vykfixture.h"

using namespace funddata;
namespace ts = testsupport;

// Readable QStrings in failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The text of each page of a PDF file.
QStringList pdfPages(const QString &file)
{
    // A file that can't be opened gives an empty list, so the callers' checks on pages or texts
    // fail instead of reading stale content.
    QFile pdf(file);
    return pdf.open(QIODevice::ReadOnly) ? ts::pdfPageTexts(pdf.readAll()) : QStringList();
}

TEST(RecordReportCells, SignsSuffixesAndKindsByTheirCodes)
{
    // One amount with its direction code. The digits carry two implied decimals, so
    // 000000000012345 is 123.45. An empty optional means the code is unknown, while an empty text
    // means the code is known but the digits are blank.
    struct Amount
    {
        char direction;
        const char *digits;
        std::optional<QString> shown;
    } amounts[] = {
        {'S', "000000000012345", "-$123.45"},  {'A', "000000000012345", "$123.45"},
        {'N', "000000000012345", "T $123.45"}, {'X', "000000000012345", std::nullopt},
        {'A', "000000123456789", "$1,234,567.89"}, {'S', "               ", ""},
    };
    // The optional is compared as a whole, so no value and an empty text count as different
    // results.
    for (const Amount &a : amounts)
        EXPECT_EQ(DirectiveAmountText(QChar(a.direction), a.digits), a.shown) << a.direction << a.digits;

    // Several codes share a suffix, and the blank code counts with those that give (s).
    for (const auto &[type, suffix] : {std::pair{'0', " (0)"}, std::pair{'3', " (t)"}, std::pair{'4', " (t)"},
                                       std::pair{'7', " (t)"}, std::pair{'9', " (t)"}, std::pair{'1', " (s)"},
                                       std::pair{'5', " (s)"}, std::pair{' ', " (s)"}})
        EXPECT_EQ(TaxIdSuffix(QChar(type)), suffix) << type;

    EXPECT_EQ(DistributionTypeText('0'), "Dividend");
    EXPECT_EQ(DistributionTypeText('1'), "Short Term Capital Gain");
    EXPECT_EQ(DistributionTypeText('2'), "Long Term Capital Gain");
    EXPECT_EQ(DistributionTypeText('3'), "Stock Split");
    // A code outside 0 to 3 gives an empty text rather than a guess.
    EXPECT_EQ(DistributionTypeText('4'), "");

    // Types 1 to 7 must have a title and type 8 must have none; both are checked by comparing the
    // two conditions.
    for (int type = 1; type <= 8; ++type)
        EXPECT_EQ(RecordReportTitle(type).isEmpty(), type == 8) << type;
    EXPECT_EQ(RecordReportTitle(2), "Financial Directives");
    EXPECT_EQ(RecordReportTitleOfHeader(ts::headerLine({.typeName = ts::kSecurityFile})), "Security File");
    // A header name that isn't known becomes the title itself, with its padding trimmed.
    EXPECT_EQ(RecordReportTitleOfHeader(ts::headerLine({.typeName = "SOMETHING ELSE "})), "SOMETHING ELSE");
}

TEST(RecordReportCells, EachRecordTypeFillsItsColumns)
{
    const QStringList position = ts::accountPositionLines({.totalShares = "100.5", .unissuedShares = "2.25",
                                                           .price = "12.34", .balance = "1240.17", .repNo = "000000042",
                                                           .repName = "REP NAME", .fixedInterest = true});
    // Leading zeros go from the account and the representative number (000000042 becomes 42), but
    // the fund code keeps them. Shares and price take the number of decimals passed in, here 4,
    // while the balance keeps 2.
    EXPECT_EQ(PositionCells(position[0], position[1], 4),
              (QStringList{"12345", "123456789", "0000001", "100.5000", "2.2500", "$12.3400", "$1,240.17", "I",
                           "42-REP NAME"}));
    // A variable-annuity file writes its shares and prices with six decimals.
    const QStringList annuity = ts::accountPositionLines({.totalShares = "1.5", .price = "2.125", .shareDecimals = 6});
    // The decimals passed must match those the line was written with, since the line itself holds
    // only digits: 2.125 has to come back as $2.125000.
    const QStringList annuityCells = PositionCells(annuity[0], annuity[1], 6);
    EXPECT_EQ(annuityCells.at(3), "1.500000");
    EXPECT_EQ(annuityCells.at(5), "$2.125000");

    const QStringList directive =
        ts::financialDirectiveLines({.transactionCode = "RED", .batchNo = "0000042", .direction = u'S',
                                     .sharePrice = "10.25", .amount = "123.45", .shares = "12.0439",
                                     .pmCode = u'C', .checkNo = "0000000012345"});
    // The direction S puts the minus sign before the amount, and batch and check numbers lose
    // their leading zeros.
    EXPECT_EQ(DirectiveCells(directive[0], directive[1], 4),
              (QStringList{"RED", "12345", "123456789", "0000001", "42", "01/30/2024", "01/31/2024", "$10.2500",
                           "-$123.45", "12.0439", "C", "12345"}));
    const QStringList unknown = ts::financialDirectiveLines({.direction = u'Q'});
    EXPECT_EQ(DirectiveCells(unknown[0], unknown[1], 4).at(8), "") << "no sign known: the cell stays empty";

    const QStringList registration = ts::registrationLines({.taxId = "987654321", .taxIdType = u'3'});
    // Only the first of the registration lines is needed for these cells; the type code 3 adds (t)
    // to the tax number.
    EXPECT_EQ(RegistrationCells(registration[0]),
              (QStringList{"12345", "123456789", "0000001", "01/15/2020", "01/10/2024", "001", "048",
                           "987654321 (t)"}));

    const QString header = ts::distributionHeaderLine({.ratePerShare = "0.0123456789", .distributionType = u'0'});
    // The rate is shown with ten decimals but rounded to six: 0.0123456789 comes out as
    // 0.0123460000.
    EXPECT_EQ(DistributionHeaderCells(header),
              (QStringList{"Dividend", "123456789", "0000001", "01/15/2024", "01/20/2024", "01/20/2024", "0.0123460000",
                           "$10.2500"}));
    const QStringList detail = ts::distributionDetailLines({.printedField = "123456789", .shares = "1.2345",
                                                             .printedShares = "101.5", .amount = "12.65"});
    // The distribution type and dates belong to the header record, so a detail row has only the
    // account's own figures.
    EXPECT_EQ(DistributionDetailCells(detail[0]),
              (QStringList{"12345", "123456789", "0", "1.2345", "101.5000", "$12.65"}));
}

// Adds the client database to the shared fixture, with one fund and one owner that the reports can
// look up by key. Any other key in a test is therefore a miss, which the reports must print too.
class VykReportTest : public vyktest::VykFixture
{
protected:
    VykReportTest()
    {
        ctx.dbPELK.create(dir.file("pelk.abs"), 4096);
        for (const char *table : {"CLIENT", "DEPEND", "CUSIP"})
            ctx.dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, QLatin1String(table)));
        // The fund is found by CUSIP and fund code together, so rows in the tests use this same
        // pair when the name is to appear.
        ctx.dbPELK.execute("INSERT INTO CUSIP (CUSIP, FundCode, FundName) VALUES ('123456789', '0000001', "
                           "'ALPHA GROWTH FUND OF THE LONG NAME')");
        // Owner 7 is the id that the error rows pass as cid.
        ctx.dbPELK.execute("INSERT INTO CLIENT (ClientID, SearchName) VALUES (7, 'PUBLIC JOHN')");
    }
    // Options for tests that run a print job directly, without the manager; the file lands in the
    // test's own directory.
    report::PrintOptions pdf(const QString &name)
    {
        report::PrintOptions o;
        o.orientation = QPageLayout::Landscape;
        o.destination = report::Destination::File;
        o.fileFormat = report::FileFormat::Pdf;
        o.fileName = dir.file(name);
        o.showStatus = false;
        return o;
    }
    // A row that opens a new file in the report. The error rows after it belong to it until the
    // next such row, so the order of the list matters.
    static ImportLogRow fileRow(const QString &file, const QString &type, const QString &annuity = " ")
    {
        ImportLogRow row;
        // In cid, -1 marks a file row and -2 a note; error rows carry an owner id there, or 0 when
        // there is none.
        row.cid = -1;
        row.number = type;
        row.filename = file;
        row.sysid = "123";
        row.mgmtcode = "45";
        // A blank prints as Mutual Fund, V as Variable Annuity.
        row.filetype2 = annuity;
        row.ssdate = QDate(2024, 1, 31);
        row.processdate = QDate(2024, 2, 1);
        return row;
    }
    // An error under the last file row. When cid finds no owner, the report prints ssn and tin
    // instead, here 123456789-1.
    static ImportLogRow errorRow(const QString &account, const QString &cusip, int cid, const QString &message)
    {
        ImportLogRow row;
        row.number = account;
        row.cusip = cusip;
        row.fundno = "0000001";
        row.cid = cid;
        row.ssn = "123456789";
        row.tin = "1";
        row.errmsg = message;
        return row;
    }
};

TEST_F(VykReportTest, ScanningReportPrintsEachFileOnItsOwnPagesWithItsBlock)
{
    // The first file has an error with known fund and owner and one where both are missing; the
    // second is a variable annuity.
    QList<ImportLogRow> rows{fileRow("F0002", "ACCT MASTER POS"), errorRow("12345", "123456789", 7, "Account Not Found"),
                             errorRow("555", "999999999", 0, "CUSIP Missing"),
                             fileRow("F0001", "ACCT POSITION  ", "V"), errorRow("777", "123456789", 9, "No Owner")};
    ImportLogRow note;
    // A note has neither account nor fund; it is printed after the last file's errors and opens no
    // page of its own.
    note.cid = -2;
    note.errmsg = "Import cancelled by the user";
    rows << note;

    const report::PrintOptions o = pdf("scan.pdf");
    report::PrintJob job(o);
    const ReportLookups lookups = clientDataLookups(ctx.dbPELK);
    // The report date is passed in rather than read from the clock, so the heading can be compared
    // with a fixed text.
    ASSERT_EQ(job.run([&](report::Report &r) { PrintScanningReport(r, rows, lookups, QDate(2024, 2, 3)); }),
              report::JobResult::Done);
    const QStringList pages = pdfPages(o.fileName);
    // Two file rows give two pages, although each file would have room on one.
    ASSERT_EQ(pages.size(), 2);
    for (const QString &page : pages) {
        EXPECT_TRUE(page.contains("Vyk Scanning Report"));
        EXPECT_TRUE(page.contains("February 3, 2024"));
        EXPECT_TRUE(page.contains("CUSIP-Fund/Fund Name"));
    }
    const QString first = pages.at(0), second = pages.at(1);
    // The first file's block, its errors with the fund and owner names, and for a CUSIP missing
    // from the table and an owner that is nobody, "not found" and the tax identifier.
    for (const char *shown : {"Page 1", "SS Date: 01/31/2024", "Process Date: 02/01/2024", "SysID: 123", "F0002",
                              "Mutual Fund - ACCT MASTER POS", "123456789-0000001", "7-0", "ALPHA GROWTH FUND",
                              "PUBLIC JOHN", "999999999-0000001", "123456789-1"})
        EXPECT_TRUE(first.contains(shown)) << shown << "\n" << first.toStdString();
    // Two hits, one for the fund and one for the owner of account 555. The message Account Not
    // Found doesn't count, because the search is case-sensitive.
    EXPECT_EQ(first.count("not found"), 2) << first.toStdString();
    EXPECT_FALSE(first.contains("F0001"));
    for (const char *shown : {"Page 2", "Variable Annuity - ACCT POSITION", "No Owner", "Import cancelled by the user"})
        EXPECT_TRUE(second.contains(shown)) << shown << "\n" << second.toStdString();
}

TEST_F(VykReportTest, ALongRecordReportRepeatsItsHeadingsButNotTheFileBlock)
{
    const report::PrintOptions o = pdf("long.pdf");
    report::PrintJob job(o);
    // The header line gives the type and thus the title and the columns; here the builder's
    // defaults supply the dates.
    const RecordReportFile file{ts::headerLine({.typeName = ts::kAcctPosition}), "ALPHA FUNDS", "P0001"};
    int n = 0;
    // The report pulls its records one at a time until this returns false, so the whole set need
    // not be in memory.
    const auto next = [&](RecordLines &lines) {
        if (n == 120)
            return false;
        // Counts up before formatting, giving accounts 1 to 120, each padded with zeros to 20
        // digits.
        const QStringList l = ts::accountPositionLines({.accountNo = QString("%1").arg(++n, 20, 10, QChar('0'))});
        lines = {l.at(0), l.at(1), {}};
        return true;
    };
    ASSERT_EQ(job.run([&](report::Report &r) { PrintRecordReport(r, file, next, {}, QDate(2024, 2, 3)); }),
              report::JobResult::Done);
    const QStringList pages = pdfPages(o.fileName);
    // How many records fit on a page depends on the layout, so only a page break is asked for, not
    // an exact number.
    ASSERT_GE(pages.size(), 2);
    int accounts = 0;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pages.at(i).contains(QString("Page %1").arg(i + 1)));
        EXPECT_TRUE(pages.at(i).contains("Account Position Report"));
        EXPECT_TRUE(pages.at(i).contains("Total Shares"));
        // The block with the SS Date belongs to the first page alone, while title, headings and
        // page number are repeated.
        EXPECT_EQ(pages.at(i).contains("SS Date:"), i == 0);
        // The builder gives every record the same representative, so this text counts the records
        // on a page; the sum shows whether one was lost or doubled at a page break.
        accounts += int(pages.at(i).count("42-REP NAME"));
    }
    EXPECT_EQ(accounts, 120) << "every record printed once";
}

TEST_F(VykReportTest, RecordReportsOfEachTypeFromTheManager)
{
    // The code matches the one passed to track below, which lets the reports print the company
    // name.
    company("12345", "ALPHA FUNDS");
    auto manager = std::make_unique<TfmVykMain>(ctx);
    ASSERT_TRUE(manager->OpenTables());
    // Takes the pending filter out of play; the tests here are about the printing.
    manager->PendingOnly->setChecked(false);
    manager->ReportOutput.showSetupDialog = false;
    manager->ReportOutput.showStatus = false;
    manager->ReportOutput.destination = report::Destination::File;
    manager->ReportOutput.fileFormat = report::FileFormat::Pdf;

    // A record type with its staged records and the texts its report must and must not contain.
    // Each record is a list of up to three lines, and the first entry of `shown` is the full
    // title, used again to check the report's options.
    struct Case
    {
        QString file;
        const char *typeName;
        QList<QStringList> records;
        QStringList shown;
        QStringList notShown;
    };
    const QStringList registration = ts::registrationLines({.taxIdType = u'0'});
    // A record with a foreign record code in the same file; its account 99999 must not reach the
    // printed page.
    const QStringList otherCode = ts::registrationLines({.recordCode = "XYZ", .accountNo = "00000000000000099999"});
    const QStringList directive = ts::financialDirectiveLines({.direction = u'S', .amount = "123.45"});
    // A distribution file starts with a header record, and the details after it follow from it, so
    // it has to be staged first.
    const QString distHeader = ts::distributionHeaderLine({.distributionType = u'2'});
    const QStringList detail = ts::distributionDetailLines({.accountNo = "00000000000000054321", .amount = "12.65"});
    // The price refresher has no records and still prints its title and headings. The security
    // file prints its title and file name but not the contents of its record.
    const Case cases[] = {
        {"P0001", ts::kAcctPosition, {ts::accountPositionLines({})},
         {"Account Position Report", "Total Shares", "Rep #-Name", "100.5000", "$12.3400", "42-REP NAME", "ALPHA FUNDS",
          "Mutual Fund", "SS Date: 01/31/2024"}, {}},
        {"D0001", ts::kFinancialDirect, {directive},
         {"Financial Directives Report", "Conf.Date", "-$123.45", "01/30/2024"}, {}},
        {"R0001", ts::kAcctMaster, {registration, otherCode},
         {"Account Master Position Report", "JOHN Q PUBLIC", "JANE PUBLIC JT TEN", "ALPHA GROWTH FUND OF THE LONG NAME",
          "9876-AGENT SMITH", "DALLAS TX 75001", "123456789 (0)", "SSN/TIN"},
         {"99999"}},
        {"V0001", ts::kDistribution, {{distHeader}, detail},
         {"Distribution Report", "Long Term Capital Gain", "Shares Reinvested", "54321", "$12.65", "Reinvest Date"}, {}},
        {"Q0001", ts::kPriceRefresher, {}, {"Price Refresher Report", "NAV/Share", "D.D.R."}, {}},
        {"S0001", ts::kSecurityFile, {{ts::securityLine({})}}, {"Security File Report", "S0001"}, {"CUSIP", "GROWTH FUND A"}},
    };
    int typeNo = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ++typeNo;
        const QString header = ts::headerLine({.typeName = c.typeName});
        // Leaves a single file in the tables for each case, so the row the button works on is not
        // in doubt, and the updates below need no file name.
        dbVYK().execute("DELETE FROM VYKTRAK; DELETE FROM vykdata");
        track(c.file, TypeOfHeaderName(c.typeName), "12345", "2024-02-01");
        // The report reads its type and dates from the header, which track doesn't fill.
        dbVYK().execute("UPDATE VYKTRAK SET Header = :H", {{"H", header}});
        int seq = 0;
        for (const QStringList &lines : c.records) {
            stage(c.file, TypeOfHeaderName(c.typeName), ++seq);
            // value() gives an empty text for a line the record doesn't have, so records of one or
            // two lines can use the same statement as those of three.
            dbVYK().execute("UPDATE vykdata SET Rec1 = :A, Rec2 = :B, Rec3 = :C WHERE SequenceNo = :N",
                            {{"A", lines.value(0)}, {"B", lines.value(1)}, {"C", lines.value(2)}, {"N", seq}});
        }
        // The rows were changed behind the manager's back; without this its list would still show
        // the previous case's file.
        manager->BuildImportLogQuery();
        manager->ReportOutput.fileName = dir.file(c.file + ".pdf");
        messages.clear();
        manager->ReportsBtn->click();
        // A message would mean the report was refused; its texts are put into the failure output.
        EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
        ASSERT_TRUE(manager->lastReport());
        // The title in the options lacks the word Report, which the printed heading adds.
        EXPECT_EQ(manager->lastReport()->options().title + " Report", c.shown.first());
        // Joined with a form feed, so a text may stand on any page but can't match across a page
        // break.
        const QString text = pdfPages(manager->ReportOutput.fileName).join("\f");
        for (const QString &expected : c.shown)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString &absent : c.notShown)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
    }
    manager->close();
}

TEST_F(VykReportTest, ARunWithErrorsPrintsTheScanningReport)
{
    auto manager = std::make_unique<TfmVykMain>(ctx);
    ASSERT_TRUE(manager->OpenTables());
    manager->ReportOutput.showSetupDialog = false;
    manager->ReportOutput.showStatus = false;
    manager->ReportOutput.destination = report::Destination::File;
    manager->ReportOutput.fileName = dir.file("run.pdf");
    // Hands over the rows directly, as an import run would collect them, so no staged records are
    // needed.
    manager->PrintScanningReport({fileRow("F0009", "ACCT POSITION  "), errorRow("1", "123456789", 7, "Broken")});
    ASSERT_TRUE(manager->lastReport());
    EXPECT_EQ(manager->lastReport()->options().title, "Vyk Scanning Report");
    // The test doesn't set the orientation; the manager has to choose landscape for this report.
    EXPECT_EQ(manager->lastReport()->options().orientation, QPageLayout::Landscape);
    const QStringList pages = pdfPages(dir.file("run.pdf"));
    // One file row with one error fits on a single page.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains("Broken"));
    manager->close();
}

} // namespace
