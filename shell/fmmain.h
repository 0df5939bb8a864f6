#pragma once

// The main window: the frame of the program and the context through which every other window
// reaches the shared state (configuration files, deployment, logged-in user, code lists, and
// later the database connections). Creating it finds and opens STARTUP.INI and the user
// configuration file PELKW.INI, tells whether the program runs from a USB drive and reads the
// workstation's deployment method.
//
// Feature windows are sub-windows of `MdiArea`. Later parts of the program add their menus, tool
// panel, timers and connections as further members here.

#include <functional>
#include <memory>

#include <QMainWindow>
#include <QStringList>

#include "platform/config/inifile.h"
#include "platform/config/registry.h"

class QLabel;
class QMdiArea;

namespace ui {
class FormStorage;
}

// What creating the main window asks of the machine. Tests give their own; an empty member means
// the real thing.
struct StartupEnvironment
{
    // The folder of STARTUP.INI (the program folder).
    QString programFolder;
    // The user's registry; nullptr: the user's registry store, opened only when first needed.
    config::Registry *registry = nullptr;
    // Whether a path lies on a USB drive.
    std::function<bool(const QString &path)> isUsbDrive;
    // The name the user logged on with.
    std::function<QString()> logonUserName;
};

// The registry key and value of the workstation's deployment method.
inline constexpr const char *InitializeKey = "Software\\Pelkw7\\Initialize";
inline constexpr const char *ApplicationRootKey = "Software\\Pelkw7";
inline constexpr const char *DeploymentMethodValue = "Method";

// The deployment methods in the order of the first-start list; the stored number is the position.
enum DeploymentMethodId {
    dmSingleUser = 0,
    dmPeerToPeer = 1,
    dmWindowsServer = 2,
    dmNovellServer = 3,
    dmLinuxSmbServer = 4,
    dmTerminalServer = 5,
};
QStringList DeploymentMethodTexts();

class TfmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(const StartupEnvironment &env = {}, QWidget *parent = nullptr);
    ~TfmMain() override;

    // ---- the main-window context ---------------------------------------------------------
    std::unique_ptr<config::IniFile> StartupIni;  // STARTUP.INI in the program folder
    std::unique_ptr<config::IniFile> UserIni;     // the user configuration file (PELKW.INI)
    QString UserIniPath;                          // its full local path
    QString SystemDir;                            // the system folder, without final separator
    QString HelpFile;                             // SystemDir + "PELKW1.HLP"
    bool FlashDriveMode = false;                  // the program runs from a USB drive
    int DeploymentMethod = dmSingleUser;
    QString SystemDbPassword;                     // the System database password setting
    QString EncryptionKey;                        // the key of the data databases; empty: none
    QString LoginUser;
    QString LoginLevelText;
    int LoginLevel = 0;
    bool LoginRequired = false;
    bool Locked = false;

    // Code/name lists read by position (an empty first entry, then the codes and their texts).
    QStringList IraTypeChars;
    QStringList IraTypeStrings;
    QStringList PolicyStatusChars;
    QStringList PolicyStatusStrings;
    QStringList ProductStatusChars;
    QStringList ProductStatusStrings;
    QStringList ImageTypeStrings;

    QMdiArea *MdiArea = nullptr;
    // The main window's placement storage (section "MainWindow").
    ui::FormStorage *Placement = nullptr;

    // True when creating the window ended the program (an invalid deployment method): the
    // program block then closes it without running.
    bool EndRequested = false;

    // ---- services -------------------------------------------------------------------------
    // The folder of STARTUP.INI and the program, without final separator.
    const QString &ProgramFolder() const { return m_programFolder; }
    // The status bar's panels from the left (0 to 2).
    QLabel *StatusPanel(int index) const;
    // The user's registry. Never used while FlashDriveMode is set.
    config::Registry &registry();
    // Keeps `form`'s placement under `section`: in the registry, or in UserIni in USB-drive mode.
    ui::FormStorage *attachFormStorage(QWidget *form, const QString &section);

    // The text of an IRA or plan type code ("error" for a code not in the list).
    QString IraTypeText(const QString &code) const;

    // Sets DeploymentMethod from the registry, creating the key and asking the user when needed;
    // true only when the user confirmed the dialog.
    bool ReadDeploymentMethod();

private:
    void clearContext();
    void openStartupIni();
    // The path of the user configuration file; empty when the program must end.
    QString findUserIniPath();
    void openUserIni(const QString &path);
    bool askDeploymentMethod();

    StartupEnvironment m_env;
    QString m_programFolder;
    std::unique_ptr<config::Registry> m_ownRegistry;
    QList<QLabel *> m_statusPanels;
    QString m_previousDriveRoot;
    bool m_driveRootChanged = false;
};

extern TfmMain *fmMain;

// Whether the drive that holds `path` (its mount) lies on the USB bus.
bool IsUsbDrive(const QString &path);

// Writes a new user configuration file at `path`: the ten sections, each a header line followed
// by one empty line. Makes the folder when it is missing. True when the file was written.
bool WriteNewUserIni(const QString &path);
