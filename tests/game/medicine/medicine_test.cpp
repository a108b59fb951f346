// The medicine room's games P018, P019 and P021, each made by the catalogue and played to its finish in
// a fixture room on the virtual clock, with the tables of their rules.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "src/app/Middle.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/MiniGameCatalogue.h"
#include "src/game/minigames/P018.h"
#include "src/game/minigames/P019.h"
#include "src/game/minigames/P020.h"
#include "src/game/minigames/P021.h"
#include "engine/render/Image.h"
#include "src/toolkit/base/ZQTouchEvent.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/minigames/CatalogueGameFixture.h"

namespace hospital::test {
namespace {

// Shared helpers for finding parts of the running game's layout and turning bones with a finger.
// They read layout(), so a game must have been started first.
class MedicineTest : public CatalogueGameTest {
protected:
    // Chosen in the constructor, which gtest runs before SetUp, so the room type is known before
    // any setup code.
    MedicineTest() { roomType = CLICK_MEDICINE_ROOM; }

    // Null both for an unknown key and for a node of another class, so a test that asks for a bone
    // or a piece also checks its type.
    template <class T = SpriteDisease>
    T* child(const std::string& key) const { return dynamic_cast<T*>(layout()->getSubNodeByKey(key)); }
    // getPosition() is in the parent's space, so the parent converts it. The result is the node's
    // pivot on the screen, which need not be the middle of its picture.
    static eng::Point worldPosition(eng::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // A finger down on the bone's point (fx, fy) of its size, turned round its pivot, up.
    void turn(eng::Node* bone, float fx, float fy, float degrees, double seconds) {
        // The grip is a fraction of the bone's own size converted by the bone itself, so the
        // finger lands on the same spot of the picture however far the bone is already turned.
        const eng::Size s = bone->getContentSize();
        h().turn(worldPosition(bone), bone->convertToWorldSpace(eng::Point(s.width * fx, s.height * fy)), degrees, seconds);
    }
    // In layout order, leaving out every node that is not a bone.
    std::vector<SpriteBone*> bones() const {
        std::vector<SpriteBone*> out;
        for (int i = 0; i < layout()->getSubNodeCount(); ++i)
            if (auto* bone = dynamic_cast<SpriteBone*>(layout()->getSubNodeByIndex(i))) out.push_back(bone);
        return out;
    }
};

// ===== P018 =============================================================================================

TEST_F(MedicineTest, P018StartRotationsAreTwentyToThirtyNineEitherWayAndNeverSet) {
    prepare(18, 0);
    std::set<int> seen;
    // There are 40 possible values, 20 to 39 with either sign. If they are equally likely, 1000
    // draws miss a given one with a chance of (39/40)^1000, about 1 in 10^11, so the count below
    // does not depend on luck.
    for (int i = 0; i < 1000; ++i) {
        const float start = P018::drawStartRotation();
        ASSERT_GE(std::fabs(start), 20.f) << start;
        ASSERT_LE(std::fabs(start), 39.f) << start;
        seen.insert(static_cast<int>(start));
        // A bone at its place and scale, only turned: not set.
        SpriteBone* bone = SpriteBone::create();
        bone->setCorrectScale(1);
        bone->setCurrentDegree(start);
        bone->setDiseaseStatus(DISEASE_STATUS_DIRTY);
        bone->checkBoneToCurrent(bone, nullptr);
        ASSERT_EQ(bone->getDiseaseStatus(), DISEASE_STATUS_DIRTY) << start;
    }
    // Both signs, and every value of each.
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_EQ(*seen.begin(), -39);
    EXPECT_EQ(*seen.rbegin(), 39);
    drain();
}

TEST_F(MedicineTest, P018ABoneAt357IsNotSetAt361ItIsAndSnapsToZero) {
    P018* game = start<P018>(18, 0);
    ASSERT_TRUE(game);
    // The second argument of start() picks the spoken line: 0 gives 18_n_b here, 1 gives 18_n_g in
    // the next test.
    EXPECT_EQ(plays("sound/dub/18_n_b.mp3"), 1);
    std::vector<SpriteBone*> all = bones();
    ASSERT_EQ(all.size(), 6u);
    for (SpriteBone* bone : all) {
        EXPECT_EQ(bone->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
        EXPECT_FLOAT_EQ(bone->getRotation(), bone->getCurrentRotate());
        EXPECT_GE(std::fabs(bone->getRotation()), 20.f);
        EXPECT_FLOAT_EQ(bone->getCorrectRotate(), 0);
    }
    SpriteBone* bone = child<SpriteBone>("disease_001");
    ASSERT_TRUE(bone);
    // Replaces the random start by 30. Both values are set because the degree is what the rule
    // counts and the rotation is what is shown; they have to agree before the finger takes over.
    bone->setCurrentDegree(30);
    bone->setRotation(30);
    turn(bone, 0.85f, 0.5f, 327, 2.0);
    // 30 + 327 = 357, three degrees short of the full circle and still not set. The next 4 degrees
    // bring it to 361, past 360, and the bone snaps upright.
    EXPECT_NEAR(bone->getCurrentRotate(), 357, 0.05);
    EXPECT_EQ(bone->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    EXPECT_EQ(plays("Bone"), 0);
    turn(bone, 0.85f, 0.5f, 4, 0.1);
    EXPECT_EQ(bone->getDiseaseStatus(), DISEASE_STATUS_DONE);
    EXPECT_FLOAT_EQ(bone->getRotation(), 0);
    EXPECT_EQ(plays("Bone"), 1);
    // Set: it no longer turns.
    turn(bone, 0.85f, 0.5f, 90, 0.5);
    EXPECT_FLOAT_EQ(bone->getRotation(), 0);
    // One bone of six is set, so the game has to go on.
    EXPECT_FALSE(game->getFinishStarted());
}

TEST_F(MedicineTest, P018EveryBoneTurnedAFullCircleAloneFinishes) {
    P018* game = start<P018>(18, 1);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/18_n_g.mp3"), 1);
    std::vector<SpriteBone*> all = bones();
    ASSERT_EQ(all.size(), 6u);
    for (SpriteBone* bone : all) {
        // Taken anew for each bone, since those already done have snapped to 0 and the others
        // still have their random start.
        std::vector<float> before;
        for (SpriteBone* other : all) before.push_back(other->getRotation());
        // 370 degrees pass the upright position from any start: a bone at 20 reaches it after 340,
        // one at 39 after 321, one at -39 already after 39. Once set it ignores the rest of the
        // turn.
        turn(bone, 0.85f, 0.5f, 370, 4.0);
        EXPECT_EQ(bone->getDiseaseStatus(), DISEASE_STATUS_DONE);
        EXPECT_TRUE(bone->getPosition().fuzzyEquals(bone->getCorrectPosition()));
        // The finger turned no other bone: their boxes lie apart.
        for (size_t k = 0; k < all.size(); ++k) {
            if (all[k] == bone) continue;
            EXPECT_FLOAT_EQ(all[k]->getRotation(), before[k]);
        }
    }
    // One sound for each bone; the surplus of the turn after the snap plays no second one.
    EXPECT_EQ(plays("Bone"), 6);
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(finishedToCompletion());
}

// ===== P019 =============================================================================================

TEST_F(MedicineTest, P019PiecesStayInsideTheirBoxPastEveryCorner) {
    // The piece's position is held to x 100 to 930 and y 128 to 647. A push of 2000 goes beyond
    // that on both axes from anywhere inside, so each drag must end exactly in a corner.
    P019* game = start<P019>(19, 0);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/dub/19_n.mp3"), 1);
    SpirteBrain* piece = child<SpirteBrain>("error_001");
    ASSERT_TRUE(piece);
    const eng::Point home = piece->getPosition();
    struct Corner {
        eng::Point push;
        eng::Point end;
    };
    const Corner corners[] = {{{2000, 2000}, {930, 647}}, {{2000, -2000}, {930, 128}},
                              {{-2000, -2000}, {100, 128}}, {{-2000, 2000}, {100, 647}}};
    for (const Corner& c : corners) {
        // The sum serves only as a label; it differs for the four corners: 1577, 1058, 228 and
        // 747.
        SCOPED_TRACE(c.end.x + c.end.y);
        ASSERT_TRUE(h().fingerDown(centre(piece)));
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + c.push, 0.5));
        // Checked with the finger still down, so the limit holds during the drag and not just
        // after the release.
        EXPECT_TRUE(at(piece->getPosition(), c.end));
        ASSERT_TRUE(h().fingerUp());
        // The flight home takes between 0.2 and 0.42 s, as the next test shows. Waiting it out
        // lets every corner start from the same place.
        h().wait(0.45);
        EXPECT_TRUE(at(piece->getPosition(), home));
        EXPECT_EQ(piece->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    }
}

TEST_F(MedicineTest, P019APieceOnAnotherPlaceGoesBackAndEveryPieceInPlaceFinishes) {
    P019* game = start<P019>(19, 0);
    ASSERT_TRUE(game);
    SpirteBrain* piece = child<SpirteBrain>("error_001");
    ASSERT_TRUE(piece);
    const eng::Point home = piece->getPosition();
    const int z = piece->getZOrder();
    ASSERT_TRUE(h().fingerDown(centre(piece)));
    EXPECT_EQ(piece->getZOrder(), P019::kTouchZ);
    // Moves the finger by the distance between the two positions and not onto the target itself,
    // because the finger holds the middle of the picture, which may differ from the node's
    // position.
    ASSERT_TRUE(h().fingerMove(h().fingerPosition() + (worldPosition(child("disease_002")) - worldPosition(piece)), 0.5));
    EXPECT_EQ(piece->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    ASSERT_TRUE(h().fingerUp());
    // Half way through the flight home: the piece is not back yet and still lies on top. Its old z
    // order returns only with the arrival.
    h().wait(0.2);
    EXPECT_FALSE(at(piece->getPosition(), home));
    EXPECT_EQ(piece->getZOrder(), P019::kTouchZ);
    h().wait(0.22);
    EXPECT_TRUE(at(piece->getPosition(), home));
    EXPECT_EQ(piece->getZOrder(), z);

    for (int n = 1; n <= 6; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "error_%03d", n);
        SCOPED_TRACE(key);
        SpirteBrain* p = child<SpirteBrain>(key);
        ASSERT_TRUE(p);
        SpriteDisease* place = child(P019::partnerKey(key, "disease"));
        ASSERT_TRUE(place);
        ASSERT_TRUE(h().fingerDown(centre(p)));
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + (worldPosition(place) - worldPosition(p)), 0.5));
        // The piece counts as soon as it is dragged onto its place, before the finger lifts, and
        // the place is marked with it.
        EXPECT_EQ(p->getDiseaseStatus(), DISEASE_STATUS_DONE);
        EXPECT_EQ(place->getDiseaseStatus(), DISEASE_STATUS_DONE);
        ASSERT_TRUE(h().fingerUp());
        h().wait(0.35);
        EXPECT_TRUE(at(p->getPosition(), place->getPosition()));
        // The count is cumulative from the start of the game, so 1 after the first piece also
        // shows that the drop on the wrong place was silent.
        EXPECT_EQ(plays("brain_puzzle"), n);
    }
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(finishedToCompletion());
}

// ===== P020 =============================================================================================

// A 100 x 40 fixture mask with two corridors, mask y 28 … 36 (a wall of 20 units across) and y 8 … 16
// (a wall of 21 units), over a node of its size: the step rule of the pills on it.
class P020StepTest : public ::testing::Test {
protected:
    void SetUp() override {
        // All zero, so every pixel starts transparent. The mask is read by alpha below, which
        // makes this the wall, and only the opaque pixels set in the loop become path.
        std::vector<uint8_t> rgba(100 * 40 * 4, 0);
        eng::Image* image = eng::Image::createWithRawData(rgba.data(), 100, 40);
        const eng::Color4B path(200, 40, 60, 255);
        // By the row rule, rows 4 to 11 cover mask y 28 to 36 and rows 24 to 31 cover 8 to 16.
        // Leaving out x 30 to 49 makes the wall of 20 pixels, leaving out 30 to 50 the one of 21.
        for (int x = 0; x < 100; ++x) {
            // Pixel rows count from the top: row r holds mask y in (40 − r − 1, 40 − r].
            for (int row = 4; row <= 11; ++row)
                if (x < 30 || x >= 50) image->setPixel(x, row, path);
            for (int row = 24; row <= 31; ++row)
                if (x < 30 || x >= 51) image->setPixel(x, row, path);
        }
        root = eng::Node::create();
        maskNode = eng::Node::create();
        maskNode->setContentSize(eng::Size(100, 40));
        maskNode->setPosition(eng::Point(50, 60));
        root->addChild(maskNode);
        parent = eng::Node::create();
        // A different offset from the mask node's, so mask space and the pill's parent space never
        // coincide and a forgotten conversion shows up as a wrong position.
        parent->setPosition(eng::Point(-20, 7));
        root->addChild(parent);
        pill = eng::Node::create();
        parent->addChild(pill);
        mask.setImage(image, maskNode, MaskPath::Test::Alpha);
    }
    eng::Point inParent(eng::Point m) const { return parent->convertToNodeSpace(maskNode->convertToWorldSpace(m)); }
    eng::Point pillInMask() const { return mask.toMask(parent, pill->getPosition()); }
    // Puts the pill at one mask point and asks for a step to another, with the event carrying the
    // target in the pill's parent space. True only permits the step: the pill is still where it
    // was, and moving it is left to the caller. False may have moved it, by the snap.
    bool step(eng::Point from, eng::Point to) {
        pill->setPosition(inParent(from));
        ZQTouchEvent event;
        const eng::Point p = inParent(to);
        event.x = p.x;
        event.y = p.y;
        return P020::pathStep(mask, pill, event);
    }

    // Keeps the whole tree alive. The raw pointers below stay valid only because their nodes hang
    // under this root.
    eng::RefPtr<eng::Node> root;
    eng::Node* maskNode = nullptr;
    eng::Node* parent = nullptr;
    eng::Node* pill = nullptr;
    MaskPath mask;
};

TEST_F(P020StepTest, AtMostTwentyUnitsOfWallAndAFiveUnitSnap) {
    struct Case {
        const char* what;
        eng::Point from, to;
        bool allowed;
        eng::Point ends;  // where the pill is afterwards (mask space)
    };
    // The long steps run from x 10.5 to 70.5, so samples one unit apart fall in the middle of
    // pixels: 30.5 to 49.5 gives 20 on the upper wall, 30.5 to 50.5 gives 21 on the lower. For the
    // snap, y 39 is 3 above the corridor's edge at 36 and is pulled down to it, while 42 is 6
    // above and out of reach.
    const Case cases[] = {
        {"along the path", {10.5f, 32}, {25.5f, 32}, true, {10.5f, 32}},
        {"20 samples off the path", {10.5f, 32}, {70.5f, 32}, true, {10.5f, 32}},
        {"21 samples off the path", {10.5f, 12}, {70.5f, 12}, false, {10.5f, 12}},
        {"3 units beside the path: snapped", {10.5f, 32}, {15.5f, 39}, false, {15.5f, 36}},
        {"6 units beside the path: stays", {10.5f, 32}, {15.5f, 42}, false, {10.5f, 32}},
        {"standing still", {10.5f, 32}, {10.5f, 32}, true, {10.5f, 32}},
        {"just outside the node: snapped inside", {10.5f, 32}, {-3, 32}, false, {1, 32}},
        {"far outside the node: stays", {10.5f, 32}, {-10, 32}, false, {10.5f, 32}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(step(c.from, c.to), c.allowed) << c.what;
        // The position has passed through two node transforms and back in floats, so a small
        // tolerance is needed.
        EXPECT_TRUE(pillInMask().fuzzyEquals(c.ends, 1e-3f))
            << c.what << ": at " << pillInMask().x << ", " << pillInMask().y;
    }
}

TEST_F(MedicineTest, P020HintsOverAnotherActiveTargetAtMostOnceInFiveSeconds) {
    P020* game = start<P020>(20, 0);
    ASSERT_TRUE(game);
    EXPECT_EQ(plays("sound/disease/heartbeat.mp3 loop=1"), 1);
    EXPECT_EQ(plays("sound/dub/20_n.mp3"), 1);
    SpriteDisease* left = child("pill_left");
    ASSERT_TRUE(left);
    // Held over the middle target, which still hurts.
    left->setPosition(child("disease_middle")->getPosition());
    auto hints = [this] { return plays("sound/dub/20_n_e.mp3"); };
    // Each wait counts from the step before, so the calls come at 0, 4.0 and 5.1 s. The second
    // hint is due at 5.1 only if the silent call at 4.0 did not restart the five seconds.
    const struct {
        double wait;
        int hints;
    } steps[] = {{0, 1}, {4.0, 1}, {1.1, 2}};
    for (const auto& s : steps) {
        if (s.wait > 0) h().wait(s.wait);
        // The handler is called directly with no touch, so the pill can be judged at a spot
        // without being dragged along the vessels.
        game->onSpriteMoving(left, nullptr);
        EXPECT_EQ(hints(), s.hints) << "after " << s.wait;
    }
    // Delivered: the middle pill comes; over the healed left target it says nothing.
    left->setPosition(child("disease_left")->getPosition());
    game->onSpriteMoving(left, nullptr);
    EXPECT_EQ(game->getPillsDelivered(), 1);
    // Longer than the five seconds, so the silence that follows comes from the healed target and
    // not from the interval since the last hint.
    h().wait(6.0);
    SpriteDisease* middle = child("pill_middle");
    middle->setPosition(child("disease_left")->getPosition());
    game->onSpriteMoving(middle, nullptr);
    EXPECT_EQ(hints(), 2);
    EXPECT_EQ(middle->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
}

TEST_F(MedicineTest, P020EachPillFollowsTheVesselsAndTheNextComesOnlyAfterIt) {
    P020* game = start<P020>(20, 1);
    ASSERT_TRUE(game);
    // The order of delivery. Each row names the pill that must still be hidden while the current
    // one is on its way.
    const struct {
        const char* pill;
        const char* target;
        const char* next;  // "" for none
    } rounds[] = {{"pill_left", "disease_left", "pill_middle"},
                  {"pill_middle", "disease_middle", "pill_right"},
                  {"pill_right", "disease_right", ""}};
    // Where the trunk divides. The route is dragged in two straight legs through this point,
    // because a straight line to a side target would leave the vessel.
    const eng::Point fork = layout()->convertToWorldSpace(eng::Point(512, 471.6f));
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.pill);
        SpriteDisease* pill = child(r.pill);
        SpriteDisease* target = child(r.target);
        // Tests the first character, so the empty string of the last round gives null and not a
        // search for a child without a name.
        SpriteDisease* next = *r.next ? child(r.next) : nullptr;
        ASSERT_TRUE(pill && target && (next || !*r.next));
        EXPECT_TRUE(pill->isVisible());
        if (next) {
            EXPECT_FALSE(next->isVisible());
        }
        // Sideways out of the trunk: the pill stays in the vessel.
        const eng::Point start = worldPosition(pill);
        ASSERT_TRUE(h().fingerDown(centre(pill)));
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + eng::Point(250, 0), 0.5));
        // The finger goes 250 to the side, but the wall holds the pill back to less than 26.
        EXPECT_LT(worldPosition(pill).x - start.x, 26);
        EXPECT_TRUE(game->getMask().isOnPathWorld(worldPosition(pill)));
        ASSERT_TRUE(h().fingerUp());
        // Down the trunk to the fork, then down the branch.
        ASSERT_TRUE(h().fingerDown(centre(pill)));
        // Both legs are measured from where the pill really is, after it has been gripped afresh.
        // The finger of the sideways drag had run far ahead of it, and an offset from that finger
        // would miss the fork.
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + (fork - worldPosition(pill)), 0.5));
        ASSERT_TRUE(h().fingerMove(h().fingerPosition() + (worldPosition(target) - worldPosition(pill)), 0.5));
        EXPECT_EQ(pill->getDiseaseStatus(), DISEASE_STATUS_DONE);
        // Delivered while the finger is still down: the pill is hidden at once, before the
        // release.
        EXPECT_FALSE(pill->isVisible());
        ASSERT_TRUE(h().fingerUp());
        if (next) {
            // The next pill does not appear in the same moment; it is allowed up to 0.6 s.
            EXPECT_FALSE(next->isVisible());
            h().wait(0.6);
            EXPECT_TRUE(next->isVisible());
        }
        EXPECT_EQ(target->getDiseaseStatus(), DISEASE_STATUS_DONE);
    }
    EXPECT_EQ(plays("heal_up"), 3);
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(finishedToCompletion());
}

// ===== P021 =============================================================================================

TEST(P021Table, StartRotationAndPivotByTheFirstWordOfTheKey) {
    // One key with the offset added to the draw r and the pivot the bone is turned round, as
    // fractions of its size.
    struct Row {
        const char* key;
        float offset;
        eng::Point anchor;
    };
    const Row rows[] = {
        {"disease_up1_Left", 27.5f, {0.15f, 1}},   {"disease_down1_Left", 18.5f, {0.5f, 0}},
        {"disease_up2", 17.5f, {0.8f, 1}},         {"disease_down2", -20.5f, {0.5f, 0}},
        {"disease_up3_Left", -21.5f, {0.15f, 1}},  {"disease_down3_Left", -43, {0.09f, 0.01f}},
        {"disease_up4", -25, {0.9f, 1}},           {"disease_down4", 27, {0.05f, 0.01f}},
        // The table's order decides, not the key's.
        {"disease_down2_up1", 27.5f, {0.15f, 1}},
    };
    for (const Row& row : rows) {
        // Two draws show that r is added unchanged: disease_up1_Left starts at 27.5 for 0 and at
        // 46.5 for 19, disease_down3_Left at -43 and -24.
        for (int r : {0, 19}) {
            const P021::BoneStart start = P021::boneStart(row.key, r);
            EXPECT_FLOAT_EQ(start.rotation, static_cast<float>(r) + row.offset) << row.key << " r " << r;
            EXPECT_TRUE(start.movesAnchor) << row.key;
            EXPECT_TRUE(start.anchor.fuzzyEquals(row.anchor)) << row.key;
        }
    }
    // A key with none of the table's words starts upright even for r 19, so the draw is dropped,
    // and the pivot is left alone.
    for (int r : {0, 19}) {
        const P021::BoneStart plain = P021::boneStart("disease", r);
        EXPECT_FLOAT_EQ(plain.rotation, 0);
        EXPECT_FALSE(plain.movesAnchor);
    }
    // Only up and down change places; the number and the _Left ending stay.
    EXPECT_EQ(P021::partnerKey("disease_up1_Left"), "disease_down1_Left");
    EXPECT_EQ(P021::partnerKey("disease_down4"), "disease_up4");
}

TEST_F(MedicineTest, P021PairsShowTheirGoodPictureAndBothVariantsAreWon) {
    std::set<int> won;
    // The variant is drawn by the game, so rooms are opened until both have been played. With even
    // odds, twelve equal draws in a row have a chance of 2 / 2^12, or 1 in 2048.
    for (int attempt = 0; attempt < 12 && won.size() < 2; ++attempt) {
        if (attempt > 0) {
            // A fresh room for the next draw.
            scene()->removeAllChildren();
            h().step();
        }
        P021* game = start<P021>(21, attempt % 5);
        ASSERT_TRUE(game);
        const int variant = game->getVariant();
        // A variant already won is not played again; the next attempt clears this room first.
        if (won.count(variant)) continue;
        SCOPED_TRACE(variant == P021::kHand ? "hand" : "foot");
        // The hand speaks disease 18's line, the foot its own.
        EXPECT_EQ(g_clickSprite->getDiseaseIndex(), variant == P021::kHand ? 18 : 21);
        std::vector<SpriteBone*> all = bones();
        ASSERT_EQ(all.size(), 4u);
        // The variants use different keys for their two pairs: 1_Left and 2 for the hand, 3_Left
        // and 4 for the foot.
        const std::string left = variant == P021::kHand ? "1_Left" : "3_Left";
        const std::string right = variant == P021::kHand ? "2" : "4";
        for (const std::string& pair : {left, right}) {
            SpriteBone* up = child<SpriteBone>("disease_up" + pair);
            SpriteBone* down = child<SpriteBone>("disease_down" + pair);
            ASSERT_TRUE(up && down) << pair;
            eng::Node* good = layout()->getSubNodeByKey(pair == left ? "goodLeft" : "goodRight");
            eng::Node* other = layout()->getSubNodeByKey(pair == left ? "goodRight" : "goodLeft");
            ASSERT_TRUE(good && other);
            // Remembered and not assumed hidden: in the second round the left picture is already
            // showing and has to stay.
            const bool otherShown = other->isVisible();
            // The upper bones turn round a pivot at their top edge, the lower ones round one at or
            // near the bottom, so each is gripped near its far end. The 370 degrees pass upright
            // from every start in the table: from -43 after 43, from 46.5 after 313.5.
            turn(up, 0.5f, 0.15f, 370, 4.0);
            EXPECT_EQ(up->getDiseaseStatus(), DISEASE_STATUS_DONE);
            EXPECT_TRUE(up->isVisible());
            EXPECT_TRUE(down->isVisible());
            // One bone alone changes no pictures. The swap waits for the second of the pair, which
            // hides both bones and shows the good picture.
            EXPECT_FALSE(good->isVisible());
            turn(down, 0.5f, 0.85f, 370, 4.0);
            EXPECT_EQ(down->getDiseaseStatus(), DISEASE_STATUS_DONE);
            EXPECT_FALSE(up->isVisible());
            EXPECT_FALSE(down->isVisible());
            EXPECT_TRUE(good->isVisible());
            EXPECT_EQ(other->isVisible(), otherShown);
        }
        EXPECT_TRUE(game->getFinishStarted());
        EXPECT_TRUE(finishedToCompletion());
        won.insert(variant);
    }
    EXPECT_EQ(won.size(), 2u);
}

TEST_F(MedicineTest, P021AMissingGoodPictureIsLoggedAndThePairStillCounts) {
    P021* game = start<P021>(21, 0);
    ASSERT_TRUE(game);
    const bool hand = game->getVariant() == P021::kHand;
    // Takes the left pair's picture out of the running layout, after the game has started, so the
    // gap is met only when that pair is completed.
    layout()->setSubNode(layout()->getSubNodeIndexByKey("goodLeft"), nullptr);
    for (const std::string& pair : {std::string(hand ? "1_Left" : "3_Left"), std::string(hand ? "2" : "4")}) {
        for (const std::string& key : {"disease_up" + pair, "disease_down" + pair}) {
            SpriteBone* bone = child<SpriteBone>(key);
            ASSERT_TRUE(bone) << key;
            // Sets the bones upright without a finger; the check then treats them as turned home.
            bone->setCurrentDegree(0);
            bone->checkBoneToCurrent(bone, nullptr);
            EXPECT_EQ(bone->getDiseaseStatus(), DISEASE_STATUS_DONE) << key;
            // Looks only at the lower bone, which comes second. The upper one may still be
            // showing, since its partner is not set yet. For the left pair this means that the
            // bones are hidden even with no picture to replace them.
            EXPECT_FALSE(bone->isVisible() && key.find("down") != std::string::npos) << key;
        }
    }
    EXPECT_TRUE(h().log().contains("log", "moveBoneToCurrentRotate no picture: goodLeft"));
    EXPECT_TRUE(layout()->getSubNodeByKey("goodRight")->isVisible());
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(finishedToCompletion());
}

}  // namespace
}  // namespace hospital::test
