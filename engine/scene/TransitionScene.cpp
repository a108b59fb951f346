/*
 * Keeps two retained scenes and a clock, and shows one or the other by how much of the duration
 * has passed. onEnter starts the clock and brings the incoming scene on stage; update adds up the
 * time and, once the duration is reached, hands over to the director. onExit lets the outgoing
 * scene go, and takes the incoming one off too when no hand-over came first.
 */
#include "engine/scene/TransitionScene.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace eng {

TransitionScene* TransitionScene::create(float duration, Scene* incoming) {
    auto* t = new TransitionScene();
    if (!t->initWithDuration(duration, incoming)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

TransitionScene::~TransitionScene() {
    if (m_inScene) m_inScene->release();
    if (m_outScene) m_outScene->release();
}

bool TransitionScene::init() {
    log("TransitionScene", "init: %s", "a transition needs a duration and a scene");
    return false;
}

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
    if (!incoming) {
        log("TransitionScene", "initWithDuration: %s", "null incoming scene");
        return false;
    }
    if (dynamic_cast<TransitionScene*>(incoming)) {
        log("TransitionScene", "initWithDuration: %s", "a transition cannot bring in a transition");
        return false;
    }
    // Calls the base version directly, because this class's own init() refuses.
    if (!Scene::init()) return false;
    m_duration = duration > 0 ? duration : 0;
    incoming->retain();
    m_inScene = incoming;
    return true;
}

float TransitionScene::getProgress() const {
    if (m_duration <= 0) return 1.f;
    return static_cast<float>(std::clamp(m_elapsed / static_cast<double>(m_duration), 0.0, 1.0));
}

void TransitionScene::setOutScene(Scene* outgoing, bool cleanupAtEnd) {
    if (outgoing == m_outScene) return;
    // Retaining the new scene before releasing the old keeps it alive if the old one held the last
    // reference to it.
    if (outgoing) outgoing->retain();
    if (m_outScene) m_outScene->release();
    m_outScene = outgoing;
    m_cleanupOut = cleanupAtEnd;
}

void TransitionScene::releaseOutScene() {
    Scene* out = m_outScene;
    if (!out) return;
    // Cleared first, so a nested call made from onExit or cleanup finds nothing left to release
    // twice.
    m_outScene = nullptr;
    if (out->isRunning()) out->onExit();
    if (m_cleanupOut) out->cleanup();
    out->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    m_elapsed = 0;
    m_finished = false;
    if (!m_inEntered) {
        m_inEntered = true;
        m_inScene->onEnter();
    }
    scheduleUpdate();
}

void TransitionScene::onEnterTransitionDidFinish() {
    // The transition's own hook; the incoming scene gets its hook when the transition ends.
    Scene::onEnterTransitionDidFinish();
}

void TransitionScene::update(float dt) {
    if (m_finished) return;
    m_elapsed += static_cast<double>(dt);
    // The small allowance ends the transition on time when many added frame steps fall just short
    // of the duration.
    if (m_elapsed + 1e-6 < static_cast<double>(m_duration)) return;
    m_finished = true;
    unscheduleUpdate();
    // Must be set before the call below, since onExit reads it to decide whether the incoming
    // scene leaves too.
    m_handedOver = true;
    Director::getInstance()->finishTransition(this, m_inScene);
}

void TransitionScene::onExit() {
    Scene::onExit();
    // The outgoing scene leaves with the transition; the incoming one too unless it was handed over.
    releaseOutScene();
    if (m_inEntered && !m_handedOver && m_inScene->isRunning()) {
        m_inScene->onExit();
        m_inScene->cleanup();
    }
    m_inEntered = false;
}

bool TransitionScene::showsInScene() const { return getProgress() >= 0.5f; }

void TransitionScene::visit() {
    if (!m_visible) return;
    Scene* shown = showsInScene() ? m_inScene : m_outScene;
    if (shown) shown->visit();
    Scene::visit();
    drawOverlay();
}

}  // namespace eng
