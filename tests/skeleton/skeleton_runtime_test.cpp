// Bones, slots, skins, timelines and the animation state over the two-bone fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkeletonFixture.h"
#include "skeleton/AnimationState.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"

using skel::AnimationState;

namespace {

// Allowance for single-precision rounding in positions and angles.
constexpr float kEps = 1e-3f;

// A copy of one listener call. The values are copied out of the event, so nothing here depends on
// the event living on after the call; for calls without an event they keep their defaults.
struct Recorded {
    int track = -1;
    AnimationState::EventType type = AnimationState::EventType::Start;
    std::string animation;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    int loopCount = 0;
};

// Sets up a skeleton and an animation state over the same fixture data, with a listener that
// appends each call to recorded. Tests advance the state, then count or inspect what was reported.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // pointers below without checking them.
        ASSERT_TRUE(fixture.data);
        skeleton = std::make_unique<skel::Skeleton>(*fixture.data);
        stateData = std::make_unique<skel::AnimationStateData>(*fixture.data);
        state = std::make_unique<AnimationState>(*stateData);
        state->setListener([this](int track, AnimationState::EventType type, const skel::Animation& animation,
                                  const skel::Event* event, int loops) {
            Recorded r;
            r.track = track;
            r.type = type;
            r.animation = animation.getName();
            if (event) {
                r.intValue = event->intValue;
                r.floatValue = event->floatValue;
                r.stringValue = event->stringValue;
            }
            r.loopCount = loops;
            recorded.push_back(r);
        });
    }
    // Each comparison adds 0 or 1.
    int count(AnimationState::EventType type) const {
        int n = 0;
        for (const Recorded& r : recorded) n += r.type == type;
        return n;
    }
    // Advances in frames rather than in one jump. For a whole number of frames, stopping half a
    // frame early keeps rounding in t from adding one: step(0.5f) makes 30 updates, the last at t
    // = 29 / 60.
    void step(float seconds, float dt = 1.f / 60) {
        for (float t = 0; t < seconds - dt / 2; t += dt) state->update(dt);
    }
    // Puts the bones back to the setup pose before applying, so the result does not depend on an
    // earlier call. It reads the bone's local rotation, which is 90 plus whatever the animation
    // adds at its current time.
    float upperRotation() {
        skeleton->setBonesToSetupPose();
        state->apply(*skeleton);
        return skeleton->findBone("upper")->rotation;
    }

    // Declared first and therefore destroyed last: the skeleton and the mix data are built over
    // this data, and the state over the mix data.
    skeltest::TwoBones fixture;
    std::unique_ptr<skel::Skeleton> skeleton;
    std::unique_ptr<skel::AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
    std::vector<Recorded> recorded;
};

}  // namespace

TEST(SkeletonTest, FixtureSetupPoseWorldTransforms) {
    skeltest::TwoBones fixture;
    ASSERT_TRUE(fixture.data);
    skel::Skeleton skeleton(*fixture.data);
    const skel::Bone* upper = skeleton.findBone("upper");
    const skel::Bone* lower = skeleton.findBone("lower");
    ASSERT_TRUE(upper && lower);
    // No updateWorldTransform call is needed first: a newly built skeleton already has its world
    // values.
    EXPECT_NEAR(upper->worldX, 100, kEps);
    EXPECT_NEAR(upper->worldY, 50, kEps);
    EXPECT_NEAR(upper->getWorldRotation(), 90, kEps);
    // 40 along the upper bone, which points up; the child turns back by 90 degrees.
    EXPECT_NEAR(lower->worldX, 100, kEps);
    // The upper bone starts at y 50 and the lower one sits 40 further up, hence 90.
    EXPECT_NEAR(lower->worldY, 90, kEps);
    EXPECT_NEAR(lower->getWorldRotation(), 0, kEps);
    EXPECT_EQ(skeleton.findBone("nope"), nullptr);
    EXPECT_EQ(skeleton.getRootBone()->getData().name, "root");
}

TEST(SkeletonTest, BoneWorldTransformTable) {
    struct Case {
        float parentX, parentY, parentRotation, parentScaleX, parentScaleY;
        float childX, childY, childRotation;
        float rootX;  // skeleton offset
        float worldX, worldY, worldRotation;
    };
    // In the second row a parent at (5, 5) turned by 90 takes the child's (10, 0) to (0, 10), so
    // it lands at (5, 15). In the fourth the child's x axis at 45 degrees is stretched by 2 and 3,
    // so its angle becomes atan(3 / 2) = 56.31. In the last, 180 degrees turn (0, 4) into (0, -4)
    // and the skeleton offset moves x to 7.
    const Case cases[] = {
        {0, 0, 0, 1, 1, 10, 0, 0, 0, 10, 0, 0},
        {5, 5, 90, 1, 1, 10, 0, 0, 0, 5, 15, 90},  // counter-clockwise: +x turns to +y
        {0, 0, -90, 1, 1, 10, 0, 30, 0, 0, -10, -60},
        {0, 0, 0, 2, 3, 10, 10, 45, 0, 20, 30, 56.3099f},  // non-uniform parent scale bends the angle
        {0, 0, 180, 1, 1, 0, 4, 0, 7, 7, -4, 180},
    };
    for (const Case& c : cases) {
        skel::SkeletonData data;
        // The data is put together by hand, without the reader. A parent index of -1 marks the
        // root; the child refers to the root by index 0, and the parent stands before its child in
        // the list.
        data.bones.push_back(
            {"root", 0, -1, 0, c.parentX, c.parentY, c.parentRotation, c.parentScaleX, c.parentScaleY});
        data.bones.push_back({"child", 1, 0, 0, c.childX, c.childY, c.childRotation, 1, 1});
        skel::Skeleton skeleton(data);
        skeleton.x = c.rootX;
        // The offset was changed after construction, so the world values have to be computed
        // again.
        skeleton.updateWorldTransform();
        const skel::Bone& child = skeleton.getBones()[1];
        EXPECT_NEAR(child.worldX, c.worldX, kEps) << c.parentRotation;
        EXPECT_NEAR(child.worldY, c.worldY, kEps) << c.parentRotation;
        // remainder brings the difference into -180 to 180, so angles a full turn apart count as
        // equal; in the last row both 180 and -180 are right.
        EXPECT_NEAR(std::remainder(child.getWorldRotation() - c.worldRotation, 360.f), 0, 1e-2f)
            << c.parentRotation;
    }
}

TEST(SkeletonTest, AttachmentsSkinsAndBounds) {
    skeltest::TwoBones fixture;
    ASSERT_TRUE(fixture.data);
    skel::Skeleton skeleton(*fixture.data);
    // Arm: 32 x 16 centred 20 up the upper bone, turned back to lie along x; hand: 16 x 8 at (108, 90).
    const eng::Rect bounds = skeleton.getBounds();
    // The arm covers x 84 to 116 and y 62 to 78, the hand x 100 to 116 and y 86 to 94. The bounds
    // are the box around both, so the arm sets the bottom and the hand the top.
    EXPECT_NEAR(bounds.getMinX(), 84, kEps);
    EXPECT_NEAR(bounds.getMaxX(), 116, kEps);
    EXPECT_NEAR(bounds.getMinY(), 62, kEps);
    EXPECT_NEAR(bounds.getMaxY(), 94, kEps);

    const skel::Slot* hand = skeleton.findSlot("hand");
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->getData().attachmentName, "hand");
    EXPECT_EQ(&hand->getBone(), skeleton.findBone("lower"));
    EXPECT_FLOAT_EQ(hand->color.g, 0);
    const skel::Attachment* defaultHand = skeleton.getAttachment("hand", "hand");
    ASSERT_TRUE(defaultHand);
    // The slot starts out showing the attachment its data names, taken from the default skin.
    EXPECT_EQ(hand->getAttachment(), defaultHand);

    // The current skin wins over the default one, and switching skins swaps what the slot shows.
    ASSERT_TRUE(skeleton.setSkin("big"));
    const skel::Attachment* bigHand = skeleton.getAttachment("hand", "hand");
    EXPECT_NE(bigHand, defaultHand);
    EXPECT_EQ(hand->getAttachment(), bigHand);
    // "big" has no arm of its own, so the lookup falls back to the default skin. Skins are keyed
    // by slot index, here 0, while the skeleton's lookup takes the slot's name.
    EXPECT_EQ(skeleton.getAttachment("arm", "arm"), fixture.data->defaultSkin->getAttachment(0, "arm"));
    // An unknown skin is refused and the current one stays in place.
    EXPECT_FALSE(skeleton.setSkin("missing"));
    EXPECT_EQ(skeleton.getSkin()->getName(), "big");

    // An empty name is a valid request: it clears the slot and reports success.
    EXPECT_TRUE(skeleton.setAttachment("hand", ""));
    EXPECT_EQ(hand->getAttachment(), nullptr);
    // "arm" exists, but not for the hand slot; attachments are found per slot. This and the
    // unknown slot below are refused.
    EXPECT_FALSE(skeleton.setAttachment("hand", "arm"));
    EXPECT_FALSE(skeleton.setAttachment("nope", "hand"));
    skeleton.setSlotsToSetupPose();
    // The setup pose looks the attachment up again by name, and the current skin still wins, so
    // the big hand returns and not the default one.
    EXPECT_EQ(hand->getAttachment(), bigHand);

    EXPECT_TRUE(skeleton.setAttachment("hand", ""));
    EXPECT_TRUE(skeleton.setAttachment("arm", ""));
    // With both slots empty there are no corners to measure, and the result is an empty rectangle.
    EXPECT_EQ(skeleton.getBounds(), eng::Rect());
}

TEST(SkeletonTest, RegionOffsetFollowsPlacementValues) {
    skeltest::TwoBones fixture;
    ASSERT_TRUE(fixture.atlas);
    skel::AtlasAttachmentLoader loader(*fixture.atlas);
    // The second argument picks the atlas region: with the same "zq" both times, "arm" is found
    // and "missing" gives null. Width and height start out as the region's own size.
    auto region = loader.newRegionAttachment("zq", "arm");
    ASSERT_TRUE(region);
    EXPECT_FLOAT_EQ(region->width, 32);
    EXPECT_FLOAT_EQ(region->height, 16);
    EXPECT_EQ(loader.newRegionAttachment("zq", "missing"), nullptr);

    // A picture of any pixel size placed as another one: 100 x 50 at (10, 20), turned 90, scaled 2 x 1.
    region->x = 10;
    region->y = 20;
    region->rotation = 90;
    region->scaleX = 2;
    region->width = 100;
    region->height = 50;
    // The corners are worked out from the placement fields when this runs, so it has to follow the
    // changes to them.
    region->updateOffset();
    const auto& o = region->getOffset();
    using C = skel::RegionAttachment;
    // Each corner takes two floats, x then y. Half the scaled size is 100 x 25, so the bottom left
    // is (-100, -25); a quarter turn makes it (25, -100), and the position moves it to (35, -80).
    // The top right ends at (-15, 120) in the same way.
    EXPECT_NEAR(o[C::BottomLeft * 2], 10 + 25, kEps);
    EXPECT_NEAR(o[C::BottomLeft * 2 + 1], 20 - 100, kEps);
    EXPECT_NEAR(o[C::TopRight * 2], 10 - 25, kEps);
    EXPECT_NEAR(o[C::TopRight * 2 + 1], 20 + 100, kEps);
    // Texture corners: the unrotated region spans u 0..0.5, v 0..0.5 with v = 0 at the page's top.
    const auto& uv = region->getUVs();
    EXPECT_FLOAT_EQ(uv[C::BottomLeft * 2 + 1], 0.5f);
    EXPECT_FLOAT_EQ(uv[C::TopRight * 2], 0.5f);
    EXPECT_FLOAT_EQ(uv[C::TopRight * 2 + 1], 0);
}

TEST(SkeletonTest, ReaderScalesLengths) {
    skeltest::TwoBones fixture(2);
    ASSERT_TRUE(fixture.data);
    skel::Skeleton skeleton(*fixture.data);
    // At scale 1 the bone is at 50 + 40 = 90. Both lengths in that sum double.
    EXPECT_NEAR(skeleton.findBone("lower")->worldY, 180, kEps);
    // The region's size is scaled as well: the bounds are as wide as the 32 wide arm, now 64.
    EXPECT_NEAR(skeleton.getBounds().size.width, 64, kEps);
}

TEST(TimelineTest, CurvesShapeProgress) {
    skel::Timeline::Frame frame;
    struct Case {
        skel::Timeline::Curve curve;
        float bezier[4];
        float linear, expected;
    };
    // The four numbers are the inner control points, x1, y1, x2, y2, of a curve from (0, 0) to (1,
    // 1); linear is an x, and the result is the y there. For {0, 1, 0, 1}, x = t^3, so x = 0.5
    // gives t = 0.7937 and y = 1 - (1 - t)^3 = 0.9912. The symmetric ease at x = 0.1 has t of
    // about 0.0715 and y = 3t^2 - 2t^3 = 0.0146. Stepped stays at 0 even at 0.99.
    const Case cases[] = {
        {skel::Timeline::Curve::Linear, {0, 0, 1, 1}, 0.25f, 0.25f},
        {skel::Timeline::Curve::Stepped, {0, 0, 1, 1}, 0.99f, 0},
        {skel::Timeline::Curve::Bezier, {0, 0, 1, 1}, 0.3f, 0.3f},        // the straight line
        {skel::Timeline::Curve::Bezier, {0.5f, 0, 0.5f, 1}, 0.5f, 0.5f},  // symmetric ease
        {skel::Timeline::Curve::Bezier, {0.5f, 0, 0.5f, 1}, 0.1f, 0.0146f},
        {skel::Timeline::Curve::Bezier, {0, 1, 0, 1}, 0.5f, 0.9912f},  // fast start
        {skel::Timeline::Curve::Bezier, {0.5f, 0, 0.5f, 1}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        frame.curve = c.curve;
        std::copy(c.bezier, c.bezier + 4, frame.bezier);
        EXPECT_NEAR(skel::Timeline::curvePercent(frame, c.linear), c.expected, 2e-3f) << c.linear;
    }
}

TEST_F(StateTest, SlotTimelinesAndBoneKeys) {
    ASSERT_TRUE(state->setAnimation(0, "blink", false));
    const skel::Slot* hand = skeleton->findSlot("hand");
    const skel::Bone* lower = skeleton->findBone("lower");
    // Takes a step, not a point in time: the three calls reach 0.25, 0.5 and 1.25 seconds. Slots
    // and bones are both reset first, so what is left over from the last call cannot pass for a
    // keyed value.
    const auto poseAt = [&](float seconds) {
        state->update(seconds);
        skeleton->setToSetupPose();
        state->apply(*skeleton);
    };
    poseAt(0.25f);
    // The animation hides the hand at this point; the check at 0.5 seconds sees it shown again.
    EXPECT_EQ(hand->getAttachment(), nullptr);
    EXPECT_FLOAT_EQ(hand->color.g, 1);                // stepped: holds the first key
    // A quarter of the way, the ease has covered only about a tenth of the 10 units, so x is 41.06
    // where a straight line would give 42.5.
    EXPECT_NEAR(lower->x, 40 + 10 * 0.1059f, 1e-2f);  // eased in, not linear (2.5)
    EXPECT_NEAR(lower->scaleY, 1.5f, kEps);
    poseAt(0.25f);
    EXPECT_NE(hand->getAttachment(), nullptr);
    // The ease is symmetric, so halfway it meets the straight line: 40 + 5.
    EXPECT_NEAR(lower->x, 45, 1e-2f);
    poseAt(0.75f);  // past the end: the last keys hold
    EXPECT_FLOAT_EQ(hand->color.b, 1);
    EXPECT_NEAR(hand->color.a, 128 / 255.f, kEps);
    EXPECT_NEAR(lower->y, -10, kEps);
    EXPECT_NEAR(lower->scaleX, 2, kEps);
}

TEST_F(StateTest, LoopingAnimationCompletesAtOneSecondAndKeepsItsName) {
    skel::TrackEntry* entry = state->setAnimation(0, "wave", true);
    ASSERT_TRUE(entry);
    EXPECT_FLOAT_EQ(entry->getAnimation().getDuration(), 1);
    ASSERT_EQ(count(AnimationState::EventType::Start), 1);  // reported at once
    step(0.5f);
    // "wave" turns the upper bone by 90 degrees in its one second, so half a second gives 45.
    EXPECT_NEAR(upperRotation(), 90 + 45, 0.5f);
    step(59.f / 120);  // 59 frames: just short of 1 s
    EXPECT_EQ(count(AnimationState::EventType::Complete), 0);
    // This frame takes the track to the one-second mark, where the first cycle completes.
    state->update(1.f / 60);
    ASSERT_EQ(count(AnimationState::EventType::Complete), 1);
    EXPECT_EQ(recorded.back().animation, "wave");
    EXPECT_EQ(recorded.back().loopCount, 1);
    // The entry's time is not set back when a cycle completes.
    EXPECT_GE(state->getCurrent(0)->getTime(), 1.0f);

    step(1.5f);
    entry = state->getCurrent(0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getAnimation().getName(), "wave");
    EXPECT_TRUE(entry->getLoop());
    EXPECT_NEAR(entry->getTime(), 2.5f, 1e-3f);  // elapsed keeps growing
    // 2.5 seconds have passed the cycle ends at 1 and 2 seconds; the third cycle is still running.
    EXPECT_EQ(count(AnimationState::EventType::Complete), 2);
    // An elapsed 2.5 seconds falls at 0.5 within the cycle, the same pose as at the first check.
    EXPECT_NEAR(upperRotation(), 90 + 45, 0.5f);  // pose wraps
}

TEST_F(StateTest, NonLoopingAnimationCompletesOnceAndStays) {
    ASSERT_TRUE(state->setAnimation(0, "wave", false));
    step(3);
    // Three times the duration has passed, yet a single completion is reported.
    EXPECT_EQ(count(AnimationState::EventType::Complete), 1);
    ASSERT_TRUE(state->getCurrent(0));
    // The entry stays on its track and its time runs on, while the pose holds the last key: 90 +
    // 90 = 180.
    EXPECT_NEAR(state->getCurrent(0)->getTime(), 3, 1e-3f);
    EXPECT_NEAR(upperRotation(), 180, kEps);
    EXPECT_EQ(state->getTrackCount(), 1);
    // Asking for a track beyond the count gives null.
    EXPECT_EQ(state->getCurrent(1), nullptr);
}

TEST_F(StateTest, EventFiresOncePerLoopWithItsValues) {
    ASSERT_TRUE(state->setAnimation(0, "wave", true));
    step(3.2f);
    std::vector<Recorded> events;
    for (const Recorded& r : recorded) {
        if (r.type == AnimationState::EventType::Event) events.push_back(r);
    }
    // The key was passed in the first three cycles; at 3.2 seconds the fourth has not reached it
    // yet.
    ASSERT_EQ(events.size(), 3u);
    for (const Recorded& e : events) {
        EXPECT_EQ(e.animation, "wave");
        EXPECT_EQ(e.intValue, 7);             // the key's own value
        EXPECT_FLOAT_EQ(e.floatValue, 0.5f);  // the event's default
        EXPECT_EQ(e.stringValue, "left");
        EXPECT_EQ(e.track, 0);
    }
    // One long step across several cycles still reports each crossing once per cycle.
    recorded.clear();
    state->update(2.0f);
    // From 3.2 to 5.2 seconds the key is passed in the fourth and fifth cycles, so two events
    // come.
    EXPECT_EQ(count(AnimationState::EventType::Event), 2);
    // The cycle ends at 4 and 5 seconds fall into the same update and are reported as one
    // completion, which carries the latest loop count, 5. It comes after the events.
    EXPECT_EQ(count(AnimationState::EventType::Complete), 1);
    EXPECT_EQ(recorded.back().loopCount, 5);
}

TEST_F(StateTest, MixIsHalfBlendedHalfWay) {
    ASSERT_TRUE(stateData->setMix("rest", "reach", 0.2f));
    // A mix needs both animations to exist; an unknown name is refused.
    EXPECT_FALSE(stateData->setMix("rest", "missing", 0.2f));
    // A mix holds for one direction only: setting "rest" to "reach" leaves "reach" to "rest" at 0.
    EXPECT_FLOAT_EQ(
        stateData->getMix(fixture.data->findAnimation("reach"), fixture.data->findAnimation("rest")), 0);
    ASSERT_TRUE(state->setAnimation(0, "rest", true));
    step(0.25f);
    ASSERT_TRUE(state->setAnimation(0, "reach", true));
    // The old entry is reported as ended at the switch itself, not when the blend is over.
    EXPECT_EQ(count(AnimationState::EventType::End), 1);
    const auto lowerRotation = [&] {
        skeleton->setBonesToSetupPose();
        state->apply(*skeleton);
        return skeleton->findBone("lower")->rotation;
    };
    state->update(0.1f);
    // "rest" leaves the lower bone at -90 and "reach" brings it to 0. After 0.1 of the 0.2 seconds
    // each counts half, so the result is -45.
    EXPECT_NEAR(lowerRotation(), -90 + 45, kEps);
    // The outgoing entry is kept as the previous one while the blend needs its pose, and dropped
    // once the full 0.2 seconds have passed.
    ASSERT_TRUE(state->getCurrent(0)->getPrevious());
    state->update(0.1f);
    EXPECT_NEAR(lowerRotation(), 0, kEps);
    EXPECT_EQ(state->getCurrent(0)->getPrevious(), nullptr);
    // Without a mix the switch is immediate.
    ASSERT_TRUE(state->setAnimation(0, "rest", true));
    state->update(0.01f);
    EXPECT_NEAR(lowerRotation(), -90, kEps);
}

TEST_F(StateTest, QueuedEntriesStartAfterTheCurrentOne) {
    ASSERT_TRUE(state->setAnimation(0, "rest", false));  // 0.5 s
    skel::TrackEntry* queued = state->addAnimation(0, "wave", true, 0);
    ASSERT_TRUE(queued);
    // A delay of 0 means "when the entry before it ends", so it is replaced by the 0.5 seconds of
    // "rest".
    EXPECT_FLOAT_EQ(queued->getDelay(), 0.5f);
    // A positive delay is kept as given and counts from the start of the entry before it: "reach"
    // is due 0.25 seconds into "wave", without waiting for it to end.
    ASSERT_TRUE(state->addAnimation(0, "reach", false, 0.25f));
    state->update(0.4f);
    EXPECT_EQ(state->getCurrent(0)->getAnimation().getName(), "rest");
    state->update(0.2f);
    ASSERT_EQ(state->getCurrent(0)->getAnimation().getName(), "wave");
    // The track is at 0.6 seconds, and the 0.1 beyond the switch is passed on to the new entry.
    // Without that, queued animations would drift with the frame length.
    EXPECT_NEAR(state->getCurrent(0)->getTime(), 0.1f, 1e-4f);  // started exactly at 0.5 s
    state->update(0.2f);
    EXPECT_EQ(state->getCurrent(0)->getAnimation().getName(), "reach");
    // "wave" would now be at 0.3 seconds; "reach" took over at 0.25 and gets the remaining 0.05.
    EXPECT_NEAR(state->getCurrent(0)->getTime(), 0.05f, 1e-4f);
    EXPECT_EQ(count(AnimationState::EventType::Start), 3);
    // "rest" and "wave" have ended; "reach" is still current.
    EXPECT_EQ(count(AnimationState::EventType::End), 2);

    // Queued after an entry that finished long ago, it starts now rather than in the past.
    ASSERT_TRUE(state->setAnimation(1, "rest", false));
    state->update(5);
    ASSERT_TRUE(state->addAnimation(1, "wave", false, 0));
    state->update(0.1f);
    EXPECT_EQ(state->getCurrent(1)->getAnimation().getName(), "wave");
    // Only the last update counts towards the new entry; the seconds "rest" spent finished are not
    // added.
    EXPECT_NEAR(state->getCurrent(1)->getTime(), 0.1f, 1e-4f);

    // On an empty track a queued animation starts at once.
    ASSERT_TRUE(state->addAnimation(2, "wave", false, 3));
    // The delay of 3 has no entry to count from and is ignored.
    EXPECT_EQ(state->getCurrent(2)->getAnimation().getName(), "wave");
}

TEST_F(StateTest, ClearAndBadRequests) {
    EXPECT_EQ(state->setAnimation(0, "missing", false), nullptr);
    // Track numbers run from 0 to kMaxTracks - 1; both sides of that range are refused with null,
    // as are unknown animation names.
    EXPECT_EQ(state->setAnimation(-1, "wave", false), nullptr);
    EXPECT_EQ(state->setAnimation(AnimationState::kMaxTracks, "wave", false), nullptr);
    EXPECT_EQ(state->addAnimation(0, "missing", false, 0), nullptr);
    EXPECT_EQ(state->getCurrent(-3), nullptr);
    state->clearTrack(7);  // never used: nothing happens
    ASSERT_TRUE(state->setAnimation(0, "wave", true));
    ASSERT_TRUE(state->setAnimation(3, "rest", true));
    // The count is the highest used track plus one, not the number of busy tracks: 0 and 3 are in
    // use, which gives 4.
    EXPECT_EQ(state->getTrackCount(), 4);
    state->clearTrack(0);
    EXPECT_EQ(state->getCurrent(0), nullptr);
    EXPECT_NE(state->getCurrent(3), nullptr);
    state->clearTracks();
    EXPECT_EQ(state->getCurrent(3), nullptr);
    // One end comes from clearing track 0 and one from track 3 in clearTracks. Empty tracks and
    // the refused requests report nothing.
    EXPECT_EQ(count(AnimationState::EventType::End), 2);
}

TEST_F(StateTest, ListenerMayChangeTheStateWhileBeingCalled) {
    // Play "rest" once, then from its complete handler switch the track; the handler runs after the
    // update has finished with the old entry.
    std::vector<std::string> started;
    // Replaces the fixture's listener, so recorded stays empty in this test.
    state->setListener([&](int track, AnimationState::EventType type, const skel::Animation& animation,
                           const skel::Event*, int) {
        if (type == AnimationState::EventType::Start) started.push_back(animation.getName());
        if (type == AnimationState::EventType::Complete && animation.getName() == "rest") {
            // Drops the very entry whose completion is being reported, then starts another on the
            // same track.
            state->clearTracks();
            state->setAnimation(track, "wave", false);
        }
    });
    ASSERT_TRUE(state->setAnimation(0, "rest", false));
    // 0.6 seconds go past the end of "rest" at 0.5, so the handler runs in the middle of the
    // stepping and the remaining frames advance "wave".
    step(0.6f);
    ASSERT_TRUE(state->getCurrent(0));
    EXPECT_EQ(state->getCurrent(0)->getAnimation().getName(), "wave");
    // The switch happens once: the completion of "rest" is not reported again after its track was
    // cleared.
    EXPECT_EQ(started, (std::vector<std::string>{"rest", "wave"}));
}

TEST(SkeletonJsonTest, MalformedFilesGiveAnErrorAndNoData) {
    skeltest::TwoBones fixture;
    ASSERT_TRUE(fixture.atlas);
    skel::AtlasAttachmentLoader loader(*fixture.atlas);
    struct Case {
        const char* json;
        const char* errorPart;
    };
    // Each row pairs a file with a piece of text its message must contain, so the wording around
    // it may change. Among the rules covered: the root has no parent, other bones need one listed
    // earlier, key times may not run backwards or below zero, and 1e300 is valid JSON but too
    // large for a float.
    const Case cases[] = {
        {"", "JSON"},
        {"{\"bones\": [", "JSON"},
        {"[1, 2]", "object"},
        {"{}", "bones"},
        {"{\"bones\": []}", "bones"},
        {"{\"bones\": [{\"name\": \"root\", \"parent\": \"x\"}]}", "root"},
        {"{\"bones\": [{\"name\": \"root\"}, {\"name\": \"a\"}]}", "parent"},
        {"{\"bones\": [{\"name\": \"root\"}, {\"name\": \"a\", \"parent\": \"b\"}, {\"name\": \"b\", "
         "\"parent\": \"root\"}]}",
         "earlier"},
        {"{\"bones\": [{\"name\": \"root\"}, {\"name\": \"root\", \"parent\": \"root\"}]}", "duplicate"},
        {"{\"bones\": [{\"name\": \"root\", \"x\": \"5\"}]}", "number"},
        {"{\"bones\": [{\"name\": \"root\", \"x\": 1e300}]}", "range"},
        {"{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"nope\"}]}",
         "unknown bone"},
        {"{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"root\", \"color\": "
         "\"fffz\"}]}",
         "colour"},
        {"{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"root\"}],"
         " \"skins\": {\"default\": {\"s\": {\"a\": {\"path\": \"missing\"}}}}}",
         "not found"},
        {"{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"root\"}],"
         " \"skins\": {\"default\": {\"s\": {\"arm\": {\"type\": \"mesh\"}}}}}",
         "unsupported"},
        {"{\"bones\": [{\"name\": \"root\"}], \"skins\": {\"default\": {\"t\": {}}}}", "unknown slot"},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": {\"a\": {\"bones\": {\"root\": {\"spin\": "
         "[{}]}}}}}",
         "unknown bone timeline"},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": {\"a\": {\"bones\": {\"root\": {\"rotate\":"
         " [{\"time\": 1}, {\"time\": 0.5}]}}}}}",
         "time order"},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": {\"a\": {\"bones\": {\"root\": {\"rotate\":"
         " [{\"time\": -1}]}}}}}",
         "negative"},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": {\"a\": {\"bones\": {\"root\": {\"rotate\":"
         " [{\"curve\": [2, 0, 0, 1]}]}}}}}",
         "[0, 1]"},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": {\"a\": {\"bones\": {\"root\": {\"rotate\":"
         " [{\"curve\": \"wobbly\"}]}}}}}",
         "curve"},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": {\"a\": {\"events\": [{\"name\": \"boom\"}]}}}",
         "unknown event"},
        {"{\"bones\": [{\"name\": \"root\"}], \"events\": {\"e\": {\"int\": 1.5}}}", "whole"},
        {"{\"bones\": [{\"name\": \"root\"}], \"animations\": {\"a\": {\"slots\": {\"none\": {}}}}}",
         "unknown slot"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The loader is shared by the rows, so a failed read must leave it fit for the next one.
        EXPECT_EQ(skel::SkeletonJson::readSkeletonData(c.json, loader, 1, &error), nullptr) << c.json;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.json << " gave: " << error;
    }
    std::string error;
    // The file itself is valid here, so the refusal can only come from the scale of 0.
    EXPECT_EQ(skel::SkeletonJson::readSkeletonData("{\"bones\": [{\"name\": \"root\"}]}", loader, 0, &error),
              nullptr);
    EXPECT_NE(error.find("scale"), std::string::npos);
    // The smallest valid file: one bone.
    EXPECT_NE(skel::SkeletonJson::readSkeletonData("{\"bones\": [{\"name\": \"root\"}]}", loader), nullptr);
}
