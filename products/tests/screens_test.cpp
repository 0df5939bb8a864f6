// Pictures of the receipt and premium windows for a person to look at (written only when
// PELK_SHOTS names a folder).

#include <QApplication>

#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "products/fmpaymentedit.h"
#include "products/fmpaymentsview.h"
#include "products/fmproductcrd.h"
#include "products/fmproducte1.h"
#include "products/fmpolicyupdate.h"
#include "products/fmpolicyupdateedit.h"
#include "products/tests/productdata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/screenshot.h"

namespace {

using testsupport::shoot;

// None of these tests asserts anything: they open real windows over the fixture's data and hand
// each one to shoot for a person to judge.
class ProductScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so without the
        // folder no window is opened.
        if (qEnvironmentVariable("PELK_SHOTS").isEmpty())
            GTEST_SKIP() << "PELK_SHOTS not set";
        producttest::addFixturePerson(data);
        data.addRow("MAILLIST", {{"Name", "Mail"}});
        // The receipt carries client, dependent 0, sequence 1 and number P-1, matching the policy
        // that ReceiptsView selects by sequence 1.
        data.addRow("PCRD", {{"ClientID", producttest::FixtureClient}, {"DependentID", 0}, {"SequenceNo", 1},
                             {"FileType", 1}, {"DateRecv", QDate(2026, 1, 10)},
                             {"DateEntered", QDateTime(QDate(2026, 3, 1), QTime(9, 0))}, {"CheckNo", "10442"},
                             {"Amount", 1250.5}, {"CommissionAmt", 62.5}, {"SentTo", "Northwind Life"},
                             {"DateSent", QDate(2026, 1, 12)}, {"SendMethod", "Mail"}, {"Number", "P-1"}});
    }

    // Declared before data, so the fixed time is in place before the database is built and
    // outlasts it.
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    producttest::ProductData data;
};

TEST_F(ProductScreens, ReceiptsView)
{
    auto *center = new TfmProductE1(data.ctx());
    center->ClientID = producttest::FixtureClient;
    center->LoadProducts();
    center->SelectProduct(1, schema::ProductKind::Policy);
    center->show();
    // A modal window holds up the click that opens it, so its handler must be registered
    // beforehand. The edit dialog's handler is nested for the same reason.
    testsupport::whenModal<TfmPaymentsView>([&](TfmPaymentsView *v) {
        shoot(*v, "receipts-view");
        testsupport::whenModal<TfmPaymentEdit>([&](TfmPaymentEdit *d) {
            shoot(*d, "receipt-edit");
            d->CancelBtn->click();
        });
        // Returns once the inner handler has cancelled the edit dialog. Only then is the view
        // closed, which lets the CRDBtn click below return.
        v->EditBtn->click();
        v->CloseBtn->click();
    });
    center->CRDBtn->click();
    delete center;
}

TEST_F(ProductScreens, ReceiptsAcrossClients)
{
    // A second client with a policy of another number and company, so the window has more than one
    // client's products to draw on.
    data.addPerson(31, 0, QStringLiteral("Cole Cy"));
    data.addProduct("POLICY", 31, 0, 1, {{"Number", "A-77"}, {"Company", "Zenith"}, {"ProductType", "Term"}});
    auto *w = new TfmProductCRD(data.ctx());
    w->resize(900, 520);
    w->show();
    // Lets the pending show and layout events run before the window is worked and pictured.
    QApplication::processEvents();
    w->CategoryList->setCurrentIndex(0);
    w->EditNumber->setText("P");
    shoot(*w, "receipts-across-clients");
    delete w;
}

TEST_F(ProductScreens, PremiumUpdate)
{
    data.addRow("PPAY", {{"Number", "P-1"}, {"DateRecv", QDate(2026, 2, 1)},
                         {"DateEntered", QDateTime(QDate(2026, 2, 2), QTime(14, 5))}, {"Amount", 125.5},
                         {"ClientID", producttest::FixtureClient}, {"DependentID", 0}, {"SequenceNo", 1}});
    TfmPolicyUpdate w(data.ctx());
    w.ShowDeposits->setChecked(true);
    w.EditNumber->setText("P");
    testsupport::whenModal<TfmPolicyUpdateEdit>([&](TfmPolicyUpdateEdit *d) {
        shoot(*d, "premium-update-edit");
        d->CancelBtn->click();
    });
    // Two handlers now wait, told apart by window type. This one runs inside exec, and its OkBtn
    // click brings up the edit dialog that the earlier handler pictures and cancels.
    testsupport::whenModal<TfmPolicyUpdate>([&](TfmPolicyUpdate *u) {
        shoot(*u, "premium-update");
        u->OkBtn->click();
        u->CloseBtn->click();
    });
    w.exec();
}

} // namespace
