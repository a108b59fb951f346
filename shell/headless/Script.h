#pragma once
// The headless runner's script language, one command a line:
//   wait 2s | wait 500ms | wait 30 frames          time passes (the scene runs)
//   tap X Y                                         design points, y up
//   drag X1 Y1 X2 Y2 SECONDS                        e.g. 0.5 or 0.5s
//   pinch CX CY FROM TO SECONDS                     centre, start and end finger distance
//   key back | key menu
//   background
//   foreground [ABSENCE]                            e.g. 31s (default 0s)
//   expect scene NAME
//   expect node NAME exists | visible | at X Y [within D]
//   expect log TEXT | expect sound TEXT             an entry so far contains TEXT
//   expect bridge CODE [TEXT]                       an action with that code (and text) so far
//   screenshot FILE
//   quit
// A line whose first non-blank character is '#' is a comment, and so is the rest of a line from a
// " # " (a '#' after a blank and before a blank or the end); "#12" is a tag, not a comment.
// Blank lines are allowed. Parsing stops at the first bad line and says which line and why.
#include <optional>
#include <string>
#include <vector>

namespace hospital {

struct ScriptCommand {
    enum class Kind {
        Wait,
        Tap,
        Drag,
        Pinch,
        KeyBack,
        KeyMenu,
        Background,
        Foreground,
        ExpectScene,
        ExpectNode,
        ExpectLog,
        ExpectSound,
        ExpectBridge,
        Screenshot,
        Quit
    };
    enum class NodeCheck { Exists, Visible, At };

    Kind kind = Kind::Quit;
    int line = 0;
    std::string source;        // the command as written, without comment and outer blanks
    double seconds = 0;        // wait, drag, pinch, foreground
    int frames = -1;           // wait counted in frames (seconds unused then)
    std::vector<float> numbers;  // tap: x y; drag: x1 y1 x2 y2; pinch: cx cy from to; at: x y
    float tolerance = 0.5f;    // expect node … at
    std::string text;          // scene or node name, log/sound text, bridge text, file
    NodeCheck check = NodeCheck::Exists;
    int code = 0;              // expect bridge
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};

ParsedScript parseScript(const std::string& text);

}  // namespace hospital
