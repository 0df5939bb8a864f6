// The download manager as the user works it: the list of tracked files under its filters and
// orders, Delete, Clear Import Date/Time, the received-file log and the small windows it opens.

#include <QAction>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "funddata/fmdownloadstatus.h"
#include "funddata/fmcusipupd.h"
#include "funddata/fmftplogedit.h"
#include "funddata/fmfundidedit.h"
#include "funddata/holdingwrites.h"
#include "funddata/importengine.h"
#include "funddata/registrationimport.h"
#include "funddata/fmvykdataview.h"
#include "funddata/trackedfiles.h"
#include "platform/os/clock.h"
#include "shell/schema/catalogue.h"
#include "platform/ui/datacontrols.h"
#include "testsupport/funddata/funddatabuilder.h"
#include "testsupport/pdfpages/pdfpages.h"
#include "testsupport/support/modal.h"

#include "funddata/tests/vykfixture.h"

using namespace funddata;

namespace {

constexpr int FileNameColumn = TfmVykMain::FileNameColumn;
constexpr int CompanyColumn = TfmVykMain::CompanyColumn;

// Works on five files that differ in type, company, process date, import state and errors, so that
// a filter or an order changes the list in a way that can be told from the others.
class VykMainTest : public vyktest::VykFixture
{
protected:
    void SetUp() override
    {
        // The rows go in before the window is made, because its company list and its grid are
        // filled from them.
        company("11122", "Alpha Funds");
        company("33344", "Beta Group");
        //     file     type  company   process      imported      errors
        track("F0001", 1, "11122", "2024-02-03");
        track("F0002", 4, "33344", "2024-02-01");
        // The one file already imported; the pending filter is judged by it.
        track("F0003", 2, "11122", "2024-02-02", "2024-02-05");
        track("F0004", 7, "99999", "2024-02-04", {}, 3); // no company in FUNDID
        track("F0005", 0, "33344", "2024-01-30");          // a header name not in the list
        window = std::make_unique<TfmVykMain>(ctx);
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // window without tables.
        ASSERT_TRUE(window->OpenTables());
        window->BuildImportLogQuery();
    }

    // Reads the grid as it stands and does not rebuild the query, so a test also sees whether an
    // action refreshed the list by itself.
    QStringList files() const { return column(window->DBGrid1, FileNameColumn); }

    // Declared in the derived class, so the window is destroyed before the context, registry and
    // messages of the base it works with.
    std::unique_ptr<TfmVykMain> window;
};

TEST_F(VykMainTest, GridShowsTheTrackedFilesWithTheirNamesAndCompaniesUnderTheirTitles)
{
    // The box is checked at the start, which would hide F0003. No query is rebuilt here: the
    // toggle itself has to refresh the list.
    window->PendingOnly->setChecked(false);
    QStringList titles;
    // The model has columns the user doesn't see; only the visible ones are compared, in model
    // order.
    for (int c = 0; c < window->DBGrid1->model()->columnCount(); ++c)
        if (!window->DBGrid1->isColumnHidden(c))
            titles << window->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"Process Date", "File Type", "Data Type", "File Name", "Mgmt. Company",
                                   "Import Date", "Import Time", "# Errors"}));
    EXPECT_EQ(files(), QStringList({"F0001", "F0002", "F0003", "F0004", "F0005"}));
    // The type names keep their fixed width of 15 characters, hence the two trailing blanks after
    // ACCT POSITION. Type 0 of F0005 shows as Error.
    EXPECT_EQ(column(window->DBGrid1, 1),
              QStringList({"ACCT POSITION  ", "ACCT MASTER POS", "FINANCIALDIRECT", "PRICE REFRESHER", "Error"}));
    EXPECT_EQ(column(window->DBGrid1, 2), QStringList({"MF", "MF", "MF", "MF", "MF"}));
    // The code 99999 of F0004 has no company, yet the file stays in the list with an empty cell.
    EXPECT_EQ(column(window->DBGrid1, CompanyColumn), QStringList({"Alpha Funds", "Beta Group", "Alpha Funds", "", "Beta Group"}));
    // The first entry stands for no filter, followed by the two companies; the unmatched code
    // 99999 adds no entry.
    EXPECT_EQ(window->Company->count(), 3);
    EXPECT_EQ(window->Company->itemText(0), "<All>");
    EXPECT_EQ(window->Company->itemText(1), "Alpha Funds");
}

TEST_F(VykMainTest, FiltersAndOrdersGiveTheExpectedFiles)
{
    // One setting of all the controls and the list it must give. A field left out takes its
    // default, so a case names only what it is about; pendingOnly starts true and has to be
    // switched off to see F0003.
    struct Case
    {
        const char *name = "";
        bool pendingOnly = true;
        bool hideErrors = false;
        QString company = {};
        // Typed as the user types them, month first, while the tables hold year-first dates.
        QString from = {}, thru = {};
        int order = 0;
        // Type codes from 1 to 8, not positions in the list.
        QList<int> uncheckedTypes = {};
        QStringList expected = {};
    };
    // Worked example for order 5: F0004 comes first with its empty company, then Alpha Funds by
    // date (F0003 on February 2, F0001 on February 3), then Beta Group (F0005 on January 30, F0002
    // on February 1). Orders 2 and 3 give the same list because the types 0, 1, 2, 4 and 7 all
    // differ, so the first key already decides. In order 6 the files without an import date come
    // before F0003.
    const Case cases[] = {
        {.name = "pending only hides the imported file", .expected = {"F0001", "F0002", "F0004", "F0005"}},
        {.name = "all files", .pendingOnly = false, .expected = {"F0001", "F0002", "F0003", "F0004", "F0005"}},
        {.name = "one company; the file without a company goes", .pendingOnly = false, .company = "Alpha Funds",
         .expected = {"F0001", "F0003"}},
        {.name = "only From set: no date condition", .pendingOnly = false, .from = "2/2/2024",
         .expected = {"F0001", "F0002", "F0003", "F0004", "F0005"}},
        {.name = "both dates, ends included", .pendingOnly = false, .from = "2/1/2024", .thru = "2/3/2024",
         .expected = {"F0001", "F0002", "F0003"}},
        {.name = "files with errors hidden", .hideErrors = true, .expected = {"F0001", "F0002", "F0005"}},
        {.name = "Process Date, File Type", .pendingOnly = false, .order = 1,
         .expected = {"F0005", "F0002", "F0003", "F0001", "F0004"}},
        {.name = "FileType, Company, Process Date", .pendingOnly = false, .order = 2,
         .expected = {"F0005", "F0001", "F0003", "F0002", "F0004"}},
        {.name = "File Type, Process Date, Company", .pendingOnly = false, .order = 3,
         .expected = {"F0005", "F0001", "F0003", "F0002", "F0004"}},
        {.name = "Company, FileType, Process Date", .pendingOnly = false, .order = 4,
         .expected = {"F0004", "F0001", "F0003", "F0005", "F0002"}},
        {.name = "Company, Process Date", .pendingOnly = false, .order = 5,
         .expected = {"F0004", "F0003", "F0001", "F0005", "F0002"}},
        {.name = "Import Date, Import Time", .pendingOnly = false, .order = 6,
         .expected = {"F0001", "F0002", "F0004", "F0005", "F0003"}},
        {.name = "Account Master unchecked; unknown types always show", .pendingOnly = false, .uncheckedTypes = {4},
         .expected = {"F0001", "F0003", "F0004", "F0005"}},
        {.name = "every type unchecked leaves the unknown type", .pendingOnly = false,
         .uncheckedTypes = {1, 2, 3, 4, 5, 6, 7, 8}, .expected = {"F0005"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The window is shared by the cases, so every control is set again on each pass; otherwise
        // a choice of the previous case would leak into the next.
        window->PendingOnly->setChecked(c.pendingOnly);
        window->HideErrors->setChecked(c.hideErrors);
        window->Company->setCurrentIndex(c.company.isEmpty() ? 0 : window->Company->findText(c.company));
        window->DateFrom->setText(c.from);
        window->DateThru->setText(c.thru);
        window->SortBy->setCurrentIndex(c.order);
        // Item i stands for type i + 1: unchecking type 4 clears item 3. Type 0 has no item, which
        // is why F0005 can't be filtered out this way.
        for (int i = 0; i < window->FileTypes->count(); ++i)
            window->FileTypes->item(i)->setCheckState(c.uncheckedTypes.contains(i + 1) ? Qt::Unchecked : Qt::Checked);
        // Rebuilt once after the last control is set, so the list compared reflects the whole case
        // and not a state halfway through.
        window->BuildImportLogQuery();
        EXPECT_EQ(files(), c.expected);
    }
}

TEST_F(VykMainTest, ChoicesComeBackWhenTheWindowIsOpenedAgain)
{
    window->PendingOnly->setChecked(false);
    window->HideErrors->setChecked(true);
    // Item 3 is type 4, the account master.
    window->FileTypes->item(3)->setCheckState(Qt::Unchecked);
    window->close();
    // The new window is constructed before the assignment destroys the old one, so the choices
    // must have been stored by the time close() returned; a destructor would store them too late.
    // Both windows share ctx, which is where the choices can pass from one to the other.
    window = std::make_unique<TfmVykMain>(ctx);
    EXPECT_FALSE(window->PendingOnly->isChecked());
    EXPECT_TRUE(window->HideErrors->isChecked());
    EXPECT_EQ(window->checkedFileTypes(), QList<bool>({true, true, true, false, true, true, true, true}));
}

TEST_F(VykMainTest, ClearImportDateMakesAnImportedFilePendingAgain)
{
    // The staged records carry the same import date as the tracked file, so the test sees both
    // tables being cleared.
    stage("F0003", 2, 1, "2024-02-05");
    stage("F0003", 2, 2, "2024-02-05");
    // Gives the file an error count, since track left it at 0 and a reset could not be seen.
    dbVYK().execute("UPDATE VYKTRAK SET BadRecords = 2 WHERE FileName = 'F0003'");
    ASSERT_FALSE(files().contains("F0003"));

    // Nothing selected: the user is told how to select.
    window->ClearImportDate1->trigger();
    EXPECT_EQ(messages.lastText(), "User Control + Left Click To Select Files To Clear");

    // The imported file has to be listed before it can be selected, and its row is looked up only
    // after the list has changed.
    window->PendingOnly->setChecked(false);
    selectRows(window->DBGrid1, {int(files().indexOf("F0003"))});
    window->ClearImportDate1->trigger();
    window->PendingOnly->setChecked(true);
    EXPECT_TRUE(files().contains("F0003"));
    // Both staged records are pending again, with date and time cleared together.
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'F0003' AND ImportDate IS NULL AND ImportTime IS NULL"), 2);
    EXPECT_EQ(count("SELECT BadRecords FROM VYKTRAK WHERE FileName = 'F0003'"), 0);
    // Five is the whole table: four files were never imported, and F0003 has now joined them.
    EXPECT_EQ(count("SELECT count(*) FROM VYKTRAK WHERE DateLoaded IS NULL AND TimeLoaded IS NULL"), 5);
}

TEST_F(VykMainTest, DeleteRemovesOnlyTheChosenFilesDataOnYes)
{
    stage("F0001", 1, 1);
    stage("F0001", 1, 2);
    stage("F0002", 4, 1);
    // A log entry for a file about to be deleted, to show that the log outlives it.
    logReceivedFile(dbVYK(), "F0001");

    window->DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "User Control + Left Click To Select Files To Delete");

    // With pending files only, the rows are F0001, F0002, F0004 and F0005, so row 0 is F0001.
    selectRows(window->DBGrid1, {0});
    // Either answer other than Yes must leave the records alone. The answer is queued before the
    // click, because the question is asked during it.
    for (ui::MsgButton answer : {ui::MsgButton::No, ui::MsgButton::Cancel}) {
        messages.answerNext(answer);
        window->DeleteBtn->click();
        EXPECT_EQ(messages.lastText(), "Delete Selected!\r\rAre You Sure?");
        EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'F0001'"), 2);
    }
    // Two rows apart: reading their keys must not move the selection off the second.
    selectRows(window->DBGrid1, {0, 2});
    // Rows 0 and 2 are F0001 and F0004. F0002 lies between them and must survive with its staged
    // record.
    messages.answerNext(ui::MsgButton::Yes);
    window->DeleteBtn->click();
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'F0001'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM VYKTRAK WHERE FileName IN ('F0001', 'F0004')"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'F0002'"), 1);
    // The received-file log is a history of downloads and keeps its row for F0001.
    EXPECT_EQ(count("SELECT count(*) FROM FTPLOG WHERE FileName = 'F0001'"), 1);
    EXPECT_EQ(files(), QStringList({"F0002", "F0005"}));
}

TEST_F(VykMainTest, ReceivedFileLogCountsDownloadsOfOneKey)
{
    // Fixes the time the log writes, so the second download can be told from the first by its
    // stamp.
    os::FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 30, 5)));
    window->LogReceivedFile("A0042");
    clock.set(QDateTime(QDate(2024, 3, 2), QTime(14, 0, 0)));
    window->LogReceivedFile("A0042");
    // Receiving the same file again is not worth a message to the user.
    EXPECT_EQ(messages.count(), 0);
    // The file name is the key: the second call updates the row, raising the count to 2 and
    // replacing the stamp with March 2, 14:00.
    EXPECT_EQ(count("SELECT count(*) FROM FTPLOG"), 1);
    EXPECT_EQ(count("SELECT NumDownloads FROM FTPLOG WHERE FileName = 'A0042'"), 2);
    EXPECT_EQ(count("SELECT Unpacked FROM FTPLOG WHERE FileName = 'A0042'"), 1);
    EXPECT_EQ(count("SELECT Replaced FROM FTPLOG WHERE FileName = 'A0042'"), 0);
    EXPECT_EQ(dbVYK().scalar("SELECT ReceiveDate || ' ' || ReceiveTime FROM FTPLOG WHERE FileName = 'A0042'").toString(),
              "2024-03-02 14:00:00");

    // Marking a file the log doesn't know creates its row, counted as one download.
    markReceivedFileUnpacked(dbVYK(), "B0001");
    EXPECT_EQ(count("SELECT NumDownloads FROM FTPLOG WHERE FileName = 'B0001'"), 1);
    // Logging had already set the flag, so it is cleared first; otherwise the next call would
    // prove nothing.
    dbVYK().execute("UPDATE FTPLOG SET Unpacked = 0 WHERE FileName = 'A0042'");
    markReceivedFileUnpacked(dbVYK(), "A0042");
    EXPECT_EQ(count("SELECT Unpacked FROM FTPLOG WHERE FileName = 'A0042'"), 1);
    // Marking a known file changes the flag but is not counted as another download.
    EXPECT_EQ(count("SELECT NumDownloads FROM FTPLOG WHERE FileName = 'A0042'"), 2);

    // The viewer lists the log.
    TfmFTPLogEdit viewer(ctx);
    EXPECT_EQ(viewer.windowTitle(), "FTP Log Viewer");
    EXPECT_EQ(column(viewer.DBGrid1, 0), QStringList({"A0042", "B0001"}));
    // Column 5 shows the counts built up above: two downloads of A0042 and the single one of
    // B0001.
    EXPECT_EQ(column(viewer.DBGrid1, 5), QStringList({"2", "1"}));
    EXPECT_EQ(viewer.DBGrid1->model()->headerData(5, Qt::Horizontal).toString(), "Download Count");
}

TEST_F(VykMainTest, ImportRunsTheChosenFilesAndShowsWhatFailed)
{
    // With no row selected the button only explains how to select; nothing is imported.
    window->ImportBtn->click();
    EXPECT_EQ(messages.lastText(), "Use Control + Left Click To Select Files To Import");

    // The account master F0002 holds a registration and one without an account number; the
    // account position of F0001 names an account nobody holds. Both files report their errors.
    ctx.dbPELK.create(dir.file("pelk.abs"), 4096);
    // The import writes to the client database, so its tables and the seed rows for ids have to
    // exist before the click.
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
        ctx.dbPELK.createTable(t);
    ctx.dbPELK.execute(schema::clientIdSeedSql());
    // Sequence 1 has a usable account, sequence 2 only zeros. One file thus holds a record that
    // succeeds and one that fails.
    for (const auto &[seq, account] : {std::pair{1, "00000000000000012345"}, std::pair{2, "00000000000000000000"}}) {
        stage("F0002", 4, seq);
        // The builder's three lines replace the placeholder that stage put into Rec1 and fill Rec2
        // and Rec3.
        const QStringList lines = testsupport::registrationLines({.accountNo = account});
        dbVYK().execute("UPDATE vykdata SET Rec1 = :A, Rec2 = :B, Rec3 = :C WHERE FileName = 'F0002' AND SequenceNo = :N",
                        {{"A", lines[0]}, {"B", lines[1]}, {"C", lines[2]}, {"N", seq}});
    }
    const QStringList position = testsupport::accountPositionLines({.accountNo = "00000000000000099999"});
    stage("F0001", 1, 1);
    dbVYK().execute("UPDATE vykdata SET Rec1 = :A, Rec2 = :B WHERE FileName = 'F0001'",
                    {{"A", position[0]}, {"B", position[1]}});
    dbVYK().execute("UPDATE VYKTRAK SET Header = :H WHERE FileName = 'F0001'", {{"H", testsupport::headerLine({})}});
    const QStringList before = files();
    // F0001 is listed above F0002, but they are selected the other way round, to tell the order of
    // choosing from the order of the grid.
    const int f1 = int(before.indexOf("F0001")), f2 = int(before.indexOf("F0002"));
    selectRows(window->DBGrid1, {f2, f1});
    // The errors of the run are printed: each file on its own page, headed by its block.
    window->ReportOutput.showSetupDialog = false;
    // With the dialogs off and a file as destination, the report needs no user and can be read as
    // soon as the click returns.
    window->ReportOutput.showStatus = false;
    window->ReportOutput.destination = report::Destination::File;
    window->ReportOutput.fileName = dir.file("errors.pdf");
    window->ImportBtn->click();
    QFile pdf(dir.file("errors.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QStringList pages = testsupport::pdfPageTexts(pdf.readAll());
    // One page per file with errors; the checks below rely on the first page belonging to the file
    // chosen first.
    ASSERT_EQ(pages.size(), 2);
    const QString first = pages.at(0), second = pages.at(1);
    EXPECT_TRUE(first.contains("F0002")) << "files are imported in the order chosen";
    EXPECT_TRUE(first.contains(kNoAccountNumberMessage));
    EXPECT_TRUE(second.contains("F0001"));
    EXPECT_TRUE(second.contains("Mutual Fund - ACCT POSITION"));
    EXPECT_TRUE(second.contains(kProductNotFoundMessage));
    // The window must take input again once the run is over.
    EXPECT_TRUE(window->isEnabled());

    EXPECT_EQ(ctx.dbPELK.scalar("SELECT LastName || ' ' || SSN FROM CLIENT").toString(), "Public 123-45-6789");
    // The account is stored without its leading zeros: 00000000000000012345 becomes 12345.
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT Number FROM STOCK").toString(), "12345");
    // Of the two records only the failed one stays pending, so a later run can take it up again;
    // the file's error count agrees with it.
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'F0002' AND ImportDate IS NULL"), 1);
    EXPECT_EQ(count("SELECT BadRecords FROM VYKTRAK WHERE FileName = 'F0002'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'F0001' AND ImportDate IS NULL"), 1);
    EXPECT_EQ(count("SELECT BadRecords FROM VYKTRAK WHERE FileName = 'F0001'"), 1);
}

TEST_F(VykMainTest, ToolsAndEditMenusOpenTheCusipUpdateAndTheFundIdTable)
{
    // Without the CUSIP list beside the program there is nothing to load.
    window->UpdateCusipTable1->trigger();
    EXPECT_TRUE(messages.lastText().endsWith("cusip.csv not found"));

    // Written to the directory the context was given as its own, where the update looks for the
    // list.
    dir.write("cusip.csv", "Alpha Funds,123,45,11111111A,EQUITY,0000001,Alpha Growth,PC1,MF,ALPGX\r\n");
    ctx.dbPELK.create(dir.file("pelk.abs"), 4096);
    ctx.dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, "CUSIP"));
    QString title;
    // Registered before the trigger, because the dialog is modal and the trigger doesn't return
    // until it is closed. The callback reads the title while the dialog still exists.
    testsupport::whenModal<TfmCusipUpd>([&](TfmCusipUpd *d) {
        title = d->windowTitle();
        d->CancelBtn->click();
    });
    window->UpdateCusipTable1->trigger();
    EXPECT_EQ(title, "CUSIP Table Import/Update");

    window->FundIDTable1->trigger();
    ASSERT_TRUE(fmFundIDEdit);
    // Kept to compare with the global after the second trigger; a new window would have another
    // address.
    TfmFundIDEdit *opened = fmFundIDEdit;
    window->FundIDTable1->trigger();
    EXPECT_EQ(fmFundIDEdit, opened) << "the open one is shown again";
    opened->close();
    // The global may be cleared only when later events are handled, so the test keeps the event
    // loop running while it waits.
    EXPECT_TRUE(vyktest::waitUntil([] { return fmFundIDEdit == nullptr; }));
}

TEST_F(VykMainTest, DetailViewShowsEveryRecordOfTheRowImportedOrNot)
{
    // One imported and one pending record of the same file, plus a record of another file that
    // must not appear in the view.
    stage("F0001", 1, 1, "2024-02-06");
    stage("F0001", 1, 2);
    stage("F0002", 4, 1);
    // Row 0 is F0001; the view takes its file from the manager's current row.
    window->DBGrid1->setCurrentIndex(window->DBGrid1->model()->index(0, 0));
    TfmVykDataView view(*window);
    EXPECT_EQ(view.windowTitle(), "Detail Data View");
    EXPECT_EQ(column(view.DBGrid1, 0), QStringList({"1", "2"}));
    // The import stamp column is filled for record 1 and empty for record 2.
    EXPECT_FALSE(column(view.DBGrid1, 1).first().isEmpty());
    EXPECT_TRUE(column(view.DBGrid1, 1).last().isEmpty());
    EXPECT_EQ(view.Rec1->text(), "APR record 1");

    // The import reads only what is pending.
    window->OpenStagedRecords(true);
    // With the flag true, record 1 drops out because it has an import date, leaving record 2.
    EXPECT_EQ(window->qVykData().recordCount(), 1);
}

TEST_F(VykMainTest, AutomaticAdjustmentsToggleSaysWhatItDid)
{
    // The registry is new for this test, so processing starts disabled and the first trigger
    // enables it.
    window->EnableAutomaticAdjustments->trigger();
    EXPECT_EQ(messages.lastText(), "You just enabled automatic adjustment processing");
    window->EnableAutomaticAdjustments->trigger();
    EXPECT_EQ(messages.lastText(), "You have just disabled automatic adjustment processing");
}

TEST_F(VykMainTest, CloseAsksFirstAndStaysOnNo)
{
    // The window has to be shown first, or the visibility check after the refusal could not hold.
    window->show();
    messages.answerNext(ui::MsgButton::No);
    window->CloseBtn->click();
    EXPECT_EQ(messages.lastText(), "Exit Vyk Tide Post Manager?");
    EXPECT_TRUE(window->isVisible());
    // The global pointer must still lead to this window, as other code would find it there.
    EXPECT_EQ(fmVykMain, window.get());
}

TEST(DownloadStatusWindow, CancelRaisesTheFlagUntilTheWindowIsMadeAnew)
{
    {
        // The inner block ends the first window's life, so the second one can't inherit its flag.
        TfmDownloadStatus status;
        EXPECT_FALSE(status.Cancelled);
        // The window is not shown here; isVisibleTo asks whether the label would appear if it
        // were, which isVisible could not tell.
        EXPECT_FALSE(status.TrailerError->isVisibleTo(&status));
        status.CancelBtn->click();
        EXPECT_TRUE(status.Cancelled);
    }
    TfmDownloadStatus again;
    EXPECT_FALSE(again.Cancelled);
}

} // namespace
