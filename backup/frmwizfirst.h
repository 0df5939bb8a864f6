#pragma once

// The zip-and-upload wizard ("ZIP Data To Quorvin FTP Server"): chosen files of one folder are
// packed into one password-protected zip archive in the backup folder and stored on an FTP server
// over explicit TLS; the local archive is deleted once the server confirms the transfer.
//
// The maker's server and account and the archive password are settings of the user
// configuration file ([Upload] UploadServerHost, UploadServerUser, UploadServerPassword,
// UploadArchivePassword; the passwords kept protected), never part of the program.

#include <memory>

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace config {
class IniFile;
class Registry;
}

namespace ui {
class FormStorage;
}

namespace backup {

// The wizard's shared state.
struct Z2FtpGlobals
{
    QStringList SendFiles;
    QString SendFolder;
    QString ArchiveFolder;
    QString ArchiveName;
    QString HostFolder;
};

class TfrmWizFirst : public QDialog
{
    Q_OBJECT
public:
    // `programFolder`: where STARTUP.INI names the folder of PELKW.INI.
    explicit TfrmWizFirst(const QString &programFolder, QWidget *parent = nullptr);
    ~TfrmWizFirst() override;

    void UpdateListBox(const QString &folder);
    void cmdSendClick();
    void cmdCancelClick();
    void EditFtpServerChange();

    Z2FtpGlobals globals;
    bool SendBusy = false;
    bool CancelRequested = false;

    QTabWidget *PageControl = nullptr;
    QLineEdit *DirEdit = nullptr;
    QPushButton *DirBrowseBtn = nullptr;
    QListWidget *lstFiles = nullptr;
    QPushButton *cmdSelectAll = nullptr, *cmdUnselect = nullptr;
    QLineEdit *EditZipFilename = nullptr, *txtFolderName = nullptr, *EditFtpServer = nullptr, *EditUserName = nullptr,
              *EditPassword = nullptr, *EditPort = nullptr;
    QCheckBox *UsePassive = nullptr;
    QLabel *PanelStatus = nullptr, *LabelBytesSent = nullptr;
    QProgressBar *Animate = nullptr;   // runs while files are sent
    QProgressBar *ProgressBar1 = nullptr, *ProgressBar2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *cmdCancel = nullptr, *cmdSend = nullptr;

protected:
    void reject() override;
    void done(int result) override;

private:
    void pageShown(int index);
    void BuildFileList();
    bool CreateArchive();
    void StartUpload();
    void display(const QString &message);
    QString setting(const char *key) const;
    QString storedPassword(const char *key, const QString &prompt);

    std::unique_ptr<config::IniFile> m_userIni;
    std::unique_ptr<config::Registry> m_registry;
    ui::FormStorage *m_storage = nullptr;
    QString m_makerHost;
};

} // namespace backup
