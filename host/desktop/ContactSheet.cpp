#include "host/desktop/ContactSheet.h"

#include <algorithm>

#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/text/TextLayout.h"

namespace host::desktop {

namespace {
constexpr std::uint8_t kBackground[4] = {24, 26, 34, 255};

// Box filter: each thumbnail pixel is the mean of the frame pixels it covers.
engine::RawImage shrink(const engine::RawImage& in, int width) {
    engine::RawImage out;
    out.width = std::min(width, in.width);
    out.height = std::max(1, in.height * out.width / in.width);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        const int y0 = y * in.height / out.height, y1 = std::max(y0 + 1, (y + 1) * in.height / out.height);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * in.width / out.width, x1 = std::max(x0 + 1, (x + 1) * in.width / out.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += in.rgba[(static_cast<size_t>(sy) * in.width + sx) * 4 + c];
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c)
                out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<std::uint8_t>(sum[c] / n);
        }
    }
    return out;
}

// Draws `src` onto `dst` at (left, top), blending by the source's alpha.
void blit(engine::RawImage& dst, const engine::RawImage& src, int left, int top) {
    for (int y = 0; y < src.height; ++y) {
        const int dy = top + y;
        if (dy < 0 || dy >= dst.height) continue;
        for (int x = 0; x < src.width; ++x) {
            const int dx = left + x;
            if (dx < 0 || dx >= dst.width) continue;
            const std::uint8_t* s = &src.rgba[(static_cast<size_t>(y) * src.width + x) * 4];
            std::uint8_t* d = &dst.rgba[(static_cast<size_t>(dy) * dst.width + dx) * 4];
            const unsigned a = s[3];
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a)) / 255);
            d[3] = 255;
        }
    }
}
}  // namespace

void ContactSheet::add(const std::string& name, const engine::RawImage& frame) {
    if (frame.empty() || frame.rgba.size() < static_cast<size_t>(frame.width) * frame.height * 4) return;
    m_shots.push_back({name, shrink(frame, kThumbWidth)});
}

engine::RawImage ContactSheet::compose() const {
    engine::RawImage sheet;
    if (m_shots.empty()) return sheet;
    int cellHeight = 0;
    for (const Shot& s : m_shots) cellHeight = std::max(cellHeight, s.thumb.height);
    cellHeight += kCaptionHeight;
    const int columns = std::min<int>(kColumns, static_cast<int>(m_shots.size()));
    const int rows = (static_cast<int>(m_shots.size()) + kColumns - 1) / kColumns;
    sheet.width = kGap + columns * (kThumbWidth + kGap);
    sheet.height = kGap + rows * (cellHeight + kGap);
    sheet.rgba.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) std::copy(kBackground, kBackground + 4, &sheet.rgba[i]);

    engine::TextStyle caption;
    caption.fontSize = 16;
    caption.width = kThumbWidth;
    caption.height = kCaptionHeight;
    caption.hAlign = engine::TextHAlignment::CENTER;
    caption.vAlign = engine::TextVAlignment::CENTER;
    for (size_t i = 0; i < m_shots.size(); ++i) {
        const int left = kGap + static_cast<int>(i % kColumns) * (kThumbWidth + kGap);
        const int top = kGap + static_cast<int>(i / kColumns) * (cellHeight + kGap);
        blit(sheet, m_shots[i].thumb, left, top);
        engine::TextLayoutResult text;
        if (engine::layoutText(m_shots[i].name, caption, text) && !text.image.empty())
            blit(sheet, text.image, left, top + cellHeight - kCaptionHeight);
    }
    return sheet;
}

bool ContactSheet::write(const std::string& path) const {
    const engine::RawImage sheet = compose();
    return !sheet.empty() && engine::writePngFile(sheet, path);
}

}  // namespace host::desktop
