#pragma once

// The table viewer: any table of any database file, browsed in the order of any of its indexes
// or in the order its rows were added, searched by the nearest key, and changed through its
// navigator. The file is opened under a connection of the window's own ("dbTblViewer"), so the
// program's own connections are never touched.

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include "platform/db/database.h"
#include "shell/core/databasefiles.h"

class AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace db {
class Table;
}
namespace ui {
class DBNavigator;
class EditorGridModel;
class FormStorage;
}

inline constexpr const char *InvalidSearchKeyMessage = "Invalid key or key type search not supported";

class TfmTableView : public QWidget
{
    Q_OBJECT
public:
    // The size the window's contents open at when no placement is stored.
    static constexpr QSize DefaultSize{760, 480};

    explicit TfmTableView(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmTableView() override;

    db::Database dbTblViewer{QStringLiteral("dbTblViewer")};
    db::Table *DBtable = nullptr;
    ui::EditorGridModel *TableModel = nullptr;

    QLineEdit *DatabaseEdit = nullptr;   // "Database": the file
    QToolButton *BrowseBtn = nullptr;    // opens the file dialog "Open Database "
    QComboBox *TableCombo = nullptr;     // "&Table Name"
    QComboBox *OrderCombo = nullptr;     // "Sort/Search &Order": "No Index", then each index's fields
    QLineEdit *SearchEdit = nullptr;     // "&Search"
    QPushButton *CloseBtn = nullptr;
    QTableView *Grid = nullptr;
    ui::DBNavigator *Navigator = nullptr;

    // The keys tried when a file is opened (KnownDatabaseKeys() unless set).
    QStringList Keys;

    // Opens `fileName` (falling back to the configured client-data file when it does not exist),
    // fills the table list and opens its first table.
    void ChooseFile(const QString &fileName);
    void TableComboChange();
    void OrderComboChange();
    void SearchEditChange();
    // The file dialog of the "Database" box.
    void BrowseBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void openFile(const QString &fileName);
    void openTable(const QString &table);
    void fillOrders();
    void closeTable();

    // Opens the frame at a size that shows every control, then the user's own placement.
    void placeFrame();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;   // the last file chosen
    ui::FormStorage *m_placement = nullptr; // the frame's place in the main window
    bool m_shown = false;
    bool m_filling = false;
};
