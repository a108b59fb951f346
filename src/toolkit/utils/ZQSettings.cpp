/*
 * Keeps one dictionary of settings for the whole process and answers reads from it by key. load()
 * and loadString() parse a document and pass the root to adopt(), which checks it and swaps it in
 * under the mutex. get() first runs ensureLoaded(), which looks for a default document if none has
 * been adopted.
 */
#include "src/toolkit/utils/ZQSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"

namespace {
constexpr const char* kTag = "ZQUtils";
constexpr const char* kAssetName = "config/settings.plist";

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}
}  // namespace

ZQSettings& ZQSettings::instance() {
    static ZQSettings settings;
    return settings;
}

// Replaces the whole map, so keys from an earlier document do not linger; a refused document
// leaves the earlier values in place. Const because the members it writes are mutable.
bool ZQSettings::adopt(const eng::Value& root, const std::string& source, std::string* error) const {
    if (!root.isDictionary()) {
        if (error) *error = source + ": the settings must be a dictionary";
        eng::log(kTag, "%s: %s", "ZQSettings", (source + ": the settings must be a dictionary").c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values = root.asValueMap();
    m_loaded = true;
    return true;
}

bool ZQSettings::load(const std::string& path, std::string* error) {
    std::string text;
    if (!readWholeFile(path, text)) {
        if (error) *error = path + ": cannot be read";
        eng::log(kTag, "%s: %s", "ZQSettings", (path + ": cannot be read").c_str());
        return false;
    }
    std::string reason;
    auto root = eng::PropertyList::readString(text, &reason);
    if (!root) {
        if (error) *error = path + ": " + reason;
        eng::log(kTag, "%s: %s", "ZQSettings", (path + ": " + reason).c_str());
        return false;
    }
    return adopt(*root, path, error);
}

bool ZQSettings::loadString(const std::string& document, std::string* error) {
    std::string reason;
    auto root = eng::PropertyList::readString(document, &reason);
    if (!root) {
        if (error) *error = reason;
        eng::log(kTag, "%s: %s", "ZQSettings", reason.c_str());
        return false;
    }
    return adopt(*root, "settings", error);
}

bool ZQSettings::isLoaded() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loaded;
}

void ZQSettings::ensureLoaded() const {
    {
        // The lock covers only the flags: adopt() takes the same non-recursive mutex, so holding
        // it during the load would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_loaded || m_triedDefault) return;
        // Set before the search, so a failed one is not repeated at each read; an explicit load()
        // still works afterwards.
        m_triedDefault = true;
    }
    auto* self = const_cast<ZQSettings*>(this);
    if (const char* env = std::getenv("HOSPITAL_SETTINGS"); env && *env) {
        // A file that cannot be read or parsed falls through to the asset.
        if (self->load(env)) return;
    }
    if (auto text = eng::FileUtils::instance().getStringFromFile(kAssetName)) {
        if (self->loadString(*text)) return;
    }
    eng::log(kTag, "%s: %s", "ZQSettings", "no settings file: every identifier reads as empty");
}

std::string ZQSettings::get(const std::string& key, const std::string& defaultValue) const {
    ensureLoaded();
    std::lock_guard<std::mutex> lock(m_mutex);
    const eng::Value* value = m_values.find(key);
    // A value that is not a scalar gives the default, just as a missing key does.
    return value && value->isScalar() ? value->asString() : defaultValue;
}
