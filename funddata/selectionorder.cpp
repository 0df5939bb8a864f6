/*
 * Records rows as the view's selection signal reports them, then checks that record against the
 * current selection whenever the order is asked for.
 */
#include "funddata/selectionorder.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace funddata {

SelectionOrder::SelectionOrder(QAbstractItemView *view) : QObject(view), m_view(view)
{
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // The selection lists cells, so a row turns up once per column; the contains test
                // below keeps it in the order once.
                for (const QModelIndex &i : deselected.indexes())
                    m_order.removeAll(i.row());
                for (const QModelIndex &i : selected.indexes())
                    if (!m_order.contains(i.row()))
                        m_order << i.row();
            });
}

QList<int> SelectionOrder::rows() const
{
    const QItemSelectionModel *selection = m_view->selectionModel();
    QList<int> rows;
    for (int row : m_order)
        if (selection->isRowSelected(row, {}))
            rows << row;
    // Selected rows missing from m_order, for instance after clear(), go last: recorded 5, 2 plus
    // unrecorded 7, 1 gives 5, 2, 1, 7.
    QList<int> rest;
    for (const QModelIndex &i : selection->selectedRows())
        if (!rows.contains(i.row()))
            rest << i.row();
    std::sort(rest.begin(), rest.end());
    return rows + rest;
}

} // namespace funddata
