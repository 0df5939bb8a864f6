/*
 * Shows, in a read-only grid, the rows that one fund selection matches. The category picks a
 * column list; its field names go into the SELECT and the same list gives the model its titles and
 * formatters, so query and grid stay in step. The constructor does all the work in order: widgets,
 * query, model, view, placement. The dialog changes no record itself; the caller learns the user's
 * choice from the dialog result.
 */
#include "products/fmglobalupdateviewdata.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/core/productformat.h"
#include "shell/core/appcontext.h"

namespace {

using Column = db::DataSetModel::Column;

QString dateText(const QVariant &v)
{
    return products::ListDateText(v.toDate());
}

// A variant that holds no number converts to 0.0, so such a field is formatted as a zero price.
QString priceText(const QVariant &v)
{
    return products::FormatNumber(QStringLiteral("$,0.0000##"), v.toDouble());
}

QString unitsText(const QVariant &v)
{
    return products::FormatNumber(QString::fromLatin1(products::UnitsFormat), v.toDouble());
}

// The value is taken out as db::Currency instead of going through double as prices and units do,
// so no binary rounding enters on the way. A variant that cannot convert yields a
// default-constructed Currency.
QString moneyText(const QVariant &v)
{
    return products::FormatNumber(QString::fromLatin1(products::MoneyFormat), v.value<db::Currency>());
}

// The columns the preview shows of each category.
QList<Column> columnsOf(products::FundCategory category)
{
    if (category == products::FundCategory::Stock)
        return {{STOCK::Number, QStringLiteral("Account Number")},
                {STOCK::CUSIP, QStringLiteral("CUSIP")},
                {STOCK::FundCode, QStringLiteral("Fund #")},
                {STOCK::QSymbol, QStringLiteral("Symbol")},
                {STOCK::CurrentPrice, QStringLiteral("Price"), priceText},
                {STOCK::CPAsOf, QStringLiteral("Price As Of"), dateText},
                {STOCK::CurrentValue, QStringLiteral("Value"), moneyText},
                {STOCK::AsOf, QStringLiteral("As Of"), dateText},
                {STOCK::Company, QStringLiteral("Company")},
                {STOCK::ProductType, QStringLiteral("Product Type")},
                {STOCK::Status, QStringLiteral("Status")}};
    // Both variable categories start from this list. Symbol must stay the fourth entry, because it
    // is removed by position for variable life: Account Number is 0, CUSIP 1, Fund # 2, Symbol 3.
    // Variable annuities thus show nine columns and variable life eight.
    QList<Column> columns = {{VANNSA::Number, QStringLiteral("Account Number")},
                             {VANNSA::CUSIP, QStringLiteral("CUSIP")},
                             {VANNSA::FundCode, QStringLiteral("Fund #")},
                             {VANNSA::QSymbol, QStringLiteral("Symbol")},
                             {VANNSA::UnitValue, QStringLiteral("Unit Value"), priceText},
                             {VANNSA::UVAsOf, QStringLiteral("Unit Value As Of"), dateText},
                             {VANNSA::UnitBalance, QStringLiteral("Unit Balance"), unitsText},
                             {VANNSA::CurrentValue, QStringLiteral("Value"), moneyText},
                             {VANNSA::AsOf, QStringLiteral("As Of"), dateText}};
    // Variable life sub-accounts carry no quote symbol.
    if (category == products::FundCategory::VariableLife)
        columns.removeAt(3);
    return columns;
}

} // namespace

TfmGlobalUpdateViewData::TfmGlobalUpdateViewData(AppContext &ctx, products::FundCategory category,
                                                 const products::FundSelection &fund, QWidget *parent)
    : QDialog(parent), qRows(ctx.dbPELK)
{
    setWindowTitle(QStringLiteral("Global Update - List of products to be updated"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);
    std::tie(OkBtn, CancelBtn) =
        ui::addAcceptCancel(this, layout, QStringLiteral("&OK"), QStringLiteral("&Cancel"), ui::FootAlignment::Centre);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

    const QList<Column> columns = columnsOf(category);
    QStringList fields;
    for (const Column &c : columns)
        fields << c.field;
    // The model works on qRows through a pointer, so qRows has to outlive every use the grid makes
    // of the model.
    Model = new db::DataSetModel(&qRows, this);
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // A database error is reported here and does not leave the constructor: the caller still gets
    // a complete dialog, whose model may have no columns set.
    try {
        const products::FundRows rows = products::SelectFundRows(category, fund, fields);
        qRows.setSql(rows.Sql);
        qRows.setParams(rows.Params);
        qRows.setReadOnly(true);
        qRows.open();
        Model->setColumns(columns);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    Model->attachView(Grid);
    // Widths are measured from the contents, so this has to follow the opening of the query and
    // the attaching of the view.
    Grid->resizeColumnsToContents();

    // The default size is set first so that a kept placement can override it.
    resize(900, 400);
    if (auto *storage = ui::attachPlacement(this, QString::fromLatin1(StorageSection)))
        storage->activate();
}

// Members such as qRows are destroyed before the base class deletes the child widgets. Detaching
// the grid while the query still exists keeps the view from asking the model for rows of a query
// that is gone.
TfmGlobalUpdateViewData::~TfmGlobalUpdateViewData()
{
    Grid->setModel(nullptr);
}
