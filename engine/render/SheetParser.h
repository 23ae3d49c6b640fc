// Reader of XML property-list sprite sheets. Kept apart from the frame cache so the fuzz target
// exercises exactly the code the game runs.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct SheetFrameDesc {
    std::string name;
    // Region in the texture, in pixels from the texture's top left. For a rotated frame w and h are
    // the frame's own (upright) size; its pixels occupy h x w in the texture, turned 90 degrees clockwise.
    float x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
    // Shift of the trimmed region's centre from the original picture's centre, y up.
    float offsetX = 0, offsetY = 0;
    // Size of the picture before trimming.
    float originalW = 0, originalH = 0;
};

struct SheetDesc {
    std::vector<SheetFrameDesc> frames;
    std::string textureFileName;  // from the metadata, may be empty
};

// Property-list formats 0 to 3 are understood. False (with a reason) when the document is not a
// sprite sheet; individual frames with unusable geometry are skipped.
bool parseSpriteSheet(const char* xml, std::size_t len, SheetDesc& out, std::string* error = nullptr);

}  // namespace engine
