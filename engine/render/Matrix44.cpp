/*
 * Builds projection and affine matrices, multiplies them and applies them to 2D points. Every
 * function indexes m as column * 4 + row, so the translation sits in m[12] to m[14].
 */
#include "engine/render/Matrix44.h"

namespace eng {

// Opposite bounds must differ, as their differences are divisors. For 0 to 800, x = 400 gives 400
// * 0.0025 - 1 = 0, the centre.
Matrix44 Matrix44::ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Matrix44 r;
    r.m[0] = 2.f / (right - left);
    r.m[5] = 2.f / (top - bottom);
    r.m[10] = -2.f / (farZ - nearZ);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Matrix44 Matrix44::fromAffine(const AffineTransform& t) {
    Matrix44 r;
    r.m[0] = t.a;
    r.m[1] = t.b;
    r.m[4] = t.c;
    r.m[5] = t.d;
    r.m[12] = t.tx;
    r.m[13] = t.ty;
    return r;
}

// The product applies o first, then this matrix.
Matrix44 Matrix44::operator*(const Matrix44& o) const {
    Matrix44 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

Point Matrix44::apply(Point p) const {
    return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

}  // namespace eng
