#pragma once
// A booted harness on an empty scene over the generated assets, for tests of game pieces that need
// pictures, touches and sounds. The game state is reset around every test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Application.h"
#include "shell/headless/Harness.h"
#include "src/game/common/GameState.h"
#include "src/toolkit/base/ZQBase.h"

namespace hospital::test {

// The design space of the game (1024 × 768, fixed height) showing an empty scene.
class BlankApplication : public Application {
public:
    bool launch() override {
        eng::Director* director = eng::Director::getInstance();
        if (eng::GLView* view = director->getOpenGLView())
            view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        director->setAnimationInterval(1.0 / 60.0);
        director->runWithScene(eng::Scene::create());
        return true;
    }
};

// The point within 1e-4 on each coordinate.
inline ::testing::AssertionResult at(eng::Point actual, eng::Point expected) {
    if (actual.fuzzyEquals(expected, 1e-4f)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << actual.x << ", " << actual.y << "), expected (" << expected.x
                                         << ", " << expected.y << ")";
}

class GameHarnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameState();
        HarnessOptions options;
        options.assetRoot = HOSPITAL_ASSET_ROOT;
        configureHarness(options);
        m_harness = std::make_unique<Harness>(options);
        ASSERT_TRUE(m_harness->boot(std::make_unique<BlankApplication>())) << m_harness->error();
        ZQBase::globalMovingTouchId = -1;  // a touch claimed in an earlier test is gone with its harness
    }
    void TearDown() override {
        resetGameState();
        m_harness.reset();
    }

    // A fixture's chance to change the options before the harness boots.
    virtual void configureHarness(HarnessOptions&) {}

    Harness& h() { return *m_harness; }
    eng::Scene* scene() { return m_harness->runningScene(); }
    // Runs the autorelease pool, as the end of a frame does: what nothing holds is freed.
    static void drain() { eng::AutoreleasePool::instance().drain(); }

    // The number of log lines so far, and the lines after such a mark.
    size_t logMark() const { return lines().size(); }
    std::vector<std::string> logSince(size_t mark) const {
        std::vector<std::string> all = lines();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())),
                                        all.end());
    }
    // Sound calls that mention the part.
    int soundsWith(const std::string& part) const {
        int n = 0;
        for (const auto& e : m_harness->log().entries())
            if (e.type == "sound" && e.text.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& e : m_harness->log().entries())
            if (e.type == "log") out.push_back(e.text);
        return out;
    }

    std::unique_ptr<Harness> m_harness;
};

}  // namespace hospital::test
