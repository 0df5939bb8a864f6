// The receipts window across clients: the products of the chosen kind in account-number order with
// the insured's name, only the records of the current product and its kind, the account search,
// records added, changed and deleted, the category kept, and the way in from the main window.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/db/datasetmodel.h"
#include "platform/os/clock.h"
#include "products/fmpaymentedit.h"
#include "products/fmproductcrd.h"
#include "products/fmproducte1.h"
#include "products/insuredgrid.h"
#include "products/tests/productdata.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Positions in CategoryList, as setCurrentIndex takes them, not the FileType stored in PCRD: fixed
// annuities stand at position 1, but their records carry FileType 2.
enum Category { Policies = 0, FixedAnnuities = 1, VariableAnnuities = 3 };

// Members are destroyed after TearDown has run, so the window a test leaves open is deleted while
// the database it works on still exists.
class ProductCRD : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.addPerson(1, 0, "Adams Al");
        data.addPerson(2, 0, "Baker Bo");
        data.addPerson(2, 1, "Baker Kid");
        data.addRow("MAILLIST", {{"Name", "Mail"}});
        data.addProduct("POLICY", 1, 0, 1, {{"Number", "B-200"}, {"Company", "Acme Life"}});
        data.addProduct("POLICY", 2, 1, 1, {{"Number", "A-100"}, {"Company", "Zenith"}});
        // A policy whose person is gone.
        data.addProduct("POLICY", 9, 0, 1, {{"Number", "C-300"}});
        // An annuity on the same key as policy B-200: each sees only the records of its own kind.
        data.addProduct("ANNUITY", 1, 0, 1, {{"Number", "FA-1"}});
        // Both records have the key client 1, dependent 0, sequence 1 and differ in FileType, 1
        // for the policy and 2 for the annuity. A window that filtered by key alone would show
        // both under either product.
        record(1, 0, 1, 1, "POL-CHECK", QDate(2026, 1, 5));
        record(1, 0, 1, 2, "ANN-CHECK", QDate(2026, 1, 6));
    }
    // The global is null when a test has already deleted its window; deleting null does nothing,
    // so no check is needed.
    void TearDown() override { delete fmProductCRD; }

    void record(int client, int dependent, int seq, int fileType, const char *checkNo, const QDate &received)
    {
        data.addRow("PCRD", {{"ClientID", client}, {"DependentID", dependent}, {"SequenceNo", seq},
                             {"FileType", fileType}, {"DateRecv", received},
                             {"DateEntered", QDateTime(QDate(2026, 1, 6), QTime(8, 0))}, {"CheckNo", checkNo},
                             {"Amount", 10}});
    }
    // The events are run before the category is set, so the window has finished its own start,
    // including its choice of an opening category, and cannot override the one asked for. The
    // caller does not own the window; TearDown deletes it through the global.
    TfmProductCRD &open(int category = Policies)
    {
        auto *w = new TfmProductCRD(data.ctx());
        w->show();
        QApplication::processEvents();
        w->CategoryList->setCurrentIndex(category);
        return *w;
    }
    // Reads the text the model gives a view, so a comparison covers both the row order and the
    // formatting.
    static QStringList column(QAbstractItemModel *model, int c)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data().toString();
        return out;
    }
    // Reads the dataset's current row and not the grid's selection.
    static QString current(TfmProductCRD &w) { return w.DBproduct.field("Number").asString(); }
    // Asks the database directly, so a row the window filters out is still counted.
    qint64 count(const QString &sql) { return data.db().scalar(sql).toLongLong(); }

    // Time stands at 10:00 until a test calls set, which lets a stamped DateEntered be compared
    // exactly.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST_F(ProductCRD, ListsTheProductsByNumberWithTheirInsuredAndTheirOwnersLook)
{
    TfmProductCRD &w = open(Policies);
    products::InsuredGridModel *m = w.ProductModel;
    // The rows were added as B, A, C, so this order comes from sorting.
    EXPECT_EQ(column(m, 0), (QStringList{"A-100", "B-200", "C-300"}));
    // C-300 belongs to client 9, who was never added as a person; the policy must still be listed,
    // with "Unknown" for the name and an empty company.
    EXPECT_EQ(column(m, 1), (QStringList{"Baker Kid", "Adams Al", "Unknown"}));
    EXPECT_EQ(column(m, 2), (QStringList{"Zenith", "Acme Life", ""}));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Insured");
    // The dependent's policy blue italic, a client's navy; the person's key column is out of sight.
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_TRUE(m->index(0, 0).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(m->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0x80));
    // A client's row returns no font at all, which leaves the view's own font in use.
    EXPECT_FALSE(m->index(1, 2).data(Qt::FontRole).isValid());
    // The key column is the last one of the model, hence columnCount() - 1.
    EXPECT_TRUE(w.ProductGrid->isColumnHidden(m->columnCount() - 1));
}

TEST_F(ProductCRD, EachCategoryShowsItsProductsAndOnlyTheRecordsOfItsKind)
{
    TfmProductCRD &w = open(Policies);
    // findKey moves the product dataset itself; the events are run afterwards so that the record
    // list has followed before it is read.
    ASSERT_TRUE(w.DBproduct.findKey({"B-200"}));
    QApplication::processEvents();
    EXPECT_EQ(column(w.TxModel, 1), QStringList{"POL-CHECK"});

    w.CategoryList->setCurrentIndex(FixedAnnuities);
    // No events are run after the category changes, so the table and both lists must already be
    // switched when setCurrentIndex returns.
    EXPECT_EQ(w.DBproduct.tableName(), "ANNUITY");
    EXPECT_EQ(column(w.ProductModel, 0), QStringList{"FA-1"});
    EXPECT_EQ(column(w.TxModel, 1), QStringList{"ANN-CHECK"});
    EXPECT_EQ(w.TxModel->headerData(3, Qt::Horizontal).toString(), "Comm. $");
}

TEST_F(ProductCRD, TheAccountSearchGoesToTheNearestNumber)
{
    TfmProductCRD &w = open(Policies);
    // A number that is not found goes to the next one in sort order: "A-2" sorts after "A-100" and
    // lands on B-200. "ZZZ" lies past the end and gives the last row, "0" sorts before the letters
    // and gives the first. The cases share one window, so the last one leaves A-100 current for
    // the check below.
    const struct
    {
        const char *typed;
        const char *expected;
    } cases[] = {{"B", "B-200"}, {"A-2", "B-200"}, {"C-300", "C-300"}, {"ZZZ", "C-300"}, {"0", "A-100"}};
    for (const auto &c : cases) {
        w.EditNumber->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(current(w), c.expected) << c.typed;
    }
    // An emptied edit leaves the list where it is.
    w.EditNumber->clear();
    EXPECT_EQ(current(w), "A-100");
}

TEST_F(ProductCRD, RecordsAddedChangedAndDeletedForTheCurrentProduct)
{
    // The login name ends up in the record's UserName, which the count below checks.
    data.ctx().LoginUser = QStringLiteral("bo");
    TfmProductCRD &w = open(Policies);
    w.EditNumber->setText("A-100");
    QString heading;
    // The handler has to be registered before the click, because click returns only after the
    // modal dialog has closed. The heading is copied to a local so that it can be checked after
    // that.
    testsupport::whenModal<TfmPaymentEdit>([&](TfmPaymentEdit *d) {
        heading = d->Heading->text();
        d->EditCheckNo->setText("KID-1");
        d->PaymentAmount->setText("75");
        d->OkBtn->click();
    });
    w.AddBtn->click();
    EXPECT_EQ(heading, "A-100 - Baker Kid");
    // Adding empties the search edit, and the new record still shows below, so A-100 stayed
    // current.
    EXPECT_TRUE(w.EditNumber->text().isEmpty());
    // Client 2, dependent 1 and the number are not typed in the dialog; they come from the current
    // product, and FileType 1 from the policy category.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCRD WHERE CheckNo = 'KID-1' AND ClientID = 2 AND DependentID = 1 "
                    "AND FileType = 1 AND Number = 'A-100' AND UserName = 'bo'"),
              1);
    EXPECT_EQ(column(w.TxModel, 1), QStringList{"KID-1"});

    // Moved on from 10:00 so that the stamp of the change differs from the stamp of the add.
    clock.set(QDateTime(QDate(2026, 3, 15), QTime(11, 30)));
    testsupport::whenModal<TfmPaymentEdit>([&](TfmPaymentEdit *d) {
        EXPECT_EQ(d->EditCheckNo->text(), "KID-1");
        d->EditCheckNo->setText("KID-2");
        d->OkBtn->click();
    });
    w.EditBtn->click();
    EXPECT_EQ(data.db().scalar("SELECT DateEntered FROM PCRD WHERE CheckNo = 'KID-2'").toString(), "2026-03-15 11:30:00");

    // The answer is queued before the click that asks. "No" must leave the row in place, and the
    // same click with "Yes" removes it.
    messages.answerNext(ui::MsgButton::No);
    w.DeleteBtn->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCRD WHERE CheckNo = 'KID-2'"), 1);
    messages.answerNext(ui::MsgButton::Yes);
    w.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "Delete Selected\r\rAre You Sure?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCRD WHERE CheckNo = 'KID-2'"), 0);
    // The two records of SetUp remain, so the delete took just the one row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCRD"), 2);

    // A-100 has no records left, so both buttons answer with a message and open no dialog.
    w.DeleteBtn->click();
    EXPECT_EQ(messages.lastText(), "No records to delete");
    w.EditBtn->click();
    EXPECT_EQ(messages.lastText(), "No records to edit, use add first.");
}

TEST_F(ProductCRD, OpensTheFirstTimeOnVariableAnnuitiesThenOnTheCategoryChosenLast)
{
    {
        auto *w = new TfmProductCRD(data.ctx());
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(w->CategoryList->currentText(), "Variable Annuity");
        EXPECT_EQ(w->DBproduct.tableName(), "VANN");
        EXPECT_TRUE(w->ShowDetail->isChecked());
        w->CategoryList->setCurrentIndex(FixedAnnuities);
        w->ShowDetail->setChecked(false);
        // isHidden tells whether the panel itself was hidden, whatever the state of its parents.
        EXPECT_TRUE(w->BottomPanel->isHidden());
        w->close();
        delete w;
    }
    // The global must be cleared by the delete; otherwise TearDown could delete a dead window.
    ASSERT_EQ(fmProductCRD, nullptr);
    // Built on the same context as the first window, so the category chosen there can be found
    // again.
    auto *again = new TfmProductCRD(data.ctx());
    again->show();
    QApplication::processEvents();
    EXPECT_EQ(again->CategoryList->currentText(), "Fixed Annuity");
    EXPECT_EQ(column(again->ProductModel, 0), QStringList{"FA-1"});
}

// ---- from the main window ---------------------------------------------------------------------

namespace {

class ProductCRDFromMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = producttest::startProductsMainWindow(m);
        // The person goes into LCLIENT and CLIENT alike, as ProductData::addPerson does for a
        // client.
        main->dbPELK.execute("INSERT INTO LCLIENT (ClientID, DependentID, SearchName) VALUES (5, 0, 'Zorn Zed')");
        main->dbPELK.execute("INSERT INTO CLIENT (ClientID, DependentID, SearchName) VALUES (5, 0, 'Zorn Zed')");
        // Two variable annuities, because the window opens on that category when none was chosen
        // before. The test picks the second, so a double-click that merely opened the first
        // product would be noticed.
        main->dbPELK.execute("INSERT INTO VANN (ClientID, DependentID, SequenceNo, Number) VALUES (5, 0, 1, 'V-1'), "
                             "(5, 0, 2, 'V-2')");
    }
    void TearDown() override
    {
        // Both product windows go before the main window, whose database they use.
        delete fmProductCRD;
        delete fmProductE1;
        main.reset();
    }

    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TfmMain> main;
};

} // namespace

TEST_F(ProductCRDFromMainWindow, TheItemOpensTheWindowOnceAndAProductOpensInTheControlCenter)
{
    ASSERT_TRUE(main->CheckReceipts1->isEnabled());
    main->CheckDisbSBtn->click();
    ASSERT_NE(fmProductCRD, nullptr);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    // While the window is open the menu item and the button are both disabled, which keeps a
    // second one from being opened.
    EXPECT_FALSE(main->CheckReceipts1->isEnabled());
    EXPECT_FALSE(main->CheckDisbSBtn->isEnabled());

    fmProductCRD->EditNumber->setText("V-2");
    // The signal is emitted with the grid's current index, so this also checks that the search
    // moved the grid to V-2.
    emit fmProductCRD->ProductGrid->doubleClicked(fmProductCRD->ProductGrid->currentIndex());
    ASSERT_NE(fmProductE1, nullptr);
    EXPECT_EQ(fmProductE1->ClientID, 5);
    ASSERT_NE(fmProductE1->currentProduct(), nullptr);
    EXPECT_EQ(fmProductE1->currentProduct()->Number, "V-2");

    fmProductCRD->CloseBtn->click();
    // The window may go only after the click has returned, so the test waits for the global to be
    // cleared and then for the command to come back.
    EXPECT_TRUE(shelltest::waitUntil([] { return fmProductCRD == nullptr; }));
    EXPECT_TRUE(shelltest::waitUntil([&] { return main->CheckReceipts1->isEnabled(); }));
    EXPECT_TRUE(main->CheckDisbSBtn->isEnabled());
}
