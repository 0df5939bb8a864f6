// The word-processing window as a user works it: typing, saving and opening files, page ranges.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

#include "clients/noteseditorframe.h"
#include "correspondence/fmprintselection.h"
#include "correspondence/fmwordp.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Drives the real word-processing window through its own methods and actions, with the parts that
// would wait for a person replaced. The file chooser returns `chosen` and counts its calls, the
// printer chooser sends the output to a PDF file, and message boxes take their answers from a
// queue. A test therefore sets `chosen` and queues its answers before the call that uses them,
// then checks the window, the messages and the files left in the workstation's folder.
class WordProcessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = new TfmWordp(ws.ctx);
        // An empty `chosen` plays the part of a cancelled dialog; the two counters show which kind
        // of dialog was asked for.
        w->ChooseFile = [this](const QString &, const QString &, bool save) {
            (save ? saveAsked : openAsked) += 1;
            return chosen;
        };
        w->show();
        wp::setPrinterChooser([this](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfFile);
            return true;
        });
    }
    void TearDown() override
    {
        // The chooser is set for the wp namespace, not for this window, and its lambda holds the
        // fixture's `this`, so it has to go before the fixture does.
        wp::setPrinterChooser({});
        // Null when the test has already closed the window for good. Otherwise the changed flag is
        // cleared first, so that close() does not ask about unsaved text with no answer queued.
        if (w) {
            w->Notes->WPRichText->setChanged(false);
            w->close();
        }
    }

    void type(const QString &text)
    {
        w->Notes->WPRichText->setFocus();
        w->Notes->WPRichText->insertTextAtCaret(text);
    }

    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
    QPointer<TfmWordp> w;
    QString chosen;
    int saveAsked = 0;
    int openAsked = 0;
    // Initialised from ws.dir, so ws must stay declared above it.
    QString pdfFile = ws.dir.file(QStringLiteral("pages.pdf"));
};

} // namespace

TEST_F(WordProcessing, TypingMarksThePagePanelAndSavingAnUntitledDocumentAsksForAName)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Word Processing - (Untitled)"));
    EXPECT_EQ(w->Notes->PagePanel->text(), QStringLiteral(" Page 1"));
    type(QStringLiteral("Hello"));
    EXPECT_EQ(w->Notes->PagePanel->text(), QStringLiteral("* Page 1"));
    chosen = ws.dir.file(QStringLiteral("hello.rtf"));
    ASSERT_TRUE(w->SaveDocument());
    EXPECT_EQ(saveAsked, 1);
    EXPECT_EQ(w->Notes->PagePanel->text(), QStringLiteral(" Page 1"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Word Processing - ") + chosen);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("{\\rtf"));
}

TEST_F(WordProcessing, TextFileAsksToSwitchOffRtfFormattingAndRtfDoesNot)
{
    chosen = ws.dir.file(QStringLiteral("plain.TXT"));
    // The content starts like RTF on purpose: with formatting switched off it has to show up
    // letter for letter.
    ws.dir.write(QStringLiteral("plain.TXT"), "{\\rtf1 not really}");
    messages.answerNext(ui::MsgButton::Yes);
    ASSERT_TRUE(w->OpenDocument());
    EXPECT_EQ(messages.lastText(), QStringLiteral("Switch off RTF formatting"));
    EXPECT_EQ(w->Notes->WPRichText->toPlainText(), QStringLiteral("{\\rtf1 not really}"));
    EXPECT_FALSE(w->Notes->WPRichText->isChanged());

    // Empties the message log, so that the count of 0 below covers just the RTF save and reopen.
    messages.clear();
    type(QStringLiteral("RTF file: "));
    chosen = ws.dir.file(QStringLiteral("letter.rtf"));
    ASSERT_TRUE(w->SaveDocumentAs());
    chosen = ws.dir.file(QStringLiteral("letter.rtf"));
    ASSERT_TRUE(w->OpenDocument());
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(w->Notes->WPRichText->toPlainText().startsWith(QStringLiteral("RTF file: ")));
}

TEST_F(WordProcessing, OpenWithUnsavedChangesChoosesTheFileFirstThenAsks)
{
    ws.dir.write(QStringLiteral("other.txt"), "Other text");
    type(QStringLiteral("Draft"));
    chosen = ws.dir.file(QStringLiteral("other.txt"));
    // Answers are used up in the order the questions come, so swapping these two lines would save
    // the draft.
    messages.answerNext(ui::MsgButton::No);   // Save Changes? No: the draft is dropped
    messages.answerNext(ui::MsgButton::Yes);  // plain text
    ASSERT_TRUE(w->OpenDocument());
    EXPECT_EQ(openAsked, 1);
    EXPECT_EQ(messages.texts(), QStringList({"Save Changes?", "Switch off RTF formatting"}));
    EXPECT_EQ(w->Notes->WPRichText->toPlainText(), QStringLiteral("Other text"));
}

TEST_F(WordProcessing, SaveAsWithoutAKnownExtensionAsks)
{
    type(QStringLiteral("x"));
    chosen = ws.dir.file(QStringLiteral("memo.doc"));
    // Declining has to end the save before a file is made, which the exists() check confirms.
    messages.answerNext(ui::MsgButton::No);
    EXPECT_FALSE(w->SaveDocumentAs());
    EXPECT_EQ(messages.lastText(), QStringLiteral("No File Extension\r\rContinue?"));
    EXPECT_FALSE(QFile::exists(chosen));
    chosen = ws.dir.file(QStringLiteral("memo.TXT"));
    ASSERT_TRUE(w->SaveDocumentAs());
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Plain text, not RTF (the writer may lead with a byte-order mark).
    EXPECT_EQ(QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).trimmed(), QStringLiteral("x"));
}

TEST_F(WordProcessing, PageRangeWithItsFirstValuePrintsEveryPageAndCancelPrintsNothing)
{
    type(QStringLiteral("Page one"));
    w->Notes->WPRichText->insertPageBreak();
    type(QStringLiteral("Page two"));
    // Registered before PrintPageRange, because the modal dialog holds that call until a button is
    // clicked.
    testsupport::whenModal<TfmPrintSelection>([](TfmPrintSelection *d) {
        // The proposed range runs far past the end of this two-page document, yet the PDF must
        // hold 2 pages and no blank ones.
        EXPECT_EQ(d->Pages->text(), QStringLiteral("1-99"));
        d->OKBtn->click();
    });
    w->PrintPageRange();
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(pdfFile), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 2);
    pdf.close();
    // Without this removal the PDF of the first run would still be there and the check after
    // Cancel would fail.
    QFile::remove(pdfFile);
    testsupport::whenModal<TfmPrintSelection>([](TfmPrintSelection *d) { d->CancelBtn->click(); });
    w->PrintPageRange();
    EXPECT_FALSE(QFile::exists(pdfFile));
    testsupport::whenModal<TfmPrintSelection>([](TfmPrintSelection *d) {
        d->Pages->setText(QStringLiteral("2"));
        d->OKBtn->click();
    });
    w->PrintPageRange();
    ASSERT_EQ(pdf.load(pdfFile), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.getAllText(0).text().contains(QStringLiteral("Page two")));
}

TEST_F(WordProcessing, PageNumbersGoIntoTheFooterAndUndoTakesTypingBack)
{
    w->PrintPageNumbers1->setChecked(true);
    EXPECT_TRUE(w->Notes->WPRichText->pageSetup().pageNumbersInFooter);
    type(QStringLiteral("Body"));
    w->Notes->WPRichText->insertPageBreak();
    type(QStringLiteral("More"));
    w->Print1->trigger();
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(pdfFile), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 2);
    // Index 1 is the second page. Its typed text, "More", has no digit, so the 2 must come from
    // the footer.
    EXPECT_TRUE(pdf.getAllText(1).text().contains(QStringLiteral("2")));

    const QString before = w->Notes->WPRichText->toPlainText();
    // "Oops" goes in at the very start, away from the earlier typing, so that the undo has to
    // remove it and leave the rest as it was.
    QTextCursor start = w->Notes->WPRichText->textCursor();
    start.movePosition(QTextCursor::Start);
    w->Notes->WPRichText->setTextCursor(start);
    type(QStringLiteral("Oops"));
    w->Undo1->trigger();
    EXPECT_EQ(w->Notes->WPRichText->toPlainText(), before);
}

TEST_F(WordProcessing, ClosingWithChangesAsksAndCancelledSaveKeepsTheWindow)
{
    type(QStringLiteral("Keep me"));
    chosen.clear(); // the save dialog is cancelled
    // Yes leads to the file dialog, which returns no name; the failed save must then keep the
    // window open.
    messages.answerNext(ui::MsgButton::Yes);
    w->close();
    EXPECT_TRUE(w->isVisible());
    messages.answerNext(ui::MsgButton::No);
    w->close();
    // No event loop runs here, so the window's deferred deletion has to be delivered by hand
    // before the pointer can turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}
