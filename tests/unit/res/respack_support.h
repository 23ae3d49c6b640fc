#pragma once
// Temporary folders and small file helpers shared by the packer's tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Pack.h"

namespace respacktest {

// A fresh folder under /tmp, removed when the test program ends.
inline std::string makeTempDir() {
    static struct Cleanup {
        std::vector<std::string> dirs;
        ~Cleanup() {
            for (auto& d : dirs) respack::removeTree(d);
        }
    } cleanup;
    char tmpl[] = "/tmp/respack_test_XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d) return "";
    cleanup.dirs.push_back(d);
    return d;
}

inline void putText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(respack::writeFile(path, respack::Bytes(text.begin(), text.end()))) << path;
}

inline std::string readText(const std::string& path) {
    respack::Bytes b;
    respack::readFile(path, b);
    return std::string(b.begin(), b.end());
}

// The errors of an art plan, one per line, for failure messages and matching.
inline std::string joined(const std::vector<std::string>& errors) {
    std::string s;
    for (auto& e : errors) s += e + "\n";
    return s;
}

}  // namespace respacktest
