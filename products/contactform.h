#pragma once

// What the agent and company windows lay out alike: a name-and-address block and the four
// telephone numbers with their extensions and the fax, on a form panel of their table's row.

#include <QString>

namespace ui {
class DBEdit;
class FormPanel;
} // namespace ui

namespace contactform {

inline const QString PhoneMask = QStringLiteral("999-999-9999;_");

// The address lines, city and state, zip and +4 from `row` down in pair `pair`; the row below
// them. `zip` receives the zip-code edit. Field names are those COMAGENT and COMPANY share.
int addAddress(ui::FormPanel &p, int row, int pair, const QString &zipCaption, const QString &cityCaption,
               ui::DBEdit **zip);
// "Phone1" to "Phone4" (caption `phoneCaption` + number) each with its extension, then "Fax"
// with FaxExt, from `row` down in pair `pair`; the row below them.
int addPhones(ui::FormPanel &p, int row, int pair, const QString &phoneCaption);

} // namespace contactform
