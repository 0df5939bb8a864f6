/*
 * Checks how a comma-separated fund list is read and brought into the CUSIP table, from the
 * splitting of one line up to the dialog that runs the import. The tests of line reading need no
 * database; the others write a small list to a file, import it into a fresh table and compare the
 * returned counts with the rows found there. A row is matched by CUSIP, whatever its case,
 * together with its fund code. The full import adds and updates, while the import for one company
 * only adds what is missing.
 */
#include "funddata/cusipfile.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "funddata/fmcusipupd.h"
#include "funddata/tests/vykfixture.h"
#include "shell/schema/catalogue.h"

using namespace funddata;

namespace {

// Quotes inside a quoted value are not doubled as in usual CSV. In "The "Best" Fund",X the quotes
// around Best are followed by a letter or a blank and stay in the text; the one before the comma
// closes the value.
TEST(CusipListValues, QuotesBlanksAndMissingValuesAreReadAsTheFileMeansThem)
{
    struct Case
    {
        const char *name;
        QString line;
        QStringList values;
    };
    // A comma at the end still opens a value, so "A,,C," gives four values, the last one empty.
    const Case cases[] = {
        {"plain", "A,B,C", {"A", "B", "C"}},
        {"blanks in front skipped, behind kept", "  A,\tB ,C", {"A", "B ", "C"}},
        {"quoted value holds a comma", "\"Smith, Jones & Co\",X", {"Smith, Jones & Co", "X"}},
        {"quote inside a quoted value", "\"The \"Best\" Fund\",X", {"The \"Best\" Fund", "X"}},
        {"quoted last value", "A,\"B\"", {"A", "B"}},
        {"blanks before a quote", "A,  \"B, C\",D", {"A", "B, C", "D"}},
        {"unclosed quote runs to the end", "A,\"B,C", {"A", "B,C"}},
        {"empty values", "A,,C,", {"A", "", "C", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitCusipListValues(c.line), c.values);
    }
}

TEST(CusipListValues, EachFieldIsCutToItsWidth)
{
    // Every value is longer than its field, so each one shows a cut, and the cut takes the end: 50
    // letters M become 45, and fund code 00000012 becomes 0000001.
    const CusipListLine l = parseCusipListLine(
        QString(50, 'M') + ",ABCD,XYZ,1234567890,TYPE-TOO-LONG,00000012," + QString(45, 'F') + "," + QString(40, 'P')
        + ",PTX,TICKER");
    EXPECT_EQ(l.mgmtName, QString(45, 'M'));
    EXPECT_EQ(l.sysId, "ABC");
    EXPECT_EQ(l.mgmtCode, "XY");
    EXPECT_EQ(l.cusip, "123456789");
    EXPECT_EQ(l.fundType, "TYPE-TOO-L");
    EXPECT_EQ(l.fundCode, "0000001");
    EXPECT_EQ(l.fundName, QString(40, 'F'));
    EXPECT_EQ(l.prodCode, QString(38, 'P'));
    EXPECT_EQ(l.prodType, "PT");
    EXPECT_EQ(l.ticker, "TICKE");
    // Put together from the parts after their cut: "ABC" and "XY", not "ABCD" and "XYZ".
    EXPECT_EQ(l.sysMgmtCode(), "ABCXY");
}

class CusipListImport : public vyktest::VykFixture
{
protected:
    CusipListImport()
    {
        ctx.dbPELK.create(dir.file("pelk.abs"), 4096);
        // Built from the program's own schema definition, so the import meets the real columns and
        // not a copy kept in the test.
        ctx.dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, "CUSIP"));
    }
    QString list(const QByteArray &text) { return dir.write("cusip.csv", text); }
    qint64 rows() { return ctx.dbPELK.scalar("SELECT COUNT(*) FROM CUSIP").toLongLong(); }
    QString value(const QString &column, const QString &cusip, const QString &fund)
    {
        // The column name goes into the SQL text because a bound parameter can stand only for a
        // value; the two keys are bound.
        return ctx.dbPELK
            .scalar(QString("SELECT %1 FROM CUSIP WHERE CUSIP = :C AND FundCode = :F").arg(column), {{"C", cusip}, {"F", fund}})
            .toString();
    }
};

// The first two lines share a CUSIP and differ in fund code, the third has a comma and inner
// quotes in quoted values, and the last two each lack one half of the key. Five lines therefore
// make three rows.
const QByteArray kList = "Alpha Funds,123,45,11111111A,EQUITY,0000001,Alpha Growth,PC1,MF,ALPGX\r\n"
                         "Alpha Funds,123,45,11111111A,EQUITY,0000002,Alpha Growth B,PC1,MF,ALPBX\r\n"
                         "\"Beta, Inc.\",678,90,22222222B,BOND,0000003,\"Beta \"Safe\" Income\",PC2,MF,BETIX\r\n"
                         "Gamma,111,22,33333333C,BOND,,No fund code,PC3,MF,GAMX\r\n"
                         "Gamma,111,22,,BOND,0000004,No CUSIP,PC3,MF,GAMX\r\n";

TEST_F(CusipListImport, NewRowsThenUpdatesAndASecondRunAddsNothing)
{
    const QString path = list(kList);
    CusipImportCounts first = importCusipList(ctx.dbPELK, path);
    EXPECT_EQ(first.added, 3) << "the same CUSIP with another fund code is a new row; empty keys are passed over";
    EXPECT_EQ(first.updated, 0);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(value("MgmtName", "22222222B", "0000003"), "Beta, Inc.");
    EXPECT_EQ(value("FundName", "22222222B", "0000003"), "Beta \"Safe\" Income");
    EXPECT_EQ(value("Type", "22222222B", "0000003"), "BOND");
    EXPECT_EQ(value("SysID", "11111111A", "0000001"), "123");
    EXPECT_EQ(value("MgmtCode", "11111111A", "0000001"), "45");
    EXPECT_EQ(value("ProdCode", "11111111A", "0000001"), "PC1");

    // Gives the second run something to correct: an outdated name under a CUSIP in lower case.
    // Were case to count, the run would add a fourth fund instead of updating this one.
    ctx.dbPELK.execute("UPDATE CUSIP SET FundName = 'old name', CUSIP = '11111111a' WHERE FundCode = '0000001'");
    ctx.dbPELK.execute("INSERT INTO CUSIP (CUSIP, FundCode, FundName) VALUES ('99999999Z', '0000009', 'Gone from the list')");
    CusipImportCounts second = importCusipList(ctx.dbPELK, path);
    EXPECT_EQ(second.added, 0);
    // Counts the rows matched, not those whose values changed: only the first fund differs from
    // the list, yet all three are reported.
    EXPECT_EQ(second.updated, 3);
    EXPECT_EQ(rows(), 4) << "a fund no longer listed stays";
    EXPECT_EQ(value("FundName", "11111111a", "0000001"), "Alpha Growth") << "the CUSIP matched whatever its case";
}

TEST_F(CusipListImport, ALineThatCannotBeWrittenIsSkippedAloneAndAStopKeepsTheLinesDone)
{
    // Another user's schema change is out of reach here; a row that the table refuses stands in.
    ctx.dbPELK.execute("CREATE UNIQUE INDEX OneName ON CUSIP (FundName)");
    const QString path = list("A,123,45,11111111A,T,0000001,Same name,P,MF,X\r\n"
                              "A,123,45,11111111B,T,0000002,Same name,P,MF,X\r\n"
                              "A,123,45,11111111C,T,0000003,Third,P,MF,X\r\n"
                              "A,123,45,11111111D,T,0000004,Fourth,P,MF,X\r\n");
    int lines = 0;
    CusipImportHooks hooks;
    hooks.afterLine = [&](const CusipImportCounts &) { return ++lines == 3; };
    const CusipImportCounts counts = importCusipList(ctx.dbPELK, path, hooks);
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_FALSE(counts.firstError.isEmpty());
    EXPECT_TRUE(counts.cancelled);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(value("FundName", "11111111C", "0000003"), "Third");
}

// Company 12345 is system 123 with management code 45, the two Alpha lines of the list. Fund
// 0000001 is already there in lower case, so only 0000002 is added.
TEST_F(CusipListImport, TheCompanysMissingFundsAreAddedAndItsOthersLeftAlone)
{
    const QString path = list(kList);
    ctx.dbPELK.execute("INSERT INTO CUSIP (CUSIP, FundCode, FundName) VALUES ('11111111a', '0000001', 'Kept as it is')");
    QStringList shown;
    EXPECT_EQ(importCompanyCusips(ctx.dbPELK, path, "12345",
                                  [&](const CusipListLine &l) {
                                      // Collects the funds handed to the callback, which must be
                                      // the added one alone and not the one already in the table.
                                      shown << l.cusip + " - " + l.fundCode;
                                      return false;
                                  }),
              1);
    EXPECT_EQ(shown, QStringList{"11111111A - 0000002"});
    EXPECT_EQ(value("FundName", "11111111a", "0000001"), "Kept as it is");
    EXPECT_EQ(rows(), 2) << "other companies are not touched";
    EXPECT_EQ(importCompanyCusips(ctx.dbPELK, path, "12345"), 0) << "a company whose funds are all there adds nothing";
}

TEST_F(CusipListImport, TheDialogLoadsTheListOfTheProgramFolderAndCounts)
{
    // Without a list no dialog is made: the caller gets null and the user a message.
    EXPECT_EQ(TfmCusipUpd::Open(ctx, nullptr, dir.file("missing.csv")), nullptr);
    EXPECT_TRUE(messages.lastText().contains("not found"));

    const QString path = list(kList);
    // Created without a parent, so no other widget deletes it and the pointer here owns it.
    std::unique_ptr<TfmCusipUpd> dialog(TfmCusipUpd::Open(ctx, nullptr, path));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "CUSIP Table Import/Update");
    EXPECT_EQ(dialog->NewCount->text(), "0");
    dialog->OKBtn->click();
    EXPECT_EQ(messages.lastText(), "Update Completed Successfully");
    EXPECT_EQ(dialog->NewCount->text(), "3");
    EXPECT_EQ(dialog->UpdatedCount->text(), "0");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The counts start afresh with each run: 0 new and 3 updated, not added to the 3 of the first
    // run.
    dialog->OKBtn->click();
    EXPECT_EQ(dialog->NewCount->text(), "0");
    EXPECT_EQ(dialog->UpdatedCount->text(), "3");
}

} // namespace
