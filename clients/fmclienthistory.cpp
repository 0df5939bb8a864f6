// The client screen's Activity History tab: the client's own activities (DependentID 0), newest
// first or oldest first, with New, Edit, Status, Notes and the printed "Client Activity History".

#include <exception>

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "clients/activitygrid.h"
#include "clients/activityrules.h"
#include "clients/fmactivityedit.h"
#include "clients/fmactivitynotes.h"
#include "clients/fmclient.h"
#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "platform/os/paths.h"
#include "platform/report/report.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "shell/core/listreport.h"
#include "shell/schema/codedvalues.h"

namespace {

// Shared by the print job's title, the page header and the printout of the notes pane.
const QString HistoryTitle = QStringLiteral("Client Activity History");
// The printed columns, in inches, the first from the left margin.
constexpr double HistoryColumns[] = {0.8, 1.4, 1.1, 0.9, 1.2, 4.1};
// Each tab starts where the last column ends: 0.5, 1.3, 2.7, 3.8, 4.7 and 5.9 inches. The widths
// add up to 9.5, so the last column ends at 10.0, which needs the landscape page set in
// buildHistoryTab.
constexpr double HistoryLeft = 0.5;

// Lets the schema's int-to-text functions serve as column formatters, which receive a QVariant. A
// null or non-numeric value is passed on as code 0.
QString codeText(QString (*f)(int), const QVariant &code)
{
    return f(code.toInt());
}

} // namespace

// Puts the button row above a splitter with the activity grid on top and the notes of the current
// row below. Edit, Notes, Status and Print all work on QueryActivity's current row or rows, so the
// grid and the buttons share one cursor.
void TfmClient::buildHistoryTab()
{
    auto *page = new QWidget(Notebook);
    page->setObjectName(QStringLiteral("HistoryPage"));
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto button = [&](const QString &caption) {
        auto *b = new QPushButton(caption, page);
        b->setAutoDefault(false);
        // Each a sixth of the row.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        bar->addWidget(b, 1);
        return b;
    };
    HistNewBtn = button(QStringLiteral("New"));
    HistEditBtn = button(QStringLiteral("Edit"));
    HistStatusBtn = button(QStringLiteral("Status"));
    HistNotesBtn = button(QStringLiteral("Notes"));
    HistPrintBtn = button(QStringLiteral("Print"));
    HistHelpBtn = button(QStringLiteral("Help"));
    layout->addLayout(bar);

    auto *newMenu = new QMenu(this);
    // The position in this array is the tag given to NewActivityClick, so reordering the captions
    // would change which type is created.
    const char *const types[] = {"&Call", "&Meeting", "&To-Do", "&Support"};
    for (int tag = 0; tag < 4; ++tag) {
        QAction *a = newMenu->addAction(QString::fromLatin1(types[tag]));
        // The tag is captured by value because the loop variable is gone by the time the user
        // picks an entry.
        connect(a, &QAction::triggered, this, [this, tag] { NewActivityClick(tag); });
        // The Support entry is always created and only hidden. This is decided once, when the tab
        // is built, whereas HistoryEditClick asks supportMode again each time.
        if (tag == 3)
            a->setVisible(supportMode());
    }
    HistNewBtn->setMenu(newMenu);
    auto *statusMenu = new QMenu(this);
    // Here too the position is the tag. HistoryStatusClick stores 0, 1 and 2 as the Status value,
    // and 3 deletes the activity, so "&Delete" must stay fourth.
    const char *const states[] = {"&Incomplete", "&Completed", "&Ignore", "&Delete"};
    for (int tag = 0; tag < 4; ++tag)
        connect(statusMenu->addAction(QString::fromLatin1(states[tag])), &QAction::triggered, this,
                [this, tag] { HistoryStatusClick(tag); });
    HistStatusBtn->setMenu(statusMenu);
    connect(HistEditBtn, &QPushButton::clicked, this, &TfmClient::HistoryEditClick);
    connect(HistNotesBtn, &QPushButton::clicked, this, &TfmClient::HistoryNotesClick);
    connect(HistPrintBtn, &QPushButton::clicked, this, &TfmClient::HistoryPrintClick);
    connect(HistHelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });

    auto *split = new QSplitter(Qt::Vertical, page);
    ActivityGrid = new QTableView(split);
    ActivityGrid->setObjectName(QStringLiteral("ActivityGrid"));
    auto *notes = new QWidget(split);
    auto *notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QToolBar(notes);
    ActivityNotesView = new wp::Editor(notes);
    ActivityNotesView->setObjectName(QStringLiteral("ActivityNotesView"));
    ActivityNotesView->setReadOnly(true);
    // In a Qt scroll area the mouse events go to the viewport, so a filter on the editor itself
    // would miss them.
    ActivityNotesView->viewport()->installEventFilter(this);
    connect(tools->addAction(QStringLiteral("Print")), &QAction::triggered, this, [this] {
        // The printer is a member, so the settings chosen for one printout of the notes are still
        // there for the next.
        QPrinter &printer = m_historyNotesPrinter;
        if (!wp::choosePrinter(printer, this))
            return;
        QString error;
        if (!ActivityNotesView->print(printer, {1, {}, HistoryTitle}, &error))
            showError(error);
    });
    connect(tools->addAction(QStringLiteral("Zoom In")), &QAction::triggered, ActivityNotesView, &wp::Editor::zoomIn);
    connect(tools->addAction(QStringLiteral("Zoom Out")), &QAction::triggered, ActivityNotesView, &wp::Editor::zoomOut);
    connect(tools->addAction(QStringLiteral("Copy")), &QAction::triggered, ActivityNotesView, &QTextEdit::copy);
    connect(tools->addAction(QStringLiteral("Select All")), &QAction::triggered, ActivityNotesView, &QTextEdit::selectAll);
    notesLayout->addWidget(tools);
    notesLayout->addWidget(ActivityNotesView, 1);
    // Extra height is shared two to one between the grid and the notes pane.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    Notebook->addTab(page, QStringLiteral("&5 Activity History"));

    // The model is told which fields hold the status and the notes, besides the columns it gets on
    // the first refresh.
    ActivityModel = new ActivityGridModel(&QueryActivity, ACTIVITY::Status, ACTIVITY::Notes, this);
    connect(ActivityModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { showError(m); });
    connect(ActivityGrid, &QTableView::doubleClicked, this, &TfmClient::HistoryEditClick);
    connect(&QueryActivity, &db::DataSet::scrolled, this, [this] {
        // Runs on each move of the cursor, and an empty or closed history clears the pane. Errors
        // are swallowed here, so a row that cannot be read does not raise a message box at every
        // step through the list.
        try {
            ActivityNotesView->loadStorageText(
                QueryActivity.isActive() && !QueryActivity.isEmpty() ? QueryActivity.field(ACTIVITY::Notes).asString()
                                                                     : QString());
        } catch (const db::Error &) {
        }
    });

    SortDescending1 = new QAction(QStringLiteral("Sort Order Descending"), this);
    SortAscending1 = new QAction(QStringLiteral("Sort Order Ascending"), this);
    auto *order = new QActionGroup(this);
    // A QActionGroup is exclusive by default, so checking one order unchecks the other.
    // RefreshActivityHistory therefore needs to look at SortAscending1 only.
    for (QAction *a : {SortDescending1, SortAscending1}) {
        a->setCheckable(true);
        order->addAction(a);
        connect(a, &QAction::triggered, this, &TfmClient::RefreshActivityHistory);
    }
    // setChecked does not emit triggered, so choosing the opening order runs no query.
    SortDescending1->setChecked(true);

    // Set once here and handed to each print job that HistoryPrintClick creates.
    HistoryPrintSettings.title = HistoryTitle;
    HistoryPrintSettings.orientation = QPageLayout::Landscape;
    HistoryPrintSettings.showSetupDialog = true;
    HistoryPrintSettings.previewMaximized = true;
    HistoryPrintSettings.parent = this;
}

// The mode depends on one file being present in SystemDir, and the disk is asked on each call, so
// the answer can change while the screen is open. With no SystemDir the answer is false without a
// look at the disk.
bool TfmClient::supportMode() const
{
    return !m_ctx.SystemDir.isEmpty() &&
           QFileInfo::exists(os::toLocalPath(os::joinPath(m_ctx.SystemDir, QStringLiteral("MAKEDISK.INI"))));
}

// Rebuilds the history for the current client and leaves the cursor on the first row. Callers that
// want to stay on an activity must keep its UniqueID and call returnToActivity afterwards.
void TfmClient::RefreshActivityHistory()
{
    if (!clientOpen() || !ActivityModel)
        return;
    // The wait cursor lasts as long as this object, so every way out of the method restores the
    // normal one.
    ui::WaitCursor hourglass;
    const bool ascending = SortAscending1->isChecked();
    QString sql = QStringLiteral("SELECT ClientID, DependentID, ADate, ATime, AType, Description, Priority, Duration, "
                                 "Status, UniqueID, UserName, Notes FROM ACTIVITY WHERE ClientID = :ClientID AND "
                                 "DependentID = 0");
    QVariantMap params;
    try {
        // As in the dependents list, -1 is bound while the client is under edit or absent, so the
        // previous client's history does not stay on screen.
        params.insert(QStringLiteral("ClientID"),
                      (DBclient.isEditing() || DBclient.isEmpty()) ? -1 : DBclient.field(CLIENT::ClientID).asInteger());
        // In support mode one user's activities are kept from everybody but three users.
        if (supportMode() && m_ctx.UserIni) {
            const QString section = QStringLiteral("Support");
            // The hidden user belongs to the viewers too, so the three who see these activities
            // are that user and the two named beside it. With no hidden user set, nothing is held
            // back.
            const QString hidden = m_ctx.UserIni->readString(section, QStringLiteral("HiddenUser"));
            const QStringList viewers = {hidden, m_ctx.UserIni->readString(section, QStringLiteral("Viewer1")),
                                         m_ctx.UserIni->readString(section, QStringLiteral("Viewer2"))};
            if (!hidden.isEmpty() && !viewers.contains(m_ctx.LoginUser)) {
                // In SQL a comparison with NULL is never true. Without the IS NULL test,
                // activities that have no user name would vanish along with the hidden ones.
                sql += QStringLiteral(" AND (UserName IS NULL OR UserName <> :Hidden)");
                params.insert(QStringLiteral("Hidden"), hidden);
            }
        }
        // Only the date is reversed. Within one day the times run upwards in both orders:
        // descending gives 2 March 9:00, 2 March 14:00, then 1 March 10:00.
        sql += ascending ? QStringLiteral(" ORDER BY ADate, ATime") : QStringLiteral(" ORDER BY ADate DESC, ATime");
        QueryActivity.setSql(sql);
        QueryActivity.setParams(params);
        QueryActivity.open();
        // Only the first successful open gets here. Later refreshes reuse the attached model and
        // its columns.
        if (ActivityGrid->model() != ActivityModel) {
            using namespace schema;
            ActivityModel->setColumns({
                {ACTIVITY::AType, QStringLiteral("Type"), [](const QVariant &v) { return codeText(&ActivityTypeText, v); }},
                {ACTIVITY::ADate, QStringLiteral("Date"), &ActivityDateText},
                {ACTIVITY::ATime, QStringLiteral("Time"), [](const QVariant &v) { return ActivityTimeText(v); }},
                {ACTIVITY::Description, QStringLiteral("Description")},
                {ACTIVITY::Priority, QStringLiteral("Priority"), [](const QVariant &v) { return codeText(&PriorityText, v); }},
                {ACTIVITY::Duration, QStringLiteral("Duration"), [](const QVariant &v) { return codeText(&DurationText, v); }},
                {ACTIVITY::Status, QStringLiteral("Status"), [](const QVariant &v) { return codeText(&ActivityStatusText, v); }},
                {ACTIVITY::Notes, QStringLiteral("Notes")},
            });
            showActivityGrid(ActivityGrid, ActivityModel);
        }
        QueryActivity.first();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    // Reached after a failed query as well, where the history may count as empty. New and Print
    // stay enabled, and HistoryPrintClick gives its own warning when there is nothing to print.
    const bool any = !historyEmpty();
    HistEditBtn->setEnabled(any);
    HistNotesBtn->setEnabled(any);
    HistStatusBtn->setEnabled(any);
}

// An unreadable history counts as empty, which keeps the handlers from reading fields of a row
// that is not there.
bool TfmClient::historyEmpty()
{
    try {
        return !QueryActivity.isActive() || QueryActivity.isEmpty();
    } catch (const db::Error &) {
        return true;
    }
}

// The history row of `uniqueId` again after the history was rebuilt.
void TfmClient::returnToActivity(qint64 uniqueId)
{
    // If the activity is no longer in the list, for instance because its client was changed,
    // nothing is reported and the cursor is not placed on it.
    try {
        if (!historyEmpty())
            QueryActivity.locate(ACTIVITY::UniqueID, uniqueId);
    } catch (const db::Error &) {
    }
}

// The list is only a SELECT for display, so the edit goes through a separate ACTIVITY table placed
// on the same UniqueID. The dialog works on that table's current row.
void TfmClient::HistoryEditClick()
{
    if (historyEmpty())
        return;
    const qint64 id = QueryActivity.field(ACTIVITY::UniqueID).value().toLongLong();
    db::Table activity(m_ctx.dbPELK, QStringLiteral("ACTIVITY"));
    try {
        activity.setIndexName(QStringLiteral("idxPrimaryKey"));
        activity.open();
        // The activity was deleted since the list was read, so the list is brought up to date and
        // no editor opens.
        if (!activity.locate(ACTIVITY::UniqueID, id)) {
            RefreshActivityHistory();
            return;
        }
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    // Declared after the table it points to, so the dialog is destroyed first and its pointer
    // stays valid throughout.
    TfmActivityEdit dlg(m_ctx, this);
    dlg.setWindowTitle(QStringLiteral("Edit Activity"));
    if (supportMode())
        dlg.addSupportType();
    dlg.Tag = 1;
    dlg.ContactClientID = QueryActivity.field(ACTIVITY::ClientID).asInteger();
    dlg.ContactDependentID = QueryActivity.field(ACTIVITY::DependentID).asInteger();
    dlg.ContactGroupID = 0;
    dlg.DSactivitye = &activity;
    if (dlg.exec() == QDialog::Accepted) {
        // The same activity can appear in the calendar, so both views are reloaded. The history
        // then stands on its first row, and the saved id brings back the edited one.
        RefreshActivityCalendar();
        RefreshActivityHistory();
        returnToActivity(id);
    }
}

// Works like HistoryEditClick, with its own table on the same activity, but opens the notes
// dialog. An activity that has gone missing ends it quietly, and accepted notes reload the history
// only, not the calendar.
void TfmClient::HistoryNotesClick()
{
    if (historyEmpty())
        return;
    const qint64 id = QueryActivity.field(ACTIVITY::UniqueID).value().toLongLong();
    db::Table activity(m_ctx.dbPELK, QStringLiteral("ACTIVITY"));
    try {
        activity.setIndexName(QStringLiteral("idxPrimaryKey"));
        activity.open();
        if (!activity.locate(ACTIVITY::UniqueID, id))
            return;
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    TfmActivityNotes notes(m_ctx, this);
    notes.DSactivitynotes = &activity;
    notes.Tag = 1;
    if (notes.exec() == QDialog::Accepted) {
        RefreshActivityHistory();
        returnToActivity(id);
    }
}

// Changes the activity directly in the database by its UniqueID, without opening a table. Only the
// delete asks first. After a failed statement both views are still reloaded, so they show what is
// really stored.
void TfmClient::HistoryStatusClick(int tag)
{
    if (historyEmpty())
        return;
    const qint64 id = QueryActivity.field(ACTIVITY::UniqueID).value().toLongLong();
    try {
        if (tag == 3) {
            // A No leaves the method before anything is changed or reloaded.
            if (!ui::askYesNo(QStringLiteral("Delete Selected\r\rAre You Sure?\r"), this))
                return;
            m_ctx.dbPELK.execute(QStringLiteral("DELETE FROM ACTIVITY WHERE UniqueID = :UniqueID"),
                                 {{QStringLiteral("UniqueID"), id}});
        } else {
            m_ctx.dbPELK.execute(QStringLiteral("UPDATE ACTIVITY SET Status = :Status WHERE UniqueID = :UniqueID"),
                                 {{QStringLiteral("Status"), tag}, {QStringLiteral("UniqueID"), id}});
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
    RefreshActivityCalendar();
    RefreshActivityHistory();
    // A deleted activity cannot be found again, so after a delete the cursor stays on the first
    // row.
    if (tag != 3)
        returnToActivity(id);
}

// Null until something has been printed. The document belongs to m_historyPrint, which the next
// HistoryPrintClick replaces, so the pointer must not be kept beyond that.
const report::Document *TfmClient::printedHistory() const
{
    return m_historyPrint ? &m_historyPrint->document() : nullptr;
}

// Prints the rows of QueryActivity as they stand, so the printout follows the sort order and the
// hidden-user filter of the list on screen.
void TfmClient::HistoryPrintClick()
{
    if (historyEmpty()) {
        ui::showWarning(QStringLiteral("No activities to print"), this);
        return;
    }
    // The name and address lines under the title.
    QStringList heading;
    try {
        heading << DBclient.field(CLIENT::SearchName).asString();
        // One flag decides for all six address fields, so a printed address never mixes normal and
        // alternate parts.
        const bool alternate = DBclient.field(CLIENT::PrintAltAddress).asBoolean();
        auto text = [&](const QString &normal, const QString &other) {
            return DBclient.field(alternate ? other : normal).asString();
        };
        const QString line1 = text(CLIENT::Address1, CLIENT::Aaddress1);
        const QString line2 = text(CLIENT::Address2, CLIENT::Aaddress2);
        const QString city = text(CLIENT::City, CLIENT::Acity);
        const QString state = text(CLIENT::State, CLIENT::Astate);
        const QString zip = text(CLIENT::ZipCode, CLIENT::AzipCode);
        const QString four = text(CLIENT::PlusFour, CLIENT::AplusFour);
        // Empty address lines are left out, so they make no gap in the centred heading.
        for (const QString &l : {line1, line2})
            if (!l.isEmpty())
                heading << l;
        // The city decides for the whole line: Dallas, TX, 75201 and 1234 print as "Dallas  TX
        // 75201-1234", and without a city the state and zip are dropped too.
        if (!city.isEmpty())
            heading << QStringLiteral("%1  %2 %3-%4").arg(city, state, zip, four);
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    // Read once, so all pages carry the same date even if printing runs past midnight.
    const QDate today = os::today();
    // Held in a member and not a local, because printedHistory hands out the document after this
    // method has returned.
    m_historyPrint = std::make_unique<report::PrintJob>(HistoryPrintSettings);
    try {
        m_historyPrint->run([&](report::Report &r) {
            auto setColumns = [](report::Report &page) {
                // The old tabs are cleared first, since this runs again with each page header and
                // would otherwise add to them.
                page.clearTabs();
                double x = HistoryLeft;
                for (double width : HistoryColumns) {
                    page.setTab(x, report::Align::Left, width, 0.05, report::NoBorder, QColor());
                    x += width;
                }
            };
            // The header also prepares the page for the rows: it ends with the 10 point font, bold
            // switched off and the column tabs set, and the row loop relies on all three.
            r.setPageHeader([&](report::Report &page) {
                page.setFont(QStringLiteral("Arial"), 14);
                page.setBold(true);
                page.printLeft(ListReportDate(today), 0.5);
                page.printCenter(HistoryTitle, page.pageWidth() / 2);
                page.printRight(QStringLiteral("Page %1").arg(page.pageNumber()), page.pageWidth() - 0.75);
                page.newLines(3);
                page.setBold(false);
                for (const QString &line : heading) {
                    page.printCenter(line, page.pageWidth() / 2);
                    page.newLine();
                }
                page.newLines(2);
                page.setFont(QStringLiteral("Arial"), 10);
                page.setBold(true);
                setColumns(page);
                for (const char *caption : {"Type", "Date", "Time", "Priority", "Status", "Description"})
                    page.printTab(QString::fromLatin1(caption));
                page.newLine();
                page.setBold(false);
            });
            using namespace schema;
            // This walks the same cursor the grid and the notes pane use, not a copy of the data.
            for (QueryActivity.first(); !QueryActivity.eof(); QueryActivity.next()) {
                r.checkCancelled();
                r.ensureLines(2);
                // Each printTab fills the next column, so these six calls must keep the order of
                // the captions and of HistoryColumns. That order differs from the grid's, where
                // Description comes fourth, and Duration and Notes are not printed.
                r.printTab(ActivityTypeText(QueryActivity.field(ACTIVITY::AType).asInteger()));
                // The formatter takes a date with a time, so midnight is added. The format shows
                // only the date part.
                r.printTab(os::formatDateTime(QStringLiteral("mmm d, yyyy"),
                                              QDateTime(QueryActivity.field(ACTIVITY::ADate).asDate(), QTime(0, 0))));
                r.printTab(ActivityTimeText(QueryActivity.field(ACTIVITY::ATime).value(), QStringLiteral("h:mm ampm")));
                r.printTab(PriorityText(QueryActivity.field(ACTIVITY::Priority).asInteger()));
                r.printTab(ActivityStatusText(QueryActivity.field(ACTIVITY::Status).asInteger()));
                r.printTab(QueryActivity.field(ACTIVITY::Description).asString());
                r.newLine();
            }
        });
    } catch (const std::exception &e) {
        // Catches every standard exception, not only database errors, because the report code runs
        // inside this block as well.
        showError(FailureText(e));
    }
    // The loop leaves the cursor past the last row. Going back to the first, after a failure too,
    // gives the grid, the notes pane and the buttons a current row again.
    QueryActivity.first();
}
