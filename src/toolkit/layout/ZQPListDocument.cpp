/*
 * Turns a property list into a ZQPListDocument, or into nothing when a part it checks is
 * malformed. readFile and readFileQuietly obtain the root dictionary and pass it to
 * fromDictionary, which reads the root attributes, then the children, then the rectangles. A
 * Reader checks the dictionaries and turns their texts into values through the static parse
 * functions. The first failure ends the whole read: Reader::fail stores the reason behind the
 * caller's error pointer, and its false travels up until fromDictionary returns null, so a caller
 * gets a complete document or none.
 */
#include "src/toolkit/layout/ZQPListDocument.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/PropertyList.h"
#include "engine/base/Value.h"

namespace {

constexpr const char* kTag = "ZQUtils";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The value's text when it is a scalar that is present and not empty.
std::optional<std::string> textOf(const eng::ValueMap& dict, const char* key) {
    // A missing entry, a value that is not a scalar and an empty text all give null, so callers
    // that must refuse a wrong type check scalarOrAbsent as well.
    const eng::Value* value = dict.find(key);
    if (!value || !value->isScalar()) return std::nullopt;
    std::string text = value->asString();
    if (text.empty()) return std::nullopt;
    return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

class Reader {
public:
    explicit Reader(std::string* error) : m_error(error) {}

    // Fills *out field by field and stops at the first bad one, leaving the rest unset;
    // fromDictionary then drops the whole document. The where text names the dictionary in the
    // message.
    bool attributes(const eng::ValueMap& dict, const std::string& where, ZQPListAttributes* out) {
        if (const eng::Value* file = dict.find("filename")) {
            if (!file->isScalar()) return fail(where + ": \"filename\" is not a text");
            out->filename = file->asString();
        }
        if (!point(dict, "position", where, &out->position)) return false;
        if (!number(dict, "scale", where, &out->scale)) return false;
        if (!point(dict, "anchorPoint", where, &out->anchorPoint)) return false;
        if (!point(dict, "newAnchorPoint", where, &out->newAnchorPoint)) return false;
        if (!number(dict, "rotation", where, &out->rotation)) return false;
        if (const eng::Value* visible = dict.find("visible")) {
            if (!visible->isScalar()) return fail(where + ": \"visible\" is not a boolean");
            if (!visible->asString().empty()) out->hidden = !visible->asBool();
        }
        // Only when there is no text does the else branch tell a missing or empty entry, which is
        // fine, from one that is not a scalar, which is refused.
        if (auto text = textOf(dict, "contentSize")) {
            eng::Size size;
            if (!ZQPListDocument::parseSizeText(*text, &size))
                return fail(where + ": \"contentSize\" " + quoted(*text) + " is not a size {w,h}");
            out->contentSize = size;
        } else if (!scalarOrAbsent(dict, "contentSize", where)) {
            return false;
        }
        std::optional<float> opacity;
        if (!number(dict, "opacity", where, &opacity)) return false;
        if (opacity) {
            // Tested as a float before the cast to eight bits, which could not hold other values:
            // 255 passes, 256 and 127.5 are refused.
            if (!(*opacity >= 0 && *opacity <= 255) || std::floor(*opacity) != *opacity)
                return fail(where + ": \"opacity\" " + textOf(dict, "opacity").value_or("") + " is not 0 to 255");
            out->opacity = static_cast<uint8_t>(*opacity);
        }
        return true;
    }

    // The slot of entry number i of count: "index", else i.
    bool slot(const eng::ValueMap& dict, int i, int count, const std::string& where, int* out) {
        *out = i;
        if (!scalarOrAbsent(dict, "index", where)) return false;
        // The default is already in *out, so a missing or empty index just returns true.
        auto text = textOf(dict, "index");
        if (!text) return true;
        double index = 0;
        // Whole means the value, not the spelling: "2.0" passes and "1.5" does not.
        if (!ZQPListDocument::parseNumber(*text, &index) || std::floor(index) != index)
            return fail(where + ": \"index\" " + quoted(*text) + " is not a whole number");
        // With three entries 0, 1 and 2 pass and 3 is refused. ZQNodePList indexes its arrays with
        // this number without a check of its own, so the bound must hold here.
        if (index < 0 || index >= count)
            return fail(where + ": index " + *text + " is outside 0 to " + std::to_string(count - 1));
        *out = static_cast<int>(index);
        return true;
    }

    // Returns false in each case so that callers can pass it straight on; a null error pointer
    // just drops the message.
    bool fail(const std::string& message) {
        if (m_error) *m_error = message;
        return false;
    }

private:
    bool scalarOrAbsent(const eng::ValueMap& dict, const char* key, const std::string& where) {
        const eng::Value* value = dict.find(key);
        if (value && !value->isScalar()) return fail(where + ": " + quoted(key) + " is not a text or number");
        return true;
    }

    bool point(const eng::ValueMap& dict, const char* key, const std::string& where,
               std::optional<eng::Point>* out) {
        if (!scalarOrAbsent(dict, key, where)) return false;
        // A missing or empty text leaves *out unset and is no failure, which is how an attribute
        // stays optional.
        auto text = textOf(dict, key);
        if (!text) return true;
        eng::Point p;
        if (!ZQPListDocument::parsePointText(*text, &p))
            return fail(where + ": " + quoted(key) + " " + quoted(*text) + " is not a point {x,y}");
        *out = p;
        return true;
    }

    bool number(const eng::ValueMap& dict, const char* key, const std::string& where, std::optional<float>* out) {
        if (!scalarOrAbsent(dict, key, where)) return false;
        auto text = textOf(dict, key);
        if (!text) return true;
        double value = 0;
        if (!ZQPListDocument::parseNumber(*text, &value))
            return fail(where + ": " + quoted(key) + " " + quoted(*text) + " is not a number");
        *out = static_cast<float>(value);
        return true;
    }

    // Borrowed from the caller and may be null; it has to outlive the Reader.
    std::string* m_error;
};

// The entries of "subSprite" or "rects": null when missing (no entries), false when not a dictionary.
bool section(const eng::ValueMap& root, const char* key, const eng::ValueMap** out, Reader& reader) {
    *out = nullptr;
    const eng::Value* value = root.find(key);
    if (!value) return true;
    if (!value->isDictionary()) return reader.fail(quoted(key) + " is not a dictionary");
    *out = &value->asValueMap();
    return true;
}

}  // namespace

bool ZQPListDocument::parseNumber(std::string_view text, double* out) {
    // Copied because strtod needs a terminating zero, which a string_view does not promise.
    const std::string s(trimmed(text));
    // Decimal only: strtod would also take hexadecimal, "inf" and "nan".
    if (s.empty() || s.find_first_of("xXiInN") != std::string::npos) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older value would
    // look like a failure.
    errno = 0;
    const double value = std::strtod(s.c_str(), &end);
    // The end test refuses trailing text such as "12px", ERANGE refuses "1e999", and "1e3" passes
    // as 1000.
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

// For "{10,20}" the comma is at 3: x is the 2 characters from 1, and y the 7 − 3 − 2 = 2
// characters from 4. *out is written only when both parts parse.
bool ZQPListDocument::parsePointText(std::string_view text, eng::Point* out) {
    const size_t comma = text.find(',');
    if (text.size() < 3 || comma == std::string_view::npos || comma == 0) return false;
    double x = 0, y = 0;
    if (!parseNumber(text.substr(1, comma - 1), &x)) return false;
    // The bound keeps size − comma − 2 from wrapping, as it would for "{1,". A second comma ends
    // up in the y text, so "{1,2,3}" is refused as a number.
    if (comma + 1 >= text.size() || !parseNumber(text.substr(comma + 1, text.size() - comma - 2), &y)) return false;
    *out = eng::Point(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool ZQPListDocument::parseSizeText(std::string_view text, eng::Size* out) {
    eng::Point p;
    if (!parsePointText(text, &p)) return false;
    *out = eng::Size(p.x, p.y);
    return true;
}

// Looks only for the entries; whether they are dictionaries is settled in fromDictionary.
bool ZQPListDocument::isLayoutDictionary(const eng::ValueMap& root) {
    return root.contains("subSprite") || root.contains("rects");
}

std::optional<ZQPListDocument> ZQPListDocument::fromDictionary(const eng::ValueMap& root, const std::string& name,
                                                                std::string* error) {
    Reader reader(error);
    ZQPListDocument doc;
    doc.name = name;
    if (!reader.attributes(root, "the root", &doc.root)) return std::nullopt;

    const eng::ValueMap* children = nullptr;
    if (!section(root, "subSprite", &children, reader)) return std::nullopt;
    if (children) {
        const int count = static_cast<int>(children->size());
        int i = 0;
        for (const auto& [key, value] : *children) {
            const std::string where = "subSprite " + quoted(key);
            if (!value.isDictionary()) {
                reader.fail(where + " is not a dictionary");
                return std::nullopt;
            }
            ZQPListChild child;
            child.key = key;
            if (!reader.slot(value.asValueMap(), i, count, where, &child.index)) return std::nullopt;
            if (!reader.attributes(value.asValueMap(), where, &child.attributes)) return std::nullopt;
            doc.children.push_back(std::move(child));
            // Counts entries with an index of their own too: for a with index 2, b without one and
            // c with 0, b gets its place in the document, 1.
            ++i;
        }
    }

    const eng::ValueMap* rects = nullptr;
    if (!section(root, "rects", &rects, reader)) return std::nullopt;
    if (rects) {
        const int count = static_cast<int>(rects->size());
        int i = 0;
        for (const auto& [key, value] : *rects) {
            const std::string where = "rects " + quoted(key);
            if (!value.isDictionary()) {
                reader.fail(where + " is not a dictionary");
                return std::nullopt;
            }
            const eng::ValueMap& dict = value.asValueMap();
            ZQPListRect rect;
            rect.key = key;
            if (!reader.slot(dict, i, count, where, &rect.index)) return std::nullopt;
            auto position = textOf(dict, "position");
            auto size = textOf(dict, "size");
            // textOf also gives null for a value that is not a scalar, so a position of the wrong
            // type is reported as missing.
            if (!position) {
                reader.fail(where + " has no \"position\"");
                return std::nullopt;
            }
            if (!size) {
                reader.fail(where + " has no \"size\"");
                return std::nullopt;
            }
            eng::Point origin;
            eng::Size extent;
            if (!parsePointText(*position, &origin)) {
                reader.fail(where + ": \"position\" " + quoted(*position) + " is not a point {x,y}");
                return std::nullopt;
            }
            if (!parseSizeText(*size, &extent)) {
                reader.fail(where + ": \"size\" " + quoted(*size) + " is not a size {w,h}");
                return std::nullopt;
            }
            // Position "{10,20}" and size "{30,40}" make Rect(10, 20, 30, 40).
            rect.rect = eng::Rect(origin.x, origin.y, extent.width, extent.height);
            doc.rects.push_back(std::move(rect));
            ++i;
        }
    }
    return doc;
}

std::optional<ZQPListDocument> ZQPListDocument::readFile(const std::string& file) {
    // A missing file and one that is not a property list are logged by the reader itself.
    std::optional<eng::Value> value = eng::PropertyList::readFile(file);
    if (!value) return std::nullopt;
    std::string error;
    std::optional<ZQPListDocument> doc;
    if (!value->isDictionary())
        error = "the root is not a dictionary";
    else
        doc = fromDictionary(value->asValueMap(), file, &error);
    // Each null from fromDictionary comes with a reason in error, so the line can say what was
    // wrong.
    if (!doc) eng::log(kTag, "%s: %s", "ZQPListDocument::readFile", (file + ": " + error).c_str());
    return doc;
}

std::optional<ZQPListDocument> ZQPListDocument::readFileQuietly(const std::string& file) {
    eng::FileUtils& files = eng::FileUtils::instance();
    // Tests for the file and parses from a string, because PropertyList::readFile would log a
    // failure itself.
    if (!files.isFileExist(file)) return std::nullopt;
    const std::optional<std::string> text = files.getStringFromFile(file);
    std::string error;
    const std::optional<eng::Value> value = text ? eng::PropertyList::readString(*text, &error) : std::nullopt;
    if (!value || !value->isDictionary()) return std::nullopt;
    return fromDictionary(value->asValueMap(), file, &error);
}

// Keeps repeats: two children with one picture list it twice. Hidden children count too, while the
// root's own file name is left out.
std::vector<std::string> ZQPListDocument::pictureFiles() const {
    std::vector<std::string> pictures;
    pictures.reserve(children.size());
    for (const ZQPListChild& child : children)
        if (!child.attributes.filename.empty()) pictures.push_back(child.attributes.filename);
    return pictures;
}
