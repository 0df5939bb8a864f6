#pragma once

// What the label-style and envelope-style dialogs share: the style table of the System database
// in the table editor, the style in use (a key of the user configuration file) found and shown on
// opening, and OK storing the style the grid stands on. OK and Cancel stay centred as a pair.

#include <functional>

#include "platform/ui/tableeditor.h"

class QLabel;

namespace config {
class IniFile;
}

class StyleListDialog : public ui::TableEditorDialog
{
    Q_OBJECT
public:
    struct Setup : ui::TableEditorDialog::Setup
    {
        QString keyField;       // the table's primary key, the style's name
        QString section;        // of the user configuration file, which holds CurrentStyle
        QString defaultStyle;
        // The panel's text for the row the table stands on, once the stored style was found.
        std::function<QString(db::Table &)> selectedText;
    };

    db::Table *StyleTable = nullptr;
    db::DataSetModel *StyleModel = nullptr;
    QLabel *SelectedPanel = nullptr;  // the style in use, or "Style Not Selected"

    // The style in use as stored (with its default).
    QString StoredStyle() const;

protected:
    StyleListDialog(QWidget *parent, db::Database *systemDb, config::IniFile *userIni, Setup setup);

    // Stores the style the grid stands on.
    bool acceptRow() override;

private:
    Setup m_style;
    config::IniFile *m_ini;
};
