/*
 * Checks the scene tree: transforms, child order, the enter and exit hooks, timers and actions,
 * and drawing. Geometry tests build loose nodes and ask for converted points. Tests of hooks and
 * timers need a running scene, since a node's callbacks wait until it is on stage. Probe writes
 * its hooks and draws into the fixture's journal, which shows the order across a whole tree.
 * Several tests rely on reference counts: a new node is held by the pool until the next frame,
 * then only by its parent or by a reference the test keeps.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/action/ActionManager.h"
#include "engine/action/IntervalActions.h"
#include "engine/render/MatrixStack.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace eng::test {
namespace {

class NodeTest : public CoreTest {
protected:
    // Outlives TearDown, which takes the scenes down (their hooks still write here).
    std::vector<std::string> j;
};

// Rotations go through sine and cosine, so their results are compared with a tolerance and not
// with ==.
void expectNear(Point a, Point b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// A node that records its hooks into a shared journal.
class Probe : public Node {
public:
    static Probe* create(std::vector<std::string>* journal, std::string name) {
        auto* p = new Probe();
        p->m_journal = journal;
        p->m_name = std::move(name);
        p->autorelease();
        return p;
    }
    void onEnter() override {
        // Noted before the base call, which passes the hook on to the children; so a parent's line
        // comes before theirs.
        m_journal->push_back(m_name + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        m_journal->push_back(m_name + ".finish");
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        m_journal->push_back(m_name + ".exit");
        Node::onExit();
    }
    void draw() override { m_journal->push_back(m_name + ".draw"); }
    // Counts calls and ignores the time passed in, so it tells how many frames reached the node.
    void tick(float) { ++ticks; }

    int ticks = 0;

private:
    std::vector<std::string>* m_journal = nullptr;
    std::string m_name;
};

TEST_F(NodeTest, TransformPlacesAnchorScaleAndRotation) {
    struct Case {
        const char* name;
        // The anchor is a share of the size: position (100, 50) with anchor (0.5, 0.5) of 40 x 20
        // puts the local origin at (80, 40), and at (60, 30) when scaled by 2.
        Point position, anchor;
        Size size;
        // When set, the position places the corner, but scaling still turns about the anchor: at
        // scale 0.5 the origin moves from (0, 0) to 20 - 10 = 10 and 10 - 5 = 5.
        bool ignoreAnchor;
        // rx turns the y-axis and ry the x-axis, both clockwise; only equal values make a plain
        // rotation.
        float sx, sy, rx, ry;
        Point local, expectedInParent;
    };
    // clang-format off
    const Case cases[] = {
        // name                position   anchor        size      ignore sx   sy  rx  ry  local    in parent
        {"anchor is origin",   {100, 50}, {0.5f, 0.5f}, {40, 20}, false, 1,   1,   0,  0, {0, 0},  {80, 40}},
        {"ignored: corner",    {100, 50}, {0.5f, 0.5f}, {40, 20}, true,  1,   1,   0,  0, {0, 0},  {100, 50}},
        {"scale on anchor",    {100, 50}, {0.5f, 0.5f}, {40, 20}, false, 2,   2,   0,  0, {0, 0},  {60, 30}},
        {"ignored, pivots",    {0, 0},    {0.5f, 0.5f}, {40, 20}, true,  .5f, .5f, 0,  0, {0, 0},  {10, 5}},
        {"negative mirrors",   {0, 0},    {0, 0},       {10, 10}, false, -1,  1,   0,  0, {10, 0}, {-10, 0}},
        {"90 is clockwise",    {0, 0},    {0, 0},       {10, 10}, false, 1,   1,  90, 90, {10, 0}, {0, -10}},
        {"x-angle: y-axis",    {0, 0},    {0, 0},       {10, 10}, false, 1,   1,  90,  0, {0, 10}, {10, 0}},
        {"y-angle: x-axis",    {0, 0},    {0, 0},       {10, 10}, false, 1,   1,   0, 90, {10, 0}, {0, -10}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->ignoreAnchorPointForPosition(c.ignoreAnchor);
        n->setPosition(c.position);
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotationX(c.rx);
        n->setRotationY(c.ry);
        expectNear(n->nodeToParentTransform().apply(c.local), c.expectedInParent);
    }
}

TEST_F(NodeTest, WorldConversionsRoundTripWithUnequalRotations) {
    Node* root = Node::create();
    root->setPosition(30, -20);
    root->setRotation(25);
    // A negative, unequal scale together with the child's two different angles skews the axes, so
    // undoing it needs a full inverse.
    root->setScale(1.5f, -0.75f);
    Node* child = Node::create();
    child->setContentSize(Size(50, 30));
    child->setAnchorPoint(Point(0.3f, 0.8f));
    child->setPosition(12, 40);
    child->setRotationX(9);
    child->setRotationY(-33);
    child->setScale(0.8f, 1.4f);
    root->addChild(child);

    // The last point lies outside the child's 50 x 30 content, as conversions must not depend on
    // its bounds.
    for (Point p : {Point(0, 0), Point(10, -5), Point(123.5f, 77)}) {
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
        expectNear(child->convertToWorldSpace(child->convertToNodeSpace(p)), p);
        // The AR pair measures from the anchor point instead of the corner, so the two must be
        // used together.
        expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpaceAR(p)), p);
    }
    const AffineTransform w = child->nodeToWorldTransform();
    // The child's transform is applied first and the parent's second; swapped operands would give
    // another point.
    const AffineTransform manual = root->nodeToParentTransform().concat(child->nodeToParentTransform());
    expectNear(w.apply(Point(7, 3)), manual.apply(Point(7, 3)));
    expectNear(child->parentToNodeTransform().apply(child->nodeToParentTransform().apply(Point(4, 9))),
               Point(4, 9));
}

TEST_F(NodeTest, BoundingBoxIsTheTransformedContentRect) {
    Node* n = Node::create();
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Point(0.5f, 0.5f));
    n->setPosition(100, 100);
    EXPECT_EQ(n->getBoundingBox(), Rect(80, 90, 40, 20));
    // A quarter turn about the centre (100, 100) swaps the sides: 20 x 40, with its corner at 100
    // - 10 = 90 and 100 - 20 = 80.
    n->setRotation(90);
    const Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.origin.x, 90, 1e-3);
    EXPECT_NEAR(r.origin.y, 80, 1e-3);
    EXPECT_NEAR(r.size.width, 20, 1e-3);
    EXPECT_NEAR(r.size.height, 40, 1e-3);
}

TEST_F(NodeTest, ChildrenKeepZThenArrivalOrder) {
    Node* parent = Node::create();
    std::vector<Node*> made;
    const int zs[] = {0, -1, 0, 2, -1, 0};
    for (int i = 0; i < 6; ++i) {
        Node* n = Node::create();
        n->setTag(i);
        parent->addChild(n, zs[i]);
        made.push_back(n);
    }
    // Reads the child list with no visit before it, so the order has to be right as soon as a z
    // value changes.
    auto tags = [&] {
        std::vector<int> out;
        for (Node* c : parent->getChildren()) out.push_back(c->getTag());
        return out;
    };
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 0, 2, 5, 3}));
    // The value is the same as before, yet the node still moves behind 2 and 5: setting z counts
    // as a new arrival.
    made[0]->setZOrder(0);  // goes last among its equals
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 2, 5, 0, 3}));
    made[3]->setZOrder(-1);
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 3, 2, 5, 0}));
    EXPECT_EQ(parent->getChildByTag(5), made[5]);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    parent->removeChildByTag(2);
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 3, 5, 0}));
    EXPECT_EQ(parent->getChildrenCount(), 5u);
    // The removed node can still be read because no frame has run in this test, and the pool still
    // holds it.
    EXPECT_EQ(made[2]->getParent(), nullptr);
}

TEST_F(NodeTest, AddChildRefusesBadChildren) {
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    a->addChild(nullptr);
    a->addChild(a);
    Node* other = Node::create();
    other->addChild(b);  // already has a parent
    // a is already b's parent; taking it as b's child would make a loop that no walk through the
    // tree could leave.
    b->addChild(a);      // a cycle
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_TRUE(logged("null child"));
    EXPECT_TRUE(logged("already has a parent"));
}

TEST_F(NodeTest, RetainedChildOutlivesItsParent) {
    Node* child = Node::create();
    child->retain();
    {
        // Made with new and not put in the pool, so the release below destroys the parent at once.
        Node* parent = new Node();
        parent->addChild(child);
        EXPECT_EQ(child->getParent(), parent);
        parent->release();
    }
    // A child that outlives its parent must not keep a pointer to it, so the parent's destruction
    // has to clear this.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 2u);  // ours and the pool's
    child->release();
}

TEST_F(NodeTest, LifecycleReachesGrandchildrenAndLateChildren) {
    Scene* scene = Scene::create();
    Probe* a = Probe::create(&j, "a");
    Probe* b = Probe::create(&j, "b");
    a->addChild(b);
    scene->addChild(a);
    director()->runWithScene(scene);
    frames(1);
    // The whole tree enters before any node gets its finish hook, and a parent comes before its
    // child in both rounds.
    EXPECT_EQ(j, (std::vector<std::string>{"a.enter", "b.enter", "a.finish", "b.finish"}));
    EXPECT_TRUE(b->isRunning());

    j.clear();
    Probe* late = Probe::create(&j, "late");
    a->addChild(late);  // added to a running parent: both hooks at once
    EXPECT_EQ(j, (std::vector<std::string>{"late.enter", "late.finish"}));

    j.clear();
    a->removeFromParent(false);
    EXPECT_EQ(j, (std::vector<std::string>{"a.exit", "b.exit", "late.exit"}));
    // late was created after the last frame, so the pool still holds it and it can be asked. a and
    // b had lost that reference and went with the removal.
    EXPECT_FALSE(late->isRunning());
}

TEST_F(NodeTest, TimersAndActionsWaitOffStageAndCleanupStopsThem) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    frames(1);

    RefPtr<Probe> held(Probe::create(&j, "p"));  // built, kept, not yet on stage
    Probe* p = held.get();
    // An interval of 0 means once per frame, so ticks can be compared with the number of frames.
    p->schedule(&Probe::tick, 0.f);
    p->runAction(MoveBy::create(1.f, Point(60, 0)));
    frames(30);  // built but not on stage: nothing counts
    EXPECT_EQ(p->ticks, 0);
    EXPECT_EQ(p->getPositionX(), 0);

    scene->addChild(p);
    frames(30);
    EXPECT_EQ(p->ticks, 30);
    EXPECT_NEAR(p->getPositionX(), 30, 1e-3);

    // The reference in held keeps the node alive while it has no parent.
    p->removeFromParent(false);  // no clean-up: paused, kept
    frames(10);
    EXPECT_EQ(p->ticks, 30);
    EXPECT_EQ(p->numberOfRunningActions(), 1u);
    scene->addChild(p);
    frames(30);
    EXPECT_EQ(p->ticks, 60);
    // The move goes on from 30 and ends at 60 after 60 frames on stage; a restart would have been
    // at 60 only by starting over from 30 at half speed.
    EXPECT_NEAR(p->getPositionX(), 60, 1e-3);

    Node* child = Node::create();
    p->addChild(child);
    child->runAction(RotateBy::create(10.f, 90));
    p->runAction(ScaleTo::create(10.f, 2));
    p->removeFromParent(true);  // clean-up reaches the child too
    EXPECT_EQ(p->numberOfRunningActions(), 0u);
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    EXPECT_FALSE(p->isScheduled(&Probe::tick));
}

// A node whose timer removes it (and a sibling) from the scene with clean-up.
class SelfRemover : public Node {
public:
    static SelfRemover* create() { return createAutoreleased<SelfRemover>(); }
    void leave(float) {
        // The counter belongs to the test, so it can still be read after the node is gone.
        ++*calls;
        if (victim) victim->removeFromParent(true);
        removeFromParent(true);  // the last reference: the node dies once the callback returns
    }
    // Not owned: the scene keeps the victim, and the pointer is good only until it is removed.
    Node* victim = nullptr;
    int* calls = nullptr;
};

TEST_F(NodeTest, NodesRemovedInsideTheirOwnCallbacksGoCleanly) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    frames(1);
    int calls = 0;
    SelfRemover* a = SelfRemover::create();
    ASSERT_NE(a, nullptr);
    Node* victim = Node::create();
    a->victim = victim;
    a->calls = &calls;
    scene->addChild(a);
    scene->addChild(victim);
    a->schedule(&SelfRemover::leave, 0.1f);
    // A second callback source on the same node: removal from inside the timer has to end this
    // action too.
    a->runAction(RotateBy::create(1, 90));
    // Due in the same frame, after a's timer: it must not fire once a has removed the victim.
    victim->schedule(Selector([](float) { ADD_FAILURE() << "a removed node's timer fired"; }, victim, 1),
                     0.1f);
    victim->runAction(MoveBy::create(1, Point(1, 1)));
    // The timer is due in frames 6 and 12. A count of 1 shows that it did not fire again after
    // removing its own node.
    frames(12);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // A target left behind here would mean that the manager still lists a node that has been
    // removed.
    EXPECT_EQ(director()->getActionManager()->numberOfTargets(), 0u);
}

TEST_F(NodeTest, VisitDrawsNegativeChildrenFirstAndSkipsHidden) {
    Probe* root = Probe::create(&j, "root");
    root->addChild(Probe::create(&j, "front"), 1);
    root->addChild(Probe::create(&j, "back"), -1);
    root->addChild(Probe::create(&j, "zero"), 0);
    Probe* hidden = Probe::create(&j, "hidden");
    hidden->addChild(Probe::create(&j, "underHidden"));
    hidden->setVisible(false);
    root->addChild(hidden, 0);
    // Children with negative z are drawn before the node itself, the rest after it. A hidden node
    // is skipped along with everything below it.
    root->visit();
    EXPECT_EQ(j, (std::vector<std::string>{"back.draw", "root.draw", "zero.draw", "front.draw"}));
    // Every push made during the visit has been popped again, on the skipped branch as well.
    EXPECT_EQ(MatrixStack::modelView().depth(), 1u);
}

// A node that records the model-view top it is drawn with.
class TopRecorder : public Node {
public:
    static TopRecorder* create() { return createAutoreleased<TopRecorder>(); }
    // Stores the transform as it stands at the moment of drawing, because the stack changes again
    // once the visit moves on.
    void draw() override { seen = MatrixStack::modelView().top(); }
    AffineTransform seen;
};

TEST_F(NodeTest, VisitOutsideAFrameUsesOnlyTheNodesOwnTransform) {
    Node* parent = Node::create();
    parent->setPosition(500, 500);
    TopRecorder* n = TopRecorder::create();
    ASSERT_NE(n, nullptr);
    n->setPosition(10, 20);
    parent->addChild(n);
    n->visit();  // as a capture or a canvas stamp does
    // visit builds on the stack's top and does not climb to the parents, so the parent's (500,
    // 500) is missing.
    EXPECT_EQ(n->seen, AffineTransform::translation(10, 20));

    MatrixStack::modelView().load(AffineTransform::translation(-10, -20));  // a caller's own origin
    n->visit();
    EXPECT_EQ(n->seen, AffineTransform::identity());
    // The stack is shared by all code that draws, so a loaded origin has to be cleared or it would
    // shift the next visit.
    MatrixStack::modelView().loadIdentity();

    parent->visit();
    EXPECT_EQ(n->seen, AffineTransform::translation(510, 520));
}

TEST_F(NodeTest, LayerAndSceneDefaults) {
    auto view = RefPtr<GLView>(GLView::create());
    view->setFrameSize(1366, 768);
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_HEIGHT);
    // Layers and scenes take their size from the director's view when created, so the view has to
    // be set first.
    director()->setOpenGLView(view.get());
    for (Node* n : {static_cast<Node*>(Layer::create()), static_cast<Node*>(Scene::create())}) {
        EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(n->getAnchorPoint(), Point(0.5f, 0.5f));
        EXPECT_EQ(n->getContentSize(), Size(1366, 768));
    }
    // The dental mouth layer: placed by its corner, scaled towards its centre.
    Layer* mouth = Layer::create();
    mouth->setContentSize(Size(1024, 768));
    mouth->setPosition(100, 0);
    mouth->setScale(0.75f);
    // Scaling by 0.75 about the centre (512, 384) moves the corner inwards by a quarter of it,
    // (128, 96). The centre itself only shifts by the position, to (612, 384).
    expectNear(mouth->convertToWorldSpace(Point(0, 0)), Point(100 + 128, 96));
    expectNear(mouth->convertToWorldSpace(Point(512, 384)), Point(612, 384));

    Node* plain = Node::create();
    EXPECT_EQ(plain->getAnchorPoint(), Point(0, 0));
    EXPECT_EQ(plain->getContentSize(), Size(0, 0));
    EXPECT_EQ(plain->getOpacity(), 255);
    plain->setOpacity(3);  // a node that does not draw keeps no opacity
    EXPECT_EQ(plain->getOpacity(), 255);
}

}  // namespace
}  // namespace eng::test
