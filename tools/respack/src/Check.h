// Check mode: every resource name the game code spells out must be in the package, as a file or as a
// frame of one of its sprite sheets. Names with printf conversions ("head/0000%d_5_80x80.png") must
// match at least one.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace respack {

struct SourceLiteral {
    std::string text;
    std::string file;
    int line = 0;
};

// String literals of C++ source that end in a resource extension (.png .jpg .plist .mp3 .wav .ogg .xml
// .json .ccz); comments are skipped. A literal that is only an extension (".plist") is not a name.
std::vector<SourceLiteral> extractResourceLiterals(const std::string& source,
                                                   const std::string& fileName = "");

bool hasConversion(const std::string& name);
// ECMAScript regular expression matching what a printf-style name can expand to.
std::string conversionPattern(const std::string& name);

// Names the package offers: its files and the frames of its sheets (read through the mask).
std::set<std::string> packageNames(const std::string& packageDir, std::uint8_t mask);

struct CheckReport {
    std::vector<SourceLiteral> missing;
    int checked = 0;
};
CheckReport checkSources(const std::set<std::string>& names, const std::vector<std::string>& sourceDirs);

}  // namespace respack
