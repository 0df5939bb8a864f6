#pragma once

// The transaction types editor: the three-character codes of RECCODE with their descriptions,
// edited in place in a grid.

#include <QDialog>

class QPushButton;
class QTableView;

namespace db {
class Database;
class DataSetModel;
class Table;
}
namespace ui {
class DBNavigator;
class FormStorage;
}

class TfmTxTypeEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTxTypeEdit(db::Database &dbPELK, QWidget *parent = nullptr);
    ~TfmTxTypeEdit() override;

    db::Table *DBreccode = nullptr;    // RECCODE in primary-key order, open while the window is
    db::DataSetModel *RecCodeModel = nullptr;
    QTableView *Grid = nullptr;        // "Type" and "Description"
    ui::DBNavigator *Navigator = nullptr;
    QPushButton *CloseBtn = nullptr;   // "&Close"

    void done(int result) override;

private:
    ui::FormStorage *m_storage = nullptr;
};
