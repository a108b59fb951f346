/*
 * Keeps the settings in memory as a key-value map backed by one property list file. Each getter,
 * setter and key operation first calls ensureLoaded, which reads the file once, on first use.
 * Setters and removeKey change only the map; nothing reaches the disk until flush writes the whole
 * map. A file that is missing, unreadable or malformed leaves the map empty, and getters then
 * return their defaults.
 */
#include "engine/base/UserDefaults.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"

namespace eng {
namespace {

constexpr const char* kTag = "UserDefaults";

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A save killed before its rename leaves its temporary (".settings.plist.XXXXXX", see
// FileUtils::writeFileAtomically) beside the file; without this every kill would add one for good.
void removeUnfinishedSaves(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = "." + target.filename().string() + ".";
    std::error_code ec;
    // A bare file name has an empty parent path, which cannot be iterated, so the current folder
    // is named explicitly.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    int removed = 0;
    // Errors go into ec instead of being thrown: a folder that does not exist gives no iterations,
    // and a failing step ends the scan.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For settings.plist the prefix ".settings.plist." has 16 characters, so only names of
        // exactly 22 that begin with it are removed.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        // Kept apart from ec, so that one file that cannot be removed does not end the loop.
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    if (removed > 0) log(kTag, "removed %d unfinished save(s) of %s", removed, path.c_str());
}

}  // namespace

UserDefaults& UserDefaults::instance() {
    static UserDefaults defaults;
    return defaults;
}

std::string UserDefaults::getFilePath() const {
    return m_path.empty() ? FileUtils::getUserDataFolder() + "settings.plist" : m_path;
}

void UserDefaults::setFilePath(const std::string& path) {
    m_path = path;
    // Changes not yet flushed are dropped. The new file is read at the next access, not here.
    m_store.clear();
    m_loaded = false;
}

void UserDefaults::reload() {
    m_store.clear();
    m_loaded = false;
    ensureLoaded();
}

void UserDefaults::ensureLoaded() {
    if (m_loaded) return;
    // Set before reading, so a failed load is not repeated on every access; reload or setFilePath
    // clears it again.
    m_loaded = true;
    m_store.clear();
    const std::string path = getFilePath();
    // Done before the existence check, because a first save that was killed leaves a temporary but
    // no settings file.
    removeUnfinishedSaves(path);
    if (!fileExists(path)) return;  // first run: nothing saved yet

    std::string error;
    // Read directly rather than through FileUtils: the settings file is not an asset.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        log(kTag, "cannot read %s; starting with empty settings", path.c_str());
        return;
    }
    std::string text;
    char buffer[8192];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);

    std::optional<Value> root = PropertyList::readString(text, &error);
    if (!root || !root->isDictionary()) {
        log(kTag, "%s is damaged (%s); starting with empty settings", path.c_str(),
            root ? "the root is not a dictionary" : error.c_str());
        return;
    }
    m_store = std::move(*root->getMap());
}

bool UserDefaults::getBool(const std::string& key, bool defaultValue) {
    ensureLoaded();
    const Value* value = m_store.find(key);
    // The default stands in for a missing key only; a stored value of another type goes through
    // asBool.
    return value ? value->asBool() : defaultValue;
}

int UserDefaults::getInt(const std::string& key, int defaultValue) {
    ensureLoaded();
    const Value* value = m_store.find(key);
    return value ? value->asInt() : defaultValue;
}

float UserDefaults::getFloat(const std::string& key, float defaultValue) {
    ensureLoaded();
    const Value* value = m_store.find(key);
    return value ? value->asFloat() : defaultValue;
}

double UserDefaults::getDouble(const std::string& key, double defaultValue) {
    ensureLoaded();
    const Value* value = m_store.find(key);
    return value ? value->asDouble() : defaultValue;
}

std::string UserDefaults::getString(const std::string& key, const std::string& defaultValue) {
    ensureLoaded();
    const Value* value = m_store.find(key);
    return value ? value->asString() : defaultValue;
}

void UserDefaults::setBool(const std::string& key, bool value) {
    // Loading must come first: a later load clears m_store and would wipe out the value just set.
    ensureLoaded();
    m_store.set(key, Value(value));
}

void UserDefaults::setInt(const std::string& key, int value) {
    ensureLoaded();
    m_store.set(key, Value(value));
}

void UserDefaults::setFloat(const std::string& key, float value) {
    ensureLoaded();
    m_store.set(key, Value(value));
}

void UserDefaults::setDouble(const std::string& key, double value) {
    ensureLoaded();
    m_store.set(key, Value(value));
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    ensureLoaded();
    m_store.set(key, Value(value));
}

bool UserDefaults::hasKey(const std::string& key) {
    ensureLoaded();
    return m_store.contains(key);
}

void UserDefaults::removeKey(const std::string& key) {
    ensureLoaded();
    m_store.erase(key);
}

bool UserDefaults::flush() {
    // Without this, a flush before any other access would replace the saved settings with an empty
    // map.
    ensureLoaded();
    std::string error;
    if (!PropertyList::writeFile(Value(m_store), getFilePath(), &error)) {
        log(kTag, "settings not saved: %s", error.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
