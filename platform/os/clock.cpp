/*
 * One replaceable function object answers for the current time, with the system clock behind it
 * while that is empty; today() derives from now().
 */
#include "platform/os/clock.h"

namespace os {

namespace {
std::function<QDateTime()> g_clock;
}

QDateTime now()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setClock(std::function<QDateTime()> clock)
{
    g_clock = std::move(clock);
}

FixedClock::FixedClock(const QDateTime &at) : m_at(at)
{
    setClock([this] { return m_at; });
}

FixedClock::~FixedClock()
{
    setClock({});
}

} // namespace os
