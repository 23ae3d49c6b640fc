/*
 * Formats log and assertion lines and sends them through one function to stderr and to an optional
 * capture. The capture and its quiet flag are shared state guarded by a mutex, so they are read
 * and replaced as a pair.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

const char* const kAssertTag = "engine assert: ";

namespace {
std::mutex g_mutex;
LogCapture g_capture;
bool g_quiet = false;

void emit(LogKind kind, std::string line) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    LogCapture capture;
    bool quiet;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        capture = g_capture;
        // Quiet counts only while a capture is set; otherwise the line would reach nobody.
        quiet = g_quiet && capture;
    }
    if (!quiet) {
        std::fprintf(stderr, "%s%s\n", kind == LogKind::Message ? "" : kAssertTag, line.c_str());
    }
    // Called outside the lock so a capture that logs does not deadlock.
    if (capture) capture(kind, line);
}

std::string vformat(const char* format, va_list args) {
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n leaves out the terminator: 511 characters fit in the buffer, 512 need the second pass with
    // 513 bytes.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}
}  // namespace

void log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string line = vformat(format, args);
    va_end(args);
    emit(LogKind::Message, std::move(line));
}

void assertLog(const char* file, const char* function, int line) {
    // Longer text is cut to 1023 characters plus the terminator.
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%s function:%s line:%d", file ? file : "", function ? function : "",
                  line);
    emit(LogKind::AssertLine, buf);
}

void assertFailed(const char* text) {
    emit(LogKind::AssertText, std::string("Assert failed: ") + (text ? text : ""));
}

void setLogCapture(LogCapture capture, bool quiet) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_capture = std::move(capture);
    g_quiet = quiet;
}

}  // namespace engine
