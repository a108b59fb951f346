#pragma once
// A column-major 4x4 float matrix, the layout glUniformMatrix4fv takes. Used for projections and for
// the model-view-projection product handed to programs; the scene graph itself works in 2D affine
// transforms.
#include "engine/base/Geometry.h"

namespace eng {

struct Matrix44 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix44 identity() { return {}; }
    // Orthographic projection of [left, right] x [bottom, top] x [near, far] to clip space.
    static Matrix44 ortho(float left, float right, float bottom, float top, float nearZ = -1024.f,
                          float farZ = 1024.f);
    static Matrix44 fromAffine(const AffineTransform& t);

    Matrix44 operator*(const Matrix44& o) const;
    // Applies the matrix to (x, y, 0, 1) and returns clip x, y (w is 1 for affine/ortho matrices).
    Point apply(Point p) const;
    bool operator==(const Matrix44&) const = default;
};

}  // namespace eng
