#pragma once
// The desktop view: an SDL2 window with an OpenGL ES 2.0 context. The frame size follows the
// drawable size (resizable window); the shell forwards window events through handleWindowEvent.
#include <string>

#include "engine/platform/GLView.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

class SdlGLView : public GLView {
public:
    // A resizable window of width x height screen pixels; hidden windows are for tools and
    // benchmarks. Null (and a log line) when SDL or the GLES2 context cannot be had.
    static SdlGLView* create(const std::string& title, int width, int height, bool hidden = false);
    ~SdlGLView() override;

    bool initWithWindow(const std::string& title, int width, int height, bool hidden);

    bool isOpenGLReady() const override;
    void makeCurrent() override;
    void beginFrame() override;
    void endFrame() override;
    void swapBuffers() override;

    // Updates the frame size after a resize or a display change; true when the event was one.
    bool handleWindowEvent(const SDL_Event& event);
    // Reads the drawable size again and re-applies the design resolution.
    void refreshFrameSize();
    void setTitle(const std::string& title);
    void setVSync(bool enabled);
    SDL_Window* getWindow() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;  // SDL_GLContext
};

}  // namespace eng
