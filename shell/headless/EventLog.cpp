/*
 * Collects a run's events in memory and, while a file is open, also writes each as one line of
 * JSON. The typed calls fill an Entry and hand it to add(), which stamps frame and time and stores
 * it. m_mutex guards the entries and the file, and a global mutex guards the pointer through which
 * bridgeAction() finds the current log. Where both are held, the global one is taken first.
 */
#include "shell/headless/EventLog.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/base/Clock.h"

namespace hospital {

namespace {
std::mutex g_currentMutex;
EventLog* g_current = nullptr;
}  // namespace

EventLog::~EventLog() {
    {
        std::lock_guard<std::mutex> lock(g_currentMutex);
        // Another log may have become current since, and that one must stay registered.
        if (g_current == this) g_current = nullptr;
    }
    closeFile();
}

bool EventLog::openFile(const std::string& path, std::string* error) {
    // Opened before the old file is closed, so a failure leaves the earlier one in use.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) std::fclose(m_file);
    m_file = file;
    return true;
}

void EventLog::closeFile() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void EventLog::scene(const std::string& name, const std::string& transition) {
    // The zeros in front are frame and time, which add() overwrites; text, extra and code follow
    // the type, and toJson() names them by that type.
    add(Entry{0, 0, "scene", name, transition, 0});
}

void EventLog::sound(const std::string& call) { add(Entry{0, 0, "sound", call, {}, 0}); }

void EventLog::logLine(const std::string& tag, const std::string& text) { add(Entry{0, 0, "log", text, tag, 0}); }

void EventLog::input(const std::string& text) { add(Entry{0, 0, "input", text, {}, 0}); }

void EventLog::lifecycle(const std::string& text) { add(Entry{0, 0, "lifecycle", text, {}, 0}); }

void EventLog::command(int line, const std::string& text) { add(Entry{0, 0, "command", text, {}, line}); }

void EventLog::bridge(int code, const std::string& text) { add(Entry{0, 0, "bridge", text, {}, code}); }

void EventLog::bridgeAction(int code, const std::string& text) {
    // Held through the call, so the log cannot finish its destructor in the middle of it. Without
    // a current log the action is dropped.
    std::lock_guard<std::mutex> lock(g_currentMutex);
    if (g_current) g_current->bridge(code, text);
}

void EventLog::setCurrent(EventLog* log) {
    std::lock_guard<std::mutex> lock(g_currentMutex);
    g_current = log;
}

void EventLog::add(Entry entry) {
    entry.frame = m_frame.load(std::memory_order_relaxed);
    // Stamped before the lock is taken, so entries from two threads may be stored slightly out of
    // time order.
    entry.time = eng::Clock::current().now();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) {
        const std::string line = toJson(entry);
        std::fprintf(m_file, "%s\n", line.c_str());
        // Flushed line by line, so what was logged is out of the process's buffer even if it then
        // crashes.
        std::fflush(m_file);
    }
    m_entries.push_back(std::move(entry));
}

std::vector<EventLog::Entry> EventLog::entries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy, which the caller can walk without the lock.
    return m_entries;
}

std::vector<std::string> EventLog::texts(const std::string& type) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const Entry& e : m_entries)
        if (e.type == type) out.push_back(e.text);
    return out;
}

bool EventLog::contains(const std::string& type, const std::string& part, size_t from) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Passing an earlier size() as from searches only what was added since; a value past the end
    // finds nothing.
    for (size_t i = from; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.type == type && e.text.find(part) != std::string::npos) return true;
    }
    return false;
}

size_t EventLog::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

void EventLog::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the memory is emptied; lines already in the file stay.
    m_entries.clear();
}

std::string EventLog::toJson(const Entry& entry) {
    // The ordered variant keeps insertion order, so each line starts with frame, time and type.
    nlohmann::ordered_json j;
    j["frame"] = entry.frame;
    j["time"] = entry.time;
    j["type"] = entry.type;
    if (entry.type == "scene") {
        j["name"] = entry.text;
        if (!entry.extra.empty()) j["transition"] = entry.extra;
    } else if (entry.type == "sound") {
        j["call"] = entry.text;
    } else if (entry.type == "bridge") {
        j["code"] = entry.code;
        j["text"] = entry.text;
    } else if (entry.type == "command") {
        j["line"] = entry.code;
        j["text"] = entry.text;
    } else if (entry.type == "log") {
        j["tag"] = entry.extra;
        j["text"] = entry.text;
    } else {
        j["text"] = entry.text;
    }
    // Log text may carry bytes that are not UTF-8 (file names); they become U+FFFD, not an exception.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace hospital
