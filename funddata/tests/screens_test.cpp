// Pictures of the import's windows for a person to look at (written only when PELK_SHOTS names a
// folder).

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "funddata/fmarchiveview.h"
#include "funddata/fmcoptupdate.h"
#include "funddata/fmcusipupd.h"
#include "funddata/fmglobalupdatecusipfund.h"
#include "funddata/fmstockfundcusipupdate.h"
#include "funddata/fmfundidedit.h"
#include "funddata/tests/vykfixture.h"
#include "testsupport/funddata/funddatabuilder.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/screenshot.h"

namespace {

using testsupport::shoot;

// Adds nothing to the base; it gives the test its own suite name, while ctx, dir and company()
// come from VykFixture.
class ImportScreens : public vyktest::VykFixture
{
};

TEST_F(ImportScreens, Pictures)
{
    // An unset variable and an empty one count alike. GTEST_SKIP returns from the test body, so on
    // a skipped run no database, table or window is made here.
    if (qEnvironmentVariable("PELK_SHOTS").isEmpty())
        GTEST_SKIP() << "PELK_SHOTS not set";
    using namespace funddata;
    ctx.dbPELK.create(dir.file("pelk.abs"), 4096);
    ctx.dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, "CUSIP"));
    dir.write("cusip.csv", "Alpha Funds,123,45,11111111A,EQUITY,0000001,Alpha Growth,PC1,MF,ALPGX\r\n"
                           "Beta Group,678,90,22222222B,BOND,0000003,Beta Income,PC2,MF,BETIX\r\n");

    TfmCusipUpd upd(ctx);
    shoot(upd, "cusip-update");

    company("12345", "Alpha Funds");
    company("67890", "Beta Group");
    auto *fundIds = new TfmFundIDEdit(ctx);
    shoot(*fundIds, "fundid-table");
    // The scanning state is staged by hand: bar, text and Cancel button are set directly on the
    // form, and no scan is started for the picture.
    fundIds->StatusBar->show();
    fundIds->StatusText->setText("Scanning 123 - 45...");
    fundIds->CancelBtn->show();
    shoot(*fundIds, "fundid-table-scanning");
    fundIds->close();

    for (const char *table : {"COMPANY", "PTYPE"})
        ctx.dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, table));
    // One row for each table, in place before the company-type form is constructed.
    ctx.dbPELK.execute("INSERT INTO COMPANY (Name) VALUES ('Alpha Funds'); INSERT INTO PTYPE (Name) VALUES ('Growth')");
    TfmCOPTUpdate copt(ctx);
    shoot(copt, "company-type-update");
    TfmGlobalUpdateCusipFund global(ctx);
    shoot(global, "cusip-global-update");
    TfmStockFundCusipUpdate assign(ctx);
    shoot(assign, "cusip-assignment");
    QDir().mkpath(dir.file("zip"));
    ctx.UserIni->writeString("VYK", "Zip", dir.file("zip"));
    testsupport::FundDataFileBuilder file;
    // One set of bytes goes into all three archives below, so they differ in name alone.
    file.group({}).records(testsupport::accountPositionLines({})).trailer();
    for (const char *name : {"1234503.A0001.ZIP", "1234503.A0002.ZIP", "VykA1234.ZIP"})
        testsupport::writeFundDataArchive(dir.file("zip"), name, file.bytes(), "pw");
    TfmVykMain manager(ctx);
    manager.OpenTables();
    TfmArchiveView archives(manager);
    archives.show();
    // Row 1 is the second entry, so the list must hold at least two archives by now. The row is
    // selected for the picture, and its text is then passed on as the name of the archive to open.
    archives.FileList->item(1)->setSelected(true);
    archives.ShowContents(archives.FileList->item(1)->text());
    shoot(archives, "archive-folder");

}

} // namespace
