#pragma once
// Runs a parsed script against a booted harness, command by command, and stops at the first failure.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "shell/headless/Script.h"

namespace hospital {

class Harness;

struct ScriptResult {
    // The process exit status: 0 all passed (or quit), 1 an expectation failed, 2 a command could not
    // be carried out (a screenshot that could not be written).
    int exitCode = 0;
    // "<script>:<line>: <command>: <what was found instead>" on failure, else "".
    std::string message;
    int commandsRun = 0;
};

class ScriptRunner {
public:
    ScriptRunner(Harness& harness, std::string scriptName) : m_harness(harness), m_name(std::move(scriptName)) {}

    ScriptResult run(const std::vector<ScriptCommand>& commands);
    // "" when the command passed, else what was found instead. Sets *stop for quit; *runError for a
    // failure that is not an expectation.
    std::string runOne(const ScriptCommand& command, bool* stop, bool* runError);

private:
    std::string expectNode(const ScriptCommand& command);
    std::string expectEntries(const ScriptCommand& command);
    // turn NODE FX FY DEGREES SECONDS, round the node's position.
    std::string turn(const ScriptCommand& command);
    // The point a command touches: the node's touch point, or the numbers at i; "" or why it cannot.
    std::string target(const std::string& node, const std::vector<float>& numbers, size_t i, eng::Point* point);

    Harness& m_harness;
    std::string m_name;
};

}  // namespace hospital
