/*
 * Collects the selected texts of a list widget from top to bottom, and words a count with its
 * noun, where 0 takes the plural.
 */
#include "shell/admincontrols.h"

#include <QListWidget>
#include <QLocale>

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
