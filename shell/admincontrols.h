#pragma once

// What the administration windows share: the selected entries of a list and counts in words.

#include <QString>
#include <QStringList>

class QListWidget;

// The texts of the selected entries of `list`, in list order.
QStringList SelectedItemTexts(const QListWidget *list);

// "1 table", "2,314 rows": a count, grouped as the user's locale groups digits, and its noun.
QString CountText(qint64 count, const char *one, const char *many);
