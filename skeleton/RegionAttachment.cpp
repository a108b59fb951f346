/*
 * Builds a textured quad in two stages. updateOffset() turns size, placement and stripped
 * whitespace into four corners in bone space, and computeWorldVertices() carries those through a
 * bone's world transform. The corners are cached, so updateOffset() must run again after
 * setRegion() or a change of placement.
 */
#include "skeleton/RegionAttachment.h"

#include <cmath>

#include "skeleton/Atlas.h"
#include "skeleton/Bone.h"

namespace skel {

RegionAttachment::RegionAttachment(std::string name, std::string path)
    : Attachment(std::move(name), Type::Region), m_path(std::move(path)) {}

void RegionAttachment::setRegion(const AtlasRegion* region) {
    m_region = region;
    m_uvs = {};
    if (!region) return;
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    if (region->rotate) {
        // The picture lies turned a quarter clockwise: its left edge runs along the top of the rectangle.
        m_uvs = {u, v, u, v2, u2, v2, u2, v};
    } else {
        // Pairs run bottom left, bottom right, top right, top left; v grows downwards, so the
        // bottom takes v2.
        m_uvs = {u, v2, u2, v2, u2, v, u, v};
    }
}

void RegionAttachment::updateOffset() {
    float regionWidth = width, regionHeight = height;
    float originalWidth = width, originalHeight = height;
    float offsetX = 0, offsetY = 0;
    if (m_region && m_region->originalWidth > 0 && m_region->originalHeight > 0) {
        regionWidth = m_region->width;
        regionHeight = m_region->height;
        originalWidth = m_region->originalWidth;
        originalHeight = m_region->originalHeight;
        offsetX = m_region->offsetX;
        offsetY = m_region->offsetY;
    }
    // Whitespace stripped from the picture is kept out of the quad but keeps its place.
    const float regionScaleX = width / originalWidth * scaleX;
    const float regionScaleY = height / originalHeight * scaleY;
    // A zero original size makes the division infinite or NaN; 0 collapses the quad on that axis
    // instead of spreading bad values.
    const float safeScaleX = std::isfinite(regionScaleX) ? regionScaleX : 0.f;
    const float safeScaleY = std::isfinite(regionScaleY) ? regionScaleY : 0.f;
    // The quad is centred on the unstripped picture. With width and original width 100, packed
    // width 60, offsetX 10 and scale 1, it runs from -50 + 10 = -40 to 20.
    const float localX = -width / 2 * scaleX + offsetX * safeScaleX;
    const float localY = -height / 2 * scaleY + offsetY * safeScaleY;
    const float localX2 = localX + regionWidth * safeScaleX;
    const float localY2 = localY + regionHeight * safeScaleY;

    const float radians = rotation * 3.14159265358979f / 180.f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const auto place = [&](int corner, float lx, float ly) {
        // Rotation turns the corner about the attachment's own centre; x and y shift it
        // afterwards.
        m_offset[static_cast<size_t>(corner * 2)] = lx * cosine - ly * sine + x;
        m_offset[static_cast<size_t>(corner * 2 + 1)] = lx * sine + ly * cosine + y;
    };
    place(BottomLeft, localX, localY);
    place(BottomRight, localX2, localY);
    place(TopRight, localX2, localY2);
    place(TopLeft, localX, localY2);
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out8) const {
    // Writes four x, y pairs in the order of m_offset, so out8 needs room for eight floats.
    for (size_t i = 0; i < 8; i += 2) {
        const float ox = m_offset[i], oy = m_offset[i + 1];
        out8[i] = bone.a * ox + bone.b * oy + bone.worldX;
        out8[i + 1] = bone.c * ox + bone.d * oy + bone.worldY;
    }
}

}  // namespace skel
