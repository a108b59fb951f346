/*
 * Runs the frame loop and owns the scene stack. Scene changes are merely recorded in m_next;
 * mainLoop carries them out through setNextScene after the scheduler's update and before drawing,
 * so a scene can replace itself from its own update. The stack, m_next and m_running each hold
 * their own reference to a scene. Time comes from the current Clock, which stepFrame can replace
 * with a virtual one for steps of a given length.
 */
#include "engine/base/GameThread.h"
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/action/ActionManager.h"
#include "engine/action/Scheduler.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace eng {

Director* Director::getInstance() {
    // Never destroyed: nodes that outlive main still unschedule themselves through it.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : m_scheduler(new Scheduler()),
      m_actionManager(new ActionManager()),
      m_touchDispatcher(std::make_unique<TouchDispatcher>()),
      m_keyDispatcher(std::make_unique<KeyDispatcher>()) {
    // Actions advance as an ordinary scheduled update, so whatever clears the scheduler also stops
    // them until this is registered again, as end() does.
    m_scheduler->scheduleUpdate(Selector(m_actionManager, &ActionManager::update), m_actionManager,
                                Scheduler::kPrioritySystem, false);
}

Director::~Director() {
    end();
    m_scheduler->unscheduleAll();
    m_actionManager->release();
    m_scheduler->release();
}

// --- scenes ----------------------------------------------------------------------------------

Scene* Director::getRunningScene() const { return m_running; }
Scene* Director::getNextScene() const { return m_next; }

// A transition still waiting in m_next counts too, so the answer is true from the request on,
// before the switch takes place.
bool Director::isInTransition() const {
    return dynamic_cast<TransitionScene*>(m_running) != nullptr ||
           dynamic_cast<TransitionScene*>(m_next) != nullptr;
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director", "runWithScene: %s", "null scene");
        return;
    }
    if (m_running || m_next || !m_stack.empty()) {
        log("Director", "runWithScene: %s", "a scene is already running; use replaceScene");
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director", "replaceScene: %s", "null scene");
        return;
    }
    if (m_stack.empty()) {
        pushScene(scene);
        return;
    }
    // Retained before the old top is released, so replacing a scene with itself cannot destroy it.
    // The second retain below is for m_next.
    scene->retain();
    m_stack.back()->release();
    m_stack.back() = scene;
    scene->retain();
    // A scene requested earlier in the same frame and not yet entered is dropped; the last request
    // wins.
    if (m_next) m_next->release();
    m_next = scene;
    m_cleanupOutgoing = true;
    m_nextAlreadyEntered = false;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        log("Director", "pushScene: %s", "null scene");
        return;
    }
    scene->retain();
    m_stack.push_back(scene);
    scene->retain();
    if (m_next) m_next->release();
    m_next = scene;
    // The covered scene gets onExit but no cleanup(), since popScene may bring it back.
    m_cleanupOutgoing = false;
    m_nextAlreadyEntered = false;
}

void Director::popScene() {
    if (m_stack.size() <= 1) {
        log("Director", "popScene: %s", "only one scene; nothing to pop");
        return;
    }
    // This drops the stack's reference only. With A and B stacked and B running, m_running keeps B
    // alive until setNextScene has sent it onExit and cleanup().
    m_stack.back()->release();
    m_stack.pop_back();
    Scene* below = m_stack.back();
    below->retain();
    if (m_next) m_next->release();
    m_next = below;
    m_cleanupOutgoing = true;
    // The scene below was entered before and left with onExit only; it enters again.
    m_nextAlreadyEntered = false;
}

void Director::finishTransition(TransitionScene* transition, Scene* incoming) {
    // A transition that is no longer the running scene is ignored, so a late finish cannot
    // override a newer scene.
    if (m_running != transition || !incoming) return;
    // The incoming scene takes over the transition's place in the stack, so later pushes and pops
    // work with the real scene.
    for (Scene*& s : m_stack) {
        if (s == transition) {
            incoming->retain();
            s->release();
            s = incoming;
        }
    }
    incoming->retain();
    if (m_next) m_next->release();
    m_next = incoming;
    m_cleanupOutgoing = true;
    // The incoming scene was already entered during the transition, so setNextScene must not call
    // onEnter a second time.
    m_nextAlreadyEntered = true;
}

// The caller must have checked that m_next is set. The outgoing scene leaves completely before the
// incoming one enters, except under a transition, which is handed the old scene instead. m_next
// and its flag are cleared before any hook runs, so a hook can request another scene, which is
// then taken up on the next frame.
void Director::setNextScene() {
    Scene* incoming = m_next;
    m_next = nullptr;  // our reference moves to m_running below
    const bool alreadyEntered = m_nextAlreadyEntered;
    m_nextAlreadyEntered = false;
    auto* incomingTransition = dynamic_cast<TransitionScene*>(incoming);

    Scene* outgoing = m_running;
    m_running = nullptr;
    if (outgoing) {
        if (incomingTransition) {
            // The transition keeps the outgoing scene running until it ends.
            incomingTransition->setOutScene(outgoing, m_cleanupOutgoing);
        } else {
            if (outgoing->isRunning()) outgoing->onExit();
            if (m_cleanupOutgoing) outgoing->cleanup();
        }
        // Released before the incoming scene's transition-finished hook.
        outgoing->release();
    }
    m_running = incoming;
    // Touches stay off while a transition runs and come back when an ordinary scene takes over.
    m_touchDispatcher->setDispatchEvents(incomingTransition == nullptr);
    if (!alreadyEntered) {
        incoming->onEnter();
    }
    incoming->onEnterTransitionDidFinish();
}

// Brings the director back to its starting state so it can run again. References are dropped in
// the order pending scene, running scene, then the stack from the top down. The pool is drained
// last, so objects autoreleased during the teardown go too.
void Director::end() {
    if (m_next) {
        m_next->release();
        m_next = nullptr;
    }
    if (m_running) {
        Scene* running = m_running;
        m_running = nullptr;
        if (running->isRunning()) running->onExit();
        running->cleanup();
        running->release();
    }
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        (*it)->cleanup();
        (*it)->release();
    }
    m_stack.clear();
    m_scheduler->unscheduleAll();
    m_actionManager->removeAllActions();
    // unscheduleAll() has just removed the action manager's own update as well; without this, no
    // action would advance in the next run.
    m_scheduler->scheduleUpdate(Selector(m_actionManager, &ActionManager::update), m_actionManager,
                                Scheduler::kPrioritySystem, false);
    m_touchDispatcher->removeAllDelegates();
    m_touchDispatcher->setDispatchEvents(true);
    setOpenGLView(nullptr);
    m_inputPump = nullptr;
    m_beforeDraw = nullptr;
    m_afterDraw = nullptr;
    m_hasLastTime = false;
    m_nextDeltaZero = false;
    m_maxDelta = 0.25;
    m_animationInterval = 1.0 / 60.0;
    m_paused = false;
    m_animating = true;
    m_totalFrames = 0;
    m_deltaTime = 0;
    Renderer::getInstance()->resetCounters();
    MatrixStack::modelView().reset();
    AutoreleasePool::instance().drain();
}

// --- time and the loop -----------------------------------------------------------------------

double Director::calculateDeltaTime() {
    const double now = Clock::current().now();
    double dt = 0;
    // The first frame and the first after a resume get 0. Otherwise the gap is kept within 0 and
    // m_maxDelta: with the default 0.25, a 2 s stall is delivered as 0.25 s and a clock running
    // backwards as 0.
    if (m_hasLastTime && !m_nextDeltaZero) dt = std::clamp(now - m_lastTime, 0.0, m_maxDelta);
    m_nextDeltaZero = false;
    m_lastTime = now;
    m_hasLastTime = true;
    return dt;
}

// Queued tasks and input come first, so the update sees their effects in the same frame. Both
// still run while animation is stopped, and the pool is drained either way. Pausing skips the
// scheduler only; scene changes and drawing go on.
void Director::mainLoop() {
    GameThreadQueue::instance().runPending();
    if (m_inputPump) m_inputPump();
    if (m_animating) {
        const double dt = calculateDeltaTime();
        m_deltaTime = static_cast<float>(dt);
        if (!m_paused) m_scheduler->update(m_deltaTime);
        if (m_next) setNextScene();
        drawScene();
        ++m_totalFrames;
    }
    AutoreleasePool::instance().drain();
}

void Director::stepFrame(double dt) {
    auto* clock = dynamic_cast<VirtualClock*>(&Clock::current());
    if (!clock) {
        // The virtual clock starts at the present time so that time does not jump, and it stays
        // the current clock after this call.
        m_virtualClock.set(Clock::current().now());
        Clock::setCurrent(&m_virtualClock);
        clock = &m_virtualClock;
    }
    // Without a previous time the first step would be delivered as 0; setting it before the
    // advance makes a first step of 0.016 arrive as 0.016. Steps above m_maxDelta are still
    // capped.
    if (!m_hasLastTime && m_animating) {
        m_lastTime = clock->now();
        m_hasLastTime = true;
    }
    clock->advance(dt);
    mainLoop();
}

void Director::pause() { m_paused = true; }

void Director::resume() {
    // Resuming when not paused must not zero the next delta, or running animations would lose a
    // frame's time.
    if (!m_paused) return;
    m_paused = false;
    m_nextDeltaZero = true;  // the first dt after resume is 0
}

void Director::stopAnimation() { m_animating = false; }

void Director::startAnimation() {
    if (m_animating) return;
    m_animating = true;
    m_nextDeltaZero = true;  // the time spent stopped is not delivered
}

void Director::setAnimationInterval(double seconds) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(seconds > 0)) {
        log("Director", "setAnimationInterval: %s", "refused interval");
        return;
    }
    m_animationInterval = seconds;
}

// --- view ------------------------------------------------------------------------------------

void Director::setOpenGLView(GLView* view) {
    if (view == m_view) return;
    // The new view is retained before the old one is released. The converter below captures the
    // bare pointer, so it is replaced or cleared whenever the view changes.
    if (view) view->retain();
    if (m_view) m_view->release();
    m_view = view;
    if (view) {
        markGameThread();
        SceneRenderer::install();
        m_touchDispatcher->setViewConverter(
            [view](Point pixel) { return view->convertPixelToDesign(pixel); });
    } else {
        m_touchDispatcher->setViewConverter(nullptr);
    }
}

Size Director::getWinSize() const { return getVisibleSize(); }

// Without a view a fixed 1024 x 768 is reported, so layout code can run before a window exists.
Size Director::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : Size(1024, 768); }

Point Director::getVisibleOrigin() const { return m_view ? m_view->getVisibleOrigin() : Point(0, 0); }

// --- drawing ---------------------------------------------------------------------------------

// The renderer counts what it sends to GL; the director reports the frame's share.
uint32_t Director::getDrawCalls() const { return Renderer::getInstance()->getDrawCalls(); }

uint32_t Director::getVertices() const { return Renderer::getInstance()->getVertices(); }

// The counters are reset even when nothing can be drawn, so a skipped frame does not report the
// previous one's numbers. Both hooks run between beginFrame and endFrame, so what they draw
// belongs to the same frame, below and above the scene.
void Director::drawScene() {
    Renderer::getInstance()->resetCounters();
    if (!m_view || !m_view->isOpenGLReady()) return;
    m_view->beginFrame();
    MatrixStack::modelView().reset();
    if (m_beforeDraw) m_beforeDraw();
    if (m_running) m_running->visit();
    if (m_afterDraw) m_afterDraw();
    m_view->endFrame();
    m_view->swapBuffers();
}

}  // namespace eng
