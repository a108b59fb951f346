// Workers fill the skeleton data cache while the game thread looks entries up, builds nodes over
// them and removes the unused ones: one entry per key at any time, and every loser's data freed.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "skeleton/SkeletonTextureLoader.h"
#include "engine/base/AutoreleasePool.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"
#include "tests/game/skeleton/SkeletonTestSupport.h"

namespace hospital::test {
namespace {

TEST(SkeletonCacheThreads, WorkersAndTheGameThreadShareTheCache) {
    ScratchAssets assets("cache-threads");
    eng::setLogSink([](const std::string&, const std::string&) {});
    const std::string bones = assets.read("two_bones.json");
    constexpr int kKeys = 4;
    std::vector<std::string> keys;
    for (int k = 0; k < kKeys; ++k) keys.push_back(assets.write("k" + std::to_string(k) + ".json", bones));
    const int liveBefore = ZQSkeletonData::getLiveCount();

    // As the game does at start, on the game thread, before any worker builds an atlas.
    skel::installEngineTextureLoader();
    ZQSkeletonDataCache cache;
    constexpr int kWorkers = 4;
    constexpr int kRounds = 60;
    std::atomic<int> started{0}, finished{0};
    std::atomic<bool> failed{false};
    // Workers keep adding until the game thread has found an entry: on two busy cores
    // they can otherwise finish before it looks, leaving it nothing but removals.
    std::atomic<bool> gameThreadFound{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            ++started;
            for (int round = 0; round < kRounds || !gameThreadFound; ++round) {
                // Every worker walks all keys, from a different start: the same keys race.
                const std::string& key = keys[static_cast<size_t>((round + w) % kKeys)];
                if (!cache.addSkeletonData(key, "two_bones.atlas")) failed = true;
                eng::RefPtr<ZQSkeletonData> held = cache.retainSkeletonData(key);
                if (held && !held->getSkeletonData()->findAnimation("wave")) failed = true;
            }
            ++finished;
        });
    }
    while (started < kWorkers) std::this_thread::yield();

    // The game thread: look up, build nodes over what it finds and pose them, drop unused entries.
    int posed = 0;
    for (int i = 0; finished < kWorkers || i < 400; ++i) {
        const std::string& key = keys[static_cast<size_t>(i % kKeys)];
        if (ZQSkeletonData* data = cache.getSkeletonData(key)) {
            gameThreadFound = true;
            ZQSkeletonAnimation* node = ZQSkeletonAnimation::createWithData(data);
            if (node) {
                node->playAnimation("wave", true);
                node->update(0.1f);
                posed += node->findBone("upper") != nullptr;
            }
        }
        if (i % 7 == 0) cache.removeUnusedSkeletonData();
        if (i % 5 == 0) eng::AutoreleasePool::instance().drain();
        EXPECT_LE(cache.size(), static_cast<size_t>(kKeys));
    }
    eng::AutoreleasePool::instance().drain();
    for (std::thread& t : workers) t.join();
    EXPECT_FALSE(failed);
    EXPECT_GT(posed, 0);

    // Every key is stored once; every loser's copy is gone.
    for (const std::string& key : keys) ASSERT_TRUE(cache.addSkeletonData(key, "two_bones.atlas"));
    EXPECT_EQ(cache.size(), static_cast<size_t>(kKeys));
    EXPECT_EQ(ZQSkeletonData::getLiveCount() - liveBefore, kKeys);
    cache.removeUnusedSkeletonData();
    EXPECT_EQ(ZQSkeletonData::getLiveCount() - liveBefore, 0);
    eng::setLogSink({});
}

TEST(SkeletonCacheThreads, TheInstanceIsCreatedOnceWhicheverThreadComesFirst) {
    std::vector<ZQSkeletonDataCache*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = ZQSkeletonDataCache::getInstance(); });
    }
    for (std::thread& t : threads) t.join();
    for (ZQSkeletonDataCache* instance : seen) EXPECT_EQ(instance, seen.front());
    EXPECT_EQ(ZQSkeletonDataCache::getInstance(), seen.front());
}

}  // namespace
}  // namespace hospital::test
