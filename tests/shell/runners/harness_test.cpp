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

fs::path scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("runners-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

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
    for (const auto& e : h.log().entries())
        if (e.type == "log" && e.extra == tag) out.push_back(e.text);
    return out;
}

HarnessOptions options(int width = 1024, int height = 768) {
    HarnessOptions o;
    o.width = width;
    o.height = height;
    o.assetRoot = HOSPITAL_ASSET_ROOT;
    return o;
}

TEST(Harness, TheDemoButtonAnswersATapAndNothingElseDoes) {
    Harness h(options());
    ASSERT_TRUE(h.boot()) << h.error();
    EXPECT_EQ(h.sceneName(), "Demo");
    EXPECT_EQ(h.log().texts("scene"), std::vector<std::string>{"Demo"});
    {
        Harness second(options());
        EXPECT_FALSE(second.boot());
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
    h.drag(h.centreOf(button), eng::Point(900, 700), 0.2);
    EXPECT_EQ(h.frames() - before, 1u + 12u + 1u);
    EXPECT_EQ(linesOf(h, "demo").size(), 1u);
    EXPECT_EQ(eng::Director::getInstance()->getTouchDispatcher()->getActiveTouchCount(), 0u);
}

TEST(Harness, BackgroundStopsTheSceneAndTheAbsenceIsOnTheClock) {
    Harness h(options());
    ASSERT_TRUE(h.boot()) << h.error();
    eng::Node* rotating = h.findNode("#" + std::to_string(eng::demo::kRotatingTag));
    ASSERT_NE(rotating, nullptr);
    h.wait(0.5);
    const float before = rotating->getRotation();
    EXPECT_GT(before, 0.0f);

    h.background();
    EXPECT_TRUE(h.isInBackground());
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());
    h.wait(1.0);
    EXPECT_FLOAT_EQ(rotating->getRotation(), before);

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
    FadingApplication* fading = app.get();
    ASSERT_TRUE(h.boot(std::move(app))) << h.error();
    fading->fadeToPlainScene();
    h.step(2);
    EXPECT_EQ(h.sceneName(), "Scene");  // the incoming scene, while the fade plays
    EXPECT_TRUE(eng::Director::getInstance()->isInTransition());
    h.wait(1.0);
    EXPECT_FALSE(eng::Director::getInstance()->isInTransition());

    std::vector<std::string> types;
    for (const auto& e : h.log().entries())
        if (e.type != "log") types.push_back(e.type + ":" + e.text + (e.extra.empty() ? "" : ":" + e.extra));
    const std::vector<std::string> expected = {
        "sound:playEffect sound/none.mp3 loop=0 -> 4294967295", "bridge:", "scene:Demo",
        "scene:Scene:TransitionFade"};  // once, when the fade starts; not again when it ends
    EXPECT_EQ(types, expected);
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
    ASSERT_TRUE(h.boot()) << h.error();
    ASSERT_NE(h.platformShell(), nullptr);
    h.platformShell()->addScriptedAnswer(0);
    eng::RefPtr<Asker> asker = eng::RefPtr<Asker>::adopt(new Asker());
    ZQUtils::showMessageYesNo("Leave?|Really leave?|Yes|No", 5, asker.get(), &Asker::onAnswer);
    EXPECT_TRUE(asker->answers.empty());  // not while the request is still being made
    h.step(2);
    EXPECT_EQ(asker->answers, std::vector<std::string>{"0:"});
    EXPECT_TRUE(h.log().contains("bridge", "Leave?|Really leave?|Yes|No"));
}

TEST(Harness, ARunStartsFromFreshSettingsAndTheSeed) {
    uint32_t first = 0;
    for (int run = 0; run < 2; ++run) {
        Harness h(options());
        ASSERT_TRUE(h.boot()) << h.error();
        EXPECT_FALSE(eng::UserDefaults::instance().hasKey("runners-test")) << "run " << run;
        eng::UserDefaults::instance().setBool("runners-test", true);
        ASSERT_TRUE(eng::UserDefaults::instance().flush());
        const uint32_t draw = eng::Random::next();
        if (run == 0) first = draw;
        else EXPECT_EQ(draw, first);
    }
}

TEST(HeadlessRunner, ScreenshotsHaveTheViewSizeAndShowTheDemo) {
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1366, 768}}) {
        const fs::path shot = scratch("shot-" + std::to_string(width) + ".png");
        const fs::path script = scratch("shot.script");
        std::ofstream(script) << "wait 5 frames\nexpect scene Demo\nscreenshot " << shot.string() << "\n";
        ShellOptions o;
        o.headless = true;
        o.script = script.string();
        o.width = width;
        o.height = height;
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
        const eng::Color4B button = image->getPixel(width / 2, height - 230);
        EXPECT_NEAR(button.r, 80, 3);
        EXPECT_NEAR(button.g, 170, 3);
        EXPECT_NEAR(button.b, 90, 3);
    }
}

TEST(HeadlessRunner, ExitStatusAndMessageForEachOutcome) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"tap 512 230\nexpect log demo: tapped\nquit\nexpect scene Nowhere\n", 0, "passed"},
        {"wait 2 frames\n\n# comment\ntap 512\nquit\n", 2, ":4: bad line: 'tap 512': usage: tap X Y"},
        {"wait 1s\nexpect scene Welcome\n", 1, ":2: expect scene Welcome: found scene Demo"},
        {"expect node #99 exists\n", 1, ":1: expect node #99 exists: no node with tag 99"},
        {"expect node Menu/#4 at 10 10\n", 1, "found it at (512.0, 230.0)"},
        {"tap 20 20\nexpect log demo: tapped\n", 1, "no log line contains it"},
        {"foreground\n", 1, "not in the background"},
        {"screenshot /proc/forbidden/x.png\n", 2, "cannot write"},
    };
    for (const Case& c : cases) {
        const fs::path script = scratch("case.script");
        std::ofstream(script) << c.script;
        ShellOptions o;
        o.headless = true;
        o.script = script.string();
        ::testing::internal::CaptureStderr();
        const int status = runHeadless(o, HOSPITAL_ASSET_ROOT);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.script << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.script << "\n" << err;
    }
    ShellOptions missing;
    missing.headless = true;
    missing.script = scratch("does-not-exist.script").string();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runHeadless(missing, HOSPITAL_ASSET_ROOT), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read the script"), std::string::npos);
}

}  // namespace
}  // namespace hospital
