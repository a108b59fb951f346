// `hospital`: the desktop game, or with --headless the script runner.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/desktop/DesktopLoop.h"
#include "shell/headless/HeadlessMain.h"
#include "shell/headless/ShellOptions.h"

// Turns the command line into an exit code: 2 with the usage text on stderr for arguments that do
// not parse, 0 after printing help or the version, otherwise whatever the headless runner or the
// desktop loop returns.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    hospital::ShellOptions options;
    std::string error;
    if (!hospital::ShellOptions::parse(args, options, error)) {
        std::fprintf(stderr, "hospital: %s\n%s", error.c_str(), hospital::ShellOptions::usage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", hospital::ShellOptions::usage());
        return 0;
    }
    if (options.version) {
        std::printf("hospital 0.1.0\n");
        return 0;
    }
    // An asset root from the options wins over the path compiled in as HOSPITAL_ASSET_ROOT.
    const std::string assets = options.assetRoot.empty() ? std::string(HOSPITAL_ASSET_ROOT) : options.assetRoot;
    if (options.headless) return hospital::runHeadless(options, assets);
    return hospital::DesktopLoop(options, assets).run();
}
