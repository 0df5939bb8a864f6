/*
 * Enters or changes one cash receipt or disbursement and sets up the grid that lists them.
 * EditReceipt runs the whole exchange: it loads the current record into the dialog when editing,
 * waits for the user, then lets PostReceipt write the fields back to the same data set. Tag 1 adds
 * a record under the given owner, tag 2 edits the current one. Amounts stay text inside the
 * dialog; amountOf interprets them both when accept checks them and when PostReceipt stores them.
 * The grid functions work apart from the dialog, on a model the caller supplies.
 */
#include "products/fmpaymentedit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "products/core/productformat.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmlookupeditfrombtn.h"

namespace {

// Tag handed to the lookup dialog before it runs, to select the company list.
constexpr int CompanyList = 1;
// Limits the text of both amount boxes, with dollar signs, commas and decimal point counted in.
constexpr int AmountChars = 18;

// A QDateEdit has no empty state, so a new receipt gets today's date in both date fields unless
// the user changes them.
QDateEdit *dateEdit(QWidget *parent)
{
    auto *e = new QDateEdit(os::today(), parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    return e;
}

// The text made here returns through amountOf on saving, so its format must remain one that
// amountOf can read.
QString shown(db::Currency amount)
{
    return amount.format(2, false);
}

} // namespace

TfmPaymentEdit::TfmPaymentEdit(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Cash Receipt/Disbursement"));
    auto *layout = new QVBoxLayout(this);
    // The heading starts without text; EditReceipt sets it before the dialog is shown.
    Heading = AddDialogHeading(this, layout);

    auto *form = new QFormLayout;
    DateReceived = dateEdit(this);
    form->addRow(QStringLiteral("Date Received"), DateReceived);
    PaymentAmount = new QLineEdit(this);
    PaymentAmount->setMaxLength(AmountChars);
    PaymentAmount->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Amount"), PaymentAmount);
    EditSentTo = new QLineEdit(this);
    EditSentTo->setMaxLength(40);
    SentToBtn = new QToolButton(this);
    SentToBtn->setArrowType(Qt::DownArrow);
    SentToBtn->setToolTip(QStringLiteral("Slect from company list\n(Alt-Down arrow)"));
    auto *sentTo = new QHBoxLayout;
    sentTo->addWidget(EditSentTo, 1);
    sentTo->addWidget(SentToBtn);
    form->addRow(QStringLiteral("Sent To"), sentTo);
    EditDateSent = dateEdit(this);
    form->addRow(QStringLiteral("Date Sent"), EditDateSent);
    CBHowSent = new QComboBox(this);
    form->addRow(QStringLiteral("How Sent"), CBHowSent);
    EditCheckNo = new QLineEdit(this);
    form->addRow(QStringLiteral("Check/Cert. #"), EditCheckNo);
    EditCommissionAmt = new QLineEdit(this);
    EditCommissionAmt->setMaxLength(AmountChars);
    EditCommissionAmt->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Commission $"), EditCommissionAmt);
    layout->addLayout(form);
    std::tie(OkBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));

    // A failure here is reported but does not stop the dialog: it opens with the methods read so
    // far, possibly none.
    try {
        db::Query names(ctx.dbPELK, QStringLiteral("SELECT Name FROM MAILLIST ORDER BY rowid"));
        names.open();
        for (names.first(); !names.eof(); names.next())
            CBHowSent->addItem(names.field(MAILLIST::Name).asString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // The first method is preselected. With an empty list the index is -1, which howSent turns
    // into an empty string.
    CBHowSent->setCurrentIndex(CBHowSent->count() > 0 ? 0 : -1);

    connect(OkBtn, &QPushButton::clicked, this, &TfmPaymentEdit::accept);
    connect(SentToBtn, &QToolButton::clicked, this, &TfmPaymentEdit::SentToBtnClick);
    // The shortcut belongs to the Sent To box and works only while that box has the focus, which
    // leaves Alt+Down to the combo box for opening its own list. It clicks the button, so key and
    // mouse take the same path.
    auto *altDown = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Down), EditSentTo);
    altDown->setContext(Qt::WidgetShortcut);
    connect(altDown, &QShortcut::activated, SentToBtn, &QToolButton::click);
    DateReceived->setFocus();
}

TfmPaymentEdit::~TfmPaymentEdit() = default;

// Tells three cases apart: blank text is a zero amount, readable text is its value, and an
// optional without a value means the text is no amount. Dollar signs and commas are dropped
// wherever they stand, so " $1,234.50 " is parsed as "1234.50", "1,2,3" as 123, and a lone "$"
// counts as blank.
std::optional<db::Currency> TfmPaymentEdit::amountOf(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char('$')).remove(QLatin1Char(','));
    if (plain.isEmpty())
        return db::Currency();
    return db::Currency::parse(plain);
}

QString TfmPaymentEdit::howSent() const
{
    return CBHowSent->currentIndex() >= 0 ? CBHowSent->currentText() : QString();
}

void TfmPaymentEdit::SentToBtnClick()
{
    TfmLookupEditFromBtn dlg(m_ctx, this);
    dlg.setTag(CompanyList);
    // Cancelling, or accepting with nothing selected, keeps what was typed. The box takes free
    // text, so a name outside the company list is possible too.
    if (dlg.exec() == QDialog::Accepted && !dlg.SelectedItem().isEmpty())
        EditSentTo->setText(dlg.SelectedItem());
}

// The dialog closes through the base call at the end, reached only when both amounts can be read;
// a blank one passes as zero. The first unreadable box gets the focus with its text selected, so
// that typing replaces it.
void TfmPaymentEdit::accept()
{
    // An amount that is no number would be saved as nothing: it is said and corrected first.
    for (QLineEdit *e : {PaymentAmount, EditCommissionAmt}) {
        if (!amountOf(e->text())) {
            ui::showError(QStringLiteral("\"%1\" is not a valid amount").arg(e->text()), this);
            e->setFocus();
            e->selectAll();
            return;
        }
    }
    QDialog::accept();
}

// Writes the dialog's values into pcrd and posts them. For an edit, pcrd must stand on the record
// to change. Any failure is passed on to the caller after the pending change has been dropped.
void PostReceipt(db::DataSet &pcrd, int tag, const ReceiptOwner &owner, const TfmPaymentEdit &dialog,
                 const QString &userName)
{
    try {
        // Owner keys, Posted and UserName are written for a new record only. An edit leaves them
        // alone, so the record keeps its owner, its posted state and the name of the user who
        // added it.
        if (tag == 1) {
            pcrd.insert();
            pcrd.field(PCRD::Number).setString(owner.number);
            pcrd.field(PCRD::ClientID).setInteger(owner.clientId);
            pcrd.field(PCRD::DependentID).setInteger(owner.dependentId);
            pcrd.field(PCRD::SequenceNo).setInteger(owner.sequenceNo);
            pcrd.field(PCRD::FileType).setInteger(owner.fileType);
            pcrd.field(PCRD::Posted).setBoolean(false);
            pcrd.field(PCRD::UserName).setString(userName);
        } else {
            pcrd.edit();
        }
        pcrd.field(PCRD::DateRecv).setDate(dialog.DateReceived->date());
        pcrd.field(PCRD::CheckNo).setString(dialog.EditCheckNo->text());
        // After a Save both amounts have passed accept, so the zero fallback matters only for a
        // dialog that was not checked that way.
        pcrd.field(PCRD::Amount).setCurrency(TfmPaymentEdit::amountOf(dialog.PaymentAmount->text()).value_or(db::Currency()));
        pcrd.field(PCRD::CommissionAmt)
            .setCurrency(TfmPaymentEdit::amountOf(dialog.EditCommissionAmt->text()).value_or(db::Currency()));
        // Stamped on every save, edits included, which is why the grid titles this field "Last
        // Changed".
        pcrd.field(PCRD::DateEntered).setDateTime(os::now());
        pcrd.field(PCRD::SentTo).setString(dialog.EditSentTo->text());
        pcrd.field(PCRD::DateSent).setDate(dialog.EditDateSent->date());
        pcrd.field(PCRD::SendMethod).setString(dialog.howSent());
        pcrd.post();
    } catch (...) {
        // insert or edit may itself have thrown, in which case there may be nothing to cancel.
        // Otherwise the data set would be left in the middle of an edit, with half the fields
        // filled.
        if (pcrd.isEditing())
            pcrd.cancel();
        throw;
    }
}

// Returns true only once the record is posted; a missing record, a cancelled dialog and a database
// error all give false. The data set must stay on the same record while the dialog is open, since
// PostReceipt edits whichever record is current then.
bool EditReceipt(AppContext &ctx, QWidget *parent, db::DataSet &pcrd, int tag, const ReceiptOwner &owner,
                 const QString &heading)
{
    if (tag == 2 && (!pcrd.isActive() || pcrd.isEmpty())) {
        ui::showWarning(QStringLiteral("No records to edit, use add first."), parent);
        return false;
    }
    TfmPaymentEdit dialog(ctx, parent);
    dialog.Heading->setText(heading);
    if (tag == 1) {
        dialog.setWindowTitle(QStringLiteral("Adding New Receipt/Disbursement"));
    } else {
        dialog.setWindowTitle(QStringLiteral("Modify Receipt/Disbursement"));
        // QDateEdit ignores an invalid date, so if the record yields one, the box keeps today's
        // date; the same goes for Date Sent.
        dialog.DateReceived->setDate(pcrd.field(PCRD::DateRecv).asDate());
        dialog.EditCheckNo->setText(pcrd.field(PCRD::CheckNo).asString());
        dialog.PaymentAmount->setText(shown(pcrd.field(PCRD::Amount).asCurrency()));
        dialog.EditCommissionAmt->setText(shown(pcrd.field(PCRD::CommissionAmt).asCurrency()));
        dialog.EditSentTo->setText(pcrd.field(PCRD::SentTo).asString());
        dialog.EditDateSent->setDate(pcrd.field(PCRD::DateSent).asDate());
        // findText gives -1 for a method that is not in the list. The box then shows no choice,
        // and howSent returns an empty string unless the user picks one.
        dialog.CBHowSent->setCurrentIndex(dialog.CBHowSent->findText(pcrd.field(PCRD::SendMethod).asString()));
    }
    // Up to here pcrd has only been read, so cancelling leaves nothing to undo.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    try {
        PostReceipt(pcrd, tag, owner, dialog, ctx.LoginUser);
    } catch (const db::Error &e) {
        ui::showError(e.message(), parent);
        return false;
    }
    return true;
}

// The order of these eight columns is tied to the default widths in ShowReceiptGrid, which are
// applied by position. The formatters capture nothing, so they remain usable after this function
// returns.
QList<db::DataSetModel::Column> ReceiptGridColumns(const QString &commissionTitle)
{
    const auto money = [](const QVariant &v) {
        return products::FormatNumber(QStringLiteral("\"$\"###,###,##0.00"), v.value<db::Currency>());
    };
    const auto date = [](const QVariant &v) { return products::ListDateText(v.toDate()); };
    return {{PCRD::DateRecv, QStringLiteral("Date Recv."), date},
            {PCRD::CheckNo, QStringLiteral("Check/Cert. #")},
            {PCRD::Amount, QStringLiteral("Amount"), money},
            {PCRD::CommissionAmt, commissionTitle, money},
            {PCRD::SentTo, QStringLiteral("Sent To")},
            {PCRD::DateSent, QStringLiteral("Date Sent"), date},
            {PCRD::SendMethod, QStringLiteral("How Sent")},
            {PCRD::DateEntered, QStringLiteral("Last Changed"), [](const QVariant &v) {
                 // The clock runs to 24 hours, so five past two in the afternoon shows as 14:05.
                 // An invalid date-time gives an empty cell.
                 return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm"));
             }}};
}

void ShowReceiptGrid(QTableView *grid, db::DataSetModel *model, const QList<int> &widths)
{
    model->attachView(grid);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // A reset of the model (the records of another product) gives the header its default sections.
    const QList<int> shown = widths.isEmpty() ? QList<int>{80, 100, 100, 90, 150, 80, 90, 110} : widths;
    // Grid pointer and widths are captured by value because the lambda runs again long after this
    // function has returned. A list shorter than the number of columns leaves the remaining ones
    // at their default width.
    const auto layOut = [grid, shown] {
        for (int c = 0; c < shown.size(); ++c)
            grid->setColumnWidth(c, shown[c]);
    };
    layOut();
    // Connected after the view is attached: Qt calls slots in the order of connection, so the
    // header has rebuilt its sections before the widths are applied. With grid as context, the
    // connection ends when the grid is destroyed.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, layOut);
}

// The dialog owns the label; the returned pointer is for setting the text later. The label's own
// font is copied and changed, so only the weight differs from the dialog's other text.
QLabel *AddDialogHeading(QWidget *dialog, QBoxLayout *layout)
{
    auto *heading = new QLabel(dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    return heading;
}
