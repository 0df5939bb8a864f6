#pragma once

// "Mass Mailing Information": the list editor. The user makes, opens, closes and deletes
// mass-mailing lists and keeps their records (names, addresses, telephones, tags and rich-text
// notes); from here a list is printed, imported into, exported, turned into new clients, and a
// record's telephones are dialled and its address looked up on the web. A tool window of the main
// window that exists at most once (fmLeadEdit); it reopens the list that was open when it closed.
//
// The open list is DBlist, a table of the mass-mailing database; every control is bound to it,
// and opening another list only renames the table.

#include <functional>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/db/table.h"

class AppContext;
class NotesEditorFrame;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;
class QUrl;

namespace db {
class DataSetModel;
}
namespace ui {
class DBDateEdit;
class DBEdit;
class FormPanel;
class FormStorage;
} // namespace ui

// The record orders of a list, by the Tag of their menu items.
enum LeadSortOrder { soRecordID = 0, soCompany = 1, soName = 2, soZipCode = 3 };

// A field of a list record as the editor presents it, in the editor's order (the order the
// reports window offers for sorting too).
struct LeadField
{
    const char *name;
    const char *label;   // the list view's column title; nullptr: not in the list view
    bool stored;         // false: computed by the editor (the age)
};
const QList<LeadField> &LeadEditFields();

class TfmLeadEdit : public QWidget
{
    Q_OBJECT

public:
    enum Page { pgGeneral = 0, pgNotes = 1, pgListView = 2 };
    // The record buttons, by Tag.
    enum BarTag {
        btAdd = 1, btDelete, btFirst, btNext, btPrior, btLast, btFind, btClient, btSave, btCancel, btHelp,
    };
    static constexpr const char *Caption = "Mass Mailing Information";
    static constexpr int HelpContext = 1500;
    static constexpr const char *StorageSection = "MassMailingWindow";
    static constexpr const char *NotesSection = "MassMailingNotes";
    static constexpr const char *NoListWarning = "Choose File | Open or New From Menu";

    explicit TfmLeadEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmLeadEdit() override;

    db::Table DBlist;   // the open list, in the chosen order

    // Opens the list `name` at its first record in the order in force; false (after saying why)
    // when it cannot be opened. The list open before is closed first.
    bool OpenList(const QString &name);
    void CloseList();
    bool listOpen() const { return DBlist.isActive(); }
    QString listName() const { return listOpen() ? DBlist.tableName() : QString(); }
    int sortOrder() const { return m_sort; }

    // How a web page is opened (the desktop's browser unless a test says otherwise).
    std::function<void(const QUrl &url)> OpenUrl;

    // ---- commands -------------------------------------------------------------------------
    void NewListClick();
    void OpenListClick();
    void CloseListClick();
    void DeleteListClick();
    void CopyAllClick();
    void ImportUtilityClick();
    void ImportClick();
    void ExportClick();
    void SortByClick(int order);
    // The printing window of kind `kind` (TfmLeadReports::Kind) on the open list.
    void PrintClick(int kind);
    void ButtonBarBtnClick(int tag);
    void ClientClick();
    // Stores the record with its sound-alike codes; false when it stays in edit.
    bool SaveClick();
    void CancelClick();
    void FindClick();
    void TagBtnClick();
    void DialHomeClick();
    void DialOfficeClick();
    void RouteMapClick();
    void AreaMapClick();
    void ReversePhoneClick();
    void ApplyFilterClick();
    void SearchValueChanged(const QString &text);

    // ---- controls -------------------------------------------------------------------------
    QMenuBar *MenuBar = nullptr;
    QMenu *MassMailingMenu = nullptr;   // "&Mass Mailing Menu"
    QAction *New1 = nullptr, *Open1 = nullptr, *Close1 = nullptr, *Delete1 = nullptr, *CopyAsNewClients1 = nullptr,
            *ImportUtility1 = nullptr, *Import1 = nullptr, *Export1 = nullptr, *Exit1 = nullptr;
    QMenu *SortBy1 = nullptr;           // "Sort &By"
    QMenu *SortByPopup = nullptr;       // the same on the tool panel
    QList<QAction *> SortMenuItems;     // by order
    QList<QAction *> SortPopupItems;
    QMenu *Print1 = nullptr;            // "&Print"
    QList<QAction *> PrintItems;        // "&Reports", "&Mail Merge", "&Labels", "&Envelopes", "&Fax Merge"
    QMenu *MapPopup = nullptr;
    QAction *RouteMap1 = nullptr, *AreaMap1 = nullptr, *FindAddress1 = nullptr;

    QWidget *ToolPanel = nullptr;
    QToolButton *NewSBtn = nullptr, *OpenSBtn = nullptr, *CloseSBtn = nullptr, *DeleteSBtn = nullptr,
                *CopyAllSBtn = nullptr, *SortSBtn = nullptr, *MapSBtn = nullptr, *ExitSBtn = nullptr,
                *ReportsSBtn = nullptr, *MailMergeSBtn = nullptr, *LabelsSBtn = nullptr, *EnvelopesSBtn = nullptr;

    QTabWidget *Notebook = nullptr;
    ui::FormPanel *PanelGeneral = nullptr;
    ui::DBEdit *eLastName = nullptr, *eFirstName = nullptr, *eMI = nullptr, *eCompany = nullptr,
               *eAddress1 = nullptr, *eAddress2 = nullptr, *eCity = nullptr, *eState = nullptr,
               *eZipCode = nullptr, *ePlusFour = nullptr, *eGreeting = nullptr, *eSSN = nullptr, *eTag = nullptr,
               *eTitle = nullptr, *ePhoneHome = nullptr, *ePhoneOffice = nullptr, *ePhoneFax = nullptr,
               *eEmail = nullptr, *eRecordID = nullptr;
    ui::DBDateEdit *eDOB = nullptr;
    QLabel *AgeLabel = nullptr;
    QToolButton *TagBtn = nullptr, *DialHomeBtn = nullptr, *DialOfficeBtn = nullptr;

    QWidget *ButtonBar = nullptr;
    QList<QPushButton *> BarButtons;    // left to right
    QPushButton *AddBtn = nullptr, *DeleteBtn = nullptr, *FirstBtn = nullptr, *NextBtn = nullptr,
                *PriorBtn = nullptr, *LastBtn = nullptr, *FindBtn = nullptr, *ClientBtn = nullptr,
                *SaveBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;

    NotesEditorFrame *Notes = nullptr;
    QTimer *MMNotesSBTimer = nullptr;

    QTableView *ListGrid = nullptr;
    db::DataSetModel *ListModel = nullptr;
    QLineEdit *SearchValue = nullptr;   // "Search &Value"
    QLineEdit *IncludeTags = nullptr;   // "Enter Include Tag(s)"
    QLineEdit *ExcludeTags = nullptr;   // "Enter Exclude Tag(s)"
    QPushButton *ApplyFilterBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolPanel();
    void buildGeneralPage();
    void buildNotesPage();
    void buildListViewPage();
    void buildButtonBar();
    void updateState();
    void updateCaption();
    void recordChanged();
    void pageChanging(int page);
    void arrangeGridColumns();
    void firstNameExited();
    // The warning when no list is open; true when one is.
    bool requireList();
    // True when the record is not being typed into (otherwise the person is told).
    bool requireBrowse();
    void showError(const QString &text);
    void dial(const QString &field);
    void openUrl(const QUrl &url);
    void restoreSettings();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    int m_sort = soName;
    int m_page = pgGeneral;
    bool m_shown = false;
    bool m_faxMerge = false;
};

// The list editor while it is open; nullptr otherwise.
extern TfmLeadEdit *fmLeadEdit;
