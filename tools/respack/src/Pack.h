// Turns the content sources (Resources/) into the installed package.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ArtList.h"
#include "Codecs.h"
#include "Files.h"

namespace respack {

struct PackOptions {
    std::string srcDir;  // Resources/
    std::string outDir;  // the package
    std::uint8_t mask = 0;
    bool labelNames = false;  // debug: every picture carries its short name
};

struct PackStats {
    int files = 0, pictures = 0, sheets = 0, frames = 0, sounds = 0, armatures = 0;
    std::uint64_t bytes = 0;
    double seconds = 0;
};

// Pictures whose kind nothing draws, and captions without their text; messages name the list line.
std::vector<std::string> checkDrawable(const ArtPlan& plan);

// Returns 0 on success; messages go to stderr.
int runPack(const PackOptions& opt, PackStats* stats = nullptr);

// Every byte combined with the mask, except "ver.txt" which ships plain.
void applyMask(Bytes& data, std::uint8_t mask);
bool writePackageFile(const std::string& outDir, const std::string& rel, Bytes data, std::uint8_t mask);

}  // namespace respack
