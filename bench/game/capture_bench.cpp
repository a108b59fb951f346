// One capture of the visible area into the last screenshot (draw, read back, cache), as the snapshot
// button does it: at design size (1×) and at screen pixels in a view of twice the pixels (2×). A
// scene of a full-window background and 200 sprites stands in for a treatment room.
#include <benchmark/benchmark.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Image.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

eng::EglGLView* view() {
    static eng::EglGLView* v = [] {
        eng::EglGLView* made = eng::EglGLView::create(1024, 768);
        if (made) made->retain();
        eng::AutoreleasePool::instance().drain();
        return made;
    }();
    return v;
}

eng::Scene* buildScene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create(eng::Color4B{200, 230, 250, 255}));
    eng::Image* image = eng::Image::create();
    image->initWithSize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image->setPixel(x, y, eng::Color4B{240, 120, 60, 255});
    eng::Texture2D* texture = eng::Texture2D::createWithImage(image);
    for (int i = 0; i < 200; ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
        sprite->setPosition(static_cast<float>(i % 20) * 52 + 20, static_cast<float>(i / 20) * 76 + 30);
        sprite->setRotation(static_cast<float>(i * 7 % 360));
        scene->addChild(sprite);
    }
    return scene;
}

void captureVisibleArea(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    eng::EglGLView* v = view();
    if (!v) {
        state.SkipWithError("no headless EGL/GLES2 context");
        return;
    }
    v->makeCurrent();
    v->resize(1024 * factor, 768 * factor);
    v->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
    eng::Director* director = eng::Director::getInstance();
    director->setOpenGLView(v);
    eng::SceneRenderer::install();
    eng::Scene* scene = buildScene();
    director->runWithScene(scene);
    director->stepFrame(1.0 / 60);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZQUtils::captureScreen(scene, factor > 1));
        eng::AutoreleasePool::instance().drain();
    }
    state.counters["pixels"] = 1024.0 * 768 * factor * factor;
    ZQUtils::releaseLastScreenShot();
    director->end();
    eng::AutoreleasePool::instance().drain();
}

BENCHMARK(captureVisibleArea)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
