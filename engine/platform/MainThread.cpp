/*
 * Collects functions from other threads in a locked vector and runs them in posting order when
 * drained.
 */
#include "engine/platform/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
}  // namespace

void postToMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.push_back(std::move(fn));
}

std::size_t drainMainThreadQueue() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Taking the whole batch frees the lock before the functions run, so they may post again
        // without deadlock.
        batch.swap(g_queue);
    }
    for (auto& fn : batch) fn();
    return batch.size();
}

std::size_t pendingMainThreadTasks() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_queue.size();
}

void clearMainThreadQueue() {
    // Declared outside the lock's scope, so captured objects are destroyed after unlocking.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        dropped.swap(g_queue);
    }
}

}  // namespace engine
