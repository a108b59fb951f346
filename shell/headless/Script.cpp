/*
 * Turns script text into a list of commands, or into the first error with its file and line.
 * parseScriptFile reads a file and hands its text to parseScript, which runs parseInto over it.
 * For each line parseInto drops the comment, splits the rest into words, follows an include by
 * calling itself, and peels the "no" and "since mark" modifiers off an expectation. LineParser
 * then matches the words by their first word, the verb, and fills a ScriptCommand. A failure comes
 * back as false with its message already stored. Commands are parsed here, not run.
 */
#include "shell/headless/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hospital {

namespace {

using Kind = ScriptCommand::Kind;

// The casts matter because std::isspace is undefined for negative values, which bytes above 127
// become where char is signed. For an all-blank string b reaches e, so the result is empty.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Works on the trimmed line, so a '#' as the last character counts as followed by the end. In "tap
// #12 # centre" the '#' at index 4 has '1' after it and stays, while the one at index 8 has blanks
// on both sides, which leaves "tap #12". The same cut applies to free text: "expect log a # b"
// looks for "a".
std::string stripComment(const std::string& line) {
    const std::string t = trim(line);
    if (!t.empty() && t[0] == '#') return std::string();
    for (size_t i = 1; i < t.size(); ++i) {
        const bool blankBefore = std::isspace(static_cast<unsigned char>(t[i - 1]));
        const bool blankAfter = i + 1 == t.size() || std::isspace(static_cast<unsigned char>(t[i + 1]));
        if (t[i] == '#' && blankBefore && blankAfter) return trim(t.substr(0, i));
    }
    return t;
}

// Runs of blanks count as one separator, so no empty word comes out, and a blank string gives an
// empty vector.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The text after the first n words, as written.
std::string restAfter(const std::string& s, size_t n) {
    size_t i = 0;
    for (size_t w = 0; w < n; ++w) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    // With fewer than n words, i stops at s.size(), where substr still gives an empty string
    // instead of throwing; screenshot, open, log and sound test for that. Blanks inside the rest
    // are kept, which joining the split words again would lose.
    return trim(s.substr(i));
}

// Accepts the text only if the whole of it is one finite number. from_chars stops at the first
// character it cannot use, so "12px" is caught by ptr != end; it also reads "inf" and "nan", which
// isfinite turns away. A leading '+' is refused, and the locale plays no part. After a false
// return, out may already have been overwritten.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The 1e7 bound keeps a later conversion to int in range, and it lies below 2^24, up to which
// float holds whole numbers exactly. On failure out is left alone.
bool parseFloat(const std::string& text, float& out) {
    double d = 0;
    if (!parseNumber(text, d) || std::fabs(d) > 1e7) return false;
    out = static_cast<float>(d);
    return true;
}

// "0.5", "0.5s", "500ms"; not negative.
bool parseSeconds(const std::string& text, double& out) {
    double scale = 1;
    std::string number = text;
    // "ms" has to be tested before "s", since "500ms" also ends in 's' and would be cut to "500m".
    // Here it becomes 500 * 0.001 = 0.5. The size tests leave a bare "s" whole, and parseNumber
    // then rejects it.
    if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
        number.resize(number.size() - 2);
        scale = 0.001;
    } else if (number.size() > 1 && number.back() == 's') {
        number.pop_back();
    }
    double value = 0;
    // The range is checked on the number as written, before scale is applied.
    if (!parseNumber(number, value) || value < 0 || value > 1e6) return false;
    out = value * scale;
    return true;
}

// Parses one line whose words are already split. It holds references, so cmd, w and error must
// outlive it, and w needs at least one word because parse reads w[0] unchecked. A failed parse can
// leave cmd half filled; parseInto throws such a command away.
struct LineParser {
    ScriptCommand& cmd;
    const std::vector<std::string>& w;
    std::string& error;

    bool fail(const std::string& message) {
        error = message;
        return false;
    }

    // Words from..from+count-1 as numbers into cmd.numbers.
    bool numbers(size_t from, size_t count, const char* what) {
        // Appends to cmd.numbers without clearing it, which lets the two ends of a drag build up
        // one list. A word that is missing, as opposed to malformed, is reported with what alone.
        for (size_t i = 0; i < count; ++i) {
            float v = 0;
            if (from + i >= w.size() || !parseFloat(w[from + i], v))
                return fail(std::string(what) + (from + i < w.size() ? ": '" + w[from + i] + "' is not a number" : ""));
            cmd.numbers.push_back(v);
        }
        return true;
    }

    // The verb counts as a word, so "tap X Y" is 3.
    bool wordCount(size_t min, size_t max, const char* usage) {
        if (w.size() < min || w.size() > max) return fail(std::string("usage: ") + usage);
        return true;
    }

    // A node name: one word that is not a number (a number alone is half a point).
    bool nodeWord(size_t i, const char* what, std::string& into) {
        // Catches a forgotten coordinate: "tap 300" would otherwise look for a node called 300.
        // The caller must have checked that w[i] exists.
        double ignored = 0;
        if (parseNumber(w[i], ignored))
            return fail(std::string(what) + ": '" + w[i] + "' is a number; a point needs X and Y");
        into = w[i];
        return true;
    }

    // Words [from, end) are one end of a drag: a node name or X Y (appended to cmd.numbers either way,
    // zeros for a node, so numbers always holds x1 y1 x2 y2).
    bool endpoint(size_t from, size_t end, std::string& node, const char* usage) {
        // end is exclusive. An empty range, as in "drag to bed 1", is neither one word nor two and
        // ends in the usage message. That text is passed on as it is, because the caller's string
        // already starts with "usage: ".
        if (end - from == 1) {
            if (!nodeWord(from, "drag", node)) return false;
            cmd.numbers.push_back(0);
            cmd.numbers.push_back(0);
            return true;
        }
        if (end - from != 2) return fail(usage);
        return numbers(from, 2, "drag");
    }

    // "… within S" at words [i, i+1]; the limit otherwise.
    bool within(size_t i, const char* usage) {
        // The default is set first, so a line that ends at word i is complete. A limit of zero is
        // refused here, although parseSeconds accepts it for other commands.
        cmd.seconds = kDefaultWaitUntilSeconds;
        if (w.size() == i) return true;
        if (w.size() != i + 2 || w[i] != "within") return fail(std::string("usage: ") + usage);
        if (!parseSeconds(w[i + 1], cmd.seconds) || cmd.seconds <= 0)
            return fail("wait until: '" + w[i + 1] + "' is not a duration");
        return true;
    }

    // The index given to within is the first word after the condition: in "wait until scene ward
    // within 5s" the name is word 3 and "within" is word 4.
    bool parseWaitUntil() {
        if (w.size() >= 3 && w[2] == "scene") {
            cmd.kind = Kind::WaitUntilScene;
            if (w.size() < 4) return fail("usage: wait until scene NAME [within S]");
            cmd.text = w[3];
            return within(4, "wait until scene NAME [within S]");
        }
        if (w.size() >= 3 && w[2] == "node") {
            cmd.kind = Kind::WaitUntilNode;
            if (w.size() < 5 || w[4] != "visible") return fail("usage: wait until node NAME visible [within S]");
            cmd.text = w[3];
            return within(5, "wait until node NAME visible [within S]");
        }
        return fail("usage: wait until scene NAME | wait until node NAME visible [within S]");
    }

    // source must be the same text that w was split from, because the free-text commands cut their
    // argument out of it by word count. Within a verb, the number of words usually decides between
    // the node form and the X Y form, so a node name is a single word.
    bool parse(const std::string& source) {
        const std::string& verb = w[0];
        if (verb == "wait") {
            // Must come before the plain wait, which would take "until" for a time.
            if (w.size() >= 2 && w[1] == "until") return parseWaitUntil();
            cmd.kind = Kind::Wait;
            if (!wordCount(2, 3, "wait 2s | wait 1.5 | wait 500ms | wait 30 frames")) return false;
            if (w.size() == 3) {
                // Three words means the unit stands apart, as in "wait 2 s" or "wait 30 frames";
                // "ms" is understood only when joined to its number.
                if (w[2] != "frames" && w[2] != "frame" && w[2] != "s") return fail("wait: unit must be frames or s");
                double n = 0;
                if (!parseNumber(w[1], n) || n < 0 || n > 1e7) return fail("wait: '" + w[1] + "' is not a count");
                if (w[2] == "s") {
                    cmd.seconds = n;
                } else {
                    // Part of a frame cannot be run, so "wait 1.5 frames" is an error and is not
                    // rounded. The 1e7 limit above makes the cast to int fit. A wait in seconds
                    // leaves cmd.frames at -1, which is how the two are told apart.
                    if (n != std::floor(n)) return fail("wait: frames must be a whole number");
                    cmd.frames = static_cast<int>(n);
                }
                return true;
            }
            if (!parseSeconds(w[1], cmd.seconds))
                return fail("wait: '" + w[1] + "' is not a time (2s, 1.5, 500ms or 30 frames)");
            return true;
        }
        if (verb == "tap") {
            cmd.kind = Kind::Tap;
            if (w.size() == 2) return nodeWord(1, "tap", cmd.node);
            return wordCount(3, 3, "tap X Y | tap NODE") && numbers(1, 2, "tap");
        }
        if (verb == "press") {
            cmd.kind = Kind::Press;
            // Three words are a node and a duration, four are X, Y and a duration. "press 10 20"
            // therefore lands in the node form, where nodeWord says that a point needs X and Y.
            // move and aim follow the same pattern.
            if (w.size() == 3) {
                if (!nodeWord(1, "press", cmd.node)) return false;
            } else if (!wordCount(4, 4, "press X Y SECONDS | press NODE SECONDS") || !numbers(1, 2, "press")) {
                return false;
            }
            if (!parseSeconds(w.back(), cmd.seconds)) return fail("press: '" + w.back() + "' is not a duration");
            return true;
        }
        if (verb == "down") {
            cmd.kind = Kind::Down;
            if (w.size() == 2) return nodeWord(1, "down", cmd.node);
            // Word 1 decides what four words mean: "down knob 0.5 0.5" is a node with fractions,
            // while "down 10 20 30" starts with a number and falls through to the usage error
            // below.
            double first = 0;
            if (w.size() == 4 && !parseNumber(w[1], first)) {
                // down NODE FX FY: at that point of the node's picture, in fractions of its size.
                return nodeWord(1, "down", cmd.node) && numbers(2, 2, "down");
            }
            return wordCount(3, 3, "down X Y | down NODE [FX FY]") && numbers(1, 2, "down");
        }
        if (verb == "move") {
            cmd.kind = Kind::Move;
            if (w.size() == 3) {
                if (!nodeWord(1, "move", cmd.node)) return false;
            } else if (!wordCount(4, 4, "move X Y SECONDS | move NODE SECONDS") || !numbers(1, 2, "move")) {
                return false;
            }
            if (!parseSeconds(w.back(), cmd.seconds)) return fail("move: '" + w.back() + "' is not a duration");
            return true;
        }
        if (verb == "aim") {
            cmd.kind = Kind::Aim;
            if (w.size() == 3) {
                if (!nodeWord(1, "aim", cmd.node)) return false;
            } else if (!wordCount(4, 4, "aim NODE SECONDS | aim X Y SECONDS") || !numbers(1, 2, "aim")) {
                return false;
            }
            if (!parseSeconds(w.back(), cmd.seconds)) return fail("aim: '" + w.back() + "' is not a duration");
            return true;
        }
        if (verb == "up") {
            cmd.kind = Kind::Up;
            return wordCount(1, 1, "up");
        }
        if (verb == "drag") {
            cmd.kind = Kind::Drag;
            // Zero can stand for "no to found" because word 0 is the verb. If "to" occurs more
            // than once, the last one is the separator.
            size_t to = 0;
            for (size_t i = 1; i < w.size(); ++i)
                if (w[i] == "to") to = i;
            if (to == 0) {
                if (!wordCount(6, 6, "drag A to B SECONDS | drag X1 Y1 X2 Y2 SECONDS") || !numbers(1, 4, "drag"))
                    return false;
            } else {
                // A: words 1 … to−1; B: words to+1 … size−2; then the duration.
                const char* usage = "usage: drag A to B SECONDS (A and B each a NODE or X Y)";
                if (w.size() < to + 3) return fail(usage);
                // For "drag 10 20 to bed 0.5s", to is 3: words 1 and 2 give the start, word 4 is
                // the node and word 5 the duration. cmd.numbers becomes 10 20 0 0 and cmd.toNode
                // "bed". A must be parsed before B, since both append to the same list.
                if (!endpoint(1, to, cmd.node, usage) || !endpoint(to + 1, w.size() - 1, cmd.toNode, usage))
                    return false;
            }
            if (!parseSeconds(w.back(), cmd.seconds)) return fail("drag: '" + w.back() + "' is not a duration");
            return true;
        }
        if (verb == "turn") {
            cmd.kind = Kind::Turn;
            if (!wordCount(6, 6, "turn NODE FX FY DEGREES SECONDS") || !nodeWord(1, "turn", cmd.node) ||
                !numbers(2, 3, "turn"))
                return false;
            if (!parseSeconds(w[5], cmd.seconds)) return fail("turn: '" + w[5] + "' is not a duration");
            return true;
        }
        if (verb == "pinch") {
            cmd.kind = Kind::Pinch;
            if (!wordCount(6, 6, "pinch CX CY FROM TO SECONDS") || !numbers(1, 4, "pinch")) return false;
            // Indexes 2 and 3 are FROM and TO; the centre before them may be negative.
            if (cmd.numbers[2] < 0 || cmd.numbers[3] < 0) return fail("pinch: distances cannot be negative");
            if (!parseSeconds(w[5], cmd.seconds)) return fail("pinch: '" + w[5] + "' is not a duration");
            return true;
        }
        if (verb == "key") {
            if (!wordCount(2, 2, "key back | key menu")) return false;
            if (w[1] == "back") cmd.kind = Kind::KeyBack;
            else if (w[1] == "menu") cmd.kind = Kind::KeyMenu;
            else return fail("key: '" + w[1] + "' is not back or menu");
            return true;
        }
        if (verb == "treat") {
            cmd.kind = Kind::Treat;
            if (!wordCount(4, 4, "treat ROOM DISEASE MODEL") || !numbers(1, 3, "treat")) return false;
            // The round trip through int changes a value with a fraction, such as 2.5 to 2. The
            // cast is defined because parseFloat has already limited the size. Negative whole
            // numbers pass.
            for (float v : cmd.numbers)
                if (v != static_cast<float>(static_cast<int>(v))) return fail("treat: whole numbers only");
            return true;
        }
        if (verb == "background") {
            cmd.kind = Kind::Background;
            return wordCount(1, 1, "background");
        }
        if (verb == "foreground") {
            cmd.kind = Kind::Foreground;
            if (!wordCount(1, 2, "foreground [ABSENCE]")) return false;
            // Without the word, cmd.seconds keeps its default of 0.
            if (w.size() == 2 && !parseSeconds(w[1], cmd.seconds))
                return fail("foreground: '" + w[1] + "' is not a duration");
            return true;
        }
        if (verb == "next") return parseNext();
        if (verb == "screenshot") {
            cmd.kind = Kind::Screenshot;
            // Takes the rest of the line, so the name may contain blanks, unlike the file name of
            // an include.
            cmd.text = restAfter(source, 1);
            if (cmd.text.empty()) return fail("usage: screenshot FILE");
            return true;
        }
        if (verb == "open") {
            cmd.kind = Kind::Open;
            cmd.text = restAfter(source, 1);
            if (cmd.text.empty()) return fail("usage: open NAME");
            return true;
        }
        if (verb == "mark") {
            cmd.kind = Kind::Mark;
            return wordCount(1, 1, "mark");
        }
        if (verb == "quit") {
            cmd.kind = Kind::Quit;
            return wordCount(1, 1, "quit");
        }
        if (verb == "expect") return parseExpect(source);
        return fail("unknown command '" + verb + "'");
    }

    // A recorded input report, delivered in the next frame's input step; no frame runs.
    bool parseNext() {
        const char* usage = "next down|move|up ID X Y [ID X Y …] | next key back|menu | next background | "
                            "next foreground ABSENCE";
        if (w.size() < 2) return fail(std::string("usage: ") + usage);
        const std::string& what = w[1];
        if (what == "down" || what == "move" || what == "up") {
            cmd.kind = Kind::NextTouches;
            cmd.text = what;
            // After "next" and the phase the words must form whole ID X Y triples. "next move 0
            // 420 310 1 604 458" has 8 words, and 8 - 2 = 6 makes two touches; a missing
            // coordinate breaks the division by 3.
            if (w.size() < 5 || (w.size() - 2) % 3 != 0) return fail("usage: next " + what + " ID X Y [ID X Y …]");
            if (!numbers(2, w.size() - 2, "next")) return false;
            // Steps over the ids, at indexes 0, 3, 6 and so on. They share the float list with the
            // coordinates, and float holds whole numbers up to 1000 exactly.
            for (size_t i = 0; i < cmd.numbers.size(); i += 3)
                if (cmd.numbers[i] < 0 || cmd.numbers[i] != std::floor(cmd.numbers[i]) || cmd.numbers[i] > 1000)
                    return fail("next: a touch id is a whole number from 0 to 1000");
            return true;
        }
        if (what == "key") {
            if (!wordCount(3, 3, "next key back | next key menu")) return false;
            if (w[2] != "back" && w[2] != "menu") return fail("next key: '" + w[2] + "' is not back or menu");
            cmd.kind = Kind::NextKey;
            cmd.text = w[2];
            return true;
        }
        if (what == "background") {
            cmd.kind = Kind::NextBackground;
            return wordCount(2, 2, "next background");
        }
        if (what == "foreground") {
            cmd.kind = Kind::NextForeground;
            if (!wordCount(2, 3, "next foreground [ABSENCE]")) return false;
            if (w.size() == 3 && !parseSeconds(w[2], cmd.seconds))
                return fail("next foreground: '" + w[2] + "' is not a duration");
            return true;
        }
        return fail(std::string("usage: ") + usage);
    }

    bool parseExpect(const std::string& source) {
        if (w.size() < 2) return fail("usage: expect scene|node|log|sound|bridge …");
        const std::string& what = w[1];
        // log, sound and bridge are matched against entries gathered so far, which is what gives
        // "no" and "since mark" a meaning. parseInto has set both flags before this runs, so
        // "expect no scene ward" is refused here and the flag is not dropped silently.
        const bool onEntries = what == "log" || what == "sound" || what == "bridge";
        if (cmd.negated && !onEntries) return fail("expect no: only log, sound or bridge (not '" + what + "')");
        if (cmd.sinceMark && !onEntries) return fail("since mark: only after a log, sound or bridge expectation");
        if (what == "scene") {
            cmd.kind = Kind::ExpectScene;
            if (!wordCount(3, 3, "expect scene NAME")) return false;
            cmd.text = w[2];
            return true;
        }
        if (what == "node") {
            cmd.kind = Kind::ExpectNode;
            const char* usage = "expect node NAME exists|visible|hidden|on screen|off screen|at X Y [within D]";
            if (w.size() < 4) return fail(std::string("usage: ") + usage);
            cmd.text = w[2];
            using Check = ScriptCommand::NodeCheck;
            if (w[3] == "exists" || w[3] == "visible" || w[3] == "hidden") {
                cmd.check = w[3] == "exists" ? Check::Exists : w[3] == "visible" ? Check::Visible : Check::Hidden;
                return wordCount(4, 4, usage);
            }
            if (w[3] == "on" || w[3] == "off") {
                cmd.check = w[3] == "on" ? Check::OnScreen : Check::OffScreen;
                if (w.size() != 5 || w[4] != "screen") return fail(std::string("usage: ") + usage);
                return true;
            }
            if (w[3] != "at")
                return fail("expect node: '" + w[3] + "' is not exists, visible, hidden, on screen, off screen or at");
            cmd.check = ScriptCommand::NodeCheck::At;
            // Six words end after X Y at indexes 4 and 5 and keep the default tolerance of 0.5;
            // eight add "within" at 6 and the distance at 7. Seven would be "within" without its
            // distance.
            if (w.size() != 6 && w.size() != 8) return fail("usage: expect node NAME at X Y [within D]");
            if (!numbers(4, 2, "expect node at")) return false;
            if (w.size() == 8) {
                if (w[6] != "within") return fail("expect node at: '" + w[6] + "' should be within");
                if (!parseFloat(w[7], cmd.tolerance) || cmd.tolerance < 0)
                    return fail("expect node at: '" + w[7] + "' is not a distance");
            }
            return true;
        }
        if (what == "log" || what == "sound") {
            cmd.kind = what == "log" ? Kind::ExpectLog : Kind::ExpectSound;
            // Cut from the source, not rebuilt from w, so that double blanks in the expected text
            // still match.
            cmd.text = restAfter(source, 2);
            if (cmd.text.empty()) return fail("usage: expect " + what + " TEXT");
            return true;
        }
        if (what == "bridge") {
            cmd.kind = Kind::ExpectBridge;
            if (w.size() < 3) return fail("usage: expect bridge CODE [TEXT]");
            double code = 0;
            // The checks come before the cast, so the int holds exactly the number written.
            if (!parseNumber(w[2], code) || code != std::floor(code) || code < 0 || code > 1e6)
                return fail("expect bridge: '" + w[2] + "' is not an action code");
            cmd.code = static_cast<int>(code);
            // May be empty: the text is optional for a bridge expectation.
            cmd.text = restAfter(source, 3);
            return true;
        }
        return fail("expect: '" + what + "' is not scene, node, log, sound or bridge");
    }
};

}  // namespace

namespace {

// Includes deeper than this are a file that includes itself, directly or through others.
constexpr int kMaxIncludeDepth = 8;

// An empty file is a success with empty text; false means the file could not be opened.
bool readText(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Parses `text` (the file `label`, "" for the script itself) into `result`, splicing included files in
// place. False after setting result.error.
bool parseInto(const std::string& text, const std::filesystem::path& folder, const std::string& label, int depth,
               ParsedScript& result) {
    std::istringstream in(text);
    int number = 0;
    // Captures number by reference, so an error carries the line being read at that moment. Each
    // level of includes has its own number and label.
    auto fail = [&](const std::string& message) {
        result.error = ScriptError{number, label, message};
        return false;
    };
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string source = stripComment(raw);
        if (source.empty()) continue;
        std::vector<std::string> w = words(source);
        if (w[0] == "include") {
            if (w.size() != 2) return fail("'" + source + "': include FILE takes one file name");
            // The script itself is depth 0, so a file at depth 8 may not include another. Without
            // this limit a file that includes itself would recurse until the stack runs out.
            if (depth >= kMaxIncludeDepth)
                return fail("'" + source + "': includes nest deeper than " + std::to_string(kMaxIncludeDepth) +
                            " (a file that includes itself?)");
            // An absolute name replaces folder, as operator/ of std::filesystem::path does.
            const std::filesystem::path path = folder / w[1];
            std::string included;
            if (!readText(path, included)) return fail("'" + source + "': cannot read " + path.string());
            // All levels append to the same result, which puts the included commands exactly where
            // the include stands. The file's own folder is passed down, so its includes are
            // relative to it and not to the script. On failure the inner call has already stored
            // the error with its own line, and it must not be overwritten here.
            if (!parseInto(included, path.parent_path(), path.string(), depth + 1, result)) return false;
            continue;
        }
        ScriptCommand cmd;
        cmd.line = number;
        cmd.file = label;
        cmd.source = source;
        // "expect no …" and "… since mark" wrap the expectation they modify; the parser sees it bare.
        std::string body = source;
        // "expect no log lost since mark" is cut to "expect no log lost" here and to "expect log
        // lost" by the next step. rfind finds the modifier even if the text contains "since"
        // earlier. w is split again each time, because LineParser needs the words and body to
        // agree; cmd.source keeps the full line for messages.
        if (w.size() >= 3 && w[0] == "expect" && w[w.size() - 2] == "since" && w.back() == "mark") {
            cmd.sinceMark = true;
            body = trim(body.substr(0, body.rfind("since")));
            w = words(body);
        }
        if (w.size() >= 2 && w[0] == "expect" && w[1] == "no") {
            cmd.negated = true;
            body = "expect " + restAfter(body, 2);
            w = words(body);
        }
        std::string error;
        LineParser parser{cmd, w, error};
        if (!parser.parse(body)) return fail("'" + source + "': " + error);
        // Reached only after a successful parse, so the list never holds a half-filled command.
        result.commands.push_back(std::move(cmd));
    }
    return true;
}

}  // namespace

ParsedScript parseScript(const std::string& text, const std::string& folder) {
    ParsedScript result;
    // Drops the commands read before the bad line, so a caller gets the whole script or none of
    // it.
    if (!parseInto(text, folder, {}, 0, result)) result.commands.clear();
    return result;
}

ParsedScript parseScriptFile(const std::string& path) {
    std::string text;
    if (!readText(path, text)) {
        ParsedScript result;
        // Line numbers start at 1, so 0 marks an error that belongs to no line.
        result.error = ScriptError{0, {}, "cannot read the script"};
        return result;
    }
    // Passing the script's own folder makes its includes work from whichever directory the program
    // is started in.
    return parseScript(text, std::filesystem::path(path).parent_path().string());
}

}  // namespace hospital
