// A large JSON layout (an image node for each of 150 distinct generated pictures and two skeleton
// nodes), through the headless harness: built at once on the game thread (every picture decoded and
// uploaded in that one frame), against preloaded first and then built. The preloaded figures are the
// game thread's time per frame while the worker and the loader do the work (mean and the worst frame),
// then the build. Each iteration starts from empty texture and skeleton caches.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/TextureCache.h"
#include "shell/headless/Harness.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/layout/ZQLayerJsonPreload.h"
#include "src/toolkit/skeleton/ZQSkeletonDataCache.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Writes a JSON document into a scratch asset root and times making a ZQLayerJson from it, with
// and without a preload. Run holds what both benchmarks need: its constructor writes the document
// and then boots the harness on that root, and a failed step leaves ok false with the reason in
// error, which the benchmarks report. Before each build emptyCaches clears what the previous one
// left, outside the timing. The preload benchmark steps the harness itself until the callback
// comes, then builds.
constexpr const char* kDocument = "bench-preload/large.json";

// A scratch asset root: the generated tree's folders linked in, and the document as kDocument.
bool writeDocument(const fs::path& scratch) {
    std::error_code linkError;
    fs::create_directories(scratch);
    // The assets are linked rather than copied, so the picture paths written below, relative to
    // the generated root, hold under the scratch root too.
    for (const fs::directory_entry& entry : fs::directory_iterator(HOSPITAL_ASSET_ROOT, linkError))
        fs::create_symlink(entry.path(), scratch / entry.path().filename(), linkError);
    std::vector<std::string> pictures;
    const fs::path root(HOSPITAL_ASSET_ROOT);
    for (const char* folder : {"disease", "welcome", "model", "complete", "patient", "particles", "button"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root / folder, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (ec) break;
            if (it->path().extension() == ".png") pictures.push_back(fs::relative(it->path(), root).string());
        }
    }
    // Directory order is unspecified, so sorting before the cut to 150 picks the same pictures on
    // every run over the same assets.
    std::sort(pictures.begin(), pictures.end());
    if (pictures.size() < 150) return false;
    pictures.resize(150);
    std::string children;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Paths go into the JSON unescaped, so they must hold no quote or backslash.
        children += (i ? ",\n" : "") + std::string(R"({"classname": "ImageView", "options": {"classname": "ImageView", )") +
                    R"("name": "p)" + std::to_string(i) + R"(", "fileNameData": {"path": ")" + pictures[i] + R"("}}})";
    }
    // Each of these starts with a comma, which is valid because 150 pictures already stand before
    // them. customProperty is itself JSON inside a string, hence the escaped quotes.
    for (int i = 0; i < 2; ++i)
        children += R"(, {"classname": "YRSpineView", "options": {"classname": "YRSpineView", "name": "bird)" +
                    std::to_string(i) +
                    R"(", "customProperty": "{\"JsonFile\":\"welcome/skeleton/bird.json\",\"AtlasFile\":\"welcome/skeleton/bird.atlas\",\"Animation\":\"bird2\",\"AniLoop\":true}"}})";
    fs::create_directories(scratch / "bench-preload");
    // The stream is a temporary that closes at the end of the statement, so the document is
    // written out before the harness boots.
    std::ofstream(scratch / kDocument)
        << R"({"widgetTree": {"classname": "Panel", "options": {"classname": "Panel", "width": 1024, "height": 768}, "children": [)"
        << children << "]}}";
    return true;
}

// scratch must stay declared before harness: members are initialised in that order, and the
// harness options read the path.
struct Run {
    fs::path scratch;
    hospital::Harness harness;
    bool ok = false;
    std::string error;
    Run() : scratch(fs::temp_directory_path() / ("preload-bench-" + std::to_string(::getpid()))),
            harness([this] {
                hospital::HarnessOptions o;
                o.assetRoot = scratch.string();
                return o;
            }()) {
        if (!writeDocument(scratch)) {
            error = "fewer than 150 generated pictures";
            return;
        }
        ok = harness.boot();
        if (!ok) error = harness.error();
    }
    ~Run() {
        std::error_code ec;
        // Removes the links themselves and not the assets they point to.
        fs::remove_all(scratch, ec);
    }
    void emptyCaches() {
        // The caches drop just their unused entries, so the step comes first to let the last
        // layout go, and skeleton data goes before textures that it alone may hold.
        harness.step();
        ZQSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
        eng::TextureCache::getInstance()->removeUnusedTextures();
    }
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_LargeLayoutBuiltAtOnce(benchmark::State& state) {
    Run run;
    if (!run.ok) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        run.emptyCaches();
        state.ResumeTiming();
        ZQLayerJson* layout = ZQLayerJson::create(kDocument);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_LargeLayoutBuiltAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LargeLayoutPreloadedThenBuilt(benchmark::State& state) {
    Run run;
    if (!run.ok) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    double worstFrame = 0, frameTime = 0, buildTime = 0;
    long frames = 0;
    for (auto _ : state) {
        // The timer stays paused for nearly the whole iteration, so Google Benchmark's own time
        // says almost nothing here; the counters carry the results.
        state.PauseTiming();
        run.emptyCaches();
        bool called = false;
        ZQLayerJsonPreload::getInstance()->asyncPreload(kDocument, nullptr, [&](const std::string&, void*) { called = true; });
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        while (!called && Clock::now() < deadline) {
            const Clock::time_point start = Clock::now();
            run.harness.step();
            const double ms = millisecondsSince(start);
            worstFrame = std::max(worstFrame, ms);
            frameTime += ms;
            ++frames;
            // The rest of a 60 Hz frame: the worker and the loader work meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(std::max(0, 16667 - static_cast<int>(ms * 1000))));
        }
        const Clock::time_point start = Clock::now();
        ZQLayerJson* layout = ZQLayerJson::create(kDocument);
        buildTime += millisecondsSince(start);
        benchmark::DoNotOptimize(layout);
        state.ResumeTiming();
        if (!called) state.SkipWithError("the preload did not call back");
    }
    const double n = static_cast<double>(state.iterations());
    // frames and build_ms are averages per iteration, whereas the mean and worst frame are taken
    // over the frames of all iterations together.
    state.counters["frames"] = static_cast<double>(frames) / n;
    state.counters["frame_ms_mean"] = frames ? frameTime / static_cast<double>(frames) : 0;
    state.counters["frame_ms_worst"] = worstFrame;
    state.counters["build_ms"] = buildTime / n;
}
BENCHMARK(BM_LargeLayoutPreloadedThenBuilt)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
