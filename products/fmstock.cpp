/*
 * Edits one stock or fund holding together with its transactions. The constructor prepares the
 * tables, the transaction page and the foot; bindMaster then builds the field panels on the
 * holding's row and adds the pages, and showEvent settles what depends on EditMode. Transactions
 * are stored as soon as their dialog is accepted, and the share total is worked out anew from the
 * database. Price, value and dates derived from them go into the holding's row through values and
 * setValues. At the end accept checks the holding's key and hands over to the base class.
 */
#include "products/fmstock.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/containergrid.h"
#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/wp/memobinding.h"
#include "products/core/cusiplist.h"
#include "products/core/productcommands.h"
#include "products/core/productformat.h"
#include "products/fmbalancehistory.h"
#include "products/fmcommlist.h"
#include "products/fmcusipedit.h"
#include "products/fmdistributionedit.h"
#include "products/fmproducte1.h"
#include "products/fmsdepositedit.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmlookupeditfrombtn.h"

using products::ProductKind;

namespace {

// A null field gives an empty cell, so that a missing figure can be told from a stored zero.
QString pictureText(const char *picture, const QVariant &value)
{
    return value.isNull() ? QString() : products::FormatNumber(QString::fromLatin1(picture), value.toDouble());
}

// The transaction grid: the stored columns, and the three worked out for each row (its trade value
// at the holding's current price, its distribution per share and whether that was reinvested).
class StockDepositModel : public db::DataSetModel
{
public:
    // The values are column positions, so their order must match the list in setup exactly. A
    // column added in one place and not the other would make data read the wrong field.
    enum Column { cID, cDate, cTradeValue, cShares, cReinvested, cDivAmt, cCostBasis, cPPS, cAmount, cDescription,
                  // hidden: what the worked-out columns read
                  hDividend, hGain, hRID, hRICG };

    // The price comes as a function and not as a number, so each repaint asks for the holding's
    // price of that moment.
    StockDepositModel(db::DataSet *ds, std::function<double()> price, QObject *parent)
        : db::DataSetModel(ds, parent), m_price(std::move(price))
    {
    }

    // Run by bindMaster once the transaction table is open, before the grid is attached.
    void setup()
    {
        const auto shares = [](const QVariant &v) { return pictureText("###,###.####", v); };
        const auto money = [](const QVariant &v) {
            return v.isNull() ? QString() : products::MoneyFieldText(v.value<db::Currency>());
        };
        // Trade value, reinvested and distribution amount name a field here just to have a place
        // in the list; data puts its own text in their cells. The four entries without a caption
        // repeat fields so that their raw values can be read by column.
        setColumns({{SDEPOSIT::UniqueID, QStringLiteral("ID")},
                    {SDEPOSIT::DepositDate, QStringLiteral("Trade Date"),
                     [](const QVariant &v) { return products::ListDateText(v.toDate()); }},
                    {SDEPOSIT::Shares, QStringLiteral("Trade Value")},
                    {SDEPOSIT::Shares, QStringLiteral("Shares"), shares},
                    {SDEPOSIT::RID, QStringLiteral("RID")},
                    {SDEPOSIT::DividendAmt, QStringLiteral("Dist. Amount")},
                    {SDEPOSIT::CostBasis, QStringLiteral("Cost Basis"), money},
                    {SDEPOSIT::InitialSharePrice, QStringLiteral("Initial PPS"),
                     [](const QVariant &v) { return pictureText("#,###,###.00##", v); }},
                    {SDEPOSIT::InitialContribution, QStringLiteral("Trade Amount"), money},
                    {SDEPOSIT::Description, QStringLiteral("Description")},
                    {SDEPOSIT::DividendAmt, {}},
                    {SDEPOSIT::DividendCGAmt, {}},
                    {SDEPOSIT::RID, {}},
                    {SDEPOSIT::RICG, {}}});
    }
    // The number of visible columns: the enum counts from 0, so hDividend is 10, columns 0 to 9
    // are shown and 10 to 13 are hidden.
    static constexpr int Shown = hDividend;

    // Cells are never edited in the grid. Changes go through the dialogs, which post the row and
    // bring the totals up to date.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return db::DataSetModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int c = index.column();
        // The stored columns are left to the base class. From here on the code serves the three
        // worked-out ones, which answer for alignment and display text alone.
        if (c != cTradeValue && c != cReinvested && c != cDivAmt)
            return db::DataSetModel::data(index, role);
        if (role == Qt::TextAlignmentRole)
            return c == cReinvested ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // Reads a neighbouring cell of the same row in the edit role, to get the value itself and
        // not its formatted text.
        auto value = [&](int column) { return db::DataSetModel::data(this->index(index.row(), column), Qt::EditRole); };
        if (c == cTradeValue) {
            const QVariant shares = value(cShares);
            // Without a shares value the cell stays blank instead of showing a zero amount. With
            // 120 shares at a current price of 10.50 it shows the worth of 1,260.00, whatever the
            // shares cost at the time.
            if (!shares.isValid())
                return {};
            return products::MoneyFieldText(products::StockBalance(m_price ? m_price() : 0, shares.toDouble()));
        }
        const double dividend = value(hDividend).toDouble();
        const double gain = value(hGain).toDouble();
        if (c == cDivAmt) {
            const double amount = products::DistributionAmount(dividend, gain);
            // A row without a distribution, such as a plain purchase, shows nothing rather than a
            // zero.
            return amount == 0 ? QString() : pictureText("#,###,###.00##", amount);
        }
        return products::ReinvestedText(dividend, gain, value(hRID).toBool(), value(hRICG).toBool());
    }

private:
    std::function<double()> m_price;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TfmStock::TfmStock(AppContext &ctx, QWidget *parent)
    : TProductEditor(ctx, QStringLiteral("Stock/Fund Information"), QStringLiteral("StockEditWindow"), parent)
{
    auto *layout = new QVBoxLayout(this);
    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    layout->addWidget(Notebook, 1);

    Notes = makeNotes(QStringLiteral("StockCommentsNotes"), LentTimer::StockCommentsSB);
    Containers = new TContainerGrid(ctx.dbPELK, this);

    // The tables come first: buildTransactions hands DBsdeposit to the model and connects to its
    // signal.
    openTables();
    buildTransactions();

    // The foot: "&Save", "&Cancel", then the holding's own commands and Help.
    auto *foot = new QHBoxLayout;
    CommissionBtn = new QPushButton(QStringLiteral("C&ommission"), this);
    BalanceHistoryBtn = new QPushButton(QStringLiteral("Balance &History"), this);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    for (QPushButton *b : {CommissionBtn, BalanceHistoryBtn})
        foot->addWidget(b);
    foot->addStretch(1);
    layout->addLayout(foot);
    addFootRow(layout);
    // addFootRow has just appended its row as the last item of the layout, and Help joins it
    // there. If that item is not a box layout, Help goes at the end of the holding's own row of
    // buttons.
    if (auto *row = qobject_cast<QBoxLayout *>(layout->itemAt(layout->count() - 1)->layout()))
        row->addWidget(HelpBtn);
    else
        foot->addWidget(HelpBtn);
    // Enter in a field must not set off one of these commands.
    for (QPushButton *b : {CommissionBtn, BalanceHistoryBtn, HelpBtn})
        b->setAutoDefault(false);
    connect(CommissionBtn, &QPushButton::clicked, this, &TfmStock::CommissionClick);
    connect(BalanceHistoryBtn, &QPushButton::clicked, this, &TfmStock::BalanceHistoryClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    connect(Notebook, &QTabWidget::currentChanged, this, &TfmStock::pageChanged);
    resize(780, 560);
}

TfmStock::~TfmStock()
{
    // The grid lets go of the model while both still exist. The child objects are destroyed after
    // this body, and the view then has no model to follow during that time.
    if (TxGrid)
        TxGrid->setModel(nullptr);
}

// Makes the tables as children of the form and opens the lookup lists. The transaction table is
// made here too but stays closed until bindMaster can tie it to a holding.
void TfmStock::openTables()
{
    auto make = [this](const QString &name) { return new db::Table(m_ctx.dbPELK, name, this); };
    DBsdeposit = make(QStringLiteral("SDEPOSIT"));
    DBtxtype = make(QStringLiteral("RECCODE"));
    DBcusip = make(QStringLiteral("CUSIP"));
    DBcompany = make(QStringLiteral("COMPANY"));
    DBptype = make(QStringLiteral("PTYPE"));
    DBcomagent = make(QStringLiteral("COMAGENT"));
    DBiclass = make(QStringLiteral("ICLASS"));
    for (db::Table *t : {DBtxtype, DBcusip, DBcompany, DBptype, DBcomagent, DBiclass}) {
        // Each list is opened on its own, so one that fails is reported and the rest still open.
        // Later code therefore asks isActive before it refreshes or searches a list.
        try {
            t->setReadOnly(true);
            t->setIndexName(QStringLiteral("idxPrimaryKey"));
            t->open();
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
    DBsdeposit->setIndexName(QStringLiteral("idxPrimaryKey"));
    // A new purchase starts on today, at the holding's price, counting in the totals.
    DBsdeposit->onNewRecord = [this](db::DataSet &row) {
        row.field(SDEPOSIT::DepositDate).setDate(os::today());
        row.field(SDEPOSIT::InitialContribution).setCurrency({});
        // Read from the holding's row at the moment of the insert, so a price changed on the form
        // counts even before the holding is saved.
        row.field(SDEPOSIT::InitialSharePrice)
            .setFloat(master() ? master()->field(STOCK::CurrentPrice).asFloat() : 0.0);
        row.field(SDEPOSIT::RID).setBoolean(true);
        row.field(SDEPOSIT::RICG).setBoolean(true);
        row.field(SDEPOSIT::Declared).setBoolean(false);
    };
}

// Builds the page without adding it to the notebook, which bindMaster does in its turn. The grid
// has no model yet either, because the columns are set up after the table has been opened.
void TfmStock::buildTransactions()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("PageTransactions"));
    auto *v = new QVBoxLayout(page);
    TxGrid = new QTableView(page);
    TxGrid->setObjectName(QStringLiteral("TxGrid"));
    TxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TxGrid->horizontalHeader()->setStretchLastSection(true);
    TxGrid->verticalHeader()->setDefaultSectionSize(TxGrid->fontMetrics().height() + 6);
    // The price function looks up the master row at each call and gives 0 while none is bound, so
    // the model can be made before there is a holding.
    auto *model = new StockDepositModel(DBsdeposit, [this] {
        return master() ? master()->field(STOCK::CurrentPrice).asFloat() : 0.0;
    }, this);
    TxModel = model;
    connect(TxModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    v->addWidget(TxGrid, 1);

    auto *totals = new QHBoxLayout;
    // Adds a caption and a sunken label to the line of totals and returns the label through its
    // reference. The minimum width holds an eight-digit dollar amount, so the line does not shift
    // as the figures change.
    auto figure = [&](const QString &caption, QLabel *&label) {
        totals->addWidget(new QLabel(caption, page));
        label = new QLabel(page);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("$99,999,999.00")) + 12);
        totals->addWidget(label);
        totals->addSpacing(12);
    };
    figure(QStringLiteral("BALANCE"), BalanceLabel);
    figure(QStringLiteral("Total Shares"), TotalSharesLabel);
    figure(QStringLiteral("Current Share Price"), CurrentPriceLabel);
    totals->addStretch(1);
    v->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    AddBtn = new QPushButton(QStringLiteral("&Add"), page);
    AddMenu = new QMenu(AddBtn);
    AddDeposit = AddMenu->addAction(QStringLiteral("&Deposit/Redemption"));
    AddDividend = AddMenu->addAction(QStringLiteral("Di&vidend"));
    AddDividend->setData(1);
    AddCapitalGain = AddMenu->addAction(QStringLiteral("Capital &Gain"));
    AddCapitalGain->setData(2);
    AddBtn->setMenu(AddMenu);
    EditBtn = new QPushButton(QStringLiteral("&Edit"), page);
    DeleteBtn = new QPushButton(QStringLiteral("&Delete"), page);
    TxHelpBtn = new QPushButton(QStringLiteral("&Help"), page);
    for (QPushButton *b : {AddBtn, EditBtn, DeleteBtn, TxHelpBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    v->addLayout(buttons);
    connect(AddDeposit, &QAction::triggered, this, [this] { EditDeposit(true); });
    // The number tells AddDistribution which kind to add: 1 for a dividend, 2 for a capital gain.
    // It matches the data set on the menu entries above.
    connect(AddDividend, &QAction::triggered, this, [this] { AddDistribution(1); });
    connect(AddCapitalGain, &QAction::triggered, this, [this] { AddDistribution(2); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditDeposit(false); });
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmStock::DeleteTransaction);
    connect(TxGrid, &QTableView::doubleClicked, this, [this] { EditDeposit(false); });
    connect(TxHelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    // Covers changes to the rows made through the table itself, beside the explicit updateTotals
    // calls at the end of the commands.
    connect(DBsdeposit, &db::DataSet::rowsChanged, this, &TfmStock::updateTotals);
    TxLooks = ui::attachGridLooks(TxGrid, m_storage);
    m_txPage = page;
}

// Takes over the holding's row. Panels and pages are built on the first call alone, and the
// transaction table is set up if it is not open yet; notes and image containers are bound on each
// call. The row must outlive the form's use of it, since the panels and the lambda below refer to
// it.
void TfmStock::bindMaster(db::Table &row)
{
    if (!PanelGeneral) {
        buildGeneral(row);
        buildMore(row);
        // Both panels must exist before the first page is added. QTabWidget makes its first page
        // current at once and signals it, and pageChanged then puts the focus into db_number.
        Notebook->addTab(PanelGeneral, QStringLiteral("&1 General"));
        Notebook->addTab(PanelMore, QStringLiteral("&2 More"));
        Notebook->addTab(Notes, QStringLiteral("&3 Notes"));
        Notebook->addTab(m_txPage, QStringLiteral("&4 Transactions"));
        Notebook->addTab(Containers, QStringLiteral("&5 Image Containers"));
        // Activated after the panels and pages are in place, so that stored settings find the
        // controls they belong to.
        m_storage->activate();
        // A double-click on either panel changes its scaling, kept as "PanelGeneral.Tag" and
        // "PanelMore.Tag".
        Scaling = ui::attachControlScaling(this, m_storage, {PanelGeneral, PanelMore}, ui::ScalingScope::ClickedPanel,
                                           ui::ScalingMessages::plain());
    }
    Notes->bind(&row, STOCK::Comments);
    Containers->setOwner(&row, schema::ImageKind::Stock);
    try {
        if (!DBsdeposit->isActive()) {
            // The link is set before the table opens, so that it starts out with the rows of this
            // holding. Client, dependent and sequence number together name the holding.
            DBsdeposit->setMaster(&row, {STOCK::ClientID, STOCK::DependentID, STOCK::SequenceNo});
            DBsdeposit->open();
            // The order matters: the columns are defined, the grid attached, the kept layout
            // restored and the helper columns hidden. A header can restore its state only once it
            // has its columns.
            static_cast<StockDepositModel *>(TxModel)->setup();
            TxModel->attachView(TxGrid);
            const QString columns = m_storage ? m_storage->readString(QStringLiteral("TxGrid.Columns")) : QString();
            if (!columns.isEmpty())
                TxGrid->horizontalHeader()->restoreState(QByteArray::fromBase64(columns.toLatin1()));
            // Done after the restore, because a header's saved state includes which columns are
            // hidden and could otherwise bring the helper columns into view.
            for (int c = StockDepositModel::Shown; c < TxModel->columnCount(); ++c)
                TxGrid->setColumnHidden(c, true);
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // A new price changes the balance and the trade value of every row, so the totals follow it
    // whether it was typed, taken from the initial price or set by a transaction.
    connect(&row, &db::DataSet::fieldChanged, this, [this, &row](int index) {
        if (row.fieldDef(index).name.compare(STOCK::CurrentPrice, Qt::CaseInsensitive) == 0)
            updateTotals();
    });
    updateTotals();
}

// Lays out the first page on a grid of two columns. r is the current row: a call with plain r
// fills the left side and leaves the row open, and one with r++ ends it.
void TfmStock::buildGeneral(db::Table &row)
{
    auto &p = *(PanelGeneral = new ui::FormPanel(&row, 2, this));
    p.setObjectName(QStringLiteral("PanelGeneral"));
    int r = 0;
    db_number = p.addEdit(r++, 0, {QStringLiteral("&Account #"), STOCK::Number});

    db_cusip = p.newEdit({{}, STOCK::CUSIP, 11});
    db_cusip->setCharCase(ui::CharCase::Upper);
    // Filled from the CUSIP list only, so that the holding names a fund the list knows.
    db_cusip->link()->setReadOnly(true);
    db_cusip->setToolTip(QStringLiteral("Alt-Down Arrow For Lookup"));
    // The field is read-only, so the key press is caught by eventFilter, which opens the same
    // search as the button.
    db_cusip->installEventFilter(this);
    CusipSearchBtn = new QPushButton(QStringLiteral("..."), &p);
    CusipSearchBtn->setToolTip(QStringLiteral("Alt-Down Arrow For Lookup"));
    CusipSearchBtn->setFixedWidth(CusipSearchBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    CusipSearchBtn->setAutoDefault(false);
    p.put(r, 0, QStringLiteral("CUSIP"), {db_cusip, CusipSearchBtn}, ui::FormCell::packed());
    db_fundcode = p.newEdit({{}, STOCK::FundCode, 8});
    db_symbol = p.newEdit({{}, STOCK::QSymbol, 7});
    db_symbol->setCharCase(ui::CharCase::Upper);
    p.put(r++, 1, QStringLiteral("Fund #"), {db_fundcode, p.newLabel(QStringLiteral("Symbol")), db_symbol},
          ui::FormCell::packed());

    auto *vyk = p.bound(new ui::DBCheckBox(QStringLiteral("Vyk"), &p), STOCK::IsVyk);
    // The mutual fund box is kept in the field IRA, and the qualified box in IRAQStatus. The save
    // check in accept may set this same IRA field again.
    auto *mutual = p.bound(new ui::DBCheckBox(QStringLiteral("Mutual Fund"), &p), STOCK::IRA);
    auto *qualified = p.bound(new ui::DBCheckBox(QStringLiteral("Qualified"), &p), STOCK::IRAQStatus);
    p.put(r, 0, QString(), {vyk, mutual, qualified}, ui::FormCell::packed());
    auto *iraType = p.bound(new ui::DBComboBox(&p), STOCK::IRAType);
    SetCodeItems(iraType, schema::IraTypes);
    p.put(r++, 1, QStringLiteral("Account Type"), {iraType});

    // Makes a list box with its "..." button. The holding stores the chosen name itself, not a
    // record number, so each table passed in must have the name field used as key here. The tag
    // goes on to LookupEditClick, where it picks the list to edit.
    auto lookup = [&](ui::DBLookupComboBox *&combo, db::Table *list, const QString &field, const QStringList &shown,
                      const QString &empty, const QString &hint, int tag) {
        combo = p.bound(new ui::DBLookupComboBox(&p), field);
        combo->setLookup(list, COMPANY::Name, shown, empty);
        auto *button = new QPushButton(QStringLiteral("..."), &p);
        button->setToolTip(hint);
        button->setAutoDefault(false);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        connect(button, &QPushButton::clicked, this, [this, tag] { LookupEditClick(tag); });
        return button;
    };
    const QString unassigned = QStringLiteral("<Unassigned>");
    auto *companyBtn = lookup(db_company, DBcompany, STOCK::Company, {COMPANY::Name}, unassigned,
                              QStringLiteral("Add/Edit/Delete Company Names"), 1);
    p.put(r, 0, QStringLiteral("Compan&y"), {db_company, companyBtn});
    auto *ptypeBtn = lookup(db_producttype, DBptype, STOCK::ProductType, {PTYPE::Name}, unassigned,
                            QStringLiteral("Add/Edit/Delete Product Types"), 2);
    // Widens the opened list alone, so long product type names can be read while the box keeps its
    // size.
    db_producttype->view()->setMinimumWidth(500);
    p.put(r++, 1, QStringLiteral("Product &Type"), {db_producttype, ptypeBtn});
    auto *agentBtn = lookup(db_agent, DBcomagent, STOCK::AgentName, {COMAGENT::Name, COMAGENT::AgentNo},
                            QStringLiteral("<unassigned>"), QStringLiteral("Add/Edit/Delete Agent Names"), 3);
    p.put(r++, 0, QStringLiteral("Agent/Representative"), {db_agent, agentBtn});

    p.addDate(r, 0, QStringLiteral("Account Open Date"), STOCK::TxDate);
    p.addDate(r++, 1, QStringLiteral("X Date"), STOCK::Xdate);
    db_owner = p.newEdit({{}, STOCK::Owner});
    UseClientNameBtn = new QPushButton(QStringLiteral("Use Client Name"), &p);
    UseClientNameBtn->setAutoDefault(false);
    p.put(r, 0, QStringLiteral("O&wner"), {db_owner, UseClientNameBtn});
    p.addEdit(r++, 1, {QStringLiteral("&Beneficiary 1"), STOCK::Bene});

    db_value = p.newEdit({{}, STOCK::CurrentValue, 14});
    db_value->setDisplayFormat([](const db::Field &f) { return products::MoneyFieldText(f.asCurrency()); });
    db_value->setToolTip(QStringLiteral("This field cannot be changed manually.  To affect the current\r\nvalue you "
                                        "must manually add or delete transactions, import \r\ntransactions or perform "
                                        "global updates."));
    // The filter catches the double-click that leads to ValueDoubleClick.
    db_value->installEventFilter(this);
    db_asof = p.newDateEdit(STOCK::AsOf);
    db_asof->setToolTip(db_value->toolTip());
    // The amount keeps room for its money text; the date takes what it needs.
    db_value->setMinimumWidth(ui::FormPanel::charsWide(db_value, 10));
    db_asof->setMinimumWidth(ui::FormPanel::charsWide(db_asof, 13));
    p.put(r, 0, QStringLiteral("&Value"), {db_value, p.newLabel(QStringLiteral("As Of")), db_asof},
          ui::FormCell::packed());
    db_price = p.newEdit({{}, STOCK::CurrentPrice, 14});
    db_price->setToolTip(QStringLiteral("This field cannot be changed manually. To affect the Current Price \r\nvalue "
                                        "you must manually add deposit transactions, import price \r\nrefresher data "
                                        "(Vyk) or perform global updates."));
    db_cpasof = p.newDateEdit(STOCK::CPAsOf);
    db_cpasof->setToolTip(db_price->toolTip());
    db_price->setMinimumWidth(ui::FormPanel::charsWide(db_price, 8));
    db_cpasof->setMinimumWidth(ui::FormPanel::charsWide(db_cpasof, 13));
    p.put(r++, 1, QStringLiteral("Curr. Share &Price"), {db_price, p.newLabel(QStringLiteral("As Of")), db_cpasof},
          ui::FormCell::packed());
    db_initialprice = p.addEdit(r, 0, {QStringLiteral("&Initial Share Price"), STOCK::InitialPrice, 14});
    p.addEdit(r++, 1, {QStringLiteral("Pub. Offering Price"), STOCK::POP, 14});
    auto *status = p.bound(new ui::DBComboBox(&p), STOCK::Status);
    SetCodeItems(status, schema::ProductStatuses);
    p.put(r++, 0, QStringLiteral("Status"), {status});
    p.finish(r);
    // The value and price fields start out locked. showEvent opens them for a stored holding that
    // is not marked IsVyk; on a new holding they stay locked, and the price comes from
    // InitialPriceExit.
    setValueFieldsEditable(false);

    connect(CusipSearchBtn, &QPushButton::clicked, this, &TfmStock::CusipSearchClick);
    connect(UseClientNameBtn, &QPushButton::clicked, this, &TfmStock::UseClientNameClick);
    // textEdited reports the user's typing and not text set by the program. CusipSearchClick
    // writes the fund code from code, so it marks the key as changed itself.
    for (ui::DBEdit *key : {db_number, db_fundcode})
        connect(key, &QLineEdit::textEdited, this, &TfmStock::keyEdited);
    connect(db_initialprice, &ui::DBEdit::exited, this, [this] { InitialPriceExit(); });
}

// Lays out the second page the same way as buildGeneral, with its row counter. The sales charges
// sit in a panel of their own inside it, bound to the same row.
void TfmStock::buildMore(db::Table &row)
{
    auto &p = *(PanelMore = new ui::FormPanel(&row, 2, this));
    p.setObjectName(QStringLiteral("PanelMore"));
    int r = 0;
    db_iclass = p.bound(new ui::DBLookupComboBox(&p), STOCK::IClass);
    db_iclass->setLookup(DBiclass, ICLASS::Name, {ICLASS::Name}, QStringLiteral("<Unassigned>"));
    auto *iclassBtn = new QPushButton(QStringLiteral("..."), &p);
    iclassBtn->setToolTip(QStringLiteral("Add/Edit/Delete Investment Classes"));
    iclassBtn->setAutoDefault(false);
    iclassBtn->setFixedWidth(iclassBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    // The investment class is the fourth entry of the table in LookupEditClick.
    connect(iclassBtn, &QPushButton::clicked, this, [this] { LookupEditClick(4); });
    p.put(r, 0, QStringLiteral("Investment Class"), {db_iclass, iclassBtn});
    p.addEdit(r++, 1, {QStringLiteral("Other Info"), STOCK::Other});
    db_mode = p.bound(new ui::DBComboBox(&p), STOCK::Mode);
    db_mode->setItems(PaymentModeTexts());
    p.put(r, 0, QStringLiteral("Mode"), {db_mode});
    db_modalamount = p.addEdit(r++, 1, {QStringLiteral("Modal Amount"), STOCK::ModalAmount, 14});
    db_annualamount = p.addEdit(r++, 1, {QStringLiteral("Annual Amount"), STOCK::AnnualAmount, 14});
    p.addEdit(r, 0, {QStringLiteral("Surrender Value"), STOCK::SurrenderValue, 14});
    p.addDate(r++, 1, QStringLiteral("As Of"), STOCK::SVAsOf);
    p.addEdit(r, 0, {QStringLiteral("Dealership Fee"), STOCK::DealerFee, 10});
    p.addEdit(r++, 1, {QStringLiteral("Advisory Fee"), STOCK::AdvisoryFee, 10});
    auto *ddo = p.bound(new ui::DBComboBox(&p), STOCK::DDO);
    SetCodeItems(ddo, schema::ReinvestCodes);
    auto *cgdo = p.bound(new ui::DBComboBox(&p), STOCK::CGDO);
    SetCodeItems(cgdo, schema::ReinvestCodes);
    p.put(r, 0, QStringLiteral("Reinvest Dividends"), {ddo});
    p.put(r++, 1, QStringLiteral("Reinvest Capital Gains"), {cgdo});
    // Fifteen percentages, five to a row, each captioned with its year.
    auto *charges = new ui::FormPanel(&row, 5, &p);
    charges->setObjectName(QStringLiteral("PanelSalesCharges"));
    // A charge that was never entered shows nothing, not a zero percentage.
    const auto percent = [](const db::Field &f) {
        return f.isNull() ? QString() : products::FormatNumber(QStringLiteral("###.####\"%\""), f.asFloat());
    };
    for (int year = 1; year <= 15; ++year) {
        auto *e = charges->newEdit({{}, QStringLiteral("SCharge%1").arg(year), 9});
        e->setDisplayFormat(percent);
        // Year 1 lands in row 0, column 0; year 7 gives 6 / 5 = 1 and 6 % 5 = 1, so row 1, column
        // 1; year 15 closes row 2 at column 4. That makes the three rows passed to finish.
        charges->put((year - 1) / 5, (year - 1) % 5, QString::number(year), {e});
    }
    charges->finish(3);
    p.put(r++, 0, p.newLabel(QStringLiteral("Sales Charges Years 1 to 15")), {}, ui::FormCell::spanning(2));
    p.put(r++, 0, QString(), {charges}, ui::FormCell::spanning(2));
    p.finish(r);
    // Mode and modal amount both enter into the annual amount, so leaving the one or choosing the
    // other works it out again.
    connect(db_modalamount, &ui::DBEdit::exited, this, [this] { ModalAmountExit(); });
    connect(db_mode, &ui::DBComboBox::edited, this, [this] { ModalAmountExit(); });
}

// ---- showing ----------------------------------------------------------------------------------

void TfmStock::showEvent(QShowEvent *event)
{
    // What follows runs on the first show alone. A later show must not take the key being typed
    // for the stored one, nor throw the user back to the first page.
    TProductEditor::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    db::Table *row = master();
    const bool isNew = EditMode == EditModeNew;
    // A holding not stored yet has no commission split, history, transactions or documents.
    CommissionBtn->setEnabled(!isNew);
    BalanceHistoryBtn->setEnabled(!isNew);
    Notebook->setTabEnabled(pgTransactions, !isNew);
    Notebook->setTabEnabled(pgContainers, !isNew);
    if (row && !isNew) {
        // The key as it was stored when the form opened. accept compares the key on screen with it
        // and passes it on as the old key when the balance history moves.
        m_oldKey = {row->field(STOCK::Number).asString(), row->field(STOCK::CUSIP).asString(),
                    row->field(STOCK::FundCode).asString()};
        // A holding the fund-data import keeps gets its values from the import alone.
        setValueFieldsEditable(!row->field(STOCK::IsVyk).asBoolean());
    }
    Notebook->setCurrentIndex(pgGeneral);
    // Notes not written yet start with the user's word-processing defaults.
    if (row)
        applyNotesDefaults(Notes);
    db_number->setFocus();
}

// Value, price and their two dates are locked and opened together, so a figure cannot be edited
// without its date.
void TfmStock::setValueFieldsEditable(bool editable)
{
    for (ui::DBEdit *e : {db_value, db_price})
        e->link()->setReadOnly(!editable);
    for (ui::DBDateEdit *e : {db_asof, db_cpasof})
        e->link()->setReadOnly(!editable);
}

// Puts the focus into the new page's main control, so that typing can go on without the mouse.
void TfmStock::pageChanged(int index)
{
    switch (index) {
    case pgGeneral:
        db_number->setFocus();
        break;
    case pgMore:
        db_iclass->setFocus();
        break;
    case pgNotes:
        Notes->WPRichText->setFocus();
        break;
    case pgTransactions:
        TxGrid->setFocus();
        try {
            if (DBsdeposit->isActive())
                DBsdeposit->last();
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
        break;
    case pgContainers:
        Containers->Grid->setFocus();
        break;
    default:
        break;
    }
}

// Alt-Down is consumed here once the search has run. The double-click on the value is passed on as
// well, so the field still handles it in its usual way.
bool TfmStock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == db_cusip && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            CusipSearchClick();
            return true;
        }
    }
    if (watched == db_value && event->type() == QEvent::MouseButtonDblClick)
        ValueDoubleClick();
    return TProductEditor::eventFilter(watched, event);
}

// ---- the holding ------------------------------------------------------------------------------

products::ProductKey TfmStock::holdingKey()
{
    db::Table &row = *master();
    return {row.field(STOCK::ClientID).asInteger(), row.field(STOCK::DependentID).asInteger(), ProductKind::Stock,
            row.field(STOCK::SequenceNo).asInteger()};
}

// Puts the row into edit unless it is in edit or insert already, so that it can be called before
// any write.
void TfmStock::editMaster()
{
    if (master() && !master()->isEditing())
        master()->edit();
}

// Gives a copy of the four figures. The rules in products change that copy, and setValues takes
// the outcome back to the row.
products::StockValues TfmStock::values()
{
    db::Table &row = *master();
    return {row.field(STOCK::CurrentPrice).asFloat(), row.field(STOCK::CPAsOf).asDate(),
            row.field(STOCK::AsOf).asDate(), row.field(STOCK::CurrentValue).asCurrency()};
}

// The row goes into edit before the old figures are read and compared. The current value is
// written without a comparison. A changed price reaches updateTotals through the fieldChanged
// connection made in bindMaster.
void TfmStock::setValues(const products::StockValues &v)
{
    editMaster();
    db::Table &row = *master();
    const products::StockValues old = values();
    // Only what changed is written, so that an untouched date stays as it is stored.
    if (v.CurrentPrice != old.CurrentPrice)
        row.field(STOCK::CurrentPrice).setFloat(v.CurrentPrice);
    if (v.CPAsOf != old.CPAsOf)
        row.field(STOCK::CPAsOf).setDate(v.CPAsOf);
    if (v.AsOf != old.AsOf)
        row.field(STOCK::AsOf).setDate(v.AsOf);
    row.field(STOCK::CurrentValue).setCurrency(v.CurrentValue);
}

// Asks the database and not the grid, so a transaction counts only after it has been posted. This
// is why the commands below store or delete the row first and work out the values afterwards.
double TfmStock::totalShares()
{
    if (!master())
        return 0;
    return products::StockShareTotal(m_ctx.dbPELK, holdingKey());
}

// Worked out at each call from the current price and the stored transactions; it is not read from
// the holding's value field, which may differ until it is updated.
db::Currency TfmStock::balance()
{
    if (!master())
        return {};
    return products::StockBalance(master()->field(STOCK::CurrentPrice).asFloat(), totalShares());
}

// Safe to call before the labels exist or a holding is bound, when it does nothing. It only shows
// figures and leaves the holding's row alone.
void TfmStock::updateTotals()
{
    if (!master() || !BalanceLabel)
        return;
    try {
        const double shares = totalShares();
        const double price = master()->field(STOCK::CurrentPrice).asFloat();
        BalanceLabel->setText(products::FormatNumber(QString::fromLatin1(products::MoneyFormat),
                                                     products::StockBalance(price, shares)));
        TotalSharesLabel->setText(products::FormatNumber(QStringLiteral("###,###,###.####"), shares));
        CurrentPriceLabel->setText(products::FormatNumber(QString::fromLatin1(products::PriceFormat), price));
    } catch (const db::Error &e) {
        // The balance is blanked rather than left showing an amount that may be out of date.
        BalanceLabel->setText(QString());
    }
    // The trade values follow the price.
    if (TxModel && TxModel->rowCount() > 0)
        emit TxModel->dataChanged(TxModel->index(0, 0), TxModel->index(TxModel->rowCount() - 1, TxModel->columnCount() - 1));
}

// Brings the stored value in line with the shares that are left, as after a deletion. It writes
// into the row on the form, as the other value changes do.
void TfmStock::ValueFromBalance()
{
    products::StockValues v = values();
    products::ApplyBalance(v, totalShares());
    setValues(v);
}

// A new holding has no history to carry, so nothing is noted for it. For a stored one accept
// learns from m_keyChanged that the key was touched. The history button goes off because
// BalanceHistoryClick looks up by the key on the form, under which nothing is stored yet.
void TfmStock::keyEdited()
{
    // Typing into the key of a stored holding: its history stays under the old key until Save.
    if (EditMode != EditModeOpen)
        return;
    m_keyChanged = true;
    BalanceHistoryBtn->setEnabled(false);
}

// Sets CUSIP and fund code together from the picked entry, then offers to take over the names that
// belong to it. Answering No keeps the new key and leaves company and product type as they are.
void TfmStock::CusipSearchClick()
{
    db::Table *row = master();
    if (!row)
        return;
    TfmCusipEdit picker(m_ctx, this);
    // The search starts from the holding's present entry.
    picker.Cusip = row->field(STOCK::CUSIP).asString();
    picker.FundCode = row->field(STOCK::FundCode).asString();
    if (picker.exec() != QDialog::Accepted)
        return;
    try {
        editMaster();
        row->field(STOCK::CUSIP).setString(picker.Cusip);
        row->field(STOCK::FundCode).setString(picker.FundCode);
        m_keyChanged = true;
        BalanceHistoryBtn->setEnabled(false);
        // CUSIP and fund code are looked up as a pair. The result can be empty, so each use of it
        // below is guarded.
        const std::optional<products::CusipEntry> fund = products::FindCusip(m_ctx.dbPELK, picker.Cusip, picker.FundCode);
        if (fund && DBcusip->isActive())
            DBcusip->findKey({fund->Cusip, fund->FundCode});
        if (!ui::askYesNo(QStringLiteral("Update Company and Product Type using \rFund Name and Mgmt. Name from CUSIP Table?"),
                          this))
            return;
        const QString fundName = fund ? fund->FundName : QString();
        const QString mgmtName = fund ? fund->MgmtName : QString();
        // A name the list cannot take still goes into the holding.
        try {
            products::AddListName(m_ctx.dbPELK, QStringLiteral("PTYPE"), fundName);
        } catch (const db::Error &) {
        }
        try {
            products::AddListName(m_ctx.dbPELK, QStringLiteral("COMPANY"), mgmtName);
        } catch (const db::Error &) {
        }
        // The lists are read again before the names go into the holding, so that the boxes already
        // contain an entry that was just added.
        for (db::Table *list : {DBptype, DBcompany})
            if (list->isActive())
                list->refresh();
        db_producttype->reloadList();
        db_company->reloadList();
        row->field(STOCK::ProductType).setString(fundName);
        row->field(STOCK::Company).setString(mgmtName);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Works only when the form's parent is the TfmProductE1 window, from whose client row the name is
// taken. With another parent the button does nothing.
void TfmStock::UseClientNameClick()
{
    auto *host = qobject_cast<TfmProductE1 *>(parentWidget());
    if (!host || !master())
        return;
    try {
        editMaster();
        master()->field(STOCK::Owner).setString(host->DBlclient.field(LCLIENT::SearchName).asString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// On a new holding the first price is also the current one: leaving the field with 12.34 sets the
// current price to 12.34, and the totals follow. On a stored holding the current price has moved
// on, so a corrected initial price must not overwrite it.
void TfmStock::InitialPriceExit()
{
    db::Table *row = master();
    if (EditMode != EditModeNew || !row || !row->isEditing())
        return;
    try {
        row->field(STOCK::CurrentPrice).setFloat(row->field(STOCK::InitialPrice).asFloat());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Runs when the amount is left or the mode chosen, and only while the row is being edited, so that
// merely passing through the field does not put the holding into edit.
void TfmStock::ModalAmountExit()
{
    db::Table *row = master();
    if (!row || !row->isEditing())
        return;
    try {
        const std::optional<db::Currency> annual =
            products::AnnualFromModal(row->field(STOCK::Mode).asString(), row->field(STOCK::ModalAmount).asCurrency());
        // Without a result for this mode the annual amount stays as entered.
        if (annual)
            row->field(STOCK::AnnualAmount).setCurrency(*annual);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Without the file a double-click changes nothing. Once opened, the four fields stay open until
// the form is closed.
void TfmStock::ValueDoubleClick()
{
    // The maker's support staff may correct the values of a holding the import keeps.
    if (QFileInfo::exists(os::toLocalPath(os::joinPath(m_ctx.SystemDir, QStringLiteral("RUVUR.INI")))))
        setValueFieldsEditable(true);
}

// Opens the editor for one of the four name lists and puts the chosen name into the holding. The
// tag counts from 1 in the order of the table below, so 3 takes targets[2], the agents.
void TfmStock::LookupEditClick(int tag)
{
    TfmLookupEditFromBtn dlg(m_ctx, this);
    dlg.setTag(tag);
    // A name counts as chosen only if the dialog was accepted with an entry selected. Changes to
    // the list itself are picked up below even when the dialog was cancelled.
    const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.SelectedItem().isEmpty();
    struct Target
    {
        db::Table *list;
        ui::DBLookupComboBox *combo;
        QString field;
    };
    const Target targets[] = {{DBcompany, db_company, STOCK::Company},
                              {DBptype, db_producttype, STOCK::ProductType},
                              {DBcomagent, db_agent, STOCK::AgentName},
                              {DBiclass, db_iclass, STOCK::IClass}};
    // Checked before the tag is used as an index.
    if (tag < 1 || tag > 4)
        return;
    const Target &t = targets[tag - 1];
    try {
        // The product-type list is read again in any case: the editor may have renamed entries.
        if (dlg.ItemsChanged || tag == 2) {
            if (t.list->isActive())
                t.list->refresh();
            // Reloaded before the name is written, so that the box knows an entry that was just
            // added.
            t.combo->reloadList();
        }
        if (!chosen || !master())
            return;
        editMaster();
        master()->field(t.field).setString(dlg.SelectedItem());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// ---- transactions -----------------------------------------------------------------------------

void TfmStock::EditDeposit(bool adding)
{
    if (!master() || !DBsdeposit->isActive())
        return;
    try {
        // "&Edit" on an empty list adds, as the grid has no row to edit.
        if (!adding && DBsdeposit->isEmpty())
            adding = true;
        if (adding)
            DBsdeposit->insert();
        else
            DBsdeposit->edit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    TfmSdepositEdit dlg(m_ctx, this);
    // Set before setSources, which reads it to decide whether the amounts are locked.
    dlg.EditMode = adding ? EditModeNew : EditModeOpen;
    dlg.setWindowTitle(adding ? QStringLiteral("Add Deposit") : QStringLiteral("Edit Deposit"));
    dlg.setSources(DBsdeposit, master(), DBtxtype);
    const bool stored = dlg.exec() == QDialog::Accepted;
    try {
        if (!stored) {
            // Covers Cancel and a refused post alike: the row is still in edit and would otherwise
            // stay open behind the closed dialog. Nothing has been stored, so the totals need no
            // update.
            if (DBsdeposit->isEditing())
                DBsdeposit->cancel();
            return;
        }
        detailRowStored();
        // Asked for additions alone: an edited transaction keeps its amounts and so does not
        // change the shares.
        if (adding && ui::askYesNo(QStringLiteral("Update the Current Value, Current Price and As Of Dates?"), this)) {
            products::StockValues v = values();
            // Relies on the table still standing on the row just posted, from which date and price
            // are read. The new shares are in the total already: with 100 shares before and a
            // deposit of 40, totalShares gives 140 here.
            products::ApplyDeposit(v, DBsdeposit->field(SDEPOSIT::DepositDate).asDate(),
                                   DBsdeposit->field(SDEPOSIT::InitialSharePrice).asFloat(), totalShares());
            setValues(v);
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        if (DBsdeposit->isEditing())
            DBsdeposit->cancel();
    }
    updateTotals();
}

// Adds a dividend or capital gain to the holding. The dialog gets the holding's key and row but
// not DBsdeposit, so it stores its transaction apart from the table shown in the grid. Unlike a
// deposit, an accepted distribution updates the holding's values without asking.
void TfmStock::AddDistribution(int tag)
{
    if (!master())
        return;
    TfmDistributionEdit dlg(m_ctx, this);
    dlg.Tag = tag;
    const products::ProductKey key = holdingKey();
    dlg.ClientID = key.ClientID;
    dlg.DependentID = key.DependentID;
    dlg.SequenceNo = key.Seq;
    dlg.setHolding(master());
    if (dlg.exec() != QDialog::Accepted)
        return;
    detailRowStored();
    try {
        products::StockValues v = values();
        products::ApplyDistribution(v, dlg.distributionDate(), totalShares());
        setValues(v);
        // The grid's table does not know the new row until it is read again; after that the cursor
        // can be placed on it by its ID.
        DBsdeposit->refresh();
        DBsdeposit->locate(SDEPOSIT::UniqueID, dlg.storedId());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    updateTotals();
}

// The row is deleted at once, not when the holding is saved, so cancelling the form does not bring
// it back. With No to the second question the holding keeps its stored value, while the balance
// shown below the grid already reflects the deletion.
void TfmStock::DeleteTransaction()
{
    if (!DBsdeposit->isActive() || DBsdeposit->isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure ?"), this))
        return;
    try {
        DBsdeposit->remove();
        detailRowStored();
        if (ui::askYesNo(QStringLiteral("Update the Current Value?"), this))
            ValueFromBalance();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    updateTotals();
}

// ---- the foot ---------------------------------------------------------------------------------

void TfmStock::CommissionClick()
{
    db::Table *row = master();
    if (!row)
        return;
    ShowCommissionList(m_ctx, this,
                       {row->field(STOCK::ClientID).asInteger(), row->field(STOCK::DependentID).asInteger(),
                        products::ProductKind::Stock, row->field(STOCK::SequenceNo).asInteger()});
}

// Hands over both ways of naming the holding: account number, CUSIP and fund code, and the client
// key. The first three come from the row on the form, so the button is disabled once they have
// been changed.
void TfmStock::BalanceHistoryClick()
{
    db::Table *row = master();
    if (!row)
        return;
    TfmBalanceHistoryList list(m_ctx, this);
    const products::ProductKey key = holdingKey();
    list.FileType = int(ProductKind::Stock);
    list.Number = row->field(STOCK::Number).asString();
    list.Cusip = row->field(STOCK::CUSIP).asString();
    list.FundCode = row->field(STOCK::FundCode).asString();
    list.ClientID = key.ClientID;
    list.DependentID = key.DependentID;
    list.SequenceNo = key.Seq;
    list.exec();
}

// QDialog comes through here on accept and on reject, so the column layout is kept even when the
// changes to the holding are dropped. A grid without a model never received its columns, and
// saving it would overwrite a good layout with an empty one.
void TfmStock::done(int result)
{
    // The transaction grid's column layout is kept with the placement.
    if (m_storage && TxGrid->model())
        m_storage->writeString(QStringLiteral("TxGrid.Columns"),
                               QString::fromLatin1(TxGrid->horizontalHeader()->saveState().toBase64()));
    TProductEditor::done(result);
}

// Commits the controls, checks the key, applies what the check decided and only then lets the base
// class go on. Each early return leaves the form open with the entries as typed.
void TfmStock::accept()
{
    db::Table *row = master();
    if (!row)
        return;
    ui::WaitCursor hourglass;
    if (!ui::commitDataControls(this, row))
        return;
    try {
        const products::HoldingKey key{row->field(STOCK::Number).asString(), row->field(STOCK::CUSIP).asString(),
                                       row->field(STOCK::FundCode).asString()};
        // The check decides and does not touch the form's row; what it asks for is carried out
        // below. Its first two outcomes end the save before anything is changed.
        const products::StockSaveDecision d =
            products::CheckStockSave(m_ctx.dbPELK, EditMode == EditModeNew, m_keyChanged, key,
                                     row->field(STOCK::QSymbol).asString(), holdingKey());
        if (d.outcome == products::StockSaveOutcome::NeedsNumber) {
            ui::showError(QStringLiteral("An account number must be entered"), this);
            db_number->setFocus();
            return;
        }
        if (d.outcome == products::StockSaveOutcome::Duplicate) {
            ui::showError(QStringLiteral("Duplicate Account Key(s) Entered"), this);
            return;
        }
        editMaster();
        // The decision on the mutual fund flag is optional: without one, the box keeps what the
        // user set.
        if (d.MutualFund)
            row->field(STOCK::IRA).setBoolean(*d.MutualFund);
        if (d.ClearVyk)
            row->field(STOCK::IsVyk).setBoolean(false);
        // m_keyChanged stays set even when the user types the old key back in, so the keys
        // themselves are compared: an account changed from 100 to 101 and back to 100 moves
        // nothing. An error while carrying the history stops the save here and keeps the form
        // open.
        if (d.CarryHistory && !(key == m_oldKey))
            products::CarryBalanceHistory(m_ctx.dbPELK, holdingKey(), m_oldKey, key);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    TProductEditor::accept();
}
