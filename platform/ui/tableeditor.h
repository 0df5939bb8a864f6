#pragma once

// The table editor: one table of a database in a grid, a navigator to move through it and change
// its rows, and a foot row. The dialog opens the table (a failure is shown and the dialog still
// opens, empty), keeps its placement, and never drops what was typed without being asked: closing
// posts a row left in edit (a refused post keeps the dialog open with the row), while the Cancel
// of an OK/Cancel editor drops it.

#include <functional>

#include <QDialog>
#include <QList>
#include <QSet>
#include <QSize>

#include "platform/db/datasetmodel.h"

class QPushButton;
class QTableView;
class QVBoxLayout;

namespace db {
class Database;
class Table;
}

namespace ui {

class DBNavigator;
class FormStorage;

// Posts the row of `ds` when it is in edit or insert, so that closing a window never drops what
// was typed. False when the post was refused: the refusal has been shown (over `parent`) and the
// row stays in edit.
bool postPendingEdit(db::DataSet &ds, QWidget *parent);

// The grid model of editors: columns that are shown but never edited, and, where typing into a
// grid must not change a row by accident, rows that change only through the navigator (cells
// take what is typed once its Edit or Insert has put their row in edit, until Post or Cancel).
class EditorGridModel : public db::DataSetModel
{
    Q_OBJECT
public:
    explicit EditorGridModel(db::DataSet *dataSet, QObject *parent = nullptr);

    void setReadOnlyColumns(QSet<int> columns) { m_readOnly = std::move(columns); }
    void setEditThroughNavigator(bool on) { m_throughNavigator = on; }

    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QSet<int> m_readOnly;
    bool m_throughNavigator = false;
};

class TableEditorDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Foot {
        Close,    // "&Close"; closing in any way posts a row left in edit
        OkCancel, // "&OK" posts and calls acceptRow(); "&Cancel" drops a row in edit
    };

    struct Setup
    {
        QString caption;
        QString table;
        QList<db::DataSetModel::Column> columns;
        QString indexName = QStringLiteral("idxPrimaryKey");
        QSet<int> readOnlyColumns;    // computed columns: shown, never edited
        bool editThroughNavigator = false;
        Foot foot = Foot::Close;
        QString placement;            // the form storage section; empty: none kept
        QSize size{460, 400};
        // Runs before each post; a db::Error thrown here refuses the row with its message.
        std::function<void(db::DataSet &)> beforePost;
    };

    // `database` nullptr: the grid stays empty (the caller says why).
    TableEditorDialog(db::Database *database, Setup setup, QWidget *parent = nullptr);
    ~TableEditorDialog() override;

    db::Table *Table = nullptr;           // open in `indexName` order while the dialog is
    EditorGridModel *Model = nullptr;
    QTableView *Grid = nullptr;
    DBNavigator *Navigator = nullptr;
    QPushButton *OKBtn = nullptr;         // OkCancel only
    QPushButton *CancelBtn = nullptr;     // "&Cancel", or "&Close"

    bool isOpen() const;
    void done(int result) override;

protected:
    // Above the grid, for what an editor shows besides its rows.
    QVBoxLayout *head() const { return m_head; }
    // OK, with the row posted (an untouched new row dropped): false keeps the dialog open.
    virtual bool acceptRow() { return true; }

private:
    void OKBtnClick();

    Setup m_setup;
    QVBoxLayout *m_head = nullptr;
    FormStorage *m_storage = nullptr;
};

} // namespace ui
