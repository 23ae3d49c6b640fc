#pragma once
// The thread-safe queue of work for the main thread. The director drains it at the start of
// each frame; a function posted while draining runs next frame.

#include <cstddef>
#include <functional>

namespace engine {

void postToMainThread(std::function<void()> fn);
// Runs everything posted so far, in order. Returns how many ran. Main thread.
std::size_t drainMainThreadQueue();
std::size_t pendingMainThreadTasks();
// Drops everything queued (tests, shutdown).
void clearMainThreadQueue();

}  // namespace engine
