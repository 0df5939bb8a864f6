/*
 * Runs submitted tasks on a fixed set of threads and gives the caller a ticket for each. submit()
 * queues the ticket, run() takes the oldest one and marks it done, and wait() blocks on that mark
 * and passes on the task's exception. One mutex guards the queue, the stop flag and the done marks
 * of queued tickets.
 */
#include "backup/orderedpool.h"

#include <algorithm>

namespace backup {

int OrderedPool::threadsFor(int requested)
{
    if (requested > 0)
        return std::min(requested, 64);
    const int cores = int(std::thread::hardware_concurrency());
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that one
    // thread.
    return std::clamp(cores, 1, 16);
}

OrderedPool::OrderedPool(int threads)
{
    for (int i = 0; i < threads; ++i)
        m_workers.emplace_back([this, i] { run(i); });
}

OrderedPool::~OrderedPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();  // tasks not started are dropped: the run that wanted them has ended
    }
    m_wake.notify_all();
    for (std::thread &t : m_workers)
        t.join();
}

std::shared_ptr<OrderedPool::Ticket> OrderedPool::submit(Task task)
{
    auto ticket = std::make_shared<Ticket>();
    ticket->task = std::move(task);
    if (m_workers.empty()) {
        try {
            ticket->task(0);
        } catch (...) {
            ticket->error = std::current_exception();
        }
        ticket->task = nullptr;
        ticket->done = true;
        return ticket;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(ticket);
    }
    m_wake.notify_one();
    return ticket;
}

void OrderedPool::wait(const std::shared_ptr<Ticket> &ticket)
{
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return ticket->done; });
    }
    if (ticket->error)
        std::rethrow_exception(ticket->error);
}

void OrderedPool::run(int index)
{
    for (;;) {
        std::shared_ptr<Ticket> ticket;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            ticket = std::move(m_queue.front());
            m_queue.pop_front();
        }
        try {
            ticket->task(index);
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it travels in the
            // ticket.
            ticket->error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            // Drops what the task captured before the waiter can see done.
            ticket->task = nullptr;
            ticket->done = true;
        }
        // Callers waiting for different tickets share this condition, so all must wake and check
        // their own.
        m_finished.notify_all();
    }
}

} // namespace backup
