/*
 * Builds the payment dialog and saves its contents as two separate records. The premium controls
 * are bound to the policy row and edit it directly, while the date and the amount are plain
 * widgets whose values reach the payments only in OkBtnClick. Leaving the mode recalculates the
 * annual premium in the same policy row. OkBtnClick checks the amount, commits the bound controls,
 * posts the policy and then writes the payment; reject cancels the policy row instead. Both data
 * sets are held by reference and must outlive the dialog.
 */
#include "products/fmpolicyupdateedit.h"

#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/messages.h"
#include "products/core/productcommands.h"
#include "products/core/productformat.h"
#include "products/fmpaymentedit.h"
#include "products/producteditor.h"

namespace {

constexpr int AmountChars = 18;
constexpr int MoneyChars = 14;

} // namespace

TfmPolicyUpdateEdit::TfmPolicyUpdateEdit(db::Table &policy, db::DataSet &payments, QWidget *parent)
    : QDialog(parent), m_policy(policy), m_payments(payments)
{
    setWindowTitle(QStringLiteral("Policy Update"));
    auto *layout = new QVBoxLayout(this);
    Heading = AddDialogHeading(this, layout);

    auto *p = new ui::FormPanel(&policy, 1, this);
    int row = 0;
    // Filled once from the current row, so the policy must already stand on the right record when
    // the dialog is constructed.
    Issued = p->newLabel(products::ListDateText(policy.field(POLICY::IssueDate).asDate()));
    p->put(row++, 0, QStringLiteral("Issued"), {Issued});
    DateReceived = new QDateEdit(os::today(), p);
    DateReceived->setCalendarPopup(true);
    DateReceived->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    p->put(row++, 0, QStringLiteral("Date Received"), {DateReceived}, ui::FormCell::aligned(Qt::AlignLeft));
    PaymentAmount = new QLineEdit(p);
    PaymentAmount->setMaxLength(AmountChars);
    PaymentAmount->setAlignment(Qt::AlignRight);
    p->put(row++, 0, QStringLiteral("Amount"), {PaymentAmount});
    ModalPremium = p->addEdit(row++, 0, {QStringLiteral("Modal Premium"), POLICY::ModalPremium, MoneyChars});
    Mode = p->bound(new ui::DBComboBox(p), POLICY::Mode);
    // Every mode but "Lump Sum": a premium payment is never the one lump sum.
    QStringList modes = PaymentModeTexts();
    modes.removeAll(QStringLiteral("Lump Sum"));
    Mode->setItems(modes);
    p->put(row++, 0, QStringLiteral("Mode"), {Mode}, ui::FormCell::aligned(Qt::AlignLeft));
    AnnualPremium = p->addEdit(row++, 0, {QStringLiteral("Annual Premium"), POLICY::AnnualPremium, MoneyChars});
    CurrentValue = p->addEdit(row++, 0, {QStringLiteral("Current &Value"), POLICY::CurrentValue, MoneyChars});
    AsOf = p->addDate(row++, 0, QStringLiteral("As O&f"), POLICY::AsOf);
    // The eight rows above take the numbers 0 to 7, so row is 8 here.
    p->finish(row);
    layout->addWidget(p, 1);
    std::tie(OkBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OkBtn, &QPushButton::clicked, this, &TfmPolicyUpdateEdit::OkBtnClick);
    // Without this filter eventFilter would not see the combo box lose the focus, and ModeExit
    // would not run.
    Mode->installEventFilter(this);
    DateReceived->setFocus();
}

TfmPolicyUpdateEdit::~TfmPolicyUpdateEdit() = default;

bool TfmPolicyUpdateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only listens: the event still goes on to the base class, so the combo box handles
    // its own loss of focus afterwards.
    if (watched == Mode && event->type() == QEvent::FocusOut)
        ModeExit();
    return QDialog::eventFilter(watched, event);
}

void TfmPolicyUpdateEdit::ModeExit()
{
    // Focus can also leave once OkBtnClick has posted the row or reject has cancelled it; the
    // fields are not to be written then.
    if (!m_policy.isEditing())
        return;
    try {
        const std::optional<db::Currency> annual = products::AnnualFromModal(
            m_policy.field(POLICY::Mode).asString(), m_policy.field(POLICY::ModalPremium).asCurrency(),
            m_policy.field(POLICY::AddlSum).asCurrency());
        // With an empty result the annual premium already in the row stays as it is.
        if (annual)
            m_policy.field(POLICY::AnnualPremium).setCurrency(*annual);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmPolicyUpdateEdit::OkBtnClick()
{
    // What is typed must be a value before anything is saved: the person corrects it here.
    const std::optional<db::Currency> amount = TfmPaymentEdit::amountOf(PaymentAmount->text());
    if (!amount) {
        ui::showError(QStringLiteral("\"%1\" is not a valid amount").arg(PaymentAmount->text()), this);
        PaymentAmount->setFocus();
        PaymentAmount->selectAll();
        return;
    }
    // A refused commit keeps the dialog open, with neither record written yet.
    if (!ui::commitDataControls(this, &m_policy))
        return;
    // The premium settings are saved even when the payment then fails, and the payment is kept
    // even when the settings could not be saved.
    try {
        if (m_policy.isEditing())
            m_policy.post();
    } catch (const db::Error &e) {
        // Drops the settings that could not be posted, so the row does not stay in edit state
        // while the payment is written.
        m_policy.cancel();
        ui::showError(e.message(), this);
    }
    try {
        if (Tag == 1) {
            // A new payment takes its whole key from the policy row, which is why the policy must
            // still be on the same record here.
            m_payments.insert();
            m_payments.field(PPAY::Number).setString(m_policy.field(POLICY::Number).asString());
            m_payments.field(PPAY::ClientID).setInteger(m_policy.field(POLICY::ClientID).asInteger());
            m_payments.field(PPAY::DependentID).setInteger(m_policy.field(POLICY::DependentID).asInteger());
            m_payments.field(PPAY::SequenceNo).setInteger(m_policy.field(POLICY::SequenceNo).asInteger());
            m_payments.field(PPAY::GroupID).setInteger(0);
            m_payments.field(PPAY::Posted).setBoolean(false);
            m_payments.field(PPAY::Extra1).setInteger(0);
            m_payments.field(PPAY::Extra2).setInteger(0);
        } else {
            // Changes whichever payment is current, so the caller has to leave the payments on the
            // row to be corrected. Its key, group and posted mark are not touched.
            m_payments.edit();
        }
        m_payments.field(PPAY::DateRecv).setDate(DateReceived->date());
        m_payments.field(PPAY::Amount).setCurrency(*amount);
        // The entry time is renewed on a change too, not just on a new payment.
        m_payments.field(PPAY::DateEntered).setDateTime(os::now());
        m_payments.post();
    } catch (const db::Error &e) {
        // The error may come from insert() or edit() itself, before there is anything to cancel.
        if (m_payments.isEditing())
            m_payments.cancel();
        ui::showError(e.message(), this);
    }
    // An accepted result says that the amount was valid and the controls were committed, not that
    // either post succeeded.
    accept();
}

// Escape and the window's close button arrive here as well, as in any QDialog. The payments need
// no cancel, since they enter edit state only inside OkBtnClick.
void TfmPolicyUpdateEdit::reject()
{
    if (m_policy.isEditing())
        m_policy.cancel();
    QDialog::reject();
}
