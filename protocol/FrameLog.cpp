/*
 * Keeps the two assertion sinks in atomic function pointers, so they can be replaced while other
 * threads report.
 */
#include "protocol/FrameLog.h"

#include <atomic>
#include <cstdio>

namespace netframe {
namespace {
void stderrLine(const char* file, const char* function, int line) {
    std::fprintf(stderr, "%s function:%s line:%d\n", file, function, line);
}
void stderrText(const char* text) { std::fprintf(stderr, "Assert failed: %s\n", text); }

std::atomic<AssertLineFn> g_line{&stderrLine};
std::atomic<AssertTextFn> g_text{&stderrText};
}  // namespace

// The sinks are stored one after the other, not as a pair, and a null argument resets just its
// own.
void setAssertLog(AssertLineFn lineFn, AssertTextFn textFn) {
    g_line.store(lineFn ? lineFn : &stderrLine);
    g_text.store(textFn ? textFn : &stderrText);
}

void assertLine(const char* file, const char* function, int line) { g_line.load()(file, function, line); }

void assertText(const char* text) { g_text.load()(text); }

}  // namespace netframe
