#include "engine/base/Geometry.h"

#include <algorithm>

namespace eng {

AffineTransform AffineTransform::rotation(float degrees) {
    // Clockwise in a y-up space: x' = x cos + y sin, y' = −x sin + y cos.
    const float r = degreesToRadians(degrees);
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, -sn, sn, cs, 0, 0};
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    if (det == 0) return identity();  // a degenerate (zero-scale) node maps everything to one point
    const float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect AffineTransform::apply(const Rect& r) const {
    const Point p[4] = {apply(Point{r.getMinX(), r.getMinY()}), apply(Point{r.getMaxX(), r.getMinY()}),
                        apply(Point{r.getMinX(), r.getMaxY()}), apply(Point{r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Point& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace eng
