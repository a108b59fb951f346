/*
 * Writes input reports to a text file as script lines, with waits between them that put each
 * report back on its frame. open comes first, the input methods follow in frame order, and finish
 * closes the file. They share m_framesRun, the replay's position, which at moves forward before a
 * line is written. While no file is open the input methods write nothing.
 */
#include "shell/headless/ScriptRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace hospital {

ScriptRecorder::~ScriptRecorder() {
    if (m_file) std::fclose(m_file);
}

bool ScriptRecorder::open(const std::string& path, uint32_t seed, int width, int height, std::string* error) {
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Must match the one frame the replay has already run, or the first wait is off by one.
    m_framesRun = 1;
    line("# What a player did on the desktop, recorded by hospital --record. Replay it with");
    line("#   hospital --headless --script " + path + " --seed " + std::to_string(seed) + " --size " +
         std::to_string(width) + "x" + std::to_string(height));
    return true;
}

void ScriptRecorder::line(const std::string& text) {
    if (!m_file) return;
    std::fputs(text.c_str(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

void ScriptRecorder::at(uint64_t frame) {
    // Input of frame N is queued once N - 1 frames have run.
    if (frame > m_framesRun + 1) {
        // With m_framesRun at 1, input of frame 59 writes "wait 57 frames" and moves the count to
        // 58. A second report in frame 59 then adds no wait.
        line("wait " + std::to_string(frame - 1 - m_framesRun) + " frames");
        m_framesRun = frame - 1;
    }
}

namespace {
std::string number(double value) {
    char buffer[32];
    // Nine significant digits bring a 32-bit float back unchanged.
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}
}  // namespace

void ScriptRecorder::touches(uint64_t frame, const char* phase, const std::vector<std::pair<int, eng::Point>>& touches) {
    // An empty report is dropped because the parser refuses a "next down" without a touch.
    if (!m_file || touches.empty()) return;
    at(frame);
    std::string text = std::string("next ") + phase;
    for (const auto& [id, point] : touches)
        text += " " + std::to_string(id) + " " + number(point.x) + " " + number(point.y);
    line(text);
}

void ScriptRecorder::key(uint64_t frame, const char* name) {
    if (!m_file) return;
    at(frame);
    line(std::string("next key ") + name);
}

void ScriptRecorder::background(uint64_t frame) {
    if (!m_file) return;
    at(frame);
    line("next background");
}

double ScriptRecorder::foreground(uint64_t frame, double absenceSeconds) {
    // Milliseconds divided by 1000 is the double the replay's parser reads back from the text.
    const double written = std::round(std::max(absenceSeconds, 0.0) * 1000.0) / 1000.0;
    if (!m_file) return written;
    at(frame);
    line("next foreground " + number(written) + "s");
    return written;
}

void ScriptRecorder::finish(uint64_t lastFrame) {
    if (!m_file) return;
    // With 58 frames run and lastFrame 178 this writes "wait 120 frames".
    if (lastFrame > m_framesRun) line("wait " + std::to_string(lastFrame - m_framesRun) + " frames");
    line("quit");
    std::fclose(m_file);
    // Keeps the destructor from closing the file twice and turns later calls into no-ops.
    m_file = nullptr;
}

}  // namespace hospital
