/*
 * Edits one variable annuity or variable life contract with its sub-accounts and their
 * transactions. The three tables form a chain: the sub-accounts follow the number in the contract
 * row, and the transactions follow the current sub-account. The editor puts a detail row into
 * insert or edit state and runs a dialog on it; the sub-account dialog posts its row itself, while
 * a transaction is posted by the editor after its dialog closes. After a change,
 * subAccountsChanged rereads the grid, the total and the page states. A VariableEditorKind and a
 * set of table names carry the differences between the two products.
 */
#include "products/fmvannuityedit.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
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
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/ui/calculator.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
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
#include "products/fmcusipedit.h"
#include "shell/core/appcontext.h"

using products::ProductKind;

// The sub-account and transaction tables of both kinds name their columns alike, and the contract
// tables name their shared columns alike: the annuity's constants serve both.

namespace {

constexpr int MoneyChars = 14;
const QString TxListWidth = QStringLiteral("TxSubAccountList.Width");

// The five flags at the end are false here: the balance row of the sub-account dialog starts
// disabled, the fund boxes of a transaction stay enabled but read-only, a double-click edits a
// transaction without the support file, a new contract keeps the container page closed, and the
// annual amount takes no additional sum.
const VariableEditorKind AnnuityKind{ProductKind::VariableAnnuity,
                                     "Variable Annuity Information",
                                     "VannEditWindow",
                                     "VariableAnnuityNotes",
                                     LentTimer::VannCommentsSB,
                                     schema::ImageKind::VariableAnnuity,
                                     "Variable Annuity Sub-Account Information",
                                     false,
                                     false,
                                     false,
                                     false,
                                     false};
// All five flags are true for life: the balance row starts enabled, the fund boxes of a
// transaction are disabled, a double-click on a transaction needs the support file, the container
// page opens for a new contract too, and the additional sum goes into the annual amount.
const VariableEditorKind LifeKind{ProductKind::VariableLife,
                                  "Variable Life Information",
                                  "VLifeEditWindow",
                                  "VariableLifeNotes",
                                  LentTimer::VlifeCommentsSB,
                                  schema::ImageKind::VariableLife,
                                  "Variable Life Sub-Account Information",
                                  true,
                                  true,
                                  true,
                                  true,
                                  true};

QString picture(const char *format, const QVariant &v)
{
    return v.isNull() ? QString() : products::FormatNumber(QString::fromLatin1(format), v.toDouble());
}

QString dateText(const QVariant &v)
{
    return products::ListDateText(v.toDate());
}

QTableView *makeGrid(QWidget *parent, const QString &name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Codes and dates need less room than the default column.
    grid->horizontalHeader()->setDefaultSectionSize(grid->fontMetrics().horizontalAdvance(QStringLiteral("99/99/99999")) + 12);
    return grid;
}

QPushButton *smallButton(QWidget *parent, const QString &hint)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setToolTip(hint);
    // A push button in a QDialog otherwise takes part in the Enter key handling, and Enter in a
    // field could then start a search or a calculation.
    b->setAutoDefault(false);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    return b;
}

// Unit values and prices carry up to six decimals.
const char *const UnitValueFormat = "\"$\"#,###,###.00####";

} // namespace

// A kind other than VariableLife gets the annuity description. The reference is to a constant, so
// it may be kept for as long as the program runs.
const VariableEditorKind &VariableEditorKindOf(ProductKind kind)
{
    return kind == ProductKind::VariableLife ? LifeKind : AnnuityKind;
}

// ---------------------------------------------------------------------------------------------
// The sub-account dialog

TfmVannEditSA::TfmVannEditSA(AppContext &ctx, const VariableEditorKind &kind, db::Table &subAccount, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind), m_row(subAccount)
{
    setWindowTitle(QString::fromLatin1(kind.subAccountCaption));
    m_ptype = OpenLookupList(ctx.dbPELK, QStringLiteral("PTYPE"), this);
    m_iclass = OpenLookupList(ctx.dbPELK, QStringLiteral("ICLASS"), this);
    const products::VariableTables &tables = products::VariableTablesOf(kind.kind);

    auto *layout = new QVBoxLayout(this);
    auto &p = *(Panel = new ui::FormPanel(&subAccount, 1, this));
    p.setObjectName(QStringLiteral("Panel"));
    int r = 0;
    db_cusip = p.newEdit({{}, VANNSA::CUSIP, 11});
    db_cusip->setCharCase(ui::CharCase::Upper);
    // A fund comes from the CUSIP list only, so that the pair names a fund the list knows.
    db_cusip->link()->setReadOnly(true);
    CusipSearchBtn = smallButton(&p, QStringLiteral("Search"));
    p.put(r++, 0, QStringLiteral("CUSIP"), {db_cusip, CusipSearchBtn}, ui::FormCell::packed());
    db_fundcode = p.newEdit({{}, VANNSA::FundCode, 9});
    if (tables.hasSymbol) {
        db_symbol = p.newEdit({{}, VANNSA::QSymbol, 8});
        db_symbol->setCharCase(ui::CharCase::Upper);
        p.put(r++, 0, QStringLiteral("Fund"), {db_fundcode, p.newLabel(QStringLiteral("Symbol")), db_symbol},
              ui::FormCell::packed());
    } else {
        p.put(r++, 0, QStringLiteral("Fund"), {db_fundcode}, ui::FormCell::packed());
    }
    const LookupControls iclass = MakeLookup(ctx, p, m_iclass, VANNSA::IClass, {ICLASS::Name},
                                             QStringLiteral("Add/Edit/Delete Investment Class Names"), 4,
                                             QStringLiteral("<unassigned>"));
    db_iclass = iclass.combo;
    IClassEditBtn = iclass.button;
    p.put(r++, 0, QStringLiteral("Investment Class"), {db_iclass, IClassEditBtn});
    db_allocation = p.addEdit(r++, 0, {QStringLiteral("Allocation %"), VANNSA::Allocation, 10});
    const LookupControls ptype = MakeLookup(ctx, p, m_ptype, VANNSA::ProductType, {PTYPE::Name},
                                            QStringLiteral("Add/Edit/Delete Product Types"), 2,
                                            QStringLiteral("<unassigned>"));
    db_producttype = ptype.combo;
    ProductTypeEditBtn = ptype.button;
    p.put(r++, 0, QStringLiteral("Subaccount Type/Fund Name"), {db_producttype, ProductTypeEditBtn});
    db_fixedacct = p.bound(new ui::DBCheckBox(QStringLiteral("Fixed Account"), &p), VANNSA::FixedAcct);
    p.put(r++, 0, QString(), {db_fixedacct});
    // The three captions are members and their boxes are bound to the unit fields just as a start:
    // followFixedAccount renames and rebinds them when the row is a fixed account.
    RateLabel = p.newLabel(QStringLiteral("Unit Value"));
    db_rate = p.newEdit({{}, VANNSA::UnitValue, MoneyChars});
    p.put(r++, 0, RateLabel, {db_rate});
    RateDateLabel = p.newLabel(QStringLiteral("Unit Value As Of"));
    db_ratedate = p.newDateEdit(VANNSA::UVAsOf);
    p.put(r++, 0, RateDateLabel, {db_ratedate});
    BalanceLabel = p.newLabel(QStringLiteral("Unit Balance"));
    db_balance = p.newEdit({{}, VANNSA::UnitBalance, MoneyChars});
    p.put(r++, 0, BalanceLabel, {db_balance});
    db_value = p.newEdit({{}, VANNSA::CurrentValue, MoneyChars});
    db_asof = p.newDateEdit(VANNSA::AsOf);
    db_asof->setMinimumWidth(ui::FormPanel::charsWide(db_asof, 13));
    p.put(r++, 0, QStringLiteral("Value"), {db_value, p.newLabel(QStringLiteral("As Of")), db_asof},
          ui::FormCell::packed());
    p.finish(r);
    layout->addWidget(&p, 1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    // Removes whatever the helper connected from the button to the dialog, so that Save runs
    // OKBtnClick alone. With an accept still attached, the dialog would close even when the fund
    // is refused or the post fails.
    disconnect(OKBtn, nullptr, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, &TfmVannEditSA::OKBtnClick);
    connect(CusipSearchBtn, &QPushButton::clicked, this, &TfmVannEditSA::CusipSearchClick);
    connect(db_fixedacct, &ui::DBCheckBox::edited, this, [this] { followFixedAccount(); });
    // The three boxes start disabled for an annuity and enabled for life; a double-click on the
    // dialog flips them.
    for (QWidget *w : {static_cast<QWidget *>(db_balance), static_cast<QWidget *>(db_value),
                       static_cast<QWidget *>(db_asof)})
        w->setEnabled(kind.balanceRowStartsEnabled);
    resize(440, sizeHint().height());
}

// This work waits for the first show because the opener sets EditMode and AccountNumber after
// construction. m_shown keeps a later show from taking a half-edited key as the old one.
void TfmVannEditSA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (EditMode == EditModeOpen) {
        // The key as stored, before the user can change it. OKBtnClick compares it with the key at
        // saving and, if they differ, carries the fund change from this key to the new one.
        m_old = {AccountNumber, m_row.field(VANNSA::CUSIP).asString(), m_row.field(VANNSA::FundCode).asString()};
        // A stored sub-account changes its fund through the CUSIP list alone, and never its kind.
        db_fundcode->link()->setReadOnly(true);
        db_fixedacct->setEnabled(false);
    }
    followFixedAccount();
    db_allocation->setFocus();
}

// One set of boxes serves both kinds of sub-account. A ticked FixedAcct points them at FixedRate,
// MaturityDate and GrtyPeriod, otherwise they show UnitValue, UVAsOf and UnitBalance. Just the
// binding moves: nothing here clears the fields left behind, so switching back shows what the row
// still holds in them. A closed table counts as not fixed.
void TfmVannEditSA::followFixedAccount()
{
    const bool fixed = m_row.isActive() && m_row.field(VANNSA::FixedAcct).asBoolean();
    RateLabel->setText(fixed ? QStringLiteral("Fixed Rate") : QStringLiteral("Unit Value"));
    RateDateLabel->setText(fixed ? QStringLiteral("Maturity Date") : QStringLiteral("Unit Value As Of"));
    BalanceLabel->setText(fixed ? QStringLiteral("Guarantee Period") : QStringLiteral("Unit Balance"));
    db_rate->link()->bind(&m_row, fixed ? VANNSA::FixedRate : VANNSA::UnitValue);
    db_ratedate->link()->bind(&m_row, fixed ? VANNSA::MaturityDate : VANNSA::UVAsOf);
    db_balance->link()->bind(&m_row, fixed ? VANNSA::GrtyPeriod : VANNSA::UnitBalance);
    // The format must change together with the binding, or a fixed rate of 4.5 would be shown as a
    // unit value with a dollar sign. The empty function leaves the box without a format of its
    // own.
    db_rate->setDisplayFormat(fixed ? std::function<QString(const db::Field &)>()
                                    : [](const db::Field &f) { return picture(UnitValueFormat, f.value()); });
}

bool TfmVannEditSA::balanceRowEnabled() const
{
    return db_balance->isEnabled();
}

// The state of the balance box stands for all three, since the constructor and this method set
// them together.
void TfmVannEditSA::ToggleBalanceRow()
{
    const bool on = !db_balance->isEnabled();
    for (QWidget *w : {static_cast<QWidget *>(db_balance), static_cast<QWidget *>(db_value),
                       static_cast<QWidget *>(db_asof)})
        w->setEnabled(on);
    if (on)
        db_balance->setFocus();
}

// Qt hands a double-click on to the dialog when no child widget takes it, so a double-click on the
// free area opens or closes the balance row.
void TfmVannEditSA::mouseDoubleClickEvent(QMouseEvent *event)
{
    QDialog::mouseDoubleClickEvent(event);
    ToggleBalanceRow();
}

// Picks a fund from the CUSIP list and writes its code pair into the row. Both fields are set
// before the product type question, so answering No keeps the new fund with the old type. The row
// stays unposted until OKBtnClick.
void TfmVannEditSA::CusipSearchClick()
{
    TfmCusipEdit picker(m_ctx, this);
    picker.Cusip = db_cusip->text();
    picker.FundCode = db_fundcode->text();
    if (picker.exec() != QDialog::Accepted)
        return;
    try {
        if (!m_row.isEditing())
            m_row.edit();
        m_row.field(VANNSA::CUSIP).setString(picker.Cusip);
        m_row.field(VANNSA::FundCode).setString(picker.FundCode);
        if (!ui::askYesNo(QStringLiteral("Update Product Type using Fund Name from CUSIP Table?"), this))
            return;
        // The fund is looked up by the pair just chosen. Without an entry the name stays empty,
        // and the product type is set to that empty text.
        const std::optional<products::CusipEntry> fund = products::FindCusip(m_ctx.dbPELK, picker.Cusip, picker.FundCode);
        const QString fundName = fund ? fund->FundName : QString();
        // A name the list cannot take still names the sub-account.
        try {
            // On true, the open PTYPE table and the combo's list are reread before the field is
            // set, so that the combo has the name to show.
            if (products::AddListName(m_ctx.dbPELK, QStringLiteral("PTYPE"), fundName)) {
                m_ptype->refresh();
                db_producttype->reloadList();
            }
        } catch (const db::Error &) {
        }
        m_row.field(VANNSA::ProductType).setString(fundName);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Saves in steps that can each stop it: the boxes are committed to the row, the fund pair must be
// in the CUSIP list, and the row must post. A changed fund is carried over after that. The commit
// has to come first because the key is read from the row and not from the boxes.
void TfmVannEditSA::OKBtnClick()
{
    if (!ui::commitDataControls(this, &m_row))
        return;
    const products::SubAccountKey now{AccountNumber, m_row.field(VANNSA::CUSIP).asString(),
                                      m_row.field(VANNSA::FundCode).asString()};
    try {
        if (!products::FindCusip(m_ctx.dbPELK, now.Cusip, now.FundCode)) {
            ui::showError(QStringLiteral("Invalid Cusip-Fund Combination"), this);
            return;
        }
        if (m_row.isEditing())
            m_row.post();
    } catch (const db::Error &e) {
        // A second sub-account of the fund, a row another user changed: the dialog stays open.
        ui::showError(e.message(), this);
        return;
    }
    // A new sub-account has no earlier key, and an unchanged key needs no carrying. If contract A1
    // moves from fund 0100 to 0200, m_old holds 0100 and now holds 0200, so the carry runs; a
    // change of the allocation alone leaves both keys equal and skips it.
    if (EditMode == EditModeOpen && !(now == m_old)) {
        try {
            ui::WaitCursor hourglass;
            products::CarrySubAccountFund(m_ctx.dbPELK, products::VariableTablesOf(m_kind.kind), m_old, now);
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
    accept();
}

// Cancel, Escape and the window's close button arrive here. The pending insert or edit is undone
// first, so an added row disappears and a changed one gets its stored values back before the
// editor goes on.
void TfmVannEditSA::reject()
{
    try {
        if (m_row.isEditing())
            m_row.cancel();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------
// The transaction dialog

TfmVannTxEdit::TfmVannTxEdit(const VariableEditorKind &kind, db::Table &transaction, db::Table *txTypes,
                             const QString &number, QWidget *parent)
    : QDialog(parent), m_row(transaction)
{
    // Works on the editor's transaction row, which is already in insert or edit state. The dialog
    // just moves values into the row; EditTransaction posts it after an accept and cancels it
    // otherwise.
    auto *layout = new QVBoxLayout(this);
    auto &p = *(Panel = new ui::FormPanel(&transaction, 1, this));
    p.setObjectName(QStringLiteral("Panel"));
    int r = 0;
    AccountNumber = p.newLabel(number);
    p.put(r++, 0, QStringLiteral("Account #"), {AccountNumber});
    db_cusip = p.newEdit({{}, VANNTX::CUSIP, 11});
    db_fundcode = p.newEdit({{}, VANNTX::FundCode, 9});
    // The pair ties the transaction to its sub-account, so it is shown but cannot be edited. For
    // life the boxes are also disabled, which keeps the focus out of them.
    for (ui::DBEdit *e : {db_cusip, db_fundcode}) {
        e->link()->setReadOnly(true);
        if (kind.txFundDisabled)
            e->setEnabled(false);
    }
    p.put(r++, 0, QStringLiteral("Sub-Account"), {db_cusip, p.newLabel(QStringLiteral("Fund")), db_fundcode},
          ui::FormCell::packed());
    db_txdate = p.addDate(r++, 0, QStringLiteral("Transaction Date"), VANNTX::TxDate);
    db_txtype = p.bound(new ui::DBLookupComboBox(&p), VANNTX::TxType);
    db_txtype->setLookup(txTypes, RECCODE::RecordCode, {RECCODE::Description, RECCODE::RecordCode},
                         QStringLiteral("<unassigned>"));
    p.put(r++, 0, QStringLiteral("Transaction Type"), {db_txtype});
    db_description = p.addEdit(r++, 0, {QStringLiteral("Description"), VANNTX::Description});
    db_amount = p.addEdit(r++, 0, {QStringLiteral("Transaction Amount"), VANNTX::Amount, MoneyChars});
    db_unitprice = p.addEdit(r++, 0, {QStringLiteral("Unit Price"), VANNTX::UnitPrice, MoneyChars});
    db_unitprice->setDisplayFormat([](const db::Field &f) { return picture("#,###,##0.000000", f.value()); });
    db_units = p.newEdit({{}, VANNTX::Units, MoneyChars});
    UnitsBtn = smallButton(&p, QStringLiteral("Click to calculate units"));
    db_units->setToolTip(UnitsBtn->toolTip());
    p.put(r++, 0, QStringLiteral("# Units"), {db_units, UnitsBtn}, ui::FormCell::packed());
    db_units->installEventFilter(this);
    connect(UnitsBtn, &QPushButton::clicked, this, &TfmVannTxEdit::UnitsBtnClick);
    // Without a cost basis column neither the box nor its button is made; CostBasisBtnClick tests
    // the pointer for this case.
    if (products::VariableTablesOf(kind.kind).hasCostBasis) {
        db_costbasis = p.newEdit({{}, VANNTX::CostBasis, MoneyChars});
        CostBasisBtn = smallButton(&p, QStringLiteral("Click to use transaction amount"));
        db_costbasis->setToolTip(CostBasisBtn->toolTip());
        p.put(r++, 0, QStringLiteral("Cost Basis"), {db_costbasis, CostBasisBtn}, ui::FormCell::packed());
        db_costbasis->installEventFilter(this);
        connect(CostBasisBtn, &QPushButton::clicked, this, &TfmVannTxEdit::CostBasisBtnClick);
    }
    p.finish(r);
    Panel->installEventFilter(this);
    layout->addWidget(&p, 1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    disconnect(OKBtn, nullptr, this, nullptr);
    // An accept leaves the values in the row, not yet posted. If the commit fails, the dialog
    // stays open.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (ui::commitDataControls(this, &m_row))
            accept();
    });
    resize(420, sizeHint().height());
}

// Lets Insert in the units and cost basis boxes do what the button beside each does, and opens the
// calculator on a double-click on the panel. Handled events return true and go no further. The
// calculator's result is not taken into a field here.
bool TfmVannTxEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        if (watched == db_units) {
            UnitsBtnClick();
            return true;
        }
        if (watched == db_costbasis) {
            CostBasisBtnClick();
            return true;
        }
    }
    if (watched == Panel && event->type() == QEvent::MouseButtonDblClick) {
        ui::CalculatorDialog calculator(this);
        calculator.exec();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The boxes are committed first, because the calculation reads Amount and UnitPrice from the row
// and text just typed may still be in a box. The result replaces what Units held; nothing is
// written when startEdit refuses.
void TfmVannTxEdit::UnitsBtnClick()
{
    if (!ui::commitDataControls(this, &m_row))
        return;
    try {
        if (db_units->link()->startEdit())
            m_row.field(VANNTX::Units)
                .setFloat(products::UnitsFromAmount(m_row.field(VANNTX::Amount).asCurrency(),
                                                    m_row.field(VANNTX::UnitPrice).asFloat()));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Copies the committed Amount into CostBasis, so an amount of 1500 typed right before the click
// gives a cost basis of 1500.
void TfmVannTxEdit::CostBasisBtnClick()
{
    if (!db_costbasis || !ui::commitDataControls(this, &m_row))
        return;
    try {
        if (db_costbasis->link()->startEdit())
            m_row.field(VANNTX::CostBasis).setCurrency(m_row.field(VANNTX::Amount).asCurrency());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// ---------------------------------------------------------------------------------------------
// The editor

TfmVAnnuityEdit::TfmVAnnuityEdit(AppContext &ctx, ProductKind kind, QWidget *parent)
    : TProductEditor(ctx, QString::fromLatin1(VariableEditorKindOf(kind).caption),
                     QString::fromLatin1(VariableEditorKindOf(kind).storageSection), parent),
      m_kind(VariableEditorKindOf(kind)), m_tables(products::VariableTablesOf(kind))
{
    const QString error = QStringLiteral("ERROR: ");
    DBcompany = OpenLookupList(ctx.dbPELK, QStringLiteral("COMPANY"), this, error);
    DBptype = OpenLookupList(ctx.dbPELK, QStringLiteral("PTYPE"), this, error);
    DBcomagent = OpenLookupList(ctx.dbPELK, QStringLiteral("COMAGENT"), this, error);
    DBtxtype = OpenLookupList(ctx.dbPELK, QStringLiteral("RECCODE"), this, error);
    // The two detail tables are created here but stay closed: they need the contract row as their
    // master, which arrives in bindMaster. The pages and most field controls are built there as
    // well.
    DBsubaccounts = new db::Table(ctx.dbPELK, m_tables.subAccounts, this);
    DBtransactions = new db::Table(ctx.dbPELK, m_tables.transactions, this);
    // A new transaction starts today at its sub-account's unit value.
    DBtransactions->onNewRecord = [this](db::DataSet &row) {
        // Runs when EditTransaction inserts a row, while its sub-account is current. A sub-account
        // with a unit value of 12.50 thus starts the transaction at a unit price of 12.50.
        row.field(VANNTX::TxDate).setDate(os::today());
        row.field(VANNTX::Amount).setCurrency({});
        row.field(VANNTX::Units).setFloat(0);
        row.field(VANNTX::UnitPrice).setFloat(DBsubaccounts->field(VANNSA::UnitValue).asFloat());
    };

    auto *layout = new QVBoxLayout(this);
    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    layout->addWidget(Notebook, 1);
    Notes = makeNotes(QString::fromLatin1(m_kind.notesSection), m_kind.notesTicker);
    Notes->useEditorPageStyle(NotesEditorFrame::MergeFields::AsObjects);
    Containers = new TContainerGrid(ctx.dbPELK, this);

    auto *balance = new QHBoxLayout;
    auto *balanceCaption = new QLabel(m_kind.kind == ProductKind::VariableLife ? QStringLiteral("Account Balance:")
                                                                                : QStringLiteral("Account Balance"),
                                      this);
    AccountBalance = new QLabel(this);
    AccountBalance->setObjectName(QStringLiteral("AccountBalance"));
    AccountBalance->setFrameShape(QFrame::Panel);
    AccountBalance->setFrameShadow(QFrame::Sunken);
    AccountBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AccountBalance->setMinimumWidth(AccountBalance->fontMetrics().horizontalAdvance(QStringLiteral("$999,999,999.00")) + 12);
    for (QWidget *w : {static_cast<QWidget *>(balanceCaption), static_cast<QWidget *>(AccountBalance)})
        w->setToolTip(QStringLiteral("Sum of Sub-Account Balance Column"));
    balance->addWidget(balanceCaption);
    balance->addWidget(AccountBalance);
    balance->addStretch(1);
    layout->addLayout(balance);
    HelpBtn = addFootRow(layout, {QStringLiteral("Help")}).first();
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    // Connected before any page exists, so adding the first page already calls pageChanged;
    // bindMaster must have built the fields by then.
    connect(Notebook, &QTabWidget::currentChanged, this, &TfmVAnnuityEdit::pageChanged);
    resize(820, 600);
}

// Takes the models off the views before Qt deletes the dialog's children, so that no grid still
// asks a model or its table while they go. The grids are null when bindMaster never ran.
TfmVAnnuityEdit::~TfmVAnnuityEdit()
{
    for (QTableView *grid : {SubAccountGrid, TxSubAccountList, TxGrid})
        if (grid)
            grid->setModel(nullptr);
}

// The number as it stands in the row, which may be newer than the stored one; empty without a
// contract.
QString TfmVAnnuityEdit::number() const
{
    return master() ? master()->field(VANN::Number).asString() : QString();
}

// Identifies the contract by client, dependent, kind and sequence, not by its number, so the key
// stays the same while the number changes. NumberExit and accept pass it when they count other
// contracts with the same number.
products::ProductKey TfmVAnnuityEdit::contractKey() const
{
    db::Table *row = master();
    if (!row)
        return {0, 0, m_kind.kind, 0};
    return {row->field(VANN::ClientID).asInteger(), row->field(VANN::DependentID).asInteger(), m_kind.kind,
            row->field(VANN::SequenceNo).asInteger()};
}

products::SubAccountKey TfmVAnnuityEdit::currentSubAccount() const
{
    return {DBsubaccounts->field(VANNSA::Number).asString(), DBsubaccounts->field(VANNSA::CUSIP).asString(),
            DBsubaccounts->field(VANNSA::FundCode).asString()};
}

// The folder is looked at on each call, so the answer follows a file that is added or removed
// while the editor is open.
bool TfmVAnnuityEdit::supportMode() const
{
    return QFileInfo::exists(os::toLocalPath(os::joinPath(m_ctx.SystemDir, QStringLiteral("RUVUR.INI"))));
}

// The pages are built on the first call, when there is a row to bind them to, and kept afterwards.
// Later calls just tie the notes, the containers and the details to the row again.
void TfmVAnnuityEdit::bindMaster(db::Table &row)
{
    if (!PanelGeneral) {
        auto *general = new QSplitter(Qt::Vertical, this);
        general->setObjectName(QStringLiteral("GeneralSplitter"));
        PanelGeneral = new ui::FormPanel(&row, 2, general);
        PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
        if (m_kind.kind == ProductKind::VariableLife)
            buildLifeGeneralFields(*PanelGeneral);
        else
            buildGeneralFields(*PanelGeneral);
        general->addWidget(PanelGeneral);
        general->addWidget(buildSubAccounts(general));
        general->setStretchFactor(1, 1);
        PanelMore = new ui::FormPanel(&row, 2, this);
        PanelMore->setObjectName(QStringLiteral("PanelMore"));
        if (m_kind.kind == ProductKind::VariableLife)
            buildLifeMoreFields(*PanelMore);
        else
            buildMoreFields(*PanelMore);
        // The order must match the pg constants, which are used as tab indexes. The general fields
        // must exist before the first addTab, since the first page becomes current at once and
        // pageChanged then sets the focus to db_number.
        Notebook->addTab(general, QStringLiteral("&1 General"));
        Notebook->addTab(PanelMore, QStringLiteral("&2 More"));
        Notebook->addTab(Notes, QStringLiteral("&3 Notes"));
        Notebook->addTab(buildTransactions(), QStringLiteral("&4 Transactions"));
        Notebook->addTab(Containers, QStringLiteral("&5 Image Containers"));
        m_storage->activate();
        const int width = m_storage->readInteger(TxListWidth, 0);
        // A width of 0 means that none is stored, and the panes are asked to take 300 and 800. A
        // stored 350 gives 350 and 450; a stored 600 gives 600 and 300, because the right pane is
        // given no less than 300.
        TxSplitter->setSizes({width > 0 ? width : 300, std::max(300, 800 - width)});
        Scaling = ui::attachControlScaling(this, m_storage, {PanelGeneral, PanelMore}, ui::ScalingScope::ClickedPanel,
                                           ui::ScalingMessages::plain());
    }
    Notes->bind(&row, VANN::Comments);
    Containers->setOwner(&row, m_kind.imageKind);
    linkDetails(row);
}

// Opens the chain of tables on the first call and points it at the new number on later ones. Index
// and masters are set before the open, so the tables start out limited to this contract and its
// current sub-account.
void TfmVAnnuityEdit::linkDetails(db::Table &row)
{
    try {
        if (!DBsubaccounts->isActive()) {
            DBsubaccounts->setIndexName(QStringLiteral("idxPrimaryKey"));
            DBtransactions->setIndexName(QStringLiteral("idxPrimaryKey"));
            DBsubaccounts->setMaster(&row, {VANN::Number}, {VANNSA::Number});
            // Transactions hang on the sub-account by number, CUSIP and fund code. They follow the
            // sub-account cursor, so this link stays as it is when the contract number changes.
            DBtransactions->setMaster(DBsubaccounts, {VANNSA::Number, VANNSA::CUSIP, VANNSA::FundCode});
            DBsubaccounts->open();
            DBtransactions->open();
        } else {
            // The contract's number changed: the details follow the number now in the row.
            DBsubaccounts->setMaster(&row, {VANN::Number}, {VANNSA::Number});
        }
    } catch (const db::Error &e) {
        ui::showError(QStringLiteral("ERROR: ") + e.message(), this);
    }
}

// Fills two columns of fields. r advances with the last field of a row, so a field placed at r
// without the increment shares its row with the one after it. Keep that pairing when fields are
// added, or two of them land in one cell.
void TfmVAnnuityEdit::buildGeneralFields(ui::FormPanel &p)
{
    int r = 0;
    db_number = p.addEdit(r++, 0, {QStringLiteral("Contract #"), VANN::Number, 20});
    const LookupControls company = MakeLookup(m_ctx, p, DBcompany, VANN::Company, {COMPANY::Name},
                                              QStringLiteral("Add/Edit/Delete Company Names"), 1,
                                              QStringLiteral("<unassigned>"));
    db_company = company.combo;
    CompanyEditBtn = company.button;
    p.put(r, 0, QStringLiteral("Compan&y"), {db_company, CompanyEditBtn});
    const LookupControls type = MakeLookup(m_ctx, p, DBptype, VANN::ProductType, {PTYPE::Name},
                                           QStringLiteral("Add/Edit/Delete Product Types"), 2,
                                           QStringLiteral("<unassigned>"));
    db_producttype = type.combo;
    ProductEditBtn = type.button;
    p.put(r++, 1, QStringLiteral("Product &Type"), {db_producttype, ProductEditBtn});
    p.addEdit(r, 0, {QStringLiteral("O&wner"), VANN::Owner});
    p.addEdit(r++, 1, {QStringLiteral("Co-Owner"), VANN::CoOwner});
    p.addEdit(r, 0, {QStringLiteral("Annuitant"), VANN::Annuitant});
    p.addEdit(r++, 1, {QStringLiteral("Co-Annuitant"), VANN::CoAnnuitant});
    p.addEdit(r, 0, {QStringLiteral("&Beneficiary 1"), VANN::Bene});
    p.addDate(r++, 1, QStringLiteral("&Account Open Date"), VANN::AcctOpen);
    const LookupControls agent = MakeLookup(m_ctx, p, DBcomagent, VANN::AgentName, {COMAGENT::Name, COMAGENT::AgentNo},
                                            QStringLiteral("Add/Edit/Delete Agent Names"), 3,
                                            QStringLiteral("<unassigned>"));
    db_agent = agent.combo;
    AgentEditBtn = agent.button;
    p.put(r, 0, QStringLiteral("Agent/&Rep."), {db_agent, AgentEditBtn});
    auto *iraType = p.bound(new ui::DBComboBox(&p), VANN::IRAType);
    SetCodeItems(iraType, schema::IraTypes);
    p.put(r++, 1, QStringLiteral("Account Type"), {iraType});
    auto *qualified = p.bound(new ui::DBCheckBox(QStringLiteral("&Qualified"), &p), VANN::IRAQStatus);
    auto *vyk = p.bound(new ui::DBCheckBox(QStringLiteral("Vyk"), &p), VANN::IsVyk);
    p.put(r++, 1, QString(), {qualified, vyk}, ui::FormCell::packed());
    p.finish(r);
}

// Sets the same members as buildGeneralFields for the number, company, type and agent. db_number
// matters most: showEvent and pageChanged use it for either kind without a test.
void TfmVAnnuityEdit::buildLifeGeneralFields(ui::FormPanel &p)
{
    int r = 0;
    db_number = p.addEdit(r++, 0, {QStringLiteral("Contract #"), VLIFE::Number, 20});
    const LookupControls company = MakeLookup(m_ctx, p, DBcompany, VLIFE::Company, {COMPANY::Name},
                                              QStringLiteral("Add/Edit/Delete Company Names"), 1,
                                              QStringLiteral("<Select Company>"));
    db_company = company.combo;
    CompanyEditBtn = company.button;
    p.put(r, 0, QStringLiteral("Compan&y"), {db_company, CompanyEditBtn});
    const LookupControls type = MakeLookup(m_ctx, p, DBptype, VLIFE::ProductType, {PTYPE::Name},
                                           QStringLiteral("Add/Edit/Delete Product Types"), 2,
                                           QStringLiteral("<Select Product Type>"));
    db_producttype = type.combo;
    ProductEditBtn = type.button;
    p.put(r++, 1, QStringLiteral("Product &Type"), {db_producttype, ProductEditBtn});
    p.addEdit(r, 0, {QStringLiteral("O&wner"), VLIFE::Owner});
    p.addEdit(r++, 1, {QStringLiteral("Co-Owner"), VLIFE::CoOwner});
    p.addEdit(r, 0, {QStringLiteral("&Beneficiary 1"), VLIFE::Bene1});
    p.addEdit(r++, 1, {QStringLiteral("Beneficiary 2"), VLIFE::Bene2});
    p.addDate(r, 0, QStringLiteral("Issue Date"), VLIFE::IssueDate);
    p.addEdit(r++, 1, {QStringLiteral("Issue Age"), VLIFE::IssueAge, 4});
    const LookupControls agent = MakeLookup(m_ctx, p, DBcomagent, VLIFE::AgentName,
                                            {COMAGENT::Name, COMAGENT::AgentNo},
                                            QStringLiteral("Add/Edit/Delete Agent Names"), 3,
                                            QStringLiteral("<unassigned>"));
    db_agent = agent.combo;
    AgentEditBtn = agent.button;
    p.put(r, 0, QStringLiteral("Agent/Representative"), {db_agent, AgentEditBtn});
    auto *status = p.bound(new ui::DBComboBox(&p), VLIFE::Status);
    SetCodeItems(status, schema::ProductStatuses);
    p.put(r++, 1, QStringLiteral("Status"), {status});
    p.finish(r);
}

// Besides laying out the fields, this sets db_mode and db_modalamount, which pageChanged and
// ModalAmountExit use without a test. buildLifeMoreFields has to set them too.
void TfmVAnnuityEdit::buildMoreFields(ui::FormPanel &p)
{
    int r = 0;
    p.addEdit(r, 0, {QStringLiteral("% N/C Withdrawal"), VANN::PctWithdrawal, 10});
    p.addDate(r++, 1, QStringLiteral("Comm. &Date"), VANN::CommenceDate);
    p.addEdit(r, 0, {QStringLiteral("Payment &Option"), VANN::PmtOption});
    p.addDate(r++, 1, QStringLiteral("X Date"), VANN::XDate);
    db_mode = p.bound(new ui::DBComboBox(&p), VANN::Mode);
    db_mode->setItems(PaymentModeTexts());
    p.put(r, 0, QStringLiteral("Mode"), {db_mode});
    db_modalamount = p.addEdit(r++, 1, {QStringLiteral("Modal Amount"), VANN::ModalAmount, MoneyChars});
    db_annualamount = p.addEdit(r++, 1, {QStringLiteral("Annual Amount"), VANN::AnnualAmount, MoneyChars});
    p.addEdit(r, 0, {QStringLiteral("Surrender Value"), VANN::CurrentSV, MoneyChars});
    p.addDate(r++, 1, QStringLiteral("As Of"), VANN::SVAsOf);
    auto *status = p.bound(new ui::DBComboBox(&p), VANN::Status);
    SetCodeItems(status, schema::ProductStatuses);
    p.put(r++, 0, QStringLiteral("Status"), {status});
    // Fifteen rates, five to a row, each captioned with its year.
    auto *charges = new ui::FormPanel(p.dataSet(), 5, &p);
    charges->setObjectName(QStringLiteral("PanelSurrenderCharges"));
    // Year 1 lands in row 0, column 0, and year 7 in row 1, column 1, bound to Sc7. Year 15 ends
    // in row 2, column 4, which is why finish gets 3 rows.
    for (int year = 1; year <= 15; ++year)
        charges->put((year - 1) / 5, (year - 1) % 5, QString::number(year),
                     {charges->newEdit({{}, QStringLiteral("Sc%1").arg(year), 9})});
    charges->finish(3);
    p.put(r++, 0, p.newLabel(QStringLiteral("Surrender Charge Rates Years 1 to 15")), {}, ui::FormCell::spanning(2));
    p.put(r++, 0, QString(), {charges}, ui::FormCell::spanning(2));
    p.finish(r);
    // The annual amount follows when the modal amount is left or another mode is chosen, not while
    // typing. A value typed into Annual Amount stays until one of these happens.
    connect(db_modalamount, &ui::DBEdit::exited, this, [this] { ModalAmountExit(); });
    connect(db_mode, &ui::DBComboBox::edited, this, [this] { ModalAmountExit(); });
}

void TfmVAnnuityEdit::buildLifeMoreFields(ui::FormPanel &p)
{
    int r = 0;
    p.addDate(r, 0, QStringLiteral("Comm. &Date"), VLIFE::CommenceDate);
    p.addDate(r++, 1, QStringLiteral("X Date"), VLIFE::XDate);
    db_mode = p.bound(new ui::DBComboBox(&p), VLIFE::Mode);
    db_mode->setItems(PaymentModeTexts());
    p.put(r, 0, QStringLiteral("Mode"), {db_mode});
    db_modalamount = p.addEdit(r++, 1, {QStringLiteral("Modal Amount"), VLIFE::ModalAmount, MoneyChars});
    db_addlsum = p.addEdit(r, 0, {QStringLiteral("Addl' Sum"), VLIFE::AddlSum, MoneyChars});
    db_annualamount = p.addEdit(r++, 1, {QStringLiteral("Annual Amount"), VLIFE::AnnualAmount, MoneyChars});
    p.addEdit(r++, 1, {QStringLiteral("Lump Sum"), VLIFE::LumpSum, MoneyChars});
    p.addEdit(r, 0, {QStringLiteral("Surrender Value"), VLIFE::CurrentSV, MoneyChars});
    p.addDate(r++, 1, QStringLiteral("As Of"), VLIFE::SVAsOf);
    p.addEdit(r, 0, {QStringLiteral("Loans Outstanding"), VLIFE::LoansOut, MoneyChars});
    p.addEdit(r++, 1, {QStringLiteral("Remaining Loan Value"), VLIFE::RemLoanValue, MoneyChars});
    // A null stays blank instead of being formatted as an amount. The cents are dropped in the
    // display alone; the field keeps the amount as entered.
    const auto wholeDollars = [](const db::Field &f) {
        return f.isNull() ? QString() : products::FormatNumber(QStringLiteral("\"$\"###,###"), f.asCurrency());
    };
    p.addEdit(r, 0, {QStringLiteral("Death Benefit"), VLIFE::DeathBenefit, MoneyChars})->setDisplayFormat(wholeDollars);
    p.addEdit(r++, 1, {QStringLiteral("Current Death Benefit"), VLIFE::CurrentDB, MoneyChars})
        ->setDisplayFormat(wholeDollars);
    auto *option = p.bound(new ui::DBComboBox(&p), VLIFE::IncOrLevel);
    SetCodeItems(option, schema::DeathBenefitCodes);
    p.put(r, 0, QStringLiteral("D/B Option"), {option});
    p.put(r++, 1, QString(), {p.bound(new ui::DBCheckBox(QStringLiteral("1035 Exchange"), &p), VLIFE::Ten35xc)});
    db_rating = p.bound(new ui::DBComboBox(&p), VLIFE::Rating);
    SetCodeItems(db_rating, schema::RatingCodes);
    p.put(r, 0, QStringLiteral("Rated"), {db_rating});
    auto *smoker = p.bound(new ui::DBComboBox(&p), VLIFE::Smoker);
    SetCodeItems(smoker, schema::YesNoCodes);
    p.put(r++, 1, QStringLiteral("Sm&oker"), {smoker});
    p.finish(r);
    // The additional sum is a trigger here because it counts towards the annual amount for life.
    // ModalAmountExit does not read the rating, yet choosing one still sets the annual amount
    // anew.
    for (ui::DBEdit *e : {db_modalamount, db_addlsum})
        connect(e, &ui::DBEdit::exited, this, [this] { ModalAmountExit(); });
    for (ui::DBComboBox *c : {db_mode, db_rating})
        connect(c, &ui::DBComboBox::edited, this, [this] { ModalAmountExit(); });
}

// Builds the lower half of the General page over DBsubaccounts, which is still closed at this
// point; linkDetails opens it once the pages are in place.
QWidget *TfmVAnnuityEdit::buildSubAccounts(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("S&ub-Accounts"), panel);
    buttons->addWidget(caption);
    AddSubAccountBtn = new QPushButton(QStringLiteral("Add"), panel);
    EditSubAccountBtn = new QPushButton(QStringLiteral("Edit"), panel);
    DeleteSubAccountBtn = new QPushButton(QStringLiteral("Delete"), panel);
    RefreshBtn = new QPushButton(QStringLiteral("Refresh"), panel);
    RefreshBtn->setToolTip(QStringLiteral("Refresh Total Units X Unit Price"));
    BalanceHistoryBtn = new QPushButton(QStringLiteral("Balance &History"), panel);
    for (QPushButton *b : {AddSubAccountBtn, EditSubAccountBtn, DeleteSubAccountBtn, RefreshBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    BalanceHistoryBtn->setAutoDefault(false);
    buttons->addWidget(BalanceHistoryBtn);
    v->addLayout(buttons);
    SubAccountGrid = makeGrid(panel, QStringLiteral("SubAccountGrid"));
    caption->setBuddy(SubAccountGrid);
    v->addWidget(SubAccountGrid, 1);

    SubAccountModel = new db::DataSetModel(DBsubaccounts, this);
    QList<db::DataSetModel::Column> columns = {{VANNSA::ProductType, QStringLiteral("Product Type")},
                                               {VANNSA::CUSIP, QStringLiteral("CUSIP")},
                                               {VANNSA::FundCode, QStringLiteral("Fund #")}};
    if (m_tables.hasSymbol)
        columns.append({VANNSA::QSymbol, QStringLiteral("Quotron")});
    columns += QList<db::DataSetModel::Column>{
        {VANNSA::Allocation, QStringLiteral("Allocation"), [](const QVariant &v) { return picture("###.####\"%\"", v); }},
        {VANNSA::UnitBalance, QStringLiteral("Unit Balance"),
         [](const QVariant &v) { return picture("###,###,###.######", v); }},
        {VANNSA::UnitValue, QStringLiteral("Unit Value"), [](const QVariant &v) { return picture(UnitValueFormat, v); }},
        {VANNSA::UVAsOf, QStringLiteral("UV As of"), dateText},
        {VANNSA::CurrentValue, QStringLiteral("Balance")},
        {VANNSA::AsOf, QStringLiteral("As of"), dateText},
        {VANNSA::FixedRate, QStringLiteral("Rate %"), [](const QVariant &v) { return picture("###.####", v); }}};
    SubAccountModel->setColumns(columns);
    SubAccountModel->attachView(SubAccountGrid);
    connect(SubAccountModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    ui::attachGridLooks(SubAccountGrid, m_storage);

    connect(AddSubAccountBtn, &QPushButton::clicked, this, &TfmVAnnuityEdit::AddSubAccountClick);
    connect(EditSubAccountBtn, &QPushButton::clicked, this, &TfmVAnnuityEdit::EditSubAccountClick);
    // A disabled button does not stop a double-click in the grid, so its state is asked here. On a
    // contract not stored yet, sub-accounts cannot be opened this way either.
    connect(SubAccountGrid, &QTableView::doubleClicked, this, [this] {
        if (EditSubAccountBtn->isEnabled())
            EditSubAccountClick();
    });
    connect(DeleteSubAccountBtn, &QPushButton::clicked, this, &TfmVAnnuityEdit::DeleteSubAccountClick);
    connect(RefreshBtn, &QPushButton::clicked, this, &TfmVAnnuityEdit::RefreshClick);
    connect(BalanceHistoryBtn, &QPushButton::clicked, this, &TfmVAnnuityEdit::BalanceHistoryClick);
    return panel;
}

// Builds the page with the sub-accounts on the left and the transactions of the current one on the
// right. The left list has its own model over the same table as the General page, so both pages
// share one current sub-account, and that row decides which transactions are listed.
QWidget *TfmVAnnuityEdit::buildTransactions()
{
    TxSplitter = new QSplitter(Qt::Horizontal, this);
    TxSplitter->setObjectName(QStringLiteral("PageTransactions"));
    auto *left = new QWidget(TxSplitter);
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    TxSubAccountList = makeGrid(left, QStringLiteral("TxSubAccountList"));
    l->addWidget(TxSubAccountList, 1);
    auto *units = new QHBoxLayout;
    units->addWidget(new QLabel(QStringLiteral("Unit Balance"), left));
    TxUnitBalance = new QLabel(left);
    TxUnitBalance->setObjectName(QStringLiteral("TxUnitBalance"));
    TxUnitBalance->setFrameShape(QFrame::Panel);
    TxUnitBalance->setFrameShadow(QFrame::Sunken);
    TxUnitBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    units->addWidget(TxUnitBalance, 1);
    l->addLayout(units);

    auto *right = new QWidget(TxSplitter);
    auto *r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    AddTxBtn = new QPushButton(QStringLiteral("&Add"), right);
    EditTxBtn = new QPushButton(QStringLiteral("Edit"), right);
    DeleteTxBtn = new QPushButton(QStringLiteral("Delete"), right);
    for (QPushButton *b : {AddTxBtn, EditTxBtn, DeleteTxBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    r->addLayout(buttons);
    TxGrid = makeGrid(right, QStringLiteral("TxGrid"));
    r->addWidget(TxGrid, 1);
    TxSplitter->setStretchFactor(1, 1);

    TxSubAccountModel = new db::DataSetModel(DBsubaccounts, this);
    TxSubAccountModel->setColumns({{VANNSA::CUSIP, QStringLiteral("CUSIP")},
                                   {VANNSA::FundCode, QStringLiteral("Fund #")},
                                   {VANNSA::ProductType, QStringLiteral("Product Type")}});
    TxSubAccountModel->attachView(TxSubAccountList);
    TxModel = new db::DataSetModel(DBtransactions, this);
    QList<db::DataSetModel::Column> columns = {
        {VANNTX::TxDate, QStringLiteral("Tx Date"), dateText},
        {VANNTX::UnitPrice, QStringLiteral("Unit Price"), [](const QVariant &v) { return picture(UnitValueFormat, v); }},
        {VANNTX::Units, QStringLiteral("Units"), [](const QVariant &v) { return picture(products::UnitsFormat, v); }},
        {VANNTX::Amount, QStringLiteral("Amount")}};
    if (m_tables.hasCostBasis)
        columns.append({VANNTX::CostBasis, QStringLiteral("Cost Basis")});
    columns += QList<db::DataSetModel::Column>{{VANNTX::MaturityDate, QStringLiteral("Mat. Date"), dateText},
                                               {VANNTX::Description, QStringLiteral("Description")},
                                               {VANNTX::TxType, QStringLiteral("Tx Type")}};
    TxModel->setColumns(columns);
    TxModel->attachView(TxGrid);
    for (db::DataSetModel *m : {TxSubAccountModel, TxModel})
        connect(m, &db::DataSetModel::errorOccurred, this, [this](const QString &text) { ui::showError(text, this); });
    ui::attachGridLooks(TxSubAccountList, m_storage);
    ui::attachGridLooks(TxGrid, m_storage);
    // Shows the unit balance of the current sub-account, or blank when there is none. It hangs on
    // both signals because the value can change when the cursor moves and also when the rows are
    // reread after a transaction.
    const auto showUnits = [this] {
        const QVariant v = DBsubaccounts->isActive() && !DBsubaccounts->isEmpty()
                               ? DBsubaccounts->field(VANNSA::UnitBalance).value()
                               : QVariant();
        TxUnitBalance->setText(picture("###,###,###.######", v));
    };
    connect(DBsubaccounts, &db::DataSet::scrolled, this, showUnits);
    connect(DBsubaccounts, &db::DataSet::rowsChanged, this, showUnits);

    connect(AddTxBtn, &QPushButton::clicked, this, [this] { EditTransaction(true); });
    connect(EditTxBtn, &QPushButton::clicked, this, [this] { EditTransaction(false); });
    // For life the double-click works only with the support file; the annuity needs none. The Edit
    // button is not limited this way.
    connect(TxGrid, &QTableView::doubleClicked, this, [this] {
        if (!m_kind.txDoubleClickNeedsSupport || supportMode())
            EditTransaction(false);
    });
    connect(DeleteTxBtn, &QPushButton::clicked, this, &TfmVAnnuityEdit::DeleteTransactionClick);
    return TxSplitter;
}

// ---- showing ----------------------------------------------------------------------------------

void TfmVAnnuityEdit::showEvent(QShowEvent *event)
{
    TProductEditor::showEvent(event);
    // The setup is done once. A show without a contract row leaves m_shown false, so a later show
    // with a row still does the work.
    if (m_shown || !master())
        return;
    m_shown = true;
    const bool isNew = EditMode == EditModeNew;
    // A contract not stored yet has no sub-accounts of its own to change.
    for (QPushButton *b : {AddSubAccountBtn, EditSubAccountBtn, DeleteSubAccountBtn})
        b->setEnabled(!isNew);
    BalanceHistoryBtn->setEnabled(!isNew);
    applyNotesDefaults(Notes);
    try {
        if (DBtransactions->isActive())
            DBtransactions->first();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Entering the number box notes the number to rename from, and leaving it lets NumberExit
    // compare. Both are connected here and not in the constructor, since db_number is made in
    // bindMaster.
    m_oldNumber = number();
    connect(db_number, &ui::DBEdit::entered, this, [this] { m_oldNumber = number(); });
    connect(db_number, &ui::DBEdit::exited, this, [this] { NumberExit(); });
    Notebook->setCurrentIndex(pgGeneral);
    updatePages();
    ShowAccountBalance();
    db_number->setFocus();
}

// The Transactions page needs a sub-account to hang on, so it opens only when a stored contract
// has one; an error while asking counts as none. subAccountsChanged calls this again, since the
// first sub-account added or the last one deleted alters the answer.
void TfmVAnnuityEdit::updatePages()
{
    const bool isNew = EditMode == EditModeNew;
    bool anySubAccount = false;
    try {
        anySubAccount = !isNew && DBsubaccounts->isActive() && !DBsubaccounts->isEmpty();
    } catch (const db::Error &) {
    }
    Notebook->setTabEnabled(pgTransactions, anySubAccount);
    Notebook->setTabEnabled(pgContainers, !isNew || m_kind.newContractOpensContainers);
}

// Puts the focus where work on the page starts. The transaction page also jumps to its last row in
// key order, whereas showEvent starts the table at the first.
void TfmVAnnuityEdit::pageChanged(int index)
{
    switch (index) {
    case pgGeneral:
        db_number->setFocus();
        break;
    case pgMore:
        db_modalamount->setFocus();
        break;
    case pgNotes:
        Notes->WPRichText->setFocus();
        break;
    case pgTransactions:
        TxSubAccountList->setFocus();
        try {
            if (DBtransactions->isActive())
                DBtransactions->last();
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

bool TfmVAnnuityEdit::cancelAsks() const
{
    return master() && master()->isModified();
}

// The total is asked from the database by contract number, not added up from the grid, so a change
// counts once it is stored. On an error the label is blanked so that no old total stays on screen.
void TfmVAnnuityEdit::ShowAccountBalance()
{
    if (!master())
        return;
    try {
        AccountBalance->setText(products::FormatNumber(QString::fromLatin1(products::MoneyFormat),
                                                       products::SubAccountBalance(m_ctx.dbPELK, m_tables, number())));
    } catch (const db::Error &e) {
        AccountBalance->clear();
        ui::showError(e.message(), this);
    }
}

void TfmVAnnuityEdit::subAccountsChanged()
{
    // The Control Center's list shows the sub-accounts' values: it is built again however the
    // editor closes.
    ListChanged = true;
    // The refresh comes before the other two steps because updatePages asks this table whether it
    // has rows. After an error they still run.
    try {
        DBsubaccounts->refresh();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    ShowAccountBalance();
    updatePages();
}

// ---- the contract -----------------------------------------------------------------------------

bool TfmVAnnuityEdit::NumberExit()
{
    // Returns true when the caller may go on: there was nothing to rename, or the rename worked.
    // False means that the number was refused and the old one is put back. A new contract passes
    // untested, because it has no stored details to carry; accept checks its number instead.
    db::Table *row = master();
    if (EditMode != EditModeOpen || !row)
        return true;
    const QString now = number();
    if (now == m_oldNumber)
        return true;
    try {
        ui::WaitCursor hourglass;
        if (products::CountOtherContracts(m_ctx.dbPELK, m_tables, now, contractKey()) > 0) {
            // Two contracts under one number would share their sub-accounts.
            ui::showError(QStringLiteral("Account Number Already In Use"), this);
            row->field(VANN::Number).setString(m_oldNumber);
            return false;
        }
        // A contract retyped from A1 to B2 passes A1 as the old number and B2 as the new one.
        // m_oldNumber is brought forward afterwards, because accept calls this method again and
        // would otherwise try to renumber from A1 a second time.
        products::RenumberVariableContract(m_ctx.dbPELK, m_tables, contractKey(), m_oldNumber, now);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        try {
            row->field(VANN::Number).setString(m_oldNumber);
        } catch (const db::Error &) {
        }
        return false;
    }
    // The rows under the new number are stored: the contract must be saved with it.
    detailRowStored();
    m_oldNumber = now;
    // The link has to move to the new number before subAccountsChanged rereads the tables.
    linkDetails(*row);
    subAccountsChanged();
    return true;
}

void TfmVAnnuityEdit::ModalAmountExit()
{
    // Sets AnnualAmount from the mode, the modal amount and, for life, the additional sum. A row
    // that is not being edited is left alone, so merely passing through the box does not start an
    // edit. A mode index below 0 means that no mode is chosen. Without a result the annual amount
    // stays as it is.
    db::Table *row = master();
    if (!row || !row->isEditing() || db_mode->currentIndex() < 0)
        return;
    try {
        const db::Currency additional =
            m_kind.annualWithAdditional ? row->field(VLIFE::AddlSum).asCurrency() : db::Currency();
        const std::optional<db::Currency> annual = products::AnnualFromModal(
            row->field(VANN::Mode).asString().left(15), row->field(VANN::ModalAmount).asCurrency(), additional);
        if (annual)
            row->field(VANN::AnnualAmount).setCurrency(*annual);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Passes to the base class after three gates: the boxes must commit, a changed number must be
// carried, and a new contract's number must be free. The commit comes first because the number
// checks read the row. If the number box was already left, NumberExit finds both numbers equal and
// does nothing more.
void TfmVAnnuityEdit::accept()
{
    db::Table *row = master();
    if (!row)
        return;
    if (!ui::commitDataControls(this, row))
        return;
    // A number changed without leaving its box is carried (or refused) now.
    if (EditMode == EditModeOpen && !NumberExit())
        return;
    if (EditMode == EditModeNew) {
        try {
            // NumberExit lets new contracts through, so their number is checked for a duplicate
            // here.
            if (products::CountOtherContracts(m_ctx.dbPELK, m_tables, number(), contractKey()) > 0) {
                ui::showError(QStringLiteral("Account Number Already In Use"), this);
                return;
            }
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
            return;
        }
    }
    TProductEditor::accept();
}

// QDialog ends both accept and reject through done, so the pane width is kept whether the contract
// is saved or not. TxSplitter is null if no row was ever bound.
void TfmVAnnuityEdit::done(int result)
{
    if (m_storage && TxSplitter && !TxSplitter->sizes().isEmpty())
        m_storage->writeInteger(TxListWidth, TxSplitter->sizes().first());
    TProductEditor::done(result);
}

void TfmVAnnuityEdit::BalanceHistoryClick()
{
    if (!master())
        return;
    TfmBalanceHistoryList list(m_ctx, this);
    const products::ProductKey key = contractKey();
    list.FileType = int(m_kind.kind);
    list.Number = number();
    list.ClientID = key.ClientID;
    list.DependentID = key.DependentID;
    list.SequenceNo = key.Seq;
    list.exec();
}

// ---- sub-accounts -----------------------------------------------------------------------------

void TfmVAnnuityEdit::AddSubAccountClick()
{
    if (!master() || !DBsubaccounts->isActive())
        return;
    // The row is inserted before the dialog opens, because the dialog binds to the current row.
    // The number is written at once, since the dialog has no box for it and it ties the
    // sub-account to the contract. The dialog posts the row on Save and undoes the insert on
    // Cancel.
    try {
        DBsubaccounts->insert();
        DBsubaccounts->field(VANNSA::Number).setString(number());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    TfmVannEditSA dlg(m_ctx, m_kind, *DBsubaccounts, this);
    dlg.EditMode = EditModeNew;
    dlg.AccountNumber = number();
    if (dlg.exec() == QDialog::Accepted)
        subAccountsChanged();
}

void TfmVAnnuityEdit::EditSubAccountClick()
{
    if (!master() || !DBsubaccounts->isActive() || DBsubaccounts->isEmpty())
        return;
    try {
        // With the edit state taken first, a refusal by the database is shown here and the dialog
        // does not open.
        DBsubaccounts->edit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    TfmVannEditSA dlg(m_ctx, m_kind, *DBsubaccounts, this);
    dlg.EditMode = EditModeOpen;
    dlg.AccountNumber = number();
    if (dlg.exec() == QDialog::Accepted)
        subAccountsChanged();
}

void TfmVAnnuityEdit::DeleteSubAccountClick()
{
    if (!DBsubaccounts->isActive() || DBsubaccounts->isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Sub-Account Selected.\rAre you sure?"), this))
        return;
    try {
        // Transactions find their sub-account by number, CUSIP and fund code. Deleting it while
        // some exist would leave them without one, so a count above 0 refuses the deletion.
        if (products::CountSubAccountTransactions(m_ctx.dbPELK, m_tables, currentSubAccount()) > 0) {
            ui::showWarning(QStringLiteral("Cannot Delete, Transactions Still Exist"), this);
            return;
        }
        DBsubaccounts->remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    subAccountsChanged();
}

void TfmVAnnuityEdit::RefreshClick()
{
    if (!master())
        return;
    if (!ui::askYesNo(QStringLiteral("Recalculate all sub account Unit Balances and Current Values?\r\rAre You Sure?"),
                      this))
        return;
    // Errors come in two ways: the callback receives those tied to one sub-account, and the catch
    // shows one that ends the whole run. The rows are changed through the database and not through
    // DBsubaccounts, so the reread below is needed in both cases.
    try {
        ui::WaitCursor hourglass;
        products::RefreshSubAccounts(m_ctx.dbPELK, m_tables, number(),
                                     [this](const products::SubAccountKey &, const db::Error &e) {
                                         ui::showError(e.message(), this);
                                     });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    subAccountsChanged();
}

// ---- transactions -----------------------------------------------------------------------------

void TfmVAnnuityEdit::EditTransaction(bool adding)
{
    // Adds a transaction to the current sub-account or changes the current transaction. The row
    // goes into insert or edit state, the dialog fills it, its values are copied and it is posted;
    // for an added one the user may then have the sub-account updated. Both ways need a current
    // sub-account.
    if (!master() || !DBtransactions->isActive() || !DBsubaccounts->isActive() || DBsubaccounts->isEmpty())
        return;
    if (!adding && DBtransactions->isEmpty())
        return;
    try {
        if (adding)
            DBtransactions->insert();
        else
            DBtransactions->edit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    TfmVannTxEdit dlg(m_kind, *DBtransactions, DBtxtype, number(), this);
    dlg.EditMode = adding ? EditModeNew : EditModeOpen;
    dlg.setWindowTitle(adding ? QStringLiteral("Add Transaction") : QStringLiteral("Edit Transaction"));
    const bool stored = dlg.exec() == QDialog::Accepted;
    products::SubAccountKey key;
    products::SubAccountTx tx;
    try {
        // The transaction dialog leaves its row pending on Cancel, so it is undone here; otherwise
        // the table would stay in insert or edit state.
        if (!stored) {
            if (DBtransactions->isEditing())
                DBtransactions->cancel();
            return;
        }
        // Copied before the post, while this row is still the current one. The update below uses
        // the copies and so does not depend on where the cursor stands by then.
        key = {DBtransactions->field(VANNTX::Number).asString(), DBtransactions->field(VANNTX::CUSIP).asString(),
               DBtransactions->field(VANNTX::FundCode).asString()};
        tx = {DBtransactions->field(VANNTX::TxDate).asDate(), DBtransactions->field(VANNTX::Amount).asCurrency(),
              DBtransactions->field(VANNTX::UnitPrice).asFloat(), DBtransactions->field(VANNTX::Units).asFloat()};
        DBtransactions->post();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        // A refused row is given up with what was typed, so that the table is out of insert or
        // edit state for the next click.
        try {
            if (DBtransactions->isEditing())
                DBtransactions->cancel();
        } catch (const db::Error &) {
        }
        return;
    }
    detailRowStored();
    if (adding) {
        if (ui::askYesNo(QStringLiteral("Update subaccount value?"), this)) {
            try {
                if (!products::ApplyTransactionToSubAccount(m_ctx.dbPELK, m_tables, key, tx, products::TxChange::Added))
                    ui::showError(QStringLiteral("ERROR: Unable to locate subaccount"), this);
            } catch (const db::Error &e) {
                ui::showError(e.message(), this);
            }
        }
    } else {
        // No update follows an edit: a transaction changed from 500 to 600 leaves the sub-account
        // as it was. The way round is to delete it and add it again, answering Yes to the update
        // both times.
        ui::showInformation(QStringLiteral("NOTE: EDIT CHANGES DO NOT UPDATE SUBACCOUNT VALUES\r\rPlease delete and "
                                           "reenter transaction to affect subaccount balance"),
                            this);
    }
    subAccountsChanged();
}

void TfmVAnnuityEdit::DeleteTransactionClick()
{
    if (!DBtransactions->isActive() || DBtransactions->isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure ?"), this))
        return;
    detailRowStored();
    // Asked before the database transaction begins, so that none stays open while the user
    // decides.
    const bool update = ui::askYesNo(QStringLiteral("Update subaccount value?"), this);
    try {
        // Read before remove(), after which the cursor no longer stands on this row. The update
        // needs the values to take the transaction out of the sub-account.
        const products::SubAccountKey key{DBtransactions->field(VANNTX::Number).asString(),
                                          DBtransactions->field(VANNTX::CUSIP).asString(),
                                          DBtransactions->field(VANNTX::FundCode).asString()};
        const products::SubAccountTx tx{DBtransactions->field(VANNTX::TxDate).asDate(),
                                        DBtransactions->field(VANNTX::Amount).asCurrency(),
                                        DBtransactions->field(VANNTX::UnitPrice).asFloat(),
                                        DBtransactions->field(VANNTX::Units).asFloat()};
        // The sub-account and its transaction change together or not at all. A sub-account that
        // is not there is passed over.
        db::Transaction together(m_ctx.dbPELK);
        if (update)
            products::ApplyTransactionToSubAccount(m_ctx.dbPELK, m_tables, key, tx, products::TxChange::Deleted);
        DBtransactions->remove();
        // Reached when both steps went through; an error in either one jumps past it to the catch.
        together.commit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // The sub-account's row was changed through the database and not through DBsubaccounts, so it
    // is reread here, also when an error ended the deletion.
    subAccountsChanged();
}
