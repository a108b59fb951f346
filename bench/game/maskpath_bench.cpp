// The step rule of the path pieces on an ear-sized mask (896 × 688, a canal band across it) inside a
// layout inside a game: the worst step is a finger far from the canal, refused after the whole square
// of 900 world points has been converted and tested; the other is a long step along the canal, walked
// sample by sample. No GL: the mask is made in memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "src/game/minigames/base/MaskPath.h"
#include "src/toolkit/base/ZQTouchEvent.h"

namespace {

constexpr int kW = 896;
constexpr int kH = 688;

struct Fixture {
    Fixture() {
        std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4, 0);
        image = eng::Image::createWithRawData(rgba.data(), kW, kH);
        for (int y = 40; y < 84; ++y)
            for (int x = 0; x < kW; ++x) image->setPixel(x, y, MaskPath::kPathColour);
        game = eng::Node::create();
        layout = eng::Node::create();
        layout->setPosition(eng::Point(342, 0));
        game->addChild(layout);
        maze = eng::Node::create();
        maze->setContentSize(eng::Size(kW, kH));
        maze->setPosition(eng::Point(64, 40));
        layout->addChild(maze);
        piece = eng::Node::create();
        layout->addChild(piece);
        mask.setImage(image.get(), maze, MaskPath::Test::PathColour);
    }
    eng::RefPtr<eng::Image> image;
    eng::RefPtr<eng::Node> game;
    eng::Node* layout = nullptr;
    eng::Node* maze = nullptr;
    eng::Node* piece = nullptr;
    MaskPath mask;
};

void BM_StepFarFromThePath(benchmark::State& state) {
    Fixture f;
    MaskStepRule rule(f.mask);
    // The canal is at mask y 604 … 648; the finger at mask y 300, some 300 points below it.
    f.piece->setPosition(eng::Point(64 + 400, 40 + 620));
    ZQTouchEvent event;
    event.x = 64 + 400;
    event.y = 40 + 300;
    int64_t now = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rule.willMoveTo(f.piece, event, ++now));
    }
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_StepFarFromThePath);

void BM_LongStepAlongThePath(benchmark::State& state) {
    Fixture f;
    MaskStepRule rule(f.mask);
    ZQTouchEvent event;
    event.x = 64 + 700;
    event.y = 40 + 620;
    int64_t now = 0;
    for (auto _ : state) {
        f.piece->setPosition(eng::Point(64 + 100, 40 + 620));
        benchmark::DoNotOptimize(rule.willMoveTo(f.piece, event, ++now));
    }
    eng::AutoreleasePool::instance().drain();
}
BENCHMARK(BM_LongStepAlongThePath);

}  // namespace
