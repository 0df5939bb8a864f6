/*
 * Follows a company list from cusip.csv through the fundid table to the client-data CUSIP table,
 * first by the plain functions and then by the window's buttons. The fixture gives each test an
 * empty CUSIP table and a four-fund list in the temporary folder that the window tests use as
 * Folder. A scan reduces the list to company lines, keeps them in fundid.csv and brings fundid up
 * to date. An import reads funds for the company selected in the window, so a search has to come
 * before it.
 */
#include "funddata/fundidtable.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include <gtest/gtest.h>

#include "funddata/fmfundidedit.h"
#include "funddata/tests/vykfixture.h"
#include "platform/db/table.h"
#include "shell/schema/catalogue.h"

using namespace funddata;

namespace {

// Alpha's funds stand in two groups, apart from each other.
const QByteArray kList = "Alpha Funds,123,45,11111111A,EQUITY,0000001,Alpha Growth,PC1,MF,ALPGX\r\n"
                         "Alpha Funds,123,45,11111111A,EQUITY,0000002,Alpha Growth B,PC1,MF,ALPBX\r\n"
                         "A Management Company With A Very Long Name,678,90,22222222B,BOND,0000003,Beta,PC2,MF,X\r\n"
                         "Alpha Funds Renamed,123,45,33333333C,BOND,0000004,Alpha Bond,PC3,MF,X\r\n";

class FundIdTest : public vyktest::VykFixture
{
protected:
    FundIdTest()
    {
        ctx.dbPELK.create(dir.file("pelk.abs"), 4096);
        // The import test counts rows in this table, so it must exist before the window opens. The
        // table name has to be in the catalogue, since the result is dereferenced unchecked.
        ctx.dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, "CUSIP"));
        listPath = dir.write("cusip.csv", kList);
    }
    QStringList companies()
    {
        QStringList out;
        db::Query q(dbVYK(), "SELECT SYSMGT, MGTNAME FROM fundid ORDER BY SYSMGT");
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field("SYSMGT").asString() + "=" + q.field("MGTNAME").asString();
        return out;
    }
    QByteArray fundIdFile()
    {
        QFile f(dir.file("fundid.csv"));
        // A file that cannot be opened reads as empty, so a missing fundid.csv and an empty one
        // look the same to the tests.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString listPath;
};

TEST_F(FundIdTest, ACompanySplitInTwoGroupsGetsTwoLinesAndOneRowWithItsNameCut)
{
    // This company is absent from the list and must outlive the update, which adds and renames but
    // deletes nothing here.
    company("99999", "Not in the list");
    const QStringList lines = scanFundCompanies(listPath);
    EXPECT_EQ(lines, (QStringList{"12345,Alpha Funds", "67890,A Management Company With A Very Long Name",
                                  "12345,Alpha Funds Renamed"}));
    QStringList shown;
    updateFundIdTable(dbVYK(), lines, [&](const QString &t) { shown << t; });
    EXPECT_EQ(shown, (QStringList{"Adding 12345,Alpha Funds", "Adding 67890,A Management Company With A Very Long Name",
                                  "Updating 12345,Alpha Funds Renamed"}));
    // Both 12345 lines reach one row and the later name wins; the long name is cut to 30
    // characters.
    EXPECT_EQ(companies(), (QStringList{"12345=Alpha Funds Renamed", "67890=A Management Company With A Ve",
                                        "99999=Not in the list"}));
}

TEST_F(FundIdTest, ScanWritesTheCompanyListAndTheSameListASecondTime)
{
    auto *window = new TfmFundIDEdit(ctx);
    window->Folder = dir.path();
    window->show();
    window->ScanBtn->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.lastText().toStdString();
    const QByteArray first = fundIdFile();
    EXPECT_EQ(first, "12345,Alpha Funds\r\n67890,A Management Company With A Very Long Name\r\n"
                     "12345,Alpha Funds Renamed\r\n");
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 2);
    EXPECT_FALSE(window->CancelBtn->isVisible());
    EXPECT_FALSE(window->StatusBar->isVisible());
    EXPECT_TRUE(window->ScanBtn->isEnabled());

    // Both companies are in the table by now, so two rows afterwards show that the second scan
    // updates them.
    window->ScanBtn->click();
    EXPECT_EQ(fundIdFile(), first);
    EXPECT_EQ(companies().size(), 2);
    window->close();
}

TEST_F(FundIdTest, ImportCopiesTheSelectedCompanysMissingFunds)
{
    company("12345", "Alpha Funds");
    company("67890", "Beta");
    auto *window = new TfmFundIDEdit(ctx);
    window->Folder = dir.path();
    window->show();
    window->SearchName->setText("Al");
    // Qt emits textEdited for typing but not for setText, so the signal is raised by hand.
    emit window->SearchName->textEdited("Al");
    ASSERT_EQ(window->DBfundid().field("SYSMGT").asString(), "12345");
    window->ImportBtn->click();
    // Three of the four funds carry 123 and 45; the fund of 678 stays out.
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT COUNT(*) FROM CUSIP").toInt(), 3);
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT COUNT(*) FROM CUSIP WHERE SysID = '678'").toInt(), 0);
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT MgmtName FROM CUSIP WHERE FundCode = '0000004'").toString(), "Alpha Funds Renamed");
    window->ImportBtn->click();
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT COUNT(*) FROM CUSIP").toInt(), 3) << "a second import adds nothing";
    window->close();
}

TEST_F(FundIdTest, AMissingCusipListIsReportedAndTheWindowRestored)
{
    QFile::remove(listPath);
    auto *window = new TfmFundIDEdit(ctx);
    window->Folder = dir.path();
    window->show();
    window->ScanBtn->click();
    EXPECT_TRUE(messages.lastText().contains("cusip.csv"));
    EXPECT_TRUE(window->CloseBtn->isEnabled());
    EXPECT_FALSE(window->CancelBtn->isVisible());
    EXPECT_TRUE(fundIdFile().isEmpty());
    window->close();
}

} // namespace
