// The work list of tracking items across clients as a user works it: its warnings on an empty
// category, completing with "&Hide Completed" on and off, the account search, the minute's rebuild
// (and its wait while a dialog is open), the choices kept between openings, the filters, the print,
// the jump to the product, and the main window's item that opens it once.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "clients/noteseditorframe.h"
#include "platform/db/query.h"
#include "platform/wp/editor.h"
#include "platform/os/clock.h"
#include "products/fmproducte1.h"
#include "products/fmproducttrackingedit.h"
#include "products/fmproducttrackingglobal.h"
#include "products/fmunderwritingnotes.h"
#include "app/wiring/productswiring.h"
#include "products/tests/productdata.h"
#include "products/trackingwidgets.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// The numbers are chosen for the search: 125-A and 120-B share the start "12", and key order and
// number order disagree about which comes first.
class TrackingGlobal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.addPerson(1, 0, "Adams Al");
        data.addPerson(2, 0, "Baker Bo");
        data.addPerson(3, 0, "Cole Cy");
        data.addRow("UWTYPES", {{"TypeID", "APS"}, {"TypeName", "Attending physician"}, {"StatusDays", 14}});
        data.addRow("UWTYPES", {{"TypeID", "X-1"}, {"TypeName", "Exam-Blood"}, {"StatusDays", 7}});
        // Stored with Zed first, while the window is expected to list O"Brien first, so the agent
        // list has to sort for itself.
        data.addRow("COMAGENT", {{"Name", "Zed"}});
        data.addRow("COMAGENT", {{"Name", "O\"Brien"}});
        data.addProduct("POLICY", 1, 0, 1, {{"Number", "125-A"}, {"AgentName", "Zed"}, {"ProductType", "Term"}});
        data.addProduct("POLICY", 2, 0, 1, {{"Number", "120-B"}, {"AgentName", "O\"Brien"}, {"ProductType", "Whole"}});
        data.addProduct("POLICY", 3, 0, 1, {{"Number", "312"}, {"AgentName", "Zed"}});
        addItem(1, "APS", QDate(2024, 3, 1), "Records");
        addItem(2, "X-1", QDate(2024, 1, 1), "Lab");
        addItem(3, "APS", QDate(2024, 2, 1), "Statement");
    }
    // The window is not owned by the test, only reached through the global pointer. It has to go
    // here, before the fixture's database is destroyed. Deleting a null pointer does nothing, so a
    // test that opened no window is fine too.
    void TearDown() override { delete fmProductTrackingGlobal; }

    // Every item gets sequence 1 and file type 1, which matches the policies of SetUp. These
    // values replace equal names in more, so that argument is only for further columns.
    void addItem(int client, const QString &type, const QDate &start, const QString &description,
                 const QVariantMap &more = {})
    {
        QVariantMap values = more;
        values.insert("ClientID", client);
        values.insert("DependentID", 0);
        values.insert("SequenceNo", 1);
        values.insert("FileType", 1);
        values.insert("UWType", type);
        values.insert("StartDate", start);
        values.insert("Description", description);
        data.addRow("UNDERW", values);
    }
    TfmProductTrackingGlobal &open()
    {
        auto *w = new TfmProductTrackingGlobal(data.ctx());
        // With printing sent to memory and the setup dialog off, a click on the print button
        // finishes by itself and leaves a report that can be read.
        w->PrintSettings.destination = report::Destination::Memory;
        w->PrintSettings.showSetupDialog = false;
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QStringList column(TfmProductTrackingGlobal &w, int c)
    {
        QStringList out;
        for (int r = 0; r < w.Model->rowCount(); ++r)
            out << w.Model->index(r, c).data().toString();
        return out;
    }
    // Reads the query's current record, which is the row the buttons act on, and not the selection
    // drawn in the view.
    QString current(TfmProductTrackingGlobal &w) { return w.qTracking.field("Number").asString(); }

    // The fixed day is what completing an item writes and what the report prints. Declared before
    // data, it is in place first and is destroyed after it.
    os::FixedClock clock{QDateTime(QDate(2024, 12, 20), QTime(9, 0))};
    producttest::ProductData data;
    // Stands in for the message boxes: it keeps their texts and gives the answers queued
    // beforehand, so no box waits for a user.
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST_F(TrackingGlobal, OpensOnTheOpenPolicyItemsWithTheFiltersUnset)
{
    // Completed already and added before the window opens, so it tells whether the first list
    // really leaves such items out.
    addItem(1, "X-1", QDate(2024, 4, 1), "Done", {{"CompleteDate", QDate(2024, 4, 2)}});
    TfmProductTrackingGlobal &w = open();
    EXPECT_EQ(w.windowTitle(), "Product Tracking");
    EXPECT_EQ(w.CategoryList->currentText(), "Policy");
    EXPECT_TRUE(w.HideCompleted->isChecked());
    EXPECT_EQ(w.FilterList->currentText(), "(No Filter)");
    EXPECT_EQ(w.AgentList->currentText(), "(No Filter)");
    EXPECT_EQ(w.FilterList->itemText(2), "X-1-Exam-Blood");
    EXPECT_EQ(w.AgentList->itemText(1), "O\"Brien");
    // One entry for each sort order, 0 to 12.
    EXPECT_EQ(w.OrderList->count(), 13);
    // The focus can be checked only where the window became active. Without any focused widget in
    // the application the check passes.
    EXPECT_TRUE(w.EditNumber->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(column(w, 1), (QStringList{"125-A", "120-B", "312"}));
    EXPECT_EQ(column(w, 3), (QStringList{"APS-Attending physician", "X-1-Exam-Blood", "APS-Attending physician"}));
    EXPECT_EQ(current(w), "125-A");

    // The type filter by the type's code, though code and name both hold "-".
    w.FilterList->setCurrentIndex(2);
    EXPECT_EQ(column(w, 1), QStringList{"120-B"});
    // Filters add up, so each one is taken back before the next is tried.
    w.FilterList->setCurrentIndex(0);
    w.AgentList->setCurrentIndex(w.AgentList->findText("O\"Brien"));
    EXPECT_EQ(column(w, 1), QStringList{"120-B"});
    w.AgentList->setCurrentIndex(0);
    w.HideCompleted->setChecked(false);
    // 125-A stands twice because client 1 now shows both items, the open one and the completed
    // one.
    EXPECT_EQ(column(w, 1), (QStringList{"125-A", "125-A", "120-B", "312"}));
}

TEST_F(TrackingGlobal, ACategoryWithoutItemsShowsTheWarnings)
{
    TfmProductTrackingGlobal &w = open();
    w.CategoryList->setCurrentIndex(4);
    EXPECT_EQ(w.Model->rowCount(), 0);
    // None of these buttons has a row to act on. Each must answer with its message and return, and
    // the comparison below also checks the order of the clicks.
    w.EditBtn->click();
    w.NotesBtn->click();
    w.DeleteBtn->click();
    w.CompleteBtn->click();
    w.AddBtn->click();
    EXPECT_EQ(messages.texts(), (QStringList{"No record selected", "No records with notes to view/edit, use add first.",
                                             "No records to delete.", "No record selected",
                                             "This feature is not available yet\r\rUse Add From Product Control Center"}));
}

TEST_F(TrackingGlobal, CompletingHidesTheItemOrShowsTodayUnderCompleted)
{
    TfmProductTrackingGlobal &w = open();
    ASSERT_TRUE(w.qTracking.locate("Number", "120-B"));
    // The answer is queued before the click because the question is asked and answered inside
    // click(), which returns only afterwards.
    messages.answerNext(ui::MsgButton::No);
    w.CompleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Complete Selected\r\rAre you sure?");
    // After No the item is still open, so the list keeps its three rows.
    EXPECT_EQ(w.Model->rowCount(), 3);

    messages.answerNext(ui::MsgButton::Yes);
    w.CompleteBtn->click();
    EXPECT_EQ(column(w, 1), (QStringList{"125-A", "312"}));
    w.HideCompleted->setChecked(false);
    // Changing the check box builds the list anew, so the item has to be looked up again before
    // its row is read.
    ASSERT_TRUE(w.qTracking.locate("Number", "120-B"));
    EXPECT_EQ(w.Model->index(w.Model->currentRow(), 6).data().toString(), "12/20/2024");
}

TEST_F(TrackingGlobal, DeleteAsksFirstAndRemovesTheOneItem)
{
    TfmProductTrackingGlobal &w = open();
    ASSERT_TRUE(w.qTracking.locate("Number", "312"));
    messages.answerNext(ui::MsgButton::No);
    w.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete Selected, Are You Sure ?");
    EXPECT_EQ(w.Model->rowCount(), 3);
    messages.answerNext(ui::MsgButton::Yes);
    w.DeleteBtn->click();
    EXPECT_EQ(column(w, 1), (QStringList{"125-A", "120-B"}));
    // Counted in the table itself, so a row merely missing from the list would not pass.
    EXPECT_EQ(data.db().scalar("SELECT COUNT(*) FROM UNDERW").toInt(), 2);
}

TEST_F(TrackingGlobal, TheAccountSearchGoesToTheFirstNumberThatStartsWithTheText)
{
    TfmProductTrackingGlobal &w = open();
    w.OrderList->setCurrentIndex(1); // "Number"
    EXPECT_EQ(column(w, 1), (QStringList{"120-B", "125-A", "312"}));
    // Starts on a row that does not match, so the search has to move the list to pass.
    ASSERT_TRUE(w.qTracking.locate("Number", "312"));
    // Both 120-B and 125-A start with "12". The first in the list's present order wins, so the
    // same text finds another row once the order changes below.
    w.EditNumber->setText("12");
    EXPECT_EQ(current(w), "120-B");
    w.OrderList->setCurrentIndex(0); // by key: 125-A comes first
    // Setting the text a QLineEdit already holds sends no change signal. It is emptied first so
    // that typing "12" again starts a new search.
    w.EditNumber->clear();
    w.EditNumber->setText("12");
    EXPECT_EQ(current(w), "125-A");
    w.EditNumber->setText("3");
    EXPECT_EQ(current(w), "312");
    w.EditNumber->setText("9");
    // When no number starts with the text, the list stays on the row it had.
    EXPECT_EQ(current(w), "312");
}

TEST_F(TrackingGlobal, EveryMinuteTheListIsBuiltAgainFromItsFirstRowButNotUnderADialog)
{
    TfmProductTrackingGlobal &w = open();
    EXPECT_TRUE(w.RefreshTimer->isActive());
    EXPECT_EQ(w.RefreshTimer->interval(), 60000);
    ASSERT_TRUE(w.qTracking.locate("Number", "312"));
    addItem(1, "X-1", QDate(2024, 5, 1), "New");
    // Calls the timer's handler directly instead of waiting a minute.
    w.RefreshTimerTimer();
    EXPECT_EQ(w.Model->rowCount(), 4);
    // The rebuild does not keep the row: the list stood on 312 and is now on its first item.
    EXPECT_EQ(current(w), "125-A");

    // While the edit dialog is open the minute passes, but the list stays as the dialog found it.
    ASSERT_TRUE(w.qTracking.locate("Number", "312"));
    // A count that no list can have, so a callback that never ran would fail the check below.
    int rowsWhileOpen = -1;
    QString keyOfDialog;
    // Set up before the click because EditBtn->click() does not return until the dialog closes.
    // The cancel at the end of the callback is what lets the test go on.
    testsupport::whenModal<TfmProductTrackingEdit>([&](TfmProductTrackingEdit *d) {
        // Takes away both items of client 1 behind the window's back. A rebuild under the dialog
        // would therefore show 2 rows instead of 4.
        data.db().execute("DELETE FROM UNDERW WHERE ClientID = 1");
        w.RefreshTimerTimer();
        rowsWhileOpen = w.Model->rowCount();
        keyOfDialog = QString::number(d->Key.clientId) + d->Key.uwType;
        d->CancelBtn->click();
    });
    w.EditBtn->click();
    EXPECT_EQ(rowsWhileOpen, 4);
    // Client 3 and type APS: the dialog works on the row that was current when it opened.
    EXPECT_EQ(keyOfDialog, "3APS");
    // The rebuild held back runs once the dialog is gone.
    EXPECT_EQ(column(w, 1), (QStringList{"120-B", "312"}));
}

TEST_F(TrackingGlobal, TheCategoryAndOrderComeBackAndTheFiltersStartUnset)
{
    {
        // The block ends the life of the reference w together with the window it refers to.
        TfmProductTrackingGlobal &w = open();
        w.CategoryList->setCurrentIndex(2);
        w.OrderList->setCurrentIndex(9);
        // Set to something other than its default, since otherwise the check for an unset filter
        // below would prove nothing.
        w.FilterList->setCurrentIndex(1);
        w.HideCompleted->setChecked(false);
        w.close();
        QApplication::processEvents();
        // The first window has to be gone before the second is opened, so that its settings come
        // from what was kept and not from a window still alive.
        delete fmProductTrackingGlobal;
    }
    TfmProductTrackingGlobal &again = open();
    EXPECT_EQ(again.CategoryList->currentText(), "Stock/Fund");
    EXPECT_EQ(again.OrderList->currentText(), "SearchName");
    EXPECT_EQ(again.FilterList->currentIndex(), 0);
    EXPECT_EQ(again.AgentList->currentIndex(), 0);
    // Its default is checked, so false here shows that this choice was kept as well.
    EXPECT_FALSE(again.HideCompleted->isChecked());
}

TEST_F(TrackingGlobal, NotesOpenOnTheItemAndItsRowTurnsItalic)
{
    TfmProductTrackingGlobal &w = open();
    ASSERT_TRUE(w.qTracking.locate("Number", "120-B"));
    // Row 1 is 120-B in key order. It is checked before the notes are written, so that the italic
    // afterwards is known to come from them.
    EXPECT_FALSE(w.Model->index(1, 0).data(Qt::FontRole).value<QFont>().italic());
    QString caption;
    testsupport::whenModal<TfmUnderwritingNotes>([&](TfmUnderwritingNotes *n) {
        caption = n->windowTitle();
        QTest::keyClicks(n->Notes->WPRichText, "Lab called");
        // Saves explicitly before closing, so that no question about unsaved text can hold up the
        // dialog.
        n->Notes->SaveWPToolButton->trigger();
        n->close();
    });
    w.NotesBtn->click();
    // Made up of the type's code, the person's name and the item's description.
    EXPECT_EQ(caption, "X-1 - Baker Bo - Lab");
    EXPECT_TRUE(w.Model->index(1, 0).data(Qt::FontRole).value<QFont>().italic());
}

TEST_F(TrackingGlobal, ThePrintedListSaysHowItWasChosen)
{
    TfmProductTrackingGlobal &w = open();
    // Zed has the policies 125-A and 312, so two items are left to print, in the order of their
    // numbers.
    w.AgentList->setCurrentIndex(w.AgentList->findText("Zed"));
    w.OrderList->setCurrentIndex(1);
    w.PrintBtn->click();
    const report::Document *doc = w.lastReport();
    ASSERT_NE(doc, nullptr);
    // One page is required before pages[0] is read.
    ASSERT_EQ(doc->pageCount(), 1);
    // Wider than high: the list is printed in landscape.
    EXPECT_GT(doc->paperSize.width(), doc->paperSize.height());
    const report::Page &page = doc->pages[0];
    for (const char *text : {"Tracking Report", "December 20, 2024", "Page 1", "Category: Policy",
                             "Filter: (No Filter)", "Order: Number", "Agent/Rep.: Zed", "Type-Desc", "Short Note",
                             "APS-Attending", "Cole Cy", "312", "03/01/2024", "Term"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(text))) << text;
    // That client's policy belongs to the other agent, so the print follows the filter and not the
    // whole list.
    EXPECT_FALSE(page.contains("Baker Bo"));
    // The list stands on the row printed last.
    EXPECT_EQ(current(w), "312");
}

TEST_F(TrackingGlobal, ProductShowsTheRowsProduct)
{
    TfmProductTrackingGlobal &w = open();
    QList<int> shown;
    // ShowProduct belongs to the class and not to this window, and the lambda refers to the local
    // list. It must be emptied again before the test ends, or a later click would write to a list
    // that no longer exists.
    TfmProductTrackingGlobal::ShowProduct = [&](int c, int d, int s, int k) { shown = {c, d, s, k}; };
    ASSERT_TRUE(w.qTracking.locate("Number", "120-B"));
    w.ProductSBtn->click();
    TfmProductTrackingGlobal::ShowProduct = {};
    // Client, dependent, sequence number and file type of the current row, in that order.
    EXPECT_EQ(shown, (QList<int>{2, 0, 1, 1}));
}

// ---- from the main window ---------------------------------------------------------------------

namespace {

// Runs with the real main window, so that the way from its menu to the list and on to the product
// is wired as in the program.
class TrackingFromMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = producttest::startProductsMainWindow(m);
        main->dbPELK.execute("INSERT INTO LCLIENT (ClientID, DependentID, SearchName) VALUES (3, 0, 'Adams Al'), "
                             "(5, 0, 'Zorn Zed')");
        main->dbPELK.execute("INSERT INTO CLIENT (ClientID, DependentID, SearchName) VALUES (3, 0, 'Adams Al'), "
                             "(5, 0, 'Zorn Zed')");
        // Two policies, with the item on the second. A jump that ignored the sequence number and
        // simply opened the first would be noticed.
        main->dbPELK.execute("INSERT INTO POLICY (ClientID, DependentID, SequenceNo, Number) VALUES (5, 0, 1, 'Z-1'), "
                             "(5, 0, 2, 'Z-2')");
        main->dbPELK.execute("INSERT INTO UWTYPES (TypeID, TypeName) VALUES ('APS', 'Attending physician')");
        main->dbPELK.execute("INSERT INTO UNDERW (ClientID, DependentID, SequenceNo, FileType, UWType) "
                             "VALUES (5, 0, 2, 1, 'APS')");
    }
    // The two product windows go first, while the main window and the database they use still
    // exist.
    void TearDown() override
    {
        delete fmProductTrackingGlobal;
        delete fmProductE1;
        main.reset();
    }

    // Declared before main, so it is still there when the main window is destroyed.
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TfmMain> main;
};

} // namespace

TEST_F(TrackingFromMainWindow, TheItemOpensTheListOnceAndItsProductOpensInTheControlCenter)
{
    ASSERT_TRUE(main->ProductTracking1->isEnabled());
    EXPECT_EQ(main->ProductTracking1->text(), "Product &Tracking");
    main->TrackingSBtn->click();
    ASSERT_NE(fmProductTrackingGlobal, nullptr);
    // The menu item and the button are both disabled while the list is open, which is what keeps a
    // second one from being opened.
    EXPECT_FALSE(main->ProductTracking1->isEnabled());
    EXPECT_FALSE(main->TrackingSBtn->isEnabled());
    // The jump below acts on the current row, so there must be one.
    ASSERT_EQ(fmProductTrackingGlobal->Model->rowCount(), 1);

    fmProductTrackingGlobal->ProductSBtn->click();
    ASSERT_NE(fmProductE1, nullptr);
    EXPECT_EQ(fmProductE1->ClientID, 5);
    ASSERT_NE(fmProductE1->currentProduct(), nullptr);
    // Not only the client but the very product of the item is selected, by its sequence number 2.
    EXPECT_EQ(fmProductE1->currentProduct()->Number, "Z-2");
    EXPECT_FALSE(main->Products1->isEnabled());

    // Closing does not destroy the window at once, so the checks run the event loop until the
    // global pointer is null and the menu item is enabled again.
    fmProductTrackingGlobal->CloseBtn->click();
    EXPECT_TRUE(shelltest::waitUntil([] { return fmProductTrackingGlobal == nullptr; }));
    EXPECT_TRUE(shelltest::waitUntil([&] { return main->ProductTracking1->isEnabled(); }));
}
