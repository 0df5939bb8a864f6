#pragma once

// "Family Members": one family member of a dependent or employee (a FMEMBERS row), edited in a
// small modal dialog. The dependent editor points DSfmembers at its FMEMBERS table and sets
// EditMode before showing it; on showing, mode 3 inserts a row and mode 2 puts the current row
// into edit. "&Save" posts the row and closes with OK (a row the file refuses keeps the dialog
// open, as typed); the caller cancels the row after anything else.

#include <QDialog>

class QPushButton;

namespace db {
class Table;
}
namespace ui {
class DBEdit;
}

class TfmFamilyEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFamilyEdit(QWidget *parent = nullptr);
    ~TfmFamilyEdit() override;

    db::Table *DSfmembers = nullptr;
    int EditMode = 2; // 3 new, 2 edit

    ui::DBEdit *eLastName = nullptr, *eFirstName = nullptr;
    QPushButton *SaveBtn = nullptr, *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    bool m_shown = false;
};
