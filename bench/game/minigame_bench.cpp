// Mini-games through the headless harness (real GL on Mesa, the virtual clock), one frame per
// iteration: its CPU time, drawing included (GPU wait is whatever the software driver takes).
// Scars: a finger rubbing back and forth along one scab row, every frame a move, so the eraser pen
// stamps into the canvas each frame while the pill, particles and the room run.
#include <benchmark/benchmark.h>

#include <memory>

#include "shell/headless/Harness.h"
#include "src/game/treatment/Heal.h"

namespace {

void BM_ScarsFrameWhileRubbing(benchmark::State& state) {
    hospital::HarnessOptions options;
    options.assetRoot = HOSPITAL_ASSET_ROOT;
    options.seed = 3;
    hospital::Harness h(options);
    if (!h.boot()) {
        state.SkipWithError(h.error().c_str());
        return;
    }
    Heal::startDirectly(3, 22, 0);
    if (!h.waitUntil([&] { return h.sceneName() == "Heal"; }, 5.0)) {
        state.SkipWithError("the treatment room did not open");
        return;
    }
    h.wait(3.2);  // the x-ray, then the scars
    // Mark 3's upper row in screen points (the layout is the frame moved 85 points down).
    const eng::Point left(605, 395), right(695, 395);
    h.fingerDown(left);
    bool toRight = true;
    float x = left.x;
    for (auto _ : state) {
        x += toRight ? 6.f : -6.f;
        if (x >= right.x) toRight = false;
        if (x <= left.x) toRight = true;
        h.fingerMove(eng::Point(x, left.y), h.frameInterval());
    }
    h.fingerUp();
    state.counters["frames"] = static_cast<double>(h.frames());
}
BENCHMARK(BM_ScarsFrameWhileRubbing)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
