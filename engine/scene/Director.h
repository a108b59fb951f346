#pragma once
// The one director: the running scene and its stack, the frame loop, time, the view.
//
// mainLoop() runs one frame, in this order:
//   1. GameThreadQueue::instance().runPending() (work handed over from other threads);
//   2. input: the input pump set by the shell (it feeds the touch and key dispatchers);
//   3. unless paused, the scheduler update: actions, then per-frame updates, then interval timers;
//   4. a pending scene change;
//   5. drawScene(): the view's beginFrame, the before-draw hook (clear, projection), the running
//      scene's visit, the after-draw hook (overlays, statistics), endFrame and swapBuffers;
//   6. the autorelease pool drain.
// While the animation is stopped only steps 1, 2 and 6 run and no frame is counted.
//
// dt is the difference of Clock::current().now() between frames, clamped to getMaxDeltaTime(); the
// first frame, and the first after resume() or startAnimation(), get dt = 0. stepFrame(dt) advances
// a virtual clock (the one installed as current, or the director's own, installed on first use) and
// runs one frame: headless runs and tests drive time with it.
//
// Scene changes are deferred to step 4 of the next frame. The outgoing scene gets onExit (and
// cleanup, except when it stays on the stack under a pushed scene) and is released before the
// incoming scene's onEnterTransitionDidFinish. During a transition touches are not dispatched.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class ActionManager;
class GLView;
class KeyDispatcher;
class Scene;
class Scheduler;
class TouchDispatcher;
class TransitionScene;

class Director {
public:
    static Director* getInstance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- scenes ------------------------------------------------------------------------------
    // The first scene (refused when one is already running or pending: use replaceScene).
    void runWithScene(Scene* scene);
    // Replaces the top of the stack; a TransitionScene plays between the two scenes.
    void replaceScene(Scene* scene);
    // Shows scene over the running one, which stays on the stack without clean-up.
    void pushScene(Scene* scene);
    // Back to the scene below; a no-op (with a log line) when only one scene is on the stack.
    void popScene();
    // The entered scene (the transition while one plays), or null.
    Scene* getRunningScene() const;
    // The scene that takes over at the next frame, or null.
    Scene* getNextScene() const;
    size_t getSceneCount() const { return m_stack.size(); }
    bool isInTransition() const;
    // Takes every scene down (onExit, cleanup, release), unschedules everything and forgets the
    // view and hooks: the director is as new (tests and quitting use it).
    void end();

    // --- time and the loop -------------------------------------------------------------------
    void mainLoop();
    void stepFrame(double dt);
    // Stops the scheduler (timers and actions); drawing and scene changes go on.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // No updates and no frames until startAnimation.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_animating; }
    // Seconds per frame the shell should aim for (1/60 by default).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    void setMaxDeltaTime(double seconds) { m_maxDelta = seconds; }
    double getMaxDeltaTime() const { return m_maxDelta; }
    // dt of the last frame, and frames run so far.
    float getDeltaTime() const { return m_deltaTime; }
    uint64_t getTotalFrames() const { return m_totalFrames; }

    // --- view --------------------------------------------------------------------------------
    // Retains the view; the touch dispatcher converts pixels through it.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return m_view; }
    // The visible size in design points (1024 × 768 when there is no view); the same as the
    // visible size under the fixed-height policy.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;

    // --- services ----------------------------------------------------------------------------
    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher.get(); }
    KeyDispatcher* getKeyDispatcher() const { return m_keyDispatcher.get(); }

    // Step 2 of the frame: the shell delivers queued touches, keys and lifecycle events here.
    void setInputPump(std::function<void()> pump) { m_inputPump = std::move(pump); }

    // --- drawing -----------------------------------------------------------------------------
    // Hooks of the renderer around the scene's visit (clear and projection before, batches,
    // overlays and statistics after). Both run only when the view has GL.
    void setBeforeDrawHook(std::function<void()> hook) { m_beforeDraw = std::move(hook); }
    void setAfterDrawHook(std::function<void()> hook) { m_afterDraw = std::move(hook); }
    // Step 5; the frame's draw-call and vertex counters are reset first.
    void drawScene();
    // Counters the renderer increments; they hold the last frame's numbers between frames.
    uint32_t getDrawCalls() const;
    uint32_t getVertices() const;

private:
    friend class TransitionScene;
    Director();
    ~Director();

    double calculateDeltaTime();
    void setNextScene();
    // A transition that has finished hands its incoming scene over (already entered).
    void finishTransition(TransitionScene* transition, Scene* incoming);

    std::vector<Scene*> m_stack;  // retained
    Scene* m_running = nullptr;   // retained
    Scene* m_next = nullptr;      // retained
    bool m_cleanupOutgoing = false;
    bool m_nextAlreadyEntered = false;

    Scheduler* m_scheduler = nullptr;          // retained, never replaced
    ActionManager* m_actionManager = nullptr;  // retained, never replaced
    std::unique_ptr<TouchDispatcher> m_touchDispatcher;
    std::unique_ptr<KeyDispatcher> m_keyDispatcher;
    GLView* m_view = nullptr;  // retained

    std::function<void()> m_inputPump;
    std::function<void()> m_beforeDraw;
    std::function<void()> m_afterDraw;

    VirtualClock m_virtualClock;
    double m_lastTime = 0;
    bool m_hasLastTime = false;
    bool m_nextDeltaZero = false;
    double m_maxDelta = 0.25;
    double m_animationInterval = 1.0 / 60.0;
    float m_deltaTime = 0;
    uint64_t m_totalFrames = 0;
    bool m_paused = false;
    bool m_animating = true;
};

}  // namespace eng
