#pragma once

// The screen kit: what every window of the program is built from.
//
//   footbuttons.h   the row of buttons at a window's foot ("&OK" "&Cancel", "&Save" "&Cancel", ...)
//   tableeditor.h   a table of a database in a grid with a navigator, as a dialog
//   datacontrols.h  edits, check boxes, combo boxes and date edits bound to a field
//   formpanel.h     a record window's panel of captions and bound controls, from rows of
//                   {caption, field, width, mask}
//   formstorage.h   the window's placement kept between runs
//   messages.h      message boxes that tests answer
//
// A new table editor is a setup and a constructor; the dialog opens the table (an error is shown
// and the dialog opens empty), keeps its placement under `placement`, and posts a row left in
// edit when it closes:
//
//   #include "fieldnames/clientdata.h"
//
//   class TfmUwTypeEdit : public ui::TableEditorDialog
//   {
//   public:
//       explicit TfmUwTypeEdit(db::Database &dbPELK, QWidget *parent = nullptr)
//           : ui::TableEditorDialog(&dbPELK,
//                                   {.caption = QStringLiteral("Underwriting Types"),
//                                    .table = QStringLiteral("UWTYPES"),
//                                    .columns = {{UWTYPES::TypeID, QStringLiteral("Type")},
//                                                {UWTYPES::TypeName, QStringLiteral("Name")}},
//                                    .placement = QStringLiteral("UwTypeEditWindow")},
//                                   parent)
//       {
//       }
//   };
//
// Grid columns name their fields by the generated constants too; a column whose field the open
// table lacks is refused with an error, never shown as a blank column.
//
// `.foot = Foot::OkCancel` gives "&OK" (posts, then acceptRow()) and "&Cancel" (drops the edit);
// `.beforePost` refuses a row by throwing db::Error; head() takes what shows above the grid.

// A record window is a dataset, a form panel of its fields and a foot row. Field names are the
// generated constants (fieldnames/clientdata.h: CLIENT::LastName), so that a misspelt one does not
// compile, and a name the open table does not have fails the bind instead of showing a blank:
//
//   auto *form = new ui::FormPanel(&DBbroker);                 // a db::Table over BROKERS
//   int row = form->addColumn(0, 0, {{QStringLiteral("Number"), BROKERS::Number, 20},
//                                    {QStringLiteral("Name"), BROKERS::Name},
//                                    {QStringLiteral("State"), BROKERS::State, 2, QStringLiteral(">AA;_")}});
//   form->finish(row);
//   layout->addWidget(form);
//   std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
//
// shell/core/appcontext.h shows how such a window receives its connections and is wired to the
// main window's menu.

#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/tableeditor.h"
