// The claim of a touch on a toolkit layer whose touch area is the box around 200 toolkit sprites
// nested three layers deep (5 × 5 layers of 8 sprites): every touch-began walks the whole tree for the
// box. Sprites without pictures (content size set by hand), so no GL is needed.
#include <benchmark/benchmark.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"

namespace {

ZQLayer* buildGroup() {
    ZQLayer* root = ZQLayer::create();
    root->clickAble = true;
    for (int i = 0; i < 5; ++i) {
        ZQLayer* level1 = ZQLayer::create();
        level1->setPosition(static_cast<float>(i) * 150, 0);
        root->addChild2(level1);
        for (int j = 0; j < 5; ++j) {
            ZQLayer* level2 = ZQLayer::create();
            level2->setPosition(0, static_cast<float>(j) * 120);
            level2->setScale(0.9f);
            level1->addChild2(level2);
            for (int k = 0; k < 8; ++k) {
                ZQSprite* sprite = ZQSprite::create();
                sprite->setContentSize(eng::Size(40, 40));
                sprite->setPosition(static_cast<float>(k % 4) * 30, static_cast<float>(k / 4) * 50);
                sprite->setRotation(static_cast<float>(k) * 7);
                level2->addChild2(sprite);
            }
        }
    }
    return root;
}

void BM_TouchBeganOnGroupLayer(benchmark::State& state) {
    eng::VirtualClock clock;
    eng::Clock::setCurrent(&clock);
    eng::RefPtr<ZQLayer> root(buildGroup());
    eng::RefPtr<eng::Touch> touch(eng::Touch::create(0, eng::Point(300, 300), eng::Point(300, 300)));
    eng::AutoreleasePool::instance().drain();
    bool claimed = false;
    for (auto _ : state) {
        claimed = root->touchBegan(touch.get(), nullptr);
        benchmark::DoNotOptimize(claimed);
        root->resetVariable();
    }
    if (!claimed) state.SkipWithError("the touch missed the group");
    root.reset();
    touch.reset();
    eng::AutoreleasePool::instance().drain();
    eng::Clock::setCurrent(nullptr);
}

}  // namespace

BENCHMARK(BM_TouchBeganOnGroupLayer)->Unit(benchmark::kMicrosecond);
