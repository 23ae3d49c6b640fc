/*
 * Runs posted tasks one at a time on a single thread, with m_mutex guarding the queue and both
 * flags. post() and the destructor wake run(), which returns only when stopping with an empty
 * queue.
 */
#include "host/desktop/Worker.h"

namespace host::desktop {

Worker::Worker() : m_thread([this] { run(); }) {}

Worker::~Worker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Worker::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

bool Worker::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, limit, [this] { return m_queue.empty() && !m_busy; });
}

void Worker::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) return;  // stopping, nothing left
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        // The lock is released so the task may call post() itself; m_busy keeps waitIdle() from
        // taking the emptied queue for idle.
        lock.unlock();
        task();
        lock.lock();
        m_busy = false;
        if (m_queue.empty()) m_idle.notify_all();
    }
}

}  // namespace host::desktop
