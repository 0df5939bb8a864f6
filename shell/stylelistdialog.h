#pragma once

// What the label-style and envelope-style dialogs share: the style table of the System database
// in a grid with a navigator (browse, add, change, delete), the style in use (a key of the user
// configuration file) found and shown on opening, and OK storing the style the grid stands on.
// OK and Cancel stay centred as a pair, 10 pixels apart, however the window is sized.

#include <functional>

#include <QDialog>
#include <QList>
#include <QSet>

#include "platform/db/datasetmodel.h"

class QLabel;
class QPushButton;
class QTableView;

namespace config {
class IniFile;
}
namespace db {
class Database;
class Table;
}
namespace ui {
class DBNavigator;
class FormStorage;
}

class StyleListDialog : public QDialog
{
    Q_OBJECT
public:
    struct Setup
    {
        QString caption;
        QString table;          // "LABELS"
        QString keyField;       // its primary key, the style's name
        QString section;        // of the user configuration file, which holds CurrentStyle
        QString defaultStyle;
        QString placement;      // the form storage section
        // The panel's text for the row the table stands on, once the stored style was found.
        std::function<QString(db::Table &)> selectedText;
        QList<db::DataSetModel::Column> columns;
        QSet<int> computedColumns; // shown, never edited
    };

    ~StyleListDialog() override;

    db::Table *StyleTable = nullptr;
    db::DataSetModel *StyleModel = nullptr;
    QTableView *Grid = nullptr;
    ui::DBNavigator *Navigator = nullptr;
    QLabel *SelectedPanel = nullptr;  // the style in use, or "Style Not Selected"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Stores the style the grid stands on (a row in edit is posted first) and closes with OK.
    void OKBtnClick();
    // Cancel: a row still in edit is dropped.
    void reject() override;

    // The style in use as stored (with its default).
    QString StoredStyle() const;

protected:
    StyleListDialog(QWidget *parent, db::Database *systemDb, config::IniFile *userIni, Setup setup);

private:
    void openTable(db::Database *systemDb);

    Setup m_setup;
    config::IniFile *m_ini;
    ui::FormStorage *m_storage = nullptr;
};
