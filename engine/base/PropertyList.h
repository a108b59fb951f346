#pragma once
// XML property lists: the layout, sprite-sheet, particle, menu and path documents, and the settings file.
//
// Reading keeps the document's key order and every scalar's text (see Value.h), so a document read and
// written back keeps its order and its numbers exactly as written. The root is a dictionary or an
// array, either inside <plist> or bare. Content files are outside input: anything malformed (not XML,
// wrong root, a key without a value, a value without a key, an unknown element, bad base64, nesting too
// deep, an empty file) is refused with a message naming the line, never a crash and never a partial
// result.
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Value.h"

namespace eng {

class PropertyList {
public:
    // Nested containers deeper than this are refused (keeps reading and destruction off deep recursion).
    static constexpr int kMaxDepth = 128;

    // The name goes through FileUtils (asset names and trusted absolute paths).
    static std::optional<Value> readFile(const std::string& name, std::string* error = nullptr);
    static std::optional<Value> readString(std::string_view text, std::string* error = nullptr);

    // Convenience for content readers: the root dictionary (or array), empty with a log line on any error.
    static ValueMap readDictionary(const std::string& name);
    static ValueVector readArray(const std::string& name);

    // The root must be a dictionary or an array. Null values inside are skipped (a plist cannot hold them).
    static std::optional<std::string> writeString(const Value& root, std::string* error = nullptr);
    // Written atomically (temporary file and rename).
    static bool writeFile(const Value& root, const std::string& path, std::string* error = nullptr);
};

}  // namespace eng
