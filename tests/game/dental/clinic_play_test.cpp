// The dental clinic from a fresh launch, as a child reaches it: the lobby's ENT patient five times
// backed out, the sixth opens the clinic; the clinic player treats every tooth and the game fades to
// the completion scene 3.3 s after the last one, then back to the lobby.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/scene/Director.h"
#include "shell/headless/Application.h"
#include "shell/headless/ClinicPlayer.h"
#include "shell/headless/Harness.h"
#include "src/game/common/GameState.h"
#include "src/game/dental/DentalBase.h"
#include "src/game/dental/Patient.h"
#include "src/toolkit/layout/ZQSpritePList.h"

namespace hospital::test {
namespace {

struct Visit {
    int look = -1;
    std::vector<int> kinds;
};

bool settled(const Harness& h, const char* scene) {
    return h.sceneName() == scene && !eng::Director::getInstance()->isInTransition();
}

bool anyAfflicted(Patient* clinic) {
    ZQLayerPList* teeth = clinic->getToothLayer();
    for (int i = 0; teeth && i < teeth->getSubNodeCount(); ++i)
        if (DentalBase::toothState(teeth->getSubSpriteByIndex(i)) == kToothAfflicted) return true;
    return false;
}

// One launch: the lobby, five ENT visits backed out, the clinic played to the lobby again.
Visit playClinic(uint32_t seed, eng::Size size) {
    HarnessOptions options;
    options.assetRoot = HOSPITAL_ASSET_ROOT;
    options.seed = seed;
    options.width = static_cast<int>(size.width);
    options.height = static_cast<int>(size.height);
    options.skipUnseenFrames = true;  // nothing here looks at pixels
    Harness h(options);
    Visit visit;
    EXPECT_TRUE(h.boot()) << h.error();
    EXPECT_TRUE(h.waitUntil([&] { return settled(h, "Welcome"); }, 1.0));
    h.wait(0.6);
    std::string why;
    EXPECT_TRUE(h.tapNode("begin", &why)) << why;
    h.wait(4.3);
    for (int i = 0; i < 2; ++i) {
        h.drag(eng::Point(512, 600), eng::Point(512, 300), 0.3);
        h.wait(0.5);
    }
    for (int disease : {13, 14, 15, 16, 17}) {
        EXPECT_TRUE(h.tapNode("ward2", &why)) << why << " before disease " << disease;
        EXPECT_TRUE(h.waitUntil([&] { return h.sceneName() == "Heal"; }, 3.0));
        EXPECT_TRUE(h.log().contains("log", "Heal: room 2 disease " + std::to_string(disease)));
        h.wait(1.5);
        EXPECT_TRUE(h.tapNode("#3103", &why)) << why;
        EXPECT_TRUE(h.waitUntil([&] { return settled(h, "Welcome"); }, 3.0));
        h.wait(2.1);  // the back tap's 2 s gate
    }
    EXPECT_TRUE(h.tapNode("ward2", &why)) << why;
    EXPECT_TRUE(h.waitUntil([&] { return settled(h, "Heal"); }, 3.0));
    EXPECT_TRUE(h.log().contains("log", "Heal: room 2 disease 32"));
    Patient* clinic = ClinicPlayer::findClinic();
    EXPECT_TRUE(clinic);
    if (!clinic) return visit;
    visit.look = clinic->getLook();
    visit.kinds = clinic->getDisorderKinds();
    EXPECT_TRUE(h.waitUntil([&] { return h.findNode("#3103") && h.findNode("#3103")->isVisible(); }, 2.0));
    h.wait(1.0);  // the curtain is open

    EXPECT_TRUE(h.application() && h.application()->open("play-clinic"));
    double lastTooth = -1;
    const bool reached = h.waitUntil(
        [&] {
            if (h.sceneName() == "Complete") return true;
            if (lastTooth < 0 && !anyAfflicted(clinic)) lastTooth = h.now();
            return false;
        },
        240.0);
    EXPECT_TRUE(reached) << "seed " << seed;
    for (const std::string& line : h.log().texts("log"))
        EXPECT_EQ(line.find("ClinicPlayer: gave up"), std::string::npos) << "seed " << seed << ": " << line;
    EXPECT_GT(lastTooth, 0);
    EXPECT_NEAR(h.now() - lastTooth, 3.3, 0.05) << "seed " << seed;
    EXPECT_TRUE(h.waitUntil([&] { return settled(h, "Welcome"); }, 8.0));
    EXPECT_TRUE(h.log().contains("log", "jump 1 complete 1"));
    return visit;
}

// Launches with one seed after another until the clinics have drawn every kind and the vampire; the
// draws depend on everything the lobby and the rooms drew before, so no seed list is kept.
TEST(ClinicPlay, FromTheLobbyEveryDisorderIsTreatedAndTheGameGoesOnToCompletionAndBack) {
    std::set<int> kinds, looks;
    for (uint32_t seed = 1; seed <= 16 && (kinds.size() < 6 || !looks.count(2)); ++seed) {
        const Visit v = playClinic(seed, eng::Size(1024, 768));
        looks.insert(v.look);
        kinds.insert(v.kinds.begin(), v.kinds.end());
    }
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(looks.count(2)) << "the vampire";
}

TEST(ClinicPlay, OnAWideScreenToo) { playClinic(4, eng::Size(1366, 768)); }

}  // namespace
}  // namespace hospital::test
