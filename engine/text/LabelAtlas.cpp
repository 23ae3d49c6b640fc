/*
 * Draws a string as a row of equal cells, one textured quad per byte, from a picture shared
 * through the texture cache. initWithString() takes a reference to the picture and stores the cell
 * size before setString() derives the content size from it. Nothing is laid out ahead: draw()
 * works out each quad from the string and the picture size every time.
 */
#include "engine/text/LabelAtlas.h"

#include "engine/base/Log.h"
#include "engine/render/DrawUtil.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

LabelAtlas::LabelAtlas() {
    m_cascadeOpacity = true;
    m_cascadeColor = true;
}

LabelAtlas::~LabelAtlas() {
    if (m_texture) m_texture->release();
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               unsigned int itemWidth, unsigned int itemHeight, unsigned int startCharMap) {
    LabelAtlas* l = new LabelAtlas();
    if (!l->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile,
                                unsigned int itemWidth, unsigned int itemHeight, unsigned int startCharMap) {
    // draw() divides by both sizes, so zero is refused before anything is stored.
    if (itemWidth == 0 || itemHeight == 0) {
        log("character atlas %s: glyph size must be positive", charMapFile.c_str());
        return false;
    }
    Texture2D* t = TextureCache::getInstance()->addImage(charMapFile);
    if (!t) return false;
    // Retained before the old one is released: both may be the same texture, which could otherwise
    // be freed in between.
    t->retain();
    if (m_texture) m_texture->release();
    m_texture = t;
    m_file = charMapFile;
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    m_startChar = startCharMap;
    m_string.clear();
    setString(text);
    return true;
}

// Width counts bytes: "12:30" with 16 by 24 cells gives 80 by 24. A UTF-8 character of three bytes
// takes three cells.
void LabelAtlas::setString(const std::string& text) {
    m_string = text;
    setContentSize(Size(static_cast<float>(m_itemWidth * text.size()), static_cast<float>(m_itemHeight)));
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_texture || m_string.empty()) return;
    const unsigned cols = static_cast<unsigned>(m_texture->getPixelsWide()) / m_itemWidth;
    const unsigned rows = static_cast<unsigned>(m_texture->getPixelsHigh()) / m_itemHeight;
    // A picture smaller than one cell stops here, which also keeps the divisions by cols below
    // from dividing by zero.
    if (cols == 0 || rows == 0) return;
    const float tw = static_cast<float>(m_texture->getPixelsWide());
    const float th = static_cast<float>(m_texture->getPixelsHigh());
    const Color4B colour = drawColorOf(this);
    const float w = static_cast<float>(m_itemWidth), h = static_cast<float>(m_itemHeight);
    for (std::size_t i = 0; i < m_string.size(); ++i) {
        const unsigned code = static_cast<unsigned char>(m_string[i]);
        if (code < m_startChar) continue;
        const unsigned index = code - m_startChar;
        if (index >= cols * rows) continue;
        // With 4 columns, index 7 is column 3 of row 1: u runs from 3w/tw to 4w/tw, v from h/th to
        // 2h/th.
        const float u0 = (index % cols) * w / tw, u1 = ((index % cols) + 1) * w / tw;
        const float v0 = (index / cols) * h / th, v1 = ((index / cols) + 1) * h / th;
        const float x = static_cast<float>(i) * w;
        const Vec2 c[4] = {Vec2(x, 0), Vec2(x + w, 0), Vec2(x, h), Vec2(x + w, h)};
        // The corners at y = 0 take v1, the lower edge of the cell: picture rows count downward,
        // node y upward.
        const Vec2 uv[4] = {Vec2(u0, v1), Vec2(u1, v1), Vec2(u0, v0), Vec2(u1, v0)};
        drawQuad(renderer, m_texture, nodeToWorld, c, uv, colour, DrawState());
    }
}

std::string LabelAtlas::getDescription() const { return "LabelAtlas \"" + m_string + "\" " + m_file; }

}  // namespace engine
