/*
 * Tests the stored settings: typed reads with defaults, flushing to a property list file,
 * reloading, and recovery from damaged files and killed writers. The settings object is a single
 * instance that keeps values in memory, so tests call reload or setFilePath when they want to see
 * what the file holds. Forked children play the part of another run of the game, sharing nothing
 * with the parent afterwards but the file. The fixture gives each test an empty folder and
 * collects log lines to show which problems were reported.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/base/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

using eng::UserDefaults;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        m_dir = fs::path(::testing::TempDir()) / ("user_defaults_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        // The nested folder does not exist yet, so the first flush has to create it.
        m_path = (m_dir / "nested/settings.plist").string();
        UserDefaults::instance().setFilePath(m_path);
        eng::setLogSink([this](const std::string&, const std::string& line) { m_log.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        // An empty path returns the shared instance to its default file before the test folder is
        // deleted.
        UserDefaults::instance().setFilePath("");
        fs::remove_all(m_dir);
    }

    // Puts arbitrary bytes in the settings file without going through UserDefaults, which is how
    // tests produce a damaged file.
    void writeRaw(const std::string& text) {
        fs::create_directories(fs::path(m_path).parent_path());
        std::ofstream(m_path, std::ios::binary) << text;
    }

    fs::path m_dir;
    std::string m_path;
    std::vector<std::string> m_log;
};

TEST_F(UserDefaultsTest, MissingFileGivesDefaultsQuietly) {
    UserDefaults& defaults = UserDefaults::instance();
    EXPECT_TRUE(defaults.getBool("isFirstPlay", true));
    EXPECT_EQ(defaults.getInt("isBGMusicMute", 0), 0);
    EXPECT_EQ(defaults.getString("name", "none"), "none");
    // Asking for a value with a default must not store that default: the key read above is still
    // absent.
    EXPECT_FALSE(defaults.hasKey("isFirstPlay"));
    EXPECT_TRUE(m_log.empty());
}

TEST_F(UserDefaultsTest, ValuesSurviveIntoAnotherProcessAndBack) {
    UserDefaults& defaults = UserDefaults::instance();
    defaults.setBool("_firstRun", false);
    defaults.setInt("isEffectMute", 1);
    defaults.setFloat("volume", 0.25f);
    defaults.setDouble("played", 12.5);
    defaults.setString("name", "a <b> & c");
    ASSERT_TRUE(defaults.flush());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A separate process: nothing but the file carries the values over.
        UserDefaults& mine = UserDefaults::instance();
        // The fork also copied the parent's values in memory. Reloading replaces them with the
        // file's contents, so the comparisons below test what was really written.
        mine.reload();
        const bool same = !mine.getBool("_firstRun", true) && mine.getInt("isEffectMute") == 1 &&
                          mine.getFloat("volume") == 0.25f && mine.getDouble("played") == 12.5 &&
                          mine.getString("name") == "a <b> & c";
        mine.setInt("fromChild", 5);
        mine.setBool("_firstRun", true);
        // The child then leaves through _exit, which skips the rest of the test and TearDown; that
        // would delete the folder the parent still has to read. The exit status is its only
        // report.
        const bool flushed = mine.flush();
        ::_exit(same && flushed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child did not read the parent's settings";

    // The parent still holds its own values in memory, and sees the child's changes only after
    // this.
    defaults.reload();
    EXPECT_EQ(defaults.getInt("fromChild"), 5);
    EXPECT_TRUE(defaults.getBool("_firstRun", false));
    // The child never set this key, so its presence shows that a flush writes the loaded settings
    // along with the changed ones.
    EXPECT_EQ(defaults.getInt("isEffectMute"), 1);
}

TEST_F(UserDefaultsTest, CorruptFileReadsEmptyOnceAndIsReplacedOnFlush) {
    // An unfinished document, bytes that are no XML, a valid list whose root is an array, and an
    // empty file must all count as damaged.
    for (const std::string& damage : {std::string("<plist><dict><key>x</key>"), std::string("\x01\x02garbage"),
                                      std::string("<plist><array/></plist>"), std::string()}) {
        SCOPED_TRACE(damage);
        writeRaw(damage);
        UserDefaults& defaults = UserDefaults::instance();
        // Setting the path, even to the same file, must drop what is in memory: from the second
        // round on, x is 2 there, yet the read below expects the default 9.
        defaults.setFilePath(m_path);
        // Cleared after the path is set, so the line counted below must come from the first read,
        // which is when the file gets loaded.
        m_log.clear();
        EXPECT_EQ(defaults.getInt("x", 9), 9);
        EXPECT_EQ(defaults.getInt("y", 3), 3);
        size_t damagedLines = 0;
        for (const auto& line : m_log) damagedLines += line.find("damaged") != std::string::npos;
        EXPECT_EQ(damagedLines, 1u);  // one line, not one per read

        defaults.setInt("x", 2);
        ASSERT_TRUE(defaults.flush());
        // Reads the file through the property list reader instead of UserDefaults, so the check
        // does not rest on the values still in memory.
        eng::FileUtils::instance().setTemporaryPath(m_dir.string());
        EXPECT_TRUE(eng::PropertyList::readDictionary(m_path).contains("x"));
        eng::FileUtils::instance().setTemporaryPath("");
        defaults.reload();
        EXPECT_EQ(defaults.getInt("x"), 2);
        fs::remove(m_path);
    }
}

TEST_F(UserDefaultsTest, RemoveReloadAndFailedFlush) {
    UserDefaults& defaults = UserDefaults::instance();
    defaults.setInt("kept", 1);
    ASSERT_TRUE(defaults.flush());
    defaults.setInt("unsaved", 2);
    defaults.removeKey("kept");
    EXPECT_FALSE(defaults.hasKey("kept"));
    defaults.reload();  // unsaved changes are dropped
    EXPECT_TRUE(defaults.hasKey("kept"));
    EXPECT_FALSE(defaults.hasKey("unsaved"));

    // Makes m_path a plain file. The next path lies beneath it, where no folder can be created, so
    // the flush has to fail and log it.
    writeRaw("");
    defaults.setFilePath(m_path + "/under-a-file.plist");
    defaults.setInt("x", 1);
    m_log.clear();
    EXPECT_FALSE(defaults.flush());
    EXPECT_FALSE(m_log.empty());
}

TEST_F(UserDefaultsTest, DefaultFileLivesInTheUserDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copies the text, because the pointer from getenv may become invalid once the variable is
    // changed; afterwards old only tells whether it was set at all.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (m_dir / "xdg").c_str(), 1);
    UserDefaults& defaults = UserDefaults::instance();
    // The empty path selects the default location, which has to be worked out after the variable
    // was changed.
    defaults.setFilePath("");
    EXPECT_EQ(defaults.getFilePath(), (m_dir / "xdg/hospital/settings.plist").string());
    defaults.setBool("isFirstRunAfterInstall", false);
    EXPECT_TRUE(defaults.flush());  // creates the folder
    EXPECT_TRUE(fs::exists(m_dir / "xdg/hospital/settings.plist"));
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

// The game killed at any moment while it saves: every restart reads the settings of one whole save
// (the last finished one, or the one being written), never an empty or broken file, and the kills
// leave no pile of half-written temporaries behind.
TEST_F(UserDefaultsTest, SettingsSurviveSigkillInALoop) {
    UserDefaults& defaults = UserDefaults::instance();
    // A fixed seed repeats the same sequence of kill delays, though the point reached in a write
    // still varies with timing.
    std::mt19937 random(37);
    int lastSeen = -1;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A restart: read what is there, then save new generations as fast as it can.
            UserDefaults& mine = UserDefaults::instance();
            mine.reload();
            // Continues from the stored generation, or from 0 when there is none, so numbers only
            // grow from one round to the next. The loop ends only by the kill or by a failed
            // flush.
            for (int generation = mine.getInt("generation", -1) + 1;; ++generation) {
                // The other two settings are derived from the generation, so a mixture of two
                // saves can be recognised. Generation 27 has a history of 20027 letters b and a
                // mute flag of false.
                mine.setInt("generation", generation);
                // Settings big enough that a write takes many system calls.
                mine.setString("history", std::string(20000 + generation % 100, static_cast<char>('a' + generation % 26)));
                mine.setBool("isBGMusicMute", generation % 2 == 0);
                // A normal exit makes the parent's WIFSIGNALED check fail, so a failed save is not
                // mistaken for a kill.
                if (!mine.flush()) ::_exit(3);
            }
        }
        ::usleep(std::uniform_int_distribution<unsigned>(200, 6000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        m_log.clear();
        defaults.reload();
        // A line about an unfinished save is the expected trace of a kill; any other line, such as
        // one reporting damage, fails the round.
        for (const std::string& line : m_log)
            EXPECT_NE(line.find("unfinished save"), std::string::npos) << "round " << round << ": " << line;
        // No file is acceptable only until a first save has been seen; from then on it must exist
        // at any moment.
        if (!fs::exists(m_path)) {
            ASSERT_EQ(lastSeen, -1) << "round " << round << ": the settings file went away";
            continue;
        }
        const int generation = defaults.getInt("generation", -1);
        // Equal is allowed, since a child may be killed before it finishes a save.
        ASSERT_GE(generation, lastSeen) << "round " << round << ": older settings came back";
        ASSERT_GE(generation, 0) << "round " << round << ": the file has no settings";
        EXPECT_EQ(defaults.getString("history"),
                  std::string(20000 + generation % 100, static_cast<char>('a' + generation % 26)))
            << "round " << round;
        EXPECT_EQ(defaults.getBool("isBGMusicMute", true), generation % 2 == 0) << "round " << round;
        lastSeen = generation;
    }
    // Without this the test could pass with every child killed before saving anything.
    EXPECT_GT(lastSeen, 0) << "no save ever finished";
    // Counts the names that begin with the temporary prefix. One may remain from the last killed
    // writer, but they must not add up over the 150 rounds.
    size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(m_path).parent_path()))
        leftovers += entry.path().filename().string().rfind(".settings.plist.", 0) == 0;
    EXPECT_LE(leftovers, 1u) << "each kill left its temporary file behind";
}

}  // namespace
