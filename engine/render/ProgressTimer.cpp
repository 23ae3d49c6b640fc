/*
 * Draws a share of a sprite it retains, as a bar or a radial sweep. The setters store values and
 * draw does the geometry: it fetches the sprite's current corners and texture coordinates, builds
 * the visible shape in a normalised 0..1 square and maps it back through sample. Since sample
 * reads the arrays that quadGeometry fills, that call has to come first. Blend, grey mode and
 * flips come from the sprite, the transform from the timer.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/DrawUtil.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace engine {

ProgressTimer::ProgressTimer() {
    m_anchorPoint = Vec2(0.5f, 0.5f);
    m_cascadeOpacity = true;
    m_cascadeColor = true;
}

ProgressTimer::~ProgressTimer() {
    if (m_sprite) m_sprite->release();
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    ProgressTimer* p = new ProgressTimer();
    p->initWithSprite(sprite);
    p->autorelease();
    return p;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    setSprite(sprite);
    m_percentage = 0;
    m_type = Type::RADIAL;
    m_midpoint = Vec2(0.5f, 0.5f);
    m_barChangeRate = Vec2(1, 1);
    return true;
}

// The content size is copied once here, so a later resize of the sprite is not picked up. Null
// gives an empty size.
void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == m_sprite) return;
    if (sprite) sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percent) { m_percentage = std::clamp(percent, 0.f, 100.f); }

void ProgressTimer::setMidpoint(const Vec2& p) {
    m_midpoint = Vec2(std::clamp(p.x, 0.f, 1.f), std::clamp(p.y, 0.f, 1.f));
}

// With rate and midpoint both held to 0..1, the bar built in draw stays inside the sprite's quad.
void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_barChangeRate = Vec2(std::clamp(rate.x, 0.f, 1.f), std::clamp(rate.y, 0.f, 1.f));
}

// Interpolates along the bottom and top edges by n.x, then between them by n.y, so the arrays must
// run bottom-left, bottom-right, top-left, top-right. For n = (0.5, 0) the result is the middle of
// the bottom edge.
void ProgressTimer::sample(const Vec2& n, Vec2& position, Vec2& texCoord) const {
    // The quad is axis-aligned in node space: bilinear over its corners.
    const Vec2* c = m_corners;
    const Vec2* t = m_texCoords;
    const Vec2 pb = c[0] + (c[1] - c[0]) * n.x, pt = c[2] + (c[3] - c[2]) * n.x;
    position = pb + (pt - pb) * n.y;
    const Vec2 tb = t[0] + (t[1] - t[0]) * n.x, tt = t[2] + (t[3] - t[2]) * n.x;
    texCoord = tb + (tt - tb) * n.y;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!m_sprite || !m_sprite->getTexture() || m_percentage <= 0) return;
    m_sprite->quadGeometry(m_corners, m_texCoords);
    // The sprite's own quad is relative to its content; the timer's content is the sprite's.
    const Color4B colour = modulate(drawColorOf(this), drawColorOf(m_sprite));
    DrawState st;
    st.blend = m_sprite->getBlendMode();
    st.grey = m_sprite->isGreyMode();
    st.source = SpriteFrame::storedRect(m_sprite->getTextureRect(), m_sprite->isTextureRectRotated());
    const AffineTransform& t = nodeToWorld;
    const float alpha = m_percentage / 100.f;
    if (m_type == Type::BAR) {
        Vec2 lo, hi;
        // At 25 percent with rate (1, 0) and midpoint (0.5, 0.5), sx is 0.25 and sy is 1, so the
        // bar spans x 0.375 to 0.625 at full height. Midpoint x 0 would give 0 to 0.25.
        const float sx = alpha * m_barChangeRate.x + (1 - m_barChangeRate.x);
        const float sy = alpha * m_barChangeRate.y + (1 - m_barChangeRate.y);
        lo.x = m_midpoint.x * (1 - sx);
        hi.x = lo.x + sx;
        lo.y = m_midpoint.y * (1 - sy);
        hi.y = lo.y + sy;
        const Vec2 n[4] = {Vec2(lo.x, lo.y), Vec2(hi.x, lo.y), Vec2(lo.x, hi.y), Vec2(hi.x, hi.y)};
        Vec2 p[4], uv[4];
        for (int i = 0; i < 4; ++i) sample(n[i], p[i], uv[i]);
        drawQuad(renderer, m_sprite->getTexture(), t, p, uv, colour, st);
        return;
    }
    // Radial: a fan around the midpoint through the rectangle's boundary, clockwise from the top.
    const Vec2 m = m_midpoint;
    const float sweep = alpha * 2 * 3.14159265358979f;
    auto angleOf = [&](const Vec2& q) {
        // Clockwise from straight up (y up), in [0, 2 pi).
        float a = std::atan2(q.x - m.x, q.y - m.y);
        // Reversing mirrors the angle left to right. boundary mirrors its x direction to match; if
        // they disagreed, corners and ray ends would fall on opposite sides.
        if (m_reverse) a = -a;
        if (a < 0) a += 2 * 3.14159265358979f;
        return a;
    };
    // Where a ray from the midpoint at a clockwise angle leaves the unit square.
    auto boundary = [&](float a) {
        const float dir = m_reverse ? -1.f : 1.f;
        const Vec2 d(std::sin(a) * dir, std::cos(a));
        float tmax = 1e9f;
        if (d.x > 1e-6f) tmax = std::min(tmax, (1 - m.x) / d.x);
        if (d.x < -1e-6f) tmax = std::min(tmax, -m.x / d.x);
        if (d.y > 1e-6f) tmax = std::min(tmax, (1 - m.y) / d.y);
        if (d.y < -1e-6f) tmax = std::min(tmax, -m.y / d.y);
        if (tmax > 1e8f) tmax = 0;
        return Vec2(m.x + d.x * tmax, m.y + d.y * tmax);
    };
    std::vector<std::pair<float, Vec2>> pts;
    pts.push_back({0.f, boundary(0.f)});
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)};
    for (const Vec2& c : corners) {
        // A corner on the midpoint has no direction. One straight above it has angle 0 and fails
        // the test below, as boundary(0) already supplies that point.
        if (c == m) continue;
        const float a = angleOf(c);
        if (a > 0 && a < sweep) pts.push_back({a, c});
    }
    // At 25 percent from the centre the outline is (0.5, 1), (1, 1), (1, 0.5). At 100 the last ray
    // stops just short of a full turn, beside the first.
    pts.push_back({sweep, boundary(std::min(sweep, 2 * 3.14159265358979f - 1e-6f))});
    // The corners are listed in grid order, but the fan needs its points by rising angle.
    std::sort(pts.begin(), pts.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Vertex> v;
    v.reserve(pts.size() + 1);
    for (std::size_t i = 0; i < pts.size() + 1; ++i) {
        const Vec2 n = i == 0 ? m : pts[i - 1].second;
        Vec2 p, uv;
        sample(n, p, uv);
        Vertex vx;
        vx.position = t.apply(p);
        vx.texCoord = uv;
        vx.color = colour;
        v.push_back(vx);
    }
    std::vector<uint16_t> idx;
    // Vertex 0 is the midpoint, so four vertices give triangles (0, 1, 2) and (0, 2, 3).
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        idx.push_back(0);
        idx.push_back(static_cast<uint16_t>(i));
        idx.push_back(static_cast<uint16_t>(i + 1));
    }
    if (!idx.empty() && colour.a > 0)
        renderer.drawTriangles(m_sprite->getTexture(), v.data(), v.size(), idx.data(), idx.size(), st);
}

}  // namespace engine
