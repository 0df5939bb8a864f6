/*
 * Assigns a CUSIP, fund number and quote symbol to the holdings of one company and product type,
 * and on request replaces their product type with the fund name. The pair is typed or picked, and
 * FillFundDetails then looks up the fund name in the database and the symbol in a CUSIP list file.
 * The two lists come from database tables and supply the company and product type. UpdateBtnClick
 * checks all of this, gathers it into one assignment and hands it to AssignStockCusip.
 */
#include "funddata/fmstockfundcusipupdate.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "funddata/cusipfile.h"
#include "funddata/cusippairfields.h"
#include "funddata/cusipupdates.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "products/core/cusiplist.h"
#include "shell/core/appcontext.h"

namespace funddata {

// An empty path means the list file in the program folder; a caller can pass another file instead.
TfmStockFundCusipUpdate::TfmStockFundCusipUpdate(AppContext &ctx, QWidget *parent, const QString &cusipListPath)
    : QDialog(parent), m_ctx(ctx),
      m_cusipListPath(cusipListPath.isEmpty() ? ctx.ProgramFolder() + QLatin1Char('/') + kCusipListFileName : cusipListPath)
{
    setWindowTitle(QStringLiteral("CUSIP/Fund Code Update To Stocks/Funds"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *pairRow = new QHBoxLayout;
    const CusipPairFields pair = makeCusipPairFields(this);
    Cusip = pair.cusip;
    PickBtn = pair.pick;
    FundCode = pair.fund;
    pairRow->addWidget(Cusip, 2);
    pairRow->addWidget(PickBtn);
    pairRow->addWidget(FundCode, 1);
    form->addRow(QStringLiteral("CUSIP/Fund #"), pairRow);
    QSymbol = new QLineEdit(this);
    QSymbol->setMaxLength(5);
    QSymbol->setReadOnly(true);
    form->addRow(QStringLiteral("Quote Symbol"), QSymbol);
    FundName = new QLabel(this);
    form->addRow(QStringLiteral("Fund Name"), FundName);
    layout->addLayout(form);
    SetProductType = new QCheckBox(QStringLiteral("Set Product Type = Fund Name From CUSIP Table"), this);
    SetProductType->setToolTip(QStringLiteral("This sets the value of the Product Type field in each S/F record \r\nto "
                                              "the Fund Name of the CUSIP/Fund Code you select above."));
    layout->addWidget(SetProductType);

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Product Types"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Companies"), this), 0, 1);
    ProductTypes = new QListWidget(this);
    Companies = new QListWidget(this);
    lists->addWidget(ProductTypes, 1, 0);
    lists->addWidget(Companies, 1, 1);
    layout->addLayout(lists, 1);
    fillList(ProductTypes, QStringLiteral("PTYPE"));
    fillList(Companies, QStringLiteral("COMPANY"));

    const auto foot = ui::addFootButtons(this, layout,
                                         {.captions = {QStringLiteral("&Update"), QStringLiteral("&Close")},
                                          .alignment = ui::FootAlignment::Right,
                                          .leading = {},
                                          .firstIsDefault = false});
    UpdateBtn = foot[0];
    CloseBtn = foot[1];
    connect(PickBtn, &QToolButton::clicked, this, &TfmStockFundCusipUpdate::PickCusip);
    // Fires when the user presses Enter or leaves the field, so a typed CUSIP gets its details
    // without the picker.
    connect(Cusip, &QLineEdit::editingFinished, this, &TfmStockFundCusipUpdate::FillFundDetails);
    // A list can gain a current row merely by receiving the focus. These flags record a real
    // click, so that UpdateBtnClick does not take such a row for the user's choice.
    connect(ProductTypes, &QListWidget::itemClicked, this, [this] { ProductTypeChosen = true; });
    connect(Companies, &QListWidget::itemClicked, this, [this] { CompanyChosen = true; });
    connect(UpdateBtn, &QPushButton::clicked, this, &TfmStockFundCusipUpdate::UpdateBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 460);
}

// Appends to the list, so a caller that reloads has to clear it first.
void TfmStockFundCusipUpdate::fillList(QListWidget *list, const QString &table)
{
    try {
        // The table name is one of this window's own two.
        db::Query q(m_ctx.dbPELK, QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(table));
        q.open();
        // The COMPANY field constant serves both tables, because either query returns a single
        // column called Name.
        for (q.first(); !q.eof(); q.next())
            list->addItem(q.field(COMPANY::Name).asString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmStockFundCusipUpdate::PickCusip()
{
    // Text set by code does not raise editingFinished, so the details are refreshed here, and only
    // when a pair was really chosen.
    if (pickCusipPair(m_ctx, this, {Cusip, PickBtn, FundCode}))
        FillFundDetails();
}

void TfmStockFundCusipUpdate::FillFundDetails()
{
    // Stays empty when nothing is found or the lookup fails. The label is then cleared, so the
    // name of the previous CUSIP cannot be stored as a product type.
    QString name;
    try {
        if (const auto fund = products::FindCusip(m_ctx.dbPELK, Cusip->text(), FundCode->text()))
            name = fund->FundName;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    FundName->setText(name);
    // The symbol is cut to the field's five characters, so a seven-character ticker keeps its
    // first five. UpdateBtnClick takes the symbol from this field and stores the shortened form.
    QSymbol->setText(TickerOfCusip(m_cusipListPath, Cusip->text(), FundCode->text()).left(QSymbol->maxLength()));
}

void TfmStockFundCusipUpdate::UpdateBtnClick()
{
    if (!ui::askYesNo(QStringLiteral("Update Selected.\rAre You Sure?"), this))
        return;
    // The checks run from general to specific, and each one returns before anything is written. An
    // empty list gets its own message, since asking the user to select from it would not help.
    if (Companies->count() == 0) {
        ui::showInformation(QStringLiteral("No Companies To Choose From"), this);
        return;
    }
    if (ProductTypes->count() == 0) {
        ui::showInformation(QStringLiteral("No ProductTypes To Choose From"), this);
        return;
    }
    // Both tests are needed: the flags survive a reload of the list, while the current item can be
    // missing after one.
    if (!ProductTypeChosen || !CompanyChosen || !ProductTypes->currentItem() || !Companies->currentItem()) {
        ui::showInformation(QStringLiteral("Select A Product Type AND Company First"), this);
        return;
    }
    if (Cusip->text().isEmpty() || FundCode->text().isEmpty()) {
        ui::showInformation(QStringLiteral("Choose a CUSIP and fund # first."), this);
        return;
    }
    // An empty name would strip the holdings of their product type.
    if (SetProductType->isChecked() && FundName->text().trimmed().isEmpty()) {
        ui::showInformation(QStringLiteral("The CUSIP table holds no fund name for this CUSIP/Fund #."), this);
        return;
    }
    StockCusipAssignment a;
    a.company = Companies->currentItem()->text();
    a.productType = ProductTypes->currentItem()->text();
    a.cusip = Cusip->text();
    a.fundCode = FundCode->text();
    a.quoteSymbol = QSymbol->text();
    // Left unset when the box is not ticked, which is different from an empty name and also skips
    // the reload of the list below.
    if (SetProductType->isChecked())
        a.newProductType = FundName->text();
    qint64 changed = 0;
    try {
        // Declared inside the try, so the wait cursor object is already destroyed when the error
        // box opens.
        ui::WaitCursor wait;
        changed = AssignStockCusip(m_ctx.dbPELK, a);
    } catch (const db::Error &e) {
        ui::showError(e.message() + QStringLiteral("\r\rNothing was changed."), this);
        return;
    }
    if (a.newProductType) {
        // The new name joined the list; the user's choice stays where it was.
        const QString chosen = a.productType;
        // Clearing deletes the items, which is why the choice is kept as text and looked up again.
        // If the name is no longer in the list, no row is selected here.
        ProductTypes->clear();
        fillList(ProductTypes, QStringLiteral("PTYPE"));
        const auto again = ProductTypes->findItems(chosen, Qt::MatchExactly);
        if (!again.isEmpty())
            ProductTypes->setCurrentItem(again.first());
    }
    ui::showInformation(QStringLiteral("Update complete: %1 holding(s) changed.").arg(changed), this);
}

} // namespace funddata
