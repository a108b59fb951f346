#pragma once
// The platform shell as the game sees it: three calls, each with an action code and one text.
//
// On a phone the JNI glue implements this over the shell class's static methods; on the desktop and in
// headless runs a stand-in answers every action. The game never calls an implementation directly: it
// goes through ZQUtils, which builds each action's text. Answers that come later arrive through
// ZQUtils::cppcallback, on whatever thread the shell likes.
//
// The current shell is installed once by the program before the game starts and may be read from any
// thread. With none installed every call does nothing and queries answer "".
#include <string>

class PlatformShell {
public:
    PlatformShell() = default;
    PlatformShell(const PlatformShell&) = delete;
    PlatformShell& operator=(const PlatformShell&) = delete;
    virtual ~PlatformShell() = default;

    virtual void actionVoid(int action, const std::string& text) = 0;
    // The answer, if any, comes later through ZQUtils::cppcallback.
    virtual void actionVoidCallback(int action, int tag, const std::string& text) = 0;
    virtual std::string actionRetString(int action, const std::string& text) = 0;

    // Null uninstalls. The caller keeps ownership and must uninstall before the shell goes.
    static void setCurrent(PlatformShell* shell);
    static PlatformShell* current();
};
