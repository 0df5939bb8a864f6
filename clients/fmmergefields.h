#pragma once

// "Merge Fields": the picker of a merge field to insert. After OK the caller inserts a field with
// number FieldIndex + 1 and name FieldName at the caret.

#include <QDialog>

class QListWidget;
class QPushButton;

class TfmMergeFields : public QDialog
{
    Q_OBJECT

public:
    explicit TfmMergeFields(QWidget *parent = nullptr);

    int FieldIndex = -1;
    QString FieldName;

    QListWidget *ListBox1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void okClicked();
};
