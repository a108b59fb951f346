// The action bridge: the text every wrapper sends, the kept device answers, the ads switch, the
// interstitial count and the answers coming back.
#include <functional>
#include <string>
#include <vector>

#include "UtilsFixture.h"
#include "engine/base/NotificationCenter.h"
#include "src/toolkit/utils/ZQString.h"

namespace hospital::test {
namespace {

// Notes an answer as its value and quoted text, for example "1 ''" for value 1 with an empty text.
// It is reference counted so that tests can see who keeps it alive: the destructor sets the flag,
// if one was given, when the last reference goes. answers must be set before an answer can arrive,
// since onAnswer does not check it.
struct Receiver : eng::Ref {
    void onAnswer(int value, const char* text) { answers->push_back(std::to_string(value) + " '" + text + "'"); }
    ~Receiver() override {
        if (destroyed) *destroyed = true;
    }
    std::vector<std::string>* answers = nullptr;
    bool* destroyed = nullptr;
};

// Serves purely as an identity under which observers are added and removed.
struct Token : eng::Ref {};

class BridgeTest : public UtilsTest {
protected:
    void SetUp() override {
        // The base ends the director, so the view is set after it.
        UtilsTest::SetUp();
        useView(2048, 1536, eng::ResolutionPolicy::FIXED_HEIGHT);  // 2 pixels per point, no offset
    }

    // A receiver that stays alive for the test (the fixture holds a reference).
    Receiver* receiver() {
        if (!m_receiver) {
            // The fixture takes over the reference that comes with the new object, and later calls
            // return the same receiver.
            m_receiver = eng::RefPtr<Receiver>::adopt(new Receiver());
            m_receiver->answers = &m_answers;
        }
        return m_receiver.get();
    }

    eng::RefPtr<Receiver> m_receiver;
    std::vector<std::string> m_answers;
};

struct ActionCase {
    const char* what;
    std::function<void()> call;
    const char* sent;
};

TEST_F(BridgeTest, EveryWrapperSendsItsActionWithTheTextTheShellReads) {
    ZQCallback cb(receiver(), &Receiver::onAnswer);
    // Most wrappers join their parts with "|" or commas. A null part becomes empty but keeps its
    // separator, so a mail with only a subject is "|Hi||". Lengths double at 2 pixels per point:
    // 100,50,320,25 goes out as 200,100,640,50, and the offset 3,-4 as 6,-8. Negative positions
    // such as -2,-1 pass unscaled, while the button size 74 beside them still becomes 148. Floats
    // carry six decimals and booleans are 1 or 0. In a callback line the second number is the tag,
    // -1 for a message without a receiver.
    const std::vector<ActionCase> cases = {
        {"openURL", [] { ZQUtils::openURL("https://a.example/x"); }, "void 1 https://a.example/x"},
        {"sendEMail", [] { ZQUtils::sendEMail("a@b.example", "Hi", "Body", "/tmp/p.jpg"); },
         "void 2 a@b.example|Hi|Body|/tmp/p.jpg"},
        {"sendEMail null parts", [] { ZQUtils::sendEMail(nullptr, "Hi", nullptr, nullptr); }, "void 2 |Hi||"},
        {"showMessageYesNo", [&] { ZQUtils::showMessageYesNo("T|M|Yes|No", 9, cb); }, "callback 3 9 T|M|Yes|No"},
        {"showMessage", [] { ZQUtils::showMessage("Success!|Saved"); }, "callback 7 -1 Success!|Saved"},
        {"facebookUploadPhoto", [] { ZQUtils::facebookUploadPhoto("/p.png", "look", "app1"); },
         "void 8 app1|/p.png|look"},
        {"facebookUploadPhoto null", [] { ZQUtils::facebookUploadPhoto("/p.png", nullptr, nullptr); },
         "void 8 |/p.png|"},
        {"showAds special placement",
         [] { ZQUtils::showAds("unit", '5', -2, -1, 0, 0, ZQAlignmentCenter, eng::Point(0, 0)); },
         "void 12 5,-2,-1,0,0,unit,0,0"},
        {"showAds converted",
         [] { ZQUtils::showAds("unit", '1', 100, 50, 320, 25, ZQAlignmentCenter, eng::Point(3, -4)); },
         "void 12 1,200,100,640,50,unit,6,-8"},
        {"hideAds", [] { ZQUtils::hideAds(); }, "void 13 "},
        {"showMoreGameButton",
         [] { ZQUtils::showMoreGameButton(-1, -1, 74, 74, "key", "https://s.example", ZQAlignmentCenter, '0'); },
         "void 19 -1,-1,148,148,0,key,https://s.example"},
        {"showMoreGameButton converted",
         [] { ZQUtils::showMoreGameButton(10, 20, 74, 74, "key", "link", ZQAlignmentCenter, '2'); },
         "void 19 20,40,148,148,2,key,link"},
        {"hideMoreGameButton", [] { ZQUtils::hideMoreGameButton(); }, "void 20 "},
        {"updateMoreGameData", [] { ZQUtils::updateMoreGameData("", true, "mg"); }, "void 21 ,1,mg"},
        {"checkRatingOnStartup", [] { ZQUtils::checkRatingOnStartup(nullptr, "Rate us", "https://r", false); },
         "void 22 ,Rate us,https://r,0"},
        {"promptForRating", [] { ZQUtils::promptForRating("T", "Rate", "L", true); }, "void 23 T,Rate,L,1"},
        {"setMoreGameFolder", [] { ZQUtils::setMoreGameFolder("more/"); }, "void 24 more/"},
        {"showMoreGameDialog", [] { ZQUtils::showMoreGameDialog("a", "b"); }, "void 25 a,b"},
        {"showAwardDialog", [] { ZQUtils::showAwardDialog("a", "b"); }, "void 29 a|b"},
        {"showARCamera",
         [&] { ZQUtils::showARCamera(4, "cam", true, false, true, false, cb, true, nullptr); },
         "callback 30 4 cam|1|0|1|0|1|"},
        {"showChartboost game call", [] { ZQUtils::showChartboost(); }, "void 31 "},
        {"showChartboost location", [] { ZQUtils::showChartboost(2); }, "void 31 2"},
        {"prepareAdsFullScreen", [] { ZQUtils::prepareAdsFullScreen("unit"); }, "void 41 unit"},
        {"showAdsFullScreen", [] { ZQUtils::showAdsFullScreen(); }, "void 42 "},
        {"umengEvent stops at null", [] { ZQUtils::umengEvent("gender", "girl", nullptr); }, "void 43 gender,girl"},
        {"umengEvent0", [] { ZQUtils::umengEvent0("start"); }, "void 43 start"},
        {"umengEvent1", [] { ZQUtils::umengEvent1("age", "12"); }, "void 43 age,12"},
        {"talkingStartRecord", [&] { ZQUtils::talkingStartRecord(1.5f, 2, 0.25f, true, 3, 6, cb); },
         "callback 45 6 1.500000,2.000000,0.250000,1,3.000000"},
        {"talkingStopRecord", [] { ZQUtils::talkingStopRecord(); }, "void 46 "},
        {"talkingStartPlayLast", [&] { ZQUtils::talkingStartPlayLast(0.5f, 2, cb); }, "callback 47 2 0.500000"},
        {"talkingStopPlaying", [] { ZQUtils::talkingStopPlaying(false); }, "void 48 0"},
        {"clearAllLocalNotifications", [] { ZQUtils::clearAllLocalNotifications(); }, "void 49 "},
        {"addLocalNotification", [] { ZQUtils::addLocalNotification("Come back", 60, true, nullptr); },
         "void 50 Come back|60.000000|1|"},
        {"showForParentDialog", [] { ZQUtils::showForParentDialog("a", "b"); }, "void 63 a|b"},
        {"retstr with null text", [] { ZQUtils::callaction_retstr(18, nullptr); }, "retstring 18 "},
        {"isAdsVisible", [] { ZQUtils::isAdsVisible(); }, "retstring 36 "},
        {"backPressed", [] { ZQUtils::backPressed(); }, "retstring 32 "},
        {"getTemporaryFolderPath", [] { ZQUtils::getTemporaryFolderPath(); }, "retstring 40 "},
        {"isAdsReallyVisible", [] { ZQUtils::isAdsReallyVisible(); }, "retstring 57 "},
        {"isNetworkAvailable", [] { ZQUtils::isNetworkAvailable(); }, "retstring 64 "},
        {"isMoreGameEnabled", [] { ZQUtils::isMoreGameEnabled(); }, "retstring 79 "},
        {"getAdsSize", [] { ZQUtils::getAdsSize('5'); }, "retstring 102 5"},
    };
    for (const auto& c : cases) {
        // Clears what the previous case left, so the comparison also proves that a wrapper sends
        // exactly one action.
        m_shell.take();
        c.call();
        EXPECT_EQ(m_shell.take(), std::vector<std::string>{c.sent}) << c.what;
    }
}

TEST_F(BridgeTest, AlignmentsShiftByTheViewportOffset) {
    // The height limits the scale: 768 / 768 = 1, while 1224 / 1024 would be larger. That leaves
    // (1224 - 1024) / 2 = 100 pixels on either side.
    useView(1224, 768, eng::ResolutionPolicy::SHOW_ALL);  // scale 1, 100 pixels of border on the left
    ASSERT_FLOAT_EQ(director()->getOpenGLView()->getViewPortRect().origin.x, 100);
    // Centre adds the offset once, 10 + 100. Left ignores it, and right adds it twice, 10 + 2 *
    // 100 = 210.
    EXPECT_EQ(ZQUtils::design2RuntimeX(10, ZQAlignmentCenter), 110);
    EXPECT_EQ(ZQUtils::design2RuntimeX(10, ZQAlignmentLeft), 10);
    EXPECT_EQ(ZQUtils::design2RuntimeX(10, ZQAlignmentRight), 210);
    // Widths take no offset, and the fraction is cut off, not rounded.
    EXPECT_EQ(ZQUtils::design2RuntimeW(10.9f), 10);
}

TEST_F(BridgeTest, QueriesReadTheirAnswers) {
    // "1x" shows that backPressed needs no exact "1". The size answer is in pixels, so 640 by 100
    // is halved to 320 by 50.
    m_shell.answers = {{32, "1x"}, {36, "Y"}, {57, "N"}, {64, "Y"}, {79, "0"}, {102, "{640,100}"}};
    EXPECT_TRUE(ZQUtils::backPressed());
    EXPECT_TRUE(ZQUtils::isAdsVisible());
    EXPECT_FALSE(ZQUtils::isAdsReallyVisible());
    EXPECT_TRUE(ZQUtils::isNetworkAvailable());
    EXPECT_FALSE(ZQUtils::isMoreGameEnabled());
    EXPECT_EQ(ZQUtils::getAdsSize('5'), eng::Size(320, 50));  // pixels back to design points
    // Replaces the whole table, so action 32 now has no entry and answers empty. An empty answer
    // means enabled for isMoreGameEnabled but false for backPressed.
    m_shell.answers = {{79, ""}};
    EXPECT_TRUE(ZQUtils::isMoreGameEnabled());
    EXPECT_FALSE(ZQUtils::backPressed());
}

TEST_F(BridgeTest, DeviceAnswersAreAskedOnceAndKept) {
    m_shell.answers = {{33, "iPhone5"}, {78, "Store"}};
    EXPECT_TRUE(ZQUtils::isIPhone5());
    EXPECT_TRUE(ZQUtils::isSmallScreen());
    EXPECT_FALSE(ZQUtils::isLowPerformanceDevice());
    EXPECT_FALSE(ZQUtils::isIosLowPerformanceDevice());
    EXPECT_EQ(ZQUtils::getPlatformStoreName(), "Store");
    // A changed table must have no effect any more, as both answers were kept on the first
    // question.
    m_shell.answers = {{33, "Android"}, {78, "Other"}};
    EXPECT_EQ(ZQUtils::getDeviceType(), "iPhone5");
    EXPECT_EQ(ZQUtils::getPlatformStoreName(), "Store");
    EXPECT_TRUE(ZQUtils::isIPhone5());
    // One question for each action, although several predicates were called: they all derive from
    // the one device text of action 33.
    EXPECT_EQ(m_shell.take(), (std::vector<std::string>{"retstring 33 ", "retstring 78 "}));

    // The predicates do not follow from one another. "iPad1" is slow by the iOS test but not by
    // the general one, "Android-x" the other way round, and "iPhone" meets both and also counts as
    // a small screen.
    struct Fact {
        const char* device;
        bool iPhone5, small, low, iosLow;
    };
    for (const Fact& f : {Fact{"iPhone", false, true, true, true}, Fact{"iPad1", false, false, false, true},
                          Fact{"Android-x", false, false, true, false}, Fact{"Desktop", false, false, false, false}}) {
        // Drops the kept device text; without it the first answer would serve all rows.
        ZQUtils::resetBridgeState();
        m_shell.answers = {{33, f.device}};
        EXPECT_EQ(ZQUtils::isIPhone5(), f.iPhone5) << f.device;
        EXPECT_EQ(ZQUtils::isSmallScreen(), f.small) << f.device;
        EXPECT_EQ(ZQUtils::isLowPerformanceDevice(), f.low) << f.device;
        EXPECT_EQ(ZQUtils::isIosLowPerformanceDevice(), f.iosLow) << f.device;
    }
}

TEST_F(BridgeTest, DisabledAdsSendNoInterstitialOrBanner) {
    ZQUtils::setAdsDisabled(true);
    // The raw call is stopped too, so the switch holds even when no wrapper is used.
    ZQUtils::callaction_void(31, "");
    ZQUtils::showChartboost(1);
    ZQUtils::showAds("unit", '5', -2, -1, 0, 0, ZQAlignmentCenter, eng::Point());
    ZQUtils::prepareAdsFullScreen("unit");
    ZQUtils::showAdsFullScreen();
    EXPECT_TRUE(m_shell.take().empty());
    ZQUtils::hideAds();  // everything else still goes
    EXPECT_EQ(m_shell.take(), std::vector<std::string>{"void 13 "});
}

TEST_F(BridgeTest, InterstitialsAreCountedUntilEveryOrForced) {
    // Traced with a period of 3: calls one and two are counted, the third sends and starts the
    // count again, and calls four and five bring it back to 2.
    for (int i = 0; i < 5; ++i) ZQUtils::showChartboost(3, false, false, 7);
    EXPECT_EQ(m_shell.take(), std::vector<std::string>{"void 31 7"});  // the third call; two counted since
    ZQUtils::showChartboost(3, true, false, 7);
    ZQUtils::showChartboostOnAppResume(false, true, 9);
    ZQUtils::showChartboostOnAppStartup(true, true, true, 1);  // skipped
    // The direct call sends its last argument, 7, while the resume call goes out as 2 and not as
    // its own last argument, 9. The startup call leaves no line.
    EXPECT_EQ(m_shell.take(), (std::vector<std::string>{"void 31 7", "void 31 2"}));
}

TEST_F(BridgeTest, ThePlayButtonShowsAnInterstitialOnlyAfterTheFirstPlayAndOncePerRun) {
    ZQUtils::showChartboostOnPlayButton(false, true, false, 1);  // first play ever: none
    EXPECT_TRUE(m_shell.take().empty());
    // The fallback is true, so false proves that the first press stored the flag.
    EXPECT_FALSE(eng::UserDefaults::instance().getBool("isFirstPlay", true));

    // Clears the state kept in memory but not the defaults file, which is how the stored first
    // play carries over into the next run.
    ZQUtils::resetBridgeState();  // a later run
    ZQUtils::resetClickTimes();
    ZQUtils::showChartboostOnPlayButton(false, true, false, 1);
    EXPECT_EQ(m_shell.take(), std::vector<std::string>{"void 31 1"});
    // Time moves on before the third press, so its silence comes from the once per run rule and
    // not from two presses close together.
    m_clock.advance(3.001);
    ZQUtils::showChartboostOnPlayButton(false, true, false, 1);  // not the first press of the run
    EXPECT_TRUE(m_shell.take().empty());
}

TEST_F(BridgeTest, AnAnswerIsDeliveredInTheNextFrameToTheAskerAndLetsItGo) {
    bool destroyed = false;
    auto* asker = new Receiver();
    asker->answers = &m_answers;
    asker->destroyed = &destroyed;
    ZQUtils::showMessageYesNo("T|M|Yes|No", 3, asker, &Receiver::onAnswer);
    // From here on the pending request holds the last reference. If the bridge did not keep one,
    // the answer below would reach a destroyed object.
    asker->release();  // removed before the answer comes
    ZQUtils::cppcallback(1, "", 3);
    // The answer is only queued so far; nothing is delivered from inside cppcallback.
    EXPECT_TRUE(m_answers.empty());
    EXPECT_FALSE(destroyed);
    frame();
    EXPECT_EQ(m_answers, std::vector<std::string>{"1 ''"});
    // Delivery also ends the request, which drops the last reference and destroys the asker.
    EXPECT_TRUE(destroyed);
    // A second frame shows that the answer is not delivered again.
    frame();
    EXPECT_EQ(m_answers.size(), 1u);
}

TEST_F(BridgeTest, AnswersWithoutAReceiverAreDropped) {
    ZQUtils::showMessageYesNo("T|M", 3, receiver(), &Receiver::onAnswer);
    // A message without a callback still counts as a new request, so it takes the place of the
    // waiting receiver.
    ZQUtils::showMessage("Success!|The picture that created has been added into your Photos Album!");
    ZQUtils::cppcallback(1, "late", 3);  // the message cleared the earlier receiver
    frame();
    // Repeated after a frame has passed, to show that the dropped answer did not bring the old
    // receiver back.
    ZQUtils::cppcallback(1, "none", 3);
    frame();
    EXPECT_TRUE(m_answers.empty());
}

TEST_F(BridgeTest, ANewRequestReplacesTheReceiver) {
    std::vector<std::string> first;
    auto* other = new Receiver();
    other->answers = &first;
    ZQUtils::talkingStartPlayLast(1, 0, ZQCallback(other, &Receiver::onAnswer));
    // Leaves the bridge as the only holder, so replacing the request also lets this receiver go.
    other->release();
    ZQUtils::talkingStartRecord(0, 0, 0, false, 0, 1, ZQCallback(receiver(), &Receiver::onAnswer));
    // Arrives after both requests and reaches the newer receiver; the older one gets nothing, not
    // even a cancelling answer.
    ZQUtils::cppcallback(2, "done", 45);
    frame();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(m_answers, std::vector<std::string>{"2 'done'"});
}

TEST_F(BridgeTest, ShellEventsAreHandledOnTheGameThreadAndNeverDelivered) {
    // A receiver is left waiting on purpose: without one, an event wrongly passed on as an answer
    // would go unnoticed.
    ZQUtils::showMessageYesNo("T|M", 3, receiver(), &Receiver::onAnswer);
    Token token;
    std::vector<std::string> heard;
    // The notification name is the text before the comma, and the part after it arrives as a
    // ZQString, so "volume,0.5" is heard here as "0.5".
    eng::NotificationCenter::instance().addObserver(
        &token, [&](eng::Ref* object) { heard.push_back(static_cast<ZQString*>(object)->getString()); }, "volume");
    // Listens for the empty name so that ",0.5" would show up if it were posted after all.
    eng::NotificationCenter::instance().addObserver(&token, [&](eng::Ref*) { heard.push_back("empty name"); }, "");

    ZQUtils::cppcallback(15, "x", 3);         // textures: never an answer, whatever the action
    ZQUtils::cppcallback(0, "volume,0.5", 56);  // a notification
    ZQUtils::cppcallback(0, ",0.5", 56);        // no name: nothing
    ZQUtils::cppcallback(0, "novalue", 56);     // no comma: nothing
    ZQUtils::cppcallback(0, "", 54);          // audio: applied, not delivered
    // Up to this point the events are only queued: no observer has run and no audio line exists
    // until the frame.
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(audio().empty());
    frame();
    EXPECT_EQ(heard, std::vector<std::string>{"0.5"});
    EXPECT_EQ(audio(), (std::vector<std::string>{"pauseBackgroundMusic", "pauseAllEffects"}));
    // One more frame catches an answer that would be delivered late.
    frame();
    EXPECT_TRUE(m_answers.empty());
    // The observers capture local variables, and token lives on the stack, so they have to be
    // removed before the test returns.
    eng::NotificationCenter::instance().removeAllObservers(&token);
}

TEST_F(BridgeTest, WithoutAShellCallsDoNothingAndQueriesAnswerEmpty) {
    // Takes away the shell that SetUp installed. Calls must then return quietly, and both query
    // forms give an empty text instead of failing.
    PlatformShell::setCurrent(nullptr);
    ZQUtils::openURL("https://a.example");
    EXPECT_EQ(ZQUtils::callaction_retstr(18, ""), "");
    EXPECT_EQ(ZQUtils::javaActionRetString(5), "");
}

TEST_F(BridgeTest, FirstRunBookkeeping) {
    EXPECT_TRUE(ZQUtils::isFirstRunAfterInstall());
    // The first launch keeps the answer at true for the whole run, so code asking later in that
    // run still sees a fresh install.
    ZQUtils::start();  // first launch
    EXPECT_TRUE(ZQUtils::isFirstRunAfterInstall());
    EXPECT_FALSE(eng::UserDefaults::instance().hasKey("_firstRun"));
    // No reset is needed between the two: calling start() again is enough to count as the next
    // launch and turn the answer to false.
    ZQUtils::start();  // second launch
    EXPECT_FALSE(ZQUtils::isFirstRunAfterInstall());
}

}  // namespace
}  // namespace hospital::test
