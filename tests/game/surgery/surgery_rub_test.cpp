// The surgery games of diseases 7 to 12 (swab, ice, salve, gauze), each made by the catalogue and played
// to its finish in a fixture room on the virtual clock, with the edge cases of their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "src/game/minigames/P007.h"
#include "src/game/minigames/P008.h"
#include "src/game/minigames/P009.h"
#include "src/game/minigames/P010.h"
#include "src/game/minigames/P011.h"
#include "src/game/minigames/P012.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/minigames/CatalogueGameFixture.h"

namespace hospital::test {
namespace {

// Plays rubbing and pressing games with a simulated finger on a virtual clock, so steps, opacities
// and times can be checked exactly. The usual path is to start a game, wait for the hand to bring
// its tool, take the tool, steer it over the spots and look for the finish. Tools are steered
// either by their centre or by the probe, the point that touch offset moves away from the tool's
// position. One drag step lasts one frame, so a count of steps is also a time: 60 steps are one
// second. The last test calls the games' methods directly instead, on layouts without the expected
// keys.
class RubTest : public SurgeryTest {
protected:
    // The taken tool's probe in the world: its position plus the game's touch offset.
    eng::Point probe() const {
        // Needs a tool already taken. The result goes stale with the next move, which is why
        // hover() and rub() ask for it again before a leg instead of keeping it.
        ZQLayer* tool = base->getToolLayer();
        return tool->getParent()->convertToWorldSpace(tool->getPosition() + base->getTouchOffset());
    }
    // Takes the tool the hand holds; false when there is none.
    bool take() {
        // The tool still belongs to the hand here and only becomes the game's own through the
        // touch. Comparing the two pointers afterwards proves that the touch landed on this tool
        // and that the game accepted it.
        LayerExpand* tool = base->getHandLayer()->getToolLayer();
        return tool && h().fingerDown(centre(tool)) && base->getToolLayer() == tool;
    }
    // The probe brought above target by a way over the patient's head, clear of every spot.
    bool hover(eng::Point target, float above = 50) {
        // Goes sideways at height 700 first and comes down second. A straight line could cross
        // another spot and spend steps on it, which would upset the exact opacities the tests
        // expect.
        return moveSoThat(probe(), eng::Point(target.x, 700), 0.3) &&
               moveSoThat(probe(), target + eng::Point(0, above), 0.2);
    }
    // Drag steps (one a frame): the first puts the probe on target, the others keep it within 4 points.
    bool rub(eng::Point target, int steps) {
        // This first move is counted in steps, so the loop adds steps - 1 more. With steps = 4 the
        // probe stands at 0, +4, 0 and +4 points from the target. It always moves, because each
        // step must be a real drag.
        if (!moveSoThat(probe(), target, 1.0 / 60)) return false;
        for (int i = 1; i < steps; ++i)
            if (!h().fingerMove(h().fingerPosition() + eng::Point(i % 2 ? 4.f : -4.f, 0), 1.0 / 60)) return false;
        return true;
    }
    // Lists the spots in the layout's index order, whether visible, treated or not. A node whose
    // key matches but which is no SpriteDisease gives a null entry.
    std::vector<SpriteDisease*> spots() const {
        std::vector<SpriteDisease*> list;
        for (int i = 0; i < layout()->getSubNodeCount(); ++i)
            if (layout()->getSubKeyByIndex(i).find("disease") != std::string::npos)
                list.push_back(dynamic_cast<SpriteDisease*>(layout()->getSubNodeByIndex(i)));
        return list;
    }
    // Times "playEffect …key…" was logged, one a second at most: the shortest gap between two, in s.
    double shortestGap(const std::string& key) {
        // The far-off start values make the first sound yield no real gap. Sounds at 2.0, 3.1 and
        // 4.5 s give 1.1. With fewer than two sounds the result stays near 1e9, so a check for
        // "more than 1 s" passes then as well.
        double last = -1e9, gap = 1e9;
        for (const auto& e : h().log().entries()) {
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for the prefix "playEffect" and skips other sound calls that mention the key.
            if (e.type != "sound" || e.text.rfind("playEffect", 0) != 0 || e.text.find(key) == std::string::npos)
                continue;
            gap = std::min(gap, e.time - last);
            last = e.time;
        }
        return gap;
    }
};

// ===== P007 =============================================================================================

TEST_F(RubTest, P007EachSmudgeGoesOnItsNinetyEighthStepAndTheSwabFades) {
    P007* game = start<P007>(7, 1);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/7_n_g.mp3"), 1);
    // Lets the hand arrive with the tool before it is touched. The P008 test below sees the hand
    // reach its place about 1.2 s after it gets a new tool, and 1.3 s leaves a small margin.
    h().wait(1.3);
    ASSERT_TRUE(take());
    LayerExpand* swab = Hand::convertToLayerExpand(game->getToolLayer());
    ASSERT_TRUE(swab);
    // Holds the swab beyond the finish, so that its visibility can still be read at the end even
    // if the game has let go of it.
    eng::RefPtr<LayerExpand> keep(swab);
    std::vector<SpriteDisease*> smudges = spots();
    ASSERT_EQ(smudges.size(), 3u);
    for (SpriteDisease* smudge : smudges) {
        SCOPED_TRACE(layout()->getSubKeyByNode(smudge));
        ASSERT_TRUE(hover(centre(smudge)));
        // Each step takes 2 from the opacity, so 97 steps leave 255 - 194 = 61 and the smudge
        // still shows. The single move further down is the 98th step, which ends it.
        ASSERT_TRUE(rub(centre(smudge), 97));
        EXPECT_TRUE(smudge->isVisible());
        EXPECT_EQ(smudge->getOpacity(), 255 - 2 * 97);
        EXPECT_EQ(smudge->getDiseaseStatus(), DISEASE_STATUS_TREATING);
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(2, 0), 1.0 / 60));
        EXPECT_FALSE(smudge->isVisible());
        EXPECT_EQ(smudge->getDiseaseStatus(), DISEASE_STATUS_DONE);
    }
    ASSERT_TRUE(h().fingerUp());
    EXPECT_TRUE(game->getFinishStarted());
    // about 5 s of rubbing, a "swab" every second at most
    EXPECT_GE(plays("swab"), 4);
    // The count checked just before matters here: it proves there were several sounds, without
    // which the gap would say nothing.
    EXPECT_GT(shortestGap("swab"), 1.0);
    h().wait(0.3);
    EXPECT_FALSE(swab->isVisible());
    EXPECT_TRUE(finishedToCompletion());
}

TEST_F(RubTest, P007ASmudgeLeftHalfRubbedKeepsItsOpacity) {
    P007* game = start<P007>(7, 4);
    ASSERT_TRUE(game);
    h().wait(1.3);
    ASSERT_TRUE(take());
    SpriteDisease* smudge = spots()[0];
    ASSERT_TRUE(hover(centre(smudge)));
    ASSERT_TRUE(rub(centre(smudge), 30));
    // Leaves quickly, in 0.1 s, so that the way out spends no further step on the smudge. The
    // exact 255 - 60 = 195 expected below depends on that.
    ASSERT_TRUE(moveSoThat(probe(), eng::Point(100, 700), 0.1));
    EXPECT_EQ(smudge->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    EXPECT_EQ(smudge->getOpacity(), 255 - 2 * 30);
    ASSERT_TRUE(h().fingerUp());
    // Letting go is not enough to finish: the smudges still have to be cleaned.
    EXPECT_FALSE(game->getFinishStarted());
}

// ===== P010 and P011: the tube and its dabs ===========================================================

// Taken, the tube shows its open picture and turns so that its nozzle, picture point (35, 0), is the probe.
void expectTubeOpen(ZQLayer* tube, eng::Point probe) {
    // A failed ASSERT in a helper like this leaves only the helper. The calling test is marked as
    // failed but runs on.
    ASSERT_TRUE(tube);
    EXPECT_FLOAT_EQ(tube->getRotation(), 120);
    auto* picture = dynamic_cast<ZQSprite*>(tube->getChildByTag(LayerExpand::kPictureTag));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getSpriteFileName(), "disease/P011/003_open.png");
    // The conversion includes the tube's turn of 120 degrees, so this checks rotation, position
    // and touch offset together, to within one point.
    EXPECT_TRUE(tube->convertToWorldSpace(eng::Point(35, 0)).fuzzyEquals(probe, 1.0f));
}

TEST_F(RubTest, P010DabsFollowTheNozzleInsideTheAreaOnlyAndEverySpotFades) {
    P010* game = start<P010>(10, 2);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("vampire_pain"), 1);
    EXPECT_EQ(plays("sound/dub/10_n_b.mp3"), 1);
    ZQLayer* salve = game->getSalveLayer();
    ASSERT_TRUE(salve);
    EXPECT_EQ(salve->getParent(), layout());
    EXPECT_EQ(salve->getZOrder(), 100);
    h().wait(1.3);
    ASSERT_TRUE(take());
    expectTubeOpen(game->getToolLayer(), probe());
    // Over the head, outside the area: no dab.
    ASSERT_TRUE(moveSoThat(probe(), layoutToWorld(eng::Point(360, 600)), 0.3));
    EXPECT_EQ(salve->getChildrenCount(), 0u);
    // Into the area, one step a frame: a dab every other frame (20 ms), each inside the area.
    ASSERT_TRUE(moveSoThat(probe(), layoutToWorld(eng::Point(620, 440)), 0.1));
    h().mark();
    // Both values are read after the move into the area, since that move may already have left
    // dabs of its own. The loop then judges only what its own steps add.
    size_t before = salve->getChildrenCount();
    int64_t last = game->getLastSalveTime();
    // The 30 steps last 0.5 s and the way in 0.1 s, together less than the 0.8 s a dab lives. No
    // dab disappears meanwhile, so the count can only grow and a rise by one means one new dab.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(0, -2), 1.0 / 60));
        const size_t now = salve->getChildrenCount();
        ASSERT_LE(now, before + 1);
        if (now > before) {
            // A frame lasts about 16.7 ms, less than the 20 ms gap, so a dab has to wait for the
            // second frame after the one before it.
            EXPECT_GE(game->getLastSalveTime() - last, P010::kBlobGapMs);
            last = game->getLastSalveTime();
        }
        before = now;
    }
    // A dab on every other frame makes 15 in 30 steps; 14 allows for where the rhythm stood when
    // the loop began.
    EXPECT_GE(salve->getChildrenCount(), 14u);
    for (eng::Node* blob : salve->getChildren())
        EXPECT_TRUE(eng::Rect(0, 0, 358, 298).containsPoint(blob->getPosition())) << blob->getPositionX();
    // The last dab, once the nozzle stands still, is gone 0.8 s after it came.
    ASSERT_TRUE(moveSoThat(probe(), layoutToWorld(eng::Point(360, 600)), 1.0 / 60));
    // The reference keeps the dab alive after the salve layer drops it, so that its missing parent
    // can be checked below.
    eng::RefPtr<eng::Node> lastBlob(salve->getChildren().back());
    // The dab is one or two frames old by now, so this wait brings it to at most about 0.78 s,
    // just short of its end at 0.8 s. The further 0.1 s below takes it past that.
    h().wait(0.75);
    EXPECT_EQ(lastBlob->getParent(), salve);
    EXPECT_GT(lastBlob->getOpacity(), 0);
    h().wait(0.1);
    EXPECT_EQ(lastBlob->getParent(), nullptr);
    // Every spot: touched once, it fades.
    for (SpriteDisease* spot : spots()) {
        SCOPED_TRACE(layout()->getSubKeyByNode(spot));
        ASSERT_TRUE(hover(centre(spot)));
        ASSERT_TRUE(moveSoThat(probe(), centre(spot), 1.0 / 60));
        // The spot counts as done with the first step on it; only its picture needs the following
        // 0.35 s to disappear.
        EXPECT_EQ(spot->getDiseaseStatus(), DISEASE_STATUS_DONE);
        h().wait(0.35);
        EXPECT_FALSE(spot->isVisible());
    }
    ASSERT_TRUE(h().fingerUp());
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_GT(shortestGap("swab"), 1.0);
    h().wait(0.3);
    EXPECT_TRUE(finishedToCompletion());
}

TEST_F(RubTest, P011TheRashGoesOnItsHundredSeventyFifthStepUnderADabEveryTwentyMs) {
    P011* game = start<P011>(11, 0);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/11_n_b.mp3"), 1);
    ZQLayer* salve = game->getSalveLayer();
    ASSERT_TRUE(salve);
    SpriteDisease* rash = spot("disease");
    ASSERT_TRUE(rash);
    EXPECT_EQ(salve->getContentSize().width, rash->getContentSize().width);
    EXPECT_EQ(salve->getContentSize().height, rash->getContentSize().height);
    h().wait(1.3);
    ASSERT_TRUE(take());
    eng::RefPtr<ZQLayer> tube(game->getToolLayer());
    expectTubeOpen(tube.get(), probe());
    // Stops 100 above the rash rather than the usual 50, and the next line confirms that no dab
    // has come yet. The dabs counted later therefore all stem from the rubbing.
    ASSERT_TRUE(hover(centre(rash), 100));
    EXPECT_EQ(salve->getChildrenCount(), 0u);
    // Each step takes 1 here, so 174 steps leave an opacity of 81. The 175th, made on its own
    // further down, removes the rash.
    ASSERT_TRUE(rub(centre(rash), 174));
    EXPECT_TRUE(rash->isVisible());
    EXPECT_EQ(rash->getOpacity(), 255 - 174);
    // 174 steps, 2.9 s: a dab every other frame, each gone 0.8 s later
    EXPECT_GE(salve->getChildrenCount(), 20u);
    EXPECT_LE(salve->getChildrenCount(), 26u);
    EXPECT_GT(shortestGap("swab"), 1.0);
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(2, 0), 1.0 / 60));
    EXPECT_FALSE(rash->isVisible());
    EXPECT_EQ(rash->getDiseaseStatus(), DISEASE_STATUS_DONE);
    ASSERT_TRUE(h().fingerUp());
    EXPECT_TRUE(game->getFinishStarted());
    h().wait(0.3);
    EXPECT_FALSE(tube->isVisible());
    EXPECT_TRUE(finishedToCompletion());
}

// ===== P008 =============================================================================================

TEST_F(RubTest, P008TheFeverRunsOnItsClockFromTheIceBagsHit) {
    P008* game = start<P008>(8, 1);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/8_p_g_"), 1);
    EXPECT_EQ(plays("sound/dub/8_n"), 0);
    h().wait(1.3);
    // The bag is kept in a variable because the hand's tool is replaced by the medicine later in
    // this test, and the two are compared then.
    LayerExpand* bag = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag, game->getIceBag());
    ASSERT_TRUE(take());
    // Over the mouth the bag does nothing.
    ASSERT_TRUE(moveSoThat(centre(bag), centre(spot("disease_002")), 0.3));
    EXPECT_EQ(plays("PlaceTool"), 0);
    EXPECT_FALSE(game->getIceBagDone());
    ASSERT_TRUE(moveSoThat(centre(bag), rectCentre("Rect1") + eng::Point(0, -120), 0.2));
    // Creeps upwards 5 points a frame from 120 below the centre and stops on the very step that
    // hits. That fixes the moment of the hit to one frame; 30 steps reach 150 points, enough to
    // pass the centre.
    for (int i = 0; i < 30 && !game->getIceBagDone(); ++i)
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(0, 5), 1.0 / 60));
    ASSERT_TRUE(game->getIceBagDone());
    const double hit = h().now();
    // Waits until a time counted from the hit, not for a length of time, so earlier waits do not
    // add up to an error. The times must be given in rising order.
    auto waitTill = [&](double t) { h().wait(hit + t - h().now()); };
    EXPECT_EQ(plays("PlaceTool"), 1);
    EXPECT_FALSE(spot("disease_001")->isVisible());
    EXPECT_EQ(spot("disease_001")->getDiseaseStatus(), DISEASE_STATUS_DONE);
    // The finger is gone from here on, so everything up to the taking of the medicine has to run
    // on the clock alone.
    ASSERT_TRUE(h().fingerUp());
    eng::Node* arrow = layout()->getSubNodeByKey("arrowhead");
    eng::Node* thermometer = layout()->getSubNodeByKey("thermometer");
    ASSERT_TRUE(arrow && thermometer);
    // The places are copied before anything moves, since the later checks measure the shifts from
    // them.
    const eng::Point arrowHome = arrow->getPosition();
    const eng::Point thermometerHome = thermometer->getPosition();
    waitTill(0.32);  // on the outline's lower-left
    eng::Node* outline = layout()->getSubNodeByKey("iceBag_001");
    // Half the size is taken off because the outline's position is its middle, while the bag is
    // compared by its lower-left corner.
    const eng::Point corner = layoutToWorld(outline->getPosition() - eng::Point(outline->getContentSize().width / 2,
                                                                                 outline->getContentSize().height / 2));
    EXPECT_TRUE(bag->convertToWorldSpace(eng::Point(0, 0)).fuzzyEquals(corner, 0.5f));
    // The events are pinned between two moments, here 0.47 and 0.52 s for a sound due at 0.5 s.
    // Each margin is wider than one frame, so rounding to frames cannot tip the result. The later
    // pairs work in the same way.
    waitTill(0.47);
    EXPECT_EQ(plays("Thermometer"), 0);
    waitTill(0.52);
    EXPECT_EQ(plays("Thermometer"), 1);
    const float bagY = bag->getPositionY();
    waitTill(1.47);  // the arrow has nearly arrived, the bag is still
    EXPECT_FLOAT_EQ(bag->getPositionY(), bagY);
    waitTill(1.52);
    EXPECT_TRUE(at(arrow->getPosition(), arrowHome + eng::Point(-37, 14)));
    EXPECT_GT(bag->getPositionY(), bagY);
    waitTill(1.97);
    EXPECT_TRUE(arrow->isVisible());
    waitTill(2.02);
    EXPECT_FALSE(arrow->isVisible());
    waitTill(2.47);
    EXPECT_TRUE(at(thermometer->getPosition(), thermometerHome));
    // Just before 2.5 s the hand still has the ice bag as its tool. By the next check it has the
    // medicine, and the thermometer has begun to sink.
    EXPECT_EQ(game->getHandLayer()->getToolLayer(), bag);
    waitTill(2.52);
    EXPECT_LT(thermometer->getPositionY(), thermometerHome.y);
    LayerExpand* medicine = game->getHandLayer()->getToolLayer();
    ASSERT_NE(medicine, bag);
    ASSERT_TRUE(medicine);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Point offered(win.width + Hand::kOfferOutside, win.height / 2 - Hand::kRestBelowMiddle);
    waitTill(3.67);
    EXPECT_FALSE(at(game->getHandLayer()->getPosition(), offered));
    waitTill(3.72);
    EXPECT_TRUE(at(game->getHandLayer()->getPosition(), offered));
    waitTill(4.6);  // the thermometer 900 below its place and off screen, the bag above the screen
    EXPECT_TRUE(at(thermometer->getPosition(), thermometerHome + eng::Point(0, -900)));
    // The top edge of the thermometer is tested against the bottom of the screen, and the bottom
    // edge of the bag against the top. Both are thus wholly out of sight, not just partly.
    EXPECT_LT(thermometer->convertToWorldSpace(eng::Point(0, thermometer->getContentSize().height)).y, 0);
    EXPECT_GT(bag->convertToWorldSpace(eng::Point(0, 0)).y, win.height);
    // The syrup into the mouth finishes.
    ASSERT_TRUE(take());
    ASSERT_TRUE(moveSoThat(centre(medicine), rectCentre("Rect2"), 0.3));
    EXPECT_EQ(plays("swallow"), 1);
    EXPECT_EQ(spot("disease_002")->getDiseaseStatus(), DISEASE_STATUS_DONE);
    ASSERT_TRUE(h().fingerUp());
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_NE(layout()->getSubSpriteByKey("expression")->getSpriteFileName().find("girl_003"), std::string::npos);
    h().wait(0.35);
    // The medicine layer itself stays visible and only its picture fades to 0, unlike the swab and
    // the ice, whose layers are hidden in the end.
    EXPECT_TRUE(medicine->isVisible());
    EXPECT_EQ(medicine->getChildByTag(LayerExpand::kPictureTag)->getOpacity(), 0);
    EXPECT_TRUE(finishedToCompletion());
}

// ===== P009 =============================================================================================

TEST_F(RubTest, P009EachSwellingIsPressedFlatInTwentyTicksAndTheThirdFadesTheIce) {
    P009* game = start<P009>(9, 3);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("saucerman_pain"), 1);
    EXPECT_EQ(plays("sound/dub/9_n_b.mp3"), 1);
    h().wait(1.3);
    ASSERT_TRUE(take());
    EXPECT_EQ(plays("catch_item"), 1);
    ZQLayer* ice = game->getToolLayer();
    ASSERT_TRUE(ice);
    eng::RefPtr<ZQLayer> keep(ice);
    int k = 0;
    for (SpriteDisease* swelling : spots()) {
        SCOPED_TRACE(layout()->getSubKeyByNode(swelling));
        ASSERT_TRUE(moveSoThat(centre(ice), eng::Point(centre(swelling).x, 700), 0.3));
        ASSERT_TRUE(moveSoThat(centre(ice), centre(swelling) + eng::Point(0, 100), 0.2));
        // Comes down 4 points a frame from 100 above and stops at the touch, so the waits below
        // count from the start of the press. The 30 steps allow 120 points.
        for (int i = 0; i < 30 && game->getCurrentSpot() != swelling; ++i)
            ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(0, -4), 1.0 / 60));
        ASSERT_EQ(game->getCurrentSpot(), swelling);
        // The status changes at the touch, about 2.2 s before the swelling is flat. It therefore
        // prevents a second press but does not show that this one is over.
        EXPECT_EQ(swelling->getDiseaseStatus(), DISEASE_STATUS_DONE);
        EXPECT_FALSE(ice->moveAble);
        // Pushed meanwhile, the ice stays.
        h().wait(0.25);
        // Read at 0.25 s, after the ice has settled at 0.2 s; read earlier, the settling itself
        // would look like a movement caused by the push.
        const eng::Point settled = ice->getPosition();
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(80, 0), 0.1));
        EXPECT_LT(std::abs(ice->getPositionX() - settled.x), 1.f);
        // 20 ticks of 0.1 s from the settling at 0.2 s
        h().wait(1.8);
        // Now 0.25 + 0.1 + 1.8 = 2.15 s have passed since the touch. The 20th tick falls at 0.2 +
        // 20 × 0.1 = 2.2 s, so a little height must be left; the next 0.1 s goes past it.
        EXPECT_GT(swelling->getScaleY(), 0.f);
        EXPECT_FALSE(ice->moveAble);
        h().wait(0.1);
        EXPECT_EQ(swelling->getScaleY(), 0.f);
        EXPECT_EQ(game->getFlattened(), ++k);
        // Relies on k having been raised in the line before. After the first and second press the
        // ice can be moved again, after the third it stays locked.
        EXPECT_EQ(ice->moveAble, k < 3);
        ASSERT_TRUE(h().fingerUp());
        // The push carried the finger away from the locked ice, so the ice is taken anew at its
        // centre for the next swelling. After the third press nothing is left to treat.
        if (k < 3) {
            ASSERT_TRUE(h().fingerDown(centre(ice)));
        }
    }
    EXPECT_TRUE(game->getFinishStarted());
    h().wait(0.35);
    EXPECT_FALSE(ice->isVisible());
    EXPECT_TRUE(finishedToCompletion());
}

TEST_F(RubTest, P009TwoSwellingsUnderTheIceGiveOnePress) {
    P009* game = start<P009>(9, 0);
    ASSERT_TRUE(game);
    SpriteDisease* first = spot("disease_001");
    SpriteDisease* second = spot("disease_002");
    // Puts the swellings 10 points apart. The ice is later aimed at the middle, 5 points from
    // each, so that it covers both at once.
    second->setPosition(first->getPosition() + eng::Point(10, 0));
    h().wait(1.3);
    ASSERT_TRUE(take());
    ZQLayer* ice = game->getToolLayer();
    ASSERT_TRUE(moveSoThat(centre(ice), eng::Point(centre(first).x, 700), 0.3));
    ASSERT_TRUE(moveSoThat(centre(ice), centre(first) + eng::Point(5, 0), 0.2));
    EXPECT_EQ(game->getCurrentSpot(), first);
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_DONE);
    // The second swelling remains untreated although the ice lies on it, because the ice handles
    // one spot per press.
    EXPECT_EQ(second->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    // Longer than the 2.2 s of a press, so the ice is free again afterwards.
    h().wait(2.3);
    EXPECT_EQ(first->getScaleY(), 0.f);
    EXPECT_EQ(second->getScaleY(), 1.f);
    EXPECT_EQ(game->getFlattened(), 1);
    // Free again, the ice takes the second with the next step.
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(2, 0), 1.0 / 60));
    EXPECT_EQ(game->getCurrentSpot(), second);
    h().wait(2.3);
    EXPECT_EQ(second->getScaleY(), 0.f);
    EXPECT_EQ(game->getFlattened(), 2);
    ASSERT_TRUE(h().fingerUp());
}

// ===== P012 =============================================================================================

TEST_F(RubTest, P012SwabGauzeAndOneInjection) {
    P012* game = start<P012>(12, 4);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/12_n_b.mp3"), 1);
    EXPECT_TRUE(game->getPointCollisionFlag());
    // With both flags set a hit needs the probe itself, not the swab's picture, and needs it
    // inside the named rectangle. The test at the edge of the cut shows the second condition.
    EXPECT_TRUE(game->getPointCorrectRectFlag());
    SpriteDisease* wound = spot("disease_001");
    SpriteDisease* mark = spot("disease_002");
    ASSERT_TRUE(wound && mark);
    h().wait(1.3);
    ASSERT_TRUE(take());
    eng::RefPtr<ZQLayer> swab(game->getToolLayer());
    // On the cut but outside "Rect_001": nothing.
    const eng::Point edge = layoutToWorld(eng::Point(255, 295));
    ASSERT_TRUE(hover(edge));
    ASSERT_TRUE(moveSoThat(probe(), edge, 1.0 / 60));
    EXPECT_EQ(wound->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    // 100 steps, then away: back to 1 with its opacity kept.
    ASSERT_TRUE(hover(rectCentre("Rect_001")));
    ASSERT_TRUE(rub(rectCentre("Rect_001"), 100));
    EXPECT_EQ(wound->getDiseaseStatus(), DISEASE_STATUS_TREATING);
    EXPECT_EQ(wound->getOpacity(), 155);
    // The way up to height 700 takes the probe off the cut and the way down stops 50 above the
    // rectangle's centre, so the rubbing is interrupted.
    ASSERT_TRUE(hover(rectCentre("Rect_001")));
    EXPECT_EQ(wound->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    // the way out may take a step or two on the cut
    const int left = wound->getOpacity();
    EXPECT_GE(left, 150);
    EXPECT_LE(left, 155);
    // Time alone must not bring the opacity back: an interrupted cleaning goes on where it
    // stopped.
    h().wait(0.5);
    EXPECT_EQ(wound->getOpacity(), left);
    // Down to 121, then the step that would reach 120 cleans it: 135 steps from 255 in all.
    ASSERT_TRUE(rub(rectCentre("Rect_001"), left - 121));
    EXPECT_EQ(wound->getOpacity(), 121);
    EXPECT_FALSE(game->getSwabDone());
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(2, 0), 1.0 / 60));
    EXPECT_TRUE(game->getSwabDone());
    EXPECT_EQ(wound->getOpacity(), 120);
    EXPECT_EQ(swab->getParent(), nullptr);
    // Switched off for the gauze, which is steered by its centre below; taking the needle switches
    // it on again.
    EXPECT_FALSE(game->getPointCollisionFlag());
    ASSERT_TRUE(h().fingerUp());
    EXPECT_GT(shortestGap("swab"), 1.0);
    h().wait(1.3);
    LayerExpand* gauze = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(gauze);
    EXPECT_EQ(gauze->getTag(), P012::kGauzeTag);
    ASSERT_TRUE(take());
    EXPECT_FALSE(game->getPointCollisionFlag());
    // Over the hidden mark the gauze does nothing; on the cut it lies.
    ASSERT_TRUE(moveSoThat(centre(gauze), centre(mark), 0.3));
    // The gauze must not answer to the mark, which belongs to the injection that follows.
    EXPECT_FALSE(game->getGauzeDone());
    ASSERT_TRUE(moveSoThat(centre(gauze), rectCentre("Rect_001"), 0.3));
    EXPECT_TRUE(game->getGauzeDone());
    EXPECT_EQ(plays("Band-aid"), 1);
    EXPECT_EQ(wound->getDiseaseStatus(), DISEASE_STATUS_DONE);
    // The gauze lying on the cut is the layout's own node, shown at this moment. The same step
    // brings out the mark for the needle.
    EXPECT_TRUE(layout()->getSubNodeByKey("gauze")->isVisible());
    EXPECT_TRUE(mark->isVisible());
    ASSERT_TRUE(h().fingerUp());
    h().wait(1.3);
    LayerExpand* needle = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(needle);
    eng::RefPtr<LayerExpand> keepNeedle(needle);
    EXPECT_EQ(needle->getTag(), P012::kNeedleTag);
    // The sums below add plain offsets to the needle's position and to its tip, which only agree
    // as long as the needle is not turned.
    EXPECT_FLOAT_EQ(needle->getRotation(), 0);
    ASSERT_TRUE(take());
    EXPECT_TRUE(game->getPointCollisionFlag());
    EXPECT_TRUE(at(game->getTouchOffset(), eng::Point(20, 150)));
    // The probe 150 above the needle's position, 5 above its tip.
    EXPECT_TRUE(at(probe(), needle->getParent()->convertToWorldSpace(needle->getPosition() + eng::Point(20, 150))));
    EXPECT_TRUE(at(probe(), needle->convertToWorldSpace(eng::Point(20, 145)) + eng::Point(0, 5)));
    ASSERT_TRUE(moveSoThat(probe(), rectCentre("Rect_002"), 0.3));
    EXPECT_TRUE(game->getInjectionDone());
    EXPECT_EQ(game->getCurrentSpot(), mark);
    // Moves and lets go while the injection is running. Neither may start it again, hence the
    // single sound expected below.
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(3, 3), 0.2));
    ASSERT_TRUE(h().fingerUp());
    EXPECT_EQ(plays("inject"), 1);
    // Unlike the swellings in P009, the mark becomes done only when the injection has ended, not
    // when it is hit.
    EXPECT_EQ(mark->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    h().wait(2.0);
    EXPECT_EQ(mark->getDiseaseStatus(), DISEASE_STATUS_DONE);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(needle->getParent(), nullptr);
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(finishedToCompletion());
}

// ===== Bad input ========================================================================================

TEST_F(RubTest, LayoutsLackingTheirKeysGiveLogLinesAndNoCrash) {
    prepare(12, 0);
    // Sets the point in the log from which the search at the end of this test begins, so that
    // lines written by the preparation do not count.
    h().mark();
    // The frame's fixture has spots but none of the keys, rectangles or props these games name.
    P008* fever = P008::create();
    ASSERT_TRUE(fever && fever->initWithFileName("test/minigame/minigame.plist", true, true));
    room->addChild(fever, 1, DiseaseBase::kTag);
    LayerExpand* bag = fever->creatIceBagLayer(P008::kIceBag, "Rect1");
    ASSERT_TRUE(bag);
    // A missing rectangle still gives a usable bag, only without the flag, so the game can go on.
    EXPECT_FALSE(bag->getCorrectFlag());
    fever->addChild(bag);
    fever->setToolLayer(bag);
    // Calls the touch handler directly with a null touch, since this bag was put in place by hand
    // and no finger holds it.
    fever->onHandToolTouching(fever->getLayerPList()->getSubNodeByKey("disease_001"), nullptr);
    // Long enough to run through the whole course after the hit, up to the medicine offered at
    // about 2.5 s, with outline, arrow and thermometer all lacking.
    h().wait(3.0);
    EXPECT_TRUE(fever->getIceBagDone());
    EXPECT_TRUE(fever->getHandLayer() && fever->getHandLayer()->getToolLayer());
    fever->removeFromParent(true);

    P011* salve = P011::create();
    ASSERT_TRUE(salve && salve->initWithFileName("test/minigame/nospots.plist", true, false));
    salve->initSalveLayer();
    EXPECT_FALSE(salve->getSalveLayer());
    // Must do nothing when there is no salve layer, which is the case here because the layout has
    // no rash to lay it over.
    salve->addSalve();

    P012* cut = P012::create();
    ASSERT_TRUE(cut && cut->initWithFileName("test/minigame/nospots.plist", true, false));
    EXPECT_TRUE(cut->createNeedleToolLayer());
    for (const char* key : {"iceBag_001", "arrowhead", "thermometer", "Rect1", "disease", "Rect_002"}) {
        bool logged = false;
        // Takes the entries after the mark and accepts a key as reported when an entry's text
        // contains it, whatever the type of the entry.
        const auto entries = h().log().entries();
        for (size_t i = h().markIndex(); i < entries.size(); ++i)
            logged = logged || entries[i].text.find(key) != std::string::npos;
        EXPECT_TRUE(logged) << key;
    }
}

}  // namespace
}  // namespace hospital::test
