// The main window's menu bar, tool panel and commands: which item opens what, the single-instance
// rule of tool windows, the guard against open child windows and the "&Window" list.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QToolButton>
#include <QUrl>

#include "platform/os/paths.h"
#include "platform/ui/calculator.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/fmmain.h"
#include "shell/fmuseriniselect.h"
#include "shell/printersetup.h"
#include "shell/schema/codedvalues.h"

namespace {

// Room a flat button's frame keeps on each side of its caption (the style's frame width).
constexpr int kCaptionMargin = 2;

// `icon` at the panel's size. Some themes and styles have an icon only at 16 pixels, which would
// sit smaller and higher than its neighbours and lift its caption out of line.
QIcon panelIcon(const QIcon &icon)
{
    const QSize size(TToolPanel::IconSize, TToolPanel::IconSize);
    const QPixmap pixmap = icon.pixmap(size);
    if (pixmap.isNull() || pixmap.size() == size)
        return icon;
    return QIcon(pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The widest caption of `buttons` in `font`.
int widestCaption(const QList<QToolButton *> &buttons, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QToolButton *b : buttons)
        widest = std::max(widest, metrics.horizontalAdvance(b->text()));
    return widest;
}

// The frame of a child window. When the window frees itself the frame follows; when the frame is
// freed first it frees the window, and must not hear of that any more.
class ChildWindowFrame : public QMdiSubWindow
{
public:
    QMetaObject::Connection windowGone;
    ~ChildWindowFrame() override { QObject::disconnect(windowGone); }
};

} // namespace

// ---- tool panel ------------------------------------------------------------------------------

TToolPanel::TToolPanel(QWidget *parent) : QWidget(parent) {}

void TToolPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TToolPanel::layoutButtons()
{
    const int w = width() / ButtonCount;
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(i == 0 ? 0 : i * w + 1, 0, w, height());
    fitCaptions(w);
}

void TToolPanel::fitCaptions(int buttonWidth)
{
    QFont caption = QApplication::font(this);
    const int room = buttonWidth - 2 * kCaptionMargin;
    while (widestCaption(buttons, caption) > room && caption.pointSizeF() - 0.5 >= MinCaptionPoints)
        caption.setPointSizeF(caption.pointSizeF() - 0.5);
    const bool captions = widestCaption(buttons, caption) <= room;
    const int captionHeight = captions ? QFontMetrics(caption).height() : 0;
    const int icon = std::clamp(height() - captionHeight - 2 * kCaptionMargin - 2, 8, 32);
    for (QToolButton *b : std::as_const(buttons)) {
        b->setFont(caption);
        b->setIconSize(QSize(icon, icon));
        b->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }
}

int TToolPanel::preferredHeight() const
{
    return IconSize + QFontMetrics(QApplication::font(this)).height() + 2 * kCaptionMargin + 2;
}

int TToolPanel::preferredWidth() const
{
    return ButtonCount * (widestCaption(buttons, QApplication::font(this)) + 2 * kCaptionMargin) + 1;
}

QSize DefaultMainWindowSize(const QSize &available, int toolPanelWidth)
{
    const int width = std::max(available.width() * 9 / 10, std::min(toolPanelWidth, available.width()));
    return {width, available.height() * 9 / 10};
}

// ---- building the menu bar --------------------------------------------------------------------

QAction *TfmMain::addItem(QMenu *menu, const QString &text, const QKeySequence &shortcut, int tag)
{
    QAction *item = menu->addAction(text);
    item->setShortcut(shortcut);
    item->setData(tag);
    item->setEnabled(false);
    m_commandItems << item;
    connect(item, &QAction::triggered, this, [this, item] { runCommand(item); });
    return item;
}

int TfmMain::itemTag(const QAction *item)
{
    return item ? item->data().toInt() : 0;
}

void TfmMain::createMenus()
{
    QMenuBar *bar = menuBar();

    File1 = bar->addMenu(QStringLiteral("&File"));
    ClientsEdit = addItem(File1, QStringLiteral("&Clients"), QKeySequence(QStringLiteral("Ctrl+E")));
    Products1 = addItem(File1, QStringLiteral("P&roducts Control Center"), QKeySequence(QStringLiteral("Ctrl+R")));
    ProductTracking1 = addItem(File1, QStringLiteral("Product &Tracking"), QKeySequence(QStringLiteral("Ctrl+T")));
    File1->addSeparator();
    MassMailingEdit1 = addItem(File1, QStringLiteral("&Mass Mailing"), QKeySequence(QStringLiteral("Ctrl+M")));
    WordProcessing1 = addItem(File1, QStringLiteral("&Word Processing"), QKeySequence(QStringLiteral("Ctrl+W")));
    Imaging1 = addItem(File1, QStringLiteral("&Imaging"), QKeySequence(QStringLiteral("Ctrl+I")));
    File1->addSeparator();
    FundIDs1 = addItem(File1, QStringLiteral("Fund ID's"));
    VykDownload1 = addItem(File1, QStringLiteral("&Vyk Tidepost Manager"), QKeySequence(QStringLiteral("Ctrl+Alt+D")));
    File1->addSeparator();
    BatchQueues1 = File1->addMenu(QStringLiteral("Batch &Queues"));
    Letters1 = addItem(BatchQueues1, QStringLiteral("&Letters"));
    Labels1 = addItem(BatchQueues1, QStringLiteral("La&bels"));
    Envelopes1 = addItem(BatchQueues1, QStringLiteral("&Envelopes"));
    ManageLookupLists1 = File1->addMenu(QStringLiteral("Manage Lookup Lists"));
    EditCompanyNames1 = addItem(ManageLookupLists1, QStringLiteral("Company Names"), {}, 1);
    ProductTypes1 = addItem(ManageLookupLists1, QStringLiteral("Product Types"), {}, 2);
    CommissionAgentNames1 = addItem(ManageLookupLists1, QStringLiteral("Commission Agent Names"), {}, 3);
    InvestmentClassNames1 = addItem(ManageLookupLists1, QStringLiteral("Investment Classes"), {}, 4);
    Tags1 = addItem(ManageLookupLists1, QStringLiteral("Tags"), {}, 9);
    ActivityDescriptions1 = addItem(ManageLookupLists1, QStringLiteral("Activity Descriptions"), {}, 10);
    AnnuityIndexAllocations1 = addItem(ManageLookupLists1, QStringLiteral("Annuity Index Allocation Descriptions"), {}, 11);
    GlobalUpdates1 = File1->addMenu(QStringLiteral("&Global Updates"));
    InterestRates1 = addItem(GlobalUpdates1, QStringLiteral("Interest Rates"), {}, 1);
    PriceShare1 = addItem(GlobalUpdates1, QStringLiteral("Price/Share"), {}, 2);
    Dividends1 = addItem(GlobalUpdates1, QStringLiteral("Dividends"), {}, 3);
    GlobalUpdateByCusip = addItem(GlobalUpdates1, QStringLiteral("Unit Values - CUSIP, Fund # or Q-Symbol"));
    InvestmentClasses1 = addItem(GlobalUpdates1, QStringLiteral("Investment Classes"));
    ProductUpdates1 = File1->addMenu(QStringLiteral("&Product Updates"));
    CommissionPremium1 = addItem(ProductUpdates1, QStringLiteral("&Commissions/Premiums"));
    CheckReceipts1 = addItem(ProductUpdates1, QStringLiteral("Check &Receipts/Disbursements"));
    File1->addSeparator();
    CUSIPEditor1 = addItem(File1, QStringLiteral("CUSIP Editor"));
    TransactionTypes1 = addItem(File1, QStringLiteral("Transaction T&ypes"));
    ZipCodeEditor1 = addItem(File1, QStringLiteral("&Zip Codes"));
    File1->addSeparator();
    BackupData1 = addItem(File1, QStringLiteral("Data &Backup/Restore"));
    File1->addSeparator();
    Exit1 = addItem(File1, QStringLiteral("E&xit"));

    Agent1 = bar->addMenu(QStringLiteral("&Agent"));
    AgentSetup2 = addItem(Agent1, QStringLiteral("&Setup"));
    Agent1->addSeparator();
    AgentsEdit1 = addItem(Agent1, QStringLiteral("&Agents/Rep's"));
    Brokers1 = addItem(Agent1, QStringLiteral("&Brokers"));
    Companies1 = addItem(Agent1, QStringLiteral("Co&mpanies"));
    Agent1->addSeparator();
    AgentNotes1 = addItem(Agent1, QStringLiteral("&Notes"));
    ContactManager2 = addItem(Agent1, QStringLiteral("Activity &Calendar"));
    ActivityReminder1 = addItem(Agent1, QStringLiteral("Activity &Reminder"));
    ActivityReminder1->setVisible(false);
    QuickDial1 = addItem(Agent1, QStringLiteral("&Quick Dial"));

    Reports1 = bar->addMenu(QStringLiteral("&Reports"));
    ReportCenter1 = addItem(Reports1, QStringLiteral("&Report Center"), QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    Reports1->addSeparator();
    ClientList1 = addItem(Reports1, QStringLiteral("Client Lis&t"), {}, 0);
    Birthdates1 = addItem(Reports1, QStringLiteral("&Birthdates"), {}, 2);
    Birthdates1->setToolTip(QStringLiteral("Birthdate/Wedding Anniversary"));
    Birthdates1->setStatusTip(QStringLiteral("Birthdate/Wedding Anniversary"));
    // The status bar is hidden most of the time: the hint shows beside the item itself.
    Reports1->setToolTipsVisible(true);
    Reports1->addSeparator();
    ProductDates1 = addItem(Reports1, QStringLiteral("&Product Dates"), {}, 0);
    AgentProduction1 = addItem(Reports1, QStringLiteral("&Agent Production"), {}, 1);
    CompanyReport1 = addItem(Reports1, QStringLiteral("&Company"), {}, 2);
    InsurancePlans1 = addItem(Reports1, QStringLiteral("&Insurance Plans"), {}, 3);
    FixedAnnuity1 = addItem(Reports1, QStringLiteral("&Fixed Annuity"), {}, 4);
    StocksFunds1 = addItem(Reports1, QStringLiteral("&Stocks/Funds"), {}, 5);
    VariableAnnuity1 = addItem(Reports1, QStringLiteral("&Variable Annuity"), {}, 6);
    VariableLife1 = addItem(Reports1, QStringLiteral("Variable &Life"), {}, 7);
    Reports1->addSeparator();
    BookofBusiness1 = addItem(Reports1, QStringLiteral("Boo&k of Business"));
    AgentAppointment1 = addItem(Reports1, QStringLiteral("A&gent Appointment"));
    Commissions1 = Reports1->addMenu(QStringLiteral("Co&mmissions"));
    PolicyCommissions = addItem(Commissions1, QStringLiteral("&Policy"));
    AnnuityCommission = addItem(Commissions1, QStringLiteral("&Annuity"));
    CommAudit1 = addItem(Reports1, QStringLiteral("C&ommission Audit"));

    Utilities1 = bar->addMenu(QStringLiteral("&Utilities"));
    Calculator1 = addItem(Utilities1, QStringLiteral("Calc&ulator"));
    Utilities1->addSeparator();
    CreateTables1 = addItem(Utilities1, QStringLiteral("&Create Tables"));
    RebuildIndexes1 = addItem(Utilities1, QStringLiteral("Pack and Reinde&x"));
    ExportData1 = addItem(Utilities1, QStringLiteral("&Export Data"));
    DataDictionary1 = addItem(Utilities1, QStringLiteral("&Data Dictionary"));
    DataDictionary1->setVisible(false);
    TableViewer1 = addItem(Utilities1, QStringLiteral("&Table Viewer"));
    SQLQueryTool1 = addItem(Utilities1, QStringLiteral("&Query Tool"));
    Utilities1->addSeparator();
    FTPToQuorvin1 = addItem(Utilities1, QStringLiteral("Zip Compress Database To Quorvin FTP"));
    ZIPBackupTool1 = addItem(Utilities1, QStringLiteral("&ZIP Backup Tool"));
    ZIPBackupTool1->setVisible(false);
    Utilities1->addSeparator();
    ChangeDatabase1 = addItem(Utilities1, QStringLiteral("&Change Configuration File"));
    CreateLinearClienTAbsTable1 = addItem(Utilities1, QStringLiteral("&Update Linear Client Table"));
    Utilities1->addSeparator();
    Lock1 = addItem(Utilities1, QStringLiteral("Minimize and &Lock"));
    DatabaseValidator1 = addItem(Utilities1, QStringLiteral("Database Validator"));
    DatabaseValidator1->setVisible(false);

    Setup1 = bar->addMenu(QStringLiteral("Setup"));
    AutodialSetup1 = addItem(Setup1, QStringLiteral("&Autodial Setup"));
    EMailSettings1 = addItem(Setup1, QStringLiteral("E-&Mail Settings"));
    FaxSetup1 = addItem(Setup1, QStringLiteral("&Fax Setup"));
    StartupSettings1 = addItem(Setup1, QStringLiteral("&Startup Settings"));
    Setup1->addSeparator();
    PrinterSetup1 = addItem(Setup1, QStringLiteral("&Printer Setup"));
    PrintDefaults1 = addItem(Setup1, QStringLiteral("Print &Defaults"));
    ReportTitles1 = addItem(Setup1, QStringLiteral("&Report Setup"));
    LabelStyles1 = addItem(Setup1, QStringLiteral("&Label Styles"));
    EnvelopeStyles1 = addItem(Setup1, QStringLiteral("&Envelope Styles"));
    Setup1->addSeparator();
    EventReminder1 = Setup1->addMenu(QStringLiteral("&Event Reminder"));
    ChangeRefreshInterval1 = addItem(EventReminder1, QStringLiteral("Change &Refresh Interval"));
    EventReminderEnabled1 = addItem(EventReminder1, QStringLiteral("Enabled"));
    EventReminderEnabled1->setCheckable(true);
    EventReminderEnabled1->setChecked(true);
    EnableAudibleNotification1 = addItem(EventReminder1, QStringLiteral("&Enable Audible Notification"));
    EnableAudibleNotification1->setCheckable(true);
    SetPopupHintDelay1 = addItem(Setup1, QStringLiteral("&Set Popup &Hint Pause"));
    SetPopupHintHidePause1 = addItem(Setup1, QStringLiteral("Set P&opup Hint Hide Pause"));

    Window1 = bar->addMenu(QStringLiteral("&Window"));
    ArrangeIcons1 = addItem(Window1, QStringLiteral("&Arrange Icons"));
    connect(Window1, &QMenu::aboutToShow, this, &TfmMain::fillWindowMenu);

    Help1 = bar->addMenu(QStringLiteral("&Help"));
    HelpContents1 = addItem(Help1, QStringLiteral("&Contents"));
    TopicSearch1 = addItem(Help1, QStringLiteral("&Topic Search"));
    HowToUseHelp1 = addItem(Help1, QStringLiteral("&How To Use Help"));
    Help1->addSeparator();
    QuorvinHomePage1 = addItem(Help1, QStringLiteral("Quorvin Home Page"));
    ReportCenterOnlineHelp1 = addItem(Help1, QStringLiteral("&Report Center Online Help"));
    Help1->addSeparator();
    About1 = addItem(Help1, QStringLiteral("&About"));

    // Nothing can be used before the end of the start-up.
    for (QMenu *menu : {File1, Agent1, Reports1, Utilities1, Setup1, Window1, Help1})
        menu->menuAction()->setEnabled(false);

    // Items that share one handler, told apart by their Tag.
    const QList<QList<QAction *>> groups = {
        {ClientList1, Birthdates1},
        {ProductDates1, AgentProduction1, CompanyReport1, InsurancePlans1, FixedAnnuity1, StocksFunds1,
         VariableAnnuity1, VariableLife1},
        {EditCompanyNames1, ProductTypes1, CommissionAgentNames1, InvestmentClassNames1, Tags1,
         ActivityDescriptions1, AnnuityIndexAllocations1},
        {InterestRates1, PriceShare1, Dividends1},
    };
    for (const QList<QAction *> &group : groups)
        for (QAction *item : group)
            m_leadOf.insert(item, group.first());

    m_guarded = {BackupData1,   AgentSetup2,   CreateTables1,  RebuildIndexes1,
                 ExportData1,   FTPToQuorvin1, ZIPBackupTool1, ChangeDatabase1};

    // The commands the main window carries out itself.
    setCommand(Exit1, [this](int) { close(); });
    setCommand(Calculator1, [this](int) {
        ui::CalculatorDialog calculator(this);
        calculator.exec();
    });
    setCommand(ChangeDatabase1, [this](int) {
        const QString name = SelectUserConfig(this);
        if (!name.isEmpty())
            SwitchUserConfig(name);
    });
    setCommand(PrinterSetup1, [this](int) { ShowPrinterSetup(this); });
    setCommand(ArrangeIcons1, [this](int) { ArrangeIcons1Click(); });
    setCommand(HelpContents1, [this](int) {
        ui::showInformation(QStringLiteral("The help file %1 cannot be shown on this system.")
                                .arg(QDir::toNativeSeparators(HelpFile)),
                            this);
    });
    setCommand(TopicSearch1, [this](int) {
        ui::showInformation(QStringLiteral("The help file %1 cannot be searched on this system.")
                                .arg(QDir::toNativeSeparators(HelpFile)),
                            this);
    });
    setCommand(HowToUseHelp1, [](int) {});
    setCommand(QuorvinHomePage1, [this](int) { openUrl(HomePageUrl()); });
    setCommand(ReportCenterOnlineHelp1, [this](int) { openUrl(ReportCenterHelpUrl()); });
}

QToolButton *TfmMain::addButton(const QString &hint, const QString &caption, const char *icon,
                                QStyle::StandardPixmap fallback, QAction *item, int tag)
{
    auto *button = new QToolButton(ToolPanel);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setText(caption);
    button->setIcon(panelIcon(QIcon::fromTheme(QString::fromLatin1(icon), style()->standardIcon(fallback))));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setEnabled(false);
    ToolPanel->buttons << button;
    m_buttonOf.insert(item, button);
    connect(button, &QToolButton::clicked, this, [this, item, tag] { runCommand(item, tag); });
    return button;
}

void TfmMain::createToolPanel()
{
    ToolPanel = new TToolPanel(this);
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    ClientSBtn = addButton(QStringLiteral("Client Information"), QStringLiteral("Clients"), "system-users",
                           QStyle::SP_DirHomeIcon, ClientsEdit);
    ProductSBtn = addButton(QStringLiteral("Product Control Center"), QStringLiteral("Products"), "package-x-generic",
                            QStyle::SP_FileDialogDetailedView, Products1);
    CalendarSBtn = addButton(QStringLiteral("Activity Calendar"), QStringLiteral("Calendar"), "x-office-calendar",
                             QStyle::SP_FileDialogInfoView, ContactManager2);
    TrackingSBtn = addButton(QStringLiteral("Product Tracking"), QStringLiteral("Tracking"), "edit-find",
                             QStyle::SP_FileDialogContentsView, ProductTracking1);
    MassMailSBtn = addButton(QStringLiteral("Mass Mailing"), QStringLiteral("Mailing"), "mail-send",
                             QStyle::SP_ArrowForward, MassMailingEdit1);
    ImagingSBtn = addButton(QStringLiteral("Imaging"), QStringLiteral("Imaging"), "image-x-generic",
                            QStyle::SP_DesktopIcon, Imaging1);
    AgentNotesSBtn = addButton(QStringLiteral("Agent Notes"), QStringLiteral("Notes"), "accessories-text-editor",
                               QStyle::SP_FileDialogContentsView, AgentNotes1);
    ReportCenterSBtn = addButton(QStringLiteral("Report Center"), QStringLiteral("Reports"), "document-print-preview",
                                 QStyle::SP_FileDialogListView, ReportCenter1);
    CheckDisbSBtn = addButton(QStringLiteral("Check/Disbursements"), QStringLiteral("Checks"), "x-office-spreadsheet",
                              QStyle::SP_FileDialogDetailedView, CheckReceipts1);
    WordProcessingSBtn = addButton(QStringLiteral("Word Processing"), QStringLiteral("Write"), "x-office-document",
                                   QStyle::SP_FileIcon, WordProcessing1);
    QuickDialSBtn = addButton(QStringLiteral("Quick Dial"), QStringLiteral("Dial"), "call-start",
                              QStyle::SP_DialogYesButton, QuickDial1);
    ClientListSBtn = addButton(QStringLiteral("Client List Report"), QStringLiteral("List"), "format-justify-fill",
                               QStyle::SP_FileDialogListView, ClientList1, 0);
    LabelStylesSBtn = addButton(QStringLiteral("Label Styles"), QStringLiteral("Labels"), "document-page-setup",
                                QStyle::SP_FileDialogDetailedView, LabelStyles1);
    EnvelopeStylesSBtn = addButton(QStringLiteral("Envelope Styles"), QStringLiteral("Envelopes"), "mail-message-new",
                                   QStyle::SP_MessageBoxInformation, EnvelopeStyles1);
    PrinterSetupSBtn = addButton(QStringLiteral("Printer Setup"), QStringLiteral("Printer"), "document-print",
                                 QStyle::SP_ComputerIcon, PrinterSetup1);
    ZipCodeSBtn = addButton(QStringLiteral("Zip Code Editor"), QStringLiteral("Zip"), "go-home",
                            QStyle::SP_DirHomeIcon, ZipCodeEditor1);
    CalculatorSBtn = addButton(QStringLiteral("Calculator"), QStringLiteral("Calc"), "accessories-calculator",
                               QStyle::SP_ComputerIcon, Calculator1);
    BackupSBtn = addButton(QStringLiteral("Data Backup/Restore"), QStringLiteral("Backup"), "drive-harddisk",
                           QStyle::SP_DriveHDIcon, BackupData1);
    HelpSBtn = addButton(QStringLiteral("Help Contents"), QStringLiteral("Help"), "help-contents",
                         QStyle::SP_DialogHelpButton, HelpContents1);
    ExitSBtn = addButton(QStringLiteral("Exit Program"), QStringLiteral("Exit"), "application-exit",
                         QStyle::SP_DialogCloseButton, Exit1);
    ToolPanel->setFixedHeight(ToolPanel->preferredHeight());
    ToolPanel->hide();
}

// ---- wiring -----------------------------------------------------------------------------------

void TfmMain::setCommandEnabled(QAction *item, bool enabled)
{
    item->setEnabled(enabled);
    if (QToolButton *button = m_buttonOf.value(item))
        button->setEnabled(enabled);
}

void TfmMain::updateCommandState(QAction *item)
{
    setCommandEnabled(item, m_menusEnabled && hasCommand(item) && !m_openWindowItems.contains(item));
}

void TfmMain::setCommand(QAction *item, Command handler)
{
    if (!item)
        return;
    const QAction *lead = commandLead(item);
    if (handler)
        m_commands.insert(lead, std::move(handler));
    else
        m_commands.remove(lead);
    for (QAction *member : std::as_const(m_commandItems))
        if (commandLead(member) == lead)
            updateCommandState(member);
}

void TfmMain::setToolWindowCommand(QAction *item, ToolWindowFactory create)
{
    if (!create) {
        setCommand(item, {});
        return;
    }
    setCommand(item, [this, item, create = std::move(create)](int tag) {
        // The command is unusable from the moment it is given, not only once its window shows: a
        // window that takes a while to make (a report reading its rows) cannot be asked for twice.
        m_openWindowItems.insert(item);
        setCommandEnabled(item, false);
        QWidget *window = nullptr;
        try {
            ui::WaitCursor hourglass;
            window = create(tag);
        } catch (...) {
            m_openWindowItems.remove(item);
            updateCommandState(item);
            throw;
        }
        if (window) {
            ShowToolWindow(window, item);
        } else {
            m_openWindowItems.remove(item);
            updateCommandState(item);
        }
    });
}

void TfmMain::ShowToolWindow(QWidget *window, QAction *item)
{
    if (!window)
        return;
    // A window that closes itself (its own Close button) frees itself, and its frame goes with it;
    // closing the frame closes the window first, so the window's close handler runs either way.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *sub = new ChildWindowFrame;
    sub->setWidget(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    MdiArea->addSubWindow(sub);
    sub->windowGone = connect(window, &QObject::destroyed, sub, [sub] { sub->deleteLater(); });
    if (item) {
        m_openWindowItems.insert(item);
        setCommandEnabled(item, false);
        const QPointer<QAction> guard(item);
        connect(window, &QObject::destroyed, this, [this, guard] {
            if (!guard)
                return;
            m_openWindowItems.remove(guard.data());
            updateCommandState(guard.data());
        });
    }
    window->show();
}

void TfmMain::runCommand(QAction *item, int tag)
{
    if (!item)
        return;
    const auto found = m_commands.constFind(commandLead(item));
    // A command whose window is not part of the program, or whose tool window is open already.
    if (found == m_commands.constEnd() || m_openWindowItems.contains(item))
        return;
    if (tag < 0)
        tag = itemTag(item);
    if (m_guarded.contains(item) && ChildWindowsOpen())
        return;
    if (item == Products1 && !LoginUser.isEmpty() && LoginLevel > schema::UserLevelProductScreensMax) {
        ui::showError(QStringLiteral("Insufficient Rights to view this information"), this);
        return;
    }
    // A copy: the handler may register commands itself.
    const Command handler = found.value();
    if (item == CreateLinearClienTAbsTable1) {
        // The rebuild reports its own errors; whatever escapes it is of no further use here.
        try {
            handler(tag);
        } catch (...) {
        }
        return;
    }
    if (item == AgentSetup2) {
        // The agent setup edits the agency record; the main window's read-only copy is read again
        // afterwards, also when the setup failed.
        const bool agentOpen = DBagent && DBagent->isActive();
        if (DBagent)
            DBagent->close();
        try {
            handler(tag);
        } catch (...) {
            if (agentOpen)
                OpenAgentRecord();
            throw;
        }
        if (agentOpen)
            OpenAgentRecord();
        return;
    }
    if (item == CreateTables1 && DBagent && DBagent->isActive())
        DBagent->refresh();
    handler(tag);
}

bool TfmMain::ChildWindowsOpen()
{
    if (MdiArea->subWindowList().isEmpty())
        return false;
    ui::showWarning(QStringLiteral("Close all open windows first then retry"), this);
    return true;
}

// ---- the "&Window" menu ---------------------------------------------------------------------

void TfmMain::fillWindowMenu()
{
    for (QAction *a : std::as_const(m_windowListItems))
        delete a;
    m_windowListItems.clear();
    const QList<QMdiSubWindow *> windows = MdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListItems << Window1->addSeparator();
    int n = 0;
    for (QMdiSubWindow *sub : windows) {
        ++n;
        const QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        QAction *a = Window1->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
        a->setCheckable(true);
        a->setChecked(sub == MdiArea->activeSubWindow());
        const QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            MdiArea->setActiveSubWindow(target);
        });
        m_windowListItems << a;
    }
}

void TfmMain::ArrangeIcons1Click()
{
    // Minimised child windows in rows along the bottom of the client area, left to right.
    const QSize area = MdiArea->viewport()->size();
    int x = 0;
    int bottom = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow *sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        sub->move(x, bottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
}

// ---- web pages --------------------------------------------------------------------------------

QUrl TfmMain::HomePageUrl()
{
    return QUrl(QStringLiteral("https://www.quorvin.com/"));
}

QUrl TfmMain::ReportCenterHelpUrl()
{
    return QUrl(QStringLiteral("https://www.quorvin.com/support/report-center/"));
}

void TfmMain::openUrl(const QUrl &url)
{
    if (m_env.openUrl)
        m_env.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

// ---- the handlers -----------------------------------------------------------------------------

void TfmMain::ClientsEditClick() { runCommand(ClientsEdit); }
void TfmMain::Products1Click() { runCommand(Products1); }
void TfmMain::ProductTracking1Click() { runCommand(ProductTracking1); }
void TfmMain::MassMailingEdit1Click() { runCommand(MassMailingEdit1); }
void TfmMain::WordProcessing1Click() { runCommand(WordProcessing1); }
void TfmMain::Imaging1Click() { runCommand(Imaging1); }
void TfmMain::FundIDs1Click() { runCommand(FundIDs1); }
void TfmMain::VykDownload1Click() { runCommand(VykDownload1); }
void TfmMain::Letters1Click() { runCommand(Letters1); }
void TfmMain::Labels1Click() { runCommand(Labels1); }
void TfmMain::Envelopes1Click() { runCommand(Envelopes1); }
void TfmMain::EditCompanyNames1Click(int tag) { runCommand(EditCompanyNames1, tag); }
void TfmMain::InterestRates1Click(int tag) { runCommand(InterestRates1, tag); }
void TfmMain::GlobalUpdateByCusipClick() { runCommand(GlobalUpdateByCusip); }
void TfmMain::InvestmentClasses1Click() { runCommand(InvestmentClasses1); }
void TfmMain::CommissionPremium1Click() { runCommand(CommissionPremium1); }
void TfmMain::CheckReceipts1Click() { runCommand(CheckReceipts1); }
void TfmMain::CUSIPEditor1Click() { runCommand(CUSIPEditor1); }
void TfmMain::TransactionTypes1Click() { runCommand(TransactionTypes1); }
void TfmMain::ZipCodeEditor1Click() { runCommand(ZipCodeEditor1); }
void TfmMain::BackupData1Click() { runCommand(BackupData1); }
void TfmMain::Exit1Click() { runCommand(Exit1); }
void TfmMain::AgentSetup2Click() { runCommand(AgentSetup2); }
void TfmMain::AgentsEdit1Click() { runCommand(AgentsEdit1); }
void TfmMain::Brokers1Click() { runCommand(Brokers1); }
void TfmMain::Companies1Click() { runCommand(Companies1); }
void TfmMain::AgentNotes1Click() { runCommand(AgentNotes1); }
void TfmMain::ContactManager2Click() { runCommand(ContactManager2); }
void TfmMain::ActivityReminder1Click() { runCommand(ActivityReminder1); }
void TfmMain::QuickDial1Click() { runCommand(QuickDial1); }
void TfmMain::ReportCenter1Click() { runCommand(ReportCenter1); }
void TfmMain::ClientList1Click(int tag) { runCommand(ClientList1, tag); }
void TfmMain::ProductDates1Click(int tag) { runCommand(ProductDates1, tag); }
void TfmMain::BookofBusiness1Click() { runCommand(BookofBusiness1); }
void TfmMain::AgentAppointment1Click() { runCommand(AgentAppointment1); }
void TfmMain::PolicyCommissionsClick() { runCommand(PolicyCommissions); }
void TfmMain::AnnuityCommissionClick() { runCommand(AnnuityCommission); }
void TfmMain::CommAudit1Click() { runCommand(CommAudit1); }
void TfmMain::Calculator1Click() { runCommand(Calculator1); }
void TfmMain::CreateTables1Click() { runCommand(CreateTables1); }
void TfmMain::RebuildIndexes1Click() { runCommand(RebuildIndexes1); }
void TfmMain::ExportData1Click() { runCommand(ExportData1); }
void TfmMain::DataDictionary1Click() { runCommand(DataDictionary1); }
void TfmMain::TableViewer1Click() { runCommand(TableViewer1); }
void TfmMain::SQLQueryTool1Click() { runCommand(SQLQueryTool1); }
void TfmMain::FTPToQuorvin1Click() { runCommand(FTPToQuorvin1); }
void TfmMain::ZIPBackupTool1Click() { runCommand(ZIPBackupTool1); }
void TfmMain::ChangeDatabase1Click() { runCommand(ChangeDatabase1); }
void TfmMain::CreateLinearClienTAbsTable1Click() { runCommand(CreateLinearClienTAbsTable1); }
void TfmMain::Lock1Click() { runCommand(Lock1); }
void TfmMain::DatabaseValidator1Click() { runCommand(DatabaseValidator1); }
void TfmMain::AutodialSetup1Click() { runCommand(AutodialSetup1); }
void TfmMain::EMailSettings1Click() { runCommand(EMailSettings1); }
void TfmMain::FaxSetup1Click() { runCommand(FaxSetup1); }
void TfmMain::StartupSettings1Click() { runCommand(StartupSettings1); }
void TfmMain::PrinterSetup1Click() { runCommand(PrinterSetup1); }
void TfmMain::PrintDefaults1Click() { runCommand(PrintDefaults1); }
void TfmMain::ReportTitles1Click() { runCommand(ReportTitles1); }
void TfmMain::LabelStyles1Click() { runCommand(LabelStyles1); }
void TfmMain::EnvelopeStyles1Click() { runCommand(EnvelopeStyles1); }
void TfmMain::SetPopupHintDelay1Click() { runCommand(SetPopupHintDelay1); }
void TfmMain::SetPopupHintHidePause1Click() { runCommand(SetPopupHintHidePause1); }
void TfmMain::HelpContents1Click() { runCommand(HelpContents1); }
void TfmMain::TopicSearch1Click() { runCommand(TopicSearch1); }
void TfmMain::About1Click() { runCommand(About1); }
