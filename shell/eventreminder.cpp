/*
 * Shows pending activity reminders in a status bar. A timer tick or the refresh item rebuilds the
 * query for the hour on either side of now, runs it, and then hides the bar or fills its panels
 * from the first row. The query stays open between checks, so a click moves through the rows
 * already found. Status bar, timer and menu items come in through the context and may be null,
 * which switches off the part that needs them.
 */
#include "shell/eventreminder.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/fieldtype.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/utils.h"
#include "shell/schema/codedvalues.h"

namespace {

// Indexed together with the panels, so the order has to match the texts set in ShowReminderEvent:
// type, time, name, phone, description.
constexpr int PanelWidths[TEventReminder::PanelCount] = {80, 80, 200, 120, 300};

} // namespace

// At 00:20 the window starts at 23:20 of the previous day, which is why both ends carry a date and
// not just a time.
ReminderWindow ReminderWindowAt(const QDateTime &now)
{
    return {AddMinutes(-60, now), AddMinutes(60, now)};
}

// Sets text and parameters but does not open the query; the caller closes it before and opens it
// after. BETWEEN includes both ends. The inner join drops an activity without a matching client,
// and a NULL date or time makes the joined text NULL, so that row is not found either.
void PrepareReminderQuery(db::Query &query, const QString &loginUser, const ReminderWindow &window)
{
    // The reminder's date and time are compared as one text "YYYY-MM-DD HH:MM:SS", so that a
    // window running past midnight takes the end of one day and the start of the next.
    QString sql = QStringLiteral(
        "SELECT a.*, b.SearchName AS searchname, b.PreferredPhone AS preferredphone "
        "FROM ACTIVITY a JOIN LCLIENT b ON b.ClientID = a.ClientID AND b.DependentID = a.DependentID "
        "WHERE a.Remind = 1 AND a.Status = 0 "
        "AND (a.RemindDate || ' ' || a.RemindTime) BETWEEN :Start AND :End ");
    // The condition and its parameter are added under the same test, so the text never names a
    // parameter that is not set.
    if (!loginUser.isEmpty())
        sql += QStringLiteral("AND a.UserName = :UserName "
                              "ORDER BY a.UserName, a.Remind, a.Status, a.RemindDate, a.RemindTime");
    else
        sql += QStringLiteral("ORDER BY a.Remind, a.Status, a.RemindDate, a.RemindTime");
    query.setSql(sql);
    // The storage form has to match the text built in the SQL, as the two are compared character
    // by character.
    query.setParam(QStringLiteral("Start"), db::dateTimeToStorage(window.start));
    query.setParam(QStringLiteral("End"), db::dateTimeToStorage(window.end));
    if (!loginUser.isEmpty())
        query.setParam(QStringLiteral("UserName"), loginUser);
}

TEventReminder::TEventReminder(const EventReminderContext &context, QObject *parent) : QObject(parent), m_ctx(context)
{
    // Without a database m_query stays null, and CheckEventReminders then takes its error path and
    // hides the bar.
    if (m_ctx.dbPELK)
        m_query = std::make_unique<db::Query>(*m_ctx.dbPELK);
    if (QStatusBar *bar = m_ctx.statusBar) {
        // Panels handed in are kept and just the missing ones are added, so the loop below can
        // index up to PanelCount.
        while (m_ctx.panels.size() < PanelCount) {
            auto *panel = new QLabel(bar);
            bar->addWidget(panel);
            m_ctx.panels << panel;
        }
        for (int i = 0; i < PanelCount; ++i) {
            m_ctx.panels[i]->setFixedWidth(PanelWidths[i]);
            m_ctx.panels[i]->setAlignment(i == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        }
        m_popup = new QMenu(bar);
        Refresh1 = m_popup->addAction(QStringLiteral("&Refresh"), this, &TEventReminder::Refresh1Click);
        Hide1 = m_popup->addAction(QStringLiteral("&Hide"), this, &TEventReminder::Hide1Click);
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &at) { m_popup->popup(m_ctx.statusBar->mapToGlobal(at)); });
        // The labels cover parts of the bar and receive the mouse events there, so they are
        // watched as well as the bar.
        bar->installEventFilter(this);
        for (QLabel *panel : m_ctx.panels)
            panel->installEventFilter(this);
    }
    // The timer is connected but not started here; setReminderEnabled(true) starts it.
    if (m_ctx.timer)
        connect(m_ctx.timer, &QTimer::timeout, this, &TEventReminder::CheckEventReminders);
    // The two items carry their setting in their check marks.
    for (QAction *item : {m_ctx.enabledItem, m_ctx.audibleItem})
        if (item)
            item->setCheckable(true);
    // With a default in place CheckEventReminders can call beep without testing it.
    if (!m_ctx.beep)
        m_ctx.beep = [] { QApplication::beep(); };
}

TEventReminder::~TEventReminder() = default;

// The text is prepared anew for each check, because the window moves with the clock and the
// logged-in user may have changed.
void TEventReminder::CheckEventReminders()
{
    // The query may take a moment on a shared file: no tick may pile up behind it.
    const bool running = m_ctx.timer && m_ctx.timer->isActive();
    if (m_ctx.timer)
        m_ctx.timer->stop();
    {
        ui::WaitCursor hourglass;
        try {
            // Thrown to the handler below, so a missing database ends like a busy one: the bar is
            // hidden and no message appears.
            if (!m_query)
                throw db::Error(QStringLiteral("The client-data database is not open"));
            m_query->close();
            PrepareReminderQuery(*m_query, m_ctx.loginUser ? m_ctx.loginUser() : QString(), ReminderWindowAt(os::now()));
            m_query->open();
            if (m_query->isEmpty()) {
                if (m_ctx.statusBar)
                    m_ctx.statusBar->hide();
            } else {
                // Sounds on every check that finds rows, not just when a new reminder turns up.
                if (audibleNotification())
                    m_ctx.beep();
                if (m_ctx.statusBar)
                    m_ctx.statusBar->show();
                // A check goes back to the first row, wherever the user's clicks had got to.
                m_query->first();
                ShowReminderEvent();
            }
        } catch (const db::Error &) {
            // A database that is busy or being rebuilt is tried again at the next tick; a message
            // box every few seconds would stop the user's work.
            if (m_ctx.statusBar)
                m_ctx.statusBar->hide();
        }
    }
    // "&Refresh" of a reminder that is turned off leaves it off.
    if (m_ctx.timer && running)
        m_ctx.timer->start();
}

void TEventReminder::ShowReminderEvent()
{
    // Returns with the panel texts as they were; isActive is tested before the query is asked for
    // rows.
    if (!m_query || !m_query->isActive() || m_query->isEmpty() || m_ctx.panels.size() < PanelCount)
        return;
    const QTime at = m_query->field(ACTIVITY::ATime).asTime();
    m_ctx.panels[0]->setText(schema::ActivityTypeText(m_query->field(ACTIVITY::AType).asInteger()));
    // The English locale fixes the am/pm form whatever the system language: 13:05 becomes "1:05
    // pm". An invalid time leaves the panel blank.
    m_ctx.panels[1]->setText(at.isValid() ? QLocale(QLocale::English).toString(at, QStringLiteral("h:mm ap")) : QString());
    m_ctx.panels[2]->setText(m_query->field(QStringLiteral("searchname")).asString());
    m_ctx.panels[3]->setText(m_query->field(QStringLiteral("preferredphone")).asString());
    m_ctx.panels[4]->setText(m_query->field(ACTIVITY::Description).asString());
    if (m_ctx.statusBar)
        m_ctx.statusBar->setToolTip(QStringLiteral("%1 Events Pending").arg(m_query->recordCount()));
}

void TEventReminder::StatusBar1Click()
{
    if (!m_query || !m_query->isActive() || m_query->isEmpty())
        return;
    // With a single row next() finds nothing further and first() shows the same row again.
    if (!m_query->next() || m_query->eof())
        m_query->first();
    ShowReminderEvent();
}

void TEventReminder::Hide1Click()
{
    if (m_ctx.statusBar)
        m_ctx.statusBar->hide();
}

void TEventReminder::ChangeRefreshInterval1Click()
{
    if (!m_ctx.timer)
        return;
    // Read before the dialog and before setInterval, so the end of the method can restore the
    // running state.
    const bool wasRunning = m_ctx.timer->isActive();
    // The timer counts milliseconds and the user types seconds: 30000 is shown as 30.
    QString text = QString::number(m_ctx.timer->interval() / 1000);
    if (!ui::inputQuery(QStringLiteral("Set Reminder Refresh Interval"), QStringLiteral("Interval in seconds:"), text))
        return;
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    // Zero seconds would run the query without a pause; too many would overflow the timer.
    if (ok && seconds > 0 && seconds <= 24 * 60 * 60) {
        // The largest accepted value, 86400 seconds, gives 86400000 ms, which fits an int. Without
        // a user configuration the new interval lasts for this run of the program.
        m_ctx.timer->setInterval(seconds * 1000);
        if (config::IniFile *ini = m_ctx.userIni ? m_ctx.userIni() : nullptr)
            ini->writeInteger(QStringLiteral("Defaults"), QStringLiteral("ReminderInterval"), seconds * 1000);
    } else {
        ui::showWarning(QStringLiteral("Invalid Value, default value used"));
        // The default goes to the timer alone; the stored setting keeps its earlier value.
        m_ctx.timer->setInterval(DefaultInterval);
    }
    // setInterval restarts a running timer; one that was stopped stays stopped.
    if (wasRunning)
        m_ctx.timer->start();
    else
        m_ctx.timer->stop();
}

bool TEventReminder::reminderEnabled() const
{
    return m_ctx.enabledItem ? m_ctx.enabledItem->isChecked() : true;
}

void TEventReminder::setReminderEnabled(bool on)
{
    if (m_ctx.enabledItem)
        m_ctx.enabledItem->setChecked(on);
    if (!m_ctx.timer)
        return;
    if (on) {
        // The first check comes after a full interval, not at once.
        m_ctx.timer->start();
    } else {
        m_ctx.timer->stop();
        if (m_ctx.statusBar)
            m_ctx.statusBar->hide();
    }
}

void TEventReminder::EnableEventReminder1Click()
{
    // A checkable item has already turned its mark over when its handler runs.
    setReminderEnabled(m_ctx.enabledItem ? m_ctx.enabledItem->isChecked() : !(m_ctx.timer && m_ctx.timer->isActive()));
}

bool TEventReminder::audibleNotification() const
{
    return m_ctx.audibleItem && m_ctx.audibleItem->isChecked();
}

bool TEventReminder::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested first, because the cast to QMouseEvent holds only for mouse events.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && (watched == m_ctx.statusBar || m_ctx.panels.contains(watched)))
        StatusBar1Click();
    return QObject::eventFilter(watched, event);
}
