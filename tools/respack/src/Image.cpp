/*
 * Keeps a picture as one array of four bytes per pixel and offers drawing that replaces pixels,
 * alpha included. fillRect and blit clip to the picture and at answers for coordinates outside it,
 * whereas row checks nothing and needs a valid y. parseColour turns text into the Rgba used for
 * fills.
 */
#include "Image.h"

#include <algorithm>
#include <cctype>

namespace respack {

Image::Image(int w, int h, Rgba fill) : m_w(std::max(w, 0)), m_h(std::max(h, 0)) {
    // Casting first makes the product a size_t, not an int. Negative sizes were raised to 0 and
    // give an empty picture.
    m_px.resize(static_cast<size_t>(m_w) * m_h * 4);
    for (size_t i = 0; i < m_px.size(); i += 4) {
        m_px[i] = fill.r;
        m_px[i + 1] = fill.g;
        m_px[i + 2] = fill.b;
        m_px[i + 3] = fill.a;
    }
}

Rgba Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return {0, 0, 0, 0};
    const std::uint8_t* p = row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::fillRect(int x, int y, int w, int h, Rgba c) {
    // Clipped once, up front: x = -2 with w = 5 fills columns 0 to 2, and a rectangle wholly
    // outside leaves the loops empty.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, m_w), y1 = std::min(y + h, m_h);
    for (int yy = y0; yy < y1; ++yy) {
        std::uint8_t* p = row(yy) + x0 * 4;
        for (int xx = x0; xx < x1; ++xx, p += 4) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

void Image::blit(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= m_h) continue;
        for (int sx = 0; sx < src.width(); ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= m_w) continue;
            std::copy_n(src.row(sy) + sx * 4, 4, row(dy) + dx * 4);
        }
    }
}

bool parseColour(const std::string& hex, Rgba& out) {
    std::string h = hex;
    if (!h.empty() && h[0] == '#') h = h.substr(1);
    if (h.size() != 6 && h.size() != 8) return false;
    for (char ch : h)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    // Runs after the digit check, so stoul has nothing to throw on: "ff8000" gives 255, 128, 0.
    auto byte = [&](size_t i) { return static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)); };
    Rgba c{byte(0), byte(2), byte(4), 255};
    if (h.size() == 8) c.a = byte(6);
    out = c;
    return true;
}

}  // namespace respack
