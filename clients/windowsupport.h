#pragma once

// Small things the person windows share: edits that type in upper case, and the entry chosen in
// the lookup-list editor put into a person row.

#include <QString>
#include <QStringList>

// The input masks of the person windows' telephone, state and zip-code edits.
inline constexpr const char *TelephoneMask = "999-999-9999;_";
inline constexpr const char *StateMask = ">AA;_";
inline constexpr const char *ZipMask = "99999;_";
inline constexpr const char *PlusFourMask = "9999;_";

class QLineEdit;
class QWidget;

namespace db {
class DataSet;
class Field;
}

// Letters typed into `edit` are made upper case.
void setUpperCase(QLineEdit *edit);

// Puts an entry chosen in the lookup-list editor into a person row (CLIENT or DEPEND, in edit):
// Tag 1 the company, Tag 3 the agent's name, Tag 9 one more tag (joined to those there by ",").
// A tag that would not fit the column is refused with a warning (a tag cut off would be another
// tag); false then. Throws db::Error.
bool ApplyLookupEntry(db::DataSet &person, int tag, const QString &entry, QWidget *parent);

// Adds `entry` to the comma list of tags in `tags` (a text field of a row in edit or insert): the
// entry alone when there were none, else after a comma. A tag cut off at the column's end would
// be another tag, so when it does not fit the person is told and nothing changes; false then.
bool AppendTagToField(db::Field tags, const QString &entry, QWidget *owner);

// The suggestions of the "Best Time To Call" drop-down (any text may be typed).
const QStringList &BestCallTimes();
