#pragma once

// How the program reaches the Product Control Center: the main window's "P&roducts Control
// Center" item and tool button, the client screen's products command and the tracking list's
// "Product" and the receipts window's double-click; the main window's "Product &Tracking", the
// tracking list across clients, "Check &Receipts/Disbursements", the receipts window, and
// "&Commissions/Premiums", the premium payments of policies; the "&Global Updates" of rates,
// prices, distributions, unit values and investment classes. One of the program's command wirings
// (shell/program.h).

class TfmMain;

// The product to show: a person, and optionally one of the person's products (tag > 0: its
// ProductKind, with its SequenceNo).
struct ProductCenterRequest
{
    int clientId = 0;
    int dependentId = 0;
    int sequenceNo = 0;
    int tag = 0;
    bool openProduct = false; // open the product's editor too
};

// Opens the Control Center on the request, or, when it is open already, loads the request into it
// and brings it to the front. A logged-in user above the product screens' level is refused.
void ShowProductControlCenter(TfmMain &main, const ProductCenterRequest &request);

void WireProducts(TfmMain &main);
