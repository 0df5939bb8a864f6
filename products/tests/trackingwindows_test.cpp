// The product's tracking window as a user works it: opened from the Control Center's "&Track",
// items added several at once (one already there), changed, annotated, deleted and printed; and
// the tracking types list with its dialog, its support variant, the refused delete and the
// rename that carries the items.

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "clients/noteseditorframe.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "platform/wp/editor.h"
#include "platform/wp/memobinding.h"
#include "products/fmproducte1.h"
#include "products/fmproducttracking.h"
#include "products/fmproducttrackingadd.h"
#include "products/fmproducttrackingedit.h"
#include "products/fmunderwritingnotes.h"
#include "products/fmuwtypeedit.h"
#include "products/fmuwtypelookupedit.h"
#include "products/tests/productdata.h"
#include "products/trackingwidgets.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Works the product tracking window and the tracking types list through their buttons, grids and
// dialogs, then reads the outcome from the database, the grid and the recorded message boxes. The
// fixture seeds a person and three tracking types, fixes the clock, and has helpers that add
// items, open the window for one policy and turn a query or grid column into strings. A dialog
// blocks the click that opens it, so a test first registers its work there with whenModal, passes
// results out through captured variables, and checks them after the click returns.
class TrackingWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        producttest::addFixturePerson(data);
        data.addRow("UWTYPES", {{"TypeID", "APS"}, {"TypeName", "Attending physician"}, {"StatusDays", 14}});
        // The 30 days matter: an item of this type started on 2024-12-20 is expected to get the
        // status date 2025-01-19.
        data.addRow("UWTYPES", {{"TypeID", "BLD"}, {"TypeName", "Blood profile"}, {"StatusDays", 30}});
        data.addRow("UWTYPES", {{"TypeID", "EKG"}, {"TypeName", "Electrocardiogram"}, {"StatusDays", 7}});
    }
    // A test that opens the Control Center creates it with new and leaves it to this delete. For
    // the other tests the pointer is null and the delete does nothing. TearDown runs before the
    // fixture's members are destroyed, so the window goes while the database still exists.
    void TearDown() override { delete fmProductE1; }

    // The tracking window of the fixture person's policy P-1.
    std::unique_ptr<TfmProductTracking> openPolicyTracking()
    {
        auto w = std::make_unique<TfmProductTracking>(data.ctx(), Policy, "Baker Ann", "P-1");
        // The report is kept in memory so that a test can read its pages through lastReport(), and
        // the setup dialog is off because no test here registers a handler for it.
        w->PrintSettings.destination = report::Destination::Memory;
        w->PrintSettings.showSetupDialog = false;
        w->show();
        QApplication::processEvents();
        return w;
    }
    void addItem(const QString &type, const QDate &start, const QVariantMap &more = {})
    {
        // The fixed columns are inserted after the copy, and QVariantMap::insert replaces an
        // existing value, so a caller's extra values cannot override the key, the type or the
        // start date.
        QVariantMap values = more;
        values.insert("ClientID", Policy.clientId);
        values.insert("DependentID", 0);
        // These values have to agree with Policy below, or the window opened for that policy would
        // not list the item.
        values.insert("SequenceNo", 1);
        values.insert("FileType", 1);
        values.insert("UWType", type);
        values.insert("StartDate", start);
        data.addRow("UNDERW", values);
    }
    // Returns the first column of the result as text, one entry per row. Tests that want several
    // columns join them in the SQL with ||.
    QStringList rows(const QString &sql)
    {
        db::Query q(data.db(), sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    // Reads the display text, so dates come back the way the user sees them, such as 01/19/2025,
    // and not in the database's form.
    QStringList gridTexts(QTableView *grid, int column)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, column).data().toString();
        return out;
    }

    const products::TrackingItemKey Policy{producttest::FixtureClient, 0, 1, 1, {}};
    // Declared before data and messages, so the fixed time is in force while they are built and
    // until they are gone. The date shows up as the default start date of new items and in the
    // heading of the report.
    os::FixedClock clock{QDateTime(QDate(2024, 12, 20), QTime(9, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

} // namespace

// The button stays enabled for a person without products, so the refusal has to come from the
// click itself. The second half then checks that the window opens for the selected product with
// that product's items.
TEST_F(TrackingWindows, TrackOpensTheCurrentProductsTrackingAndRefusesAnEmptyList)
{
    data.addPerson(20, 0, "Empty Emma");
    // Not deleted here: TearDown does it through fmProductE1.
    auto *w = new TfmProductE1(data.ctx());
    w->ClientID = 20;
    w->LoadProducts();
    w->show();
    ASSERT_TRUE(w->TrackBtn->isEnabled());
    w->TrackBtn->click();
    EXPECT_EQ(messages.lastText(), "Empty Product List");
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);

    addItem("APS", QDate(2024, 1, 5), {{"Description", "Records asked"}});
    w->ClientID = producttest::FixtureClient;
    w->LoadProducts();
    // The selection has to follow LoadProducts, since it picks from the products loaded for the
    // new client.
    w->SelectProduct(1, products::ProductKind::Policy);
    QString caption;
    QStringList listed;
    // Caption and rows are copied out while the window is open, because the checks run after it
    // has been closed.
    testsupport::whenModal<TfmProductTracking>([&](TfmProductTracking *t) {
        caption = t->windowTitle();
        listed = gridTexts(t->TrackingList, 4);
        t->CloseBtn->click();
    });
    w->TrackBtn->click();
    EXPECT_EQ(caption, "Product Tracking - Baker Ann - P-1");
    EXPECT_EQ(listed, QStringList{"Records asked"});
}

// One OK can add several items. A type the policy already has is reported and skipped, without
// holding back the others.
TEST_F(TrackingWindows, AddingSeveralTypesAddsTheNewOnesAndReportsTheOneThere)
{
    addItem("APS", QDate(2024, 1, 5), {{"Description", "Asked in January"}});
    auto w = openPolicyTracking();

    // No type chosen: the dialog says how to choose and stays.
    bool stayed = false;
    testsupport::whenModal<TfmProductTrackingAdd>([&](TfmProductTrackingAdd *d) {
        // The start date offered is today by the fixed clock.
        EXPECT_EQ(d->StartDate->date(), QDate(2024, 12, 20));
        d->OKBtn->click();
        // Visibility is read between OK and Cancel, because after Cancel the dialog is closed
        // whatever OK did.
        stayed = d->isVisible();
        d->CancelBtn->click();
    });
    w->AddBtn->click();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.lastText(), "None Types Selected\r\rUser Control + Left Click To Select");

    // Drops the message of the first attempt so that the count checked below belongs to the second
    // one.
    messages.clear();
    testsupport::whenModal<TfmProductTrackingAdd>([&](TfmProductTrackingAdd *d) {
        QItemSelectionModel *s = d->TypeGrid->selectionModel();
        // Select without a clearing flag adds to the selection, as Ctrl+click does, so both rows
        // are chosen when OK is pressed. BLD is picked before APS, which keeps the result from
        // depending on the order of picking.
        s->select(d->Model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // BLD
        s->select(d->Model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // APS
        d->Description->setText("Ordered");
        d->OKBtn->click();
    });
    w->AddBtn->click();
    // Two types were chosen and one message came: the error for APS. BLD went in silently.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    // The old APS item keeps its text and its January start, so a different start date does not
    // make room for a second item of that type. BLD gets 2024-12-20 plus its 30 status days, which
    // is 2025-01-19. COALESCE is needed because joining a NULL status date with || would turn the
    // whole APS string into NULL.
    EXPECT_EQ(rows("SELECT UWType || ' ' || Description || ' ' || StartDate || ' ' || COALESCE(StatusDate, '') "
                   "FROM UNDERW ORDER BY UWType"),
              (QStringList{"APS Asked in January 2024-01-05 ", "BLD Ordered 2024-12-20 2025-01-19"}));
    // The list, oldest start first, by the types' names.
    EXPECT_EQ(gridTexts(w->TrackingList, 0), (QStringList{"Attending physician", "Blood profile"}));
    // A missing status date shows as an empty cell.
    EXPECT_EQ(gridTexts(w->TrackingList, 2), (QStringList{"", "01/19/2025"}));
}

TEST_F(TrackingWindows, EditChangesTheItemAndDeleteAsksNothing)
{
    addItem("APS", QDate(2024, 1, 5), {{"Description", "Asked"}});
    addItem("BLD", QDate(2024, 2, 5), {{"Description", "Lab"}});
    auto w = openPolicyTracking();
    // Edit and delete act on the row the cursor is on, so the test moves it off the first row to
    // prove that the right item is taken.
    w->qTracking.locate("UWType", "BLD");

    testsupport::whenModal<TfmProductTrackingEdit>([&](TfmProductTrackingEdit *d) {
        EXPECT_EQ(d->windowTitle(), "Product Tracking Information");
        EXPECT_EQ(d->EditMode, 2);
        EXPECT_EQ(d->db_description->text(), "Lab");
        // The user box is not created at all in this state, so code that uses it has to check the
        // pointer first.
        EXPECT_EQ(d->db_username, nullptr); // nobody logged in
        // The values go straight into the dialog's dataset, and Save stores them from there.
        d->DBunderw.field("Description").setString("Lab results in");
        d->DBunderw.field("UWType").setString("EKG");
        d->SaveBtn->click();
    });
    // Emits the grid's signal directly, which opens the same dialog as a double-click on the
    // current row.
    w->TrackingList->doubleClicked(w->Model->index(w->Model->currentRow(), 0));
    // Sorted by start date because the type has just been changed and the start dates have not.
    EXPECT_EQ(rows("SELECT UWType || ':' || Description FROM UNDERW ORDER BY StartDate"),
              (QStringList{"APS:Asked", "EKG:Lab results in"}));
    // The cursor stays on the item changed.
    EXPECT_EQ(w->qTracking.field("UWType").asString(), "EKG");

    // Removes the EKG item without a question, as the message count of 0 shows.
    w->DeleteBtn->click();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(rows("SELECT UWType FROM UNDERW"), QStringList{"APS"});
    // The first of these two clicks deletes APS, the last item. The second finds an empty list and
    // reports it.
    w->DeleteBtn->click();
    w->DeleteBtn->click();
    EXPECT_EQ(messages.texts(), QStringList{"No records to delete"});
    // On an empty list both Edit and Notes answer with a message and open no dialog, which is why
    // no handler is registered here.
    w->EditBtn->click();
    w->NotesBtn->click();
    EXPECT_EQ(messages.texts(), (QStringList{"No records to delete", "No record selected", "No record selected"}));
}

TEST_F(TrackingWindows, TheEditDialogOffersTheUsersWhileSomeoneIsLoggedIn)
{
    // The users come from a second database with its own file, created here beside the test's main
    // one.
    data.ctx().dbSYS.create(data.fileName() + ".sys", 4096);
    data.ctx().dbSYS.execute("CREATE TABLE SYSTEMA (UserLogin VARCHAR(30), UserName VARCHAR(30), "
                             "UserLevel VARCHAR(3), Password VARCHAR(64))");
    // Inserted out of alphabetical order, so that the sorted list expected below proves the
    // sorting.
    data.ctx().dbSYS.execute("INSERT INTO SYSTEMA (UserLogin) VALUES ('zoe'), ('adam')");
    // Set before the dialog is opened, because the login decides whether the dialog builds its
    // user box.
    data.ctx().LoginUser = "adam";
    addItem("APS", QDate(2024, 1, 5));
    auto w = openPolicyTracking();
    QStringList users;
    testsupport::whenModal<TfmProductTrackingEdit>([&](TfmProductTrackingEdit *d) {
        // An ASSERT inside a lambda leaves the lambda and not the test, so the checks after the
        // click still run.
        ASSERT_NE(d->db_username, nullptr);
        for (int i = 0; i < d->db_username->count(); ++i)
            users << d->db_username->itemText(i);
        const int zoe = d->db_username->findText("zoe");
        d->db_username->setCurrentIndex(zoe);
        // In Qt, setCurrentIndex does not emit activated, which stands for a choice by the user.
        // The test emits it so that the dialog takes the new name over as it would after a real
        // pick.
        emit d->db_username->activated(zoe);
        d->SaveBtn->click();
    });
    w->EditBtn->click();
    // The pattern keeps entries with at least one visible character, so a blank choice in the box
    // does not count as a user.
    EXPECT_EQ(users.filter(QRegularExpression("\\S")), (QStringList{"adam", "zoe"}));
    EXPECT_EQ(rows("SELECT UserName FROM UNDERW"), QStringList{"zoe"});
}

TEST_F(TrackingWindows, NotesAreSavedInTheirWindowAndTheItemTurnsBold)
{
    addItem("APS", QDate(2024, 1, 5), {{"Description", "Asked"}});
    addItem("BLD", QDate(2024, 2, 5), {{"Description", "Lab"}, {"Notes", "<p>Call the lab</p>"}});
    auto w = openPolicyTracking();
    // Bold marks an item with notes: APS starts without any, BLD has some.
    EXPECT_FALSE(w->Model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(w->Model->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    w->qTracking.locate("UWType", "APS");

    // A value the dialog does not return here, so the check below also fails if the handler did
    // not run.
    int result = -1;
    testsupport::whenModal<TfmUnderwritingNotes>([&](TfmUnderwritingNotes *n) {
        EXPECT_EQ(n->windowTitle(), "APS - Asked");
        wp::Editor *editor = n->Notes->WPRichText;
        // Puts the typed text after whatever the editor holds.
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, "Sent twice");
        n->Notes->SaveWPToolButton->trigger();
        EXPECT_TRUE(n->isVisible()); // a save keeps the window open
        // After a save the record is no longer in edit mode, so closing finds nothing to ask
        // about.
        EXPECT_FALSE(n->DBunderw.isEditing());
        n->Notes->CloseButton->trigger();
        result = n->result();
    });
    w->NotesBtn->click();
    // Closing after an earlier save still counts as OK, although nothing is stored at that moment.
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(messages.count(), 0); // nothing was pending when it closed
    EXPECT_TRUE(rows("SELECT Notes FROM UNDERW WHERE UWType = 'APS'").value(0).contains("Sent twice"));
    // The open window shows the change at once; the test does not reload it.
    EXPECT_TRUE(w->Model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(TrackingWindows, ClosingNotesWithChangesAsksYesOrNo)
{
    addItem("APS", QDate(2024, 1, 5), {{"Description", "Asked"}, {"Notes", "<p>Keep</p>"}});
    auto w = openPolicyTracking();
    int result = -1;
    // Queued before the window opens, because the question comes up inside n->close(), while the
    // handler is running.
    messages.answerNext(ui::MsgButton::No);
    testsupport::whenModal<TfmUnderwritingNotes>([&](TfmUnderwritingNotes *n) {
        QTest::keyClicks(n->Notes->WPRichText, "Drop me ");
        n->close();
        result = n->result();
    });
    w->NotesBtn->click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.shown()[0].text, "Save Changes?");
    EXPECT_EQ(messages.shown()[0].buttons, (QList<ui::MsgButton>{ui::MsgButton::Yes, ui::MsgButton::No}));
    // No discards the typed text and ends the window with mrCancel, so the caller can tell it from
    // a saved close.
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(rows("SELECT Notes FROM UNDERW").value(0).contains("Drop me"));

    // "Clear all text and attributes" empties the notes and closes with OK.
    messages.clear();
    testsupport::whenModal<TfmUnderwritingNotes>([&](TfmUnderwritingNotes *n) {
        // No answer is queued for the question this raises, so the scripted default reply lets it
        // through. The trigger also closes the window, which is why the result can be read on the
        // next line.
        n->Notes->ClearWPToolButton->trigger();
        result = n->result();
    });
    w->NotesBtn->click();
    EXPECT_EQ(messages.lastText(),
              "Clear Selected\rSelecting Yes will purge the contents of the current document\r\rAre you sure?");
    EXPECT_EQ(result, mrOk);
    // Cleared notes are stored as NULL and not as empty markup, and the item loses its bold face
    // with them.
    EXPECT_TRUE(data.db().scalar("SELECT Notes FROM UNDERW").isNull());
    EXPECT_FALSE(w->Model->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(TrackingWindows, ThePrintedItemsCarryThePersonAndTheAccount)
{
    addItem("APS", QDate(2024, 1, 5), {{"Description", "Asked"}, {"CompleteDate", QDate(2024, 1, 30)}});
    addItem("BLD", QDate(2024, 2, 5), {{"Description", "Lab"}, {"StatusDate", QDate(2024, 3, 6)}});
    auto w = openPolicyTracking();
    // Printing has to go through both items, so starting on the second one lets the last check
    // show that the cursor is put back.
    w->qTracking.locate("UWType", "BLD");
    w->PrintBtn->click();
    const report::Document *doc = w->lastReport();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pageCount(), 1);
    // The page is landscape.
    EXPECT_GT(doc->paperSize.width(), doc->paperSize.height());
    const report::Page &page = doc->pages[0];
    // Used just for the failure message, so that a missing text is shown next to what was really
    // printed.
    const QString lines = page.lines().join('\n');
    // Names longer than their column are cut to it; headings are never cut.
    for (const char *text : {"December 20, 2024", "Client Tracking Report", "Page 1", "Client Name:", "Baker Ann",
                             "Account Number:", "P-1", "Tracking Type", "Complete Date", "Event Description",
                             "APS-Attending", "01/05/2024", "01/30/2024", "BLD-Blood profile", "03/06/2024"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(text))) << text << "\n" << lines.toStdString();
    // The grid is where it was.
    EXPECT_EQ(w->qTracking.field("UWType").asString(), "BLD");
}

// ---- the tracking types ------------------------------------------------------------------------

TEST_F(TrackingWindows, ATypeInUseCannotBeDeletedAndAnUnusedOneIsDeletedOnYes)
{
    // This item refers to APS, which is enough to keep that type from being deleted.
    addItem("APS", QDate(2024, 1, 5));
    TfmUWTypeLookupEdit list(data.ctx());
    list.show();
    EXPECT_EQ(list.windowTitle(), "Product Tracking Types");
    ASSERT_TRUE(list.DBuwtypes.findKey({"APS"}));
    // The refusal comes without a question first, and as an information box in spite of the word
    // ERROR in its text.
    list.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(),
              "ERROR: Cannot Delete. References to this item\rstill exist in the underwriting table");
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Information);

    ASSERT_TRUE(list.DBuwtypes.findKey({"EKG"}));
    // The same row is tried twice, first with No and then with Yes. The second click needs no new
    // search because No leaves both the row and the cursor alone.
    messages.answerNext(ui::MsgButton::No);
    list.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete Selected Item?");
    messages.answerNext(ui::MsgButton::Yes);
    list.DeleteBtn->click();
    EXPECT_EQ(rows("SELECT TypeID FROM UWTYPES ORDER BY TypeID"), (QStringList{"APS", "BLD"}));
}

TEST_F(TrackingWindows, ChangingATypesCodeInItsDialogKeepsItsItems)
{
    // Zeta goes in first so that the order of the dialog's list is seen to come from sorting.
    data.addRow("QWRITE", {{"Name", "Zeta letter"}});
    data.addRow("QWRITE", {{"Name", "Alpha letter"}});
    addItem("APS", QDate(2024, 1, 5));
    TfmUWTypeLookupEdit list(data.ctx());
    list.show();
    ASSERT_TRUE(list.DBuwtypes.findKey({"APS"}));
    QStringList letters;
    testsupport::whenModal<TfmUWTypeEdit>([&](TfmUWTypeEdit *d) {
        EXPECT_EQ(d->windowTitle(), "Edit Tracking Type");
        EXPECT_EQ(d->db_typeid->text(), "APS");
        for (int i = 0; i < d->db_mergedocument->count(); ++i)
            letters << d->db_mergedocument->itemText(i);
        // The item added above still carries APS at this point. Saving has to carry the new code
        // over to it as well, or the item would refer to a type that no longer exists.
        d->DBuwtypes.field("TypeID").setString("PHYS");
        d->DBuwtypes.field("MergeDocument").setString("Alpha letter");
        d->SaveBtn->click();
    });
    list.EditBtn->click();
    EXPECT_EQ(letters, (QStringList{"Alpha letter", "Zeta letter"}));
    EXPECT_EQ(rows("SELECT UWType FROM UNDERW"), QStringList{"PHYS"});
    EXPECT_EQ(rows("SELECT MergeDocument FROM UWTYPES WHERE TypeID = 'PHYS'"), QStringList{"Alpha letter"});
    // The list follows the renamed record to its new code.
    EXPECT_EQ(list.DBuwtypes.field("TypeID").asString(), "PHYS");

    // A code another type has is refused, and the dialog stays with what was typed.
    bool stayed = false;
    // Edits the same type, now PHYS, and tries the code BLD that is already taken. Cancel then
    // drops the typed value, so types and items stay as the first save left them.
    testsupport::whenModal<TfmUWTypeEdit>([&](TfmUWTypeEdit *d) {
        d->DBuwtypes.field("TypeID").setString("BLD");
        d->SaveBtn->click();
        stayed = d->isVisible();
        d->CancelBtn->click();
    });
    list.EditBtn->click();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(rows("SELECT UWType FROM UNDERW"), QStringList{"PHYS"});
    EXPECT_EQ(rows("SELECT TypeID FROM UWTYPES ORDER BY TypeID"), (QStringList{"BLD", "EKG", "PHYS"}));
}

TEST_F(TrackingWindows, ANewTypeNeedsItsCode)
{
    TfmUWTypeLookupEdit list(data.ctx());
    list.show();
    testsupport::whenModal<TfmUWTypeEdit>([&](TfmUWTypeEdit *d) {
        EXPECT_EQ(d->windowTitle(), "Add Tracking Type");
        d->DBuwtypes.field("TypeName").setString("Paramedical exam");
        // Saving without a code is refused and the dialog stays open, so the same handler can go
        // on and save again.
        d->SaveBtn->click();
        EXPECT_EQ(messages.lastText(), "Please enter a TypeID");
        d->DBuwtypes.field("TypeID").setString("PARA");
        d->DBuwtypes.field("StatusDays").setInteger(10);
        d->SaveBtn->click();
    });
    list.AddBtn->click();
    EXPECT_EQ(rows("SELECT TypeID || ' ' || TypeName || ' ' || StatusDays FROM UWTYPES WHERE TypeID = 'PARA'"),
              QStringList{"PARA Paramedical exam 10"});
    EXPECT_EQ(list.DBuwtypes.field("TypeID").asString(), "PARA");
}

TEST_F(TrackingWindows, TheSupportVariantShowsOnlyTheColumnsTheFileHas)
{
    testsupport::TempDir system;
    // The folder is still empty, so the dialog made next is the plain one.
    data.ctx().SystemDir = system.path();
    TfmUWTypeLookupEdit list(data.ctx());
    EXPECT_EQ(dynamic_cast<TfmUWTypeEditQuorvin *>(list.createTypeDialog().get()), nullptr);

    // The file's presence is what counts: it is created and closed without any content.
    QFile marker(system.file("ruvur.ini"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    {
        auto dialog = list.createTypeDialog();
        auto *variant = dynamic_cast<TfmUWTypeEditQuorvin *>(dialog.get());
        ASSERT_NE(variant, nullptr);
        // The table does not have the three columns yet, so the variant leaves their controls null
        // and does not bind them to missing fields.
        EXPECT_EQ(variant->db_companyurl, nullptr);
        EXPECT_EQ(variant->db_contactperson, nullptr);
        EXPECT_EQ(variant->db_contactphone, nullptr);
    }

    // The dialog above is gone at the end of its block, and the list is shown after the change, so
    // the columns are in place before the records are edited.
    data.db().execute("ALTER TABLE UWTYPES ADD COLUMN CompanyURL VARCHAR(128)");
    data.db().execute("ALTER TABLE UWTYPES ADD COLUMN ContactPerson VARCHAR(40)");
    data.db().execute("ALTER TABLE UWTYPES ADD COLUMN ContactPhone1 VARCHAR(12)");
    list.show();
    ASSERT_TRUE(list.DBuwtypes.findKey({"BLD"}));
    testsupport::whenModal<TfmUWTypeEditQuorvin>([&](TfmUWTypeEditQuorvin *d) {
        ASSERT_NE(d->db_companyurl, nullptr);
        ASSERT_NE(d->db_contactphone, nullptr);
        // Typed with capitals on purpose: the address is stored in lower case, while the contact's
        // name keeps its capital.
        d->DBuwtypes.field("CompanyURL").setString("WWW.Lab.Example");
        d->DBuwtypes.field("ContactPerson").setString("Dana");
        d->SaveBtn->click();
    });
    list.EditBtn->click();
    EXPECT_EQ(rows("SELECT CompanyURL || ' ' || ContactPerson FROM UWTYPES WHERE TypeID = 'BLD'"),
              QStringList{"www.lab.example Dana"});
}

TEST_F(TrackingWindows, TheTypesPrintInTheirOrder)
{
    TfmUWTypeLookupEdit list(data.ctx());
    list.PrintSettings.destination = report::Destination::Memory;
    list.PrintSettings.showSetupDialog = false;
    list.show();
    // Starts on the middle type so that the last check can tell a restored cursor from one left at
    // either end.
    ASSERT_TRUE(list.DBuwtypes.findKey({"BLD"}));
    list.PrintBtn->click();
    const report::Document *doc = list.lastReport();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pageCount(), 1);
    const report::Page &page = doc->pages[0];
    for (const char *text : {"Product Tracking Report", "Page 1", "Tracking Type", "Merge Document", "Electrocardiogram"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(text))) << text;
    const report::TextItem *aps = page.find("APS");
    const report::TextItem *ekg = page.find("EKG");
    ASSERT_TRUE(aps && ekg);
    // Positions grow down the page, so the smaller baseline means that APS is printed above EKG.
    EXPECT_LT(aps->baseline(), ekg->baseline());
    EXPECT_EQ(list.DBuwtypes.field("TypeID").asString(), "BLD");
}

TEST_F(TrackingWindows, TheButtonsShareThePanelEqually)
{
    // A bar of its own, without a tracking window, so that its size can be chosen freely.
    products::EqualButtonBar bar;
    for (const char *c : {"&Add", "&Edit", "&Notes", "&Delete", "&Print", "&Close"})
        bar.addButton(QString::fromLatin1(c));
    bar.resize(601, 30);
    bar.show();
    QApplication::processEvents();
    // The first button starts at 0 and the later ones a pixel beyond their multiple of the width:
    // 101, 201 and so on to 501. The last one ends at 501 + 100 = 601, the full width of the bar.
    const int w = 100; // 601 / 6, rounded
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.buttons()[i]->geometry(), QRect(i == 0 ? 0 : i * w + 1, 0, w, 30));
    }
}
