#pragma once
// The desktop game: an SDL2 window with a GLES2 context, the director driven at 60 frames a second on
// the real clock, and the platform's input and lifecycle mapped onto the engine:
//   left mouse button          touch 0 (the smallest free id)
//   Ctrl + left button drag    a second finger, mirrored about the window centre (pinch and turn)
//   touch-screen fingers       the smallest free ids
//   Esc / AC Back              the back key;  F1 / Menu: the menu key
//   F3                         frame statistics (overlay and window title);  F11: full screen
//   minimise or focus loss     background; restore or focus gain: foreground
//   closing the window, SIGTERM or SIGINT   a clean quit
// --record FILE writes what the player did as a headless script (ScriptRecorder.h); the game clock then
// runs one frame interval a frame, as the headless runner's does.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Geometry.h"
#include "shell/headless/ScriptRecorder.h"
#include "shell/desktop/TouchIdPool.h"
#include "shell/headless/ShellOptions.h"
#include "shell/platform/DesktopShell.h"

union SDL_Event;

namespace eng {
class Scene;
class SdlGLView;
struct RawTouch;
}  // namespace eng

namespace hospital {

class Application;
class EventLog;

class DesktopLoop {
public:
    DesktopLoop(ShellOptions options, std::string assetRoot);
    ~DesktopLoop();
    DesktopLoop(const DesktopLoop&) = delete;
    DesktopLoop& operator=(const DesktopLoop&) = delete;

    // Runs until quit; the process exit status.
    int run();

private:
    bool start();
    void stop();
    void pumpEvents();
    void handleEvent(const SDL_Event& event);
    void handleMouse(const SDL_Event& event);
    void handleFinger(const SDL_Event& event);
    void handleKey(const SDL_Event& event);
    void handleWindow(const SDL_Event& event);
    void goBackground(const char* why);
    void goForeground(const char* why);
    void pollScene();
    void settleBackgroundWork();
    // --open NAME: once, when the lobby is the running scene.
    void openWhenLobbyShows();
    bool m_opened = false;
    // Window coordinates to drawable pixels (they differ on high-density screens).
    eng::Point toPixels(float x, float y) const;
    eng::Point mirrored(eng::Point pixel) const;
    // --record: one touch report, in the frame running now.
    void record(const char* phase, const std::vector<eng::RawTouch>& touches);
    bool recording() const { return m_recorder.isOpen(); }

    ShellOptions m_options;
    std::string m_assetRoot;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<EventLog> m_eventLog;
    std::unique_ptr<DesktopShell> m_shell;
    eng::SdlGLView* m_view = nullptr;  // retained
    TouchIdPool m_ids;
    std::map<std::pair<int64_t, int64_t>, int> m_fingers;  // (device, finger) → touch id
    int m_mouseId = -1;   // while the button is down
    int m_mirrorId = -1;  // the Ctrl finger while it is down
    const eng::Scene* m_loggedScene = nullptr;  // only compared
    bool m_sdlStarted = false;
    bool m_running = false;
    bool m_inBackground = false;
    bool m_minimized = false;
    bool m_ctrlDown = false;
    int m_windowedWidth = 0, m_windowedHeight = 0;  // the size to return to from full screen
    bool m_firstFrameLogged = false;
    ScriptRecorder m_recorder;
    eng::VirtualClock m_recordClock;  // the game clock while recording
    uint64_t m_frame = 0;             // loop frames run, the one running included
    uint64_t m_backgroundFrame = 0;   // the frame the game went to the background in
    int64_t m_backgroundWallMs = 0;
};

}  // namespace hospital
