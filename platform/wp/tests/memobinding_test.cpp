/*
 * Tests the tie between an editor and a memo column of a real database table. Moving the table's
 * cursor loads the row's text into the editor, the first change in the editor puts the table into
 * edit or insert state, and post or cancel stores or drops the text. The fixture builds a table of
 * three rows, the last with a null memo, and binds the editor once the table is open. Results are
 * checked on the editor, on the table's state and by direct queries.
 */
#include <stdexcept>

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/schema.h"
#include "platform/db/table.h"
#include "platform/wp/editor.h"
#include "platform/wp/memobinding.h"
#include "platform/wp/storage.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

class MemoBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Order matters here: the database must exist before the table object opens on it, and the
        // table must be open before the binding shows its first row. The index puts the rows in
        // NoteID order, so the tests begin on row 1.
        db.create(dir.file("notes.db"), 4096);
        db::TableDef t;
        t.name = "NOTES";
        t.columns = {{"NoteID", "INTEGER"}, {"NoteText", "MEMO"}};
        t.indexes = {{"idxPrimaryKey", {"NoteID"}, true, true}};
        db.createTable(t);
        db.execute("INSERT INTO NOTES (NoteID, NoteText) VALUES (1, :a), (2, :b), (3, NULL)",
                   {{"a", "first note"}, {"b", "second note"}});
        table = std::make_unique<db::Table>(db, "NOTES");
        table->setIndexName("idxPrimaryKey");
        table->open();
        editor.resize(600, 300);
        editor.show();
        binding = std::make_unique<wp::MemoBinding>(&editor);
        binding->bind(table.get(), "NoteText");
    }

    // Reads from the database and not through the table object, so it sees what was posted and not
    // what is still being edited.
    QString stored(int id)
    {
        return db.scalar("SELECT NoteText FROM NOTES WHERE NoteID = :id", {{"id", id}}).toString();
    }

    // Members are destroyed in reverse order: the binding goes before the editor and table it
    // points to, and the table before its database.
    testsupport::TempDir dir;
    testsupport::ScriptedMessages messages;
    db::Database db;
    std::unique_ptr<db::Table> table;
    wp::Editor editor;
    std::unique_ptr<wp::MemoBinding> binding;
};

TEST_F(MemoBindingTest, ShowsTheCurrentRowAndFollowsTheCursor)
{
    EXPECT_EQ(editor.toPlainText(), "first note");
    table->next();
    EXPECT_EQ(editor.toPlainText(), "second note");
    table->next();
    EXPECT_EQ(editor.toPlainText(), "");
    EXPECT_TRUE(binding->isFieldNull());
    // Loading a row, even an empty one, must not count as a change, or moving through the table
    // would start edits.
    EXPECT_FALSE(editor.isChanged());
}

TEST_F(MemoBindingTest, FirstKeyStartsTheEditAndPostStoresTheText)
{
    EXPECT_EQ(table->state(), db::DataSet::State::Browse);
    editor.moveCursor(QTextCursor::End);
    QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(&editor, " bold");
    EXPECT_EQ(table->state(), db::DataSet::State::Edit);
    table->post();
    EXPECT_FALSE(editor.isChanged());
    const QString value = stored(1);
    // Formatted text is stored as HTML, whereas the plain notes put in by SetUp are bare text.
    // Loading accepts both.
    EXPECT_TRUE(value.startsWith("<!DOCTYPE")) << value.toStdString();

    // Read back in another editor: the text and its bold part.
    wp::Editor other;
    other.loadStorageText(value);
    EXPECT_EQ(other.toPlainText(), "first note bold");
    QTextCursor c(other.document());
    // "first note" has 10 characters, so position 14 lies within the added " bold".
    c.setPosition(14);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(MemoBindingTest, RefusedEditShowsTheReasonAndKeepsTheText)
{
    // The first key makes the binding start an edit, which this handler refuses. The error has to
    // end as a message and a refused key, not as an exception passing through Qt's event handling.
    table->beforeEdit = [](db::DataSet &) { throw db::Error("Record Locked"); };
    QTest::keyClicks(&editor, "x");
    EXPECT_EQ(editor.toPlainText(), "first note");
    EXPECT_EQ(table->state(), db::DataSet::State::Browse);
    EXPECT_EQ(messages.lastText(), "Record Locked");
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
}

TEST_F(MemoBindingTest, CancelShowsTheRowAsItWas)
{
    QTest::keyClicks(&editor, "typed ");
    EXPECT_EQ(editor.toPlainText(), "typed first note");
    table->cancel();
    EXPECT_EQ(editor.toPlainText(), "first note");
    EXPECT_FALSE(editor.isChanged());
    EXPECT_EQ(stored(1), "first note");
}

TEST_F(MemoBindingTest, ReadOnlyBindingNeverEdits)
{
    binding->setReadOnly(true);
    QTest::keyClicks(&editor, "x");
    editor.insertTextAtCaret("y");
    EXPECT_EQ(table->state(), db::DataSet::State::Browse);
    EXPECT_EQ(editor.toPlainText(), "first note");
}

TEST_F(MemoBindingTest, PageSetupChangeIsAChangeOfTheColumn)
{
    // A page setup is no keystroke, so the caller asks for the change first, and that is what puts
    // the table into edit state.
    ASSERT_TRUE(editor.beginChange());
    wp::PageSetup page;
    // 2878 twips are 143.9 points. A storage that rounded to whole points would bring back 2880.
    page.leftMargin = 2878;
    editor.setPageSetup(page);
    EXPECT_EQ(table->state(), db::DataSet::State::Edit);
    table->post();
    QTextDocument back;
    wp::fromStorage(back, stored(1));
    EXPECT_EQ(wp::pageSetup(back).leftMargin, 2878);
    EXPECT_EQ(back.toPlainText(), "first note");
}

TEST_F(MemoBindingTest, EditStartsFromWhatAnotherUserStoredMeanwhile)
{
    // Written past the table object, which still holds the old text. Starting the edit reads the
    // row again, so the typed character goes into the newer text and does not overwrite it.
    db.execute("UPDATE NOTES SET NoteText = 'changed elsewhere' WHERE NoteID = 1");
    QTest::keyClicks(&editor, "!");
    EXPECT_EQ(editor.toPlainText(), "!changed elsewhere");
}

TEST_F(MemoBindingTest, ClearingTheFieldStoresNull)
{
    ASSERT_TRUE(binding->startEdit());
    // Unlike deleting the text, this must leave the column null, which is why the test looks for
    // NULL and not for an empty string.
    binding->clearField();
    table->post();
    EXPECT_TRUE(db.scalar("SELECT NoteText FROM NOTES WHERE NoteID = 1").isNull());
    EXPECT_TRUE(editor.document()->isEmpty());
}

TEST_F(MemoBindingTest, TypingIntoAnEmptyTableAddsARow)
{
    db.execute("DELETE FROM NOTES");
    table->refresh();
    EXPECT_EQ(editor.toPlainText(), "");
    // The new row gets its key here, as the first key typed begins the insert. The remaining
    // letters must land in that same row.
    table->onNewRecord = [](db::DataSet &ds) { ds.field("NoteID").setInteger(9); };
    QTest::keyClicks(&editor, "new");
    EXPECT_EQ(table->state(), db::DataSet::State::Insert);
    table->post();
    QTextDocument back;
    wp::fromStorage(back, stored(9));
    EXPECT_EQ(back.toPlainText(), "new");
}

} // namespace
