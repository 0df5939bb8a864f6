#pragma once

// The grids that list the products of every client in account-number order (the receipts tool
// window and the premium update): a calculated "Insured" column, each row in the colours of its
// owner (a dependent's product blue italic, a client's navy) and the chosen cell white on red.

#include <functional>

#include <QHash>
#include <QPair>

#include "platform/db/datasetmodel.h"

class QTableView;

namespace products {

class InsuredGridModel : public db::DataSetModel
{
    Q_OBJECT
public:
    // The name shown for a person; asked once per person while the rows stay the same.
    using NameOf = std::function<QString(int clientId, int dependentId)>;

    InsuredGridModel(db::DataSet *dataSet, NameOf nameOf, QObject *parent = nullptr);

    // The grid's columns: `columns` with the "Insured" column put in at `insuredAt`. The person's
    // key comes from the dataset's ClientID and DependentID fields (DependentID as a last column
    // that showInsuredGrid hides).
    void setGridColumns(QList<Column> columns, int insuredAt);
    int insuredColumn() const { return m_insuredAt; }

    bool rowIsDependent(int row) const;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    NameOf m_nameOf;
    int m_insuredAt = -1;
    mutable QHash<QPair<int, int>, QString> m_names;
};

// Points `grid` at `model` read-only, a whole row chosen at a time, with the look above.
void showInsuredGrid(QTableView *grid, InsuredGridModel *model);

} // namespace products
