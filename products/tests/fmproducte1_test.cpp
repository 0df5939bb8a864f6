// The Product Control Center used as a user uses it: opened on a person, moved to other persons
// through the person list, the search box and the "Relations" list, sorted from the status bar's
// menu, the balloon held open on a product, the list printed; then the rows, the texts and the
// printed pages are read.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/wiring/clientswiring.h"
#include "clients/fmclient.h"
#include "platform/db/transaction.h"
#include "platform/report/document.h"
#include "platform/ui/gridlooks.h"
#include "products/core/productformat.h"
#include "products/detailballoon.h"
#include "products/fmproducte1.h"
#include "products/fmvannuityedit.h"
#include "app/wiring/productswiring.h"
#include "products/tests/productdata.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using products::ProductOrder;

namespace {

// Opens the Product Control Center on a small database of its own, without a main window. A test
// calls open() for a person, works the window's controls, and compares the product list in
// DMproduct, the status panels or the pages of lastReport(). The window is reached at the end
// through the global fmProductE1, so one such window at a time is the rule: a test that needs a
// second one deletes the first.
class ProductCenter : public ::testing::Test
{
protected:
    void SetUp() override { producttest::addFixturePerson(data); }
    // Runs before the fixture's members are destroyed, so the window goes while its database still
    // exists. Tests that have deleted their window themselves rely on the pointer being null by
    // now, since deleting null does nothing.
    void TearDown() override { delete fmProductE1; }

    // The person and the print settings are set before LoadProducts(), which reads the person from
    // the window's fields. A dependent of 0 stands for the client. Reports go to memory with no
    // setup dialog and no status window, so a click on the report button returns without waiting
    // for a user and leaves its pages to be read.
    TfmProductE1 &open(int clientId, int dependentId = 0)
    {
        auto *w = new TfmProductE1(data.ctx());
        w->ClientID = clientId;
        w->DependentID = dependentId;
        w->PrintSettings.destination = report::Destination::Memory;
        w->PrintSettings.showSetupDialog = false;
        w->PrintSettings.showStatus = false;
        w->LoadProducts();
        w->resize(1100, 700);
        w->show();
        QApplication::processEvents();
        return *w;
    }

    // Lists the account numbers in the current sort order of DMproduct, which makes the order
    // itself comparable in one step.
    static QStringList numbers(const TfmProductE1 &w)
    {
        QStringList out;
        for (int p = 0; p < w.DMproduct.size(); ++p)
            out << w.DMproduct.at(p).Number;
        return out;
    }

    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

QStringList relations(const TfmProductE1 &w)
{
    QStringList out;
    for (int i = 0; i < w.DependentList->count(); ++i)
        out << w.DependentList->item(i)->text();
    return out;
}

} // namespace

TEST_F(ProductCenter, OpensOnThePersonWithEveryProductSortedByType)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    EXPECT_EQ(w.windowTitle(), "Product Control Center");
    // "By Type (default)": kind, then account number.
    EXPECT_TRUE(w.SortItems[2]->isChecked());
    // The kinds decide first, so the numbers as a whole are not in order: P-1 stands before FA-1
    // and 12345 comes near the end.
    EXPECT_EQ(numbers(w), QStringList({"P-1", "FA-1", "IA-2", "S-100", "VA-1", "VL-9", "H-1", "12345", "12345-TX"}));
    EXPECT_EQ(w.ProductGrid->model()->rowCount(), 9);
    EXPECT_EQ(w.ProductGrid->model()->headerData(6, Qt::Horizontal).toString(), "Value");
    // The first product is current; the status bar names the person and the product.
    EXPECT_EQ(w.StatusPanels[0]->text(), "7-0-1");
    EXPECT_EQ(w.StatusPanels[1]->text(), "123-45-6789");
    EXPECT_EQ(w.StatusPanels[2]->text(), "Baker Ann");
    // A client's list shows the dependents by name and phone. Seen from a dependent, the client
    // appears in brackets instead, as the test of the relations shows.
    EXPECT_EQ(relations(w), QStringList({"Baker Tom - 555-100-3000"}));
    EXPECT_TRUE(w.DetailText.startsWith("Active\nPlan: WL-100"));
    // Opening must not raise a message. If one appears, its text is printed with the failure.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(ProductCenter, EachSortItemOrdersTheListAndTheChoiceIsKept)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    struct Case
    {
        int item;
        const char *first;
        const char *index;
    };
    // Every item gives a different index name in its status tip, and item 0 has none. P-1 leads
    // both by ID and by type, so for these two the index name and the check mark tell the items
    // apart.
    const Case cases[] = {{0, "S-100", ""}, {1, "P-1", "ByID"}, {2, "P-1", "ByTyp"}, {3, "12345", "ByNumber"},
                          {4, "12345-TX", "ByCompany"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(w.SortItems[c.item]->statusTip(), c.index);
        w.SortItems[c.item]->trigger();
        EXPECT_TRUE(w.SortItems[c.item]->isChecked());
        EXPECT_EQ(w.DMproduct.at(0).Number, c.first);
    }
    // The cursor stays on its product through a change of order.
    w.SelectProduct(1, schema::ProductKind::Stock);
    // The stock S-100 is current when the order becomes ByID, where P-1 is first. A cursor that
    // went back to the top would therefore be noticed.
    w.SortItems[1]->trigger();
    ASSERT_NE(w.currentProduct(), nullptr);
    EXPECT_EQ(w.currentProduct()->Number, "S-100");
    EXPECT_EQ(w.StatusPanels[0]->text(), "7-0-1");

    w.close();
    // close() may leave the window's deletion to the event loop, so that event is delivered here
    // at once. The delete after it covers a window that is still there and does nothing if the
    // pointer is already null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete fmProductE1;
    TfmProductE1 &again = open(producttest::FixtureClient);
    // Item 1 is not the default, so finding it checked in a new window proves that the choice was
    // stored outside the old one.
    EXPECT_TRUE(again.SortItems[1]->isChecked());
    EXPECT_EQ(again.DMproduct.order(), ProductOrder::ByID);
}

TEST_F(ProductCenter, PositionsOnTheProductNamedByTagAndSequence)
{
    // Built by hand and not through open(), because the sequence number and the kind must be set
    // before the products are loaded. TearDown deletes it.
    auto *w = new TfmProductE1(data.ctx());
    w->ClientID = producttest::FixtureClient;
    w->SequenceNo = 2;
    // The tag holds the product kind as a number. A sequence number alone would not do, since
    // products of different kinds can share one: the stock and the variable annuity of this person
    // both have 1.
    w->Tag = int(schema::ProductKind::AgentAppointment);
    w->LoadProducts();
    ASSERT_NE(w->currentProduct(), nullptr);
    EXPECT_EQ(w->currentProduct()->Number, "12345");
    EXPECT_EQ(w->StatusPanels[0]->text(), "7-0-2");
    // A product that is not there: the next one in key order (ID, Dep, Seq, kind)...
    w->SequenceNo = 2;
    w->Tag = int(schema::ProductKind::Policy);
    w->LoadProducts();
    EXPECT_EQ(w->currentProduct()->Number, "IA-2");
    // ... or the last one when none follows.
    w->SequenceNo = 3;
    w->LoadProducts();
    // The last one is meant in key order. In the visible order by type the list ends with
    // 12345-TX, but the highest key belongs to 12345 with sequence 2.
    EXPECT_EQ(w->currentProduct()->Number, "12345");
}

TEST_F(ProductCenter, OtherPersonsAreReachedFromTheListTheSearchAndTheRelations)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    // The dependent, from the "Relations" list.
    QListWidgetItem *tom = w.DependentList->item(0);
    // The double-click makes the dependent the current person in every part of the window: the
    // ids, the products, the status bar, the relations and the cursor of the person list.
    emit w.DependentList->itemDoubleClicked(tom);
    EXPECT_EQ(w.DependentID, 1);
    EXPECT_EQ(numbers(w), QStringList({"DEP-1"}));
    EXPECT_EQ(w.StatusPanels[1]->text(), "987654321"); // blank SSN: the tax id
    EXPECT_EQ(relations(w), QStringList({"[Baker Ann] - 555-100-2000"}));
    EXPECT_EQ(w.DBlclient.field("SearchName").asString(), "Baker Tom");

    // The search box moves to the nearest name and makes that person current.
    w.EditSearch->setText("Oth");
    EXPECT_EQ(w.ClientID, 8);
    EXPECT_EQ(numbers(w), QStringList({"OTHER"}));
    EXPECT_EQ(w.StatusPanels[2]->text(), "Other Olga");
    EXPECT_TRUE(relations(w).isEmpty());

    // A click into the person list shows the person under its cursor.
    w.DBlclient.first();
    EXPECT_EQ(w.ClientID, 7);
    EXPECT_EQ(w.DependentID, 0);
    EXPECT_EQ(w.DMproduct.size(), 9);
}

TEST_F(ProductCenter, APersonNotInTheLinearTableStillShowsTheProducts)
{
    // Client 55 gets a product but no person row. The window must keep the id it was given and not
    // slip to a person who happens to be in the list.
    data.addProduct("POLICY", 55, 0, 1, {{"Number", "ORPHAN"}});
    TfmProductE1 &w = open(55);
    EXPECT_EQ(numbers(w), QStringList({"ORPHAN"}));
    EXPECT_EQ(w.ClientID, 55);
}

TEST_F(ProductCenter, OpenReachesTheVariableContractEditorOfEachKind)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    const struct
    {
        schema::ProductKind kind;
        int seq;
        const char *number;
    } contracts[] = {{schema::ProductKind::VariableAnnuity, 1, "VA-1"}, {schema::ProductKind::VariableLife, 2, "VL-9"}};
    for (const auto &c : contracts) {
        SCOPED_TRACE(c.number);
        w.SelectProduct(c.seq, c.kind);
        QString shown;
        // The handler is set up before the click, because the click does not return until the
        // modal editor is closed. It notes the number shown and cancels. If no editor came up, the
        // noted number would stay empty and the comparison after the click would fail.
        testsupport::whenModal<TfmVAnnuityEdit>([&](TfmVAnnuityEdit *e) {
            // One editor class serves both contracts, so its kind has to be checked as well as its
            // number.
            EXPECT_EQ(e->kind().kind, c.kind);
            shown = e->db_number->text();
            e->CancelBtn->click();
        });
        w.OpenBtn->click();
        EXPECT_EQ(shown, c.number);
        // After a cancelled edit the cursor must still be on the product that was opened.
        EXPECT_EQ(w.currentProduct()->Number, c.number);
        EXPECT_EQ(w.SequenceNo, c.seq);
    }
}

TEST_F(ProductCenter, HoldingTheMouseOnAProductShowsItsDetailsInABalloon)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    // The row depends on the sort order, so it is looked up by sequence and kind.
    const int row = w.DMproduct.find(1, schema::ProductKind::Stock);
    const QRect cell = w.ProductGrid->visualRect(w.ProductGrid->model()->index(row, 1));
    // Press and release are sent apart, because the balloon lives only between them. They go to
    // the viewport, since visualRect() gives its coordinates there.
    QTest::mousePress(w.ProductGrid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(w.Balloon->isVisible());
    EXPECT_EQ(w.Balloon->text(), w.DetailText);
    EXPECT_TRUE(w.Balloon->text().contains("\nCUSIP: 922908363\nFund # 0040"));
    // The hint is taken away while the balloon is up and comes back on release.
    EXPECT_TRUE(w.ProductGrid->toolTip().isEmpty());
    QTest::mouseRelease(w.ProductGrid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(w.Balloon->isVisible());
    EXPECT_EQ(w.ProductGrid->toolTip(), "Click And Hold For More Info");

    // Another button only turns the hint off while it is held.
    QTest::mousePress(w.ProductGrid->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_FALSE(w.Balloon->isVisible());
    QTest::mouseRelease(w.ProductGrid->viewport(), Qt::RightButton, {}, cell.center());
}

TEST_F(ProductCenter, SetFixedColumnsRefusesWhatIsNoNumberFromZeroToFour)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    // The answer is queued before the trigger, as the input box is asked and answered within it. 5
    // is the first number above the range.
    messages.answerNextInput(QString("5"));
    w.SetFixedColumns->trigger();
    EXPECT_EQ(messages.lastText(), "Value out of range.");
    messages.answerNextInput(QString("two"));
    w.SetFixedColumns->trigger();
    EXPECT_EQ(messages.lastText(), "Invalid Input, changes not saved.");
    // Both refused inputs have left the setting at its starting value.
    EXPECT_EQ(w.fixedColumns(), 0);
    messages.answerNextInput(QString("2"));
    w.SetFixedColumns->trigger();
    EXPECT_EQ(w.fixedColumns(), 2);
    ASSERT_EQ(messages.inputsShown().size(), 3);
    EXPECT_EQ(messages.inputsShown().last().caption, "Set Fixed Columns");
    EXPECT_EQ(messages.inputsShown().last().prompt, "Enter 0-4:");
    // The third prompt offers "0", the number in force at that moment, not one of the refused
    // inputs.
    EXPECT_EQ(messages.inputsShown().last().value, "0");
    auto *fixed = w.ProductGrid->findChild<QTableView *>("FixedColumns");
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isVisible());
    // The fixed part is a table of its own inside the grid, just as wide as the first two columns
    // together.
    EXPECT_EQ(fixed->width(), w.ProductGrid->columnWidth(0) + w.ProductGrid->columnWidth(1));
}

TEST_F(ProductCenter, APersonWithFiveHundredProductsAndAnEmptyBook)
{
    {
        // The 500 rows are written in one transaction, so the database does not have to commit
        // each insert by itself.
        db::Transaction tx(data.db());
        for (int s = 1; s <= 500; ++s)
            data.addProduct("POLICY", 9, 0, s, {{"Number", QString("N%1").arg(s, 4, 10, QChar('0'))}, {"Status", "A"}});
        tx.commit();
    }
    data.addPerson(9, 0, "Many Max");
    TfmProductE1 &w = open(9);
    EXPECT_EQ(w.DMproduct.size(), 500);
    EXPECT_EQ(w.ProductGrid->model()->rowCount(), 500);
    // The numbers are padded to four digits, as in N0007, so that sorting them as text gives the
    // order of counting. Unpadded, N99 would sort after N500 and be the last.
    EXPECT_EQ(w.DMproduct.at(499).Number, "N0500");
    w.close();
    // The first window has to go before another is made, because both would share the one global
    // pointer.
    delete fmProductE1;

    producttest::ProductData empty;
    auto *e = new TfmProductE1(empty.ctx());
    e->LoadProducts();
    e->show();
    QApplication::processEvents();
    EXPECT_EQ(e->DMproduct.size(), 0);
    EXPECT_EQ(e->currentProduct(), nullptr);
    EXPECT_EQ(e->StatusPanels[0]->text(), "0-0-0");
    EXPECT_TRUE(e->DetailText.isEmpty());
    // With no current product the button must do nothing at all: no editor and no message.
    e->OpenBtn->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    // The window works on the local empty database, which is destroyed at the end of this test and
    // before TearDown. Leaving the deletion to TearDown would let the window outlive its data.
    delete e;
}

TEST_F(ProductCenter, TheListReportTotalsEachPageAndTheWholeReport)
{
    // Enough products for three pages.
    {
        db::Transaction tx(data.db());
        // Product s is worth 10 times s, so A001 has 10 and A080 has 800. The value can be worked
        // out again from the printed number, which the check of each page uses.
        for (int s = 1; s <= 80; ++s)
            data.addProduct("OASSETS", 9, 0, s,
                            {{"Number", QString("A%1").arg(s, 3, 10, QChar('0'))}, {"CurrentValue", 10 * s}});
        tx.commit();
    }
    data.addPerson(9, 0, "Many Max", {{"SSN", "111-22-3333"}});
    TfmProductE1 &w = open(9);
    w.ReportBtn->click();
    const report::Document *doc = w.lastReport();
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(doc->pageCount(), 2);
    EXPECT_GT(doc->paperSize.width(), doc->paperSize.height()); // landscape

    int count = 0;
    db::Currency sum;
    int printedRows = 0;
    for (int p = 0; p < doc->pageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        const report::Page &page = doc->pages[p];
        EXPECT_TRUE(page.contains("Product List Report"));
        EXPECT_TRUE(page.contains(QString("Page %1").arg(p + 1)));
        EXPECT_TRUE(page.contains("ID:9-0-1"));
        EXPECT_TRUE(page.contains("Many Max SS# 111-22-3333"));
        EXPECT_TRUE(page.find("Current Value") != nullptr); // the heading row on every page
        // The page's rows and its own totals agree.
        int rows = 0;
        // The page's sum is rebuilt from its account numbers: a cell is taken as one if it starts
        // with A and has four characters, and A007 adds 70. The totals printed on the page are
        // then compared with what really stands on it.
        db::Currency pageSum;
        for (const report::TextItem &t : page.texts())
            if (t.text.startsWith('A') && t.text.size() == 4) {
                ++rows;
                pageSum += db::Currency::fromWhole(10 * t.text.mid(1).toInt());
            }
        printedRows += rows;
        EXPECT_TRUE(page.find(QString("TOTALS: %1").arg(rows)) != nullptr);
        EXPECT_TRUE(page.find(products::FormatNumber(QString(products::MoneyFormat), pageSum)) != nullptr);
        count += rows;
        sum += pageSum;
    }
    // Each product must be printed exactly once over all pages; a row lost or repeated at a page
    // break would change this count.
    EXPECT_EQ(printedRows, 80);
    // The last page adds the whole report's count and sum.
    const report::Page &last = doc->pages.last();
    SCOPED_TRACE(last.lines().join('\n').toStdString());
    EXPECT_TRUE(last.find(QString("REPORT TOTALS: %1").arg(count)) != nullptr);
    EXPECT_TRUE(last.find(products::FormatNumber(QString(products::MoneyFormat), sum)) != nullptr);
    // The sum of 10 to 800 in steps of 10 is 10 * 80 * 81 / 2 = 32,400, a check that does not
    // depend on how the rows fell on the pages.
    EXPECT_EQ(sum, db::Currency::fromWhole(10 * 80 * 81 / 2));

    // The same pages as a PDF file.
    const QString pdf = QDir::temp().filePath("product-list-report-test.pdf");
    // A file left by an earlier run is removed first, or it could pass for the one written now.
    QFile::remove(pdf);
    w.PrintSettings.destination = report::Destination::File;
    w.PrintSettings.fileName = pdf;
    w.ReportBtn->click();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with these characters, which is enough to know the format without reading
    // its pages.
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    // The file is closed before it is removed, because some systems do not delete an open file.
    file.close();
    QFile::remove(pdf);
}

TEST_F(ProductCenter, AShortListPrintsOnePageWithItsTotals)
{
    TfmProductE1 &w = open(producttest::FixtureClient);
    w.SortItems[0]->trigger();
    w.ReportBtn->click();
    const report::Document *doc = w.lastReport();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->pageCount(), 1);
    const QStringList lines = doc->pages[0].lines();
    EXPECT_TRUE(doc->pages[0].contains("TOTALS: 9"));
    // On a single page the page's totals are already those of the report, so the second line of
    // totals is left out.
    EXPECT_FALSE(doc->pages[0].contains("REPORT TOTALS"));
    // 1,000 + 750.25 + 0 + 1,500.25 + 0 + 2,500.50 + 350,000 + 0 + 0
    EXPECT_TRUE(doc->pages[0].find("$355,751.00") != nullptr) << lines.join('\n').toStdString();
    // A product without an opening date leaves its cell empty; the rate still stands under "Unit Price".
    const report::TextItem *heading = doc->pages[0].find("Unit Price");
    ASSERT_NE(heading, nullptr) << lines.join('\n').toStdString();
    EXPECT_TRUE(doc->pages[0].find("3.25%") != nullptr);
}

// ---- the openers ------------------------------------------------------------------------------

class ProductCenterOpeners : public ::testing::Test
{
protected:
    // Starts a main window with the client screen wired in, then adds two persons. Adams (3) is
    // first both by id and by name and has no products; Zorn (5) has one policy. Each goes into
    // CLIENT and LCLIENT alike, so that a person can be followed from one screen to the other.
    void SetUp() override
    {
        main = producttest::startProductsMainWindow(m, {WireClientScreen});
        main->dbPELK.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName, FirstName, SearchName) "
                             "VALUES (3, 0, 'Adams', 'Al', 'Adams Al')");
        main->dbPELK.execute("INSERT INTO LCLIENT (ClientID, DependentID, LastName, FirstName, SearchName) "
                             "VALUES (3, 0, 'Adams', 'Al', 'Adams Al'), (5, 0, 'Zorn', 'Zed', 'Zorn Zed')");
        main->dbPELK.execute("INSERT INTO CLIENT (ClientID, DependentID, LastName, FirstName, SearchName) "
                             "VALUES (5, 0, 'Zorn', 'Zed', 'Zorn Zed')");
        main->dbPELK.execute("INSERT INTO POLICY (ClientID, DependentID, SequenceNo, Number) VALUES (5, 0, 1, 'Z-1')");
    }
    // The two screens are deleted before the main window they were opened from. A test that opened
    // only one of them leaves the other pointer null, which delete accepts.
    void TearDown() override
    {
        delete fmClient;
        delete fmProductE1;
        main.reset();
    }

    // Counts the windows inside the main window that are Control Centers. The cast gives null for
    // any other kind of window, and the comparison then adds 0 instead of 1.
    int productWindows()
    {
        int n = 0;
        for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
            n += qobject_cast<TfmProductE1 *>(sub->widget()) != nullptr;
        return n;
    }

    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    // Declared after the machine it was started on, so it would also be destroyed before it if
    // TearDown had not released it.
    std::unique_ptr<TfmMain> main;
};

TEST_F(ProductCenterOpeners, TheMainWindowsItemOpensItOnceOnTheFirstPerson)
{
    ASSERT_TRUE(main->Products1->isEnabled());
    ASSERT_TRUE(main->ProductSBtn->isEnabled());
    main->ProductSBtn->click();
    ASSERT_NE(fmProductE1, nullptr);
    // The main window names no person, so the Control Center starts on the first one.
    EXPECT_EQ(fmProductE1->ClientID, 3);
    EXPECT_EQ(productWindows(), 1);
    // The menu item and the button are both off while the window is open, which keeps a second one
    // from being opened here.
    EXPECT_FALSE(main->Products1->isEnabled());
    EXPECT_FALSE(main->ProductSBtn->isEnabled());
    fmProductE1->CloseBtn->click();
    // Closing does not delete the window at once, so the test lets events run until the pointer is
    // null, and then until the command is enabled again.
    EXPECT_TRUE(shelltest::waitUntil([] { return fmProductE1 == nullptr; }));
    EXPECT_TRUE(shelltest::waitUntil([&] { return main->Products1->isEnabled(); }));
}

TEST_F(ProductCenterOpeners, AUserAboveLevelNinetyNineIsRefused)
{
    main->LoginUser = "clerk";
    // A higher level means fewer rights: 99 is the last level let in and 100 the first refused.
    main->LoginLevel = 100;
    main->Products1->trigger();
    EXPECT_EQ(fmProductE1, nullptr);
    EXPECT_EQ(messages.lastText(), "Insufficient Rights to view this information");

    main->ClientsEdit->trigger();
    ASSERT_NE(fmClient, nullptr);
    // The first refusal is cleared away, so that the same text below can only come from the client
    // screen's own button.
    messages.clear();
    fmClient->ProductsSBtn->click();
    EXPECT_EQ(fmProductE1, nullptr);
    EXPECT_EQ(messages.lastText(), "Insufficient Rights to view this information");

    main->LoginLevel = 99;
    // The client screen has stayed open since level 100, so the level must be looked at when the
    // button is clicked, not when the screen was opened.
    fmClient->ProductsSBtn->click();
    EXPECT_NE(fmProductE1, nullptr);
}

TEST_F(ProductCenterOpeners, TheClientScreensProductsCommandShowsItsClient)
{
    main->ClientsEdit->trigger();
    ASSERT_NE(fmClient, nullptr);
    ASSERT_TRUE(fmClient->LocateClient(5));
    EXPECT_TRUE(fmClient->ProductsSBtn->isVisible());
    EXPECT_EQ(fmClient->ProductControlCenter1->text(), "&Product Control Center...");
    fmClient->ProductControlCenter1->trigger();
    ASSERT_NE(fmProductE1, nullptr);
    EXPECT_EQ(fmProductE1->ClientID, 5);
    EXPECT_EQ(fmProductE1->DMproduct.size(), 1);
    // The main window's command is switched off as well when the Control Center was opened from
    // the client screen.
    EXPECT_FALSE(main->Products1->isEnabled());

    // Open already: the same window loads the other client.
    ASSERT_TRUE(fmClient->LocateClient(3));
    fmClient->ProductsSBtn->click();
    EXPECT_EQ(productWindows(), 1);
    EXPECT_EQ(fmProductE1->ClientID, 3);
    // Adams has no products, so an empty list shows that Zorn's policy was replaced and not kept.
    EXPECT_EQ(fmProductE1->DMproduct.size(), 0);

    // While the client is being edited the command waits.
    fmClient->DBclient.edit();
    // Only the start of editing is checked for the button; cancel() then ends the edit, so that
    // the screen is not torn down with a change still open.
    EXPECT_FALSE(fmClient->ProductsSBtn->isEnabled());
    fmClient->DBclient.cancel();
}

TEST_F(ProductCenterOpeners, GoToClientShowsThePersonInTheClientScreen)
{
    main->Products1->trigger();
    ASSERT_NE(fmProductE1, nullptr);
    // The Control Center opened on Adams. Moving it to Zorn by the search makes sure that the
    // client screen follows the person shown now, not the one it was opened with.
    fmProductE1->EditSearch->setText("Zorn");
    ASSERT_EQ(fmProductE1->ClientID, 5);
    // At this point there is no client screen, so the click has to open one as well as position
    // it.
    EXPECT_EQ(fmClient, nullptr);
    fmProductE1->GotoClientBtn->click();
    ASSERT_NE(fmClient, nullptr);
    EXPECT_EQ(fmClient->DBclient.field("ClientID").asInteger(), 5);
    EXPECT_EQ(fmClient->Notebook->currentIndex(), int(TfmClient::pgGeneral));
    // The Control Center stays on its person.
    EXPECT_EQ(fmProductE1->ClientID, 5);
    // The client screen open already: positioned again.
    fmProductE1->EditSearch->setText("Adams");
    // The second call meets an open client screen that stands on Zorn, and it must move that
    // screen to Adams.
    fmProductE1->GotoClientBtn->click();
    EXPECT_EQ(fmClient->DBclient.field("ClientID").asInteger(), 3);
}
