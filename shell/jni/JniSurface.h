#pragma once
// What the native initialisation entry does with the phone's rendering surface.
//
// The first surface of the process gets a view (made by the view factory) sized to the surface and the
// application is launched; a surface created again after the GL context was lost reloads the GL state,
// the programs and every texture and posts "event_come_to_foreground". Either way bridge action 14 is
// sent last. The program that links the glue sets the hooks before the shell creates its surface.
#include <functional>

namespace eng {
class GLView;
}

namespace hospital::jni {

struct SurfaceHooks {
    // Default: a view without GL of its own (the shell's context is current while it draws).
    std::function<eng::GLView*()> createView;
    // Runs the application's launch (design resolution, first scene). Default: a log line.
    std::function<void()> launch;
};

void setSurfaceHooks(SurfaceHooks hooks);

// The entry's work, also callable without a VM.
void surfaceCreated(int width, int height);

}  // namespace hospital::jni
