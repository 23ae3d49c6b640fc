#include "engine/render/ImageCodec.h"

#include <zlib.h>

#include <cstring>

namespace engine {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
std::uint32_t le32(const std::uint8_t* p) {
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Uncompressed data beyond this is refused before allocating: 8192 x 8192 RGBA plus a header.
constexpr std::uint64_t kMaxInflated = std::uint64_t(kMaxTextureSide) * kMaxTextureSide * 4 + 4096;

enum class PixelKind { Rgba8888, Rgba4444 };

void unpremultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        if (a == 0) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const unsigned v = (rgba[i + c] * 255u + a / 2) / a;
            rgba[i + c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
    }
}

bool readPixels(const std::uint8_t* src, std::size_t avail, std::uint32_t w, std::uint32_t h, PixelKind kind,
                bool premultiplied, RawImage& out, std::string* error) {
    if (w == 0 || h == 0 || w > std::uint32_t(kMaxTextureSide) || h > std::uint32_t(kMaxTextureSide))
        return fail(error, "bad texture size");
    const std::size_t count = std::size_t(w) * h;
    const std::size_t bpp = kind == PixelKind::Rgba8888 ? 4 : 2;
    if (avail < count * bpp) return fail(error, "pixel data truncated");
    RawImage img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.rgba.resize(count * 4);
    if (kind == PixelKind::Rgba8888) {
        std::memcpy(img.rgba.data(), src, count * 4);
    } else {
        // 16-bit little-endian words, red in the top nibble, alpha in the bottom one.
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned v = src[2 * i] | (src[2 * i + 1] << 8);
            const unsigned r = (v >> 12) & 15, g = (v >> 8) & 15, b = (v >> 4) & 15, a = v & 15;
            img.rgba[4 * i] = static_cast<std::uint8_t>(r * 17);
            img.rgba[4 * i + 1] = static_cast<std::uint8_t>(g * 17);
            img.rgba[4 * i + 2] = static_cast<std::uint8_t>(b * 17);
            img.rgba[4 * i + 3] = static_cast<std::uint8_t>(a * 17);
        }
    }
    if (premultiplied) unpremultiply(img.rgba);
    out = std::move(img);
    return true;
}

}  // namespace

bool inflateCcz(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out,
                std::string* error) {
    if (!data || len < 16 || std::memcmp(data, "CCZ!", 4) != 0) return fail(error, "not a CCZ file");
    if (be16(data + 4) != 0) return fail(error, "unsupported CCZ compression");
    const std::uint32_t size = be32(data + 12);
    if (size == 0 || size > kMaxInflated) return fail(error, "bad CCZ length");
    std::vector<std::uint8_t> buf(size);
    uLongf got = size;
    const int rc = uncompress(buf.data(), &got, data + 16, static_cast<uLong>(len - 16));
    if (rc != Z_OK || got != size) return fail(error, "corrupt CCZ data");
    out = std::move(buf);
    return true;
}

bool decodePvr(const std::uint8_t* data, std::size_t len, RawImage& out, std::string* error) {
    if (!data || len < 52) return fail(error, "not a PVR file");
    if (le32(data) == 0x03525650u) {
        // Version 3: flags, 64-bit pixel format, colour space, channel type, height, width, depth,
        // surfaces, faces, mip-maps, metadata size.
        const bool premultiplied = (le32(data + 4) & 0x02u) != 0;
        const std::uint8_t* fmt = data + 8;
        PixelKind kind;
        static const std::uint8_t k8888[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
        static const std::uint8_t k4444[8] = {'r', 'g', 'b', 'a', 4, 4, 4, 4};
        if (std::memcmp(fmt, k8888, 8) == 0) {
            kind = PixelKind::Rgba8888;
        } else if (std::memcmp(fmt, k4444, 8) == 0) {
            kind = PixelKind::Rgba4444;
        } else {
            return fail(error, "unsupported PVR pixel format");
        }
        if (le32(data + 20) != 0 && le32(data + 20) != 1) return fail(error, "unsupported PVR channel type");
        const std::uint32_t h = le32(data + 24), w = le32(data + 28);
        if (le32(data + 32) > 1 || le32(data + 36) > 1 || le32(data + 40) > 1)
            return fail(error, "unsupported PVR layout");
        const std::uint32_t meta = le32(data + 48);
        if (meta > len - 52) return fail(error, "PVR metadata truncated");
        return readPixels(data + 52 + meta, len - 52 - meta, w, h, kind, premultiplied, out, error);
    }
    if (le32(data) == 52 && std::memcmp(data + 44, "PVR!", 4) == 0) {
        // Version 2: header length, height, width, mip-maps, flags (pixel type in the low byte), ...
        const std::uint32_t h = le32(data + 4), w = le32(data + 8);
        const std::uint32_t type = le32(data + 16) & 0xffu;
        PixelKind kind;
        if (type == 0x12) {
            kind = PixelKind::Rgba8888;
        } else if (type == 0x10) {
            kind = PixelKind::Rgba4444;
        } else {
            return fail(error, "unsupported PVR pixel format");
        }
        return readPixels(data + 52, len - 52, w, h, kind, true, out, error);
    }
    return fail(error, "not a PVR file");
}

bool decodePvrCcz(const std::uint8_t* data, std::size_t len, RawImage& out, std::string* error) {
    if (data && len >= 4 && std::memcmp(data, "CCZ!", 4) == 0) {
        std::vector<std::uint8_t> pvr;
        if (!inflateCcz(data, len, pvr, error)) return false;
        return decodePvr(pvr.data(), pvr.size(), out, error);
    }
    return decodePvr(data, len, out, error);
}

void makeGrey(const std::uint8_t* rgba, std::size_t pixelCount, std::uint8_t* out) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const std::uint8_t* p = rgba + 4 * i;
        // Fixed-point weights 0.299, 0.587, 0.114 scaled by 1024 (306 + 601 + 117 = 1024).
        const unsigned g = (p[0] * 306u + p[1] * 601u + p[2] * 117u + 512u) >> 10;
        std::uint8_t* o = out + 4 * i;
        o[0] = o[1] = o[2] = static_cast<std::uint8_t>(g > 255 ? 255 : g);
        o[3] = p[3];
    }
}

}  // namespace engine
