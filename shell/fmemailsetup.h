#pragma once

// "E-Mail Settings": the SMTP account the program sends e-mail through, in the user configuration
// file's section [EmailSetup]. The user ID and the password are kept as stored passwords
// (protected for the user); everything else as typed. OK writes, Cancel writes nothing.
// The login is sent over a protected connection only, unless "Allow login without encryption"
// is ticked (AllowPlainLogin), for a server that offers no protection at all.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace config {
class IniFile;
}

class TfmEmailSetup : public QDialog
{
    Q_OBJECT
public:
    // `userIni`: the user configuration file to edit (the context's).
    explicit TfmEmailSetup(QWidget *parent = nullptr, config::IniFile *userIni = nullptr);

    static constexpr const char *Section = "EmailSetup";

    QLineEdit *EditHostName = nullptr;
    QLineEdit *EditUserID = nullptr;
    QLineEdit *EditHostPassword = nullptr;
    QLineEdit *EditName = nullptr;
    QLineEdit *EditEmailAddress = nullptr;
    QLineEdit *EditReplyTo = nullptr;
    QLineEdit *EditPort = nullptr;
    QLineEdit *EditSignatureFile = nullptr;
    QToolButton *SignatureFileBtn = nullptr;
    QCheckBox *AllowPlainLogin = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Writes the keys and closes with OK; a file that refuses the write keeps the dialog open.
    void OKBtnClick();
    // The file choice of the signature, starting in the documents folder.
    void SignatureFileBtnClick();

private:
    void load();

    config::IniFile *m_ini;
};
