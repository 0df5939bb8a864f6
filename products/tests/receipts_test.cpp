// Checks received and paid for a product: the Control Center's "Chec&ks" view shows the records of
// the current product of its kind only, adds, changes (a new "Last Changed" each time), deletes
// and prints them with their totals; the "&New" menu's quick add stores one record.

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/db/datasetmodel.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/report/document.h"
#include "products/fmpaymentedit.h"
#include "products/fmpaymentsview.h"
#include "products/fmproducte1.h"
#include "products/tests/productdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using schema::ProductKind;

namespace {

// The policy and the annuity have one key between them, so the tests can tell whether the view
// also filters by FileType.
class Receipts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        producttest::addFixturePerson(data);
        data.addRow("MAILLIST", {{"Name", "Mail"}});
        data.addRow("MAILLIST", {{"Name", "Courier"}});
        // The policy P-1 and the annuity FA-1 share the key (7, 0, 1); so does client 8's stock.
        record(7, 1, "2026-01-10", "C-1", 100, 5);
        record(7, 1, "2026-02-10", "C-2", 250.5, 12.25);
        // The amounts of the two foreign records are far larger than the policy's, so a total that
        // took one in would be plainly wrong.
        record(7, 2, "2026-01-11", "ANN-1", 9999, 1);
        // Differs from the policy's records in ClientID alone: dependent, sequence and FileType
        // are the same.
        record(8, 1, "2026-01-12", "OTHER-1", 7777, 1);
    }
    void TearDown() override { delete fmProductE1; }

    void record(int client, int fileType, const char *date, const char *checkNo, double amount, double commission)
    {
        // Each record gets the number "X", which is no product's number, so the view can find its
        // records by key and FileType but not by Number.
        data.addRow("PCRD", {{"ClientID", client}, {"DependentID", 0}, {"SequenceNo", 1}, {"FileType", fileType},
                             {"DateRecv", QDate::fromString(QString::fromLatin1(date), Qt::ISODate)},
                             {"DateEntered", QDateTime(QDate(2026, 3, 1), QTime(9, 0))}, {"CheckNo", checkNo},
                             {"Amount", amount}, {"CommissionAmt", commission}, {"Number", "X"}});
    }
    // The order matters: LoadProducts works for the client set in ClientID, and SelectProduct then
    // picks from the loaded list. The 1 is the SequenceNo, which the fixture has for each kind
    // opened here.
    TfmProductE1 &open(ProductKind kind)
    {
        auto *w = new TfmProductE1(data.ctx());
        w->ClientID = producttest::FixtureClient;
        w->LoadProducts();
        w->SelectProduct(1, kind);
        w->show();
        QApplication::processEvents();
        return *w;
    }
    static QStringList checkNumbers(TfmPaymentsView &v)
    {
        QStringList out;
        for (int r = 0; r < v.Model->rowCount(); ++r)
            out << v.Model->index(r, 1).data().toString();
        return out;
    }
    // Each text is followed by a bar, so a test can check that certain texts stand next to each
    // other in the page's order, as in "Totals:|$350.50|$17.25|".
    static QString pageText(const report::Document &doc)
    {
        QString out;
        for (const report::Page &page : doc.pages)
            for (const report::TextItem &t : page.texts())
                out += t.text + QLatin1Char('|');
        return out;
    }
    qint64 count(const QString &sql) { return data.db().scalar(sql).toLongLong(); }

    // Later than the 1 March entry time of the prepared records, so a new stamp cannot be mistaken
    // for an old one.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
    testsupport::ScriptedMessages messages;
};

TEST_F(Receipts, TheViewShowsOnlyTheRecordsOfTheProductAndItsKind)
{
    // The stock exists but has no records, so its view must open with an empty list.
    const struct
    {
        ProductKind kind;
        QStringList expected;
    } cases[] = {{ProductKind::Policy, {"C-1", "C-2"}}, {ProductKind::Annuity, {"ANN-1"}}, {ProductKind::Stock, {}}};
    for (const auto &c : cases) {
        TfmProductE1 &w = open(c.kind);
        QStringList shown;
        QString label, firstAmount, firstCommission;
        // The values are copied out while the view is open and checked after the click on CRDBtn
        // has returned, when it is closed. For the empty stock list the index is invalid and the
        // amounts are empty strings, which is why they are checked for the policy alone.
        testsupport::whenModal<TfmPaymentsView>([&](TfmPaymentsView *v) {
            shown = checkNumbers(*v);
            label = v->ClientLabel->text();
            firstAmount = v->Model->index(0, 2).data().toString();
            firstCommission = v->Model->index(0, 3).data().toString();
            v->CloseBtn->click();
        });
        w.CRDBtn->click();
        EXPECT_EQ(shown, c.expected) << int(c.kind);
        EXPECT_TRUE(label.endsWith(" - Baker Ann")) << label.toStdString();
        if (c.kind == ProductKind::Policy) {
            EXPECT_EQ(firstAmount, "$100.00");
            EXPECT_EQ(firstCommission, "$5.00");
        }
        // Each pass starts with a new window; without this the next open would replace the global
        // and TearDown would reach just the last one.
        delete fmProductE1;
    }
}

TEST_F(Receipts, AssetsAndAppointmentsHaveNoRecords)
{
    TfmProductE1 &w = open(ProductKind::OtherAssets);
    // No handler waits for a view here: the click has to end in the message.
    w.CRDBtn->click();
    EXPECT_EQ(messages.lastText(), "Check Receipts/Disbursements not available for\nthe product type selected");
}

TEST_F(Receipts, PrintedTotalsAreTheSumsOfTheListedRows)
{
    TfmProductE1 &w = open(ProductKind::Policy);
    ReceiptTotals totals;
    QString text;
    testsupport::whenModal<TfmPaymentsView>([&](TfmPaymentsView *v) {
        // The report is kept in memory and the setup dialog is skipped, so printing needs neither
        // a printer nor a second handler.
        v->PrintSettings.destination = report::Destination::Memory;
        v->PrintSettings.showSetupDialog = false;
        v->PrintBtn->click();
        totals = v->lastTotals();
        // Without a report the text stays empty and the checks below fail with a message, where
        // using the null pointer would end the run.
        if (v->lastReport())
            text = pageText(*v->lastReport());
        v->CloseBtn->click();
    });
    w.CRDBtn->click();
    EXPECT_EQ(totals.count, 2);
    // 100 + 250.5 for the amounts and, below, 5 + 12.25 for the commissions; the annuity's 9999
    // and the other client's 7777 must not be in it.
    EXPECT_EQ(totals.amount, db::Currency::fromDouble(350.5));
    EXPECT_EQ(totals.commission, db::Currency::fromDouble(17.25));
    EXPECT_TRUE(text.contains("Totals:|$350.50|$17.25|")) << text.toStdString();
    EXPECT_TRUE(text.contains("Check Receipts and Disbursements")) << text.toStdString();
    EXPECT_FALSE(text.contains("ANN-1"));
}

TEST_F(Receipts, AddThenChangeTwiceGivesANewLastChangedEachTimeAndKeepsTheLastValues)
{
    data.ctx().LoginUser = QStringLiteral("ann");
    TfmProductE1 &w = open(ProductKind::Policy);
    // The handlers are nested: this one drives the view, and inside it a new one is registered for
    // the edit dialog just before each click that opens it.
    testsupport::whenModal<TfmPaymentsView>([&](TfmPaymentsView *v) {
        testsupport::whenModal<TfmPaymentEdit>([&](TfmPaymentEdit *d) {
            EXPECT_EQ(d->windowTitle(), "Adding New Receipt/Disbursement");
            EXPECT_EQ(d->CBHowSent->currentText(), "Mail");
            d->DateReceived->setDate(QDate(2026, 3, 14));
            d->EditCheckNo->setText("NEW-1");
            // Typed with a currency sign and a thousands separator, and stored as 1000.25.
            d->PaymentAmount->setText("$1,000.25");
            d->OkBtn->click();
        });
        v->AddBtn->click();
        EXPECT_EQ(checkNumbers(*v).size(), 3);
        // Two changes, at 10:05 and 10:09, each writing its minute as the commission. The row must
        // end with 9 and 10:09, so a second change that kept the first stamp or value would fail.
        for (int minute : {5, 9}) {
            clock.set(QDateTime(QDate(2026, 3, 15), QTime(10, minute)));
            testsupport::whenModal<TfmPaymentEdit>([&, minute](TfmPaymentEdit *d) {
                EXPECT_EQ(d->windowTitle(), "Modify Receipt/Disbursement");
                EXPECT_EQ(d->EditCheckNo->text(), "NEW-1");
                d->EditCommissionAmt->setText(QString::number(minute));
                // Position 1 in the list is "Courier", while the add above left the preset "Mail".
                d->CBHowSent->setCurrentIndex(1);
                d->OkBtn->click();
            });
            v->EditBtn->click();
        }
        v->CloseBtn->click();
    });
    w.CRDBtn->click();
    // A message here would mean that one of the three saves was refused, so its text is printed.
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    db::Table pcrd(data.db(), "PCRD");
    pcrd.open();
    // Moves to the row that the checks below read; without it they would look at another record,
    // hence ASSERT.
    ASSERT_TRUE(pcrd.locate(QStringLiteral("CheckNo"), QStringLiteral("NEW-1")));
    EXPECT_EQ(pcrd.field("DateEntered").asDateTime(), QDateTime(QDate(2026, 3, 15), QTime(10, 9)));
    EXPECT_EQ(pcrd.field("CommissionAmt").asCurrency(), db::Currency::fromWhole(9));
    EXPECT_EQ(pcrd.field("Amount").asCurrency(), db::Currency::fromDouble(1000.25));
    EXPECT_EQ(pcrd.field("SendMethod").asString(), "Courier");
    EXPECT_EQ(pcrd.field("UserName").asString(), "ann");
    // The number comes from the product, as nothing in the dialog was typed for it.
    EXPECT_EQ(pcrd.field("Number").asString(), "P-1");
    EXPECT_EQ(pcrd.field("FileType").asInteger(), 1);
    // Both changes went into the added row and made no further ones.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCRD WHERE CheckNo = 'NEW-1'"), 1);
}

TEST_F(Receipts, EditWithoutRecordsSaysSoAndABadAmountIsRefused)
{
    TfmProductE1 &w = open(ProductKind::Stock);
    testsupport::whenModal<TfmPaymentsView>([&](TfmPaymentsView *v) {
        v->EditBtn->click();
        EXPECT_EQ(messages.lastText(), "No records to edit, use add first.");
        testsupport::whenModal<TfmPaymentEdit>([&](TfmPaymentEdit *d) {
            // "12x" is no amount: OK must leave the dialog open, and so Cancel is needed to get
            // out of it.
            d->PaymentAmount->setText("12x");
            d->OkBtn->click();
            EXPECT_TRUE(d->isVisible());
            d->CancelBtn->click();
        });
        v->AddBtn->click();
        v->CloseBtn->click();
    });
    w.CRDBtn->click();
    // The four records of SetUp, so neither the refused nor the cancelled entry left a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCRD"), 4);
}

TEST_F(Receipts, QuickAddAndDeleteFromTheControlCenter)
{
    TfmProductE1 &w = open(ProductKind::Annuity);
    QAction *quick = nullptr;
    // The action is looked up by its text, so renaming the menu item makes the ASSERT below fail.
    for (QAction *a : w.NewMenu->actions())
        if (a->text() == "Check Receipt/Disbursement")
            quick = a;
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(quick->isEnabled());
    testsupport::whenModal<TfmPaymentEdit>([&](TfmPaymentEdit *d) {
        EXPECT_EQ(d->Heading->text(), "FA-1 - Baker Ann");
        d->EditCheckNo->setText("QUICK");
        d->OkBtn->click();
    });
    quick->trigger();
    // FileType 2 shows that the quick add took the kind of the selected annuity.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCRD WHERE CheckNo = 'QUICK' AND FileType = 2 AND ClientID = 7"), 1);

    // Queued before the view opens, since the delete inside it asks at once.
    messages.answerNext(ui::MsgButton::Yes);
    testsupport::whenModal<TfmPaymentsView>([&](TfmPaymentsView *v) {
        v->DeleteBtn->click();
        v->CloseBtn->click();
    });
    w.CRDBtn->click();
    // The annuity had two records, ANN-1 and the quick one; one delete leaves one, whichever of
    // them was current.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PCRD WHERE FileType = 2"), 1);
}

} // namespace
