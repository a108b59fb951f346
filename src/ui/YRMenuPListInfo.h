#pragma once
// YRMenuPListInfo: a menu description read from a property-list file.
//
// The root dictionary holds "menuItems", an array of item dictionaries with "name" (also the name of
// the item's folder), "count" (an integer written as text), "subItems" (present when the item has
// sub-items) and "back" (text read as a boolean; absent or empty means no back button).
//
// The file is outside input: a missing or malformed file, a root without "menuItems", an item that is
// not a dictionary or an index out of range answer as an empty menu (count 0, name "", index −1, no
// sub-items, no back button), with a log line.
#include <string>

#include "engine/base/Value.h"

class YRMenuPListInfo {
public:
    // Reads the file at once; the path is copied.
    explicit YRMenuPListInfo(const std::string& path);
    virtual ~YRMenuPListInfo();
    YRMenuPListInfo(const YRMenuPListInfo&) = delete;
    YRMenuPListInfo& operator=(const YRMenuPListInfo&) = delete;

    const std::string& getPath() const { return m_path; }
    // Whether the file was read and holds a "menuItems" array.
    bool isValid() const { return m_valid; }

    // The file's folder with its trailing "/", "" when the path has no "/".
    std::string getMenuPath() const;
    int getMenuCount() const;
    // Null when out of range or not a dictionary.
    const eng::ValueMap* getMenuItemInfo(int index) const;

    std::string getMenuItemName(int index) const;
    std::string getMenuItemName(const eng::ValueMap* item) const;
    // Menu folder + name + "/"; "" for a missing item.
    std::string getMenuItemPath(int index) const;
    std::string getMenuItemPath(const eng::ValueMap* item) const;
    int getMenuItemCount(int index) const;
    int getMenuItemCount(const eng::ValueMap* item) const;
    // The first index whose name equals name exactly, or −1.
    int getMenuItemIndexByName(const std::string& name) const;
    // The "subItems" value, or null.
    const eng::Value* getSubMenuItemsInfo(int index) const;
    bool haveSubMenuItems(int index) const { return getSubMenuItemsInfo(index) != nullptr; }
    bool haveBackButton(int index) const;
    bool haveBackButton(const eng::ValueMap* item) const;

private:
    const eng::ValueMap* item(int index, const char* who) const;

    std::string m_path;
    eng::ValueMap m_root;
    bool m_valid = false;
};
