#pragma once
// The curtain every scene closes over itself before it leaves and opens when it has appeared: one
// routine for all of them. Game thread only.
//
// Closing: from (−750, H/2), a spawn of the "transition" effect, a 0.5 s move to the window centre and
// a rotation to x-angle 9° and back to 0° (0.25 s each); then the scene's handler.
// Opening: from the centre, a spawn of a 0.5 s move to (W + 850, H/2) and a rotation to x-angle −10°;
// then the scene's handler.
#include <functional>

#include "engine/base/Geometry.h"

namespace eng {
class Node;
}
class ZQSprite;

namespace Curtain {

inline constexpr const char* kPicture = "disease/curtain.png";
inline constexpr int kZOrder = 5000;
inline constexpr float kCloseFromX = -750.0f;
inline constexpr float kOpenToRightOfWindow = 850.0f;
inline constexpr float kMoveSeconds = 0.5f;
inline constexpr float kSwingAngle = 9.0f;
inline constexpr float kOpenAngle = -10.0f;

// A curtain sprite at the window centre (closed), added to parent at z-order 5000. Never null: a
// missing picture leaves the placeholder and a log line.
ZQSprite* addClosed(eng::Node* parent);

// The window centre, where a closed curtain hangs.
eng::Point closedPosition();
eng::Point closeStartPosition();
eng::Point openPosition();

// Runs the closing or opening ride on the curtain, then done (may be empty). The ride is an action of
// the curtain: it stops when the curtain goes.
void close(eng::Node* curtain, std::function<void()> done);
void open(eng::Node* curtain, std::function<void()> done);

}  // namespace Curtain
