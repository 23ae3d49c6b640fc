#pragma once
// Time of day and the monotonic clock, with a manual mode for tests and headless runs:
// in manual mode both only move when advanced (the director advances them by each frame's dt).

#include <cstdint>

namespace engine {

class Clock {
public:
    static void setManual(bool manual);
    static bool isManual();
    // Manual mode: sets the time of day (microseconds since the epoch).
    static void setManualTime(int64_t microsecondsSinceEpoch);
    // Manual mode: moves both clocks forward. Ignored in real mode.
    static void advance(double seconds);

    // Time of day, microseconds since the epoch.
    static int64_t nowMicroseconds();
    // Seconds and microseconds of the time of day (as gettimeofday reports them).
    static void timeOfDay(int64_t& seconds, int64_t& microseconds);
    // Seconds * 1000 + microseconds / 1000 in a signed 32-bit integer (wraps around).
    static int32_t millisecondNow();
    // Monotonic seconds for frame pacing.
    static double monotonicSeconds();
};

}  // namespace engine
