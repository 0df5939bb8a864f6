/*
 * Builds the table editor dialog and settles its pending row on closing. The constructor lays out
 * the widgets, opens the table, and then connects model, grid and navigator. OK settles the row
 * first and asks acceptRow(); every accept or reject then passes through done(), which posts or
 * drops what is still in edit, closes the table and saves the placement.
 */
#include "platform/ui/tableeditor.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"

namespace ui {

bool postPendingEdit(db::DataSet &ds, QWidget *parent)
{
    // Nothing pending counts as success, so a caller may ask without checking the state first.
    if (!ds.isActive() || !ds.isEditing())
        return true;
    try {
        ds.post();
        return true;
    } catch (const db::Error &e) {
        showError(e.message(), parent);
        return false;
    }
}

EditorGridModel::EditorGridModel(db::DataSet *dataSet, QObject *parent) : db::DataSetModel(dataSet, parent) {}

Qt::ItemFlags EditorGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = db::DataSetModel::flags(index);
    if (m_readOnly.contains(index.column()))
        f &= ~Qt::ItemIsEditable;
    // Flags are only ever taken away from the base model's. With row 3 current and in edit, row 4
    // stays locked; without an edit every row is. Check boxes are locked too, since toggling one
    // would also change the row.
    if (m_throughNavigator && (!dataSet() || !dataSet()->isEditing() || index.row() != currentRow()))
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return f;
}

TableEditorDialog::TableEditorDialog(db::Database *database, Setup setup, QWidget *parent)
    : QDialog(parent), m_setup(std::move(setup))
{
    // The parameter has been moved from, so everything below must read m_setup.
    setWindowTitle(m_setup.caption);
    auto *layout = new QVBoxLayout(this);
    m_head = new QVBoxLayout;
    layout->addLayout(m_head);
    Grid = new QTableView(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid, 1);
    Navigator = new DBNavigator(this);
    layout->addWidget(Navigator, 0, Qt::AlignLeft);
    if (m_setup.foot == Foot::OkCancel) {
        std::tie(OKBtn, CancelBtn) = addAcceptCancel(this, layout, QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                                                     FootAlignment::Centre);
        connect(OKBtn, &QPushButton::clicked, this, &TableEditorDialog::OKBtnClick);
    } else {
        // Close shares the CancelBtn pointer and also rejects; done() tells the two apart by
        // m_setup.foot.
        CancelBtn = addFootButtons(this, layout, {.captions = {QStringLiteral("&Close")}}).at(0);
        connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    }
    resize(m_setup.size);

    // Without a database, Table and Model stay null, which isOpen() allows for.
    if (database) {
        Table = new db::Table(*database, m_setup.table, this);
        Model = new EditorGridModel(Table, this);
        Model->setReadOnlyColumns(m_setup.readOnlyColumns);
        Model->setEditThroughNavigator(m_setup.editThroughNavigator);
        connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { showError(m, this); });
        Table->beforePost = m_setup.beforePost;
        // A column error can come after a successful open, so the handler closes the table again
        // whichever step failed.
        try {
            Table->setIndexName(m_setup.indexName);
            Table->open();
            Model->setColumns(m_setup.columns);
        } catch (const db::Error &e) {
            // The dialog still opens, empty.
            showError(e.message(), this);
            Table->close();
        }
        Model->attachView(Grid);
        Navigator->setDataSet(Table);
    }

    if (!m_setup.placement.isEmpty())
        m_storage = attachPlacement(this, m_setup.placement);
    if (m_storage)
        m_storage->activate();
}

TableEditorDialog::~TableEditorDialog()
{
    // The grid lets go of the table before the table closes.
    Grid->setModel(nullptr);
}

bool TableEditorDialog::isOpen() const
{
    return Table && Table->isActive();
}

void TableEditorDialog::OKBtnClick()
{
    if (isOpen()) {
        try {
            // A new row nothing was typed into is dropped, as the grid drops it when it is left.
            if (Table->state() == db::DataSet::State::Insert && !Table->isModified())
                Table->cancel();
            Table->checkBrowseMode();
        } catch (const db::Error &e) {
            showError(e.message(), this);
            // A refused row keeps the dialog open, and acceptRow() is not asked.
            return;
        }
    }
    // This is reached even when the table never opened, so an override of acceptRow() cannot
    // assume an open table.
    if (acceptRow())
        accept();
}

void TableEditorDialog::done(int result)
{
    if (isOpen()) {
        // Only the Cancel of an OK/Cancel editor drops the row; a Close editor also ends with
        // Rejected but posts it.
        if (m_setup.foot == Foot::OkCancel && result == Rejected) {
            // A failing cancel is ignored so that it cannot hold the dialog open.
            try {
                if (Table->isEditing())
                    Table->cancel();
            } catch (const db::Error &) {
            }
        } else if (!postPendingEdit(*Table, this)) {
            // Returning before QDialog::done() is what keeps the dialog open, with the table still
            // open and the placement unsaved.
            return;
        }
        Table->close();
    }
    // A dialog that ends with a result does not pass a close event on to its storage.
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}

} // namespace ui
