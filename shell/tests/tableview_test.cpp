// The table viewer: any database file under its own connection, any index or none, nearest search.

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/tableeditor.h"
#include "shell/fmtableview.h"
#include "shell/schema/catalogue.h"
#include "shell/tests/admintoolsfixture.h"
#include "testsupport/support/modal.h"

namespace {

// Drives the table viewer through its own controls and checks the outcome in its combo boxes, its
// grid, its table cursor and the database file. The tests start from the fixture's client-data
// file, reached through dbPELK, or from files that makeForeignFile writes with a key and page size
// of the test's choosing. The viewer works on its own connection, dbTblViewer, so what it saves
// can be read back through dbPELK as another user would see it. Messages collect in msgs, which
// has to be cleared before a step whose own message, or silence, is being checked.
class TableViewTest : public admintest::AdminToolsTest
{
protected:
    // A file another program made: its own table and index names, no primary index of ours.
    QString makeForeignFile(const QString &name, int pageSize, const QString &key)
    {
        const QString file = dir.file(name);
        // This connection is local to the helper, so it is gone before the viewer opens the file
        // by name.
        db::Database d;
        d.create(file, pageSize, key);
        d.execute("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, city VARCHAR(20))");
        // Two columns, so that the order list has to join their names: the tests look for
        // "city;name".
        d.execute("CREATE INDEX people_city ON people (city, name)");
        // The rows go in as 30, 10, 20, which is neither id order (Alice, Bob, Carol) nor city
        // order (Carol in Austin, Alice in Boston, Bob in Chicago). A look at the name column
        // therefore tells which order the grid is in.
        d.execute("INSERT INTO people (id, name, city) VALUES (30, 'Carol', 'Austin'), (10, 'Alice', 'Boston'), "
                  "(20, 'Bob', 'Chicago')");
        // A table without rows that sorts ahead of "people", so the list of tables begins with an
        // empty one.
        d.execute("CREATE TABLE empty_one (x INTEGER)");
        return file;
    }

    // Keeps the order of the list, so comparing the result checks sorting as well as content.
    static QStringList items(const QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

    // Reads what the grid shows, through its model, and not the table itself. The number is a
    // model column: in "people" column 1 is the name.
    static QStringList column(const QTableView *grid, int c)
    {
        QStringList out;
        const QAbstractItemModel *m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
};

TEST_F(TableViewTest, OpensFilesItDidNotCreateWhateverTheirKeyOrPageSize)
{
    // Must be set before the window is built from ctx. Two of the files below are under this key
    // and one has an empty key, so the same window has to cope with both.
    ctx.EncryptionKey = "data key";
    struct Case
    {
        const char *name;
        int pageSize;
        const char *key;
    } cases[] = {
        {"plain.db", 1024, ""},
        {"keyed4k.abs", 4096, "data key"},
        {"keyed32k.abs", 32768, "data key"},
    };
    // One window takes all three files, so from the second case on ChooseFile also has to replace
    // a file that is already open.
    TfmTableView fm(ctx);
    EXPECT_EQ(fm.windowTitle(), "Table Viewer");
    fm.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        const QString file = makeForeignFile(c.name, c.pageSize, c.key);
        fm.ChooseFile(file);
        EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();
        EXPECT_EQ(fm.dbTblViewer.name(), "dbTblViewer");
        EXPECT_EQ(fm.dbTblViewer.fileName(), file);
        EXPECT_EQ(fm.dbTblViewer.pageSize(), c.pageSize);
        EXPECT_EQ(items(fm.TableCombo), (QStringList{"empty_one", "people"}));
        // Changing the combo box is what opens the table. The checks below read fields of the
        // current row, hence the ASSERT that the table is active.
        fm.TableCombo->setCurrentText("people");
        ASSERT_TRUE(fm.DBtable->isActive());
        // No primary index of ours: the rows as they were added; the file's own index is offered.
        EXPECT_EQ(items(fm.OrderCombo), (QStringList{"No Index", "city;name"}));
        EXPECT_EQ(fm.OrderCombo->currentText(), "No Index");
        EXPECT_EQ(column(fm.Grid, 1), (QStringList{"Alice", "Bob", "Carol"}));
        fm.OrderCombo->setCurrentText("city;name");
        // City order: Austin, Boston, Chicago.
        EXPECT_EQ(column(fm.Grid, 1), (QStringList{"Carol", "Alice", "Bob"}));
        // The search works on the first field of the chosen order, the city. "Bz" comes after
        // Boston and before Chicago, so the cursor lands on the Chicago row, which is Bob's.
        fm.SearchEdit->setText("Bz");
        EXPECT_EQ(fm.DBtable->field("name").asString(), "Bob");
        // The next case uses the same search box and starts with it empty.
        fm.SearchEdit->clear();
    }
    // The program's own connection was never touched.
    EXPECT_TRUE(dbPELK.isOpen());
    EXPECT_EQ(dbPELK.fileName(), dir.file("pelk.abs"));
}

// A refused file is no return to the previous one: the window begins with an active table from the
// client data and ends with no open file, no table and an empty table list.
TEST_F(TableViewTest, FileUnderAnUnknownKeyIsRefusedAndTheWindowStaysWithoutATable)
{
    const QString file = makeForeignFile("other.abs", 4096, "somebody else's key");
    TfmTableView fm(ctx);
    fm.show();
    ASSERT_TRUE(fm.DBtable->isActive()); // the configured client-data file
    fm.ChooseFile(file);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_FALSE(fm.dbTblViewer.isOpen());
    EXPECT_FALSE(fm.DBtable->isActive());
    EXPECT_EQ(fm.TableCombo->count(), 0);
}

TEST_F(TableViewTest, ClientTablesOpenInPrimaryOrderAndSearchTakesTheKeyType)
{
    // Added as 300, 100, 200, so that key order (Adams, Moore, Young) differs from the order of
    // adding.
    dbPELK.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName) VALUES (300, 0, 'Young'), (100, 0, 'Adams'), "
                   "(200, 0, 'Moore')");
    TfmTableView fm(ctx);
    fm.show();
    EXPECT_EQ(fm.DatabaseEdit->text(), QDir::toNativeSeparators(dir.file("pelk.abs")));
    QStringList tables = dbPELK.tableNames();
    // The viewer lists tables without regard to case, so the expected names have to be sorted the
    // same way.
    tables.sort(Qt::CaseInsensitive);
    EXPECT_EQ(items(fm.TableCombo), tables);
    EXPECT_EQ(fm.TableCombo->currentIndex(), 0);
    fm.TableCombo->setCurrentText("CLIENT");
    EXPECT_EQ(fm.OrderCombo->itemText(0), "No Index");
    // The order list shows an index by its fields, while indexName() gives the name of the index
    // itself. "No Index" stays the first choice even when a primary index is the one selected.
    EXPECT_EQ(fm.OrderCombo->currentText(), "ClientID");
    EXPECT_EQ(fm.DBtable->indexName(), "idxPrimaryKey");
    EXPECT_EQ(fm.DBtable->field("LastName").asString(), "Adams");

    // No client has the number 150. The nearest search goes to the next higher key, 200, which is
    // Moore.
    fm.SearchEdit->setText("150");
    EXPECT_EQ(fm.DBtable->field("LastName").asString(), "Moore");
    EXPECT_EQ(msgs.count(), 0);
    // "15x" cannot be read as a number, and ClientID is numeric. The user gets a warning and the
    // cursor does not move: it is still on Moore when the order changes below.
    fm.SearchEdit->setText("15x");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
    EXPECT_EQ(msgs.lastText(), "Invalid key or key type search not supported");

    // Without an index the rows come as they were added, and the cursor stays on its row.
    fm.OrderCombo->setCurrentText("No Index");
    EXPECT_TRUE(fm.DBtable->indexName().isEmpty());
    // Column 4 of the grid is LastName.
    EXPECT_EQ(column(fm.Grid, 4), (QStringList{"Young", "Adams", "Moore"}));
    EXPECT_EQ(fm.DBtable->field("LastName").asString(), "Moore");

    // A text order takes the typed text as it is.
    fm.OrderCombo->setCurrentText("LastName;FirstName;MI");
    EXPECT_EQ(fm.DBtable->indexName(), "ByName");
    // No name starts with X; the first one after it in Adams, Moore, Young is Young.
    fm.SearchEdit->setText("X");
    EXPECT_EQ(fm.DBtable->field("LastName").asString(), "Young");
}

// Leaving a table or a file posts the row in edit first. If the post fails, the move is called off
// and the row stays in edit, so nothing typed is lost without the user's say.
TEST_F(TableViewTest, RowInEditIsSavedBeforeAnotherTableOrFileOpensOrKeepsItsTableWhenRefused)
{
    const QString other = makeForeignFile("other.db", 4096, "");
    dbPELK.execute("INSERT INTO ZIPCODE (ZipCode, City, State) VALUES ('10001', 'New York', 'NY')");
    TfmTableView fm(ctx);
    fm.show();
    fm.TableCombo->setCurrentText("ZIPCODE");
    ASSERT_TRUE(fm.DBtable->isActive());

    fm.Navigator->click(ui::DBNavigator::Edit);
    // This only changes the row in edit; nothing is in the file yet. The column is looked up by
    // field name, so the test does not depend on the column order. Row 0 is the only row.
    ASSERT_TRUE(fm.TableModel->setData(fm.TableModel->index(0, fm.TableModel->columnOfField("City")), "Manhattan"));
    // No Post is clicked: choosing another table has to do it. The SQL check below runs on the
    // other connection, so it sees the city only if the row really was written.
    fm.TableCombo->setCurrentText("CLIENT");
    EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();
    EXPECT_EQ(dbPELK.scalar("SELECT City FROM ZIPCODE WHERE ZipCode = '10001'").toString(), "Manhattan");
    EXPECT_EQ(fm.DBtable->tableName(), "CLIENT");

    // A row the table refuses (a key that is there already) keeps its table, its row and its file.
    dbPELK.execute("INSERT INTO ZIPCODE (ZipCode, City, State) VALUES ('20001', 'Washington', 'DC')");
    fm.TableCombo->setCurrentText("ZIPCODE");
    fm.Navigator->click(ui::DBNavigator::Edit);
    // Row 0 is 10001, and 20001 has just been added, so this change makes a duplicate key that the
    // post must refuse.
    ASSERT_TRUE(fm.TableModel->setData(fm.TableModel->index(0, fm.TableModel->columnOfField("ZipCode")), "20001"));
    fm.TableCombo->setCurrentText("CLIENT");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    // The user had already picked CLIENT in the list, so the viewer has to set it back; otherwise
    // the list would name a table other than the one in the grid.
    EXPECT_EQ(fm.TableCombo->currentText(), "ZIPCODE");
    EXPECT_EQ(fm.DBtable->tableName(), "ZIPCODE");
    EXPECT_TRUE(fm.DBtable->isEditing());
    // Without this the error left from the table change would satisfy the next check too.
    msgs.clear();
    fm.ChooseFile(other);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(fm.dbTblViewer.fileName(), dir.file("pelk.abs"));
    EXPECT_EQ(fm.DatabaseEdit->text(), QDir::toNativeSeparators(dir.file("pelk.abs")));
    EXPECT_TRUE(fm.DBtable->isEditing());

    // Its own Cancel lets it go.
    fm.Navigator->click(ui::DBNavigator::Cancel);
    // With the edit cancelled there is nothing left to post, so the same call that was refused
    // above now goes through.
    fm.ChooseFile(other);
    EXPECT_EQ(fm.dbTblViewer.fileName(), other);
}

// The lock is tied to the mark in the note's own text. The grid takes the new text without
// complaint, and the refusal comes when the row is posted or deleted.
TEST_F(TableViewTest, LockedNoteIsRefusedByTheFileWhateverIsTypedHere)
{
    const QString locked = QStringLiteral("<html><head>%1</head><body>final</body></html>").arg(schema::LockedNoteMark);
    dbPELK.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc, NoteText) VALUES (1, 0, 'Final', :t)",
                   {{"t", locked}});
    TfmTableView fm(ctx);
    fm.show();
    fm.TableCombo->setCurrentText("CNOTE");
    ASSERT_TRUE(fm.DBtable->isActive());

    fm.Navigator->click(ui::DBNavigator::Edit);
    ASSERT_TRUE(fm.TableModel->setData(fm.TableModel->index(0, fm.TableModel->columnOfField("NoteText")), "rewritten"));
    fm.Navigator->click(ui::DBNavigator::Post);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(msgs.lastText(), "Record Locked");
    // After the refused post the row is still in edit; it has to be let go before the delete is
    // tried.
    fm.Navigator->click(ui::DBNavigator::Cancel);
    msgs.clear();
    // Delete asks first, inside the click, so the answer must be waiting beforehand. The refusal
    // comes after the Yes and is therefore the last message.
    msgs.answerNext(ui::MsgButton::Yes);
    fm.Navigator->click(ui::DBNavigator::Delete);
    EXPECT_EQ(msgs.lastText(), "Record Locked");
    EXPECT_EQ(dbPELK.scalar("SELECT NoteText FROM CNOTE").toString(), locked);
}

// Three windows one after another: the first stores the chosen file, the second opens it again,
// and the third finds it deleted.
TEST_F(TableViewTest, LastFileChosenIsOpenedNextTimeAndAMissingOneFallsBackToTheClientData)
{
    const QString file = makeForeignFile("chosen.abs", 8192, "");
    {
        TfmTableView fm(ctx);
        fm.show();
        // Has to be set up before the click, which does not return until the dialog has been
        // closed.
        testsupport::whenModal<QFileDialog>([&](QFileDialog *dlg) {
            EXPECT_EQ(dlg->windowTitle(), "Open Database ");
            EXPECT_EQ(dlg->fileMode(), QFileDialog::ExistingFile);
            dlg->selectFile(file);
            // QFileDialog::accept() is protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dlg, "accept");
        });
        fm.BrowseBtn->click();
        EXPECT_EQ(fm.dbTblViewer.fileName(), file);
        EXPECT_TRUE(fm.DBtable->isActive());
        fm.close();
        // Closing the window, not destroying it, lets go of the file.
        EXPECT_FALSE(fm.dbTblViewer.isOpen());
    }
    {
        // The constructor alone opens the remembered file; the window need not be shown.
        TfmTableView fm(ctx);
        EXPECT_EQ(fm.dbTblViewer.fileName(), file);
    }
    QFile::remove(file);
    TfmTableView fm(ctx);
    EXPECT_EQ(fm.dbTblViewer.fileName(), dir.file("pelk.abs"));
}

// The file is under "second", so the list of three is refused twice and then opens. With the list
// cut to two all keys are used up and the last refusal reaches the caller, leaving the database
// closed.
TEST_F(TableViewTest, KeysAreTriedInTurnAndTheLastRefusalIsThrown)
{
    const QString file = makeForeignFile("k.abs", 2048, "second");
    db::Database d;
    OpenDatabaseFile(d, file, {QString(), "first", "second"});
    EXPECT_TRUE(d.isOpen());
    d.close();
    EXPECT_THROW(OpenDatabaseFile(d, file, {QString(), "first"}), db::WrongKeyError);
    EXPECT_FALSE(d.isOpen());
}

// In the main window the viewer opens at a size that shows every control, wholly inside the
// window's area, and comes back where the user left it; a stored place too small for its
// controls does not cut them off.
TEST_F(TableViewTest, OpensShowingItsControlsAndKeepsTheUsersPlacement)
{
    mainWindow->resize(1200, 800);
    mainWindow->show();
    mainWindow->SystemInitializationTimer->stop(); // no System database here: not what this is about
    // The window is made on the heap with the main window as its parent. The events are processed
    // before it is returned so that layout and placement are settled when a test measures it.
    auto open = [this] {
        auto *fm = new TfmTableView(*mainWindow, mainWindow.get());
        mainWindow->ShowToolWindow(fm, nullptr);
        QApplication::processEvents();
        return fm;
    };
    // The tool window sits in an MDI frame, and position and size in the main window belong to
    // that frame. The result is null if the parent is no such frame.
    auto frameOf = [](QWidget *fm) { return qobject_cast<QMdiSubWindow *>(fm->parentWidget()); };
    auto showsItsControls = [](TfmTableView *fm) {
        for (QWidget *w : std::initializer_list<QWidget *>{fm->DatabaseEdit, fm->TableCombo, fm->OrderCombo,
                                                           fm->SearchEdit, fm->CloseBtn}) {
            SCOPED_TRACE(w->metaObject()->className());
            // Two ways to be cut off: squeezed below the least width the control needs, or
            // reaching past the edge of the window. The second check converts the control's corner
            // to window coordinates first.
            EXPECT_GE(w->width(), w->minimumSizeHint().width());
            EXPECT_TRUE(fm->rect().contains(QRect(w->mapTo(fm, QPoint(0, 0)), w->size())));
        }
    };

    TfmTableView *fm = open();
    QMdiSubWindow *frame = frameOf(fm);
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(fm->width(), TfmTableView::DefaultSize.width());
    EXPECT_GE(fm->height(), TfmTableView::DefaultSize.height());
    EXPECT_TRUE(mainWindow->MdiArea->viewport()->rect().contains(frame->geometry()));
    showsItsControls(fm);

    const QRect placed(40, 30, 900, 560);
    frame->setGeometry(placed);
    fm->CloseBtn->click();
    // A closed window waits for a deferred delete. Handling it here makes sure that the next
    // open() starts from the stored placement with the old window gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fm = open();
    EXPECT_EQ(frameOf(fm)->geometry(), placed);
    fm->CloseBtn->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Puts a small size, 395 by 321, straight into the registry, as if an earlier session had left
    // it.
    machine.registry->writeInteger("Software\\Pelkw7\\TableViewerWindow", "Width", 395);
    machine.registry->writeInteger("Software\\Pelkw7\\TableViewerWindow", "Height", 321);
    fm = open();
    showsItsControls(fm);
    fm->CloseBtn->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
