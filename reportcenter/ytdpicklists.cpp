/*
 * Builds a dialog that lists one person's rows of a product table and hands the keys of the chosen
 * rows to the shared SelectedProductList. The base class does the work: its constructor lays out
 * the grid, runs the query and selects the rows, and the OK handler collects the keys and closes.
 * The four derived dialogs differ just in the setup they pass in. Because the result lands in a
 * shared list, a caller has to read it before the OK of another pick list replaces it.
 */
#include "reportcenter/ytdpicklists.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include "reportcenter/reportcenterglobals.h"

namespace reportcenter {

ProductPickList::ProductPickList(db::Database &clientData, int clientId, int dependentId, const PickListSetup &setup,
                                 QWidget *owner)
    : QDialog(owner), m_setup(setup)
{
    setWindowTitle(setup.caption);

    grid = new QTableView(this);
    grid->setObjectName(setup.gridName);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each click toggles its own row and leaves the others alone, so from the fully selected start
    // the user clicks away what is not wanted.
    grid->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);

    cmdOK = new QPushButton(setup.okCaption, this);
    cmdOK->setDefault(true);
    cmdSelectAll = new QPushButton(setup.selectAllCaption, this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelectAll);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    // The table is one of the four fixed product tables, never outside input.
    m_query = std::make_unique<db::Query>(
        clientData, QStringLiteral("SELECT * FROM ") + setup.table + QStringLiteral(" WHERE ClientID = :P1 AND DependentID = :P2"));
    m_query->setParam(QStringLiteral("P1"), clientId);
    m_query->setParam(QStringLiteral("P2"), dependentId);
    m_model = new db::DataSetModel(m_query.get(), this);
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    QList<db::DataSetModel::Column> columns;
    for (const QString &field : setup.columns)
        columns << db::DataSetModel::Column{field, field};
    // The key rides along unseen when the grid does not show it.
    if (!setup.columns.contains(setup.keyField))
        columns << db::DataSetModel::Column{setup.keyField, setup.keyField};
    // The order matters: the column list must be set before columnOfField can find the key, and
    // the grid needs its model before a column can be hidden, since a view without a model has no
    // columns.
    m_model->setColumns(columns);
    m_model->attachView(grid);
    // TfrmAnnuitySelect shows Number, its key, so nothing is hidden there; the other three lists
    // are keyed on SequenceNo, which is not among their shown columns, and hide it.
    grid->setColumnHidden(m_model->columnOfField(setup.keyField), !setup.columns.contains(setup.keyField));
    // A failed open is reported here and not passed on, so the dialog is still built and the
    // caller gets no exception.
    try {
        m_query->open();
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    // Runs after the open because a selection covers just the rows the model holds at that moment.
    selectAll();

    connect(cmdSelectAll, &QPushButton::clicked, this, &ProductPickList::selectAll);
    connect(cmdOK, &QPushButton::clicked, this, &ProductPickList::okClick);
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().lineSpacing() * 18);
}

// Defined here, where db::Query is a complete type; the header has just a forward declaration,
// with which the unique_ptr could not delete it.
ProductPickList::~ProductPickList() = default;

void ProductPickList::selectAll()
{
    grid->selectAll();
}

QStringList ProductPickList::selectedKeys() const
{
    QList<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows() promises no row order, so the numbers are sorted to give grid order.
    std::sort(rows.begin(), rows.end());
    // Works for a hidden key column too: hiding changes the view, not the model.
    const int keyColumn = m_model->columnOfField(m_setup.keyField);
    QStringList keys;
    for (int row : rows)
        keys << m_model->index(row, keyColumn).data(Qt::EditRole).toString();
    return keys;
}

void ProductPickList::okClick()
{
    // With no row selected the list becomes empty, which looks the same as a cancelled dialog; the
    // result code of exec() tells the two apart.
    SelectedProductList = selectedKeys();
    accept();
}

TfrmProdSelect::TfrmProdSelect(db::Database &clientData, int clientId, int dependentId, QWidget *owner)
    : ProductPickList(clientData, clientId, dependentId,
                      {QStringLiteral("Fund Selection"), QStringLiteral("STOCK"), QStringLiteral("lstFunds"),
                       {QStringLiteral("Number"), QStringLiteral("ProductType"), QStringLiteral("Company"),
                        QStringLiteral("CurrentValue")},
                       QStringLiteral("SequenceNo"), QStringLiteral("OK"), QStringLiteral("&Select All")},
                      owner)
{
}

TfrmVannSelect::TfrmVannSelect(db::Database &clientData, int clientId, int dependentId, QWidget *owner)
    : ProductPickList(clientData, clientId, dependentId,
                      {QStringLiteral("Variable Annuity Select"), QStringLiteral("VANN"), QStringLiteral("dbGrid"),
                       {QStringLiteral("Number"), QStringLiteral("ProductType"), QStringLiteral("CurrentSV"),
                        QStringLiteral("SVAsOf")},
                       QStringLiteral("SequenceNo"), QStringLiteral("OK"), QStringLiteral("&Select All")},
                      owner)
{
}

TfrmAnnuitySelect::TfrmAnnuitySelect(db::Database &clientData, int clientId, int dependentId, QWidget *owner)
    : ProductPickList(clientData, clientId, dependentId,
                      {QStringLiteral("Annuity Selection"), QStringLiteral("ANNUITY"), QStringLiteral("lstFunds"),
                       {QStringLiteral("Number"), QStringLiteral("ProductType"), QStringLiteral("Company"),
                        QStringLiteral("CurrentValue")},
                       QStringLiteral("Number"), QStringLiteral("OK"), QStringLiteral("&Select All")},
                      owner)
{
}

TfrmVLifeSelect::TfrmVLifeSelect(db::Database &clientData, int clientId, int dependentId, QWidget *owner)
    : ProductPickList(clientData, clientId, dependentId,
                      {QStringLiteral("Variable Life Select"), QStringLiteral("VLIFE"), QStringLiteral("lstFunds"),
                       {QStringLiteral("Number"), QStringLiteral("ProductType"), QStringLiteral("Company")},
                       QStringLiteral("SequenceNo"), QStringLiteral("OK"), QStringLiteral("&Select All")},
                      owner)
{
}

} // namespace reportcenter
