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

// A record window is a dataset, a form panel of its fields and a foot row. Field names are the
// generated constants (fieldnames/clientdata.h: CLIENT::LastName), so that a misspelt one does not
// compile, and a name the open table does not have fails the bind instead of showing a blank:
//
//   auto *form = new ui::FormPanel(&DBcarrier);
//   int row = form->addColumn(0, 0, {{QStringLiteral("Code"), CARRIER::Code, 6, QStringLiteral(">AAAAAA;_")},
//                                    {QStringLiteral("Name"), CARRIER::Name}});
//   form->finish(row);
//   std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);

#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/tableeditor.h"
