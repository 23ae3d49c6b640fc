/*
 * Turns an XML property list into a list of sprite frame descriptions plus a texture name. The top
 * dictionary is scanned first to find the frames and metadata, so their order in the document does
 * not matter, and each frame entry is then read key by key through eachPair(). Structural problems
 * end the parse with a reason, while a frame with bad geometry is merely left out. Results are
 * gathered in a local description and moved to the caller at the very end, so a failed parse
 * leaves the output untouched.
 */
#include "engine/render/SheetParser.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

using tinyxml2::XMLElement;

bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Reads up to n numbers out of texts such as "{{1,2},{3,4}}".
int parseNumbers(const char* text, float* v, int n) {
    if (!text) return 0;
    int got = 0;
    const char* p = text;
    while (*p && got < n) {
        while (*p && !(*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9'))) ++p;
        if (!*p) break;
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        // A lone sign or dot is no number; stepping over it keeps the loop moving.
        if (end == p) {
            ++p;
            continue;
        }
        // Beyond any texture size: treated as unusable rather than overflowing floats and ints.
        if (!std::isfinite(x) || std::fabs(x) > 1e7) return got;
        v[got++] = static_cast<float>(x);
        p = end;
    }
    return got;
}

const char* keyText(const XMLElement* k) { return k->GetText() ? k->GetText() : ""; }

// A missing element or one without a readable number counts as 0.
float numberOf(const XMLElement* v) {
    if (!v) return 0;
    float f = 0;
    parseNumbers(v->GetText(), &f, 1);
    return f;
}

// Property lists write booleans as an empty element, so the tag name carries the value, not the
// text.
bool isTrue(const XMLElement* v) { return v && std::strcmp(v->Name(), "true") == 0; }

// Calls fn(key, value) for each key/value pair of a <dict>.
template <typename Fn>
void eachPair(const XMLElement* dict, Fn fn) {
    for (const XMLElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        // A value is simply the element following its key. Two keys in a row mean the first has no
        // value, and the second is then handled on the next round.
        const XMLElement* v = k->NextSiblingElement();
        if (!v) break;
        if (std::strcmp(v->Name(), "key") == 0) continue;  // a key without value
        fn(keyText(k), v);
    }
}

// Tighter than the limit in parseNumbers(): 5000000 can be read as a number, yet a frame using it
// is dropped.
bool sane(float v) { return std::isfinite(v) && std::fabs(v) <= 1e6f; }

}  // namespace

bool parseSpriteSheet(const char* xml, std::size_t len, SheetDesc& out, std::string* error) {
    if (!xml || len == 0) return fail(error, "empty sheet");
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml, len) != tinyxml2::XML_SUCCESS) return fail(error, "not XML");
    const XMLElement* plist = doc.FirstChildElement("plist");
    const XMLElement* top = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!top) return fail(error, "not a property list");
    const XMLElement* frames = nullptr;
    const XMLElement* meta = nullptr;
    // The pointers kept here belong to doc, so it has to outlive all reading of frames and
    // metadata.
    eachPair(top, [&](const std::string& key, const XMLElement* v) {
        if (std::strcmp(v->Name(), "dict") != 0) return;
        if (key == "frames") frames = v;
        if (key == "metadata") meta = v;
    });
    if (!frames) return fail(error, "no frames");
    int format = 0;
    SheetDesc desc;
    if (meta) {
        eachPair(meta, [&](const std::string& key, const XMLElement* v) {
            if (key == "format") format = static_cast<int>(numberOf(v));
            if (key == "textureFileName" && v->GetText()) desc.textureFileName = v->GetText();
            // The empty check makes textureFileName win whichever of the two keys comes first.
            if (key == "realTextureFileName" && v->GetText() && desc.textureFileName.empty())
                desc.textureFileName = v->GetText();
        });
    }
    // The format only decides whether the sheet is accepted; the frame reader below does not
    // depend on it. Without metadata it stays 0 and passes.
    if (format < 0 || format > 3) return fail(error, "unknown sheet format");
    eachPair(frames, [&](const std::string& name, const XMLElement* d) {
        if (std::strcmp(d->Name(), "dict") != 0 || name.empty()) return;
        SheetFrameDesc f;
        f.name = name;
        bool haveRect = false, haveOriginal = false;
        // Scratch space shared by the list-valued keys. It is copied into the frame only after the
        // full count was read, so a broken text changes no field.
        float r[4] = {0, 0, 0, 0};
        // Keys of every format are understood, so a sheet without metadata still reads.
        eachPair(d, [&](const std::string& key, const XMLElement* v) {
            if (key == "x")
                f.x = numberOf(v);
            else if (key == "y")
                f.y = numberOf(v);
            else if (key == "width") {
                f.w = numberOf(v);
                // Width alone marks the rectangle as present; if the height is missing, it stays 0
                // and the size check below drops the frame.
                haveRect = true;
            } else if (key == "height")
                f.h = numberOf(v);
            else if (key == "offsetX")
                f.offsetX = numberOf(v);
            else if (key == "offsetY")
                f.offsetY = numberOf(v);
            else if (key == "originalWidth") {
                f.originalW = std::fabs(numberOf(v));
                haveOriginal = true;
            } else if (key == "originalHeight")
                f.originalH = std::fabs(numberOf(v));
            else if (key == "frame" || key == "textureRect") {
                if (parseNumbers(v->GetText(), r, 4) == 4) {
                    f.x = r[0];
                    f.y = r[1];
                    f.w = r[2];
                    f.h = r[3];
                    haveRect = true;
                }
            } else if (key == "offset" || key == "spriteOffset") {
                if (parseNumbers(v->GetText(), r, 2) == 2) {
                    f.offsetX = r[0];
                    f.offsetY = r[1];
                }
            } else if (key == "sourceSize" || key == "spriteSourceSize") {
                if (parseNumbers(v->GetText(), r, 2) == 2) {
                    f.originalW = r[0];
                    f.originalH = r[1];
                    haveOriginal = true;
                }
            } else if (key == "rotated" || key == "textureRotated") {
                f.rotated = isTrue(v);
            }
        });
        if (!haveRect) return;
        // These returns leave the lambda for one frame only, and parsing goes on with the next.
        for (float v : {f.x, f.y, f.w, f.h, f.offsetX, f.offsetY, f.originalW, f.originalH})
            if (!sane(v)) return;
        if (f.w <= 0 || f.h <= 0 || f.x < 0 || f.y < 0) return;
        // Both dimensions are replaced together, so a half-given original size is not mixed with
        // the trimmed one. The picture then counts as untrimmed.
        if (!haveOriginal || f.originalW <= 0 || f.originalH <= 0) {
            f.originalW = f.w;
            f.originalH = f.h;
        }
        desc.frames.push_back(std::move(f));
    });
    out = std::move(desc);
    // Success does not promise any frames: the list may be empty if none of them was usable.
    return true;
}

}  // namespace engine
