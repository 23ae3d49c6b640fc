/*
 * Shows a region of a texture as one quad. The init variants go through the virtual three-argument
 * initWithTexture, and the frame variant then calls setDisplayFrame to add the trim data. Changing
 * the texture or rectangle drops the held frame, and getDisplayFrame builds a new one on demand.
 * Drawing and alpha lookup both start from quadGeometry, so a lookup matches the picture as drawn,
 * flips and trimming included.
 */
#include "engine/render/Sprite.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/DrawUtil.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
// Owns the new object until init is known: deleted on failure, autoreleased on success, so a
// caller that keeps it must retain it.
template <class T, class... A>
T* made(T* s, bool ok) {
    if (!ok) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}
}  // namespace

Sprite::Sprite() {
    m_anchorPoint = Vec2(0.5f, 0.5f);
    m_cascadeOpacity = true;
}

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
    if (m_frame) m_frame->release();
}

Sprite* Sprite::create() {
    Sprite* s = new Sprite();
    return made(s, s->init());
}

Sprite* Sprite::create(const std::string& filename) {
    Sprite* s = new Sprite();
    return made(s, s->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Sprite* s = new Sprite();
    return made(s, s->initWithFile(filename, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* s = new Sprite();
    return made(s, s->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    Sprite* s = new Sprite();
    return made(s, s->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* s = new Sprite();
    return made(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Sprite* s = new Sprite();
    return made(s, s->initWithSpriteFrameName(frameName));
}

// Uses the three-argument form because the shorter overloads refuse a null texture. draw skips
// such an empty sprite.
bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    // Retain comes before release so that passing the current texture again cannot free it in
    // between.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    if (m_frame) {
        m_frame->release();
        m_frame = nullptr;
    }
    // Cleared here because setTextureRect leaves the offset alone, and one from an earlier frame
    // would shift the new region.
    m_frameOffset = Vec2();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    const Size s = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, s.width, s.height), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // Runs the virtual init first so that overrides see the texture. It clears the trim offset,
    // uses the region's size as the untrimmed size and drops the held frame, so setDisplayFrame
    // has to come afterwards.
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) {
        log("sprite: no sprite frame named %s", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(f);
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    return t && initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    return t && initWithTexture(t, rect);
}

// A non-empty rectangle keeps its rotation and trim data, so a texture with the same layout can be
// swapped in. The held frame belongs to the old texture and is dropped.
void Sprite::setTexture(Texture2D* texture) {
    if (texture == m_texture) return;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    if (m_frame) {
        m_frame->release();
        m_frame = nullptr;
    }
    if (texture && (m_rect.size.width <= 0 || m_rect.size.height <= 0)) {
        const Size s = texture->getContentSize();
        setTextureRect(Rect(0, 0, s.width, s.height));
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// rect holds the upright size even when rotated is true. The content size comes from
// untrimmedSize, so a trimmed picture still occupies its full area.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    m_untrimmedSize = untrimmedSize;
    if (m_frame) {
        m_frame->release();
        m_frame = nullptr;
    }
    setContentSize(untrimmedSize);
}

// The new frame is retained at the start and the old one released at the end, so showing the
// current frame again leaves its count unchanged.
void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    Texture2D* t = frame->getTexture();
    if (t != m_texture) {
        if (t) t->retain();
        if (m_texture) m_texture->release();
        m_texture = t;
    }
    m_rect = frame->getRect();
    m_rectRotated = frame->isRotated();
    m_untrimmedSize = frame->getOriginalSize();
    m_frameOffset = frame->getOffset();
    setContentSize(m_untrimmedSize);
    if (m_frame) m_frame->release();
    m_frame = frame;
}

// Builds the frame on first request and caches it, hence the mutable m_frame. The retain is the
// sprite's own reference, given up when the frame is dropped or replaced. With neither frame nor
// texture the result is null.
SpriteFrame* Sprite::getDisplayFrame() const {
    if (!m_frame && m_texture) {
        m_frame =
            SpriteFrame::createWithTexture(m_texture, m_rect, m_rectRotated, m_frameOffset, m_untrimmedSize);
        if (m_frame) m_frame->retain();
    }
    return m_frame;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    // The comparison after this shortcut also matches an equal frame held as another object, or a
    // sprite with no frame yet. Trim offset and original size are not compared.
    if (frame == m_frame) return true;
    return frame->getTexture() == m_texture && frame->getRect() == m_rect &&
           frame->isRotated() == m_rectRotated;
}

void Sprite::quadGeometry(Vec2 corners[4], Vec2 texCoords[4]) const {
    const float w = m_rect.size.width, h = m_rect.size.height;
    const float W = m_untrimmedSize.width, H = m_untrimmedSize.height;
    const float ox = m_flipX ? -m_frameOffset.x : m_frameOffset.x;
    const float oy = m_flipY ? -m_frameOffset.y : m_frameOffset.y;
    // Centres the region in the untrimmed size, then applies the trim offset. A 60 x 40 region in
    // 100 x 100 with offset (5, -10) gives x0 = 20 + 5 = 25 and y0 = 30 - 10 = 20, so it covers x
    // 25 to 85. Flipped in x it covers 15 to 75, the mirror image around 50.
    const float x0 = (W - w) / 2 + ox, y0 = (H - h) / 2 + oy;
    corners[0] = Vec2(x0, y0);
    corners[1] = Vec2(x0 + w, y0);
    corners[2] = Vec2(x0, y0 + h);
    corners[3] = Vec2(x0 + w, y0 + h);
    // Region coordinates are from the top-left, y down.
    const float l = m_flipX ? w : 0, r = m_flipX ? 0 : w;
    // The bottom edge samples y = h unless flipped. Flips swap texture coordinates and not
    // corners, so corner 0 stays bottom-left, as alphaAtPoint expects.
    const float b = m_flipY ? 0 : h, t = m_flipY ? h : 0;
    texCoords[0] = SpriteFrame::regionTexCoord(m_texture, m_rect, m_rectRotated, l, b);
    texCoords[1] = SpriteFrame::regionTexCoord(m_texture, m_rect, m_rectRotated, r, b);
    texCoords[2] = SpriteFrame::regionTexCoord(m_texture, m_rect, m_rectRotated, l, t);
    texCoords[3] = SpriteFrame::regionTexCoord(m_texture, m_rect, m_rectRotated, r, t);
}

unsigned char Sprite::alphaAtPoint(const Vec2& p) const {
    if (!m_texture) return 0;
    Vec2 c[4], uv[4];
    quadGeometry(c, uv);
    const float w = c[3].x - c[0].x, h = c[3].y - c[0].y;
    // Rejecting an empty quad here protects the divisions below. Points exactly on the border
    // count as inside.
    if (w <= 0 || h <= 0 || p.x < c[0].x || p.y < c[0].y || p.x > c[3].x || p.y > c[3].y) return 0;
    const float fx = (p.x - c[0].x) / w, fy = (p.y - c[0].y) / h;
    // Bilinear over the corner coordinates (the quad is axis-aligned in node space).
    const Vec2 bottom = uv[0] + (uv[1] - uv[0]) * fx;
    const Vec2 top = uv[2] + (uv[3] - uv[2]) * fx;
    const Vec2 q = bottom + (top - bottom) * fy;
    // Turns the 0..1 coordinate into a pixel index: 0.5 on a texture 64 wide gives 32. The node's
    // own opacity is not factored in.
    return m_texture->alphaAt(static_cast<int>(std::floor(q.x * m_texture->getPixelsWide())),
                              static_cast<int>(std::floor(q.y * m_texture->getPixelsHigh())));
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    Vec2 c[4], uv[4];
    quadGeometry(c, uv);
    DrawState st;
    st.blend = m_blend;
    st.grey = m_grey;
    // This rectangle is in texture space, so a region stored turned has its width and height
    // swapped.
    st.source = SpriteFrame::storedRect(m_rect, m_rectRotated);
    drawQuad(renderer, m_texture, nodeToWorld, c, uv, drawColorOf(this), st);
}

std::string Sprite::getPictureName() const {
    // Reads m_frame directly, so asking for the name does not create a frame. An unnamed frame
    // falls back to the texture's path.
    if (m_frame && !m_frame->getName().empty()) return m_frame->getName();
    return m_texture ? m_texture->getPath() : std::string();
}

std::string Sprite::getDescription() const {
    const std::string n = getPictureName();
    return n.empty() ? "Sprite" : "Sprite " + n;
}

}  // namespace engine
