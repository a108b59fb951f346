#include "shell/headless/ScriptRunner.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/Node.h"
#include "shell/headless/Application.h"
#include "shell/headless/Harness.h"
#include "shell/headless/NodeFinder.h"

namespace hospital {

namespace {

using Kind = ScriptCommand::Kind;

std::string pointText(eng::Point p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buffer;
}

eng::Point pointAt(const std::vector<float>& n, size_t i) { return eng::Point(n[i], n[i + 1]); }

}  // namespace

ScriptResult ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
    ScriptResult result;
    for (const ScriptCommand& command : commands) {
        bool stop = false, runError = false;
        m_harness.log().command(command.line, command.source);
        const std::string failure = runOne(command, &stop, &runError);
        ++result.commandsRun;
        if (!failure.empty()) {
            result.exitCode = runError ? 2 : 1;
            result.message = m_name + ":" + std::to_string(command.line) + ": " + command.source + ": " + failure;
            return result;
        }
        if (stop) break;
    }
    return result;
}

std::string ScriptRunner::runOne(const ScriptCommand& command, bool* stop, bool* runError) {
    Harness& h = m_harness;
    const std::vector<float>& n = command.numbers;
    switch (command.kind) {
        case Kind::Wait:
            if (command.frames >= 0) h.step(command.frames);
            else h.wait(command.seconds);
            return {};
        case Kind::Tap:
            h.tap(pointAt(n, 0));
            return {};
        case Kind::Drag:
            h.drag(pointAt(n, 0), pointAt(n, 2), command.seconds);
            return {};
        case Kind::Pinch:
            h.pinch(pointAt(n, 0), n[2], n[3], command.seconds);
            return {};
        case Kind::KeyBack:
            h.keyBack();
            return {};
        case Kind::KeyMenu:
            h.keyMenu();
            return {};
        case Kind::Background:
            if (h.isInBackground()) return "already in the background";
            h.background();
            return {};
        case Kind::Foreground:
            if (!h.isInBackground()) return "not in the background";
            h.foreground(command.seconds);
            return {};
        case Kind::ExpectScene: {
            const std::string name = h.sceneName();
            if (name == command.text) return {};
            return "found scene " + (name.empty() ? std::string("(none)") : name);
        }
        case Kind::ExpectNode:
            return expectNode(command);
        case Kind::ExpectLog:
            if (h.log().contains("log", command.text)) return {};
            return "no log line contains it (" + std::to_string(h.log().texts("log").size()) + " lines so far)";
        case Kind::ExpectSound: {
            if (h.log().contains("sound", command.text)) return {};
            const auto sounds = h.log().texts("sound");
            return sounds.empty() ? "no sound so far" : "not among the sounds (last: " + sounds.back() + ")";
        }
        case Kind::ExpectBridge: {
            int seen = 0;
            for (const EventLog::Entry& e : h.log().entries()) {
                if (e.type != "bridge") continue;
                ++seen;
                if (e.code == command.code && e.text.find(command.text) != std::string::npos) return {};
            }
            return "no such bridge action (" + std::to_string(seen) + " so far)";
        }
        case Kind::Screenshot: {
            std::string error;
            if (h.screenshot(command.text, &error)) return {};
            *runError = true;
            return error;
        }
        case Kind::Quit:
            *stop = true;
            return {};
    }
    return {};
}

std::string ScriptRunner::expectNode(const ScriptCommand& command) {
    std::string why;
    eng::Node* node = m_harness.findNode(command.text, &why);
    if (!node) return why;
    switch (command.check) {
        case ScriptCommand::NodeCheck::Exists:
            return {};
        case ScriptCommand::NodeCheck::Visible: {
            const eng::Node* hidden = nullptr;
            if (NodeFinder::isShown(node, &hidden)) return {};
            if (hidden == node) return "found it hidden";
            return "found it under a hidden " + className(hidden) +
                   (hidden->getTag() != eng::Node::kInvalidTag ? " #" + std::to_string(hidden->getTag()) : "");
        }
        case ScriptCommand::NodeCheck::At: {
            const eng::Point at = NodeFinder::worldPosition(node);
            const eng::Point want(command.numbers[0], command.numbers[1]);
            const float distance = std::hypot(at.x - want.x, at.y - want.y);
            if (distance <= command.tolerance) return {};
            return "found it at " + pointText(at);
        }
    }
    return {};
}

}  // namespace hospital
