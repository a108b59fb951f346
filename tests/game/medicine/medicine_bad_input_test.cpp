// Bad input for the medicine room's games, each case on a copy of the asset tree played in the real
// treatment room: a log line, no crash, and the back button still takes the child out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/treatment/TreatmentFixture.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;

struct BadCase {
    const char* name;
    int disease;
    std::vector<std::string> remove;  // files taken out of the tree
    std::string document;             // a document in which …
    std::string from, to;             // … one text is replaced
    std::string copyFrom;             // a file copied over the first removed one ("" for none)
    const char* line;                 // what the log says
};

class MedicineBadInputTest : public TreatmentTest, public ::testing::WithParamInterface<BadCase> {
protected:
    void configureHarness(HarnessOptions& options) override {
        TreatmentTest::configureHarness(options);
        const BadCase& c = GetParam();
        m_root = fs::temp_directory_path() / ("medicine_bad_" + std::string(c.name));
        fs::remove_all(m_root);
        fs::copy(HOSPITAL_ASSET_ROOT, m_root, fs::copy_options::recursive);
        for (const std::string& file : c.remove) fs::remove(m_root / file);
        if (!c.copyFrom.empty()) fs::copy_file(m_root / c.copyFrom, m_root / c.remove.front());
        if (!c.document.empty()) {
            std::ifstream in(m_root / c.document);
            std::stringstream text;
            text << in.rdbuf();
            in.close();
            std::string s = text.str();
            const size_t at = s.find(c.from);
            EXPECT_NE(at, std::string::npos) << c.from;
            if (at != std::string::npos) s.replace(at, c.from.size(), c.to);
            std::ofstream(m_root / c.document) << s;
        }
        options.assetRoot = m_root.string();
    }
    void TearDown() override {
        TreatmentTest::TearDown();
        fs::remove_all(m_root);
    }

    fs::path m_root;
};

TEST_P(MedicineBadInputTest, LogsAndTheBackButtonStillLeaves) {
    const BadCase& c = GetParam();
    Heal* heal = enterRoom(3, c.disease, 0);
    ASSERT_TRUE(heal);
    ASSERT_TRUE(openCurtain(heal));
    h().wait(3.0);  // the x-ray, the fade-in, the opening line
    EXPECT_TRUE(h().log().contains("log", c.line)) << c.line;
    h().tap(backButton(heal));
    EXPECT_TRUE(h().waitUntil([&] { return h().sceneName() == "Welcome"; }, 3.0)) << h().sceneName();
}

const BadCase kCases[] = {
    {"p018_layout", 18, {"disease/P018/chest/P018.plist"}, "", "", "", "", "initP018: disease/P018/chest/P018.plist"},
    {"p019_layout", 19, {"disease/P019/P019.plist"}, "", "", "", "", "initP019: disease/P019/P019.plist"},
    {"p019_rect", 19, {}, "disease/P019/P019.plist", "<key>Rect_003</key>", "<key>Square_003</key>", "",
     "changeToSpirteBrain no rectangle: Rect_003"},
    {"p020_layout", 20, {"disease/P020/P020.plist"}, "", "", "", "", "initP020: disease/P020/P020.plist"},
    {"p020_mask", 20, {"disease/P020/002.png"}, "", "", "", "", "no mask, the whole node is path disease/P020/002.png"},
    // The node shows another picture than the mask's 616 x 710.
    {"p020_mask_size", 20, {}, "disease/P020/P020.plist", "<string>disease/P020/002.png</string>",
     "<string>disease/P020/heart.png</string>", "", "mask of the wrong size disease/P020/002.png 616x710, node 480x420"},
    {"p020_mask_key", 20, {}, "disease/P020/P020.plist", "<key>002</key>", "<key>vessels</key>", "",
     "initP020 no mask node: 002"},
    {"p021_layouts", 21, {"disease/P021/P021_hand.plist", "disease/P021/P021_foot.plist"}, "", "", "", "",
     "initP021: disease/P021/P021_"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MedicineBadInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace hospital::test
