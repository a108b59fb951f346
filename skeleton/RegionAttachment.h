#pragma once
// A picture from an atlas region placed in its bone's space: centre (x, y), rotation (degrees,
// counter-clockwise), scale and size. updateOffset() must run after any placement value changes.
#include <array>
#include <string>

#include "engine/base/Color.h"
#include "skeleton/Attachment.h"

namespace skel {

class Bone;
struct AtlasRegion;

class RegionAttachment : public Attachment {
public:
    // Corner order of offsets, world vertices and texture coordinates.
    enum Corner { BottomLeft = 0, BottomRight = 1, TopRight = 2, TopLeft = 3 };

    RegionAttachment(std::string name, std::string path);

    const std::string& getPath() const { return m_path; }

    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float width = 0, height = 0;
    eng::Color4F color;

    // The region may be null (nothing to draw); the attachment does not own it.
    void setRegion(const AtlasRegion* region);
    const AtlasRegion* getRegion() const { return m_region; }

    // Recomputes the corners in bone space from the placement values and the region's whitespace.
    void updateOffset();
    // Corners in bone space: x0, y0, x1, y1, ... in Corner order.
    const std::array<float, 8>& getOffset() const { return m_offset; }
    // u, v per corner in Corner order (v grows downwards in the page).
    const std::array<float, 8>& getUVs() const { return m_uvs; }
    // Corners in skeleton space through the bone's world transform.
    void computeWorldVertices(const Bone& bone, float* out8) const;

private:
    std::string m_path;
    const AtlasRegion* m_region = nullptr;
    std::array<float, 8> m_offset{};
    std::array<float, 8> m_uvs{};
};

}  // namespace skel
