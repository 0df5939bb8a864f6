/*
 * Builds and runs a tabbed editor for one annuity row, plus the two small dialogs that edit its
 * deposits and its indexed allocations. The constructor opens the lookup lists and creates the
 * detail tables; bindMaster ties those tables to the annuity's key and, the first time, builds the
 * tab pages; the first showEvent then sets which tabs open and fills the deposit total. The grids
 * are read-only views of the detail tables, and the buttons put a table into insert or edit before
 * a dialog runs on it. The deposit dialog posts its row itself, while the allocation dialog leaves
 * the post to its caller. Totals are read from the database after a change rather than summed from
 * the grids, so they count stored rows and not a row still being edited.
 */
#include "products/fmannuityedit.h"

#include <cmath>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/containergrid.h"
#include "clients/noteseditorframe.h"
#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/columnshares.h"
#include "platform/ui/calculator.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "products/core/productformat.h"
#include "products/fmcommlist.h"
#include "shell/core/appcontext.h"

namespace {

// Widths of the input fields in characters. MoneyChars also sets the least width of the total
// under the deposit grid.
constexpr int MoneyChars = 14;
constexpr int RateChars = 10;
// The destructor writes the panel's width under this name and buildIndexed reads it back, so a
// changed name loses the width a user has saved.
const QString AllocationPanelWidth = QStringLiteral("PanelAllocationList.Width");

// Serves the allocation total and the percentage columns of both grids. Those columns test for
// null before they call it, so an empty field stays blank while a stored zero shows as 0%.
QString percentText(double value)
{
    // The picture writes no digits for nothing at all; a total says 0%.
    return value == 0 ? QStringLiteral("0%")
                      : products::FormatNumber(QString::fromLatin1(products::RateFormat), value);
}

// Makes a list whose rows are changed through dialogs and buttons, never in the cells. The parent
// owns the grid; the caller still has to put it in a layout and attach a model.
QTableView *makeGrid(QWidget *parent, const QString &name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    // Both grids open their edit dialog on a double-click, which by Qt's defaults could also start
    // an editor inside the cell.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

void showDbError(const db::Error &e, QWidget *parent)
{
    ui::showError(e.message(), parent);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The deposit dialog

TfmAdepositEdit::TfmAdepositEdit(db::Table &deposits, QWidget *parent) : QDialog(parent), m_deposits(deposits)
{
    // The controls are bound to the table, not to a copy, so what they write lands in the table's
    // current row. The dialog does not start the insert or edit itself: DepositClick does that
    // between building the dialog and running it.
    auto *layout = new QVBoxLayout(this);
    auto *p = new ui::FormPanel(&deposits, 1, this);
    int row = 0;
    db_depositdate = p->addDate(row++, 0, QStringLiteral("Deposit Date"), ADEPOSIT::DepositDate);
    db_depositdate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    db_amount = p->addEdit(row++, 0, {QStringLiteral("Amount"), ADEPOSIT::Amount, MoneyChars});
    db_mode = p->bound(new ui::DBComboBox(p), ADEPOSIT::Mode);
    db_mode->setItems(AnnuityDepositModeTexts());
    p->put(row++, 0, QStringLiteral("Mode"), {db_mode});
    db_rate = p->addEdit(row++, 0, {QStringLiteral("Rate"), ADEPOSIT::Rate, RateChars});
    // By now row has counted the four lines, 0 to 3, so finish gets 4. A field added above with
    // row++ needs no change here.
    p->finish(row);
    layout->addWidget(p);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    connect(OKBtn, &QPushButton::clicked, this, &TfmAdepositEdit::OKBtnClick);
    resize(340, 200);
}

// Stores the deposit before the dialog closes, so a caller that sees Accepted can rely on the row
// being posted and must not post it again.
void TfmAdepositEdit::OKBtnClick()
{
    // When a control's input cannot be committed the dialog stays open and nothing is posted.
    if (!ui::commitDataControls(this, &m_deposits))
        return;
    try {
        m_deposits.post();
    } catch (const db::Error &e) {
        // A failed post ends the dialog as a cancel. The pending row is dropped first, so the
        // table does not stay in insert or edit, and the rejection makes DepositClick skip the
        // question about the current value.
        showDbError(e, this);
        if (m_deposits.isEditing())
            m_deposits.cancel();
        reject();
        return;
    }
    accept();
}

void TfmAdepositEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A child widget that accepts the double-click, such as a text field, keeps it, so this runs
    // for clicks that reach the dialog. The calculator is modal, and nothing is read back from it
    // into the deposit.
    QDialog::mouseDoubleClickEvent(event);
    ui::CalculatorDialog calculator(this);
    calculator.exec();
}

// ---------------------------------------------------------------------------------------------
// The allocation dialog

TfmAIXAllocEdit::TfmAIXAllocEdit(AppContext &ctx, db::Table &allocations, db::Table *descriptions, QWidget *parent)
    : QDialog(parent)
{
    // The percentage limit is not set here: the caller puts a range on the AllocationPct field
    // before it opens the dialog, because the limit depends on what the other allocations already
    // take.
    setWindowTitle(QStringLiteral("Indexed Annuity Allocation"));
    auto *layout = new QVBoxLayout(this);
    auto *p = new ui::FormPanel(&allocations, 1, this);
    const LookupControls name = MakeLookup(ctx, *p, descriptions, AIXALLOC::AllocationName, {AIXDESC::Description},
                                           QStringLiteral("Add/Edit/Delete Allocation Descriptions"), 11,
                                           QStringLiteral("<unassigned>"));
    db_allocationname = name.combo;
    AllocationDescriptionLookupBtn = name.button;
    p->put(0, 0, QStringLiteral("Allocation Description"), {db_allocationname, AllocationDescriptionLookupBtn});
    db_allocationpct = p->addEdit(1, 0, {QStringLiteral("Allocation Percentage"), AIXALLOC::AllocationPct, RateChars});
    p->finish(2);
    layout->addWidget(p);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    // Unlike the deposit dialog this one commits the controls but does not post. The row is still
    // in insert or edit when the dialog is accepted, and the caller must post or cancel it. The
    // table is captured by reference and has to outlive the dialog.
    connect(OKBtn, &QPushButton::clicked, this, [this, &allocations] {
        if (ui::commitDataControls(this, &allocations))
            accept();
    });
    resize(420, 140);
}

// ---------------------------------------------------------------------------------------------
// The annuity editor

TfmAnnuityEdit::TfmAnnuityEdit(AppContext &ctx, QWidget *parent)
    : TProductEditor(ctx, QStringLiteral("Annuity Information"), QStringLiteral("AnnuityEditWindow"), parent)
{
    m_company = OpenLookupList(ctx.dbPELK, QStringLiteral("COMPANY"), this);
    m_ptype = OpenLookupList(ctx.dbPELK, QStringLiteral("PTYPE"), this);
    m_comagent = OpenLookupList(ctx.dbPELK, QStringLiteral("COMAGENT"), this);
    DBaixdesc = OpenLookupList(ctx.dbPELK, QStringLiteral("AIXDESC"), this);
    // The two detail tables are only created here. They are opened in bindMaster, since they need
    // the annuity row as their master. The lookup lists above do not depend on that row.
    DBadeposit = new db::Table(ctx.dbPELK, QStringLiteral("ADEPOSIT"), this);
    DBaixalloc = new db::Table(ctx.dbPELK, QStringLiteral("AIXALLOC"), this);
    // A deposit's rate has fixed limits, so they are set once for the life of the table. The limit
    // of an allocation's percentage changes with the total and is set anew before each allocation
    // dialog.
    DBadeposit->setFieldRange(ADEPOSIT::Rate, products::LowestPercent, products::HighestPercent);

    auto *layout = new QVBoxLayout(this);
    TNannuity = new QTabWidget(this);
    TNannuity->setObjectName(QStringLiteral("TNannuity"));
    layout->addWidget(TNannuity, 1);
    // Notes and Containers are made before there is an annuity row, and bindMaster later places
    // them in tabs and binds them to the row.
    Notes = makeNotes(QStringLiteral("AnnuityNotes"), LentTimer::AnnuityCommentsSB);
    Containers = new TContainerGrid(ctx.dbPELK, this);
    const QList<QPushButton *> more = addFootRow(layout, {QStringLiteral("C&ommission"), QStringLiteral("&Help")});
    CommissionBtn = more[0];
    HelpBtn = more[1];
    connect(CommissionBtn, &QPushButton::clicked, this, &TfmAnnuityEdit::CommissionBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    // Connected while there are no tabs yet. Adding the first one makes it current and sends index
    // 0, which tabChanged ignores; the cases that touch controls belong to later tabs, which exist
    // by the time they can be chosen.
    connect(TNannuity, &QTabWidget::currentChanged, this, &TfmAnnuityEdit::tabChanged);
    resize(780, 560);
    m_storage->activate();
}

// The splitter and the panel are null when no row was ever bound, and then there is no width to
// keep. Both are child widgets, which Qt deletes after this body has run, so the width can still
// be read here.
TfmAnnuityEdit::~TfmAnnuityEdit()
{
    if (IndexedSplitter && PanelAllocationList)
        m_storage->writeInteger(AllocationPanelWidth, PanelAllocationList->width());
}

// The client, dependent and sequence number that mark this annuity in the detail tables, read from
// the row at each call. Without a row the numbers are all 0.
products::ProductKey TfmAnnuityEdit::key() const
{
    db::Table *row = master();
    if (!row)
        return {0, 0, products::ProductKind::Annuity, 0};
    return {row->field(ANNUITY::ClientID).asInteger(), row->field(ANNUITY::DependentID).asInteger(),
            products::ProductKind::Annuity, row->field(ANNUITY::SequenceNo).asInteger()};
}

// Can run again for the same editor: the detail tables, the notes and the containers are bound at
// every call, while the pages and the signal connection are made at the first call only.
void TfmAnnuityEdit::bindMaster(db::Table &row)
{
    const QStringList keyFields = {ANNUITY::ClientID, ANNUITY::DependentID, ANNUITY::SequenceNo};
    try {
        for (db::Table *detail : {DBadeposit, DBaixalloc}) {
            // The table is closed before its index and master change, and reopened on the rows
            // that share the annuity's three key fields. The order of keyFields matters, as it is
            // paired with the primary key index.
            detail->close();
            detail->setIndexName(QStringLiteral("idxPrimaryKey"));
            detail->setMaster(&row, keyFields);
            detail->open();
        }
    } catch (const db::Error &e) {
        // An error ends the loop, so a failure with the deposits leaves the allocations unopened
        // too. The pages are still built, and handlers such as DepositClick and
        // EditAllocationClick test isActive before they use a table.
        ui::showError(QStringLiteral("ERROR: ") + e.message(), this);
    }
    // PanelGeneral doubles as the mark that the pages exist. Without this test a second call would
    // add the six tabs again and connect fieldChanged twice.
    if (!PanelGeneral) {
        PanelGeneral = new ui::FormPanel(&row, 2, this);
        PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
        buildGeneral(*PanelGeneral);
        // The tabs must be added in the order of the Page enum, because updateTabs, tabChanged and
        // showEvent use its values as tab indexes: General is 0, Indexed 1, and so on to the
        // containers at 5.
        TNannuity->addTab(PanelGeneral, QStringLiteral("&1 General"));
        TNannuity->addTab(buildIndexed(row), QStringLiteral("&2 Indexed"));
        TNannuity->addTab(Notes, QStringLiteral("&3 Notes"));
        TNannuity->addTab(buildSurrender(row), QStringLiteral("&4 Surrender Charges"));
        TNannuity->addTab(buildDeposits(), QStringLiteral("&5 Deposits"));
        TNannuity->addTab(Containers, QStringLiteral("&6 Image Containers"));
        Scaling = ui::attachControlScaling(this, m_storage, {PanelGeneral}, ui::ScalingScope::ClickedPanel,
                                           ui::ScalingMessages::plain());
        // Choosing another type of annuity opens or closes the Indexed tab at once, without
        // waiting for a save.
        connect(&row, &db::DataSet::fieldChanged, this, [this, &row](int index) {
            if (row.fieldDef(index).name == ANNUITY::SubType)
                updateTabs();
        });
    }
    Notes->bind(&row, ANNUITY::Comments);
    Containers->setOwner(&row, schema::ImageKind::Annuity);
}

// Fills a grid of two columns line by line: the left control is placed at row and the right one at
// row++, so the right one ends the line. A control added on the left with row++ would push its
// neighbour down a line.
void TfmAnnuityEdit::buildGeneral(ui::FormPanel &p)
{
    int row = 0;
    db_number = p.addEdit(row, 0, {QStringLiteral("&Account #"), ANNUITY::Number, 20});
    const LookupControls company = MakeLookup(m_ctx, p, m_company, ANNUITY::Company, {COMPANY::Name},
                                              QStringLiteral("Add/Edit/Delete Company Names"), 1);
    db_company = company.combo;
    CompanyEditBtn = company.button;
    p.put(row++, 1, QStringLiteral("Compan&y"), {db_company, CompanyEditBtn});
    p.addEdit(row, 0, {QStringLiteral("Other Info"), ANNUITY::Other});
    const LookupControls type = MakeLookup(m_ctx, p, m_ptype, ANNUITY::ProductType, {PTYPE::Name},
                                           QStringLiteral("Add/Edit/Delete Product Types"), 2);
    db_producttype = type.combo;
    ProductEditBtn = type.button;
    p.put(row++, 1, QStringLiteral("Product &Type"), {db_producttype, ProductEditBtn});
    db_currentvalue = p.addEdit(row, 0, {QStringLiteral("&Value"), ANNUITY::CurrentValue, MoneyChars});
    p.addDate(row++, 1, QStringLiteral("As Of"), ANNUITY::AsOf);
    p.addEdit(row, 0, {QStringLiteral("&Initial Rate"), ANNUITY::InitialRate, RateChars});
    db_currentrate = p.addEdit(row++, 1, {QStringLiteral("Current &Rate"), ANNUITY::CurrentRate, RateChars});
    p.addEdit(row, 0, {QStringLiteral("&Guaranteed Rate"), ANNUITY::GuaranteedRate, RateChars});
    p.addEdit(row++, 1, {QStringLiteral("% N/C Withdrawal"), ANNUITY::PctWithdrawal, RateChars});
    p.addDate(row, 0, QStringLiteral("&Maturity Date"), ANNUITY::MaturityDate);
    p.addDate(row++, 1, QStringLiteral("&Trans. Date"), ANNUITY::TxDate);
    p.addDate(row, 0, QStringLiteral("X Date"), ANNUITY::Xdate);
    p.addDate(row++, 1, QStringLiteral("Comm. &Date"), ANNUITY::CommenceDate);
    p.addEdit(row, 0, {QStringLiteral("Payment Option"), ANNUITY::PmtOption});
    // Made without a label or a place of its own, so that the put below can set it beside its
    // button under one label.
    db_owner = p.newEdit({{}, ANNUITY::Owner});
    OwnerBtn = new QPushButton(QStringLiteral("..."), &p);
    OwnerBtn->setToolTip(QStringLiteral("The person shown in the Product Control Center"));
    // Measured from the button's own font, with 16 pixels added around the dots, so the button
    // stays narrow but grows with larger text.
    OwnerBtn->setFixedWidth(OwnerBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    connect(OwnerBtn, &QPushButton::clicked, this, &TfmAnnuityEdit::OwnerBtnClick);
    p.put(row++, 1, QStringLiteral("O&wner"), {db_owner, OwnerBtn});
    p.addEdit(row, 0, {QStringLiteral("&Beneficiary 1"), ANNUITY::Bene});
    db_iratype = p.bound(new ui::DBComboBox(&p), ANNUITY::IRAType);
    SetCodeItems(db_iratype, schema::IraTypes);
    p.put(row++, 1, QStringLiteral("Account Type"), {db_iratype});
    const LookupControls agent = MakeLookup(m_ctx, p, m_comagent, ANNUITY::AgentName, {COMAGENT::Name, COMAGENT::AgentNo},
                                            QStringLiteral("Add/Edit/Delete Agent Names"), 3, QStringLiteral("<unassigned>"));
    db_agentname = agent.combo;
    AgentLookupBtn = agent.button;
    p.put(row, 0, QStringLiteral("Agent/Representative"), {db_agentname, AgentLookupBtn});
    p.put(row++, 1, QString(), {p.bound(new ui::DBCheckBox(QStringLiteral("&Qualified"), &p), ANNUITY::IRAQStatus)});
    db_status = p.bound(new ui::DBComboBox(&p), ANNUITY::Status);
    SetCodeItems(db_status, schema::ProductStatuses);
    p.put(row, 0, QStringLiteral("Status"), {db_status});
    db_subtype = p.bound(new ui::DBComboBox(&p), ANNUITY::SubType);
    SetCodeItems(db_subtype, schema::AnnuitySubTypes);
    p.put(row++, 1, QStringLiteral("Type of Annuity"), {db_subtype});
    // Eleven lines have been counted, 0 to 10, so finish gets 11.
    p.finish(row);
}

// Puts the rate fields on the left and the allocation list on the right of a splitter. The fields
// belong to the annuity row and are saved with it, while the list shows AIXALLOC rows that its
// buttons store one by one.
QWidget *TfmAnnuityEdit::buildIndexed(db::Table &row)
{
    IndexedSplitter = new QSplitter(Qt::Horizontal, this);
    auto *rates = new ui::FormPanel(&row, 1, IndexedSplitter);
    db_indexpartrate = rates->addEdit(0, 0, {QStringLiteral("Participation &Rate"), ANNUITY::IndexPartRate, RateChars});
    rates->addEdit(1, 0, {QStringLiteral("&Participation Rate Cap"), ANNUITY::IndexCapRate, RateChars});
    rates->addEdit(2, 0, {QStringLiteral("&First Year Bonus "), ANNUITY::Year1Bonus, RateChars});
    rates->finish(3);

    PanelAllocationList = new QWidget(IndexedSplitter);
    PanelAllocationList->setObjectName(QStringLiteral("PanelAllocationList"));
    auto *l = new QVBoxLayout(PanelAllocationList);
    auto *buttons = new QHBoxLayout;
    AddAllocationBtn = new QPushButton(QStringLiteral("&Add"), PanelAllocationList);
    EditAllocationBtn = new QPushButton(QStringLiteral("&Edit"), PanelAllocationList);
    DeleteAllocationBtn = new QPushButton(QStringLiteral("&Delete"), PanelAllocationList);
    LabelAllocationTotal = new QLabel(PanelAllocationList);
    LabelAllocationTotal->setObjectName(QStringLiteral("LabelAllocationTotal"));
    for (QPushButton *b : {AddAllocationBtn, EditAllocationBtn, DeleteAllocationBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(LabelAllocationTotal);
    l->addLayout(buttons);
    AllocationGrid = makeGrid(PanelAllocationList, QStringLiteral("AllocationGrid"));
    l->addWidget(AllocationGrid, 1);
    m_allocationModel = new db::DataSetModel(DBaixalloc, this);
    m_allocationModel->setColumns({{AIXALLOC::AllocationName, QStringLiteral("Description")},
                                   {AIXALLOC::AllocationPct, QStringLiteral("Allocation %"),
                                    [](const QVariant &v) { return v.isNull() ? QString() : percentText(v.toDouble()); }}});
    m_allocationModel->attachView(AllocationGrid);
    ui::keepColumnShares(AllocationGrid, {70, 25}, 4);
    connect(m_allocationModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    connect(AddAllocationBtn, &QPushButton::clicked, this, &TfmAnnuityEdit::AddAllocationClick);
    connect(EditAllocationBtn, &QPushButton::clicked, this, &TfmAnnuityEdit::EditAllocationClick);
    connect(DeleteAllocationBtn, &QPushButton::clicked, this, &TfmAnnuityEdit::DeleteAllocationClick);
    connect(AllocationGrid, &QTableView::doubleClicked, this, &TfmAnnuityEdit::EditAllocationClick);
    // A width of 0 means none was saved, and the splitter then keeps its own division. A saved 300
    // gives 460 and 300; a saved 600 would leave 160 for the rates, so they get 200 instead.
    // QSplitter fits the two numbers to the real space in proportion.
    const int width = m_storage->readInteger(AllocationPanelWidth, 0);
    if (width > 0)
        IndexedSplitter->setSizes({std::max(200, 760 - width), width});
    return IndexedSplitter;
}

QWidget *TfmAnnuityEdit::buildSurrender(db::Table &row)
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Surrender Charge Rates Years 1 to 10"), page));
    auto *p = new ui::FormPanel(&row, 2, page);
    for (int year = 1; year <= 10; ++year)
        p->addEdit((year - 1) % 5, (year - 1) / 5,
                   {QString::number(year), QStringLiteral("SCharge%1").arg(year), RateChars});
    p->finish(5);
    l->addWidget(p);
    l->addStretch();
    return page;
}

QWidget *TfmAnnuityEdit::buildDeposits()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    AddDepositBtn = new QPushButton(QStringLiteral("Add"), page);
    AddDepositBtn->setToolTip(QStringLiteral("Add New Deposit"));
    EditDepositBtn = new QPushButton(QStringLiteral("Edit"), page);
    EditDepositBtn->setToolTip(QStringLiteral("Edit Selected Deposit"));
    DeleteDepositBtn = new QPushButton(QStringLiteral("Delete"), page);
    DeleteDepositBtn->setToolTip(QStringLiteral("Delete Selected Deposit"));
    DepositHelpBtn = new QPushButton(QStringLiteral("&Help"), page);
    for (QPushButton *b : {AddDepositBtn, EditDepositBtn, DeleteDepositBtn, DepositHelpBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    l->addLayout(buttons);
    DepositGrid = makeGrid(page, QStringLiteral("DepositGrid"));
    l->addWidget(DepositGrid, 1);
    auto *foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(new QLabel(QStringLiteral("TOTAL"), page));
    DepositTotal = new QLabel(page);
    DepositTotal->setObjectName(QStringLiteral("DepositTotal"));
    // Wide enough for a usual amount, so the word TOTAL beside it does not shift as the sum grows
    // or shrinks.
    DepositTotal->setMinimumWidth(ui::FormPanel::charsWide(DepositTotal, MoneyChars));
    DepositTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    foot->addWidget(DepositTotal);
    l->addLayout(foot);
    m_depositModel = new db::DataSetModel(DBadeposit, this);
    m_depositModel->setColumns(
        {{ADEPOSIT::UniqueID, QStringLiteral("ID")},
         {ADEPOSIT::DepositDate, QStringLiteral("Date"), [](const QVariant &v) { return products::ListDateText(v.toDate()); }},
         {ADEPOSIT::Amount, QStringLiteral("Amount")},
         {ADEPOSIT::Mode, QStringLiteral("Mode")},
         {ADEPOSIT::Rate, QStringLiteral("Rate %"),
          [](const QVariant &v) { return v.isNull() ? QString() : percentText(v.toDouble()); }},
         {ADEPOSIT::TxType, QStringLiteral("Tx Type")}});
    m_depositModel->attachView(DepositGrid);
    connect(m_depositModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    DepositLooks = ui::attachGridLooks(DepositGrid, m_storage);
    // The numbers are the tags DepositClick tells its two uses apart by: 1 adds, 2 edits. A
    // double-click on a row does the same as the Edit button.
    connect(AddDepositBtn, &QPushButton::clicked, this, [this] { DepositClick(1); });
    connect(EditDepositBtn, &QPushButton::clicked, this, [this] { DepositClick(2); });
    connect(DepositGrid, &QTableView::doubleClicked, this, [this] { DepositClick(2); });
    connect(DeleteDepositBtn, &QPushButton::clicked, this, &TfmAnnuityEdit::DeleteDepositClick);
    connect(DepositHelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    return page;
}

// Sets the editor up once, at the first showing that has a row. Later showings, such as after
// being hidden, leave the chosen tab and the focus as they are.
void TfmAnnuityEdit::showEvent(QShowEvent *event)
{
    TProductEditor::showEvent(event);
    if (m_shown || !master())
        return;
    m_shown = true;
    // The commission list is opened by the annuity's key, so the button stays off while the
    // annuity is new.
    CommissionBtn->setEnabled(EditMode != EditModeNew);
    updateTabs();
    TNannuity->setCurrentIndex(pgGeneral);
    db_number->setFocus();
    applyNotesDefaults(Notes);
    ShowDepositTotal();
}

// Runs at the first showing and whenever the SubType field changes. For a new annuity set to
// indexed, indexed is true but stored is false, so the Indexed tab stays closed until the annuity
// has been saved and opened again.
void TfmAnnuityEdit::updateTabs()
{
    db::Table *row = master();
    const bool stored = EditMode != EditModeNew;
    const bool indexed = row && row->isActive()
                         && row->field(ANNUITY::SubType).asString() == QLatin1String(schema::AnnuitySubTypeIndexed);
    TNannuity->setTabEnabled(pgIndexed, stored && indexed);
    TNannuity->setTabEnabled(pgDeposits, stored);
    TNannuity->setTabEnabled(pgContainers, stored);
}

// Moves the focus to the control a user will want first on the chosen page. The allocation total
// is read afresh each time the Indexed page is opened, since showEvent fills only the deposit
// total.
void TfmAnnuityEdit::tabChanged(int index)
{
    switch (index) {
    case pgIndexed:
        ShowAllocationTotal();
        db_indexpartrate->setFocus();
        break;
    case pgNotes:
        Notes->WPRichText->setFocus();
        break;
    case pgDeposits:
        DepositGrid->setFocus();
        break;
    case pgContainers:
        Containers->Grid->setFocus();
        break;
    default:
        break;
    }
}

bool TfmAnnuityEdit::cancelAsks() const
{
    return master() && master()->isModified();
}

// ---- allocations --------------------------------------------------------------------------------

double TfmAnnuityEdit::AllocationTotal()
{
    const products::ProductKey k = key();
    const QVariant total = m_ctx.dbPELK.scalar(
        QStringLiteral("SELECT SUM(AllocationPct) AS colTotal FROM AIXALLOC WHERE ClientID = :ClientID "
                       "AND DependentID = :DependentID AND SequenceNo = :SequenceNo"),
        {{QStringLiteral("ClientID"), k.ClientID},
         {QStringLiteral("DependentID"), k.DependentID},
         {QStringLiteral("SequenceNo"), k.Seq}});
    // Percentages carry four decimals; sums of them must not drift past 100 by a binary crumb.
    return std::round(total.toDouble() * 10000) / 10000;
}

// Shows the total in red while it is below 100 percent and in black once the annuity is fully
// allocated. The handlers that add, edit or delete an allocation call this last, so the label
// follows the stored rows.
void TfmAnnuityEdit::ShowAllocationTotal()
{
    double total = 0;
    try {
        total = AllocationTotal();
    } catch (const db::Error &e) {
        showDbError(e, this);
    }
    LabelAllocationTotal->setText(percentText(total));
    QPalette palette = LabelAllocationTotal->palette();
    palette.setColor(QPalette::WindowText, total >= products::HighestPercent ? Qt::black : Qt::red);
    LabelAllocationTotal->setPalette(palette);
}

void TfmAnnuityEdit::AddAllocationClick()
{
    // An allocation is stored under the annuity's key as soon as its dialog is accepted, so the
    // annuity itself has to be stored first.
    if (EditMode == EditModeNew) {
        ui::showWarning(QStringLiteral("New Allocations Not, save changes and reopen."), this);
        return;
    }
    try {
        const double total = AllocationTotal();
        if (total >= products::HighestPercent) {
            ui::showError(QStringLiteral("Allocations Already 100 Percent!"), this);
            return;
        }
        // The share still free is both the upper limit and the suggested value. With 70 percent
        // allocated the dialog opens with 30 and takes no more than that.
        const double left = products::HighestPercent - total;
        DBaixalloc->setFieldRange(AIXALLOC::AllocationPct, products::LowestPercent, left);
        DBaixalloc->insert();
        DBaixalloc->field(AIXALLOC::AllocationName).setString(QString());
        DBaixalloc->field(AIXALLOC::AllocationPct).setFloat(left);
        TfmAIXAllocEdit dlg(m_ctx, *DBaixalloc, DBaixdesc, this);
        // The dialog has only committed its controls, so the row is posted here. If the post
        // fails, the handler below finds the table still in insert and drops the row.
        if (dlg.exec() == QDialog::Accepted)
            DBaixalloc->post();
        else
            DBaixalloc->cancel();
    } catch (const db::Error &e) {
        // A name this annuity has already, a row another user took: nothing is stored.
        if (DBaixalloc->isEditing())
            DBaixalloc->cancel();
        showDbError(e, this);
    }
    ShowAllocationTotal();
}

void TfmAnnuityEdit::EditAllocationClick()
{
    if (EditMode == EditModeNew) {
        ui::showWarning(QStringLiteral("Save changes and re-open Annuity."), this);
        return;
    }
    if (!DBaixalloc->isActive() || DBaixalloc->isEmpty())
        return;
    try {
        // Read before the edit starts, because it is needed twice: to take this row's own share
        // out of the total, and to restore the row if the total turns out too high.
        const double old = DBaixalloc->field(AIXALLOC::AllocationPct).asFloat();
        // The row may grow into its own share plus what is free. With a total of 90 and an old
        // value of 30 the others take 60, so up to 40 is allowed.
        DBaixalloc->setFieldRange(AIXALLOC::AllocationPct, products::LowestPercent,
                                  products::HighestPercent - (AllocationTotal() - old));
        DBaixalloc->edit();
        TfmAIXAllocEdit dlg(m_ctx, *DBaixalloc, DBaixdesc, this);
        if (dlg.exec() != QDialog::Accepted) {
            DBaixalloc->cancel();
            ShowAllocationTotal();
            return;
        }
        DBaixalloc->post();
        // The total is read again after the post, since the range rests on a sum taken before the
        // dialog opened. If the others took 60 then and 70 now, a new value of 40 makes 110 and is
        // taken back. Exactly 100 passes.
        if (AllocationTotal() > products::HighestPercent) {
            // Another user's allocations came in meanwhile.
            ui::showWarning(QStringLiteral("Total Exceeds 100 percent. Changes reversed."), this);
            // The old value can lie outside the range set above, for instance when the total was
            // over 100 before the edit, so the range is lifted before that value is written back.
            DBaixalloc->clearFieldRange(AIXALLOC::AllocationPct);
            DBaixalloc->edit();
            DBaixalloc->field(AIXALLOC::AllocationPct).setFloat(old);
            DBaixalloc->post();
        } else {
            // A description typed by hand and not yet in the list is added to it, so it can be
            // picked next time. The allocation is already posted here: if adding the description
            // fails, the error is shown but the allocation stays.
            const QString name = DBaixalloc->field(AIXALLOC::AllocationName).asString();
            if (!name.isEmpty()
                && m_ctx.dbPELK
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM AIXDESC WHERE Description = :Name"),
                                   {{QStringLiteral("Name"), name}})
                           .toInt()
                       == 0) {
                m_ctx.dbPELK.execute(QStringLiteral("INSERT INTO AIXDESC (Description) VALUES (:Name)"),
                                     {{QStringLiteral("Name"), name}});
                // The name was inserted by a direct statement, past the open lookup table, which
                // has to be reread to show it.
                DBaixdesc->refresh();
            }
        }
    } catch (const db::Error &e) {
        if (DBaixalloc->isEditing())
            DBaixalloc->cancel();
        showDbError(e, this);
    }
    ShowAllocationTotal();
}

// Removes the selected allocation at once, without the question that DeleteDepositClick asks. The
// total is shown again even after an error, so the label matches what is still stored.
void TfmAnnuityEdit::DeleteAllocationClick()
{
    if (!DBaixalloc->isActive() || DBaixalloc->isEmpty())
        return;
    try {
        DBaixalloc->remove();
    } catch (const db::Error &e) {
        showDbError(e, this);
    }
    ShowAllocationTotal();
}

// ---- deposits -------------------------------------------------------------------------------------

void TfmAnnuityEdit::ShowDepositTotal()
{
    // Uses a query of its own instead of stepping through DBadeposit, which would move the row
    // selected in the grid. The amounts are added as currency values, and if the query fails the
    // label keeps its former text.
    const products::ProductKey k = key();
    try {
        db::Query q(m_ctx.dbPELK,
                    QStringLiteral("SELECT Amount FROM ADEPOSIT WHERE ClientID = :ClientID AND DependentID = :DependentID "
                                   "AND SequenceNo = :SequenceNo"));
        q.setParam(QStringLiteral("ClientID"), k.ClientID);
        q.setParam(QStringLiteral("DependentID"), k.DependentID);
        q.setParam(QStringLiteral("SequenceNo"), k.Seq);
        q.open();
        products::AnnuityTotals totals;
        for (; !q.eof(); q.next())
            totals.add(q.field(0).asCurrency());
        DepositTotal->setText(products::MoneyFieldText(totals.Balance));
    } catch (const db::Error &e) {
        showDbError(e, this);
    }
}

// Runs the whole course of one deposit: start the insert or edit, let the dialog post it, offer to
// carry a new deposit into the annuity's value, and store the two together through
// detailRowStored.
void TfmAnnuityEdit::DepositClick(int tag)
{
    db::Table *row = master();
    // Adding works on an empty list; editing needs a row to stand on.
    if (!row || !DBadeposit->isActive() || (tag == 2 && DBadeposit->isEmpty()))
        return;
    const bool adding = tag == 1;
    try {
        TfmAdepositEdit dlg(*DBadeposit, this);
        if (adding) {
            dlg.setWindowTitle(QStringLiteral("AddDeposit"));
            DBadeposit->insert();
            // A new deposit starts with the annuity's current rate, which the user can change in
            // the dialog.
            DBadeposit->field(ADEPOSIT::Rate).setFloat(row->field(ANNUITY::CurrentRate).asFloat());
        } else {
            dlg.setWindowTitle(QStringLiteral("EditDeposit"));
            DBadeposit->edit();
        }
        if (dlg.exec() != QDialog::Accepted) {
            // After Cancel the row is still in insert or edit and is dropped here. After a failed
            // post the dialog has already dropped it, hence the test.
            if (DBadeposit->isEditing())
                DBadeposit->cancel();
            ShowDepositTotal();
            return;
        }
        // From here on the dialog has posted the deposit, so the fields read below are those of a
        // stored row.
        ListChanged = true;
        // Offered for new deposits only. An edited deposit may already be counted in the current
        // value, and adding it again would count it twice.
        if (adding && ui::askYesNo(QStringLiteral("Update the Current Value?"), this)) {
            const products::AnnuityValue now{row->field(ANNUITY::AsOf).asDate(), row->field(ANNUITY::CurrentRate).asFloat(),
                                             row->field(ANNUITY::CurrentValue).asCurrency()};
            const products::AnnuityDeposit deposit{DBadeposit->field(ADEPOSIT::DepositDate).asDate(),
                                                   DBadeposit->field(ADEPOSIT::Amount).asCurrency(),
                                                   DBadeposit->field(ADEPOSIT::Mode).asString(),
                                                   DBadeposit->field(ADEPOSIT::Rate).asFloat()};
            const products::AnnuityValue after = products::ValueAfterDeposit(now, deposit);
            // The annuity row may already be in edit with the user's unsaved changes, and those
            // are kept.
            if (!row->isEditing())
                row->edit();
            // Rate and date are written as a pair when either differs, and left untouched when the
            // deposit changes neither. The current value is written in both cases.
            if (after.CurrentRate != now.CurrentRate || after.AsOf != now.AsOf) {
                row->field(ANNUITY::CurrentRate).setFloat(after.CurrentRate);
                row->field(ANNUITY::AsOf).setDate(after.AsOf);
            }
            row->field(ANNUITY::CurrentValue).setCurrency(after.CurrentValue);
        }
        // The stored deposit and the value it changed are saved together or not at all.
        detailRowStored();
    } catch (const db::Error &e) {
        if (DBadeposit->isEditing())
            DBadeposit->cancel();
        showDbError(e, this);
    }
    ShowDepositTotal();
}

void TfmAnnuityEdit::DeleteDepositClick()
{
    if (!DBadeposit->isActive() || DBadeposit->isEmpty())
        return;
    // The question comes before the row is touched, so a No leaves everything as it was.
    if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure ?"), this))
        return;
    try {
        // If the removal fails, the exception skips detailRowStored and the deposit stays. The
        // total is reread in either case.
        DBadeposit->remove();
        detailRowStored();
    } catch (const db::Error &e) {
        showDbError(e, this);
    }
    ShowDepositTotal();
}

// ---- the rest --------------------------------------------------------------------------------------

void TfmAnnuityEdit::OwnerBtnClick()
{
    db::Table *row = master();
    if (!row)
        return;
    try {
        // The field can be written only while the row is in edit, and a row already there keeps
        // its other changes. Nothing is posted here: the new owner is saved or dropped with the
        // rest of the annuity.
        if (!row->isEditing())
            row->edit();
        row->field(ANNUITY::Owner).setString(PersonName);
    } catch (const db::Error &e) {
        showDbError(e, this);
    }
}

void TfmAnnuityEdit::CommissionBtnClick()
{
    // Without a row key() would give only zeros, which name no annuity.
    if (master())
        ShowCommissionList(m_ctx, this, key());
}
