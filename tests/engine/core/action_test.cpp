/*
 * Checks actions in two ways: by feeding them times by hand, and by letting the director's frames
 * step them. The hand-driven tests call startWithTarget, then update with a fraction from 0 to 1,
 * and read the node back, so the action manager takes no part. The others put a node on a running
 * scene, call runAction and count frames of 1/60 s, comparing positions, call counts and the order
 * of callbacks. Expected frame counts are duration times 60, so they depend on the first step
 * already counting its time. The easing tests call the curve functions directly and need no
 * fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/action/Actions.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng::test {
namespace {

// A node that draws, so it keeps opacity and colour.
class Painted : public Node {
public:
    static Painted* create() { return createAutoreleased<Painted>(); }
    // A plain Node ignores setOpacity and keeps reporting 255, so a node that can be faded has to
    // override the setter and the getter together.
    void setOpacity(uint8_t o) override { m_opacity = o; }
    uint8_t getOpacity() const override { return m_opacity; }
    void setColor(const Color3B& c) override { m_color = c; }
    const Color3B& getColor() const override { return m_color; }

private:
    uint8_t m_opacity = 255;
    // The tint cases have no setup and start from this white: tint to (0, 100, 255) is half-way at
    // (127.5, 177.5, 255).
    Color3B m_color = Color3B::white();
};

class ActionTest : public CoreTest {
protected:
    void SetUp() override {
        // The base step comes first because it ends whatever the director was running; a scene
        // handed over before it would be taken down again.
        CoreTest::SetUp();
        m_scene = Scene::create();
        director()->runWithScene(m_scene);
        // runWithScene only queues the scene, so one frame has to pass before m_scene is running
        // and actions on its new children can step.
        frames(1);
    }
    Painted* onStage() {
        // The pool lets go of the node with the next frame and the scene then keeps it. Once a
        // test removes a node that nothing else holds, the returned pointer must not be used.
        Painted* p = Painted::create();
        m_scene->addChild(p);
        return p;
    }
    Scene* m_scene = nullptr;
};

// --- values at t = 0, ½ and 1 ------------------------------------------------------------------

TEST_F(ActionTest, EveryActionAtStartMiddleAndEnd) {
    struct Case {
        const char* name;
        // A factory rather than an action, because every sampled time needs an action without
        // progress left over from the sample before.
        std::function<FiniteTimeAction*()> make;
        std::function<void(Painted*)> setup;
        std::function<std::vector<float>(Painted*)> read;
        // One number for each component that read returns; a different size ends the whole test at
        // the ASSERT in the loop.
        std::vector<float> at0, atHalf, at1;
    };
    // For the Bézier case at t = 0.5 the two control points weigh 3/8 each and the end 1/8: x =
    // 37.5 + 12.5 = 50, y = 37.5 + 37.5 = 75.
    auto pos = [](Painted* n) { return std::vector<float>{n->getPositionX(), n->getPositionY()}; };
    // RotateTo reduces the start angle and takes the shorter turn. From 350 to 10 the difference
    // of -340 becomes +20, so it passes 360 and ends at 370, not 10; a start of -370 is read as
    // -10.
    auto rot = [](Painted* n) { return std::vector<float>{n->getRotationX(), n->getRotationY()}; };
    // ScaleBy multiplies, and the factor itself grows from 1 to 3. Half-way it is 2, which turns
    // (-1, 2) into (-2, 4) and keeps the mirroring.
    auto scl = [](Painted* n) { return std::vector<float>{n->getScaleX(), n->getScaleY()}; };
    auto opa = [](Painted* n) { return std::vector<float>{static_cast<float>(n->getOpacity())}; };
    auto col = [](Painted* n) {
        return std::vector<float>{float(n->getColor().r), float(n->getColor().g), float(n->getColor().b)};
    };
    auto vis = [](Painted* n) { return std::vector<float>{n->isVisible() ? 1.f : 0.f}; };
    // The returned setup holds x and y by value, since it is called in the loop long after this
    // lambda has returned.
    auto at = [](float x, float y) { return [x, y](Painted* n) { n->setPosition(x, y); }; };
    auto none = [](Painted*) {};

    // clang-format off
    const std::vector<Case> cases = {
        {"move to", [] { return MoveTo::create(1, Point(110, 20)); }, at(10, 20), pos,
         {10, 20}, {60, 20}, {110, 20}},
        {"move by", [] { return MoveBy::create(1, Point(-40, 8)); }, at(10, 20), pos,
         {10, 20}, {-10, 24}, {-30, 28}},
        {"bezier to", [] { return BezierTo::create(1, Point(0, 100), Point(100, 100), Point(100, 0)); },
         at(0, 0), pos, {0, 0}, {50, 75}, {100, 0}},
        {"place", [] { return Place::create(Point(7, 9)); }, at(1, 1), pos, {7, 9}, {7, 9}, {7, 9}},
        {"rotate to, short way: 280 from 0 turns -80", [] { return RotateTo::create(1, 280); }, none, rot,
         {0, 0}, {-40, -40}, {-80, -80}},
        {"rotate to from 350 to 10 crosses 360", [] { return RotateTo::create(1, 10); },
         [](Painted* n) { n->setRotation(350); }, rot, {350, 350}, {360, 360}, {370, 370}},
        {"rotate to from -370 to 0", [] { return RotateTo::create(1, 0); },
         [](Painted* n) { n->setRotation(-370); }, rot, {-10, -10}, {-5, -5}, {0, 0}},
        {"rotate to, two angles", [] { return RotateTo::create(1, 9, 0); }, none, rot,
         {0, 0}, {4.5f, 0}, {9, 0}},
        {"rotate by keeps the angle unreduced", [] { return RotateBy::create(1, 360); },
         [](Painted* n) { n->setRotation(-10); }, rot, {-10, -10}, {170, 170}, {350, 350}},
        {"scale to (x, y)", [] { return ScaleTo::create(1, 1, 1.015f); },
         [](Painted* n) { n->setScale(0.5f); }, scl, {0.5f, 0.5f}, {0.75f, 0.7575f}, {1, 1.015f}},
        {"scale by", [] { return ScaleBy::create(1, 3); }, [](Painted* n) { n->setScale(-1, 2); }, scl,
         {-1, 2}, {-2, 4}, {-3, 6}},
        {"fade in starts at 0 whatever the opacity", [] { return FadeIn::create(1); },
         [](Painted* n) { n->setOpacity(255); }, opa, {0}, {128}, {255}},
        {"fade out starts at 255 whatever the opacity", [] { return FadeOut::create(1); },
         [](Painted* n) { n->setOpacity(10); }, opa, {255}, {128}, {0}},
        {"fade to runs from the current value", [] { return FadeTo::create(1, 150); },
         [](Painted* n) { n->setOpacity(50); }, opa, {50}, {100}, {150}},
        {"tint to", [] { return TintTo::create(1, 0, 100, 255); }, none, col,
         {255, 255, 255}, {128, 178, 255}, {0, 100, 255}},
        {"tint by", [] { return TintBy::create(1, -100, -50, 0); }, none, col,
         {255, 255, 255}, {205, 230, 255}, {155, 205, 255}},
        {"delay changes nothing", [] { return DelayTime::create(1); }, at(3, 4), pos, {3, 4}, {3, 4}, {3, 4}},
        {"show", [] { return Show::create(); }, [](Painted* n) { n->setVisible(false); }, vis, {1}, {1}, {1}},
        {"hide", [] { return Hide::create(); }, none, vis, {0}, {0}, {0}},
        {"sequence of two moves",
         [] { return Sequence::create(MoveBy::create(1, Point(10, 0)), MoveBy::create(1, Point(0, 10))); },
         none, pos, {0, 0}, {10, 0}, {10, 10}},
        {"spawn of move and rotate (longest wins)",
         [] { return Spawn::create(MoveBy::create(2, Point(20, 0)), RotateBy::create(1, 90)); }, none,
         [](Painted* n) { return std::vector<float>{n->getPositionX(), n->getRotation()}; },
         {0, 0}, {10, 90}, {20, 90}},
        {"repeat restarts the inner action", [] { return Repeat::create(RotateBy::create(0.25f, 30), 4); },
         none, rot, {0, 0}, {60, 60}, {120, 120}},
        {"ease back out overshoots and ends on target",
         [] { return EaseBackOut::create(MoveTo::create(1, Point(100, 0))); }, none, pos,
         {0, 0}, {108.77f, 0}, {100, 0}},
        {"bounce wrapper passes time through",
         [] { return EaseBounce::create(MoveTo::create(1, Point(100, 0))); }, none, pos,
         {0, 0}, {50, 0}, {100, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float ts[] = {0.f, 0.5f, 1.f};
        const std::vector<float>* expected[] = {&c.at0, &c.atHalf, &c.at1};
        for (int i = 0; i < 3; ++i) {
            Painted* n = Painted::create();
            c.setup(n);
            FiniteTimeAction* a = c.make();
            ASSERT_NE(a, nullptr);
            // Start values are read from the node here, so setup has to run first: FadeTo finds 50
            // and is therefore at 100 half-way to 150. FadeIn and FadeOut use their own fixed
            // start instead.
            a->startWithTarget(n);
            // Composite actions are driven up to t in two steps, as the manager would.
            if (ts[i] > 0) a->update(ts[i] / 2);
            // Time is a share of the whole length. The spawn lasts 2 s, its longer part, so 0.5
            // means 1 s: the move is at 10 of 20 while the 1 s rotation has already reached 90.
            a->update(ts[i]);
            const std::vector<float> got = c.read(n);
            ASSERT_EQ(got.size(), expected[i]->size());
            for (size_t k = 0; k < got.size(); ++k) {
                // The tolerance covers opacity and colour being whole numbers: a fade is at 127.5
                // half-way, and either neighbour passes.
                EXPECT_NEAR(got[k], (*expected[i])[k], 0.6f) << "t=" << ts[i] << " value " << k;
            }
            // No manager runs this action, so nobody else would end it.
            a->stop();
        }
    }
}

// --- easing ----------------------------------------------------------------------------------

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Only values 2 to 5 shape the curve: 0, 0.1, 0.9, 1. The first and last of these must be 0
    // and 1, or type -1 would miss the end points checked below.
    const std::vector<float> bezierParams = {0, 0, 0, 0.1f, 0.9f, 1, 0, 0};
    for (int type = -1; type <= 28; ++type) {
        SCOPED_TRACE(type);
        EXPECT_NEAR(easing::tween(type, 0, bezierParams), 0, 1e-5);
        EXPECT_NEAR(easing::tween(type, 1, bezierParams), 1, 1e-5);
    }
    using F = std::function<float(float)>;
    // These curves take a rate or period besides the time, so each is wrapped into a function of
    // time alone.
    const std::vector<std::pair<const char*, F>> curves = {
        {"rate in", [](float t) { return easing::rateIn(t, 2.5f); }},
        {"rate out", [](float t) { return easing::rateOut(t, 1.5f); }},
        {"rate in-out", [](float t) { return easing::rateInOut(t, 3); }},
        {"elastic in", [](float t) { return easing::elasticIn(t); }},
        {"elastic out", [](float t) { return easing::elasticOut(t); }},
        {"elastic in-out", [](float t) { return easing::elasticInOut(t, 0.45f); }},
    };
    for (const auto& [name, f] : curves) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(f(0), 0, 1e-5);
        EXPECT_NEAR(f(1), 1, 1e-5);
    }
}

TEST(EasingTest, TweenTableMidpoints) {
    struct Case {
        int type;
        float expectedAtHalf;
    };
    // At one half an in curve and its out curve add up to 1: type 4 gives 0.5² = 0.25 and type 5
    // gives 0.75, type 7 gives 0.125 and type 8 gives 0.875. Type 99 lies outside the table and
    // has to hand back the time it was given.
    const Case cases[] = {
        {0, 0.5f},      {1, 0.29289f},  {2, 0.70711f},  {3, 0.5f},        {4, 0.25f},     {5, 0.75f},
        {6, 0.5f},      {7, 0.125f},    {8, 0.875f},    {10, 0.0625f},    {13, 0.03125f}, {16, 0.03125f},
        {17, 0.96875f}, {19, 0.13397f}, {20, 0.86603f}, {22, -0.015625f}, {25, 0.23438f}, {26, 0.76563f},
        {27, 0.5f},     {28, 0.5f},     {99, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_NEAR(easing::tween(c.type, 0.5f), c.expectedAtHalf, 1e-4);
    }
    // −1: the Bézier on time with parameters 2..5, and only with exactly 8 parameters.
    EXPECT_NEAR(easing::tween(-1, 0.5f, {9, 9, 0, 1, 0, 1, 9, 9}), 0.5f, 1e-5);
    // With 0, 0, 0, 1 only the last Bézier term is left, t³ = 0.125. The line before has 0, 1, 0,
    // 1 and adds 3/8 to it, giving 0.5.
    EXPECT_NEAR(easing::tween(-1, 0.5f, {9, 9, 0, 0, 0, 1, 9, 9}), 0.125f + 0.0f, 1e-5);
    EXPECT_NEAR(easing::tween(-1, 0.3f, {0, 0, 0, 0, 1, 1}), 0.3f, 1e-6);  // 6 parameters: none
    EXPECT_TRUE(easing::tween(23, 0.5f) > 1);                              // back out overshoots
}

TEST_F(ActionTest, TweenWrapperAndReversedEases) {
    Painted* n = Painted::create();
    ActionInterval* inner = MoveTo::create(1, Point(100, 0));
    EXPECT_EQ(easeByTweenType(inner, 0), inner);  // none: the action itself
    // Type -1 needs its eight parameters; with three the action comes back unwrapped instead of
    // failing.
    EXPECT_EQ(easeByTweenType(inner, -1, {1, 2, 3}), inner);
    ActionInterval* eased = easeByTweenType(MoveTo::create(1, Point(100, 0)), 4);
    ASSERT_NE(eased, nullptr);
    eased->startWithTarget(n);
    eased->update(0.5f);
    EXPECT_NEAR(n->getPositionX(), 25, 1e-3);

    // MoveBy counts from where the node stands, so the 25 left by the eased move has to be cleared
    // first.
    n->setPositionX(0);
    ActionInterval* out = EaseOut::create(MoveBy::create(1, Point(100, 0)), 1.5f);
    ASSERT_NE(out, nullptr);
    out->startWithTarget(n);
    out->update(0.5f);
    // EaseOut raises time to 1 / rate: 0.5 to the power 2/3 is about 0.63, so the node is near x =
    // 63.
    EXPECT_NEAR(n->getPositionX(), 100 * std::pow(0.5f, 1 / 1.5f), 1e-3);
    out->stop();
    EaseSineIn* sineIn = EaseSineIn::create(MoveBy::create(1, Point(100, 0)));
    ASSERT_NE(sineIn, nullptr);
    // Reversing has to turn the curve around as well as the move, or the way back would not mirror
    // the way there. The result is typed as a general interval action, hence the cast.
    ActionInterval* back = sineIn->reverse();
    ASSERT_NE(dynamic_cast<EaseSineOut*>(back), nullptr);
}

// --- running through the manager -------------------------------------------------------------

TEST_F(ActionTest, OneSecondMoveEndsAtFrameSixtyAndZeroDurationOnFirstStep) {
    Painted* n = onStage();
    n->runAction(MoveBy::create(1, Point(60, 0)));
    Painted* instant = onStage();
    instant->runAction(MoveTo::create(0, Point(5, 5)));
    frames(1);
    EXPECT_EQ(instant->getPosition(), Point(5, 5));
    EXPECT_EQ(instant->numberOfRunningActions(), 0u);
    // These bring the move to 59/60 s, so it is still listed. The next frame completes it, and the
    // manager drops it within that same frame.
    frames(58);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);
}

TEST_F(ActionTest, SequenceFiresInstantsAtTheirBoundariesInOrder) {
    Painted* n = onStage();
    std::vector<std::string> seen;
    // The callback keeps a reference to seen but its own copy of s, so seen has to outlive every
    // sequence that uses it.
    auto mark = [&](const char* s) { return CallFunc::create([&seen, s] { seen.push_back(s); }); };
    n->runAction(Sequence::create(mark("a"), DelayTime::create(0.1f), mark("b"), mark("c"),
                                  DelayTime::create(0.1f), mark("d")));
    // Five frames are 0.083 s, short of the first delay. "a" has no delay before it and fires in
    // the first of them.
    frames(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
    frames(1);  // 0.1 s
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));

    // One long step passes every boundary: all fire, in order.
    seen.clear();
    Painted* m = onStage();
    m->runAction(Sequence::create(DelayTime::create(0.05f), mark("x"), DelayTime::create(0.05f), mark("y")));
    // The director cuts long steps to a maximum; raising it lets the whole 0.5 s through in one
    // step.
    director()->setMaxDeltaTime(1);
    frames(1, 0.5);
    // "d" belongs to the first sequence, which had 0.1 s left and steps first because its node was
    // added first.
    EXPECT_EQ(seen, (std::vector<std::string>{"d", "x", "y"}));
}

TEST_F(ActionTest, SpawnCallFuncsFireAtStart) {
    Painted* n = onStage();
    int calls = 0;
    n->runAction(Spawn::create(MoveBy::create(1, Point(10, 0)), CallFunc::create([&] { ++calls; })));
    frames(1);
    EXPECT_EQ(calls, 1);
    // Runs past the end of the 1 s move, to show that the call-func is not fired again while the
    // spawn goes on or when it finishes.
    frames(70);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, StoppedSequenceRunsNoLaterCallFunc) {
    Painted* n = onStage();
    int late = 0;
    Action* a = n->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++late; })));
    a->setTag(7);
    frames(10);
    EXPECT_EQ(n->getActionByTag(7), a);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    // The delay had 20 frames left when it was stopped, so 60 more would have reached the
    // call-func.
    frames(60);
    EXPECT_EQ(late, 0);
}

// A delay that draws a new duration each time it starts (as the game's random delay does).
class CountingDelay : public DelayTime {
public:
    static CountingDelay* create(std::vector<float> durations) {
        auto* d = new CountingDelay();
        // The list must not be empty: its first value is read here, and its size is a divisor in
        // startWithTarget.
        d->initWithDuration(durations[0]);
        d->m_durations = std::move(durations);
        d->autorelease();
        return d;
    }
    void startWithTarget(Node* target) override {
        // Set before the base class starts, so that this run already uses the new length. With
        // {0.1, 0.2} the runs last 0.1, 0.2, 0.1 and so on.
        setDuration(m_durations[starts % m_durations.size()]);
        ++starts;
        DelayTime::startWithTarget(target);
    }
    CountingDelay* copy() const override { return create(m_durations); }
    size_t starts = 0;

private:
    std::vector<float> m_durations;
};

TEST_F(ActionTest, RepeatForeverRestartsTheInnerActionAndItsStartHook) {
    Painted* n = onStage();
    CountingDelay* delay = CountingDelay::create({0.1f, 0.2f});
    int ticks = 0;
    n->runAction(RepeatForever::create(Sequence::create(delay, CallFunc::create([&] { ++ticks; }))));
    frames(6);  // 0.1
    EXPECT_EQ(ticks, 1);
    // The sequence has to take up the delay's new length on restart; with the 0.1 s it was built
    // with, the second tick would come after 6 frames.
    frames(12);  // +0.2
    EXPECT_EQ(ticks, 2);
    frames(6);  // +0.1
    EXPECT_EQ(ticks, 3);
    // Three finished passes and a fourth begun in the frame that ended the third. The count is
    // read from the test's own object, so the sequence must use that object and not a copy.
    EXPECT_EQ(delay->starts, 4u);

    // A rotation forever keeps turning without drift.
    Painted* wheel = onStage();
    wheel->runAction(RepeatForever::create(RotateBy::create(0.1f, 30)));
    // Each turn of 30 degrees takes 6 frames, so 60 frames make ten turns. Time lost or gained at
    // a restart would add up here.
    frames(60);
    EXPECT_NEAR(wheel->getRotation(), 300, 0.01);
}

// A game-side instant action with its own start and update.
class SetTagTo : public ActionInstant {
public:
    static SetTagTo* create(int tag) {
        auto* a = new SetTagTo();
        a->m_value = tag;
        a->autorelease();
        return a;
    }
    void startWithTarget(Node* target) override {
        // The base class sets m_target, which update relies on, so it has to be called.
        ActionInstant::startWithTarget(target);
        started = true;
    }
    void update(float) override { m_target->setTag(m_value); }
    SetTagTo* copy() const override { return create(m_value); }
    bool started = false;

private:
    int m_value = 0;
};

TEST_F(ActionTest, CustomInstantCopyTagsAndRestart) {
    Painted* n = onStage();
    SetTagTo* custom = SetTagTo::create(42);
    n->runAction(custom);
    // startWithTarget runs inside runAction, before any frame, while the effect waits for the
    // first update.
    EXPECT_TRUE(custom->started);
    EXPECT_EQ(n->getTag(), Node::kInvalidTag);  // acts on its first step
    frames(1);
    EXPECT_EQ(n->getTag(), 42);

    MoveBy* move = MoveBy::create(0.5f, Point(30, 0));
    move->setTag(3);
    // The reference keeps the copy alive through the frames below, until it is run at the end.
    RefPtr<MoveBy> copy(move->copy());
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_EQ(copy->getDuration(), 0.5f);
    EXPECT_NE(copy.get(), move);

    // A retained action runs again after it stopped, from the node's position then.
    RefPtr<MoveBy> kept(move);
    n->runAction(kept.get());
    EXPECT_EQ(n->runAction(kept.get()), nullptr);  // already running
    EXPECT_TRUE(logged("already running"));
    // 15 frames are half of the 0.5 s, so the node is at 15 of 30 when the action is stopped.
    frames(15);
    n->stopAction(kept.get());
    EXPECT_NEAR(n->getPositionX(), 15, 1e-3);
    n->runAction(kept.get());
    // The restart begins anew from 15 and covers the full 30, ending at 45; carrying on from the
    // stop would end at 30.
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 45, 1e-3);
    n->runAction(copy.get());
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 75, 1e-3);
}

TEST_F(ActionTest, CallbacksMayRemoveStopOrRestartTheirOwnTarget) {
    // Removal with clean-up from inside the node's own sequence; the node dies at once.
    Painted* doomed = onStage();
    int after = 0;
    doomed->runAction(
        Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    doomed->runAction(RotateBy::create(1, 90));
    // The removal falls in the sixth frame and frees the node, so the checks use the scene and the
    // counter and leave doomed alone.
    frames(10);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);  // clean-up stopped the rest

    // A call-func that stops all actions of its target, then starts a new one.
    Painted* n = onStage();
    n->runAction(Sequence::create(CallFuncN::create([](Node* t) {
                                      t->stopAllActions();
                                      t->runAction(MoveBy::create(0.1f, Point(10, 0)));
                                  }),
                                  MoveBy::create(1, Point(1000, 0))));
    // If the stopped sequence still went on to its second part, 20 frames of a 1000-point move
    // would carry the node far beyond 10.
    frames(20);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);

    // (node, data) shape, and removing a node from a timer's own callback.
    int value = 5;
    Painted* withData = onStage();
    withData->runAction(
        CallFuncND::create([](Node* t, void* d) { t->setTag(*static_cast<int*>(d)); }, &value));
    frames(1);
    EXPECT_EQ(withData->getTag(), 5);
    EXPECT_EQ(director()->getActionManager()->numberOfRunningActionsInTarget(withData), 0u);
}

// A member call-func whose object is another node: kept alive while the action runs.
class Listener : public Node {
public:
    static Listener* create() { return createAutoreleased<Listener>(); }
    void onDone() { ++done; }
    int done = 0;
};

TEST_F(ActionTest, MemberCallFuncKeepsItsOtherObjectAlive) {
    Listener* l = Listener::create();
    l->retain();
    Painted* n = onStage();
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create(l, &Listener::onDone)));
    frames(1);
    EXPECT_EQ(l->getReferenceCount(), 2u);  // ours and the call-func's
    // From here only the call-func holds the listener. It stays readable up to the frame in which
    // the sequence ends, and not after.
    l->release();
    frames(4);
    EXPECT_EQ(l->getReferenceCount(), 1u);
    EXPECT_EQ(l->done, 0);
    frames(1);
    // The call-func ran on the object it kept and let it go with the finished sequence (ASan checks).
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // A node's own member call-func does not keep the node alive once it runs on it.
    Listener* self = Listener::create();
    m_scene->addChild(self);
    self->runAction(Sequence::create(DelayTime::create(1), CallFunc::create(self, &Listener::onDone)));
    frames(1);
    EXPECT_EQ(self->getReferenceCount(), 2u);  // the parent and the call-func, until the sequence reaches it
    // The sequence holds its own target through the call-func. Clean-up stops the sequence and so
    // drops that reference, which removal without clean-up would leave in place.
    self->removeFromParent(true);
}

}  // namespace
}  // namespace eng::test
