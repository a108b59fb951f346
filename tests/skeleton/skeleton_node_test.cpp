// The skeleton node without pixels: data ownership, the per-frame step and the state-event hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonFixture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "skeleton/SkeletonNode.h"

namespace {

// Adds nothing to Ref; the ownership test only watches its reference count.
class Holder : public eng::Ref {
public:
    Holder() = default;
};

// Records the hook's calls; removes itself from its parent when "rest" completes.
class RecordingNode : public skel::SkeletonNode {
public:
    static RecordingNode* create(const skel::SkeletonData* data) {
        auto* node = new RecordingNode();
        // A node that fails to initialise is not in the autorelease pool yet, so it is deleted
        // directly. On success the caller gets an autoreleased pointer and has to retain it, or
        // add it to a parent, before the pool drains.
        if (!node->initWithData(data, nullptr)) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    // Not owned: the vector must outlive the node's updates. While it is null, nothing is
    // recorded.
    std::vector<std::string>* log = nullptr;

protected:
    void onAnimationStateEvent(int track, skel::AnimationState::EventType type,
                               const skel::Animation& animation, const skel::Event* event,
                               int loops) override {
        using Type = skel::AnimationState::EventType;
        // Indexed by the enum's value, so the names must stay in the order of EventType.
        const char* names[] = {"start", "end", "complete", "event"};
        std::string line =
            std::to_string(track) + " " + names[static_cast<int>(type)] + " " + animation.getName();
        // An event line adds the event's name and values, as in "0 event wave step 7 left"; a
        // complete line adds the loop count instead.
        if (event)
            line +=
                " " + event->data->name + " " + std::to_string(event->intValue) + " " + event->stringValue;
        if (type == Type::Complete) line += " " + std::to_string(loops);
        if (log) log->push_back(line);
        // This comes last because removal may give up the parent's reference, the only one in the
        // test below.
        if (type == Type::Complete && animation.getName() == "rest" && getParent()) removeFromParent();
    }
};

}  // namespace

TEST(SkeletonNodeTest, DataOverAHolderIsKeptAliveAndNotOwned) {
    skeltest::TwoBones fixture;
    ASSERT_TRUE(fixture.data);
    auto holder = eng::RefPtr<Holder>::adopt(new Holder());
    {
        eng::RefPtr<skel::SkeletonNode> node =
            skel::SkeletonNode::createWithData(fixture.data.get(), holder.get());
        // Draining gives up the pool's reference, so the end of the block destroys the node and
        // with it the node's hold on the holder.
        eng::AutoreleasePool::instance().drain();
        ASSERT_TRUE(node);
        EXPECT_FALSE(node->ownsSkeletonData());
        EXPECT_EQ(holder->getReferenceCount(), 2u);
        EXPECT_EQ(&node->getSkeletonData(), fixture.data.get());
        EXPECT_TRUE(node->setSkin("big"));
        EXPECT_NE(node->findSlot("hand"), nullptr);
    }
    EXPECT_EQ(holder->getReferenceCount(), 1u);

    eng::FileUtils::instance().setAssetRoot(HOSPITAL_TEST_DATA);
    eng::RefPtr<skel::SkeletonNode> owner =
        skel::SkeletonNode::createWithFile("skeleton/two_bones.json", "skeleton/two_bones.atlas", 2);
    eng::AutoreleasePool::instance().drain();
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->ownsSkeletonData());
    // At scale 1 the lower bone sits at y = 50 + 40 = 90, so scale 2 gives 180.
    EXPECT_NEAR(owner->findBone("lower")->worldY, 180, 1e-3f);  // read at the given scale
}

TEST(SkeletonNodeTest, UpdatePosesAndReportsThroughTheHook) {
    skeltest::TwoBones fixture;
    ASSERT_TRUE(fixture.data);
    std::vector<std::string> log;
    eng::RefPtr<RecordingNode> node = RecordingNode::create(fixture.data.get());
    eng::AutoreleasePool::instance().drain();
    ASSERT_TRUE(node);
    node->log = &log;
    node->setTimeScale(0.5f);
    ASSERT_TRUE(node->setAnimation(0, "wave", false));
    node->update(1.f);  // half a second of animation
    // Half of the one-second "wave" turns the upper bone by 45 of its 90 degrees, from 90 to 135.
    EXPECT_NEAR(node->findBone("upper")->rotation, 135, 1e-3f);
    // The lower bone sits 40 along the upper one, and cos 135 = -0.70711, so x = 100 - 28.28 =
    // 71.72.
    EXPECT_NEAR(node->findBone("lower")->worldX, 100 - 40 * 0.70711f, 1e-2f);
    node->update(1.f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"0 start wave", "0 event wave step 7 left", "0 complete wave 1"}));
}

TEST(SkeletonNodeTest, HookMayRemoveTheNodeDuringItsUpdate) {
    skeltest::TwoBones fixture;
    ASSERT_TRUE(fixture.data);
    eng::RefPtr<eng::Node> parent = eng::Node::create();
    // A plain pointer on purpose: a RefPtr would keep the node alive and the removal would no
    // longer free it.
    RecordingNode* node = RecordingNode::create(fixture.data.get());
    ASSERT_TRUE(node);
    parent->addChild(node);
    eng::AutoreleasePool::instance().drain();  // the parent holds the only reference now
    ASSERT_TRUE(node->setAnimation(0, "rest", false));
    node->update(1.f);  // completes "rest": the hook removes and thereby frees the node afterwards
    // Asked of the parent, because node must not be used after the update.
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}
