#include "clients/fmclient.h"

#include <exception>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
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
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/fmclientlist.h"
#include "clients/fmclientpurge.h"
#include "clients/fmclientsoundex.h"
#include "clients/fmfindlastname.h"
#include "clients/linearclient.h"
#include "clients/personkeys.h"
#include "clients/personrules.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/ui/windowmnemonics.h"
#include "shell/fmlookupeditfrombtn.h"
#include "shell/fmmain.h"
#include "shell/core/utils.h"
#include "shell/zipcodefill.h"

TfmClient *fmClient = nullptr;

namespace {

const ClientSortOrder SortOrders[ClientSortOrderCount] = {
    {0, "&1 Client ID", "Client ID", "idxPrimaryKey", "Enter Client ID"},
    {1, "&2 Customer Number", "Customer Number", "ByCustomerNo", "Enter Customer Number"},
    {2, "&3 Name", "Name", "ByName", nullptr},
    {3, "&4 Company", "Company", "ByCompany", "Enter Company Name"},
    {4, "&5 Preferred Telephone", "Preferred Telephone", "ByPreferredPhone", "Enter Telephone Number"},
    {5, "&6 Search Name", "Search Name", "BySearchName", "Enter Search Name"},
};

const char *const TelephoneMask = "999-999-9999;_";

// The drop-down of the best time to call: suggestions, any text may be typed.
const QStringList BestCallTimes = {
    "Nights",  "Days",   "Weekends", "Monday",        "Tuesday",          "Wednesday",
    "Thursday", "Friday", "Saturday", "Sunday",       "AM",               "PM",
    "Morning", "Early Morning", "Late Morning", "Just Before Lunch", "After Lunch", "End Of Work Day",
    "Supper Time", "", " ",
};

// The tool panel stacks its buttons from the top, each a fifteenth of its height, in a fixed
// order of places; the commands that are not part of the screen yet leave their places empty.
class ToolButtonPanel : public QWidget
{
public:
    static constexpr int Places = 15;
    enum Place { plProducts = 0, plFind = 1, plSoundex = 2, plSortBy = 13 };

    explicit ToolButtonPanel(QWidget *parent) : QWidget(parent) {}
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
        const int h = height() / Places;
        for (const auto &[button, place] : std::as_const(m_buttons))
            button->setGeometry(0, place * h, width(), h);
    }
    QList<std::pair<QToolButton *, int>> m_buttons;
};

int charsWide(const QWidget *w, int chars)
{
    return w->fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars + 16;
}

const char *const StateMask = ">AA;_";
const char *const ZipMask = "99999;_";
const char *const PlusFourMask = "9999;_";

// An edit of a data panel, `chars` characters wide at the most (0: as wide as its column).
ui::DBEdit *newEdit(QWidget *panel, int chars = 0, const char *mask = nullptr)
{
    auto *e = new ui::DBEdit(panel);
    if (chars > 0)
        e->setMaximumWidth(charsWide(e, chars));
    if (mask)
        e->setInputMask(QString::fromLatin1(mask));
    return e;
}

ui::DBDateEdit *newDateEdit(QWidget *panel)
{
    auto *e = new ui::DBDateEdit(panel);
    e->setMaximumWidth(charsWide(e, 12));
    return e;
}

// Controls side by side in one cell: the first takes the room left, or none does (`stretch`
// false: the row keeps its controls' widths).
QHBoxLayout *sideBySide(std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    auto *box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget *w : widgets) {
        box->addWidget(w, first && stretch ? 1 : 0);
        first = false;
    }
    if (!stretch)
        box->addStretch(1);
    return box;
}

// "##.##": up to two decimals, none that are zero at the end.
QString ageText(double years)
{
    QString text = QString::number(RoundDecimals(2, years), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString currencyText(const db::Field &f)
{
    const db::Currency c = f.asCurrency();
    return (c < db::Currency() ? QStringLiteral("-$") : QStringLiteral("$")) + c.abs().format(2);
}

} // namespace

void WireClientScreen(TfmMain &main)
{
    main.setToolWindowCommand(main.ClientsEdit, [&main](int) { return new TfmClient(main); });
}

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
      m_ctx(ctx)
{
    fmClient = this;
    setObjectName(QStringLiteral("fmClient"));
    setWindowTitle(QString::fromLatin1(Caption));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    buildMenus();

    auto *middle = new QHBoxLayout;
    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    buildGeneralPanel();
    buildMorePanel();
    // The notes, dependents, activity history and document containers of the client.
    for (const char *title : {"&3 Notes", "&4 Dependents", "&5 Activity History", "&6 Image Containers"})
        Notebook->addTab(new QWidget(Notebook), QString::fromLatin1(title));
    middle->addWidget(Notebook, 1);
    buildToolPanel();
    middle->addWidget(ToolPanel);
    outer->addLayout(middle, 1);

    // The products panel of the current client sits below the tabs.
    ProductsPanel = new QWidget(this);
    ProductsPanel->setObjectName(QStringLiteral("ProductsPanel"));
    ProductsPanel->hide();
    outer->addWidget(ProductsPanel);

    buildButtonBar();

    // The bar's Alt+letters ("&Add", "&Help") before the main menu's ("&Agent", "&Help").
    ui::giveMnemonicsPriority(this);
    installTableEvents();
    bindControls();
    openTables();
    connect(Notebook, &QTabWidget::currentChanged, this, &TfmClient::notebookChanged);
    Notebook->setCurrentIndex(pgGeneral);
    updateEditState();
    clientRowChanged();
}

TfmClient::~TfmClient()
{
    // The controls let go of the tables before the tables go.
    for (ui::FieldLink *link : findChildren<ui::FieldLink *>())
        link->bind(nullptr, QString());
    if (fmClient == this)
        fmClient = nullptr;
}

void TfmClient::buildMenus()
{
    MenuBar = new QMenuBar(this);
    static_cast<QVBoxLayout *>(layout())->setMenuBar(MenuBar);
    ClientsMenu = MenuBar->addMenu(QStringLiteral("Clients &Menu"));

    auto addCommand = [this](QMenu *menu, const QString &text, const QKeySequence &shortcut) {
        QAction *a = menu->addAction(text);
        a->setShortcut(shortcut);
        // The shortcuts belong to this window, not to the whole main window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    Find1 = addCommand(ClientsMenu, QStringLiteral("&Find..."), QKeySequence(QStringLiteral("Ctrl+F")));
    connect(Find1, &QAction::triggered, this, &TfmClient::FindClick);
    PhoneticSearch1 = addCommand(ClientsMenu, QStringLiteral("Phonetic &Search..."), QKeySequence(QStringLiteral("Ctrl+S")));
    connect(PhoneticSearch1, &QAction::triggered, this, &TfmClient::PhoneticSearchClick);

    SortBy1 = ClientsMenu->addMenu(QStringLiteral("Sort &By"));
    SortByPopup = new QMenu(this);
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
            a->setData(order.tag);
            connect(a, &QAction::triggered, this, [this, tag = order.tag] { SortByClick(tag); });
        }
        menuGroup->addAction(item);
        popupGroup->addAction(popup);
        SortMenuItems << item;
        SortPopupItems << popup;
    }
    // Ctrl+Shift+F10 drops the sort orders down where the person works.
    QAction *sortKey = addCommand(ClientsMenu, QString(), QKeySequence(QStringLiteral("Ctrl+Shift+F10")));
    ClientsMenu->removeAction(sortKey);
    connect(sortKey, &QAction::triggered, this, [this] {
        if (SortBy1->isEnabled())
            SortBy1->popup(mapToGlobal(QPoint(width() / 3, height() / 3)));
    });

    SetAsDefaultClient1 = ClientsMenu->addAction(QStringLiteral("Set &As Default Client"));
    connect(SetAsDefaultClient1, &QAction::triggered, this, &TfmClient::SetAsDefaultClientClick);
}

void TfmClient::buildToolPanel()
{
    auto *panel = new ToolButtonPanel(this);
    ToolPanel = panel;
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    ToolPanel->setFixedWidth(charsWide(this, 12));
    auto button = [this](const QString &hint) {
        auto *b = new QToolButton(this);
        b->setText(hint);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    FindSBtn = button(QStringLiteral("Find"));
    connect(FindSBtn, &QToolButton::clicked, Find1, &QAction::trigger);
    panel->put(FindSBtn, ToolButtonPanel::plFind);
    SoundexSBtn = button(QStringLiteral("Sounds-like Search"));
    connect(SoundexSBtn, &QToolButton::clicked, PhoneticSearch1, &QAction::trigger);
    panel->put(SoundexSBtn, ToolButtonPanel::plSoundex);
    SortBySBtn = button(QStringLiteral("Sort By"));
    SortBySBtn->setMenu(SortByPopup);
    SortBySBtn->setPopupMode(QToolButton::InstantPopup);
    panel->put(SortBySBtn, ToolButtonPanel::plSortBy);
}

void TfmClient::buildGeneralPanel()
{
    PanelGeneral = new QWidget;
    PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
    Notebook->addTab(PanelGeneral, QStringLiteral("&1 General"));
    auto *grid = new QGridLayout(PanelGeneral);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0;
    auto label = [this](const QString &text) { return new QLabel(text, PanelGeneral); };
    auto edit = [this](int chars = 0, const char *mask = nullptr) { return newEdit(PanelGeneral, chars, mask); };
    auto lookupButton = [this](const QString &hint) {
        auto *b = new QToolButton(PanelGeneral);
        b->setText(QStringLiteral("..."));
        b->setToolTip(hint);
        return b;
    };

    IDLabel = label(QStringLiteral("ID"));
    IDLabel->installEventFilter(this);
    IDLabel->setToolTip(QStringLiteral("Double-click: go to the default client"));
    eClientID = edit(10);
    eClientID->link()->setReadOnly(true);
    eClientID->setFocusPolicy(Qt::NoFocus);
    eClientID->setToolTip(QStringLiteral("Automatically incremented client identifier (cannot be changed)"));
    eCustomerNo = edit(12);
    grid->addWidget(IDLabel, row, 0);
    grid->addWidget(eClientID, row, 1);
    grid->addWidget(label(QStringLiteral("Customer No.")), row, 2);
    grid->addWidget(eCustomerNo, row++, 3);

    // The name is typed last name first, as lists sort it; Tab goes on to the first name.
    eLastName = edit();
    eFirstName = edit();
    eMI = edit(2, ">A;_");
    grid->addWidget(label(QStringLiteral("Last Name")), row, 0);
    grid->addWidget(eLastName, row, 1);
    grid->addWidget(label(QStringLiteral("First Name")), row, 2);
    grid->addLayout(sideBySide({eFirstName, label(QStringLiteral("MI")), eMI}), row++, 3);

    eTitle = edit(11);
    eGreeting = edit();
    grid->addWidget(label(QStringLiteral("Title")), row, 0);
    grid->addWidget(eTitle, row, 1);
    grid->addWidget(label(QStringLiteral("Greeting")), row, 2);
    grid->addWidget(eGreeting, row++, 3);

    eCompany = edit();
    CompanyBtn = lookupButton(QStringLiteral("Company Names"));
    CompanyBtn->hide();
    grid->addWidget(label(QStringLiteral("Company")), row, 0);
    grid->addLayout(sideBySide({eCompany, CompanyBtn}), row, 1, 1, 3);
    ++row;
    chkEnableGroup = new ui::DBCheckBox(QStringLiteral(" Group"), PanelGeneral);
    chkReportCompany = new ui::DBCheckBox(QStringLiteral(" Report Company"), PanelGeneral);
    grid->addWidget(chkEnableGroup, row, 1);
    grid->addWidget(chkReportCompany, row++, 3);

    eAddress1 = edit();
    eAddress2 = edit();
    grid->addWidget(label(QStringLiteral("Address")), row, 0);
    grid->addWidget(eAddress1, row++, 1, 1, 3);
    grid->addWidget(eAddress2, row++, 1, 1, 3);
    eCity = edit();
    eState = edit(3, StateMask);
    grid->addWidget(label(QStringLiteral("City")), row, 0);
    grid->addLayout(sideBySide({eCity, label(QStringLiteral("State")), eState}), row, 1);
    eZipCode = edit(6, ZipMask);
    ePlusFour = edit(5, PlusFourMask);
    grid->addWidget(label(QStringLiteral("Zip Code")), row, 2);
    grid->addLayout(sideBySide({eZipCode, label(QStringLiteral("-")), ePlusFour}, false), row++, 3);
    eCounty = edit();
    grid->addWidget(label(QStringLiteral("County")), row, 0);
    grid->addWidget(eCounty, row++, 1);

    cbPreferredPhoneName = new ui::DBComboBox(PanelGeneral);
    ePreferredPhone = edit(13, TelephoneMask);
    // It is the copy of the telephone that its name chooses.
    ePreferredPhone->link()->setReadOnly(true);
    ePreferredPhone->setFocusPolicy(Qt::NoFocus);
    PhoneExtLabel = label(QString());
    eOfficeExt = edit(7);
    eOfficeExt->setCharCase(ui::CharCase::Upper);
    grid->addWidget(label(QStringLiteral("Preferred Phone")), row, 0);
    auto *phone = new QHBoxLayout;
    phone->setContentsMargins(0, 0, 0, 0);
    phone->addWidget(cbPreferredPhoneName);
    phone->addWidget(ePreferredPhone);
    phone->addWidget(PhoneExtLabel);
    phone->addWidget(eOfficeExt);
    phone->addStretch(1);
    grid->addLayout(phone, row++, 1, 1, 3);

    eEmail = edit();
    grid->addWidget(label(QStringLiteral("E-Mail")), row, 0);
    grid->addWidget(eEmail, row++, 1, 1, 3);

    eDOB = newDateEdit(PanelGeneral);
    AgeLabel = label(QStringLiteral("0"));
    AgeLabel->setMinimumWidth(charsWide(AgeLabel, 4));
    grid->addWidget(label(QStringLiteral("Date of Birth")), row, 0);
    grid->addLayout(sideBySide({eDOB, label(QStringLiteral("Age")), AgeLabel}), row, 1);
    cbSex = new ui::DBComboBox(PanelGeneral);
    grid->addWidget(label(QStringLiteral("Sex")), row, 2);
    grid->addWidget(cbSex, row++, 3, Qt::AlignLeft);

    eSSN = edit(12, "999-99-9999;_");
    grid->addWidget(label(QStringLiteral("SSN")), row, 0);
    grid->addWidget(eSSN, row, 1);
    cbStatus = new ui::DBComboBox(PanelGeneral);
    grid->addWidget(label(QStringLiteral("Status")), row, 2);
    grid->addWidget(cbStatus, row++, 3, Qt::AlignLeft);

    cbAgentName = new ui::DBLookupComboBox(PanelGeneral);
    AgentBtn = lookupButton(QStringLiteral("Commission Agent Names"));
    grid->addWidget(label(QStringLiteral("Agent")), row, 0);
    grid->addLayout(sideBySide({cbAgentName, AgentBtn}), row, 1);
    eTag = edit();
    eTag->setCharCase(ui::CharCase::Upper);
    TagBtn = lookupButton(QStringLiteral("Tags"));
    grid->addWidget(label(QStringLiteral("Tag")), row, 2);
    grid->addLayout(sideBySide({eTag, TagBtn}), row++, 3);
    grid->setRowStretch(row, 1);

    connect(TagBtn, &QToolButton::clicked, this, [this] { lookupButtonClick(9); });
    connect(CompanyBtn, &QToolButton::clicked, this, [this] { lookupButtonClick(1); });
    connect(AgentBtn, &QToolButton::clicked, this, [this] { lookupButtonClick(3); });
}

void TfmClient::buildMorePanel()
{
    PanelMore = new QWidget;
    PanelMore->setObjectName(QStringLiteral("PanelMore"));
    Notebook->addTab(PanelMore, QStringLiteral("&2 More"));
    auto *grid = new QGridLayout(PanelMore);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto label = [this](const QString &text) { return new QLabel(text, PanelMore); };
    auto edit = [this](int chars = 0, const char *mask = nullptr) { return newEdit(PanelMore, chars, mask); };
    auto phone = [&]() { return edit(13, TelephoneMask); };
    auto date = [this]() { return newDateEdit(PanelMore); };

    // Telephones on the left, the alternate address on the right.
    int row = 0;
    eHome = phone();
    eOffice = phone();
    eFax = phone();
    eCellular = phone();
    ePager = phone();
    eExtra1 = phone();
    eExtra2 = phone();
    const std::pair<const char *, ui::DBEdit *> phones[] = {
        {"Home", eHome},         {"Office", eOffice}, {"Fax", eFax},       {"Cellular", eCellular},
        {"Pager", ePager},       {"Extra 1", eExtra1}, {"Extra 2", eExtra2},
    };
    for (const auto &[caption, e] : phones) {
        grid->addWidget(label(QString::fromLatin1(caption)), row, 0);
        grid->addWidget(e, row++, 1);
    }

    int right = 0;
    eAaddress1 = edit();
    eAaddress2 = edit();
    grid->addWidget(label(QStringLiteral("Alternate Address")), right, 2);
    grid->addWidget(eAaddress1, right++, 3);
    grid->addWidget(eAaddress2, right++, 3);
    eAcity = edit();
    grid->addWidget(label(QStringLiteral("City")), right, 2);
    grid->addWidget(eAcity, right++, 3);
    eAstate = edit(3, StateMask);
    eAzipCode = edit(6, ZipMask);
    eAplusFour = edit(5, PlusFourMask);
    grid->addWidget(label(QStringLiteral("State")), right, 2);
    grid->addLayout(sideBySide({eAstate, label(QStringLiteral("Zip Code")), eAzipCode, label(QStringLiteral("-")),
                                eAplusFour},
                               false),
                    right++, 3);
    chkPrintAltAddress = new ui::DBCheckBox(QStringLiteral(" Print Alternate Address"), PanelMore);
    grid->addWidget(chkPrintAltAddress, right++, 3);
    eTimeAtAddr = edit(11);
    grid->addWidget(label(QStringLiteral("Time At Address")), right, 2);
    grid->addWidget(eTimeAtAddr, right++, 3);

    row = std::max(row, right) + 1;
    // Personal and working life.
    eHeight = edit(7, "9'99\";_");
    eWeight = edit(9);
    eWeight->setValidator(new QIntValidator(0, 999, eWeight));
    eWeight->setDisplayFormat([](const db::Field &f) { return QStringLiteral("%1 lbs.").arg(f.asInteger()); });
    grid->addWidget(label(QStringLiteral("Height")), row, 0);
    grid->addWidget(eHeight, row, 1);
    grid->addWidget(label(QStringLiteral("Weight")), row, 2);
    grid->addWidget(eWeight, row++, 3);
    cbSmoker = new ui::DBComboBox(PanelMore);
    eBirthState = edit(3, StateMask);
    grid->addWidget(label(QStringLiteral("Smoker")), row, 0);
    grid->addWidget(cbSmoker, row, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("Birth State")), row, 2);
    grid->addWidget(eBirthState, row++, 3);
    eAnniversary = date();
    eDriversLic = edit(16);
    grid->addWidget(label(QStringLiteral("Anniversary")), row, 0);
    grid->addWidget(eAnniversary, row, 1);
    grid->addWidget(label(QStringLiteral("Driver's License")), row, 2);
    grid->addWidget(eDriversLic, row++, 3);
    eOccupation = edit();
    eAssistant = edit();
    grid->addWidget(label(QStringLiteral("Occupation")), row, 0);
    grid->addWidget(eOccupation, row, 1);
    grid->addWidget(label(QStringLiteral("Assistant")), row, 2);
    grid->addWidget(eAssistant, row++, 3);
    eEmployDate = date();
    eTermDate = date();
    grid->addWidget(label(QStringLiteral("Employment Date")), row, 0);
    grid->addWidget(eEmployDate, row, 1);
    grid->addWidget(label(QStringLiteral("Termination Date")), row, 2);
    grid->addWidget(eTermDate, row++, 3);
    eGrossIncome = edit(16);
    eGrossIncome->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(-?\$?[0-9,]{0,15}(\.[0-9]{0,4})?)")), eGrossIncome));
    eGrossIncome->setDisplayFormat(currencyText);
    cbBestCallTime = new ui::DBComboBox(PanelMore);
    cbBestCallTime->setEditable(true);
    grid->addWidget(label(QStringLiteral("Gross Income")), row, 0);
    grid->addWidget(eGrossIncome, row, 1);
    grid->addWidget(label(QStringLiteral("Best Time To Call")), row, 2);
    grid->addWidget(cbBestCallTime, row++, 3, Qt::AlignLeft);
    eAgentNo = edit(16);
    eTaxId = edit(10);
    grid->addWidget(label(QStringLiteral("Agent No.")), row, 0);
    grid->addWidget(eAgentNo, row, 1);
    grid->addWidget(label(QStringLiteral("Tax ID")), row, 2);
    grid->addWidget(eTaxId, row++, 3);
    eSocialCode = edit(4);
    chkIsVykAcct = new ui::DBCheckBox(QStringLiteral(" Fund Data Accounts"), PanelMore);
    chkIsVykAcct->link()->setReadOnly(true);
    grid->addWidget(label(QStringLiteral("Social Code")), row, 0);
    grid->addWidget(eSocialCode, row, 1);
    grid->addWidget(chkIsVykAcct, row++, 3);
    eLastChanged = date();
    eLastChanged->link()->setReadOnly(true);
    eLastChanged->setFocusPolicy(Qt::NoFocus);
    eSearchName = edit();
    eSearchName->link()->setReadOnly(true);
    eSearchName->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(label(QStringLiteral("Initial Contact Date")), row, 0);
    grid->addWidget(eLastChanged, row, 1);
    grid->addWidget(label(QStringLiteral("Search Name")), row, 2);
    grid->addWidget(eSearchName, row++, 3);
    grid->setRowStretch(row, 1);
}

void TfmClient::buildButtonBar()
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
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
        connect(b, &QPushButton::clicked, this, [this, tag = tag] { ButtonBarBtnClick(tag); });
    }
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

void TfmClient::bindControls()
{
    const std::pair<ui::DBEdit *, QString> edits[] = {
        {eClientID, CLIENT::ClientID},     {eCustomerNo, CLIENT::CustomerNo},   {eTitle, CLIENT::Title},
        {eFirstName, CLIENT::FirstName},   {eMI, CLIENT::MI},                   {eLastName, CLIENT::LastName},
        {eGreeting, CLIENT::Greeting},     {eCompany, CLIENT::Company},         {eAddress1, CLIENT::Address1},
        {eAddress2, CLIENT::Address2},     {eCity, CLIENT::City},               {eState, CLIENT::State},
        {eZipCode, CLIENT::ZipCode},       {ePlusFour, CLIENT::PlusFour},       {eCounty, CLIENT::County},
        {ePreferredPhone, CLIENT::PreferredPhone}, {eOfficeExt, CLIENT::OfficeExt}, {eEmail, CLIENT::Email},
        {eSSN, CLIENT::SSN},               {eTag, CLIENT::Tag},                 {eHome, CLIENT::Home},
        {eOffice, CLIENT::Office},         {eFax, CLIENT::Fax},                 {eCellular, CLIENT::Cellular},
        {ePager, CLIENT::Pager},           {eExtra1, CLIENT::Extra1},           {eExtra2, CLIENT::Extra2},
        {eAaddress1, CLIENT::Aaddress1},   {eAaddress2, CLIENT::Aaddress2},     {eAcity, CLIENT::Acity},
        {eAstate, CLIENT::Astate},         {eAzipCode, CLIENT::AzipCode},       {eAplusFour, CLIENT::AplusFour},
        {eHeight, CLIENT::Height},         {eWeight, CLIENT::Weight},           {eOccupation, CLIENT::Occupation},
        {eAssistant, CLIENT::Assistant},   {eDriversLic, CLIENT::DriversLic},   {eBirthState, CLIENT::BirthState},
        {eTimeAtAddr, CLIENT::TimeAtAddr}, {eGrossIncome, CLIENT::GrossIncome}, {eSocialCode, CLIENT::SocialCode},
        {eAgentNo, CLIENT::AgentNo},       {eTaxId, CLIENT::TaxId},             {eSearchName, CLIENT::SearchName},
    };
    for (const auto &[e, field] : edits)
        e->link()->bind(&DBclient, field);
    const std::pair<ui::DBDateEdit *, QString> dates[] = {
        {eDOB, CLIENT::DOB},           {eAnniversary, CLIENT::Anniversary}, {eEmployDate, CLIENT::EmployDate},
        {eTermDate, CLIENT::TermDate}, {eLastChanged, CLIENT::LastChanged},
    };
    for (const auto &[e, field] : dates)
        e->link()->bind(&DBclient, field);
    const std::pair<ui::DBCheckBox *, QString> boxes[] = {
        {chkEnableGroup, CLIENT::EnableGroup},
        {chkReportCompany, CLIENT::ReportCompany},
        {chkPrintAltAddress, CLIENT::PrintAltAddress},
        {chkIsVykAcct, CLIENT::IsVykAcct},
    };
    for (const auto &[b, field] : boxes)
        b->link()->bind(&DBclient, field);

    QStringList phoneNames;
    for (const char *name : TelephoneColumns)
        phoneNames << QString::fromLatin1(name);
    cbPreferredPhoneName->setItems(phoneNames);
    cbPreferredPhoneName->link()->bind(&DBclient, CLIENT::PreferredPhoneName);
    cbSex->setItems({QStringLiteral("M"), QStringLiteral("F")});
    cbSex->link()->bind(&DBclient, CLIENT::Sex);
    cbStatus->setItems({QStringLiteral("Active"), QStringLiteral("Inactive")}, {QStringLiteral("A"), QStringLiteral("I")});
    cbStatus->link()->bind(&DBclient, CLIENT::Status);
    cbSmoker->setItems({QStringLiteral("Non-Smoker"), QStringLiteral("Smoker"), QStringLiteral("Unknown")},
                       {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    cbSmoker->link()->bind(&DBclient, CLIENT::StateCode);
    cbBestCallTime->setItems(BestCallTimes);
    cbBestCallTime->link()->bind(&DBclient, CLIENT::BestCallTime);
    cbAgentName->setLookup(&DBcomagent, COMAGENT::Name, {COMAGENT::Name, COMAGENT::AgentNo},
                           QStringLiteral("<unassigned>"));
    cbAgentName->link()->bind(&DBclient, CLIENT::AgentName);

    connect(cbPreferredPhoneName, &ui::DBComboBox::edited, this, &TfmClient::preferredPhoneNameChosen);
    connect(chkEnableGroup, &ui::DBCheckBox::edited, this, &TfmClient::groupTicked);
    connect(eFirstName, &ui::DBEdit::exited, this, [this](bool) { firstNameExited(); });

    AttachZipCodeFill(eZipCode, m_ctx.dbPELK, DBclient, QStringLiteral("City"), QStringLiteral("State"));
    AttachZipCodeFill(eAzipCode, m_ctx.dbPELK, DBclient, QStringLiteral("Acity"), QStringLiteral("Astate"));
}

void TfmClient::installTableEvents()
{
    // These hang on the tables, not on the buttons: the client import appends and posts through
    // DBclient, and the dependent editor through DBdepend, and the same rules must hold for them.
    DBclient.onNewRecord = [](db::DataSet &ds) { SetNewClientDefaults(ds); };
    DBclient.beforePost = [this](db::DataSet &ds) {
        ApplyClientPostRules(ds);
        LinearUpdateMode = ds.state() == db::DataSet::State::Insert ? lcInsert : lcUpdate;
    };
    DBclient.afterPost = [this](db::DataSet &ds) {
        UpdateLinearClient(ds, LinearUpdateMode);
        refreshClientList();
    };

    DBdepend.onNewRecord = [this](db::DataSet &ds) {
        SetNewDependentDefaults(DBclient, ds,
                                [this] { return ui::askYesNo(QStringLiteral("Copy address information?"), this); });
    };
    DBdepend.beforePost = [this](db::DataSet &ds) {
        ApplyDependentPostRules(ds);
        LinearUpdateMode = ds.state() == db::DataSet::State::Insert ? lcInsert : lcUpdate;
    };
    DBdepend.afterPost = [this](db::DataSet &ds) {
        UpdateLinearClient(ds, LinearUpdateMode);
        refreshClientList();
    };

    connect(&DBclient, &db::DataSet::stateChanged, this, &TfmClient::updateEditState);
    connect(&DBclient, &db::DataSet::scrolled, this, &TfmClient::clientRowChanged);
    connect(&DBclient, &db::DataSet::fieldChanged, this, [this](int index) {
        if (index == DBclient.fieldIndex(CLIENT::DOB))
            calculateAge();
        else if (index == DBclient.fieldIndex(CLIENT::PreferredPhoneName))
            ShowOfficeExtension();
    });
}

void TfmClient::openTables()
{
    try {
        DBclientid.open();
        DBclient.open();
        DBdepend.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBdepend.setMaster(&DBclient, {QStringLiteral("ClientID")});
        DBdepend.open();
        DBlclient.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBlclient.open();
        DBcnote.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcnote.setMaster(&DBclient, {QStringLiteral("ClientID"), QStringLiteral("DependentID")});
        DBcnote.open();
        DBcimage.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcimage.setMaster(&DBclient, {QStringLiteral("ClientID"), QStringLiteral("DependentID")});
        DBcimage.open();
        DBzip.setReadOnly(true);
        DBzip.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBzip.open();
        DBtags.open();
        DBcomagent.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcomagent.open();
        SortByClick(SortByName);
        DBclient.first();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    cbAgentName->reloadList();
}

// ---------------------------------------------------------------------------------------------
// Showing, activation, closing

void TfmClient::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The placement is the frame's when the window sits in the main window's area.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
    m_storage = m_ctx.attachFormStorage(frame, QString::fromLatin1(StorageSection));
    m_storage->activate();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame))
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                formActivate();
        });
    ui::attachControlScaling(this, m_storage, {PanelGeneral, PanelMore}, ui::ScalingScope::AllPanels,
                             ui::ScalingMessages::boxes());
    if (clientOpen()) {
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
    formShow();
}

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
        if (DBclient.isEmpty()) {
            startNewClient();
            return;
        }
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
        for (db::Table *t : {&DBclient, &DBcimage})
            if (t->isActive() && !t->isEditing())
                t->refresh();
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmClient::closeEvent(QCloseEvent *event)
{
    if (DBclient.isActive() && DBclient.isEditing()) {
        ui::showWarning(QStringLiteral("Save or Cancel Changes First"), this);
        event->ignore();
        return;
    }
    if (m_storage)
        m_storage->writeInteger(QStringLiteral("SortOrder"), m_sortTag);
    for (ui::FieldLink *link : findChildren<ui::FieldLink *>())
        link->bind(nullptr, QString());
    for (db::Table *t : {&DBcimage, &DBcnote, &DBdepend, &DBclient, &DBclientid, &DBlclient, &DBzip, &DBtags, &DBcomagent})
        t->close();
    // The last client exported to the forms program holds personal data: it does not outlive
    // the screen.
    QFile::remove(ExportFilePath());
    event->accept();
    QWidget::closeEvent(event);
}

QString TfmClient::ExportFilePath() const
{
    const QString stored = m_ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Private"));
    const QString folder = stored.trimmed().isEmpty() ? m_ctx.ProgramFolder()
                                                      : os::toLocalPath(stored, m_ctx.ProgramFolder());
    return os::joinPath(folder, QStringLiteral("temp.~ls"));
}

bool TfmClient::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == IDLabel && event->type() == QEvent::MouseButtonDblClick) {
        GoToDefaultClient();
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

void TfmClient::UpdateCaption(int page)
{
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
        if (page != pgMore && !phone.isEmpty())
            caption += QStringLiteral(" - ") + phone;
    }
    setWindowTitle(caption);
}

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

void TfmClient::calculateAge()
{
    double years = 0;
    if (eDOB->link()->hasRow()) {
        const db::Field dob = DBclient.field(CLIENT::DOB);
        if (!dob.isNull())
            years = YearsBetween(dob.asDate(), os::today());
    }
    AgeLabel->setText(ageText(years));
    ShowOfficeExtension();
}

void TfmClient::clientRowChanged()
{
    const bool group = chkEnableGroup->link()->hasRow() && DBclient.field(CLIENT::EnableGroup).asBoolean();
    Notebook->setTabText(pgDependents, group ? QStringLiteral("&4 Employees") : QStringLiteral("&4 Dependents"));
    calculateAge();
}

void TfmClient::updateEditState()
{
    const bool active = clientOpen();
    const bool editing = active && DBclient.isEditing();
    const bool inserting = active && DBclient.state() == db::DataSet::State::Insert;
    const int page = Notebook->currentIndex();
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
    ListBtn->setEnabled(active && !editing && !ListOpen);
    HelpBtn->setEnabled(!editing);
    CloseBtn->setEnabled(!editing);
    SaveBtn->setEnabled(editing && (page == pgGeneral || page == pgMore));
    CancelBtn->setEnabled(editing);

    for (QAction *a : {Find1, SetAsDefaultClient1})
        a->setEnabled(active && !editing);
    SortBy1->setEnabled(active && !editing);
    SortBySBtn->setEnabled(active && !editing);
    FindSBtn->setEnabled(Find1->isEnabled());
    PhoneticSearch1->setEnabled(active && !editing);
    SoundexSBtn->setEnabled(PhoneticSearch1->isEnabled());

    // A client being made has no notes, dependents, activities or documents yet.
    for (int p = pgNotes; p <= pgImages; ++p)
        Notebook->setTabEnabled(p, !inserting);
}

void TfmClient::notebookChanged(int page)
{
    UpdateCaption(page);
    updateEditState();
    focusForPage(page);
}

void TfmClient::focusForPage(int page)
{
    if (page == pgGeneral)
        eCustomerNo->setFocus();
    else if (page == pgMore)
        eHome->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Field behaviour

void TfmClient::preferredPhoneNameChosen()
{
    if (!DBclient.isEditing())
        return;
    try {
        ApplyPreferredPhone(DBclient);
    } catch (const db::Error &e) {
        showError(e.message());
    }
    ShowOfficeExtension();
}

void TfmClient::groupTicked(bool checked)
{
    if (checked && DBclient.isEditing()) {
        try {
            DBclient.field(CLIENT::ReportCompany).setBoolean(true);
        } catch (const db::Error &e) {
            showError(e.message());
        }
    }
    clientRowChanged();
}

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
    const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.SelectedItem().isEmpty();
    const QString entry = dlg.SelectedItem();
    try {
        if (dlg.ItemsChanged && tag == 3)
            DBcomagent.refresh();
        if (!chosen)
            return;
        if (!DBclient.isEditing()) {
            if (DBclient.isEmpty())
                DBclient.insert();
            else
                DBclient.edit();
        }
        if (tag == 1) {
            DBclient.field(CLIENT::Company).setString(entry);
        } else if (tag == 3) {
            DBclient.field(CLIENT::AgentName).setString(entry);
        } else if (tag == 9) {
            db::Field tagField = DBclient.field(CLIENT::Tag);
            const QString tags = tagField.asString();
            const QString joined = tags.isEmpty() ? entry : tags + QLatin1Char(',') + entry;
            // A tag cut off at the column's end would be a different tag: say so instead.
            if (joined.size() > tagField.def().width) {
                ui::showWarning(QStringLiteral("The tag %1 does not fit: the client's tags may hold no more than "
                                               "%2 characters.")
                                    .arg(entry)
                                    .arg(tagField.def().width),
                                this);
                return;
            }
            tagField.setString(joined);
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TfmClient::LocateClient(int clientId)
{
    // Moving off a row being typed into would post it unasked.
    if (!clientOpen() || DBclient.isEditing())
        return false;
    return DBclient.locate(QStringLiteral("ClientID"), clientId);
}

void TfmClient::ButtonBarBtnClick(int tag)
{
    switch (tag) {
    case btAdd:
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
        Notebook->setCurrentIndex(pgGeneral);
        DBclient.insert();
        eLastName->setFocus();
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

void TfmClient::nextClient()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    if (!DBclient.next())
        DBclient.first();
}

void TfmClient::priorClient()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    if (!DBclient.prior())
        DBclient.last();
}

bool TfmClient::SaveClient()
{
    if (!clientOpen() || !DBclient.isEditing())
        return false;
    // A date still being typed is part of what is saved, or the reason nothing is.
    if (!ui::commitDataControls(this, &DBclient))
        return false;
    try {
        ApplyPreferredPhone(DBclient);
        if (DBclient.state() == db::DataSet::State::Insert) {
            DBclient.field(CLIENT::DependentID).setInteger(0);
            // A number once taken is not given back: a save that fails after this line takes a
            // further number the next time.
            ui::WaitCursor hourglass;
            DBclient.field(CLIENT::ClientID).setInteger(GetNextClientID(DBclientid.database()));
        }
        DBclient.post();
        return true;
    } catch (const db::RecordDeletedError &) {
        showError(QStringLiteral("This client was deleted by another user after you began editing it; nothing was "
                                 "saved.\r\rWhat you typed is still on screen. Press Cancel to leave it."));
    } catch (const db::RecordChangedError &) {
        keepEditsOverCurrentRow();
        showError(QStringLiteral("This client was changed by another user after you began editing it; nothing was "
                                 "saved.\r\rYour changes are still on screen, now over the other user's version of "
                                 "the client. Press Save to store them, or Cancel to keep the other user's version."));
    } catch (const db::Error &e) {
        showError(e.message());
    }
    return false;
}

void TfmClient::keepEditsOverCurrentRow()
{
    // The row as the other user left it, with this user's changes on top: the next Save is then
    // checked against what the other user wrote, and overwrites only what this user changed.
    QList<std::pair<int, QVariant>> mine;
    for (int i = 0; i < DBclient.fieldCount(); ++i)
        if (DBclient.isFieldModified(i))
            mine.append({i, DBclient.field(i).value()});
    try {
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
    if (DBclient.isEmpty())
        close();
}

void TfmClient::deleteClient()
{
    if (!clientOpen() || DBclient.isEditing() || Notebook->currentIndex() != pgGeneral || DBclient.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected. \r\rAre You Sure?"), this, QString(), ui::MsgButton::No))
        return;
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

void TfmClient::SortByClick(int tag)
{
    tag = qBound(0, tag, ClientSortOrderCount - 1);
    for (int i = 0; i < ClientSortOrderCount; ++i) {
        SortMenuItems[i]->setChecked(i == tag);
        SortPopupItems[i]->setChecked(i == tag);
    }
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
    const ClientSortOrder &order = SortOrders[m_sortTag];
    try {
        if (!order.findPrompt) {
            findByName();
        } else {
            QString text;
            if (!ui::inputQuery(QStringLiteral("Find"), QString::fromLatin1(order.findPrompt), text, this))
                return;
            if (text.isEmpty())
                return;
            if (m_sortTag == SortByClientID) {
                bool ok = false;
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

void TfmClient::SetAsDefaultClientClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    m_ctx.UserIni->writeInteger(QStringLiteral("Defaults"), QStringLiteral("DefaultID"),
                                  DBclient.field(CLIENT::ClientID).asInteger());
}

void TfmClient::GoToDefaultClient()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    try {
        LocateClient(m_ctx.UserIni->readInteger(QStringLiteral("Defaults"), QStringLiteral("DefaultID"), 1));
    } catch (const db::Error &e) {
        showError(e.message());
    }
    UpdateCaption(Notebook->currentIndex());
}
void TfmClient::purgeClient(const PersonKey &person)
{
    {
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
    updateEditState();
    clientRowChanged();
}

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
    showPerson({dlg.ClientID, dlg.DependentID});
}

void TfmClient::showPerson(const PersonKey &person)
{
    try {
        if (!LocateClient(person.ClientID)) {
            showError(QStringLiteral("Invalid Client ID"));
            return;
        }
        if (person.DependentID != 0) {
            Notebook->setCurrentIndex(pgDependents);
            DBdepend.locate(QStringLiteral("DependentID"), person.DependentID);
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
    UpdateCaption(Notebook->currentIndex());
}

void TfmClient::refreshClientList()
{
    if (auto *list = qobject_cast<TfmClientList *>(m_clientList.data()))
        list->Refresh();
}

void TfmClient::ListClick()
{
    if (ListOpen && m_clientList) {
        if (auto *frame = qobject_cast<QMdiSubWindow *>(m_clientList->parentWidget()))
            frame->mdiArea()->setActiveSubWindow(frame);
        m_clientList->raise();
        return;
    }
    ListOpen = true;
    updateEditState();
    try {
        auto *list = new TfmClientList(m_ctx);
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
        if (!DBclient.isEmpty())
            list->GoToPerson({DBclient.field(CLIENT::ClientID).asInteger(), 0});
        m_ctx.ShowChildWindow(list);
    } catch (const std::exception &e) {
        ListOpen = false;
        updateEditState();
        showError(QString::fromUtf8(e.what()));
    }
}
