// Per-frame cost of the scene graph's update: 10,000 nodes running actions, stepped through the
// director on the virtual clock. The "per_node_frame" counter is the time per node per frame.
#include <benchmark/benchmark.h>

#include "engine/action/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/render/MatrixStack.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

// Times the director's stepFrame() over one running scene of kNodes plain nodes that carry actions
// or scheduled updates, in one case with a visit() of the tree on top. Setup fills the scene
// untimed, the loop steps the frames, and reportPerNode() follows the loop because it needs the
// final iteration count. The director and the current clock are shared state, so each benchmark
// installs its own VirtualClock first and ends by calling end() and clearing the clock.
constexpr int kNodes = 10000;

// The leading end() clears what an earlier run left on the shared director. Both steps are
// untimed: one gets the scene running before the children arrive, the other gives the new actions
// their first tick outside the measurement.
eng::Scene* buildScene(bool composite) {
    eng::Director* director = eng::Director::getInstance();
    director->end();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    director->stepFrame(1.0 / 60);
    for (int i = 0; i < kNodes; ++i) {
        eng::Node* n = eng::Node::create();
        n->setContentSize(eng::Size(32, 32));
        n->setAnchorPoint(eng::Point(0.5f, 0.5f));
        n->setPosition(static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 7);
        scene->addChild(n, i % 3);
        if (composite) {
            // A cycle lasts 0.5 + 0.5 + 0.1 = 1.1 s, about 66 frames, as the spawned three run
            // together. The two moves cancel, so nodes don't drift however long the run.
            auto* cycle = eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(0.5f, eng::Point(20, 0)),
                                   eng::RotateBy::create(0.5f, 45),
                                   eng::EaseSineOut::create(eng::ScaleTo::create(0.5f, 1.2f))),
                eng::MoveBy::create(0.5f, eng::Point(-20, 0)), eng::DelayTime::create(0.1f),
                eng::CallFunc::create([] {}));
            n->runAction(eng::RepeatForever::create(cycle));
        } else {
            n->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360)));
        }
    }
    director->stepFrame(1.0 / 60);
    return scene;
}

void reportPerNode(benchmark::State& state) {
    // 100 iterations in 1 s make 1,000,000 node frames a second, which kInvert turns into 1 µs
    // each.
    state.counters["per_node_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kNodes,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runFrames(benchmark::State& state, bool composite) {
    eng::VirtualClock clock;
    eng::Clock::setCurrent(&clock);
    buildScene(composite);
    eng::Director* director = eng::Director::getInstance();
    for (auto _ : state) director->stepFrame(1.0 / 60);
    reportPerNode(state);
    director->end();
    // The clock is a local, so the pointer to it must be gone before return.
    eng::Clock::setCurrent(nullptr);
}

void BM_FrameRotateForever(benchmark::State& state) { runFrames(state, false); }
void BM_FrameCompositeActions(benchmark::State& state) { runFrames(state, true); }

// 10,000 per-frame updates (particle systems and skeletons use them) and no actions.
void BM_FramePerFrameUpdates(benchmark::State& state) {
    eng::VirtualClock clock;
    eng::Clock::setCurrent(&clock);
    eng::Director* director = eng::Director::getInstance();
    director->end();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    director->stepFrame(1.0 / 60);
    for (int i = 0; i < kNodes; ++i) {
        eng::Node* n = eng::Node::create();
        scene->addChild(n);
        n->scheduleUpdate();
    }
    for (auto _ : state) director->stepFrame(1.0 / 60);
    reportPerNode(state);
    director->end();
    eng::Clock::setCurrent(nullptr);
}

// The transform walk a drawn frame adds (the nodes draw nothing themselves).
void BM_VisitTree(benchmark::State& state) {
    eng::VirtualClock clock;
    eng::Clock::setCurrent(&clock);
    eng::Scene* scene = buildScene(false);
    eng::Director* director = eng::Director::getInstance();
    // The figure includes the step; BM_FrameRotateForever has the same scene without visit(), so
    // the difference is the walk.
    for (auto _ : state) {
        director->stepFrame(1.0 / 60);  // keeps the transforms changing
        scene->visit();
    }
    reportPerNode(state);
    director->end();
    eng::Clock::setCurrent(nullptr);
}

}  // namespace

BENCHMARK(BM_FrameRotateForever)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameCompositeActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePerFrameUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisitTree)->Unit(benchmark::kMicrosecond);
