/*
 * The window edits one mass mailing table at a time through a single cursor, DBlist, which the
 * general page, the notes, the grid and the copying to clients share; printing, import and export
 * are given the table's name instead. DBlist's stateChanged and scrolled signals drive updateState
 * and recordChanged, so a command only acts on the data set and the buttons and the age follow.
 * Commands that need a list or a finished record ask requireList and requireBrowse first. The
 * first showing restores the sort order and the last list, and closing stores them again.
 */
#include "correspondence/fmleadedit.h"

#include <exception>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "clients/dialerform.h"
#include "clients/dialing.h"
#include "clients/fmfindlastname.h"
#include "clients/mergefields.h"
#include "clients/noteseditorframe.h"
#include "clients/personkeys.h"
#include "clients/personrules.h"
#include "clients/windowsupport.h"
#include "clients/wpdefaults.h"
#include "correspondence/fmleadreports.h"
#include "correspondence/fmmassmailexport.h"
#include "correspondence/fmmmimport.h"
#include "correspondence/fmschemamain.h"
#include "correspondence/massmaillists.h"
#include "correspondence/massmailrecords.h"
#include "fieldnames/massmail.h"
#include "fieldnames/system.h"
#include "platform/config/inifile.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/ui/windowmnemonics.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmclientphonelist.h"
#include "shell/core/fmlookupeditfrombtn.h"
#include "shell/core/webpages.h"
#include "shell/core/fmprogress.h"
#include "shell/core/lenttimers.h"
#include "shell/core/utils.h"
#include "shell/core/zipcodefill.h"

// The window created last, or null once that one is destroyed. An older window that goes later
// leaves the pointer alone.
TfmLeadEdit *fmLeadEdit = nullptr;

namespace {

// One entry for each sort order. Its place in the table is the order's number, which also indexes
// SortMenuItems and SortPopupItems, so the table and the so... constants have to keep the same
// sequence.
struct SortOrderInfo
{
    const char *menuCaption;
    const char *caption;      // what the sort button shows
    // Besides sorting, the index decides which fields the values given to findNearest are compared
    // with, so FindClick and SearchValueChanged build their values to suit it.
    const char *indexName;
    const char *findPrompt;   // nullptr: the name order, which asks for last, first and middle
    QStringList leadColumns;  // the list view's first columns in this order
};

const SortOrderInfo &sortInfo(int order)
{
    static const SortOrderInfo orders[] = {
        {"&Record ID", "Record ID", "idxPrimaryKey", "Enter ID", {"ClientID"}},
        {"&Company", "Company", "ByCompany", "Enter Company Name", {"Company"}},
        {"&Name", "Name", "ByName", nullptr, {"LastName", "FirstName", "MI"}},
        {"&Zip Code", "Zip Code", "ByZipCode", "Enter Zip Code", {"ZipCode", "PlusFour"}},
    };
    // The number is held within 0 to 3: -1 gives Record ID and 7 gives Zip Code. A further order
    // needs a higher limit here as well as a new entry.
    return orders[qBound(0, order, 3)];
}


// A db::Error carries its text in message(); for other exceptions what() is read as UTF-8.
// ClientClick uses this because it catches std::exception as a whole.
QString failureText(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::Error *>(&e))
        return dbError->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The field table behind the grid's columns and the field list given to the reports. A null label
// keeps a field out of the grid but not out of the reports, as with Comments. A false last value
// marks a figure that is worked out: Calc_aged has a grid column but is not passed to the reports.
const QList<LeadField> &LeadEditFields()
{
    static const QList<LeadField> fields = {
        {"ClientID", "Record ID", true},     {"LastName", "Last Name", true},
        {"FirstName", "First Name", true},   {"MI", "MI", true},
        {"Company", "Company", true},        {"Address1", "Address 1", true},
        {"Address2", "Address 2", true},     {"City", "City", true},
        {"State", "State", true},            {"ZipCode", "Zip Code", true},
        {"PlusFour", "+Four", true},         {"PhoneHome", "Home", true},
        {"PhoneOffice", "Office", true},     {"PhoneFax", "Fax", true},
        {"Email", "e-Mail", true},           {"DOB", "Birthdate", true},
        {"Title", "Title", true},            {"Calc_aged", "Age", false},
        {"Greeting", "Greeting", true},      {"SSN", "SSN", true},
        {"Tag", "Tag", true},                {"AppIssDate", nullptr, true},
        {"Comments", nullptr, true},         {"NameMetaCode", nullptr, true},
        {"CompanyMetaCode", nullptr, true},
    };
    return fields;
}

// ---------------------------------------------------------------------------------------------
// Creation

TfmLeadEdit::TfmLeadEdit(AppContext &ctx, QWidget *parent) : QWidget(parent), DBlist(ctx.dbMM), m_ctx(ctx)
{
    fmLeadEdit = this;
    setObjectName(QStringLiteral("fmLeadEdit"));
    // An accepted close deletes the window, so what must survive it is stored in closeEvent, and
    // nobody may hold on to the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(Caption));
    // A replaceable hook: the maps and the telephone lookup reach the browser through it. If it is
    // emptied, opening a valid address does nothing.
    OpenUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // Every record that is stored carries the sound-alike codes of its name and company, however
    // it is stored (Save, the notes' Save Changes, a move off an edited row).
    DBlist.beforePost = [](db::DataSet &ds) {
        // Whatever code the record held is overwritten, so a corrected last name or company takes
        // its new code along in the same post.
        ds.field(MassMailList::NameMetaCode).setString(SoundexCode(ds.field(MassMailList::LastName).asString()));
        ds.field(MassMailList::CompanyMetaCode).setString(SoundexCode(ds.field(MassMailList::Company).asString()));
    };

    // Only the presence of the file counts, and it is looked for once; a file that appears later
    // takes effect in the next window created.
    m_faxMerge = QFileInfo::exists(os::toLocalPath(os::joinPath(ctx.SystemDir, QStringLiteral("RUVUR.INI"))));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // The menus come first because the tool panel's buttons trigger their actions and borrow
    // SortByPopup and MapPopup.
    buildMenus();
    buildToolPanel();
    outer->addWidget(ToolPanel);
    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    // The tab indexes are compared with pgGeneral and pgListView, so the sequence of these three
    // calls must match those constants.
    buildGeneralPage();
    buildNotesPage();
    buildListViewPage();
    outer->addWidget(Notebook, 1);
    buildButtonBar();
    outer->addWidget(ButtonBar);
    ui::giveMnemonicsPriority(this);

    // Connected only now that the pages and both bars exist, because updateState and recordChanged
    // use their widgets without testing for null. Adding the first tab already changes the current
    // page, which pageChanging must not see yet.
    connect(&DBlist, &db::DataSet::stateChanged, this, &TfmLeadEdit::updateState);
    connect(&DBlist, &db::DataSet::scrolled, this, &TfmLeadEdit::recordChanged);
    // The age follows a birth date that is being changed, not only a move to another record.
    connect(&DBlist, &db::DataSet::fieldChanged, this, [this](int index) {
        if (index == DBlist.fieldIndex(MassMailList::DOB))
            recordChanged();
    });
    connect(Notebook, &QTabWidget::currentChanged, this, &TfmLeadEdit::pageChanging);

    // The tick reaches into Notes, so closeEvent stops this timer before it unbinds the notes.
    MMNotesSBTimer = BorrowTimer(this, LentTimer::MMNotesSB, [this] { Notes->tick(); });
    Notebook->setCurrentIndex(pgGeneral);
    // Called by hand since no signal has come yet. With no list open this disables the general
    // page, makes the notes read-only and shows the age text for 0 years.
    updateState();
    recordChanged();
}

TfmLeadEdit::~TfmLeadEdit()
{
    // The window no longer follows the list, and the controls let go of it before it goes.
    DBlist.disconnect(this);
    // DBlist is a member and is destroyed before the base class deletes the child widgets, so a
    // link still bound would point at a data set that is gone. closeEvent unbinds too, but a
    // window deleted without being closed passes only through here.
    for (ui::FieldLink *link : findChildren<ui::FieldLink *>())
        link->bind(nullptr, QString());
    Notes->bind(nullptr, QString());
    DBlist.close();
    if (fmLeadEdit == this)
        fmLeadEdit = nullptr;
}

void TfmLeadEdit::buildMenus()
{
    MenuBar = new QMenuBar(this);
    // The cast relies on the constructor having installed a QVBoxLayout before it calls this
    // method.
    static_cast<QVBoxLayout *>(layout())->setMenuBar(MenuBar);
    MassMailingMenu = MenuBar->addMenu(QStringLiteral("&Mass Mailing Menu"));
    auto command = [this](const QString &text, void (TfmLeadEdit::*slot)(), const QKeySequence &shortcut = {}) {
        QAction *a = MassMailingMenu->addAction(text);
        a->setShortcut(shortcut);
        // The shortcuts belong to this window, not to the whole main window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut of this context is tested against the widgets its action was added to. In the
        // menu alone, Ctrl+N would not answer while the focus is in one of the window's fields.
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    New1 = command(QStringLiteral("&New..."), &TfmLeadEdit::NewListClick, QKeySequence(QStringLiteral("Ctrl+N")));
    Open1 = command(QStringLiteral("&Open..."), &TfmLeadEdit::OpenListClick, QKeySequence(QStringLiteral("Ctrl+O")));
    Close1 = command(QStringLiteral("&Close"), &TfmLeadEdit::CloseListClick);
    Delete1 = command(QStringLiteral("&Delete"), &TfmLeadEdit::DeleteListClick);
    MassMailingMenu->addSeparator();
    CopyAsNewClients1 = command(QStringLiteral("Copy &As New Clients..."), &TfmLeadEdit::CopyAllClick);
    MassMailingMenu->addSeparator();
    ImportUtility1 = command(QStringLiteral("Import &Utility"), &TfmLeadEdit::ImportUtilityClick);
    Import1 = command(QStringLiteral("&Import..."), &TfmLeadEdit::ImportClick);
    Export1 = command(QStringLiteral("&Export..."), &TfmLeadEdit::ExportClick);
    MassMailingMenu->addSeparator();

    SortBy1 = MassMailingMenu->addMenu(QStringLiteral("Sort &By"));
    SortByPopup = new QMenu(this);
    // The orders appear twice, in the menu bar and in the popup of the sort button. An exclusive
    // group knows only its own items, so each menu has one and SortByClick sets the check marks in
    // both.
    auto *menuGroup = new QActionGroup(this);
    auto *popupGroup = new QActionGroup(this);
    for (int order = soRecordID; order <= soZipCode; ++order) {
        const SortOrderInfo &info = sortInfo(order);
        QAction *item = SortBy1->addAction(QString::fromLatin1(info.menuCaption));
        QAction *popup = SortByPopup->addAction(QString::fromLatin1(info.menuCaption));
        for (QAction *a : {item, popup}) {
            a->setCheckable(true);
            // triggered comes from a choice in the menu and not from setChecked, so the marks that
            // SortByClick sets do not call it again.
            connect(a, &QAction::triggered, this, [this, order] { SortByClick(order); });
        }
        menuGroup->addAction(item);
        popupGroup->addAction(popup);
        SortMenuItems << item;
        SortPopupItems << popup;
    }
    Print1 = MassMailingMenu->addMenu(QStringLiteral("&Print"));
    // The place of a caption is the kind handed to PrintClick, while the tool buttons and
    // updateState index PrintItems by the TfmLeadReports constants. Reports is 0 and Fax Merge is
    // 4; moving a caption would make the buttons open the wrong kind.
    int kind = 0;
    for (const char *caption : {"&Reports", "&Mail Merge", "&Labels", "&Envelopes", "&Fax Merge"}) {
        QAction *a = Print1->addAction(QString::fromLatin1(caption));
        connect(a, &QAction::triggered, this, [this, kind] { PrintClick(kind); });
        PrintItems << a;
        ++kind;
    }
    MassMailingMenu->addSeparator();
    Exit1 = MassMailingMenu->addAction(QStringLiteral("E&xit Mass Mailing"));
    // close() passes through closeEvent, which refuses while a record is being edited.
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    MapPopup = new QMenu(this);
    RouteMap1 = MapPopup->addAction(QStringLiteral("&Route Map (Agent Setup to Client)"), this, &TfmLeadEdit::RouteMapClick);
    AreaMap1 = MapPopup->addAction(QStringLiteral("&Area Map (location of client)"), this, &TfmLeadEdit::AreaMapClick);
    FindAddress1 = MapPopup->addAction(QStringLiteral("&Find Address Using Telephone Number"), this,
                                       &TfmLeadEdit::ReversePhoneClick);
}

void TfmLeadEdit::buildToolPanel()
{
    ToolPanel = new QWidget(this);
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    auto *row = new QHBoxLayout(ToolPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto button = [this, row](const QString &caption, const QString &hint, QAction *item = nullptr) {
        auto *b = new QToolButton(ToolPanel);
        b->setText(caption);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // A click leaves the keyboard focus where it is, so using the panel does not count as
        // leaving the field in use.
        b->setFocusPolicy(Qt::NoFocus);
        // The button triggers the menu's action instead of calling the command itself, so both do
        // the same, and a disabled action ignores the click. The sort and map buttons pass no
        // action because they open a popup.
        if (item)
            connect(b, &QToolButton::clicked, item, &QAction::trigger);
        row->addWidget(b);
        return b;
    };
    NewSBtn = button(QStringLiteral("New"), QStringLiteral("New"), New1);
    OpenSBtn = button(QStringLiteral("Open"), QStringLiteral("Open"), Open1);
    CloseSBtn = button(QStringLiteral("Close"), QStringLiteral("Close"), Close1);
    DeleteSBtn = button(QStringLiteral("Delete"), QStringLiteral("Delete"), Delete1);
    CopyAllSBtn = button(QStringLiteral("Copy All"), QStringLiteral("Copy All To New Clients"), CopyAsNewClients1);
    // This shows the order m_sort starts with; restoreSettings brings in the stored one at the
    // first showing, and SortByClick then replaces the text.
    SortSBtn = button(QString::fromLatin1(sortInfo(m_sort).caption), QStringLiteral("Change Sort Order"));
    SortSBtn->setMenu(SortByPopup);
    SortSBtn->setPopupMode(QToolButton::InstantPopup);
    ReportsSBtn = button(QStringLiteral("Reports"), QStringLiteral("Reports"), PrintItems[TfmLeadReports::Reports]);
    MailMergeSBtn = button(QStringLiteral("Mail Merge"), QStringLiteral("Mail Merge"), PrintItems[TfmLeadReports::MailMerge]);
    LabelsSBtn = button(QStringLiteral("Labels"), QStringLiteral("Labels"), PrintItems[TfmLeadReports::Labels]);
    EnvelopesSBtn = button(QStringLiteral("Envelopes"), QStringLiteral("Envelopes"), PrintItems[TfmLeadReports::Envelopes]);
    MapSBtn = button(QStringLiteral("Maps"), QStringLiteral("Maps"));
    MapSBtn->setMenu(MapPopup);
    MapSBtn->setPopupMode(QToolButton::InstantPopup);
    row->addStretch(1);
    // The window's own way out; "Close" beside "Open" closes the list.
    ExitSBtn = button(QStringLiteral("Exit"), QStringLiteral("Exit Mass Mailing"), Exit1);
}

void TfmLeadEdit::buildGeneralPage()
{
    auto *p = new ui::FormPanel(&DBlist);
    PanelGeneral = p;
    PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
    auto smallButton = [p](const QString &text, const QString &hint) {
        auto *b = new QToolButton(p);
        b->setText(text);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    // row is raised by the last cell placed in each row. The last name goes to row 0, column 0,
    // the first name and initial to row 0, column 1, and the company then starts row 1. newEdit
    // only makes an edit; put() places it, together with its neighbours.
    int row = 0;
    eLastName = p->addEdit(row, 0, {QStringLiteral("NAME (last)"), MassMailList::LastName});
    eFirstName = p->newEdit({{}, MassMailList::FirstName});
    // In the input mask, > turns what follows into capitals, A stands for a letter and the
    // character after the semicolon shows an empty place. The 9s in the masks below stand for
    // digits.
    eMI = p->newEdit({{}, MassMailList::MI, 2, QStringLiteral(">A;_")});
    p->put(row++, 1, QStringLiteral("(first)"), {eFirstName, p->newLabel(QStringLiteral("(mi)")), eMI});
    eCompany = p->addEdit(row++, 0, {QStringLiteral("Company"), MassMailList::Company}, ui::FormCell::spanning(2));
    eAddress1 = p->addEdit(row++, 0, {QStringLiteral("Address 1"), MassMailList::Address1}, ui::FormCell::spanning(2));
    eAddress2 = p->addEdit(row++, 0, {QStringLiteral("Address 2"), MassMailList::Address2}, ui::FormCell::spanning(2));
    eCity = p->addEdit(row, 0, {QStringLiteral("City"), MassMailList::City});
    eState = p->newEdit({{}, MassMailList::State, 3, QStringLiteral(">AA;_")});
    eZipCode = p->newEdit({{}, MassMailList::ZipCode, 6, QStringLiteral("99999;_")});
    ePlusFour = p->newEdit({{}, MassMailList::PlusFour, 5, QStringLiteral("9999;_")});
    p->put(row++, 1, QStringLiteral("State"),
           {eState, p->newLabel(QStringLiteral("Zip")), eZipCode, p->newLabel(QStringLiteral("+4")), ePlusFour},
           ui::FormCell::packed());
    eGreeting = p->addEdit(row, 0, {QStringLiteral("Greeting"), MassMailList::Greeting});
    eTitle = p->addEdit(row++, 1, {QStringLiteral("Title"), MassMailList::Title, 11});
    eSSN = p->addEdit(row, 0, {QStringLiteral("Soc. Sec. #"), MassMailList::SSN, 12, QStringLiteral("999-99-9999;_")});
    eDOB = p->newDateEdit(MassMailList::DOB);
    // The age is no field of the table and is bound to nothing; recordChanged writes it from the
    // birth date.
    AgeLabel = p->newLabel(QStringLiteral("0"));
    AgeLabel->setMinimumWidth(ui::FormPanel::charsWide(AgeLabel, 6));
    p->put(row++, 1, QStringLiteral("Birth Date"), {eDOB, p->newLabel(QStringLiteral("Age")), AgeLabel});
    eTag = p->newEdit({{}, MassMailList::Tag});
    eTag->setCharCase(ui::CharCase::Upper);
    TagBtn = smallButton(QStringLiteral("..."), QStringLiteral("Tags"));
    p->put(row, 0, QStringLiteral("Tag"), {eTag, TagBtn});
    eEmail = p->addEdit(row++, 1, {QStringLiteral("E-Mail"), MassMailList::Email});
    ePhoneHome = p->newEdit({{}, MassMailList::PhoneHome, 13, QString::fromLatin1(TelephoneMask)});
    DialHomeBtn = smallButton(QStringLiteral("Dial"), QStringLiteral("Dial Home Phone"));
    p->put(row, 0, QStringLiteral("Home Phone"), {ePhoneHome, DialHomeBtn}, ui::FormCell::packed());
    ePhoneOffice = p->newEdit({{}, MassMailList::PhoneOffice, 13, QString::fromLatin1(TelephoneMask)});
    DialOfficeBtn = smallButton(QStringLiteral("Dial"), QStringLiteral("Dial Office"));
    p->put(row++, 1, QStringLiteral("Office Phone"), {ePhoneOffice, DialOfficeBtn}, ui::FormCell::packed());
    ePhoneFax = p->addEdit(row, 0, {QStringLiteral("Fax"), MassMailList::PhoneFax, 13, QString::fromLatin1(TelephoneMask)});
    eRecordID = p->addEdit(row++, 1, {QStringLiteral("Record ID"), MassMailList::ClientID, 10});
    // Read-only at the link, so nothing typed can reach ClientID, by which records are found in
    // the Record ID order. Without focus the edit is also passed over by Tab.
    eRecordID->link()->setReadOnly(true);
    eRecordID->setFocusPolicy(Qt::NoFocus);
    p->finish(row);
    Notebook->addTab(PanelGeneral, QStringLiteral("&1 General"));

    connect(TagBtn, &QToolButton::clicked, this, &TfmLeadEdit::TagBtnClick);
    connect(DialHomeBtn, &QToolButton::clicked, this, &TfmLeadEdit::DialHomeClick);
    connect(DialOfficeBtn, &QToolButton::clicked, this, &TfmLeadEdit::DialOfficeClick);
    connect(eFirstName, &ui::DBEdit::exited, this, [this](bool) { firstNameExited(); });
    AttachZipCodeFill(eZipCode, m_ctx.dbPELK, DBlist, MassMailList::City, MassMailList::State);
}

void TfmLeadEdit::buildNotesPage()
{
    Notes = new NotesEditorFrame(Notebook);
    Notes->setObjectName(QStringLiteral("Notes"));
    Notes->Section = QString::fromLatin1(NotesSection);
    // A borrowed pointer: the context owns the settings file and may have none, hence the test
    // before the document folder is read.
    Notes->UserIni = m_ctx.UserIni.get();
    Notes->ProgramFolder = m_ctx.ProgramFolder();
    Notes->MergePrintMode = NotesEditorFrame::MergePrint::Print;
    if (m_ctx.UserIni)
        Notes->DocumentFolder = m_ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document"));
    Notes->ClearWPToolButton->setVisible(false);
    Notes->CloseButton->setVisible(false);
    Notes->bind(&DBlist, MassMailList::Comments);
    Notes->setMergeRow(&DBlist, msListRow);
    // The notes are one field of the record that the general page shows. Saving or cancelling here
    // therefore posts or drops the whole record, including what was typed on the other page.
    connect(Notes, &NotesEditorFrame::saveRequested, this, [this] {
        if (listOpen() && DBlist.isEditing()) {
            try {
                DBlist.post();
            } catch (const db::Error &e) {
                showError(QStringLiteral("ERROR: POST - ") + e.message());
            }
        }
        Notes->WPRichText->setFocus();
    });
    connect(Notes, &NotesEditorFrame::cancelRequested, this, [this] {
        if (listOpen() && DBlist.isEditing())
            DBlist.cancel();
        Notes->WPRichText->setFocus();
    });
    Notebook->addTab(Notes, QStringLiteral("&2 Notes"));
}

void TfmLeadEdit::buildListViewPage()
{
    auto *page = new QWidget(Notebook);
    page->setObjectName(QStringLiteral("ListViewPage"));
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    SearchValue = new QLineEdit(page);
    SearchValue->setObjectName(QStringLiteral("SearchValue"));
    auto *searchLabel = new QLabel(QStringLiteral("Search &Value"), page);
    searchLabel->setBuddy(SearchValue);
    IncludeTags = new QLineEdit(page);
    IncludeTags->setPlaceholderText(QStringLiteral("Enter Include Tag(s)"));
    IncludeTags->setToolTip(IncludeTags->placeholderText());
    ExcludeTags = new QLineEdit(page);
    ExcludeTags->setPlaceholderText(QStringLiteral("Enter Exclude Tag(s)"));
    ExcludeTags->setToolTip(ExcludeTags->placeholderText());
    setUpperCase(IncludeTags);
    setUpperCase(ExcludeTags);
    ApplyFilterBtn = new QPushButton(QStringLiteral("Apply Filter"), page);
    ApplyFilterBtn->setAutoDefault(false);
    top->addWidget(searchLabel);
    top->addWidget(SearchValue, 1);
    top->addSpacing(12);
    top->addWidget(IncludeTags, 1);
    top->addWidget(ExcludeTags, 1);
    top->addWidget(ApplyFilterBtn);
    layout->addLayout(top);
    ListGrid = new QTableView(page);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    // The grid is for finding and choosing; records are changed on the other two pages.
    ListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ListGrid->verticalHeader()->hide();
    layout->addWidget(ListGrid, 1);
    ListModel = new db::DataSetModel(&DBlist, this);
    connect(ListModel, &db::DataSetModel::errorOccurred, this, &TfmLeadEdit::showError);
    arrangeGridColumns();
    ListModel->attachView(ListGrid);
    Notebook->addTab(page, QStringLiteral("&3 List View"));

    // textEdited, unlike textChanged, stays silent on clear(), so emptying the box in CloseList or
    // SearchValueChanged starts no search.
    connect(SearchValue, &QLineEdit::textEdited, this, &TfmLeadEdit::SearchValueChanged);
    connect(ApplyFilterBtn, &QPushButton::clicked, this, &TfmLeadEdit::ApplyFilterClick);
    connect(IncludeTags, &QLineEdit::returnPressed, this, &TfmLeadEdit::ApplyFilterClick);
    connect(ExcludeTags, &QLineEdit::returnPressed, this, &TfmLeadEdit::ApplyFilterClick);
}

void TfmLeadEdit::buildButtonBar()
{
    ButtonBar = new QWidget(this);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    auto *bar = new QHBoxLayout(ButtonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    // Two things hang on this table: the tag is what ButtonBarBtnClick switches on, and the
    // position is what the named pointers below are taken from. A button put in the middle shifts
    // the indexes after it.
    const std::pair<const char *, int> buttons[] = {
        {"&Add", btAdd},   {"&Delete", btDelete}, {"Fi&rst", btFirst},   {"&Next", btNext},
        {"&Prior", btPrior}, {"&Last", btLast},   {"&Find", btFind},     {"Clien&t", btClient},
        {"&Save", btSave}, {"&Cancel", btCancel}, {"&Help", btHelp},
    };
    for (const auto &[caption, tag] : buttons) {
        auto *b = new QPushButton(QString::fromLatin1(caption), ButtonBar);
        b->setProperty("Tag", tag);
        b->setAutoDefault(false);
        // The row's buttons share its width equally.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        bar->addWidget(b, 1);
        BarButtons << b;
        connect(b, &QPushButton::clicked, this, [this, tag = tag] { ButtonBarBtnClick(tag); });
    }
    AddBtn = BarButtons[0];
    DeleteBtn = BarButtons[1];
    FirstBtn = BarButtons[2];
    NextBtn = BarButtons[3];
    PriorBtn = BarButtons[4];
    LastBtn = BarButtons[5];
    FindBtn = BarButtons[6];
    ClientBtn = BarButtons[7];
    SaveBtn = BarButtons[8];
    CancelBtn = BarButtons[9];
    HelpBtn = BarButtons[10];
    ClientBtn->setToolTip(QStringLiteral("Copy this record as a new client"));
}

// ---------------------------------------------------------------------------------------------
// State shown

void TfmLeadEdit::showError(const QString &text)
{
    ui::showError(text, this);
}

void TfmLeadEdit::updateCaption()
{
    QString caption = QString::fromLatin1(Caption);
    if (listOpen())
        caption += QStringLiteral(" - ") + listName();
    setWindowTitle(caption);
}

// Runs on a change of DBlist's state and on a change of page. Save and Cancel are enabled while a
// record is edited, the other record buttons while none is. With no list open those others stay
// enabled, since requireList then tells the user why nothing happens.
void TfmLeadEdit::updateState()
{
    const bool open = listOpen();
    const bool editing = open && DBlist.isEditing();
    for (QPushButton *b : {AddBtn, DeleteBtn, FirstBtn, NextBtn, PriorBtn, LastBtn, FindBtn, ClientBtn})
        b->setEnabled(!editing);
    SaveBtn->setEnabled(editing);
    CancelBtn->setEnabled(editing);
    Notes->SaveWPToolButton->setEnabled(editing);
    Notes->CancelWPToolButton->setEnabled(editing);
    // Lists come and go only while no record is being typed into.
    for (QAction *a : {New1, Open1, Close1, Delete1, CopyAsNewClients1, Import1, Export1, Exit1})
        a->setEnabled(!editing);
    for (QToolButton *b : {NewSBtn, OpenSBtn, CloseSBtn, DeleteSBtn, CopyAllSBtn, ExitSBtn, SortSBtn, MapSBtn,
                           ReportsSBtn, MailMergeSBtn, LabelsSBtn, EnvelopesSBtn})
        b->setEnabled(!editing);
    SortBy1->setEnabled(!editing);
    Print1->setEnabled(!editing);
    // The fax merge is for support installations only.
    PrintItems[TfmLeadReports::FaxMerge]->setEnabled(m_faxMerge);
    // Nothing can be typed while there is no list to keep it in.
    PanelGeneral->setEnabled(open);
    Notes->setReadOnly(!open);
    // This depends on the page and not on the data, which is why pageChanging ends with a call to
    // updateState.
    ButtonBar->setVisible(Notebook->currentIndex() != pgListView);
}

void TfmLeadEdit::recordChanged()
{
    // With no list or no record there is no birth date to read, so the age text for 0 years is
    // shown.
    double years = 0;
    if (eDOB->link()->hasRow())
        years = AgeOf(DBlist.field(MassMailList::DOB).asDate());
    AgeLabel->setText(AgeText(years));
}

void TfmLeadEdit::arrangeGridColumns()
{
    // The sort columns first, the others in the editor's order.
    QStringList order = sortInfo(m_sort).leadColumns;
    // Columns already taken as sort columns are passed over. In the Name order the grid starts
    // with Last Name, First Name and MI, followed by Record ID, Company and Address 1.
    for (const LeadField &f : LeadEditFields())
        if (f.label && !order.contains(QLatin1String(f.name)))
            order << QString::fromLatin1(f.name);
    QList<db::DataSetModel::Column> columns;
    for (const QString &name : std::as_const(order)) {
        for (const LeadField &f : LeadEditFields()) {
            if (name != QLatin1String(f.name))
                continue;
            // Calc_aged does not exist in the table, so its column reads DOB and turns each date
            // into the age text on display. DOB thus feeds two columns, Birthdate and Age.
            if (!f.stored)
                columns.append({MassMailList::DOB, QString::fromLatin1(f.label), [](const QVariant &dob) {
                                    return AgeText(AgeOf(dob.toDate()));
                                }});
            else
                columns.append({name, QString::fromLatin1(f.label)});
        }
    }
    try {
        ListModel->setColumns(columns);
    } catch (const db::Error &e) {
        showError(e.message());
    }
    ListGrid->resizeColumnsToContents();
}

void TfmLeadEdit::pageChanging(int page)
{
    // The tab widget has already switched when this runs, so refusing means going back to m_page,
    // the last page accepted. The blocker keeps that step from calling this method again, and
    // m_page is set only below, once the page is allowed.
    if (page == pgListView && (!listOpen() || DBlist.isEditing())) {
        // The list view shows the list's records: none without a list, and none while one is
        // half typed.
        QSignalBlocker block(Notebook);
        Notebook->setCurrentIndex(m_page);
        if (!listOpen())
            ui::showWarning(QString::fromLatin1(NoListWarning), this);
        else
            ui::showWarning(QStringLiteral("Save or Cancel Changes First"), this);
        return;
    }
    m_page = page;
    // Records may have been typed or changed while the grid was out of sight, so the widths are
    // fitted again on arrival.
    if (page == pgListView)
        ListGrid->resizeColumnsToContents();
    updateState();
}

// ---------------------------------------------------------------------------------------------
// Lists

bool TfmLeadEdit::requireList()
{
    // Both guards tell the user themselves, so a caller that gets false has only to return.
    if (listOpen())
        return true;
    ui::showWarning(QString::fromLatin1(NoListWarning), this);
    return false;
}

// Also usable with no list open, when nothing is being edited; NewListClick and OpenListClick rely
// on that. It does not show that a list is open, so commands that need one ask requireList before
// it.
bool TfmLeadEdit::requireBrowse()
{
    if (!DBlist.isEditing())
        return true;
    ui::showWarning(QStringLiteral("Save or Cancel Changes First"), this);
    return false;
}

bool TfmLeadEdit::OpenList(const QString &name)
{
    // The present list goes first, even if opening the new one then fails. CloseList drops an
    // unfinished edit without a question, which is why the menu commands pass requireBrowse before
    // they come here.
    CloseList();
    try {
        // The name reaches SQL only as the name of a table the file holds.
        DBlist.setTableName(m_ctx.dbMM.checkedTableName(name));
        // The index is named before the table opens, so the list comes up in the chosen order and
        // first() finds that order's first record.
        DBlist.setIndexName(QString::fromLatin1(sortInfo(m_sort).indexName));
        DBlist.open();
        DBlist.first();
    } catch (const db::Error &e) {
        // The error may come after the table was opened, in first() for example. Closing it leaves
        // no list, and the calls below then show that state.
        DBlist.close();
        showError(e.message());
    }
    updateCaption();
    updateState();
    recordChanged();
    ListGrid->resizeColumnsToContents();
    return listOpen();
}

void TfmLeadEdit::CloseList()
{
    if (DBlist.isActive()) {
        if (DBlist.isEditing())
            DBlist.cancel();
        DBlist.close();
    }
    IncludeTags->clear();
    ExcludeTags->clear();
    SearchValue->clear();
    // Without a list there is nothing to show in the list view. pageChanging lets the general page
    // through in any state, so this switch is not refused.
    if (Notebook->currentIndex() == pgListView)
        Notebook->setCurrentIndex(pgGeneral);
    updateCaption();
    updateState();
    recordChanged();
}

void TfmLeadEdit::NewListClick()
{
    if (!requireBrowse())
        return;
    const QString name = AskMassMailTableName(this);
    // CreateMassMailTable gives 0 for success; with any other result no list is opened and the
    // present one stays.
    if (name.isEmpty() || CreateMassMailTable(m_ctx.dbMM, name, this) != 0)
        return;
    if (!OpenList(name))
        return;
    Notebook->setCurrentIndex(pgGeneral);
    // The first record is begun the same way as with the Add button, so its checks and the notes
    // defaults apply here too.
    ButtonBarBtnClick(btAdd);
}

void TfmLeadEdit::OpenListClick()
{
    if (!requireBrowse())
        return;
    const QString name = SelectMassMailTable(m_ctx.dbMM, QStringLiteral(" Open"), this);
    if (!name.isEmpty())
        OpenList(name);
}

void TfmLeadEdit::CloseListClick()
{
    if (requireBrowse())
        CloseList();
}

void TfmLeadEdit::DeleteListClick()
{
    if (!requireBrowse())
        return;
    // The list chosen need not be the open one; if it is another, the open list stays as it is.
    const QString name = SelectMassMailTable(m_ctx.dbMM, QStringLiteral(" Delete"), this);
    if (name.isEmpty())
        return;
    // A list is dropped only when nothing here still reads it.
    if (listOpen() && listName().compare(name, Qt::CaseInsensitive) == 0)
        CloseList();
    DropMassMailTable(m_ctx.dbMM, name, this);
}

// ---------------------------------------------------------------------------------------------
// Records

void TfmLeadEdit::ButtonBarBtnClick(int tag)
{
    // Help is answered before the check for a list, so it works with none open.
    if (tag == btHelp) {
        m_ctx.ShowHelpContents(this);
        return;
    }
    if (!requireList())
        return;
    // One handler serves the moves, the insert and the delete, so the cases need no error handling
    // of their own.
    try {
        switch (tag) {
        case btAdd:
            if (!requireBrowse())
                return;
            Notebook->setCurrentIndex(pgGeneral);
            DBlist.insert();
            // Applied after insert(), so the defaults meet the new record's notes and not those of
            // the record just left.
            ApplyWPDefaults(Notes->WPRichText, Notes->UserIni, Notes->Section);
            eLastName->setFocus();
            break;
        case btDelete:
            if (!requireBrowse() || DBlist.isEmpty())
                return;
            if (ui::askYesNo(QStringLiteral("Delete Selected, Are You Sure?"), this, QString(), ui::MsgButton::No))
                DBlist.remove();
            break;
        case btFirst:
            if (requireBrowse())
                DBlist.first();
            break;
        case btNext:
            if (requireBrowse())
                DBlist.next();
            break;
        case btPrior:
            if (requireBrowse())
                DBlist.prior();
            break;
        case btLast:
            if (requireBrowse())
                DBlist.last();
            break;
        case btFind:
            FindClick();
            break;
        case btClient:
            ClientClick();
            break;
        case btSave:
            SaveClick();
            break;
        case btCancel:
            CancelClick();
            break;
        default:
            break;
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// True means nothing is left to save: no list, no edit, or a post that went through. False means
// the record is still unsaved and the user has been shown the reason or is back at the entry at
// fault.
bool TfmLeadEdit::SaveClick()
{
    if (!listOpen() || !DBlist.isEditing())
        return true;
    // A date still being typed is part of what is saved, or the reason nothing is.
    if (!ui::commitDataControls(this, &DBlist))
        return false;
    try {
        DBlist.post();
        return true;
    } catch (const db::Error &e) {
        showError(QStringLiteral("ERROR: POST - ") + e.message());
    }
    return false;
}

void TfmLeadEdit::CancelClick()
{
    if (!listOpen() || !DBlist.isEditing())
        return;
    try {
        DBlist.cancel();
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// While a new record is being typed, the greeting takes over the first name each time that field
// is left, replacing what it held. In a stored record that is being edited the greeting is left
// alone.
void TfmLeadEdit::firstNameExited()
{
    if (!listOpen() || DBlist.state() != db::DataSet::State::Insert)
        return;
    try {
        DBlist.field(MassMailList::Greeting).setString(DBlist.field(MassMailList::FirstName).asString());
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmLeadEdit::TagBtnClick()
{
    if (!requireList())
        return;
    TfmLookupEditFromBtn dlg(m_ctx, this);
    dlg.setTag(9);
    if (dlg.exec() != QDialog::Accepted || dlg.SelectedItem().isEmpty())
        return;
    try {
        // A field can be changed only during an edit or insert, so one is begun if needed: an
        // insert in an empty list, otherwise an edit of the current record. It starts after the
        // dialog was accepted, so a cancelled choice leaves no open edit. Nothing is posted here;
        // Save or Cancel ends it.
        if (!DBlist.isEditing()) {
            if (DBlist.isEmpty())
                DBlist.insert();
            else
                DBlist.edit();
        }
        AppendTagToField(DBlist.field(MassMailList::Tag), dlg.SelectedItem(), this);
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmLeadEdit::FindClick()
{
    if (!requireList() || !requireBrowse())
        return;
    const SortOrderInfo &order = sortInfo(m_sort);
    try {
        if (!order.findPrompt) {
            TfmFindLastName dlg(this);
            // The values follow the fields of the current index: last, first and middle for the
            // name, a number for the record ID, one text for company or zip code. Find therefore
            // searches by the sort order in use.
            if (dlg.exec() == QDialog::Accepted)
                DBlist.findNearest({dlg.LastName(), dlg.FirstName(), dlg.MI()});
            return;
        }
        QString text;
        if (!ui::inputQuery(QStringLiteral("Find"), QString::fromLatin1(order.findPrompt), text, this) || text.isEmpty())
            return;
        if (m_sort == soRecordID) {
            bool ok = false;
            // The record ID is compared as a number. " 120 " is trimmed and becomes 120, while
            // "12a" leaves ok false and is reported instead of searched for.
            const int id = text.trimmed().toInt(&ok);
            if (!ok) {
                showError(QStringLiteral("'%1' is not a valid record ID").arg(text));
                return;
            }
            DBlist.findNearest({id});
        } else {
            DBlist.findNearest({text});
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// The marks, the button's text and the grid's columns change even with no list open, and OpenList
// later takes the index from m_sort. Only the change of index needs an open list.
void TfmLeadEdit::SortByClick(int order)
{
    m_sort = qBound(int(soRecordID), order, int(soZipCode));
    for (int i = soRecordID; i <= soZipCode; ++i) {
        SortMenuItems[i]->setChecked(i == m_sort);
        SortPopupItems[i]->setChecked(i == m_sort);
    }
    SortSBtn->setText(QString::fromLatin1(sortInfo(m_sort).caption));
    arrangeGridColumns();
    if (!listOpen())
        return;
    try {
        DBlist.setIndexName(QString::fromLatin1(sortInfo(m_sort).indexName));
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmLeadEdit::SearchValueChanged(const QString &text)
{
    // Each keystroke moves the cursor. During an edit that would leave the row and so store it
    // half typed, hence the early return.
    if (!listOpen() || DBlist.isEditing() || text.isEmpty())
        return;
    try {
        if (m_sort == soRecordID) {
            bool ok = false;
            const int id = text.trimmed().toInt(&ok);
            if (!ok) {
                // A record number has no letters.
                SearchValue->clear();
                return;
            }
            DBlist.findNearest({id});
        } else {
            DBlist.findNearest({text});
        }
    } catch (const db::Error &) {
        // Cleared without a message, because an error box at a keystroke would interrupt the
        // typing. FindClick, which runs once on a finished entry, does report its errors.
        SearchValue->clear();
    }
}

void TfmLeadEdit::ApplyFilterClick()
{
    if (!requireList() || !requireBrowse())
        return;
    QVariantMap params;
    // params is filled by this call and goes to setFilter together with the expression, so the two
    // must come from the same call.
    const QString expression = ListTagFilterExpression(IncludeTags->text(), ExcludeTags->text(), params);
    try {
        DBlist.setFilter(expression, params, {.caseInsensitive = true, .noPartialCompare = true});
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // The filter may put another record in place or leave none, so the age is worked out again.
    recordChanged();
}

// ---------------------------------------------------------------------------------------------
// Clients

void TfmLeadEdit::ClientClick()
{
    if (!requireList() || !requireBrowse() || DBlist.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Create New Client?"), this))
        return;
    try {
        int id = 0;
        {
            // The inner block ends before the message, so the normal cursor is back and the copier
            // is gone while the box waits for the user.
            ui::WaitCursor hourglass;
            ListClientCopy copy(m_ctx.dbPELK);
            id = copy.copy(DBlist);
        }
        ui::showInformation(QStringLiteral("New Client Added: CLIENTID = %1").arg(id), this);
    } catch (const std::exception &e) {
        showError(failureText(e));
    }
}

void TfmLeadEdit::CopyAllClick()
{
    if (!requireList() || !requireBrowse() || DBlist.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("\"Copy To New Clients\" Selected.\rAre You Sure?"), this))
        return;
    TfmProgress progress(this);
    progress.setWindowTitle(QStringLiteral("Copy As New Clients"));
    progress.start(QStringLiteral("Copy In Progress"));
    int copied = 0;
    int failed = 0;
    bool cancelled = false;
    // The copy walks the same cursor the window shows. The bookmark brings the user back to the
    // record they were on, and the disabled controls do not follow every step of the walk.
    const db::Bookmark current = DBlist.bookmark();
    DBlist.disableControls();
    try {
        ListClientCopy copy(m_ctx.dbPELK);
        const qint64 total = DBlist.recordCount();
        qint64 done = 0;
        for (DBlist.first(); !DBlist.eof(); DBlist.next()) {
            // Looked at before each record, so a copy already begun is finished first.
            if (progress.CancelRequested()) {
                cancelled = true;
                break;
            }
            // A record that fails is reported and counted, and the walk goes on; an error of the
            // list itself, as in next(), lands in the outer handler and ends it. With 10 records
            // of which 2 fail, the summary says 8 added and 2 not copied, and the progress still
            // reaches 10 of 10.
            try {
                copy.copy(DBlist);
                ++copied;
            } catch (const db::Error &e) {
                ++failed;
                showError(e.message());
            }
            progress.setProgress(++done, total);
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // The cursor goes back before the controls are enabled, so they take up only the final record.
    DBlist.gotoBookmark(current);
    DBlist.enableControls();
    progress.close();
    // The run ends with what it did, so that its end is plain to see.
    QString summary = QStringLiteral("%1 New Clients Added").arg(copied);
    if (failed > 0)
        summary += QStringLiteral("\r%1 Records Could Not Be Copied").arg(failed);
    if (cancelled)
        summary += QStringLiteral("\rThe Copy Was Cancelled");
    ui::showInformation(summary, this);
}

// ---------------------------------------------------------------------------------------------
// Printing

void TfmLeadEdit::PrintClick(int kind)
{
    if (!requireList() || !requireBrowse())
        return;
    TfmLeadReports dlg(m_ctx, this);
    // kind is the item's place in the Print menu, as numbered in buildMenus.
    dlg.Tag = kind;
    dlg.ListName = listName();
    // The list's own columns: what the editor computes (the age) is no column to sort by.
    for (const LeadField &f : LeadEditFields())
        if (f.stored)
            dlg.FieldList << QString::fromLatin1(f.name);
    // Looked for at every opening of the dialog, unlike the fax merge file, which is checked once
    // for the window.
    dlg.CustomerMode = QFileInfo::exists(QDir(m_ctx.ProgramFolder()).filePath(QStringLiteral("qelt.txt")));
    dlg.exec();
}

// ---------------------------------------------------------------------------------------------
// Import and export

void TfmLeadEdit::ImportUtilityClick()
{
    TfmSchemaMain dlg(m_ctx, this);
    // No list has to be open for this, so neither guard is asked; Tag tells the dialog to work on
    // the fields of a list.
    dlg.Tag = TfmSchemaMain::ListFields;
    dlg.exec();
}

void TfmLeadEdit::ImportClick()
{
    if (!requireList() || !requireBrowse())
        return;
    {
        TfmMMImport dlg(m_ctx, this);
        // The file is asked for before the dialog is shown, and without one the import ends here.
        if (!dlg.SelectImportFile())
            return;
        dlg.Tag = TfmMMImport::ListTarget;
        dlg.TableName = listName();
        dlg.exec();
    }
    try {
        // The import is given the table by name and does not go through DBlist, so the records are
        // read again. This happens whatever way the dialog ended.
        DBlist.refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmLeadEdit::ExportClick()
{
    if (!requireList() || !requireBrowse())
        return;
    TfmMassMailExport w(m_ctx, this);
    w.WriteFile = true;
    w.IncludeFieldNames = ui::askYesNo(QStringLiteral("Include Field Names In First Record?"), this);
    w.TableName = listName();
    w.Tag = TfmMassMailExport::ListSource;
    // The export is given the table by name, so it has to be told of the filter. It is switched on
    // by the filter set on DBlist: tags typed without Apply Filter do not turn it on.
    w.TagFilter.on = !DBlist.filter().isEmpty();
    w.TagFilter.include = IncludeTags->text();
    w.TagFilter.exclude = ExcludeTags->text();
    // Shown without waiting, so that ExportTable can run while the window is visible. It lives on
    // the stack and goes when this method ends.
    w.show();
    w.ExportTable();
    w.close();
}

// ---------------------------------------------------------------------------------------------
// Telephones and web pages

void TfmLeadEdit::dial(const QString &field)
{
    // requireBrowse is not asked: the call only reads, so a number can be dialled in the middle of
    // an edit, as the record then holds it. An empty number opens no dialer.
    if (!requireList() || DBlist.isEmpty())
        return;
    const QString phone = DBlist.field(field).asString();
    if (phone.isEmpty())
        return;
    TDialerForm dialer(m_ctx, this);
    dialer.EditNumber->setText(BuildDialString(phone, m_ctx.UserIni.get()));
    dialer.exec();
}

void TfmLeadEdit::DialHomeClick()
{
    dial(MassMailList::PhoneHome);
}

void TfmLeadEdit::DialOfficeClick()
{
    dial(MassMailList::PhoneOffice);
}

void TfmLeadEdit::openUrl(const QUrl &url)
{
    // An address that could not be built properly is reported here, so the map and lookup commands
    // pass on their result unchecked.
    if (!url.isValid())
        ui::showWarning(QString::fromLatin1(InvalidWebServiceText), this);
    else if (OpenUrl)
        OpenUrl(url);
}

namespace {

// The values follow the order of StreetAddress's members: street, city, state, zip code. The
// second address line and the +4 are left out.
StreetAddress recordAddress(db::DataSet &list)
{
    return {list.field(MassMailList::Address1).asString(), list.field(MassMailList::City).asString(),
            list.field(MassMailList::State).asString(), list.field(MassMailList::ZipCode).asString()};
}

} // namespace

void TfmLeadEdit::RouteMapClick()
{
    if (!requireList() || DBlist.isEmpty())
        return;
    // The start of the route comes from another database than the list, so reading it has its own
    // handler, and without it no map is opened. The area map needs only the record's address.
    StreetAddress agent;
    try {
        agent = agencyAddress(m_ctx.dbSYS);
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    openUrl(RouteMapUrl(webServiceHosts(m_ctx.UserIni.get()).mapServer, agent, recordAddress(DBlist)));
}

void TfmLeadEdit::AreaMapClick()
{
    if (!requireList() || DBlist.isEmpty())
        return;
    openUrl(AreaMapUrl(webServiceHosts(m_ctx.UserIni.get()).mapServer, recordAddress(DBlist)));
}

void TfmLeadEdit::ReversePhoneClick()
{
    if (!requireList() || DBlist.isEmpty())
        return;
    TfmClientPhoneList dlg(this);
    dlg.addPhone(QStringLiteral("Home"), DBlist.field(MassMailList::PhoneHome).asString());
    dlg.addPhone(QStringLiteral("Office"), DBlist.field(MassMailList::PhoneOffice).asString());
    dlg.addPhone(QStringLiteral("Fax"), DBlist.field(MassMailList::PhoneFax).asString());
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString number = dlg.PhoneNumber();
    // A record may lack some of its numbers, so the one chosen can be blank; it is refused before
    // an address is built from it.
    if (number.trimmed().isEmpty()) {
        ui::showWarning(QStringLiteral("Invalid Telephone Number"), this);
        return;
    }
    openUrl(ReversePhoneUrl(webServiceHosts(m_ctx.UserIni.get()).phoneLookupServer, number));
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TfmLeadEdit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window gets this event each time it is shown again. A second restore would undo a sort
    // order chosen since and reopen the stored list over the current one.
    if (m_shown)
        return;
    m_shown = true;
    // The placement is the frame's when the window sits in the main window's area.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // Done at the first showing and not in the constructor, because only then does the window sit
    // in its frame. The result may be null, and restoreSettings then falls back on defaults.
    m_storage = ui::attachPlacement(frame, QString::fromLatin1(StorageSection));
    if (m_storage) {
        m_storage->activate();
        Notes->restoreView(m_storage);
        ui::attachControlScaling(this, m_storage, {PanelGeneral}, ui::ScalingScope::AllPanels,
                                 ui::ScalingMessages::boxes());
    }
    restoreSettings();
    eLastName->setFocus();
}

void TfmLeadEdit::restoreSettings()
{
    const int order = m_storage ? m_storage->readInteger(QStringLiteral("SortOrder"), soName) : soName;
    // The order is set before the list is opened, since OpenList takes its index from m_sort. A
    // stored number outside the range becomes the name order; the limit inside SortByClick alone
    // would turn 9 into Zip Code.
    SortByClick(order >= soRecordID && order <= soZipCode ? order : soName);
    const QString name = m_storage ? m_storage->readString(QStringLiteral("ListName")) : QString();
    if (name.isEmpty())
        return;
    // The list open when the window last closed, if it is still there.
    bool ok = false;
    // An error here is kept quiet because ok stays false, which leads to the same warning as a
    // list that no longer exists.
    try {
        ok = m_ctx.dbMM.isOpen() && m_ctx.dbMM.tableNames().contains(name, Qt::CaseInsensitive);
    } catch (const db::Error &) {
    }
    // m_storage cannot be null at this point, since a name that is not empty came from it. The
    // name is emptied so that the missing list is not looked for again.
    if (!ok || !OpenList(name)) {
        ui::showWarning(QStringLiteral("Unable To Open Previous File"), this);
        m_storage->writeString(QStringLiteral("ListName"), QString());
    }
}

void TfmLeadEdit::closeEvent(QCloseEvent *event)
{
    // The refusal comes before anything is stored, stopped or unbound, so the window stays fully
    // usable.
    if (listOpen() && DBlist.isEditing()) {
        ui::showWarning(QStringLiteral("Save or Cancel Changes First"), this);
        event->ignore();
        return;
    }
    if (m_storage) {
        // Stored before the list is closed below, so the name is that of the list in use.
        m_storage->writeString(QStringLiteral("ListName"), listName());
        m_storage->writeInteger(QStringLiteral("SortOrder"), m_sort);
        Notes->saveView(m_storage);
    }
    MMNotesSBTimer->stop();
    // The controls are released before the table closes, so they no longer follow it when it does.
    // The destructor repeats these steps, which then find nothing left to release.
    for (ui::FieldLink *link : findChildren<ui::FieldLink *>())
        link->bind(nullptr, QString());
    Notes->bind(nullptr, QString());
    DBlist.close();
    event->accept();
    QWidget::closeEvent(event);
}
