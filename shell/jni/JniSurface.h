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
    // Runs the application's launch (design resolution, first scene). Default: the game's application,
    // made once for the process, with the absence measured on a clock that runs while the device sleeps.
    std::function<void()> launch;
    // The shell's pause and resume reports. Default: the game's background and foreground handlers.
    std::function<void()> background;
    std::function<void()> foreground;
};

void setSurfaceHooks(SurfaceHooks hooks);

// The entry's work, also callable without a VM.
void surfaceCreated(int width, int height);
// The shell went to the background or came back (game thread).
void applicationPaused();
void applicationResumed();

}  // namespace hospital::jni
