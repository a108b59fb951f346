/*
 * Turns the command-line options into one headless run, of either random events or a script, and
 * its outcome into an exit status. Both routes share one shape: build a local harness from the
 * options, boot it, hand it to a runner by reference and print a summary to stderr. On failure the
 * log's tail and a picture are taken while that harness is still alive, because its destructor
 * takes the application and the view down.
 */
#include "shell/headless/HeadlessMain.h"

#include <cstdio>
#include <filesystem>

#include "shell/headless/Harness.h"
#include "shell/headless/Monkey.h"
#include "shell/headless/Script.h"
#include "shell/headless/ScriptRunner.h"

namespace hospital {

namespace {

HarnessOptions harnessOptions(const ShellOptions& options, const std::string& defaultAssetRoot) {
    HarnessOptions h;
    h.width = options.width;
    h.height = options.height;
    h.seed = options.seed;
    h.assetRoot = options.assetRoot.empty() ? defaultAssetRoot : options.assetRoot;
    h.logPath = options.logPath;
    h.settingsPath = options.settingsPath;
    h.echoLog = options.verbose;
    h.skipUnseenFrames = options.drawCapturedOnly;
    h.settleBackgroundWork = true;
    return h;
}

// What a person reproducing a failed run needs after the reason: the last entries of the log and the
// screen, written into the working folder (a test's output folder).
void reportFailure(Harness& harness, const std::string& screenshotName) {
    std::fprintf(stderr, "The log's last entries:\n");
    const std::vector<EventLog::Entry> entries = harness.log().entries();
    // The test guards an unsigned subtraction: 55 entries start at 15 and print 40, while 12
    // entries start at 0 instead of wrapping to a huge index.
    for (size_t i = entries.size() > 40 ? entries.size() - 40 : 0; i < entries.size(); ++i)
        std::fprintf(stderr, "  %s\n", EventLog::toJson(entries[i]).c_str());
    std::string error;
    if (harness.screenshot(screenshotName, &error))
        std::fprintf(stderr, "hospital: the screen is in %s\n", screenshotName.c_str());
    else
        std::fprintf(stderr, "hospital: no picture of the screen: %s\n", error.c_str());
}

int runMonkey(const ShellOptions& options, const std::string& defaultAssetRoot) {
    Harness harness(harnessOptions(options, defaultAssetRoot));
    if (!harness.boot(options.demo ? createDemoApplication() : nullptr)) {
        std::fprintf(stderr, "hospital: %s\n", harness.error().c_str());
        // Only a setup failure gives 2; a missing view and a failed launch both give 3.
        return harness.bootError() == Harness::BootError::Setup ? 2 : 3;
    }
    // The same seed feeds the harness and the event generator, so one number repeats the whole
    // run.
    const MonkeyResult result = Monkey(harness, options.seed).run(options.monkeyEvents);
    std::string scenes;
    for (const std::string& name : result.scenesReached) scenes += (scenes.empty() ? "" : " ") + name;
    std::fprintf(stderr, "hospital: monkey, seed %u: %llu events, %llu frames, %.1f s of game time; scenes: %s\n",
                 options.seed, static_cast<unsigned long long>(result.events),
                 static_cast<unsigned long long>(harness.frames()), harness.now(), scenes.c_str());
    if (result.passed) {
        std::fprintf(stderr, "hospital: monkey passed: back in the lobby, one round trip played\n");
        return 0;
    }
    std::fprintf(stderr, "hospital: monkey failed: %s\n", result.message.c_str());
    reportFailure(harness, "monkey-failure.png");
    return 1;
}

}  // namespace

int runHeadless(const ShellOptions& options, const std::string& defaultAssetRoot) {
    // An event count wins over a script: when both are given, the script is not even opened.
    if (options.monkeyEvents > 0) return runMonkey(options, defaultAssetRoot);
    // A bad line stops the run before anything ran.
    const ParsedScript parsed = parseScriptFile(options.script);
    if (parsed.error && parsed.error->line == 0) {
        std::fprintf(stderr, "hospital: cannot read the script %s\n", options.script.c_str());
        return 2;
    }
    if (parsed.error) {
        // The error can lie in a file other than the one on the command line; an empty name means
        // the main script.
        const std::string& file = parsed.error->file.empty() ? options.script : parsed.error->file;
        std::fprintf(stderr, "%s:%d: bad line: %s\n", file.c_str(), parsed.error->line, parsed.error->message.c_str());
        return 2;
    }

    Harness harness(harnessOptions(options, defaultAssetRoot));
    if (!harness.boot(options.demo ? createDemoApplication() : nullptr)) {
        std::fprintf(stderr, "hospital: %s\n", harness.error().c_str());
        return harness.bootError() == Harness::BootError::Setup ? 2 : 3;
    }
    const ScriptResult result = ScriptRunner(harness, options.script).run(parsed.commands);
    if (result.exitCode != 0) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        // Named after the script without folder or extension: scripts/lobby.txt leaves
        // lobby-failure.png in the working folder.
        reportFailure(harness, std::filesystem::path(options.script).stem().string() + "-failure.png");
        // The runner's own status passes through, which keeps a failed expectation distinct from a
        // command that could not run.
        return result.exitCode;
    }
    std::fprintf(stderr, "hospital: %s passed (%d commands, %llu frames, %.2f s)\n", options.script.c_str(),
                 result.commandsRun, static_cast<unsigned long long>(harness.frames()), harness.now());
    return 0;
}

}  // namespace hospital
