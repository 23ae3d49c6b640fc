/*
 * Serves the time of day and the monotonic clock from the system, or from two atomic counters
 * while the manual flag is set; advance() moves both counters together, while setManualTime()
 * moves only the time of day.
 */
#include "engine/platform/Clock.h"

#include <sys/time.h>

#include <atomic>
#include <chrono>

namespace engine {

namespace {
std::atomic<bool> g_manual{false};
// 2023-11-14 22:13:20 UTC: a fixed, ordinary time of day for manual runs.
std::atomic<int64_t> g_manualMicros{1700000000LL * 1000000LL};
std::atomic<int64_t> g_manualMonotonicMicros{0};
}  // namespace

void Clock::setManual(bool manual) { g_manual = manual; }
bool Clock::isManual() { return g_manual; }
void Clock::setManualTime(int64_t us) { g_manualMicros = us; }

void Clock::advance(double seconds) {
    if (!g_manual || seconds <= 0) return;
    // Adding a half rounds to the nearest microsecond: 0.0000016 s gives 1.6 + 0.5 = 2.1, stored
    // as 2.
    int64_t us = static_cast<int64_t>(seconds * 1e6 + 0.5);
    g_manualMicros += us;
    g_manualMonotonicMicros += us;
}

int64_t Clock::nowMicroseconds() {
    if (g_manual) return g_manualMicros;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

void Clock::timeOfDay(int64_t& seconds, int64_t& microseconds) {
    int64_t us = nowMicroseconds();
    seconds = us / 1000000;
    microseconds = us % 1000000;
}

int32_t Clock::millisecondNow() {
    int64_t s, us;
    timeOfDay(s, us);
    uint64_t ms = static_cast<uint64_t>(s) * 1000u + static_cast<uint64_t>(us / 1000);
    // Keeps the low 32 bits: the default manual time, 1700000000000 ms, comes out as -807049216.
    // Values may be negative and drop at a wrap.
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

double Clock::monotonicSeconds() {
    if (g_manual) return static_cast<double>(g_manualMonotonicMicros.load()) / 1e6;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine
