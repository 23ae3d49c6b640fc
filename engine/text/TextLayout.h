// Lays out and rasterises label text: line breaks, word wrapping inside a width, horizontal and
// vertical alignment, an outline stroke, and a fallback face for characters the main face lacks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/ImageCodec.h"

namespace engine {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct TextStyle {
    std::string fontName;  // "" or any family name: the default face; a font file: that file
    float fontSize = 12;
    float width = 0;   // 0: as wide as the longest line, no wrapping
    float height = 0;  // 0: as high as the text
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
    // Fill colour baked into the picture (labels without a stroke use white and tint when drawing).
    std::uint8_t fill[4] = {255, 255, 255, 255};
    bool stroke = false;
    float strokeSize = 0;
    std::uint8_t strokeColor[4] = {0, 0, 0, 255};
};

struct TextLayoutResult {
    RawImage image;   // may be empty (no text and no dimensions)
    float width = 0;  // content size in points (equals the image size)
    float height = 0;
    int lineCount = 0;
};

// Bounds of every label's picture: characters past kMaxLabelCharacters are not shown, and the picture
// is clipped to kMaxLabelWidth x kMaxLabelHeight pixels (at most 8 MB, whatever the text or the box).
inline constexpr std::size_t kMaxLabelCharacters = 2048;
inline constexpr int kMaxLabelWidth = 2048;
inline constexpr int kMaxLabelHeight = 1024;

// False only when no font can be opened at all; the result then keeps the requested dimensions.
bool layoutText(const std::string& utf8, const TextStyle& style, TextLayoutResult& out);

// UTF-8 helpers shared by the text widgets.
std::vector<std::uint32_t> decodeUtf8(const std::string& s);  // invalid bytes become U+FFFD
void appendUtf8(std::string& s, std::uint32_t cp);
// Byte length of the last character of s (0 when empty).
std::size_t lastUtf8CharLength(const std::string& s);

}  // namespace engine
