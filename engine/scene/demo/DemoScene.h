#pragma once
// A small scene that shows the engine at work before the game's own scenes exist: a colour
// background, a title, a row of the game's buttons and a test button in a menu, a green button that
// logs "demo: tapped", a frame animation, a batch of sprites, a rotating and a fading sprite, a
// particle spray, a status label, and the curtain sliding in and out once at the start. Every tap
// on a button plays "sound/button.mp3". The input layer (DemoLayer) answers the back and menu keys
// and two-finger moves.
//
// Pictures, the particle description and the sound come from the asset tree; without it the scene
// falls back to pictures drawn in code and a particle spray made in code, and stays silent.
#include "engine/scene/Scene.h"

namespace eng::demo {

// Tags to find the parts: children of the scene, the buttons inside the menu, the status label
// inside the input layer. Unique across the scene, so "#tag" finds each one.
inline constexpr int kBackgroundTag = 1;
inline constexpr int kTitleTag = 2;
inline constexpr int kMenuTag = 3;
inline constexpr int kButtonTag = 4;
inline constexpr int kRotatingTag = 5;
inline constexpr int kFadingTag = 6;
inline constexpr int kAnimatedTag = 7;
inline constexpr int kBatchTag = 8;
inline constexpr int kLayerTag = 9;
inline constexpr int kStatusTag = 10;
inline constexpr int kBackButtonTag = 11;
inline constexpr int kMenuButtonTag = 12;
inline constexpr int kMusicButtonTag = 13;
inline constexpr int kInfoButtonTag = 14;
inline constexpr int kTestButtonTag = 15;
inline constexpr int kParticlesTag = 16;
inline constexpr int kCurtainTag = 17;

// The curtain's ride, in seconds from the scene's first frame: it waits, slides down over the
// scene, stays closed, slides back up and hides.
inline constexpr float kCurtainDelay = 0.5f;
inline constexpr float kCurtainSlide = 0.6f;
inline constexpr float kCurtainHold = 0.4f;
inline constexpr int kCurtainZOrder = 5000;

// The effect every button tap plays.
inline constexpr const char* kTapSound = "sound/button.mp3";

// An autoreleased scene sized to the director's window, or null when it cannot be built.
Scene* createDemoScene();

}  // namespace eng::demo
