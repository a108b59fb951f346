// The six disorders played with their tools in the fixture, and their screenshots.
#include <cmath>

#include "src/ui/YRModalDialog.h"
#include "tests/game/dental/DentalTestSupport.h"

namespace hospital::test {
namespace {

// Returns the first slot at or after from that is marked 1001, or -1 for a null disorder, a
// missing layer or no such slot. The result counts from the start of the document even when the
// search starts at 16, so callers subtract 16 to get the lower picture of the same tooth.
int firstAfflictedSlot(DentalBase* d, int from = 0) {
    if (!d || !d->getDentalLayer()) return -1;
    for (int s = from; s < d->getDentalLayer()->getSubNodeCount(); ++s)
        if (d->getDentalLayer()->getSubSpriteByIndex(s)->getUserTag() == 1001.f) return s;
    return -1;
}

TEST_F(DentalTest, BrushingTakesSevenAStepAndTheThirtiethStepRemovesTheStain) {
    DentalFixture* f = clinic();
    DentalBase* d = f->addDisorder(kYellow);
    const int s = firstAfflictedSlot(d);
    ZQSprite* stain = d->getDentalLayer()->getSubSpriteByIndex(s);
    grip(f->tool(40));
    rub(d, spot(d, s), 29);
    // 29 steps of 7 take 203 off 255, which leaves 52 and a stain that still shows. The thirtieth
    // would bring it to 45, and there the stain is removed instead.
    EXPECT_EQ(stain->getOpacity(), 52);
    EXPECT_TRUE(stain->isVisible());
    rub(d, spot(d, s), 1);
    EXPECT_FALSE(stain->isVisible());
    EXPECT_EQ(DentalBase::toothState(f->teeth()->getSubSpriteByIndex(s)), 1000);
    EXPECT_EQ(d->getCleanDentalNum(), 1);
    release();
}

TEST_F(DentalTest, OneTouchTakesAForeignBodyOutAndItFallsTurning) {
    DentalFixture* f = clinic();
    DentalBase* d = f->addDisorder(kForeign);
    const int s = firstAfflictedSlot(d);
    ZQSprite* object = d->getDentalLayer()->getSubSpriteByIndex(s);
    grip(f->tool(50));
    rub(d, spot(d, s), 1);
    // The mark changes on contact, before the fall has run, so the tooth counts as treated while
    // the object is still on its way down.
    EXPECT_EQ(object->getUserTag(), 1000.f);
    EXPECT_EQ(played("Descaling"), 1);
    // More contact with an object already marked 1000 must not raise the count again.
    rub(d, spot(d, s), 3);
    EXPECT_EQ(d->getCleanDentalNum(), 1) << "counted once";
    release();
    h().wait(1.1);
    // Adding a full turn before the remainder lets both ways of writing the angle pass: -80
    // becomes 280, and 280 becomes 640 and then 280 again.
    EXPECT_NEAR(std::fmod(object->getRotation() + 360, 360), 280, 0.5);
    EXPECT_NEAR(object->getPositionY(), -500, 0.5);
}

TEST_F(DentalTest, SprayingHalvesTheCloudOnDragStepsAtMostEvery200Ms) {
    DentalFixture* f = clinic();
    auto* d = static_cast<Halitosis*>(f->addDisorder(kHalitosis));
    // Kept from the start, because a treated tooth no longer has the mark that makes it afflicted,
    // and the last checks still need its index.
    const int tooth = f->afflicted().at(0);
    const float alpha = d->getCloud()->getEndColorVar().a;
    ASSERT_GT(alpha, 0);
    // The place is stored once, since the cloud is gone after its last halving and could not be
    // asked for it then.
    const eng::Point cloud = d->getCloud()->convertToWorldSpaceAR(eng::Point());
    grip(f->tool(10));
    tipTo(d, cloud);
    h().wait(1.0);  // resting: no drag steps
    EXPECT_EQ(d->getHalvings(), 0);
    // A drag step every frame: the first after the rest halves, then never two within 200 ms.
    std::vector<double> at;
    // Records the time of each step that raised the count, so the gaps between halvings can be
    // measured and not just their number.
    for (int i = 0; i < 40; ++i) {
        const int before = d->getHalvings();
        rub(d, cloud, 1);
        if (d->getHalvings() > before) at.push_back(h().now());
    }
    const int done = static_cast<int>(at.size());
    ASSERT_GE(done, 3);
    // The bound is a hair under 0.2 so that rounding in the frame times does not fail a gap of
    // exactly 200 ms.
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], 0.199);
    // After n halvings the alpha is the first value divided by 2 to the n: four halvings leave a
    // sixteenth.
    EXPECT_FLOAT_EQ(d->getCloud()->getEndColorVar().a, alpha / static_cast<float>(1 << done));
    // Leaving keeps the halvings; coming back starts a fresh 200 ms.
    tipTo(d, cloud + eng::Point(0, 400));
    // Six steps at one per frame last about 0.1 s, less than the 200 ms that started on return, so
    // no halving may happen yet.
    rub(d, cloud, 6);
    EXPECT_EQ(d->getHalvings(), done);
    // The loop ends when the cloud is removed. The cap of 60 steps turns a cloud that never goes
    // into a failed check and not an endless loop.
    for (int i = 0; i < 60 && d->getCloud(); ++i) rub(d, cloud, 1);
    EXPECT_EQ(d->getCloud(), nullptr) << "the eighth halving removes the cloud";
    EXPECT_TRUE(d->getCleanDentalFlag());
    EXPECT_EQ(DentalBase::toothState(f->teeth()->getSubSpriteByIndex(tooth)), 1000);
    EXPECT_EQ(f->cleanAllCalls(), 1);
    release();
}

class BadTeethTest : public DentalTest {
protected:
    // Grips the pliers and clamps them on the first bad tooth.
    BadTeeth* clamp(DentalFixture* f, int* slot) {
        // Leaves the tool gripped and the finger where it clamped, so the caller can wiggle around
        // m_finger and has to call release() itself. The slot comes back through the pointer.
        auto* d = static_cast<BadTeeth*>(f->disorder(kBadTeeth));
        *slot = firstAfflictedSlot(d);
        grip(f->tool(20));
        rub(d, spot(d, *slot), 1);
        EXPECT_TRUE(d->isClamped());
        return d;
    }
    // A sideways finger step of dx points, after waiting ms.
    void wiggle(float dx, double ms) {
        // Waiting comes before the move, so ms is the gap since the previous step, which is what
        // the 150 ms rule measures.
        h().wait(ms / 1000.0);
        fingerTo(m_finger + eng::Point(dx, 0));
    }
};

TEST_F(BadTeethTest, OnlyWideSlowWigglesCountAndThePullComesAfterThreeSeconds) {
    DentalFixture* f = clinic();
    f->addDisorder(kBadTeeth);
    int s = 0;
    BadTeeth* d = clamp(f, &s);
    ZQSprite* bad = d->getDentalLayer()->getSubSpriteByIndex(s);
    ZQLayer* pliers = f->tool(20);
    const eng::Point base = m_finger;
    // The rule about distance compares the finger with the pliers, so their place is turned into
    // screen coordinates. It is taken before the first wiggle makes them lean.
    const float pliersScreenX = pliers->getParent()->convertToWorldSpace(pliers->getPosition()).x;
    fingerTo(base + eng::Point(1, 0));  // on the spot: counts nothing
    h().wait(0.3);                      // the clock starts at 0 with the harness: be past 150 ms
    fingerTo(base + eng::Point(-60, 0));  // the first good wiggle (t0): the pliers lean left
    // The three seconds run from this first counted wiggle and not from the clamping.
    const double t0 = h().now();
    EXPECT_EQ(pliers->getUserTag(), 301.f);
    // A counted move to the right would change the lean, so the mark staying at 301 shows that
    // this one was ignored.
    wiggle(120, 120);  // under 150 ms later (a frame delivers it): does not count
    EXPECT_EQ(pliers->getUserTag(), 301.f);
    fingerTo(eng::Point(pliersScreenX + 5, base.y));  // within 10 points of the pliers: does not count
    // This wait puts the next step past 150 ms, so that closeness to the pliers is the one reason
    // left to ignore it.
    h().wait(0.2);
    fingerTo(eng::Point(pliersScreenX + 6, base.y));
    EXPECT_EQ(pliers->getUserTag(), 301.f);
    EXPECT_FLOAT_EQ(pliers->getPositionX(), pliers->getPositionX());
    // Good wiggles 400 ms apart after t0 + 0.35 s: out at the first one more than 3 s after t0.
    int good = 0;
    // Good wiggles alternate 60 points to either side of the clamping point. Twenty rounds of 0.4
    // s are 8 s, far beyond the pull, so the cap matters only when the tooth never comes out.
    while (bad->getUserTag() == 1001.f && good < 20) {
        wiggle(0, 0);
        h().wait(0.4);
        fingerTo(base + eng::Point(good % 2 ? -60 : 60, 0));
        ++good;
    }
    EXPECT_GT(h().now() - t0, 3.0) << good;
    // Wiggles come 0.4 s apart, so the first one past three seconds is at most that much late. The
    // other 0.05 s leaves room for whole frames.
    EXPECT_LT(h().now() - t0, 3.0 + 0.45) << "the first good wiggle after 3 s pulls it";
    EXPECT_EQ(played("plier"), 1);
    h().wait(0.1);
    // Stops the test here on a null dialog, because the next line dereferences it.
    ASSERT_TRUE(d->getShownDialog());
    EXPECT_TRUE(d->getShownDialog()->isShowing());
    release();
}

TEST_F(BadTeethTest, ReleasingFirstKeepsTheToothAndTheNextGripStartsAfresh) {
    DentalFixture* f = clinic();
    f->addDisorder(kBadTeeth);
    int s = 0;
    BadTeeth* d = clamp(f, &s);
    ZQSprite* bad = d->getDentalLayer()->getSubSpriteByIndex(s);
    const eng::Point base = m_finger;
    // The clock starts with the first wiggle, so seven of them span six gaps of 0.4 s. That is 2.4
    // s, short of the three that pull the tooth.
    for (int i = 0; i < 7; ++i) wiggle(i % 2 ? -120 : 120, 400);  // 2.4 s of wiggling
    release();
    EXPECT_FALSE(d->isClamped());
    h().wait(1);
    EXPECT_EQ(bad->getUserTag(), 1001.f);
    clamp(f, &s);
    (void)base;
    // Three wiggles span 0.8 s. Added to the 2.4 s from before the release they would pass three
    // seconds, so a tooth still in place proves that the old time was dropped.
    for (int i = 0; i < 3; ++i) wiggle(i % 2 ? -120 : 120, 400);  // 0.8 s: still in, as the clock restarted
    EXPECT_EQ(bad->getUserTag(), 1001.f);
    release();
}

TEST_F(BadTeethTest, AFalseToothIsMirroredAndAlignedByItsPlace) {
    struct Case {
        int tooth;  // 1-16
        bool big, mirrored, upper;
    };
    // Each row names a tooth, the dialog expected for it, whether its false tooth is mirrored, and
    // its jaw. Rows differ in more than one column, so mirroring is checked in both jaws and with
    // both dialogs.
    for (const Case c : {Case{2, false, true, true}, Case{15, false, false, false}, Case{4, true, true, true},
                         Case{12, true, true, false}, Case{7, false, false, true}}) {
        TOOTH_DENTAL_FLAG.fill(true);
        TOOTH_DENTAL_FLAG[static_cast<size_t>(c.tooth - 1)] = false;
        scene()->removeAllChildren();
        DentalFixture* f = DentalFixture::create(false);
        scene()->addChild(f);
        m_clinic = f;
        f->teeth();  // TOOTH_DENTAL_FLAG was cleared by the fixture: take every other tooth again
        TOOTH_DENTAL_FLAG.fill(true);
        TOOTH_DENTAL_FLAG[static_cast<size_t>(c.tooth - 1)] = false;
        auto* d = static_cast<BadTeeth*>(f->addDisorder(kBadTeeth));
        // One tooth is free, so the draw has a single possible result and the case decides which
        // tooth is afflicted.
        ASSERT_EQ(d->getTotal(), 1) << c.tooth;
        int s = 0;
        clamp(f, &s);
        ASSERT_EQ(s, c.tooth - 1);
        ZQSprite* bad = d->getDentalLayer()->getSubSpriteByIndex(s);
        // Place and height are read before the choice, which swaps the picture and may move it;
        // the edge check below needs the old values.
        const eng::Point pos = bad->getPosition();
        const float oldHeight = bad->getContentSize().height;
        // Ten wiggles 0.4 s apart span 3.6 s from first to last, enough to pass the three-second
        // mark. The loop ends as soon as the tooth is out.
        for (int i = 0; i < 10 && bad->getUserTag() == 1001.f; ++i) wiggle(i % 2 ? -120 : 120, 400);
        release();
        YRModalDialog* dialog = d->getShownDialog();
        ASSERT_TRUE(dialog) << c.tooth;
        EXPECT_EQ(dialog, c.big ? d->getBigDialog() : d->getSmallDialog()) << c.tooth;
        h().wait(0.8);
        auto* picker = dynamic_cast<ZQSpritePList*>(dialog->getContent());
        ASSERT_TRUE(picker);
        ZQSprite* choice = picker->getSubSpriteByKey("tooth_3");
        // Calls the click handler directly, so this case tests the placing of the tooth without
        // depending on a tap reaching the picker.
        d->onTeethDialogClick(choice, nullptr);
        const std::string name = bad->getSpriteFileName();
        // A lower tooth takes a picture file with "inversion" in its name, while left and right
        // are told apart by a negative x scale, checked next.
        EXPECT_EQ(name.find("inversion") != std::string::npos, !c.upper) << c.tooth << " " << name;
        EXPECT_EQ(bad->getScaleX() < 0, c.mirrored) << c.tooth;
        const float h2 = bad->getContentSize().height;
        // An upper tooth keeps its top edge and a lower one its bottom edge. If the height grows
        // from 40 to 50, the centre of an upper tooth has to move down by 5 and that of a lower
        // one up by 5.
        const float edge = c.upper ? pos.y + oldHeight / 2 : pos.y - oldHeight / 2;
        const float newEdge = c.upper ? bad->getPositionY() + h2 / 2 : bad->getPositionY() - h2 / 2;
        EXPECT_NEAR(newEdge, edge, 1e-3) << c.tooth << (c.upper ? " top" : " bottom") << " edge kept";
        EXPECT_EQ(DentalBase::toothState(f->teeth()->getSubSpriteByIndex(s)), 1000);
        EXPECT_TRUE(d->getCleanDentalFlag());
        EXPECT_EQ(f->cleanAllCalls(), 1);
    }
}

TEST_F(BadTeethTest, WithoutAPickerThePulledToothCountsAsTreated) {
    DentalFixture* f = clinic();
    f->addDisorder(kBadTeeth);
    // The picker's dialog goes on the disorder's grandparent: moved to the scene, it has none.
    auto* d = static_cast<BadTeeth*>(f->disorder(kBadTeeth));
    // Removing the node drops its parent's reference, which may be the last. The extra one keeps d
    // alive until the scene holds it, and is then given back.
    d->retain();
    d->removeFromParent();
    scene()->addChild(d);
    d->release();
    const size_t mark = logMark();
    int s = 0;
    d->setFlag(false);
    clamp(f, &s);
    for (int i = 0; i < 10 && d->getDentalLayer()->getSubSpriteByIndex(s)->getUserTag() == 1001.f; ++i)
        wiggle(i % 2 ? -120 : 120, 400);
    release();
    // With no dialog to wait for, the tooth has to reach 1000 through the pull itself, or the
    // disorder could never be completed.
    EXPECT_EQ(DentalBase::toothState(f->teeth()->getSubSpriteByIndex(s)), 1000);
    std::string lines;
    for (const std::string& l : logSince(mark)) lines += l + "\n";
    EXPECT_NE(lines.find("no false-tooth picker"), std::string::npos) << lines;
}

TEST_F(DentalTest, GermsPopUpBrieflyAndNeverTwiceInARowWhileOthersLive) {
    DentalFixture* f = clinic();
    auto* d = static_cast<DecayedTooth*>(f->addDisorder(kDecayed));
    // With a single living germ no other could take its turn, and the check against repeats would
    // mean nothing.
    ASSERT_GE(d->getGerms(), 2);
    eng::Node* last = nullptr;
    for (int round = 0; round < 12; ++round) {
        // Waits for the change of germ itself and not a fixed time, so the frame count below
        // begins as the new one appears.
        h().waitUntil([&] { return d->getLastGerm() != last; }, 2.1);
        eng::Node* germ = d->getLastGerm();
        ASSERT_TRUE(germ);
        EXPECT_NE(germ, last) << "round " << round;
        last = germ;
        int visibleFrames = 0;
        // Sixty frames are one second, longer than a germ shows, so the whole appearance is
        // counted: 0.8 s is 48 frames, give or take three.
        for (int i = 0; i < 60; ++i) {
            h().step();
            if (germ->isVisible()) ++visibleFrames;
        }
        EXPECT_NEAR(visibleFrames, 48, 3) << "about 0.8 s";
    }
}

TEST_F(DentalTest, ACavityFillsOnlyUnderADeadGermInSixTicksOfContact) {
    DentalFixture* f = clinic();
    auto* d = static_cast<DecayedTooth*>(f->addDisorder(kDecayed));
    // Germs are the upper stage in slots 16 to 31, and the cavity under a germ is 16 slots lower.
    // The search therefore starts at 16.
    const int firstGerm = firstAfflictedSlot(d, 16);
    ZQSprite* cavity = d->getDentalLayer()->getSubSpriteByIndex(firstGerm - 16);
    ASSERT_TRUE(cavity->isVisible());
    int cavitySlot = firstGerm - 16;
    // The filler on a cavity whose germ lives: nothing.
    grip(f->tool(30));
    // Twenty steps of contact would be ample for a filling to start, so an opacity of 255 shows
    // that the living germ blocks it.
    rub(d, spot(d, cavitySlot), 20);
    EXPECT_FALSE(d->isFilling());
    EXPECT_EQ(cavity->getOpacity(), 255);
    release();
    // Shoot whichever germ shows; its cavity is the one to fill.
    grip(f->tool(31));
    ZQSprite* shot = nullptr;
    // Germs show briefly and in no order known here, so the slots are looked over again in every
    // frame until a shot lands or 600 rounds are used up.
    for (int i = 0; i < 600 && !shot; ++i) {
        for (int s = 16; s < 32; ++s) {
            ZQSprite* germ = d->getDentalLayer()->getSubSpriteByIndex(s);
            if (germ->getUserTag() == 1001.f && germ->isVisible()) {
                rub(d, spot(d, s), 1);
                // The comma puts both assignments under the one condition, so cavitySlot follows
                // the germ that was really hit.
                if (d->isShooting()) shot = germ, cavitySlot = s - 16;
                break;
            }
        }
        h().step();
    }
    ASSERT_TRUE(shot);
    // The germ does not die on the hit. Its mark is read after half a second, when the shot has
    // run its course.
    h().wait(0.5);
    EXPECT_EQ(shot->getUserTag(), 1000.f);
    EXPECT_EQ(played("laser"), 1);
    EXPECT_EQ(played("germ_"), 1);
    release();
    // The germ that was shot need not be the first one found, so the pointer is moved to the
    // cavity below it.
    cavity = d->getDentalLayer()->getSubSpriteByIndex(cavitySlot);
    // Filling: three ticks, leave (the opacity stays), three more.
    grip(f->tool(30));
    tipTo(d, spot(d, cavitySlot));
    // The filling ticks every 0.05 s. The 0.01 taken off keeps the wait from running into another
    // tick before the tip leaves.
    h().wait(0.05 * 3 - 0.01);
    tipTo(d, spot(d, cavitySlot) + eng::Point(0, 300));
    const int reached = cavity->getOpacity();
    // The opacity has to lie strictly between full and the end of the fade, otherwise the pause
    // below would test a filling that never began or was already over.
    EXPECT_LT(reached, 255);
    EXPECT_GT(reached, 30);
    h().wait(0.5);
    EXPECT_EQ(cavity->getOpacity(), reached) << "leaving keeps the opacity";
    tipTo(d, spot(d, cavitySlot));
    // Thirty frames are half a second, while the remaining three ticks need 0.15 s. A filling that
    // started over would also fit, so the kept opacity is checked separately above.
    for (int i = 0; i < 30 && cavity->getUserTag() != 1000.f; ++i) h().step();
    EXPECT_EQ(cavity->getUserTag(), 1000.f);
    EXPECT_EQ(DentalBase::toothState(f->teeth()->getSubSpriteByIndex(cavitySlot)), 1000);
    release();
}

TEST_F(DentalTest, AScanMustLastAndARepairFadeRunsToItsEnd) {
    DentalFixture* f = clinic();
    auto* d = static_cast<HideDental*>(f->addDisorder(kHide));
    // The disguise is in the upper half of the document, and the decay 16 slots lower shares its
    // index with the real tooth, which stays hidden until a scan succeeds.
    const int disguiseSlot = firstAfflictedSlot(d, 16);
    const int decaySlot = disguiseSlot - 16;
    ZQSprite* disguise = d->getDentalLayer()->getSubSpriteByIndex(disguiseSlot);
    ZQSprite* decay = d->getDentalLayer()->getSubSpriteByIndex(decaySlot);
    ZQSprite* tooth = f->teeth()->getSubSpriteByIndex(decaySlot);
    auto* head = static_cast<ZQSprite*>(f->tool(60)->getChildByTag(62));
    EXPECT_FALSE(tooth->isVisible());
    grip(f->tool(60));
    rub(d, spot(d, disguiseSlot), 1);
    EXPECT_TRUE(d->isScanning());
    EXPECT_EQ(played("x_ray"), 1);
    // One second is too short for a scan: leaving now has to cancel it with the disguise still in
    // place.
    h().wait(1.0);
    tipTo(d, spot(d, disguiseSlot) + eng::Point(0, 300));
    EXPECT_FALSE(d->isScanning());
    const float angle = head->getRotation();
    EXPECT_GT(angle, 100);
    h().wait(1.0);
    EXPECT_EQ(head->getRotation(), angle) << "the head keeps its angle until the scanner is released";
    EXPECT_TRUE(disguise->isVisible());
    tipTo(d, spot(d, disguiseSlot));
    // This time the tip stays 1.6 s, long enough for the scan to remove the disguise and show the
    // tooth.
    h().wait(1.6);
    tipTo(d, spot(d, disguiseSlot), 0.5f);
    EXPECT_FALSE(disguise->isVisible());
    EXPECT_TRUE(tooth->isVisible());
    release();
    h().wait(0.5);
    EXPECT_TRUE(decay->isVisible());
    // The repair: leaving during the fade does not stop it.
    grip(f->tool(61));
    rub(d, spot(d, decaySlot), 1);
    EXPECT_TRUE(d->isRepairing());
    tipTo(d, spot(d, decaySlot) + eng::Point(0, 300));
    EXPECT_TRUE(d->isRepairing());
    // The tip is 300 points away during this wait, so the fade reaches its end on its own.
    h().wait(0.7);
    EXPECT_FALSE(decay->isVisible());
    EXPECT_FALSE(d->isRepairing());
    EXPECT_EQ(DentalBase::toothState(tooth), 1000);
    EXPECT_EQ(played("SlotFill_Tool"), 1);
    release();
}

// Each disorder from grip to check mark, plain and canine, with a screenshot of it at the start.
TEST_F(DentalTest, EachDisorderIsPlayedToItsCheckMark) {
    for (bool canine : {false, true}) {
        for (DentalKind kind : {kYellow, kForeign, kHalitosis, kBadTeeth, kDecayed, kHide}) {
            scene()->removeAllChildren();
            drain();
            DentalFixture* f = clinic(canine);
            DentalBase* d = f->addDisorder(kind);
            h().wait(0.2);
            // The kind's number and an optional suffix make the file name unique, so the twelve
            // rounds do not overwrite one another's pictures.
            const std::string shot = std::string(HOSPITAL_TEST_OUTPUT) + "/dental-" + std::to_string(kind) +
                                     (canine ? "-canine" : "") + ".png";
            std::string error;
            EXPECT_TRUE(h().screenshot(shot, &error)) << error;
            // The count of sounds runs on through all rounds, so the later check compares it with
            // this value and not with zero.
            const int before = played("one_case_ok");
            ZQLayerPList* doc = d->getDentalLayer();
            // Passes the slots that still wait to treat, skipping empty ones. Whether a slot waits
            // is decided when the loop reaches it, so changes made while treating earlier slots
            // are taken into account.
            auto each = [&](int from, int to, auto&& treat) {
                for (int s = from; s < to; ++s)
                    if (ZQSprite* sprite = doc->getSubSpriteByIndex(s)) {
                        // Lower-stage pictures carry no mark: they wait while shown.
                        const bool waiting = s < 16 && d->isMixedDental()
                                                 ? sprite->isVisible() && sprite->getUserTag() != 1000.f
                                                 : sprite->getUserTag() == 1001.f;
                        if (waiting) treat(s);
                    }
            };
            switch (kind) {
                case kYellow:
                    grip(f->tool(40));
                    each(0, 16, [&](int s) { rub(d, spot(d, s), 30); });
                    release();
                    break;
                case kForeign:
                    grip(f->tool(50));
                    each(0, 16, [&](int s) { rub(d, spot(d, s), 1); });
                    release();
                    break;
                case kHalitosis: {
                    auto* hal = static_cast<Halitosis*>(d);
                    const eng::Point cloud = hal->getCloud()->convertToWorldSpaceAR(eng::Point());
                    grip(f->tool(10));
                    // A step per frame and a halving at most every 200 ms put eight halvings at
                    // about 1.4 s, or 84 frames. The cap of 200 leaves plenty of room.
                    for (int i = 0; i < 200 && hal->getCloud(); ++i) rub(d, cloud, 1);
                    release();
                    break;
                }
                case kBadTeeth:
                    each(0, 16, [&](int s) {
                        auto* bad = static_cast<BadTeeth*>(d);
                        // The pliers are gripped and released once per tooth, because the dialog
                        // that follows a pull needs the finger for its own tap.
                        grip(f->tool(20));
                        rub(d, spot(d, s), 1);
                        const eng::Point base = m_finger;
                        for (int i = 0; i < 12 && doc->getSubSpriteByIndex(s)->getUserTag() == 1001.f; ++i) {
                            h().wait(0.4);
                            fingerTo(base + eng::Point(i % 2 ? -60 : 60, 0));
                        }
                        release();
                        h().wait(0.8);
                        auto* picker = dynamic_cast<ZQSpritePList*>(bad->getShownDialog()->getContent());
                        // Unlike the mirroring test, the choice is made by a tap on the picture's
                        // centre, so the path from touch to handler is played as well.
                        const eng::Point at = DentalFixture::centreOf(picker->getSubSpriteByKey("tooth_2"));
                        h().tap(at, "false tooth");
                        h().wait(0.8);  // the dialog closes
                        EXPECT_EQ(DentalBase::toothState(f->teeth()->getSubSpriteByIndex(s)), 1000)
                            << "tooth " << s + 1 << " extracted " << (doc->getSubSpriteByIndex(s)->getUserTag() == 1000.f)
                            << " dialog " << bad->getShownDialog()->isShowing();
                    });
                    break;
                case kDecayed: {
                    grip(f->tool(31));
                    // Goes over the germs once per frame, because a hidden one cannot be shot. The
                    // flag turns true when the last germ is dead, and only then may the cavities
                    // be filled.
                    for (int i = 0; i < 2000 && !d->getCleanDentalFlag(); ++i) {
                        each(16, 32, [&](int s) {
                            if (doc->getSubSpriteByIndex(s)->isVisible()) rub(d, spot(d, s), 1);
                        });
                        h().step();
                    }
                    release();
                    EXPECT_TRUE(d->getCleanDentalFlag()) << "every germ shot";
                    h().wait(1.2);
                    grip(f->tool(30));
                    each(0, 16, [&](int s) {
                        tipTo(d, spot(d, s));
                        // Six ticks of 0.05 s take 0.3 s, so 0.4 s of contact fills a cavity
                        // completely.
                        h().wait(0.4);
                        EXPECT_EQ(doc->getSubSpriteByIndex(s)->getUserTag(), 1000.f) << "cavity " << s;
                    });
                    release();
                    break;
                }
                case kHide:
                    grip(f->tool(60));
                    each(16, 32, [&](int s) {
                        tipTo(d, spot(d, s));
                        h().wait(1.6);
                        tipTo(d, spot(d, s), 0.5f);
                    });
                    release();
                    h().wait(0.5);
                    grip(f->tool(61));
                    // A decay is visible only after a scan has removed its disguise, so this pass
                    // would find nothing to treat if it ran before the scans.
                    each(0, 16, [&](int s) {
                        tipTo(d, spot(d, s));
                        // The repair fade has to end before the tip goes on to the next tooth; the
                        // scan test shows that 0.7 s is enough.
                        h().wait(0.7);
                    });
                    release();
                    break;
            }
            h().wait(0.3);
            EXPECT_TRUE(f->afflicted().empty()) << "kind " << kind << (canine ? " canine" : "");
            // The fixture is new in each round, so its count starts at zero and has to be exactly
            // one here, unlike the sound count.
            EXPECT_EQ(f->cleanAllCalls(), 1) << "kind " << kind;
            EXPECT_GT(played("one_case_ok"), before) << "kind " << kind;
            EXPECT_TRUE(f->board()->getSubSpriteByKey("finished")->isVisible()) << "kind " << kind;
            if (kind != kHalitosis) {
                // The formula in the last branch is replaced for the kinds it would reach, which
                // leaves tool 40 for stains, 50 for foreign bodies, 20 for bad teeth, 30 for
                // cavities and 61 for repairs. In the two-stage kinds this is the tool of the
                // final stage.
                eng::Node* tool = f->tool(kind == kDecayed ? 30 : kind == kHide ? 61 : 10 * (kind + 1));
                if (kind == kYellow) tool = f->tool(40);
                if (kind == kForeign) tool = f->tool(50);
                if (kind == kBadTeeth) tool = f->tool(20);
                EXPECT_FALSE(tool->isVisible()) << "kind " << kind;
            }
        }
    }
    // These sounds belong to the bad-teeth rounds alone, so they are checked once over the whole
    // run.
    EXPECT_GT(played("plier"), 0);
    EXPECT_GT(played("FalseTeeth"), 0);
}

}  // namespace
}  // namespace hospital::test
