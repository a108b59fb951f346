// The dental clinic layer in the ENT room: what it draws over many seeds, the grip, the prompts, the
// saliva and straw, the pupils, the finishing and the snapshot, and bad faces.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/input/Touch.h"
#include "engine/render/Image.h"
#include "src/game/dental/BadTeeth.h"
#include "src/game/dental/Patient.h"
#include "src/toolkit/layer/ZQLayer.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "src/toolkit/utils/ZQSettings.h"
#include "src/ui/YRSnapshotLayer.h"
#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {
namespace {

// Plays the clinic with raw touches. enterClinic() goes through the room and its curtain, for
// tests that let time pass; build() only creates the layer, for tests that read what a seed draws.
// m_finger holds the last finger position, from which moveTo() starts and where up() lifts, so a
// test calls down() before either.
class ClinicTest : public TreatmentTest {
protected:
    void TearDown() override {
        // The override is set through a static call and would outlast the test. TearDown also runs
        // when an ASSERT ends the test early.
        Patient::overrideFaceDocument("");
        TreatmentTest::TearDown();
    }
    // The clinic in its room, the curtain open.
    Patient* enterClinic(int model = 0) {
        // Room 2 with disease 32 is the visit that holds the clinic. A room that fails, a curtain
        // that stays shut or a child that is no Patient gives null, which callers have to check.
        Heal* heal = enterRoom(2, 32, model);
        if (!heal || !openCurtain(heal)) return nullptr;
        m_heal = heal;
        return dynamic_cast<Patient*>(heal->getPlainChild());
    }
    // A clinic built on the bare scene for the seed (no room, no frames).
    Patient* build(uint32_t seed, int model) {
        // The seed has to be in place before Patient::create(), or the draws would not belong to
        // it.
        ZQUtils::setRunSeed(seed);
        newRecord(2, 32, model);
        Patient* p = Patient::create();
        if (p) scene()->addChild(p);
        return p;
    }
    static eng::Point centre(eng::Node* node) {
        const eng::Size s = node->getContentSize();
        // The conversion applies the scale and position of all parents. Unlike toolCentre() this
        // has no null check, so the node must exist.
        return node->convertToWorldSpace(eng::Point(s.width / 2, s.height / 2));
    }
    static eng::Point toolCentre(ZQLayer* tool) {
        if (!tool) return eng::Point();
        const eng::Rect r = tool->getContentRectInWorld();
        return eng::Point(r.getMidX(), r.getMidY());
    }
    void down(eng::Point p) {
        m_finger = p;
        h().touchDown(1, p);
        h().step();
    }
    void moveTo(eng::Point p, int frames = 6) {
        // The start is copied because the loop overwrites m_finger. A way from x = 100 to 700 in 6
        // frames gives touches at 200, 300 and so on to 700, so the finger also passes what lies
        // between.
        const eng::Point from = m_finger;
        for (int i = 1; i <= frames; ++i) {
            m_finger = from + (p - from) * (static_cast<float>(i) / static_cast<float>(frames));
            h().touchMove(1, m_finger);
            h().step();
        }
    }
    void up() {
        h().touchUp(1, m_finger);
        h().step();
    }
    // A tool that is neither of the two-tool kinds' second tools, for grips.
    static ZQLayer* anyTool(Patient* p) {
        // The first tag present wins, so the tool depends on what the visit drew. 31 stands in for
        // 30 because the gun is the first tool of its kind.
        for (int tag : {10, 20, 31, 40, 50, 60})
            if (ZQLayer* t = p->getTool(tag)) return t;
        return nullptr;
    }
    std::vector<std::pair<int, std::string>> bridges(size_t from) {
        std::vector<std::pair<int, std::string>> out;
        const auto entries = h().log().entries();
        // Starts at a log size noted before the action, so earlier entries do not count.
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].type == "bridge") out.emplace_back(entries[i].code, entries[i].text);
        return out;
    }
    // True when at least one entry has the code and holds part in its text; the order and number
    // of entries are not looked at.
    static bool has(const std::vector<std::pair<int, std::string>>& b, int code, const std::string& part = "") {
        for (const auto& [c, t] : b)
            if (c == code && t.find(part) != std::string::npos) return true;
        return false;
    }

    Heal* m_heal = nullptr;
    eng::Point m_finger;
};

// ---- what is drawn ---------------------------------------------------------------------------------

TEST_F(ClinicTest, EveryVisitDrawsTwoOrThreeKindsWithTheirToolsEvenlyInTheBandAndNoToothTwice) {
    // Collects the numbers of kinds seen, so that the last check can demand that both 2 and 3 turn
    // up within the 40 seeds.
    std::set<int> counts;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        scene()->removeAllChildren();
        // seed % 5 goes round models 0 to 4, so each of them is built eight times.
        Patient* p = build(seed, static_cast<int>(seed % 5));
        ASSERT_TRUE(p);
        const std::vector<int>& kinds = p->getDisorderKinds();
        counts.insert(static_cast<int>(kinds.size()));
        ASSERT_TRUE(kinds.size() == 2 || kinds.size() == 3) << seed;
        // A set drops duplicates, so equal sizes mean that no kind was drawn twice.
        EXPECT_EQ(std::set<int>(kinds.begin(), kinds.end()).size(), kinds.size()) << seed;
        // Tools: one a kind, two for kinds 2 and 5; the straw besides.
        size_t expected = kinds.size();
        // For the kinds 0, 2 and 5 this gives 3 + 2 = 5 tools.
        for (int k : kinds) expected += (k == 2 || k == 5) ? 1 : 0;
        std::vector<ZQBase*> tools;
        for (eng::Node* child : p->getTray()->getChildren())
            if (child != p->getStraw())
                if (ZQBase* t = ZQBase::convertToZQBase(child)) tools.push_back(t);
        ASSERT_EQ(tools.size(), expected) << seed;
        // Equal gaps between the tools' untransformed boxes, and at both ends of the 697 band.
        float left = Patient::kBandX;
        // left holds the right edge of the tool before, at first the start of the band. This takes
        // the tray's children to be in order from left to right.
        std::vector<float> gaps;
        for (ZQBase* t : tools) {
            const float w = t->getContentRectNotTransform().size.width;
            gaps.push_back(t->nodeInstance()->getPositionX() - w / 2 - left);
            left = t->nodeInstance()->getPositionX() + w / 2;
        }
        gaps.push_back(Patient::kBandX + Patient::kBandWidth - left);
        // The small tolerance allows for float rounding in the summed widths.
        for (float g : gaps) EXPECT_NEAR(g, gaps[0], 1e-2) << seed;
        // Every afflicted tooth is flagged once: the disorders' totals add up to the flags.
        int total = 0;
        for (int k : kinds) total += p->getDisorder(k)->getTotal();
        int flagged = 0;
        for (bool f : TOOTH_DENTAL_FLAG) flagged += f ? 1 : 0;
        // A tooth taken by two kinds would be in both totals but set only one flag, and total
        // would come out larger than flagged.
        EXPECT_EQ(total, flagged) << seed;
    }
    EXPECT_EQ(counts, (std::set<int>{2, 3}));
}

TEST_F(ClinicTest, EachLookHasItsFaceTeethVoiceAndSquints) {
    struct Case {
        int model;
        const char* voice;
        const char* teeth;
        size_t squints, eyes;
    };
    // Model 7 lies beyond the looks 0 to 4 and is expected to match model 0. The saucerman is the
    // odd one, with one squint and three eyes.
    for (const Case c : {Case{0, "boy", "upper.png", 2, 2}, Case{1, "girl", "upper.png", 2, 2},
                         Case{2, "vampire", "canineUpper.png", 2, 2}, Case{3, "saucerman", "upper.png", 1, 3},
                         Case{4, "dragon", "upper.png", 2, 2}, Case{7, "boy", "upper.png", 2, 2}}) {
        scene()->removeAllChildren();
        // The seed stays the same for all cases, so the differences come from the model.
        Patient* p = build(5, c.model);
        ASSERT_TRUE(p && p->getModelLayer()) << c.model;
        EXPECT_STREQ(Patient::lookFor(c.model).voice, c.voice);
        EXPECT_EQ(p->getSquints().size(), c.squints) << c.model;
        EXPECT_EQ(p->getEyes().size(), c.eyes) << c.model;
        // Tooth 3 is a canine only for the vampire.
        EXPECT_NE(p->getToothLayer()->getSubSpriteByIndex(2)->getSpriteFileName().find(c.teeth), std::string::npos)
            << c.model;
        EXPECT_TRUE(p->getExpressionLayer() && !p->getExpressionLayer()->isVisible()) << c.model;
        EXPECT_GT(p->getEyeReach(), 0) << c.model;
    }
}

// ---- the grip ------------------------------------------------------------------------------------

TEST_F(ClinicTest, AGripSquintsFreezesThePupilsAndTheTreatSoundPlaysOncePerGrip) {
    Patient* p = enterClinic(1);
    ASSERT_TRUE(p);
    ZQLayer* tool = anyTool(p);
    ASSERT_TRUE(tool);
    const eng::Point mouth = centre(p->getModelLayer()->getSubSpriteByKey("mouth"));
    // The second round shows that the sound is armed again by a new grip, since the count has to
    // equal the number of the grip.
    for (int grip = 1; grip <= 2; ++grip) {
        down(toolCentre(tool));
        EXPECT_TRUE(p->isToolHeld());
        EXPECT_FALSE(p->getEyeFollowLayer()->moveAble);
        EXPECT_EQ(tool->getZOrder(), Patient::kHeldToolZOrder);
        moveTo(mouth - eng::Point(0, 90));
        // Out of the mouth and back in again under the same grip; the second entry must not start
        // the sound once more.
        moveTo(mouth + eng::Point(0, 500));
        moveTo(mouth - eng::Point(0, 90));
        EXPECT_EQ(plays("girl_treat"), grip) << "once per grip";
        // Gives the squint time to fade in before its opacity is read.
        h().wait(0.3);
        EXPECT_GT(p->getSquints()[0]->getOpacity(), 200);
        EXPECT_TRUE(p->getModelLayer()->getSubSpriteByKey("erebrow_1")->isVisible());
        up();
        EXPECT_FALSE(p->isToolHeld());
        EXPECT_TRUE(p->getEyeFollowLayer()->moveAble);
        EXPECT_EQ(tool->getUserTag(), Patient::kToolIdle);
        EXPECT_TRUE(p->getModelLayer()->getSubSpriteByKey("eyebrow")->isVisible());
        // Leaves the released tool time to travel back to its saved place, so the next grip finds
        // it at rest.
        h().wait(0.6);
        EXPECT_TRUE(at(tool->getPosition(), tool->getSavedPosition()));
    }
    EXPECT_GT(plays("PickupTool"), 1);
}

TEST_F(ClinicTest, APromptFadesAfterATenthOfASecondOrAfterOneAndAHalfWhenItsDisorderIsDone) {
    Patient* p = enterClinic();
    ASSERT_TRUE(p);
    const int kind = p->getDisorderKinds()[0];
    // Indexed by kind. The two kinds with two tools are represented by the prompt of their first
    // tool, the gun and the scanner, so the test works with whatever kind was drawn first.
    const char* keys[] = {"halitosis", "badtooth", "gun", "yellow", "foreign", "scanner"};
    ZQSprite* prompt = p->getTipBoard()->getSubSpriteByKey(keys[kind]);
    ZQSprite* finished = p->getTipBoard()->getSubSpriteByKey("finished");
    struct Case {
        bool done;
        double hidden;  // the prompt is gone this long after the hide
    };
    // The hide waits 0.1 s or 1.5 s and then fades for 0.4 s, so the prompt is gone after 0.5 s or
    // 1.9 s. The checks stand 0.05 s on either side: at 0.45 s it must still be visible, at 0.55 s
    // no longer.
    for (const Case c : {Case{false, 0.1 + 0.4}, Case{true, 1.5 + 0.4}}) {
        p->onShowDentalPrompt(100 * (kind + 1), keys[kind], false);
        // Showing the finished picture is what makes the disorder count as done for the hide
        // below.
        if (c.done) finished->runActionFadeIn(0.4f, 0, true, 0, false);
        h().wait(0.6);
        ASSERT_TRUE(prompt->isVisible());
        p->onHideDentalPrompt(keys[kind]);
        h().wait(c.hidden - 0.05);
        EXPECT_TRUE(prompt->isVisible()) << c.done;
        h().wait(0.1);
        EXPECT_FALSE(prompt->isVisible()) << c.done;
        EXPECT_FALSE(finished->isVisible()) << c.done;
    }
}

// ---- saliva and straw ------------------------------------------------------------------------------

TEST_F(ClinicTest, SalivaFillsInTenTicksTheStrawEmptiesItAndGrowthComesBackFourSecondsLater) {
    Patient* p = enterClinic();
    ASSERT_TRUE(p);
    ZQSprite* saliva = p->getSaliva();
    ZQSprite* straw = p->getStraw();
    // Ends at 4.05 s on the harness clock, however long entering took. This needs the clinic to be
    // entered before that time.
    h().wait(4.0 - h().now() + 0.05);
    EXPECT_EQ(saliva->getScaleY(), 0);
    int ticks = 0;
    float last = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        h().step();
        // The comma puts both updates under the if, so a tick is counted only when the scale has
        // grown past its last value.
        if (saliva->getScaleY() > last) ++ticks, last = saliva->getScaleY();
        ASSERT_LE(saliva->getScaleY(), 1.0f);
    }
    // Ten ticks from 0 to 1 make 0.1 a tick on average; the 720 steps leave time enough to show
    // that no eleventh follows.
    EXPECT_EQ(ticks, 10);
    EXPECT_FLOAT_EQ(saliva->getScaleY(), 1.0f);

    // The straw's end into the mouth: the growth stops and the suction runs down to 0.
    const eng::Point grab = straw->convertToWorldSpace(eng::Point(200, straw->getContentSize().height - 30));
    // The tip offset is in the tray's space, so it is added to the straw's position there before
    // the sum is converted to the world.
    const eng::Point tip = p->getTray()->convertToWorldSpace(straw->getPosition() +
                                                             eng::Point(Patient::kStrawTipX, Patient::kStrawTipY));
    const eng::Point mouth = centre(p->getModelLayer()->getSubSpriteByKey("mouth"));
    down(grab);
    EXPECT_EQ(straw->getZOrder(), Patient::kStrawFrontZOrder);
    // The finger does not go to the mouth itself: it moves by the distance from tip to mouth, so
    // that the tip arrives there while the finger stays at the upper part of the straw.
    moveTo(grab + (mouth - tip), 20);
    EXPECT_EQ(straw->getUserTag(), Patient::kStrawSucking);
    EXPECT_GT(plays("sop_up"), 0);
    int sucks = 0;
    last = saliva->getScaleY();
    for (int i = 0; i < 60 * 7; ++i) {
        h().step();
        if (saliva->getScaleY() < last) ++sucks, last = saliva->getScaleY();
        ASSERT_GE(saliva->getScaleY(), 0.0f);
    }
    EXPECT_EQ(saliva->getScaleY(), 0);
    // From 1 down to 0 at 0.02 a tick takes 50 ticks. The margin of one allows for a tick during
    // the drag and for rounding near 0.
    EXPECT_NEAR(sucks, 50, 1) << "0.02 a tick";
    up();
    EXPECT_EQ(straw->getUserTag(), Patient::kStrawIdle);
    // 3.9 s is just inside the pause and the further 0.85 s takes it to 4.75 s, by when the first
    // growth must have come.
    h().wait(3.9);
    EXPECT_EQ(saliva->getScaleY(), 0) << "nothing grows within 4 s";
    h().wait(0.85);
    EXPECT_GT(saliva->getScaleY(), 0);
}

TEST_F(ClinicTest, AStrawTouchedWhileAToolIsHeldNeitherComesForwardNorMoves) {
    Patient* p = enterClinic();
    ASSERT_TRUE(p);
    ZQSprite* straw = p->getStraw();
    const eng::Point rest = straw->getPosition();
    // Two touch ids are used: finger 1 keeps the tool while finger 2 tries the straw.
    h().touchDown(1, toolCentre(anyTool(p)));
    h().step();
    ASSERT_TRUE(p->isToolHeld());
    const eng::Point grab = straw->convertToWorldSpace(eng::Point(200, straw->getContentSize().height - 30));
    h().touchDown(2, grab);
    h().step();
    for (int i = 1; i <= 10; ++i) {
        h().touchMove(2, grab - eng::Point(10.f * i, 0));
        h().step();
    }
    EXPECT_EQ(straw->getZOrder(), 0);
    EXPECT_TRUE(at(straw->getPosition(), rest));
    // Both fingers are lifted so that no touch is left open when the test ends.
    h().touchUp(2, grab);
    h().touchUp(1, toolCentre(anyTool(p)));
    h().step();
}

// ---- pupils --------------------------------------------------------------------------------------

TEST_F(ClinicTest, PupilsLookTowardsTheFingerWithinTheReachAndRestOnceOnTheEyes) {
    Patient* p = enterClinic();
    ASSERT_TRUE(p);
    ZQLayerPList* face = p->getModelLayer();
    const float reach = p->getEyeReach();
    down(eng::Point(100, 700));
    // Three distant points in different directions. The two bounds below together pin the shift to
    // the reach within 0.001, so a pupil that stops short fails as well as one that goes too far.
    for (eng::Point q : {eng::Point(60, 740), eng::Point(990, 120), eng::Point(512, 740)}) {
        moveTo(q, 4);
        for (ZQSprite* eye : p->getEyes()) {
            const eng::Point d = eye->getPosition() - eye->getSavedPosition();
            EXPECT_LE(std::hypot(d.x, d.y), reach + 1e-3f);
            EXPECT_GT(std::hypot(d.x, d.y), reach - 1e-3f) << "far fingers pull the pupil to the reach";
            EXPECT_EQ(eye->getUserTag(), Patient::kEyeFollowing);
        }
    }
    // Onto the eye box: back to rest in 0.15 s, once.
    const eng::Point box = face->convertToWorldSpace(
        eng::Point(p->getEyeBox().getMidX(), p->getEyeBox().getMidY() - p->getEyeBox().size.height * 0.3f));
    // The target is 0.3 of the box height from its middle, and the edge is at 0.5, so the finger
    // is inside the box.
    moveTo(box, 3);
    // A little longer than the 0.15 s the pupils take to return.
    h().wait(0.2);
    for (ZQSprite* eye : p->getEyes()) {
        EXPECT_EQ(eye->getUserTag(), Patient::kEyeResting);
        EXPECT_TRUE(at(eye->getPosition(), eye->getSavedPosition()));
    }
    // The finger exactly on a pupil's rest point (outside the box it never is: a pupil's own point is
    // inside); straight through the handler: no direction, no NaN.
    ZQSprite* eye = p->getEyes()[0];
    const eng::Point rest = face->convertToWorldSpace(eye->getSavedPosition());
    eng::Touch* touch = eng::Touch::create(99, rest, rest);
    // Finger and pupil coincide, so the vector between them has length zero, and dividing by that
    // length would put NaN into the position.
    p->onEyeAniLayerBeforeMoving(nullptr, touch);
    for (ZQSprite* e : p->getEyes()) {
        EXPECT_FALSE(std::isnan(e->getPositionX()));
        EXPECT_FALSE(std::isnan(e->getPositionY()));
    }
    up();
}

// ---- finishing -----------------------------------------------------------------------------------

TEST_F(ClinicTest, AfterTheTreatmentIsOverAReleaseKeepsTheHappyFace) {
    Patient* p = enterClinic(0);
    ASSERT_TRUE(p);
    ZQLayer* tool = anyTool(p);
    down(toolCentre(tool));
    // Called directly while the tool is still in hand, a state that waiting for the normal course
    // would not reliably give.
    p->onOverTreatAllDentalCallBack(0);
    EXPECT_TRUE(p->isTreatmentOver());
    EXPECT_TRUE(p->getExpressionLayer()->isVisible());
    EXPECT_FALSE(p->getModelLayer()->getSubSpriteByKey("hair")->isVisible());
    EXPECT_EQ(plays("boy_haha"), 1);
    up();
    // In the grip test a release brings "eyebrow" back; once the treatment is over the same
    // release must leave the face alone.
    EXPECT_TRUE(p->getModelLayer()->getSubSpriteByKey("erebrow_1")->isVisible()) << "no normal face";
    EXPECT_FALSE(p->getModelLayer()->getSubSpriteByKey("eyebrow")->isVisible());
    // The change of scene follows 1.3 s after the laugh, so 1.4 s is just enough.
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 1.4));
}

TEST_F(ClinicTest, TheFinishingRunsOnceAndTakesTwoSecondsToTheLaughAndOnePointThreeMoreToTheFade) {
    Patient* p = enterClinic(3);
    ASSERT_TRUE(p);
    const double t0 = h().now();
    p->onCleanAllDentalCallback();
    // The second call must neither restart the times nor double the sounds; the counts at the end
    // check this.
    p->onCleanAllDentalCallback();
    ASSERT_TRUE(h().waitUntil([&] { return plays("overTreat") > 0; }, 1.1));
    EXPECT_NEAR(h().now() - t0, 1.0, 0.02);
    // Works out the tag of the first tool: kind 5 gives 10 * 6 = 60, while kind 2 is the exception
    // with 31. By now the tool can no longer be used.
    EXPECT_FALSE(p->getTool(p->getDisorderKinds()[0] == 2 ? 31 : 10 * (p->getDisorderKinds()[0] + 1))->isEnabled());
    ASSERT_TRUE(h().waitUntil([&] { return p->isTreatmentOver(); }, 1.1));
    EXPECT_TRUE(p->getModelLayer()->getSubSpriteByKey("hair")->isVisible()) << "the alien keeps its antennae";
    ASSERT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 1.4));
    // 1 s to the sound, 1 s more to the laugh and 1.3 s to the new scene make 3.3 s. The tolerance
    // of 0.02 is a little more than a frame of 1/60 s.
    EXPECT_NEAR(h().now() - t0, 3.3, 0.02);
    EXPECT_EQ(plays("overTreat"), 1);
    EXPECT_EQ(plays("saucerman_haha"), 1);
}

// ---- bad faces -----------------------------------------------------------------------------------

TEST_F(ClinicTest, ABrokenFaceIsLoggedAndTheBackButtonStillLeadsOut) {
    for (const char* face : {"test/patient/missing.plist", "test/patient/nomouth.plist", "test/patient/nolvory.plist"}) {
        Patient::overrideFaceDocument(face);
        // Taken before the clinic is entered, so that only lines logged for this face are
        // searched.
        const size_t mark = logMark();
        Patient* p = enterClinic();
        ASSERT_TRUE(p) << face;
        std::string lines;
        for (const std::string& l : logSince(mark)) lines += l + "\n";
        EXPECT_NE(lines.find(std::string("Patient: ")), std::string::npos) << face << lines;
        // Fingers over the face, the straw and the mouth do nothing harmful.
        down(eng::Point(512, 500));
        moveTo(eng::Point(300, 700));
        up();
        // A broken face may leave the visit without tools, so the grip is tried only when there is
        // one.
        if (ZQLayer* tool = anyTool(p)) {
            down(toolCentre(tool));
            moveTo(eng::Point(512, 450));
            up();
        }
        h().wait(0.6);
        ASSERT_TRUE(h().tapNode("#3103")) << face;
        EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 3.0)) << face;
        h().wait(0.6);
        // The back tap starts a waiting time for clicks; without the reset the next round could
        // have its own tap refused.
        ZQUtils::resetClickTimes();
    }
}

// ---- the snapshot --------------------------------------------------------------------------------

class ClinicSnapshotTest : public ClinicTest {
protected:
    // The captured picture is read back.
    void configureHarness(HarnessOptions& options) override { options.skipUnseenFrames = false; }
};

TEST_F(ClinicSnapshotTest, TheCameraHidesTheBannerAndCapturesTheClinicWithTheWatermarkAndWithoutTheToolbar) {
    Patient* p = enterClinic();
    ASSERT_TRUE(p);
    // Noted before the tap, so that only what the camera sends is checked.
    const size_t mark = h().log().entries().size();
    ZQSprite* cam = p->getTopToolbar()->getSubSpriteByIndex(0);
    const eng::Point camAt = centre(cam);
    h().tap(camAt, "camera");
    const auto b = bridges(mark);
    EXPECT_TRUE(has(b, 13));
    EXPECT_EQ(plays("camera"), 1);
    EXPECT_TRUE(p->getTopToolbar()->isVisible()) << "back after the capture";
    eng::Image* shot = ZQUtils::getLastScreenShotImage();
    ASSERT_TRUE(shot);
    // Rows top-down; the view is 1024 × 768 pixels, one a point.
    auto pixel = [&](eng::Point at) { return shot->getPixel(static_cast<int>(at.x), shot->getHeight() - 1 - static_cast<int>(at.y)); };
    // Sampled 30 to the left of the camera's centre. A hidden toolbar leaves this spot nearly
    // transparent.
    const eng::Color4B camPixel = pixel(camAt + eng::Point(-30, 0));
    EXPECT_LT(camPixel.a, 10) << "no camera in the picture";
    // The watermark's red cross, in the lower right corner at 0.8 of its size.
    const eng::Color4B cross = pixel(eng::Point(1024 - 64 * 0.8f, 64 * 0.8f));
    // The sample is at about (972, 51), counted from the lower left. White would pass the red
    // check too, so the low green is what shows that the cross itself was hit.
    EXPECT_GT(cross.r, 200);
    EXPECT_LT(cross.g, 110);
    // The buttons come alive after the flash.
    YRSnapshotLayer* snap = p->getSnapshotLayer();
    EXPECT_TRUE(snap->isVisible());
    h().wait(0.5);
    // The buttons are still off about 0.5 s after the tap and on at 0.6 s, so a tap meant for the
    // camera does not reach them.
    EXPECT_FALSE(snap->getButtons()[0]->isEnabled());
    h().wait(0.1);
    EXPECT_TRUE(snap->getButtons()[0]->isEnabled());
    EXPECT_TRUE(snap->getCloseButton()->isEnabled());
}

// Gives these tests a suite of their own; unlike the snapshot suite it leaves the harness options
// as they are.
class ClinicButtonsTest : public ClinicTest {};

TEST_F(ClinicButtonsTest, MailUploadAlbumAndRatingGoToTheBridgeWithTheSavedPicture) {
    Patient* p = enterClinic();
    ASSERT_TRUE(p);
    p->screenShot(nullptr);
    h().wait(0.6);
    const ZQSettings& s = ZQSettings::instance();
    auto press = [&](int tag) {
        const size_t mark = h().log().entries().size();
        // A bare node with only a tag is enough for the handler. It dies when the lambda returns,
        // so the handler must not keep the pointer.
        eng::Node button;
        button.setTag(tag);
        p->onButtonClick(&button);
        h().step();
        return bridges(mark);
    };
    auto mail = press(102);
    // An ASSERT because the next line calls back(), which is undefined on an empty vector.
    ASSERT_TRUE(has(mail, 2, "|" + s.get("snapshotMailSubject") + "|" + s.get("snapshotMailBody") + "|"));
    // The saved picture's path is the last field of the entry, after the final bar; the upload
    // below has to send the same path.
    const std::string path = mail.back().second.substr(mail.back().second.rfind('|') + 1);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(has(press(104), 8, s.get("socialAppId") + "|" + path + "|"));
    auto album = press(110);
    EXPECT_TRUE(has(album, 5, s.get("albumName")));
    EXPECT_TRUE(has(album, 17));
    EXPECT_TRUE(has(album, 7));
    std::string saved;
    for (const auto& [c, t] : album)
        if (c == 17) saved = t;
    EXPECT_TRUE(std::filesystem::exists(saved)) << saved;
    EXPECT_TRUE(has(press(111), 23, std::string(Patient::kRatingMessage) + "," + s.get("storeLink")));
    EXPECT_TRUE(press(3103).empty()) << "one scene: nothing to pop";
    // Five buttons were pressed, the back button included, so at least five sounds are expected.
    EXPECT_GT(plays("button"), 4);
}

TEST_F(ClinicButtonsTest, ClosingMidTreatmentGoesBackToTheClinicAndAfterTheCelebrationToCompletion) {
    Patient* p = enterClinic();
    ASSERT_TRUE(p);
    YRSnapshotLayer* snap = p->getSnapshotLayer();
    // The camera and the close button share the top right corner: the close comes first.
    h().tap(centre(p->getTopToolbar()->getSubSpriteByIndex(0)), "camera");
    // Long enough for the snapshot's buttons to be enabled; an earlier tap on close would do
    // nothing.
    h().wait(0.6);
    h().tap(centre(snap->getCloseButton()), "close");
    // Still one: the tap on close was not passed on to the camera lying at the same place.
    EXPECT_EQ(plays("camera"), 1);
    EXPECT_FALSE(snap->isVisible());
    // Longer than the 1.3 s of a hand-over, so a wrongly started one would show by now.
    h().wait(2.0);
    EXPECT_EQ(h().sceneName(), "Heal") << "the clinic goes on";

    // The camera in the 1.3 s before the hand-over cancels it; the close then hands over.
    p->onCleanAllDentalCallback();
    ASSERT_TRUE(h().waitUntil([&] { return p->isTreatmentOver(); }, 2.1));
    // The camera is pressed 0.5 s into the 1.3 s, while the hand-over can still be stopped.
    h().wait(0.5);
    p->onToolbarClick(p->getTopToolbar()->getSubNodeByIndex(0), nullptr);
    EXPECT_TRUE(p->isHandOverWaiting());
    // Goes well past the moment at which the cancelled hand-over would have changed the scene.
    h().wait(2.0);
    EXPECT_EQ(h().sceneName(), "Heal");
    h().tap(centre(snap->getCloseButton()), "close");
    // With only 0.1 s allowed, the close has to hand over at once and not begin another 1.3 s.
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 0.1));
}

}  // namespace
}  // namespace hospital::test
