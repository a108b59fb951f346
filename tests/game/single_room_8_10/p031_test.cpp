// The ambulance: the mask before the paddle, the shock's timeline, the patient drawn afresh each time.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/game/common/GameState.h"
#include "src/game/minigames/P031.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "tests/game/single_room_8_10/SingleRoomFixture.h"

namespace hospital::test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class P031Test : public SingleRoomTest {
protected:
    P031* game() { return play<P031>(10); }
    static eng::Point mid(const eng::Rect& r) { return eng::Point(r.getMidX(), r.getMidY()); }
    void putOnMask(P031* g) {
        drag(centre(g->getMask()), mid(g->getMaskTarget()));
        h().wait(0.35);
    }
    // Drags the paddle so that its cable's probe box lands on the chest.
    void paddleToChest(P031* g) {
        ZQSprite* paddle = g->getPaddle();
        const eng::Rect probe = P031::probeRect();
        const eng::Point probeNow = paddle->convertToWorldSpace(mid(probe));
        const eng::Point from = centre(paddle);
        drag(from, from + (mid(g->getCableTarget()) - probeNow));
    }
    // The time of the first sound call after the entry index that contains the part, or −1.
    double soundTime(size_t from, const std::string& part) {
        const auto entries = h().log().entries();
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].type == "sound" && entries[i].text.rfind("playEffect ", 0) == 0 &&
                entries[i].text.find(part) != std::string::npos)
                return entries[i].time;
        return -1;
    }
};

TEST_F(P031Test, ThePatientLiesTurnedAndTheTargetsTurnWithIt) {
    P031* g = game();
    ASSERT_TRUE(g);
    EXPECT_EQ(g_clickSprite->getModelIndex(), g_lastAmbulanceModelIndex);
    EXPECT_EQ(g_clickSprite->getModelSex(), g_lastAmbulanceModelIndex == 1 ? MODEL_SEX_GIRL : MODEL_SEX_BOY);
    ZQLayer* layer = g->getModelLayer();
    ASSERT_TRUE(layer);
    EXPECT_FLOAT_EQ(layer->getRotation(), -90.0f);
    EXPECT_TRUE(layer->getChildByTag(P031::kModelTag));
    EXPECT_TRUE(layer->getChildByTag(P031::kExpressionTag));
    // the face's target lies left of the chest's: the head is at the left end of the stretcher
    EXPECT_LT(g->getMaskTarget().getMidX(), g->getCableTarget().getMidX());
    EXPECT_NEAR(g->getMaskTarget().getMidY(), g->getCableTarget().getMidY(), 1.0f);
    EXPECT_EQ(g->getSpark()->getOpacity(), 0);
    EXPECT_TRUE(at(g->getPaddle()->getAnchorPoint(), eng::Point(P031::kAnchorX, P031::kAnchorY)));
    EXPECT_EQ(plays("31_p_"), 1) << "both opening lines together";
    EXPECT_EQ(plays("31_n_"), 1);
    EXPECT_EQ(plays("catch_item"), 0);
}

TEST_F(P031Test, ThePaddleStaysUntilTheMaskIsOnAndTheMaskComesBackWhenMissed) {
    P031* g = game();
    ASSERT_TRUE(g);
    ZQSprite* paddle = g->getPaddle();
    const eng::Point rest = paddle->getPosition();
    const size_t mark = h().log().entries().size();
    paddleToChest(g);
    EXPECT_TRUE(at(paddle->getPosition(), rest)) << "no drag before the mask";
    EXPECT_GE(soundTime(mark, "catch_item"), 0) << "catch_item sounds on a fresh launch";
    h().wait(0.4);
    EXPECT_TRUE(paddle->moveAble);
    EXPECT_EQ(paddle->getSpriteFileName(), P031::kPaddleAtRest);

    // the mask dropped in the air glides back
    ZQSprite* mask = g->getMask();
    drag(centre(mask), eng::Point(300, 200));
    EXPECT_GE(soundTime(mark, "blanket_off"), 0);
    h().wait(0.35);
    EXPECT_TRUE(at(mask->getPosition(), mask->getSavedPosition()));
    EXPECT_TRUE(mask->moveAble);
    EXPECT_FALSE(g->isMaskPlaced());

    // on the face, but placed only when its 0.3 s glide has ended
    drag(centre(mask), mid(g->getMaskTarget()));
    EXPECT_FALSE(mask->moveAble);
    EXPECT_FALSE(g->isMaskPlaced());
    EXPECT_LT(soundTime(mark, "respirator"), 0);
    h().wait(0.35);
    EXPECT_TRUE(g->isMaskPlaced());
    EXPECT_GE(soundTime(mark, "respirator"), 0);
    const eng::Point face = g->getLayerPList()->convertToNodeSpace(mid(g->getMaskTarget()));
    EXPECT_TRUE(at(mask->getPosition(), face + eng::Point(P031::kMaskOffsetX, 0)));
    // now the paddle follows the finger, showing its cable
    down(centre(paddle));
    moveTo(centre(paddle) + eng::Point(100, 0));
    EXPECT_GT(paddle->getPositionX(), rest.x + 50);
    EXPECT_EQ(paddle->getSpriteFileName(), g->getCable()->getSpriteFileName());
    EXPECT_TRUE(at(g->getCable()->getPosition(), paddle->getPosition()));
    up();
    h().wait(0.35);
    EXPECT_EQ(paddle->getSpriteFileName(), P031::kPaddleAtRest);
    EXPECT_TRUE(at(g->getCable()->getPosition(), g->getCable()->getSavedPosition())) << "the cable went back too";
}

TEST_F(P031Test, TheShockTimelineToTheFrame) {
    P031* g = game();
    ASSERT_TRUE(g);
    putOnMask(g);
    const size_t mark = h().log().entries().size();
    paddleToChest(g);
    ZQSprite* paddle = g->getPaddle();
    ZQSpriteAni* spark = g->getSpark();
    EXPECT_FALSE(paddle->moveAble);
    // the 0.3 s glide onto the chest, then the spark
    ASSERT_TRUE(h().waitUntil([&] { return spark->isVisible() && spark->getOpacity() == 255; }, 0.5));
    const double t0 = h().now();
    EXPECT_FALSE(paddle->isVisible());
    const eng::Point chest = g->getLayerPList()->convertToNodeSpace(mid(g->getCableTarget()));
    EXPECT_TRUE(at(paddle->getPosition(), chest));

    h().wait(3.6);
    EXPECT_NEAR(soundTime(mark, "dianjiStart") - t0, 0.5, kFrame * 1.5);
    EXPECT_NEAR(soundTime(mark, "dianjiEnd") - t0, 1.9, kFrame * 1.5);
    EXPECT_NEAR(soundTime(mark, "dianjiHeart") - t0, 3.2, kFrame * 2.5);
    const double finish = soundTime(mark, "33_p_");
    EXPECT_NEAR(finish - t0, 3.5, kFrame * 3.5);
    EXPECT_NEAR(soundTime(mark, "_haha") - t0, finish - t0, 1e-9) << "the happy key with the praise";
    // on the chest in the patient's layer, the face smiles, the mask is gone
    EXPECT_EQ(paddle->getParent(), g->getModelLayer());
    EXPECT_FLOAT_EQ(paddle->getRotation(), 90.0f);
    EXPECT_FALSE(paddle->isVisible());
    EXPECT_FALSE(spark->isVisible());
    EXPECT_FALSE(g->getMask()->isVisible());
    auto* face = dynamic_cast<ZQSprite*>(g->getModelLayer()->getChildByTag(P031::kExpressionTag));
    ASSERT_TRUE(face);
    EXPECT_NE(face->getSpriteFileName().find("_002.png"), std::string::npos);
    EXPECT_FLOAT_EQ(g->getModelLayer()->getScaleX(), 1.0f);
    EXPECT_EQ(g->getStepCounter(), 2);
    EXPECT_TRUE(g->getFinishStarted());
}

TEST_F(P031Test, TheLitPaddleAndTheBigPatientDuringTheHeartbeat) {
    P031* g = game();
    ASSERT_TRUE(g);
    putOnMask(g);
    paddleToChest(g);
    ASSERT_TRUE(h().waitUntil([&] { return g->getSpark()->getOpacity() == 255; }, 0.5));
    h().wait(1.3);  // on the chest
    EXPECT_EQ(g->getPaddle()->getSpriteFileName(), P031::kPaddleOnChest);
    EXPECT_FALSE(g->getCable()->isVisible()) << "one paddle on the chest, not the cable's second one";
    h().wait(0.9);  // dianjiEnd at 1.9, big and lit from 2.2 to 3.2
    EXPECT_NEAR(g->getModelLayer()->getScaleX(), P031::kBigScale, 1e-4f);
    EXPECT_EQ(g->getPaddle()->getSpriteFileName(), "disease/P031/004_light.png");
    // Grown to its biggest, the patient and the paddle's handle on its chest stay whole on a 4:3 screen
    // (the harness's 1024 x 768), the screen the stretcher's right end once ran off.
    const eng::Size body = g->getModelLayer()->getContentSize();
    const eng::Rect patient =
        g->getModelLayer()->nodeToWorldTransform().apply(eng::Rect(0, 0, body.width, body.height));
    const eng::Rect handle = g->getPaddle()->nodeToWorldTransform().apply(P031::probeRect());
    for (const eng::Rect& box : {patient, handle}) {
        EXPECT_GE(box.getMinX(), 0.0f);
        EXPECT_LE(box.getMaxX(), 1024.0f);
        EXPECT_GE(box.getMinY(), 0.0f);
        EXPECT_LE(box.getMaxY(), 768.0f);
    }
    h().wait(1.0);
    EXPECT_EQ(g->getPaddle()->getSpriteFileName(), P031::kPaddleOnChest);
}

TEST_F(P031Test, TwentyAmbulanceGamesNeverRepeatAPatientBackToBackAndShowAllFive) {
    std::vector<int> models;
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        P031* g = game();
        ASSERT_TRUE(g);
        models.push_back(g_lastAmbulanceModelIndex);
        putOnMask(g);
        paddleToChest(g);
        ASSERT_TRUE(h().waitUntil([&] { return g->getFinishStarted(); }, 4.5));
        ZQUtils::resetClickTimes();
    }
    std::set<int> seen(models.begin(), models.end());
    EXPECT_EQ(seen.size(), 5u);
    for (size_t i = 1; i < models.size(); ++i) EXPECT_NE(models[i], models[i - 1]) << i;
}

}  // namespace
}  // namespace hospital::test
