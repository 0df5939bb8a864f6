#pragma once

// A small pool of worker threads for the coding of archive blocks. Tasks run on any worker; the
// caller collects them in the order it submitted them, so the archive comes out byte for byte as
// a run on one thread would write it, and everything that talks to the caller (events, prompts,
// the log, the archive stream) stays on the caller's thread.
//
// With no worker threads a task runs at once inside submit(), on the caller's thread.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace backup {

class OrderedPool
{
public:
    // The task's argument is the number of the worker that runs it (0 when inline), so that each
    // worker can keep coding state of its own.
    using Task = std::function<void(int worker)>;

    struct Ticket
    {
        Task task;
        bool done = false;
        std::exception_ptr error;
    };

    explicit OrderedPool(int threads);
    ~OrderedPool();
    OrderedPool(const OrderedPool &) = delete;
    OrderedPool &operator=(const OrderedPool &) = delete;

    int threads() const { return int(m_workers.size()); }
    // Slots of per-worker state a caller needs.
    int stateSlots() const { return threads() == 0 ? 1 : threads(); }

    std::shared_ptr<Ticket> submit(Task task);
    // Waits for the task; rethrows what it threw.
    void wait(const std::shared_ptr<Ticket> &ticket);

    // Worker threads to use for `requested` (0: one per core, at most 16).
    static int threadsFor(int requested);

private:
    void run(int index);

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Ticket>> m_queue;
    bool m_stopping = false;
};

} // namespace backup
