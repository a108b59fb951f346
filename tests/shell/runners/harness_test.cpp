// The harness and the headless runner on the demo scene, with real GL through EGL.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/UserDefaults.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/demo/DemoScene.h"
#include "shell/headless/DemoApplication.h"
#include "shell/headless/Harness.h"
#include "shell/headless/HeadlessMain.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital {
namespace {

namespace fs = std::filesystem;

// The process id in the folder name keeps runs at the same time apart. Within one process the same
// name gives the same path, so a later test or loop round overwrites the earlier file. The folder
// is created on demand; the file is not.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("runners-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

// Reads in blocks of 4096 bytes until a read returns 0, with no change to zero bytes or line ends.
// A file that cannot be opened gives the same empty string as an empty one, which loadPng() treats
// as a failure.
std::string readFile(const fs::path& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}

eng::Image* loadPng(const fs::path& path) {
    const std::string bytes = readFile(path);
    eng::Image* image = eng::Image::create();
    if (bytes.empty() || !image->initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        return nullptr;
    return image;
}

// The log lines of one tag (the file utilities may have logged about the asset root before).
std::vector<std::string> linesOf(const Harness& h, const std::string& tag) {
    std::vector<std::string> out;
    // The tag of a log line is kept in the entry's extra field; entries of other types use that
    // field for other things, so both are compared.
    for (const auto& e : h.log().entries())
        if (e.type == "log" && e.extra == tag) out.push_back(e.text);
    return out;
}

// The default is the 1024 by 768 window in which the button lies at 512, 230. A wider window moves
// centred parts: at 1366 the button is at 683, 230.
HarnessOptions options(int width = 1024, int height = 768) {
    HarnessOptions o;
    o.width = width;
    o.height = height;
    o.assetRoot = HOSPITAL_ASSET_ROOT;
    return o;
}

TEST(Harness, TheDemoButtonAnswersATapAndNothingElseDoes) {
    Harness h(options());
    ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
    EXPECT_EQ(h.sceneName(), "Demo");
    EXPECT_EQ(h.log().texts("scene"), std::vector<std::string>{"Demo"});
    {
        // Only one harness can run at a time, so this boot is refused as a setup error. The inner
        // scope destroys the refused one first, so the check after it also covers its destructor.
        Harness second(options());
        EXPECT_FALSE(second.boot(createDemoApplication()));
        EXPECT_EQ(second.bootError(), Harness::BootError::Setup);
    }
    EXPECT_EQ(h.sceneName(), "Demo") << "the refused harness left the running one alone";

    h.tap(eng::Point(20, 20));  // the background
    EXPECT_TRUE(linesOf(h, "demo").empty());
    eng::Node* button = h.findNode("Menu/#4");
    ASSERT_NE(button, nullptr);
    h.tap(h.centreOf(button));
    EXPECT_EQ(linesOf(h, "demo"), std::vector<std::string>{"demo: tapped"});
    // A drag that starts on the button and leaves it is no tap. It takes a frame down, one move a
    // frame for 0.2 s and a frame up.
    const uint64_t before = h.frames();
    // The finger ends far from the button, so the count of demo lines stays at the one from the
    // tap before. At 60 frames a second 0.2 s makes 12 moves.
    h.drag(h.centreOf(button), eng::Point(900, 700), 0.2);
    EXPECT_EQ(h.frames() - before, 1u + 12u + 1u);
    EXPECT_EQ(linesOf(h, "demo").size(), 1u);
    // A touch left active after the finger went up would disturb the gestures that follow.
    EXPECT_EQ(eng::Director::getInstance()->getTouchDispatcher()->getActiveTouchCount(), 0u);
}

// A node is touched at the centre of what it answers to, and the log names it.
TEST(Harness, NodesAreTappedAtTheirCentreAndTheLogNamesThem) {
    Harness h(options(1366, 768));
    ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
    eng::Point point;
    ASSERT_TRUE(h.touchPointOf("Menu/#4", &point));
    EXPECT_NEAR(point.x, 683, 0.5);  // centred on the wider window
    EXPECT_NEAR(point.y, 230, 0.5);
    ASSERT_TRUE(h.tapNode("Menu/#4"));
    EXPECT_TRUE(h.log().contains("input", "tap Menu/#4 at 683 230"));
    EXPECT_TRUE(h.log().contains("log", "demo: tapped"));
    std::string why;
    // The size of the log marks the start of the search below; without it the input entry of the
    // successful tap above would be found.
    const size_t before = h.log().size();
    EXPECT_FALSE(h.tapNode("#99", &why));
    EXPECT_EQ(why, "no node with tag 99");
    EXPECT_FALSE(h.log().contains("input", "", before)) << "nothing is touched when the node is missing";
    EXPECT_EQ(h.windowRect(), eng::Rect(0, 0, 1366, 768));
}

TEST(Harness, BackgroundStopsTheSceneAndTheAbsenceIsOnTheClock) {
    Harness h(options());
    ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
    eng::Node* rotating = h.findNode("#" + std::to_string(eng::demo::kRotatingTag));
    ASSERT_NE(rotating, nullptr);
    // Lets the node turn first, so that the later comparison is made with an angle that is not 0.
    h.wait(0.5);
    const float before = rotating->getRotation();
    EXPECT_GT(before, 0.0f);

    h.background();
    EXPECT_TRUE(h.isInBackground());
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    // The clock goes on in the background while the paused director leaves the rotation alone.
    h.wait(1.0);
    EXPECT_FLOAT_EQ(rotating->getRotation(), before);

    // Read after the wait, so the difference checked next is exactly the 31 seconds of absence.
    const double away = h.now();
    h.foreground(31);
    EXPECT_DOUBLE_EQ(h.now(), away + 31);
    h.step(1);
    // The first frame back has dt 0: the absence does not reach the actions.
    EXPECT_FLOAT_EQ(rotating->getRotation(), before);
    h.wait(0.5);
    EXPECT_GT(rotating->getRotation(), before);
    EXPECT_TRUE(h.log().contains("lifecycle", "foreground after 31s"));
    EXPECT_TRUE(h.log().contains("sound", "pauseBackgroundMusic"));
    EXPECT_TRUE(h.log().contains("sound", "resumeBackgroundMusic"));
}

// A stand-in for the game: plays a sound, calls the bridge and changes scene through a fade.
class FadingApplication : public DemoApplication {
public:
    bool launch() override {
        // The scene is set up by the base class first. The sound and the bridge call follow within
        // the launch, and so come before the first scene entry in the log.
        if (!DemoApplication::launch()) return false;
        eng::AudioEngine::getInstance()->playEffect("sound/none.mp3");
        ZQUtils::callaction_void(14, "");  // through the desktop stand-in into the log
        return true;
    }
    void fadeToPlainScene() {
        eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, eng::Scene::create()));
    }
};

TEST(Harness, SoundsBridgeActionsAndSceneChangesAreLogged) {
    const fs::path logPath = scratch("events.jsonl");
    HarnessOptions o = options();
    o.logPath = logPath.string();
    Harness h(o);
    auto app = std::make_unique<FadingApplication>();
    // The harness takes ownership at boot, so the plain pointer is fetched before the move and is
    // good only as long as the harness keeps the application.
    FadingApplication* fading = app.get();
    ASSERT_TRUE(h.boot(std::move(app))) << h.error();
    fading->fadeToPlainScene();
    h.step(2);
    EXPECT_EQ(h.sceneName(), "Scene");  // the incoming scene, while the fade plays
    EXPECT_TRUE(eng::Director::getInstance()->isInTransition());
    // Longer than the 0.5 s fade, so the transition has ended and a second scene entry would have
    // been logged by now.
    h.wait(1.0);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());

    std::vector<std::string> types;
    // Joins each entry as type:text, with :extra only when there is one, and leaves out plain log
    // lines, whose number may vary. The bridge call has an empty text and shows as "bridge:"; its
    // code is checked in the file below.
    for (const auto& e : h.log().entries())
        if (e.type != "log") types.push_back(e.type + ":" + e.text + (e.extra.empty() ? "" : ":" + e.extra));
    const std::vector<std::string> expected = {
        "sound:playEffect sound/none.mp3 loop=0 -> 4294967295", "bridge:", "scene:Demo",
        "scene:Scene:TransitionFade"};  // once, when the fade starts; not again when it ends
    EXPECT_EQ(types, expected);
    // The harness is still alive here, so the entries must reach the file while it runs and not
    // only when it closes.
    const std::string text = readFile(logPath);
    EXPECT_NE(text.find("\"type\":\"bridge\",\"code\":14"), std::string::npos) << text;
}

// A yes/no box goes through the stand-in, which answers from the script; the answer reaches the
// asking object in the next frame.
class Asker : public eng::Ref {
public:
    void onAnswer(int value, const char* text) { answers.push_back(std::to_string(value) + ":" + text); }
    std::vector<std::string> answers;
};

TEST(Harness, MessageBoxesAreAnsweredWithoutAWindow) {
    Harness h(options());
    ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
    ASSERT_NE(h.platformShell(), nullptr);
    h.platformShell()->addScriptedAnswer(0);
    // Adopting takes over the reference that new created, without adding one, so the object is
    // freed when the pointer goes.
    eng::RefPtr<Asker> asker = eng::RefPtr<Asker>::adopt(new Asker());
    ZQUtils::showMessageYesNo("Leave?|Really leave?|Yes|No", 5, asker.get(), &Asker::onAnswer);
    EXPECT_TRUE(asker->answers.empty());  // not while the request is still being made
    h.step(2);
    EXPECT_EQ(asker->answers, std::vector<std::string>{"0:"});
    EXPECT_TRUE(h.log().contains("bridge", "Leave?|Really leave?|Yes|No"));
}

TEST(Harness, ARunStartsFromFreshSettingsAndTheSeed) {
    uint32_t first = 0;
    // Each round builds and destroys its own harness, as two cannot run together. The first round
    // leaves a saved setting behind and uses up a random number; the second must see neither the
    // key nor a different first draw.
    for (int run = 0; run < 2; ++run) {
        Harness h(options());
        ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
        EXPECT_FALSE(eng::UserDefaults::instance().hasKey("runners-test")) << "run " << run;
        eng::UserDefaults::instance().setBool("runners-test", true);
        // Flushed on purpose: a setting that was only in memory would not show whether stored ones
        // are kept out of the next run.
        ASSERT_TRUE(eng::UserDefaults::instance().flush());
        const uint32_t draw = eng::Random::next();
        if (run == 0) first = draw;
        else EXPECT_EQ(draw, first);
    }
}

std::string statusOf(const Harness& h) {
    // A missing node and a node of another type both end as null here, so the comparison in the
    // test fails with a readable text instead of a crash.
    auto* status = dynamic_cast<eng::LabelTTF*>(h.findNode("#" + std::to_string(eng::demo::kStatusTag)));
    return status ? status->getString() : "(no status label)";
}

TEST(DemoScene, KeysAndTwoFingerMovesAreLoggedOncePerGesture) {
    Harness h(options());
    ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
    h.keyBack();
    EXPECT_EQ(statusOf(h), "Back key");
    h.keyMenu();
    EXPECT_EQ(statusOf(h), "Menu key");
    // A one-finger drag over empty sky is no two-finger move; a pinch is, once however long it lasts.
    h.drag(eng::Point(100, 500), eng::Point(200, 520), 0.2);
    h.pinch(eng::Point(512, 300), 100, 200, 0.3);
    h.pinch(eng::Point(512, 300), 160, 60, 0.1);
    std::vector<std::string> lines = linesOf(h, "demo");
    // Back key, menu key and one line for each pinch. The one-finger drag must add none, nor may
    // the many moves of a pinch add more.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "demo: back key");
    EXPECT_EQ(lines[1], "demo: menu key");
    // Logged at the first move of each pinch, a step away from the start distance.
    EXPECT_EQ(lines[2].rfind("demo: two fingers moving, 10", 0), 0u) << lines[2];
    // Only the start of the line is compared, because the exact distance depends on the frame
    // steps. From 100 to 200 in 0.3 s is about 5.6 a frame, so the first move gives some 105; from
    // 160 to 60 in 0.1 s it gives some 143.
    EXPECT_EQ(lines[3].rfind("demo: two fingers moving, 1", 0), 0u) << lines[3];
    EXPECT_EQ(statusOf(h), "Two fingers");

    // A finger the menu took (on the green button) is not the layer's: the other one alone is no pair.
    eng::Node* button = h.findNode("Menu/#4");
    ASSERT_NE(button, nullptr);
    h.touchDown(0, h.centreOf(button));
    h.touchDown(1, eng::Point(100, 500));
    h.step();
    // A small move that stays on the button, so lifting the finger still counts as a tap.
    h.touchMove(0, h.centreOf(button) + eng::Point(5, 0));
    h.touchMove(1, eng::Point(150, 500));
    h.step();
    h.touchUp(0, h.centreOf(button));
    h.touchUp(1, eng::Point(150, 500));
    h.step();
    // The four lines from before and the tap. A sixth line would mean that the menu's finger had
    // been counted as half of a pair.
    EXPECT_EQ(linesOf(h, "demo").size(), 5u);
    EXPECT_EQ(linesOf(h, "demo").back(), "demo: tapped");
}

TEST(DemoScene, TheGameButtonsAnswerAndPlayTheTapSound) {
    Harness h(options());
    ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
    // The order matters for the music button, which is a switch: its first tap turns the music off
    // and its second turns it on again.
    const struct {
        int tag;
        const char* line;
    } cases[] = {
        {eng::demo::kBackButtonTag, "demo: back button"}, {eng::demo::kMenuButtonTag, "demo: menu button"},
        {eng::demo::kMusicButtonTag, "demo: music off"},  {eng::demo::kMusicButtonTag, "demo: music on"},
        {eng::demo::kInfoButtonTag, "demo: info button"}, {eng::demo::kTestButtonTag, "demo: test button"},
    };
    size_t sounds = 0;
    for (const auto& c : cases) {
        eng::Node* item = h.findNode("Menu/#" + std::to_string(c.tag));
        ASSERT_NE(item, nullptr) << c.line;
        h.tap(h.centreOf(item));
        // Read again after each tap, as linesOf() returns a copy and not a live view of the log.
        const std::vector<std::string> said = linesOf(h, "demo");
        ASSERT_FALSE(said.empty()) << c.line;
        EXPECT_EQ(said.back(), c.line);
        const std::vector<std::string> played = h.log().texts("sound");
        // The expected count goes up by one for each tap, so a silent button and one that plays
        // twice both fail. A failure ends the test, so the count cannot run out of step.
        ASSERT_EQ(played.size(), ++sounds) << c.line;
        // Compared only up to loop=0, since the rest of the entry holds the number returned for
        // the sound, which can differ from tap to tap.
        EXPECT_EQ(played.back().rfind("playEffect sound/button.mp3 loop=0", 0), 0u) << played.back();
    }

    // The test button shows its selected picture only while the finger is on it.
    auto* test =
        dynamic_cast<eng::MenuItemImage*>(h.findNode("#" + std::to_string(eng::demo::kTestButtonTag)));
    ASSERT_NE(test, nullptr);
    ASSERT_NE(test->getSelectedImage(), nullptr) << "test/btn_selected.png did not load";
    const eng::Point on = h.centreOf(test);
    // Touched by hand instead of with tap(), because the state between finger down and finger up
    // is what is checked.
    h.touchDown(0, on);
    h.step();
    EXPECT_TRUE(test->getSelectedImage()->isVisible());
    EXPECT_FALSE(test->getNormalImage()->isVisible());
    h.touchUp(0, on);
    h.step();
    EXPECT_FALSE(test->getSelectedImage()->isVisible());
    EXPECT_TRUE(test->getNormalImage()->isVisible());
}

TEST(DemoScene, TheCurtainSlidesInAndOutOnceAndTheSprayRuns) {
    Harness h(options(1366, 768));
    ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
    eng::Node* curtain = h.findNode("#" + std::to_string(eng::demo::kCurtainTag));
    ASSERT_NE(curtain, nullptr);
    ASSERT_NE(dynamic_cast<eng::Sprite*>(curtain), nullptr) << "the curtain picture did not load";
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Rect screen(0, 0, win.width, win.height);
    // The y axis points up, so a lower edge at or above the window height means that nothing of
    // the curtain is in view.
    EXPECT_GE(curtain->getBoundingBox().getMinY(), win.height) << "above the screen at the start";

    using namespace eng::demo;
    // Stops in the middle of the hold, so small differences in frame timing cannot move the check
    // into one of the slides.
    h.wait(kCurtainDelay + kCurtainSlide + kCurtainHold / 2);
    const eng::Rect closed = curtain->getBoundingBox();
    // The box is an upright rectangle, so holding two opposite corners of the screen means that it
    // covers all of it.
    EXPECT_TRUE(closed.containsPoint(eng::Point(0, 0)) &&
                closed.containsPoint(eng::Point(win.width, win.height)))
        << "closed over the whole screen";
    EXPECT_TRUE(curtain->isVisible());

    // The second half of the hold, the slide back and 0.1 s to spare for rounding to whole frames.
    h.wait(kCurtainHold / 2 + kCurtainSlide + 0.1f);
    EXPECT_FALSE(curtain->isVisible());
    EXPECT_GE(curtain->getBoundingBox().getMinY(), win.height) << "back above the screen";
    // Time enough for a repeated run to show itself.
    h.wait(2);
    EXPECT_FALSE(curtain->isVisible()) << "only once";

    auto* spray = dynamic_cast<eng::ParticleSystem*>(h.findNode("#" + std::to_string(kParticlesTag)));
    ASSERT_NE(spray, nullptr);
    EXPECT_NE(spray->getTexture(), nullptr) << "particles/spray.plist names its picture";
    EXPECT_GT(spray->getParticleCount(), 10u);
    // Live particles must lie inside the window; one that is off it fails and prints its x.
    for (const eng::Point& p : spray->getParticlePositions()) EXPECT_TRUE(screen.containsPoint(p)) << p.x;
}

// With no asset tree the demo still builds every part from pictures drawn in code and stays silent.
TEST(DemoScene, WithoutAssetsEveryPartIsDrawnInCode) {
    const fs::path empty = scratch("no-assets");
    // The folder exists but holds nothing, so each picture and sound is missing while the asset
    // root itself is valid.
    fs::create_directories(empty);
    HarnessOptions o = options();
    o.assetRoot = empty.string();
    Harness h(o);
    ASSERT_TRUE(h.boot(createDemoApplication())) << h.error();
    using namespace eng::demo;
    // Relies on the part tags being consecutive from the background to the curtain. A new part
    // outside that range would not be checked here.
    for (int tag = kBackgroundTag; tag <= kCurtainTag; ++tag)
        EXPECT_NE(h.findNode("#" + std::to_string(tag)), nullptr) << "part " << tag;
    // With pictures the curtain is a sprite; without them a plain colour layer takes its place
    // under the same tag, so code that looks it up must not count on one type.
    EXPECT_NE(dynamic_cast<eng::LayerColor*>(h.findNode("#" + std::to_string(kCurtainTag))), nullptr);
    for (int tag : {kBackButtonTag, kTestButtonTag, kButtonTag}) {
        h.tap(h.centreOf(h.findNode("Menu/#" + std::to_string(tag))));
    }
    EXPECT_EQ(linesOf(h, "demo"),
              (std::vector<std::string>{"demo: back button", "demo: test button", "demo: tapped"}));
    // Three buttons were tapped, but without the files no sound may be requested, not even one
    // that fails.
    EXPECT_TRUE(h.log().texts("sound").empty());
    h.wait(0.5);
    auto* spray = dynamic_cast<eng::ParticleSystem*>(h.findNode("#" + std::to_string(kParticlesTag)));
    ASSERT_NE(spray, nullptr);
    EXPECT_GT(spray->getParticleCount(), 10u);
}

TEST(HeadlessRunner, ScreenshotsHaveTheViewSizeAndShowTheDemo) {
    // The second width shows that the picture follows the window and that the button stays
    // centred.
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1366, 768}}) {
        const fs::path shot = scratch("shot-" + std::to_string(width) + ".png");
        const fs::path script = scratch("shot.script");
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before the runner opens it.
        std::ofstream(script) << "wait 5 frames\nexpect scene Demo\nscreenshot " << shot.string() << "\n";
        ShellOptions o;
        o.headless = true;
        o.demo = true;
        o.script = script.string();
        o.width = width;
        o.height = height;
        // The status is 0 only if each script line passed, so the scene was right and the picture
        // was written before it is loaded below.
        ASSERT_EQ(runHeadless(o, HOSPITAL_ASSET_ROOT), 0) << width;
        eng::Image* image = loadPng(shot);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), width);
        EXPECT_EQ(image->getHeight(), height);
        // The demo's sky-blue background in a corner, the green button at its place (512, 230 design,
        // centred on wider screens).
        const eng::Color4B corner = image->getPixel(3, 3);
        EXPECT_NEAR(corner.r, 120, 3);
        EXPECT_NEAR(corner.g, 190, 3);
        EXPECT_NEAR(corner.b, 230, 3);
        // Image rows count from the top and scene positions from the bottom, so y 230 becomes row
        // 768 - 230 = 538. The column is 512 in the first round and 683 in the second.
        const eng::Color4B button = image->getPixel(width / 2, height - 230);
        EXPECT_NEAR(button.r, 80, 3);
        EXPECT_NEAR(button.g, 170, 3);
        EXPECT_NEAR(button.b, 90, 3);
    }
}

TEST(HeadlessRunner, ExitStatusAndMessageForEachOutcome) {
    // A script, the exit status it must give and a piece of text that must appear somewhere on
    // stderr.
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    // Status 0 is a passed script, 1 a step that failed against the running demo, and 2 a script
    // that cannot be parsed or a file that cannot be read or written. The number between colons is
    // the script line, counting blank lines and comments: the bad tap after a wait, a blank line
    // and a comment is ":4:". In the first case quit ends the run, so the wrong scene expected
    // after it is never checked. Tag 4 is the green button and tag 17 the curtain, which is off
    // the window, then closed, then hidden as time passes.
    const Case cases[] = {
        {"tap 512 230\nexpect log demo: tapped\nquit\nexpect scene Nowhere\n", 0, "passed"},
        {"wait 2 frames\n\n# comment\ntap 512\nquit\n", 2, ":4: bad line: 'tap 512': tap: '512' is a number"},
        {"wait 1s\nexpect scene Welcome\n", 1, ":2: expect scene Welcome: found scene Demo"},
        {"expect node #99 exists\n", 1, ":1: expect node #99 exists: no node with tag 99"},
        {"expect node Menu/#4 at 10 10\n", 1, "found it at (512.0, 230.0)"},
        {"tap 20 20\nexpect log demo: tapped\n", 1, "no log line contains it"},
        {"foreground\n", 1, "not in the background"},
        {"screenshot /proc/forbidden/x.png\n", 2, "cannot write"},
        // What a child can touch: only what is there, shown and inside the window.
        {"tap Menu/#4\nexpect log demo: tapped\n", 0, "passed"},
        {"press Menu/#4 0.3\nexpect log demo: tapped\n", 0, "passed"},
        {"tap #99\n", 1, ":1: tap #99: #99: no node with tag 99"},
        {"wait 3s\ntap #17\n", 1, "tap #17: #17: found it hidden"},
        {"tap #17\n", 1, "is off the window"},  // the curtain waits above the window
        {"drag Menu/#4 to #17 0.2\n", 1, "to: #17: its centre"},
        {"tap 2000 100\n", 1, "(2000.0, 100.0) is off the window"},
        {"expect node #17 off screen\nexpect node #4 on screen\nwait 1.2s\nexpect node #17 on screen\n", 0,
         "passed"},
        {"expect node #17 on screen\n", 1, "is outside the window"},
        {"wait 3s\nexpect node #17 hidden\n", 0, "passed"},
        {"expect node #4 hidden\n", 1, "found it shown"},
        {"wait until node #17 visible\nwait until scene Demo\n", 0, "passed"},
        {"wait until scene Welcome within 0.5s\n", 1, "waited 0.5s: found scene Demo"},
        {"wait until node #99 visible within 0.2\n", 1, "waited 0.2s: no node with tag 99"},
        {"wait 3s\nwait until node #17 visible within 0.2\n", 1, "waited 0.2s: found it hidden"},
        // A mark: what happened before it does not count after it.
        {"mark\nexpect no log demo: tapped since mark\ntap 512 230\nexpect log demo: tapped since mark\n"
         "mark\nexpect no log demo: tapped since mark\nexpect log demo: tapped\n",
         0, "passed"},
        {"tap 512 230\nmark\nexpect log demo: tapped since mark\n", 1, "since the mark"},
        {"tap 512 230\nexpect no log demo: tapped\n", 1, "found log 'demo: tapped' at"},
        {"expect no bridge 14\n", 0, "passed"},
    };
    // Each case gets a fresh run of the demo, so times such as "wait 3s" count from its own start
    // and no log line carries over.
    for (const Case& c : cases) {
        const fs::path script = scratch("case.script");
        // Opening the stream empties the file, so nothing of a longer script from the round before
        // is left.
        std::ofstream(script) << c.script;
        ShellOptions o;
        o.headless = true;
        o.demo = true;
        o.script = script.string();
        ::testing::internal::CaptureStderr();
        const int status = runHeadless(o, HOSPITAL_ASSET_ROOT);
        // Fetched before the checks: it ends the capture, so their own messages reach the real
        // stderr and the next round can start a new one.
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Script and stderr are added to the message, as the line number alone would not tell
        // which case failed.
        EXPECT_EQ(status, c.status) << c.script << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.script << "\n" << err;
    }
    ShellOptions missing;
    missing.headless = true;
    missing.demo = true;
    // A name that no test creates. The folder does exist, so it is the file itself that cannot be
    // read.
    missing.script = scratch("does-not-exist.script").string();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runHeadless(missing, HOSPITAL_ASSET_ROOT), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read the script"), std::string::npos);
}

}  // namespace
}  // namespace hospital
