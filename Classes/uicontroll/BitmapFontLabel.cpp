/*
 * Turns a text bitmap-font description into a shared glyph table and lays label text out as one
 * sprite per drawn glyph. A font is read and parsed once per path, then kept in a cache from which
 * labels share it read-only. A label decodes its UTF-8 text to code points, places them on lines
 * using the font's advances and kernings, then cuts each glyph's rectangle out of a page texture.
 * Changing the text, wrap width or alignment rebuilds all the sprites, while colour and opacity go
 * through the node without a new layout.
 */
#include "uicontroll/BitmapFontLabel.h"

#include <algorithm>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"

using namespace engine;

namespace uictl {

// Decodes by the lead byte's high bits, then adds six bits per continuation byte: E2 82 AC starts
// as 2, becomes 82 and ends as 20AC (hex).
std::vector<unsigned int> utf8CodePoints(const std::string& text) {
    std::vector<unsigned int> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test comes first, so a sequence cut off by the end of the text never reads
        // past it.
        bool ok = len > 0 && i + len <= n;
        unsigned int cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // A bad sequence skips only its first byte, so decoding picks up again at the next valid
        // one: E2 82 41 gives FFFD, FFFD, 'A'.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

namespace {

// key=value fields of one line; values may be quoted.
std::map<std::string, std::string> fieldsOf(std::istringstream& line) {
    std::map<std::string, std::string> fields;
    std::string token;
    while (line >> token) {
        const std::size_t eq = token.find('=');
        if (eq == std::string::npos) continue;
        std::string key = token.substr(0, eq), value = token.substr(eq + 1);
        if (!value.empty() && value[0] == '"') {
            value.erase(0, 1);
            // Tokens were split at blanks, so a quoted value holding blanks is joined again until
            // its closing quote; a run of blanks inside it becomes a single space. With no closing
            // quote, the rest of the line becomes the value.
            while (value.empty() || value.back() != '"') {
                std::string more;
                if (!(line >> more)) break;
                value += " " + more;
            }
            if (!value.empty() && value.back() == '"') value.pop_back();
        }
        fields[key] = value;
    }
    return fields;
}

// A field that is absent, not numeric or out of int range reads as 0, so one bad field doesn't
// abort the font.
int intOf(const std::map<std::string, std::string>& f, const char* key) {
    auto it = f.find(key);
    if (it == f.end()) return 0;
    try {
        return std::stoi(it->second);
    } catch (...) {
        return 0;
    }
}

}  // namespace

// Reads line by line, choosing the action by the first word and ignoring unknown kinds. Success
// needs a positive line height, at least one glyph and at least one page; the object may be partly
// filled when this returns false.
bool BitmapFont::parse(const std::string& text, const std::string& folder) {
    std::istringstream in(text);
    std::string raw;
    bool common = false;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream line(raw);
        std::string kind;
        if (!(line >> kind)) continue;
        const auto f = fieldsOf(line);
        if (kind == "common") {
            lineHeight = intOf(f, "lineHeight");
            base = intOf(f, "base");
            common = lineHeight > 0;
        } else if (kind == "page") {
            const int id = intOf(f, "id");
            auto it = f.find("file");
            // The id bound keeps a bad file from growing the page list beyond 256 entries.
            if (id < 0 || id > 255 || it == f.end() || it->second.empty()) continue;
            // Pages may come in any order: id 2 arriving first makes three slots, with 0 and 1
            // empty until their own lines are read.
            if (pages.size() <= static_cast<std::size_t>(id)) pages.resize(id + 1);
            pages[id] = folder + it->second;
        } else if (kind == "char") {
            Glyph g;
            g.x = intOf(f, "x");
            g.y = intOf(f, "y");
            g.width = intOf(f, "width");
            g.height = intOf(f, "height");
            g.xOffset = intOf(f, "xoffset");
            g.yOffset = intOf(f, "yoffset");
            g.xAdvance = intOf(f, "xadvance");
            g.page = intOf(f, "page");
            if (g.width < 0 || g.height < 0 || g.page < 0) continue;
            glyphs[static_cast<unsigned int>(intOf(f, "id"))] = g;
        } else if (kind == "kerning") {
            kernings[{static_cast<unsigned int>(intOf(f, "first")),
                      static_cast<unsigned int>(intOf(f, "second"))}] = intOf(f, "amount");
        }
    }
    return common && !glyphs.empty() && !pages.empty();
}

// Only fonts that parsed are cached, so a failed path is read again on the next call. The cache
// holds a reference to each font, which therefore outlives the labels using it.
std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& fntFile) {
    static std::map<std::string, std::shared_ptr<const BitmapFont>> cache;
    auto it = cache.find(fntFile);
    if (it != cache.end()) return it->second;
    std::string text;
    if (!FileUtils::getInstance()->getStringFromFile(fntFile, text)) {
        log("bitmap font %s cannot be read", fntFile.c_str());
        return nullptr;
    }
    const std::size_t slash = fntFile.find_last_of('/');
    auto font = std::make_shared<BitmapFont>();
    // Page file names are relative to the font file, so its folder, with the trailing slash, is
    // put before them.
    if (!font->parse(text, slash == std::string::npos ? std::string() : fntFile.substr(0, slash + 1))) {
        log("bitmap font %s cannot be parsed", fntFile.c_str());
        return nullptr;
    }
    cache[fntFile] = font;
    return font;
}

}  // namespace uictl

// Returns a label even when the font fails to load; it then stays empty. The label is
// autoreleased, so the caller must add it to a parent or retain it to keep it.
BitmapFontLabel* BitmapFontLabel::create(const std::string& text, const std::string& fntFile) {
    auto* label = new BitmapFontLabel();
    label->initWithString(text, fntFile);
    label->autorelease();
    return label;
}

bool BitmapFontLabel::initWithString(const std::string& text, const std::string& fntFile) {
    init();
    m_fntFile = fntFile;
    m_font = uictl::BitmapFont::load(fntFile);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The glyphs are child sprites, so the label's colour and opacity reach them only through
    // cascading.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    m_string = text;
    layout();
    return m_font != nullptr;
}

void BitmapFontLabel::setString(const std::string& text) {
    if (text == m_string) return;
    m_string = text;
    layout();
}

void BitmapFontLabel::setWidth(float width) {
    // Zero means no wrapping, and negative widths are treated the same way.
    m_width = width < 0 ? 0 : width;
    layout();
}

void BitmapFontLabel::setAlignment(TextHAlignment align) {
    m_align = align;
    layout();
}

void BitmapFontLabel::setColor(const Color3B& color) { Node::setColor(color); }

void BitmapFontLabel::setOpacity(unsigned char opacity) { Node::setOpacity(opacity); }

std::string BitmapFontLabel::getDescription() const { return "BitmapFontLabel \"" + m_string + "\""; }

// Works in two passes: first break the text into lines with pen positions starting at 0, then make
// the sprites once the widest line and total height are known. It removes every child first, so a
// child added from outside is lost at the next layout.
void BitmapFontLabel::layout() {
    removeAllChildren();
    if (m_font == nullptr) {
        setContentSize(Size());
        return;
    }
    const uictl::BitmapFont& font = *m_font;
    struct Placed {
        unsigned int cp;
        float x;
    };
    // There is at least one line from the start, so empty text still has the height of one line.
    std::vector<std::vector<Placed>> lines(1);
    std::vector<float> widths(1, 0.f);
    float pen = 0;
    unsigned int prev = 0;
    const std::vector<unsigned int> cps = uictl::utf8CodePoints(m_string);
    std::size_t lastSpace = std::string::npos;  // index in the current line after which to break
    for (unsigned int cp : cps) {
        if (cp == '\n') {
            lines.emplace_back();
            widths.push_back(0.f);
            pen = 0;
            prev = 0;
            lastSpace = std::string::npos;
            continue;
        }
        auto g = font.glyphs.find(cp);
        if (g == font.glyphs.end()) {
            // A character the font lacks takes no room, and resetting the previous code point
            // stops kerning from joining the glyphs on either side of it.
            prev = 0;
            continue;
        }
        auto k = font.kernings.find({prev, cp});
        if (k != font.kernings.end()) pen += static_cast<float>(k->second);
        const float advance = static_cast<float>(g->second.xAdvance);
        // The test for a non-empty line lets a glyph wider than the wrap width stand alone instead
        // of breaking forever before it.
        if (m_width > 0 && pen + advance > m_width && !lines.back().empty()) {
            // Wrap at the last blank when there is one, else before this glyph.
            std::vector<Placed> carry;
            // With advances of 10, no kerning and width 50, "ab cdef" breaks at 'e': 'c' and 'd'
            // at 30 and 40 move to the new line at 0 and 10, the blank is dropped, the old line
            // becomes 20 wide and 'e' goes at 20.
            if (lastSpace != std::string::npos && lastSpace + 1 < lines.back().size()) {
                carry.assign(lines.back().begin() + static_cast<long>(lastSpace) + 1, lines.back().end());
                lines.back().resize(lastSpace);
            }
            const float shift = carry.empty() ? 0.f : carry.front().x;
            for (auto& p : carry) p.x -= shift;
            widths.back() = lines.back().empty()
                                ? 0.f
                                : lines.back().back().x + font.glyphs.at(lines.back().back().cp).xAdvance;
            lines.push_back(carry);
            pen = carry.empty() ? 0.f : carry.back().x + font.glyphs.at(carry.back().cp).xAdvance;
            widths.push_back(pen);
            lastSpace = std::string::npos;
        }
        if (cp == ' ') lastSpace = lines.back().size();
        lines.back().push_back({cp, pen});
        pen += advance;
        widths.back() = pen;
        prev = cp;
    }
    float maxWidth = 0;
    for (float w : widths) maxWidth = std::max(maxWidth, w);
    // Alignment works within the wrap width even when every line is shorter; a single glyph wider
    // than it still widens the label.
    if (m_width > 0) maxWidth = std::max(maxWidth, m_width);
    const float height = static_cast<float>(font.lineHeight) * static_cast<float>(lines.size());
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float dx = 0;
        if (m_align == TextHAlignment::CENTER) dx = (maxWidth - widths[li]) / 2;
        if (m_align == TextHAlignment::RIGHT) dx = maxWidth - widths[li];
        const float top = height - static_cast<float>(font.lineHeight) * static_cast<float>(li);
        for (const Placed& p : lines[li]) {
            const auto& g = font.glyphs.at(p.cp);
            // Blank glyphs such as a space have already moved the pen and need no sprite.
            if (g.width == 0 || g.height == 0 || static_cast<std::size_t>(g.page) >= font.pages.size())
                continue;
            Texture2D* page = TextureCache::getInstance()->addImage(font.pages[g.page]);
            if (page == nullptr) continue;
            Sprite* s = Sprite::createWithTexture(page, Rect(g.x, g.y, g.width, g.height));
            if (s == nullptr) continue;
            // Anchored at its top left corner, the sprite can take the font's offsets directly, as
            // they are measured from the pen and the line's top.
            s->setAnchorPoint(Vec2(0, 1));
            s->setPosition(dx + p.x + g.xOffset, top - g.yOffset);
            addChild(s);
        }
    }
    setContentSize(Size(maxWidth, height));
}
