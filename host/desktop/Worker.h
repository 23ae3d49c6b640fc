#pragma once
// One background thread running queued tasks in order: the "other thread" the host's location and scan
// services answer from, and where slow host work (the payment notice to the server) runs.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace host::desktop {

class Worker {
public:
    Worker();
    ~Worker();  // runs what is queued, then joins
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> task);
    // Waits until the queue is empty and no task runs; false when `limit` passed first.
    bool waitIdle(std::chrono::milliseconds limit);
    bool onWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace host::desktop
