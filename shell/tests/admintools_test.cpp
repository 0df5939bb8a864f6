// The main window's items of the administration tools, given as the user gives them.

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "shell/admintools.h"
#include "shell/fmexport.h"
#include "shell/fmlinearclientcreate.h"
#include "shell/fmmain.h"
#include "shell/fmrebuildindexes.h"
#include "shell/fmtablecreate.h"
#include "shell/fmtabledefs.h"
#include "shell/fmtableview.h"
#include "shell/fmtxtypeedit.h"
#include "shell/fmzipedit.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

using namespace shelltest;

namespace {

// Runs the wiring on a started main window with real database files in the machine's folder. One
// database gets the catalogue's tables, the other a single table, Prospects, by which the tests
// can tell that a dialog has switched to it.
class AdminToolsWiring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.method(0);
        m.userIni("[Databases]\r\n");
        main = m.start();
        WireAdminTools(*main);
        main->EnableMenus(true);
        main->dbPELK.create(m.dir.file("data.abs"), 8192);
        CreateClientDataTables(main->dbPELK);
        main->dbMM.create(m.dir.file("mm.abs"), 8192);
        main->dbMM.execute("CREATE TABLE \"Prospects\" (LastName VARCHAR(25))");
    }

    // Members are destroyed in reverse order, so the window goes first, while the message script
    // and the machine still exist.
    Machine m;
    testsupport::ScriptedMessages msgs;
    std::unique_ptr<TfmMain> main;
};

TEST_F(AdminToolsWiring, WholeDatabaseToolsAreGuardedAndOpenOnTheMainWindowsDatabases)
{
    // One open child window is enough for both commands to be refused. No answer for a dialog is
    // set up yet, so the refusal has to come before one opens.
    auto *child = new QWidget;
    main->MdiArea->addSubWindow(child)->show();
    for (QAction *item : {main->ExportData1, main->RebuildIndexes1}) {
        SCOPED_TRACE(item->text().toStdString());
        msgs.clear();
        item->trigger();
        EXPECT_EQ(msgs.lastText(), "Close all open windows first then retry");
    }
    // addSubWindow wrapped the widget in a QMdiSubWindow, now its parent; deleting that removes
    // both and lets the commands through in the second half.
    delete child->parentWidget();

    QStringList seen;
    // The answers must exist before the commands are given, because a modal dialog holds up
    // trigger() until it closes. Each answer therefore ends by clicking CloseBtn.
    ModalAnswer<TfmExport> exportAnswer([&](TfmExport &dlg) {
        dlg.MassMailButton->click();
        seen << dlg.windowTitle() + ": " + dlg.TableList->item(0)->text();
        dlg.CloseBtn->click();
    });
    ModalAnswer<TfmRebuildIndexes> packAnswer([&](TfmRebuildIndexes &dlg) {
        dlg.MassMailButton->click();
        seen << dlg.windowTitle() + ": " + dlg.TableList->item(0)->text();
        dlg.CloseBtn->click();
    });
    ModalAnswer<TfmTableDefs> dictionaryAnswer([&](TfmTableDefs &dlg) {
        seen << dlg.windowTitle() + ": " + dlg.DatabaseList->item(0)->text() + ", " + dlg.DatabaseList->item(1)->text();
        dlg.CloseBtn->click();
    });
    main->ExportData1->trigger();
    main->RebuildIndexes1->trigger();
    main->DataDictionary1->trigger();
    // The entries stand in the order of the triggers. Prospects is the only table made in dbMM, so
    // seeing it as the first item shows that MassMailButton changed the list to that database.
    EXPECT_EQ(seen, (QStringList{"Data Export: Prospects", "Pack And Reindex: Prospects", "Database Information: dbMM, dbPELK"}));
}

TEST_F(AdminToolsWiring, UpdateLinearClientTableRebuildsWithStartupIni)
{
    main->dbPELK.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName) VALUES (7, 0, 'Smith')");
    // An interval of 0 makes the timer fire as soon as the event loop is idle, which spares the
    // test the normal wait. Nothing here clicks a close button, so the dialog has to finish and
    // close by itself for trigger() to return.
    ModalAnswer<TfmLinearClientCreate> speedUp([](TfmLinearClientCreate &dlg) { dlg.Timer1->setInterval(0); });
    main->CreateLinearClienTAbsTable1->trigger();
    EXPECT_EQ(speedUp.shown, 1);
    // The test puts the client (7, 0) into CLIENT only; finding Smith in LCLIENT proves that the
    // command copied the row.
    EXPECT_EQ(main->dbPELK.scalar("SELECT LastName FROM LCLIENT WHERE ClientID = 7 AND DependentID = 0").toString(), "Smith");
    // The default of -1 tells a missing key from a stored 0, so both checks demand that a 0 was
    // really written.
    EXPECT_EQ(main->StartupIni->readInteger("System", "UpdateClientInUse", -1), 0);
    EXPECT_EQ(main->StartupIni->readInteger("System", "UpdateClientRebuild", -1), 0);
}

TEST_F(AdminToolsWiring, ViewerAndZipEditorAreSingleChildWindowsAndTransactionTypesADialog)
{
    main->dbPELK.execute("INSERT INTO ZIPCODE (ZipCode, City, State) VALUES ('10001', 'New York', 'NY')");
    main->show();
    // One window is opened by its button and the other by its menu item. While a window is open,
    // the items that open it are disabled, which keeps it to a single copy; for the zip editor
    // that covers both the menu item and the button.
    main->ZipCodeSBtn->click();
    main->TableViewer1->trigger();
    auto *zip = main->findChild<TfmZipEdit *>();
    auto *viewer = main->findChild<TfmTableView *>();
    ASSERT_NE(zip, nullptr);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 2);
    EXPECT_FALSE(main->ZipCodeEditor1->isEnabled());
    EXPECT_FALSE(main->ZipCodeSBtn->isEnabled());
    EXPECT_FALSE(main->TableViewer1->isEnabled());
    EXPECT_EQ(zip->DBzipcode->field("City").asString(), "New York");
    // The viewer works on a connection of its own.
    EXPECT_NE(&viewer->dbTblViewer, static_cast<db::Database *>(&main->dbPELK));
    EXPECT_TRUE(main->dbPELK.isOpen());

    zip->CloseBtn->click();
    viewer->CloseBtn->click();
    // The child windows may leave the list only after events have been processed, so the test
    // waits for it to empty before checking that the items are enabled again.
    EXPECT_TRUE(waitUntil([&] { return main->MdiArea->subWindowList().isEmpty(); }));
    EXPECT_TRUE(main->ZipCodeEditor1->isEnabled());
    EXPECT_TRUE(main->ZipCodeSBtn->isEnabled());
    EXPECT_TRUE(main->TableViewer1->isEnabled());

    ModalAnswer<TfmTxTypeEdit> answer([](TfmTxTypeEdit &dlg) { dlg.CloseBtn->click(); });
    main->TransactionTypes1->trigger();
    // Without this count the test would also pass if the command opened nothing.
    EXPECT_EQ(answer.shown, 1);
}

} // namespace
