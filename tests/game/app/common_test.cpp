// The game-wide services: the common effects, the background track, banner and interstitials.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "src/app/Common.h"
#include "src/toolkit/utils/ZQSettings.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "tests/game/utils/UtilsFixture.h"

namespace hospital::test {
namespace {

// Puts Common back to its start before and after each test, because its track index and
// interstitial count are static and would carry over. Log lines are collected in logLines as the
// tag, a space and the text.
class CommonTest : public UtilsTest {
protected:
    void SetUp() override {
        UtilsTest::SetUp();
        Common::reset();
        eng::setLogSink(
            [this](const std::string& tag, const std::string& line) { logLines.push_back(tag + " " + line); });
    }
    void TearDown() override {
        Common::reset();
        // A seed left set would decide the draws of whatever test runs next in this process.
        ZQUtils::clearRunSeed();
        UtilsTest::TearDown();
    }
    // Takes the shell calls recorded since the last take, so each call to this helper counts only
    // new interstitials. Calls of other kinds taken along with them are dropped.
    int interstitials() {
        const auto calls = m_shell.take();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "void 31 "));
    }
    std::vector<std::string> logLines;
};

TEST_F(CommonTest, LoadEffectLeavesExactlyTheCommonEffectsInOrder) {
    ZQUtils::addEffect("sound/patient/germ_1.mp3");  // a treatment's effect from before
    Common::loadEffect();
    ASSERT_EQ(ZQUtils::getEffectCount(), Common::kCommonEffectCount);
    const auto& effects = Common::commonEffects();
    for (int i = 0; i < Common::kCommonEffectCount; ++i) {
        // Looks each effect up by the key made from its path, so the test covers the key rule as
        // well as the order.
        const std::string key = ZQUtils::effectKeyForPath(effects[static_cast<size_t>(i)]);
        EXPECT_EQ(ZQUtils::getEffectIndexByKey(key.c_str()), i) << key;
    }
    // -1 is the answer for a key that is not registered, so the treatment's effect was removed and
    // not just moved behind the common ones.
    EXPECT_EQ(ZQUtils::getEffectIndexByKey("germ_1"), -1);
    EXPECT_EQ(ZQUtils::getEffectIndexByKey("button"), 0);
    EXPECT_EQ(ZQUtils::getEffectIndexByKey("camera"), 1);  // the one .wav
    // Index 30 is the last of the 31 entries.
    EXPECT_EQ(ZQUtils::getEffectIndexByKey("34"), 30);
    Common::loadEffect();  // again, as every foreground does
    EXPECT_EQ(ZQUtils::getEffectCount(), Common::kCommonEffectCount);
}

TEST_F(CommonTest, TheSameTrackKeepsPlayingAndAnotherOneRestartsIt) {
    // Counts only starts since the last check. The final check expects one start of track 1,
    // although the track has by then been started twice in all.
    auto starts = [this](const char* track) {
        int n = 0;
        for (const std::string& line : audio())
            if (line.rfind(std::string("playBackgroundMusic ") + track, 0) == 0) ++n;
        return n;
    };
    Common::playBgMusic(1);
    // The second request for the same track must not start it again.
    Common::playBgMusic(1);
    EXPECT_EQ(starts("sound/background1.mp3"), 1);
    Common::playBgMusic(2);
    EXPECT_EQ(starts("sound/background2.mp3"), 1);
    Common::playBgMusic(1);
    EXPECT_EQ(starts("sound/background1.mp3"), 1) << "back from the treatment room the lobby track starts again";
    EXPECT_EQ(Common::s_bgMusicIndex, 1);
}

TEST_F(CommonTest, TheBannerCarriesTheAdUnitSetting) {
    ASSERT_TRUE(ZQSettings::instance().loadString(
        "<plist version=\"1.0\"><dict><key>adUnitId</key><string>unit-7</string></dict></plist>"));
    Common::showAds();
    const auto calls = m_shell.take();
    ASSERT_EQ(calls.size(), 1u);
    // Compares only the beginning, up to the ad unit and its comma; what follows is left open.
    EXPECT_EQ(calls[0].rfind("void 12 5,-2,-1,0,0,unit-7,", 0), 0u) << calls[0];
}

// Unforced requests show at the third call at the earliest and the fifth at the latest, whatever the
// draws; a forced one shows at once and starts the count again.
TEST_F(CommonTest, InterstitialsComeEveryThreeToFiveCallsOrAtOnceWhenForced) {
    // Both values lie outside what the seeds can give, so the first seed replaces them.
    int earliest = 99, latest = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        eng::Random::seed(seed);
        Common::reset();
        int call = 0;
        // The check comes before the next request, so call holds the number of the request that
        // showed. With the third one showing, the loop ends at 3. The limit of 10 ends it if
        // nothing ever shows.
        while (interstitials() == 0 && call < 10) {
            Common::showChartBoost(false, false);
            ++call;
        }
        interstitials();
        earliest = std::min(earliest, call);
        latest = std::max(latest, call);
        EXPECT_EQ(Common::s_chartBoostCount, 0);
    }
    // These are equalities, so over the 200 seeds both ends of the range must really occur.
    EXPECT_EQ(earliest, 3);
    EXPECT_EQ(latest, 5);

    Common::showChartBoost(false, false);
    Common::showChartBoost(true, false);
    EXPECT_EQ(interstitials(), 1);
    EXPECT_EQ(Common::s_chartBoostCount, 0);
    // Together with the unforced request before the forced one these would make three, enough to
    // show for some draws. With the count restarted they are only two, which is too few for any
    // draw.
    Common::showChartBoost(false, false);
    Common::showChartBoost(false, false);
    EXPECT_EQ(interstitials(), 0) << "the forced one restarted the count";
    // This is the third request since the restart, where an unforced one shows only for some
    // draws. The second flag makes it certain.
    Common::showChartBoost(false, true);
    EXPECT_EQ(interstitials(), 1);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "ZQUtils showChartBoost: show chart boost integration."),
              logLines.end());
}

// A seeded run draws from the seed and the number of reseeds, never from the clock.
TEST_F(CommonTest, SeededRunsReseedFromTheSeedAndTheReseedCount) {
    // Six numbers out of a thousand each make it very unlikely that two different sequences agree
    // by chance.
    auto draws = [] {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i) out.push_back(ZQUtils::randomInt(1000));
        return out;
    };
    ZQUtils::setRunSeed(7);
    ZQUtils::randomize();
    const std::vector<int> first = draws();
    // Moves the clock between the reseeds; the later comparison at yet another time shows that it
    // has no part in the draws.
    m_clock.advance(12.5);
    ZQUtils::randomize();
    const std::vector<int> second = draws();
    EXPECT_NE(first, second) << "each reseed moves on";

    // Setting the seed also starts the reseed count over, so the next two reseeds give first and
    // second again.
    ZQUtils::setRunSeed(7);
    m_clock.advance(100);
    ZQUtils::randomize();
    EXPECT_EQ(draws(), first) << "the same seed and count give the same draws at another time";
    ZQUtils::randomize();
    EXPECT_EQ(draws(), second);

    ZQUtils::setRunSeed(8);
    ZQUtils::randomize();
    EXPECT_NE(draws(), first);
}

}  // namespace
}  // namespace hospital::test
