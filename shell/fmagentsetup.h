#pragma once

// "Agent Setup": the administrator's dialog for the installation. The agency record (AGENT of the
// System database), where the current user configuration keeps its database files and work
// folders, the users who may log in (SYSTEMA), the key of the four data databases, and the two
// entry points to the portable copy on a USB drive. A double-click on the button panel sets the
// last client number.
//
// "&Save" checks the folders first (offering to create a missing one) and writes nothing unless
// every check passes; a refused check keeps the dialog open with what the user typed. It then
// stores the agency record and the file locations and connects the four data databases again
// under their new file names.
//
// The key change runs on the context's connections, disconnected for its length; the guard
// of the Agent menu's command makes sure no other window uses them meanwhile.

#include <functional>

#include <QDialog>
#include <QList>
#include <QString>

#include "shell/keychange.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class AppContext;
class DatabaseConnection;

namespace db {
class DataSetModel;
class Table;
}
namespace ui {
class DBEdit;
}

class TfmAgentSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAgentSetup(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmAgentSetup() override;

    // The portable-copy dialogs of the backup subsystem, shown modally with this dialog as their
    // owner. Empty: the portable copy is not part of the program yet, and the buttons say so.
    static std::function<void(QWidget *owner)> ShowFlashDriveSetup;
    static std::function<void(QWidget *owner)> ShowFlashDriveRestore;

    // One file location of the "File Locations" tab.
    struct Location
    {
        QString caption;
        QString section;     // of STARTUP.INI for the first, of the user configuration file otherwise
        QString key;
        QString hint;
        bool isFile = false; // a database file (its folder is what is checked), not a folder
        // The text shown at opening: a location left as it was is not written back, so a
        // setting read with its default never turns into a stored value (or an empty one).
        QString shown;
        QLineEdit *edit = nullptr;
        QToolButton *browse = nullptr;
    };
    enum LocationIndex {
        UserFolder,
        DataFolder,
        MassMailFolder,
        VykFolder,
        SharedFolder,
        DocumentFolder,
        DataBackupFolder,
        PrivateFolder,
        ReportCenterPrivateFolder,
        VykPrivateFolder,
        QueryToolFolder,
        LocationCount
    };
    QList<Location> Locations;
    QLineEdit *locationEdit(LocationIndex i) const { return Locations[i].edit; }

    QTabWidget *PageControl = nullptr;
    // Agent Information
    ui::DBEdit *AgentName = nullptr;
    ui::DBEdit *AgentCompany = nullptr;
    ui::DBEdit *AgentAddress = nullptr;
    ui::DBEdit *AgentCity = nullptr;
    ui::DBEdit *AgentState = nullptr;
    ui::DBEdit *AgentZipCode = nullptr;
    ui::DBEdit *AgentPlusFour = nullptr;
    // File Locations
    QPushButton *RestoreFlashDriveBtn = nullptr;
    QPushButton *SetupFlashDriveBtn = nullptr;
    QPushButton *EncryptBtn = nullptr;
    // User Manager
    QTableView *UserGrid = nullptr;
    QPushButton *AddUserBtn = nullptr;
    QPushButton *EditUserBtn = nullptr;
    QPushButton *DeleteUserBtn = nullptr;
    // Foot
    QFrame *ButtonPanel = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    db::Table *DBagent = nullptr;
    db::Table *DBsystema = nullptr;
    db::DataSetModel *UserModel = nullptr;

    // False when the tables could not be opened (the message has been shown).
    bool isOpen() const { return m_open; }
    // Shows the dialog modally once its tables are open; Rejected at once when they are not.
    int exec() override;

    void SaveBtnClick();
    void reject() override;
    void AddUserBtnClick();
    void EditUserBtnClick();
    void DeleteUserBtnClick();
    void SetupFlashDriveBtnClick();
    void RestoreFlashDriveBtnClick();
    // The hidden command: the last client number.
    void ButtonPanelDblClick();

    // The encryption button: the questions, then ChangeEncryptionKey.
    void EncryptBtnClick();
    void ChangeEncryptionKey();
    // Asks for the current key (when there is one) and the new one; true when the main window's
    // EncryptionKey now holds the new key.
    bool AskNewEncryptionKey();
    // The encryption button's caption for the key in force.
    void UpdateEncryptButton();

    // The width of SYSTEMAE.Key1: a longer key could not be stored whole.
    static constexpr int MaxKeyLength = 64;
    static constexpr int MinKeyLength = 8;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAgentPage(QWidget *page);
    void buildLocationsPage(QWidget *page);
    void buildUsersPage(QWidget *page);
    // Opens AGENT (first row, in edit) and SYSTEMA; false in isOpen() when they cannot be.
    void openTables(bool showErrors = true);
    void closeTables();
    void fillLocations();
    // The save checks; false (after the message) when the save must not go on.
    bool checkLocations();
    bool ensureFolder(const QString &folder, const QString &question);
    bool writeLocations();
    void reconnectDataDatabases();
    void editUser(bool adding);
    void setButtonsEnabled(bool enabled);
    QString localPath(const QString &stored) const;
    // What the program uses for a location now, in the stored form: the key's value, or its
    // default where the start-up has one.
    QString storedLocation(LocationIndex i) const;
    QList<DatabaseConnection *> keyedConnections() const;
    void storeKey(const QString &key);

    AppContext &m_ctx;
    bool m_open = false;
};
