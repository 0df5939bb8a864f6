// The windows that find a person, used as the user uses them: typing, clicking, choosing.

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QMenu>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "clients/fmclientlist.h"
#include "clients/fmclientlookup.h"
#include "clients/fmclientsoundex.h"
#include "clients/fmfindlastname.h"
#include "clients/tests/clientdata.h"
#include "platform/ui/gridlooks.h"
#include "platform/db/table.h"
#include "testsupport/support/scriptedmessages.h"

using clienttest::ClientData;

namespace {

// Clients and dependents of all sorts of names, in no useful order of entry.
void fillPersons(ClientData &data)
{
    data.addPerson({7, 0}, "Zeller", "Ann", {{"Company", "Bolt Works"}, {"SSN", "555-55-5555"}, {"PreferredPhone", "999-0000"}});
    // The lower-case name shows whether order and search ignore case: compared by character code
    // it would come after Zeller.
    data.addPerson({3, 0}, "smithers", "al", {{"Company", "Acme"}, {"SSN", "111-11-1111"}});
    data.addPerson({12, 0}, "Smith", "Karl", {{"SSN", "222-22-2222"}, {"PreferredPhone", "111-0000"}});
    data.addPerson({15, 0}, "Smith", "Jon", {{"SSN", "333-33-3333"}});
    data.addPerson({20, 0}, "Smith", "Ida", {{"SSN", "444-44-4444"}});
    // The dependents of client 12 hold the highest and the lowest SSN of all persons, so a search
    // or sort in the dependents table has a clear answer that no client shares.
    data.addPerson({12, 1}, "Smith", "Joan", {{"SSN", "999-99-9999"}, {"PreferredPhone", "000-0000"}, {"Company", "Zed"}});
    data.addPerson({12, 2}, "Smyth", "Bea", {{"SSN", "000-00-0001"}, {"PreferredPhone", "999-9999"}});
}

// Presses the sort button with this caption, as a user would. A caption that matches no button
// clicks nothing and raises no failure.
void clickSort(TfmClientLookup &dlg, const QString &caption)
{
    for (QAbstractButton *b : dlg.SortByItems->buttons())
        if (b->text() == caption)
            b->click();
}

// Gives -1/-1 when no row is current, a key that none of the persons has, so a comparison fails
// cleanly instead of reading row -1.
PersonKey currentLookupPerson(TfmClientLookup &dlg)
{
    const int row = dlg.currentRow();
    return row < 0 ? PersonKey{-1, -1} : PersonKey{dlg.rows().at(row).ClientID, dlg.rows().at(row).DependentID};
}

// Reads the key from the table now on show, clients or dependents, so the result follows the
// Clients and Dependents buttons.
PersonKey currentListPerson(TfmClientList &list)
{
    return {list.shown().field("ClientID").asInteger(), list.shown().field("DependentID").asInteger()};
}

} // namespace

TEST(ClientLookup, TypingSmiMovesToTheFirstSearchNameStartingSoWhateverItsCase)
{
    ClientData data;
    fillPersons(data);
    TfmClientLookup dlg(data.ctx());
    dlg.setSortIndex(1); // Name
    dlg.show();
    // Lets the events queued by show() run before the position is read.
    QTest::qWait(0);
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{20, 0})) << "the first row before anything is typed";

    dlg.EditSearch->setFocus();
    // Going to Zeller first moves the position away from the top, so the return to Smith Ida on
    // "s" proves that a search took place.
    QTest::keyClicks(dlg.EditSearch, "z");
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{7, 0}));
    dlg.EditSearch->clear();
    QTest::keyClicks(dlg.EditSearch, "s");
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{20, 0})) << "Smith Ida comes first in name order";
    QTest::keyClicks(dlg.EditSearch, "mi");
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{20, 0}));
    // The text is now "smith jon". Smith Joan sorts earlier but does not begin that way, so the
    // search passes her and stops at Jon, 15-0.
    QTest::keyClicks(dlg.EditSearch, "th jon");
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{15, 0}));
    // setText replaces the whole text, and the typed letters are added to it, which makes
    // "smithers".
    dlg.EditSearch->setText("smi");
    QTest::keyClicks(dlg.EditSearch, "thers");
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{3, 0})) << "lower-case smithers";
    QTest::keyClicks(dlg.EditSearch, "x");
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{3, 0})) << "no match leaves the position";

    // The cell is taken from the current index, so the double click lands on the row the search
    // found, and that row's key must come back in ClientID and DependentID.
    const QPoint cell = dlg.DBGrid1->visualRect(dlg.DBGrid1->currentIndex()).center();
    QTest::mouseClick(dlg.DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(dlg.DBGrid1->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.ClientID, 3);
    EXPECT_EQ(dlg.DependentID, 0);
}

TEST(ClientLookup, SearchTextSetBeforeShowingPositionsTheList)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    fillPersons(data);
    TfmClientLookup dlg(data.ctx());
    dlg.setSortIndex(1);
    // The text arrives while the window is still hidden. It must raise no message then and must
    // still be applied once the window is shown.
    dlg.EditSearch->setText("zel");
    EXPECT_EQ(msgs.count(), 0);
    dlg.show();
    QTest::qWait(0);
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{7, 0}));
    EXPECT_EQ(msgs.count(), 0);
}

TEST(ClientLookup, GridShowsTypeAndItalicDependentNumbers)
{
    ClientData data;
    fillPersons(data);
    TfmClientLookup dlg(data.ctx());
    dlg.setSortIndex(0);
    dlg.show();
    QTest::qWait(0);
    QAbstractItemModel *m = dlg.DBGrid1->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    // The checks below address cells by these positions: column 0 is the type and column 8 the
    // dependent number.
    EXPECT_EQ(titles, (QStringList{"Type", "ID", "Name", "Company", "Preferred Phone", "Soc. Sec. #", "TaxID", "CustomerNo",
                                   "Dep/Emp ID"}));
    // Client ID order: 3, 7, 12, 12-1, 12-2, ...
    EXPECT_EQ(m->index(2, 0).data().toString(), "Client");
    // Row 3 is dependent 12-1, after clients 3, 7 and 12 in rows 0 to 2. Only the dependent's
    // number is in italics, so client 12 in row 2 serves as the counter-check.
    EXPECT_EQ(m->index(3, 0).data().toString(), "Dep/Emp");
    EXPECT_EQ(m->index(3, 8).data().toInt(), 1);
    EXPECT_TRUE(m->index(3, 8).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(m->index(2, 8).data(Qt::FontRole).value<QFont>().italic());
}

TEST(ClientLookup, ClientIdOrderRefusesTextThatIsNoNumber)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    fillPersons(data);
    TfmClientLookup dlg(data.ctx());
    dlg.setSortIndex(0);
    dlg.show();
    QTest::qWait(0);
    QTest::keyClicks(dlg.EditSearch, "15");
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{15, 0}));
    // The text becomes "15a". It is refused with a message, and the row found for "15" stays
    // current.
    QTest::keyClicks(dlg.EditSearch, "a");
    EXPECT_EQ(msgs.lastText(), "Invalid Search Value");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(currentLookupPerson(dlg), (PersonKey{15, 0}));
}

TEST(ClientLookup, MoveOfAClientOffersNeitherItNorAnyDependentWhateverTheOrder)
{
    ClientData data;
    fillPersons(data);
    TfmClientLookup dlg(data.ctx());
    // The two halves of the condition do different work: DependentID = 0 drops 12-1 and 12-2, and
    // ClientID <> 12 drops the client itself. Clients 3, 7, 15 and 20 remain.
    dlg.Restriction = {"DependentID = 0 AND ClientID <> :Current", {{"Current", 12}}};
    dlg.show();
    QTest::qWait(0);
    for (const QString &caption : LookupOrderCaptions()) {
        SCOPED_TRACE(caption.toStdString());
        // Each choice of order loads the rows anew, and the restriction has to hold every time.
        clickSort(dlg, caption);
        QList<int> offered;
        for (int r = 0; r < dlg.rows().size(); ++r) {
            EXPECT_EQ(dlg.rows().at(r).DependentID, 0);
            offered << dlg.rows().at(r).ClientID;
        }
        // The rows come in the order just chosen, so the IDs are sorted before they are compared
        // with one fixed list.
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, (QList<int>{3, 7, 15, 20}));
    }
}

TEST(ClientLookup, SortChoiceSurvivesClosingAndReopening)
{
    ClientData data;
    fillPersons(data);
    {
        TfmClientLookup dlg(data.ctx());
        dlg.show();
        QTest::qWait(0);
        clickSort(dlg, "Company");
        // The window is left by cancelling, so the order must be kept even when no person was
        // chosen.
        dlg.reject();
    }
    TfmClientLookup again(data.ctx());
    // The button is already checked before show(). The rows are compared only after it.
    EXPECT_EQ(again.SortByItems->checkedButton()->text(), "Company");
    again.show();
    QTest::qWait(0);
    EXPECT_EQ(again.rows().order(), LookupOrder::Company);
    clickSort(again, "Client ID"); // leaves the stored choice as the other tests expect it
}

TEST(ClientLookup, EmptyListOffersNothingToChoose)
{
    ClientData data;
    TfmClientLookup dlg(data.ctx());
    dlg.show();
    QTest::qWait(0);
    EXPECT_FALSE(dlg.OKBtn->isEnabled());
    // The handler is called directly because a click on the disabled button would do nothing.
    // Without a row it must leave both numbers at 0.
    dlg.OKBtnClick();
    EXPECT_EQ(dlg.ClientID, 0);
    EXPECT_EQ(dlg.DependentID, 0);
}

TEST(ClientSoundex, ListsEverySoundAlikeClientsFirstAndGoesToTheChosenOne)
{
    ClientData data;
    fillPersons(data);
    // Smith, Smyth and Smythe all code to S530: m gives 5, t gives 3 and the rest adds no digit.
    // In smithers the r adds a 6, which makes S536 and keeps it out of the list.
    data.addPerson({30, 0}, "Smythe", "Cal");
    TfmClientSoundex dlg(data.ctx());
    dlg.show();
    EXPECT_FALSE(dlg.GoToBtn->isEnabled());
    QTest::keyClicks(dlg.EditSearch, "Smyth");
    dlg.ShowBtn->click();
    QStringList texts;
    for (int i = 0; i < dlg.ResultList->count(); ++i)
        texts << dlg.ResultList->item(i)->text();
    // The four clients come first, in ClientID order 12, 15, 20, 30, then the dependents 12-1 and
    // 12-2. The blank at the end belongs to the text.
    EXPECT_EQ(texts, (QStringList{"Smith, Karl ", "Smith, Jon ", "Smith, Ida ", "Smythe, Cal ", "Smith, Joan ", "Smyth, Bea "}));
    EXPECT_TRUE(dlg.GoToBtn->isEnabled());
    EXPECT_EQ(dlg.ResultList->currentRow(), 0);

    // Item 5 is Smyth, Bea, so the accepted key must be 12-2 and not that of the preselected first
    // row.
    dlg.ResultList->setCurrentRow(5);
    dlg.GoToBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.ClientID, 12);
    EXPECT_EQ(dlg.DependentID, 2);
}

TEST(ClientSoundex, TabFromTheSearchValueSearchesOnceAndKeepsTheChoice)
{
    ClientData data;
    fillPersons(data);
    TfmClientSoundex dlg(data.ctx());
    dlg.show();
    // Focus moves between the controls only in the active window, and the search under test starts
    // when Tab leaves the edit field.
    QApplication::setActiveWindow(&dlg);
    dlg.EditSearch->setFocus();
    QTest::keyClicks(dlg.EditSearch, "Smyth");
    QTest::keyClick(dlg.EditSearch, Qt::Key_Tab);
    // Five results, since Smythe is not added in this test: Karl, Jon, Ida, Joan and Bea.
    ASSERT_EQ(dlg.ResultList->count(), 5);
    EXPECT_TRUE(dlg.GoToBtn->isEnabled());

    // Choosing a result and going there does not search again.
    dlg.ResultList->setCurrentRow(4);
    // The edit field is entered and left a second time with its text unchanged. A new search would
    // select the first row again, and the key would be 12-0 for Karl instead of 12-2 for Bea.
    dlg.EditSearch->setFocus();
    dlg.GoToBtn->setFocus();
    dlg.GoToBtn->click();
    EXPECT_EQ(dlg.ClientID, 12);
    EXPECT_EQ(dlg.DependentID, 2);
}

TEST(ClientSoundex, NoMatchDisablesTheListAndGoTo)
{
    ClientData data;
    fillPersons(data);
    TfmClientSoundex dlg(data.ctx());
    dlg.show();
    QTest::keyClicks(dlg.EditSearch, "Smyth");
    dlg.ShowBtn->click();
    // Proves that the button was enabled, so the later check shows a search switching it off and
    // not merely its first state.
    ASSERT_TRUE(dlg.GoToBtn->isEnabled());
    // The same text is now compared with company names, and neither Acme, Bolt Works nor Zed
    // sounds like Smyth.
    dlg.ByCompany->click();
    dlg.ShowBtn->click();
    EXPECT_EQ(dlg.ResultList->count(), 0);
    EXPECT_FALSE(dlg.ResultList->isEnabled());
    EXPECT_FALSE(dlg.GoToBtn->isEnabled());

    // Akme and Acme both code to A250, since k and c share the digit 2 and m gives 5. A company
    // result shows the company name alone.
    dlg.EditSearch->setText("Akme");
    dlg.ShowBtn->click();
    ASSERT_EQ(dlg.ResultList->count(), 1);
    EXPECT_EQ(dlg.ResultList->item(0)->text(), "Acme");
}

TEST(FindLastName, TypesInUpperCaseAndGivesBackTheThreeTexts)
{
    TfmFindLastName dlg;
    dlg.show();
    QTest::keyClicks(dlg.EditLastName, "smith");
    QTest::keyClicks(dlg.EditFirstName, "jo");
    // Two letters are typed and only the first is kept, in upper case.
    QTest::keyClicks(dlg.EditMI, "qx");
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.LastName(), "SMITH");
    EXPECT_EQ(dlg.FirstName(), "JO");
    EXPECT_EQ(dlg.MI(), "Q");
}

// --- client list --------------------------------------------------------------------------------

namespace {

// Picks an order as the user would. setCurrentIndex alone does not emit activated, which Qt keeps
// for a choice made by the user, so the signal is emitted by hand.
void chooseOrder(TfmClientList &list, const QString &caption)
{
    const int item = list.SortBy->findText(caption);
    list.SortBy->setCurrentIndex(item);
    emit list.SortBy->activated(item);
}

} // namespace

TEST(ClientList, GridMenuOffersTheThreeLookItems)
{
    ClientData data;
    auto *list = new TfmClientList(data.ctx());
    QStringList items;
    // Hidden actions and separators are skipped, so the list holds what the user can read in the
    // menu.
    for (QAction *a : list->GridLooks->menu()->actions())
        if (a->isVisible() && !a->isSeparator())
            items << a->text();
    EXPECT_EQ(items, (QStringList{"Change Font", "Change Background Color", "Change Title Font"}));
    list->close();
}

TEST(ClientList, NameSearchWithACommaFindsTheFirstFirstNameAtOrAfterIt)
{
    ClientData data;
    fillPersons(data);
    auto *list = new TfmClientList(data.ctx());
    list->show();
    chooseOrder(*list, "Name");
    // The part before the comma is the last name and the part after it the lowest first name
    // wanted. Among the client Smiths Ida, Jon and Karl, Jon is the first not below Jo. Joan is a
    // dependent and not in this table.
    QTest::keyClicks(list->EditSearch, "Smith,Jo");
    EXPECT_EQ(currentListPerson(*list), (PersonKey{15, 0})) << "Jon: the first Smith at or after Jo";
    list->EditSearch->clear();
    // The blank after the comma does not count as part of the first name: K finds Karl.
    QTest::keyClicks(list->EditSearch, "Smith, K");
    EXPECT_EQ(currentListPerson(*list), (PersonKey{12, 0}));
    list->EditSearch->clear();
    // Without a comma the text is matched against the last name alone.
    QTest::keyClicks(list->EditSearch, "Ze");
    EXPECT_EQ(currentListPerson(*list), (PersonKey{7, 0}));
    list->close();
}

TEST(ClientList, EveryOrderSearchesItsOwnIndex)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    fillPersons(data);
    auto *list = new TfmClientList(data.ctx());
    list->show();
    // One order of the list: its caption, the text typed, the person that must become current and
    // the field that must stand in the first column.
    struct Case
    {
        const char *order;
        const char *search;
        PersonKey expected;
        const char *firstColumn;
    };
    // Some searches have no exact hit and must go on to the next key: ClientID 13 goes to 15, and
    // phone 5 passes 111-0000 and stops at 999-0000. Zellar finds Zeller because both code to
    // Z460, with l giving 4 and r giving 6.
    const Case cases[] = {
        {"ClientID", "13", {15, 0}, "ClientID"},
        {"Company", "B", {7, 0}, "Company"},
        {"SSN", "3", {15, 0}, "SSN"},
        {"PreferredPhone", "5", {7, 0}, "PreferredPhone"},
        {"Sounds Like", "Zellar", {7, 0}, "LastName"},
        {"SearchName", "Smith K", {12, 0}, "SearchName"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        chooseOrder(*list, c.order);
        // The order is chosen before the text is cleared and typed, so the search runs in the new
        // order and starts from nothing.
        list->EditSearch->clear();
        QTest::keyClicks(list->EditSearch, c.search);
        EXPECT_EQ(currentListPerson(*list), c.expected);
        EXPECT_EQ(list->columnFields().first(), c.firstColumn);
        EXPECT_EQ(list->DBGrid1->currentIndex().column(), 0) << "the first leading column is selected";
    }
    EXPECT_EQ(msgs.count(), 0);
    list->close();
}

TEST(ClientList, ClientIdSearchRefusesTextThatIsNoWholeNumber)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    fillPersons(data);
    auto *list = new TfmClientList(data.ctx());
    list->show();
    chooseOrder(*list, "ClientID");
    QTest::keyClicks(list->EditSearch, "12");
    EXPECT_EQ(currentListPerson(*list), (PersonKey{12, 0}));
    // The text becomes "12.", which could pass as a decimal number but is refused as a ClientID.
    // Client 12 stays current.
    QTest::keyClicks(list->EditSearch, ".");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(currentListPerson(*list), (PersonKey{12, 0}));
    list->close();
}

TEST(ClientList, DependentsSortPreferredPhoneBySsnAndLeaveCompanyForName)
{
    ClientData data;
    fillPersons(data);
    auto *list = new TfmClientList(data.ctx());
    list->show();
    chooseOrder(*list, "Company");
    // The two tables keep separate orders. Dependents have no order by company here, so the box
    // falls back to Name while the client table is left as it was.
    list->DependentsBtn->click();
    EXPECT_EQ(list->SortBy->currentText(), "Name");
    EXPECT_EQ(list->DBdepend().indexName(), "ByName");
    EXPECT_EQ(list->DBclient().indexName(), "ByCompany") << "the clients keep their order";
    EXPECT_EQ(list->columnFields().mid(0, 4), (QStringList{"LastName", "FirstName", "MI", "SSN"}));

    chooseOrder(*list, "PreferredPhone");
    EXPECT_EQ(list->DBdepend().indexName(), "BySSN");
    EXPECT_EQ(list->SortBy->currentText(), "SSN");
    // The change of order need not leave the table on its first row, so the position is set before
    // the lowest SSN is read.
    list->DBdepend().first();
    EXPECT_EQ(currentListPerson(*list), (PersonKey{12, 2})) << "000-00-0001 is the lowest SSN";

    chooseOrder(*list, "ClientID");
    EXPECT_EQ(list->columnFields().mid(0, 8),
              (QStringList{"ClientID", "PreferredPhone", "DependentID", "SSN", "LastName", "FirstName", "MI", "Company"}));

    // The box takes its text from the client table again, which was still ordered by company.
    list->ClientsBtn->click();
    EXPECT_EQ(list->SortBy->currentText(), "Company");
    list->close();
}

TEST(ClientList, SelectTellsTheClientScreenAndCloseTellsItTheListIsGone)
{
    ClientData data;
    fillPersons(data);
    QList<QPair<PersonKey, bool>> selected;
    bool closed = false;
    {
        auto *list = new TfmClientList(data.ctx());
        // Both callbacks write to variables declared outside the block, so these outlive the
        // window and can be read after it closes.
        list->OnSelect = [&](PersonKey p, bool dependents) { selected.append({p, dependents}); };
        list->OnClosed = [&] { closed = true; };
        list->show();
        // The two tables get different orders, so the reopened window shows whether each one was
        // stored for itself.
        chooseOrder(*list, "Sounds Like");
        list->DependentsBtn->click();
        chooseOrder(*list, "SSN");
        // Of the dependents' numbers 999-99-9999 and 000-00-0001, the search takes the first,
        // which is Joan, 12-1. The flag passed with the key says that the dependents were on show.
        QTest::keyClicks(list->EditSearch, "999");
        list->SelectBtn->click();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0].first, (PersonKey{12, 1}));
        EXPECT_TRUE(selected[0].second);
        list->CloseBtn->click();
        EXPECT_TRUE(closed);
    }
    // The orders of both tables come back with the window.
    auto *again = new TfmClientList(data.ctx());
    again->show();
    EXPECT_EQ(again->DBclient().indexName(), "ByNameSound");
    EXPECT_EQ(again->SortBy->currentText(), "Sounds Like");
    EXPECT_EQ(again->DBdepend().indexName(), "BySSN");
    // Puts both tables back to Name, because the stored orders would otherwise carry over to the
    // next window opened.
    chooseOrder(*again, "Name");
    again->DependentsBtn->click();
    chooseOrder(*again, "Name");
    again->close();
}
