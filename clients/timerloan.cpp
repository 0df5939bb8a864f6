/*
 * Runs at most one handler on a timer that each loan creates, names and owns, and that stays
 * stopped until setEnabled starts it.
 */
#include "clients/timerloan.h"

#include <QTimer>

TimerLoan::TimerLoan(const QString &timerName, QObject *borrower, int intervalMs) : QObject(borrower)
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(timerName);
    m_timer->setInterval(intervalMs);
}

void TimerLoan::setHandler(std::function<void()> handler)
{
    // Dropping the old connection first keeps handlers from piling up; an empty handler leaves the
    // timer without one.
    disconnect(m_handler);
    if (handler)
        m_handler = connect(m_timer, &QTimer::timeout, this, std::move(handler));
}

void TimerLoan::setEnabled(bool enabled)
{
    if (enabled)
        m_timer->start();
    else
        m_timer->stop();
}

bool TimerLoan::isEnabled() const
{
    return m_timer->isActive();
}
