#pragma once
// The command line of the `hospital` executable, shared by the desktop game and the headless runner:
//   hospital [--size WxH] [--mute] [--assets DIR] [--log FILE] [--seed N] [--demo] [--record FILE]
//   hospital --headless --script FILE [--seed N] [--size WxH] [--log FILE] [--assets DIR]
//            [--settings FILE] [--verbose] [--demo] [--draw-captured-only]
//   hospital --headless --monkey EVENTS [--seed N] [the same options]   random touches (Monkey.h)
// --demo runs the engine's demo scene instead of the game.
#include <cstdint>
#include <string>
#include <vector>

namespace hospital {

struct ShellOptions {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool mute = false;
    bool verbose = false;
    bool demo = false;
    // Headless: draw only the frames a screenshot reads. For scripts whose checks are log lines and
    // node states; a game that reads back what it drew (a canvas, a render texture) needs every frame.
    bool drawCapturedOnly = false;
    std::string open;  // desktop: a developer route opened once the lobby has appeared (--open NAME)
    bool seedGiven = false;  // --seed was on the command line (headless runs are always seeded)
    int width = 1024;
    int height = 768;
    uint32_t seed = 1;
    std::string script;
    uint64_t monkeyEvents = 0;  // --monkey EVENTS: the random-touch run instead of a script
    std::string logPath;
    std::string recordPath;  // desktop: what the player does, written as a headless script
    std::string assetRoot;
    std::string settingsPath;

    // args without the program name. False with the reason in error.
    static bool parse(const std::vector<std::string>& args, ShellOptions& out, std::string& error);
    static const char* usage();
};

// "1024x768" → 1024, 768 (each 1…16384).
bool parseSize(const std::string& text, int& width, int& height);

}  // namespace hospital
