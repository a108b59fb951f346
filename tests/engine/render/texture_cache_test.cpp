// The texture cache: synchronous and asynchronous loads, keys, removal and reloading.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RenderTestSupport.h"
#include "engine/base/TaskQueue.h"
#include "engine/render/GLStateCache.h"
#include "engine/scene/Sprite.h"

namespace eng::test {
namespace {

class TextureCacheTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        m_root = makeAssetRoot("cache");
        ASSERT_TRUE(writeSolidPicture(m_root + "/pics/red.png", kRed, 4, 4));
        ASSERT_TRUE(writeSolidPicture(m_root + "/pics/green.png", kGreen, 8, 2));
        ASSERT_TRUE(writeSolidPicture(m_root + "/pics/photo.jpg", kRed, 16, 16));
    }

    // Runs the game thread's queue until count answers came (or a few seconds passed).
    static void pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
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
    const std::string full = FileUtils::instance().fullPathForFilename("pics/red.png");
    EXPECT_EQ(cache->textureForKey(full), red);
    EXPECT_EQ(cache->keyForTexture(red), full);
    EXPECT_EQ(cache->addImage("pics/red.png"), red);
    EXPECT_EQ(cache->addImage(full), red);
    EXPECT_NE(cache->addImage("pics/photo.jpg"), nullptr);
    EXPECT_EQ(cache->addImage("pics/missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("../outside.png"), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 2u);
    cache->removeTexture(red);
    EXPECT_EQ(cache->textureForKey(full), nullptr);
    cache->addImage("pics/red.png");
    cache->removeTextureForKey("pics/red.png");  // a name works as well as the full path
    EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesSomeoneHolds) {
    TextureCache* cache = TextureCache::getInstance();
    Sprite* sprite = Sprite::create("pics/red.png");
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    cache->addImage("pics/green.png");
    Image* image = Image::create();
    image->initWithSize(2, 2);
    Texture2D* ui = cache->addUIImage(image, "_K_SHOT");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(cache->addUIImage(image, "_K_SHOT"), ui);
    AutoreleasePool::instance().drain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->textureForKey(FileUtils::instance().fullPathForFilename("pics/red.png")), sprite->getTexture());
    sprite->release();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadsAnswerOncePerRequestInOrderAlsoOnFailure) {
    TextureCache* cache = TextureCache::getInstance();
    std::vector<std::pair<std::string, Texture2D*>> answers;
    const auto record = [&](const std::string& name) {
        return [&answers, name](Texture2D* texture) { answers.emplace_back(name, texture); };
    };
    cache->addImageAsync("pics/green.png", record("green"));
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
    ASSERT_NE(answers[0].second, nullptr);
    EXPECT_EQ(answers[1].second, nullptr);
    EXPECT_NE(answers[2].second, nullptr);
    EXPECT_EQ(answers[3].second, answers[0].second);
    EXPECT_NE(answers[4].second, nullptr);
    EXPECT_EQ(answers[0].second->getPixelsWide(), 8);
    EXPECT_EQ(cache->getPendingAsyncCount(), 0u);
    EXPECT_EQ(cache->getTextureCount(), 3u);

    // Cached and nothing in flight: answered at once.
    bool called = false;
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
    for (int i = 0; i < 16; ++i) image->setPixel(i % 4, i / 4, kGreen);
    Texture2D* ui = cache->addUIImage(image, "_K_UI");
    // Simulate the lost context: the names become garbage; reload must upload fresh ones.
    GLuint oldNames[2] = {red->getName(), ui->getName()};
    cache->reloadAllTextures();
    glDeleteTextures(2, oldNames);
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

}  // namespace
}  // namespace eng::test
