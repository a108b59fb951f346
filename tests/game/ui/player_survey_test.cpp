// The player survey over an empty scene: the three entries, typing an age, the answers sent through
// the bridge, the keys stored before the callback, closing and removal, and surveys that cannot be built.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/UserDefaults.h"
#include "engine/scene/LabelTTF.h"
#include "src/toolkit/layout/ZQLayerJson.h"
#include "src/toolkit/sprite/ZQButton.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "src/ui/YRModalDialog.h"
#include "src/ui/YRPlayerSurvey.h"
#include "tests/game/support/GameHarness.h"

namespace hospital::test {
namespace {

// The scene that asks; records what it saw when called back.
class Asker : public eng::Node {
public:
    static Asker* create() { return eng::createAutoreleased<Asker>(); }
    // The settings file is read from disk inside the callback, so onDisk shows what had been
    // written by that moment, not what is only in memory. If the file cannot be read, onDisk stays
    // empty and the searches for a key fail.
    void onAnswered() {
        ++answers;
        std::ifstream file(eng::UserDefaults::instance().getFilePath());
        std::stringstream text;
        text << file.rdbuf();
        onDisk = text.str();
    }
    void onClick(eng::Node*, void*) { ++belowClicks; }
    int answers = 0;
    int belowClicks = 0;
    std::string onDisk;
};

class PlayerSurveyTest : public GameHarnessTest {
protected:
    // The asker and the surveys are both children of the scene, so a survey does not go away with
    // the asker.
    void SetUp() override {
        GameHarnessTest::SetUp();
        ZQUtils::addEffect("sound/close.mp3");
        asker = Asker::create();
        scene()->addChild(asker);
    }
    // Any type other than gender and pink opens the green dialog. Null means that the scene gained
    // no child.
    YRPlayerSurvey* open(int type) {
        // The count is compared a second later. If an earlier survey left during that second, the
        // new one would not raise it and null would come back, so tests wait for the old one to go
        // first.
        const size_t before = scene()->getChildren().size();
        if (type == YRSurveyTypeGender)
            YRPlayerSurvey::showGenderDialog<Asker>(scene(), 100, asker, &Asker::onAnswered);
        else if (type == YRSurveyTypeAgePink)
            YRPlayerSurvey::showAgeDialogPink<Asker>(scene(), 100, asker, &Asker::onAnswered);
        else
            YRPlayerSurvey::showAgeDialogGreen<Asker>(scene(), 100, asker, &Asker::onAnswered);
        h().wait(1.0);  // the dialog pops in
        return scene()->getChildren().size() > before ? survey() : nullptr;
    }
    // The first survey among the children is returned, so the answer is clear only while there is
    // at most one.
    YRPlayerSurvey* survey() {
        for (eng::Node* child : scene()->getChildren())
            if (auto* s = dynamic_cast<YRPlayerSurvey*>(child)) return s;
        return nullptr;
    }
    void tapKey(YRPlayerSurvey* s, const std::string& name) {
        eng::Node* node = s->getLayout()->getSubNodeByKey(name);
        // ASSERT_TRUE leaves only this helper. The test goes on, with a failure recorded.
        ASSERT_TRUE(node) << name;
        ZQBase* base = ZQBase::convertToZQBase(node);
        const eng::Rect r = base->getContentRectInWorld();
        h().tap(eng::Point(r.getMidX(), r.getMidY()), name);
        // These 0.2 s count in every timing measured after a tap.
        h().wait(0.2);
    }
    void type(YRPlayerSurvey* s, const std::vector<std::string>& keys) {
        for (const std::string& key : keys) tapKey(s, key);
    }
    // Code 43 carries the answers and code 7 the messages shown to the player.
    std::vector<std::string> bridge(int code) {
        std::vector<std::string> out;
        for (const auto& e : h().log().entries())
            if (e.type == "bridge" && e.code == code) out.push_back(e.text);
        return out;
    }
    // The search covers the whole log from its start, so it cannot tell which step wrote a line.
    bool logged(const std::string& part) {
        for (const std::string& line : logSince(0))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    Asker* asker = nullptr;
};

TEST_F(PlayerSurveyTest, TypingAnAgeSendsItStoresTheKeyAndCallsBack) {
    YRPlayerSurvey* s = open(YRSurveyTypeAgePink);
    ASSERT_TRUE(s);
    // Cancel has nothing to empty before the first digit, so it starts hidden.
    EXPECT_FALSE(s->getLayout()->getSubNodeByKey("btnCancel")->isVisible());
    type(s, {"num1", "num2", "num3"});
    EXPECT_EQ(s->getAgeText(), "12");  // the third digit is ignored
    EXPECT_TRUE(s->getLayout()->getSubNodeByKey("btnCancel")->isVisible());
    tapKey(s, "btnOK");
    EXPECT_EQ(bridge(43), std::vector<std::string>{"age,12"});
    EXPECT_EQ(asker->answers, 1);
    EXPECT_NE(asker->onDisk.find("playerSurveyAge"), std::string::npos);  // flushed before the callback
    EXPECT_TRUE(eng::UserDefaults::instance().getBool("playerSurveyAge"));
    EXPECT_GE(soundsWith("close"), 1);
    // A second OK while closing sends nothing.
    s->onAgeButtonClick(s->getLayout()->getSubNodeByKey("btnOK"), nullptr);
    // The handler was called directly, without a touch, so the closing survey itself must refuse a
    // second answer.
    EXPECT_EQ(bridge(43).size(), 1u);
    // tapKey already waited 0.2 s after OK, so the checks fall at about 0.9 s and 1.3 s, on either
    // side of the removal at 1.0 s.
    h().wait(0.7);
    EXPECT_TRUE(survey());
    h().wait(0.4);
    EXPECT_FALSE(survey());  // removed 1.0 s after closing
    EXPECT_EQ(asker->answers, 1);
}

TEST_F(PlayerSurveyTest, OkWithoutAPositiveAgeAsksAgainAndStaysOpen) {
    const struct {
        std::vector<std::string> keys;
        // No digits, "0" and "00" are refused, while "07" counts as 7 and is accepted.
        const char* sent;  // null: the message and still open
    } cases[] = {{{}, nullptr}, {{"num0"}, nullptr}, {{"num0", "num0"}, nullptr}, {{"num0", "num7"}, "age,07"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size());
        // A stored answer makes the entry call back without a dialog, so each round begins with
        // the question unanswered.
        eng::UserDefaults::instance().setBool("playerSurveyAge", false);
        YRPlayerSurvey* s = open(YRSurveyTypeAgeGreen);
        ASSERT_TRUE(s);
        // Both lists grow over the rounds, so only the change within this round counts.
        const size_t messages = bridge(7).size(), answers = bridge(43).size();
        type(s, c.keys);
        tapKey(s, "btnOK");
        if (!c.sent) {
            // ASSERT rather than EXPECT, because back() on an empty list below would be undefined.
            ASSERT_EQ(bridge(7).size(), messages + 1);
            EXPECT_EQ(bridge(7).back(), "Please enter your Age.");
            EXPECT_EQ(bridge(43).size(), answers);
            EXPECT_FALSE(s->isClosing());
            // A refused age leaves the survey open, so it is closed by hand before the next round.
            s->closeMe();
        } else {
            // The text goes out with its leading zero and is not turned into a number first.
            EXPECT_EQ(bridge(43).back(), c.sent);  // as written
        }
        // Longer than the 1.0 s until removal, so the next open() starts from a scene without a
        // survey.
        h().wait(1.2);
        EXPECT_FALSE(survey());
    }
}

TEST_F(PlayerSurveyTest, CancelEmptiesTheAgeAndHidesItself) {
    YRPlayerSurvey* s = open(YRSurveyTypeAgePink);
    ASSERT_TRUE(s);
    // "42" is typed and then emptied in one tap, not digit by digit.
    type(s, {"num4", "num2", "btnCancel"});
    EXPECT_EQ(s->getAgeText(), "");
    EXPECT_FALSE(s->getLayout()->getSubNodeByKey("btnCancel")->isVisible());
    // The first digit after a cancel starts a new age and brings the button back.
    type(s, {"num9"});
    EXPECT_EQ(s->getAgeText(), "9");
    EXPECT_TRUE(s->getLayout()->getSubNodeByKey("btnCancel")->isVisible());
}

TEST_F(PlayerSurveyTest, GenderAnswers) {
    const struct {
        const char* button;
        const char* sent;
    } cases[] = {{"btnGirl", "gender,girl"}, {"btnBoy", "gender,boy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The first answer stores this key. Without the reset the second round would get no dialog
        // and open() would return null.
        eng::UserDefaults::instance().setBool("playerSurveyGender", false);
        // The asker is shared by both rounds, so its count runs on: 0 to 1, then 1 to 2.
        const int before = asker->answers;
        YRPlayerSurvey* s = open(YRSurveyTypeGender);
        ASSERT_TRUE(s);
        tapKey(s, c.button);
        EXPECT_EQ(bridge(43).back(), c.sent);
        EXPECT_EQ(asker->answers, before + 1);
        EXPECT_NE(asker->onDisk.find("playerSurveyGender"), std::string::npos);
        h().wait(1.2);
    }
}

TEST_F(PlayerSurveyTest, AnAnsweredQuestionCallsBackAtOnceAndShowsNothing) {
    eng::UserDefaults::instance().setBool("playerSurveyAge", true);
    const size_t children = scene()->getChildren().size();
    // Called directly because open() would let a second pass, and the callback has to come before
    // the entry returns.
    YRPlayerSurvey::showAgeDialogPink<Asker>(scene(), 100, asker, &Asker::onAnswered);
    EXPECT_EQ(asker->answers, 1);  // before the entry returned
    // Pink and green share one key, so an answer given in either colour settles both.
    YRPlayerSurvey::showAgeDialogGreen<Asker>(scene(), 100, asker, &Asker::onAnswered);
    EXPECT_EQ(asker->answers, 2);
    EXPECT_EQ(scene()->getChildren().size(), children);
    EXPECT_TRUE(bridge(43).empty());
    // The gender question is asked apart.
    EXPECT_TRUE(open(YRSurveyTypeGender));
    // Opening the gender dialog does not call back; only an answer or a stored key does.
    EXPECT_EQ(asker->answers, 2);
}

TEST_F(PlayerSurveyTest, TapsOutsideAndOnThePanelReachNothing) {
    ZQButton* below = ZQButton::create("test/btn.png");
    below->setOnClick(asker, &Asker::onClick);
    // The same priority as the scene's other buttons in these tests: the survey has to hear the
    // touch earlier and swallow it.
    below->touchPriority = -128;
    below->setPosition(512, 384);  // under the panel's middle
    scene()->addChild(below);
    ZQButton* corner = ZQButton::create("test/btn.png");
    corner->setOnClick(asker, &Asker::onClick);
    corner->touchPriority = -128;
    corner->setPosition(70, 40);
    scene()->addChild(corner);
    YRPlayerSurvey* s = open(YRSurveyTypeAgePink);
    ASSERT_TRUE(s);
    h().tap(eng::Point(512, 384));
    h().tap(eng::Point(70, 40));
    h().wait(0.5);
    EXPECT_EQ(asker->belowClicks, 0);
    // A tap beside the panel does not dismiss the survey, and neither tap counts as an answer.
    EXPECT_FALSE(s->isClosing());
    EXPECT_EQ(asker->answers, 0);
    EXPECT_TRUE(bridge(43).empty());
}

TEST_F(PlayerSurveyTest, TheTargetIsHeldWhileTheSurveyIsOpen) {
    Asker* gone = Asker::create();
    scene()->addChild(gone);
    // open() always passes the fixture's asker, so the entry is called here with the node that is
    // about to leave.
    YRPlayerSurvey::showAgeDialogPink<Asker>(scene(), 100, gone, &Asker::onAnswered);
    YRPlayerSurvey* s = survey();
    ASSERT_TRUE(s);
    // Our own reference keeps the node readable after its parent lets go of it.
    gone->retain();
    gone->removeFromParent();
    // Read before release(), which could destroy the node if ours were the last reference. Without
    // the survey's hold the count would be 1.
    const unsigned held = gone->getReferenceCount();
    gone->release();
    EXPECT_GE(held, 2u);  // ours and the survey's
    // The pop-in time that open() would have waited, needed before the keys are tapped.
    h().wait(1.0);
    type(s, {"num8", "btnOK"});
    // The answer is still sent although the target is no longer in the scene.
    EXPECT_EQ(bridge(43), std::vector<std::string>{"age,8"});
}

TEST_F(PlayerSurveyTest, BrokenIncompleteOrMissingDocumentsGiveNoSurvey) {
    eng::FileUtils& files = eng::FileUtils::instance();
    const std::vector<std::string> searchPaths = files.getSearchPaths();
    // The documents found through this path are broken in three ways: pink does not load, green
    // lacks a digit and gender lacks an answer button.
    files.addSearchPath("test/json/survey/");
    const struct {
        int type;
        const char* line;
    } cases[] = {{YRSurveyTypeAgePink, "age_pink.json does not load"},
                 {YRSurveyTypeAgeGreen, "has no button \"num0\""},
                 {YRSurveyTypeGender, "has no button \"btnBoy\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(open(c.type));
        EXPECT_TRUE(logged(c.line));
    }
    const std::string root = files.getAssetRoot();
    // Now no document can be found at all. In the loop the gender document did load and failed on
    // its button, so a different line is expected here.
    files.setAssetRoot(::testing::TempDir());
    EXPECT_FALSE(open(YRSurveyTypeGender));
    files.setAssetRoot(root);  // also forgets the search paths
    for (const std::string& path : searchPaths) files.addSearchPath(path);
    EXPECT_TRUE(logged("gender.json does not load"));
    // A survey that cannot be built is not an answer: nobody is called back and nothing is sent.
    EXPECT_EQ(asker->answers, 0);
    EXPECT_TRUE(bridge(43).empty());
}

}  // namespace
}  // namespace hospital::test
