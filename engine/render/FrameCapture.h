#pragma once
// Reading finished frames back into images (the headless runner's screenshots, tests).
#include <functional>

#include "engine/render/Image.h"

namespace eng {

class FrameCapture {
public:
    using Callback = std::function<void(Image* image)>;

    // Reads a rectangle of the bound framebuffer (pixels, origin lower left) into a new image
    // (autoreleased), rows top-down, flagged premultiplied. Null for an empty rectangle.
    static Image* readFramebuffer(int x, int y, int width, int height);
    // Asks for the next drawn frame: the callback gets the whole frame (or null when nothing is drawn)
    // after the scene and overlays, before the buffers swap. Game thread.
    static void captureNextFrame(Callback callback);
    // Serves pending requests; called by the frame's after-draw step.
    static void serveRequests(int frameWidth, int frameHeight);
    static bool hasRequests();
};

}  // namespace eng
