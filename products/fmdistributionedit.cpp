/*
 * Collects one dividend or capital gain for a holding and writes it as a new SDEPOSIT row. The
 * caller sets Tag, the three key fields and, if it has one, the holding's row after construction
 * and before the first show, because showEvent takes the title, defaults and first balance from
 * them. A date change reads m_shareBalance again, while a change of amount or price only
 * recomputes the shares from the balance already held. OKBtnClick stores the same figures that the
 * read-only fields were computed from.
 */
#include "products/fmdistributionedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/calculator.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "products/core/productformat.h"
#include "products/core/stockrules.h"
#include "shell/core/appcontext.h"
#include "shell/schema/codedvalues.h"

namespace {

// A number as typed ("1,234.50", "$12"); 0 for anything that is none.
double typedNumber(const QString &text)
{
    // Grouping commas and dollar signs are dropped before parsing, and the C locale makes the
    // point the decimal sign whatever the user's settings: "$1,234.50" becomes "1234.50" and gives
    // 1234.5. Text with other characters left in it, such as "12abc", fails as a whole and gives
    // 0.
    QString t = text.trimmed();
    t.remove(QLatin1Char(',')).remove(QLatin1Char('$'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? v : 0.0;
}

QString numberText(double v)
{
    // Fixed notation with four decimals and no grouping, so 12.5 is shown as "12.5000", which
    // typedNumber can read back.
    return QString::number(v, 'f', 4);
}

} // namespace

TfmDistributionEdit::TfmDistributionEdit(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    DistributionDate = new QDateEdit(this);
    DistributionDate->setCalendarPopup(true);
    DistributionDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    TxType = new QComboBox(this);
    // The first entry carries an empty string as its data, so a row saved without choosing a type
    // gets an empty TxType.
    TxType->addItem(QStringLiteral("<unassigned>"), QString());
    Description = new QLineEdit(this);
    Description->setMaxLength(64);
    AmountPerShare = new QLineEdit(this);
    PricePerShare = new QLineEdit(this);
    ShareBalance = new QLineEdit(this);
    ShareBalance->setReadOnly(true);
    Shares = new QLineEdit(this);
    Shares->setReadOnly(true);
    Reinvest = new QCheckBox(QStringLiteral("Reinvest"), this);
    for (QLineEdit *e : {AmountPerShare, PricePerShare, ShareBalance, Shares})
        e->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Distribution Date"), DistributionDate);
    form->addRow(QStringLiteral("Transaction Type"), TxType);
    form->addRow(QStringLiteral("Description"), Description);
    form->addRow(QStringLiteral("Distribution Amount Per Share"), AmountPerShare);
    form->addRow(QStringLiteral("Price Per Share"), PricePerShare);
    form->addRow(QStringLiteral("Share Balance"), ShareBalance);
    form->addRow(QStringLiteral("Shares"), Shares);
    form->addRow(QString(), Reinvest);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmDistributionEdit::OKBtnClick);
    // Only the date decides which transactions count towards the balance, so only the date leads
    // to a database read. Typing an amount or a price goes to showShares, which works in memory.
    connect(DistributionDate, &QDateEdit::dateChanged, this, &TfmDistributionEdit::RecalcShareBalance);
    connect(AmountPerShare, &QLineEdit::textChanged, this, &TfmDistributionEdit::showShares);
    connect(PricePerShare, &QLineEdit::textChanged, this, &TfmDistributionEdit::showShares);

    // The transaction types of the client-data file, shown by their descriptions.
    try {
        db::Table codes(ctx.dbPELK, QStringLiteral("RECCODE"));
        codes.setReadOnly(true);
        codes.setIndexName(QStringLiteral("idxPrimaryKey"));
        codes.open();
        // The code travels as the item's data and OKBtnClick stores that, not the description
        // shown. The tooltip lets the user see the code too.
        for (codes.first(); !codes.eof(); codes.next()) {
            const QString code = codes.field(RECCODE::RecordCode).asString();
            TxType->addItem(codes.field(RECCODE::Description).asString(), code);
            TxType->setItemData(TxType->count() - 1, code, Qt::ToolTipRole);
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

TfmDistributionEdit::~TfmDistributionEdit() = default;

void TfmDistributionEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(Tag == 2 ? QStringLiteral("Add Capital Gain") : QStringLiteral("Add Dividend"));
    if (m_stock) {
        // Dividends and capital gains have separate options on the holding, so Tag picks the
        // column. Without a holding the box stays unticked and the price empty, which price()
        // reads as 0.
        const QString option = m_stock->field(Tag == 2 ? STOCK::CGDO : STOCK::DDO).asString();
        Reinvest->setChecked(option == QLatin1String(schema::Reinvest.data(), qsizetype(schema::Reinvest.size())));
        PricePerShare->setText(numberText(m_stock->field(STOCK::CurrentPrice).asFloat()));
    }
    // With the date's signal blocked, setting today does not start a recalculation of its own. The
    // explicit call below then reads the balance exactly once, even if the date was already today
    // and no signal would have come.
    const QSignalBlocker quiet(DistributionDate);
    DistributionDate->setDate(os::today());
    RecalcShareBalance();
}

void TfmDistributionEdit::mouseDoubleClickEvent(QMouseEvent *)
{
    ui::CalculatorDialog calculator(this);
    // The calculator is modal, and its result is not copied into any field here.
    calculator.exec();
}

QDate TfmDistributionEdit::distributionDate() const
{
    return DistributionDate->date();
}

double TfmDistributionEdit::amountPerShare() const
{
    return typedNumber(AmountPerShare->text());
}

double TfmDistributionEdit::price() const
{
    return typedNumber(PricePerShare->text());
}

double TfmDistributionEdit::shares() const
{
    // Computed from the current text at each call, so the figure displayed and the figure stored
    // follow the same path. Only the balance is cached.
    return products::DistributionShares(amountPerShare(), m_shareBalance, price());
}

// A failed read sets the balance to 0 and still refreshes both fields, so a balance belonging to
// an earlier date never stays on screen.
void TfmDistributionEdit::RecalcShareBalance()
{
    try {
        m_shareBalance = products::StockShareTotal(
            m_ctx.dbPELK, {ClientID, DependentID, products::ProductKind::Stock, SequenceNo}, distributionDate());
    } catch (const db::Error &e) {
        m_shareBalance = 0;
        ui::showError(e.message(), this);
    }
    ShareBalance->setText(products::FormatNumber(QStringLiteral("###,###,##0.0000"), m_shareBalance));
    showShares();
}

void TfmDistributionEdit::showShares()
{
    Shares->setText(products::FormatNumber(QStringLiteral("###,###,##0.0000"), shares()));
}

void TfmDistributionEdit::OKBtnClick()
{
    const bool gain = Tag == 2;
    const bool reinvest = Reinvest->isChecked();
    try {
        db::Table row(m_ctx.dbPELK, QStringLiteral("SDEPOSIT"));
        row.open();
        row.insert();
        row.field(SDEPOSIT::ClientID).setInteger(ClientID);
        row.field(SDEPOSIT::DependentID).setInteger(DependentID);
        row.field(SDEPOSIT::SequenceNo).setInteger(SequenceNo);
        row.field(SDEPOSIT::DepositDate).setDate(distributionDate());
        // This is the code kept as item data, or the empty string for "<unassigned>".
        row.field(SDEPOSIT::TxType).setString(TxType->currentData().toString());
        row.field(SDEPOSIT::Description).setString(Description->text());
        // The reinvest flag goes into the money amount here, whereas the share count stored below
        // is computed without it.
        row.field(SDEPOSIT::InitialContribution)
            .setCurrency(products::DistributionContribution(amountPerShare(), m_shareBalance, reinvest));
        row.field(SDEPOSIT::InitialSharePrice).setFloat(price());
        row.field(SDEPOSIT::Shares).setFloat(shares());
        row.field(SDEPOSIT::Declared).setBoolean(true);
        // At most one of the two flags is true: a reinvested dividend sets RID, a reinvested gain
        // sets RICG, and a distribution paid out sets neither.
        row.field(SDEPOSIT::RID).setBoolean(!gain && reinvest);
        row.field(SDEPOSIT::RICG).setBoolean(gain && reinvest);
        // The per-share amount goes into one column and 0 into the other. A gain of 0.25 per share
        // stores DividendAmt 0 and DividendCGAmt 0.25.
        row.field(SDEPOSIT::DividendAmt).setFloat(gain ? 0.0 : amountPerShare());
        row.field(SDEPOSIT::DividendCGAmt).setFloat(gain ? amountPerShare() : 0.0);
        row.post();
        // The id is read after post, once the row has been stored. If post throws, m_storedId
        // keeps its -1 and the dialog closes as rejected.
        m_storedId = row.field(SDEPOSIT::UniqueID).asLargeInt();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        reject();
        return;
    }
    accept();
}
