#include "shell/admincontrols.h"

#include <QLocale>

#include <QListWidget>

#include "platform/db/errors.h"
#include "platform/ui/messages.h"

NavigatorEditModel::NavigatorEditModel(db::DataSet *dataSet, QObject *parent) : db::DataSetModel(dataSet, parent) {}

Qt::ItemFlags NavigatorEditModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = db::DataSetModel::flags(index);
    if (!dataSet() || !dataSet()->isEditing() || index.row() != currentRow())
        f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return f;
}

bool PostPendingEdit(db::DataSet &ds, QWidget *parent)
{
    if (!ds.isActive() || !ds.isEditing())
        return true;
    try {
        ds.post();
        return true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), parent);
        return false;
    }
}

QStringList SelectedItemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

QString CountText(qint64 count, const char *one, const char *many)
{
    return QLocale().toString(count) + QLatin1Char(' ') + QString::fromLatin1(count == 1 ? one : many);
}
