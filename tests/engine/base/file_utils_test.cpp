/*
 * Checks which names the file lookup accepts, against a real folder tree with links in it. SetUp
 * builds the tree, points the one shared FileUtils at it and collects log lines; the confinement
 * test then tells a refused name from a missing one by those lines, as both look the same to the
 * caller. Further tests cover search path order, atomic writing and the choice of user folder from
 * the environment. TearDown clears the log sink and the writable and temporary paths, because the
 * shared instance outlives each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace {

using eng::FileUtils;

// Makes the parent folders first, as ofstream does not create them.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// root/ holds the assets; outside/ is a sibling the names must not reach.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        m_base = fs::path(::testing::TempDir()) / ("file_utils_" + std::to_string(::getpid()));
        fs::remove_all(m_base);
        m_root = m_base / "root";
        writeText(m_root / "a.png", "root a");
        writeText(m_root / "hd/a.png", "hd a");
        writeText(m_root / "sub/b.png", "b");
        writeText(m_root / "sub/inner/c.png", "c");
        writeText(m_base / "outside/secret.txt", "secret");
        writeText(m_base / "writable/saved.png", "saved");
        writeText(m_base / "temp/shot.png", "shot");
        // Two links lead out of the root, to a file and to a folder, and one stays inside, so a
        // check on the name alone is not enough.
        fs::create_symlink(m_base / "outside/secret.txt", m_root / "link_out");
        fs::create_symlink(m_base / "outside", m_root / "dir_out");
        fs::create_symlink("sub/b.png", m_root / "link_in");

        FileUtils& files = FileUtils::instance();
        files.setAssetRoot(m_root.string());
        files.setWritablePath((m_base / "writable").string());
        files.setTemporaryPath((m_base / "temp").string());
        eng::setLogSink([this](const std::string&, const std::string& line) { m_log.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        FileUtils::instance().setWritablePath("");
        FileUtils::instance().setTemporaryPath("");
        fs::remove_all(m_base);
    }

    bool loggedRefusal() const {
        for (const auto& line : m_log) {
            if (line.find("refused") != std::string::npos) return true;
        }
        return false;
    }

    fs::path m_base, m_root;
    std::vector<std::string> m_log;
};

TEST_F(FileUtilsTest, ConfinementTable) {
    enum Outcome { Found, Missing, Refused };
    const std::string root = m_root.string(), base = m_base.string();
    struct Case {
        std::string name;
        Outcome outcome;
        std::string content;
    };
    // Refused names must also log the refusal. The last row gives the length 11 to keep the zero
    // byte inside the name; cut at that byte it would be a.png, which exists.
    const Case cases[] = {
        {"a.png", Found, "root a"},
        {"sub/b.png", Found, "b"},
        {"sub/./b.png", Found, "b"},
        {"sub/inner/../b.png", Found, "b"},      // climbs, but stays inside
        {"link_in", Found, "b"},                 // symlink inside the tree
        {"missing.png", Missing, ""},
        {"", Missing, ""},
        {"../outside/secret.txt", Refused, ""},
        {"sub/../../outside/secret.txt", Refused, ""},
        {"..", Refused, ""},
        {"link_out", Refused, ""},               // symlink out of the tree
        {"dir_out/secret.txt", Refused, ""},     // through a linked folder
        {root + "/sub/b.png", Found, "b"},       // absolute inside the asset root
        {root + "/../outside/secret.txt", Refused, ""},
        {base + "/outside/secret.txt", Refused, ""},
        {root + "/link_out", Refused, ""},
        {"/etc/passwd", Refused, ""},
        {base + "/writable/saved.png", Found, "saved"},  // written by the game
        {base + "/temp/shot.png", Found, "shot"},
        {base + "/writable/none.png", Missing, ""},
        {"C:/game/a.png", Missing, ""},          // a drive path is absolute and not ours
        {std::string("a.png\0/../x", 11), Refused, ""},
    };
    FileUtils& files = FileUtils::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, or an earlier refusal would count for this name as well.
        m_log.clear();
        const bool found = c.outcome == Found;
        EXPECT_EQ(files.isFileExist(c.name), found);
        EXPECT_EQ(!files.fullPathForFilename(c.name).empty(), found);
        const auto data = files.getFileData(c.name);
        EXPECT_EQ(data.has_value(), found);
        if (found && data) {
            EXPECT_EQ(std::string(data->begin(), data->end()), c.content);
        }
        EXPECT_EQ(loggedRefusal(), c.outcome == Refused);
    }
}

TEST_F(FileUtilsTest, SearchPathsComeBeforeTheRootAndResetWithIt) {
    FileUtils& files = FileUtils::instance();
    EXPECT_EQ(files.getStringFromFile("a.png"), "root a");
    files.addSearchPath("hd");
    files.addSearchPath("hd/");  // duplicate
    files.addSearchPath("../outside");
    files.addSearchPath(m_base.string());
    // Of the four calls one path remains: it is stored with a closing slash, so hd and hd/ are the
    // same entry, and the two paths outside the root are not added.
    EXPECT_EQ(files.getSearchPaths(), std::vector<std::string>{"hd/"});
    EXPECT_EQ(files.getStringFromFile("a.png"), "hd a");  // also replaces a cached answer
    // hd has no sub/b.png, so the lookup falls back to the root.
    EXPECT_EQ(files.fullPathForFilename("sub/b.png"), m_root.string() + "/sub/b.png");

    files.setAssetRoot((m_root / "sub").string());
    EXPECT_TRUE(files.getSearchPaths().empty());
    EXPECT_FALSE(files.isFileExist("a.png"));
    EXPECT_TRUE(files.isFileExist("b.png"));
    EXPECT_FALSE(files.isFileExist("inner"));           // folders are not files...
    EXPECT_FALSE(files.fullPathForFilename("inner").empty());  // ...but they resolve
}

TEST_F(FileUtilsTest, FoldersAndAtomicWrites) {
    FileUtils& files = FileUtils::instance();
    EXPECT_EQ(files.getWritablePath(), (m_base / "writable").string() + "/");
    // A relative name is created under the writable path, along with the folders between.
    EXPECT_TRUE(files.createDirectory("shots/2026/12"));
    EXPECT_TRUE(fs::is_directory(m_base / "writable/shots/2026/12"));
    // saved.png is a file, so no folder can be made beneath it.
    EXPECT_FALSE(files.createDirectory((m_base / "writable/saved.png/x").string()));

    const std::string path = (m_base / "writable/new/settings.txt").string();
    // The folder new does not exist yet; the write has to create it.
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, "one", 3));
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, "second", 6));
    EXPECT_EQ(files.getStringFromFile(path), "second");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_base / "writable/new")) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
    std::string error;
    EXPECT_FALSE(FileUtils::writeFileAtomically((m_base / "writable/saved.png/x").string(), "x", 1, &error));
    EXPECT_FALSE(error.empty());
}

TEST(FileUtilsFolders, UserDataFolderFollowsTheEnvironment) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, since setenv may invalidate the pointers getenv returned.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    ::setenv("HOME", "/h", 1);
    EXPECT_EQ(FileUtils::getUserDataFolder(), "/x/data/hospital/");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(FileUtils::getUserDataFolder(), "/h/.local/share/hospital/");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileUtils::getUserDataFolder(), "/h/.local/share/hospital/");

    // XDG_DATA_HOME is unset at this point, so it needs restoring only if it was set before; HOME
    // still holds the test value and has to be put back or removed.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");

    // A drive letter with a colon is enough, with or without a slash; a digit before the colon is
    // not.
    for (const auto& [path, absolute] : {std::pair{"/a", true}, {"C:x", true}, {"z:/", true}, {"a/b", false},
                                         {"", false}, {"1:x", false}}) {
        EXPECT_EQ(FileUtils::isAbsolutePath(path), absolute) << path;
    }
}

}  // namespace
