// The skeleton data cache on one thread: loading once per key, taking over data loaded elsewhere,
// never storing a failed load, and freeing only the entries nobody holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/SkeletonJson.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"
#include "tests/game/skeleton/SkeletonTestSupport.h"

namespace hospital::test {
namespace {

// Each test gets a scratch asset root and a cache of its own instead of the shared instance, so it
// starts empty. assets is declared before cache, so the root is set before any load and outlives
// the cache.
class SkeletonCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture and writes into its logLines, so it must not stay
        // installed once the fixture is gone; TearDown replaces it with an empty one.
        eng::setLogSink([this](const std::string& tag, const std::string& line) { logLines.push_back(tag + ": " + line); });
        liveAtStart = ZQSkeletonData::getLiveCount();
    }
    void TearDown() override { eng::setLogSink({}); }

    // The live count is static and may include data held elsewhere in the process, so the tests
    // compare against the value at SetUp.
    int live() const { return ZQSkeletonData::getLiveCount() - liveAtStart; }

    ScratchAssets assets{"cache"};
    ZQSkeletonDataCache cache;
    std::vector<std::string> logLines;
    int liveAtStart = 0;
};

TEST_F(SkeletonCacheTest, LoadsEachKeyOnceAndHoldsOneReference) {
    ZQSkeletonData* first = cache.addSkeletonData("two_bones.json", "two_bones.atlas");
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->getSkeletonData());
    EXPECT_TRUE(first->getSkeletonData()->findAnimation("wave"));
    // The one reference is the cache's own: the plain pointer returned to the caller adds none.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(cache.addSkeletonData("two_bones.json", "two_bones.atlas"), first);
    EXPECT_EQ(cache.getSkeletonData("two_bones.json"), first);
    // A lookup does not load; an unknown key simply gives null.
    EXPECT_EQ(cache.getSkeletonData("other.json"), nullptr);
    EXPECT_EQ(live(), 1);
}

TEST_F(SkeletonCacheTest, AddingLoadedDataUnderAnExistingKeyTakesNothingOver) {
    ZQSkeletonData* stored = cache.addSkeletonData("two_bones.json", "two_bones.atlas");
    ASSERT_TRUE(stored);

    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromFile("two_bones.atlas");
    ASSERT_TRUE(atlas);
    // The loader works from the atlas, so the atlas has to be loaded first and stay alive while
    // the skeleton is read.
    skel::AtlasAttachmentLoader loader(*atlas);
    std::unique_ptr<skel::SkeletonData> data = skel::SkeletonJson::readSkeletonDataFile("two_bones.json", loader);
    ASSERT_TRUE(data);
    // The address is remembered because data is emptied once the cache takes it over; it then
    // shows that the same object was stored and not a copy.
    const skel::SkeletonData* raw = data.get();

    // The key is taken, so the call refuses and leaves both pointers filled. The same two pointers
    // are then offered under a free key, where they are accepted and emptied.
    EXPECT_FALSE(cache.addSkeletonData("two_bones.json", data, atlas));
    EXPECT_EQ(data.get(), raw) << "the caller keeps its data";
    EXPECT_TRUE(atlas);
    EXPECT_EQ(cache.getSkeletonData("two_bones.json"), stored);
    EXPECT_EQ(stored->getReferenceCount(), 1u);

    EXPECT_TRUE(cache.addSkeletonData("copy", data, atlas));
    EXPECT_FALSE(data);
    EXPECT_FALSE(atlas);
    ASSERT_TRUE(cache.getSkeletonData("copy"));
    EXPECT_EQ(cache.getSkeletonData("copy")->getSkeletonData(), raw);
    EXPECT_EQ(live(), 2);
}

// A failed load gives null and a log line and stores nothing, so a later add tries again.
TEST_F(SkeletonCacheTest, FailedLoadsAreNotCached) {
    const std::string bones = assets.read("two_bones.json");
    struct Case {
        const char* what;
        std::string json, atlas;
    } cases[] = {
        {"missing skeleton", "missing.json", "two_bones.atlas"},
        {"missing atlas", "two_bones.json", "missing.atlas"},
        {"malformed skeleton", assets.write("broken.json", bones.substr(0, bones.size() / 2)), "two_bones.atlas"},
        {"malformed atlas", "two_bones.json", assets.write("broken.atlas", "page.png\nregion\n  size: x, 1\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the last line examined below can only come from this
        // load.
        logLines.clear();
        EXPECT_EQ(cache.addSkeletonData(c.json, c.atlas), nullptr);
        // Two of the cases share the key two_bones.json, so a failure that left an entry behind
        // would also spoil the later one.
        EXPECT_EQ(cache.getSkeletonData(c.json), nullptr);
        ASSERT_FALSE(logLines.empty());
        EXPECT_NE(logLines.back().find("ZQUtils: addSkeletonData: "), std::string::npos) << logLines.back();
    }
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(live(), 0);

    // The file arrives later: the same key now loads.
    assets.write("late.json", bones);
    // The skeleton file is now good but its atlas is not, so the key fails once more before it
    // succeeds with the right atlas.
    EXPECT_EQ(cache.addSkeletonData("late.json", "missing.atlas"), nullptr);
    EXPECT_TRUE(cache.addSkeletonData("late.json", "two_bones.atlas"));
}

TEST_F(SkeletonCacheTest, RemovingUnusedDataKeepsEntriesSomeoneHolds) {
    ZQSkeletonData* held = cache.addSkeletonData("two_bones.json", "two_bones.atlas");
    // Entries are keyed by the skeleton's file name, so the same text under three names gives
    // three entries, all using one atlas.
    assets.write("b.json", assets.read("two_bones.json"));
    assets.write("c.json", assets.read("two_bones.json"));
    ASSERT_TRUE(cache.addSkeletonData("b.json", "two_bones.atlas"));
    ASSERT_TRUE(cache.addSkeletonData("c.json", "two_bones.atlas"));
    ASSERT_TRUE(held);
    // The holder raises the count to two, the cache's reference and its own, and that is what
    // keeps this entry through the removal.
    eng::RefPtr<ZQSkeletonData> user(held);  // what a node over the data does
    EXPECT_EQ(live(), 3);

    cache.removeUnusedSkeletonData();
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.getSkeletonData("two_bones.json"), held);
    EXPECT_EQ(cache.getSkeletonData("b.json"), nullptr);

    user.reset();
    // The plain pointer is still valid because the cache holds the last reference. The removal
    // that follows frees the object, so held must not be used after it.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    cache.removeUnusedSkeletonData();
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(SkeletonCache, DestroyingTheCacheFreesUnusedDataAndLeavesHeldDataToItsHolder) {
    ScratchAssets assets("cache-destroy");
    const int before = ZQSkeletonData::getLiveCount();
    // Declared outside the block so that it outlives the cache.
    eng::RefPtr<ZQSkeletonData> held;
    {
        ZQSkeletonDataCache cache;
        held = cache.addSkeletonData("two_bones.json", "two_bones.atlas");
        assets.write("b.json", assets.read("two_bones.json"));
        ASSERT_TRUE(cache.addSkeletonData("b.json", "two_bones.atlas"));
        EXPECT_EQ(ZQSkeletonData::getLiveCount() - before, 2);
    }
    ASSERT_TRUE(held);
    // The cache gave up its reference when it was destroyed, leaving this holder's as the only
    // one; b.json had no holder and went with the cache.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_TRUE(held->getSkeletonData()->findAnimation("wave"));
    EXPECT_EQ(ZQSkeletonData::getLiveCount() - before, 1);
    held.reset();
    EXPECT_EQ(ZQSkeletonData::getLiveCount() - before, 0);
}

}  // namespace
}  // namespace hospital::test
