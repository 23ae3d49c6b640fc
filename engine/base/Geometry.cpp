/*
 * Holds the longer rectangle and transform operations, each returning a new value and leaving its
 * operands unchanged.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

// An empty rectangle still counts as a point: Rect() joined with (5, 5, 1, 1) gives (0, 0, 6, 6).
Rect Rect::unionWith(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// With y up, 90 degrees takes (1, 0) to (0, -1).
AffineTransform AffineTransform::rotation(float degrees) {
    float r = degreesToRadians(degrees);
    float c = std::cos(r), s = std::sin(r);
    return make(c, -s, s, c, 0, 0);
}

// After a rotation any corner can be the outermost, so all four are measured.
Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                 apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Order matters: translation(10, 0) followed by scaling(2, 2) gives tx = 20; the other way round,
// 10.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return make(t.a * a + t.c * b, t.b * a + t.d * b, t.a * c + t.c * d, t.b * c + t.d * d,
                t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty);
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    // Avoids dividing by zero.
    if (det == 0) return make(0, 0, 0, 0, 0, 0);  // degenerate (zero scale): maps all to origin
    float inv = 1.0f / det;
    return make(d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv);
}

}  // namespace engine
