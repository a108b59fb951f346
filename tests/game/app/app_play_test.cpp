// The game as a child meets it, in-process: the launch timeline, lifecycle, the hand-over scene and
// the curtain, on the generated assets and the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/UserDefaults.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Harness.h"
#include "src/app/Common.h"
#include "src/app/Curtain.h"
#include "src/app/Middle.h"
#include "src/app/SessionTimer.h"
#include "src/game/common/GameState.h"
#include "src/game/common/SpritePatient.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "shell/headless/GameShellApplication.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;

// The shared start for tests that run on the generated assets. Each call returns a fresh copy, so
// a test can set more on it, such as a settings path, without touching the others.
HarnessOptions gameOptions() {
    HarnessOptions o;
    o.assetRoot = HOSPITAL_ASSET_ROOT;
    o.skipUnseenFrames = true;  // nothing here looks at pixels
    return o;
}

// One bridge log entry cut down to what the tests compare: the action's code, its text and the
// virtual time it was logged at.
struct Bridge {
    int code;
    std::string text;
    double time;
};

// Bridge actions after the entry index from.
std::vector<Bridge> bridgeSince(const Harness& h, size_t from = 0) {
    std::vector<Bridge> out;
    const auto entries = h.log().entries();
    // The index runs over the whole log and not over bridge entries alone, so a mark taken from
    // the harness fits as it is. A start at or past the end gives an empty list.
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i].type == "bridge") out.push_back({entries[i].code, entries[i].text, entries[i].time});
    return out;
}

int countCode(const std::vector<Bridge>& actions, int code) {
    int n = 0;
    for (const Bridge& b : actions) n += b.code == code ? 1 : 0;
    return n;
}

// Both halves are needed: the name alone would not tell that the transition into the scene has
// ended.
bool settled(const Harness& h, const char* scene) {
    return h.sceneName() == scene && !eng::Director::getInstance()->isInTransition();
}

// Keeps the path of a settings file for a test that launches more than once. Only a test that puts
// m_settings into its options uses it.
class GamePlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side off each other's file.
        m_settings = fs::temp_directory_path() / ("app-play-" + std::to_string(::getpid()) + ".plist");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, and a file that was never written is no error, so
        // tests without a settings file pass through here as well.
        fs::remove(m_settings, ec);
    }
    fs::path m_settings;
};

TEST_F(GamePlayTest, AFreshInstallFadesToTheLobbyAndRefreshesTheSessionWithoutAnInterstitial) {
    Harness h(gameOptions());
    ASSERT_TRUE(h.boot()) << h.error();
    EXPECT_TRUE(h.log().contains("scene", "Splash"));
    ASSERT_TRUE(h.waitUntil([&] { return settled(h, "Welcome"); }, 1.0));
    // The tolerance is two and a half frames at 60 per second, about 0.042 s.
    EXPECT_NEAR(h.now(), 0.5, 2.5 / 60) << "the fade takes 0.5 s";
    EXPECT_TRUE(h.log().contains("scene", "Welcome"));

    // Waiting for the difference brings the clock to about 1.9 s whichever frame ended the fade.
    // The 0.15 s that follow carry it to about 2.05 s, so the two checks bracket the 2 s mark.
    h.wait(1.9 - h.now());
    EXPECT_EQ(countCode(bridgeSince(h), 21), 0) << "nothing before 2 s";
    h.wait(0.15);
    const std::vector<Bridge> actions = bridgeSince(h);
    ASSERT_EQ(countCode(actions, 21), 1);
    for (const Bridge& b : actions) {
        if (b.code == 21) {
            // With position 0 rfind can match only at the very start, so this is a prefix check.
            EXPECT_EQ(b.text.rfind(",1,", 0), 0u) << b.text;
            EXPECT_NEAR(b.time, 2.0, 1.5 / 60);
        }
        if (b.code == 22) {
            EXPECT_NE(b.text.find(SessionTimer::kRatingMessage), std::string::npos);
        }
    }
    EXPECT_EQ(countCode(actions, 22), 1);
    EXPECT_EQ(countCode(actions, 41), 1);
    EXPECT_EQ(countCode(actions, 31), 0) << "no interstitial on the very first launch";
    // The default is true, so a missing key would fail here; the launch must have stored false.
    EXPECT_FALSE(eng::UserDefaults::instance().getBool("isFirstRunAfterInstall", true));
    EXPECT_EQ(ZQUtils::getEffectCount(), Common::kCommonEffectCount);
}

// Each pass builds a new Harness on the same file and destroys it at the end of the pass, so a
// launch finds only what the ones before it stored.
TEST_F(GamePlayTest, ThreeLaunchesOnOneSettingsFileKeepTheFirstRunFlags) {
    HarnessOptions o = gameOptions();
    o.settingsPath = m_settings.string();
    for (int launch = 1; launch <= 3; ++launch) {
        Harness h(o);
        ASSERT_TRUE(h.boot()) << h.error();
        h.wait(2.1);
        eng::UserDefaults& defaults = eng::UserDefaults::instance();
        // Asked with the default true, so the key must be stored as false by 2.1 s, on the first
        // launch as on the later ones.
        EXPECT_FALSE(defaults.getBool("_firstRun2", true)) << launch;
        if (launch == 1) {
            // _firstRun is the key that tells the launches apart: it is absent through the first
            // one and present from the second on, when isFirstRunAfterInstall turns false.
            EXPECT_FALSE(defaults.hasKey("_firstRun"));
            EXPECT_TRUE(ZQUtils::isFirstRunAfterInstall()) << "the whole first run is a first run";
        } else {
            EXPECT_TRUE(defaults.hasKey("_firstRun")) << launch;
            EXPECT_FALSE(ZQUtils::isFirstRunAfterInstall()) << launch;
        }
        const std::vector<Bridge> actions = bridgeSince(h);
        EXPECT_EQ(countCode(actions, 31), launch == 1 ? 0 : 1) << launch;
        for (const Bridge& b : actions)
            if (b.code == 31) {
                EXPECT_NEAR(b.time, 2.0, 1.5 / 60) << launch;
            }
    }
}

// The limit is 30 s and belongs to the long side: 29.999 s is only logged, while exactly 30.0 s
// brings the interstitial.
TEST_F(GamePlayTest, AShortAbsenceIsOnlyLoggedAndALongOneBringsTheInterstitialAndARefresh) {
    Harness h(gameOptions());
    ASSERT_TRUE(h.boot()) << h.error();
    // Lets the launch's own actions at 2 s go by, so that bridge entries after the mark come from
    // the resume alone.
    h.wait(3);

    h.mark();
    h.background();
    h.foreground(29.999);
    EXPECT_TRUE(
        h.log().contains("log", "applicationWillEnterForeground: session resume less than: 30000", h.markIndex()));
    // Longer than the two seconds after which a refresh would come, so a late one would show up in
    // the next check.
    h.wait(2.5);
    EXPECT_TRUE(bridgeSince(h, h.markIndex()).empty()) << "nothing at once, nothing two seconds later";
    EXPECT_EQ(ZQUtils::getEffectCount(), Common::kCommonEffectCount) << "the common list is back";

    h.mark();
    h.background();
    h.foreground(30.0);
    std::vector<Bridge> actions = bridgeSince(h, h.markIndex());
    // Has to be an ASSERT, since the next line reads the first element.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].code, 31) << "the interstitial at once";
    EXPECT_FALSE(h.log().contains("log", "session resume less than", h.markIndex()));
    // Brackets the resume timer in the way the launch test does: at 1.9 s there is still only the
    // interstitial, and by 2.05 s the two later actions have come.
    h.wait(1.9);
    EXPECT_EQ(bridgeSince(h, h.markIndex()).size(), 1u);
    h.wait(0.15);
    actions = bridgeSince(h, h.markIndex());
    EXPECT_EQ(countCode(actions, 21), 1);
    EXPECT_EQ(countCode(actions, 22), 1);
    EXPECT_EQ(countCode(actions, 41), 0) << "the resume timer does the first two steps only";
    EXPECT_EQ(countCode(actions, 31), 1);
}

// The road through the title and the stand-ins: the lobby's patient, the hand-over, the treatment room and back.
TEST_F(GamePlayTest, ATreatmentKeepsItsSoundsAcrossTheBackgroundAndTheBackButtonReturnsToTheLobby) {
    Harness h(gameOptions());
    ASSERT_TRUE(h.boot()) << h.error();
    ASSERT_TRUE(h.waitUntil([&] { return settled(h, "Welcome"); }, 1.0));
    h.wait(0.6);  // the title's sign has grown
    std::string why;
    // On failure why carries the reason, which the assertion then prints.
    ASSERT_TRUE(h.tapNode("begin", &why)) << why;
    h.wait(4.3);  // the ride to the roof and back
    ASSERT_TRUE(h.tapNode("SpritePatient", &why)) << why;
    ASSERT_TRUE(h.waitUntil([&] { return h.sceneName() == "Heal"; }, 2.0));
    // This line is logged while the record still has no disease, hence -1. The line for the way
    // back, checked further down, shows 13, the disease taken in between, and jump 1 in place of
    // 2.
    EXPECT_TRUE(h.log().contains("log", "Middle: room 2 model 0 disease -1 sex 1 jump 2 complete 2"));
    EXPECT_TRUE(h.log().contains("sound", "playEffect sound/transition.mp3"));
    // Guards the dereference on the next line.
    ASSERT_TRUE(g_clickSprite);
    EXPECT_EQ(g_clickSprite->getDiseaseIndex(), 13) << "the first ENT patient of the run";
    // The common list accounts for 31 of these entries, which leaves 42 for the treatment.
    EXPECT_EQ(ZQUtils::getEffectCount(), 73);

    h.background();
    h.foreground(1);
    EXPECT_EQ(ZQUtils::getEffectCount(), 73) << "the common list and the treatment's list again";
    // The count alone would not show that the restored entries can be played, so one is played by
    // its key.
    EXPECT_NE(ZQUtils::playEffect("eye_drops"), ZQUtils::kNoSound);

    h.wait(0.6);
    // A name that begins with # finds a node by its tag, here 3103.
    ASSERT_TRUE(h.tapNode("#3103", &why)) << why;
    ASSERT_TRUE(h.waitUntil([&] { return settled(h, "Welcome"); }, 2.0));
    EXPECT_TRUE(h.log().contains("log", "Middle: room 2 model 0 disease 13 sex 1 jump 1 complete 2"));
    h.wait(0.6);
    EXPECT_FALSE(g_clickSprite) << "the lobby lets the record go when its curtain has opened";
    EXPECT_EQ(ZQUtils::getEffectCount(), 73) << "a hand-over to the lobby registers nothing";
}

// Kept as written: muted music leaves looping effects running through the background.
TEST_F(GamePlayTest, BackgroundWithMusicMutedAndALoopingEffectComesBackCleanly) {
    Harness h(gameOptions());
    ASSERT_TRUE(h.boot()) << h.error();
    h.wait(1);
    ZQUtils::setIsBGMusicMute(true);
    // The second argument makes the effect loop, so it is still running when the game goes to the
    // background.
    EXPECT_NE(ZQUtils::playEffect("respirator", true), ZQUtils::kNoSound);
    h.background();
    h.wait(1);
    h.foreground(40);
    h.wait(2.5);
    EXPECT_EQ(h.sceneName(), "Welcome");
    // A first launch brings no interstitial of its own, so the single one comes from the 40 s
    // absence, which is over the 30 s limit.
    EXPECT_EQ(countCode(bridgeSince(h), 31), 1);
}

// Middle goes where the record's jump type says, and registers sounds only for the treatment room.
TEST_F(GamePlayTest, TheHandOverFollowsTheJumpType) {
    Harness h(gameOptions());
    ASSERT_TRUE(h.boot()) << h.error();
    ASSERT_TRUE(h.waitUntil([&] { return settled(h, "Welcome"); }, 1.0));
    h.wait(0.6);
    struct Case {
        int jump;  // 0: no record
        const char* destination;
        int entries;
    };
    // Jump 1 and a missing record both end in the lobby, and only the log line checked below tells
    // them apart. Jump 3 has no destination, so Middle itself stays the running scene.
    for (const Case& c : {Case{2, "Heal", 73}, Case{1, "Welcome", 31}, Case{0, "Welcome", 31}, Case{3, "Middle", 31}}) {
        // Brings the list back to the 31 common entries; otherwise the 73 of the Heal case would
        // carry over into the cases after it.
        Common::loadEffect();
        if (c.jump == 0) {
            g_clickSprite = nullptr;
        } else {
            SpritePatient* record = SpritePatient::create();
            record->setRoomType(CLICK_ENT_ROOM);
            record->setJumpType(static_cast<JumpType>(c.jump));
            // Middle::scene() takes no argument, so the record reaches the hand-over through this
            // global.
            g_clickSprite = record;
        }
        // Limits the log checks to this case. Without it, lines from an earlier pass would satisfy
        // them.
        const size_t mark = h.log().size();
        eng::Director::getInstance()->replaceScene(Middle::scene());
        h.wait(0.1);
        EXPECT_EQ(h.sceneName(), c.destination) << c.jump;
        EXPECT_EQ(ZQUtils::getEffectCount(), c.entries) << c.jump;
        EXPECT_TRUE(h.log().contains("log", "onEnterTransitionDidFinish: removeUnusedTextures...", mark)) << c.jump;
        EXPECT_EQ(h.log().contains("log", "no routing record: to the lobby", mark), c.jump == 0);
        if (c.jump == 3) {
            EXPECT_NE(h.findNode("Middle/ZQSprite"), nullptr) << "the curtain stays showing";
        }
        h.wait(0.6);
    }
}

// The curtain's ride, against the window of 1024 × 768 design points.
class CurtainTest : public GameHarnessTest {};

TEST_F(CurtainTest, ClosingAndOpeningPassTheirPlacesAndAnglesAndCallTheHandlerAtTheEnd) {
    eng::Node* curtain = Curtain::addClosed(scene());
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getZOrder(), Curtain::kZOrder);
    int closed = 0, opened = 0;
    // The handlers only count, so the checks can tell a call that came early, twice or not at all.
    Curtain::close(curtain, [&] { ++closed; });
    struct Sample {
        int frames;  // from the start of the ride
        float x, angle;
    };
    // No frame has run yet, so the curtain already stands at the start of its ride, left of the
    // window.
    EXPECT_TRUE(at(curtain->getPosition(), eng::Point(-750, 384)));
    int done = 0;
    // The ride is linear over 30 frames. Halfway from -750 to 512 is -119, and the angle has come
    // down to 9 on its way to 0.
    for (const Sample& s : {Sample{15, -119, 9}, Sample{30, 512, 0}}) {
        // Samples count from the start of the ride, so only the difference is stepped: 15 frames,
        // then 15 more.
        h().step(s.frames - done);
        done = s.frames;
        EXPECT_NEAR(curtain->getPosition().x, s.x, 0.01) << s.frames;
        EXPECT_FLOAT_EQ(curtain->getPosition().y, 384) << s.frames;
        EXPECT_NEAR(curtain->getRotationX(), s.angle, 1e-3) << s.frames;
        EXPECT_EQ(closed, s.frames == 30 ? 1 : 0) << s.frames;
    }
    EXPECT_TRUE(h().log().contains("sound", "playEffect sound/transition.mp3"));

    Curtain::open(curtain, [&] { ++opened; });
    done = 0;
    // From 512 to 1874 is 1362 points, so frame 29 gives 512 + 1362 * 29 / 30 = 1828.6. That
    // sample also proves that the handler does not run one frame early.
    for (const Sample& s : {Sample{15, 1193, -5}, Sample{29, 1828.6f, -9.6666667f}, Sample{30, 1874, -10}}) {
        h().step(s.frames - done);
        done = s.frames;
        EXPECT_NEAR(curtain->getPosition().x, s.x, 0.01) << s.frames;
        EXPECT_NEAR(curtain->getRotationX(), s.angle, 1e-3) << s.frames;
        EXPECT_EQ(opened, s.frames == 30 ? 1 : 0) << s.frames;
    }
    // The opening ride must not call the closing handler again.
    EXPECT_EQ(closed, 1);
}

// The game's answers to the runner: layout keys from the layout documents, and where a toolkit node
// claims touches.
class EmptyGameScene : public GameShellApplication {
public:
    // Starts with the blank application's launch in place of the game's own, while the rest of
    // GameShellApplication still answers the harness. The nodes under test then have the scene to
    // themselves.
    bool launch() override { return BlankApplication().launch(); }
};

TEST(GameSeams, LayoutKeysAndTouchAreasComeFromTheGame) {
    Harness h(gameOptions());
    ASSERT_TRUE(h.boot(std::make_unique<EmptyGameScene>())) << h.error();
    ZQSpritePList* layout = ZQSpritePList::create("test/layout/order.plist", false);
    ASSERT_NE(layout, nullptr);
    h.runningScene()->addChild(layout);
    ZQSprite* button = ZQSprite::create("test/layout/box.png");
    button->setPosition(eng::Point(700, 600));
    // With the anchor in the corner the node's origin is exactly (700, 600), so local coordinates
    // simply add to it.
    button->setAnchorPoint(eng::Point(0, 0));
    button->setCustomizeTouchRect(eng::Rect(10, 20, 40, 60), true);
    h.runningScene()->addChild(button, 0, 77);

    eng::Node* second = h.findNode("second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, layout->getSubNodeByKey("second"));
    // A path of type name and key leads to the same node as the key alone.
    EXPECT_EQ(h.findNode("ZQSpritePList/second"), second);
    std::string why;
    eng::Point point;
    // A node that exists but is hidden gets no touch point, and why tells this apart from a name
    // that was not found.
    EXPECT_FALSE(h.touchPointOf("third", &point, &why));
    EXPECT_EQ(why, "found it hidden");
    // The rectangle starts at (10, 20) and is 40 by 60, so its centre is (30, 50) in the node,
    // which is (730, 650) in the scene.
    ASSERT_TRUE(h.touchPointOf("#77", &point, &why)) << why;
    EXPECT_TRUE(at(point, eng::Point(730, 650))) << "the centre of the customize touch rectangle";
    // Once the rectangle is cancelled, the touch point falls back to the centre of the node's
    // content.
    button->cancelCustomizeTouchRect();
    ASSERT_TRUE(h.touchPointOf("#77", &point, &why)) << why;
    const eng::Size size = button->getContentSize();
    EXPECT_TRUE(at(point, eng::Point(700 + size.width / 2, 600 + size.height / 2)));
}

// Without the curtain picture and the sounds the game says so and still routes.
TEST(GameWithoutAssets, MissingPicturesAndSoundsAreLoggedAndTheRoadStillWorks) {
    const fs::path empty = fs::temp_directory_path() / ("app-no-assets-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    HarnessOptions o;
    o.assetRoot = empty.string();
    {
        // The harness lives in an inner block so that it is gone before its asset folder is
        // removed.
        Harness h(o);
        ASSERT_TRUE(h.boot()) << h.error();
        ASSERT_TRUE(h.waitUntil([&] { return settled(h, "Welcome"); }, 1.0));
        h.wait(0.6);
        EXPECT_TRUE(h.log().contains("log", "disease/curtain.png"));
        EXPECT_TRUE(h.log().contains("sound", "sound/button.mp3 -> missing"));
        EXPECT_TRUE(h.log().contains("log", "no \"begin\" sign; the lobby opens without its title"));
        // Without the building the patient stands on the first ward's floor.
        h.drag(eng::Point(512, 600), eng::Point(512, 200), 0.5);
        h.wait(0.5);
        std::string why;
        ASSERT_TRUE(h.tapNode("SpritePatient", &why)) << why;
        EXPECT_TRUE(h.waitUntil([&] { return h.sceneName() == "Heal"; }, 2.0));
    }
    fs::remove_all(empty);
}

}  // namespace
}  // namespace hospital::test
