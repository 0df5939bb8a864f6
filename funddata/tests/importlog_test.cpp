// The import log viewer and the purge of old import data: which tracking rows and staged records
// a purge by range, by type or of all removes, that a failed purge removes nothing, and the two
// windows as the user works them from the download manager.

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QToolButton>
#include <QPushButton>
#include <QKeyEvent>

#include "funddata/fmimportlogview.h"
#include "funddata/fmpurgeimportdata.h"
#include "funddata/importdatapurge.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "testsupport/support/modal.h"

#include "funddata/tests/vykfixture.h"

using namespace funddata;

namespace {

// The data is chosen so that each rule of the purge changes a different set of files. Three
// tracking rows are dated, one in each month from January to March, and D0004 has no date. Of the
// eight staged records, E0005 has one without any tracking row, so only a purge of all can reach
// it.
class ImportLogTest : public vyktest::VykFixture
{
protected:
    // PurgeRemovesExactlyTheChosenFilesAndTheirStagedRecords also calls this by hand before each
    // of its cases, so it must only insert, and into empty tables.
    void SetUp() override
    {
        //     file   type  company  process
        track("A0001", 1, "11122", "2024-01-10");
        // The only type 2 file is also the only February file, so a purge by type and a purge by
        // range can both single it out.
        track("B0002", 2, "11122", "2024-02-10");
        track("C0003", 1, "33344", "2024-03-10");
        track("D0004", 1, "33344", {}); // never given a process date
        for (const QString &file : {"A0001", "C0003", "D0004"})
            for (int n = 1; n <= 2; ++n)
                stage(file, 1, n);
        stage("B0002", 2, 1);
        // Staged records of a file whose tracking row is gone already belong to no purge by range.
        stage("E0005", 1, 1);
    }

    // sendEvent delivers at once, so any question the key brings up has been answered and acted on
    // when this returns.
    static void press(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(w, &event);
    }
    // Reads the table itself rather than a window's grid, so a list that is merely out of date
    // cannot pass for a purge.
    QStringList trackedFiles()
    {
        QStringList out;
        db::Query q(dbVYK(), "SELECT FileName FROM VYKTRAK ORDER BY FileName");
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field("FileName").asString();
        return out;
    }
    // DISTINCT keeps a file in the list as long as one record of it is left. That is why most
    // files are staged with two records: a purge that took just one of them would still show the
    // name.
    QStringList stagedFiles()
    {
        QStringList out;
        db::Query q(dbVYK(), "SELECT DISTINCT FileName FROM vykdata ORDER BY FileName");
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field("FileName").asString();
        return out;
    }
    // The trigger refuses the delete of this one file's rows and lets others through. ABORT undoes
    // only the statement that fails, so earlier deletes of the same purge come back only if the
    // purge rolls its transaction back. The table is part of the trigger's name, so one refusal
    // per table is possible.
    void refuseDeleting(const QString &table, const QString &file)
    {
        dbVYK().execute(QString("CREATE TRIGGER refuse_%1 BEFORE DELETE ON %1 WHEN old.FileName = '%2' "
                                "BEGIN SELECT RAISE(ABORT, 'row is locked'); END")
                            .arg(table, file));
    }
};

TEST_F(ImportLogTest, PurgeRemovesExactlyTheChosenFilesAndTheirStagedRecords)
{
    struct Case
    {
        // An invalid QDate stands for an empty date field and file type 0 for every type.
        const char *what;
        QDate from, thru;
        int fileType;
        bool all;
        QStringList trackedLeft, stagedLeft;
    };
    const QDate jan1(2024, 1, 1), feb1(2024, 2, 1), feb28(2024, 2, 28), mar31(2024, 3, 31);
    const Case cases[] = {
        {"by range removes only rows with a process date in it", feb1, feb28, 0, false,
         {"A0001", "C0003", "D0004"}, {"A0001", "C0003", "D0004", "E0005"}},
        {"range ends are inclusive", QDate(2024, 1, 10), QDate(2024, 3, 10), 0, false,
         {"D0004"}, {"D0004", "E0005"}},
        {"by range and type", jan1, mar31, 1, false, {"B0002", "D0004"}, {"B0002", "D0004", "E0005"}},
        {"one date empty ignores the dates, never a row without a process date", jan1, QDate(), 0, false,
         {"D0004"}, {"D0004", "E0005"}},
        {"by type with both dates empty", QDate(), QDate(), 2, false, {"A0001", "C0003", "D0004"},
         {"A0001", "C0003", "D0004", "E0005"}},
        {"All removes every row and record, dated or not", feb1, feb28, 0, true, {}, {}},
        {"All of one type", feb1, feb28, 1, true, {"B0002"}, {"B0002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has already run once before the test body, so even the first case must start by
        // emptying both tables or its rows would be inserted twice.
        dbVYK().execute("DELETE FROM VYKTRAK; DELETE FROM vykdata");
        SetUp();
        QList<std::pair<int, int>> steps;
        const auto progress = [&](int done, int total) { steps.append({done, total}); };
        // The purge of all takes no dates. The February range in those cases is there to show that
        // it has no influence.
        const int removed = c.all ? purgeAllTrackedFiles(dbVYK(), c.fileType, progress)
                                  : purgeTrackedFiles(dbVYK(), {.from = c.from, .thru = c.thru, .fileType = c.fileType}, progress);
        EXPECT_EQ(trackedFiles(), c.trackedLeft);
        EXPECT_EQ(stagedFiles(), c.stagedLeft);
        // The result counts tracking rows, not staged records: the inclusive range leaves only
        // D0004, so 4 - 1 = 3, and a purge of all returns 4 although it also removes the record of
        // E0005.
        EXPECT_EQ(removed, 4 - c.trackedLeft.size());
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.last().first, steps.last().second); // the bar ends full
    }
}

TEST_F(ImportLogTest, AFailedPurgeLeavesEveryRowAndRecordInPlace)
{
    // Only C0003 is refused, so the purge may have deleted other rows and records before the error
    // comes. The two checks at the end show that those are back as well.
    refuseDeleting("VYKTRAK", "C0003");
    EXPECT_THROW(purgeTrackedFiles(dbVYK(), {}), db::Error);
    EXPECT_THROW(purgeAllTrackedFiles(dbVYK(), 0), db::Error);
    EXPECT_EQ(trackedFiles(), QStringList({"A0001", "B0002", "C0003", "D0004"}));
    // Two records each for A0001, C0003 and D0004, and one each for B0002 and E0005: 3 * 2 + 2 =
    // 8.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vykdata"), 8);
}

TEST_F(ImportLogTest, ProcessDateSpanSkipsRowsWithoutADate)
{
    EXPECT_EQ(processDateSpan(dbVYK()), std::make_pair(QDate(2024, 1, 10), QDate(2024, 3, 10)));
    dbVYK().execute("UPDATE VYKTRAK SET ProcessDate = NULL");
    // With no dated row left the span is a pair of invalid dates, not an error.
    EXPECT_EQ(processDateSpan(dbVYK()), std::make_pair(QDate(), QDate()));
}

TEST_F(ImportLogTest, PurgeDialogOpensOnTheWholeDateSpanAndEveryType)
{
    TfmPurgeImportData dialog(dbVYK());
    EXPECT_EQ(dialog.windowTitle(), "Purge Import Data");
    EXPECT_EQ(dialog.DateFrom->text(), "01/10/2024");
    EXPECT_EQ(dialog.DateThru->text(), "03/10/2024");
    // Select All and eight file types. The type names are padded with blanks to 15 characters, so
    // the blanks belong to the expected text.
    ASSERT_EQ(dialog.FileTypes->count(), 9);
    EXPECT_EQ(dialog.FileTypes->item(0)->text(), "Select All");
    EXPECT_EQ(dialog.FileTypes->item(1)->text(), "ACCT POSITION  ");
    EXPECT_EQ(dialog.FileTypes->item(8)->text(), "SECURITY FILE  ");
    // Row 0, Select All, yields type 0, which the purge functions take as every type.
    EXPECT_EQ(dialog.chosenFileType(), 0);
    EXPECT_TRUE(dialog.AllBtn->isDefault());
    EXPECT_FALSE(dialog.OKBtn->isDefault());
    // The dialog is never shown here, so isVisible would be false for all its children. isHidden
    // tells whether the bar itself was hidden.
    EXPECT_TRUE(dialog.ProgressBar1->isHidden());
}

TEST_F(ImportLogTest, PurgeDialogAsksFirstAndSaysWhatItRemoved)
{
    // Cancel has to come first: it leaves the four rows in place that the Ok round then purges
    // from.
    for (ui::MsgButton answer : {ui::MsgButton::Cancel, ui::MsgButton::Ok}) {
        SCOPED_TRACE(int(answer));
        TfmPurgeImportData dialog(dbVYK());
        dialog.DateFrom->setText("02/01/2024");
        // A month without its leading zero is accepted. Of the type 1 files only C0003 lies
        // between February 1 and March 31: A0001 is from January and D0004 has no date, hence the
        // "1 file" below.
        dialog.DateThru->setText("3/31/2024");
        dialog.FileTypes->setCurrentRow(1); // ACCT POSITION: type 1
        messages.clear();
        // The answer is queued before the click because the click returns only after the question
        // has been dealt with.
        messages.answerNext(answer);
        dialog.OKBtn->click();
        ASSERT_GE(messages.count(), 1);
        EXPECT_EQ(messages.shown()[0].text, "You have selected to purge data from your Vyk Database\r\rAre You Sure?");
        if (answer == ui::MsgButton::Cancel) {
            EXPECT_EQ(messages.count(), 1);
            EXPECT_EQ(trackedFiles(), QStringList({"A0001", "B0002", "C0003", "D0004"}));
        } else {
            EXPECT_EQ(messages.lastText(), "The import data of 1 file was purged.");
            EXPECT_EQ(trackedFiles(), QStringList({"A0001", "B0002", "D0004"}));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST_F(ImportLogTest, PurgeDialogRefusesADateItCannotReadInsteadOfPurgingEveryDate)
{
    TfmPurgeImportData dialog(dbVYK());
    dialog.DateThru->setText("02/31/20x4");
    dialog.OKBtn->click();
    // The single message is the error, so the user was not even asked to confirm. Taken as an
    // empty date, the bad text would have dropped the whole range, as the table of purge cases
    // shows.
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(trackedFiles().size(), 4);
}

TEST_F(ImportLogTest, PurgeDialogShowsAFailureAndClaimsNothing)
{
    refuseDeleting("vykdata", "A0001");
    TfmPurgeImportData dialog(dbVYK());
    dialog.AllBtn->click();
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    // The text comes from the trigger, which proves that the purge reached its delete and that the
    // database's own reason gets to the user.
    EXPECT_TRUE(messages.lastText().contains("row is locked"));
    EXPECT_EQ(trackedFiles().size(), 4);
    // The user can try again in the same dialog after a failure.
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
}

TEST_F(ImportLogTest, ViewerShowsTheTrackingRowsUnderTheirTitlesWithTypeNames)
{
    TfmImportLogView viewer(ctx);
    EXPECT_EQ(viewer.windowTitle(), "Import Log Viewer");
    const QAbstractItemModel *m = viewer.DBGrid1->model();
    QStringList shownTitles;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!viewer.DBGrid1->isColumnHidden(c))
            shownTitles << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(shownTitles, QStringList({"File Name", "Process Date", "Sub-file Type", "System ID/Mgmt Code",
                                        "Request #", "Date Imported", "Time Imported"}));
    EXPECT_EQ(column(viewer.DBGrid1, TfmImportLogView::FileNameColumn),
              QStringList({"A0001", "B0002", "C0003", "D0004"}));
    EXPECT_EQ(column(viewer.DBGrid1, TfmImportLogView::SubFileTypeColumn),
              QStringList({"ACCT POSITION  ", "FINANCIALDIRECT", "ACCT POSITION  ", "ACCT POSITION  "}));
    // The name is shown, never typed over the type.
    EXPECT_EQ(viewer.DBGrid1->itemDelegateForColumn(TfmImportLogView::SubFileTypeColumn)
                  ->createEditor(viewer.DBGrid1, {}, m->index(0, TfmImportLogView::SubFileTypeColumn)),
              nullptr);
    // isVisibleTo answers for the case that the viewer were shown, which it is not here. Rows are
    // deleted by Ctrl+Del instead, as the next test does.
    EXPECT_FALSE(viewer.DBNavigator1->button(ui::DBNavigator::Delete)->isVisibleTo(&viewer));
}

TEST_F(ImportLogTest, CtrlDelDeletesTheRowAfterAskingAndDelAloneDoesNot)
{
    TfmImportLogView viewer(ctx);
    // Moves the current row off the first one, so the test sees that the key deletes the row the
    // cursor is on.
    viewer.DBvyktrak().locate("FileName", "B0002");
    press(viewer.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(trackedFiles().size(), 4);
    messages.answerNext(ui::MsgButton::No);
    press(viewer.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(messages.lastText(), "Delete record?");
    EXPECT_EQ(trackedFiles().size(), 4);
    messages.answerNext(ui::MsgButton::Yes);
    press(viewer.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(trackedFiles(), QStringList({"A0001", "C0003", "D0004"}));
}

TEST_F(ImportLogTest, AfterAPurgeTheViewerReturnsToItsRowOrToTheFirstWhenItWasPurged)
{
    struct Case
    {
        const char *shown;
        const char *from;
        const char *thru;
        const char *after;
    };
    // In turn: January's A0001 goes and C0003 stays shown; then C0003 itself goes, and the first
    // row left is B0002.
    const Case cases[] = {{"C0003", "01/01/2024", "01/31/2024", "C0003"}, {"C0003", "03/01/2024", "03/31/2024", "B0002"}};
    // The tables are not refilled between the cases, so their order counts: the second one starts
    // from B0002, C0003 and D0004.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        TfmImportLogView viewer(ctx);
        ASSERT_TRUE(viewer.DBvyktrak().locate("FileName", c.shown));
        bool buttonsOffWhileOpen = false;
        // The handler must be registered before PurgeBtn is clicked, since that click returns only
        // when the purge dialog has closed.
        testsupport::whenModal<TfmPurgeImportData>([&](TfmPurgeImportData *d) {
            // The state is noted while the dialog is open because both buttons are on again
            // afterwards. As the flag starts false, the check also fails if the dialog never
            // opened.
            buttonsOffWhileOpen = !viewer.CloseBtn->isEnabled() && !viewer.PurgeBtn->isEnabled();
            d->DateFrom->setText(c.from);
            d->DateThru->setText(c.thru);
            d->OKBtn->click();
        });
        viewer.PurgeBtn->click();
        EXPECT_TRUE(buttonsOffWhileOpen);
        EXPECT_EQ(viewer.DBvyktrak().field("FileName").asString(), c.after);
        EXPECT_TRUE(viewer.CloseBtn->isEnabled());
        EXPECT_TRUE(viewer.PurgeBtn->isEnabled());
    }
}

TEST_F(ImportLogTest, ManagersImportLogItemOpensTheViewerAndRebuildsItsListAfterwards)
{
    auto window = std::make_unique<TfmVykMain>(ctx);
    ASSERT_TRUE(window->OpenTables());
    // Without this filter the list holds each tracked file, so its row count can be compared with
    // the four tracking rows.
    window->PendingOnly->setChecked(false);
    window->BuildImportLogQuery();
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 4);
    testsupport::whenModal<TfmImportLogView>([](TfmImportLogView *viewer) {
        // The inner handler is registered from within the outer one because the purge dialog opens
        // only after the viewer does. Closing the viewer at the end lets trigger() below return.
        testsupport::whenModal<TfmPurgeImportData>([](TfmPurgeImportData *d) { d->AllBtn->click(); });
        viewer->PurgeBtn->click();
        viewer->CloseBtn->click();
    });
    window->ImportLog1->trigger();
    // The test does not call BuildImportLogQuery again, so an empty list means that the window
    // rebuilt it after the viewer closed.
    EXPECT_EQ(window->DBGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(trackedFiles().isEmpty());
}

} // namespace
