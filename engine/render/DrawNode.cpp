/*
 * Turns lines, circles, rectangles and polygons into coloured triangles when they are requested,
 * and keeps them in one list until clear is called. Every shape ends in addTriangle, so the list
 * length stays a multiple of three, which draw relies on when it cuts batches. Colours become
 * bytes on entry, while the node's transform, tint and opacity are applied at each draw, so moving
 * or fading the node needs no rebuilding of the list.
 */
#include "engine/render/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/RenderInterface.h"

namespace engine {

namespace {
// Clamps before scaling, so 1.2 gives 255 instead of wrapping, and rounds to nearest: 0.5 becomes
// 127.5 and then 128.
Color4B bytes(const Color4F& c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return Color4B(b(c.r), b(c.g), b(c.b), b(c.a));
}
// Shapes with more pieces than this are drawn with this many; enough for any circle on screen.
constexpr unsigned int kMaxSegments = 4096;
}  // namespace

DrawNode* DrawNode::create() {
    DrawNode* d = new DrawNode();
    d->autorelease();
    return d;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    m_triangles.push_back({a, color});
    m_triangles.push_back({b, color});
    m_triangles.push_back({c, color});
}

// Widens the line into a quad by stepping half the width to each side along the normal. From (0,0)
// to (10,0) with width 2, n is (0,1) and the corners are (0,1), (0,-1), (10,1) and (10,-1). A zero
// length is refused because the normal divides by it.
void DrawNode::addThickLine(const Vec2& a, const Vec2& b, float width, const Color4B& color) {
    const Vec2 d = b - a;
    const float len = d.length();
    if (len <= 0 || width <= 0) return;
    const Vec2 n = Vec2(-d.y, d.x) * (width / 2 / len);
    addTriangle(a + n, a - n, b + n, color);
    addTriangle(b + n, a - n, b - n, color);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    addThickLine(from, to, m_lineWidth, bytes(color));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    addThickLine(from, to, radius * 2, bytes(color));
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    drawSolidCircle(centre, radius, 32, color);
}

void DrawNode::drawCircle(const Vec2& centre, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
    segments = std::clamp(segments, 3u, kMaxSegments);
    const Color4B c = bytes(color);
    const float step = 2 * 3.14159265358979f / segments;
    // The band straddles the radius, half the line width on each side. The inner edge stops at 0,
    // so radius 0.3 with width 1 gives a band from 0 to 0.8 instead of one turned inside out.
    const float inner = std::max(0.f, radius - m_lineWidth / 2), outer = radius + m_lineWidth / 2;
    // The modulo brings the last piece back to corner 0, so the ring closes on exactly the same
    // coordinates rather than on a rounded full turn.
    auto at = [&](unsigned int i, float r) {
        const float a = angle + step * (i % segments);
        return Vec2(centre.x + std::cos(a) * r * scaleX, centre.y + std::sin(a) * r * scaleY);
    };
    // A ring of quads sharing their edges, so the outline has no seams.
    for (unsigned int i = 0; i < segments; ++i) {
        const Vec2 i0 = at(i, inner), o0 = at(i, outer), i1 = at(i + 1, inner), o1 = at(i + 1, outer);
        addTriangle(i0, o0, i1, c);
        addTriangle(i1, o0, o1, c);
    }
    if (drawLineToCenter) addThickLine(at(0, radius), centre, m_lineWidth, c);
}

void DrawNode::drawSolidCircle(const Vec2& centre, float radius, unsigned int segments,
                               const Color4F& color) {
    segments = std::clamp(segments, 3u, kMaxSegments);
    const Color4B c = bytes(color);
    const float step = 2 * 3.14159265358979f / segments;
    for (unsigned int i = 0; i < segments; ++i) {
        const Vec2 a(centre.x + std::cos(step * i) * radius, centre.y + std::sin(step * i) * radius);
        const Vec2 b(centre.x + std::cos(step * (i + 1)) * radius,
                     centre.y + std::sin(step * (i + 1)) * radius);
        addTriangle(centre, a, b, c);
    }
}

void DrawNode::drawPolygon(const Vec2* v, unsigned int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!v || count < 2) return;
    count = std::min(count, kMaxSegments);
    const Color4B f = bytes(fill);
    // Fan around v[0]: five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4. This fills
    // correctly only when the polygon is convex.
    if (count >= 3 && f.a > 0)
        for (unsigned int i = 1; i + 1 < count; ++i) addTriangle(v[0], v[i], v[i + 1], f);
    if (borderWidth > 0) {
        const Color4B b = bytes(border);
        for (unsigned int i = 0; i < count; ++i) addThickLine(v[i], v[(i + 1) % count], borderWidth, b);
    }
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    const Vec2 v[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPoly(v, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    const Vec2 v[4] = {o, Vec2(d.x, o.y), d, Vec2(o.x, d.y)};
    drawPolygon(v, 4, color, 0, color);
}

void DrawNode::drawPoly(const Vec2* v, unsigned int count, bool closed, const Color4F& color) {
    if (!v || count < 2) return;
    count = std::min(count, kMaxSegments);
    const Color4B c = bytes(color);
    for (unsigned int i = 0; i + 1 < count; ++i) addThickLine(v[i], v[i + 1], m_lineWidth, c);
    // With two points the closing edge would just repeat the line already drawn, so it needs at
    // least three.
    if (closed && count > 2) addThickLine(v[count - 1], v[0], m_lineWidth, c);
}

void DrawNode::clear() { m_triangles.clear(); }

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (m_triangles.empty()) return;
    const Color3B tint = getDisplayedColor();
    const unsigned opacity = getDisplayedOpacity();
    // Drawn in batches that fit 16-bit indices.
    constexpr std::size_t kBatch = 65535 / 3 * 3;
    std::vector<Vertex> v;
    std::vector<uint16_t> idx;
    // A batch holds at most 65535 corners, so the highest index is 65534, and as that is a
    // multiple of three no triangle is split between two calls.
    for (std::size_t start = 0; start < m_triangles.size(); start += kBatch) {
        const std::size_t end = std::min(m_triangles.size(), start + kBatch);
        v.clear();
        idx.clear();
        for (std::size_t i = start; i < end; ++i) {
            const Corner& c = m_triangles[i];
            Vertex x;
            x.position = nodeToWorld.apply(c.p);
            // Integer products divided by 255 keep a full tint neutral and truncate otherwise: 200
            // tinted by 128 gives 100.
            x.color = Color4B(
                static_cast<uint8_t>(c.c.r * tint.r / 255), static_cast<uint8_t>(c.c.g * tint.g / 255),
                static_cast<uint8_t>(c.c.b * tint.b / 255), static_cast<uint8_t>(c.c.a * opacity / 255));
            idx.push_back(static_cast<uint16_t>(v.size()));
            v.push_back(x);
        }
        renderer.drawTriangles(nullptr, v.data(), v.size(), idx.data(), idx.size(), DrawState());
    }
}

}  // namespace engine
