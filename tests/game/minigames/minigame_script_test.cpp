// Scripts on a mini-game: a finger held down across commands takes the tool by its script name, holds
// it over a spot and lets go; the hand and the tool are found by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/platform/GLView.h"
#include "shell/headless/GameShellApplication.h"
#include "shell/headless/Script.h"
#include "shell/headless/ScriptRunner.h"
#include "tests/game/minigames/MiniGameFixture.h"

namespace hospital::test {
namespace {

// The game's names for nodes on an empty scene (the game itself is not launched).
class NamesApplication : public GameShellApplication {
public:
    // Starts the blank application's scene, while the lookup of nodes by name is still inherited
    // from GameShellApplication.
    bool launch() override { return BlankApplication().launch(); }
};

class MiniGameScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Game state is global and outlives a fixture, so it is reset here as well as in TearDown,
        // where it happens while the harness still exists.
        resetGameState();
        HarnessOptions options;
        options.assetRoot = HOSPITAL_ASSET_ROOT;
        options.skipUnseenFrames = true;
        harness = std::make_unique<Harness>(options);
        ASSERT_TRUE(harness->boot(std::make_unique<NamesApplication>())) << harness->error();
        // A static that a previous test may have left set, so it is put back before the game is
        // built.
        ZQBase::globalMovingTouchId = -1;
        room = FixtureRoom::create();
        harness->runningScene()->addChild(room);
        game = FixtureGame::create();
        ASSERT_TRUE(game);
        room->addChild(game, 0, DiseaseBase::kTag);
        game->initHandWithFileName(FixtureGame::kTool, eng::Point(40, 110), 7);
        // One frame passes before any script runs, so script times start one step after the hand
        // was loaded.
        harness->step();
    }
    void TearDown() override {
        resetGameState();
        harness.reset();
    }
    // A parse error is recorded without stopping, and whatever commands were parsed still run, so
    // a test sees both the parse failure and the result.
    ScriptResult run(const std::string& text) {
        const ParsedScript parsed = parseScript(text);
        EXPECT_FALSE(parsed.error) << (parsed.error ? parsed.error->message : "");
        return ScriptRunner(*harness, "minigame").run(parsed.commands);
    }
    eng::Point world(eng::Point layoutPoint) const { return game->getLayerPList()->convertToWorldSpace(layoutPoint); }

    std::unique_ptr<Harness> harness;
    FixtureRoom* room = nullptr;
    FixtureGame* game = nullptr;
};

TEST_F(MiniGameScriptTest, AHeldFingerTakesTheToolHoldsItOverASpotAndLetsGo) {
    // The finger grabs the 100 × 100 tool at its centre, so the probe (its lower-left) is 50 below left.
    const eng::Point over = world(eng::Point(600, 300)) + eng::Point(50, 50);
    // Puts the tool at 200–300 by 600–700 in layout space, well above the spots, which end at y =
    // 330, so the finger lets go over none of them.
    const eng::Point away = world(eng::Point(200, 600)) + eng::Point(50, 50);
    char script[512];
    // The 1.3 s wait lets the hand arrive first, since a tool pressed during the slide cannot be
    // dragged. The expected position is the finger's minus 50 on both axes, and "within 1" absorbs
    // the rounding to one decimal.
    std::snprintf(script, sizeof script,
                  "expect node hand exists\n"
                  "wait 1.3s\n"
                  "down tool\n"
                  "move %.1f %.1f 0.5\n"
                  "wait 2s\n"
                  "expect node tool at %.1f %.1f within 1\n"
                  "move %.1f %.1f 0.2\n"
                  "up\n",
                  static_cast<double>(over.x), static_cast<double>(over.y), static_cast<double>(over.x - 50),
                  static_cast<double>(over.y - 50), static_cast<double>(away.x), static_cast<double>(away.y));
    const ScriptResult result = run(script);
    EXPECT_EQ(result.exitCode, 0) << result.message;
    // The number of hits depends on how many drag steps fall on the spot, so only their presence
    // is checked.
    EXPECT_GT(game->count("touching disease_001"), 0);
    // One start and one end show that the press, both moves and the wait belonged to a single
    // touch.
    EXPECT_EQ(game->count("touchAble"), 1);
    EXPECT_EQ(game->count("touchEnd"), 1);
    EXPECT_FALSE(harness->isFingerDown());
}

TEST_F(MiniGameScriptTest, TheHeldFingerMustBeDownOnceAtATime) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"up\n", "no finger is down"},
        {"move 10 10 0.1\n", "no finger is down"},
        {"down 10 10\ndown 20 20\n", "already down"},
        {"down 10 10\nup\nup\n", "no finger is down"},
    };
    // The cases share one harness, so each must begin with no finger down.
    for (const Case& c : cases) {
        const ScriptResult result = run(c.script);
        EXPECT_NE(result.exitCode, 0) << c.script;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        // The script with two downs fails while the first finger is still held; without this lift
        // the next case would fail on its first command.
        if (harness->isFingerDown()) harness->fingerUp();
    }
}

TEST_F(MiniGameScriptTest, TheToolIsNamedInTheHandAndAfterItWasTaken) {
    // Never launched: it serves only to look up names in the scene it is handed.
    GameShellApplication names;
    eng::Scene* scene = harness->runningScene();
    Hand* hand = game->getHandLayer();
    LayerExpand* tool = hand->getToolLayer();
    EXPECT_EQ(names.findByLayoutKey(scene, "hand"), hand);
    EXPECT_EQ(names.findByLayoutKey(scene, "tool"), tool);
    EXPECT_EQ(names.findByLayoutKey(scene, "disease_001"), game->getLayerPList()->getSubNodeByKey("disease_001"));
    harness->wait(1.3);
    // The tap moves the tool from the hand to the game, so the next lookup has to find it by
    // another route than the first.
    harness->tap(tool->convertToWorldSpace(eng::Point(50, 50)));
    ASSERT_EQ(tool->getParent(), game);
    EXPECT_EQ(names.findByLayoutKey(scene, "tool"), tool);
    tool->removeFromParent(true);
    // The tool is gone from both places where it could be found, the tree and the game's own
    // pointer, so the name must now give null.
    game->setToolLayer(nullptr);
    EXPECT_EQ(names.findByLayoutKey(scene, "tool"), nullptr);
}

}  // namespace
}  // namespace hospital::test
