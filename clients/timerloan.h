#pragma once

// A window's hold on one of the main window's lent timers (ActNotesSBTimer, ClientNotesSBTimer,
// ...): the borrower makes its own routine the timer's handler, enables the timer while it is the
// active window and disables it when it is deactivated or closes.
//
// The main window does not lend its timers yet: until it does, each loan is a timer of its own
// under the lent timer's name, with the lent timer's interval. The loan is the one place that
// changes when the main window's timer list arrives.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;

class TimerLoan : public QObject
{
    Q_OBJECT

public:
    TimerLoan(const QString &timerName, QObject *borrower, int intervalMs = 1000);

    // Replaces the timer's handler with `handler` (a timer lent to two windows runs the handler
    // of the one that set it last).
    void setHandler(std::function<void()> handler);
    void setEnabled(bool enabled);
    bool isEnabled() const;
    QTimer *timer() const { return m_timer; }

private:
    QTimer *m_timer;
    QMetaObject::Connection m_handler;
};
