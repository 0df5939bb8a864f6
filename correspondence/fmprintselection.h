#pragma once

// "Print Selection": the pages of a document to print, typed as "1,3,5,8-13".

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfmPrintSelection : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPrintSelection(QWidget *parent = nullptr);

    QLineEdit *Pages = nullptr;   // "1-99" at first: every page of any letter
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};
