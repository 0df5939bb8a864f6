#pragma once

// "User Add" / "User Edit": one user of the System database (a row of SYSTEMA that the caller has
// put into insert or edit). OK stores the row; a typed password is stored only as its salted
// hash, and when editing, an empty password keeps the stored one. A row that cannot be stored
// (a login name that is taken) keeps the dialog open. The Administrator's login name cannot be
// changed.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace db {
class Table;
}
namespace ui {
class DBEdit;
class FormStorage;
}

class TfmUserEdit : public QDialog
{
    Q_OBJECT
public:
    // `systema`: open on SYSTEMA, its row in insert (`adding`) or edit.
    TfmUserEdit(db::Table &systema, bool adding, QWidget *parent = nullptr);

    ui::DBEdit *UserLogin = nullptr;
    ui::DBEdit *UserName = nullptr;
    ui::DBEdit *UserLevel = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Stores the row (and the password's hash) and closes with OK.
    void OKBtnClick();

private:
    db::Table &m_systema;
    bool m_adding;
    ui::FormStorage *m_storage = nullptr;
};
