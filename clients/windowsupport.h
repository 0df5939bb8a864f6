#pragma once

// Small things the person windows share: edits that type in upper case, the tag picked from the
// tag list added to a person's tags.

#include <QString>

class QLineEdit;
class QWidget;

namespace db {
class Field;
}

// Letters typed into `edit` are made upper case.
void setUpperCase(QLineEdit *edit);

// An age in years as the person windows show it ("##.##"): rounded to two decimals, without
// zeros at the end ("66.5", "66").
QString AgeYearsText(double years);

// Adds `entry` to the comma list of tags in `tags` (a text field of a row in edit or insert): the
// entry alone when there were none, else after a comma. A tag cut off at the column's end would
// be another tag, so when it does not fit the person is told and nothing changes; false then.
bool AppendTagToField(db::Field tags, const QString &entry, QWidget *owner);
