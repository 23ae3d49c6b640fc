/*
 * Builds the pictures and files that the render tests load, so that no binary assets are needed.
 * Pictures are composed in memory as four bytes per pixel: solid makes the base, blit pastes onto
 * it, and split, framed and turnClockwise give shapes whose orientation or border can be
 * recognised. The result goes to disk as a PNG, or through encodePvr, wrapCcz and writeFile as a
 * compressed texture. sheetPlist writes the frame list that goes with such a texture.
 */
#include "TestAssets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

namespace rendertest {

engine::RawImage solid(int w, int h, Rgba c) {
    engine::RawImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = c.r;
        img.rgba[i + 1] = c.g;
        img.rgba[i + 2] = c.b;
        img.rgba[i + 3] = c.a;
    }
    return img;
}

// Overwrites all four channels, alpha included, with no blending. Source pixels that fall outside
// the target are skipped, so negative or overhanging positions are allowed.
void blit(engine::RawImage& dst, const engine::RawImage& src, int x0, int y0) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const int dx = x0 + x, dy = y0 + y;
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            for (int c = 0; c < 4; ++c)
                dst.rgba[(static_cast<std::size_t>(dy) * dst.width + dx) * 4 + c] =
                    src.rgba[(static_cast<std::size_t>(y) * src.width + x) * 4 + c];
        }
}

engine::RawImage split(int w, int h, Rgba left, Rgba right) {
    engine::RawImage img = solid(w, h, left);
    // The right part takes the extra column of an odd width: 61 gives 30 on the left and 31 on the
    // right.
    blit(img, solid(w - w / 2, h, right), w / 2, 0);
    return img;
}

// The border may take at most half of either side. A 30 by 30 picture with border 10 keeps a 10 by
// 10 centre.
engine::RawImage framed(int w, int h, int border, Rgba edge, Rgba centre) {
    engine::RawImage img = solid(w, h, edge);
    blit(img, solid(w - 2 * border, h - 2 * border, centre), border, border);
    return img;
}

// Width and height swap. For a 60 by 40 source the top left pixel (0, 0) lands at (39, 0), the top
// right, and the left half becomes the top half.
engine::RawImage turnClockwise(const engine::RawImage& src) {
    engine::RawImage out;
    out.width = src.height;
    out.height = src.width;
    out.rgba.resize(src.rgba.size());
    // Source (x, y) goes to (h - 1 - y, x).
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            for (int c = 0; c < 4; ++c)
                out.rgba[(static_cast<std::size_t>(x) * out.width + (src.height - 1 - y)) * 4 + c] =
                    src.rgba[(static_cast<std::size_t>(y) * src.width + x) * 4 + c];
    return out;
}

bool writePng(const std::string& path, const engine::RawImage& img) {
    // The surface borrows the image's pixels without copying, so img must outlive it, and freeing
    // the surface leaves them alone. The const_cast is there only because SDL takes a non-const
    // pointer; saving just reads.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.rgba.data()), img.width, img.height,
                                           32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

namespace {
// Lowest byte first, as the PVR header needs; be32 below is the reverse, for the CCZ header.
void le32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void be32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<std::uint8_t> encodePvr(const engine::RawImage& img, bool rgba4444) {
    std::vector<std::uint8_t> b;
    le32(b, 0x03525650u);
    le32(b, 0x02u);
    const std::uint8_t bits = rgba4444 ? 4 : 8;
    // Four channel names, followed by the number of bits for each in the same order.
    const std::uint8_t fmt[8] = {'r', 'g', 'b', 'a', bits, bits, bits, bits};
    b.insert(b.end(), fmt, fmt + 8);
    le32(b, 0);
    le32(b, 0);
    // Height comes before width here, the opposite of the usual order in this code.
    le32(b, static_cast<std::uint32_t>(img.height));
    le32(b, static_cast<std::uint32_t>(img.width));
    for (int i = 0; i < 4; ++i) le32(b, 1);
    le32(b, 0);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        const unsigned a = img.rgba[i + 3];
        std::uint8_t p[4];
        // Colour is multiplied by alpha, and the 127 rounds to nearest: 100 at alpha 129 is 50.6
        // and becomes 51, not 50.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((img.rgba[i + c] * a + 127) / 255);
        p[3] = static_cast<std::uint8_t>(a);
        if (rgba4444) {
            // Keeps the upper four bits of each channel, red highest. Opaque (255, 128, 0) packs
            // to 0xf80f, and the low byte 0x0f is written first.
            const unsigned v = ((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4);
            b.push_back(static_cast<std::uint8_t>(v & 0xff));
            b.push_back(static_cast<std::uint8_t>(v >> 8));
        } else {
            b.insert(b.end(), p, p + 4);
        }
    }
    return b;
}

std::vector<std::uint8_t> wrapCcz(const std::vector<std::uint8_t>& payload) {
    // compress2 takes the buffer's capacity in bound and returns the real length there, which is
    // why z is cut down afterwards.
    uLongf bound = compressBound(static_cast<uLong>(payload.size()));
    std::vector<std::uint8_t> z(bound);
    compress2(z.data(), &bound, payload.data(), static_cast<uLong>(payload.size()), 6);
    z.resize(bound);
    std::vector<std::uint8_t> out = {'C', 'C', 'Z', '!', 0, 0, 0, 2};
    be32(out, 0);
    // The uncompressed size ends the 16-byte header, so a reader can allocate its output before
    // inflating the data that follows.
    be32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    // If the file could not be opened, the stream is already in a failed state; the write does
    // nothing and the result is false.
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

// Frames are written as untrimmed: the offset is zero and the source size equals the frame size. A
// rotated entry keeps its upright width and height, and the flag alone tells that it lies turned
// in the texture. Names go in unescaped, so they must not contain XML markup characters.
std::string sheetPlist(const std::vector<SheetEntry>& frames, const std::string& texture, int texW,
                       int texH) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
         "version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const SheetEntry& f : frames) {
        o << "<key>" << f.name << "</key>\n<dict>\n"
          << "<key>frame</key><string>{{" << f.x << "," << f.y << "},{" << f.w << "," << f.h
          << "}}</string>\n"
          << "<key>offset</key><string>{0,0}</string>\n"
          << "<key>rotated</key>" << (f.rotated ? "<true/>" : "<false/>") << "\n"
          << "<key>sourceColorRect</key><string>{{0,0},{" << f.w << "," << f.h << "}}</string>\n"
          << "<key>sourceSize</key><string>{" << f.w << "," << f.h << "}</string>\n</dict>\n";
    }
    o << "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
      << "<key>size</key><string>{" << texW << "," << texH << "}</string>\n"
      << "<key>textureFileName</key><string>" << texture << "</string>\n</dict>\n</dict>\n</plist>\n";
    return o.str();
}

}  // namespace rendertest
