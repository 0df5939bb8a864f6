#pragma once

// "Select Phone Number ": a short pick list of a person's telephones, each with its kind. The
// caller fills it, shows it modally and after OK reads the chosen number:
//
//   TfmClientPhoneList dlg(this);
//   dlg.addPhone(QStringLiteral("Home"), home);
//   dlg.addPhone(QStringLiteral("Office"), office);
//   if (dlg.exec() == QDialog::Accepted) number = dlg.PhoneNumber();

#include <QDialog>

class QPushButton;
class QTableWidget;

class TfmClientPhoneList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmClientPhoneList(QWidget *parent = nullptr);

    // A row of the list; the first row starts chosen.
    void addPhone(const QString &phoneType, const QString &phoneNumber);
    // The number of the chosen row; empty when none is chosen.
    QString PhoneNumber() const;

    QTableWidget *PhoneGrid = nullptr;   // "Type", "Phone Number"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};
