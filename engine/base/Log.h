#pragma once
// Debug log for the whole game: one line per call, "D/<tag>: <message>" on stderr.
//
// Any thread may log (loaders and the shell's thread do), so the write happens under one mutex and a
// line is never interleaved with another. Tests and the headless runner install a sink to capture the
// lines instead of printing them; the sink is called under the same mutex, so it needs no lock of its
// own. A sink that logs again on its own thread writes that nested line to stderr instead of
// deadlocking.
#include <functional>
#include <string>

namespace eng {

// The tag and the formatted message (without the "D/<tag>: " prefix and without a newline).
using LogSink = std::function<void(const std::string& tag, const std::string& line)>;

void log(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// An empty function restores stderr.
void setLogSink(LogSink sink);

}  // namespace eng
