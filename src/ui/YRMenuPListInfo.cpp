/*
 * Reads a property list of menu items once, in the constructor, and answers questions about its
 * entries from memory. m_valid turns true only for a dictionary root with an array under
 * "menuItems"; otherwise the count is 0 and lookups by index find nothing. The getters that take
 * an index go through item(), which logs a bad index and gives null, and their partners that take
 * an entry turn null into an empty text, 0 or false.
 */
#include "src/ui/YRMenuPListInfo.h"

#include <optional>

#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"

namespace {
constexpr const char* kTag = "ZQUtils";
constexpr const char* kItemsKey = "menuItems";

void logLine(const char* who, const std::string& what) { eng::log(kTag, "%s: %s", who, what.c_str()); }

// The item's value for the key; a null value (with a log line) when the key is missing.
const eng::Value& field(const eng::ValueMap& entry, const char* key, const char* who) {
    const eng::Value* value = entry.find(key);
    if (!value) {
        logLine(who, std::string("menu item without \"") + key + "\"");
        // The result is a reference, so the fallback comes from the map and not from a local
        // value, which would be gone on return.
        return entry.at(key);
    }
    return *value;
}
}  // namespace

YRMenuPListInfo::YRMenuPListInfo(const std::string& path) : m_path(path) {
    std::string error;
    std::optional<eng::Value> root = eng::PropertyList::readFile(path, &error);
    if (!root) {
        logLine("YRMenuPListInfo", "cannot read " + path + (error.empty() ? "" : ": " + error));
        return;
    }
    if (!root->isDictionary()) {
        logLine("YRMenuPListInfo", "the root is not a dictionary in " + path);
        return;
    }
    m_root = root->asValueMap();
    const eng::Value* items = m_root.find(kItemsKey);
    if (!items || !items->isArray()) {
        logLine("YRMenuPListInfo", std::string("no \"") + kItemsKey + "\" array in " + path);
        return;
    }
    m_valid = true;
}

YRMenuPListInfo::~YRMenuPListInfo() = default;

// Keeps the slash: "menus/main.plist" gives "menus/". A path without a slash gives an empty text,
// so item paths become relative.
std::string YRMenuPListInfo::getMenuPath() const {
    const size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1);
}

int YRMenuPListInfo::getMenuCount() const {
    if (!m_valid) return 0;
    return static_cast<int>(m_root.at(kItemsKey).asValueVector().size());
}

// who is the calling getter's name, for the log line. An invalid list returns null silently, as
// the constructor has already logged the cause.
const eng::ValueMap* YRMenuPListInfo::item(int index, const char* who) const {
    if (!m_valid) return nullptr;
    const eng::ValueVector& items = m_root.at(kItemsKey).asValueVector();
    // The sign is tested before the cast; a negative index would turn into a huge unsigned number.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) {
        eng::log(kTag, "%s: %s %d", who, "no menu item", index);
        return nullptr;
    }
    const eng::Value& entry = items[static_cast<size_t>(index)];
    if (!entry.isDictionary()) {
        eng::log(kTag, "%s: %s %d", who, "menu item is not a dictionary", index);
        return nullptr;
    }
    // Points into m_root, so it must not be used after this object is gone.
    return &entry.asValueMap();
}

const eng::ValueMap* YRMenuPListInfo::getMenuItemInfo(int index) const { return item(index, "getMenuItemInfo"); }

std::string YRMenuPListInfo::getMenuItemName(int index) const { return getMenuItemName(item(index, "getMenuItemName")); }

std::string YRMenuPListInfo::getMenuItemName(const eng::ValueMap* entry) const {
    return entry ? field(*entry, "name", "getMenuItemName").asString() : std::string();
}

std::string YRMenuPListInfo::getMenuItemPath(int index) const { return getMenuItemPath(item(index, "getMenuItemPath")); }

std::string YRMenuPListInfo::getMenuItemPath(const eng::ValueMap* entry) const {
    if (!entry) return std::string();
    // An item named "fruit" in "menus/main.plist" gives "menus/fruit/".
    return getMenuPath() + getMenuItemName(entry) + "/";
}

int YRMenuPListInfo::getMenuItemCount(int index) const { return getMenuItemCount(item(index, "getMenuItemCount")); }

int YRMenuPListInfo::getMenuItemCount(const eng::ValueMap* entry) const {
    return entry ? field(*entry, "count", "getMenuItemCount").asInt() : 0;
}

// Returns the first match, or -1. Entries that are not dictionaries are passed over but still
// counted, so the result fits the getters that take an index.
int YRMenuPListInfo::getMenuItemIndexByName(const std::string& name) const {
    const int count = getMenuCount();
    for (int i = 0; i < count; ++i) {
        const eng::Value& entry = m_root.at(kItemsKey).asValueVector()[static_cast<size_t>(i)];
        if (entry.isDictionary() && entry.asValueMap().at("name").asString() == name) return i;
    }
    return -1;
}

// Null means either a bad index or an entry without "subItems"; only the first is logged. The type
// of the value is not checked here.
const eng::Value* YRMenuPListInfo::getSubMenuItemsInfo(int index) const {
    const eng::ValueMap* entry = item(index, "getSubMenuItemsInfo");
    return entry ? entry->find("subItems") : nullptr;
}

bool YRMenuPListInfo::haveBackButton(int index) const { return haveBackButton(item(index, "haveBackButton")); }

bool YRMenuPListInfo::haveBackButton(const eng::ValueMap* entry) const {
    if (!entry) return false;
    // Uses find and not field(), because the key is optional: a missing or blank value means no
    // button and writes no log line.
    const eng::Value* back = entry->find("back");
    if (!back || back->asString().empty()) return false;
    return back->asBool();
}
