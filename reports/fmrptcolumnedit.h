#pragma once

// TfmRptColumnEdit ("Report Column - Add" / "- Edit"): one column of a report definition, on
// the report editor's REPORT1 table, which the editor has put into insert or edit.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace db {
class Table;
}

class TfmRptColumnEdit : public QDialog
{
    Q_OBJECT
public:
    // `Tag`: 0 add, 1 edit. `reportId`: the definition the column belongs to.
    TfmRptColumnEdit(db::Table &columns, const QString &reportId, int tag, QWidget *parent = nullptr);

    int Tag = 0;
    QSpinBox *ColumnNoEdit = nullptr;
    QSpinBox *WidthEdit = nullptr;
    QLineEdit *Heading1Edit = nullptr;
    QButtonGroup *Alignment1 = nullptr;   // buttons 0 Left, 1 Center, 2 Right
    QLineEdit *Heading2Edit = nullptr;
    QButtonGroup *Alignment2 = nullptr;
    QLineEdit *FormatEdit = nullptr;
    QButtonGroup *DataAlignment = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The radio button of a letter ("L", "C", "R"; anything else: none).
    static void selectAlignment(QButtonGroup *group, const QString &letter);
    static QString alignmentLetter(const QButtonGroup *group);

private:
    db::Table &m_columns;
    QString m_reportId;
    QButtonGroup *alignmentGroup(const QString &title, QWidget *box);
    void SaveBtnClick();
    void CancelBtnClick();
};
