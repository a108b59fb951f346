#pragma once
// The run's JSON-lines log: what a test, or a person reproducing a bug, needs to see.
//
// Kinds of entry, one JSON object a line, each with the frame number and the clock's time:
//   {"frame":3,"time":0.05,"type":"scene","name":"Welcome","transition":"TransitionFade"}
//   {"frame":9,"time":0.15,"type":"sound","call":"playEffect sound/button.mp3 loop=0 -> 1"}
//   {"frame":9,"time":0.15,"type":"bridge","code":14,"text":""}
//   {"frame":9,"time":0.15,"type":"log","tag":"demo","text":"demo: tapped"}
//   {"frame":9,"time":0.15,"type":"input","text":"tap 512 384"}      (and "lifecycle")
//   {"frame":9,"time":0.15,"type":"command","line":7,"text":"tap 512 384"}   (the script's lines)
// Entries are kept in memory and, when a file is given, written and flushed one by one, so a crash
// loses nothing already logged.
//
// Any thread may add entries (sounds arrive under the audio engine's lock, bridge actions on the
// shell's thread), so the entries are guarded by one mutex. The frame counter is atomic.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace hospital {

class EventLog {
public:
    struct Entry {
        uint64_t frame = 0;
        double time = 0;
        std::string type;   // scene, sound, bridge, log, input, lifecycle, command
        std::string text;   // scene name, sound call, bridge text, log line, command
        std::string extra;  // scene: the transition's class ("" without); log: the tag
        int code = 0;       // bridge: the action code; command: the script line
    };

    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Writes every later entry to path as well (the file is truncated). False with a reason.
    bool openFile(const std::string& path, std::string* error = nullptr);
    void closeFile();

    void setFrame(uint64_t frame) { m_frame.store(frame, std::memory_order_relaxed); }

    void scene(const std::string& name, const std::string& transition = std::string());
    void sound(const std::string& call);
    void logLine(const std::string& tag, const std::string& text);
    void input(const std::string& text);
    void lifecycle(const std::string& text);
    void command(int line, const std::string& text);
    void bridge(int code, const std::string& text);

    // The bridge's recording stand-in reports each action here; it goes to the log that is current
    // (the running harness's), or nowhere when there is none.
    static void bridgeAction(int code, const std::string& text);
    // The log bridgeAction writes to; null detaches. The caller keeps ownership.
    static void setCurrent(EventLog* log);

    // A copy (other threads may be adding).
    std::vector<Entry> entries() const;
    // Entries of one type, their text only.
    std::vector<std::string> texts(const std::string& type) const;
    // True when an entry of the type has text containing part; from skips the entries before that index.
    bool contains(const std::string& type, const std::string& part, size_t from = 0) const;
    // The number of entries so far (a mark: later look-ups start there).
    size_t size() const;
    void clear();

    // One entry as its JSON line (without the newline).
    static std::string toJson(const Entry& entry);

private:
    void add(Entry entry);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::FILE* m_file = nullptr;
    std::atomic<uint64_t> m_frame{0};
};

}  // namespace hospital
