/*
 * Exercises the staging of fund-data text files into the tables vykdata and VYKTRAK. Most tests
 * build a file in memory, pass it through the fixture's stage() into a scratch database, then read
 * the rows back with staged() and tracked() and compare them with the lines that went in. Later
 * tests start from a text on disk or from a zip archive and also check that the unpacked text is
 * gone afterwards. Rows, the log and the reports pile up within one test, so tests that stage
 * several files either clear the tables or give each file its own name. Refused rows are produced
 * with database triggers.
 */
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include "funddata/funddataarchive.h"
#include "funddata/staging.h"
#include "funddata/stagingsink.h"
#include "platform/archive/ziparchive.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "shell/schema/catalogue.h"
#include "testsupport/funddata/funddatabuilder.h"
#include "testsupport/support/tempdir.h"

using namespace funddata;
namespace ts = testsupport;

namespace {

struct StagedRow
{
    QString fileName;
    int fileType = 0;
    QString reqNo;
    int sequenceNo = 0;
    int statusId = 0;
    QString rec1;
    // A QVariant keeps a database NULL apart from an empty string. The difference matters: a file
    // type with fewer lines per record leaves NULL here, while a line missing from a truncated
    // file is expected as "".
    QVariant rec2, rec3; // null when the record has no such line
    QDate importDate;
};

struct TrackedRow
{
    QString fileName;
    int fileType = 0;
    QString reqNo;
    QString sysMgmtCode;
    QDate processDate;
    QTime processTime;
    int recordType = 0;
    // Starting at -1 keeps an unread count distinct from the 0 that staging is expected to write.
    int goodRecords = -1, badRecords = -1;
    QDate dateLoaded;
    QString header;
};

class StagingFixture : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture object, so a test starts with empty tables. The
    // database is a file in the test's own directory, which is what lets a second connection open
    // it by name in the concurrent-writer test.
    void SetUp() override
    {
        dbVYK.create(dir.file("vyk.abs"), 4096);
        for (const db::TableDef &t : schema::tables(schema::DatabaseId::FundData))
            dbVYK.createTable(t);
    }

    // Shorthand for tests that use the builder; malformed input goes straight to stageBytes(). The
    // options are taken by value, so a caller can reuse its own copy for another run.
    StagingResult stage(const ts::FundDataFileBuilder &file, const QString &fileName = "A0001",
                        StagingOptions options = archiveFolderStagingOptions())
    {
        return stageBytes(file.bytes(), fileName, std::move(options));
    }

    // Stages the bytes as one file and lets any exception through to the test. The log and report
    // hooks are replaced here whatever the caller set, while other hooks, such as showSequence and
    // cancelled, stay as given. The messages land in the fixture's lists, which are not cleared
    // between calls.
    StagingResult stageBytes(const QByteArray &bytes, const QString &fileName = "A0001",
                             StagingOptions options = archiveFolderStagingOptions())
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        options.log = [this](const QString &t) { logged << t; };
        options.report = [this](const QString &t) { reported << t; };
        FundDataDbSink sink(dbVYK);
        return stageText(&buffer, fileName, sink, options);
    }

    std::vector<StagedRow> staged()
    {
        // Tests index the result directly, so the order must be fixed. ReqNo is read as text, and
        // the request numbers the tests set have seven digits with leading zeros, so text order
        // and numeric order agree.
        db::Query q(dbVYK, "SELECT * FROM vykdata ORDER BY FileName, FileType, ReqNo, SequenceNo");
        q.open();
        std::vector<StagedRow> rows;
        for (q.first(); !q.eof(); q.next()) {
            StagedRow r;
            r.fileName = q.field("FileName").asString();
            r.fileType = q.field("FileType").asInteger();
            r.reqNo = q.field("ReqNo").asString();
            r.sequenceNo = q.field("SequenceNo").asInteger();
            r.statusId = q.field("StatusID").asInteger();
            r.rec1 = q.field("Rec1").asString();
            // NULL has to be tested before asString(), because a plain string would no longer show
            // whether the column was NULL or empty.
            r.rec2 = q.field("Rec2").isNull() ? QVariant() : QVariant(q.field("Rec2").asString());
            r.rec3 = q.field("Rec3").isNull() ? QVariant() : QVariant(q.field("Rec3").asString());
            r.importDate = q.field("ImportDate").asDate();
            rows.push_back(r);
        }
        return rows;
    }

    std::vector<TrackedRow> tracked()
    {
        // The same leading sort keys as in staged(), so the groups of one file come back by
        // request number and t[0], t[1] can be checked by position.
        db::Query q(dbVYK, "SELECT * FROM VYKTRAK ORDER BY FileName, FileType, ReqNo");
        q.open();
        std::vector<TrackedRow> rows;
        for (q.first(); !q.eof(); q.next()) {
            TrackedRow r;
            r.fileName = q.field("FileName").asString();
            r.fileType = q.field("FileType").asInteger();
            r.reqNo = q.field("ReqNo").asString();
            r.sysMgmtCode = q.field("SysMgmtCode").asString();
            r.processDate = q.field("ProcessDate").asDate();
            r.processTime = q.field("ProcessTime").asTime();
            r.recordType = q.field("RecordType").asInteger();
            r.goodRecords = q.field("GoodRecords").asInteger();
            r.badRecords = q.field("BadRecords").asInteger();
            r.dateLoaded = q.field("DateLoaded").asDate();
            r.header = q.field("Header").asString();
            rows.push_back(r);
        }
        return rows;
    }

    // Declared before the database, and so destroyed after it: C++ destroys members in reverse
    // order, and the database file lives in this directory.
    ts::TempDir dir;
    db::Database dbVYK{"dbVYK"};
    // Holds the current time at 09:30 on 15 March 2024. Tests that expect a fallback to now
    // compare with exactly these values, so changing them here means changing those expectations
    // too.
    os::FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0))};
    // Filled by the hooks that stageBytes() installs. Size checks on these lists count what the
    // whole test has produced so far, not just the last call.
    QStringList logged, reported;
};

// N numbered data lines: "L01", "L02", ... (no record code of any importer).
QStringList dataLines(int n, const QString &prefix = "L")
{
    QStringList lines;
    // Padding to two digits keeps the mark three characters long from L01 to L99, and the
    // comparisons with left(3) rely on that.
    for (int i = 1; i <= n; ++i)
        lines << ts::FundLine(prefix + QString::number(i).rightJustified(2, u'0')).text();
    return lines;
}

} // namespace

TEST_F(StagingFixture, EachFileTypeStagesItsLinesPerRecord)
{
    struct Case { const char *typeName; int type; int linesPerRecord; };
    // Type 7, the price file, is absent because it is not staged by line and has its own test. The
    // last rows show that the type name matches in lower case and with trailing blanks, and that
    // an unknown name gives type 0 with one line per record.
    const Case cases[] = {
        {ts::kAcctPosition, 1, 2},   {ts::kFinancialDirect, 2, 2}, {ts::kNewAcctActivity, 3, 3},
        {ts::kAcctMaster, 4, 3},     {ts::kDistribution, 5, 2},    {ts::kNonFinancialAct, 6, 3},
        {ts::kSecurityFile, 8, 1},   {"acct position  ", 1, 2},    {"nonfinancialact", 6, 3},
        {"NO SUCH TYPE   ", 0, 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typeName);
        // The tables are not cleared inside this loop, so each case gets its own file name, T0001,
        // T0002 and so on, and the rows are picked out by that name below.
        const QString fileName = QStringLiteral("T%1").arg(++n, 4, 10, QLatin1Char('0'));
        ts::FundDataFileBuilder file;
        // Six data lines divide evenly by 1, 2 and 3, so no case ends in a partial record. A type
        // with three lines per record gives 6 / 3 = 2 rows.
        file.group({.typeName = c.typeName, .reqNo = "0000042"}).records(dataLines(6)).trailer();
        const StagingResult result = stage(file, fileName);
        EXPECT_EQ(result.end, StagingResult::End::EndOfFile);
        EXPECT_EQ(result.records, 6 / c.linesPerRecord);

        std::vector<StagedRow> rows;
        for (const StagedRow &r : staged())
            if (r.fileName == fileName)
                rows.push_back(r);
        ASSERT_EQ(int(rows.size()), 6 / c.linesPerRecord);
        for (int i = 0; i < int(rows.size()); ++i) {
            SCOPED_TRACE(i);
            // Number of the first data line in record i. With three lines per record, i = 1 gives
            // 4, so that row must hold L04, L05 and L06.
            const int first = i * c.linesPerRecord + 1;
            EXPECT_EQ(rows[i].fileType, c.type);
            EXPECT_EQ(rows[i].reqNo, "0000042");
            EXPECT_EQ(rows[i].sequenceNo, i + 1);
            EXPECT_EQ(rows[i].statusId, 0);
            EXPECT_EQ(rows[i].rec1.left(3), QStringLiteral("L%1").arg(first, 2, 10, QLatin1Char('0')));
            if (c.linesPerRecord >= 2)
                EXPECT_EQ(rows[i].rec2.toString().left(3), QStringLiteral("L%1").arg(first + 1, 2, 10, QLatin1Char('0')));
            else
                EXPECT_TRUE(rows[i].rec2.isNull());
            if (c.linesPerRecord == 3)
                EXPECT_EQ(rows[i].rec3.toString().left(3), QStringLiteral("L%1").arg(first + 2, 2, 10, QLatin1Char('0')));
            else
                EXPECT_TRUE(rows[i].rec3.isNull());
        }
    }
    // One tracking row for each case: the request number is the same throughout, so the file names
    // are what keep the rows apart.
    EXPECT_EQ(tracked().size(), std::size(cases));
}

TEST_F(StagingFixture, RegistrationFileOfNineLinesGivesThreeRecordsOfThreeLines)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kNewAcctActivity});
    for (const char *account : {"1", "2", "3"})
        file.records(ts::registrationLines({.accountNo = QString(account).rightJustified(20, u'0')}));
    file.trailer();
    // A header, three accounts of three lines and a trailer make 11. The index arithmetic below
    // depends on this layout.
    ASSERT_EQ(file.lines().size(), 11);
    stage(file);
    const auto rows = staged();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].rec1, file.lines()[1 + 3 * i]);
        EXPECT_EQ(rows[i].rec2, file.lines()[2 + 3 * i]);
        EXPECT_EQ(rows[i].rec3, file.lines()[3 + 3 * i]);
        // The account number takes 20 characters from offset 38, counted from 0. Finding it there
        // shows that the text was not shifted and that the records kept the order of the file.
        EXPECT_EQ(rows[i].rec1.mid(38, 20), QString::number(i + 1).rightJustified(20, u'0'));
    }
}

TEST_F(StagingFixture, TwoGroupsGetTwoTrackingRowsAndTheirOwnSequenceNumbers)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kAcctPosition, .processDate = "20240102", .processTime = "081500",
                .reqNo = "0000001", .sysMgmtCode = "11122"})
        .records(ts::accountPositionLines({}))
        .records(ts::accountPositionLines({}))
        .trailer();
    // Differs from the first group in its date, time, request, code and annuity flag, so a value
    // carried over from the first header would show up in the second tracking row.
    file.group({.typeName = ts::kAcctPosition, .processDate = "20240103", .processTime = "235959",
                .reqNo = "0000002", .sysMgmtCode = "33344", .annuity = true})
        .records(ts::accountPositionLines({.shareDecimals = 6}))
        .trailer();
    const StagingResult result = stage(file, "B0001");
    EXPECT_EQ(result.groups, 2);
    EXPECT_EQ(result.records, 3);

    const auto t = tracked();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].reqNo, "0000001");
    EXPECT_EQ(t[0].sysMgmtCode, "11122");
    EXPECT_EQ(t[0].processDate, QDate(2024, 1, 2));
    EXPECT_EQ(t[0].processTime, QTime(8, 15, 0));
    EXPECT_EQ(t[0].recordType, 0);
    // The header line is expected in the tracking row unchanged, next to the fields taken out of
    // it.
    EXPECT_EQ(t[0].header, file.lines()[0]);
    EXPECT_EQ(t[1].reqNo, "0000002");
    EXPECT_EQ(t[1].sysMgmtCode, "33344");
    EXPECT_EQ(t[1].processTime, QTime(23, 59, 59));
    // The annuity flag of the header becomes record type 1; the first group, without it, has 0.
    EXPECT_EQ(t[1].recordType, 1);
    for (const TrackedRow &r : t) {
        EXPECT_EQ(r.fileName, "B0001");
        EXPECT_EQ(r.fileType, 1);
        // Staging imports nothing yet, so both counts are 0 and the load date is unset.
        EXPECT_EQ(r.goodRecords, 0);
        EXPECT_EQ(r.badRecords, 0);
        EXPECT_FALSE(r.dateLoaded.isValid());
    }

    const auto rows = staged();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].reqNo, "0000001");
    EXPECT_EQ(rows[0].sequenceNo, 1);
    EXPECT_EQ(rows[1].sequenceNo, 2);
    EXPECT_EQ(rows[2].reqNo, "0000002");
    // Numbering starts again at 1 in each group. A row is therefore identified by file name, type,
    // request number and sequence number together, not by the sequence number alone.
    EXPECT_EQ(rows[2].sequenceNo, 1);
}

TEST_F(StagingFixture, PriceFileIsTrackedButNeverStagedLineByLine)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kPriceRefresher, .reqNo = "7000009", .sysMgmtCode = "55566", .annuity = true})
        .line(ts::priceLine({}))
        .line(ts::priceLine({}))
        .trailer();
    const StagingResult result = stage(file, "P0001");
    // Price data has its own end state, which tells the caller that the file was recognised and
    // its lines were left unstaged.
    EXPECT_EQ(result.end, StagingResult::End::PriceData);
    EXPECT_TRUE(staged().empty());
    const auto t = tracked();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].fileType, 7);
    // Not the request number given above. The expected value has the digits of the management
    // code, 55566, between the 7 and the 9 of 7000009.
    EXPECT_EQ(t[0].reqNo, "7555669");
    EXPECT_EQ(t[0].sysMgmtCode, "55566");
    EXPECT_EQ(t[0].recordType, 1);
    // A price header has no process time: the current one is taken.
    EXPECT_EQ(t[0].processTime, QTime(9, 30, 0));
}

TEST_F(StagingFixture, DistributionHeaderStandsAloneAndItsDetailsTakeTwoLines)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kDistribution})
        .line(ts::distributionHeaderLine({}))
        .records(ts::distributionDetailLines({.amount = "1.00"}))
        .records(ts::distributionDetailLines({.amount = "2.00"}))
        .line(ts::distributionHeaderLine({.cusip = "999999999"}))
        .records(ts::distributionDetailLines({.amount = "3.00"}))
        .trailer();
    stage(file);
    const auto rows = staged();
    ASSERT_EQ(rows.size(), 5u);
    // Status 1 marks a distribution header, 0 a detail. The two headers and three details make
    // five rows, numbered in one sequence.
    const int status[] = {1, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].sequenceNo, i + 1);
        EXPECT_EQ(rows[i].statusId, status[i]);
        // A header must not draw the following line into its record, so its Rec2 stays NULL. If it
        // did, each later detail would be paired with the wrong line.
        EXPECT_EQ(rows[i].rec2.isNull(), status[i] == 1);
    }
    EXPECT_EQ(rows[0].rec1, file.lines()[1]);
    EXPECT_EQ(rows[1].rec1, file.lines()[2]);
    EXPECT_EQ(rows[1].rec2, file.lines()[3]);
    EXPECT_EQ(rows[3].rec1.mid(30, 9), "999999999");
}

TEST_F(StagingFixture, RestagingKeepsImportMarksAndResetsTheCounts)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kFinancialDirect, .reqNo = "0000005"});
    for (int i = 0; i < 3; ++i)
        file.records(ts::financialDirectiveLines({.amount = QString::number(100 + i)}));
    file.trailer();
    stage(file, "R0001");
    const auto before = staged();
    // Stands in for an import that has processed just the second record. The load date and the two
    // counts are set as well, so that the second staging has something to keep and something to
    // reset.
    dbVYK.execute("UPDATE vykdata SET ImportDate = '2024-03-01', ImportTime = '10:00:00' WHERE SequenceNo = 2");
    dbVYK.execute("UPDATE VYKTRAK SET DateLoaded = '2024-03-01', TimeLoaded = '10:00:00', GoodRecords = 7, "
                  "BadRecords = 4");

    // Moves the clock on, so that a date stamped anew by the second staging would differ from the
    // marks set above.
    clock.set(QDateTime(QDate(2024, 4, 1), QTime(12, 0)));
    stage(file, "R0001");
    const auto after = staged();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].rec1, before[i].rec1);
        EXPECT_EQ(after[i].rec2, before[i].rec2);
        // Index 1 is sequence number 2, the marked record. The others must still have no import
        // date.
        EXPECT_EQ(after[i].importDate, i == 1 ? QDate(2024, 3, 1) : QDate());
    }
    const auto t = tracked();
    ASSERT_EQ(t.size(), 1u);
    // The load date and time survive while both counts go back to 0, from 7 and 4.
    EXPECT_EQ(t[0].dateLoaded, QDate(2024, 3, 1));
    EXPECT_EQ(t[0].goodRecords, 0);
    EXPECT_EQ(t[0].badRecords, 0);
    EXPECT_EQ(dbVYK.scalar("SELECT TimeLoaded FROM VYKTRAK").toString(), "10:00:00");
}

TEST_F(StagingFixture, StopFlagAtPosition72EndsTheFileWithWhatCameBefore)
{
    for (const QChar flag : QStringLiteral("ABCE")) {
        SCOPED_TRACE(QString(flag).toStdString());
        // Each pass reuses the same file name and request numbers, so rows left from the previous
        // flag could make this pass succeed for the wrong reason.
        dbVYK.execute("DELETE FROM vykdata; DELETE FROM VYKTRAK");
        ts::FundDataFileBuilder file;
        file.group({.typeName = ts::kSecurityFile, .reqNo = "0000001"}).line(ts::securityLine({})).trailer();
        // The flag sits on the middle of three groups. This shows both that the flagged group
        // itself is left out, tracking row included, and that the good group after it is never
        // reached.
        file.group({.typeName = ts::kSecurityFile, .reqNo = "0000002", .stopFlag = flag})
            .line(ts::securityLine({}))
            .trailer();
        file.group({.typeName = ts::kSecurityFile, .reqNo = "0000003"}).line(ts::securityLine({})).trailer();
        const StagingResult result = stage(file);
        EXPECT_EQ(result.end, StagingResult::End::StopFlag);
        const auto t = tracked();
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].reqNo, "0000001");
        ASSERT_EQ(staged().size(), 1u);
        EXPECT_EQ(staged()[0].reqNo, "0000001");
    }
}

TEST_F(StagingFixture, TruncatedLastRecordIsStagedWithItsMissingLinesEmptyAndLogged)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kAcctMaster}).records(ts::registrationLines({}));
    const QStringList last = ts::registrationLines({.accountNo = "00000000000000099999"});
    // One of three lines is present, hence the "2 of its 3 lines missing" expected in the log. The
    // incomplete record still counts, which makes two records.
    file.line(last[0]); // the file ends after the first line of the second record
    const StagingResult result = stage(file);
    EXPECT_EQ(result.records, 2);
    const auto rows = staged();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].rec1, last[0]);
    EXPECT_EQ(rows[1].rec2, QString(""));
    EXPECT_EQ(rows[1].rec3, QString(""));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("2 of its 3 lines missing")) << logged[0].toStdString();
}

TEST_F(StagingFixture, MalformedLinesAreStagedAsTheyStandOrPassedOverWithANote)
{
    // A short header, a short data line, a long one, a blank one and one with a NUL byte.
    QByteArray bytes = "RHR   SECURITY FILE  2024\r\nSEC   123\r\n";
    bytes += QByteArray(200, 'X') + "\r\n   \r\n";
    // The length is given because a constructor without it would stop at the NUL. It counts SEC,
    // the NUL, BAD and the line end: 3 + 1 + 3 + 2 = 9.
    bytes += QByteArray("SEC\0BAD\r\n", 9);
    bytes += "RTR\r\n";
    const StagingResult result = stageBytes(bytes);
    EXPECT_EQ(result.end, StagingResult::End::EndOfFile);
    const auto t = tracked();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].fileType, 8);
    // The header ends before the request number, which therefore comes out empty. The file type is
    // still found from the name.
    EXPECT_EQ(t[0].reqNo, "");
    EXPECT_EQ(t[0].processDate, QDate(2024, 3, 15)) << "an invalid process date gives today";
    EXPECT_EQ(t[0].processTime, QTime(9, 30)) << "an invalid process time gives the current time";
    const auto rows = staged();
    // Four data lines give three rows, as the blank one is passed over. The line of 200 characters
    // is cut to 160, and the NUL byte becomes a blank.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rec1, "SEC   123");
    EXPECT_EQ(rows[1].rec1, QString(160, u'X'));
    EXPECT_EQ(rows[2].rec1, "SEC BAD");
    EXPECT_EQ(logged.size(), 2) << logged.join(" | ").toStdString();
}

TEST_F(StagingFixture, ProcessTimeIsReadAsEachCallerExpectsAndFallsBackToNow)
{
    struct Case { const char *name; StagingOptions options; QString digits, text; QTime expected; };
    // The two option sets read the time differently: the archive folder as six digits, the
    // download window as text with colons. A value in the other's form, or one that is no time,
    // such as 999999, gives the clock's 09:30.
    const Case cases[] = {
        {"digits", archiveFolderStagingOptions(), "142233", {}, QTime(14, 22, 33)},
        {"digits not a time", archiveFolderStagingOptions(), "999999", {}, QTime(9, 30)},
        {"text", downloadWindowStagingOptions(), {}, "14:22:33", QTime(14, 22, 33)},
        {"digits read as text", downloadWindowStagingOptions(), "142233", {}, QTime(9, 30)},
        {"text read as digits", archiveFolderStagingOptions(), {}, "14:22:33", QTime(9, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dbVYK.execute("DELETE FROM VYKTRAK");
        ts::FundDataFileBuilder file;
        // A group with no data lines still gets its tracking row, and that row is all this test
        // reads.
        file.group({.processTime = c.digits, .processTimeText = c.text}).trailer();
        stage(file, "A0001", c.options);
        ASSERT_EQ(tracked().size(), 1u);
        EXPECT_EQ(tracked()[0].processTime, c.expected);
    }
}

TEST_F(StagingFixture, RowErrorsEndTheFileOrArePassedOverAsEachCallerNeeds)
{
    // The engine refuses one row, as a full disk or a broken index would.
    dbVYK.execute("CREATE TRIGGER refuse_two BEFORE INSERT ON vykdata WHEN NEW.SequenceNo = 2 "
                  "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kSecurityFile}).records(dataLines(3)).trailer();

    // The archive folder shows the error and goes on.
    StagingResult result = stage(file, "A0001", archiveFolderStagingOptions());
    // One failed row out of three does not end the file here. The message must name the file, the
    // request and the record; its two ends are checked separately because the request number is
    // left to the builder.
    EXPECT_EQ(result.failedRows, 1);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith("A0001, request ")) << reported[0].toStdString();
    EXPECT_TRUE(reported[0].endsWith(", record 2: row refused")) << reported[0].toStdString();
    std::vector<int> seqs;
    for (const StagedRow &r : staged())
        seqs.push_back(r.sequenceNo);
    // The refused record keeps its number: the line after it is 3, not 2, so a gap in the sequence
    // shows where a row failed.
    EXPECT_EQ(seqs, (std::vector<int>{1, 3}));

    // The download window ends the file there; what came before stays.
    dbVYK.execute("DELETE FROM vykdata; DELETE FROM VYKTRAK");
    EXPECT_THROW(stage(file, "A0001", downloadWindowStagingOptions()), StagingError);
    ASSERT_EQ(staged().size(), 1u);
    EXPECT_EQ(staged()[0].sequenceNo, 1);
    EXPECT_EQ(tracked().size(), 1u);
}

// The tolerance is the reverse of that for data rows. A refused tracking row ends the file for the
// archive folder, whereas the download window reports it and goes on staging.
TEST_F(StagingFixture, TrackingRowErrorsEndTheFileOrAreReportedAsEachCallerNeeds)
{
    dbVYK.execute("CREATE TRIGGER refuse_group BEFORE INSERT ON VYKTRAK WHEN NEW.ReqNo = '0000002' "
                  "BEGIN SELECT RAISE(ABORT, 'group refused'); END");
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kSecurityFile, .reqNo = "0000001"}).records(dataLines(1)).trailer();
    file.group({.typeName = ts::kSecurityFile, .reqNo = "0000002"}).records(dataLines(2)).trailer();
    file.group({.typeName = ts::kSecurityFile, .reqNo = "0000003"}).records(dataLines(1)).trailer();

    try {
        stage(file, "A0001", archiveFolderStagingOptions());
        ADD_FAILURE() << "the refused group did not end the file";
    } catch (const StagingError &e) {
        EXPECT_STREQ(e.what(), "A0001, request 0000002: group refused");
    }
    EXPECT_EQ(tracked().size(), 1u);
    EXPECT_EQ(staged().size(), 1u);

    dbVYK.execute("DELETE FROM vykdata; DELETE FROM VYKTRAK");
    const StagingResult result = stage(file, "A0001", downloadWindowStagingOptions());
    // Comparing the whole list also shows that the first run reported nothing, since the list is
    // not cleared in between. There the error left as an exception.
    EXPECT_EQ(reported, QStringList{"A0001, request 0000002: group refused"});
    // The refused group is not counted, so three groups give 2. Its records are staged
    // nevertheless: 1 + 2 + 1 = 4 rows.
    EXPECT_EQ(result.groups, 2);
    EXPECT_EQ(tracked().size(), 2u);
    EXPECT_EQ(staged().size(), 4u) << "the refused group's records are staged all the same";
}

TEST_F(StagingFixture, CancelStopsAfterTheCurrentLineAndKeepsWhatWasStaged)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kSecurityFile}).records(dataLines(10)).trailer();
    StagingOptions options = archiveFolderStagingOptions();
    int shown = 0;
    options.showSequence = [&](int seq) { shown = seq; };
    // Turns true once sequence number 4 has been shown. Expecting exactly four rows pins down that
    // the current record is finished and the next one is not begun.
    options.cancelled = [&] { return shown >= 4; };
    const StagingResult result = stage(file, "A0001", options);
    EXPECT_EQ(result.end, StagingResult::End::Cancelled);
    EXPECT_EQ(staged().size(), 4u);
}

TEST_F(StagingFixture, AnotherUserCanWriteWhileALargeFileStages)
{
    ts::TempDir texts;
    QFile out(texts.file("big.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ts::writeGeneratedFile(&out, ts::kAcctPosition, 20000);
    // Closes the file before staging, so that buffered text is on disk when it is opened again by
    // name.
    out.close();

    db::Database other("other");
    other.open(dbVYK.fileName());
    // The insert runs on the stager's own thread, so staging cannot advance while it waits. If a
    // write transaction were open at that moment, the wait would run out and the insert would
    // fail.
    other.setBusyTimeout(200);
    bool wrote = false;
    QString failure;
    // Fires the first time the stager lets the user interface run.
    QTimer::singleShot(0, [&] {
        try {
            other.execute("INSERT INTO FTPLOG (FileName, NumDownloads) VALUES ('X', 1)");
            wrote = true;
        } catch (const db::Error &e) {
            // The exception is caught inside the callback because it must not pass through Qt's
            // event handling. The text is kept for the assertion. If the timer never fires, wrote
            // stays false and the text is empty.
            failure = e.message();
        }
    });
    FundDataDbSink sink(dbVYK);
    const StagingResult result = stageTextFile(texts.file("big.txt"), "G0001", sink, archiveFolderStagingOptions());
    EXPECT_EQ(result.records, 20000);
    EXPECT_TRUE(wrote) << failure.toStdString();
    // Counted through the second connection, so the rows must have been committed and not merely
    // be visible to the stager.
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM vykdata").toInt(), 20000);
}

TEST_F(StagingFixture, ArchiveTextMemberIsUnpackedStagedAndRemoved)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kAcctPosition}).records(ts::accountPositionLines({})).trailer();
    const QString name = ts::archiveName("12345", 3, "A0042");
    // The member's name in other letter case than the archive's.
    const QString zip = ts::writeFundDataArchive(dir.file("zip"), name.toLower(), file.bytes(), "Pässword",
                                                 archive::Encryption::Traditional, ts::textMemberName(name));
    QDir().mkpath(dir.file("work"));

    // A wrong password must fail without leaving a partly unpacked text behind, which the next
    // check confirms.
    EXPECT_THROW(extractFundDataText(zip, dir.file("work"), "wrong"), archive::ArchiveError);
    EXPECT_TRUE(QDir(dir.file("work")).isEmpty());

    {
        // The inner block matters: this object removes the file when it goes out of scope, before
        // the folder is checked for being empty. It gets the path only after extraction has
        // succeeded.
        RemoveFileOnExit remove;
        const QString text = extractFundDataText(zip, dir.file("work"), "Pässword");
        remove.set(text);
        EXPECT_EQ(QFileInfo(text).fileName(), textFileNameOfArchive(name.toLower()));
        FundDataDbSink sink(dbVYK);
        stageTextFile(text, fileIdentifierOfArchive(name.toLower(), ArchiveNameRule::ArchiveFolder), sink);
    }
    EXPECT_TRUE(QDir(dir.file("work")).isEmpty()) << "the unpacked text outlived its staging";
    ASSERT_EQ(staged().size(), 1u);
    // The identifier keeps the letter case of the archive name it was taken from, here lower case.
    EXPECT_EQ(staged()[0].fileName, "a0042");
}

TEST_F(StagingFixture, ArchiveErrorsNameTheArchiveAndTheMember)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kSecurityFile}).records(dataLines(1)).trailer();
    const QString name = ts::archiveName("12345", 3, "A0042");
    const QString member = ts::textMemberName(name);
    QDir().mkpath(dir.file("work"));
    QDir().mkpath(dir.file("zip"));
    const QString good = ts::writeFundDataArchive(dir.file("zip"), name, file.bytes(), "pw");
    QByteArray damaged = dir.read("zip/" + name);
    {
        // A byte in the middle of the packed text (between the member's local and central names).
        const qsizetype local = damaged.indexOf(member.toLatin1());
        // A zip file stores a member's name twice, in the local header before its data and in the
        // central directory after the data. The packed text therefore lies between the two places
        // found. A failed search gives -1 and is stopped by the assertion.
        const qsizetype central = damaged.indexOf(member.toLatin1(), local + 1);
        ASSERT_GT(central, local);
        // Halfway between the end of the first name and the start of the second. XOR with a
        // nonzero value is certain to change the byte, and the names stay intact, so the member
        // can still be found.
        damaged[(local + member.size() + central) / 2] ^= 0x55;
    }
    struct Case
    {
        const char *name;
        QString archive;
        QString password;
        // True where the archive opens and the fault concerns the member. If the archive cannot be
        // read at all, the message names just the archive, and the check below works in both
        // directions.
        bool namesMember;
    };
    const Case cases[] = {
        {"missing archive", dir.file("zip/gone/" + name), "pw", false},
        {"not a zip archive", dir.write("notzip/" + name, "just some text, not an archive"), "pw", false},
        {"wrong password", good, "wrong", true},
        {"damaged member", dir.write("damaged/" + name, damaged), "pw", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            extractFundDataText(c.archive, dir.file("work"), c.password);
            ADD_FAILURE() << "extracted";
        } catch (const archive::ArchiveError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The fund-data archive \"%1\"").arg(c.archive)))
                << e.message().toStdString();
            EXPECT_EQ(e.message().contains(member), c.namesMember) << e.message().toStdString();
        }
        EXPECT_TRUE(QDir(dir.file("work")).isEmpty());
    }
}

TEST_F(StagingFixture, ArchiveWithTwoMembersOfTheTextsNameIsRefused)
{
    const QString name = ts::archiveName("12345", 3, "A0042");
    const QString member = ts::textMemberName(name);
    QString other = member;
    // Changes the fifth character from the end to 1, or to 2 if it is 1 already. The names then
    // differ but have equal length, which the renaming below depends on.
    other[other.size() - 5] = other[other.size() - 5] == u'1' ? u'2' : u'1';
    struct Case
    {
        const char *name;
        QString second;   // the second member's name as written
        bool sameBytes;   // then renamed to the text's exact name inside the archive
    };
    const Case cases[] = {
        {"same name", other, true},
        {"same name in other letter case", member.toLower(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = dir.file(QStringLiteral("%1/%2").arg(QString::fromLatin1(c.name).replace(' ', '-'), name));
        QDir().mkpath(QFileInfo(zip).path());
        {
            archive::ZipWriter writer(zip);
            writer.addData(member, "the first");
            writer.addData(c.second, "the second");
            writer.close();
        }
        if (c.sameBytes) {
            // Closed at the end of this block, so the changed bytes are written out before the
            // archive is opened for extraction.
            QFile f(zip);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // Renames the second member in both its headers. As the names have equal length, no
            // offset or size stored in the zip changes.
            bytes.replace(other.toLatin1(), member.toLatin1());
            // Reading left the position at the end; without going back, the new bytes would be
            // appended.
            f.seek(0);
            f.write(bytes);
        }
        QDir().mkpath(dir.file("work"));
        try {
            extractFundDataText(zip, dir.file("work"), {});
            ADD_FAILURE() << "extracted";
        } catch (const archive::ArchiveError &e) {
            // The count includes a member whose name differs in letter case alone, and the message
            // gives the expected name, not the spelling found.
            EXPECT_EQ(e.message(), QStringLiteral("The fund-data archive \"%1\" holds 2 members named \"%2\" and is refused.")
                                       .arg(zip, member));
        }
        EXPECT_TRUE(QDir(dir.file("work")).isEmpty());
    }
}

TEST_F(StagingFixture, EachWindowsStagerKeepsItsOwnRulesAndRemovesTheText)
{
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kSecurityFile, .processTimeText = "14:22:33"}).records(dataLines(3)).trailer();
    using Stager = StagingResult (*)(const QString &, const QString &, StagingSink &, StagingOptions);
    struct Case
    {
        const char *name;
        Stager stager;
        // Counted from 0, both names expected of the download window start at character 8: B0042
        // in 1234503.B0042.ZIP and .ZIP in VykA1234.ZIP.
        QString archiveName, fileName;
        QTime processTime;
        // The cancel hook turns true after the first record. The archive folder obeys and stops at
        // 1, while the download window ignores it and stages all 3.
        qint64 recordsWhenCancelled;
    };
    // The archive folder reads the time as digits (here not a time: the current one is taken) and
    // stops when cancelled; the download window reads it as a text and cannot be cancelled.
    const Case cases[] = {
        {"archive folder, service name", StageArchiveFile, "1234503.B0042.ZIP", "B0042", QTime(9, 30), 1},
        {"archive folder, older name", StageArchiveFile, "VykA1234.ZIP", "A1234", QTime(9, 30), 1},
        {"download window, service name", StageDownloadedFile, "1234503.B0042.ZIP", "B0042", QTime(14, 22, 33), 3},
        {"download window, older name", StageDownloadedFile, "VykA1234.ZIP", ".ZIP", QTime(14, 22, 33), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dbVYK.execute("DELETE FROM vykdata; DELETE FROM VYKTRAK");
        // Written anew for each case, because the stager deletes the text it is given, also after
        // a cancelled run.
        const QString text = dir.write("work/" + textFileNameOfArchive(c.archiveName), file.bytes());
        StagingOptions options;
        int shown = 0;
        options.showSequence = [&](int seq) { shown = seq; };
        options.cancelled = [&] { return shown >= 1; };
        FundDataDbSink sink(dbVYK);
        const StagingResult result = c.stager(c.archiveName, text, sink, options);
        EXPECT_EQ(result.records, c.recordsWhenCancelled);
        // The sequence hook is called by both stagers, even by the one that does not heed the
        // cancel hook.
        EXPECT_EQ(shown, int(c.recordsWhenCancelled));
        EXPECT_FALSE(QFileInfo::exists(text)) << "the extracted text outlived its staging";
        ASSERT_EQ(tracked().size(), 1u);
        EXPECT_EQ(tracked()[0].fileName, c.fileName);
        EXPECT_EQ(tracked()[0].processTime, c.processTime);
    }
}

TEST_F(StagingFixture, ExtractedTextIsRemovedAlsoWhenItsStagingFails)
{
    dbVYK.execute("CREATE TRIGGER refuse_two BEFORE INSERT ON vykdata WHEN NEW.SequenceNo = 2 "
                  "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
    ts::FundDataFileBuilder file;
    file.group({.typeName = ts::kSecurityFile}).records(dataLines(3)).trailer();
    const QString name = ts::archiveName("12345", 18, "C0001");
    const QString text = dir.write("work/" + textFileNameOfArchive(name), file.bytes());
    FundDataDbSink sink(dbVYK);
    try {
        StageDownloadedFile(name, text, sink);
        ADD_FAILURE() << "the refused row did not end the file";
    } catch (const StagingError &e) {
        // The archive, the request and the record are named.
        const QString text = QString::fromUtf8(e.what());
        // The message starts with the full archive name, not the shorter identifier stored in the
        // rows. The text here is the message and hides the outer variable of that name, the file
        // path, which is checked after the handler.
        EXPECT_TRUE(text.startsWith(name + ", request ")) << e.what();
        EXPECT_TRUE(text.endsWith(", record 2: row refused")) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(text));
    ASSERT_EQ(staged().size(), 1u) << "what was staged before the error stays";

    // A text file that is not there: nothing is staged and the error says which file.
    try {
        StageArchiveFile(name, dir.file("work/missing.TXT"), sink);
        ADD_FAILURE() << "a missing text file was staged";
    } catch (const std::runtime_error &e) {
        // The handler takes the base class, so the test fixes what the message must contain and
        // not which exception type carries it.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("missing.TXT")) << e.what();
    }
}
