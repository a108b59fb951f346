/*
 * Checks how KeyDispatcher delivers the back and menu keys, above all when delegates change the
 * list during a delivery. Each KeyProbe writes its name and a key letter into the fixture's shared
 * journal, then runs its hook; a test sends a key and compares take() with the expected words. A
 * log sink counts the refused registrations.
 */
#include "engine/input/KeyDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"

using namespace eng;

namespace {

class KeyProbe : public Ref, public KeyDelegate {
public:
    KeyProbe(std::string& journal, char name, bool* destroyed = nullptr)
        : m_journal(journal), m_name(name), m_destroyed(destroyed) {}
    ~KeyProbe() override {
        if (m_destroyed) *m_destroyed = true;
    }

    std::function<void()> onKey;

    void keyBackClicked() override { note('b'); }
    void keyMenuClicked() override { note('m'); }

private:
    void note(char key) {
        m_journal += m_name;
        m_journal += key;
        m_journal += ' ';
        if (onKey) onKey();
    }

    std::string& m_journal;
    char m_name;
    bool* m_destroyed;
};

class KeyDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { setLogSink([this](const std::string&, const std::string&) { ++logCount; }); }
    // The sink captures this fixture, so it must be replaced before the fixture is destroyed.
    void TearDown() override { setLogSink({}); }

    KeyProbe* probe(char name) {
        // adopt() takes over the reference from new, so the raw pointer stays valid while `probes`
        // holds it.
        probes.push_back(RefPtr<KeyProbe>::adopt(new KeyProbe(journal, name)));
        return probes.back().get();
    }
    std::string take() { return std::exchange(journal, {}); }

    std::string journal;
    int logCount = 0;
    std::vector<RefPtr<KeyProbe>> probes;
    // Declared last and so destroyed first, while the probes and the journal still exist.
    KeyDispatcher keys;
};

TEST_F(KeyDispatcherTest, EveryDelegateGetsEachKeyInRegistrationOrder) {
    KeyProbe* a = probe('A');
    keys.addDelegate(probe('C'));
    keys.addDelegate(a);
    keys.addDelegate(probe('B'));
    keys.addDelegate(a);        // already there: refused
    keys.addDelegate(nullptr);  // refused
    EXPECT_EQ(logCount, 2);

    keys.dispatchBack();
    keys.dispatchMenu();
    EXPECT_EQ(take(), "Cb Ab Bb Cm Am Bm ");
    keys.removeDelegate(a);
    keys.dispatchBack();
    EXPECT_EQ(take(), "Cb Bb ");
}

TEST_F(KeyDispatcherTest, ChangesDuringDeliveryAreSafe) {
    KeyProbe* a = probe('A');
    KeyProbe* b = probe('B');
    KeyProbe* c = probe('C');
    KeyProbe* d = probe('D');
    KeyProbe* late = probe('N');
    for (KeyProbe* p : {a, b, c, d}) keys.addDelegate(p);
    a->onKey = [&] {
        keys.removeDelegate(c);  // not reached yet: skipped
        keys.addDelegate(late);  // hears the next key
        keys.removeDelegate(d);  // removed and added back before its turn: still called, once
        keys.addDelegate(d);
    };
    b->onKey = [&] {
        keys.removeDelegate(a);  // already called: not called again when added back
        keys.addDelegate(a);
    };

    keys.dispatchBack();
    EXPECT_EQ(take(), "Ab Bb Db ");
    a->onKey = nullptr;
    b->onKey = nullptr;
    keys.dispatchMenu();
    // After both hooks the list is B N D A: N was added before D came back, and A was added last.
    EXPECT_EQ(take(), "Bm Nm Dm Am ");
}

TEST_F(KeyDispatcherTest, DelegateRemovedDuringDeliveryLivesUntilDeliveryEnds) {
    bool gone = false;
    auto* self = new KeyProbe(journal, 'A', &gone);
    keys.addDelegate(self);
    keys.addDelegate(probe('B'));
    self->release();  // the dispatcher holds it from here on
    // The list is emptied while the hook of `self` is running; freeing the probe at that moment
    // would destroy the very function being executed.
    self->onKey = [&] {
        keys.removeAllDelegates();
        EXPECT_FALSE(gone);
    };
    keys.dispatchBack();
    EXPECT_EQ(take(), "Ab ");
    EXPECT_TRUE(gone);
}

}  // namespace
