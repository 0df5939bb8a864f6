#pragma once

// The main window: the frame of the program and the context through which every other window
// reaches the shared state (configuration files, deployment, logged-in user, code lists and the
// five database connections). Creating it finds and opens STARTUP.INI and the user configuration
// file PELKW.INI, tells whether the program runs from a USB drive and reads the workstation's
// deployment method. Once it is shown, a one-shot timer runs the initialisation: the System
// database, the login, the key of the data databases, the agency record, the four data databases
// and the start-up panel, whose OK enables the menus and opens the windows marked to start
// automatically.
//
// Feature windows are sub-windows of `MdiArea`.
//
// Wiring a window to its menu item. The menu bar and the tool panel are built from one table (in
// fmmaincommands.cpp): caption, shortcut, Tag, tool button, and for an item that no window
// answers yet the reason it stays disabled. An item stays disabled until a handler is registered
// for it, so a command whose window is not part of the program yet can never be given; when a
// subsystem wires an item, its reason comes out of the table (a test holds every item to one of
// the two). A subsystem registers its handlers once the main window
// is created (the wiring list in app/main.cpp, see program.h):
//
//   // a modeless tool window that exists at most once (its item and button are disabled while it
//   // is open, and enabled again when it is gone):
//   main.setToolWindowCommand(main.ClientsEdit, [&main](int) {
//       fmClient = new TfmClient(main);   // the window clears fmClient when it is destroyed
//       return fmClient;
//   });
//   // a dialog, created, shown modally and freed by its handler (Tag: the item's Tag):
//   main.setCommand(main.EditCompanyNames1, [&main](int tag) {
//       TfmLookupEditFromBtn dlg(main, &main);
//       dlg.setTag(tag);
//       dlg.exec();
//   });
//
// The main window itself applies what its command table says around the handler: the guard
// `ChildWindowsOpen` before the eight whole-database commands, the rights test of "P&roducts
// Control Center", closing and reopening its AGENT table around the agent setup, refreshing it
// before Create Tables, and dropping any failure of "&Update Linear Client Table". A window
// opened from elsewhere under the same rule (the Product Control Center from the client screen)
// goes through ShowToolWindow with the main window's item.

#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QStyle>

#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/db/table.h"
#include "shell/core/appcontext.h"

class QAbstractButton;
class QCheckBox;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QUrl;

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
    // Opens a web page in the user's browser.
    std::function<void(const QUrl &url)> openUrl;
};

// The registry key and value of the workstation's deployment method.
// The program's root key ("Software\<program name>") and the key under it.
QString ApplicationRootKey();
QString InitializeKey();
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

// The panel of twenty flat buttons along the top of the main window. Whenever it is resized each
// button gets the width (panel width / 20, fraction cut off) and the full height; the button at
// position i is placed at i * width + 1, the first at 0.
//
// Each button shows its icon over its caption. The captions share one font: the application's,
// made smaller (not below MinCaptionPoints) until the widest caption fits its button; in a panel
// too narrow even for that the buttons show their icons alone, and their hints still name them.
class TToolPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TToolPanel(QWidget *parent = nullptr);
    static constexpr int ButtonCount = 20;
    // The panel's height is kept under this name beside the main window's placement.
    static constexpr const char *HeightKey = "ToolPanelHeight";
    static constexpr int IconSize = 24;
    static constexpr qreal MinCaptionPoints = 7;
    QList<QToolButton *> buttons;

    // The height that shows an icon over a caption in the application's font.
    int preferredHeight() const;
    // The width at which every caption fits in the application's font.
    int preferredWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

public:
    void layoutButtons();

private:
    void fitCaptions(int buttonWidth);
};

// The main window's size when no placement is stored: nine tenths of the screen, and wider, up
// to the whole screen, where the tool panel needs it for its captions.
QSize DefaultMainWindowSize(const QSize &available, int toolPanelWidth);

// The main window is the application context that the windows it opens receive (see
// shell/core/appcontext.h): it opens the configuration files and the connections at start-up and
// keeps the login.
class TfmMain : public QMainWindow, public AppContext
{
    Q_OBJECT
public:
    explicit TfmMain(const StartupEnvironment &env = {}, QWidget *parent = nullptr);
    ~TfmMain() override;

    // ---- what the main window keeps beside the context -------------------------------------
    int DeploymentMethod = dmSingleUser;
    bool Locked = false;

    // The main window's tables on the System database: the agency record (read only, open on its
    // first row for the whole run: reports print its Name), the users (read only) and the key row.
    std::unique_ptr<db::Table> DBagent;
    std::unique_ptr<db::Table> DBsystema;
    std::unique_ptr<db::Table> DBsystemae;
    // AGENT.Name of the agency record; empty while it is not open.
    QString DBagentName() const override;
    // Reads the key row again.
    void SystemKeysChanged() override;

    QMdiArea *MdiArea = nullptr;
    // The main window's placement storage (section "MainWindow").
    ui::FormStorage *Placement = nullptr;

    // True when creating the window ended the program (an invalid deployment method): the
    // program block then closes it without running.
    bool EndRequested = false;

    // ---- start-up ----------------------------------------------------------------------------
    QTimer *SystemInitializationTimer = nullptr;  // 50 ms after the window is shown, once
    QTimer *EventReminderTimer = nullptr;         // stopped until the start-up sets its interval
    QFrame *StartupPanel = nullptr;
    QCheckBox *DisableAutoStart = nullptr;
    QPushButton *StartupOKBtn = nullptr;
    QPushButton *StartupCancelBtn = nullptr;

    bool OpenSystemDatabase();
    void CreateSystemAETable();
    bool ReadSystemRecord();
    bool OpenAgentRecord();
    bool OpenDataDatabases();
    void CreateFundDataTables();
    void FinishStartup();
    void EnableMenus(bool enabled);
    void CloseDatabases();
    // The close query, installed by FinishStartup: asks for confirmation unless the user chose not
    // to be asked, then closes the child windows, newest first. False: the program goes on.
    bool FormCloseQuery();
    void FormClose();
    // True once FinishStartup installed the close query (the program is running).
    bool IsRunning() const { return m_running; }

    // Makes the configuration called `name` ("User", or "User" followed by a number) current and
    // reopens every connection from it; falls back to the default configuration when it cannot.
    // When that leaves another System database open, its users log in again (Cancel ends the
    // program, as at start-up).
    void SwitchUserConfig(const QString &name);

    // ---- menus and tool panel ----------------------------------------------------------------
    QMenu *File1 = nullptr, *BatchQueues1 = nullptr, *ManageLookupLists1 = nullptr, *GlobalUpdates1 = nullptr,
          *ProductUpdates1 = nullptr;
    QMenu *Agent1 = nullptr;
    QMenu *Reports1 = nullptr, *Commissions1 = nullptr;
    QMenu *Utilities1 = nullptr;
    QMenu *Setup1 = nullptr, *EventReminder1 = nullptr;
    QMenu *Window1 = nullptr;
    QMenu *Help1 = nullptr;

    // File
    QAction *ClientsEdit = nullptr, *Products1 = nullptr, *ProductTracking1 = nullptr, *MassMailingEdit1 = nullptr,
            *WordProcessing1 = nullptr, *Imaging1 = nullptr, *FundIDs1 = nullptr, *VykDownload1 = nullptr;
    QAction *Letters1 = nullptr, *Labels1 = nullptr, *Envelopes1 = nullptr;
    QAction *EditCompanyNames1 = nullptr, *ProductTypes1 = nullptr, *CommissionAgentNames1 = nullptr,
            *InvestmentClassNames1 = nullptr, *Tags1 = nullptr, *ActivityDescriptions1 = nullptr,
            *AnnuityIndexAllocations1 = nullptr;
    QAction *InterestRates1 = nullptr, *PriceShare1 = nullptr, *Dividends1 = nullptr, *GlobalUpdateByCusip = nullptr,
            *InvestmentClasses1 = nullptr;
    QAction *CommissionPremium1 = nullptr, *CheckReceipts1 = nullptr;
    QAction *CUSIPEditor1 = nullptr, *TransactionTypes1 = nullptr, *ZipCodeEditor1 = nullptr, *BackupData1 = nullptr,
            *Exit1 = nullptr;
    // Agent
    QAction *AgentSetup2 = nullptr, *AgentsEdit1 = nullptr, *Brokers1 = nullptr, *Companies1 = nullptr,
            *AgentNotes1 = nullptr, *ContactManager2 = nullptr, *ActivityReminder1 = nullptr, *QuickDial1 = nullptr;
    // Reports
    QAction *ReportCenter1 = nullptr, *ClientList1 = nullptr, *Birthdates1 = nullptr;
    QAction *ProductDates1 = nullptr, *AgentProduction1 = nullptr, *CompanyReport1 = nullptr,
            *InsurancePlans1 = nullptr, *FixedAnnuity1 = nullptr, *StocksFunds1 = nullptr,
            *VariableAnnuity1 = nullptr, *VariableLife1 = nullptr;
    QAction *BookofBusiness1 = nullptr, *AgentAppointment1 = nullptr, *PolicyCommissions = nullptr,
            *AnnuityCommission = nullptr, *CommAudit1 = nullptr;
    // Utilities
    QAction *Calculator1 = nullptr, *CreateTables1 = nullptr, *RebuildIndexes1 = nullptr, *ExportData1 = nullptr,
            *DataDictionary1 = nullptr, *TableViewer1 = nullptr, *SQLQueryTool1 = nullptr, *FTPToQuorvin1 = nullptr,
            *ZIPBackupTool1 = nullptr, *ChangeDatabase1 = nullptr, *CreateLinearClienTAbsTable1 = nullptr,
            *Lock1 = nullptr, *DatabaseValidator1 = nullptr;
    // Setup
    QAction *AutodialSetup1 = nullptr, *EMailSettings1 = nullptr, *FaxSetup1 = nullptr, *StartupSettings1 = nullptr,
            *PrinterSetup1 = nullptr, *PrintDefaults1 = nullptr, *ReportTitles1 = nullptr, *LabelStyles1 = nullptr,
            *EnvelopeStyles1 = nullptr;
    QAction *ChangeRefreshInterval1 = nullptr, *EventReminderEnabled1 = nullptr, *EnableAudibleNotification1 = nullptr;
    // The names under which the two check marks are kept with the main window's placement.
    static constexpr const char *ReminderEnabledKey = "EventReminderEnabled1_Checked";
    static constexpr const char *ReminderAudibleKey = "EnableAudibleNotification1_Checked";
    QAction *SetPopupHintDelay1 = nullptr, *SetPopupHintHidePause1 = nullptr;
    // Window
    QAction *ArrangeIcons1 = nullptr;
    // Help
    QAction *HelpContents1 = nullptr, *TopicSearch1 = nullptr, *HowToUseHelp1 = nullptr, *QuorvinHomePage1 = nullptr,
            *ReportCenterOnlineHelp1 = nullptr, *About1 = nullptr;

    TToolPanel *ToolPanel = nullptr;
    QToolButton *ClientSBtn = nullptr, *ProductSBtn = nullptr, *CalendarSBtn = nullptr, *TrackingSBtn = nullptr,
                *MassMailSBtn = nullptr, *ImagingSBtn = nullptr, *AgentNotesSBtn = nullptr,
                *ReportCenterSBtn = nullptr, *CheckDisbSBtn = nullptr, *WordProcessingSBtn = nullptr,
                *QuickDialSBtn = nullptr, *ClientListSBtn = nullptr, *LabelStylesSBtn = nullptr,
                *EnvelopeStylesSBtn = nullptr, *PrinterSetupSBtn = nullptr, *ZipCodeSBtn = nullptr,
                *CalculatorSBtn = nullptr, *BackupSBtn = nullptr, *HelpSBtn = nullptr, *ExitSBtn = nullptr;

    // Every command item of the menu bar (not the sub-menus), in menu order.
    QList<QAction *> commandItems() const { return m_commandItems; }
    // The item's Tag (the lookup list, report or update it stands for); 0 when it has none.
    static int itemTag(const QAction *item);
    // The tool button that runs the same command as `item`; nullptr when it has none.
    QToolButton *buttonOf(const QAction *item) const { return m_buttonOf.value(item); }
    // Why `item` stays disabled (its hint): no window of the program answers it yet. Empty for the
    // items that the wiring gives a handler.
    QString unavailableReason(const QAction *item) const { return m_unavailable.value(item); }

    // ---- wiring of commands --------------------------------------------------------------
    using Command = std::function<void(int tag)>;
    using ToolWindowFactory = std::function<QWidget *(int tag)>;
    // Runs `handler` for the item (and its tool button) with the item's Tag. Items that share one
    // handler and differ by their Tag share one registration, made on the first of them:
    // ClientList1 ("&Birthdates"), ProductDates1 (the eight product-date reports),
    // EditCompanyNames1 (the seven lookup lists) and InterestRates1 (the three global updates).
    void setCommand(QAction *item, Command handler);
    // The single-instance rule: the hourglass while `create` makes the window, then
    // ShowToolWindow. A nullptr from `create` opens nothing.
    void setToolWindowCommand(QAction *item, ToolWindowFactory create);
    bool hasCommand(const QAction *item) const { return m_commands.contains(commandLead(item)); }
    // Shows `window` as a child window, disables `item` and its tool button while it exists and
    // enables them again when it is gone (the window frees itself when it closes).
    void ShowToolWindow(QWidget *window, QAction *item);
    // Gives the command of `item` as the user does (guard, rights test and all). `tag` < 0: the
    // item's own Tag.
    void runCommand(QAction *item, int tag = -1);

    // When at least one child window is open: "Close all open windows first then retry" (warning
    // box) and true; otherwise false.
    bool ChildWindowsOpen();

    // ---- services -------------------------------------------------------------------------
    // The status bar's panels from the left (0 to 2).
    QLabel *StatusPanel(int index) const;
    // A window opened by another window: a child window, outside the single-instance rule.
    void ShowChildWindow(QWidget *window) override { ShowToolWindow(window, nullptr); }

    // Sets DeploymentMethod from the registry, creating the key and asking the user when needed;
    // true only when the user confirmed the dialog.
    bool ReadDeploymentMethod();

    // The addresses of the Help menu's web pages.
    static QUrl HomePageUrl();
    static QUrl ReportCenterHelpUrl();

public slots:
    // The handlers of the menu items and tool buttons, as other windows and the auto-start call
    // them. Each gives its item's command (runCommand).
    void ClientsEditClick();
    void Products1Click();
    void ProductTracking1Click();
    void MassMailingEdit1Click();
    void WordProcessing1Click();
    void Imaging1Click();
    void FundIDs1Click();
    void VykDownload1Click();
    void Letters1Click();
    void Labels1Click();
    void Envelopes1Click();
    void EditCompanyNames1Click(int tag);
    void InterestRates1Click(int tag);
    void GlobalUpdateByCusipClick();
    void InvestmentClasses1Click();
    void CommissionPremium1Click();
    void CheckReceipts1Click();
    void CUSIPEditor1Click();
    void TransactionTypes1Click();
    void ZipCodeEditor1Click();
    void BackupData1Click();
    void Exit1Click();
    void AgentSetup2Click();
    void AgentsEdit1Click();
    void Brokers1Click();
    void Companies1Click();
    void AgentNotes1Click();
    void ContactManager2Click();
    void ActivityReminder1Click();
    void QuickDial1Click();
    void ReportCenter1Click();
    void ClientList1Click(int tag);
    void ProductDates1Click(int tag);
    void BookofBusiness1Click();
    void AgentAppointment1Click();
    void PolicyCommissionsClick();
    void AnnuityCommissionClick();
    void CommAudit1Click();
    void Calculator1Click();
    void CreateTables1Click();
    void RebuildIndexes1Click();
    void ExportData1Click();
    void DataDictionary1Click();
    void TableViewer1Click();
    void SQLQueryTool1Click();
    void FTPToQuorvin1Click();
    void ZIPBackupTool1Click();
    void ChangeDatabase1Click();
    void CreateLinearClienTAbsTable1Click();
    void Lock1Click();
    void DatabaseValidator1Click();
    void AutodialSetup1Click();
    void EMailSettings1Click();
    void FaxSetup1Click();
    void StartupSettings1Click();
    void PrinterSetup1Click();
    void PrintDefaults1Click();
    void ReportTitles1Click();
    void LabelStyles1Click();
    void EnvelopeStyles1Click();
    void SetPopupHintDelay1Click();
    void SetPopupHintHidePause1Click();
    void ArrangeIcons1Click();
    void HelpContents1Click();
    void TopicSearch1Click();
    void About1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearContext();
    void openStartupIni();
    // The path of the user configuration file; empty when the program must end.
    QString findUserIniPath();
    void openUserIni(const QString &path);
    void readSystemDir();
    bool askDeploymentMethod();

    void createMenus();
    void createToolPanel();
    void createStartupPanel();
    void centreStartupPanel();
    QAction *addItem(QMenu *menu, const QString &text, const QKeySequence &shortcut = {}, int tag = 0);
    // `icon`: the name in the desktop's icon theme; `fallback`: the style's icon without one.
    QToolButton *addButton(const QString &hint, const QString &caption, const char *icon, QStyle::StandardPixmap fallback,
                           QAction *item, int tag = 0);
    void setCommandEnabled(QAction *item, bool enabled);
    void updateCommandState(QAction *item);
    // The item whose registration serves `item` (itself unless it shares a handler).
    const QAction *commandLead(const QAction *item) const { return m_leadOf.value(item, item); }
    void fillWindowMenu();
    void openUrl(const QUrl &url);

    void SystemInitializationTimerTimer();
    void StartupCancelClick();
    void updateCaption();
    // Opens one of the main window's System tables on its first row.
    void openSystemTable(std::unique_ptr<db::Table> &table, const QString &name, bool readOnly);
    bool openConfiguration(const QString &iniPath);
    // After a change of configuration: a login made against another System database is dropped,
    // and the users of the one now open are asked for, as a start with it would. False when the
    // login was cancelled.
    bool loginForSystemDatabase();

    StartupEnvironment m_env;
    QList<QLabel *> m_statusPanels;
    QString m_previousDriveRoot;
    bool m_driveRootChanged = false;

    QList<QAction *> m_commandItems;
    QHash<const QAction *, QToolButton *> m_buttonOf;
    QHash<const QAction *, Command> m_commands;
    QHash<const QAction *, const QAction *> m_leadOf;
    QHash<const QAction *, QString> m_unavailable;
    // Items whose tool window is open (they stay disabled whatever EnableMenus says).
    QSet<const QAction *> m_openWindowItems;
    // The eight whole-database commands that ChildWindowsOpen guards.
    QSet<const QAction *> m_guarded;
    QList<QAction *> m_windowListItems;
    bool m_menusEnabled = false;

    bool m_initialisationStarted = false;
    bool m_running = false;         // the close query is installed
    bool m_flashInCaption = false;  // the caption names the portable edition
    bool m_agentInCaption = false;  // the caption names the agency
    // The configuration of the start, to which a failed change of configuration falls back.
    QString m_defaultUserIniPath;
    // The System database the current login (or the lack of one) was decided on.
    QString m_loginSystemFile;
    // Configuration objects replaced by a change of configuration: kept for the run, so that no
    // window that still holds one is left with a dangling pointer.
    std::vector<std::unique_ptr<config::IniFile>> m_retiredUserIni;
};

extern TfmMain *fmMain;

// Whether the drive that holds `path` (its mount) lies on the USB bus.
bool IsUsbDrive(const QString &path);
