#pragma once
// A fresh director on a virtual clock for every test, and a log sink that keeps the lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"

namespace eng::test {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setCurrent(&m_clock);
        director()->end();
        setLogSink(
            [this](const std::string& tag, const std::string& line) { m_log.push_back(tag + ": " + line); });
    }
    void TearDown() override {
        director()->end();
        AutoreleasePool::instance().drain();
        setLogSink({});
        Clock::setCurrent(nullptr);
    }

    static Director* director() { return Director::getInstance(); }
    // n frames of 1/60 s.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) director()->stepFrame(dt);
    }
    bool logged(const std::string& part) const {
        for (const auto& l : m_log) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    VirtualClock m_clock{100.0};
    std::vector<std::string> m_log;
};

}  // namespace eng::test
