// Building the lobby-sized layout document (six 1024 × 768 floors and 30 more children) through a
// headless EGL view: at once (every picture decoded and uploaded), lazily (placeholders only), and
// lazily followed by loading the visible children. Each iteration starts with an empty texture cache,
// so the at-once figures include decoding.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "src/toolkit/layout/ZQSpritePList.h"

namespace {

constexpr const char* kDocument = "test/layout/bench/building.plist";

bool setUp() {
    static eng::EglGLView* view = [] {
        eng::EglGLView* v = eng::EglGLView::create(1024, 768);
        if (v) {
            v->retain();
            eng::Director::getInstance()->setOpenGLView(v);
        }
        eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);
        return v;
    }();
    return view != nullptr;
}

void build(benchmark::State& state, bool lazy, bool loadVisible) {
    if (!setUp()) {
        state.SkipWithError("no headless EGL/GLES2 context");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        eng::TextureCache::getInstance()->removeAllTextures();
        state.ResumeTiming();
        ZQLayerPList* layout = ZQLayerPList::create(kDocument, lazy);
        if (!layout) {
            state.SkipWithError("the document did not build");
            return;
        }
        if (loadVisible) layout->loadVisibleSpriteTexture(false);
        benchmark::DoNotOptimize(layout);
        state.PauseTiming();
        eng::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
}

void BM_LayoutAtOnce(benchmark::State& state) { build(state, false, false); }
void BM_LayoutLazy(benchmark::State& state) { build(state, true, false); }
void BM_LayoutLazyThenLoadVisible(benchmark::State& state) { build(state, true, true); }

BENCHMARK(BM_LayoutAtOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutLazy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutLazyThenLoadVisible)->Unit(benchmark::kMillisecond);

}  // namespace
