#pragma once
// Setup pose of one bone. Angles are degrees counter-clockwise (y up), relative to the parent.
#include <string>

namespace skel {

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // index of the parent bone, -1 for the root
    float length = 0;
    float x = 0, y = 0;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
};

}  // namespace skel
