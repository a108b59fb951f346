// The desktop stand-in for the platform shell: its answers, its record of requests, message boxes in
// no-windows mode, and how links reach the opener program.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "UtilsFixture.h"
#include "engine/base/FileUtils.h"
#include "shell/platform/DesktopShell.h"
#include "src/toolkit/utils/ZQSettings.h"

namespace hospital::test {
namespace {

namespace fs = std::filesystem;

// Joins value and text with a space, so an answer with empty text is recorded as "1 " with the
// space at its end.
struct Asker : eng::Ref {
    void onAnswer(int value, const char* text) { answers.push_back(std::to_string(value) + " " + text); }
    std::vector<std::string> answers;
};

// Gives each test its own scratch folder and known settings, and can put a real DesktopShell in
// place of the base fixture's recording one.
class DesktopShellTest : public UtilsTest {
protected:
    void SetUp() override {
        UtilsTest::SetUp();
        // Process id and test name together keep parallel runs out of each other's folders.
        // Anything left under the same name by an earlier run is removed before the folder is
        // created.
        m_dir = fs::temp_directory_path() / ("hospital-shell-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The answers expected below, such as "Ward", "2.5" and "Shelf", come from this text and
        // not from the project's settings file.
        ASSERT_TRUE(ZQSettings::instance().loadString(
            "<plist><dict><key>albumName</key><string>Ward</string><key>appVersion</key><string>2.5</string>"
            "<key>deviceType</key><string>Desktop</string><key>storeName</key><string>Shelf</string>"
            "<key>moreGamesEnabled</key><string>0</string></dict></plist>"));
    }
    void TearDown() override {
        // The shell goes first, while its folder and the base fixture still exist.
        m_shell.reset();
        // The environment belongs to the whole process, so a value left here would reach later
        // tests.
        unsetenv("XDG_PICTURES_DIR");
        fs::remove_all(m_dir);
        UtilsTest::TearDown();
    }

    // Installs a stand-in (the fixture's recording shell steps aside) without loading a settings file.
    DesktopShell& shell(DesktopShell::Options options) {
        // A second call within a test destroys the shell made before, so a reference returned
        // earlier must not be used after it.
        m_shell = std::make_unique<DesktopShell>(std::move(options));
        PlatformShell::setCurrent(m_shell.get());
        return *m_shell;
    }
    static DesktopShell::Options headless() {
        DesktopShell::Options o;
        o.noWindows = true;
        return o;
    }

    fs::path m_dir;
    std::unique_ptr<DesktopShell> m_shell;
};

TEST_F(DesktopShellTest, QueriesAreAnsweredFromTheSettingsAndTheMachine) {
    DesktopShell& s = shell(headless());
    // FileUtils is shared by the whole process, so the path is set back to empty further down. The
    // slash at the end of the expected folder is added by the query.
    eng::FileUtils::instance().setTemporaryPath(m_dir.string() + "/tmp");
    EXPECT_EQ(ZQUtils::getDeviceType(), "Desktop");
    EXPECT_FALSE(ZQUtils::isLowPerformanceDevice());
    EXPECT_EQ(ZQUtils::getPlatformStoreName(), "Shelf");
    EXPECT_EQ(ZQUtils::callaction_retstr(18, ""), "2.5");
    EXPECT_FALSE(ZQUtils::isMoreGameEnabled());
    EXPECT_FALSE(ZQUtils::backPressed());
    EXPECT_FALSE(ZQUtils::isAdsVisible());
    EXPECT_FALSE(ZQUtils::isNetworkAvailable());
    EXPECT_EQ(ZQUtils::getAdsSize('5'), eng::Size(0, 0));
    EXPECT_EQ(ZQUtils::getTemporaryFolderPath(), m_dir.string() + "/tmp/");
    // An action number without an answer gives empty text.
    EXPECT_EQ(ZQUtils::callaction_retstr(12345, "x"), "");
    eng::FileUtils::instance().setTemporaryPath("");

    const auto requests = s.requests();
    ASSERT_FALSE(requests.empty());
    // Requests are kept in the order of the calls, so the first is the getDeviceType query, with
    // the answer stored beside it.
    EXPECT_EQ(requests.front().action, 33);
    EXPECT_EQ(requests.front().shape, DesktopShell::Shape::ReturnsText);
    EXPECT_EQ(requests.front().answer, "Desktop");
}

TEST_F(DesktopShellTest, EveryRequestIsRecordedAndHandedToTheRecorder) {
    DesktopShell& s = shell(headless());
    std::vector<std::string> seen;
    s.setRecorder([&](const DesktopShell::Request& r) { seen.push_back(std::to_string(r.action) + ":" + r.text); });
    ZQUtils::showAds("unit", '5', -2, -1, 0, 0, ZQAlignmentCenter, eng::Point());
    ZQUtils::umengEvent("gender", "girl", nullptr);
    ZQUtils::checkRatingOnStartup(nullptr, "Rate", "https://r.example", false);
    // The texts show how arguments are packed. A null at the start keeps its place as an empty
    // field, hence the comma right after "22:", while the null at the end of the event is dropped.
    // False is written as 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"12:5,-2,-1,0,0,unit,0,0", "43:gender,girl", "22:,Rate,https://r.example,0"}));
    EXPECT_EQ(s.requests().size(), 3u);
    s.clearRequests();
    EXPECT_TRUE(s.requests().empty());
}

// A runner whose recorder is its log keeps nothing itself, however long it plays.
TEST_F(DesktopShellTest, WithoutKeptRequestsOnlyTheRecorderSeesThem) {
    DesktopShell::Options options = headless();
    options.keepRequests = false;
    DesktopShell& s = shell(options);
    size_t seen = 0;
    s.setRecorder([&](const DesktopShell::Request&) { ++seen; });
    // The recorder and the kept list are separate: all hundred requests reach the former while the
    // latter stays empty.
    for (int i = 0; i < 100; ++i) ZQUtils::umengEvent("gender", "girl", nullptr);
    EXPECT_EQ(seen, 100u);
    EXPECT_TRUE(s.requests().empty());
}

TEST_F(DesktopShellTest, MessageBoxesInNoWindowsModeTakeTheScriptedThenTheDefaultAnswer) {
    DesktopShell::Options o = headless();
    o.defaultAnswer = 0;
    DesktopShell& s = shell(o);
    // Used up by the first box. The second finds no script left and gets defaultAnswer, which is
    // 0.
    s.addScriptedAnswer(1);
    eng::RefPtr<Asker> asker = eng::RefPtr<Asker>::adopt(new Asker());
    ZQUtils::showMessageYesNo("Quit?|Really?|Yes|No", 8, asker.get(), &Asker::onAnswer);
    frame();
    ZQUtils::showMessageYesNo("Quit?|Really?|Yes|No", 8, asker.get(), &Asker::onAnswer);
    frame();
    ZQUtils::showMessage("Saved|Done");
    frame();
    ZQUtils::talkingStartRecord(1, 1, 1, true, 1, 4, ZQCallback(asker.get(), &Asker::onAnswer));
    frame();
    // Four calls but three answers: showMessage has nobody to report to, and the last "0 " belongs
    // to the recording request.
    EXPECT_EQ(asker->answers, (std::vector<std::string>{"1 ", "0 ", "0 "}));
    // The recorded answer is the value, a bar and the text, which is empty here.
    EXPECT_EQ(s.requests()[0].answer, "1|");
}

TEST_F(DesktopShellTest, AnswersCanComeFromASeparateThread) {
    DesktopShell::Options o = headless();
    o.answerOnThread = true;
    DesktopShell& s = shell(o);
    eng::RefPtr<Asker> asker = eng::RefPtr<Asker>::adopt(new Asker());
    ZQUtils::showMessageYesNo("T|M", 1, asker.get(), &Asker::onAnswer);
    // Once this returns the other thread has answered, so the list is empty because delivery waits
    // for a frame and not because the answer is late.
    s.waitForAnswers();
    EXPECT_TRUE(asker->answers.empty());
    frame();
    EXPECT_EQ(asker->answers, std::vector<std::string>{"1 "});
}

TEST_F(DesktopShellTest, TheAlbumIsAFolderUnderThePictures) {
    shell(headless());
    // Set after the shell was made, so the variable has to be read when the album is asked for,
    // not at construction.
    setenv("XDG_PICTURES_DIR", (m_dir / "Pictures").c_str(), 1);
    struct Case {
        const char* name;
        const char* folder;
    };
    // An empty name, "..", or a name with a path in it falls back to albumName from the settings.
    // "../escape" isn't shortened to "escape"; the whole name is dropped. Asking for the folder
    // also creates it.
    for (const Case& c : {Case{"Clinic", "Clinic"}, Case{"", "Ward"}, Case{"../escape", "Ward"}, Case{"..", "Ward"}}) {
        const std::string folder = ZQUtils::callaction_retstr(5, c.name);
        EXPECT_EQ(folder, (m_dir / "Pictures" / c.folder).string()) << c.name;
        EXPECT_TRUE(fs::is_directory(folder)) << c.name;
    }
}

TEST_F(DesktopShellTest, AGivenPicturesFolderTakesTheAlbumAwayFromTheUsersPictures) {
    setenv("XDG_PICTURES_DIR", (m_dir / "Pictures").c_str(), 1);
    DesktopShell::Options o = headless();
    o.picturesFolder = (m_dir / "run/pictures").string();
    shell(o);
    EXPECT_EQ(ZQUtils::callaction_retstr(5, "Clinic"), (m_dir / "run/pictures/Clinic").string());
    EXPECT_TRUE(fs::is_directory(m_dir / "run/pictures/Clinic"));
    // The given folder wins over the variable, and the folder the variable names isn't even
    // created.
    EXPECT_FALSE(fs::exists(m_dir / "Pictures"));
}

TEST_F(DesktopShellTest, FolderListingsStayInsideTheAssets) {
    shell(headless());
    // A folder named like a picture, which the listings below must leave out, as they do the
    // hidden file.
    fs::create_directories(m_dir / "assets/welcome/sub.png");
    for (const char* name : {"b.png", "a.png", "c.jpg", ".hidden.png"}) std::ofstream(m_dir / "assets/welcome" / name) << "x";
    const std::string oldRoot = eng::FileUtils::instance().getAssetRoot();
    eng::FileUtils::instance().setAssetRoot((m_dir / "assets").string());
    // The request is folder, bar, ending, and an empty ending lists all visible files. Names come
    // back sorted although b.png was written first, each followed by a bar, the last one too. A
    // path that leaves the asset folder, or an absolute one, gives empty text.
    EXPECT_EQ(ZQUtils::callaction_retstr(28, "welcome|.png"), "a.png|b.png|");
    EXPECT_EQ(ZQUtils::callaction_retstr(28, "welcome|"), "a.png|b.png|c.jpg|");
    EXPECT_EQ(ZQUtils::callaction_retstr(28, "../|.png"), "");
    EXPECT_EQ(ZQUtils::callaction_retstr(28, "/etc|"), "");
    // The asset root is shared by the whole process, so later tests need the old one back.
    eng::FileUtils::instance().setAssetRoot(oldRoot);
}

TEST_F(DesktopShellTest, LinksReachTheOpenerAsOneArgumentWithoutAShell) {
    // An opener that writes each argument it gets on a line.
    const fs::path opener = m_dir / "opener.sh";
    const fs::path out = m_dir / "opened.txt";
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << out.string() << "'; done\n";
    // The script is started as a program and therefore needs the execute permission.
    fs::permissions(opener, fs::perms::owner_all);
    // Not headless(): in no-windows mode the opener wouldn't be started at all.
    DesktopShell::Options o;
    o.opener = opener.string();
    DesktopShell& s = shell(o);

    // If a command shell read this link, the space would split it, the semicolon would start a
    // touch that creates "pwned", and $(id) would be replaced. Arriving as one unchanged line
    // shows that none of this happened.
    const std::string tricky = "https://hospital-game.example/a b;touch " + (m_dir / "pwned").string() + "$(id)";
    ZQUtils::openURL(tricky.c_str());
    ZQUtils::openURL("file:///etc/passwd");
    ZQUtils::openURL("javascript:alert(1)");
    ZQUtils::openURL("-help");
    ZQUtils::sendEMail("support@hospital-game.example", "Hi there & more", "line\nnext", "/tmp/shot.jpg");
    // The opener runs as a separate program, so its output file is complete only after this wait.
    s.waitForOpeners();

    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // Two lines for five calls, as the three links in the middle are refused. In the mail link the
    // & of the subject becomes %26, since a plain one would start a new field, and the line break
    // becomes %0A. The picture's path doesn't appear in it.
    EXPECT_EQ(text.str(), tricky + "\n" +
                              "mailto:support@hospital-game.example?subject=Hi%20there%20%26%20more&body=line%0Anext\n");
    EXPECT_FALSE(fs::exists(m_dir / "pwned"));
    EXPECT_EQ(s.requests().size(), 5u);  // refused links are still recorded
}

TEST_F(DesktopShellTest, OnlyWebAndMailLinksAreOpenable) {
    struct Case {
        const char* link;
        bool ok;
    };
    for (const Case& c : {Case{"https://a.example", true}, Case{"HTTP://a.example", true}, Case{"mailto:x@y", true},
                          Case{"http:/a", false}, Case{"https://", false}, Case{"ftp://a", false},
                          Case{"file:///etc", false}, Case{"a.example", false}, Case{"", false}}) {
        EXPECT_EQ(DesktopShell::isOpenableLink(c.link), c.ok) << c.link;
    }
}

TEST_F(DesktopShellTest, NoWindowsModeOpensNothing) {
    DesktopShell::Options o = headless();
    // There is no such program, so the test counts on the log line below and not on a launch.
    o.opener = (m_dir / "missing-opener").string();
    DesktopShell& s = shell(o);
    std::vector<std::string> log;
    eng::setLogSink([&](const std::string&, const std::string& line) { log.push_back(line); });
    ZQUtils::openURL("https://a.example");
    s.waitForOpeners();
    bool noted = false;
    for (const auto& l : log) noted = noted || l.find("not opened in no-windows mode") != std::string::npos;
    EXPECT_TRUE(noted);
}

TEST_F(DesktopShellTest, InstallLoadsTheProjectSettings) {
    DesktopShell::Options o = headless();
    o.settingsPath = std::string(HOSPITAL_SOURCE_DIR) + "/config/settings.plist";
    // Made directly and not through shell(), because install and uninstall are what is tested
    // here. Uninstalling before the end matters, as the current shell would otherwise point to a
    // destroyed local.
    DesktopShell s(o);
    s.install();
    EXPECT_EQ(PlatformShell::current(), &s);
    // SetUp's text has albumName but none of the other keys, so finding them filled shows that the
    // project's file was loaded.
    for (const char* key : {"adUnitId", "moreGamesKey", "storeLink", "storeSearchLink", "likeUsPage", "supportMailTo",
                            "supportMailSubject", "socialAppId", "albumName"}) {
        EXPECT_FALSE(ZQSettings::instance().get(key).empty()) << key;
    }
    s.uninstall();
    EXPECT_EQ(PlatformShell::current(), nullptr);
}

}  // namespace
}  // namespace hospital::test
