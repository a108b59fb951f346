#pragma once
// `hospital --record FILE` on the desktop: what the player did, written as a script the headless
// runner replays frame for frame. Each input report becomes a "next" line, delivered in the input step
// of the frame that follows, and the frames between them "wait N frames":
//   # hospital --headless --script FILE --seed 1 --size 1024x768
//   wait 57 frames
//   next down 0 412.5 300
//   wait 6 frames
//   next move 0 420 310 1 604 458        (two fingers in one report)
//   next key back
//   next background
//   next foreground 31.25s
//   wait 120 frames
//   quit
// Points are design points. The desktop runs its game clock one frame interval a frame while it
// records (as the headless runner does), so the replay sees the same times; the absence of a
// background is the wall clock's, written on the foreground line. Every line is flushed as it is
// written, so a crash keeps what led to it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"

namespace hospital {

class ScriptRecorder {
public:
    ScriptRecorder() = default;
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // Truncates path and writes the header (how to replay it). False with a reason.
    bool open(const std::string& path, uint32_t seed, int width, int height, std::string* error = nullptr);
    bool isOpen() const { return m_file != nullptr; }

    // Everything below is what arrives in the input step of frame `frame` (the first frame is 1).
    // phase: "down", "move" or "up"; touches: (id, design point) in one report.
    void touches(uint64_t frame, const char* phase, const std::vector<std::pair<int, eng::Point>>& touches);
    void key(uint64_t frame, const char* name);  // "back" or "menu"
    void background(uint64_t frame);
    // The absence is written in whole milliseconds; the value written is returned, and that is what
    // the recording's own clock must add, or the replay's times drift from the recorded ones.
    double foreground(uint64_t frame, double absenceSeconds);
    // The last frame run: the replay runs as many, then quits. Closes the file.
    void finish(uint64_t lastFrame);

private:
    void at(uint64_t frame);
    void line(const std::string& text);

    std::FILE* m_file = nullptr;
    // The replay has run this many frames when it reaches the next line (the harness boots with one).
    uint64_t m_framesRun = 1;
};

}  // namespace hospital
