/*
 * Turns the command line into a ShellOptions value, or into one sentence saying why it cannot.
 * parse first walks the arguments and fills in fields, with parseSize and parseUnsigned checking
 * the numeric ones. It then tests which options may stand together, which has to wait until the
 * last argument is read because options come in any order. On failure the output may already be
 * partly filled, so callers should use it only after a true result.
 */
#include "shell/headless/ShellOptions.h"

#include <charconv>

namespace hospital {

namespace {

// The whole text must be decimal digits: from_chars takes no leading space or sign for an unsigned
// type, and ptr == end refuses a tail, as in "12a". A value above max returns false but has
// already been written to out.
bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out <= max;
}

}  // namespace

// Splits at the first x, so "10x20x30" fails on its second part, "20x30". width and height are
// written only once both sides have passed, which leaves the defaults alone on failure.
bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x), 16384, w) || !parseUnsigned(text.substr(x + 1), 16384, h)) return false;
    if (w == 0 || h == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

const char* ShellOptions::usage() {
    return "usage: hospital [--size WxH] [--mute] [--assets DIR] [--log FILE] [--seed N] [--demo] [--open NAME]\n"
           "                [--record FILE]\n"
           "       hospital --headless --script FILE [--seed N] [--size WxH] [--log FILE] [--assets DIR]\n"
           "                [--settings FILE] [--verbose] [--demo] [--draw-captured-only]\n"
           "       hospital --headless --monkey EVENTS [--seed N] [the same options]\n";
}

bool ShellOptions::parse(const std::vector<std::string>& args, ShellOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It is taken as it stands: in "--log --mute" the log path becomes "--mute".
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--mute") {
            out.mute = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--demo") {
            out.demo = true;
        } else if (a == "--draw-captured-only") {
            out.drawCapturedOnly = true;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--log") {
            if (!value(out.logPath)) return false;
        } else if (a == "--record") {
            if (!value(out.recordPath)) return false;
        } else if (a == "--assets") {
            if (!value(out.assetRoot)) return false;
        } else if (a == "--open") {
            if (!value(out.open)) return false;
        } else if (a == "--settings") {
            if (!value(out.settingsPath)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!parseSize(v, out.width, out.height)) {
                error = "--size: '" + v + "' is not WxH (for example 1366x768)";
                return false;
            }
        } else if (a == "--monkey") {
            if (!value(v)) return false;
            // Zero is refused because monkeyEvents == 0 stands for "no monkey run" in the checks
            // after the loop.
            if (!parseUnsigned(v, UINT64_MAX, out.monkeyEvents) || out.monkeyEvents == 0) {
                error = "--monkey: '" + v + "' is not a number of events (1 or more)";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            uint64_t seed = 0;
            // Read into 64 bits and limited to 32 before the cast, so a large seed is reported
            // instead of being cut down.
            if (!parseUnsigned(v, UINT32_MAX, seed)) {
                error = "--seed: '" + v + "' is not a number from 0 to 4294967295";
                return false;
            }
            out.seed = static_cast<uint32_t>(seed);
            out.seedGiven = true;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Help and version need no script, so they lift this demand. The checks run in order and the
    // first conflict found is the one reported.
    if (out.headless && out.script.empty() && out.monkeyEvents == 0 && !out.help && !out.version) {
        error = "--headless needs --script FILE (or --monkey EVENTS)";
        return false;
    }
    if (!out.script.empty() && out.monkeyEvents > 0) {
        error = "--script and --monkey are two kinds of run: give one";
        return false;
    }
    if (!out.headless && out.monkeyEvents > 0) {
        error = "--monkey runs with --headless";
        return false;
    }
    if (out.headless && !out.recordPath.empty()) {
        error = "--record runs on the desktop (the headless runner replays what it wrote)";
        return false;
    }
    if (!out.headless && out.drawCapturedOnly) {
        error = "--draw-captured-only runs with --headless";
        return false;
    }
    if (!out.headless && !out.script.empty()) {
        error = "--script runs with --headless";
        return false;
    }
    return true;
}

}  // namespace hospital
