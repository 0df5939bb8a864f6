#pragma once

// The rows a user selected in a grid, in the order they were selected: Ctrl+click picks files in
// the order they are to be worked through. Rows selected in one sweep (Select All) follow in the
// grid's order.

#include <QList>
#include <QObject>

class QAbstractItemView;

namespace funddata {

class SelectionOrder : public QObject
{
    Q_OBJECT
public:
    // Follows `view`'s selection from now on; owned by the view.
    explicit SelectionOrder(QAbstractItemView *view);

    QList<int> rows() const;
    void clear() { m_order.clear(); }

private:
    QAbstractItemView *m_view;
    QList<int> m_order;
};

} // namespace funddata
