#pragma once
// A bone of a skeleton instance: its local pose and its world transform in skeleton space.
//
// Local pose: translation (x, y) in the parent's space, rotation in degrees counter-clockwise (y up,
// as editors write it; the engine's node rotation is clockwise, so a bone angle shown through a node
// is negated), scale. The world transform maps bone space to skeleton space:
//   world = (a * x + b * y + worldX, c * x + d * y + worldY)
#include "skeleton/BoneData.h"

namespace skel {

class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : m_data(&data), m_parent(parent) { setToSetupPose(); }

    const BoneData& getData() const { return *m_data; }
    Bone* getParent() const { return m_parent; }

    void setToSetupPose();
    // Parents first: the skeleton updates bones in data order, where a parent precedes its children.
    // The root is placed at (rootX, rootY) of skeleton space.
    void updateWorldTransform(float rootX, float rootY);

    // Counter-clockwise degrees of the bone's x axis in skeleton space, and its world scale.
    float getWorldRotation() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

private:
    const BoneData* m_data;
    Bone* m_parent;
};

}  // namespace skel
