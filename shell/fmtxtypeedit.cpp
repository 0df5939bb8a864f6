/*
 * Describes the RECCODE grid to ui::TableEditorDialog, which does the editing; nothing here but
 * the settings is specific to transaction types.
 */
#include "shell/fmtxtypeedit.h"
#include "fieldnames/clientdata.h"

TfmTxTypeEdit::TfmTxTypeEdit(db::Database &dbPELK, QWidget *parent)
    : ui::TableEditorDialog(&dbPELK,
                            {.caption = QStringLiteral("Transaction Types"),
                             .table = QStringLiteral("RECCODE"),
                             .columns = {{RECCODE::RecordCode, QStringLiteral("Type")},
                                         {RECCODE::Description, QStringLiteral("Description")}},
                             .placement = QStringLiteral("TransactionTypeEditWindow")},
                            parent)
{
    // The base dialog has built both by now, so these are only second names for them.
    DBreccode = Table;
    CloseBtn = CancelBtn;
}
