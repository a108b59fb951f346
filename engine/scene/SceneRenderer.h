#pragma once
// Connects the renderer to the director's frame: before the scene's visit it resets the counters,
// sets the viewport and the projection over the window in design points and clears; after it, it
// draws the statistics overlay, serves frame captures and flushes. It also paints the fade
// transition's overlay. It lives with the scenes because it knows the director; the renderer below
// it knows no scene. The director installs it when it is given a view; install() may be called again
// (it only re-sets the hooks).
#include "engine/base/Color.h"

namespace eng {

class SceneRenderer {
public:
    static void install();
    static void setClearColor(const Color4F& color);
    static Color4F getClearColor();
};

}  // namespace eng
