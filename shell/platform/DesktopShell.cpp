/*
 * Answers the game's bridge requests on a desktop: a request arrives as an action number with a
 * text, a switch picks the handler, and record() stores, logs and forwards it. Callback actions
 * that have a reply send it through answer(), either on the calling thread or through the
 * m_answers worker. Links and mail both end in openLink(), which checks the scheme and leaves the
 * opener process to the m_openers worker. install() loads the settings before it makes this the
 * current shell, so queries find them ready. m_mutex guards the stored requests, the recorder and
 * the scripted answers.
 */
#include "shell/platform/DesktopShell.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "src/toolkit/utils/ZQSettings.h"
#include "src/toolkit/utils/ZQUtils.h"

extern char** environ;

namespace hospital {

namespace {

constexpr const char* kTag = "shell";

// Empty fields are kept, so positions stay fixed: "a||b" gives "a", "" and "b". The result has at
// least one element, even for an empty text.
std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

// A field past the end reads as empty, so callers treat a short message and a blank field alike.
std::string part(const std::vector<std::string>& parts, size_t i) { return i < parts.size() ? parts[i] : ""; }

std::string home() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/tmp";
}

// XDG_PICTURES_DIR from the user-dirs file ("$HOME/Pictures" style), or "".
std::string picturesFromUserDirs() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset here, as it does in home().
    const std::string file = (config && *config ? std::string(config) : home() + "/.config") + "/user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        // The key must stand at the very start of the line, which skips commented-out entries. The
        // first match decides, even when its value turns out unusable.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With HOME=/home/a, "$HOME/Pictures" loses its first five characters and becomes
        // "/home/a/Pictures".
        if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
        // A relative path is turned down, and albumFolder() then falls back to its next source.
        return value.empty() || value.front() != '/' ? "" : value;
    }
    return "";
}

// The name is appended to the pictures folder, so a slash or ".." would lead out of it. Dots
// inside a longer name, as in "a..b", are fine.
bool isPlainFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

const char* shapeName(DesktopShell::Shape shape) {
    switch (shape) {
        case DesktopShell::Shape::Void: return "void";
        case DesktopShell::Shape::Callback: return "callback";
        case DesktopShell::Shape::ReturnsText: return "retstring";
    }
    return "";
}

// Starts the opener on one link and waits for it to exit.
void runOpener(std::string program, std::string link) {
    posix_spawn_file_actions_t actions;
    // The opener reads from /dev/null, so it cannot take input from the terminal the game was
    // started in.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // argv needs writable characters, which is why both strings are taken by value. The link is
    // one argument, whatever spaces it holds.
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) {
        eng::log(kTag, "cannot start %s: %s", program.c_str(), std::strerror(rc));
        return;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then repeated. Waiting also reaps the child, so no
    // zombie process stays behind.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        eng::log(kTag, "%s exited with status %d", program.c_str(), WEXITSTATUS(status));
}

}  // namespace

DesktopShell::DesktopShell() : DesktopShell(Options()) {}

DesktopShell::DesktopShell(Options options) : m_options(std::move(options)) {}

DesktopShell::~DesktopShell() {
    // Stepping down first keeps new requests from arriving through the current shell during the
    // wait. The wait itself is needed because destroying m_answers would drop the answers still
    // queued.
    uninstall();
    waitForAnswers();
    // m_openers, destroyed before the rest, waits for the opener that is running and drops the links
    // not started yet.
}

// The environment wins over the path built into the program. The last resort is relative, so it
// depends on the working directory.
std::string DesktopShell::defaultSettingsPath() {
    if (const char* env = std::getenv("HOSPITAL_SETTINGS"); env && *env) return env;
#ifdef HOSPITAL_SETTINGS_FILE
    return HOSPITAL_SETTINGS_FILE;
#else
    return "config/settings.plist";
#endif
}

void DesktopShell::install() {
    const std::string path = m_options.settingsPath.empty() ? defaultSettingsPath() : m_options.settingsPath;
    std::string error;
    // A failed load is only logged: the shell is installed all the same, and queries pass their
    // own fallback values.
    if (!ZQSettings::instance().load(path, &error)) eng::log(kTag, "settings not loaded: %s", error.c_str());
    PlatformShell::setCurrent(this);
    m_installed = true;
}

void DesktopShell::uninstall() {
    // Another shell may have become current since install(), and that one must stay in place.
    if (m_installed && PlatformShell::current() == this) PlatformShell::setCurrent(nullptr);
    m_installed = false;
}

void DesktopShell::addScriptedAnswer(int value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scriptedAnswers.push_back(value);
}

void DesktopShell::setRecorder(Recorder recorder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recorder = std::move(recorder);
}

std::vector<DesktopShell::Request> DesktopShell::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void DesktopShell::clearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void DesktopShell::waitForAnswers() { m_answers.waitIdle(); }

void DesktopShell::waitForOpeners() { m_openers.waitIdle(); }

// The recorder is copied under the lock but called after its release, so it may call requests() or
// setRecorder() without deadlocking on m_mutex.
void DesktopShell::record(Shape shape, int action, int tag, const std::string& text, const std::string& answer) {
    Recorder recorder;
    Request request{shape, action, tag, text, answer};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_options.keepRequests) m_requests.push_back(request);
        recorder = m_recorder;
    }
    eng::log(kTag, "%s %d tag=%d \"%s\"%s%s", shapeName(shape), action, tag, text.c_str(),
             answer.empty() ? "" : " -> ", answer.c_str());
    if (recorder) recorder(request);
}

std::string DesktopShell::setting(const char* key, const char* fallback) const {
    return ZQSettings::instance().get(key, fallback);
}

void DesktopShell::answer(int value, const std::string& text, int action) {
    if (!m_options.answerOnThread) {
        // Here the callback runs inside the game's own request, before actionVoidCallback()
        // returns.
        ZQUtils::cppcallback(value, text.c_str(), action);
        return;
    }
    // The task holds its own copy of the text, because the caller's string may be gone when the
    // worker gets to it.
    m_answers.post([value, text, action] { ZQUtils::cppcallback(value, text.c_str(), action); });
}

// ----- void actions -----------------------------------------------------------------------------------

void DesktopShell::actionVoid(int action, const std::string& text) {
    switch (action) {
        case 1:
            record(Shape::Void, action, 0, text, "");
            openLink(text);
            return;
        case 2:
            record(Shape::Void, action, 0, text, "");
            sendMail(text);
            return;
        case 17: {
            std::error_code ec;
            // The check only serves the log line. With an error code passed in, a path that cannot
            // be examined counts as missing and does not throw.
            const bool there = std::filesystem::is_regular_file(text, ec);
            record(Shape::Void, action, 0, text, "");
            eng::log(kTag, "album picture %s%s", text.c_str(), there ? "" : " (missing)");
            return;
        }
        default:
            // Ads, rating, more games, analytics, notifications, social upload, recording, keys: logged only.
            record(Shape::Void, action, 0, text, "");
            return;
    }
}

// ----- callback actions -------------------------------------------------------------------------------

void DesktopShell::actionVoidCallback(int action, int tag, const std::string& text) {
    switch (action) {
        case 3: {
            const int choice = messageBox(text, true);
            // Recorded before the answer is sent, so this request comes ahead of any that the
            // callback sets off. A yes is recorded as "1|".
            record(Shape::Callback, action, tag, text, std::to_string(choice) + "|");
            answer(choice, "", action);
            return;
        }
        case 7:
            // There is no choice to report, so this is recorded before the box blocks and no
            // callback follows.
            record(Shape::Callback, action, tag, text, "");
            messageBox(text, false);
            return;
        case 30:
        case 45:
        case 47:
            // No camera or microphone here: the request ends at once, with nothing made.
            record(Shape::Callback, action, tag, text, "0|");
            answer(0, "", action);
            return;
        default:
            record(Shape::Callback, action, tag, text, "");
            return;
    }
}

// The message reads "title|body|yes|no", where the last two fields are optional button labels.
// Returns 1 for yes, and 0 for no, for a failed box and for a plain notice. Scripted and default
// answers are passed on unchanged.
int DesktopShell::messageBox(const std::string& message, bool yesNo) {
    const std::vector<std::string> parts = splitBars(message);
    if (m_options.noWindows) {
        // A plain notice uses up no scripted answer, so a script needs values for the yes/no boxes
        // only.
        if (!yesNo) return 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_scriptedAnswers.empty()) return m_options.defaultAnswer;
        const int value = m_scriptedAnswers.front();
        m_scriptedAnswers.pop_front();
        return value;
    }
    const std::string title = part(parts, 0), body = part(parts, 1);
    if (!yesNo) {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), body.c_str(), nullptr) != 0) {
            eng::log(kTag, "message box failed: %s", SDL_GetError());
        }
        return 0;
    }
    // These strings must outlive the SDL call, since the button table below only points into them.
    const std::string yes = part(parts, 2).empty() ? "Yes" : part(parts, 2);
    const std::string no = part(parts, 3).empty() ? "No" : part(parts, 3);
    // The second value is the id SDL hands back in `pressed`: Escape gives 0 and Return gives 1.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, no.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yes.c_str()},
    };
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), body.c_str(),
                                     SDL_arraysize(buttons), buttons, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        eng::log(kTag, "message box failed: %s", SDL_GetError());
        return 0;
    }
    return pressed == 1 ? 1 : 0;  // closing the box counts as no
}

// ----- queries ----------------------------------------------------------------------------------------

std::string DesktopShell::actionRetString(int action, const std::string& text) {
    std::string result;
    switch (action) {
        // Asking for the album folder also creates it.
        case 5: result = albumFolder(text, m_options.picturesFolder); break;
        case 18: result = setting("appVersion", "1.0"); break;
        case 28: result = folderListing(text); break;
        case 32: result = "0"; break;
        case 33: result = setting("deviceType", "Desktop"); break;
        case 36:
        case 57:
        case 64: result = "N"; break;
        case 40: result = eng::FileUtils::instance().getTemporaryPath(); break;
        case 78: result = setting("storeName", "Desktop"); break;
        case 79: result = setting("moreGamesEnabled", "0"); break;
        case 102: result = "{0,0}"; break;
        // An unknown query returns an empty text and is still recorded.
        default: break;
    }
    record(Shape::ReturnsText, action, 0, text, result);
    return result;
}

std::string DesktopShell::albumFolder(const std::string& albumName) { return albumFolder(albumName, ""); }

// Each source of the pictures folder is tried only while the ones before it gave nothing. With no
// folder configured, HOME=/home/a and the name "Trip", the result is "/home/a/Pictures/Trip".
// Returns "" when the folder cannot be made.
std::string DesktopShell::albumFolder(const std::string& albumName, const std::string& picturesFolder) {
    std::string pictures = picturesFolder;
    if (pictures.empty()) {
        if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env == '/') pictures = env;
    }
    if (pictures.empty()) pictures = picturesFromUserDirs();
    if (pictures.empty()) pictures = home() + "/Pictures";
    std::string name = albumName;
    if (!isPlainFolderName(name)) {
        // An empty name is the normal way to ask for the default album, so only a malformed one is
        // logged.
        if (!name.empty()) eng::log(kTag, "album name \"%s\" refused", name.c_str());
        name = ZQSettings::instance().get("albumName", "Hospital");
        // The name from the settings goes through the same check, since it too becomes part of a
        // path.
        if (!isPlainFolderName(name)) name = "Hospital";
    }
    const std::string folder = pictures + "/" + name;
    std::error_code ec;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        eng::log(kTag, "album folder %s cannot be made: %s", folder.c_str(), ec.message().c_str());
        return "";
    }
    return folder;
}

// "pics|.png" lists the files in "pics" that end in ".png". Without a bar the whole text is the
// folder, and the empty suffix matches every name.
std::string DesktopShell::folderListing(const std::string& text) const {
    const size_t bar = text.find('|');
    const std::string folder = text.substr(0, bar);
    const std::string suffix = bar == std::string::npos ? "" : text.substr(bar + 1);
    // Through the file utilities, so a listing never leaves the asset root (or the game's own folders).
    const std::string full = eng::FileUtils::instance().fullPathForFilename(folder);
    if (full.empty()) return "";
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, and so an empty listing.
    for (const auto& entry : std::filesystem::directory_iterator(full, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || !entry.is_regular_file(ec)) continue;
        // The length is compared first because the unsigned subtraction would wrap for a name
        // shorter than the suffix.
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        names.push_back(name);
    }
    // Directory order is unspecified, so sorting gives the game the same list each time.
    std::sort(names.begin(), names.end());
    std::string result;
    // A bar follows the last name too: "a.png|b.png|".
    for (const auto& n : names) result += n + "|";
    return result;
}

// ----- links and mail ---------------------------------------------------------------------------------

bool DesktopShell::isOpenableLink(const std::string& link) {
    const size_t colon = link.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = link.substr(0, colon);
    // The unsigned char parameter matters, because tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme == "mailto") return true;
    return (scheme == "http" || scheme == "https") && link.compare(colon, 3, "://") == 0 && link.size() > colon + 3;
}

// Works byte by byte, so a UTF-8 character becomes several escapes. An ampersand is 0x26, whose
// halves 2 and 6 give "%26", so text in a subject cannot start a new mailto field.
std::string DesktopShell::encodeMailField(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '@') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The text is "address|subject|body|attachment". "x|Hi there|A&B" becomes
// "mailto:x?subject=Hi%20there&body=A%26B".
void DesktopShell::sendMail(const std::string& text) {
    const std::vector<std::string> parts = splitBars(text);
    std::string link = "mailto:" + encodeMailField(part(parts, 0)) + "?subject=" + encodeMailField(part(parts, 1));
    if (!part(parts, 2).empty()) link += "&body=" + encodeMailField(part(parts, 2));
    // A mailto link cannot carry a file: the picture stays where it was saved.
    if (!part(parts, 3).empty()) eng::log(kTag, "mail attachment left in %s", part(parts, 3).c_str());
    openLink(link);
}

void DesktopShell::openLink(const std::string& link) {
    // Web links and composed mail both pass this check, and it comes before the no-windows test,
    // so headless runs log refusals too.
    if (!isOpenableLink(link)) {
        eng::log(kTag, "refused to open \"%s\": only http, https and mailto links are opened", link.c_str());
        return;
    }
    if (m_options.noWindows) {
        eng::log(kTag, "not opened in no-windows mode: %s", link.c_str());
        return;
    }
    // The task owns copies of the program name and link, and the game thread does not wait for the
    // opener.
    m_openers.post([program = m_options.opener, link] { runOpener(program, link); });
}

}  // namespace hospital
