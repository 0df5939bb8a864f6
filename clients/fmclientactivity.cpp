/*
 * Shows one person's activities in a grid over a single table cursor, and the commands for
 * editing, notes, status and deletion act on that cursor's current row. The constructor builds the
 * controls and opens the table, but the first show event narrows it to the person, so the two ID
 * inputs must be set between construction and exec. The edit and notes dialogs borrow the same
 * cursor by pointer. A successful change passes through noteChange, which sets a flag that done()
 * reads when the list closes. Printing walks a second cursor, so the row chosen in the grid stays
 * put.
 */
#include "clients/fmclientactivity.h"

#include <exception>

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/activitygrid.h"
#include "clients/activityrules.h"
#include "clients/fmactivityedit.h"
#include "clients/fmactivitynotes.h"
#include "clients/personrules.h"
#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/core/listreport.h"
#include "shell/schema/codedvalues.h"

using namespace schema; // the activity code texts

namespace {

// Names the print job and heads each printed page; the window itself carries a different title.
const QString Title = QStringLiteral("Client Activity History");

// The printed columns: caption and width in inches, from half an inch off the paper's edge.
struct PrintColumn
{
    const char *caption;
    double width;
};
// The order must match the printTab calls in PrintClick, which fill the columns by position. The
// widths add up to 10.2 inches, so with the left offset the last column ends at 10.7, too wide for
// an upright letter or A4 sheet.
constexpr PrintColumn PrintColumns[] = {{"Type", 0.7},     {"Date", 1},   {"Time", 0.9},        {"Duration", 0.8},
                                        {"Priority", 0.8}, {"Status", 1}, {"Description", 5}};
constexpr double PrintLeft = 0.5;

// Places one tab stop per column from a running sum of the widths: Type starts at 0.5, Date at
// 1.2, Time at 2.2 and so on to Description at 5.7. The caption line asks for boxed stops, the
// rows for plain ones.
void setPrintTabs(report::Report &r, bool boxed)
{
    // This runs twice for each page header, so the stops of the call before are dropped first.
    r.clearTabs();
    double x = PrintLeft;
    for (const PrintColumn &c : PrintColumns) {
        r.setTab(x, report::Align::Left, c.width, 0.05, boxed ? report::BorderAll : report::NoBorder,
                 boxed ? QColor(191, 191, 191) : QColor());
        x += c.width;
    }
}

// Adapts a code-to-text function to the grid's QVariant values. A null or non-numeric value
// converts to 0 and so shows the text of code 0.
QString text(QString (*f)(int), const QVariant &code)
{
    return f(code.toInt());
}

} // namespace

// The table is built from the parameter ctx, not from m_ctx: DBactivity is declared before m_ctx,
// which is still unbound at that moment. The context is kept by reference and must outlive the
// dialog.
TfmClientActivity::TfmClientActivity(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBactivity(ctx.dbPELK, QStringLiteral("ACTIVITY")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmClientActivity"));
    setWindowTitle(QStringLiteral("Client Activity List"));
    resize(900, 480);
    auto *layout = new QVBoxLayout(this);

    NamePanel = new QLabel(this);
    NamePanel->setAlignment(Qt::AlignCenter);
    QFont bold = NamePanel->font();
    bold.setBold(true);
    NamePanel->setFont(bold);
    layout->addWidget(NamePanel);

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("ActivityGrid"));
    layout->addWidget(Grid, 1);

    const auto buttons = ui::addFootButtons(this, layout,
                                            {.captions = {"&New", "&Edit", "No&tes", "&Status", "&Print", "&Help", "&Close"},
                                             .alignment = ui::FootAlignment::Fill,
                                             .leading = {},
                                             .firstIsDefault = false});
    // Buttons are picked by their position in the caption list above, so a caption that is moved
    // or inserted there needs the same change here.
    NewBtn = buttons[0];
    EditBtn = buttons[1];
    NotesBtn = buttons[2];
    StatusBtn = buttons[3];
    PrintBtn = buttons[4];
    HelpBtn = buttons[5];
    CloseBtn = buttons[6];

    NewMenu = new QMenu(this);
    const char *const types[] = {"&Call", "&Meeting", "&To-Do", "&Support"};
    // The position in the list is also the type number handed to NewClick, so the order of the
    // captions carries meaning.
    for (int tag = 0; tag < 4; ++tag) {
        QAction *a = NewMenu->addAction(QString::fromLatin1(types[tag]));
        a->setData(tag);
        // The tag is captured by value because the loop variable is long gone when the action
        // fires.
        connect(a, &QAction::triggered, this, [this, tag] { NewClick(tag); });
        if (tag == 3)
            NewSupport = a;
    }
    NewBtn->setMenu(NewMenu);
    StatusMenu = new QMenu(this);
    const char *const states[] = {"&Incomplete", "&Completed", "&Ignore", "&Delete"};
    // Tags 0 to 2 are written to the Status field as they stand, while 3 means deletion;
    // StatusClick relies on this order.
    for (int tag = 0; tag < 4; ++tag) {
        QAction *a = StatusMenu->addAction(QString::fromLatin1(states[tag]));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { StatusClick(tag); });
    }
    StatusBtn->setMenu(StatusMenu);
    connect(EditBtn, &QPushButton::clicked, this, &TfmClientActivity::EditClick);
    connect(NotesBtn, &QPushButton::clicked, this, &TfmClientActivity::NotesClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmClientActivity::PrintClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    connect(CloseBtn, &QPushButton::clicked, this, &TfmClientActivity::CloseClick);

    // The action is hidden rather than left out, because NewClick and EditClick later read its
    // visibility to decide whether the edit dialog offers the support type.
    NewSupport->setVisible(supportMode());

    // The range and the nearest search in showEvent give their key values in the order of this
    // index's fields, so another index would need other keys.
    DBactivity.setIndexName(QStringLiteral("ByClientID"));
    // A table that fails to open does not stop the dialog from appearing. It stays inactive, and
    // the later methods test for that before they touch a row.
    try {
        DBactivity.open();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    Model = new ActivityGridModel(&DBactivity, ACTIVITY::Status, ACTIVITY::Notes, this);
    // Coded fields get a function that turns the stored number into its text. The printout has its
    // own, shorter set of columns in another order, so a change here does not reach it.
    Model->setColumns({
        {ACTIVITY::AType, QStringLiteral("Type"), [](const QVariant &v) { return text(&ActivityTypeText, v); }},
        {ACTIVITY::ADate, QStringLiteral("Date"), &ActivityDateText},
        {ACTIVITY::ATime, QStringLiteral("Time"), [](const QVariant &v) { return ActivityTimeText(v); }},
        {ACTIVITY::Duration, QStringLiteral("Duration"), [](const QVariant &v) { return text(&DurationText, v); }},
        {ACTIVITY::Description, QStringLiteral("Description")},
        {ACTIVITY::Priority, QStringLiteral("Priority"), [](const QVariant &v) { return text(&PriorityText, v); }},
        {ACTIVITY::LeadTime, QStringLiteral("Lead Time"), [](const QVariant &v) { return text(&LeadTimeText, v); }},
        {ACTIVITY::Remind, QStringLiteral("Remind")},
        {ACTIVITY::UserName, QStringLiteral("User")},
        {ACTIVITY::Status, QStringLiteral("Status"), [](const QVariant &v) { return text(&ActivityStatusText, v); }},
        {ACTIVITY::Notes, QStringLiteral("Notes")},
    });
    showActivityGrid(Grid, Model);
    // Errors met inside the model arrive as a signal, outside the try blocks of this class, and
    // need their own route to the user.
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });

    PrintSettings.title = Title;
    PrintSettings.orientation = QPageLayout::Landscape;
    PrintSettings.showSetupDialog = true;
    PrintSettings.previewMaximized = true;
    PrintSettings.parent = this;

    ui::attachPlacement(this, QStringLiteral("ClientActivityWindow"))->activate();
}

TfmClientActivity::~TfmClientActivity() = default;

// Only the presence of the marker file counts; its contents are not read. An empty SystemDir
// answers false before any path is built.
bool TfmClientActivity::supportMode() const
{
    return !m_ctx.SystemDir.isEmpty() &&
           QFileInfo::exists(os::toLocalPath(os::joinPath(m_ctx.SystemDir, QStringLiteral("MAKEDISK.INI"))));
}

// Null until the first print. The pointer belongs to the job held in m_lastPrint and dies when the
// next PrintClick replaces that job, so callers must not keep it.
const report::Document *TfmClientActivity::printedDocument() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}

void TfmClientActivity::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come again while the dialog lives, for instance after it was hidden. Only
    // the first one sets the range and position, so the user's row is not lost later.
    if (m_shown)
        return;
    m_shown = true;
    if (DBactivity.isActive()) {
        try {
            // Equal lower and upper bounds on the first three key fields leave just the rows of
            // this client and dependent with 0 in the third field. DependentID 0 selects the
            // client's own activities.
            DBactivity.setRange({ClientID, DependentID, 0}, {ClientID, DependentID, 0});
            // The list opens on the next activity due.
            const QDateTime now = os::now();
            // Adds date and time to the range's key. With activities today at 9:00 and 15:30 and
            // the clock at 14:00, the cursor lands on the 15:30 one.
            DBactivity.findNearest({ClientID, DependentID, 0, now.date(), now.time()});
        } catch (const std::exception &e) {
            ui::showError(FailureText(e), this);
        }
    }
    fillNamePanel();
    updateButtons();
    // Comes after the range is set, so the widths are measured on this person's rows and not on
    // the whole table.
    Grid->resizeColumnsToContents();
    Grid->setFocus();
}

// Keeps the text in m_nameText as well, because PrintClick puts it on each page. It is cleared
// first, so a person not found or a failed query leaves the panel blank.
void TfmClientActivity::fillNamePanel()
{
    m_nameText.clear();
    try {
        const bool dependent = DependentID != 0;
        // A dependent is found by both IDs in DEPEND, a client by ClientID in CLIENT. The second
        // parameter is therefore bound only for the statement that contains it.
        db::Query q(m_ctx.dbPELK, dependent ? QStringLiteral("SELECT * FROM DEPEND WHERE ClientID = :ClientID AND DependentID = :DependentID")
                                            : QStringLiteral("SELECT * FROM CLIENT WHERE ClientID = :ClientID"));
        q.setParam(QStringLiteral("ClientID"), ClientID);
        if (dependent)
            q.setParam(QStringLiteral("DependentID"), DependentID);
        q.open();
        // Both kinds of row are read through the same code, so the DEPEND row must answer to the
        // CLIENT phone field too.
        if (!q.isEmpty())
            m_nameText = PersonNameText(q) + QStringLiteral(" - ") + q.field(CLIENT::PreferredPhone).asString();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    NamePanel->setText(m_nameText);
}

// Must run after whatever can fill or empty the list, since EditClick and NotesClick take the
// enabled state as their proof that a row exists. A failed test counts as no row.
void TfmClientActivity::updateButtons()
{
    bool any = false;
    try {
        any = DBactivity.isActive() && !DBactivity.isEmpty();
    } catch (const std::exception &) {
    }
    EditBtn->setEnabled(any);
    NotesBtn->setEnabled(any);
}

// Only records the change; the calendar is redrawn once in done(), however many activities were
// changed meanwhile.
void TfmClientActivity::noteChange()
{
    if (ActivityCalendarOpen())
        CalendarRefreshNeeded = true;
}

void TfmClientActivity::NewClick(int type)
{
    if (!DBactivity.isActive())
        return;
    TfmActivityEdit dlg(m_ctx, this);
    dlg.setWindowTitle(QStringLiteral("New Activity"));
    // Tag 0 goes with a new activity, Tag 1 with an existing one, as in EditClick.
    dlg.Tag = 0;
    dlg.setDefaultType(type);
    if (NewSupport->isVisible())
        dlg.addSupportType();
    dlg.ContactClientID = ClientID;
    dlg.ContactDependentID = DependentID;
    dlg.ContactGroupID = 0;
    dlg.DateEdit->setDate(os::today());
    // The dialog gets the list's own cursor, not a copy, so the grid and the dialog share one
    // current row.
    dlg.DSactivitye = &DBactivity;
    if (dlg.exec() == QDialog::Accepted)
        noteChange();
    updateButtons();
}

void TfmClientActivity::EditClick()
{
    if (!EditBtn->isEnabled())
        return;
    TfmActivityEdit dlg(m_ctx, this);
    dlg.setWindowTitle(QStringLiteral("Edit Activity"));
    dlg.Tag = 1;
    if (NewSupport->isVisible())
        dlg.addSupportType();
    // The contact is taken from the row itself, including its group, where NewClick uses the
    // list's inputs and group 0.
    dlg.ContactClientID = DBactivity.field(ACTIVITY::ClientID).asInteger();
    dlg.ContactDependentID = DBactivity.field(ACTIVITY::DependentID).asInteger();
    dlg.ContactGroupID = DBactivity.field(ACTIVITY::GroupID).asInteger();
    dlg.DSactivitye = &DBactivity;
    if (dlg.exec() == QDialog::Accepted)
        noteChange();
    updateButtons();
}

// Does not call noteChange, so editing notes alone does not cause a calendar refresh.
void TfmClientActivity::NotesClick()
{
    if (!NotesBtn->isEnabled())
        return;
    TfmActivityNotes notes(m_ctx, this);
    notes.DSactivitynotes = &DBactivity;
    notes.Tag = 1;
    notes.exec();
}

void TfmClientActivity::StatusClick(int tag)
{
    if (!DBactivity.isActive() || DBactivity.isEmpty())
        return;
    try {
        if (tag == 3) {
            // Answering no leaves before noteChange, so a declined deletion does not mark the
            // calendar for refresh.
            if (!ui::askYesNo(QStringLiteral("Delete Selected\r\rAre You Sure?\r"), this))
                return;
            DBactivity.remove();
        } else {
            DBactivity.edit();
            // The menu tag is the stored code: choosing "Completed" writes 1.
            DBactivity.field(ACTIVITY::Status).setInteger(tag);
            DBactivity.post();
        }
        // Reached only when the removal or the post went through; an exception jumps past it.
        noteChange();
    } catch (const std::exception &e) {
        // A failed post can leave the row in edit mode. Cancelling drops the half-made change, so
        // the next command starts from a browsing cursor.
        if (DBactivity.isEditing())
            DBactivity.cancel();
        ui::showError(FailureText(e), this);
    }
    updateButtons();
}

void TfmClientActivity::PrintClick()
{
    // Read once, so the pages of one printout bear the same date even when it runs past midnight.
    const QDate today = os::today();
    // Replaces the previous job, which ends the life of the document that printedDocument()
    // returned for it.
    m_lastPrint = std::make_unique<report::PrintJob>(PrintSettings);
    try {
        // A cursor of its own: the printout starts at the first activity whatever row is chosen.
        db::Table rows(m_ctx.dbPELK, QStringLiteral("ACTIVITY"));
        rows.setIndexName(QStringLiteral("ByClientID"));
        rows.open();
        rows.setRange({ClientID, DependentID, 0}, {ClientID, DependentID, 0});
        const QString name = m_nameText;
        // The callbacks hold rows, name and today by reference, so they must not be called after
        // PrintClick has returned.
        m_lastPrint->run([&](report::Report &r) {
            r.setPageHeader([&](report::Report &page) {
                page.setFont(QStringLiteral("Arial"), 14);
                page.setBold(true);
                page.printLeft(ListReportDate(today), PrintLeft);
                page.printCenter(Title, page.pageWidth() / 2);
                // Right-aligned to a point 0.75 inch inside the paper's right edge.
                page.printRight(QStringLiteral("Page %1").arg(page.pageNumber()), page.pageWidth() - 0.75);
                page.newLines(2);
                page.setBold(false);
                page.printCenter(name, page.pageWidth() / 2);
                page.setFont(QStringLiteral("Arial"), 10);
                page.newLines(2);
                page.setBold(true);
                setPrintTabs(page, true);
                for (const PrintColumn &c : PrintColumns)
                    page.printTab(QString::fromLatin1(c.caption));
                page.newLine();
                page.setBold(false);
                // A page can break between two rows, so the header has to leave the state the rows
                // expect: 10 point, not bold, unboxed tabs.
                setPrintTabs(page, false);
            });
            for (rows.first(); !rows.eof(); rows.next()) {
                r.checkCancelled();
                // Seven values in the order of PrintColumns. Lead time, reminder, user and notes
                // appear in the grid but are not printed.
                r.printTab(ActivityTypeText(rows.field(ACTIVITY::AType).asInteger()));
                r.printTab(ActivityDateText(rows.field(ACTIVITY::ADate).value()));
                r.printTab(ActivityTimeText(rows.field(ACTIVITY::ATime).value()));
                r.printTab(DurationText(rows.field(ACTIVITY::Duration).asInteger()));
                r.printTab(PriorityText(rows.field(ACTIVITY::Priority).asInteger()));
                r.printTab(ActivityStatusText(rows.field(ACTIVITY::Status).asInteger()));
                r.printTab(rows.field(ACTIVITY::Description).asString());
                r.newLine();
            }
        });
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
}

void TfmClientActivity::CloseClick()
{
    // QDialog::accept ends in done(), where the calendar refresh and the closing of the table take
    // place.
    accept();
}

// Accepting and rejecting, Escape included, both arrive here. The calendar is tested again because
// it may have been closed since the change was noted.
void TfmClientActivity::done(int result)
{
    // However the list is closed, the open calendar shows what was changed here.
    if (CalendarRefreshNeeded && ActivityCalendarOpen())
        RefreshActivityCalendar();
    CalendarRefreshNeeded = false;
    // One object serves one run: the table is closed here and m_shown stays true, so a second exec
    // would neither reopen it nor set the range.
    DBactivity.close();
    QDialog::done(result);
}
