/*
 * Drives the activity notes window and the editor frame inside it against a real ACTIVITY table in
 * a temporary directory. The window shares the fixture's open table, so typing puts the current
 * row in edit, and saving, cancelling or answering the closing prompt decides what becomes of it;
 * tests read the outcome from the table state, the dialog result and a separate query. Printing is
 * redirected to a PDF whose text is read back. Answers to message boxes and modal dialogs have to
 * be queued before the action that opens them. Merge printing is tested on a frame without the
 * window.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "clients/fmactivitynotes.h"
#include "clients/fmmergefields.h"
#include "clients/fmwpsetup.h"
#include "clients/mergefields.h"
#include "clients/noteseditorframe.h"
#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/printing.h"
#include "platform/wp/storage.h"
#include "shell/core/appcontext.h"
#include "shell/core/lenttimers.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// Runs `answer` on the modal dialog of type T once it shows.
template <typename T>
void whenShown(std::function<void(T *)> answer)
{
    // The zero timer fires inside the dialog's own event loop, so this must be called before the
    // blocking call that opens the dialog. A dialog of another type fails the assertion and is
    // left without an answer.
    QTimer::singleShot(0, [answer] {
        auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        answer(dlg);
    });
}

// Builds an application context from files in a temporary directory, plus a client database
// holding just the ACTIVITY table. The clock stands at 2:07:09 pm on March 5, 2024.
class ActivityNotesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A context of its own with its user configuration, as the program has it; no main window.
        QDir().mkpath(dir.file("program"));
        registry = std::make_unique<config::Registry>(dir.file("registry.ini"));
        // The Document entry becomes the frame's DocumentFolder, where the Save As test expects
        // its files.
        dir.write("PELKW.INI", "[Directories]\r\nDocument=" + dir.file("docs").toUtf8() + "\r\n");
        QDir().mkpath(dir.file("docs"));
        ctx = std::make_unique<AppContext>(dir.file("program"));
        ctx->setRegistry(registry.get());
        ctx->UserIni = std::make_unique<config::IniFile>(dir.file("PELKW.INI"));
        ctx->UserIniPath = dir.file("PELKW.INI");

        db.create(dir.file("pelk.abs"), 4096);
        db.createTable(*schema::findTable(schema::DatabaseId::ClientData, "ACTIVITY"));
        // Row 1 has no notes and exercises the defaults for an empty note; row 2 carries plain
        // text and serves the other tests of the window.
        db.execute("INSERT INTO ACTIVITY (UniqueID, ClientID, DependentID, ADate, Description, Notes) "
                   "VALUES (1, 7, 0, '2024-03-05', 'Call', NULL), (2, 7, 0, '2024-03-06', 'Meet', 'Bring forms')");
        activity = std::make_unique<db::Table>(db, "ACTIVITY");
        activity->setIndexName("idxPrimaryKey");
        activity->open();
        // Replaces the printer dialog for the whole process. `copies` is read at each print, so a
        // test sets it just before triggering one.
        wp::setPrinterChooser([this](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.file("printed.pdf"));
            printer.setCopyCount(copies);
            return true;
        });
    }
    void TearDown() override
    {
        // The chooser captured `this` and would outlive the fixture, so it is removed before the
        // object goes.
        wp::setPrinterChooser({});
        QLocale::setDefault(QLocale::c());
    }

    // Positions the shared table first, since the window works on its current row. Read-only has
    // to be chosen before show().
    std::unique_ptr<TfmActivityNotes> openNotes(int uniqueId, bool readOnly = false)
    {
        EXPECT_TRUE(activity->locate("UniqueID", uniqueId));
        auto fm = std::make_unique<TfmActivityNotes>(*ctx);
        fm->DSactivitynotes = activity.get();
        fm->Tag = 1;
        if (readOnly)
            fm->setReadOnly(true);
        fm->show();
        return fm;
    }

    QVariant storedNotes(int uniqueId)
    {
        // Queries the database instead of asking `activity`, whose current row may hold an unsaved
        // edit.
        return db.scalar("SELECT Notes FROM ACTIVITY WHERE UniqueID = :id", {{"id", uniqueId}});
    }

    QStringList printedPages()
    {
        // Gives one string per page with whitespace collapsed, so line breaks made by the layout
        // do not matter. Copies appear as repeated pages.
        QPdfDocument pdf;
        EXPECT_EQ(pdf.load(dir.file("printed.pdf")), QPdfDocument::Error::None);
        QStringList pages;
        for (int i = 0; i < pdf.pageCount(); ++i)
            pages << pdf.getAllText(i).text().simplified();
        return pages;
    }

    // Members are destroyed from the bottom up: the table before its database, the context before
    // the registry it points to, and the directory after everything that keeps files in it.
    testsupport::TempDir dir;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<config::Registry> registry;
    std::unique_ptr<AppContext> ctx;
    db::Database db;
    std::unique_ptr<db::Table> activity;
    os::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    int copies = 1;
};

TEST_F(ActivityNotesTest, NotesWithoutTextStartInEditWithTheActivityDefaults)
{
    // Written before the window opens, because the defaults are applied to an empty note on
    // opening.
    ctx->UserIni->writeString("ActivityNotes", "FontName", "Courier New");
    ctx->UserIni->writeString("ActivityNotes", "FontSize", "12");
    ctx->UserIni->writeString("ActivityNotes", "LeftMargin", "0.5");
    auto fm = openNotes(1);
    EXPECT_EQ(fm->windowTitle(), "Activity Notes");
    EXPECT_EQ(activity->state(), db::DataSet::State::Edit);
    EXPECT_FALSE(fm->Notes->ClearWPToolButton->isEnabled());
    EXPECT_TRUE(fm->Notes->SaveWPToolButton->isEnabled());
    EXPECT_TRUE(fm->Notes->CancelWPToolButton->isEnabled());
    // Margins are held in twips: 0.5 inch at 1440 to the inch is 720.
    EXPECT_EQ(fm->Notes->WPRichText->pageSetup().leftMargin, 720);
    QTest::keyClicks(fm->Notes->WPRichText, "x");
    QTextCursor c(fm->Notes->WPRichText->document());
    // charFormat() describes the character before the cursor, so position 1 looks at the typed
    // "x".
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_EQ(c.charFormat().fontPointSize(), 12);
    EXPECT_EQ(fm->Notes->DocumentFolder, dir.file("docs"));

    // Closing without typing would still ask: the defaults put the row in edit.
    messages.answerNext(ui::MsgButton::No);
    // "No" drops the edit: the row returns to Browse and the column stays NULL, not an empty text.
    fm->close();
    EXPECT_EQ(messages.lastText(), "Save Changes?");
    EXPECT_EQ(fm->result(), mrNo);
    EXPECT_EQ(activity->state(), db::DataSet::State::Browse);
    EXPECT_TRUE(storedNotes(1).isNull());
}

TEST_F(ActivityNotesTest, TypeFormatInsertAFieldSaveReopenAndPrint)
{
    auto fm = openNotes(2);
    EXPECT_EQ(activity->state(), db::DataSet::State::Browse);
    // Notes with text can be cleared at once; there is nothing to save yet.
    EXPECT_TRUE(fm->Notes->ClearWPToolButton->isEnabled());
    EXPECT_FALSE(fm->Notes->SaveWPToolButton->isEnabled());
    wp::Editor *editor = fm->Notes->WPRichText;
    EXPECT_EQ(editor->toPlainText(), "Bring forms");
    // The caret starts in front of the stored text, so it is moved to append.
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, " for ");
    EXPECT_EQ(activity->state(), db::DataSet::State::Edit);
    EXPECT_TRUE(fm->Notes->SaveWPToolButton->isEnabled());
    // Ctrl+B switches bold on for "Ann" and the second press switches it off, leaving the blank
    // and the field outside the bold run.
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, "Ann");
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, " ");
    // Queued first, because insertMergeFieldFromPicker blocks in the picker. Row 2 is the third
    // field, LastName, which the reopened document reports with number 3.
    whenShown<TfmMergeFields>([](TfmMergeFields *picker) {
        picker->ListBox1->setCurrentRow(2);
        picker->OKBtn->click();
    });
    fm->Notes->insertMergeFieldFromPicker();
    fm->Notes->SaveWPToolButton->trigger();
    EXPECT_EQ(fm->result(), mrOk);
    EXPECT_FALSE(fm->isVisible());
    EXPECT_EQ(activity->state(), db::DataSet::State::Browse);
    fm.reset();

    // Reopened: the text, its bold name and the field are all there.
    auto again = openNotes(2);
    wp::Editor *reopened = again->Notes->WPRichText;
    EXPECT_EQ(wp::plainText(*reopened->document()), QString::fromUtf8("Bring forms for Ann «LastName»"));
    QTextCursor bold(reopened->document());
    // "Bring forms for " is 16 characters long, so "Ann" fills positions 16 to 19 and position 18
    // lies within the name.
    bold.setPosition(18);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    ASSERT_EQ(wp::mergeFields(*reopened->document()).size(), 1);
    EXPECT_EQ(wp::mergeFields(*reopened->document())[0], (wp::MergeField{3, "LastName"}));

    copies = 2;
    again->Notes->PrintButton->trigger();
    // Two copies give two equal pages, and the field prints as its name because this window fills
    // in no values.
    EXPECT_EQ(printedPages(), (QStringList{QString::fromUtf8("Bring forms for Ann «LastName»"),
                                           QString::fromUtf8("Bring forms for Ann «LastName»")}));
    // Activity notes have no merge print.
    again->Notes->MergePrintItem->trigger();
    EXPECT_EQ(messages.lastText(), "Feature Not Available Yet");
    again->close();
    // Nothing was changed since reopening, so closing asks no question and ends with mrCancel.
    EXPECT_EQ(again->result(), mrCancel);
}

TEST_F(ActivityNotesTest, ClearAllTextAsksThenStoresNull)
{
    auto fm = openNotes(2);
    QTest::keyClicks(fm->Notes->WPRichText, "x");
    // The first answer leaves window and text alone; the second clears. Both go through the same
    // command, which must ask each time.
    messages.answerNext(ui::MsgButton::No);
    fm->Notes->ClearWPToolButton->trigger();
    EXPECT_TRUE(fm->isVisible());
    EXPECT_EQ(messages.lastText(),
              "Clear Selected\rSelecting Yes will purge the contents of the current document\r\r Are you sure?");
    messages.answerNext(ui::MsgButton::Yes);
    fm->Notes->ClearWPToolButton->trigger();
    EXPECT_EQ(fm->result(), mrOk);
    // Cleared notes are stored as NULL, the same state as a row that never had any, so reopening
    // would start it in edit with the defaults.
    EXPECT_TRUE(storedNotes(2).isNull());
}

TEST_F(ActivityNotesTest, CancelChangesKeepsTheStoredText)
{
    auto fm = openNotes(2);
    QTest::keyClicks(fm->Notes->WPRichText, "typed ");
    // Cancelling from the toolbar discards the edit without a prompt, unlike closing the window
    // with changes.
    fm->Notes->CancelWPToolButton->trigger();
    EXPECT_EQ(fm->result(), mrCancel);
    EXPECT_EQ(activity->state(), db::DataSet::State::Browse);
    EXPECT_EQ(storedNotes(2).toString(), "Bring forms");
}

TEST_F(ActivityNotesTest, ClosingPromptAnswers)
{
    {
        auto fm = openNotes(2);
        QTest::keyClicks(fm->Notes->WPRichText, "yes ");
        messages.answerNext(ui::MsgButton::Yes);
        fm->close();
        EXPECT_EQ(fm->result(), mrYes);
        QTextDocument stored;
        // The column holds the editor's storage form, so it is loaded into a document before its
        // plain text is compared. The typed "yes " comes first because the caret starts at the
        // beginning.
        wp::fromStorage(stored, storedNotes(2).toString());
        EXPECT_EQ(stored.toPlainText(), "yes Bring forms");
    }
    {
        auto fm = openNotes(2);
        QTest::keyClicks(fm->Notes->WPRichText, "pending ");
        messages.answerNext(ui::MsgButton::Cancel);
        fm->close();
        // Cancel closes without saving or discarding: the opener decides.
        EXPECT_EQ(fm->result(), mrCancel);
        EXPECT_FALSE(fm->isVisible());
        // The row is still in edit after the window has gone, so whoever opened it has to post or
        // cancel. The next line does that here.
        EXPECT_EQ(activity->state(), db::DataSet::State::Edit);
        activity->cancel();
    }
}

TEST_F(ActivityNotesTest, FailedSaveKeepsTheWindowOpen)
{
    // Makes posting fail the way a database error would, at the moment the row is about to be
    // written.
    activity->beforePost = [](db::DataSet &) { throw db::Error("Disk full"); };
    auto fm = openNotes(2);
    // The ticker runs only while the window is active, and the timer check further down depends on
    // it.
    QApplication::setActiveWindow(fm.get());
    QTest::keyClicks(fm->Notes->WPRichText, "x");
    fm->Notes->SaveWPToolButton->trigger();
    EXPECT_EQ(messages.lastText(), "Disk full");
    EXPECT_TRUE(fm->isVisible());
    // Staying in edit keeps the typed text available for another attempt.
    EXPECT_EQ(activity->state(), db::DataSet::State::Edit);

    // The same through the closing prompt: the window stays, and its clock keeps running.
    messages.answerNext(ui::MsgButton::Yes);
    fm->close();
    EXPECT_EQ(messages.lastText(), "Disk full");
    EXPECT_TRUE(fm->isVisible());
    EXPECT_TRUE(fm->ActNotesSBTimer->isActive());
    // The window is still open on an unsaved row, so the test removes the hook and drops the edit
    // itself.
    activity->beforePost = nullptr;
    activity->cancel();
}

TEST_F(ActivityNotesTest, ReadOnlyViewOffersNoClearingAndNoPrompt)
{
    auto fm = openNotes(2, true);
    EXPECT_FALSE(fm->Notes->ClearWPToolButton->isVisible());
    // The keystroke must change neither the text nor the table state; otherwise closing would
    // raise the save prompt.
    QTest::keyClicks(fm->Notes->WPRichText, "x");
    EXPECT_EQ(fm->Notes->WPRichText->toPlainText(), "Bring forms");
    const int before = messages.count();
    fm->close();
    EXPECT_EQ(messages.count(), before);
    EXPECT_EQ(activity->state(), db::DataSet::State::Browse);
}

TEST_F(ActivityNotesTest, DateStampsAndStatusBar)
{
    auto fm = openNotes(2);
    wp::Editor *editor = fm->Notes->WPRichText;
    editor->moveCursor(QTextCursor::End);
    // The two stamps differ in form: the button writes "2:07pm" after a blank, while
    // insertDateAndTime puts a dash before the time and shortens the suffix to "p".
    fm->Notes->InsertDateTimeButton->trigger();
    EXPECT_EQ(editor->toPlainText(), "Bring forms3/5/2024 2:07pm");
    fm->Notes->insertDateAndTime();
    EXPECT_EQ(editor->toPlainText(), "Bring forms3/5/2024 2:07pm3/5/2024 - 2:07p");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "ab");
    // Pending events run before the panels are read. Line and column count from 1, so the caret
    // after "ab" on the second line shows 2 and 3.
    QApplication::processEvents();
    EXPECT_EQ(fm->Notes->PagePanel->text(), " Page 1");
    EXPECT_EQ(fm->Notes->LinePanel->text(), "2");
    EXPECT_EQ(fm->Notes->XPosPanel->text(), "3");

    // Stands in for the real keyboard state: Caps Lock on, Num Lock off. An inactive key shows as
    // a single blank, not as empty text.
    fm->Notes->ReadLockKeys = [] { return wp::LockKeys{true, false}; };
    QApplication::setActiveWindow(fm.get());
    EXPECT_TRUE(fm->ActNotesSBTimer->isActive());
    EXPECT_EQ(fm->ActNotesSBTimer->objectName(), LentTimerName(LentTimer::ActNotesSB));
    EXPECT_EQ(fm->ActNotesSBTimer->interval(), 1000);
    // Fires the tick by hand, so the test does not wait out the one-second interval.
    QMetaObject::invokeMethod(fm->ActNotesSBTimer, "timeout");
    EXPECT_EQ(fm->Notes->DatePanel->text(), "3/5/2024 2:07:09pm");
    EXPECT_EQ(fm->Notes->CapsPanel->text(), "Caps");
    EXPECT_EQ(fm->Notes->NumPanel->text(), " ");
    EXPECT_EQ(fm->Notes->InsertPanel->text(), "Ins");
    // The Insert key switches the editor to overwriting, but the panel shows it only at the next
    // tick.
    QTest::keyClick(editor, Qt::Key_Insert);
    QMetaObject::invokeMethod(fm->ActNotesSBTimer, "timeout");
    EXPECT_EQ(fm->Notes->InsertPanel->text(), " ");
    messages.answerNext(ui::MsgButton::No);
    fm->close();
    EXPECT_FALSE(fm->ActNotesSBTimer->isActive());
}

TEST_F(ActivityNotesTest, TickerRunsOnlyWhileTheWindowIsActive)
{
    auto fm = openNotes(2);
    // The clock of the status bar moves only through the ticker: let it fire for a moment.
    auto ticksWithin = [&fm] {
        // Empties the date panel and lets events run for 80 ms; text in it afterwards proves that
        // a tick arrived.
        fm->Notes->DatePanel->clear();
        QEventLoop loop;
        QTimer::singleShot(80, &loop, &QEventLoop::quit);
        loop.exec();
        return !fm->Notes->DatePanel->text().isEmpty();
    };
    QApplication::setActiveWindow(fm.get());
    EXPECT_TRUE(fm->ActNotesSBTimer->isActive());
    // At the normal 1000 ms no tick would fall within the 80 ms window, so the interval is
    // shortened to 5.
    fm->ActNotesSBTimer->setInterval(5);
    EXPECT_TRUE(ticksWithin());
    EXPECT_EQ(fm->Notes->DatePanel->text(), "3/5/2024 2:07:09pm");

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(fm->ActNotesSBTimer->isActive());
    EXPECT_FALSE(ticksWithin());

    QApplication::setActiveWindow(fm.get());
    EXPECT_TRUE(fm->ActNotesSBTimer->isActive());
    // The shortened interval has to survive the stop and restart, or this wait would see no tick.
    EXPECT_TRUE(ticksWithin());
    fm->close();
    EXPECT_FALSE(fm->ActNotesSBTimer->isActive());
    EXPECT_FALSE(ticksWithin());
}

TEST_F(ActivityNotesTest, MergePrintFillsTheFieldsOnlyWhilePrinting)
{
    // The fixture creates only ACTIVITY, so the source of the merge values is added here.
    db.createTable(*schema::findTable(schema::DatabaseId::ClientData, "CLIENT"));
    db.execute("INSERT INTO CLIENT (ClientID, FirstName, LastName) VALUES (7, 'John', 'Smith')");
    db::Table client(db, "CLIENT");
    client.open();
    NotesEditorFrame frame;
    frame.MergePrintMode = NotesEditorFrame::MergePrint::Print;
    // The frame is given the table's address, and `client` is declared before the frame so that it
    // outlives it. The current row supplies the values.
    frame.setMergeRow(&client, msPersonRow);
    int before = 0, after = 0;
    frame.BeforeMergePrint = [&] { ++before; return true; };
    frame.AfterMergePrint = [&] { ++after; };
    frame.WPRichText->insertTextAtCaret("Dear ");
    frame.WPRichText->insertMergeField({2, "FirstName"});
    frame.WPRichText->insertTextAtCaret(",");
    copies = 3;
    frame.MergePrintItem->trigger();
    EXPECT_EQ(printedPages(), (QStringList{"Dear John,", "Dear John,", "Dear John,"}));
    // The hooks enclose the print job, not each copy: three pages, one call of either.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // Values replace the field names only for the duration of the print, so a later save cannot
    // store "John" in place of the field.
    EXPECT_FALSE(frame.WPRichText->showsMergeValues());
    EXPECT_EQ(wp::plainText(*frame.WPRichText->document()), QString::fromUtf8("Dear «FirstName»,"));
    // A refused start (a locked note) prints nothing.
    QFile::remove(dir.file("printed.pdf"));
    // The PDF of the first print was removed above, so a file found afterwards could only come
    // from this refused attempt.
    frame.BeforeMergePrint = [] { return false; };
    frame.MergePrintItem->trigger();
    EXPECT_FALSE(QFile::exists(dir.file("printed.pdf")));
}

TEST_F(ActivityNotesTest, SaveAsWritesByExtensionAndAsksForOthers)
{
    auto fm = openNotes(2);
    auto saveAs = [&](const QString &name) {
        // The callback runs after this lambda has moved on to trigger(), and it keeps its own copy
        // of the name.
        whenShown<QFileDialog>([name](QFileDialog *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Save");
            dlg->selectFile(name);
            // accept() is a protected slot of QFileDialog, so it is invoked by name.
            QMetaObject::invokeMethod(dlg, "accept");
        });
        fm->Notes->SaveAsItem->trigger();
    };
    saveAs("note.TXT");
    // The upper-case extension still selects plain text, written as UTF-8 with a byte order mark.
    // The literal is split because "B" is a hex digit and would otherwise be read as part of the
    // \xBF escape.
    EXPECT_EQ(dir.read("docs/note.TXT"), "\xEF\xBB\xBF" "Bring forms");
    saveAs("note.rtf");
    EXPECT_TRUE(dir.read("docs/note.rtf").startsWith("{\\rtf1"));
    const int before = messages.count();
    // An extension other than the known ones raises a question. "No" writes no file; "Yes" writes
    // rich text under the name as given.
    messages.answerNext(ui::MsgButton::No);
    saveAs("note.doc");
    EXPECT_EQ(messages.count(), before + 1);
    EXPECT_EQ(messages.lastText(), "No File Extension\r\rContinue?");
    EXPECT_FALSE(QFile::exists(dir.file("docs/note.doc")));
    messages.answerNext(ui::MsgButton::Yes);
    saveAs("note.doc");
    EXPECT_TRUE(dir.read("docs/note.doc").startsWith("{\\rtf1"));
    // A name without extension gets the dialog's default one and is rich text.
    saveAs("plain");
    // The appended extension is upper case, and it passes without the question asked for
    // "note.doc".
    EXPECT_TRUE(dir.read("docs/plain.RTF").startsWith("{\\rtf1"));
    fm->close();
}

TEST_F(ActivityNotesTest, DefaultsCommandOpensTheActivitySection)
{
    auto fm = openNotes(2);
    // The setup dialog has to open on the section of this window, since OK writes the font size
    // into the section shown there.
    whenShown<TfmWPSetup>([](TfmWPSetup *dlg) {
        EXPECT_EQ(dlg->Category, "ActivityNotes");
        EXPECT_EQ(dlg->CategoryList->currentText(), "ActivityNotes");
        dlg->FontSize->setText("14");
        dlg->BitBtnOk->click();
    });
    fm->Notes->DefaultsItem->trigger();
    EXPECT_EQ(ctx->UserIni->readString("ActivityNotes", "FontSize"), "14");
    fm->close();
}

} // namespace
