#include "shell/headless/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace hospital {

namespace {

using Kind = ScriptCommand::Kind;

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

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
    return trim(s.substr(i));
}

bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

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
    if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
        number.resize(number.size() - 2);
        scale = 0.001;
    } else if (number.size() > 1 && number.back() == 's') {
        number.pop_back();
    }
    double value = 0;
    if (!parseNumber(number, value) || value < 0 || value > 1e6) return false;
    out = value * scale;
    return true;
}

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
        for (size_t i = 0; i < count; ++i) {
            float v = 0;
            if (from + i >= w.size() || !parseFloat(w[from + i], v))
                return fail(std::string(what) + (from + i < w.size() ? ": '" + w[from + i] + "' is not a number" : ""));
            cmd.numbers.push_back(v);
        }
        return true;
    }

    bool wordCount(size_t min, size_t max, const char* usage) {
        if (w.size() < min || w.size() > max) return fail(std::string("usage: ") + usage);
        return true;
    }

    bool parse(const std::string& source) {
        const std::string& verb = w[0];
        if (verb == "wait") {
            cmd.kind = Kind::Wait;
            if (!wordCount(2, 3, "wait 2s | wait 500ms | wait 30 frames")) return false;
            if (w.size() == 3) {
                if (w[2] != "frames" && w[2] != "frame" && w[2] != "s") return fail("wait: unit must be frames or s");
                double n = 0;
                if (!parseNumber(w[1], n) || n < 0 || n > 1e7) return fail("wait: '" + w[1] + "' is not a count");
                if (w[2] == "s") {
                    cmd.seconds = n;
                } else {
                    if (n != std::floor(n)) return fail("wait: frames must be a whole number");
                    cmd.frames = static_cast<int>(n);
                }
                return true;
            }
            if (!parseSeconds(w[1], cmd.seconds) || (w[1].back() != 's'))
                return fail("wait: '" + w[1] + "' needs a unit (2s, 500ms or 30 frames)");
            return true;
        }
        if (verb == "tap") {
            cmd.kind = Kind::Tap;
            return wordCount(3, 3, "tap X Y") && numbers(1, 2, "tap");
        }
        if (verb == "drag") {
            cmd.kind = Kind::Drag;
            if (!wordCount(6, 6, "drag X1 Y1 X2 Y2 SECONDS") || !numbers(1, 4, "drag")) return false;
            if (!parseSeconds(w[5], cmd.seconds)) return fail("drag: '" + w[5] + "' is not a duration");
            return true;
        }
        if (verb == "pinch") {
            cmd.kind = Kind::Pinch;
            if (!wordCount(6, 6, "pinch CX CY FROM TO SECONDS") || !numbers(1, 4, "pinch")) return false;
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
        if (verb == "background") {
            cmd.kind = Kind::Background;
            return wordCount(1, 1, "background");
        }
        if (verb == "foreground") {
            cmd.kind = Kind::Foreground;
            if (!wordCount(1, 2, "foreground [ABSENCE]")) return false;
            if (w.size() == 2 && !parseSeconds(w[1], cmd.seconds))
                return fail("foreground: '" + w[1] + "' is not a duration");
            return true;
        }
        if (verb == "screenshot") {
            cmd.kind = Kind::Screenshot;
            cmd.text = restAfter(source, 1);
            if (cmd.text.empty()) return fail("usage: screenshot FILE");
            return true;
        }
        if (verb == "quit") {
            cmd.kind = Kind::Quit;
            return wordCount(1, 1, "quit");
        }
        if (verb == "expect") return parseExpect(source);
        return fail("unknown command '" + verb + "'");
    }

    bool parseExpect(const std::string& source) {
        if (w.size() < 2) return fail("usage: expect scene|node|log|sound|bridge …");
        const std::string& what = w[1];
        if (what == "scene") {
            cmd.kind = Kind::ExpectScene;
            if (!wordCount(3, 3, "expect scene NAME")) return false;
            cmd.text = w[2];
            return true;
        }
        if (what == "node") {
            cmd.kind = Kind::ExpectNode;
            if (w.size() < 4) return fail("usage: expect node NAME exists|visible|at X Y [within D]");
            cmd.text = w[2];
            if (w[3] == "exists" || w[3] == "visible") {
                cmd.check = w[3] == "exists" ? ScriptCommand::NodeCheck::Exists : ScriptCommand::NodeCheck::Visible;
                return wordCount(4, 4, "expect node NAME exists|visible");
            }
            if (w[3] != "at") return fail("expect node: '" + w[3] + "' is not exists, visible or at");
            cmd.check = ScriptCommand::NodeCheck::At;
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
            cmd.text = restAfter(source, 2);
            if (cmd.text.empty()) return fail("usage: expect " + what + " TEXT");
            return true;
        }
        if (what == "bridge") {
            cmd.kind = Kind::ExpectBridge;
            if (w.size() < 3) return fail("usage: expect bridge CODE [TEXT]");
            double code = 0;
            if (!parseNumber(w[2], code) || code != std::floor(code) || code < 0 || code > 1e6)
                return fail("expect bridge: '" + w[2] + "' is not an action code");
            cmd.code = static_cast<int>(code);
            cmd.text = restAfter(source, 3);
            return true;
        }
        return fail("expect: '" + what + "' is not scene, node, log, sound or bridge");
    }
};

}  // namespace

ParsedScript parseScript(const std::string& text) {
    ParsedScript result;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string source = stripComment(raw);
        if (source.empty()) continue;
        const std::vector<std::string> w = words(source);
        ScriptCommand cmd;
        cmd.line = number;
        cmd.source = source;
        std::string error;
        LineParser parser{cmd, w, error};
        if (!parser.parse(source)) {
            result.error = ScriptError{number, "'" + source + "': " + error};
            result.commands.clear();
            return result;
        }
        result.commands.push_back(std::move(cmd));
    }
    return result;
}

}  // namespace hospital
