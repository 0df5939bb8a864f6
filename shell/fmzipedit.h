#pragma once

// The zip-code editor: ZIPCODE browsed in zip-code or city order with a search that moves to the
// nearest entry, edited through its navigator, and brought up to date from the update file in the
// program folder (see zipcodeupdate.h).

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Database;
class Table;
}
namespace ui {
class DBNavigator;
class EditorGridModel;
class FormStorage;
}

class AppContext;

class TfmZipEdit : public QWidget
{
    Q_OBJECT
public:
    // Edits ZIPCODE of the context's client data.
    explicit TfmZipEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmZipEdit() override;

    QComboBox *SortByCombo = nullptr;   // "Sort &By": "ZipCode", "City"
    QLineEdit *SearchEdit = nullptr;    // "&Search"
    QPushButton *UpdateBtn = nullptr;   // "&Update"
    QPushButton *CloseBtn = nullptr;    // "&Close"
    QTableView *Grid = nullptr;         // Zip Code, City, State, County
    ui::DBNavigator *Navigator = nullptr;
    db::Table *DBzipcode = nullptr;
    ui::EditorGridModel *ZipModel = nullptr;

    // The folder the update file is looked for in (the program folder unless a test sets another).
    QString ProgramFolder;

    void SortByComboChange();
    void SearchEditChange();
    // "&Update": the update file merged into the table, with the progress window.
    void UpdateBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void sizeColumns();
    void checkRow();

    ui::FormStorage *m_storage = nullptr;
};
