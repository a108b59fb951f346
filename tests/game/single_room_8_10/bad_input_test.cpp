// Bad input for the single-room games, on a copy of the asset tree: a missing layout, a missing key or
// picture gives a log line, nothing crashes, and the room's back button still leads to the lobby.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/single_room_8_10/SingleRoomFixture.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;

// A case damages the asset copy through remove, through plists together with key, or leaves the
// unused lists empty. The key is only read when plists has entries.
struct BadCase {
    const char* what;
    int room;
    std::vector<std::string> remove;           // files
    std::vector<std::string> plists;           // documents in which the key is renamed
    std::string key;
    std::string line;                          // the log line expected
};

// GoogleTest uses this to print the parameter in its messages, where it would otherwise show the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BadCase& c) { return out << c.what; }

// One layout for each patient. The room is entered with model -1, so the test does not fix which
// patient comes, and a case has to damage all five to be sure of hitting the one that is loaded.
const std::vector<std::string> kAmbulance = {"disease/P031/boy.plist", "disease/P031/girl.plist",
                                             "disease/P031/vampire.plist", "disease/P031/alien.plist",
                                             "disease/P031/dragon.plist"};

// Each case runs on its own damaged tree, built before the harness starts and deleted after it has
// ended.
class SingleRoomBadInput : public SingleRoomTest, public ::testing::WithParamInterface<BadCase> {
protected:
    void configureHarness(HarnessOptions& options) override {
        SingleRoomTest::configureHarness(options);
        // The process id keeps test processes running side by side out of each other's tree.
        // Anything left under the same name is cleared first.
        m_root = fs::temp_directory_path() / ("single-room-assets-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        // A full copy, so the layouts can be rewritten in place below without touching the source
        // assets.
        fs::copy(HOSPITAL_ASSET_ROOT, m_root, fs::copy_options::recursive);
        const BadCase& c = GetParam();
        for (const std::string& file : c.remove) fs::remove(m_root / file);
        for (const std::string& file : c.plists) {
            std::ifstream in(m_root / file);
            std::stringstream text;
            text << in.rdbuf();
            in.close();
            std::string s = text.str();
            // The surrounding tags make the whole key match, so that hand does not hit a longer
            // key that contains it. Only the first occurrence is renamed.
            const std::string from = "<key>" + c.key + "</key>";
            const size_t at = s.find(from);
            // Stops the case when the layout has no such key; replace() would throw on a position
            // of npos.
            ASSERT_NE(at, std::string::npos) << file;
            // Renaming keeps the document well formed and its value in place, so only the lookup
            // by name fails: hand becomes nohand.
            s.replace(at, from.size(), "<key>no" + c.key + "</key>");
            std::ofstream(m_root / file) << s;
        }
        options.assetRoot = m_root.string();
    }
    void TearDown() override {
        // The base class goes first, so the tree is deleted only after its own clean-up has run.
        SingleRoomTest::TearDown();
        fs::remove_all(m_root);
    }

    fs::path m_root;
};

TEST_P(SingleRoomBadInput, ALogLineAndTheBackButtonStillWorks) {
    const BadCase& c = GetParam();
    Heal* heal = enterRoom(c.room, -1, -1);
    ASSERT_TRUE(heal);
    ASSERT_TRUE(openCurtain(heal));
    h().wait(2.0);
    // a finger across the room touches whatever is left
    drag(eng::Point(480, 640), eng::Point(800, 400));
    // The two strokes cross the room at different heights, so that touch handling also runs with a
    // piece missing before the log and the back button are checked.
    drag(eng::Point(230, 330), eng::Point(830, 250));
    EXPECT_TRUE(h().log().contains("log", c.line)) << c.line;
    h().wait(1.0);
    h().tap(backButton(heal));
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 3.0));
}

// The ambulance case without layouts expects a line that ends at the directory, because the
// patient, and with it the file name, is not fixed. An empty key goes with the cases that only
// remove files.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleRoomBadInput,
    ::testing::Values(
        BadCase{"candies without a layout", 8, {"disease/P029/P029.plist"}, {}, "", "initP029: disease/P029/P029.plist"},
        BadCase{"candies without the candy", 8, {}, {"disease/P029/P029.plist"}, "candy", "initP029: no candy"},
        BadCase{"cases without a layout", 9, {"disease/P030/P030.plist"}, {}, "", "initP030: disease/P030/P030.plist"},
        BadCase{"cases without the nurse's arm", 9, {}, {"disease/P030/P030.plist"}, "hand", "initP030: no hand"},
        BadCase{"no patient hands at all", 9,
                {"model/hand/boy.png", "model/hand/girl.png", "model/hand/vampire.png", "model/hand/alien.png",
                 "model/hand/dragon.png"},
                {}, "", "no hand picture model/hand/boy.png"},
        // the harness's seed sends the girl's hand first
        BadCase{"the first hand's picture missing", 9, {"model/hand/girl.png"}, {}, "",
                "creatHandLayer: model/hand/girl.png"},
        BadCase{"ambulance without layouts", 10, kAmbulance, {}, "", "initP031: disease/P031/"},
        BadCase{"ambulance without the mask", 10, {}, kAmbulance, "oxygen", "initMachineEvent: no oxygen"},
        BadCase{"ambulance without the paddle", 10, {}, kAmbulance, "machine", "initMachineEvent: no machine"}),
    [](const ::testing::TestParamInfo<BadCase>& param) {
        std::string name = param.param.what;
        // GoogleTest allows only letters, digits and underscores in these names, so "cases without
        // the nurse's arm" becomes cases_without_the_nurse_s_arm. The cast matters because isalnum
        // is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace hospital::test
