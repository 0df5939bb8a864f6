// The navigator beside a grid: which buttons a user can press, and what pressing them does.

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

using Nav = ui::DBNavigator;

// Three rows in key order, A to C, with the cursor on A. The navigator is declared after the table
// and so is destroyed before the dataset it points to.
class DBNavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database.openInMemory();
        db::TableDef def;
        def.name = "STYLES";
        def.columns = {{"Name", "VARCHAR(8)"}, {"Width", "FLOAT"}};
        def.indexes = {{"idxPrimaryKey", {"Name"}, true, true}};
        database.createTable(def);
        for (const char *name : {"A", "B", "C"})
            database.execute("INSERT INTO STYLES (Name, Width) VALUES (:N, 1)", {{"N", name}});
        table.setIndexName("idxPrimaryKey");
        table.open();
        nav.setDataSet(&table);
    }

    // Collects the buttons in the order of their enum values, so the expected lists have to follow
    // that order too, whatever the layout on screen.
    QList<Nav::Button> enabledButtons() const
    {
        QList<Nav::Button> on;
        for (int i = 0; i < Nav::ButtonCount; ++i)
            if (nav.button(Nav::Button(i))->isEnabled())
                on << Nav::Button(i);
        return on;
    }

    testsupport::ScriptedMessages msgs;
    db::Database database;
    db::Table table{database, "STYLES"};
    Nav nav;
};

TEST_F(DBNavigatorTest, ButtonsOfferOnlyWhatTheCursorCanDo)
{
    using L = QList<Nav::Button>;
    // On the first row there is nothing before the cursor, so First and Prior are off; on the last
    // row it is Next and Last.
    EXPECT_EQ(enabledButtons(), L({Nav::Next, Nav::Last, Nav::Insert, Nav::Delete, Nav::Edit, Nav::Refresh}));
    nav.click(Nav::Last);
    EXPECT_EQ(table.field("Name").asString(), "C");
    EXPECT_EQ(enabledButtons(), L({Nav::First, Nav::Prior, Nav::Insert, Nav::Delete, Nav::Edit, Nav::Refresh}));
    nav.click(Nav::Edit);
    // An open edit has to be finished first: moving, inserting, deleting and refreshing are all
    // off until Post or Cancel.
    EXPECT_EQ(enabledButtons(), L({Nav::Post, Nav::Cancel}));
    nav.click(Nav::Cancel);
    table.setReadOnly(true);
    nav.updateButtons();
    // Cancel left the cursor on C, so a read-only table still offers the way back, but nothing
    // that changes a row.
    EXPECT_EQ(enabledButtons(), L({Nav::First, Nav::Prior, Nav::Refresh}));
    table.close();
    nav.updateButtons();
    EXPECT_TRUE(enabledButtons().isEmpty());
}

TEST_F(DBNavigatorTest, DeleteAsksFirstAndNoKeepsTheRow)
{
    // The answer must be queued before the click, because the question is asked and answered
    // inside it.
    msgs.answerNext(ui::MsgButton::No);
    nav.click(Nav::Delete);
    EXPECT_EQ(msgs.lastText(), "Delete record?");
    EXPECT_EQ(table.recordCount(), 3);
    msgs.answerNext(ui::MsgButton::Yes);
    nav.click(Nav::Delete);
    EXPECT_EQ(table.recordCount(), 2);
}

TEST_F(DBNavigatorTest, RefusedPostIsShownAndTheRowStaysInInsert)
{
    nav.click(Nav::Insert);
    table.field("Name").setString("A"); // the key of a row that exists
    nav.click(Nav::Post);
    // The duplicate key is reported once and the new row stays open, so the person can correct it
    // or, as here, give it up with Cancel.
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(table.state(), db::DataSet::State::Insert);
    nav.click(Nav::Cancel);
    EXPECT_EQ(table.recordCount(), 3);
}

TEST_F(DBNavigatorTest, PostTakesWhatIsTypedInAnOpenCellEditorAndCancelDropsIt)
{
    // A grid and its navigator in one window, the way the windows lay them out.
    QWidget window;
    auto *view = new QTableView(&window);
    auto *gridNav = new Nav(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    layout->addWidget(gridNav);
    db::DataSetModel model(&table);
    model.attachView(view);
    gridNav->setDataSet(&table);
    window.show();

    // Opens the editor on the first row's Width and puts the text in without committing it. The
    // dataset does not have the value yet, which is the state a navigator click meets. The null
    // check is needed because EXPECT lets the code run on.
    auto typeIntoCell = [&](const QString &text) {
        const QModelIndex width = model.index(0, model.columnOfField("Width"));
        view->setCurrentIndex(width);
        view->edit(width);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(width));
        EXPECT_NE(editor, nullptr);
        if (editor)
            editor->setText(text);
    };
    // Gives null when the cell has no open editor, which is how the test sees that Post or Cancel
    // closed it.
    auto openEditor = [&] { return view->indexWidget(model.index(0, model.columnOfField("Width"))); };
    auto storedWidth = [&] { return database.scalar("SELECT Width FROM STYLES WHERE Name = 'A'").toString(); };

    // The press of a tool button leaves the focus, and so the typed text, in the cell's editor.
    gridNav->click(Nav::Edit);
    typeIntoCell("2.5");
    // Post has to fetch the editor's text into the row before it writes, or 2.5 would be lost.
    gridNav->click(Nav::Post);
    EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();
    EXPECT_EQ(table.state(), db::DataSet::State::Browse);
    EXPECT_EQ(storedWidth(), "2.5");
    EXPECT_EQ(openEditor(), nullptr);

    gridNav->click(Nav::Edit);
    typeIntoCell("9");
    gridNav->click(Nav::Cancel);
    EXPECT_EQ(table.state(), db::DataSet::State::Browse);
    EXPECT_EQ(openEditor(), nullptr);
    // Moving the focus could make a leftover editor hand over its "9" and start a new edit.
    view->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(table.state(), db::DataSet::State::Browse); // the dropped text never comes back
    EXPECT_EQ(storedWidth(), "2.5");

    // A typed value the column refuses keeps the row in edit with the editor open.
    gridNav->click(Nav::Edit);
    typeIntoCell("wide");
    QStringList refused;
    // Connected only now, so the list counts just the refusal of "wide" in a FLOAT column.
    QObject::connect(&model, &db::DataSetModel::errorOccurred, [&](const QString &m) { refused << m; });
    gridNav->click(Nav::Post);
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(table.state(), db::DataSet::State::Edit);
    // The editor stays open so that the text can be corrected; only the Cancel below gives it up.
    EXPECT_NE(openEditor(), nullptr);
    gridNav->click(Nav::Cancel);
    EXPECT_EQ(storedWidth(), "2.5");
}

} // namespace
