/*
 * Lays a calculated name column over a dataset model and gives the rows their owner's colours.
 * setGridColumns puts DependentID last, and that hidden column then decides a row's colour and
 * font and, with ClientID, the person whose name is looked up. Names are cached per person until
 * the model is reset. showInsuredGrid comes after setGridColumns, since it hides and sizes columns
 * by their position.
 */
#include "products/insuredgrid.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>

#include "fieldnames/clientdata.h"

namespace products {

InsuredGridModel::InsuredGridModel(db::DataSet *dataSet, NameOf nameOf, QObject *parent)
    : db::DataSetModel(dataSet, parent), m_nameOf(std::move(nameOf))
{
    // Names are asked again for the rows of another table, or after a change of its rows.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_names.clear(); });
}

void InsuredGridModel::setGridColumns(QList<Column> columns, int insuredAt)
{
    // Clamped so that insert() stays within the list: with three columns, 1 puts the name second,
    // while 9 becomes 3 and puts it just before DependentID, which then has index 4.
    m_insuredAt = std::clamp(insuredAt, 0, int(columns.size()));
    columns.insert(m_insuredAt, Column{POLICY::ClientID, QStringLiteral("Insured")});
    columns.append(Column{POLICY::DependentID, QString()});
    setColumns(columns);
}

bool InsuredGridModel::rowIsDependent(int row) const
{
    // Relies on DependentID being the last column. An empty value converts to 0 and so counts as
    // the client's own product.
    return db::DataSetModel::data(index(row, columnCount() - 1), Qt::EditRole).toInt() != 0;
}

QVariant InsuredGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        return rowIsDependent(index.row()) ? QColor(Qt::blue) : QColor(0, 0, 0x80);
    case Qt::FontRole:
        if (rowIsDependent(index.row())) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == m_insuredAt)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case Qt::DisplayRole:
        if (index.column() == m_insuredAt && m_nameOf) {
            const QVariant client = db::DataSetModel::data(index, Qt::EditRole);
            if (!client.isValid())
                return {};
            // Client 12's own product gives the key (12, 0), and that of dependent 3 gives (12,
            // 3).
            const QPair<int, int> key(client.toInt(), rowIsDependent(index.row())
                                                         ? db::DataSetModel::data(this->index(index.row(), columnCount() - 1),
                                                                                  Qt::EditRole)
                                                               .toInt()
                                                         : 0);
            auto found = m_names.constFind(key);
            // An empty name is cached too, so a person without one is not asked for again.
            if (found == m_names.constEnd())
                found = m_names.insert(key, m_nameOf(key.first, key.second));
            return *found;
        }
        break;
    default:
        break;
    }
    return db::DataSetModel::data(index, role);
}

Qt::ItemFlags InsuredGridModel::flags(const QModelIndex &index) const
{
    return db::DataSetModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

void showInsuredGrid(QTableView *grid, InsuredGridModel *model)
{
    model->attachView(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    QPalette p = grid->palette();
    // Inactive is set as well, so the chosen row stays red when the window loses the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, Qt::red);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    grid->setPalette(p);
    // A reset of the model (another table, changed rows) gives the header its default sections.
    const auto layOut = [grid, model] {
        grid->setColumnHidden(model->columnCount() - 1, true);
        grid->setColumnWidth(model->insuredColumn(), 200);
    };
    layOut();
    // With the grid as context the connection ends when the grid is destroyed.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, layOut);
}

} // namespace products
