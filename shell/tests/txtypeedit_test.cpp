// The transaction types editor: RECCODE edited in place.

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/db/datasetmodel.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "shell/fmtxtypeedit.h"
#include "shell/tests/admintoolsfixture.h"

namespace {

// Edits RECCODE in the transaction types window, in the grid and through the navigator, and reads
// the table back by SQL to see what was really stored. Closing the window posts a row still in
// edit, and a refused post keeps the window open. The window and the checks share the connection
// dbPELK, so the base SetUp has to run before the codes are added.
class TxTypeEditTest : public admintest::AdminToolsTest
{
protected:
    void SetUp() override
    {
        AdminToolsTest::SetUp();
        // Added as 900, 064, 098, so the grid can show 064 first and 900 last only by sorting on
        // the code.
        dbPELK.execute("INSERT INTO RECCODE (RecordCode, Description) VALUES ('900', 'Position load'), "
                       "('064', 'Dividend reinvested'), ('098', 'Dividend not reinvested')");
    }
    QString description(const QString &code)
    {
        return dbPELK.scalar("SELECT Description FROM RECCODE WHERE RecordCode = :c", {{"c", code}}).toString();
    }
};

TEST_F(TxTypeEditTest, GridShowsTheCodesInKeyOrderAndKeepsEditsMadeInPlace)
{
    {
        // The inner block destroys this window before the second one is made on the same table.
        TfmTxTypeEdit fm(dbPELK);
        fm.show();
        EXPECT_EQ(fm.windowTitle(), "Transaction Types");
        QAbstractItemModel *model = fm.Grid->model();
        ASSERT_EQ(model->columnCount(), 2);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Type");
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Description");
        ASSERT_EQ(model->rowCount(), 3);
        EXPECT_EQ(model->index(0, 0).data().toString(), "064");
        EXPECT_EQ(model->index(2, 0).data().toString(), "900");

        // In place, as a grid cell takes it; the window's Close keeps the edit.
        EXPECT_TRUE(model->setData(model->index(1, 1), "Not reinvested"));
        // Row 1 is code 098. The grid took the new text without a click on the navigator's Edit,
        // and the row has not been posted yet; Close does that.
        fm.CloseBtn->click();
        EXPECT_FALSE(fm.DBreccode->isActive());
    }
    EXPECT_EQ(description("098"), "Not reinvested");

    // Added through the navigator: the code is cut to its three characters.
    TfmTxTypeEdit fm(dbPELK);
    fm.Navigator->click(ui::DBNavigator::Insert);
    fm.DBreccode->field("RecordCode").setString("9055");
    fm.DBreccode->field("Description").setString("Loaded");
    fm.Navigator->click(ui::DBNavigator::Post);
    EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();
    EXPECT_EQ(description("905"), "Loaded");
    fm.CloseBtn->click();
    // Closing also stores the window's settings under its own registry key.
    EXPECT_TRUE(machine.registry->keyExists("Software\\Pelkw7\\TransactionTypeEditWindow"));
}

TEST_F(TxTypeEditTest, DuplicateCodeIsRefusedAndTheWindowStaysOpenWithIt)
{
    TfmTxTypeEdit fm(dbPELK);
    fm.show();
    fm.Navigator->click(ui::DBNavigator::Insert);
    fm.DBreccode->field("RecordCode").setString("900");
    // Close tries to post the new row, but 900 is already there. Window and row both stay, so the
    // user can correct the code.
    fm.CloseBtn->click();
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(fm.isVisible());
    EXPECT_TRUE(fm.DBreccode->isEditing());
    // Once the row is dropped, Close has nothing to post and goes through. The stored 900 keeps
    // its description.
    fm.Navigator->click(ui::DBNavigator::Cancel);
    fm.CloseBtn->click();
    EXPECT_FALSE(fm.isVisible());
    EXPECT_EQ(description("900"), "Position load");
}

} // namespace
