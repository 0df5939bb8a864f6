#pragma once

// The ZIP backup tool ("ZIP Backup/Restore"): the data folders and configuration files zipped
// into one archive per day, the database files while the program keeps them open. Its Restore
// tab shows the restore choices, but restoring is not offered.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace config {
class IniFile;
}

namespace ui {
class FormStorage;
}

namespace backup {

// Where the tool finds its folders: read when the dialog opens (the backup folder) and when a
// backup starts (everything else).
struct ZipToolSources
{
    const config::IniFile *userIni = nullptr;     // PELKW.INI
    const config::IniFile *startupIni = nullptr;  // STARTUP.INI
    QString programFolder;
};

class TfmZipProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfmZipProgress(QWidget *parent = nullptr);
    QLabel *StatusLabel = nullptr;
    QProgressBar *Gauge2 = nullptr;  // the item
    QProgressBar *Gauge1 = nullptr;  // the whole
};

class TfmZipBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TfmZipBackup(const ZipToolSources &sources, QWidget *parent = nullptr);
    ~TfmZipBackup() override;

    void StartBackupBtnClick();

    QTabWidget *TNbackup = nullptr;
    QListWidget *SrcList = nullptr;
    QPlainTextEdit *FilesToBackup = nullptr;
    QComboBox *CBCompression = nullptr;
    QCheckBox *CBEncryptData = nullptr, *CBLogFile = nullptr, *CBStripDrive = nullptr, *CBStripPath = nullptr,
              *CBRecurseSubdirectories = nullptr, *CBFreshenFiles = nullptr, *CBReplaceFiles = nullptr,
              *CBRemoveDots = nullptr, *AllowSpanning = nullptr;
    QLineEdit *EDEncryptKey = nullptr;
    QSpinBox *SpanThreshold = nullptr;
    QLineEdit *FilenameEdit1 = nullptr, *BackupDescription = nullptr;
    QPushButton *StartBackupBtn = nullptr, *CloseBtn = nullptr;

    QLineEdit *RestoreFilename = nullptr, *RestoreKeyEdit = nullptr;
    QPushButton *StartRestoreBtn = nullptr;

    // The progress window while a backup runs (tests look at it).
    TfmZipProgress *progressWindow() const { return m_progress; }

protected:
    void done(int result) override;

private:
    QWidget *buildBackupTab();
    QWidget *buildRestoreTab();
    void readStoredSettings();
    void writeStoredSettings();
    QString configured(const char *section, const char *key) const;

    ZipToolSources m_sources;
    ui::FormStorage *m_storage = nullptr;
    TfmZipProgress *m_progress = nullptr;
};

// The archive name the tool proposes for today: the backup folder + "QVBKP-" + date + ".ZIP".
QString ZipBackupDefaultName(const QString &backupFolder);

} // namespace backup
