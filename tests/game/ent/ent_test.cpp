// The ear, nose and throat games played in the treatment room on the virtual clock: the rules a child
// meets (what a tool may do while it works, which cotton fits which nostril, where the path pieces may
// go) and a win for every patient model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "src/game/disease/SpriteDisease.h"
#include "src/game/minigames/P013.h"
#include "src/game/minigames/P014.h"
#include "src/game/minigames/P016.h"
#include "src/game/minigames/P017.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {
namespace {

class EntTest : public TreatmentTest {
protected:
    // The room of the disease with the game begun and the hand's tool on offer.
    template <class T>
    T* play(int disease, int model = 0) {
        Heal* heal = enterRoom(2, disease, model);
        if (!heal || !openCurtain(heal)) return nullptr;
        m_heal = heal;
        h().wait(1.4);
        T* game = dynamic_cast<T*>(heal->getMiniGame());
        m_game = game;
        return game;
    }
    ZQLayerPList* layout() const { return m_game->getLayerPList(); }
    SpriteDisease* spot(const char* key) const {
        return dynamic_cast<SpriteDisease*>(layout()->getSubNodeByKey(key));
    }
    eng::Node* offeredTool() const {
        return m_game->getHandLayer() ? m_game->getHandLayer()->getToolLayer() : nullptr;
    }
    eng::Point centreOf(eng::Node* node) { return h().centreOf(node); }
    // Holding the finger, moves it so that the point under it moves to `to`.
    bool moveTo(eng::Point to, double seconds = 0.5) { return h().fingerMove(to, seconds); }
    bool reachedCompletion() {
        return h().waitUntil([&] { return h().sceneName() == "Complete"; }, 6.0);
    }

    Heal* m_heal = nullptr;
    DiseaseBase* m_game = nullptr;
};

// ===== P013 ===========================================================================================

TEST_F(EntTest, P013DripsWithTheDropperHeldThenFreesItAndNeverTreatsACleanEye) {
    auto* game = play<P013>(13);
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->getPointCollisionFlag());
    eng::Node* dropper = offeredTool();
    ASSERT_TRUE(dropper);
    SpriteDisease* right = spot("disease_002");
    SpriteDisease* left = spot("disease_001");
    ASSERT_TRUE(right && left);

    ASSERT_TRUE(h().fingerDown(centreOf(dropper)));
    h().wait(0.5);
    EXPECT_FLOAT_EQ(dropper->getRotation(), P013::kTurnedRotation);
    // Over the right eye: it takes over, the dropper goes still and glides above the eye; the redness
    // fades two steps a tick, 118 ticks (4.72 s) from the touch.
    int ticks = 0;
    int last = right->getOpacity();
    auto frame = [&] {
        h().step();
        if (right->getOpacity() != last) ++ticks;
        last = right->getOpacity();
    };
    const eng::Point from = h().fingerPosition();
    const eng::Point to = centreOf(right);
    for (int i = 1; i <= 30 && !game->isDripping(); ++i) {
        ASSERT_TRUE(h().fingerMove(from + (to - from) * (static_cast<float>(i) / 30.f), 0));
    }
    EXPECT_EQ(right->getOpacity(), 255);
    ASSERT_TRUE(game->isDripping());
    const double touched = h().now();
    EXPECT_EQ(game->getCurrentSpot(), right);
    auto* tool = dynamic_cast<ZQLayer*>(dropper);
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->moveAble);
    while (h().now() - touched < 0.6) frame();
    const eng::Point above = dropper->getPosition();
    const eng::Point eye = game->convertToNodeSpace(right->getParent()->convertToWorldSpace(right->getPosition()));
    EXPECT_TRUE(at(above, eye + eng::Point(0, right->getContentSize().height / 2 + P013::kAboveEye)));
    eng::ParticleSystem* tears = game->getTears();
    ASSERT_TRUE(tears);
    EXPECT_EQ(tears->getParent(), dropper);
    EXPECT_TRUE(tears->isActive());
    // A finger moving meanwhile drags nothing.
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(h().fingerMove(to + eng::Point(10.f * static_cast<float>(i), -5.f * static_cast<float>(i)), 0));
        if (right->getOpacity() != last) ++ticks;
        last = right->getOpacity();
    }
    EXPECT_TRUE(at(dropper->getPosition(), above));
    while (right->getDiseaseStatus() != DISEASE_STATUS_DONE && h().now() - touched < 6) frame();
    EXPECT_EQ(ticks, 118);
    EXPECT_NEAR(h().now() - touched, 4.72, 0.03);
    EXPECT_FALSE(right->isVisible());
    EXPECT_TRUE(tool->moveAble);
    EXPECT_FALSE(tears->isActive());
    EXPECT_FALSE(game->getFinishStarted());
    const int drops = plays("eye_drops");
    EXPECT_EQ(drops, 4);  // at 1.35, 2.45, 3.55 and 4.65 s
    ASSERT_TRUE(h().fingerUp());

    // Back over the clean eye: nothing; then the left eye, with the same tears.
    ASSERT_TRUE(h().fingerDown(centreOf(dropper)));
    // Its box is wide: to the right of the clean eye it clears the other one.
    ASSERT_TRUE(moveTo(centreOf(right) + eng::Point(60, 0), 0.3));
    h().wait(2);
    EXPECT_FALSE(game->isDripping());
    EXPECT_EQ(plays("eye_drops"), drops);
    ASSERT_TRUE(moveTo(centreOf(left)));
    EXPECT_TRUE(game->isDripping());
    EXPECT_EQ(game->getCurrentSpot(), left);
    EXPECT_EQ(game->getTears(), tears);
    ASSERT_TRUE(h().waitUntil([&] { return left->getDiseaseStatus() == DISEASE_STATUS_DONE; }, 5.0));
    EXPECT_TRUE(game->getFinishStarted());
    EXPECT_TRUE(game->getFadeToolFlag());
    ASSERT_TRUE(h().fingerUp());
    EXPECT_TRUE(reachedCompletion());
}

TEST_F(EntTest, P013IsWonWithEveryModel) {
    for (int model = 0; model < MODEL_COUNT; ++model) {
        SCOPED_TRACE(model);
        if (model > 0) {
            TearDown();
            SetUp();
        }
        auto* game = play<P013>(13, model);
        ASSERT_TRUE(game);
        EXPECT_GT(plays("13_n"), 0);
        for (const char* key : {"disease_002", "disease_001"}) {
            SpriteDisease* eye = spot(key);
            ASSERT_TRUE(eye);
            ASSERT_TRUE(h().fingerDown(centreOf(offeredTool() ? offeredTool() : game->getToolLayer())));
            ASSERT_TRUE(moveTo(centreOf(eye)));
            EXPECT_TRUE(h().waitUntil([&] { return eye->getDiseaseStatus() == DISEASE_STATUS_DONE; }, 5.0)) << key;
            ASSERT_TRUE(h().fingerUp());
        }
        EXPECT_TRUE(reachedCompletion());
    }
}

// ===== P014 ===========================================================================================

// The canal's corners in layout points (the same in all three looks), from the eardrum to the opening.
const eng::Point kCanal[] = {{844, 598}, {324, 598}, {324, 438}, {704, 438}, {704, 278}, {150, 278}};

TEST_F(EntTest, P014SteersTheWaxAlongTheCanalOnlyAndOutOfTheOpening) {
    auto* game = play<P014>(14);
    ASSERT_TRUE(game);
    ZQSprite* wax = layout()->getSubSpriteByKey("cerumen");
    ASSERT_TRUE(wax);
    auto world = [&](eng::Point p) { return layout()->convertToWorldSpace(p); };
    EXPECT_TRUE(game->getMask().isOnPath(game->getMask().toMask(layout(), wax->getPosition())));

    // Straight across the wall in one quick step: refused, the wax stays.
    ASSERT_TRUE(h().fingerDown(world(kCanal[0])));
    ASSERT_TRUE(h().fingerMove(world(kCanal[3]), 0));
    EXPECT_TRUE(at(wax->getPosition(), kCanal[0]));
    EXPECT_EQ(game->getStepRule().getLastDragTime(), ZQUtils::millisecond());
    ASSERT_TRUE(h().fingerUp());

    // Along the canal: it follows; a finger a few points beside the canal pulls it along the edge.
    ASSERT_TRUE(h().fingerDown(world(kCanal[0])));
    ASSERT_TRUE(h().fingerMove(world(kCanal[1]), 0.5));
    EXPECT_TRUE(at(wax->getPosition(), kCanal[1]));
    ASSERT_TRUE(h().fingerMove(world(kCanal[1] + eng::Point(0, 30)), 0.2));
    EXPECT_NEAR(wax->getPosition().y, 598 + 22, 1.5);  // on the mask's upper edge, not beyond
    ASSERT_TRUE(h().fingerUp());
    ASSERT_TRUE(h().fingerDown(h().centreOf(wax)));
    ASSERT_TRUE(h().fingerMove(world(kCanal[1]), 0.2));
    const double before = h().now();
    for (int i = 2; i < 6; ++i) ASSERT_TRUE(h().fingerMove(world(kCanal[i]), 0.5)) << i;
    EXPECT_GT(plays("trumpet_shell"), 0);
    EXPECT_FALSE(wax->moveAble);
    eng::ParticleSystem* music = game->getMusic();
    ASSERT_TRUE(music);
    EXPECT_EQ(music->getParent(), game);
    EXPECT_EQ(music->getZOrder(), P014::kMusicZ);
    EXPECT_TRUE(at(music->getPosition(), eng::Point(-15, 270)));
    ASSERT_TRUE(h().fingerUp());
    h().wait(0.4);
    EXPECT_FALSE(wax->isVisible());
    EXPECT_FALSE(game->getFinishStarted());
    ASSERT_TRUE(h().waitUntil([&] { return game->getFinishStarted(); }, 3.5));
    EXPECT_NEAR(h().now() - before, 2.0 + 3.0, 0.6);
    EXPECT_FALSE(music->isActive());
    EXPECT_TRUE(reachedCompletion());
}

// Every look, drawn in turn as the game's random draws come, pinned to the window's lower-right corner.
class P014LayoutTest : public EntTest, public ::testing::WithParamInterface<int> {
protected:
    void configureHarness(HarnessOptions& options) override {
        EntTest::configureHarness(options);
        options.width = GetParam();
    }
};

TEST_P(P014LayoutTest, EachLookLoadsRightAligned) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 30 && !(seen[0] && seen[1] && seen[2]); ++i) {
        P014* game = P014::create();
        ASSERT_TRUE(game->initP014());
        scene()->addChild(game);
        const int draw = game->getDraw();
        ASSERT_TRUE(draw >= 0 && draw < 3) << draw;
        seen[draw] = true;
        ZQLayerPList* pinned = game->getLayerPList();
        ASSERT_TRUE(pinned);
        EXPECT_TRUE(at(pinned->convertToWorldSpace(eng::Point(1024, 0)), eng::Point(win.width, 0))) << draw;
        ASSERT_TRUE(pinned->getSubNodeByKey("maze")) << draw;
        EXPECT_EQ(game->getMask().getNode(), pinned->getSubNodeByKey("maze"));
        EXPECT_TRUE(h().log().contains("log", "initP014: draw " + std::to_string(draw)));
        game->removeFromParent();
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

INSTANTIATE_TEST_SUITE_P(Widths, P014LayoutTest, ::testing::Values(1024, 1366));

// ===== P016 ===========================================================================================

// From a piece's place up the throat and out between the lips, in layout points.
const eng::Point kThroatBend(628.5f, 343), kThroatTop(538.5f, 443), kLips(258.5f, 443);

TEST_F(EntTest, P016PiecesComeOnlyFromTheTouchedBoneAndFadeAtTheLips) {
    auto* game = play<P016>(16);
    ASSERT_TRUE(game);
    EXPECT_GT(plays("cough"), 0);
    ZQSprite* bone = game->getBone();
    ASSERT_TRUE(bone);
    auto world = [&](eng::Point p) { return layout()->convertToWorldSpace(p); };
    SpriteDisease* pieces[P016::kPieces] = {};
    for (int i = 0; i < P016::kPieces; ++i) {
        pieces[i] = spot(("disease" + std::to_string(i + 1)).c_str());
        ASSERT_TRUE(pieces[i]) << i;
        EXPECT_FALSE(pieces[i]->isVisible());
        EXPECT_TRUE(game->getMask().isOnPath(game->getMask().toMask(layout(), pieces[i]->getPosition()))) << i;
    }
    // The bone covers the pieces: the first touch breaks it and drags none of them.
    const eng::Point head = pieces[0]->getPosition();
    ASSERT_TRUE(h().fingerDown(world(head)));
    EXPECT_GT(plays("fishbone"), 0);
    EXPECT_FALSE(bone->isVisible());
    for (SpriteDisease* piece : pieces) EXPECT_TRUE(piece->isVisible());
    ASSERT_TRUE(h().fingerMove(world(head + eng::Point(0, 15)), 0.2));
    EXPECT_TRUE(at(pieces[0]->getPosition(), head)) << "the touch that broke the bone drags none of its pieces";
    ASSERT_TRUE(h().fingerUp());

    for (int i = 0; i < P016::kPieces; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(h().fingerDown(world(pieces[i]->getPosition())));
        for (eng::Point p : {kThroatBend, kThroatTop, kLips}) ASSERT_TRUE(h().fingerMove(world(p), 0.4));
        EXPECT_EQ(pieces[i]->getDiseaseStatus(), DISEASE_STATUS_DONE);
        EXPECT_FALSE(pieces[i]->moveAble);
        ASSERT_TRUE(h().fingerUp());
        h().wait(0.6);
        EXPECT_EQ(pieces[i]->getOpacity(), 0);
        EXPECT_TRUE(pieces[i]->isVisible());
        EXPECT_EQ(game->getFinishStarted(), i == P016::kPieces - 1);
    }
    EXPECT_EQ(plays("pop"), P016::kPieces);
    EXPECT_TRUE(reachedCompletion());
}

// ===== P017 ===========================================================================================

// The nostrils, in layout points, for every model.
const eng::Point kLeftNostril(330, 508), kRightNostril(390, 508);

class P017Test : public EntTest {
protected:
    // Takes the cotton on offer and moves it so that its centre goes to `to` (layout points).
    bool offerCotton(eng::Point to) {
        eng::Node* cotton = offeredTool();
        if (!cotton || !h().fingerDown(centreOf(cotton))) return false;
        return h().fingerMove(layout()->convertToWorldSpace(to), 0.5);
    }
    // The next cotton in the hand, visible and arrived.
    bool nextCotton() {
        return h().waitUntil([&] { return offeredTool() && offeredTool()->isVisible(); }, 2.0) && (h().wait(0.6), true);
    }
};

TEST_F(P017Test, TheFirstCottonFitsOnlyItsNostrilAndTheBloodStopsWithTheSecond) {
    auto* game = play<P017>(17);
    ASSERT_TRUE(game);
    SpriteDisease* left = spot("disease_001");
    SpriteDisease* right = spot("disease_002");
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(game->isBleeding());
    EXPECT_GT(plays("Nosebleed"), 0);
    EXPECT_GT(plays("sniff"), 0);

    // Over the other nostril the first cotton does nothing; over its own it glides in.
    ASSERT_TRUE(offerCotton(kRightNostril));
    h().wait(0.3);
    EXPECT_EQ(right->getDiseaseStatus(), DISEASE_STATUS_DIRTY);
    EXPECT_EQ(game->getCottonsPlaced(), 0);
    ASSERT_TRUE(h().fingerMove(layout()->convertToWorldSpace(kLeftNostril), 0.3));
    EXPECT_EQ(left->getDiseaseStatus(), DISEASE_STATUS_DONE);
    h().wait(0.7);
    ASSERT_TRUE(h().fingerUp());
    EXPECT_EQ(game->getCottonsPlaced(), 1);
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(plays("sniff1"), 1);
    // The blood runs on.
    const int runs = plays("Nosebleed");
    h().wait(1.6);
    EXPECT_TRUE(game->isBleeding());
    EXPECT_GT(plays("Nosebleed"), runs);

    ASSERT_TRUE(nextCotton());
    ASSERT_TRUE(offerCotton(kRightNostril));
    EXPECT_EQ(right->getDiseaseStatus(), DISEASE_STATUS_DONE);
    EXPECT_FALSE(game->isBleeding()) << "stopped at the touch";
    EXPECT_FALSE(game->getBlood()->isVisible());
    EXPECT_FALSE(game->getFinishStarted());
    h().wait(0.7);
    ASSERT_TRUE(h().fingerUp());
    EXPECT_TRUE(right->isVisible());
    EXPECT_TRUE(game->getFinishStarted());
    // The plugs slide away with the celebration.
    const float y = left->getPositionY();
    h().wait(1.0 + static_cast<double>(P017::kSlideSeconds));
    EXPECT_NEAR(left->getPositionY(), y - P017::kSlideDrop, 0.5);
    EXPECT_TRUE(reachedCompletion());
}

TEST_F(P017Test, IsWonWithEveryModel) {
    for (int model = 0; model < MODEL_COUNT; ++model) {
        SCOPED_TRACE(model);
        if (model > 0) {
            TearDown();
            SetUp();
        }
        auto* game = play<P017>(17, model);
        ASSERT_TRUE(game);
        ASSERT_TRUE(offerCotton(kLeftNostril));
        h().wait(0.7);
        ASSERT_TRUE(h().fingerUp());
        ASSERT_TRUE(nextCotton());
        ASSERT_TRUE(offerCotton(kRightNostril));
        h().wait(0.7);
        ASSERT_TRUE(h().fingerUp());
        EXPECT_EQ(game->getCottonsPlaced(), 2);
        EXPECT_TRUE(reachedCompletion());
    }
}

// ===== Bad input ======================================================================================

namespace fs = std::filesystem;

// One piece of a copy of the asset tree broken: a missing layout, key or mask, or a mask of the wrong
// size. Each gives its log line, the game does not crash and the back button still leaves.
struct BadAsset {
    const char* what;
    int disease;
    std::vector<std::string> remove;
    std::vector<std::string> renameKeyIn;  // files in which the key `from` becomes `to`
    const char* from;
    const char* to;
    const char* copyFrom;  // copied over copyTo
    const char* copyTo;
    const char* line;
};

const BadAsset kBadAssets[] = {
    {"P013 without its layout", 13, {"disease/P013/boy.plist"}, {}, "", "", "", "", "initP013: disease/P013/"},
    {"P014 without its layouts", 14, {"disease/P014/P014.plist", "disease/P014/P014_2.plist", "disease/P014/P014_3.plist"},
     {}, "", "", "", "", "initP014: disease/P014/P014"},
    {"P014 without its mask", 14, {"disease/P014/003.png"}, {}, "", "", "", "", "no mask, the whole node is path"},
    {"P014 with a mask of the wrong size", 14, {}, {}, "", "", "disease/P016/008.png", "disease/P014/003.png",
     "mask of the wrong size disease/P014/003.png 607x518"},
    {"P014 without its wax", 14, {}, {"disease/P014/P014.plist", "disease/P014/P014_2.plist", "disease/P014/P014_3.plist"},
     "cerumen", "lump", "", "", "initP014 no child: cerumen"},
    {"P014 without its maze", 14, {}, {"disease/P014/P014.plist", "disease/P014/P014_2.plist", "disease/P014/P014_3.plist"},
     "maze", "ear", "", "", "initP014 no child: maze"},
    {"P016 without its bone", 16, {}, {"disease/P016/P016.plist"}, "bone", "skeleton", "", "", "initP016 no child: bone"},
    {"P016 without its mask", 16, {"disease/P016/008.png"}, {}, "", "", "", "", "no mask, the whole node is path"},
    {"P017 without its first rectangle", 17, {}, {"disease/P017/boy.plist"}, "Rect1", "RectA", "", "",
     "giveCotton no rectangle: Rect1"},
    {"P017 without its blood", 17, {}, {"disease/P017/boy.plist"}, "nosebleed", "drip", "", "",
     "onFirstNoseBleedAni no child: nosebleed"},
};

class EntBadAssetTest : public EntTest, public ::testing::WithParamInterface<BadAsset> {
protected:
    void configureHarness(HarnessOptions& options) override {
        EntTest::configureHarness(options);
        const BadAsset& c = GetParam();
        m_root = fs::temp_directory_path() / ("ent-assets-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::copy(HOSPITAL_ASSET_ROOT, m_root, fs::copy_options::recursive);
        for (const std::string& file : c.remove) fs::remove(m_root / file);
        for (const std::string& file : c.renameKeyIn) {
            std::ifstream in(m_root / file);
            std::stringstream text;
            text << in.rdbuf();
            in.close();
            std::string doc = text.str();
            const std::string key = std::string("<key>") + c.from + "</key>";
            const size_t at = doc.find(key);
            ASSERT_NE(at, std::string::npos) << file;
            doc.replace(at, key.size(), std::string("<key>") + c.to + "</key>");
            std::ofstream(m_root / file) << doc;
        }
        if (*c.copyFrom) fs::copy_file(m_root / c.copyFrom, m_root / c.copyTo, fs::copy_options::overwrite_existing);
        options.assetRoot = m_root.string();
    }
    void TearDown() override {
        EntTest::TearDown();
        fs::remove_all(m_root);
    }
    fs::path m_root;
};

TEST_P(EntBadAssetTest, LogsPlaysOnAndLeavesByTheBackButton) {
    const BadAsset& c = GetParam();
    Heal* heal = enterRoom(2, c.disease);
    ASSERT_TRUE(heal && openCurtain(heal));
    h().wait(1.5);
    EXPECT_TRUE(h().log().contains("log", c.line)) << c.line;
    // A finger across the middle of the game: nothing to crash on.
    h().drag(eng::Point(700, 500), eng::Point(300, 300), 0.5);
    h().tap(backButton(heal));
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 2.0));
}

INSTANTIATE_TEST_SUITE_P(Cases, EntBadAssetTest, ::testing::ValuesIn(kBadAssets));

}  // namespace
}  // namespace hospital::test
