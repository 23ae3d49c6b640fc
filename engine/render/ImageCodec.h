// Decoding of the texture containers the resource packer writes, kept free of any drawing state
// so the fuzz targets and the texture cache share one reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pixels in straight (not premultiplied) alpha, 4 bytes R,G,B,A per pixel, rows top to bottom.
struct RawImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Largest side accepted from a file; anything bigger is treated as corrupt.
constexpr int kMaxTextureSide = 8192;

// "CCZ!" container: 16-byte big-endian header (magic, compression 0 = zlib, version, reserved,
// uncompressed length) followed by one zlib stream. False on any inconsistency.
bool inflateCcz(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out,
                std::string* error = nullptr);

// PVR version 3 (and the older version 2 layout) with uncompressed RGBA8888 or RGBA4444 pixels.
// Premultiplied colours (flag 0x02 in v3, always assumed in v2) are turned back into straight alpha.
bool decodePvr(const std::uint8_t* data, std::size_t len, RawImage& out, std::string* error = nullptr);

// A ".pvr.ccz" file: CCZ-wrapped PVR; a bare PVR is accepted too.
bool decodePvrCcz(const std::uint8_t* data, std::size_t len, RawImage& out, std::string* error = nullptr);

// Luminance copy used by grey mode: g = 0.299 r + 0.587 g + 0.114 b, alpha kept.
void makeGrey(const std::uint8_t* rgba, std::size_t pixelCount, std::uint8_t* out);

}  // namespace engine
