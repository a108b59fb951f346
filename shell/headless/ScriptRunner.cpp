/*
 * Carries out parsed script commands in order on the harness and turns the first failure into an
 * exit code and a one-line message. run hands a command to runOne, which switches on its kind and
 * answers with an empty string for a pass or a text saying what went wrong. Taps, presses, drags
 * and finger moves get their point from target, while checks on nodes and log entries go through
 * expectNode and expectEntries. What one command leaves for the next lives in the harness: the
 * finger, the mark, the log and the background state. So move, aim and up need an earlier down.
 */
#include "shell/headless/ScriptRunner.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "shell/headless/Application.h"
#include "shell/headless/Harness.h"
#include "shell/headless/NodeFinder.h"
#include "src/game/treatment/Heal.h"

namespace hospital {

namespace {

using Kind = ScriptCommand::Kind;

// One decimal is kept, so 12.34 and 7 read "(12.3, 7.0)". snprintf cuts the text at the buffer's
// end, so huge coordinates shorten the message rather than overrun it.
std::string pointText(eng::Point p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buffer;
}

// The index is not checked: the caller must have numbers at both i and i + 1.
eng::Point pointAt(const std::vector<float>& n, size_t i) { return eng::Point(n[i], n[i + 1]); }

std::string rectText(const eng::Rect& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f x %.1f)", static_cast<double>(r.getMinX()),
                  static_cast<double>(r.getMinY()), static_cast<double>(r.size.width),
                  static_cast<double>(r.size.height));
    return buffer;
}

// %g drops trailing zeros: 2.0 reads "2s" and 0.25 reads "0.25s".
std::string secondsText(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%gs", seconds);
    return buffer;
}

}  // namespace

ScriptResult ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
    ScriptResult result;
    for (const ScriptCommand& command : commands) {
        bool stop = false, runError = false;
        // Logged before the command runs, so that the entries it causes come after it in the log.
        m_harness.log().command(command.line, command.source);
        const std::string failure = runOne(command, &stop, &runError);
        // Counts the command that failed and the quit as well, but none after them.
        ++result.commandsRun;
        if (!failure.empty()) {
            result.exitCode = runError ? 2 : 1;
            // A command that names its own file is reported under that file, others under the
            // runner's script name. The line number is the command's own in both cases.
            result.message = (command.file.empty() ? m_name : command.file) + ":" + std::to_string(command.line) +
                             ": " + command.source + ": " + failure;
            return result;
        }
        // Tested after the failure, so a quit ends the run with the exit code still 0.
        if (stop) break;
    }
    return result;
}

// stop and runError are set to true here but never to false, so the caller must clear both before
// each call, as run does.
std::string ScriptRunner::runOne(const ScriptCommand& command, bool* stop, bool* runError) {
    Harness& h = m_harness;
    const std::vector<float>& n = command.numbers;
    switch (command.kind) {
        case Kind::Wait:
            // A frame count of 0 or more wins over the seconds; a negative one marks a wait given
            // in seconds.
            if (command.frames >= 0) h.step(command.frames);
            else h.wait(command.seconds);
            return {};
        case Kind::WaitUntilScene: {
            if (h.waitUntil([&] { return h.sceneName() == command.text; }, command.seconds)) return {};
            // Asked again after the wait ran out, so the message names the scene that is there at
            // the end, not the one at the start.
            const std::string name = h.sceneName();
            return "waited " + secondsText(command.seconds) + ": found scene " + (name.empty() ? "(none)" : name);
        }
        case Kind::WaitUntilNode: {
            // Lives outside the lambda because the test runs repeatedly: after a timeout it holds
            // the reason left by the latest tries, which becomes the failure text.
            std::string why;
            auto shown = [&] {
                eng::Node* node = h.findNode(command.text, &why);
                const eng::Node* hidden = nullptr;
                if (node && !NodeFinder::isShown(node, &hidden))
                    why = hidden == node ? "found it hidden" : "found it under a hidden " + className(hidden);
                // hidden starts as null on each try and is filled by isShown when the node or
                // something above it is hidden, so one pointer decides both the result and the
                // wording.
                return node && !hidden;
            };
            if (h.waitUntil(shown, command.seconds)) return {};
            return "waited " + secondsText(command.seconds) + ": " + why;
        }
        case Kind::Tap: {
            eng::Point p;
            if (std::string why = target(command.node, n, 0, &p); !why.empty()) return why;
            h.tap(p, command.node);
            return {};
        }
        case Kind::Press: {
            eng::Point p;
            if (std::string why = target(command.node, n, 0, &p); !why.empty()) return why;
            h.press(p, command.seconds, command.node);
            return {};
        }
        case Kind::Down: {
            eng::Point p;
            if (std::string why = target(command.node, n, 0, &p); !why.empty()) return why;
            // With a node and two numbers, the numbers are fractions of the node's content size,
            // measured from its local origin. For a 200 x 100 node, 0.25 and 0.5 give the local
            // point (50, 50), which is then taken to world space. target still runs first, so a
            // node without a touch point fails before the fractions are used, and the new point
            // needs its own window check.
            if (!command.node.empty() && n.size() == 2) {
                eng::Node* node = h.findNode(command.node);
                const eng::Size size = node->getContentSize();
                p = node->convertToWorldSpace(eng::Point(n[0] * size.width, n[1] * size.height));
                if (!h.isInWindow(p)) return command.node + ": that point " + pointText(p) + " is off the window";
            }
            if (!h.fingerDown(p, command.node)) return "the finger is already down (up first)";
            return {};
        }
        case Kind::Move: {
            // Comes before the target lookup, so a script that forgot its down is told so even
            // when the node is missing too.
            if (!h.isFingerDown()) return "no finger is down (down first)";
            eng::Point p;
            if (std::string why = target(command.node, n, 0, &p); !why.empty()) return why;
            h.fingerMove(p, command.seconds, command.node);
            return {};
        }
        case Kind::Aim: {
            if (!h.isFingerDown()) return "no finger is down (down first)";
            eng::Point onto, working;
            // onto is where the tool's working point should end up, not where the finger goes.
            if (std::string why = target(command.node, n, 0, &onto); !why.empty()) return why;
            Application* app = h.application();
            if (!app || !app->toolWorkingPoint(h.runningScene(), &working)) return "no mini-game tool is held";
            // Moves the finger by the gap between the working point and the goal, which keeps the
            // finger's offset from the tool. With the finger at (100, 100), the working point at
            // (130, 80) and the goal at (200, 200), the gap is (70, 120) and the finger goes to
            // (170, 220).
            const eng::Point p = h.fingerPosition() + (onto - working);
            // The goal can be inside the window while the shifted finger is not, so the finger's
            // own end point is tested as well.
            if (!h.isInWindow(p)) return "the finger would leave the window at " + pointText(p);
            h.fingerMove(p, command.seconds, command.node);
            return {};
        }
        case Kind::Up:
            if (!h.fingerUp()) return "no finger is down (down first)";
            return {};
        case Kind::Drag: {
            eng::Point from, to;
            if (std::string why = target(command.node, n, 0, &from); !why.empty()) return "from: " + why;
            // The end reads its numbers at 2 and 3 even when the start is a node, so the places of
            // the first pair must be kept in the list.
            if (std::string why = target(command.toNode, n, 2, &to); !why.empty()) return "to: " + why;
            // Stays empty when both ends are plain points; with at least one node, the other end
            // is written as coordinates.
            std::string what;
            if (!command.node.empty() || !command.toNode.empty())
                what = (command.node.empty() ? pointText(from) : command.node) + " to " +
                       (command.toNode.empty() ? pointText(to) : command.toNode);
            h.drag(from, to, command.seconds, what);
            return {};
        }
        case Kind::Open:
            // What opens and what is unknown is the game's to log.
            if (Application* app = h.application()) app->open(command.text);
            return {};
        case Kind::Mark:
            h.mark();
            return {};
        case Kind::Turn:
            return turn(command);
        case Kind::Pinch:
            h.pinch(pointAt(n, 0), n[2], n[3], command.seconds);
            return {};
        case Kind::KeyBack:
            h.keyBack();
            return {};
        case Kind::KeyMenu:
            h.keyMenu();
            return {};
        case Kind::Treat:
            Heal::startDirectly(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]));
            return {};
        case Kind::Background:
            // Repeating the state the game is already in is a script failure. The queued forms
            // below make the same test when they are queued.
            if (h.isInBackground()) return "already in the background";
            h.background();
            return {};
        case Kind::Foreground:
            if (!h.isInBackground()) return "not in the background";
            h.foreground(command.seconds);
            return {};
        case Kind::NextTouches: {
            std::vector<std::pair<int, eng::Point>> touches;
            // Numbers come in threes: a whole number for the touch, then x and y. An incomplete
            // group at the end is ignored, so seven numbers give two touches. Writing i + 2 < size
            // instead of subtracting from the unsigned size keeps an empty list from wrapping
            // round.
            for (size_t i = 0; i + 2 < n.size(); i += 3) touches.emplace_back(static_cast<int>(n[i]), pointAt(n, i + 1));
            h.touches(command.text, touches);
            return {};
        }
        case Kind::NextKey:
            // Text other than "back" queues the other key; it is not reported as unknown.
            h.queueKey(command.text == "back");
            return {};
        case Kind::NextBackground:
            if (h.isInBackground()) return "already in the background";
            h.queueBackground();
            return {};
        case Kind::NextForeground:
            if (!h.isInBackground()) return "not in the background";
            h.queueForeground(command.seconds);
            return {};
        case Kind::ExpectScene: {
            const std::string name = h.sceneName();
            if (name == command.text) return {};
            return "found scene " + (name.empty() ? std::string("(none)") : name);
        }
        case Kind::ExpectNode:
            return expectNode(command);
        case Kind::ExpectLog:
        case Kind::ExpectSound:
        case Kind::ExpectBridge:
            return expectEntries(command);
        case Kind::Screenshot: {
            std::string error;
            // A failed screenshot raises runError, which run turns into exit code 2 instead of 1.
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

// The finger starts at a fraction of the content size and the harness turns it round the node's
// world position. For a 200 x 100 node, FX 1 and FY 0.5 start at the local point (200, 50). Only
// this start is tested against the window here, not the path that follows.
std::string ScriptRunner::turn(const ScriptCommand& command) {
    Harness& h = m_harness;
    std::string why;
    eng::Node* node = h.findNode(command.node, &why);
    if (!node) return command.node + ": " + why;
    const eng::Node* hidden = nullptr;
    if (!NodeFinder::isShown(node, &hidden))
        return command.node + ": " + (hidden == node ? "found it hidden" : "found it under a hidden " + className(hidden));
    const std::vector<float>& n = command.numbers;
    const eng::Size size = node->getContentSize();
    const eng::Point from = node->convertToWorldSpace(eng::Point(size.width * n[0], size.height * n[1]));
    if (!h.isInWindow(from)) return command.node + ": its point " + pointText(from) + " is off the window";
    h.turn(NodeFinder::worldPosition(node), from, n[2], command.seconds, command.node);
    return {};
}

// A node name takes precedence and the numbers are then not read, so i matters only for a command
// given as coordinates. Failures from the node form begin with its name, which lets drag put
// "from: " or "to: " in front.
std::string ScriptRunner::target(const std::string& node, const std::vector<float>& numbers, size_t i,
                                 eng::Point* point) {
    if (!node.empty()) {
        std::string why;
        return m_harness.touchPointOf(node, point, &why) ? std::string() : node + ": " + why;
    }
    *point = pointAt(numbers, i);
    // A finger only touches the screen.
    if (!m_harness.isInWindow(*point)) return pointText(*point) + " is off the window";
    return {};
}

// Looks for the first entry of the wanted type that contains the text, from the mark or from the
// start of the log. seen counts entries of that type and is complete only when nothing matched,
// which is the case where the messages use it.
std::string ScriptRunner::expectEntries(const ScriptCommand& command) {
    const char* type = command.kind == Kind::ExpectLog ? "log" : command.kind == Kind::ExpectSound ? "sound" : "bridge";
    const size_t from = command.sinceMark ? m_harness.markIndex() : 0;
    // match points into this local list, so the list must stay alive and unchanged until the
    // message is built.
    const std::vector<EventLog::Entry> entries = m_harness.log().entries();
    int seen = 0;
    const EventLog::Entry* match = nullptr;
    for (size_t i = from; i < entries.size() && !match; ++i) {
        const EventLog::Entry& e = entries[i];
        if (e.type != type) continue;
        ++seen;
        // The code is compared for bridge entries only; for logs and sounds the text alone
        // decides.
        const bool codeMatches = command.kind != Kind::ExpectBridge || e.code == command.code;
        if (codeMatches && e.text.find(command.text) != std::string::npos) match = &e;
    }
    const std::string when = command.sinceMark ? " since the mark" : " so far";
    if (command.negated) {
        // For a negated check the absence of a match is the pass, and a match is quoted with its
        // time.
        if (!match) return {};
        std::string found = "found " + std::string(type) + " ";
        if (command.kind == Kind::ExpectBridge) found += std::to_string(match->code) + " ";
        return found + "'" + match->text + "' at " + secondsText(match->time);
    }
    if (match) return {};
    switch (command.kind) {
        case Kind::ExpectLog:
            return "no log line contains it (" + std::to_string(seen) + " lines" + when + ")";
        case Kind::ExpectSound: {
            // Tells silence apart from the wrong sound. The backward loop tests i before lowering
            // it, so it covers the last entry down to from without wrapping below zero.
            if (seen == 0) return "no sound" + when;
            for (size_t i = entries.size(); i-- > from;)
                if (entries[i].type == "sound") return "not among the sounds (last: " + entries[i].text + ")";
            return {};
        }
        default:
            return "no such bridge action (" + std::to_string(seen) + when + ")";
    }
}

// The node must exist for each kind of check, so Hidden and OffScreen fail for a missing node
// rather than pass.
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
        case ScriptCommand::NodeCheck::Hidden: {
            // A node under a hidden parent counts as hidden, even if its own flag says visible.
            if (!NodeFinder::isShown(node)) return {};
            return "found it shown";
        }
        case ScriptCommand::NodeCheck::OnScreen:
        case ScriptCommand::NodeCheck::OffScreen: {
            const eng::Rect box = worldBox(node);
            const eng::Rect window = m_harness.windowRect();
            // Touching the window's edge is not on screen: some of the box must be inside.
            const bool meets = box.getMinX() < window.getMaxX() && window.getMinX() < box.getMaxX() &&
                               box.getMinY() < window.getMaxY() && window.getMinY() < box.getMaxY();
            // One comparison serves both checks: OnScreen wants meets to be true, OffScreen wants
            // it false. In a window from 0 to 1024, a box starting at x = 1024 does not meet it,
            // so OffScreen passes.
            if (meets == (command.check == ScriptCommand::NodeCheck::OnScreen)) return {};
            return "its box " + rectText(box) + (meets ? " meets" : " is outside") + " the window " + rectText(window);
        }
        case ScriptCommand::NodeCheck::At: {
            const eng::Point at = NodeFinder::worldPosition(node);
            const eng::Point want(command.numbers[0], command.numbers[1]);
            const float distance = std::hypot(at.x - want.x, at.y - want.y);
            // The straight-line distance counts and the limit is included: a node at (103, 104),
            // wanted at (100, 100), is 5 away and passes with a tolerance of 5.
            if (distance <= command.tolerance) return {};
            return "found it at " + pointText(at);
        }
    }
    return {};
}

}  // namespace hospital
