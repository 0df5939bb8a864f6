/*
 * Runs a query for due activities and copies its rows into a plain grid, keeping the query open so
 * that description and notes can be read from it later. RefreshReminders is the one path that
 * reads: the timer, showing, activating the window, the minutes box and the Refresh button all end
 * there. It refills the grid, restores the current row and updates the status bar. Grid row n must
 * stay record n + 1 of the query, because the other methods find their record by that sum. Closing
 * stops the timer and gives the status bar back.
 */
#include "clients/fmreminder.h"

#include <exception>

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/activitygrid.h"
#include "clients/activityrules.h"
#include "clients/fmactivitynotes.h"
#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/lenttimers.h"
#include "shell/core/utils.h"
#include "shell/schema/codedvalues.h"

using namespace schema; // the activity code texts

namespace {
// Names under which the two settings are stored. Renaming one makes the saved choice of existing
// users fall back to its default.
const QString MinutesKey = QStringLiteral("SpinEdit1_Value");
const QString DisableKey = QStringLiteral("DisableCheck_Checked");
} // namespace

TfmReminder::TfmReminder(AppContext &ctx, ReminderAnnouncement announcement, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_announce(announcement), m_query(std::make_unique<db::Query>(ctx.dbPELK))
{
    setObjectName(QStringLiteral("fmReminder"));
    setWindowTitle(QStringLiteral("Activity Reminder"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 300);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    ViewNotesBtn = new QPushButton(QStringLiteral("View Notes"), this);
    RefreshBtn = new QPushButton(QStringLiteral("Refresh"), this);
    DisableCheck = new QCheckBox(QStringLiteral(" &Disable"), this);
    QFont bold = DisableCheck->font();
    bold.setBold(true);
    DisableCheck->setFont(bold);
    DisableCheck->setToolTip(QStringLiteral("Enable/Disable Reminder"));
    SpinEdit1 = new QSpinBox(this);
    // Values from 1 to 500 can be typed, while the arrows move by 15, so the default 60 goes to 75
    // or 45.
    SpinEdit1->setRange(1, 500);
    SpinEdit1->setSingleStep(15);
    auto *spinLabel = new QLabel(QStringLiteral("+/- Minutes"), this);
    spinLabel->setBuddy(SpinEdit1);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    for (QWidget *w : std::initializer_list<QWidget *>{ViewNotesBtn, RefreshBtn, DisableCheck, spinLabel, SpinEdit1})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(CloseBtn);
    layout->addLayout(top);

    Grid = new QTableWidget(0, 8, this);
    Grid->setObjectName(QStringLiteral("ReminderGrid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Date"), QStringLiteral("Time"),
                                     QStringLiteral("Duration"), QStringLiteral("Contact"), QStringLiteral("Phone"),
                                     QStringLiteral("Lead Time"), QStringLiteral("Priority")});
    Grid->setToolTip(QStringLiteral("Activity events which are due or coming due."));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid, 1);
    DescriptionLabel = new QLabel(this);
    layout->addWidget(DescriptionLabel);

    ActivityReminderTimer = new QTimer(this);
    ActivityReminderTimer->setObjectName(LentTimerName(LentTimer::ActivityReminder));
    ActivityReminderTimer->setInterval(LentTimerInterval(LentTimer::ActivityReminder));
    connect(ActivityReminderTimer, &QTimer::timeout, this, &TfmReminder::RefreshReminders);

    m_storage = ui::attachPlacement(this, QStringLiteral("ActivityReminderWindow"));
    m_storage->activate();
    // The stored values are loaded before the signals are connected. Otherwise setting the minutes
    // would write them straight back and run the query while the window is still being built.
    SpinEdit1->setValue(m_storage->readInteger(MinutesKey, DefaultMinutes));
    DisableCheck->setChecked(m_storage->readBool(DisableKey, false));
    ui::attachGridLooks(Grid, m_storage);

    connect(ViewNotesBtn, &QPushButton::clicked, this, &TfmReminder::ViewNotesClick);
    // The timer doubles as the enabled flag: while it is stopped, the button does nothing.
    connect(RefreshBtn, &QPushButton::clicked, this, [this] {
        if (ActivityReminderTimer->isActive())
            RefreshReminders();
    });
    connect(DisableCheck, &QCheckBox::clicked, this, &TfmReminder::DisableClick);
    // Each change is stored at once and the list is read again with the new range.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] {
        m_storage->writeInteger(MinutesKey, SpinEdit1->value());
        RefreshReminders();
    });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { showDescription(); });

    // Only the timer and the Refresh button depend on the check box here; the first read is left
    // to showEvent.
    const bool on = !DisableCheck->isChecked();
    if (on)
        ActivityReminderTimer->start();
    RefreshBtn->setEnabled(on);
}

TfmReminder::~TfmReminder() = default;

void TfmReminder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // This read also happens with Disable ticked, so the window opens with a filled list even when
    // the timer is off.
    RefreshReminders();
}

bool TfmReminder::event(QEvent *event)
{
    // Coming back to the window brings the list up to date without waiting for the timer. The
    // visibility test skips activations that arrive while the window is hidden.
    if (event->type() == QEvent::WindowActivate && isVisible())
        RefreshReminders();
    return QWidget::event(event);
}

void TfmReminder::RefreshReminders()
{
    // A refresh can be triggered from within itself: closing the error box activates this window
    // again, which calls this method. The flag turns such nested calls into no-ops.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Stopped for the whole read, so it cannot fire while an error box is open, and the next
    // interval counts from the end of this refresh.
    ActivityReminderTimer->stop();
    {
        ui::WaitCursor wait;
        // The position is kept, not the activity. If rows came or went, another activity may now
        // be current.
        const int keepRow = Grid->currentRow();
        // After a failure the steps below still run. With an inactive query they leave an empty
        // list and hide the status bar instead of showing outdated reminders.
        try {
            m_query->close();
            PrepareDueReminderQuery(*m_query, TrimRightStr(m_ctx.LoginUser), DueReminderBoundsAt(os::now(), SpinEdit1->value()));
            m_query->open();
        } catch (const std::exception &e) {
            ui::showError(FailureText(e), this);
        }
        fillGrid();
        // With row 3 remembered and only 3 rows left, 3 < 3 fails and the first row, chosen by
        // fillGrid, stays current.
        if (keepRow >= 0 && keepRow < Grid->rowCount())
            Grid->setCurrentCell(keepRow, 0);
        announce();
    }
    // Restarted only when not disabled, because showing, activating or changing the minutes also
    // gets here while Disable is ticked.
    if (!DisableCheck->isChecked())
        ActivityReminderTimer->start();
    m_refreshing = false;
}

// Copies the query into the grid in record order. Rows must not be sorted or skipped here, since
// showDescription and ViewNotesClick turn a grid row back into a record number.
void TfmReminder::fillGrid()
{
    Grid->setRowCount(0);
    if (!m_query->isActive())
        return;
    for (m_query->first(); !m_query->eof(); m_query->next()) {
        db::Query &q = *m_query;
        const QString contact = ReminderContact(q.field(QStringLiteral("PFirstName")).asString(), q.field(QStringLiteral("PMI")).asString(),
                                                q.field(QStringLiteral("PLastName")).asString(), q.field(QStringLiteral("PCompany")).asString());
        // The order must match the eight column headings. Column 4, the contact, is also read back
        // by announce.
        const QStringList cells{ActivityTypeText(q.field(ACTIVITY::AType).asInteger()),
                                ActivityDateText(q.field(ACTIVITY::ADate).value()),
                                ActivityTimeText(q.field(ACTIVITY::ATime).value(), QStringLiteral("hh:mm AM/PM")),
                                DurationText(q.field(ACTIVITY::Duration).asInteger()),
                                contact,
                                q.field(QStringLiteral("PPhone")).asString(),
                                LeadTimeText(q.field(ACTIVITY::LeadTime).asInteger()),
                                PriorityText(q.field(ACTIVITY::Priority).asInteger())};
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            Grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    Grid->resizeColumnsToContents();
    // The current cell is set only after the loop, because the change calls showDescription, which
    // moves the query to another record.
    if (Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 0);
    // Called directly as well, so that an empty list clears the label even when no cell change is
    // signalled.
    showDescription();
}

void TfmReminder::showDescription()
{
    const int row = Grid->currentRow();
    if (row < 0 || !m_query->isActive() || m_query->isEmpty()) {
        DescriptionLabel->clear();
        return;
    }
    // Grid rows count from 0 and records from 1, so row 2 reads record 3. This leaves the query
    // standing on the displayed row.
    m_query->setRecNo(row + 1);
    DescriptionLabel->setText(m_query->field(ACTIVITY::Description).asString());
}

// Shows type, contact and description of the first reminder, or hides the bar when there is none.
// It must run after fillGrid, because the contact comes from grid row 0.
void TfmReminder::announce()
{
    if (!m_announce.statusBar)
        return;
    if (!m_query->isActive() || m_query->isEmpty()) {
        m_announce.statusBar->hide();
        return;
    }
    // Reading the first record moves the query, so its place is remembered and restored to keep it
    // on the row whose description is shown.
    const int keep = int(m_query->recNo());
    m_query->first();
    const QString text = ActivityTypeText(m_query->field(ACTIVITY::AType).asInteger()) + QStringLiteral(" - ") +
                         Grid->item(0, 4)->text() + QStringLiteral(" - ") + m_query->field(ACTIVITY::Description).asString();
    if (keep > 0)
        m_query->setRecNo(keep);
    if (m_announce.panel) {
        // The first panel is narrow by design (the event reminder's type column): the announcement
        // widens it for as long as this window is open, so that it is read whole.
        if (m_panelMinWidth < 0) {
            m_panelMinWidth = m_announce.panel->minimumWidth();
            m_panelMaxWidth = m_announce.panel->maximumWidth();
        }
        // With a saved minimum of 80, a text needing 300 sets the minimum to 300, and a later one
        // needing 50 brings it back to 80. The maximum is raised in the same way so that it does
        // not cap the text.
        const int needed = m_announce.panel->fontMetrics().horizontalAdvance(text) + 12;
        m_announce.panel->setMinimumWidth(std::max(m_panelMinWidth, needed));
        m_announce.panel->setMaximumWidth(std::max(m_panelMaxWidth, needed));
        m_announce.panel->setText(text);
        m_announce.panel->setToolTip(text);
    }
    m_announce.statusBar->show();
}

void TfmReminder::withdrawAnnouncement()
{
    // The widths are restored only if an announcement had changed them. The panel belongs to the
    // main window and outlives this one, so it has to be put back by hand.
    if (m_announce.panel && m_panelMinWidth >= 0) {
        m_announce.panel->setMinimumWidth(m_panelMinWidth);
        m_announce.panel->setMaximumWidth(m_panelMaxWidth);
        m_announce.panel->setToolTip(QString());
    }
    if (m_announce.statusBar)
        m_announce.statusBar->hide();
}

// Saves the choice at once. Switching back on starts the timer without reading, so unless
// something else triggers a refresh, the list is renewed after one full interval.
void TfmReminder::DisableClick()
{
    const bool off = DisableCheck->isChecked();
    m_storage->writeBool(DisableKey, off);
    if (off)
        ActivityReminderTimer->stop();
    else
        ActivityReminderTimer->start();
    RefreshBtn->setEnabled(!off);
}

void TfmReminder::ViewNotesClick()
{
    if (Grid->rowCount() == 0 || !m_query->isActive() || m_query->isEmpty())
        return;
    // The list must not be read again under the open notes.
    const bool running = ActivityReminderTimer->isActive();
    ActivityReminderTimer->stop();
    // Without a current row, -1 becomes 0 and the first record is opened.
    m_query->setRecNo(std::max(Grid->currentRow(), 0) + 1);
    {
        // The notes dialog works directly on this window's query, so the query must stay open and
        // on this record until the dialog ends. The block destroys the dialog before the timer can
        // start again.
        TfmActivityNotes notes(m_ctx, this);
        notes.DSactivitynotes = m_query.get();
        notes.Tag = 1;
        notes.setReadOnly(true);
        notes.exec();
    }
    // A timer that was not running beforehand is left stopped.
    if (running && !DisableCheck->isChecked())
        ActivityReminderTimer->start();
}

void TfmReminder::closeEvent(QCloseEvent *event)
{
    // The timer goes first, so that no further refresh reopens the query or announces again after
    // the bar was handed back.
    ActivityReminderTimer->stop();
    m_query->close();
    withdrawAnnouncement();
    QWidget::closeEvent(event);
}
