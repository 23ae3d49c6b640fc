/*
 * Packs named pictures into one texture and converts between that layout and a plist description.
 * packSheet sorts the frames, tries ever wider textures through shelfPlace and copies the pictures
 * once a width works. sheetPlist writes the resulting positions as XML text, and parseSheetPlist
 * reads such text back into plain frame records without touching pixels. The sort has to come
 * before placement, because shelfPlace takes the frames in the order given.
 */
#include "Sheet.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <sstream>

namespace respack {

namespace {
// Empty pixels kept to the right of and below each frame, so neighbours don't touch.
constexpr int kGap = 2;

// Smallest power of two not below v: 33 gives 64, 64 stays 64, and zero or less gives 1.
int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Tries to place every frame in a texture `width` wide; returns the height used or -1.
int shelfPlace(std::vector<SheetFrame>& frames, int width, int maxSide) {
    // x and y are the next free spot, and shelf is the height of the current row including the
    // gap. At width 64, frames of 30x20, 28x20 and 10x8 land at (0,0), (32,0) and, since 62 + 12
    // exceeds 64, (0,22); the result is 22 + 10 = 32.
    int x = 0, y = 0, shelf = 0;
    for (auto& f : frames) {
        const int w = f.image.width(), h = f.image.height();
        if (w + kGap > width) return -1;
        if (x + w + kGap > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        // Written even if a later frame fails; the next attempt overwrites every position.
        f.x = x;
        f.y = y;
        x += w + kGap;
        shelf = std::max(shelf, h + kGap);
        if (y + shelf > maxSide) return -1;
    }
    return y + shelf;
}

std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&':
                o += "&amp;";
                break;
            case '<':
                o += "&lt;";
                break;
            case '>':
                o += "&gt;";
                break;
            case '"':
                o += "&quot;";
                break;
            default:
                o += c;
        }
    }
    return o;
}

// Reads the first n integers from text such as "{{1,2},{30,40}}", skipping whatever is neither a
// digit nor a minus sign. Returns false when fewer are found, in which case v may be partly
// filled.
bool parseInts(const char* text, int* v, int n) {
    if (!text) return false;
    int got = 0;
    const char* p = text;
    while (*p && got < n) {
        while (*p && !(*p == '-' || (*p >= '0' && *p <= '9'))) ++p;
        if (!*p) break;
        char* end = nullptr;
        long x = std::strtol(p, &end, 10);
        // A minus sign without digits converts nothing; stopping here avoids looping on it
        // forever.
        if (end == p) break;
        v[got++] = static_cast<int>(x);
        p = end;
    }
    return got == n;
}
}  // namespace

// Leaves out untouched when no width up to maxSide works. Frames are taken by value because they
// are reordered and given positions here.
bool packSheet(std::vector<SheetFrame> frames, int maxSide, PackedSheet& out) {
    // Tallest first keeps similar heights on one shelf and wastes less space; the name breaks
    // ties, so input order doesn't affect frames with different names.
    std::stable_sort(frames.begin(), frames.end(), [](const SheetFrame& a, const SheetFrame& b) {
        if (a.image.height() != b.image.height()) return a.image.height() > b.image.height();
        return a.name < b.name;
    });
    long long area = 0;
    int widest = 1;
    for (auto& f : frames) {
        area += static_cast<long long>(f.image.width() + kGap) * (f.image.height() + kGap);
        widest = std::max(widest, f.image.width() + kGap);
    }
    // Start from a square guess and widen until everything fits.
    int width = nextPow2(std::max(widest, static_cast<int>(std::sqrt(static_cast<double>(area)))));
    // Two 30x30 frames cover 2048 pixels with gaps, whose root of 45 rounds up to width 64; both
    // fit on one shelf, giving a 64x32 texture.
    for (; width <= maxSide; width <<= 1) {
        const int used = shelfPlace(frames, width, maxSide);
        if (used < 0) continue;
        out.width = width;
        out.height = nextPow2(std::max(used, 1));
        out.texture = Image(out.width, out.height, {0, 0, 0, 0});
        // Blitting must precede the move below, which hands the frames over to out.
        for (auto& f : frames) out.texture.blit(f.image, f.x, f.y);
        out.frames = std::move(frames);
        return true;
    }
    return false;
}

std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFileName) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    // Sorting pointers puts the entries in name order without copying pictures or changing the
    // sheet.
    std::vector<const SheetFrame*> byName;
    for (auto& f : sheet.frames) byName.push_back(&f);
    std::sort(byName.begin(), byName.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const SheetFrame* f : byName) {
        const int w = f->image.width(), h = f->image.height();
        // Frames are stored whole and upright, hence the zero offset, the false rotation and a
        // source size equal to the frame size.
        o << "<key>" << xmlEscape(f->name) << "</key>\n<dict>\n"
          << "<key>frame</key><string>{{" << f->x << "," << f->y << "},{" << w << "," << h << "}}</string>\n"
          << "<key>offset</key><string>{0,0}</string>\n"
          << "<key>rotated</key><false/>\n"
          << "<key>sourceColorRect</key><string>{{0,0},{" << w << "," << h << "}}</string>\n"
          << "<key>sourceSize</key><string>{" << w << "," << h << "}</string>\n"
          << "</dict>\n";
    }
    o << "</dict>\n<key>metadata</key>\n<dict>\n"
      << "<key>format</key><integer>2</integer>\n"
      << "<key>realTextureFileName</key><string>" << xmlEscape(textureFileName) << "</string>\n"
      << "<key>size</key><string>{" << sheet.width << "," << sheet.height << "}</string>\n"
      << "<key>textureFileName</key><string>" << xmlEscape(textureFileName) << "</string>\n"
      << "</dict>\n</dict>\n</plist>\n";
    return o.str();
}

// A plist dict lists each key followed by its value as siblings, so every loop here walks the keys
// and takes the next element as the value. out is cleared only once a frames entry is found, but a
// malformed frame later returns false with the earlier ones already in it.
bool parseSheetPlist(const std::string& xml, std::vector<PlistFrame>& out, std::string* textureName) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
    if (!top) return false;
    const tinyxml2::XMLElement* frames = nullptr;
    const tinyxml2::XMLElement* meta = nullptr;
    for (const tinyxml2::XMLElement* k = top->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        if (!v || !k->GetText()) continue;
        if (std::string(k->GetText()) == "frames") frames = v;
        if (std::string(k->GetText()) == "metadata") meta = v;
    }
    if (!frames) return false;
    out.clear();
    for (const tinyxml2::XMLElement* k = frames->FirstChildElement("key"); k;
         k = k->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* d = k->NextSiblingElement();
        if (!d || std::string(d->Name()) != "dict" || !k->GetText()) return false;
        PlistFrame f;
        f.name = k->GetText();
        // Scratch space shared by both parses below; values reach f only when the whole set was
        // read.
        int r[4] = {0, 0, 0, 0};
        for (const tinyxml2::XMLElement* fk = d->FirstChildElement("key"); fk;
             fk = fk->NextSiblingElement("key")) {
            const tinyxml2::XMLElement* fv = fk->NextSiblingElement();
            if (!fv || !fk->GetText()) continue;
            const std::string key = fk->GetText();
            if (key == "frame" && parseInts(fv->GetText(), r, 4)) {
                f.x = r[0];
                f.y = r[1];
                f.w = r[2];
                f.h = r[3];
            } else if (key == "rotated") {
                // Plist booleans are empty elements, so the value is the tag name, not its text.
                f.rotated = std::string(fv->Name()) == "true";
            } else if (key == "sourceSize" && parseInts(fv->GetText(), r, 2)) {
                f.srcW = r[0];
                f.srcH = r[1];
            }
        }
        out.push_back(f);
    }
    // The texture name is optional: without it the parse still succeeds and *textureName keeps its
    // old value.
    if (textureName && meta) {
        for (const tinyxml2::XMLElement* k = meta->FirstChildElement("key"); k;
             k = k->NextSiblingElement("key")) {
            const tinyxml2::XMLElement* v = k->NextSiblingElement();
            if (v && k->GetText() && std::string(k->GetText()) == "textureFileName" && v->GetText())
                *textureName = v->GetText();
        }
    }
    return true;
}

}  // namespace respack
