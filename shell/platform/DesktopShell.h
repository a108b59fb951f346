#pragma once
// The platform shell on the desktop: it answers every bridge action the way a Linux desktop can.
//
// - Links and mail open in the user's browser or mail client through the opener program (xdg-open),
//   started with an argument vector and no shell in between, one after another in the order asked;
//   only http(s) and mailto are opened.
// - Message boxes are SDL's; the yes/no choice comes back through ZQUtils::cppcallback.
// - The photo album is a folder under the user's pictures folder (or the pictures folder the options
//   name: headless runs keep it in their run folder).
// - Advertisements, rating prompts, more-games offers, analytics, notifications, social upload and voice
//   recording only write a log line: nothing of that is shown to a child.
// - Queries are answered from the settings (ZQSettings) or from the machine (temporary folder, asset
//   listing).
// Every request (shape, action, tag, text and the answer given) is recorded, and handed to an optional
// recorder, so the headless runner can write it to its log and tests can read it.
//
// In no-windows mode (headless runs) nothing is shown or started: a message box is answered from the
// scripted answers, else the default answer, and links are only recorded.
//
// Calls come from the game thread. With answerOnThread the answers to callback actions are sent from one
// separate thread, in order, as a phone's shell does; waitForAnswers() waits until they are all sent.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/platform/SerialWorker.h"
#include "src/toolkit/utils/PlatformShell.h"

namespace hospital {

class DesktopShell final : public PlatformShell {
public:
    enum class Shape { Void, Callback, ReturnsText };

    struct Request {
        Shape shape = Shape::Void;
        int action = 0;
        int tag = 0;
        std::string text;
        std::string answer;  // the returned text, or the callback's "value|text" ("" when none)
    };
    using Recorder = std::function<void(const Request&)>;

    struct Options {
        bool noWindows = false;
        // Message boxes in no-windows mode, once the scripted answers are used up.
        int defaultAnswer = 1;
        bool answerOnThread = false;
        // The program that opens links and mail; looked up in PATH.
        std::string opener = "xdg-open";
        // "" = $HOSPITAL_SETTINGS, else the project's config/settings.plist.
        std::string settingsPath;
        // Where album folders are made; "" = the user's pictures folder.
        std::string picturesFolder;
        // Off: requests only go to the recorder and requests() stays empty, so a long session whose
        // recorder is its log does not keep every ad and analytics request it ever made.
        bool keepRequests = true;
    };

    DesktopShell();
    explicit DesktopShell(Options options);
    ~DesktopShell() override;

    // Makes this the current shell (and loads the settings); uninstall() puts back none.
    void install();
    void uninstall();

    // The settings file used when none is given.
    static std::string defaultSettingsPath();

    // Answers for the next message boxes, in order (no-windows mode).
    void addScriptedAnswer(int value);
    void setRecorder(Recorder recorder);
    std::vector<Request> requests() const;
    void clearRequests();
    // Waits until every answer so far has been sent (answerOnThread).
    void waitForAnswers();
    // Waits until every link asked for so far has been handed to the opener and the opener has exited.
    void waitForOpeners();

    void actionVoid(int action, const std::string& text) override;
    void actionVoidCallback(int action, int tag, const std::string& text) override;
    std::string actionRetString(int action, const std::string& text) override;

    // The album folder for a name: $XDG_PICTURES_DIR, else the user-dirs setting, else ~/Pictures, then
    // the name (or the settings' album name when the name is empty or not a plain folder name).
    static std::string albumFolder(const std::string& albumName);
    // The same under the given pictures folder ("" = the user's).
    static std::string albumFolder(const std::string& albumName, const std::string& picturesFolder);
    // Percent-encoding for mailto fields.
    static std::string encodeMailField(const std::string& text);
    // "http", "https" and "mailto" (any case) only.
    static bool isOpenableLink(const std::string& link);

private:
    void record(Shape shape, int action, int tag, const std::string& text, const std::string& answer);
    void answer(int value, const std::string& text, int action);
    int messageBox(const std::string& message, bool yesNo);
    void openLink(const std::string& link);
    void sendMail(const std::string& text);
    std::string folderListing(const std::string& text) const;
    std::string setting(const char* key, const char* fallback) const;

    Options m_options;
    bool m_installed = false;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    Recorder m_recorder;
    std::deque<int> m_scriptedAnswers;
    // Last members, so destroyed first, while the rest is still whole.
    SerialWorker m_answers{"answer"};
    SerialWorker m_openers{"link"};
};

}  // namespace hospital
