#include "GameLog.h"

#include <cstdarg>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"

namespace {
struct LogState {
    std::mutex mutex;
    std::function<FILE*()> provider;
    FILE* file = nullptr;
    bool resolved = false;
    // Bumped by every provider change, so a file fetched for an older provider is not kept.
    unsigned generation = 0;
};

LogState& state() {
    static LogState s;
    return s;
}

// Set while this thread asks the provider: a line logged from inside it (the manager being built) is
// dropped instead of deadlocking on the state's lock.
thread_local bool t_resolving = false;

FILE* resolveFile(LogState& s) {
    std::function<FILE*()> provider;
    unsigned generation = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.resolved || !s.provider) return s.file;
        provider = s.provider;
        generation = s.generation;
    }
    t_resolving = true;
    FILE* file = provider();
    t_resolving = false;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (generation == s.generation && !s.resolved) {
        s.file = file;
        s.resolved = true;
    }
    return s.file;
}
}  // namespace

std::string getSystemTimeString() { return std::string(); }

void setGameLogFileProvider(std::function<FILE*()> provider) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.provider = std::move(provider);
    s.file = nullptr;
    s.resolved = false;
    ++s.generation;
}

void CGameLog(const char* format, ...) {
    if (t_resolving) return;
    LogState& s = state();
    // No file: nothing at all, not even the formatting (the network logs every frame).
    if (resolveFile(s) == nullptr) return;

    char line[1024];
    const std::string time = getSystemTimeString();
    int used = std::snprintf(line, sizeof(line), "%s -> ", time.c_str());
    if (used < 0) return;
    if (static_cast<size_t>(used) < sizeof(line)) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(line + used, sizeof(line) - static_cast<size_t>(used), format, args);
        va_end(args);
    }
    // Held while writing so lines from the receive thread and the main thread never interleave, and so
    // the file cannot be dropped half-way through a line.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file == nullptr) return;
    engine::log("%s", line);
    std::fputs(line, s.file);
    std::fputc('\n', s.file);
    std::fflush(s.file);
}
