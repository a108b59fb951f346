// The shell's "free memory" answer (value 15) drops unused textures, on the game thread in the next frame.
#include <gtest/gtest.h>

#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

TEST(BridgeRenderTest, ValueFifteenRemovesUnusedTexturesInTheNextFrame) {
    eng::EglGLView* view = eng::EglGLView::create(16, 16);
    ASSERT_NE(view, nullptr) << "no headless EGL/GLES2 context";
    view->makeCurrent();
    auto* director = eng::Director::getInstance();
    director->setOpenGLView(view);
    auto* cache = eng::TextureCache::getInstance();
    cache->removeAllTextures();

    eng::Image* image = eng::Image::create();
    image->initWithSize(4, 4);
    ASSERT_NE(cache->addUIImage(image, "unused"), nullptr);
    eng::RefPtr<eng::Texture2D> kept = cache->addUIImage(image, "kept");
    ASSERT_EQ(cache->getTextureCount(), 2u);
    eng::AutoreleasePool::instance().drain();  // "unused" is now held by the cache alone

    std::thread([] { ZQUtils::cppcallback(15, "", 0); }).join();
    EXPECT_EQ(cache->getTextureCount(), 2u);  // nothing on the shell's thread
    director->stepFrame(1.0 / 60.0);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_NE(cache->textureForKey("kept"), nullptr);

    kept.reset();
    cache->removeAllTextures();
    director->end();
    eng::AutoreleasePool::instance().drain();
}

}  // namespace
