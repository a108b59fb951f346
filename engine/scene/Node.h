#pragma once
// The scene-graph node: placement, children, lifecycle, timers, actions and the visit/draw hooks.
//
// Transform (node to parent):
//   T = translate(position + (ignoreAnchor ? a : 0)) · R(rotationX, rotationY) · S(scaleX, scaleY) ·
//   translate(−a)
// with a = anchorPoint × contentSize. Rotation is in degrees, clockwise; the x-angle turns the local
// y-axis and the y-angle turns the local x-axis, so equal angles are a plain rotation and unequal
// ones shear. Design space is y-up.
//
// Children are kept in z-order, then arrival order; a node whose z-order changes goes last among its
// new equals. Parents retain their children; a child that outlives its parent has its parent pointer
// cleared.
//
// Opacity and colour belong to the nodes that draw: the virtual setters here do nothing and the
// getters give 255 and white. Sprites, labels and colour layers override them (nothing cascades).
//
// Timers and actions of a node that is not running start paused and begin counting when it enters
// the running scene; onExit pauses them again, cleanup() stops them (recursively).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/action/Scheduler.h"
#include "engine/action/Selector.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace eng {

class Action;
class ActionManager;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init();

    // --- placement ---------------------------------------------------------------------------
    virtual void setPosition(const Point& position);
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Point(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Point(m_position.x, y)); }

    // Normalised (0..1 across the content size).
    virtual void setAnchorPoint(const Point& anchor);
    const Point& getAnchorPoint() const { return m_anchorPoint; }
    // anchorPoint × contentSize.
    Point getAnchorPointInPoints() const { return m_anchorInPoints; }
    // true: the position names the (unscaled) lower-left corner; scale and rotation still pivot
    // about the anchor.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // scaleX (callers that use different axes ask for each).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // Degrees, clockwise, not reduced. setRotation sets both angles; getRotation gives the x-angle.
    virtual void setRotation(float degrees);
    virtual void setRotationX(float degrees);
    virtual void setRotationY(float degrees);
    float getRotation() const { return m_rotationX; }
    float getRotationX() const { return m_rotationX; }
    float getRotationY() const { return m_rotationY; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    // The content rect (0, 0, w, h) through nodeToParentTransform, as an axis-aligned box.
    Rect getBoundingBox() const;

    // Reorders the node in its parent (last among equals).
    virtual void setZOrder(int z);
    int getZOrder() const { return m_zOrder; }

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    // A retained object carried for game code.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject.get(); }

    // A hidden node draws nothing, children included.
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    // --- opacity and colour (drawing nodes override) -----------------------------------------
    virtual void setOpacity(uint8_t opacity);
    virtual uint8_t getOpacity() const;
    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const;

    // --- transforms --------------------------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Point convertToNodeSpace(const Point& worldPoint) const;
    Point convertToWorldSpace(const Point& nodePoint) const;
    // The same, with node points measured from the anchor point.
    Point convertToNodeSpaceAR(const Point& worldPoint) const;
    Point convertToWorldSpaceAR(const Point& nodePoint) const;

    // --- children ----------------------------------------------------------------------------
    // A null child, a child that already has a parent or the node itself is refused with a log line.
    // Derived classes that override the three-argument form add `using Node::addChild;`.
    void addChild(Node* child);
    void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    // Clean-up stops the child's (and its subtree's) actions and timers; without it they pause while
    // the child is off stage and go on when it is added again.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeAllChildrenWithCleanup(bool cleanup) { removeAllChildren(cleanup); }
    void removeFromParent(bool cleanup = true);
    void removeFromParentAndCleanup(bool cleanup) { removeFromParent(cleanup); }

    // The first child with the tag, or null.
    Node* getChildByTag(int tag) const;
    // In z-order, then arrival order.
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    bool isRunning() const { return m_running; }
    // Re-sorts children after reorderChild (done at once; kept for callers that expect it).
    void reorderChild(Node* child, int z);

    // --- lifecycle ---------------------------------------------------------------------------
    // Overrides call the base (which recurses to the children).
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its whole subtree.
    virtual void cleanup();

    // --- drawing -----------------------------------------------------------------------------
    // If visible: push (top · nodeToParentTransform) on MatrixStack::modelView(), visit children
    // with z < 0, draw(), visit the rest, pop.
    virtual void visit();
    // The base node draws nothing.
    virtual void draw();

    // --- actions -----------------------------------------------------------------------------
    // Returns the action (null when refused).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- timers ------------------------------------------------------------------------------
    static constexpr unsigned kRepeatForever = Scheduler::kRepeatForever;
    void schedule(const Selector& selector, float interval = 0.f, unsigned repeat = kRepeatForever,
                  float delay = 0.f);
    template <class T>
    void schedule(void (T::*member)(float), float interval = 0.f, unsigned repeat = kRepeatForever,
                  float delay = 0.f) {
        schedule(Selector(static_cast<T*>(this), member), interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*member)(float), float delay) {
        schedule(Selector(static_cast<T*>(this), member), 0.f, 0, delay);
    }
    void scheduleOnce(const Selector& selector, float delay) { schedule(selector, 0.f, 0, delay); }
    void unschedule(const Selector& selector);
    template <class T>
    void unschedule(void (T::*member)(float)) {
        unschedule(Selector(static_cast<T*>(this), member));
    }
    template <class T>
    bool isScheduled(void (T::*member)(float)) const {
        return isScheduled(Selector(static_cast<T*>(const_cast<Node*>(this)), member));
    }
    bool isScheduled(const Selector& selector) const;

    // Calls update(dt) every update; lower priorities first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Every timer and the per-frame update.
    void unscheduleAllSelectors();
    virtual void update(float dt);

    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }

protected:
    void markTransformDirty() { m_transformDirty = true; }
    // Window-sized containers (scenes, layers): anchor in the middle but ignored for position, content
    // size = the window in design points.
    void fitToWindow();
    // Inserts into m_children at the end of its z-order's run.
    void insertChild(Node* child);
    void detachChild(size_t index, bool cleanup);

    Point m_position;
    Point m_anchorPoint;
    Point m_anchorInPoints;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotationX = 0, m_rotationY = 0;
    int m_zOrder = 0;
    int m_tag = kInvalidTag;
    void* m_userData = nullptr;
    RefPtr<Ref> m_userObject;
    bool m_visible = true;
    bool m_ignoreAnchor = false;
    bool m_running = false;
    bool m_enterTransitionDone = false;

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;  // retained

    Scheduler* m_scheduler = nullptr;          // the director's; lives for the whole run
    ActionManager* m_actionManager = nullptr;  // the director's

private:
    mutable AffineTransform m_transform;
    mutable bool m_transformDirty = true;
};

// The node itself or the first node of its subtree that is a T (depth first, in child order); null for
// a null node or when there is none. For tooling that looks a scene over; game code keeps its own
// references.
template <class T>
T* findFirst(Node* node) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (Node* child : node->getChildren()) {
        if (T* found = findFirst<T>(child)) return found;
    }
    return nullptr;
}

}  // namespace eng
