// Turns the content sources (Resources/) into the installed package.
#pragma once
#include <cstdint>
#include <string>

#include "ArtList.h"
#include "Codecs.h"
#include "Files.h"
#include "Raster.h"

namespace respack {

// Draws one picture of the art list.
Image drawPicture(const PicSpec& desc, TextRenderer& text);

struct PackOptions {
    std::string srcDir;  // Resources/
    std::string outDir;  // the package
    std::uint8_t mask = 0;
    bool verbose = false;
};

struct PackStats {
    int files = 0, pictures = 0, sheets = 0, frames = 0, sounds = 0, armatures = 0;
    std::uint64_t bytes = 0;
    double seconds = 0;
};

// Returns 0 on success; messages go to stderr.
int runPack(const PackOptions& opt, PackStats* stats = nullptr);

// Every byte combined with the mask, except "ver.txt" which ships plain.
void applyMask(Bytes& data, std::uint8_t mask);
bool writePackageFile(const std::string& outDir, const std::string& rel, Bytes data, std::uint8_t mask);

}  // namespace respack
