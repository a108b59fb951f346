/*
 * Turns the touch callbacks of a node into clicks, double clicks, drags, two-finger scaling and
 * turning, and selection, and reports them to slots called on m_target. touchBegan claims one
 * finger, in the node's own fields and in the shared globalMovingTouchId; touchMoved and
 * touchEnded then work from the start values it stored, and touchEnded gives the claim back. The
 * touches… handlers add a second finger and measure it against m_lastLocation, which touchMoved
 * keeps current. A slot may take the node out of the scene or under another parent midway, so the
 * single-finger handlers open a ZQTouchHandlerScope and call afterTouchCallback and
 * finishTouchHandler. The rest keeps the looks, saved states, action shortcuts and delegate
 * registration of the same node.
 */
#include "src/toolkit/base/ZQBase.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/action/ZQActionRemove.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

constexpr const char* kLogTag = "ZQUtils";
constexpr const char* kFramePicture = "base/frameleft.png";

// Null when there is no director; the callers then leave the registration as it is.
eng::TouchDispatcher* touchDispatcher() {
    eng::Director* director = eng::Director::getInstance();
    return director ? director->getTouchDispatcher() : nullptr;
}

float clampKeepingSign(float value, float low, float high) {
    const float magnitude = std::fabs(value);
    const float clamped = magnitude < low ? low : (magnitude > high ? high : magnitude);
    return value < 0 ? -clamped : clamped;
}

// The direction from the claimed finger to the second one, in degrees 0 ≤ a < 360, counter-clockwise
// from +x. The two axis directions the quadrant rule leaves at 0° and 90° (pointing to −x and to −y)
// get their full-circle angles, so a finger crossing those lines does not flip the node.
double fingerAngle(double dx, double dy) {
    // The angle within the quadrant, 0 to 90; 57.29578 turns radians into degrees. With dx = 0 the
    // quotient is infinite and the result 90, but dx = dy = 0 gives no number, so the caller must
    // rule that out. Example: (−1, −1) gives 45 here and 225 after the quadrant rule.
    const double angle = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.29578;
    if (dy == 0 && dx < 0) return 180.0;
    if (dx == 0 && dy < 0) return 270.0;
    if (dy > 0 && dx < 0) return 180.0 - angle;
    if (dy < 0 && dx < 0) return angle + 180.0;
    if (dy < 0 && dx > 0) return 360.0 - angle;
    return angle;
}

}  // namespace

// Counts the touch handlers under way on a node, so that leaving the scene inside one of its own
// callbacks can be told from leaving at any other time.
class ZQTouchHandlerScope {
public:
    // Only the outermost handler clears the rebase mark. touchCancelled runs touchEnded inside its
    // own scope, and the inner one must not lose what the outer one noted.
    explicit ZQTouchHandlerScope(ZQBase& base) : m_base(base) {
        if (m_base.m_touchHandlerDepth++ == 0) m_base.m_rebasedInHandler = false;
    }
    // Runs after the return value has been worked out, so finishTouchHandler still sees a depth of
    // 1 in the outermost handler.
    ~ZQTouchHandlerScope() { --m_base.m_touchHandlerDepth; }

private:
    ZQBase& m_base;
};

ZQBase::ZQBase() = default;

// Both statics outlive the node. A stale toggleSelectedObj would be called at the next single
// selection, and a stale finger id would keep nodes with exclusiveTouch from claiming another
// finger.
ZQBase::~ZQBase() {
    if (toggleSelectedObj == this) toggleSelectedObj = nullptr;
    if (m_touching && m_movingTouchId != -1 && globalMovingTouchId == m_movingTouchId) globalMovingTouchId = -1;
}

// ===== Slots ==========================================================================================

bool ZQBase::callSlot(const EventSlot& slot, const char* name, eng::Node* node, void* data) {
    if (!slot.isSet() || !m_target) return false;
    if (!slot.call(m_target, node, data)) {
        eng::log(kLogTag, "%s: %s", name, "the callback target is not of the member's class, skipped");
        return false;
    }
    return true;
}

// The node acts as if allowed unless a slot really says no: an unset slot, a missing target and a
// target of the wrong class all answer true.
bool ZQBase::callCheckSlot(const CheckSlot& slot, const char* name, eng::Node* node, void* data) {
    if (!slot.isSet() || !m_target) return true;
    const std::optional<bool> answer = slot.call(m_target, node, data);
    if (!answer) {
        eng::log(kLogTag, "%s: %s", name, "the callback target is not of the member's class, skipped");
        return true;
    }
    return *answer;
}

void ZQBase::doEventTouchAble(eng::Node* node, void* data) { callSlot(m_onTouchAble, "doEventTouchAble", node, data); }
void ZQBase::doEventClick(eng::Node* node, void* data) { callSlot(m_onClick, "doEventClick", node, data); }
void ZQBase::doEventDblClick(eng::Node* node, void* data) { callSlot(m_onDblClick, "doEventDblClick", node, data); }
bool ZQBase::doEventBeforeMoving(eng::Node* node, void* data) {
    return callCheckSlot(m_onBeforeMoving, "doEventBeforeMoving", node, data);
}
bool ZQBase::doEventWillMoveTo(eng::Node* node, void* data) {
    return callCheckSlot(m_onWillMoveTo, "doEventWillMoveTo", node, data);
}
void ZQBase::doEventMoving(eng::Node* node, void* data) { callSlot(m_onMoving, "doEventMoving", node, data); }
void ZQBase::doEventMoveEnded(eng::Node* node, void* data) { callSlot(m_onMoveEnded, "doEventMoveEnded", node, data); }
// This slot takes the node alone, without data, so it cannot go through callSlot and repeats its
// checks.
void ZQBase::doEventSelected(eng::Node* node) {
    if (!m_onSelected.isSet() || !m_target) return;
    if (!m_onSelected.call(m_target, node)) {
        eng::log(kLogTag, "%s: %s", "doEventSelected", "the callback target is not of the member's class, skipped");
    }
}
void ZQBase::doEventTouchEnded(eng::Node* node, void* data) { callSlot(m_onTouchEnded, "doEventTouchEnded", node, data); }
void ZQBase::doEventTouchCancelled(eng::Node* node, void* data) {
    callSlot(m_onTouchCancelled, "doEventTouchCancelled", node, data);
}

// ===== Entering and leaving ===========================================================================

void ZQBase::doOnEnter() {}

void ZQBase::doOnExit() {
    if (!autoRegisterTouchDelegate) return;
    // Inside its own touch callback a node keeps its claim: it may come back before the callback
    // returns (the tool hand-over); finishTouchHandler lets go otherwise.
    if (m_touchHandlerDepth > 0 && m_touching) {
        // afterTouchCallback clears this mark when the node is running again; if it is still set
        // at the end of the outermost handler, finishTouchHandler drops the touch.
        m_exitedInTouchHandler = true;
        return;
    }
    resetVariable();
}

// The shared id is cleared only while it is this node's finger, since a node without
// exclusiveTouch may have written its own id there in the meantime.
void ZQBase::resetVariable() {
    if (m_movingTouchId != -1 && globalMovingTouchId == m_movingTouchId) globalMovingTouchId = -1;
    m_movingTouchId = -1;
    m_touching = false;
    m_multiTouching = false;
    m_multiTouched = false;
    m_pinchDistance = 0;
    m_pinchAngle = 0;
}

// Restarts the drag from the present node position and finger position, both in the new parent's
// space, as the old start values mean nothing there. The world-space start stays, so click
// tolerance and world offsets still count from the original press.
void ZQBase::rebaseTouch(eng::Touch* touch) {
    eng::Node* node = nodeInstance();
    m_startNodePosition = node->getPosition();
    if (eng::Node* parent = node->getParent()) {
        m_startPosition = m_lastPosition = parent->convertToNodeSpace(touch->getLocation());
    }
    m_rebasedInHandler = true;
}

// Has to follow each callback that can move the node elsewhere, before the stored positions are
// used again. It acts only if the node left and came back during the callback; a node still
// outside keeps its mark.
void ZQBase::afterTouchCallback(eng::Touch* touch) {
    if (m_exitedInTouchHandler && nodeInstance()->isRunning()) {
        m_exitedInTouchHandler = false;
        if (m_touching) rebaseTouch(touch);
    }
}

// Tells whether the node keeps the touch. A nested call changes nothing and answers true; the
// outermost one resets a node that left and did not return, and then answers false.
bool ZQBase::finishTouchHandler(eng::Touch* touch) {
    if (m_touchHandlerDepth != 1) return true;
    afterTouchCallback(touch);
    if (!m_exitedInTouchHandler) return true;
    m_exitedInTouchHandler = false;
    resetVariable();
    return false;
}

// ===== Claiming =======================================================================================

bool ZQBase::isVisibleForTouch() {
    for (const eng::Node* n = nodeInstance(); n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// Without a parent there is no space to convert to, so the last known position is given and the
// step comes out as zero.
eng::Point ZQBase::touchInParentSpace(eng::Touch* touch) {
    const eng::Node* parent = nodeInstance()->getParent();
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : m_lastPosition;
}

bool ZQBase::containsTouchLocation(eng::Touch* touch) {
    eng::Node* node = nodeInstance();
    if (m_customizeTouchRectEnabled) {
        // A rectangle in node space follows the node as it moves, turns or scales; otherwise it is
        // compared with the touch location itself and stays put when the node moves.
        const eng::Point point =
            m_customizeTouchRectInNodeSpace ? node->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        return m_customizeTouchRect.containsPoint(point);
    }
    return getContentRectNotTransform().containsPoint(node->convertToNodeSpace(touch->getLocation()));
}

// Asked at press and again at release, so that the effect put on by touchBegan is taken off under
// the same condition. A selected suffix counts even with clickEffect and moveEffect off, because
// setEffect then swaps the texture.
bool ZQBase::pressEffectWanted() const {
    const bool suffix = hasSelectedSpriteSuffix();
    return (clickAble && (clickEffect || suffix)) || (moveAble && (moveEffect || suffix));
}

bool ZQBase::touchBegan(eng::Touch* touch, eng::Event*) {
    if (!touch) return false;
    if (!clickAble && !moveAble) return false;
    if (!enabled) return false;
    if (!invisibleTouchAble && !isVisibleForTouch()) return false;
    // Another finger is refused while one is claimed anywhere, but the same finger passes, so two
    // nodes can both follow it.
    if (globalMovingTouchId != -1 && globalMovingTouchId != touch->getId() && exclusiveTouch) return false;
    if (m_touching || m_multiTouched) return false;
    if (!containsTouchLocation(touch)) return false;

    ZQTouchHandlerScope scope(*this);
    eng::Node* node = nodeInstance();
    // m_movingTouchId goes back to −1 at release, while m_touchId keeps its value; the two-finger
    // handlers use it to tell the claimed finger from the other.
    m_movingTouchId = m_touchId = globalMovingTouchId = touch->getId();
    m_touching = true;
    m_startNodePosition = node->getPosition();
    if (node->getParent()) m_lastPosition = touchInParentSpace(touch);
    m_startPosition = m_lastPosition;
    // Three points in world space: the start stays fixed, the last one follows each step, and the
    // turn point moves when the finger changes direction.
    m_startLocation = m_lastLocation = m_turnLocation = touch->getLocation();
    m_maxOffset = eng::Point();
    m_startTime = ZQUtils::millisecond();
    m_pinchDistance = m_pinchAngle = 0;
    // The stored directions are still those of the previous touch, so the first step must not be
    // compared with them and taken for a turn.
    m_directionFresh = true;

    if (pressEffectWanted()) setEffect(true);
    m_maybeClick = true;
    doEventTouchAble(node, touch);
    // False when the callback took the node out of the scene for good, so the finger is not
    // claimed after all.
    return finishTouchHandler(touch);
}

// The caller owns the result. Moves and cancellations use it as well as releases. Building one
// also widens m_maxOffset, axis by axis: a finger that went 30 to the right and came back to 5
// gives worldOffsetX 5 and maxOffsetX 30.
ZQTouchEvent* ZQBase::newTouchEndedEvent(eng::Touch* touch) {
    auto* event = new ZQTouchEvent();
    const eng::Point w = touch->getLocation();
    const eng::Point p = touchInParentSpace(touch);
    m_maxOffset.x = std::max(m_maxOffset.x, std::fabs(w.x - m_startLocation.x));
    m_maxOffset.y = std::max(m_maxOffset.y, std::fabs(w.y - m_startLocation.y));
    event->x = p.x;
    event->y = p.y;
    event->offsetFromStartX = p.x - m_startPosition.x;
    event->offsetFromStartY = p.y - m_startPosition.y;
    event->worldOffsetX = w.x - m_startLocation.x;
    event->worldOffsetY = w.y - m_startLocation.y;
    event->maxOffsetX = m_maxOffset.x;
    event->maxOffsetY = m_maxOffset.y;
    event->stepX = w.x - m_lastLocation.x;
    event->stepY = w.y - m_lastLocation.y;
    event->sinceTurnX = w.x - m_turnLocation.x;
    event->sinceTurnY = w.y - m_turnLocation.y;
    event->duration = ZQUtils::millisecond() - m_startTime;
    event->touch = touch;
    return event;
}

// ===== Moving =========================================================================================

void ZQBase::touchMoved(eng::Touch* touch, eng::Event*) {
    if (!touch) return;
    ZQTouchHandlerScope scope(*this);
    eng::Node* node = nodeInstance();
    eng::Point p = touchInParentSpace(touch);
    const eng::Point w = touch->getLocation();

    // While the second finger is down the node is not dragged, but the last positions below are
    // still updated, because touchesMoved measures from m_lastLocation.
    if (!m_multiTouching) {
        // Decided anew at each step, so a finger that strays and returns within the tolerance
        // counts as a click again. Once a second finger has joined, it stays false until release.
        m_maybeClick = !m_multiTouched && std::fabs(w.x - m_startLocation.x) < kClickTolerance &&
                       std::fabs(w.y - m_startLocation.y) < kClickTolerance;
        // A false answer skips the whole step, the change of the press effect included; only the
        // last positions move on.
        const bool goOn = doEventBeforeMoving(node, touch);
        afterTouchCallback(touch);
        if (goOn) {
            bool vetoed = false;
            if (moveAble) {
                std::unique_ptr<ZQTouchEvent> event(newTouchEndedEvent(touch));
                const eng::Point d = w - m_lastLocation;
                // 1 stands for the positive direction and 0 for the negative. A step within the
                // threshold keeps the earlier direction, so small trembling is not taken for a
                // turn.
                const int directionX = d.x > kDirectionThreshold ? 1 : (d.x < -kDirectionThreshold ? 0 : m_lastDirectionX);
                const int directionY = d.y > kDirectionThreshold ? 1 : (d.y < -kDirectionThreshold ? 0 : m_lastDirectionY);
                if (!m_directionFresh && (directionX != m_lastDirectionX || directionY != m_lastDirectionY)) {
                    // The turn lies where the finger was before this step. The event above is
                    // already built and still measures from the earlier turn; the new point counts
                    // from the next event on.
                    m_turnLocation = m_lastLocation;
                }
                m_lastDirectionX = directionX;
                m_lastDirectionY = directionY;
                m_directionFresh = false;

                if (!moveAbleX && !moveAbleY) {
                    event->x = p.x;
                    event->y = p.y;
                    doEventMoving(node, event.get());
                    afterTouchCallback(touch);
                } else {
                    // Relative movement adds the last step to the present position; otherwise the
                    // whole travel is added to the start position. They differ at a limit: node at
                    // 100, limit 105, finger from 40 to 55 and back to 42. Both stop at 105, but
                    // on the way back the relative node goes to 92 and the other to 102.
                    const eng::Point base = relativeMove ? node->getPosition() : m_startNodePosition;
                    const eng::Point from = relativeMove ? m_lastPosition : m_startPosition;
                    eng::Point target = base;
                    if (moveAbleX) target.x = base.x + (p.x - from.x);
                    if (moveAbleY) target.y = base.y + (p.y - from.y);
                    const eng::Rect& r = m_customizeMoveAbleRect;
                    // A rectangle of zero width and height means no limit. If just one of them is
                    // zero, the node is held to a single value on that axis. std::clamp requires
                    // that the minimum is not above the maximum.
                    if (r.size.width != 0 || r.size.height != 0) {
                        target.x = std::clamp(target.x, r.getMinX(), r.getMaxX());
                        target.y = std::clamp(target.y, r.getMinY(), r.getMaxY());
                    }
                    event->x = target.x;
                    event->y = target.y;
                    const bool rebasedBefore = m_rebasedInHandler;
                    // The slot may write another x and y into the event, and those are what
                    // setPosition gets. The step is dropped if the slot answers false or switches
                    // moveAble off.
                    const bool accepted = doEventWillMoveTo(node, event.get());
                    afterTouchCallback(touch);
                    // A step computed in the parent the node has just left is not applied.
                    if (accepted && moveAble && m_rebasedInHandler == rebasedBefore) {
                        node->setPosition(eng::Point(event->x, event->y));
                        doEventMoving(node, event.get());
                        afterTouchCallback(touch);
                    } else {
                        vetoed = true;
                    }
                }
            }
            // A node that can only be clicked loses its pressed look once the finger has strayed
            // too far, as a release there would do nothing. It falls back to the selected look if
            // it is selected.
            if (!vetoed && clickAble && !moveAble && !m_maybeClick && (clickEffect || hasSelectedSpriteSuffix())) {
                setEffect(m_isSelected);
            }
        }
    }

    // A node that changed parents during this step takes the finger in its new parent's space.
    if (m_rebasedInHandler) p = touchInParentSpace(touch);
    // Stored for refused steps too, so with relativeMove the refused travel is not made up for
    // later.
    m_lastPosition = p;
    m_lastLocation = w;
    finishTouchHandler(touch);
}

// ===== Releasing ======================================================================================

void ZQBase::touchEnded(eng::Touch* touch, eng::Event*) {
    if (!touch) return;
    ZQTouchHandlerScope scope(*this);
    eng::Node* node = nodeInstance();
    // Comes before the click, so that a selection toggled below has the last word on the look.
    if (pressEffectWanted()) setEffect(m_isSelected);

    // enabled is tested again because a callback may have switched the node off since the press.
    if (clickAble && m_maybeClick && !m_multiTouched && enabled) {
        // The selection changes before the click slots run, so they already see the new state.
        if (toggleSelectOnClick) setIsSelected(!getIsSelected());
        const int64_t now = ZQUtils::millisecond();
        const int64_t elapsed = now - m_lastClickTime;
        // m_hasClicked keeps the very first click from being measured against a time that was
        // never set. The first click of a pair is still reported as a click, and the time is
        // stored after a double click too: with an interval of 300, clicks at 0, 200 and 400 give
        // click, double click, double click.
        if (m_hasClicked && elapsed <= doubleClickInterval && m_onDblClick.isSet() && m_target) {
            doEventDblClick(node, touch);
        } else {
            doEventClick(node, touch);
        }
        m_lastClickTime = now;
        m_hasClicked = true;
        afterTouchCallback(touch);
    }

    std::unique_ptr<ZQTouchEvent> event(newTouchEndedEvent(touch));
    // A clickable node reports the end of a move only if the finger left the click tolerance; one
    // that cannot be clicked reports it even for a still finger.
    if (moveAble && (!m_maybeClick || !clickAble)) {
        if (toggleSelectOnClick) setIsSelected(true);
        doEventMoveEnded(node, event.get());
        afterTouchCallback(touch);
    }

    // The claim is given back before the last slot runs, so the node is free by then. With
    // m_touching off, leaving the scene inside that slot resets the node at once in doOnExit.
    if (globalMovingTouchId == m_movingTouchId) globalMovingTouchId = -1;
    m_movingTouchId = -1;
    m_touching = false;
    m_multiTouched = false;

    doEventTouchEnded(node, event.get());
    event.reset();
    finishTouchHandler(touch);
}

void ZQBase::touchCancelled(eng::Touch* touch, eng::Event* engineEvent) {
    if (!touch) return;
    ZQTouchHandlerScope scope(*this);
    eng::log(kLogTag, "%s: %s", "touchCancelled", "touch cancelled");
    {
        std::unique_ptr<ZQTouchEvent> event(newTouchEndedEvent(touch));
        doEventTouchCancelled(nodeInstance(), event.get());
    }
    afterTouchCallback(touch);
    // A cancelled touch also goes through the normal release, so doEventTouchEnded follows
    // doEventTouchCancelled. The scope above makes that call a nested one, which leaves the final
    // decision to finishTouchHandler below.
    touchEnded(touch, engineEvent);
    finishTouchHandler(touch);
}

// ===== Two fingers ====================================================================================

void ZQBase::touchesBegan(const eng::TouchSet& touches, eng::Event*) {
    // The first finger must already be claimed through touchBegan. m_multiTouching lasts while the
    // pinch does, but m_multiTouched stays until release, so lifting one finger after a pinch
    // cannot become a click.
    if (!m_touching || (!scaleAble && !rotateAble)) return;
    for (const eng::Touch* touch : touches) {
        if (touch && touch->getId() != m_touchId) {
            m_multiTouching = true;
            m_multiTouched = true;
            m_maybeClick = false;
            return;
        }
    }
}

void ZQBase::touchesMoved(const eng::TouchSet& touches, eng::Event*) {
    if (!m_touching || !m_multiTouching) return;
    // If only the claimed finger moved there is no step here; its new place enters through
    // m_lastLocation when the other finger next moves.
    const eng::Touch* other = nullptr;
    for (const eng::Touch* touch : touches) {
        if (touch && touch->getId() != m_touchId) {
            other = touch;
            break;
        }
    }
    if (!other) return;
    eng::Node* node = nodeInstance();
    const eng::Point q = other->getLocation();
    const double dx = static_cast<double>(q.x) - static_cast<double>(m_lastLocation.x);
    const double dy = static_cast<double>(q.y) - static_cast<double>(m_lastLocation.y);
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Zero means that no distance has been measured yet, so the first step only stores one.
    if (m_pinchDistance != 0) {
        if (scaleAble) {
            eng::Director* director = eng::Director::getInstance();
            const double width = director ? static_cast<double>(director->getWinSize().width) : 0.0;
            if (width > 0) {
                // Spreading the fingers by half the window width doubles the scale. With a width
                // of 1000 and a distance growing from 200 to 250, f = 1 + 2 · 50 / 1000 = 1.1.
                const float f = static_cast<float>(1.0 + 2.0 * (distance - m_pinchDistance) / width);
                const float sx = node->getScaleX();
                const float sy = node->getScaleY();
                const float newX = clampKeepingSign(sx * f, minScale, maxScale);
                if (sx == sy) {
                    node->setScale(newX);
                } else {
                    // Each axis is limited by itself, so the proportions change at a limit: with a
                    // maximum of 2 and f = 1.1, scales 1.9 and 1 become 2 and 1.1.
                    node->setScale(newX, clampKeepingSign(sy * f, minScale, maxScale));
                }
            }
        }
        // Both fingers at one point have no direction: the turn waits for the next step.
        if (rotateAble && (dx != 0 || dy != 0)) {
            const double angle = fingerAngle(dx, dy);
            // Zero means that no angle is stored yet. As this block is reached only from the
            // second step on, turning starts one step later than scaling.
            if (m_pinchAngle != 0) {
                // A growing finger angle lowers the rotation, and one correction by 360 absorbs
                // the jump at the +x axis. From 350 to 10 with rotation 30: 30 − (10 − 350) = 370,
                // which becomes 10, a turn of 20.
                double rotation = static_cast<double>(node->getRotation()) - (angle - m_pinchAngle);
                if (rotation > 360) {
                    rotation -= 360;
                } else if (rotation < 0) {
                    rotation += 360;
                }
                node->setRotation(static_cast<float>(rotation));
            }
            m_pinchAngle = angle;
        }
    }
    m_pinchDistance = distance;
}

// m_multiTouched is left on, so the finger that remains can still not produce a click.
void ZQBase::touchesEnded(const eng::TouchSet&, eng::Event*) {
    m_multiTouching = false;
    m_pinchDistance = 0;
    m_pinchAngle = 0;
}

void ZQBase::touchesCancelled(const eng::TouchSet&, eng::Event*) {
    eng::log(kLogTag, "%s: %s", "touchesCancelled", "touches cancelled");
    // Gives up the claim without calling a slot, so that another finger can be claimed afterwards.
    if (m_movingTouchId != -1 && globalMovingTouchId == m_movingTouchId) globalMovingTouchId = -1;
    m_movingTouchId = -1;
    m_touching = false;
    m_multiTouching = false;
    m_multiTouched = false;
    m_pinchDistance = 0;
    m_pinchAngle = 0;
}

// ===== Configuration ==================================================================================

void ZQBase::setEnabled(bool isEnabled, bool) { enabled = isEnabled; }

void ZQBase::setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace) {
    m_customizeTouchRect = rect;
    m_customizeTouchRectInNodeSpace = inNodeSpace;
    m_customizeTouchRectEnabled = true;
}

void ZQBase::cancelCustomizeTouchRect() { m_customizeTouchRectEnabled = false; }

// Changes only the flag; nothing is registered or removed here. The recursion goes on through
// toolkit children alone, so a toolkit node below a plain engine node is not reached.
void ZQBase::setAutoRegisterTouchDelegate(bool autoRegister, bool recursive) {
    autoRegisterTouchDelegate = autoRegister;
    if (!recursive) return;
    for (eng::Node* child : nodeInstance()->getChildren()) {
        if (ZQBase* base = convertToZQBase(child)) base->setAutoRegisterTouchDelegate(autoRegister, true);
    }
}

void ZQBase::setNewTouchPriority(int priority) {
    // Stored in either case: a node not yet registered takes it along in registerTouchDelegates,
    // while one already registered is updated in the dispatcher below.
    touchPriority = priority;
    eng::TouchDispatcher* dispatcher = touchDispatcher();
    if (!dispatcher) return;
    if (auto* targeted = dynamic_cast<eng::TargetedTouchDelegate*>(this); targeted && dispatcher->isRegistered(targeted)) {
        dispatcher->setPriority(targeted, priority);
    }
    if (auto* standard = dynamic_cast<eng::StandardTouchDelegate*>(this); standard && dispatcher->isRegistered(standard)) {
        dispatcher->setPriority(standard, priority);
    }
}

// ===== Effects and selection ==========================================================================

void ZQBase::setEffect(bool on) {
    // Press and selection share this one look. Switching it off sets white and full opacity, not
    // the colour and opacity the node had before.
    if (hasSelectedSpriteSuffix()) {
        if (on) {
            loadSpriteTextureAddSuffix(m_selectedSuffix, m_selectedExtra, m_selectedFlag);
        } else {
            loadSpriteTextureRemoveSuffix(m_selectedSuffix, m_selectedFlag);
        }
    }
    if (selectedFrameEffect) showSelectedFrame(on);
    if (colorEffect) setColor2(on ? effectColor : eng::Color3B::white());
    if (opacityEffect) setOpacity2(on ? effectOpacity : 255);
}

// Only the settings change; an effect already showing stays until the next setEffect.
void ZQBase::noClickMoveEffect() {
    moveEffect = clickEffect = opacityEffect = colorEffect = false;
    effectColor = eng::Color3B::white();
    effectOpacity = 255;
}

void ZQBase::defaultClickMoveEffect() {
    moveEffect = clickEffect = opacityEffect = colorEffect = true;
    effectColor = eng::Color3B{166, 166, 166};
    effectOpacity = 180;
}

void ZQBase::setIsSelected(bool selected) {
    m_isSelected = selected;
    setEffect(selected);
    if (selected && toggleSelectOnClick && singleSelection) {
        // The former node runs through this method with false, which skips this branch, so the
        // recursion ends there. Its doEventSelected therefore comes before that of the newly
        // selected node.
        if (toggleSelectedObj && toggleSelectedObj != this) toggleSelectedObj->setIsSelected(false);
        toggleSelectedObj = this;
    }
    doEventSelected(nodeInstance());
}

void ZQBase::showSelectedFrame(bool show) {
    eng::Node* node = nodeInstance();
    // The pieces are made on the first call. Testing the first one is enough, because a failed
    // attempt below clears all that were made.
    if (!m_selectedFrame[0]) {
        for (int i = 0; i < 4; ++i) {
            // The pieces are toolkit sprites, like the rest of a toolkit node's pictures.
            ZQSprite* piece = ZQSprite::create(kFramePicture);
            if (!piece || !piece->isSpriteLoaded()) {
                eng::log(kLogTag, "%s: %s", "showSelectedFrame", kFramePicture);
                if (piece) piece->removeFromParent(true);
                for (auto& made : m_selectedFrame) {
                    if (made) made->removeFromParent(true);
                    made.reset();
                }
                return;
            }
            // One picture serves all four corners: piece 0 as it is, 1 mirrored in x, 2 in both, 3
            // in y. resetSelectedFramePos relies on this order.
            piece->setFlipX(i == 1 || i == 2);
            piece->setFlipY(i == 2 || i == 3);
            node->addChild(piece);
            m_selectedFrame[i] = piece;
        }
    }
    for (auto& piece : m_selectedFrame) {
        // Pieces taken away with the node's other children come back.
        if (piece->getParent() != node) {
            piece->removeFromParent(true);
            node->addChild(piece.get());
        }
        piece->setVisible(show);
    }
    // Has to come after setVisible, since hidden pieces are not placed.
    resetSelectedFramePos();
}

void ZQBase::resetSelectedFramePos() {
    if (!m_selectedFrame[0] || !m_selectedFrame[0]->isVisible()) return;
    const eng::Rect r = getContentRectNotTransform();
    // The pieces are children of the node, so the untransformed rectangle fits their coordinates.
    // The order is min x/max y, max x/max y, max x/min y, min x/min y.
    m_selectedFrame[0]->setPosition(r.getMinX(), r.getMaxY());
    m_selectedFrame[1]->setPosition(r.getMaxX(), r.getMaxY());
    m_selectedFrame[2]->setPosition(r.getMaxX(), r.getMinY());
    m_selectedFrame[3]->setPosition(r.getMinX(), r.getMinY());
}

void ZQBase::setSelectedSpriteSuffix(const char* suffix, const std::string& extra, bool async) {
    m_selectedSuffix = suffix ? suffix : "";
    m_selectedExtra = extra;
    m_selectedFlag = async;
}

void ZQBase::setSelectedFileName(const std::string& file) { setSelectedSpriteSuffix("|", file, m_selectedFlag); }

void ZQBase::setDisabledSpriteSuffix(const char* suffix, const std::string& extra) {
    m_disabledSuffix = suffix ? suffix : "";
    m_disabledExtra = extra;
}

void ZQBase::setDisabledFileName(const std::string& file) { setDisabledSpriteSuffix("|", file); }

// ===== Saved state ====================================================================================

void ZQBase::saveCurrentPosition() { m_savedPosition = nodeInstance()->getPosition(); }

// Without a positive duration the position is set before the call returns; otherwise an action
// brings it there, and reading the position right after the call gives the old one. Scale and
// rotation below work the same way.
void ZQBase::restoreSavedPosition(float duration) {
    eng::Node* node = nodeInstance();
    if (duration > 0) {
        node->runAction(eng::MoveTo::create(duration, m_savedPosition));
    } else {
        node->setPosition(m_savedPosition);
    }
}

void ZQBase::saveCurrentScale() {
    m_savedScaleX = nodeInstance()->getScaleX();
    m_savedScaleY = nodeInstance()->getScaleY();
}

void ZQBase::restoreSavedScale(float duration) {
    eng::Node* node = nodeInstance();
    if (duration > 0) {
        node->runAction(eng::ScaleTo::create(duration, m_savedScaleX, m_savedScaleY));
    } else {
        node->setScale(m_savedScaleX, m_savedScaleY);
    }
}

void ZQBase::saveCurrentRotate() { m_savedRotate = nodeInstance()->getRotation(); }

void ZQBase::restoreSavedRotate(float duration) {
    eng::Node* node = nodeInstance();
    if (duration > 0) {
        node->runAction(eng::RotateTo::create(duration, m_savedRotate));
    } else {
        node->setRotation(m_savedRotate);
    }
}

void ZQBase::saveCurrentZOrder() { m_savedZOrder = nodeInstance()->getZOrder(); }

void ZQBase::restoreSavedZOrder() { nodeInstance()->setZOrder(m_savedZOrder); }

// Each node keeps its own saved flag, so a mixed tree comes back as it was. There is one slot per
// node: a second save overwrites the first.
void ZQBase::saveCurrentEnabled(bool recursive) {
    m_savedEnabled = enabled;
    if (!recursive) return;
    for (eng::Node* child : nodeInstance()->getChildren()) {
        if (ZQBase* base = convertToZQBase(child)) base->saveCurrentEnabled(true);
    }
}

void ZQBase::restoreSavedEnabled(bool recursive) {
    // Writes the field directly rather than through setEnabled. Call it with the same recursive
    // value as the save, or children get a flag saved at another time.
    enabled = m_savedEnabled;
    if (!recursive) return;
    for (eng::Node* child : nodeInstance()->getChildren()) {
        if (ZQBase* base = convertToZQBase(child)) base->restoreSavedEnabled(true);
    }
}

// ===== Action shortcuts ===============================================================================

void ZQBase::runActionRotateForever(float secondsPerTurn) {
    nodeInstance()->runAction(eng::RepeatForever::create(eng::RotateBy::create(secondsPerTurn, 360.f)));
}

void ZQBase::runActionScaleTo(float duration, float scale) {
    nodeInstance()->runAction(eng::ScaleTo::create(duration, scale));
}

void ZQBase::runActionScaleTo(float duration, float scaleX, float scaleY) {
    nodeInstance()->runAction(eng::ScaleTo::create(duration, scaleX, scaleY));
}

void ZQBase::runActionMoveTo(float duration, const eng::Point& position, float delay) {
    eng::FiniteTimeAction* move = eng::MoveTo::create(duration, position);
    if (delay > 0) {
        nodeInstance()->runAction(eng::Sequence::create(eng::DelayTime::create(delay), move));
    } else {
        nodeInstance()->runAction(move);
    }
}

void ZQBase::runActionMoveTo(float duration, float x, float y, float delay) {
    runActionMoveTo(duration, eng::Point(x, y), delay);
}

void ZQBase::runActionMoveIn(float duration, const eng::Point& offset, float delay) {
    eng::Node* node = nodeInstance();
    // The present position is taken as the goal, so a call during a running move would end at that
    // halfway point. Example: at x = 100 with offset −200 the node jumps to −100, hidden, waits,
    // appears and moves back to 100.
    const eng::Point home = node->getPosition();
    node->setPosition(home + offset);
    node->setVisible(false);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create(),
                                          eng::MoveTo::create(duration, home)));
}

void ZQBase::runActionMoveOut(float duration, const eng::Point& offset, float delay) {
    eng::Node* node = nodeInstance();
    const eng::Point home = node->getPosition();
    // The last step puts the hidden node back at its starting place, so showing it later, or
    // calling runActionMoveIn, begins from the right position.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(duration, home + offset),
                                          eng::Hide::create(), eng::MoveTo::create(0, home)));
}

void ZQBase::runActionDelayRemove(float delay) {
    nodeInstance()->runAction(eng::Sequence::create(eng::DelayTime::create(delay), ZQActionRemove::create()));
}

// ===== Instance tests and copying =====================================================================

int ZQBase::nodeZQInstanceType(eng::Node* node) {
    if (!node) return kInstanceNone;
    const ZQBase* base = dynamic_cast<const ZQBase*>(node);
    return base ? base->getZQInstanceType() : kInstanceNone;
}

ZQBase* ZQBase::convertToZQBase(eng::Node* node) {
    const int type = nodeZQInstanceType(node);
    // Toolkit nodes of any other type give null as well, although they derive from ZQBase; the
    // recursive methods above therefore pass them by.
    if (type != kInstanceSprite && type != kInstanceLayer) return nullptr;
    return dynamic_cast<ZQBase*>(node);
}

void ZQBase::copyProperties(ZQBase* from, ZQBase* to, bool withCallbacks) {
    if (!from || !to) {
        eng::log(kLogTag, "%s: %s", "copyProperties", "null node");
        return;
    }
    if (withCallbacks) {
        to->m_target = from->m_target;
        to->m_onTouchAble = from->m_onTouchAble;
        to->m_onClick = from->m_onClick;
        to->m_onDblClick = from->m_onDblClick;
        to->m_onMoveEnded = from->m_onMoveEnded;
        to->m_onTouchEnded = from->m_onTouchEnded;
        to->m_onMoving = from->m_onMoving;
        to->m_onBeforeMoving = from->m_onBeforeMoving;
        to->m_onWillMoveTo = from->m_onWillMoveTo;
    }

    eng::Node* source = from->nodeInstance();
    eng::Node* copy = to->nodeInstance();
    copy->setScaleX(source->getScaleX());
    copy->setScaleY(source->getScaleY());
    copy->setRotation(source->getRotation());
    copy->setAnchorPoint(source->getAnchorPoint());
    copy->setPosition(source->getPosition());
    copy->setVisible(source->isVisible());

    if (withCallbacks) {
        to->moveAble = from->moveAble;
        to->moveAbleX = from->moveAbleX;
        to->moveAbleY = from->moveAbleY;
        to->clickAble = from->clickAble;
        to->touchPriority = from->touchPriority;
        to->swallowTouches = from->swallowTouches;
        to->moveEffect = from->moveEffect;
        to->clickEffect = from->clickEffect;
        to->effectColor = from->effectColor;
        to->effectOpacity = from->effectOpacity;
        to->colorEffect = from->colorEffect;
        to->opacityEffect = from->opacityEffect;
    }

    // A source without its own touch rectangle leaves that of the target as it is.
    if (from->m_customizeTouchRectEnabled) {
        to->setCustomizeTouchRect(from->m_customizeTouchRect, from->m_customizeTouchRectInNodeSpace);
    }
    to->toggleSelectOnClick = from->toggleSelectOnClick;
    to->singleSelection = from->singleSelection;
    to->selectedFrameEffect = from->selectedFrameEffect;
    if (from->hasSelectedSpriteSuffix()) {
        to->setSelectedSpriteSuffix(from->m_selectedSuffix.c_str(), from->m_selectedExtra, false);
    }
    // Applies the look at once, so the effect settings and the suffix have to be copied before it.
    // m_onSelected follows only afterwards, so the source's slot is not called for the target by
    // this line.
    to->setIsSelected(from->getIsSelected());

    if (withCallbacks) {
        to->scaleAble = from->scaleAble;
        to->minScale = from->minScale;
        to->maxScale = from->maxScale;
        to->rotateAble = from->rotateAble;
        to->m_onSelected = from->m_onSelected;
    }

    to->enabled = from->enabled;
    to->m_userData2 = from->m_userData2;
    to->invisibleTouchAble = from->invisibleTouchAble;
    to->relativeMove = from->relativeMove;
    to->userTag = from->userTag;
}

void ZQBase::registerTouchDelegates(eng::TargetedTouchDelegate* targeted, eng::StandardTouchDelegate* standard) {
    eng::TouchDispatcher* touches = touchDispatcher();
    if (!touches) return;
    bool registered = false;
    // The abilities are read at this moment: one switched on later needs another call. Calling
    // again is allowed, since a delegate already registered is not added twice.
    if ((clickAble || moveAble) && !touches->isRegistered(targeted)) {
        touches->addTargetedDelegate(targeted, touchPriority, swallowTouches);
        registered = true;
    }
    if ((scaleAble || rotateAble) && standard && !touches->isRegistered(standard)) {
        touches->addStandardDelegate(standard, touchPriority);
        registered = true;
    }
    if (registered) setDelegateRegistered(true);
}

void ZQBase::unregisterTouchDelegates(eng::TargetedTouchDelegate* targeted, eng::StandardTouchDelegate* standard) {
    // Relies on the flag set by registerTouchDelegates; without it nothing is removed. The flag is
    // cleared even when there is no dispatcher any more.
    if (!isDelegateRegistered()) return;
    if (eng::TouchDispatcher* touches = touchDispatcher()) {
        touches->removeDelegate(targeted);
        if (standard) touches->removeDelegate(standard);
    }
    setDelegateRegistered(false);
}
