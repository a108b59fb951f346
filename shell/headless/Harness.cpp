/*
 * Runs an application without a window, on a clock and input queue of its own, so that a script or
 * test can drive it frame by frame. Booting replaces process-wide services (clock, paths,
 * settings, log sink, audio backend, desktop bridge) and shutdown puts them back, which is why one
 * harness runs at a time. Gestures convert design points to pixels, queue closures and step
 * frames; the director's input pump runs the queue. Each step also notes scene changes, so the
 * event log tells input, sounds and scenes in one sequence.
 */
#include "shell/headless/Harness.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefaults.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "shell/headless/NodeFinder.h"
#include "src/toolkit/layout/ZQLayerJsonPreload.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital {

namespace fs = std::filesystem;

namespace {

// The process id keeps parallel processes apart and the counter keeps successive runs in one
// process apart. A folder left by an earlier process with the same id is removed first, so a run
// starts without old files. An empty string means failure.
std::string makeRunFolder() {
    static std::atomic<int> counter{0};
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / ("hospital-run-" + std::to_string(::getpid()) + "-" +
                                                           std::to_string(counter.fetch_add(1)));
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "writable", ec);
    fs::create_directories(folder / "tmp", ec);
    if (ec) return std::string();
    return folder.string();
}

std::string pointText(eng::Point p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g %g", static_cast<double>(p.x), static_cast<double>(p.y));
    return buffer;
}

}  // namespace

Harness::Harness(HarnessOptions options) : m_options(std::move(options)) {}

// Also covers a boot that failed halfway, since shutdown depends on m_installed and not on
// m_booted.
Harness::~Harness() { shutdown(); }

namespace {
// The director, the clock and the caches are process-wide: one harness at a time.
std::atomic<bool> g_harnessInstalled{false};
}  // namespace

// The order matters: clock, seeds, paths and log must stand before the application launches,
// because launch code may already use them. After a failure m_bootError and m_error hold the
// cause, and what was installed so far stays until shutdown.
bool Harness::boot(std::unique_ptr<Application> app) {
    // The exchange tests and claims the process in one atomic step. It is not reached when this
    // harness is already installed, and when another one holds the claim, m_installed stays false,
    // so this harness's shutdown cannot undo the other's set-up.
    if (m_installed || g_harnessInstalled.exchange(true)) {
        m_bootError = BootError::Setup;
        m_error = m_installed ? "already booted" : "another harness is running";
        return false;
    }
    // Set before anything is replaced, so that shutdown cleans up after every later failure.
    m_installed = true;
    eng::Clock::setCurrent(&m_clock);
    eng::Random::seed(m_options.seed);
    ZQUtils::setRunSeed(m_options.seed);

    m_runFolder = makeRunFolder();
    if (m_runFolder.empty()) {
        m_bootError = BootError::Setup;
        m_error = "cannot make a run folder under the temporary directory";
        return false;
    }
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setWritablePath(m_runFolder + "/writable/");
    files.setTemporaryPath(m_runFolder + "/tmp/");
    // Default settings live in the run folder and vanish with it, so each run starts fresh. A path
    // given in the options is used instead, which lets settings carry over from run to run.
    eng::UserDefaults::instance().setFilePath(m_options.settingsPath.empty() ? m_runFolder + "/settings.plist"
                                                                             : m_options.settingsPath);

    if (!m_options.logPath.empty() && !m_log.openFile(m_options.logPath, &m_error)) {
        m_bootError = BootError::Setup;
        return false;
    }
    EventLog::setCurrent(&m_log);
    const bool echo = m_options.echoLog;
    // The sink captures this, so it must be taken out before the harness goes; shutdown does that
    // before it closes the log file.
    eng::setLogSink([this, echo](const std::string& tag, const std::string& line) {
        m_log.logLine(tag, line);
        if (echo) std::fprintf(stderr, "D/%s: %s\n", tag.c_str(), line.c_str());
    });

    if (!m_options.assetRoot.empty()) files.setAssetRoot(m_options.assetRoot);

    auto recorder = std::make_unique<eng::RecordingAudioBackend>(true);
    recorder->setCallback([this](const std::string& line) { m_log.sound(line); });
    recorder->setKeepLines(false);  // the event log is the record
    eng::AudioEngine::getInstance()->setBackend(std::move(recorder));

    // The bridge's answers come from the desktop stand-in; nothing is shown or opened.
    DesktopShell::Options shellOptions;
    shellOptions.noWindows = true;
    shellOptions.picturesFolder = m_runFolder + "/pictures";  // never the user's own pictures
    shellOptions.keepRequests = false;                          // the event log records them
    m_shell = std::make_unique<DesktopShell>(shellOptions);
    // The recorder goes through the static bridgeAction and captures nothing, so a request that
    // comes after the current log was detached is dropped and does not reach a dead harness. It is
    // set before install so that the first request is recorded too.
    m_shell->setRecorder([](const DesktopShell::Request& r) { EventLog::bridgeAction(r.action, r.text); });
    m_shell->install();

    // Needed only when boot makes the application itself through createApplication; a caller who
    // passes one in has prepared it already.
    if (!app) prepareApplicationLaunch();
    m_view = eng::EglGLView::create(m_options.width, m_options.height);
    if (!m_view) {
        m_bootError = BootError::NoView;
        m_error = "no headless GL view of " + std::to_string(m_options.width) + " x " +
                  std::to_string(m_options.height) + " (EGL with GLES2 on Mesa is needed)";
        return false;
    }
    // The harness holds its own reference for as long as m_view is used, and gives the view to
    // shutDownRun at the end.
    m_view->retain();
    m_view->setDrawingEnabled(!m_options.skipUnseenFrames);

    eng::Director* director = eng::Director::getInstance();
    director->setOpenGLView(m_view);
    // Set before launch and before the first frame, so events queued early are not missed.
    director->setInputPump([this] { deliverInput(); });

    m_app = app ? std::move(app) : createApplication();
    if (!m_app || !m_app->launch()) {
        m_bootError = BootError::Launch;
        m_error = "the application did not launch";
        return false;
    }
    // Must come before the step, which does nothing while m_booted is false. That step is frame 1
    // and gets the first scene logged.
    m_booted = true;
    step(1);
    return true;
}

// May be called any number of times; only the first call after a boot attempt does anything. The
// application, shell and view go first, while log, clock and paths still work, so that what they
// log or save on the way out still has somewhere to go.
void Harness::shutdown() {
    if (!m_installed) return;
    shutDownRun(m_app, m_shell.get(), m_view);
    m_view = nullptr;
    m_shell.reset();

    eng::setLogSink({});
    EventLog::setCurrent(nullptr);
    m_log.closeFile();
    eng::Clock::setCurrent(nullptr);
    ZQUtils::clearRunSeed();
    eng::UserDefaults::instance().setFilePath(std::string());
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setWritablePath(std::string());
    files.setTemporaryPath(std::string());
    if (!m_runFolder.empty()) {
        std::error_code ec;
        fs::remove_all(m_runFolder, ec);
    }
    // Events still waiting are dropped, not run: many of them would reach for an application that
    // no longer exists.
    m_input.clear();
    m_booted = false;
    m_installed = false;
    // Given up last, so another harness cannot boot while the shared services are still being
    // reset.
    g_harnessInstalled = false;
}

// --- time ------------------------------------------------------------------------------------

double Harness::frameInterval() const { return eng::Director::getInstance()->getAnimationInterval(); }

// The frame number is raised before the director runs, so entries logged during a frame carry that
// frame's number. The scene is polled after it, when a scene change made in the frame can be seen.
void Harness::step(int frames) {
    if (!m_booted) return;
    eng::Director* director = eng::Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        if (m_options.settleBackgroundWork) settleBackgroundWork();
        ++m_frames;
        m_log.setFrame(m_frames);
        director->stepFrame(frameInterval());
        pollScene();
    }
}

// Lets decoding and layout preloading finish before a frame, so that their results arrive at the
// same frame in every run however fast the machine is. The limit of two seconds is real time, not
// the run's clock; once it passes, the frame goes ahead with the work unfinished.
void Harness::settleBackgroundWork() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (eng::TextureCache::getInstance()->isDecoding() || !ZQLayerJsonPreload::isWorkerIdle()) {
        if (std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void Harness::wait(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    // Time is rounded to whole frames, at least one. With a frame of 1/60 s, 0.5 s gives 30
    // frames, while 0.005 s is 0.3 of a frame, rounds to 0 and is raised to 1.
    const double count = std::round(seconds / frameInterval());
    step(count < 1 ? 1 : static_cast<int>(count));
}

// The condition is checked once before any frame and then after each, so one that already holds
// costs no time. The result is false when it still fails after the last frame.
bool Harness::waitUntil(const std::function<bool()>& done, double seconds) {
    if (done()) return true;
    const double count = std::round(seconds / frameInterval());
    const int frames = count < 1 ? 1 : static_cast<int>(count);
    for (int i = 0; i < frames; ++i) {
        step(1);
        if (done()) return true;
    }
    return false;
}

void Harness::pollScene() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    auto* transition = dynamic_cast<eng::TransitionScene*>(running);
    // During a transition the incoming scene counts as shown, so it is logged when the transition
    // starts, together with the transition's class. When the transition ends the same scene is
    // running by itself, matches m_loggedScene and is not logged twice.
    eng::Scene* shown = transition ? transition->getInScene() : running;
    if (!shown || shown == m_loggedScene) return;
    m_loggedScene = shown;
    m_log.scene(m_app ? m_app->sceneName(shown) : sceneClassName(shown), transition ? className(transition) : "");
}

// --- input -----------------------------------------------------------------------------------

void Harness::queue(std::function<void()> event) { m_input.push_back(std::move(event)); }

void Harness::deliverInput() {
    // Events queued by an event wait for the next frame, as on a device.
    std::vector<std::function<void()>> events;
    // Swapping the queue out also keeps the loop valid: an event that queues another grows
    // m_input, not the vector being walked.
    events.swap(m_input);
    for (auto& event : events) event();
}

eng::Point Harness::toPixel(eng::Point design) const {
    return m_view ? m_view->convertDesignToPixel(design) : design;
}

// The pixel position is worked out now, when the event is queued, not when it is delivered.
// Nothing reaches the game until a later frame runs the queue, and nothing is logged here; the
// gestures that call this write their own entry.
void Harness::touchDown(int id, eng::Point point) {
    const eng::Point pixel = toPixel(point);
    queue([id, pixel] { eng::Director::getInstance()->getTouchDispatcher()->touchBegan(id, pixel.x, pixel.y); });
}

void Harness::touchMove(int id, eng::Point point) {
    const eng::Point pixel = toPixel(point);
    queue([id, pixel] { eng::Director::getInstance()->getTouchDispatcher()->touchMoved(id, pixel.x, pixel.y); });
}

void Harness::touchUp(int id, eng::Point point) {
    const eng::Point pixel = toPixel(point);
    queue([id, pixel] { eng::Director::getInstance()->getTouchDispatcher()->touchEnded(id, pixel.x, pixel.y); });
}

void Harness::touches(const std::string& phase, const std::vector<std::pair<int, eng::Point>>& touches) {
    // An unknown phase returns before anything is logged or queued.
    eng::TouchPhase kind;
    if (phase == "down") kind = eng::TouchPhase::Began;
    else if (phase == "move") kind = eng::TouchPhase::Moved;
    else if (phase == "up") kind = eng::TouchPhase::Ended;
    else return;
    std::vector<eng::RawTouch> raw;
    std::string text = phase;
    for (const auto& [id, point] : touches) {
        const eng::Point pixel = toPixel(point);
        raw.push_back({id, pixel.x, pixel.y});
        text += " " + std::to_string(id) + " " + pointText(point);
    }
    m_log.input(text);
    // All fingers go to the dispatcher in a single call, so the game can see them as one event.
    // The log line lists id and point in turn: two fingers give "down 0 100 200 1 300 400". No
    // frame is stepped; the caller does that.
    queue([kind, raw] { eng::Director::getInstance()->getTouchDispatcher()->handleTouches(kind, raw); });
}

void Harness::queueKey(bool back) {
    // Logged when queued, so the entry carries the number of the frame before the one that
    // dispatches the key.
    m_log.input(back ? "key back" : "key menu");
    queue([back] {
        eng::KeyDispatcher* keys = eng::Director::getInstance()->getKeyDispatcher();
        if (back) keys->dispatchBack();
        else keys->dispatchMenu();
    });
}

namespace {
std::string inputText(const char* verb, const std::string& what, eng::Point point) {
    return std::string(verb) + " " + (what.empty() ? pointText(point) : what + " at " + pointText(point));
}
}  // namespace

// Down and up are delivered in separate frames, so the game runs a frame with the finger down. The
// finger has id 0, as in drag, turn and press.
void Harness::tap(eng::Point point, const std::string& what) {
    m_log.input(inputText("tap", what, point));
    touchDown(0, point);
    step(1);
    touchUp(0, point);
    step(1);
}

void Harness::drag(eng::Point from, eng::Point to, double seconds, const std::string& what) {
    m_log.input(what.empty() ? "drag " + pointText(from) + " " + pointText(to)
                             : "drag " + what + " from " + pointText(from) + " to " + pointText(to));
    const double count = std::round(seconds / frameInterval());
    const int moves = count < 1 ? 1 : static_cast<int>(count);
    touchDown(0, from);
    step(1);
    for (int i = 1; i <= moves; ++i) {
        // Counting from 1 to moves makes the last move land on the end point. From x 100 to 200 in
        // 4 moves the finger goes to 125, 150, 175 and 200; the touch down and the lift take one
        // further frame each.
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        touchMove(0, from + (to - from) * t);
        step(1);
    }
    touchUp(0, to);
    step(1);
}

// Moves the finger along a circle round the pivot, with the radius and starting angle taken from
// the first point. Positive degrees turn clockwise.
void Harness::turn(eng::Point pivot, eng::Point from, float degrees, double seconds, const std::string& what) {
    char text[160];
    std::snprintf(text, sizeof text, "turn %s%sfrom %s by %g round %s", what.c_str(), what.empty() ? "" : " ",
                  pointText(from).c_str(), static_cast<double>(degrees), pointText(pivot).c_str());
    m_log.input(text);
    const double count = std::round(seconds / frameInterval());
    const int moves = count < 1 ? 1 : static_cast<int>(count);
    const eng::Point arm = from - pivot;
    const double radius = std::hypot(arm.x, arm.y);
    const double start = std::atan2(arm.y, arm.x);
    constexpr double kPi = 3.14159265358979323846;
    touchDown(0, from);
    step(1);
    eng::Point at = from;
    for (int i = 1; i <= moves; ++i) {
        // y is up: clockwise is a falling angle.
        const double angle = start - static_cast<double>(degrees) * kPi / 180.0 * i / moves;
        at = pivot + eng::Point(static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)));
        touchMove(0, at);
        step(1);
    }
    // Lifts where the last move ended, so the release adds no movement of its own.
    touchUp(0, at);
    step(1);
}

void Harness::press(eng::Point point, double seconds, const std::string& what) {
    m_log.input(inputText("press", what, point));
    const double count = std::round(seconds / frameInterval());
    touchDown(0, point);
    // The finger rests for the whole time without any move events, which is what sets a press
    // apart from a slow drag.
    step(count < 1 ? 1 : static_cast<int>(count));
    touchUp(0, point);
    step(1);
}

// The held finger stays down across calls, so a script can wait or take a picture in between. Only
// one can be held: a second call returns false and neither logs nor queues anything.
bool Harness::fingerDown(eng::Point point, const std::string& what) {
    if (m_fingerDown) return false;
    m_log.input(inputText("down", what, point));
    m_fingerDown = true;
    m_fingerAt = point;
    touchDown(kHeldFingerId, point);
    step(1);
    return true;
}

bool Harness::fingerMove(eng::Point to, double seconds, const std::string& what) {
    if (!m_fingerDown) return false;
    m_log.input(inputText("move", what, to));
    const eng::Point from = m_fingerAt;
    const double count = std::round(seconds / frameInterval());
    const int moves = count < 1 ? 1 : static_cast<int>(count);
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        // The position is kept up to date on every frame, because the next move starts from it and
        // the lift happens there.
        m_fingerAt = from + (to - from) * t;
        touchMove(kHeldFingerId, m_fingerAt);
        step(1);
    }
    // Sets the exact target, since the interpolated float may differ from it in the last digits.
    m_fingerAt = to;
    return true;
}

bool Harness::fingerUp() {
    if (!m_fingerDown) return false;
    m_log.input("up at " + pointText(m_fingerAt));
    m_fingerDown = false;
    touchUp(kHeldFingerId, m_fingerAt);
    step(1);
    return true;
}

eng::Rect Harness::windowRect() const {
    const eng::Director* director = eng::Director::getInstance();
    return eng::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

// Finds the point a tap on the named node should hit, or the reason why a tap would be pointless.
// Visibility is checked before position, so a node that is both hidden and off the window is
// reported as hidden. Both output pointers may be null.
bool Harness::touchPointOf(const std::string& name, eng::Point* point, std::string* why) const {
    std::string notFound;
    eng::Node* node = findNode(name, &notFound);
    auto failWith = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (!node) return failWith(notFound);
    const eng::Node* hidden = nullptr;
    // The node may be visible itself and still be hidden by an ancestor; isShown names the one to
    // blame, and the message gives its class and, if it has one, its tag.
    if (!NodeFinder::isShown(node, &hidden)) {
        if (hidden == node) return failWith("found it hidden");
        return failWith("found it under a hidden " + className(hidden) +
                        (hidden->getTag() != eng::Node::kInvalidTag ? " #" + std::to_string(hidden->getTag()) : ""));
    }
    // The application's touch area is preferred to the drawn box because the two can differ for
    // toolkit nodes, and a tap has to hit the place that claims touches.
    const eng::Rect area = m_app ? m_app->touchArea(node) : worldBox(node);
    const eng::Point centre(area.getMidX(), area.getMidY());
    if (!isInWindow(centre)) return failWith("its centre (" + pointText(centre) + ") is off the window");
    if (point) *point = centre;
    return true;
}

bool Harness::tapNode(const std::string& name, std::string* why) {
    eng::Point point;
    if (!touchPointOf(name, &point, why)) return false;
    tap(point, name);
    return true;
}

void Harness::pinch(eng::Point centre, float startDistance, float endDistance, double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "pinch %s %g %g", pointText(centre).c_str(), static_cast<double>(startDistance),
                  static_cast<double>(endDistance));
    m_log.input(text);
    const double count = std::round(seconds / frameInterval());
    const int moves = count < 1 ? 1 : static_cast<int>(count);
    // Places the fingers on a level line, half the distance to either side: round x 500 with
    // distance 100 they are at 450 and 550. Both are queued before the step, so they arrive in the
    // same frame.
    auto fingers = [&](float distance, auto&& each) {
        each(0, centre - eng::Point(distance / 2, 0));
        each(1, centre + eng::Point(distance / 2, 0));
    };
    fingers(startDistance, [this](int id, eng::Point p) { touchDown(id, p); });
    step(1);
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        fingers(startDistance + (endDistance - startDistance) * t, [this](int id, eng::Point p) { touchMove(id, p); });
        step(1);
    }
    fingers(endDistance, [this](int id, eng::Point p) { touchUp(id, p); });
    step(1);
}

void Harness::keyBack() {
    queueKey(true);
    step(1);
}

void Harness::keyMenu() {
    queueKey(false);
    step(1);
}

// --- lifecycle -------------------------------------------------------------------------------

void Harness::background() {
    // A repeated call is ignored, so the application sees background and foreground strictly in
    // turn. It is called at once, outside any frame, unlike in queueBackground.
    if (!m_booted || m_inBackground) return;
    m_inBackground = true;
    m_log.lifecycle("background");
    m_app->enterBackground();
}

void Harness::foreground(double absenceSeconds) {
    if (!m_booted || !m_inBackground) return;
    // The clock moves on before the application is told, so that it finds the full absence when it
    // compares times on its return.
    if (absenceSeconds > 0) m_clock.advance(absenceSeconds);
    m_inBackground = false;
    char text[64];
    std::snprintf(text, sizeof text, "foreground after %gs", absenceSeconds);
    m_log.lifecycle(text);
    m_app->enterForeground();
}

void Harness::queueBackground() {
    if (!m_booted || m_inBackground) return;
    // The flag changes now and not when the event runs, so queueForeground may follow at once and
    // both are delivered in order in the same frame.
    m_inBackground = true;
    queue([this] {
        m_log.lifecycle("background");
        m_app->enterBackground();
    });
}

void Harness::queueForeground(double absenceSeconds) {
    if (!m_booted || !m_inBackground) return;
    m_inBackground = false;
    queue([this, absenceSeconds] {
        if (absenceSeconds > 0) m_clock.advance(absenceSeconds);
        char text[64];
        std::snprintf(text, sizeof text, "foreground after %gs", absenceSeconds);
        m_log.lifecycle(text);
        m_app->enterForeground();
    });
}

// --- looking ---------------------------------------------------------------------------------

eng::Scene* Harness::runningScene() const {
    // Uses the same rule as pollScene, so during a transition node look-ups already search the
    // incoming scene, the one the log has named.
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<eng::TransitionScene*>(running)) return transition->getInScene();
    return running;
}

std::string Harness::sceneName() const {
    eng::Scene* scene = runningScene();
    if (!scene) return std::string();
    return m_app ? m_app->sceneName(scene) : sceneClassName(scene);
}

eng::Node* Harness::findNode(const std::string& name, std::string* why) const {
    return NodeFinder(m_app.get()).find(runningScene(), name, why);
}

// The centre of the content box, which may differ from the point a tap would use. A null node
// gives a default point.
eng::Point Harness::centreOf(const eng::Node* node) const {
    if (!node) return eng::Point();
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Point(size.width / 2, size.height / 2));
}

eng::Image* Harness::capture() {
    // Null before the view exists and after shutdown. The context must be current before any
    // drawing or reading of pixels.
    if (!m_view) return nullptr;
    m_view->makeCurrent();
    if (m_options.skipUnseenFrames) {
        // Nothing was drawn for the last frame: draw the current state once, without advancing time.
        m_view->setDrawingEnabled(true);
        // Drawing is switched off again right after, so a capture leaves the run as it was and
        // later frames stay cheap.
        eng::Director::getInstance()->drawScene();
        m_view->setDrawingEnabled(false);
    }
    return m_view->readPixels();
}

bool Harness::screenshot(const std::string& path, std::string* error) {
    eng::Image* image = capture();
    if (!image) {
        if (error) *error = "nothing to capture";
        return false;
    }
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent and needs no folder. The error code is not looked at, because
    // a folder that could not be made shows up as the failed save below.
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!image->saveToFile(path)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace hospital
