// The texture cache: synchronous and asynchronous loads, keys, removal and reloading.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "engine/render/GLStateCache.h"
#include "engine/scene/Sprite.h"

namespace eng::test {
namespace {

// Adds a fresh asset directory with three small pictures to the headless render fixture. Their
// sizes differ, so a test can recognise a texture by its width: red is 4 wide, green 8 and the
// photo 16.
class TextureCacheTest : public RenderTest {
protected:
    void SetUp() override {
        // This override hides the base version, so the base fixture's own preparation runs just
        // because it is called here.
        RenderTest::SetUp();
        m_root = makeAssetRoot("cache");
        // A fatal failure in SetUp makes googletest skip the test body, so a picture that could
        // not be written does not show up later as a puzzling cache error.
        ASSERT_TRUE(writeSolidPicture(m_root + "/pics/red.png", kRed, 4, 4));
        ASSERT_TRUE(writeSolidPicture(m_root + "/pics/green.png", kGreen, 8, 2));
        ASSERT_TRUE(writeSolidPicture(m_root + "/pics/photo.jpg", kRed, 16, 16));
    }

    // Runs the game thread's queue until count answers came (or a few seconds passed).
    static void pumpUntil(const std::function<bool()>& done) {
        // The limit is ten seconds, on a clock that does not jump when the system time changes.
        // Running out of time is not reported here, so callers check afterwards what arrived.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Answers are delivered from inside this call, on the test's own thread, so callbacks
            // can write to the test's local variables without a lock. The short sleep leaves the
            // loading work time to proceed.
            GameThreadQueue::instance().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string m_root;
};

TEST_F(TextureCacheTest, SynchronousLoadsAreKeyedByFullPathAndShared) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* red = cache->addImage("pics/red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getPixelsWide(), 4);
    EXPECT_TRUE(red->hasPremultipliedAlpha());
    // The key is the resolved path, not the name that was asked for. That is why the short name
    // and the full path lead to the same texture object below.
    const std::string full = FileUtils::instance().fullPathForFilename("pics/red.png");
    EXPECT_EQ(cache->textureForKey(full), red);
    EXPECT_EQ(cache->keyForTexture(red), full);
    EXPECT_EQ(cache->addImage("pics/red.png"), red);
    EXPECT_EQ(cache->addImage(full), red);
    EXPECT_NE(cache->addImage("pics/photo.jpg"), nullptr);
    EXPECT_EQ(cache->addImage("pics/missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("../outside.png"), nullptr);
    // The two failed loads leave no entry behind and the repeated ones add none, so red.png and
    // photo.jpg make 2.
    EXPECT_EQ(cache->getTextureCount(), 2u);
    cache->removeTexture(red);
    EXPECT_EQ(cache->textureForKey(full), nullptr);
    cache->addImage("pics/red.png");
    cache->removeTextureForKey("pics/red.png");  // a name works as well as the full path
    // red.png was removed by pointer, loaded again and removed by name, which leaves just the
    // photo.
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesSomeoneHolds) {
    TextureCache* cache = TextureCache::getInstance();
    Sprite* sprite = Sprite::create("pics/red.png");
    ASSERT_NE(sprite, nullptr);
    // The factory returns an autoreleased sprite. Without this retain the drain below would
    // destroy it, and with it the reference that is meant to keep the red texture in use.
    sprite->retain();
    cache->addImage("pics/green.png");
    Image* image = Image::create();
    image->initWithSize(2, 2);
    Texture2D* ui = cache->addUIImage(image, "_K_SHOT");
    ASSERT_NE(ui, nullptr);
    // A second image under a key already present returns the existing texture.
    EXPECT_EQ(cache->addUIImage(image, "_K_SHOT"), ui);
    // Objects waiting in the pool still count as held. Draining first leaves the sprite as the one
    // holder outside the cache, so green.png and the UI image can go.
    AutoreleasePool::instance().drain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->textureForKey(FileUtils::instance().fullPathForFilename("pics/red.png")), sprite->getTexture());
    // This gives up the last reference: the sprite is destroyed and lets go of its texture, so the
    // next sweep may take red.png as well.
    sprite->release();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadsAnswerOncePerRequestInOrderAlsoOnFailure) {
    TextureCache* cache = TextureCache::getInstance();
    std::vector<std::pair<std::string, Texture2D*>> answers;
    const auto record = [&](const std::string& name) {
        // The name is captured by value because the parameter is gone by the time the answer
        // comes. The vector is captured by reference and outlives the pump.
        return [&answers, name](Texture2D* texture) { answers.emplace_back(name, texture); };
    };
    cache->addImageAsync("pics/green.png", record("green"));
    // A missing picture placed between good ones checks that a failure keeps its turn: it answers
    // null after green and before red, even though there was nothing to decode for it.
    cache->addImageAsync("pics/missing.png", record("missing"));
    cache->addImageAsync("pics/red.png", record("red"));
    cache->addImageAsync("pics/green.png", record("green again"));
    cache->addImageAsync("pics/photo.jpg", record("photo"));
    EXPECT_TRUE(answers.empty());  // nothing answers before the game thread runs its queue
    pumpUntil([&] { return answers.size() >= 5; });
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0].first, "green");
    EXPECT_EQ(answers[1].first, "missing");
    EXPECT_EQ(answers[2].first, "red");
    EXPECT_EQ(answers[3].first, "green again");
    EXPECT_EQ(answers[4].first, "photo");
    // Fatal, because the pointer is dereferenced further down.
    ASSERT_NE(answers[0].second, nullptr);
    EXPECT_EQ(answers[1].second, nullptr);
    EXPECT_NE(answers[2].second, nullptr);
    EXPECT_EQ(answers[3].second, answers[0].second);
    EXPECT_NE(answers[4].second, nullptr);
    EXPECT_EQ(answers[0].second->getPixelsWide(), 8);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    // Five requests leave three textures: the repeated green shares one object and the missing
    // file adds nothing.
    EXPECT_EQ(cache->getTextureCount(), 3u);

    // Cached and nothing in flight: answered at once.
    bool called = false;
    // No pump follows, so the flag is set only if the callback runs before addImageAsync returns.
    cache->addImageAsync("pics/red.png", [&](Texture2D* texture) { called = texture == answers[2].second; });
    EXPECT_TRUE(called);
    // Missing and nothing in flight: answered at once with null.
    bool nullAnswer = false;
    cache->addImageAsync("nope.png", [&](Texture2D* texture) { nullAnswer = texture == nullptr; });
    EXPECT_TRUE(nullAnswer);
}

TEST_F(TextureCacheTest, AsyncCallbackMayStartAnotherLoad) {
    TextureCache* cache = TextureCache::getInstance();
    std::vector<std::string> order;
    cache->addImageAsync("pics/red.png", [&](Texture2D*) {
        order.push_back("red");
        // This request starts while the queue is still delivering the first answer, so the cache
        // has to cope with being entered again from its own callback. The inner lambda's
        // references lead to the test's locals, not to the outer lambda, and stay valid after that
        // one is gone.
        cache->addImageAsync("pics/green.png", [&](Texture2D* t) { order.push_back(t ? "green" : "null"); });
    });
    pumpUntil([&] { return order.size() >= 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"red", "green"}));
}

TEST_F(TextureCacheTest, ReloadAfterContextLossKeepsObjectsAndPixels) {
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* red = cache->addImage("pics/red.png");
    Image* image = Image::create();
    image->initWithSize(4, 4);
    // Counts through the 4 x 4 pixels row by row: i = 6, for instance, is x 2, y 1.
    for (int i = 0; i < 16; ++i) image->setPixel(i % 4, i / 4, kGreen);
    // This texture has no file to be read from again, so after the reload its pixels can come only
    // from what was kept in memory.
    Texture2D* ui = cache->addUIImage(image, "_K_UI");
    // Simulate the lost context: the names become garbage; reload must upload fresh ones.
    GLuint oldNames[2] = {red->getName(), ui->getName()};
    cache->reloadAllTextures();
    // Deleting the old names after the reload matters: while they exist, OpenGL cannot hand out
    // the same numbers for the fresh uploads, so this call does not hit the new textures.
    glDeleteTextures(2, oldNames);
    // The direct glDeleteTextures call bypasses the state cache, and deleting a bound texture
    // resets its binding to 0. Without this a remembered binding could make a needed bind be
    // skipped.
    GLStateCache::invalidate();
    EXPECT_EQ(cache->addImage("pics/red.png"), red);
    Scene* scene = Scene::create();
    Sprite* a = Sprite::createWithTexture(red);
    a->setPosition(16, 24);
    a->setScale(4);
    Sprite* b = Sprite::createWithTexture(ui);
    b->setPosition(48, 24);
    b->setScale(4);
    scene->addChild(a);
    scene->addChild(b);
    Image* frame = drawFrame(scene);
    EXPECT_TRUE(rgbNear(pixelAt(frame, 16, 24), kRed));
    EXPECT_TRUE(rgbNear(pixelAt(frame, 48, 24), kGreen));
}

// Reading ahead (side by side, or while the view starts) must leave the cache as the plain loads would:
// the same pixels, nothing said about broken files until a load asks for them, nothing kept that no
// load took.
TEST_F(TextureCacheTest, PrefetchAndDecodeAheadGiveThePlainLoadsPixelsQuietly) {
    ASSERT_TRUE(writeSolidPicture(m_root + "/pics/half.png", Color4B{200, 100, 50, 128}, 4, 4));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // prefetch reads it.
    std::ofstream(m_root + "/pics/broken.png", std::ios::binary) << "not a picture";
    std::vector<std::string> logged;
    setLogSink([&](const std::string&, const std::string& line) { logged.push_back(line); });
    TextureCache* cache = TextureCache::getInstance();

    cache->prefetchImages({"pics/red.png", "pics/half.png", "pics/broken.png", "pics/missing.png", "pics/red.png"});
    // Five names give two textures: red.png is listed twice, and the broken and the missing file
    // produce none.
    EXPECT_EQ(cache->getTextureCount(), 2u);
    Texture2D* half = cache->textureForKey(FileUtils::instance().fullPathForFilename("pics/half.png"));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(cache->addImage("pics/half.png"), half);
    cache->decodeAhead({"pics/green.png", "pics/broken.png", "pics/photo.jpg"});
    EXPECT_EQ(cache->getTextureCount(), 2u);  // decoded only: textures are made when asked for
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(logged.empty()) << logged.front();

    Texture2D* green = cache->addImage("pics/green.png");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->getPixelsWide(), 8);
    // The earlier silence must not swallow the error for good: the first real load of the broken
    // file fails and now logs its name.
    EXPECT_EQ(cache->addImage("pics/broken.png"), nullptr);
    bool named = false;
    for (const std::string& line : logged) named = named || line.find("broken.png") != std::string::npos;
    EXPECT_TRUE(named) << "the load of the broken picture says so";

    // What no load took goes with the unused textures; a later load decodes afresh.
    AutoreleasePool::instance().drain();
    // Nothing holds the textures any more, and photo.jpg was decoded without being asked for, so
    // the sweep leaves the cache empty.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_NE(cache->addImage("pics/photo.jpg"), nullptr);

    // Premultiplied while decoding ahead, or on upload: the same pixels on screen.
    auto drawn = [&](Texture2D* texture) {
        Scene* scene = Scene::create();
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(32, 24);
        sprite->setScale(4);
        scene->addChild(sprite);
        return pixelAt(drawFrame(scene), 32, 24);
    };
    cache->prefetchImages({"pics/half.png", "pics/red.png"});
    const Color4B ahead = drawn(cache->addImage("pics/half.png"));
    // Removing the entry forces the second load to go through decoding and upload by itself, which
    // gives the plain result to compare with.
    cache->removeTextureForKey("pics/half.png");
    const Color4B plain = drawn(cache->addImage("pics/half.png"));
    // The comparison is exact, without a tolerance. half.png has an alpha of 128, so any
    // difference in how the two paths round while premultiplying would show.
    EXPECT_EQ(ahead.r, plain.r);
    EXPECT_EQ(ahead.g, plain.g);
    EXPECT_EQ(ahead.b, plain.b);
    EXPECT_EQ(ahead.a, plain.a);
    setLogSink({});
}

}  // namespace
}  // namespace eng::test
