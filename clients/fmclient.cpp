/*
 * Builds the client screen: tabs over the CLIENT table, a tool panel, a products panel and a
 * button bar, with the commands behind them. DBclient's current row and edit state are what the
 * rest follows: its signals lead to clientRowChanged, which reloads what depends on the row, and
 * to updateEditState, which decides what is enabled. The post rules hang on the table events, so
 * SaveClient only prepares the row and posts it. The constructor's order matters: menus come
 * before the tool buttons that trigger them, and the controls before the table signals that touch
 * them. Commands that move the cursor first refuse while a row is being edited.
 */
#include "clients/fmclient.h"

#include <exception>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/containergrid.h"
#include "clients/fmclientlist.h"
#include "clients/fmclientpurge.h"
#include "clients/fmclientsoundex.h"
#include "clients/fmfindlastname.h"
#include "clients/laserappexport.h"
#include "clients/linearclient.h"
#include "clients/personkeys.h"
#include "clients/personnotes.h"
#include "clients/personrules.h"
#include "clients/windowsupport.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/ui/windowmnemonics.h"
#include "shell/core/fmlookupeditfrombtn.h"
#include "shell/core/lenttimers.h"
#include "shell/core/utils.h"
#include "shell/core/zipcodefill.h"

// Set by the constructor and cleared by the destructor, there only if it still points to the
// window being destroyed.
TfmClient *fmClient = nullptr;
// Hook that opens the product screens. While it is empty updateEditState hides the products
// command and its tool button, and ProductsClick returns at once.
std::function<void(int clientId, int dependentId)> TfmClient::ShowProducts;

namespace {

// An entry's position must equal its tag, because clientSortOrder, SortByClick and FindClick index
// this array by tag. A null findPrompt marks the order that FindClick searches through the name
// dialog instead of a single text prompt. The columns are tag, menu caption, popup caption, index
// name and find prompt.
const ClientSortOrder SortOrders[ClientSortOrderCount] = {
    {0, "&1 Client ID", "Client ID", "idxPrimaryKey", "Enter Client ID"},
    {1, "&2 Customer Number", "Customer Number", "ByCustomerNo", "Enter Customer Number"},
    {2, "&3 Name", "Name", "ByName", nullptr},
    {3, "&4 Company", "Company", "ByCompany", "Enter Company Name"},
    {4, "&5 Preferred Telephone", "Preferred Telephone", "ByPreferredPhone", "Enter Telephone Number"},
    {5, "&6 Search Name", "Search Name", "BySearchName", "Enter Search Name"},
};

// The tool panel stacks its buttons from the top, each a fifteenth of its height, in a fixed
// order of places; "Show Products" sits at the foot.
class ToolButtonPanel : public QWidget
{
public:
    // Must stay equal to the number of places in the enum below, as the button height is the panel
    // height divided by it.
    static constexpr int Places = 15;
    // The values are vertical positions counted from 0 at the top, so reordering the enumerators
    // moves the buttons. The order of the put calls has no effect on where a button lands.
    enum Place {
        plProducts,
        plFind,
        plSoundex,
        plViewActivity,
        plDial,
        plClientSummary,
        plQuickWrite,
        plLabels,
        plEnvelopes,
        plSendEmail,
        plMaps,
        plGroupReports,
        plTagUpdate,
        plSortBy,
        plShowProducts,
    };

    explicit ToolButtonPanel(QWidget *parent) : QWidget(parent) {}
    // Takes the button over as a child of the panel, which then owns it. The layout is redone at
    // once, so buttons may be added in whatever order suits the caller.
    void put(QToolButton *button, int place)
    {
        button->setParent(this);
        m_buttons.append({button, place});
        layoutButtons();
    }

protected:
    void resizeEvent(QResizeEvent *) override { layoutButtons(); }

private:
    void layoutButtons()
    {
        // Integer division: a panel 607 pixels high gives 40 to a button, so plShowProducts starts
        // at 14 * 40 = 560 and the last 7 pixels stay empty.
        const int h = height() / Places;
        for (const auto &[button, place] : std::as_const(m_buttons))
            button->setGeometry(0, place * h, width(), h);
    }
    // Holds plain pointers for positioning; ownership lies with the panel through setParent in
    // put.
    QList<std::pair<QToolButton *, int>> m_buttons;
};

// Formats the absolute value and sets the sign in front by hand, so that a negative amount reads
// with the minus before the dollar sign and not after it.
QString currencyText(const db::Field &f)
{
    const db::Currency c = f.asCurrency();
    return (c < db::Currency() ? QStringLiteral("-$") : QStringLiteral("$")) + c.abs().format(2);
}

} // namespace

// Clamps the tag instead of failing: -1 gives the Client ID order and 9 gives Search Name, the
// last one.
const ClientSortOrder &clientSortOrder(int tag)
{
    return SortOrders[qBound(0, tag, ClientSortOrderCount - 1)];
}

// ---------------------------------------------------------------------------------------------
// Creation

TfmClient::TfmClient(AppContext &ctx, QWidget *parent)
    : QWidget(parent),
      DBclient(ctx.dbPELK, QStringLiteral("CLIENT")),
      DBdepend(ctx.dbPELK, QStringLiteral("DEPEND")),
      DBclientid(ctx.dbPELK, QStringLiteral("CLIENTID")),
      DBlclient(ctx.dbPELK, QStringLiteral("LCLIENT")),
      DBcnote(ctx.dbPELK, QStringLiteral("CNOTE")),
      DBcimage(ctx.dbPELK, QStringLiteral("CIMAGE")),
      DBzip(ctx.dbPELK, QStringLiteral("ZIPCODE")),
      DBtags(ctx.dbPELK, QStringLiteral("TAGS")),
      DBcomagent(ctx.dbPELK, QStringLiteral("COMAGENT")),
      QueryDepend(ctx.dbPELK),
      QueryActivity(ctx.dbPELK),
      ProductQuery(ctx.dbPELK),
      m_ctx(ctx)
{
    fmClient = this;
    // Held as a replaceable function, so the way a link is opened can be changed without touching
    // the commands that use it.
    OpenUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    // Read once, when the window is built. An empty value keeps the Laser App export disabled in
    // updateEditState.
    LaserAppProgram = LaserAppProgramSetting(ctx.UserIni.get());
    setObjectName(QStringLiteral("fmClient"));
    setWindowTitle(QString::fromLatin1(Caption));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // Needs the outer layout to exist already, since the menu bar is handed to it, and must run
    // before buildToolPanel, whose buttons are connected to the actions made here.
    buildMenus();

    // The tabs and the tool panel above, the products panel of the current person below.
    ProductsSplitter = new QSplitter(Qt::Vertical, this);
    ProductsSplitter->setObjectName(QStringLiteral("ProductsSplitter"));
    auto *upper = new QWidget(ProductsSplitter);
    auto *middle = new QHBoxLayout(upper);
    middle->setContentsMargins(0, 0, 0, 0);
    Notebook = new QTabWidget(upper);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    buildGeneralPanel();
    buildMorePanel();
    // The notes, dependents, activity history and document containers of the client.
    NotesTab = new TPersonNotes(ctx, DBcnote, DBclient, TPersonNotes::clientScreen(), Notebook);
    // The two note hooks are tested here, while the window is being built. One that is set later
    // does not reach this window's Notes tab.
    if (SelectQuickWriteDocument)
        NotesTab->SelectDocument = [this] { return SelectQuickWriteDocument(m_ctx, this); };
    if (SendNoteAsEmail)
        NotesTab->SendAsEmail = [this](const QString &noteText) {
            // The address is read when the note is sent, not when the hook is installed, so it is
            // that of the client then current.
            SendNoteAsEmail(m_ctx, this, DBclient.field(CLIENT::Email).asString(), noteText);
        };
    Notebook->addTab(NotesTab, QStringLiteral("&3 Notes"));
    buildDependentsTab();
    buildHistoryTab();
    auto *containers = new QWidget(Notebook);
    auto *containersLayout = new QVBoxLayout(containers);
    Containers = new TContainerGrid(ctx.dbPELK, containers);
    containersLayout->addWidget(Containers);
    Notebook->addTab(containers, QStringLiteral("&6 Image Containers"));
    // The borrowed timer drives the Notes tab through tick(). closeEvent stops it before the
    // tables are closed.
    ClientNotesSBTimer = BorrowTimer(this, LentTimer::ClientNotesSB, [this] { NotesTab->tick(); });
    middle->addWidget(Notebook, 1);
    buildToolPanel();
    buildActivityCommands();
    middle->addWidget(ToolPanel);
    buildProductsPanel();
    // Extra height is shared three to one between the tabs and the products panel, so a window
    // made 400 pixels taller gives about 300 to the tabs.
    ProductsSplitter->setStretchFactor(0, 3);
    ProductsSplitter->setStretchFactor(1, 1);
    outer->addWidget(ProductsSplitter, 1);

    buildButtonBar();

    // The bar's Alt+letters ("&Add", "&Help") before the main menu's ("&Agent", "&Help").
    ui::giveMnemonicsPriority(this);
    // Comes after the panels and the button bar, because the handlers connected here end in
    // updateEditState, which uses those buttons without testing for null. It comes before
    // openTables so that the signals sent while opening are handled too.
    installTableEvents();
    bindControls();
    openTables();
    // Connected only now: adding the first tab already makes a QTabWidget emit currentChanged, and
    // notebookChanged would then run over controls that do not exist yet.
    connect(Notebook, &QTabWidget::currentChanged, this, &TfmClient::notebookChanged);
    Notebook->setCurrentIndex(pgGeneral);
    // This call and the next are made outright because setCurrentIndex emits nothing when the page
    // is already the current one, and the first state must be shown even if opening the tables
    // failed.
    updateEditState();
    clientRowChanged();
}

// Member tables are destroyed after this body but before the QWidget base deletes the child
// controls. A link still bound at that point would hold a pointer to a table that no longer
// exists, so they are unbound here.
TfmClient::~TfmClient()
{
    // The controls let go of the tables before the tables go.
    for (ui::FieldLink *link : findChildren<ui::FieldLink *>())
        link->bind(nullptr, QString());
    // A window built later has already put itself into fmClient; the test keeps this one from
    // wiping out that pointer.
    if (fmClient == this)
        fmClient = nullptr;
}

// Creates the actions with their shortcuts and the two sort menus. Whether an action is enabled is
// not settled here but in updateEditState, which the constructor calls once everything is built.
void TfmClient::buildMenus()
{
    MenuBar = new QMenuBar(this);
    static_cast<QVBoxLayout *>(layout())->setMenuBar(MenuBar);
    ClientsMenu = MenuBar->addMenu(QStringLiteral("Clients &Menu"));

    // Adds a menu item whose shortcut works within this window. Items without a shortcut are added
    // to the menu directly.
    auto addCommand = [this](QMenu *menu, const QString &text, const QKeySequence &shortcut) {
        QAction *a = menu->addAction(text);
        a->setShortcut(shortcut);
        // The shortcuts belong to this window, not to the whole main window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A widget shortcut is matched against the widgets its action was added to. Without this
        // line the menu would be the only one, and the key would do nothing while the menu is
        // closed and the focus is in a field.
        addAction(a);
        return a;
    };
    // In the order of the menu.
    ProductControlCenter1 = addCommand(ClientsMenu, QStringLiteral("&Product Control Center..."),
                                       QKeySequence(QStringLiteral("Ctrl+P")));
    connect(ProductControlCenter1, &QAction::triggered, this, &TfmClient::ProductsClick);
    SendMail1 = addCommand(ClientsMenu, QStringLiteral("Send Mail..."), QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    // Visibility is settled once, by whether the hook is set while the menu is built;
    // updateEditState later changes only the enabling.
    SendMail1->setVisible(bool(SendMailSavedAsNotes));
    connect(SendMail1, &QAction::triggered, this, &TfmClient::SendMailClick);
    Find1 = addCommand(ClientsMenu, QStringLiteral("&Find..."), QKeySequence(QStringLiteral("Ctrl+F")));
    connect(Find1, &QAction::triggered, this, &TfmClient::FindClick);
    MoveToDependent1 = ClientsMenu->addAction(QStringLiteral("&Move to Dependent/Employee"));
    connect(MoveToDependent1, &QAction::triggered, this, &TfmClient::MoveToDependentClick);
    PhoneticSearch1 = addCommand(ClientsMenu, QStringLiteral("Phonetic &Search..."), QKeySequence(QStringLiteral("Ctrl+S")));
    connect(PhoneticSearch1, &QAction::triggered, this, &TfmClient::PhoneticSearchClick);
    DialPreferredPhone1 = addCommand(ClientsMenu, QStringLiteral("&Dial Preferred Phone..."), QKeySequence(QStringLiteral("Ctrl+D")));
    connect(DialPreferredPhone1, &QAction::triggered, this, &TfmClient::DialPreferredPhoneClick);
    QuickWrite1 = addCommand(ClientsMenu, QStringLiteral("&Quick Write..."), QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(QuickWrite1, &QAction::triggered, this, &TfmClient::QuickWriteClick);
    ClientSummary1 = addCommand(ClientsMenu, QStringLiteral("&Client Summary..."), QKeySequence(QStringLiteral("Shift+F1")));
    connect(ClientSummary1, &QAction::triggered, this, &TfmClient::ClientSummaryClick);
    GroupReports1 = ClientsMenu->addAction(QStringLiteral("G&roup Reports..."));
    connect(GroupReports1, &QAction::triggered, this, &TfmClient::GroupReportsClick);
    Labels1 = addCommand(ClientsMenu, QStringLiteral("&Labels..."), QKeySequence(QStringLiteral("Shift+F2")));
    connect(Labels1, &QAction::triggered, this, &TfmClient::LabelsClick);
    Envelope1 = addCommand(ClientsMenu, QStringLiteral("&Envelopes..."), QKeySequence(QStringLiteral("Shift+F3")));
    connect(Envelope1, &QAction::triggered, this, &TfmClient::EnvelopesClick);
    TagUpdate1 = ClientsMenu->addAction(QStringLiteral("&Global Update - Tags..."));
    connect(TagUpdate1, &QAction::triggered, this, &TfmClient::TagUpdateClick);

    SortBy1 = ClientsMenu->addMenu(QStringLiteral("Sort &By"));
    // The tool button gets a menu of its own because its items carry other captions, without the
    // numbers: "Name" here against "&3 Name" in the main menu.
    SortByPopup = new QMenu(this);
    // Action groups are exclusive by default. With one group for both menus, ticking the menu item
    // would untick its twin in the popup, so the menus have a group apiece.
    auto *menuGroup = new QActionGroup(this);
    auto *popupGroup = new QActionGroup(this);
    for (const ClientSortOrder &order : SortOrders) {
        QAction *item = SortBy1->addAction(QString::fromLatin1(order.menuCaption));
        QAction *popup = SortByPopup->addAction(QString::fromLatin1(order.popupCaption));
        for (QAction *a : {item, popup}) {
            a->setCheckable(true);
            // Each item names its index in its hint.
            a->setToolTip(QString::fromLatin1(order.indexName));
            a->setStatusTip(QString::fromLatin1(order.indexName));
            // The tag is also kept on the action, but the click handler uses its own captured
            // copy.
            a->setData(order.tag);
            connect(a, &QAction::triggered, this, [this, tag = order.tag] { SortByClick(tag); });
        }
        menuGroup->addAction(item);
        popupGroup->addAction(popup);
        // Both lists are filled in tag order, which SortByClick relies on when it ticks item i for
        // tag i.
        SortMenuItems << item;
        SortPopupItems << popup;
    }
    // Ctrl+Shift+F10 drops the sort orders down where the person works.
    QAction *sortKey = addCommand(ClientsMenu, QString(), QKeySequence(QStringLiteral("Ctrl+Shift+F10")));
    ClientsMenu->removeAction(sortKey);
    connect(sortKey, &QAction::triggered, this, [this] {
        // The key respects the same rule as the menu: while a client or note is being edited
        // SortBy1 is disabled and nothing drops down. In a window of 900 by 600 the menu opens at
        // 300, 200.
        if (SortBy1->isEnabled())
            SortBy1->popup(mapToGlobal(QPoint(width() / 3, height() / 3)));
    });

    SetAsDefaultClient1 = ClientsMenu->addAction(QStringLiteral("Set &As Default Client"));
    ExportToLaserApp1 = ClientsMenu->addAction(QStringLiteral("Exp&ort To Laser App"));
    connect(ExportToLaserApp1, &QAction::triggered, this, &TfmClient::ExportToLaserAppClick);
    ImportUtility1 = addCommand(ClientsMenu, QStringLiteral("Import &Utility..."), QKeySequence(QStringLiteral("Shift+F4")));
    // This hook and those for import and export are called without a test. updateEditState keeps
    // the action disabled while its hook is empty, and a disabled action is not triggered.
    connect(ImportUtility1, &QAction::triggered, this, [this] { OpenImportUtility(m_ctx, *this); });
    Import1 = addCommand(ClientsMenu, QStringLiteral("&Import ..."), QKeySequence(QStringLiteral("Shift+F5")));
    // An import may have added rows, so the client table is read again afterwards and then the
    // open client list. A failed refresh is reported and does not stop the list from being
    // refreshed.
    connect(Import1, &QAction::triggered, this, [this] {
        OpenImport(m_ctx, *this);
        try {
            DBclient.refresh();
        } catch (const db::Error &e) {
            showError(e.message());
        }
        refreshClientList();
    });
    Export1 = ClientsMenu->addAction(QStringLiteral("E&xport..."));
    connect(Export1, &QAction::triggered, this, [this] { OpenExport(m_ctx, *this); });

    connect(SetAsDefaultClient1, &QAction::triggered, this, &TfmClient::SetAsDefaultClientClick);
}

// Most buttons trigger the menu action of the same command, so the command has a single entry and
// a single rule for being enabled. That is why buildMenus has to run first. Mail and maps have no
// action to trigger and are connected to their methods directly.
void TfmClient::buildToolPanel()
{
    auto *panel = new ToolButtonPanel(this);
    ToolPanel = panel;
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    ToolPanel->setFixedWidth(ui::FormPanel::charsWide(this, 12));
    auto button = [this](const QString &hint) {
        auto *b = new QToolButton(this);
        b->setText(hint);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // A click leaves the focus where it was, so using the panel does not move the person out
        // of the field being typed into.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    ProductsSBtn = button(QStringLiteral("Products"));
    connect(ProductsSBtn, &QToolButton::clicked, ProductControlCenter1, &QAction::trigger);
    panel->put(ProductsSBtn, ToolButtonPanel::plProducts);
    FindSBtn = button(QStringLiteral("Find"));
    connect(FindSBtn, &QToolButton::clicked, Find1, &QAction::trigger);
    panel->put(FindSBtn, ToolButtonPanel::plFind);
    SoundexSBtn = button(QStringLiteral("Sounds-like Search"));
    connect(SoundexSBtn, &QToolButton::clicked, PhoneticSearch1, &QAction::trigger);
    panel->put(SoundexSBtn, ToolButtonPanel::plSoundex);
    QuickWriteSBtn = button(QStringLiteral("Quick Write"));
    connect(QuickWriteSBtn, &QToolButton::clicked, QuickWrite1, &QAction::trigger);
    panel->put(QuickWriteSBtn, ToolButtonPanel::plQuickWrite);
    LabelsSBtn = button(QStringLiteral("Labels"));
    connect(LabelsSBtn, &QToolButton::clicked, Labels1, &QAction::trigger);
    panel->put(LabelsSBtn, ToolButtonPanel::plLabels);
    EnvelopesSBtn = button(QStringLiteral("Envelopes"));
    connect(EnvelopesSBtn, &QToolButton::clicked, Envelope1, &QAction::trigger);
    panel->put(EnvelopesSBtn, ToolButtonPanel::plEnvelopes);
    // A click writes with the desktop's mail program; the drop-down offers the program's own mail
    // too, when it is part of the program.
    SendEmailSBtn = button(QStringLiteral("Send Email"));
    auto *mailMenu = new QMenu(SendEmailSBtn);
    // Tested once, while the panel is built. Without the hook the drop-down holds just the default
    // mail client.
    if (SendMailSavedAsNotes) {
        UseQuorvinMail1 = mailMenu->addAction(QStringLiteral("Use &Quorvin Mail"));
        connect(UseQuorvinMail1, &QAction::triggered, this, &TfmClient::SendMailClick);
    }
    UseDefaultMail1 = mailMenu->addAction(QStringLiteral("Use &Default Mail Client"));
    connect(UseDefaultMail1, &QAction::triggered, this, &TfmClient::SendDefaultMailClick);
    SendEmailSBtn->setMenu(mailMenu);
    // The face of the button and its arrow act separately here: the face sends through clicked,
    // the arrow opens the menu. The Maps and Sort By buttons use InstantPopup instead, where a
    // click anywhere opens the menu and there is no action of the button's own.
    SendEmailSBtn->setPopupMode(QToolButton::MenuButtonPopup);
    connect(SendEmailSBtn, &QToolButton::clicked, this, &TfmClient::SendDefaultMailClick);
    panel->put(SendEmailSBtn, ToolButtonPanel::plSendEmail);
    MapsSBtn = button(QStringLiteral("Maps"));
    auto *mapMenu = new QMenu(MapsSBtn);
    RouteMap1 = mapMenu->addAction(QStringLiteral("&Route Map (Agent Setup to Client)"), this, &TfmClient::RouteMapClick);
    AreaMap1 = mapMenu->addAction(QStringLiteral("&Area Map (location of client)"), this, &TfmClient::AreaMapClick);
    ReverseLookup1 = mapMenu->addAction(QStringLiteral("&Reverse Lookup By Telephone Number"), this,
                                        &TfmClient::ReverseLookupClick);
    MapsSBtn->setMenu(mapMenu);
    MapsSBtn->setPopupMode(QToolButton::InstantPopup);
    panel->put(MapsSBtn, ToolButtonPanel::plMaps);
    ClientSummarySBtn = button(QStringLiteral("Client Summary"));
    connect(ClientSummarySBtn, &QToolButton::clicked, ClientSummary1, &QAction::trigger);
    panel->put(ClientSummarySBtn, ToolButtonPanel::plClientSummary);
    GroupReportsSBtn = button(QStringLiteral("Group Reports"));
    connect(GroupReportsSBtn, &QToolButton::clicked, GroupReports1, &QAction::trigger);
    panel->put(GroupReportsSBtn, ToolButtonPanel::plGroupReports);
    TagUpdateSBtn = button(QStringLiteral("Tag Query/Update"));
    connect(TagUpdateSBtn, &QToolButton::clicked, TagUpdate1, &QAction::trigger);
    panel->put(TagUpdateSBtn, ToolButtonPanel::plTagUpdate);
    SortBySBtn = button(QStringLiteral("Sort By"));
    // The same popup whose ticks SortByClick maintains, so the button shows the current order
    // without further work.
    SortBySBtn->setMenu(SortByPopup);
    SortBySBtn->setPopupMode(QToolButton::InstantPopup);
    panel->put(SortBySBtn, ToolButtonPanel::plSortBy);
    ViewActivitySBtn = button(QStringLiteral("View Activity"));
    panel->put(ViewActivitySBtn, ToolButtonPanel::plViewActivity);
    DialSBtn = button(QStringLiteral("Dial Preferred Phone"));
    connect(DialSBtn, &QToolButton::clicked, DialPreferredPhone1, &QAction::trigger);
    panel->put(DialSBtn, ToolButtonPanel::plDial);
    ShowProductsSBtn = button(QStringLiteral("Show Products"));
    // A checkable button has already changed its state when clicked is emitted, so
    // ShowProductsClick runs with the new state in place.
    ShowProductsSBtn->setCheckable(true);
    connect(ShowProductsSBtn, &QToolButton::clicked, this, &TfmClient::ShowProductsClick);
    panel->put(ShowProductsSBtn, ToolButtonPanel::plShowProducts);
}

// Lays out the main tab in two columns of a form panel bound to DBclient. Edits name their column
// when they are created; the combo boxes are only placed here and get their choices and column in
// bindControls.
void TfmClient::buildGeneralPanel()
{
    auto *p = new ui::FormPanel(&DBclient);
    PanelGeneral = p;
    PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
    Notebook->addTab(PanelGeneral, QStringLiteral("&1 General"));
    auto lookupButton = [p](const QString &hint) {
        auto *b = new QToolButton(p);
        b->setText(QStringLiteral("..."));
        b->setToolTip(hint);
        return b;
    };

    // The row number goes up in the call that fills the last cell of a row. ID is put at row 0,
    // column 0, Customer No. at row 0, column 1 with row++, and Last Name then starts at row 1. A
    // cell inserted without minding this lands on top of another.
    int row = 0;
    IDLabel = p->newLabel(QStringLiteral("ID"));
    // A label has no double-click signal, so eventFilter watches for it and goes to the default
    // client.
    IDLabel->installEventFilter(this);
    IDLabel->setToolTip(QStringLiteral("Double-click: go to the default client"));
    eClientID = p->newEdit({{}, CLIENT::ClientID, 10});
    // The number is not typed: SaveClient writes it into the field when a new client is stored.
    eClientID->link()->setReadOnly(true);
    eClientID->setFocusPolicy(Qt::NoFocus);
    eClientID->setToolTip(QStringLiteral("Automatically incremented client identifier (cannot be changed)"));
    p->put(row, 0, IDLabel, {eClientID});
    eCustomerNo = p->addEdit(row++, 1, {QStringLiteral("Customer No."), CLIENT::CustomerNo, 12});

    // The name is typed last name first, as lists sort it; Tab goes on to the first name.
    eLastName = p->addEdit(row, 0, {QStringLiteral("Last Name"), CLIENT::LastName});
    eFirstName = p->newEdit({{}, CLIENT::FirstName});
    eMI = p->newEdit({{}, CLIENT::MI, 2, QStringLiteral(">A;_")});
    p->put(row++, 1, QStringLiteral("First Name"), {eFirstName, p->newLabel(QStringLiteral("MI")), eMI});

    eTitle = p->addEdit(row, 0, {QStringLiteral("Title"), CLIENT::Title, 11});
    eGreeting = p->addEdit(row++, 1, {QStringLiteral("Greeting"), CLIENT::Greeting});

    eCompany = p->newEdit({{}, CLIENT::Company});
    CompanyBtn = lookupButton(QStringLiteral("Company Names"));
    CompanyBtn->hide();
    // Spans both columns, so there is no second cell and the row number goes up right here.
    p->put(row++, 0, QStringLiteral("Company"), {eCompany, CompanyBtn}, ui::FormCell::spanning(2));
    chkEnableGroup = p->bound(new ui::DBCheckBox(QStringLiteral(" Group"), p), CLIENT::EnableGroup);
    chkReportCompany = p->bound(new ui::DBCheckBox(QStringLiteral(" Report Company"), p), CLIENT::ReportCompany);
    p->put(row, 0, QString(), {chkEnableGroup});
    p->put(row++, 1, QString(), {chkReportCompany});

    eAddress1 = p->addEdit(row++, 0, {QStringLiteral("Address"), CLIENT::Address1}, ui::FormCell::spanning(2));
    eAddress2 = p->addEdit(row++, 0, {{}, CLIENT::Address2}, ui::FormCell::spanning(2));
    eCity = p->newEdit({{}, CLIENT::City});
    eState = p->newEdit({{}, CLIENT::State, 3, StateMask});
    p->put(row, 0, QStringLiteral("City"), {eCity, p->newLabel(QStringLiteral("State")), eState});
    eZipCode = p->newEdit({{}, CLIENT::ZipCode, 6, ZipMask});
    ePlusFour = p->newEdit({{}, CLIENT::PlusFour, 5, PlusFourMask});
    p->put(row++, 1, QStringLiteral("Zip Code"), {eZipCode, p->newLabel(QStringLiteral("-")), ePlusFour},
           ui::FormCell::packed());
    eCounty = p->addEdit(row++, 0, {QStringLiteral("County"), CLIENT::County});

    cbPreferredPhoneName = new ui::DBComboBox(p);
    ePreferredPhone = p->newEdit({{}, CLIENT::PreferredPhone, 13, TelephoneMask});
    // It is the copy of the telephone that its name chooses.
    ePreferredPhone->link()->setReadOnly(true);
    ePreferredPhone->setFocusPolicy(Qt::NoFocus);
    // Starts empty. ShowOfficeExtension fills it with "ext." or with the chosen telephone's name,
    // and shows or hides the edit beside it.
    PhoneExtLabel = p->newLabel(QString());
    eOfficeExt = p->newEdit({{}, CLIENT::OfficeExt, 7});
    eOfficeExt->setCharCase(ui::CharCase::Upper);
    p->put(row++, 0, QStringLiteral("Preferred Phone"), {cbPreferredPhoneName, ePreferredPhone, PhoneExtLabel, eOfficeExt},
           ui::FormCell::spanning(2, false));

    eEmail = p->addEdit(row++, 0, {QStringLiteral("E-Mail"), CLIENT::Email}, ui::FormCell::spanning(2));

    eDOB = p->newDateEdit(CLIENT::DOB);
    // Not bound to a column. calculateAge works the text out from the date of birth whenever the
    // row or that date changes.
    AgeLabel = p->newLabel(QStringLiteral("0"));
    AgeLabel->setMinimumWidth(ui::FormPanel::charsWide(AgeLabel, 4));
    p->put(row, 0, QStringLiteral("Date of Birth"), {eDOB, p->newLabel(QStringLiteral("Age")), AgeLabel});
    cbSex = new ui::DBComboBox(p);
    p->put(row++, 1, QStringLiteral("Sex"), {cbSex}, ui::FormCell::aligned(Qt::AlignLeft));

    eSSN = p->addEdit(row, 0, {QStringLiteral("SSN"), CLIENT::SSN, 12, QStringLiteral("999-99-9999;_")});
    cbStatus = new ui::DBComboBox(p);
    p->put(row++, 1, QStringLiteral("Status"), {cbStatus}, ui::FormCell::aligned(Qt::AlignLeft));

    cbAgentName = new ui::DBLookupComboBox(p);
    AgentBtn = lookupButton(QStringLiteral("Commission Agent Names"));
    p->put(row, 0, QStringLiteral("Agent"), {cbAgentName, AgentBtn});
    eTag = p->newEdit({{}, CLIENT::Tag});
    eTag->setCharCase(ui::CharCase::Upper);
    TagBtn = lookupButton(QStringLiteral("Tags"));
    p->put(row++, 1, QStringLiteral("Tag"), {eTag, TagBtn});
    p->finish(row);

    // The number tells lookupButtonClick, and through it the dialog and ApplyLookupEntry, which
    // list is meant: 9 for tags, 1 for company names, 3 for commission agents. They are not the
    // tags of the button bar.
    connect(TagBtn, &QToolButton::clicked, this, [this] { lookupButtonClick(9); });
    connect(CompanyBtn, &QToolButton::clicked, this, [this] { lookupButtonClick(1); });
    connect(AgentBtn, &QToolButton::clicked, this, [this] { lookupButtonClick(3); });
}

// Lays out the second tab. The telephones and the alternate address run down side by side with
// separate row counters, and the paired fields below continue from the longer of the two.
void TfmClient::buildMorePanel()
{
    auto *p = new ui::FormPanel(&DBclient);
    PanelMore = p;
    PanelMore->setObjectName(QStringLiteral("PanelMore"));
    Notebook->addTab(PanelMore, QStringLiteral("&2 More"));

    // Telephones on the left, the alternate address on the right.
    QList<ui::DBEdit *> phones;
    // The edits come back in phones in the order of this list. The assignments below pick them by
    // position, so a telephone added or moved here has to be matched there.
    int row = p->addColumn(0, 0,
                           {{QStringLiteral("Home"), CLIENT::Home, 13, TelephoneMask},
                            {QStringLiteral("Office"), CLIENT::Office, 13, TelephoneMask},
                            {QStringLiteral("Fax"), CLIENT::Fax, 13, TelephoneMask},
                            {QStringLiteral("Cellular"), CLIENT::Cellular, 13, TelephoneMask},
                            {QStringLiteral("Pager"), CLIENT::Pager, 13, TelephoneMask},
                            {QStringLiteral("Extra 1"), CLIENT::Extra1, 13, TelephoneMask},
                            {QStringLiteral("Extra 2"), CLIENT::Extra2, 13, TelephoneMask}},
                           &phones);
    eHome = phones[0];
    eOffice = phones[1];
    eFax = phones[2];
    eCellular = phones[3];
    ePager = phones[4];
    eExtra1 = phones[5];
    eExtra2 = phones[6];

    // Counts the rows of the right-hand column by itself, since the two columns differ in length.
    int right = 0;
    eAaddress1 = p->addEdit(right++, 1, {QStringLiteral("Alternate Address"), CLIENT::Aaddress1});
    eAaddress2 = p->addEdit(right++, 1, {{}, CLIENT::Aaddress2});
    eAcity = p->addEdit(right++, 1, {QStringLiteral("City"), CLIENT::Acity});
    eAstate = p->newEdit({{}, CLIENT::Astate, 3, StateMask});
    eAzipCode = p->newEdit({{}, CLIENT::AzipCode, 6, ZipMask});
    eAplusFour = p->newEdit({{}, CLIENT::AplusFour, 5, PlusFourMask});
    p->put(right++, 1, QStringLiteral("State"),
           {eAstate, p->newLabel(QStringLiteral("Zip Code")), eAzipCode, p->newLabel(QStringLiteral("-")), eAplusFour},
           ui::FormCell::packed());
    chkPrintAltAddress =
        p->bound(new ui::DBCheckBox(QStringLiteral(" Print Alternate Address"), p), CLIENT::PrintAltAddress);
    p->put(right++, 1, QString(), {chkPrintAltAddress});
    eTimeAtAddr = p->addEdit(right++, 1, {QStringLiteral("Time At Address"), CLIENT::TimeAtAddr, 11});

    // The alternate address takes six rows. Taking the larger count puts the fields below both
    // columns, and the extra 1 leaves an empty row as a gap.
    row = std::max(row, right) + 1;
    // Personal and working life.
    eHeight = p->addEdit(row, 0, {QStringLiteral("Height"), CLIENT::Height, 7, QStringLiteral("9'99\";_")});
    eWeight = p->addEdit(row++, 1, {QStringLiteral("Weight"), CLIENT::Weight, 9});
    // Limits typing to whole numbers from 0 to 999. The unit is added by the display format alone,
    // so 150 is stored and "150 lbs." is shown.
    eWeight->setValidator(new QIntValidator(0, 999, eWeight));
    eWeight->setDisplayFormat([](const db::Field &f) { return QStringLiteral("%1 lbs.").arg(f.asInteger()); });
    cbSmoker = new ui::DBComboBox(p);
    p->put(row, 0, QStringLiteral("Smoker"), {cbSmoker}, ui::FormCell::aligned(Qt::AlignLeft));
    eBirthState = p->addEdit(row++, 1, {QStringLiteral("Birth State"), CLIENT::BirthState, 3, StateMask});
    eAnniversary = p->addDate(row, 0, QStringLiteral("Anniversary"), CLIENT::Anniversary);
    eDriversLic = p->addEdit(row++, 1, {QStringLiteral("Driver's License"), CLIENT::DriversLic, 16});
    eOccupation = p->addEdit(row, 0, {QStringLiteral("Occupation"), CLIENT::Occupation});
    eAssistant = p->addEdit(row++, 1, {QStringLiteral("Assistant"), CLIENT::Assistant});
    eEmployDate = p->addDate(row, 0, QStringLiteral("Employment Date"), CLIENT::EmployDate);
    eTermDate = p->addDate(row++, 1, QStringLiteral("Termination Date"), CLIENT::TermDate);
    eGrossIncome = p->addEdit(row, 0, {QStringLiteral("Gross Income"), CLIENT::GrossIncome, 16});
    // Accepts an optional minus and dollar sign, up to 15 digits or commas, and up to four
    // decimals: "-$1,250.50" passes, "12.34567" does not. Nothing in the pattern is required, so
    // the field can be emptied.
    eGrossIncome->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(-?\$?[0-9,]{0,15}(\.[0-9]{0,4})?)")), eGrossIncome));
    eGrossIncome->setDisplayFormat(currencyText);
    cbBestCallTime = new ui::DBComboBox(p);
    // The listed times are suggestions; other text may be typed as well.
    cbBestCallTime->setEditable(true);
    p->put(row++, 1, QStringLiteral("Best Time To Call"), {cbBestCallTime}, ui::FormCell::aligned(Qt::AlignLeft));
    eAgentNo = p->addEdit(row, 0, {QStringLiteral("Agent No."), CLIENT::AgentNo, 16});
    eTaxId = p->addEdit(row++, 1, {QStringLiteral("Tax ID"), CLIENT::TaxId, 10});
    eSocialCode = p->addEdit(row, 0, {QStringLiteral("Social Code"), CLIENT::SocialCode, 4});
    chkIsVykAcct = p->bound(new ui::DBCheckBox(QStringLiteral(" Fund Data Accounts"), p), CLIENT::IsVykAcct);
    chkIsVykAcct->link()->setReadOnly(true);
    p->put(row++, 1, QString(), {chkIsVykAcct});
    // The caption and the column differ in name: what is shown as the initial contact date is the
    // LastChanged column, and it cannot be typed into here.
    eLastChanged = p->addDate(row, 0, QStringLiteral("Initial Contact Date"), CLIENT::LastChanged);
    eLastChanged->link()->setReadOnly(true);
    eLastChanged->setFocusPolicy(Qt::NoFocus);
    eSearchName = p->addEdit(row++, 1, {QStringLiteral("Search Name"), CLIENT::SearchName});
    eSearchName->link()->setReadOnly(true);
    eSearchName->setFocusPolicy(Qt::NoFocus);
    p->finish(row);
}

// Builds the row of buttons from a table of captions and tags. A click goes to ButtonBarBtnClick
// with the tag, so adding a command means an entry here and a case there.
void TfmClient::buildButtonBar()
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    // The order is that of the bar from left to right, and the named pointers below are taken by
    // position from it.
    const std::pair<const char *, int> buttons[] = {
        {"&Add", btAdd},       {"&Delete", btDelete}, {"&Next", btNext}, {"&Prior", btPrior},
        {"&Top", btTop},       {"&Bottom", btBottom}, {"&List", btList}, {"&Save", btSave},
        {"&Cancel", btCancel}, {"&Help", btHelp},     {"&Close", btClose},
    };
    for (const auto &[caption, tag] : buttons) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setProperty("Tag", tag);
        b->setAutoDefault(false);
        // The bar's buttons share its width equally.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        bar->addWidget(b, 1);
        BarButtons << b;
        // The tag is captured as a copy of its own because a structured binding cannot be named
        // directly in a lambda's capture list in C++17.
        connect(b, &QPushButton::clicked, this, [this, tag = tag] { ButtonBarBtnClick(tag); });
    }
    // These positions have to follow the table above. An entry inserted in the middle would shift
    // the later names onto the wrong buttons, and updateEditState would then enable the wrong
    // commands.
    AddBtn = BarButtons[0];
    DeleteBtn = BarButtons[1];
    NextBtn = BarButtons[2];
    PriorBtn = BarButtons[3];
    TopBtn = BarButtons[4];
    BottomBtn = BarButtons[5];
    ListBtn = BarButtons[6];
    SaveBtn = BarButtons[7];
    CancelBtn = BarButtons[8];
    HelpBtn = BarButtons[9];
    CloseBtn = BarButtons[10];
    static_cast<QVBoxLayout *>(layout())->addLayout(bar);
}

// Gives the combo boxes their choices and then binds them to DBclient. The tables are still closed
// at this point; values appear once openTables has run.
void TfmClient::bindControls()
{
    QStringList phoneNames;
    for (const char *name : TelephoneColumns)
        phoneNames << QString::fromLatin1(name);
    // The choices are the names in TelephoneColumns, and the chosen name is what
    // PreferredPhoneName stores. ShowOfficeExtension compares that stored text with "Office".
    cbPreferredPhoneName->setItems(phoneNames);
    cbPreferredPhoneName->link()->bind(&DBclient, CLIENT::PreferredPhoneName);
    cbSex->setItems({QStringLiteral("M"), QStringLiteral("F")});
    cbSex->link()->bind(&DBclient, CLIENT::Sex);
    // The first list is shown and the second is stored: choosing "Active" writes "A". The two must
    // stay the same length and in the same order.
    cbStatus->setItems({QStringLiteral("Active"), QStringLiteral("Inactive")}, {QStringLiteral("A"), QStringLiteral("I")});
    cbStatus->link()->bind(&DBclient, CLIENT::Status);
    cbSmoker->setItems({QStringLiteral("Non-Smoker"), QStringLiteral("Smoker"), QStringLiteral("Unknown")},
                       {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    // The smoker choice is kept in the StateCode column, as "0", "1" or "2", whatever the column's
    // name suggests. The states themselves are in State, Astate and BirthState.
    cbSmoker->link()->bind(&DBclient, CLIENT::StateCode);
    cbBestCallTime->setItems(BestCallTimes());
    cbBestCallTime->link()->bind(&DBclient, CLIENT::BestCallTime);
    // DBcomagent is not open yet, so this only describes the lookup. openTables loads the list at
    // its end.
    cbAgentName->setLookup(&DBcomagent, COMAGENT::Name, {COMAGENT::Name, COMAGENT::AgentNo},
                           QStringLiteral("<unassigned>"));
    cbAgentName->link()->bind(&DBclient, CLIENT::AgentName);

    connect(cbPreferredPhoneName, &ui::DBComboBox::edited, this, &TfmClient::preferredPhoneNameChosen);
    connect(chkEnableGroup, &ui::DBCheckBox::edited, this, &TfmClient::groupTicked);
    // The signal's argument is not needed; firstNameExited decides by the state of the table.
    connect(eFirstName, &ui::DBEdit::exited, this, [this](bool) { firstNameExited(); });

    // The two zip codes are attached separately with their own pair of columns, so the alternate
    // one works on the alternate city and state and leaves the main address alone.
    AttachZipCodeFill(eZipCode, m_ctx.dbPELK, DBclient, CLIENT::City, CLIENT::State);
    AttachZipCodeFill(eAzipCode, m_ctx.dbPELK, DBclient, CLIENT::Acity, CLIENT::Astate);
}

// Connects the rules to the tables and the screen to the tables' signals. A post runs beforePost,
// the store itself and then afterPost; LinearUpdateMode carries from the first to the last whether
// a row was new.
void TfmClient::installTableEvents()
{
    // These hang on the tables, not on the buttons: the client import appends and posts through
    // DBclient, and the dependent editor through DBdepend, and the same rules must hold for them.
    DBclient.onNewRecord = [](db::DataSet &ds) { SetNewClientDefaults(ds); };
    DBclient.beforePost = [this](db::DataSet &ds) {
        ApplyClientPostRules(ds);
        // Has to be read before the post. Afterwards the table is no longer in Insert state, and
        // afterPost could not tell a new client from a changed one.
        LinearUpdateMode = ds.state() == db::DataSet::State::Insert ? lcInsert : lcUpdate;
    };
    DBclient.afterPost = [this](db::DataSet &ds) {
        // Runs only once the row is stored, so a refused post leaves the mirror row and the client
        // list as they were.
        UpdateLinearClient(ds, LinearUpdateMode);
        refreshClientList();
    };

    // A new dependent takes its defaults from the client now current in DBclient. The question is
    // passed in as a function, so SetNewDependentDefaults decides whether and when to ask it.
    DBdepend.onNewRecord = [this](db::DataSet &ds) {
        SetNewDependentDefaults(DBclient, ds,
                                [this] { return ui::askYesNo(QStringLiteral("Copy address information?"), this); });
    };
    DBdepend.beforePost = [this](db::DataSet &ds) {
        ApplyDependentPostRules(ds);
        // The same member serves clients and dependents. That works because a post sets it just
        // before its own afterPost reads it; a post of the other table started in between would
        // overwrite it.
        LinearUpdateMode = ds.state() == db::DataSet::State::Insert ? lcInsert : lcUpdate;
    };
    DBdepend.afterPost = [this](db::DataSet &ds) {
        UpdateLinearClient(ds, LinearUpdateMode);
        refreshClientList();
    };

    connect(&DBclient, &db::DataSet::stateChanged, this, &TfmClient::updateEditState);
    // The notes table counts as well, because a note being written locks the client commands just
    // as an edit of the client does.
    connect(&DBcnote, &db::DataSet::stateChanged, this, &TfmClient::updateEditState);
    connect(&DBclient, &db::DataSet::scrolled, this, &TfmClient::clientRowChanged);
    // Two fields have something on screen that is worked out from them: the age from DOB, and the
    // extension from PreferredPhoneName. Other fields need nothing here.
    connect(&DBclient, &db::DataSet::fieldChanged, this, [this](int index) {
        if (index == DBclient.fieldIndex(CLIENT::DOB))
            calculateAge();
        else if (index == DBclient.fieldIndex(CLIENT::PreferredPhoneName))
            ShowOfficeExtension();
    });
}

// Opens the tables, masters before their details. One try covers the whole run, so the first
// failure is shown and what comes after it stays closed; that is why the commands test
// clientOpen() before they use a table.
void TfmClient::openTables()
{
    try {
        DBclientid.open();
        DBclient.open();
        DBdepend.setIndexName(QStringLiteral("idxPrimaryKey"));
        // Limits DEPEND to the rows of the current client, so later searches in it need only the
        // dependent's number.
        DBdepend.setMaster(&DBclient, {QStringLiteral("ClientID")});
        DBdepend.open();
        DBlclient.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBlclient.open();
        DBcnote.setIndexName(QStringLiteral("idxPrimaryKey"));
        // Linked by both numbers. A client's own row has DependentID 0, so these are the notes of
        // the client and not those of a dependent.
        DBcnote.setMaster(&DBclient, {QStringLiteral("ClientID"), QStringLiteral("DependentID")});
        DBcnote.open();
        NotesTab->bindNotes();
        DBcimage.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcimage.setMaster(&DBclient, {QStringLiteral("ClientID"), QStringLiteral("DependentID")});
        DBcimage.open();
        Containers->setOwner(&DBclient, schema::ImageKind::Client);
        // ZIPCODE is used here for looking up only, and the mode is set before the table is
        // opened.
        DBzip.setReadOnly(true);
        DBzip.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBzip.open();
        DBtags.open();
        DBcomagent.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcomagent.open();
        // Called with DBclient already open, since SortByClick only ticks the menus while the
        // table is closed. The stored order is not known yet; showEvent applies it once the
        // storage exists.
        SortByClick(SortByName);
        DBclient.first();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // Fills the agent list after DBcomagent has been opened; bindControls set the lookup up while
    // it was still closed.
    cbAgentName->reloadList();
}

// ---------------------------------------------------------------------------------------------
// Showing, activation, closing

void TfmClient::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What follows is meant for the first showing. Hiding and showing the window again must not
    // attach the storage twice or jump back to the default client.
    if (m_shown)
        return;
    m_shown = true;
    // The placement is the frame's when the window sits in the main window's area.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    // Until this line m_storage is null, which is why storedSortTag and closeEvent test it: a
    // window closed without having been shown has no storage.
    m_storage = ui::attachPlacement(frame, QString::fromLatin1(StorageSection));
    m_storage->activate();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame))
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Only the change from inactive to active counts. Maximizing a window that is active
            // already also reports a state change, but the flag is set both before and after it,
            // and nothing is read again.
            if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                formActivate();
        });
    ui::attachControlScaling(this, m_storage, {PanelGeneral, PanelMore}, ui::ScalingScope::AllPanels,
                             ui::ScalingMessages::boxes());
    NotesTab->Notes->restoreView(m_storage);
    // The grids' looks are kept with the window's placement; the history's two orders sit on its
    // grid's menu beside the looks.
    ui::attachGridLooks(DependGrid, m_storage, false);
    ui::GridLooks *historyLooks = ui::attachGridLooks(ActivityGrid, m_storage);
    historyLooks->menu()->addSeparator();
    historyLooks->menu()->addActions({SortDescending1, SortAscending1});
    if (clientOpen()) {
        // openTables has sorted by name already, so the table is put into another order only when
        // the stored one differs. Going to the first row then starts the list at its new top.
        const int stored = storedSortTag();
        if (stored != m_sortTag) {
            try {
                SortByClick(stored);
                DBclient.first();
            } catch (const db::Error &e) {
                showError(e.message());
            }
        }
    }
    // Comes last because it goes to the default client, and the first() above would move off that
    // row again.
    formShow();
}

// An unusable value falls back to the name order instead of being clamped: a stored 9 gives Name
// here, while SortByClick would turn it into Search Name. The same default holds while there is no
// storage.
int TfmClient::storedSortTag() const
{
    const int tag = m_storage ? m_storage->readInteger(QStringLiteral("SortOrder"), SortByName) : SortByName;
    return tag >= 0 && tag < ClientSortOrderCount ? tag : SortByName;
}

void TfmClient::formShow()
{
    ProductPanelKind = 1;
    if (Notebook->currentIndex() == pgGeneral)
        eLastName->setFocus();
    ShowOfficeExtension();
    if (!clientOpen())
        return;
    try {
        // With no client on file there is nothing to show, so the screen opens in a new one.
        // Cancelling that entry closes the window again, in cancelClient.
        if (DBclient.isEmpty()) {
            startNewClient();
            return;
        }
        // Without a stored setting client 1 is tried. Zero or a negative number means no default,
        // and the screen stays on the first row of the sort order.
        const int defaultId = m_ctx.UserIni->readInteger(QStringLiteral("Defaults"), QStringLiteral("DefaultID"), 1);
        if (defaultId > 0)
            LocateClient(defaultId);
    } catch (const db::Error &e) {
        showError(e.message());
    }
    UpdateCaption(Notebook->currentIndex());
}

void TfmClient::formActivate()
{
    // Other users' changes become visible; a row being typed into is never touched.
    try {
        // Tables that are closed or in edit are skipped one by one, so a client being typed into
        // does not keep the document containers from being refreshed.
        for (db::Table *t : {&DBclient, &DBcimage})
            if (t->isActive() && !t->isEditing())
                t->refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// Both checks that can refuse come first, so a refused close has changed nothing. After them the
// order is timer, settings, controls, queries, tables and the exported file.
void TfmClient::closeEvent(QCloseEvent *event)
{
    if (DBclient.isActive() && DBclient.isEditing()) {
        ui::showWarning(QStringLiteral("Save or Cancel Changes First"), this);
        event->ignore();
        return;
    }
    // The answer is false when the note could not be settled; the window then stays open with the
    // note still there.
    if (!NotesTab->OfferToSave()) {
        event->ignore();
        return;
    }
    // A tick after this point would reach the Notes tab while its tables are being closed.
    ClientNotesSBTimer->stop();
    if (m_storage)
        NotesTab->Notes->saveView(m_storage);
    storeProductColumns();
    if (m_storage)
        m_storage->writeInteger(QStringLiteral("SortOrder"), m_sortTag);
    // The controls are released before the tables close, so they do not follow the tables through
    // closing.
    for (ui::FieldLink *link : findChildren<ui::FieldLink *>())
        link->bind(nullptr, QString());
    for (db::Query *q : {&QueryDepend, &QueryActivity, &ProductQuery})
        q->close();
    // The tables linked to a client (containers, notes, dependents) are closed before DBclient,
    // their master.
    for (db::Table *t : {&DBcimage, &DBcnote, &DBdepend, &DBclient, &DBclientid, &DBlclient, &DBzip, &DBtags, &DBcomagent})
        t->close();
    // The last client exported to the forms program holds personal data: it does not outlive
    // the screen.
    QFile::remove(ExportFilePath());
    event->accept();
    QWidget::closeEvent(event);
}

// Gives the place of the exported file in the private directory, or in the program folder when
// that setting is blank. A relative setting is resolved against the program folder. The removal at
// closing depends on this giving the same path that was written.
QString TfmClient::ExportFilePath() const
{
    const QString stored = m_ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Private"));
    const QString folder = stored.trimmed().isEmpty() ? m_ctx.ProgramFolder()
                                                      : os::toLocalPath(stored, m_ctx.ProgramFolder());
    return os::joinPath(folder, QString::fromLatin1(LaserAppFileName));
}

// Handles events of several child widgets in one place. Returning true ends the event here; what
// is not dealt with goes on to the base class.
bool TfmClient::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == IDLabel && event->type() == QEvent::MouseButtonDblClick) {
        GoToDefaultClient();
        return true;
    }
    // Has no return, because the grid must still handle its own resize; the columns are only
    // fitted in addition.
    if (watched == DependGrid && event->type() == QEvent::Resize)
        sizeDependentColumns();
    if (watched == DependSearch && event->type() == QEvent::KeyPress) {
        // Alt+Down empties the search.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            DependSearch->clear();
            return true;
        }
    }
    if (watched == ProductGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // The key is swallowed after the message, so it does not reach the grid.
        ui::showInformation(QStringLiteral("No Delete Allowed Here"), this);
        return true;
    }
    // Tested for null because the filter is already installed on the ID label while the history
    // view has yet to be built. A scrolling view receives its mouse events on the viewport, so
    // that is the widget to compare with.
    if (ActivityNotesView && watched == ActivityNotesView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        HistoryNotesClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// State shown

void TfmClient::showError(const QString &text)
{
    ui::showError(text, this);
}

QString TfmClient::ClientNameText()
{
    // An insert into an empty table has a row in its buffer although the table counts as empty, so
    // editing is asked about first. The result is empty text when there is no one to name.
    if (!DBclient.isActive() || (!DBclient.isEditing() && DBclient.isEmpty()))
        return QString();
    return PersonNameText(DBclient);
}

QString TfmClient::DependentNameText()
{
    if (!DBdepend.isActive() || (!DBdepend.isEditing() && DBdepend.isEmpty()))
        return QString();
    return PersonNameText(DBdepend);
}

// Builds the title from the page shown. General has the bare caption, More adds the client's name,
// and the remaining pages add the name and the preferred telephone, since those are not on screen
// there.
void TfmClient::UpdateCaption(int page)
{
    // The image page leaves the title as the page before it set it.
    if (page == pgImages)
        return;
    QString caption = QString::fromLatin1(Caption).left(18);
    if (page != pgGeneral && clientOpen() && (DBclient.isEditing() || !DBclient.isEmpty())) {
        const QString name = FormatDisplayName({DBclient.field(CLIENT::LastName).asString(),
                                                DBclient.field(CLIENT::FirstName).asString(),
                                                DBclient.field(CLIENT::MI).asString(),
                                                DBclient.field(CLIENT::Company).asString()});
        caption += QStringLiteral(" - ") + name;
        const QString phone = DBclient.field(CLIENT::PreferredPhone).asString();
        // An empty number is left out, so the title does not end in a bare dash.
        if (page != pgMore && !phone.isEmpty())
            caption += QStringLiteral(" - ") + phone;
    }
    setWindowTitle(caption);
}

// Shows the extension edit only when the preferred telephone is the one named "Office". For "Home"
// the label reads "Home" in blue and the edit is hidden; without a row the label is empty.
void TfmClient::ShowOfficeExtension()
{
    const QString name =
        eOfficeExt->link()->hasRow() ? DBclient.field(CLIENT::PreferredPhoneName).asString() : QString();
    if (name == QLatin1String("Office")) {
        PhoneExtLabel->setText(QStringLiteral("ext."));
        PhoneExtLabel->setStyleSheet(QStringLiteral("color: black"));
        eOfficeExt->show();
    } else {
        PhoneExtLabel->setText(name);
        PhoneExtLabel->setStyleSheet(QStringLiteral("color: blue"));
        eOfficeExt->hide();
    }
}

// Without a row or a date of birth the age is worked out as 0 years. It also refreshes the
// extension, which clientRowChanged counts on, as it calls nothing else for that label.
void TfmClient::calculateAge()
{
    double years = 0;
    if (eDOB->link()->hasRow()) {
        const db::Field dob = DBclient.field(CLIENT::DOB);
        if (!dob.isNull())
            years = YearsBetween(dob.asDate(), os::today());
    }
    AgeLabel->setText(AgeText(years));
    ShowOfficeExtension();
}

// Brings the screen into line with the client now current. It runs when the table scrolls, and
// also after the group box is ticked, after a purge and at the end of construction.
void TfmClient::clientRowChanged()
{
    // Asks for a row before reading the field, because this also runs when the table is closed or
    // empty.
    const bool group = chkEnableGroup->link()->hasRow() && DBclient.field(CLIENT::EnableGroup).asBoolean();
    Notebook->setTabText(pgDependents, group ? QStringLiteral("&4 Employees") : QStringLiteral("&4 Dependents"));
    calculateAge();
    // What hangs off the client follows it.
    if (DBclient.isActive() && !DBclient.isEditing()) {
        // Only the list on the visible tab is read again; notebookChanged reads the other one when
        // its tab is opened. While the client is being edited nothing is reloaded.
        if (Notebook->currentIndex() == pgDependents)
            RefreshDependentList();
        else if (Notebook->currentIndex() == pgActivity)
            RefreshActivityHistory();
        RefreshProducts();
    }
}

// The one place that works out what is enabled, from four facts: the table is open, something is
// being edited, a row exists, and which page is shown. It sets the states anew at every call, so
// it can be called whenever one of these may have changed.
void TfmClient::updateEditState()
{
    const bool active = clientOpen();
    const bool clientEditing = active && DBclient.isEditing();
    // A note being written holds the client where it is, as an edit of the client does.
    const bool noteEditing = NotesTab && NotesTab->isEditing();
    const bool editing = clientEditing || noteEditing;
    const bool inserting = active && DBclient.state() == db::DataSet::State::Insert;
    const int page = Notebook->currentIndex();
    // Stays false while a client or a note is being edited, so a command that depends on hasRow is
    // switched off during edits without a test of its own. It also stays false if the table cannot
    // be read; that error is not shown here.
    bool hasRow = false;
    if (active && !editing) {
        try {
            hasRow = !DBclient.isEmpty();
        } catch (const db::Error &) {
        }
    }
    // Add and Delete act on the General tab only; Save on the record's own two tabs.
    AddBtn->setEnabled(active && !editing && page == pgGeneral);
    DeleteBtn->setEnabled(hasRow && page == pgGeneral);
    for (QPushButton *b : {NextBtn, PriorBtn, TopBtn, BottomBtn})
        b->setEnabled(hasRow);
    // Off while the client list is open; the list's OnClosed resets ListOpen and calls this method
    // again.
    ListBtn->setEnabled(active && !editing && !ListOpen);
    HelpBtn->setEnabled(!editing);
    CloseBtn->setEnabled(!editing);
    // Save and Cancel belong to the client's own edit. A note being written locks the other
    // buttons but does not light these two.
    SaveBtn->setEnabled(clientEditing && (page == pgGeneral || page == pgMore));
    CancelBtn->setEnabled(clientEditing);

    for (QAction *a : {Find1, SetAsDefaultClient1})
        a->setEnabled(active && !editing);
    SortBy1->setEnabled(active && !editing);
    SortBySBtn->setEnabled(active && !editing);
    // The tool buttons copy the state of their menu actions, so a changed rule needs to be written
    // only once.
    FindSBtn->setEnabled(Find1->isEnabled());
    PhoneticSearch1->setEnabled(active && !editing);
    SoundexSBtn->setEnabled(PhoneticSearch1->isEnabled());
    ProductControlCenter1->setVisible(bool(ShowProducts));
    ProductsSBtn->setVisible(bool(ShowProducts));
    ProductControlCenter1->setEnabled(hasRow && bool(ShowProducts));
    ProductsSBtn->setEnabled(ProductControlCenter1->isEnabled());
    ActivityMenu->setEnabled(hasRow);
    ViewActivitySBtn->setEnabled(hasRow);
    DialPreferredPhone1->setEnabled(hasRow);
    DialSBtn->setEnabled(hasRow);
    for (QAction *a : {Labels1, Envelope1})
        a->setEnabled(hasRow && OpenMemberList != nullptr);
    LabelsSBtn->setEnabled(Labels1->isEnabled());
    QuickWrite1->setEnabled(hasRow && OpenQuickWrite != nullptr);
    // The person's mail and web pages.
    SendMail1->setEnabled(hasRow && SendMailSavedAsNotes != nullptr);
    SendEmailSBtn->setEnabled(hasRow);
    MapsSBtn->setEnabled(hasRow);
    // Without their report the two stay enabled, to say so.
    for (QAction *a : {MoveToDependent1, ClientSummary1, GroupReports1})
        a->setEnabled(hasRow);
    TagUpdate1->setEnabled(active && !editing);
    ExportToLaserApp1->setEnabled(hasRow && !LaserAppProgram.isEmpty());
    ClientSummarySBtn->setEnabled(ClientSummary1->isEnabled());
    GroupReportsSBtn->setEnabled(GroupReports1->isEnabled());
    TagUpdateSBtn->setEnabled(TagUpdate1->isEnabled());
    Export1->setEnabled(!editing && OpenExport != nullptr);
    Import1->setEnabled(!editing && OpenImport != nullptr);
    ImportUtility1->setEnabled(OpenImportUtility != nullptr);
    QuickWriteSBtn->setEnabled(QuickWrite1->isEnabled());
    EnvelopesSBtn->setEnabled(Envelope1->isEnabled());

    // A client being made has no notes, dependents, activities or documents yet.
    for (int p = pgNotes; p <= pgImages; ++p)
        Notebook->setTabEnabled(p, !inserting);
    if (NotesTab)
        NotesTab->updateEnabling();
    // The Dependents tab.
    const bool dependents = hasRow && !dependentListEmpty();
    DependAddBtn->setEnabled(hasRow);
    DependEditBtn->setEnabled(dependents);
    DependDeleteBtn->setEnabled(hasRow);
    DependMoveBtn->setEnabled(dependents);
    HistNewBtn->setEnabled(hasRow);
    HistPrintBtn->setEnabled(hasRow);
}

// The signal arrives after the tab has changed, so m_page supplies the page that was left. The new
// page is recorded before anything else, because the way back to the Notes tab runs this method a
// second time.
void TfmClient::notebookChanged(int page)
{
    const int left = m_page;
    m_page = page;
    // A note being written is saved or dropped before the Notes tab is left; one the database
    // refuses keeps the tab open, with the note still in edit.
    if (left == pgNotes && page != pgNotes && NotesTab->isEditing() && !NotesTab->OfferToSave()) {
        // Going back calls this method again from inside. m_page already holds the refused page,
        // so in that call the page left is not pgNotes, the question is not asked again, and the
        // Notes tab is set up in the usual way.
        Notebook->setCurrentIndex(pgNotes);
        return;
    }
    UpdateCaption(page);
    if (page == pgDependents) {
        RefreshDependentList();
        sizeDependentColumns();
    } else if (page == pgActivity) {
        RefreshActivityHistory();
    }
    // After the refresh above, since whether the dependent list is empty decides about its Edit
    // and Move buttons.
    updateEditState();
    RefreshProducts();
    focusForPage(page);
}

// Puts the focus on the first useful control of a page. General gets Customer No.; formShow and
// startNewClient choose the last name instead by setting the focus themselves.
void TfmClient::focusForPage(int page)
{
    if (page == pgGeneral)
        eCustomerNo->setFocus();
    else if (page == pgMore)
        eHome->setFocus();
    else if (page == pgNotes)
        NotesTab->NoteList->setFocus();
    else if (page == pgDependents)
        DependGrid->setFocus();
    else if (page == pgActivity)
        ActivityGrid->setFocus();
    else if (page == pgImages)
        Containers->Grid->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Field behaviour

void TfmClient::preferredPhoneNameChosen()
{
    if (!DBclient.isEditing())
        return;
    try {
        // Copies the number of the chosen telephone into PreferredPhone, which cannot be typed
        // into. SaveClient does it again before posting.
        ApplyPreferredPhone(DBclient);
    } catch (const db::Error &e) {
        showError(e.message());
    }
    ShowOfficeExtension();
}

// Ticking the group box ticks the company report as well; unticking it leaves the report as it is.
void TfmClient::groupTicked(bool checked)
{
    if (checked && DBclient.isEditing()) {
        try {
            DBclient.field(CLIENT::ReportCompany).setBoolean(true);
        } catch (const db::Error &e) {
            showError(e.message());
        }
    }
    // Changes the tab title between Dependents and Employees at once. As the client is in edit,
    // the lists are not reloaded by this.
    clientRowChanged();
}

// Proposes the first name as the greeting, but only for a client being added. The greeting of a
// client already on file is not touched when the cursor passes through the field.
void TfmClient::firstNameExited()
{
    if (DBclient.state() != db::DataSet::State::Insert)
        return;
    try {
        DBclient.field(CLIENT::Greeting).setString(DBclient.field(CLIENT::FirstName).asString());
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmClient::lookupButtonClick(int tag)
{
    if (!clientOpen())
        return;
    TfmLookupEditFromBtn dlg(m_ctx, this);
    dlg.setTag(tag);
    // Accepting the dialog without an item counts as choosing nothing, so it does not put the
    // client into edit.
    const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.SelectedItem().isEmpty();
    const QString entry = dlg.SelectedItem();
    try {
        // Stands before the return below because the agent list may have been changed in the
        // dialog even if nothing was chosen in the end.
        if (dlg.ItemsChanged && tag == 3)
            DBcomagent.refresh();
        if (!chosen)
            return;
        // The row goes into edit only when there is something to write. On an empty table there is
        // no row to edit, so a new client is started to take the entry.
        if (!DBclient.isEditing()) {
            if (DBclient.isEmpty())
                DBclient.insert();
            else
                DBclient.edit();
        }
        ApplyLookupEntry(DBclient, tag, entry, this);
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TfmClient::LocateClient(int clientId)
{
    // Moving off a row being typed into would post it unasked.
    if (!clientOpen() || DBclient.isEditing() || (NotesTab && NotesTab->isEditing()))
        return false;
    // False means either that the move was refused above or that there is no such client; callers
    // cannot tell the two apart. A database error is thrown, so calls are made inside a try.
    return DBclient.locate(CLIENT::ClientID, clientId);
}

// Carries out a button of the bar by its tag. The state of the table is tested again here or in
// the command called, so the rules do not rest on the button being disabled.
void TfmClient::ButtonBarBtnClick(int tag)
{
    switch (tag) {
    case btAdd:
        // New clients are added on the General tab only, where the name fields are.
        if (Notebook->currentIndex() == pgGeneral && !DBclient.isEditing())
            startNewClient();
        break;
    case btDelete:
        deleteClient();
        break;
    case btNext:
        nextClient();
        break;
    case btPrior:
        priorClient();
        break;
    case btTop:
        if (clientOpen() && !DBclient.isEditing())
            DBclient.first();
        break;
    case btBottom:
        if (clientOpen() && !DBclient.isEditing())
            DBclient.last();
        break;
    case btList:
        ListClick();
        break;
    case btSave:
        if (Notebook->currentIndex() == pgGeneral || Notebook->currentIndex() == pgMore)
            SaveClient();
        break;
    case btCancel:
        cancelClient();
        return; // the window may be gone
    case btHelp:
        m_ctx.ShowHelpContents(this);
        break;
    case btClose:
        close();
        // Returns without touching the title, as the window may have been closed.
        return;
    default:
        break;
    }
    UpdateCaption(Notebook->currentIndex());
}

void TfmClient::startNewClient()
{
    if (!clientOpen())
        return;
    try {
        // Switched before the insert, so that notebookChanged does its refreshing on a settled
        // row. The focus is set last for the same reason: notebookChanged puts it on Customer No.
        Notebook->setCurrentIndex(pgGeneral);
        DBclient.insert();
        eLastName->setFocus();
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// Wraps around: Next on the last client in the current sort order goes to the first.
void TfmClient::nextClient()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    if (!DBclient.next())
        DBclient.first();
}

// The counterpart of nextClient: Prior on the first client goes to the last.
void TfmClient::priorClient()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    if (!DBclient.prior())
        DBclient.last();
}

// Stores the client in edit and returns true only if it was posted. In the other cases the error
// is shown, and false tells the caller that what was typed is not stored.
bool TfmClient::SaveClient()
{
    if (!clientOpen() || !DBclient.isEditing())
        return false;
    // A date still being typed is part of what is saved, or the reason nothing is.
    if (!ui::commitDataControls(this, &DBclient))
        return false;
    try {
        // Copied again here because the chosen telephone may have been changed on the More tab
        // after its name was picked.
        ApplyPreferredPhone(DBclient);
        // The number is taken only when the new client is saved, so an entry that is cancelled
        // before that uses none. DependentID 0 marks the row as the client and not a dependent.
        if (DBclient.state() == db::DataSet::State::Insert) {
            DBclient.field(CLIENT::DependentID).setInteger(0);
            // A number once taken is not given back: a save that fails after this line takes a
            // further number the next time.
            ui::WaitCursor hourglass;
            DBclient.field(CLIENT::ClientID).setInteger(GetNextClientID(DBclientid.database()));
        }
        // Posting runs the rules set up in installTableEvents; when it returns, the mirror row and
        // the open client list have been updated too.
        DBclient.post();
        return true;
    } catch (const db::RecordDeletedError &) {
        // The edit is left open on purpose, so the person can still read or copy what was typed
        // before pressing Cancel.
        showError(QStringLiteral("This client was deleted by another user after you began editing it; nothing was "
                                 "saved.\r\rWhat you typed is still on screen. Press Cancel to leave it."));
    } catch (const db::RecordChangedError &) {
        // Done before the message, because the message already describes the result: the typed
        // values lying over the other user's version.
        keepEditsOverCurrentRow();
        showError(QStringLiteral("This client was changed by another user after you began editing it; nothing was "
                                 "saved.\r\rYour changes are still on screen, now over the other user's version of "
                                 "the client. Press Save to store them, or Cancel to keep the other user's version."));
    } catch (const db::Error &e) {
        showError(e.message());
    }
    return false;
}

// If another user changed the city while this one changed the e-mail, the row ends up in edit with
// the new city and the typed e-mail, and only the e-mail counts as this user's change.
void TfmClient::keepEditsOverCurrentRow()
{
    // The row as the other user left it, with this user's changes on top: the next Save is then
    // checked against what the other user wrote, and overwrites only what this user changed.
    QList<std::pair<int, QVariant>> mine;
    // Collected before the cancel below, which discards the edited values and their modified
    // marks.
    for (int i = 0; i < DBclient.fieldCount(); ++i)
        if (DBclient.isFieldModified(i))
            mine.append({i, DBclient.field(i).value()});
    try {
        // Cancel and edit in turn give up the outdated copy of the row and start a fresh edit on
        // the current one.
        DBclient.cancel();
        DBclient.edit();
        for (const auto &[index, value] : std::as_const(mine))
            DBclient.field(index).setValue(value);
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmClient::cancelClient()
{
    if (!clientOpen() || !DBclient.isEditing())
        return;
    try {
        DBclient.cancel();
        // What other users did meanwhile (a client deleted while it was typed into) shows now.
        DBclient.refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    UpdateCaption(Notebook->currentIndex());
    // Happens when the entry cancelled was the first client of an empty file: there is no row to
    // fall back on, so the window closes. ButtonBarBtnClick therefore returns without using the
    // window again.
    if (DBclient.isEmpty())
        close();
}

// Asks twice, with No as the default both times, and the second question names the person. Only
// then does purgeClient run.
void TfmClient::deleteClient()
{
    if (!clientOpen() || DBclient.isEditing() || Notebook->currentIndex() != pgGeneral || DBclient.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected. \r\rAre You Sure?"), this, QString(), ui::MsgButton::No))
        return;
    // Key and name are copied from the row now, so the question and the purge speak of the same
    // person. For a client numbered 1234 the text reads "ID: 1234-0".
    const PersonKey person{DBclient.field(CLIENT::ClientID).asInteger(),
                           DBclient.field(CLIENT::DependentID).asInteger()};
    const QString name = DBclient.field(CLIENT::SearchName).asString();
    if (!ui::askYesNo(QStringLiteral("Delete Selected. \r\rThis will purge all data for ID: %1-%2  Name: %3\r\rAre You Sure?")
                          .arg(person.ClientID)
                          .arg(person.DependentID)
                          .arg(name),
                      this, QString(), ui::MsgButton::No))
        return;
    purgeClient(person);
}

// Ticks the order in both menus, remembers it and, if the table is open, applies it. The
// constructor, the stored setting and the two menus come through here, which keeps ticks,
// m_sortTag and the table's order in step.
void TfmClient::SortByClick(int tag)
{
    tag = qBound(0, tag, ClientSortOrderCount - 1);
    // Set by hand for both menus, since a click ticks only the item clicked and the other menu has
    // a group of its own.
    for (int i = 0; i < ClientSortOrderCount; ++i) {
        SortMenuItems[i]->setChecked(i == tag);
        SortPopupItems[i]->setChecked(i == tag);
    }
    // Remembered even with the table closed. FindClick uses it to choose its prompt and closeEvent
    // stores it.
    m_sortTag = tag;
    if (!DBclient.isActive())
        return;
    if (tag == SortByName && !nameIndexIgnoresCase()) {
        // Names sort as people read them, whatever their letter case. Files made by this program
        // have a name index that does so; an older file's index minds case, and since indexes are
        // never altered, the order is asked for by fields (slower on large files, but right).
        DBclient.sortBy({{QStringLiteral("LastName"), false, true},
                         {QStringLiteral("FirstName"), false, true},
                         {QStringLiteral("MI"), false, true}});
    } else {
        DBclient.setIndexName(QString::fromLatin1(SortOrders[tag].indexName));
    }
}

// True only if the name index exists and has no column that minds case: flags of true, true, false
// give false, and so does an empty list of flags. A missing index also gives false, so SortByClick
// then orders by fields.
bool TfmClient::nameIndexIgnoresCase() const
{
    for (const db::IndexInfo &index : DBclient.indexes()) {
        if (index.name.compare(QLatin1String(SortOrders[SortByName].indexName), Qt::CaseInsensitive) != 0)
            continue;
        return !index.caseInsensitive.isEmpty() && !index.caseInsensitive.contains(false);
    }
    return false;
}

void TfmClient::FindClick()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    // The search follows the current sort order: what is asked for is the leading value of that
    // order, and findNearest goes to the closest row when there is no exact match.
    const ClientSortOrder &order = SortOrders[m_sortTag];
    try {
        if (!order.findPrompt) {
            findByName();
        } else {
            QString text;
            if (!ui::inputQuery(QStringLiteral("Find"), QString::fromLatin1(order.findPrompt), text, this))
                return;
            // An empty answer is treated like Cancel and leaves the current client in place.
            if (text.isEmpty())
                return;
            if (m_sortTag == SortByClientID) {
                bool ok = false;
                // The ID order needs a number as its key. Spaces around it are dropped, so " 12 "
                // finds 12, while "12a" is answered with a message and no move.
                const int id = text.trimmed().toInt(&ok);
                if (!ok) {
                    showError(QStringLiteral("'%1' is not a valid client ID").arg(text));
                    return;
                }
                DBclient.findNearest({id});
            } else {
                DBclient.findNearest({text});
            }
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
    UpdateCaption(Notebook->currentIndex());
}

void TfmClient::ProductsClick()
{
    if (!ShowProducts || !clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    if (!productScreensAllowed())
        return;
    // The second number is 0 because the products asked for are those of the client and not of a
    // dependent.
    ShowProducts(DBclient.field(CLIENT::ClientID).asInteger(), 0);
}

void TfmClient::SetAsDefaultClientClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    // Kept in the user's own settings, where formShow reads it at the first showing and
    // GoToDefaultClient on a double-click of the ID label.
    m_ctx.UserIni->writeInteger(QStringLiteral("Defaults"), QStringLiteral("DefaultID"),
                                  DBclient.field(CLIENT::ClientID).asInteger());
}

void TfmClient::GoToDefaultClient()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    try {
        // With no default stored, client 1 is looked for. A client that is not found is not
        // reported here.
        LocateClient(m_ctx.UserIni->readInteger(QStringLiteral("Defaults"), QStringLiteral("DefaultID"), 1));
    } catch (const db::Error &e) {
        showError(e.message());
    }
    UpdateCaption(Notebook->currentIndex());
}
// Runs the purge dialog, removes the mirror row if the purge went through, and reads the table
// again. The refresh also runs after a purge that was broken off, so the screen shows what is
// really on file.
void TfmClient::purgeClient(const PersonKey &person)
{
    {
        // The block ends the dialog's life before the table is refreshed.
        TfmClientPurge purge(m_ctx.dbPELK, this);
        purge.ClientID = person.ClientID;
        purge.DependentID = person.DependentID;
        purge.exec();
        // The purged person's mirror row, should one be left. The cursor still holds the purged
        // row until the table is read again, so this names that person and no other.
        if (purge.Purged)
            UpdateLinearClient(DBclient, lcDelete);
    }
    try {
        DBclient.refresh();
        refreshClientList();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // Called outright, so buttons and lists are brought up to date even if the refresh failed.
    updateEditState();
    clientRowChanged();
}

// The three values are compared in the order last name, first name, middle initial, so DBclient
// must be in name order; FindClick calls this only for that order. Database errors go up to the
// try there.
void TfmClient::findByName()
{
    TfmFindLastName dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    DBclient.findNearest({dlg.LastName(), dlg.FirstName(), dlg.MI()});
}

void TfmClient::PhoneticSearchClick()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    TfmClientSoundex dlg(m_ctx, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The search can end on a dependent, so both numbers are handed on.
    showPerson({dlg.ClientID, dlg.DependentID});
}

// Goes to a person found in the list or by sound: the client first, then the dependent if the
// second number is not 0. A move refused because of an open edit gets the same message as an
// unknown number, since LocateClient returns false for both.
void TfmClient::showPerson(const PersonKey &person)
{
    try {
        if (!LocateClient(person.ClientID)) {
            showError(QStringLiteral("Invalid Client ID"));
            return;
        }
        if (person.DependentID != 0) {
            // The tab is opened first, so its list is filled for this client. DBdepend already
            // holds only the client's dependents, so the dependent's number is enough to find the
            // row.
            Notebook->setCurrentIndex(pgDependents);
            DBdepend.locate(DEPEND::DependentID, person.DependentID);
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
    UpdateCaption(Notebook->currentIndex());
}

void TfmClient::refreshClientList()
{
    // The cast gives null when no list is open, and then there is nothing to do, so callers need
    // not test for it.
    if (auto *list = qobject_cast<TfmClientList *>(m_clientList.data()))
        list->Refresh();
}

// Opens the client list, or brings it to the front if it is open already, so that there is one
// list to a client window.
void TfmClient::ListClick()
{
    if (ListOpen && m_clientList) {
        // Inside the main window's area it is the frame that has to be made active; raise() below
        // serves a list that stands on its own.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(m_clientList->parentWidget()))
            frame->mdiArea()->setActiveSubWindow(frame);
        m_clientList->raise();
        return;
    }
    // Set before the list is built, so that its button is off during the building. The catch below
    // takes it back if something fails.
    ListOpen = true;
    updateEditState();
    try {
        auto *list = new TfmClientList(m_ctx);
        // The list is made without this window as its parent and may outlive it. The callbacks
        // therefore hold a guarded pointer, which turns null when this window is destroyed, and
        // test it first.
        const QPointer<TfmClient> self(this);
        list->OnSelect = [self](PersonKey person, bool) {
            if (!self)
                return;
            // Moving off a row being typed into would post it unasked.
            if (self->DBclient.isEditing()) {
                ui::showWarning(QStringLiteral("Save or Cancel Changes First"), self);
                return;
            }
            self->showPerson(person);
        };
        list->OnClosed = [self] {
            if (!self)
                return;
            self->ListOpen = false;
            self->updateEditState();
        };
        m_clientList = list;
        // Starts the list on the client shown here; 0 selects the client's own row. An empty table
        // has no one to go to.
        if (!DBclient.isEmpty())
            list->GoToPerson({DBclient.field(CLIENT::ClientID).asInteger(), 0});
        m_ctx.ShowChildWindow(list);
    } catch (const std::exception &e) {
        // Without this the List button would stay off, as no list exists that could report its
        // closing.
        ListOpen = false;
        updateEditState();
        showError(QString::fromUtf8(e.what()));
    }
}
