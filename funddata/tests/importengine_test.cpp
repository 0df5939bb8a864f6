/*
 * Runs ImportEngine over fixture databases and checks what it leaves behind. A test tracks a file
 * in VYKTRAK, stages its lines in vykdata (or writes a price archive to disk) and hands the file's
 * key to the engine. It then reads back import dates, bad record counts, IMPLOG and what the host
 * was shown. Stub importers stand in for the real ones, so the subject is which records are
 * chosen, their order, what is rolled back and what is logged. Host, folders and databases are
 * shared by every engine made in one test, so a second engine starts from the state the first one
 * left.
 */
#include "funddata/importengine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "funddata/funddatafile.h"
#include "funddata/tests/vykfixture.h"
#include "platform/db/errors.h"
#include "shell/schema/catalogue.h"
#include "testsupport/funddata/funddatabuilder.h"

using namespace funddata;

namespace {

// A host without a window: answers as told and remembers what it was shown.
struct RecordingHost : ImportHost
{
    void showFileType(const QString &name) override { typeNames << name; }
    void showRecordsProcessed(qint64 count) override { shownCount = count; }
    // Zero means never cancel. Otherwise the answer depends on the last count shown, so a cancel
    // takes effect only after the engine has reported that many records.
    bool cancelRequested() override { return cancelAfter > 0 && shownCount >= cancelAfter; }
    bool confirmOverwrite() override
    {
        // Counted whatever the answer, so a test can tell "not asked" from "asked and told yes".
        ++overwriteAsked;
        return overwrite;
    }
    void showError(const QString &text) override { errors << text; }
    void showWarning(const QString &text) override { warnings << text; }

    QStringList typeNames, errors, warnings;
    qint64 shownCount = 0;
    qint64 cancelAfter = 0;
    bool overwrite = true;
    int overwriteAsked = 0;
};

// Adds to the base fixture a client database, a scripted importer and helpers that read the
// outcome from the tables rather than from the engine's own members.
class ImportEngineTest : public vyktest::VykFixture
{
protected:
    ImportEngineTest()
    {
        ctx.dbPELK.create(dir.file("pelk.abs"), 4096);
        // The two tables FindHolding is tested against. Both names must be in the ClientData
        // catalogue, because the lookup result is dereferenced at once.
        for (const char *table : {"STOCK", "VANNSA"})
            ctx.dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, QLatin1String(table)));
        // Exists only for these tests. It sits in the same database the engine is given, so
        // undoing a record takes its row away too.
        ctx.dbPELK.execute("CREATE TABLE WRITTEN (Seq INTEGER)");
        folders.zip = dir.file("zip");
        folders.work = dir.file("work");
        folders.zipPassword = "secret";
        QDir().mkpath(folders.zip);
    }

    // An importer that writes a row for each record it is given, then does what `outcome` says
    // for that record's sequence number (Imported when not listed); -1 throws a database error.
    RecordImporter writer(std::map<int, int> outcomes = {})
    {
        // The map is captured by copy because the importer outlives this call. The fixture is
        // captured by pointer, so an engine must not be used after its test ends.
        return [this, outcomes](ImportEngine &e) {
            // Noted in memory before the insert, so a rollback cannot remove it: seen lists the
            // records attempted, written() those whose work was kept.
            seen << e.SequenceNo;
            ctx.dbPELK.execute("INSERT INTO WRITTEN (Seq) VALUES (:S)", {{"S", e.SequenceNo}});
            const auto it = outcomes.find(e.SequenceNo);
            if (it == outcomes.end())
                return RecordOutcome::Imported;
            // Thrown after the insert, so that there is a row to undo.
            if (it->second == -1)
                throw db::Error("disk I/O error");
            // The importer adds the log row itself and then reports Logged. Record 4, for example,
            // is logged under the number ACCT4.
            if (it->second == int(RecordOutcome::Logged))
                e.LogImportError("ACCT" + QString::number(e.SequenceNo), "123456789", "Product Not Found", 0, 0, 0,
                                 {}, {}, "0000001");
            return RecordOutcome(it->second);
        };
    }

    // A null importer leaves the file type unregistered, which some tests need.
    std::unique_ptr<ImportEngine> engine(int fileType, RecordImporter importer)
    {
        auto e = std::make_unique<ImportEngine>(ctx.dbPELK, ctx.dbVYK, host, folders);
        e->BatchRecords = 2; // several batches even in small files
        if (importer)
            e->setImporter(fileType, std::move(importer));
        return e;
    }

    // The row must be tracked first, since the update would otherwise match nothing. It matches on
    // file name alone, so names have to be unique within a test.
    void trackWithHeader(const QString &file, int type, const QString &typeName, const QString &loaded = {})
    {
        track(file, type, "12345", "2024-02-01", loaded);
        testsupport::HeaderSpec h;
        h.typeName = typeName;
        dbVYK().execute("UPDATE VYKTRAK SET Header = :H WHERE FileName = :F", {{"H", testsupport::headerLine(h)}, {"F", file}});
    }
    // Stages the record, then replaces its Rec1, for tests where the text of the line decides what
    // happens.
    void stageLine(const QString &file, int type, int seq, const QString &rec1, const QString &imported = {})
    {
        stage(file, type, seq, imported);
        dbVYK().execute("UPDATE vykdata SET Rec1 = :L WHERE FileName = :F AND SequenceNo = :N",
                        {{"L", rec1}, {"F", file}, {"N", seq}});
    }
    // A record is pending while its ImportDate is null; nothing else marks it.
    QList<int> pending(const QString &file)
    {
        QList<int> out;
        db::Query q(dbVYK(), "SELECT SequenceNo FROM vykdata WHERE FileName = :F AND ImportDate IS NULL ORDER BY SequenceNo");
        q.setParam("F", file);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field("SequenceNo").asInteger();
        return out;
    }
    // Sorted by number, so this shows which rows survived but not the order they were written in;
    // use seen for that.
    QList<int> written()
    {
        QList<int> out;
        db::Query q(ctx.dbPELK, "SELECT Seq FROM WRITTEN ORDER BY Seq");
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field("Seq").asInteger();
        return out;
    }
    // A null DateLoaded comes back as an empty string, so empty means the file was not recorded as
    // loaded.
    QString loaded(const QString &file)
    {
        return dbVYK().scalar("SELECT DateLoaded FROM VYKTRAK WHERE FileName = :F", {{"F", file}}).toString();
    }
    // A null count also reads as 0.
    int badRecords(const QString &file)
    {
        return dbVYK().scalar("SELECT BadRecords FROM VYKTRAK WHERE FileName = :F", {{"F", file}}).toInt();
    }
    static TrackedFileKey key(const QString &file, int type) { return {file, type, "0000001"}; }

    RecordingHost host;
    ImportFolders folders;
    QList<int> seen;
};

TEST_F(ImportEngineTest, OnlyPendingRecordsAreImportedInSequenceOrderAndTheFileIsRecorded)
{
    trackWithHeader("A0001", ftAcctPosition, testsupport::kAcctPosition);
    // Staged out of order, with 2 and 4 already dated, so the expected 1, 3, 5 proves both the
    // sorting and the filter.
    for (int seq : {3, 1, 5, 2, 4})
        stage("A0001", ftAcctPosition, seq, seq == 2 || seq == 4 ? "2024-01-01" : QString());
    auto e = engine(ftAcctPosition, writer());
    e->ImportFiles({key("A0001", ftAcctPosition)});

    EXPECT_EQ(seen, (QList<int>{1, 3, 5}));
    EXPECT_TRUE(pending("A0001").isEmpty());
    EXPECT_FALSE(loaded("A0001").isEmpty());
    EXPECT_EQ(badRecords("A0001"), 0);
    EXPECT_TRUE(e->IMPLOG.isEmpty()) << "a file without errors leaves no file row";
    EXPECT_EQ(host.overwriteAsked, 0);
    EXPECT_EQ(host.typeNames, QStringList{"ACCT POSITION"});
    EXPECT_EQ(host.shownCount, 3);
    // The two expected dates differ by a day, so mixing them up would fail here.
    EXPECT_EQ(e->FileDate, QDate(2024, 1, 31));
    EXPECT_EQ(e->ProcessDate, QDate(2024, 2, 1));
}

TEST_F(ImportEngineTest, AFailedRecordRollsBackAloneStaysPendingAndCountsAsBadRecord)
{
    trackWithHeader("A0002", ftAcctPosition, testsupport::kAcctPosition);
    for (int seq = 1; seq <= 6; ++seq)
        stage("A0002", ftAcctPosition, seq);
    // Records taken two at a time pair up as 1-2, 3-4 and 5-6, each pair holding one good and one
    // failing record. A rollback of a whole batch would therefore lose 1, 3 or 6.
    auto e = engine(ftAcctPosition, writer({{2, -1}, {4, int(RecordOutcome::Logged)}, {5, int(RecordOutcome::Logged)}}));
    e->ImportFiles({key("A0002", ftAcctPosition)});

    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5, 6})) << "a record's failure never stops the file";
    // Records 4 and 5 are missing although their importer returned normally: a Logged outcome
    // undoes the writes just as an exception does.
    EXPECT_EQ(written(), (QList<int>{1, 3, 6}));
    EXPECT_EQ(pending("A0002"), (QList<int>{2, 4, 5}));
    EXPECT_EQ(badRecords("A0002"), 3);
    EXPECT_FALSE(loaded("A0002").isEmpty());
    EXPECT_TRUE(host.errors.isEmpty()) << "a record's database error is a log row, not a message";
    // One file row, then one row each for records 2, 4 and 5. The assert stops the test before the
    // indexing below could run past the end.
    ASSERT_EQ(e->IMPLOG.size(), 4);
    EXPECT_TRUE(e->IMPLOG[0].isFileRow());
    // The log keeps two trailing spaces, while the host is shown the same name without them.
    EXPECT_EQ(e->IMPLOG[0].number, "ACCT POSITION  ");
    EXPECT_EQ(e->IMPLOG[0].filename, "A0002");
    EXPECT_EQ(e->IMPLOG[0].sysid, "123");
    EXPECT_EQ(e->IMPLOG[0].mgmtcode, "45");
    EXPECT_EQ(e->IMPLOG[1].errmsg, "disk I/O error");
    EXPECT_EQ(e->IMPLOG[2].number, "ACCT4");
    EXPECT_EQ(e->IMPLOG[2].errmsg, "Product Not Found");
    EXPECT_EQ(e->IMPLOG[2].fundno, "0000001");
}

TEST_F(ImportEngineTest, CancelKeepsWhatWasImportedAndTheNextImportGoesOnWithoutAsking)
{
    trackWithHeader("A0003", ftAcctPosition, testsupport::kAcctPosition);
    trackWithHeader("A0004", ftAcctPosition, testsupport::kAcctPosition);
    for (int seq = 1; seq <= 7; ++seq)
        stage("A0003", ftAcctPosition, seq);
    stage("A0004", ftAcctPosition, 1);
    // Three of seven falls inside the second batch of two, so record 3 must be kept although its
    // batch is not full.
    host.cancelAfter = 3;
    auto first = engine(ftAcctPosition, writer());
    first->ImportFiles({key("A0003", ftAcctPosition), key("A0004", ftAcctPosition)});

    EXPECT_TRUE(first->Cancelled);
    EXPECT_EQ(written(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(pending("A0003"), (QList<int>{4, 5, 6, 7}));
    EXPECT_TRUE(loaded("A0003").isEmpty());
    EXPECT_EQ(pending("A0004"), QList<int>{1}) << "a cancel ends the run";

    // The host still holds the count 3 from the first run, so a limit left at 3 could cancel the
    // second run before it has done anything.
    host.cancelAfter = 0;
    seen.clear();
    auto second = engine(ftAcctPosition, writer());
    second->ImportFiles({key("A0003", ftAcctPosition)});
    EXPECT_EQ(host.overwriteAsked, 0);
    EXPECT_EQ(seen, (QList<int>{4, 5, 6, 7}));
    EXPECT_FALSE(loaded("A0003").isEmpty());
}

TEST_F(ImportEngineTest, OverwriteOfAnImportedFileRetriesOnlyThePendingRecords)
{
    trackWithHeader("A0005", ftAcctPosition, testsupport::kAcctPosition, "2024-02-02");
    // There is only one tracking row here, so no filter is needed. Starting from 1 shows that No
    // keeps the count and that Yes works it out afresh.
    dbVYK().execute("UPDATE VYKTRAK SET BadRecords = 1");
    stage("A0005", ftAcctPosition, 1, "2024-02-02");
    stage("A0005", ftAcctPosition, 2);

    host.overwrite = false;
    engine(ftAcctPosition, writer())->ImportFiles({key("A0005", ftAcctPosition)});
    EXPECT_EQ(host.overwriteAsked, 1);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(loaded("A0005"), "2024-02-02") << "No leaves the tracking row as it was";
    EXPECT_EQ(badRecords("A0005"), 1);

    host.overwrite = true;
    engine(ftAcctPosition, writer())->ImportFiles({key("A0005", ftAcctPosition)});
    // Record 1 keeps its import date and is not handed out again, even though the user agreed to
    // overwrite.
    EXPECT_EQ(seen, QList<int>{2});
    EXPECT_EQ(badRecords("A0005"), 0);
    EXPECT_TRUE(pending("A0005").isEmpty());
}

TEST_F(ImportEngineTest, RegistrationFilesHandOnlyRegistrationRecordsAndPassTheOthersBy)
{
    trackWithHeader("N0001", ftNewAcctActivity, testsupport::kNewAcctActivity);
    // The three records differ only in number and text, so the start of Rec1 is what must tell
    // them apart.
    stageLine("N0001", ftNewAcctActivity, 1, "NAA registration");
    stageLine("N0001", ftNewAcctActivity, 2, "XYZ something else");
    stageLine("N0001", ftNewAcctActivity, 3, "NFA registration");
    auto e = engine(ftNewAcctActivity, writer());
    e->ImportFiles({key("N0001", ftNewAcctActivity)});

    EXPECT_EQ(seen, (QList<int>{1, 3}));
    EXPECT_EQ(e->RecordCounter, 3) << "a record passed by counts as processed";
    EXPECT_EQ(pending("N0001"), QList<int>{2});
    // The file counts as loaded although record 2 is still pending; a pending record alone does
    // not hold a file back.
    EXPECT_FALSE(loaded("N0001").isEmpty());
}

TEST_F(ImportEngineTest, AnImporterThatStopsTheFileLeavesItUnrecordedAndTheRunGoesOn)
{
    trackWithHeader("D0001", ftDistribution, testsupport::kDistribution);
    trackWithHeader("D0002", ftDistribution, testsupport::kDistribution);
    for (int seq = 1; seq <= 3; ++seq)
        stage("D0001", ftDistribution, seq);
    // Number 9 avoids both the scripted stop at 2 and the numbers of D0001, so its row in WRITTEN
    // can only come from this file.
    stage("D0002", ftDistribution, 9);
    auto e = engine(ftDistribution, writer({{2, int(RecordOutcome::StopFile)}}));
    e->ImportFiles({key("D0001", ftDistribution), key("D0002", ftDistribution)});

    EXPECT_EQ(written(), (QList<int>{1, 9})) << "the stopping record's writes are undone";
    // Record 2 was undone and record 3 never reached, so both remain for a later import.
    EXPECT_EQ(pending("D0001"), (QList<int>{2, 3}));
    EXPECT_TRUE(loaded("D0001").isEmpty());
    EXPECT_FALSE(loaded("D0002").isEmpty());
    EXPECT_FALSE(e->Cancelled);
}

TEST_F(ImportEngineTest, AFileTypeWithoutItsImporterIsLoggedAndStaysPending)
{
    trackWithHeader("S0001", ftSecurity, testsupport::kSecurityFile);
    stage("S0001", ftSecurity, 1);
    auto e = engine(ftSecurity, nullptr);
    e->ImportFiles({key("S0001", ftSecurity)});

    EXPECT_EQ(pending("S0001"), QList<int>{1});
    EXPECT_TRUE(loaded("S0001").isEmpty());
    // The file row comes first, followed by the message.
    ASSERT_EQ(e->IMPLOG.size(), 2);
    EXPECT_EQ(e->IMPLOG[1].errmsg, kNoImporterMessage);
}

// Price records come from a text file inside a zip archive, not from vykdata, so these tests build
// the archive and collect the CUSIPs read from it.
class PriceImportTest : public ImportEngineTest
{
protected:
    QByteArray priceText(const QStringList &cusips, bool linesAfterTrailer)
    {
        testsupport::HeaderSpec h;
        h.typeName = testsupport::kPriceRefresher;
        testsupport::FundDataFileBuilder b;
        b.group(h);
        for (const QString &c : cusips) {
            testsupport::PriceSpec p;
            p.cusip = c;
            b.line(testsupport::priceLine(p));
        }
        b.trailer();
        // The extra line holds a default price. A reader that ran past the first trailer would add
        // a third CUSIP and fail the comparison.
        if (linesAfterTrailer)
            b.line(testsupport::priceLine({})).trailer();
        return b.bytes();
    }
    RecordImporter cusipReader()
    {
        // Parses with the engine's own Line1 and Annuity, so both must be set before the importer
        // is called.
        return [this](ImportEngine &e) {
            cusips << parsePrice(e.Line1, e.Annuity).cusip;
            return RecordOutcome::Imported;
        };
    }
    QStringList cusips;
};

TEST_F(PriceImportTest, ThePriceArchiveIsFoundUnderEachOfItsNamesAndItsTextReadUpToTheTrailer)
{
    struct Case
    {
        const char *name;
        QString archive;
    };
    const Case cases[] = {
        {"service name", "1234517.P0001.ZIP"},
        {"twelve-character name", "VykP0001.ZIP"},
        {"file identifier", "P0001.ZIP"},
        {"lower case", "p0001.zip"},
    };
    // Tracked once, outside the loop. The first case loads the file, so each of the other three
    // finds it loaded and asks: four cases, three questions.
    trackWithHeader("P0001", ftPriceRefresher, testsupport::kPriceRefresher);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cusips.clear();
        // Clears the previous case's archive, which could otherwise be found in place of the one
        // under test. The folder itself goes too, hence the mkpath.
        QDir(folders.zip).removeRecursively();
        QDir().mkpath(folders.zip);
        // The text inside takes the archive's name with the extension swapped, so VykP0001.ZIP
        // holds VykP0001.txt. The pattern ignores case to cover .ZIP and .zip, and replace works
        // on a copy because the case is const.
        testsupport::writeFundDataArchive(folders.zip, c.archive, priceText({"11111111A", "22222222B"}, true),
                                          folders.zipPassword, archive::Encryption::Traditional,
                                          QString(c.archive).replace(QRegularExpression("(?i)\\.zip$"), ".txt"));
        auto e = engine(ftPriceRefresher, cusipReader());
        e->ImportFiles({key("P0001", ftPriceRefresher)});
        EXPECT_EQ(cusips, (QStringList{"11111111A", "22222222B"})) << "the header is passed by, lines after RTR ignored";
        EXPECT_FALSE(loaded("P0001").isEmpty());
        EXPECT_TRUE(QDir(folders.work).entryList(QDir::Files).isEmpty()) << "the extracted text is deleted";
    }
    EXPECT_EQ(host.overwriteAsked, int(std::size(cases)) - 1) << "a price file is read again in full on Yes";
}

TEST_F(PriceImportTest, AMissingPriceArchiveIsLoggedAndTheRunGoesOn)
{
    trackWithHeader("P0002", ftPriceRefresher, testsupport::kPriceRefresher);
    trackWithHeader("A0010", ftAcctPosition, testsupport::kAcctPosition);
    stage("A0010", ftAcctPosition, 1);
    auto e = engine(ftPriceRefresher, cusipReader());
    e->setImporter(ftAcctPosition, writer());
    // The file without an archive goes first, so A0010 being loaded proves that the run continued.
    e->ImportFiles({key("P0002", ftPriceRefresher), key("A0010", ftAcctPosition)});

    EXPECT_TRUE(loaded("P0002").isEmpty());
    EXPECT_FALSE(loaded("A0010").isEmpty());
    ASSERT_EQ(e->IMPLOG.size(), 2);
    EXPECT_EQ(e->IMPLOG[1].errmsg, kNoPriceArchiveMessage);
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(ImportEngineTest, HoldingsAreFoundWhateverTheLetterCaseOfTheirCusip)
{
    // Stored with lower-case letters and looked up below in upper case.
    ctx.dbPELK.execute("INSERT INTO STOCK (Number, CUSIP, FundCode) VALUES ('ACC1', '12345abc9', '0000001')");
    ctx.dbPELK.execute("INSERT INTO VANNSA (Number, CUSIP, FundCode) VALUES ('VA1', '99999xyz9', '0000002')");
    trackWithHeader("A0020", ftAcctPosition, testsupport::kAcctPosition);
    // Same file type as A0020 but expected to use VANNSA, so the type alone cannot decide the
    // holding table.
    track("V0020", ftAcctPosition, "12345", "2024-02-01", {}, 0, "0000001", 1);
    // One engine takes all three files in turn, so the table must be chosen anew for each: STOCK,
    // VANNSA, then STOCK again. No importer is needed, as no records are staged.
    auto e = engine(ftAcctPosition, nullptr);

    e->ImportTrackedFile(key("A0020", ftAcctPosition));
    EXPECT_EQ(e->holdingTable(), "STOCK");
    EXPECT_TRUE(e->FindHolding("ACC1", "12345ABC9", "0000001"));
    // Same CUSIP and fund but another account: for a position file the account has to match too.
    EXPECT_FALSE(e->FindHolding("ACC2", "12345ABC9", "0000001"));

    e->ImportTrackedFile(key("V0020", ftAcctPosition));
    EXPECT_EQ(e->holdingTable(), "VANNSA");
    const auto sub = e->FindHolding("VA1", "99999XYZ9", "0000002");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->value("Number").toString(), "VA1");

    // A price finds the holdings of its fund whatever the account.
    trackWithHeader("P0020", ftPriceRefresher, testsupport::kPriceRefresher);
    // No archive exists for P0020, yet the lookups below must work, so the holding table has to be
    // set even when there is no price text to read.
    e->ImportTrackedFile(key("P0020", ftPriceRefresher));
    EXPECT_EQ(e->holdingTable(), "STOCK");
    const auto priced = e->FindHolding({}, "12345ABC9", "0000001");
    ASSERT_TRUE(priced);
    EXPECT_EQ(priced->value("Number").toString(), "ACC1");
}

} // namespace
