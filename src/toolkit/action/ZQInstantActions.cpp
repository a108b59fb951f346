/*
 * One-step actions for use in sequences, which change visibility, z-order, enabled state or user
 * tag or stop a sound, plus a delay of random length. The instant ones store their arguments in
 * init; update sets m_done and then applies the change, ignoring the time it is given. Show and
 * hide act on the node passed at creation, while the z-order, enabled and user-tag actions use the
 * target they run on. copy builds a new action from the stored arguments, so it takes over no
 * progress.
 */
#include "src/toolkit/action/ZQInstantActions.h"

#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {
constexpr const char* kTag = "ZQUtils";

template <class A>
A* withBase(const eng::Action& from, A* copy) {
    // create receives the arguments but not the tag, so without this a copy could not be found by
    // its original's tag.
    if (copy) copy->setTag(from.getTag());
    return copy;
}

// A null target passes without a log line; a node of another kind is logged under who, and the
// caller skips its change.
ZQBase* toolkitTarget(eng::Node* target, const char* who) {
    ZQBase* base = ZQBase::convertToZQBase(target);
    if (!base && target) eng::log(kTag, "%s: %s", who, "the target is not a toolkit node");
    return base;
}
}  // namespace

// ----- show / hide ----------------------------------------------------------------------------------

ZQActionShow* ZQActionShow::create(eng::Node* node) { return eng::createAutoreleased<ZQActionShow>(node); }
bool ZQActionShow::init(eng::Node* node) {
    m_node = node;
    return true;
}
ZQActionShow* ZQActionShow::copy() const { return withBase(*this, create(m_node.get())); }
void ZQActionShow::update(float) {
    m_done = true;
    if (m_node) m_node->setVisible(true);
}

ZQActionHide* ZQActionHide::create(eng::Node* node) { return eng::createAutoreleased<ZQActionHide>(node); }
bool ZQActionHide::init(eng::Node* node) {
    m_node = node;
    return true;
}
ZQActionHide* ZQActionHide::copy() const { return withBase(*this, create(m_node.get())); }
void ZQActionHide::update(float) {
    m_done = true;
    if (m_node) m_node->setVisible(false);
}

// ----- z-order, enabled, user tag --------------------------------------------------------------------

ZQActionSetZOrder* ZQActionSetZOrder::create(int z) { return eng::createAutoreleased<ZQActionSetZOrder>(z); }
bool ZQActionSetZOrder::init(int z) {
    m_z = z;
    return true;
}
ZQActionSetZOrder* ZQActionSetZOrder::copy() const { return withBase(*this, create(m_z)); }
void ZQActionSetZOrder::update(float) {
    m_done = true;
    if (m_target) m_target->setZOrder(m_z);
}

ZQActionSetEnabled* ZQActionSetEnabled::create(bool enabled, bool recursive) {
    return eng::createAutoreleased<ZQActionSetEnabled>(enabled, recursive);
}
bool ZQActionSetEnabled::init(bool enabled, bool recursive) {
    m_enabled = enabled;
    m_recursive = recursive;
    return true;
}
ZQActionSetEnabled* ZQActionSetEnabled::copy() const { return withBase(*this, create(m_enabled, m_recursive)); }
void ZQActionSetEnabled::update(float) {
    m_done = true;
    if (ZQBase* base = toolkitTarget(m_target, "ZQActionSetEnabled")) base->setEnabled(m_enabled, m_recursive);
}

ZQActionSetUserTag* ZQActionSetUserTag::create(float tag) { return eng::createAutoreleased<ZQActionSetUserTag>(tag); }
bool ZQActionSetUserTag::init(float tag) {
    m_tag = tag;
    return true;
}
// m_tag is the value meant for the target; the action's own tag travels separately through
// withBase.
ZQActionSetUserTag* ZQActionSetUserTag::copy() const { return withBase(*this, create(m_tag)); }
void ZQActionSetUserTag::update(float) {
    m_done = true;
    if (ZQBase* base = toolkitTarget(m_target, "ZQActionSetUserTag")) base->setUserTag(m_tag);
}

// ----- sound -----------------------------------------------------------------------------------------

ZQActionStopEffect* ZQActionStopEffect::create(uint32_t soundId) {
    return eng::createAutoreleased<ZQActionStopEffect>(soundId);
}
// The id is fixed when the action is built, so the sound must already have its id by then.
bool ZQActionStopEffect::init(uint32_t soundId) {
    m_soundId = soundId;
    return true;
}
ZQActionStopEffect* ZQActionStopEffect::copy() const { return withBase(*this, create(m_soundId)); }
void ZQActionStopEffect::update(float) {
    m_done = true;
    ZQUtils::stopEffect(m_soundId);
}

// ----- random delay ----------------------------------------------------------------------------------

float ZQActionDelayTimeRandom::draw(float min, float max) {
    // The range in 0.1 ms steps; an inverted, empty or not-a-number range draws nothing, and one too
    // long for an int is capped rather than overflowing.
    const double steps = std::trunc((static_cast<double>(max) - static_cast<double>(min)) * 10000.0);
    // For 0.5 to 1.5 s, steps is 10000; the number drawn is divided by 10000 again and added to
    // 0.5. With a NaN bound steps > 0 is false and the range stays 0.
    int range = 0;
    if (steps > 0) range = steps >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(steps);
    const double base = std::isfinite(min) ? static_cast<double>(min) : 0.0;
    const double seconds = base + static_cast<double>(ZQUtils::randomInt(range)) / 10000.0;
    // A negative minimum can bring the sum below 0; the delay then has length 0.
    return seconds > 0 ? static_cast<float>(seconds) : 0.0f;
}

ZQActionDelayTimeRandom* ZQActionDelayTimeRandom::create(float min, float max) {
    return eng::createAutoreleased<ZQActionDelayTimeRandom>(min, max);
}
bool ZQActionDelayTimeRandom::init(float min, float max) {
    m_min = min;
    m_max = max;
    // A first length, so the action has a duration before it is started; startWithTarget replaces
    // it.
    return initWithDuration(draw(min, max));
}
ZQActionDelayTimeRandom* ZQActionDelayTimeRandom::copy() const { return withBase(*this, create(m_min, m_max)); }
ZQActionDelayTimeRandom* ZQActionDelayTimeRandom::reverse() const { return create(m_min, m_max); }
void ZQActionDelayTimeRandom::startWithTarget(eng::Node* target) {
    // Drawn anew at each start, so a delay that is started repeatedly can wait a different time on
    // each run. The new length is set before the base class starts.
    setDuration(draw(m_min, m_max));
    eng::DelayTime::startWithTarget(target);
}
