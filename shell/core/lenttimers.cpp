/*
 * Creates the repeating timers that windows borrow, and starts and stops each one as its window
 * becomes active or inactive. A table supplies the name and interval of a kind. BorrowTimer builds
 * the timer and a TimerLoan, both children of the window, and leaves the timer stopped. The loan
 * then filters the window's events and listens to the QMdiArea around it; apart from hiding, which
 * stops the timer outright, these lead to one check that decides whether it runs.
 */
#include "shell/core/lenttimers.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

struct Kind
{
    LentTimer kind;
    const char *name;
    int interval;
};

// An enum value without a row here gets the first row from kindOf, that is the name
// ClientNotesSBTimer and 1000 ms, so a new kind needs a row of its own.
constexpr Kind Kinds[] = {
    {LentTimer::ClientNotesSB, "ClientNotesSBTimer", 1000},
    {LentTimer::DependNotesSB, "DependNotesSBTimer", 1000},
    {LentTimer::ActNotesSB, "ActNotesSBTimer", 1000},
    {LentTimer::AgentNotesSB, "AgentNotesSBTimer", 1000},
    {LentTimer::ActCalendarRefresh, "ActCalendarRefreshTimer", 300000},
    {LentTimer::ActivityReminder, "ActivityReminderTimer", 10000},
    {LentTimer::PolicyRidersSB, "PolicyRidersSBTimer", 1000},
    {LentTimer::PolicyCommentsSB, "PolicyCommentsSBTimer", 1000},
    {LentTimer::AnnuityCommentsSB, "AnnuityCommentsSBTimer", 1000},
    {LentTimer::ComagentCommentsSB, "ComagentCommentsSBTimer", 1000},
    {LentTimer::StockCommentsSB, "StockCommentsSBTimer", 1000},
    {LentTimer::VannCommentsSB, "VannCommentsSBTimer", 1000},
    {LentTimer::VlifeCommentsSB, "VlifeCommentsSBTimer", 1000},
    {LentTimer::OAssetsNotesSB, "OAssetsNotesSBTimer", 1000},
    {LentTimer::AgentAppointmentSB, "AgentAppointmentSBTimer", 1000},
    {LentTimer::MMNotesSB, "MMNotesSBTimer", 1000},
    {LentTimer::WPTimer1, "WPTimer1", 1000},
    {LentTimer::QWTimer1, "QWTimer1", 1000},
};

const Kind &kindOf(LentTimer kind)
{
    for (const Kind &k : Kinds)
        if (k.kind == kind)
            return k;
    return Kinds[0];
}

// One window's loan: follows whether the window is the active one. A child window of the main
// window is active while it is the main window's active child, whatever other program has the
// focus; a window of its own is active while it has the focus.
class TimerLoan final : public QObject
{
public:
    TimerLoan(QWidget *window, QTimer *timer) : QObject(window), m_window(window), m_timer(timer)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        // A window may borrow in its constructor, before it sits in a QMdiSubWindow, so the area
        // is looked up when the window is shown or gets a new parent.
        case QEvent::Show:
        case QEvent::ParentChange:
            follow();
            update();
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            update();
            break;
        case QEvent::Hide:
            // Not on Close: a window that asks before closing may stay open; one that closes
            // is hidden.
            m_timer->stop();
            break;
        default:
            break;
        }
        // False lets the window handle the event itself; the loan only watches.
        return false;
    }

private:
    QMdiSubWindow *subWindow() const
    {
        for (QWidget *w = m_window; w; w = w->parentWidget())
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
                return sub;
        return nullptr;
    }

    void follow()
    {
        QMdiSubWindow *sub = subWindow();
        QMdiArea *area = sub ? sub->mdiArea() : nullptr;
        if (area == m_area)
            return;
        // The old area has to be let go first, or its activations would still reach this loan
        // after the window has moved.
        if (m_area)
            disconnect(m_area, nullptr, this, nullptr);
        m_area = area;
        if (m_area)
            connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) { update(); });
    }

    bool isActive() const
    {
        if (!m_window || !m_window->isVisible())
            return false;
        // currentSubWindow, unlike activeSubWindow, still names the child while another program
        // has the focus.
        if (QMdiSubWindow *sub = subWindow(); sub && m_area)
            return m_area->currentSubWindow() == sub;
        return m_window->isActiveWindow();
    }

    void update()
    {
        if (isActive()) {
            // start() on a running QTimer begins its interval again, so repeated activations could
            // keep putting off a 300000 ms tick.
            if (!m_timer->isActive())
                m_timer->start();
        } else {
            m_timer->stop();
        }
    }

    QPointer<QWidget> m_window;
    QTimer *m_timer;
    QPointer<QMdiArea> m_area;
};

} // namespace

int LentTimerInterval(LentTimer kind)
{
    return kindOf(kind).interval;
}

QString LentTimerName(LentTimer kind)
{
    return QString::fromLatin1(kindOf(kind).name);
}

QTimer *BorrowTimer(QWidget *window, LentTimer kind, std::function<void()> handler)
{
    auto *timer = new QTimer(window);
    timer->setObjectName(LentTimerName(kind));
    timer->setInterval(LentTimerInterval(kind));
    // With the window as context object, the connection ends when the window is destroyed.
    QObject::connect(timer, &QTimer::timeout, window, std::move(handler));
    new TimerLoan(window, timer);
    return timer;
}
