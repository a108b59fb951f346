#pragma once
// A touch's location in a node's own space, for hit tests and drags.
#include "engine/base/Geometry.h"

namespace eng {

class Node;
class Touch;

// node->convertToNodeSpace(touch->getLocation()). A null node gives the design location; a null
// touch gives (0, 0); both with a log line.
Point convertTouchToNodeSpace(const Node* node, const Touch* touch);
// The same measured from the node's anchor point.
Point convertTouchToNodeSpaceAR(const Node* node, const Touch* touch);

}  // namespace eng
