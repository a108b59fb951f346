#include "shell/headless/HeadlessMain.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "shell/headless/Harness.h"
#include "shell/headless/Script.h"
#include "shell/headless/ScriptRunner.h"

namespace hospital {

int runHeadless(const ShellOptions& options, const std::string& defaultAssetRoot) {
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hospital: cannot read the script %s\n", options.script.c_str());
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // A bad line stops the run before anything ran.
    const ParsedScript parsed = parseScript(text.str());
    if (parsed.error) {
        std::fprintf(stderr, "%s:%d: bad line: %s\n", options.script.c_str(), parsed.error->line,
                     parsed.error->message.c_str());
        return 2;
    }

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
    Harness harness(h);
    if (!harness.boot(options.demo ? createDemoApplication() : nullptr)) {
        std::fprintf(stderr, "hospital: %s\n", harness.error().c_str());
        return harness.bootError() == Harness::BootError::Setup ? 2 : 3;
    }
    const ScriptResult result = ScriptRunner(harness, options.script).run(parsed.commands);
    if (result.exitCode != 0) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        return result.exitCode;
    }
    std::fprintf(stderr, "hospital: %s passed (%d commands, %llu frames, %.2f s)\n", options.script.c_str(),
                 result.commandsRun, static_cast<unsigned long long>(harness.frames()), harness.now());
    return 0;
}

}  // namespace hospital
