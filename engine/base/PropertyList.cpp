/*
 * Turns XML property lists into Value trees and back. A Reader parses the text with pugixml,
 * unwraps an optional <plist>, then descends recursively: readValue picks the handler by element
 * name, and the dictionary and array readers call it again for their children. The first failure
 * records a message with its line, and false then travels up through the callers until the
 * half-built tree is dropped. Writing mirrors this, with writeValue adding elements to a pugixml
 * document that is saved to a string. The public functions add the file access, logging and root
 * checks around these two paths.
 */
#include "engine/base/PropertyList.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "engine/base/Base64.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

constexpr const char* kTag = "PropertyList";

// An empty string counts as blank, which is what lets <true/> pass in readValue.
bool isBlank(const char* text) {
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    // All-blank text must leave here, because substr throws when it starts at npos. Otherwise "
    // 12\n" has begin 1 and end 2, and gives the two characters "12".
    if (begin == std::string::npos) return std::string();
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Reads one document and is then done with: m_error is not reset between reads. The text is only
// viewed, so it must outlive the call to read.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::optional<Value> read(std::string* error);

private:
    int lineAt(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        const size_t end = std::min(static_cast<size_t>(offset), m_text.size());
        return 1 + static_cast<int>(std::count(m_text.begin(), m_text.begin() + static_cast<ptrdiff_t>(end), '\n'));
    }
    int lineOf(const pugi::xml_node& node) const { return lineAt(node.offset_debug()); }

    bool fail(const pugi::xml_node& node, const std::string& message) {
        return fail(lineOf(node), message);
    }
    bool fail(int line, const std::string& message) {
        // The first message wins. The return value is false throughout, so callers can report and
        // leave in one statement.
        if (m_error.empty()) m_error = line > 0 ? "line " + std::to_string(line) + ": " + message : message;
        return false;
    }

    std::string parseErrorMessage(const pugi::xml_document& partial, const pugi::xml_parse_result& result);
    bool readText(const pugi::xml_node& node, std::string* out);
    bool readValue(const pugi::xml_node& node, int depth, Value* out);
    bool readDictionary(const pugi::xml_node& node, int depth, Value* out);
    bool readArray(const pugi::xml_node& node, int depth, Value* out);

    std::string_view m_text;
    std::string m_error;
};

// pugixml keeps the part of the tree it parsed before the error; the element still open there is the
// deepest element on the last-child chain whose end tag has not been seen yet.
std::string Reader::parseErrorMessage(const pugi::xml_document& partial, const pugi::xml_parse_result& result) {
    const int errorLine = lineAt(result.offset);
    // A wrong end tag is noticed where it stands, but the useful line is that of the element left
    // open. In "<dict><string>a</dict>" the chain is dict, string; no "</string" occurs before the
    // error, so string is reported as not closed.
    if (result.status == pugi::status_end_element_mismatch) {
        std::vector<pugi::xml_node> chain;
        for (pugi::xml_node node = partial.last_child(); node; node = node.last_child()) {
            if (node.type() == pugi::node_element) chain.push_back(node);
        }
        // Runs from the innermost element outwards. With "<plist><dict></dict></plis>" the dict is
        // skipped because its end tag lies before the error, and plist is reported.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const ptrdiff_t start = it->offset_debug();
            if (start < 0 || static_cast<size_t>(start) > m_text.size()) continue;
            // The end is held between start and the text size, so the length passed to substr
            // cannot wrap below zero.
            const size_t stop = std::min(static_cast<size_t>(std::max<ptrdiff_t>(result.offset, start)), m_text.size());
            const std::string closing = std::string("</") + it->name();
            const std::string_view between = m_text.substr(static_cast<size_t>(start), stop - static_cast<size_t>(start));
            if (between.find(closing) == std::string_view::npos) {
                return "line " + std::to_string(lineOf(*it)) + ": <" + it->name() + "> is not closed";
            }
        }
    }
    std::string description = result.description();
    // The description follows a "line N: " prefix, hence the small first letter. The cast to
    // unsigned char is needed because tolower is undefined for negative values other than EOF.
    if (!description.empty()) description[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(description[0])));
    return "line " + std::to_string(errorLine) + ": " + description;
}

std::optional<Value> Reader::read(std::string* error) {
    auto finish = [&]() -> std::optional<Value> {
        if (error) *error = m_error;
        return std::nullopt;
    };
    if (m_text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        fail(0, "the document is empty");
        return finish();
    }
    pugi::xml_document document;
    // Whitespace-only text is kept only where it is the sole child, so <string>  </string> keeps
    // its two spaces while the indentation between elements creates no nodes. Comments are not
    // part of the default options and leave no nodes either.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    // With the encoding fixed to UTF-8 pugixml converts nothing, so its offsets can be used as
    // byte positions in m_text by lineAt.
    const pugi::xml_parse_result result = document.load_buffer(m_text.data(), m_text.size(), options, pugi::encoding_utf8);
    if (!result) {
        // Assigned directly because the message already carries its line; fail would add a second
        // prefix.
        m_error = parseErrorMessage(document, result);
        return finish();
    }
    pugi::xml_node root = document.document_element();
    if (!root) {
        fail(0, "no root element");
        return finish();
    }
    if (std::strcmp(root.name(), "plist") == 0) {
        pugi::xml_node content;
        for (pugi::xml_node child : root.children()) {
            if (child.type() == pugi::node_pcdata && isBlank(child.value())) continue;
            // Refuses stray text and also a second element: for <plist><dict/><dict/></plist>
            // content is already set when the second dict arrives.
            if (child.type() != pugi::node_element || content) {
                fail(child, "<plist> must hold exactly one dictionary or array");
                return finish();
            }
            content = child;
        }
        if (!content) {
            fail(root, "<plist> is empty");
            return finish();
        }
        root = content;
    }
    // Checked before readValue, which would accept a scalar such as <string> here.
    if (std::strcmp(root.name(), "dict") != 0 && std::strcmp(root.name(), "array") != 0) {
        fail(root, std::string("the root is <") + root.name() + ">, not a dictionary or an array");
        return finish();
    }
    Value value;
    // Containers add one to the depth on entry, so the root container has depth 1. With kMaxDepth
    // at 128, the 128th level is still read and the 129th is refused.
    if (!readValue(root, 0, &value)) return finish();
    return value;
}

// The text content of a scalar element (text and CDATA parts joined); elements inside are an error.
bool Reader::readText(const pugi::xml_node& node, std::string* out) {
    out->clear();
    // A comment can split the text into several nodes: "a<!-- x -->b" arrives as two and is joined
    // to "ab".
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            *out += child.value();
        } else if (child.type() == pugi::node_element) {
            return fail(child, std::string("<") + child.name() + "> inside <" + node.name() + ">");
        }
    }
    return true;
}

bool Reader::readValue(const pugi::xml_node& node, int depth, Value* out) {
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) return readDictionary(node, depth + 1, out);
    if (std::strcmp(name, "array") == 0) return readArray(node, depth + 1, out);

    std::string text;
    if (!readText(node, &text)) return false;
    // String text is taken as it is, while numbers and dates lose the whitespace around them:
    // <integer> 7 </integer> yields "7".
    if (std::strcmp(name, "string") == 0) {
        *out = Value(std::move(text));
    } else if (std::strcmp(name, "integer") == 0) {
        *out = Value::scalar(Value::Type::Integer, trimmed(text));
    } else if (std::strcmp(name, "real") == 0) {
        *out = Value::scalar(Value::Type::Real, trimmed(text));
    } else if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        // The value is in the element name, so content other than whitespace is an error.
        if (!isBlank(text.c_str())) return fail(node, std::string("<") + name + "> holds text");
        *out = Value(name[0] == 't');
    } else if (std::strcmp(name, "date") == 0) {
        *out = Value::date(trimmed(text));
    } else if (std::strcmp(name, "data") == 0) {
        auto bytes = Base64::decode(text);
        if (!bytes) return fail(node, "<data> is not valid base64");
        *out = Value::data(std::move(*bytes));
    } else if (std::strcmp(name, "key") == 0) {
        return fail(node, "<key> outside a dictionary");
    } else {
        return fail(node, std::string("unknown element <") + name + ">");
    }
    return true;
}

bool Reader::readDictionary(const pugi::xml_node& node, int depth, Value* out) {
    // Tested before any child is visited, so the recursion stops at the limit however deep the
    // document goes.
    if (depth > PropertyList::kMaxDepth) return fail(node, "nested deeper than " + std::to_string(PropertyList::kMaxDepth));
    ValueMap map;
    // Keys and values must alternate: a key fills this, and the next value uses it up. Being
    // optional, it tells an empty key, <key></key>, from no key at all.
    std::optional<std::string> pendingKey;
    pugi::xml_node keyNode;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            if (isBlank(child.value())) continue;
            return fail(child, "text outside a key or value in <dict>");
        }
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") == 0) {
            // Two keys in a row. The line reported is that of the first one, kept in keyNode,
            // since that is the key lacking a value.
            if (pendingKey) return fail(keyNode, "<key> " + *pendingKey + " has no value");
            std::string key;
            if (!readText(child, &key)) return false;
            pendingKey = std::move(key);
            keyNode = child;
            continue;
        }
        if (!pendingKey) return fail(child, std::string("<") + child.name() + "> has no key");
        Value value;
        // The depth is passed on unchanged, as readValue raises it only for a child that is itself
        // a container.
        if (!readValue(child, depth, &value)) return false;
        map.set(*pendingKey, std::move(value));
        pendingKey.reset();
    }
    // Catches a key that is the last element, which the check inside the loop cannot see.
    if (pendingKey) return fail(keyNode, "<key> " + *pendingKey + " has no value");
    *out = Value(std::move(map));
    return true;
}

bool Reader::readArray(const pugi::xml_node& node, int depth, Value* out) {
    if (depth > PropertyList::kMaxDepth) return fail(node, "nested deeper than " + std::to_string(PropertyList::kMaxDepth));
    ValueVector array;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            // In <array> </array> the space is the sole child and is therefore kept as a node;
            // skipping it gives an empty array.
            if (isBlank(child.value())) continue;
            return fail(child, "text outside a value in <array>");
        }
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") == 0) return fail(child, "<key> inside an array");
        Value value;
        if (!readValue(child, depth, &value)) return false;
        array.push_back(std::move(value));
    }
    *out = Value(std::move(array));
    return true;
}

void writeText(pugi::xml_node parent, const char* element, const std::string& text) {
    // An explicit (maybe empty) text child keeps "<string></string>" instead of "<string />".
    parent.append_child(element).append_child(pugi::node_pcdata).set_value(text.c_str());
}

void writeValue(pugi::xml_node parent, const Value& value) {
    switch (value.getType()) {
        case Value::Type::Null:
            // Nothing is written, so an array of 1, null, 2 comes out with two elements.
            break;
        case Value::Type::String:
            writeText(parent, "string", value.asString());
            break;
        case Value::Type::Integer:
            writeText(parent, "integer", value.asString());
            break;
        case Value::Type::Real:
            writeText(parent, "real", value.asString());
            break;
        case Value::Type::Boolean:
            parent.append_child(value.asBool() ? "true" : "false");
            break;
        case Value::Type::Data:
            writeText(parent, "data", value.asString());
            break;
        case Value::Type::Date:
            writeText(parent, "date", value.asString());
            break;
        case Value::Type::Array: {
            pugi::xml_node node = parent.append_child("array");
            for (const Value& item : value.asValueVector()) writeValue(node, item);
            break;
        }
        case Value::Type::Dictionary: {
            pugi::xml_node node = parent.append_child("dict");
            for (const auto& [key, item] : value.asValueMap()) {
                // The test comes before the key is written; a key without a value would make
                // readDictionary refuse the document.
                if (item.isNull()) continue;
                writeText(node, "key", key);
                writeValue(node, item);
            }
            break;
        }
    }
}

}  // namespace

std::optional<Value> PropertyList::readString(std::string_view text, std::string* error) {
    std::string message;
    std::optional<Value> value = Reader(text).read(&message);
    if (!value) {
        log(kTag, "not a property list: %s", message.c_str());
        // The caller's string is touched only on failure, so after a success it still holds what
        // it held before.
        if (error) *error = message;
    }
    return value;
}

std::optional<Value> PropertyList::readFile(const std::string& name, std::string* error) {
    const std::optional<std::vector<uint8_t>> bytes = FileUtils::instance().getFileData(name);
    if (!bytes) {
        if (error) *error = name + ": no such file";
        return std::nullopt;
    }
    std::string message;
    // The view points into bytes, which must stay alive until the reader has finished.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::optional<Value> value = Reader(text).read(&message);
    if (!value) {
        log(kTag, "%s: %s", name.c_str(), message.c_str());
        if (error) *error = name + ": " + message;
    }
    return value;
}

ValueMap PropertyList::readDictionary(const std::string& name) {
    std::optional<Value> value = readFile(name);
    if (!value) return ValueMap();
    // The type is checked before getMap is dereferenced; an array is a valid root for readFile and
    // does reach this point.
    if (!value->isDictionary()) {
        log(kTag, "%s: the root is not a dictionary", name.c_str());
        return ValueMap();
    }
    return std::move(*value->getMap());
}

ValueVector PropertyList::readArray(const std::string& name) {
    std::optional<Value> value = readFile(name);
    if (!value) return ValueVector();
    if (!value->isArray()) {
        log(kTag, "%s: the root is not an array", name.c_str());
        return ValueVector();
    }
    return std::move(*value->getVector());
}

std::optional<std::string> PropertyList::writeString(const Value& root, std::string* error) {
    if (!root.isDictionary() && !root.isArray()) {
        const std::string message = "the root of a property list must be a dictionary or an array";
        log(kTag, "%s", message.c_str());
        if (error) *error = message;
        return std::nullopt;
    }
    pugi::xml_document document;
    // pugixml adds a declaration of its own when the document has none, so this one, with the
    // encoding named, takes its place.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node plist = document.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeValue(plist, root);
    std::ostringstream out;
    document.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

bool PropertyList::writeFile(const Value& root, const std::string& path, std::string* error) {
    // The whole text is built in memory first, so a refused root returns before the file at path
    // is touched.
    const std::optional<std::string> text = writeString(root, error);
    if (!text) return false;
    return FileUtils::writeFileAtomically(path, text->data(), text->size(), error);
}

}  // namespace eng
