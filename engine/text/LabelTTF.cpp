/*
 * Renders text into a texture and shows it as a sprite. Setters store their value and run
 * updateTexture(), which gathers the fields into a TextStyle, has layoutText() produce an image
 * and hands it to the Sprite base with the size measured. Colour takes a shorter path when there
 * is no stroke: the finished texture is repainted in place, from setColor() or from draw() when a
 * parent's colour has changed. m_painted remembers which colour the texture holds.
 */
#include "engine/text/LabelTTF.h"

#include "engine/render/DrawUtil.h"
#include "engine/render/Texture2D.h"

namespace engine {

LabelTTF::LabelTTF() = default;

LabelTTF* LabelTTF::create() { return create("", "", 12); }

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::CENTER, TextVAlignment::TOP);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlign) {
    return create(text, fontName, fontSize, dimensions, hAlign, TextVAlignment::TOP);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    LabelTTF* l = new LabelTTF();
    l->initWithString(text, fontName, fontSize, dimensions, hAlign, vAlign);
    l->autorelease();
    return l;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    Sprite::init();
    m_string = text;
    m_fontName = fontName;
    m_fontSize = fontSize;
    m_dimensions = dimensions;
    m_hAlign = hAlign;
    m_vAlign = vAlign;
    // Must be set before updateTexture(), which returns at once without it. Setters called before
    // this point therefore store their value without rendering.
    m_initialised = true;
    updateTexture();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    // Equal text skips a costly render, but before initialisation the stored string proves nothing
    // about the texture.
    if (text == m_string && m_initialised) return;
    m_string = text;
    updateTexture();
}

void LabelTTF::setFontName(const std::string& name) {
    m_fontName = name;
    updateTexture();
}

void LabelTTF::setFontSize(float size) {
    m_fontSize = size;
    updateTexture();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    m_dimensions = dimensions;
    updateTexture();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment a) {
    m_hAlign = a;
    updateTexture();
}

void LabelTTF::setVerticalAlignment(TextVAlignment a) {
    m_vAlign = a;
    updateTexture();
}

void LabelTTF::enableStroke(const Color3B& color, float size) {
    m_stroke = true;
    m_strokeColor = color;
    m_strokeSize = size;
    updateTexture();
}

void LabelTTF::disableStroke() {
    if (!m_stroke) return;
    m_stroke = false;
    updateTexture();
}

void LabelTTF::setColor(const Color3B& color) {
    // Compared before the base setter runs, while m_color still holds the old colour.
    const bool changed = color != m_color;
    Sprite::setColor(color);
    if (!changed) return;
    if (m_stroke)
        updateTexture();
    else
        repaint();
}

void LabelTTF::repaint() {
    const Color3B shown = getDisplayedColor();
    // A stroked picture holds two colours, and painting every pixel with one would swallow the
    // outline. The comparison with m_painted makes the call in each draw() nearly free while the
    // colour stays the same.
    if (m_stroke || shown == m_painted || !m_texture) return;
    m_texture->setColourKeepingAlpha(shown.r, shown.g, shown.b);
    m_painted = shown;
}

void LabelTTF::updateTexture() {
    if (!m_initialised) return;
    TextStyle style;
    style.fontName = m_fontName;
    style.fontSize = m_fontSize;
    style.width = m_dimensions.width;
    style.height = m_dimensions.height;
    style.hAlign = m_hAlign;
    style.vAlign = m_vAlign;
    if (m_stroke) {
        style.stroke = true;
        style.strokeSize = m_strokeSize;
        style.strokeColor[0] = m_strokeColor.r;
        style.strokeColor[1] = m_strokeColor.g;
        style.strokeColor[2] = m_strokeColor.b;
        style.fill[0] = m_color.r;
        style.fill[1] = m_color.g;
        style.fill[2] = m_color.b;
    }
    TextLayoutResult r;
    // displayedText() is virtual, so a subclass can render something other than m_string.
    layoutText(displayedText(), style, r);
    m_lineCount = r.lineCount;
    // A plain label is drawn in white and painted in its colour (the colour a parent cascades
    // included); a stroked one has its fill colour drawn in.
    m_painted = m_stroke ? m_color : getDisplayedColor();
    // Four bytes make a pixel: an image of 100 by 20 has 8000 bytes, so 2000 pixels are painted.
    // This happens before upload, so a new plain label needs no repaint().
    if (!m_stroke && !r.image.empty())
        paintKeepingAlpha(r.image.rgba.data(), r.image.rgba.size() / 4, m_painted.r, m_painted.g,
                          m_painted.b);
    // With nothing to draw, the sprite gets no texture but keeps the measured size, so layout code
    // can still read it. draw() skips such a label.
    if (r.image.empty()) {
        Sprite::initWithTexture(nullptr, Rect(0, 0, r.width, r.height), false);
        return;
    }
    // Only the image is moved out of r; its width and height are still valid and are read below.
    Texture2D* t = Texture2D::createWithImage(std::move(r.image));
    Sprite::initWithTexture(
        t, Rect(0, 0, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh())), false);
    // Fractional dimensions keep their exact size.
    setTextureRect(m_rect, false, Size(r.width, r.height));
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_texture) return;
    Vec2 c[4], uv[4];
    quadGeometry(c, uv);
    repaint();  // a parent's cascaded colour may have changed
    Color4B colour = drawColorOf(this);
    // The colour is already in the glyphs, so the quad is drawn white and keeps just the alpha
    // from drawColorOf(). Tinting again would apply it twice: 128 over 128 comes out near 64.
    colour.r = colour.g = colour.b = 255;
    DrawState st;
    st.blend = m_blend;
    st.grey = m_grey;
    drawQuad(renderer, m_texture, nodeToWorld, c, uv, colour, st);
}

std::string LabelTTF::getDescription() const { return "LabelTTF \"" + m_string + "\""; }

}  // namespace engine
