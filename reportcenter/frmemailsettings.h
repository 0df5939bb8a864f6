#pragma once

// The "Email Settings" dialog: the sender, the SMTP server with its port and user of report
// e-mails in email.ini, the user's password (kept in the user's own configuration, protected),
// and whether reports with tax ids may go over an unprotected connection.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace config {
class IniFile;
}

namespace reportcenter {

class TfrmEmailSettings : public QDialog
{
    Q_OBJECT
public:
    // `iniPath`: email.ini; `userIni`: the user configuration file (null: no password is kept).
    TfrmEmailSettings(const QString &iniPath, config::IniFile *userIni, QWidget *parent = nullptr);

    QLineEdit *txtEmailAddress = nullptr;
    QLineEdit *txtSMTP = nullptr;
    QSpinBox *txtPort = nullptr;
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QCheckBox *chkTaxIdsUnprotected = nullptr;
    QPushButton *cmdOK = nullptr;

private:
    QString m_iniPath;
    config::IniFile *m_userIni;
    bool m_passwordEdited = false;
    void cmdOKClick();
};

} // namespace reportcenter
