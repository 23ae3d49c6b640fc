#pragma once
// The game log: one line per call, "<time> -> <message>", to the console and to the log file.

#include <cstdio>
#include <functional>
#include <string>

// Printf-style. A line longer than 1023 bytes is cut. Without a log file nothing is written at all.
void CGameLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The time prefix of each line (kept empty so logs of two runs compare line by line).
std::string getSystemTimeString();

// Where the log file comes from: asked once, on the first log line after it is installed. Installing
// a provider (or an empty one) drops the file taken from the previous provider, so whoever closes
// that file installs an empty provider first.
void setGameLogFileProvider(std::function<FILE*()> provider);
