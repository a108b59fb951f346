// Each single-room game's room over a copy of the assets with one piece missing: a log line, and the
// back button still leaves. The cases are listed beside each game's tests.
#include "tests/game/single_room/SingleRoomFixture.h"

namespace hospital::test {
namespace {

TEST_P(SingleRoomBadAssets, ALogLineAndTheBackButtonStillLeaves) {
    const BadCase& c = GetParam();
    Heal* heal = enterRoom(c.room, c.disease);
    ASSERT_TRUE(heal && openCurtain(heal));
    h().wait(2.0);
    EXPECT_TRUE(h().log().contains("log", c.line)) << c.line;
    h().tap(backButton(heal));
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 3.0));
}

}  // namespace
}  // namespace hospital::test
