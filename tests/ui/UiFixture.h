#pragma once
// A small fixture scene in the in-process harness, over the generated assets: the test builds what
// it needs into the scene's layer, and records the clicks its handlers hear.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Application.h"
#include "shell/headless/Harness.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRToolbar.h"

namespace hospital::test {

// The fixture's layer: it receives the clicks of toolbars, buttons and dialogs.
class FixtureLayer : public eng::Layer {
public:
    static FixtureLayer* create() { return eng::createAutoreleased<FixtureLayer>(); }

    // A toolbar's handler; also notes the music switch as the handler saw it.
    void onMenuClick(eng::Node* item) {
        menuClicks.push_back(item);
        muteSeenByHandler.push_back(ZQUtils::getIsBGMusicMute());
    }
    // A toolkit click slot (buttons, the dialog's click outside).
    void onNodeClick(eng::Node* node, void*) { nodeClicks.push_back(node); }

    int clicksOf(const eng::Node* node) const {
        int n = 0;
        for (const eng::Node* clicked : nodeClicks) n += clicked == node ? 1 : 0;
        return n;
    }

    std::vector<eng::Node*> menuClicks;  // only compared
    std::vector<bool> muteSeenByHandler;
    std::vector<eng::Node*> nodeClicks;  // only compared
};

class FixtureApplication : public Application {
public:
    explicit FixtureApplication(std::function<void(FixtureLayer*)> build) : m_build(std::move(build)) {}

    bool launch() override {
        eng::Director* director = eng::Director::getInstance();
        if (eng::GLView* view = director->getOpenGLView())
            view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::FIXED_HEIGHT);
        director->setAnimationInterval(1.0 / 60.0);
        eng::Scene* scene = eng::Scene::create();
        FixtureLayer* layer = FixtureLayer::create();
        if (!scene || !layer) return false;
        scene->addChild(layer);
        m_build(layer);
        director->runWithScene(scene);
        return true;
    }

private:
    std::function<void(FixtureLayer*)> m_build;
};

inline HarnessOptions fixtureOptions(int width = 1024, int height = 768) {
    HarnessOptions o;
    o.width = width;
    o.height = height;
    o.assetRoot = HOSPITAL_ASSET_ROOT;
    return o;
}

// Boots a harness on a fresh fixture scene; the game-wide switches start as at launch.
inline bool bootFixture(Harness& h, std::function<void(FixtureLayer*)> build) {
    ZQUtils::resetBridgeState();
    ZQUtils::resetAudioState();
    ZQUtils::resetClickTimes();
    YRToolbar::resetKeyMenuClickedTime();
    return h.boot(std::make_unique<FixtureApplication>(std::move(build)));
}

// Log lines of the game's tag.
inline std::vector<std::string> gameLog(const Harness& h) {
    std::vector<std::string> out;
    for (const auto& e : h.log().entries())
        if (e.type == "log" && e.extra == "ZQUtils") out.push_back(e.text);
    return out;
}

inline bool logHas(const Harness& h, const std::string& part) {
    for (const std::string& line : gameLog(h))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

inline int bridgeCount(const Harness& h, int code) {
    int n = 0;
    for (const auto& e : h.log().entries()) n += (e.type == "bridge" && e.code == code) ? 1 : 0;
    return n;
}

}  // namespace hospital::test
