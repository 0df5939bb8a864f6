#pragma once

// The find dialog of a name: last name, first name and middle initial, typed in upper case. The
// caller reads the three texts after OK.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfmFindLastName : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFindLastName(QWidget *parent = nullptr);

    QLineEdit *EditLastName = nullptr;   // "&Last Name"
    QLineEdit *EditFirstName = nullptr;  // "&First Name"
    QLineEdit *EditMI = nullptr;         // "&Middle Initial"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    QString LastName() const;
    QString FirstName() const;
    QString MI() const;
};
