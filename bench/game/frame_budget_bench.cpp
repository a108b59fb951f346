// The frame budget of the real scenes, through the in-process harness with the generated assets and
// every frame drawn: the game thread's CPU time a frame (its own work up to the GL calls; the software
// rasterizer's threads are not counted), mean and 99th percentile; draw calls and vertices of the last
// frame; heap allocations a frame on the game thread (a counting global operator new). Scenes: the
// lobby at rest on each floor and while a finger scrolls it, every mini-game and the dental clinic a
// few seconds into play with nobody touching, and the completion scene.
//
// Goals (reported, not asserted): at most 1 ms of game CPU a frame, at most one draw call per texture in
// view, no heap allocation in a steady frame of a scene at rest.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/game/AllocationCounter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "shell/headless/Harness.h"
#include "src/game/complete/Complete.h"
#include "src/game/treatment/Heal.h"

namespace {

double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

hospital::Harness& harness() {
    static std::unique_ptr<hospital::Harness> h = [] {
        hospital::HarnessOptions o;
        o.assetRoot = HOSPITAL_ASSET_ROOT;
        o.seed = 3;
        auto made = std::make_unique<hospital::Harness>(o);
        if (made->boot()) {
            made->waitUntil([&] { return made->sceneName() == "Welcome"; }, 5.0);
            made->wait(1.0);
            made->tapNode("begin");
            made->wait(4.5);  // the title ride
        }
        return made;
    }();
    return *h;
}

// Measures frames; move, when given, runs before each frame (a finger's step).
void measure(benchmark::State& state, const std::function<void()>& move = {}) {
    hospital::Harness& h = harness();
    if (!h.isBooted()) {
        state.SkipWithError(h.error().c_str());
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    std::vector<double> micros;
    long allocations = 0;
    unsigned drawCalls = 0, vertices = 0;
    for (auto _ : state) {
        if (move) move();
        // The director's frame alone: the harness's own bookkeeping (its event log, the scene name it
        // polls) is not the game's.
        bench::startCountingAllocations();
        const double start = threadMicros();
        director->stepFrame(h.frameInterval());
        const double spent = threadMicros() - start;
        allocations += bench::stopCountingAllocations();
        micros.push_back(spent);
        drawCalls = eng::Renderer::getInstance()->getLastFrameDrawCalls();
        vertices = eng::Renderer::getInstance()->getLastFrameVertices();
    }
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    if (micros.empty()) return;
    state.counters["cpu_us_mean"] = sum / static_cast<double>(micros.size());
    state.counters["cpu_us_p99"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["draw_calls"] = drawCalls;
    state.counters["vertices"] = vertices;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(micros.size());
}

void goToLobbyFloor(int floor) {
    hospital::Harness& h = harness();
    if (h.sceneName() != "Welcome") {
        h.keyBack();
        h.waitUntil([&] { return h.sceneName() == "Welcome"; }, 10.0);
        h.wait(2.5);
    }
    // Down to the street, then up floor by floor (street 0 … roof 5).
    for (int i = 0; i < 6; ++i) {
        h.drag(eng::Point(512, 300), eng::Point(512, 600), 0.3);
        h.wait(0.5);
    }
    for (int i = 0; i < floor; ++i) {
        h.drag(eng::Point(512, 600), eng::Point(512, 300), 0.3);
        h.wait(0.5);
    }
    h.wait(1.0);
}

void BM_LobbyAtRest(benchmark::State& state) {
    goToLobbyFloor(static_cast<int>(state.range(0)));
    harness().wait(1.0);
    measure(state);
}
BENCHMARK(BM_LobbyAtRest)->DenseRange(0, 5)->Iterations(120)->Unit(benchmark::kMicrosecond);

void BM_LobbyScrolling(benchmark::State& state) {
    goToLobbyFloor(1);
    hospital::Harness& h = harness();
    // A finger held on the lobby moving up and down 12 points a frame, never let go.
    h.fingerDown(eng::Point(512, 384));
    float y = 384, dy = 12;
    measure(state, [&] {
        y += dy;
        if (y > 700 || y < 60) dy = -dy;
        h.fingerMove(eng::Point(512, y), 0.0);
    });
    h.fingerUp();
    h.wait(1.0);
}
BENCHMARK(BM_LobbyScrolling)->Iterations(240)->Unit(benchmark::kMicrosecond);

// Room of each disease (1–12 surgery, 13–17 and 32 ear-nose-throat, 18–24 medicine, 25–31 their own).
int roomOf(int disease) {
    if (disease <= 12) return 1;
    if (disease <= 17 || disease == 32) return 2;
    if (disease <= 24) return 3;
    switch (disease) {
        case 25: return 4;
        case 26: return 5;
        case 28: return 7;
        case 29: return 8;
        case 30: return 9;
        default: return 10;
    }
}

void BM_MiniGameMidPlay(benchmark::State& state) {
    const int disease = static_cast<int>(state.range(0));
    hospital::Harness& h = harness();
    Heal::startDirectly(roomOf(disease), disease, disease % 5);
    h.waitUntil([&] { return h.sceneName() == "Heal"; }, 10.0);
    h.wait(4.0);  // the curtain, the x-ray where there is one, the hand coming in
    measure(state);
    h.keyBack();
    h.waitUntil([&] { return h.sceneName() == "Welcome"; }, 10.0);
    h.wait(2.5);
}
BENCHMARK(BM_MiniGameMidPlay)
    ->DenseRange(1, 26)
    ->DenseRange(28, 32)
    ->Iterations(120)
    ->Unit(benchmark::kMicrosecond);

void BM_CompletionScene(benchmark::State& state) {
    hospital::Harness& h = harness();
    eng::Director::getInstance()->replaceScene(Complete::scene());
    h.waitUntil([&] { return h.sceneName() == "Complete"; }, 5.0);
    h.wait(0.5);
    measure(state);
    h.waitUntil([&] { return h.sceneName() == "Welcome"; }, 10.0);
    h.wait(2.5);
}
BENCHMARK(BM_CompletionScene)->Iterations(120)->Unit(benchmark::kMicrosecond);

}  // namespace
