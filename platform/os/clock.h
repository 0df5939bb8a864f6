#pragma once

// The one clock of the program. Everything that asks for "now" or "today" asks here, so that
// tests can stand at midnight, at month end or at year end.

#include <functional>

#include <QDate>
#include <QDateTime>

namespace os {

QDateTime now();   // local date and time
QDate today();

// Replaces the clock (tests); an empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);

// Holds the clock at `at` for the life of the object (tests).
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &at);
    ~FixedClock();
    void set(const QDateTime &at) { m_at = at; }
    void advanceSecs(qint64 secs) { m_at = m_at.addSecs(secs); }

private:
    QDateTime m_at;
};

} // namespace os
