// The surgery games of diseases 1 to 6, each made by the catalogue and played to its finish in a fixture
// room on the virtual clock, with the edge cases of their rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "src/app/Middle.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/MiniGameCatalogue.h"
#include "src/game/minigames/P001.h"
#include "src/game/minigames/P002.h"
#include "src/game/minigames/P003.h"
#include "src/game/minigames/P004.h"
#include "src/game/minigames/P005.h"
#include "src/game/minigames/P006.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/minigames/CatalogueGameFixture.h"

namespace hospital::test {
namespace {

// ===== P001 =============================================================================================

TEST_F(SurgeryTest, P001InjectsOnceThenThePlasterFinishes) {
    P001* game = start<P001>(1, 3);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("saucerman_pain"), 1);
    EXPECT_EQ(plays("sound/dub/1_n.mp3"), 1);
    // The tool layer is read after the 1.3 second wait and again after the injection, because the
    // game swaps the object behind getToolLayer: first the syringe, then the plaster.
    h().wait(1.3);
    LayerExpand* syringe = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(syringe);
    // Kept to look at it once the game has let it go.
    eng::RefPtr<LayerExpand> keepSyringe(syringe);
    // At 180 degrees a point higher in the syringe's own coordinates lands lower in the world,
    // which is why local y 145 must come out below local y 90 in the next check.
    EXPECT_FLOAT_EQ(syringe->getRotation(), 180);
    // Needle down: the tip sits just under the probe.
    EXPECT_LT(syringe->convertToWorldSpace(eng::Point(20, 145)).y, syringe->convertToWorldSpace(eng::Point(20, 90)).y);
    ASSERT_TRUE(h().fingerDown(centre(syringe)));
    // The probe: the tool's position in its parent plus the touch offset.
    const eng::Point probe = syringe->getParent()->convertToWorldSpace(syringe->getPosition() + game->getTouchOffset());
    // The drag is given as two world points, where the probe is now and where it has to end, so
    // the finger may hold the syringe at its centre while another point of it meets the spot.
    ASSERT_TRUE(moveSoThat(probe, centre(spot("disease_001"))));
    EXPECT_EQ(plays("inject"), 1);
    // Held over the spot, the syringe does not start again.
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(3, 3), 0.2));
    ASSERT_TRUE(h().fingerUp());
    // The count runs from the start of the game, so 1 here covers the hit, the hold over the spot
    // and the release together.
    EXPECT_EQ(plays("inject"), 1);
    h().wait(2.0);
    EXPECT_TRUE(spot("disease_002")->isVisible());
    EXPECT_FALSE(spot("disease_001")->isVisible());
    // The game has dropped the syringe by now, and the pointer can still be read because
    // keepSyringe holds a reference to it.
    EXPECT_EQ(syringe->getParent(), nullptr);
    h().wait(1.3);
    LayerExpand* plaster = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(plaster);
    // Since keepSyringe still holds the syringe, its address cannot have been given to the
    // plaster, so two different pointers do mean two different objects.
    EXPECT_NE(plaster, syringe);
    ASSERT_TRUE(h().fingerDown(centre(plaster)));
    // The plaster is aimed by its centre, unlike the syringe, which is aimed by its position plus
    // the touch offset.
    ASSERT_TRUE(moveSoThat(centre(plaster), centre(spot("disease_002"))));
    ASSERT_TRUE(h().fingerUp());
    // No time passes between the release and this check: letting go over the spot starts the
    // finish by itself, and the plaster's place is looked at 0.4 seconds later.
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_EQ(plays("Band-aid"), 1);
    h().wait(0.4);
    // On the bandage's lower-left corner.
    eng::Node* bandage = layout()->getSubNodeByKey("bandage");
    // Half the size is taken off because the bandage's position is its middle: at (200, 150) with
    // a size of 80 by 40 the corner is (160, 130).
    const eng::Point corner = layoutToWorld(bandage->getPosition() - eng::Point(bandage->getContentSize().width / 2,
                                                                                 bandage->getContentSize().height / 2));
    EXPECT_TRUE(plaster->convertToWorldSpace(eng::Point(0, 0)).fuzzyEquals(corner, 0.5f));
    EXPECT_TRUE(finishedToCompletion());
}

// ===== P002 =============================================================================================

TEST_F(SurgeryTest, P002GluesEachPlasterAtItsCutsAngle) {
    P002* game = start<P002>(2, 0);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/2_n.mp3"), 1);
    h().wait(1.3);
    std::vector<LayerExpand*> tools = plateTools();
    // Fatal, because the loop below indexes tools[0] to tools[2] and pairs them with the cuts by
    // position in the plate.
    ASSERT_EQ(tools.size(), 3u);
    // A plaster dropped beside every cut comes back.
    const eng::Point home = tools[0]->getPosition();
    ASSERT_TRUE(h().fingerDown(centre(tools[0])));
    EXPECT_EQ(plays("catch_item"), 1);
    // The drag is relative to the finger, 250 to the left and 60 up, and has to end away from the
    // cuts for the plaster to be refused.
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(-250, 60), 0.3));
    ASSERT_TRUE(h().fingerUp());
    EXPECT_EQ(plays("blanket_off"), 1);
    // The way home takes time, so the position is compared after a wait; the next grab of tools[0]
    // also needs the plaster back in its place.
    h().wait(0.4);
    EXPECT_TRUE(at(tools[0]->getPosition(), home));
    // Plaster k onto cut k, whichever cut it passes on the way.
    const char* cuts[] = {"disease_001", "disease_002", "disease_003"};
    // One angle for each cut by index: the plaster on disease_001 turns to 35 degrees, the one on
    // disease_002 stays level and the one on disease_003 turns to 90.
    const float angles[] = {35, 0, 90};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(cuts[k]);
        // Checked at the head of each round, so it shows that neither none, one nor two glued
        // plasters start the finish; the third does, as checked after the loop.
        EXPECT_FALSE(game->getFinishStarted());
        ASSERT_TRUE(h().fingerDown(centre(tools[k])));
        ASSERT_TRUE(moveSoThat(centre(tools[k]), centre(spot(cuts[k]))));
        ASSERT_TRUE(h().fingerUp());
        // Cut and plaster are both marked done at the release, before the plaster has finished
        // turning and sliding into place.
        EXPECT_EQ(spot(cuts[k])->getDiseaseStatus(), DISEASE_STATUS_DONE);
        EXPECT_EQ(tools[k]->getDiseaseStatus(), DISEASE_STATUS_DONE);
        h().wait(0.35);
        EXPECT_FLOAT_EQ(tools[k]->getRotation(), angles[k]);
        // The outline's key comes from the cut's index: k = 0 gives bandage_001 and k = 2 gives
        // bandage_003. The two fixed zeros suit numbers of one digit.
        std::string partner = std::string("bandage_00") + std::to_string(k + 1);
        eng::Node* outline = layout()->getSubNodeByKey(partner);
        const eng::Point corner = layoutToWorld(outline->getPosition() - eng::Point(outline->getContentSize().width / 2,
                                                                                     outline->getContentSize().height / 2));
        // The plaster's position in its parent is compared, not a corner of its picture, so the
        // check holds for the turned plasters at 35 and 90 degrees as well as for the level one.
        EXPECT_TRUE(tools[k]->getParent()->convertToWorldSpace(tools[k]->getPosition()).fuzzyEquals(corner, 0.5f));
    }
    EXPECT_EQ(plays("Band-aid"), 3);
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(finishedToCompletion());
}

// ===== P003 =============================================================================================

class P003Test : public SurgeryTest {
protected:
    void SetUp() override {
        SurgeryTest::SetUp();
        // A fatal assertion leaves just the function it stands in, so a failed base SetUp would
        // otherwise run on into start with a half-built room.
        if (HasFatalFailure()) return;
        game = start<P003>(3, 1);
        ASSERT_TRUE(game);
        pliers = game->getPliers();
        ASSERT_TRUE(pliers);
        hand = game->getHandLayer();
        ASSERT_TRUE(hand);
    }
    // Worked out anew on each call from where the pliers are now, so it has to be called again
    // after every drag; a stored point would be stale.
    eng::Point probe() const {
        return pliers->getParent()->convertToWorldSpace(pliers->getPosition() + game->getTouchOffset());
    }
    // The finger on the jaws' end of the pliers, so the palm is reachable on screen.
    bool grip() { return h().fingerDown(pliers->convertToWorldSpace(eng::Point(70, 40))); }
    // The middle of the collision rectangle, which is in the hand's own coordinates, taken to the
    // world. It moves with the hand, so read it once the hand has come in.
    eng::Point palm() const {
        const eng::Rect& r = hand->getCollisionRect();
        return hand->convertToWorldSpace(eng::Point(r.getMidX(), r.getMidY()));
    }
    // The place where the hand waits for a splinter, within half a point: in a window of 960 by
    // 640 it is (1030, 195).
    bool handIn() const {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        return hand->getPosition().fuzzyEquals(eng::Point(win.width + 70, win.height / 2 - 125), 0.5f);
    }

    // These three are plain pointers without a reference, filled in SetUp; they are good as long
    // as the game keeps its nodes.
    P003* game = nullptr;
    ZQSprite* pliers = nullptr;
    Hand* hand = nullptr;
};

TEST_F(P003Test, EverySplinterHandedOverFinishes) {
    EXPECT_EQ(plays("sound/dub/3_n_g.mp3"), 1);
    EXPECT_EQ(hand->getZOrder(), -1);
    // Nearest first, so no way to a splinter crosses one still waiting.
    for (const char* key : {"disease_003", "disease_002", "disease_001"}) {
        SCOPED_TRACE(key);
        // Each round ends with the finger up, so the pliers have to be gripped again, at the place
        // they have returned to.
        ASSERT_TRUE(grip());
        ASSERT_TRUE(moveSoThat(probe(), centre(spot(key))));
        EXPECT_EQ(game->getCurrentSplinter(), spot(key));
        // The closed jaws are a picture of their own, told by _close in its file name.
        EXPECT_NE(pliers->getSpriteFileName().find("_close"), std::string::npos);
        // The hand starts to come in when a splinter is grabbed; without this wait palm() would
        // give a point on its way and the drag would miss.
        h().wait(0.3);
        EXPECT_TRUE(handIn());
        ASSERT_TRUE(moveSoThat(probe(), palm()));
        // The handover happens while the finger still moves: the splinter is done before fingerUp
        // is called.
        EXPECT_EQ(spot(key)->getDiseaseStatus(), DISEASE_STATUS_DONE);
        EXPECT_TRUE(hand->getChildByTag(P003::kReceivedTag)->isVisible());
        ASSERT_TRUE(h().fingerUp());
        // Long enough for the hand to leave; the next round's handIn check would prove nothing if
        // the hand had stayed from this one.
        h().wait(0.6);
        EXPECT_FALSE(handIn());
    }
    EXPECT_EQ(plays("plier"), 3);
    EXPECT_EQ(plays("glass"), 3);
    EXPECT_TRUE(game->getFinishStarted());
    h().wait(1.3);
    EXPECT_FALSE(pliers->isVisible());
    EXPECT_TRUE(finishedToCompletion());
}

TEST_F(P003Test, LettingGoWhileHoldingPutsTheSplinterBack) {
    const eng::Point home = pliers->getPosition();
    ASSERT_TRUE(grip());
    ASSERT_TRUE(moveSoThat(probe(), centre(spot("disease_002"))));
    // Fatal, because letting go proves nothing unless a splinter is held at that moment.
    ASSERT_EQ(spot("disease_002")->getDiseaseStatus(), DISEASE_STATUS_TREATING);
    EXPECT_FALSE(spot("disease_002")->isVisible());
    h().wait(0.3);
    ASSERT_TRUE(h().fingerUp());
    // Back to dirty and visible at the release itself, the same state as before the grab, while
    // the pliers and the hand still need time to go home.
    EXPECT_EQ(spot("disease_002")->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    EXPECT_TRUE(spot("disease_002")->isVisible());
    // The open state is kept in two places, the pliers' user tag and their picture, and both have
    // to change back together.
    EXPECT_FLOAT_EQ(pliers->getUserTag(), P003::kOpen);
    EXPECT_EQ(pliers->getSpriteFileName().find("_close"), std::string::npos);
    h().wait(0.35);
    EXPECT_TRUE(at(pliers->getPosition(), home));
    EXPECT_TRUE(at(hand->getPosition(), hand->getSavedPosition()));
}

TEST_F(P003Test, OneSplinterPerGrabAndAQuickSecondGrabKeepsTheHandIn) {
    // Two splinters under the jaws at once: the grab takes the first only.
    SpriteDisease* first = spot("disease_001");
    SpriteDisease* second = spot("disease_003");
    second->setPosition(first->getPosition());
    // the third out of the pliers' way
    spot("disease_002")->setPosition(eng::Point(100, 600));
    ASSERT_TRUE(grip());
    ASSERT_TRUE(moveSoThat(probe(), centre(first) + eng::Point(5, 0)));
    // Both splinters lie under the jaws, yet one sound and one changed status show that the grab
    // stopped at the first.
    EXPECT_EQ(plays("plier"), 1);
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_TREATING);
    EXPECT_EQ(second->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    h().wait(0.3);
    ASSERT_TRUE(moveSoThat(probe(), palm()));
    EXPECT_EQ(first->getDiseaseStatus(), DISEASE_STATUS_DONE);
    // The second at once, before the hand's wait and way back are over.
    ASSERT_TRUE(moveSoThat(probe(), centre(second), 0.15));
    EXPECT_EQ(second->getDiseaseStatus(), DISEASE_STATUS_TREATING);
    // This is longer than the 0.6 seconds after which the hand has left in the first test, so
    // finding it still in shows that the second grab called off its way back.
    h().wait(0.8);
    EXPECT_TRUE(handIn());
    ASSERT_TRUE(moveSoThat(probe(), palm()));
    EXPECT_EQ(second->getDiseaseStatus(), DISEASE_STATUS_DONE);
    ASSERT_TRUE(h().fingerUp());
}

// ===== P004 =============================================================================================

class P004Test : public SurgeryTest {
protected:
    // P004 needs the patient's colour at its making, so this does the starting steps itself:
    // prepare the room for disease 4 and the model, create, init with the colour, add to the room,
    // enter the scene. It returns null if creating or initialising fails, for the caller to assert
    // on.
    P004* startWith(int model, PillColor color) {
        prepare(4, model);
        P004* game = P004::create();
        if (!game || !game->initP004WithColor(color)) return nullptr;
        room->addChild(game, 1, DiseaseBase::kTag);
        game->onBeginIntoScene();
        // Fixture code reaches the running game through base, so it has to be set before any
        // helper is used.
        base = game;
        h().step();
        return game;
    }
    // The pill of that colour in the plate.
    LayerExpand* pill(PillColor color) const {
        // The plate is searched on each call, so a pill that was spat out and put back is found
        // again. A tool without a pill child gives a null cast and is passed over.
        for (LayerExpand* tool : plateTools()) {
            auto* sprite = dynamic_cast<SpritePill*>(tool->getChildByTag(P004::kPillTag));
            if (sprite && sprite->getPillColor() == color) return tool;
        }
        return nullptr;
    }
    // True means that the pill was found, lifted, moved and let go, not that the patient took it;
    // the tests judge that by sounds and faces.
    bool offer(PillColor color) {
        LayerExpand* tool = pill(color);
        if (!tool || !h().fingerDown(centre(tool))) return false;
        const bool moved = moveSoThat(centre(tool), rectCentre("Rect"));
        // fingerUp stands first so that it runs even after a failed move; the other way round, the
        // short circuit would leave the finger down.
        return h().fingerUp() && moved;
    }
    std::string face(P004* game) const { return game->getExpression()->getSpriteFileName(); }
};

TEST_F(P004Test, OfferingThePillsInTurnEndsForEveryModelAndColour) {
    // The patient's colour for each model, by index. There are three colours for five models, so
    // red and blue come twice.
    const PillColor colours[] = {PILL_COLOR_RED, PILL_COLOR_YELLOW, PILL_COLOR_BLUE, PILL_COLOR_RED, PILL_COLOR_BLUE};
    for (int model = 0; model < 5; ++model) {
        SCOPED_TRACE(model);
        if (model > 0) {
            // Each further model gets a fresh fixture by hand. The framework's own SetUp serves
            // model 0 and its own TearDown closes model 4, so the calls stay paired and the sound
            // counts below start from nothing.
            TearDown();
            SetUp();
        }
        P004* game = startWith(model, colours[model]);
        ASSERT_TRUE(game);
        EXPECT_EQ(game->getPatientColor(), colours[model]);
        ASSERT_TRUE(game->getColorParticles());
        // The glow stands behind the patient, not at the window's centre beside it.
        eng::ParticleSystem* glow = game->getColorParticles();
        ASSERT_TRUE(layout()->getSubNodeByKey("body"));
        EXPECT_NEAR(game->convertToWorldSpace(glow->getPosition()).x,
                    centre(layout()->getSubNodeByKey("body")).x, 1.0f);
        h().wait(1.3);
        for (PillColor offered : {PILL_COLOR_RED, PILL_COLOR_BLUE, PILL_COLOR_YELLOW}) {
            // The right pill ends the game wherever it comes in the row: a red patient is done
            // after one offer, a blue one after two, and a yellow one spits out red and blue
            // first.
            if (game->getFinishStarted()) break;
            ASSERT_TRUE(offer(offered));
            // Right and wrong pills look the same at first: the chewing face 003 comes at the
            // release, and the difference shows 1.6 seconds later.
            EXPECT_NE(face(game).find("003"), std::string::npos) << face(game);
            h().wait(1.6);
            // A wrong pill goes through face 005, then back to 001 after 1.8 seconds more, and by
            // then it has to lie visible in the plate again.
            if (offered != colours[model]) {
                EXPECT_FALSE(game->getFinishStarted());
                EXPECT_NE(face(game).find("005"), std::string::npos) << face(game);
                h().wait(1.8);
                EXPECT_NE(face(game).find("001"), std::string::npos) << face(game);
                LayerExpand* back = pill(offered);
                ASSERT_TRUE(back);
                EXPECT_TRUE(back->isVisible());
            }
        }
        EXPECT_TRUE(game->getFinishStarted());
        // One swallow for any number of offers, so the pills that were spat out did not count as
        // swallowed.
        EXPECT_EQ(plays("swallow"), 1);
        EXPECT_FALSE(game->getColorParticles());
        EXPECT_TRUE(finishedToCompletion());
    }
}

TEST_F(P004Test, APillOfferedWhileChewingOrSpittingIsIgnored) {
    P004* game = startWith(1, PILL_COLOR_YELLOW);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/4_p_g.mp3"), 1);
    h().wait(1.3);
    EXPECT_EQ(plays("sound/dub/4_n.mp3"), 1);
    // The patient is yellow, so red starts the whole course of chewing and spitting during which
    // the next offers fall.
    ASSERT_TRUE(offer(PILL_COLOR_RED));
    EXPECT_EQ(plays("PickupPill"), 1);
    EXPECT_EQ(plays("eat"), 1);
    // chewing (003): the right pill is not taken
    ASSERT_TRUE(offer(PILL_COLOR_YELLOW));
    // offer itself succeeds here, since the finger can lift and drop the pill; the unchanged count
    // of eat shows that the patient ignored it.
    EXPECT_EQ(plays("eat"), 1);
    h().wait(1.6);
    EXPECT_EQ(plays("spit"), 1);
    // spitting (005)
    ASSERT_TRUE(offer(PILL_COLOR_YELLOW));
    EXPECT_EQ(plays("eat"), 1);
    // The calm face 001 is back 1.8 seconds after the spitting starts, as the test above checks,
    // so after 2.0 the same yellow pill is taken.
    h().wait(2.0);
    ASSERT_TRUE(offer(PILL_COLOR_YELLOW));
    EXPECT_EQ(plays("eat"), 2);
    h().wait(1.6);
    EXPECT_TRUE(game->getFinishStarted());
}

// ===== P005 =============================================================================================

class P005Test : public SurgeryTest {
protected:
    // The pill's probe: its place in the plate plus the touch offset, in the world.
    eng::Point probe(LayerExpand* pill) const {
        return pill->getParent()->convertToWorldSpace(pill->getPosition() + base->getTouchOffset());
    }
    // This sprite is the open mouth: shown means open, hidden means closed.
    ZQSprite* mouth() const { return layout()->getSubSpriteByKey("disease_001"); }
    // The limit of 4.0 keeps a mouth that has stopped moving from holding the test for ever; the
    // ASSERT_TRUE around each call then reports it.
    bool waitForMouth(bool open) {
        return h().waitUntil([this, open] { return mouth()->isVisible() == open; }, 4.0);
    }
};

TEST_F(P005Test, FivePillsAreSwallowedOnlyWhileTheMouthIsOpen) {
    P005* game = start<P005>(5, 2);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/5_n.mp3"), 1);
    EXPECT_FALSE(mouth()->isVisible());
    h().wait(1.3);
    EXPECT_TRUE(game->isMouthTimerRunning());
    std::vector<LayerExpand*> pills = plateTools();
    ASSERT_EQ(pills.size(), 5u);
    // A swallowed pill leaves the plate and loses its parent, so these references keep the plain
    // pointers in pills readable to the end of the test.
    std::vector<eng::RefPtr<LayerExpand>> kept(pills.begin(), pills.end());

    // Over the closed mouth the pill stays in the fingers; let go, it goes home.
    ASSERT_TRUE(waitForMouth(false));
    ASSERT_TRUE(h().fingerDown(centre(pills[0])));
    ASSERT_TRUE(moveSoThat(probe(pills[0]), rectCentre("Rect"), 0.2));
    EXPECT_EQ(plays("swallow"), 0);
    ASSERT_TRUE(h().fingerUp());
    EXPECT_EQ(plays("PlacePill"), 1);
    // The pill has to be home before it is grabbed again by its centre.
    h().wait(0.5);

    // Held still over the mouth, a pill goes at the first move once it opens.
    ASSERT_TRUE(waitForMouth(false));
    ASSERT_TRUE(h().fingerDown(centre(pills[0])));
    ASSERT_TRUE(moveSoThat(probe(pills[0]), rectCentre("Rect"), 0.2));
    ASSERT_TRUE(waitForMouth(true));
    EXPECT_EQ(plays("swallow"), 0);
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(2, 0), 0.05));
    EXPECT_EQ(plays("swallow"), 1);
    EXPECT_EQ(game->getSwallowedPills(), 1);
    EXPECT_FALSE(pills[0]->getParent());
    ASSERT_TRUE(h().fingerUp());

    // Starts at 1 because pill 0 was swallowed above.
    for (size_t i = 1; i < pills.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(waitForMouth(false));
        ASSERT_TRUE(h().fingerDown(centre(pills[i])));
        // Waiting for closed and then for open puts the drag at the start of an open phase, so its
        // 0.2 seconds are over before the mouth shuts.
        ASSERT_TRUE(waitForMouth(true));
        ASSERT_TRUE(moveSoThat(probe(pills[i]), rectCentre("Rect"), 0.2));
        ASSERT_TRUE(h().fingerUp());
        // Pill 0 is already counted, so i = 1 brings the count to 2 and i = 4 to 5.
        EXPECT_EQ(game->getSwallowedPills(), static_cast<int>(i) + 1);
    }
    // Six pick-ups for five pills: the first was lifted twice, once over the closed mouth and once
    // for good, and the other four once each.
    EXPECT_EQ(plays("PickupPill"), 6);
    EXPECT_FALSE(game->isMouthTimerRunning());
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(finishedToCompletion());
}

TEST_F(P005Test, OneFingerInOverlappingTouchAreasTakesOnePill) {
    P005* game = start<P005>(5, 0);
    ASSERT_TRUE(game);
    h().wait(1.3);
    std::vector<LayerExpand*> pills = plateTools();
    ASSERT_EQ(pills.size(), 5u);
    std::vector<eng::Point> before;
    for (LayerExpand* pill : pills) before.push_back(pill->getPosition());
    // Between the first two pills: inside both enlarged touch areas.
    ASSERT_TRUE(h().fingerDown((centre(pills[0]) + centre(pills[1])) / 2));
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(-150, 0), 0.2));
    int moved = 0;
    // Each comparison adds 0 or 1, so the sum is the number of pills that followed the finger; 2
    // would mean that both areas had taken the same touch.
    for (size_t i = 0; i < pills.size(); ++i) moved += pills[i]->getPosition() != before[i];
    EXPECT_EQ(moved, 1);
    ASSERT_TRUE(h().fingerUp());
}

// ===== P006 =============================================================================================

TEST_F(SurgeryTest, P006SucksEveryFleaAndTheCleanerHumsOnlyWhileHeld) {
    P006* game = start<P006>(6, 0);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/6_n.mp3"), 1);
    std::vector<SpriteDisease*> fleas;
    for (int i = 0; i < layout()->getSubNodeCount(); ++i)
        if (layout()->getSubKeyByIndex(i).find("disease") != std::string::npos)
            fleas.push_back(dynamic_cast<SpriteFlea*>(layout()->getSubNodeByIndex(i)));
    // The list holds whatever has disease in its key, with null for a node that is not a
    // SpriteFlea; the loop below fails on such a null before it is used.
    ASSERT_GE(fleas.size(), 3u);
    for (SpriteDisease* flea : fleas) ASSERT_TRUE(flea);
    h().wait(1.3);
    LayerExpand* cleaner = game->getHandLayer()->getToolLayer();
    ASSERT_TRUE(cleaner);
    // Asked anew for each drag, as the nozzle moves with the cleaner.
    auto nozzle = [cleaner] { return cleaner->convertToWorldSpace(eng::Point(18.5f, 16.5f)); };
    // A flea caught on the way to another one is already done at its own turn and needs no drag,
    // but the cleaner is still lifted and put down once for it.
    for (SpriteDisease* flea : fleas) {
        ASSERT_TRUE(h().fingerDown(centre(cleaner)));
        // 0xFFFFFFFF is what the game gives while no hum is running: it has to be gone as soon as
        // the cleaner is held and back at the release.
        EXPECT_NE(game->getCleanerEffect(), 0xFFFFFFFFu);
        // The flea jitters: follow it until it is hit.
        for (int tries = 0; tries < 20 && flea->getDiseaseStatus() != DISEASE_STATUS_DONE; ++tries)
            ASSERT_TRUE(moveSoThat(nozzle(), centre(flea), 0.1));
        // The chase stops after 20 drags of 0.1 seconds, so a flea that cannot be hit fails here
        // and does not loop for ever.
        EXPECT_EQ(flea->getDiseaseStatus(), DISEASE_STATUS_DONE);
        ASSERT_TRUE(h().fingerUp());
        EXPECT_EQ(game->getCleanerEffect(), 0xFFFFFFFFu);
    }
    EXPECT_EQ(plays("Flea"), static_cast<int>(fleas.size()));
    // One hum for each lift, and the loop above lifts the cleaner once per flea.
    EXPECT_EQ(plays("cleaner"), static_cast<int>(fleas.size()));
    EXPECT_TRUE(game->getFinishStarted());
    h().wait(0.3);
    EXPECT_FALSE(cleaner->isVisible());
    for (SpriteDisease* flea : fleas) EXPECT_FALSE(flea->isVisible());
    EXPECT_TRUE(finishedToCompletion());
}

// ===== Bad input ========================================================================================

TEST_F(SurgeryTest, ALayoutLackingItsKeysGivesLogLinesAndNoCrash) {
    prepare(2, 0);
    // The frame's fixture has spots but none of the keys, rectangles or props these games name.
    h().mark();
    P002* plasters = P002::create();
    ASSERT_TRUE(plasters);
    ASSERT_TRUE(plasters->initWithFileName("test/minigame/nospots.plist", true, false));
    // Success without any spots: a layout that lacks its keys must not make the tool layer fail.
    EXPECT_TRUE(plasters->creatToolLayer());
    P003* splinters = P003::create();
    ASSERT_TRUE(splinters);
    ASSERT_TRUE(splinters->initWithFileName("test/minigame/minigame.plist", true, false));
    splinters->initToolEvent();
    // With no pliers in the layout the pointer stays null, which is the state that the two direct
    // calls below have to bear.
    EXPECT_FALSE(splinters->getPliers());
    room->addChild(splinters, 1, DiseaseBase::kTag);
    // Called by hand with null for both arguments, while there are no pliers either: both handlers
    // have to return without reading any of them.
    splinters->onToolMoving(nullptr, nullptr);
    splinters->onToolTouchEnd(nullptr, nullptr);
    bool logged = false;
    for (const auto& e : h().log().entries()) logged = logged || e.text.find("Rect_001") != std::string::npos;
    EXPECT_TRUE(logged);
    // Runs frames with the incomplete game in the room, so that a crash in its updates would also
    // show.
    h().wait(0.5);
}

}  // namespace
}  // namespace hospital::test
