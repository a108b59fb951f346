// The microscope scene (P023_2) through a headless EGL view while the lens moves: each frame redraws
// the render texture (background, lens, germs) and shows it. Counters: the game's CPU time a frame
// (mean and 99th percentile, GPU wait not included), the draw calls of one render-texture redraw and of
// the frame on screen.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/game/BenchView.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "src/game/common/GameState.h"
#include "src/game/minigames/P023_2.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

eng::EglGLView* view() { return bench::benchView(); }

void BM_MicroscopeFrame(benchmark::State& state) {
    eng::EglGLView* v = view();
    if (!v) {
        state.SkipWithError("no headless EGL view");
        return;
    }
    eng::VirtualClock clock;
    eng::Clock::setCurrent(&clock);
    v->makeCurrent();
    eng::Director* director = eng::Director::getInstance();
    director->end();
    director->setOpenGLView(v);
    eng::SceneRenderer::install();
    eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);
    resetGameState();

    eng::Scene* scene = P023_2::scene();
    auto* game = scene ? dynamic_cast<P023_2*>(scene->getChildren().front()) : nullptr;
    if (!game || !game->getRenderTexture()) {
        state.SkipWithError("no microscope scene");
        return;
    }
    director->runWithScene(scene);
    for (int i = 0; i < 10; ++i) director->stepFrame(1.0 / 60);

    eng::Renderer* renderer = eng::Renderer::getInstance();
    renderer->resetCounters();
    game->initRender();
    renderer->flush();
    const unsigned renderCalls = renderer->getDrawCalls();

    std::vector<double> micros;
    unsigned frameCalls = 0;
    float x = 100;
    float dx = 12;
    for (auto _ : state) {
        // The lens sweeps across the window as a dragging finger moves it.
        x += dx;
        if (x <= 100 || x >= kWidth - 100) dx = -dx;
        game->getLensLayer()->setPosition(eng::Point(x, kHeight / 2.0f));
        const auto start = std::chrono::steady_clock::now();
        director->stepFrame(1.0 / 60);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
        frameCalls = std::max(frameCalls, renderer->getLastFrameDrawCalls());
        state.ResumeTiming();
    }
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    if (!micros.empty()) {
        state.counters["cpu_us_mean"] = sum / static_cast<double>(micros.size());
        state.counters["cpu_us_p99"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    state.counters["render_texture_draw_calls"] = renderCalls;
    state.counters["frame_draw_calls_max"] = frameCalls;
    director->end();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::instance().drain();
    resetGameState();
    eng::Clock::setCurrent(nullptr);
}

BENCHMARK(BM_MicroscopeFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
