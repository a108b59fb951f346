// The mini-game base on its own: voice lines, gradual cleaning, the clean test, interval sounds, faces,
// and bad input.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/minigames/MiniGameFixture.h"

namespace hospital::test {
namespace {

using BaseTest = MiniGameTest;

TEST_F(BaseTest, VoiceLinesAreBuiltFromDiseaseSexAndNumber) {
    struct Case {
        int disease;
        ModelSex sex;
        bool withSex, numbered, right;
        const char* suffix;
        int n;
        const char* line;
    };
    // The parts come in the order disease, suffix, sex letter, number, ending. The ending, _r for
    // right and _e for wrong, shows up only in the rows with both sex and number: 26 has a number
    // but no sex and 4 has a sex but no number, and neither gets one. Disease -1 gives an empty
    // line.
    const Case cases[] = {
        {8, MODEL_SEX_BOY, true, true, true, "_p", 1, "8_p_b_1_r"},
        {8, MODEL_SEX_BOY, true, true, true, "_p", 2, "8_p_b_2_r"},
        {4, MODEL_SEX_GIRL, true, false, true, "_p", 1, "4_p_g"},
        {26, MODEL_SEX_BOY, false, true, false, "_n", 2, "26_n_2"},
        {30, MODEL_SEX_BOY, true, true, false, "_p", 1, "30_p_b_1_e"},
        {12, MODEL_SEX_GIRL, false, false, true, "_n", 1, "12_n"},
        {-1, MODEL_SEX_BOY, true, true, true, "_p", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiseaseBase::inGameVoiceLine(c.disease, c.sex, c.withSex, c.numbered, c.right, c.suffix, c.n), c.line)
            << c.line;

    // The opening line: "N_n" when it exists, else "N_n" with the voice; −1 and unknown diseases say nothing.
    EXPECT_EQ(DiseaseBase::openingVoiceLine(1, MODEL_SEX_GIRL), "1_n");
    EXPECT_EQ(DiseaseBase::openingVoiceLine(3, MODEL_SEX_GIRL), "3_n_g");
    EXPECT_EQ(DiseaseBase::openingVoiceLine(3, MODEL_SEX_BOY), "3_n_b");
    EXPECT_EQ(DiseaseBase::openingVoiceLine(99, MODEL_SEX_BOY), "");
    EXPECT_EQ(DiseaseBase::openingVoiceLine(-1, MODEL_SEX_BOY), "");
}

TEST_F(BaseTest, TheOpeningPlaysOnlyARegisteredLineThatExists) {
    struct Case {
        int disease;
        ModelSex sex;
        const char* sound;  // "" for silence
    };
    const Case cases[] = {
        {1, MODEL_SEX_BOY, "sound/dub/1_n.mp3"},
        {3, MODEL_SEX_BOY, "sound/dub/3_n_b.mp3"},
        {3, MODEL_SEX_GIRL, ""},  // the file exists, its key is not registered
        {-1, MODEL_SEX_BOY, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disease);
        g_clickSprite->setDiseaseIndex(c.disease);
        g_clickSprite->setModelSex(c.sex);
        // Earlier rows leave their plays in the log, so each row compares against its own starting
        // count.
        const int before = plays("sound/dub/");
        game->onBeginIntoScene();
        EXPECT_EQ(plays("sound/dub/") - before, *c.sound ? 1 : 0);
        if (*c.sound) {
            // This is the total since the test began, so it also shows that SetUp didn't play the
            // line. A second row with the same sound would count 2 here.
            EXPECT_EQ(plays(c.sound), 1);
        }
    }
}

TEST_F(BaseTest, NumberedLinesNeverRepeatANumber) {
    std::set<int> firsts;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        // Seeding comes before the game is made and before it draws a number, so each pass can be
        // repeated from its seed.
        ZQUtils::setRunSeed(seed);
        FixtureGame* fresh = FixtureGame::create();
        ASSERT_TRUE(fresh);
        // 0 is not a valid line number, so the first draw can't clash with it.
        int64_t previous = 0;
        for (int i = 0; i < 3; ++i) {
            fresh->onPlaySoundInPlayGame(false, true, true, "_n");
            const int64_t n = fresh->getLastVoiceNumber();
            EXPECT_TRUE(n == 1 || n == 2);
            // With only 1 and 2 to choose from, never repeating means strict alternation: 1, 2, 1
            // or 2, 1, 2.
            EXPECT_NE(n, previous);
            if (i == 0) firsts.insert(static_cast<int>(n));
            previous = n;
        }
    }
    // The seed belongs to ZQUtils, not to this test, and would otherwise carry over into later
    // ones.
    ZQUtils::clearRunSeed();
    // Both numbers must turn up as a first draw among the eight seeds; a game that began with a
    // fixed number would leave one element in the set.
    EXPECT_EQ(firsts.size(), 2u) << "the first number is drawn";
}

TEST_F(BaseTest, ReduceOpacityHidesTheSpotOnTheStepItReachesTheFloor) {
    struct Case {
        int start, step, floor, hiddenOn;
    };
    // Reaching the floor is enough to hide the spot. From 255 by 2, step 97 leaves 61, still above
    // 60, and step 98 gives 59. From 255 by 1, step 175 lands exactly on 80. From 1 by 2 the
    // result would be -1, which must count as below the floor and not wrap round to 255.
    const Case cases[] = {{255, 2, 60, 98}, {255, 1, 80, 175}, {1, 2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hiddenOn);
        SpriteDisease* s = spot("disease_001");
        // All rows use the same spot, and the previous one left it hidden, done and at opacity 0.
        s->setVisible(true);
        s->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        s->setOpacity2(static_cast<uint8_t>(c.start));
        int steps = 0;
        // The limit ends the loop if the spot never hides; the step count below then fails instead
        // of the test hanging.
        while (s->isVisible() && steps < 1000) {
            game->reduceOpacity(s, c.step, c.floor);
            ++steps;
            if (s->isVisible()) {
                EXPECT_EQ(s->getDiseaseStatus(), DISEASE_STATUS_TREATING);
                EXPECT_GT(s->getOpacity(), c.floor);
            }
        }
        EXPECT_EQ(steps, c.hiddenOn);
        EXPECT_EQ(s->getDiseaseStatus(), DISEASE_STATUS_DONE);
        // The opacity drops to 0 when the spot hides, not to the remainder such as 59.
        EXPECT_EQ(s->getOpacity(), 0);
    }
    EXPECT_FALSE(game->getFinishStarted()) << "other spots are still dirty";
}

TEST_F(BaseTest, TheCleanTestWaitsForEverySpot) {
    spot("disease_001")->setDiseaseStatus(DISEASE_STATUS_DONE);
    spot("disease_002")->setDiseaseStatus(DISEASE_STATUS_TREATING);
    spot("disease_003")->setDiseaseStatus(DISEASE_STATUS_DONE);
    // One spot still being treated is enough to hold the finish back, though the other two are
    // done.
    game->checkAllDiseaseClean(true);
    EXPECT_FALSE(game->getFinishStarted());

    // The last spot cleaned by rubbing fades the tool (fade-tool flag true).
    spot("disease_002")->setOpacity2(10);
    // 10 less 20 is below the floor of 0, so this single call finishes the spot. The test doesn't
    // call checkAllDiseaseClean again: reduceOpacity itself has to notice that the last spot is
    // done.
    game->reduceOpacity(spot("disease_002"), 20, 0);
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(game->getFadeToolFlag());

    // A layout without spots is clean at once.
    FixtureGame* bare = FixtureGame::create("test/minigame/nospots.plist");
    ASSERT_TRUE(bare);
    room->addChild(bare);
    // The flag passed here is what getFadeToolFlag reports afterwards, so false distinguishes this
    // finish from the rubbed one above.
    bare->checkAllDiseaseClean(false);
    EXPECT_TRUE(bare->getFinishStarted());
    EXPECT_FALSE(bare->getFadeToolFlag());
}

TEST_F(BaseTest, IntervalSoundsPlayAtMostOncePerInterval) {
    const double start = h().now();
    int frames = 0;
    while (h().now() - start < 5.0) {
        // The interval is in milliseconds and the name becomes sound/disease/swab.mp3. Calling it
        // on every frame for 5 seconds must give five plays.
        game->onPlayIntervalSound(1000, "swab");
        h().step();
        ++frames;
    }
    // Guards the count below: five plays only show limiting if the call was made far more often
    // than that.
    EXPECT_GT(frames, 250);
    EXPECT_EQ(plays("sound/disease/swab.mp3"), 5);
}

TEST_F(BaseTest, WithoutTheExpressionFlagTheFaceStaysAndNobodyLaughs) {
    // The false turns the expression change off; the layout is the same one SetUp uses with it on.
    FixtureGame* plain = FixtureGame::create(FixtureGame::kLayout, false);
    ASSERT_TRUE(plain);
    room->addChild(plain);
    for (const char* key : {"disease_001", "disease_002", "disease_003"}) {
        auto* s = dynamic_cast<SpriteDisease*>(plain->getLayerPList()->getSubNodeByKey(key));
        ASSERT_TRUE(s) << key;
        s->setDiseaseStatus(DISEASE_STATUS_DONE);
    }
    plain->checkAllDiseaseClean(true);
    // Gives anything the finish delays time to happen, as a missing laugh would prove little
    // straight after the call.
    h().wait(1.2);
    EXPECT_EQ(plays("treat_over"), 1);
    // SetUp registered the laugh, so a missing registration can't explain the silence.
    EXPECT_EQ(plays("boy_haha"), 0);
    EXPECT_EQ(plain->getLayerPList()->getSubSpriteByKey("expression")->getSpriteFileName(), "model/face/boy_001.png");
    EXPECT_TRUE(plain->getFinishParticle());
}

TEST_F(BaseTest, EachModelHasItsPainSound) {
    struct Case {
        int model;
        const char* pain;
    };
    const Case cases[] = {{0, "boy_pain"}, {1, "girl_pain"}, {2, "vampire_pain"}, {3, "saucerman_pain"},
                          {4, "dragon_pain"}};
    for (const Case& c : cases) {
        // Only the model index changes. The patient's sex stays boy, even for the girl's row, so
        // the sound has to follow the index.
        g_clickSprite->setModelIndex(c.model);
        const int before = plays(c.pain);
        game->onPlayModelPainSound();
        EXPECT_EQ(plays(c.pain) - before, 1) << c.pain;
    }
}

TEST_F(BaseTest, TheLoadersBuildPictureToolsWithTouchAndCorrectRectangles) {
    const eng::Rect correct(560, 260, 60, 60);
    struct Case {
        const char* name;
        bool withCorrect, enlarged;
    };
    const Case cases[] = {{"picture", false, false}, {"correct", true, false}, {"touch", false, true},
                          {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::Point in(40, 110);
        // The combined case is tested first, as either single condition would also match it and
        // pick the wrong overload.
        if (c.withCorrect && c.enlarged)
            game->initHandWithFileNameAddTouchRect(FixtureGame::kTool, correct, 40, 20, in, 9);
        else if (c.enlarged)
            game->initHandWithFileNameAddTouchRect(FixtureGame::kTool, 40, 20, in, 9);
        else if (c.withCorrect)
            game->initHandWithFileName(FixtureGame::kTool, correct, in, 9);
        else
            game->initHandWithFileName(FixtureGame::kTool, in, 9);
        LayerExpand* tool = game->getHandLayer()->getToolLayer();
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->getParent(), game->getHandLayer());
        EXPECT_EQ(tool->getTag(), 9);
        EXPECT_FALSE(tool->isVisible());
        EXPECT_TRUE(at(tool->getPosition(), in));
        EXPECT_EQ(tool->getContentSize(), eng::Size(100, 100));
        ASSERT_TRUE(tool->getChildByTag(LayerExpand::kPictureTag));
        EXPECT_EQ(tool->getCorrectFlag(), c.withCorrect);
        if (c.withCorrect) {
            EXPECT_EQ(tool->getCorrectRect(), correct);
        }
        EXPECT_EQ(tool->isCustomizeTouchRectEnabled(), c.enlarged);
        if (c.enlarged) {
            // The extra 40 and 20 are totals, split evenly between opposite sides of the 100 × 100
            // picture: x starts at -40/2 = -20 and y at -20/2 = -10, with a width of 100 + 40 =
            // 140 and a height of 100 + 20 = 120.
            EXPECT_EQ(tool->getCustomizeTouchRect(), eng::Rect(-20, -10, 140, 120));
        }
        EXPECT_EQ(tool->getCollisinRect(), eng::Rect(0, 0, 100, 100)) << "no collision rectangle: the content";
        // Takes this row's tool off the hand so that the next row doesn't start with it.
        tool->removeFromParent(true);
    }
    // A collision rectangle set on the game goes to every tool loaded afterwards.
    game->setCollisionRect(eng::Rect(10, 20, 30, 40));
    // The rectangle is handed over while loading, so it has to be set before this call.
    game->initHandWithFileName(FixtureGame::kTool, eng::Point(0, 0), 9);
    EXPECT_EQ(game->getHandLayer()->getToolLayer()->getCollisinRect(), eng::Rect(10, 20, 30, 40));
    // The patient's own hand is a hand of its own picture, made once.
    FixtureGame* other = FixtureGame::create();
    ASSERT_TRUE(other);
    other->creatPatientHand();
    Hand* patientHand = other->getHandLayer();
    ASSERT_TRUE(patientHand);
    // The hand already exists, so this must keep the same object, which the pointer comparison
    // checks.
    other->initPatientHand();
    EXPECT_EQ(other->getHandLayer(), patientHand);
    EXPECT_EQ(patientHand->getContentSize(), eng::Size(256, 256));
    // The differing sizes show that the patient's hand, 256 square, isn't the picture used for the
    // game's ordinary hand.
    EXPECT_EQ(game->getHandLayer()->getContentSize(), eng::Size(300, 300));
}

TEST_F(BaseTest, BadInputLogsAndKeepsWhatThereIs) {
    const size_t mark = logMark();
    // Searches everything logged since the test began, so each check needs text that no earlier
    // step has logged.
    auto logged = [&](const std::string& part) {
        for (const std::string& line : logSince(mark))
            if (line.find(part) != std::string::npos) return true;
        return false;
    };
    // A missing layout.
    FixtureGame* other = new FixtureGame();
    // Built by hand because FixtureGame::create deletes the game on a failed load, and the checks
    // below need the object that failed.
    ASSERT_TRUE(other->init());
    other->autorelease();
    EXPECT_FALSE(other->initWithFileName("test/minigame/none.plist", true, true));
    EXPECT_EQ(other->getLayerPList(), nullptr);
    EXPECT_TRUE(logged("test/minigame/none.plist"));
    other->checkAllDiseaseClean(false);  // no layout, no spots: nothing to crash on

    // A missing tool picture: the hand comes, without a tool.
    game->initHandWithFileName("test/minigame/none.png", eng::Point(40, 110), 7);
    ASSERT_TRUE(game->getHandLayer());
    // The hand outlives the failed load, so callers must expect a hand whose tool layer is null.
    EXPECT_EQ(game->getHandLayer()->getToolLayer(), nullptr);
    EXPECT_TRUE(logged("test/minigame/none.png"));

    // A missing hand picture.
    EXPECT_EQ(Hand::create("model/hand/none.png"), nullptr);
    EXPECT_TRUE(logged("model/hand/none.png"));

    // A face without its "002" twin stays.
    ZQSprite* face = layout()->getSubSpriteByKey("expression");
    face->setSpriteFileName("test/minigame/spot_001.png");
    // The new name comes from swapping "001" for "002" in the current one, here giving
    // spot_002.png, which doesn't exist.
    game->changeModelExpression(layout());
    EXPECT_EQ(face->getSpriteFileName(), "test/minigame/spot_001.png");
    EXPECT_TRUE(logged("test/minigame/spot_002.png"));
    game->changeModelExpression(face, "spot", "nothing");
    EXPECT_EQ(face->getSpriteFileName(), "test/minigame/spot_001.png");
    // A null face must be tolerated; reaching the next line is the whole check.
    game->changeModelExpression(nullptr, "001", "002");

    // A model index outside the tables.
    for (int model : {-1, 5, 40}) {
        // The models run from 0 to 4, so these are one below, one past the end and far outside.
        g_clickSprite->setModelIndex(model);
        const int sounds = soundsWith("playEffect");
        EXPECT_FALSE(game->initWithClickModel("test/minigame/", true, true));
        game->onPlayModelPainSound();
        game->onPlayModelHappySound();
        EXPECT_EQ(soundsWith("playEffect"), sounds);
    }
    EXPECT_TRUE(logged("no patient model 5"));
    // Comparing with the pointer taken earlier shows that the refused loads neither replaced nor
    // rebuilt the layout.
    EXPECT_EQ(layout()->getSubSpriteByKey("expression"), face) << "the layout is kept";
}

}  // namespace
}  // namespace hospital::test
