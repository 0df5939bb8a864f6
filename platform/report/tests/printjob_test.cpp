/*
 * Runs whole print jobs and checks what they leave behind: PDF files, page counts, status events,
 * messages and the options after a dialog. A test starts from in-memory options, changes the
 * destination or attaches an observer, and gives PrintJob a body that draws on a Report; PDF
 * output is read back through QPdfDocument. Modal windows block the call that opens them, so their
 * answers are registered with whenModal before that call. The status factory is set outside any
 * job, so the test that installs one has to remove it.
 */
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtPdf/QPdfDocument>

#include <gtest/gtest.h>

#include "platform/report/previewwindow.h"
#include "platform/report/printjob.h"
#include "platform/report/sections.h"
#include "platform/report/setupdialog.h"
#include "platform/report/tests/reporttesting.h"
#include "platform/ui/savefolder.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

using namespace report;

namespace {

// Changes only where the output goes; callers add an orientation or an observer to the result
// before they build the job.
PrintOptions pdfOptions(const QString &file)
{
    PrintOptions o = reporttest::memoryOptions();
    o.destination = Destination::File;
    o.fileFormat = FileFormat::Pdf;
    o.fileName = file;
    return o;
}

// A body of `pages` pages, each with a header and numbered rows.
void numberedPages(Report &r, int pages)
{
    // Installed before any text is printed, so page 1 carries the header as well.
    r.setPageHeader([](Report &h) {
        h.setFont(QStringLiteral("Arial"), 14);
        h.setBold(true);
        h.printCenter(QStringLiteral("Commission Report"), h.pageWidth() / 2);
        h.setFont(QStringLiteral("Arial"), 10);
        // Positions count from the paper's left edge, not from the margin: on an 11 inch wide page
        // the text ends at 10.25.
        h.printRight(QStringLiteral("Page %1").arg(h.pageNumber()), h.pageWidth() - 0.75);
        h.newLines(2);
    });
    for (int p = 1; p <= pages; ++p) {
        // Page 1 is already open, so a break before each later page gives exactly the asked
        // number, with no blank page at either end.
        if (p > 1)
            r.newPage();
        r.printLeft(QStringLiteral("Body of page %1").arg(p), 1.0);
        r.newLine();
    }
}

// Where `text` lies on a PDF page, in inches from the top-left corner; an empty rectangle when
// the page does not hold it.
QRectF pdfTextRect(QPdfDocument &pdf, int page, const QString &text)
{
    const QString all = pdf.getAllText(page).text();
    // Takes the first match, and case matters: "Page 1" does not match "Body of page 1", but it
    // would match "Page 10", so numbers looked up this way should stay below ten.
    const qsizetype at = all.indexOf(text);
    if (at < 0)
        return {};
    // The offset in the page's full text serves as the character index of the selection. PDF
    // measures in points, 72 to the inch, so a left edge at 72 comes back as 1.0.
    const QRectF r = pdf.getSelectionAtIndex(page, int(at), int(text.size())).boundingRectangle();
    return {r.x() / 72, r.y() / 72, r.width() / 72, r.height() / 72};
}

} // namespace

TEST(ReportPdf, PagesHoldTheirTextsAtTheirPlaces)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("out.pdf"));
    PrintOptions o = pdfOptions(file);
    o.orientation = QPageLayout::Landscape;
    PrintJob job(o);
    ASSERT_EQ(job.run([](Report &r) { numberedPages(r, 3); }), JobResult::Done);

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 3);
    // Letter paper on its side is 792 by 612 points.
    EXPECT_NEAR(pdf.pagePointSize(0).width(), 11 * 72, 0.5);
    EXPECT_NEAR(pdf.pagePointSize(0).height(), 8.5 * 72, 0.5);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QRectF title = pdfTextRect(pdf, p, QStringLiteral("Commission Report"));
        const QRectF number = pdfTextRect(pdf, p, QStringLiteral("Page %1").arg(p + 1));
        const QRectF body = pdfTextRect(pdf, p, QStringLiteral("Body of page %1").arg(p + 1));
        // pdfTextRect returns an empty rectangle for text it does not find; stopping here keeps
        // the position checks from measuring against zero.
        ASSERT_FALSE(title.isEmpty());
        ASSERT_FALSE(number.isEmpty());
        ASSERT_FALSE(body.isEmpty());
        // 5.5 is the middle of the 11 inch page. The tolerance of 0.03 inches is a little over two
        // points.
        EXPECT_NEAR(title.center().x(), 5.5, 0.03);
        EXPECT_NEAR(number.right(), 11 - 0.75, 0.03);
        EXPECT_NEAR(body.left(), 1.0, 0.03);
        EXPECT_GT(body.top(), title.bottom());
    }
}

TEST(ReportPdf, CancelWhileGeneratingLeavesNoFile)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("out.pdf"));
    reporttest::RecordingStatus status;
    // The cancel arrives when the third of five pages is generated, so two pages already exist and
    // have to be dropped again.
    status.cancelAt = QStringLiteral("Generating page 3");
    PrintOptions o = pdfOptions(file);
    o.status = &status;
    PrintJob job(o);
    bool reachedEnd = false;
    EXPECT_EQ(job.run([&](Report &r) {
        // numberedPages has no return value and no cancel check of its own, so a cancelled report
        // leaves it by unwinding the stack. Statements after the call do not run, and a body that
        // needs cleanup has to leave it to destructors.
        numberedPages(r, 5);
        reachedEnd = true;
    }), JobResult::Cancelled);
    EXPECT_FALSE(reachedEnd);   // the body stops at the next page
    EXPECT_FALSE(QFile::exists(file));
    // The pages generated before the cancel are gone from the document too, not just from the
    // disk.
    EXPECT_EQ(job.document().pageCount(), 0);
    // A cancelled job still sends the closing event, so an observer can rely on it to take its
    // display down.
    EXPECT_EQ(status.events.last(), QStringLiteral("finished"));
}

TEST(ReportPdf, CancelWhileWritingKeepsTheEarlierFileUntouched)
{
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("out.pdf"), QByteArray("earlier report"));
    reporttest::RecordingStatus status;
    // By this event all four pages are generated and writing is under way, which is when an
    // existing file could be damaged.
    status.cancelAt = QStringLiteral("Printing page 2");
    PrintOptions o = pdfOptions(file);
    o.status = &status;
    PrintJob job(o);
    EXPECT_EQ(job.run([](Report &r) { numberedPages(r, 4); }), JobResult::Cancelled);
    EXPECT_EQ(dir.read(QStringLiteral("out.pdf")), QByteArray("earlier report"));
    // Listing the folder also catches a partly written temporary file left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("out.pdf")});
}

TEST(ReportStatus, ObserverHearsEveryPageGeneratedThenPrinted)
{
    testsupport::TempDir dir;
    reporttest::RecordingStatus status;
    PrintOptions o = pdfOptions(dir.file(QStringLiteral("s.pdf")));
    o.status = &status;
    o.statusText = QStringLiteral("Please Wait...");
    PrintJob job(o);
    ASSERT_EQ(job.run([](Report &r) { numberedPages(r, 2); }), JobResult::Done);
    // The whole list is compared, so order matters and an additional event fails the test. Both
    // pages are generated before the first is printed.
    EXPECT_EQ(status.events, (QStringList {QStringLiteral("started:Test Report"), QStringLiteral("info:Please Wait..."),
                                           QStringLiteral("Generating page 1"), QStringLiteral("Generating page 2"),
                                           QStringLiteral("Printing page 1"), QStringLiteral("Printing page 2"),
                                           QStringLiteral("finished")}));
}

TEST(ReportStatus, SectionsStepTheGaugeAndStopOnCancelBetweenRows)
{
    reporttest::RecordingStatus status;
    PrintOptions o = reporttest::memoryOptions();
    o.status = &status;
    PrintJob job(o);
    int printedRows = 0;
    const JobResult result = job.run([&](Report &r) {
        IndexRows rows(10);
        Sections s;
        s.row = [&](Report &rr) {
            rr.print(QStringLiteral("row %1").arg(rows.index()));
            rr.newLine();
            // The flag goes up after the row's text is out. Row 4 is still finished and counted as
            // a gauge step, and row 5 does not start, so both counters end at 4.
            if (++printedRows == 4)
                status.cancelled = true;   // the user presses Cancel during row 4
        };
        printSections(r, rows, s);
    });
    EXPECT_EQ(result, JobResult::Cancelled);
    EXPECT_EQ(printedRows, 4);
    EXPECT_EQ(status.gaugeSteps, 4);
}

TEST(ReportStatus, KitWindowCancelButtonStopsTheReport)
{
    // No observer given: the kit shows its own status window, whose Cancel stops the report.
    PrintOptions o = reporttest::memoryOptions();
    o.showStatus = true;
    PrintJob job(o);
    QString shownText;
    const JobResult result = job.run([&](Report &r) {
        StatusWindow *window = nullptr;
        // The window is looked up among the application's top-level widgets, and hidden ones are
        // passed over.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<StatusWindow *>(w); s && s->isVisible())
                window = s;
        // An ASSERT returns from the function it stands in, here the body and not the test, so the
        // expectations after run are still checked.
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Report Status"));
        // Copied out now, because the click ends the report and nothing after the loop would run.
        shownText = window->statusText();
        window->cancelButton()->click();
        // The click only asks for a stop; the report acts on it in checkCancelled, which unwinds
        // the body. Up to 1000 calls are allowed, so the test does not depend on the first one
        // noticing.
        for (int i = 0; i < 1000; ++i)
            r.checkCancelled();
        ADD_FAILURE() << "the report went on after Cancel";
    });
    EXPECT_EQ(result, JobResult::Cancelled);
    EXPECT_EQ(shownText, QStringLiteral("Generating page 1"));
}

TEST(ReportStatus, ProgramFactoryGivesEachReportANewObserver)
{
    int created = 0;
    // The unique_ptr hands the new observer over to the caller, so no observer is shared between
    // the two jobs.
    setStatusFactory([&](QWidget *) {
        ++created;
        return std::make_unique<reporttest::RecordingStatus>();
    });
    for (int i = 0; i < 2; ++i) {
        PrintOptions o = reporttest::memoryOptions();
        o.showStatus = true;
        PrintJob job(o);
        EXPECT_EQ(job.run([](Report &r) { r.print(QStringLiteral("x")); }), JobResult::Done);
    }
    // The factory refers to the local counter. Left installed, it would write to a dead variable
    // when a later job asks for a status window. The loop above uses EXPECT only, so a failure
    // there cannot skip this line.
    setStatusFactory({});
    EXPECT_EQ(created, 2);
}

TEST(ReportJob, AnErrorInTheBodyDiscardsTheJobAndReachesTheCaller)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("e.pdf"));
    PrintJob job(pdfOptions(file));
    // The exception must leave run with its type intact, and the text already printed must not
    // turn into a file.
    EXPECT_THROW(job.run([](Report &r) {
        r.print(QStringLiteral("partial"));
        throw std::runtime_error("database error");
    }), std::runtime_error);
    EXPECT_FALSE(QFile::exists(file));
    // The job is closed even though the body threw.
    EXPECT_FALSE(job.isPrinting());
}

TEST(ReportJob, UnwritableFileIsReportedNotClaimedDone)
{
    testsupport::TempDir dir;
    // Has to exist before the job runs, so that it receives the error message instead of a user.
    testsupport::ScriptedMessages msgs;
    // The folder is never created, so the body runs normally and only the writing fails.
    const QString file = dir.file(QStringLiteral("missing-folder/out.pdf"));
    PrintJob job(pdfOptions(file));
    EXPECT_EQ(job.run([](Report &r) { r.print(QStringLiteral("x")); }), JobResult::Failed);
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("Unable to write ")));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
}

TEST(ReportJob, BeginAndEndDriveTheDocumentForCallersThatOwnTheJob)
{
    PrintJob job(reporttest::memoryOptions());
    // Measuring before the document starts, as a layout that sizes itself does.
    job.options().orientation = QPageLayout::Landscape;
    EXPECT_GT(job.dpiX(), 0);
    // begin takes the options as they stand now: the orientation changed above already gives a
    // page 11 inches wide.
    Report &r = job.begin();
    EXPECT_EQ(r.pageWidth(), 11);
    r.print(QStringLiteral("one"));
    r.newPage();
    r.print(QStringLiteral("two"));
    EXPECT_TRUE(job.end());
    EXPECT_EQ(job.document().pageCount(), 2);

    // The same job can start another document after end. Aborting that one leaves no pages at all,
    // so the two from the first round are gone as well.
    Report &again = job.begin();
    again.print(QStringLiteral("three"));
    job.abort();
    EXPECT_EQ(job.document().pageCount(), 0);
}

TEST(ReportSetup, ChoosingAFileSendsTheReportThereAndAnEmptyNameIsRefused)
{
    testsupport::TempDir dir;
    testsupport::ScriptedMessages msgs;
    const QString file = dir.file(QStringLiteral("chosen.pdf"));
    PrintOptions o = reporttest::memoryOptions();
    o.destination = Destination::Preview;
    o.showSetupDialog = true;
    bool sawDialog = false;
    reporttest::whenModal<SetupDialog>([&](SetupDialog *dialog) {
        // Without this flag the test could pass with the dialog never shown, because the
        // expectations in here would simply not run.
        sawDialog = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Report Setup"));
        EXPECT_TRUE(dialog->previewButton()->isChecked());
        dialog->fileButton()->setChecked(true);
        dialog->fileNameEdit()->clear();
        dialog->accept();                       // refused: no file name
        EXPECT_TRUE(dialog->isVisible());
        dialog->fileNameEdit()->setText(file);
        dialog->accept();
    });
    PrintJob job(o);
    EXPECT_EQ(job.run([](Report &r) { r.print(QStringLiteral("to a file")); }), JobResult::Done);
    EXPECT_TRUE(sawDialog);
    // The one message comes from the refused empty name; accepting with a name adds none.
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_TRUE(QFile::exists(file));
    // The choice made in the dialog is read from the job's own options.
    EXPECT_EQ(job.options().destination, Destination::File);
}

// Every label's "&" gives its field a key instead of showing as a character, and the file name's
// browse button starts in the user's documents folder, not in the program's.
TEST(ReportSetup, LabelsShowTheirKeysAndBrowsingStartsInTheDocumentsFolder)
{
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    // Clears the remembered folder, so that a save made earlier in the same process cannot decide
    // where browsing starts.
    ui::rememberSaveFolder({});
    PrintOptions o = reporttest::memoryOptions();
    o.destination = Destination::File;
    o.fileName = QStringLiteral("commissions.pdf");
    SetupDialog dialog(o);
    int keyed = 0;
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        // In Qt a doubled ampersand shows as one character and sets no key, so those are removed
        // first: "A && B" is skipped, "&File" is checked.
        if (!QString(label->text()).remove(QStringLiteral("&&")).contains(QLatin1Char('&')))
            continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_NE(label->buddy(), nullptr);
        // The comparison adds 1 or 0, which counts the labels whose key leads to the file name
        // field.
        keyed += label->buddy() == dialog.fileNameEdit();
    }
    EXPECT_EQ(keyed, 1);

    QString startedIn, offered;
    reporttest::whenModal<QFileDialog>([&](QFileDialog *files) {
        startedIn = files->directory().absolutePath();
        // value(0) gives an empty string for an empty list, where first() would not be allowed.
        offered = files->selectedFiles().value(0);
        files->reject();
    });
    QToolButton *browse = nullptr;
    for (QToolButton *b : dialog.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("..."))
            browse = b;
    ASSERT_NE(browse, nullptr);
    browse->click();
    EXPECT_EQ(startedIn, QDir(documents).absolutePath());
    EXPECT_EQ(QFileInfo(offered).fileName(), QStringLiteral("commissions.pdf"));
    // Rejecting the file dialog must leave the typed name alone.
    EXPECT_EQ(dialog.fileNameEdit()->text(), QStringLiteral("commissions.pdf"));
}

TEST(ReportSetup, CancellingTheSetupRunsNothing)
{
    PrintOptions o = reporttest::memoryOptions();
    o.showSetupDialog = true;
    // Closes the window instead of pressing a button. The result is SetupCancelled, distinct from
    // the Cancelled of a report stopped while running.
    reporttest::whenModal<SetupDialog>([](SetupDialog *dialog) { dialog->close(); });
    PrintJob job(o);
    bool ran = false;
    EXPECT_EQ(job.run([&](Report &) { ran = true; }), JobResult::SetupCancelled);
    EXPECT_FALSE(ran);
}

TEST(ReportPreview, ShowsEveryPageAtTheAskedZoomWithLabelOutlines)
{
    PrintOptions o = reporttest::memoryOptions();
    o.destination = Destination::Preview;
    o.previewZoom = 80;
    o.previewZoomStep = 5;
    int pages = 0, zoomAfterIn = 0;
    QString title, pageText;
    // run returns only once the preview is closed, so the values are copied out here and compared
    // afterwards. One zoom step takes 80 to 85.
    reporttest::whenModal<PreviewWindow>([&](PreviewWindow *preview) {
        title = preview->windowTitle();
        pages = preview->pageCount();
        pageText = preview->pageText();
        preview->zoomIn();
        zoomAfterIn = preview->zoom();
        preview->accept();
    });
    PrintJob job(o);
    EXPECT_EQ(job.run([](Report &r) { numberedPages(r, 3); }), JobResult::Done);
    EXPECT_EQ(title, QStringLiteral("Report Preview"));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(pageText.trimmed(), QStringLiteral("Page 1 of 3"));
    EXPECT_EQ(zoomAfterIn, 85);
}

TEST(ReportPreview, SaveAsPdfWritesTheSamePages)
{
    testsupport::TempDir dir;
    PrintJob job(reporttest::memoryOptions());
    ASSERT_EQ(job.run([](Report &r) { numberedPages(r, 2); }), JobResult::Done);
    // Built from the finished document without being shown, so no modal handler is needed.
    PreviewWindow preview(job.document(), job.options());
    ASSERT_TRUE(preview.saveAsPdf(dir.file(QStringLiteral("p.pdf"))));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(dir.file(QStringLiteral("p.pdf"))), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 2);
    // Page indexes start at 0, so 1 is the second page.
    EXPECT_TRUE(pdf.getAllText(1).text().contains(QStringLiteral("Body of page 2")));
}
