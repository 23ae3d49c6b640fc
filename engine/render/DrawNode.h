#pragma once
// Primitive drawing: lines with a width, circles, polygons, rectangles and dots, kept as a list
// of shapes in node space and drawn as triangles each frame.

#include <vector>

#include "engine/base/Color.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
public:
    static DrawNode* create();

    // Width in points of lines drawn from now on (at least 1 pixel wide on screen is not
    // guaranteed below 1).
    void setLineWidth(float width) { m_lineWidth = width > 0 ? width : 1; }
    float getLineWidth() const { return m_lineWidth; }

    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A segment with round-less ends, `radius` half its width.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    // Outline of an ellipse-capable circle: `segments` straight pieces starting at `angle`
    // (radians), optionally a line back to the centre, scaled per axis.
    void drawCircle(const Vec2& centre, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& centre, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, const Color4F& color) {
        drawCircle(centre, radius, angle, segments, drawLineToCenter, 1, 1, color);
    }
    void drawSolidCircle(const Vec2& centre, float radius, unsigned int segments, const Color4F& color);
    // Convex polygon fill and/or border (border width in points; 0: no border).
    void drawPolygon(const Vec2* vertices, unsigned int count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawPoly(const Vec2* vertices, unsigned int count, bool closed, const Color4F& color);

    void clear();
    std::size_t getShapeCount() const { return m_triangles.size() / 3; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    DrawNode() = default;
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    void addThickLine(const Vec2& a, const Vec2& b, float width, const Color4B& color);

    struct Corner {
        Vec2 p;
        Color4B c;
    };
    std::vector<Corner> m_triangles;  // every three one triangle, node space
    float m_lineWidth = 1;
};

}  // namespace engine
