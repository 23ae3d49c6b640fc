/*
 * Turns texture bytes held in memory, a PVR picture either bare or zlib-compressed inside a CCZ
 * wrapper, into straight-alpha RGBA. Every decoder checks the CCZ header if there is one, then the
 * 52-byte PVR header, and sizes or fills pixel storage only after both passed. The compressed
 * paths pull bytes strictly in stream order through one Inflater: header, metadata, pixels, then
 * whatever trails them. 4-bit pixels are widened before premultiplied colour is undone, since that
 * step works on 8-bit channels. Two small pixel helpers, recolouring and greying, stand apart from
 * the decoding.
 */
#include "engine/render/ImageCodec.h"

#include <zlib.h>

#include <cstring>

namespace engine {

namespace {

// CCZ fields are big-endian and PVR fields little-endian, so both readers are needed: bytes 00 00
// 01 00 give 256 here and 65536 in le32. Assembling from single bytes works at any alignment and
// on any host byte order. The casts come before the shifts because a byte promoted to int could
// overflow when shifted by 24.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
std::uint32_t le32(const std::uint8_t* p) {
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

// Returns false so callers can write `return fail(...)`; a null `error` just drops the text.
bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Uncompressed data beyond this is refused before allocating: 8192 x 8192 RGBA plus a header.
constexpr std::uint64_t kMaxInflated = std::uint64_t(kMaxTextureSide) * kMaxTextureSide * 4 + 4096;

enum class PixelKind { Rgba8888, Rgba4444 };

// Where a PVR file keeps its pixels and how they are stored.
struct PvrLayout {
    std::uint32_t width = 0, height = 0;
    PixelKind kind = PixelKind::Rgba8888;
    bool premultiplied = false;
    std::size_t pixelOffset = 0;  // from the start of the PVR file
    // Meaningful once the sides are checked: at most 8192 x 8192 x 4 = 268435456, which fits even
    // a 32-bit size_t. Unchecked sides could wrap the product.
    std::size_t pixelBytes() const {
        return std::size_t(width) * height * (kind == PixelKind::Rgba8888 ? 4 : 2);
    }
};

constexpr std::size_t kPvrHeader = 52;

// Reads the 52-byte header; `len` is the whole PVR file's length.
bool parsePvrHeader(const std::uint8_t* data, std::size_t len, PvrLayout& out, std::string* error) {
    // Only the first 52 bytes are ever read through `data`, while `len` serves purely for bounds.
    // The CCZ paths depend on this: they pass a 52-byte buffer together with the full inflated
    // length.
    if (!data || len < kPvrHeader) return fail(error, "not a PVR file");
    if (le32(data) == 0x03525650u) {
        // Version 3: flags, 64-bit pixel format, colour space, channel type, height, width, depth,
        // surfaces, faces, mip-maps, metadata size.
        out.premultiplied = (le32(data + 4) & 0x02u) != 0;
        const std::uint8_t* fmt = data + 8;
        static const std::uint8_t k8888[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
        static const std::uint8_t k4444[8] = {'r', 'g', 'b', 'a', 4, 4, 4, 4};
        // All eight bytes must match, channel order as well as bit widths, so the same widths in
        // another order are refused.
        if (std::memcmp(fmt, k8888, 8) == 0) {
            out.kind = PixelKind::Rgba8888;
        } else if (std::memcmp(fmt, k4444, 8) == 0) {
            out.kind = PixelKind::Rgba4444;
        } else {
            return fail(error, "unsupported PVR pixel format");
        }
        if (le32(data + 20) != 0 && le32(data + 20) != 1) return fail(error, "unsupported PVR channel type");
        out.height = le32(data + 24);
        out.width = le32(data + 28);
        // Depth, surfaces and faces may be 0 or 1. The mip-map count at offset 44 is not examined:
        // one width x height picture is taken, and bytes after it are not decoded.
        if (le32(data + 32) > 1 || le32(data + 36) > 1 || le32(data + 40) > 1)
            return fail(error, "unsupported PVR layout");
        const std::uint32_t meta = le32(data + 48);
        // Compared by subtraction, which cannot go below zero because `len` is at least 52. It
        // also keeps `pixelOffset` within `len`, which the pixel length check below relies on.
        if (meta > len - kPvrHeader) return fail(error, "PVR metadata truncated");
        out.pixelOffset = kPvrHeader + meta;
    } else if (le32(data) == 52 && std::memcmp(data + 44, "PVR!", 4) == 0) {
        // Version 2: header length, height, width, mip-maps, flags (pixel type in the low byte), ...
        out.height = le32(data + 4);
        out.width = le32(data + 8);
        // The other bits of this word are separate flags, so they are masked off before the type
        // is compared.
        const std::uint32_t type = le32(data + 16) & 0xffu;
        if (type == 0x12) {
            out.kind = PixelKind::Rgba8888;
        } else if (type == 0x10) {
            out.kind = PixelKind::Rgba4444;
        } else {
            return fail(error, "unsupported PVR pixel format");
        }
        out.premultiplied = true;
        out.pixelOffset = kPvrHeader;
    } else {
        return fail(error, "not a PVR file");
    }
    const std::uint32_t w = out.width, h = out.height;
    // Must precede pixelBytes(), whose product is bounded by these limits; the later casts of the
    // sides to int rely on them too.
    if (w == 0 || h == 0 || w > std::uint32_t(kMaxTextureSide) || h > std::uint32_t(kMaxTextureSide))
        return fail(error, "bad texture size");
    // Bytes beyond the picture are allowed; too few are not. Passing this lets callers read
    // pixelBytes() from `pixelOffset` without another check.
    if (len - out.pixelOffset < out.pixelBytes()) return fail(error, "pixel data truncated");
    return true;
}

// Straight alpha from premultiplied: (c * 255 + a / 2) / a, capped at 255, from a table (one division
// per pixel channel was most of the conversion's time).
const std::uint8_t* unpremultiplyTable() {
    // Built once, on first use; initialisation of a local static is thread-safe. The entry for
    // alpha a and colour c is at a * 256 + c. With a = 128 and c = 64 it is (16320 + 64) / 128 =
    // 128. A colour above its alpha overshoots and is capped: a = 100, c = 200 gives 510, stored
    // as 255.
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256 * 256);
        // Starts at 1 to avoid dividing by zero; row 0 keeps the zeros the vector was created
        // with, so fully transparent pixels turn black.
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c) {
                const unsigned v = (c * 255u + a / 2) / a;
                t[a * 256 + c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
            }
        return t;
    }();
    return table.data();
}

// Works in place and leaves alpha as it is. Running it twice on the same pixels would brighten
// them again.
void unpremultiply(std::uint8_t* rgba, std::size_t pixels) {
    const std::uint8_t* table = unpremultiplyTable();
    for (std::uint8_t* p = rgba; p != rgba + pixels * 4; p += 4) {
        const unsigned a = p[3];
        // At full alpha the table would return each colour unchanged, so opaque pixels skip the
        // lookups.
        if (a == 255) continue;
        const std::uint8_t* row = table + a * 256;  // row 0 is all zeros
        p[0] = row[p[0]];
        p[1] = row[p[1]];
        p[2] = row[p[2]];
    }
}

// 16-bit little-endian words, red in the top nibble, alpha in the bottom one.
void expand4444(const std::uint8_t* src, std::size_t count, std::uint8_t* dst) {
    // Multiplying by 17 spreads 0..15 over 0..255 exactly. Bytes 8F F0 form the word 0xF08F and
    // become R 255, G 0, B 136, A 255. The output is twice as long as the input, so the two
    // buffers must not overlap: writing one pixel would overwrite the next word before it is read.
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned v = src[2 * i] | (src[2 * i + 1] << 8);
        dst[4 * i] = static_cast<std::uint8_t>(((v >> 12) & 15) * 17);
        dst[4 * i + 1] = static_cast<std::uint8_t>(((v >> 8) & 15) * 17);
        dst[4 * i + 2] = static_cast<std::uint8_t>(((v >> 4) & 15) * 17);
        dst[4 * i + 3] = static_cast<std::uint8_t>((v & 15) * 17);
    }
}

// Pulls inflated bytes of one zlib stream into caller-given buffers, in order.
class Inflater {
public:
    Inflater(const std::uint8_t* data, std::size_t len) {
        // zlib counts input in 32 bits, hence the length limit. The zeroed `m_zs` selects zlib's
        // default allocator. A failure here is not reported at once; it makes the first read() of
        // any bytes return false.
        m_ok = len <= 0xffffffffu && inflateInit(&m_zs) == Z_OK;
        m_init = m_ok;
        m_zs.next_in = const_cast<Bytef*>(data);
        m_zs.avail_in = static_cast<uInt>(len);
    }
    ~Inflater() {
        // Tests `m_init`, not `m_ok`: a data error clears `m_ok`, yet the zlib state still has to
        // be released.
        if (m_init) inflateEnd(&m_zs);
    }
    // Exactly n bytes, or false.
    bool read(std::uint8_t* out, std::size_t n) {
        // One inflate call may deliver less than asked, so the loop goes on until n bytes have
        // arrived. Truncated input ends it too: with no progress possible zlib returns something
        // other than Z_OK. A stream that ends early leaves n above zero and gives false.
        while (m_ok && n > 0) {
            const uInt chunk = static_cast<uInt>(n > 0x40000000u ? 0x40000000u : n);
            m_zs.next_out = out;
            m_zs.avail_out = chunk;
            const int rc = inflate(&m_zs, Z_NO_FLUSH);
            const std::size_t got = chunk - m_zs.avail_out;
            out += got;
            n -= got;
            if (rc == Z_STREAM_END) {
                m_ended = true;
                break;
            }
            if (rc != Z_OK) m_ok = false;
        }
        return m_ok && n == 0;
    }
    // A compressed stream cannot be seeked, so skipped bytes are still inflated, 4096 at a time,
    // and thrown away.
    bool skip(std::size_t n) {
        std::uint8_t scratch[4096];
        while (n > 0) {
            const std::size_t k = n < sizeof scratch ? n : sizeof scratch;
            if (!read(scratch, k)) return false;
            n -= k;
        }
        return true;
    }
    // True when the stream ends here (no byte beyond what was read).
    bool atEnd() {
        // The last read() may have stopped right after the final pixel byte, before zlib handled
        // the end marker and checksum. Offering one spare output byte makes it continue: the end
        // with that byte unused means the length was exact, and a bad checksum fails.
        if (m_ended) return true;
        std::uint8_t extra;
        m_zs.next_out = &extra;
        m_zs.avail_out = 1;
        const int rc = inflate(&m_zs, Z_NO_FLUSH);
        return m_ok && rc == Z_STREAM_END && m_zs.avail_out == 1;
    }

private:
    z_stream m_zs{};
    bool m_ok = false, m_init = false, m_ended = false;
};

// Checks the CCZ header; the inflated length goes to `size`.
bool cczHeader(const std::uint8_t* data, std::size_t len, std::uint32_t& size, std::string* error) {
    if (!data || len < 16 || std::memcmp(data, "CCZ!", 4) != 0) return fail(error, "not a CCZ file");
    if (be16(data + 4) != 0) return fail(error, "unsupported CCZ compression");
    size = be32(data + 12);
    // Zero is refused as well, so callers always have at least one byte to inflate.
    if (size == 0 || size > kMaxInflated) return fail(error, "bad CCZ length");
    return true;
}

// Fills `img` (already sized) from stored pixels.
void storePixels(const std::uint8_t* src, const PvrLayout& l, RawImage& img) {
    const std::size_t count = std::size_t(l.width) * l.height;
    if (l.kind == PixelKind::Rgba8888)
        std::memcpy(img.rgba.data(), src, count * 4);
    else
        expand4444(src, count, img.rgba.data());
}

void sizeImage(const PvrLayout& l, RawImage& img) {
    img.width = static_cast<int>(l.width);
    img.height = static_cast<int>(l.height);
    // The new bytes are not cleared, so whoever calls this must fill the whole picture or discard
    // it.
    img.rgba.resize(std::size_t(l.width) * l.height * 4);
}

}  // namespace

bool inflateCcz(const std::uint8_t* data, std::size_t len, std::vector<std::uint8_t>& out,
                std::string* error) {
    std::uint32_t size = 0;
    if (!cczHeader(data, len, size, error)) return false;
    // Inflated into a local buffer, so `out` keeps its old content on failure.
    std::vector<std::uint8_t> buf(size);
    uLongf got = size;
    const int rc = uncompress(buf.data(), &got, data + 16, static_cast<uLong>(len - 16));
    // A stream shorter than announced shows up as `got` below `size`; a longer one does not fit
    // the buffer and makes uncompress fail.
    if (rc != Z_OK || got != size) return fail(error, "corrupt CCZ data");
    out = std::move(buf);
    return true;
}

bool decodePvr(const std::uint8_t* data, std::size_t len, RawImage& out, std::string* error) {
    PvrLayout l;
    if (!parsePvrHeader(data, len, l, error)) return false;
    RawImage img;
    sizeImage(l, img);
    storePixels(data + l.pixelOffset, l, img);
    if (l.premultiplied) unpremultiply(img.rgba.data(), img.rgba.size() / 4);
    out = std::move(img);
    return true;
}

namespace {

// Inflates a CCZ-wrapped PVR into `into` (width x height x 4 bytes, when given) or into a picture of its
// own; straight alpha either way.
bool decodeCcz(const std::uint8_t* data, std::size_t len, RawImage* out, std::uint8_t* into, int width,
               int height, std::string* error) {
    std::uint32_t size = 0;
    if (!cczHeader(data, len, size, error)) return false;
    Inflater z(data + 16, len - 16);
    std::uint8_t header[kPvrHeader];
    if (size < kPvrHeader) {
        // Too short for a PVR header, but the stream is still read to its end so that damaged data
        // is reported as such rather than as a wrong format.
        if (!z.read(header, size) || !z.atEnd()) return fail(error, "corrupt CCZ data");
        return fail(error, "not a PVR file");
    }
    if (!z.read(header, kPvrHeader)) return fail(error, "corrupt CCZ data");
    PvrLayout l;
    // Given the announced length rather than the 52 bytes at hand, so a picture that could not fit
    // is refused before its pixels are allocated or inflated.
    if (!parsePvrHeader(header, size, l, error)) return false;
    if (into && (static_cast<int>(l.width) != width || static_cast<int>(l.height) != height))
        return fail(error, "picture size differs from the one expected");
    if (!z.skip(l.pixelOffset - kPvrHeader)) return fail(error, "corrupt CCZ data");
    RawImage img;
    std::uint8_t* pixels = into;
    if (!into) {
        sizeImage(l, img);
        pixels = img.rgba.data();
    }
    const std::size_t count = std::size_t(l.width) * l.height;
    bool ok;
    if (l.kind == PixelKind::Rgba8888) {
        ok = z.read(pixels, count * 4);
    } else {
        // Packed pixels need a buffer of their own, half the size of the result, because
        // expand4444 cannot widen in place.
        PixelBuffer packed(l.pixelBytes());
        ok = z.read(packed.data(), packed.size());
        if (ok) expand4444(packed.data(), count, pixels);
    }
    // The stream must hold exactly the length the header gave, as a whole-buffer inflate would check.
    if (!ok || !z.skip(size - l.pixelOffset - l.pixelBytes()) || !z.atEnd())
        return fail(error, "corrupt CCZ data");
    if (l.premultiplied) unpremultiply(pixels, count);
    // Reached only after every check, so a failed decode leaves `out` untouched. The caller's
    // `rgba` has no such protection, being written as the data inflates.
    if (out) *out = std::move(img);
    return true;
}

}  // namespace

bool decodePvrCcz(const std::uint8_t* data, std::size_t len, RawImage& out, std::string* error) {
    // Null or very short data also goes this way and is refused by the PVR header check.
    if (!data || len < 4 || std::memcmp(data, "CCZ!", 4) != 0) return decodePvr(data, len, out, error);
    return decodeCcz(data, len, &out, nullptr, 0, 0, error);
}

bool decodePvrCczInto(const std::uint8_t* data, std::size_t len, int width, int height, std::uint8_t* rgba,
                      std::string* error) {
    // Unlike decodePvrCcz, a bare PVR is not accepted; a null destination or a size that is not
    // positive gives the same error text.
    if (!data || len < 4 || std::memcmp(data, "CCZ!", 4) != 0 || !rgba || width <= 0 || height <= 0)
        return fail(error, "not a CCZ file");
    return decodeCcz(data, len, nullptr, rgba, width, height, error);
}

bool decodePvrCczRows(const std::uint8_t* data, std::size_t len, int width, int height, RowSink row,
                      void* context, std::string* error, int rows) {
    if (!data || len < 4 || std::memcmp(data, "CCZ!", 4) != 0 || !row || width <= 0 || height <= 0)
        return fail(error, "not a CCZ file");
    std::uint32_t size = 0;
    if (!cczHeader(data, len, size, error)) return false;
    Inflater z(data + 16, len - 16);
    std::uint8_t header[kPvrHeader];
    if (size < kPvrHeader) return fail(error, "not a PVR file");
    if (!z.read(header, kPvrHeader)) return fail(error, "corrupt CCZ data");
    PvrLayout l;
    if (!parsePvrHeader(header, size, l, error)) return false;
    if (static_cast<int>(l.width) != width || static_cast<int>(l.height) != height)
        return fail(error, "picture size differs from the one expected");
    if (!z.skip(l.pixelOffset - kPvrHeader)) return fail(error, "corrupt CCZ data");
    const bool packed = l.kind == PixelKind::Rgba4444;
    // One row each: a 4-bit picture 1024 wide uses 4096 bytes for `rgba` and 2048 for `stored`,
    // which stays empty for 8-bit pixels.
    PixelBuffer rgba(std::size_t(l.width) * 4), stored(packed ? std::size_t(l.width) * 2 : 0);
    // For a height of 512, `rows` of -1 or 600 gives 512 and 100 gives 100. Zero succeeds without
    // calling `row`.
    const std::uint32_t wanted = rows >= 0 && static_cast<std::uint32_t>(rows) < l.height ? rows : l.height;
    for (std::uint32_t y = 0; y < wanted; ++y) {
        if (packed) {
            if (!z.read(stored.data(), stored.size())) return fail(error, "corrupt CCZ data");
            expand4444(stored.data(), l.width, rgba.data());
        } else if (!z.read(rgba.data(), rgba.size())) {
            return fail(error, "corrupt CCZ data");
        }
        if (l.premultiplied) unpremultiply(rgba.data(), l.width);
        // The same buffer is refilled for the next row, so the callback must copy anything it
        // wants to keep.
        row(context, static_cast<int>(y), rgba.data());
    }
    if (wanted < l.height) return true;
    // The subtraction cannot wrap: parsePvrHeader has already shown that offset and pixels fit in
    // `size`. Since this check follows the last row, a callback may have received all rows and the
    // result still be false.
    if (!z.skip(size - l.pixelOffset - l.pixelBytes()) || !z.atEnd()) return fail(error, "corrupt CCZ data");
    return true;
}

bool readPvrCczSize(const std::uint8_t* data, std::size_t len, int& width, int& height, std::string* error) {
    PvrLayout l;
    if (!data || len < 4 || std::memcmp(data, "CCZ!", 4) != 0) {
        if (!parsePvrHeader(data, len, l, error)) return false;
    } else {
        std::uint32_t size = 0;
        if (!cczHeader(data, len, size, error)) return false;
        if (size < kPvrHeader) return fail(error, "not a PVR file");
        Inflater z(data + 16, len - 16);
        std::uint8_t header[kPvrHeader];
        if (!z.read(header, kPvrHeader)) return fail(error, "corrupt CCZ data");
        // The announced length must still cover the whole picture, though no pixel is inflated.
        // `width` and `height` are set only on success.
        if (!parsePvrHeader(header, size, l, error)) return false;
    }
    width = static_cast<int>(l.width);
    height = static_cast<int>(l.height);
    return true;
}

void paintKeepingAlpha(std::uint8_t* rgba, std::size_t pixelCount, std::uint8_t r, std::uint8_t g,
                       std::uint8_t b) {
    for (std::uint8_t *p = rgba, *end = rgba + pixelCount * 4; p != end; p += 4) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
}

void makeGrey(const std::uint8_t* rgba, std::size_t pixelCount, std::uint8_t* out) {
    // Each pixel is read before its own output is written, so `out` may be the same buffer as
    // `rgba`. Adding 512, half of 1024, rounds to nearest: (200, 100, 50) gives (127150 + 512) >>
    // 10 = 124.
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
