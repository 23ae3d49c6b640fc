#pragma once
// Shared set-up of the table tests: a temporary resource root read through the engine's file loader with
// the resource mask as its decode hook, and a capture of the assertion lines.
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "deployment/Deployment.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace restest {

inline void maskHook(unsigned char* bytes, unsigned long length) {
    for (unsigned long i = 0; i < length; ++i) bytes[i] ^= deployment::kResourceMask;
}

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

class TempRoot {
public:
    TempRoot() {
        char tmpl[] = "/tmp/res_tables_XXXXXX";
        const char* d = mkdtemp(tmpl);
        m_dir = d ? std::string(d) + "/" : std::string();
    }
    ~TempRoot() {
        if (!m_dir.empty()) nftw(m_dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& dir() const { return m_dir; }
    // Writes `text` masked, as the package stores it.
    void putMasked(const std::string& rel, const std::string& text) const {
        std::string data = text;
        for (auto& c : data) c = static_cast<char>(c ^ deployment::kResourceMask);
        putRaw(rel, data);
    }
    void putRaw(const std::string& rel, const std::string& data) const {
        const std::string path = m_dir + rel;
        const auto slash = path.rfind('/');
        engine::FileUtils::getInstance()->createDirectory(path.substr(0, slash));
        std::ofstream(path, std::ios::binary) << data;
    }

private:
    std::string m_dir;
};

// Points the engine's file loader at `root` (search path: the root itself) with the mask hook.
inline void useRoot(const std::string& root, const std::string& writable = "") {
    auto* fu = engine::FileUtils::getInstance();
    fu->setDefaultResourceRootPath(root);
    fu->setSearchPaths({""});
    fu->setWritablePath(writable.empty() ? root + "writable/" : writable);
    fu->setDecodeHook(maskHook);
    fu->purgeCachedEntries();
}

// Collects assertion lines while alive.
class AssertCapture {
public:
    AssertCapture() {
        engine::setLogCapture(
            [this](engine::LogKind kind, const std::string& line) {
                if (kind == engine::LogKind::AssertLine || kind == engine::LogKind::AssertText)
                    lines.push_back(line);
            },
            true);
    }
    ~AssertCapture() { engine::setLogCapture(nullptr); }
    std::vector<std::string> lines;
};

}  // namespace restest
