// The treatment room: the room table over a recording catalogue, the ward rotations, the x-ray
// timeline, the back button and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {
namespace {

// What the recording catalogue made and began.
struct Recording {
    // Disease numbers in the order their makers ran. A list rather than a flag, so a maker run
    // twice also shows up.
    std::vector<int> made;
    int begins = 0;
};
// Global because the catalogue's callbacks write to it without holding a fixture. Tests that enter
// several rooms have to reset it before each one if they compare exact contents.
Recording g_recording;

// A stand-in mini-game: a layer with one plain picture, so a fade-in shows on it.
class RecordingGame : public ZQLayer {
public:
    static RecordingGame* create() { return eng::createAutoreleased<RecordingGame>(); }
    bool init() override {
        if (!ZQLayer::init()) return false;
        picture = eng::Sprite::create("disease/scan.png");
        if (picture) addChild(picture);
        return true;
    }
    // Not owned here: the child list keeps the picture alive, so the pointer is good only as long
    // as the game is. It stays null if the sprite could not be created.
    eng::Sprite* picture = nullptr;
};

// Swaps the whole catalogue for recording entries, so the tests see which disease the room chose
// and when it began the game without running a real one. The base TearDown puts the default
// entries back.
class HealTest : public TreatmentTest {
protected:
    void SetUp() override {
        TreatmentTest::SetUp();
        g_recording = Recording{};
        MiniGameCatalogue& catalogue = MiniGameCatalogue::instance();
        catalogue.clear();
        for (int disease = 1; disease <= 32; ++disease) {
            MiniGameCatalogue::Entry entry;
            // The disease is captured by value, because the maker runs long after the loop
            // variable has gone.
            entry.make = [disease]() -> eng::Node* {
                g_recording.made.push_back(disease);
                return RecordingGame::create();
            };
            entry.begin = [](eng::Node*) { ++g_recording.begins; };
            // Entry 32 is the one marked as no mini-game. The room then exposes it through
            // getPlainChild() instead of getMiniGame() and does not begin it.
            entry.miniGame = disease != 32;
            catalogue.add(disease, entry);
        }
    }
};

TEST_F(HealTest, TheRoomTablePicksBackgroundChildAndDisease) {
    struct Case {
        int room, disease;
        const char* background;
        int made;  // the disease whose maker ran, 0 for none
        bool miniGame;
        // For the rooms that overwrite the index the result is the room number plus 21: room 4
        // turns 7 into 25 and room 10 turns 2 into 31. Room 6 has no entry of its own and leaves
        // 15 as it was.
        int diseaseAfter;
    };
    const Case cases[] = {
        {1, 3, "disease/bg/001.png", 3, true, 3},
        {2, 15, "disease/bg/002.png", 15, true, 15},
        {2, 32, "disease/bg/002.png", 32, false, 32},  // the dental clinic: a plain child
        {3, 23, "disease/bg/003.png", 23, true, 23},
        {4, 7, "disease/bg/001.png", 25, true, 25},  // rooms 4–10 overwrite the index
        {5, -1, "disease/P026/001.png", 26, true, 26},
        {7, 3, "disease/bg/003.png", 28, true, 28},
        {8, -1, "disease/P029/bg.png", 29, true, 29},
        {9, 40, "disease/bg/005.png", 30, true, 30},
        {10, 2, "disease/bg/001.png", 31, true, 31},
        {6, 15, "disease/bg/001.png", 0, false, 15},  // no room 6
        {1, 15, "disease/bg/001.png", 0, false, 15},  // foreign indices
        {2, 3, "disease/bg/002.png", 0, false, 3},
        {3, 12, "disease/bg/003.png", 0, false, 12},
        {3, 27, "disease/bg/003.png", 0, false, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room) + " disease " + std::to_string(c.disease));
        // All cases share one recording, so without the reset the makers and begins of earlier
        // rooms would add up.
        g_recording = Recording{};
        Heal* heal = enterRoom(c.room, c.disease);
        ASSERT_TRUE(heal);
        EXPECT_EQ(heal->getBackground()->getSpriteFileName(), c.background);
        EXPECT_TRUE(heal->getBackground()->isSpriteLoaded());
        EXPECT_EQ(g_clickSprite->getDiseaseIndex(), c.diseaseAfter);
        // Comparing the whole list catches a wrong maker, an extra one and a repeated one alike.
        EXPECT_EQ(g_recording.made, c.made ? std::vector<int>{c.made} : std::vector<int>{});
        eng::Node* game = heal->getMiniGame();
        EXPECT_EQ(game != nullptr, c.miniGame);
        if (game) {
            EXPECT_EQ(game->getZOrder(), 1);
        }
        EXPECT_EQ(heal->getPlainChild() != nullptr, c.made == 32);
        if (eng::Node* clinic = heal->getPlainChild()) {
            EXPECT_EQ(clinic->getTag(), eng::Node::kInvalidTag);
        }
        // The room opens and begins only a mini-game.
        ASSERT_TRUE(openCurtain(heal));
        // Gives a begin time to happen, so that a count of 0 means the room held back and not that
        // the check came too early.
        h().wait(0.1);
        EXPECT_EQ(g_recording.begins, c.miniGame ? 1 : 0);
    }
}

// A disease of -1 asks the room to choose, and it writes its choice back into the record, where
// the test reads it. The place in the rotation outlives the single room, so each entry moves it on
// by one.
TEST_F(HealTest, WardPatientsWithoutDiseaseFollowTheRotation) {
    std::vector<int> surgery;
    // Twelve diseases and thirteen visits: the last visit has to wrap round to 6, the first in the
    // order.
    for (int i = 0; i < 13; ++i) {
        enterRoom(1, -1);
        surgery.push_back(g_clickSprite->getDiseaseIndex());
    }
    EXPECT_EQ(surgery, (std::vector<int>{6, 11, 2, 3, 5, 7, 12, 1, 4, 8, 10, 9, 6}));
    std::vector<int> ent;
    // The second ward starts at 13 despite the thirteen visits before it, so each ward keeps its
    // own place.
    for (int i = 0; i < 6; ++i) {
        enterRoom(2, -1);
        ent.push_back(g_clickSprite->getDiseaseIndex());
    }
    EXPECT_EQ(ent, (std::vector<int>{13, 14, 15, 16, 17, 32}));
    Heal* clinic = layer<Heal>();
    ASSERT_TRUE(clinic);
    EXPECT_TRUE(clinic->getPlainChild()) << "the sixth ENT patient goes to the dental clinic";
}

TEST_F(HealTest, TheXrayRunsBeforeAMedicineGameFadesIn) {
    Heal* heal = enterRoom(3, 18);
    ASSERT_TRUE(heal);
    auto* game = dynamic_cast<RecordingGame*>(heal->getMiniGame());
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->isVisible());
    EXPECT_EQ(plays("x_ray_on"), 0);
    ASSERT_TRUE(openCurtain(heal));
    // Taken as soon as the toolbar is enabled; the delays below count from here: 0.8 s to the scan
    // sound and 2.4 s to the game's begin.
    const double opened = h().now();
    EXPECT_EQ(plays("x_ray_on"), 1);
    ASSERT_TRUE(h().waitUntil([&] { return plays("patient/x_ray.mp3") > 0; }, 2.0));
    EXPECT_NEAR(h().now() - opened, 0.8, 0.05);
    ASSERT_TRUE(h().waitUntil([&] { return g_recording.begins > 0; }, 3.0));
    EXPECT_NEAR(h().now() - opened, 2.4, 0.05);
    EXPECT_TRUE(game->isVisible());
    // One frame after begin the game is already visible but nearly transparent, below 60 of 255.
    // The 0.6 s wait further down lets the fade reach full opacity.
    h().step();
    EXPECT_LT(game->picture->getOpacity(), 60) << "the fade has only begun";
    EXPECT_FALSE(heal->getScanBar()->isVisible());
    h().wait(0.6);
    EXPECT_EQ(game->picture->getOpacity(), 255);
    EXPECT_TRUE(heal->getRayFrame()->isVisible()) << "the frame stays while the game is played";
    EXPECT_EQ(g_recording.begins, 1);
}

TEST_F(HealTest, MedicineGamesWithoutXrayStartAtOnce) {
    for (int disease : {23, 24}) {
        g_recording = Recording{};
        Heal* heal = enterRoom(3, disease);
        ASSERT_TRUE(heal);
        EXPECT_TRUE(heal->getMiniGame()->isVisible());
        EXPECT_FALSE(heal->getMedicineLayer()->isVisible());
        EXPECT_FALSE(heal->getRayBackdrop()->isVisible());
        ASSERT_TRUE(openCurtain(heal));
        // Checked without any wait: the begin must have happened by the time the toolbar is found
        // enabled.
        EXPECT_EQ(g_recording.begins, 1);
        EXPECT_EQ(plays("x_ray_on"), 0);
    }
}

TEST_F(HealTest, ADiseaseWithoutMakerLeavesOnlyTheBackButton) {
    // Has to come after SetUp, which registers all 32 entries, and before the room is entered,
    // which is when the maker is looked up.
    MiniGameCatalogue::instance().remove(15);
    // Marks the log so that only lines written while entering this room are searched.
    const size_t mark = logMark();
    Heal* heal = enterRoom(2, 15);
    ASSERT_TRUE(heal);
    EXPECT_FALSE(heal->getMiniGame());
    bool logged = false;
    for (const std::string& line : logSince(mark)) logged |= line.find("no mini-game yet for disease 15") != std::string::npos;
    EXPECT_TRUE(logged);
    ASSERT_TRUE(openCurtain(heal));
    h().tap(backButton(heal));
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 2.0));
}

TEST_F(HealTest, TheBackButtonLeavesOnceAndKeepsTheTreatmentUnfinished) {
    Heal* heal = enterRoom(2, 13);
    ASSERT_TRUE(heal);
    // Keeps the record readable after the room has gone, for the jump type and completion state
    // below.
    eng::RefPtr<SpritePatient> record(g_clickSprite.get());
    h().keyBack();  // the curtain is still closed
    h().step();
    EXPECT_EQ(plays("sound/button.mp3"), 0);
    ASSERT_TRUE(openCurtain(heal));
    // Worked out once while the room still stands, so the second tap needs nothing from a toolbar
    // that is on its way out.
    const eng::Point back = backButton(heal);
    h().tap(back);
    h().wait(0.2);
    h().tap(back);
    EXPECT_EQ(plays("sound/button.mp3"), 1);
    EXPECT_EQ(plays("sound/transition.mp3"), 1);
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Middle" || h().sceneName() == "Welcome"; }, 1.0));
    EXPECT_EQ(record->getJumpType(), JUMP_TO_WELCOME);
    // Leaving by the button shares its jump target with the completion scene, but only that scene
    // marks the record done.
    EXPECT_EQ(record->getCompleteState(), COMPLETE_NONE);
    h().wait(1);
    EXPECT_EQ(plays("sound/transition.mp3"), 1) << "left once";
}

// Both halves run in one harness, so the 2.5 s wait between them lets the first departure run out
// before the room is entered again.
TEST_F(HealTest, TheBackKeyIsTheBackButtonOnceTheCurtainHasOpened) {
    Heal* heal = enterRoom(2, 13);
    ASSERT_TRUE(openCurtain(heal));
    h().keyBack();
    h().step();
    EXPECT_EQ(plays("sound/button.mp3"), 1);
    // A finish disables the toolbar: the key does nothing then.
    Heal* again = (h().wait(2.5), enterRoom(2, 13));
    ASSERT_TRUE(openCurtain(again));
    // Stands in for a finished game by disabling the toolbar directly. The forty frames after the
    // key press give a wrongly accepted key time to change the scene.
    again->getToolBar()->setEnabled(false, true);
    h().keyBack();
    h().step(40);
    EXPECT_EQ(h().sceneName(), "Heal");
}

}  // namespace
}  // namespace hospital::test
