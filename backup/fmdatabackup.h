#pragma once

// The backup wizard ("Data Backup/Restore"): backs the program's data up into a backup set,
// restores chosen files from a set or verifies a set, page by page; each job runs in the status
// window. With it the path chooser (`TSelectionForm`) and the folder test (`ConfirmDirectory`).

#include <functional>

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include "backup/backupjob.h"
#include "backup/fileset.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QComboBox;
class QSplitter;

namespace ui {
class FormStorage;
}

namespace backup {

// What the wizard backs up besides the lists, and how it reaches the main window's databases.
struct BackupSources
{
    QString dataFile;         // client-data database
    QString massMailFile;     // mass-mailing database
    QString documentFolder;
    QString programFolder;
    QString userFolder;       // the user configuration files' folder
    QString dataFolder;       // the user's data folder (logs when the program folder is read-only)
    QList<OpenDatabase> databases;   // database files another connection may write meanwhile
    // Closes (false) or opens again (true) the System, client-data and mass-mailing connections.
    std::function<void(bool)> setConnected;
};

// True when `path` is a drive (mount point) or its folder part exists (a new last folder passes).
bool DirectoryOrDriveExists(const QString &path);
// The folder test of the destination pages: asks to create a missing folder.
bool ConfirmDirectory(const QString &path, QWidget *parent);

enum class SelectKind { BackupSet = 0, Files = 1, BackupDestination = 2, RestoreDestination = 3 };

class TSelectionForm : public QDialog
{
    Q_OBJECT
public:
    TSelectionForm(SelectKind kind, const QString &startPath, QWidget *parent = nullptr);
    // The chosen text (" /S" appended for files with subfolders), empty when cancelled.
    QString result() const;

    QLineEdit *SelectionEdit = nullptr;
    QListWidget *DirectoryList = nullptr, *FileList = nullptr;
    QComboBox *DriveList = nullptr;
    QCheckBox *SubdirsCheck = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void setFolder(const QString &folder);
    void OKBtnClick();

private:
    SelectKind m_kind;
    QString m_folder;
};

QString SelectPath(SelectKind kind, const QString &startPath, QWidget *parent);

class TfmDataBackup : public QWidget
{
    Q_OBJECT
public:
    explicit TfmDataBackup(const BackupSources &sources, QWidget *parent = nullptr);
    ~TfmDataBackup() override;

    // Page names of each sheet's notebook, in order.
    enum Page {
        BackupInclude, BackupExclude, BackupWhere, BackupHow,
        RestoreFrom, RestoreWhat, RestoreHow,
        VerifyWhat, VerifyHow
    };
    Page currentPage() const;
    // Validates the current page; false (with the message shown) keeps the user on it.
    bool ValidateWizardStep();
    void NextStep();
    void PreviousStep();
    // The job the current sheet describes.
    BackupJob job() const;
    // Opens a file set into the Backup sheet (no name: asks); saves the sheet as one.
    void FileOpenClick(const QString &file = {});
    void FileSaveClick(const QString &file = {});
    bool LoadSetCatalog();
    // Ticks or unticks a node of the restore tree with everything below it.
    void toggleRestoreNode(QTreeWidgetItem *node);
    QString RestoreNodePath(QTreeWidgetItem *node) const;
    // Adds an entry to the include (or exclude) list as "Add" does with the chooser's answer.
    void addListEntry(QListWidget *list, const QString &entry);

    QTabWidget *MainPage = nullptr;
    QStackedWidget *BackupBook = nullptr, *RestoreBook = nullptr, *VerifyBook = nullptr;
    QLabel *BackupTitle = nullptr, *RestoreTitle = nullptr, *VerifyTitle = nullptr;
    QPushButton *PreviousBtn = nullptr, *NextBtn = nullptr, *CloseBtn = nullptr;
    QStatusBar *StatusBar = nullptr;

    QListWidget *SrcList = nullptr, *BackupIncludeTree = nullptr, *BackupExcludeTree = nullptr;
    QPushButton *IncludeAddBtn = nullptr, *IncludeRemoveBtn = nullptr, *IncludeClearBtn = nullptr;
    QPushButton *ExcludeAddBtn = nullptr, *ExcludeRemoveBtn = nullptr, *ExcludeClearBtn = nullptr;
    QLineEdit *BackupLocationEdit = nullptr, *BackupBaseNameEdit = nullptr, *segsize = nullptr;
    QButtonGroup *BackupModeGroup = nullptr, *BackupCompressionGroup = nullptr;
    QLineEdit *BackupSpecialDateEdit = nullptr, *BackupPasswordEdit = nullptr, *BackupCommentEdit = nullptr;
    QCheckBox *BackupCreateLogCheck = nullptr, *BackupUseEncryptionCheck = nullptr, *BackupHiddenCheck = nullptr,
              *BackupOpenFilesCheck = nullptr, *BackupEraseTargetCheck = nullptr, *BackupSkipLocksCheck = nullptr,
              *BackupVerifyCheck = nullptr, *BackupKeepArchiveFlagsCheck = nullptr;

    QLineEdit *RestoreSetEdit = nullptr, *RestorePasswordEdit = nullptr, *RestoreCommentEdit = nullptr,
              *RestoreLocationEdit = nullptr;
    QLabel *RestoreDateLabel = nullptr;
    QTreeWidget *RestoreTree = nullptr;
    QPushButton *RestoreLocationBtn = nullptr;
    QCheckBox *RestoreCreateLogCheck = nullptr, *RestoreToOriginalCheck = nullptr, *RestoreSkipLocksCheck = nullptr,
              *RestoreAttributesCheck = nullptr;
    QButtonGroup *RestoreModeGroup = nullptr;

    QLineEdit *VerifySetEdit = nullptr, *VerifyPasswordEdit = nullptr, *VerifyCommentEdit = nullptr;
    QLabel *VerifyDateLabel = nullptr;
    QCheckBox *VerifyCreateLogCheck = nullptr;

    QStringList RestoreSelection;

    // The wizard's caption as message boxes show it.
    QString caption() const;

    // The choices kept between runs (section "DataBackupWindow"): read when the window is made,
    // written when it closes. No password is kept.
    void ReadStoredSettings();
    void WriteStoredSettings();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildBackupSheet();
    QWidget *buildRestoreSheet();
    QWidget *buildVerifySheet();
    void UpdateWizardControls();
    void MainPageChange(int index);
    void StartRun();
    void ShowSourcePaths();
    QStackedWidget *activeBook() const;
    QTreeWidgetItem *AddFolderNodes(const QString &folder);
    void markNode(QTreeWidgetItem *node, bool ticked, bool descend);
    QStringList standardIncludes() const;

    BackupSources m_sources;
    bool m_marking = false;
    QSplitter *m_includeSplitter = nullptr;
    ui::FormStorage *m_settings = nullptr;   // the chosen values
    ui::FormStorage *m_placement = nullptr;  // the frame's place, once shown
    bool m_settingsWritten = false;
};

} // namespace backup
