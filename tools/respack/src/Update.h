// Update packages for the update server: "version.txt" (the latest data version, nothing else) and
// "package_<id>.zip" (the files that changed, as the package holds them, plus a new plain "ver.txt").
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Codecs.h"

namespace respack {

struct UpdateOptions {
    std::string oldDir;   // the package the players have (or had after the previous update)
    std::string newDir;   // the package with the content change
    std::string version;  // the new data version, e.g. "1.0.1"
    int id = 0;           // the package id named by the players' "ver.txt"
    int nextId = -1;      // id written into the new "ver.txt"; -1 = id + 1
    std::string outDir;   // where version.txt and package_<id>.zip go
};

struct UpdateResult {
    std::vector<std::string> changed;  // package paths put into the zip (ver.txt not counted)
    std::vector<std::string>
        removed;  // files of the old package missing from the new one (a zip cannot delete)
    std::string zipPath;
};

// Returns an empty text on success, otherwise what went wrong.
std::string buildUpdate(const UpdateOptions& opt, UpdateResult* result = nullptr);

bool writeZip(const std::string& path, const std::map<std::string, Bytes>& entries);
bool readZip(const std::string& path, std::map<std::string, Bytes>& entries);

}  // namespace respack
