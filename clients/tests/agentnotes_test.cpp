/*
 * Drives the agent notes window through its own actions and checks what reaches the ANOTE table as
 * well as what the list shows. Each test gets its own fixture, so the table starts empty and the
 * notes a test expects are the ones it added. The edit state of DBanote ties the steps together:
 * "Add Note" starts an insert, and saving, cancelling or leaving the row ends it. Answers to
 * questions are queued in msgs before the action that asks them.
 */
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "clients/fmagentnotes.h"
#include "clients/noteseditorframe.h"
#include "clients/tests/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

class AgentNotesTest : public testing::Test
{
protected:
    TfmAgentNotes *open()
    {
        auto *w = new TfmAgentNotes(data.ctx());
        w->show();
        QApplication::processEvents();
        return w;
    }

    // Adds a note as the user does: "Add Note", the description typed in the list, the text in
    // the editor, "Save Changes".
    bool addNote(TfmAgentNotes *w, const QString &id, const QString &text)
    {
        w->NewSBtn->trigger();
        // Read after the trigger, because the insert makes the new row the current one.
        const int row = w->Model->currentRow();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning bool can't do.
        EXPECT_TRUE(w->Model->setData(w->Model->index(row, 0), id));
        w->Notes->WPRichText->setFocus();
        QTest::keyClicks(w->Notes->WPRichText, text);
        return w->SaveClick();
    }

    // Reads the table with a query of its own, so only saved notes count. The result is in
    // description order, whatever order the notes were added in.
    QStringList stored()
    {
        db::Query q(data.db(), "SELECT NoteID FROM ANOTE ORDER BY NoteID");
        q.open();
        QStringList ids;
        for (q.first(); !q.eof(); q.next())
            ids << q.field("NoteID").asString();
        return ids;
    }

    clienttest::ClientData data;
    testsupport::ScriptedMessages msgs;
};

TEST_F(AgentNotesTest, NotesAreAddedInDescriptionOrderAndADuplicateDescriptionIsRefused)
{
    TfmAgentNotes *w = open();
    EXPECT_EQ(w->Model->rowCount(), 0);
    EXPECT_TRUE(w->NewSBtn->isEnabled());

    w->NewSBtn->trigger();
    // While the new note is in edit, only Save and Cancel make sense.
    EXPECT_FALSE(w->NewSBtn->isEnabled());
    EXPECT_FALSE(w->DeleteSBtn->isEnabled());
    EXPECT_FALSE(w->FileExitSBtn->isEnabled());
    EXPECT_TRUE(w->Notes->SaveWPToolButton->isEnabled());
    w->CancelClick();
    EXPECT_TRUE(w->NewSBtn->isEnabled());

    EXPECT_TRUE(addNote(w, "Zoning", "Call the town office"));
    EXPECT_TRUE(addNote(w, "Annual goals", "Forty new clients"));
    EXPECT_EQ(stored(), QStringList({"Annual goals", "Zoning"}));
    EXPECT_TRUE(data.db().scalar("SELECT NoteText FROM ANOTE WHERE NoteID = 'Zoning'").toString().contains("Call the town office"));

    EXPECT_FALSE(addNote(w, "Zoning", "Second zoning note"));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(w->DBanote.isEditing()); // free to pick another name
    // The refused row is still the current one, so renaming it and saving again stores the same
    // insert under the new description.
    const int row = w->Model->currentRow();
    w->Model->setData(w->Model->index(row, 0), "Zoning 2");
    EXPECT_TRUE(w->SaveClick());
    EXPECT_EQ(stored(), QStringList({"Annual goals", "Zoning", "Zoning 2"}));
    w->close();
}

TEST_F(AgentNotesTest, DeleteAsksOnceAndAnUntypedNewRowIsDroppedWhenLeft)
{
    TfmAgentNotes *w = open();
    ASSERT_TRUE(addNote(w, "Keep", "text"));
    msgs.answerNext(ui::MsgButton::No);
    w->DeleteSBtn->trigger();
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), "Delete selected, are you sure ?");
    EXPECT_EQ(stored(), QStringList({"Keep"}));

    w->NewSBtn->trigger();
    ASSERT_EQ(w->DBanote.state(), db::DataSet::State::Insert);
    w->Notes->WPRichText->setFocus();
    // The focus loss is delivered by hand to the list. sendEvent returns after the handler has
    // run, so the checks below already see its effect.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(w->db_note_desc, &out);
    EXPECT_FALSE(w->DBanote.isEditing());
    // Only "Keep" is left: the row without a description went without a question.
    EXPECT_EQ(w->Model->rowCount(), 1);

    msgs.answerNext(ui::MsgButton::Yes);
    w->DeleteSBtn->trigger();
    EXPECT_TRUE(stored().isEmpty());
    w->close();
}

TEST_F(AgentNotesTest, ClosingWhileEditingAsksToSave)
{
    TfmAgentNotes *w = open();
    w->NewSBtn->trigger();
    w->Model->setData(w->Model->index(w->Model->currentRow(), 0), "Left open");
    // Queued before close(), which asks while it runs.
    msgs.answerNext(ui::MsgButton::Yes);
    w->close();
    EXPECT_EQ(msgs.lastText(), "Save Changes?");
    EXPECT_EQ(stored(), QStringList({"Left open"}));
}

} // namespace
