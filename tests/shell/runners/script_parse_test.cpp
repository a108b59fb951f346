// The script language and the command line: what each form means, and how bad input is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/desktop/TouchIdPool.h"
#include "shell/headless/Script.h"
#include "shell/headless/ShellOptions.h"

namespace hospital {
namespace {

using Kind = ScriptCommand::Kind;

ScriptCommand parseOne(const std::string& line) {
    ParsedScript parsed = parseScript(line);
    EXPECT_FALSE(parsed.error) << line << ": " << (parsed.error ? parsed.error->message : "");
    EXPECT_EQ(parsed.commands.size(), 1u) << line;
    return parsed.commands.empty() ? ScriptCommand{} : parsed.commands[0];
}

TEST(ScriptParse, EveryCommandForm) {
    struct Case {
        const char* line;
        Kind kind;
        double seconds;
        int frames;
        std::vector<float> numbers;
        std::string text;
    };
    const Case cases[] = {
        {"wait 2s", Kind::Wait, 2.0, -1, {}, ""},
        {"wait 500ms", Kind::Wait, 0.5, -1, {}, ""},
        {"wait 1.5 s", Kind::Wait, 1.5, -1, {}, ""},
        {"wait 30 frames", Kind::Wait, 0, 30, {}, ""},
        {"wait 1 frame", Kind::Wait, 0, 1, {}, ""},
        {"tap 512 384", Kind::Tap, 0, -1, {512, 384}, ""},
        {"  tap -3.5 7  ", Kind::Tap, 0, -1, {-3.5f, 7}, ""},
        {"drag 100 100 600 300 0.5", Kind::Drag, 0.5, -1, {100, 100, 600, 300}, ""},
        {"drag 1 2 3 4 250ms", Kind::Drag, 0.25, -1, {1, 2, 3, 4}, ""},
        {"pinch 512 384 100 200 0.5s", Kind::Pinch, 0.5, -1, {512, 384, 100, 200}, ""},
        {"key back", Kind::KeyBack, 0, -1, {}, ""},
        {"key menu", Kind::KeyMenu, 0, -1, {}, ""},
        {"background", Kind::Background, 0, -1, {}, ""},
        {"foreground", Kind::Foreground, 0, -1, {}, ""},
        {"foreground 31s", Kind::Foreground, 31, -1, {}, ""},
        {"expect scene Welcome", Kind::ExpectScene, 0, -1, {}, "Welcome"},
        {"expect log demo: tapped", Kind::ExpectLog, 0, -1, {}, "demo: tapped"},
        {"expect sound sound/button.mp3", Kind::ExpectSound, 0, -1, {}, "sound/button.mp3"},
        {"screenshot out/my lobby.png", Kind::Screenshot, 0, -1, {}, "out/my lobby.png"},
        {"quit", Kind::Quit, 0, -1, {}, ""},
    };
    for (const Case& c : cases) {
        const ScriptCommand cmd = parseOne(c.line);
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds) << c.line;
        EXPECT_EQ(cmd.frames, c.frames) << c.line;
        EXPECT_EQ(cmd.numbers, c.numbers) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
    }

    const ScriptCommand at = parseOne("expect node Menu/#4 at 512 230 within 3");
    EXPECT_EQ(at.kind, Kind::ExpectNode);
    EXPECT_EQ(at.check, ScriptCommand::NodeCheck::At);
    EXPECT_EQ(at.text, "Menu/#4");
    EXPECT_EQ(at.numbers, (std::vector<float>{512, 230}));
    EXPECT_FLOAT_EQ(at.tolerance, 3);
    EXPECT_EQ(parseOne("expect node #4 visible").check, ScriptCommand::NodeCheck::Visible);

    const ScriptCommand bridge = parseOne("expect bridge 14 a,b");
    EXPECT_EQ(bridge.code, 14);
    EXPECT_EQ(bridge.text, "a,b");
}

TEST(ScriptParse, CommentsBlankLinesAndTagsKeepTheirLineNumbers) {
    const ParsedScript parsed = parseScript(
        "# a comment\n"
        "\n"
        "   \t\n"
        "expect node #12 exists   # the tag is not a comment, this is\n"
        "tap 1 2\r\n"
        "   # indented comment\n"
        "quit #\n");
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    ASSERT_EQ(parsed.commands.size(), 3u);
    EXPECT_EQ(parsed.commands[0].line, 4);
    EXPECT_EQ(parsed.commands[0].text, "#12");
    EXPECT_EQ(parsed.commands[0].source, "expect node #12 exists");
    // "2#3" is one word and no number: a bad line, found on line 5.
    EXPECT_EQ(parseScript("wait 1s\n\n\n\ntap 1 2#3\n").error->line, 5);
    EXPECT_EQ(parsed.commands[2].kind, Kind::Quit);
    EXPECT_EQ(parsed.commands[2].line, 7);
}

TEST(ScriptParse, BadLinesSayWhereAndWhat) {
    struct Case {
        const char* line;
        const char* message;  // a part of the message
    };
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"wait", "usage: wait"},
        {"wait 2", "needs a unit"},
        {"wait -1s", "needs a unit"},
        {"wait 2.5 frames", "whole number"},
        {"wait 3 hours", "unit must be"},
        {"tap 1", "usage: tap X Y"},
        {"tap 1 y", "'y' is not a number"},
        {"tap 1 nan", "is not a number"},
        {"tap 1 2 3", "usage: tap X Y"},
        {"drag 1 2 3 4", "usage: drag"},
        {"drag 1 2 3 4 soon", "not a duration"},
        {"pinch 1 2 -5 6 1", "cannot be negative"},
        {"key home", "not back or menu"},
        {"background now", "usage: background"},
        {"foreground later", "not a duration"},
        {"expect", "usage: expect"},
        {"expect weather sunny", "not scene, node"},
        {"expect scene", "usage: expect scene"},
        {"expect node #4", "usage: expect node"},
        {"expect node #4 shiny", "not exists, visible or at"},
        {"expect node #4 at 1", "usage: expect node NAME at"},
        {"expect node #4 at 1 2 near 3", "should be within"},
        {"expect log", "usage: expect log"},
        {"expect bridge x", "not an action code"},
        {"screenshot", "usage: screenshot"},
        {"quit now", "usage: quit"},
    };
    for (const Case& c : cases) {
        const ParsedScript parsed = parseScript(std::string("wait 1s\n") + c.line + "\nquit\n");
        ASSERT_TRUE(parsed.error) << c.line;
        EXPECT_EQ(parsed.error->line, 2) << c.line;
        EXPECT_NE(parsed.error->message.find(c.message), std::string::npos) << c.line << " → " << parsed.error->message;
        EXPECT_NE(parsed.error->message.find(c.line), std::string::npos) << "the message quotes the line";
        EXPECT_TRUE(parsed.commands.empty()) << "nothing of a bad script runs";
    }
}

TEST(ShellOptionsParse, FormsAndRefusals) {
    ShellOptions o;
    std::string error;
    ASSERT_TRUE(ShellOptions::parse({"--headless", "--script", "a.script", "--seed", "4294967295", "--size",
                                     "1366x768", "--log", "l.jsonl", "--assets", "/a", "--settings", "s.plist",
                                     "--verbose", "--mute"},
                                    o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "a.script");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.width, 1366);
    EXPECT_EQ(o.height, 768);
    EXPECT_EQ(o.logPath, "l.jsonl");
    EXPECT_EQ(o.assetRoot, "/a");
    EXPECT_EQ(o.settingsPath, "s.plist");
    EXPECT_TRUE(o.verbose && o.mute);

    ShellOptions desktop;
    ASSERT_TRUE(ShellOptions::parse({}, desktop, error));
    EXPECT_FALSE(desktop.headless);
    EXPECT_EQ(desktop.width, 1024);
    EXPECT_EQ(desktop.height, 768);

    const std::vector<std::vector<std::string>> refused = {
        {"--headless"},                       // no script
        {"--script", "a.script"},             // a script without --headless
        {"--size", "800"},                    {"--size", "0x600"},   {"--size", "800x-1"}, {"--size", "99999x2"},
        {"--seed", "-1"},                     {"--seed", "4294967296"}, {"--log"},        {"--fly"},
    };
    for (const auto& args : refused) {
        ShellOptions r;
        std::string why;
        EXPECT_FALSE(ShellOptions::parse(args, r, why)) << args[0];
        EXPECT_FALSE(why.empty());
    }
}

TEST(TouchIdPool, TheSmallestFreeIdGoesToTheNextFinger) {
    TouchIdPool pool;
    EXPECT_EQ(pool.acquire(), 0);  // the mouse alone is touch 0
    EXPECT_EQ(pool.acquire(), 1);
    EXPECT_EQ(pool.acquire(), 2);
    pool.release(0);
    pool.release(7);  // unknown: ignored
    EXPECT_EQ(pool.acquire(), 0);  // the gap is filled first
    EXPECT_EQ(pool.acquire(), 3);
    pool.release(1);
    pool.release(2);
    EXPECT_EQ(pool.acquire(), 1);
    EXPECT_TRUE(pool.isHeld(3));
    EXPECT_FALSE(pool.isHeld(2));
}

}  // namespace
}  // namespace hospital
