// The zip-code editor: orders, nearest search, navigator-only edits and the update file.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "shell/core/fmprogress.h"
#include "shell/fmzipedit.h"
#include "shell/tests/admintoolsfixture.h"

namespace {

// Exercises the zip-code editor on four known rows: sorting and searching, editing through the
// navigator, the checks made on posting, and the update from a CSV file in the program folder. The
// grid refuses changes until the navigator's Edit is clicked, and a row refused on posting stays
// in edit until it is cancelled. Most tests use the window alone; the one on Alt+U puts it in the
// main window, because the menu there competes for the same key.
class ZipEditTest : public admintest::AdminToolsTest
{
protected:
    void SetUp() override
    {
        AdminToolsTest::SetUp();
        // The order of adding matches neither order of the editor. By zip code the rows run 02134,
        // 10001, 60601, 73301; by city Austin, Boston, Chicago, New York.
        dbPELK.execute("INSERT INTO ZIPCODE (ZipCode, City, State, County) VALUES "
                       "('10001', 'New York', 'NY', 'New York'), ('60601', 'Chicago', 'IL', 'Cook'), "
                       "('02134', 'Boston', 'MA', 'Suffolk'), ('73301', 'Austin', 'TX', 'Travis')");
    }
    QString current(TfmZipEdit &fm) { return fm.DBzipcode->field("ZipCode").asString(); }
};

TEST_F(ZipEditTest, OrdersAndSearchMoveToTheNearestEntry)
{
    TfmZipEdit fm(ctx);
    fm.show();
    EXPECT_EQ(fm.windowTitle(), "Zip Codes");
    EXPECT_EQ(fm.SortByCombo->currentText(), "ZipCode");
    EXPECT_TRUE(fm.UpdateBtn->isDefault());
    EXPECT_EQ(fm.UpdateBtn->toolTip(), "Update Zip Code Database from CSV File");
    EXPECT_EQ(fm.Grid->model()->headerData(0, Qt::Horizontal).toString(), "Zip Code");

    // The search goes to the first code not below the typed text: "6" finds 60601, and "7" passes
    // it and finds 73301.
    fm.SearchEdit->setText("6");
    EXPECT_EQ(current(fm), "60601");
    fm.SearchEdit->setText("7");
    EXPECT_EQ(current(fm), "73301");

    // Another order empties the search and starts at its first row.
    fm.SortByCombo->setCurrentText("City");
    EXPECT_EQ(fm.DBzipcode->indexName(), "ByCity");
    EXPECT_TRUE(fm.SearchEdit->text().isEmpty());
    EXPECT_EQ(current(fm), "73301"); // Austin
    // Now the typed text is compared with the city: "Ch" finds Chicago, 60601.
    fm.SearchEdit->setText("Ch");
    EXPECT_EQ(current(fm), "60601");
    fm.SearchEdit->setText("D"); // nothing from D on but New York
    EXPECT_EQ(current(fm), "10001");
    fm.SortByCombo->setCurrentText("ZipCode");
    EXPECT_EQ(fm.DBzipcode->indexName(), "idxPrimaryKey");
    EXPECT_EQ(current(fm), "02134");
}

TEST_F(ZipEditTest, GridChangesRowsOnlyAfterTheNavigatorsEdit)
{
    TfmZipEdit fm(ctx);
    fm.show();
    QAbstractItemModel *model = fm.Grid->model();
    // Row 0 is 02134, Boston, the first in zip-code order; column 1 is the city.
    const QModelIndex city = model->index(0, 1);
    EXPECT_FALSE(model->flags(city) & Qt::ItemIsEditable);
    // The model itself turns the change down, so the row does not slip into edit by way of the
    // grid.
    EXPECT_FALSE(model->setData(city, "Allston"));
    EXPECT_EQ(fm.DBzipcode->state(), db::DataSet::State::Browse);

    fm.Navigator->button(ui::DBNavigator::Edit)->click();
    // The click on Edit hands the focus to the grid, so the user can type at once.
    EXPECT_EQ(fm.focusWidget(), fm.Grid);
    EXPECT_TRUE(model->flags(city) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->setData(city, "Allston"));
    fm.Navigator->button(ui::DBNavigator::Post)->click();
    EXPECT_EQ(dbPELK.scalar("SELECT City FROM ZIPCODE WHERE ZipCode = '02134'").toString(), "Allston");
}

TEST_F(ZipEditTest, ZipCodeMustBeFiveDigitsAndStateTwoLettersInUpperCase)
{
    TfmZipEdit fm(ctx);
    fm.show();
    // "44444" comes twice: the first time it is refused for its state, so the second is no
    // duplicate. An empty state is allowed, and "oh" is stored as "OH".
    struct Case
    {
        const char *zip;
        const char *state;
        const char *refusal; // empty: stored
    } cases[] = {
        {"1234", "OH", "The zip code must be five digits."},
        {"44444", "O", "The state must be two letters."},
        {"44444", "oh", ""},
        {"55555", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zip) + " " + c.state);
        msgs.clear();
        fm.Navigator->click(ui::DBNavigator::Insert);
        fm.DBzipcode->field("ZipCode").setString(c.zip);
        fm.DBzipcode->field("State").setString(c.state);
        fm.Navigator->click(ui::DBNavigator::Post);
        if (*c.refusal) {
            EXPECT_EQ(msgs.lastText(), c.refusal);
            // A refused row is still in edit and has to be dropped before the next case inserts
            // its own.
            fm.Navigator->click(ui::DBNavigator::Cancel);
        } else {
            EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();
        }
    }
    EXPECT_EQ(dbPELK.scalar("SELECT State FROM ZIPCODE WHERE ZipCode = '44444'").toString(), "OH");
    EXPECT_EQ(dbPELK.scalar("SELECT count(*) FROM ZIPCODE WHERE ZipCode = '1234'").toInt(), 0);

    // The cell editors take only what fits.
    fm.Navigator->click(ui::DBNavigator::Edit);
    // recNo() counts from 1 and model rows from 0.
    const QModelIndex zip = fm.Grid->model()->index(fm.DBzipcode->recNo() - 1, 0);
    fm.Grid->setCurrentIndex(zip);
    fm.Grid->edit(zip);
    // The grid makes the cell editor a child only while a cell is being edited, so it can be
    // looked up only after edit().
    auto *editor = fm.Grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    int pos = 0;
    QString text = "1234a";
    // Invalid means that the text cannot be typed at all. A letter and a sixth digit are stopped
    // here, while a code that is too short is caught on posting.
    EXPECT_EQ(editor->validator()->validate(text, pos), QValidator::Invalid);
    text = "123456";
    EXPECT_EQ(editor->validator()->validate(text, pos), QValidator::Invalid);
    fm.Navigator->click(ui::DBNavigator::Cancel);
}

TEST_F(ZipEditTest, UpdateMergesTheFileWithTheProgressWindow)
{
    // One line of each kind: 02134 is removed, 60601 gets a new city, 99501 is added and 1234 is
    // not used. The file must be there before the click.
    machine.dir.write("program/zipcodeupdate.csv", "02134,Boston,MA,B\r\n60601,Chicago Loop,IL,C\r\n99501,Anchorage,AK,\r\n"
                                                  "1234,Bad,XX,\r\n");
    TfmZipEdit fm(ctx);
    fm.show();
    QStringList statuses;
    QTimer probe;
    // The update runs inside the click, so only a timer can look at the progress window meanwhile.
    // At interval 0 it fires whenever events are processed, and each status text is noted once.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfmProgress *>(w); p && p->isVisible() && !statuses.contains(p->statusText()))
                statuses << p->statusText();
    });
    probe.start(0);
    fm.UpdateBtn->click();
    probe.stop();
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_TRUE(statuses.first().startsWith("Updating ZIPCODE Database")) << statuses.first().toStdString();
    // The inner query sorts the rows before they are joined into one text.
    EXPECT_EQ(dbPELK.scalar("SELECT group_concat(ZipCode || ' ' || City, ', ') FROM (SELECT * FROM ZIPCODE ORDER BY ZipCode)")
                  .toString(),
              "10001 New York, 60601 Chicago Loop, 73301 Austin, 99501 Anchorage");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
    EXPECT_EQ(msgs.lastText(), "These lines of the zip-code file were not used:\rLine 4: \"1234\" is not a five-digit zip code");
    EXPECT_EQ(fm.DBzipcode->recordCount(), 4); // the grid shows the table as it is now
}

TEST_F(ZipEditTest, MissingUpdateFileIsSaidAndNothingChanges)
{
    TfmZipEdit fm(ctx);
    fm.UpdateBtn->click();
    EXPECT_EQ(msgs.lastText(), "File \"ZIPCODEUPDATE.CSV\" not found in QUORVIN program folder");
    // The four rows are those from SetUp.
    EXPECT_EQ(dbPELK.scalar("SELECT count(*) FROM ZIPCODE").toInt(), 4);
}

// In the main window, whose menu has "&Utilities", Alt+U in the editor presses its "&Update".
TEST_F(ZipEditTest, AltUPressesUpdateDespiteTheUtilitiesMenu)
{
    // With the menus enabled, "&Utilities" really is a rival for Alt+U.
    mainWindow->EnableMenus(true);
    mainWindow->resize(900, 600);
    mainWindow->show();
    mainWindow->SystemInitializationTimer->stop(); // no System database here: not what this is about
    // Shortcuts work only in the active window.
    QApplication::setActiveWindow(mainWindow.get());
    auto *fm = new TfmZipEdit(ctx);
    mainWindow->ShowToolWindow(fm, nullptr);
    fm->SearchEdit->setFocus();
    QApplication::processEvents();
    QTest::keyClick(fm->SearchEdit, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(msgs.lastText(), "File \"ZIPCODEUPDATE.CSV\" not found in QUORVIN program folder");
    // The key press went to the button and left no letter in the search box.
    EXPECT_EQ(fm->SearchEdit->text(), "");
}

TEST_F(ZipEditTest, ColumnsShareTheWidthAndTheWindowClosesItsTable)
{
    auto *fm = new TfmZipEdit(ctx);
    fm->setAttribute(Qt::WA_DeleteOnClose);
    fm->resize(800, 400);
    fm->show();
    const int width = fm->Grid->viewport()->width();
    // The shares are 12, 38, 12 and 38 percent of the visible width, each rounded down. At a width
    // of 790 that gives 94 and 300.
    EXPECT_EQ(fm->Grid->columnWidth(0), width * 12 / 100);
    EXPECT_EQ(fm->Grid->columnWidth(1), width * 38 / 100);
    EXPECT_EQ(fm->Grid->columnWidth(2), width * 12 / 100);
    EXPECT_EQ(fm->Grid->columnWidth(3), width * 38 / 100);
    // Turns null when the window is destroyed, so the check below does not touch a deleted object.
    QPointer<TfmZipEdit> alive(fm);
    fm->CloseBtn->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(machine.registry->valueExists("Software\\Pelkw7\\ZipCodeEditorWindow", "GridLayout"));
}

} // namespace
