/*
 * Formats each message before taking the lock, then hands it to the installed sink or to stderr
 * while holding it. A per-thread flag is set while a sink runs and sends nested calls straight to
 * stderr, past the lock.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace eng {
namespace {

std::mutex& logMutex() {
    // Built on first use, so logging also works during static initialisation.
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

thread_local bool t_insideSink = false;

void writeStderr(const std::string& tag, const std::string& line) {
    std::fprintf(stderr, "D/%s: %s\n", tag.c_str(), line.c_str());
    std::fflush(stderr);
}

__attribute__((format(printf, 1, 0))) std::string formatMessage(const char* fmt, va_list args) {
    char small[512];
    va_list copy;
    // vsnprintf() uses up the list it is given, and a long message needs a second pass over the
    // arguments.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (needed < 0) return fmt;  // A broken format still leaves a trace.
    // needed leaves out the terminator: 511 characters fit in small, 512 go to big.
    if (static_cast<size_t>(needed) < sizeof small) return std::string(small, static_cast<size_t>(needed));
    std::vector<char> big(static_cast<size_t>(needed) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), static_cast<size_t>(needed));
}

}  // namespace

void log(const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string line = fmt ? formatMessage(fmt, args) : std::string();
    va_end(args);
    const std::string tagText = tag ? tag : "";

    if (t_insideSink) {
        writeStderr(tagText, line);
        return;
    }
    std::lock_guard<std::mutex> lock(logMutex());
    LogSink& sink = currentSink();
    if (sink) {
        t_insideSink = true;
        sink(tagText, line);
        t_insideSink = false;
    } else {
        writeStderr(tagText, line);
    }
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    currentSink() = std::move(sink);
}

}  // namespace eng
