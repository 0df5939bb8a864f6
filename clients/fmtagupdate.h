#pragma once

// The global tag update: renames (" Modify") or removes (" Delete") one tag in the tags of every
// client and dependent, or lists (" List") the clients that carry all the tags typed.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace db {
class Database;
}

class TfmTagUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTagUpdate(db::Database &db, QWidget *parent = nullptr);

    QRadioButton *ModifyBtn = nullptr; // " &Modify"
    QRadioButton *DeleteBtn = nullptr; // " &Delete"
    QRadioButton *ListBtn = nullptr;   // " &List"
    QLabel *LabelFrom = nullptr;       // "Tag &From", "&Delete Tag" or "L&ist Tag"
    QLineEdit *EditFrom = nullptr;
    QLabel *LabelTo = nullptr;         // "Tag &To"
    QLineEdit *EditTo = nullptr;
    QPushButton *OKBtn = nullptr;      // "&OK"
    QPushButton *CloseBtn = nullptr;
    QTableWidget *Grid = nullptr;      // the list, shown for " &List" only

    void UpdateTypeClick();
    void OKBtnClick();

private:
    void modify(const QString &from, const QString &to);
    void list();

    db::Database &m_db;
};
