// Disease sprites: the status of a fresh spot, setting a bone by turning it, and the flea's jitter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

struct Receiver : eng::Ref {
    void onSet(eng::Node* node, void*) {
        ++sets;
        last = node;
    }
    void onTouchAble(eng::Node*, void*) { ++touchAbles; }
    bool onWillMoveTo(eng::Node*, void*) {
        ++willMoves;
        return true;
    }
    int sets = 0, touchAbles = 0, willMoves = 0;
    eng::Node* last = nullptr;
};

class DiseaseTest : public GameHarnessTest {
protected:
    void SetUp() override {
        GameHarnessTest::SetUp();
        ZQUtils::addEffect("sound/disease/Bone.mp3");
    }

    // A bone at its correct place and scale, correct rotation `correct`.
    static SpriteBone* bone(float correct) {
        SpriteBone* b = SpriteBone::create("test/layout/wide.png");
        b->setPosition(512, 384);
        b->setCorrectPosition(eng::Point(512, 384));
        b->setCorrectScale(1);
        b->setCorrectRotate(correct);
        return b;
    }
};

TEST_F(DiseaseTest, AFreshDiseaseSpriteIsNew) {
    SpriteDisease* spot = SpriteDisease::create();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->getDiseaseStatus(), DISEASE_STATUS_NEW);
    for (SpriteDisease* other : std::vector<SpriteDisease*>{SpriteBone::create(), SpritePill::create("test/layout/box.png"),
                                                           SpriteTablet::create(), SpriteGear::create(),
                                                           SpriteFlea::create(), SpirteBrain::create()}) {
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->getDiseaseStatus(), DISEASE_STATUS_NEW);
    }
    EXPECT_EQ(SpritePill::create()->getPillColor(), PILL_COLOR_NONE);
    // A clone is of the same class.
    EXPECT_NE(dynamic_cast<SpriteBone*>(SpriteBone::create()->clone(false, false)), nullptr);
}

TEST_F(DiseaseTest, ABoneIsSetWithinThreeDegreesAtItsPlaceAndScale) {
    struct Case {
        const char* what;
        float correct, current;
        eng::Point offset;
        float scale;
        bool set;
    };
    const std::vector<Case> cases = {
        {"2 more", 30, 32, {}, 1, true},
        {"3 more", 30, 33, {}, 1, true},
        {"3 less", 30, 27, {}, 1, true},
        {"3.5 more", 30, 33.5f, {}, 1, false},
        {"a whole turn more", 30, 390, {}, 1, true},
        {"-10 against 350: the remainder keeps its sign", 350, -10, {}, 1, false},
        {"350 against 350", 350, 350, {}, 1, true},
        {"position off by 0.01", 30, 30, {0.01f, 0}, 1, false},
        {"scale 1.0001", 30, 30, {}, 1.0001f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receiver receiver;
        SpriteBone* b = bone(c.correct);
        b->moveAble = true;
        b->setMoveBoneToCurrentCallBack(&receiver, &Receiver::onSet);
        b->setPosition(b->getPosition() + c.offset);
        b->setScale(c.scale);
        b->setCurrentDegree(c.current);
        b->setRotation(SpriteBone::normalRotate(c.current));
        const int before = soundsWith("playEffect sound/disease/Bone.mp3");
        b->checkBoneToCurrent(b, nullptr);
        EXPECT_EQ(b->getDiseaseStatus() == DISEASE_STATUS_DONE, c.set);
        EXPECT_EQ(receiver.sets, c.set ? 1 : 0);
        EXPECT_EQ(soundsWith("playEffect sound/disease/Bone.mp3") - before, c.set ? 1 : 0);
        EXPECT_EQ(b->moveAble, !c.set);
        if (c.set) {
            EXPECT_EQ(b->getRotation(), c.correct) << "snaps to the exact rotation";
            EXPECT_EQ(receiver.last, b);
        }
    }
    // Without a callback the bone is still set.
    SpriteBone* lonely = bone(30);
    lonely->setCurrentDegree(31);
    lonely->checkBoneToCurrent(lonely, nullptr);
    EXPECT_EQ(lonely->getDiseaseStatus(), DISEASE_STATUS_DONE);
    EXPECT_FLOAT_EQ(SpriteBone::normalRotate(-370), -10);
    EXPECT_FLOAT_EQ(SpriteBone::normalRotate(725), 5);
}

TEST_F(DiseaseTest, DraggingAroundABoneTurnsItAndSetsItOnce) {
    Receiver receiver;
    SpriteBone* b = bone(60);
    b->moveAble = true;
    b->setOnTouchAble(&receiver, &Receiver::onTouchAble);
    b->setOnWillMoveTo(&receiver, &Receiver::onWillMoveTo);
    b->setMoveBoneToCurrentCallBack(&receiver, &Receiver::onSet);
    scene()->addChild(b);
    h().step();

    // From just right of and below the centre to straight below it: the finger sweeps clockwise.
    const eng::Point from(552, 379), to(512, 300);
    const float sweptTo = b->getBonePointDegree(to) - b->getBonePointDegree(from);
    ASSERT_GT(sweptTo, 63.f) << "the sweep passes the correct rotation";
    h().drag(from, eng::Point(552, 340), 0.5);  // not far enough yet
    const float partial = b->getBonePointDegree(eng::Point(552, 340)) - b->getBonePointDegree(from);
    ASSERT_LT(partial, 57.f);
    EXPECT_NEAR(b->getRotation(), partial, 1e-3);
    EXPECT_NEAR(b->getCurrentRotate(), partial, 1e-3);
    EXPECT_TRUE(at(b->getPosition(), {512, 384})) << "a bone never moves";
    EXPECT_EQ(b->getDiseaseStatus(), DISEASE_STATUS_NEW);

    // Another drag goes on from where the bone was left, past the correct rotation.
    h().drag(from, to, 1.0);
    EXPECT_EQ(b->getDiseaseStatus(), DISEASE_STATUS_DONE);
    EXPECT_EQ(b->getRotation(), 60.f);
    EXPECT_EQ(receiver.sets, 1);
    EXPECT_EQ(soundsWith("playEffect sound/disease/Bone.mp3"), 1);
    EXPECT_EQ(receiver.touchAbles, 0) << "the bone takes the touch-able event itself";
    EXPECT_EQ(receiver.willMoves, 0) << "and the will-move-to event";

    // A set bone ignores the next drag and calls nothing.
    h().drag(from, eng::Point(472, 384), 0.5);
    EXPECT_EQ(b->getRotation(), 60.f);
    EXPECT_EQ(receiver.sets, 1);
    EXPECT_EQ(soundsWith("playEffect sound/disease/Bone.mp3"), 1);
    EXPECT_EQ(receiver.touchAbles, 0);
}

TEST_F(DiseaseTest, FleasShakeInPlaceEachInItsOwnWay) {
    eng::Random::seed(7);
    const eng::Point home(300, 200);
    SpriteFlea* fleas[2] = {SpriteFlea::create(), SpriteFlea::create()};
    for (SpriteFlea* flea : fleas) {
        flea->setPosition(home);
        scene()->addChild(flea);
        flea->setFleaRun();
    }
    // A cycle is four moves of (k + 2) × 0.1 s; watch every frame for several cycles.
    std::vector<std::vector<eng::Point>> paths(2);
    for (int frame = 1; frame <= 600; ++frame) {
        h().step();
        for (int i = 0; i < 2; ++i) paths[static_cast<size_t>(i)].push_back(fleas[i]->getPosition());
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<eng::Point>& path = paths[static_cast<size_t>(i)];
        // The cycle: the first frame after the start at which the flea is home again.
        size_t cycle = 0;
        for (size_t f = 0; f < path.size() && !cycle; ++f)
            if (path[f] == home) cycle = f + 1;
        ASSERT_NE(cycle, 0u) << "never home";
        EXPECT_TRUE(cycle == 48 || cycle == 72 || cycle == 96 || cycle == 120) << cycle;
        // Every cycle ends exactly at home and the next starts from there, so nothing drifts; a frame
        // at a cycle's end may already hold a sliver of the next cycle's first move.
        bool moved = false;
        for (size_t f = 0; f < path.size(); ++f) {
            if ((f + 1) % cycle == 0) {
                EXPECT_TRUE(path[f].fuzzyEquals(home, 1e-3f)) << "frame " << f + 1;
            }
            moved = moved || path[f] != home;
        }
        EXPECT_TRUE(moved);
    }
    EXPECT_NE(paths[0], paths[1]) << "two fleas made together move differently";
}

}  // namespace
}  // namespace hospital::test
