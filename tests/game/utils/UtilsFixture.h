/*
 * Swaps the global services behind ZQUtils for recorders before a test and takes them away again
 * afterwards. A call on ZQUtils ends up as a line in RecordingShell, read with take(), or as a
 * line in the audio back end, read with audio(). Both readers empty their record, so a check sees
 * just what happened since the previous read. Work queued for the game thread runs when frame()
 * steps the director, which lets a test look at the state before and after delivery. A derived
 * fixture that overrides SetUp has to call this one first.
 */
#pragma once
// A fresh game side for every test: a director on a virtual clock, a view of known scale, user defaults
// in a private file, the recording audio back end, and a shell that records every call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"
#include "engine/base/UserDefaults.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "src/toolkit/utils/PlatformShell.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace hospital::test {

// Records "void 1 text", "callback 3 5 text", "retstring 33 text"; queries answer from a table.
class RecordingShell : public PlatformShell {
public:
    void actionVoid(int action, const std::string& text) override {
        add("void " + std::to_string(action) + " " + text);
    }
    void actionVoidCallback(int action, int tag, const std::string& text) override {
        add("callback " + std::to_string(action) + " " + std::to_string(tag) + " " + text);
    }
    std::string actionRetString(int action, const std::string& text) override {
        add("retstring " + std::to_string(action) + " " + text);
        // Locked only after add() has returned: add() takes the same non-recursive mutex, so
        // holding it across that call would deadlock. An action missing from the table is still
        // recorded and answers with an empty text.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = answers.find(action);
        return it == answers.end() ? "" : it->second;
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_calls, {});
    }
    std::map<int, std::string> answers;

private:
    void add(std::string call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Clock::setCurrent(&m_clock);
        director()->end();
        // Runs what an earlier test left in the queue now, before the recorders are in place.
        eng::GameThreadQueue::instance().runPending();
        // Process id plus test name keep test processes running side by side from sharing one
        // file.
        m_defaults = std::filesystem::temp_directory_path() /
                     ("hospital-utils-" + std::to_string(getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".plist");
        std::filesystem::remove(m_defaults);
        eng::UserDefaults::instance().setFilePath(m_defaults.string());
        auto backend = std::make_unique<eng::RecordingAudioBackend>(false);
        // The raw pointer is taken before ownership moves to the audio engine; it must not be used
        // after AudioEngine::end() in TearDown.
        m_audio = backend.get();
        eng::AudioEngine::getInstance()->setBackend(std::move(backend));
        eng::AudioEngine::getInstance()->isAvailable();  // opened now, so its first lines are not in a test
        ZQUtils::resetBridgeState();
        ZQUtils::resetAudioState();
        ZQUtils::resetClickTimes();
        ZQUtils::clearEffect();
        // Drops whatever the resets above sent to the back end, so a test starts with an empty
        // record.
        m_audio->clear();
        PlatformShell::setCurrent(&m_shell);
    }
    void TearDown() override {
        // The global pointer has to go before m_shell is destroyed with the fixture.
        PlatformShell::setCurrent(nullptr);
        ZQUtils::resetBridgeState();
        director()->end();
        eng::GameThreadQueue::instance().runPending();
        eng::AutoreleasePool::instance().drain();
        eng::AudioEngine::end();
        eng::UserDefaults::instance().setFilePath("");
        std::filesystem::remove(m_defaults);
        eng::setLogSink({});
        // m_clock is a member as well, so the engine must stop pointing at it before the fixture
        // goes.
        eng::Clock::setCurrent(nullptr);
    }

    static eng::Director* director() { return eng::Director::getInstance(); }
    static void frame() { director()->stepFrame(1.0 / 60.0); }

    // A view with the given frame and design resolution (the design-to-pixel conversions read it).
    static void useView(float frameW, float frameH, eng::ResolutionPolicy policy) {
        eng::GLView* view = eng::GLView::create();
        view->setFrameSize(frameW, frameH);
        view->setDesignResolutionSize(1024, 768, policy);
        director()->setOpenGLView(view);
    }

    // Called as a bare statement, it throws away the lines of the preparation steps.
    std::vector<std::string> audio() {
        auto lines = m_audio->lines();
        m_audio->clear();
        return lines;
    }

    eng::VirtualClock m_clock{100.0};
    RecordingShell m_shell;
    eng::RecordingAudioBackend* m_audio = nullptr;
    std::filesystem::path m_defaults;
};

}  // namespace hospital::test
