/*
 * Implements the scene graph node around a child list sorted by z-order, a cached local matrix,
 * and timers and actions kept by the director's scheduler and action manager under the node's own
 * address. Placement setters only store values and mark the matrix stale; the next read rebuilds
 * it, usually when visit() pushes it for drawing. Adding or detaching a child of a running node
 * triggers the enter or exit hooks, which recurse through the subtree and resume or pause its
 * timers and actions. The list must stay sorted, since insertion and drawing both rely on it.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/render/MatrixStack.h"
#include "engine/scene/Director.h"

namespace eng {

namespace {

// Children visited by lifecycle calls are held for the walk: a hook may add or remove siblings.
class ChildSnapshot {
public:
    // Copies the pointers and retains each node, so a hook that removes a sibling can neither
    // invalidate the loop nor free a node still to be visited. The copy can go stale, which is why
    // the enter and exit walks test m_parent again.
    explicit ChildSnapshot(const std::vector<Node*>& children) : m_nodes(children) {
        for (Node* n : m_nodes) n->retain();
    }
    ~ChildSnapshot() {
        for (Node* n : m_nodes) n->release();
    }
    // A copy would release the nodes a second time without having retained them.
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;
    const std::vector<Node*>& nodes() const { return m_nodes; }

private:
    std::vector<Node*> m_nodes;
};

}  // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() {
    Director* director = Director::getInstance();
    m_scheduler = director->getScheduler();
    m_actionManager = director->getActionManager();
}

// The size is read once, at the call; the node does not follow later changes. With position (0, 0)
// the lower-left corners coincide, while scaling still pivots about the middle of the window.
void Node::fitToWindow() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
}

Node::~Node() {
    // Nothing may call back into a dead node.
    m_actionManager->removeAllActionsFromTarget(this);
    m_scheduler->unscheduleAllForTarget(this);
    for (Node* child : m_children) {
        // Cleared before the release, because the release may delete the child.
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
}

bool Node::init() { return true; }

// --- placement -------------------------------------------------------------------------------

void Node::setPosition(const Point& position) {
    m_position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Point& anchor) {
    m_anchorPoint = anchor;
    // Derived from both the anchor and the content size, so both setters recompute it: anchor
    // (0.5, 0.5) with size 200 x 100 gives (100, 50).
    m_anchorInPoints = Point(anchor.x * m_contentSize.width, anchor.y * m_contentSize.height);
    markTransformDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
    markTransformDirty();
}

// Writes both fields directly, so an override of setScaleX or setScaleY is not reached from here;
// the two-argument form does go through them.
void Node::setScale(float scale) {
    m_scaleX = m_scaleY = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    m_scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    m_scaleY = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    m_rotationX = m_rotationY = degrees;
    markTransformDirty();
}

void Node::setRotationX(float degrees) {
    m_rotationX = degrees;
    markTransformDirty();
}

void Node::setRotationY(float degrees) {
    m_rotationY = degrees;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    m_anchorInPoints = Point(m_anchorPoint.x * size.width, m_anchorPoint.y * size.height);
    markTransformDirty();
}

// The result is in the parent's space and ignores children. A 100 x 50 node turned by 90 degrees
// gives a box 50 wide and 100 high.
Rect Node::getBoundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

void Node::setZOrder(int z) {
    // The parent's list is sorted by this value, so a parented node must be moved in the list
    // along with the change. Setting the same z again still moves it behind its equals.
    if (m_parent) {
        m_parent->reorderChild(this, z);
    } else {
        m_zOrder = z;
    }
}

void Node::setUserObject(Ref* object) { m_userObject = object; }

void Node::setVisible(bool visible) { m_visible = visible; }

void Node::setOpacity(uint8_t) {}
uint8_t Node::getOpacity() const { return 255; }
void Node::setColor(const Color3B&) {}
const Color3B& Node::getColor() const {
    // Static because the getter returns a reference, which must outlive the call.
    static const Color3B white = Color3B::white();
    return white;
}

// --- transforms ------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    // A const read may rewrite the mutable cache. Code that changes a placement field without a
    // setter must call markTransformDirty(), or the old matrix is returned.
    if (m_transformDirty) {
        // Clockwise turns in a y-up space: the local x-axis goes to (cos, −sin) by the y-angle, the
        // local y-axis to (sin, cos) by the x-angle.
        AffineTransform t;
        if (m_rotationX == 0 && m_rotationY == 0) {
            t.a = m_scaleX;
            t.b = 0;
            t.c = 0;
            t.d = m_scaleY;
        } else {
            const float ry = degreesToRadians(m_rotationY);
            const float cy = std::cos(ry), sy = std::sin(ry);
            float cx = cy, sx = sy;  // a plain rotation needs one pair
            if (m_rotationX != m_rotationY) {
                const float rx = degreesToRadians(m_rotationX);
                cx = std::cos(rx);
                sx = std::sin(rx);
            }
            // Each axis takes its own scale, since scaling acts before rotation. At 90 degrees and
            // scale 1 this gives a = 0, b = -1, c = 1, d = 0: the local x-axis points down, a
            // clockwise turn.
            t.a = cy * m_scaleX;
            t.b = -sy * m_scaleX;
            t.c = sx * m_scaleY;
            t.d = cx * m_scaleY;
        }
        const Point a = m_anchorInPoints;
        Point origin = m_position;
        if (m_ignoreAnchor) origin += a;
        // Chooses the translation that lands the anchor on origin. Position (100, 100), a = (20,
        // 10), scale 2 and no rotation give (60, 80); with the anchor ignored, origin is (120,
        // 110) and the result (80, 90).
        t.tx = origin.x - (t.a * a.x + t.c * a.y);
        t.ty = origin.y - (t.b * a.x + t.d * a.y);
        m_transform = t;
        m_transformDirty = false;
    }
    return m_transform;
}

AffineTransform Node::parentToNodeTransform() const { return nodeToParentTransform().inverse(); }

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Ancestors multiply from the left, so the node's own transform acts first and the root's
    // last. Only local matrices are cached, so the cost grows with depth.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Point Node::convertToNodeSpace(const Point& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Point Node::convertToWorldSpace(const Point& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Point Node::convertToNodeSpaceAR(const Point& worldPoint) const {
    // The anchor is subtracted after the conversion because it is measured in unscaled node units.
    return convertToNodeSpace(worldPoint) - m_anchorInPoints;
}

Point Node::convertToWorldSpaceAR(const Point& nodePoint) const {
    return convertToWorldSpace(nodePoint + m_anchorInPoints);
}

// --- children --------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The child keeps its own z-order and tag. Null is passed on so that the three-argument form
    // reports it; the shorter overloads all end there, so one override sees these calls too.
    addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->m_tag : kInvalidTag); }

void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this) {
        log("Node", "addChild: %s", child ? "a node cannot be its own child" : "null child");
        return;
    }
    if (child->m_parent) {
        log("Node", "addChild: %s %d", "child already has a parent; tag", child->m_tag);
        return;
    }
    // Adding an ancestor would close a loop in the tree, and recursive walks such as visit() would
    // not end.
    for (const Node* p = this; p; p = p->m_parent) {
        if (p == child) {
            log("Node", "addChild: %s", "a node cannot be added below itself");
            return;
        }
    }
    child->retain();
    // z-order must be set before insertChild(), which sorts by it, and the parent before
    // onEnter(), whose hooks may ask for it.
    child->m_zOrder = z;
    child->m_tag = tag;
    child->m_parent = this;
    insertChild(child);
    if (m_running) {
        child->onEnter();
        // A child added while the scene's transition is still playing gets the hook when it ends.
        if (m_enterTransitionDone && child->m_parent == this && child->m_running) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::insertChild(Node* child) {
    // upper_bound finds the first child with a greater z, so equals keep arrival order: with
    // z-orders 0, 0, 5, a new 0 goes to index 2.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), child->m_zOrder,
                               [](int z, const Node* n) { return z < n->m_zOrder; });
    m_children.insert(at, child);
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        log("Node", "reorderChild: %s", "not a child");
        return;
    }
    // Taken out before its z changes, so the binary search in insertChild() sees a sorted list.
    // The parent's reference moves with the pointer, so no retain or release is needed.
    m_children.erase(it);
    child->m_zOrder = z;
    insertChild(child);
}

void Node::detachChild(size_t index, bool cleanup) {
    // The index must be valid. The reference held by the list keeps the child alive through its
    // hooks and is released last, which may delete it.
    Node* child = m_children[index];
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    child->m_parent = nullptr;
    // The child is out of the list before its hooks run, so a hook that removes it again is harmless.
    if (child->m_running) child->onExit();
    if (cleanup) child->cleanup();
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // A node that is not a child is ignored silently, whereas removeChildByTag() logs a missing
    // tag.
    if (it == m_children.end()) return;
    detachChild(static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        log("Node", "removeChildByTag: %s %d", "no child with tag", tag);
    }
}

// Removes from the back, so nothing has to shift, and tests the list again on each pass, so
// children added by an exit hook go too. It does not call removeChild(), so overrides of that are
// bypassed.
void Node::removeAllChildren(bool cleanup) {
    while (!m_children.empty()) detachChild(m_children.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    // The parent may hold the last reference, so the node may be gone when this returns.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children) {
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

// --- lifecycle -------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk, so a child added by a hook enters at once through addChild(); the
    // m_running test below then keeps a child from entering twice.
    m_running = true;
    resumeSchedulerAndActions();
    ChildSnapshot children(m_children);
    for (Node* child : children.nodes()) {
        if (child->m_parent == this && !child->m_running) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    // addChild() reads this flag to decide whether a later child gets the hook immediately.
    m_enterTransitionDone = true;
    ChildSnapshot children(m_children);
    for (Node* child : children.nodes()) {
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    ChildSnapshot children(m_children);
    for (Node* child : children.nodes()) {
        if (child->m_parent == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    // Lowered first, so children added by exit hooks do not enter, and timers or actions started
    // there begin paused.
    m_running = false;
    m_enterTransitionDone = false;
    pauseSchedulerAndActions();
    ChildSnapshot children(m_children);
    for (Node* child : children.nodes()) {
        if (child->m_parent == this && child->m_running) child->onExit();
    }
}

void Node::cleanup() {
    // Unlike onExit(), which only pauses, this drops actions and timers for good; entering again
    // does not bring them back.
    stopAllActions();
    unscheduleAllSelectors();
    ChildSnapshot children(m_children);
    for (Node* child : children.nodes()) child->cleanup();
}

// --- drawing ---------------------------------------------------------------------------------

void Node::visit() {
    if (!m_visible) return;
    MatrixStack& stack = MatrixStack::modelView();
    stack.pushMultiplied(nodeToParentTransform());
    size_t i = 0;
    const size_t count = m_children.size();
    // Sorting puts the negative z-orders first, and i carries over past draw(): with -1, 0, 3,
    // index 0 is drawn behind the node and indices 1 and 2 in front. Push and pop must stay
    // paired, or later nodes would draw with the wrong matrix.
    for (; i < count && m_children[i]->m_zOrder < 0; ++i) m_children[i]->visit();
    draw();
    for (; i < m_children.size(); ++i) m_children[i]->visit();
    stack.pop();
}

void Node::draw() {}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node", "runAction: %s", "null action");
        return nullptr;
    }
    return m_actionManager->addAction(action, this, !m_running) ? action : nullptr;
}

void Node::stopAllActions() { m_actionManager->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    // An action running on another node is left alone.
    if (action && action->getTarget() == this) m_actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) { m_actionManager->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return m_actionManager->getActionByTag(tag, this); }

size_t Node::numberOfRunningActions() const { return m_actionManager->numberOfRunningActionsInTarget(this); }

// --- timers ----------------------------------------------------------------------------------

void Node::schedule(const Selector& selector, float interval, unsigned repeat, float delay) {
    if (!selector) {
        log("Node", "schedule: %s", "empty callback");
        return;
    }
    // Registered under this node, the same key that pausing, resuming and unscheduling use, so the
    // timer follows this node's running state.
    m_scheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_running);
}

void Node::unschedule(const Selector& selector) { m_scheduler->unscheduleSelector(selector, this); }

bool Node::isScheduled(const Selector& selector) const { return m_scheduler->isScheduled(selector, this); }

void Node::scheduleUpdateWithPriority(int priority) {
    // Calling through the member pointer is virtual, so a derived class's update() runs.
    m_scheduler->scheduleUpdate(Selector(this, &Node::update), this, priority, !m_running);
}

void Node::unscheduleUpdate() { m_scheduler->unscheduleUpdate(this); }

void Node::unscheduleAllSelectors() { m_scheduler->unscheduleAllForTarget(this); }

void Node::update(float) {}

void Node::pauseSchedulerAndActions() {
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
}

// onEnter() calls this unconditionally, so a pause made by hand does not survive leaving and
// entering the stage.
void Node::resumeSchedulerAndActions() {
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
}

}  // namespace eng
