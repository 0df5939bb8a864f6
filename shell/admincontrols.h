#pragma once

// What the administration windows share: a grid whose rows change only through its navigator,
// the save of a row left in edit when a window closes, and the selected entries of a list.

#include <QStringList>

#include "platform/db/datasetmodel.h"

class QListWidget;
class QWidget;

// A grid model whose rows change only through the navigator: typing into a cell or clicking a
// check box does nothing until the navigator's Edit or Insert has put the row in edit; then the
// cells of that row take what is typed, and the navigator's Post or Cancel ends it.
class NavigatorEditModel : public db::DataSetModel
{
    Q_OBJECT
public:
    explicit NavigatorEditModel(db::DataSet *dataSet, QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
};

// Posts the row of `ds` when it is in edit or insert, so that closing a window never drops what
// was typed. False when the post was refused: the refusal has been shown (over `parent`) and the
// row stays in edit.
bool PostPendingEdit(db::DataSet &ds, QWidget *parent);

// The texts of the selected entries of `list`, in list order.
QStringList SelectedItemTexts(const QListWidget *list);

// "1 table", "2,314 rows": a count, grouped as the user's locale groups digits, and its noun.
QString CountText(qint64 count, const char *one, const char *many);
