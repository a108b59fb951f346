// The layout preloader: what its worker collects from documents and atlases, and the two roads of a
// request through the worker, the texture loader and the game thread, on the generated fixtures under
// test/preload/. Waits step frames and give the threads real time, up to a wall-clock deadline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/layout/ZQLayerJsonPreload.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

// Expected values as well as inputs: the atlas names its page without a folder, and the collected
// path must carry the folder of the atlas, as kBirdPage does.
const std::string kBird = "welcome/skeleton/bird.json";
const std::string kBirdAtlas = "welcome/skeleton/bird.atlas";
const std::string kBirdPage = "welcome/skeleton/bird.png";

using Images = std::set<std::string>;
using Skeletons = std::map<std::string, std::string>;

// ===== What the worker collects (its steps called directly) ========================================

struct Collected {
    // A set, so a picture used by several nodes is collected once and the comparison does not
    // depend on the order in which it was found.
    Images images;
    // Maps a skeleton's file to its atlas, which leaves room for one atlas per skeleton.
    Skeletons skeletons;
};

// Runs the parsing step on the calling thread, with neither worker nor frames involved, so the
// result can be compared at once. The callback is empty because this step alone does not finish a
// request.
Collected parseDocument(const std::string& file) {
    PreloadJsonResourceInfo info(new PreloadInfo(file, nullptr, PreloadCallback()));
    ZQLayerJsonPreload::parseJson(&info);
    return {info.images, info.skeletons};
}

TEST(JsonPreloadParse, DocumentsAtlasesAndPathsCollectWhatTheLayoutWillNeed) {
    // These are plain tests without the harness fixture, so each sets the asset root it needs
    // before reading a file.
    eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);
    struct Case {
        const char* file;
        Images images;
        Skeletons skeletons;
    };
    // Each case gives a document, the pictures expected from it and its pairs of skeleton and
    // atlas. Unreadable and malformed documents collect nothing, just like an empty one, so the
    // later stages need no separate path for them.
    const std::vector<Case> cases = {
        // Sheets all with pictures: those, and the skeleton's page; the node's picture is on a sheet.
        {"test/preload/ui/sheets.json", {"test/preload/ui/a.png", "test/preload/ui/b.png", kBirdPage},
         {{kBird, kBirdAtlas}}},
        // Two sheets, one picture: the nodes' pictures, each once; absolute and one-letter paths never.
        {"test/preload/nodes.json",
         {"test/preload/pic.png", "test/btn.png", "test/btn_selected.png", "test/btn_disabled.png",
          "test/preload/title.png"},
         {}},
        // One skeleton, two atlases: the first pair stays, both atlases' pages load.
        {"test/preload/two_atlases.json", {kBirdPage, "test/preload/gfx/boy.png"}, {{kBird, kBirdAtlas}}},
        {"test/preload/empty.json", {}, {}},
        {"test/preload/bad/not_json.json", {}, {}},
        {"test/preload/no_such_document.json", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Collected got = parseDocument(c.file);
        EXPECT_EQ(got.images, c.images);
        EXPECT_EQ(got.skeletons, c.skeletons);
    }

    // A skeleton request names its atlas itself, so no layout document is read: the pair is
    // recorded as given and the pictures come from the atlas.
    PreloadJsonResourceInfo spine(new PreloadInfo(kBird, kBirdAtlas, nullptr, PreloadCallback()));
    ZQLayerJsonPreload::parseSpineJson(&spine);
    EXPECT_EQ(spine.images, Images{kBirdPage});
    EXPECT_EQ(spine.skeletons, (Skeletons{{kBird, kBirdAtlas}}));

    // What addImage turns away: null, the empty string, a single character, a path starting with a
    // slash and one with a drive letter. "ab" shows that two characters are enough.
    PreloadJsonResourceInfo paths(new PreloadInfo("", nullptr, PreloadCallback()));
    for (const char* path : {static_cast<const char*>(nullptr), "", "x", "/sdcard/x.png", "C:x.png", "ab"})
        paths.addImage(path);
    EXPECT_EQ(paths.images, Images{"ab"});
}

TEST(JsonPreloadParse, AtlasPagesAreTheFirstLineAndEachLineAfterAnEmptyOne) {
    // The process id in the folder name keeps test runs that go on at the same time from
    // overwriting each other's atlas.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("preload-atlas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch / "gfx");
    // With the root moved here, "gfx/boy.atlas" resolves inside the scratch folder, and a page
    // called boy.png must be collected as gfx/boy.png.
    eng::FileUtils::instance().setAssetRoot(scratch.string());
    // In the first text the opening line is empty, so boy.png counts as the line after an empty
    // one; the size and filter lines follow non-empty lines and are passed over. With Windows line
    // ends a lone carriage return must count as empty, and none may stay in a page name.
    const std::vector<std::pair<std::string, Images>> cases = {
        {"\nboy.png\nsize: 8, 8\nfilter: Linear,Linear\n\nboy2.png\nsize: 8, 8\n", {"gfx/boy.png", "gfx/boy2.png"}},
        {"boy.png\nsize: 8, 8\n", {"gfx/boy.png"}},
        {"boy.png\r\nsize: 8, 8\r\n\r\nboy2.png\r\n", {"gfx/boy.png", "gfx/boy2.png"}},
        // A last line without its newline is not examined.
        {"boy.png\nsize: 8, 8\n\nboy2.png", {"gfx/boy.png"}},
        {"", {}},
    };
    for (const auto& [text, pages] : cases) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is parsed. Binary mode keeps the line ends as written, and truncation removes the
        // previous case.
        std::ofstream(scratch / "gfx/boy.atlas", std::ios::binary | std::ios::trunc) << text;
        PreloadJsonResourceInfo info(new PreloadInfo("", nullptr, PreloadCallback()));
        EXPECT_TRUE(ZQLayerJsonPreload::parseAtlasFile("gfx/boy.atlas", &info));
        EXPECT_EQ(info.images, pages);
    }
    // An absent atlas is reported like a successful parse that found no pages, so the caller
    // cannot tell the two apart by the return value.
    PreloadJsonResourceInfo missing(new PreloadInfo("", nullptr, PreloadCallback()));
    EXPECT_TRUE(ZQLayerJsonPreload::parseAtlasFile("gfx/none.atlas", &missing));
    EXPECT_TRUE(missing.images.empty());
    std::error_code ec;
    // The overload with an error code does not report a failed clean-up by throwing, so it cannot
    // fail the test.
    std::filesystem::remove_all(scratch, ec);
}

// ===== Requests through the threads ================================================================

class JsonPreloadTest : public GameHarnessTest {
protected:
    void SetUp() override {
        GameHarnessTest::SetUp();
        // Data left by an earlier test would let a skeleton look loaded before its request ran.
        // The texture counter is not reset, so its value is noted here and compared in TearDown.
        ZQSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        offThreadBefore = eng::Texture2D::getOffGameThreadCount();
    }
    void TearDown() override {
        EXPECT_EQ(eng::Texture2D::getOffGameThreadCount(), offThreadBefore) << "a texture made or freed off the game thread";
        // Lets the worker go before the harness is torn down, even when a failed assertion ended
        // the test while it was held. It also removes the hook, which captures this fixture.
        release();
        GameHarnessTest::TearDown();
        // Only unused data is dropped, so this comes after the harness has been torn down and its
        // scene no longer holds skeletons.
        ZQSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    }

    static ZQLayerJsonPreload* preload() { return ZQLayerJsonPreload::getInstance(); }

    // A callback that counts its calls per file.
    PreloadCallback counter() {
        // A missing key starts at 0, so the first call makes it 1. The map has no lock, which
        // relies on callbacks arriving while the test's own thread runs a frame.
        return [this](const std::string& file, void*) { ++calls[file]; };
    }

    // Frames run, with real time for the worker and the loader, until done() holds or 5 s of wall time
    // pass; then it says where the preloader stands.
    ::testing::AssertionResult pump(const std::function<bool()>& done) {
        // A steady clock, so a change of the system time can neither shorten nor stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the first frame, so one that already holds costs no
        // frame. It runs once per turn, which lets a caller do work between frames inside it.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ZQLayerJsonPreload* p = preload();
                return ::testing::AssertionFailure()
                       << "still waiting: pending " << p->getPendingCount() << ", busy " << p->isBusy() << ", current "
                       << (p->getCurrent() ? p->getCurrent()->request->file : std::string("none")) << ", requests "
                       << p->getRequestQueueLength() << ", results " << p->getResultQueueLength();
            }
            h().step();
            // Harness frames do not wait for real time, so without this pause the loop would spin
            // while the other threads need time to finish their work.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ::testing::AssertionSuccess();
    }
    // Real time only (no frame), for the worker to queue a result.
    ::testing::AssertionResult waitForResults(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Because no frame runs here, the result stays in the queue, and the test can then count
        // exactly which frame does what.
        while (preload()->getResultQueueLength() < count) {
            if (std::chrono::steady_clock::now() > deadline) return ::testing::AssertionFailure() << "no result queued";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ::testing::AssertionSuccess();
    }

    // The worker's second stage waits in the hook until release().
    void holdSecondStage() {
        // The hook runs on the worker. Waiting gives up the mutex, so workerHeld() and release()
        // can still take it, and the predicate covers both spurious wake-ups and a release that
        // came first. The limit of 5 s keeps a broken test from blocking the worker for good.
        preload()->setSecondStageHook([this] {
            std::unique_lock lock(holdMutex);
            inHook = true;
            holdCondition.notify_all();
            holdCondition.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
        });
    }
    void release() {
        {
            // The flag changes under the mutex, so the change cannot slip in between the worker's
            // check and its going to sleep and leave it waiting until the timeout.
            std::lock_guard lock(holdMutex);
            released = true;
        }
        holdCondition.notify_all();
        // An empty hook takes the hold out again for later requests. Calling release() twice, or
        // with nothing held, does no harm, and TearDown relies on that.
        preload()->setSecondStageHook({});
    }
    bool workerHeld() {
        // The flag is written on the worker's thread and read on the test's, so the read needs the
        // mutex too.
        std::lock_guard lock(holdMutex);
        return inHook;
    }

    std::map<std::string, int> calls;
    // The value of the counter at the start of the test; TearDown expects it unchanged.
    int offThreadBefore = 0;
    std::mutex holdMutex;
    std::condition_variable holdCondition;
    // Both flags are guarded by holdMutex and are not reset. One fixture therefore gives one hold:
    // once released is true, a later wait passes straight through.
    bool inHook = false;
    bool released = false;
};

TEST_F(JsonPreloadTest, ARequestWithNothingToLoadCallsBackOnTheFrameAfterItsResultIsTaken) {
    EXPECT_FALSE(preload()->isCheckScheduled()) << "no every-frame check while nothing is pending";
    preload()->asyncPreload("test/preload/empty.json", nullptr, counter());
    EXPECT_TRUE(preload()->isCheckScheduled());
    // Waits without frames. A pump here might take the result and call back before the two frames
    // below could be told apart.
    ASSERT_TRUE(waitForResults(1));
    h().step();  // the result is taken
    EXPECT_EQ(preload()->getPendingCount(), 0);
    // The every-frame check stops as soon as nothing is pending, although the callback is still
    // owed: it comes one frame later and must not depend on that check.
    EXPECT_FALSE(preload()->isCheckScheduled());
    EXPECT_EQ(calls["test/preload/empty.json"], 0);
    h().step();
    EXPECT_EQ(calls["test/preload/empty.json"], 1);
    EXPECT_FALSE(preload()->isBusy());
}

TEST_F(JsonPreloadTest, ASkeletonIsInTheCacheWhenItsCallbackComes) {
    bool found = false;
    std::string named;
    preload()->asyncPreloadSpine(kBird, kBirdAtlas, nullptr, [&](const std::string& file, void*) {
        named = file;
        // Looked up inside the callback, because the promise is that the data is there at that
        // very moment and not some frames later.
        found = ZQSkeletonDataCache::getInstance()->getSkeletonData(kBird) != nullptr;
    });
    ASSERT_TRUE(pump([&] { return !named.empty(); }));
    EXPECT_EQ(named, kBird);
    EXPECT_TRUE(found);
    EXPECT_TRUE(eng::TextureCache::getInstance()->textureForKey(eng::TextureCache::resolvePath(kBirdPage)));

    // The cache's own entry keeps the atlas file for its caller.
    int userData = 7;
    std::vector<std::string> got;
    // The skeleton has been loaded by the request above, yet this one must still call back,
    // handing over both file names and the caller's pointer unchanged.
    ZQSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        kBird, kBirdAtlas, &userData, [&](const std::string& skeleton, const std::string& atlas, void* data) {
            got = {skeleton, atlas};
            EXPECT_EQ(data, &userData);
        });
    ASSERT_TRUE(pump([&] { return !got.empty(); }));
    EXPECT_EQ(got, (std::vector<std::string>{kBird, kBirdAtlas}));
    EXPECT_FALSE(preload()->isCheckScheduled());
}

TEST_F(JsonPreloadTest, ALaterRequestCallsBackWhileTheWorkerIsHeldInAnEarlierSecondStage) {
    holdSecondStage();
    preload()->asyncPreload("test/preload/ui/sheets.json", nullptr, counter());  // with a skeleton
    preload()->asyncPreload("test/preload/nodes.json", nullptr, counter());
    // Waits until the worker really stands in the hook; only then does the next callback show that
    // one held request does not keep back another.
    ASSERT_TRUE(pump([&] { return workerHeld(); }));
    ASSERT_TRUE(pump([&] { return calls["test/preload/nodes.json"] == 1; }));
    // Still 0 although the other document is done, which shows the hold was in force the whole
    // time. Once it is released, the request must finish normally.
    EXPECT_EQ(calls["test/preload/ui/sheets.json"], 0);
    release();
    ASSERT_TRUE(pump([&] { return calls["test/preload/ui/sheets.json"] == 1; }));
    // A few more frames give a second, unwanted callback the chance to appear before the counts
    // are checked.
    h().step(5);
    EXPECT_EQ(calls["test/preload/nodes.json"], 1);
    EXPECT_EQ(calls["test/preload/ui/sheets.json"], 1);
}

TEST_F(JsonPreloadTest, UnreadableDocumentsAndMissingPicturesStillCallBack) {
    for (const char* file : {"test/preload/no_such_document.json", "test/preload/bad/not_json.json",
                             "test/preload/empty.json", "test/preload/missing_picture.json", "test/preload/nodes.json"})
        preload()->asyncPreload(file, nullptr, counter());
    // A file gets its entry in the map with its first callback, so five entries mean that each of
    // the five requests has called back at least once. The loop below then rules out repeats.
    ASSERT_TRUE(pump([&] { return calls.size() == 5; }));
    for (const auto& [file, n] : calls) EXPECT_EQ(n, 1) << file;
    // The last request came after the failing ones, and its picture must have loaded all the same.
    EXPECT_TRUE(eng::TextureCache::getInstance()->textureForKey(eng::TextureCache::resolvePath("test/preload/pic.png")));
    EXPECT_FALSE(preload()->isBusy());
}

TEST_F(JsonPreloadTest, APageDroppedBeforeTheSecondStageFailsThatSkeletonOnlyUntilTheGameThreadLoadsIt) {
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    const std::string page = eng::TextureCache::resolvePath(kBirdPage);
    holdSecondStage();
    bool called = false;
    preload()->asyncPreloadSpine(kBird, kBirdAtlas, nullptr, [&](const std::string&, void*) { called = true; });
    ASSERT_TRUE(pump([&] { return workerHeld(); }));
    // A scene change or a memory warning drops the unused page between the two stages.
    ASSERT_TRUE(textures->textureForKey(page));
    textures->removeUnusedTextures();
    ASSERT_FALSE(textures->textureForKey(page));
    // Taken while the worker is still held. An unchanged count after the callback shows that the
    // second stage did not make up for the missing page by creating a texture itself.
    const size_t count = textures->getTextureCount();
    release();
    // The skeleton could not be loaded, yet the callback still comes; a caller has to look in the
    // cache and not take the call as proof of success.
    ASSERT_TRUE(pump([&] { return called; }));
    EXPECT_EQ(textures->getTextureCount(), count) << "the worker made no texture";
    EXPECT_FALSE(ZQSkeletonDataCache::getInstance()->getSkeletonData(kBird)) << "a failed load is not cached";

    // Built later on the game thread, a node loads its page itself.
    ZQSkeletonAnimation* node = ZQSkeletonAnimation::createWithFile(kBird.c_str(), kBirdAtlas.c_str());
    ASSERT_TRUE(node);
    scene()->addChild(node);
    h().step();
    EXPECT_TRUE(textures->textureForKey(page));
    // With the node gone, the cache is asked directly, so loading on the game thread is checked
    // both through a node and without one.
    node->removeFromParent();
    EXPECT_TRUE(ZQSkeletonDataCache::getInstance()->addSkeletonData(kBird, kBirdAtlas)) << "and so does the cache";
}

TEST_F(JsonPreloadTest, FiftyMixedRequestsWithCachesClearedBetweenFramesEachCallBackOnce) {
    const std::vector<std::string> documents = {"test/preload/ui/sheets.json", "test/preload/nodes.json",
                                                "test/preload/two_atlases.json", "test/preload/empty.json",
                                                "test/preload/missing_picture.json"};
    // Sized once and not grown afterwards, so the pointers to its elements that the callbacks keep
    // stay valid until the test ends.
    std::vector<int> called(50, 0);
    bool chained = false;
    for (size_t i = 0; i < called.size(); ++i) {
        auto* slot = &called[i];
        PreloadCallback count = [slot](const std::string&, void*) { ++*slot; };
        if (i == 0) {
            // A callback that makes a new request.
            count = [this, slot, &chained](const std::string&, void*) {
                ++*slot;
                // Made from inside a callback, so the preloader has to accept a new request while
                // it is handing out a finished one. The flag shows that this nested request
                // completes too.
                preload()->asyncPreload("test/preload/empty.json", nullptr,
                                        [&chained](const std::string&, void*) { chained = true; });
            };
        }
        // Requests 4, 9, 14 and so on up to 49 ask for the skeleton directly, which makes 10 of
        // the 50; the rest are for documents.
        if (i % 5 == 4) preload()->asyncPreloadSpine(kBird, kBirdAtlas, nullptr, count);
        else preload()->asyncPreload(documents[i % documents.size()], nullptr, count);
    }
    ASSERT_TRUE(pump([&] {
        // pump() evaluates this before each frame, so both caches lose their unused entries again
        // and again while requests are between their stages.
        eng::TextureCache::getInstance()->removeUnusedTextures();
        ZQSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        for (int n : called)
            if (n == 0) return false;
        return chained;
    }));
    // The wait above ends once each slot is at least 1; the extra frames and the exact comparison
    // catch a request that calls back twice.
    h().step(5);
    for (size_t i = 0; i < called.size(); ++i) EXPECT_EQ(called[i], 1) << i;
    EXPECT_EQ(preload()->getPendingCount(), 0);
    EXPECT_FALSE(preload()->isCheckScheduled());
}

TEST_F(JsonPreloadTest, APreloadedLayoutBuildsWithoutLoadingAPicture) {
    bool called = false;
    preload()->asyncPreload("test/json/widgets.json", nullptr, [&](const std::string&, void*) { called = true; });
    ASSERT_TRUE(pump([&] { return called; }));
    // Taken after the callback and before the layout is built. A picture that the preloader had
    // missed would be loaded during create() and raise the count.
    const size_t before = eng::TextureCache::getInstance()->getTextureCount();
    ZQLayerJson* layout = ZQLayerJson::create("test/json/widgets.json");
    ASSERT_TRUE(layout);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureCount(), before);
}

}  // namespace
}  // namespace hospital::test
