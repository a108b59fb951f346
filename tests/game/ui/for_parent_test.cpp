// The parents' gate over an empty scene: passing at a steady pace, every way of closing without a pass,
// one gate at a time, the bird's sound, the drawn number, touches beside the panel, and layouts that
// cannot be built.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"
#include "src/toolkit/layout/ZQSpritePList.h"
#include "src/toolkit/sprite/ZQButton.h"
#include "src/toolkit/sprite/ZQSpriteAni.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRForParent.h"
#include "src/ui/YRModalDialog.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

// The scene that asks; counts passes.
class Caller : public eng::Node {
public:
    // The node is autoreleased, so SetUp puts it into the scene at once and the scene keeps it
    // from then on.
    static Caller* create() { return eng::createAutoreleased<Caller>(); }
    // Tag and text are joined by a space, so the 7 and "page" given by open() come back as "7
    // page", and a second pass would show as a second element.
    void onPassed(int tag, const std::string& text) { passes.push_back(std::to_string(tag) + " " + text); }
    void onClick(eng::Node*, void*) { ++belowClicks; }
    std::vector<std::string> passes;
    int belowClicks = 0;
};

class ForParentTest : public GameHarnessTest {
protected:
    // The tests in this fixture check nodes, flags and log lines and read no rendered picture.
    void configureHarness(HarnessOptions& options) override { options.skipUnseenFrames = true; }
    // The base set-up comes first because scene() is used below. The gate's showing flag is
    // static, so it is reset here as well as in TearDown.
    void SetUp() override {
        GameHarnessTest::SetUp();
        YRForParent::resetForTests();
        ZQUtils::addEffect("sound/close.mp3");
        caller = Caller::create();
        scene()->addChild(caller);
    }
    void TearDown() override {
        YRForParent::resetForTests();
        GameHarnessTest::TearDown();
    }
    // A gate asking for n taps (0: drawn), popped in.
    YRForParent* open(int n) {
        YRForParent::forceNextTapCount(n);
        YRForParent* gate = YRForParent::show<Caller>(caller, 100, &Caller::onPassed, 7, "page");
        h().wait(0.5);
        return gate;
    }
    // Only addresses are compared and the gate is not dereferenced, so the question may be asked
    // about a gate that has already been destroyed.
    bool present(YRForParent* gate) {
        for (eng::Node* child : caller->getChildren())
            if (child == gate) return true;
        return false;
    }
    static eng::Point centre(ZQBase* node) {
        const eng::Rect r = node->getContentRectInWorld();
        return eng::Point(r.getMidX(), r.getMidY());
    }
    // This is a touch sent through the harness, so it has to win against the other touch
    // listeners, unlike a direct call of onButtonClick.
    void tapBird(YRForParent* gate) { h().tap(centre(gate->getBird()), "bird"); }
    void tapClose(YRForParent* gate) { h().tap(centre(gate->getLayout()->getSubSpriteByKey("btnClose")), "btnClose"); }
    // The log is not emptied between the gates of one test, so lines pile up in order and tests
    // compare with an earlier count or with the total.
    std::vector<std::string> bridge43() {
        std::vector<std::string> out;
        for (const auto& e : h().log().entries())
            if (e.type == "bridge" && e.code == 43) out.push_back(e.text);
        return out;
    }
    int count(const std::vector<std::string>& lines, const std::string& text) {
        int n = 0;
        for (const std::string& line : lines) n += line == text;
        return n;
    }
    // Starts and stops both land here: a stop is a line beginning with "stopEffect ".
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& e : h().log().entries())
            if (e.type == "sound") out.push_back(e.text);
        return out;
    }

    Caller* caller = nullptr;
};

TEST_F(ForParentTest, NTapsAtASteadyPacePassOnceAndTheGateIsGoneAtOnce) {
    for (int n : {2, 3, 4}) {
        // A pause of 2.0 s closes an unfinished gate, so 1.9 s is a pace only just quick enough.
        for (double gap : {1.0, 1.9}) {
            SCOPED_TRACE("N " + std::to_string(n) + ", taps " + std::to_string(gap) + " s apart");
            caller->passes.clear();
            // Passes of earlier rounds are still in the log, so the round must add exactly one to
            // this number.
            const size_t passed = count(bridge43(), "parentControl,passed");
            YRForParent* gate = open(n);
            ASSERT_TRUE(gate);
            // The reference keeps the gate's address from going to another node, which present()
            // could otherwise mistake for it after the removal.
            eng::RefPtr<YRForParent> held(gate);
            EXPECT_EQ(gate->getRequiredTaps(), n);
            EXPECT_EQ(YRForParent::getIsShowing(), 1);
            for (int i = 0; i < n; ++i) {
                // The first tap needs no wait: three taps 1.0 s apart fall at 0, 1 and 2 s.
                if (i) h().wait(gap);
                tapBird(gate);
            }
            EXPECT_EQ(gate->getTaps(), n);
            // The pass is due 1.5 s after the last tap. The checks at 1.4 s and 1.6 s bracket it.
            h().wait(1.4);
            EXPECT_TRUE(caller->passes.empty());
            EXPECT_TRUE(present(gate));
            h().wait(0.2);
            EXPECT_EQ(caller->passes, std::vector<std::string>{"7 page"});
            EXPECT_EQ(count(bridge43(), "parentControl,passed"), static_cast<int>(passed) + 1);
            EXPECT_FALSE(present(gate));
            EXPECT_EQ(YRForParent::getIsShowing(), 0);
        }
    }
    // Three numbers times two paces make six gates, with one show line each.
    EXPECT_EQ(count(bridge43(), "parentControl,show"), 6);
}

TEST_F(ForParentTest, AnExtraTapOrAPauseClosesWithoutAPass) {
    const struct {
        const char* name;
        int n;
        int taps;
        double closedAfter;  // seconds after the last tap; −1: still open after 10 s
    } cases[] = {{"tap N + 1 within 1.5 s", 3, 4, 0}, {"two taps of four", 4, 2, 2.0}, {"untouched", 2, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YRForParent* gate = open(c.n);
        ASSERT_TRUE(gate);
        eng::RefPtr<YRForParent> held(gate);
        for (int i = 0; i < c.taps; ++i) {
            // && binds tighter than ?:, so 0.5 s applies only to the surplus tap. With N = 3 the
            // taps fall at 0, 1, 2 and 2.5 s, the last one inside the 1.5 s before the pass.
            if (i) h().wait(c.taps > c.n && i == c.taps - 1 ? 0.5 : 1.0);
            tapBird(gate);
        }
        if (c.closedAfter < 0) {
            h().wait(10);
            EXPECT_FALSE(gate->isClosed());
            EXPECT_EQ(YRForParent::getIsShowing(), 1);
            // An untouched gate has no time limit within these 10 s, so it is closed by hand to
            // meet the common checks below.
            gate->closeMe();
        } else if (c.closedAfter > 0) {
            // With a limit of 2.0 s the gate is still open at 1.9 s and closed at 2.1 s.
            h().wait(c.closedAfter - 0.1);
            EXPECT_FALSE(gate->isClosed());
            h().wait(0.2);
            EXPECT_TRUE(gate->isClosed());
        } else {
            EXPECT_TRUE(gate->isClosed());
        }
        // The flag drops at the close itself, while the gate is still a child and fading.
        EXPECT_EQ(YRForParent::getIsShowing(), 0);
        // In the timed case the close lies up to 0.1 s back, so the two checks fall about 0.8 s
        // and 1.3 s after it, on either side of the 1.0 s fade.
        h().wait(0.7);
        EXPECT_TRUE(present(gate));  // it fades out for 1.0 s
        h().wait(0.5);
        EXPECT_FALSE(present(gate));
        // Long enough for a pass left pending by the last tap to arrive, which the empty list
        // after the loop would reveal.
        h().wait(2.0);
    }
    EXPECT_TRUE(caller->passes.empty());
    EXPECT_EQ(count(bridge43(), "parentControl,passed"), 0);
}

TEST_F(ForParentTest, CloseBeforeThePendingPassCancelsIt) {
    // −1 closes a gate nobody has tapped. The other two values close it after the full count, but
    // before the pass due at 1.5 s.
    for (double after : {-1.0, 0.5, 1.2}) {
        SCOPED_TRACE(after);
        YRForParent* gate = open(2);
        ASSERT_TRUE(gate);
        eng::RefPtr<YRForParent> held(gate);
        // Earlier rounds have logged the same sound, so the number is taken before this round's
        // close.
        const int closes = [&] {
            int n = 0;
            for (const std::string& s : sounds()) n += s.find("close.mp3") != std::string::npos;
            return n;
        }();
        if (after >= 0) {
            tapBird(gate);
            h().wait(0.5);
            tapBird(gate);
            h().wait(after);
        }
        tapClose(gate);
        EXPECT_TRUE(gate->isClosed());
        int closesNow = 0;
        for (const std::string& s : sounds()) closesNow += s.find("close.mp3") != std::string::npos;
        EXPECT_EQ(closesNow, closes + 1);
        const int taps = gate->getTaps();
        // Calling the handler directly goes round the touch routing, so the closed gate itself has
        // to refuse the tap.
        gate->onButtonClick(gate->getBird(), nullptr);  // a late tap on the vanishing bird
        EXPECT_EQ(gate->getTaps(), taps);
        // Three seconds cover both the 1.0 s fade and the moment when the cancelled pass would
        // have come.
        h().wait(3.0);
        EXPECT_FALSE(present(gate));
    }
    EXPECT_TRUE(caller->passes.empty());
    EXPECT_EQ(count(bridge43(), "parentControl,passed"), 0);
}

TEST_F(ForParentTest, OneGateAtATime) {
    YRForParent* first = open(3);
    ASSERT_TRUE(first);
    const size_t children = caller->getChildren().size();
    // A refused gate must leave no trace: null is returned, no child is added and no second show
    // line is logged.
    EXPECT_FALSE(open(2));
    EXPECT_EQ(caller->getChildren().size(), children);
    EXPECT_EQ(count(bridge43(), "parentControl,show"), 1);

    // After a close a new gate opens at once; the old one leaving later keeps the new one's flag.
    first->closeMe();
    YRForParent* second = open(2);
    ASSERT_TRUE(second);
    // Together with the half second inside open() this is 1.7 s after the first close, so the
    // first gate has left the tree while the second is showing.
    h().wait(1.2);
    EXPECT_FALSE(present(first));
    EXPECT_EQ(YRForParent::getIsShowing(), 1);
    EXPECT_FALSE(open(2));

    // After a pass.
    tapBird(second);
    h().wait(0.3);
    tapBird(second);
    // The pass at 1.5 s clears the flag too, so the third gate can open without any closeMe().
    h().wait(1.6);
    ASSERT_EQ(caller->passes.size(), 1u);
    YRForParent* third = open(4);
    ASSERT_TRUE(third);

    // A gate that leaves with its scene lets the next scene open one.
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    // The waiting time lets the director change scenes. The third gate is neither passed nor
    // closed, so only its leaving can have cleared the flag.
    h().wait(0.1);
    EXPECT_EQ(YRForParent::getIsShowing(), 0);
    EXPECT_TRUE(YRForParent::showWith(scene(), 10, nullptr, 0, ""));
}

TEST_F(ForParentTest, EachBirdTapStopsTheLastChirpAndStartsOne) {
    // Three taps out of four, half a second apart, neither pass the gate nor let it time out
    // during the test.
    YRForParent* gate = open(4);
    ASSERT_TRUE(gate);
    const size_t mark = sounds().size();
    for (int i = 0; i < 3; ++i) {
        tapBird(gate);
        h().wait(0.5);
    }
    const std::vector<std::string> all = sounds();
    // Only sounds logged after the gate opened are kept.
    const std::vector<std::string> calls(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
    std::vector<std::string> chirps;
    std::vector<std::string> stops;
    for (const std::string& call : calls) {
        // The last word of the line is the sound's id, the same one its stop line carries.
        if (call.find("forParentBird.mp3") != std::string::npos) chirps.push_back(call.substr(call.rfind(' ') + 1));
        // rfind with position 0 is a test for a prefix, and "stopEffect " is 11 characters long,
        // so the id follows.
        if (call.rfind("stopEffect ", 0) == 0) stops.push_back(call.substr(11));
    }
    ASSERT_EQ(chirps.size(), 3u);
    // Three starts but two stops: each tap stops the chirp before it, and the third is left
    // playing.
    EXPECT_EQ(stops, (std::vector<std::string>{chirps[0], chirps[1]}));
    // The bird flaps again from its first frame on every tap.
    EXPECT_TRUE(gate->getBird()->getActionByTag(ZQSpriteAni::kAnimationTag));
}

TEST_F(ForParentTest, DrawnNumbersAreTwoToFourWithTheirPictures) {
    std::set<int> drawn;
    // If the three numbers are equally likely, the chance that 24 draws miss one of them is about
    // 3 · (2/3)^24, or 0.02 %.
    for (int i = 0; i < 24; ++i) {
        // show() is called directly because open() would set the number of taps.
        YRForParent* gate = YRForParent::show<Caller>(caller, 100, &Caller::onPassed, 0, "");
        ASSERT_TRUE(gate);
        const int n = gate->getRequiredTaps();
        drawn.insert(n);
        ZQSprite* num = gate->getLayout()->getSubSpriteByKey("num");
        EXPECT_EQ(num->getSpriteFileName(), ZQUtils::createFileName("forParent/", n, 3));
        EXPECT_TRUE(num->isSpriteLoaded());
        gate->closeMe();
        // This outlasts the 1.0 s fade, so faded gates do not pile up under the caller.
        h().wait(1.1);
    }
    EXPECT_EQ(drawn, (std::set<int>{2, 3, 4}));
}

TEST_F(ForParentTest, AForcedGateLeavesTheRandomNumbersAlone) {
    // Both runs start from the same seed. If a forced gate drew even one number, the eight draws
    // after it would be shifted by one and differ.
    auto drawsAfter = [&](bool withGate) {
        ZQUtils::setRunSeed(11);
        ZQUtils::randomize();
        if (withGate) {
            YRForParent* gate = open(3);  // the first gate of the run
            EXPECT_TRUE(gate);
            if (gate) gate->closeMe();
        }
        std::vector<int> draws;
        for (int i = 0; i < 8; ++i) draws.push_back(ZQUtils::randomInt(1000));
        return draws;
    };
    const std::vector<int> without = drawsAfter(false);
    YRForParent::resetForTests();
    EXPECT_EQ(drawsAfter(true), without);
}

TEST_F(ForParentTest, TapsOnAndBesideThePanelReachNothingBelow) {
    ZQButton* below = ZQButton::create("test/btn.png");
    below->setOnClick(caller, &Caller::onClick);
    // Lower numbers hear a touch first, so −128 comes long after the gate's −200000.
    below->touchPriority = -128;
    below->setPosition(512, 384);  // under the panel
    scene()->addChild(below);
    ZQButton* corner = ZQButton::create("test/btn.png");
    corner->setOnClick(caller, &Caller::onClick);
    corner->touchPriority = -128;
    corner->setPosition(70, 40);
    scene()->addChild(corner);
    YRForParent* gate = open(2);
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->getTouchPriority(), -200000);
    // The bird is one step ahead of its gate, so it gets its tap before the gate swallows it.
    EXPECT_EQ(gate->getBird()->touchPriority, -200001);
    h().tap(eng::Point(512, 384));
    h().tap(eng::Point(70, 40));
    h().wait(0.5);
    EXPECT_EQ(caller->belowClicks, 0);
    EXPECT_FALSE(gate->isClosed());
    // The tap on the panel missed the bird, so it counts neither as a tap nor as a close.
    EXPECT_EQ(gate->getTaps(), 0);
}

TEST_F(ForParentTest, AMissingOrIncompleteLayoutGivesNoGate) {
    eng::FileUtils& files = eng::FileUtils::instance();
    // Saved because changing the asset root below drops the list.
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    const size_t mark = logMark();
    // The layout found through this path lacks the "num" picture, so it loads but is refused.
    files.addSearchPath("test/forParent/");
    EXPECT_FALSE(open(2));
    const std::string root = files.getAssetRoot();
    // Under the temporary folder there is no layout at all, which gives the other log line.
    files.setAssetRoot(::testing::TempDir());
    EXPECT_FALSE(open(2));
    files.setAssetRoot(root);  // also forgets the search paths
    for (const std::string& path : searchPaths) files.addSearchPath(path);
    // −1 means that no gate has shown since the reset. After a close or a pass the value is 0, so
    // the two failures have not touched the flag.
    EXPECT_EQ(YRForParent::getIsShowing(), -1);
    int incomplete = 0, missing = 0;
    for (const std::string& line : logSince(mark)) {
        incomplete += line.find("the layout has no picture, no gate: num") != std::string::npos;
        missing += line.find("the layout does not load, no gate") != std::string::npos;
    }
    EXPECT_EQ(incomplete, 1);
    EXPECT_EQ(missing, 1);
    EXPECT_TRUE(bridge43().empty());
    // With the paths restored a gate opens, so a failed attempt does not block the next one.
    EXPECT_TRUE(open(2));
    EXPECT_EQ(YRForParent::getIsShowing(), 1);
}

}  // namespace
}  // namespace hospital::test
