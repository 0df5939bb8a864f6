/*
 * Sets a new unit value for one fund, found either by CUSIP and fund number or by quote symbol, in
 * one of three product categories. The two radio groups constrain each other, and their handlers
 * decide which field is enabled. cusipChanged and symbolChanged keep the OK button in step with
 * the active field, so a click on it always finds a selection. OkBtnClick then checks the value,
 * and run shows a preview of that selection and updates only if the preview is accepted. The CUSIP
 * list is read once, in the constructor, and later lookups search m_cusips.
 */
#include "products/fmglobalupdatecfq.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "products/fmglobalupdateviewdata.h"
#include "products/valueedit.h"
#include "shell/core/appcontext.h"

namespace {

// Column positions in m_cusips. The constructor fills each row in this order, so the two must
// change together.
enum CusipColumn { cCusip, cFundCode, cFundName };

// Typing in an upper-case field: letters become capitals where the cursor is.
void keepUpper(QLineEdit *edit)
{
    // textEdited comes only from the user's typing, so the setText below does not call this
    // handler again. setText also moves the cursor to the end, which is why the position is
    // restored: typing "b" between the letters of "AC" gives "ABC" with the cursor still at 2, not
    // 3.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

} // namespace

TfmGlobalUpdateCFQ::TfmGlobalUpdateCFQ(AppContext &ctx, QWidget *parent)
    : products::GlobalUpdateDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Global Update By Cusip,Fund # or Quotron Symbol"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);

    auto *choices = new QHBoxLayout;
    auto *category = new QGroupBox(QStringLiteral("Product Category"), this);
    auto *categoryRows = new QVBoxLayout(category);
    StocksBtn = new QRadioButton(QStringLiteral("Stocks/Funds"), category);
    VannBtn = new QRadioButton(QStringLiteral("Variable Annuity"), category);
    VlifeBtn = new QRadioButton(QStringLiteral("Variable Life"), category);
    // The button groups give each set of choices a single signal to connect to.
    auto *categories = new QButtonGroup(this);
    for (QRadioButton *b : {StocksBtn, VannBtn, VlifeBtn}) {
        categories->addButton(b);
        categoryRows->addWidget(b);
    }
    StocksBtn->setChecked(true);
    auto *updateUsing = new QGroupBox(QStringLiteral("Update Using"), this);
    auto *usingRows = new QVBoxLayout(updateUsing);
    ByCusipBtn = new QRadioButton(QStringLiteral("By CUSIP, Fund #"), updateUsing);
    BySymbolBtn = new QRadioButton(QStringLiteral("By Quotron Symbol"), updateUsing);
    auto *usings = new QButtonGroup(this);
    for (QRadioButton *b : {ByCusipBtn, BySymbolBtn}) {
        usings->addButton(b);
        usingRows->addWidget(b);
    }
    usingRows->addStretch(1);
    ByCusipBtn->setChecked(true);
    choices->addWidget(category);
    choices->addWidget(updateUsing);
    layout->addLayout(choices);

    auto *grid = new QGridLayout;
    CusipEdit = new QComboBox(this);
    CusipEdit->setObjectName(QStringLiteral("CusipEdit"));
    CusipEdit->setEditable(true);
    CusipEdit->setInsertPolicy(QComboBox::NoInsert);
    CusipEdit->lineEdit()->setMaxLength(9);
    keepUpper(CusipEdit->lineEdit());
    // The drop-down shows each fund's CUSIP, number and name; the field keeps the CUSIP.
    m_cusips = new QStandardItemModel(0, 3, this);
    m_cusips->setHorizontalHeaderLabels({QStringLiteral("CUSIP"), QStringLiteral("Fund #"), QStringLiteral("Fund Name")});
    auto *view = new QTableView(CusipEdit);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumWidth(460);
    try {
        // The order matters to cusipChanged: when a typed CUSIP has several funds, it takes the
        // first matching row, which is the one with the lowest fund code.
        db::Query q(ctx.dbPELK, QStringLiteral("SELECT CUSIP, FundCode, FundName FROM CUSIP ORDER BY CUSIP, FundCode"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QList<QStandardItem *> items;
            for (const QString &field : {CUSIP::CUSIP, CUSIP::FundCode, CUSIP::FundName})
                items << new QStandardItem(q.field(field).asString());
            m_cusips->appendRow(items);
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    CusipEdit->setModel(m_cusips);
    CusipEdit->setView(view);
    CusipEdit->setModelColumn(cCusip);
    // A list with rows starts on its first; the field starts empty until a fund is chosen.
    CusipEdit->setCurrentIndex(-1);
    CusipEdit->setEditText(QString());
    FundEdit = new QLineEdit(this);
    FundEdit->setObjectName(QStringLiteral("FundEdit"));
    // The user never types here; cusipChanged fills the number from the list row it settled on.
    FundEdit->setEnabled(false);
    QuotronEdit = new QLineEdit(this);
    QuotronEdit->setObjectName(QStringLiteral("QuotronEdit"));
    QuotronEdit->setMaxLength(6);
    QuotronEdit->setEnabled(false);
    keepUpper(QuotronEdit);
    FundNameLabel = new QLabel(QStringLiteral("None Selected"), this);
    FundNameLabel->setObjectName(QStringLiteral("FundNameLabel"));
    FundNameLabel->setMinimumWidth(260);
    // Room for two lines, as cusipChanged puts the manager's name under the fund's.
    FundNameLabel->setMinimumHeight(2 * fontMetrics().lineSpacing());
    AsofEdit = new QDateEdit(os::today(), this);
    AsofEdit->setObjectName(QStringLiteral("AsofEdit"));
    AsofEdit->setCalendarPopup(true);
    AsofEdit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    UnitValueEdit = new products::ValueEdit(this);
    UnitValueEdit->setObjectName(QStringLiteral("UnitValueEdit"));
    UnitValueEdit->setDisplayFormat(QStringLiteral("$,0.0000"), 4);
    int row = 0;
    // The first pair spells out its type so that the braces after it can be converted to the same
    // one. The row counter moves on only in the second addWidget, which keeps label and field on
    // one line.
    for (auto [caption, field] : {std::pair<const char *, QWidget *>{"CUSIP", CusipEdit}, {"Fund #", FundEdit},
                                  {"Quotron Symbol", QuotronEdit}}) {
        auto *label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(FundNameLabel, row++, 0, 1, 2);
    for (auto [caption, field] :
         {std::pair<const char *, QWidget *>{"As of", AsofEdit}, {"Unit Value", UnitValueEdit}}) {
        auto *label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    layout->addLayout(grid);

    std::tie(OkBtn, CloseBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&OK"), QStringLiteral("Close"));
    OkBtn->setToolTip(QStringLiteral("Perform The Global Update "));
    // OK stays off until cusipChanged finds a fund or symbolChanged sees a symbol.
    OkBtn->setEnabled(false);
    connect(OkBtn, &QPushButton::clicked, this, &TfmGlobalUpdateCFQ::OkBtnClick);

    // Switching a radio button sends two signals, one for the button going off and one for the
    // button coming on. Acting only on the second runs the handler once, when the new state is
    // complete. The connections come after the widgets are set up, so the initial settings above
    // reach no handler.
    connect(categories, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool on) {
        if (on)
            categoryChanged();
    });
    connect(usings, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *, bool on) {
        if (on)
            usingChanged();
    });
    connect(CusipEdit, &QComboBox::editTextChanged, this, &TfmGlobalUpdateCFQ::cusipChanged);
    connect(CusipEdit->lineEdit(), &QLineEdit::editingFinished, this, &TfmGlobalUpdateCFQ::cusipChanged);
    // One CUSIP can stand in several rows with different fund numbers. Picking another of them
    // leaves the text unchanged, so editTextChanged stays silent and only activated brings the new
    // fund number into the form.
    connect(CusipEdit, &QComboBox::activated, this, &TfmGlobalUpdateCFQ::cusipChanged);
    connect(QuotronEdit, &QLineEdit::textChanged, this, &TfmGlobalUpdateCFQ::symbolChanged);
}

TfmGlobalUpdateCFQ::~TfmGlobalUpdateCFQ() = default;

products::FundCategory TfmGlobalUpdateCFQ::category() const
{
    return VannBtn->isChecked()    ? products::FundCategory::VariableAnnuity
           : VlifeBtn->isChecked() ? products::FundCategory::VariableLife
                                   : products::FundCategory::Stock;
}

// All identifiers are passed whatever the mode, and the first member tells which of them counts.
// In symbol mode the CUSIP and fund number may still hold an earlier choice.
products::FundSelection TfmGlobalUpdateCFQ::fund() const
{
    return {BySymbolBtn->isChecked(), CusipEdit->currentText().trimmed(), FundEdit->text(), QuotronEdit->text().trimmed()};
}

void TfmGlobalUpdateCFQ::categoryChanged()
{
    // Variable life cannot be combined with a symbol, and the latest choice wins: choosing it here
    // switches back to CUSIP, while choosing the symbol in usingChanged switches back to stocks.
    // Each handler sets off the other, but by then the conflict is gone, so the calls end there.
    if (VlifeBtn->isChecked() && !ByCusipBtn->isChecked())
        ByCusipBtn->setChecked(true);
    // Unit values of variable contracts are kept to six decimals, share prices to four.
    if (StocksBtn->isChecked())
        UnitValueEdit->setDisplayFormat(QStringLiteral("$,0.0000"), 4);
    else
        UnitValueEdit->setDisplayFormat(QStringLiteral("$,0.000000"), 6);
}

void TfmGlobalUpdateCFQ::usingChanged()
{
    const bool bySymbol = BySymbolBtn->isChecked();
    QuotronEdit->setEnabled(bySymbol);
    CusipEdit->setEnabled(!bySymbol);
    // Variable life sub-accounts carry no quote symbol.
    if (bySymbol && VlifeBtn->isChecked())
        StocksBtn->setChecked(true);
    // The OK button still reflects the mode just left, so the newly active field is judged again.
    // With a valid CUSIP and an empty symbol, switching to symbols turns OK off, and switching
    // back turns it on.
    if (bySymbol)
        symbolChanged();
    else
        cusipChanged();
}

void TfmGlobalUpdateCFQ::cusipChanged()
{
    // Signals from the CUSIP field must not change the OK button while the symbol decides it.
    if (BySymbolBtn->isChecked())
        return;
    const QString cusip = CusipEdit->currentText().trimmed();
    if (cusip.isEmpty()) {
        FundEdit->clear();
        FundNameLabel->setText(QStringLiteral("No CUSIP Entered"));
        OkBtn->setEnabled(false);
        return;
    }
    // The fund picked from the list when its CUSIP is the one in the field; otherwise the CUSIP's
    // first fund.
    int found = -1;
    // The current index keeps pointing at the last row picked even after other text is typed, so
    // it counts only if its CUSIP still equals the text. With row 5 picked and a different CUSIP
    // typed over it, row 5 is ignored and the search below starts from the top.
    const int picked = CusipEdit->currentIndex();
    if (picked >= 0 && m_cusips->item(picked, cCusip)->text() == cusip)
        found = picked;
    for (int r = 0; found < 0 && r < m_cusips->rowCount(); ++r)
        if (m_cusips->item(r, cCusip)->text() == cusip)
            found = r;
    if (found < 0) {
        FundEdit->clear();
        FundNameLabel->setText(QStringLiteral("Invalid CUSIP"));
        OkBtn->setEnabled(false);
        return;
    }
    const QString fundCode = m_cusips->item(found, cFundCode)->text();
    FundEdit->setText(fundCode);
    QString manager;
    // Both values are needed in the condition because a CUSIP alone may match several funds.
    try {
        manager = m_ctx.dbPELK
                      .scalar(QStringLiteral("SELECT MgmtName FROM CUSIP WHERE CUSIP = :Cusip AND FundCode = :FundCode"),
                              {{QStringLiteral("Cusip"), cusip}, {QStringLiteral("FundCode"), fundCode}})
                      .toString();
    } catch (const db::Error &) {
        // The fund's manager is only shown: the name alone will do.
    }
    FundNameLabel->setText(m_cusips->item(found, cFundName)->text() + QLatin1Char('\n') + manager);
    OkBtn->setEnabled(true);
}

void TfmGlobalUpdateCFQ::symbolChanged()
{
    // A symbol needs only to be non-blank here; unlike a CUSIP, it is not looked up while typing.
    if (BySymbolBtn->isChecked())
        OkBtn->setEnabled(!QuotronEdit->text().trimmed().isEmpty());
}

void TfmGlobalUpdateCFQ::OkBtnClick()
{
    if (running())
        return;
    // The message box leaves the dialog open with its entries, so the user can correct the value.
    if (UnitValueEdit->value() == 0) {
        ui::showWarning(QStringLiteral("Unit Value Cannot Be 0"), this);
        return;
    }
    run();
}

void TfmGlobalUpdateCFQ::run()
{
    // Category and fund are fixed before the preview and used again for the update, so the change
    // is made to exactly the selection the user confirmed.
    const products::FundCategory cat = category();
    const products::FundSelection f = fund();
    {
        // The pointer lives outside the inner block so that the hourglass covers only the building
        // of the preview and is gone when exec waits for the user. The outer block destroys the
        // preview before the update starts. Anything but an accepted preview returns to the open
        // dialog with nothing updated.
        std::unique_ptr<TfmGlobalUpdateViewData> preview;
        {
            ui::WaitCursor hourglass;
            preview = std::make_unique<TfmGlobalUpdateViewData>(m_ctx, cat, f, this);
        }
        if (preview->exec() != QDialog::Accepted)
            return;
    }
    const double unitValue = UnitValueEdit->value();
    const QDate asOf = AsofEdit->date();
    // The lambda uses the locals by reference, so it may only be called before runUpdate returns.
    // The two buttons are handed over along with the task's text.
    runUpdate(QStringLiteral("Updating Unit Values"), {OkBtn, CloseBtn}, [&](const products::RunProgress &tell) {
        return products::UpdateUnitValues(m_ctx.dbPELK, cat, f, unitValue, asOf, tell);
    });
}
