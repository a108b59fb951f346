/*
 * Checks how observers are registered, called and removed through the shared notification center.
 * The fixture's observe registers a callback that appends its target to calls, so a test can
 * compare both who was notified and in what order. Several tests change the registrations from
 * inside a running post, then post again to see which changes took effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"

namespace {

using eng::NotificationCenter;

struct Target : eng::Ref {};

class NotificationCenterTest : public ::testing::Test {
protected:
    // The center outlives each test while the targets are members of the fixture, so their
    // registrations must go before a, b and c are destroyed.
    void TearDown() override {
        for (Target* t : {&a, &b, &c}) center().removeAllObservers(t);
        EXPECT_EQ(center().observerCount(), 0u);
    }
    static NotificationCenter& center() { return NotificationCenter::instance(); }
    void observe(Target* target, const std::string& name, std::function<void()> extra = nullptr) {
        center().addObserver(
            target,
            [this, target, extra](eng::Ref*) {
                calls.push_back(target);
                if (extra) extra();
            },
            name);
    }

    Target a, b, c;
    std::vector<Target*> calls;
};

TEST_F(NotificationCenterTest, DeliversByNameInRegistrationOrderWithTheObject) {
    observe(&a, "event_come_to_foreground");
    observe(&b, "other");
    observe(&c, "event_come_to_foreground");
    eng::Ref* seen = nullptr;
    // Registered directly rather than through observe, so b is not recorded in calls, which stays
    // a and c.
    center().addObserver(&b, [&](eng::Ref* object) { seen = object; }, "event_come_to_foreground");
    center().postNotification("event_come_to_foreground", &a);
    EXPECT_EQ(calls, (std::vector<Target*>{&a, &c}));
    EXPECT_EQ(seen, &a);
    center().postNotification("nobody");
    EXPECT_EQ(calls.size(), 2u);

    // The same target and name again replaces the callback rather than adding a second one.
    const size_t before = center().observerCount();
    observe(&a, "event_come_to_foreground");
    EXPECT_EQ(center().observerCount(), before);
}

TEST_F(NotificationCenterTest, ChangesDuringAPost) {
    // a removes itself and c; b adds a new observer; c must not run; the new one waits for the next post.
    observe(&a, "n", [&] {
        center().removeObserver(&a, "n");
        center().removeAllObservers(&c);
    });
    bool added = false;
    observe(&b, "n", [&] {
        // exchange returns the old flag, so c is registered again on the first post only.
        if (!std::exchange(added, true)) observe(&c, "n");
    });
    observe(&c, "n");
    center().postNotification("n");
    EXPECT_EQ(calls, (std::vector<Target*>{&a, &b}));

    calls.clear();
    center().postNotification("n");
    EXPECT_EQ(calls, (std::vector<Target*>{&b, &c}));
}

TEST_F(NotificationCenterTest, ObserverReplacingItselfDuringAPostRunsOnce) {
    int oldRuns = 0, newRuns = 0;
    center().addObserver(&a, [&](eng::Ref*) {
        ++oldRuns;
        center().addObserver(&a, [&](eng::Ref*) { ++newRuns; }, "n");
    }, "n");
    // The first post runs the old callback, which swaps in the new one; the second post runs only
    // that, so both counters end at 1.
    center().postNotification("n");
    center().postNotification("n");
    EXPECT_EQ(oldRuns, 1);
    EXPECT_EQ(newRuns, 1);
}

}  // namespace
