/*
 * Feeds raw touch reports into a TouchDispatcher and checks which delegates hear them, in which
 * order, and what happens when delegates change the registrations during a delivery. Probe acts as
 * both delegate kinds: every call appends a word to the fixture's journal, and targeted calls then
 * run a hook that may call back into the dispatcher. A test registers probes, sends a phase and
 * compares take() with the expected words; since take() empties the journal, it must be called
 * between phases that are checked separately.
 */
#include "engine/input/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"

using namespace eng;

namespace {

// Writes one word per delivery into a shared journal: "A.began0" for a targeted call, "S.moved[0,1]"
// for a standard one. A hook runs after its word is written.
class Probe : public Ref, public TargetedTouchDelegate, public StandardTouchDelegate {
public:
    Probe(std::vector<std::string>& journal, std::string name, bool claimsTouches, bool* destroyed)
        : claims(claimsTouches), m_journal(journal), m_name(std::move(name)), m_destroyed(destroyed) {}
    ~Probe() override {
        if (m_destroyed) *m_destroyed = true;
    }

    bool claims;
    std::function<bool(const Touch*)> claimIf;  // overrides `claims` when set
    std::function<void(Touch*)> began, moved, ended, cancelled;

    // The hook runs before the answer is worked out, so it can remove, re-add or cancel while the
    // dispatcher does not yet know whether this probe claims the touch.
    bool onTouchBegan(Touch* t, Event*) override {
        note("began", t, began);
        return claimIf ? claimIf(t) : claims;
    }
    void onTouchMoved(Touch* t, Event*) override { note("moved", t, moved); }
    void onTouchEnded(Touch* t, Event*) override { note("ended", t, ended); }
    void onTouchCancelled(Touch* t, Event*) override { note("cancelled", t, cancelled); }
    void onTouchesBegan(const TouchSet& s, Event*) override { noteSet("began", s); }
    void onTouchesMoved(const TouchSet& s, Event*) override { noteSet("moved", s); }
    void onTouchesEnded(const TouchSet& s, Event*) override { noteSet("ended", s); }
    void onTouchesCancelled(const TouchSet& s, Event*) override { noteSet("cancelled", s); }

private:
    // The word goes in before the hook, so anything the hook causes to be delivered follows it in
    // the journal.
    void note(const char* phase, Touch* t, const std::function<void(Touch*)>& hook) {
        m_journal.push_back(m_name + "." + phase + std::to_string(t->getId()));
        if (hook) hook(t);
    }
    // Ids are joined in the order the set yields them, as in "S.ended[0,1]". No hook runs for
    // standard calls.
    void noteSet(const char* phase, const TouchSet& s) {
        std::string ids;
        for (const Touch* t : s) ids += (ids.empty() ? "" : ",") + std::to_string(t->getId());
        m_journal.push_back(m_name + "." + phase + "[" + ids + "]");
    }

    std::vector<std::string>& m_journal;
    std::string m_name;
    bool* m_destroyed;
};

class TouchDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](const std::string& tag, const std::string& line) { logLines.push_back(tag + " " + line); });
    }
    // The sink captures `this`; left in place it would write into a destroyed fixture.
    void TearDown() override { setLogSink({}); }

    // A probe the test keeps a reference to.
    Probe* probe(const std::string& name, bool claims = true) {
        probes.push_back(RefPtr<Probe>::adopt(new Probe(journal, name, claims, nullptr)));
        return probes.back().get();
    }
    // A probe held only by the dispatcher once registered; `destroyed` tells when it goes.
    Probe* unownedProbe(const std::string& name, bool* destroyed) {
        // The reference from new passes to the caller, who must release() it after registering;
        // until then nobody else holds the probe.
        return new Probe(journal, name, true, destroyed);
    }
    // The journal since the last call, as one line.
    std::string take() {
        std::string line;
        for (const std::string& word : journal) line += (line.empty() ? "" : " ") + word;
        journal.clear();
        return line;
    }

    std::vector<std::string> journal;
    std::vector<std::string> logLines;
    std::vector<RefPtr<Probe>> probes;  // outlives the dispatcher
    TouchDispatcher dispatcher;
};

TEST_F(TouchDispatcherTest, TargetedBeforeStandardByPriorityThenRegistrationOrder) {
    dispatcher.addStandardDelegate(probe("S1"), -500);
    dispatcher.addTargetedDelegate(probe("B"), 0, false);
    dispatcher.addTargetedDelegate(probe("A"), -12, false);
    dispatcher.addTargetedDelegate(probe("C"), 0, false);
    // -600 is lower than every targeted priority here, yet S0 comes after all four: priorities
    // sort only within one kind. B and C share 0 and keep the order in which they were added.
    dispatcher.addStandardDelegate(probe("S0"), -600);
    dispatcher.addTargetedDelegate(probe("D"), -128, false);

    dispatcher.touchBegan(0, 10, 10);
    EXPECT_EQ(take(), "D.began0 A.began0 B.began0 C.began0 S0.began[0] S1.began[0]");
    dispatcher.touchMoved(0, 11, 10);
    EXPECT_EQ(take(), "D.moved0 A.moved0 B.moved0 C.moved0 S0.moved[0] S1.moved[0]");
    dispatcher.touchEnded(0, 11, 10);
    EXPECT_EQ(take(), "D.ended0 A.ended0 B.ended0 C.ended0 S0.ended[0] S1.ended[0]");
    EXPECT_EQ(dispatcher.getActiveTouchCount(), 0u);
}

// Targeted delegates A (−10), B (0), C (10) and a standard S; one touch through all phases.
struct ClaimCase {
    const char* name;
    // Index 0, 1 and 2 stand for A, B and C, here and in `swallows`.
    bool claims[3];
    bool swallows[3];
    const char* began;
    const char* moved;
    // Compared after touchCancelled(), so it holds cancelled words.
    const char* ended;
};

class ClaimTable : public TouchDispatcherTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ClaimTable, ClaimsAndSwallowing) {
    const ClaimCase& c = GetParam();
    const char* names[] = {"A", "B", "C"};
    // i = 0, 1, 2 gives priorities -10, 0 and 10, so the call order equals the table order.
    for (int i = 0; i < 3; ++i)
        dispatcher.addTargetedDelegate(probe(names[i], c.claims[i]), -10 + 10 * i, c.swallows[i]);
    dispatcher.addStandardDelegate(probe("S"), 0);

    dispatcher.touchBegan(3, 0, 0);
    EXPECT_EQ(take(), c.began);
    dispatcher.touchMoved(3, 1, 1);
    EXPECT_EQ(take(), c.moved);
    dispatcher.touchCancelled(3, 1, 1);
    EXPECT_EQ(take(), c.ended);
}

// Each row runs as its own test. The lambda at the end makes the row's name part of the test name,
// so names must be unique and contain only letters and digits. In MiddleSwallows A claims without
// swallowing and keeps hearing the touch, while B's claim hides it from C and S.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimTable,
    ::testing::Values(
        ClaimCase{"SharedClaims", {true, true, true}, {false, false, false},
                  "A.began3 B.began3 C.began3 S.began[3]", "A.moved3 B.moved3 C.moved3 S.moved[3]",
                  "A.cancelled3 B.cancelled3 C.cancelled3 S.cancelled[3]"},
        ClaimCase{"FirstSwallows", {true, true, true}, {true, false, false},
                  "A.began3", "A.moved3", "A.cancelled3"},
        ClaimCase{"MiddleSwallows", {true, true, true}, {false, true, false},
                  "A.began3 B.began3", "A.moved3 B.moved3", "A.cancelled3 B.cancelled3"},
        // Refusing never swallows, whatever the flag says.
        ClaimCase{"RefusersWithSwallowFlag", {false, true, false}, {true, false, true},
                  "A.began3 B.began3 C.began3 S.began[3]", "B.moved3 S.moved[3]",
                  "B.cancelled3 S.cancelled[3]"},
        ClaimCase{"NobodyClaims", {false, false, false}, {false, false, false},
                  "A.began3 B.began3 C.began3 S.began[3]", "S.moved[3]", "S.cancelled[3]"}),
    [](const ::testing::TestParamInfo<ClaimCase>& param) { return param.param.name; });

TEST_F(TouchDispatcherTest, StandardDelegatesGetTheUnswallowedRestAndNoEmptyCall) {
    Probe* taker = probe("T");
    // Touch 1 is claimed and swallowed, touch 2 refused, so one batch is split between T and S.
    taker->claimIf = [](const Touch* t) { return t->getId() == 1; };
    dispatcher.addTargetedDelegate(taker, 0, true);
    dispatcher.addStandardDelegate(probe("S"), 0);

    dispatcher.handleTouches(TouchPhase::Began, {{1, 0, 0}, {2, 5, 5}});
    EXPECT_EQ(take(), "T.began1 T.began2 S.began[2]");
    dispatcher.handleTouches(TouchPhase::Moved, {{2, 6, 5}, {1, 1, 0}});
    EXPECT_EQ(take(), "T.moved1 S.moved[2]");
    // S gets no call here: touch 1 is the whole batch, and with it swallowed the set for standard
    // delegates would be empty.
    dispatcher.touchEnded(1, 1, 0);
    EXPECT_EQ(take(), "T.ended1");
    dispatcher.touchEnded(2, 6, 5);
    EXPECT_EQ(take(), "S.ended[2]");
}

TEST_F(TouchDispatcherTest, TouchesCarryIdsAndBothCoordinateSpaces) {
    // A 2048 × 1536 view on a 1024 × 768 design: half the pixels, y flipped.
    dispatcher.setViewConverter([](Point p) { return Point(p.x / 2, 768 - p.y / 2); });
    RefPtr<Touch> kept;
    Probe* a = probe("A");
    // The RefPtr takes its own reference, which lets the test read the touch in later phases and
    // after its end.
    a->began = [&kept](Touch* t) { kept = t; };
    dispatcher.addTargetedDelegate(a, 0, false);

    // The converter maps (100, 200) to (50, 768 - 100) = (50, 668). The moves to (300, 600) and
    // (500, 600) give (150, 468) and (250, 468), so the last delta is (100, 0).
    dispatcher.touchBegan(4, 100, 200);
    ASSERT_TRUE(kept);
    EXPECT_EQ(dispatcher.findTouch(4), kept.get());
    dispatcher.touchMoved(4, 300, 600);
    dispatcher.touchMoved(4, 500, 600);
    EXPECT_EQ(kept->getId(), 4);
    EXPECT_EQ(kept->getStartLocation(), Point(50, 668));
    EXPECT_EQ(kept->getPreviousLocation(), Point(150, 468));
    EXPECT_EQ(kept->getLocation(), Point(250, 468));
    EXPECT_EQ(kept->getDelta(), Point(100, 0));
    EXPECT_EQ(kept->getLocationInView(), Point(500, 600));
    EXPECT_EQ(kept->getPreviousLocationInView(), Point(300, 600));
    EXPECT_EQ(kept->getStartLocationInView(), Point(100, 200));

    dispatcher.touchEnded(4, 500, 600);
    EXPECT_EQ(dispatcher.findTouch(4), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u);  // a delegate that kept the touch holds the last reference
}

TEST_F(TouchDispatcherTest, BadReportsAndRegistrationsAreRefusedWithALogLine) {
    Probe* a = probe("A");
    dispatcher.addTargetedDelegate(a, 0, false);

    dispatcher.touchMoved(9, 0, 0);  // never went down
    dispatcher.touchEnded(9, 0, 0);
    EXPECT_EQ(take(), "");

    // Both reports use id 1; the second is dropped, so the touch stays at (0, 0) and A hears one
    // began.
    dispatcher.handleTouches(TouchPhase::Began, {{1, 0, 0}, {1, 5, 5}});
    EXPECT_EQ(take(), "A.began1");
    EXPECT_EQ(dispatcher.findTouch(1)->getLocationInView(), Point(0, 0));

    // Down again without having been lifted: the old touch is cancelled first.
    dispatcher.touchBegan(1, 7, 7);
    EXPECT_EQ(take(), "A.cancelled1 A.began1");
    EXPECT_EQ(dispatcher.getActiveTouchCount(), 1u);

    dispatcher.addTargetedDelegate(nullptr, 0, false);
    dispatcher.addStandardDelegate(nullptr, 0);
    dispatcher.addTargetedDelegate(a, -50, true);  // already registered: the first registration stands
    EXPECT_EQ(dispatcher.getPriority(static_cast<TargetedTouchDelegate*>(a)), 0);
    // A probe is two delegates in one; the cast picks the kind, and `a` was added only as a
    // targeted one.
    EXPECT_FALSE(dispatcher.setPriority(static_cast<StandardTouchDelegate*>(a), 3));
    dispatcher.removeDelegate(static_cast<StandardTouchDelegate*>(a));  // unknown: ignored
    EXPECT_TRUE(dispatcher.isRegistered(static_cast<TargetedTouchDelegate*>(a)));
    EXPECT_EQ(logLines.size(), 8u);
}

TEST_F(TouchDispatcherTest, NothingIsDeliveredWhileDispatchIsOffButTouchesAreTracked) {
    Probe* a = probe("A");
    a->claimIf = [](const Touch* t) { return t->getId() == 0; };
    dispatcher.addTargetedDelegate(a, 0, false);
    dispatcher.addStandardDelegate(probe("S"), 0);
    dispatcher.touchBegan(0, 0, 0);
    take();

    // Touch 0 is claimed by now. The delegates miss its move, but the claim is kept, and both
    // touches stay known for the Ended phase.
    dispatcher.setDispatchEvents(false);
    dispatcher.touchMoved(0, 1, 1);
    dispatcher.touchBegan(1, 0, 0);  // began during the transition: nobody claims it
    EXPECT_EQ(take(), "");
    EXPECT_EQ(dispatcher.getActiveTouchCount(), 2u);

    dispatcher.setDispatchEvents(true);
    // A hears only touch 0, the one it claimed. S needs no claim, so it also gets the end of touch
    // 1, whose began it never heard.
    dispatcher.handleTouches(TouchPhase::Ended, {{0, 2, 2}, {1, 2, 2}});
    EXPECT_EQ(take(), "A.ended0 S.ended[0,1]");
    EXPECT_EQ(dispatcher.findTouch(0), nullptr);
}

TEST_F(TouchDispatcherTest, ObjectOfBothKindsIsReprioritisedAndRemovedAsOne) {
    Probe* both = probe("X");
    dispatcher.addTargetedDelegate(both, 0, false);
    dispatcher.addStandardDelegate(both, 0);
    // Passing the probe without a cast changes both registrations in one call; removeDelegate()
    // below works the same way.
    EXPECT_TRUE(dispatcher.setPriority(both, -7));
    EXPECT_EQ(dispatcher.getPriority(static_cast<StandardTouchDelegate*>(both)), -7);
    dispatcher.touchBegan(0, 0, 0);
    EXPECT_EQ(take(), "X.began0 X.began[0]");
    dispatcher.removeDelegate(both);
    EXPECT_FALSE(dispatcher.isRegistered(static_cast<TargetedTouchDelegate*>(both)));
    EXPECT_FALSE(dispatcher.isRegistered(static_cast<StandardTouchDelegate*>(both)));
    dispatcher.touchEnded(0, 0, 0);
    EXPECT_EQ(take(), "");
}

// ---- changes made by the delegates while a touch is delivered ----

TEST_F(TouchDispatcherTest, DelegateRemovedDuringAPassHearsNothingMore) {
    Probe* a = probe("A");
    Probe* b = probe("B");
    Probe* c = probe("C");
    Probe* s = probe("S");
    dispatcher.addTargetedDelegate(a, -10, false);
    dispatcher.addTargetedDelegate(b, 0, false);
    dispatcher.addTargetedDelegate(c, 10, false);
    dispatcher.addStandardDelegate(s, 0);
    // Runs in the first call of the pass, so B and S are removed before their turn, while C, which
    // comes after B, is still reached.
    a->began = [&](Touch*) {
        dispatcher.removeDelegate(b);
        dispatcher.removeDelegate(static_cast<StandardTouchDelegate*>(s));
    };
    // C removes itself in the middle of its own moved call and stays out of the ended phase
    // although it claimed the touch.
    c->moved = [&](Touch*) { dispatcher.removeDelegate(static_cast<TargetedTouchDelegate*>(c)); };

    dispatcher.touchBegan(0, 0, 0);
    EXPECT_EQ(take(), "A.began0 C.began0");
    dispatcher.touchMoved(0, 1, 0);
    EXPECT_EQ(take(), "A.moved0 C.moved0");
    dispatcher.touchEnded(0, 1, 0);
    EXPECT_EQ(take(), "A.ended0");
}

TEST_F(TouchDispatcherTest, DelegateAddedDuringAPassWaitsForTheNextPhase) {
    Probe* a = probe("A");
    Probe* late = probe("N");
    Probe* lateStandard = probe("M");
    a->began = [&](Touch* t) {
        // Touch 1 also lands here; without this check both probes would be registered a second
        // time.
        if (t->getId() != 0) return;
        dispatcher.addTargetedDelegate(late, -20, false);
        dispatcher.addStandardDelegate(lateStandard, 0);
    };
    dispatcher.addTargetedDelegate(a, 0, false);

    dispatcher.touchBegan(0, 0, 0);
    EXPECT_EQ(take(), "A.began0");
    dispatcher.touchMoved(0, 1, 0);  // N never claimed touch 0
    EXPECT_EQ(take(), "A.moved0 M.moved[0]");
    // Touch 1 is the first whose began N hears; its -20 puts it ahead of A at 0.
    dispatcher.touchBegan(1, 0, 0);
    EXPECT_EQ(take(), "N.began1 A.began1 M.began[1]");
}

// A tool taken out of the hand leaves one parent and joins another inside its own touch-began: its
// delegate is removed and added again, with a new priority and swallow flag.
TEST_F(TouchDispatcherTest, DelegateReAddedInItsOwnBeganKeepsTheTouch) {
    bool toolGone = false;
    Probe* lobby = probe("L");
    Probe* tool = unownedProbe("T", &toolGone);
    dispatcher.addTargetedDelegate(lobby, -12, false);
    dispatcher.addTargetedDelegate(tool, 0, false);
    tool->release();  // the dispatcher holds it from here on
    tool->began = [&](Touch*) {
        // The test has released its own reference, so between this call and the next only the
        // running pass keeps the tool alive.
        dispatcher.removeDelegate(static_cast<TargetedTouchDelegate*>(tool));
        dispatcher.addTargetedDelegate(tool, -100, true);
        tool->began = nullptr;
    };

    dispatcher.touchBegan(0, 0, 0);
    EXPECT_EQ(take(), "L.began0 T.began0");
    EXPECT_EQ(dispatcher.getPriority(static_cast<TargetedTouchDelegate*>(tool)), -100);
    // L claimed touch 0 too, but T now comes first at -100 and swallows, so L hears neither this
    // move nor the end.
    dispatcher.touchMoved(0, 5, 5);
    EXPECT_EQ(take(), "T.moved0");  // first now, and swallowing
    dispatcher.touchEnded(0, 5, 5);
    EXPECT_EQ(take(), "T.ended0");

    EXPECT_FALSE(toolGone);
    dispatcher.removeDelegate(static_cast<TargetedTouchDelegate*>(tool));
    EXPECT_TRUE(toolGone);
}

TEST_F(TouchDispatcherTest, PriorityChangeDuringAPassAppliesFromTheNextPhase) {
    Probe* a = probe("A");
    Probe* b = probe("B");
    Probe* c = probe("C");
    dispatcher.addTargetedDelegate(a, -10, false);
    dispatcher.addTargetedDelegate(b, 0, false);
    dispatcher.addTargetedDelegate(c, 10, false);
    dispatcher.touchBegan(0, 0, 0);
    take();

    // The running pass keeps its order A B C whatever the new priorities say. The next one sorts
    // by them: C at -20, B at 0, A at 20.
    b->moved = [&](Touch*) {
        dispatcher.setPriority(static_cast<TargetedTouchDelegate*>(c), -20);  // not yet reached: not skipped
        dispatcher.setPriority(static_cast<TargetedTouchDelegate*>(a), 20);   // already reached: not repeated
        b->moved = nullptr;
    };
    dispatcher.touchMoved(0, 1, 0);
    EXPECT_EQ(take(), "A.moved0 B.moved0 C.moved0");
    dispatcher.touchMoved(0, 2, 0);
    EXPECT_EQ(take(), "C.moved0 B.moved0 A.moved0");
}

TEST_F(TouchDispatcherTest, DelegatesStayAliveUntilThePassThatRemovedThemIsOver) {
    bool selfGone = false, otherGone = false;
    Probe* self = unownedProbe("A", &selfGone);
    Probe* other = unownedProbe("B", &otherGone);
    dispatcher.addTargetedDelegate(self, 0, false);
    dispatcher.addTargetedDelegate(other, 1, false);
    self->release();
    other->release();
    self->began = [&](Touch*) {
        // B is second in the order, so it is removed before being called. The dispatcher is the
        // only owner of both probes, yet they must outlast this hook: onTouchBegan() still reads
        // `claimIf` and `claims` afterwards.
        dispatcher.removeAllDelegates();  // the probe still returns its answer after this
        EXPECT_FALSE(selfGone);
        EXPECT_FALSE(otherGone);
    };

    dispatcher.touchBegan(0, 0, 0);
    EXPECT_EQ(take(), "A.began0");
    EXPECT_TRUE(selfGone);
    EXPECT_TRUE(otherGone);
    // A answered true after it had been removed; that late claim must not lead to a call.
    dispatcher.touchEnded(0, 0, 0);
    EXPECT_EQ(take(), "");
}

TEST_F(TouchDispatcherTest, TouchCancelledFromInsideACallbackIsOverForEveryone) {
    Probe* a = probe("A");
    Probe* b = probe("B");
    Probe* s = probe("S");
    dispatcher.addTargetedDelegate(a, 0, false);
    dispatcher.addTargetedDelegate(b, 1, false);
    dispatcher.addStandardDelegate(s, 0);
    a->began = [&](Touch*) {
        a->began = nullptr;
        dispatcher.cancelAllTouches();
    };

    // A had not claimed yet when the cancel went out; it hears it as soon as it claims.
    dispatcher.touchBegan(0, 0, 0);
    // The cancel reaches S at once, though S had not heard the began. B is never offered the touch
    // and has no word at all. A's answer is true by default, so it claims a touch that is already
    // over and gets its cancel then.
    EXPECT_EQ(take(), "A.began0 S.cancelled[0] A.cancelled0");
    EXPECT_EQ(dispatcher.getActiveTouchCount(), 0u);

    // The same id again is a new touch: only its own claimants hear it.
    a->claims = false;
    dispatcher.touchBegan(0, 0, 0);
    dispatcher.touchMoved(0, 1, 1);
    EXPECT_EQ(take(), "A.began0 B.began0 S.began[0] B.moved0 S.moved[0]");
}

}  // namespace
