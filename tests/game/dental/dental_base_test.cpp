// The disorder base: choosing teeth, the hit test, counting, the stamp and the clean-all call.
#include "engine/base/Random.h"
#include "tests/game/dental/DentalTestSupport.h"

namespace hospital::test {
namespace {

// A one- or two-stage disorder that records the hooks.
class RecordingDental : public DentalBase {
public:
    static RecordingDental* create() { return eng::createAutoreleased<RecordingDental>(); }
    // Picks the stage that onHealDental tests: false for the upper pictures, true for the lower
    // ones.
    bool lower = false;
    int heals = 0, moveOuts = 0;
    // Hands a move of the tool's tip to the base's hit test, which answers through the two
    // counting hooks below.
    bool onLayerWillMoveTo(eng::Node* node, void* data) override {
        onHealDental(node, data, lower);
        return false;
    }
    void onHealDentalCallBack(eng::Node*, void*) override { ++heals; }
    void onHealDentalMoveOut(eng::Node*, void*) override { ++moveOuts; }
    // Puts a picture and its tooth in place as if a tip had found them, so the fade test can drive
    // onCleanDentalTimer with no tool and no contact.
    void setCurrent(ZQSprite* sprite, ZQSprite* tooth) {
        m_currentSprite = sprite;
        m_currentTooth = tooth;
    }
    // Has no work to do: the fade test needs a method to build its selector from, and calls
    // onCleanDentalTimer itself.
    void onTestTimer(float) {}
};

TEST_F(DentalTest, TeethAreDrawnOnlyAmongFreeOnesAndTotalCountsThoseAfflicted) {
    DentalFixture* f = clinic();
    for (int seed = 1; seed <= 60; ++seed) {
        eng::Random::seed(static_cast<uint32_t>(seed));
        std::array<bool, 16> flags{};
        // The seeds share one set of teeth, so the marks of the previous round are cleared;
        // otherwise they would be counted against this round's getTotal().
        for (int i = 0; i < 16; ++i) DentalBase::setToothState(f->teeth()->getSubSpriteByIndex(i), 0);
        const bool preset = seed % 2 == 0;  // 13 teeth already taken: 3 left
        // Steps of 5 modulo 16 do not repeat within 16 steps, so 13 different flags are set. With
        // seed 2 they start 2, 7, 12, 1, and teeth 3, 8 and 13 stay free.
        if (preset)
            for (int i = 0; i < 13; ++i) flags[static_cast<size_t>((i * 5 + seed) % 16)] = true;
        const std::array<bool, 16> before = flags;
        auto* d = RecordingDental::create();
        d->initWithPList("patient/yellowTooth/yellowtooth.plist", f->teeth());
        // Asks for two to five teeth. With 13 flags preset the upper bound drops to the three
        // teeth still free.
        d->initToothDental(flags.data(), 5, 2, true, true);
        const std::vector<int> teeth = f->afflicted();
        EXPECT_EQ(d->getTotal(), static_cast<int>(teeth.size())) << seed;
        if (preset) EXPECT_LE(teeth.size(), 3u) << seed;
        else EXPECT_TRUE(teeth.size() >= 2 && teeth.size() <= 5) << seed << ": " << teeth.size();
        for (int t : teeth) {
            EXPECT_FALSE(before[static_cast<size_t>(t)]) << "tooth " << t << " was taken, seed " << seed;
            EXPECT_TRUE(flags[static_cast<size_t>(t)]);
            EXPECT_TRUE(d->getDentalLayer()->getSubSpriteByIndex(t)->isVisible());
            EXPECT_EQ(d->getDentalLayer()->getSubSpriteByIndex(t)->getUserTag(), 1001.f);
        }
        // The number of set flags has to grow by exactly the number of afflicted teeth, so a claim
        // without a mark or a lost earlier claim shows up here.
        EXPECT_EQ(std::count(flags.begin(), flags.end(), true),
                  std::count(before.begin(), before.end(), true) + static_cast<long>(teeth.size()));
    }
}

TEST_F(DentalTest, TheTipOnATreatmentCallsBackEveryStepAndLeavingCallsMoveOutOnce) {
    DentalFixture* f = clinic();
    DentalBase* foreign = f->addDisorder(kForeign);  // a tray tool to take the tip from
    ASSERT_TRUE(foreign);
    auto* d = RecordingDental::create();
    d->initWithPList("patient/yellowTooth/yellowtooth.plist", f->teeth());
    d->initToothDental(TOOTH_DENTAL_FLAG.data(), 5, 2, true, true);
    d->setToolLayer(f->tool(50));
    d->setTouchOffset(eng::Point(-5, 142));
    f->teeth()->getParent()->addChild(d);
    const int t = f->afflicted().front();
    ZQSprite* tooth = f->teeth()->getSubSpriteByIndex(t);

    grip(f->tool(50));
    // Both disorders work with tool 50. Turning foreign off and d on leaves d to answer the steps
    // that follow.
    foreign->setFlag(false);
    d->setFlag(true);
    rub(d, spot(d, t), 5);
    // Five steps on one tooth give five callbacks: the hook runs per step, not once per contact.
    // The tooth is marked 1002 while the tip is on it.
    EXPECT_EQ(d->heals, 5);
    EXPECT_EQ(tooth->getUserTag(), 1002.f);
    // The first step away turns 1002 into 1003 and reports the move-out. The second finds no
    // contact left to end, so the count stays at one.
    tipTo(d, spot(d, t) + eng::Point(0, 300));
    tipTo(d, spot(d, t) + eng::Point(0, 310));
    EXPECT_EQ(d->moveOuts, 1);
    EXPECT_EQ(tooth->getUserTag(), 1003.f);
    d->setFlag(false);
    rub(d, spot(d, t), 3);
    EXPECT_EQ(d->heals, 5) << "deaf while its tool is not held";
    release();
}

TEST_F(DentalTest, TheLowerStageStopsAtTheFirstToothWhoseUpperStageIsUntreated) {
    DentalFixture* f = clinic();
    DentalBase* foreign = f->addDisorder(kForeign);
    ASSERT_TRUE(foreign);
    auto* d = RecordingDental::create();
    d->setMixedDental(true);
    d->initWithPList("patient/decayed/decayed.plist", f->teeth());
    d->setToolLayer(f->tool(50));
    f->teeth()->getParent()->addChild(d);
    ZQLayerPList* doc = d->getDentalLayer();
    // Tooth 2 and tooth 7: both lower pictures shown; a tip on tooth 2 whose germ lives.
    for (int n : {1, 6}) {
        doc->getSubSpriteByIndex(n)->setVisible(true);
        // Slot n holds a tooth's lower picture and slot n + 16 its upper one, so tooth 2 uses
        // slots 1 and 17. The mark 1001 says that the upper stage still waits for treatment.
        doc->getSubSpriteByIndex(n + 16)->setUserTag(1001);
    }
    d->lower = true;
    grip(f->tool(50));
    foreign->setFlag(false);
    d->setFlag(true);
    ZQSprite* later = f->teeth()->getSubSpriteByIndex(6);
    // This mark is a probe. Testing tooth 7 while the tip is elsewhere would end the contact and
    // change 1002, so an unchanged mark proves that the loop stopped at tooth 2.
    later->setUserTag(1002);  // as if the tip had been on tooth 7
    rub(d, spot(d, 1), 2);
    EXPECT_EQ(d->heals, 0);
    EXPECT_EQ(later->getUserTag(), 1002.f) << "nothing after the blocked tooth is tested in that step";
    // Marking the upper picture of tooth 2 as treated lifts the block: both steps now heal it, and
    // the loop goes on to tooth 7.
    doc->getSubSpriteByIndex(1 + 16)->setUserTag(1000);
    rub(d, spot(d, 1), 2);
    EXPECT_EQ(d->heals, 2);
    EXPECT_EQ(d->moveOuts, 1) << "tooth 7 now tested: the tip is not on it";
    EXPECT_EQ(d->getCurrentLowerSprite(), doc->getSubSpriteByIndex(1));
    release();
}

TEST_F(DentalTest, AFadingTreatmentTakesSixTicksOfFortyToPassThirty) {
    DentalFixture* f = clinic();
    auto* d = RecordingDental::create();
    d->initWithPList("patient/yellowTooth/yellowtooth.plist", f->teeth());
    ZQSprite* sprite = d->getDentalLayer()->getSubSpriteByIndex(0);
    ZQSprite* tooth = f->teeth()->getSubSpriteByIndex(0);
    sprite->setVisible(true);
    sprite->setOpacity2(255);
    d->setCurrent(sprite, tooth);
    DentalBase::setToothState(tooth, 1001);
    bool running = true, done = false;
    std::vector<int> seen;
    const eng::Selector timer(d, &RecordingDental::onTestTimer);
    for (int i = 0; i < 6 && running; ++i) {
        d->onCleanDentalTimer(0.05f, 40, timer, running, done, 30);
        seen.push_back(sprite->getOpacity());
    }
    // Each tick takes 40 off 255, which leaves 55 after five. The sixth would leave 15, below the
    // limit of 30, so the fade ends there with opacity 0 and both marks at 1000.
    EXPECT_EQ(seen, (std::vector<int>{215, 175, 135, 95, 55, 0}));
    EXPECT_FALSE(running);
    EXPECT_EQ(sprite->getUserTag(), 1000.f);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(DentalBase::toothState(tooth), 1000);
}

TEST_F(DentalTest, TheFirstOfTwoDisordersStampsItsMarkAndTheSecondCallsTheCleanAll) {
    DentalFixture* f = clinic();
    DentalBase* foreign = f->addDisorder(kForeign);
    DentalBase* yellow = f->addDisorder(kYellow);
    ZQSprite* finished = f->board()->getSubSpriteByKey("finished");
    // Treats the waiting pictures of one disorder in a single grip. The caller gives the steps a
    // picture needs: 1 for a foreign body, 30 for a stain.
    auto treatAll = [&](DentalBase* d, ZQLayer* tool, int steps) {
        grip(tool);
        for (int s = 0; s < 16; ++s) {
            ZQSprite* sprite = d->getDentalLayer()->getSubSpriteByIndex(s);
            if (sprite->getUserTag() == 1001.f) rub(d, spot(d, s), steps);
        }
        release();
    };
    // The foreign bodies are gone but the stains remain, so this disorder is complete while the
    // clean-all call must still hold back.
    treatAll(foreign, f->tool(50), 1);
    EXPECT_TRUE(foreign->getCleanDentalFlag());
    EXPECT_EQ(f->cleanAllCalls(), 0);
    h().wait(0.1);
    EXPECT_TRUE(finished->isVisible()) << "the check mark is stamped";
    EXPECT_TRUE(f->tool(50)->isVisible());
    EXPECT_EQ(played("one_case_ok"), 1);
    h().wait(1);
    treatAll(yellow, f->tool(40), 30);
    EXPECT_TRUE(yellow->getCleanDentalFlag());
    EXPECT_EQ(f->cleanAllCalls(), 1);
    EXPECT_FALSE(f->tool(40)->isVisible());
    EXPECT_TRUE(f->tool(50)->isVisible()) << "only the last disorder's tools are hidden";
}

TEST_F(DentalTest, BadDocumentsAfflictNothingAndNeverHang) {
    DentalFixture* f = clinic();
    const size_t mark = logMark();
    DentalBase* missing = f->addDisorder(kYellow, "patient/nothing/here.plist");
    EXPECT_EQ(missing->getTotal(), 0);
    DentalBase* cloudless = f->addDisorder(kHalitosis, "particles/none.plist");
    EXPECT_EQ(cloudless->getTotal(), 0);
    // Twenty pictures in a two-stage document: the upper stage exists for teeth 1-4 only.
    for (int seed = 1; seed <= 10; ++seed) {
        eng::Random::seed(static_cast<uint32_t>(seed));
        // The flags are shared by all seeds. Claims left from an earlier one would use up the four
        // teeth that this document can serve.
        TOOTH_DENTAL_FLAG.fill(false);
        auto* d = DecayedTooth::create();
        // Slots 16 to 19 are the last four of the twenty pictures, so a draw of five teeth cannot
        // be met. The call has to return with fewer instead of drawing on.
        d->initDecayedTooth("test/dental/twenty.plist", TOOTH_DENTAL_FLAG.data(), f->teeth(), 5, 2);
        for (int i = 0; i < 16; ++i)
            if (DentalBase::toothState(f->teeth()->getSubSpriteByIndex(i)) == 1001) {
                EXPECT_LT(i, 4) << seed;
            }
        f->teeth()->getParent()->addChild(d);
        d->onAphidAniTimer(2);
        d->removeFromParent();
        for (int i = 0; i < 16; ++i) DentalBase::setToothState(f->teeth()->getSubSpriteByIndex(i), 0);
    }
    std::string lines;
    for (const std::string& l : logSince(mark)) lines += l + "\n";
    EXPECT_NE(lines.find("no disorder document"), std::string::npos) << lines;
    EXPECT_NE(lines.find("no cloud"), std::string::npos) << lines;
    // Two stages for 16 teeth make 32 pictures, and the test document has 20.
    EXPECT_NE(lines.find("needs 32 pictures"), std::string::npos) << lines;
}

}  // namespace
}  // namespace hospital::test
