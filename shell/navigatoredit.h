#pragma once

// A grid whose rows change only through its navigator: typing into a cell or clicking a check
// box does nothing until the navigator's Edit or Insert has put the row in edit; then the cells
// take what is typed, and the navigator's Post or Cancel ends it.

#include "platform/db/datasetmodel.h"

class NavigatorEditModel : public db::DataSetModel
{
    Q_OBJECT
public:
    explicit NavigatorEditModel(db::DataSet *dataSet, QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
};
