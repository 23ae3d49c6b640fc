// The art lists: every picture, sprite frame, sheet, armature and sound the package holds, read from
// Resources/art/*.txt (artlist.txt first, the others in name order).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Codecs.h"

namespace respack {

struct PicSpec {
    std::string name;  // path in the package, or frame name when `sheet` is set
    int w = 0, h = 0;
    std::string kind;   // picks the drawing
    std::string sheet;  // sheet path without extension, empty for a stand-alone file
    Rgba colour{};
    bool hasColour = false;
    std::string label;                        // caption drawn on it; never the picture's name
    std::map<std::string, std::string> opts;  // the line's other key=value options (state=, glyph=, ...)
    int digitsCellW = 0, digitsCellH = 0;     // character atlas cells (kind "digits")
    std::string chars;                        // glyphs of a character atlas, in cell order
    int stars = 0;                            // star strip cells (kind "stars")
    int frameIndex = -1;                      // frame number within an effect's sequence
    int frameCount = 0;                       // length of that sequence
    std::string origin;                       // "art/FILE.txt:LINE" that asked for it, for messages

    // An option of the line, or `fallback`.
    std::string opt(const std::string& key, const std::string& fallback = "") const;
};

struct SheetSpec {
    std::string path;     // without extension: path.plist
    std::string texture;  // texture file in the package (".pvr.ccz" or ".png")
};

struct SoundSpec {
    std::string name;
    ToneSpec tone;
};

struct ArmatureSpec {
    std::string source;  // JSON source under the content folder
    std::string json;    // package path of the armature file
    std::string plist;   // its sheet
    std::string texture;
};

struct ArtPlan {
    std::vector<PicSpec> pictures;
    std::map<std::string, SheetSpec> sheets;
    std::vector<SoundSpec> sounds;
    std::vector<ArmatureSpec> armatures;
    std::vector<std::string> errors;
};

// The art lists of a content folder: art/artlist.txt first, then every other art/*.txt in name order.
// Paths are relative to srcDir.
std::vector<std::string> artListFiles(const std::string& srcDir);

// Reads the given lists (paths relative to srcDir) as one; table directives read the plain XML sources
// under srcDir.
ArtPlan readArtLists(const std::string& srcDir, const std::vector<std::string>& lists);
// All the lists of srcDir.
ArtPlan readArtLists(const std::string& srcDir);

// A package path that stays inside the package: relative, no "." or ".." parts, no empty part, no
// backslash or NUL.
bool safeRelative(const std::string& path);

// Validates an armature file against the shared format; empty text when valid.
std::string checkArmatureJson(const std::string& json, std::vector<std::string>* displayNames = nullptr);

}  // namespace respack
