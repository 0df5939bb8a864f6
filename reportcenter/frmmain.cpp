/*
 * Shows the Report Center window, whose menus and two icon lists start the same reports. An opener
 * is looked up in m_openers by report id; openReport calls it and, for a report with a window of
 * its own, keeps that window in m_open until it is destroyed. updateReportState works out a
 * report's menu and list state from these two maps, so it has to run after either changes. The
 * window also governs the shared report state: the constructor sets it up and sets frmMain, and
 * closing or destruction, whichever comes first, clears both.
 */
#include "reportcenter/frmmain.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/formstorage.h"
#include "platform/ui/waitcursor.h"
#include "reportcenter/frmabout.h"
#include "reportcenter/frmrsetup.h"
#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"
#include "shell/core/utils.h"
#include "shell/schema/codedvalues.h"

namespace reportcenter {

namespace {

const char *const kNotBuilt = "Not available in this version of the program";

// The break between the pieces of an item's hint: a line feed, then a carriage return.
const QString kTipBreak = QStringLiteral("\n\r");

// Ties a report to its menu item. The item is a pointer to a member of TfrmMain: createMenus
// stores the new action through it, and reportItem reads the action back the same way.
struct ReportRow
{
    ReportId id;
    QAction *TfrmMain::*item;
    const char *caption;
};

// The "&Reports" menu in its order; the compliance reports form its sub-menu.
const ReportRow kReportRows[] = {
    {ReportId::YTDReport, &TfrmMain::YTDReport1, "&Year To Date Report"},
    {ReportId::AssetAllocation, &TfrmMain::AssetAllocation1, "&Asset Allocation"},
    {ReportId::PortfolioEvaluation, &TfrmMain::PortfolioEvaluation1, "&Portfolio Performance"},
    {ReportId::VariableAnnuityUpdate, &TfrmMain::VariableAnnuityUpdate1, "&Variable Annuity Update"},
    {ReportId::TransactionBlotter, &TfrmMain::TransactionBlotter1, "T&ransaction Blotter"},
    {ReportId::TaxQualificationReport, &TfrmMain::TaxQualificationReport1, "&Tax Qualification Report"},
    {ReportId::VariableLifeUpdate, &TfrmMain::VariableLifeUpdate1, "Variable &Life Update"},
    {ReportId::ClientList, &TfrmMain::ClientList1, "&Client Lists"},
    {ReportId::AssetReports, &TfrmMain::AssetReports1, "A&sset Reports"},
    {ReportId::InsuranceReports, &TfrmMain::InsuranceReports1, "&Insurance Reports"},
    {ReportId::JointAssetAllocation, &TfrmMain::JointAssetAllocation1, "&Combined Asset Allocation"},
    {ReportId::FundComparison, &TfrmMain::FundComparison1, "&Fund Comparison"},
    {ReportId::TradeBlotter, &TfrmMain::TradeBlotter1, "Trade B&lotter"},
    {ReportId::BrokersBook, &TfrmMain::BrokersBook1, "&Brokers Book"},
    {ReportId::CrosspostingReport, &TfrmMain::CrosspostingReport1, "Cros&s Posting Report"},
    {ReportId::CheckReceipts, &TfrmMain::mnuCheckReceipts, "&Check Receipts and Disbursements Blotter"},
};

// What a list item does: a report, or one of the Report Center's own dialogs.
enum class ListAction { Report, About, ReportSetup };

// One icon of a list. The image is an index for listIcon, and the action decides what openListItem
// does.
struct ListRow
{
    const char *caption;
    int image;
    ListAction action;
    // Read only when the action is ListAction::Report. The About and Report Setup rows carry
    // YTDReport merely to fill the field.
    ReportId report;
};

// The order matters beyond the display: lstRptsInfoTip picks its text by position in this table,
// so moving a row means moving its case there. The order also differs from the menu's: Tax
// Qualification stands before Transaction Blotter here.
const ListRow kStandardRows[] = {
    {"Year To Date Report", 0, ListAction::Report, ReportId::YTDReport},
    {"Asset Allocation", 0, ListAction::Report, ReportId::AssetAllocation},
    {"Portfolio Performance", 0, ListAction::Report, ReportId::PortfolioEvaluation},
    {"Variable Annuity Update", 0, ListAction::Report, ReportId::VariableAnnuityUpdate},
    {"Tax Qualification Update", 0, ListAction::Report, ReportId::TaxQualificationReport},
    {"Transaction Blotter", 0, ListAction::Report, ReportId::TransactionBlotter},
    {"Variable Life Update", 0, ListAction::Report, ReportId::VariableLifeUpdate},
    {"Client Lists", 0, ListAction::Report, ReportId::ClientList},
    {"Asset Reports", 0, ListAction::Report, ReportId::AssetReports},
    {"Insurance Reports", 0, ListAction::Report, ReportId::InsuranceReports},
    {"Combined Asset Allocation", 0, ListAction::Report, ReportId::JointAssetAllocation},
    {"Fund Comparison", 4, ListAction::Report, ReportId::FundComparison},
    {"About", 2, ListAction::About, ReportId::YTDReport},
    {"Report Setup", 3, ListAction::ReportSetup, ReportId::YTDReport},
};

// The hints for these rows are chosen by caption in lstComplianceInfoTip, so the order is free,
// but a changed caption has to be changed there too.
const ListRow kComplianceRows[] = {
    {"Broker's Book", 5, ListAction::Report, ReportId::BrokersBook},
    {"Trade Blotter", 5, ListAction::Report, ReportId::TradeBlotter},
    {"Cross Posting", 5, ListAction::Report, ReportId::CrosspostingReport},
    {"Check Receipts and Disbursements", 5, ListAction::Report, ReportId::CheckReceipts},
    {"Email Setup", 6, ListAction::Report, ReportId::EmailSetup},
};

// Both roles lie above Qt::UserRole, clear of the ones Qt uses itself. They hold enum values as
// int, which openListItem casts back.
constexpr int kListActionRole = Qt::UserRole + 1;
constexpr int kReportRole = Qt::UserRole + 2;

// An envelope, for the e-mail item where the desktop's theme has no picture of one.
QIcon envelopeIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(250, 250, 235));
    // The body runs from x = 3 to 29, so the flap's point at x = 16 lies in the middle.
    const QRectF body(3, 8, 26, 17);
    p.drawRect(body);
    p.drawPolyline(QPolygonF{body.topLeft(), QPointF(16, 18), body.topRight()});
    return QIcon(pixmap);
}

// The pictures of the two lists, by image index.
QIcon listIcon(const QStyle *style, int image)
{
    // The envelope is drawn by hand as the fallback, so this image is settled before the table is
    // consulted.
    if (image == 6)
        return QIcon::fromTheme(QStringLiteral("mail-send"), envelopeIcon());
    struct Picture
    {
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    static const Picture pictures[] = {
        {"x-office-document", QStyle::SP_FileDialogDetailedView},
        {"x-office-document", QStyle::SP_FileDialogDetailedView},
        {"help-about", QStyle::SP_MessageBoxInformation},
        {"document-properties", QStyle::SP_FileDialogContentsView},
        {"x-office-spreadsheet", QStyle::SP_FileDialogInfoView},
        {"document-open", QStyle::SP_FileDialogListView},
        {"mail-send", QStyle::SP_DialogOpenButton},
    };
    // An index outside the table is clamped to its nearest end: -1 gives the first picture, 9 the
    // last.
    const Picture &p = pictures[qBound(0, image, int(std::size(pictures)) - 1)];
    return QIcon::fromTheme(QString::fromLatin1(p.theme), style->standardIcon(p.fallback));
}

// Puts a break before each piece, the first included, so the caption has a line to itself: "Report
// Setup" with one piece gives "Report Setup:", the break, then "Modify disclaimer".
QString joinTip(const QString &caption, std::initializer_list<const char *> pieces)
{
    QString tip = caption + QLatin1Char(':');
    for (const char *piece : pieces)
        tip += kTipBreak + QString::fromLatin1(piece);
    return tip;
}

// A hint as a tooltip shows it: the pieces on lines of their own.
QString shownTip(QString tip)
{
    // Works on its own copy, so the hint functions go on returning text with kTipBreak in it and
    // only the tooltip gets plain line feeds.
    tip.replace(kTipBreak, QStringLiteral("\n"));
    return tip;
}

} // namespace

// The two named here are left wholly to their opener: openReport neither tracks a window for them
// nor disables their item meanwhile.
bool isModelessReport(ReportId id)
{
    return id != ReportId::FundComparison && id != ReportId::EmailSetup;
}

TfrmMain::TfrmMain(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Report Center"));

    // Window creation: the shared state first, so that a report opened at once finds it.
    const QString privateDir = ctx.UserIni ? ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Private"))
                                           : QString();
    // Without a user settings file the private directory is passed as an empty string.
    initialiseGlobals(ctx.ProgramFolder(), privateDir);
    frmMain = this;

    for (const ReportRow &row : kReportRows)
        m_openers.insert(row.id, builtReportOpener(row.id));
    // E-mail setup stands in the first menu and not in kReportRows, so it needs its own line
    // wherever that table is walked, here and for the first state update below.
    m_openers.insert(ReportId::EmailSetup, builtReportOpener(ReportId::EmailSetup));

    // The menus come first, because createLists ends in setViewStyle, which checks one of the View
    // menu's items.
    createMenus();
    createLists();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The width doubles as the mark of the first panel, the only centred one.
    for (int width : {180, 50, 50}) {
        auto *panel = new QLabel(StatusBar1);
        panel->setFixedWidth(width);
        if (width == 180)
            panel->setAlignment(Qt::AlignCenter);
        StatusBar1->addWidget(panel);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This window is a plain QWidget without a menu bar area, so the layout has to hold the bar
    // above its contents.
    layout->setMenuBar(MainMenu1);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(StatusBar1);

    // Needs the openers, the menu items and the list items in place, as updateReportState uses all
    // three.
    for (const ReportRow &row : kReportRows)
        updateReportState(row.id);
    updateReportState(ReportId::EmailSetup);

    resize(sizeHint());
    // Comes after resize, which would otherwise override a size set by the placement. A null
    // result leaves the default size.
    if (auto *placement = ui::attachPlacement(this, QStringLiteral("ReportCenter")))
        placement->activate();
}

TfrmMain::~TfrmMain()
{
    // Report windows still open die with the Report Center, after this object's own members: they
    // must not call back into it then.
    for (const QPointer<QWidget> &w : std::as_const(m_open))
        if (w)
            disconnect(w, nullptr, this, nullptr);
    // After an ordinary close closeEvent has already done this and frmMain is null, so nothing is
    // cleared twice. If frmMain names another window, the shared state is left to that one.
    if (frmMain == this) {
        frmMain = nullptr;
        clearGlobals();
    }
}

QSize TfrmMain::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 110, fontMetrics().lineSpacing() * 24};
}

void TfrmMain::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    // Adds an item whose click calls a member function, and returns it for the caller to keep.
    // Only an item with a shortcut gets the extra steps inside.
    const auto add = [this](QMenu *menu, const QString &text, void (TfrmMain::*handler)(),
                            const QKeySequence &shortcut = {}) {
        QAction *a = menu->addAction(text);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            // The Report Center is one window among the main window's: its keys work inside it.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // The shortcut's context is the widget the action was added to. In the menu alone it
            // would not cover this window and its children, so it is added here as well.
            addAction(a);
        }
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    ReportCenterMenu1 = MainMenu1->addMenu(QStringLiteral("Report Center &Menu"));
    ReportSetup1 = add(ReportCenterMenu1, QStringLiteral("&Report Setup"), &TfrmMain::ReportSetup1Click);
    EmailSetup1 = add(ReportCenterMenu1, QStringLiteral("&Email Setup"), &TfrmMain::EmailSetup1Click);
    ReportCenterMenu1->addSeparator();
    Exit1 = add(ReportCenterMenu1, QStringLiteral("&Close"), &TfrmMain::Exit1Click, QKeySequence(QStringLiteral("Ctrl+X")));

    Reports1 = MainMenu1->addMenu(QStringLiteral("&Reports"));
    Reports1->setToolTipsVisible(true);
    QMenu *current = Reports1;
    for (const ReportRow &row : kReportRows) {
        // This row switches `current` to the sub-menu for itself and for the rows after it. A
        // report placed below Trade Blotter in kReportRows therefore lands among the compliance
        // reports.
        if (row.id == ReportId::TradeBlotter) {
            // "Portfolio &Summary" stands before the compliance reports and does nothing.
            PortfolioSummary1 = Reports1->addAction(QStringLiteral("Portfolio &Summary"));
            ComplianceReports1 = Reports1->addMenu(QStringLiteral("Compliance Reports"));
            ComplianceReports1->setToolTipsVisible(true);
            current = ComplianceReports1;
        }
        QAction *a = current->addAction(QString::fromLatin1(row.caption));
        // Fills the member the row names, such as YTDReport1; reportItem returns null for this
        // report until then.
        this->*row.item = a;
        const ReportId id = row.id;
        connect(a, &QAction::triggered, this, [this, id] { openReport(id); });
    }

    View1 = MainMenu1->addMenu(QStringLiteral("&View"));
    // An action group is exclusive by default, so checking one of the three styles unchecks the
    // other two.
    m_viewGroup = new QActionGroup(this);
    LargeIcons1 = add(View1, QStringLiteral("&Large Icons"), &TfrmMain::LargeIcons1Click);
    SmallIcons1 = add(View1, QStringLiteral("Small Icons    "), &TfrmMain::SmallIcons1Click);
    List1 = add(View1, QStringLiteral("L&ist"), &TfrmMain::List1Click);
    for (QAction *a : {LargeIcons1, SmallIcons1, List1}) {
        a->setCheckable(true);
        m_viewGroup->addAction(a);
    }
    LargeIcons1->setChecked(true);

    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    About1 = add(Help1, QStringLiteral("&About"), &TfrmMain::About1Click);
}

void TfrmMain::createLists()
{
    PageControl1 = new QTabWidget(this);
    lstRpts = new QListWidget;
    lstRpts->setObjectName(QStringLiteral("lstRpts"));
    lstCompliance = new QListWidget;
    lstCompliance->setObjectName(QStringLiteral("lstCompliance"));
    PageControl1->addTab(lstRpts, QStringLiteral("Standard Reports"));
    PageControl1->addTab(lstCompliance, QStringLiteral("Compliance Reports"));
    lstRpts->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));

    // Fills either list from its table. Items are appended in table order, so an item's row in the
    // list equals its index in the table, which updateReportState relies on when it asks for the
    // hint again.
    const auto fill = [this](QListWidget *list, const ListRow *rows, int count, QString (*tip)(int)) {
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setMouseTracking(true);   // hot tracking
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        for (int i = 0; i < count; ++i) {
            // Naming the list as parent appends the item to it and gives it ownership.
            auto *item = new QListWidgetItem(listIcon(style(), rows[i].image), QString::fromLatin1(rows[i].caption), list);
            item->setData(kListActionRole, int(rows[i].action));
            item->setData(kReportRole, int(rows[i].report));
            item->setToolTip(shownTip(tip(i)));
            // Without this test the About and Report Setup items, which carry YTDReport, would
            // replace the real Year To Date item in m_listItems.
            if (rows[i].action == ListAction::Report)
                m_listItems.insert(rows[i].report, item);
        }
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem *item) { openListItem(list, item); });
        // The filter catches Return and Enter, so that the keyboard opens an item as a double
        // click does.
        list->installEventFilter(this);
    };
    fill(lstRpts, kStandardRows, int(std::size(kStandardRows)), &TfrmMain::lstRptsInfoTip);
    fill(lstCompliance, kComplianceRows, int(std::size(kComplianceRows)), &TfrmMain::lstComplianceInfoTip);
    setViewStyle(0);
}

// Null for an id that has neither a row in kReportRows nor the e-mail item.
QAction *TfrmMain::reportItem(ReportId id) const
{
    if (id == ReportId::EmailSetup)
        return EmailSetup1;
    for (const ReportRow &row : kReportRows)
        if (row.id == id)
            return this->*row.item;
    return nullptr;
}

QString TfrmMain::unavailableReason(ReportId id) const
{
    // An empty string means the report can be opened. An id missing from m_openers yields an empty
    // opener and counts as unavailable, just like one stored empty.
    return m_openers.value(id) ? QString() : QString::fromLatin1(kNotBuilt);
}

void TfrmMain::setReportOpener(ReportId id, ReportOpener opener)
{
    // Replaces an earlier opener for the id; an empty one makes the report unavailable again. The
    // update must follow the insert, as it reads the new entry.
    m_openers.insert(id, std::move(opener));
    updateReportState(id);
}

// The id needs a menu item, since the pointer from reportItem is used without a test. A list item
// is optional.
void TfrmMain::updateReportState(ReportId id)
{
    QAction *item = reportItem(id);
    const QString reason = unavailableReason(id);
    const bool open = m_open.value(id) != nullptr;
    // An open report disables its menu item. The list item below depends on the opener alone, so a
    // double click there still reaches openReport, which brings the open window forward.
    item->setEnabled(reason.isEmpty() && !open);
    item->setToolTip(reason);
    item->setStatusTip(reason);
    if (QListWidgetItem *listItem = m_listItems.value(id)) {
        Qt::ItemFlags flags = listItem->flags();
        flags.setFlag(Qt::ItemIsEnabled, reason.isEmpty());
        listItem->setFlags(flags);
        QListWidget *list = listItem->listWidget();
        const int position = list->row(listItem);
        const QString tip = list == lstRpts ? lstRptsInfoTip(position) : lstComplianceInfoTip(position);
        // The hint is built anew from the table each time, so the reason is not appended twice and
        // disappears once an opener is set.
        listItem->setToolTip(shownTip(reason.isEmpty() ? tip : tip + kTipBreak + reason));
    }
}

void TfrmMain::openReport(ReportId id)
{
    // A copy, so the opener being run stays intact even if m_openers changes during the call.
    const ReportOpener opener = m_openers.value(id);
    if (!opener)
        return;
    if (!isModelessReport(id)) {
        // The returned pointer is ignored and m_open stays as it was, so there is no state to
        // update afterwards.
        opener(*this);
        return;
    }
    if (QWidget *open = m_open.value(id)) {
        // The item is disabled while its window is open: the window comes to the front instead.
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    QWidget *window = nullptr;
    {
        // The inner block ends the hourglass once the opener returns, before the window is shown.
        ui::WaitCursor hourglass;
        window = opener(*this);
    }
    // An opener may return null; then nothing is tracked and the menu item stays enabled.
    if (!window)
        return;
    // Closing has to destroy the window, because the destroyed signal is what removes it from
    // m_open and enables the menu item again.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A widget created as a plain child would appear inside the Report Center. The flag makes it a
    // window of its own while it keeps its parent.
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window);
    m_open.insert(id, window);
    connect(window, &QObject::destroyed, this, [this, id] {
        // Removed before the update, which looks into m_open to decide whether the report is still
        // open.
        m_open.remove(id);
        updateReportState(id);
    });
    updateReportState(id);
    window->show();
}

void TfrmMain::openListItem(QListWidget *list, QListWidgetItem *item)
{
    // The null test serves the keyboard, where nothing may be selected. The flag test keeps Enter
    // from starting a report that is not available.
    if (!item || item->listWidget() != list || !(item->flags() & Qt::ItemIsEnabled))
        return;
    switch (ListAction(item->data(kListActionRole).toInt())) {
    case ListAction::About:
        About1Click();
        break;
    case ListAction::ReportSetup:
        ReportSetup1Click();
        break;
    case ListAction::Report:
        openReport(ReportId(item->data(kReportRole).toInt()));
        break;
    }
}

void TfrmMain::lstRptsDblClick()
{
    // value(0) gives null for an empty selection, which openListItem ignores.
    openListItem(lstRpts, lstRpts->selectedItems().value(0));
}

void TfrmMain::lstComplianceDblClick()
{
    openListItem(lstCompliance, lstCompliance->selectedItems().value(0));
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Return is the main key and Enter the one on the keypad. Answering true ends the event here,
    // so the list does not handle the key as well.
    if (event->type() == QEvent::KeyPress && (watched == lstRpts || watched == lstCompliance)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == lstRpts)
                lstRptsDblClick();
            else
                lstComplianceDblClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Style 0 is large icons, 1 small icons, and any other value the list in columns. Both lists
// change together, and each case sets the flow, grid and wrapping itself so that nothing of the
// previous style remains.
void TfrmMain::setViewStyle(int style)
{
    for (QListWidget *list : {lstRpts, lstCompliance}) {
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
        list->setUniformItemSizes(false);
        switch (style) {
        case 0:   // large icons, arranged in rows across the window
            list->setViewMode(QListView::IconMode);
            list->setIconSize(QSize(32, 32));
            list->setFlow(QListView::LeftToRight);
            list->setGridSize(QSize(fontMetrics().averageCharWidth() * 18, 32 + fontMetrics().lineSpacing() * 3));
            // Icon mode would otherwise let the user drag the icons about.
            list->setMovement(QListView::Static);
            list->setWordWrap(true);
            break;
        case 1:   // small icons, captions beside them, in rows
            list->setViewMode(QListView::ListMode);
            list->setIconSize(QSize(16, 16));
            list->setFlow(QListView::LeftToRight);
            // An invalid size removes the fixed cells of the large icon style, so items take their
            // own size again.
            list->setGridSize(QSize());
            list->setSpacing(4);
            list->setWordWrap(false);
            break;
        default:  // a list running down in columns
            list->setViewMode(QListView::ListMode);
            list->setIconSize(QSize(16, 16));
            list->setFlow(QListView::TopToBottom);
            list->setGridSize(QSize());
            list->setSpacing(1);
            list->setWordWrap(false);
            break;
        }
    }
    // Keeps the menu in step when the style is set from code. setChecked does not send triggered,
    // so the click handlers are not called back.
    QAction *checked = style == 0 ? LargeIcons1 : style == 1 ? SmallIcons1 : List1;
    checked->setChecked(true);
}

void TfrmMain::LargeIcons1Click()
{
    setViewStyle(0);
}

void TfrmMain::SmallIcons1Click()
{
    setViewStyle(1);
}

void TfrmMain::List1Click()
{
    setViewStyle(2);
}

void TfrmMain::About1Click()
{
    TAboutBox box(this);
    box.exec();
}

void TfrmMain::ReportSetup1Click()
{
    TfrmRSetup dialog(this);
    dialog.exec();
}

void TfrmMain::Exit1Click()
{
    close();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The reports go first, the newest first, each with its own closing behaviour; one that
    // refuses to close keeps the Report Center open, since its shared state must outlive it.
    QList<QWidget *> open;
    // Collected into a list first, because closing a window can lead to its entry leaving m_open.
    for (const QPointer<QWidget> &w : std::as_const(m_open))
        if (w)
            open << w;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        // The first refusal ends the attempt: windows closed before it stay closed, while the rest
        // and the Report Center stay open.
        if (!(*it)->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    QWidget::closeEvent(event);
    // Cleared here and not left to the destructor, as a closed widget can go on existing.
    if (frmMain == this) {
        frmMain = nullptr;
        clearGlobals();
    }
}

QString TfrmMain::IraTypeText(const QString &code)
{
    // Both lists are fetched on the first call and kept for later ones.
    static const QStringList chars = schema::IraTypeChars();
    static const QStringList strings = schema::IraTypeStrings();
    // The leading :: is needed: inside the class the plain name means this member and hides the
    // global function.
    return ::IraTypeText(code, chars, strings);
}

QString TfrmMain::lstRptsInfoTip(int position)
{
    // A position outside the table gives an empty hint; updateReportState and createLists pass
    // real rows.
    if (position < 0 || position >= int(std::size(kStandardRows)))
        return {};
    const QString caption = QString::fromLatin1(kStandardRows[position].caption);
    switch (position) {
    case 0:
        return joinTip(caption, {"Provides information ", "on a particular client's investments ", "as well as investment history"});
    case 1:
        return joinTip(caption, {"Provides information on funds'", "allocations in investment",
                                 "classes, and the total allocation", "of each investment class."});
    case 2:
        return joinTip(caption, {"Breaks down a client's", "investments into investment classes",
                                 "and shows the beginning value,", "ending value, and gain or loss",
                                 "on each fund in that class", "from a given time period"});
    case 3:
        return joinTip(caption, {"Provides information on a client's", "variable annuities, and sub accounts",
                                 "of that variable annuity"});
    case 4:
        return joinTip(caption, {"Provides your clients with information", "about which of their investments are taxable",
                                 "and which ones are tax exempt."});
    case 6:
        return joinTip(caption, {"Provides information on a client's variable", "annuities, and sub accounts of that",
                                 "variable annuity"});
    case 7:
        return joinTip(caption, {"Simple list of clients based on query options"});
    case 8:
        return joinTip(caption, {"Summary Report of Client Assets ", "similar to Client Summary but with less Detail"});
    case 9:
        return joinTip(caption, {"Collection of reports based on policy data"});
    case 10:
        return joinTip(caption, {"Reports asset allocations for a client", "and his/her dependents."});
    case 11:
        return joinTip(caption, {"Tracks the progress of selected funds over", "a course of time in the form of a graph"});
    case 13:
        return joinTip(caption, {"Modify disclaimer"});
    default:   // 5 and 12: the caption and the line break alone
        return caption + QLatin1Char(':') + kTipBreak;
    }
}

QString TfrmMain::lstComplianceInfoTip(int position)
{
    if (position < 0 || position >= int(std::size(kComplianceRows)))
        return {};
    // The texts are matched by caption. A row without a match, such as "Check Receipts and
    // Disbursements", gets its caption and a colon, with no break after it.
    const QString caption = QString::fromLatin1(kComplianceRows[position].caption);
    if (caption == QLatin1String("Broker's Book"))
        return joinTip(caption, {"A list of all trades in date order", "per client across all securities"});
    if (caption == QLatin1String("Trade Blotter"))
        return joinTip(caption, {"A list of all trades in date order", "across all clients and securities"});
    if (caption == QLatin1String("Cross Posting"))
        return joinTip(caption, {"A list of all trades in date order", "for a particular security for all clients"});
    if (caption == QLatin1String("Email Setup"))
        return joinTip(caption, {"Select / Change your email settings"});
    return caption + QLatin1Char(':');
}

} // namespace reportcenter
