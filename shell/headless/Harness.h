#pragma once
// The game with no window, driven from code: the in-process API the tests use and the script runner
// is built on.
//
// boot() installs a virtual clock, seeds the random numbers, points the settings, the writable and
// temporary folders and the photo album at a private run folder (so every run starts as a fresh
// install and never writes into the user's pictures), captures the log, records sounds instead of
// playing them, lets the game start what needs no GL (prepareApplicationLaunch, when the game is run),
// opens a headless EGL view of the given pixel size and launches the application, then runs its first
// frame. Each step() advances the clock by one frame interval (1/60 s) and runs one
// frame of the director. Touches and keys are queued and delivered in the input step of the next
// frame, as the desktop shell delivers them; tap, drag, pinch and the keys run the frames they need
// before they return.
//
// One harness at a time per process (the director, the clock and the caches are process-wide). The
// destructor takes everything down again and restores the clock, the log, the audio back end and the
// folders.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Geometry.h"
#include "shell/headless/Application.h"
#include "shell/headless/EventLog.h"
#include "shell/platform/DesktopShell.h"

namespace eng {
class EglGLView;
class Image;
class Node;
class Scene;
}  // namespace eng

namespace hospital {

struct HarnessOptions {
    int width = 1024;   // view pixels
    int height = 768;
    uint32_t seed = 1;
    // "" keeps the file utilities' current asset root.
    std::string assetRoot;
    // "" keeps the log in memory only.
    std::string logPath;
    // A settings file to start from and write to; "" gives a fresh one in the run folder.
    std::string settingsPath;
    // Log lines also go to stderr ("D/tag: text").
    bool echoLog = false;
    // Frames are only drawn when captured. Off by default: render textures and anything else that
    // draws off screen then still see every frame.
    bool skipUnseenFrames = false;
    // Before each frame, wait (up to 2 s of wall time) until the picture loader and the layout preloader
    // have finished what they were given, so a script sees the same frames on any machine. The headless
    // runner sets it; tests of those threads leave it off and wait themselves.
    bool settleBackgroundWork = false;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    enum class BootError {
        None,
        Setup,   // the run folder or the log file could not be made, or another harness is running
        NoView,  // no headless GL
        Launch,  // the application did not launch
    };

    // Null runs createApplication(). False when something is missing (bootError(), error()).
    bool boot(std::unique_ptr<Application> app = nullptr);
    bool isBooted() const { return m_booted; }
    BootError bootError() const { return m_bootError; }
    const std::string& error() const { return m_error; }

    // --- time ----------------------------------------------------------------------------------
    double frameInterval() const;
    void step(int frames = 1);
    // As many whole frames as come nearest to the time (at least one for any positive time).
    void wait(double seconds);
    // Runs frames until done() answers true, checked before the first frame and after each, for at most
    // the time (as wait() counts it). False when the time ran out.
    bool waitUntil(const std::function<bool()>& done, double seconds);
    // Frames run since boot (background frames included).
    uint64_t frames() const { return m_frames; }
    double now() const { return m_clock.now(); }

    // --- input, in design points (y up) ----------------------------------------------------------
    // Down, one frame, up, one frame. what names the target in the event log ("" for a bare point).
    void tap(eng::Point point, const std::string& what = std::string());
    // Down at from, one move a frame for the duration, up at to (at least one move).
    void drag(eng::Point from, eng::Point to, double seconds, const std::string& what = std::string());
    // Down, held still for the duration (at least one frame), up, one frame.
    void press(eng::Point point, double seconds, const std::string& what = std::string());
    // Down at from, one step a frame round pivot through degrees in all (positive turns clockwise on
    // screen, the way a node's rotation grows), up where it ends (at least one step).
    void turn(eng::Point pivot, eng::Point from, float degrees, double seconds, const std::string& what = std::string());
    // Two fingers on a horizontal line through centre, their distance going from start to end.
    void pinch(eng::Point centre, float startDistance, float endDistance, double seconds);
    void keyBack();
    void keyMenu();
    // A finger that stays down across other input and waits (touch id kHeldFingerId), so a script takes
    // a tool, holds it still over a spot and moves on. Down and up each run one frame; move runs one
    // step a frame for the duration (at least one). Each answers false, touching nothing, when the
    // finger is already down (fingerDown) or not down (fingerMove, fingerUp).
    static constexpr int kHeldFingerId = 7;
    bool fingerDown(eng::Point point, const std::string& what = std::string());
    bool fingerMove(eng::Point to, double seconds, const std::string& what = std::string());
    bool fingerUp();
    bool isFingerDown() const { return m_fingerDown; }
    eng::Point fingerPosition() const { return m_fingerAt; }
    // Raw touches for tests that time them themselves; delivered at the next step.
    void touchDown(int id, eng::Point point);
    void touchMove(int id, eng::Point point);
    void touchUp(int id, eng::Point point);

    // One report of several touches in one phase ("down", "move", "up"), as a shell reports them;
    // delivered at the next step. Unknown phases are ignored.
    void touches(const std::string& phase, const std::vector<std::pair<int, eng::Point>>& touches);
    // The back and menu keys, delivered at the next step (keyBack() and keyMenu() also run it).
    void queueKey(bool back);

    // --- input on what a child sees ----------------------------------------------------------------
    // Where a finger reaches the named node: the centre of its touch area (Application::touchArea). Fails
    // with why when the node is missing, hidden (itself or an ancestor) or its centre is off the window.
    bool touchPointOf(const std::string& name, eng::Point* point, std::string* why = nullptr) const;
    // tap at touchPointOf(name); false with why, and nothing is touched.
    bool tapNode(const std::string& name, std::string* why = nullptr);
    // The window (what the view shows) in design points.
    eng::Rect windowRect() const;
    bool isInWindow(eng::Point point) const { return windowRect().containsPoint(point); }

    // --- lifecycle ---------------------------------------------------------------------------------
    // The application's background handler (ignored when already in the background).
    void background();
    // Advances the clock by the absence, then the foreground handler (ignored when not away).
    void foreground(double absenceSeconds = 0);
    bool isInBackground() const { return m_inBackground; }
    // The same two in the next step's input step, where the desktop delivers them (a recorded run).
    void queueBackground();
    void queueForeground(double absenceSeconds);

    // --- looking -----------------------------------------------------------------------------------
    // The scene being shown: during a transition, the incoming one.
    eng::Scene* runningScene() const;
    // Its name by the application's rule ("" with no scene).
    std::string sceneName() const;
    // NodeFinder names (#tag, path, layout key or class) in the running scene.
    eng::Node* findNode(const std::string& name, std::string* why = nullptr) const;
    // The centre of a node's content in design points (where to tap it).
    eng::Point centreOf(const eng::Node* node) const;
    // The last frame as shown (autoreleased; rows top-down), or null before boot.
    eng::Image* capture();
    // capture() written as PNG (or JPEG by the extension); parent folders are made.
    bool screenshot(const std::string& path, std::string* error = nullptr);

    // Since-mark look-ups in the log start at the entry after the last mark (0 before any).
    void mark() { m_mark = m_log.size(); }
    size_t markIndex() const { return m_mark; }

    EventLog& log() { return m_log; }
    const EventLog& log() const { return m_log; }
    Application* application() const { return m_app.get(); }
    // The platform shell stand-in (no windows): scripted message-box answers, recorded requests.
    DesktopShell* platformShell() const { return m_shell.get(); }
    eng::EglGLView* view() const { return m_view; }
    const std::string& runFolder() const { return m_runFolder; }

private:
    void settleBackgroundWork();
    void queue(std::function<void()> event);
    void deliverInput();
    void pollScene();
    eng::Point toPixel(eng::Point design) const;
    void shutdown();

    HarnessOptions m_options;
    eng::VirtualClock m_clock;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<DesktopShell> m_shell;
    eng::EglGLView* m_view = nullptr;  // retained
    EventLog m_log;
    bool m_fingerDown = false;
    eng::Point m_fingerAt;
    std::vector<std::function<void()>> m_input;
    std::string m_error;
    BootError m_bootError = BootError::None;
    std::string m_runFolder;
    const eng::Scene* m_loggedScene = nullptr;  // only compared
    uint64_t m_frames = 0;
    size_t m_mark = 0;
    bool m_booted = false;
    bool m_inBackground = false;
    bool m_installed = false;
};

}  // namespace hospital
