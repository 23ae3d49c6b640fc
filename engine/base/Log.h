#pragma once
// Console log and the assertion log. Broken expectations are logged and execution goes on.

#include <functional>
#include <string>

namespace engine {

enum class LogKind {
    Message,     // engine::log
    AssertLine,  // "%s function:%s line:%d"
    AssertText,  // "Assert failed: %s"
};

// printf-style line to the console (stderr); a trailing line break is added when missing.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes "<file> function:<function> line:<line>" under the assertion tag.
void assertLog(const char* file, const char* function, int line);
// Writes "Assert failed: <text>" under the assertion tag.
void assertFailed(const char* text);

// The tag in front of assertion lines on the console.
extern const char* const kAssertTag;

// Test hook: receives every line (without tag or trailing line break) on the calling thread.
// Null removes it. While a capture is set the console still gets the line unless `quiet`.
using LogCapture = std::function<void(LogKind kind, const std::string& line)>;
void setLogCapture(LogCapture capture, bool quiet = false);

}  // namespace engine

// Logs the source position and the message when `cond` is false; never aborts.
#define ENGINE_ASSERT(cond, msg)                               \
    do {                                                       \
        if (!(cond)) {                                         \
            ::engine::assertLog(__FILE__, __func__, __LINE__); \
            ::engine::assertFailed(msg);                       \
        }                                                      \
    } while (0)
