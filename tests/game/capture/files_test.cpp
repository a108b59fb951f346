// Path helpers, folder listings (read here or by the shell), the writable folder, copying and deleting.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../utils/UtilsFixture.h"
#include "engine/base/FileUtils.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Checks the file helpers of ZQUtils against real folders on disk and against listings supplied by
// the shell. Each test gets a fresh writable and temporary folder, registered with FileUtils
// because the helpers treat paths inside them differently from others. Inside, files are listed,
// made and copied directly; other folders are listed through the recorded shell in m_shell.
// TearDown clears both paths before the folders are deleted, so later tests do not inherit them.
class FilesTest : public UtilsTest {
protected:
    void SetUp() override {
        UtilsTest::SetUp();
        m_dir = fs::temp_directory_path() / ("hospital-files-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Starts from nothing even if an interrupted run left a folder of the same name, since the
        // listing tests compare complete lists.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "writable");
        fs::create_directories(m_dir / "tmp");
        eng::FileUtils::instance().setWritablePath((m_dir / "writable/").string());
        eng::FileUtils::instance().setTemporaryPath((m_dir / "tmp/").string());
    }
    void TearDown() override {
        eng::FileUtils::instance().setWritablePath("");
        eng::FileUtils::instance().setTemporaryPath("");
        fs::remove_all(m_dir);
        UtilsTest::TearDown();
    }
    static void touch(const fs::path& path) { std::ofstream(path) << "x"; }
    std::string writable() const { return (m_dir / "writable").string(); }

    fs::path m_dir;
};

TEST_F(FilesTest, PathsSplitAtTheLastSlashAndNumbersSitBeforeTheLastDot) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        int number;
    };
    // The number is read from the leading digits of the name, so 012 gives 12 and 15.a gives 15. A
    // name without leading digits gives 0. The answer is -1 when the name has no dot or the path
    // has no slash, which is why 012.png differs from frames/012.png. A dot in a folder name, as
    // in v1.2/frame, does not count.
    for (const Case& c : {Case{"frames/012.png", "frames/", "012.png", 12}, Case{"012.png", "", "012.png", -1},
                          Case{"a/b/c.png", "a/b/", "c.png", 0}, Case{"anim/7", "anim/", "7", -1},
                          Case{"v1.2/frame", "v1.2/", "frame", -1}, Case{"a/b/", "a/b/", "", -1},
                          Case{"x/15.a.png", "x/", "15.a.png", 15}, Case{"", "", "", -1},
                          Case{nullptr, "", "", -1}}) {
        // Replaces null with a word, because a std::string must not be built from a null pointer.
        const std::string label = c.path ? c.path : "null";
        EXPECT_EQ(ZQUtils::getFilePath(c.path), c.folder) << label;
        EXPECT_EQ(ZQUtils::getFileName(c.path), c.name) << label;
        EXPECT_EQ(ZQUtils::getFileNameNo(c.path), c.number) << label;
    }
}

TEST_F(FilesTest, OwnFoldersAreReadHereWithoutDotNamesFoldersOrShortNames) {
    const fs::path shots = m_dir / "writable/shots";
    fs::create_directories(shots / "sub.png");  // a folder whose name ends with the suffix
    // Each odd name tests one rule for the suffix .png: a leading dot hides a file, png is shorter
    // than the suffix, and a.png.bak has the suffix only in the middle.
    for (const char* name : {"b.png", "a.png", "c.jpg", ".hidden.png", "png", "a.png.bak"}) touch(shots / name);
    const std::string folder = shots.string();

    // Results are added to what the list already holds. The old entry ends up last because the
    // sort covers it too, and the slash that starts each path comes before the letter k.
    Strings out{"kept"};
    ZQUtils::getFolderFiles(folder.c_str(), out, ".png", 1);
    EXPECT_EQ(out, (Strings{folder + "/a.png", folder + "/b.png", "kept"}));  // the whole list is sorted
    out.clear();
    // A folder given with a trailing slash must not produce a double one, and an empty suffix
    // matches every name. Hidden files and folders are still left out.
    ZQUtils::getFolderFiles((folder + "/").c_str(), out, "", 1);
    EXPECT_EQ(out, (Strings{folder + "/a.png", folder + "/a.png.bak", folder + "/b.png", folder + "/c.jpg",
                            folder + "/png"}));
    EXPECT_TRUE(m_shell.take().empty());  // the shell was not asked

    // The temporary folder is the game's own too; a missing folder lists nothing.
    touch(m_dir / "tmp/screenshot.png");
    out.clear();
    ZQUtils::getFolderFiles((m_dir / "tmp").c_str(), out, ".png", 0);
    EXPECT_EQ(out, Strings{(m_dir / "tmp/screenshot.png").string()});
    out.clear();
    ZQUtils::getFolderFiles((m_dir / "writable/none").c_str(), out, ".png", 1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(m_shell.take().empty());
}

TEST_F(FilesTest, OtherFoldersAreListedByTheShellInTheOrderAsked) {
    // Names are separated by bars. The doubled bar and the one at the end would give empty names,
    // which must not become entries.
    m_shell.answers[28] = "c.png|a.png||b.png|";
    struct Case {
        int order;
        Strings names;
    };
    // Order 1 sorts upwards and 0 keeps the order of the shell. Order 2 turns the shell's order
    // round without sorting: c, a, b becomes b, a, c, where a descending sort would give c, b, a.
    for (const Case& c : {Case{1, {"a.png", "b.png", "c.png"}}, Case{2, {"b.png", "a.png", "c.png"}},
                          Case{0, {"c.png", "a.png", "b.png"}}}) {
        Strings out;
        ZQUtils::getFolderFiles("anim/frames", out, ".png", c.order);
        Strings expected;
        for (const auto& name : c.names) expected.push_back("anim/frames/" + name);
        EXPECT_EQ(out, expected) << "order " << c.order;
        // The request holds the folder and the suffix with a bar between them. Taking it here also
        // empties the record for the next case.
        EXPECT_EQ(m_shell.take(), Strings{"retstring 28 anim/frames|.png"});
    }
    // A folder merely named like the writable one is not inside it.
    Strings out;
    // The path begins with the same characters as the writable folder, so comparing prefixes
    // without regard to the slash would wrongly read it directly.
    ZQUtils::getFolderFiles((writable() + "-other").c_str(), out, "", 0);
    EXPECT_EQ(m_shell.take(), Strings{"retstring 28 " + writable() + "-other|"});
    m_shell.answers[28] = "";
    out.clear();
    ZQUtils::getFolderFiles("empty", out, ".png", 1);
    EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, WritableSubfoldersAreMadeAndMayNotLeaveTheFolder) {
    const std::string root = writable() + "/";
    EXPECT_EQ(ZQUtils::getWritableFolderPath(), root);
    // The root itself ends with a slash, while a subfolder is returned without one.
    EXPECT_EQ(ZQUtils::getWritableFolderPath("shots"), root + "shots");
    EXPECT_TRUE(fs::is_directory(root + "shots"));
    // All nine permission bits are compared. The owner may do everything; group and others may
    // read and enter but not write.
    EXPECT_EQ((fs::status(root + "shots").permissions() & fs::perms::all),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                  fs::perms::others_exec);
    EXPECT_EQ(ZQUtils::getCachesFolderPath("shots"), root + "shots");  // there already
    // Covers a direct climb, an absolute path and a climb hidden behind a subfolder. From the
    // writable folder, a/../../x leads to x beside it. Each answers with the root.
    for (const char* bad : {"../escape", "/etc", "a/../../x"}) {
        EXPECT_EQ(ZQUtils::getWritableFolderPath(bad), root) << bad;
    }
    // The right answer alone would not show that no folder was made on the way, so both escape
    // targets are looked for.
    EXPECT_FALSE(fs::exists(m_dir / "escape"));
    EXPECT_FALSE(fs::exists(m_dir / "x"));
}

TEST_F(FilesTest, CopyAndDelete) {
    const std::string from = writable() + "/a.txt", to = writable() + "/b.txt";
    std::ofstream(from) << "bytes\n";
    EXPECT_TRUE(ZQUtils::copyFile(from.c_str(), to.c_str()));
    std::ifstream in(to);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "bytes\n");
    EXPECT_TRUE(ZQUtils::fileExists(to.c_str()));
    // Zero means success, as with the C function remove, so the result must not be read as a
    // boolean.
    EXPECT_EQ(ZQUtils::deleteFile(to.c_str()), 0);
    EXPECT_FALSE(ZQUtils::fileExists(to.c_str()));
    // The file is already gone, so deleting it a second time is reported as a failure.
    EXPECT_NE(ZQUtils::deleteFile(to.c_str()), 0);
    EXPECT_NE(ZQUtils::deleteFile(nullptr), 0);

    EXPECT_FALSE(ZQUtils::copyFile((writable() + "/missing").c_str(), to.c_str()));
    // Copying does not create missing target folders.
    EXPECT_FALSE(ZQUtils::copyFile(from.c_str(), (writable() + "/no/such/folder/b.txt").c_str()));
    EXPECT_FALSE(ZQUtils::copyFile("/etc/hostname", to.c_str()));  // outside the game's folders
    // The target was deleted above, so its absence shows that the refused copies did not leave an
    // empty file behind.
    EXPECT_FALSE(fs::exists(to));
}

}  // namespace
}  // namespace hospital::test
