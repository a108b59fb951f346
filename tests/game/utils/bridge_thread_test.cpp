// Answers from the shell's own thread: nothing reaches the game before the next frame, and everything
// reaches it on the game thread (run under ThreadSanitizer too).
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "UtilsFixture.h"
#include "engine/base/NotificationCenter.h"
#include "src/toolkit/utils/ZQString.h"

namespace hospital::test {
namespace {

// Notes each answer together with the thread that delivered it, at matching positions in the two
// vectors. It derives from Ref so that it can be the target of a shell callback.
struct Asker : eng::Ref {
    void onAnswer(int value, const char* text) {
        answers.push_back(std::to_string(value) + " " + text);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> answers;
    std::vector<std::thread::id> threads;
};

using BridgeThreadTest = UtilsTest;

TEST_F(BridgeThreadTest, AnswersFromAShellThreadArriveInTheNextFrameOnTheGameThread) {
    const std::thread::id game = std::this_thread::get_id();
    eng::RefPtr<Asker> asker = eng::RefPtr<Asker>::adopt(new Asker());
    // Serves as the observer's key and receives no answers. The observer captures locals by
    // reference, so it has to be removed before this function returns.
    Asker token;
    std::vector<std::thread::id> noticeThreads;
    std::vector<std::string> notices;
    eng::NotificationCenter::instance().addObserver(
        &token,
        [&](eng::Ref* object) {
            notices.push_back(static_cast<ZQString*>(object)->getString());
            noticeThreads.push_back(std::this_thread::get_id());
        },
        "level");
    std::vector<std::thread::id> audioThreads;
    m_audio->setCallback([&](const std::string&) { audioThreads.push_back(std::this_thread::get_id()); });

    ZQUtils::showMessageYesNo("T|M|Yes|No", 1, asker.get(), &Asker::onAnswer);
    // The shell answers several times from its threads while the game keeps drawing frames.
    std::atomic<bool> go{false};
    // Spins until go is set, so no answer can precede the first frame below.
    std::thread shell([&] {
        while (!go.load()) std::this_thread::yield();
        // The text is split at the comma: "level" names the notification and "3" arrives as its
        // ZQString object.
        ZQUtils::cppcallback(0, "level,3", 56);
        ZQUtils::cppcallback(0, "", 55);
        ZQUtils::cppcallback(1, "yes", 3);
    });
    frame();
    go = true;
    for (int i = 0; i < 20; ++i) frame();  // frames race with the answers
    shell.join();
    // The racing frames may or may not have delivered the answer already, so 0 and 1 are both
    // right here. More than one would mean a repeated delivery.
    EXPECT_TRUE(asker->answers.size() <= 1u);
    // After the join nothing more can be queued, so this frame delivers whatever missed the race
    // and the exact checks below hold.
    frame();

    EXPECT_EQ(asker->answers, std::vector<std::string>{"1 yes"});
    EXPECT_EQ(notices, std::vector<std::string>{"3"});
    for (auto id : asker->threads) EXPECT_EQ(id, game);
    for (auto id : noticeThreads) EXPECT_EQ(id, game);
    ASSERT_EQ(audioThreads.size(), 2u);  // resume music, resume effects
    for (auto id : audioThreads) EXPECT_EQ(id, game);
    // The callback refers to the local audioThreads, while m_audio belongs to the fixture and
    // outlives it.
    m_audio->setCallback({});
    eng::NotificationCenter::instance().removeAllObservers(&token);
}

TEST_F(BridgeThreadTest, AnAnswerArrivingBetweenFramesIsDeliveredInTheFrameAfter) {
    eng::RefPtr<Asker> asker = eng::RefPtr<Asker>::adopt(new Asker());
    ZQUtils::showMessageYesNo("T|M", 2, asker.get(), &Asker::onAnswer);
    frame();
    // Joining first means the answer has been handed over already, so the empty list below shows
    // that delivery waits for a frame.
    std::thread([] { ZQUtils::cppcallback(0, "no", 3); }).join();
    EXPECT_TRUE(asker->answers.empty());
    frame();
    EXPECT_EQ(asker->answers, std::vector<std::string>{"0 no"});
}

}  // namespace
}  // namespace hospital::test
