// The lobby through a headless EGL view: resting on each floor (street 0 … roof 5) and scrolling
// through all six. Counters: draw calls of the last frame, distinct textures of the sprites in view,
// and the game's CPU time a frame (mean and 99th percentile, GPU wait not included).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <vector>

#include "bench/game/BenchView.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/EglGLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Sprite.h"
#include "skeleton/SkeletonTextureLoader.h"
#include "src/game/common/GameState.h"
#include "src/game/lobby/LayerMoving.h"
#include "src/game/lobby/Welcome.h"

namespace {

// Steps the lobby scene frame by frame and gathers figures that Google Benchmark reports as
// counters. runLobby serves both benchmarks: it sets the shared state (current clock, director,
// game state, title flag), builds the scene, warms it up, loops, and then puts that state back.
// Each pass steps one frame and then, with the benchmark's timer paused, walks the node tree
// through texturesInView. Resting and scrolling differ just in whether the lobby layer is moved
// before the frame.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

eng::EglGLView* view() { return bench::benchView(); }

// Textures of the visible sprites whose box overlaps the window.
void texturesInView(eng::Node* node, std::set<GLuint>& out) {
    // An invisible node ends the walk for its whole subtree, while a sprite that is merely off
    // screen or transparent still has its children visited.
    if (!node || !node->isVisible()) return;
    if (auto* sprite = dynamic_cast<eng::Sprite*>(node); sprite && sprite->getTexture()) {
        const eng::Size s = sprite->getContentSize();
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        // All four corners are converted, since rotation or a negative scale can put any of them
        // at an extreme.
        for (eng::Point c : {eng::Point(0, 0), eng::Point(s.width, 0), eng::Point(0, s.height),
                             eng::Point(s.width, s.height)}) {
            const eng::Point w = sprite->convertToWorldSpace(c);
            minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
            minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
        }
        // A box that merely touches an edge is left out, such as one spanning x 1024 to 1100. The
        // set holds each texture name once, so sprites sharing an atlas count as one.
        if (maxX > 0 && minX < kWidth && maxY > 0 && minY < kHeight && sprite->getOpacity() > 0)
            out.insert(sprite->getTexture()->getName());
    }
    for (eng::Node* child : node->getChildren()) texturesInView(child, out);
}

void runLobby(benchmark::State& state, bool scroll) {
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
    skel::installEngineTextureLoader();
    eng::FileUtils::instance().setAssetRoot(HOSPITAL_ASSET_ROOT);

    resetGameState();
    Welcome::setTitleShowing(false);
    const int floor = static_cast<int>(state.range(0));  // 0 street … 5 roof
    // A floor is one window height: 0 gives y 768, 1 gives 0 and 5 gives -3072.
    g_layerPosition = eng::Point(0, static_cast<float>(kHeight * (1 - floor)));
    eng::Scene* scene = Welcome::scene();
    if (!scene) {
        state.SkipWithError("no lobby");
        return;
    }
    auto* welcome = dynamic_cast<Welcome*>(scene->getChildren().front());
    director->runWithScene(scene);
    for (int i = 0; i < 60; ++i) director->stepFrame(1.0 / 60);  // the curtain has gone

    std::vector<double> micros;
    std::set<GLuint> textures;
    unsigned maxDrawCalls = 0;
    size_t maxTextures = 0;
    float y = static_cast<float>(kHeight);
    float dy = -24;
    for (auto _ : state) {
        if (scroll) {
            // Street to roof and back at 24 points a frame, as a dragging finger moves the layer.
            y += dy;
            // From 768, at 24 points a frame, y meets -3072 after 160 frames and turns; 600
            // iterations make almost two full trips there and back.
            if (y <= -4.f * kHeight || y >= kHeight) dy = -dy;
            welcome->getLobbyLayer()->setPositionY(y);
        }
        // The stopwatch starts after the layer is moved, so the cpu_us counters cover stepFrame
        // alone.
        const auto start = std::chrono::steady_clock::now();
        director->stepFrame(1.0 / 60);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        uint8_t pixel[4];
        // Reading a pixel back makes GL finish this frame's drawing, so that work does not spill
        // into the next timed frame.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
        // Cleared each frame, so the counter is the most textures in a single frame and not the
        // total over the scroll.
        textures.clear();
        texturesInView(scene, textures);
        maxTextures = std::max(maxTextures, textures.size());
        maxDrawCalls = std::max(maxDrawCalls, eng::Renderer::getInstance()->getLastFrameDrawCalls());
        state.ResumeTiming();
    }
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    if (!micros.empty()) {
        state.counters["cpu_us_mean"] = sum / static_cast<double>(micros.size());
        // With 300 sorted samples the index is 297, which leaves two samples above it.
        state.counters["cpu_us_p99"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    state.counters["draw_calls_max"] = maxDrawCalls;
    state.counters["textures_in_view_max"] = static_cast<double>(maxTextures);
    director->end();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::instance().drain();
    Welcome::setTitleShowing(true);
    resetGameState();
    // The clock is a local of this function, so it is unset here before it goes out of scope.
    eng::Clock::setCurrent(nullptr);
}

void BM_LobbyAtRest(benchmark::State& state) { runLobby(state, false); }
void BM_LobbyScrollAllFloors(benchmark::State& state) { runLobby(state, true); }

BENCHMARK(BM_LobbyAtRest)->DenseRange(0, 5)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LobbyScrollAllFloors)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
