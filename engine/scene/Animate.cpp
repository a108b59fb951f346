/*
 * Turns elapsed time into a sprite frame. initWithAnimation works out when each frame starts
 * within one loop; while the action runs, update() picks a time in seconds and showFrameAt maps it
 * to an index, touching the sprite when that index changes. startWithTarget must come first, since
 * it sets the sprite and clears the state of an earlier run.
 */
#include "engine/scene/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace eng {

Animate* Animate::create(Animation* animation) {
    return createAutoreleased<Animate>(animation);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation || animation->getFrames().empty()) {
        log("Animate", "an animate needs an animation with frames");
        return false;
    }
    // The timing is captured here while showFrameAt reads the frames live, so a later change of
    // delay or loops does not reach this action.
    m_animation = animation;
    m_loopDuration = animation->getDuration();
    m_totalDuration = m_loopDuration * animation->getLoops();
    m_frameStarts.clear();
    double units = 0;
    for (const Animation::Frame& frame : animation->getFrames()) {
        m_frameStarts.push_back(units * static_cast<double>(animation->getDelayPerUnit()));
        units += static_cast<double>(frame.delayUnits);
    }
    return initWithDuration(static_cast<float>(m_totalDuration));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_sprite = dynamic_cast<Sprite*>(target);
    if (!m_sprite && target) log("Animate", "the target of an animate is not a sprite");
    m_originalFrame.reset();
    if (m_sprite && m_animation->getRestoreOriginalFrame()) {
        m_originalFrame = m_sprite->displayFrame();
    }
    m_shownFrame = -1;
    m_completed = false;
    showFrameAt(0);
}

void Animate::stop() {
    // Must run before m_sprite is cleared. m_completed is set by update() at t >= 1, so an early
    // stop skips the restore.
    if (m_completed && m_sprite && m_originalFrame) m_sprite->setDisplayFrame(m_originalFrame.get());
    m_originalFrame.reset();
    m_sprite = nullptr;
    ActionInterval::stop();
}

void Animate::step(float dt) {
    m_inStep = true;
    ActionInterval::step(dt);
    m_inStep = false;
}

void Animate::update(float t) {
    // Inside a sequence or spawn the container drives update(t) directly; the elapsed time is then
    // not ours to read.
    const double seconds = m_inStep ? m_elapsed : static_cast<double>(t) * m_totalDuration;
    if (t >= 1.0f) m_completed = true;
    showFrameAt(m_completed ? m_totalDuration : seconds);
}

void Animate::showFrameAt(double seconds) {
    if (!m_sprite) return;
    const auto& frames = m_animation->getFrames();
    int index = static_cast<int>(frames.size()) - 1;
    if (seconds < m_totalDuration && m_loopDuration > 0) {
        const double local = std::fmod(std::max(seconds, 0.0), m_loopDuration);
        // A frame start that float delays put a hair after the nominal time still counts as reached.
        const auto next = std::upper_bound(m_frameStarts.begin(), m_frameStarts.end(), local + 1e-6);
        index = static_cast<int>(next - m_frameStarts.begin()) - 1;
        index = std::clamp(index, 0, static_cast<int>(frames.size()) - 1);
    }
    if (index == m_shownFrame) return;
    m_shownFrame = index;
    m_sprite->setDisplayFrame(frames[static_cast<size_t>(index)].spriteFrame.get());
}

Animate* Animate::copy() const {
    Animate* other = create(m_animation.get());
    if (other) copyBaseInto(*other);
    return other;
}

Animate* Animate::reverse() const {
    return create(m_animation->reversed());
}

}  // namespace eng
