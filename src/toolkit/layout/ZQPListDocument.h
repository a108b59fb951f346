#pragma once
// A property-list layout document, read and checked before anything is built from it.
//
// The root dictionary holds the container's own attributes, the children ("subSprite": key → child
// dictionary, in document order) and the named rectangles ("rects": key → {index, position, size}).
// Layouts are content, so the reader refuses anything malformed rather than building half of it: an
// unreadable file, a "subSprite" or "rects" (or an entry of them) that is not a dictionary, a child or
// rectangle "index" outside 0 … count − 1 or not a whole number, a point or size text without "," or
// with a part that is not a number, a number attribute that is not a number, an opacity outside 0–255,
// a rectangle without "position" or "size". Each refusal is one log line naming the document and the
// offending key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {
class ValueMap;
}

// The node attributes of one dictionary. Each is set only when the document has it and it is not empty.
struct ZQPListAttributes {
    std::string filename;  // "" for the placeholder picture
    std::optional<eng::Point> position;
    std::optional<float> scale;
    std::optional<eng::Point> anchorPoint;
    // An anchor that also moves the position, so a position written for a centred anchor keeps the
    // picture in place.
    std::optional<eng::Point> newAnchorPoint;
    std::optional<float> rotation;
    bool hidden = false;  // "visible" false; true or missing leave the node visible
    std::optional<eng::Size> contentSize;
    std::optional<uint8_t> opacity;  // sprites only
};

struct ZQPListChild {
    std::string key;
    int index = 0;  // the slot, also the child's z-order and tag
    ZQPListAttributes attributes;
};

struct ZQPListRect {
    std::string key;
    int index = 0;
    eng::Rect rect;
};

struct ZQPListDocument {
    std::string name;  // the file it came from
    ZQPListAttributes root;
    std::vector<ZQPListChild> children;  // document order
    std::vector<ZQPListRect> rects;      // document order

    // Null, with one log line, when the file is missing, is not a property list or is not valid.
    static std::optional<ZQPListDocument> readFile(const std::string& file);
    // The same without a log line: for reading ahead, where the load that follows reports what is wrong.
    static std::optional<ZQPListDocument> readFileQuietly(const std::string& file);
    // The same over a root dictionary already read; the reason goes to *error (no log line).
    static std::optional<ZQPListDocument> fromDictionary(const eng::ValueMap& root, const std::string& name,
                                                         std::string* error);

    // The pictures its children name, in document order (what a load will ask the texture cache for).
    std::vector<std::string> pictureFiles() const;

    // A layout document has a "subSprite" or "rects" entry.
    static bool isLayoutDictionary(const eng::ValueMap& root);

    // "{x,y}": the text between the first character and the first ",", and the text after it without the
    // last character, each a decimal number. The braces can be any single characters.
    static bool parsePointText(std::string_view text, eng::Point* out);
    static bool parseSizeText(std::string_view text, eng::Size* out);
    // A whole decimal number (surrounding blanks allowed).
    static bool parseNumber(std::string_view text, double* out);
};
