#pragma once

// The list picker: every mass-mailing list by name, OK taking the chosen one. Shown by
// SelectMassMailTable (massmaillists.h) with its action in the caption ("Mass Mailing - Open").

#include <QDialog>

class QListWidget;
class QPushButton;

class TfmDBOpen : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDBOpen(QWidget *parent = nullptr);

    // The chosen name after OK.
    QString selectedName() const;

    QListWidget *FileNameList = nullptr;   // sorted
    QPushButton *OKBtn = nullptr;          // "&OK": does nothing while no name is chosen
    QPushButton *CancelBtn = nullptr;      // "&Cancel"

private:
    void OKBtnClick();
};
