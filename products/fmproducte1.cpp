/*
 * Builds and runs a window that lists one person's products under a list of clients, with commands
 * to create, find, open, delete, move, print and track them. ClientID and DependentID name the
 * person shown. When the LCLIENT cursor moves, ShowListedPerson copies its ids into them, refills
 * the relations and rebuilds the rows in DMproduct, which MTproduct presents to the grid. Every
 * change of current row ends in productRowChanged, which refreshes the status panels and
 * DetailText, the text the balloon shows. The tables are looked up by key, so the primary index
 * must be back in force after any search that switches it. The constructor builds the widgets
 * first, then opens the tables, then restores the saved layout.
 */
#include "products/fmproducte1.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "products/core/detailtext.h"
#include "products/core/productlistbuilder.h"
#include "clients/fmclientlookup.h"
#include "products/core/productcommands.h"
#include "products/detailballoon.h"
#include "products/fmannuityedit.h"
#include "products/fmassetsedit.h"
#include "products/fmdepositmove.h"
#include "products/fmproductfind.h"
#include "products/fmpolicyedit.h"
#include "products/fmproducttracking.h"
#include "products/producteditor.h"
#include "products/fmstock.h"
#include "products/fmvannuityedit.h"
#include "products/productlistreport.h"
#include "shell/core/appcontext.h"

// The most recently constructed window, or null. The constructor sets it and the destructor clears
// it.
TfmProductE1 *fmProductE1 = nullptr;
// Empty until some code assigns it, so GotoClientBtnClick tests it before the call; calling an
// empty std::function throws.
std::function<void(int clientId, int dependentId)> TfmProductE1::GoToClient;

using products::ProductKind;
using products::ProductOrder;
using products::ProductRow;

namespace {

// Index in force on the product tables for lookups by client, dependent and sequence number.
// LCLIENT uses it just for the moment of a findKey.
const QString PrimaryKey = QStringLiteral("idxPrimaryKey");
// Keeps the client list in name order and lets searchChanged look for the nearest name.
const QString BySearchName = QStringLiteral("BySearchName");

// The bar of ten buttons along the top: each a tenth of the bar's width (rounded) and as high as
// the bar, laid out again whenever the bar is resized.
class ButtonBarPanel : public QWidget
{
public:
    using QWidget::QWidget;
    // Place in this list is place on the bar: entry 0 is leftmost. The buttons are children of the
    // bar, which therefore deletes them.
    QList<QPushButton *> buttons;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Adding 0.5 before the cut to int rounds to the nearest pixel. A width of 904 gives 90,
        // so ten buttons cover 900 and 4 pixels stay bare; 906 gives 91, and the tenth button ends
        // 4 pixels past the edge.
        const int w = int(width() / 10.0 + 0.5);
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setGeometry(i * w, 0, w, height());
    }
};

// Ties a caption in the sort menu to the order it selects.
struct SortItem
{
    const char *caption;
    ProductOrder order;
};
// SortItems[i] is the menu action for entry i here, so both arrays must keep the same length and
// sequence. Entry 2 is the one checked before any saved order is read.
const SortItem SortItemsTable[5] = {
    {"By Input Order", ProductOrder::InputOrder},
    {"By ID", ProductOrder::ByID},
    {"By Type (default)", ProductOrder::ByTyp},
    {"By Account Number", ProductOrder::ByNumber},
    {"By Company", ProductOrder::ByCompany},
};

// The product grid's "Type" cell: bold italic, in its kind's colour on silver.
class TypeCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call comes first because it takes font and colours from the model and could
        // replace the font; bold and italic set before it might be lost.
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
        option->font.setItalic(true);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TfmProductE1::TfmProductE1(AppContext &ctx, QWidget *parent)
    : QWidget(parent),
      DBpolicy(ctx.dbPELK, QStringLiteral("POLICY")),
      DBannuity(ctx.dbPELK, QStringLiteral("ANNUITY")),
      DBstock(ctx.dbPELK, QStringLiteral("STOCK")),
      DBvann(ctx.dbPELK, QStringLiteral("VANN")),
      DBvlife(ctx.dbPELK, QStringLiteral("VLIFE")),
      DBoasset(ctx.dbPELK, QStringLiteral("OASSETS")),
      DBagentapp(ctx.dbPELK, QStringLiteral("AGENTAPP")),
      DBlclient(ctx.dbPELK, QStringLiteral("LCLIENT")),
      m_ctx(ctx)
{
    // A later window takes the pointer over from an earlier one.
    fmProductE1 = this;
    setObjectName(QStringLiteral("fmProductE1"));
    setWindowTitle(QString::fromLatin1(Caption));
    PrintSettings = products::ProductListPrintOptions();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    buildButtonBar();
    layout->addWidget(ButtonBar);

    MainSplitter = new QSplitter(Qt::Vertical, this);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    buildMiddle();
    buildProductGrid();
    layout->addWidget(MainSplitter, 1);

    // The storage object has to exist before restoreLooks, which reads every saved setting through
    // it.
    m_storage = ui::attachPlacement(this, QString::fromLatin1(StorageSection));
    // Gives ClientList its model and columns, so it must run before restoreLooks puts the saved
    // header state back onto them.
    openTables();
    restoreLooks();
    m_storage->activate();
    // Enforces a minimum opening size and leaves larger ones alone: 1200 by 500 becomes 1200 by
    // 600.
    resize(std::max(width(), 900), std::max(height(), 600));
}

TfmProductE1::~TfmProductE1()
{
    // Another window may have taken the pointer since; clearing it without this test would lose
    // that live window.
    if (fmProductE1 == this)
        fmProductE1 = nullptr;
}

void TfmProductE1::buildButtonBar()
{
    auto *bar = new ButtonBarPanel(this);
    ButtonBar = bar;
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    // Makes a button and appends it to the bar's list, so the order of the calls below is the
    // order on screen. A null hint leaves the button without a tooltip.
    auto button = [&](const char *caption, const char *hint) {
        auto *b = new QPushButton(QString::fromLatin1(caption), bar);
        if (hint)
            b->setToolTip(QString::fromLatin1(hint));
        // Clicking a button leaves the keyboard focus where it was, for example in the grid or the
        // search box.
        b->setFocusPolicy(Qt::NoFocus);
        bar->buttons << b;
        return b;
    };
    NewBtn = button("&New", "Create A New Product");
    FindBtn = button("&Find", "Find by Policy #/Account #");
    OpenBtn = button("&Open", "Edit/View Selected Product");
    DeleteBtn = button("&Delete", "Delete Selected Product");
    MoveBtn = button("&Move", "Move Product To Different Client");
    ReportBtn = button("&Print", "Print Product List");
    TrackBtn = button("&Track", "Product Tracking");
    CRDBtn = button("Chec&ks", "Checks Receipts/Disbursements");
    HelpBtn = button("&Help", nullptr);
    CloseBtn = button("&Close", nullptr);
    connect(CRDBtn, &QPushButton::clicked, this, &TfmProductE1::CRDBtnClick);
    NewMenu = new QMenu(this);
    // The numbers are cast straight to ProductKind when an item is chosen, so they must stay equal
    // to the values of that enum.
    const struct
    {
        const char *caption;
        int kind;
    } kinds[] = {{"&Policy", 1},      {"&Fixed Annuity", 2},   {"&Variable Annuity", 4},  {"Variable &Life", 5},
                 {"&Stock/Fund", 3},  {"&Asset/Liability", 10}, {"Agen&t Appointment", 11}};
    for (const auto &k : kinds) {
        QAction *a = NewMenu->addAction(QString::fromLatin1(k.caption));
        a->setData(k.kind);
        // The kind is captured by value: the array and the loop variable are gone by the time the
        // user picks an item.
        connect(a, &QAction::triggered, this, [this, kind = k.kind] { NewProduct(ProductKind(kind)); });
    }
    QAction *receipt = NewMenu->addAction(QStringLiteral("Check Receipt/Disbursement"));
    connect(receipt, &QAction::triggered, this, &TfmProductE1::NewReceiptClick);
    // A button with a menu opens it when pressed, so New and Find need no clicked handler of their
    // own.
    NewBtn->setMenu(NewMenu);
    FindMenu = new QMenu(this);
    connect(FindMenu->addAction(QStringLiteral("By &Name")), &QAction::triggered, this, &TfmProductE1::FindByNameClick);
    connect(FindMenu->addAction(QStringLiteral("By &Account Number")), &QAction::triggered, this,
            &TfmProductE1::FindByAccountNumberClick);
    FindBtn->setMenu(FindMenu);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmProductE1::DeleteBtnClick);
    connect(MoveBtn, &QPushButton::clicked, this, &TfmProductE1::MoveBtnClick);
    // The bar has no layout and so no height of its own; it takes one button's preferred height
    // plus 8. Widths come from resizeEvent.
    ButtonBar->setFixedHeight(NewBtn->sizeHint().height() + 8);

    connect(OpenBtn, &QPushButton::clicked, this, &TfmProductE1::OpenCurrentProduct);
    connect(ReportBtn, &QPushButton::clicked, this, &TfmProductE1::ReportBtnClick);
    connect(TrackBtn, &QPushButton::clicked, this, &TfmProductE1::TrackBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    // Goes through closeEvent, so the layout is stored and the tables are closed just as with the
    // title bar's close button.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

void TfmProductE1::buildMiddle()
{
    MiddleSplitter = new QSplitter(Qt::Horizontal, MainSplitter);
    MiddleSplitter->setObjectName(QStringLiteral("MiddleSplitter"));

    auto *persons = new QWidget(MiddleSplitter);
    auto *personsLayout = new QVBoxLayout(persons);
    personsLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    EditSearch = new QLineEdit(persons);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setToolTip(QStringLiteral("Search, Last First..."));
    EditSearch->setPlaceholderText(QStringLiteral("Search, Last First..."));
    GotoClientBtn = new QToolButton(persons);
    GotoClientBtn->setText(QStringLiteral("Go To Client"));
    GotoClientBtn->setToolTip(QStringLiteral("Go To Client"));
    connect(GotoClientBtn, &QToolButton::clicked, this, &TfmProductE1::GotoClientBtnClick);
    searchRow->addWidget(EditSearch, 1);
    searchRow->addWidget(GotoClientBtn);
    personsLayout->addLayout(searchRow);
    ClientList = new QTableView(persons);
    ClientList->setObjectName(QStringLiteral("ClientList"));
    ClientList->setToolTip(QStringLiteral("Double click to view client screen"));
    ClientList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ClientList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ClientList->setSelectionMode(QAbstractItemView::SingleSelection);
    ClientList->verticalHeader()->hide();
    // Row height follows the window font: a font 16 pixels high gives rows of 22.
    ClientList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    personsLayout->addWidget(ClientList, 1);

    auto *relations = new QWidget(MiddleSplitter);
    auto *relationsLayout = new QVBoxLayout(relations);
    relationsLayout->setContentsMargins(0, 0, 0, 0);
    RelationsLabel = new QLabel(QStringLiteral("Relations"), relations);
    DependentList = new QListWidget(relations);
    DependentList->setObjectName(QStringLiteral("DependentList"));
    // Items are placed by their text, not in the order they are added, so a row number says
    // nothing about which person it is. The ids therefore travel with each item.
    DependentList->setSortingEnabled(true);
    relationsLayout->addWidget(RelationsLabel);
    relationsLayout->addWidget(DependentList, 1);
    // Extra width is shared three to one between the client list and the relations until a saved
    // splitter state replaces this.
    MiddleSplitter->setStretchFactor(0, 3);
    MiddleSplitter->setStretchFactor(1, 1);

    // Fires on each change of the text, so the client list follows the typing without an Enter
    // key.
    connect(EditSearch, &QLineEdit::textChanged, this, &TfmProductE1::searchChanged);
    connect(DependentList, &QListWidget::itemDoubleClicked, this, &TfmProductE1::relationChosen);
}

void TfmProductE1::buildProductGrid()
{
    auto *bottom = new QWidget(MainSplitter);
    auto *layout = new QVBoxLayout(bottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    StatusBar = new QWidget(bottom);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto *statusLayout = new QHBoxLayout(StatusBar);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    const struct
    {
        const char *title;
        int width;
    } panels[3] = {{"ID", 100}, {"SSN", 140}, {"Name", 300}};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i]->setToolTip(QString::fromLatin1(panels[i].title));
        StatusPanels[i]->setMinimumWidth(panels[i].width);
        // The name panel takes all the spare width; ID and SSN get no share of it.
        statusLayout->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    layout->addWidget(StatusBar);

    SortMenu = new QMenu(this);
    // An action group is exclusive by default, so checking one order unchecks the others.
    auto *group = new QActionGroup(this);
    for (int i = 0; i < 5; ++i) {
        QAction *a = SortMenu->addAction(QString::fromLatin1(SortItemsTable[i].caption));
        a->setCheckable(true);
        // Each item names its index in its hint (the input order has none).
        a->setToolTip(products::productOrderName(SortItemsTable[i].order));
        a->setStatusTip(products::productOrderName(SortItemsTable[i].order));
        group->addAction(a);
        SortItems[i] = a;
        // triggered comes from the user's choice and not from setChecked, so setProductOrder can
        // update the check marks without calling itself again.
        connect(a, &QAction::triggered, this, [this, i] { setProductOrder(SortItemsTable[i].order); });
    }
    // A starting mark only; restoreLooks moves it to the stored order.
    SortItems[2]->setChecked(true);
    SortMenu->setToolTipsVisible(true);
    StatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The sort menu has no button; it opens with a right click on the status bar, at the mouse
    // position.
    connect(StatusBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { SortMenu->popup(StatusBar->mapToGlobal(at)); });

    ProductGrid = new QTableView(bottom);
    ProductGrid->setObjectName(QStringLiteral("ProductGrid"));
    ProductGrid->setToolTip(QStringLiteral("Click And Hold For More Info"));
    ProductGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ProductGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProductGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ProductGrid->verticalHeader()->hide();
    ProductGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The model keeps a pointer to DMproduct, so whoever changes the rows or their order must call
    // MTproduct->reset() afterwards, or the view goes on using outdated indexes.
    MTproduct = new products::ProductListModel(&DMproduct, this);
    ProductGrid->setModel(MTproduct);
    ProductGrid->setItemDelegateForColumn(products::ProductListModel::colType, new TypeCellDelegate(ProductGrid));
    // Mouse events arrive at the viewport while the resize is watched on the grid itself, so
    // eventFilter has to be installed on both.
    ProductGrid->viewport()->installEventFilter(this);
    ProductGrid->installEventFilter(this);
    layout->addWidget(ProductGrid, 1);

    Balloon = new products::DetailBalloon(this);

    // setModel created this selection model, so the connection has to follow it. The signal
    // reports a change of row only, not a move within the row, and a model reset does not raise
    // it; setCurrentPosition makes up for both cases.
    connect(ProductGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { productRowChanged(); });
    connect(ProductGrid, &QTableView::doubleClicked, this, [this] { OpenCurrentProduct(); });
    MainSplitter->setStretchFactor(0, 1);
    MainSplitter->setStretchFactor(1, 1);
}

void TfmProductE1::openTables()
{
    // One try block covers all eight tables: the first failure shows a message and leaves the
    // remaining ones closed. That is why other methods ask isActive before using a table.
    try {
        for (db::Table *t : {&DBpolicy, &DBannuity, &DBstock, &DBvann, &DBvlife, &DBoasset, &DBagentapp}) {
            t->setIndexName(PrimaryKey);
            t->open();
        }
        // This window only moves about in LCLIENT and reads from it.
        DBlclient.setReadOnly(true);
        DBlclient.setIndexName(BySearchName);
        DBlclient.open();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // Created even when opening failed, so ClientList still gets its model and headings.
    m_clientModel = new db::DataSetModel(&DBlclient, this);
    m_clientModel->setColumns({{LCLIENT::SearchName, QStringLiteral("Client Name")},
                               {LCLIENT::Home, QStringLiteral("Home")},
                               {LCLIENT::Office, QStringLiteral("Office")},
                               {LCLIENT::Fax, QStringLiteral("Fax")},
                               {LCLIENT::Cellular, QStringLiteral("Cellular")},
                               {LCLIENT::Email, QStringLiteral("Email")},
                               {LCLIENT::DOB, QStringLiteral("DOB")},
                               {LCLIENT::AgentName, QStringLiteral("Agent Name")}});
    connect(m_clientModel, &db::DataSetModel::errorOccurred, this, &TfmProductE1::showError);
    m_clientModel->attachView(ClientList);
    // The person under the cursor is the current one, however the cursor got there.
    connect(&DBlclient, &db::DataSet::scrolled, this, [this] {
        // While m_loading is set, a method is switching indexes and moving the cursor itself, and
        // it fills the lists once when done. Without the test the lists would be rebuilt for the
        // steps in between.
        if (!m_loading)
            ShowListedPerson();
    });
    // A click reloads the person even when the row was already current and the cursor has nowhere
    // to move.
    connect(ClientList, &QTableView::clicked, this, [this] { ShowListedPerson(); });
    connect(ClientList, &QTableView::doubleClicked, this, &TfmProductE1::GotoClientBtnClick);
}

void TfmProductE1::restoreLooks()
{
    ProductLooks = ui::attachGridLooks(ProductGrid, m_storage);
    // The title font is also the status bar's.
    ProductLooks->addTitleWidget(StatusBar);
    // Both commands are added to the grid's own looks menu instead of a separate one.
    SetFixedColumns = ProductLooks->menu()->addAction(QStringLiteral("&Set Fixed Columns"), this,
                                                      &TfmProductE1::SetFixedColumnsClick);
    MoveDeposits1 = ProductLooks->menu()->addAction(QStringLiteral("&Move Deposits"), this,
                                                    &TfmProductE1::MoveDepositsClick);
    // Only a stock or fund has deposits to move.
    connect(ProductLooks->menu(), &QMenu::aboutToShow, this, [this] {
        // Decided afresh each time the menu opens, since the current row may have changed. An
        // empty list hides the command too.
        const ProductRow *row = currentProduct();
        MoveDeposits1->setVisible(row && row->kind() == ProductKind::Stock);
    });
    ClientLooks = ui::attachGridLooks(ClientList, m_storage);
    ClientLooks->ChangeFont->setText(QStringLiteral("Change &Font "));
    RelationLooks = ui::attachGridLooks(DependentList, m_storage);
    RelationLooks->ChangeFont->setText(QStringLiteral("Change &Font "));
    RelationLooks->addTitleWidget(RelationsLabel);

    // Header states are binary, so they are kept as base64 text. An empty value means nothing was
    // stored, and the header keeps its present columns.
    auto restoreHeader = [this](QTableView *grid, const QString &key) {
        const QByteArray state = QByteArray::fromBase64(m_storage->readString(key).toLatin1());
        if (!state.isEmpty())
            grid->horizontalHeader()->restoreState(state);
    };
    restoreHeader(ProductGrid, QStringLiteral("ProductGrid.Columns"));
    restoreHeader(ClientList, QStringLiteral("ClientList.Columns"));
    // The object name doubles as the storage key, here and in storeLooks; renaming a splitter
    // drops its saved position.
    for (QSplitter *s : {MainSplitter, MiddleSplitter}) {
        const QByteArray state = QByteArray::fromBase64(m_storage->readString(s->objectName()).toLatin1());
        if (!state.isEmpty())
            s->restoreState(state);
    }
    // With nothing stored, the name of the by-type order serves as the default and is turned back
    // into the order the same way.
    const ProductOrder order = products::productOrderFromName(
        m_storage->readString(QStringLiteral("ProductIndex"), products::productOrderName(ProductOrder::ByTyp)));
    for (int i = 0; i < 5; ++i)
        SortItems[i]->setChecked(SortItemsTable[i].order == order);
    // Only records the order. showEvent later runs setProductOrder for the checked item, which
    // also resets the model and selects a row.
    DMproduct.setOrder(order);
    const int fixed = m_storage->readInteger(QStringLiteral("FixedColumns"), 0);
    // Only 1 to 4 is accepted from storage; 0 or a stray value such as 9 leaves no column fixed.
    if (fixed > 0 && fixed <= 4)
        setFixedColumns(fixed);
}

// Writes the same keys that restoreLooks reads; the two must change together.
void TfmProductE1::storeLooks()
{
    m_storage->writeString(QStringLiteral("ProductGrid.Columns"),
                           QString::fromLatin1(ProductGrid->horizontalHeader()->saveState().toBase64()));
    m_storage->writeString(QStringLiteral("ClientList.Columns"),
                           QString::fromLatin1(ClientList->horizontalHeader()->saveState().toBase64()));
    for (QSplitter *s : {MainSplitter, MiddleSplitter})
        m_storage->writeString(s->objectName(), QString::fromLatin1(s->saveState().toBase64()));
    // The order is stored by name, so the stored value does not depend on the numbering of the
    // enum.
    m_storage->writeString(QStringLiteral("ProductIndex"), products::productOrderName(DMproduct.order()));
    m_storage->writeInteger(QStringLiteral("FixedColumns"), m_fixedColumns);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TfmProductE1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event also comes when a minimised window is restored. The flag keeps the sorting,
    // sizing and focus to the first one, so the user's place is not disturbed.
    if (m_shown)
        return;
    m_shown = true;
    // Applies the restored order in full. setProductOrder checks the same item again, so the loop
    // makes one call and no more.
    for (int i = 0; i < 5; ++i)
        if (SortItems[i]->isChecked())
            setProductOrder(SortItemsTable[i].order);
    // Until the user sized them, the columns fit what the first person's list holds.
    if (m_storage->readString(QStringLiteral("ProductGrid.Columns")).isEmpty())
        ProductGrid->resizeColumnsToContents();
    // Typing can start at once, and each letter moves the client list.
    EditSearch->setFocus();
}

void TfmProductE1::closeEvent(QCloseEvent *event)
{
    // Stored first, while the views and DMproduct still hold their layout and order.
    storeLooks();
    Balloon->hide();
    QWidget::closeEvent(event);
    // A refused close leaves the window in use, so its tables must stay open and its rows must
    // stay listed.
    if (!event->isAccepted())
        return;
    for (db::Table *t : {&DBpolicy, &DBannuity, &DBstock, &DBvann, &DBvlife, &DBoasset, &DBagentapp, &DBlclient})
        t->close();
    // Rows go first and the model is reset after, so the grid drops its indexes to rows that no
    // longer exist.
    DMproduct.clear();
    MTproduct->reset();
}

void TfmProductE1::showError(const QString &text)
{
    // A member rather than a direct call, so that the client model's errorOccurred signal can be
    // connected to it and the message belongs to this window.
    ui::showError(text, this);
}

// ---------------------------------------------------------------------------------------------
// The person

void TfmProductE1::LoadProducts()
{
    if (!DBlclient.isActive())
        return;
    // Read now and applied again at the end, after the list has been rebuilt.
    const ProductOrder order = DMproduct.order();
    // Keeps the scrolled handler quiet while the cursor and index are moved below.
    m_loading = true;
    try {
        // findKey matches its values against the index in force, and an id pair only fits the
        // primary key.
        DBlclient.setIndexName(PrimaryKey);
        if (ClientID != 0) {
            // A person not in LCLIENT leaves the list where it was; its products still show.
            DBlclient.findKey({ClientID, DependentID});
        } else {
            // ClientID 0 means nobody has been chosen yet: the first record in key order becomes
            // the person. If the table is empty both ids stay as they were.
            DBlclient.first();
            if (!DBlclient.eof()) {
                ClientID = DBlclient.field(LCLIENT::ClientID).asInteger();
                DependentID = DBlclient.field(LCLIENT::DependentID).asInteger();
            }
        }
        // Back to name order, which the visible list and searchChanged depend on.
        DBlclient.setIndexName(BySearchName);
    } catch (const db::Error &e) {
        // The flag must be lowered on this way out too, or later cursor moves would be ignored.
        m_loading = false;
        showError(e.message());
        return;
    }
    m_loading = false;
    // From here the order matters: the product rows must exist before positionByTag can choose
    // among them, and setProductOrder then keeps whichever row was chosen.
    FillPersonList();
    RebuildProductList();
    positionByTag();
    setProductOrder(order);
}

void TfmProductE1::positionByTag()
{
    ProductKind kind;
    // Tag holds a kind code. Zero, a negative or an unknown code means no product was asked for,
    // and the row already selected stays.
    if (Tag <= 0 || !products::productKindOf(Tag, &kind))
        return;
    // Looks for the product with this kind and SequenceNo, or the one nearest to it. A negative
    // answer leaves the selection alone.
    const int position = DMproduct.findNearest({ClientID, DependentID, kind, SequenceNo});
    if (position >= 0)
        setCurrentPosition(position);
}

void TfmProductE1::ShowListedPerson()
{
    if (!DBlclient.isActive() || DBlclient.isEmpty())
        return;
    // The cursor's record is the source here, the reverse of LoadProducts, where the ids move the
    // cursor. They must be set before the two fills below, which both read them.
    ClientID = DBlclient.field(LCLIENT::ClientID).asInteger();
    DependentID = DBlclient.field(LCLIENT::DependentID).asInteger();
    FillPersonList();
    RebuildProductList();
    positionByTag();
}

void TfmProductE1::FillPersonList()
{
    ui::WaitCursor hourglass;
    DependentList->clear();
    try {
        // The whole list is fetched before the first item is added, so a failed query shows a
        // message and leaves the list empty, without the previous person's relations.
        for (const products::RelatedPerson &p : products::RelatedPersons(m_ctx.dbPELK, ClientID, DependentID)) {
            auto *item = new QListWidgetItem(p.text);
            // relationChosen reads the ids back from these two roles; they must match there.
            item->setData(Qt::UserRole, p.ClientID);
            item->setData(Qt::UserRole + 1, p.DependentID);
            DependentList->addItem(item);
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // No relation starts out selected, so MoveBtnClick reads row -1 unless the user picked one.
    DependentList->setCurrentRow(-1);
    DependentList->clearSelection();
}

void TfmProductE1::relationChosen(QListWidgetItem *item)
{
    if (!item)
        return;
    // Copied out first, because FillPersonList clears the list and deletes this item.
    const int clientId = item->data(Qt::UserRole).toInt();
    const int dependentId = item->data(Qt::UserRole + 1).toInt();
    m_loading = true;
    try {
        DBlclient.setIndexName(PrimaryKey);
        // Unlike LoadProducts, a person who is not in LCLIENT is not shown: the ids and both lists
        // stay as they are.
        const bool found = DBlclient.findKey({clientId, dependentId});
        DBlclient.setIndexName(BySearchName);
        // Lowered once the index is back in name order, before the lists are filled by hand.
        m_loading = false;
        if (found) {
            ClientID = clientId;
            DependentID = dependentId;
            FillPersonList();
            RebuildProductList();
            ClientList->setFocus();
        }
    } catch (const db::Error &e) {
        m_loading = false;
        showError(e.message());
    }
}

void TfmProductE1::searchChanged(const QString &text)
{
    // Clearing the box does not jump to the top of the list; the person found last stays current.
    if (!DBlclient.isActive() || text.isEmpty())
        return;
    try {
        // Runs in the name index. Typing "Sm" makes two searches, for "S" and then "Sm", and each
        // move of the cursor loads that person through the scrolled signal.
        DBlclient.findNearest({text});
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// ---------------------------------------------------------------------------------------------
// The product list

void TfmProductE1::RebuildProductList()
{
    ui::WaitCursor hourglass;
    // Declared outside the try block so that a failed build passes on an empty list. The grid then
    // shows nothing instead of another person's products.
    std::vector<ProductRow> rows;
    try {
        rows = products::BuildProductList(m_ctx.dbPELK, ClientID, DependentID);
    } catch (const db::Error &e) {
        showError(e.message());
    }
    showProducts(std::move(rows));
}

void TfmProductE1::showProducts(std::vector<ProductRow> rows)
{
    // Repainting is held back until rows, model and selection agree again, so no half-changed
    // state is drawn.
    ProductGrid->setUpdatesEnabled(false);
    DMproduct.setRows(std::move(rows));
    MTproduct->reset();
    // The reset has dropped the current row, so the first product is selected, or none when the
    // list is empty.
    setCurrentPosition(DMproduct.isEmpty() ? -1 : 0);
    ProductGrid->setUpdatesEnabled(true);
    ShowPersonStatus();
}

int TfmProductE1::currentPosition() const
{
    const QModelIndex current = ProductGrid->currentIndex();
    // The grid's index can be out of date between a change of DMproduct and the model's reset. Row
    // 7 in a list cut to 3 products gives -1 instead of a position past the end.
    return current.isValid() && current.row() < DMproduct.size() ? current.row() : -1;
}

// The pointer refers into DMproduct and holds only until the rows are replaced or reordered.
// Callers that do either must copy what they need first.
const ProductRow *TfmProductE1::currentProduct() const
{
    const int position = currentPosition();
    return position < 0 ? nullptr : &DMproduct.at(position);
}

void TfmProductE1::setCurrentPosition(int position)
{
    if (position < 0 || position >= DMproduct.size()) {
        ProductGrid->setCurrentIndex(QModelIndex());
        // If nothing was current before, the grid raises no signal, so the detail text and panels
        // are cleared by this direct call.
        productRowChanged();
        return;
    }
    // Keeps the column the user was in. Without a current cell the column is -1, which becomes 0.
    const int column = std::max(0, ProductGrid->currentIndex().column());
    const QModelIndex index = MTproduct->index(position, column);
    // Setting the same index raises no signal, though the row behind it may be new, so the refresh
    // is called directly. Because the column is kept, a different index means a different row, and
    // currentRowChanged does the work.
    if (index == ProductGrid->currentIndex())
        productRowChanged();
    else
        ProductGrid->setCurrentIndex(index);
    ProductGrid->scrollTo(index);
}

void TfmProductE1::setProductOrder(ProductOrder order)
{
    const ProductRow *current = currentProduct();
    // The key is copied because the row pointer no longer stands for the same product once
    // setOrder has rearranged the list.
    const std::optional<products::ProductKey> key =
        current ? std::optional<products::ProductKey>(current->key()) : std::nullopt;
    DMproduct.setOrder(order);
    // Marks the menu item for callers other than the menu, such as LoadProducts.
    for (int i = 0; i < 5; ++i)
        SortItems[i]->setChecked(SortItemsTable[i].order == order);
    MTproduct->reset();
    // Finds the same product at its new place: one that stood in row 4 by type and comes first by
    // company ends up selected in row 0. Sequence and kind are enough, as the list holds one
    // person's products. With no product current, the first row is taken.
    setCurrentPosition(key ? DMproduct.find(key->Seq, key->kind) : (DMproduct.isEmpty() ? -1 : 0));
}

void TfmProductE1::productRowChanged()
{
    // Called even without a row, because the ID panel contains the product's sequence number.
    ShowPersonStatus();
    const ProductRow *row = currentProduct();
    if (!row) {
        DetailText.clear();
        return;
    }
    // The product's own row, looked up in its table (whose cursor then stands on it).
    try {
        db::Table &table = productTable(row->kind());
        // A closed table or a missing record is no error here: the text is then built from the
        // list row alone.
        if (table.isActive() && table.findKey({row->ID, row->Dep, row->Seq})) {
            const QVariantMap fields = products::ProductFields(table);
            DetailText = products::DetailText(*row, &fields);
        } else {
            DetailText = products::DetailText(*row, nullptr);
        }
    } catch (const db::Error &e) {
        // No message is shown, since this runs at every change of row; the shorter text stands in.
        DetailText = products::DetailText(*row, nullptr);
    }
}

void TfmProductE1::ShowPersonStatus()
{
    const ProductRow *row = currentProduct();
    QString ssn, taxId, name;
    // Start from the window's own ids. The LCLIENT record overrides them when there is one, and
    // after a failed read the panels show whatever was obtained before it.
    int clientId = ClientID, dependentId = DependentID;
    try {
        if (DBlclient.isActive() && !DBlclient.isEmpty()) {
            clientId = DBlclient.field(LCLIENT::ClientID).asInteger();
            dependentId = DBlclient.field(LCLIENT::DependentID).asInteger();
            ssn = DBlclient.field(LCLIENT::SSN).asString();
            taxId = DBlclient.field(LCLIENT::TaxId).asString();
            name = DBlclient.field(LCLIENT::SearchName).asString();
        }
    } catch (const db::Error &) {
    }
    // Sequence 0 is passed when no product is selected.
    StatusPanels[0]->setText(products::PersonStatusId(clientId, dependentId, row ? row->Seq : 0));
    StatusPanels[1]->setText(products::PersonStatusSsn(ssn, taxId));
    StatusPanels[2]->setText(name);
}

void TfmProductE1::SelectProduct(int seq, ProductKind kind)
{
    const int position = DMproduct.find(seq, kind);
    // An unknown product changes neither SequenceNo nor the selection.
    if (position < 0)
        return;
    SequenceNo = seq;
    setCurrentPosition(position);
}

db::Table &TfmProductE1::productTable(ProductKind kind)
{
    // EditProduct makes the matching choice of editor; a new kind has to be added in both places.
    switch (kind) {
    case ProductKind::Policy:
        return DBpolicy;
    case ProductKind::Annuity:
        return DBannuity;
    case ProductKind::Stock:
        return DBstock;
    case ProductKind::VariableAnnuity:
        return DBvann;
    case ProductKind::VariableLife:
        return DBvlife;
    case ProductKind::OtherAssets:
        return DBoasset;
    case ProductKind::AgentAppointment:
        return DBagentapp;
    }
    // A reference must be returned whatever happens, so a kind not named above ends at the policy
    // table.
    return DBpolicy;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TfmProductE1::OpenCurrentProduct()
{
    const ProductRow *row = currentProduct();
    if (!row)
        return;
    // Copied because the editor is given this window and may cause the list to be rebuilt, which
    // would leave the row pointer dangling.
    const ProductKind kind = row->kind();
    const int seq = row->Seq;
    try {
        db::Table &table = productTable(kind);
        // Confirms that the record still exists and places the table's cursor on it before the
        // editor opens.
        if (table.findKey({row->ID, row->Dep, seq})) {
            SequenceNo = seq;
            EditProduct(kind, EditModeOpen);
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // Selects by the member, not by the local copy, so a SequenceNo changed during the edit is
    // followed. If the list has no such product the selection stays.
    SelectProduct(SequenceNo, kind);
}

void TfmProductE1::ReportBtnClick()
{
    products::ProductListHeading heading;
    // The heading is taken from the status panels, so the printed person is exactly the one on
    // screen.
    heading.idText = StatusPanels[0]->text();
    heading.ssnText = StatusPanels[1]->text();
    heading.searchName = StatusPanels[2]->text();
    heading.date = os::today();
    const int position = currentPosition();
    // Kept in a member because lastReport hands out its document. A new print replaces the job and
    // its document.
    m_lastPrint = std::make_unique<report::PrintJob>(PrintSettings);
    if (!m_lastPrint->options().parent)
        m_lastPrint->options().parent = this;
    // The lambda captures the local heading by reference, so run has to call it before this method
    // returns.
    m_lastPrint->run([&](report::Report &r) { products::PrintProductList(r, DMproduct, heading); });
    // The grid stands where it stood.
    if (position >= 0)
        setCurrentPosition(position);
}

void TfmProductE1::TrackBtnClick()
{
    const ProductRow *row = currentProduct();
    if (!row) {
        ui::showError(QStringLiteral("Empty Product List"), this);
        return;
    }
    // Without an open, filled client table the tracking window gets an empty name and still opens.
    const QString searchName = DBlclient.isActive() && !DBlclient.isEmpty() ? DBlclient.field(LCLIENT::SearchName).asString()
                                                                           : QString();
    TfmProductTracking tracking(m_ctx, {row->ID, row->Dep, row->Seq, row->Typ, {}}, searchName, row->Number, this);
    tracking.exec();
}

// Both callers first place the kind's table on the record to edit. Returns false, with nothing
// run, for a kind that has no editor.
bool TfmProductE1::EditProduct(ProductKind kind, int mode)
{
    std::unique_ptr<TProductEditor> editor;
    if (kind == ProductKind::Policy)
        editor = std::make_unique<TfmPolicyEdit>(m_ctx, this);
    else if (kind == ProductKind::Annuity)
        editor = std::make_unique<TfmAnnuityEdit>(m_ctx, this);
    else if (kind == ProductKind::OtherAssets)
        editor = std::make_unique<TfmAssetsEdit>(m_ctx, this);
    else if (kind == ProductKind::AgentAppointment)
        editor = std::make_unique<TfmAgentAppEdit>(m_ctx, this);
    else if (kind == ProductKind::Stock)
        editor = std::make_unique<TfmStock>(m_ctx, this);
    else if (kind == ProductKind::VariableAnnuity || kind == ProductKind::VariableLife)
        editor = std::make_unique<TfmVAnnuityEdit>(m_ctx, kind, this);
    if (!editor)
        return false;
    // The editor lives until this method returns, so nothing may keep a pointer to it beyond the
    // call.
    RunProductEditor(*this, *editor, kind, mode);
    return true;
}

void TfmProductE1::NewProduct(ProductKind kind)
{
    // A product needs an owner, and ClientID 0 means no person has been loaded.
    if (!DBlclient.isActive() || ClientID == 0)
        return;
    try {
        // The record is written first and edited afterwards, so the editor works on an existing
        // row for a new product just as for an old one.
        const int seq = products::AddProductRow(m_ctx.dbPELK, kind, ClientID, DependentID, os::today());
        db::Table &table = productTable(kind);
        // The row was added through the database and not through this table object, so the table
        // is refreshed before the lookup by the new sequence number.
        table.refresh();
        if (!table.findKey({ClientID, DependentID, seq}))
            return;
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    EditProduct(kind, EditModeNew);
}

void TfmProductE1::DeleteBtnClick()
{
    if (!ui::askYesNo(QStringLiteral("Delete Selected, Are You Sure?"), this))
        return;
    const ProductRow *row = currentProduct();
    if (!row) {
        ui::showError(QStringLiteral("Empty Product List"), this);
        return;
    }
    try {
        products::DeleteProduct(m_ctx.dbPELK, row->key());
        // The row pointer is still good here, because the list is not rebuilt until below.
        productTable(row->kind()).refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // Runs after a failure too, so the grid shows what the tables now hold. The first remaining
    // product becomes current.
    RebuildProductList();
}

void TfmProductE1::MoveBtnClick()
{
    const ProductRow *row = currentProduct();
    if (!row) {
        ui::showError(QStringLiteral("Empty Product List"), this);
        return;
    }
    // Taken before the dialog and the reload, so the move does not depend on a pointer into the
    // list.
    const products::ProductKey key = row->key();
    // LoadProducts refills the relations and clears their selection, so the row is remembered here
    // and put back at the end.
    const int relation = DependentList->currentRow();
    TfmClientLookup lookup(m_ctx, this);
    if (lookup.exec() != QDialog::Accepted)
        return;
    // Both ids must match to count as the same person; another dependent of the same client is a
    // valid target.
    if (lookup.ClientID == key.ClientID && lookup.DependentID == key.DependentID) {
        ui::showInformation(QStringLiteral("Same Target Client Selected"), this);
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Are You Sure?"), this))
        return;
    try {
        ui::WaitCursor hourglass;
        products::MoveProduct(m_ctx.dbPELK, key, lookup.ClientID, lookup.DependentID);
        productTable(key.kind).refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // ClientID was not changed, so the window stays with the former owner, whose list no longer
    // holds a product that was moved. After an error it reloads as well.
    LoadProducts();
    // The refilled list may be shorter than before, so the row is checked against the new count.
    if (relation >= 0 && relation < DependentList->count())
        DependentList->setCurrentRow(relation);
}

void TfmProductE1::FindByNameClick()
{
    TfmClientLookup lookup(m_ctx, this);
    if (lookup.exec() != QDialog::Accepted)
        return;
    ClientID = lookup.ClientID;
    DependentID = lookup.DependentID;
    // Drops an earlier request for a particular product, so positionByTag does nothing and the new
    // person's list starts at its first row.
    Tag = 0;
    LoadProducts();
}

void TfmProductE1::FindByAccountNumberClick()
{
    // Agent appointments take no part in the search by number.
    const std::array<db::Table *, 6> tables = {&DBpolicy, &DBannuity, &DBstock, &DBvann, &DBvlife, &DBoasset};
    int kind = 0;
    bool taken = false;
    {
        try {
            // The search needs the tables in account number order. They are shared with the grid's
            // lookups, so the primary index is put back below whatever the user chose.
            for (db::Table *t : tables)
                t->setIndexName(QStringLiteral("ByNumber"));
        } catch (const db::Error &e) {
            showError(e.message());
        }
        // Destroyed at the end of this block, before the indexes are switched under the tables it
        // uses.
        TfmProductFind find(m_ctx, tables, this);
        taken = find.exec() == QDialog::Accepted;
        if (taken) {
            ClientID = find.ClientID;
            DependentID = find.DependentID;
            SequenceNo = find.SequenceNo;
            kind = TfmProductFind::kindOfCategory(find.CategoryList->currentIndex());
        }
    }
    try {
        // Must come before LoadProducts: selecting a row looks the product up by client, dependent
        // and sequence, which fits only the primary key. Runs after a cancelled search too.
        for (db::Table *t : tables)
            t->setIndexName(PrimaryKey);
    } catch (const db::Error &e) {
        showError(e.message());
    }
    Tag = 0;
    LoadProducts();
    ProductKind found;
    // After a cancelled search kind is still 0 and SequenceNo may be an old value, so taken is
    // tested first.
    if (taken && SequenceNo > 0 && products::productKindOf(kind, &found))
        SelectProduct(SequenceNo, found);
}

void TfmProductE1::GotoClientBtnClick()
{
    if (!GoToClient || !DBlclient.isActive() || DBlclient.isEmpty())
        return;
    // Sends the person under the list's cursor, which can differ from ClientID when LoadProducts
    // did not find that person in LCLIENT.
    GoToClient(DBlclient.field(LCLIENT::ClientID).asInteger(), DBlclient.field(LCLIENT::DependentID).asInteger());
}

void TfmProductE1::MoveDepositsClick()
{
    const ProductRow *row = currentProduct();
    // Checked here as well as in the menu, so the command depends on the row at the time of the
    // call and not on what the menu last showed.
    if (!row || row->kind() != ProductKind::Stock)
        return;
    TfmDepositMove dialog(m_ctx, this);
    // The source is handed over field by field and must be complete before exec starts the dialog.
    dialog.Kind = row->Typ;
    dialog.SourceClientID = row->ID;
    dialog.SourceDependentID = row->Dep;
    dialog.SourceSequenceNo = row->Seq;
    dialog.exec();
}

const report::Document *TfmProductE1::lastReport() const
{
    // Null until the first print. The document belongs to the job, so the pointer ends with the
    // next print or with the window.
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The balloon and the fixed columns

bool TfmProductE1::eventFilter(QObject *watched, QEvent *event)
{
    // Picks the view that was pressed: the grid, or the overlay with the fixed columns once it
    // exists. Null means the event concerns neither viewport.
    QTableView *pressed = watched == ProductGrid->viewport()            ? ProductGrid
                          : m_frozen && watched == m_frozen->viewport() ? m_frozen.data()
                                                                        : nullptr;
    if (pressed) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The grid's own hint would cover the balloon.
            ProductGrid->setToolTip(QString());
            if (mouse->button() == Qt::LeftButton) {
                // The press moves the cursor first; the balloon shows the row pressed on.
                const QModelIndex index = pressed->indexAt(mouse->position().toPoint());
                // Selecting the row updates DetailText before the balloon reads it. A press below
                // the last row keeps the current product and shows that one.
                if (index.isValid())
                    setCurrentPosition(index.row());
                if (currentProduct())
                    Balloon->showText(DetailText, mouse->globalPosition().toPoint());
                // The press ends here and the view does not handle it; the selection has already
                // been made above.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Any button's release ends the balloon and gives the grid back the hint that the
            // press took away.
            Balloon->hide();
            ProductGrid->setToolTip(QStringLiteral("Click And Hold For More Info"));
        }
    }
    // The overlay is not in a layout, so its height has to be worked out again whenever the grid
    // changes size.
    if (watched == ProductGrid && event->type() == QEvent::Resize && m_frozen)
        setFixedColumns(m_fixedColumns);
    return QWidget::eventFilter(watched, event);
}

void TfmProductE1::SetFixedColumnsClick()
{
    QString value = QString::number(m_fixedColumns);
    if (!ui::inputQuery(QStringLiteral("Set Fixed Columns"), QStringLiteral("Enter 0-4:"), value, this))
        return;
    bool ok = false;
    // Spaces around the number are accepted, so " 3 " gives 3, while an empty entry or "2.5" fails
    // and leaves the setting unchanged.
    const int count = value.trimmed().toInt(&ok);
    if (!ok) {
        ui::showError(QStringLiteral("Invalid Input, changes not saved."), this);
        return;
    }
    if (count < 0 || count > 4) {
        ui::showError(QStringLiteral("Value out of range."), this);
        return;
    }
    setFixedColumns(count);
}

void TfmProductE1::setFixedColumns(int count)
{
    // Remembered for storeLooks and for the calls that only lay the overlay out again after a
    // resize.
    m_fixedColumns = count;
    // Zero hides the overlay and keeps it for later use, so the connections below are made only
    // once.
    if (count <= 0) {
        if (m_frozen)
            m_frozen->hide();
        return;
    }
    if (!m_frozen) {
        // A second view of the same rows over the grid's left edge, showing the fixed columns
        // while the grid scrolls sideways under it.
        m_frozen = new QTableView(ProductGrid);
        m_frozen->setObjectName(QStringLiteral("FixedColumns"));
        m_frozen->setModel(MTproduct);
        // Sharing the selection model keeps the same row highlighted in both views. It requires
        // both to use the same model, which is why setModel comes first.
        m_frozen->setSelectionModel(ProductGrid->selectionModel());
        m_frozen->setItemDelegateForColumn(products::ProductListModel::colType, new TypeCellDelegate(m_frozen));
        // The keyboard stays with the grid, even after a click on a fixed column.
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_frozen->verticalHeader()->hide();
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setFrameShape(QFrame::NoFrame);
        // Lets a press on a fixed column select the row and show the balloon as it does on the
        // grid.
        m_frozen->viewport()->installEventFilter(this);
        // The two scroll bars drive each other. This does not loop, because setValue with the
        // value already held raises no signal.
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, ProductGrid->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(ProductGrid->verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // Widening a column in the grid lays the overlay out again. Only the overlay's widths are
        // set there, so the signal does not come back.
        connect(ProductGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this] { setFixedColumns(m_fixedColumns); });
        connect(m_frozen, &QTableView::doubleClicked, this, [this] { OpenCurrentProduct(); });
    }
    // Copied on each call, so the overlay takes up the grid's present font and colours. Row and
    // header heights must agree as well, or the rows would not line up.
    m_frozen->setFont(ProductGrid->font());
    m_frozen->setPalette(ProductGrid->palette());
    m_frozen->horizontalHeader()->setFont(ProductGrid->horizontalHeader()->font());
    m_frozen->verticalHeader()->setDefaultSectionSize(ProductGrid->verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setFixedHeight(ProductGrid->horizontalHeader()->height());
    int width = 0;
    for (int c = 0; c < products::ProductListModel::ColumnCount; ++c) {
        // The overlay shows the first columns and hides the rest. With a count of 2 and grid
        // columns 40 and 90 wide, it shows columns 0 and 1 and is 130 pixels wide.
        m_frozen->setColumnHidden(c, c >= count);
        if (c < count) {
            m_frozen->setColumnWidth(c, ProductGrid->columnWidth(c));
            width += ProductGrid->columnWidth(c);
        }
    }
    const int frame = ProductGrid->frameWidth();
    // Placed just inside the grid's frame, over the header and the rows but not over the
    // horizontal scroll bar at the bottom.
    m_frozen->setGeometry(frame, frame, width, ProductGrid->viewport()->height() + ProductGrid->horizontalHeader()->height());
    // A new overlay starts at the top, so it is brought to the grid's scroll position here; the
    // connections only pass on later changes.
    m_frozen->verticalScrollBar()->setValue(ProductGrid->verticalScrollBar()->value());
    m_frozen->show();
    // Keeps it above the grid's viewport, which would otherwise cover it.
    m_frozen->raise();
}
