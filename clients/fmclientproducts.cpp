// The client screen's products panel: the products of the client, or of the dependent chosen on
// the Dependents tab, one kind at a time, and the jump into the Product Control Center at the
// chosen product.

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/fmclient.h"
#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/schema/codedvalues.h"

namespace {

// A grid column: the field it reads and the heading shown. RefreshProducts puts the field name in
// place of a missing title.
struct ProductColumn
{
    const char *field;
    const char *title; // nullptr: the column's name
};

// One kind of product: its button, table, order, ProductKind and the columns the grid shows.
struct ProductPanelKindDef
{
    const char *button;
    const char *table;
    // Pasted into the ORDER BY as it stands, so it may name several columns separated by commas,
    // as Stock does.
    const char *order;
    schema::ProductKind kind;
    QList<ProductColumn> columns;
};

// Looks up a kind by its button number, which counts from 1. The table is static, so the returned
// reference stays good after the call.
const ProductPanelKindDef &panelKind(int kind)
{
    static const ProductPanelKindDef kinds[] = {
        {"Policy", "POLICY", "Number", schema::ProductKind::Policy,
         {{"Number", nullptr}, {"Company", nullptr}, {"PlanName", "Plan Name"}, {"ProductType", "Product Type"},
          {"Beneficiary", nullptr}, {"Owner", nullptr}, {"ModalPremium", "M Premium"}, {"AnnualPremium", "A Premium"},
          {"CurrentValue", "Current Value"}, {"AsOf", "As of"}, {"AgentName", "Agent"}, {"AddlSum", "Addl.Sum"},
          {"LumpSum", "Lump Sum"}, {"Mode", nullptr}, {"Cancelled", nullptr}, {"AppDate", "App.Date"},
          {"ReqDate", "Req.Date"}, {"IssueDate", "Issue Date"}, {"FaceAmount", "Face Amount"},
          {"MonthlyBenefit", "Monthly Benefit"}, {"Deductible", nullptr}, {"Smoker", nullptr}, {"Commission", nullptr},
          {"Status", nullptr}, {"SVAsOf", "SV As of"}}},
        {"Annuity", "ANNUITY", "Number", schema::ProductKind::Annuity,
         {{"Number", nullptr}, {"TxDate", "Tx Date"}, {"Company", nullptr}, {"ProductType", "Product Type"},
          {"MaturityDate", "Maturity Date"}, {"CurrentValue", "Current Value"}, {"AsOf", "As of"}, {"Owner", nullptr},
          {"Bene", "Beneficiary"}, {"Xdate", "X Date"}, {"IRA", nullptr}, {"Other", nullptr},
          {"InitialRate", "Initial Rate"}, {"CurrentRate", "Current Rate"}, {"GuaranteedRate", "Guaranteed Rate"},
          {"IClass", "Inv. Class"}, {"IRAType", "IRA Type"}, {"Status", nullptr}, {"AgentName", "Agent"}}},
        {"Stock", "STOCK", "Company, Number, TxDate", schema::ProductKind::Stock,
         {{"Number", nullptr}, {"Owner", nullptr}, {"Bene", "Beneficiary"}, {"Company", nullptr}, {"TxDate", "Tx Date"},
          {"Xdate", "X date"}, {"IRA", nullptr}, {"Other", nullptr}, {"ProductType", "Product Type"},
          {"CurrentValue", "Current Value"}, {"AsOf", "As of"}, {"InitialPrice", "Initial Price"},
          {"CurrentPrice", "Current Price"}, {"DealerFee", "Dealer Fee"}, {"AdvisoryFee", "Advisory Fee"},
          {"ModalDepositFlag", "Modal Deposit"}, {"ModalAmount", "Modal Amount"}, {"Mode", nullptr},
          {"AnnualAmount", "Annual Amount"}, {"SurrenderValue", "Surrender Value"}, {"SVAsOf", "SV As of"},
          {"AgentName", "Agent"}, {"IsVyk", "Fund Data"}, {"IRAType", "IRA Type"}, {"IClass", "Inv. Class"},
          {"CUSIP", nullptr}, {"FundCode", "Fund Code"}, {"CPAsOf", "Price As of"}, {"Status", nullptr},
          {"CostBasis", "Cost Basis"}, {"QSymbol", "Quote Symbol"}, {"IRAQStatus", "IRA Q Status"}}},
        {"Variable Annuity", "VANN", "Number", schema::ProductKind::VariableAnnuity,
         {{"Number", nullptr}, {"Company", nullptr}, {"ProductType", "Product Type"}, {"IRAType", "IRA Type"},
          {"Status", nullptr}, {"Annuitant", nullptr}, {"Owner", nullptr}, {"Bene", "Beneficiary"},
          {"CoAnnuitant", "Co-Annuitant"}, {"CoOwner", "Co-Owner"}, {"AcctOpen", "Acct Open"},
          {"CommenceDate", "Commence Date"}, {"XDate", "X Date"}, {"ModalAmount", "Modal Amount"}, {"Mode", nullptr},
          {"AnnualAmount", "Annual Amount"}, {"PctWithdrawal", "Pct Withdrawal"}, {"PmtOption", "Pmt Option"},
          {"IsVyk", "Fund Data"}, {"AgentName", "Agent"}, {"CurrentSV", "Current SV"}, {"SVAsOf", "SV As of"},
          {"FundObj", "Fund Obj"}, {"IRAQStatus", "IRA QStatus"}}},
        {"Variable Life", "VLIFE", "Number", schema::ProductKind::VariableLife,
         {{"Number", nullptr}, {"Company", nullptr}, {"ProductType", "Product Type"}, {"Owner", nullptr},
          {"CoOwner", "Co-Owner"}, {"Bene1", "Beneficiary 1"}, {"Bene2", "Beneficiary 2"}, {"IssueDate", "Issue Date"},
          {"IssueAge", "Issue Age"}, {"CommenceDate", "Commence Date"}, {"XDate", "X Date"},
          {"ModalAmount", "Modal Amount"}, {"Mode", nullptr}, {"AnnualAmount", "Annual Amount"}, {"AgentName", "Agent"},
          {"AddlSum", "Addl Sum"}, {"LumpSum", "Lump Sum"}, {"CurrentSV", "Current SV"}, {"SVAsOf", "SV  As of"},
          {"LoansOut", "Loans Out"}, {"RemLoanValue", "Rem Loan Value"}, {"DeathBenefit", "Death Benefit"},
          {"IncOrLevel", "Inc or Level"}, {"CurrentDB", "Current DB"}, {"Ten35xc", "1035 Exchange"},
          {"Rating", nullptr}, {"Smoker", nullptr}, {"Status", nullptr}}},
        {"Other Assets", "OASSETS", "Number", schema::ProductKind::OtherAssets,
         {{"Number", nullptr}, {"DateAcquired", "Date Acquired"}, {"AssetType", "Asset Type"}, {"Ownership", nullptr},
          {"CurrentValue", "Current Value"}, {"AsOf", "As of"}, {"MaturityDate", "Maturity Date"}, {"Mode", nullptr},
          {"ModalAmount", "Modal Amount"}, {"AnnualAmount", "Ann. Amount"}, {"AmountOwed", "Amt Owed"},
          {"TermLength", "Term"}, {"BankName", "Bank"}, {"InterestRate", "Int Rate"}, {"Bene1", "Beneficiary 1"},
          {"Bene2", "Beneficiary 2"}, {"Address", nullptr}, {"City", nullptr}, {"State", nullptr},
          {"ZipCode", "Zip Code"}, {"Plus4", "+4"}, {"CommPropState", "Comm Prop State"}, {"Status", nullptr}}},
    };
    // Clamps the number to the table before turning it into an index: 3 gives index 2, Stock; 0
    // gives index 0, Policy; 9 is cut to 6 and gives index 5, Other Assets.
    return kinds[qBound(1, kind, int(std::size(kinds))) - 1];
}

// Must equal the number of entries in panelKind's table. A smaller number leaves the last kinds
// without a button; a larger one repeats Other Assets, because panelKind clamps.
constexpr int ProductKindButtons = 6;

} // namespace

// Builds the panel once, inside ProductsSplitter, which must exist by then. It fills nothing: the
// query is first opened by RefreshProducts, once the panel is visible.
void TfmClient::buildProductsPanel()
{
    ProductsPanel = new QWidget(ProductsSplitter);
    ProductsPanel->setObjectName(QStringLiteral("ProductsPanel"));
    auto *layout = new QVBoxLayout(ProductsPanel);
    layout->setContentsMargins(0, 2, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    // Runs from 1 to 7: 1 to 6 make the checkable kind buttons, and 7 makes the Open button at the
    // end of the row.
    for (int kind = 1; kind <= ProductKindButtons + 1; ++kind) {
        auto *b = new QPushButton(kind <= ProductKindButtons ? QString::fromLatin1(panelKind(kind).button)
                                                             : QStringLiteral("Open"),
                                  ProductsPanel);
        b->setAutoDefault(false);
        // Each takes a seventh of the panel's width.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(b, 1);
        if (kind <= ProductKindButtons) {
            b->setProperty("Tag", kind);
            b->setCheckable(true);
            // The kind is captured by value, since the loop variable is gone when the click comes.
            // The click has already toggled the button; RefreshProducts then sets the checks from
            // ProductPanelKind, so a second click on the kind shown leaves it pressed.
            connect(b, &QPushButton::clicked, this, [this, kind] {
                ProductPanelKind = kind;
                RefreshProducts();
            });
            ProductKindBtns << b;
        } else {
            ProductOpenBtn = b;
            connect(b, &QPushButton::clicked, this, &TfmClient::ProductOpenClick);
        }
    }
    layout->addLayout(buttons);
    ProductGrid = new QTableView(ProductsPanel);
    ProductGrid->setObjectName(QStringLiteral("ProductGrid"));
    ProductGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProductGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ProductGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProductGrid->verticalHeader()->hide();
    ProductGrid->installEventFilter(this);
    layout->addWidget(ProductGrid, 1);
    // The model is not put on the grid here; RefreshProducts attaches it after the first query has
    // opened and the columns are known.
    ProductModel = new db::DataSetModel(&ProductQuery, this);
    connect(ProductModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { showError(m); });
    connect(ProductGrid, &QTableView::doubleClicked, this, [this] { ProductOpen(); });
    ProductsPanel->hide();
}

// Toggles the panel and goes back to Policy each time. The visibility has to change before
// RefreshProducts is called, because that method returns at once for a hidden panel; hiding
// therefore runs no query.
void TfmClient::ShowProductsClick()
{
    ProductsPanel->setVisible(!ProductsPanel->isVisible());
    ShowProductsSBtn->setChecked(ProductsPanel->isVisible());
    ProductPanelKind = 1;
    RefreshProducts();
}

// The key whose products are shown. DependentID 0 stands for the client itself: client 120 gives
// {120, 0}, and with its dependent 3 current on the Dependents tab {120, 3}. A dependent row in
// edit also falls back to the client.
PersonKey TfmClient::productPerson()
{
    PersonKey person{DBclient.field(CLIENT::ClientID).asInteger(), 0};
    // On the Dependents tab the dependent chosen there, or the client while there is none.
    if (Notebook->currentIndex() == pgDependents && DBdepend.isActive() && !DBdepend.isEditing() && !DBdepend.isEmpty())
        person.DependentID = DBdepend.field(DEPEND::DependentID).asInteger();
    return person;
}

// Shows the products of the current person for ProductPanelKind: it saves the old column layout,
// reopens the query on the kind's table, then sets the new columns and their saved layout. Callers
// may call it at any time, as it returns when the panel is hidden or no client is open.
void TfmClient::RefreshProducts()
{
    if (!ProductsPanel || !ProductsPanel->isVisible() || !clientOpen())
        return;
    const ProductPanelKindDef &kind = panelKind(ProductPanelKind);
    // Buttons count from 0 and kinds from 1, so kind 3 checks the button at index 2 and clears the
    // others.
    for (int i = 0; i < ProductKindBtns.size(); ++i)
        ProductKindBtns[i]->setChecked(i + 1 == ProductPanelKind);
    try {
        // Stands for nobody. It stays in place while the client row is being edited or there is
        // none, so the query still opens and the grid still gets the kind's columns.
        PersonKey person{-1, -1};
        if (!DBclient.isEditing() && !DBclient.isEmpty())
            person = productPerson();
        // The columns of the kind shown before are not this kind's: the grid lets go of them
        // while the query is closed.
        storeProductColumns();
        ProductQuery.close();
        // The layout must have been stored before this: with the columns gone, storeProductColumns
        // counts 0 and saves nothing.
        ProductModel->setColumns({});
        // Table and order come from the fixed table above and go in as text, while the person's
        // key is bound as parameters. Kind 3 reads FROM STOCK and ends in ORDER BY Company,
        // Number, TxDate.
        ProductQuery.setSql(QStringLiteral("SELECT * FROM %1 WHERE ClientID = :ClientID AND DependentID = :DependentID "
                                           "ORDER BY %2")
                                .arg(QLatin1String(kind.table), QLatin1String(kind.order)));
        ProductQuery.setParams({{QStringLiteral("ClientID"), person.ClientID},
                                {QStringLiteral("DependentID"), person.DependentID}});
        ProductQuery.open();
        QList<db::DataSetModel::Column> columns;
        for (const ProductColumn &c : kind.columns)
            columns.append({QString::fromLatin1(c.field),
                            c.title ? QString::fromLatin1(c.title) : QString::fromLatin1(c.field)});
        ProductModel->setColumns(columns);
        // True on the first successful refresh only; after that the grid keeps the model and just
        // its columns change.
        if (ProductGrid->model() != ProductModel)
            ProductModel->attachView(ProductGrid);
        // Set only after the new columns are in place and before the restore, which builds its key
        // from it. If the query fails to open, the old kind stays here with no columns, and the
        // next store is skipped.
        ProductColumnsKind = ProductPanelKind;
        restoreProductColumns();
        ProductQuery.first();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // Also reached after an error. A query left closed counts as empty, so Open is then disabled.
    ProductOpenBtn->setEnabled(!productGridEmpty());
}

namespace {

// Each kind shows its own columns: the layout is kept per kind and per number of columns, so that
// a layout never lands on columns it was not made for.
QString productColumnsKey(int kind, int columns)
{
    // Policy with its 25 columns gives ProductGrid.Columns.1.25. Adding a column to a kind changes
    // the key, so the old layout is simply no longer found.
    return QStringLiteral("ProductGrid.Columns.%1.%2").arg(kind).arg(columns);
}

} // namespace

// Saves the header under ProductColumnsKind, the kind whose columns are in the grid, and not under
// ProductPanelKind, which a button click has already moved on. Going from Policy to Stock thus
// saves under 1, not 3.
void TfmClient::storeProductColumns()
{
    const int columns = ProductModel ? ProductModel->columnCount() : 0;
    if (!m_storage || ProductColumnsKind <= 0 || columns == 0)
        return;
    // The header state is binary, so it is kept as base64 text in a string entry.
    m_storage->writeString(productColumnsKey(ProductColumnsKind, columns),
                           QString::fromLatin1(ProductGrid->horizontalHeader()->saveState().toBase64()));
}

// Expects the new columns and ProductColumnsKind to be set already, as both are part of the key.
void TfmClient::restoreProductColumns()
{
    const int columns = ProductModel->columnCount();
    if (!m_storage || columns == 0)
        return;
    const QByteArray state =
        QByteArray::fromBase64(m_storage->readString(productColumnsKey(ProductColumnsKind, columns)).toLatin1());
    // Nothing stored yet for this kind and column count: the header stays as it is.
    if (!state.isEmpty())
        ProductGrid->horizontalHeader()->restoreState(state);
}

// Asking the query can throw. An error counts as empty, so callers neither enable Open nor read a
// row that is not there.
bool TfmClient::productGridEmpty()
{
    try {
        return !ProductQuery.isActive() || ProductQuery.isEmpty();
    } catch (const db::Error &) {
        return true;
    }
}

void TfmClient::ProductOpenClick()
{
    // From now on a double-click opens the product's editor too, until the window closes.
    OpenProductOnSelect = true;
    // The flag is set before this call because ProductOpen passes it on to ShowProduct.
    ProductOpen();
}

// Reports the refusal itself, so callers just return on false. A higher level means fewer rights:
// UserLevelProductScreensMax still passes and the next number up does not. With no login name the
// level is not compared.
bool TfmClient::productScreensAllowed()
{
    if (!m_ctx.LoginUser.isEmpty() && m_ctx.LoginLevel > schema::UserLevelProductScreensMax) {
        showError(QStringLiteral("Insufficient Rights to view this information"));
        return false;
    }
    return true;
}

// Common end of the Open button and the double-click. The rights are checked first, so a user
// without them gets the message even when the grid is empty.
void TfmClient::ProductOpen()
{
    if (!productScreensAllowed())
        return;
    // ShowProduct is a hook that may be unset; opening then does nothing.
    if (productGridEmpty() || !ShowProduct)
        return;
    const ProductPanelKindDef &kind = panelKind(ProductPanelKind);
    // The key is read from the current product row, not from productPerson. The panel's own number
    // is translated through the table to the schema's ProductKind, so the buttons can be reordered
    // without changing what is passed on.
    ShowProduct(ProductQuery.field(QStringLiteral("ClientID")).asInteger(),
                ProductQuery.field(QStringLiteral("DependentID")).asInteger(),
                ProductQuery.field(QStringLiteral("SequenceNo")).asInteger(), int(kind.kind), OpenProductOnSelect);
}
