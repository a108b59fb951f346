#pragma once
// The game's persisted settings (mute switches, first-run flags).
//
// One property-list dictionary file, "settings.plist" in the user data folder (see FileUtils), read
// lazily on first use and written whole by flush(). The write is atomic (temporary file in the same
// folder, fsync, rename), so a crash mid-write leaves the old settings, never a torn file. A missing or
// corrupt file reads as empty, with one log line, and the next flush replaces it. Game thread only.
#include <string>

#include "engine/base/Value.h"

namespace eng {

class UserDefaults {
public:
    static UserDefaults& instance();

    bool getBool(const std::string& key, bool defaultValue = false);
    int getInt(const std::string& key, int defaultValue = 0);
    float getFloat(const std::string& key, float defaultValue = 0.0f);
    double getDouble(const std::string& key, double defaultValue = 0.0);
    std::string getString(const std::string& key, const std::string& defaultValue = std::string());

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void removeKey(const std::string& key);

    // Writes the whole store now; false (with a log line) when the file could not be written.
    bool flush();
    // Drops unsaved changes and reads the file again.
    void reload();
    // Uses another file (tests); "" restores the default. The store is read from it on next use.
    void setFilePath(const std::string& path);
    std::string getFilePath() const;

private:
    UserDefaults() = default;
    void ensureLoaded();

    std::string m_path;  // "" = default location
    ValueMap m_store;
    bool m_loaded = false;
};

}  // namespace eng
