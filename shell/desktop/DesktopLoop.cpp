#include "shell/desktop/DesktopLoop.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/SdlGLView.h"
#include "engine/render/StatsOverlay.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "shell/headless/Application.h"
#include "shell/headless/EventLog.h"
#include "shell/headless/GameShellApplication.h"
#include "src/toolkit/layout/ZQLayerJsonPreload.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital {

namespace {
constexpr const char* kTag = "hospital";
constexpr const char* kTitle = "Hospital";

int64_t wallMilliseconds() {
    using namespace std::chrono;
    return static_cast<int64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}
}  // namespace

DesktopLoop::DesktopLoop(ShellOptions options, std::string assetRoot)
    : m_options(std::move(options)), m_assetRoot(std::move(assetRoot)) {}

DesktopLoop::~DesktopLoop() { stop(); }

bool DesktopLoop::start() {
    // Touch screens must not also move the mouse, and the mouse must not pose as a finger: both are
    // mapped here.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "hospital: cannot start video: %s\n", SDL_GetError());
        return false;
    }
    m_sdlStarted = true;
    eng::Clock::setCurrent(nullptr);  // the real clock
    if (!m_options.recordPath.empty()) {
        std::string error;
        if (!m_recorder.open(m_options.recordPath, m_options.seed, m_options.width, m_options.height, &error)) {
            std::fprintf(stderr, "hospital: %s\n", error.c_str());
            return false;
        }
        // A frame is one frame interval of game time, as in the replay; the recording's own seed
        // (1 unless given) makes the same draws there.
        eng::Clock::setCurrent(&m_recordClock);
    }

    if (!m_options.logPath.empty()) {
        m_eventLog = std::make_unique<EventLog>();
        std::string error;
        if (!m_eventLog->openFile(m_options.logPath, &error)) {
            std::fprintf(stderr, "hospital: %s\n", error.c_str());
            return false;
        }
        EventLog::setCurrent(m_eventLog.get());
        EventLog* log = m_eventLog.get();
        eng::setLogSink([log](const std::string& tag, const std::string& line) {
            log->logLine(tag, line);
            std::fprintf(stderr, "D/%s: %s\n", tag.c_str(), line.c_str());
        });
    }
    eng::FileUtils::instance().setAssetRoot(m_assetRoot);
    if (m_options.mute) {
        // Plays nothing; the calls still reach the log.
        // A recording checks the files as the headless runner does, so their sound lines agree.
        auto recorder = std::make_unique<eng::RecordingAudioBackend>(recording());
        if (EventLog* log = m_eventLog.get()) recorder->setCallback([log](const std::string& line) { log->sound(line); });
        recorder->setKeepLines(false);  // nobody reads them back; an evening's play would keep them all
        eng::AudioEngine::getInstance()->setBackend(std::move(recorder));
    }

    // The bridge's answers: links in the browser, message boxes from SDL, the rest in the log.
    DesktopShell::Options shellOptions;
    shellOptions.keepRequests = false;  // nobody reads them back; an evening's play would keep them all
    m_shell = std::make_unique<DesktopShell>(shellOptions);
    m_shell->setRecorder([](const DesktopShell::Request& r) { EventLog::bridgeAction(r.action, r.text); });
    m_shell->install();

    if (!m_options.demo) prepareApplicationLaunch();
    m_view = eng::SdlGLView::create(kTitle, m_options.width, m_options.height);
    if (!m_view) {
        std::fprintf(stderr, "hospital: cannot open a %d x %d window with OpenGL ES 2\n", m_options.width,
                     m_options.height);
        return false;
    }
    m_view->retain();
    eng::StatsOverlay::setTextSink([view = m_view](const std::string& text) {
        view->setTitle(std::string(kTitle) + "  " + text);
    });

    eng::Director* director = eng::Director::getInstance();
    director->setOpenGLView(m_view);
    director->setInputPump([this] { pumpEvents(); });
    if (m_options.seedGiven || recording()) {
        // The same seed plays the same game: the draws depend on the seed and the scenes, not the time.
        eng::Random::seed(m_options.seed);
        ZQUtils::setRunSeed(m_options.seed);
    }
    m_app = m_options.demo ? createDemoApplication() : createApplication();
    auto* game = dynamic_cast<GameShellApplication*>(m_app.get());
    if (game && !recording()) {
        // The absence that brings an interstitial counts the time the machine slept: the wall clock.
        // A recording measures it on the game clock, which the foreground moves on by the wall's absence.
        game->game().setAbsenceClock(wallMilliseconds);
    }
    if (!m_app || !m_app->launch()) {
        std::fprintf(stderr, "hospital: the application did not launch\n");
        return false;
    }
    const eng::Size frame = m_view->getFrameSize();
    eng::log(kTag, "window %d x %d pixels", static_cast<int>(frame.width), static_cast<int>(frame.height));
    return true;
}

void DesktopLoop::stop() {
    if (!m_sdlStarted) return;
    m_sdlStarted = false;
    m_recorder.finish(m_frame);
    eng::StatsOverlay::setTextSink({});
    eng::StatsOverlay::setEnabled(false);
    shutDownRun(m_app, m_shell.get(), m_view);
    m_view = nullptr;
    m_shell.reset();
    if (m_eventLog) {
        eng::setLogSink({});
        EventLog::setCurrent(nullptr);
        m_eventLog.reset();
    }
    SDL_Quit();
}

int DesktopLoop::run() {
    if (!start()) {
        stop();
        return 1;
    }
    using SteadyClock = std::chrono::steady_clock;
    eng::Director* director = eng::Director::getInstance();
    m_running = true;
    auto next = SteadyClock::now();
    while (m_running) {
        ++m_frame;
        if (recording()) {
            // Frames are counted as the headless runner counts them, background ones included.
            if (m_eventLog) m_eventLog->setFrame(m_frame);
            settleBackgroundWork();
            director->stepFrame(director->getAnimationInterval());
        } else {
            if (m_eventLog) m_eventLog->setFrame(director->getTotalFrames() + 1);
            director->mainLoop();
        }
        pollScene();
        openWhenLobbyShows();
        if (!m_firstFrameLogged && director->getTotalFrames() > 0) {
            m_firstFrameLogged = true;
            eng::log(kTag, "first frame drawn: %u draw calls", director->getDrawCalls());
        }
        // Swapping waits for the display when vsync works; the sleep keeps 60 a second where it does
        // not (virtual displays) and idles the loop in the background.
        const auto interval = std::chrono::duration<double>(m_inBackground ? 0.1 : director->getAnimationInterval());
        next += std::chrono::duration_cast<SteadyClock::duration>(interval);
        const auto now = SteadyClock::now();
        if (next > now) std::this_thread::sleep_for(next - now);
        else next = now;  // late: do not try to catch up
    }
    eng::log(kTag, "quit");
    stop();
    return 0;
}

void DesktopLoop::settleBackgroundWork() {
    // As the headless runner does before each frame: pictures and layouts loading on other threads
    // arrive in the same frame as in the replay.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (eng::TextureCache::getInstance()->isDecoding() || !ZQLayerJsonPreload::isWorkerIdle()) {
        if (std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void DesktopLoop::pollScene() {
    if (!m_eventLog) return;
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    auto* transition = dynamic_cast<eng::TransitionScene*>(running);
    eng::Scene* shown = transition ? transition->getInScene() : running;
    if (!shown || shown == m_loggedScene) return;
    m_loggedScene = shown;
    m_eventLog->scene(m_app->sceneName(shown), transition ? className(transition) : "");
}

void DesktopLoop::openWhenLobbyShows() {
    if (m_opened || m_options.open.empty() || !m_app) return;
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running || dynamic_cast<eng::TransitionScene*>(running) || m_app->sceneName(running) != "Welcome") return;
    m_opened = true;
    m_app->open(m_options.open);
}

// --- events ----------------------------------------------------------------------------------

void DesktopLoop::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    // Window managers (and their absence) differ in which size events a full-screen switch sends;
    // the drawable's size itself is the truth, and reading it is cheap.
    m_view->refreshFrameSize();
}

void DesktopLoop::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            m_running = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            handleMouse(event);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            handleFinger(event);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event);
            break;
        case SDL_WINDOWEVENT:
            handleWindow(event);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            goBackground("application");
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            goForeground("application");
            break;
        default:
            break;
    }
}

eng::Point DesktopLoop::toPixels(float x, float y) const {
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(m_view->getWindow(), &windowW, &windowH);
    const eng::Size frame = m_view->getFrameSize();
    const float sx = windowW > 0 ? frame.width / static_cast<float>(windowW) : 1.0f;
    const float sy = windowH > 0 ? frame.height / static_cast<float>(windowH) : 1.0f;
    return eng::Point(x * sx, y * sy);
}

eng::Point DesktopLoop::mirrored(eng::Point pixel) const {
    const eng::Size frame = m_view->getFrameSize();
    return eng::Point(frame.width - pixel.x, frame.height - pixel.y);
}

void DesktopLoop::handleMouse(const SDL_Event& event) {
    eng::TouchDispatcher* touches = eng::Director::getInstance()->getTouchDispatcher();
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID || m_mouseId < 0) return;
        const eng::Point p = toPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        std::vector<eng::RawTouch> moved{{m_mouseId, p.x, p.y}};
        if (m_mirrorId >= 0) {
            const eng::Point m = mirrored(p);
            moved.push_back({m_mirrorId, m.x, m.y});
        }
        record("move", moved);
        touches->handleTouches(eng::TouchPhase::Moved, moved);
        return;
    }
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
    const eng::Point p = toPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (m_mouseId >= 0) return;
        m_mouseId = m_ids.acquire();
        std::vector<eng::RawTouch> began{{m_mouseId, p.x, p.y}};
        if (m_ctrlDown) {
            m_mirrorId = m_ids.acquire();
            const eng::Point m = mirrored(p);
            began.push_back({m_mirrorId, m.x, m.y});
        }
        record("down", began);
        touches->handleTouches(eng::TouchPhase::Began, began);
        return;
    }
    if (m_mouseId < 0) return;
    std::vector<eng::RawTouch> ended{{m_mouseId, p.x, p.y}};
    m_ids.release(m_mouseId);
    m_mouseId = -1;
    if (m_mirrorId >= 0) {
        const eng::Point m = mirrored(p);
        ended.push_back({m_mirrorId, m.x, m.y});
        m_ids.release(m_mirrorId);
        m_mirrorId = -1;
    }
    record("up", ended);
    touches->handleTouches(eng::TouchPhase::Ended, ended);
}

void DesktopLoop::record(const char* phase, const std::vector<eng::RawTouch>& touches) {
    if (!recording()) return;
    std::vector<std::pair<int, eng::Point>> design;
    for (const eng::RawTouch& t : touches) design.emplace_back(t.id, m_view->convertPixelToDesign(eng::Point(t.x, t.y)));
    m_recorder.touches(m_frame, phase, design);
}

void DesktopLoop::handleFinger(const SDL_Event& event) {
    eng::TouchDispatcher* touches = eng::Director::getInstance()->getTouchDispatcher();
    const auto key = std::make_pair(static_cast<int64_t>(event.tfinger.touchId),
                                    static_cast<int64_t>(event.tfinger.fingerId));
    const eng::Size frame = m_view->getFrameSize();
    // Finger positions are fractions of the window.
    const float x = event.tfinger.x * frame.width, y = event.tfinger.y * frame.height;
    auto it = m_fingers.find(key);
    if (event.type == SDL_FINGERDOWN) {
        if (it != m_fingers.end()) return;
        const int id = m_ids.acquire();
        m_fingers.emplace(key, id);
        record("down", {{id, x, y}});
        touches->touchBegan(id, x, y);
        return;
    }
    if (it == m_fingers.end()) return;
    const int id = it->second;
    if (event.type == SDL_FINGERMOTION) {
        record("move", {{id, x, y}});
        touches->touchMoved(id, x, y);
        return;
    }
    m_fingers.erase(it);
    m_ids.release(id);
    record("up", {{id, x, y}});
    touches->touchEnded(id, x, y);
}

void DesktopLoop::handleKey(const SDL_Event& event) {
    // Ctrl is followed through the events in the order they come: SDL's modifier state already holds
    // a release that is still queued behind the mouse press it should modify.
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
        m_ctrlDown = event.type == SDL_KEYDOWN;
        return;
    }
    if (event.type != SDL_KEYDOWN || event.key.repeat) return;
    eng::KeyDispatcher* keys = eng::Director::getInstance()->getKeyDispatcher();
    switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            m_recorder.key(m_frame, "back");
            keys->dispatchBack();
            break;
        case SDLK_F1:
        case SDLK_MENU:
        case SDLK_APPLICATION:
            m_recorder.key(m_frame, "menu");
            keys->dispatchMenu();
            break;
        case SDLK_F3:
            eng::StatsOverlay::toggle();
            if (!eng::StatsOverlay::isEnabled()) m_view->setTitle(kTitle);
            break;
        case SDLK_F11: {
            SDL_Window* window = m_view->getWindow();
            const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            if (!full) SDL_GetWindowSize(window, &m_windowedWidth, &m_windowedHeight);
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            // Without a window manager the window is not given its old size back by itself.
            if (full) SDL_SetWindowSize(window, m_windowedWidth, m_windowedHeight);
            break;
        }
        default:
            break;
    }
}

void DesktopLoop::handleWindow(const SDL_Event& event) {
    if (m_view->handleWindowEvent(event)) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            goBackground("minimised");
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            goBackground("focus lost");
            break;
        case SDL_WINDOWEVENT_RESTORED:
            m_minimized = false;
            goForeground("restored");
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!m_minimized) goForeground("focus gained");
            break;
        case SDL_WINDOWEVENT_CLOSE:
            m_running = false;
            break;
        default:
            break;
    }
}

void DesktopLoop::goBackground(const char* why) {
    if (m_inBackground) return;
    m_inBackground = true;
    eng::log(kTag, "background (%s)", why);
    if (m_eventLog) m_eventLog->lifecycle(std::string("background: ") + why);
    m_recorder.background(m_frame);
    m_backgroundFrame = m_frame;
    m_backgroundWallMs = wallMilliseconds();
    // Touches that are down stay down: a cancel made up here would reach the toolkit as a click.
    m_app->enterBackground();
}

void DesktopLoop::goForeground(const char* why) {
    if (!m_inBackground) return;
    m_inBackground = false;
    eng::log(kTag, "foreground (%s)", why);
    if (m_eventLog) m_eventLog->lifecycle(std::string("foreground: ") + why);
    if (recording()) {
        // The frames in the background moved the game clock a little; the rest of the absence on
        // the wall clock is added now, and written so the replay adds the same.
        const double away = static_cast<double>(wallMilliseconds() - m_backgroundWallMs) / 1000.0;
        const double stepped = static_cast<double>(m_frame - m_backgroundFrame) *
                               eng::Director::getInstance()->getAnimationInterval();
        m_recordClock.advance(m_recorder.foreground(m_frame, away - stepped));
    }
    m_app->enterForeground();
}

}  // namespace hospital
