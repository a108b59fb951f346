#pragma once
// The headless runner's script language, one command a line:
//   wait 2s | wait 1.5 | wait 500ms | wait 30 frames   time passes (the scene runs); a bare number is seconds
//   wait until scene NAME [within S]                   frames run until the scene shows (default 10 s)
//   wait until node NAME visible [within S]            … until the node is found and shown
//   tap X Y | tap NODE                                 design points, y up; a node is tapped at its centre
//   drag A to B SECONDS                                A and B each a NODE or X Y; e.g. 0.5 or 0.5s
//   drag X1 Y1 X2 Y2 SECONDS                           the same with four numbers
//   press X Y SECONDS | press NODE SECONDS             down, held still, up
//   down X Y | down NODE [FX FY]                       a finger that stays down across commands; FX FY
//                                                      a point of the node's picture in fractions of its size
//   move X Y SECONDS | move NODE SECONDS               that finger, one step a frame, to the point
//   aim NODE SECONDS | aim X Y SECONDS                 that finger, holding a mini-game's tool, moves so
//                                                      the tool's working point lands on the node (point)
//   up                                                 that finger lifts where it is
//   turn NODE FX FY DEGREES SECONDS                    down at the node's content point (FX, FY), in
//                                                      fractions of its size, one step a frame round the
//                                                      node's position (positive: clockwise), up
//   pinch CX CY FROM TO SECONDS                        centre, start and end finger distance
//   key back | key menu
//   treat ROOM DISEASE MODEL                           a fresh patient record (as a lobby tap fills it)
//                                                      goes straight to the treatment room
//   background
//   foreground [ABSENCE]                               e.g. 31s (default 0s)
//   next down|move|up ID X Y [ID X Y …]                a recorded touch report (ScriptRecorder.h), queued
//   next key back|menu | next background               for the next frame's input step; no frame runs
//   next foreground [ABSENCE]
//   expect scene NAME
//   expect node NAME exists | visible | hidden | on screen | off screen | at X Y [within D]
//   expect log TEXT | expect sound TEXT                an entry so far contains TEXT
//   expect bridge CODE [TEXT]                          an action with that code (and text) so far
//   expect no log TEXT | no sound TEXT | no bridge CODE [TEXT]   none so far
//   mark                                               "since mark" after a log, sound or bridge
//                                                      expectation looks only at entries after it
//   screenshot FILE
//   include FILE                                       the commands of FILE (relative to this file's
//                                                      folder) in place: one game's moves, shared by its
//                                                      own play and the whole-game walk
//   quit
// NODE is a name as "expect node" takes it (a path, a layout key or #tag); a word that is not a number.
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
        WaitUntilScene,
        WaitUntilNode,
        Tap,
        Drag,
        Press,
        Down,
        Move,
        Aim,
        Up,
        Turn,
        Pinch,
        KeyBack,
        KeyMenu,
        Treat,
        Background,
        Foreground,
        NextTouches,
        NextKey,
        NextBackground,
        NextForeground,
        ExpectScene,
        ExpectNode,
        ExpectLog,
        ExpectSound,
        ExpectBridge,
        Mark,
        Screenshot,
        Open,
        Quit
    };
    enum class NodeCheck { Exists, Visible, Hidden, OnScreen, OffScreen, At };

    Kind kind = Kind::Quit;
    int line = 0;
    std::string file;          // the included file it was written in; "" for the script itself
    std::string source;        // the command as written, without comment and outer blanks
    double seconds = 0;        // wait, wait until (the limit), drag, press, move, pinch, foreground
    int frames = -1;           // wait counted in frames (seconds unused then)
    std::vector<float> numbers;  // tap, press, down, move: x y; drag: x1 y1 x2 y2; pinch: cx cy from to; at: x y
                                 // turn: fx fy degrees
                                 // treat: room disease model; next down|move|up: id x y triples
    float tolerance = 0.5f;    // expect node … at
    std::string text;          // scene or node name, log/sound text, bridge text, file, open name
    NodeCheck check = NodeCheck::Exists;
    int code = 0;              // expect bridge
    // tap, press, down, move, aim, turn: the node touched; drag: the node it starts on ("" when given as numbers).
    std::string node;
    // drag: the node it ends on ("" when given as numbers).
    std::string toNode;
    bool negated = false;      // expect no log|sound|bridge
    bool sinceMark = false;    // expect … since mark
};

// How long "wait until" waits without "within".
inline constexpr double kDefaultWaitUntilSeconds = 10.0;

struct ScriptError {
    int line = 0;
    std::string file;  // "" for the script itself
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};

// `include` lines name files relative to `folder` (the current folder when empty).
ParsedScript parseScript(const std::string& text, const std::string& folder = {});
// Reads and parses the script at `path`; a file that cannot be read is an error at line 0.
ParsedScript parseScriptFile(const std::string& path);

}  // namespace hospital
