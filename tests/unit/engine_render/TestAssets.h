#pragma once
// Pictures, sheets and armature files made on the fly for the render tests.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"

namespace rendertest {

struct Rgba {
    std::uint8_t r, g, b, a;
};

engine::RawImage solid(int w, int h, Rgba c);
// Left half one colour, right half another (to see mirroring and turning).
engine::RawImage split(int w, int h, Rgba left, Rgba right);
// A frame `border` pixels wide around a centre of another colour.
engine::RawImage framed(int w, int h, int border, Rgba edge, Rgba centre);
void blit(engine::RawImage& dst, const engine::RawImage& src, int x, int y);
// The picture turned 90 degrees clockwise (how sheets store rotated frames).
engine::RawImage turnClockwise(const engine::RawImage& src);

bool writePng(const std::string& path, const engine::RawImage& img);
// PVR v3 (premultiplied, RGBA8888 or RGBA4444) inside a CCZ container.
std::vector<std::uint8_t> encodePvr(const engine::RawImage& img, bool rgba4444);
std::vector<std::uint8_t> wrapCcz(const std::vector<std::uint8_t>& payload);
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool writeFile(const std::string& path, const std::string& text);

struct SheetEntry {
    std::string name;
    int x, y, w, h;  // upright size; a rotated entry occupies h x w
    bool rotated;
};
std::string sheetPlist(const std::vector<SheetEntry>& frames, const std::string& texture, int texW, int texH);

}  // namespace rendertest
