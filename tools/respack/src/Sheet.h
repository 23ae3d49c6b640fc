// Sprite sheets: frames packed into one texture, described by an XML property list.
#pragma once
#include <string>
#include <vector>

#include "Image.h"

namespace respack {

struct SheetFrame {
    std::string name;  // frame name, e.g. "anniu.png"
    Image image;
    int x = 0, y = 0;  // placement in the texture, set by pack()
};

struct PackedSheet {
    int width = 0, height = 0;
    std::vector<SheetFrame> frames;  // in placement order
    Image texture;
};

// Shelf packing, tallest first, 2 pixels apart, power-of-two texture sides up to maxSide.
// False when the frames do not fit.
bool packSheet(std::vector<SheetFrame> frames, int maxSide, PackedSheet& out);

// Property list (format 2): per frame "frame" {{x,y},{w,h}}, "offset" {0,0}, "rotated" false,
// "sourceColorRect" {{0,0},{w,h}}, "sourceSize" {w,h}; metadata with the texture's file name and size.
std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFileName);

// Reads the frame names and rectangles back from a property list (used by the check mode and tests).
struct PlistFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
    int srcW = 0, srcH = 0;
};
bool parseSheetPlist(const std::string& xml, std::vector<PlistFrame>& out,
                     std::string* textureName = nullptr);

}  // namespace respack
