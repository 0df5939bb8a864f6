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
#include "shell/core/printersetup.h"
#include "shell/schema/codedvalues.h"

namespace {

// Room a flat button's frame keeps on each side of its caption (the style's frame width).
constexpr int kCaptionMargin = 2;

// `icon` at the panel's size. Some themes and styles have an icon only at 16 pixels, which would
// sit smaller and higher than its neighbours and lift its caption out of line.
QIcon panelIcon(const QIcon &icon)
{
    // The request is an upper bound for QIcon: an icon that exists only at 16 pixels gives back a
    // 16 pixel pixmap, and that difference is what the test below detects. A null pixmap has
    // nothing to scale, so the icon goes back as it came.
    const QSize size(TToolPanel::IconSize, TToolPanel::IconSize);
    const QPixmap pixmap = icon.pixmap(size);
    if (pixmap.isNull() || pixmap.size() == size)
        return icon;
    // The aspect ratio is kept, so an icon that is not square fills the size in one direction
    // only.
    return QIcon(pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The widest caption of `buttons` in `font`.
int widestCaption(const QList<QToolButton *> &buttons, const QFont &font)
{
    // Measured with the font passed in and not with the buttons' own, so fitCaptions can try a
    // smaller size before setting it on a button. An empty list gives 0.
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
    // Set by ShowToolWindow to the connection from the window's destroyed signal to this frame's
    // deleteLater.
    QMetaObject::Connection windowGone;
    // The body of this destructor runs before the base classes delete the frame's children, so the
    // connection is already cut when the inner window dies and the half-destroyed frame gets no
    // deleteLater.
    ~ChildWindowFrame() override { QObject::disconnect(windowGone); }
};

// ---- the table of the menu bar and the tool panel ------------------------------------------------

// What an item says (as its hint, disabled) while no window of the program answers it.
constexpr const char *NotBuilt = "Not available in this version of the program";

// Bits that a row can combine: Checkable | Checked is 6, an item that can be ticked and starts
// ticked. Checked is of use only together with Checkable.
enum RowFlag : unsigned { Hidden = 1, Checkable = 2, Checked = 4 };

// One row of the menu bar: a menu, the end of a sub-menu, a separator or an item. An item either
// gets its handler from a subsystem's wiring (or the main window's own, below) or carries the
// reason it stays disabled; the tests hold every item to one of the two.
struct MenuRow
{
    // The helpers below fill this struct by position, so a field added or moved in the middle
    // shifts the values they pass. New fields belong at the end, with a default.
    enum Kind { Menu, SubMenu, EndSubMenu, Separator, Item } kind;
    const char *caption = nullptr;
    QMenu *TfmMain::*menu = nullptr;       // Menu, SubMenu
    QAction *TfmMain::*item = nullptr;     // Item
    const char *shortcut = nullptr;
    // Stored as the action's data and handed to the handler. It tells items with a common handler
    // apart, so it has to be unique only within such a group: both InterestRates1 and
    // EditCompanyNames1 carry 1.
    int tag = 0;
    const char *unavailable = nullptr;     // the reason the item stays disabled; nullptr: it is wired
    const char *hint = nullptr;
    unsigned flags = 0;
};

// The tool panel's buttons from the left, each running its item's command: hint, caption and icon
// (a name in the desktop's icon theme, and the style's icon without one).
struct ButtonRow
{
    // Has to point to an action that createMenus has already made, because createToolPanel reads
    // its tag and uses it as the key of the button.
    QAction *TfmMain::*item;
    QToolButton *TfmMain::*button;
    const char *hint;
    const char *caption;
    const char *icon;
    QStyle::StandardPixmap fallback;
};

constexpr MenuRow menu(QMenu *TfmMain::*m, const char *caption)
{
    return {MenuRow::Menu, caption, m};
}
constexpr MenuRow sub(QMenu *TfmMain::*m, const char *caption)
{
    return {MenuRow::SubMenu, caption, m};
}
constexpr MenuRow endSub()
{
    // Carries no menu: createMenus simply goes back to the last top-level menu.
    return {MenuRow::EndSubMenu};
}
constexpr MenuRow sep()
{
    return {MenuRow::Separator};
}
constexpr MenuRow item(QAction *TfmMain::*a, const char *caption, const char *shortcut = nullptr, int tag = 0,
                       unsigned flags = 0, const char *hint = nullptr)
{
    // The nullptr after the tag is the unavailable reason. Leaving it empty declares that a
    // handler will be registered for the item with setCommand or setToolWindowCommand.
    return {MenuRow::Item, caption, nullptr, a, shortcut, tag, nullptr, hint, flags};
}
// An item that no window answers yet.
constexpr MenuRow unbuilt(QAction *TfmMain::*a, const char *caption, const char *shortcut = nullptr, int tag = 0,
                          unsigned flags = 0)
{
    // NotBuilt takes the place of the hint too, since createMenus prefers the reason over a row's
    // own hint.
    return {MenuRow::Item, caption, nullptr, a, shortcut, tag, NotBuilt, nullptr, flags};
}

using M = TfmMain;

// The order of the rows is the order on screen, and createMenus reads them as a stream: an item
// lands in the menu or sub-menu opened last. The first row must therefore be a menu, and each
// sub-menu needs its endSub() or the items after it would fall into it. Sub-menus cannot be
// nested. An item that shares a handler with others also has to be entered in the groups in
// createMenus; its tag alone does not join it to them.
const MenuRow MenuRows[] = {
    menu(&M::File1, "&File"),
    item(&M::ClientsEdit, "&Clients", "Ctrl+E"),
    item(&M::Products1, "P&roducts Control Center", "Ctrl+R"),
    item(&M::ProductTracking1, "Product &Tracking", "Ctrl+T"),
    sep(),
    item(&M::MassMailingEdit1, "&Mass Mailing", "Ctrl+M"),
    item(&M::WordProcessing1, "&Word Processing", "Ctrl+W"),
    item(&M::Imaging1, "&Imaging", "Ctrl+I"),
    sep(),
    item(&M::FundIDs1, "Fund ID's"),
    item(&M::VykDownload1, "&Vyk Tidepost Manager", "Ctrl+Alt+D"),
    sep(),
    sub(&M::BatchQueues1, "Batch &Queues"),
    item(&M::Letters1, "&Letters"),
    item(&M::Labels1, "La&bels"),
    item(&M::Envelopes1, "&Envelopes"),
    endSub(),
    sub(&M::ManageLookupLists1, "Manage Lookup Lists"),
    item(&M::EditCompanyNames1, "Company Names", nullptr, 1),
    item(&M::ProductTypes1, "Product Types", nullptr, 2),
    item(&M::CommissionAgentNames1, "Commission Agent Names", nullptr, 3),
    item(&M::InvestmentClassNames1, "Investment Classes", nullptr, 4),
    item(&M::Tags1, "Tags", nullptr, 9),
    item(&M::ActivityDescriptions1, "Activity Descriptions", nullptr, 10),
    item(&M::AnnuityIndexAllocations1, "Annuity Index Allocation Descriptions", nullptr, 11),
    endSub(),
    sub(&M::GlobalUpdates1, "&Global Updates"),
    item(&M::InterestRates1, "Interest Rates", nullptr, 1),
    item(&M::PriceShare1, "Price/Share", nullptr, 2),
    item(&M::Dividends1, "Dividends", nullptr, 3),
    item(&M::GlobalUpdateByCusip, "Unit Values - CUSIP, Fund # or Q-Symbol"),
    item(&M::InvestmentClasses1, "Investment Classes"),
    endSub(),
    sub(&M::ProductUpdates1, "&Product Updates"),
    item(&M::CommissionPremium1, "&Commissions/Premiums"),
    item(&M::CheckReceipts1, "Check &Receipts/Disbursements"),
    endSub(),
    sep(),
    item(&M::CUSIPEditor1, "CUSIP Editor"),
    item(&M::TransactionTypes1, "Transaction T&ypes"),
    item(&M::ZipCodeEditor1, "&Zip Codes"),
    sep(),
    item(&M::BackupData1, "Data &Backup/Restore"),
    sep(),
    item(&M::Exit1, "E&xit"),

    menu(&M::Agent1, "&Agent"),
    item(&M::AgentSetup2, "&Setup"),
    sep(),
    item(&M::AgentsEdit1, "&Agents/Rep's"),
    item(&M::Brokers1, "&Brokers"),
    item(&M::Companies1, "Co&mpanies"),
    sep(),
    item(&M::AgentNotes1, "&Notes"),
    item(&M::ContactManager2, "Activity &Calendar"),
    item(&M::ActivityReminder1, "Activity &Reminder"),
    item(&M::QuickDial1, "&Quick Dial"),

    menu(&M::Reports1, "&Reports"),
    item(&M::ReportCenter1, "&Report Center", "Ctrl+Alt+R"),
    sep(),
    item(&M::ClientList1, "Client Lis&t", nullptr, 0),
    // The status bar is hidden most of the time: the hint shows beside the item itself.
    item(&M::Birthdates1, "&Birthdates", nullptr, 2, 0, "Birthdate/Wedding Anniversary"),
    sep(),
    item(&M::ProductDates1, "&Product Dates", nullptr, 0),
    item(&M::AgentProduction1, "&Agent Production", nullptr, 1),
    item(&M::CompanyReport1, "&Company", nullptr, 2),
    item(&M::InsurancePlans1, "&Insurance Plans", nullptr, 3),
    item(&M::FixedAnnuity1, "&Fixed Annuity", nullptr, 4),
    item(&M::StocksFunds1, "&Stocks/Funds", nullptr, 5),
    item(&M::VariableAnnuity1, "&Variable Annuity", nullptr, 6),
    item(&M::VariableLife1, "Variable &Life", nullptr, 7),
    sep(),
    item(&M::BookofBusiness1, "Boo&k of Business"),
    item(&M::AgentAppointment1, "A&gent Appointment"),
    sub(&M::Commissions1, "Co&mmissions"),
    item(&M::PolicyCommissions, "&Policy"),
    item(&M::AnnuityCommission, "&Annuity"),
    endSub(),
    item(&M::CommAudit1, "C&ommission Audit"),

    menu(&M::Utilities1, "&Utilities"),
    item(&M::Calculator1, "Calc&ulator"),
    sep(),
    item(&M::CreateTables1, "&Create Tables"),
    item(&M::RebuildIndexes1, "Pack and Reinde&x"),
    item(&M::ExportData1, "&Export Data"),
    item(&M::DataDictionary1, "&Data Dictionary", nullptr, 0, Hidden),
    item(&M::TableViewer1, "&Table Viewer"),
    item(&M::SQLQueryTool1, "&Query Tool"),
    sep(),
    item(&M::FTPToQuorvin1, "Zip Compress Database To Quorvin FTP"),
    item(&M::ZIPBackupTool1, "&ZIP Backup Tool"),
    sep(),
    item(&M::ChangeDatabase1, "&Change Configuration File"),
    item(&M::CreateLinearClienTAbsTable1, "&Update Linear Client Table"),
    sep(),
    item(&M::Lock1, "Minimize and &Lock"),
    unbuilt(&M::DatabaseValidator1, "Database Validator", nullptr, 0, Hidden),

    menu(&M::Setup1, "Setup"),
    item(&M::AutodialSetup1, "&Autodial Setup"),
    item(&M::EMailSettings1, "E-&Mail Settings"),
    item(&M::FaxSetup1, "&Fax Setup"),
    item(&M::StartupSettings1, "&Startup Settings"),
    sep(),
    item(&M::PrinterSetup1, "&Printer Setup"),
    item(&M::PrintDefaults1, "Print &Defaults"),
    item(&M::ReportTitles1, "&Report Setup"),
    item(&M::LabelStyles1, "&Label Styles"),
    item(&M::EnvelopeStyles1, "&Envelope Styles"),
    sep(),
    sub(&M::EventReminder1, "&Event Reminder"),
    item(&M::ChangeRefreshInterval1, "Change &Refresh Interval"),
    item(&M::EventReminderEnabled1, "Enabled", nullptr, 0, Checkable | Checked),
    item(&M::EnableAudibleNotification1, "&Enable Audible Notification", nullptr, 0, Checkable),
    endSub(),
    item(&M::SetPopupHintDelay1, "&Set Popup &Hint Pause"),
    item(&M::SetPopupHintHidePause1, "Set P&opup Hint Hide Pause"),

    menu(&M::Window1, "&Window"),
    item(&M::ArrangeIcons1, "&Arrange Icons"),

    menu(&M::Help1, "&Help"),
    item(&M::HelpContents1, "&Contents"),
    item(&M::TopicSearch1, "&Topic Search"),
    item(&M::HowToUseHelp1, "&How To Use Help"),
    sep(),
    item(&M::QuorvinHomePage1, "Quorvin Home Page"),
    item(&M::ReportCenterOnlineHelp1, "&Report Center Online Help"),
    sep(),
    item(&M::About1, "&About"),
};

// The number of rows has to agree with TToolPanel::ButtonCount, by which the panel divides its
// width. An item may appear once only, because m_buttonOf keeps a single button for each item and
// a second one would no longer be enabled and disabled with it.
const ButtonRow ButtonRows[] = {
    {&M::ClientsEdit, &M::ClientSBtn, "Client Information", "Clients", "system-users", QStyle::SP_DirHomeIcon},
    {&M::Products1, &M::ProductSBtn, "Product Control Center", "Products", "package-x-generic",
     QStyle::SP_FileDialogDetailedView},
    {&M::ContactManager2, &M::CalendarSBtn, "Activity Calendar", "Calendar", "x-office-calendar",
     QStyle::SP_FileDialogInfoView},
    {&M::ProductTracking1, &M::TrackingSBtn, "Product Tracking", "Tracking", "edit-find",
     QStyle::SP_FileDialogContentsView},
    {&M::MassMailingEdit1, &M::MassMailSBtn, "Mass Mailing", "Mailing", "mail-send", QStyle::SP_ArrowForward},
    {&M::Imaging1, &M::ImagingSBtn, "Imaging", "Imaging", "image-x-generic", QStyle::SP_DesktopIcon},
    {&M::AgentNotes1, &M::AgentNotesSBtn, "Agent Notes", "Notes", "accessories-text-editor",
     QStyle::SP_FileDialogContentsView},
    {&M::ReportCenter1, &M::ReportCenterSBtn, "Report Center", "Reports", "document-print-preview",
     QStyle::SP_FileDialogListView},
    {&M::CheckReceipts1, &M::CheckDisbSBtn, "Check/Disbursements", "Checks", "x-office-spreadsheet",
     QStyle::SP_FileDialogDetailedView},
    {&M::WordProcessing1, &M::WordProcessingSBtn, "Word Processing", "Write", "x-office-document",
     QStyle::SP_FileIcon},
    {&M::QuickDial1, &M::QuickDialSBtn, "Quick Dial", "Dial", "call-start", QStyle::SP_DialogYesButton},
    {&M::ClientList1, &M::ClientListSBtn, "Client List Report", "List", "format-justify-fill",
     QStyle::SP_FileDialogListView},
    {&M::LabelStyles1, &M::LabelStylesSBtn, "Label Styles", "Labels", "document-page-setup",
     QStyle::SP_FileDialogDetailedView},
    {&M::EnvelopeStyles1, &M::EnvelopeStylesSBtn, "Envelope Styles", "Envelopes", "mail-message-new",
     QStyle::SP_MessageBoxInformation},
    {&M::PrinterSetup1, &M::PrinterSetupSBtn, "Printer Setup", "Printer", "document-print", QStyle::SP_ComputerIcon},
    {&M::ZipCodeEditor1, &M::ZipCodeSBtn, "Zip Code Editor", "Zip", "go-home", QStyle::SP_DirHomeIcon},
    {&M::Calculator1, &M::CalculatorSBtn, "Calculator", "Calc", "accessories-calculator", QStyle::SP_ComputerIcon},
    {&M::BackupData1, &M::BackupSBtn, "Data Backup/Restore", "Backup", "drive-harddisk", QStyle::SP_DriveHDIcon},
    {&M::HelpContents1, &M::HelpSBtn, "Help Contents", "Help", "help-contents", QStyle::SP_DialogHelpButton},
    {&M::Exit1, &M::ExitSBtn, "Exit Program", "Exit", "application-exit", QStyle::SP_DialogCloseButton},
};

} // namespace

// ---- tool panel ------------------------------------------------------------------------------

TToolPanel::TToolPanel(QWidget *parent) : QWidget(parent) {}

// Each change of size places the buttons anew and chooses the caption font again, so captions that
// were dropped in a narrow window return when it is widened.
void TToolPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TToolPanel::layoutButtons()
{
    // Whole pixels for each button; the remainder stays empty at the right. The buttons after the
    // first are shifted by one pixel. With 20 buttons and a width of 1001, w is 50, the second
    // button starts at 51 and the last one covers 951 to 1000.
    const int w = width() / ButtonCount;
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(i == 0 ? 0 : i * w + 1, 0, w, height());
    fitCaptions(w);
}

void TToolPanel::fitCaptions(int buttonWidth)
{
    // Starts from the application's font each time and not from the font the buttons have now.
    // Otherwise a caption once made smaller could never grow back.
    QFont caption = QApplication::font(this);
    const int room = buttonWidth - 2 * kCaptionMargin;
    // Goes down in half points until the widest caption fits or the next step would fall below
    // MinCaptionPoints. With a minimum of 7, a 9 point font is tried at 9, 8.5, 8, 7.5 and 7. A
    // font whose size is set in pixels reports -1 point and is left as it is.
    while (widestCaption(buttons, caption) > room && caption.pointSizeF() - 0.5 >= MinCaptionPoints)
        caption.setPointSizeF(caption.pointSizeF() - 0.5);
    // Decided for all buttons at once by the widest caption, so the panel never mixes buttons with
    // and without text.
    const bool captions = widestCaption(buttons, caption) <= room;
    const int captionHeight = captions ? QFontMetrics(caption).height() : 0;
    // The icon gets the height that the caption and the frame leave, within 8 to 32 pixels. A
    // panel 48 high with a caption of 16 gives 48 - 16 - 4 - 2 = 26; a panel 60 high would give 38
    // and is held at 32. Without captions their height counts as 0 and the icon may grow.
    const int icon = std::clamp(height() - captionHeight - 2 * kCaptionMargin - 2, 8, 32);
    for (QToolButton *b : std::as_const(buttons)) {
        b->setFont(caption);
        b->setIconSize(QSize(icon, icon));
        b->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }
}

int TToolPanel::preferredHeight() const
{
    // The reverse of the icon sum in fitCaptions: at this height and with captions in the
    // unreduced font, the icon comes out at IconSize again, as long as that lies within the limits
    // there. The two sums have to be changed together.
    return IconSize + QFontMetrics(QApplication::font(this)).height() + 2 * kCaptionMargin + 2;
}

int TToolPanel::preferredWidth() const
{
    // The width at which the captions fit without a smaller font. If the widest takes 56 pixels
    // and there are 20 buttons, this is 20 * 60 + 1 = 1201; layoutButtons then gets 60 for each
    // button and fitCaptions a room of 56. The 1 pays for the shift of the later buttons.
    return ButtonCount * (widestCaption(buttons, QApplication::font(this)) + 2 * kCaptionMargin) + 1;
}

QSize DefaultMainWindowSize(const QSize &available, int toolPanelWidth)
{
    // Nine tenths of the screen, or more if the tool panel needs it, but never wider than the
    // screen. For a panel of 1201, a screen 1920 wide gives 1728, one of 1280 gives 1201 instead
    // of 1152, and one of 1024 gives the full 1024.
    const int width = std::max(available.width() * 9 / 10, std::min(toolPanelWidth, available.width()));
    return {width, available.height() * 9 / 10};
}

// ---- building the menu bar --------------------------------------------------------------------

QAction *TfmMain::addItem(QMenu *menu, const QString &text, const QKeySequence &shortcut, int tag)
{
    QAction *item = menu->addAction(text);
    item->setShortcut(shortcut);
    item->setData(tag);
    // An item starts disabled and is enabled by updateCommandState once it has a handler and the
    // menus are released.
    item->setEnabled(false);
    // setCommand goes through this list to find the items affected by a handler, so an action made
    // without addItem would never be updated.
    m_commandItems << item;
    // The lambda drops the checked state that triggered sends along; the handler of a checkable
    // item has to ask the action for it.
    connect(item, &QAction::triggered, this, [this, item] { runCommand(item); });
    return item;
}

int TfmMain::itemTag(const QAction *item)
{
    // An item without data also gives 0, so a tag of 0 does not show that one was set.
    return item ? item->data().toInt() : 0;
}

void TfmMain::createMenus()
{
    // Has to run before createToolPanel, whose buttons refer to the actions made here. The table
    // is walked once, with top as the open menu of the bar and current as the menu that takes the
    // next item or separator.
    QMenuBar *bar = menuBar();
    QMenu *top = nullptr;
    QMenu *current = nullptr;
    for (const MenuRow &row : MenuRows) {
        switch (row.kind) {
        case MenuRow::Menu:
            top = current = bar->addMenu(QString::fromLatin1(row.caption));
            this->*row.menu = top;
            // Hints show beside the items themselves: the status bar is hidden most of the time.
            top->setToolTipsVisible(true);
            break;
        case MenuRow::SubMenu:
            // Added to top and not to current, which is why a sub-menu inside a sub-menu would end
            // up beside it.
            current = top->addMenu(QString::fromLatin1(row.caption));
            this->*row.menu = current;
            current->setToolTipsVisible(true);
            break;
        case MenuRow::EndSubMenu:
            // From here on, items go to the menu that holds the sub-menu.
            current = top;
            break;
        case MenuRow::Separator:
            current->addSeparator();
            break;
        case MenuRow::Item: {
            QAction *a = addItem(current, QString::fromLatin1(row.caption),
                                 row.shortcut ? QKeySequence(QString::fromLatin1(row.shortcut)) : QKeySequence(), row.tag);
            this->*row.item = a;
            // Only items with a reason are entered here, so the map also tells which items are
            // disabled on purpose.
            if (row.unavailable)
                m_unavailable.insert(a, QString::fromLatin1(row.unavailable));
            const char *hint = row.unavailable ? row.unavailable : row.hint;
            if (hint) {
                a->setToolTip(QString::fromLatin1(hint));
                a->setStatusTip(QString::fromLatin1(hint));
            }
            // A hidden item is still created, listed and open to a handler; only its place in the
            // menu is missing.
            a->setVisible(!(row.flags & Hidden));
            a->setCheckable(row.flags & Checkable);
            // Comes after setCheckable because an action that is not checkable cannot show a tick.
            a->setChecked(row.flags & Checked);
            break;
        }
        }
    }
    // The list of windows is not kept up to date while windows come and go; it is built afresh
    // each time the menu is about to open.
    connect(Window1, &QMenu::aboutToShow, this, &TfmMain::fillWindowMenu);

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
    // The first item of a group stands for all of it, itself included. A handler registered for
    // ProductDates1 thus also serves AgentProduction1, and gets tag 1 when that one is chosen.
    for (const QList<QAction *> &group : groups)
        for (QAction *item : group)
            m_leadOf.insert(item, group.first());

    // runCommand refuses these items with a message while any child window is open. An item
    // missing here runs beside open windows.
    m_guarded = {BackupData1,   AgentSetup2,   CreateTables1,  RebuildIndexes1,
                 ExportData1,   FTPToQuorvin1, ZIPBackupTool1, ChangeDatabase1};

    // The commands the main window carries out itself.
    setCommand(Exit1, [this](int) { close(); });
    // Modal and on the stack: exec returns when the calculator is closed, and no entry in
    // m_openWindowItems is needed for it.
    setCommand(Calculator1, [this](int) {
        ui::CalculatorDialog calculator(this);
        calculator.exec();
    });
    // An empty name means that no configuration was chosen, and the current one stays in use. As a
    // guarded item, this command gets here only when no child window is open.
    setCommand(ChangeDatabase1, [this](int) {
        const QString name = SelectUserConfig(*this, this);
        if (!name.isEmpty())
            SwitchUserConfig(name);
    });
    setCommand(PrinterSetup1, [this](int) { ShowPrinterSetup(this); });
    setCommand(ArrangeIcons1, [this](int) { ArrangeIcons1Click(); });
    setCommand(HelpContents1, [this](int) { ShowHelpContents(this); });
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
    // The panel is the parent and so frees the button; the panel's list and m_buttonOf only point
    // to it.
    auto *button = new QToolButton(ToolPanel);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setText(caption);
    // The style's icon steps in when the desktop theme lacks the name. Either one passes through
    // panelIcon so that all captions sit on one line.
    button->setIcon(panelIcon(QIcon::fromTheme(QString::fromLatin1(icon), style()->standardIcon(fallback))));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setEnabled(false);
    ToolPanel->buttons << button;
    // Through this entry setCommandEnabled finds the button, so that the menu item and the button
    // cannot differ.
    m_buttonOf.insert(item, button);
    // The tag is copied when the button is made; a later change of the item's data would not reach
    // the button.
    connect(button, &QToolButton::clicked, this, [this, item, tag] { runCommand(item, tag); });
    return button;
}

void TfmMain::createToolPanel()
{
    // Needs the actions of createMenus: item and tag of each button are read from the members that
    // it filled.
    ToolPanel = new TToolPanel(this);
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    for (const ButtonRow &row : ButtonRows)
        this->*row.button = addButton(QString::fromLatin1(row.hint), QString::fromLatin1(row.caption), row.icon,
                                      row.fallback, this->*row.item, itemTag(this->*row.item));
    // The height follows from the application's font at this moment, while the width is left to
    // the layout of the main window. The panel stays hidden until it is shown explicitly.
    ToolPanel->setFixedHeight(ToolPanel->preferredHeight());
    ToolPanel->hide();
}

// ---- wiring -----------------------------------------------------------------------------------

void TfmMain::setCommandEnabled(QAction *item, bool enabled)
{
    // Sets the state without asking whether it is right. Where the answer depends on the handlers
    // and open windows, updateCommandState works it out and calls this.
    item->setEnabled(enabled);
    if (QToolButton *button = m_buttonOf.value(item))
        button->setEnabled(enabled);
}

void TfmMain::updateCommandState(QAction *item)
{
    // An item is usable when the menus are released, a handler exists and its own tool window is
    // not open. Whoever changes one of the three has to call this afterwards, since nothing
    // watches them.
    setCommandEnabled(item, m_menusEnabled && hasCommand(item) && !m_openWindowItems.contains(item));
}

void TfmMain::setCommand(QAction *item, Command handler)
{
    // A null item is ignored. An empty handler takes the registered one away, which disables the
    // items that used it.
    if (!item)
        return;
    // Handlers are filed under the lead, so registering for any member of a group replaces the
    // handler of the whole group.
    const QAction *lead = commandLead(item);
    if (handler)
        m_commands.insert(lead, std::move(handler));
    else
        m_commands.remove(lead);
    // One registration can change several items: a handler for ClientList1 enables Birthdates1 as
    // well. This has to follow the change of m_commands, as the state is computed from it.
    for (QAction *member : std::as_const(m_commandItems))
        if (commandLead(member) == lead)
            updateCommandState(member);
}

// Wraps a factory into a command that allows one window at a time. The item is marked as open
// before the factory runs, and the mark is taken back in three places: when the factory throws,
// when it returns null, and in ShowToolWindow's handler when the finished window is destroyed.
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
        // A factory that throws must not leave the item locked for the rest of the session, so the
        // mark is removed before the exception goes on to the caller. The wait cursor lives only
        // inside this block and is gone before the window is shown.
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
            // Null means that no window came about. There will be no destroyed signal to release
            // the item, so it has to happen here.
            m_openWindowItems.remove(item);
            updateCommandState(item);
        }
    });
}

// Takes over the window: the frame becomes its parent, and closing it frees it. The caller must
// not delete it or count on the pointer after it was closed. It can be used without an item, and
// then no command is blocked.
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
    // The signal arrives while the window is still being destroyed inside its frame, so the frame
    // is only scheduled for deletion. It is freed when control is back in the event loop, and
    // until then the MDI area still lists it.
    sub->windowGone = connect(window, &QObject::destroyed, sub, [sub] { sub->deleteLater(); });
    if (item) {
        // Already done when the call comes from setToolWindowCommand, where the repetition changes
        // nothing; needed when this is called directly with an item.
        m_openWindowItems.insert(item);
        setCommandEnabled(item, false);
        // The action may be gone before the window, for instance while the program ends. The
        // guarded pointer is then null, and the handler leaves the set and the state alone.
        const QPointer<QAction> guard(item);
        // Tied to the destruction and not to the close request, so a window that refuses to close
        // keeps its item disabled.
        connect(window, &QObject::destroyed, this, [this, guard] {
            if (!guard)
                return;
            m_openWindowItems.remove(guard.data());
            // Computed anew instead of simply enabled: the handler may have been removed, or the
            // menus locked, while the window was open.
            updateCommandState(guard.data());
        });
    }
    // Comes last, so that a window which closes itself while it is being shown already has its
    // frame and its connections.
    window->show();
}

// Menu items, panel buttons and the Click methods at the end all come through here, so a check
// that must hold for each of them belongs in this method. It looks at the registered handler and
// the open windows, not at whether the item is enabled.
void TfmMain::runCommand(QAction *item, int tag)
{
    if (!item)
        return;
    const auto found = m_commands.constFind(commandLead(item));
    // A command whose window is not part of the program, or whose tool window is open already.
    if (found == m_commands.constEnd() || m_openWindowItems.contains(item))
        return;
    // A negative tag asks for the item's own. Zero is a real tag, that of ClientList1 for example,
    // and is passed on unchanged.
    if (tag < 0)
        tag = itemTag(item);
    // The order of the operands matters: ChildWindowsOpen shows a warning, which must appear only
    // for guarded items.
    if (m_guarded.contains(item) && ChildWindowsOpen())
        return;
    // A higher level means fewer rights here: a user whose level is above the maximum is turned
    // away. Without a login user the level is not considered. The Products button is held to the
    // same rule, since it runs the same item.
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
        // Has to be noted before the close, after which the dataset no longer says whether it was
        // open. Only a record that was open is opened again.
        if (DBagent)
            DBagent->close();
        try {
            handler(tag);
        } catch (...) {
            if (agentOpen)
                OpenAgentRecord();
            // The caller still learns of the failure, but only after the agency record is back for
            // the main window.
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
    // Minimised windows count as open too. This is more than a query: it tells the user what to
    // do, so it should be called only when a command is really about to be refused.
    if (MdiArea->subWindowList().isEmpty())
        return false;
    ui::showWarning(QStringLiteral("Close all open windows first then retry"), this);
    return true;
}

// ---- the "&Window" menu ---------------------------------------------------------------------

void TfmMain::fillWindowMenu()
{
    // Deleting an action also takes it out of the menu. The list holds only what the last call
    // added, the separator included, so the fixed item ArrangeIcons1 stays.
    for (QAction *a : std::as_const(m_windowListItems))
        delete a;
    m_windowListItems.clear();
    // By creation and not by last use, so a window keeps its place in the list when the user
    // switches between windows.
    const QList<QMdiSubWindow *> windows = MdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListItems << Window1->addSeparator();
    int n = 0;
    for (QMdiSubWindow *sub : windows) {
        ++n;
        const QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // The first nine get their number as the access key, the second window for example "&2
        // Products" if its title is Products. From the tenth on a single digit no longer suffices
        // and the title stands alone.
        QAction *a = Window1->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
        a->setCheckable(true);
        a->setChecked(sub == MdiArea->activeSubWindow());
        // The window can be closed between the building of the list and the click; the entry then
        // does nothing.
        const QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // Restored first, because making a minimised window active would leave it minimised.
            if (target->isMinimized())
                target->showNormal();
            MdiArea->setActiveSubWindow(target);
        });
        m_windowListItems << a;
    }
}

// Works upwards from the bottom edge. In an area of 500 by 400 with three frames of 200 by 30, the
// first two go to (0, 370) and (200, 370). The third would end at 600, so bottom drops to 370 and
// it goes to (0, 340).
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
        // A frame that is wider than the whole area is placed at the left edge of its row, since a
        // row takes at least one frame.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        // Frames of different height share their bottom edge; the tallest one decides where the
        // next row starts.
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
    // A function set in the environment takes the address instead of the desktop, so the pages can
    // be requested without a browser being started.
    if (m_env.openUrl)
        m_env.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

// ---- the handlers -----------------------------------------------------------------------------

void TfmMain::ClientsEditClick() { runCommand(ClientsEdit); }
// Goes through runCommand like the menu item, so the check of the user's level applies here as
// well.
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
// Stands for the whole group of lookup lists: the tag selects the list, 9 for the tags for
// example. The checks in runCommand for open windows see EditCompanyNames1, whichever tag is
// given.
void TfmMain::EditCompanyNames1Click(int tag) { runCommand(EditCompanyNames1, tag); }
void TfmMain::InterestRates1Click(int tag) { runCommand(InterestRates1, tag); }
void TfmMain::GlobalUpdateByCusipClick() { runCommand(GlobalUpdateByCusip); }
void TfmMain::InvestmentClasses1Click() { runCommand(InvestmentClasses1); }
void TfmMain::CommissionPremium1Click() { runCommand(CommissionPremium1); }
void TfmMain::CheckReceipts1Click() { runCommand(CheckReceipts1); }
void TfmMain::CUSIPEditor1Click() { runCommand(CUSIPEditor1); }
void TfmMain::TransactionTypes1Click() { runCommand(TransactionTypes1); }
void TfmMain::ZipCodeEditor1Click() { runCommand(ZipCodeEditor1); }
// Refused with a message while child windows are open, as for the other items in m_guarded.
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
// Serves the eight product reports, with tags from 0 to 7 as in the menu table. A negative tag
// falls back to that of ProductDates1, which is 0.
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
// Its row in the menu table carries a reason instead of a handler, so this does nothing unless a
// handler is registered for the item.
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
