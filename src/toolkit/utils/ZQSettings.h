#pragma once
// The identifiers the game and the platform shell need (ad unit, more-games key, store links, like-us
// page, support mail recipient and subject, social application identifier, album name, ...): one
// property-list dictionary of texts, never values built into the code.
//
// The file is the one given to load(); without one, the first read tries $HOSPITAL_SETTINGS, then the
// asset "config/settings.plist". A missing key reads as the default given. Loading is done by the program
// before the game starts; reads are then safe from any thread.
#include <mutex>
#include <string>

#include "engine/base/Value.h"

class ZQSettings {
public:
    static ZQSettings& instance();

    // A plain file path (the settings are the program's own, not content). False with a reason.
    bool load(const std::string& path, std::string* error = nullptr);
    // The same from a document in memory (tests, runners).
    bool loadString(const std::string& document, std::string* error = nullptr);
    bool isLoaded() const;

    std::string get(const std::string& key, const std::string& defaultValue = std::string()) const;

private:
    ZQSettings() = default;
    void ensureLoaded() const;
    bool adopt(const eng::Value& root, const std::string& source, std::string* error) const;

    mutable std::mutex m_mutex;
    mutable eng::ValueMap m_values;
    mutable bool m_loaded = false;
    mutable bool m_triedDefault = false;
};
