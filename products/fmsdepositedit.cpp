/*
 * Puts one transaction row on screen and lets the user change it in place: the controls are bound
 * to fields of the table that setSources receives, so there is no separate copy to write back.
 * Until setSources has run there is no row, and the button handlers return at once. The handlers
 * that read or post the row first commit what is still being typed, then work from the field
 * values. Posting happens here, while dropping a row that was not stored is left to the opener.
 */
#include "products/fmsdepositedit.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/calculator.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/core/stockrules.h"
#include "products/producteditor.h"
#include "shell/schema/codedvalues.h"
#include "shell/core/appcontext.h"

TfmSdepositEdit::TfmSdepositEdit(AppContext &, QWidget *parent) : QDialog(parent)
{
    m_storage = ui::attachPlacement(this, QStringLiteral("StockDepositEditWindow"));
}

TfmSdepositEdit::~TfmSdepositEdit() = default;

// Builds the whole dialog, so it is called once, before exec. EditMode must be set beforehand,
// because it is read here to lock the amounts. The dialog keeps the table pointer without owning
// it, so the table has to outlive the dialog.
void TfmSdepositEdit::setSources(db::Table *sdeposit, db::DataSet *, db::DataSet *txtype)
{
    m_row = sdeposit;
    auto *layout = new QVBoxLayout(this);
    auto &p = *(Panel = new ui::FormPanel(sdeposit, 1, this));
    p.setObjectName(QStringLiteral("Panel"));
    int r = 0;
    db_date = p.addDate(r++, 0, QStringLiteral("Trade Date"), SDEPOSIT::DepositDate);
    db_txtype = p.bound(new ui::DBLookupComboBox(&p), SDEPOSIT::TxType);
    db_txtype->setLookup(txtype, RECCODE::RecordCode, {RECCODE::Description, RECCODE::RecordCode},
                         QStringLiteral("<unassigned>"));
    p.put(r++, 0, QStringLiteral("Transaction Type"), {db_txtype});
    db_description = p.addEdit(r++, 0, {QStringLiteral("Description"), SDEPOSIT::Description});
    db_amount = p.addEdit(r++, 0, {QStringLiteral("Trade Amount"), SDEPOSIT::InitialContribution, 14});
    db_fees = p.addEdit(r++, 0, {QStringLiteral("Fees"), SDEPOSIT::Fees, 14});
    db_price = p.addEdit(r++, 0, {QStringLiteral("Price Per Share"), SDEPOSIT::InitialSharePrice, 14});
    auto button = [&](QPushButton *&b, const QString &hint) {
        b = new QPushButton(QStringLiteral("..."), &p);
        b->setToolTip(hint);
        // With auto-default off, Enter in a field does not press one of these small buttons.
        b->setAutoDefault(false);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    };
    db_shares = p.newEdit({{}, SDEPOSIT::Shares, 14});
    button(SharesBtn, QStringLiteral("Click or Press Insert Key to Calculate Shares"));
    db_shares->setToolTip(SharesBtn->toolTip());
    p.put(r++, 0, QStringLiteral("Shares"), {db_shares, SharesBtn}, ui::FormCell::packed());
    db_costbasis = p.newEdit({{}, SDEPOSIT::CostBasis, 14});
    button(CostBasisBtn, QStringLiteral("Click or Press Insert Key to Copy Trade Amount"));
    db_costbasis->setToolTip(CostBasisBtn->toolTip());
    p.put(r++, 0, QStringLiteral("Cost Basis"), {db_costbasis, CostBasisBtn}, ui::FormCell::packed());
    DTypeCode = p.bound(new ui::DBComboBox(&p), SDEPOSIT::DTypeCode);
    SetCodeItems(DTypeCode, schema::DistributionTypes);
    DTypeCode->setVisible(false);
    DCode = p.bound(new ui::DBComboBox(&p), SDEPOSIT::DCode);
    SetCodeItems(DCode, schema::DistributionOptions);
    DCode->setVisible(false);
    // The two hidden lists are bound to the row but take no place in the panel, so r counts the
    // visible rows alone.
    p.finish(r);
    layout->addWidget(&p, 1);
    std::tie(SaveBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    // This drops every connection from the button to the dialog, so that a click runs SaveBtnClick
    // alone and cannot close the dialog before the row is posted.
    disconnect(SaveBtn, nullptr, this, nullptr);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmSdepositEdit::SaveBtnClick);
    connect(SharesBtn, &QPushButton::clicked, this, &TfmSdepositEdit::SharesBtnClick);
    connect(CostBasisBtn, &QPushButton::clicked, this, &TfmSdepositEdit::CostBasisBtnClick);
    for (QWidget *w : {static_cast<QWidget *>(db_shares), static_cast<QWidget *>(db_costbasis),
                       static_cast<QWidget *>(&p)})
        w->installEventFilter(this);
    // An entered trade keeps its amounts: what it bought is in the totals already.
    if (EditMode == 2)
        for (QWidget *w : {static_cast<QWidget *>(db_amount), static_cast<QWidget *>(db_fees),
                           static_cast<QWidget *>(db_price), static_cast<QWidget *>(db_shares),
                           static_cast<QWidget *>(SharesBtn)})
            w->setEnabled(false);
    // The default size comes first and the storage is activated last, so that a kept placement can
    // replace it.
    resize(380, sizeHint().height());
    if (m_storage)
        m_storage->activate();
}

// Insert does the work of the button beside the field. For the shares the button's enabled state
// is checked, since it is disabled for an entered trade; the cost basis stays open in both modes.
bool TfmSdepositEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        if (watched == db_shares && SharesBtn->isEnabled()) {
            SharesBtnClick();
            return true;
        }
        if (watched == db_costbasis) {
            CostBasisBtnClick();
            return true;
        }
    }
    if (watched == Panel && event->type() == QEvent::MouseButtonDblClick) {
        ui::CalculatorDialog calculator(this);
        // The result of the dialog is not used: nothing is written to the row here.
        calculator.exec();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The commit comes first so that an amount or price just typed is what the division reads. A trade
// amount of 1,000.00 at 25 gives 40 shares, and -500.00 gives -20. The fees do not enter into it.
void TfmSdepositEdit::SharesBtnClick()
{
    if (!m_row || !ui::commitDataControls(this, m_row))
        return;
    try {
        // When the field cannot go into edit, nothing is written and no message appears.
        if (ui::FieldLink *link = db_shares->link(); link->startEdit())
            m_row->field(SDEPOSIT::Shares)
                .setFloat(products::DepositShares(m_row->field(SDEPOSIT::InitialContribution).asCurrency(),
                                                  m_row->field(SDEPOSIT::InitialSharePrice).asFloat()));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmSdepositEdit::CostBasisBtnClick()
{
    if (!m_row || !ui::commitDataControls(this, m_row))
        return;
    try {
        if (ui::FieldLink *link = db_costbasis->link(); link->startEdit())
            m_row->field(SDEPOSIT::CostBasis).setCurrency(m_row->field(SDEPOSIT::InitialContribution).asCurrency());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// A failed commit leaves the dialog open for correction. A refused post ends in reject, on which
// TfmStock::EditDeposit cancels the row that is still being edited. A row no longer in edit has
// nothing to post and simply closes the dialog as accepted.
void TfmSdepositEdit::SaveBtnClick()
{
    if (!m_row || !ui::commitDataControls(this, m_row))
        return;
    try {
        if (m_row->isEditing())
            m_row->post();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        reject();
        return;
    }
    accept();
}
