#pragma once
// The fixture on the harness's scene, the clinic's sounds registered, and finger helpers.
#include <algorithm>
#include <set>

#include "src/app/Common.h"
#include "src/app/Middle.h"
#include "tests/game/dental/DentalFixture.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {

class DentalTest : public GameHarnessTest {
protected:
    void SetUp() override {
        GameHarnessTest::SetUp();
        Common::loadEffect();
        for (const char* path : Middle::alwaysEffects()) ZQUtils::addEffectOnce(path);
        for (const char* path : Middle::roomEffects(2)) ZQUtils::addEffectOnce(path);
    }

    // Effects started whose path holds part (registration lines aside).
    int played(const std::string& part) const {
        int n = 0;
        for (const auto& e : const_cast<DentalTest*>(this)->h().log().entries())
            if (e.type == "sound" && e.text.rfind("playEffect ", 0) == 0 && e.text.find(part) != std::string::npos) ++n;
        return n;
    }
    // The tip offset a drag step will use: the two-tool disorders set theirs by the tool in hand.
    static eng::Point tipOffset(DentalBase* d) {
        if (dynamic_cast<DecayedTooth*>(d)) return d->getUsedTool() ? eng::Point(38.5f, 131) : eng::Point(-18, 132);
        if (dynamic_cast<HideDental*>(d)) return d->getUsedTool() ? eng::Point(-5, 100) : eng::Point(-83, 55);
        return d->getTouchOffset();
    }

    DentalFixture* clinic(bool canine = false) {
        DentalFixture* f = DentalFixture::create(canine);
        EXPECT_TRUE(f);
        scene()->addChild(f);
        m_clinic = f;
        return f;
    }

    void grip(ZQLayer* tool) {
        m_finger = DentalFixture::centreOf(tool);
        h().touchDown(1, m_finger);
        h().step();
    }
    // One drag step that puts the tip of d's tool on the world point (nudged by dx to make it a move).
    void tipTo(DentalBase* d, eng::Point world, float dx = 0) {
        m_finger = m_clinic->fingerFor(tipOffset(d), world + eng::Point(dx, 0));
        h().touchMove(1, m_finger);
        h().step();
    }
    // n drag steps resting on the point, one frame each.
    void rub(DentalBase* d, eng::Point world, int n) {
        for (int i = 0; i < n; ++i) tipTo(d, world, (i % 2) ? 0.5f : -0.5f);
    }
    void fingerTo(eng::Point p) {
        m_finger = p;
        h().touchMove(1, p);
        h().step();
    }
    void release() {
        h().touchUp(1, m_finger);
        h().step();
    }
    // The world centre of the disorder picture at slot.
    static eng::Point spot(DentalBase* d, int slot) {
        return DentalFixture::centreOf(d->getDentalLayer()->getSubSpriteByIndex(slot));
    }

    DentalFixture* m_clinic = nullptr;
    eng::Point m_finger;
};

}  // namespace hospital::test
