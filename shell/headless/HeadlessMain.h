#pragma once
// `hospital --headless --script FILE …`: reads and checks the whole script, boots the harness, runs the
// script and says how it went. Exit status: 0 passed, 1 an expectation failed, 2 a bad command line,
// an unreadable or bad script, or a command that could not be carried out; 3 no headless GL or the
// application did not launch. Messages go to stderr.
#include <string>

#include "shell/headless/ShellOptions.h"

namespace hospital {

// defaultAssetRoot is used when the options name none.
int runHeadless(const ShellOptions& options, const std::string& defaultAssetRoot);

}  // namespace hospital
