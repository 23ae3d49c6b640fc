#pragma once
// Assertion lines of the frame reader and writer. The library has no engine dependency (the development
// server links it), so the client routes these lines to the engine's assertion log at start-up;
// until then they go to stderr in the same wording.

namespace netframe {

using AssertLineFn = void (*)(const char* file, const char* function, int line);  // "%s function:%s line:%d"
using AssertTextFn = void (*)(const char* text);                                  // "Assert failed: %s"

// Null restores the stderr default.
void setAssertLog(AssertLineFn lineFn, AssertTextFn textFn);

void assertLine(const char* file, const char* function, int line);
void assertText(const char* text);

}  // namespace netframe
