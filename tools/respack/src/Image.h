// In-memory RGBA pictures: what the drawing produces and the encoders and the sheet packer consume.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace respack {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Straight (not premultiplied) RGBA, rows top to bottom.
class Image {
public:
    Image() = default;
    Image(int w, int h, Rgba fill = {0, 0, 0, 0});
    int width() const { return m_w; }
    int height() const { return m_h; }
    std::uint8_t* row(int y) { return m_px.data() + static_cast<size_t>(y) * m_w * 4; }
    const std::uint8_t* row(int y) const { return m_px.data() + static_cast<size_t>(y) * m_w * 4; }
    const std::vector<std::uint8_t>& pixels() const { return m_px; }
    Rgba at(int x, int y) const;

    void fillRect(int x, int y, int w, int h, Rgba c);
    // Copies src into this picture at (x, y), no blending.
    void blit(const Image& src, int x, int y);

private:
    int m_w = 0, m_h = 0;
    std::vector<std::uint8_t> m_px;
};

// "#rrggbb" or "#rrggbbaa" (the '#' optional); false leaves out untouched.
bool parseColour(const std::string& hex, Rgba& out);

}  // namespace respack
