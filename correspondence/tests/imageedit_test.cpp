// The document editor on a real container row: scans from SANE's test backend (alone in a
// configuration of the test's), imports of PDF and JPEG files in the four placements, the
// viewer's own changes kept or dropped at closing, Undo, export and the e-mail attachment.

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "correspondence/fmemail2cnote.h"
#include "correspondence/fmimageedit2.h"
#include "correspondence/fmscandevice.h"
#include "correspondence/tests/correspondencetesting.h"
#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/pdf/pageops.h"
#include "platform/pdf/pdfviewer.h"
#include "testsupport/pdfpages/pdfpages.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/sanetest.h"
#include "testsupport/support/scriptedmessages.h"

using testsupport::pdfOfPages;
using testsupport::pdfPageTexts;

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Drives the document editor on one CIMAGE row and compares what the viewer shows with what the
// database holds. open() stores a document, opens the table on it and gives the editor that table;
// the tests then call the editor's click methods directly. Message boxes are answered from msgs,
// so an answer that differs from the default has to be queued before the call that asks. stored()
// reads the saved blob and Viewer->document() the pages on screen, and the two may differ until
// the editor is closed.
class ImageEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Exports are offered in the Document directory and the mail attachment is written to the
        // Private one, so both are named in the ini and created on disk before an editor exists.
        w.ctx.UserIni->writeString("Directories", "Private", w.dir.file("private"));
        w.ctx.UserIni->writeString("Directories", "Document", w.dir.file("documents"));
        QDir().mkpath(w.dir.file("private"));
        QDir().mkpath(w.dir.file("documents"));
        w.addPerson(7, 0, {{"SearchName", "Adams, Ann"}, {"Email", "ann@example.com"}});
    }

    // A container of client 7 holding `document`, and the editor shown on it.
    void open(const QByteArray &document)
    {
        w.addRow("CIMAGE", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 0}, {"FileType", 0}, {"ImageDesc", "Letters"},
                            {"ImageType", 1}, {"ImageDate", os::now()}, {"ImageStore", document}});
        // The table is opened after the row has been added, and the editor is built after that, so
        // it finds the container in place.
        containers.setIndexName("idxPrimaryKey");
        containers.open();
        editor = std::make_unique<TfmImageEdit2>(w.ctx);
        // A plain pointer: the editor works on the fixture's table and does not own it.
        editor->DScimage = &containers;
        editor->Container.ClientID = 7;
        // With this off, ScanClick() takes source, resolution and type from the editor's own
        // boxes; with it on, the scanner dialog comes up first.
        editor->EnableScannerInterface->setChecked(false);
        // Stands in for the file dialog. It reads importFile when called, so a test can set or
        // change the path after open().
        editor->ChooseImportFile = [this](const QString &) { return importFile; };
        editor->show();
    }

    // Runs a new query on each call, so it sees what has been posted and not an edit still pending
    // in containers. It finds the row by the description "Letters" that open() gives it.
    QByteArray stored()
    {
        db::Query q(w.ctx.dbPELK, "SELECT ImageStore FROM CIMAGE WHERE ImageDesc = 'Letters'");
        q.open();
        return q.field("ImageStore").asBlob();
    }

    // The order of these members matters: the scanner configuration stands before anything can
    // scan, and the editor comes after containers, so it is destroyed while the table it points to
    // still exists.
    testsupport::SaneTestBackend sane;
    corrtest::Workstation w;
    testsupport::ScriptedMessages msgs;
    db::Table containers{w.ctx.dbPELK, "CIMAGE"};
    std::unique_ptr<TfmImageEdit2> editor;
    QString importFile;
};

} // namespace

TEST_F(ImageEdit, ImportedPagesGoWhereTheModeSaysAndAreStoredAtOnce)
{
    // Pages count from 0, so page 1 is A2. Append ignores it; Insert puts N1 and N2 before A2;
    // Overlay puts them in place of A2 and A3, leaving A1, N1, N2; Overwrite drops all the old
    // pages wherever the viewer stands.
    const struct
    {
        const char *name;
        PlacementMode mode;
        int page;  // current page, from 0
        QStringList expected;
    } cases[] = {
        {"append", PlacementMode::Append, 1, {"A1", "A2", "A3", "N1", "N2"}},
        {"insert at 2", PlacementMode::Insert, 1, {"A1", "N1", "N2", "A2", "A3"}},
        {"overlay on 2", PlacementMode::Overlay, 1, {"A1", "N1", "N2"}},
        {"overwrite", PlacementMode::Overwrite, 2, {"N1", "N2"}},
    };
    importFile = w.dir.write("new.pdf", pdfOfPages("N", 2));
    bool first = true;
    // One editor goes through all four cases, so each later case first has to bring back the
    // document the previous one changed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (first)
            open(pdfOfPages("A", 3));
        else {
            // Back to the three old pages.
            containers.edit();
            containers.field(CIMAGE::ImageStore).setBlob(pdfOfPages("A", 3));
            containers.post();
            // The row was reset behind the editor's back, so the viewer is given the old pages by
            // hand before showPage() picks the current one.
            editor->Viewer->load(stored());
        }
        first = false;
        editor->Viewer->showPage(c.page);
        // The Overwrite case queues no answer and so gets the warning's default, Yes.
        editor->ImportClick(c.mode);
        EXPECT_EQ(pdfPageTexts(stored()), c.expected);
        // The viewer must follow the stored document, not just the database.
        EXPECT_EQ(editor->Viewer->pageCount(), c.expected.size());
    }
    EXPECT_TRUE(QFile::exists(importFile));  // the chosen file stays where it was
}

TEST_F(ImageEdit, OverwriteAsksFirstAndNoLeavesTheDocument)
{
    open(pdfOfPages("A", 2));
    importFile = w.dir.write("new.pdf", pdfOfPages("N", 1));
    // Queued before the import, because the question comes up inside ImportClick().
    msgs.answerNext(ui::MsgButton::No);
    editor->ImportClick(PlacementMode::Overwrite);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
    EXPECT_TRUE(msgs.lastText().startsWith("Overwrite means you will overwite the current\rdocument container"));
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A1", "A2"}));
}

TEST_F(ImageEdit, AJpegIsStoredAsThePdfItMakesAndAnUnreadableFileChangesNothing)
{
    // The container starts empty, so Insert has no page to go before and the picture becomes page
    // one.
    open(QByteArray());
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    picture.save(w.dir.file("photo.jpg"), "JPEG");
    importFile = w.dir.file("photo.jpg");
    editor->ImportClick(PlacementMode::Insert);
    // Kept as a baseline: the two failed imports below must leave these very bytes, not merely the
    // same number of pages.
    const QByteArray pdf = stored();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf::pageCount(pdf), 1);
    EXPECT_TRUE(QFile::exists(importFile));

    importFile = w.dir.write("broken.jpg", "not a picture");
    editor->ImportClick(PlacementMode::Append);
    EXPECT_EQ(msgs.lastText(), "Error Adding Image File");
    EXPECT_EQ(stored(), pdf);

    // Carries a PDF header but no complete document, so it fails as a PDF where the file before
    // failed as a picture.
    importFile = w.dir.write("broken.pdf", "%PDF-1.4 cut off");
    editor->ImportClick(PlacementMode::Append);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(stored(), pdf);
}

TEST_F(ImageEdit, QuickImportAppendsOrReplacesAsAnswered)
{
    open(pdfOfPages("A", 2));
    importFile = w.dir.write("new.pdf", pdfOfPages("N", 1));
    // The first question offers to append and the second to overwrite. Yes appends; No then Yes
    // replaces; No twice still appends, so no pair of answers cancels the import.
    msgs.answerNext(ui::MsgButton::Yes);  // append to existing document
    editor->QuickImportClick();
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A1", "A2", "N1"}));
    // Counted from 0, page 2 is the third page, the N1 just added.
    EXPECT_EQ(editor->Viewer->currentPage(), 2);  // the last page is shown

    msgs.answerNext(ui::MsgButton::No);   // not appended ...
    msgs.answerNext(ui::MsgButton::No);   // ... nor overwritten: appended after all
    editor->QuickImportClick();
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A1", "A2", "N1", "N1"}));

    msgs.answerNext(ui::MsgButton::No);
    msgs.answerNext(ui::MsgButton::Yes);  // overwrite
    editor->QuickImportClick();
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"N1"}));
}

TEST_F(ImageEdit, AFeederScanOfTheTestScannerAppendsItsTenSheets)
{
    open(pdfOfPages("A", 2));
    editor->ScanSource->setCurrentIndex(1);      // "Document Feeder"
    editor->ScanResolution->setCurrentIndex(0);  // 100 dpi keeps it quick
    editor->ScanType->setCurrentIndex(1);
    editor->ScanClick(PlacementMode::Append);
    // An empty feeder is the normal end of such a scan, so running out of sheets must not raise a
    // message.
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.lastText().toStdString();
    const QStringList pages = pdfPageTexts(stored());
    ASSERT_EQ(pages.size(), 12);  // the test backend's feeder holds ten sheets
    // The sheets are images, so the old pages are checked by text and the new ones by number: 2 +
    // 10 = 12.
    EXPECT_EQ(pages.mid(0, 2), QStringList({"A1", "A2"}));
    EXPECT_TRUE(editor->ToolBar->isEnabled());
}

TEST_F(ImageEdit, BlankSheetsAreSkippedOnRequestAndNothingScannedChangesNothing)
{
    // Written before the first scan, so the scanner delivers white sheets throughout this test.
    sane.setTestConf("test-picture \"Solid white\"\n");
    open(pdfOfPages("A", 2));
    editor->ScanResolution->setCurrentIndex(0);
    editor->SkipBlankPages->setChecked(true);
    editor->ScanClick(PlacementMode::Overwrite);  // the warning's default is Yes
    // With the blank sheet skipped nothing is left to store, and although Overwrite was confirmed
    // the old pages stay: they are not cleared ahead of the scan.
    EXPECT_EQ(msgs.lastText(), "Nothing to do.");
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A1", "A2"}));

    // The same white sheet now counts. Without the feeder one scan gives one page, so 2 + 1 = 3.
    editor->SkipBlankPages->setChecked(false);
    editor->ScanClick(PlacementMode::Insert);
    EXPECT_EQ(pdf::pageCount(stored()), 3);
}

TEST_F(ImageEdit, AScannerThatCannotOpenLeavesTheDocumentAsItWas)
{
    open(pdfOfPages("A", 1));
    // A device number the test backend does not offer, so opening it fails after Overwrite has
    // been confirmed.
    editor->ScanDevice = "test:99";
    editor->ScanClick(PlacementMode::Overwrite);
    EXPECT_EQ(msgs.lastText(), "ERROR: Unable to scan");
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A1"}));
    // The toolbar must be usable again after a failed scan too, or the window would be stuck.
    EXPECT_TRUE(editor->ToolBar->isEnabled());
}

TEST_F(ImageEdit, TheScannerDialogScansWithWhatItShows)
{
    open(QByteArray());
    editor->EnableScannerInterface->setChecked(true);
    // Armed before ScanClick(), which shows the dialog. Index 1 is the feeder, so ten sheets go
    // into the empty container.
    testsupport::whenModal<TfmScanDevice>([](TfmScanDevice *d) {
        EXPECT_GT(d->DeviceList->count(), 0);
        EXPECT_TRUE(d->SourceList->isEnabled());  // the test scanner has a feeder
        d->SourceList->setCurrentIndex(1);
        d->ResolutionList->setCurrentIndex(0);
        d->OKBtn->click();
    });
    editor->ScanClick(PlacementMode::Append);
    EXPECT_EQ(pdf::pageCount(stored()), 10);

    // Cancelling the dialog ends the scan before anything is replaced, so the ten pages survive
    // even in Overwrite mode.
    testsupport::whenModal<TfmScanDevice>([](TfmScanDevice *d) { d->CancelBtn->click(); });
    editor->ScanClick(PlacementMode::Overwrite);
    EXPECT_EQ(pdf::pageCount(stored()), 10);
}

TEST_F(ImageEdit, ViewerChangesAreStoredOnlyThroughCloseAndYes)
{
    open(pdfOfPages("A", 3));
    editor->Viewer->showPage(1);
    editor->DeleteClick();  // the question's default is Yes
    // The deletion shows in the viewer while the row keeps three pages; reject() then drops it
    // without storing.
    EXPECT_EQ(pdfPageTexts(editor->Viewer->document()), QStringList({"A1", "A3"}));
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A1", "A2", "A3"}));
    editor->reject();  // the window's close box
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A1", "A2", "A3"}));

    // A second editor on the same table, starting again from the three stored pages.
    editor = std::make_unique<TfmImageEdit2>(w.ctx);
    editor->DScimage = &containers;
    editor->show();
    editor->Viewer->showPage(0);
    // Four quarter turns make 360 degrees, which must read as 0. One turn back from there reads as
    // 270, not -90, so the angle stays within 0 to 359.
    for (int turn = 0; turn < 4; ++turn)
        editor->RotateClick(1);
    EXPECT_EQ(editor->Viewer->rotation(0), 0);
    editor->RotateClick(-1);
    EXPECT_EQ(editor->Viewer->rotation(0), 270);
    editor->DeleteClick();
    // Queued after DeleteClick(), so the deletion takes its own default and this Yes goes to the
    // question asked on closing.
    msgs.answerNext(ui::MsgButton::Yes);
    editor->CloseClick();
    EXPECT_EQ(msgs.lastText(), "This document has been changed.\r\rDo you want to save the changes?");
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A2", "A3"}));
}

TEST_F(ImageEdit, UndoShowsTheOpeningDocumentAndCloseStoresItAgain)
{
    open(pdfOfPages("A", 2));
    importFile = w.dir.write("new.pdf", pdfOfPages("N", 1));
    // The import is stored at once, so by now the database has moved on from the document the
    // editor opened with.
    editor->ImportClick(PlacementMode::Append);
    ASSERT_EQ(pdf::pageCount(stored()), 3);
    editor->UndoClick();
    EXPECT_EQ(pdfPageTexts(editor->Viewer->document()), QStringList({"A1", "A2"}));
    EXPECT_EQ(pdf::pageCount(stored()), 3);  // Undo itself writes nothing
    // Going back to the opening document counts as a change, so closing asks; Yes writes the two
    // old pages over the three stored ones.
    msgs.answerNext(ui::MsgButton::Yes);
    editor->CloseClick();
    EXPECT_EQ(pdfPageTexts(stored()), QStringList({"A1", "A2"}));
}

TEST_F(ImageEdit, UndoWithoutAnOpeningDocumentSaysSo)
{
    // An empty container gives the editor no opening document to go back to, so Undo can only
    // report that.
    open(QByteArray());
    editor->UndoClick();
    EXPECT_EQ(msgs.lastText(), "Unable to restore original document");
}

TEST_F(ImageEdit, ExportWritesTheStoredDocumentUnderTheChosenName)
{
    open(pdfOfPages("A", 2));
    QString proposed;
    QString target = w.dir.file("documents/out.pdf");
    // Takes the place of the save dialog. target is captured by reference, so clearing it below
    // makes the second call return an empty name, which the editor treats as cancelled.
    editor->ChooseExportFile = [&](const QString &folder, const QString &name) {
        proposed = QDir(folder).filePath(name);
        return target;
    };
    editor->ExportClick();
    // The proposed name is the container's description with .pdf added, in the Document directory
    // from the ini.
    EXPECT_EQ(proposed, w.dir.file("documents/Letters.pdf"));
    EXPECT_EQ(pdfPageTexts(w.dir.read("documents/out.pdf")), QStringList({"A1", "A2"}));
    target.clear();
    editor->ExportClick();
    EXPECT_EQ(msgs.lastText(), "No file was exported");
}

TEST_F(ImageEdit, TheMailCarriesTheDocumentToThePersonAndTheFileGoesAfterwards)
{
    open(pdfOfPages("A", 1));
    QString to, attachment;
    bool attachmentThere = false;
    // Whether the file exists is recorded while the mail window is open, because it is deleted
    // once EmailClick() is done, even when the mail is rejected as here.
    testsupport::whenModal<TfmEmail2Cnote>([&](TfmEmail2Cnote *c) {
        to = c->EditTo->toPlainText();
        attachment = c->EditAttach->toPlainText();
        attachmentThere = QFile::exists(attachment);
        c->reject();
    });
    editor->EmailClick();
    EXPECT_EQ(to, "ann@example.com");
    EXPECT_EQ(attachment, w.dir.file("private/attachment.pdf"));
    EXPECT_TRUE(attachmentThere);
    EXPECT_FALSE(QFile::exists(attachment));
}
