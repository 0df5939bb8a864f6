#pragma once

// The screen kit: what every window of the program is built from.
//
//   footbuttons.h   the row of buttons at a window's foot ("&OK" "&Cancel", "&Save" "&Cancel", ...)
//   tableeditor.h   a table of a database in a grid with a navigator, as a dialog
//   datacontrols.h  edits, check boxes, combo boxes and date edits bound to a field
//   formstorage.h   the window's placement kept between runs
//   messages.h      message boxes that tests answer
//
// A new table editor is a setup and a constructor; the dialog opens the table (an error is shown
// and the dialog opens empty), keeps its placement under `placement`, and posts a row left in
// edit when it closes:
//
//   class TfmCarrierEdit : public ui::TableEditorDialog
//   {
//   public:
//       explicit TfmCarrierEdit(db::Database &dbPELK, QWidget *parent = nullptr)
//           : ui::TableEditorDialog(&dbPELK,
//                                   {.caption = QStringLiteral("Carriers"),
//                                    .table = QStringLiteral("CARRIER"),
//                                    .columns = {{QStringLiteral("Code"), QStringLiteral("Code")},
//                                                {QStringLiteral("Name"), QStringLiteral("Carrier Name")}},
//                                    .placement = QStringLiteral("CarrierEditWindow")},
//                                   parent)
//       {
//       }
//   };
//
// `.foot = Foot::OkCancel` gives "&OK" (posts, then acceptRow()) and "&Cancel" (drops the edit);
// `.beforePost` refuses a row by throwing db::Error; head() takes what shows above the grid.

#include "platform/ui/footbuttons.h"
#include "platform/ui/tableeditor.h"
