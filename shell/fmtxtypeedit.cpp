#include "shell/fmtxtypeedit.h"

TfmTxTypeEdit::TfmTxTypeEdit(db::Database &dbPELK, QWidget *parent)
    : ui::TableEditorDialog(&dbPELK,
                            {.caption = QStringLiteral("Transaction Types"),
                             .table = QStringLiteral("RECCODE"),
                             .columns = {{QStringLiteral("RecordCode"), QStringLiteral("Type")},
                                         {QStringLiteral("Description"), QStringLiteral("Description")}},
                             .placement = QStringLiteral("TransactionTypeEditWindow")},
                            parent)
{
    DBreccode = Table;
    CloseBtn = CancelBtn;
}
