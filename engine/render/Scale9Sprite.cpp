/*
 * Draws a picture as up to nine quads, so that its borders keep their size while the middle
 * stretches to the content size. initWithSpriteFrame stores a retained frame and then the insets
 * measured against it. Insets are kept as given and resolved by effectiveInsets whenever draw or
 * getCapInsets needs them, so a changed inset shows at the next draw. m_preferredSet decides
 * whether a new frame may change the content size.
 */
#include "engine/render/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/DrawUtil.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
// A failed init deletes the object and yields null; otherwise it is autoreleased, so a caller that
// keeps it must retain it.
Scale9Sprite* finish(Scale9Sprite* s, bool ok) {
    if (!ok) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}
}  // namespace

Scale9Sprite::Scale9Sprite() {
    m_anchorPoint = Vec2(0.5f, 0.5f);
    m_cascadeOpacity = true;
    m_cascadeColor = true;
}

Scale9Sprite::~Scale9Sprite() {
    if (m_frame) m_frame->release();
}

Scale9Sprite* Scale9Sprite::create() {
    Scale9Sprite* s = new Scale9Sprite();
    return finish(s, s->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename) {
    Scale9Sprite* s = new Scale9Sprite();
    return finish(s, s->initWithFile(filename));
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect, const Rect& capInsets) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    if (!t) return nullptr;
    Scale9Sprite* s = new Scale9Sprite();
    return finish(s, s->initWithSpriteFrame(SpriteFrame::createWithTexture(t, rect), capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWithSpriteFrame(frame, Rect());
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    Scale9Sprite* s = new Scale9Sprite();
    return finish(s, s->initWithSpriteFrame(frame, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect());
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        log("nine-slice sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(f, capInsets);
}

// Succeeds without a frame; draw returns early until one is set.
bool Scale9Sprite::init() { return true; }

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // Clearing the flag lets setSpriteFrame take the picture's size even if a size was set
    // earlier. The frame must precede the insets, because setCapInsets derives right and bottom
    // from its size.
    m_preferredSet = false;
    setSpriteFrame(frame);
    setCapInsets(capInsets);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& filename) {
    SpriteFrame* f = SpriteFrame::create(filename);
    if (!f) return false;
    return initWithSpriteFrame(f, Rect());
}

// Retaining first keeps the frame alive when the current one is passed again. The base
// setContentSize is called because the override would mark the size as explicitly chosen, and
// later pictures would no longer set it.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame) frame->retain();
    if (m_frame) m_frame->release();
    m_frame = frame;
    if (!m_preferredSet) Node::setContentSize(getOriginalSize());
}

Size Scale9Sprite::getOriginalSize() const { return m_frame ? m_frame->getRect().size : Size(); }

void Scale9Sprite::setPreferredSize(const Size& size) { setContentSize(size); }

void Scale9Sprite::setContentSize(const Size& size) {
    m_preferredSet = true;
    Node::setContentSize(size);
}

// On a 40 x 30 picture, centre (10, 8, 20, 12) gives left 10, top 8, right 40 - 30 = 10 and bottom
// 30 - 20 = 10. An empty rectangle at the origin zeroes all four, which effectiveInsets reads as
// thirds.
void Scale9Sprite::setCapInsets(const Rect& centre) {
    if (centre.size.width <= 0 && centre.size.height <= 0 && centre.origin.x == 0 && centre.origin.y == 0) {
        m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
        return;
    }
    const Size o = getOriginalSize();
    m_insetLeft = centre.origin.x;
    m_insetTop = centre.origin.y;
    m_insetRight = o.width - centre.getMaxX();
    m_insetBottom = o.height - centre.getMaxY();
}

// Returns the centre after defaults and clamping, so it can differ from the one set: a 30 x 30
// picture with zero insets gives (10, 10, 10, 10).
Rect Scale9Sprite::getCapInsets() const {
    float l, t, r, b;
    effectiveInsets(l, t, r, b);
    const Size o = getOriginalSize();
    return Rect(l, t, o.width - l - r, o.height - t - b);
}

void Scale9Sprite::effectiveInsets(float& l, float& t, float& r, float& b) const {
    const Size o = getOriginalSize();
    l = m_insetLeft;
    t = m_insetTop;
    r = m_insetRight;
    b = m_insetBottom;
    // Thirds apply only when all four are zero; beside a non-zero inset, a zero means no border on
    // that side.
    if (l == 0 && t == 0 && r == 0 && b == 0) {
        l = r = o.width / 3;
        t = b = o.height / 3;
    }
    // Left and top take precedence: on width 30, left 20 and right 15 become 20 and 10. Clamping
    // them first also keeps the next upper bound from going negative.
    l = std::clamp(l, 0.f, o.width);
    r = std::clamp(r, 0.f, o.width - l);
    t = std::clamp(t, 0.f, o.height);
    b = std::clamp(b, 0.f, o.height - t);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_frame || !m_frame->getTexture()) return;
    const Size o = getOriginalSize();
    if (o.width <= 0 || o.height <= 0) return;
    float l, t, r, b;
    effectiveInsets(l, t, r, b);
    const float W = m_contentSize.width, H = m_contentSize.height;
    if (W <= 0 || H <= 0) return;
    // Fixed borders shrink proportionally when the size is smaller than both of them.
    float nl = l, nr = r, nb = b, nt = t;
    // With W 20, left 15 and right 25, k is 0.5 and the borders become 7.5 and 12.5, leaving the
    // middle column empty.
    if (nl + nr > W) {
        const float k = W / (nl + nr);
        nl *= k;
        nr *= k;
    }
    if (nb + nt > H) {
        const float k = H / (nb + nt);
        nb *= k;
        nt *= k;
    }
    // Columns and rows: picture coordinates (from the top-left) and node coordinates (from the bottom-left).
    // The stretched middle pieces sample half a texel inside their region, so filtering never
    // pulls in the border's texels.
    const float hx = o.width - r - l > 1 ? 0.5f : 0.f, hy = o.height - b - t > 1 ? 0.5f : 0.f;
    const float px[4] = {0, l, o.width - r, o.width};
    const float nx[4] = {0, nl, W - nr, W};
    const float py[4] = {o.height, o.height - b, t, 0};  // bottom row first
    const float pxIn[4] = {0, l + hx, o.width - r - hx, o.width};
    const float pyIn[4] = {o.height, o.height - b - hy, t + hy, 0};
    const float ny[4] = {0, nb, H - nt, H};
    const Color4B colour = drawColorOf(this);
    DrawState st;
    st.grey = m_grey;
    st.source = SpriteFrame::storedRect(m_frame->getRect(), m_frame->isRotated());
    Texture2D* tex = m_frame->getTexture();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (nx[col + 1] - nx[col] <= 0 || ny[row + 1] - ny[row] <= 0) continue;
            // A zero inset leaves no picture area for its border. py falls as row rises, hence the
            // reversed subtraction.
            if (px[col + 1] - px[col] <= 0 || py[row] - py[row + 1] <= 0) continue;
            const Vec2 c[4] = {Vec2(nx[col], ny[row]), Vec2(nx[col + 1], ny[row]), Vec2(nx[col], ny[row + 1]),
                               Vec2(nx[col + 1], ny[row + 1])};
            // Only a piece stretched along an axis is pulled in along it.
            const float* ux = col == 1 ? pxIn : px;
            const float* uy = row == 1 ? pyIn : py;
            // Same corner order as c. texCoordAt handles regions stored turned, so this grid stays
            // in upright coordinates.
            const Vec2 uv[4] = {
                m_frame->texCoordAt(ux[col], uy[row]), m_frame->texCoordAt(ux[col + 1], uy[row]),
                m_frame->texCoordAt(ux[col], uy[row + 1]), m_frame->texCoordAt(ux[col + 1], uy[row + 1])};
            drawQuad(renderer, tex, nodeToWorld, c, uv, colour, st);
        }
    }
}

std::string Scale9Sprite::getDescription() const {
    const std::string n = getPictureName();
    return n.empty() ? "Scale9Sprite" : "Scale9Sprite " + n;
}

}  // namespace engine
