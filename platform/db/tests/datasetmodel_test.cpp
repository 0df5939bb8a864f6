/*
 * Checks that a Qt item model laid over a database cursor shows the right rows, edits them and
 * keeps step with a grid. The fixture fills a fresh file with 500 people, and the tests open a
 * table or query on it, wrap that in a model and compare cells with values worked out from the
 * fill formula or read back by SQL. Cursor, model and view share one position, so a test may move
 * any of them and look at the others. In ClientID order, zero-based row r holds ClientID r + 1
 * until rows are deleted.
 */
#include <memory>

#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/tests/dbtestutil.h"
#include "platform/db/transaction.h"
#include "testsupport/support/tempdir.h"

namespace {

// GoogleTest builds a new fixture object for each test, so edits and deletes made by one test
// never reach another.
class DataSetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d.create(dir.file("m.abs"), 8192);
        d.createTable(dbtest::personTable());
        // One transaction spans all the inserts, so the rows are committed together by the commit
        // after the loop.
        db::Transaction tx(d);
        // The expected values in the tests come from this formula. For i = 1 it gives Name037,
        // inactive, income 1000.5 and a birth date of 1950-01-02. Since 37 and 500 share no
        // factor, the 500 names are all different and run from Name000 (i = 500) to Name499, in an
        // order unlike that of ClientID.
        for (int i = 1; i <= 500; ++i)
            d.execute("INSERT INTO PERSON (ClientID, DependentID, LastName, Active, Income, DOB) "
                      "VALUES (:id, 0, :last, :active, :income, :dob)",
                      {{"id", i},
                       {"last", QStringLiteral("Name%1").arg((i * 37) % 500, 3, 10, QLatin1Char('0'))},
                       {"active", i % 2 == 0},
                       {"income", i * 1000 + 0.5},
                       {"dob", QDate(1950, 1, 1).addDays(i)}});
        tx.commit();
    }

    // Looks the column up by field name, so callers don't depend on column order; the row is
    // zero-based and counts in the data set's current order.
    static QString cell(const db::DataSetModel &m, int row, const QString &field)
    {
        return m.data(m.index(row, m.columnOfField(field))).toString();
    }

    // Must stay declared before the database: members are destroyed in reverse order, so the
    // database object goes before the directory that holds its file.
    testsupport::TempDir dir;
    db::Database d;
};

} // namespace

TEST_F(DataSetModelTest, RowsFollowTheDataSetOrderFromEndToEnd)
{
    db::Table t(d, "PERSON");
    t.setIndexName("ByName");
    t.open();
    db::DataSetModel model(&t);
    ASSERT_EQ(model.rowCount(), 500);
    EXPECT_EQ(model.columnCount(), t.fieldCount());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("LastName"));

    // The expected order is computed by SQL, independently of the model. The names are all
    // distinct, so the later sort terms never have to decide here.
    db::Query q(d, "SELECT LastName FROM PERSON ORDER BY LastName COLLATE NOCASE, FirstName COLLATE NOCASE, rowid");
    q.open();
    QStringList want;
    for (q.first(); !q.eof(); q.next())
        want << q.field("LastName").asString();
    // Far rows first (found by counting), then neighbours (found by key), then backwards.
    for (int row : {499, 0, 250, 251, 315, 64, 63, 128, 127, 498}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(model, row, "LastName"), want[row]);
    }
    QStringList all;
    for (int row = 0; row < 500; ++row)
        all << cell(model, row, "LastName");
    EXPECT_EQ(all, want);
    EXPECT_EQ(t.recNo(), 1); // reading rows for the grid does not move the cursor
}

TEST_F(DataSetModelTest, ValuesShowByTypeAndColumnsCanBeChosen)
{
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    db::DataSetModel model(&t);
    // The order of this list sets the column numbers used below: 0 LastName, 1 Income, 2 Active, 3
    // DOB. The function on DOB shapes only the displayed text; the edit role still yields a real
    // date.
    model.setColumns({{"LastName", "Name"}, {"Income", ""}, {"Active", ""}, {"DOB", "Born", [](const QVariant &v) {
                          return v.toDate().toString("yyyy/MM/dd");
                      }}});
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Income"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("2,000.50"));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("1950/01/02"));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::EditRole).toDate(), QDate(1950, 1, 2));
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // The flags follow the table's present state, so the same index loses its editable flag
    // without the model being rebuilt.
    t.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(DataSetModelTest, GridAndCursorMoveTogetherAndSortingKeepsTheRow)
{
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    db::DataSetModel model(&t);
    QTableView view;
    model.attachView(&view);
    EXPECT_EQ(view.currentIndex().row(), 0);

    view.setCurrentIndex(model.index(341, 1)); // the person picks a row
    EXPECT_EQ(t.field("ClientID").asInteger(), 342);
    t.findKey({17}); // the program moves the cursor
    EXPECT_EQ(view.currentIndex().row(), 16);

    // Sorting by a column keeps the cursor on its row, and the grid follows it there.
    t.findKey({400});
    // Income grows with ClientID, so descending order puts 500 at row 0 and 400 at row 500 - 400 =
    // 100.
    model.sort(model.columnOfField("Income"), Qt::DescendingOrder);
    EXPECT_EQ(t.field("ClientID").asInteger(), 400);
    EXPECT_EQ(view.currentIndex().row(), 100);
    EXPECT_EQ(cell(model, 0, "ClientID"), QStringLiteral("500"));
    model.sort(model.columnOfField("LastName"), Qt::AscendingOrder);
    EXPECT_EQ(cell(model, 0, "LastName"), QStringLiteral("Name000"));
    EXPECT_EQ(t.field("ClientID").asInteger(), 400);
    // recNo counts from 1 and view rows from 0. ClientID 400 has the name Name300 (400 * 37 =
    // 14800, remainder 300), so it lands on row 300 as record 301.
    EXPECT_EQ(view.currentIndex().row(), int(t.recNo()) - 1);
}

TEST_F(DataSetModelTest, EditingACellEditsTheRowAndLeavingItPosts)
{
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    db::DataSetModel model(&t);
    QTableView view;
    model.attachView(&view);
    QStringList errors;
    QObject::connect(&model, &db::DataSetModel::errorOccurred, [&](const QString &m) { errors << m; });

    const int name = model.columnOfField("LastName");
    // Writing to a cell first brings the cursor to that row and puts it in edit; row 4 is ClientID
    // 5, as the next checks confirm.
    ASSERT_TRUE(model.setData(model.index(4, name), QStringLiteral("Edited")));
    EXPECT_EQ(t.state(), db::DataSet::State::Edit);
    EXPECT_EQ(t.field("ClientID").asInteger(), 5);
    EXPECT_EQ(cell(model, 4, "LastName"), QStringLiteral("Edited")); // the pending value shows
    // SQL reads the stored row rather than the cursor's edit buffer, so it still finds the old
    // name before the post.
    EXPECT_NE(d.scalar("SELECT LastName FROM PERSON WHERE ClientID = 5").toString(), QStringLiteral("Edited"));

    view.setCurrentIndex(model.index(9, name)); // leaving the row posts it
    EXPECT_EQ(t.state(), db::DataSet::State::Browse);
    EXPECT_EQ(d.scalar("SELECT LastName FROM PERSON WHERE ClientID = 5").toString(), QStringLiteral("Edited"));

    // A value that does not fit is reported, not thrown, and changes nothing.
    EXPECT_FALSE(model.setData(model.index(9, model.columnOfField("DOB")), QStringLiteral("soon")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("DOB")));
    // Ends any edit the refused value left open, so that the check box step starts from a row
    // without pending changes.
    t.cancel();

    // A check box.
    ASSERT_TRUE(model.setData(model.index(9, model.columnOfField("Active")), int(Qt::Unchecked), Qt::CheckStateRole));
    t.post();
    // ClientID 10 is even and so began as active, which makes the stored 0 proof of a real change.
    EXPECT_EQ(d.scalar("SELECT Active FROM PERSON WHERE ClientID = 10").toLongLong(), 0);

    // A row in insert shows as an extra last row until it is posted.
    t.insert();
    EXPECT_EQ(model.rowCount(), 501);
    EXPECT_EQ(view.currentIndex().row(), 500);
    // 1000 is above every key from the fill, which is why the row keeps its last place once it is
    // posted and sorted.
    t.field("ClientID").setInteger(1000);
    t.field("DependentID").setInteger(0);
    EXPECT_EQ(cell(model, 500, "ClientID"), QStringLiteral("1000"));
    t.post();
    EXPECT_EQ(model.rowCount(), 501);
    EXPECT_EQ(view.currentIndex().row(), 500); // the new row sorts last by its key
    // A cancelled insert must take its extra row away again, leaving the count where it was.
    t.insert();
    t.cancel();
    EXPECT_EQ(model.rowCount(), 501);
}

TEST_F(DataSetModelTest, OtherUsersChangesShowAfterRefreshAndQueriesWorkToo)
{
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    db::DataSetModel model(&t);
    // Reading this cell before the change matters: a model that held on to the row it had already
    // read would fail the check after the refresh.
    EXPECT_EQ(cell(model, 0, "LastName"), QStringLiteral("Name037"));
    // A second database object on the same file plays the other user; its changes bypass the
    // table, which picks them up through refresh.
    db::Database other;
    other.open(dir.file("m.abs"));
    other.execute("UPDATE PERSON SET LastName = 'Changed' WHERE ClientID = 1");
    other.execute("DELETE FROM PERSON WHERE ClientID = 2");
    t.refresh();
    EXPECT_EQ(model.rowCount(), 499);
    EXPECT_EQ(cell(model, 0, "LastName"), QStringLiteral("Changed"));
    EXPECT_EQ(cell(model, 1, "ClientID"), QStringLiteral("3"));

    db::Query q(d, "SELECT ClientID, LastName FROM PERSON WHERE ClientID <= :n ORDER BY ClientID");
    q.setParam("n", 10);
    q.open();
    db::DataSetModel qm(&q);
    // Ten ids satisfy the condition, but ClientID 2 was deleted above, leaving nine.
    EXPECT_EQ(qm.rowCount(), 9);
    EXPECT_FALSE(qm.flags(qm.index(0, 0)) & Qt::ItemIsEditable); // a query is read only
    qm.sort(1, Qt::DescendingOrder);
    // Among the ids left, ClientID 10 has the highest name, 10 * 37 = 370; Changed sorts before
    // every Name and so comes last in descending order.
    EXPECT_EQ(cell(qm, 0, "LastName"), QStringLiteral("Name370"));
    EXPECT_EQ(cell(qm, 8, "LastName"), QStringLiteral("Changed"));
    // The model outlives the open query and must answer as empty rather than keep its old rows.
    q.close();
    EXPECT_EQ(qm.rowCount(), 0);
    EXPECT_EQ(qm.currentRow(), -1);
}

TEST_F(DataSetModelTest, ValuesTheColumnTypeCannotHoldExactlySurviveACellEditorClosedUnchanged)
{
    // A file made elsewhere: text where numbers and dates belong, and a fraction finer than cents.
    d.execute("UPDATE PERSON SET Rate = 'n/a', Income = 'TBD', DOB = '15/03/1950', Active = 'maybe' "
              "WHERE ClientID = 1");
    // 0.1875 is 3/16 and exact in binary, so the stored value can be compared for equality below.
    d.execute("UPDATE PERSON SET Rate = 0.1875 WHERE ClientID = 2");
    db::Table t(d, "PERSON");
    t.setIndexName("idxPrimaryKey");
    t.open();
    db::DataSetModel model(&t);
    QTableView view;
    model.attachView(&view);

    struct Case
    {
        int row;
        const char *field;
        const char *shown;
    } cases[] = {
        {0, "Rate", "n/a"},        {0, "Income", "TBD"}, {0, "DOB", "15/03/1950"},
        {0, "Active", "maybe"},    {1, "Rate", "0.1875"},
    };
    QAbstractItemDelegate *delegate = view.itemDelegate();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " of row " + std::to_string(c.row));
        const QModelIndex index = model.index(c.row, model.columnOfField(c.field));
        // Active is checked for its displayed text only; the other fields also go through a cell
        // editor.
        if (QString(c.field) != "Active") {
            EXPECT_EQ(model.data(index).toString(), QString(c.shown));
            EXPECT_EQ(model.data(index, Qt::EditRole).toString(), QString(c.shown));
            // The editor a grid opens on the cell, left as it opened: it holds the whole value,
            // and closing it writes nothing.
            std::unique_ptr<QWidget> editor(delegate->createEditor(view.viewport(), QStyleOptionViewItem(), index));
            delegate->setEditorData(editor.get(), index);
            // A plain line edit is required because a date or number widget could not hold text
            // such as n/a.
            auto *line = qobject_cast<QLineEdit *>(editor.get());
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(), QString(c.shown));
            // Hands the unchanged text back to the model, as a grid does on closing an editor; the
            // Browse state shows that this did not start an edit.
            delegate->setModelData(editor.get(), &model, index);
            EXPECT_EQ(t.state(), db::DataSet::State::Browse);
        } else {
            EXPECT_EQ(model.data(index).toString(), QString(c.shown));
        }
    }
    EXPECT_EQ(d.scalar("SELECT Rate FROM PERSON WHERE ClientID = 1").toString(), QStringLiteral("n/a"));
    EXPECT_EQ(d.scalar("SELECT Rate FROM PERSON WHERE ClientID = 2").toDouble(), 0.1875);

    // Another cell of the same row changed and posted leaves them as they were.
    ASSERT_TRUE(model.setData(model.index(0, model.columnOfField("LastName")), QStringLiteral("Edited")));
    t.post();
    // Joining the four columns in SQL compares the stored values without the typed field readers.
    // If one had turned into NULL, the whole result would be NULL and the check would fail.
    EXPECT_EQ(d.scalar("SELECT Rate || '|' || Income || '|' || DOB || '|' || Active FROM PERSON WHERE ClientID = 1")
                  .toString(),
              QStringLiteral("n/a|TBD|15/03/1950|maybe"));

    // A value typed over them is taken as typed.
    ASSERT_TRUE(model.setData(model.index(1, model.columnOfField("Rate")), QStringLiteral("0.25")));
    // Falls in the same row as the Rate change before it, so the single post below saves both
    // values.
    ASSERT_TRUE(model.setData(model.index(1, model.columnOfField("Income")), QStringLiteral("1200.125")));
    t.post();
    EXPECT_EQ(d.scalar("SELECT Rate FROM PERSON WHERE ClientID = 2").toDouble(), 0.25);
    // Reads through the cursor, which the edits left on row 1; the third decimal must survive.
    EXPECT_EQ(t.field("Income").asCurrency().toString(), QStringLiteral("1200.125"));
}
