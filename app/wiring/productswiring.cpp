#include "app/wiring/productswiring.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QTabWidget>
#include <QMdiSubWindow>

#include "clients/fmclient.h"
#include "platform/db/errors.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "products/fmbrokerlist.h"
#include "products/fmcomagentedit.h"
#include "products/fmcompanyedit.h"
#include "products/fmcusipedit.h"
#include "products/fmglobalupdate.h"
#include "products/fmglobalupdatecfq.h"
#include "products/fmiclassupdate.h"
#include "products/fmproductcrd.h"
#include "products/fmpolicyupdate.h"
#include "products/fmproducte1.h"
#include "products/fmproducttrackingglobal.h"
#include "shell/fmmain.h"
#include "shell/schema/codedvalues.h"

namespace {

void load(TfmProductE1 &window, const ProductCenterRequest &request)
{
    window.ClientID = request.clientId;
    window.DependentID = request.dependentId;
    window.SequenceNo = request.sequenceNo;
    window.Tag = request.tag;
    window.LoadProducts();
    if (request.openProduct)
        window.OpenCurrentProduct();
}

} // namespace

void ShowProductControlCenter(TfmMain &main, const ProductCenterRequest &request)
{
    if (!main.LoginUser.isEmpty() && main.LoginLevel > schema::UserLevelProductScreensMax) {
        ui::showError(QStringLiteral("Insufficient Rights to view this information"), &main);
        return;
    }
    if (fmProductE1) {
        load(*fmProductE1, request);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(fmProductE1->parentWidget())) {
            if (sub->isMinimized())
                sub->showNormal();
            main.MdiArea->setActiveSubWindow(sub);
        }
        fmProductE1->raise();
        return;
    }
    TfmProductE1 *window = nullptr;
    {
        ui::WaitCursor hourglass;
        window = new TfmProductE1(main);
        load(*window, request);
    }
    main.ShowToolWindow(window, main.Products1);
}

void WireProducts(TfmMain &main)
{
    // The main window's item and button: the first person of the book.
    main.setToolWindowCommand(main.Products1, [&main](int) {
        auto *window = new TfmProductE1(main);
        window->LoadProducts();
        return window;
    });
    main.setCommand(main.CUSIPEditor1, [&main](int) {
        TfmCusipEdit window(main, &main);
        window.exec();
    });
    // The agent menu's reference lists: the broker-dealer record and the agents as dialogs, the
    // companies as a tool window.
    main.setCommand(main.Brokers1, [&main](int) {
        TfmBrokerList window(main, &main);
        window.exec();
    });
    main.setCommand(main.AgentsEdit1, [&main](int) {
        TfmComAgentEdit window(main, &main);
        window.exec();
    });
    main.setToolWindowCommand(main.Companies1, [&main](int) -> QWidget * { return new TfmCompanyEdit(main); });
    // "Product &Tracking": the tracking items of every client.
    main.setToolWindowCommand(main.ProductTracking1,
                              [&main](int) -> QWidget * { return new TfmProductTrackingGlobal(main); });
    // "&Commissions/Premiums": premium payments of every client's policies.
    main.setCommand(main.CommissionPremium1, [&main](int) {
        TfmPolicyUpdate window(main, &main);
        window.exec();
    });
    // "&Global Updates": a rate, a price or a distribution (by the item's Tag), the unit values of
    // one fund, and the investment class of a company's products.
    main.setCommand(main.InterestRates1, [&main](int tag) {
        TfmGlobalUpdate window(main, &main);
        window.Tag = tag;
        window.exec();
    });
    main.setCommand(main.GlobalUpdateByCusip, [&main](int) {
        TfmGlobalUpdateCFQ window(main, &main);
        window.exec();
    });
    main.setCommand(main.InvestmentClasses1, [&main](int) {
        TfmIClassUpdate window(main, &main);
        window.exec();
    });
    // "Check &Receipts/Disbursements": the receipts of the products of one kind across clients.
    main.setToolWindowCommand(main.CheckReceipts1, [&main](int) -> QWidget * { return new TfmProductCRD(main); });
    TfmProductTrackingGlobal::ShowProduct = [&main](int clientId, int dependentId, int sequenceNo, int kind) {
        ShowProductControlCenter(main, {clientId, dependentId, sequenceNo, kind});
    };
    TfmProductCRD::ShowProduct = TfmProductTrackingGlobal::ShowProduct;
    TfmClient::ShowProducts = [&main](int clientId, int dependentId) {
        ShowProductControlCenter(main, {clientId, dependentId});
    };
    TfmClient::ShowProduct = [&main](int clientId, int dependentId, int sequenceNo, int productKind, bool openEditor) {
        ShowProductControlCenter(main, {clientId, dependentId, sequenceNo, productKind, openEditor});
    };
    // "Go To Client": the client screen, opened through the main window when it is not open, on
    // the person (a dependent on the screen's dependents tab).
    TfmProductE1::GoToClient = [&main](int clientId, int dependentId) {
        if (!fmClient)
            main.ClientsEditClick();
        QCoreApplication::processEvents();
        if (!fmClient)
            return;
        try {
            fmClient->LocateClient(clientId);
            if (dependentId > 0) {
                fmClient->Notebook->setCurrentIndex(TfmClient::pgDependents);
                fmClient->DBdepend.findKey({clientId, dependentId});
            } else {
                fmClient->Notebook->setCurrentIndex(TfmClient::pgGeneral);
            }
        } catch (const db::Error &e) {
            ui::showError(e.message(), fmClient);
        }
        if (auto *sub = qobject_cast<QMdiSubWindow *>(fmClient->parentWidget()))
            main.MdiArea->setActiveSubWindow(sub);
        fmClient->raise();
        QCoreApplication::processEvents();
    };
    QObject::connect(&main, &QObject::destroyed, [] {
        TfmClient::ShowProducts = {};
        TfmClient::ShowProduct = {};
        TfmProductE1::GoToClient = {};
        TfmProductTrackingGlobal::ShowProduct = {};
        TfmProductCRD::ShowProduct = {};
    });
}
