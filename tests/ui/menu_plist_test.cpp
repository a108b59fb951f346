// The menu description reader on the generated fixture and on bad files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "src/ui/YRMenuPListInfo.h"

namespace {

// The log sink and the asset root belong to the whole process, so this fixture borrows both for
// one test: each log line goes into m_log, and the root found at the start is put back at the end.
class MenuPList : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before a test calls useRoot, or TearDown would restore the test's own root.
        m_root = eng::FileUtils::instance().getAssetRoot();
        eng::setLogSink([this](const std::string&, const std::string& line) { m_log.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this, so it has to go before the fixture dies; a later log line would
        // otherwise be pushed into a destroyed vector.
        eng::setLogSink({});
        if (!m_root.empty()) eng::FileUtils::instance().setAssetRoot(m_root);
    }
    static void useRoot(const char* root) { eng::FileUtils::instance().setAssetRoot(root); }
    bool logged(const std::string& part) const {
        for (const std::string& line : m_log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> m_log;

private:
    std::string m_root;
};

TEST_F(MenuPList, TheFixtureDescribesTwoItems) {
    useRoot(HOSPITAL_ASSET_ROOT);
    std::string path = "test/menu/menu.plist";
    YRMenuPListInfo info(path);
    path = "overwritten";  // the reader keeps its own copy
    ASSERT_TRUE(info.isValid());
    EXPECT_EQ(info.getPath(), "test/menu/menu.plist");
    EXPECT_EQ(info.getMenuPath(), "test/menu/");
    ASSERT_EQ(info.getMenuCount(), 2);

    EXPECT_EQ(info.getMenuItemName(0), "music");
    EXPECT_EQ(info.getMenuItemPath(0), "test/menu/music/");
    EXPECT_EQ(info.getMenuItemCount(0), 2);
    EXPECT_TRUE(info.haveSubMenuItems(0));
    const eng::Value* sub = info.getSubMenuItemsInfo(0);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->asValueVector().size(), 2u);
    EXPECT_EQ(sub->asValueVector()[1].asValueMap().at("name").asString(), "music_off");
    EXPECT_FALSE(info.haveBackButton(0));

    // Item 1 is asked through its map where item 0 was asked through its index, so both sets of
    // overloads are exercised.
    const eng::ValueMap* back = info.getMenuItemInfo(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(info.getMenuItemName(back), "back");
    EXPECT_EQ(info.getMenuItemPath(back), "test/menu/back/");
    EXPECT_EQ(info.getMenuItemCount(back), 1);
    EXPECT_FALSE(info.haveSubMenuItems(1));
    EXPECT_TRUE(info.haveBackButton(back));

    EXPECT_EQ(info.getMenuItemIndexByName("back"), 1);
    EXPECT_EQ(info.getMenuItemIndexByName("music"), 0);
    EXPECT_EQ(info.getMenuItemIndexByName("Music"), -1) << "names match exactly";
    // Neither the reads nor the failed lookup of "Music" may log: a name that is not found is an
    // ordinary answer.
    EXPECT_TRUE(m_log.empty());
}

// Every question about a bad menu gets the empty answer.
void expectEmpty(const YRMenuPListInfo& info, int index) {
    EXPECT_EQ(info.getMenuItemInfo(index), nullptr);
    EXPECT_EQ(info.getMenuItemName(index), "");
    EXPECT_EQ(info.getMenuItemPath(index), "");
    EXPECT_EQ(info.getMenuItemCount(index), 0);
    EXPECT_EQ(info.getSubMenuItemsInfo(index), nullptr);
    EXPECT_FALSE(info.haveSubMenuItems(index));
    EXPECT_FALSE(info.haveBackButton(index));
    // This lookup ignores index, so expectEmpty only suits files that hold no item called "music".
    EXPECT_EQ(info.getMenuItemIndexByName("music"), -1);
}

// One unreadable or misshapen file: name becomes the test's suffix, root is the folder that path
// is resolved against, and logPart is a piece of the log line expected.
struct BadCase {
    const char* name;
    const char* root;
    const char* path;
    const char* logPart;
};

class BadMenuPList : public MenuPList, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadMenuPList, AnswersAsAnEmptyMenuWithALogLine) {
    useRoot(GetParam().root);
    YRMenuPListInfo info(GetParam().path);
    EXPECT_FALSE(info.isValid());
    EXPECT_EQ(info.getMenuCount(), 0);
    expectEmpty(info, 0);
    EXPECT_TRUE(logged(GetParam().logPart)) << "log: " << (m_log.empty() ? "" : m_log.front());
}

// The last argument names each test after its case; gtest wants these names unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BadMenuPList,
    ::testing::Values(
        BadCase{"Malformed", HOSPITAL_ASSET_ROOT, "test/menu/bad/malformed.plist", "cannot read test/menu/bad/malformed.plist"},
        BadCase{"WithoutMenuItems", HOSPITAL_ASSET_ROOT, "test/menu/nomenu.plist", "no \"menuItems\" array"},
        BadCase{"RootIsAnArray", HOSPITAL_TEST_DATA, "ui/menu/array_root.plist", "the root is not a dictionary"},
        BadCase{"Missing", HOSPITAL_ASSET_ROOT, "test/menu/none.plist", "cannot read test/menu/none.plist"},
        BadCase{"NoFolder", HOSPITAL_ASSET_ROOT, "none.plist", "cannot read none.plist"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MenuPList, OddItemsAndIndicesOutOfRangeGiveEmptyAnswers) {
    useRoot(HOSPITAL_TEST_DATA);
    YRMenuPListInfo info("ui/menu/odd_items.plist");
    ASSERT_TRUE(info.isValid());
    EXPECT_EQ(info.getMenuCount(), 2);
    // Index 0 is in range and counted in the 2 above, yet its entry cannot be read as an item.
    expectEmpty(info, 0);  // not a dictionary
    EXPECT_TRUE(logged("getMenuItemInfo: menu item is not a dictionary 0"));
    // With two items, -1 lies just below the range, 2 is the first index past it and 1000 is far
    // outside.
    for (int index : {-1, 2, 1000}) expectEmpty(info, index);
    EXPECT_TRUE(logged("getMenuItemName: no menu item 2"));

    // Without a name: "" with a log line; an empty "back" means no back button.
    m_log.clear();
    // The log was just cleared, so the line checked next cannot come from the earlier calls.
    EXPECT_EQ(info.getMenuItemName(1), "");
    EXPECT_TRUE(logged("menu item without \"name\""));
    EXPECT_EQ(info.getMenuItemCount(1), 3);
    EXPECT_FALSE(info.haveBackButton(1));

    YRMenuPListInfo noFolder("none.plist");
    // The folder runs up to and including the slash, as "test/menu/menu.plist" gives "test/menu/";
    // a path without a slash has none.
    EXPECT_EQ(noFolder.getMenuPath(), "");
}

}  // namespace
