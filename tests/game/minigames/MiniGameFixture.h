/*
 * Builds a mini-game small enough to drive from a test and turns its callbacks into strings that
 * can be compared. SetUp stores a patient in the global g_clickSprite, names the scene that
 * follows the finish, then hangs the room and the game in the harness's scene and runs one frame.
 * From there a test moves the finger or calls the game directly, and reads the results from the
 * trace, the sound log or the layout. The next-scene function is static and outlives the game, so
 * TearDown clears it.
 */
#pragma once
// A fixture mini-game in a fixture room: the game records every hook it gets, the room has a toolbar,
// and the finish fades to a marker scene.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "src/app/Common.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "tests/game/support/GameHarness.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "src/game/minigames/base/DiseaseBase.h"
#include "src/game/minigames/base/MiniGameRoom.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/ui/YRToolbar.h"

namespace hospital::test {

class FixtureGame : public DiseaseBase {
public:
    static constexpr const char* kLayout = "test/minigame/minigame.plist";
    static constexpr const char* kTool = "test/minigame/tool.png";

    // Returns nullptr when the layout can't be loaded. The game is deleted directly on that path
    // because autorelease() comes only after both init steps succeed; registering it earlier would
    // release it twice.
    static FixtureGame* create(const std::string& layout = kLayout, bool changeExpression = true) {
        auto* game = new FixtureGame();
        if (!game->init() || !game->initWithFileName(layout, true, changeExpression)) {
            delete game;
            return nullptr;
        }
        game->autorelease();
        return game;
    }

    // The spot's layout key, or "?".
    std::string keyOf(eng::Node* node) const {
        // A game without a layout and a node the layout has no key for both end as an empty key,
        // so both are reported as "?".
        const std::string key = getLayerPList() ? getLayerPList()->getSubKeyByNode(node) : std::string();
        return key.empty() ? "?" : key;
    }

    // These overrides record the call and don't forward to DiseaseBase. The two that get a spot
    // add its key, giving entries such as "touching disease_001".
    void onHandToolTouchAble(eng::Node*, void*) override { trace.push_back("touchAble"); }
    void onHandToolTouchEnd(eng::Node*, void*) override { trace.push_back("touchEnd"); }
    void onHandToolTouching(eng::Node* spot, void*) override { trace.push_back("touching " + keyOf(spot)); }
    void onHandToolLeaveTarget(eng::Node* spot, void*) override { trace.push_back("leave " + keyOf(spot)); }
    void gotoNextSceneBefore() override { trace.push_back("before"); }
    void onHandToolTouchAfterCallBack() override { trace.push_back("after"); }
    void onHandOverToolCallBack() override { trace.push_back("handOver"); }
    void onRegainHandCallBack() override { trace.push_back("regain"); }

    // Matches whole entries: count("touching") doesn't find "touching disease_001".
    int count(const std::string& entry) const {
        int n = 0;
        for (const std::string& e : trace) n += e == entry ? 1 : 0;
        return n;
    }

    // In call order and never cleared here, so counts cover the game's whole life.
    std::vector<std::string> trace;
};

class FixtureRoom : public eng::Layer, public MiniGameRoom {
public:
    static FixtureRoom* create() { return eng::createAutoreleased<FixtureRoom>(); }
    bool init() override {
        if (!eng::Layer::init()) return false;
        m_toolbar = YRToolbar::create();
        if (!m_toolbar) return false;
        // Order 20 keeps the toolbar above the game, which SetUp adds at 0.
        addChild(m_toolbar, 20);
        return true;
    }
    YRToolbar* getToolBar() override { return m_toolbar; }

private:
    YRToolbar* m_toolbar = nullptr;
};

// The scene the fixture's finish fades to.
class FixtureComplete : public eng::Layer {
public:
    static eng::Scene* scene() {
        eng::Scene* scene = eng::Scene::create();
        auto* layer = eng::createAutoreleased<FixtureComplete>();
        if (!scene || !layer) return nullptr;
        scene->addChild(layer);
        return scene;
    }
};

// The fixture room on the harness's scene, with the fixture game (tag 13) and a boy patient.
class MiniGameTest : public GameHarnessTest {
protected:
    void SetUp() override {
        GameHarnessTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would run on a broken harness.
        if (HasFatalFailure()) return;
        Common::loadEffect();
        // The girl's line for disease 3 must stay out of this list: the opening-line test expects
        // silence for it because it isn't registered.
        for (const char* path : {"sound/dub/25_n_1.mp3", "sound/dub/25_n_2.mp3", "sound/dub/1_n.mp3",
                                 "sound/dub/3_n_b.mp3", "sound/patient/boy/boy_haha.mp3"})
            ZQUtils::addEffectOnce(path);
        SpritePatient* patient = SpritePatient::create();
        patient->setModelIndex(0);
        patient->setModelSex(MODEL_SEX_BOY);
        patient->setDiseaseIndex(1);
        g_clickSprite = patient;
        DiseaseBase::setNextSceneFunction(&FixtureComplete::scene);
        room = FixtureRoom::create();
        ASSERT_TRUE(room);
        scene()->addChild(room);
        game = FixtureGame::create();
        ASSERT_TRUE(game);
        room->addChild(game, 0, DiseaseBase::kTag);
        h().step();
    }
    // Long stretches of the virtual clock: frames are drawn only for screenshots.
    void configureHarness(HarnessOptions& options) override { options.skipUnseenFrames = true; }
    void TearDown() override {
        DiseaseBase::setNextSceneFunction(nullptr);
        GameHarnessTest::TearDown();
    }

    // Effects played (not registered or stopped) whose call mentions the part.
    int plays(const std::string& part) {
        int n = 0;
        // The entry must start with "playEffect" and may hold the part anywhere after that. The
        // count runs over the whole log, so tests that want only new plays subtract an earlier
        // count.
        for (const auto& e : h().log().entries())
            n += e.type == "sound" && e.text.rfind("playEffect", 0) == 0 && e.text.find(part) != std::string::npos;
        return n;
    }
    eng::Size win() const { return eng::Director::getInstance()->getWinSize(); }
    ZQLayerPList* layout() const { return game->getLayerPList(); }
    SpriteDisease* spot(const char* key) const { return dynamic_cast<SpriteDisease*>(layout()->getSubNodeByKey(key)); }
    eng::Point layoutToWorld(eng::Point p) const { return layout()->convertToWorldSpace(p); }
    // Runs frames until the given time after `from` (a time of h().now()).
    void waitUntil(double from, double seconds) {
        // Measures from a fixed start, so time already spent counts: with from 2.0, seconds 0.5
        // and the clock at 2.3 it waits 0.2, and past 2.5 it returns at once.
        const double left = from + seconds - h().now();
        if (left > 0) h().wait(left);
    }
    // The tool's point (tool space) in the world.
    static eng::Point worldOf(eng::Node* node, eng::Point p = eng::Point(0, 0)) { return node->convertToWorldSpace(p); }

    FixtureRoom* room = nullptr;
    FixtureGame* game = nullptr;
};

}  // namespace hospital::test
