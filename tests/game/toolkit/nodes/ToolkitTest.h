#pragma once
// A harness with an empty scene for the toolkit's node tests: the generated assets, a virtual clock,
// recorded sounds and the log in memory. Nodes are added to scene() and touched in design points.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Application.h"
#include "shell/headless/Harness.h"
#include "src/toolkit/base/ZQBase.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital::test {

class ToolkitTestApplication : public Application {
public:
    bool launch() override {
        eng::Director* director = eng::Director::getInstance();
        if (eng::GLView* view = director->getOpenGLView())
            view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        director->setAnimationInterval(1.0 / 60.0);
        m_scene = eng::Scene::create();
        if (!m_scene) return false;
        director->runWithScene(m_scene);
        ZQUtils::addEffect("sound/button.mp3");
        ZQUtils::addEffect("sound/close.mp3");
        return true;
    }
    eng::Scene* scene() const { return m_scene; }

private:
    eng::Scene* m_scene = nullptr;  // the director holds it
};

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        HarnessOptions options;
        options.width = 1024;
        options.height = 768;
        options.assetRoot = HOSPITAL_ASSET_ROOT;
        m_harness = std::make_unique<Harness>(options);
        auto app = std::make_unique<ToolkitTestApplication>();
        m_app = app.get();
        ASSERT_TRUE(m_harness->boot(std::move(app))) << m_harness->error();
        ZQBase::globalMovingTouchId = -1;
        ZQUtils::s_isCaptureScreen = false;
    }
    void TearDown() override {
        ZQUtils::s_isCaptureScreen = false;
        m_harness.reset();
    }

    Harness& h() { return *m_harness; }
    eng::Scene* scene() const { return m_app->scene(); }

    // The texts of the log lines of one tag since the last call (or since boot).
    std::vector<std::string> takeLines(const std::string& tag = "ZQUtils") {
        std::vector<std::string> out;
        const auto entries = m_harness->log().entries();
        for (size_t i = m_seenEntries; i < entries.size(); ++i)
            if (entries[i].type == "log" && entries[i].extra == tag) out.push_back(entries[i].text);
        m_seenEntries = entries.size();
        return out;
    }
    // The sound calls since the last call.
    std::vector<std::string> takeSounds() {
        std::vector<std::string> out;
        const auto entries = m_harness->log().entries();
        for (size_t i = m_seenSounds; i < entries.size(); ++i)
            if (entries[i].type == "sound") out.push_back(entries[i].text);
        m_seenSounds = entries.size();
        return out;
    }
    void forgetLog() {
        takeLines();
        takeSounds();
    }

    // Frames until the condition holds (at most a few seconds of virtual time).
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i) m_harness->step();
        return done();
    }

    // The texture the cache keeps for an asset (loading it if needed).
    static eng::Texture2D* texture(const std::string& file) { return eng::TextureCache::getInstance()->addImage(file); }

    // Pixel in design/GL coordinates (origin lower left) of a top-down frame image (1024 × 768 view:
    // one pixel per design point).
    static eng::Color4B pixelAt(eng::Image* frame, int x, int yUp) {
        return frame->getPixel(x, frame->getHeight() - 1 - yUp);
    }

    std::unique_ptr<Harness> m_harness;
    ToolkitTestApplication* m_app = nullptr;
    size_t m_seenEntries = 0;
    size_t m_seenSounds = 0;
};

}  // namespace hospital::test
