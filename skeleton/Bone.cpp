/*
 * Resets a bone's local pose and combines it with the parent's world transform, which is read as
 * it stands and so must be updated first.
 */
#include "skeleton/Bone.h"

#include <cmath>

namespace skel {

void Bone::setToSetupPose() {
    x = m_data->x;
    y = m_data->y;
    rotation = m_data->rotation;
    scaleX = m_data->scaleX;
    scaleY = m_data->scaleY;
}

void Bone::updateWorldTransform(float rootX, float rootY) {
    const float radians = rotation * 3.14159265358979f / 180.f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    // Scale is applied before rotation: at 90 degrees with scaleX 2, la is about 0 and lc is 2.
    const float la = cosine * scaleX, lb = -sine * scaleY;
    const float lc = sine * scaleX, ld = cosine * scaleY;
    if (!m_parent) {
        a = la;
        b = lb;
        c = lc;
        d = ld;
        worldX = x + rootX;
        worldY = y + rootY;
        return;
    }
    const Bone& p = *m_parent;
    worldX = p.a * x + p.b * y + p.worldX;
    worldY = p.c * x + p.d * y + p.worldY;
    a = p.a * la + p.b * lc;
    b = p.a * lb + p.b * ld;
    c = p.c * la + p.d * lc;
    d = p.c * lb + p.d * ld;
}

float Bone::getWorldRotation() const { return std::atan2(c, a) * 180.f / 3.14159265358979f; }
// A length has no sign, so a mirrored bone reports a positive scale.
float Bone::getWorldScaleX() const { return std::hypot(a, c); }
float Bone::getWorldScaleY() const { return std::hypot(b, d); }

}  // namespace skel
