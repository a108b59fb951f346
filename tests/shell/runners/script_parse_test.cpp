// The script language and the command line: what each form means, and how bad input is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/desktop/TouchIdPool.h"
#include "shell/headless/Script.h"
#include "shell/headless/ScriptRecorder.h"
#include "shell/headless/ShellOptions.h"

namespace hospital {
namespace {

using Kind = ScriptCommand::Kind;

// Parses a line that must give exactly one command. It uses EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value; after a failure a default command is
// returned, so the caller's table goes on to its next case.
ScriptCommand parseOne(const std::string& line) {
    ParsedScript parsed = parseScript(line);
    EXPECT_FALSE(parsed.error) << line << ": " << (parsed.error ? parsed.error->message : "");
    EXPECT_EQ(parsed.commands.size(), 1u) << line;
    return parsed.commands.empty() ? ScriptCommand{} : parsed.commands[0];
}

// Each row states the whole result, including the fields its form leaves at their defaults, so a
// value that lands in the wrong field fails too.
TEST(ScriptParse, EveryCommandForm) {
    struct Case {
        const char* line;
        Kind kind;
        double seconds;
        // Stays at -1 unless the wait is given in frames; then seconds is 0, as in "wait 30
        // frames".
        int frames;
        std::vector<float> numbers;
        std::string text;
    };
    // Durations are normalised to seconds and kept apart from the coordinates: "drag 1 2 3 4
    // 250ms" gives four numbers and 0.25 seconds. A touch report keeps its ids among the numbers,
    // as groups of ID X Y, so "next move 0 1 2 1 3 4" is touch 0 at (1, 2) and touch 1 at (3, 4).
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
        {"next down 0 412.5 300", Kind::NextTouches, 0, -1, {0, 412.5f, 300}, "down"},
        {"next move 0 1 2 1 3 4", Kind::NextTouches, 0, -1, {0, 1, 2, 1, 3, 4}, "move"},
        {"next up 2 5 6", Kind::NextTouches, 0, -1, {2, 5, 6}, "up"},
        {"next key menu", Kind::NextKey, 0, -1, {}, "menu"},
        {"next background", Kind::NextBackground, 0, -1, {}, ""},
        {"next foreground 31.25s", Kind::NextForeground, 31.25, -1, {}, ""},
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
        // The vectors are compared exactly, so a parsed coordinate must be the very float that the
        // literal in the table gives.
        EXPECT_EQ(cmd.numbers, c.numbers) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
    }

    // The radius after "within" goes to tolerance and not to numbers, which holds just the point.
    const ScriptCommand at = parseOne("expect node Menu/#4 at 512 230 within 3");
    EXPECT_EQ(at.kind, Kind::ExpectNode);
    EXPECT_EQ(at.check, ScriptCommand::NodeCheck::At);
    EXPECT_EQ(at.text, "Menu/#4");
    EXPECT_EQ(at.numbers, (std::vector<float>{512, 230}));
    EXPECT_FLOAT_EQ(at.tolerance, 3);
    EXPECT_EQ(parseOne("expect node #4 visible").check, ScriptCommand::NodeCheck::Visible);

    // The action code is split from the text after it, and the text keeps its commas.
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
    // The source is what was written without the trailing comment and the spaces before it.
    EXPECT_EQ(parsed.commands[0].source, "expect node #12 exists");
    // "2#3" is one word and no number: a bad line, found on line 5.
    EXPECT_EQ(parseScript("wait 1s\n\n\n\ntap 1 2#3\n").error->line, 5);
    EXPECT_EQ(parsed.commands[2].kind, Kind::Quit);
    EXPECT_EQ(parsed.commands[2].line, 7);
}

// Each row pairs a faulty line with a piece of its message, so the wording around that piece is
// free to change.
TEST(ScriptParse, BadLinesSayWhereAndWhat) {
    struct Case {
        const char* line;
        const char* message;  // a part of the message
    };
    // The number of words decides how a line is read, and the message follows that reading. "tap
    // 1" has one word, so it is taken for a node name and refused as a number; "down tool 0.5" has
    // two, so it is taken for X and Y and 'tool' is the bad number. "nan" needs its own row
    // because the standard number parsers accept it.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"next", "usage: next"},
        {"next down 0 1", "usage: next down ID X Y"},
        {"next move 0 1 2 1", "usage: next move ID X Y"},
        {"next up 1.5 1 2", "touch id is a whole number"},
        {"next key home", "is not back or menu"},
        {"next foreground soon", "is not a duration"},
        {"next sideways", "usage: next"},
        {"wait", "usage: wait"},
        {"wait -1s", "is not a time"},
        {"wait soon", "is not a time"},
        {"wait 2.5 frames", "whole number"},
        {"wait 3 hours", "unit must be"},
        {"tap 1", "is a number; a point needs X and Y"},
        {"tap 1 y", "'y' is not a number"},
        {"tap 1 nan", "is not a number"},
        {"tap 1 2 3", "usage: tap X Y"},
        {"drag 1 2 3 4", "usage: drag"},
        {"drag 1 2 3 4 soon", "not a duration"},
        {"pinch 1 2 -5 6 1", "cannot be negative"},
        {"down", "usage: down"},
        {"down 1", "is a number; a point needs X and Y"},
        {"move tool", "usage: move"},
        {"move 1 2", "is a number; a point needs X and Y"},
        {"move tool soon", "not a duration"},
        {"move 1 2 3 4", "usage: move"},
        {"aim tool", "usage: aim"},
        {"aim 1 2", "is a number; a point needs X and Y"},
        {"aim tool soon", "not a duration"},
        {"down tool 0.5", "'tool' is not a number"},
        {"down tool 0.5 up", "is not a number"},
        {"up now", "usage: up"},
        {"key home", "not back or menu"},
        {"background now", "usage: background"},
        {"foreground later", "not a duration"},
        {"expect", "usage: expect"},
        {"expect weather sunny", "not scene, node"},
        {"expect scene", "usage: expect scene"},
        {"expect node #4", "usage: expect node"},
        {"expect node #4 shiny", "is not exists, visible, hidden, on screen, off screen or at"},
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

// One game's moves live in a file of their own, included by its play and by the whole-game walk: the
// commands land in place and say which file and line they came from; a fault in an included file is
// reported there, and nothing runs.
TEST(ScriptParse, IncludeSplicesAFilesCommandsInPlace) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "include-test";
    // A run that stopped at a failed ASSERT leaves its folder behind, so old files are cleared
    // before new ones are written.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "moves");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // parser opens the file.
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; };
    write("play.script", "wait 1s\ninclude moves/game.moves   # the game\nquit\n");
    // The nested name is looked up beside the file that includes it: "more.moves" is found in
    // moves/, not next to play.script.
    write("moves/game.moves", "# moves\ndown tool\ninclude more.moves\nup\n");
    write("moves/more.moves", "move 1 2 0.5\n");
    write("bad.script", "wait 1s\ninclude moves/broken.moves\n");
    write("moves/broken.moves", "down tool\n\nmove sideways\n");
    // A file that includes itself would never end; the limit on nesting is what stops it.
    write("self.script", "include self.script\n");

    const ParsedScript parsed = parseScriptFile((dir / "play.script").string());
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    std::vector<std::string> got;
    // The file name is put in front of each line number. It is empty for commands of the top
    // script, hence the entries that begin with a colon.
    for (const ScriptCommand& c : parsed.commands)
        got.push_back(std::filesystem::path(c.file).filename().string() + ":" + std::to_string(c.line) + " " + c.source);
    EXPECT_EQ(got, (std::vector<std::string>{":1 wait 1s", "game.moves:2 down tool", "more.moves:1 move 1 2 0.5",
                                             "game.moves:4 up", ":3 quit"}));

    struct Case {
        const char* script;
        const char* file;  // where the error is reported ("" the script itself)
        int line;
        const char* says;
    };
    // Both errors name the included file and the line in it. For self.script that is the same name
    // as the top script, but it is not empty, so the report comes from a nested level.
    const Case cases[] = {
        {"bad.script", "broken.moves", 3, "usage: move"},
        {"self.script", "self.script", 1, "nest deeper than 8"},
    };
    for (const Case& c : cases) {
        const ParsedScript bad = parseScriptFile((dir / c.script).string());
        ASSERT_TRUE(bad.error) << c.script;
        EXPECT_EQ(std::filesystem::path(bad.error->file).filename().string(), c.file) << c.script;
        EXPECT_EQ(bad.error->line, c.line) << c.script;
        EXPECT_NE(bad.error->message.find(c.says), std::string::npos) << bad.error->message;
        EXPECT_TRUE(bad.commands.empty()) << "nothing of a bad script runs";
    }
    // Text that is not from a file needs the second argument, the folder in which its includes are
    // looked up. A missing file is reported at the include line, since there is no line of its own
    // to name.
    const ParsedScript missing = parseScript("wait 1s\ninclude nowhere.moves\n", dir.string());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->line, 2);
    EXPECT_NE(missing.error->message.find("cannot read"), std::string::npos) << missing.error->message;
    EXPECT_NE(parseScript("include\n").error->message.find("one file name"), std::string::npos);
    EXPECT_EQ(parseScriptFile((dir / "absent.script").string()).error->line, 0);
    std::filesystem::remove_all(dir);
}

// Commands that name what a child sees: nodes as targets, waiting for something to show, marks.
TEST(ScriptParse, NodeTargetsWaitsUntilAndMarks) {
    using Check = ScriptCommand::NodeCheck;
    struct Case {
        const char* line;
        Kind kind;
        // Targets given by name; both stay empty where the line gives a point instead. What "wait
        // until" looks for goes to text, not here.
        std::string node, toNode;
        std::vector<float> numbers;
        double seconds;
        std::string text;
    };
    // A drag has four numbers in all its forms, with zeros at an end that is a node: "drag tool to
    // 600 300 0.25s" gives {0, 0, 600, 300}. Other commands leave the numbers empty for a bare
    // node, and "down tool 0.1 0.9" keeps just the two after the name. A duration without a unit
    // is in seconds, and a wait without "within" gets the default limit.
    const Case cases[] = {
        {"wait 1.5", Kind::Wait, "", "", {}, 1.5, ""},
        {"tap SpritePatient", Kind::Tap, "SpritePatient", "", {}, 0, ""},
        {"tap Welcome/#11/door", Kind::Tap, "Welcome/#11/door", "", {}, 0, ""},
        {"press #3103 0.5", Kind::Press, "#3103", "", {}, 0.5, ""},
        {"press 10 20 1s", Kind::Press, "", "", {10, 20}, 1.0, ""},
        {"drag tool to patient 0.5", Kind::Drag, "tool", "patient", {0, 0, 0, 0}, 0.5, ""},
        {"drag tool to 600 300 0.25s", Kind::Drag, "tool", "", {0, 0, 600, 300}, 0.25, ""},
        {"drag 1 2 to #7 1", Kind::Drag, "", "#7", {1, 2, 0, 0}, 1.0, ""},
        {"drag 1 2 to 3 4 1", Kind::Drag, "", "", {1, 2, 3, 4}, 1.0, ""},
        {"down tool", Kind::Down, "tool", "", {}, 0, ""},
        {"down 600 300", Kind::Down, "", "", {600, 300}, 0, ""},
        {"down tool 0.1 0.9", Kind::Down, "tool", "", {0.1f, 0.9f}, 0, ""},
        {"aim disease_001 0.4", Kind::Aim, "disease_001", "", {}, 0.4, ""},
        {"aim 200 720 0.5s", Kind::Aim, "", "", {200, 720}, 0.5, ""},
        {"move disease_001 0.5", Kind::Move, "disease_001", "", {}, 0.5, ""},
        {"move 600 300 2s", Kind::Move, "", "", {600, 300}, 2.0, ""},
        {"up", Kind::Up, "", "", {}, 0, ""},
        {"turn SpriteBone[2] 0.85 0.5 370 4s", Kind::Turn, "SpriteBone[2]", "", {0.85f, 0.5f, 370}, 4.0, ""},
        {"turn disease_001 0 1 -90 0.5", Kind::Turn, "disease_001", "", {0, 1, -90}, 0.5, ""},
        {"wait until scene Heal", Kind::WaitUntilScene, "", "", {}, kDefaultWaitUntilSeconds, "Heal"},
        {"treat 2 15 0", Kind::Treat, "", "", {2, 15, 0}, 0, ""},
        {"treat 1 -1 4", Kind::Treat, "", "", {1, -1, 4}, 0, ""},
        {"wait until scene Welcome within 1s", Kind::WaitUntilScene, "", "", {}, 1.0, "Welcome"},
        {"wait until node #3103 visible within 500ms", Kind::WaitUntilNode, "", "", {}, 0.5, "#3103"},
        {"mark", Kind::Mark, "", "", {}, 0, ""},
    };
    for (const Case& c : cases) {
        const ScriptCommand cmd = parseOne(c.line);
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_EQ(cmd.node, c.node) << c.line;
        EXPECT_EQ(cmd.toNode, c.toNode) << c.line;
        EXPECT_EQ(cmd.numbers, c.numbers) << c.line;
        EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
    }

    struct CheckCase {
        const char* line;
        Check check;
    };
    // Each element spells out its type because the loop has to deduce one type for the whole
    // braced list.
    for (const CheckCase& c : {CheckCase{"expect node #4 hidden", Check::Hidden},
                               CheckCase{"expect node #4 on screen", Check::OnScreen},
                               CheckCase{"expect node a/b off screen", Check::OffScreen}}) {
        const ScriptCommand cmd = parseOne(c.line);
        EXPECT_EQ(cmd.kind, Kind::ExpectNode) << c.line;
        EXPECT_EQ(cmd.check, c.check) << c.line;
    }

    struct EntryCase {
        const char* line;
        Kind kind;
        // Set by "no" after expect and by "since mark" at the end; neither word is left in the
        // text.
        bool negated, sinceMark;
        int code;
        std::string text;
    };
    // The ending is taken off only as the full pair "since mark", so "expect no log since" looks
    // for the text "since". Log and sound entries have no action code and leave it at 0.
    const EntryCase entries[] = {
        {"expect no bridge 31", Kind::ExpectBridge, true, false, 31, ""},
        {"expect bridge 31 since mark", Kind::ExpectBridge, false, true, 31, ""},
        {"expect no bridge 21 ,1, since mark", Kind::ExpectBridge, true, true, 21, ",1,"},
        {"expect no sound transition", Kind::ExpectSound, true, false, 0, "transition"},
        {"expect log Middle: room 2 since mark", Kind::ExpectLog, false, true, 0, "Middle: room 2"},
        {"expect no log since", Kind::ExpectLog, true, false, 0, "since"},
    };
    for (const EntryCase& c : entries) {
        const ScriptCommand cmd = parseOne(c.line);
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_EQ(cmd.negated, c.negated) << c.line;
        EXPECT_EQ(cmd.sinceMark, c.sinceMark) << c.line;
        EXPECT_EQ(cmd.code, c.code) << c.line;
        EXPECT_EQ(cmd.text, c.text) << c.line;
        EXPECT_EQ(cmd.source, c.line) << "the source keeps the whole line";
    }
}

TEST(ScriptParse, BadNodeTargetsWaitsAndMarks) {
    struct Case {
        const char* line;
        const char* message;
    };
    // In a drag the last word is the duration, so "drag a to 1" has no target left and gets the
    // usage line. A turn works on a node and takes no point, which leaves "turn 1 2 0.5 0.5 370 4"
    // with a word too many. A limit of 0s is refused too, as are "no" and "since mark" on a scene
    // check.
    const Case cases[] = {
        {"tap 12", "is a number"},
        {"tap a b", "'a' is not a number"},
        {"press #4", "usage: press"},
        {"press #4 soon", "not a duration"},
        {"press 1 2", "is a number"},
        {"drag a to b", "usage: drag A to B"},
        {"drag to b 1", "usage: drag A to B"},
        {"drag a to 1", "usage: drag A to B"},
        {"drag a b c to d 1", "usage: drag A to B"},
        {"drag 5 to b 1", "is a number"},
        {"drag a to b later", "not a duration"},
        {"turn bone 0.5 0.5 370", "usage: turn NODE FX FY DEGREES SECONDS"},
        {"turn 1 2 0.5 0.5 370 4", "usage: turn"},
        {"turn 1 0.5 0.5 370 4", "is a number"},
        {"turn bone 0.5 x 370 4", "'x' is not a number"},
        {"turn bone 0.5 0.5 370 soon", "not a duration"},
        {"wait until", "usage: wait until"},
        {"treat 2 15", "usage: treat ROOM DISEASE MODEL"},
        {"treat 2 x 0", "treat: 'x' is not a number"},
        {"treat 2 1.5 0", "treat: whole numbers only"},
        {"wait until dawn", "usage: wait until"},
        {"wait until scene", "usage: wait until scene"},
        {"wait until scene Heal within", "usage: wait until scene"},
        {"wait until scene Heal within 0s", "not a duration"},
        {"wait until scene Heal after 2s", "usage: wait until scene"},
        {"wait until node #4", "usage: wait until node"},
        {"wait until node #4 shown", "usage: wait until node"},
        {"expect node #4 on", "usage: expect node"},
        {"expect node #4 off the screen", "usage: expect node"},
        {"expect no scene Heal", "expect no: only log, sound or bridge"},
        {"expect no node #4 visible", "expect no: only log, sound or bridge"},
        {"expect scene Heal since mark", "since mark: only after"},
        {"expect no bridge", "usage: expect bridge"},
        {"expect no", "usage: expect"},
        {"mark here", "usage: mark"},
    };
    for (const Case& c : cases) {
        const ParsedScript parsed = parseScript(std::string("wait 1s\n") + c.line + "\nquit\n");
        ASSERT_TRUE(parsed.error) << c.line;
        EXPECT_EQ(parsed.error->line, 2) << c.line;
        EXPECT_NE(parsed.error->message.find(c.message), std::string::npos) << c.line << " → " << parsed.error->message;
    }
}

TEST(ShellOptionsParse, FormsAndRefusals) {
    ShellOptions o;
    std::string error;
    // 4294967295 is the largest value 32 bits hold, so the seed must be read without passing
    // through a signed int; the refused list below has the next number up.
    ASSERT_TRUE(ShellOptions::parse({"--headless", "--script", "a.script", "--seed", "4294967295", "--size",
                                     "1366x768", "--log", "l.jsonl", "--assets", "/a", "--settings", "s.plist",
                                     "--verbose", "--mute", "--draw-captured-only"},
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
    EXPECT_TRUE(o.verbose && o.mute && o.drawCapturedOnly);
    // Tells a seed from the command line apart from the default, which the value alone could not
    // do.
    EXPECT_TRUE(o.seedGiven);
    EXPECT_FALSE(o.demo);

    ShellOptions desktop;
    // No arguments at all is a valid desktop start, with the default size of 1024 by 768.
    ASSERT_TRUE(ShellOptions::parse({}, desktop, error));
    EXPECT_FALSE(desktop.headless);
    EXPECT_EQ(desktop.width, 1024);
    EXPECT_EQ(desktop.height, 768);
    EXPECT_FALSE(desktop.seedGiven) << "the desktop is seeded from the clock unless told";
    ShellOptions demo;
    ASSERT_TRUE(ShellOptions::parse({"--demo"}, demo, error));
    EXPECT_TRUE(demo.demo);
    ShellOptions monkey;
    // Random touches take the place of a script, so a headless run is accepted here without one.
    ASSERT_TRUE(ShellOptions::parse({"--headless", "--monkey", "20000", "--seed", "3"}, monkey, error)) << error;
    EXPECT_EQ(monkey.monkeyEvents, 20000u);
    ShellOptions record;
    ASSERT_TRUE(ShellOptions::parse({"--record", "r.script", "--mute"}, record, error)) << error;
    EXPECT_EQ(record.recordPath, "r.script");

    // The rows without a remark test single values: a size with one side missing, zero, negative
    // or too large, a seed below zero or one past 32 bits, an option without its value, and an
    // unknown option.
    const std::vector<std::vector<std::string>> refused = {
        {"--headless"},                       // no script
        {"--script", "a.script"},             // a script without --headless
        {"--draw-captured-only"},             // the desktop draws every frame
        {"--monkey", "10"},                   // random touches are headless
        {"--headless", "--monkey", "0"},      {"--headless", "--monkey", "many"},
        {"--headless", "--monkey", "5", "--script", "a.script"},  // one kind of run
        {"--headless", "--script", "a.script", "--record", "r.script"},  // recording is the desktop's
        {"--size", "800"},                    {"--size", "0x600"},   {"--size", "800x-1"}, {"--size", "99999x2"},
        {"--seed", "-1"},                     {"--seed", "4294967296"}, {"--log"},        {"--fly"},
    };
    // Options and message are new for each row, so nothing from an earlier refusal can make a
    // later one pass.
    for (const auto& args : refused) {
        ShellOptions r;
        std::string why;
        EXPECT_FALSE(ShellOptions::parse(args, r, why)) << args[0];
        EXPECT_FALSE(why.empty());
    }
}

// Ids are reused, lowest first. With 0, 1 and 2 held, giving back 0 makes it the next one out, and
// then 3 follows; giving back 1 and 2 makes 1 the next, which leaves 0, 1 and 3 held at the end.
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

// A recording is a script the runner reads: each report waits for the frame it came in (the replay has
// run frame - 1 frames when it queues it), reports of one frame follow each other, and the end runs
// to the last frame.
TEST(ScriptRecorder, WritesFramesAsWaitsAndReportsAsNextLines) {
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "recorded.script").string();
    {
        // The inner block ends the recorder's life before the file is read back.
        ScriptRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(path, 9, 800, 600, &error)) << error;
        // The frame numbers passed here never go down, and equal ones are allowed: the key in
        // frame 3 and the background in frame 12 follow their touches with no wait between.
        recorder.touches(3, "down", {{0, {412.5f, 300}}});
        recorder.key(3, "back");
        recorder.touches(10, "move", {{0, {420, 310}}, {1, {604.25f, 458}}});
        recorder.touches(12, "up", {{0, {420, 310}}});
        recorder.background(12);
        recorder.foreground(20, 31.25);
        recorder.finish(30);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The recording carries the command line that replays it, with its own path, seed and size.
    // The text still parses and this line is not among the commands below, so the parser skips it.
    EXPECT_NE(text.str().find("--headless --script " + path + " --seed 9 --size 800x600"), std::string::npos);
    const ParsedScript parsed = parseScript(text.str());
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    std::vector<std::string> lines;
    for (const ScriptCommand& c : parsed.commands) lines.push_back(c.source);
    // A report of frame N is queued after N - 1 frames, so frames 3, 10, 12 and 20 stand at 2, 9,
    // 11 and 19. The waits between them are 7, 2 and 8, the first wait of 1 fits a count that
    // starts at 1, and the last runs from 19 to 30, which is 11.
    EXPECT_EQ(lines, (std::vector<std::string>{"wait 1 frames", "next down 0 412.5 300", "next key back",
                                               "wait 7 frames", "next move 0 420 310 1 604.25 458", "wait 2 frames",
                                               "next up 0 420 310", "next background", "wait 8 frames",
                                               "next foreground 31.25s", "wait 11 frames", "quit"}));
    std::filesystem::remove(path);
}

// The recording's clock adds the absence the recorder returns; the replay adds what it parses from
// the line. The two must be the same double, or every time after a background drifts.
TEST(ScriptRecorder, ForegroundAbsenceReadsBackAsTheValueTheRecordingAdded) {
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "absence.script").string();
    // Most of these have more than three decimals, so a recorder that returned its argument
    // unrounded would differ from what it wrote. The second rounds up to a whole number, and the
    // last is negative.
    const double absences[] = {11.0 / 12.0, 1.0 - 1e-12, 0.2 / 3.0, 31.25, 1234.56789, -0.004};
    std::vector<double> added;
    {
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path, 1, 800, 600));
        // Each background and each foreground gets a frame of its own: six absences take frames 2
        // to 13, and the recording finishes at 14.
        uint64_t frame = 2;
        for (double absence : absences) {
            recorder.background(frame++);
            // What is kept is the returned value, since that is what the recording's clock adds,
            // not the absence passed in.
            added.push_back(recorder.foreground(frame++, absence));
        }
        recorder.finish(frame);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const ParsedScript parsed = parseScript(text.str());
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    std::vector<double> read;
    for (const ScriptCommand& c : parsed.commands)
        if (c.kind == Kind::NextForeground) read.push_back(c.seconds);
    // The doubles are compared exactly, with no tolerance: a difference in the last bit would
    // already make the two clocks part.
    EXPECT_EQ(read, added);
    // Pins the rounding to thousandths of a second: 11/12 = 0.91666... becomes 0.917, 0.2/3 =
    // 0.0666... becomes 0.067, and -0.004 comes back as 0. Without this check, both sides could
    // agree on a wrong value.
    EXPECT_EQ(added, (std::vector<double>{0.917, 1.0, 0.067, 31.25, 1234.568, 0.0}));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace hospital
