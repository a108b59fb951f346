#pragma once
// A small scene that shows the engine at work before the game's own scenes exist: a colour
// background, pictures drawn in code (no asset needed), a text label, a frame animation,
// a batch of sprites, a rotating and a fading sprite, and a button that logs "demo: tapped".
#include "engine/scene/Scene.h"

namespace eng::demo {

// Tags to find the parts (children of the scene, the button inside the menu).
inline constexpr int kBackgroundTag = 1;
inline constexpr int kTitleTag = 2;
inline constexpr int kMenuTag = 3;
inline constexpr int kButtonTag = 4;
inline constexpr int kRotatingTag = 5;
inline constexpr int kFadingTag = 6;
inline constexpr int kAnimatedTag = 7;
inline constexpr int kBatchTag = 8;

// An autoreleased scene sized to the director's window, or null when it cannot be built.
Scene* createDemoScene();

}  // namespace eng::demo
