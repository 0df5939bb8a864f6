#pragma once

// The client screen: one client at a time, the row of CLIENT on its General and More tabs, with
// the record button bar, the sort orders, find, the default client and the rules that every save
// of a CLIENT or DEPEND row through its tables follows (sound-alike codes, search name, the
// LCLIENT mirror row).
//
// It is the program's current client: letters, labels, envelopes and the client summary read the
// client from fmClient->DBclient and its dependents from fmClient->DBdepend, and the client import
// appends its clients to DBclient (numbered through DBclientid) and their notes to DBcnote, so
// that the same new-client defaults and save rules apply to them. The rules therefore hang on the
// tables' own events, not on the buttons; only the preferred-telephone rule and the numbering of a
// new client belong to the Save button.
//
// A save that fails keeps the row in edit with everything typed still on screen; a row changed by
// another user meanwhile is never overwritten silently (see SaveClient).

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QPrinter>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "clients/personkeys.h"
#include "clients/personnotes.h"
#include "shell/core/appcontext.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/printjob.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSplitter;
class ActivityGridModel;
class TContainerGrid;
class QTimer;
class QToolButton;

namespace db {
class DataSetModel;
}
namespace wp {
class Editor;
}
namespace ui {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class FormStorage;
} // namespace ui

// The sort orders of CLIENT, by the Tag of their menu items.
struct ClientSortOrder
{
    int tag;
    const char *menuCaption;
    const char *popupCaption;
    const char *indexName;
    const char *findPrompt; // nullptr: the name order, which asks for last, first and middle
};
const ClientSortOrder &clientSortOrder(int tag);
inline constexpr int ClientSortOrderCount = 6;
inline constexpr int SortByClientID = 0;
inline constexpr int SortByName = 2;

class TfmClient : public QWidget
{
    Q_OBJECT

public:
    // The tabs, by page index.
    enum Page { pgGeneral = 0, pgMore = 1, pgNotes = 2, pgDependents = 3, pgActivity = 4, pgImages = 5 };
    // The Tags of the record button bar.
    enum BarTag {
        btClose = -1,
        btAdd = 1,
        btDelete = 2,
        btNext = 3,
        btPrior = 4,
        btTop = 5,
        btBottom = 6,
        btList = 7,
        btSave = 8,
        btCancel = 9,
        btHelp = 10,
    };
    static constexpr const char *Caption = "Client Information";
    static constexpr int HelpContext = 1000;
    static constexpr const char *StorageSection = "ClientWindow";

    // Opens the tables on the context's client-data connection; the window frees itself when it
    // closes. Needs no main window: a test makes it on a context of its own.
    explicit TfmClient(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmClient() override;

    // ---- data ---------------------------------------------------------------------------------
    db::Table DBclient;   // CLIENT, in the chosen sort order
    db::Table DBdepend;   // DEPEND of the current client, primary index
    db::Table DBclientid; // CLIENTID, the shared counter of client numbers
    db::Table DBlclient;  // LCLIENT, primary index
    db::Table DBcnote;    // CNOTE of the current client
    db::Table DBcimage;   // CIMAGE of the current client
    db::Table DBzip;      // ZIPCODE, read only
    db::Table DBtags;     // TAGS
    db::Table DBcomagent; // COMAGENT, the agent list

    // ---- window state -------------------------------------------------------------------------
    int LinearUpdateMode = 0;  // 0: the row being posted is new; 1: it existed
    bool ListOpen = false;     // the client list window is open
    bool PrintingNote = false;
    int ProductPanelKind = 1;
    bool OpenProductOnSelect = false;
    QString LaserAppProgram;   // the command that starts the forms program; empty: none set up

    // ---- services -----------------------------------------------------------------------------
    // The names of the current client and dependent as lists show them.
    QString ClientNameText();
    QString DependentNameText();
    // The caption for the tab `page`.
    void UpdateCaption(int page);
    // The extension beside the preferred telephone, shown only for the office telephone.
    void ShowOfficeExtension();
    // The file of the export to the outside forms program ([Directories] Private, "temp.~ls").
    QString ExportFilePath() const;
    // Puts the cursor on client `clientId` in the order in force; false (cursor unmoved) when
    // there is no such client.
    bool LocateClient(int clientId);

    // ---- commands -----------------------------------------------------------------------------
    // Opens the Product Control Center on a person. The products subsystem builds on this one, so
    // the program's wiring sets it; without it the screen offers no products command.
    static std::function<void(int clientId, int dependentId)> ShowProducts;
    // Opens the Product Control Center at one product of a person (`productKind` a ProductKind),
    // and the product's editor too when `openEditor` is set. Set by the wiring like ShowProducts.
    static inline std::function<void(int clientId, int dependentId, int sequenceNo, int productKind, bool openEditor)>
        ShowProduct;
    // "&Product Control Center...": the current client's products.
    void ProductsClick();
    void ButtonBarBtnClick(int tag);
    void SortByClick(int tag);
    int SortTag() const { return m_sortTag; }
    void FindClick();
    // The sound-alike search; goes to the chosen client (and dependent).
    void PhoneticSearchClick();
    // The client list beside the screen (once; brought to the front when open).
    void ListClick();
    void SetAsDefaultClientClick();
    // Goes to the default client ([Defaults] DefaultID), keeping the sort order.
    void GoToDefaultClient();
    // Numbers a new client and posts the row (the Save button); false when the save failed and
    // the row is still in edit.
    bool SaveClient();
    // "Activit&y": a new activity of type `type` for the person the screen shows, and the
    // person's activity list (fmclientactivitycommands.cpp).
    void NewActivityClick(int type);
    void ActivityHistoryClick();
    // "&Dial Preferred Phone...": the quick dialler on the person's preferred telephone.
    void DialPreferredPhoneClick();

    // ---- further commands of the menu and the tool panel (fmclientcommands.cpp) ---------------
    // "&Move to Dependent/Employee": the client, with everything it holds, under another client.
    void MoveToDependentClick();
    // "&Client Summary..." and "G&roup Reports...": the reports of the current client; the client
    // row is the same afterwards.
    void ClientSummaryClick();
    void GroupReportsClick();
    // "&Global Update - Tags...".
    void TagUpdateClick();
    // "&Quick Write...", "&Labels..." and "&Envelopes...".
    void QuickWriteClick();
    void LabelsClick();
    void EnvelopesClick();

    // ---- Dependents tab (fmclientdependents.cpp) ----------------------------------------------
    // Reads the dependents list again (in the order and under the filter chosen).
    void RefreshDependentList();
    // Target 0: DBdepend goes to the dependent; target 1: the list does. A dependent that is not
    // there changes nothing.
    void SyncDependent(int clientId, int dependentId, int target);
    // The dependent editor in mode 3 (new) or 2 (the current dependent); its result.
    int EditDependent(int mode);
    void DependentEditClick();
    // Purges the dependent chosen in the list, after two questions.
    void DependentDeleteClick();
    // Makes the dependent chosen in the list a client of its own.
    void DependentMoveClick();

    // ---- Activity History tab (fmclienthistory.cpp) -------------------------------------------
    void RefreshActivityHistory();
    void HistoryEditClick();
    void HistoryNotesClick();
    // 0 "&Incomplete", 1 "&Completed", 2 "&Ignore", 3 "&Delete".
    void HistoryStatusClick(int tag);
    void HistoryPrintClick();
    // Where the history's "Print" goes (the user chooses unless a caller changes these).
    report::PrintOptions HistoryPrintSettings;
    const report::Document *printedHistory() const;

    // ---- products panel (fmclientproducts.cpp) ------------------------------------------------
    // "Show Products": shows or hides the panel.
    void ShowProductsClick();
    // Reads the chosen kind of products of the person shown again (only while the panel shows).
    void RefreshProducts();
    // The products grid's column layout, kept for each kind with the window's placement.
    void storeProductColumns();
    void restoreProductColumns();
    // "Open": the Control Center at the chosen product, its editor too from now on.
    void ProductOpenClick();
    // A double-click on a product.
    void ProductOpen();

    // ---- controls -----------------------------------------------------------------------------
    QMenuBar *MenuBar = nullptr;
    QMenu *ClientsMenu = nullptr;
    QAction *ProductControlCenter1 = nullptr, *Find1 = nullptr, *PhoneticSearch1 = nullptr,
            *SetAsDefaultClient1 = nullptr;
    QAction *Labels1 = nullptr, *Envelope1 = nullptr;   // the household's labels and envelopes
    QAction *QuickWrite1 = nullptr;                     // letters to the household
    QAction *ImportUtility1 = nullptr;                  // "Import &Utility...": the import's schema and mapping files
    QAction *Import1 = nullptr;                         // "&Import ...": new clients from a CSV file
    QAction *Export1 = nullptr;                         // "E&xport...": the linear client table as CSV
    QMenu *SortBy1 = nullptr;         // the six orders of the menu
    QMenu *SortByPopup = nullptr;     // the same, on the tool panel's "Sort By" button
    QList<QAction *> SortMenuItems;   // by Tag
    QList<QAction *> SortPopupItems;  // by Tag

    QWidget *ToolPanel = nullptr;
    QToolButton *ProductsSBtn = nullptr, *FindSBtn = nullptr, *SoundexSBtn = nullptr, *SortBySBtn = nullptr;
    QMenu *ActivityMenu = nullptr;           // "Activit&y"
    QList<QAction *> NewActivityItems;       // "&Call", "&Meeting", "&To-Do", "&Support" by Tag
    QAction *ActivityHistory1 = nullptr;     // "&History"
    QToolButton *ViewActivitySBtn = nullptr; // "View Activity" and its drop-down
    QAction *DialPreferredPhone1 = nullptr;  // "&Dial Preferred Phone..."
    QToolButton *DialSBtn = nullptr;         // "Dial Preferred Phone"
    QToolButton *LabelsSBtn = nullptr, *EnvelopesSBtn = nullptr, *QuickWriteSBtn = nullptr;
    QAction *MoveToDependent1 = nullptr;   // "&Move to Dependent/Employee"
    QAction *ClientSummary1 = nullptr;     // "&Client Summary..."
    QAction *GroupReports1 = nullptr;      // "G&roup Reports..."
    QAction *TagUpdate1 = nullptr;         // "&Global Update - Tags..."
    QToolButton *ClientSummarySBtn = nullptr, *GroupReportsSBtn = nullptr, *TagUpdateSBtn = nullptr;
    // "Exp&ort To Laser App": the client, spouse and dependents into the forms program's file, and
    // the program started on it. Offered only when the program is set up (LaserAppProgram).
    QAction *ExportToLaserApp1 = nullptr;
    void ExportToLaserAppClick();

    // Opens the labels (mode 0) or envelopes (mode 1) window for the current client. The program's
    // wiring sets it: the correspondence windows build on this screen, so the screen cannot name
    // them. Unset, the two commands stay disabled.
    static inline std::function<void(AppContext &ctx, TfmClient &screen, int mode)> OpenMemberList;
    // The same for the letters window ("&Quick Write...").
    static inline std::function<void(AppContext &ctx, TfmClient &screen)> OpenQuickWrite;
    // The same for the printed summary of the current client ("&Client Summary...") and for the
    // member lists of a group client ("G&roup Reports..."). Unset, the commands say that the
    // report is not available yet.
    static inline std::function<void(AppContext &ctx, TfmClient &screen)> OpenSummary;
    static inline std::function<void(AppContext &ctx, TfmClient &screen)> OpenGroupReports;
    // The same for the CSV export of the linear client table ("E&xport...").
    static inline std::function<void(AppContext &ctx, TfmClient &screen)> OpenExport;
    // The same for the CSV import of new clients ("&Import ..."); the screen shows the clients
    // as they are afterwards.
    static inline std::function<void(AppContext &ctx, TfmClient &screen)> OpenImport;
    // The same for the editors of the import's schema and mapping files ("Import &Utility...").
    static inline std::function<void(AppContext &ctx, TfmClient &screen)> OpenImportUtility;
    // The Quick Write document picker of the notes' "Quick Merge" (here and in the dependent
    // editor); nullopt when nothing was chosen. Unset, "Quick Merge" is not offered.
    static inline std::function<std::optional<QuickWriteDocument>(AppContext &ctx, QWidget *parent)>
        SelectQuickWriteDocument;
    // Sends a note's rich text by e-mail to `address` ("Send Note As E-Mail"). Unset, the command
    // is not offered.
    static inline std::function<void(AppContext &ctx, QWidget *parent, const QString &address, const QString &noteText)>
        SendNoteAsEmail;
    // The program's own e-mail to `address`, kept as notes of the persons it went to ("Send
    // Mail...", "Use &Quorvin Mail"); `dependentsMail` when the address is a dependent's. Unset,
    // the commands are not offered.
    static inline std::function<void(AppContext &ctx, QWidget *parent, const QString &address, bool dependentsMail)>
        SendMailSavedAsNotes;
    QAction *SendMail1 = nullptr;       // "Send Mail..."
    QAction *UseQuorvinMail1 = nullptr; // "Use &Quorvin Mail" under the tool panel's "Send Email"
    QAction *UseDefaultMail1 = nullptr; // "Use &Default Mail Client", also a click on "Send Email"
    QToolButton *SendEmailSBtn = nullptr;
    // To the person of the current tab (the selected dependent on "&4 Dependents"); nothing on
    // the containers tab, a warning without an address.
    void SendMailClick();
    // The same person, in a new mail of the desktop's mail program.
    void SendDefaultMailClick();

    // "Maps": web pages of the client's place and of the route from the agency to the person,
    // and the reverse lookup of one of the person's telephone numbers (fmclientweb.cpp).
    QToolButton *MapsSBtn = nullptr;
    QAction *RouteMap1 = nullptr, *AreaMap1 = nullptr, *ReverseLookup1 = nullptr;
    void RouteMapClick();
    void AreaMapClick();
    void ReverseLookupClick();
    // Opens web pages and new mails; the desktop's browser and mail program unless a test
    // listens instead.
    std::function<void(const QUrl &url)> OpenUrl;

    QTabWidget *Notebook = nullptr;
    QSplitter *ProductsSplitter = nullptr;
    TPersonNotes *NotesTab = nullptr;   // "&3 Notes"
    QTimer *ClientNotesSBTimer = nullptr;

    // "&4 Dependents".
    db::Query QueryDepend;
    db::DataSetModel *DependModel = nullptr;
    QTableView *DependGrid = nullptr;
    QPushButton *DependAddBtn = nullptr, *DependEditBtn = nullptr, *DependDeleteBtn = nullptr, *DependMoveBtn = nullptr;
    QLineEdit *DependSearch = nullptr;
    QToolButton *DependSearchClear = nullptr;
    QComboBox *DependSortBox = nullptr;
    QCheckBox *DependFiltered = nullptr;

    // "&5 Activity History".
    db::Query QueryActivity;
    ActivityGridModel *ActivityModel = nullptr;
    QTableView *ActivityGrid = nullptr;
    wp::Editor *ActivityNotesView = nullptr;
    QPushButton *HistNewBtn = nullptr, *HistEditBtn = nullptr, *HistStatusBtn = nullptr, *HistNotesBtn = nullptr,
                *HistPrintBtn = nullptr, *HistHelpBtn = nullptr;
    QAction *SortDescending1 = nullptr, *SortAscending1 = nullptr;

    // "&6 Image Containers".
    TContainerGrid *Containers = nullptr;

    // The products panel.
    db::Query ProductQuery;
    db::DataSetModel *ProductModel = nullptr;
    QTableView *ProductGrid = nullptr;
    QList<QPushButton *> ProductKindBtns; // "Policy" .. "Other Assets", Tags 1 to 6
    QPushButton *ProductOpenBtn = nullptr;
    QToolButton *ShowProductsSBtn = nullptr;
    int ProductColumnsKind = 0; // the kind whose columns the grid shows (0: none yet)
    QWidget *PanelGeneral = nullptr;
    QWidget *PanelMore = nullptr;
    QWidget *ProductsPanel = nullptr;

    QPushButton *AddBtn = nullptr, *DeleteBtn = nullptr, *NextBtn = nullptr, *PriorBtn = nullptr,
                *TopBtn = nullptr, *BottomBtn = nullptr, *ListBtn = nullptr, *SaveBtn = nullptr,
                *CancelBtn = nullptr, *HelpBtn = nullptr, *CloseBtn = nullptr;
    QList<QPushButton *> BarButtons; // left to right

    // General tab.
    QLabel *IDLabel = nullptr;
    ui::DBEdit *eClientID = nullptr, *eCustomerNo = nullptr, *eTitle = nullptr, *eFirstName = nullptr,
               *eMI = nullptr, *eLastName = nullptr, *eGreeting = nullptr, *eCompany = nullptr,
               *eAddress1 = nullptr, *eAddress2 = nullptr, *eCity = nullptr, *eState = nullptr,
               *eZipCode = nullptr, *ePlusFour = nullptr, *eCounty = nullptr, *ePreferredPhone = nullptr,
               *eOfficeExt = nullptr, *eEmail = nullptr, *eSSN = nullptr, *eTag = nullptr;
    ui::DBComboBox *cbPreferredPhoneName = nullptr, *cbSex = nullptr, *cbStatus = nullptr;
    ui::DBCheckBox *chkEnableGroup = nullptr, *chkReportCompany = nullptr;
    ui::DBDateEdit *eDOB = nullptr;
    QLabel *AgeLabel = nullptr;           // the calculated age
    QLabel *PhoneExtLabel = nullptr;      // "ext." or the preferred telephone's name
    ui::DBLookupComboBox *cbAgentName = nullptr;
    QToolButton *TagBtn = nullptr, *CompanyBtn = nullptr, *AgentBtn = nullptr;

    // More tab.
    ui::DBEdit *eHome = nullptr, *eOffice = nullptr, *eFax = nullptr, *eCellular = nullptr, *ePager = nullptr,
               *eExtra1 = nullptr, *eExtra2 = nullptr, *eAaddress1 = nullptr, *eAaddress2 = nullptr,
               *eAcity = nullptr, *eAstate = nullptr, *eAzipCode = nullptr, *eAplusFour = nullptr,
               *eHeight = nullptr, *eWeight = nullptr, *eOccupation = nullptr, *eAssistant = nullptr,
               *eDriversLic = nullptr, *eBirthState = nullptr, *eTimeAtAddr = nullptr, *eGrossIncome = nullptr,
               *eSocialCode = nullptr, *eAgentNo = nullptr, *eTaxId = nullptr, *eSearchName = nullptr;
    ui::DBComboBox *cbSmoker = nullptr, *cbBestCallTime = nullptr;
    ui::DBCheckBox *chkPrintAltAddress = nullptr, *chkIsVykAcct = nullptr;
    ui::DBDateEdit *eAnniversary = nullptr, *eEmployDate = nullptr, *eTermDate = nullptr, *eLastChanged = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;

    void buildMenus();
    void buildDependentsTab();
    void buildHistoryTab();
    void buildProductsPanel();
    void sizeDependentColumns();
    void dependentSearchChanged();
    bool dependentListEmpty();
    // On the Dependents tab with dependents listed: puts DBdepend on the one chosen in the list;
    // false when it is no longer there.
    bool locateChosenDependent();
    // The e-mail address of the person of the current tab; nullopt (after saying why) when
    // there is none to write to. `dependent` tells whether it is a dependent's.
    std::optional<QString> personEmail(bool *dependent = nullptr);
    // Opens `url`, or says that the web service is not set up when it is not valid.
    void openWebPage(const QUrl &url);
    bool historyEmpty();
    void returnToActivity(qint64 uniqueId);
    bool supportMode() const;
    bool productGridEmpty();
    // False, after saying so, for a user whose level keeps them from the product screens.
    bool productScreensAllowed();
    PersonKey productPerson();
    void buildToolPanel();
    // Runs `show` with the client row (and, with `primaryOrder`, the sort order) as it was before;
    // with `primaryOrder` the window shown meets the clients in the order of their numbers.
    void keepingClientRow(bool primaryOrder, const std::function<void()> &show);
    void buildActivityCommands();
    // The person the activity commands act on: the dependent chosen on the Dependents tab, else
    // the client (DependentID 0).
    int activityDependentID() const;
    void buildGeneralPanel();
    void buildMorePanel();
    void buildButtonBar();
    void bindControls();
    void openTables();
    void installTableEvents();
    void formShow();
    void formActivate();
    void updateEditState();
    void clientRowChanged();
    void notebookChanged(int page);
    void focusForPage(int page);
    void preferredPhoneNameChosen();
    void groupTicked(bool checked);
    void firstNameExited();
    void lookupButtonClick(int tag);
    void calculateAge();
    void startNewClient();
    void deleteClient();
    void nextClient();
    void priorClient();
    void cancelClient();
    void purgeClient(const PersonKey &person);
    void findByName();
    void keepEditsOverCurrentRow();
    void showPerson(const PersonKey &person);
    // The client list, when open, shows the persons as they are after an add, a delete or a move.
    void refreshClientList();
    void showError(const QString &text);
    int storedSortTag() const;
    // The screen works as long as CLIENT opened, whichever table after it could not be.
    bool clientOpen() const { return DBclient.isActive(); }
    bool nameIndexIgnoresCase() const;

    ui::FormStorage *m_storage = nullptr;
    QPointer<QWidget> m_clientList;
    int m_sortTag = SortByName;
    bool m_shown = false;
    int m_page = pgGeneral;
    bool m_syncingDependent = false;
    std::unique_ptr<report::PrintJob> m_historyPrint;
    QPrinter m_historyNotesPrinter;
};

// The client screen while it is open; nullptr otherwise.
extern TfmClient *fmClient;
