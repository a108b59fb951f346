// Stamps of the scar game's eraser brush (32-point dots) into a 512 × 512 canvas along a long stroke
// with draw step 1: one render per stamp, and batched (100 stamps a render). The counter "stamps" is
// reported per second; divide by 1000 for stamps per millisecond.
#include <benchmark/benchmark.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/SceneRenderer.h"
#include "src/toolkit/draw/ZQCanvas.h"
#include "src/toolkit/draw/ZQPen.h"

namespace {

// Three rows of 400 stamps each.
constexpr int kRows = 3;
constexpr int kStampsPerRow = 400;

eng::EglGLView* view() {
    static eng::EglGLView* v = [] {
        eng::EglGLView* made = eng::EglGLView::create(1024, 768);
        if (made) made->retain();
        eng::AutoreleasePool::instance().drain();
        return made;
    }();
    return v;
}

void stamps(benchmark::State& state) {
    const bool batched = state.range(0) != 0;
    eng::EglGLView* v = view();
    if (!v) {
        state.SkipWithError("no headless EGL/GLES2 context");
        return;
    }
    v->makeCurrent();
    v->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
    eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);
    eng::Director::getInstance()->setOpenGLView(v);
    eng::SceneRenderer::install();
    eng::RefPtr<ZQCanvas> canvas = ZQCanvas::create();
    canvas->setCanvasSize(512, 512);
    ZQPen* pen = ZQPen::create("pen/solid_brush.png");
    if (!pen) {
        state.SkipWithError("no brush pen/solid_brush.png");
        return;
    }
    pen->setPenSize(0.5f, 0);
    pen->setPenOpacity(40);
    canvas->setPen(pen);
    for (auto _ : state) {
        canvas->beginDraw();
        if (batched) canvas->beginBatch();
        for (int row = 0; row < kRows; ++row) {
            const float y = 40.0f + 100.0f * static_cast<float>(row);
            canvas->drawLine(eng::Point(56, y), eng::Point(455, y));
        }
        if (batched) canvas->endBatch();
        canvas->endDraw();
        eng::Renderer::getInstance()->flush();
    }
    state.counters["stamps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows * kStampsPerRow,
                                                  benchmark::Counter::kIsRate);
    canvas = nullptr;
    eng::Director::getInstance()->end();
    eng::AutoreleasePool::instance().drain();
}

BENCHMARK(stamps)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMillisecond);

}  // namespace
