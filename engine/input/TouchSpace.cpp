/*
 * Maps a touch's design location into a node's own coordinates, with a shared null check ahead of
 * both conversions.
 */
#include "engine/input/TouchSpace.h"

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {
// Logs one cause per call: when both pointers are null, the line says "null touch".
bool usable(const Node* node, const Touch* touch, const char* function) {
    if (touch && node) return true;
    log("TouchSpace", "%s: %s", function, touch ? "null node" : "null touch");
    return false;
}
}  // namespace

// A null node still yields the touch's unconverted location, so the caller gets a usable point.
Point convertTouchToNodeSpace(const Node* node, const Touch* touch) {
    if (!usable(node, touch, "convertTouchToNodeSpace")) return touch ? touch->getLocation() : Point();
    return node->convertToNodeSpace(touch->getLocation());
}

Point convertTouchToNodeSpaceAR(const Node* node, const Touch* touch) {
    if (!usable(node, touch, "convertTouchToNodeSpaceAR")) return touch ? touch->getLocation() : Point();
    return node->convertToNodeSpaceAR(touch->getLocation());
}

}  // namespace eng
