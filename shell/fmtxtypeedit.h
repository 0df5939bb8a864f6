#pragma once

// The transaction types editor: the three-character codes of RECCODE with their descriptions,
// edited in place in a grid.

#include "platform/ui/tableeditor.h"

class TfmTxTypeEdit : public ui::TableEditorDialog
{
    Q_OBJECT
public:
    explicit TfmTxTypeEdit(db::Database &dbPELK, QWidget *parent = nullptr);

    db::Table *DBreccode = nullptr;    // RECCODE in primary-key order, open while the window is
    QPushButton *CloseBtn = nullptr;   // "&Close"
};
