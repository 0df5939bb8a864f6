// The client screen's Dependents and Activity History tabs, the dependent editor with its family
// members and notes, and the products panel, driven as a user drives them; then the tables are
// read.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "clients/activitygrid.h"
#include "clients/fmdependedit.h"
#include "clients/fmfamilyedit.h"
#include "clients/noterules.h"
#include "clients/personnotes.h"
#include "clients/tests/clientscreen.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/gridlooks.h"
#include "testsupport/support/modal.h"

using testsupport::whenModal;

namespace {

// Adds dependents straight to the tables and reads grids and their pop-up menus, so that a test
// can compare what the screen shows with what is stored.
class ClientTabs : public clienttest::ClientScreenTest
{
protected:
    void addDependent(int id, const QString &first, const QVariantMap &more = {})
    {
        // The fixed values are inserted after those of the caller and win over them. Since the
        // same row goes to both tables, whatever is passed in `more` must be a column of DEPEND
        // and of LCLIENT.
        QVariantMap values = more;
        values.insert({{"ClientID", 7}, {"DependentID", id}, {"LastName", "Jones"}, {"FirstName", first}});
        values.insert("SearchName", "Jones " + first + " ");
        for (const char *table : {"DEPEND", "LCLIENT"}) {
            QStringList names, params;
            // One pass builds both lists, so column and placeholder stay paired: City gives "City"
            // and ":City".
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                names << it.key();
                params << ":" + it.key();
            }
            ctx.dbPELK.execute(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(","), params.join(",")),
                               values);
        }
    }
    // Serves for a single integer column as well as for count(*).
    int count(const QString &sql) { return ctx.dbPELK.scalar(sql).toInt(); }
    static ui::GridLooks *looksOf(QAbstractItemView *grid)
    {
        // The expectation is not fatal and a null pointer can come back, so callers test it before
        // use.
        auto *looks = grid->findChild<ui::GridLooks *>();
        EXPECT_NE(looks, nullptr) << grid->objectName().toStdString() << " has no pop-up menu";
        return looks;
    }
    static QStringList menuTexts(QAbstractItemView *grid)
    {
        // Texts keep their ampersands and come in menu order; hidden items and separators are left
        // out.
        QStringList texts;
        if (ui::GridLooks *looks = looksOf(grid))
            for (QAction *a : looks->menu()->actions())
                if (a->isVisible() && !a->isSeparator())
                    texts << a->text();
        return texts;
    }
    static QAction *menuItem(QAbstractItemView *grid, const QString &text)
    {
        // The text must match exactly, ampersand included. Unlike menuTexts, this finds hidden
        // items too.
        if (ui::GridLooks *looks = looksOf(grid))
            for (QAction *a : looks->menu()->actions())
                if (a->text() == text)
                    return a;
        ADD_FAILURE() << "no item " << text.toStdString();
        // After a failed search the caller still gets an action it can trigger, so the test
        // reports the failure instead of crashing.
        static QAction none;
        return &none;
    }

    static QStringList column(QTableView *grid, int c)
    {
        QStringList out;
        // A grid without a model must not pass for an empty list, hence a text that no expected
        // list contains.
        if (!grid->model())
            return {QStringLiteral("(no list)")};
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    TfmClient &openOn(int page)
    {
        // open() leaves the screen on the notes tab, so the wanted page is reached by a real
        // change of tab.
        TfmClient &w = open();
        w.Notebook->setCurrentIndex(page);
        QApplication::processEvents();
        return w;
    }
    // The user types a name into a new dependent and saves it.
    static void typeAndSave(TfmDependEdit *d, const QString &first)
    {
        d->eFirstName->setFocus();
        // Selecting first makes the typed name replace whatever the field already holds.
        d->eFirstName->selectAll();
        QTest::keyClicks(d->eFirstName, first);
        d->SaveBtn->click();
    }
};

} // namespace

TEST_F(ClientTabs, NewDependentsAreNumberedOnePastTheHighestWhenSaved)
{
    TfmClient &w = openOn(TfmClient::pgDependents);
    // The handler is set up before the click because the editor is modal: click() does not return
    // until the handler has closed it.
    whenModal<TfmDependEdit>([](TfmDependEdit *d) {
        EXPECT_EQ(d->windowTitle(), "Dependent Information");
        EXPECT_FALSE(d->Notebook->isTabEnabled(TfmDependEdit::pgNotes)) << "nothing hangs off it before it is saved";
        EXPECT_EQ(d->eLastName->text(), "Jones") << "a dependent of a private client takes the client's last name";
        typeAndSave(d, "Amy");
    });
    w.DependAddBtn->click();
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT FirstName FROM DEPEND WHERE ClientID = 7 AND DependentID = 1").toString(), "Amy");
    // The mirror row is written along with the dependent, with the search name made of last name,
    // first name and a closing space.
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT SearchName FROM LCLIENT WHERE ClientID = 7 AND DependentID = 1").toString(),
              "Jones Amy ");
    EXPECT_EQ(column(w.DependGrid, 0), QStringList{"1"}) << messages.texts().join("|").toStdString();

    // After dependents 1 and 3 comes 4.
    addDependent(3, "Cal");
    // Numbers 1 and 3 are taken. Counting rows would give 3 and filling the gap would give 2, so
    // only the highest number plus one gives 4.
    whenModal<TfmDependEdit>([](TfmDependEdit *d) { typeAndSave(d, "Dee"); });
    w.DependAddBtn->click();
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT FirstName FROM DEPEND WHERE ClientID = 7 AND DependentID = 4").toString(), "Dee");
    // Exactly one mirror row: the save neither forgets it nor writes it twice.
    EXPECT_EQ(count("SELECT count(*) FROM LCLIENT WHERE ClientID = 7 AND DependentID = 4"), 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

TEST_F(ClientTabs, CancelOfANewDependentLeavesNoRowAnywhere)
{
    TfmClient &w = openOn(TfmClient::pgDependents);
    whenModal<TfmDependEdit>([this](TfmDependEdit *d) {
        // Each Cancel asks once and uses up one answer, so the answer is queued just before its
        // click.
        messages.answerNext(ui::MsgButton::No);
        d->CancelBtn->click();
        EXPECT_TRUE(d->isVisible()) << "No keeps the editor open";
        messages.answerNext(ui::MsgButton::Yes);
        d->CancelBtn->click();
    });
    w.DependAddBtn->click();
    EXPECT_EQ(messages.texts(), (QStringList{"Discard Changes?", "Discard Changes?"}));
    EXPECT_EQ(count("SELECT count(*) FROM DEPEND"), 0);
    // The client's own mirror row has DependentID 0 and is left out of the count.
    EXPECT_EQ(count("SELECT count(*) FROM LCLIENT WHERE DependentID <> 0"), 0);
    // The dataset must have left its insert state too, or the abandoned row could still be posted
    // later.
    EXPECT_FALSE(w.DBdepend.isEditing());
}

TEST_F(ClientTabs, EmployeeOfAGroupClientStartsWithTheOfficeTelephoneAndTheCopiedAddress)
{
    // No WHERE is needed with a single client. The update comes before the screen opens, so the
    // screen loads the group flag and shows the tab as Employees.
    ctx.dbPELK.execute("UPDATE CLIENT SET EnableGroup = 1, Office = '404-555-0100', Address1 = '1 Main St', "
                       "City = 'Macon', Company = 'Acme'");
    TfmClient &w = openOn(TfmClient::pgDependents);
    EXPECT_EQ(w.Notebook->tabText(TfmClient::pgDependents), "&4 Employees");
    messages.answerNext(ui::MsgButton::Yes); // "Copy address information?"
    whenModal<TfmDependEdit>([](TfmDependEdit *d) {
        EXPECT_EQ(d->windowTitle(), "Employee Information");
        EXPECT_EQ(d->ePreferredPhone->text(), "404-555-0100");
        // Only the names are typed here; the telephone, address and company read back below were
        // filled in by the program.
        d->eLastName->setFocus();
        QTest::keyClicks(d->eLastName, "Worker");
        typeAndSave(d, "Wes");
    });
    w.DependAddBtn->click();
    EXPECT_EQ(messages.texts(), QStringList{"Copy address information?"});
    // The fields below are read by position, so their indexes follow this select list.
    db::Query q(ctx.dbPELK, "SELECT PreferredPhoneName, PreferredPhone, Address1, City, Company FROM DEPEND");
    q.open();
    ASSERT_FALSE(q.isEmpty());
    // The telephone is stored with the name of the kind it was taken from, not just the number.
    EXPECT_EQ(q.field(0).asString(), "Office");
    EXPECT_EQ(q.field(1).asString(), "404-555-0100");
    EXPECT_EQ(q.field(2).asString(), "1 Main St");
    EXPECT_EQ(q.field(3).asString(), "Macon");
    EXPECT_EQ(q.field(4).asString(), "Acme");
}

TEST_F(ClientTabs, DeletingADependentPurgesItAndItsMirrorRowOnly)
{
    addDependent(1, "Amy");
    addDependent(2, "Bob");
    // The note carries the lock mark and belongs to dependent 2, so the purge has to remove a note
    // that is locked against ordinary changes.
    addNote("Locked", "<html><head>" + QString::fromLatin1(schema::LockedNoteMark) + "</head></html>", 2);
    TfmClient &w = openOn(TfmClient::pgDependents);
    w.DependSortBox->setCurrentIndex(0);
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is sent by hand to make the list sort.
    emit w.DependSortBox->activated(0);
    // Sorted by number the rows are 1 and 2, so row 1 is Bob.
    w.DependGrid->selectRow(1);
    // Deleting asks twice, and both answers must be waiting before the click.
    messages.answerNext(ui::MsgButton::Yes);
    messages.answerNext(ui::MsgButton::Yes);
    w.DependDeleteBtn->click();
    // This is the second question. value() yields an empty string if only one was asked, so the
    // check fails without a crash.
    EXPECT_EQ(messages.texts().value(1), "Delete Selected. \r\rThis will purge all data for ID: 7-2  Name: Jones Bob \r\rAre You Sure?");
    EXPECT_EQ(count("SELECT count(*) FROM DEPEND WHERE DependentID = 2"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM LCLIENT WHERE DependentID = 2"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM CNOTE"), 0) << "the purge takes the dependent's locked note too";
    // The two rows left are the client's own, with DependentID 0, and Amy's.
    EXPECT_EQ(count("SELECT count(*) FROM LCLIENT WHERE ClientID = 7"), 2);
    EXPECT_EQ(column(w.DependGrid, 1), QStringList{"Jones Amy "});
    // The purge must leave the screen on the same client.
    EXPECT_EQ(w.DBclient.field("ClientID").asInteger(), 7);

    // With no dependents left to delete it says so.
    w.DependGrid->selectRow(0);
    // Amy is the last dependent; removing her takes the same two confirmations.
    messages.answerNext(ui::MsgButton::Yes);
    messages.answerNext(ui::MsgButton::Yes);
    w.DependDeleteBtn->click();
    // Cleared so that the comparison sees only what the click on an empty list says. No answer is
    // queued, as that click asks nothing.
    messages.clear();
    w.DependDeleteBtn->click();
    EXPECT_EQ(messages.texts(), QStringList{"No Dependents To Delete"});
}

TEST_F(ClientTabs, DependentsListSortsSearchesAndFilters)
{
    // The values make the orders tell apart: by number 1, 2, 3; by name Abe, amy, Zed, which is 3,
    // 2, 1; by SSN and by telephone 2, 3, 1. The lower-case "amy" would come after "Zed" if letter
    // case counted.
    addDependent(1, "Zed", {{"SSN", "333-33-3333"}, {"PreferredPhone", "404-555-0003"}});
    addDependent(2, "amy", {{"SSN", "111-11-1111"}, {"PreferredPhone", "404-555-0001"}});
    addDependent(3, "Abe", {{"SSN", "222-22-2222"}, {"PreferredPhone", "404-555-0002"}});
    TfmClient &w = openOn(TfmClient::pgDependents);
    struct Case
    {
        int sort;
        QStringList ids;
    };
    const Case cases[] = {{0, {"1", "2", "3"}}, {1, {"3", "2", "1"}}, {3, {"2", "3", "1"}}, {4, {"2", "3", "1"}}};
    // The list opens in name order, before any choice is made.
    EXPECT_EQ(w.DependSortBox->currentIndex(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sort);
        w.DependSortBox->setCurrentIndex(c.sort);
        // Sent by hand, because setting the index alone does not count as a user's choice.
        emit w.DependSortBox->activated(c.sort);
        EXPECT_EQ(column(w.DependGrid, 0), c.ids);
    }
    // By first name: typing moves to the first that starts with it, whatever its letter case.
    w.DependSortBox->setCurrentIndex(1);
    emit w.DependSortBox->activated(1);
    w.DependSearch->setText("AM");
    // In the order Abe, amy, Zed, "AM" lands on row 1. All the rows stay listed, since the filter
    // is still off.
    EXPECT_EQ(w.DependGrid->currentIndex().row(), 1);
    EXPECT_EQ(w.DBdepend.field("DependentID").asInteger(), 2) << "the chosen dependent is the screen's";
    w.DependFiltered->setChecked(true);
    // Switching the filter on applies the text already in the search box, and only amy starts with
    // "AM".
    EXPECT_EQ(column(w.DependGrid, 0), QStringList{"2"});
    w.DependSearch->setText("a");
    // Abe and amy both match "a", and the filtered list keeps the name order, giving 3 and then 2.
    EXPECT_EQ(column(w.DependGrid, 0), (QStringList{"3", "2"}));
    w.DependSearch->setText("%");
    EXPECT_TRUE(column(w.DependGrid, 0).isEmpty()) << "a wildcard typed is a character like any other";
    w.DependFiltered->setChecked(false);
    // The search box still holds "%", yet with the filter off it hides nothing.
    EXPECT_EQ(column(w.DependGrid, 0).size(), 3);
}

TEST_F(ClientTabs, FamilyMembersStartWithTheDependentsAddressAndKeepTheirNamesApart)
{
    // The address is given to the dependent only; the client has none, so the values found in the
    // member's editor can come only from here.
    addDependent(1, "Amy", {{"Address1", "9 Elm St"}, {"City", "Rome"}, {"State", "GA"}, {"ZipCode", "30161"}});
    TfmClient &w = openOn(TfmClient::pgDependents);
    whenModal<TfmDependEdit>([this](TfmDependEdit *d) {
        d->Notebook->setCurrentIndex(TfmDependEdit::pgFamily);
        auto addMember = [this, d](const QString &first, bool expectSaved) {
            // A modal editor inside a modal editor: the inner handler is set before the inner
            // click, for each member anew.
            whenModal<TfmFamilyEdit>([first, expectSaved](TfmFamilyEdit *f) {
                // Read from the dataset before anything is typed, so the address is already in the
                // new record and not merely shown.
                EXPECT_EQ(f->DSfmembers->field("Address1").asString(), "9 Elm St");
                EXPECT_EQ(f->DSfmembers->field("City").asString(), "Rome");
                QTest::keyClicks(f->eLastName, "Small");
                QTest::keyClicks(f->eFirstName, first);
                f->SaveBtn->click();
                // A successful save closes the editor, while a refused one leaves it open.
                EXPECT_EQ(f->isVisible(), !expectSaved);
                // The refused editor has to be closed by hand, or the click on FamilyAddBtn would
                // not return.
                if (!expectSaved)
                    f->CancelBtn->click();
            });
            d->FamilyAddBtn->click();
        };
        addMember("Tim", true);
        // The same last and first name for the same dependent a second time is refused with an
        // error.
        addMember("Tim", false);
        EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
        d->SaveBtn->click();
    });
    w.DependEditBtn->click();
    // One row proves both that the first member was kept with the copied city and that the second
    // was not stored.
    EXPECT_EQ(count("SELECT count(*) FROM FMEMBERS WHERE ClientID = 7 AND DependentID = 1 AND City = 'Rome'"), 1);
}

TEST_F(ClientTabs, DependentNotesAskForTheDescriptionAndMergePrintIsNotOffered)
{
    addDependent(1, "Amy");
    // Stored for dependent 1 in the editor's own format, so the notes tab can load and print it.
    addNote("Visit", clienttest::storedNote("Talked"), 1);
    TfmClient &w = openOn(TfmClient::pgDependents);
    whenModal<TfmDependEdit>([this](TfmDependEdit *d) {
        d->Notebook->setCurrentIndex(TfmDependEdit::pgNotes);
        TPersonNotes &notes = *d->NotesTab;
        EXPECT_EQ(notes.NoteLockSBtn->toolTip(), "Note Lock");
        // Yes adds the heading with name and description to the printed page.
        messages.answerNext(ui::MsgButton::Yes);
        notes.Notes->PrintButton->trigger();
        EXPECT_EQ(messages.lastText(), "Print Description?");
        // printedPages() reduces runs of white space to one space, so heading and text read as one
        // line here.
        EXPECT_EQ(printedPages(), QStringList{"NAME: Jones Amy DESCRIPTION: Visit Talked"});
        notes.Notes->MergePrintItem->trigger();
        // The item can be triggered but only gives this message.
        EXPECT_EQ(messages.lastText(), "Feature Not Available Yet");
        notes.AddBtn->click();
        // The new note is tied to the dependent as soon as it is added, before any text is saved.
        EXPECT_EQ(notes.DBcnote.field("DependentID").asInteger(), 1);
        typeInto(notes.Notes->WPRichText, "New");
        notes.Notes->SaveWPToolButton->trigger();
        d->SaveBtn->click();
    });
    w.DependEditBtn->click();
    // "Visit" and the new note make two. The next check makes sure that neither went to the
    // client, whose notes have DependentID 0.
    EXPECT_EQ(count("SELECT count(*) FROM CNOTE WHERE ClientID = 7 AND DependentID = 1"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM CNOTE WHERE DependentID = 0"), 0);
}

TEST_F(ClientTabs, ProductsPanelFollowsTheChosenDependentAndOpensTheChosenProduct)
{
    addDependent(1, "Amy");
    addDependent(2, "Bob");
    // Client and dependent have different products, so the numbers in the grid tell whose list is
    // shown. Bob's two policies differ in SequenceNo, which the hook reports later.
    ctx.dbPELK.execute("INSERT INTO POLICY (ClientID, DependentID, SequenceNo, Number) VALUES "
                       "(7, 0, 1, 'P-CLIENT'), (7, 2, 1, 'P-BOB'), (7, 2, 2, 'P-BOB-2')");
    ctx.dbPELK.execute("INSERT INTO VANN (ClientID, DependentID, SequenceNo, Number) VALUES (7, 2, 3, 'VA-BOB')");
    QList<QVariantList> opened;
    // ShowProduct is static, so a hook left in place would reach other tests. The rollback
    // restores it even when an ASSERT leaves the test early, and `opened`, declared before it, is
    // still alive then.
    const QScopedValueRollback<decltype(TfmClient::ShowProduct)> hook(
        TfmClient::ShowProduct, [&](int c, int d, int s, int k, bool e) { opened.append({c, d, s, k, e}); });
    TfmClient &w = open();
    w.ShowProductsSBtn->click();
    ASSERT_TRUE(w.ProductsPanel->isVisible());
    // On a tab that is not the dependents' the panel lists the products of the client, DependentID
    // 0.
    EXPECT_EQ(column(w.ProductGrid, 0), QStringList{"P-CLIENT"});

    w.Notebook->setCurrentIndex(TfmClient::pgDependents);
    w.DependSortBox->setCurrentIndex(0);
    emit w.DependSortBox->activated(0);
    // In number order row 1 is Bob; choosing him is enough to refill the panel.
    w.DependGrid->selectRow(1);
    EXPECT_EQ(column(w.ProductGrid, 0), (QStringList{"P-BOB", "P-BOB-2"}));
    w.ProductKindBtns[3]->click();
    // The kind button changes the table but not the person: this is Bob's row in VANN.
    EXPECT_EQ(column(w.ProductGrid, 0), QStringList{"VA-BOB"});
    EXPECT_EQ(w.ProductModel->headerData(2, Qt::Horizontal).toString(), "Product Type");

    // A double-click shows the product; after "Open" the product's editor opens too.
    w.ProductKindBtns[0]->click();
    // Back to policies, where row 1 is P-BOB-2 with SequenceNo 2.
    w.ProductGrid->selectRow(1);
    emit w.ProductGrid->doubleClicked(w.ProductModel->index(1, 0));
    w.ProductOpenBtn->click();
    emit w.ProductGrid->doubleClicked(w.ProductModel->index(1, 0));
    // Each entry holds client, dependent, sequence number, kind and whether the editor opens.
    // Button 0 is reported as kind 1. The first double-click gives false, the Open button gives
    // true, and the second double-click now gives true as well.
    EXPECT_EQ(opened, (QList<QVariantList>{{7, 2, 2, 1, false}, {7, 2, 2, 1, true}, {7, 2, 2, 1, true}}));

    // Back on another tab the client's own; the Delete key deletes nothing.
    w.Notebook->setCurrentIndex(TfmClient::pgGeneral);
    // Leaving the dependents tab returns the panel to the client, although Bob is still the chosen
    // dependent.
    EXPECT_EQ(column(w.ProductGrid, 0), QStringList{"P-CLIENT"});
    w.ProductGrid->setFocus();
    QTest::keyClick(w.ProductGrid, Qt::Key_Delete);
    EXPECT_EQ(messages.lastText(), "No Delete Allowed Here");
    // All three policies are still there, so the key was refused and not merely answered with a
    // message.
    EXPECT_EQ(count("SELECT count(*) FROM POLICY"), 3);

    // A user above the product screens' level is refused.
    ctx.LoginUser = "temp";
    ctx.LoginLevel = 100;
    // Earlier openings are dropped, so an empty list proves that this click opened nothing.
    opened.clear();
    w.ProductOpenBtn->click();
    EXPECT_EQ(messages.lastText(), "Insufficient Rights to view this information");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ClientTabs, DependentsListOffersItsFontAndBackgroundColour)
{
    TfmClient &w = openOn(TfmClient::pgDependents);
    // The whole list is compared, so an extra item fails too; the activity grid, for one, also
    // offers a title font.
    EXPECT_EQ(menuTexts(w.DependGrid), (QStringList{"Change &Font", "Change &Background Color"}));
}

TEST_F(ClientTabs, ProductsGridKeepsEachKindsColumnWidthsAcrossKindsAndSessions)
{
    ctx.dbPELK.execute("INSERT INTO POLICY (ClientID, DependentID, SequenceNo, Number) VALUES (7, 0, 1, 'P-1')");
    ctx.dbPELK.execute("INSERT INTO VANN (ClientID, DependentID, SequenceNo, Number) VALUES (7, 0, 2, 'VA-1')");
    // Declared outside the block because the second window is compared with it after the first is
    // gone.
    int annuityWidth = 0;
    {
        TfmClient &w = open();
        w.ShowProductsSBtn->click();
        w.ProductGrid->horizontalHeader()->resizeSection(0, 211);
        w.ProductKindBtns[3]->click();
        annuityWidth = w.ProductGrid->horizontalHeader()->sectionSize(0);
        // If both kinds had the same width, the checks below could not tell whether one had
        // overwritten the other.
        ASSERT_NE(annuityWidth, 211);
        w.ProductKindBtns[0]->click();
        EXPECT_EQ(w.ProductGrid->horizontalHeader()->sectionSize(0), 211) << "the policies' widths come back";
        w.close();
        // close() only schedules the deletion. Delivering the deferred delete here removes the
        // first window before the second is made.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A new window on the same context, so it can know the widths only from what the first one
    // stored.
    TfmClient &again = open();
    again.ShowProductsSBtn->click();
    EXPECT_EQ(again.ProductGrid->horizontalHeader()->sectionSize(0), 211) << "kept with the window's placement";
    again.ProductKindBtns[3]->click();
    EXPECT_EQ(again.ProductGrid->horizontalHeader()->sectionSize(0), annuityWidth);
}

TEST_F(ClientTabs, HistoryShowsTheClientsOwnActivitiesInEitherOrderAndChangesTheirStatus)
{
    // Each activity has type 0 and status 0; the tests below change the status and look for the
    // type's printed name.
    auto activity = [this](int dep, const QDate &d, const QTime &t, const QString &what) {
        ctx.dbPELK.execute("INSERT INTO ACTIVITY (ClientID, DependentID, ADate, ATime, AType, Description, Status) "
                           "VALUES (7, :d, :date, :time, 0, :what, 0)",
                           {{"d", dep}, {"date", d}, {"time", t}, {"what", what}});
    };
    // The afternoon is inserted before the morning, so insertion order cannot pass for sorting by
    // time.
    activity(0, QDate(2026, 3, 1), QTime(15, 0), "March afternoon");
    activity(0, QDate(2026, 3, 1), QTime(9, 0), "March morning");
    activity(0, QDate(2026, 4, 1), QTime(9, 0), "April");
    activity(1, QDate(2026, 5, 1), QTime(9, 0), "Dependent's");
    TfmClient &w = openOn(TfmClient::pgActivity);
    // Looked up by field name, so the test does not depend on the order of the columns.
    const int description = w.ActivityModel->columnOfField("Description");
    // Descending turns only the dates round: April comes first, but within March 1 the morning
    // still precedes the afternoon. The dependent's activity is absent.
    EXPECT_EQ(column(w.ActivityGrid, description), (QStringList{"April", "March morning", "March afternoon"}));
    // The order is chosen on the grid's own pop-up menu, beside its looks.
    EXPECT_EQ(menuTexts(w.ActivityGrid), (QStringList{"Change &Font", "Change &Background Color", "Change &Title Font",
                                                      "Sort Order Descending", "Sort Order Ascending"}));
    menuItem(w.ActivityGrid, "Sort Order Ascending")->trigger();
    EXPECT_EQ(column(w.ActivityGrid, description), (QStringList{"March morning", "March afternoon", "April"}));
    EXPECT_FALSE(w.SortDescending1->isChecked()) << "the two orders exclude each other";

    // In ascending order row 2 is April.
    w.ActivityGrid->setCurrentIndex(w.ActivityModel->index(2, 0));
    w.HistoryStatusClick(1);
    EXPECT_EQ(count("SELECT Status FROM ACTIVITY WHERE Description = 'April'"), 1);
    EXPECT_EQ(w.QueryActivity.field("Description").asString(), "April") << "the cursor returns to the row";
    // Status 3 deletes the activity after a confirmation, where status 1 above only changed the
    // row.
    messages.answerNext(ui::MsgButton::Yes);
    w.HistoryStatusClick(3);
    EXPECT_EQ(count("SELECT count(*) FROM ACTIVITY WHERE Description = 'April'"), 0);
    EXPECT_EQ(column(w.ActivityGrid, description), (QStringList{"March morning", "March afternoon"}));

    w.HistoryPrintSettings.showSetupDialog = false;
    // Printing to memory without dialog or status window lets the test read the pages as lines of
    // text.
    w.HistoryPrintSettings.destination = report::Destination::Memory;
    w.HistoryPrintSettings.showStatus = false;
    w.HistPrintBtn->click();
    const report::Document *doc = w.printedHistory();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pageCount(), 1);
    // The report is wider than high, that is landscape.
    EXPECT_GT(doc->paperSize.width(), doc->paperSize.height());
    const QStringList lines = doc->pages.first().lines();
    // The date is that of the fixture's fixed clock, not today's.
    EXPECT_TRUE(lines.contains("March 15, 2026 Client Activity History Page 1")) << lines.join("\n").toStdString();
    EXPECT_FALSE(lines.filter("Jones Ted").isEmpty());
    const int heading = int(lines.indexOf("Type Date Time Priority Status Description"));
    // indexOf() gives -1 when the heading is missing; stopping here keeps the lines below from
    // reading the wrong row.
    ASSERT_GE(heading, 0);
    // Type 0 is printed as "Call", and the first row after the heading follows the ascending order
    // chosen above.
    EXPECT_TRUE(lines.at(heading + 1).startsWith("Call Mar 1, 2026 9:00 AM")) << lines.at(heading + 1).toStdString();
    EXPECT_TRUE(lines.at(heading + 1).endsWith("March morning"));

    // The dependent's activity stays in the table, so the message also shows that it does not
    // count as the client's. The rows go behind the screen's back, hence the refresh.
    ctx.dbPELK.execute("DELETE FROM ACTIVITY WHERE DependentID = 0");
    w.RefreshActivityHistory();
    w.HistPrintBtn->click();
    EXPECT_EQ(messages.lastText(), "No activities to print");
}

// "Send Mail..." writes to the person of the tab: the client, or the dependent chosen on the
// dependents tab; nobody from the containers tab; a warning without an address.
TEST_F(ClientTabs, OwnMailGoesToThePersonOfTheTab)
{
    QStringList sentTo;
    // The hook records the address and whether the mail is a dependent's, in place of sending
    // anything.
    TfmClient::SendMailSavedAsNotes = [&](AppContext &, QWidget *, const QString &address, bool dependentsMail) {
        sentTo << address + (dependentsMail ? " (dependent)" : "");
    };
    // The spaces around the address must be gone by the time it reaches the hook.
    ctx.dbPELK.execute("UPDATE CLIENT SET Email = ' ted@acme.test ' WHERE ClientID = 7");
    addDependent(1, "Ann", {{"Email", "ann@acme.test"}});
    addDependent(2, "Bob");
    TfmClient &w = openOn(TfmClient::pgGeneral);
    ASSERT_TRUE(w.SendMail1->isVisible());
    EXPECT_EQ(w.SendMail1->shortcut(), QKeySequence("Ctrl+Alt+M"));
    ASSERT_NE(w.UseQuorvinMail1, nullptr);
    w.SendMail1->trigger();
    w.Notebook->setCurrentIndex(TfmClient::pgDependents);
    QApplication::processEvents();
    // Moving the dataset's cursor is enough to choose the person; the grid is not touched.
    w.DBdepend.locate("DependentID", 1);
    w.UseQuorvinMail1->trigger();
    // Bob has no address, so this trigger gives the warning and adds nothing to the list.
    w.DBdepend.locate("DependentID", 2);
    w.SendMail1->trigger();
    EXPECT_EQ(messages.lastText(), "No E-Mail Address");
    w.Notebook->setCurrentIndex(TfmClient::pgImages);
    QApplication::processEvents();
    w.SendMail1->trigger();
    // Four triggers leave two entries: Bob's and the one from the last tab reach no one.
    EXPECT_EQ(sentTo, QStringList({"ted@acme.test", "ann@acme.test (dependent)"}));
    TfmClient::SendMailSavedAsNotes = nullptr;
}
