// The candy game: the draws of wishes, candies and prompts; what a wrong drop makes the patient under
// it say; five deliveries to the end.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/game/common/GameState.h"
#include "src/game/minigames/P029.h"
#include "src/toolkit/sprite/ZQSprite.h"
#include "src/toolkit/utils/ZQUtils.h"
#include "tests/game/single_room_8_10/SingleRoomFixture.h"

namespace hospital::test {
namespace {

using Flags = P029::Flags;

// Starts from all false and sets the named indices, so flagsOf({0, 1, 2, 4}) leaves 3 as the only
// false one. The index is not checked here; callers pass 0 to 4.
Flags flagsOf(std::initializer_list<int> set) {
    Flags flags{};
    for (int i : set) flags[static_cast<size_t>(i)] = true;
    return flags;
}

TEST(P029Draws, RandomCandyGivesAPermutationThenMinusOne) {
    ZQUtils::setRunSeed(7);
    for (int run = 0; run < 20; ++run) {
        ZQUtils::randomize();
        Flags flags{};
        std::set<int> seen;
        // The five draws share one flags array, and each draw marks its pick in it. With every
        // result held to 0 to 4, five different values mean that each candy came exactly once.
        for (int i = 0; i < 5; ++i) {
            const int c = P029::randomCandy(flags, true);
            ASSERT_GE(c, 0);
            ASSERT_LT(c, 5);
            seen.insert(c);
        }
        EXPECT_EQ(seen.size(), 5u);
        // Five marked draws have used up all the flags, so a sixth finds nothing left and must say
        // so with -1 instead of repeating a candy.
        EXPECT_EQ(P029::randomCandy(flags, true), -1);
        // without marking the flags stay as they are
        Flags none{};
        // The drawn number is thrown away on purpose: only the untouched flags matter here.
        P029::randomCandy(none, false);
        EXPECT_EQ(none, Flags{});
    }
    ZQUtils::clearRunSeed();
}

TEST(P029Draws, ThePromptTable) {
    ZQUtils::setRunSeed(11);
    ZQUtils::randomize();
    {  // all fed: nothing to show
        Flags prompted{};
        int last = 2;
        EXPECT_EQ(P029::randomTwinkle(flagsOf({0, 1, 2, 3, 4}), prompted, last), -1);
    }
    {  // four fed: always the last hungry one, also twice in a row
        // prompted and last are carried through all six calls. From the second call on, patient 3
        // is both already prompted and the last one shown, yet it must still come back because
        // nobody else is hungry.
        Flags prompted{};
        int last = 0;
        const Flags fed = flagsOf({0, 1, 2, 4});
        for (int i = 0; i < 6; ++i) EXPECT_EQ(P029::randomTwinkle(fed, prompted, last), 3) << i;
    }
    {  // from nothing prompted, five calls show five patients
        // A single run could show five different patients by luck, so it is repeated fifty times.
        // Nobody is fed, and last starts at 0, which must not keep patient 0 out of the five.
        for (int run = 0; run < 50; ++run) {
            Flags prompted{};
            int last = 0;
            std::set<int> seen;
            for (int i = 0; i < 5; ++i) seen.insert(P029::randomTwinkle(Flags{}, prompted, last));
            EXPECT_EQ(seen.size(), 5u);
        }
    }
    {  // the written early restart: A prompted then fed, B, C, D prompted: a new cycle without E
        // Patient 0 is fed and 3 was shown last, which leaves 1, 2 or 4 as the answer.
        Flags prompted = flagsOf({0, 1, 2, 3});
        int last = 3;
        const int r = P029::randomTwinkle(flagsOf({0}), prompted, last);
        EXPECT_TRUE(r == 1 || r == 2 || r == 4) << r;
        // The flags tell a restart from a plain pick of patient 4: without a restart all five
        // would now be set, while after one only the fed patient 0 and the new pick r are.
        Flags expected = flagsOf({0});
        expected[static_cast<size_t>(r)] = true;
        EXPECT_EQ(prompted, expected) << "the cycle restarted";
    }
    ZQUtils::clearRunSeed();
}

TEST(P029Draws, TenThousandRandomGamesNeverPromptTheFedNorRepeatWhileTwoWait) {
    ZQUtils::setRunSeed(5);
    ZQUtils::randomize();
    for (int run = 0; run < 10000; ++run) {
        Flags fed{}, prompted{};
        // previous is the test's own record, kept apart from the last that randomTwinkle works
        // with, so the repeat check does not lean on the function's memory. Its -1 matches no
        // patient, so the first prompt cannot count as a repeat.
        int last = 0, previous = -1, calls = 0;
        for (;;) {
            // the child feeds someone now and then between prompts
            if (ZQUtils::randomInt(3) == 0) {
                int hungry = 0;
                for (bool f : fed) hungry += f ? 0 : 1;
                if (hungry == 0) break;
                int pick = ZQUtils::randomInt(hungry);
                // Feeds the hungry patient at position pick, counting only the hungry. With
                // patient 1 fed and pick 2, index 0 lowers pick to 1, index 1 is skipped without
                // lowering it, index 2 lowers it to 0, and patient 3 is fed.
                for (size_t i = 0; i < 5; ++i) {
                    if (!fed[i] && pick-- == 0) fed[i] = true;
                }
            }
            // Counted after the feeding step, because the patient fed in this very pass must
            // already be left out of the prompt.
            int waiting = 0;
            for (bool f : fed) waiting += f ? 0 : 1;
            const int p = P029::randomTwinkle(fed, prompted, last);
            ++calls;
            if (waiting == 0) {
                ASSERT_EQ(p, -1);
                break;
            }
            ASSERT_GE(p, 0) << run;
            ASSERT_FALSE(fed[static_cast<size_t>(p)]) << run;
            // With a single patient waiting a repeat cannot be avoided, so the rule is checked
            // only from two upwards.
            if (waiting >= 2) {
                ASSERT_NE(p, previous) << run << " call " << calls;
            }
            previous = p;
        }
    }
    ZQUtils::clearRunSeed();
}

class P029Test : public SingleRoomTest {
protected:
    P029* game() { return play<P029>(8); }
    // The patient that wishes for the candy on offer, and one that does not.
    int target(P029* g) { return g->getTargetPatient(); }
};

TEST_F(P029Test, TheRoomBuildsFiveWishesAndOffersACandy) {
    P029* g = game();
    ASSERT_TRUE(g);
    // The set ignores order and repeats, so equality means that each number from 1 to 5 is wished
    // for by somebody.
    std::set<int> wishes(MODEL_CANDY_ORDER.begin(), MODEL_CANDY_ORDER.end());
    EXPECT_EQ(wishes, (std::set<int>{1, 2, 3, 4, 5}));
    for (int i = 0; i < 5; ++i) {
        ZQSprite* patient = g->getPatient(i);
        ASSERT_TRUE(patient) << i;
        eng::Node* bubble = patient->getChildByTag(P029::kBubbleTag);
        ASSERT_TRUE(bubble) << i;
        EXPECT_FALSE(bubble->isVisible()) << i;
    }
    ASSERT_TRUE(g->getCandy());
    // The candy's number is read from the first three characters of its file name: a name starting
    // with 003 gives 3, which must be the wish stored at the target patient's index.
    const int number = std::stoi(ZQUtils::getFileName(g->getCandy()->getSpriteFileName().c_str()).substr(0, 3));
    EXPECT_EQ(MODEL_CANDY_ORDER[static_cast<size_t>(target(g))], number);
    // the prompts: a bubble every 3.5 s, shown for 3.5 s
    const size_t mark = logMark();
    // Just past the first 3.5 s period, so exactly one draw has happened. The later wait of 3.5 s
    // ends at 7.1 s, just past the second draw at 7.0 s.
    h().wait(3.6);
    EXPECT_EQ(linesStartingWith(mark, "randomTwinkle: draw"), 1);
    // Kept before the next draw replaces it; the index and its bubble are needed again to see that
    // the patient changed and the old bubble closed.
    const int shown = g->getLastPrompted();
    eng::Node* bubble = g->getPatient(shown)->getChildByTag(P029::kBubbleTag);
    EXPECT_TRUE(bubble->isVisible());
    h().wait(3.5);
    EXPECT_EQ(linesStartingWith(mark, "randomTwinkle: draw"), 2);
    EXPECT_NE(g->getLastPrompted(), shown) << "no repeat while five wait";
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(P029Test, AWrongDropMakesThePatientUnderItSayNoInItsOwnSex) {
    P029* g = game();
    ASSERT_TRUE(g);
    // whatever the record says: a girl's record, and the boys still speak as boys
    g_clickSprite->setModelSex(MODEL_SEX_GIRL);
    // Read once for the whole loop, which relies on a wrong drop leaving the same candy on offer.
    const int right = target(g);
    for (int wrong = 0; wrong < 5; ++wrong) {
        if (wrong == right) continue;
        SCOPED_TRACE(wrong);
        ZQSprite* candy = g->getCandy();
        const eng::Point home = centre(candy);
        const size_t mark = h().log().entries().size();
        drag(home, centre(g->getPatient(wrong)));
        int lines = 0;
        std::string said;
        const auto entries = h().log().entries();
        // Only entries logged since the drag began are looked at. said keeps the last match, and
        // the count of one below makes it the only match.
        for (size_t i = mark; i < entries.size(); ++i) {
            const auto& e = entries[i];
            if (e.type == "sound" && e.text.find("sound/dub/29_p_") != std::string::npos) {
                ++lines;
                said = e.text;
            }
        }
        EXPECT_EQ(lines, 1);
        // Patient 1 is the one expected to speak as a girl; the other indices must give a boy's
        // line although the record was set to a girl above.
        EXPECT_NE(said.find(wrong == 1 ? "_g_" : "_b_"), std::string::npos) << said;
        EXPECT_NE(said.find("_e.mp3"), std::string::npos) << said;
        // The glide home must be over before the next pass, which reads the candy's centre as the
        // start of its drag.
        h().wait(0.4);
        EXPECT_TRUE(at(candy->getPosition(), candy->getSavedPosition())) << "back in 0.3 s";
        EXPECT_EQ(g->getFedCount(), 0);
    }
    // dropped on nobody: back, and silence
    const size_t mark = h().log().entries().size();
    drag(centre(g->getCandy()), eng::Point(512, 700));
    const auto after = h().log().entries();
    for (size_t i = mark; i < after.size(); ++i) EXPECT_EQ(after[i].text.find("sound/dub/"), std::string::npos);
}

TEST_F(P029Test, FiveDeliveriesFinishWithoutPraiseAndStopThePrompts) {
    P029* g = game();
    ASSERT_TRUE(g);
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        ZQSprite* candy = g->getCandy();
        ASSERT_TRUE(candy);
        // Read before the drag, since a delivery leads on to a new candy and a new target.
        const int who = target(g);
        ZQSprite* patient = g->getPatient(who);
        drag(centre(candy), centre(patient));
        EXPECT_EQ(g->getFedCount(), n + 1);
        EXPECT_TRUE(CANDY_TWINKLE[static_cast<size_t>(who)]);
        EXPECT_FALSE(patient->getChildByTag(P029::kBubbleTag)) << "the bubble is gone";
        EXPECT_NE(patient->getSpriteFileName().find("_laugh.png"), std::string::npos);
        EXPECT_FALSE(candy->moveAble);
        // The steps add up to 0.8 s, so 0.05 s is left over before the next pass asks for the new
        // candy.
        h().wait(0.85);  // 0.5 s, the 0.3 s fade, the next candy
    }
    // After the fifth delivery no candy is drawn, so the pointer must be null and not the last one
    // delivered.
    EXPECT_FALSE(g->getCandy());
    EXPECT_TRUE(g->getFinishStarted());
    const size_t mark = logMark();
    h().wait(3.0);
    EXPECT_EQ(plays("33_p"), 0) << "no praise";
    EXPECT_EQ(linesStartingWith(mark, "randomTwinkle"), 0) << "the prompts stopped";
    EXPECT_GT(plays("treat_over"), 0);
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Complete"; }, 2.0));
}

}  // namespace
}  // namespace hospital::test
