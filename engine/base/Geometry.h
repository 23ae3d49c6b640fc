/*
 * Small value types for 2D math, passed around by copy and holding no shared state. A rectangle is
 * built from a point and a size, and a transform carries six floats that map points, vectors or
 * whole rectangles. Transforms are combined into new ones instead of being changed in place.
 * Arithmetic is plain float with no checks, so callers keep divisors non-zero and sizes
 * non-negative.
 */
#pragma once
// Points, sizes, rectangles and 2D affine transforms (y axis up, angles in degrees clockwise).

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Precondition: s is not zero, since the division is unchecked and would yield infinities or
    // NaN.
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison; coordinates that went through arithmetic are better compared with
    // fuzzyEquals.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Skips the square root, so compare it with a squared limit: (0,0) to (3,4) gives 25, which is
    // distance 5.
    float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    // The tolerance applies to each axis separately and is inclusive, so it describes a square:
    // with eps 1, (0,0) and (1,1) match although they are about 1.41 apart.
    bool fuzzyEquals(const Vec2& o, float eps) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }
};
typedef Vec2 Point;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
};

// The origin is the minimum corner only while width and height are not negative. With a negative
// width getMaxX falls below getMinX and containsPoint rejects every point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2; }
    float getMaxY() const { return origin.y + size.height; }
    // Edges count as inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a gap on either axis and negates the result. Touching edges leave no gap, so
    // (0,0,10,10) and (10,0,5,5) intersect.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWith(const Rect& r) const;
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity, which is why identity() can return an empty initializer.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform make(float a, float b, float c, float d, float tx, float ty) {
        AffineTransform t;
        t.a = a;
        t.b = b;
        t.c = c;
        t.d = d;
        t.tx = tx;
        t.ty = ty;
        return t;
    }
    static AffineTransform translation(float x, float y) { return make(1, 0, 0, 1, x, y); }
    static AffineTransform scaling(float sx, float sy) { return make(sx, 0, 0, sy, 0, 0); }
    // Clockwise rotation by degrees.
    static AffineTransform rotation(float degrees);

    // Includes the translation, unlike applyVector: translation(5, 0) turns the point (1,2) into
    // (6,2) but leaves the vector (1,2) unchanged.
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies only the linear part (for vectors/sizes).
    Vec2 applyVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // Axis-aligned bounds of the transformed rectangle.
    Rect apply(const Rect& r) const;
    // First this, then `then`.
    AffineTransform concat(const AffineTransform& then) const;
    AffineTransform inverted() const;
    // Exact test; a transform that is the identity only up to rounding returns false.
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

inline float degreesToRadians(float d) { return d * 3.14159265358979323846f / 180.0f; }
inline float radiansToDegrees(float r) { return r * 180.0f / 3.14159265358979323846f; }

}  // namespace engine
