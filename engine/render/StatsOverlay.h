#pragma once
// Frame statistics: frames per second, draw calls and vertices of the last frame. When enabled they
// are drawn in the lower-left corner with a tiny built-in line font, and once a second the text goes
// to the log and to an optional sink (the desktop shell puts it in the window title).
#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace eng {

class StatsOverlay {
public:
    using TextSink = std::function<void(const std::string& text)>;

    static void setEnabled(bool enabled);
    static bool isEnabled();
    static void toggle() { setEnabled(!isEnabled()); }
    static void setTextSink(TextSink sink);

    // Called once per drawn frame, after the scene, with the frame's counters so far.
    static void frameDrawn(double now, unsigned drawCalls, unsigned vertices, const Size& windowSize);
    // The text as last composed ("" before the first second).
    static std::string currentText();
};

}  // namespace eng
