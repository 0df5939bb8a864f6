#pragma once

// The event reminder of the main window's status bar: every tick of its timer it looks for the
// user's incomplete activities whose reminder falls within an hour before or after now, and shows
// them in the status bar one at a time (a click shows the next); the bar hides while there is
// nothing to remind of. Its pop-up menu offers "&Refresh" and "&Hide"; the Setup menu's
// "&Event Reminder" items change its interval, turn it on and off and turn the beep on and off.
//
// The window it looks at is one stretch of date and time, so that reminders just before or just
// after midnight are found like any other.

#include <functional>
#include <memory>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;

namespace config {
class IniFile;
}
namespace db {
class Database;
class Query;
} // namespace db

// The stretch of time the reminder looks at, from `now` 60 minutes back to 60 minutes ahead.
struct ReminderWindow
{
    QDateTime start;
    QDateTime end;
};
ReminderWindow ReminderWindowAt(const QDateTime &now);

// The reminder query for `loginUser` (empty: every user's rows) over `window`: the columns of
// ACTIVITY with LCLIENT's searchname and preferredphone, in the reminder's order.
void PrepareReminderQuery(db::Query &query, const QString &loginUser, const ReminderWindow &window);

// What the reminder needs of the main window.
struct EventReminderContext
{
    QStatusBar *statusBar = nullptr;     // StatusBar1
    QList<QLabel *> panels;              // its panels from the left; more are added up to five
    QTimer *timer = nullptr;             // EventReminderTimer
    db::Database *dbPELK = nullptr;
    std::function<QString()> loginUser;  // the logged-in user; empty: nobody
    std::function<config::IniFile *()> userIni; // the current user configuration
    QAction *enabledItem = nullptr;      // "Enabled"
    QAction *audibleItem = nullptr;      // "&Enable Audible Notification"
    std::function<void()> beep;          // the system's warning beep (tests count it)
};

class TEventReminder : public QObject
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 5;
    static constexpr int DefaultInterval = 30000;

    explicit TEventReminder(const EventReminderContext &context, QObject *parent = nullptr);
    ~TEventReminder() override;

    QStatusBar *StatusBar1() const { return m_ctx.statusBar; }
    QLabel *Panel(int index) const { return m_ctx.panels.value(index); }
    QMenu *PopupMenu() const { return m_popup; }
    QAction *Refresh1 = nullptr;   // "&Refresh"
    QAction *Hide1 = nullptr;      // "&Hide"
    db::Query *QueryReminder() const { return m_query.get(); }

    // Runs the query and updates the status bar (each tick, and "&Refresh").
    void CheckEventReminders();
    // The current reminder row in the status bar.
    void ShowReminderEvent();
    // A click on the status bar: the next row, after the last the first.
    void StatusBar1Click();
    void Refresh1Click() { CheckEventReminders(); }
    // Hides the status bar until the next tick finds rows.
    void Hide1Click();

    // "Change &Refresh Interval": asks for seconds, stores [Defaults] ReminderInterval.
    void ChangeRefreshInterval1Click();
    // "Enabled": turns the reminder on (the timer runs) or off (the timer stops, the bar hides);
    // the item's check mark follows.
    void EnableEventReminder1Click();
    void setReminderEnabled(bool on);
    bool reminderEnabled() const;
    // "&Enable Audible Notification" is on exactly while its item is checked.
    bool audibleNotification() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EventReminderContext m_ctx;
    std::unique_ptr<db::Query> m_query;
    QMenu *m_popup = nullptr;
};
