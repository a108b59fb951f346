#pragma once
// Value types of the design space: points, sizes, rectangles and 2D affine transforms.
// Angles are degrees, positive clockwise (the engine's rotation convention) unless a name says radians.
#include <cmath>
#include <limits>

namespace eng {

struct Point {
    float x = 0, y = 0;

    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}

    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator-() const { return {-x, -y}; }
    constexpr Point operator*(float s) const { return {x * s, y * s}; }
    constexpr Point operator/(float s) const { return {x / s, y / s}; }
    Point& operator+=(Point o) { x += o.x; y += o.y; return *this; }
    Point& operator-=(Point o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Point&) const = default;

    float length() const { return std::hypot(x, y); }
    float distance(Point o) const { return (*this - o).length(); }
    constexpr float dot(Point o) const { return x * o.x + y * o.y; }
    // Equal within the float epsilon on each coordinate.
    bool fuzzyEquals(Point o, float eps = std::numeric_limits<float>::epsilon()) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }
};

using Vec2 = Point;

struct Size {
    float width = 0, height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
};

// Origin plus size. Containment includes both edges; rectangles that only touch at an edge
// intersect; the union is the smallest enclosing rectangle.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }

    constexpr bool containsPoint(Point p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const {
        const float minX = std::fmin(getMinX(), r.getMinX()), minY = std::fmin(getMinY(), r.getMinY());
        const float maxX = std::fmax(getMaxX(), r.getMaxX()), maxY = std::fmax(getMaxY(), r.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

// | a c tx |
// | b d ty |   maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
// |  0 0 1 |
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise rotation in degrees.
    static AffineTransform rotation(float degrees);

    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this · other: other is applied first.
    constexpr AffineTransform concat(const AffineTransform& o) const {
        return {a * o.a + c * o.b,       b * o.a + d * o.b,       a * o.c + c * o.d,
                b * o.c + d * o.d,       a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const;
    // The axis-aligned box of the rectangle's four transformed corners.
    Rect apply(const Rect& r) const;
    constexpr bool operator==(const AffineTransform&) const = default;
};

constexpr float degreesToRadians(float deg) { return deg * 0.017453292519943295f; }
constexpr float radiansToDegrees(float rad) { return rad * 57.29577951308232f; }

}  // namespace eng
