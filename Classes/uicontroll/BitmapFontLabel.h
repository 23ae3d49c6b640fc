#pragma once
// A label drawn from a bitmap font: a text ".fnt" description (lines "common", "page", "char",
// "kerning" with key=value fields) and its page pictures. Glyphs are sprites cut from the pages;
// line breaks and an optional wrapping width are honoured. A font that cannot be read shows nothing
// (one log line).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/text/TextLayout.h"

namespace uictl {

struct BitmapFont {
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int xOffset = 0, yOffset = 0, xAdvance = 0, page = 0;
    };
    int lineHeight = 0;
    int base = 0;
    std::vector<std::string> pages;  // picture paths, relative to the font file's folder
    std::map<unsigned int, Glyph> glyphs;
    std::map<std::pair<unsigned int, unsigned int>, int> kernings;

    // Parses the text form; false when it has no common line or no glyphs.
    bool parse(const std::string& text, const std::string& folder);
    // Cached by file name; null when the file cannot be read or parsed.
    static std::shared_ptr<const BitmapFont> load(const std::string& fntFile);
};

// Code points of UTF-8 text (a broken sequence counts as one U+FFFD per byte).
std::vector<unsigned int> utf8CodePoints(const std::string& text);

}  // namespace uictl

class BitmapFontLabel : public engine::Node {
public:
    static BitmapFontLabel* create(const std::string& text, const std::string& fntFile);
    bool initWithString(const std::string& text, const std::string& fntFile);

    void setString(const std::string& text);
    const std::string& getString() const { return m_string; }
    // Zero: no wrapping.
    void setWidth(float width);
    float getWidth() const { return m_width; }
    void setAlignment(engine::TextHAlignment align);
    void setColor(const engine::Color3B& color) override;
    void setOpacity(unsigned char opacity) override;
    bool hasFont() const { return m_font != nullptr; }
    const std::string& getFntFile() const { return m_fntFile; }
    std::string getDescription() const override;

protected:
    BitmapFontLabel() = default;
    void layout();

    std::string m_string;
    std::string m_fntFile;
    std::shared_ptr<const uictl::BitmapFont> m_font;
    float m_width = 0;
    engine::TextHAlignment m_align = engine::TextHAlignment::LEFT;
};
