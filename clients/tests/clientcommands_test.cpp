// The client screen's menu and tool panel, and the commands that open windows of their own: what
// each one hands to the window it opens and where the screen stands afterwards.

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QUrlQuery>

#include "clients/fmclientlookup.h"
#include "clients/fmtagupdate.h"
#include "clients/tests/clientscreen.h"
#include "shell/core/fmclientphonelist.h"
#include "shell/core/webpages.h"
#include "shell/schema/catalogue.h"
#include "platform/db/query.h"
#include "platform/ui/datacontrols.h"
#include "testsupport/support/modal.h"

using testsupport::whenModal;

namespace {

// Adds to the client screen fixture what the command tests share. They rely on client 7, whom that
// fixture supplies, and add others around him where the order or the choice of clients matters.
class ClientCommands : public clienttest::ClientScreenTest
{
protected:
    // Writes the client into both CLIENT and LCLIENT under the same number. The table name has to
    // be put into the text, as a parameter can't stand for it; the values are bound. SearchName is
    // last and first name, each followed by a space, such as "Adams Ann ".
    void addClient(int id, const QString &last, const QString &first)
    {
        for (const char *table : {"CLIENT", "LCLIENT"})
            ctx.dbPELK.execute(QString("INSERT INTO %1 (ClientID, DependentID, LastName, FirstName, SearchName) "
                                       "VALUES (:c, 0, :l, :f, :s)")
                                   .arg(table),
                               {{"c", id}, {"l", last}, {"f", first}, {"s", last + " " + first + " "}});
    }
    static int currentId(TfmClient &w) { return w.DBclient.field("ClientID").asInteger(); }
    // Lists a menu as the user sees it, without separators and hidden entries, each with its
    // shortcut behind the text, as in "&Find... Ctrl+F".
    static QStringList visibleItems(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                out << a->text() + (a->shortcut().isEmpty() ? QString() : " " + a->shortcut().toString());
        return out;
    }
};

TEST_F(ClientCommands, MenuAndToolPanelOfferEveryCommandInTheirOrder)
{
    // The hooks are static members shared by all client screens. The rollback puts the former
    // value back when the test ends, even when an assertion ends it early.
    const QScopedValueRollback<decltype(TfmClient::ShowProducts)> products(TfmClient::ShowProducts, [](int, int) {});
    const QScopedValueRollback<decltype(TfmClient::SendMailSavedAsNotes)> mail(
        TfmClient::SendMailSavedAsNotes, [](AppContext &, QWidget *, const QString &, bool) {});
    TfmClient &w = open();
    // Joined into one string, so a failure prints two readable lines to compare.
    EXPECT_EQ(visibleItems(w.ClientsMenu).join("|").toStdString(),
              (QStringList{"&Product Control Center... Ctrl+P", "Send Mail... Ctrl+Alt+M", "&Find... Ctrl+F",
                           "&Move to Dependent/Employee", "Phonetic &Search... Ctrl+S", "&Dial Preferred Phone... Ctrl+D",
                           "&Quick Write... Ctrl+Q", "&Client Summary... Shift+F1", "G&roup Reports...",
                           "&Labels... Shift+F2", "&Envelopes... Shift+F3", "&Global Update - Tags...", "Sort &By",
                           "Set &As Default Client", "Exp&ort To Laser App", "Import &Utility... Shift+F4",
                           "&Import ... Shift+F5", "E&xport..."})
                  .join("|")
                  .toStdString());

    // From the top, each a fifteenth of the panel and its full width; "Show Products" at the foot.
    QList<QToolButton *> buttons = w.ToolPanel->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    // findChildren doesn't promise the order on screen, so the buttons are sorted by their height
    // on the panel before the hints are read.
    std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) { return a->y() < b->y(); });
    QStringList hints;
    for (QToolButton *b : buttons) {
        hints << b->toolTip();
        EXPECT_EQ(b->width(), w.ToolPanel->width()) << b->toolTip().toStdString();
        EXPECT_EQ(b->height(), w.ToolPanel->height() / 15) << b->toolTip().toStdString();
    }
    EXPECT_EQ(hints.join("|").toStdString(), (QStringList{"Products", "Find", "Sounds-like Search", "View Activity", "Dial Preferred Phone",
                                  "Client Summary", "Quick Write", "Labels", "Envelopes", "Send Email", "Maps",
                                  "Group Reports", "Tag Query/Update", "Sort By", "Show Products"})
                                                  .join("|")
                                                  .toStdString());
    // The button height is a whole number, so some pixels can be left over below. With a panel of
    // 457 each button gets 30, and the last one ends at 30 * 15 - 1 = 449.
    EXPECT_EQ(buttons.last()->geometry().bottom(), w.ToolPanel->height() / 15 * 15 - 1);
}

TEST_F(ClientCommands, ReportsSayTheyAreNotThereYetAndOnceThereComeBackToTheSameClient)
{
    addClient(3, "Adams", "Ann");
    addClient(9, "Young", "Yul");
    TfmClient &w = open();
    w.SortByClick(SortByName);
    ASSERT_TRUE(w.LocateClient(7));

    // Sets the hook to null for the start of the test, which is the state in which the screen has
    // only a message to show. The hooks assigned further down are undone by the same rollbacks.
    const QScopedValueRollback<decltype(TfmClient::OpenSummary)> noSummary(TfmClient::OpenSummary, nullptr);
    const QScopedValueRollback<decltype(TfmClient::OpenGroupReports)> noGroups(TfmClient::OpenGroupReports, nullptr);
    w.ClientSummarySBtn->click();
    EXPECT_EQ(messages.lastText(), "The client summary is not available yet.");
    w.GroupReports1->trigger();
    EXPECT_EQ(messages.lastText(), "The group reports are not available yet.");

    // The summary walks the client table; the screen is on the same client afterwards.
    QList<int> summarised, grouped;
    TfmClient::OpenSummary = [&](AppContext &, TfmClient &screen) {
        summarised << screen.DBclient.field("ClientID").asInteger();
        // Leaves the table on Young, number 9, the last in name order. Only if the screen goes
        // back by itself is client 7 current below.
        screen.DBclient.last();
    };
    TfmClient::OpenGroupReports = [&](AppContext &, TfmClient &screen) {
        grouped << screen.DBclient.field("ClientID").asInteger();
    };
    // The entry points are swapped against the first round: the summary now comes from the menu
    // and the group reports from the button, so both ways to each command get used.
    w.ClientSummary1->trigger();
    w.GroupReportsSBtn->click();
    EXPECT_EQ(summarised, QList<int>{7});
    EXPECT_EQ(grouped, QList<int>{7});
    EXPECT_EQ(currentId(w), 7);
    EXPECT_EQ(w.SortTag(), SortByName);

    // While the client is typed into, neither is offered.
    w.eFirstName->setFocus();
    // The typed letter puts the client record in edit, and that is what turns the commands off.
    QTest::keyClicks(w.eFirstName, "x");
    EXPECT_FALSE(w.ClientSummary1->isEnabled());
    EXPECT_FALSE(w.GroupReportsSBtn->isEnabled());
    EXPECT_FALSE(w.TagUpdateSBtn->isEnabled());
    // Drops the typed letter, so the record isn't left in edit when the screen goes away.
    w.DBclient.cancel();
}

// The names run against the numbers: 3 is Young and 9 is Adams. Number order gives 3,7,9 and name
// order 9,7,3, so the order a window was handed can be read from the list alone.
TEST_F(ClientCommands, LettersAndEnvelopesMeetTheClientsInNumberOrderAndTheScreenComesBack)
{
    addClient(3, "Young", "Ann");
    addClient(9, "Adams", "Yul");
    TfmClient &w = open();
    w.SortByClick(SortByName);
    ASSERT_TRUE(w.LocateClient(7));

    QStringList seen;
    // Goes through the table as a letter run would and leaves it at the end. The screen therefore
    // has to restore the position as well as the order.
    auto walk = [&](TfmClient &screen) {
        QStringList ids;
        screen.DBclient.first();
        for (; !screen.DBclient.eof(); screen.DBclient.next())
            ids << screen.DBclient.field("ClientID").asString();
        seen << ids.join(",");
    };
    const QScopedValueRollback<decltype(TfmClient::OpenQuickWrite)> letters(
        TfmClient::OpenQuickWrite, [&](AppContext &, TfmClient &screen) { walk(screen); });
    const QScopedValueRollback<decltype(TfmClient::OpenMemberList)> lists(
        TfmClient::OpenMemberList, [&](AppContext &, TfmClient &screen, int mode) {
            walk(screen);
            // Adds the mode to the entry walk has just made. Envelopes arrive as mode 1 and labels
            // as mode 0.
            seen.last() += QString(" mode %1").arg(mode);
        });
    // The hooks were set after the screen was made: the screen reads them when it acts.
    w.QuickWriteClick();
    w.EnvelopesClick();
    EXPECT_EQ(seen, (QStringList{"3,7,9", "3,7,9 mode 1"}));
    EXPECT_EQ(currentId(w), 7);
    EXPECT_EQ(w.SortTag(), SortByName);
    // SortTag alone could be right while the table still ran by number. The first record settles
    // it: Adams, number 9, leads by name.
    w.DBclient.first();
    EXPECT_EQ(currentId(w), 9) << "the name order is in force again";

    // Labels take the screen as it is.
    w.LocateClient(7);
    w.LabelsClick();
    // Name order, unlike the letters and envelopes above, which were given number order.
    EXPECT_EQ(seen.last(), "9,7,3 mode 0");
}

TEST_F(ClientCommands, MovedClientBecomesADependentOfTheChosenClient)
{
    addClient(3, "Adams", "Ann");
    addClient(9, "Young", "Yul");
    // A note belonging to client 7 himself, to show below that his records go with him.
    ctx.dbPELK.execute("INSERT INTO CNOTE (ClientID, DependentID, NoteDesc, NoteText) VALUES (7, 0, 'Call', 'x')");
    TfmClient &w = open();
    ASSERT_TRUE(w.LocateClient(7));

    QStringList offered;
    // The handler is registered first because the trigger doesn't return until the picker is
    // closed. This round only reads the choices and leaves by reject(), so nothing is moved.
    whenModal<TfmClientLookup>([&](TfmClientLookup *picker) {
        for (int i = 0; i < picker->rows().size(); ++i)
            offered << QString::number(picker->rows().at(i).ClientID);
        picker->reject();
    });
    w.MoveToDependent1->trigger();
    // The picker's own order isn't under test here, so the numbers are sorted before comparing.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (QStringList{"3", "9"})) << "every other client, never the one moved";

    // "No" moves nothing.
    whenModal<TfmClientLookup>([](TfmClientLookup *picker) {
        picker->DBGrid1->selectRow(0);
        // Accepting the picker brings up the confirmation, whose answer is already queued when the
        // command starts.
        picker->OKBtnClick();
    });
    messages.answerNext(ui::MsgButton::No);
    w.MoveToDependent1->trigger();
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT count(*) FROM CLIENT WHERE ClientID = 7").toInt(), 1);
    EXPECT_TRUE(messages.lastText().startsWith("You are about to move the currently selected client\rto a "
                                               "dependent/employee of another client."))
        << messages.lastText().toStdString();

    // Which client stands in the first row is left to the picker, so the number is taken from the
    // row chosen and used in the checks below.
    int target = 0;
    whenModal<TfmClientLookup>([&](TfmClientLookup *picker) {
        picker->DBGrid1->selectRow(0);
        target = picker->rows().at(picker->currentRow()).ClientID;
        picker->OKBtnClick();
    });
    messages.answerNext(ui::MsgButton::Yes);
    w.MoveToDependent1->trigger();
    // Still 0 if the picker never ran, and then the checks on the target would mean nothing.
    ASSERT_NE(target, 0);
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT count(*) FROM CLIENT WHERE ClientID = 7").toInt(), 0);
    // The move takes the person out of CLIENT, files him in DEPEND under the chosen client and
    // gives his note that client's number.
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT FirstName FROM DEPEND WHERE ClientID = :c", {{"c", target}}).toString(), "Ted");
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT ClientID FROM CNOTE WHERE NoteDesc = 'Call'").toInt(), target);
    // Client 7 no longer exists, so the screen goes to the client he now belongs to.
    EXPECT_EQ(currentId(w), target);
    EXPECT_EQ(messages.lastText(), "Move Completed Successfully");
}

TEST_F(ClientCommands, TagUpdateChangesEveryClientAndTheScreenShowsIt)
{
    // Two tags in one field, to show that replacing one leaves the other alone: "OLD,VIP" becomes
    // "NEW,VIP".
    ctx.dbPELK.execute("UPDATE CLIENT SET Tag = 'OLD,VIP'");
    TfmClient &w = open();
    whenModal<TfmTagUpdate>([](TfmTagUpdate *d) {
        d->ModifyBtn->click();
        d->EditFrom->setText("OLD");
        d->EditTo->setText("NEW");
        d->OKBtnClick();
        // Ends the dialog after the update has been made, so that the click that opened it can
        // return.
        d->reject();
    });
    w.TagUpdateSBtn->click();
    EXPECT_EQ(ctx.dbPELK.scalar("SELECT Tag FROM CLIENT WHERE ClientID = 7").toString(), "NEW,VIP");
    // The table was changed behind the record on screen, so the new tag shows only if the screen
    // has read the record again.
    EXPECT_EQ(w.eTag->text(), "NEW,VIP");
}

// A higher number means fewer rights. Level 100 is turned away with a message and never reaches
// the hook; level 99 is the highest that gets in. The button and the menu entry take one half
// each.
TEST_F(ClientCommands, ControlCenterIsRefusedToAUserAboveTheProductScreensLevel)
{
    QList<int> opened;
    const QScopedValueRollback<decltype(TfmClient::ShowProducts)> products(
        TfmClient::ShowProducts, [&](int clientId, int) { opened << clientId; });
    TfmClient &w = open();
    ctx.LoginUser = "temp";
    ctx.LoginLevel = 100;
    w.ProductsSBtn->click();
    EXPECT_EQ(messages.lastText(), "Insufficient Rights to view this information");
    EXPECT_TRUE(opened.isEmpty());
    ctx.LoginLevel = 99;
    w.ProductControlCenter1->trigger();
    EXPECT_EQ(opened, QList<int>{7});
}

// ---- mail and web pages ------------------------------------------------------------------------

class ClientWebCommands : public ClientCommands
{
protected:
    void SetUp() override
    {
        // The base comes first: ctx, its databases and dir are used right below.
        ClientCommands::SetUp();
        // Both servers are bare host names. The scheme and the path are added when an address is
        // built.
        ctx.UserIni->writeString("WebServices", "MapServer", "maps.example.test");
        ctx.UserIni->writeString("WebServices", "PhoneLookupServer", "lookup.example.test");
        ctx.dbSYS.create(dir.file("system.abs"), 4096);
        // The agency's own address is kept in AGENT, in the system database. It is the starting
        // point of the routes.
        ctx.dbSYS.createTable(*schema::findTable(schema::DatabaseId::System, "AGENT"));
        ctx.dbSYS.execute("INSERT INTO AGENT (Address, City, State, ZipCode) VALUES ('9 Main St', 'Troy', 'NY', '12180')");
        // The street contains "&" and "#", which would cut a web address short unless they are
        // encoded. The cellular number differs from the home one, so the lookup test can tell
        // which row was used.
        ctx.dbPELK.execute("UPDATE CLIENT SET Email = 'ted@client.test', Address1 = '5 Oak & Elm #2', City = 'Albany', "
                           "State = 'NY', ZipCode = '12201', PreferredPhone = '518-555-0100', Home = '518-555-0100', "
                           "Cellular = '518-555-0177'");
        ctx.dbPELK.execute("INSERT INTO DEPEND (ClientID, DependentID, LastName, FirstName, Email, Address1, City, State, "
                           "ZipCode, Office) VALUES (7, 1, 'Jones', 'Sue', 'sue@client.test', '1 Elm', 'Boston', 'MA', "
                           "'02101', '617-555-0123')");
        // Kim has neither an e-mail nor a street address, for the cases where there is nothing to
        // send.
        ctx.dbPELK.execute("INSERT INTO DEPEND (ClientID, DependentID, LastName, FirstName) VALUES (7, 2, 'Jones', 'Kim')");
    }
    TfmClient &openScreen()
    {
        TfmClient &w = open();
        // Addresses are collected in opened, so no browser or mail program starts and the tests
        // can compare what would have been opened. The hook belongs to this screen and has to be
        // set after open().
        w.OpenUrl = [this](const QUrl &url) { opened << url; };
        return w;
    }
    // On the Dependents tab with dependent `id` chosen in the list.
    static void chooseDependent(TfmClient &w, int id)
    {
        w.Notebook->setCurrentIndex(TfmClient::pgDependents);
        // Lets the tab change take effect before the dependent is looked for in its list.
        QApplication::processEvents();
        ASSERT_TRUE(w.QueryDepend.locate(QStringLiteral("DependentID"), id));
    }
    // Decodes the value fully, so the tests compare with the text as it is stored, "&" and "#"
    // included.
    static QString item(const QUrl &url, const char *key) { return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded); }
    QList<QUrl> opened;
};

TEST_F(ClientWebCommands, SendEmailWritesToThePersonOfTheTabInTheDesktopsMailProgram)
{
    TfmClient &w = openScreen();
    // The tab decides who is written to. General and Activity both mean the client, and the
    // Dependents tab means the dependent chosen in its list, here Sue.
    w.Notebook->setCurrentIndex(TfmClient::pgGeneral);
    w.SendEmailSBtn->click();
    w.Notebook->setCurrentIndex(TfmClient::pgActivity);
    w.UseDefaultMail1->trigger();
    chooseDependent(w, 1);
    w.SendEmailSBtn->click();
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("mailto:ted@client.test"), QUrl("mailto:ted@client.test"),
                                   QUrl("mailto:sue@client.test")}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();

    // Kim has no address; the documents tab names nobody.
    chooseDependent(w, 2);
    w.SendEmailSBtn->click();
    EXPECT_EQ(messages.lastText(), "No E-Mail Address");
    // Without this, Kim's message would still be there and the documents tab couldn't be seen to
    // stay silent.
    messages.clear();
    w.Notebook->setCurrentIndex(TfmClient::pgImages);
    w.SendEmailSBtn->click();
    EXPECT_TRUE(messages.texts().isEmpty());

    // An address that would hand the mail program more than a recipient opens nothing.
    ctx.dbPELK.execute("UPDATE CLIENT SET Email = 'ted@client.test?attach=/etc/passwd'");
    // The address was changed by SQL, past the screen's own record, so the record has to be read
    // again first.
    w.DBclient.refresh();
    w.Notebook->setCurrentIndex(TfmClient::pgGeneral);
    w.SendEmailSBtn->click();
    EXPECT_EQ(messages.lastText(), "Invalid E-Mail Address");
    // The count is still that of the three addresses opened at the start.
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(ClientWebCommands, MapsShowTheClientsPlaceAndTheRouteFromTheAgencyToThePerson)
{
    TfmClient &w = openScreen();
    chooseDependent(w, 1);
    // The area map is the client's on every tab; the route goes to the dependent chosen.
    w.AreaMap1->trigger();
    w.RouteMap1->trigger();
    // Away from the Dependents tab the route leads to the client, in Albany, although Sue is still
    // chosen in the list.
    w.Notebook->setCurrentIndex(TfmClient::pgNotes);
    w.RouteMap1->trigger();
    ASSERT_EQ(opened.size(), 3) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(opened[0].toEncoded().startsWith("https://maps.example.test/pub/agent.dll?qscr=mcst&strt1="));
    // In a map address the fields ending in 1 hold the first place and those ending in 2 the
    // destination. The area map puts the client in the first; a route puts the agency there.
    EXPECT_EQ(item(opened[0], "strt1"), "5 Oak & Elm #2");
    EXPECT_EQ(item(opened[0], "zipc1"), "12201");
    EXPECT_EQ(item(opened[1], "strt1"), "9 Main St");
    EXPECT_EQ(item(opened[1], "city2"), "Boston");
    EXPECT_EQ(item(opened[2], "city2"), "Albany");

    // A dependent gone meanwhile: said so, and the agency's place alone is sent.
    chooseDependent(w, 2);
    // The list still shows Kim, so the missing row is noticed only when the route is asked for.
    ctx.dbPELK.execute("DELETE FROM DEPEND WHERE DependentID = 2");
    w.RouteMap1->trigger();
    EXPECT_EQ(messages.lastText(), "Unable to find dependent");
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(item(opened[3], "city1"), "Troy");
    EXPECT_FALSE(QUrlQuery(opened[3]).hasQueryItem("strt2"));

    // A service set up wrongly is said to be so.
    ctx.UserIni->writeString("WebServices", "MapServer", "http://maps.example.test");
    w.AreaMap1->trigger();
    EXPECT_EQ(messages.lastText().toStdString(), InvalidWebServiceText);
    EXPECT_EQ(opened.size(), 4);
}

TEST_F(ClientWebCommands, ReverseLookupOffersThePersonsEightTelephones)
{
    TfmClient &w = openScreen();
    QStringList offered;
    // Prepares the next phone list: notes what it offers, then chooses the given row. The handler
    // runs after pick has returned, so it holds its own copy of row, while offered belongs to the
    // test and can be held by reference.
    auto pick = [&](int row) {
        whenModal<TfmClientPhoneList>([&offered, row](TfmClientPhoneList *d) {
            offered.clear();
            for (int r = 0; r < d->PhoneGrid->rowCount(); ++r)
                offered << d->PhoneGrid->item(r, 0)->text() + "=" + d->PhoneGrid->item(r, 1)->text();
            d->PhoneGrid->setCurrentCell(row, 0);
            d->OKBtn->click();
        });
    };
    // Row 4, counted from 0, is "Cellular". Its number 518-555-0177 is split for the lookup into
    // the area code 518 and the rest, 555-0177.
    pick(4);
    w.ReverseLookup1->trigger();
    EXPECT_EQ(offered, (QStringList{"Pref. Phone=518-555-0100", "Home=518-555-0100", "Office=", "Fax=",
                                    "Cellular=518-555-0177", "Pager=", "Extra 1=", "Extra 2="}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toEncoded(),
              "https://lookup.example.test/qry/wp_rl?npa=518&telephone=555-0177&btnsubmit.x=28&btnsubmit.y=0");

    // On the Dependents tab the list holds the dependent's telephones. Row 2 is Sue's office
    // number, so the area code changes to 617.
    chooseDependent(w, 1);
    pick(2);
    w.ReverseLookup1->trigger();
    EXPECT_EQ(offered[2], "Office=617-555-0123");
    EXPECT_EQ(item(opened.last(), "npa"), "617");

    // An empty number opens nothing.
    pick(3);
    w.ReverseLookup1->trigger();
    EXPECT_EQ(messages.lastText(), "Invalid Telephone Number");
    EXPECT_EQ(opened.size(), 2);
}

} // namespace
