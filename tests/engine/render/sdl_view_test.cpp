// The desktop view through SDL's offscreen video driver (EGL, no display): it makes a GLES2
// context, follows the drawable size and draws a frame that can be captured before the swap.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/SdlGLView.h"
#include "engine/render/FrameCapture.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {

TEST(SdlGLViewTest, DrawsFramesIntoTheWindowAndRefusesBadSizes) {
    EXPECT_EQ(SdlGLView::create("bad", 0, 10, true), nullptr);
    SdlGLView* view = SdlGLView::create("view", 96, 64, true);
    if (!view) GTEST_SKIP() << "no SDL video driver with GLES2 here";
    view->retain();
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(view->getFrameSize(), Size(96, 64));
    view->setDesignResolutionSize(96, 64, ResolutionPolicy::FIXED_HEIGHT);
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 48, 64));
    director->runWithScene(scene);
    Color4B left{}, right{};
    FrameCapture::captureNextFrame([&](Image* image) {
        ASSERT_NE(image, nullptr);
        left = image->getPixel(10, 32);
        right = image->getPixel(80, 32);
    });
    director->stepFrame(1.0 / 60);
    EXPECT_EQ(left, (Color4B{0, 0, 255, 255}));
    EXPECT_EQ(right.b, 0);
    EXPECT_GT(director->getDrawCalls(), 0u);
    director->end();
    view->release();
    AutoreleasePool::instance().drain();
}

}  // namespace
}  // namespace eng
