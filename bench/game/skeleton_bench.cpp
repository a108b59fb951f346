// 50 of the lobby's birds over one cached data, idling ("bird2") with different phases: the frame's
// skeleton updates alone, and updates plus drawing through a headless EGL view (GPU wait included).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "bench/game/BenchView.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/EglGLView.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "skeleton/SkeletonTextureLoader.h"
#include "src/toolkit/skeleton/ZQSkeletonAnimation.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kBirds = 50;

eng::EglGLView* view() { return bench::benchView(); }

// Both benchmarks take this same path and draw only switches the view's drawing, so the gap
// between their times is the cost of drawing.
void runBirds(benchmark::State& state, bool draw) {
    eng::EglGLView* v = view();
    if (!v) {
        state.SkipWithError("no headless EGL view");
        return;
    }
    eng::VirtualClock clock;
    eng::Clock::setCurrent(&clock);
    v->makeCurrent();
    v->setDrawingEnabled(draw);
    eng::Director* director = eng::Director::getInstance();
    // The benchmark library may call this function several times and the calls share one director,
    // so whatever ran before is ended first.
    director->end();
    director->setOpenGLView(v);
    eng::SceneRenderer::install();
    skel::installEngineTextureLoader();
    eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);
    ZQSkeletonData* data =
        ZQSkeletonDataCache::getInstance()->addSkeletonData("welcome/skeleton/bird.json", "welcome/skeleton/bird.atlas");
    if (!data) {
        state.SkipWithError("no bird (generate the assets first)");
        return;
    }
    eng::Scene* scene = eng::Scene::create();
    for (int i = 0; i < kBirds; ++i) {
        ZQSkeletonAnimation* bird = ZQSkeletonAnimation::createWithData(data);
        bird->setSkin("bird");
        bird->setSlotsToSetupPose();
        // Integer division gives ten columns and five rows: bird 49 lands at 80 + 9 × 95 = 935 and
        // 100 + 4 × 130 = 620.
        bird->setPosition(80.f + static_cast<float>(i % 10) * 95, 100.f + static_cast<float>(i / 10) * 130);
        bird->playAnimation("bird2", true);
        // Speeds run from 0.8 to 1.29, so birds started together drift out of phase.
        bird->setTimeScale(0.8f + 0.01f * static_cast<float>(i));
        scene->addChild(bird);
    }
    director->runWithScene(scene);
    // One frame runs before timing starts, which keeps one-off first-frame work out of the
    // measured loop.
    director->stepFrame(1.0 / 60);
    for (auto _ : state) {
        director->stepFrame(1.0 / 60);
        uint8_t pixel[4];
        // Reading a pixel back makes the CPU wait until the GPU has finished the frame.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    // The rate is birds stepped per second and kInvert turns it into time per bird: 1000
    // iterations in 0.5 s make 100000 per second, shown as 10 µs.
    state.counters["per_bird_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBirds,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["draw_calls"] = director->getDrawCalls();
    director->end();
    eng::TextureCache::getInstance()->removeAllTextures();
    // Draining releases the autoreleased scene and birds, so it has to come before the cache looks
    // for unused data.
    eng::AutoreleasePool::instance().drain();
    ZQSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    // The clock lives on this function's stack, so the global pointer to it must not outlast the
    // call.
    eng::Clock::setCurrent(nullptr);
}

void BM_FiftyBirdsUpdate(benchmark::State& state) { runBirds(state, false); }
void BM_FiftyBirdsUpdateAndDraw(benchmark::State& state) { runBirds(state, true); }

BENCHMARK(BM_FiftyBirdsUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiftyBirdsUpdateAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
