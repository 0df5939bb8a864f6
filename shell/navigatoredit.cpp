/*
 * Withdraws the edit and check flags from a cell unless its row is the current one and the dataset
 * is editing.
 */
#include "shell/navigatoredit.h"

NavigatorEditModel::NavigatorEditModel(db::DataSet *dataSet, QObject *parent) : db::DataSetModel(dataSet, parent) {}

Qt::ItemFlags NavigatorEditModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = db::DataSetModel::flags(index);
    if (!dataSet() || !dataSet()->isEditing() || index.row() != currentRow())
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return f;
}
