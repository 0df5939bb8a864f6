// Pictures of the import's windows for a person to look at (written only when PELK_SHOTS names a
// folder).

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "funddata/fmcusipupd.h"
#include "funddata/fmfundidedit.h"
#include "funddata/fmimporterrors.h"
#include "funddata/tests/vykfixture.h"
#include "shell/schema/catalogue.h"

namespace {

void shoot(QWidget &w, const QString &name)
{
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(qEnvironmentVariable("PELK_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class ImportScreens : public vyktest::VykFixture
{
};

TEST_F(ImportScreens, Pictures)
{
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
    fundIds->StatusBar->show();
    fundIds->StatusText->setText("Scanning 123 - 45...");
    fundIds->CancelBtn->show();
    shoot(*fundIds, "fundid-table-scanning");
    fundIds->close();

    ImportLogRow file;
    file.cid = -1;
    file.number = "ACCT POSITION  ";
    file.filename = "A0001";
    file.sysid = "123";
    file.mgmtcode = "45";
    file.processdate = QDate(2024, 2, 1);
    ImportLogRow error;
    error.number = "000123456789";
    error.cusip = "11111111A";
    error.fundno = "0000001";
    error.errmsg = "Product Not Found";
    TfmImportErrors errors({file, error, error});
    shoot(errors, "import-errors");
}

} // namespace
