// The data dictionary: what the database files hold, listed and printed.

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "platform/report/document.h"
#include "shell/fmtabledefs.h"
#include "shell/tests/admintoolsfixture.h"

namespace {

// Keeps the order on screen, so the comparisons below check sorting as well as content.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void clickOn(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    // Ends only this helper when it fails, not the calling test, but keeps first() from running on
    // an empty list.
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    list->setCurrentItem(found.first());
    // Selecting an item in code does not raise itemClicked, which the view sends for mouse clicks,
    // so the signal is sent by hand.
    emit list->itemClicked(found.first());
}

class TableDefsTest : public admintest::AdminToolsTest
{
protected:
    void SetUp() override
    {
        // The base class's set-up runs first. This class then adds a second database, so tests can
        // switch between the two.
        AdminToolsTest::SetUp();
        dbMM.create(dir.file("mm.abs"), 8192);
        dbMM.execute("CREATE TABLE \"Prospects\" (LastName VARCHAR(25), ZipCode VARCHAR(5))");
        dbMM.execute("CREATE INDEX \"Prospects.ByZip\" ON \"Prospects\" (ZipCode)");
    }
    db::Database dbMM{"dbMM"};
};

TEST_F(TableDefsTest, ListsFollowTheClicksWithColumnsInOrderAndIndexesFilled)
{
    TfmTableDefs fm({&dbPELK, &dbMM});
    EXPECT_EQ(fm.windowTitle(), "Database Information");
    // The window was given dbPELK first, so this order shows that the list is sorted by name.
    EXPECT_EQ(texts(fm.DatabaseList), (QStringList{"dbMM", "dbPELK"}));
    EXPECT_EQ(fm.PrintBtn->toolTip(), "Print selected tables structure");

    clickOn(fm.DatabaseList, "dbPELK");
    QStringList tables = dbPELK.tableNames();
    tables.sort(Qt::CaseInsensitive);
    EXPECT_EQ(texts(fm.TableList), tables);

    clickOn(fm.TableList, "ZIPCODE");
    EXPECT_EQ(texts(fm.FieldList), (QStringList{"ZipCode", "State", "City", "County", "CitySound"}));
    // Each entry is the index name with its columns in key order. The table prefix is left off:
    // Prospects.ByZip, made in SetUp, appears as ByZip (ZipCode).
    EXPECT_EQ(texts(fm.IndexList), (QStringList{"idxPrimaryKey (ZipCode)", "ByCity (City, ZipCode)"}));

    // Another database empties what belonged to the first.
    clickOn(fm.DatabaseList, "dbMM");
    EXPECT_EQ(texts(fm.TableList), QStringList{"Prospects"});
    EXPECT_TRUE(texts(fm.FieldList).isEmpty());
    EXPECT_TRUE(texts(fm.IndexList).isEmpty());
    clickOn(fm.TableList, "Prospects");
    EXPECT_EQ(texts(fm.FieldList), (QStringList{"LastName", "ZipCode"}));
    EXPECT_EQ(texts(fm.IndexList), QStringList{"ByZip (ZipCode)"});
}

TEST_F(TableDefsTest, PrintShowsEachSelectedTableWithItsFieldsTypesAndIndexes)
{
    // Fixes the date, because the report's heading prints it and is compared as text below.
    os::FixedClock clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    TfmTableDefs fm({&dbPELK, &dbMM});
    fm.PrintSettings.showSetupDialog = false;
    // Together with the switched-off setup and status windows, this lets the print run without
    // anyone to answer it and keeps the pages for inspection.
    fm.PrintSettings.destination = report::Destination::Memory;
    fm.PrintSettings.showStatus = false;

    fm.PrintBtn->click();
    EXPECT_EQ(msgs.lastText(), "Select the tables to print first.");
    // With no table selected, only the message appears and no document is made, not even an empty
    // one.
    EXPECT_EQ(fm.printedDocument(), nullptr);

    clickOn(fm.DatabaseList, "dbPELK");
    // Selects both tables without a click, since each click would go through the code that shows a
    // single table's fields.
    for (const char *t : {"RECCODE", "ZIPCODE"})
        fm.TableList->findItems(t, Qt::MatchExactly).first()->setSelected(true);
    fm.PrintBtn->click();
    const report::Document *doc = fm.printedDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pageCount(), 1);
    // Texts standing side by side on the page come out as one line joined by a space, such as
    // "RecordCode VARCHAR(3)". Both tables follow each other on the same page.
    EXPECT_EQ(doc->pages[0].lines(),
              (QStringList{"January 5, 2024 Database Information Page 1", "dbPELK", "Table: RECCODE", "Field Type",
                           "RecordCode VARCHAR(3)", "Description VARCHAR(64)", "Indexes", "idxPrimaryKey (RecordCode)",
                           "ByDescription (Description)", "Table: ZIPCODE", "Field Type", "ZipCode VARCHAR(5)",
                           "State VARCHAR(2)", "City VARCHAR(25)", "County VARCHAR(20)", "CitySound VARCHAR(4)", "Indexes",
                           "idxPrimaryKey (ZipCode)", "ByCity (City, ZipCode)"}));
}

} // namespace
