/*
 * Shows a filtered activity list beside a date picker and starts the dialogs that work on it. A
 * change of date, range or filter ends in RefreshActivities, which rebuilds qActivity from
 * filter(). qActivity only feeds the display: the edit and notes dialogs work on DBactivity, a
 * second cursor that findRow places by UniqueID, while status changes and moves run as statements
 * on the database. Since a refresh loses the current row, handlers note its UniqueID first and
 * locate it again afterwards. Periodic refreshes begin with the first show and pause while
 * runWithTimerPaused does its work.
 */
#include "clients/fmcalendar.h"

#include <exception>

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/activitygrid.h"
#include "clients/dialerform.h"
#include "clients/dialing.h"
#include "clients/fmactivityedit.h"
#include "clients/fmactivitynotes.h"
#include "clients/fmactivitysearch.h"
#include "clients/fmclientlookup.h"
#include "fieldnames/clientdata.h"
#include "fieldnames/system.h"
#include "platform/config/inifile.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/utils.h"
#include "shell/core/listreport.h"
#include "shell/schema/codedvalues.h"

using namespace schema; // the activity code texts

// The constructor points this at the newest window, and the destructor resets it only if it still
// points at the window being destroyed. Users must expect null.
TfmCalendar *fmCalendar = nullptr;

namespace {

// The position is the range index that setRange, rangeText and the stored CurrentRangeIndex use,
// so the order must follow the cr constants. Reordering would also change what an already stored
// index selects.
const char *const RangeCaptions[CalendarRangeCount] = {"&All", "&Day", "&Week", "&Month", "&Year", "&Future", "&Past"};
// The position is the type number that filter() puts into its type list. Entry 3 is the one that
// can be hidden.
const char *const TypeCaptions[4] = {"&Calls", "&Meetings", "To-&Dos", "&Support"};
// Here too the position is the number that filter() passes on, so the order of the captions
// carries meaning.
const char *const PriorityCaptions[4] = {"&Low", "Med&ium", "&High", "&Urgent"};
const QString InvalidUniqueId = QStringLiteral("Error: Invalid Unique ID");

// The calendar's grid: the telephone by the person's preferred telephone, and no time for a
// timeless activity (a moved one keeps its old time underneath).
class CalendarGridModel : public ActivityGridModel
{
public:
    using ActivityGridModel::ActivityGridModel;

    // Only the display text is replaced; other roles go to the base class, so the values
    // underneath stay as they were read.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid()) {
            const QString field = columns().value(index.column()).field;
            if (field == ACTIVITY::ATime && value(index.row(), ACTIVITY::NotUsed1).toBool())
                return QString();
            // The text is put together from five fields of the row, so all five must stay columns
            // of the model even though some are hidden in the grid.
            if (field == LCLIENT::PreferredPhone)
                return phones(index.row()).shown;
        }
        return ActivityGridModel::data(index, role);
    }

    // Reads the edit value through DataSetModel directly, which passes by the column formatters
    // and the replaced texts above. A field that is no column gives an empty QVariant, which reads
    // as false or as an empty string.
    QVariant value(int row, const QString &field) const
    {
        const int column = columnOfField(field);
        return column < 0 ? QVariant() : db::DataSetModel::data(index(row, column), Qt::EditRole);
    }

    CalendarPhones phones(int row) const
    {
        return CalendarPhoneTexts(value(row, LCLIENT::PreferredPhoneName).toString(), value(row, LCLIENT::PreferredPhone).toString(),
                                  value(row, LCLIENT::Home).toString(), value(row, LCLIENT::Office).toString(),
                                  value(row, LCLIENT::OfficeExt).toString());
    }
};

// Gives the range in words for the report heading. The formatter wants a date with a time, so
// midnight is added and never printed.
QString rangeText(int index, const QDate &current)
{
    const CalendarRange r = CalendarRangeFor(index, current);
    auto date = [](const QDate &d) { return os::formatDateTime(QStringLiteral("mmmm, d yyyy"), QDateTime(d, QTime(0, 0))); };
    switch (index) {
    case crAll:
        return QStringLiteral("All");
    case crDay:
        return date(r.from);
    case crFuture:
        return QStringLiteral("Future - From ") + date(r.from);
    case crPast:
        // The range ends on the last day it includes, while the wording names the first day left
        // out. With an end of March 9 the text reads "Past - Prior to March, 10" and the year.
        return QStringLiteral("Past - Prior to ") + date(r.to.addDays(1));
    default:
        return date(r.from) + QStringLiteral(" - ") + date(r.to);
    }
}

} // namespace

// --- TfmDateGet ------------------------------------------------------------------------------

TfmDateGet::TfmDateGet(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Input Date Value"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    DateEdit = new QDateEdit(this);
    DateEdit->setCalendarPopup(true);
    DateEdit->setDisplayFormat(os::shortDateFormat());
    // MoveToNewDayClick reads this field after OK, so accepting the dialog unchanged means
    // tomorrow.
    DateEdit->setDate(os::today().addDays(1));
    auto *label = new QLabel(QStringLiteral("New Date:"), this);
    label->setBuddy(DateEdit);
    row->addWidget(label);
    row->addWidget(DateEdit, 1);
    layout->addLayout(row);
    ui::addAcceptCancel(this, layout);
}

// --- TfmCalendar -----------------------------------------------------------------------------

TfmCalendar::TfmCalendar(AppContext &ctx, QWidget *parent)
    : QWidget(parent), qActivity(ctx.dbPELK), DBactivity(ctx.dbPELK, QStringLiteral("ACTIVITY")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmCalendar"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);
    // Set early in the constructor, so code reached through this pointer during construction would
    // find members that are still null.
    fmCalendar = this;
    CurrentDate = os::today();

    auto *outer = new QVBoxLayout(this);
    auto *splitter = new QSplitter(this);
    auto *left = new QWidget(splitter);
    buildLeftPanel(left);
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableView(right);
    Grid->setObjectName(QStringLiteral("ActivityGrid"));
    rightLayout->addWidget(Grid, 1);
    DescriptionLabel = new QLabel(right);
    QFont descFont(QStringLiteral("Arial"));
    descFont.setBold(true);
    DescriptionLabel->setFont(descFont);
    DescriptionLabel->setStyleSheet(QStringLiteral("color: blue"));
    // A QLabel has no double-click signal, so eventFilter watches for the event instead.
    DescriptionLabel->installEventFilter(this);
    rightLayout->addWidget(DescriptionLabel);
    splitter->setStretchFactor(1, 1);
    outer->addWidget(splitter, 1);
    // Must run before the stored choices are restored below, because RangeItems, IncompleteOnly1
    // and NewSupport are created in it.
    buildButtons(this, outer);

    Model = new CalendarGridModel(&qActivity, ACTIVITY::Status, ACTIVITY::Notes, this);
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    connect(Grid, &QTableView::doubleClicked, this, &TfmCalendar::GridDoubleClick);
    // Keeps the label and the buttons in step with the current row. The checks matter because the
    // query may be closed or empty when the signal arrives.
    connect(&qActivity, &db::DataSet::scrolled, this, [this] {
        DescriptionLabel->setText(qActivity.isActive() && !qActivity.isEmpty() ? qActivity.field(ACTIVITY::Description).asString()
                                                                                : QString());
        updateButtons();
    });

    GridMenu = new QMenu(this);
    Dial1 = GridMenu->addAction(QStringLiteral("&Dial"));
    connect(Dial1, &QAction::triggered, this, &TfmCalendar::DialClick);
    QMenu *fonts = GridMenu->addMenu(QStringLiteral("Change &Font"));
    connect(fonts->addAction(QStringLiteral("&Activity List")), &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, Grid->font(), this);
        if (ok) {
            Grid->setFont(f);
            // m_storage is assigned further down in this constructor, which is early enough, since
            // the menu cannot be used before the constructor ends. The text form of the font is
            // what fromString reads back at the next start.
            m_storage->writeString(QStringLiteral("GridFont"), f.toString());
        }
    });
    connect(fonts->addAction(QStringLiteral("&Calendar")), &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, Calendar->font(), this);
        if (ok) {
            Calendar->setFont(f);
            m_storage->writeString(QStringLiteral("CalendarFont"), f.toString());
        }
    });
    connect(GridMenu->addAction(QStringLiteral("&Refresh")), &QAction::triggered, this, &TfmCalendar::RefreshActivities);
    connect(GridMenu->addAction(QStringLiteral("Change Refresh Interval")), &QAction::triggered, this,
            &TfmCalendar::ChangeRefreshIntervalClick);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports the point in viewport coordinates, so it is mapped through the
    // viewport; mapping through the grid itself would put the menu off by the height of the
    // header.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) { GridMenu->popup(Grid->viewport()->mapToGlobal(p)); });

    // The stored choices; a first start shows every incomplete activity of every type and priority.
    m_storage = ui::attachPlacement(this, QStringLiteral("ContactManagerWindow"));
    m_storage->activate();
    // Forces a stored index into the valid span, as it is used to pick a range. With seven ranges
    // a stored 9 becomes 6, and a negative one becomes 0.
    CurrentRangeIndex = qBound(0, m_storage->readInteger(QStringLiteral("CurrentRangeIndex"), crAll), CalendarRangeCount - 1);
    for (int i = 0; i < CalendarRangeCount; ++i)
        RangeItems[i]->setChecked(i == CurrentRangeIndex);
    IncompleteOnly1->setChecked(m_storage->readBool(QStringLiteral("IncompleteOnly1_Checked"), true));
    for (int i = 0; i < 4; ++i) {
        // setChecked() does not emit clicked(), the signal the boxes are connected to, so
        // restoring them neither writes the settings back nor starts a refresh. The same holds for
        // the menu items, which are connected to triggered().
        TypeBoxes[i]->setChecked(m_storage->readBool(QStringLiteral("TypeBox%1_Checked").arg(i), true));
        PriorityBoxes[i]->setChecked(m_storage->readBool(QStringLiteral("PriorityBox%1_Checked").arg(i), true));
    }
    const QString gridFont = m_storage->readString(QStringLiteral("GridFont"));
    QFont f;
    // fromString() returns false for text it cannot read, and the grid then keeps the font it has.
    if (!gridFont.isEmpty() && f.fromString(gridFont))
        Grid->setFont(f);
    const QString calendarFont = m_storage->readString(QStringLiteral("CalendarFont"));
    if (!calendarFont.isEmpty() && f.fromString(calendarFont))
        Calendar->setFont(f);

    // The support type is offered only when this file exists in the system folder. Hiding the box
    // leaves its check mark alone, so filter() has to look at both.
    const bool support = !ctx.SystemDir.isEmpty() &&
                         QFileInfo::exists(os::toLocalPath(os::joinPath(ctx.SystemDir, QStringLiteral("MAKEDISK.INI"))));
    TypeBoxes[3]->setVisible(support);
    NewSupport->setVisible(support);

    try {
        // findRow looks up a bare UniqueID with findKey, which searches along the index chosen
        // here.
        DBactivity.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBactivity.open();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    updateCaption();

    ActCalendarRefreshTimer = new QTimer(this);
    ActCalendarRefreshTimer->setObjectName(QStringLiteral("ActCalendarRefreshTimer"));
    int interval = ctx.UserIni ? ctx.UserIni->readInteger(QStringLiteral("Defaults"), QStringLiteral("ActivityCalendarRefreshInterval"),
                                                          DefaultRefreshInterval)
                               : DefaultRefreshInterval;
    // The setting is in milliseconds but the minimum is in seconds, hence the factor. A stored
    // value that is too small, zero or negative is raised to the minimum.
    ActCalendarRefreshTimer->setInterval(std::max(interval, MinimumRefreshSeconds * 1000));
    // A dialog may have the shared DBactivity in edit; the list is left alone until that edit
    // ends.
    connect(ActCalendarRefreshTimer, &QTimer::timeout, this, [this] {
        if (!DBactivity.isEditing())
            RefreshActivities();
    });

    // The callback holds this window's pointer, so it has to be withdrawn before the window is
    // gone. Both closeEvent and the destructor do that.
    SetActivityCalendarRefresh([this] { RefreshActivities(); });
}

TfmCalendar::~TfmCalendar()
{
    // Repeated here because a window destroyed along with its parent gets no closeEvent.
    SetActivityCalendarRefresh({});
    if (fmCalendar == this)
        fmCalendar = nullptr;
}

void TfmCalendar::buildLeftPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    DateLabel = new QLabel(panel);
    DateLabel->setAlignment(Qt::AlignCenter);
    QFont bold = DateLabel->font();
    bold.setBold(true);
    DateLabel->setFont(bold);
    DateLabel->setToolTip(QStringLiteral("Double-click: today"));
    DateLabel->installEventFilter(this);
    layout->addWidget(DateLabel);
    Calendar = new QCalendarWidget(panel);
    Calendar->setGridVisible(true);
    layout->addWidget(Calendar);
    // Qt emits clicked for the mouse and activated for Enter or a double-click, so both are needed
    // to serve keyboard users. A double-click may therefore set the same date more than once,
    // which only repeats the refresh.
    connect(Calendar, &QCalendarWidget::clicked, this, &TfmCalendar::setCurrentDate);
    connect(Calendar, &QCalendarWidget::activated, this, &TfmCalendar::setCurrentDate);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // Five buttons of one width; the captions break over two lines so that each is read whole.
    int widest = 0;
    auto button = [&](const char *text, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), panel);
        b->setToolTip(QString::fromLatin1(text));
        // With the width hint ignored and equal stretch, the layout gives the five buttons the
        // same width whatever their captions. The room they need is then secured by the panel's
        // minimum width below.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        for (const QString &line : b->text().split(QLatin1Char('\n')))
            widest = std::max(widest, b->fontMetrics().horizontalAdvance(line));
        buttons->addWidget(b, 1);
        return b;
    };
    PriorYearBtn = button("Prior Year", "Prior\nYear");
    NextYearBtn = button("Next Year", "Next\nYear");
    PriorMonthBtn = button("Prior Month", "Prior\nMonth");
    NextMonthBtn = button("Next Month", "Next\nMonth");
    TodayBtn = button("Change To Today's Date", "Change To\nToday's Date");
    // The panel takes the wider of the calendar and the buttons. If the longest caption line
    // measures 80 pixels, the buttons ask for 5 * (80 + 16) = 480.
    panel->setMinimumWidth(std::max(Calendar->sizeHint().width(), 5 * (widest + 16)));
    layout->addLayout(buttons);
    connect(PriorYearBtn, &QPushButton::clicked, this, [this] { setCurrentDate(CurrentDate.addYears(-1)); });
    connect(NextYearBtn, &QPushButton::clicked, this, [this] { setCurrentDate(CurrentDate.addYears(1)); });
    // Qt shortens the day when the target month lacks it: March 31 goes to the last day of
    // February. Going forward again then gives March 28 or 29, because CurrentDate keeps the
    // shortened day. The year buttons do the same with February 29.
    connect(PriorMonthBtn, &QPushButton::clicked, this, [this] { setCurrentDate(CurrentDate.addMonths(-1)); });
    connect(NextMonthBtn, &QPushButton::clicked, this, [this] { setCurrentDate(CurrentDate.addMonths(1)); });
    connect(TodayBtn, &QPushButton::clicked, this, [this] { setCurrentDate(os::today()); });

    auto *filters = new QHBoxLayout;
    auto *types = new QGroupBox(QStringLiteral("Types"), panel);
    auto *typeLayout = new QVBoxLayout(types);
    auto *priorities = new QGroupBox(QStringLiteral("Priorities"), panel);
    auto *priorityLayout = new QVBoxLayout(priorities);
    for (int i = 0; i < 4; ++i) {
        TypeBoxes[i] = new QCheckBox(QString::fromLatin1(TypeCaptions[i]), types);
        typeLayout->addWidget(TypeBoxes[i]);
        PriorityBoxes[i] = new QCheckBox(QString::fromLatin1(PriorityCaptions[i]), priorities);
        priorityLayout->addWidget(PriorityBoxes[i]);
        // clicked() comes only from the user's action, so each click saves the choices and
        // refreshes the list once.
        for (QCheckBox *box : {TypeBoxes[i], PriorityBoxes[i]})
            connect(box, &QCheckBox::clicked, this, [this] {
                saveChoices();
                RefreshActivities();
            });
    }
    filters->addWidget(types);
    filters->addWidget(priorities);
    layout->addLayout(filters);

    UserList = new QComboBox(panel);
    UserList->setToolTip(QStringLiteral("Select User"));
    UserLabel = new QLabel(QStringLiteral("User"), panel);
    UserLabel->setBuddy(UserList);
    layout->addWidget(UserLabel);
    layout->addWidget(UserList);
    // Hidden until fillUsers knows whether a login is required.
    UserLabel->hide();
    UserList->hide();
    // Index changes before the first show are ignored, since showEvent does the first refresh
    // itself.
    connect(UserList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            RefreshActivities();
    });
    layout->addStretch(1);
}

void TfmCalendar::buildButtons(QWidget *owner, QBoxLayout *layout)
{
    // The buttons come back in caption order and are picked by position below, so a caption added
    // or moved here shifts the assignments too.
    const auto b = ui::addFootButtons(owner, layout,
                                      {.captions = {"&New", "&Edit", "No&tes", "&Status", "&View", "Se&arch", "&Print", "&Close"},
                                       .alignment = ui::FootAlignment::Fill,
                                       .leading = {},
                                       .firstIsDefault = false});
    NewBtn = b[0];
    EditBtn = b[1];
    NotesBtn = b[2];
    StatusBtn = b[3];
    ViewBtn = b[4];
    SearchBtn = b[5];
    PrintBtn = b[6];
    CloseBtn = b[7];
    NewBtn->setToolTip(QStringLiteral("Create a new activity"));
    EditBtn->setToolTip(QStringLiteral("Edit current activity"));
    NotesBtn->setToolTip(QStringLiteral("Add/Edit/View notes for current activity"));
    StatusBtn->setToolTip(QStringLiteral("Change the status of current activity"));
    ViewBtn->setToolTip(QStringLiteral("Change range of activities to view"));
    SearchBtn->setToolTip(QStringLiteral("Search for an activity by keywords within description"));
    PrintBtn->setToolTip(QStringLiteral("View/Print activity report of activities in current view"));

    auto *newMenu = new QMenu(this);
    const char *const types[] = {"&Call", "&Meeting", "&To-Do", "&Support"};
    // The tag is the type number that NewClick passes to setDefaultType, so this order must match
    // TypeCaptions.
    for (int tag = 0; tag < 4; ++tag) {
        QAction *a = newMenu->addAction(QString::fromLatin1(types[tag]));
        connect(a, &QAction::triggered, this, [this, tag] { NewClick(tag); });
        if (tag == 3)
            NewSupport = a;
    }
    NewBtn->setMenu(newMenu);
    auto *statusMenu = new QMenu(this);
    const char *const states[] = {"&Incomplete", "&Completed", "I&gnore", "&Delete"};
    // Tags 0 to 2 are written to the Status field as they are; tag 3 is no status and makes
    // StatusClick delete the row.
    for (int tag = 0; tag < 4; ++tag)
        connect(statusMenu->addAction(QString::fromLatin1(states[tag])), &QAction::triggered, this, [this, tag] { StatusClick(tag); });
    statusMenu->addSeparator();
    connect(statusMenu->addAction(QStringLiteral("&Move to new day")), &QAction::triggered, this, &TfmCalendar::MoveToNewDayClick);
    StatusBtn->setMenu(statusMenu);
    auto *viewMenu = new QMenu(this);
    for (int i = 0; i < CalendarRangeCount; ++i) {
        RangeItems[i] = viewMenu->addAction(QString::fromLatin1(RangeCaptions[i]));
        RangeItems[i]->setCheckable(true);
        // The items belong to no action group, so clicking one toggles only that item. setRange
        // sets all the check marks again, which also keeps the current range checked when it is
        // picked a second time.
        connect(RangeItems[i], &QAction::triggered, this, [this, i] { setRange(i); });
    }
    viewMenu->addSeparator();
    IncompleteOnly1 = viewMenu->addAction(QStringLiteral("&Incomplete Only"));
    IncompleteOnly1->setCheckable(true);
    connect(IncompleteOnly1, &QAction::triggered, this, [this] {
        saveChoices();
        RefreshActivities();
    });
    connect(viewMenu->addAction(QStringLiteral("&Refresh Display")), &QAction::triggered, this, &TfmCalendar::RefreshActivities);
    ViewBtn->setMenu(viewMenu);

    connect(EditBtn, &QPushButton::clicked, this, &TfmCalendar::EditClick);
    connect(NotesBtn, &QPushButton::clicked, this, &TfmCalendar::NotesClick);
    connect(SearchBtn, &QPushButton::clicked, this, &TfmCalendar::SearchClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmCalendar::PrintClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    PrintSettings.title = QStringLiteral("Activity Report");
    PrintSettings.orientation = QPageLayout::Landscape;
    // PrintClick builds each print job from these settings, so they are prepared once and stay the
    // same from one report to the next unless other code changes them.
    PrintSettings.showSetupDialog = true;
    PrintSettings.previewZoom = 80;
    PrintSettings.previewZoomStep = 5;
    PrintSettings.statusText = QStringLiteral("Please Wait...");
    PrintSettings.parent = this;
}

// Null before the first print. The pointer leads into m_lastPrint, so the next PrintClick makes it
// invalid.
const report::Document *TfmCalendar::printedDocument() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}

CalendarFilter TfmCalendar::filter() const
{
    CalendarFilter f;
    f.rangeIndex = CurrentRangeIndex;
    f.current = CurrentDate;
    f.incompleteOnly = IncompleteOnly1->isChecked();
    for (int i = 0; i < 4; ++i) {
        // A hidden support box is left out even when checked. isHidden() is used because
        // isVisible() is also false for boxes that are merely inside a window not yet shown.
        if (TypeBoxes[i]->isChecked() && (i < 3 || !TypeBoxes[i]->isHidden()))
            f.types << i;
        if (PriorityBoxes[i]->isChecked())
            f.priorities << i;
    }
    // Without a login the user is left at its default. With no entry selected in the list, the
    // login name itself stands in; that happens when the list could not be read or does not
    // contain that name.
    if (!m_ctx.LoginUser.isEmpty())
        f.user = TrimRightStr(UserList->currentIndex() >= 0 ? UserList->currentText() : m_ctx.LoginUser);
    return f;
}

void TfmCalendar::updateCaption()
{
    QString caption = QStringLiteral("Activity Calendar");
    if (!m_ctx.LoginUser.isEmpty())
        caption += QStringLiteral(" - (") + m_ctx.LoginUser + QLatin1Char(')');
    setWindowTitle(caption);
}

void TfmCalendar::fillUsers()
{
    if (m_ctx.LoginUser.isEmpty())
        return;
    // Clearing and filling the box changes its current index, and each change would otherwise
    // reach the handler that refreshes the list.
    const QSignalBlocker block(UserList);
    UserList->clear();
    try {
        db::Query q(m_ctx.dbSYS, QStringLiteral("SELECT UserLogin FROM SYSTEMA ORDER BY UserLogin"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString login = q.field(SYSTEMA::UserLogin).asString();
            // The administrator gets no entry. When logged in under that name, the lookup below
            // selects nothing and filter() falls back on LoginUser.
            if (login.compare(QStringLiteral("Administrator"), Qt::CaseInsensitive) != 0)
                UserList->addItem(login);
        }
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    // This kind of match ignores case, so the login name may be typed differently from the stored
    // one. If it is missing, findText returns -1 and the box has no selection.
    UserList->setCurrentIndex(UserList->findText(m_ctx.LoginUser, Qt::MatchFixedString));
    UserLabel->setVisible(m_ctx.LoginRequired);
    UserList->setVisible(m_ctx.LoginRequired);
}

void TfmCalendar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // The users must be in place before setCurrentDate, because that runs the first query and
    // filter() reads the selected user. m_shown is set in between, so that later choices in the
    // box do refresh.
    fillUsers();
    m_shown = true;
    setCurrentDate(CurrentDate);
    ActCalendarRefreshTimer->start();
}

void TfmCalendar::setCurrentDate(const QDate &date)
{
    CurrentDate = date;
    {
        // The picker only follows here; the one refresh comes from the end of this method.
        const QSignalBlocker block(Calendar);
        Calendar->setSelectedDate(date);
    }
    DateLabel->setText(os::formatDateTime(QStringLiteral("mmmm d,yyyy"), QDateTime(date, QTime(0, 0))));
    RefreshActivities();
}

void TfmCalendar::setRange(int index)
{
    // The index is clamped before it is stored, so an index outside the menu ends up on its first
    // or last entry.
    CurrentRangeIndex = qBound(0, index, CalendarRangeCount - 1);
    for (int i = 0; i < CalendarRangeCount; ++i)
        RangeItems[i]->setChecked(i == CurrentRangeIndex);
    saveChoices();
    RefreshActivities();
}

void TfmCalendar::saveChoices()
{
    m_storage->writeInteger(QStringLiteral("CurrentRangeIndex"), CurrentRangeIndex);
    m_storage->writeBool(QStringLiteral("IncompleteOnly1_Checked"), IncompleteOnly1->isChecked());
    for (int i = 0; i < 4; ++i) {
        m_storage->writeBool(QStringLiteral("TypeBox%1_Checked").arg(i), TypeBoxes[i]->isChecked());
        m_storage->writeBool(QStringLiteral("PriorityBox%1_Checked").arg(i), PriorityBoxes[i]->isChecked());
    }
}

void TfmCalendar::RefreshActivities()
{
    ui::WaitCursor wait;
    try {
        // Closing the query gives up the current row. A caller that wants it back must take
        // currentUniqueId() before the call and use locateUniqueId() after it.
        qActivity.close();
        PrepareCalendarQuery(qActivity, filter());
        qActivity.open();
        // The columns are set up after the first open that succeeds. Later refreshes skip this, so
        // widths the user has changed survive them.
        if (Model->columns().isEmpty() || Grid->model() != Model) {
            // Wraps a function from a number to a text, so that it can serve as a column formatter
            // taking a QVariant.
            auto text = [](QString (*f)(int)) { return [f](const QVariant &v) { return f(v.toInt()); }; };
            // The order matters in two places: NotesClick reads Date and Telephone by their
            // positions 1 and 4, and everything from Status to the end is hidden. A new visible
            // column therefore belongs before Status and, unless NotesClick is changed too, after
            // Telephone.
            Model->setColumns({
                {ACTIVITY::AType, QStringLiteral("Type"), text(&ActivityTypeText)},
                {ACTIVITY::ADate, QStringLiteral("Date"),
                 [](const QVariant &v) { return v.toDate().isValid() ? os::formatDateTime(QStringLiteral("m/dd/yyyy"), QDateTime(v.toDate(), QTime(0, 0))) : QString(); }},
                {ACTIVITY::ATime, QStringLiteral("Time"), [](const QVariant &v) { return ActivityTimeText(v, QStringLiteral("hh:nnam/pm")); }},
                {LCLIENT::SearchName, QStringLiteral("Name")},
                {LCLIENT::PreferredPhone, QStringLiteral("Telephone")},
                {ACTIVITY::Duration, QStringLiteral("Duration"), text(&DurationText)},
                {ACTIVITY::Priority, QStringLiteral("Priority"), text(&PriorityText)},
                {ACTIVITY::LeadTime, QStringLiteral("Lead Time"), text(&LeadTimeText)},
                {ACTIVITY::Remind, QStringLiteral("Remind")},
                {ACTIVITY::GroupID, QStringLiteral("Group")},
                {LCLIENT::Address1, QStringLiteral("Address1")},
                {LCLIENT::Address2, QStringLiteral("Address2")},
                {ACTIVITY::Status, QStringLiteral("Status")},
                {ACTIVITY::NotUsed1, QStringLiteral("Timeless")},
                {LCLIENT::PreferredPhoneName, QString()},
                {LCLIENT::Home, QString()},
                {LCLIENT::Office, QString()},
                {LCLIENT::OfficeExt, QString()},
                {ACTIVITY::Notes, QString()},
            });
            showActivityGrid(Grid, Model);
            // Status is column 12 and Notes column 18, so these seven stay readable through the
            // model but are not shown.
            for (int c = Model->columnOfField(ACTIVITY::Status); c < Model->columnCount(); ++c)
                Grid->setColumnHidden(c, true);
            Grid->resizeColumnsToContents();
        }
        // Selects a row of the current date by default; callers that noted a UniqueID move on from
        // there.
        moveToCurrentDate();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    updateButtons();
}

void TfmCalendar::moveToCurrentDate()
{
    if (qActivity.isActive())
        qActivity.locate(ACTIVITY::ADate, CurrentDate);
}

// An error while asking for rows counts as no rows: the buttons go grey without a message, since
// this also runs on every move of the cursor.
void TfmCalendar::updateButtons()
{
    bool any = false;
    try {
        any = qActivity.isActive() && !qActivity.isEmpty();
    } catch (const std::exception &) {
    }
    EditBtn->setEnabled(any);
    NotesBtn->setEnabled(any);
}

// Gives -1 when there is no current row, and the handlers take a negative number as the sign to do
// nothing.
qint64 TfmCalendar::currentUniqueId()
{
    if (!qActivity.isActive() || qActivity.isEmpty())
        return -1;
    return qActivity.field(ACTIVITY::UniqueID).asLargeInt();
}

bool TfmCalendar::locateUniqueId(qint64 id)
{
    // A negative id is refused before the search, so the result of currentUniqueId() can be passed
    // on unchecked.
    return id >= 0 && qActivity.isActive() && qActivity.locate(ACTIVITY::UniqueID, id);
}

// Places DBactivity on the activity, after a refresh so that changes made since the list was read
// are seen. The row may have been deleted in the meantime; false means that the user has already
// been told and the caller only has to stop.
bool TfmCalendar::findRow(qint64 id)
{
    try {
        DBactivity.refresh();
        if (id >= 0 && DBactivity.findKey({id}))
            return true;
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
        return false;
    }
    ui::showError(InvalidUniqueId, this);
    return false;
}

// Keeps the periodic refresh from replacing the list while work() has a dialog open. The timer is
// started again only if it was running, so a nested call leaves that to the outer one. Starting it
// again begins a full interval.
void TfmCalendar::runWithTimerPaused(const std::function<void()> &work)
{
    const bool running = ActCalendarRefreshTimer->isActive();
    ActCalendarRefreshTimer->stop();
    work();
    if (running)
        ActCalendarRefreshTimer->start();
}

void TfmCalendar::NewClick(int type)
{
    runWithTimerPaused([&] {
        // The contact is chosen first. Leaving here on a cancel ends only the lambda, so the timer
        // is still started again.
        TfmClientLookup lookup(m_ctx, this);
        if (lookup.exec() != QDialog::Accepted)
            return;
        // After saving, the list returns to the row that was selected before rather than to the
        // new activity.
        const qint64 before = currentUniqueId();
        TfmActivityEdit dlg(m_ctx, this);
        dlg.setWindowTitle(QStringLiteral("New Activity"));
        // NewClick passes 0 and EditClick 1, which is how the shared dialog is told whether it
        // creates or changes a record.
        dlg.Tag = 0;
        dlg.setDefaultType(type);
        if (NewSupport->isVisible())
            dlg.addSupportType();
        dlg.ContactClientID = lookup.ClientID;
        dlg.ContactDependentID = lookup.DependentID;
        dlg.ContactGroupID = 0;
        dlg.DateEdit->setDate(CurrentDate);
        // The dialog works on this window's own table, which is why the refresh handler checks
        // whether DBactivity is in edit.
        dlg.DSactivitye = &DBactivity;
        if (dlg.exec() == QDialog::Accepted) {
            RefreshActivities();
            locateUniqueId(before);
        }
    });
}

void TfmCalendar::EditClick()
{
    const qint64 id = currentUniqueId();
    if (id < 0)
        return;
    runWithTimerPaused([&] {
        // The fields read below come from DBactivity, so they are valid only once findRow has
        // placed it on the activity.
        if (!findRow(id))
            return;
        TfmActivityEdit dlg(m_ctx, this);
        dlg.setWindowTitle(QStringLiteral("Edit Activity"));
        dlg.Tag = 1;
        if (NewSupport->isVisible())
            dlg.addSupportType();
        dlg.ContactClientID = DBactivity.field(ACTIVITY::ClientID).asInteger();
        dlg.ContactDependentID = DBactivity.field(ACTIVITY::DependentID).asInteger();
        dlg.ContactGroupID = DBactivity.field(ACTIVITY::GroupID).asInteger();
        dlg.DSactivitye = &DBactivity;
        if (dlg.exec() == QDialog::Accepted) {
            RefreshActivities();
            locateUniqueId(id);
        }
    });
}

void TfmCalendar::NotesClick()
{
    const qint64 id = currentUniqueId();
    if (id < 0)
        return;
    runWithTimerPaused([&] {
        // Built from the list row as the user sees it, before findRow: column 1 is the date and
        // column 4 the telephone. The time is formatted from the query's own value because this
        // caption uses a shorter form than the grid.
        const QString caption = QStringLiteral(" - ") + Model->index(Model->currentRow(), 1).data().toString() + QLatin1Char(' ') +
                                ActivityTimeText(qActivity.field(ACTIVITY::ATime).value(), QStringLiteral("h:mma/p")) +
                                QStringLiteral(" - ") + qActivity.field(LCLIENT::SearchName).asString() + QStringLiteral(" - ") +
                                Model->index(Model->currentRow(), 4).data().toString();
        if (!findRow(id))
            return;
        TfmActivityNotes notes(m_ctx, this);
        notes.setWindowTitle(notes.windowTitle() + caption);
        notes.DSactivitynotes = &DBactivity;
        notes.Tag = 1;
        if (notes.exec() == mrOk) {
            RefreshActivities();
            locateUniqueId(id);
        }
    });
}

void TfmCalendar::StatusClick(int tag)
{
    const qint64 id = currentUniqueId();
    // Activities without a client are left untouched, whichever status is chosen. The id is tested
    // first, so no field is read when there is no current row.
    if (id < 0 || qActivity.field(ACTIVITY::ClientID).asInteger() <= 0)
        return;
    try {
        if (tag == 3) {
            if (!ui::askYesNo(QStringLiteral("Delete Selected\r\rAre You Sure?\r"), this))
                return;
            // Works directly on the database by UniqueID, so DBactivity neither needs to be placed
            // nor goes into edit.
            m_ctx.dbPELK.execute(QStringLiteral("DELETE FROM ACTIVITY WHERE UniqueID = :Id"), {{QStringLiteral("Id"), id}});
        } else {
            m_ctx.dbPELK.execute(QStringLiteral("UPDATE ACTIVITY SET Status = :Status WHERE UniqueID = :Id"),
                                 {{QStringLiteral("Status"), tag}, {QStringLiteral("Id"), id}});
        }
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
        return;
    }
    RefreshActivities();
    // The row may be gone by now, deleted or hidden by the filter. The result is ignored, and the
    // list then keeps the place the refresh gave it.
    locateUniqueId(id);
}

void TfmCalendar::MoveToNewDayClick()
{
    // Stays invalid when the dialog is cancelled, which is what the test below relies on.
    QDate newDate;
    runWithTimerPaused([&] {
        TfmDateGet ask(this);
        if (ask.exec() == QDialog::Accepted)
            newDate = ask.DateEdit->date();
    });
    if (!newDate.isValid())
        return;
    if (!ui::askYesNo(QStringLiteral("You are about to move the displayed records records to a new day.\rAll records will be "
                                     "recorded as timeless to avoid duplicate event times.\r\rAre you sure?"),
                      this))
        return;
    try {
        // The filter is handed over rather than the selected row, so the move applies to the whole
        // current view. Narrowing the range, types or priorities beforehand narrows what is moved.
        MoveActivitiesToNewDay(m_ctx.dbPELK, filter(), newDate, os::now());
    } catch (const std::exception &e) {
        // Nothing was moved (one statement); the user hears why.
        ui::showError(FailureText(e), this);
        return;
    }
    RefreshActivities();
}

void TfmCalendar::SearchClick()
{
    QString text;
    if (!ui::inputQuery(QStringLiteral("Description Search"), QStringLiteral("Search Value"), text, this))
        return;
    runWithTimerPaused([&] {
        TfmActivitySearch search(m_ctx, this);
        search.SearchText = text;
        // The search is limited to one user only where logins are in play; otherwise the name
        // stays empty.
        search.UserName = UserList->isVisible() || (!m_ctx.LoginUser.isEmpty() && m_ctx.LoginRequired) ? filter().user : QString();
        if (search.exec() != QDialog::Accepted || search.UniqueID < 0)
            return;
        // A completed activity would not be in a list of incomplete ones, so the restriction is
        // lifted, and stored that way, before the refresh below.
        if (search.FoundStatus == int(ActivityStatus::Completed) && IncompleteOnly1->isChecked()) {
            IncompleteOnly1->setChecked(false);
            saveChoices();
        }
        // This refreshes the list, so it must come before the row is located. An activity without
        // a date leaves the calendar where it is but still refreshes.
        setCurrentDate(search.FoundDate.isValid() ? search.FoundDate : CurrentDate);
        locateUniqueId(search.UniqueID);
    });
}

void TfmCalendar::GridDoubleClick()
{
    // GoToClient is a callback that may be unset, and calling an empty one would throw.
    if (!GoToClient || currentUniqueId() < 0)
        return;
    GoToClient(qActivity.field(ACTIVITY::ClientID).asInteger(), qActivity.field(ACTIVITY::DependentID).asInteger());
}

void TfmCalendar::DialClick()
{
    if (currentUniqueId() < 0)
        return;
    // Takes the number as displayed, which may carry a two-character prefix. "H:555-0100" becomes
    // "555-0100" before the dial string is built; a number without a prefix is used whole.
    QString phone = Model->index(Model->currentRow(), Model->columnOfField(LCLIENT::PreferredPhone)).data().toString();
    if (phone.startsWith(QStringLiteral("H:")) || phone.startsWith(QStringLiteral("O:")))
        phone = phone.mid(2);
    runWithTimerPaused([&] {
        TDialerForm dialer(m_ctx, this);
        dialer.EditNumber->setText(BuildDialString(phone.trimmed(), m_ctx.UserIni.get()));
        dialer.exec();
    });
}

void TfmCalendar::ChangeRefreshIntervalClick()
{
    // The timer counts in milliseconds and the user in seconds, so 60000 is offered as 60.
    QString value = QString::number(ActCalendarRefreshTimer->interval() / 1000);
    if (!ui::inputQuery(QStringLiteral("Set Calendar Refresh Interval"), QStringLiteral("Delay in seconds:"), value, this))
        return;
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    if (!ok) {
        ui::showWarning(QStringLiteral("Invalid Value, default value used"), this);
        // The default applies to this window only. It is not written to the settings, so the next
        // start uses the interval stored before.
        ActCalendarRefreshTimer->setInterval(DefaultRefreshInterval);
        return;
    }
    // A refresh more often than every ten seconds would keep the list busy reading.
    const int ms = std::max(seconds, int(MinimumRefreshSeconds)) * 1000;
    // Stored in milliseconds, the unit in which the constructor reads it: an entry of 90 is
    // written as 90000.
    if (m_ctx.UserIni)
        m_ctx.UserIni->writeInteger(QStringLiteral("Defaults"), QStringLiteral("ActivityCalendarRefreshInterval"), ms);
    ActCalendarRefreshTimer->setInterval(ms);
}

void TfmCalendar::PrintClick()
{
    // Date and range text are taken once, so the heading is the same on every page of the report.
    const QDate today = os::today();
    const QString range = rangeText(CurrentRangeIndex, CurrentDate);
    // Replaces the previous job, and with it the document that printedDocument() gave out.
    m_lastPrint = std::make_unique<report::PrintJob>(PrintSettings);
    runWithTimerPaused([&] {
        try {
            // A query of its own with the same filter: walking through qActivity instead would
            // move the selection in the grid. It reads the database anew, so the report can be
            // more recent than the list.
            db::Query rows(m_ctx.dbPELK);
            PrepareCalendarQuery(rows, filter());
            rows.open();
            m_lastPrint->run([&](report::Report &r) {
                r.setPageHeader([&](report::Report &page) {
                    page.setFont(QStringLiteral("Arial"), 12);
                    page.setBold(true);
                    page.printLeft(ListReportDate(today), 0.5);
                    page.printCenter(QStringLiteral("Activity Report"), page.pageWidth() / 2);
                    page.printRight(QStringLiteral("Page %1").arg(page.pageNumber()), page.pageWidth() - 0.5);
                    page.newLine();
                    page.printCenter(range, page.pageWidth() / 2);
                    page.newLines(2);
                    page.setFont(QStringLiteral("Arial"), 10);
                    page.setBold(true);
                    // The heading sets its own tab stops, which is one reason why each entry below
                    // clears the stops and sets them again.
                    page.clearTabs();
                    double x = 0.5;
                    const std::pair<const char *, double> heads[] = {{"Type", 0.7},     {"Date", 1},           {"Time", 0.9},
                                                                     {"Duration", 0.8}, {"Contact Name", 2},   {"Telephone", 1.6},
                                                                     {"Address", 2.7}};
                    // Each column starts where the one before ends: from 0.5 the starts are 1.2,
                    // 2.2, 3.1, 3.9, 5.9 and 7.5, and the last column ends at 10.2.
                    for (const auto &[caption, width] : heads) {
                        page.setTab(x, report::Align::Left, width, 0.05, report::BorderAll, QColor(191, 191, 191));
                        x += width;
                    }
                    for (const auto &[caption, width] : heads)
                        page.printTab(QString::fromLatin1(caption));
                    page.newLine();
                    page.setBold(false);
                });
                for (rows.first(); !rows.eof(); rows.next()) {
                    r.checkCancelled();
                    const CalendarPhones phones = CalendarPhoneTexts(
                        rows.field(LCLIENT::PreferredPhoneName).asString(), rows.field(LCLIENT::PreferredPhone).asString(),
                        rows.field(LCLIENT::Home).asString(), rows.field(LCLIENT::Office).asString(),
                        rows.field(LCLIENT::OfficeExt).asString());
                    // An entry takes three lines, two of text and one blank, and asking for them
                    // together keeps it from being split between pages.
                    r.ensureLines(3);
                    r.clearTabs();
                    double x = 0.5;
                    // These repeat the widths of the heading columns and must be changed together
                    // with them, or the entries no longer stand under their captions.
                    for (double width : {0.7, 1.0, 0.9, 0.8, 2.0, 1.6, 2.7}) {
                        r.setTab(x, report::Align::Left, width, 0.05);
                        x += width;
                    }
                    r.printTab(ActivityTypeText(rows.field(ACTIVITY::AType).asInteger()));
                    r.printTab(ActivityDateText(rows.field(ACTIVITY::ADate).value()));
                    // A timeless activity prints no time, as in the grid, even if an old time is
                    // still stored with it.
                    r.printTab(rows.field(ACTIVITY::NotUsed1).asBoolean() ? QString() : ActivityTimeText(rows.field(ACTIVITY::ATime).value()));
                    r.printTab(QString::number(rows.field(ACTIVITY::Duration).asInteger()));
                    r.printTab(rows.field(LCLIENT::SearchName).asString());
                    r.printTab(phones.shown);
                    r.printTab(rows.field(LCLIENT::Address1).asString());
                    r.newLine();
                    r.clearTabs();
                    // The second line follows the same columns: the description spans the first
                    // five, from 0.5 to 5.9, while the second telephone and second address stand
                    // under Telephone and Address.
                    r.setTab(0.5, report::Align::Left, 5.4, 0.05);
                    r.setTab(5.9, report::Align::Left, 1.6, 0.05);
                    r.setTab(7.5, report::Align::Left, 2.7, 0.05);
                    r.setItalic(true);
                    r.printTab(rows.field(ACTIVITY::Description).asString());
                    r.setItalic(false);
                    // A second telephone of fewer than six characters after trimming is left
                    // blank. The tab is printed all the same, so that Address2 stays in its own
                    // column.
                    r.printTab(TrimStr(phones.second).size() < 6 ? QString() : phones.second);
                    r.printTab(rows.field(LCLIENT::Address2).asString());
                    r.newLines(2);
                }
            });
        } catch (const std::exception &e) {
            ui::showError(FailureText(e), this);
        }
    });
}

// Double-clicks on the two labels act here, the date going to today and the description acting
// like a double-click on the grid. The event is still passed on to the base class.
bool TfmCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == DateLabel)
            setCurrentDate(os::today());
        else if (watched == DescriptionLabel)
            GridDoubleClick();
    }
    return QWidget::eventFilter(watched, event);
}

void TfmCalendar::closeEvent(QCloseEvent *event)
{
    // Stopped before the queries are closed, because a late timeout would open qActivity again.
    // The shared refresh callback is withdrawn for the same reason: the window outlives this call
    // until Qt deletes it.
    ActCalendarRefreshTimer->stop();
    qActivity.close();
    DBactivity.close();
    SetActivityCalendarRefresh({});
    QWidget::closeEvent(event);
}
