#pragma once

// TfmRptTitleEdit ("Report Title - Add" / "- Edit"): the id and description of a report
// definition, on the report editor's REPORT table, which the editor has put into insert or edit.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace db {
class Table;
}

class TfmRptTitleEdit : public QDialog
{
    Q_OBJECT
public:
    // `Tag`: 0 add, 1 edit.
    TfmRptTitleEdit(db::Table &heading, int tag, QWidget *parent = nullptr);

    int Tag = 0;
    // The id the definition had before an edit: when Save changes it, the definition's columns
    // move to the new id together with it.
    QString RenamedFrom;
    QLineEdit *ReportIDEdit = nullptr;
    QLineEdit *DescriptionEdit = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    db::Table &m_heading;
    void SaveBtnClick();
    void CancelBtnClick();
};
