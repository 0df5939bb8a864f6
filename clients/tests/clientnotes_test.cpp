// The notes of a client on the client screen's Notes tab, driven as a user drives them: Add,
// typing, Save, the lock, the prints and "Quick Merge"; then the CNOTE rows are read. A locked
// note is refused by the file itself, whatever path tries to change it.

#include <optional>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTest>
#include <QtPdf/QPdfDocument>

#include <gtest/gtest.h>

#include "clients/fmclient.h"
#include "clients/tests/clientscreen.h"
#include "clients/noterules.h"
#include "clients/personnotes.h"
#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "platform/wp/storage.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

using clienttest::storedNote;

// The expected texts below spell this moment out as 09:30:05 on March 15, 2026, so another start
// time means changing them too.
const QDateTime Now = clienttest::ScreenNow;

// Adds nothing to the shared fixture and gives these tests a suite name of their own. The context,
// the clock and the scripted messages come from the base; the expectations below rely on its
// client being 7-0, Ted Jones of Acme.
class ClientNotes : public clienttest::ClientScreenTest
{
};

} // namespace

// Two readers have to agree on what a locked note is: IsNoteLocked in the program and the mark in
// the schema, looked for in the stored text. If they drifted apart, the screen could offer changes
// that the file refuses, or the reverse.
TEST(NoteRules, TheLockIsTheStoredCommentAndTheFileKnowsItByTheSameText)
{
    const QString locked = storedNote("final", true);
    EXPECT_TRUE(IsNoteLocked(locked));
    EXPECT_TRUE(locked.contains(QString::fromLatin1(schema::LockedNoteMark))) << locked.toStdString();
    EXPECT_FALSE(IsNoteLocked(storedNote("draft")));
    // Typed text that reads like the mark is text, not a lock.
    const QString typed = storedNote(QString::fromLatin1(schema::LockedNoteMark));
    // Storage must change typed text enough that the mark no longer appears in it literally;
    // otherwise a plain search for the mark would freeze an ordinary note.
    EXPECT_FALSE(IsNoteLocked(typed));
    EXPECT_FALSE(typed.contains(QString::fromLatin1(schema::LockedNoteMark)));

    EXPECT_EQ(NoteLockLine(Now, "ann"), "This note was locked 03/15/2026 09:30:05 by ann");
    // An empty user name drops the " by " as well, leaving nothing after the time.
    EXPECT_EQ(NoteLockLine(Now, QString()), "This note was locked 03/15/2026 09:30:05");
}

// Descriptions are made from the clock, so the test saves two notes at the same instant and a
// third 20 seconds later. The user must still be able to tell the three apart.
TEST_F(ClientNotes, NotesAddedInOneMinuteOrOneSecondGetDistinctDescriptions)
{
    TfmClient &w = open();
    TPersonNotes &notes = *w.NotesTab;
    EXPECT_FALSE(notes.SaveBtn->isEnabled());
    notes.AddBtn->click();
    ASSERT_TRUE(notes.isEditing()) << messages.lastText().toStdString();
    EXPECT_FALSE(notes.AddBtn->isEnabled());
    EXPECT_FALSE(w.NextBtn->isEnabled()) << "the client stays while its note is written";
    typeInto(notes.Notes->WPRichText, "Called about the renewal");
    notes.SaveBtn->click();
    ASSERT_FALSE(notes.isEditing()) << messages.lastText().toStdString();

    // The clock has not moved since the first note, so this one starts from the same description
    // and has to be given a suffix.
    notes.AddBtn->click();
    typeInto(notes.Notes->WPRichText, "Second call");
    notes.SaveBtn->click();
    ASSERT_FALSE(notes.isEditing()) << messages.lastText().toStdString();
    clock.set(Now.addSecs(20));
    notes.AddBtn->click();
    typeInto(notes.Notes->WPRichText, "Third call");
    notes.SaveBtn->click();

    // 09:30:05 plus 20 seconds is 09:30:25: the third note has a description of its own and needs
    // no "(2)", though it falls in the same minute.
    EXPECT_EQ(descriptions(), (QStringList{"2026-03-15 09:30:05a", "2026-03-15 09:30:05a (2)", "2026-03-15 09:30:25a"}));
    QTextDocument doc;
    // The column holds the editor's storage form, so it is read back into a document before its
    // words are compared.
    wp::fromStorage(doc, storedText("2026-03-15 09:30:05a"));
    EXPECT_EQ(doc.toPlainText(), "Called about the renewal");
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT count(*) FROM CNOTE WHERE ClientID = 7 AND DependentID = 0").toInt(), 3);
    EXPECT_EQ(notes.LockPanel->text(), "Unlocked");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

// Goes from the outside in: first the lock button and its question, then typing and deleting on
// the screen, and last SQL that bypasses the screen. After the refusals the stored text is
// compared with the copy taken right after locking.
TEST_F(ClientNotes, LockedNoteRefusesTypingAndDeletionHereAndInTheFile)
{
    // Set before the lock is made, because the lock line written into the note names this user.
    ctx.LoginUser = "ann";
    addNote("Meeting", storedNote("Agreed on the plan"));
    TfmClient &w = open();
    TPersonNotes &notes = *w.NotesTab;

    // No to the lock's question changes nothing.
    messages.answerNext(ui::MsgButton::No);
    notes.NoteLockSBtn->trigger();
    EXPECT_FALSE(IsNoteLocked(storedText("Meeting")));
    messages.answerNext(ui::MsgButton::Yes);
    notes.NoteLockSBtn->trigger();
    const QString locked = storedText("Meeting");
    ASSERT_TRUE(IsNoteLocked(locked)) << messages.lastText().toStdString();
    QTextDocument doc;
    wp::fromStorage(doc, locked);
    EXPECT_TRUE(doc.toPlainText().contains("This note was locked 03/15/2026 09:30:05 by ann")) << doc.toPlainText().toStdString();
    EXPECT_EQ(notes.LockPanel->text(), "Locked");
    EXPECT_FALSE(notes.isEditing());

    // Emptied so that the message read next can only come from the typing, not from the lock's
    // question.
    messages.clear();
    typeInto(notes.Notes->WPRichText, "x");
    EXPECT_EQ(messages.lastText(), "Record Locked");
    EXPECT_FALSE(notes.isEditing());
    EXPECT_EQ(storedText("Meeting"), locked);

    // No to the delete question shows nothing more; Yes meets the lock.
    messages.clear();
    messages.answerNext(ui::MsgButton::No);
    notes.DeleteBtn->click();
    // Compares the whole list, not just the last text: after No, the lock must not be mentioned.
    EXPECT_EQ(messages.texts(), QStringList{"Delete selected, are you sure ?"});
    messages.answerNext(ui::MsgButton::Yes);
    notes.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "You cannot delete a locked note record");
    EXPECT_EQ(storedText("Meeting"), locked);

    // Whatever path of the program tries: the file refuses it.
    EXPECT_THROW(ctx.dbPELK.execute("UPDATE CNOTE SET NoteText = 'gone'"), db::FrozenRowError);
    // The description is frozen along with the text, although the lock itself is kept in NoteText.
    EXPECT_THROW(ctx.dbPELK.execute("UPDATE CNOTE SET NoteDesc = 'renamed'"), db::FrozenRowError);
    EXPECT_THROW(ctx.dbPELK.execute("DELETE FROM CNOTE"), db::FrozenRowError);
    EXPECT_EQ(storedText("Meeting"), locked);
}

TEST_F(ClientNotes, LockWithoutALoggedInUserNamesNobody)
{
    addNote("Meeting", storedNote("Agreed"));
    TfmClient &w = open();
    // No answer is queued here, so the lock goes through on the reply that the scripted messages
    // give by default.
    w.NotesTab->NoteLockSBtn->trigger();
    QTextDocument doc;
    wp::fromStorage(doc, storedText("Meeting"));
    // The line break right after the seconds proves that the lock line ends there; the words alone
    // would also match a line that goes on with a name.
    EXPECT_TRUE(doc.toPlainText().contains("This note was locked 03/15/2026 09:30:05\n")) << doc.toPlainText().toStdString();
    EXPECT_FALSE(doc.toPlainText().contains(" by "));
}

// The header is added for the print alone. The test compares the stored text before and after, and
// checks that printing leaves the editor neither in edit mode nor unlocked.
TEST_F(ClientNotes, PrintedHeaderIsOnThePageAndNeverInTheNote)
{
    const QString locked = storedNote("Agreed on the plan", true);
    addNote("Meeting", locked);
    TfmClient &w = open();
    TPersonNotes &notes = *w.NotesTab;

    messages.answerNext(ui::MsgButton::Yes);
    notes.Notes->PrintButton->trigger();
    EXPECT_EQ(messages.lastText(), "Print Name and Description?");
    const QStringList pages = printedPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], "NAME: Jones Ted DESCRIPTION: Meeting Agreed on the plan");
    EXPECT_EQ(storedText("Meeting"), locked);
    EXPECT_FALSE(notes.isEditing());
    // The flag must be down again once the print is done, as the note is back to ordinary use from
    // here on.
    EXPECT_FALSE(notes.PrintingNote);

    // Still locked after printing.
    messages.clear();
    typeInto(notes.Notes->WPRichText, "x");
    EXPECT_EQ(messages.lastText(), "Record Locked");

    // No prints the note as it stands; a client reported by company is named by it.
    messages.answerNext(ui::MsgButton::No);
    notes.Notes->PrintButton->trigger();
    // The list holds this print's page and not the one printed before, so the pages can be
    // compared without clearing anything.
    EXPECT_EQ(printedPages(), QStringList{"Agreed on the plan"});
    ctx.dbPELK.execute("UPDATE CLIENT SET ReportCompany = 1");
    // The UPDATE went straight to the file, so the screen's dataset still holds the old row;
    // without the refresh the header would name Ted Jones again.
    w.DBclient.refresh();
    messages.answerNext(ui::MsgButton::Yes);
    notes.Notes->PrintButton->trigger();
    // value(0) gives an empty text when nothing was printed, so the check fails instead of reading
    // past the end of the list.
    EXPECT_TRUE(printedPages().value(0).startsWith("NAME: Acme DESCRIPTION: Meeting"));
}

// Printing with a header while a note is being edited first has to settle the edit. Here the user
// declines to save, so the typed words must be missing from both the page and the file.
TEST_F(ClientNotes, ChangesBeingTypedAreSavedOrDroppedBeforeAHeaderIsPrinted)
{
    addNote("Meeting", storedNote("Agreed"));
    TfmClient &w = open();
    TPersonNotes &notes = *w.NotesTab;
    // Typing into an unlocked note starts the edit by itself, with no button pressed.
    typeInto(notes.Notes->WPRichText, "Draft ");
    ASSERT_TRUE(notes.isEditing());
    messages.answerNext(ui::MsgButton::Yes); // the header
    messages.answerNext(ui::MsgButton::No);  // "Save Changes?"
    // The print takes the queued answers in the order they were given: Yes to the header, then No
    // to saving. Swapped, they would print without the header.
    notes.Notes->PrintButton->trigger();
    EXPECT_FALSE(notes.isEditing());
    EXPECT_EQ(printedPages(), QStringList{"NAME: Jones Ted DESCRIPTION: Meeting Agreed"});
    QTextDocument doc;
    wp::fromStorage(doc, storedText("Meeting"));
    EXPECT_EQ(doc.toPlainText(), "Agreed");
}

// A locked note can't be changed in the file, yet its merge fields can still be filled for a
// print: "Dear " followed by the FirstName field prints as "Dear Ted", and the stored note keeps
// its lock.
TEST_F(ClientNotes, MergePrintFillsTheFieldsOfALockedNoteToo)
{
    addNote("Letter", storedNote("Dear ", true, {{2, "FirstName"}}));
    TfmClient &w = open();
    w.NotesTab->Notes->MergePrintItem->trigger();
    EXPECT_EQ(printedPages(), QStringList{"Dear Ted"});
    EXPECT_TRUE(IsNoteLocked(storedText("Letter")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

TEST_F(ClientNotes, QuickMergeMakesAMergedNoteFromTheChosenDocument)
{
    std::optional<QuickWriteDocument> choice;
    // The picker is a replaceable function shared by the class, so the old one is put back when
    // the test ends, even after a failed ASSERT. The lambda holds `choice` by reference: assigning
    // to it later changes what the next Quick Merge receives. `choice` is declared first so that
    // it outlives the lambda.
    const QScopedValueRollback<decltype(TfmClient::SelectQuickWriteDocument)> picker(
        TfmClient::SelectQuickWriteDocument, [&](AppContext &, QWidget *) { return choice; });
    const QString letter = storedNote("Dear ", false, {{2, "FirstName"}});
    TfmClient &w = open();
    TPersonNotes &notes = *w.NotesTab;
    ASSERT_TRUE(notes.QuickMergeSBtn->isVisible());

    // Cancel in the picker makes no note.
    notes.QuickMergeSBtn->trigger();
    EXPECT_TRUE(descriptions().isEmpty());

    choice = QuickWriteDocument{"Welcome", letter, true};
    notes.QuickMergeSBtn->trigger();
    // The same document again with merging off, to show that the flag and not the document decides
    // whether the fields are filled.
    choice->AutoMerge = false;
    notes.QuickMergeSBtn->trigger();
    // Quick Merge writes the month as a name, "2026-Mar-15", where the Add button writes
    // "2026-03-15". The clock stands still, so the second note gets the "(2)" here too.
    EXPECT_EQ(descriptions(), (QStringList{"2026-Mar-15 09:30:05a", "2026-Mar-15 09:30:05a (2)"}));
    QTextDocument merged, unmerged;
    wp::fromStorage(merged, storedText("2026-Mar-15 09:30:05a"));
    wp::fromStorage(unmerged, storedText("2026-Mar-15 09:30:05a (2)"));
    EXPECT_EQ(merged.toPlainText(), "Dear Ted");
    // The unmerged note must keep the field itself, so that it can still be filled later.
    EXPECT_EQ(wp::mergeFields(unmerged), (QList<wp::MergeField>{{2, "FirstName"}}));
    EXPECT_FALSE(notes.isEditing());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

// Covers two ways out of an unfinished note, one with each answer: changing the tab with No drops
// the typing, closing the window with Yes saves it.
TEST_F(ClientNotes, LeavingTheTabOrClosingAsksAboutTheNoteBeingWritten)
{
    addNote("Meeting", storedNote("Agreed"));
    TfmClient &w = open();
    TPersonNotes &notes = *w.NotesTab;
    typeInto(notes.Notes->WPRichText, "Changed ");
    messages.answerNext(ui::MsgButton::No);
    w.Notebook->setCurrentIndex(TfmClient::pgGeneral);
    EXPECT_EQ(messages.lastText(), "Save Changes?");
    EXPECT_FALSE(notes.isEditing());
    QTextDocument doc;
    wp::fromStorage(doc, storedText("Meeting"));
    EXPECT_EQ(doc.toPlainText(), "Agreed");

    w.Notebook->setCurrentIndex(TfmClient::pgNotes);
    // Typing lands in front of the stored text, so the final "Kept Agreed" also proves that the
    // dropped "Changed " did not come back with the tab.
    typeInto(notes.Notes->WPRichText, "Kept ");
    messages.answerNext(ui::MsgButton::Yes);
    w.close();
    // The closed window is destroyed by a deferred delete, which no running event loop carries out
    // here, so it is forced. From this line on `w` and `notes` refer to destroyed objects and must
    // not be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fmClient, nullptr);
    wp::fromStorage(doc, storedText("Meeting"));
    EXPECT_EQ(doc.toPlainText(), "Kept Agreed");
}

TEST_F(ClientNotes, EditorMenuSetsTheLayoutKeptWithTheWindowAndOffersNoBookmark)
{
    // Lists the menu's texts in order with a "*" before a checked item, so that one comparison
    // covers the entries, their order and the check mark.
    auto layoutItems = [](NotesEditorFrame *notes) {
        QStringList items;
        for (QAction *a : notes->LayoutMenu->actions())
            items << (a->isChecked() ? "*" : "") + a->text();
        return items;
    };
    {
        TfmClient &w = open();
        NotesEditorFrame *notes = w.NotesTab->Notes;
        // ASSERT rather than EXPECT, because the lines that follow use the pointer.
        ASSERT_NE(notes->LayoutMenu, nullptr);
        EXPECT_TRUE(notes->PopupMenu->actions().contains(notes->LayoutMenu->menuAction()));
        EXPECT_EQ(notes->LayoutMenu->title(), "&View");
        EXPECT_EQ(layoutItems(notes),
                  (QStringList{"*&Normal", "&Layout", "&Full Layout", "&Page Gap", "&Manual Page Break"}));
        ASSERT_NE(notes->BookmarkMenu, nullptr);
        // The bookmark menu exists but can't be opened, which is what the test means by offering
        // none.
        EXPECT_FALSE(notes->BookmarkMenu->menuAction()->isEnabled());
        EXPECT_EQ(notes->DateAndTimeItem->text(), "&Date And Time...");
        EXPECT_FALSE(notes->SelectDateAndTimeItem->isVisible());

        // Index 2 is "&Full Layout" in the list checked above; a new entry before it would shift
        // the index.
        notes->LayoutMenu->actions()[2]->trigger();
        EXPECT_EQ(notes->WPRichText->viewMode(), wp::ViewMode::FullLayout);
        EXPECT_EQ(layoutItems(notes),
                  (QStringList{"&Normal", "&Layout", "*&Full Layout", "&Page Gap", "&Manual Page Break"}));
        // The first window has to be really gone before the next open, or the second part could
        // pass on the old window's state. The block ends here so that its references are not used
        // afterwards.
        w.close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TfmClient &again = open();
    // A newly built editor comes up in Full Layout rather than the Normal it started with the
    // first time, so the choice was kept outside the window object. The menu's check mark has to
    // follow the restored mode as well.
    EXPECT_EQ(again.NotesTab->Notes->WPRichText->viewMode(), wp::ViewMode::FullLayout);
    EXPECT_EQ(layoutItems(again.NotesTab->Notes),
              (QStringList{"&Normal", "&Layout", "*&Full Layout", "&Page Gap", "&Manual Page Break"}));
}
