#pragma once

// The "Email To" dialog: the recipient, a subject and a short message, sent with the report
// file (and any further attachments) over SMTP; the report can be looked at in the browser or
// saved as a copy first.

#include <functional>

#include <QDialog>
#include <QStringList>

#include "reportcenter/reportmail.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace config {
class IniFile;
}

namespace reportcenter {

class TfrmEmail : public QDialog
{
    Q_OBJECT
public:
    // `attachments`: the files to send, the report file first. When email.ini is missing the user
    // is offered the settings dialog first.
    TfrmEmail(const QStringList &attachments, const QString &programDir, config::IniFile *userIni,
              bool carriesTaxIds, QWidget *parent = nullptr);

    QLineEdit *txtEmailAddress = nullptr;
    QPushButton *cmdSend = nullptr;
    QPushButton *cmdPreview = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
    QLineEdit *txtSubject = nullptr;
    QPlainTextEdit *memEmail = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *proGauge = nullptr;
    QLabel *sendState = nullptr;     // the second panel

    // Opens a file with the program the desktop associates with it; replaced by tests.
    std::function<void(const QString &path)> OpenFile;
    // Asks where to save the report; empty when cancelled. Replaced by tests.
    std::function<QString(QWidget *parent)> AskSaveFileName;

    const EmailSettings &settings() const { return m_settings; }

    void cmdSendClick();
    void cmdPreviewClick();
    void cmdSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_attachments;
    config::IniFile *m_userIni;
    bool m_carriesTaxIds;
    EmailSettings m_settings;
    bool send(QString *error);
};

} // namespace reportcenter
